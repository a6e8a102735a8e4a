// ini_profile_oracle CASEFILE: runs every case of an INI profile case file through the Windows
// profile calls and writes the file back with their answers and the resulting files recorded.
// A value is written as TIniFile stores it (quoted where a read would not give it back).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IniProfileCases.h"
#include "platform/vcl/IniFilesImpl.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

using namespace IniProfile;

std::string ReadFile(const std::string& Name, bool& Exists) {
  std::ifstream In(Name, std::ios::binary);
  Exists = static_cast<bool>(In);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const std::string& Name, const std::string& Data) {
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out << Data;
  if (!Out.flush()) throw EFormat("cannot write " + Name);
}

// A list of NUL-terminated texts ending in an empty one, as the profile calls answer it.
std::vector<std::string> Split(const std::vector<char>& Buf, DWORD N) {
  std::vector<std::string> R;
  size_t Start = 0;
  while (Start < N) {
    size_t End = Start;
    while (End < N && Buf[End] != '\0') ++End;
    R.emplace_back(Buf.data() + Start, End - Start);
    Start = End + 1;
  }
  return R;
}

// NOTE: far bigger than any case needs, so that no answer is cut short by the buffer.
constexpr DWORD BufSize = 1 << 16;

std::string ReadValue(const std::string& Path, const std::string& S, const std::string& K, const std::string& D) {
  std::vector<char> Buf(BufSize);
  const DWORD N = GetPrivateProfileStringA(S.c_str(), K.c_str(), D.c_str(), Buf.data(), BufSize, Path.c_str());
  return std::string(Buf.data(), N);
}

std::vector<std::string> Keys(const std::string& Path, const std::string& S) {
  std::vector<char> Buf(BufSize);
  return Split(Buf, GetPrivateProfileStringA(S.c_str(), nullptr, "", Buf.data(), BufSize, Path.c_str()));
}

std::string Written(BOOL Ok) { return Ok ? "ok" : "failed"; }

// The answer of one operation, rendered as the case file records it.
std::string Run(const std::string& Path, const std::vector<std::string>& A) {
  const char* P = Path.c_str();
  const std::string& Op = A[0];
  if (Op == "read") return Quote(ReadValue(Path, A[1], A[2], A[3]));
  if (Op == "write")
    return Written(WritePrivateProfileStringA(A[1].c_str(), A[2].c_str(), IniStoredValue(A[3]).c_str(), P));
  if (Op == "deletekey") return Written(WritePrivateProfileStringA(A[1].c_str(), A[2].c_str(), nullptr, P));
  if (Op == "erase") return Written(WritePrivateProfileStringA(A[1].c_str(), nullptr, nullptr, P));
  if (Op == "keys") return List(Keys(Path, A[1]));
  std::vector<char> Buf(BufSize);
  if (Op == "sections") return List(Split(Buf, GetPrivateProfileSectionNamesA(Buf.data(), BufSize, P)));
  if (Op == "section") return List(Split(Buf, GetPrivateProfileSectionA(A[1].c_str(), Buf.data(), BufSize, P)));
  if (Op == "values") {
    std::vector<std::string> R;
    for (const std::string& K : Keys(Path, A[1])) R.push_back(K + "=" + ReadValue(Path, A[1], K, ""));
    return List(R);
  }
  throw EFormat("no call for " + Op);
}

// Runs one case in a file of its own; answers the text of its "final" line.
std::string RunCase(TCase& C, const std::string& Path) {
  DeleteFileA(Path.c_str());
  if (C.File) WriteFile(Path, *C.File);
  for (TOp& Op : C.Ops) Op.Answer = Run(Path, Op.Args);
  // Makes the system write what it still holds of the file.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, Path.c_str());
  bool Exists = false;
  const std::string After = ReadFile(Path, Exists);
  DeleteFileA(Path.c_str());
  return Exists ? Text(After) : "none";
}

std::string Answered(const std::string& A) { return A.empty() ? "=" : "= " + A; }

int Main(const std::string& CaseFile) {
  bool Exists = false;
  const std::vector<std::string> L = Lines(ReadFile(CaseFile, Exists));
  if (!Exists) throw EFormat("cannot read " + CaseFile);
  std::vector<TCase> Cases = Parse(L, CaseFile);

  char Temp[MAX_PATH + 1];
  const DWORD N = GetTempPathA(sizeof Temp, Temp);
  if (N == 0 || N > MAX_PATH) throw EFormat("no folder for temporary files");
  const std::string Dir = std::string(Temp, N) + "ini-profile-oracle-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(Dir.c_str(), nullptr);
  // NOTE: a new file name for each case: the system keeps recently used files cached and would
  // take a new file of an old name, written within the same clock tick, for the old one.
  std::vector<std::string> Finals;
  for (size_t I = 0; I < Cases.size(); ++I)
    Finals.push_back(RunCase(Cases[I], Dir + "\\case" + std::to_string(I) + ".ini"));
  RemoveDirectoryA(Dir.c_str());

  // The case file again: recorded lines replaced, each answer below its operation.
  std::string Out;
  size_t Next = 0;
  for (size_t Line = 0; Line < L.size(); ++Line) {
    const std::vector<std::string> T = Tokens(L[Line], CaseFile);
    if (!T.empty() && (T[0] == "=" || T[0] == "final")) continue;
    std::string Own = L[Line];
    if (!Own.empty() && Own.back() == '\r') Own.pop_back();
    Out += Own + "\n";
    while (Next < Cases.size() && LastLine(Cases[Next]) < Line) ++Next;
    if (Next >= Cases.size()) continue;
    for (const TOp& Op : Cases[Next].Ops)
      if (Op.Line == Line) Out += Answered(Op.Answer) + "\n";
    if (LastLine(Cases[Next]) == Line) Out += "final " + Finals[Next] + "\n";
  }
  WriteFile(CaseFile + ".new", Out);
  if (!MoveFileExA((CaseFile + ".new").c_str(), CaseFile.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw EFormat("cannot replace " + CaseFile);
  std::printf("%zu cases recorded in %s\n", Cases.size(), CaseFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ini_profile_oracle CASEFILE\n");
    return 2;
  }
  try {
    return Main(argv[1]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "ini_profile_oracle: %s\n", E.what());
    return 1;
  }
}
