// Dialogs: the default message box handler: a real box while windows are shown, else printed.
#include "platform/vcl/Dialogs.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Whether a person is using the program's windows: a message loop runs and one of its forms
// is on the screen in a window.
bool WindowShown() {
  if (!Screen || !Application || !Application->InMessageLoop() || !ZorWS::WidgetSetStarted()) return false;
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (Screen->Forms(I)->Visible() && Screen->Forms(I)->HandleAllocated()) return true;
  return false;
}

TModalResult PrintBox(const TMessageDlgRequest& ARequest) {
  if (WindowShown()) {
    std::vector<int> Buttons;
    for (int B = mbYes; B <= mbHelp; ++B)
      if (ARequest.Buttons.Contains(static_cast<TMsgDlgBtn>(B))) Buttons.push_back(B);
    TControl::PushPending();
    const int Pressed = ZorWS::WidgetSet().MessageBox(MsgDlgTitle(ARequest.DlgType), ARequest.Msg, ARequest.DlgType,
                                                     Buttons);
    static constexpr TModalResult Results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNone};
    return Pressed >= 0 && Pressed <= mbHelp ? Results[Pressed] : mrCancel;
  }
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
