// TZorRegCompWS: a form's window state kept beside what TZorRegComp keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "ZorRegCoFixture.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Registry.h"
#include "winstate/ZorRegWS.h"

namespace {

// Reads the section through its own TRegIniFile, so a test compares what is really stored, as
// "Name=Value" strings, and not what a component reports.
std::vector<std::string> Values(const std::string& ASection) {
  TRegIniFile Reg("Software\\ZOR");
  TStringList L;
  Reg.ReadSectionValues(ASection, &L);
  std::vector<std::string> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return R;
}

// A form with its persistence component of the given class, at 10,20 400x300.
std::unique_ptr<TForm> NewForm(bool AWithState) {
  auto F = std::make_unique<TForm>(nullptr);
  F->SetName("Form1");
  F->SetBounds(10, 20, 400, 300);
  // The form is passed as owner, so it frees the component and the raw pointer needs no delete.
  TZorRegComp* R = AWithState ? new TZorRegCompWS(F.get()) : new TZorRegComp(F.get());
  R->SetName("Reg");
  R->SetSection("WS");
  R->Components()->Add("Form1");
  return F;
}

// The cast is unchecked and relies on NewForm having named the component "Reg".
TZorRegComp* Reg(TForm* F) { return static_cast<TZorRegComp*>(F->FindComponent("Reg")); }

class ZorRegWSTest : public ::testing::Test {
protected:
  TZorTestEnv Env{"regws"};
};

TEST_F(ZorRegWSTest, TheStateComesBackWithTheNormalBounds) {
  // A minimized form is stored as "0", the same as a normal one, so it comes back normal.
  const struct {
    TWindowState Saved, Restored;
    const char* Stored;
  } Cases[] = {{wsMaximized, wsMaximized, "2"}, {wsNormal, wsNormal, "0"}, {wsMinimized, wsNormal, "0"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Saved));
    {
      auto F = NewForm(true);
      F->SetBounds(31, 32, 433, 334);
      F->SetWindowState(C.Saved);
      Reg(F.get())->Save();
    }
    EXPECT_EQ(Values("WS"), TestEnv::AsListed({"Form1.Left=31", "Form1.Top=32", "Form1.Width=433", "Form1.Height=334",
                                                "Form1.VertPosition=0", "Form1.HorzPosition=0",
                                                std::string("Form1.WindowState=") + C.Stored}));
    auto F = NewForm(true);
    // Start from a state other than the expected one, so a Load that does nothing fails: maximized
    // when wsNormal is expected, normal when wsMaximized is.
    F->SetWindowState(wsMaximized == C.Restored ? wsNormal : wsMaximized);
    Reg(F.get())->Load();
    EXPECT_EQ(F->WindowState(), C.Restored);
    // Even for the maximized case these are the normal bounds, not the screen-filling ones.
    EXPECT_EQ((std::vector<int>{F->Left(), F->Top(), F->Width(), F->Height()}), (std::vector<int>{31, 32, 433, 334}));
  }
}

TEST_F(ZorRegWSTest, ThePlainComponentKeepsNoStateAndIgnoresAStoredOne) {
  {
    auto F = NewForm(false);
    F->SetWindowState(wsMaximized);
    Reg(F.get())->Save();
  }
  // Four bounds and two scroll positions; a stored WindowState would make seven.
  EXPECT_EQ(Values("WS").size(), 6u);
  // The temporary form lives until the end of this statement, long enough for the write.
  Reg(NewForm(true).get())->WriteInteger("Form1.WindowState", wsMaximized);
  auto F = NewForm(false);
  Reg(F.get())->Load();
  EXPECT_EQ(F->WindowState(), wsNormal);
  // Nothing stored: the form keeps the state it was designed with.
  Reg(F.get())->EraseSection();
  auto G = NewForm(true);
  // Maximized differs from a new form's wsNormal, so a Load falling back to 0 would show.
  G->SetWindowState(wsMaximized);
  Reg(G.get())->Load();
  EXPECT_EQ(G->WindowState(), wsMaximized);
}

}  // namespace
