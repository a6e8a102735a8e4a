// QtForms: the Qt peers of the Forms unit's kinds — a form is a top-level widget whose bounds
// are counted with the window manager's frame.
#include <QCloseEvent>
#include <QFrame>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "platform/ws/WSForms.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

struct TMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The scrolling of a host widget: the children's peers go into a content widget that the two
// scroll bars move; a bar shows while its range is larger than the view across it.
class TScroller {
public:
  TScroller(QWidget* AHost, std::function<void()> AUserScrolled)
      : FHost(AHost), FContent(new QWidget(AHost)), FUserScrolled(std::move(AUserScrolled)) {
    for (int B = 0; B < 2; ++B) {
      FBars[B] = new QScrollBar(B ? Qt::Vertical : Qt::Horizontal, AHost);
      FBars[B]->hide();
      QObject::connect(FBars[B], &QScrollBar::valueChanged, [this] {
        Place();
        if (!FQuiet) FUserScrolled();
      });
    }
  }
  QWidget* Content() const { return FContent; }
  void SetRange(int ABar, int ARange, int AIncrement, bool AVisible) {
    FRange[ABar & 1] = ARange;
    FVisible[ABar & 1] = AVisible;
    FBars[ABar & 1]->setSingleStep(std::max(1, AIncrement));
    Layout();
  }
  void SetPosition(int ABar, int APosition) {
    TQuiet Q(FQuiet);
    FBars[ABar & 1]->setValue(APosition);
  }
  int Position(int ABar) const { return FBars[ABar & 1]->value(); }
  // The host's size changed, or a range: which bars show, and where.
  void Layout() {
    TQuiet Q(FQuiet);
    const QRect Area = FHost->contentsRect();
    const int Extent = FHost->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool Shown[2] = {false, false};
    // NOTE: one bar showing takes room from the other's view: twice settles it.
    for (int Round = 0; Round < 2; ++Round)
      for (int B = 0; B < 2; ++B) {
        const int View = (B ? Area.height() : Area.width()) - (Shown[1 - B] ? Extent : 0);
        Shown[B] = FVisible[B] && FRange[B] > View;
      }
    const int ViewW = Area.width() - (Shown[1] ? Extent : 0), ViewH = Area.height() - (Shown[0] ? Extent : 0);
    FBars[0]->setGeometry(Area.x(), Area.y() + ViewH, ViewW, Extent);
    FBars[1]->setGeometry(Area.x() + ViewW, Area.y(), Extent, ViewH);
    const int View[2] = {ViewW, ViewH};
    for (int B = 0; B < 2; ++B) {
      FBars[B]->setRange(0, Shown[B] ? std::max(0, FRange[B] - View[B]) : 0);
      FBars[B]->setPageStep(std::max(1, View[B]));
      FBars[B]->setVisible(Shown[B]);
      FBars[B]->raise();
    }
    FView = QRect(Area.topLeft(), QSize(ViewW, ViewH));
    Place();
  }

private:
  void Place() {
    FContent->setGeometry(FView.x() - FBars[0]->value(), FView.y() - FBars[1]->value(),
                          std::max(FView.width(), FRange[0]), std::max(FView.height(), FRange[1]));
  }
  QWidget* FHost;
  QWidget* FContent;
  QScrollBar* FBars[2];
  std::function<void()> FUserScrolled;
  int FRange[2] = {0, 0};
  bool FVisible[2] = {true, true};
  bool FQuiet = false;
  QRect FView;
};

// The frame the window manager last gave a window of each border style (TFormBorderStyle's
// order); the next window of that style starts from it.
struct TKnownFrame {
  TMargins Margins;
  bool Known = false;
};
TKnownFrame KnownFrames[6];

// NOTE: the frame is known only once the window manager has framed the window (by its first
// move, size or paint); until then the frame last seen for the border style, else the form's
// own estimate, stands in for it, and then the window is given the size and place it was
// asked for, with the real frame.
class TQtForm final : public TPeer<QWidget, ZorWS::TWSCustomForm> {
public:
  explicit TQtForm(const ZorWS::TWSCreateParams& P)
      : TPeer(P), FWanted(P.Bounds), FScroller(this, [this] { UserChanged(); }) {
    setAttribute(Qt::WA_QuitOnClose, false);
    FEstimate.Left = FEstimate.Right = FEstimate.Bottom = P.FrameAcross / 2;
    FEstimate.Top = P.FrameDown - P.FrameAcross / 2;
    UseKnownFrame();
    Place();
  }

  void SetBounds(const ZorWS::TWSRect& B) override {
    FWanted = B;
    Place();
  }
  ZorWS::TWSRect Bounds() const override {
    if (FFramePending) return FWanted;
    const QRect F = frameGeometry();
    return {F.x(), F.y(), F.width(), F.height()};
  }
  void SetText(const std::string& AValue) override { setWindowTitle(ToQ(AValue)); }
  std::string Text() const override { return FromQ(windowTitle()); }
  void SetVisible(bool AValue) override {
    if (AValue) FPainted = false;
    setVisible(AValue);
    // Where the frame is known at once (no window manager to wait for), the window gets its
    // size before it first paints.
    if (AValue && FFramePending && frameGeometry() != geometry()) FitFrame();
  }

  void SetScrollRange(int ABar, int ARange, int AIncrement, bool AVisible) override {
    FScroller.SetRange(ABar, ARange, AIncrement, AVisible);
  }
  void SetScrollPosition(int ABar, int APosition) override { FScroller.SetPosition(ABar, APosition); }
  int ScrollPosition(int ABar) const override { return FScroller.Position(ABar); }
  QWidget* ClientWidget() override { return FScroller.Content(); }
  int ClientHeight() const override { return std::max(0, height() - BarHeight()); }

  void SetMenu(const std::vector<ZorWS::TWSMenuItem>& AItems) override {
    if (AItems == FMenuItems) return;
    FMenuItems = AItems;
    if (AItems.empty()) {
      delete FBar;
      FBar = nullptr;
    } else {
      if (!FBar) {
        FBar = new QMenuBar(this);
        FBar->show();
      }
      FillMenuBar(FBar, AItems, [this](int AIndex) { FEvents->WSMenuClicked(AIndex); });
    }
    LayOutBar();
  }

  void SetBorderStyle(int AStyle) override {
    FStyle = std::clamp(AStyle, 0, 5);
    if (FFramePending) UseKnownFrame();
    // Only the sizeable styles let the person size the window.
    const bool Sizeable = AStyle == 2 || AStyle == 5;
    if (Sizeable != FSizeable) {
      FSizeable = Sizeable;
      Place();
    }
    Qt::WindowFlags Flags = Qt::Window;
    switch (AStyle) {
      case 0: Flags |= Qt::FramelessWindowHint; break;
      case 3: Flags = Qt::Dialog; break;
      case 4:
      case 5: Flags = Qt::Tool; break;
      default: break;
    }
    if (Flags == windowFlags()) return;
    const bool Shown = isVisible();
    setWindowFlags(Flags);
    if (Shown) show();
  }
  void SetWindowState(int AState) override {
    TQuiet Q(FQuiet);
    setWindowState(AState == 2 ? Qt::WindowMaximized : AState == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
  }
  int WindowState() const override {
    const Qt::WindowStates S = windowState();
    if (S & Qt::WindowMinimized) return 1;
    if (S & Qt::WindowMaximized) return 2;
    return 0;
  }
  void Activate() override {
    raise();
    activateWindow();
  }
  void SetModal(bool AModal) override {
    // NOTE: Qt takes a new modality only when the window is shown again.
    const bool Shown = isVisible();
    if (Shown) hide();
    setWindowModality(AModal ? Qt::ApplicationModal : Qt::NonModal);
    if (Shown) show();
  }
  bool Painted() const override { return FPainted; }
  bool SnapshotPng(const std::string& AFileName, std::string& AError) override {
    if (grab().save(ToQ(AFileName), "PNG")) return true;
    AError = "cannot write " + AFileName;
    return false;
  }

protected:
  bool event(QEvent* AEvent) override {
    switch (AEvent->type()) {
      case QEvent::Close:
        AEvent->ignore();
        FEvents->WSCloseRequested();
        return true;
      case QEvent::Move:
      case QEvent::Resize: {
        const bool R = TPeer::event(AEvent);
        if (AEvent->type() == QEvent::Resize) LayOutBar();
        if (FFramePending && isVisible() && frameGeometry() != geometry()) FitFrame();
        else if (!FRestoring) Report();
        return R;
      }
      case QEvent::Paint: {
        const bool R = TPeer::event(AEvent);
        FPainted = true;
        if (FFramePending) FitFrame();
        return R;
      }
      case QEvent::WindowActivate: FEvents->WSActivated(true); break;
      case QEvent::WindowDeactivate: FEvents->WSActivated(false); break;
      case QEvent::WindowStateChange: {
        // Restored from maximized or minimized: back to the normal bounds, once the window
        // manager has done its part.
        const auto Was = static_cast<QWindowStateChangeEvent*>(AEvent)->oldState();
        if ((Was & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
            !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
          Restore();
        UserChanged();
        break;
      }
      default: break;
    }
    return TPeer::event(AEvent);
  }

private:
  int BarHeight() const { return FBar ? FBar->height() : 0; }
  // The menu bar across the top; the client area (and its scroll bars) below it.
  void LayOutBar() {
    if (FBar) FBar->setGeometry(0, 0, width(), FBar->sizeHint().height());
    setContentsMargins(0, BarHeight(), 0, 0);
    FScroller.Layout();
  }
  TMargins Frame() const {
    if (FFramePending) return FEstimate;
    const QRect F = frameGeometry(), G = geometry();
    return {G.x() - F.x(), G.y() - F.y(), F.right() - G.right(), F.bottom() - G.bottom()};
  }
  // Gives the window the wanted outer bounds, with the frame as far as it is known.
  void Place() {
    TQuiet Q(FQuiet);
    // NOTE: Qt ends a maximized or minimized state when the geometry is set. A window shown
    // so keeps the bounds asked for (its normal ones) until it is restored; one not yet shown
    // takes them and keeps its state.
    const Qt::WindowStates Kept = windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    if (Kept && isVisible()) return;
    const TMargins M = Frame();
    const QSize Client(std::max(1, FWanted.Width - M.Left - M.Right), std::max(1, FWanted.Height - M.Top - M.Bottom));
    if (FSizeable) {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      setFixedSize(Client);
    }
    if (FFramePending) {
      // A window not yet framed is placed by its frame's corner (the window manager keeps it).
      move(FWanted.Left, FWanted.Top);
      resize(Client);
    } else {
      setGeometry(QRect(QPoint(FWanted.Left + M.Left, FWanted.Top + M.Top), Client));
    }
    if (Kept && !(windowState() & Kept)) setWindowState(windowState() | Kept);
  }
  void UseKnownFrame() {
    if (KnownFrames[FStyle].Known) FEstimate = KnownFrames[FStyle].Margins;
  }
  void FitFrame() {
    FFramePending = false;
    KnownFrames[FStyle] = {Frame(), true};
    const QRect Before = geometry();
    Place();
    if (geometry() == Before) Report();
  }
  // NOTE: a window restored from maximized or minimized gets from the window manager the
  // bounds it was first mapped with, framed as estimated, and Qt learns the real frame only
  // a while later: for half a second it is given its normal bounds again where they differ,
  // and then its bounds count as the user's again.
  void Restore() {
    FRestoring = true;
    for (const int Ms : {0, 100, 250, 500})
      QTimer::singleShot(Ms, this, [this, Last = Ms == 500] {
        if (!FRestoring) return;
        if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) {
          FRestoring = false;
          return;
        }
        const QRect F = frameGeometry();
        if (ZorWS::TWSRect{F.x(), F.y(), F.width(), F.height()} != FWanted) Place();
        if (!Last) return;
        FRestoring = false;
        Report();
      });
  }
  // The user or the window manager moved or sized the window.
  void Report() {
    if (FQuiet || FFramePending || !isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
      return;
    const QRect F = frameGeometry();
    FWanted = {F.x(), F.y(), F.width(), F.height()};
    FEvents->WSBoundsChanged(FWanted);
  }

  ZorWS::TWSRect FWanted;
  TMargins FEstimate;
  bool FFramePending = true;
  bool FRestoring = false;
  bool FPainted = false;
  bool FSizeable = true;
  int FStyle = 2;
  TScroller FScroller;
  QMenuBar* FBar = nullptr;
  std::vector<ZorWS::TWSMenuItem> FMenuItems;
};

// A scroll box: a frame that scrolls its content.
class TQtScrollBox final : public TPeer<QFrame, ZorWS::TWSScrollBox> {
public:
  explicit TQtScrollBox(const ZorWS::TWSCreateParams& P) : TPeer(P), FScroller(this, [this] { UserChanged(); }) {}
  void SetScrollRange(int ABar, int ARange, int AIncrement, bool AVisible) override {
    FScroller.SetRange(ABar, ARange, AIncrement, AVisible);
  }
  void SetScrollPosition(int ABar, int APosition) override { FScroller.SetPosition(ABar, APosition); }
  int ScrollPosition(int ABar) const override { return FScroller.Position(ABar); }
  void SetBorder(bool ASingle) override {
    setFrameStyle(ASingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    FScroller.Layout();
  }
  QWidget* ClientWidget() override { return FScroller.Content(); }

protected:
  bool event(QEvent* AEvent) override {
    const bool R = TPeer::event(AEvent);
    if (AEvent->type() == QEvent::Resize) FScroller.Layout();
    return R;
  }

private:
  TScroller FScroller;
};

}  // namespace

ZOR_QT_PEER("TCustomForm", TQtForm);
ZOR_QT_PEER("TScrollBox", TQtScrollBox);

}  // namespace ZorQt
