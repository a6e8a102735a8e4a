// Forms: scrolling controls, the scroll box, forms, the screen's list of forms and the
// application object.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/ws/WSMenus.h"

class TMainMenu;
class TScrollingWinControl;

enum TScrollBarKind { sbHorizontal, sbVertical };
ZOR_DECLARE_ENUM(TScrollBarKind);

// The border of a form; controls with a plain border use only bsNone and bsSingle (their
// form files name the type TBorderStyle, see BorderStyleInfo).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
ZOR_DECLARE_ENUM(TFormBorderStyle);
using TBorderStyle = TFormBorderStyle;
// The name table of the two plain border styles (bsNone, bsSingle).
const TEnumInfo& BorderStyleInfo();

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
ZOR_DECLARE_ENUM(TFormStyle);
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
ZOR_DECLARE_ENUM(TPosition);
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
ZOR_DECLARE_ENUM(TWindowState);
// What Close does with a form once OnClose has run.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
ZOR_DECLARE_ENUM(TCloseAction);

// Asks whether a form may close; a handler clears CanClose to keep it open.
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

// Where a window with ABounds appears on the screens AScreens (their usable areas): where it
// is when it overlaps one of them; otherwise on the nearest one, at most as large as that
// screen, as near as it fits to where it was. No screens: where it is.
ZorWS::TWSRect PlaceOnScreen(const ZorWS::TWSRect& ABounds, const std::vector<ZorWS::TWSRect>& AScreens);

// The result a modal form closes with.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                              mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8;

// One of the two scroll bars of a scrolling control: how far its content is scrolled.
class TControlScrollBar : public TPersistent {
  ZOR_CLASS(TControlScrollBar)
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind);

  // Which of the control's two bars this is, and the control it scrolls.
  TScrollBarKind Kind() const { return FKind; }
  TScrollingWinControl* Control() const { return FControl; }
  // The scroll distance of one click on an arrow.
  int Increment() const { return FIncrement; }
  void SetIncrement(int AValue);
  // How far the content is scrolled.
  int Position() const { return FPosition; }
  // NOTE: kept within 0..ScrollMax(): a bar whose Range is 0 (or no larger than the control's
  // client size) keeps Position 0. While the control is being read from a form file the
  // value is kept as it is and clamped when reading ends, because Range follows it there.
  void SetPosition(int AValue);
  // The size of the scrolled content; 0: nothing to scroll.
  int Range() const { return FRange; }
  // Position follows a smaller range.
  void SetRange(int AValue);
  // Whether the bar may show at all (see IsScrollBarVisible).
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  // The largest position: Range less the client size across this bar, at least 0.
  int ScrollMax() const;
  // Whether the bar shows: it is visible and there is something to scroll.
  bool IsScrollBarVisible() const { return FVisible && ScrollMax() > 0; }
  // Copies Increment, Position, Range and Visible.
  void Assign(TPersistent* ASource) override;
  TPersistent* GetOwner() override;

private:
  friend class TScrollingWinControl;
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  int FIncrement = 8;
  int FPosition = 0;
  int FRange = 0;
  bool FVisible = true;
};

// A window control whose content can be scrolled.
class TScrollingWinControl : public TWinControl {
  ZOR_CLASS(TScrollingWinControl)
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  // The horizontal scroll bar; setting copies another bar's settings.
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(TControlScrollBar* AValue) { FHorzScrollBar->Assign(AValue); }
  // The vertical scroll bar; setting copies another bar's settings.
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TControlScrollBar* AValue) { FVertScrollBar->Assign(AValue); }
  // Whether the ranges follow the child controls (kept as a setting; nothing is laid out).
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool AValue) { FAutoScroll = AValue; }
  // Clamps the scroll positions once the form file's values are all in.
  void Loaded() override;
  // The scroll positions follow a smaller client size.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
  void PushState(uint8_t AWhat) override;
  // The user scrolled: the positions come from the window.
  void WSChanged() override;

private:
  friend class TControlScrollBar;
  TControlScrollBar* FHorzScrollBar;
  TControlScrollBar* FVertScrollBar;
  bool FAutoScroll = true;
};

// A scrolling container control.
class TScrollBox : public TScrollingWinControl {
  ZOR_CLASS(TScrollBox)
  explicit TScrollBox(TComponent* AOwner);
  // The frame: bsSingle takes 4 pixels off each client dimension, bsNone nothing.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  int ClientWidth() const override;
  int ClientHeight() const override;

protected:
  void PushState(uint8_t AWhat) override;

private:
  TBorderStyle FBorderStyle = bsSingle;
};

// A top-level window.
class TCustomForm : public TScrollingWinControl, private TMenuClient {
  ZOR_CLASS(TCustomForm)
  // Joins the screen's forms, hidden. Fire OnCreate by AfterConstruction once the form's
  // file has been read (TApplication::CreateForm does both).
  explicit TCustomForm(TComponent* AOwner);
  // Fires OnDestroy first unless BeforeDestruction already did, then takes the form off the
  // screen and out of the pending releases.
  ~TCustomForm() override;

  // Fires OnCreate, once.
  virtual void AfterConstruction();
  // Fires OnDestroy, once. NOTE: owners, Release, Free and the application call it before
  // the destructor starts, so that a handler of a derived form class runs while the whole
  // object still exists; a plain delete gets OnDestroy from TCustomForm's own destructor, when
  // the derived part is already gone (use Free). An exception from OnDestroy is dropped: a
  // destruction cannot be undone.
  void BeforeDestruction() override;
  // Destroys the form after BeforeDestruction.
  void Free();

  // True shows the form as Show does (without bringing it to the front), false hides it.
  void SetVisible(bool AValue) override;
  // Makes the form visible, brings it to the front and makes it the active form. With
  // windows the form's window is made and shown; bounds that lie off every screen are moved
  // onto the nearest one first (PlaceOnScreen).
  void Show();
  // Hides the form; the next visible form becomes the active one.
  void Hide();
  // A modal form only sets ModalResult to mrCancel (ShowModal then closes it). Otherwise,
  // when CloseQuery allows: runs OnClose with the close action caHide (a handler may change
  // it through SetCloseAction), then: caHide hides, caMinimize minimises, caFree releases,
  // caNone keeps the form as it is. The main form closing (not caNone) terminates the
  // application.
  void Close();
  // Whether the form may close: OnCloseQuery's answer, true without a handler.
  virtual bool CloseQuery();
  // Shows the form and runs the message loop until its ModalResult is set (by a button, a
  // handler, or closing the window) and CloseQuery allows, then hides it; gives the result.
  // NOTE: without windows nobody can answer: unless a handler set ModalResult while the form
  // was shown, the form closes at once with mrCancel.
  TModalResult ShowModal();
  // Whether ShowModal is running for this form.
  bool Modal() const { return FModal; }
  // Whether the form's window has been painted since it was last shown; false without one.
  bool Painted() const;
  // Renders the form as it stands into a PNG file, making its window (without showing it)
  // when it has none; EInvalidOperation when the widget set in use has no windows, EFCreateError
  // when the file cannot be written.
  void SnapshotPng(const std::string& AFileName);
  // Destroys the form later, when Application->ProcessMessages runs, after the events being
  // handled have finished.
  void Release();
  // Whether Release is pending.
  bool Releasing() const;
  // The close action during OnClose.
  TCloseAction CloseAction() const { return FCloseAction; }
  void SetCloseAction(TCloseAction AValue) { FCloseAction = AValue; }
  // Whether this is the screen's active form.
  bool Active() const;
  // Makes a visible, enabled form the active one; EInvalidOperation "Cannot focus a disabled
  // or invisible window" otherwise.
  void SetFocus() override;

  // The focused control, or nullptr. NOTE: it must lie on this form, and it and its parents
  // be visible and enabled (EInvalidOperation "Cannot focus a disabled or invisible window"
  // otherwise); the old control gets DoExit and the new one DoEnter. While the form is being
  // read only the reference is kept.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* AControl);
  // Hands a key press to the menus: the main menu, then the popup menus of the active control
  // and its parents; true when a menu item ran for it.
  bool IsShortCut(uint16_t Key, TShiftState Shift);

  // The window's frame.
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle AValue);
  // The client area is the window less its frame and caption bar, whose sizes depend on
  // BorderStyle (a sizeable form: 8 across, 27 down); with a window, the window's own.
  int ClientWidth() const override;
  int ClientHeight() const override;
  // Window settings kept as state: MDI role, placement on first show, minimised or
  // maximised, keys seen by the form first, scaling to the screen's pixels per inch.
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle AValue) { FFormStyle = AValue; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition AValue) { FPosition = AValue; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState AValue);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool AValue) { FKeyPreview = AValue; }
  // The menu bar; it takes 19 pixels of the client height (with a window, the bar's own
  // height). Its items are shown as they stand when the form's window settings are next
  // handed to the window.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* AValue);
  // The screen resolution the form was designed at.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int AValue) { FPixelsPerInch = AValue; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool AValue) { FScaled = AValue; }
  // The height of a line of text in the form's font when it was designed.
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int AValue) { FTextHeight = AValue; }
  // Kept as a setting: OnCreate always fires from AfterConstruction.
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool AValue) { FOldCreateOrder = AValue; }
  // The result a button with a ModalResult gave the form.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AValue) { FModalResult = AValue; }

  // Events: becoming and ceasing to be the active form, AfterConstruction, destruction,
  // becoming visible and hidden, and Close (which may change CloseAction).
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // The window's outer bounds on the screen are the form's bounds; with a window the client
  // size is the window's.
  void DestroyWnd() override;

  // Form files: as the root, the form holds first its owned components that sit in no
  // control or menu, then its child controls.
  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TCustomForm);

protected:
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoShow();
  virtual void DoHide();
  void CreateParams(ZorWS::TWSCreateParams& AParams) override;
  void PushState(uint8_t AWhat) override;
  void WSCloseRequested() override;
  void WSActivated(bool AActive) override;
  void WSChanged() override;
  void WSMenuClicked(int AIndex) override;

private:
  // The menu's items changed: the window shows them again.
  void MenuChanged() override;
  friend class TScreen;
  friend class TApplication;
  // Shows or hides the window (when there is one, or windows can be made).
  void ShowWindow(bool AShow);
  // Runs the close that ShowModal's loop saw asked for; false when CloseQuery refused.
  bool CloseModal();
  TWinControl* FActiveControl = nullptr;
  TMainMenu* FMenu = nullptr;
  // The menu's items as the window was last given them.
  std::vector<ZorWS::TWSMenuItem> FMenuShown;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TCloseAction FCloseAction = caHide;
  TModalResult FModalResult = mrNone;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FKeyPreview = false;
  bool FScaled = true;
  bool FOldCreateOrder = false;
  bool FCreated = false;
  bool FDestroyFired = false;
  bool FModal = false;
};

// The form class that form files describe.
class TForm : public TCustomForm {
  ZOR_CLASS(TForm)
  using TCustomForm::TCustomForm;
};

// The forms that exist, front first, and which of them is active.
class TScreen : public TComponent {
  ZOR_CLASS(TScreen)
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;
  // How many forms exist.
  int FormCount() const { return static_cast<int>(FForms.size()); }
  // The form at AIndex in front-to-back order; EListError outside 0..FormCount - 1.
  TCustomForm* Forms(int AIndex) const;
  // The form that has the focus, or nullptr.
  TCustomForm* ActiveForm() const { return FActiveForm; }
  // The active form's active control, or nullptr.
  TWinControl* ActiveControl() const;

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* AForm);
  void RemoveForm(TCustomForm* AForm);
  void BringToFront(TCustomForm* AForm);
  // Makes AForm (nullptr: none) the active form, deactivating the previous one.
  void SetActiveForm(TCustomForm* AForm);
  // The frontmost visible form other than AExcept, or nullptr.
  TCustomForm* NextVisible(const TCustomForm* AExcept) const;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
};

// What the program does with an exception that reached the application; Sender is the
// object whose work failed.
using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E)>;

// How ShowException puts a message in a box: set by the message box unit while the program
// answers message boxes itself; nullptr (the default) writes to standard error instead.
using TExceptionBox = void (*)(const std::string& AMessage);
void SetExceptionBox(TExceptionBox ABox);

// The running program: its file name, title, forms and deferred work.
class TApplication : public TComponent {
  ZOR_CLASS(TApplication)
  explicit TApplication(TComponent* AOwner);
  // Destroys the forms it owns (and performs pending releases first).
  ~TApplication() override;

  // The running program's full file name.
  std::string ExeName() const;
  // Defaults to the program's file name without folder and extension.
  std::string Title() const;
  void SetTitle(const std::string& AValue) { FTitle = AValue; }
  // The first form made by CreateForm (or the one set), or nullptr.
  TCustomForm* MainForm() const { return FMainForm; }
  // Makes AForm the main form: the one Run shows, whose closing ends the program.
  void SetMainForm(TCustomForm* AForm);
  // Makes a form of class T owned by the application, fires its OnCreate, and makes it the
  // main form if there is none yet.
  template <class T>
  T* CreateForm() {
    T* Form = new T(this);
    AdoptForm(Form);
    return Form;
  }
  // Handles the windows' waiting input and events (when windows are in use), then performs
  // the pending releases, in the order they were asked for.
  void ProcessMessages();
  // Waits for the next input or window event and handles it (with ProcessMessages's
  // releases); without windows only ProcessMessages.
  void HandleMessage();
  // Shows the main form and runs the message loop until Terminate, or until the main form is
  // closed or destroyed. NOTE: without windows nobody can give input: it shows the main form,
  // handles what is waiting and returns.
  void Run();
  // Ends Run's loop (and any ShowModal's) once the event being handled is done.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Whether Run or a ShowModal is running its message loop: a person is using the windows.
  bool InMessageLoop() const { return FLoopDepth > 0; }
  // Whether a release of AForm is pending.
  bool ReleasePending(const TCustomForm* AForm) const;
  // Destroys every form and component the application owns, pending releases first (at
  // program end this happens by itself).
  void DestroyForms();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TApplication);

  // Inside a catch: reports the exception in flight to OnException, or through ShowException
  // when no handler is set (an exception not derived from Exception by its what()).
  void HandleException(TObject* Sender);
  // The report without a handler: the message in a box (see SetExceptionBox), else the title,
  // a colon and the message on one line of standard error.
  void ShowException(const Exception& E);
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent AValue) { FOnException = std::move(AValue); }

private:
  friend class TCustomForm;
  void AdoptForm(TCustomForm* AForm);
  void QueueRelease(TCustomForm* AForm);
  void Unqueue(TCustomForm* AForm);
  std::string FTitle;
  TCustomForm* FMainForm = nullptr;
  std::vector<TCustomForm*> FReleases;
  bool FTerminated = false;
  // How deep loops run (Run and ShowModal); the window system's activations count only there.
  int FLoopDepth = 0;
  TExceptionEvent FOnException;
};

// The application and the screen of this program; they live until the program ends.
extern TApplication* Application;
extern TScreen* Screen;
