// DsgnIntf: the design-time interface — the palette, component and property editors and the
// link to the form designer, through which design packages extend the IDE.
//
// NOTE: in the component library this interface is a design-time package of its own; here it
// lives in the core library package beside the IDE host, which is all that ever loads it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"

// ============================================================ the form designer link

#ifdef ZOR_GEN4
// The form designer of one designed form, as the editors see it: a counted interface. Whoever
// keeps it holds a reference (TInterfaceRef); the designer goes when the last one is released.
class IFormDesigner {
public:
  // Adds a reference; gives the new count.
  virtual int AddRef() = 0;
  // Drops a reference; gives the new count.
  virtual int Release() = 0;
  // Marks the designed form as changed.
  virtual void Modified() = 0;
  // Makes AInstance the one selected component (the form itself included).
  virtual void SelectComponent(TComponent* AInstance) = 0;
  // The designed form; nullptr once it is closed.
  virtual TComponent* GetRoot() = 0;

protected:
  ~IFormDesigner() = default;
};

// A counted reference to an interface: it adds a reference when set and drops it when it is
// set again or goes away.
template <class I>
class TInterfaceRef {
public:
  // Empty, or holding AIntf with a reference added; a copy adds one, a move takes it over.
  TInterfaceRef() = default;
  TInterfaceRef(I* AIntf) : FIntf(AIntf) { if (FIntf) FIntf->AddRef(); }
  TInterfaceRef(const TInterfaceRef& A) : TInterfaceRef(A.FIntf) {}
  TInterfaceRef(TInterfaceRef&& A) noexcept : FIntf(std::exchange(A.FIntf, nullptr)) {}
  ~TInterfaceRef() { Reset(); }
  // Holds what A holds, as a copy or a move does, and drops the reference held before.
  TInterfaceRef& operator=(TInterfaceRef A) noexcept {
    std::swap(FIntf, A.FIntf);
    return *this;
  }
  // Drops the reference held and becomes empty.
  void Reset() {
    if (I* P = std::exchange(FIntf, nullptr)) P->Release();
  }
  // The interface held, or nullptr; to call through and to test.
  I* Get() const { return FIntf; }
  I* operator->() const { return FIntf; }
  explicit operator bool() const { return FIntf != nullptr; }

private:
  I* FIntf = nullptr;
};

// How an editor is handed its designer, and how one keeps it.
using TDesignerPtr = IFormDesigner*;
using TDesignerRef = TInterfaceRef<IFormDesigner>;
#else
// The form designer of one designed form, as the editors see it: a plain object that the IDE
// owns; editors and windows keep uncounted references to it.
class TFormDesigner {
public:
  // Marks the designed form as changed.
  virtual void Modified() = 0;
  // Makes AInstance the one selected component (the form itself included).
  virtual void SelectComponent(TComponent* AInstance) = 0;
  // The designed form; nullptr once it is closed.
  virtual TComponent* GetRoot() = 0;

protected:
  ~TFormDesigner() = default;
};

using TDesignerPtr = TFormDesigner*;
using TDesignerRef = TFormDesigner*;
#endif

// ============================================================ component editors

// The editor of a component in the form designer: its context-menu verbs and its double-click.
// The IDE makes one for each use and frees it at once, so an editor keeps nothing.
class TComponentEditor {
public:
  TComponentEditor(TComponent* AComponent, TDesignerPtr ADesigner);
  virtual ~TComponentEditor();
  TComponentEditor(const TComponentEditor&) = delete;
  TComponentEditor& operator=(const TComponentEditor&) = delete;

  // The double-click: runs verb 0 when there is one.
  virtual void Edit();
  // Runs the verb of that index.
  virtual void ExecuteVerb(int Index);
  // The caption of the verb of that index.
  virtual std::string GetVerb(int Index);
  // How many verbs the context menu offers. Base: none.
  virtual int GetVerbCount();

  // The component being edited.
  TComponent* Component() const { return FComponent; }
  // The designer of the component's form; Designer is the same.
  TDesignerPtr GetDesigner() const;
  TDesignerPtr Designer() const { return GetDesigner(); }

private:
  TComponent* FComponent;
  TDesignerRef FDesigner;
};

// The editor of components that register none: no verbs; the double-click gives the
// component's default event (OnCreate, OnChange, OnClick, else its first) a handler.
class TDefaultEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  void Edit() override;
};

// A component editor class: makes an editor for a component.
using TComponentEditorClass = TComponentEditor* (*)(TComponent* AComponent, TDesignerPtr ADesigner);
template <class E>
TComponentEditorClass ComponentEditorClass() {
  return [](TComponent* AComponent, TDesignerPtr ADesigner) -> TComponentEditor* {
    return new E(AComponent, ADesigner);
  };
}

// ============================================================ property editors

// What the property inspector may do with a property.
enum TPropertyAttribute : uint32_t {
  paValueList = 1u << 0,      // offers a list of values (GetValues)
  paSubProperties = 1u << 1,  // expands into the sub-object's properties
  paDialog = 1u << 2,         // an ellipsis button calls Edit
  paMultiSelect = 1u << 3,    // shown while several components are selected
  paAutoUpdate = 1u << 4,     // SetValue on every key stroke
  paSortList = 1u << 5,       // the value list is sorted
  paReadOnly = 1u << 6,       // the text cannot be typed into
  paRevertable = 1u << 7,     // can be set back to the inherited value
};
using TPropertyAttributes = uint32_t;

using TGetStrProc = std::function<void(const std::string& S)>;

// The editor of one property of the selected components (all of which have it).
class TPropertyEditor {
public:
  TPropertyEditor(TDesignerPtr ADesigner, int APropCount);
  virtual ~TPropertyEditor();
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  // Base: paMultiSelect and paRevertable.
  virtual TPropertyAttributes GetAttributes();
  // The value's text in the inspector (of the first component). Base: "(unknown)".
  virtual std::string GetValue();
  // Sets the value from its text on every component. Base: nothing.
  virtual void SetValue(const std::string& Value);
  // Gives each value of the value list. Base: none.
  virtual void GetValues(const TGetStrProc& Proc);
  // The ellipsis button (or a double-click on the value). Base: nothing.
  virtual void Edit();
  // Whether every component has the same value. Base: true for one component only.
  virtual bool AllEqual();
  // The property's name.
  virtual std::string GetName() const;

  // How many objects are being edited: the selected ones that have the property.
  int PropCount() const { return static_cast<int>(FPropList.size()); }
  // The edited object of that index (the first one for 0).
  TPersistent* GetComponent(int Index) const;
  // The edited property's declaration (of the first object); nullptr before it is set.
  const TPropInfo* GetPropInfo() const;
  // The designer of the form being edited; Designer is the same.
  TDesignerPtr GetDesigner() const;
  TDesignerPtr Designer() const { return GetDesigner(); }
  // Used by the IDE: the object and property of that index.
  void SetPropEntry(int Index, TPersistent* AInstance, const TPropInfo* APropInfo);

protected:
  int64_t GetOrdValueAt(int Index) const;
  int64_t GetOrdValue() const { return GetOrdValueAt(0); }
  void SetOrdValue(int64_t Value);
  std::string GetStrValueAt(int Index) const;
  std::string GetStrValue() const { return GetStrValueAt(0); }
  void SetStrValue(const std::string& Value);
  double GetFloatValueAt(int Index) const;
  double GetFloatValue() const { return GetFloatValueAt(0); }
  void SetFloatValue(double Value);
  TObject* GetObjValueAt(int Index) const;
  TMethodValue GetMethodValueAt(int Index) const;
  // Tells the designer that the form changed.
  void Modified();

private:
  struct TInstProp {
    TPersistent* Instance = nullptr;
    const TPropInfo* PropInfo = nullptr;
  };
  TDesignerRef FDesigner;
  std::vector<TInstProp> FPropList;
};

// The editors the IDE uses where no other is registered, one per kind of property.
class TOrdinalProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
};
class TIntegerProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  // The value's name where the property names its values (clBtnFace), else the number.
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};
class TEnumProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};
class TSetProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  TPropertyAttributes GetAttributes() override;
  // "[fsBold,fsItalic]".
  std::string GetValue() override;
};
class TFloatProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};
class TStringProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};
// A component's Name: it is never shared by several components.
class TComponentNameProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
};
// A sub-object the component owns (a font, a string list): shown as "(TFont)".
class TClassProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};
// A reference to another component: shown by its name.
class TComponentProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  bool AllEqual() override;
  std::string GetValue() override;
};
// An event: shown by its handler's name.
class TMethodProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::string GetValue() override;
};

// A property editor class: makes an editor for PropCount objects.
using TPropertyEditorClass = TPropertyEditor* (*)(TDesignerPtr ADesigner, int APropCount);
template <class E>
TPropertyEditorClass PropertyEditorClass() {
  return [](TDesignerPtr ADesigner, int APropCount) -> TPropertyEditor* { return new E(ADesigner, APropCount); };
}

// The type a property editor is registered for: a class, given by its type information, or
// another type, given by the name that properties declare it with ("TColor", "Boolean").
struct TPropertyType {
  TPropertyType(const TMetaClass& AClass) : Class(&AClass), Name(AClass.ClassName()) {}
  TPropertyType(std::string AName) : Name(std::move(AName)) {}
  TPropertyType(const char* AName) : Name(AName) {}
  // The class (nullptr for another type) and the type's name.
  const TMetaClass* Class = nullptr;
  std::string Name;
  // Whether a property of that declaration is of this type (or, for a class, derived from it).
  bool Fits(const TPropInfo& AProp) const;
};

// ============================================================ registration

// Puts the classes on the palette page APage (made when new), after those it holds.
void RegisterComponents(const std::string& APage, std::initializer_list<const TMetaClass*> AClasses);
// Makes AEditorClass the editor of AComponentClass and its descendants.
void RegisterComponentEditor(const TMetaClass& AComponentClass, TComponentEditorClass AEditorClass);
// Makes AEditorClass the editor of the properties of type APropertyType; AComponentClass
// (nullptr: any) and APropertyName ("": any) narrow it to those of that class and name.
void RegisterPropertyEditor(const TPropertyType& APropertyType, const TMetaClass* AComponentClass,
                            const std::string& APropertyName, TPropertyEditorClass AEditorClass);

// Registrations are made in the name of a group, the package being registered, so that
// unloading the package can take them all back. Registrations outside a group belong to "".
void SetRegistrationGroup(const std::string& AGroup);
// The group that registrations go to now.
const std::string& RegistrationGroup();
// Takes back every registration of AGroup: palette classes and both kinds of editors.
void UnregisterGroup(const std::string& AGroup);

// One page of the palette.
struct TPalettePage {
  // The page's name.
  std::string Name;
  // Its classes, in the order they were put there.
  std::vector<const TMetaClass*> Classes;
};
// The palette's pages in the order they were made.
std::vector<TPalettePage> PalettePages();
// The class of that name on the palette (without regard to case), or nullptr.
const TMetaClass* FindPaletteClass(std::string_view AClassName);
// The group that put AClass on the palette; "" when it is not there.
std::string PaletteGroupOf(const TMetaClass& AClass);

// The editor of AComponent: the one registered for its class or its nearest ancestor, else a
// TDefaultEditor.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* AComponent, TDesignerPtr ADesigner);
// The editor class of a property of an object of class AInstanceClass: the registered one
// that fits best (a named property before a class, a class before any, later before earlier),
// else the one for the property's kind.
TPropertyEditorClass GetPropertyEditorClass(const TPropInfo& AProp, const TMetaClass& AInstanceClass);

// The inspector's editors for a selection: one for each published property that all the
// selected objects have, in the order of the first one's properties. With several selected,
// a property whose editor lacks paMultiSelect is left out.
std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(const std::vector<TPersistent*>& ASelection,
                                                                     TDesignerPtr ADesigner);
