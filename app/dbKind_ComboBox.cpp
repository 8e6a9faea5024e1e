// The binding of a look-up combo box (TdbComboBox): the id of the looked-up record in its
// reference field ("table.id_other"); a dependent combo selects through its parent chain.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Builds a look-up combo box from its form element and carries the id of the chosen item between
// the box, a search and the record. Showing, filtering, searching and saving read dbItemID(),
// where -1 means that nothing is chosen. A search takes its column from the full dbForeignKey,
// while loading and saving use dbForeignKeyShort() and do nothing when that is empty. The binding
// has no state of its own: what must be remembered lives in the control passed in.
class TComboBoxBinding final : public TdbBindingOf<TdbComboBox> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* c = NewControl<TdbComboBox>(Owner, Parent, E);
    c->dbForeignKey = E.Value(u"dbForeignKey");
    c->dbField = E.Value(u"dbField");
    c->dbDefaultID = IntAttr(E, u"dbDefaultID", 0);
    c->SetDropDownCount(IntAttr(E, u"DropDownCount", 8));
    c->dbParentCombo = E.Value(u"dbParentCombo");
    c->dbSort = YesNo(E, u"dbSort");
    c->dbIncremSearch = E.Value(u"dbIncremSearch");
    c->OnChange = ToMainForm<&TfrmMainFenwic::OnComboChange>();
    c->OnDropDown = ToMainForm<&TfrmMainFenwic::OnComboDropDown>();
    return c;
  }

  String ValueText(TComponent* C) const override { return IntToStr(Of(C)->dbItemID()); }
  std::vector<String> SavedColumns(TComponent* C) const override {
    const String key = Of(C)->dbForeignKeyShort();
    return key.empty() ? std::vector<String>() : std::vector<String>{key};
  }
  String ShownValue(TComponent* C) const override { return Of(C)->dbItemID() == -1 ? String() : Of(C)->Text(); }
  // Turns a stored id into the text listed for it by walking ItemIds() and Items() in step. With
  // ids 4 and 7, a stored "7" gives the string at index 1. A text that is no number, or an id that
  // is not in the list, comes back unchanged.
  String StoredShownValue(TComponent* C, const String& Stored) const override {
    TdbComboBox* combo = Of(C);
    Integer id = -1;
    if (!TryStrToInt(Stored, id)) return Stored;
    const std::vector<Integer>& ids = combo->ItemIds();
    // Both lengths are checked, so a list shorter than its ids is never read past its end.
    for (size_t i = 0; i < ids.size() && i < static_cast<size_t>(combo->Items()->Count()); ++i)
      if (ids[i] == id) return combo->Items()->Strings(static_cast<Integer>(i));
    return Stored;
  }

  bool PlaceholderValue(TComponent* C, TPlaceholderMode, TSqlQuote, String& Out) const override {
    Out = IntToStr(Of(C)->dbItemID());
    return true;
  }
  String PlaceholderSample() const override { return u"1"; }

  String FilterField(TComponent* C) const override {
    return Of(C)->dbItemID() == -1 ? String() : Of(C)->dbGetTableName() + u"." + Of(C)->dbField;
  }
  String SearchCondition(TComponent* C, const String&) const override {
    const TdbComboBox* cb = Of(C);
    const Integer id = cb->dbItemID();
    if (id == -1) return String();
    // A key such as "orders.id_client" is split at its first dot, so that table and column are
    // bracketed as two names; a key without a dot is bracketed whole.
    const size_t dot = cb->dbForeignKey.find(u'.');
    const String column = dot == String::npos
                              ? u"[" + cb->dbForeignKey + u"]"
                              : Binding::Bracketed(cb->dbForeignKey.substr(0, dot), cb->dbForeignKey.substr(dot + 1));
    return column + u"=" + IntToStr(id);
  }

  void PrepareNewRecord(TComponent* C, TSQLConnection*) const override {
    TdbComboBox* combo = Of(C);
    // dbDefaultID is used here as a position in the list, not as a record id: 0 picks the first
    // item. A combo with a parent starts empty instead.
    if (combo->dbParentCombo.empty()) combo->SetItemIndex(combo->dbDefaultID);
    else combo->Clear();
  }
  void FillFromRecord(TComponent* C, const TRecordFill& Fill) const override {
    TdbComboBox* b = Of(C);
    const String key = b->dbForeignKeyShort();
    if (key.empty()) return;
    for (Integer f = 0; f < Fill.Record->FieldCount(); ++f) {
      TField* fld = Fill.Record->Fields(f);
      if (!SameSqlName(fld->FieldName(), key)) continue;
      // A NULL key selects the default position, as for a new record. A dependent combo goes
      // through the main form, because its value hangs on the parent combo.
      if (fld->IsNull()) b->SetItemIndex(b->dbDefaultID);
      else if (!b->dbParentCombo.empty()) Fill.Main->SetLinkedComboBoxValue(b, fld->AsInteger());
      else b->SetdbItemID(fld->AsInteger());
    }
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    TdbComboBox* combo = Of(C);
    const String key = combo->dbForeignKeyShort();
    if (key.empty()) return true;
    const Integer id = combo->dbItemID();
    if (id != -1) Save.Add(key, IntToStr(id));
    else if (!Save.Insert) Save.Add(key, u"NULL");
    return true;
  }
};

}  // namespace

const TdbControlBinding& ComboBoxBinding() {
  static const TComboBoxBinding binding;
  return binding;
}
