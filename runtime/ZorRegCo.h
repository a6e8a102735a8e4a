// ZorRegCo: TZorRegComp, the component that keeps the state of a form's components between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Classes.h"

class TCustomForm;
class TRegIniFile;
struct TZorClassEntry;
#ifdef ZOR_GEN4
class TCustomIniFile;
// The INI store as the component holds it: the class whose virtual calls it makes.
using TZorIniStore = TCustomIniFile;
#else
class TIniFile;
using TZorIniStore = TIniFile;
#endif

// Where the component keeps its values.
enum TZorRegType : uint8_t { rtRegistry, rtIniFile };
ZOR_DECLARE_ENUM(TZorRegType);

// The folder put in front of the INI file's name.
enum TZorFilePath : uint8_t { fpNone, fpExePath, fpWindowsPath, fpTempPath };
ZOR_DECLARE_ENUM(TZorFilePath);

// The component list: names of the owner form's components (or of the form itself); each
// object slot holds the component the last binding pass found under that name, or nullptr.
// A class of its own so that the IDE can give it a property editor.
class TZorCompList : public TStringList {
  ZOR_CLASS(TZorCompList)
  TZorCompList() = default;
  // Counts the list's changes: any entry's text or object set, an entry added, moved or
  // removed.
  unsigned Changes() const { return FChanges; }

protected:
  void Changing() override;

private:
  unsigned FChanges = 0;
};

// The text of one list value while one call builds or takes it apart: fields separated by
// commas, a comma inside a field written "\," and a backslash "\\". Reads take fields from
// the front; a cursor makes reading n fields cost the text's length once.
class TZorListText {
public:
  TZorListText() = default;
  explicit TZorListText(std::string AText) : FText(std::move(AText)) {}

  // Empties the text (before a list is built).
  void Clear();
  // Makes AText the text to read from (before a list is taken apart).
  void Assign(std::string AText);
  // What is left of the text: the whole list after appending, the unread rest after reads.
  std::string_view Text() const { return std::string_view(FText).substr(FPos); }
  bool Empty() const { return FPos >= FText.size(); }

  // Appends one text item; AFirst (true for the item at index 0 only) leaves out the comma.
  void AppendListText(std::string_view AItem, bool AFirst);
  // Appends one integer, with a comma before it unless the text is empty.
  void AppendListInteger(int32_t AItem);
  // Takes the next field off the front; ADefault only when the text is already empty.
  // Raises Exception "Badly formatted ZorRegIni string" on a trailing backslash.
  std::string NextListField(const std::string& ADefault);
  // Takes the next field as an integer (StrToInt); ADefault when the text is empty. A field
  // that is no integer, an empty one included, raises EConvertError.
  int32_t NextListInteger(int32_t ADefault);

private:
  void Compact();
  std::string FText;
  size_t FPos = 0;
};

// The persistence component. Dropped on a form, it restores the listed components (and the
// form itself) from the registry or an INI file when the form has been read, and writes them
// back whenever the application calls Save.
class TZorRegComp : public TComponent {
  ZOR_CLASS(TZorRegComp)
  // Joins AOwner, which must be a form: any other owner (nullptr included) raises Exception
  // "Owner must be a form".
  explicit TZorRegComp(TComponent* AOwner);
  ~TZorRegComp() override;

  // Restores every listed component from the store, then fires OnLoad. A stored value that
  // cannot be read raises (the component keeps the state it had).
  void Load();
  // Writes every listed component to the store as one commit, then fires OnSave. When Save
  // raises, nothing of it reaches a store that has transactions.
  void Save();
  // Replaces the text of each bound entry by its component's present name (follows renames).
  void UpdateList();

  // After the form has been read: binds the list and, at run time, opens the store and loads.
  // NOTE: this Load does not raise for a component whose values cannot be read: that one keeps
  // its state, the rest are restored, OnLoad fires, and each failure goes to
  // Application->HandleException with a message naming the component, the value, the store
  // and the text found.
  void Loaded() override;
  // Drops the list's entries of a component that is going away.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TZorRegComp);

  // Whether the state of AComponent's class can be kept.
  virtual bool AllowComponent(TComponent* AComponent);

  // ---- typed values in the component's own Section of the store
  // The value AName of the component's Section; ADefault when it is absent. Every value
  // operation raises Exception "TZorRegComp: Registry not enabled" while Enabled is off.
  std::string ReadString(const std::string& AName, const std::string& ADefault);
  // Stores AValue as the value AName of the component's Section.
  void WriteString(const std::string& AName, const std::string& AValue);
  // As ReadString, for an integer.
  int32_t ReadInteger(const std::string& AName, int32_t ADefault);
  // As WriteString, for an integer.
  void WriteInteger(const std::string& AName, int32_t AValue);
  // As ReadString, for a boolean (stored as 1 or 0).
  bool ReadBool(const std::string& AName, bool ADefault);
  // As WriteString, for a boolean.
  void WriteBool(const std::string& AName, bool AValue);
  // Every section of the store, not only the component's own.
  void ReadSections(TStrings* AStrings);
  // The name=value entries of the component's own section.
  void ReadSectionValues(TStrings* AStrings);
  // Removes the component's own section with all its values.
  void EraseSection();
  // Binary data (registry only): gives the number of bytes read, 0 when nothing is stored.
  int32_t ReadBinaryData(const std::string& AName, void* ABuffer, int32_t ABufSize);
  // Stores ABufSize bytes as the value AName (registry only).
  void WriteBinaryData(const std::string& AName, const void* ABuffer, int32_t ABufSize);
  // Batches of typed writes on either store (they nest): the writes are held and reach the
  // store in one commit when the outermost EndUpdate runs. EndUpdate closes the block also
  // when that commit fails (and raises); a store closed meanwhile (a setting changed) commits
  // what it held, and the batch goes on in the new store.
  void BeginUpdate();
  void EndUpdate();

  // ---- published properties
  // Whether Loaded restores the listed components.
  bool Autoload() const { return FAutoload; }
  void SetAutoload(bool AValue) { FAutoload = AValue; }
  using TComponent::Components;
  // The component list (owned): names of the components kept, the form's own name included.
  TZorCompList* Components() const { return FComponents.get(); }
  // Copies the texts of AValue; the entries are bound afresh by name.
  void SetList(TStrings* AValue);
  // The master switch of every access to the store.
  bool Enabled() const { return FEnabled; }
  // A change closes the store; switching on does not open it again.
  void SetEnabled(bool AValue);
  // The INI file's name; writing it reopens an INI store, even with the same name.
  const std::string& Filename() const { return FFilename; }
  void SetFilename(const std::string& AValue);
  // The INI file's folder; a change reopens an INI store.
  TZorFilePath FilePath() const { return FFilePath; }
  void SetFilePath(TZorFilePath AValue);
  // The registry key under the current user; writing it reopens a registry store.
  const std::string& RegName() const { return FRegName; }
  void SetRegName(const std::string& AValue);
  // The kind of store; a change closes the old one and opens the new kind.
  TZorRegType RegType() const { return FRegType; }
  void SetRegType(TZorRegType AValue);
  // The section every value goes to; a new one counts from the next access and reopens nothing.
  // In the registry it is always a key below RegName: backslashes at its ends (or doubled)
  // lead nowhere else.
  const std::string& Section() const { return FSection; }
  void SetSection(const std::string& AValue);
  // Fired at the end of Load and of Save (after the commit), with this component as Sender.
  TNotifyEvent OnLoad;
  TNotifyEvent OnSave;

  // ---- the store
  // The open registry store, or nullptr.
  TRegIniFile* RegIniFile() const { return FRegIniFile.get(); }
  // The open INI store, or nullptr.
  TZorIniStore* IniFile() const { return FIniFile.get(); }
  // The INI file the present settings name: the FilePath folder, then Filename.
  std::string IniFileName() const;
  // Where the values of the present settings live, as a message names it: the registry key
  // (`HKEY_CURRENT_USER\RegName\Section`) or the INI section and file.
  std::string StoreName() const;
  // The size of the transfer buffer through which a database grid's columns pass.
  static constexpr int32_t MaxColumnData = 10240;

protected:
  // Reads AComponent's state from the store and applies it; a class outside the table is
  // left alone. NOTE: Load calls it inside the store's read block, where a write raises
  // unless a batch (BeginUpdate) is open.
  virtual void LoadComponent(TComponent* AComponent);
  // Writes AComponent's state to the store.
  virtual void SaveComponent(TComponent* AComponent);

  // Closes the store and opens one from the present settings (never in the form designer).
  void OpenIni();
  // Frees the open store; the writes of a Save in progress are committed first.
  void CloseIni();
  // Raises Exception "TZorRegComp: Registry not enabled" when Enabled is off.
  void CheckEnabled() const;

private:
  friend class TZorStoreBlock;
  friend struct TZorValues;
  struct TLoadTrace;
  void ListChanged(TObject* Sender);
  void SetObjects();
  void ClearObjects();
  [[noreturn]] void NotEnabled() const;
  // Before a store access: CheckEnabled, then open the store if none of the present kind is.
  void NeedStore() {
    if (!FEnabled || (FRegType == rtRegistry && !FRegIniFile) || (FRegType == rtIniFile && !FIniFile)) OpenStore();
  }
  // NeedStore's part when the store is missing or the component is off.
  void OpenStore();
  // The owner that Load and Save look names up in; raises when the component has none.
  TComponent* NeedOwner() const;
  // Load; with AReport a component that fails is reported and passed over.
  void LoadList(bool AReport);
  void ReportLoadFailure(TComponent* AComponent, const Exception& E);
  // The setter's part: reopen now, or (while the form is read) leave it to Loaded.
  void SettingChanged();
  // The class table's entry for AComponent's class, looked up once per class.
  const TZorClassEntry* ClassEntry(const TComponent* AComponent);
  // One entry of the list as Load last found it: what the walk needs of it without asking
  // the list, the owner and the class table again.
  struct TWalkEntry {
    std::string Name;                      // the entry's text
    TComponent* Bound = nullptr;           // its object slot
    const TZorClassEntry* Class = nullptr; // the class table's entry for Bound's class
    bool Root = false;                     // the text is the owner's name
  };
  // Calls AVisit for the component each entry names, in list order (see Target).
  template <class F>
  void WalkList(TComponent* ARoot, F AVisit);
  // Whether FWalk is the list as it is now, for owner ARoot; NoteWalk makes it so.
  bool WalkNoted(const TComponent* ARoot) const;
  void NoteWalk(TComponent* ARoot);
  // Notes the value a read is about, and what the store held if known, for the report of a
  // failing automatic Load.
  void TraceRead(const std::string& AName) {
    if (FTrace) NoteRead(AName, nullptr);
  }
  void TraceRead(const std::string& AName, std::string_view AText) {
    if (FTrace) NoteRead(AName, &AText);
  }
  void NoteRead(const std::string& AName, const std::string_view* AText);

  bool FAutoload = true;
  bool FEnabled = true;
  TZorRegType FRegType = rtRegistry;
  std::string FRegName;
  std::string FSection;
  std::string FFilename;
  TZorFilePath FFilePath = fpNone;
  std::unique_ptr<TZorCompList> FComponents;
  bool FUpdatingList = false;
  std::unique_ptr<TRegIniFile> FRegIniFile;
  std::unique_ptr<TZorIniStore> FIniFile;
  std::string FSectionKey;      // Section as a key path below RegName
  // The blocks open on the present store, innermost last: their kind and their number.
  std::vector<std::pair<uint8_t, unsigned>> FBlocks;
  unsigned FBlockSerial = 0;  // the number of the last block opened
  int FUpdateDepth = 0;          // BeginUpdate calls not yet ended
  TLoadTrace* FTrace = nullptr;  // set while the automatic Load walks the list
  std::unordered_map<const TMetaClass*, const TZorClassEntry*> FClassEntries;
  // The list as Load last walked it: valid while the list's Changes, the owner and its name
  // are those noted.
  std::vector<TWalkEntry> FWalk;
  unsigned FWalkChanges = 0;
  TComponent* FWalkRoot = nullptr;
  std::string FWalkRootName;
  // While the walk visits a bound component: it and its class's entry, for ClassEntry.
  const TComponent* FVisited = nullptr;
  const TZorClassEntry* FVisitedClass = nullptr;
  std::string FValueText;  // a registry value's text while a read hands it on as a view
  std::string FTextRoom;   // room for stored texts on their way to a setter
};
