// Benchmark of the Win32 widget set: showing a form of 1000 controls until its first paint,
// against a plain Win32 program that makes the same windows itself, in the same run.
//
// How to run (Windows build, under Wine with an X server; ctest does not run it):
//   cmake --preset win4 -DZOR_BUILD_BENCH=ON && cmake --build --preset win4 --target bench_win32
//   scripts/with-x.sh scripts/wine-run.sh build/win4/bin/bench_win32.exe
//   ZOR_BENCH_ROUNDS=5 ...                      # fewer rounds (default 15)
//
// NOTE: Google Benchmark has no build for the cross toolchain; the rounds are timed here the
// way bench_zorregco times its rows: each round times our side and the plain program in turn
// (the first alternates from round to round), and a row reports the median of the per-round
// ratios beside the median times. The form holds 1000 controls: a third edits, a third check
// boxes, a third labels, in rows. "read and shown" also reads the form from its text first.
// The last thing printed is one Markdown table: row, ours, limit, ratio, target, met.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int Controls = 1000;

struct TPlace {
  int Kind, Left, Top;  // 0 edit, 1 check box, 2 label
};

std::vector<TPlace> Layout() {
  std::vector<TPlace> R;
  for (int I = 0; I < Controls; ++I) R.push_back({I % 3, 4 + (I % 10) * 120, 4 + (I / 10) * 22});
  return R;
}

std::string FormText() {
  std::string S = "object BenchForm: TForm\n  Left = 10\n  Top = 10\n  Width = 1240\n  Height = 760\n"
                  "  Caption = 'Bench'\n";
  int N = 0;
  for (const TPlace& P : Layout()) {
    const char* Class = P.Kind == 0 ? "TEdit" : P.Kind == 1 ? "TCheckBox" : "TLabel";
    S += "  object C" + std::to_string(N++) + ": " + Class + "\n    Left = " + std::to_string(P.Left) +
         "\n    Top = " + std::to_string(P.Top) + "\n    Width = 110\n    Height = 20\n";
    S += P.Kind == 0 ? "    Text = 'edit'\n" : "    Caption = 'caption'\n";
    S += "  end\n";
  }
  return S + "end\n";
}

// ---------------------------------------------------------------- the plain program

bool PlainPainted = false;

LRESULT CALLBACK PlainProc(HWND W, UINT M, WPARAM A, LPARAM B) {
  if (M == WM_PAINT) {
    PAINTSTRUCT PS;
    ::BeginPaint(W, &PS);
    ::EndPaint(W, &PS);
    PlainPainted = true;
    return 0;
  }
  return ::DefWindowProcW(W, M, A, B);
}

HWND PlainShow() {
  static const bool Registered = [] {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.lpfnWndProc = PlainProc;
    C.hInstance = ::GetModuleHandleW(nullptr);
    C.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    C.lpszClassName = L"PlainBench";
    return ::RegisterClassExW(&C) != 0;
  }();
  (void)Registered;
  HWND Top = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"PlainBench", L"Bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               10, 10, 1240, 760, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  HFONT Font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (const TPlace& P : Layout()) {
    const wchar_t* Class = P.Kind == 2 ? L"STATIC" : P.Kind == 1 ? L"BUTTON" : L"EDIT";
    const DWORD Style = P.Kind == 0 ? WS_TABSTOP | ES_AUTOHSCROLL : P.Kind == 1 ? WS_TABSTOP | BS_AUTOCHECKBOX
                                                                               : SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    HWND C = ::CreateWindowExW(P.Kind == 0 ? WS_EX_CLIENTEDGE : 0, Class, P.Kind == 0 ? L"edit" : L"caption",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | Style, P.Left, P.Top, 110, 20, Top, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(C, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  }
  PlainPainted = false;
  ::ShowWindow(Top, SW_SHOW);
  while (!PlainPainted) {
    MSG M;
    if (::GetMessageW(&M, nullptr, 0, 0) <= 0) break;
    ::TranslateMessage(&M);
    ::DispatchMessageW(&M);
  }
  return Top;
}

// ---------------------------------------------------------------- ours

void WaitPainted(TForm* AForm) {
  while (!AForm->Painted()) Application->HandleMessage();
}

TForm* ReadBenchForm(const std::string& AText) {
  auto* Form = new TForm(Application);
  ReadFormInto(Form, AText, "bench.dfm");
  return Form;
}

// ---------------------------------------------------------------- rounds

double Seconds(const std::function<void()>& AWork, const std::function<void()>& ATidy) {
  const auto Start = TClock::now();
  AWork();
  const double S = std::chrono::duration<double>(TClock::now() - Start).count();
  ATidy();
  // What a closed window leaves in the queue goes before the next round starts.
  Application->ProcessMessages();
  return S;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

struct TRow {
  std::string Name;
  double Ours, Limit, Ratio, Target;
};

}  // namespace

int main() {
  ZorWS::UseWidgetSet("win32");
  const char* Env = std::getenv("ZOR_BENCH_ROUNDS");
  const int Rounds = std::max(1, Env ? std::atoi(Env) : 15);
  const std::string Text = FormText();

  struct TSide {
    std::string Name;
    std::function<double()> Run;
  };
  TForm* Form = nullptr;
  HWND Plain = nullptr;
  const auto Ours = [&](bool ARead) {
    return [&, ARead] {
      if (!ARead) Form = ReadBenchForm(Text);
      return Seconds(
          [&] {
            if (ARead) Form = ReadBenchForm(Text);
            Form->Show();
            WaitPainted(Form);
          },
          [&] { Form->Free(); });
    };
  };
  const auto PlainSide = [&] { return Seconds([&] { Plain = PlainShow(); }, [&] { ::DestroyWindow(Plain); }); };

  std::vector<TRow> Table;
  for (const bool Read : {false, true}) {
    std::vector<double> O, L, R;
    const auto Mine = Ours(Read);
    Mine();  // warm up: classes registered, fonts loaded
    PlainSide();
    for (int I = 0; I < Rounds; ++I) {
      double A, B;
      if (I % 2) {
        B = PlainSide();
        A = Mine();
      } else {
        A = Mine();
        B = PlainSide();
      }
      O.push_back(A);
      L.push_back(B);
      R.push_back(A / B);
    }
    Table.push_back({Read ? "1000 controls read from the form text and shown until first paint"
                          : "1000 controls shown until first paint",
                     Median(O), Median(L), Median(R), 1.5});
  }

  std::printf("\n| row | ours (ms) | plain Win32 (ms) | ratio | target | met |\n|---|---|---|---|---|---|\n");
  for (const TRow& T : Table)
    std::printf("| %s | %.1f | %.1f | %.2f | <= %.1f | %s |\n", T.Name.c_str(), T.Ours * 1e3, T.Limit * 1e3, T.Ratio,
                T.Target, T.Ratio <= T.Target ? "yes" : "no");
  return 0;
}
