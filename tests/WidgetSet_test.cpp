// Widget sets: which one the environment chooses, placing windows on the screens, and
// controls that get windows (Qt's offscreen platform where there is no display).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestEnv.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using TestEnv::TScopedEnv;
using ZorWS::TWSRect;

// Whether any of Qt's libraries is mapped into this process.
bool QtLoaded() {
  std::ifstream Maps("/proc/self/maps");
  for (std::string Line; std::getline(Maps, Line);)
    if (Line.find("libQt6") != std::string::npos) return true;
  return false;
}

TEST(WidgetSet, TheEnvironmentChooses) {
  struct TCase {
    const char *WidgetSet, *Display, *Wayland, *Platform, *Chosen;
  };
  const TCase Cases[] = {
      {"", "", "", "", "headless"},        {"", ":3", "", "", "qt"},
      {"", "", "wayland-0", "", "qt"},     {"", "", "", "offscreen", "qt"},
      {"headless", ":3", "", "", "headless"}, {"qt", "", "", "", "qt"},
  };
  for (const TCase& C : Cases) {
    TScopedEnv W("ZOR_WIDGETSET", C.WidgetSet), D("DISPLAY", C.Display), L("WAYLAND_DISPLAY", C.Wayland),
        P("QT_QPA_PLATFORM", C.Platform);
    EXPECT_EQ(ZorWS::ChooseWidgetSet(), C.Chosen) << C.WidgetSet << "|" << C.Display << "|" << C.Platform;
  }
  TScopedEnv Bad("ZOR_WIDGETSET", "gtk");
  try {
    ZorWS::ChooseWidgetSet();
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Unknown widget set 'gtk' in ZOR_WIDGETSET (headless or qt)");
  }
}

TEST(WidgetSet, WindowsOffEveryScreenComeOntoTheNearest) {
  const std::vector<TWSRect> Screens = {{0, 0, 1280, 1024}, {1280, 0, 800, 600}};
  struct TCase {
    TWSRect Bounds, Placed;
  };
  const TCase Cases[] = {
      {{100, 80, 400, 300}, {100, 80, 400, 300}},        // on a screen: as it is
      {{1250, 500, 400, 300}, {1250, 500, 400, 300}},    // partly on one: as it is
      {{5000, 100, 400, 300}, {1680, 100, 400, 300}},    // beyond the second: onto its edge
      {{1500, 900, 400, 300}, {880, 724, 400, 300}},     // below the second, nearer the first
      {{-3000, -2000, 3000, 1900}, {0, 0, 1280, 1024}},  // larger than the screen: its size
  };
  for (const TCase& C : Cases) {
    const TWSRect R = PlaceOnScreen(C.Bounds, Screens);
    EXPECT_EQ(R, C.Placed) << C.Bounds.Left << "," << C.Bounds.Top << " -> " << R.Left << "," << R.Top << " "
                           << R.Width << "x" << R.Height;
  }
  EXPECT_EQ(PlaceOnScreen({5000, 5000, 10, 10}, {}), (TWSRect{5000, 5000, 10, 10}));
}

TEST(WidgetSet, HeadlessControlsHaveNoWindowsAndQtIsNeverLoaded) {
  TScopedEnv W("ZOR_WIDGETSET", "headless");
  auto* Form = new TForm(Application);
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Form->Show();
  Edit->HandleNeeded();
  EXPECT_FALSE(Form->HandleAllocated());
  EXPECT_EQ(Edit->Handle(), 0u);
  EXPECT_STREQ(ZorWS::WidgetSet().Name(), "headless");
  EXPECT_FALSE(QtLoaded());
  Form->Free();
  ZorWS::ShutdownWidgetSet();
}

TEST(WidgetSet, ControlWithoutParentHasNoWindow) {
  TEdit Edit(nullptr);
  Edit.SetName("Loose");
  try {
    Edit.HandleNeeded();
    FAIL() << "no error";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Control 'Loose' has no parent window");
  }
}

// Real windows: a display when the run has one, else Qt's offscreen platform.
class Windows : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build has no Qt widget set";
#endif
    if (TestEnv::GetEnv("DISPLAY") == nullptr) FPlatform = std::make_unique<TScopedEnv>("QT_QPA_PLATFORM", "offscreen");
    ZorWS::UseWidgetSet("qt");
  }
  void TearDown() override { Application->DestroyForms(); }
  // Handles events until the form has been painted.
  static void WaitPainted(TCustomForm* AForm) {
    while (!AForm->Painted()) Application->HandleMessage();
    Application->ProcessMessages();
  }
  std::unique_ptr<TScopedEnv> FPlatform;
};

TEST_F(Windows, TheWindowShowsTheFieldsAndGivesThemBack) {
  auto* Form = new TForm(Application);
  Form->SetCaption("Notes");
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetText("before");
  auto* Memo = new TMemo(Form);
  Memo->SetParent(Form);
  Memo->Lines()->Add("one");
  EXPECT_FALSE(Form->HandleAllocated());

  Form->Show();
  ASSERT_TRUE(Form->HandleAllocated());
  EXPECT_TRUE(Edit->HandleAllocated());
  EXPECT_NE(Edit->Handle(), Form->Handle());
  // A control inserted later gets its window at once.
  auto* Late = new TEdit(Form);
  Late->SetParent(Form);
  EXPECT_TRUE(Late->HandleAllocated());

  Edit->SetText("after");
  Memo->Lines()->Add("two");
  Form->SetCaption("Notes 2");
  Form->DestroyWnd();
  EXPECT_FALSE(Edit->HandleAllocated());
  EXPECT_EQ(Edit->Text(), "after");
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), "two");
  EXPECT_EQ(Form->Caption(), "Notes 2");
  EXPECT_TRUE(QtLoaded());
}

TEST_F(Windows, AFormGivenItsBoundsBackComesBackAtTheSamePlaceAndSize) {
  auto* Form = new TForm(Application);
  Form->SetBounds(120, 90, 420, 310);
  Form->Show();
  WaitPainted(Form);
  EXPECT_EQ((TWSRect{Form->Left(), Form->Top(), Form->Width(), Form->Height()}), (TWSRect{120, 90, 420, 310}));
  // The client area is the window's own, inside the real frame.
  EXPECT_LE(Form->ClientWidth(), 420);
  EXPECT_LE(Form->ClientHeight(), 310);
}

}  // namespace
