// The binding of a month calendar (TdbMonthCalendar): a day of a DATE field, always set, and a
// filter on that day.
#include <cmath>

#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Binds a month calendar to a day of its field. A calendar has no unticked or empty state here, so
// it always offers a filter field and always writes a value, never NULL. Records are loaded and
// saved through the control's own date text, dbStringDateTime, while comparison and searching
// first cut the time of day off.
class TMonthCalendarBinding final : public TdbFieldBindingOf<TdbMonthCalendar> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbMonthCalendar>(Owner, Parent, E);
    c->dbFilter = FilterAttr(E, TAttrKind::CalendarFilter);
    c->dbTable = E.Value(u"dbTable");
    c->dbField = E.Value(u"dbField");
    c->dbIncremSearch = E.Value(u"dbIncremSearch");
    c->OnClick = ToMainForm<&TfrmMainFenwic::OnMonthCalendarOnClick>();
    return c;
  }

  String ValueText(TComponent* C) const override {
    // The date is a count of days with the time as its fraction, so floor keeps the day: 45000.75
    // becomes 45000. Two moments of one day thus give the same text.
    return DbDateTimeText(std::floor(static_cast<double>(Of(C)->Date())));
  }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField}; }
  String ShownValue(TComponent* C) const override { return Binding::ShownDate(Of(C)->dbStringDateTime(), u"DATE"); }
  String StoredShownValue(TComponent*, const String& Stored) const override { return Binding::ShownDate(Stored, u"DATE"); }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode, TSqlQuote, String& Out) const override {
    Out = u"\"" + Of(C)->dbGetDate() + u"\"";
    return true;
  }
  String PlaceholderSample() const override { return u"\"2000-01-01 00:00:00.000\""; }

  String FilterField(TComponent* C) const override { return Of(C)->dbTable + u"." + Of(C)->dbField; }
  String SearchCondition(TComponent* C, const String& ListedTable) const override {
    TdbMonthCalendar* k = Of(C);
    // A field whose schema type is not DATE gives no condition, although FilterField still names
    // it.
    if (SchemaFieldType(k->dbTable, k->dbField) != u"DATE") return String();
    // The calendar itself is set to the bare day before dbStringDateTime() is read, so the
    // condition carries no time of day. The order matters, and a search therefore alters the
    // control.
    k->SetDate(DateOf(k->Date()));
    return Binding::DateCondition(Binding::Bracketed(ListedTable, k->dbField), u"DATE", k->dbFilter, k->dbStringDateTime());
  }

  // A new record starts at the current moment, so saving it without touching the calendar stores
  // today.
  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { Of(C)->SetDate(Now()); }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbMonthCalendar* k = Of(C);
    // Records of another table are turned away before any field is compared, even if a field name
    // would match.
    if (!SameSqlName(k->dbTable, Fill.Table)) return;
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f)
      if (Fill.Matches(k->dbTable, k->dbField, Fill.Record->Fields(f)->FieldName()))
        k->SetdbStringDateTime(Fill.Record->Fields(f)->AsString());
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbMonthCalendar* k = Of(C);
    Save.KeepCalendar(k);
    Save.Add(TSaveValues::Column(k->dbField), SqlTextLiteral(k->dbStringDateTime()));
    return true;
  }
};

}  // namespace

const TdbControlBinding& MonthCalendarBinding() {
  static const TMonthCalendarBinding binding;
  return binding;
}
