// Win32CheckLst: the Win32 peer of the CheckLst unit's kind — a list box whose rows it draws
// itself, each with a check box in front.
#include "platform/ws/WSCheckLst.h"
#include "platform/ws/win32/Win32StdCtrls.h"

namespace ZorWin32 {
namespace {

// Serves as the height of a row and as the width of the box column, so DrawItem and the click test
// in Message must go on sharing it.
constexpr int RowHeight = 16;

class TWin32CheckListBox final : public TListBoxPeer<ZorWS::TWSCheckListBox> {
public:
  explicit TWin32CheckListBox(const ZorWS::TWSCreateParams& P)
      : TListBoxPeer(P, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS) {
    // A virtual call made while the base is being constructed cannot reach this class's Made, so
    // the row height is set here.
    Made();
  }
  void SetItems(const std::vector<std::string>& AItems) override {
    TListBoxPeer::SetItems(AItems);
    // States belong to positions, not texts: rows that remain keep theirs, and added ones start
    // unchecked and enabled.
    FStates.resize(AItems.size(), 0);
    FEnabled.resize(AItems.size(), true);
  }
  void SetChecks(const std::vector<int>& AStates, const std::vector<bool>& AEnabled, bool AAllowGrayed) override {
    FStates = AStates;
    // Must be at least as long as AStates, since Tick checks a row against FStates alone before it
    // reads FEnabled.
    FEnabled = AEnabled;
    FAllowGrayed = AAllowGrayed;
    ::InvalidateRect(FHandle, nullptr, FALSE);
  }
  int ItemState(int AIndex) const override {
    return AIndex >= 0 && static_cast<size_t>(AIndex) < FStates.size() ? FStates[static_cast<size_t>(AIndex)] : 0;
  }

  void DrawItem(const DRAWITEMSTRUCT& D) override {
    // An empty list box asks for drawing with item -1, and there is no row to draw then.
    if (D.itemID == static_cast<UINT>(-1)) return;
    const size_t Row = D.itemID;
    const bool Selected = D.itemState & ODS_SELECTED;
    RECT R = D.rcItem;
    ::FillRect(D.hDC, &R, ::GetSysColorBrush(Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // For a row from 0 to 16 this is 1 to 15 each way, a square of 14 with a margin of one pixel.
    RECT Box{R.left + 1, R.top + 1, R.left + RowHeight - 1, R.bottom - 1};
    const int State = ItemState(static_cast<int>(Row));
    UINT Flags = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (State == 1) Flags |= DFCS_CHECKED;
    // Replaces the flags instead of adding to them, as the third state is another button type
    // whose checked form is drawn greyed.
    if (State == 2) Flags = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
    if (Row < FEnabled.size() && !FEnabled[Row]) Flags |= DFCS_INACTIVE;
    ::DrawFrameControl(D.hDC, &Box, DFC_BUTTON, Flags);
    const int Len = static_cast<int>(::SendMessageW(FHandle, LB_GETTEXTLEN, Row, 0));
    // One more than the length, for the terminator that LB_GETTEXT writes; it is cut off again
    // below. A failed length query gives -1 and ends as an empty text.
    std::wstring Text(static_cast<size_t>(std::max(0, Len)) + 1, L'\0');
    ::SendMessageW(FHandle, LB_GETTEXT, Row, reinterpret_cast<LPARAM>(Text.data()));
    Text.resize(static_cast<size_t>(std::max(0, Len)));
    RECT T{R.left + RowHeight + 2, R.top, R.right, R.bottom};
    ::SetBkMode(D.hDC, TRANSPARENT);
    ::SetTextColor(D.hDC, ::GetSysColor(Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawTextW(D.hDC, Text.c_str(), Len, &T, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // DrawFocusRect inverts pixels, so it comes last, over a row freshly filled above.
    if (D.itemState & ODS_FOCUS) ::DrawFocusRect(D.hDC, &R);
  }

  // Space ticks the row with the focus rectangle.
  bool KeyDown(WPARAM AKey) override {
    if (TListBoxPeer::KeyDown(AKey)) return true;
    if (AKey != VK_SPACE) return false;
    // The caret row, not the selected one: with multiple selection the two can differ.
    Tick(static_cast<int>(::SendMessageW(FHandle, LB_GETCARETINDEX, 0, 0)));
    return true;
  }
  // Claims the character that follows the Space key, since KeyDown has already dealt with it.
  bool Char(WPARAM AChar) override { return AChar == L' '; }

  // A click on a row's box ticks it.
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (FDying || AMsg != WM_LBUTTONDOWN) return TListBoxPeer::Message(AMsg, W, L, Done);
    // The list box handles the press first, so the selection is up to date by the time Tick
    // reports the change.
    const LRESULT R = CallOld(AMsg, W, L);
    Done = true;
    // The cast to short keeps the sign of coordinates left of or above the window.
    const int X = static_cast<short>(LOWORD(L)), Y = static_cast<short>(HIWORD(L));
    const LRESULT Hit = ::SendMessageW(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(X, Y));
    // The high word of the answer is non-zero for a point outside the client area; the low word is
    // the row.
    if (X < RowHeight && !HIWORD(Hit)) Tick(LOWORD(Hit));
    return R;
  }

protected:
  void Made() override { ::SendMessageW(FHandle, LB_SETITEMHEIGHT, 0, RowHeight); }

private:
  void Tick(int ARow) {
    if (ARow < 0 || static_cast<size_t>(ARow) >= FStates.size() || !FEnabled[static_cast<size_t>(ARow)]) return;
    int& S = FStates[static_cast<size_t>(ARow)];
    // With greying allowed the states go 0, 1, 2, 0; without it 0, 1, 0. A grey state set in code
    // always goes to 0.
    S = S == 0 ? 1 : S == 1 && FAllowGrayed ? 2 : 0;
    RECT R;
    if (::SendMessageW(FHandle, LB_GETITEMRECT, static_cast<WPARAM>(ARow), reinterpret_cast<LPARAM>(&R)) != LB_ERR)
      ::InvalidateRect(FHandle, &R, FALSE);
    // Last, so that a handler that asks ItemState gets the new state.
    UserChanged();
  }

  std::vector<int> FStates;
  std::vector<bool> FEnabled;
  bool FAllowGrayed = false;
};

}  // namespace

ZOR_WIN32_PEER("TCheckListBox", TWin32CheckListBox);

}  // namespace ZorWin32
