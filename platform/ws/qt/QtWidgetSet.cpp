// QtWidgetSet: the Qt widget set — the application object, the message loop, the screens,
// and the library's entry point.
#include "platform/ws/qt/QtWidgetSet.h"

#include <dlfcn.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace ZorQt {
namespace {

// An unset variable and an empty one give the same answer, and callers treat both as not set.
std::string Env(const char* AName) {
  const char* V = std::getenv(AName);
  return V ? V : "";
}

// NOTE: Qt ends the process when its platform cannot start (no display to connect to); that
// is found out first, so that the program gets an error instead.
std::string PlatformRefusal() {
  const std::string Platform = Env("QT_QPA_PLATFORM");
  // Only X11 is probed. The test is for a prefix, so "xcb" with options after a colon counts too,
  // while a platform such as "offscreen" passes at once.
  if (!Platform.empty() && Platform.rfind("xcb", 0) != 0) return {};
  const std::string Display = Env("DISPLAY");
  if (Display.empty()) {
    // With no platform asked for, Qt can start on Wayland without an X display, so this is not a
    // refusal.
    if (Platform.empty() && !Env("WAYLAND_DISPLAY").empty()) return {};
    return "no display (DISPLAY is not set)";
  }
  // Loaded at run time and called through dlsym, so that a missing library or function ends as an
  // error text.
  void* Xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!Xcb) return "cannot load libxcb.so.1 to reach display " + Display;
  using TConnect = void* (*)(const char*, int*);
  using THasError = int (*)(void*);
  using TDisconnect = void (*)(void*);
  auto Connect = reinterpret_cast<TConnect>(::dlsym(Xcb, "xcb_connect"));
  auto HasError = reinterpret_cast<THasError>(::dlsym(Xcb, "xcb_connection_has_error"));
  auto Disconnect = reinterpret_cast<TDisconnect>(::dlsym(Xcb, "xcb_disconnect"));
  std::string Refusal;
  if (!Connect || !HasError || !Disconnect) Refusal = "libxcb.so.1 lacks xcb_connect";
  else {
    // xcb_connect returns a connection object even when it fails; the failure shows only in
    // xcb_connection_has_error, and the object must be released with xcb_disconnect either way.
    void* C = Connect(Display.c_str(), nullptr);
    if (HasError(C)) Refusal = "cannot open display " + Display;
    Disconnect(C);
  }
  ::dlclose(Xcb);
  return Refusal;
}

// NOTE: Qt's own warnings (fonts, session settings) are no concern of the program's users.
void QuietMessages(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
  // Any non-empty ZOR_QT_DEBUG lets the lesser messages through as well.
  if (AType == QtFatalMsg || AType == QtCriticalMsg || !Env("ZOR_QT_DEBUG").empty())
    std::fprintf(stderr, "qt: %s\n", AMessage.toLocal8Bit().constData());
}

class TQtWidgetSet final : public ZorWS::TWidgetSet {
public:
  TQtWidgetSet() {
    // Set before the application object is made, so that messages from Qt's start-up go through
    // the filter too.
    qInstallMessageHandler(QuietMessages);
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
    // Otherwise Qt would ask its event loop to quit when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  ~TQtWidgetSet() override { FApp.reset(); }

  const char* Name() const override { return "qt"; }
  bool HasKind(const std::string& AKind) const override { return FKinds.count(AKind) != 0; }
  std::unique_ptr<ZorWS::TWSControl> CreatePeer(const ZorWS::TWSCreateParams& AParams) override {
    auto It = FKinds.find(AParams.Kind);
    // Null tells the caller that this widget set has no such kind; HasKind answers the same
    // question without making a peer.
    return It == FKinds.end() ? nullptr : It->second(AParams);
  }
  void ProcessMessages() override {
    // Delivers what is already queued, such as a menu pick handed on by a queued call, before new
    // events are taken in.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  void HandleMessage() override {
    // Sleeps when nothing is pending, until an event arrives or Wake is called.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  void Wake() override {
    // wakeUp may be called from any thread, so another thread can end the wait in HandleMessage.
    if (QAbstractEventDispatcher* D = QAbstractEventDispatcher::instance(FApp->thread())) D->wakeUp();
  }
  std::vector<ZorWS::TWSRect> Screens() const override {
    std::vector<ZorWS::TWSRect> R;
    for (QScreen* S : QGuiApplication::screens()) {
      const QRect G = S->availableGeometry();
      ZorWS::TWSRect B{G.x(), G.y(), G.width(), G.height()};
      // The primary screen goes to the front, so index 0 is the primary one; the others keep Qt's
      // order.
      if (S == QGuiApplication::primaryScreen()) R.insert(R.begin(), B);
      else R.push_back(B);
    }
    return R;
  }

  int MessageBox(const std::string& ATitle, const std::string& AText, int AKind,
                 const std::vector<int>& AButtons) override {
    static const QMessageBox::Icon Icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::NoIcon};
    // The position in this table is the button's number in AButtons and in the result: {0, 1}
    // offers Yes and No, and picking No returns 1. Changing the order changes what callers get.
    static const QMessageBox::StandardButton Buttons[] = {
        QMessageBox::Yes,   QMessageBox::No,    QMessageBox::Ok,       QMessageBox::Cancel, QMessageBox::Abort,
        QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::YesToAll, QMessageBox::Help};
    // AKind is clamped to the five icons, so a value above 4 shows none and a negative one shows
    // the warning.
    QMessageBox Box(Icons[std::clamp(AKind, 0, 4)], ToQ(ATitle), ToQ(AText), QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (int B : AButtons)
      if (B >= 0 && B < 9) Box.addButton(Buttons[B]);
    Box.exec();
    QAbstractButton* Clicked = Box.clickedButton();
    for (int B : AButtons)
      if (B >= 0 && B < 9 && Clicked && Box.standardButton(Clicked) == Buttons[B]) return B;
    // Reached when the box closed without one of the listed buttons being the answer.
    return -1;
  }

  bool SimulateInput(uintptr_t AHandle, const std::string& AAction, const std::string& AArg) override {
    // NativeHandle converts to QWidget* before it makes the number, and this cast relies on that:
    // a peer has several bases, so a pointer to another of them could hold a different address.
    auto* W = reinterpret_cast<QWidget*>(AHandle);
    if (!W) return false;
    if (AAction == "click") Click(W, AArg);
    else if (AAction == "type") {
      for (QChar C : ToQ(AArg)) Key(W, 0, Qt::NoModifier, QString(C));
    } else if (AAction == "key") {
      const QKeySequence Seq(ToQ(AArg));
      if (Seq.isEmpty()) return false;
      // Only the first chord is pressed: "Ctrl+K, Ctrl+C" sends just Ctrl+K. The event carries no
      // text, unlike those of "type".
      const QKeyCombination K = Seq[0];
      Key(W, K.key(), K.keyboardModifiers(), {});
    } else if (AAction == "close") W->close();
    else return false;
    // Lets the queued effects of the input run before the caller looks at the result. W is not
    // touched again, as the input may have closed it.
    ProcessMessages();
    return true;
  }

private:
  static void Click(QWidget* AWindow, const std::string& AAt) {
    // Without a comma in AAt the click lands in the middle; "12,30" means x 12, y 30 in the
    // window's own coordinates.
    QPoint At = AWindow->rect().center();
    if (const size_t Comma = AAt.find(','); Comma != std::string::npos)
      At = QPoint(std::atoi(AAt.c_str()), std::atoi(AAt.c_str() + Comma + 1));
    QWidget* Target = AWindow->childAt(At);
    if (!Target) Target = AWindow;
    // A mouse event carries positions relative to the widget that receives it, so the point is
    // moved from the window to the child found there.
    const QPoint Local = Target->mapFrom(AWindow, At);
    const QPointF Global = Target->mapToGlobal(QPointF(Local));
    // The focus goes with the click, as the application gives it for a real one.
    for (QWidget* F = Target; F; F = F->parentWidget())
      if (F->focusPolicy() & Qt::ClickFocus) {
        F->setFocus(Qt::MouseFocusReason);
        break;
      }
    for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The buttons held are those after the event, so a release lists none while the button that
      // caused it is still the left one.
      QMouseEvent E(T, QPointF(Local), Global, Qt::LeftButton,
                    T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(Target, &E);
    }
  }
  static void Key(QWidget* AWindow, int AKey, Qt::KeyboardModifiers AModifiers, const QString& AText) {
    // Keys go to the widget that has the focus within this window, even when the window is not the
    // active one.
    QWidget* Target = AWindow->focusWidget() ? AWindow->focusWidget() : AWindow;
    // Qt's codes for letters are those of the capitals, so "a" gives 65, which is Qt::Key_A; the
    // text keeps its own case.
    const int Key = AKey ? AKey : AText.isEmpty() ? 0 : AText.at(0).toUpper().unicode();
    for (QEvent::Type T : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent E(T, Key, AModifiers, AText);
      QApplication::sendEvent(Target, &E);
    }
  }

  // QApplication keeps references to argc and argv, so these must outlive it. Members are
  // destroyed in reverse order, hence their place before FApp.
  int FArgc = 1;
  char FName[8] = "zorws";
  char* FArgv[2] = {FName, nullptr};
  // A copy taken when the widget set is made; kinds registered later are not in it.
  std::map<std::string, ZorWS::TPeerFactory> FKinds = TKind::Table();
  std::unique_ptr<QApplication> FApp;
};

}  // namespace


}  // namespace ZorQt

// The entry point the component library looks up when it loads this library.
extern "C" __attribute__((visibility("default"))) ZorWS::TWidgetSet* ZorWSCreateQt(std::string& AError) {
  // Qt allows one application object per process, so one made by the host program rules this
  // widget set out.
  if (QCoreApplication::instance()) {
    AError = "another Qt application object exists in this process";
    return nullptr;
  }
  // Runs before the widget set is built, and leaves AError empty when nothing stands in the way.
  AError = ZorQt::PlatformRefusal();
  if (!AError.empty()) return nullptr;
  try {
    return new ZorQt::TQtWidgetSet();
  } catch (const std::exception& E) {
    AError = E.what();
    return nullptr;
  }
}
