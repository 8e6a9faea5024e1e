// The binding of a counter (TdbEditCount): the running number of its table's records
// (record_count), drawn for a new record inside the save's transaction when it is read-only.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "app/uLang.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Ties a counter box to the record_count column of its table. A new record first shows a number
// from GetNextRecordCount; on saving, a read-only box has its number drawn again, while an
// editable box, or any update, writes the number in the box. The column name is fixed, so the
// control names only its table.
class TEditCountBinding final : public TdbBindingOf<TdbEditCount> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbEditCount>(Owner, Parent, E);
    c->SetReadOnly(YesNo(E, u"ReadOnly"));
    c->dbTable = E.Value(u"dbTable");
    c->dbBeginValue = IntAttr(E, u"dbBeginValue", 0);
    c->SetColor(ColorAttr(E, u"Color", clWindow));
    c->SetText(String());
    return c;
  }

  String BoundTable(TComponent* C) const override { return Of(C)->dbTable; }

  String ValueText(TComponent* C) const override { return Of(C)->Text(); }
  std::vector<String> SavedColumns(TComponent*) const override { return {u"record_count"}; }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode Mode, TSqlQuote Where, String& Out) const override {
    Out = Binding::PlaceholderText(Of(C)->Text(), Mode, Where);
    return true;
  }
  String PlaceholderSample() const override { return u"1"; }

  String FilterField(TComponent* C) const override {
    return Of(C)->Text().empty() ? String() : Of(C)->dbTable + u".null";
  }
  // Gives no condition when the box is empty or when TypedFilterNumber rejects the text; otherwise
  // the match is always for equality.
  String SearchCondition(TComponent* C, const String&) const override {
    TdbEditCount* n = Of(C);
    const String text = n->Text();
    String value;
    if (!text.empty() && Binding::TypedFilterNumber(n, u"record_count", text, value))
      return u"[" + n->dbTable + u"].record_count = " + value;
    return String();
  }

  // The number shown here is provisional for a read-only box, since AddSaveValues does not use it
  // on insert.
  void PrepareNewRecord(TComponent* C, TSQLConnection* Db) const override {
    TdbEditCount* n = Of(C);
    n->SetText(IntToStr(GetNextRecordCount(Db, n->dbTable, n->dbBeginValue)));
  }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbEditCount* n = Of(C);
    // Other tables can have a record_count too, so a record of another table must not fill this
    // box.
    if (!SameSqlName(n->dbTable, Fill.Table)) return;
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f)
      if (SameSqlName(Fill.Record->Fields(f)->FieldName(), u"record_count")) n->SetText(Fill.Record->Fields(f)->AsString());
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbEditCount* n = Of(C);
    if (Save.Insert && n->ReadOnly()) {
      // The number is drawn inside the transaction.
      Save.AddDrawnCounter(n);
      return true;
    }
    Integer number = 0;
    // An empty or non-numeric text fails the whole save. The parsed number is written, not the
    // typed text, so "007" is stored as 7.
    if (!TryStrToInt(n->Text(), number)) {
      Save.Fail(u"\"" + n->Text() + u"\" " + TLang.Not_a_number);
      return false;
    }
    Save.Add(u"record_count", IntToStr(number));
    return true;
  }
};

}  // namespace

const TdbControlBinding& EditCountBinding() {
  static const TEditCountBinding binding;
  return binding;
}
