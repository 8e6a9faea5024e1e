// The binding of a date or time box (TdbDateTimePicker). A date box and a time box of one field
// show and write one value (PickerFieldValue); an unticked box is NULL; a stored text that does
// not load is kept until the user sets a value; a date box filters a DATE or DATETIME field by
// its day.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

class TDateTimePickerBinding final : public TdbFieldBindingOf<TdbDateTimePicker> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbDateTimePicker>(Owner, Parent, E);
    c->SetKind(EnumAttr<TDateTimeKind>(E, u"Kind", dtkDate));
    c->SetFormat(E.Value(u"Format"));
    c->dbFilter = FilterAttr(E, TAttrKind::PickerFilter);
    c->SetDateFormat(EnumAttr<TDTDateFormat>(E, u"DateFormat", dfShort));
    c->dbTable = E.Value(u"dbTable");
    c->dbField = E.Value(u"dbField");
    c->dbCalendarControl = E.Value(u"dbCalendarControl");
    c->dbIncremSearch = E.Value(u"dbIncremSearch");
    c->dbDefaultChecked = YesNo(E, u"dbDefaultChecked");
    c->SetShowCheckbox(true);
    c->SetChecked(c->dbDefaultChecked);
    c->OnChange = ToMainForm<&TfrmMainFenwic::OnDateTimePickerChange>();
    return c;
  }

  String ValueText(TComponent* C) const override {
    TdbDateTimePicker* p = Of(C);
    if (p->dbKeepStoredValue) return u"stored";
    // The value of the field, which a date box and a time box of one field show together.
    TDateTime value = 0;
    return PickerFieldValue(p, p->Owner(), value) ? DbDateTimeText(value) : String();
  }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField}; }
  String ShownValue(TComponent* C) const override {
    TdbDateTimePicker* p = Of(C);
    TDateTime value = 0;
    return PickerFieldValue(p, p->Owner(), value)
               ? Binding::ShownDate(DbDateTimeText(value), SchemaFieldType(p->dbTable, p->dbField))
               : String();
  }
  String StoredShownValue(TComponent* C, const String& Stored) const override {
    return Binding::ShownDate(Stored, SchemaFieldType(Of(C)->dbTable, Of(C)->dbField));
  }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode, TSqlQuote, String& Out) const override {
    const TdbDateTimePicker* p = Of(C);
    if (!p->Checked()) Out = u"NULL";
    else Out = u"\"" + (p->Kind() == dtkTime ? p->dbGetTime() : p->dbGetDate()) + u"\"";
    return true;
  }
  String PlaceholderSample() const override { return u"\"2000-01-01 00:00:00.000\""; }

  String FilterField(TComponent* C) const override {
    return Of(C)->Checked() ? Of(C)->dbTable + u"." + Of(C)->dbField : String();
  }
  String SearchCondition(TComponent* C, const String& ListedTable) const override {
    TdbDateTimePicker* p = Of(C);
    if (!p->Checked() || p->Kind() != dtkDate) return String();
    const String type = SchemaFieldType(p->dbTable, p->dbField);
    if (type != u"DATE" && type != u"DATETIME") return String();
    // The box shows the day it searches.
    p->SetDateTime(DateOf(p->DateTime()));
    return Binding::DateCondition(Binding::Bracketed(ListedTable, p->dbField), type, p->dbFilter, p->dbStringDateTime());
  }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override {
    TdbDateTimePicker* p = Of(C);
    p->SetDateTime(Now());
    p->SetChecked(p->dbDefaultChecked);
    p->dbKeepStoredValue = false;
  }
  void ClearForRecord(TComponent* C) const override {
    TdbDateTimePicker* p = Of(C);
    p->SetDateTime(Now());
    p->SetChecked(false);
    p->dbKeepStoredValue = false;
  }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbDateTimePicker* p = Of(C);
    if (!SameSqlName(p->dbTable, Fill.Table)) return;
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      if (!Fill.Matches(p->dbTable, p->dbField, fld->FieldName())) continue;
      if (fld->IsNull()) break;
      TDateTime value = 0;
      try {
        value = DbTextToDateTime(fld->AsString());
      } catch (const Exception& err) {
        // The stored text stays as it is: the picker shows no value and a save leaves the
        // column alone until the user sets one.
        p->SetChecked(false);
        p->dbKeepStoredValue = true;
        if (Fill.Problems) Fill.Problems->push_back(p->dbTable + u"." + p->dbField + u": " + err.Message());
        continue;
      }
      p->SetChecked(true);
      p->dbKeepStoredValue = false;
      p->SetDateTime(value);
      // The calendar or date box the box names shows the day.
      TComponent* linked = p->dbCalendarControl.empty() ? nullptr : Fill.Form->FindComponent(p->dbCalendarControl);
      if (auto* cal = dynamic_cast<TdbMonthCalendar*>(linked)) cal->SetDate(p->Date());
      else if (auto* other = dynamic_cast<TdbDateTimePicker*>(linked)) other->SetDate(p->Date());
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbDateTimePicker* p = Of(C);
    // A stored text that did not load stays as it is until the user sets a value; a box that
    // cannot show its field (a date box of a TIME field, a time box of a DATE field) writes
    // nothing; a date box and a time box of one field write it once, together.
    if (p->dbKeepStoredValue || !PickerShowsField(p)) return true;
    if (!Save.FirstWriteOf(p->dbField)) return true;
    TDateTime value = 0;
    if (!PickerFieldValue(p, Save.Form, value)) {
      Save.Add(TSaveValues::Column(p->dbField), u"NULL");
    } else {
      Save.AdjustPickers(p, value);
      Save.Add(TSaveValues::Column(p->dbField), SqlTextLiteral(DbDateTimeText(value)));
    }
    return true;
  }
};

}  // namespace

const TdbControlBinding& DateTimePickerBinding() {
  static const TDateTimePickerBinding binding;
  return binding;
}
