// Win32StdCtrls: the Win32 peers of the StdCtrls unit's kinds, as the system's own window
// classes (EDIT, BUTTON, STATIC, LISTBOX, SCROLLBAR).
#include <algorithm>

#include "platform/ws/win32/Win32StdCtrls.h"

namespace ZorWin32 {
namespace {

// Buttons that notify (BS_NOTIFY) tell their parent of the focus.
template <class P>
void ButtonFocus(P& APeer, WORD ACode) {
  if (ACode == BN_SETFOCUS || ACode == BN_KILLFOCUS) APeer.FocusChanged(ACode == BN_SETFOCUS);
}

// What edits and memos share: the limit, read-only and password settings.
template <class I>
class TWin32EditBase : public TPeer<I> {
public:
  using TPeer<I>::TPeer;
  void SetReadOnly(bool AValue) override {
    if (AValue != ((::GetWindowLongPtrW(this->FHandle, GWL_STYLE) & ES_READONLY) != 0))
      ::SendMessageW(this->FHandle, EM_SETREADONLY, AValue, 0);
  }
  // NOTE: the limit is for typing only; a text set in code is shown whole (as EM_LIMITTEXT
  // leaves what WM_SETTEXT puts in).
  void SetMaxLength(int AValue) override {
    ::SendMessageW(this->FHandle, EM_LIMITTEXT, static_cast<WPARAM>(AValue > 0 ? AValue : 0), 0);
  }
  void SetPasswordChar(char AValue) override {
    if (static_cast<unsigned char>(AValue) == ::SendMessageW(this->FHandle, EM_GETPASSWORDCHAR, 0, 0)) return;
    ::SendMessageW(this->FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(AValue), 0);
    ::InvalidateRect(this->FHandle, nullptr, TRUE);
  }
  void Command(WORD ACode) override {
    if (ACode == EN_CHANGE) this->UserChanged();
    else if (ACode == EN_SETFOCUS || ACode == EN_KILLFOCUS) this->FocusChanged(ACode == EN_SETFOCUS);
  }
  // Ctrl+A selects the whole text, as the edits of today's Windows do.
  bool KeyDown(WPARAM AKey) override {
    if (TPeer<I>::KeyDown(AKey)) return true;
    if (AKey != 'A' || ::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_MENU) < 0) return false;
    ::SendMessageW(this->FHandle, EM_SETSEL, 0, -1);
    return true;
  }
  bool Char(WPARAM AChar) override { return AChar == 1; }
};

class TWin32Edit final : public TWin32EditBase<ZorWS::TWSCustomEdit> {
public:
  explicit TWin32Edit(const ZorWS::TWSCreateParams& P) : TWin32EditBase(P) {
    Create(P, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE);
  }
};

class TWin32Memo final : public TWin32EditBase<ZorWS::TWSCustomMemo> {
public:
  explicit TWin32Memo(const ZorWS::TWSCreateParams& P) : TWin32EditBase(P) {
    Create(P, L"EDIT", Style(), WS_EX_CLIENTEDGE);
  }
  void SetPasswordChar(char) override {}
  void SetMaxLength(int) override {}
  // NOTE: an edit takes wrapping and scroll bars only when it is made.
  void SetWordWrap(bool AValue) override {
    if (AValue == FWordWrap) return;
    FWordWrap = AValue;
    Recreate(Style(), WS_EX_CLIENTEDGE);
  }
  void SetScrollBars(int AValue) override {
    if (AValue == FScrollBars) return;
    FScrollBars = AValue;
    Recreate(Style(), WS_EX_CLIENTEDGE);
  }

private:
  DWORD Style() const {
    DWORD S = WS_TABSTOP | WS_CLIPSIBLINGS | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    if (!FWordWrap) S |= ES_AUTOHSCROLL;
    if (FScrollBars & 1) S |= WS_HSCROLL;
    if (FScrollBars & 2) S |= WS_VSCROLL;
    return S;
  }
  bool FWordWrap = true;
  int FScrollBars = 0;
};

class TWin32Label final : public TPeer<ZorWS::TWSCustomLabel> {
public:
  explicit TWin32Label(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_CLIPSIBLINGS, 0);
  }
  void SetAlignment(int AAlignment) override {
    FAlignment = AAlignment;
    Apply();
  }
  void SetWordWrap(bool AValue) override {
    FWordWrap = AValue;
    Apply();
  }

private:
  void Apply() {
    const DWORD S = FAlignment == 1 ? SS_RIGHT : FAlignment == 2 ? SS_CENTER : FWordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
    ChangeStyle(FHandle, SS_TYPEMASK, S);
  }
  int FAlignment = 0;
  bool FWordWrap = false;
};

class TWin32Button final : public TPeer<ZorWS::TWSButton> {
public:
  explicit TWin32Button(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, L"BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_CLIPSIBLINGS, 0);
  }
  void SetDefault(bool AValue) override {
    ::SendMessageW(FHandle, BM_SETSTYLE, (AValue ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY, TRUE);
  }
  void Command(WORD ACode) override {
    // NOTE: a button that notifies of its focus reports the second click of a double click
    // as BN_DOUBLECLICKED; it is a click all the same.
    if (ACode == BN_CLICKED || ACode == BN_DOUBLECLICKED) UserClicked();
    else ButtonFocus(*this, ACode);
  }
};

class TWin32CheckBox final : public TPeer<ZorWS::TWSCustomCheckBox> {
public:
  explicit TWin32CheckBox(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // NOTE: not an automatic box: the control applies its own cycle of states to a click
    // and gives the window the result.
    Create(P, L"BUTTON", BS_CHECKBOX | BS_NOTIFY | WS_TABSTOP | WS_CLIPSIBLINGS, 0);
  }
  void SetState(int AState) override {
    if (AState == State()) return;
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, BM_SETCHECK, AState == 1 ? BST_CHECKED : AState == 2 ? BST_INDETERMINATE : BST_UNCHECKED,
                   0);
  }
  int State() const override {
    const LRESULT S = ::SendMessageW(FHandle, BM_GETCHECK, 0, 0);
    return S == BST_CHECKED ? 1 : S == BST_INDETERMINATE ? 2 : 0;
  }
  void SetAllowGrayed(bool AValue) override {
    ChangeStyle(FHandle, BS_TYPEMASK, AValue ? BS_3STATE : BS_CHECKBOX);
  }
  void Command(WORD ACode) override {
    if (ACode == BN_CLICKED) UserClicked();
    // The second click of a double click ticks the box again.
    else if (ACode == BN_DOUBLECLICKED) ::SendMessageW(FHandle, BM_CLICK, 0, 0);
    else ButtonFocus(*this, ACode);
  }
};

// NOTE: the control keeps one button of a parent checked, so the window is no automatic
// radio button (which would uncheck its siblings behind the controls' backs); a click
// checks it, then tells the control.
class TWin32RadioButton final : public TPeer<ZorWS::TWSRadioButton> {
public:
  explicit TWin32RadioButton(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, L"BUTTON", BS_RADIOBUTTON | BS_NOTIFY | WS_TABSTOP | WS_CLIPSIBLINGS, 0);
  }
  void SetChecked(bool AValue) override {
    if (AValue == Checked()) return;
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, BM_SETCHECK, AValue ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  bool Checked() const override { return ::SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Command(WORD ACode) override {
    if (ACode != BN_CLICKED && ACode != BN_DOUBLECLICKED) return ButtonFocus(*this, ACode);
    if (FQuiet) return;
    ::SendMessageW(FHandle, BM_SETCHECK, BST_CHECKED, 0);
    UserClicked();
  }
};

class TWin32GroupBox final : public TPeer<ZorWS::TWSCustomGroupBox> {
public:
  explicit TWin32GroupBox(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // Subclassed: what its children tell it goes to their peers.
    Create(P, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, true);
  }
};

class TWin32ListBox final : public TListBoxPeer<ZorWS::TWSCustomListBox> {
public:
  using TListBoxPeer::TListBoxPeer;
};

class TWin32ScrollBar final : public TPeer<ZorWS::TWSScrollBar> {
public:
  explicit TWin32ScrollBar(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, L"SCROLLBAR", SBS_HORZ | WS_TABSTOP | WS_CLIPSIBLINGS, 0);
  }
  void SetParams(int AKind, int APosition, int AMin, int AMax, int ASmallChange, int ALargeChange,
                 int APageSize) override {
    TQuiet Q(FQuiet);
    if (AKind != FKind) {
      FKind = AKind;
      Recreate((AKind == 1 ? SBS_VERT : SBS_HORZ) | WS_TABSTOP | WS_CLIPSIBLINGS, 0);
    }
    FSmall = ASmallChange;
    FLarge = std::max(ALargeChange, APageSize);
    SCROLLINFO S{};
    S.cbSize = sizeof S;
    S.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    S.nMin = AMin;
    S.nMax = AMax;
    S.nPage = static_cast<UINT>(std::max(0, APageSize));
    S.nPos = APosition;
    ::SetScrollInfo(FHandle, SB_CTL, &S, TRUE);
  }
  int Position() const override { return ::GetScrollPos(FHandle, SB_CTL); }
  void Scroll(int ARequest) override {
    SCROLLINFO S{};
    S.cbSize = sizeof S;
    S.fMask = SIF_ALL;
    ::GetScrollInfo(FHandle, SB_CTL, &S);
    const int Last = S.nMax - std::max<int>(0, static_cast<int>(S.nPage) - 1);
    int Pos = S.nPos;
    switch (ARequest) {
      case SB_LINEUP: Pos -= FSmall; break;
      case SB_LINEDOWN: Pos += FSmall; break;
      case SB_PAGEUP: Pos -= FLarge; break;
      case SB_PAGEDOWN: Pos += FLarge; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: Pos = S.nTrackPos; break;
      case SB_TOP: Pos = S.nMin; break;
      case SB_BOTTOM: Pos = Last; break;
      default: return;
    }
    Pos = std::clamp(Pos, S.nMin, std::max(S.nMin, Last));
    if (Pos == S.nPos) return;
    ::SetScrollPos(FHandle, SB_CTL, Pos, TRUE);
    UserChanged();
  }

private:
  int FKind = 0;
  int FSmall = 1;
  int FLarge = 1;
};

}  // namespace

ZOR_WIN32_PEER("TCustomEdit", TWin32Edit);
ZOR_WIN32_PEER("TCustomMemo", TWin32Memo);
ZOR_WIN32_PEER("TCustomLabel", TWin32Label);
ZOR_WIN32_PEER("TButton", TWin32Button);
ZOR_WIN32_PEER("TCustomCheckBox", TWin32CheckBox);
ZOR_WIN32_PEER("TRadioButton", TWin32RadioButton);
ZOR_WIN32_PEER("TCustomGroupBox", TWin32GroupBox);
ZOR_WIN32_PEER("TScrollBar", TWin32ScrollBar);
ZOR_WIN32_PEER("TCustomListBox", TWin32ListBox);

}  // namespace ZorWin32
