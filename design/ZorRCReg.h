// ZorRCReg: the design-time side of TZorRegComp — its registration with the IDE, its component
// and property editors, and the window in which the developer edits its component list.
#pragma once

#include <string>

#include "platform/ide/DsgnIntf.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Packages.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

// The window that edits the Components list of one TZorRegComp. Its layout is the form
// resource TZORREGCOMPEDITFORM of this package, read when the window is made. It is not modal.
class TZorRegCompEditForm : public TForm {
  ZOR_CLASS(TZorRegCompEditForm)
  // Reads the layout; the window starts hidden and bound to no component.
  explicit TZorRegCompEditForm(TComponent* AOwner);
  ~TZorRegCompEditForm() override;

  // Published fields: the objects of the layout.
  TListBox* ListBox = nullptr;
  TPopupMenu* PopupMenu = nullptr;
  TMenuItem* Addcomponent1 = nullptr;
  TMenuItem* Removecomponent1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Info1 = nullptr;

  // Published methods: the handlers the layout binds.
  // Takes the window out of EditForms.
  void FormDestroy(TObject* Sender);
  // A click on the list or the list gaining the focus: selects the row's component in the
  // form designer.
  void ListBox1Select(TObject* Sender);
  // Enables and names the Remove entry, and rebuilds the "&Add component" submenu.
  void PopupMenuPopup(TObject* Sender);
  // Removes the selected rows from the list, last first.
  void Removecomponent1Click(TObject* Sender);
  // Shows the list again, with the names as they are now.
  void FormActivate(TObject* Sender);
  void Info1Click(TObject* Sender);

  // Binds the window to AComponent (once: a window never changes its component) and shows
  // its list; the caption becomes the component's name.
  void SetComponent(TZorRegComp* AComponent);
  // The component whose list the window edits; nullptr once that component is gone.
  TZorRegComp* Component() const { return FComponent; }
  // The link to the form designer that the window tells of changes; nullptr before it is set.
  TDesignerPtr Designer() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend void EditComponentList(TZorRegComp* AComponent, TDesignerPtr ADesigner);
  void Modified();
  // The submenu's click handlers, attached to the entries as they are made.
  void AddComponentClick(TObject* Sender);
  void AddAllComponents(TObject* Sender);
  // Appends an entry to the submenu unless the list already shows ACaption.
  void AddEntry(const std::string& ACaption, const TNotifyEvent& AOnClick);
  // The owner form itself for its own name, else the owner's component of that name.
  TComponent* ResolveName(const std::string& AName) const;
  // Replaces the rows by the component's list, its names brought up to date first.
  void RefreshList();

  TZorRegComp* FComponent = nullptr;
  TDesignerRef FDesigner{};
};

// The component editor of TZorRegComp: "Component list editor" opens the window, "Component
// Info" shows the information message; a double-click opens the window.
class TZorRegCompEditor : public TDefaultEditor {
public:
  TZorRegCompEditor(TComponent* AComponent, TDesignerPtr ADesigner);
  ~TZorRegCompEditor() override;
  void Edit() override;
  void ExecuteVerb(int Index) override;
  std::string GetVerb(int Index) override;
  int GetVerbCount() override;
};

// The property editor of Components: an ellipsis button that opens the window; the list
// itself is never shown or edited in the inspector.
class TZorRegCompListEditor : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  void Edit() override;
  // The inherited attributes with paDialog and without paMultiSelect.
  TPropertyAttributes GetAttributes() override;
  // Always "[TZorCompList]".
  std::string GetValue() override;
};

// Every window of this unit that exists, in the order they were made; each takes itself out
// as it is destroyed. Made by the unit's initialization, freed by its finalization.
extern TList* EditForms;

// The window whose component is AComponent (by identity), or nullptr.
TZorRegCompEditForm* FindEditForm(TComponent* AComponent);
// Opens the window of AComponent, made if there is none, with ADesigner as its designer link.
void EditComponentList(TZorRegComp* AComponent, TDesignerPtr ADesigner);
// Shows the information message: what the component is and which classes it keeps.
void ShowInfo();

// Puts TZorRegComp on the palette page "ZOR" and registers its two editors. The IDE calls it
// once the package is loaded.
extern "C" ZOR_EXPORT void Register();
