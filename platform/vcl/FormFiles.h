// FormFiles: the text form format (object Form1: TForm1 ... end) — parsing it into a tree,
// applying the tree to components, and writing components back as text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"

// ============================================================ the parse tree

// The keyword that opens an object of a form file.
enum TFormObjectKind {
  okObject,     // a new component
  okInherited,  // a component that exists already (made by an ancestor)
  okInline      // a nested root (a frame); read like okObject
};

// One object of a form file as parsed: its header, its properties in file order, its children.
struct TFormObject {
  TFormObjectKind Kind = okObject;
  std::string Name;       // empty for an unnamed object ("object TTimer")
  std::string ClassName;  // as the file spells it
  int Line = 0, Col = 0;            // where the keyword stands
  int ClassLine = 0, ClassCol = 0;  // where the class name stands
  std::vector<TFormProp> Props;
  std::vector<TFormObject> Children;
};

// Parses a whole form file (one root object). Raises EParserError
// "FileName(line,col): message" for text that is not a form file.
TFormObject ParseFormText(std::string_view Text, const std::string& FileName);
// Parses one value as it would stand after "Name =" ('text', 12, True, rtIniFile, ('a' 'b')),
// and nothing else. Raises EParserError like ParseFormText.
TFormValue ParseFormValue(std::string_view Text, const std::string& FileName = {});

// NOTE: every message of this unit starts with "FileName(line,col): " when FileName is not
// empty; without a file name there is no place to name and the message starts with its text.

// ============================================================ reading

// How a form file is read.
struct TReadOptions {
  // Creates the root as this class instead of the one the file names (a plain TForm, say).
  // NOTE: with an override, event bindings to methods the root's class does not publish are
  // kept as named bindings that do nothing, so that the writer stores them again.
  const TMetaClass* RootClass = nullptr;
  // Makes, owned by ARoot, the component that stands for an object whose class is not registered, or gives
  // nullptr to refuse it (EClassNotFound, as without this). ANode is the object as parsed,
  // AEnclosing the component it is nested in. The reader names the component and puts it in
  // place like any other, but reads none of the object's properties or children: they stay in
  // ANode, which the component copies if it needs them. Empty: unknown classes are refused.
  std::function<TComponent*(const TFormObject& ANode, TComponent* AEnclosing, TComponent* ARoot)> MakeUnknown;
};

// The text of the form file FileName. Raises EFOpenError "Cannot open file "FileName"" (with
// ": it is a folder, not a form file" for a folder) and EReadError when reading fails.
std::string ReadFormFileText(const std::string& FileName);
// Reads the form file FileName and gives its root, a new component owned by AOwner, with
// everything the file holds created, assigned and Loaded. On any failure nothing of the form
// is left and the exception names the file, line, column and the class or property at fault.
TComponent* ReadForm(const std::string& FileName, TComponent* AOwner, const TReadOptions& AOptions = {});
// As ReadForm, from text already in memory; FileName only names it in messages.
TComponent* ReadFormText(std::string_view Text, const std::string& FileName, TComponent* AOwner,
                         const TReadOptions& AOptions = {});
// As ReadFormText, from a tree already parsed.
TComponent* CreateForm(const TFormObject& ATree, const std::string& FileName, TComponent* AOwner,
                       const TReadOptions& AOptions = {});

// Reads a form file into a root that exists already (a window reading its own layout in its
// constructor). On failure the components made by this read are destroyed again and the root's
// fields cleared; the root itself stays, for its creator to dispose of.
void ReadFormInto(TComponent* Root, std::string_view Text, const std::string& FileName,
                  const TReadOptions& AOptions = {});
// As ReadFormInto, from a tree already parsed.
void ReadFormInto(TComponent* Root, const TFormObject& ATree, const std::string& FileName,
                  const TReadOptions& AOptions = {});

// Reads one object of a form file into a root that exists already: a new component owned by
// Root and nested in AEnclosing (Root or one of its components), with everything the object
// holds created, assigned and Loaded; its references may name any component of Root. On
// failure nothing of it is left.
TComponent* ReadFormObject(TComponent* Root, TComponent* AEnclosing, const TFormObject& ANode,
                           const std::string& FileName, const TReadOptions& AOptions = {});

// ============================================================ properties by path

// A published property reached by a dotted path, and the object that holds it.
struct TPropertyTarget {
  TObject* Object = nullptr;
  const TPropInfo* Prop = nullptr;
};

// Follows APath ("Caption", "HorzScrollBar.Position", "Lines.Strings") from Instance through
// its published sub-objects. Raises EFilerError naming the property when there is none.
TPropertyTarget FindPropertyPath(TObject* Instance, std::string_view APath);

// Assigns AValue to the property APath of Instance as the reader would, at once: a component
// reference names a component of Root (or Root itself), a method one that Root's class
// publishes (with AOptions.RootClass set, any name, kept as a named binding that does nothing).
// Errors are those of the reader, without a place.
void SetPropertyPath(TComponent* Root, TComponent* Instance, std::string_view APath, const TFormValue& AValue,
                     const TReadOptions& AOptions = {});

// ============================================================ writing

// How a form is written.
struct TWriteOptions {
  // The class name written for the root instead of its own (the name it was read as).
  std::string RootClassName;
  // Gives the object to write instead of a component's properties and children, or nullptr to
  // write the component itself: a component that stands for an object of a class this program
  // does not have is written back as it was read. The component's current name is written.
  std::function<const TFormObject*(TComponent* AComponent)> StoredObject;
};

// The form Root as text: published properties in declaration order, leaving out what is not
// stored or equals the declared default, then the children in order. Lines end with LF; two
// spaces indent each level.
std::string WriteFormText(TComponent* Root, const TWriteOptions& AOptions = {});
// The object AComponent of the form Root, with its children, as WriteFormText writes it.
TFormObject FormObjectOf(TComponent* Root, TComponent* AComponent, const TWriteOptions& AOptions = {});
// A tree as WriteFormText writes one, indented by AIndent levels.
std::string FormObjectText(const TFormObject& ATree, int AIndent = 0);
// Writes WriteFormText(Root) to the file FileName.
void WriteForm(const std::string& FileName, TComponent* Root, const TWriteOptions& AOptions = {});
// One value as the writer writes it after "Name =", on one line (lists and collections too).
std::string FormValueToText(const TFormValue& AValue);
