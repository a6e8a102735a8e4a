// Dialogs: the headless message box and its default handler, which prints the box.
#include "platform/vcl/Dialogs.h"

#include <cstdio>
#include <utility>

namespace {

TModalResult PrintBox(const TMessageDlgRequest& ARequest) {
  const std::string Line = MessageDlgLine(ARequest) + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stdout);
  std::fflush(stdout);
  return DefaultModalResult(ARequest.Buttons);
}

TMessageDlgHandler& Handler() {
  static TMessageDlgHandler H = PrintBox;
  return H;
}

}  // namespace

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  // NOTE: the handler is copied first, so that it may replace itself while it runs.
  TMessageDlgHandler H = Handler();
  return H(TMessageDlgRequest{Msg, DlgType, Buttons, HelpCtx});
}

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler AHandler) {
  // NOTE: while the program answers message boxes, the application's reports of exceptions
  // come to it as error boxes too.
  SetExceptionBox(AHandler ? [](const std::string& M) { MessageDlg(M, mtError, {mbOK}, 0); } : TExceptionBox{});
  TMessageDlgHandler Old = std::exchange(Handler(), AHandler ? std::move(AHandler) : TMessageDlgHandler(PrintBox));
  return Old;
}

std::string MsgDlgTitle(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
  }
  return "Message";
}

std::string MessageDlgLine(const TMessageDlgRequest& ARequest) {
  std::string R = MsgDlgTitle(ARequest.DlgType) + ": ";
  for (char C : ARequest.Msg) {
    if (C == '\n') R += "\\n";
    else if (C == '\r') R += "\\r";
    else R += C;
  }
  return R;
}

TModalResult DefaultModalResult(TMsgDlgButtons Buttons) {
  static constexpr std::pair<TMsgDlgBtn, TModalResult> Order[] = {
      {mbOK, mrOk},       {mbYes, mrYes},     {mbNo, mrNo},         {mbCancel, mrCancel},
      {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}};
  for (const auto& [Button, Result] : Order)
    if (Buttons.Contains(Button)) return Result;
  return mrNone;
}
