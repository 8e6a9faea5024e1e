// The folder check: each file of an application folder read with the line of every section,
// key, element and attribute, and held against the loader's tables and the schema of
// tables.ini.
#include "app/dbCheckFolder.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/dbLoadForm.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"

String NearestName(const String& Name, const std::vector<String>& Candidates) {
  const String a = AnsiLowerCase(Name);
  String best;
  size_t bestDistance = 3;
  for (const String& c : Candidates) {
    const String b = AnsiLowerCase(c);
    // Names far apart in length are more than two edits apart.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) >= bestDistance) continue;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t up = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    if (row[b.size()] < bestDistance) {
      bestDistance = row[b.size()];
      best = c;
    }
  }
  return best;
}

namespace {

// " (did you mean "x"?)" for the nearest candidate, or nothing.
String DidYouMean(const String& Name, const std::vector<String>& Candidates) {
  const String near = NearestName(Name, Candidates);
  return near.empty() || near == Name ? String() : u" (did you mean \"" + near + u"\"?)";
}

String Quoted(const String& s) { return u"\"" + s + u"\""; }

struct TFindings {
  std::vector<String> Lines;
  void Add(const String& File, Integer Line, const String& Text) {
    Lines.push_back(File + u":" + IntToStr(Line < 1 ? 1 : Line) + u": " + Text);
  }
};

// --- tables.ini ----------------------------------------------------------------------------------

struct TIniKey {
  String Key, Value;
  Integer Line = 0;
};

struct TIniSection {
  String Name;
  Integer Line = 0;
  std::vector<TIniKey> Keys;
};

// An ini file's sections and keys with their lines, read as the platform's ini service reads
// them (blanks around names trimmed, ";" comments, keys before the first section ignored).
std::vector<TIniSection> ReadIniWithLines(const String& Path) {
  std::vector<TIniSection> sections;
  std::string bytes = ReadFileBytes(Path);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  const String text = Utf8ToString(bytes);
  size_t p = 0;
  Integer line = 0;
  while (p < text.size()) {
    const size_t start = p;
    while (p < text.size() && text[p] != u'\r' && text[p] != u'\n') ++p;
    const String raw = text.substr(start, p - start);
    if (p < text.size() && text[p] == u'\r') ++p;
    if (p < text.size() && text[p] == u'\n') ++p;
    ++line;
    const String l = Trim(raw);
    if (l.empty() || l[0] == u';') continue;
    if (l[0] == u'[') {
      const size_t close = l.find(u']');
      sections.push_back({Trim(l.substr(1, close == String::npos ? String::npos : close - 1)), line, {}});
      continue;
    }
    if (sections.empty()) continue;
    const size_t eq = l.find(u'=');
    if (eq == 0) continue;
    if (eq == String::npos) sections.back().Keys.push_back({l, String(), line});
    else sections.back().Keys.push_back({TrimRight(l.substr(0, eq)), TrimLeft(l.substr(eq + 1)), line});
  }
  return sections;
}

bool IsFieldPrefix(Char c) { return String(u"_->+^*%").find(c) != String::npos; }

// The schema as tables.ini declares it: each table with its fields (without prefix) and their
// type words or targets.
struct TSchemaField {
  String Name, Type;  // Type: the type word, "INTEGER" for references, the expression for "%"
  Char Prefix = 0;
  Integer Line = 0;
  bool Column() const { return Prefix != u'%'; }
};

struct TSchemaTable {
  String Name;
  Integer Line = 0;
  std::vector<TSchemaField> Fields;
};

class TSchemaModel {
 public:
  std::vector<TSchemaTable> Tables;

  const TSchemaTable* Table(const String& Name) const {
    for (const TSchemaTable& t : Tables)
      if (SameText(t.Name, Name)) return &t;
    return nullptr;
  }
  std::vector<String> TableNames() const {
    std::vector<String> n;
    for (const TSchemaTable& t : Tables) n.push_back(t.Name);
    return n;
  }
  // Every field a statement can name: id, the declared fields and the file-name companions.
  std::vector<String> FieldNames(const TSchemaTable& T) const {
    std::vector<String> n{u"id"};
    for (const TSchemaField& f : T.Fields) {
      n.push_back(f.Name);
      if (MapFieldType(f.Type) == u"BLOB" && (f.Prefix == u'_' || f.Prefix == u'-')) n.push_back(f.Name + u"_filename");
    }
    return n;
  }
  bool HasField(const TSchemaTable& T, const String& Field) const {
    for (const String& f : FieldNames(T))
      if (SameText(f, Field)) return true;
    return false;
  }
};

void CheckTablesIni(const String& Path, const String& File, TSchemaModel& Schema, TFindings& Out) {
  const std::vector<TIniSection> sections = ReadIniWithLines(Path);
  for (const TIniSection& s : sections) {
    TSchemaTable table{s.Name, s.Line, {}};
    for (const TIniKey& k : s.Keys) {
      if (k.Key.empty() || SameText(k.Key, u"isdictionary")) continue;
      if (!IsFieldPrefix(k.Key[0])) {
        Out.Add(File, k.Line,
                u"[" + s.Name + u"] " + Quoted(k.Key) +
                    u" has no prefix character, so it makes no column: write _" + k.Key + u" (may be empty), -" + k.Key +
                    u" (required), >" + k.Key + u" or +" + k.Key + u" or ^" + k.Key + u" (a reference), *" + k.Key +
                    u" (a whole number) or %" + k.Key + u" (calculated)");
        continue;
      }
      TSchemaField f{k.Key.substr(1), k.Value, k.Key[0], k.Line};
      if (f.Prefix == u'>' || f.Prefix == u'+' || f.Prefix == u'^') f.Type = u"INTEGER";
      if (f.Prefix == u'_' || f.Prefix == u'-') {
        if (f.Type.empty()) f.Type = u"INTEGER";
        const std::vector<String>& words = KnownTypeWords();
        const String normal = NormalTypeWord(f.Type);
        if (std::find(words.begin(), words.end(), normal) == words.end())
          Out.Add(File, k.Line,
                  u"[" + s.Name + u"] " + k.Key + u": unknown type word " + Quoted(k.Value) + DidYouMean(k.Value, words) +
                      u"; the known words are TEXT, INTEGER, REAL, NUMERIC, DATE, TIME, DATETIME, BOOLEAN, IMAGE, "
                      u"FILE and BLOB");
        f.Type = normal;
      }
      table.Fields.push_back(f);
    }
    Schema.Tables.push_back(std::move(table));
  }
  // References, once every table is known.
  for (const TIniSection& s : sections)
    for (const TIniKey& k : s.Keys) {
      if (k.Key.empty() || (k.Key[0] != u'>' && k.Key[0] != u'+' && k.Key[0] != u'^')) continue;
      if (!Schema.Table(k.Value))
        Out.Add(File, k.Line,
                u"[" + s.Name + u"] " + k.Key + u" refers to the table " + Quoted(k.Value) +
                    u", which tables.ini does not have" + DidYouMean(k.Value, Schema.TableNames()));
    }
}

// --- settings.ini --------------------------------------------------------------------------------

// The qualified name "table.field" checked against the schema; empty when it is sound.
String QualifiedFieldProblem(const String& Name, const TSchemaModel& Schema) {
  const size_t dot = Name.find(u'.');
  if (dot == String::npos) return Quoted(Name) + u" is not a table, \".\" and a field";
  const String t = Name.substr(0, dot), f = Name.substr(dot + 1);
  const TSchemaTable* table = Schema.Table(t);
  if (!table) return u"no table " + Quoted(t) + u" in tables.ini" + DidYouMean(t, Schema.TableNames());
  if (!Schema.HasField(*table, f))
    return u"the table " + Quoted(table->Name) + u" has no field " + Quoted(f) + DidYouMean(f, Schema.FieldNames(*table));
  return String();
}

void CheckSettingsIni(const String& Path, const String& File, const TSchemaModel& Schema, TFindings& Out) {
  for (const TIniSection& s : ReadIniWithLines(Path)) {
    if (SameText(s.Name, u"Options")) {
      for (const TIniKey& k : s.Keys)
        if (!SameText(k.Key, u"server") && !SameText(k.Key, u"mniReport"))
          Out.Add(File, k.Line, u"[Options] unknown key " + Quoted(k.Key) + DidYouMean(k.Key, {u"server", u"mniReport"}));
    } else if (SameText(s.Name, u"DisableUpperCase")) {
      for (const TIniKey& k : s.Keys) {
        const String problem = QualifiedFieldProblem(k.Key, Schema);
        if (!problem.empty()) Out.Add(File, k.Line, u"[DisableUpperCase] " + problem);
      }
    } else if (!SameText(s.Name, u"Grids")) {
      Out.Add(File, s.Line,
              u"unknown section [" + s.Name + u"]" + DidYouMean(s.Name, {u"Options", u"Grids", u"DisableUpperCase"}));
    }
  }
}

// --- forms.xml -----------------------------------------------------------------------------------

// A control element of a form, with what the checks need of it.
struct TControlInfo {
  const TFormElement* Element;
  const TControlKind* Kind;
};

class TFormsCheck {
 public:
  // Without tables.ini (SchemaKnown false) names of tables and fields are not checked.
  TFormsCheck(const String& File, const String& Folder, const TSchemaModel& Schema, bool SchemaKnown, TFindings& Out)
      : FFile(File), FFolder(Folder), FSchema(Schema), FSchemaKnown(SchemaKnown), FOut(Out) {}

  void Run(const std::vector<TFormElement>& Forms) {
    for (const TFormElement& f : Forms) FFormNames.push_back(f.Name);
    for (const TFormElement& f : Forms) CheckForm(f);
  }

 private:
  void Add(const TFormElement& E, Integer Line, const String& Text) {
    String where = FForm + u", ";
    if (&E != FFormElement) where += E.Value(u"Name").empty() ? u"<" + E.Name + u">" : E.Value(u"Name");
    else where = FForm;
    FOut.Add(FFile, Line ? Line : E.Line, where + u": " + Text);
  }
  Integer LineOf(const TFormElement& E, StringView Attribute) const {
    for (size_t i = 0; i < E.Attributes.size(); ++i)
      if (E.Attributes[i].first == Attribute) return i < E.AttributeLines.size() ? E.AttributeLines[i] : E.Line;
    return E.Line;
  }

  void Collect(const TFormElement& Parent) {
    for (const TFormElement& c : Parent.Children) {
      if (const TControlKind* k = FindControlKind(c.Name)) FControls.push_back({&c, k});
      Collect(c);
    }
  }
  const TControlInfo* Control(const String& Name) const {
    for (const TControlInfo& c : FControls)
      if (SameText(c.Element->Value(u"Name"), Name)) return &c;
    return nullptr;
  }
  std::vector<String> ControlNames(const char16_t* OnlyKind = nullptr) const {
    std::vector<String> n;
    for (const TControlInfo& c : FControls)
      if (!OnlyKind || c.Element->Name == OnlyKind) n.push_back(c.Element->Value(u"Name"));
    return n;
  }

  void CheckForm(const TFormElement& F) {
    FForm = F.Name;
    FFormElement = &F;
    FControls.clear();
    Collect(F);
    for (size_t i = 0; i < F.Attributes.size(); ++i) {
      const auto& [name, value] = F.Attributes[i];
      const Integer line = i < F.AttributeLines.size() ? F.AttributeLines[i] : F.Line;
      const auto& known = FormAttributes();
      auto it = std::find_if(known.begin(), known.end(), [&](const TAttrInfo& a) { return name == a.Name; });
      if (it == known.end()) {
        std::vector<String> names;
        for (const TAttrInfo& a : known) names.push_back(a.Name);
        Add(F, line, u"unknown attribute " + Quoted(name) + DidYouMean(name, names) + u", which the loader ignores");
      } else {
        CheckValue(F, line, name, value, it->Kind);
      }
    }
    CheckControls(F, false);
  }

  void CheckControls(const TFormElement& Parent, bool InPages) {
    std::vector<String> kinds;
    for (const TControlKind& k : ControlKinds()) kinds.push_back(k.Element);
    for (const TFormElement& e : Parent.Children) {
      const TControlKind* kind = FindControlKind(e.Name);
      if (!kind) {
        Add(e, e.Line, u"unknown element <" + e.Name + u">" + DidYouMean(e.Name, kinds) + u", which builds nothing");
        CheckControls(e, false);
        continue;
      }
      if (e.Name == u"TdbTabSheet" && !InPages)
        Add(e, e.Line, u"a <TdbTabSheet> builds only directly inside a <TdbPageControl>");
      if (e.Value(u"Name").empty()) Add(e, e.Line, u"the control has no Name");
      CheckAttributes(e, *kind);
      if (e.Name == u"TdbButton") CheckButton(e);
      CheckControls(e, e.Name == u"TdbPageControl");
    }
  }

  void CheckAttributes(const TFormElement& E, const TControlKind& Kind) {
    for (size_t i = 0; i < E.Attributes.size(); ++i) {
      const auto& [name, value] = E.Attributes[i];
      const Integer line = i < E.AttributeLines.size() ? E.AttributeLines[i] : E.Line;
      TAttrKind attr;
      if (!FindControlAttribute(Kind, name, attr)) {
        std::vector<String> names;
        for (const TAttrInfo& a : Kind.Attributes) names.push_back(a.Name);
        if (Kind.Font)
          for (const TAttrInfo& a : FontAttributes()) names.push_back(a.Name);
        if (Kind.Tab)
          for (const TAttrInfo& a : TabAttributes()) names.push_back(a.Name);
        Add(E, line,
            u"unknown attribute " + Quoted(name) + u" of <" + E.Name + u">" + DidYouMean(name, names) +
                u", which the loader ignores");
        continue;
      }
      CheckValue(E, line, name, value, attr);
    }
  }

  const TSchemaTable* TableOrReport(const TFormElement& E, Integer Line, const String& Attribute, const String& Name) {
    const TSchemaTable* t = FSchema.Table(Name);
    if (!t) Add(E, Line, Attribute + u" names the table " + Quoted(Name) + u", which tables.ini does not have" +
                             DidYouMean(Name, FSchema.TableNames()));
    return t;
  }

  void FieldOf(const TFormElement& E, Integer Line, const String& Attribute, const TSchemaTable& T, const String& Field) {
    if (!FSchema.HasField(T, Field))
      Add(E, Line, Attribute + u" names the field " + Quoted(Field) + u", which the table " + Quoted(T.Name) +
                       u" does not have" + DidYouMean(Field, FSchema.FieldNames(T)));
  }

  void QualifiedField(const TFormElement& E, Integer Line, const String& Attribute, const String& Item) {
    const size_t dot = Item.find(u'.');
    if (dot == String::npos) {
      Add(E, Line, Attribute + u": " + Quoted(Item) + u" is not a table, \".\" and a field (or \"#\")");
      return;
    }
    if (const TSchemaTable* t = TableOrReport(E, Line, Attribute, Item.substr(0, dot)))
      FieldOf(E, Line, Attribute, *t, Item.substr(dot + 1));
  }

  void ControlNamed(const TFormElement& E, Integer Line, const String& Attribute, const String& Name,
                    const char16_t* Kind = nullptr) {
    const TControlInfo* c = Control(Name);
    if (!c) {
      Add(E, Line, Attribute + u" names " + Quoted(Name) + u", which is no control of the form" +
                       DidYouMean(Name, ControlNames(Kind)));
    } else if (Kind && c->Element->Name != Kind) {
      Add(E, Line, Attribute + u" names " + Quoted(Name) + u", which is a <" + c->Element->Name + u">, not a <" +
                       Kind + u">");
    }
  }

  void CheckValue(const TFormElement& E, Integer Line, const String& Name, const String& Value, TAttrKind Kind) {
    using K = TAttrKind;
    if (!FSchemaKnown && (Kind == K::Table || Kind == K::Field || Kind == K::ForeignKey || Kind == K::LookupField ||
                          Kind == K::FieldList))
      return;
    switch (Kind) {
      case K::Text:
      case K::Sql:
        break;
      case K::Integer: {
        Integer v = 0;
        if (!TryStrToInt(Value, v)) Add(E, Line, Name + u"=" + Quoted(Value) + u" is not a whole number");
        break;
      }
      case K::Color: {
        Int64 v = 0;
        if (!TryStrToInt64(Value, v)) Add(E, Line, Name + u"=" + Quoted(Value) + u" is not a colour number");
        break;
      }
      case K::YesNo:
        if (Value != u"True" && Value != u"False")
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is read as False; write \"True\" or \"False\"");
        break;
      case K::Anchors:
        if (Value.size() != 4)
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is not four characters (\"2\" anchors the left, top, right "
                                                     u"or bottom edge), so it is ignored");
        break;
      case K::Words: {
        const std::vector<String>& words = EnumWords(Name);
        if (std::find(words.begin(), words.end(), Value) == words.end())
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is not one of its words" + DidYouMean(Value, words) +
                           (Name == u"dbIconName" ? String(u", so the button keeps no icon")
                                                  : u", so it is read as " + Quoted(EnumDefault(Name))));
        break;
      }
      case K::EditFilter:
      case K::PickerFilter:
      case K::CalendarFilter: {
        String f = Value;
        if (Kind != K::CalendarFilter) {
          std::replace(f.begin(), f.end(), u'(', u'<');
          std::replace(f.begin(), f.end(), u')', u'>');
        }
        const std::vector<String>& words = FilterWords(Kind);
        if (std::find(words.begin(), words.end(), f) == words.end()) {
          String list;
          for (const String& w : words) list += (list.empty() ? u"" : u", ") + w;
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is read as \"=\"; the filters are " + list);
        }
        break;
      }
      case K::Table:
        if (Value.empty()) break;
        if (Value.find(u'.') != String::npos && E.Name == u"TdbStringGrid") {
          QualifiedField(E, Line, Name, Value);
          TableOrReport(E, Line, Name, ForeignKeyTable(Value));
        } else {
          TableOrReport(E, Line, Name, Value);
        }
        break;
      case K::Field: {
        if (Value.empty()) break;
        const String table = E.Value(u"dbTable");
        if (table.empty()) {
          Add(E, Line, Name + u" needs dbTable, the table of the field");
        } else if (const TSchemaTable* t = FSchema.Table(table)) {
          FieldOf(E, Line, Name, *t, Value);
        }
        break;
      }
      case K::ForeignKey: {
        if (Value.empty()) break;
        if (Value.find(u'.') == String::npos || FieldOfQualifiedName(Value).rfind(u"id_", 0) != 0) {
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is not a reference field \"table.id_other\"");
          break;
        }
        QualifiedField(E, Line, Name, Value);
        TableOrReport(E, Line, Name, ForeignKeyTable(Value));
        break;
      }
      case K::LookupField: {
        if (Value.empty()) break;
        const TSchemaTable* t = FSchema.Table(ForeignKeyTable(E.Value(u"dbForeignKey")));
        if (!t) break;
        if (Value.find(u'{') == String::npos) {
          FieldOf(E, Line, Name, *t, Value);
          break;
        }
        for (size_t open = Value.find(u'{'); open != String::npos; open = Value.find(u'{', open + 1)) {
          const size_t close = Value.find(u'}', open);
          if (close == String::npos) {
            Add(E, Line, Name + u"=" + Quoted(Value) + u" has a \"{\" without its \"}\"");
            break;
          }
          FieldOf(E, Line, Name, *t, Value.substr(open + 1, close - open - 1));
        }
        break;
      }
      case K::FieldList:
        for (const String& item : SplitAtCommas(Value))
          if (!item.empty() && item != u"#") QualifiedField(E, Line, Name, item);
        break;
      case K::ControlList:
        for (const String& item : SplitAtCommas(Value))
          if (!item.empty()) ControlNamed(E, Line, Name, item);
        break;
      case K::Control:
        if (Value.empty()) break;
        if (Name == u"dbParentCombo") ControlNamed(E, Line, Name, Value, u"TdbComboBox");
        else if (Name != u"dbResultControl") ControlNamed(E, Line, Name, Value);  // the button's action checks it
        break;
      case K::Button:
        if (!Value.empty()) ControlNamed(E, Line, Name, Value, u"TdbButton");
        break;
      case K::Form:
        if (!Value.empty() && std::find(FFormNames.begin(), FFormNames.end(), Value) == FFormNames.end())
          Add(E, Line, Name + u" names the form " + Quoted(Value) + u", which forms.xml does not have" +
                           DidYouMean(Value, FFormNames));
        break;
      case K::ReportFile: {
        if (Value.empty()) break;
        const String path = FFolder + u"Report/" + StringReplace(Value, u"\\", u"/", rfReplaceAll);
        if (!FileExists(path)) {
          std::vector<String> files;
          TSearchRec r;
          if (FindFirst(FFolder + u"Report/*", faAnyFile, r) == 0) {
            do files.push_back(r.Name);
            while (FindNext(r) == 0);
            FindClose(r);
          }
          Add(E, Line, Name + u" names " + Quoted(Value) + u", which is not in the folder Report" +
                           DidYouMean(Value, files));
        }
        break;
      }
    }
  }

  // What each action needs, and a save button's list against the controls bound to its table.
  void CheckButton(const TFormElement& B) {
    const std::vector<String>& actions = EnumWords(u"dbActionType");
    const String action = B.Has(u"dbActionType") ? B.Value(u"dbActionType") : String(u"adbSearch");
    auto need = [&](const char16_t* Attribute, const String& What) {
      if (B.Value(Attribute).empty())
        Add(B, LineOf(B, u"dbActionType"), action + u" needs " + Attribute + u" (" + What + u")");
    };
    auto result = [&](const char16_t* Kind, const char16_t* OtherKind = nullptr) {
      const String name = B.Value(u"dbResultControl");
      if (name.empty()) return need(u"dbResultControl", u"the grid it works on");
      const TControlInfo* c = Control(name);
      const Integer line = LineOf(B, u"dbResultControl");
      if (!c) {
        std::vector<String> names = ControlNames(Kind);
        if (OtherKind)
          for (const String& n : ControlNames(OtherKind)) names.push_back(n);
        Add(B, line, u"dbResultControl names " + Quoted(name) + u", which is no control of the form" +
                         DidYouMean(name, names));
      } else if (c->Element->Name != Kind && (!OtherKind || c->Element->Name != OtherKind)) {
        Add(B, line, u"dbResultControl names " + Quoted(name) + u", a <" + c->Element->Name + u">, where " + action +
                         u" needs a <" + Kind + u">" + (OtherKind ? u" or a <" + String(OtherKind) + u">" : String()));
      }
    };
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) return;  // reported as a value
    if (action == u"adbSearch") {
      result(u"TdbStringGrid");
      need(u"dbGeneralTable", u"the table it lists");
      need(u"dbListFields", u"the columns it shows");
    } else if (action == u"adbNewRecord" || action == u"adbShowForm") {
      need(u"dbFormName", u"the form it opens");
    } else if (action == u"adbShowRecord") {
      result(u"TdbStringGrid", u"TdbComboBox");
      need(u"dbFormName", u"the form it opens");
    } else if (action == u"adbDelete" || action == u"adbGridToExcel") {
      result(u"TdbStringGrid");
    } else if (action == u"adbSQL") {
      need(u"dbSQL", u"the statement it runs");
      if (!B.Value(u"dbResultControl").empty()) result(u"TdbStringGrid");
    } else if (action == u"adbReport") {
      if (!B.Value(u"dbResultControl").empty()) result(u"TdbStringGrid");
    } else if (action == u"adbSaveRecord") {
      need(u"dbGeneralTable", u"the table it writes");
      need(u"dbListControls", u"the controls it saves");
      CheckSaveList(B);
    }
  }

  void CheckSaveList(const TFormElement& B) {
    const String table = B.Value(u"dbGeneralTable");
    if (table.empty()) return;
    std::vector<String> listed = SplitAtCommas(B.Value(u"dbListControls"));
    auto isListed = [&](const String& n) {
      return std::any_of(listed.begin(), listed.end(), [&](const String& l) { return SameText(l, n); });
    };
    for (const TControlInfo& c : FControls) {
      const TFormElement& e = *c.Element;
      const String name = e.Value(u"Name");
      if (name.empty() || isListed(name)) continue;
      String bound;
      if (e.Name == u"TdbComboBox") {
        const String key = e.Value(u"dbForeignKey");
        if (!key.empty() && SameText(key.substr(0, key.find(u'.')), table)) bound = key;
      } else if (e.Name == u"TdbEditCount") {
        if (SameText(e.Value(u"dbTable"), table)) bound = table + u".record_count";
      } else if (e.Name != u"TdbButton" && e.Name != u"TdbStringGrid" && !e.Value(u"dbField").empty() &&
                 SameText(e.Value(u"dbTable"), table)) {
        bound = table + u"." + e.Value(u"dbField");
      }
      if (!bound.empty())
        Add(B, LineOf(B, u"dbListControls"),
            u"dbListControls leaves out " + Quoted(name) + u", which is bound to " + bound +
                u": what is typed there is not saved");
    }
  }

  String FFile, FFolder;
  const TSchemaModel& FSchema;
  bool FSchemaKnown;
  TFindings& FOut;
  std::vector<String> FFormNames;
  String FForm;
  const TFormElement* FFormElement = nullptr;
  std::vector<TControlInfo> FControls;
};

// --- the database --------------------------------------------------------------------------------

// Where the start finds the database: settings.ini's server when it names one, else sqlite.db.
String DatabasePath(const String& Folder) {
  const String settings = Folder + u"settings.ini";
  if (FileExists(settings))
    for (const TIniSection& s : ReadIniWithLines(settings))
      if (SameText(s.Name, u"Options"))
        for (const TIniKey& k : s.Keys)
          if (SameText(k.Key, u"server") && !k.Value.empty()) return k.Value;
  return Folder + u"sqlite.db";
}

void CheckDatabase(const String& Path, const String& IniFile, const TSchemaModel& Schema, bool MissingTables,
                   TFindings& Out) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Path);
  db.Params()->SetValues(u"FailIfMissing", u"True");
  db.Params()->SetValues(u"ReadOnly", u"True");
  const String dbName = ExtractFileName(Path);
  try {
    for (const TSchemaTable& t : Schema.Tables) {
      auto q = db.Query(u"SELECT name FROM pragma_table_info(" + SqlTextLiteral(t.Name) + u")");
      std::vector<String> columns;
      for (q->First(); !q->Eof(); q->Next()) columns.push_back(q->Fields(0)->AsString());
      if (columns.empty()) {
        if (!MissingTables) continue;
        Out.Add(IniFile, t.Line,
                u"[" + t.Name + u"] the table is not in the database " + dbName +
                    u", which was made before: the next start of the run-time creates it");
        continue;
      }
      auto has = [&](const String& c) {
        return std::any_of(columns.begin(), columns.end(), [&](const String& x) { return SameText(x, c); });
      };
      for (const TSchemaField& f : t.Fields) {
        if (!f.Column()) continue;
        std::vector<std::pair<String, String>> needed{{f.Name, f.Prefix == u'_' || f.Prefix == u'-' ? MapFieldType(f.Type) : u"INTEGER"}};
        if (needed[0].second == u"BLOB" && (f.Prefix == u'_' || f.Prefix == u'-')) needed.emplace_back(f.Name + u"_filename", u"TEXT");
        for (const auto& [column, type] : needed)
          if (!has(column))
            Out.Add(IniFile, f.Line,
                    u"[" + t.Name + u"] the field " + Quoted(column) + u" is not in the database " + dbName +
                        u", which was made before: add the column by hand (ALTER TABLE [" + t.Name + u"] ADD COLUMN [" +
                        column + u"] " + type + u") or let the next start make a new " + dbName + u" (rename the old one)");
      }
    }
  } catch (const Exception& e) {
    Out.Add(Path, 1, u"the database cannot be read: " + e.Message());
  }
}

}  // namespace

std::vector<String> CheckAppFolder(const String& Folder, bool MissingTables) {
  const String dir = Folder.empty() ? String() : IncludeTrailingPathDelimiter(Folder);
  TFindings out;
  TSchemaModel schema;
  const String tables = dir + u"tables.ini";
  if (!FileExists(tables))
    out.Add(tables, 1,
            u"the file is missing: without it the database gets no tables (each start creates the tables of "
            u"tables.ini that the database lacks)");
  else
    CheckTablesIni(tables, tables, schema, out);

  const String settings = dir + u"settings.ini";
  if (FileExists(settings)) CheckSettingsIni(settings, settings, schema, out);

  const String forms = dir + u"forms.xml";
  if (!FileExists(forms)) {
    out.Add(forms, 1, u"the file is missing: the start builds no form");
  } else {
    try {
      TFormsCheck(forms, dir, schema, FileExists(tables), out).Run(ReadFormsDescription(forms));
    } catch (const EDOMParseError& e) {
      out.Add(forms, e.Line(), e.Reason() + u" (column " + IntToStr(e.LinePos()) + u")");
    } catch (const Exception& e) {
      out.Add(forms, 1, e.Message());
    }
  }

  const String database = DatabasePath(dir);
  if (!schema.Tables.empty() && FileExists(database)) CheckDatabase(database, tables, schema, MissingTables, out);
  return out.Lines;
}
