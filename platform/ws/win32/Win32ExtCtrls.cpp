// Win32ExtCtrls: the Win32 peers of the ExtCtrls unit's kinds — panels (a window of ours that
// draws its bevels and caption) and radio groups (a group box with one radio button per item).
#include <algorithm>

#include "platform/ws/WSExtCtrls.h"
#include "platform/ws/win32/Win32WidgetSet.h"

namespace ZorWin32 {
namespace {

// The setters only store a value and invalidate the window; the drawing happens in Paint. The
// caption is not kept here but read back from the window text each time.
class TWin32Panel final : public TPeer<ZorWS::TWSCustomPanel> {
public:
  explicit TWin32Panel(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, WindowClass, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  }
  void SetText(const std::string& AValue) override {
    TPeer::SetText(AValue);
    ::InvalidateRect(FHandle, nullptr, TRUE);
  }
  void SetAlignment(int AAlignment) override {
    FAlignment = AAlignment;
    ::InvalidateRect(FHandle, nullptr, TRUE);
  }
  void SetBevel(int AOuter, int AInner, int AWidth) override {
    FOuter = AOuter;
    FInner = AInner;
    FWidth = AWidth;
    ::InvalidateRect(FHandle, nullptr, TRUE);
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (!FDying && AMsg == WM_PAINT) {
      Done = true;
      PAINTSTRUCT PS;
      // BeginPaint also marks the area as painted; without it Windows would go on sending
      // WM_PAINT.
      HDC DC = ::BeginPaint(FHandle, &PS);
      Paint(DC);
      ::EndPaint(FHandle, &PS);
      return 0;
    }
    // Here the caller supplies the device context in W, so there is no BeginPaint and EndPaint
    // pair.
    if (!FDying && AMsg == WM_PRINTCLIENT) {
      Done = true;
      Paint(reinterpret_cast<HDC>(W));
      return 0;
    }
    return TPeer::Message(AMsg, W, L, Done);
  }

private:
  // Translates a bevel setting: 1 is sunken, 2 is raised, and anything else gives 0, on which
  // Paint draws no edge.
  static UINT EdgeOf(int ACut, bool AOuter) {
    if (ACut == 1) return AOuter ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (ACut == 2) return AOuter ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    return 0;
  }
  void Paint(HDC ADC) {
    RECT R;
    ::GetClientRect(FHandle, &R);
    // BF_ADJUST shrinks R by each edge drawn, so the next one falls inside it. FOuter 2 with
    // FWidth 3 draws three nested raised frames; a width of 0 or less still draws one.
    for (int I = 0; I < std::max(1, FWidth); ++I) {
      if (UINT E = EdgeOf(FOuter, true)) ::DrawEdge(ADC, &R, E, BF_RECT | BF_ADJUST);
    }
    // The inner edge is drawn once, whatever the width. R then holds the space left for the
    // caption.
    if (UINT E = EdgeOf(FInner, false)) ::DrawEdge(ADC, &R, E, BF_RECT | BF_ADJUST);
    const std::wstring Text = ToW(WindowText(FHandle));
    if (Text.empty()) return;
    HGDIOBJ Old = ::SelectObject(ADC, GuiFont());
    ::SetBkMode(ADC, TRANSPARENT);
    ::SetTextColor(ADC, ::GetSysColor(COLOR_BTNTEXT));
    // 0 is left, 1 is right and the rest is centred. DT_VCENTER works only together with
    // DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as it is.
    const UINT Align = FAlignment == 0 ? DT_LEFT : FAlignment == 1 ? DT_RIGHT : DT_CENTER;
    ::DrawTextW(ADC, Text.c_str(), static_cast<int>(Text.size()), &R, Align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(ADC, Old);
  }
  int FAlignment = 2;
  int FOuter = 2, FInner = 0, FWidth = 1;
};

// The item buttons have no peers of their own: the group makes, places and reads them.
class TWin32RadioGroup final : public TPeer<ZorWS::TWSCustomRadioGroup> {
public:
  explicit TWin32RadioGroup(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // Subclassed: its buttons tell it when they are clicked.
    Create(P, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, true);
  }
  // The buttons are placed by the size of the group's client area, so they must be laid out again
  // after it changes.
  void SetBounds(const ZorWS::TWSRect& B) override {
    TPeer::SetBounds(B);
    Arrange();
  }
  void SetItems(const std::vector<std::string>& AItems, int AColumns) override {
    TQuiet Q(FQuiet);
    // Read before the old buttons are destroyed, as they alone hold the choice. If it was 4 and
    // only three items remain, SetItemIndex below checks none.
    const int Index = ItemIndex();
    for (HWND B : FButtons) ::DestroyWindow(B);
    FButtons.clear();
    FColumns = std::max(1, AColumns);
    for (const std::string& S : AItems) {
      // BS_RADIOBUTTON, unlike the automatic kind, does not check itself when clicked, so
      // ChildCommand can still read the old choice. The size of 10 by 10 lasts only until Arrange
      // places the button.
      HWND B = ::CreateWindowExW(0, L"BUTTON", ToW(S).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON,
                                 0, 0, 10, 10, FHandle, nullptr, ::GetModuleHandleW(nullptr), nullptr);
      ::SendMessageW(B, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
      FButtons.push_back(B);
    }
    Arrange();
    SetItemIndex(Index);
  }
  void SetItemIndex(int AIndex) override {
    TQuiet Q(FQuiet);
    // Every button is set, not just the chosen one, as these buttons do not clear each other. An
    // index of -1 leaves all unchecked.
    for (size_t I = 0; I < FButtons.size(); ++I)
      ::SendMessageW(FButtons[I], BM_SETCHECK, static_cast<int>(I) == AIndex ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  int ItemIndex() const override {
    for (size_t I = 0; I < FButtons.size(); ++I)
      if (::SendMessageW(FButtons[I], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(I);
    return -1;
  }
  // The base Message calls this for WM_COMMAND from a child without a peer, as the item buttons
  // are.
  void ChildCommand(HWND AChild, WORD ACode) override {
    if (ACode != BN_CLICKED || FQuiet) return;
    const auto It = std::find(FButtons.begin(), FButtons.end(), AChild);
    if (It == FButtons.end()) return;
    const int Index = static_cast<int>(It - FButtons.begin());
    // A click on the button that is already checked changes nothing and is not reported.
    if (Index == ItemIndex()) return;
    // Checks the button before reporting, so that ItemIndex already gives the new choice to
    // whoever asks.
    SetItemIndex(Index);
    UserChanged();
  }

private:
  // The buttons in columns, top to bottom, below the caption.
  void Arrange() {
    if (FButtons.empty()) return;
    RECT R;
    ::GetClientRect(FHandle, &R);
    // Division rounded up: 7 buttons in 3 columns give (7 + 3 - 1) / 3 = 3 rows. SetItems keeps
    // FColumns at 1 or more, so the divisor is never 0.
    const int Rows = static_cast<int>((FButtons.size() + static_cast<size_t>(FColumns) - 1) / static_cast<size_t>(FColumns));
    const int Top = 16, Across = std::max(1, static_cast<int>(R.right - 16) / FColumns);
    // The height below the caption is shared among the rows, with at least 1 pixel each;
    // MoveWindow below caps a button at 20.
    const int Down = std::max(1, static_cast<int>(R.bottom - Top - 4) / std::max(1, Rows));
    for (size_t I = 0; I < FButtons.size(); ++I) {
      // Fills column by column: with 3 rows, button 4 lands in column 1, row 1. In a client area
      // of 316 by 80, Across is 100 and Down 20, which puts it at x 108, y 36.
      const int Column = static_cast<int>(I) / Rows, Row = static_cast<int>(I) % Rows;
      ::MoveWindow(FButtons[I], 8 + Column * Across, Top + Row * Down, Across, std::min(Down, 20), TRUE);
    }
  }
  // In item order, so a position here is the item index. They are child windows of the group and
  // are destroyed with it.
  std::vector<HWND> FButtons;
  int FColumns = 1;
};

}  // namespace

ZOR_WIN32_PEER("TCustomPanel", TWin32Panel);
ZOR_WIN32_PEER("TCustomRadioGroup", TWin32RadioGroup);

}  // namespace ZorWin32
