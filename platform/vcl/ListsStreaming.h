// ListsStreaming (private to the list controls): little-endian byte layouts of item data and
// column data — a writer, and a reader that checks every count against the bytes it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/SysUtils.h"

namespace ZorLists {

// Builds a byte layout.
class TByteWriter {
public:
  void U8(uint8_t V) { FData.push_back(static_cast<char>(V)); }
  void U16(uint16_t V) { Le(V, 2); }
  void U32(uint32_t V) { Le(V, 4); }
  void I32(int32_t V) { Le(static_cast<uint32_t>(V), 4); }
  void Flag(bool V) { U8(V ? 1 : 0); }
  // A u32 byte count, then the bytes.
  void Str(std::string_view S) {
    U32(static_cast<uint32_t>(S.size()));
    FData.append(S);
  }
  void Raw(std::string_view S) { FData.append(S); }
  const std::string& Data() const { return FData; }
  std::string& Data() { return FData; }

private:
  void Le(uint32_t V, int N) {
    for (int I = 0; I < N; ++I) FData.push_back(static_cast<char>((V >> (8 * I)) & 0xFF));
  }
  std::string FData;
};

// Takes a byte layout apart. Every fault raises EReadError "Invalid <what>: <fault>".
class TByteReader {
public:
  TByteReader(std::string_view AData, std::string AWhat) : FData(AData), FWhat(std::move(AWhat)) {}

  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos == FData.size(); }

  uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
  uint32_t U32() { return Le(4); }
  int32_t I32() { return static_cast<int32_t>(Le(4)); }
  std::string Str() {
    const uint32_t N = U32();
    if (N > Remaining()) Fail("string length " + IntToStr(N) + " exceeds the data");
    std::string S(FData.substr(FPos, N));
    FPos += N;
    return S;
  }
  // A 0/1 flag; other values are a fault naming AName.
  bool Flag(std::string_view AName) { return Enum(1, AName) != 0; }
  // A byte from 0 to AMax; other values are a fault naming AName.
  uint8_t Enum(uint8_t AMax, std::string_view AName) {
    const uint8_t V = U8();
    if (V > AMax) Fail("bad " + std::string(AName) + " value " + IntToStr(V));
    return V;
  }
  // A u32 count of items that each take at least AMinSize bytes: one that cannot fit in what
  // is left is a fault, so no caller reserves room for items that are not there.
  uint32_t Count(size_t AMinSize, std::string_view AName) {
    const uint32_t N = U32();
    if (static_cast<uint64_t>(N) * AMinSize > Remaining())
      Fail(std::string(AName) + " count " + IntToStr(N) + " exceeds the data");
    return N;
  }
  // The signature and version that open a layout; a later version is refused by number.
  void Header(std::string_view ASignature, uint16_t AVersion) {
    const std::string_view Have = FData.substr(FPos, ASignature.size());
    if (Have.empty()) Fail("no data");
    if (Have != ASignature.substr(0, Have.size())) Fail("wrong signature");
    if (Have.size() < ASignature.size()) Fail("truncated");
    FPos += ASignature.size();
    const uint16_t V = U16();
    if (V != AVersion) Fail("version " + IntToStr(V) + " is not supported");
  }
  // Bytes after the end of the layout are a fault.
  void End() {
    if (!AtEnd()) Fail(IntToStr(static_cast<int64_t>(Remaining())) + " bytes after the end");
  }
  [[noreturn]] void Fail(const std::string& AFault) const {
    throw EReadError("Invalid " + FWhat + ": " + AFault);
  }

private:
  uint32_t Le(int N) {
    if (Remaining() < static_cast<size_t>(N)) Fail("truncated");
    uint32_t V = 0;
    for (int I = 0; I < N; ++I) V |= static_cast<uint32_t>(static_cast<uint8_t>(FData[FPos + I])) << (8 * I);
    FPos += static_cast<size_t>(N);
    return V;
  }
  std::string_view FData;
  std::string FWhat;
  size_t FPos = 0;
};

}  // namespace ZorLists
