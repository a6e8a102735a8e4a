// zorreg: shows and edits the current user's registry from the command line, as reg.exe does.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/Registry.h"
#include "tools/zorreg/RegFile.h"
#include "tools/zorreg/RegStore.h"

namespace {

// Runs one registry command per process. The arguments are parsed into one TArgs, checked against
// a table of the options each command takes, and handed to the function of that command. The
// commands resolve their KEY argument to a path below the root and work through a TRegistry of
// their own or through RegStore. They report success only once the work is done. Failures travel
// as exceptions up to main, which alone turns them into a message and an exit status.
const char* const NotFoundMessage = "zorreg: The system was unable to find the specified registry key or value.";
const char* const DoneMessage = "The operation completed successfully.";

// Written by hand beside the Commands and Runs tables: a new command or option has to be entered
// in each of them that it concerns.
const char* const HelpText =
    "Usage: zorreg COMMAND ARGUMENTS\n"
    "Shows and edits the current user's registry as reg.exe does.\n"
    "\n"
    "  zorreg query KEY [/v NAME | /ve] [/s]\n"
    "  zorreg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  zorreg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  zorreg export KEY FILE [/y]\n"
    "  zorreg import FILE\n"
    "  zorreg --help | --version\n"
    "\n"
    "KEY begins with HKCU or HKEY_CURRENT_USER; its parts are separated by backslashes.\n"
    "  /v NAME   the value NAME              /ve   the key's default value\n"
    "  /va       every value of the key      /s    the key and all its subkeys\n"
    "  /t TYPE   REG_SZ (when not given), REG_EXPAND_SZ, REG_DWORD or REG_BINARY\n"
    "  /d DATA   text; a DWORD in decimal or 0x hex; binary data as hex digits\n"
    "            (add without /v or /ve sets the default value when /t or /d is given)\n"
    "  /f, /y    overwrite or delete without asking\n"
    "FILE is a .reg file (\"Windows Registry Editor Version 5.00\"), as the registry editor\n"
    "writes and reads it: export writes UTF-16LE; import reads that and 8-bit files.\n"
    "\n"
    "Outside Windows the registry is the database $ZOR_REGISTRY, by default\n"
    "<configuration folder>/zor/registry.db.\n"
    "Exit status: 0 on success, 1 when the operation failed, 2 on a wrong command line.\n";

// A wrong command line: exit status 2.
class EUsage : public Exception {
public:
  using Exception::Exception;
};
// A key or value that is not there: reg.exe's message, exit status 1.
struct ENotFound {};

// The command line, read once.
struct TArgs {
  std::string Command;
  std::vector<std::string> Positional;
  // HasValue is kept apart from ValueName because /v may be given an empty name, which means the
  // default value just as /ve does. Force stands for both /f and /y.
  bool HasValue = false, DefaultValue = false, AllValues = false, Recurse = false, Force = false;
  std::string ValueName;
  // HasData tells an explicitly empty /d from none at all: either flag alone makes Add write the
  // default value.
  bool HasType = false, HasData = false;
  std::string Type, Data;
};

// The key of the command line: its path below the root and the path shown for it.
struct TKeyArg {
  // Empty for the root itself, and without trailing backslashes, so that a leading one can be put
  // before it and subkey names joined to it.
  std::string Sub;
  std::string Shown;
};

TKeyArg ParseKey(const std::string& Key) {
  const size_t Slash = Key.find('\\');
  // Without a backslash Slash is npos and the whole argument is taken as the root, so a plain HKCU
  // is accepted.
  const std::string Root = Key.substr(0, Slash);
  if (!SameText(Root, "HKCU") && !SameText(Root, "HKEY_CURRENT_USER"))
    throw EUsage("KEY must begin with HKCU or HKEY_CURRENT_USER: " + Key);
  TKeyArg K;
  K.Sub = Slash == std::string::npos ? "" : Key.substr(Slash + 1);
  while (!K.Sub.empty() && K.Sub.back() == '\\') K.Sub.pop_back();
  K.Shown = "HKEY_CURRENT_USER" + (K.Sub.empty() ? "" : "\\" + K.Sub);
  return K;
}

// The options each command takes.
const struct {
  const char* Command;
  const char* Options;  // letters: v /v, e /ve, a /va, s /s, t /t, d /d, f /f, y /y
  // The exact number of arguments that are not options; fewer or more is a usage error.
  int Positional;
  int File;  // the position of the FILE argument, -1 for none
} Commands[] = {
    {"query", "ves", 1, -1}, {"add", "vetdf", 1, -1}, {"delete", "veaf", 1, -1},
    {"export", "y", 2, 1},   {"import", "", 1, 0},
};

// Sorts the arguments after the command into options and positional ones, in whatever order they
// come. Only the form of the command line is checked here; the key, type and data are checked by
// the commands that use them.
TArgs ParseArgs(const std::vector<std::string>& Argv) {
  if (Argv.empty()) throw EUsage("no command given");
  TArgs A;
  A.Command = LowerCase(Argv[0]);
  const auto* Syntax = std::find_if(std::begin(Commands), std::end(Commands),
                                  [&](const auto& C) { return A.Command == C.Command; });
  if (Syntax == std::end(Commands)) throw EUsage("unknown command '" + Argv[0] + "'");
  const std::string Allowed = Syntax->Options;
  for (size_t I = 1; I < Argv.size(); ++I) {
    const std::string& Arg = Argv[I];
    static const struct {
      const char* Name;
      char Letter;
    } Options[] = {{"v", 'v'}, {"ve", 'e'}, {"va", 'a'}, {"s", 's'}, {"t", 't'}, {"d", 'd'}, {"f", 'f'}, {"y", 'y'}};
    // Computed for arguments without a prefix too, so "as" yields "s" and finds an option; the
    // test of the first character below keeps it positional. A lone "-" or "/" yields an empty
    // name and is positional as well.
    const std::string Opt = Arg.size() > 1 ? LowerCase(Arg.substr(1)) : "";
    const auto* O = std::find_if(std::begin(Options), std::end(Options), [&](const auto& X) { return Opt == X.Name; });
    // NOTE: where a FILE comes next, an argument that begins with '/' but names no option is
    // a path (of this platform); anywhere else it is an unknown option.
    const bool FileNext = Syntax->File == static_cast<int>(A.Positional.size());
    // In "export HKCU\A /tmp/a.reg" one positional argument has been read when /tmp/a.reg comes,
    // which is the FILE position of export, so it is a path. A /y in the same place is still an
    // option, and an argument of two or more characters that begins with '-' is one everywhere.
    const bool IsOption = Arg.size() > 1 && (Arg[0] == '-' || (Arg[0] == '/' && (O != std::end(Options) || !FileNext)));
    if (!IsOption) {
      A.Positional.push_back(Arg);
      continue;
    }
    // An option that exists but belongs to other commands is refused too, such as /f for query.
    if (O == std::end(Options) || Allowed.find(O->Letter) == std::string::npos)
      throw EUsage("'" + Arg + "' is not an option of " + A.Command);
    const auto TakeArg = [&]() -> std::string {
      if (I + 1 >= Argv.size()) throw EUsage("'" + Arg + "' needs an argument");
      return Argv[++I];
    };
    switch (O->Letter) {
      case 'v': A.HasValue = true; A.ValueName = TakeArg(); break;
      case 'e': A.DefaultValue = true; break;
      case 'a': A.AllValues = true; break;
      case 's': A.Recurse = true; break;
      case 't': A.HasType = true; A.Type = UpperCase(TakeArg()); break;
      case 'd': A.HasData = true; A.Data = TakeArg(); break;
      default: A.Force = true; break;  // /f and /y
    }
  }
  // The flags add up as 0 or 1 each. Repeating one option is no conflict: with /v twice, the last
  // name counts.
  if (A.HasValue + A.DefaultValue + A.AllValues > 1) throw EUsage("/v, /ve and /va exclude each other");
  if (static_cast<int>(A.Positional.size()) != Syntax->Positional)
    throw EUsage(A.Command + " takes " + (Syntax->Positional == 1 ? "one argument" : "two arguments"));
  return A;
}

// ---------------------------------------------------------------- values as text

const char* const TypeNames[] = {"REG_NONE",          "REG_SZ",
                                 "REG_EXPAND_SZ",     "REG_BINARY",
                                 "REG_DWORD",         "REG_DWORD_BIG_ENDIAN",
                                 "REG_LINK",          "REG_MULTI_SZ",
                                 "REG_RESOURCE_LIST", "REG_FULL_RESOURCE_DESCRIPTOR",
                                 "REG_RESOURCE_REQUIREMENTS_LIST", "REG_QWORD"};

// The type number is the index into TypeNames, so the order of that table must not change. Numbers
// past its end, 12 and up, give REG_UNKNOWN.
std::string TypeName(uint32_t T) { return T < std::size(TypeNames) ? TypeNames[T] : "REG_UNKNOWN"; }

// Starts at the last byte, the most significant one: the bytes 01 02 00 00 give 0x201. A result
// holds at most eight bytes, which the size checks in Shown ensure.
uint64_t LittleEndian(const std::string& D) {
  uint64_t U = 0;
  for (size_t I = D.size(); I-- > 0;) U = (U << 8) | static_cast<unsigned char>(D[I]);
  return U;
}

// Text ends at its first NUL, if it has one. A number is shown as such only when its data has the
// size its type calls for; a DWORD of three bytes falls through to the hex digits, as do all other
// types.
std::string Shown(uint32_t T, const std::string& D) {
  if (T == rvString || T == rvExpandString) return D.substr(0, D.find('\0'));
  // The longest content is 0x with 16 digits and the closing NUL, 19 characters.
  char Buf[24];
  if ((T == rvInteger && D.size() == 4) || (T == rvInt64 && D.size() == 8)) {
    std::snprintf(Buf, sizeof Buf, "0x%llx", static_cast<unsigned long long>(LittleEndian(D)));
    return Buf;
  }
  std::string R;
  for (const char C : D) {
    std::snprintf(Buf, sizeof Buf, "%02X", static_cast<unsigned char>(C));
    R += Buf;
  }
  return R;
}

std::string ValueLine(TRegistry& R, const std::string& Name) {
  uint32_t T = 0;
  std::string D;
  R.ReadRawData(Name, T, D);
  return "    " + (Name.empty() ? std::string("(Default)") : RegFile::Printable(Name)) + "    " + TypeName(T) + "    " +
         RegFile::Printable(Shown(T, D)) + "\n";
}

using RegStore::FullPath;
using RegStore::Join;
using RegStore::Names;

// Add calls this and DataOf before it opens the key, so a wrong type or wrong data creates nothing
// in the registry.
uint32_t TypeOf(const TArgs& A) {
  if (!A.HasType || A.Type == "REG_SZ") return rvString;
  if (A.Type == "REG_EXPAND_SZ") return rvExpandString;
  if (A.Type == "REG_DWORD") return rvInteger;
  if (A.Type == "REG_BINARY") return rvBinary;
  throw EUsage("unsupported value type '" + A.Type + "'");
}

// Turns the text of /d into the bytes to store. Without /d the text is empty: that is a valid
// string and valid binary data, but a usage error for a DWORD.
std::string DataOf(uint32_t T, const std::string& D) {
  if (T == rvInteger) {
    const bool Hex = D.size() > 2 && D[0] == '0' && (D[1] == 'x' || D[1] == 'X');
    const std::string Digits = Hex ? D.substr(2) : D;
    uint64_t U = 0;
    // The order of the tests matters: std::stoull throws on text without digits or on overflow,
    // and the checks before it rule out both. Ten decimal digits can still exceed 32 bits, as
    // 4294967296 does, hence the last comparison.
    const bool Ok = !Digits.empty() && Digits.size() <= (Hex ? 8u : 10u) &&
                    Digits.find_first_not_of(Hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos &&
                    (U = std::stoull(Digits, nullptr, Hex ? 16 : 10)) <= 0xFFFFFFFFull;
    if (!Ok) throw EUsage("'" + D + "' is not a DWORD (decimal, or hex after 0x)");
    // Lowest byte first, the order LittleEndian reads back: 258 becomes 02 01 00 00.
    return std::string{static_cast<char>(U & 0xFF), static_cast<char>((U >> 8) & 0xFF),
                       static_cast<char>((U >> 16) & 0xFF), static_cast<char>((U >> 24) & 0xFF)};
  }
  if (T != rvBinary) return D;
  if (D.size() % 2 || D.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw EUsage("'" + D + "' is not binary data (pairs of hex digits)");
  std::string B;
  // Two digits make one byte, so 0AFF gives the bytes 0A and FF; the even length was checked
  // above.
  for (size_t I = 0; I < D.size(); I += 2) B += static_cast<char>(std::stoi(D.substr(I, 2), nullptr, 16));
  return B;
}

// Asks on the terminal; anything but yes cancels the operation.
void Confirm(const std::string& Question) {
  std::cout << Question << std::flush;
  std::string Answer;
  // At the end of the input Answer stays empty, which counts as no. A script without input
  // therefore needs /f or /y.
  std::getline(std::cin, Answer);
  Answer = LowerCase(Trim(Answer));
  if (Answer != "y" && Answer != "yes") throw Exception("The operation was cancelled.");
}

// ---------------------------------------------------------------- commands

void Query(const TArgs& A) {
  const TKeyArg K = ParseKey(A.Positional[0]);
  TRegistry R;
  if (!R.OpenKeyReadOnly("\\" + K.Sub)) throw ENotFound{};
  const bool One = A.HasValue || A.DefaultValue;
  const std::string Wanted = A.DefaultValue ? "" : A.ValueName;
  std::string Out;
  // Set by any block of the recursion, so a search with /s succeeds when at least one key has the
  // value.
  bool Found = false;
  // One key's block: a blank line, its path, its (matching) values.
  const std::function<void(const std::string&)> Block = [&](const std::string& Sub) {
    // All levels of the recursion share R and its current key, so each block opens its own key
    // first.
    R.OpenKeyReadOnly("\\" + Sub);
    const std::string Path = RegFile::Printable(FullPath(Sub));
    std::string Lines;
    for (const std::string& N : Names(R, false))
      if (!One || SameText(N, Wanted)) Lines += ValueLine(R, N);
    Found = Found || !Lines.empty();
    // Read before the recursion below, which moves R to other keys.
    const std::vector<std::string> Subs = Names(R, true);
    // When one value is asked for, keys without it are left out; otherwise each key visited gets
    // its block, even with no values.
    if (!One || !Lines.empty()) Out += "\n" + Path + "\n" + Lines;
    if (!A.Recurse) {
      if (!Lines.empty()) Out += "\n";
      if (!One)
        for (const std::string& N : Subs) Out += Path + "\\" + RegFile::Printable(N) + "\n";
      return;
    }
    for (const std::string& N : Subs) Block(Join(Sub, N));
  };
  R.BeginRead();  // one snapshot of the whole tree
  try {
    Block(K.Sub);
  } catch (...) {
    R.EndRead();
    throw;
  }
  R.EndRead();
  // Only a search for a value can end here; a key with no values is a normal result.
  if (One && !Found) throw ENotFound{};
  std::cout << Out;
}

void Add(const TArgs& A) {
  const TKeyArg K = ParseKey(A.Positional[0]);
  const uint32_t Type = TypeOf(A);
  const std::string Data = DataOf(Type, A.Data);
  TRegistry R;
  if (!R.OpenKey("\\" + K.Sub, true)) throw ERegistryException("Failed to create key " + K.Shown);
  // With none of these options the command only makes sure that the key exists.
  if (A.HasValue || A.DefaultValue || A.HasType || A.HasData) {
    const std::string Name = A.HasValue ? A.ValueName : "";
    if (R.ValueExists(Name) && !A.Force)
      Confirm("Value " + (Name.empty() ? std::string("(Default)") : Name) + " exists, overwrite(Yes/No)? ");
    R.WriteRawData(Name, Type, Data);
  }
  std::cout << DoneMessage << "\n";
}

void Delete(const TArgs& A) {
  const TKeyArg K = ParseKey(A.Positional[0]);
  TRegistry R;
  // The false keeps a missing key from being created just to delete from it.
  if (!R.OpenKey("\\" + K.Sub, false)) throw ENotFound{};
  if (A.AllValues) {
    if (!A.Force) Confirm("Delete all values under the registry key " + K.Shown + " (Yes/No)? ");
    // Deletes all the values as one step; a failure midway cancels the update and is passed on.
    R.BeginUpdate();
    try {
      // Names returns a finished list, so deleting values does not disturb the loop.
      for (const std::string& N : Names(R, false)) R.DeleteValue(N);
    } catch (...) {
      R.CancelUpdate();
      throw;
    }
    R.EndUpdate();
  } else if (A.HasValue || A.DefaultValue) {
    const std::string Name = A.HasValue ? A.ValueName : "";
    if (!R.ValueExists(Name)) throw ENotFound{};
    if (!A.Force) Confirm("Delete the registry value " + (Name.empty() ? std::string("(Default)") : Name) + " (Yes/No)? ");
    R.DeleteValue(Name);
  } else {
    if (K.Sub.empty()) throw Exception("The root key " + K.Shown + " cannot be deleted");
    if (!A.Force) Confirm("Permanently delete the registry key " + K.Shown + " (Yes/No)? ");
    // The key was opened to see that it exists; R lets go of it before deleting it.
    R.CloseKey();
    if (!R.DeleteKey("\\" + K.Sub)) throw ENotFound{};
  }
  std::cout << DoneMessage << "\n";
}

void Export(const TArgs& A) {
  const TKeyArg K = ParseKey(A.Positional[0]);
  const std::string& File = A.Positional[1];
  {
    // Only checks that the key is there, before any question about the file; RegStore::Export
    // opens a TRegistry of its own.
    TRegistry R;
    if (!R.OpenKeyReadOnly("\\" + K.Sub)) throw ENotFound{};
  }
  if (FileExists(File) && !A.Force) Confirm("File " + File + " already exists. Overwrite (Yes/No)? ");
  // The export is built in full before AtomicWriteFile is called, so when it raises, an existing
  // file is left as it was.
  ZorOS::AtomicWriteFile(File, RegStore::Export(K.Sub), 0644);
  std::cout << DoneMessage << "\n";
}

void Import(const TArgs& A) {
  const std::string& File = A.Positional[0];
  std::string Bytes;
  if (!ZorOS::ReadWholeFile(File, Bytes)) throw Exception("The file " + File + " does not exist");
  RegStore::Import(Bytes, File);
  std::cout << DoneMessage << "\n";
}

int Run(const std::vector<std::string>& Argv) {
  // Looked at before ParseArgs, which would refuse these words as unknown commands. They count
  // only as the first argument.
  if (!Argv.empty() && (Argv[0] == "--help" || Argv[0] == "-h" || Argv[0] == "/?")) {
    std::cout << HelpText;
    return 0;
  }
  if (!Argv.empty() && Argv[0] == "--version") {
    std::cout << "zorreg " ZORREG_VERSION " (ZorRegComp, generation " << ZOR_VCL_VERSION << ")\n";
    return 0;
  }
  const TArgs A = ParseArgs(Argv);
  // Needs an entry for each command in Commands: one that ParseArgs accepts but this table lacks
  // would do nothing and still return 0.
  static const struct {
    const char* Command;
    void (*Run)(const TArgs&);
  } Runs[] = {{"query", Query}, {"add", Add}, {"delete", Delete}, {"export", Export}, {"import", Import}};
  for (const auto& C : Runs)
    if (A.Command == C.Command) C.Run(A);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // EUsage derives from Exception, so its handler has to come first, or a wrong command line would
  // end with status 1. ENotFound has no base class and needs a handler of its own.
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsage& E) {
    std::cerr << "zorreg: " << RegFile::Printable(E.Message()) << "\nTry 'zorreg --help'.\n";
    return 2;
  } catch (const ENotFound&) {
    std::cerr << NotFoundMessage << "\n";
    return 1;
  } catch (const Exception& E) {
    std::cerr << "zorreg: " << RegFile::Printable(E.Message()) << "\n";
    return 1;
  } catch (const std::exception& E) {
    std::cerr << "zorreg: " << RegFile::Printable(E.what()) << "\n";
    return 1;
  }
}
