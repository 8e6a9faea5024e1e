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

  // Whether the element has the attribute (exact, case-sensitive name).
  bool Has(StringView Attribute) const;
  // The value of the first attribute of that name; empty when missing.
  String Value(StringView Attribute) const;
};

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
