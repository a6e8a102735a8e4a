// WSKinds (private to the widget sets): the table of kinds a widget set makes peers for, filled
// at load time by the widget set's registration macro, and the guard its peers' setters hold.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ws/WSControls.h"

namespace ZorWS {

using TPeerFactory = std::unique_ptr<TWSControl> (*)(const TWSCreateParams&);

// One kind in the table of the widget set tagged Set; the kinds form a list, last registered
// first, built while the widget set's code is loaded.
template <class Set>
struct TPeerKind {
  TPeerKind(const char* AName, TPeerFactory AMake) : Name(AName), Make(AMake), Next(Head()) { Head() = this; }
  TPeerKind(const TPeerKind&) = delete;
  TPeerKind& operator=(const TPeerKind&) = delete;

  const char* Name;
  TPeerFactory Make;
  const TPeerKind* Next;

  static const TPeerKind*& Head() {
    static const TPeerKind* First = nullptr;
    return First;
  }
  // The widget set's kinds by name.
  static std::map<std::string, TPeerFactory> Table() {
    std::map<std::string, TPeerFactory> T;
    for (const TPeerKind* K = Head(); K; K = K->Next) T.emplace(K->Name, K->Make);
    return T;
  }
};

// Registers the peer class Class for the kind named Kind ("TCustomEdit") in the table of the
// widget set tagged Set.
#define ZOR_WS_PEER(Set, Kind, Class)                                                                 \
  static const ::ZorWS::TPeerKind<Set> ZorWSKind_##Class(Kind, [](const ::ZorWS::TWSCreateParams& P) \
                                                              -> std::unique_ptr<::ZorWS::TWSControl> { \
    return std::make_unique<Class>(P);                                                              \
  })

// Sets a flag for a scope: changes made through the peer's setters, which must not be
// reported back as the user's.
class TQuiet {
public:
  explicit TQuiet(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
  ~TQuiet() { FFlag = FOld; }
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

private:
  bool& FFlag;
  bool FOld;
};

}  // namespace ZorWS
