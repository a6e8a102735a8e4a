// IniFiles: INI file stores — sections of "name=value" entries in a text file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"

// NOTE: generation 4 has the abstract TCustomIniFile with virtual calls; generation 3 has only
// TIniFile, whose calls are its own and not virtual. ZOR_INI_ROOT names the class that declares
// the calls, so both generations share one declaration below and one set of typed calls.
#ifdef ZOR_GEN4
#define ZOR_INI_ROOT TCustomIniFile
#define ZOR_INI_VIRTUAL virtual
#define ZOR_INI_ABSTRACT = 0
#define ZOR_INI_OVERRIDE override
#else
#define ZOR_INI_ROOT TIniFile
#define ZOR_INI_VIRTUAL
#define ZOR_INI_ABSTRACT
#define ZOR_INI_OVERRIDE
#endif

struct TIniFileImpl;

// The calls every INI store offers: generation 4's TCustomIniFile, generation 3's TIniFile.
class ZOR_INI_ROOT : public TObject {
public:
  static const TMetaClass& StaticClass();
  const TMetaClass& ClassType() const override { return StaticClass(); }

  // The store on FileName, as given; nothing is read or created until the first call.
  explicit ZOR_INI_ROOT(const std::string& AFileName);
  ~ZOR_INI_ROOT() override;
  // The file name the store was created with.
  const std::string& FileName() const { return FFileName; }

  // The value of Ident in Section (its first entry, in the section's first copy); Default,
  // without its trailing spaces, when there is none. Section "" holds the lines above the
  // first section header.
  ZOR_INI_VIRTUAL std::string ReadString(const std::string& Section, const std::string& Ident,
                                         const std::string& Default) ZOR_INI_ABSTRACT;
  // The value ReadString gives for Ident in Section, as a view without a copy; false (and an
  // empty Value) when there is none. The view holds until the store's next call; off Windows,
  // where the store keeps what it parsed, inside a read block until the block ends or the
  // store is written.
  ZOR_INI_VIRTUAL bool ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value);
  // Stores Value so that a read gives it back as it is: a value with blanks around it or in
  // enclosing quotes is written in double quotes, any other as it is.
  // EIniFileException, with nothing written, for a section holding a line break, a name
  // that is empty, starts with '[' or ';' or holds '=' or a line break, a value holding a line
  // break (NUL counts as one).
  ZOR_INI_VIRTUAL void WriteString(const std::string& Section, const std::string& Ident,
                                   const std::string& Value) ZOR_INI_ABSTRACT;
  // Decimal or hex ("0x1F", "$1F") text; Default when absent, empty or not an integer.
  ZOR_INI_VIRTUAL int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
  ZOR_INI_VIRTUAL void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  // ReadInteger(...) != 0.
  ZOR_INI_VIRTUAL bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  // Writes "1" or "0".
  ZOR_INI_VIRTUAL void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Fills Strings with the names of Section, a name as often as it occurs, in file order
  // (cleared first). Names without a value, empty names and comments are not listed.
  ZOR_INI_VIRTUAL void ReadSection(const std::string& Section, TStrings* Strings) ZOR_INI_ABSTRACT;
  // Fills Strings with the names of all sections, every copy of one, in file order.
  ZOR_INI_VIRTUAL void ReadSections(TStrings* Strings) ZOR_INI_ABSTRACT;
  // Fills Strings with "name=value" for each name ReadSection lists, values as ReadString
  // gives them.
  ZOR_INI_VIRTUAL void ReadSectionValues(const std::string& Section, TStrings* Strings) ZOR_INI_ABSTRACT;
  // Removes the first copy of Section with all its lines; raises as WriteString does.
  ZOR_INI_VIRTUAL void EraseSection(const std::string& Section) ZOR_INI_ABSTRACT;
  // Removes the first entry of Ident from Section; raises as WriteString does.
  ZOR_INI_VIRTUAL void DeleteKey(const std::string& Section, const std::string& Ident) ZOR_INI_ABSTRACT;
  // True when Section holds at least one name.
  bool SectionExists(const std::string& Section);
  bool ValueExists(const std::string& Section, const std::string& Ident);
  // Brings the file up to date with what was written.
  ZOR_INI_VIRTUAL void UpdateFile();

  // Update blocks (they nest): writes inside one are held and reach the file as one atomic
  // step when the outermost block ends; reads inside one see the held writes. EndUpdate
  // raises EIniFileException when that step fails, and then nothing held is written.
  ZOR_INI_VIRTUAL void BeginUpdate();
  ZOR_INI_VIRTUAL void EndUpdate();
  // Ends an update block like EndUpdate, but when the outermost block ends this way every
  // write held since the outermost BeginUpdate is discarded: nothing of it reaches the file.
  // Cancelling an inner block dooms the whole block: its outermost end discards too. Never
  // raises. On Windows (the profile calls write at once) it only ends the block.
  ZOR_INI_VIRTUAL void CancelUpdate() noexcept;
  // Read blocks (they nest, and may sit inside an update block): reads inside one see one
  // version of the file, read once, without taking the write lock, so a reader never waits
  // for a writer in another process. Inside an update block they also see its held writes.
  // A write inside a read block that is not itself inside an update block raises
  // EIniFileException and writes nothing.
  ZOR_INI_VIRTUAL void BeginRead();
  ZOR_INI_VIRTUAL void EndRead() noexcept;
  // EndUpdate for paths that must not raise (destructors, unwinding): false on failure, with
  // the message in AError when it is given.
  bool TryEndUpdate(std::string* AError = nullptr) noexcept;

#ifdef ZOR_GEN3
  // How long a write waits for another process that holds the file's lock before it raises
  // EIniFileException, writing nothing (milliseconds, 5000 at first; negative: for ever).
  int LockTimeout() const;
  void SetLockTimeout(int AMilliseconds);
#endif

private:
  std::string FFileName;
#ifdef ZOR_GEN4
  std::string FValue;  // what ReadValue gave last, for a store that only answers ReadString
#endif
#ifdef ZOR_GEN3
  std::unique_ptr<TIniFileImpl> FImpl;
#endif
};

#ifdef ZOR_GEN4
// The INI store on a real file (on Windows through the profile calls).
class TIniFile : public TCustomIniFile {
public:
  static const TMetaClass& StaticClass();
  const TMetaClass& ClassType() const override { return StaticClass(); }

  explicit TIniFile(const std::string& AFileName);
  ~TIniFile() override;
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  bool ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const std::string& Section, TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  void UpdateFile() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void CancelUpdate() noexcept override;
  void BeginRead() override;
  void EndRead() noexcept override;
  // How long a write waits for another process that holds the file's lock before it raises
  // EIniFileException, writing nothing (milliseconds, 5000 at first; negative: for ever).
  int LockTimeout() const;
  void SetLockTimeout(int AMilliseconds);

private:
  std::unique_ptr<TIniFileImpl> FImpl;
};

// A class reference: makes a store of the class it was taken from,
// as CreateIniFile<TIniFile> makes a TIniFile. The caller owns the result.
using TCustomIniFileClass = TCustomIniFile* (*)(const std::string& FileName);
template <class T>
TCustomIniFile* CreateIniFile(const std::string& FileName) {
  return new T(FileName);
}
#endif
