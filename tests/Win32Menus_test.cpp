// The Win32 widget set's pictures of forms.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

class Win32Menus : public ::testing::Test {
protected:
  void SetUp() override {
    ZorWS::UseWidgetSet("win32");
    Form = new TForm(Application);
    Form->SetBounds(100, 80, 400, 300);
  }
  void TearDown() override { Application->DestroyForms(); }
  template <class C>
  C* Add(int ATop) {
    auto* Control = new C(Form);
    Control->SetParent(Form);
    Control->SetBounds(8, ATop, 200, 24);
    return Control;
  }
  TForm* Form = nullptr;
};

// The pixels of a PNG that our snapshots write (stored deflate blocks), as RGB rows.
std::vector<uint8_t> ReadSnapshot(const std::string& AFile, int& AWidth, int& AHeight) {
  std::ifstream In(AFile, std::ios::binary);
  const std::string P((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  auto Big = [&](size_t At) {
    return (uint32_t(uint8_t(P[At])) << 24) | (uint32_t(uint8_t(P[At + 1])) << 16) |
           (uint32_t(uint8_t(P[At + 2])) << 8) | uint8_t(P[At + 3]);
  };
  std::string Z;
  for (size_t At = 8; At + 8 <= P.size();) {
    const uint32_t N = Big(At);
    const std::string Type = P.substr(At + 4, 4);
    if (Type == "IHDR") AWidth = int(Big(At + 8)), AHeight = int(Big(At + 12));
    if (Type == "IDAT") Z += P.substr(At + 8, N);
    At += 12 + N;
  }
  std::vector<uint8_t> Raw;
  for (size_t At = 2; At + 5 <= Z.size();) {
    const bool Last = Z[At] & 1;
    const size_t N = uint8_t(Z[At + 1]) | (size_t(uint8_t(Z[At + 2])) << 8);
    Raw.insert(Raw.end(), Z.begin() + ptrdiff_t(At + 5), Z.begin() + ptrdiff_t(At + 5 + N));
    At += 5 + N;
    if (Last) break;
  }
  std::vector<uint8_t> Rgb;
  for (int Y = 0; Y < AHeight; ++Y) {
    const auto Row = Raw.begin() + ptrdiff_t(Y) * (AWidth * 3 + 1) + 1;
    Rgb.insert(Rgb.end(), Row, Row + AWidth * 3);
  }
  return Rgb;
}

TEST_F(Win32Menus, ASnapshotOfAFormNeverShownHoldsItsButtons) {
  auto* Box = Add<TCheckBox>(8);
  Box->SetCaption("Remember me");
  Box->SetChecked(true);
  auto* Radio = Add<TRadioButton>(40);
  Radio->SetCaption("Express");
  auto* Group = Add<TGroupBox>(72);
  Group->SetCaption("Colour");
  Group->SetHeight(60);
  auto* Edit = Add<TEdit>(150);
  const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
  const std::string File =
      std::string(Tmp ? Tmp : ".") + "\\win32-buttons-" + std::to_string(TestEnv::ProcessId()) + ".png";
  Form->SnapshotPng(File);
  int W = 0, H = 0;
  const std::vector<uint8_t> Rgb = ReadSnapshot(File, W, H);
  ::DeleteFileW(std::wstring(File.begin(), File.end()).c_str());
  ASSERT_EQ(Rgb.size(), size_t(W) * H * 3);
  const COLORREF Face = ::GetSysColor(COLOR_BTNFACE);
  // Each control's place shows more than the form's background: its box, its text, its frame.
  for (TControl* C : std::initializer_list<TControl*>{Box, Radio, Group, Edit}) {
    int Other = 0;
    for (int Y = C->Top(); Y < C->Top() + C->Height() && Y < H; ++Y)
      for (int X = C->Left(); X < C->Left() + C->Width() && X < W; ++X) {
        const uint8_t* Px = &Rgb[(size_t(Y) * W + X) * 3];
        if (RGB(Px[0], Px[1], Px[2]) != Face) ++Other;
      }
    EXPECT_GT(Other, 40) << C->ClassName();
  }
}

}  // namespace
