// Win32ComCtrlsViews: the Win32 peers of the ComCtrlsViews unit's kinds — list views and tree
// views as the common controls' SysListView32 and SysTreeView32.
#include <algorithm>
#include <cwchar>

#include "platform/ws/WSComCtrlsViews.h"
#include "platform/ws/win32/Win32WidgetSet.h"
// NOTE: after windows.h (Win32WidgetSet.h), which commctrl.h needs first.
#include <commctrl.h>

namespace ZorWin32 {
namespace {

// NOTE: subclassed: what its header tells it (a column border dragged) is seen only by the
// list view itself.
class TWin32ListView final : public TPeer<ZorWS::TWSCustomListView> {
public:
  // The peer base is set up first, then the control class is registered, then the window is made.
  // The last argument of Create asks for subclassing, without which Message below would not see
  // the header's notifications.
  explicit TWin32ListView(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // This has to come before Create: CreateWindowExW fails for a class that is not registered,
    // and Create turns that into an exception.
    UseCommonControls(ICC_LISTVIEW_CLASSES);
    Create(P, WC_LISTVIEWW, WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, true);
    ::SendMessageW(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  }
  // Replaces the columns as a whole: the old ones are deleted, then each new one is inserted at
  // its own index.
  void SetColumns(const std::vector<ZorWS::TWSListColumn>& AColumns) override {
    TQuiet Q(FQuiet);
    // Deletes column 0 again and again; the message returns FALSE once no column is left, which
    // ends the loop.
    while (::SendMessageW(FHandle, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (size_t I = 0; I < AColumns.size(); ++I) {
      std::wstring Text = ToW(AColumns[I].Caption);
      LVCOLUMNW C{};
      C.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      // Alignment 1 is right and 2 is centred; 0 and unknown values fall back to left.
      C.fmt = AColumns[I].Alignment == 1 ? LVCFMT_RIGHT : AColumns[I].Alignment == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
      C.cx = AColumns[I].Width;
      C.pszText = Text.data();
      ::SendMessageW(FHandle, LVM_INSERTCOLUMNW, I, reinterpret_cast<LPARAM>(&C));
    }
    // Remembered because ColumnWidths counts its columns by this field and does not ask the
    // control.
    FColumns = static_cast<int>(AColumns.size());
  }
  void SetViewStyle(int AStyle) override {
    static const DWORD Views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    // The mask keeps the index inside the four-entry table: 3 gives report view, and 5 wraps to 1,
    // small icons.
    ChangeStyle(FHandle, LVS_TYPEMASK, Views[AStyle & 3]);
  }
  // The style bit has the opposite sense of the argument: read-only takes LVS_EDITLABELS away.
  // SetMultiSelect turns LVS_SINGLESEL round the same way.
  void SetReadOnly(bool AValue) override { ChangeStyle(FHandle, LVS_EDITLABELS, AValue ? 0 : LVS_EDITLABELS); }
  void SetMultiSelect(bool AValue) override { ChangeStyle(FHandle, LVS_SINGLESEL, AValue ? 0 : LVS_SINGLESEL); }
  // Rebuilds all rows with redrawing off, so that the control paints once at the end and not after
  // each cell. Column 0 creates the row; the later columns only set text in it, so the cells must
  // go in that order.
  void SetItems(const std::vector<std::vector<std::string>>& ARows) override {
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(FHandle, LVM_DELETEALLITEMS, 0, 0);
    for (size_t R = 0; R < ARows.size(); ++R)
      for (size_t C = 0; C < ARows[R].size() || C == 0; ++C) {
        // The loop runs for C == 0 even when a row has no cells, so an empty row is still
        // inserted, with empty text. Otherwise the rows after it would move up and no longer match
        // their indexes in ARows.
        std::wstring Text = C < ARows[R].size() ? ToW(ARows[R][C]) : std::wstring();
        LVITEMW It{};
        It.mask = LVIF_TEXT;
        It.iItem = static_cast<int>(R);
        It.iSubItem = static_cast<int>(C);
        It.pszText = Text.data();
        ::SendMessageW(FHandle, C ? LVM_SETITEMTEXTW : LVM_INSERTITEMW, R, reinterpret_cast<LPARAM>(&It));
      }
    ::SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
  }
  // Sets the selected and focused marks row by row from ASelected; rows beyond its end keep the
  // state they have. An AFocused of -1 matches no row, so the rows visited lose the focus mark.
  void SetSelection(const std::vector<bool>& ASelected, int AFocused) override {
    TQuiet Q(FQuiet);
    for (size_t I = 0; I < ASelected.size(); ++I) {
      // With ASelected {true, false} and AFocused 1, row 0 becomes selected without focus and row
      // 1 focused without selection.
      const UINT State = (ASelected[I] ? LVIS_SELECTED : 0u) | (static_cast<int>(I) == AFocused ? LVIS_FOCUSED : 0u);
      LVITEMW It{};
      // Both bits are in the mask, so a bit missing from State is cleared and not left as it was.
      It.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      It.state = State;
      ::SendMessageW(FHandle, LVM_SETITEMSTATE, I, reinterpret_cast<LPARAM>(&It));
    }
  }
  std::vector<bool> Selection() const override {
    std::vector<bool> R(static_cast<size_t>(Count()));
    for (size_t I = 0; I < R.size(); ++I)
      R[I] = ::SendMessageW(FHandle, LVM_GETITEMSTATE, I, LVIS_SELECTED) & LVIS_SELECTED;
    return R;
  }
  int ItemFocused() const override {
    // Starting at -1 searches from the first row on; the control answers -1 when no row has the
    // focus.
    return static_cast<int>(::SendMessageW(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  }
  // Reads the text of the first column only, since iSubItem stays 0. The message returns the
  // number of characters copied, which gives FromW its length.
  std::vector<std::string> Captions() const override {
    std::vector<std::string> R;
    for (int I = 0; I < Count(); ++I) {
      wchar_t B[1024] = {};
      LVITEMW It{};
      It.pszText = B;
      // The size counts the terminating null, so at most 1023 characters of a caption are read.
      It.cchTextMax = 1024;
      const auto N = ::SendMessageW(FHandle, LVM_GETITEMTEXTW, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&It));
      R.push_back(FromW(B, static_cast<size_t>(N)));
    }
    return R;
  }
  std::vector<int> ColumnWidths() const override {
    std::vector<int> R;
    for (int I = 0; I < FColumns; ++I)
      R.push_back(static_cast<int>(::SendMessageW(FHandle, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(I), 0)));
    return R;
  }

  // Gets here from the parent window: TWin32Window::Message finds the child's peer and returns
  // this result as the answer to WM_NOTIFY.
  LRESULT Notify(NMHDR* AHeader) override {
    switch (AHeader->code) {
      case LVN_ITEMCHANGED: {
        const auto* N = reinterpret_cast<const NMLISTVIEW*>(AHeader);
        // The XOR leaves just the bits that differ. If a focused row also becomes selected, only
        // LVIS_SELECTED remains and a change is reported; a change of other state bits alone is
        // ignored.
        if ((N->uChanged & LVIF_STATE) && ((N->uNewState ^ N->uOldState) & (LVIS_SELECTED | LVIS_FOCUSED))) UserChanged();
        return 0;
      }
      case LVN_ENDLABELEDITW: {
        const auto* N = reinterpret_cast<const NMLVDISPINFOW*>(AHeader);
        // A null text means that the edit was cancelled, so there is nothing to accept or report.
        if (!N->item.pszText) return FALSE;
        // The edit is taken, then the control reads it back.
        ::PostMessageW(FHandle, WM_NULL, 0, 0);
        // Marks the posted WM_NULL as ours. It is handled after this notification has returned,
        // when the control has stored the new text, and Message then reports the change.
        FEdited = true;
        return TRUE;
      }
      default: return 0;
    }
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (FDying) return TPeer::Message(AMsg, W, L, Done);
    if (AMsg == WM_NOTIFY) {
      const auto* H = reinterpret_cast<const NMHDR*>(L);
      // The header is a child of the list view, so its notifications arrive here and not at the
      // list view's parent. Both the W and the A code are accepted.
      if (H && H->hwndFrom == reinterpret_cast<HWND>(::SendMessageW(FHandle, LVM_GETHEADER, 0, 0)) &&
          (H->code == HDN_ITEMCHANGEDW || H->code == HDN_ITEMCHANGEDA)) {
        // The list view handles the header's change first, so that its own state is up to date
        // when UserChanged runs. Done then keeps Procedure from passing the same message to the
        // control a second time.
        const LRESULT R = CallOld(AMsg, W, L);
        Done = true;
        if (!FQuiet) UserChanged();
        return R;
      }
    }
    if (AMsg == WM_NULL && FEdited) {
      // Cleared before reporting, so one edit is reported once; a WM_NULL from elsewhere finds the
      // flag unset and reports nothing.
      FEdited = false;
      UserChanged();
    }
    return TPeer::Message(AMsg, W, L, Done);
  }

private:
  int Count() const { return static_cast<int>(::SendMessageW(FHandle, LVM_GETITEMCOUNT, 0, 0)); }
  int FColumns = 0;
  bool FEdited = false;
};


// Each item holds its place in the depth-first order as its lParam.
// NOTE: subclassed: an edit of a node's text is taken only once the tree has handled the end
// of the edit, so it is reported after that.
class TWin32TreeView final : public TPeer<ZorWS::TWSCustomTreeView> {
public:
  explicit TWin32TreeView(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    UseCommonControls(ICC_TREEVIEW_CLASSES);
    Create(P, WC_TREEVIEWW,
           WS_TABSTOP | WS_CLIPSIBLINGS | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
               TVS_EDITLABELS,
           WS_EX_CLIENTEDGE, true);
  }
  // Builds the tree from a flat depth-first list in which Level alone tells the parent. The first
  // pass inserts the items, the second expands them.
  void SetNodes(const std::vector<ZorWS::TWSTreeNode>& ANodes) override {
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(FHandle, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    FItems.clear();
    FItems.reserve(ANodes.size());
    // The chain of items from the top level down to the last one inserted; its length is the
    // deepest level the next node can have.
    std::vector<HTREEITEM> Path;
    for (const ZorWS::TWSTreeNode& N : ANodes) {
      // Cuts the chain back to the node's ancestors. With Path {A, B}, level 1 leaves {A}, so the
      // node goes under A; level 5 is clamped to 2 and goes under B; a negative level becomes a
      // top-level node.
      Path.resize(static_cast<size_t>(std::clamp<int>(N.Level, 0, static_cast<int>(Path.size()))));
      std::wstring Text = ToW(N.Text);
      TVINSERTSTRUCTW Ins{};
      Ins.hParent = Path.empty() ? TVI_ROOT : Path.back();
      Ins.hInsertAfter = TVI_LAST;
      Ins.item.mask = TVIF_TEXT | TVIF_PARAM;
      Ins.item.pszText = Text.data();
      // The index the item is about to get in FItems. IndexOf relies on the two agreeing, so this
      // must be read before the push_back below.
      Ins.item.lParam = static_cast<LPARAM>(FItems.size());
      auto* Item = reinterpret_cast<HTREEITEM>(::SendMessageW(FHandle, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Ins)));
      Path.push_back(Item);
      FItems.push_back(Item);
    }
    // NOTE: a node expands once its children are there; one without children keeps the mark
    // as its state, as the control keeps it.
    for (size_t I = 0; I < ANodes.size(); ++I) {
      if (!ANodes[I].Expanded) continue;
      if (::SendMessageW(FHandle, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(FItems[I])))
        ::SendMessageW(FHandle, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItems[I]));
      else
        SetState(FItems[I], TVIS_EXPANDED, TVIS_EXPANDED);
    }
    ::SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(FHandle, nullptr, TRUE);
  }
  void SetReadOnly(bool AValue) override { ChangeStyle(FHandle, TVS_EDITLABELS, AValue ? 0 : TVS_EDITLABELS); }
  // An index out of range makes ItemAt return null, and selecting a null item clears the
  // selection.
  void SetSelected(int AIndex) override {
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(ItemAt(AIndex)));
  }
  int Selected() const override {
    const auto Item = ::SendMessageW(FHandle, TVM_GETNEXTITEM, TVGN_CARET, 0);
    return Item ? IndexOf(reinterpret_cast<HTREEITEM>(Item)) : -1;
  }
  std::vector<bool> Expanded() const override {
    std::vector<bool> R;
    R.reserve(FItems.size());
    for (HTREEITEM Item : FItems)
      R.push_back(::SendMessageW(FHandle, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(Item), TVIS_EXPANDED) & TVIS_EXPANDED);
    return R;
  }
  std::vector<std::string> Texts() const override {
    std::vector<std::string> R;
    R.reserve(FItems.size());
    for (HTREEITEM Item : FItems) {
      wchar_t B[1024] = {};
      TVITEMW It{};
      It.mask = TVIF_TEXT;
      It.hItem = Item;
      It.pszText = B;
      // As in the list view, at most 1023 characters of a text are read. The buffer starts zeroed,
      // so a failed read gives an empty string.
      It.cchTextMax = 1024;
      ::SendMessageW(FHandle, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&It));
      R.push_back(FromW(B, wcsnlen(B, 1024)));
    }
    return R;
  }

  LRESULT Notify(NMHDR* AHeader) override {
    switch (AHeader->code) {
      case TVN_SELCHANGEDW:
      case TVN_ITEMEXPANDEDW: UserChanged(); return 0;
      case TVN_ENDLABELEDITW: {
        const auto* N = reinterpret_cast<const NMTVDISPINFOW*>(AHeader);
        // A cancelled edit has no text. An accepted one is reported later through the posted
        // WM_NULL, as in the list view.
        if (!N->item.pszText) return FALSE;
        ::PostMessageW(FHandle, WM_NULL, 0, 0);
        FEdited = true;
        return TRUE;
      }
      default: return 0;
    }
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (AMsg == WM_NULL && FEdited && !FDying) {
      FEdited = false;
      UserChanged();
    }
    return TPeer::Message(AMsg, W, L, Done);
  }

private:
  HTREEITEM ItemAt(int AIndex) const {
    return AIndex >= 0 && AIndex < static_cast<int>(FItems.size()) ? FItems[static_cast<size_t>(AIndex)] : nullptr;
  }
  // Maps a tree item back to its index through lParam, so no search of FItems is needed. Gives -1
  // if the control cannot read the item or the value lies outside the list.
  int IndexOf(HTREEITEM AItem) const {
    TVITEMW It{};
    It.mask = TVIF_PARAM;
    It.hItem = AItem;
    if (!::SendMessageW(FHandle, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&It))) return -1;
    return It.lParam >= 0 && It.lParam < static_cast<LPARAM>(FItems.size()) ? static_cast<int>(It.lParam) : -1;
  }
  // Changes only the bits in AMask and leaves the item's other state bits alone.
  void SetState(HTREEITEM AItem, UINT AMask, UINT AState) {
    TVITEMW It{};
    It.mask = TVIF_STATE;
    It.hItem = AItem;
    It.stateMask = AMask;
    It.state = AState;
    ::SendMessageW(FHandle, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&It));
  }
  std::vector<HTREEITEM> FItems;  // depth-first, as the control counts them
  bool FEdited = false;
};

}  // namespace

ZOR_WIN32_PEER("TCustomListView", TWin32ListView);
ZOR_WIN32_PEER("TCustomTreeView", TWin32TreeView);

}  // namespace ZorWin32
