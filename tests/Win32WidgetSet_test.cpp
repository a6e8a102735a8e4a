// The Win32 widget set: controls as the system's windows. What a person does reaches the
// windows here as the messages the system makes of it; the control must answer what the
// window shows, and fire its events only for the person's changes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestEnv.h"
#include "Win32FormTest.h"
#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// NOTE: after windows.h, which commctrl.h needs first.
#include <commctrl.h>

namespace {

std::wstring WindowTextW(HWND AWindow) {
  wchar_t B[256] = {};
  ::GetWindowTextW(AWindow, B, 256);
  return B;
}

using Win32 = Win32FormTest;

TEST_F(Win32, TextCrossesAsUtf16BothWays) {
  const std::string Texts[] = {"plain", "Grüße, ½ €", "日本語 ✓", "emoji 😀 outside the BMP", ""};
  auto* Edit = Add<TEdit>(8);
  Form->Show();
  for (const std::string& T : Texts) {
    Edit->SetText(T);
    Application->ProcessMessages();
    const std::wstring W = WindowTextW(Hwnd(Edit));
    EXPECT_EQ(W.size(), static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, T.data(), int(T.size()), nullptr, 0)))
        << T;
    // What the window holds comes back as the same UTF-8.
    ::SetWindowTextW(Hwnd(Edit), W.c_str());
    Form->DestroyWnd();
    EXPECT_EQ(Edit->Text(), T);
    Form->Show();
  }
  Form->SetCaption("Fenster für Notizen");
  Application->ProcessMessages();
  EXPECT_EQ(WindowTextW(Hwnd(Form)), L"Fenster f\u00fcr Notizen");
}

TEST_F(Win32, ThePersonsChangesFlowBackAndOnlyThoseFireEvents) {
  auto* Edit = Add<TEdit>(8);
  auto* Box = Add<TCheckBox>(40);
  auto* Memo = Add<TMemo>(70);
  int Changes = 0, Clicks = 0;
  Edit->OnChange = TNotifyEvent(nullptr, {}, [&](TObject*) { ++Changes; });
  Box->OnClick = TNotifyEvent(nullptr, {}, [&](TObject*) { ++Clicks; });
  Form->Show();
  Edit->SetText("from code");
  EXPECT_EQ(Changes, 1);  // the control's own OnChange, not a second one from the window

  ::SendMessageW(Hwnd(Edit), EM_SETSEL, 0, -1);
  ::SendMessageW(Hwnd(Edit), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed"));
  EXPECT_EQ(Edit->Text(), "typed");
  EXPECT_EQ(Changes, 2);

  ::SendMessageW(Hwnd(Box), BM_CLICK, 0, 0);
  EXPECT_TRUE(Box->Checked());
  EXPECT_EQ(Clicks, 1);
  Box->SetChecked(false);
  Application->ProcessMessages();
  EXPECT_EQ(::SendMessageW(Hwnd(Box), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  ::SendMessageW(Hwnd(Memo), EM_SETSEL, 0, -1);
  ::SendMessageW(Hwnd(Memo), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"one\r\ntwo"));
  ASSERT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), "two");
  // A memo made again for wrapping keeps what it shows.
  Memo->SetWordWrap(false);
  Application->ProcessMessages();
  EXPECT_EQ(WindowTextW(Hwnd(Memo)), L"one\r\ntwo");
}

TEST_F(Win32, ARadioGroupClickedChoosesTheItem) {
  auto* Group = Add<TRadioGroup>(8);
  Group->SetBounds(8, 8, 200, 100);
  Group->Items()->Add("first");
  Group->Items()->Add("second");
  Group->SetItemIndex(0);
  Form->Show();
  HWND Second = ::FindWindowExW(Hwnd(Group), ::FindWindowExW(Hwnd(Group), nullptr, L"Button", nullptr), L"Button",
                                nullptr);
  ASSERT_NE(Second, nullptr);
  ::SendMessageW(Second, BM_CLICK, 0, 0);
  EXPECT_EQ(Group->ItemIndex(), 1);
}

TEST_F(Win32, AFormsBoundsAreItsWindowRectangle) {
  Form->Show();
  RECT R;
  ::GetWindowRect(Hwnd(Form), &R);
  EXPECT_EQ((ZorWS::TWSRect{R.left, R.top, R.right - R.left, R.bottom - R.top}), (ZorWS::TWSRect{100, 80, 400, 300}));
  // Moved and sized from outside (the window manager, a person): the form follows.
  ::SetWindowPos(Hwnd(Form), nullptr, 150, 120, 500, 350, SWP_NOZORDER | SWP_NOACTIVATE);
  Application->ProcessMessages();
  EXPECT_EQ((ZorWS::TWSRect{Form->Left(), Form->Top(), Form->Width(), Form->Height()}),
            (ZorWS::TWSRect{150, 120, 500, 350}));
  ::SendMessageW(Hwnd(Form), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Form->Visible());
}

TEST_F(Win32, AScrolledFormMovesItsControlsAndKeepsTheirPlaces) {
  auto* Edit = Add<TEdit>(600);
  Form->VertScrollBar()->SetRange(1000);
  Form->VertScrollBar()->SetPosition(100);
  Form->Show();
  Application->ProcessMessages();
  auto ScreenTop = [&] {
    RECT R, F;
    ::GetWindowRect(Hwnd(Edit), &R);
    ::GetClientRect(Hwnd(Form), &F);
    ::MapWindowPoints(Hwnd(Form), HWND_DESKTOP, reinterpret_cast<POINT*>(&F), 2);
    return R.top - F.top;
  };
  EXPECT_EQ(::GetScrollPos(Hwnd(Form), SB_VERT), 100);
  EXPECT_EQ(ScreenTop(), 500);
  // The person pages down: the form's position follows, the edit stays where it was put.
  ::SendMessageW(Hwnd(Form), WM_VSCROLL, SB_PAGEDOWN, 0);
  Application->ProcessMessages();
  const int Page = Form->ClientHeight();
  EXPECT_EQ(Form->VertScrollBar()->Position(), 100 + Page);
  EXPECT_EQ(ScreenTop(), 500 - Page);
  EXPECT_EQ(Edit->Top(), 600);
  ::SendMessageW(Hwnd(Form), WM_VSCROLL, SB_BOTTOM, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Form->VertScrollBar()->Position(), 1000 - Form->ClientHeight());
}

TEST_F(Win32, AListViewGivesBackTheRowAndTheColumnWidthThePersonChose) {
  auto* View = Add<TListView>(8);
  View->SetBounds(8, 8, 300, 150);
  View->SetViewStyle(vsReport);
  View->Columns()->Add()->SetWidth(120);
  for (const char* S : {"alpha", "beta", "gamma"}) View->Items()->Add()->SetCaption(S);
  Form->Show();
  Application->ProcessMessages();
  HWND V = Hwnd(View);
  ASSERT_EQ(::SendMessageW(V, LVM_GETITEMCOUNT, 0, 0), 3);
  // What a click on a row and a drag of the column border change in the window.
  LVITEMW It{};
  It.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  It.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(V, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&It));
  ::SendMessageW(V, LVM_SETCOLUMNWIDTH, 0, 77);
  Application->ProcessMessages();
  ASSERT_NE(View->Selected(), nullptr);
  EXPECT_EQ(View->Selected()->Caption(), "beta");
  EXPECT_EQ(View->Columns()->Items(0)->Width(), 77);
}

TEST_F(Win32, ASnapshotIsAPngOfTheClientArea) {
  Add<TEdit>(8)->SetText("in the picture");
  const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
  const std::string File = std::string(Tmp ? Tmp : ".") + "\\win32-form-" + std::to_string(TestEnv::ProcessId()) + ".png";
  Form->SnapshotPng(File);
  std::ifstream In(File, std::ios::binary);
  std::string Head(24, '\0');
  In.read(Head.data(), 24);
  ASSERT_EQ(Head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto Big = [&](size_t At) {
    return (uint32_t(uint8_t(Head[At])) << 24) | (uint32_t(uint8_t(Head[At + 1])) << 16) |
           (uint32_t(uint8_t(Head[At + 2])) << 8) | uint8_t(Head[At + 3]);
  };
  EXPECT_EQ(int(Big(16)), Form->ClientWidth());
  EXPECT_EQ(int(Big(20)), Form->ClientHeight());
  In.close();
  ::DeleteFileW(std::wstring(File.begin(), File.end()).c_str());
}

}  // namespace
