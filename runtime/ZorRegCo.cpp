// ZorRegCo: TZorRegComp's life cycle, its component list and the Load and Save drivers.
#include "runtime/ZorRegCo.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/vcl/Forms.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "runtime/ZorRegCoImpl.h"

ZOR_IMPLEMENT_ENUM(TZorRegType, "rtRegistry", "rtIniFile")
ZOR_IMPLEMENT_ENUM(TZorFilePath, "fpNone", "fpExePath", "fpWindowsPath", "fpTempPath")

ZOR_IMPLEMENT_CLASS(TZorCompList, TStringList) {}

void TZorCompList::Changing() {
  ++FChanges;
  TStringList::Changing();
}

ZOR_IMPLEMENT_CLASS(TZorRegComp, TComponent) {
  b.Bool("Autoload", &TZorRegComp::Autoload, &TZorRegComp::SetAutoload, true);
  b.Object<TZorCompList>("Components", [](TZorRegComp& C) { return C.Components(); },
                         &TZorRegComp::SetList);
  b.Bool("Enabled", &TZorRegComp::Enabled, &TZorRegComp::SetEnabled, true);
#ifdef ZOR_GEN4
  b.Str("Filename", &TZorRegComp::Filename, &TZorRegComp::SetFilename, "TFileName");
#else
  b.Str("Filename", &TZorRegComp::Filename, &TZorRegComp::SetFilename, "string");
#endif
  b.Enum<TZorFilePath>("FilePath", &TZorRegComp::FilePath, &TZorRegComp::SetFilePath);
  b.Str("RegName", &TZorRegComp::RegName, &TZorRegComp::SetRegName);
  b.Enum<TZorRegType>("RegType", &TZorRegComp::RegType, &TZorRegComp::SetRegType);
  b.Str("Section", &TZorRegComp::Section, &TZorRegComp::SetSection);
  b.Event("OnLoad", &TZorRegComp::OnLoad);
  b.Event("OnSave", &TZorRegComp::OnSave);
}

// ------------------------------------------------------------------ construction, destruction

TZorRegComp::TZorRegComp(TComponent* AOwner) : TComponent(AOwner) {
  FAutoload = true;
  FEnabled = true;
  // NOTE: raised after joining the owner; the base destructor then takes the half-made
  // component out of it again.
  auto* OwnerForm = dynamic_cast<TCustomForm*>(AOwner);
  if (!OwnerForm) throw Exception("Owner must be a form");
  FComponents = std::make_unique<TZorCompList>();
  FComponents->OnChange = TNotifyEvent(this, &TZorRegComp::ListChanged);
  FComponents->Add(OwnerForm->Name());
  FRegName = "Software\\ZOR";
  SetSection("Test");
}

TZorRegComp::~TZorRegComp() {
  FComponents.reset();
  try {
    CloseIni();
  } catch (...) {
    // A destructor has nowhere to report a failing close.
  }
}

void TZorRegComp::Loaded() {
  TComponent::Loaded();
  SetObjects();
  if (HasState(csDesigning)) return;
  if (!FEnabled) return;
  OpenIni();
  if (FAutoload) LoadList(true);
}

// ------------------------------------------------------------------ the component list

void TZorRegComp::ListChanged(TObject* Sender) {
  (void)Sender;
  if (!FUpdatingList) SetObjects();
}

namespace {
// Runs AChange on AList inside one update block with the re-entry guard set; the block is
// closed and the guard cleared however AChange ends.
template <class F>
void GuardedUpdate(TZorCompList& AList, bool& AGuard, F AChange) {
  AGuard = true;
  AList.BeginUpdate();
  try {
    AChange();
  } catch (...) {
    AList.EndUpdate();
    AGuard = false;
    throw;
  }
  // NOTE: the change notice of this EndUpdate meets the guard still set: no second pass.
  AList.EndUpdate();
  AGuard = false;
}
}  // namespace

// NOTE: names are bound in the present owner, which need not be the form the component was
// made on: that one may be gone.
void TZorRegComp::SetObjects() {
  TZorCompList& List = *FComponents;
  GuardedUpdate(List, FUpdatingList, [&] {
    TComponent* Root = Owner();
    const int Count = List.Count();
    for (int I = 0; I < Count; ++I) List.SetObjects(I, Root ? Root->FindComponent(List.Strings(I)) : nullptr);
  });
  NeedOwner();
}

void TZorRegComp::ClearObjects() {
  TZorCompList& List = *FComponents;
  GuardedUpdate(List, FUpdatingList, [&] {
    for (int I = 0; I < List.Count(); ++I) List.SetObjects(I, nullptr);
  });
}

void TZorRegComp::UpdateList() {
  TZorCompList& List = *FComponents;
  GuardedUpdate(List, FUpdatingList, [&] {
    for (int I = 0; I < List.Count(); ++I)
      if (auto* C = dynamic_cast<TComponent*>(List.Objects(I))) List.SetStrings(I, C->Name());
  });
}

void TZorRegComp::SetList(TStrings* AValue) { FComponents->Assign(AValue); }

void TZorRegComp::Notification(TComponent* AComponent, TOperation Operation) {
  if (FComponents && Operation == opRemove && AComponent == this) {
    // Leaving the owner: its components no longer tell this one when they go.
    ClearObjects();
  } else if (FComponents && Operation == opRemove && AComponent) {
    // NOTE: every entry bound to the component or bearing its name goes, however often it is
    // listed: each deletion's binding pass binds the remaining copies to it again.
    TZorCompList& List = *FComponents;
    const std::string& Name = AComponent->Name();
    for (;;) {
      int I = List.IndexOfObject(AComponent);
      if (I < 0 && !Name.empty()) I = List.IndexOf(Name);
      if (I < 0) break;
      List.Delete(I);
    }
  }
  TComponent::Notification(AComponent, Operation);
}

// ------------------------------------------------------------------ the switch

void TZorRegComp::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  CloseIni();
}

void TZorRegComp::CheckEnabled() const {
  if (!FEnabled) NotEnabled();
}

void TZorRegComp::NotEnabled() const { throw Exception("TZorRegComp: Registry not enabled"); }

TComponent* TZorRegComp::NeedOwner() const {
  if (!Owner()) throw Exception("TZorRegComp: Component has no owner");
  return Owner();
}

// ------------------------------------------------------------------ Load and Save

namespace {
// The component an entry names: the owner itself for its own name, else the component the
// binding pass found (while it still bears that name), else the owner's component of that name.
TComponent* Target(TComponent* ARoot, const std::string& AName, TObject* ABound) {
  if (SameText(ARoot->Name(), AName)) return ARoot;
  // NOTE: a bound component is owned by ARoot: the removal notices take entries out before
  // one goes, and leaving the owner clears every binding.
  auto* Bound = static_cast<TComponent*>(ABound);
  if (Bound && (Bound->Name() == AName || SameText(Bound->Name(), AName))) return Bound;
  return ARoot->FindComponent(AName);
}

// Asks for the memory of a component bound a few entries ahead, so that it is in the cache by
// the time it is visited. NOTE: with thousands of components every first touch of one (its
// name, then the fields its class's values come from) was a wait for memory, and that wait,
// not the work, was most of a Load's time. A prefetch never faults; about a control's size is
// fetched.
void PrefetchComponent(const TObject* AObject) {
  constexpr uintptr_t Bytes = 768, Line = 64;
  const auto Start = reinterpret_cast<uintptr_t>(AObject);
#pragma GCC unroll 16
  for (uintptr_t Offset = 0; Offset < Bytes; Offset += Line) __builtin_prefetch(reinterpret_cast<const void*>(Start + Offset));
}

// Equal texts. NOTE: a plain loop: names are short, and a call to memcmp costs more there.
bool SameBytes(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I]) return false;
  return true;
}
}  // namespace

inline bool TZorRegComp::WalkNoted(const TComponent* ARoot) const {
  return FWalkChanges == FComponents->Changes() && FWalkRoot == ARoot && SameBytes(FWalkRootName, ARoot->Name()) &&
         FWalk.size() == static_cast<size_t>(FComponents->Count());
}

void TZorRegComp::NoteWalk(TComponent* ARoot) {
  TZorCompList& List = *FComponents;
  FWalk.resize(static_cast<size_t>(List.Count()));
  for (int I = 0; I < List.Count(); ++I) {
    TWalkEntry& W = FWalk[static_cast<size_t>(I)];
    W.Name = List.Strings(I);
    W.Bound = static_cast<TComponent*>(List.Objects(I));
    W.Root = SameText(ARoot->Name(), W.Name);
    W.Class = W.Bound ? ClassEntry(W.Bound) : nullptr;
  }
  FWalkChanges = List.Changes();
  FWalkRoot = ARoot;
  FWalkRootName = ARoot->Name();
}

// NOTE: the walk takes each entry from FWalk while the list, the owner and its name stay as
// noted, and a bound component still bears its entry's name; whatever changes (a visit may
// destroy, rename or make components, or change the list) is asked for afresh, as Target says.
template <class F>
void TZorRegComp::WalkList(TComponent* ARoot, F AVisit) {
  TZorCompList& List = *FComponents;
  constexpr int Ahead = 8, Near = 4;
  const int Count = List.Count();
  for (int I = 0; I < Count && I < List.Count(); ++I) {
    if (!WalkNoted(ARoot)) {
      if (I + Ahead < List.Count())
        if (const TObject* Next = List.Objects(I + Ahead)) PrefetchComponent(Next);
      if (TComponent* C = Target(ARoot, List.Strings(I), List.Objects(I))) AVisit(C);
      continue;
    }
    // NOTE: what a component's class reads beyond it (an edit's text) is asked for later than
    // the component, which must be in the cache by then to tell where that is.
    if (static_cast<size_t>(I + Ahead) < FWalk.size())
      if (const TObject* Next = FWalk[static_cast<size_t>(I + Ahead)].Bound) PrefetchComponent(Next);
    if (static_cast<size_t>(I + Near) < FWalk.size())
      if (const TWalkEntry& N = FWalk[static_cast<size_t>(I + Near)]; N.Bound && N.Class && N.Class->Fetch) N.Class->Fetch(N.Bound);
    const TWalkEntry& W = FWalk[static_cast<size_t>(I)];
    if (W.Root) {
      AVisit(ARoot);
      continue;
    }
    if (!W.Bound || !SameBytes(W.Bound->Name(), W.Name)) {
      if (TComponent* C = Target(ARoot, W.Name, W.Bound)) AVisit(C);
      continue;
    }
    FVisited = W.Bound;
    FVisitedClass = W.Class;
    try {
      AVisit(W.Bound);
    } catch (...) {
      FVisited = nullptr;
      throw;
    }
    FVisited = nullptr;
  }
}

void TZorRegComp::Load() { LoadList(false); }

void TZorRegComp::LoadList(bool AReport) {
  CheckEnabled();
  TComponent* Root = NeedOwner();
  NeedStore();
  TZorStoreBlock Block(*this, TZorStoreBlock::bkRead);
  if (!WalkNoted(Root)) NoteWalk(Root);
  if (!AReport) {
    WalkList(Root, [this](TComponent* C) { LoadComponent(C); });
  } else {
    TLoadTrace Trace;
    FTrace = &Trace;
    try {
      WalkList(Root, [&](TComponent* C) {
        // NOTE: emptied, not made anew, so that its room serves every component.
        Trace.Name.clear();
        Trace.Found.clear();
        try {
          LoadComponent(C);
        } catch (const Exception& E) {
          ReportLoadFailure(C, E);
        }
      });
    } catch (...) {
      FTrace = nullptr;
      throw;
    }
    FTrace = nullptr;
  }
  Block.Close();
  if (OnLoad) OnLoad(this);
}

void TZorRegComp::ReportLoadFailure(TComponent* AComponent, const Exception& E) {
  std::string Message = "TZorRegComp: " + AComponent->Name() + " not restored: ";
  if (FTrace->Name.empty()) Message += StoreName();
  else Message += "value '" + FTrace->Name + "' in " + StoreName();
  if (!FTrace->Found.empty()) Message += " holds " + FTrace->Found;
  Message += ": " + E.Message();
  try {
    throw Exception(Message);
  } catch (const Exception&) {
    if (!Application) throw;
    Application->HandleException(this);
  }
}

void TZorRegComp::NoteRead(const std::string& AName, const std::string_view* AText) {
  FTrace->Name = AName;
  FTrace->Found.clear();
  if (AText) FTrace->Found.append("'").append(*AText).append("'");
}

void TZorRegComp::Save() {
  CheckEnabled();
  TComponent* Root = NeedOwner();
  NeedStore();
  TZorStoreBlock Block(*this, TZorStoreBlock::bkUpdate);
  WalkList(Root, [this](TComponent* C) { SaveComponent(C); });
  // NOTE: committed before OnSave fires, so a handler sees (and may copy) the saved state.
  Block.Close();
  if (OnSave) OnSave(this);
}

void TZorRegComp::BeginUpdate() {
  NeedStore();
  if (FUpdateDepth == 0) TZorStoreBlock::Begin(*this, TZorStoreBlock::bkBatch);
  ++FUpdateDepth;
}

void TZorRegComp::EndUpdate() {
  if (FUpdateDepth <= 0 || --FUpdateDepth > 0) return;
  for (auto It = FBlocks.rbegin(); It != FBlocks.rend(); ++It)
    if (It->first == TZorStoreBlock::bkBatch) return TZorStoreBlock::End(*this, It->second, true);
}

// ------------------------------------------------------------------ store blocks

TZorStoreBlock::TZorStoreBlock(TZorRegComp& AComp, TKind AKind) : FComp(AComp) { FId = Begin(FComp, AKind); }

TZorStoreBlock::~TZorStoreBlock() {
  try {
    End(FComp, FId, false);
  } catch (...) {
    // The exception that ends the Save or Load is the one to report.
  }
}

void TZorStoreBlock::Close() { End(FComp, std::exchange(FId, 0u), true); }

unsigned TZorStoreBlock::Begin(TZorRegComp& AComp, TKind AKind) {
  auto Open = [AKind](auto& S) { AKind == bkRead ? S.BeginRead() : S.BeginUpdate(); };
  if (AComp.FRegIniFile) Open(*AComp.FRegIniFile);
  else if (AComp.FIniFile) Open(*AComp.FIniFile);
  else return 0;
  AComp.FBlocks.emplace_back(AKind, ++AComp.FBlockSerial);
  return AComp.FBlockSerial;
}

void TZorStoreBlock::End(TZorRegComp& AComp, unsigned AId, bool ACommit) {
  auto& Blocks = AComp.FBlocks;
  const auto It = std::find_if(Blocks.begin(), Blocks.end(), [AId](const auto& B) { return B.second == AId; });
  if (AId == 0 || It == Blocks.end()) return;
  const auto Kind = static_cast<TKind>(It->first);
  // NOTE: off the stack first, so that a failing commit leaves the block closed. A block that
  // is not the innermost (a batch ended inside a Save) ends one level of the store's nesting,
  // which commits only at the end of the outermost.
  Blocks.erase(It);
  auto Close = [&](auto& S) {
    if (Kind == bkRead) S.EndRead();
    else if (ACommit) S.EndUpdate();
    else S.CancelUpdate();
  };
  if (AComp.FRegIniFile) Close(*AComp.FRegIniFile);
  else if (AComp.FIniFile) Close(*AComp.FIniFile);
}

void TZorStoreBlock::EndAll(TZorRegComp& AComp) {
  std::exception_ptr First;
  while (!AComp.FBlocks.empty()) {
    try {
      End(AComp, AComp.FBlocks.back().second, true);
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}
