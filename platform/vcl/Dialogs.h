// Dialogs: message boxes — a real one while the program shows windows, else printed; a
// replaceable handler answers them in place of either.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/vcl/Forms.h"

// What a message box is about; it picks the box's title.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons a message box may offer.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };

// A set of buttons: MessageDlg(Text, mtInformation, {mbOK}, 0).
class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons) {
    for (TMsgDlgBtn B : AButtons) FBits |= Bit(B);
  }
  constexpr bool Contains(TMsgDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }

private:
  static constexpr uint32_t Bit(TMsgDlgBtn B) { return 1u << static_cast<unsigned>(B); }
  uint32_t FBits = 0;
};

// One message box as it was asked for.
struct TMessageDlgRequest {
  std::string Msg;
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons;
  int HelpCtx = 0;
};

// Answers a message box in place of a person.
using TMessageDlgHandler = std::function<TModalResult(const TMessageDlgRequest&)>;

// Shows a modal message box and gives the button that closed it. NOTE: by default a program
// whose message loop runs (Application->Run, ShowModal) with a window of its own on the screen
// gets a real box (closing it without a button gives mrCancel); otherwise the box is printed
// on one line (MessageDlgLine) and gets DefaultModalResult, as nobody is there to choose.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// Installs AHandler (an empty one restores the default) and gives the one it replaces.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler AHandler);

// The box's title: "Information", "Warning", "Error", "Confirm"; "Message" for mtCustom.
std::string MsgDlgTitle(TMsgDlgType DlgType);

// The box on one line: its title, a colon, a space and the text, with every line feed written
// as \n and every carriage return as \r.
std::string MessageDlgLine(const TMessageDlgRequest& ARequest);

// The button a box answers with when nobody is there to choose: OK when offered, else the
// first button offered; mrNone when it offers none.
TModalResult DefaultModalResult(TMsgDlgButtons Buttons);
