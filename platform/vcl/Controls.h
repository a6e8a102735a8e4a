// Controls: the base classes of every control — placement, alignment, text, parent and
// child controls, and their windows. A control without a window holds its whole state; with
// one (a peer from the widget set in use, platform/ws) its setters change the window and what
// the user does in the window comes back into it.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/ws/WSControls.h"

class TWinControl;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
ZOR_DECLARE_ENUM(TAlign);

// The virtual-key code of a key, and the shift keys held with it.
using TShortCut = uint16_t;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B,
                          VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                          VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                          VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_F1 = 0x70;

// The shift keys and mouse buttons held during an input event, as a bit mask.
enum TShiftStateFlag : uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = uint32_t;

// The parts of a control's state that its window is yet to show (TControl::QueuePush).
enum TPushFlag : uint8_t {
  pdBounds = 1 << 0,
  pdText = 1 << 1,
  pdVisible = 1 << 2,
  pdEnabled = 1 << 3,
  pdHint = 1 << 4,
  pdKind = 1 << 5,   // the kind's own settings and value
  pdItems = 1 << 6,  // the kind's rows or items
  pdAll = 0xFF,
};

// A control: a component with a place, a size, a text and a parent.
class TControl : public TComponent, private ZorWS::IWSEvents {
  ZOR_CLASS(TControl)
  explicit TControl(TComponent* AOwner);
  // Destroys its window and leaves its parent first.
  ~TControl() override;

  // The control that holds this one (and shows it inside itself); nullptr for none.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  // The place and size, in the parent's coordinates; each setter is a SetBounds.
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int AValue) { SetBounds(AValue, FTop, FWidth, FHeight); }
  void SetTop(int AValue) { SetBounds(FLeft, AValue, FWidth, FHeight); }
  void SetWidth(int AValue) { SetBounds(FLeft, FTop, AValue, FHeight); }
  void SetHeight(int AValue) { SetBounds(FLeft, FTop, FWidth, AValue); }
  // Moves and sizes the control in one step.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // How many times the bounds changed (for callers that must change them once).
  int BoundsChangeCount() const { return FBoundsChanges; }
  // The size of the area inside the control's frame; the whole control unless it has one.
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  // Sizes the control so that its client area gets the given size.
  void SetClientWidth(int AValue) { SetWidth(Width() - ClientWidth() + AValue); }
  void SetClientHeight(int AValue) { SetHeight(Height() - ClientHeight() + AValue); }

  // Where the control sits in its parent; kept as state (nothing is laid out).
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign AValue) { FAlign = AValue; }
  // Whether the control is shown, and whether it takes input.
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool AValue);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool AValue);
  // Appearance settings kept as state: hint text, colour, font and whether it follows the parent's.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& AValue);
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue) { FColor = AValue; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* AValue) { FFont->Assign(AValue); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool AValue) { FParentFont = AValue; }

  // The control's text: a label's or button's caption, an edit's text, a form's title.
  virtual std::string GetText() const { return FText; }
  virtual void SetText(const std::string& AValue);
  // Caption and Text are two names for the same text.
  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& AValue) { SetText(AValue); }
  std::string Text() const { return GetText(); }
  // Where the bytes of the text the control keeps itself are (not a memo's, whose lines are
  // its text), for a caller that fetches them into the cache ahead of reading the text.
  const char* TextBytes() const { return FText.data(); }

  // The menu that pops up on a right click; cleared when the menu is destroyed.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* AValue);

  // Runs OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  // In form files a control is stored inside its parent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TControl);

  // Makes the control's window: a peer of the nearest kind of its class that the widget set
  // has (none in the headless widget set), under its parent's window, showing the fields.
  // A window control's parent window is made first; a control inside a window control gets
  // its window with its parent's. A kind extends it to push its own fields.
  virtual void CreateWnd();
  // Takes the window's state back into the fields, then destroys the window; the children's
  // windows go first. A kind extends it to pull its own state before calling this one.
  virtual void DestroyWnd();
  // Gives every window the state marked for it (QueuePush); the message loop does it before
  // it handles events, so windows are up to date before they paint or take input.
  static void PushPending();

protected:
  virtual void TextChanged() {}
  // The window, or nullptr; PeerAs gives it as the kind's interface (nullptr when the widget
  // set made a peer of an ancestor's kind).
  ZorWS::TWSControl* Peer() const { return FPeer.get(); }
  template <class I>
  I* PeerAs() const {
    return dynamic_cast<I*>(FPeer.get());
  }
  // Fills in what CreateWnd asks the widget set for; a kind adds what its window needs.
  virtual void CreateParams(ZorWS::TWSCreateParams& AParams);
  // Marks parts of the state (TPushFlag) for the window. NOTE: they reach it together, when
  // PushPending runs, so that a setter costs the same with a window as without one; nothing
  // is marked without a window or while the change is coming from the window.
  void QueuePush(uint8_t AWhat);
  // Gives the window what is marked for it now.
  void PushNow();
  // Gives the window the parts AWhat of the state; a kind extends it for pdKind and pdItems
  // (and pdText where its text is its own). CreateWnd gives a new window everything.
  virtual void PushState(uint8_t AWhat);
  // While true, a change is coming from the window: setters must not write it back.
  bool FromPeer() const { return FFromPeer; }
  // Runs AChange as a change coming from the window.
  template <class F>
  void PullFromPeer(F&& AChange) {
    const bool Old = FFromPeer;
    FFromPeer = true;
    try {
      AChange();
    } catch (...) {
      FFromPeer = Old;
      throw;
    }
    FFromPeer = Old;
  }
  // What the window reports (see ZorWS::IWSEvents). Bounds, focus and keys are handled here;
  // a kind whose value the user can change overrides WSChanged (and WSClicked where a click
  // changes it) to pull the value and fire its events.
  void WSBoundsChanged(const ZorWS::TWSRect& ABounds) override;
  void WSChanged() override {}
  void WSClicked() override;
  void WSFocusChanged(bool AFocused) override;
  bool WSKeyDown(uint16_t AKey, uint32_t AShift) override;
  // A right click opens the control's popup menu, if it has one that pops up by itself.
  bool WSContextMenu(int AScreenX, int AScreenY) override;
  void WSCloseRequested() override {}
  void WSActivated(bool AActive) override { (void)AActive; }

private:
  friend class TWinControl;
  std::unique_ptr<ZorWS::TWSControl> FPeer;
  bool FFromPeer = false;
  uint8_t FPending = 0;  // what QueuePush marked
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int FBoundsChanges = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentFont = true;
  std::string FHint;
  std::string FText;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  TPopupMenu* FPopupMenu = nullptr;
};

// A control that can hold other controls and take the focus.
class TWinControl : public TControl {
  ZOR_CLASS(TWinControl)
  explicit TWinControl(TComponent* AOwner);
  // Child controls belong to their owner, not to their parent: they only leave this one.
  ~TWinControl() override;

  // The child controls, in the order they were inserted.
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int AIndex) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Whether AControl is this control or lies inside it.
  bool ContainsControl(const TControl* AControl) const;

  // The place among the parent's window controls in tab order; -1 without a parent.
  int TabOrder() const;
  void SetTabOrder(int AValue);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool AValue) { FTabStop = AValue; }

  // Focus: whether this is its parent form's active control (Forms.cpp).
  bool Focused() const;
  virtual void SetFocus();
  // Called when the control gains or loses the focus; they run OnEnter and OnExit.
  virtual void DoEnter();
  virtual void DoExit();
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Children in the form file: the child controls this root owns, in order.
  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

  // Whether the control has its window.
  bool HandleAllocated() const { return Peer() != nullptr; }
  // Makes the window unless it has one (nothing in the headless widget set).
  void HandleNeeded();
  // The window's handle in the widget set in use, made when missing; 0 without windows.
  uintptr_t Handle();
  // Also makes the windows of the child controls.
  void CreateWnd() override;
  // The child controls' windows go first.
  void DestroyWnd() override;

private:
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
};

// A control with no window of its own (a label).
class TGraphicControl : public TControl {
  ZOR_CLASS(TGraphicControl)
  using TControl::TControl;
};

// A window control that paints itself (a panel, a grid).
class TCustomControl : public TWinControl {
  ZOR_CLASS(TCustomControl)
  using TWinControl::TWinControl;
};

// The form a control sits on (the control itself when it is a form), or nullptr (Forms.cpp).
class TCustomForm;
TCustomForm* GetParentForm(const TControl* AControl);
