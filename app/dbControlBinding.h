#pragma once
// One binding per kind of data control (edit, counter, memo, check box, date box, month
// calendar, look-up combo box, result grid, picture, file): what the application does with a
// control of that kind. It builds the control from its forms.xml element, names the table and
// field it is bound to, gives its value for change tracking and for messages, its value for a
// placeholder of an SQL text, its search condition from what is typed in it, prepares it for a
// new record, fills it from a record and gives the values a save writes. Each kind's binding
// lives in a file of its own (dbKind_*.cpp) and is named by the kind's entry of the loader's
// table (ControlKinds, dbLoadForm.cpp); the main form's code asks a control's binding
// (BindingOf) instead of testing its class.
#include <algorithm>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/dbLoadForm.h"
#include "app/dbSQL.h"
#include "app/main.h"

class TDataSet;
class TField;
class TSQLConnection;

// --- reading an element's attributes (the loader's rules) --------------------------------------

namespace FormsXml {
// Integers as the platform converts them ("$" for hexadecimal), else the default.
Integer IntAttr(const TFormElement& E, StringView Name, Integer Default);
// Positions and sizes within what the toolkit handles.
Integer PixelAttr(const TFormElement& E, StringView Name, Integer Default);
// True only for exactly "True".
bool YesNo(const TFormElement& E, StringView Name);
// A colour: the 32 bits of the number, so "$FF000008" is the system colour 8.
TColor ColorAttr(const TFormElement& E, StringView Name, TColor Default);
// The filter of an edit, picker or calendar: "(" and ")" stand for "<" and ">" (not for a
// calendar); anything outside the kind's words is "=".
String FilterAttr(const TFormElement& E, TAttrKind Kind);
// The element's position and size ("Width" and "Height" only when read) and its anchors.
void ApplyBounds(TControl* C, const TFormElement& E, bool ReadWidth = true, bool ReadHeight = true);

// An enumeration attribute: the value of its word (the word's position in EnumWords); an
// unknown word or a missing attribute gives the default.
template <class T>
T EnumAttr(const TFormElement& E, StringView Name, T Default) {
  const String v = E.Value(Name);
  const std::vector<String>& words = EnumWords(Name);
  for (size_t i = 0; i < words.size(); ++i)
    if (v == words[i]) return static_cast<T>(i);
  return Default;
}

// A control of the element's name, placed on Parent at the element's bounds.
template <class T>
T* NewControl(TComponent* Owner, TWinControl* Parent, const TFormElement& E) {
  auto* c = new T(Owner);
  c->SetName(E.Value(u"Name"));
  c->SetParent(Parent);
  ApplyBounds(c, E);
  return c;
}

// The events of generated controls go to the main form of the moment.
template <void (TfrmMainFenwic::*Handler)(TObject*)>
TNotifyEvent ToMainForm() {
  return [](TObject* Sender) {
    if (frmMainFenwic) (frmMainFenwic->*Handler)(Sender);
  };
}
}  // namespace FormsXml

// --- what the kinds share ------------------------------------------------------------------------

namespace Binding {
// "[Table].[Field]".
String Bracketed(const String& Table, const String& Field);
// The text after the last "/" or "\".
String ShownFileName(const String& Name);
// A stored date, time or date-time text as the user's formats show it (Type: the field's
// schema type).
String ShownDate(const String& Stored, const String& Type);
// A stored check box value ("1", "0") as the form names it; empty for NULL.
String ShownCheck(const String& Stored);
// A typed text for a placeholder: the storing case rule in SQL mode, escaped for where the
// placeholder stands.
String PlaceholderText(const String& Text, TPlaceholderMode Mode, TSqlQuote Where);
// A text typed into a number filter, read as a save reads a number the user types: the number
// written plainly, or a message that names the field (false), after which the edit is emptied.
bool TypedFilterNumber(TCustomEdit* Edit, const String& Field, const String& Text, String& Number);
// The condition of a date filter on Column: a DATE field compares with the day's stored text;
// a DATETIME field with the day's first or last moment, so that "=" takes the whole day.
String DateCondition(const String& Column, const String& Type, const String& Filter, const String& Day);
// A typed number as a statement writes it: read as the user's locale reads it ("1.500" is 1500
// under German settings) and written back in the invariant form; false for a text that is a
// number in no reading.
bool NormalisedReal(const String& Text, String& Out);
}  // namespace Binding

// What filling a form from its record gives a binding: the record, the form's table and the
// record's id, and where the binding reports a value that did not load.
struct TRecordFill {
  TfrmMainFenwic* Main = nullptr;
  TDataSet* Record = nullptr;
  TComponent* Form = nullptr;
  String Table;
  Integer Id = -1;
  std::vector<String>* Problems = nullptr;
  // Whether a result field of that name holds the control's table and field (the form's own
  // table by the field's name, a joined one by "table.field"; names as SQLite matches them).
  bool Matches(const String& ControlTable, const String& ControlField, const String& FieldName) const;
  // The record's field of that name (as SQLite matches names); nullptr when there is none.
  TField* Field(const String& Name) const;
};

// What saving a form gives a binding: whether the save inserts, the form, and the calls that
// collect the statement's columns and values (the save's own state stays with the save).
class TSaveValues {
 public:
  virtual ~TSaveValues() = default;
  bool Insert = false;
  TComponent* Form = nullptr;
  // Whether a saved picture is emptied after the save (an update, or an insert that closes
  // the form).
  bool EmptiesPictures = false;
  // Adds a column (as the statement writes it) and its value.
  virtual void Add(const String& Column, const String& Value) = 0;
  // Ends the save with a message; the binding then answers false.
  virtual void Fail(const String& Text) = 0;
  // How a message names the column: its control's caption, else the column's name.
  virtual String CaptionOf(const String& Column) = 0;
  // A parameter holding the bytes, to stand for them in the statement.
  virtual String AddBlob(const std::string& Bytes) = 0;
  // The counter's column: its next number is drawn inside the save's transaction.
  virtual void AddDrawnCounter(TdbEditCount* Counter) = 0;
  // Whether this field is written the first time by this save (a date box and a time box of
  // one field write it once).
  virtual bool FirstWriteOf(const String& Field) = 0;
  // The boxes of a picker's field take the value it is written with (undone on failure).
  virtual void AdjustPickers(TdbDateTimePicker* Picker, TDateTime Value) = 0;
  // A calendar cut to its day (undone on failure).
  virtual void KeepCalendar(TdbMonthCalendar* Calendar) = 0;
  // A picture emptied after the save.
  virtual void EmptyPictureAfter(TdbImageDataBase* Picture) = 0;
  // The bytes of a file to store; false with the message given to Fail.
  virtual bool ReadFile(const String& FileName, std::string& Bytes) = 0;

  static String Column(const String& Field) { return u"[" + Field + u"]"; }
};

class TdbControlBinding {
 public:
  virtual ~TdbControlBinding() = default;
  // The class of the controls this binding serves.
  virtual TClass ControlClass() const = 0;
  // Builds the control of an element on Parent, owned by Owner, its events going to the main
  // form.
  virtual TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const = 0;

  // The table the control is bound to (empty: none).
  virtual String BoundTable(TComponent* C) const { return String(); }
  // The table and field a record's statement joins for the control (false: none); WithFileName
  // when a "_filename" column goes with the field.
  virtual bool RecordColumn(TComponent* C, String& Table, String& Field, bool& WithFileName) const { return false; }
  // Whether the control's text names its record in messages (an edit or memo of the table).
  virtual bool NamesRecord() const { return false; }

  // The value as a text that is equal for equal values.
  virtual String ValueText(TComponent* C) const = 0;
  // The columns a save writes for the control.
  virtual std::vector<String> SavedColumns(TComponent* C) const = 0;
  // The value as the form shows it, and a stored value (of the last saved column) as the form
  // would show it.
  virtual String ShownValue(TComponent* C) const { return ValueText(C); }
  virtual String StoredShownValue(TComponent* C, const String& Stored) const { return Stored; }

  // The value for a placeholder of an SQL text or report (false: the kind has none).
  virtual bool PlaceholderValue(TComponent* C, TPlaceholderMode Mode, TSqlQuote Where, String& Out) const {
    return false;
  }
  // A value of the kind that the folder check puts for such a placeholder when it tries a
  // button's SQL text before any control exists (empty: the kind has none).
  virtual String PlaceholderSample() const { return String(); }

  // As a filter control of a search: "table.field" of the table the search joins when the
  // control holds a value (empty when it holds none), and the condition from what is typed
  // (empty: none). ListedTable is the table the list shows.
  virtual String FilterField(TComponent* C) const { return String(); }
  virtual String SearchCondition(TComponent* C, const String& ListedTable) const { return String(); }

  // Prepares the control for a new record (its default value).
  virtual void PrepareNewRecord(TComponent* C, TSQLConnection* Db) const {}
  // Empties the control before a record fills the form, and fills it from the record.
  virtual void ClearForRecord(TComponent* C) const {}
  virtual void FillFromRecord(TComponent* C, const TRecordFill& Fill) const {}

  // Adds the values a save writes (false: the save fails, its message given).
  virtual bool AddSaveValues(TComponent* C, TSaveValues& Save) const { return true; }
};

// The binding of a component's class (or of its nearest ancestor that has one); nullptr for a
// component that is no data control.
const TdbControlBinding* BindingOf(const TComponent* C);

// The filter that the controls named in ControlList (a comma list; blanks around names and
// empty names left out; names not found skipped) on Form give a search of ListedTable: first
// the field of each that holds a value, then the condition of each from what is typed in it.
TSearchFilter CollectSearchFilter(TComponent* Form, const String& ControlList, const String& ListedTable);

// The bindings of the kinds (each in its own file).
const TdbControlBinding& EditBinding();
const TdbControlBinding& EditCountBinding();
const TdbControlBinding& MemoBinding();
const TdbControlBinding& CheckBoxBinding();
const TdbControlBinding& DateTimePickerBinding();
const TdbControlBinding& MonthCalendarBinding();
const TdbControlBinding& ComboBoxBinding();
const TdbControlBinding& StringGridBinding();
const TdbControlBinding& ImageDataBaseBinding();
const TdbControlBinding& FileToDatabaseBinding();

// The binding of a control class T: ControlClass and a typed view of the component.
template <class T>
class TdbBindingOf : public TdbControlBinding {
 public:
  TClass ControlClass() const override { return T::StaticClass(); }

 protected:
  static T* Of(TComponent* C) { return static_cast<T*>(C); }
};

// The binding of a control class T bound to one field of a table (its dbTable and dbField);
// WithFileName when a "_filename" column goes with the field (a picture or a stored file).
template <class T, bool WithFileName = false>
class TdbFieldBindingOf : public TdbBindingOf<T> {
 public:
  String BoundTable(TComponent* C) const override { return this->Of(C)->dbTable; }
  bool RecordColumn(TComponent* C, String& Table, String& Field, bool& FileName) const override {
    Table = this->Of(C)->dbTable;
    Field = this->Of(C)->dbField;
    FileName = WithFileName;
    return true;
  }
};
