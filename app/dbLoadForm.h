#pragma once
// The form description of an application: forms.xml read into a plain model before anything
// is built from it. The document element is "main"; its child elements are the forms, in
// order, and the children of a form or of a container control are control elements. The
// model keeps every element's name, its attributes in document order and its child elements;
// nothing in it touches the toolkit, so a file a user was handed is checked completely before
// the first control exists.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// One element of forms.xml.
struct TFormElement {
  String Name;
  std::vector<std::pair<String, String>> Attributes;  // in document order
  std::vector<TFormElement> Children;                 // child elements in document order
  // Where the element and each of its attributes stand in the file (lines from 1; 0 when
  // the model was not read from a file's text).
  Integer Line = 0;
  std::vector<Integer> AttributeLines;

  // Whether the element has the attribute (exact, case-sensitive name).
  bool Has(StringView Attribute) const;
  // The value of the first attribute of that name; empty when missing.
  String Value(StringView Attribute) const;
};

// --- what the loader knows --------------------------------------------------------------------
//
// The loader's own tables: the attributes of a form element, the control elements with the
// attributes each reads, and the words of each enumeration attribute. The loader builds from
// them; the folder check and the reference page of the folder are held to them.

// What an attribute's value is.
enum class TAttrKind {
  Text,            // taken as written
  Integer,         // a number ("$" for hexadecimal); anything else takes the default
  YesNo,           // true only for exactly "True"
  Color,           // an integer colour ("$FF0000xx" a system colour)
  Anchors,         // four characters, "2" anchors the left, top, right, bottom edge
  Words,           // one of the enumeration's words (EnumWords)
  EditFilter,      // "=", ">", ">=", "<", "<=", "%s%", with "(" for "<" and ")" for ">"
  PickerFilter,    // the same without "%s%"
  CalendarFilter,  // "=", ">", ">=", "<", "<=" as written
  Table,           // a table of tables.ini (a result grid's may be "table.id_other")
  Field,           // a field of the control's dbTable
  ForeignKey,      // "table.id_other": the reference field a look-up fills
  LookupField,     // a field of the looked-up table, or a pattern "{field}, {field}"
  FieldList,       // comma list of "table.field" (or "#")
  ControlList,     // comma list of control names of the form
  Control,         // a control of the form
  Button,          // a button of the form
  Form,            // a form of forms.xml
  ReportFile,      // a file in the Report folder
  Sql,             // SQL text ("\r\n" stands for a line break)
};

struct TAttrInfo {
  const char16_t* Name;
  TAttrKind Kind;
};

class TdbControlBinding;

// A control element: its name, what it creates, the attributes it reads (besides the font and
// tab attributes), whether it reads those, and for a data control its binding (which builds
// the control and does what the forms do with it: dbControlBinding.h).
struct TControlKind {
  const char16_t* Element;
  const char16_t* Creates;
  std::vector<TAttrInfo> Attributes;
  bool Font;
  bool Tab;
  const TdbControlBinding& (*Binding)() = nullptr;
};

// The attributes of a form element ("Caption", "Color", "Sizeable", "Width", "Height").
const std::vector<TAttrInfo>& FormAttributes();
// The font ("FontName" ...) and tab ("TabStop", "TabOrder") attributes.
const std::vector<TAttrInfo>& FontAttributes();
const std::vector<TAttrInfo>& TabAttributes();
// Every control element the loader builds, in the order of the reference.
const std::vector<TControlKind>& ControlKinds();
// The kind of a control element (exact name); nullptr for an element the loader ignores.
const TControlKind* FindControlKind(StringView Element);
// The kind of an attribute of that control kind (its own, font or tab attributes); false when
// the kind does not read it.
bool FindControlAttribute(const TControlKind& Kind, StringView Attribute, TAttrKind& AttrKind);
// The words of an enumeration attribute in the order of the enumeration's values (so a
// word's position is its value); empty for any other attribute.
const std::vector<String>& EnumWords(StringView Attribute);
// The word the loader takes for a missing or unknown word ("adbSearch" for dbActionType, the
// first word for the others).
String EnumDefault(StringView Attribute);
// The names of the enumeration attributes.
std::vector<String> EnumAttributes();
// The filter words allowed for a filter kind.
const std::vector<String>& FilterWords(TAttrKind Kind);

// How deep control elements may nest below a form element.
constexpr Integer MaxFormNesting = 64;

// Reads forms.xml into the list of form elements (the children of "main"). Raises
// EDOMParseError for a file that is not well-formed (line and column in the message),
// EFOpenError for a missing file, and Exception for a document element other than "main" or
// elements nested deeper than MaxFormNesting below a form (the message names the element).
std::vector<TFormElement> ReadFormsDescription(const String& FileName);
// The same from the bytes of a file.
std::vector<TFormElement> ParseFormsDescription(std::string_view Bytes, const String& Url = String());

// --- building ---------------------------------------------------------------------------------

class TWinControl;
class TStringList;
class TfrmMainFenwic;

// Builds the application's forms from forms.xml: the first element configures MainForm, every
// later one makes a form owned by the application object. Errors of the file (see
// ReadFormsDescription) and duplicate control names raise before or while building.
void LoadForms(TfrmMainFenwic* MainForm, const String& Path);
void LoadForms(TfrmMainFenwic* MainForm, const std::vector<TFormElement>& Forms);
// Frees the further forms that LoadForms made and that still exist.
void FreeLoadedForms();
// Builds the control elements below Element into Parent, recursively into containers. The
// controls are owned by their form; their events go to the main form's handlers.
void LoadControls(TWinControl* Parent, const TFormElement& Element);
// The order of a tab list of "TabOrder,Name" entries: the numbers (999 when missing or not a
// number) ascending.
Integer CompareTabOrder(TStringList* List, Integer Index1, Integer Index2);
