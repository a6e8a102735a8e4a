// ZorRegCo, private: what the unit's sources share — store blocks, strict reads, the class table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/ZorRegCo.h"

// One block on the component's open store: a read block (Load: one snapshot, no write lock),
// an update block (Save: the writes commit as one step) or a batch (BeginUpdate/EndUpdate).
// A block whose store was closed meanwhile ends with it and is not ended again.
class TZorStoreBlock {
public:
  enum TKind : uint8_t { bkRead, bkUpdate, bkBatch };

  TZorStoreBlock(TZorRegComp& AComp, TKind AKind);
  // Ends the block if Close did not run (an exception is passing): an update block then
  // discards what it held, so that a Save that raises leaves the store as it was.
  ~TZorStoreBlock();
  TZorStoreBlock(const TZorStoreBlock&) = delete;
  TZorStoreBlock& operator=(const TZorStoreBlock&) = delete;
  // Ends the block; an update block commits, and a failing commit raises.
  void Close();

  // Opens a block of AKind on whatever store AComp has open; gives its number, 0 when there
  // is no store.
  static unsigned Begin(TZorRegComp& AComp, TKind AKind);
  // Ends block AId if it is still open on AComp's store: an update block commits (ACommit) or
  // discards what it held. Nothing happens for a block whose store was closed meanwhile.
  static void End(TZorRegComp& AComp, unsigned AId, bool ACommit);
  // Ends every block of AComp's store, innermost first, committing; the first failure raises
  // after all are ended.
  static void EndAll(TZorRegComp& AComp);

private:
  TZorRegComp& FComp;
  unsigned FId = 0;
};

// The strict reads of stored state: what a control is restored from must be what was saved,
// so a value that does not convert raises instead of giving the default.
struct TZorValues {
  // The text stored under AName in the component's section, as a view without a copy where
  // the store gives one; false (and an empty AValue) when no value is stored. The view holds
  // until the next read.
  static bool View(TZorRegComp& R, const std::string& AName, std::string_view& AValue);
  // The text stored under AName in the component's section; nothing when no value is stored.
  static std::optional<std::string> Text(TZorRegComp& R, const std::string& AName);
  // The integer stored under AName (decimal or hex text; in the registry also a 32-bit
  // value); nothing when none is stored. EConvertError for any other text, "" included.
  static std::optional<int32_t> StoredInteger(TZorRegComp& R, const std::string& AName);
  // The stored integer, or ADefault when none is stored.
  static int32_t Integer(TZorRegComp& R, const std::string& AName, int32_t ADefault);
  // An integer, true when not 0.
  static bool Bool(TZorRegComp& R, const std::string& AName, bool ADefault);
  // Calls ASet with AText as a string whose room the component keeps from call to call, so
  // that handing a stored text to a setter makes none. NOTE: the room is taken out meanwhile:
  // a setter that reads the store again gets room of its own.
  template <class F>
  static void AsString(TZorRegComp& R, std::string_view AText, F ASet) {
    std::string S = std::move(R.FTextRoom);
    S.assign(AText);
    ASet(static_cast<const std::string&>(S));
    R.FTextRoom = std::move(S);
  }
};

// The value the automatic Load read last for the component it is restoring.
struct TZorRegComp::TLoadTrace {
  std::string Name;   // the value name; "" before the first read
  std::string Found;  // what the store held, as the report quotes it; "" when unknown
};

// One class whose state the component keeps: how its values are written and read back.
struct TZorClassEntry {
  const TMetaClass& (*ClassOf)();
  void (*Save)(TZorRegComp& AComp, TComponent* AComponent);
  void (*Load)(TZorRegComp& AComp, TComponent* AComponent);
  // Asks for the memory (outside the component) that its values come from, ahead of its
  // visit; nullptr when there is none.
  void (*Fetch)(const TComponent* AComponent) = nullptr;
};

// The first entry of the class table that AClass belongs to, in the table's order; nullptr
// for a class outside it.
const TZorClassEntry* FindClassEntry(const TMetaClass& AClass);
