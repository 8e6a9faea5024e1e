// The result grid: its bindings, the SELECT it composes from them and from the filter
// controls of its form, and the fill of its rows, footers, widths and selection.
#include <algorithm>
#include <unordered_map>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "grid/NxSharedCommon.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

// The items of a comma list with the blanks around them removed; empty items are dropped.
std::vector<String> ListItems(const String& List) {
  std::vector<String> items;
  size_t start = 0;
  while (start <= List.size()) {
    size_t p = List.find(u',', start);
    if (p == String::npos) p = List.size();
    String item = Trim(StringView(List).substr(start, p - start));
    if (!item.empty()) items.push_back(std::move(item));
    start = p + 1;
  }
  return items;
}

// A caption list split at every comma, empty captions kept in their places.
std::vector<String> CaptionItems(const String& List) {
  return List.empty() ? std::vector<String>() : SplitAtCommas(List);
}

String Bracketed(const String& Table, const String& Field) { return Binding::Bracketed(Table, Field); }

}  // namespace

String Binding::Bracketed(const String& Table, const String& Field) { return u"[" + Table + u"].[" + Field + u"]"; }

// A text typed into a number filter, read as a save reads a number the user types
// (TryTypedTextToFloat: "1.500" is 1500 under German settings): the number written plainly, or
// a message that names the field, after which the edit is emptied. The parsed value is what
// enters the statement, so no spelling reaches SQL as typed.
bool Binding::TypedFilterNumber(TCustomEdit* Edit, const String& Field, const String& Text, String& Number) {
  double value = 0;
  if (TryTypedTextToFloat(Text, value, FormatSettings)) {
    Number = FloatToStr(value, DbFormatSettings());
    return true;
  }
  const String caption = ControlCaption(Edit);
  Application->MessageBox(Format(TLang.Is_not_a_number, {caption.empty() ? Field : caption, Text}), TLang.Error,
                          MB_ICONINFORMATION);
  Edit->SetText(String());
  return false;
}

// The condition of a date filter on [T].[f]: a DATE field compares with the day's stored
// text; a DATETIME field with the day's first or last moment, so that "=" takes the whole
// day, midnight included.
String Binding::DateCondition(const String& Column, const String& Type, const String& Filter, const String& Day) {
  if (Type == u"DATE") return Column + u" " + Filter + u" " + SqlTextLiteral(Day);
  if (Type != u"DATETIME") return String();
  const String start = SqlTextLiteral(Day);
  const String end = SqlTextLiteral(Day.substr(0, 11) + u"23:59:59.999");
  if (Filter == u"=") return u"(" + Column + u" >= " + start + u" AND " + Column + u" <= " + end + u")";
  if (Filter == u">") return Column + u" > " + end;
  if (Filter == u">=") return Column + u" >= " + start;
  if (Filter == u"<") return Column + u" < " + start;
  if (Filter == u"<=") return Column + u" <= " + end;
  return String();
}

// --- bindings -------------------------------------------------------------------------------

void TdbStringGridEx::SetdbSQLConnection(TSQLConnection* Value) {
  if (FConnection == Value) return;
  if (FConnection) FConnection->RemoveFreeNotification(this);
  FConnection = Value;
  if (FConnection) FConnection->FreeNotification(this);
}

Integer TdbStringGridEx::dbItemID() const {
  // The grid's readers are not const: reading changes nothing.
  auto* self = const_cast<TdbStringGridEx*>(this);
  const Integer row = self->SelectedRow();
  const Integer last = Columns()->Count() - 1;
  if (last < 0 || row < 0 || row >= self->RowCount()) return -1;
  Integer id = -1;
  return TryStrToInt(self->Cells(last, row), id) ? id : -1;
}

void TdbStringGridEx::SetdbItemID(Integer Value) {
  // While a fill runs, the row is selected when it comes.
  if (FFill) return dbSelectWhenFilled(Value);
  const Integer last = Columns()->Count() - 1;
  if (last < 0) return;
  const Integer rows = RowCount();
  for (Integer r = 0; r < rows; ++r) {
    Integer id = 0;
    if (TryStrToInt(Cells(last, r), id) && id == Value) {
      const Integer col = Columns()->Exists(SelectedColumn()) ? SelectedColumn() : 0;
      SelectCell(col, r);
      ScrollToRow(r);
      return;
    }
  }
}

String TdbStringGridEx::dbGetFKTable() const {
  const size_t dot = dbGeneralTable.find(u'.');
  return dot == String::npos ? String() : dbGeneralTable.substr(0, dot);
}

String TdbStringGridEx::dbGetFKName() const {
  const size_t dot = dbGeneralTable.find(u'.');
  return dot == String::npos ? String() : dbGeneralTable.substr(dot + 1);
}

TComponent* TdbStringGridEx::GridForm() const {
  if (Owner()) return Owner();
  return ::GetParentForm(this);
}

void TdbStringGridEx::dbClear() {
  ClearRows();
  Columns()->Clear();
  FCounterColumns.clear();
  FMoneyColumns.clear();
}

void TdbStringGridEx::dbFillColumnsName() {
  dbClear();
  for (const String& caption : CaptionItems(dbListFieldsNames)) Columns()->Add<TNxTextColumn>(caption);
}

// --- composing the statement ----------------------------------------------------------------

namespace {

// The table that X joins through: the first of Candidates (the listed table, then the others
// in their order) that references X or that X references; empty when none does.
String JoinPartner(const String& X, const std::vector<String>& Candidates) {
  for (const String& Y : Candidates) {
    if (Y.empty() || SameSqlName(Y, X)) continue;
    if (FieldExists(Y, u"id_" + X) || FieldExists(X, u"id_" + Y)) return Y;
  }
  return String();
}

String JoinClause(const String& X, const String& Y) {
  if (FieldExists(Y, u"id_" + X)) return u" LEFT OUTER JOIN [" + X + u"] ON [" + Y + u"].[id_" + X + u"]=[" + X + u"].id";
  return u" LEFT OUTER JOIN [" + X + u"] ON [" + Y + u"].id=[" + X + u"].[id_" + Y + u"]";
}

// The joins of the other tables, in their order, each through the first candidate table that
// it is linked with. A join names only tables that come before it: one whose partner is not
// joined yet waits until it is (so loan, book and author come out as book, then author, in
// whatever order their names or the dictionary flags put them); a table that only links to
// tables that never join takes the first joined table it links with; a table linked with none
// gets no join.
String JoinClauses(const String& T, const TStringList& Others) {
  std::vector<String> candidates{T};
  std::vector<String> pending;
  for (Integer i = 0; i < Others.Count(); ++i) {
    candidates.push_back(Others[i]);
    if (!Others[i].empty()) pending.push_back(Others[i]);
  }
  std::vector<String> joined{T};
  // Tables compare as SQLite names them: ASCII letters without regard to case.
  auto isJoined = [&](const String& Y) {
    return std::any_of(joined.begin(), joined.end(), [&](const String& J) { return SameSqlName(J, Y); });
  };
  String sql;
  while (!pending.empty()) {
    bool progressed = false;
    for (size_t i = 0; i < pending.size() && !progressed; ++i) {
      const String X = pending[i];
      const String Y = JoinPartner(X, candidates);
      if (Y.empty() || isJoined(Y)) {
        if (!Y.empty()) {
          sql += JoinClause(X, Y);
          joined.push_back(X);
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        progressed = true;
      }
    }
    // Every waiting table waits for one that never joins: the first that links with a joined
    // table goes through that one; with none, the rest go as their first partner says.
    for (size_t i = 0; i < pending.size() && !progressed; ++i) {
      const String X = pending[i];
      const String Y = JoinPartner(X, joined);
      if (Y.empty()) continue;
      sql += JoinClause(X, Y);
      joined.push_back(X);
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      progressed = true;
    }
    if (!progressed) {
      for (const String& X : pending) sql += JoinClause(X, JoinPartner(X, candidates));
      break;
    }
  }
  return sql;
}

}  // namespace

String TdbStringGridEx::dbComposeSelect(std::vector<String>* ColumnTypes,
                                        std::vector<std::pair<String, String>>* ColumnFields,
                                        const TSearchFilter* Filter) {
  dbSQL.clear();
  const String T = ForeignKeyTable(dbGeneralTable);
  // The rows of a record that has no id yet: none.
  const bool unsavedParent =
      dbParentTableId < 0 && !dbParentTable.empty() && FieldExists(T, u"id_" + dbParentTable);
  const bool hasParent = dbParentTableId >= 0 || unsavedParent;

  // The columns and their schema types.
  const std::vector<String> fields = ListItems(dbListFields);
  String columns, fieldList;
  std::vector<String> types;
  std::vector<std::pair<String, String>> qualified;
  for (const String& item : fields) {
    if (!columns.empty()) {
      columns += u',';
      fieldList += u',';
    }
    fieldList += item;
    const size_t dot = item.find(u'.');
    if (item == u"#") {
      columns += u"\"$autoinc\"";
      types.emplace_back();
      qualified.emplace_back();
    } else if (dot == String::npos) {
      columns += u"[" + item + u"]";
      types.emplace_back();
      qualified.emplace_back();
    } else {
      const String t = item.substr(0, dot), f = item.substr(dot + 1);
      columns += Bracketed(t, f);
      types.push_back(SchemaFieldType(t, f));
      qualified.emplace_back(t, f);
    }
  }
  columns = ReplaceCalcFields(columns, true);
  String sql = u"SELECT DISTINCT " + columns + (columns.empty() ? u"" : u",") + u"[" + T + u"].id FROM [" + T + u"]";

  // The filter a search handed over; a refresh takes it from the filter controls as they are
  // now. A list of a parent record's rows is not filtered by them.
  TSearchFilter own;
  if (!hasParent && !Filter) own = CollectSearchFilter(GridForm(), dbListControls, T);
  const TSearchFilter& filter = hasParent ? own : Filter ? *Filter : own;

  // Joins: the tables of the filter controls that hold a value and of the columns.
  String tableList;
  for (const String& name : filter.Fields) tableList += name + u",";
  tableList += fieldList;
  std::unique_ptr<TStringList> others = GetFieldTables(T, tableList);
  sql += JoinClauses(T, *others);

  // Conditions.
  std::vector<String> conditions;
  if (!hasParent) {
    conditions = filter.Conditions;
  } else if (unsavedParent) {
    conditions.push_back(u"0");
  } else if (FieldExists(T, u"id_" + dbParentTable)) {
    conditions.push_back(u"(" + Bracketed(T, u"id_" + dbParentTable) + u"=" + IntToStr(dbParentTableId) + u")");
  }
  if (!dbFilter.empty() && (hasParent || !fields.empty())) conditions.push_back(u"(" + dbFilter + u")");
  for (size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? u" WHERE " : u" AND ") + conditions[i];

  if (!dbSortField.empty()) sql += u" ORDER BY " + dbSortField + (dbSortAsc ? u" ASC" : u" DESC");
  if (ColumnTypes) *ColumnTypes = std::move(types);
  if (ColumnFields) *ColumnFields = std::move(qualified);
  return sql;
}

// --- filling ----------------------------------------------------------------------------------

void TdbStringGridEx::RememberView(bool Fresh) {
  // A new search starts a new list: the record selected in the old one is not carried over.
  FRememberedId = Fresh ? -1 : dbItemID();
  FRememberedWidths.clear();
  for (Integer p = 0; p < Columns()->Count(); ++p) FRememberedWidths.push_back(Columns()->PositionItem(p)->Width());
}

void TdbStringGridEx::RestoreWidths() {
  const Integer count = std::min<Integer>(Columns()->Count(), static_cast<Integer>(FRememberedWidths.size()));
  for (Integer p = 0; p < count; ++p) Columns()->PositionItem(p)->SetWidth(FRememberedWidths[static_cast<size_t>(p)]);
}

void TdbStringGridEx::RestoreSelection(bool Final) {
  const Integer rows = RowCount();
  const Integer last = Columns()->Count() - 1;
  auto select = [&](Integer Row) {
    const Integer col = Columns()->Exists(SelectedColumn()) ? SelectedColumn() : 0;
    ScrollToRow(Row);
    SelectCell(col, Row);
    FFillSelected = true;
  };
  // The rows not looked at yet, for the record wished for and for the one selected before.
  // The selection follows the record, never a position: another user's rows added or deleted
  // above it move it to another row.
  auto looking = [&] { return FWantedId >= 0 || (!FFillSelected && FRememberedId >= 0 && FRememberedAt < 0); };
  for (; last >= 0 && FScanFrom < rows && looking(); ++FScanFrom) {
    Integer id = -1;
    if (!TryStrToInt(Cells(last, FScanFrom), id)) continue;
    if (FWantedId >= 0 && id == FWantedId) {
      FWantedId = -1;
      return select(FScanFrom++);
    }
    if (id == FRememberedId && FRememberedAt < 0) FRememberedAt = FScanFrom;
  }
  if (FWantedId >= 0) {
    if (!Final) return;
    FWantedId = -1;
  }
  if (FFillSelected) return;
  // A row the user chose meanwhile stays chosen.
  if (SelectedRow() >= 0) {
    FFillSelected = true;
    return;
  }
  if (FRememberedAt >= 0) return select(FRememberedAt);
  // The record selected before is not in the list (or not yet): no row is selected.
  if (Final || FRememberedId < 0) FFillSelected = true;
}

void TdbStringGridEx::SelectRecordAgain(Integer Id) {
  FScanFrom = 0;
  FRememberedAt = -1;
  if (Id < 0 || dbItemID() == Id) return;
  NoSelection();
  FRememberedId = Id;
  FFillSelected = false;
}

void TdbStringGridEx::dbSelectWhenFilled(Integer Id) {
  FWantedId = Id < 0 ? -1 : Id;
  FScanFrom = 0;
}

bool TdbStringGridEx::dbCounterColumn(Integer Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FCounterColumns.size() && FCounterColumns[static_cast<size_t>(Index)];
}

bool TdbStringGridEx::SetUpFooters() {
  static const struct {
    const char16_t* Word;
    TFormulaKind Kind;
  } kinds[] = {{u"Sum", fkSum},         {u"Count", fkCount},     {u"Average", fkAverage},
               {u"Maximum", fkMaximum}, {u"Minimum", fkMinimum}, {u"Distinct", fkDistinct}};
  TGridOptions options = Options();
  options.Exclude(goFooter);
  SetOptions(options);
  const std::vector<String> entries = CaptionItems(dbListFooters);
  bool anyFormula = false;
  for (Integer i = 0; i < static_cast<Integer>(entries.size()) && i < Columns()->Count(); ++i) {
    const String& entry = entries[static_cast<size_t>(i)];
    const size_t colon = entry.find(u':'), caret = entry.find(u'^');
    if (colon == String::npos || caret == String::npos) continue;
    TColumnFooter* footer = Columns()->Item(i)->Footer();
    footer->SetFormulaKind(fkNone);
    const String word = entry.substr(0, colon);
    for (const auto& k : kinds)
      if (word == k.Word) footer->SetFormulaKind(k.Kind);
    footer->SetTextBefore(caret > colon ? entry.substr(colon + 1, caret - colon - 1) : String());
    footer->SetTextAfter(entry.substr(caret + 1));
    anyFormula = anyFormula || footer->FormulaKind() != fkNone;
  }
  if (!anyFormula) return false;
  options.Include(goFooter);
  SetOptions(options);
  return true;
}

void TdbStringGridEx::CalculateFooter(bool VisibleOnly) {
  const Integer rows = RowCount();
  Integer n = rows;
  if (VisibleOnly) n = VisibleRows();
  for (Integer c = 0; c < Columns()->Count(); ++c) {
    TColumnFooter* footer = Columns()->Item(c)->Footer();
    const TFormulaKind kind = footer->FormulaKind();
    if (kind == fkNone) continue;
    double value = 0;
    if (n == 0) {
      // As the grid: an empty list totals 0.
    } else if (kind == fkSum || kind == fkAverage || kind == fkMaximum || kind == fkMinimum) {
      Integer numbers = 0;
      // A list repeats its values (ages, prices): each different text is read once.
      TCells* store = CellStore();
      const bool shared = store->ColumnTextsShared(c);
      std::unordered_map<std::uint32_t, double> read;
      for (Integer r = 0; r < rows; ++r) {
        if ((VisibleOnly && !GetRowVisible(r)) || !IncludeRowInFooter(r)) continue;
        double v = 0;
        const std::uint32_t place = shared ? store->CellTextPlace(c, r) : 0;
        if (auto it = place ? read.find(place) : read.end(); it != read.end()) {
          v = it->second;
        } else {
          const String text = Cells(c, r);
          if (text.empty()) continue;  // NULL
          if (!TryTypedTextToFloat(text, v, FormatSettings)) store->RaiseNotANumber(c, r);
          if (place) read.emplace(place, v);
        }
        if (kind == fkMaximum) value = numbers == 0 ? v : std::max(value, v);
        else if (kind == fkMinimum) value = numbers == 0 ? v : std::min(value, v);
        else value += v;
        ++numbers;
      }
      if (kind == fkAverage && numbers > 0) value /= numbers;
      DoFooterCalculate(c, value);
    } else {
      value = ComputeFooter(c, kind, VisibleOnly, n);
    }
    // Money totals with two decimals, rounded as the values read; counts are whole numbers.
    const bool money = c < static_cast<Integer>(FMoneyColumns.size()) && FMoneyColumns[static_cast<size_t>(c)] &&
                       kind != fkCount && kind != fkDistinct;
    footer->SetCaption(TypedNumberText(value, FormatSettings, money ? 2 : -1));
    footer->SetFormulaValue(value);
  }
}

void TdbStringGridEx::dbExecute(bool Searching, const TSearchFilter* Filter) {
  std::vector<String> types;
  std::vector<std::pair<String, String>> fields;
  const String sql = dbComposeSelect(&types, &fields, Filter);
  // The folder's texts in the statement keep to it: a filter or a sort that carries a
  // statement of its own runs none of it (nor does a calculated field or a name that does).
  try {
    const String place = FormsXmlPlace(this);
    RequireOneStatement(u"SELECT 1 WHERE (" + dbFilter + u")", place + u": dbFilter");
    RequireOneStatement(u"SELECT 1 ORDER BY " + dbSortField, place + u": dbSortField");
    RequireOneStatement(sql, place + u": the list's statement (made of dbListFields, dbFilter, dbSortField and the "
                                     u"calculated fields of tables.ini)");
  } catch (...) {
    dbClear();
    throw;
  }
  // A REAL field shows money when none of its values in its table has more than two decimals
  // (the fill decides it, see MoneyColumns): the table and field of each listed REAL column.
  std::vector<std::pair<String, String>> moneyFields(types.size());
  for (size_t i = 0; i < types.size() && i < fields.size(); ++i)
    if (types[i] == u"REAL") moneyFields[i] = fields[i];
  auto fill = NewFill(true, sql, std::move(types), ForeignKeyTable(dbGeneralTable), dbListFieldsNames,
                      std::move(moneyFields));
  // The list's own order, then the id: the first screen and the whole list then give their
  // first rows in one order.
  if (!dbSortField.empty()) SetSortedStatement(*fill, sql + u", [" + ForeignKeyTable(dbGeneralTable) + u"].id");
  RunFill(std::move(fill), Searching);
}

void TdbStringGridEx::dbSQLExecute(bool Searching) {
  if (dbGeneralTable.empty()) {
    // The table after " from ", in the case it is written in: line breaks, tabs and runs of
    // blanks count as one blank.
    String text;
    text.reserve(dbSQL.size());
    for (Char c : dbSQL) {
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
      if (c == u' ' && !text.empty() && text.back() == u' ') continue;
      text += c;
    }
    const size_t pos = AnsiLowerCase(text).find(u" from ");
    if (pos != String::npos) {
      const String rest = text.substr(pos + 6) + u" ";
      dbGeneralTable = rest.substr(0, rest.find(u' '));
    }
  }
  RunFill(NewFill(false, dbSQL, {}, dbGeneralTable, dbListFieldsNames), Searching);
}
