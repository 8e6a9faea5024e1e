// The binding of a check box (TdbCheckBox): 1, 0 or (greyed) NULL; a greyed box filters
// nothing.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The binding holds no data of its own: every method works on the control passed in, so one const
// object can serve all check boxes.
class TCheckBoxBinding final : public TdbFieldBindingOf<TdbCheckBox> {
 public:
  // The state is set before OnClick is attached, so giving the box its initial state cannot reach
  // the main form's handler.
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbCheckBox>(Owner, Parent, E);
    c->SetCaption(E.Value(u"Caption"));
    c->dbIncremSearch = E.Value(u"dbIncremSearch");
    c->dbTable = E.Value(u"dbTable");
    c->dbField = E.Value(u"dbField");
    c->SetAllowGrayed(YesNo(E, u"AllowGrayed"));
    c->dbDefaultState = EnumAttr<TCheckBoxState>(E, u"dbDefaultState", cbUnchecked);
    c->SetState(c->dbDefaultState);
    c->OnClick = ToMainForm<&TfrmMainFenwic::OnCheckBoxClick>();
    return c;
  }

  // Gives the number of the enum state, so a greyed box yields a number here, not the NULL that
  // Stored gives.
  String ValueText(TComponent* C) const override { return IntToStr(static_cast<Integer>(Of(C)->State())); }
  std::vector<String> SavedColumns(TComponent* C) const override { return {Of(C)->dbField}; }
  // The live state and the stored text both pass through ShownCheck, so a checked box and a stored
  // "1" are shown alike.
  String ShownValue(TComponent* C) const override {
    const TCheckBoxState state = Of(C)->State();
    return Binding::ShownCheck(state == cbChecked ? u"1" : state == cbUnchecked ? u"0" : u"");
  }
  String StoredShownValue(TComponent*, const String& Stored) const override { return Binding::ShownCheck(Stored); }

  // Out is always filled, with NULL for a greyed box; the mode and the quoting style are ignored.
  bool PlaceholderValue(TComponent* C, TPlaceholderMode, TSqlQuote, String& Out) const override {
    Out = Stored(Of(C)->State());
    return true;
  }
  String PlaceholderSample() const override { return u"1"; }

  String FilterField(TComponent* C) const override {
    return Of(C)->State() == cbGrayed ? String() : Of(C)->dbTable + u"." + Of(C)->dbField;
  }
  // The operator text is ignored, as a box can only be compared for equality: checked ends in
  // "=1", unchecked in "=0". Greyed gives an empty condition, matching the empty FilterField.
  String SearchCondition(TComponent* C, const String&) const override {
    const TdbCheckBox* b = Of(C);
    if (b->State() == cbGrayed) return String();
    return Binding::Bracketed(b->dbTable, b->dbField) + (b->State() == cbChecked ? u"=1" : u"=0");
  }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override { Of(C)->SetState(Of(C)->dbDefaultState); }
  // The loop does not stop at a match, so the last matching field wins. Text other than "1" or "0"
  // leaves the state unchanged.
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbCheckBox* x = Of(C);
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      if (!Fill.Matches(x->dbTable, x->dbField, fld->FieldName())) continue;
      if (fld->IsNull()) x->SetState(cbGrayed);
      else if (fld->AsString() == u"1") x->SetState(cbChecked);
      else if (fld->AsString() == u"0") x->SetState(cbUnchecked);
    }
  }

  // A greyed box is saved too, as NULL, so the column is written in every state.
  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    Save.Add(TSaveValues::Column(Of(C)->dbField), Stored(Of(C)->State()));
    return true;
  }

 private:
  static String Stored(TCheckBoxState State) { return State == cbChecked ? u"1" : State == cbUnchecked ? u"0" : u"NULL"; }
};

}  // namespace

// Built on the first call and kept until the program ends; callers may hold the reference but do
// not own it.
const TdbControlBinding& CheckBoxBinding() {
  static const TCheckBoxBinding binding;
  return binding;
}
