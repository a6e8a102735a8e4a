// IdeHost: a headless IDE — it installs design packages, keeps the palette, designs forms read
// from form files, runs the component and property editors, and unloads packages again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ide/DsgnIntf.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Packages.h"
#include "platform/vcl/Resources.h"

class TDesignedForm;

// The form designer of one designed form: it counts the modified notices and keeps the
// selection. In the counted build it lives as long as a reference to it does.
#ifdef ZOR_GEN4
class TIdeDesigner final : public IFormDesigner {
#else
class TIdeDesigner final : public TFormDesigner {
#endif
public:
  explicit TIdeDesigner(TDesignedForm* AForm);
  TIdeDesigner(const TIdeDesigner&) = delete;
  TIdeDesigner& operator=(const TIdeDesigner&) = delete;
#ifdef ZOR_GEN4
  int AddRef() override;
  int Release() override;
  // The references held to it, the IDE's own included.
  int RefCount() const { return FRefCount; }
#else
  ~TIdeDesigner();
#endif
  void Modified() override;
  void SelectComponent(TComponent* AInstance) override;
  TComponent* GetRoot() override;

  // How many modified notices it has had.
  int ModifiedCount() const { return FModifiedCount; }
  // The selected components, in the order they were selected; a destroyed one leaves.
  const std::vector<TComponent*>& Selection() const { return FSelection; }
  // Replaces the selection; nullptr entries and repeats are dropped.
  void SetSelection(const std::vector<TComponent*>& ASelection);

private:
#ifdef ZOR_GEN4
  ~TIdeDesigner();
  int FRefCount = 0;
#endif
  friend class TDesignedForm;
  class TWatcher;
  void Forget(TComponent* AComponent);
  TDesignedForm* FForm;
  int FModifiedCount = 0;
  std::vector<TComponent*> FSelection;
  std::unique_ptr<TComponent> FWatcher;
};

// Stands in a designed form for a component of a class this IDE does not have, or no longer
// has because its package was unloaded. It keeps the object as the form file gave it (class,
// name, properties, children) and storing the form writes that back unchanged, so that opening
// a form made elsewhere never damages it. It sits where the object stood: inside the control
// that held it, or among the form's non-visual components. It can be renamed, deleted and
// inspected (its properties as read, read-only); its editors raise EComponentError.
class TUnknownComponent final : public TControl {
  ZOR_CLASS(TUnknownComponent)
  // AControl: it stood inside a control (and takes that control as its parent).
  TUnknownComponent(TComponent* AOwner, TFormObject ASource, bool AControl);
  // The object as it is written back (its name is the component's present one).
  const TFormObject& Source() const { return FSource; }
  // The class the object names.
  const std::string& SourceClassName() const { return FSource.ClassName; }
  bool HasParent() const override { return FControl; }
  void SetParentComponent(TComponent* AParent) override;

private:
  TFormObject FSource;
  bool FControl;
};

// One row of the property inspector.
struct TInspectorRow {
  // The property's name.
  std::string Name;
  std::string Value;  // empty when the selected components differ
  // What the inspector may do with the property, as its editor says.
  TPropertyAttributes Attributes = 0;
};

// A form open in the designer: read from its form file with every component in the design
// state, so that none of them acts as it would at run time (no store is ever opened).
class TDesignedForm {
public:
  // AWindow is the IDE's window that shows the form, made active whenever the developer acts
  // on the form; the form itself stays as it was read (hidden, unless it says otherwise).
  TDesignedForm(TCustomForm* AWindow, const std::string& AFileName, std::string_view AText);
  ~TDesignedForm();
  TDesignedForm(const TDesignedForm&) = delete;
  TDesignedForm& operator=(const TDesignedForm&) = delete;

  // The file name the form was opened under.
  const std::string& FileName() const { return FFileName; }
  // The designed form itself.
  TCustomForm* Root() const { return FRoot; }
  // The class name the file gave the form (TForm1); the form itself is a plain TForm.
  const std::string& RootClassName() const { return FRootClassName; }
  // The form's designer.
  TIdeDesigner& Designer() const { return *FDesigner; }
  // The designer as editors are handed it; no reference is added.
  TDesignerPtr DesignerLink() const;

  // The form itself for its own name, else its component of that name (without regard to
  // case). Raises EComponentError "Component NAME not found".
  TComponent* FindComponent(const std::string& AName) const;

  // Makes the designed form the active window, as a click on it does.
  void Activate();

  // The captions of the component's editor verbs.
  std::vector<std::string> Verbs(TComponent* AComponent);
  // Runs verb AIndex of the component's editor (what an index it has no verb for does is the
  // editor's affair).
  void ExecuteVerb(TComponent* AComponent, int AIndex);
  // The double-click.
  void Edit(TComponent* AComponent);
  // The inspector's rows for the selection (or, given, for those components), by name.
  std::vector<TInspectorRow> Inspect(const std::vector<TComponent*>& AComponents) const;
  std::vector<TInspectorRow> Inspect() const { return Inspect(FDesigner->Selection()); }
  // The ellipsis button of a property of one component. Raises EPropertyError when the
  // inspector shows no such property or it has no button.
  void PropertyEdit(TComponent* AComponent, const std::string& APropName);

  // Drops a new component of a palette class on the form, named ANAME or, when that is empty,
  // after its class (TZorRegComp: ZorRegComp1, ZorRegComp2, ...); it becomes the selection.
  TComponent* Drop(const TMetaClass& AClass, const std::string& AName = {});
  // Deletes a component (the removal notices go out); the form becomes the selection.
  void Delete(TComponent* AComponent);
  // Gives a component a new name and marks the form modified.
  void Rename(TComponent* AComponent, const std::string& ANewName);
  // Deletes, with their removal notices, the components for which APred holds (last first).
  void DeleteWhere(const std::function<bool(TComponent*)>& APred);

  // The form as the IDE stores it; components of unknown classes as they were read.
  std::string WriteText() const;
  // Writes WriteText to a file, atomically, and marks the form stored.
  void Write(const std::string& AFileName);
  // Whether the designer was told of a change since the form was opened or last marked stored.
  bool Unsaved() const;
  // Marks the form as stored (after WriteText went somewhere for good).
  void MarkStored();

  // The window that an editor of AComponent showed last, or nullptr (it forgets a window that
  // is destroyed and the windows of a component that is).
  TCustomForm* EditorWindow(TComponent* AComponent) const;

private:
  friend class TIdeHost;
  class TWindowWatcher;
  // Replaces the components for which APred holds, and what they hold, by stand-ins that
  // keep them as the form stores them; the form is not modified by this.
  void KeepAsUnknown(const std::function<bool(TComponent*)>& APred);
  // What KeepAsUnknown(APred) would lose: a reference that a component staying in the form
  // holds to one that would become a stand-in, in words; empty when there is none.
  std::string LostReference(const std::function<bool(TComponent*)>& APred) const;
  // Reads again, as components, the stand-ins whose classes are registered now.
  void RestoreKnown();
  TWriteOptions WriteOptions() const;
  // The components for which APred holds and that no such component holds, in form order.
  std::vector<TComponent*> Outermost(const std::function<bool(TComponent*)>& APred) const;
  // Runs an editor action and remembers the window it brought to the front.
  void TrackWindow(TComponent* AComponent, const std::function<void()>& AAction);
  TCustomForm* FWindow;
  std::string FFileName;
  std::string FRootClassName;
  TCustomForm* FRoot = nullptr;
#ifdef ZOR_GEN4
  TInterfaceRef<IFormDesigner> FDesignerRef;
#endif
  TIdeDesigner* FDesigner = nullptr;
  int FStoredAt = 0;  // the designer's count of modified notices when last stored
  std::unique_ptr<TWindowWatcher> FWindows;
};

// A design package the host has installed.
struct TLoadedPackage {
  std::string FileName;    // as it was given
  std::string ModuleName;  // the loaded module's full file name
  // What the package says it is: name, description, kind, requirements, units.
  TPackageInfo Info;
  // The loaded library's handle.
  void* Handle = nullptr;
  const void* ModuleAddress = nullptr;  // something inside the module
};

// The headless IDE.
class TIdeHost {
public:
  TIdeHost();
  // Unloads every package, last first, and closes every form.
  ~TIdeHost();
  TIdeHost(const TIdeHost&) = delete;
  TIdeHost& operator=(const TIdeHost&) = delete;

  // Installs a design package: reads what it is from the file, refuses anything that is not a
  // design-only package or that requires library packages other than the host's (one built
  // for another generation), loads it (its units initialize) and calls its Register; stand-ins
  // of the designed forms whose classes it brought become components again. Raises
  // EPackageError "Cannot load package FILE: REASON".
  const TLoadedPackage& LoadPackage(const std::string& AFileName);
  // Unloads it: its units finalize (its windows go), its registrations are taken back, the
  // components of its classes stay in the designed forms as stand-ins (TUnknownComponent) that
  // are stored as they were, then the library is released. Raises EPackageError "Package NAME
  // is not loaded", and "Cannot unload package NAME: REASON", with nothing changed, when a
  // component of another class refers to one of its components (the reference would be lost).
  void UnloadPackage(const std::string& AName);
  // The installed packages, in the order they were loaded.
  const std::vector<std::unique_ptr<TLoadedPackage>>& Packages() const { return FPackages; }

  // The palette's pages and classes.
  std::vector<TPalettePage> Palette() const { return PalettePages(); }
  // The palette bitmap of a class: the resource named as the class in upper case in the
  // module that holds the class; nullptr when there is none.
  static const TResource* PaletteBitmap(const TMetaClass& AClass);

  // Opens a form file in the designer.
  TDesignedForm& OpenForm(const std::string& AFileName);
  // As OpenForm, from text; AFileName names it.
  TDesignedForm& OpenFormText(const std::string& AFileName, std::string_view AText);
  // Closes the form and frees it.
  void CloseForm(TDesignedForm& AForm);
  // The open forms, in the order they were opened.
  const std::vector<std::unique_ptr<TDesignedForm>>& Forms() const { return FForms; }

  // Lets the deferred work run (releases of windows), as the message loop does after each
  // event.
  void ProcessMessages();

private:
  std::unique_ptr<TForm> FWindow;
  std::vector<std::unique_ptr<TLoadedPackage>> FPackages;
  std::vector<std::unique_ptr<TDesignedForm>> FForms;
};
