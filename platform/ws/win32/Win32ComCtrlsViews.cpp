// Win32ComCtrlsViews: the Win32 peers of the ComCtrlsViews unit's kinds — list views as the
// common controls' SysListView32.
#include "platform/ws/WSComCtrlsViews.h"
#include "platform/ws/win32/Win32WidgetSet.h"
// NOTE: after windows.h (Win32WidgetSet.h), which commctrl.h needs first.
#include <commctrl.h>

namespace ZorWin32 {
namespace {

void InitListViews() {
  static const bool Done = [] {
    INITCOMMONCONTROLSEX I{sizeof I, ICC_LISTVIEW_CLASSES};
    return ::InitCommonControlsEx(&I) != FALSE;
  }();
  (void)Done;
}

// NOTE: subclassed: what its header tells it (a column border dragged) is seen only by the
// list view itself.
class TWin32ListView final : public TPeer<ZorWS::TWSCustomListView> {
public:
  explicit TWin32ListView(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    InitListViews();
    Create(P, WC_LISTVIEWW, WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, true);
    ::SendMessageW(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  }
  void SetColumns(const std::vector<ZorWS::TWSListColumn>& AColumns) override {
    TQuiet Q(FQuiet);
    while (::SendMessageW(FHandle, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (size_t I = 0; I < AColumns.size(); ++I) {
      std::wstring Text = ToW(AColumns[I].Caption);
      LVCOLUMNW C{};
      C.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      C.fmt = AColumns[I].Alignment == 1 ? LVCFMT_RIGHT : AColumns[I].Alignment == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
      C.cx = AColumns[I].Width;
      C.pszText = Text.data();
      ::SendMessageW(FHandle, LVM_INSERTCOLUMNW, I, reinterpret_cast<LPARAM>(&C));
    }
    FColumns = static_cast<int>(AColumns.size());
  }
  void SetViewStyle(int AStyle) override {
    static const DWORD Views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    SetStyle(LVS_TYPEMASK, Views[AStyle & 3]);
  }
  void SetReadOnly(bool AValue) override { SetStyle(LVS_EDITLABELS, AValue ? 0 : LVS_EDITLABELS); }
  void SetMultiSelect(bool AValue) override { SetStyle(LVS_SINGLESEL, AValue ? 0 : LVS_SINGLESEL); }
  void SetItems(const std::vector<std::vector<std::string>>& ARows) override {
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(FHandle, LVM_DELETEALLITEMS, 0, 0);
    for (size_t R = 0; R < ARows.size(); ++R)
      for (size_t C = 0; C < ARows[R].size() || C == 0; ++C) {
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
  void SetSelection(const std::vector<bool>& ASelected, int AFocused) override {
    TQuiet Q(FQuiet);
    for (size_t I = 0; I < ASelected.size(); ++I) {
      const UINT State = (ASelected[I] ? LVIS_SELECTED : 0u) | (static_cast<int>(I) == AFocused ? LVIS_FOCUSED : 0u);
      LVITEMW It{};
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
    return static_cast<int>(::SendMessageW(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  }
  std::vector<std::string> Captions() const override {
    std::vector<std::string> R;
    for (int I = 0; I < Count(); ++I) {
      wchar_t B[1024] = {};
      LVITEMW It{};
      It.pszText = B;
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

  LRESULT Notify(NMHDR* AHeader) override {
    switch (AHeader->code) {
      case LVN_ITEMCHANGED: {
        const auto* N = reinterpret_cast<const NMLISTVIEW*>(AHeader);
        if ((N->uChanged & LVIF_STATE) && ((N->uNewState ^ N->uOldState) & (LVIS_SELECTED | LVIS_FOCUSED))) UserChanged();
        return 0;
      }
      case LVN_ENDLABELEDITW: {
        const auto* N = reinterpret_cast<const NMLVDISPINFOW*>(AHeader);
        if (!N->item.pszText) return FALSE;
        // The edit is taken, then the control reads it back.
        ::PostMessageW(FHandle, WM_NULL, 0, 0);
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
      if (H && H->hwndFrom == reinterpret_cast<HWND>(::SendMessageW(FHandle, LVM_GETHEADER, 0, 0)) &&
          (H->code == HDN_ITEMCHANGEDW || H->code == HDN_ITEMCHANGEDA)) {
        const LRESULT R = CallOld(AMsg, W, L);
        Done = true;
        if (!FQuiet) UserChanged();
        return R;
      }
    }
    if (AMsg == WM_NULL && FEdited) {
      FEdited = false;
      UserChanged();
    }
    return TPeer::Message(AMsg, W, L, Done);
  }

private:
  int Count() const { return static_cast<int>(::SendMessageW(FHandle, LVM_GETITEMCOUNT, 0, 0)); }
  void SetStyle(DWORD AMask, DWORD AValue) {
    const LONG_PTR Old = ::GetWindowLongPtrW(FHandle, GWL_STYLE);
    const LONG_PTR New = (Old & ~static_cast<LONG_PTR>(AMask)) | static_cast<LONG_PTR>(AValue);
    if (New != Old) ::SetWindowLongPtrW(FHandle, GWL_STYLE, New);
  }
  int FColumns = 0;
  bool FEdited = false;
};

}  // namespace

ZOR_WIN32_PEER("TCustomListView", TWin32ListView);

}  // namespace ZorWin32
