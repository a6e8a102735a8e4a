// ZorRegCo, private: what the unit's sources share — the store block and the class table.
#pragma once

#include <string>

#include "runtime/ZorRegCo.h"

// An update block on the component's open store for the length of one Load or Save: the
// writes inside it are committed as one step by Close, reads see one snapshot.
class TZorStoreBlock {
public:
  explicit TZorStoreBlock(TZorRegComp& AComp);
  // Closes the block if Close did not run (an exception is passing): commits what was
  // written, and lets the passing exception win over a failing commit.
  ~TZorStoreBlock();
  TZorStoreBlock(const TZorStoreBlock&) = delete;
  TZorStoreBlock& operator=(const TZorStoreBlock&) = delete;
  // Commits; a failing commit raises.
  void Close();

  // Opens and closes one block on whatever store AComp has open.
  static void Begin(TZorRegComp& AComp);
  static void End(TZorRegComp& AComp);

private:
  TZorRegComp& FComp;
  bool FOpen = false;
};

// One class whose state the component keeps: how its values are written and read back.
struct TZorClassEntry {
  const TMetaClass& (*ClassOf)();
  void (*Save)(TZorRegComp& AComp, TComponent* AComponent);
  void (*Load)(TZorRegComp& AComp, TComponent* AComponent);
};

// The first entry of the class table that AComponent belongs to, in the table's order;
// nullptr for a class outside it (and for nullptr).
const TZorClassEntry* FindClassEntry(const TComponent* AComponent);
