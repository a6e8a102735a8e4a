// The Win32 widget set's menus, shortcuts and tool tips, read back from the system's own menus
// and tool tip windows, and picked as a person picks: a command from the bar, a key, an item of
// a popup menu open in its modal loop. Also the picture of a form that was never shown.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "Win32FormTest.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// NOTE: after windows.h, which commctrl.h needs first.
#include <commctrl.h>

namespace {

class Win32Menus : public Win32FormTest {
protected:
  // An item that logs its caption when clicked.
  TMenuItem* Item(TMenuItem* AParent, const std::string& ACaption, const std::string& AShortCut = "") {
    auto* I = new TMenuItem(Form);
    I->SetCaption(ACaption);
    I->SetShortCut(TextToShortCut(AShortCut));
    I->OnClick = TNotifyEvent(nullptr, "", [this](TObject* S) {
      std::string Caption = static_cast<TMenuItem*>(S)->Caption();
      std::erase(Caption, '&');
      Log += Caption + ";";
    });
    AParent->Add(I);
    return I;
  }
  std::string Log;
};

// What the system's menu holds at APosition.
struct TShown {
  std::wstring Text;
  UINT Type = 0, State = 0, Id = 0;
  HMENU Sub = nullptr;
};
TShown Shown(HMENU AMenu, int APosition) {
  wchar_t Text[128] = {};
  MENUITEMINFOW Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  Info.dwTypeData = Text;
  Info.cch = 128;
  EXPECT_TRUE(::GetMenuItemInfoW(AMenu, static_cast<UINT>(APosition), TRUE, &Info)) << APosition;
  return {Text, Info.fType, Info.fState, Info.wID, Info.hSubMenu};
}

TEST_F(Win32Menus, TheMenuBarShowsTheItemsAndTheirStates) {
  auto* Menu = new TMainMenu(Form);
  TMenuItem* File = Item(Menu->Items(), "&File");
  Item(File, "&Open...", "Ctrl+O")->SetDefault(true);
  Item(File, "-");
  TMenuItem* Recent = Item(File, "&Recent");
  Item(Recent, "notes.txt");
  Item(File, "&Hidden")->SetVisible(false);
  Item(File, "&Wrap")->SetChecked(true);
  TMenuItem* Radio = Item(File, "&Big");
  Radio->SetRadioItem(true);
  Radio->SetChecked(true);
  Item(File, "Save && &quit", "Ctrl+Q")->SetEnabled(false);
  Item(Menu->Items(), "&Help");
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();

  HMENU Bar = ::GetMenu(Hwnd(Form));
  ASSERT_NE(Bar, nullptr);
  ASSERT_EQ(::GetMenuItemCount(Bar), 2);
  EXPECT_EQ(Shown(Bar, 0).Text, L"&File");
  EXPECT_EQ(Shown(Bar, 1).Text, L"&Help");
  HMENU Sub = Shown(Bar, 0).Sub;
  ASSERT_NE(Sub, nullptr);
  struct TCase {
    const wchar_t* Text;
    UINT Type, State;
    bool HasSub;
  };
  // The hidden item is left out; the '&' marks and "&&" stay as the system reads them.
  const TCase Cases[] = {
      {L"&Open...\tCtrl+O", MFT_STRING, MFS_DEFAULT, false},
      {L"", MFT_SEPARATOR, 0, false},
      {L"&Recent", MFT_STRING, 0, true},
      {L"&Wrap", MFT_STRING, MFS_CHECKED, false},
      {L"&Big", MFT_RADIOCHECK, MFS_CHECKED, false},
      {L"Save && &quit\tCtrl+Q", MFT_STRING, MFS_GRAYED, false},
  };
  ASSERT_EQ(::GetMenuItemCount(Sub), static_cast<int>(std::size(Cases)));
  for (int I = 0; I < static_cast<int>(std::size(Cases)); ++I) {
    const TShown S = Shown(Sub, I);
    const TCase& C = Cases[I];
    EXPECT_EQ(S.Text, C.Text) << I;
    EXPECT_EQ(S.Type & (MFT_SEPARATOR | MFT_RADIOCHECK), C.Type) << I;
    EXPECT_EQ(S.State & (MFS_DEFAULT | MFS_CHECKED | MFS_GRAYED), C.State) << I;
    EXPECT_EQ(S.Sub != nullptr, C.HasSub) << I;
  }
  EXPECT_EQ(::GetMenuState(Shown(Sub, 2).Sub, 0, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED), 0u);

  // Items that change are shown as they are when the menu is handed over again; none: no bar.
  File->Items(0)->SetCaption("&Open again");
  Item(Menu->Items(), "&Window");
  Form->SetMenu(Menu);
  Application->ProcessMessages();
  Bar = ::GetMenu(Hwnd(Form));
  ASSERT_EQ(::GetMenuItemCount(Bar), 3);
  EXPECT_EQ(Shown(Shown(Bar, 0).Sub, 0).Text, L"&Open again\tCtrl+O");
  const int WithBar = Form->ClientHeight();
  Form->SetMenu(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(::GetMenu(Hwnd(Form)), nullptr);
  EXPECT_GT(Form->ClientHeight(), WithBar);
}

TEST_F(Win32Menus, APickFromTheBarClicksItsItem) {
  auto* Menu = new TMainMenu(Form);
  TMenuItem* Go = Item(Menu->Items(), "&Go");
  Item(Item(Menu->Items(), "&File"), "&Keep");
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();
  HMENU Bar = ::GetMenu(Hwnd(Form));
  ASSERT_NE(Bar, nullptr);
  const UINT GoId = Shown(Bar, 0).Id, KeepId = Shown(Shown(Bar, 1).Sub, 0).Id;
  // The system posts the pick once its menu has closed.
  ::PostMessageW(Hwnd(Form), WM_COMMAND, MAKEWPARAM(KeepId, 0), 0);
  ::PostMessageW(Hwnd(Form), WM_COMMAND, MAKEWPARAM(GoId, 0), 0);
  Application->ProcessMessages();
  EXPECT_EQ(Log, "Keep;Go;");
  // A pick from a bar that shows what the menu no longer holds runs nothing, and the bar is
  // brought up to date; an entry that opens a submenu is no command, nor one of no item.
  Go->SetCaption("&Went");
  ::SendMessageW(Hwnd(Form), WM_COMMAND, MAKEWPARAM(GoId, 0), 0);
  Application->ProcessMessages();
  EXPECT_EQ(Log, "Keep;Go;");
  Bar = ::GetMenu(Hwnd(Form));
  EXPECT_EQ(Shown(Bar, 0).Text, L"&Went");
  EXPECT_EQ(Shown(Bar, 1).Id, 0u);
  for (const UINT Id : {Shown(Bar, 0).Id, 0u, 999u}) ::SendMessageW(Hwnd(Form), WM_COMMAND, MAKEWPARAM(Id, 0), 0);
  EXPECT_EQ(Log, "Keep;Go;Went;");
  // The bar follows its items without being handed them: an item changed or added in code.
  Go->SetEnabled(false);
  TMenuItem* Later = Item(Menu->Items(), "&Later");
  Application->ProcessMessages();
  Bar = ::GetMenu(Hwnd(Form));
  ASSERT_EQ(::GetMenuItemCount(Bar), 3);
  EXPECT_TRUE(::GetMenuState(Bar, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_EQ(Shown(Bar, 2).Text, L"&Later");
  Go->SetEnabled(true);
  delete Later;
  Application->ProcessMessages();
  EXPECT_EQ(::GetMenuItemCount(::GetMenu(Hwnd(Form))), 2);
  // An item that destroys the form it is on (the item itself outlives it).
  auto* Close = new TMenuItem(Application);
  Close->SetCaption("&Close");
  Close->OnClick = TNotifyEvent(nullptr, "", [this](TObject*) { delete Form; });
  Menu->Items()->Add(Close);
  Form->SetMenu(Menu);
  Application->ProcessMessages();
  Bar = ::GetMenu(Hwnd(Form));
  ASSERT_EQ(::GetMenuItemCount(Bar), 3);
  ::SendMessageW(Hwnd(Form), WM_COMMAND, MAKEWPARAM(Shown(Bar, 2).Id, 0), 0);
  Application->ProcessMessages();
  EXPECT_EQ(Screen->FormCount(), 0);
  delete Close;
}

TEST_F(Win32Menus, ShortcutsRunTheirItemsFromTheKeyboard) {
  auto* Edit = Add<TEdit>(8);
  auto* Menu = new TMainMenu(Form);
  TMenuItem* File = Item(Menu->Items(), "&File");
  Item(File, "&Save", "Ctrl+S");
  Item(Item(File, "&More"), "&Deeper", "F5");
  Item(File, "&Off", "Ctrl+D")->SetEnabled(false);
  auto* Popup = new TPopupMenu(Form);
  Item(Popup->Items(), "&Remove", "Del");
  Edit->SetPopupMenu(Popup);
  Form->SetMenu(Menu);
  Form->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(ZorWS::WidgetSet().SimulateInput(Edit->Handle(), "click", ""));
  struct TCase {
    const char* Key;
    const char* Log;
  };
  // The bar's items at any depth, the focused control's popup menu; a disabled item's key
  // runs nothing.
  const TCase Cases[] = {
      {"Ctrl+S", "Save;"}, {"F5", "Deeper;"}, {"Delete", "Remove;"}, {"Ctrl+D", ""}, {"S", ""},
  };
  for (const TCase& C : Cases) {
    Log.clear();
    ASSERT_TRUE(ZorWS::WidgetSet().SimulateInput(Edit->Handle(), "key", C.Key)) << C.Key;
    EXPECT_EQ(Log, C.Log) << C.Key;
  }
  // A key as the keyboard posts it, with the form itself focused.
  ::SetFocus(Hwnd(Form));
  Log.clear();
  ::PostMessageW(Hwnd(Form), WM_KEYDOWN, VK_F5, 1);
  Application->ProcessMessages();
  EXPECT_EQ(Log, "Deeper;");
}

// Works a popup menu open in its modal loop while it lives: once a menu window is up, gives it
// the keys of Keys (characters pick an item by its accelerator; VK_ESCAPE closes the menu).
// NOTE: a menu that does not come up, or does not close, is ended after 20 s: it fails the
// test, not the run.
struct TMenuHand {
  static inline std::vector<UINT> Keys;
  static inline bool Seen = false;
  static inline std::chrono::steady_clock::time_point Deadline;
  // The menu window this thread shows (not another test program's).
  static HWND OpenMenu() {
    HWND Found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND W, LPARAM P) -> BOOL {
          wchar_t Class[16] = {};
          ::GetClassNameW(W, Class, 16);
          if (std::wstring(Class) != L"#32768" || !::IsWindowVisible(W)) return TRUE;
          *reinterpret_cast<HWND*>(P) = W;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&Found));
    return Found;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND Menu = OpenMenu();
    if (!Menu) return;
    if (std::chrono::steady_clock::now() > Deadline) {
      ::EndMenu();
      return;
    }
    if (Seen) return;
    Seen = true;
    for (UINT K : Keys)
      if (K == VK_ESCAPE) ::PostMessageW(Menu, WM_KEYDOWN, K, 1);
      else ::PostMessageW(Menu, WM_CHAR, K, 1);
  }
  explicit TMenuHand(std::vector<UINT> AKeys) {
    Keys = std::move(AKeys);
    Seen = false;
    Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    FTimer = ::SetTimer(nullptr, 0, 20, &Tick);
  }
  ~TMenuHand() { ::KillTimer(nullptr, FTimer); }
  TMenuHand(const TMenuHand&) = delete;
  TMenuHand& operator=(const TMenuHand&) = delete;
  UINT_PTR FTimer;
};

TEST_F(Win32Menus, APopupMenuOpensAtThePointAndItsPickClicksTheItem) {
  auto* Box = Add<TListBox>(8);
  auto* Box2 = Add<TCheckBox>(60);
  auto* Edit = Add<TEdit>(90);
  auto* Popup = new TPopupMenu(Form);
  int Popups = 0;
  Popup->OnPopup = TNotifyEvent(nullptr, "", [&](TObject*) { ++Popups; });
  Item(Popup->Items(), "&First");
  Item(Item(Popup->Items(), "&Sub"), "&Inner");
  Item(Popup->Items(), "-");
  Item(Popup->Items(), "Se&cond");
  auto* FormPopup = new TPopupMenu(Form);
  Item(FormPopup->Items(), "&Form's");
  Box->SetPopupMenu(Popup);
  Edit->SetPopupMenu(Popup);
  Form->SetPopupMenu(FormPopup);
  Form->Show();
  Application->ProcessMessages();

  // In code, picked by an accelerator; then dismissed.
  {
    TMenuHand Hand({'c'});
    Popup->TrackPopup(150, 120);
    EXPECT_TRUE(TMenuHand::Seen);
  }
  EXPECT_EQ(Log, "Second;");
  {
    TMenuHand Hand({VK_ESCAPE});
    Popup->TrackPopup(150, 120);
    EXPECT_TRUE(TMenuHand::Seen);
  }
  EXPECT_EQ(Log, "Second;");
  EXPECT_FALSE(Popup->IsOpen());
  // Into a submenu and its item.
  {
    TMenuHand Hand({'s', 'i'});
    Popup->TrackPopup(150, 120);
  }
  EXPECT_EQ(Log, "Second;Inner;");

  // Asked for over a control (a right click, the menu key): the control's own menu; over one
  // without a menu, its form's.
  RECT R;
  ::GetWindowRect(Hwnd(Box), &R);
  {
    TMenuHand Hand({'f'});
    ::SendMessageW(Hwnd(Box), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd(Box)), MAKELPARAM(R.left + 5, R.top + 5));
  }
  EXPECT_EQ(Popup->PopupComponent(), Box);
  EXPECT_EQ((std::pair{Popup->PopupX(), Popup->PopupY()}), (std::pair<int, int>{R.left + 5, R.top + 5}));
  {
    TMenuHand Hand({'f'});
    ::SendMessageW(Hwnd(Box), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd(Box)), -1);
  }
  POINT Corner{0, 0};
  ::ClientToScreen(Hwnd(Box), &Corner);
  EXPECT_EQ((std::pair{Popup->PopupX(), Popup->PopupY()}), (std::pair<int, int>{Corner.x, Corner.y}));
  {
    TMenuHand Hand({'f'});
    ::SendMessageW(Hwnd(Box2), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd(Box2)), MAKELPARAM(R.left, R.top));
  }
  // A right click on an edit shows the edit's menu, not the system's own of edits.
  {
    TMenuHand Hand({'f'});
    ::PostMessageW(Hwnd(Edit), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(Hwnd(Edit), WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
    Application->ProcessMessages();
    EXPECT_TRUE(TMenuHand::Seen);
  }
  EXPECT_EQ(Popup->PopupComponent(), Edit);
  EXPECT_EQ(Log, "Second;Inner;First;First;Form's;First;");
  EXPECT_EQ(Popups, 6);
  // A menu that does not open on a right click leaves it to the window.
  Popup->SetAutoPopup(false);
  FormPopup->SetAutoPopup(false);
  ::SendMessageW(Hwnd(Box), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd(Box)), MAKELPARAM(R.left, R.top));
  EXPECT_EQ(Popups, 6);
}

// The form's tool tip window and what it holds.
HWND ToolTipsOf(HWND AForm) {
  struct TFind {
    HWND Form, Found;
  } Find{AForm, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND W, LPARAM P) -> BOOL {
        auto* F = reinterpret_cast<TFind*>(P);
        wchar_t Class[32] = {};
        ::GetClassNameW(W, Class, 32);
        if (std::wstring(Class) != TOOLTIPS_CLASSW || ::GetWindow(W, GW_OWNER) != F->Form) return TRUE;
        EXPECT_EQ(F->Found, nullptr) << "a second tool tip window";
        F->Found = W;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Find));
  return Find.Found;
}
std::wstring TipText(HWND ATips, HWND AForm, HWND AWindow) {
  wchar_t Text[256] = {};
  TTTOOLINFOW T{};
  T.cbSize = TTTOOLINFOW_V2_SIZE;
  T.hwnd = AForm;
  T.uId = reinterpret_cast<UINT_PTR>(AWindow);
  T.lpszText = Text;
  ::SendMessageW(ATips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&T));
  return Text;
}

TEST_F(Win32Menus, HintsReachOneToolTipWindowOfTheForm) {
  auto* Edit = Add<TEdit>(8);
  auto* Box = Add<TCheckBox>(40);
  auto* Memo = Add<TMemo>(70);
  Add<TButton>(110);  // no hint: no tip
  Edit->SetHint("Type a name");
  Box->SetHint("Keep it");
  Memo->SetHint("Notes, 日本語");
  Form->Show();
  Application->ProcessMessages();
  HWND Tips = ToolTipsOf(Hwnd(Form));
  ASSERT_NE(Tips, nullptr);
  EXPECT_EQ(::SendMessageW(Tips, TTM_GETTOOLCOUNT, 0, 0), 3);
  EXPECT_EQ(TipText(Tips, Hwnd(Form), Hwnd(Edit)), L"Type a name");
  EXPECT_EQ(TipText(Tips, Hwnd(Form), Hwnd(Memo)), L"Notes, \u65e5\u672c\u8a9e");

  // Changed, taken away, carried to a window made again, gone with its control.
  Edit->SetHint("Your name");
  Box->SetHint("");
  Memo->SetWordWrap(false);
  Application->ProcessMessages();
  EXPECT_EQ(TipText(Tips, Hwnd(Form), Hwnd(Edit)), L"Your name");
  EXPECT_EQ(TipText(Tips, Hwnd(Form), Hwnd(Memo)), L"Notes, \u65e5\u672c\u8a9e");
  EXPECT_EQ(::SendMessageW(Tips, TTM_GETTOOLCOUNT, 0, 0), 2);
  delete Memo;
  EXPECT_EQ(::SendMessageW(Tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The last one takes the tool tip window with it; a new hint brings one back.
  delete Edit;
  EXPECT_EQ(ToolTipsOf(Hwnd(Form)), nullptr);
  Box->SetHint("Again");
  Application->ProcessMessages();
  Tips = ToolTipsOf(Hwnd(Form));
  ASSERT_NE(Tips, nullptr);
  EXPECT_EQ(TipText(Tips, Hwnd(Form), Hwnd(Box)), L"Again");
}

// The pixels of a PNG that our snapshots write (stored deflate blocks), as RGB rows.
std::vector<uint8_t> ReadSnapshot(const std::string& AFile, int& AWidth, int& AHeight) {
  std::ifstream In(AFile, std::ios::binary);
  const std::string P((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  auto Big = [&](size_t At) {
    return (uint32_t(uint8_t(P[At])) << 24) | (uint32_t(uint8_t(P[At + 1])) << 16) |
           (uint32_t(uint8_t(P[At + 2])) << 8) | uint8_t(P[At + 3]);
  };
  std::string Z;
  for (size_t At = 8; At + 8 <= P.size();) {
    const uint32_t N = Big(At);
    const std::string Type = P.substr(At + 4, 4);
    if (Type == "IHDR") AWidth = int(Big(At + 8)), AHeight = int(Big(At + 12));
    if (Type == "IDAT") Z += P.substr(At + 8, N);
    At += 12 + N;
  }
  std::vector<uint8_t> Raw;
  for (size_t At = 2; At + 5 <= Z.size();) {
    const bool Last = Z[At] & 1;
    const size_t N = uint8_t(Z[At + 1]) | (size_t(uint8_t(Z[At + 2])) << 8);
    Raw.insert(Raw.end(), Z.begin() + ptrdiff_t(At + 5), Z.begin() + ptrdiff_t(At + 5 + N));
    At += 5 + N;
    if (Last) break;
  }
  std::vector<uint8_t> Rgb;
  for (int Y = 0; Y < AHeight; ++Y) {
    const auto Row = Raw.begin() + ptrdiff_t(Y) * (AWidth * 3 + 1) + 1;
    Rgb.insert(Rgb.end(), Row, Row + AWidth * 3);
  }
  return Rgb;
}

TEST_F(Win32Menus, ASnapshotOfAFormNeverShownHoldsItsButtons) {
  auto* Box = Add<TCheckBox>(8);
  Box->SetCaption("Remember me");
  Box->SetChecked(true);
  auto* Radio = Add<TRadioButton>(40);
  Radio->SetCaption("Express");
  auto* Group = Add<TGroupBox>(72);
  Group->SetCaption("Colour");
  Group->SetHeight(60);
  auto* Edit = Add<TEdit>(150);
  const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
  const std::string File =
      std::string(Tmp ? Tmp : ".") + "\\win32-buttons-" + std::to_string(TestEnv::ProcessId()) + ".png";
  Form->SnapshotPng(File);
  int W = 0, H = 0;
  const std::vector<uint8_t> Rgb = ReadSnapshot(File, W, H);
  ::DeleteFileW(std::wstring(File.begin(), File.end()).c_str());
  ASSERT_EQ(Rgb.size(), size_t(W) * H * 3);
  const COLORREF Face = ::GetSysColor(COLOR_BTNFACE);
  // Each control's place shows more than the form's background: its box, its text, its frame.
  for (TControl* C : std::initializer_list<TControl*>{Box, Radio, Group, Edit}) {
    int Other = 0;
    for (int Y = C->Top(); Y < C->Top() + C->Height() && Y < H; ++Y)
      for (int X = C->Left(); X < C->Left() + C->Width() && X < W; ++X) {
        const uint8_t* Px = &Rgb[(size_t(Y) * W + X) * 3];
        if (RGB(Px[0], Px[1], Px[2]) != Face) ++Other;
      }
    EXPECT_GT(Other, 40) << C->ClassName();
  }
}

}  // namespace
