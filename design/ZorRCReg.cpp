// ZorRCReg: registration, the two editors, the list editor window and the unit's sections.
#include "design/ZorRCReg.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Resources.h"

TList* EditForms = nullptr;

namespace {

const char* const LayoutResource = "TZORREGCOMPEDITFORM";

// The classes whose state the component keeps, as the information message lists them.
const char* const KeptClasses[] = {
    "TCustomForm",     "TCheckBox",    "TCustomEdit",   "TCustomMemo",  "TLabel",
    "TRadioButton",    "TRadioGroup",  "TScrollBar",    "TScrollingWinControl",
    "TCheckListBox",   "TCustomPanel", "TCustomGrid",   "TCustomDBGrid", "TUpDown",
    "TDateTimePicker",
#ifdef ZOR_GEN4
    "TCommonCalendar",
#endif
    "TCustomTreeView", "TCustomListView"};

// NOTE: the heading lines end in LF CR, the byte 10 before the byte 13, and only the class
// lines in the usual CR LF.
std::string InfoText() {
#ifdef ZOR_GEN4
  std::string S = "TZorRegComp V1.1\n\r";
#else
  std::string S = "TZorRegComp\n\r";
#endif
  S += "ZorRegComp, a form-state persistence library\n\r";
  S += "Documentation: README.md of the ZorRegComp distribution\n\r";
  S += "Report faults through the project's issue tracker\n\r";
  S += "\n\r";
  S += "Loads and Saves the state of:";
  for (const char* Name : KeptClasses) S += std::string("\r\n ") + Name;
  return S;
}

}  // namespace

// ============================================================ the window

ZOR_IMPLEMENT_CLASS(TZorRegCompEditForm, TForm) {
  b.Field("ListBox", &TZorRegCompEditForm::ListBox);
  b.Field("PopupMenu", &TZorRegCompEditForm::PopupMenu);
  b.Field("Addcomponent1", &TZorRegCompEditForm::Addcomponent1);
  b.Field("Removecomponent1", &TZorRegCompEditForm::Removecomponent1);
  b.Field("N1", &TZorRegCompEditForm::N1);
  b.Field("Info1", &TZorRegCompEditForm::Info1);
  b.Method("FormDestroy", &TZorRegCompEditForm::FormDestroy);
  b.Method("ListBox1Select", &TZorRegCompEditForm::ListBox1Select);
  b.Method("PopupMenuPopup", &TZorRegCompEditForm::PopupMenuPopup);
  b.Method("Removecomponent1Click", &TZorRegCompEditForm::Removecomponent1Click);
  b.Method("FormActivate", &TZorRegCompEditForm::FormActivate);
  b.Method("Info1Click", &TZorRegCompEditForm::Info1Click);
}

TZorRegCompEditForm::TZorRegCompEditForm(TComponent* AOwner) : TForm(AOwner) {
  ReadFormInto(this, FindResourceBytes(&StaticClass(), LayoutResource), LayoutResource);
}

TZorRegCompEditForm::~TZorRegCompEditForm() = default;

TDesignerPtr TZorRegCompEditForm::Designer() const {
#ifdef ZOR_GEN4
  return FDesigner.Get();
#else
  return FDesigner;
#endif
}

void TZorRegCompEditForm::SetComponent(TZorRegComp* AComponent) {
  if (AComponent == FComponent || !AComponent) return;
  ListBox->Clear();
  FComponent = AComponent;
  FComponent->FreeNotification(this);
  RefreshList();
  SetCaption(FComponent->Name());
}

void TZorRegCompEditForm::RefreshList() {
  FComponent->UpdateList();
  ListBox->Items()->Assign(FComponent->Components());
}

void TZorRegCompEditForm::FormActivate(TObject* Sender) {
  (void)Sender;
  // NOTE: the designer is not told even when UpdateList changed names: the names only
  // caught up with renames that the designer itself made.
  if (FComponent) RefreshList();
}

void TZorRegCompEditForm::Notification(TComponent* AComponent, TOperation Operation) {
  if (FComponent && AComponent == FComponent && Operation == opRemove) {
    FComponent = nullptr;
    Release();
  }
  TForm::Notification(AComponent, Operation);
}

void TZorRegCompEditForm::FormDestroy(TObject* Sender) {
  (void)Sender;
  if (EditForms) EditForms->Remove(this);
}

void TZorRegCompEditForm::Modified() {
  if (FDesigner) FDesigner->Modified();
}

TComponent* TZorRegCompEditForm::ResolveName(const std::string& AName) const {
  TComponent* Owner = FComponent ? FComponent->Owner() : nullptr;
  if (!Owner) return nullptr;
  if (CompareText(Owner->Name(), AName) == 0) return Owner;
  return Owner->FindComponent(AName);
}

void TZorRegCompEditForm::ListBox1Select(TObject* Sender) {
  (void)Sender;
  const int Index = ListBox->ItemIndex();
  if (!FDesigner || !FComponent || Index < 0 || ListBox->Items()->Count() < 1) return;
  // NOTE: in a multi-select list the item index is the row with the focus rectangle, which
  // need not be a selected one.
  if (TComponent* C = ResolveName(ListBox->Items()->Strings(Index))) FDesigner->SelectComponent(C);
}

void TZorRegCompEditForm::PopupMenuPopup(TObject* Sender) {
  (void)Sender;
  const int Selected = ListBox->SelCount();
  Removecomponent1->SetEnabled(Selected > 0);
  if (Selected > 1) Removecomponent1->SetCaption("&Remove selection");
  else if (Selected == 1) Removecomponent1->SetCaption("&Remove '" + ListBox->Items()->Strings(ListBox->ItemIndex()) + "'");
  else Removecomponent1->SetCaption("&Remove component");

  while (Addcomponent1->Count() > 0) {
    TMenuItem* Item = Addcomponent1->Items(0);
    Addcomponent1->Delete(0);
    delete Item;
  }
  if (TComponent* Owner = FComponent ? FComponent->Owner() : nullptr) {
    const TNotifyEvent AddOne(this, &TZorRegCompEditForm::AddComponentClick);
    if (FComponent->AllowComponent(Owner)) AddEntry(Owner->Name(), AddOne);
    for (int I = 0; I < Owner->ComponentCount(); ++I)
      if (TComponent* C = Owner->Components(I); FComponent->AllowComponent(C)) AddEntry(C->Name(), AddOne);
    // A lone candidate needs neither a separator nor "[All]".
    if (Addcomponent1->Count() > 1) {
      AddEntry("-", TNotifyEvent());
      AddEntry("[All]", TNotifyEvent(this, &TZorRegCompEditForm::AddAllComponents));
    }
  }
  Addcomponent1->SetEnabled(Addcomponent1->Count() > 0);
}

void TZorRegCompEditForm::AddEntry(const std::string& ACaption, const TNotifyEvent& AOnClick) {
  // NOTE: the listed test applies to "-" and "[All]" as well: a list that holds either text
  // gets no such entry.
  if (ListBox->Items()->IndexOf(ACaption) >= 0) return;
  auto* Item = new TMenuItem(Addcomponent1);
  try {
    Item->OnClick = AOnClick;
    // The caption is the bare name, with no accelerator mark: AddComponentClick resolves it.
    Item->SetCaption(ACaption);
    Addcomponent1->Add(Item);
  } catch (...) {
    delete Item;
    throw;
  }
}

void TZorRegCompEditForm::AddComponentClick(TObject* Sender) {
  if (!FComponent) return;
  auto* Item = As<TMenuItem>(Sender);
  if (!Item) throw EInvalidCast("Invalid class typecast");
  TComponent* C = ResolveName(Item->Caption());
  if (!C) return;
  // The submenu offered only names that were not listed, so there is no second test here.
  FComponent->Components()->Add(C->Name());
  ListBox->Items()->Add(C->Name());
  Modified();
}

void TZorRegCompEditForm::AddAllComponents(TObject* Sender) {
  (void)Sender;
  if (!FComponent) return;
  TComponent* Owner = FComponent->Owner();
  if (!Owner) return;
  auto Add = [this](TComponent* C) {
    if (!FComponent->AllowComponent(C) || ListBox->Items()->IndexOf(C->Name()) >= 0) return;
    FComponent->Components()->Add(C->Name());
    ListBox->Items()->Add(C->Name());
    Modified();
  };
  Add(Owner);
  for (int I = 0; I < Owner->ComponentCount(); ++I) Add(Owner->Components(I));
}

void TZorRegCompEditForm::Removecomponent1Click(TObject* Sender) {
  (void)Sender;
  if (!FComponent || ListBox->SelCount() <= 0) return;
  TStrings* Rows = ListBox->Items();
  // From the last row up, so that the rows still to visit keep their indices.
  for (int I = Rows->Count() - 1; I >= 0; --I) {
    if (!ListBox->Selected(I)) continue;
    const int Entry = FComponent->Components()->IndexOf(Rows->Strings(I));
    if (Entry < 0) continue;
    FComponent->Components()->Delete(Entry);
    Rows->Delete(I);
    Modified();
  }
}

void TZorRegCompEditForm::Info1Click(TObject* Sender) {
  (void)Sender;
  ShowInfo();
}

// ============================================================ the unit's routines

TZorRegCompEditForm* FindEditForm(TComponent* AComponent) {
  for (int I = 0; EditForms && I < EditForms->Count(); ++I) {
    auto* Form = static_cast<TZorRegCompEditForm*>(EditForms->Items(I));
    if (Form->Component() == AComponent) return Form;
  }
  return nullptr;
}

void EditComponentList(TZorRegComp* AComponent, TDesignerPtr ADesigner) {
  TZorRegCompEditForm* Form = FindEditForm(AComponent);
  if (!Form) {
    // A window whose making fails never joins the list.
    Form = new TZorRegCompEditForm(nullptr);
    EditForms->Add(Form);
    Form->AfterConstruction();
  }
  Form->SetComponent(AComponent);
  // NOTE: set on every opening, so the link is always the last caller's; in the counted build
  // this releases the reference held before.
  Form->FDesigner = ADesigner;
  Form->Show();
}

void ShowInfo() { MessageDlg(InfoText(), mtInformation, {mbOK}, 0); }

// ============================================================ the editors

TZorRegCompEditor::TZorRegCompEditor(TComponent* AComponent, TDesignerPtr ADesigner)
    : TDefaultEditor(AComponent, ADesigner) {}

TZorRegCompEditor::~TZorRegCompEditor() = default;

void TZorRegCompEditor::Edit() {
#ifdef ZOR_GEN4
  EditComponentList(As<TZorRegComp>(Component()), GetDesigner());
#else
  EditComponentList(As<TZorRegComp>(Component()), Designer());
#endif
}

void TZorRegCompEditor::ExecuteVerb(int Index) {
  if (Index == 0) Edit();
  else if (Index == 1) ShowInfo();
}

std::string TZorRegCompEditor::GetVerb(int Index) {
  if (Index == 0) return "Component list editor";
  if (Index == 1) return "Component Info";
  return {};
}

int TZorRegCompEditor::GetVerbCount() { return 2; }

void TZorRegCompListEditor::Edit() {
  auto* C = dynamic_cast<TComponent*>(GetComponent(0));
  if (!C) return;
  EditComponentList(As<TZorRegComp>(C), GetDesigner());
}

TPropertyAttributes TZorRegCompListEditor::GetAttributes() {
  return (TPropertyEditor::GetAttributes() | paDialog) & ~paMultiSelect;
}

std::string TZorRegCompListEditor::GetValue() { return "[TZorCompList]"; }

// ============================================================ registration, sections

void Register() {
  RegisterComponents("ZOR", {&TZorRegComp::StaticClass()});
  RegisterComponentEditor(TZorRegComp::StaticClass(), ComponentEditorClass<TZorRegCompEditor>());
  RegisterPropertyEditor(TZorCompList::StaticClass(), &TZorRegComp::StaticClass(), "Components",
                         PropertyEditorClass<TZorRegCompListEditor>());
}

namespace {

void Initialization() { EditForms = new TList(); }

// NOTE: each window takes itself out of EditForms as it is destroyed; the loop also takes out
// one that failed to, so that it always ends.
void Finalization() {
  while (EditForms->Count() > 0) {
    auto* Form = static_cast<TZorRegCompEditForm*>(EditForms->Items(0));
    Form->Free();
    if (EditForms->Count() > 0 && EditForms->Items(0) == Form) EditForms->Delete(0);
  }
  delete EditForms;
  EditForms = nullptr;
}

}  // namespace

ZOR_UNIT_SECTIONS(ZorRCReg, Initialization, Finalization);
