// Win32StdCtrls (private to the Win32 widget set): the list box peer, which the check list
// box extends.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ws/WSStdCtrls.h"
#include "platform/ws/win32/Win32WidgetSet.h"

namespace ZorWin32 {

// Drives a system list box behind a kind's interface I. Setters run under TQuiet, so the notices
// they cause are not reported as the user's; the user's own changes arrive through Command for the
// selection and through Message for scrolling. FItems, FMulti and FExtra outlive the window, which
// SetMultiSelect needs to make it again.
template <class I>
class TListBoxPeer : public TPeer<I> {
public:
  explicit TListBoxPeer(const ZorWS::TWSCreateParams& P, DWORD AExtraStyle = 0) : TPeer<I>(P), FExtra(AExtraStyle) {
    // Subclassed: scrolling is seen only by the list box itself.
    this->Create(P, L"LISTBOX", Style(), WS_EX_CLIENTEDGE, true);
  }
  void SetItems(const std::vector<std::string>& AItems) override {
    TQuiet Q(this->FQuiet);
    ::SendMessageW(this->FHandle, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(this->FHandle, LB_RESETCONTENT, 0, 0);
    for (const std::string& S : AItems)
      ::SendMessageW(this->FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToW(S).c_str()));
    ::SendMessageW(this->FHandle, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(this->FHandle, nullptr, TRUE);
    FItems = AItems;
  }
  // NOTE: a list box takes multiple selection only when it is made.
  void SetMultiSelect(bool AValue) override {
    if (AValue == FMulti) return;
    // Set before Recreate, because Style() reads it.
    FMulti = AValue;
    // Read while the old window still exists.
    const int Top = TopIndex();
    this->Recreate(Style(), WS_EX_CLIENTEDGE);
    Made();
    // The new window has no rows, so FItems refills it; the top row can be set only after that.
    SetItems(std::vector<std::string>(FItems));
    SetTopIndex(Top);
  }
  void SetItemIndex(int AIndex) override {
    TQuiet Q(this->FQuiet);
    if (FMulti) ::SendMessageW(this->FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(AIndex), FALSE);
    else ::SendMessageW(this->FHandle, LB_SETCURSEL, static_cast<WPARAM>(AIndex), 0);
  }
  int ItemIndex() const override {
    const LRESULT R = ::SendMessageW(this->FHandle, FMulti ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
    return R == LB_ERR ? -1 : static_cast<int>(R);
  }
  void SetSelected(int AIndex, bool AValue) override {
    TQuiet Q(this->FQuiet);
    // LB_SETSEL serves only multiple selection. In the single case, deselecting row 2 while row 5
    // is selected leaves row 5 alone.
    if (FMulti) ::SendMessageW(this->FHandle, LB_SETSEL, AValue, AIndex);
    else if (AValue) ::SendMessageW(this->FHandle, LB_SETCURSEL, static_cast<WPARAM>(AIndex), 0);
    else if (ItemIndex() == AIndex) ::SendMessageW(this->FHandle, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  // A bad index gives LB_ERR, which is -1 and so counts as not selected.
  bool Selected(int AIndex) const override { return ::SendMessageW(this->FHandle, LB_GETSEL, AIndex, 0) > 0; }
  void SetTopIndex(int AIndex) override {
    TQuiet Q(this->FQuiet);
    ::SendMessageW(this->FHandle, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, AIndex)), 0);
    // Read back, since the control limits the index: with 10 rows and 4 in view, asking for 9
    // gives 6. A stale FTop would make the next key look like scrolling.
    FTop = TopIndex();
  }
  int TopIndex() const override { return static_cast<int>(::SendMessageW(this->FHandle, LB_GETTOPINDEX, 0, 0)); }
  void Command(WORD ACode) override {
    if (ACode == LBN_SELCHANGE) this->UserChanged();
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (this->FDying || (AMsg != WM_VSCROLL && AMsg != WM_MOUSEWHEEL && AMsg != WM_KEYDOWN))
      return TPeer<I>::Message(AMsg, W, L, Done);
    // Scrolling moves the first row in view, which the control keeps.
    LRESULT R = TPeer<I>::Message(AMsg, W, L, Done);
    // The control must act here, before the rows are compared; Done then keeps it from getting the
    // message twice.
    if (!Done) R = this->CallOld(AMsg, W, L);
    Done = true;
    if (TopIndex() != FTop) {
      FTop = TopIndex();
      this->UserChanged();
    }
    return R;
  }

protected:
  // The window was made again (another selection style).
  virtual void Made() {}
  DWORD Style() const {
    return WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | FExtra |
           (FMulti ? LBS_EXTENDEDSEL : 0);
  }
  DWORD FExtra;
  std::vector<std::string> FItems;
  bool FMulti = false;
  int FTop = 0;
};

}  // namespace ZorWin32
