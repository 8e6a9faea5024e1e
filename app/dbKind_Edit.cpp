// The binding of a text edit (TdbEdit): a field's text, a number of a REAL or INTEGER field as
// the user's locale writes it, and a search filter ("=", "<", ">", "%s%" ...) on what is typed.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "app/uLang.h"
#include "platform/data/DB.h"
#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"

namespace {

class TEditBinding final : public TdbFieldBindingOf<TdbEdit> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbEdit>(Owner, Parent, E);
    c->SetReadOnly(YesNo(E, u"ReadOnly"));
    c->dbDefaultValue = E.Value(u"dbDefaultValue");
    c->SetEditMask(E.Value(u"dbEditMask"));
    c->dbIncremSearch = E.Value(u"dbIncremSearch");
    c->dbFilter = FilterAttr(E, TAttrKind::EditFilter);
    c->dbTable = E.Value(u"dbTable");
    c->dbField = E.Value(u"dbField");
    c->SetColor(ColorAttr(E, u"Color", clWindow));
    c->SetText(String());
    c->OnChange = ToMainForm<&TfrmMainFenwic::OnEditChange>();
    return c;
  }

  bool NamesRecord() const override { return true; }

  String ValueText(TComponent* C) const override { return Of(C)->Text(); }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField}; }
  String StoredShownValue(TComponent* C, const String& Stored) const override {
    const TdbEdit* e = Of(C);
    if (SchemaFieldType(e->dbTable, e->dbField) == u"REAL") return RealForEdit(Stored);
    return TextForDisplay(Stored, e->dbTable + u"." + e->dbField);
  }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode Mode, TSqlQuote Where, String& Out) const override {
    Out = Binding::PlaceholderText(Of(C)->Text(), Mode, Where);
    return true;
  }
  String PlaceholderSample() const override { return u"1"; }

  String FilterField(TComponent* C) const override {
    const TdbEdit* e = Of(C);
    return FilterText(e).empty() ? String() : e->dbTable + u"." + e->dbField;
  }
  String SearchCondition(TComponent* C, const String&) const override {
    TdbEdit* e = Of(C);
    const String text = FilterText(e);
    if (text.empty()) return String();
    const String qualified = e->dbTable + u"." + e->dbField;
    const String column = Binding::Bracketed(e->dbTable, e->dbField);
    double number = 0;
    const String type = e->dbFilter == u"=" ? SchemaFieldType(e->dbTable, e->dbField) : String();
    if (e->dbFilter == u"=" && (type == u"REAL" || type == u"INTEGER") && TryTypedTextToFloat(text, number, FormatSettings)) {
      // A number field equals the number typed, read as the user's locale reads it (a text
      // that is no number, such as a LIKE pattern, is compared as a text).
      return column + u"=" + FloatToStr(number, DbFormatSettings());
    }
    if (e->dbFilter == u"=") return column + u" LIKE " + SearchTextLiteral(text, qualified);
    if (e->dbFilter == u"%s%") return column + u" LIKE " + SearchTextLiteral(text, qualified, true);
    String value;
    return Binding::TypedFilterNumber(e, e->dbField, text, value) ? column + e->dbFilter + value : String();
  }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { Of(C)->SetText(Of(C)->dbDefaultValue); }
  void ClearForRecord(TComponent* C) const override { Of(C)->SetText(String()); }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbEdit* e = Of(C);
    const bool real = SchemaFieldType(e->dbTable, e->dbField) == u"REAL";
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      if (!Fill.Matches(e->dbTable, e->dbField, fld->FieldName())) continue;
      // A number shows in the user's format, which a save reads back as the same number.
      e->SetText(real ? RealForEdit(fld->AsString()) : TextForDisplay(fld->AsString(), e->dbTable + u"." + e->dbField));
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbEdit* e = Of(C);
    const String text = e->Text();
    const String column = TSaveValues::Column(e->dbField);
    const String type = text.empty() ? String() : SchemaFieldType(e->dbTable, e->dbField);
    if (text.empty()) {
      if (!Save.Insert) Save.Add(column, u"NULL");
    } else if (type == u"REAL") {
      String number;
      if (!Binding::NormalisedReal(text, number)) {
        Save.Fail(Format(TLang.Is_not_a_number, {Save.CaptionOf(e->dbField), text}));
        return false;
      }
      Save.Add(column, number);
    } else if (type == u"INTEGER") {
      // A whole number as the user's locale reads it ("1.500" is 1500 under German settings),
      // blanks around trimmed; only blanks are no value.
      Int64 number = 0;
      bool isNumber = false;
      if (Trim(text).empty()) {
        if (!Save.Insert) Save.Add(column, u"NULL");
      } else if (TryTypedTextToInt64(text, number, FormatSettings, &isNumber)) {
        Save.Add(column, IntToStr(number));
      } else if (isNumber) {
        Save.Fail(Format(TLang.The_field_takes_a_whole_number, {e->dbTable + u"." + e->dbField, text}));
        return false;
      } else {
        Save.Fail(Format(TLang.Is_not_a_number, {Save.CaptionOf(e->dbField), text}));
        return false;
      }
    } else {
      Save.Add(column, StoreTextLiteral(text, e->dbTable + u"." + e->dbField));
    }
    return true;
  }

 private:
  // The text as it is tested and searched: without the blanks of a mask.
  static String FilterText(const TdbEdit* Edit) {
    return Edit->EditMask().empty() ? Edit->Text() : Trim(Edit->Text());
  }
};

}  // namespace

const TdbControlBinding& EditBinding() {
  static const TEditBinding binding;
  return binding;
}
