// RegStore: .reg files to and from the current user's registry.
#include "tools/zorreg/RegStore.h"

#include <functional>

#include "platform/vcl/Registry.h"
#include "tools/zorreg/RegFile.h"

namespace RegStore {
namespace {

std::string LineOf(const std::string& File, const RegFile::TKey& Key) {
  return File + ", line " + std::to_string(Key.Line) + ": ";
}

// The part of a key path of a .reg file below HKEY_CURRENT_USER.
std::string SubOfFileKey(const RegFile::TKey& Key, const std::string& File) {
  const size_t Slash = Key.Path.find('\\');
  const std::string Root = Key.Path.substr(0, Slash);
  if (!SameText(Root, "HKEY_CURRENT_USER") && !SameText(Root, "HKCU"))
    throw Exception(LineOf(File, Key) + "only keys of HKEY_CURRENT_USER can be imported: " + Key.Path);
  const std::string Sub = Slash == std::string::npos ? "" : Key.Path.substr(Slash + 1);
  if (Key.Delete && Sub.find_first_not_of('\\') == std::string::npos)
    throw Exception(LineOf(File, Key) + "the root key cannot be deleted");
  return Sub;
}

}  // namespace

std::string FullPath(const std::string& Sub) { return Sub.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + Sub; }

std::string Join(const std::string& Sub, const std::string& Name) { return Sub.empty() ? Name : Sub + "\\" + Name; }

std::vector<std::string> Names(TRegistry& R, bool Keys) {
  TStringList L;
  if (Keys) R.GetKeyNames(&L);
  else R.GetValueNames(&L);
  std::vector<std::string> V;
  for (int I = 0; I < L.Count(); ++I) V.push_back(L.Strings(I));
  return V;
}

std::string Export(const std::string& Sub) {
  std::string Out = RegFile::Header();
  TRegistry R;
  R.BeginRead();  // one snapshot of the whole tree
  try {
    const std::function<void(const std::string&)> Write = [&](const std::string& Key) {
      R.OpenKeyReadOnly("\\" + Key);
      std::vector<RegFile::TValue> Values;
      for (const std::string& N : Names(R, false)) {
        RegFile::TValue V;
        V.Name = N;
        R.ReadRawData(N, V.Type, V.Data);
        Values.push_back(std::move(V));
      }
      Out += RegFile::FormatKey(FullPath(Key), Values);
      for (const std::string& N : Names(R, true)) Write(Join(Key, N));
    };
    Write(Sub);
  } catch (...) {
    R.EndRead();
    throw;
  }
  R.EndRead();
  return RegFile::FileOf(Out);
}

void Import(const std::string& Bytes, const std::string& FileName) {
  const std::vector<RegFile::TKey> Keys = RegFile::Parse(Bytes, FileName);
  // NOTE: everything that can be checked is checked before the first write: on Windows the
  // registry has no transactions, so only a failure of the store itself can come midway.
  std::vector<std::string> Subs;
  for (const RegFile::TKey& Key : Keys) Subs.push_back(SubOfFileKey(Key, FileName));
  TRegistry R;
  R.BeginUpdate();  // the whole file as one step
  try {
    for (size_t I = 0; I < Keys.size(); ++I) {
      const RegFile::TKey& Key = Keys[I];
      R.CloseKey();
      if (Key.Delete) {
        R.DeleteKey("\\" + Subs[I]);
        continue;
      }
      try {
        if (!R.OpenKey("\\" + Subs[I], true)) throw ERegistryException("failed to create the key " + Key.Path);
        for (const RegFile::TValue& V : Key.Values) {
          if (V.Delete) R.DeleteValue(V.Name);
          else R.WriteRawData(V.Name, V.Type, V.Data);
        }
      } catch (const Exception& E) {
        throw ERegistryException(LineOf(FileName, Key) + E.Message());
      }
    }
  } catch (...) {
    R.CancelUpdate();
    throw;
  }
  R.EndUpdate();
}

}  // namespace RegStore
