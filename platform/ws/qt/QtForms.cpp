// QtForms: the Qt peers of the Forms unit's kinds — a form is a top-level widget whose bounds
// are counted with the window manager's frame.
#include <QCloseEvent>
#include <QPixmap>
#include <QWidget>

#include "platform/ws/WSForms.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

struct TMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// NOTE: the frame is known only once the window manager has framed the window (when it is
// first painted); until then the form's own estimate stands in for it, and on the first paint
// the window is given the size and place it was asked for, with the real frame.
class TQtForm final : public TPeer<QWidget, ZorWS::TWSCustomForm> {
public:
  explicit TQtForm(const ZorWS::TWSCreateParams& P) : TPeer(P), FWanted(P.Bounds) {
    setAttribute(Qt::WA_QuitOnClose, false);
    FEstimate.Left = FEstimate.Right = FEstimate.Bottom = P.FrameAcross / 2;
    FEstimate.Top = P.FrameDown - P.FrameAcross / 2;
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
    (void)ABar, (void)ARange, (void)AIncrement, (void)AVisible;
  }
  void SetScrollPosition(int ABar, int APosition) override { FScroll[ABar & 1] = APosition; }
  int ScrollPosition(int ABar) const override { return FScroll[ABar & 1]; }

  void SetBorderStyle(int AStyle) override {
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
        Report();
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
      case QEvent::WindowStateChange: UserChanged(); break;
      default: break;
    }
    return TPeer::event(AEvent);
  }

private:
  TMargins Frame() const {
    if (FFramePending) return FEstimate;
    const QRect F = frameGeometry(), G = geometry();
    return {G.x() - F.x(), G.y() - F.y(), F.right() - G.right(), F.bottom() - G.bottom()};
  }
  // Gives the window the wanted outer bounds, with the frame as far as it is known.
  void Place() {
    TQuiet Q(FQuiet);
    const TMargins M = Frame();
    const QSize Client(std::max(1, FWanted.Width - M.Left - M.Right), std::max(1, FWanted.Height - M.Top - M.Bottom));
    if (FFramePending) {
      // A window not yet framed is placed by its frame's corner (the window manager keeps it).
      move(FWanted.Left, FWanted.Top);
      resize(Client);
    } else {
      setGeometry(QRect(QPoint(FWanted.Left + M.Left, FWanted.Top + M.Top), Client));
    }
  }
  void FitFrame() {
    FFramePending = false;
    const QRect Before = geometry();
    Place();
    if (geometry() == Before) Report();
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
  bool FPainted = false;
  int FScroll[2] = {0, 0};
};

}  // namespace

ZOR_QT_PEER("TCustomForm", TQtForm);

}  // namespace ZorQt
