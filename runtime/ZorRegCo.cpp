// ZorRegCo: TZorRegComp's life cycle, its component list and the Load and Save drivers.
#include "runtime/ZorRegCo.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "runtime/ZorRegCoImpl.h"

ZOR_IMPLEMENT_ENUM(TZorRegType, "rtRegistry", "rtIniFile")
ZOR_IMPLEMENT_ENUM(TZorFilePath, "fpNone", "fpExePath", "fpWindowsPath", "fpTempPath")

ZOR_IMPLEMENT_CLASS(TZorCompList, TStringList) {}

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
  FOwnerForm = dynamic_cast<TCustomForm*>(AOwner);
  if (!FOwnerForm) throw Exception("Owner must be a form");
  FComponents = std::make_unique<TZorCompList>();
  FComponents->OnChange = TNotifyEvent(this, &TZorRegComp::ListChanged);
  FComponents->Add(FOwnerForm->Name());
  FRegName = "Software\\ZOR";
  FSection = "Test";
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
  if (FAutoload) Load();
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

void TZorRegComp::SetObjects() {
  TZorCompList& List = *FComponents;
  GuardedUpdate(List, FUpdatingList, [&] {
    const int Count = List.Count();
    for (int I = 0; I < Count; ++I) List.SetObjects(I, FOwnerForm->FindComponent(List.Strings(I)));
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
  if (FComponents && Operation == opRemove && AComponent) {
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
// Calls AVisit for the target of each entry, in list order: the owner itself for its own
// name, else its component of that name; entries that name nothing are passed over.
template <class F>
void WalkList(TZorCompList& AList, TComponent* ARoot, F AVisit) {
  const int Count = AList.Count();
  for (int I = 0; I < Count && I < AList.Count(); ++I) {
    const std::string Name = AList.Strings(I);
    TComponent* Target = CompareText(ARoot->Name(), Name) == 0 ? ARoot : ARoot->FindComponent(Name);
    if (Target) AVisit(Target);
  }
}
}  // namespace

void TZorRegComp::Load() {
  CheckEnabled();
  TComponent* Root = NeedOwner();
  NeedStore();
  TZorStoreBlock Block(*this);
  WalkList(*FComponents, Root, [this](TComponent* C) { LoadComponent(C); });
  Block.Close();
  if (OnLoad) OnLoad(this);
}

void TZorRegComp::Save() {
  CheckEnabled();
  TComponent* Root = NeedOwner();
  NeedStore();
  TZorStoreBlock Block(*this);
  WalkList(*FComponents, Root, [this](TComponent* C) { SaveComponent(C); });
  // NOTE: committed before OnSave fires, so a handler sees (and may copy) the saved state.
  Block.Close();
  if (OnSave) OnSave(this);
}

// ------------------------------------------------------------------ the store block

TZorStoreBlock::TZorStoreBlock(TZorRegComp& AComp) : FComp(AComp) {
  Begin(FComp);
  FOpen = true;
}

TZorStoreBlock::~TZorStoreBlock() {
  if (!FOpen) return;
  try {
    End(FComp);
  } catch (...) {
    // The exception that ends the Save or Load is the one to report.
  }
}

void TZorStoreBlock::Close() {
  FOpen = false;
  End(FComp);
}

void TZorStoreBlock::Begin(TZorRegComp& AComp) {
  if (AComp.FRegIniFile) AComp.FRegIniFile->BeginUpdate();
  else if (AComp.FIniFile) AComp.FIniFile->BeginUpdate();
  else return;
  ++AComp.FBlockDepth;
}

void TZorStoreBlock::End(TZorRegComp& AComp) {
  // NOTE: a store closed inside the block (a setting changed by a handler) committed its
  // blocks when it closed; nothing is left to end then.
  if (AComp.FBlockDepth <= 0) return;
  --AComp.FBlockDepth;
  if (AComp.FRegIniFile) AComp.FRegIniFile->EndUpdate();
  else if (AComp.FIniFile) AComp.FIniFile->EndUpdate();
}
