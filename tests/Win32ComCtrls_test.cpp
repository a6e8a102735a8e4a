// The common controls of the Win32 widget set: up-downs, date-time pickers, month calendars
// and tree views as the system's own classes. What the control holds must show in the window
// (read back with the class's own messages), and what a person does in the window must come
// back into the control and fire its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "Win32FormTest.h"
#include "WindowWait.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/Forms.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// NOTE: after windows.h, which commctrl.h needs first.
#include <commctrl.h>

namespace {

SYSTEMTIME St(WORD AYear, WORD AMonth, WORD ADay, WORD AHour = 0, WORD AMinute = 0, WORD ASecond = 0, WORD AMs = 0) {
  SYSTEMTIME S{};
  S.wYear = AYear, S.wMonth = AMonth, S.wDay = ADay;
  S.wHour = AHour, S.wMinute = AMinute, S.wSecond = ASecond, S.wMilliseconds = AMs;
  return S;
}

std::string Show(const SYSTEMTIME& S) {
  char B[64];
  std::snprintf(B, sizeof B, "%04u-%02u-%02u %02u:%02u:%02u.%03u", S.wYear, S.wMonth, S.wDay, S.wHour, S.wMinute,
                S.wSecond, S.wMilliseconds);
  return B;
}

// Tells the control's parent what the control itself would after a person's change.
void Notify(HWND AControl, NMHDR& AHeader, UINT ACode) {
  AHeader.hwndFrom = AControl;
  AHeader.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(AControl));
  AHeader.code = ACode;
  ::SendMessageW(::GetParent(AControl), WM_NOTIFY, AHeader.idFrom, reinterpret_cast<LPARAM>(&AHeader));
}

class Win32ComCtrls : public Win32FormTest {
protected:
  Win32ComCtrls() : Win32FormTest(60, 40, 560, 420) {}
  ::testing::AssertionResult ShowPainted() {
    Form->Show();
    return TestEnv::WaitPainted(Form);
  }
  static void Input(TWinControl* AControl, const std::string& AAction, const std::string& AArg = "") {
    ASSERT_TRUE(ZorWS::WidgetSet().SimulateInput(AControl->Handle(), AAction, AArg)) << AAction << " " << AArg;
  }
};

// ---------------------------------------------------------------- up-down

TEST_F(Win32ComCtrls, AnUpDownShowsItsPositionAndAPressOnAnArrowStepsIt) {
  struct Case {
    TUDOrientation Orientation;
    int16_t Min, Max, Position;
    bool Wrap;
    const char* At;  // where the arrow is pressed, in a 20x40 (vertical) or 40x20 window
    int16_t After;
  };
  const Case Cases[] = {
      {udVertical, 0, 10, 5, false, "10,5", 6},      // up: toward Max
      {udVertical, 0, 10, 5, false, "10,35", 4},     // down: toward Min
      {udVertical, 0, 10, 10, false, "10,5", 10},    // stops at Max
      {udVertical, 0, 10, 10, true, "10,5", 0},      // wraps to Min
      {udVertical, 0, 10, 0, true, "10,35", 10},     // wraps to Max
      {udVertical, 10, 0, 5, false, "10,5", 4},      // Min above Max: up still goes toward Max
      {udHorizontal, -5, 5, 0, false, "35,10", 1},   // right: toward Max
      {udHorizontal, -5, 5, -5, false, "5,10", -5},  // left, at Min
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.At) + (C.Orientation == udVertical ? " vertical" : " horizontal"));
    const bool Vertical = C.Orientation == udVertical;
    auto* UpDown = Add<TUpDown>(300, 8, Vertical ? 20 : 40, Vertical ? 40 : 20);
    UpDown->SetOrientation(C.Orientation);
    UpDown->SetMin(C.Min);
    UpDown->SetMax(C.Max);
    UpDown->SetWrap(C.Wrap);
    UpDown->SetPosition(C.Position);
    int Clicks = 0;
    UpDown->OnClick = TNotifyEvent(nullptr, {}, [&](TObject*) { ++Clicks; });
    ASSERT_TRUE(ShowPainted());
    const HWND W = Hwnd(UpDown);
    EXPECT_EQ(::SendMessageW(W, UDM_GETPOS32, 0, 0), C.Position);
    int Lo = 0, Hi = 0;
    ::SendMessageW(W, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&Lo), reinterpret_cast<LPARAM>(&Hi));
    EXPECT_EQ(Lo, C.Min);
    EXPECT_EQ(Hi, C.Max);
    EXPECT_EQ((::GetWindowLongPtrW(W, GWL_STYLE) & UDS_HORZ) != 0, !Vertical);
    EXPECT_EQ((::GetWindowLongPtrW(W, GWL_STYLE) & UDS_WRAP) != 0, C.Wrap);

    Input(UpDown, "click", C.At);
    Application->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), C.After);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(::SendMessageW(W, UDM_GETPOS32, 0, 0), C.After);
    delete UpDown;
  }
}

TEST_F(Win32ComCtrls, AnUpDownStepsByItsIncrementAndKeepsItAllWhenMadeAgain) {
  auto* UpDown = Add<TUpDown>(300, 8, 20, 40);
  UpDown->SetIncrement(5);
  UpDown->SetPosition(20);
  ASSERT_TRUE(ShowPainted());
  Input(UpDown, "click", "10,5");
  Input(UpDown, "click", "10,5");
  EXPECT_EQ(UpDown->Position(), 30);
  // Made again by a change of direction: the window still shows the position and the range.
  UpDown->SetBounds(300, 8, 40, 20);
  UpDown->SetOrientation(udHorizontal);
  Application->ProcessMessages();
  EXPECT_EQ(::SendMessageW(Hwnd(UpDown), UDM_GETPOS32, 0, 0), 30);
  Input(UpDown, "click", "5,10");
  EXPECT_EQ(UpDown->Position(), 25);
  Application->ProcessMessages();
  EXPECT_EQ(::SendMessageW(Hwnd(UpDown), UDM_GETPOS32, 0, 0), 25);
}

// ---------------------------------------------------------------- dates

TEST_F(Win32ComCtrls, DatesAndTimesShowAsTheSystemTimeAndComeBackWhole) {
  struct Case {
    TDateTime Value;
    SYSTEMTIME Shown;
  };
  const Case Cases[] = {
      {45000.5, St(2023, 3, 15, 12)},
      {0, St(1899, 12, 30)},
      {2.75, St(1900, 1, 1, 18)},
      {-700.25, St(1898, 1, 29, 6)},  // before day 0 the time still counts forward
      {73050.999988, St(2099, 12, 31, 23, 59, 58, 963)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    auto* Date = Add<TDateTimePicker>(8, 8, 186, 24);
    auto* Time = Add<TDateTimePicker>(8, 40, 186, 24);
    Time->SetKind(dtkTime);
    auto* Calendar = Add<TMonthCalendar>(8, 80, 240, 180);
    Form->HandleNeeded();
    for (TDateTimePicker* P : {Date, Time}) P->SetDateTime(C.Value);
    Calendar->SetDateTime(C.Value);
    Application->ProcessMessages();
    for (TDateTimePicker* P : {Date, Time}) {
      SYSTEMTIME S{};
      ASSERT_EQ(::SendMessageW(Hwnd(P), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&S)), GDT_VALID);
      EXPECT_EQ(Show(S), Show(C.Shown));
    }
    SYSTEMTIME S{};
    ASSERT_TRUE(::SendMessageW(Hwnd(Calendar), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&S)));
    EXPECT_EQ(Show(St(S.wYear, S.wMonth, S.wDay)), Show(St(C.Shown.wYear, C.Shown.wMonth, C.Shown.wDay)));
    // Taken back as they were when the windows go.
    Form->DestroyWnd();
    EXPECT_EQ(Date->DateTime(), C.Value);
    EXPECT_EQ(Time->DateTime(), C.Value);
    EXPECT_EQ(Calendar->DateTime(), C.Value);
    for (TControl* Control : std::vector<TControl*>{Date, Time, Calendar}) delete Control;
  }
}

// Dates the windows cannot show (SYSTEMTIME starts in 1601, the calendar in 1752): the
// controls keep them when the windows go, unless the person picked another one.
TEST_F(Win32ComCtrls, ADateTheWindowCannotShowIsNotLostWhenTheWindowGoes) {
  const TDateTime Early = -200000.25;  // 1352
  auto* Picker = Add<TDateTimePicker>(8, 8, 186, 24);
  auto* Calendar = Add<TMonthCalendar>(8, 40, 260, 200);
  Form->HandleNeeded();
  Picker->SetDateTime(Early);
  Calendar->SetDateTime(Early);
  Application->ProcessMessages();
  Form->DestroyWnd();
  EXPECT_EQ(Picker->DateTime(), Early);
  EXPECT_EQ(Calendar->DateTime(), Early);

  Form->HandleNeeded();
  Application->ProcessMessages();
  const SYSTEMTIME S = St(2023, 3, 22);
  ::SendMessageW(Hwnd(Calendar), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&S));
  NMSELCHANGE N{};
  N.stSelStart = N.stSelEnd = S;
  Notify(Hwnd(Calendar), N.nmhdr, MCN_SELECT);
  Form->DestroyWnd();
  EXPECT_EQ(Calendar->Date(), 45007);
}

TEST_F(Win32ComCtrls, APickersChangeInTheWindowReachesTheControlAndFiresOnChange) {
  auto* Date = Add<TDateTimePicker>(8, 8, 186, 24);
  auto* Time = Add<TDateTimePicker>(8, 40, 186, 24);
  Time->SetKind(dtkTime);
  Date->SetMinDate(44000);
  Date->SetMaxDate(46000);
  for (TDateTimePicker* P : {Date, Time}) P->SetDateTime(45000.25);  // 2023-03-15 06:00
  int DateChanges = 0, TimeChanges = 0;
  Date->OnChange = TNotifyEvent(nullptr, {}, [&](TObject*) { ++DateChanges; });
  Time->OnChange = TNotifyEvent(nullptr, {}, [&](TObject*) { ++TimeChanges; });
  ASSERT_TRUE(ShowPainted());
  SYSTEMTIME Range[2] = {};
  EXPECT_EQ(::SendMessageW(Hwnd(Date), DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(Range)), GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(Show(St(Range[0].wYear, Range[0].wMonth, Range[0].wDay)), Show(St(2020, 6, 18)));
  EXPECT_EQ(Show(St(Range[1].wYear, Range[1].wMonth, Range[1].wDay)), Show(St(2025, 12, 9)));

  // The window's new value, as the picker tells its parent: the kind's part only is taken.
  for (TDateTimePicker* P : {Date, Time}) {
    const SYSTEMTIME S = St(2024, 2, 29, 18, 30);
    ::SendMessageW(Hwnd(P), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&S));
    NMDATETIMECHANGE N{};
    N.dwFlags = GDT_VALID;
    N.st = S;
    Notify(Hwnd(P), N.nmhdr, DTN_DATETIMECHANGE);
  }
  EXPECT_EQ(Date->DateTime(), 45351.25);  // 2024-02-29 06:00
  EXPECT_EQ(Time->DateTime(), 45000 + 18.5 / 24);
  EXPECT_EQ(DateChanges, 1);
  EXPECT_EQ(TimeChanges, 1);

  // What the system makes of a person's click on the first field and the up arrow key, given
  // straight to the window (posted keys would go where the focus is, which windows of other
  // programs may hold on a busy display): that field goes up by one, the time of day stays.
  ::SendMessageW(Hwnd(Date), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
  ::SendMessageW(Hwnd(Date), WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
  ::SendMessageW(Hwnd(Date), WM_KEYDOWN, VK_UP, 1);
  ::SendMessageW(Hwnd(Date), WM_KEYUP, VK_UP, static_cast<LPARAM>(0xC0000001u));
  Application->ProcessMessages();
  EXPECT_NE(Date->Date(), 45351);
  EXPECT_EQ(Date->Time(), 0.25);
  EXPECT_EQ(DateChanges, 2);

  // A change from code shows, and is no second change.
  Date->SetDateTime(45100.5);
  Application->ProcessMessages();
  SYSTEMTIME S{};
  ::SendMessageW(Hwnd(Date), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&S));
  EXPECT_EQ(Show(S), Show(St(2023, 6, 23, 12)));
  EXPECT_EQ(DateChanges, 3);
}

TEST_F(Win32ComCtrls, ADatePickedInAMonthCalendarReachesTheControl) {
  auto* Calendar = Add<TMonthCalendar>(8, 8, 260, 200);
  Calendar->SetDateTime(45000.75);
  int Changes = 0;
  Calendar->OnChange = TNotifyEvent(nullptr, {}, [&](TObject*) { ++Changes; });
  Calendar->SetWeekNumbers(true);
  Calendar->SetMaxDate(45100);
  ASSERT_TRUE(ShowPainted());
  EXPECT_TRUE(::GetWindowLongPtrW(Hwnd(Calendar), GWL_STYLE) & MCS_WEEKNUMBERS);
  // A limit of 0 is none.
  SYSTEMTIME Range[2] = {};
  EXPECT_EQ(::SendMessageW(Hwnd(Calendar), MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(Range)), GDTR_MAX);
  EXPECT_EQ(Show(St(Range[1].wYear, Range[1].wMonth, Range[1].wDay)), Show(St(2023, 6, 23)));
  const SYSTEMTIME Picked = St(2023, 3, 22);
  for (UINT Code : {MCN_SELCHANGE, MCN_SELECT}) {
    ::SendMessageW(Hwnd(Calendar), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&Picked));
    NMSELCHANGE N{};
    N.stSelStart = N.stSelEnd = Picked;
    Notify(Hwnd(Calendar), N.nmhdr, Code);
  }
  // The date is the one picked; the time of day stays; one change only.
  EXPECT_EQ(Calendar->DateTime(), 45007.75);
  EXPECT_EQ(Changes, 1);
}

// ---------------------------------------------------------------- tree view

struct TreeWindow {
  HWND W;
  HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
  HTREEITEM Next(HTREEITEM AItem, WPARAM AHow) const {
    return reinterpret_cast<HTREEITEM>(::SendMessageW(W, TVM_GETNEXTITEM, AHow, reinterpret_cast<LPARAM>(AItem)));
  }
  std::wstring Text(HTREEITEM AItem) const {
    wchar_t B[256] = {};
    TVITEMW It{};
    It.mask = TVIF_TEXT;
    It.hItem = AItem;
    It.pszText = B;
    It.cchTextMax = 256;
    ::SendMessageW(W, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&It));
    return B;
  }
  bool Expanded(HTREEITEM AItem) const {
    return ::SendMessageW(W, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(AItem), TVIS_EXPANDED) & TVIS_EXPANDED;
  }
};

TEST_F(Win32ComCtrls, ATreeViewShowsItsNodesAndTakesBackWhatThePersonExpandsAndSelects) {
  auto* Tree = Add<TTreeView>(8, 8, 240, 200);
  TTreeNode* Mail = Tree->Items()->Add(nullptr, "Posteingang ✓");
  TTreeNode* Old = Tree->Items()->AddChild(Mail, "2019");
  Tree->Items()->AddChild(Old, "März");
  TTreeNode* Notes = Tree->Items()->Add(nullptr, "日本語 notes");
  Tree->Items()->AddChild(Notes, "first");
  Mail->SetExpanded(true);
  Tree->SetSelected(Old);
  ASSERT_TRUE(ShowPainted());

  const TreeWindow T{Hwnd(Tree)};
  const HTREEITEM Root = T.Root();
  ASSERT_NE(Root, nullptr);
  EXPECT_EQ(T.Text(Root), L"Posteingang \u2713");
  const HTREEITEM Child = T.Next(Root, TVGN_CHILD);
  EXPECT_EQ(T.Text(Child), L"2019");
  EXPECT_EQ(T.Text(T.Next(Child, TVGN_CHILD)), L"M\u00e4rz");
  const HTREEITEM Second = T.Next(Root, TVGN_NEXT);
  EXPECT_EQ(T.Text(Second), L"\u65e5\u672c\u8a9e notes");
  EXPECT_TRUE(T.Expanded(Root));
  EXPECT_FALSE(T.Expanded(Child));
  EXPECT_FALSE(T.Expanded(Second));
  EXPECT_EQ(T.Next(nullptr, TVGN_CARET), Child);

  // With the keyboard, as a person would: down to the second root, open it, up to the first
  // and close it.
  Tree->SetFocus();
  Input(Tree, "key", "Down");
  EXPECT_EQ(Tree->Selected(), Notes);
  Input(Tree, "key", "Right");
  EXPECT_TRUE(Notes->Expanded());
  EXPECT_TRUE(T.Expanded(Second));
  Input(Tree, "key", "Up");
  Input(Tree, "key", "Up");
  EXPECT_EQ(Tree->Selected(), Mail);
  Input(Tree, "key", "Left");
  EXPECT_FALSE(Mail->Expanded());
  EXPECT_FALSE(T.Expanded(Root));

  // Taken back when the window goes, and shown again in a new one.
  Form->DestroyWnd();
  EXPECT_FALSE(Mail->Expanded());
  EXPECT_TRUE(Notes->Expanded());
  EXPECT_EQ(Tree->Selected(), Mail);
  Form->HandleNeeded();
  Application->ProcessMessages();
  const TreeWindow Again{Hwnd(Tree)};
  EXPECT_FALSE(Again.Expanded(Again.Root()));
  EXPECT_TRUE(Again.Expanded(Again.Next(Again.Root(), TVGN_NEXT)));
  EXPECT_EQ(Again.Next(nullptr, TVGN_CARET), Again.Root());
}

TEST_F(Win32ComCtrls, ANodesTextEditedInTheWindowComesBackUnlessTheTreeIsReadOnly) {
  auto* Tree = Add<TTreeView>(8, 8, 240, 200);
  TTreeNode* Node = Tree->Items()->Add(nullptr, "draft");
  ASSERT_TRUE(ShowPainted());
  const TreeWindow T{Hwnd(Tree)};
  ASSERT_TRUE(::GetWindowLongPtrW(T.W, GWL_STYLE) & TVS_EDITLABELS);
  ::SetFocus(T.W);
  HWND Edit = reinterpret_cast<HWND>(::SendMessageW(T.W, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(T.Root())));
  ASSERT_NE(Edit, nullptr);
  ::SetWindowTextW(Edit, L"Entwurf ½");
  ::SendMessageW(T.W, TVM_ENDEDITLABELNOW, FALSE, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Node->Text(), "Entwurf ½");
  EXPECT_EQ(T.Text(T.Root()), L"Entwurf \u00bd");

  Tree->SetReadOnly(true);
  Application->ProcessMessages();
  EXPECT_FALSE(::GetWindowLongPtrW(T.W, GWL_STYLE) & TVS_EDITLABELS);
}

// ---------------------------------------------------------------- snapshot

// The pixels of a PNG as our own writer makes it: RGB rows, unfiltered, in stored blocks.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t At(int X, int Y) const {
    const size_t I = (static_cast<size_t>(Y) * Width + X) * 3;
    return (uint32_t(Rgb[I]) << 16) | (uint32_t(Rgb[I + 1]) << 8) | Rgb[I + 2];
  }
};

Picture ReadPng(const std::string& AFile) {
  std::ifstream In(AFile, std::ios::binary);
  const std::string D((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  auto Big = [&](size_t At) {
    return (uint32_t(uint8_t(D[At])) << 24) | (uint32_t(uint8_t(D[At + 1])) << 16) | (uint32_t(uint8_t(D[At + 2])) << 8) |
           uint8_t(D[At + 3]);
  };
  Picture P;
  std::string Z;
  for (size_t Pos = 8; Pos + 8 <= D.size();) {
    const uint32_t N = Big(Pos);
    const std::string Type = D.substr(Pos + 4, 4);
    if (Type == "IHDR") P.Width = int(Big(Pos + 8)), P.Height = int(Big(Pos + 12));
    if (Type == "IDAT") Z += D.substr(Pos + 8, N);
    Pos += 12 + N;
  }
  std::string Raw;
  for (size_t Pos = 2; Pos + 5 <= Z.size();) {
    const bool Last = Z[Pos] & 1;
    const size_t N = uint8_t(Z[Pos + 1]) | (size_t(uint8_t(Z[Pos + 2])) << 8);
    Raw += Z.substr(Pos + 5, N);
    Pos += 5 + N;
    if (Last) break;
  }
  const size_t Row = static_cast<size_t>(P.Width) * 3 + 1;
  for (int Y = 0; Y < P.Height && (Y + 1) * Row <= Raw.size(); ++Y)
    P.Rgb.insert(P.Rgb.end(), Raw.begin() + Y * Row + 1, Raw.begin() + (Y + 1) * Row);
  return P;
}

TEST_F(Win32ComCtrls, ASnapshotShowsEachCommonControl) {
  auto* UpDown = Add<TUpDown>(8, 8, 20, 40);
  auto* Picker = Add<TDateTimePicker>(40, 8, 186, 24);
  auto* Calendar = Add<TMonthCalendar>(8, 60, 260, 200);
  auto* Tree = Add<TTreeView>(280, 8, 200, 200);
  Tree->Items()->AddChild(Tree->Items()->Add(nullptr, "root"), "child");
  ASSERT_TRUE(ShowPainted());
  const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
  const std::string File = std::string(Tmp ? Tmp : ".") + "\\win32-comctrls-" + std::to_string(TestEnv::ProcessId()) + ".png";
  Form->SnapshotPng(File);
  const Picture P = ReadPng(File);
  ::DeleteFileW(std::wstring(File.begin(), File.end()).c_str());
  ASSERT_EQ(P.Width, Form->ClientWidth());
  ASSERT_EQ(int(P.Rgb.size()), P.Width * P.Height * 3);
  // Each control's place holds more than its background: arrows, text, days, lines.
  for (TControl* C : std::vector<TControl*>{UpDown, Picker, Calendar, Tree}) {
    SCOPED_TRACE(C->ClassName());
    std::vector<uint32_t> Colours;
    for (int Y = C->Top() + 2; Y < C->Top() + C->Height() - 2; ++Y)
      for (int X = C->Left() + 2; X < C->Left() + C->Width() - 2; ++X)
        if (std::find(Colours.begin(), Colours.end(), P.At(X, Y)) == Colours.end()) Colours.push_back(P.At(X, Y));
    EXPECT_GE(Colours.size(), 2u);
    // And not the form's own background all over.
    const uint32_t Face = ::GetSysColor(COLOR_BTNFACE);
    const uint32_t FaceRgb = ((Face & 0xFF) << 16) | (Face & 0xFF00) | ((Face >> 16) & 0xFF);
    size_t Other = 0;
    for (int Y = C->Top() + 2; Y < C->Top() + C->Height() - 2; ++Y)
      for (int X = C->Left() + 2; X < C->Left() + C->Width() - 2; ++X) Other += P.At(X, Y) != FaceRgb;
    EXPECT_GT(Other, 20u);
  }
}

}  // namespace
