// The record actions of the main form's OnButtonClick: the dispatch, the new-record, show-form
// and close-form actions, and the save action with its implicit form (SaveWorkingFormFirst).
//
// A save composes one INSERT or UPDATE from the controls its button lists. Text values are
// written as single-quoted literals (StoreTextLiteral, SqlTextLiteral): a double-quoted text
// that equals a column's name would be read by SQLite as that column. Numbers typed into REAL
// and INTEGER edits are read as the user's locale reads them and written as the parsed number;
// a text that is no number is refused with the field named. The counter's next number
// and the statement run in one transaction (BEGIN IMMEDIATE), so two users of one database
// file never draw the same number; the form changes only after the commit, and a failure
// leaves it exactly as it was.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace {

// SQLite's default limit for one text or BLOB value.
constexpr Int64 kMaxBlobBytes = 1000000000;

TCustomForm* FirstFormNamed(const String& Name) {
  for (Integer f = 0; f < Screen->FormCount(); ++f)
    if (TCustomForm* form = Screen->Forms(f); form && form->Name() == Name) return form;
  return nullptr;
}

}  // namespace

void Message(const String& Text, const String& Caption) { MessageBoxFlags(Text, Caption, MB_ICONINFORMATION); }

TComponent* ComponentNamed(TComponent* Form, const String& Name) {
  if (Name.empty()) return nullptr;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (SameText(Form->Components(i)->Name(), Name)) return Form->Components(i);
  return nullptr;
}

bool Binding::NormalisedReal(const String& Text, String& Out) {
  double value = 0;
  if (!TryTypedTextToFloat(Text, value, FormatSettings)) return false;
  Out = FloatToStr(value, DbFormatSettings());
  return true;
}

namespace {

// Ends a save's transaction when another user changed the record (see SaveRecord).
struct TChangedByOthers {};
// Thrown inside the save's transaction when the record a new line belongs to is gone.
struct TParentGone {};

// One save being composed: the texts, the BLOB parameters, and what to do to the form once
// the statement is committed (or to undo when it is not).
struct TSaveState {
  TParams Params;
  Integer ParamCount = 0;
  std::vector<std::pair<TdbEditCount*, bool>> Counters;  // read-only counters get the new number
  std::vector<TdbImageDataBase*> PicturesToEmpty;
  std::vector<std::pair<TdbDateTimePicker*, TDateTime>> PickerValues;  // values before the adjustment
  std::vector<std::pair<TdbMonthCalendar*, TDateTime>> CalendarValues;
  String Problem;  // a message that ends the save before anything is written

  String AddBlob(const std::string& Bytes) {
    const String name = u"p" + IntToStr(++ParamCount);
    Params.CreateParam(ftBlob, name, ptInput)->SetAsBytes(TBytes(Bytes.begin(), Bytes.end()));
    return u":" + name;
  }
  void Undo() {
    for (auto& [p, v] : PickerValues) p->SetDateTime(v);
    for (auto& [c, v] : CalendarValues) c->SetDate(v);
  }
};

// The boxes of a field take the value it is written with (PickerFieldValue), which they then
// show: the date box its day, the time box its time.
void AdjustPickers(TdbDateTimePicker* Picker, TComponent* Form, TDateTime Value, TSaveState& State) {
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* p = dynamic_cast<TdbDateTimePicker*>(Form->Components(i));
    if (!p || (p != Picker && (!SameSqlName(p->dbTable, Picker->dbTable) || !SameSqlName(p->dbField, Picker->dbField))))
      continue;
    if (!p->Checked() || !PickerShowsField(p)) continue;
    State.PickerValues.emplace_back(p, p->DateTime());
    p->SetDateTime(Value);
  }
}

// Whether a grid lists the rows of its form's record: its table references Table.
bool IsDetailGrid(TdbStringGridEx* Grid, const String& Table) {
  return !Table.empty() && !Grid->dbGeneralTable.empty() &&
         FieldExists(ForeignKeyTable(Grid->dbGeneralTable), u"id_" + Table);
}

// A record of a list named as the list shows it: the captions and texts of the row's first
// two shown columns that name something (row numbers, running numbers and empty cells are
// passed over), each caption followed by its text in double quotes, joined by ", ";
// empty when no column names anything.
String ShownRecordName(TdbStringGridEx* Grid, Integer Row) {
  TNxColumns* columns = Grid->Columns();
  String name;
  int named = 0;
  for (Integer p = 0; p < columns->Count() && named < 2; ++p) {
    TNxCustomColumn* column = columns->PositionItem(p);
    if (!column || !column->Visible() || dynamic_cast<TNxIncrementColumn*>(column) ||
        Grid->dbCounterColumn(column->Index()))
      continue;
    const String value = Grid->Cells(column->Index(), Row);
    if (value.empty()) continue;
    const String caption = column->Header()->Caption();
    name += (named++ ? u", " : u"") + (caption.empty() ? String() : caption + u" ") + u"\"" + value + u"\"";
  }
  return name;
}

// A table's name as a statement may write it: without brackets, quotes or back-quotes.
String PlainTableName(const String& Name) {
  if (Name.size() >= 2 && ((Name.front() == u'[' && Name.back() == u']') ||
                           (Name.front() == u'"' && Name.back() == u'"') || (Name.front() == u'`' && Name.back() == u'`')))
    return Name.substr(1, Name.size() - 2);
  return Name;
}

// Whether the form Form edits the records of Table, and otherwise the table it edits: its first
// save button's table, else (a form without one) the tables of its bound controls, one of which
// is Table. True when the form names no table at all.
bool FormEditsTable(TComponent* Form, const String& Table, String& FormTable) {
  if (TdbButton* save = FirstSaveButton(Form); save && !save->dbGeneralTable.empty()) {
    FormTable = ForeignKeyTable(save->dbGeneralTable);
    return SameText(FormTable, Table);
  }
  FormTable.clear();
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* c = Form->Components(i);
    const TdbControlBinding* binding = BindingOf(c);
    const String t = binding ? binding->BoundTable(c) : String();
    if (t.empty()) continue;
    if (SameText(t, Table)) return true;
    if (FormTable.empty()) FormTable = t;
  }
  return FormTable.empty();
}

// Holds a list as it is shown while an action asks about one of its rows (see dbHoldList).
class TListHold {
 public:
  explicit TListHold(TdbStringGridEx* Grid) : FGrid(Grid), FHandle(Grid->Handle()) { FGrid->dbHoldList(); }
  ~TListHold() {
    if (TObject::FromHandle(FHandle) == FGrid) FGrid->dbReleaseList();
  }
  TListHold(const TListHold&) = delete;
  TListHold& operator=(const TListHold&) = delete;

 private:
  TdbStringGridEx* FGrid;
  THandle32 FHandle;
};

// The column named by a NOT NULL failure of SQLite ("NOT NULL constraint failed: t.c", SQLite's
// own text); empty for any other failure, and when the database's folder was removed, which the
// user learns first.
String NotNullColumn(const ESQLiteError& Error) {
  static const String head = u"NOT NULL constraint failed: ";
  if (Error.ConstraintKind() != TSQLiteConstraintKind::NotNull) return String();
  const String& text = Error.RawMessage();
  const size_t at = text.find(head);
  if (at == String::npos) return String();
  const String name = Trim(text.substr(at + head.size()));
  const size_t dot = name.find_last_of(u'.');
  return dot == String::npos ? name : name.substr(dot + 1);
}

// The bytes of a stored file, or a message in State.Problem.
bool ReadStoredFile(const String& FileName, std::string& Bytes, TSaveState& State) {
  const Int64 size = FileSizeByName(FileName);
  if (size < 0) {
    State.Problem = u"The file \"" + FileName + u"\" does not exist.";
    return false;
  }
  if (size > kMaxBlobBytes) {
    State.Problem = u"The file \"" + FileName + u"\" is larger than a database value can hold.";
    return false;
  }
  try {
    Bytes = ReadFileBytes(FileName);
  } catch (const Exception& e) {
    State.Problem = u"The file \"" + FileName + u"\" cannot be read: " + e.Message();
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<String, Int64>> CascadeCounts(TSQLConnection* Db, const String& Table, Int64 Id) {
  // The cascading references of the database: per referenced table (lower case), the tables
  // and columns that reference it, with the column they reference (empty: the primary key).
  struct TReference {
    String Child, Column, Target;
  };
  std::map<String, std::vector<TReference>> references;
  std::unique_ptr<TDataSet> tables = Db->Query(u"SELECT name FROM sqlite_master WHERE type = 'table'");
  for (tables->First(); !tables->Eof(); tables->Next()) {
    const String child = tables->Fields(0)->AsString();
    std::unique_ptr<TDataSet> keys = Db->Query(u"PRAGMA foreign_key_list(" + SqlTextLiteral(child) + u")");
    TField* parent = keys->FindField(u"table");
    TField* from = keys->FindField(u"from");
    TField* to = keys->FindField(u"to");
    TField* onDelete = keys->FindField(u"on_delete");
    if (!parent || !from || !to || !onDelete) continue;
    for (keys->First(); !keys->Eof(); keys->Next())
      if (SameText(onDelete->AsString(), u"CASCADE"))
        references[LowerCase(parent->AsString())].push_back({child, from->AsString(), to->AsString()});
  }
  // The rows that go, per table: conditions ("FROM ... WHERE ...") joined by UNION, followed
  // down the chain (a few levels at most, so that a loop of references ends).
  constexpr int kMaxDepth = 8;
  std::vector<String> order;
  std::map<String, std::vector<String>> rows;
  struct TStep {
    String Table, Rows;  // Rows: "FROM [t] WHERE ..." of the rows deleted in Table
    int Depth;
  };
  std::vector<TStep> steps{{Table, u"FROM [" + Table + u"] WHERE id=" + IntToStr(Id), 0}};
  for (size_t i = 0; i < steps.size(); ++i) {
    const TStep step = steps[i];
    auto found = references.find(LowerCase(step.Table));
    if (found == references.end() || step.Depth >= kMaxDepth) continue;
    for (const TReference& r : found->second) {
      const String key = r.Target.empty() ? String(u"rowid") : u"[" + r.Target + u"]";
      const String childRows =
          u"FROM [" + r.Child + u"] WHERE [" + r.Column + u"] IN (SELECT " + key + u" " + step.Rows + u")";
      if (!rows.count(r.Child)) order.push_back(r.Child);
      rows[r.Child].push_back(childRows);
      steps.push_back({r.Child, childRows, step.Depth + 1});
    }
  }
  std::vector<std::pair<String, Int64>> counts;
  for (const String& child : order) {
    String all;
    for (const String& r : rows[child]) all += (all.empty() ? u"" : u" UNION ") + String(u"SELECT rowid ") + r;
    std::unique_ptr<TDataSet> q = Db->Query(u"SELECT COUNT(*) FROM (" + all + u")");
    q->First();
    const Int64 n = q->Fields(0)->AsInt64();
    if (n > 0) counts.emplace_back(child, n);
  }
  return counts;
}

// --- dispatch ------------------------------------------------------------------------------------

void TfrmMainFenwic::OnButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TdbButton*>(Sender);
  if (!button || !button->Owner()) return;
  TComponent* form = button->Owner();
  // The form of a record another user deleted offers only Close.
  if (button->dbActionType != adbCloseForm && RecordOfFormGone(dynamic_cast<TCustomForm*>(form))) return;
  // A database error names where it happened before the database's own text: the table is
  // the one of the statement that failed (the implicit save of a New button writes another
  // table than the button's own).
  try {
    RunButtonAction(button, form);
  } catch (EDatabaseError& e) {
    const auto* failed = dynamic_cast<const ESQLiteError*>(&e);
    e.SetMessage(ActionErrorPlace(button, failed ? StatementTable(failed->Statement()) : String()) + e.Message());
    throw;
  }
}

String ActionErrorPlace(TdbButton* Button, const String& StatementTable) {
  String table = StatementTable.empty() ? Button->dbGeneralTable : StatementTable;
  if (table.empty())
    if (auto* g = dynamic_cast<TdbStringGridEx*>(ComponentNamed(Button->Owner(), Button->dbResultControl)))
      table = g->dbGeneralTable;
  String place = u"Form \"" + Button->Owner()->Name() + u"\", button \"" + Button->Name() + u"\"";
  if (!table.empty()) place += u", table \"" + ForeignKeyTable(table) + u"\"";
  return place + u": ";
}

void TfrmMainFenwic::RunButtonAction(TdbButton* button, TComponent* form) {
  switch (button->dbActionType) {
    case adbSaveRecord:
      SaveRecord(button);
      break;
    case adbNewRecord:
      NewRecord(button);
      break;
    case adbShowForm:
      if (TCustomForm* target = FirstFormNamed(button->dbFormName)) {
        RefreshFormLookups(target);
        TdbButton* firstSave = FirstSaveButton(target);
        const String table = firstSave ? firstSave->dbGeneralTable : String();
        for (Integer i = 0; i < target->ComponentCount(); ++i) {
          TComponent* c = target->Components(i);
          if (auto* g = dynamic_cast<TdbStringGridEx*>(c)) {
            // The form holds no record: a list of its record's rows lists nothing.
            const bool detail = IsDetailGrid(g, table);
            if (detail) {
              g->dbParentTable = table;
              g->dbParentTableId = -1;
            }
            if (g->dbAutoExecute) g->dbExecute();
            else if (detail) g->dbFillColumnsName();
          }
          if (auto* b = dynamic_cast<TdbButton*>(c); b && b->dbActionType == adbSaveRecord) b->dbGeneralTableId = -1;
        }
        RememberFormValues(target, table, -1);
        target->ShowModal();
      }
      break;
    case adbCloseForm:
      if (auto* f = dynamic_cast<TCustomForm*>(form)) f->Close();
      break;
    case adbSearch:
      SearchRecords(button);
      break;
    case adbShowRecord:
      ShowRecord(button);
      break;
    case adbDelete:
      DeleteRecord(button);
      break;
    case adbSQL:
      RunSQLAction(button);
      break;
    case adbReport:
      ReportAction(button);
      break;
    case adbGridToExcel:
      GridToExcel(button);
      break;
    default:  // adbNone
      break;
  }
}

// --- search, show, delete ------------------------------------------------------------------------

void TfrmMainFenwic::SearchRecords(TdbButton* Button) {
  auto* g = dynamic_cast<TdbStringGridEx*>(ComponentNamed(Button->Owner(), Button->dbResultControl));
  if (!g) return;
  g->dbParentTable.clear();
  g->dbParentTableId = -1;
  // The grid lists the search from now on: a later refresh (after a delete or a save) must
  // not rerun the text of an earlier SQL action.
  g->dbSQL.clear();
  g->dbGeneralTable = Button->dbGeneralTable;
  g->dbListFields = Button->dbListFields;
  g->dbListFieldsNames = Button->dbListFieldsNames;
  g->dbListFooters = Button->dbListFooters;
  g->dbListControls = Button->dbListControls;
  g->dbSortField = Button->dbSortField;
  g->dbSortAsc = Button->dbSortAsc;
  // The search collects what is typed into its filter controls and hands it to the list (a
  // search's list has no parent record, which would leave the filter out).
  const TSearchFilter filter =
      CollectSearchFilter(Button->Owner(), Button->dbListControls, ForeignKeyTable(g->dbGeneralTable));
  g->dbExecute(true, &filter);
  g->SetFillErrorPlace(ActionErrorPlace(Button));
}

void TfrmMainFenwic::ShowRecord(TdbButton* Button) {
  TComponent* working = Button->Owner();
  TComponent* c = ComponentNamed(working, Button->dbResultControl);
  if (auto* g = dynamic_cast<TdbStringGridEx*>(c)) {
    // The record of the row highlighted now; no row highlighted (a new list the user has not
    // chosen in yet) opens nothing.
    const Integer row = g->SelectedRow();
    if (row < 0 || row >= g->RowCount()) return Message(TLang.Entry_to_edit_is_no_selected, TLang.Error);
    const Integer id = g->dbItemID();
    if (id == -1) return Message(TLang.Unable_to_determine_the_record_ID, TLang.Error);
    if (!RowOfShownRecord(g, id)) return Message(TLang.Entry_to_edit_is_no_selected, TLang.Error);
    // A grid of a reference field "a.id_b" lists the records of b (a list of a button's SQL:
    // its query's first table).
    const String table = PlainTableName(ForeignKeyTable(g->dbGeneralTable));
    // The id is a record of the list's table: a form that edits another table's records would
    // show, and save over, the record of that table with the same id.
    String formTable;
    if (TCustomForm* target = FirstFormNamed(Button->dbFormName);
        target && !table.empty() && !FormEditsTable(target, table, formTable))
      return Message(Format(TLang.The_button_opens_another_tables_record, {Button->Name(), table, target->Name(), formTable}),
                     TLang.Error);
    Button->dbGeneralTable = table;
    Button->dbParentTable = table;
    Button->dbParentTableId = id;
    const String t = FillForm(id, Button);
    if (!t.empty()) ReloadOpenerGrids(working, t, nullptr);
  } else if (auto* combo = dynamic_cast<TdbComboBox*>(c)) {
    const Integer id = combo->dbItemID();
    if (id == -1) return Message(TLang.Entry_to_edit_is_no_selected, TLang.Error);
    Button->dbGeneralTable = combo->dbGetTableName();
    const String t = FillForm(id, Button);
    if (!t.empty()) {
      FillDictionaries(t);
      combo->SetdbItemID(id);
    }
  }
}

void TfrmMainFenwic::DeleteRecord(TdbButton* Button) {
  auto* g = dynamic_cast<TdbStringGridEx*>(ComponentNamed(Button->Owner(), Button->dbResultControl));
  if (!g) return;
  // The record of the row highlighted now: the question names it and the delete deletes it,
  // and the list stays as it is shown until the question is answered (the rows of a search
  // that come meanwhile wait).
  const Integer row = g->SelectedRow();
  if (row < 0 || row >= g->RowCount()) return Message(TLang.Entry_to_be_deleted_is_not_selected, TLang.Info);
  const Integer id = g->dbItemID();
  if (id == -1) return Message(TLang.Unable_to_determine_the_record_ID, TLang.Error);
  // A grid of a reference field "a.id_b" lists (and deletes) the records of b; rows that
  // reference the record through a cascading foreign key go with it, and the question names
  // the record and says how many rows of each table go with it.
  const String table = ForeignKeyTable(g->dbGeneralTable);
  const String name = ShownRecordName(g, row);
  {
    TListHold hold(g);
    if (!RowOfShownRecord(g, id)) return Message(TLang.Entry_to_be_deleted_is_not_selected, TLang.Info);
    if (Button->dbConfirmDelete) {
      String question = name.empty() ? TLang.Are_you_sure_you_want_to_delete_the_record
                                     : Format(TLang.Are_you_sure_you_want_to_delete_the_record_named, {name});
      for (const auto& [other, count] : CascadeCounts(SQLConnection, table, id))
        question += u"\r\n" + Format(TLang.This_also_deletes, {other, count});
      if (MessageBoxFlags(question, TLang.Confirm, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
  }
  SQLConnection->ExecuteDirect(u"DELETE FROM [" + table + u"] WHERE id=" + IntToStr(id));
  if (g->dbSQL.empty()) g->dbExecute();
  else g->dbSQLExecute();
  FillDictionaries(table);
}

bool TfrmMainFenwic::RowOfShownRecord(TdbStringGridEx* Grid, Integer Id) {
  const String T = ForeignKeyTable(Grid->dbGeneralTable);
  if (Grid->dbParentTable.empty() || !FieldExists(T, u"id_" + Grid->dbParentTable)) return true;
  // The form's record has no id yet: it has no rows.
  if (Grid->dbParentTableId < 0) return false;
  std::unique_ptr<TDataSet> q = SQLConnection->Query(u"SELECT [id_" + Grid->dbParentTable + u"] FROM [" + T +
                                                     u"] WHERE id=" + IntToStr(Id));
  // A row that is gone is told by the action itself.
  if (q->IsEmpty()) return true;
  q->First();
  return !q->Fields(0)->IsNull() && q->Fields(0)->AsInt64() == Grid->dbParentTableId;
}

void TfrmMainFenwic::LinkDetailGrids(TComponent* Form, const String& Table, Integer Id, bool Run) {
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* g = dynamic_cast<TdbStringGridEx*>(Form->Components(i));
    if (!g || !IsDetailGrid(g, Table)) continue;
    g->dbParentTable = Table;
    g->dbParentTableId = Id;
    if (!Run || !g->dbSQL.empty()) continue;
    if (Id == -1 && !g->dbAutoExecute) g->dbFillColumnsName();
    else g->dbExecute();
  }
}

// --- new record ----------------------------------------------------------------------------------

void TfrmMainFenwic::NewRecord(TdbButton* Button) {
  TComponent* working = Button->Owner();
  const TCustomForm* mainForm = Application->MainForm();
  if ((!mainForm || working->Name() != mainForm->Name()) && Button->dbParentTable.empty()) {
    // A record that is being created gets its id before a dependent record is added to it;
    // when that save writes nothing there is no record to depend on.
    if (!SaveWorkingFormFirst(working)) return;
  }
  TCustomForm* target = FirstFormNamed(Button->dbFormName);
  if (!target) return;
  // The look-up lists as the database holds them now, before the defaults select in them.
  RefreshFormLookups(target);
  TdbButton* firstSave = FirstSaveButton(target);
  const String table = firstSave ? firstSave->dbGeneralTable : Button->dbGeneralTable;
  for (Integer i = 0; i < target->ComponentCount(); ++i) {
    TComponent* c = target->Components(i);
    if (auto* g = dynamic_cast<TdbStringGridEx*>(c)) {
      // A list of the new record's rows has none: it is linked to the record once that has
      // an id (FillForm2), not to the record shown before.
      if (IsDetailGrid(g, table)) {
        g->dbParentTable = table;
        g->dbParentTableId = -1;
      }
      g->dbFillColumnsName();
      if (g->dbAutoExecute) g->dbExecute();
    } else if (auto* b = dynamic_cast<TdbButton*>(c)) {
      if (b->dbActionType == adbNewRecord) {
        b->dbParentTable.clear();
      } else if (b->dbActionType == adbReport) {
        b->dbGeneralTableId = -1;
      } else if (b->dbActionType == adbSaveRecord) {
        b->dbGeneralTableId = -1;
        b->dbParentTable = Button->dbParentTable;
        b->dbParentTableId = Button->dbParentTableId;
      }
    } else if (const TdbControlBinding* binding = BindingOf(c)) {
      binding->PrepareNewRecord(c, SQLConnection);
    }
  }
  RememberFormValues(target, table, -1);
  FSavedIds.erase(target);
  target->SetHint(String());
  target->ShowModal();
  const String t = target->Hint();
  if (t.empty()) return;
  // The lists show the new record's row selected.
  auto saved = FSavedIds.find(target);
  ReloadOpenerGrids(working, t, Button, saved == FSavedIds.end() ? -1 : static_cast<Integer>(saved->second));
}

void TfrmMainFenwic::ReloadOpenerGrids(TComponent* Form, const String& Table, TdbButton* Button, Integer SelectId) {
  if (!Form) return;
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* g = dynamic_cast<TdbStringGridEx*>(Form->Components(i));
    // The table as SQLite names it: ASCII letters without regard to case.
    if (!g || !SameSqlName(g->dbGeneralTable, Table)) continue;
    g->dbSelectWhenFilled(SelectId);
    if (g->dbAutoExecute) {
      g->dbExecute();
      continue;
    }
    if (Button) {
      g->dbParentTable = Button->dbParentTable;
      g->dbParentTableId = Button->dbParentTableId;
    }
    if (g->dbSQL.empty()) g->dbExecute();
    else g->dbSQLExecute();
  }
}

TModalResult TfrmMainFenwic::AskAboutChangedRecord(const std::vector<String>& Lines) {
  String text = TLang.Another_user_changed_the_record;
  for (const String& line : Lines) text += u"\r\n" + line;
  text += u"\r\n\r\n" + TLang.Reload_Overwrite_or_Cancel;
  return MessageDlgCaptions(TLang.Confirm, text, mtWarning, {mbRetry, mbIgnore, mbCancel}, mbCancel,
                            {{mbRetry, TLang.Reload}, {mbIgnore, TLang.Overwrite}, {mbCancel, TLang.Cancel}});
}

// --- implicit save -------------------------------------------------------------------------------

bool TfrmMainFenwic::SaveWorkingFormFirst(TComponent* Form) {
  TdbButton* save = nullptr;
  for (Integer i = 0; i < Form->ComponentCount() && !save; ++i)
    if (auto* b = dynamic_cast<TdbButton*>(Form->Components(i)); b && b->dbActionType == adbSaveRecord) save = b;
  if (!save) return true;
  save->dbDoCloseForm = false;
  TSaveResult result;
  try {
    result = SaveRecord(save);
  } catch (...) {
    save->dbDoCloseForm = true;
    throw;
  }
  // A save that wrote nothing leaves the button as a user's save finds it.
  save->dbDoCloseForm = true;
  if (result.Inserted) FillForm2(static_cast<Integer>(result.Id), Form, save->dbGeneralTable);
  return result.Inserted;
}

void TfrmMainFenwic::FillForm2(Integer Id, TComponent* Form, const String& Table) {
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* b = dynamic_cast<TdbButton*>(Form->Components(i));
    if (!b) continue;
    if (b->dbActionType == adbSaveRecord) {
      b->dbGeneralTableId = Id;
    } else if (b->dbActionType == adbNewRecord) {
      b->dbParentTable = Table;
      b->dbParentTableId = Id;
    } else if (b->dbActionType == adbReport || b->dbActionType == adbSQL) {
      b->dbGeneralTable = Table;
      b->dbGeneralTableId = Id;
    }
  }
  // The lists of the record's rows list those of the record that now has its id.
  LinkDetailGrids(Form, Table, Id, true);
}

// --- save ----------------------------------------------------------------------------------------

TfrmMainFenwic::TSaveResult TfrmMainFenwic::SaveRecord(TdbButton* Button) {
  TSaveResult result;
  TComponent* form = Button->Owner();
  auto* workingForm = dynamic_cast<TCustomForm*>(form);
  const String g = Button->dbGeneralTable;
  const bool insert = Button->dbGeneralTableId == -1;
  // An update of the record the form was filled with writes only the controls the user
  // changed since, so that it keeps what other users stored in the other columns.
  const bool changedOnly = !insert && HasFormValues(form, g, Button->dbGeneralTableId);

  std::vector<TComponent*> controls;
  for (const String& name : SplitAtCommas(Button->dbListControls))
    if (TComponent* c = ComponentNamed(form, name)) controls.push_back(c);
  // The control that writes each column (lower-case names), for the messages that name it.
  std::map<String, TComponent*> columnControl;
  for (TComponent* c : controls)
    for (const String& col : SavedColumns(c)) columnControl.emplace(LowerCase(col), c);
  // How a message names a column: the caption of its control, else the column's name.
  auto captionOf = [&](const String& col) {
    auto it = columnControl.find(LowerCase(col));
    const String caption = it == columnControl.end() ? String() : ControlCaption(it->second);
    return caption.empty() ? col : caption;
  };

  TSaveState state;
  std::vector<String> columns, values;  // of the insert, or the assignments of the update
  auto add = [&](const String& col, const String& value) {
    columns.push_back(col);
    values.push_back(value);
  };
  std::vector<size_t> counterSlots;  // values that get the counter's next number
  auto fail = [&](const String& text) {
    state.Undo();
    Message(text, TLang.Error);
    return result;
  };

  // What the controls' bindings write, collected into the statement's columns and values.
  struct TFormSave final : TSaveValues {
    std::vector<String>& Columns;
    std::vector<String>& Values;
    TSaveState& State;
    std::vector<size_t>& CounterSlots;
    const std::function<String(const String&)>& Caption;
    std::set<String> PickerColumns;  // fields a date or time box wrote (lower case)
    String Failure;
    TFormSave(std::vector<String>& C, std::vector<String>& V, TSaveState& S, std::vector<size_t>& Slots,
              const std::function<String(const String&)>& CaptionOf)
        : Columns(C), Values(V), State(S), CounterSlots(Slots), Caption(CaptionOf) {}
    void Add(const String& Column, const String& Value) override {
      Columns.push_back(Column);
      Values.push_back(Value);
    }
    void Fail(const String& Text) override { Failure = Text; }
    String CaptionOf(const String& Column) override { return Caption(Column); }
    String AddBlob(const std::string& Bytes) override { return State.AddBlob(Bytes); }
    void AddDrawnCounter(TdbEditCount* Counter) override {
      State.Counters.emplace_back(Counter, true);
      CounterSlots.push_back(Values.size());
      Add(u"record_count", String());
    }
    bool FirstWriteOf(const String& Field) override { return PickerColumns.insert(LowerCase(Field)).second; }
    void AdjustPickers(TdbDateTimePicker* Picker, TDateTime Value) override { ::AdjustPickers(Picker, Form, Value, State); }
    void KeepCalendar(TdbMonthCalendar* Calendar) override {
      State.CalendarValues.emplace_back(Calendar, Calendar->Date());
      Calendar->SetDate(std::floor(static_cast<double>(Calendar->Date())));
    }
    void EmptyPictureAfter(TdbImageDataBase* Picture) override { State.PicturesToEmpty.push_back(Picture); }
    bool ReadFile(const String& FileName, std::string& Bytes) override {
      if (ReadStoredFile(FileName, Bytes, State)) return true;
      Fail(State.Problem);
      return false;
    }
  };
  const std::function<String(const String&)> captionFn = captionOf;
  TFormSave save(columns, values, state, counterSlots, captionFn);
  save.Insert = insert;
  save.Form = form;
  save.EmptiesPictures = !insert || Button->dbDoCloseForm;
  for (TComponent* c : controls) {
    if (changedOnly && !ControlChanged(form, c)) continue;
    const TdbControlBinding* binding = BindingOf(c);
    if (binding && !binding->AddSaveValues(c, save)) return fail(save.Failure);
  }

  if (columns.empty() && changedOnly) {
    // Nothing changed: nothing is written, and the form closes as after a save.
    result.Id = Button->dbGeneralTableId;
    if (workingForm) {
      workingForm->SetHint(g);
      workingForm->Close();
    }
    return result;
  }
  if (columns.empty()) return fail(TLang.No_data_to_add);
  if (insert && Button->dbParentTableId > -1) add(u"id_" + Button->dbParentTable, IntToStr(Button->dbParentTableId));

  // The statement, with the counter's number, in one transaction.
  std::vector<String> counterTexts;
  bool noRecord = false;
  bool noParent = false;  // the record a new line belongs to was deleted meanwhile
  std::vector<String> changedByOthers;
  std::map<String, String> stored;  // of the columns compared with what the form was filled with
  String emptyRequired;              // a NOT NULL column left empty
  try {
    TSQLTransaction tx(SQLConnection);
    if (!insert && !FOverwriteChanges) {
      // Another user's save since the form was filled: nothing is written over it unasked.
      std::vector<String> written;
      for (const String& c : columns)
        written.push_back(c.size() > 1 && c.front() == u'[' ? c.substr(1, c.size() - 2) : c);
      changedByOthers = ChangedColumns(form, g, Button->dbGeneralTableId, written, stored);
      if (!changedByOthers.empty()) throw TChangedByOthers();  // rolled back, then asked
    }
    // A new line of a record that another user deleted meanwhile is not written (the
    // database's foreign key would refuse it, or keep a line of no record).
    if (insert && Button->dbParentTableId > -1 &&
        SQLConnection
            ->Query(u"SELECT 1 FROM [" + Button->dbParentTable + u"] WHERE id=" + IntToStr(Button->dbParentTableId))
            ->IsEmpty())
      throw TParentGone();  // rolled back, then told
    for (size_t i = 0; i < counterSlots.size(); ++i) {
      TdbEditCount* counter = state.Counters[i].first;
      counterTexts.push_back(IntToStr(GetNextRecordCount(SQLConnection, counter->dbTable, counter->dbBeginValue)));
      values[counterSlots[i]] = counterTexts.back();
    }
    String sql;
    if (insert) {
      String F, V;
      for (size_t i = 0; i < columns.size(); ++i) {
        F += (i ? u"," : u"") + columns[i];
        V += (i ? u"," : u"") + values[i];
      }
      sql = u"INSERT INTO [" + g + u"] (" + F + u") VALUES (" + V + u");";
    } else {
      String S;
      for (size_t i = 0; i < columns.size(); ++i) S += (i ? u"," : u"") + columns[i] + u"=" + values[i];
      sql = u"UPDATE [" + g + u"] SET " + S + u" WHERE id = " + IntToStr(Button->dbGeneralTableId);
    }
    SQLConnection->Execute(sql, state.ParamCount > 0 ? &state.Params : nullptr);
    // An update that changes no row found no record with this id: it was deleted behind the
    // open form (in another form, or by another user of the same database file), or the save
    // button was never prepared by an action and still holds 0. The transaction is rolled
    // back (the counter's number with it) and the form stays open.
    noRecord = !insert && SQLConnection->ChangeCount() == 0;
    if (!noRecord) {
      result.Id = insert ? SQLConnection->LastInsertRowId() : Button->dbGeneralTableId;
      // A form that stays open after an insert goes on with the values just written.
      if (insert && !Button->dbDoCloseForm) {
        std::unique_ptr<TDataSet> row =
            SQLConnection->Query(u"SELECT * FROM [" + g + u"] WHERE id=" + IntToStr(result.Id));
        if (!row->IsEmpty()) RememberRecord(form, g, result.Id, nullptr, row.get());
      }
      tx.Commit();
    }
  } catch (const TChangedByOthers&) {
  } catch (const TParentGone&) {
    noParent = true;
  } catch (const ESQLiteError& e) {
    state.Undo();
    emptyRequired = NotNullColumn(e);
    if (emptyRequired.empty()) throw;
  } catch (...) {
    state.Undo();
    throw;
  }
  if (!emptyRequired.empty()) {
    // Rolled back; the user reads which field to fill in, the form stays as it was.
    Message(Format(TLang.Must_be_filled_in, {captionOf(emptyRequired)}), TLang.Error);
    return result;
  }
  if (!changedByOthers.empty()) {
    // Asked once the transaction is over, so that the file is not held locked meanwhile. Each
    // field is named once, by its caption, with the stored and the typed value.
    state.Undo();
    std::vector<String> lines;
    std::vector<TComponent*> named;
    for (const String& col : changedByOthers) {
      auto it = columnControl.find(LowerCase(col));
      TComponent* c = it == columnControl.end() ? nullptr : it->second;
      if (c && std::find(named.begin(), named.end(), c) != named.end()) continue;
      named.push_back(c);
      lines.push_back(Format(TLang.Field_stored_yours,
                             {captionOf(col), c ? StoredShownValue(c, stored) : stored[LowerCase(col)],
                              c ? ControlShownValue(c) : String()}));
    }
    const TModalResult answer = AskAboutChangedRecord(lines);
    if (answer == mrRetry) {
      auto it = FLoadedRecords.find(form);
      if (it != FLoadedRecords.end()) FillForm(static_cast<Integer>(it->second.Id), it->second.Opener, false);
    } else if (answer == mrIgnore) {
      FOverwriteChanges = true;
      try {
        result = SaveRecord(Button);
      } catch (...) {
        FOverwriteChanges = false;
        throw;
      }
      FOverwriteChanges = false;
    }
    return result;
  }
  if (noParent) {
    state.Undo();
    const auto [caption, name] = RecordNamed(Button->dbParentTable, Button->dbParentTableId);
    Message(Format(TLang.The_record_was_deleted_nothing_saved, {caption, name}), TLang.Error);
    return result;
  }
  if (noRecord) {
    // Told once the transaction is over, so that the database file is not held locked while
    // the message is shown.
    state.Undo();
    Message(Button->dbGeneralTableId > 0 ? TLang.The_record_no_longer_exists : TLang.Unable_to_determine_the_record_ID,
            TLang.Error);
    return result;
  }

  // Committed: now the form changes.
  result.Inserted = insert;
  result.Written = true;
  // A counter whose number another user took while the form showed it: the user learns the
  // number stored.
  std::vector<String> renumbered;
  for (size_t i = 0; i < counterTexts.size(); ++i) {
    TdbEditCount* counter = state.Counters[i].first;
    const String shown = Trim(counter->Text());
    if (!shown.empty() && shown != counterTexts[i]) {
      String caption = captionOf(u"record_count");
      if (caption.size() > 1 && caption[1] == AnsiLowerCase(caption.substr(1, 1))[0])
        caption = AnsiLowerCase(caption.substr(0, 1)) + caption.substr(1);
      renumbered.push_back(Format(TLang.Saved_as_counter_taken, {caption, counterTexts[i], shown}));
    }
    counter->SetText(counterTexts[i]);
  }
  for (TdbImageDataBase* img : state.PicturesToEmpty) {
    img->Clear();
    img->dbImageIsChanged = false;
  }
  // The form holds what is stored now.
  FSavedIds[form] = result.Id;
  RememberFormValues(form, g, result.Id);
  // The record is saved whatever follows: a refill that fails (another user's lock held too
  // long) is told, and the form closes as after any save, so it is not saved twice.
  String refreshFailure;
  auto refill = [&] {
    try {
      FillDictionaries(g);
    } catch (const Exception& e) {
      refreshFailure = e.Message();
    }
  };
  if (insert) {
    refill();
    if (workingForm) workingForm->SetHint(g);
    if (Button->dbDoCloseForm) {
      Button->dbParentTable.clear();
      Button->dbParentTableId = -1;
      if (workingForm) workingForm->Close();
    }
    Button->dbDoCloseForm = true;
  } else {
    if (workingForm) workingForm->SetHint(g);
    refill();
    if (workingForm) workingForm->Close();
  }
  for (const String& text : renumbered) Message(text, TLang.Info);
  if (!refreshFailure.empty())
    Message(TLang.The_record_was_saved_but_the_list_could_not_be_refreshed + refreshFailure, TLang.Error);
  return result;
}
