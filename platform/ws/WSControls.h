// WSControls: the widget-set layer's base — the peer of any control, what a peer reports back
// to its control, and the widget set that makes peers.
//
// For whoever adds a kind of control or a widget set:
// - A kind gets its peer interface in the ws/ header named after the unit whose controls it
//   serves (WSStdCtrls.h for StdCtrls, WSComCtrls.h for ComCtrls, ...): a class TWS<Kind>
//   derived from TWSControl (or from the interface of the kind it extends) with one setter
//   per thing the window shows and one getter per thing the user can change. Only plain
//   types cross it (int, bool, std::string, vectors of them): a widget set knows nothing of
//   the component library.
// - The control class names the kind by its own class name: its CreateWnd looks up its class,
//   then its ancestors, in the widget set (HasKind), so TMemo finds "TCustomMemo" and a form
//   class of the user's finds "TCustomForm". A new window gets everything at once through the
//   control's PushState(pdAll); a kind overrides PushState to hand its own fields to
//   PeerAs<TWS<Kind>>() under pdKind (settings and value) and pdItems (rows). Its setters write
//   the field and call QueuePush(pdKind) (or pdItems): the windows get what was marked in one
//   round before the message loop next handles events, so a setter costs about the same with a
//   window as without.
// - A widget set registers one factory per kind it has. The Qt one: in ws/qt/Qt<Unit>.cpp,
//   a class deriving from the Qt widget and from TWS<Kind>, and one ZOR_QT_PEER(Kind, Class)
//   line (ws/qt/QtWidgetSet.h). A Win32 one keeps its own table the same way. A kind the
//   widget set lacks falls back to the nearest ancestor it has (at worst a plain window).
// - User changes flow back through IWSEvents, which every control implements: a peer calls
//   WSChanged after the user changed its value (typed, ticked, selected, scrolled), never
//   after a change made through its setters (a peer's setters hold a TQuiet); the control then
//   pulls the new value into its fields inside PullFromPeer (so nothing is written back) and
//   fires its OnChange/OnClick, so its getters answer what the window shows. A kind whose rule
//   for a click differs from the widget's (a check box's cycle) applies its own rule and marks
//   the result for the window.
//   Moves and resizes come as WSBoundsChanged, focus as WSFocusChanged, clicks as WSClicked,
//   keys as WSKeyDown; forms also get WSCloseRequested, WSActivated and WSMenuClicked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZorWS {

// A rectangle: the place and size of a control in its parent, or of a window on the screen.
struct TWSRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TWSRect&) const = default;
};

// What a peer reports to its control. Called on the thread that runs the message loop, while
// the widget set handles input; the control may change itself and its peer from inside.
class IWSEvents {
public:
  // The window was moved or resized by the user or the window manager: its new bounds, as
  // the control's Left, Top, Width and Height count them.
  virtual void WSBoundsChanged(const TWSRect& ABounds) = 0;
  // The user changed the control's value; the control reads it from its peer.
  virtual void WSChanged() = 0;
  // The user clicked the control (a button pressed, a box ticked).
  virtual void WSClicked() = 0;
  // The control got (true) or lost (false) the keyboard focus.
  virtual void WSFocusChanged(bool AFocused) = 0;
  // A key went down: its virtual-key code and shift state; true when it was used up (a
  // shortcut ran) and the window must not see it.
  virtual bool WSKeyDown(uint16_t AKey, uint32_t AShift) = 0;
  // The user asked for the context menu (a right click) at that point of the screen; true
  // when the control showed one of its own, false to leave it to the window.
  virtual bool WSContextMenu(int AScreenX, int AScreenY) {
    (void)AScreenX, (void)AScreenY;
    return false;
  }
  // Forms: the user or the window manager asked to close the window.
  virtual void WSCloseRequested() {}
  // Forms: the window became (true) or ceased to be (false) the active one.
  virtual void WSActivated(bool AActive) { (void)AActive; }
  // Forms: the user picked the item at AIndex of the list the menu bar was last given.
  virtual void WSMenuClicked(int AIndex) { (void)AIndex; }

protected:
  ~IWSEvents() = default;
};

// The peer of a control: its window in one widget set. Destroying a peer destroys the
// window; the peers of child controls are destroyed first by their own controls.
class TWSControl {
public:
  virtual ~TWSControl() = default;
  // The place and size as the control counts them (for a form: its outer bounds on the
  // screen, frame included).
  virtual void SetBounds(const TWSRect& ABounds) = 0;
  virtual TWSRect Bounds() const = 0;
  // The size of the area inside the frame.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual void SetVisible(bool AValue) = 0;
  virtual void SetEnabled(bool AValue) = 0;
  // The control's text: a caption, an edit's text, a form's title.
  virtual void SetText(const std::string& AValue) = 0;
  virtual std::string Text() const = 0;
  virtual void SetHint(const std::string& AValue) = 0;
  // Keyboard focus.
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // Where the peer stands among its siblings when several overlap (the later ones on top).
  virtual void BringToFront() = 0;
  // The widget set's own handle of the window (for Handle()); never 0 for a live peer.
  virtual uintptr_t NativeHandle() const = 0;
};

// What a control gives its widget set when it asks for a peer.
struct TWSCreateParams {
  // The kind's name, as registered ("TCustomEdit").
  std::string Kind;
  // The control's own class name and component name, for the window's object name.
  std::string ClassName;
  std::string Name;
  // The peer of the parent control; nullptr for a top-level window.
  TWSControl* Parent = nullptr;
  // Where the peer reports what the user did.
  IWSEvents* Events = nullptr;
  // The control's bounds (for a form: the outer bounds it wants on the screen).
  TWSRect Bounds;
  // For a form: the frame it expects (both sides together, and caption bar plus bottom), used
  // until the window system tells the real one.
  int FrameAcross = 0, FrameDown = 0;
};

// A widget set: makes peers of the kinds it has and runs the message loop.
class TWidgetSet {
public:
  virtual ~TWidgetSet() = default;
  // "headless", "qt", ...
  virtual const char* Name() const = 0;
  // Whether there is a peer for the kind of that name.
  virtual bool HasKind(const std::string& AKind) const = 0;
  // A new peer of AParams.Kind (which HasKind answered true for).
  virtual std::unique_ptr<TWSControl> CreatePeer(const TWSCreateParams& AParams) = 0;
  // Handles every input and window event waiting, without blocking.
  virtual void ProcessMessages() = 0;
  // Waits until an event comes (or Wake is called), then handles what is waiting.
  virtual void HandleMessage() = 0;
  // Makes a HandleMessage that is waiting return; callable from any thread.
  virtual void Wake() = 0;
  // The usable area of every screen, the first one primary; empty without screens.
  virtual std::vector<TWSRect> Screens() const = 0;
  // Shows a modal message box and waits until the user closes it. AKind: TMsgDlgType's order
  // (0 warning, 1 error, 2 information, 3 confirmation, 4 custom); AButtons: TMsgDlgBtn
  // values (0 yes, 1 no, 2 OK, 3 cancel, 4 abort, 5 retry, 6 ignore, 7 all, 8 help). Gives the
  // button pressed, or -1 when the box was closed without one.
  virtual int MessageBox(const std::string& ATitle, const std::string& AText, int AKind,
                         const std::vector<int>& AButtons) = 0;
  // Gives the window AHandle input as a person's hand would, through the widget set's own
  // event delivery (for tests and scripted runs): "click" at AArg ("x,y" in the window, its
  // middle when empty) and the focus with it, "type" the text AArg, "key" AArg (a key name:
  // Return, Tab, Escape, Delete, F1..F12, a letter; "Ctrl+" and "Shift+" in front), "close"
  // (as the window manager's close button). Returns after the input has been handled; false
  // when the widget set has no windows or AAction is none of these.
  virtual bool SimulateInput(uintptr_t AHandle, const std::string& AAction, const std::string& AArg) = 0;
};

// The widget set in use: chosen the first time it is asked for (see ChooseWidgetSet).
// NOTE: asking for it with the Qt widget set chosen loads Qt; ask only when a window is needed.
TWidgetSet& WidgetSet();
// Whether WidgetSet() has been asked for (and so made) yet.
bool WidgetSetStarted();
// Whether the widget set in use makes windows; false for headless. Does not start one.
bool WidgetSetHasWindows();
// The name the environment chooses: $ZOR_WIDGETSET when set ("headless" or "qt"; on Windows
// also "win32"), else "qt" where a display is named ($DISPLAY, $WAYLAND_DISPLAY or
// $QT_QPA_PLATFORM), else "headless"; on Windows "headless" unless $ZOR_WIDGETSET names one.
// Exception naming the value for any other value of $ZOR_WIDGETSET.
std::string ChooseWidgetSet();
// The widget set of this platform's real windows: "win32" on Windows, else "qt".
const char* WindowedWidgetSet();
// Uses the named widget set from now on, in place of the environment's choice; Exception when
// another one has already started or the name is none of ours.
void UseWidgetSet(const std::string& AName);
// Destroys the widget set (every peer must be gone); the next WidgetSet() chooses again.
void ShutdownWidgetSet();
// Called once the program is ending (its static objects are being destroyed): from then on a
// window that goes is abandoned, not destroyed, and the widget set is left to the process's
// end. NOTE: by then the widget set's own library may have destroyed its objects (Qt's do);
// destroying a window would reach into them.
void EndWidgetSet();
// Whether EndWidgetSet was called.
bool WidgetSetEnded();
// Destroys a peer, or abandons it once the program is ending.
void DestroyPeer(std::unique_ptr<TWSControl>& APeer);

}  // namespace ZorWS
