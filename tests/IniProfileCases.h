// The INI profile case file: INI texts, operations on them, and what the Windows profile calls
// answered (data/ini-profile-cases.txt). Read by the Windows tool that records the answers and
// by the test that holds our TIniFile against them.
#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// File format, one item a line:
//   # ...                       comment
//   case NAME                   starts a case: a file of its own, empty or with the text below
//   file TEXT...                the file before the first operation (no such line: no file)
//   OP ARG...                   an operation (IniProfileOps); then the line with its answer:
//   = ANSWER...                 a text, a list of texts, or "ok" / "failed" for a write
//   final TEXT... | final none  the file after the last operation
//   differs WHY                 our own engine (off Windows) is known to part from the system
// TEXT is one or more tokens joined; a token is a word or a "quoted" text with the escapes
// \\ \" \r \n \t \0 and \xHH. The "=" and "final" lines are recorded, never written by hand.
namespace IniProfile {

// The operations and their number of arguments.
struct TOpKind {
  const char* Name;
  int Args;
};
inline constexpr TOpKind Ops[] = {
    {"read", 3},       // section, name, default: GetPrivateProfileString / ReadString
    {"write", 3},      // section, name, value: WritePrivateProfileString / WriteString
    {"deletekey", 2},  // section, name: the same with no value / DeleteKey
    {"erase", 1},      // section: the same with no name / EraseSection
    {"keys", 1},       // section: GetPrivateProfileString with no name / ReadSection
    {"sections", 0},   // GetPrivateProfileSectionNames / ReadSections
    {"values", 1},     // section: each of its names with its value as read / ReadSectionValues
    {"section", 1},    // section: GetPrivateProfileSection, the section's lines as the system has them
};

struct TOp {
  std::vector<std::string> Args;  // Args[0] is the operation's name
  std::string Answer;             // the text after "= " ("" when none recorded)
  size_t Line = 0;                // index of the operation's line in the file
};

struct TCase {
  std::string Name;
  std::optional<std::string> File;   // nullopt: no file at the start
  std::vector<TOp> Ops;
  std::optional<std::string> Final;  // the recorded "final" text, nullopt for "none"
  bool HasFinal = false;
  std::string Differs;               // how ours differs, "" when it must match
  size_t Line = 0;                   // the last line that belongs to the case's set-up
};

class EFormat : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline std::string Quote(const std::string& S) {
  std::string R = "\"";
  for (unsigned char C : S) {
    switch (C) {
      case '\\': R += "\\\\"; break;
      case '"': R += "\\\""; break;
      case '\r': R += "\\r"; break;
      case '\n': R += "\\n"; break;
      case '\t': R += "\\t"; break;
      case '\0': R += "\\0"; break;
      default:
        if (C < 0x20 || C >= 0x7f) {
          char B[5];
          std::snprintf(B, sizeof B, "\\x%02x", C);
          R += B;
        } else {
          R += static_cast<char>(C);
        }
    }
  }
  return R + "\"";
}

// A list of texts as one answer: each quoted, separated by blanks.
inline std::string List(const std::vector<std::string>& Items) {
  std::string R;
  for (const std::string& S : Items) R += (R.empty() ? "" : " ") + Quote(S);
  return R;
}

// A file's text as tokens, one for each of its lines, so that the case file stays readable.
inline std::string Text(const std::string& S) {
  if (S.empty()) return "\"\"";
  std::string R;
  size_t Start = 0;
  while (Start < S.size()) {
    size_t End = S.find('\n', Start);
    End = End == std::string::npos ? S.size() : End + 1;
    R += (R.empty() ? "" : " ") + Quote(S.substr(Start, End - Start));
    Start = End;
  }
  return R;
}

inline int Hex(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The tokens of one line; Where names the line in errors.
inline std::vector<std::string> Tokens(const std::string& L, const std::string& Where) {
  std::vector<std::string> R;
  size_t I = 0;
  while (I < L.size()) {
    if (L[I] == ' ' || L[I] == '\t' || L[I] == '\r') { ++I; continue; }
    std::string T;
    if (L[I] != '"') {
      while (I < L.size() && L[I] != ' ' && L[I] != '\t' && L[I] != '\r') T += L[I++];
      R.push_back(T);
      continue;
    }
    for (++I;; ++I) {
      if (I >= L.size()) throw EFormat(Where + ": unterminated text");
      if (L[I] == '"') break;
      if (L[I] != '\\') { T += L[I]; continue; }
      if (++I >= L.size()) throw EFormat(Where + ": unterminated text");
      switch (L[I]) {
        case 'r': T += '\r'; break;
        case 'n': T += '\n'; break;
        case 't': T += '\t'; break;
        case '0': T += '\0'; break;
        case '\\': case '"': T += L[I]; break;
        case 'x': {
          const int H = I + 2 < L.size() ? Hex(L[I + 1]) : -1, Lo = H >= 0 ? Hex(L[I + 2]) : -1;
          if (Lo < 0) throw EFormat(Where + ": bad \\x escape");
          T += static_cast<char>(H * 16 + Lo);
          I += 2;
          break;
        }
        default: throw EFormat(Where + ": unknown escape \\" + std::string(1, L[I]));
      }
    }
    ++I;
    R.push_back(T);
  }
  return R;
}

inline std::string Join(const std::vector<std::string>& T, size_t From) {
  std::string R;
  for (size_t I = From; I < T.size(); ++I) R += T[I];
  return R;
}

inline const TOpKind* FindOp(const std::string& Name) {
  for (const TOpKind& K : Ops)
    if (Name == K.Name) return &K;
  return nullptr;
}

// Splits a file's text into lines (without their line ends).
inline std::vector<std::string> Lines(const std::string& Data) {
  std::vector<std::string> R;
  size_t Start = 0;
  while (Start < Data.size()) {
    size_t End = Data.find('\n', Start);
    if (End == std::string::npos) End = Data.size();
    R.push_back(Data.substr(Start, End - Start));
    Start = End + 1;
  }
  return R;
}

// The cases of a case file's lines. Raises EFormat naming the file and line.
inline std::vector<TCase> Parse(const std::vector<std::string>& L, const std::string& FileName) {
  std::vector<TCase> R;
  for (size_t N = 0; N < L.size(); ++N) {
    const std::string Where = FileName + ":" + std::to_string(N + 1);
    const std::vector<std::string> T = Tokens(L[N], Where);
    if (T.empty() || T[0][0] == '#') continue;
    if (T[0] == "case") {
      if (T.size() != 2) throw EFormat(Where + ": case takes one name");
      R.push_back(TCase{T[1], std::nullopt, {}, std::nullopt, false, "", N});
      continue;
    }
    if (R.empty()) throw EFormat(Where + ": '" + T[0] + "' before the first case");
    TCase& C = R.back();
    if (T[0] == "file") {
      if (!C.Ops.empty() || C.File) throw EFormat(Where + ": one file line, before the operations");
      C.File = Join(T, 1);
      C.Line = N;
    } else if (T[0] == "=") {
      if (C.Ops.empty() || C.Ops.back().Line + 1 != N) throw EFormat(Where + ": an answer belongs right below its operation");
      C.Ops.back().Answer = L[N].size() > 2 ? L[N].substr(2) : "";
      while (!C.Ops.back().Answer.empty() && C.Ops.back().Answer.back() == '\r') C.Ops.back().Answer.pop_back();
    } else if (T[0] == "differs") {
      if (T.size() < 2) throw EFormat(Where + ": differs says how");
      C.Differs = L[N].substr(L[N].find("differs") + 8);
    } else if (T[0] == "final") {
      C.HasFinal = true;
      if (!(T.size() == 2 && T[1] == "none")) C.Final = Join(T, 1);
    } else if (const TOpKind* K = FindOp(T[0])) {
      if (static_cast<int>(T.size()) != K->Args + 1)
        throw EFormat(Where + ": " + T[0] + " takes " + std::to_string(K->Args) + " arguments");
      C.Ops.push_back(TOp{T, "", N});
    } else {
      throw EFormat(Where + ": unknown line '" + T[0] + "'");
    }
  }
  return R;
}

// The last line that belongs to a case before its "final" line.
inline size_t LastLine(const TCase& C) { return C.Ops.empty() ? C.Line : C.Ops.back().Line; }

}  // namespace IniProfile
