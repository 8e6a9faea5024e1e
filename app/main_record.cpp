// Record loading and the look-up lists of the main form: FillForm loads one record, with the
// columns of the tables it references, into an editing form and shows it; FillDictionaries
// fills the look-up combos; OnComboChange and SetLinkedComboBoxValue keep chains of dependent
// combos consistent.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace {

std::vector<TCustomForm*> ScreenForms() {
  std::vector<TCustomForm*> forms;
  for (Integer f = 0; f < Screen->FormCount(); ++f)
    if (TCustomForm* form = Screen->Forms(f)) forms.push_back(form);
  return forms;
}

std::vector<TComponent*> ComponentsOf(TComponent* Owner) {
  std::vector<TComponent*> list;
  for (Integer i = 0; i < Owner->ComponentCount(); ++i) list.push_back(Owner->Components(i));
  return list;
}

// The field names of a combo's shown field: the names in braces, left to right, or the whole
// text when it holds no brace. Braces that do not pair give no (further) names.
std::vector<String> TemplateFieldNames(const String& Field) {
  std::vector<String> names;
  if (Field.find_first_of(u"{}") == String::npos) {
    names.push_back(Field);
    return names;
  }
  String work = Field;
  for (;;) {
    const size_t open = work.find(u'{'), close = work.find(u'}');
    if (open == String::npos || close == String::npos || open > close) break;
    String name = work.substr(open + 1, close - open - 1);
    work.erase(open, close - open + 1);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// Every "{Name}" of Text, the name compared ignoring case, replaced by Value.
String ReplaceTemplateName(const String& Text, const String& Name, const String& Value) {
  return StringReplace(Text, u"{" + Name + u"}", Value, rfReplaceAll | rfIgnoreCase);
}

// Appends the rows of "SELECT id,<field> ..." to a dependent combo: no empty entry, nothing
// selected.
void AddDependentRows(TdbComboBox* Combo, TDataSet* Q) {
  const String qualified = Combo->dbGetTableName() + u"." + Combo->dbField;
  Combo->Items()->BeginUpdate();
  for (Q->First(); !Q->Eof(); Q->Next())
    Combo->AddRecord(Q->Fields(0)->AsInteger(), TextForDisplay(Q->Fields(1)->AsString(), qualified));
  Combo->Items()->EndUpdate();
  Combo->SetItemIndex(-1);
}

// The statement that lists the rows of a dependent combo that belong to ParentId. Column names
// are bracketed like every other name the run-time writes.
String DependentComboSelect(TdbComboBox* Combo, const String& ParentKey, Integer ParentId) {
  String sql = u"SELECT id,[" + Combo->dbField + u"] FROM [" + Combo->dbGetTableName() + u"] WHERE [" + ParentKey +
               u"]=" + IntToStr(ParentId);
  if (Combo->dbSort) sql += u" ORDER BY [" + Combo->dbField + u"]";
  return sql;
}

TdbComboBox* NamedCombo(TComponent* Form, const String& Name) {
  if (!Form || Name.empty()) return nullptr;
  return dynamic_cast<TdbComboBox*>(Form->FindComponent(Name));
}

}  // namespace

bool TRecordFill::Matches(const String& ControlTable, const String& ControlField, const String& FieldName) const {
  return (SameSqlName(ControlTable, Table) && SameSqlName(FieldName, ControlField)) ||
         SameSqlName(FieldName, ControlTable + u"." + ControlField);
}

TField* TRecordFill::Field(const String& Name) const {
  for (Integer f = 0; f < Record->FieldCount(); ++f)
    if (SameSqlName(Record->Fields(f)->FieldName(), Name)) return Record->Fields(f);
  return nullptr;
}

// --- FillForm -----------------------------------------------------------------------------------

namespace {
// A stored value as the kind SQLite gave it and its bytes (numbers bit for bit).
std::pair<Integer, std::string> StoredValue(TField* Field) {
  const TFieldValueKind kind = Field->ValueKind();
  std::string bytes;
  if (kind == fvkInteger) {
    const Int64 v = Field->AsInt64();
    bytes.assign(reinterpret_cast<const char*>(&v), sizeof v);
  } else if (kind == fvkFloat) {
    const double v = Field->AsFloat();
    bytes.assign(reinterpret_cast<const char*>(&v), sizeof v);
  } else {
    bytes = std::string(Field->RawBytes());
  }
  return {static_cast<Integer>(kind), std::move(bytes)};
}
}  // namespace

void TfrmMainFenwic::RememberRecord(const TComponent* Form, const String& Table, Int64 Id, TdbButton* Opener,
                                    TDataSet* Q) {
  TLoadedRecord& r = FLoadedRecords[Form];
  r.Table = Table;
  r.Id = Id;
  r.Opener = Opener;
  r.Values.clear();
  for (Integer f = 0; f < Q->FieldCount(); ++f) {
    TField* field = Q->Fields(f);
    // Columns of other tables and calculated columns carry a "table." alias.
    if (field->FieldName().find(u'.') == String::npos) r.Values[LowerCase(field->FieldName())] = StoredValue(field);
  }
}

std::vector<String> TfrmMainFenwic::ChangedColumns(const TComponent* Form, const String& Table, Int64 Id,
                                                   const std::vector<String>& Columns,
                                                   std::map<String, String>& Stored) {
  std::vector<String> changed;
  auto it = FLoadedRecords.find(Form);
  if (it == FLoadedRecords.end() || it->second.Table != Table || it->second.Id != Id) return changed;
  const TLoadedRecord& r = it->second;
  std::vector<String> compared;
  String list;
  for (const String& c : Columns) {
    if (r.Values.count(LowerCase(c)) == 0) continue;
    compared.push_back(c);
    list += (list.empty() ? u"[" : u",[") + c + u"]";
  }
  if (compared.empty()) return changed;
  std::unique_ptr<TDataSet> q =
      SQLConnection->Query(u"SELECT " + list + u" FROM [" + Table + u"] WHERE id=" + IntToStr(Id));
  if (q->IsEmpty()) return changed;  // gone: the update itself tells
  q->First();
  for (size_t i = 0; i < compared.size(); ++i) {
    TField* field = q->Fields(static_cast<Integer>(i));
    Stored[LowerCase(compared[i])] = field->IsNull() || field->IsBlob() ? String() : field->AsString();
    if (StoredValue(field) != r.Values.at(LowerCase(compared[i]))) changed.push_back(compared[i]);
  }
  return changed;
}

String TfrmMainFenwic::FillForm(Integer Id, TdbButton* Button, bool Show) {
  if (!Button) return String();
  const String g = Button->dbGeneralTable;
  String hint;
  for (TCustomForm* form : ScreenForms()) {
    if (form->Name() != Button->dbFormName) continue;
    const std::vector<TComponent*> components = ComponentsOf(form);

    // 1. The referenced tables and their columns.
    TStringList tables, columns;
    for (TStringList* l : {&tables, &columns}) {
      l->SetCaseSensitive(false);
      l->SetDuplicates(dupIgnore);
      l->SetSorted(true);
    }
    for (TComponent* c : components) {
      String t, f;
      bool withFileName = false;
      const TdbControlBinding* binding = BindingOf(c);
      if (!binding || !binding->RecordColumn(c, t, f, withFileName)) continue;
      if (t.empty() || SameSqlName(t, g) || !FieldExists(g, u"id_" + t)) continue;
      tables.Add(t);
      columns.Add(u"[" + t + u"].[" + f + u"]");
      if (withFileName) columns.Add(u"[" + t + u"].[" + f + u"_filename]");
    }
    // 2, 3. The statement.
    String joinedColumns, joins;
    if (tables.Count() > 0 && columns.Count() > 0) {
      for (Integer i = 0; i < columns.Count(); ++i) {
        const String c = columns[i];
        joinedColumns += u"," + c + u" AS \"" + StringReplace(StringReplace(c, u"[", u"", rfReplaceAll), u"]", u"",
                                                               rfReplaceAll) + u"\"";
      }
      for (Integer i = 0; i < tables.Count(); ++i) {
        const String t = tables[i];
        joins += u" LEFT OUTER JOIN [" + t + u"] ON [" + g + u"].[id_" + t + u"] = [" + t + u"].id";
      }
    }
    const String sql = u"SELECT " + ReplaceCalcFields(GetTableFieldList(g), true) + joinedColumns + u" FROM [" + g +
                       u"]" + joins + u" WHERE [" + g + u"].id=" + IntToStr(Id);
    // 4. The record. One that another user deleted is said at once; the opener reloads its
    // list, which no longer shows it.
    std::unique_ptr<TDataSet> q = SQLConnection->Query(sql);
    if (q->IsEmpty()) {
      MessageBoxFlags(TLang.The_record_no_longer_exists, TLang.Error, MB_ICONINFORMATION);
      hint = g;
      continue;
    }
    q->First();
    RememberRecord(form, g, Id, Button, q.get());
    // The look-up lists show what other users added or changed before the record selects in
    // them.
    RefreshFormLookups(form);

    // 5. The reset.
    for (TComponent* c : components)
      if (const TdbControlBinding* binding = BindingOf(c)) binding->ClearForRecord(c);

    // The form's buttons and list grids are linked to the record.
    auto linkButton = [&](TdbButton* btn) {
      if (btn->dbActionType == adbSaveRecord || btn->dbActionType == adbReport || btn->dbActionType == adbSQL) {
        btn->dbGeneralTableId = Id;
      } else if (btn->dbActionType == adbNewRecord) {
        btn->dbParentTable = Button->dbParentTable;
        btn->dbParentTableId = Button->dbParentTableId;
      }
    };
    auto linkGrid = [&](TdbStringGridEx* grid) {
      if (grid->dbListFields.empty() || grid->dbGeneralTable.empty()) return false;
      // A list of the record's own rows lists those of this record, whichever action showed
      // it; another list takes the show button's parent record.
      const bool detail = FieldExists(ForeignKeyTable(grid->dbGeneralTable), u"id_" + g);
      grid->dbParentTable = detail ? g : Button->dbParentTable;
      grid->dbParentTableId = detail ? Id : Button->dbParentTableId;
      grid->dbListControls.clear();
      grid->dbExecute();
      return true;
    };

    // 6. The controls, each from the fields that match it (names as SQLite matches them: the
    // result's fields carry the names tables.ini gives, forms.xml may write them in another
    // case). A picture or a date that does not load is left empty and reported once, before
    // the form shows.
    std::vector<String> problems;
    {
      TRecordFill fill;
      fill.Main = this;
      fill.Record = q.get();
      fill.Form = form;
      fill.Table = g;
      fill.Id = Id;
      fill.Problems = &problems;
      const Integer fieldCount = q->FieldCount();
      for (TComponent* c : components) {
        if (auto* btn = dynamic_cast<TdbButton*>(c)) {
          linkButton(btn);
        } else if (auto* grid = dynamic_cast<TdbStringGridEx*>(c)) {
          if (!linkGrid(grid)) continue;
          const String reference = grid->dbGeneralTable.find(u'.') != String::npos
                                       ? grid->dbGetFKName()
                                       : u"id_" + grid->dbGeneralTable;
          for (Integer f = 0; f < fieldCount; ++f) {
            TField* fld = q->Fields(f);
            if (SameSqlName(fld->FieldName(), reference) && !fld->IsNull()) grid->SetdbItemID(fld->AsInteger());
          }
        } else if (const TdbControlBinding* binding = BindingOf(c)) {
          binding->FillFromRecord(c, fill);
        }
      }
    }
    // 7. Show the form, as filled: what the user changes from here on is what a save writes.
    q.reset();
    RememberFormValues(form, g, Id);
    if (!problems.empty()) {
      String text = u"Part of the record could not be shown:";
      for (const String& p : problems) text += u"\r\n" + p;
      Application->HandleException(form, Exception(text));
    }
    if (!Show) continue;
    form->SetHint(String());
    form->ShowModal();
    hint = form->Hint();
  }
  return hint;
}

// --- look-up lists ------------------------------------------------------------------------------

Int64 TfrmMainFenwic::DataVersion() {
  std::unique_ptr<TDataSet> q = SQLConnection->Query(u"PRAGMA data_version");
  q->First();
  return q->IsEmpty() ? -1 : q->Fields(0)->AsInt64();
}

void TfrmMainFenwic::FillLookupList(TdbComboBox* combo, Int64 Version) {
  const Integer selected = combo->dbItemID();
  if (!combo->dbParentCombo.empty()) {
    TdbComboBox* parent = NamedCombo(combo->Owner(), combo->dbParentCombo);
    if (!parent || parent == combo) return;
    combo->Clear();
    std::unique_ptr<TDataSet> q =
        SQLConnection->Query(DependentComboSelect(combo, parent->dbForeignKeyShort(), parent->dbItemID()));
    AddDependentRows(combo, q.get());
    if (selected != -1) combo->SetdbItemID(selected);
    combo->ListVersion = Version;
    return;
  }
  const String t = combo->dbGetTableName();
  combo->Clear();
  combo->ListVersion = Version;
  if (combo->dbForeignKey.empty() || combo->dbField.empty()) return;

  const std::vector<String> names = TemplateFieldNames(combo->dbField);
  String selectList, orderList;
  for (const String& n : names) {
    const String column = u"[" + t + u"].[" + n + u"]";
    selectList += (selectList.empty() ? u"" : u",") + column;
    if (!HasCalcField(t + u"." + n)) orderList += (orderList.empty() ? u"" : u",") + column;
  }
  combo->AddRecord(-1, String());
  if (!names.empty()) {
    // Calculated fields are written as their expressions with the field's name as alias,
    // so the rows carry a column of every name.
    String sql = u"SELECT id, " + ReplaceCalcFields(selectList, false) + u" FROM [" + t + u"]";
    if (combo->dbSort && !orderList.empty()) sql += u" ORDER BY " + orderList;
    std::unique_ptr<TDataSet> q = SQLConnection->Query(sql);
    const String qualified = t + u"." + combo->dbField;
    std::vector<TField*> fields;
    for (const String& n : names) fields.push_back(q->FindField(n));
    combo->Items()->BeginUpdate();
    for (q->First(); !q->Eof(); q->Next()) {
      String text = combo->dbField;
      for (size_t k = 0; k < names.size(); ++k) {
        const String value = fields[k] ? fields[k]->AsString() : String();
        if (text.find(u'{') != String::npos) text = ReplaceTemplateName(text, names[k], value);
        else text = value;
      }
      combo->AddRecord(q->Fields(0)->AsInteger(), TextForDisplay(text, qualified));
    }
    combo->Items()->EndUpdate();
  }
  // The record chosen before stays chosen while it exists.
  const std::vector<Integer>& ids = combo->ItemIds();
  if (selected != -1 && std::find(ids.begin(), ids.end(), selected) != ids.end()) combo->SetdbItemID(selected);
  else combo->SetItemIndex(combo->dbDefaultID);
}

void TfrmMainFenwic::FillDictionaries(const String& Table) {
  const Int64 version = DataVersion();
  for (TCustomForm* form : ScreenForms()) {
    for (TComponent* c : ComponentsOf(form)) {
      if (auto* grid = dynamic_cast<TdbStringGridEx*>(c)) {
        // A grid that shows an SQL action's result keeps showing it (dbExecute would compose
        // the grid's own list again and drop the SQL text).
        if (SameSqlName(grid->dbGeneralTable, Table) && grid->dbAutoExecute) {
          if (grid->dbSQL.empty()) grid->dbExecute();
          else grid->dbSQLExecute();
        }
        continue;
      }
      auto* combo = dynamic_cast<TdbComboBox*>(c);
      if (!combo || (!combo->dbParentCombo.empty() && Table.empty())) continue;
      if (!Table.empty() && !SameSqlName(combo->dbGetTableName(), Table)) continue;
      FillLookupList(combo, version);
    }
  }
}

void TfrmMainFenwic::RefreshFormLookups(TComponent* Form) {
  const Int64 version = DataVersion();
  std::vector<TdbComboBox*> dependent;
  for (TComponent* c : ComponentsOf(Form)) {
    auto* combo = dynamic_cast<TdbComboBox*>(c);
    if (!combo) continue;
    if (combo->dbParentCombo.empty()) FillLookupList(combo, version);
    else dependent.push_back(combo);
  }
  for (TdbComboBox* combo : dependent) FillLookupList(combo, version);
}

void TfrmMainFenwic::OnComboDropDown(TObject* Sender) {
  auto* combo = dynamic_cast<TdbComboBox*>(Sender);
  if (!combo) return;
  const Int64 version = DataVersion();
  if (version == combo->ListVersion) return;
  const Integer selected = combo->dbItemID();
  FillLookupList(combo, version);
  if (combo->dbItemID() != selected) FillDependentCombos(combo);
}

TdbComboBox* TfrmMainFenwic::FindChildCombo(TdbComboBox* Combo) {
  TComponent* form = Combo ? Combo->Owner() : nullptr;
  if (!form) return nullptr;
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (auto* child = dynamic_cast<TdbComboBox*>(form->Components(i)); child && child->dbParentCombo == Combo->Name())
      return child;
  return nullptr;
}

void TfrmMainFenwic::OnComboChange(TObject* Sender) {
  auto* combo = dynamic_cast<TdbComboBox*>(Sender);
  if (!combo) return;
  FillDependentCombos(combo);
  ClickIncrementalSearch(combo, combo->dbIncremSearch);
}

void TfrmMainFenwic::FillDependentCombos(TdbComboBox* combo) {
  TdbComboBox* parent = combo;
  TdbComboBox* child = FindChildCombo(combo);
  // A chain that leads back to a combo already refilled (a loop in the form description)
  // stops there.
  std::set<TdbComboBox*> seen{combo};
  while (child && seen.insert(child).second) {
    child->Clear();
    std::unique_ptr<TDataSet> q =
        SQLConnection->Query(DependentComboSelect(child, parent->dbForeignKeyShort(), parent->dbItemID()));
    AddDependentRows(child, q.get());
    parent = child;
    child = FindChildCombo(child);
  }
}

void TfrmMainFenwic::SetLinkedComboBoxValue(TdbComboBox* Combo, Integer Id) {
  if (!Combo) return;
  Integer parentId = 0;
  Integer v = Id;
  TdbComboBox* combo = Combo;
  TdbComboBox* parent = NamedCombo(combo->Owner(), combo->dbParentCombo);
  std::set<TdbComboBox*> seen{combo};
  while (parent && seen.insert(parent).second) {
    const String key = parent->dbForeignKeyShort();
    {
      std::unique_ptr<TDataSet> q = SQLConnection->Query(u"SELECT [" + key + u"] FROM [" + combo->dbGetTableName() +
                                                         u"] WHERE id=" + IntToStr(v));
      if (!q->IsEmpty()) {
        q->First();
        TField* f = q->Fields(0);
        parentId = f->IsNull() ? -1 : f->AsInteger();
      }
    }
    combo->Clear();
    std::unique_ptr<TDataSet> rows = SQLConnection->Query(DependentComboSelect(combo, key, parentId));
    AddDependentRows(combo, rows.get());
    combo->SetdbItemID(v);
    v = parentId;
    combo = parent;
    parent = NamedCombo(combo->Owner(), combo->dbParentCombo);
  }
  combo->SetdbItemID(v);
}

// --- a record deleted under its form ------------------------------------------------------------

std::pair<String, String> TfrmMainFenwic::RecordNamed(const String& Table, Int64 Id) {
  for (const auto& [component, values] : FFormValues) {
    if (values.Id != Id || !SameText(values.Table, Table)) continue;
    auto* form = dynamic_cast<const TCustomForm*>(component);
    if (!form) continue;
    for (Integer i = 0; i < form->ComponentCount(); ++i) {
      TComponent* c = form->Components(i);
      const TdbControlBinding* binding = BindingOf(c);
      if (!binding || !binding->NamesRecord()) continue;
      const String table = binding->BoundTable(c);
      auto value = values.Values.find(c);
      if (!SameText(table, Table) || value == values.Values.end() || value->second.empty()) continue;
      return {form->Caption(), u"\"" + value->second + u"\""};
    }
    return {form->Caption(), IntToStr(Id)};
  }
  return {Table, IntToStr(Id)};
}

bool TfrmMainFenwic::RecordOfFormGone(TCustomForm* Form) {
  if (!Form) return false;
  if (FDeletedRecordForms.count(Form)) return true;
  auto it = FFormValues.find(Form);
  if (it == FFormValues.end() || it->second.Id < 0 || it->second.Table.empty()) return false;
  const String table = it->second.Table;
  const Int64 id = it->second.Id;
  // Asked without waiting for another user's lock: a locked file is told by the action itself,
  // after its own wait.
  const Integer wait = SQLConnection->BusyTimeout();
  SQLConnection->SetBusyTimeout(0);
  bool exists = true;
  try {
    exists = !SQLConnection->Query(u"SELECT 1 FROM [" + table + u"] WHERE id=" + IntToStr(id))->IsEmpty();
  } catch (const EDatabaseError&) {
  }
  SQLConnection->SetBusyTimeout(wait);
  if (exists) return false;
  // Only Close is left: every other control is disabled until the form is filled again.
  std::vector<std::pair<TControl*, THandle32>>& disabled = FDeletedRecordForms[Form];
  // The panels and pages that hold other controls of the form stay enabled, so that the Close
  // buttons on them can be used.
  std::set<const TControl*> containers;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Form->Components(i)); c && c->Parent()) containers.insert(c->Parent());
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Form->Components(i));
    if (!c || !c->Enabled() || containers.count(c)) continue;
    if (auto* b = dynamic_cast<TdbButton*>(c); b && b->dbActionType == adbCloseForm) continue;
    disabled.emplace_back(c, c->Handle());
    c->SetEnabled(false);
  }
  const auto [caption, name] = RecordNamed(table, id);
  Message(Format(TLang.The_record_was_deleted_only_close, {caption, name}), TLang.Error);
  return true;
}

void TfrmMainFenwic::EnableDeletedRecordForm(const TComponent* Form) {
  auto it = FDeletedRecordForms.find(Form);
  if (it == FDeletedRecordForms.end()) return;
  for (const auto& [control, handle] : it->second)
    if (TObject::FromHandle(handle) == control) control->SetEnabled(true);
  FDeletedRecordForms.erase(it);
}

void TfrmMainFenwic::OnFormActivate(TObject* Sender) {
  auto* form = dynamic_cast<TCustomForm*>(Sender);
  if (!form || FDeletedRecordForms.count(form)) return;
  // Asked after the activation, so that no message box opens inside the window system's
  // event; a form closed or gone meanwhile is left alone.
  const THandle32 handle = form->Handle();
  Application->QueueCall([this, form, handle] {
    if (TObject::FromHandle(handle) == form && form->Visible() && Screen->ActiveForm() == form) RecordOfFormGone(form);
  });
}
