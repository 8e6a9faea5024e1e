// What a user changed on an editing form: the value each data control holds, compared with the
// value it held when the form was filled with its record (or prepared for a new one, or last
// saved); the captions by which messages name the controls; and the question asked when an
// edited form is closed without saving.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A label's caption as a control's name: without its hot key mark, the blanks around it and
// one trailing ":".
String LabelCaptionAsName(const String& Caption) {
  String text = Trim(StripHotkey(Caption));
  if (!text.empty() && text.back() == u':') text = Trim(text.substr(0, text.size() - 1));
  return text;
}

}  // namespace

String Binding::ShownFileName(const String& Name) {
  const size_t slash = Name.find_last_of(u"/\\");
  return slash == String::npos ? Name : Name.substr(slash + 1);
}

String Binding::ShownDate(const String& Stored, const String& Type) {
  if (Type == u"TIME") return FormatDbDateTime(Stored, FormatSettings.ShortTimeFormat);
  if (Type == u"DATETIME") return FormatDbDateTime(Stored, u"c");
  return FormatDbDateTime(Stored, FormatSettings.ShortDateFormat);
}

String Binding::ShownCheck(const String& Stored) {
  return Stored == u"1" ? TLang.Yes : Stored == u"0" ? TLang.No : String();
}

String ControlCaption(TComponent* Component) {
  auto* control = dynamic_cast<TControl*>(Component);
  if (!control) return String();
  if (auto* box = dynamic_cast<TdbCheckBox*>(control); box && !LabelCaptionAsName(box->Caption()).empty())
    return LabelCaptionAsName(box->Caption());
  TWinControl* parent = control->Parent();
  if (!parent) return String();
  const Integer top = control->Top(), bottom = top + control->Height();
  const Integer left = control->Left(), right = left + control->Width();
  auto onRow = [&](TControl* c) { return c->Top() < bottom && c->Top() + c->Height() > top; };
  auto overColumn = [&](TControl* c) { return c->Left() < right && c->Left() + c->Width() > left; };
  // A label belongs to the control next to it: one with another control between it and this
  // control names that one. The other controls on the row to the left, and over the control's
  // width above it, set how far the search goes.
  Integer leftLimit = std::numeric_limits<Integer>::min(), topLimit = std::numeric_limits<Integer>::min();
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* other = parent->Controls(i);
    if (other == control || dynamic_cast<TCustomLabel*>(other)) continue;
    if (onRow(other) && other->Left() + other->Width() <= left)
      leftLimit = std::max(leftLimit, other->Left() + other->Width());
    if (overColumn(other) && other->Top() + other->Height() <= top)
      topLimit = std::max(topLimit, other->Top() + other->Height());
  }
  TControl* beside = nullptr;  // the nearest label to the left on the control's row
  TControl* above = nullptr;   // the nearest label above, over the control's width
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    auto* label = dynamic_cast<TCustomLabel*>(parent->Controls(i));
    if (!label) continue;
    const Integer lBottom = label->Top() + label->Height();
    if (onRow(label) && label->Left() < left && label->Left() >= leftLimit) {
      if (!beside || label->Left() + label->Width() > beside->Left() + beside->Width()) beside = label;
    } else if (overColumn(label) && lBottom <= top && label->Top() >= topLimit) {
      if (!above || lBottom > above->Top() + above->Height()) above = label;
    }
  }
  if (beside) return LabelCaptionAsName(beside->Caption());
  if (above) return LabelCaptionAsName(above->Caption());
  return String();
}

namespace {

double WholeDays(TDateTime Value) { return std::floor(static_cast<double>(Value)); }
double TimeOfDay(TDateTime Value) { return static_cast<double>(Value) - WholeDays(Value); }

// The other box of a picker's field on its form: the time box of a date box's field, the date
// box of a time box's (same table and field, names matched as SQLite matches them).
TdbDateTimePicker* OtherBoxOfField(TdbDateTimePicker* Picker, TComponent* Form) {
  if (!Form || Picker->dbField.empty()) return nullptr;
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TdbDateTimePicker*>(Form->Components(i));
    if (other && other != Picker && other->Kind() != Picker->Kind() && SameSqlName(other->dbTable, Picker->dbTable) &&
        SameSqlName(other->dbField, Picker->dbField))
      return other;
  }
  return nullptr;
}

// The day a time box's dbCalendarControl gives it: that of a month calendar or of a date box;
// false for no such control (a time box or any other control gives no day).
bool CalendarControlDay(TdbDateTimePicker* Picker, TComponent* Form, double& Day) {
  if (Picker->dbCalendarControl.empty() || !Form) return false;
  TComponent* linked = Form->FindComponent(Picker->dbCalendarControl);
  if (auto* cal = dynamic_cast<TdbMonthCalendar*>(linked)) {
    Day = WholeDays(cal->Date());
    return true;
  }
  if (auto* box = dynamic_cast<TdbDateTimePicker*>(linked); box && box->Kind() == dtkDate) {
    Day = WholeDays(box->DateTime());
    return true;
  }
  return false;
}

}  // namespace

bool PickerShowsField(TdbDateTimePicker* Picker) {
  const String type = SchemaFieldType(Picker->dbTable, Picker->dbField);
  return Picker->Kind() == dtkDate ? type != u"TIME" : type != u"DATE";
}

bool PickerFieldValue(TdbDateTimePicker* Picker, TComponent* Form, TDateTime& Value) {
  TdbDateTimePicker* other = OtherBoxOfField(Picker, Form);
  if (other && !PickerShowsField(other)) other = nullptr;
  TdbDateTimePicker* dateBox = Picker->Kind() == dtkDate ? Picker : other;
  TdbDateTimePicker* timeBox = Picker->Kind() == dtkDate ? other : Picker;
  double value = 0;
  if (dateBox && dateBox->Checked()) {
    // The day the date box shows, at the time the time box shows (midnight when that is not
    // ticked); a date box alone keeps the time of day its value has.
    const double time = !timeBox ? TimeOfDay(dateBox->DateTime()) : timeBox->Checked() ? TimeOfDay(timeBox->DateTime()) : 0;
    value = WholeDays(dateBox->DateTime()) + time;
  } else if (timeBox && timeBox->Checked()) {
    // The time on the day of the calendar or date box dbCalendarControl names, else on the day
    // the box holds: the day of the field as loaded (or of the new record).
    double day = WholeDays(timeBox->DateTime());
    CalendarControlDay(timeBox, Form, day);
    value = day + TimeOfDay(timeBox->DateTime());
  } else {
    return false;
  }
  const String type = SchemaFieldType(Picker->dbTable, Picker->dbField);
  if (type == u"DATE") value = std::floor(value);
  else if (type == u"TIME") value -= std::floor(value);
  Value = value;
  return true;
}

TDateTime AdjustedPickerValue(TdbDateTimePicker* Picker, TComponent* Form) {
  TDateTime value = 0;
  return PickerFieldValue(Picker, Form, value) ? value : Picker->DateTime();
}

String ControlValueText(TComponent* C) {
  const TdbControlBinding* binding = BindingOf(C);
  return binding ? binding->ValueText(C) : String();
}

std::vector<String> SavedColumns(TComponent* C) {
  const TdbControlBinding* binding = BindingOf(C);
  return binding ? binding->SavedColumns(C) : std::vector<String>();
}

String ControlShownValue(TComponent* C) {
  const TdbControlBinding* binding = BindingOf(C);
  return binding ? binding->ShownValue(C) : String();
}

String StoredShownValue(TComponent* C, const std::map<String, String>& Stored) {
  const TdbControlBinding* binding = BindingOf(C);
  const std::vector<String> columns = binding ? binding->SavedColumns(C) : std::vector<String>();
  if (columns.empty()) return String();
  // Pictures and files are named by their stored file name.
  auto found = Stored.find(LowerCase(columns.back()));
  if (found == Stored.end()) return String();
  return binding->StoredShownValue(C, found->second);
}

TdbButton* FirstSaveButton(TComponent* Form) {
  if (!Form) return nullptr;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TdbButton*>(Form->Components(i)); b && b->dbActionType == adbSaveRecord) return b;
  return nullptr;
}

// --- the values a form was filled with ---------------------------------------------------------

void TfrmMainFenwic::RememberFormValues(TComponent* Form, const String& Table, Int64 Id) {
  EnableDeletedRecordForm(Form);
  TFormValues& v = FFormValues[Form];
  v.Table = Table;
  v.Id = Id;
  v.Values.clear();
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* c = Form->Components(i);
    if (!SavedColumns(c).empty()) v.Values[c] = ControlValueText(c);
  }
}

bool TfrmMainFenwic::HasFormValues(const TComponent* Form, const String& Table, Int64 Id) const {
  auto it = FFormValues.find(Form);
  return it != FFormValues.end() && it->second.Table == Table && it->second.Id == Id;
}

bool TfrmMainFenwic::ControlChanged(const TComponent* Form, TComponent* Control) const {
  auto it = FFormValues.find(Form);
  if (it == FFormValues.end()) return true;
  auto value = it->second.Values.find(Control);
  return value == it->second.Values.end() || value->second != ControlValueText(Control);
}

bool TfrmMainFenwic::FormChangedByUser(TComponent* Form) {
  TdbButton* save = FirstSaveButton(Form);
  if (!save || FFormValues.find(Form) == FFormValues.end()) return false;
  for (const String& name : SplitAtCommas(save->dbListControls))
    if (TComponent* c = ComponentNamed(Form, name); c && !SavedColumns(c).empty() && ControlChanged(Form, c))
      return true;
  return false;
}

// --- closing an edited form ---------------------------------------------------------------------

void TfrmMainFenwic::OnFormCloseQuery(TObject* Sender, bool& CanClose) {
  auto* form = dynamic_cast<TCustomForm*>(Sender);
  // A save that closes the form closes it from inside this question: it is not asked again.
  // The form of a record another user deleted has nothing to save.
  if (!form || FAskingToClose || FDeletedRecordForms.count(form) || !FormChangedByUser(form)) return;
  FAskingToClose = true;
  try {
    const TModalResult answer =
        MessageDlgCaptions(TLang.Confirm, TLang.Save_the_changes, mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel,
                           {{mbYes, TLang.Save}, {mbNo, TLang.Discard}, {mbCancel, TLang.Cancel}});
    if (answer == mrYes) {
      TdbButton* save = FirstSaveButton(form);
      try {
        CanClose = SaveRecord(save).Written;
      } catch (EDatabaseError& e) {
        e.SetMessage(ActionErrorPlace(save) + e.Message());
        throw;
      }
    } else {
      CanClose = answer == mrNo;
    }
  } catch (...) {
    // A save that failed keeps the form open; what failed is told as after a click on Save.
    FAskingToClose = false;
    CanClose = false;
    Application->HandleException(form);
    return;
  }
  FAskingToClose = false;
}
