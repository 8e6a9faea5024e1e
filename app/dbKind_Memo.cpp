// The binding of a memo (TdbMemo): a field's text of several lines, searched by LIKE.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Binds a multi-line text box to one field. Text passes through TextForDisplay on its way from the
// record to the box and through StoreTextLiteral on its way back, both given the "table.field"
// name, so the two directions must stay matched. Empty text means no value throughout: it adds no
// search condition and is saved as NULL or left out.
class TMemoBinding final : public TdbFieldBindingOf<TdbMemo> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbMemo>(Owner, Parent, E);
    c->SetReadOnly(YesNo(E, u"ReadOnly"));
    c->dbDefaultValue = E.Value(u"dbDefaultValue");
    c->dbTable = E.Value(u"dbTable");
    c->dbField = E.Value(u"dbField");
    c->SetColor(ColorAttr(E, u"Color", clWindow));
    c->SetText(String());
    return c;
  }

  bool NamesRecord() const override { return true; }

  String ValueText(TComponent* C) const override { return Of(C)->Text(); }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField}; }
  String StoredShownValue(TComponent* C, const String& Stored) const override {
    return TextForDisplay(Stored, Of(C)->dbTable + u"." + Of(C)->dbField);
  }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode Mode, TSqlQuote Where, String& Out) const override {
    Out = Binding::PlaceholderText(Of(C)->Text(), Mode, Where);
    return true;
  }
  String PlaceholderSample() const override { return u"1"; }

  String FilterField(TComponent* C) const override {
    return Of(C)->Text().empty() ? String() : Of(C)->dbTable + u"." + Of(C)->dbField;
  }
  // The text goes to SearchTextLiteral with the qualified field name, as saving does with
  // StoreTextLiteral. The table is the memo's own, and the listed table passed in is ignored.
  String SearchCondition(TComponent* C, const String&) const override {
    const TdbMemo* m = Of(C);
    const String text = m->Text();
    if (text.empty()) return String();
    return Binding::Bracketed(m->dbTable, m->dbField) + u" LIKE " + SearchTextLiteral(text, m->dbTable + u"." + m->dbField);
  }

  // The default text goes straight into the box, so it is saved like typed text unless the user
  // changes it.
  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { Of(C)->SetText(Of(C)->dbDefaultValue); }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbMemo* m = Of(C);
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      // The loop does not stop at a match, so if several fields match, the last one stays in the
      // box.
      if (Fill.Matches(m->dbTable, m->dbField, fld->FieldName()))
        m->SetText(TextForDisplay(fld->AsString(), m->dbTable + u"." + m->dbField));
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbMemo* m = Of(C);
    // The text is not trimmed here, so a memo holding only blanks or line breaks counts as filled.
    // An empty one is written as NULL on update, to erase the old text, and omitted on insert.
    if (!m->Text().empty()) Save.Add(TSaveValues::Column(m->dbField), StoreTextLiteral(m->Text(), m->dbTable + u"." + m->dbField));
    else if (!Save.Insert) Save.Add(TSaveValues::Column(m->dbField), u"NULL");
    return true;
  }
};

}  // namespace

const TdbControlBinding& MemoBinding() {
  static const TMemoBinding binding;
  return binding;
}
