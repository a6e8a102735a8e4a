// IdeHost: package installation, the designer of each designed form and its editor actions.
#include "platform/ide/IdeHost.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/FormFiles.h"

namespace {

// Does nothing while no Application object exists, so callers need no check of their own.
void RunMessages() {
  if (Application) Application->ProcessMessages();
}

// Whether the loader's failure AError comes from the required package APackage.
bool RequiredPackageMissing(const std::string& AError, const std::string& APackage) {
#ifdef _WIN32
  // NOTE: Windows does not name the dependency it missed; a required package counts as
  // missing when it is neither loaded nor where the loader looks: beside the program, on PATH.
  (void)AError;
  if (PackageLoaded(APackage)) return false;
  const std::string File = PackageFileName(APackage);
  // The program's own folder goes in first, so it is tried before the PATH entries.
  std::vector<std::string> Folders{ExtractFilePath(ZorOS::ModuleFileName())};
  const std::string Path = ZorOS::GetEnv("PATH");
  // End is the next semicolon or the end of the string. With "a;;b" the pieces are "a", an empty
  // one that is skipped, and "b"; At then becomes 5, past the size of 4, and the loop stops. The
  // "<=" lets an empty PATH through once, with one empty piece that adds nothing.
  for (size_t At = 0; At <= Path.size();) {
    const size_t End = std::min(Path.find(';', At), Path.size());
    if (End > At) Folders.push_back(IncludeTrailingPathDelimiter(Path.substr(At, End - At)));
    At = End + 1;
  }
  // With an error code, exists() returns false for a folder that cannot be read instead of
  // throwing, so such a folder counts as one without the package.
  std::error_code Ignored;
  return std::none_of(Folders.begin(), Folders.end(),
                      [&](const std::string& F) { return std::filesystem::exists(F + File, Ignored); });
#else
  return AError.find(PackageFileName(APackage)) != std::string::npos;
#endif
}

// A package name without the generation digits it ends in: vcl40 and vcl30 are both "vcl".
std::string_view NameStem(std::string_view AName) {
  // For "vcl40" End goes from 5 to 3 and the stem is "vcl". A name without trailing digits comes
  // back whole, a name of digits alone gives an empty stem. The result is a view into the argument
  // and must not outlive that string.
  size_t End = AName.size();
  while (End > 0 && AName[End - 1] >= '0' && AName[End - 1] <= '9') --End;
  return AName.substr(0, End);
}

// A package name's generation digits: "40" of vcl40.
std::string_view NameGeneration(std::string_view AName) { return AName.substr(NameStem(AName).size()); }

// The required packages of AInfo that belong to another generation than the library packages
// this process runs on (vcl40 where vcl30 is loaded), and the host's ones in their place.
std::pair<std::vector<std::string>, std::vector<std::string>> ForeignRequirements(const TPackageInfo& AInfo) {
  // Host becomes the generation of the first loaded run-only package that shares its stem with a
  // requirement but not its full name. With vcl30 loaded and vcl40 required it is "30". It stays
  // empty when nothing clashes, and both lists then come back empty, which LoadPackage reads as no
  // objection.
  std::string Host;
  for (const TPackageInfo& L : LoadedPackages())
    for (const std::string& R : AInfo.Requires)
      if (Host.empty() && L.Kind == pkRunOnly && !NameGeneration(R).empty() &&
          SameText(std::string(NameStem(L.Name)), std::string(NameStem(R))) && !SameText(L.Name, R))
        Host = NameGeneration(L.Name);
  std::vector<std::string> Wanted, Present;
  if (Host.empty()) return {Wanted, Present};
  // The two lists run in parallel: vcl40 in Wanted stands beside vcl30 in Present. Requirements
  // without digits, or already of the host's generation, are left out.
  for (const std::string& R : AInfo.Requires)
    if (!NameGeneration(R).empty() && NameGeneration(R) != Host) {
      Wanted.push_back(R);
      Present.push_back(std::string(NameStem(R)) + Host);
    }
  return {Wanted, Present};
}

std::string JoinNames(const std::vector<std::string>& ANames) {
  std::string R;
  for (const std::string& N : ANames) R += (R.empty() ? "" : ", ") + N;
  return R;
}

// The components that C holds as the writer writes them (its child controls), deepest first.
void CollectHeld(TComponent* C, TComponent* ARoot, std::vector<TComponent*>& AOut) {
  // The recursion comes before the push, so a child follows everything it holds, and deleting the
  // list front to back never reaches an object that went with its parent. C itself is not added;
  // callers that need it push it last.
  C->GetChildren(
      [&](TComponent* Child) {
        CollectHeld(Child, ARoot, AOut);
        AOut.push_back(Child);
      },
      ARoot);
}

// Editors act on what the IDE knows: a stand-in is only kept, moved in the form and renamed.
void RefuseUnknown(TComponent* AComponent) {
  if (auto* U = dynamic_cast<TUnknownComponent*>(AComponent))
    throw EComponentError(U->Name() + " is of class " + U->SourceClassName() +
                          ", which this IDE does not have: it is kept as it was read");
}

}  // namespace

// ============================================================ TUnknownComponent

ZOR_IMPLEMENT_CLASS(TUnknownComponent, TControl) {}

TUnknownComponent::TUnknownComponent(TComponent* AOwner, TFormObject ASource, bool AControl)
    : TControl(AOwner), FSource(std::move(ASource)), FControl(AControl) {}

void TUnknownComponent::SetParentComponent(TComponent* AParent) {
  if (FControl) TControl::SetParentComponent(AParent);
}

// ============================================================ TIdeDesigner

// Tells the designer of components that are destroyed while selected.
class TIdeDesigner::TWatcher : public TComponent {
public:
  explicit TWatcher(TIdeDesigner* ADesigner) : TComponent(nullptr), FDesigner(ADesigner) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) FDesigner->Forget(AComponent);
    TComponent::Notification(AComponent, Operation);
  }

private:
  TIdeDesigner* FDesigner;
};

TIdeDesigner::TIdeDesigner(TDesignedForm* AForm) : FForm(AForm), FWatcher(std::make_unique<TWatcher>(this)) {}

// Clearing the selection withdraws the notifications while FWatcher still exists.
TIdeDesigner::~TIdeDesigner() { SetSelection({}); }

#ifdef ZOR_GEN4
int TIdeDesigner::AddRef() { return ++FRefCount; }

int TIdeDesigner::Release() {
  // The count is kept in a local because "delete this" destroys the field, and the return value is
  // still needed after it.
  const int Count = --FRefCount;
  if (Count == 0) delete this;
  return Count;
}
#endif

void TIdeDesigner::Modified() { ++FModifiedCount; }

void TIdeDesigner::SelectComponent(TComponent* AInstance) {
  if (AInstance) SetSelection({AInstance});
  else SetSelection({});
}

// Null once the form has detached itself, which an editor window that outlives the form can meet.
TComponent* TIdeDesigner::GetRoot() { return FForm ? FForm->Root() : nullptr; }

// The old components are unsubscribed before the new ones are subscribed, so the watcher is
// registered for just what is selected. Nulls and repeats are dropped and the order is kept: {A,
// null, A, B} becomes {A, B}.
void TIdeDesigner::SetSelection(const std::vector<TComponent*>& ASelection) {
  for (TComponent* C : FSelection) FWatcher->RemoveFreeNotification(C);
  FSelection.clear();
  for (TComponent* C : ASelection) {
    if (!C || std::find(FSelection.begin(), FSelection.end(), C) != FSelection.end()) continue;
    FSelection.push_back(C);
    FWatcher->FreeNotification(C);
  }
}

// Runs while AComponent is being destroyed, so it only compares the address and calls nothing on
// the component.
void TIdeDesigner::Forget(TComponent* AComponent) {
  FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), AComponent), FSelection.end());
}

// ============================================================ TDesignedForm

// Remembers which window each component's editor showed, and forgets what is destroyed.
class TDesignedForm::TWindowWatcher : public TComponent {
public:
  TWindowWatcher() : TComponent(nullptr) {}
  // Each component has one window, and a later one replaces the earlier. Both sides are subscribed
  // because either may be destroyed first, and Notification drops the entry for whichever goes.
  void Remember(TComponent* AComponent, TCustomForm* AWindow) {
    Windows[AComponent] = AWindow;
    FreeNotification(AComponent);
    FreeNotification(AWindow);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove)
      std::erase_if(Windows, [&](const auto& E) { return E.first == AComponent || E.second == AComponent; });
    TComponent::Notification(AComponent, Operation);
  }
  std::map<TComponent*, TCustomForm*> Windows;
};

TDesignedForm::TDesignedForm(TCustomForm* AWindow, const std::string& AFileName, std::string_view AText)
    : FWindow(AWindow), FFileName(AFileName), FWindows(std::make_unique<TWindowWatcher>()) {
  const TFormObject Tree = ParseFormText(AText, AFileName);
  FRootClassName = Tree.ClassName;
  // The unique_ptr owns the form until reading has succeeded, so an exception from the reader
  // frees what was built so far. After the release below, the destructor is what frees it.
  auto Root = std::make_unique<TForm>(nullptr);
  // NOTE: the design state is set before anything is read, so that no component's Loaded
  // ever acts as it would at run time.
  Root->SetDesigning(true);
  TReadOptions Options;
  Options.RootClass = &Root->ClassType();
  Options.MakeUnknown = [](const TFormObject& ANode, TComponent* AEnclosing, TComponent* ARoot) -> TComponent* {
    // NOTE: on the form itself an object counts as a control until a non-visual component
    // has been read before it, as forms are stored: their controls first.
    bool Control = AEnclosing != ARoot;
    if (!Control) {
      Control = true;
      for (int I = 0; I < ARoot->ComponentCount(); ++I)
        if (!ARoot->Components(I)->HasParent()) Control = false;
    }
    return new TUnknownComponent(ARoot, ANode, Control);
  };
  ReadFormInto(Root.get(), Tree, AFileName, Options);
  Root->SetDesigning(true, true);
  FRoot = Root.release();
  FDesigner = new TIdeDesigner(this);
#ifdef ZOR_GEN4
  // This is the form's own reference; it keeps the designer alive when an editor window gives up
  // the last of the others.
  FDesignerRef = FDesigner;
#endif
}

TDesignedForm::~TDesignedForm() {
  FRoot->Free();
  // Cleared before messages run, so that a handler asking the designer for its root gets null and
  // not the destroyed form.
  FRoot = nullptr;
  RunMessages();
  FDesigner->SetSelection({});
  FDesigner->FForm = nullptr;
#ifdef ZOR_GEN4
  // NOTE: a window may still hold a reference; the designer then outlives the form, detached.
  FDesignerRef.Reset();
#else
  delete FDesigner;
#endif
  FDesigner = nullptr;
}

TDesignerPtr TDesignedForm::DesignerLink() const { return FDesigner; }

// Throws when the name is unknown, so the result is never null. The form is compared by itself
// because it is not among the components it owns.
TComponent* TDesignedForm::FindComponent(const std::string& AName) const {
  if (SameText(FRoot->Name(), AName)) return FRoot;
  if (TComponent* C = FRoot->FindComponent(AName)) return C;
  throw EComponentError("Component " + AName + " not found");
}

void TDesignedForm::Activate() { FWindow->Show(); }

// The design window is brought to the front first, so that another form being active after AAction
// can be taken for the window the editor opened. The design window and the form itself are ruled
// out. If no other form is active, an earlier entry for the component stays. Messages run last,
// since they may close or switch windows before the active one has been noted.
void TDesignedForm::TrackWindow(TComponent* AComponent, const std::function<void()>& AAction) {
  Activate();
  AAction();
  TCustomForm* Front = Screen ? Screen->ActiveForm() : nullptr;
  if (Front && Front != FWindow && Front != FRoot) FWindows->Remember(AComponent, Front);
  RunMessages();
}

// Null when no window was noted for the component or when that window has been destroyed since.
TCustomForm* TDesignedForm::EditorWindow(TComponent* AComponent) const {
  auto It = FWindows->Windows.find(AComponent);
  return It == FWindows->Windows.end() ? nullptr : It->second;
}

std::vector<std::string> TDesignedForm::Verbs(TComponent* AComponent) {
  std::unique_ptr<TComponentEditor> E = GetComponentEditor(AComponent, DesignerLink());
  std::vector<std::string> R;
  for (int I = 0; I < E->GetVerbCount(); ++I) R.push_back(E->GetVerb(I));
  return R;
}

void TDesignedForm::ExecuteVerb(TComponent* AComponent, int AIndex) {
  RefuseUnknown(AComponent);
  std::unique_ptr<TComponentEditor> E = GetComponentEditor(AComponent, DesignerLink());
  TrackWindow(AComponent, [&] { E->ExecuteVerb(AIndex); });
}

void TDesignedForm::Edit(TComponent* AComponent) {
  RefuseUnknown(AComponent);
  std::unique_ptr<TComponentEditor> E = GetComponentEditor(AComponent, DesignerLink());
  TrackWindow(AComponent, [&] { E->Edit(); });
}

std::vector<TInspectorRow> TDesignedForm::Inspect(const std::vector<TComponent*>& AComponents) const {
  // A stand-in shows what it keeps, read-only; it shares nothing with other components.
  for (TComponent* C : AComponents)
    if (auto* U = dynamic_cast<TUnknownComponent*>(C)) {
      if (AComponents.size() > 1) return {};
      std::vector<TInspectorRow> Rows{{"Name", U->Name(), paReadOnly}};
      for (const TFormProp& P : U->Source().Props) Rows.push_back({P.Name, FormValueToText(P.Value), paReadOnly});
      return Rows;
    }
  const std::vector<TPersistent*> Selection(AComponents.begin(), AComponents.end());
  std::vector<TInspectorRow> Rows;
  for (const auto& E : GetComponentProperties(Selection, DesignerLink()))
    Rows.push_back({E->GetName(), E->AllEqual() ? E->GetValue() : std::string(), E->GetAttributes()});
  // As the inspector lists them: the properties by name, then the events by name.
  auto IsEvent = [](const TInspectorRow& R) { return R.Name.size() > 2 && R.Name.compare(0, 2, "On") == 0; };
  // Events sort after all other properties, then names decide: Width, OnClick, Caption becomes
  // Caption, Width, OnClick. The size test keeps a property named just "On" among the properties.
  std::stable_sort(Rows.begin(), Rows.end(), [&](const TInspectorRow& A, const TInspectorRow& B) {
    if (IsEvent(A) != IsEvent(B)) return !IsEvent(A);
    return CompareText(A.Name, B.Name) < 0;
  });
  return Rows;
}

void TDesignedForm::PropertyEdit(TComponent* AComponent, const std::string& APropName) {
  RefuseUnknown(AComponent);
  // A property that is not listed and one that is listed without a dialog fail with different
  // messages. The first name that matches decides, and the loop ends there.
  for (auto& E : GetComponentProperties({AComponent}, DesignerLink())) {
    if (!SameText(E->GetName(), APropName)) continue;
    if (!(E->GetAttributes() & paDialog))
      throw EPropertyError("Property " + E->GetName() + " of " + AComponent->Name() + " has no editor dialog");
    TrackWindow(AComponent, [&] { E->Edit(); });
    return;
  }
  throw EPropertyError("Property " + APropName + " of " + AComponent->Name() + " is not in the inspector");
}

TComponent* TDesignedForm::Drop(const TMetaClass& AClass, const std::string& AName) {
  Activate();
  std::string Name = AName;
  if (Name.empty()) {
    // Only a T in first place is cut off: TButton gives the base "Button", and with Button1 taken
    // the loop settles on Button2. The form's own name counts as taken too.
    const std::string Base = AClass.ClassName().substr(AClass.ClassName().rfind('T', 0) == 0 ? 1 : 0);
    for (int N = 1; Name.empty(); ++N) {
      const std::string Candidate = Base + IntToStr(N);
      if (!FRoot->FindComponent(Candidate) && !SameText(FRoot->Name(), Candidate)) Name = Candidate;
    }
  }
  if (FRoot->FindComponent(Name) || SameText(FRoot->Name(), Name))
    throw EComponentError("A component named " + Name + " already exists");
  TComponent* C = AClass.Create(FRoot);
  if (!C) throw EComponentError("Cannot create a component of class " + AClass.ClassName());
  // Until name and parent are set, a failure deletes the new component, so the form is left
  // without a half-made one. The design state is set first, so that naming and placing already
  // happen in it. The modification is counted only after all three steps.
  try {
    C->SetDesigning(true);
    C->SetName(Name);
    if (auto* Control = dynamic_cast<TControl*>(C)) Control->SetParent(FRoot);
  } catch (...) {
    delete C;
    throw;
  }
  FDesigner->Modified();
  FDesigner->SelectComponent(C);
  RunMessages();
  return C;
}

void TDesignedForm::Delete(TComponent* AComponent) {
  if (AComponent == FRoot) throw EComponentError("The form itself cannot be deleted");
  Activate();
  // If the component was selected, its destruction removes it from the selection through the
  // watcher; the form is selected afterwards, so the designer is not left with an empty selection.
  delete AComponent;
  FDesigner->Modified();
  FDesigner->SelectComponent(FRoot);
  RunMessages();
}

void TDesignedForm::Rename(TComponent* AComponent, const std::string& ANewName) {
  Activate();
  // If SetName throws, the change is not counted and the form does not become unsaved.
  AComponent->SetName(ANewName);
  FDesigner->Modified();
  RunMessages();
}

void TDesignedForm::DeleteWhere(const std::function<bool(TComponent*)>& APred) {
  for (int I = FRoot->ComponentCount() - 1; I >= 0; --I) {
    // Deleting one component may take others with it. If the one at index 4 of five goes along
    // with two more, two remain; indexes 3 and 2 are skipped and the loop goes on at 1.
    if (I >= FRoot->ComponentCount()) continue;
    TComponent* C = FRoot->Components(I);
    if (!APred(C)) continue;
    delete C;
    FDesigner->Modified();
  }
  RunMessages();
}

TWriteOptions TDesignedForm::WriteOptions() const {
  TWriteOptions Options;
  // The root object is a plain TForm whatever class the file states, so the class name read from
  // the file is handed to the writer.
  Options.RootClassName = FRootClassName;
  Options.StoredObject = [](TComponent* C) -> const TFormObject* {
    auto* U = dynamic_cast<TUnknownComponent*>(C);
    return U ? &U->Source() : nullptr;
  };
  return Options;
}

std::string TDesignedForm::WriteText() const { return WriteFormText(FRoot, WriteOptions()); }

void TDesignedForm::Write(const std::string& AFileName) {
  // The form is marked stored only after this returns; if it throws, the form stays unsaved.
  ZorOS::AtomicWriteFile(AFileName, WriteText());
  MarkStored();
}

bool TDesignedForm::Unsaved() const { return FDesigner->ModifiedCount() != FStoredAt; }

void TDesignedForm::MarkStored() { FStoredAt = FDesigner->ModifiedCount(); }

// The walk up the parents stops below the form, so a match on the form itself hides nothing. If a
// panel and a button on it both match, only the panel is returned.
std::vector<TComponent*> TDesignedForm::Outermost(const std::function<bool(TComponent*)>& APred) const {
  // A component inside another goes with that one's object.
  auto Inside = [&](TComponent* C) {
    for (TComponent* P = C->GetParentComponent(); P && P != FRoot; P = P->GetParentComponent())
      if (APred(P)) return true;
    return false;
  };
  std::vector<TComponent*> Found;
  for (int I = 0; I < FRoot->ComponentCount(); ++I)
    if (TComponent* C = FRoot->Components(I); APred(C) && !Inside(C)) Found.push_back(C);
  return Found;
}

// Changes nothing, so a caller can refuse before it touches the form. Going holds the matching
// components with all they contain, Staying the form and the rest. Only references from Staying
// into Going count; those between two components that go are no obstacle. The first one found is
// described, and an empty string means there is none.
std::string TDesignedForm::LostReference(const std::function<bool(TComponent*)>& APred) const {
  std::vector<TComponent*> Going;
  for (TComponent* C : Outermost(APred)) {
    CollectHeld(C, FRoot, Going);
    Going.push_back(C);
  }
  auto Gone = [&](const TObject* O) { return std::find(Going.begin(), Going.end(), O) != Going.end(); };
  std::vector<TComponent*> Staying{FRoot};
  for (int I = 0; I < FRoot->ComponentCount(); ++I)
    if (!Gone(FRoot->Components(I))) Staying.push_back(FRoot->Components(I));
  for (TComponent* C : Staying)
    for (const TPropInfo* P : C->ClassType().Props())
      if (P->IsComponentRef() && P->GetObj)
        if (auto* Target = dynamic_cast<TComponent*>(P->GetObj(C)); Target && Gone(Target))
          return C->Name() + "." + P->Name + " in " + FFileName + " refers to " + Target->Name() + " (" +
                 Target->ClassName() + "), which would become a component of an unknown class";
  return {};
}

void TDesignedForm::KeepAsUnknown(const std::function<bool(TComponent*)>& APred) {
  const TWriteOptions Options = WriteOptions();
  for (TComponent* C : Outermost(APred)) {
    // The object is captured before anything is deleted, together with what it holds. Parent
    // survives the deletions below, because Outermost returns only components without a matching
    // parent.
    TFormObject Source = FormObjectOf(FRoot, C, Options);
    TComponent* Parent = C->GetParentComponent();
    const bool Control = C->HasParent() && Parent;
    std::vector<TComponent*> Held;
    CollectHeld(C, FRoot, Held);
    Held.push_back(C);
    for (TComponent* H : Held) delete H;
    auto* U = new TUnknownComponent(FRoot, std::move(Source), Control);
    U->SetName(U->Source().Name);
    if (Control) U->SetParentComponent(Parent);
  }
  RunMessages();
}

void TDesignedForm::RestoreKnown() {
  // Collected first, because the second loop deletes and creates components while it runs.
  std::vector<TUnknownComponent*> Known;
  for (int I = 0; I < FRoot->ComponentCount(); ++I)
    if (auto* U = dynamic_cast<TUnknownComponent*>(FRoot->Components(I)); U && GetClass(U->SourceClassName()))
      Known.push_back(U);
  TReadOptions Options;
  Options.RootClass = &FRoot->ClassType();
  for (TUnknownComponent* U : Known) {
    TFormObject Source = U->Source();
    Source.Name = U->Name();
    TComponent* Enclosing = U->HasParent() && U->GetParentComponent() ? U->GetParentComponent() : FRoot;
    delete U;
    // NOTE: should it not read (the class changed meanwhile), it stays as it was.
    try {
      ReadFormObject(FRoot, Enclosing, Source, FFileName, Options);
    } catch (const Exception&) {
      auto* Again = new TUnknownComponent(FRoot, Source, Enclosing != FRoot);
      Again->SetName(Source.Name);
      Again->SetParentComponent(Enclosing);
    }
  }
}

// ============================================================ TIdeHost

TIdeHost::TIdeHost() : FWindow(std::make_unique<TForm>(nullptr)) { FWindow->SetCaption("Form designer"); }

// Forms close before packages unload, because components on them may have their code in a package.
// Packages go in reverse order of installation.
TIdeHost::~TIdeHost() {
  while (!FForms.empty()) CloseForm(*FForms.back());
  while (!FPackages.empty()) UnloadPackage(FPackages.back()->Info.Name);
}

// The checks before the library is loaded leave nothing to undo; after that, failures go through
// Undo. The entry is added to FPackages only once everything has succeeded. The returned reference
// stays valid when more packages are installed, as each entry is allocated separately, and ends
// with UnloadPackage.
const TLoadedPackage& TIdeHost::LoadPackage(const std::string& AFileName) {
  auto Fail = [&](const std::string& AReason) { return EPackageError("Cannot load package " + AFileName + ": " + AReason); };
  if (!FileExists(AFileName)) throw Fail("the file does not exist");
  auto P = std::make_unique<TLoadedPackage>();
  P->FileName = AFileName;
  if (!FindPackageInfo(AFileName, P->Info)) throw Fail("it carries no package information");
  if (P->Info.Kind != pkDesignOnly)
    throw Fail(P->Info.Name + " is a " + PackageKindName(P->Info.Kind) + " package, not a design package");
  for (const auto& Q : FPackages)
    if (SameText(Q->Info.Name, P->Info.Name)) throw Fail("package " + P->Info.Name + " is already installed");
  // NOTE: loaded beside the host's own library packages, a package built on others would bring
  // a second component library that the IDE never sees: refused before any of it runs.
  if (const auto [Wanted, Present] = ForeignRequirements(P->Info); !Wanted.empty())
    throw Fail("it requires " + JoinNames(Wanted) + " but this IDE runs on " + JoinNames(Present) +
               " (a package built for another generation)");

  std::string Error;
  // NOTE: the loader takes a name without a folder for one to search for; the host means a file.
  P->Handle = ZorOS::LoadLibrary(std::filesystem::absolute(AFileName).string(), Error);
  if (!P->Handle) {
    for (const std::string& R : P->Info.Requires)
      if (RequiredPackageMissing(Error, R))
        throw Fail("it requires package " + R + ", which cannot be found");
    throw Fail(Error);
  }
  // From here the package's units have initialized: a failure finalizes and unloads it again.
  auto Undo = [&] {
    // Registrations go first and the library last, because registered classes and unit code lie in
    // the module.
    UnregisterGroup(P->Info.Name);
    if (P->ModuleAddress) FinalizeModuleUnits(P->ModuleAddress);
    ZorOS::FreeLibrary(P->Handle);
  };
  void* InfoFunc = ZorOS::GetProcAddress(P->Handle, "ZorPackageInfo");
  TPackageInfo Loaded;
  if (!InfoFunc || !GetPackageInfo(P->Handle, Loaded) || Loaded.Name != P->Info.Name) {
    Undo();
    throw Fail("the loaded library does not answer as the package its file states");
  }
  P->ModuleAddress = InfoFunc;
  // The module name is the yardstick for ownership: it decides here whether Register is the
  // package's own, and in UnloadPackage which classes the module holds.
  P->ModuleName = ZorOS::ModuleFileNameOf(InfoFunc);
  InitializeModuleUnits(InfoFunc);
  // NOTE: the lookup also searches the package's dependencies; only its own Register counts.
  auto Register = reinterpret_cast<void (*)()>(ZorOS::GetProcAddress(P->Handle, "Register"));
  if (Register && ZorOS::ModuleFileNameOf(reinterpret_cast<const void*>(Register)) == P->ModuleName) {
    // What Register adds is filed under the package's name, by which UnregisterGroup and
    // UnloadPackage find it later. The group is reset on success and on failure, so that later
    // registrations are not filed under this package.
    SetRegistrationGroup(P->Info.Name);
    try {
      Register();
    } catch (const std::exception& E) {
      SetRegistrationGroup({});
      Undo();
      throw Fail(std::string("its Register failed: ") + E.what());
    }
    SetRegistrationGroup({});
  }
  FPackages.push_back(std::move(P));
  for (const auto& F : FForms) F->RestoreKnown();
  return *FPackages.back();
}

void TIdeHost::UnloadPackage(const std::string& AName) {
  auto It = std::find_if(FPackages.begin(), FPackages.end(), [&](const auto& P) { return SameText(P->Info.Name, AName); });
  if (It == FPackages.end()) throw EPackageError("Package " + AName + " is not loaded");
  TLoadedPackage& P = **It;
  RunMessages();
  // Gathered while the package is still registered; UnregisterGroup below ends the link between
  // class and package that this search uses.
  std::vector<const TMetaClass*> Classes;
  for (const TPalettePage& Page : PalettePages())
    for (const TMetaClass* C : Page.Classes)
      if (SameText(PaletteGroupOf(*C), P.Info.Name)) Classes.push_back(C);
  // A component belongs to the package if its class lies in the package's module, on the palette
  // or not, or if it derives from a class the package registered, even one that another module
  // holds.
  auto Ours = [&](const TComponent* C) {
    if (ZorOS::ModuleFileNameOf(&C->ClassType()) == P.ModuleName) return true;
    return std::any_of(Classes.begin(), Classes.end(), [&](const TMetaClass* K) { return C->InheritsFrom(*K); });
  };
  // Every form is checked before anything changes, so a refusal leaves package and forms as they
  // were. A form whose own class is the package's is skipped, as it will be closed.
  for (const auto& F : FForms)
    if (!Ours(F->Root()))
      if (const std::string Lost = F->LostReference(Ours); !Lost.empty())
        throw EPackageError("Cannot unload package " + P.Info.Name + ": " + Lost);
  // First the units, while everything they point to still exists: the package's windows go.
  FinalizeModuleUnits(P.ModuleAddress);
  UnregisterGroup(P.Info.Name);
  // Then the components of its classes, or of classes its module holds, become stand-ins that
  // keep them as the forms store them.
  for (size_t I = FForms.size(); I-- > 0;) {
    // CloseForm removes the entry from FForms. Going from the last index down, the indexes still
    // to come remain right.
    if (Ours(FForms[I]->Root())) CloseForm(*FForms[I]);
    else FForms[I]->KeepAsUnknown(Ours);
  }
  RunMessages();
  // A class that the package registered but another module holds is passed over here.
  for (const TMetaClass* C : Classes)
    if (ZorOS::ModuleFileNameOf(C) == P.ModuleName) UnRegisterClass(*C);
  // Copied because the erase destroys P. AName may refer into the same entry, as it does when the
  // destructor calls, so neither may be used after it. The library is freed last, when no
  // component or registration here needs it.
  void* Handle = P.Handle;
  FPackages.erase(It);
  ZorOS::FreeLibrary(Handle);
}

const TResource* TIdeHost::PaletteBitmap(const TMetaClass& AClass) {
  return FindResource(&AClass, UpperCase(AClass.ClassName()));
}

TDesignedForm& TIdeHost::OpenForm(const std::string& AFileName) {
  return OpenFormText(AFileName, ReadFormFileText(AFileName));
}

TDesignedForm& TIdeHost::OpenFormText(const std::string& AFileName, std::string_view AText) {
  // If the form cannot be read, the constructor throws before anything is added. The returned
  // reference stays valid while other forms open and close.
  FForms.push_back(std::make_unique<TDesignedForm>(FWindow.get(), AFileName, AText));
  return *FForms.back();
}

void TIdeHost::CloseForm(TDesignedForm& AForm) {
  // A form this host does not hold is ignored. Unsaved changes are not asked about; a caller that
  // cares must check Unsaved first.
  auto It = std::find_if(FForms.begin(), FForms.end(), [&](const auto& F) { return F.get() == &AForm; });
  if (It != FForms.end()) FForms.erase(It);
}

void TIdeHost::ProcessMessages() { RunMessages(); }
