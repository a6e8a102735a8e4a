// QtWidgetSet (private to the Qt widget set): the table of kinds, and the base every Qt peer
// is built on — a Qt widget class and a kind's peer interface in one object.
#pragma once

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ws/WSControls.h"
#include "platform/ws/WSKinds.h"
#include "platform/ws/WSMenus.h"

class QMenuBar;

namespace ZorQt {

// The tag of the Qt widget set's table of kinds.
struct TQtKinds;
using TKind = ZorWS::TPeerKind<TQtKinds>;
using ZorWS::TQuiet;

// Registers the peer class Class for the kind named Kind ("TCustomEdit").
#define ZOR_QT_PEER(Kind, Class) ZOR_WS_PEER(::ZorQt::TQtKinds, Kind, Class)

inline QString ToQ(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }
inline std::string FromQ(const QString& S) { return S.toUtf8().toStdString(); }

// What every peer is besides its Qt widget: where the peers of child controls go.
class TPeerBase {
public:
  virtual ~TPeerBase() = default;
  virtual QWidget* ClientWidget() = 0;
};

// The widget that the peers of a control's children go into; nullptr for a top-level one.
QWidget* ParentWidget(const ZorWS::TWSCreateParams& AParams);
// Hands a key press to the control (shortcuts); true when it was used up.
bool KeyToControl(ZorWS::IWSEvents* AEvents, QKeyEvent* AEvent);
// Fills a form's menu bar with AItems (listed as a popup menu lists them); a pick is handed
// to APicked with the item's index after the event that made it.
void FillMenuBar(QMenuBar* ABar, const std::vector<ZorWS::TWSMenuItem>& AItems, std::function<void(int)> APicked);

// A peer: the Qt widget W and the kind's interface I. Child widgets take their bounds in the
// parent's client area; a kind overrides what its widget shows.
template <class W, class I>
class TPeer : public W, public I, public TPeerBase {
public:
  explicit TPeer(const ZorWS::TWSCreateParams& AParams) : W(ParentWidget(AParams)), FEvents(AParams.Events) {
    this->setObjectName(ToQ(AParams.Name));
    if (AParams.Parent) {
      const ZorWS::TWSRect& B = AParams.Bounds;
      this->setGeometry(B.Left, B.Top, B.Width, B.Height);
    }
  }

  void SetBounds(const ZorWS::TWSRect& B) override {
    TQuiet Q(FQuiet);
    this->setGeometry(B.Left, B.Top, B.Width, B.Height);
  }
  ZorWS::TWSRect Bounds() const override {
    const QRect G = this->geometry();
    return {G.x(), G.y(), G.width(), G.height()};
  }
  int ClientWidth() const override { return this->width(); }
  int ClientHeight() const override { return this->height(); }
  void SetVisible(bool AValue) override { this->setVisible(AValue); }
  void SetEnabled(bool AValue) override { this->setEnabled(AValue); }
  void SetText(const std::string&) override {}
  std::string Text() const override { return {}; }
  void SetHint(const std::string& AValue) override { this->setToolTip(ToQ(AValue)); }
  void SetFocus() override { this->setFocus(Qt::OtherFocusReason); }
  bool Focused() const override { return this->hasFocus(); }
  void BringToFront() override { this->raise(); }
  uintptr_t NativeHandle() const override { return reinterpret_cast<uintptr_t>(static_cast<const QWidget*>(this)); }
  QWidget* ClientWidget() override { return this; }

protected:
  bool event(QEvent* AEvent) override {
    switch (AEvent->type()) {
      case QEvent::KeyPress:
        if (KeyToControl(FEvents, static_cast<QKeyEvent*>(AEvent))) return true;
        break;
      case QEvent::FocusIn:
        FEvents->WSFocusChanged(true);
        break;
      case QEvent::ContextMenu: {
        const QPoint At = static_cast<QContextMenuEvent*>(AEvent)->globalPos();
        if (FEvents->WSContextMenu(At.x(), At.y())) return true;
        break;
      }
      default: break;
    }
    return W::event(AEvent);
  }
  // Reports a change of the user's unless the peer's own setters are making it.
  void UserChanged() {
    if (!FQuiet) FEvents->WSChanged();
  }
  void UserClicked() {
    if (!FQuiet) FEvents->WSClicked();
  }

  ZorWS::IWSEvents* FEvents;
  bool FQuiet = false;
};

}  // namespace ZorQt
