// The binding of a result grid (TdbStringGridEx) as a data control: the id of its selected
// record, written to the reference field of its listed table ("id_table", or the field of
// "a.id_b") and filtering a search by it. Its list (columns, rows, its own statement) is the
// grid's (dbControls_grid.cpp); linking it to the form's record stays with the record actions.
#include "app/dbControlBinding.h"
#include "app/dbModul.h"
#include "platform/rtl/SysUtils.h"

namespace {

class TStringGridBinding final : public TdbBindingOf<TdbStringGridEx> {
 public:
  TControl* Build(TComponent* Owner, TWinControl* Parent, const TFormElement& E) const override {
    using namespace FormsXml;
    auto* g = NewControl<TdbStringGridEx>(Owner, Parent, E);
    g->SetRowSize(IntAttr(E, u"DefaultRowHeight", 18));
    g->dbGeneralTable = E.Value(u"dbGeneralTable");
    g->dbListFields = E.Value(u"dbListFields");
    g->dbListFieldsNames = E.Value(u"dbListFieldsNames");
    g->dbListFooters = E.Value(u"dbListFooters");
    g->dbFilter = E.Value(u"dbFilter");
    g->dbAutoExecute = YesNo(E, u"dbAutoExecute");
    g->dbSortField = E.Value(u"dbSortField");
    g->dbSortAsc = YesNo(E, u"dbSortAsc");
    g->dbIncremSearch = E.Value(u"dbIncremSearch");
    g->SetOptions({goDisableColumnMoving, goGrid, goHeader, goSelectFullRow});
    g->SetAppearanceOptions({aoAlphaBlendedSelection});
    g->SetGridLinesStyle(lsActiveRows);
    g->SetHighlightedTextColor(clWindowText);
    if (frmMainFenwic) g->SetdbSQLConnection(frmMainFenwic->SQLConnection);
    g->OnClick = ToMainForm<&TfrmMainFenwic::OnStringGridOnClick>();
    return g;
  }

  String ValueText(TComponent* C) const override { return IntToStr(Of(C)->dbItemID()); }
  std::vector<String> SavedColumns(TComponent* C) const override {
    const TdbStringGridEx* grid = Of(C);
    if (grid->dbGeneralTable.empty()) return {};
    return {ReferenceColumn(grid)};
  }

  String FilterField(TComponent* C) const override {
    return Of(C)->dbItemID() == -1 ? String() : Of(C)->dbGeneralTable + u".id";
  }
  String SearchCondition(TComponent* C, const String& ListedTable) const override {
    const TdbStringGridEx* g = Of(C);
    const Integer id = g->dbItemID();
    if (id == -1) return String();
    const String column = g->dbGeneralTable.find(u'.') == String::npos
                              ? Binding::Bracketed(ListedTable, u"id_" + g->dbGeneralTable)
                              : Binding::Bracketed(g->dbGetFKTable(), g->dbGetFKName());
    return column + u"=" + IntToStr(id);
  }

  bool AddSaveValues(TComponent* C, TSaveValues& Save) const override {
    const TdbStringGridEx* grid = Of(C);
    if (grid->dbGeneralTable.empty()) return true;
    const Integer id = grid->dbItemID();
    if (id != -1) Save.Add(ReferenceColumn(grid), IntToStr(id));
    else if (!Save.Insert) Save.Add(ReferenceColumn(grid), u"NULL");
    return true;
  }

 private:
  // The reference column the grid writes: the field part of "a.id_b", else "id_" + table.
  static String ReferenceColumn(const TdbStringGridEx* Grid) {
    return Grid->dbGeneralTable.find(u'.') != String::npos ? FieldOfQualifiedName(Grid->dbGeneralTable)
                                                           : u"id_" + Grid->dbGeneralTable;
  }
};

}  // namespace

const TdbControlBinding& StringGridBinding() {
  static const TStringGridBinding binding;
  return binding;
}
