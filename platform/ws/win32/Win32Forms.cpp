// Win32Forms: the Win32 peers of the Forms unit's kinds — a form is a top-level window of our
// class, whose window rectangle (frame included) is the form's bounds; snapshots as PNG.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/ws/WSForms.h"
#include "platform/ws/win32/Win32WidgetSet.h"

namespace ZorWin32 {
namespace {

// ---------------------------------------------------------------- PNG

uint32_t Crc(const uint8_t* AData, size_t ALength, uint32_t ACrc = 0) {
  static const auto Table = [] {
    std::vector<uint32_t> T(256);
    for (uint32_t N = 0; N < 256; ++N) {
      uint32_t C = N;
      for (int K = 0; K < 8; ++K) C = C & 1 ? 0xEDB88320u ^ (C >> 1) : C >> 1;
      T[N] = C;
    }
    return T;
  }();
  uint32_t C = ~ACrc;
  for (size_t I = 0; I < ALength; ++I) C = Table[(C ^ AData[I]) & 0xFF] ^ (C >> 8);
  return ~C;
}

void PutBig(std::vector<uint8_t>& AOut, uint32_t AValue) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) AOut.push_back(static_cast<uint8_t>(AValue >> Shift));
}

void Chunk(std::vector<uint8_t>& AOut, const char* AType, const std::vector<uint8_t>& AData) {
  PutBig(AOut, static_cast<uint32_t>(AData.size()));
  const size_t Start = AOut.size();
  AOut.insert(AOut.end(), AType, AType + 4);
  AOut.insert(AOut.end(), AData.begin(), AData.end());
  PutBig(AOut, Crc(AOut.data() + Start, AOut.size() - Start));
}

// An RGB image as PNG: its rows deflated as stored blocks (no compression needed for a
// picture a test or a person looks at).
std::vector<uint8_t> EncodePng(int AWidth, int AHeight, const std::vector<uint8_t>& ARgb) {
  std::vector<uint8_t> Raw;
  Raw.reserve(static_cast<size_t>(AHeight) * (static_cast<size_t>(AWidth) * 3 + 1));
  for (int Y = 0; Y < AHeight; ++Y) {
    Raw.push_back(0);
    const auto Row = ARgb.begin() + static_cast<ptrdiff_t>(Y) * AWidth * 3;
    Raw.insert(Raw.end(), Row, Row + AWidth * 3);
  }
  std::vector<uint8_t> Z = {0x78, 0x01};
  uint32_t A = 1, B = 0;
  for (uint8_t V : Raw) {
    A = (A + V) % 65521;
    B = (B + A) % 65521;
  }
  for (size_t Pos = 0; Pos < Raw.size() || Pos == 0;) {
    const size_t N = std::min<size_t>(65535, Raw.size() - Pos);
    Z.push_back(Pos + N == Raw.size() ? 1 : 0);
    Z.push_back(static_cast<uint8_t>(N));
    Z.push_back(static_cast<uint8_t>(N >> 8));
    Z.push_back(static_cast<uint8_t>(~N));
    Z.push_back(static_cast<uint8_t>(~N >> 8));
    Z.insert(Z.end(), Raw.begin() + static_cast<ptrdiff_t>(Pos), Raw.begin() + static_cast<ptrdiff_t>(Pos + N));
    Pos += N;
    if (N == 0) break;
  }
  PutBig(Z, (B << 16) | A);
  std::vector<uint8_t> Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> Header;
  PutBig(Header, static_cast<uint32_t>(AWidth));
  PutBig(Header, static_cast<uint32_t>(AHeight));
  Header.insert(Header.end(), {8, 2, 0, 0, 0});
  Chunk(Out, "IHDR", Header);
  Chunk(Out, "IDAT", Z);
  Chunk(Out, "IEND", {});
  return Out;
}

// Paints AParts of AWindow (its frame, or its client area, which stands at AAt in ADC) into a
// bitmap of its own, at its own origin, then copies what AShown holds of it into ADC. NOTE: the
// system's controls clip their painting to their client rectangle as the device counts it, so
// a window printed into ADC with a moved origin would lose what lies beyond the offset (check
// boxes lost all of it).
void PrintInto(HDC ADC, HWND AWindow, UINT AParts, const RECT& AAt, const RECT& AShown) {
  const int W = AAt.right - AAt.left, H = AAt.bottom - AAt.top;
  if (W <= 0 || H <= 0) return;
  HDC Mem = ::CreateCompatibleDC(ADC);
  HBITMAP Bitmap = ::CreateCompatibleBitmap(ADC, W, H);
  if (Mem && Bitmap) {
    HGDIOBJ Old = ::SelectObject(Mem, Bitmap);
    // What the window leaves unpainted shows what lies behind it.
    ::BitBlt(Mem, 0, 0, W, H, ADC, AAt.left, AAt.top, SRCCOPY);
    if ((AParts & PRF_NONCLIENT) && (::GetWindowLongPtrW(AWindow, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
      // NOTE: drawn here too, for a system that prints no frames; one that does paints over it.
      RECT Edge{0, 0, W, H};
      ::DrawEdge(Mem, &Edge, EDGE_SUNKEN, BF_RECT);
    }
    ::SendMessageW(AWindow, WM_PRINT, reinterpret_cast<WPARAM>(Mem), AParts);
    ::BitBlt(ADC, AShown.left, AShown.top, AShown.right - AShown.left, AShown.bottom - AShown.top, Mem,
             AShown.left - AAt.left, AShown.top - AAt.top, SRCCOPY);
    ::SelectObject(Mem, Old);
  }
  if (Bitmap) ::DeleteObject(Bitmap);
  if (Mem) ::DeleteDC(Mem);
}

// Paints AWindow's children, bottom first, each at its place in ATop's client area and within
// AClip (what AWindow's client area shows of it there), frame and client area apart; hidden
// windows of a hidden form paint too, so a form need not be shown to be rendered.
void PrintChildren(HDC ADC, HWND ATop, HWND AWindow, const RECT& AClip) {
  for (HWND C = ::GetWindow(::GetWindow(AWindow, GW_CHILD), GW_HWNDLAST); C; C = ::GetWindow(C, GW_HWNDPREV)) {
    if (!(::GetWindowLongPtrW(C, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT R, Shown, Client, Inner;
    ::GetWindowRect(C, &R);
    ::MapWindowPoints(HWND_DESKTOP, ATop, reinterpret_cast<POINT*>(&R), 2);
    if (!::IntersectRect(&Shown, &R, &AClip)) continue;
    ::GetClientRect(C, &Client);
    ::MapWindowPoints(C, ATop, reinterpret_cast<POINT*>(&Client), 2);
    PrintInto(ADC, C, PRF_NONCLIENT, R, Shown);
    if (!::IntersectRect(&Inner, &Client, &Shown)) continue;
    PrintInto(ADC, C, PRF_CLIENT | PRF_ERASEBKGND, Client, Inner);
    PrintChildren(ADC, ATop, C, Inner);
  }
}

// ---------------------------------------------------------------- scrolling

// The scrolled area of a form or a scroll box: a window of ours that holds the windows of the
// controls and moves under the host's client area as its bars are scrolled, so that the
// controls keep their places in it.
class TScroller final : public TWin32Window {
public:
  TScroller(HWND AHost, ZorWS::IWSEvents* AEvents) : TWin32Window(AEvents), FHost(AHost) {
    RECT R;
    ::GetClientRect(AHost, &R);
    ::CreateWindowExW(WS_EX_CONTROLPARENT, WindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                      0, 0, R.right, R.bottom, AHost, nullptr, ::GetModuleHandleW(nullptr), this);
  }
  void SetRange(int ABar, int ARange, int AIncrement, bool AVisible) {
    Bar& B = FBars[ABar & 1];
    B.Range = std::max(0, ARange);
    B.Increment = std::max(1, AIncrement);
    B.Visible = AVisible;
    Layout();
  }
  void SetPosition(int ABar, int APosition) {
    FBars[ABar & 1].Position = APosition;
    Layout();
  }
  int Position(int ABar) const { return FBars[ABar & 1].Position; }
  // Bars, content and position after the host's size or the range changed.
  void Layout() {
    if (FLaying || !FHandle) return;
    FLaying = true;
    for (int Pass = 0; Pass < 2; ++Pass)  // a bar shown takes room from the other direction
      for (int I = 0; I < 2; ++I) {
        Bar& B = FBars[I];
        const int Extent = Extent_(I);
        const bool Show = B.Visible && B.Range > Extent;
        B.Position = Show ? std::clamp(B.Position, 0, B.Range - Extent) : 0;
        SCROLLINFO S{};
        S.cbSize = sizeof S;
        S.fMask = SIF_ALL;
        S.nMax = Show ? B.Range - 1 : 0;
        S.nPage = Show ? static_cast<UINT>(Extent) : 0;
        S.nPos = B.Position;
        ::SetScrollInfo(FHost, I ? SB_VERT : SB_HORZ, &S, TRUE);
        ::ShowScrollBar(FHost, I ? SB_VERT : SB_HORZ, Show);
      }
    ::MoveWindow(FHandle, -FBars[0].Position, -FBars[1].Position, std::max(Extent_(0), FBars[0].Range),
                 std::max(Extent_(1), FBars[1].Range), TRUE);
    FLaying = false;
  }
  // A request of the host's bar (WM_HSCROLL, WM_VSCROLL); true when the position moved.
  bool ScrollBy(int ABar, int ARequest) {
    Bar& B = FBars[ABar & 1];
    SCROLLINFO S{};
    S.cbSize = sizeof S;
    S.fMask = SIF_ALL;
    ::GetScrollInfo(FHost, ABar ? SB_VERT : SB_HORZ, &S);
    const int Page = std::max(1, Extent_(ABar));
    int Pos = B.Position;
    switch (ARequest) {
      case SB_LINEUP: Pos -= B.Increment; break;
      case SB_LINEDOWN: Pos += B.Increment; break;
      case SB_PAGEUP: Pos -= Page; break;
      case SB_PAGEDOWN: Pos += Page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: Pos = S.nTrackPos; break;
      case SB_TOP: Pos = 0; break;
      case SB_BOTTOM: Pos = B.Range; break;
      default: return false;
    }
    Pos = std::clamp(Pos, 0, std::max(0, B.Range - Page));
    if (Pos == B.Position) return false;
    B.Position = Pos;
    Layout();
    return true;
  }

private:
  struct Bar {
    int Range = 0, Increment = 8, Position = 0;
    bool Visible = true;
  };
  int Extent_(int ABar) const {
    RECT R;
    ::GetClientRect(FHost, &R);
    return ABar ? R.bottom : R.right;
  }
  HWND FHost;
  Bar FBars[2];
  bool FLaying = false;
};

// What the form and the scroll box share: the scroller and its messages.
template <class I>
class TScrollingPeer : public TPeer<I> {
public:
  using TPeer<I>::TPeer;
  void SetScrollRange(int ABar, int ARange, int AIncrement, bool AVisible) override {
    TQuiet Q(this->FQuiet);
    FScroller->SetRange(ABar, ARange, AIncrement, AVisible);
  }
  void SetScrollPosition(int ABar, int APosition) override {
    TQuiet Q(this->FQuiet);
    FScroller->SetPosition(ABar, APosition);
  }
  int ScrollPosition(int ABar) const override { return FScroller->Position(ABar); }
  HWND ClientHandle() const override { return FScroller->Handle(); }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (!this->FDying && FScroller) {
      if ((AMsg == WM_HSCROLL || AMsg == WM_VSCROLL) && L == 0) {
        Done = true;
        if (FScroller->ScrollBy(AMsg == WM_VSCROLL, LOWORD(W))) this->UserChanged();
        return 0;
      }
      if (AMsg == WM_SIZE) FScroller->Layout();
    }
    return TPeer<I>::Message(AMsg, W, L, Done);
  }

protected:
  // Called once the host's window is made.
  void MakeScroller() { FScroller = std::make_unique<TScroller>(this->FHandle, this->FEvents); }
  std::unique_ptr<TScroller> FScroller;
};

class TWin32ScrollBox final : public TScrollingPeer<ZorWS::TWSScrollBox> {
public:
  explicit TWin32ScrollBox(const ZorWS::TWSCreateParams& P) : TScrollingPeer(P) {
    Create(P, WindowClass, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    MakeScroller();
  }
  void SetBorder(bool ASingle) override {
    const LONG_PTR Ex = ::GetWindowLongPtrW(FHandle, GWL_EXSTYLE);
    const LONG_PTR New = ASingle ? Ex | WS_EX_CLIENTEDGE : Ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
    if (New == Ex) return;
    ::SetWindowLongPtrW(FHandle, GWL_EXSTYLE, New);
    ::SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
};

// ---------------------------------------------------------------- the form

DWORD StyleOf(int ABorderStyle) {
  switch (ABorderStyle) {
    case 0: return WS_POPUP;
    case 1: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case 3:
    case 4: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    case 5: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    default: return WS_OVERLAPPEDWINDOW;
  }
}

DWORD ExStyleOf(int ABorderStyle) {
  switch (ABorderStyle) {
    case 3: return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    case 4:
    case 5: return WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
    default: return WS_EX_CONTROLPARENT;
  }
}

BOOL CALLBACK AddThreadWindow(HWND AWindow, LPARAM AList) {
  reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWindow);
  return TRUE;
}

class TWin32Form final : public TScrollingPeer<ZorWS::TWSCustomForm> {
public:
  explicit TWin32Form(const ZorWS::TWSCreateParams& P) : TScrollingPeer(P), FNormal(P.Bounds) {
    Create(P, FormClass, StyleOf(2) | WS_CLIPCHILDREN, ExStyleOf(2));
    MakeScroller();
  }
  ~TWin32Form() override { SetModal(false); }

  void SetBounds(const ZorWS::TWSRect& B) override {
    TQuiet Q(FQuiet);
    FNormal = B;
    if (::IsIconic(FHandle) || ::IsZoomed(FHandle)) {
      WINDOWPLACEMENT P{};
      P.length = sizeof P;
      ::GetWindowPlacement(FHandle, &P);
      P.rcNormalPosition = {B.Left, B.Top, B.Left + B.Width, B.Top + B.Height};
      ::SetWindowPlacement(FHandle, &P);
      return;
    }
    if (B == Bounds()) return;
    ::SetWindowPos(FHandle, nullptr, B.Left, B.Top, B.Width, B.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ZorWS::TWSRect Bounds() const override {
    if (::IsIconic(FHandle) || ::IsZoomed(FHandle)) return FNormal;
    RECT R;
    ::GetWindowRect(FHandle, &R);
    return {R.left, R.top, R.right - R.left, R.bottom - R.top};
  }
  void SetVisible(bool AValue) override {
    if (!AValue) {
      ::ShowWindow(FHandle, SW_HIDE);
      return;
    }
    FPainted = false;
    ::ShowWindow(FHandle, FState == 2 ? SW_SHOWMAXIMIZED : FState == 1 ? SW_SHOWMINIMIZED : SW_SHOW);
  }


  void SetBorderStyle(int AStyle) override {
    TQuiet Q(FQuiet);
    const LONG_PTR Keep = ::GetWindowLongPtrW(FHandle, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    ::SetWindowLongPtrW(FHandle, GWL_STYLE, static_cast<LONG_PTR>(StyleOf(AStyle) | WS_CLIPCHILDREN) | Keep);
    ::SetWindowLongPtrW(FHandle, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleOf(AStyle)));
    ::SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  void SetWindowState(int AState) override {
    TQuiet Q(FQuiet);
    FState = AState;
    if (!::IsWindowVisible(FHandle)) return;
    ::ShowWindow(FHandle, AState == 2 ? SW_MAXIMIZE : AState == 1 ? SW_MINIMIZE : SW_RESTORE);
  }
  int WindowState() const override {
    if (!::IsWindowVisible(FHandle)) return FState;
    return ::IsIconic(FHandle) ? 1 : ::IsZoomed(FHandle) ? 2 : 0;
  }
  void Activate() override {
    ::SetForegroundWindow(FHandle);
    ::SetActiveWindow(FHandle);
  }
  // Every other window of the program ignores input while this one is modal.
  void SetModal(bool AModal) override {
    if (AModal) {
      std::vector<HWND> All;
      ::EnumThreadWindows(::GetCurrentThreadId(), &AddThreadWindow, reinterpret_cast<LPARAM>(&All));
      for (HWND W : All)
        if (W != FHandle && ::IsWindowEnabled(W) && ::IsWindowVisible(W)) {
          ::EnableWindow(W, FALSE);
          FDisabled.push_back(W);
        }
      return;
    }
    for (HWND W : FDisabled)
      if (::IsWindow(W)) ::EnableWindow(W, TRUE);
    FDisabled.clear();
  }
  bool Painted() const override { return FPainted; }
  // NOTE: the shortcuts are shown beside the captions, not bound: keys reach the form's
  // shortcut search through the message loop, with the menu open or not.
  void SetMenu(const std::vector<ZorWS::TWSMenuItem>& AItems) override {
    if (AItems == FMenuItems) return;
    FMenuItems = AItems;
    HMENU Old = ::GetMenu(FHandle);
    ::SetMenu(FHandle, AItems.empty() ? nullptr : MakeMenu(AItems, true));
    if (Old) ::DestroyMenu(Old);
  }
  bool SnapshotPng(const std::string& AFileName, std::string& AError) override {
    RECT Client;
    ::GetClientRect(FHandle, &Client);
    const int W = std::max<int>(1, Client.right), H = std::max<int>(1, Client.bottom);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = -H;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    HDC Screen = ::GetDC(nullptr);
    HDC DC = ::CreateCompatibleDC(Screen);
    HBITMAP Bitmap = ::CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    ::ReleaseDC(nullptr, Screen);
    if (!Bitmap || !DC) {
      if (DC) ::DeleteDC(DC);
      AError = "cannot make a bitmap of " + std::to_string(W) + "x" + std::to_string(H);
      return false;
    }
    HGDIOBJ Old = ::SelectObject(DC, Bitmap);
    RECT All{0, 0, W, H};
    ::FillRect(DC, &All, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SendMessageW(FHandle, WM_PRINT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT | PRF_ERASEBKGND);
    PrintChildren(DC, FHandle, FHandle, All);
    ::GdiFlush();
    std::vector<uint8_t> Rgb(static_cast<size_t>(W) * H * 3);
    const auto* Px = static_cast<const uint8_t*>(Bits);
    for (size_t I = 0, N = static_cast<size_t>(W) * H; I < N; ++I) {
      Rgb[I * 3] = Px[I * 4 + 2];
      Rgb[I * 3 + 1] = Px[I * 4 + 1];
      Rgb[I * 3 + 2] = Px[I * 4];
    }
    ::SelectObject(DC, Old);
    ::DeleteObject(Bitmap);
    ::DeleteDC(DC);
    const std::vector<uint8_t> Png = EncodePng(W, H, Rgb);
    FILE* F = ::_wfopen(ToW(AFileName).c_str(), L"wb");
    const bool Written = F && std::fwrite(Png.data(), 1, Png.size(), F) == Png.size();
    if (F && std::fclose(F) != 0) {
      AError = "cannot write " + AFileName;
      return false;
    }
    if (!Written) AError = "cannot write " + AFileName;
    return Written;
  }

  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (FDying) return 0;
    switch (AMsg) {
      case WM_CLOSE:
        Done = true;
        FEvents->WSCloseRequested();
        return 0;
      case WM_COMMAND:
        // A pick from the menu bar (which posts it once its menu has closed).
        if (L != 0 || HIWORD(W) != 0) break;
        Done = true;
        FEvents->WSMenuClicked(static_cast<int>(LOWORD(W)) - 1);
        return 0;
      case WM_MOVE:
      case WM_SIZE: {
        Report();
        const int State = ::IsIconic(FHandle) ? 1 : ::IsZoomed(FHandle) ? 2 : 0;
        if (AMsg == WM_SIZE && ::IsWindowVisible(FHandle) && State != FState) {
          FState = State;
          UserChanged();
        }
        break;
      }
      case WM_ACTIVATE: {
        // The focus goes back to the control that had it, at first to the first one, as a
        // dialog box gives it (the default would give it to the form itself).
        const bool Active = LOWORD(W) != WA_INACTIVE;
        if (!Active) {
          if (HWND F = ::GetFocus(); F && ::IsChild(FHandle, F)) FLastFocus = F;
        } else if (!HIWORD(W)) {
          HWND To = FLastFocus && ::IsChild(FHandle, FLastFocus) ? FLastFocus : ::GetNextDlgTabItem(FHandle, nullptr, FALSE);
          if (To && ::IsChild(FHandle, To)) ::SetFocus(To);
          else ::SetFocus(FHandle);
        }
        FEvents->WSActivated(Active);
        Done = true;
        return 0;
      }
      case WM_PAINT: {
        Done = true;
        PAINTSTRUCT PS;
        ::BeginPaint(FHandle, &PS);
        ::EndPaint(FHandle, &PS);
        FPainted = true;
        return 0;
      }
      default: break;
    }
    return TScrollingPeer::Message(AMsg, W, L, Done);
  }

private:
  // The user or the window manager moved or sized the window.
  void Report() {
    if (FQuiet || !::IsWindowVisible(FHandle) || ::IsIconic(FHandle) || ::IsZoomed(FHandle)) return;
    RECT R;
    ::GetWindowRect(FHandle, &R);
    const ZorWS::TWSRect B{R.left, R.top, R.right - R.left, R.bottom - R.top};
    if (B == FNormal) return;
    FNormal = B;
    FEvents->WSBoundsChanged(B);
  }

  ZorWS::TWSRect FNormal;
  int FState = 0;
  bool FPainted = false;
  std::vector<HWND> FDisabled;
  HWND FLastFocus = nullptr;
  std::vector<ZorWS::TWSMenuItem> FMenuItems;
};

}  // namespace

ZOR_WIN32_PEER("TCustomForm", TWin32Form);
ZOR_WIN32_PEER("TScrollBox", TWin32ScrollBox);

}  // namespace ZorWin32
