// The folder check: each file of an application folder read with the line of every section,
// key, element and attribute, and held against the loader's tables, the schema of tables.ini
// and an empty database in memory made from it.
#include "app/dbCheckFolder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "app/dbControlBinding.h"
#include "app/dbLoadForm.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XMLDoc.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

size_t EditDistance(const String& A, const String& B) {
  const String a = AnsiLowerCase(A), b = AnsiLowerCase(B);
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
  return row[b.size()];
}

String NearestName(const String& Name, const std::vector<String>& Candidates) {
  String best;
  size_t bestDistance = 3;
  for (const String& c : Candidates) {
    // Names far apart in length are more than two edits apart.
    if ((Name.size() > c.size() ? Name.size() - c.size() : c.size() - Name.size()) >= bestDistance) continue;
    const size_t d = EditDistance(Name, c);
    if (d < bestDistance) {
      bestDistance = d;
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

// The findings, kept in the order of the files and, within a file, of the lines.
class TFindings {
 public:
  explicit TFindings(std::vector<String> FileOrder) : FFiles(std::move(FileOrder)) {}
  void Add(const String& File, Integer Line, const String& Text) {
    auto it = std::find(FFiles.begin(), FFiles.end(), File);
    if (it == FFiles.end()) it = FFiles.insert(FFiles.end(), File);
    const Integer line = Line < 1 ? 1 : Line;
    FItems.push_back({static_cast<size_t>(it - FFiles.begin()), line, File + u":" + IntToStr(line) + u": " + Text});
  }
  std::vector<String> Lines() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TItem& a, const TItem& b) { return a.File != b.File ? a.File < b.File : a.Line < b.Line; });
    std::vector<String> lines;
    for (const TItem& i : FItems)
      if (std::find(lines.begin(), lines.end(), i.Text) == lines.end()) lines.push_back(i.Text);
    return lines;
  }

 private:
  struct TItem {
    size_t File;
    Integer Line;
    String Text;
  };
  std::vector<String> FFiles;
  std::vector<TItem> FItems;
};

// --- ini files -----------------------------------------------------------------------------------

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
// them: the same decoding (a byte-order mark, UTF-8 or the 8-bit code page), blanks around
// names trimmed, ";" comments, keys before the first section ignored, a line starting with
// "=" after a key line carrying the next line of its value.
std::vector<TIniSection> ReadIniWithLines(const String& Path) {
  std::vector<TIniSection> sections;
  String text, lineBreak;
  TTextEncoding encoding;
  if (!ReadIniText(Path, text, encoding, lineBreak)) return sections;
  size_t p = 0;
  Integer line = 0;
  bool afterKey = false;
  while (p < text.size()) {
    const size_t start = p;
    while (p < text.size() && text[p] != u'\r' && text[p] != u'\n') ++p;
    const String raw = text.substr(start, p - start);
    if (p < text.size() && text[p] == u'\r') ++p;
    if (p < text.size() && text[p] == u'\n') ++p;
    ++line;
    const String l = Trim(raw);
    if (!l.empty() && l[0] == u'=' && afterKey) {
      sections.back().Keys.back().Value += u"\r\n" + raw.substr(raw.find(u'=') + 1);
      continue;
    }
    afterKey = false;
    if (l.empty() || l[0] == u';') continue;
    if (l[0] == u'[') {
      const size_t close = l.find(u']');
      sections.push_back({Trim(l.substr(1, close == String::npos ? String::npos : close - 1)), line, {}});
      continue;
    }
    if (sections.empty()) continue;
    const size_t eq = l.find(u'=');
    if (eq == 0) continue;
    if (eq == String::npos) {
      sections.back().Keys.push_back({l, String(), line});
    } else {
      sections.back().Keys.push_back({TrimRight(l.substr(0, eq)), TrimLeft(l.substr(eq + 1)), line});
      afterKey = true;
    }
  }
  return sections;
}

// --- tables.ini ----------------------------------------------------------------------------------

bool IsFieldPrefix(Char c) { return String(u"_->+^*%").find(c) != String::npos; }

// The schema as tables.ini declares it: each table with its fields (without prefix) and their
// type words or targets. Sections of one name are one table, as the ini service reads them.
struct TSchemaField {
  String Name, Type;  // Type: the type name, "INTEGER" for references, the expression for "%"
  Char Prefix = 0;
  Integer Line = 0;
  String Constraints;  // the column constraints after an ordinary field's type name
  bool Column() const { return Prefix != u'%'; }
  bool Ordinary() const { return Prefix == u'_' || Prefix == u'-'; }
  // The columns the field makes: its own, and a file-name companion for a BLOB.
  std::vector<String> Columns() const {
    if (!Column()) return {};
    if (Ordinary() && MapFieldType(Type) == u"BLOB") return {Name, Name + u"_filename"};
    return {Name};
  }
};

struct TSchemaTable {
  String Name;
  Integer Line = 0;
  std::vector<TSchemaField> Fields;
  bool Reported = false;  // a finding already says the table cannot be created
  bool Created = false;   // the table is in the database in memory
};

class TSchemaModel {
 public:
  std::vector<TSchemaTable> Tables;

  TSchemaTable* Table(const String& Name) {
    for (TSchemaTable& t : Tables)
      if (SameText(t.Name, Name)) return &t;
    return nullptr;
  }
  const TSchemaTable* Table(const String& Name) const { return const_cast<TSchemaModel*>(this)->Table(Name); }
  std::vector<String> TableNames() const {
    std::vector<String> n;
    for (const TSchemaTable& t : Tables) n.push_back(t.Name);
    return n;
  }
  // Every field a statement can name: id, the declared fields and the file-name companions.
  std::vector<String> FieldNames(const TSchemaTable& T) const {
    std::vector<String> n{u"id"};
    for (const TSchemaField& f : T.Fields) {
      if (!f.Column()) n.push_back(f.Name);
      for (const String& c : f.Columns()) n.push_back(c);
    }
    return n;
  }
  bool HasField(const TSchemaTable& T, const String& Field) const {
    for (const String& f : FieldNames(T))
      if (SameText(f, Field)) return true;
    return false;
  }
  const TSchemaField* Field(const String& Table, const String& Name) const {
    if (const TSchemaTable* t = this->Table(Table))
      for (const TSchemaField& f : t->Fields)
        if (SameText(f.Name, Name)) return &f;
    return nullptr;
  }
  bool IsCalculated(const String& Table, const String& Name) const {
    const TSchemaField* f = Field(Table, Name);
    return f && !f->Column();
  }
};

// Type names SQLite documents, and other common SQL type names: sound column types that the
// forms handle as text (or, for the words tables.ini maps, as that word).
const std::vector<String>& SqlTypeNames() {
  static const std::vector<String> names{
      u"INT",       u"INTEGER",  u"TINYINT", u"SMALLINT", u"MEDIUMINT", u"BIGINT",  u"UNSIGNED BIG INT",
      u"INT2",      u"INT8",     u"CHARACTER", u"VARCHAR", u"VARYING CHARACTER", u"NCHAR", u"NATIVE CHARACTER",
      u"NVARCHAR",  u"TEXT",     u"CLOB",    u"BLOB",     u"REAL",      u"DOUBLE",  u"DOUBLE PRECISION",
      u"FLOAT",     u"NUMERIC",  u"DECIMAL", u"BOOLEAN",  u"DATE",      u"DATETIME", u"BOOL",
      u"BIT",       u"BYTE",     u"NUMBER",  u"CHAR",     u"STRING",    u"MONEY",   u"TIMESTAMP",
      u"SMALLMONEY", u"BINARY",  u"VARBINARY", u"NTEXT",  u"TINYTEXT",  u"MEDIUMTEXT", u"LONGTEXT",
      u"TINYBLOB",  u"MEDIUMBLOB", u"LONGBLOB", u"SERIAL", u"BIGSERIAL", u"UUID",   u"JSON"};
  return names;
}

// A type word as the finding reads it: upper case, runs of blanks as one.
String PlainTypeWord(const String& Word) {
  String r;
  for (Char c : Trim(Word)) {
    if (c == u' ' || c == u'\t') {
      if (!r.empty() && r.back() == u' ') continue;
      c = u' ';
    }
    r += c;
  }
  return UpperCase(r);
}

// The mapped word a type word of an ordinary field comes near without being it: empty when the
// word is one tables.ini maps, one of SQLite's or another common SQL type name, or far from
// every mapped word. Near is one letter away for words of up to five letters and two for
// longer ones; a mapped word written with a size ("DATE(10)") is near too, except TEXT and
// NUMERIC, which a size does not change.
String NearMissTypeWord(const String& Word) {
  const std::vector<String>& mapped = KnownTypeWords();
  const String plain = PlainTypeWord(Word);
  if (std::find(mapped.begin(), mapped.end(), plain) != mapped.end()) return String();
  const size_t paren = plain.find(u'(');
  const String base = TrimRight(plain.substr(0, paren));
  if (base == u"TEXT" || base == u"NUMERIC") return String();
  if (std::find(mapped.begin(), mapped.end(), base) != mapped.end()) return base;
  const std::vector<String>& sql = SqlTypeNames();
  if (std::find(sql.begin(), sql.end(), base) != sql.end()) return String();
  for (const String& m : mapped)
    if (EditDistance(base, m) <= (base.size() <= 5 ? 1u : 2u)) return m;
  return String();
}

void CheckTablesIni(const String& Path, const String& File, TSchemaModel& Schema, TFindings& Out) {
  const std::vector<TIniSection> sections = ReadIniWithLines(Path);
  for (const TIniSection& s : sections) {
    TSchemaTable* table = Schema.Table(s.Name);
    if (!table) {
      Schema.Tables.push_back({s.Name, s.Line, {}});
      table = &Schema.Tables.back();
      if (const String problem = BracketNameProblem(s.Name); !problem.empty()) {
        Out.Add(File, s.Line,
                u"[" + s.Name + u"] " + problem +
                    u": the table cannot be created, and then the start creates none of the tables the database lacks");
        table->Reported = true;
      }
    }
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
      TSchemaField f{k.Key.substr(1), k.Value, k.Key[0], k.Line, String()};
      if (f.Prefix == u'>' || f.Prefix == u'+' || f.Prefix == u'^') f.Type = u"INTEGER";
      // Names go into the statements in brackets, which one holding "]" would leave.
      String problem = f.Prefix == u'%' ? String() : BracketNameProblem(f.Name);
      if (problem.empty() && (f.Prefix == u'>' || f.Prefix == u'+' || f.Prefix == u'^'))
        problem = BracketNameProblem(k.Value);
      if (f.Ordinary()) {
        if (f.Type.empty()) f.Type = u"INTEGER";
        // A type word goes into SQL only as a type name with column constraints of literal
        // values; anything more makes no table.
        if (problem.empty())
          if (const String word = TypeWordProblem(f.Type); !word.empty())
            problem = u"the type word " + Quoted(k.Value) + u" cannot go into SQL: " + word +
                      u" (write a type name such as INTEGER or DECIMAL(10,2), with column constraints such as "
                      u"DEFAULT 0 or DEFAULT 'x')";
        const String near = problem.empty() ? NearMissTypeWord(TypeNameOfWord(f.Type)) : String();
        if (!near.empty())
          Out.Add(File, k.Line,
                  u"[" + s.Name + u"] " + k.Key + u": " + Quoted(k.Value) + u" is no type word of tables.ini (did you mean " +
                      Quoted(near) + u"?): the column is made as written and the forms handle the field as text");
        f.Constraints = ConstraintsOfTypeWord(f.Type);
        f.Type = NormalTypeWord(TypeNameOfWord(f.Type));
      }
      if (!problem.empty() && !table->Reported) {
        Out.Add(File, k.Line,
                u"[" + s.Name + u"] " + k.Key + u": " + problem +
                    u": the table cannot be created, and then the start creates none of the tables the database lacks");
        table->Reported = true;
      }
      // Each column once in its table, and never "id", which every table has.
      for (const String& column : f.Columns()) {
        String clash;
        if (SameText(column, u"id")) {
          clash = u"the field " + Quoted(column) + u" is the key column every table has";
        } else {
          for (const TSchemaField& other : table->Fields)
            for (const String& c : other.Columns())
              if (clash.empty() && SameText(c, column))
                clash = u"the column " + Quoted(column) + u" is made twice (also on line " + IntToStr(other.Line) + u")";
        }
        if (clash.empty()) continue;
        Out.Add(File, k.Line,
                u"[" + s.Name + u"] " + k.Key + u": " + clash +
                    u": the table cannot be created, and then the start creates none of the tables the database lacks");
        table->Reported = true;
        break;
      }
      table->Fields.push_back(f);
    }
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

// The database the authors' SQL is compiled against: in memory, made from tables.ini by the
// statements the start runs, and the only statements the check runs: each is one CREATE TABLE,
// kept to this database (the connection's rule). A table whose statement fails is reported
// (when no finding says why yet) and then made of its columns alone, so that statements
// naming it still compile. Every other statement is only compiled.
void MakeSchemaDatabase(TSQLConnection& Db, const String& Path, const String& File, TSchemaModel& Schema,
                        TFindings& Out) {
  Db.Params()->Add(u"Database=:memory:");
  Db.SetStatementRule(srFolderText);
  TMemIniFile ini(Path);
  TStringList sections;
  ini.ReadSections(&sections);
  for (Integer i = 0; i < sections.Count(); ++i) {
    TSchemaTable* table = Schema.Table(sections[i]);
    if (!table || table->Created) continue;
    try {
      // A type word or a name that cannot go into SQL makes no statement (reported above).
      Db.ExecuteDirect(CreateTableSQL(&ini, sections[i]));
      table->Created = true;
      continue;
    } catch (const EDatabaseError& e) {
      if (!table->Reported)
        Out.Add(File, table->Line,
                u"[" + table->Name + u"] the table cannot be created (" + e.Message() +
                    u"), and then the start creates none of the tables the database lacks");
      table->Reported = true;
    }
    if (!BracketNameProblem(table->Name).empty()) continue;
    String columns;
    for (const TSchemaField& f : table->Fields)
      for (const String& c : f.Columns())
        if (!SameText(c, u"id") && BracketNameProblem(c).empty() && columns.find(u"[" + c + u"]") == String::npos)
          columns += u", [" + c + u"]";
    try {
      Db.ExecuteDirect(u"CREATE TABLE [" + table->Name + u"] (id INTEGER PRIMARY KEY" + columns + u")");
      table->Created = true;
    } catch (const EDatabaseError&) {
    }
  }
}

// The text after the first statement of a text (empty when it is one statement), as the
// finding that names it says it.
String SecondStatementProblem(const String& SQL) {
  const String after = TextAfterFirstStatement(SQL);
  return after.empty() ? String()
                       : u"holds more than one statement, and only one may run, so none of it runs (after the first "
                         u"statement comes \"" +
                             after + u"\")";
}

// --- the authors' SQL texts --------------------------------------------------------------------

// A table's or field's name that SQL reads as one of its own words leaves a statement that
// does not compile: "near "order": syntax error". The hint that says so, when the word is a
// name of tables.ini; empty otherwise.
String KeywordHint(const String& Message, const TSchemaModel& Schema) {
  static const String near = u"near \"";
  if (Message.compare(0, near.size(), near) != 0) return String();
  const size_t end = Message.find(u'"', near.size());
  static const String syntax = u"\": syntax error";
  if (end == String::npos || Message.compare(end, syntax.size(), syntax) != 0) return String();
  const String word = Message.substr(near.size(), end - near.size());
  bool named = Schema.Table(word) != nullptr;
  for (const TSchemaTable& t : Schema.Tables)
    for (const TSchemaField& f : t.Fields) named = named || SameText(f.Name, word);
  return named ? u" (" + Quoted(word) + u" is a word of SQL as well as a name of tables.ini: write the name in brackets, [" +
                     word + u"])"
               : String();
}

// The pieces of an SQL text as far as a look at its comparisons needs them: names (bare or in
// brackets or back quotes; "." between the parts of a qualified one is a piece of its own),
// texts in single quotes, texts in double quotes (a name or a text, as SQLite decides),
// numbers, and every other character on its own (two-character operators joined). Comments
// are left out.
struct TSqlPiece {
  enum TKind { Name, SingleText, DoubleText, Number, Other } Kind;
  String Text;
};

std::vector<TSqlPiece> SqlPieces(const String& S) {
  std::vector<TSqlPiece> pieces;
  const auto nameChar = [](Char c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c >= 128;
  };
  size_t i = 0;
  while (i < S.size()) {
    const Char c = S[i];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      ++i;
    } else if (c == u'-' && i + 1 < S.size() && S[i + 1] == u'-') {
      while (i < S.size() && S[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < S.size() && S[i + 1] == u'*') {
      const size_t end = S.find(u"*/", i + 2);
      i = end == String::npos ? S.size() : end + 2;
    } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const Char close = c == u'[' ? u']' : c;
      String text;
      size_t j = i + 1;
      for (; j < S.size(); ++j) {
        if (S[j] == close) {
          if (close != u']' && j + 1 < S.size() && S[j + 1] == close) {
            text += close;
            ++j;
            continue;
          }
          break;
        }
        text += S[j];
      }
      i = j + 1;
      pieces.push_back({c == u'\'' ? TSqlPiece::SingleText : c == u'"' ? TSqlPiece::DoubleText : TSqlPiece::Name, text});
    } else if (c >= u'0' && c <= u'9') {
      const size_t start = i;
      while (i < S.size() && (nameChar(S[i]) || S[i] == u'.')) ++i;
      pieces.push_back({TSqlPiece::Number, S.substr(start, i - start)});
    } else if (nameChar(c)) {
      const size_t start = i;
      while (i < S.size() && nameChar(S[i])) ++i;
      pieces.push_back({TSqlPiece::Name, S.substr(start, i - start)});
    } else {
      const String two = S.substr(i, 2);
      const bool joined = two == u"<=" || two == u">=" || two == u"<>" || two == u"!=" || two == u"==" || two == u"||";
      pieces.push_back({TSqlPiece::Other, joined ? two : String(1, c)});
      i += joined ? 2 : 1;
    }
  }
  return pieces;
}

// Whether a text reads as a stored date: "yyyy-mm-dd" at its start.
bool StartsAsStoredDate(const String& Text) {
  if (Text.size() < 10) return false;
  for (size_t i = 0; i < 10; ++i) {
    const bool digit = Text[i] >= u'0' && Text[i] <= u'9';
    if ((i == 4 || i == 7) ? Text[i] != u'-' : !digit) return false;
  }
  return true;
}

// Whether a type name holds numbers as a list shows them (a footer formula reads them): the
// numbers of tables.ini and any other name SQLite gives a number affinity; BOOLEAN shows Yes
// and No, the date words texts.
bool IsNumberType(const String& Type) {
  const String t = UpperCase(Type);
  if (t == u"INTEGER" || t == u"REAL" || t == u"NUMERIC") return true;
  if (t == u"BOOLEAN" || t == u"DATE" || t == u"TIME" || t == u"DATETIME" || t == u"IMAGE" || t == u"FILE" || t.empty())
    return false;
  if (t.find(u"INT") != String::npos) return true;
  if (t.find(u"CHAR") != String::npos || t.find(u"CLOB") != String::npos || t.find(u"TEXT") != String::npos ||
      t.find(u"BLOB") != String::npos)
    return false;
  return true;
}

// A calculated field's expression as the result grids put it into their statements.
String CalculatedExpression(const String& Expression) {
  return StringReplace(StringReplace(Expression, u"\\r\\n", u" ", rfReplaceAll), u"^equally^", u"=", rfReplaceAll);
}

// Every calculated field's expression compiled in a SELECT of its table (and, for one that
// names other tables' columns, of its table with all the others, as a grid joins them).
void CheckCalculatedFields(TSQLConnection& Db, const String& File, const TSchemaModel& Schema, TFindings& Out) {
  String allTables;
  for (const TSchemaTable& t : Schema.Tables)
    if (t.Created) allTables += u", [" + t.Name + u"]";
  for (const TSchemaTable& t : Schema.Tables) {
    if (!t.Created) continue;
    for (const TSchemaField& f : t.Fields) {
      if (f.Column()) continue;
      const String select = u"SELECT " + CalculatedExpression(f.Type) + u" AS [" + f.Name + u"] FROM [" + t.Name + u"]";
      if (const String more = SecondStatementProblem(u"SELECT " + CalculatedExpression(f.Type)); !more.empty()) {
        Out.Add(File, f.Line, u"[" + t.Name + u"] %" + f.Name + u": the expression " + more + u", and every list that shows "
                              u"the field is refused");
        continue;
      }
      try {
        Db.Prepare(select);
      } catch (const EDatabaseError& e) {
        try {
          Db.Prepare(select + allTables);
        } catch (const EDatabaseError&) {
          Out.Add(File, f.Line,
                  u"[" + t.Name + u"] %" + f.Name + u": the expression does not compile (" + e.Message() + u")" +
                      KeywordHint(e.Message(), Schema) + u", so every list that shows the field fails");
        }
      }
    }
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
      for (const TIniKey& k : s.Keys) {
        if (SameText(k.Key, u"server")) {
          if (!k.Value.empty() && !FileExists(k.Value))
            Out.Add(File, k.Line,
                    u"[Options] server names the database " + Quoted(k.Value) +
                        u", which does not exist: the start says so and builds no form");
        } else if (!SameText(k.Key, u"mniReport")) {
          Out.Add(File, k.Line, u"[Options] unknown key " + Quoted(k.Key) + DidYouMean(k.Key, {u"server", u"mniReport"}));
        }
      }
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

// --- forms.xml as text ---------------------------------------------------------------------------

// What the XML reader passes over in silence: an entity XML does not define (the text keeps
// it as written) and, in a file read as UTF-8, bytes that are not UTF-8 (they become U+FFFD).
void CheckXmlText(const String& Path, const String& File, TFindings& Out) {
  std::string bytes = ReadFileBytes(Path);
  TTextEncoding bom;
  const size_t bomSize = DetectBOM(bytes, bom);
  bool utf8 = true;
  if (bomSize > 0 && bom != TTextEncoding::UTF8) {
    bytes = StringToUtf8(DecodeText(bytes, bom));
    utf8 = false;
  } else {
    bytes.erase(0, bomSize);
    // The encoding the declaration names, when it names one other than UTF-8.
    if (bytes.compare(0, 5, "<?xml") == 0) {
      const std::string decl = bytes.substr(0, bytes.find("?>"));
      const size_t at = decl.find("encoding");
      if (at != std::string::npos) {
        const size_t open = decl.find_first_of("\"'", at);
        const size_t close = open == std::string::npos ? open : decl.find(decl[open], open + 1);
        if (close != std::string::npos) {
          const String enc = LowerCase(Utf8ToString(decl.substr(open + 1, close - open - 1)));
          utf8 = enc == u"utf-8" || enc == u"utf8";
        }
      }
    }
  }
  Integer line = 1;
  size_t lineStart = 0;
  auto lineEnd = [&](size_t i) {
    if (utf8 && !IsValidUtf8(std::string_view(bytes).substr(lineStart, i - lineStart)))
      Out.Add(File, line,
              u"bytes that are not UTF-8, in a file read as UTF-8: they show as \"\uFFFD\"; save the file as UTF-8 "
              u"or name its encoding in the declaration (<?xml version=\"1.0\" encoding=\"windows-1252\"?>)");
    ++line;
    lineStart = i + 1;
  };
  // Where comments, processing instructions, CDATA and the document type end.
  auto skipTo = [&](size_t& i, const char* End) {
    const size_t end = bytes.find(End, i);
    const size_t stop = end == std::string::npos ? bytes.size() : end + std::strlen(End);
    for (; i < stop; ++i)
      if (bytes[i] == '\n') lineEnd(i);
  };
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\n') {
      lineEnd(i);
      ++i;
    } else if (c == '<' && bytes.compare(i, 4, "<!--") == 0) {
      skipTo(i, "-->");
    } else if (c == '<' && bytes.compare(i, 9, "<![CDATA[") == 0) {
      skipTo(i, "]]>");
    } else if (c == '<' && bytes.compare(i, 2, "<?") == 0) {
      skipTo(i, "?>");
    } else if (c == '<' && bytes.compare(i, 9, "<!DOCTYPE") == 0) {
      skipTo(i, bytes.find('[', i) < bytes.find('>', i) ? "]>" : ">");
    } else if (c == '&') {
      size_t end = i + 1;
      while (end < bytes.size() && end - i < 40 &&
             (std::isalnum(static_cast<unsigned char>(bytes[end])) || bytes[end] == '#' || bytes[end] == '_' ||
              bytes[end] == '-' || bytes[end] == '.'))
        ++end;
      if (end < bytes.size() && bytes[end] == ';' && end > i + 1) {
        const std::string name = bytes.substr(i + 1, end - i - 1);
        const bool reference = name[0] == '#' && name.size() > 1 &&
                               (name[1] == 'x' ? name.size() > 2 &&
                                                     name.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos
                                               : name.find_first_not_of("0123456789", 1) == std::string::npos);
        if (!reference && name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
          Out.Add(File, line,
                  u"the entity \"&" + Utf8ToString(name) +
                      u";\" is not one of XML's, so the text keeps it as written: XML knows &lt; &gt; &amp; &apos; "
                      u"&quot; and character references such as &#160;");
      }
      i = end;
    } else {
      ++i;
    }
  }
  lineEnd(bytes.size());
}

// --- forms.xml -----------------------------------------------------------------------------------

// The forms of the run-time itself, which share the name space of the forms of forms.xml.
const std::vector<String>& FixedFormNames() {
  static const std::vector<String> names{u"frmFenwicImageViewer", u"frmOptionsFenwic", u"frmFenwicAbout"};
  return names;
}

// Kinds of controls whose elements build no controls inside them.
bool HoldsNoControls(const String& Kind) { return Kind == u"TdbLabel" || Kind == u"TdbImage" || Kind == u"TdbImageDataBase"; }

// A control element of a form that the loader builds, with what the checks need of it.
struct TControlInfo {
  const TFormElement* Element;
  const TControlKind* Kind;
  Integer X = 0, Y = 0;  // its top-left corner on the form, without the borders of containers
  const TFormElement* Parent = nullptr;  // the element it stands in (the form, or a container)
};

String Name(const TFormElement& E) { return E.Value(u"Name"); }

Integer IntValue(const TFormElement& E, StringView Attribute, Integer Default) {
  Integer v = 0;
  return E.Has(Attribute) && TryStrToInt(E.Value(Attribute), v) ? std::clamp<Integer>(v, -32767, 32767) : Default;
}

// The action of a button element, as the loader reads it.
String ActionOf(const TFormElement& B) {
  const std::vector<String>& words = EnumWords(u"dbActionType");
  const String action = B.Value(u"dbActionType");
  return std::find(words.begin(), words.end(), action) == words.end() ? String(u"adbSearch") : action;
}

class TFormsCheck {
 public:
  // Without tables.ini (SchemaKnown false) names of tables and fields are not checked; without
  // Db no SQL is compiled.
  TFormsCheck(const String& File, const String& Folder, const TSchemaModel& Schema, bool SchemaKnown, TSQLConnection* Db,
              TFindings& Out)
      : FFile(File), FFolder(Folder), FSchema(Schema), FSchemaKnown(SchemaKnown), FDb(Db), FOut(Out) {}

  void Run(const std::vector<TFormElement>& Forms) {
    for (const TFormElement& f : Forms) FFormNames.push_back(f.Name);
    // The forms a record reaches: those a show-record or new-record button opens.
    std::vector<const TFormElement*> stack;
    for (const TFormElement& f : Forms) stack.push_back(&f);
    while (!stack.empty()) {
      const TFormElement* e = stack.back();
      stack.pop_back();
      for (const TFormElement& c : e->Children) stack.push_back(&c);
      if (e->Name == u"TdbButton" && (ActionOf(*e) == u"adbShowRecord" || ActionOf(*e) == u"adbNewRecord"))
        FRecordForms.insert(e->Value(u"dbFormName"));
    }
    // The table of each form's record: its first save button's, else the one its opener
    // names.
    std::map<String, std::vector<const TFormElement*>> buttons;
    for (const TFormElement& f : Forms) {
      std::vector<const TFormElement*> walk{&f};
      while (!walk.empty()) {
        const TFormElement* e = walk.back();
        walk.pop_back();
        for (auto c = e->Children.rbegin(); c != e->Children.rend(); ++c) walk.push_back(&*c);
        if (e->Name == u"TdbButton") buttons[f.Name].push_back(e);
      }
      for (const TFormElement* b : buttons[f.Name])
        if (ActionOf(*b) == u"adbSaveRecord" && !FFormTables.count(f.Name)) FFormTables[f.Name] = b->Value(u"dbGeneralTable");
    }
    for (const auto& [form, list] : buttons)
      for (const TFormElement* b : list) {
        const String action = ActionOf(*b), target = b->Value(u"dbFormName");
        if ((action == u"adbShowRecord" || action == u"adbNewRecord") && !FFormTables.count(target) &&
            !b->Value(u"dbGeneralTable").empty())
          FFormTables[target] = ForeignKeyTable(b->Value(u"dbGeneralTable"));
      }
    // The forms a new record is made on, and the records whose forms open them: a save there
    // fills the reference id_<that record's table>.
    for (const auto& [form, list] : buttons)
      for (const TFormElement* b : list) {
        if (ActionOf(*b) != u"adbNewRecord") continue;
        std::set<String>& parents = FNewRecordParents[b->Value(u"dbFormName")];
        if (FRecordForms.count(form) && FFormTables.count(form)) parents.insert(LowerCase(FFormTables[form]));
      }
    for (const TFormElement& f : Forms) {
      std::vector<const TFormElement*> walk{&f};
      while (!walk.empty()) {
        const TFormElement* e = walk.back();
        walk.pop_back();
        for (const TFormElement& c : e->Children) walk.push_back(&c);
        if (e->Name == u"TdbButton" && ActionOf(*e) == u"adbShowRecord") FShownRecordForms.insert(e->Value(u"dbFormName"));
      }
    }
    std::vector<String> seen = FixedFormNames();
    std::vector<Integer> seenLines(seen.size(), 0);
    for (const TFormElement& f : Forms) {
      FForm = f.Name;
      FFormElement = &f;
      if (!IsValidIdent(f.Name)) {
        Add(f, f.Line, u"the form's name is not a valid name (letters A to Z, digits and \"_\", not starting with a "
                       u"digit): building the forms stops there");
      } else {
        for (size_t i = 0; i < seen.size(); ++i)
          if (SameText(seen[i], f.Name)) {
            Add(f, f.Line,
                seenLines[i] ? u"the form's name is used twice (also on line " + IntToStr(seenLines[i]) +
                                   u"): building the forms stops there"
                             : u"the form's name is the name of the run-time's own form " + Quoted(seen[i]) +
                                   u": building the forms stops there");
            break;
          }
        seen.push_back(f.Name);
        seenLines.push_back(f.Line);
      }
      CheckForm(f);
    }
    for (const TFormElement& f : Forms) CheckShowRecordTables(f, Forms);
  }

  // A show-record button takes the id of a row of its list: the form it opens must edit the
  // records of the list's table (its grid's dbGeneralTable, else the table of the search that
  // fills it), which the run-time refuses otherwise. A grid an SQL button fills is left out. The form's table is its first save
  // button's, else, without one, that of its bound controls (one of which may be the list's).
  void CheckShowRecordTables(const TFormElement& Form, const std::vector<TFormElement>& Forms) {
    auto elements = [](const TFormElement& Root) {
      std::vector<const TFormElement*> all, walk{&Root};
      while (!walk.empty()) {
        const TFormElement* e = walk.back();
        walk.pop_back();
        all.push_back(e);
        for (auto c = e->Children.rbegin(); c != e->Children.rend(); ++c) walk.push_back(&*c);
      }
      return all;
    };
    const std::vector<const TFormElement*> own = elements(Form);
    for (const TFormElement* b : own) {
      if (b->Name != u"TdbButton" || ActionOf(*b) != u"adbShowRecord") continue;
      const String grid = b->Value(u"dbResultControl");
      String list;
      for (const TFormElement* e : own)
        if (e->Name == u"TdbStringGrid" && SameText(Name(*e), grid)) list = ForeignKeyTable(e->Value(u"dbGeneralTable"));
      bool sqlList = false;  // an SQL button fills it: its table is the query's, known at the click
      for (const TFormElement* e : own) {
        if (e->Name != u"TdbButton" || !SameText(e->Value(u"dbResultControl"), grid)) continue;
        if (list.empty() && ActionOf(*e) == u"adbSearch") list = ForeignKeyTable(e->Value(u"dbGeneralTable"));
        sqlList = sqlList || ActionOf(*e) == u"adbSQL";
      }
      const auto target = std::find_if(Forms.begin(), Forms.end(),
                                       [&](const TFormElement& f) { return f.Name == b->Value(u"dbFormName"); });
      if (list.empty() || sqlList || target == Forms.end()) continue;
      String saved, bound;
      bool edits = false;
      for (const TFormElement* e : elements(*target)) {
        if (saved.empty() && e->Name == u"TdbButton" && ActionOf(*e) == u"adbSaveRecord")
          saved = ForeignKeyTable(e->Value(u"dbGeneralTable"));
        const String t = e->Name == u"TdbButton" ? String() : e->Value(u"dbTable");
        if (t.empty()) continue;
        edits = edits || SameText(t, list);
        if (bound.empty()) bound = t;
      }
      const String table = saved.empty() ? bound : saved;
      if (table.empty() || SameText(table, list) || (saved.empty() && edits)) continue;
      FForm = Form.Name;
      FFormElement = &Form;
      Add(*b, LineOf(*b, u"dbFormName"),
          u"the list " + Quoted(grid) + u" shows records of " + Quoted(list) + u", but the form " +
              Quoted(target->Name) + u" edits records of " + Quoted(table) +
              u": the button opens nothing and says so (with the id of one table, the form would show and save the "
              u"other's record of that id)");
    }
  }

  const std::vector<TControlInfo>& ControlsOf(const String& Form) const {
    static const std::vector<TControlInfo> none;
    auto it = FFormControls.find(Form);
    return it == FFormControls.end() ? none : it->second;
  }

 private:
  void Add(const TFormElement& E, Integer Line, const String& Text) {
    String where = FForm;
    if (&E != FFormElement) where += u", " + (Name(E).empty() ? u"<" + E.Name + u">" : Name(E));
    FOut.Add(FFile, Line ? Line : E.Line, where + u": " + Text);
  }
  Integer LineOf(const TFormElement& E, StringView Attribute) const {
    for (size_t i = 0; i < E.Attributes.size(); ++i)
      if (E.Attributes[i].first == Attribute) return i < E.AttributeLines.size() ? E.AttributeLines[i] : E.Line;
    return E.Line;
  }

  // The controls the loader builds, in document order: the children of a form, and of each
  // built control that holds controls (a named one that is not a label or picture; a tab sheet
  // only directly in a page control).
  void Collect(const TFormElement& Parent, Integer X, Integer Y, bool InPages) {
    for (const TFormElement& c : Parent.Children) {
      const TControlKind* k = FindControlKind(c.Name);
      if (!k || (c.Name == u"TdbTabSheet" && !InPages)) continue;
      const bool sheet = c.Name == u"TdbTabSheet";
      const Integer x = sheet ? X : X + IntValue(c, u"Left", 0), y = sheet ? Y : Y + IntValue(c, u"Top", 0);
      FControls.push_back({&c, k, x, y, &Parent});
      if (!HoldsNoControls(c.Name) && !Name(c).empty()) Collect(c, x, y, c.Name == u"TdbPageControl");
    }
  }
  const TControlInfo* Control(const String& Name) const {
    for (const TControlInfo& c : FControls)
      if (SameText(::Name(*c.Element), Name)) return &c;
    return nullptr;
  }
  std::vector<String> ControlNames(const char16_t* OnlyKind = nullptr) const {
    std::vector<String> n;
    for (const TControlInfo& c : FControls)
      if (!OnlyKind || c.Element->Name == OnlyKind) n.push_back(Name(*c.Element));
    return n;
  }

  void CheckForm(const TFormElement& F) {
    FControls.clear();
    Collect(F, 0, 0, false);
    CheckDuplicateAttributes(F);
    const std::vector<TAttrInfo>& known = FormAttributes();
    for (size_t i = 0; i < F.Attributes.size(); ++i) {
      const String& name = F.Attributes[i].first;
      const Integer line = i < F.AttributeLines.size() ? F.AttributeLines[i] : F.Line;
      auto it = std::find_if(known.begin(), known.end(), [&name](const TAttrInfo& a) { return name == a.Name; });
      if (it == known.end()) {
        std::vector<String> names;
        for (const TAttrInfo& a : known) names.push_back(a.Name);
        Add(F, line, u"unknown attribute " + Quoted(name) + DidYouMean(name, names) + u", which the loader ignores");
      } else {
        CheckValue(F, line, name, F.Attributes[i].second, it->Kind);
      }
    }
    CheckNames();
    CheckControls(F, false);
    CheckParentCombos();
    CheckDetailGrids();
    CheckCoveredControls();
    FFormControls[F.Name] = FControls;
  }

  // Names of the built controls: each a valid name, and each once on its form.
  void CheckNames() {
    for (size_t i = 0; i < FControls.size(); ++i) {
      const TFormElement& e = *FControls[i].Element;
      const String name = Name(e);
      if (name.empty()) continue;
      if (!IsValidIdent(name)) {
        Add(e, LineOf(e, u"Name"),
            u"the Name is not a valid name (letters A to Z, digits and \"_\", not starting with a digit): building "
            u"the forms stops there");
        continue;
      }
      for (size_t j = 0; j < i; ++j)
        if (SameText(Name(*FControls[j].Element), name)) {
          Add(e, LineOf(e, u"Name"),
              u"the Name is used twice on the form (also on line " + IntToStr(LineOf(*FControls[j].Element, u"Name")) +
                  u"): building the forms stops there");
          break;
        }
    }
  }

  void CheckDuplicateAttributes(const TFormElement& E) {
    for (size_t i = 0; i < E.Attributes.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (E.Attributes[j].first == E.Attributes[i].first) {
          const Integer first = j < E.AttributeLines.size() ? E.AttributeLines[j] : E.Line;
          Add(E, i < E.AttributeLines.size() ? E.AttributeLines[i] : E.Line,
              u"the attribute " + Quoted(E.Attributes[i].first) + u" is written twice (also on line " + IntToStr(first) +
                  u"): the loader reads the first and ignores this one");
          break;
        }
  }

  void CheckControls(const TFormElement& Parent, bool InPages) {
    std::vector<String> kinds;
    for (const TControlKind& k : ControlKinds()) kinds.push_back(k.Element);
    const bool dropsChildren = &Parent != FFormElement && (HoldsNoControls(Parent.Name) || Name(Parent).empty());
    for (const TFormElement& e : Parent.Children) {
      const TControlKind* kind = FindControlKind(e.Name);
      if (!kind) {
        Add(e, e.Line, u"unknown element <" + e.Name + u">" + DidYouMean(e.Name, kinds) + u", which builds nothing");
        CheckControls(e, false);
        continue;
      }
      if (dropsChildren && FindControlKind(Parent.Name))
        Add(e, e.Line,
            u"it stands inside " + (Name(Parent).empty() ? u"a <" + Parent.Name + u"> without a Name" : u"the <" + Parent.Name + u"> " + Quoted(Name(Parent))) +
                u", which holds no controls, so it is not built");
      if (e.Name == u"TdbTabSheet" && !InPages)
        Add(e, e.Line, u"a <TdbTabSheet> builds only directly inside a <TdbPageControl>");
      CheckDuplicateAttributes(e);
      CheckAttributes(e, *kind);
      if (e.Name == u"TdbButton") CheckButton(e);
      if (e.Name == u"TdbStringGrid") CheckColumns(e);
      CheckBoundFieldKind(e);
      CheckControls(e, e.Name == u"TdbPageControl");
    }
  }

  void CheckAttributes(const TFormElement& E, const TControlKind& Kind) {
    for (size_t i = 0; i < E.Attributes.size(); ++i) {
      const String& name = E.Attributes[i].first;
      const String& value = E.Attributes[i].second;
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

  const TControlInfo* ControlNamed(const TFormElement& E, Integer Line, const String& Attribute, const String& Name,
                                   const char16_t* Kind = nullptr) {
    const TControlInfo* c = Control(Name);
    if (!c) {
      Add(E, Line, Attribute + u" names " + Quoted(Name) + u", which is no control of the form" +
                       DidYouMean(Name, ControlNames(Kind)));
    } else if (Kind && c->Element->Name != Kind) {
      Add(E, Line, Attribute + u" names " + Quoted(Name) + u", which is a <" + c->Element->Name + u">, not a <" +
                       Kind + u">");
      return nullptr;
    }
    return c;
  }

  void CheckValue(const TFormElement& E, Integer Line, const String& Name, const String& Value, TAttrKind Kind) {
    using K = TAttrKind;
    if (!FSchemaKnown && (Kind == K::Table || Kind == K::Field || Kind == K::ForeignKey || Kind == K::LookupField ||
                          Kind == K::FieldList))
      return;
    switch (Kind) {
      case K::Text:
        break;
      case K::Sql:
        // Only SQL and report buttons run their statement.
        if (!Value.empty() && (ActionOf(E) == u"adbSQL" || ActionOf(E) == u"adbReport")) CheckStatement(E, Line);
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
      case K::YesNo: {
        // Only "True" is true: a value meant as false is read as meant.
        const String v = LowerCase(Trim(Value));
        if (Value != u"True" && v != u"false" && v != u"no" && v != u"0" && v != u"off")
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is read as False; write \"True\" or \"False\"");
        break;
      }
      case K::Anchors:
        if (Value.size() != 4)
          Add(E, Line, Name + u"=" + Quoted(Value) + u" is not four characters (\"2\" anchors the left, top, right "
                                                     u"or bottom edge), so it is ignored");
        break;
      case K::Words: {
        // An unknown word is read as the default: one that is the default in another case
        // changes nothing.
        const std::vector<String>& words = EnumWords(Name);
        if (std::find(words.begin(), words.end(), Value) == words.end() && !SameText(Trim(Value), EnumDefault(Name)))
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
        if (std::find(words.begin(), words.end(), f) == words.end() && Trim(f) != u"=") {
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
        if (Name == u"dbParentCombo") {
          ControlNamed(E, Line, Name, Value, u"TdbComboBox");
        } else if (Name == u"dbCalendarControl") {
          CheckCalendarControl(E, Line, Value);
        } else if (Name != u"dbResultControl") {
          ControlNamed(E, Line, Name, Value);  // the button's action checks it
        }
        break;
      case K::Button:
        if (Value.empty()) break;
        if (const TControlInfo* b = ControlNamed(E, Line, Name, Value, u"TdbButton")) {
          const String action = ActionOf(*b->Element);
          if (action != u"adbSearch" && action != u"adbSQL")
            Add(E, Line, Name + u" names " + Quoted(Value) + u", an " + action +
                             u" button: typing clicks only a search or SQL button, so it does nothing");
        }
        break;
      case K::Form:
        if (!Value.empty() && std::find(FFormNames.begin(), FFormNames.end(), Value) == FFormNames.end())
          Add(E, Line, Name + u" names the form " + Quoted(Value) + u", which forms.xml does not have" +
                           DidYouMean(Value, FFormNames));
        break;
      case K::ReportFile:
        if (!Value.empty()) CheckReportFile(E, Line, Name, Value);
        break;
    }
  }

  void CheckReportFile(const TFormElement& E, Integer Line, const String& Attribute, const String& Value) {
    const String path = FFolder + u"Report/" + StringReplace(Value, u"\\", u"/", rfReplaceAll);
    if (!FileExists(path)) {
      std::vector<String> files;
      TSearchRec r;
      if (FindFirst(FFolder + u"Report/*", faAnyFile, r) == 0) {
        do files.push_back(r.Name);
        while (FindNext(r) == 0);
        FindClose(r);
      }
      Add(E, Line, Attribute + u" names " + Quoted(Value) + u", which is not in the folder Report" +
                       DidYouMean(Value, files));
      return;
    }
    auto known = FTemplates.find(path);
    if (known == FTemplates.end()) known = FTemplates.emplace(path, TemplateProblem(path)).first;
    if (!known->second.empty())
      Add(E, Line, Attribute + u" names " + Quoted(Value) + u", which is not a template the report library reads (" +
                       known->second + u"), so the button shows nothing");
  }

  // The first error of reading a template, as the report button reads it; empty when it reads.
  static String TemplateProblem(const String& Path) {
    if (!frxClassStarted()) frxClassStartup();
    try {
      TfrxReport report(nullptr);
      report.EngineOptions()->SetSilentMode(true);
      // Read as on a thread: no password is asked for.
      report.EngineOptions()->SetEnableThreadSafe(true);
      report.LoadFromFile(Path, true);
      if (report.Errors()->Count() > 0) return Trim((*report.Errors())[0]);
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  }

  // What each action needs, and a save button's list against the controls bound to its table.
  void CheckButton(const TFormElement& B) {
    const String action = ActionOf(B);
    const auto need = [&](const char16_t* Attribute, const String& What) {
      if (B.Value(Attribute).empty())
        Add(B, LineOf(B, u"dbActionType"), action + u" needs " + Attribute + u" (" + What + u")");
    };
    const auto result = [&](const char16_t* Kind, const char16_t* OtherKind = nullptr) {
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
    if (B.Has(u"dbActionType") && action != B.Value(u"dbActionType")) return;  // reported as a value
    if (action == u"adbSearch") {
      result(u"TdbStringGrid");
      need(u"dbGeneralTable", u"the table it lists");
      need(u"dbListFields", u"the columns it shows");
      CheckColumns(B);
      CheckSearchJoins(B);
    } else if (action == u"adbNewRecord" || action == u"adbShowForm") {
      need(u"dbFormName", u"the form it opens");
    } else if (action == u"adbShowRecord") {
      result(u"TdbStringGrid", u"TdbComboBox");
      need(u"dbFormName", u"the form it opens");
    } else if (action == u"adbDelete" || action == u"adbGridToExcel") {
      result(u"TdbStringGrid");
    } else if (action == u"adbSQL") {
      need(u"dbSQL", u"the statement it runs");
      if (!B.Value(u"dbResultControl").empty()) {
        result(u"TdbStringGrid");
        CheckResultId(B);
      }
    } else if (action == u"adbReport") {
      if (!B.Value(u"dbResultControl").empty()) result(u"TdbStringGrid");
      CheckReportTemplate(B);
    } else if (action == u"adbSaveRecord") {
      need(u"dbGeneralTable", u"the table it writes");
      need(u"dbListControls", u"the controls it saves");
      CheckSaveList(B);
    }
    // "$id" is the record the button works on: a report button with a result grid takes the
    // selected row's; otherwise the button has one only on a form that a record is opened in.
    if ((action == u"adbSQL" || (action == u"adbReport" && B.Value(u"dbResultControl").empty())) &&
        UpperCase(B.Value(u"dbSQL")).find(u"$ID") != String::npos && !FRecordForms.count(FForm))
      Add(B, LineOf(B, u"dbSQL"),
          u"dbSQL uses $id, but no adbShowRecord or adbNewRecord button opens the form " + Quoted(FForm) +
              u", so the button never has a record id and $id stands for no record");
  }

  // --- a report's template against its button's query ---

  // The columns a compiled statement gives, as SQLite names them (empty when it gives none or
  // does not compile); it is compiled only.
  std::vector<String> ColumnsOf(const String& Statement) {
    std::vector<String> names;
    try {
      TStatementRuleScope rule(FDb, srOne);
      std::unique_ptr<TSQLCursor> c = FDb->OpenCursor(Statement);
      for (Integer i = 0; i < c->FieldCount(); ++i) names.push_back(c->FieldName(i));
    } catch (const EDatabaseError&) {
      names.clear();
    }
    return names;
  }

  // The pieces of a statement split at the commas outside parentheses, from piece From up to
  // (not including) the first piece outside parentheses that Stops says ends the list.
  template <class TStop>
  static std::vector<std::vector<TSqlPiece>> ListAt(const std::vector<TSqlPiece>& P, size_t From, TStop Stops) {
    std::vector<std::vector<TSqlPiece>> items(1);
    Integer depth = 0;
    for (size_t i = From; i < P.size(); ++i) {
      if (P[i].Kind == TSqlPiece::Other && P[i].Text == u"(") ++depth;
      if (P[i].Kind == TSqlPiece::Other && P[i].Text == u")") --depth;
      if (depth == 0 && Stops(i)) break;
      if (depth == 0 && P[i].Kind == TSqlPiece::Other && P[i].Text == u",") items.emplace_back();
      else items.back().push_back(P[i]);
    }
    return items;
  }

  // A list item as the comparisons read it: its pieces in lower case, one blank between.
  static String Plain(const std::vector<TSqlPiece>& Item) {
    String r;
    for (const TSqlPiece& p : Item) r += (r.empty() ? u"" : u" ") + LowerCase(p.Text);
    return r;
  }
  static bool IsWord(const TSqlPiece& P, const char16_t* Word) {
    return P.Kind == TSqlPiece::Name && SameText(P.Text, Word);
  }

  // Whether a select list item ends in an alias written without AS: a name that is no word of
  // SQL after a complete operand (a name that is none either, a text, a number, a closing
  // parenthesis or a CASE's END).
  static bool IsAliasWithoutAs(const std::vector<TSqlPiece>& Item) {
    static const std::vector<String> words{u"END",  u"CASE", u"WHEN", u"THEN",    u"ELSE",   u"AND",     u"OR",
                                           u"NOT",  u"IS",   u"IN",   u"LIKE",    u"GLOB",   u"BETWEEN", u"ESCAPE",
                                           u"NULL", u"COLLATE", u"ASC", u"DESC"};
    const auto isWord = [&](const TSqlPiece& p) {
      return p.Kind == TSqlPiece::Name &&
             std::any_of(words.begin(), words.end(), [&](const String& w) { return SameText(p.Text, w); });
    };
    const TSqlPiece& last = Item.back();
    const TSqlPiece& before = Item[Item.size() - 2];
    if ((last.Kind != TSqlPiece::Name && last.Kind != TSqlPiece::DoubleText) || isWord(last)) return false;
    return (before.Kind != TSqlPiece::Other && !isWord(before)) || before.Text == u")" || IsWord(before, u"END");
  }

  // The terms of the outermost ORDER BY of a statement, each without ASC, DESC, COLLATE and
  // NULLS; the select list's items, each without its alias, beside.
  static std::vector<std::vector<TSqlPiece>> OrderTerms(const String& Statement,
                                                         std::vector<std::vector<TSqlPiece>>& SelectItems) {
    const std::vector<TSqlPiece> p = SqlPieces(Statement);
    std::vector<std::vector<TSqlPiece>> terms;
    Integer depth = 0;
    size_t order = String::npos, select = String::npos;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i].Kind == TSqlPiece::Other && p[i].Text == u"(") ++depth;
      if (p[i].Kind == TSqlPiece::Other && p[i].Text == u")") --depth;
      if (depth != 0) continue;
      if (select == String::npos && IsWord(p[i], u"SELECT")) select = i + 1;
      if (IsWord(p[i], u"ORDER") && i + 1 < p.size() && IsWord(p[i + 1], u"BY")) order = i + 2;
    }
    if (select != String::npos) {
      if (select < p.size() && (IsWord(p[select], u"DISTINCT") || IsWord(p[select], u"ALL"))) ++select;
      SelectItems = ListAt(p, select, [&](size_t i) { return IsWord(p[i], u"FROM"); });
      for (std::vector<TSqlPiece>& item : SelectItems) {
        if (item.size() >= 3 && IsWord(item[item.size() - 2], u"AS")) item.resize(item.size() - 2);
        else if (item.size() >= 2 && IsAliasWithoutAs(item)) item.pop_back();
      }
    }
    if (order == String::npos) return terms;
    terms = ListAt(p, order, [&](size_t i) { return IsWord(p[i], u"LIMIT"); });
    for (std::vector<TSqlPiece>& t : terms)
      for (size_t i = 0; i < t.size(); ++i)
        if (IsWord(t[i], u"ASC") || IsWord(t[i], u"DESC") || IsWord(t[i], u"COLLATE") || IsWord(t[i], u"NULLS")) {
          t.resize(i);
          break;
        }
    return terms;
  }

  // Whether an ORDER BY term orders by the column Index of the query, named Column.
  static bool OrdersBy(const std::vector<TSqlPiece>& Term, size_t Index, const String& Column,
                       const std::vector<std::vector<TSqlPiece>>& SelectItems, size_t Columns) {
    if (Term.empty()) return false;
    if (Term.size() == 1 && Term[0].Kind == TSqlPiece::Number) return Term[0].Text == IntToStr(static_cast<Integer>(Index + 1));
    // The column's name, or its expression in the select list, or a column of the same name.
    if (Term.size() == 1 && SameText(Term[0].Text, Column)) return true;
    if (SelectItems.size() == Columns && Index < SelectItems.size() && Plain(Term) == Plain(SelectItems[Index]))
      return true;
    const auto columnName = [](const std::vector<TSqlPiece>& t) {
      return (t.size() == 1 || (t.size() == 3 && t[1].Text == u".")) && t.back().Kind != TSqlPiece::Other &&
                     t.back().Kind != TSqlPiece::Number
                 ? t.back().Text
                 : String();
    };
    const String name = columnName(Term);
    if (name.empty()) return false;
    if (SelectItems.size() == Columns && Index < SelectItems.size()) return SameText(name, columnName(SelectItems[Index]));
    return SameText(name, Column);
  }

  // The dataset fields ("Report."x"") an expression names, and the bands its aggregates
  // (SUM, AVG, MIN, MAX and COUNT) name.
  static void NamesInExpression(const String& E, std::vector<String>& Fields, std::vector<String>& Bands) {
    const auto nameChar = [](Char c) {
      return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    for (size_t i = 0; i < E.size(); ++i) {
      if (E[i] == u'\'') {
        // A text in quotes names nothing.
        const size_t close = E.find(u'\'', i + 1);
        if (close == String::npos) return;
        i = close;
        continue;
      }
      if (i > 0 && nameChar(E[i - 1])) continue;
      if (E.size() - i > 8 && SameText(E.substr(i, 8), u"Report.\"")) {
        const size_t close = E.find(u'"', i + 8);
        if (close == String::npos) return;
        Fields.push_back(E.substr(i + 8, close - i - 8));
        i = close;
        continue;
      }
      size_t end = i;
      while (end < E.size() && nameChar(E[end])) ++end;
      const String word = UpperCase(E.substr(i, end - i));
      if (word != u"SUM" && word != u"AVG" && word != u"MIN" && word != u"MAX" && word != u"COUNT") continue;
      size_t open = end;
      while (open < E.size() && E[open] == u' ') ++open;
      if (open >= E.size() || E[open] != u'(') continue;
      // The arguments, split at the commas outside parentheses and quotes.
      std::vector<String> args(1);
      Integer depth = 0;
      Char quote = 0;
      for (size_t k = open + 1; k < E.size(); ++k) {
        const Char c = E[k];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == u'\'' || c == u'"') {
          quote = c;
        } else if (c == u'(') {
          ++depth;
        } else if (c == u')') {
          if (depth-- == 0) break;
        } else if (c == u',' && depth == 0) {
          args.emplace_back();
          continue;
        }
        args.back() += c;
      }
      const size_t at = word == u"COUNT" ? 0 : 1;
      if (at >= args.size()) continue;
      const String band = Trim(args[at]);
      if (!band.empty() && std::all_of(band.begin(), band.end(), nameChar) && !(band[0] >= u'0' && band[0] <= u'9'))
        Bands.push_back(band);
    }
  }

  // A report's template read against the query its button binds as "Report": each field of
  // it that a text, a data field or a group's condition names is a column of the query (in
  // any case); each band an aggregate names is a band of the template; and each group
  // condition that is a field of it is ordered by, the outermost group first, so that the
  // rows of a group come together.
  void CheckReportTemplate(const TFormElement& B) {
    if (!FDb || B.Value(u"dbReportFile").empty()) return;
    const String path = FFolder + u"Report/" + StringReplace(B.Value(u"dbReportFile"), u"\\", u"/", rfReplaceAll);
    auto known = FTemplates.find(path);
    auto compiled = FCompiled.find(&B);
    if (known == FTemplates.end() || !known->second.empty() || compiled == FCompiled.end()) return;
    const std::vector<String> columns = ColumnsOf(compiled->second);
    if (columns.empty()) return;
    const Integer line = LineOf(B, u"dbReportFile");
    const String file = Quoted(B.Value(u"dbReportFile"));
    TfrxReport report(nullptr);
    try {
      report.EngineOptions()->SetSilentMode(true);
      report.EngineOptions()->SetEnableThreadSafe(true);
      report.LoadFromFile(path, true);
    } catch (const Exception&) {
      return;
    }
    std::vector<String> bands;
    std::vector<TfrxGroupHeader*> groups;
    std::vector<std::pair<TfrxComponent*, std::vector<String>>> fields, bandNames;
    TList* all = report.AllObjects();
    for (Integer i = 0; i < all->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(all->Items(i));
      if (dynamic_cast<TfrxBand*>(c)) bands.push_back(c->Name());
      std::vector<String> f, b;
      if (auto* g = dynamic_cast<TfrxGroupHeader*>(c)) {
        groups.push_back(g);
        NamesInExpression(g->Condition(), f, b);
      }
      if (auto* v = dynamic_cast<TfrxView*>(c); v && !v->DataField().empty() && SameText(v->DataSetName(), u"Report"))
        f.push_back(v->DataField());
      if (auto* m = dynamic_cast<TfrxCustomMemoView*>(c); m && m->AllowExpressions()) {
        const String text = m->Text(), delimiters = m->ExpressionDelimiters();
        const size_t comma = delimiters.find(u',');
        const String open = comma == String::npos ? delimiters : delimiters.substr(0, comma);
        const String close = comma == String::npos ? String() : delimiters.substr(comma + 1);
        for (size_t at = open.empty() || close.empty() ? String::npos : text.find(open); at != String::npos;
             at = text.find(open, at)) {
          String inner;
          Integer end = 0, start = static_cast<Integer>(at) + 1;
          FindBracketedExpression(text, open, close, inner, end, start);
          if (end <= start || static_cast<size_t>(end) > text.size()) break;
          NamesInExpression(inner, f, b);
          at = static_cast<size_t>(end);
        }
      }
      if (!f.empty()) fields.emplace_back(c, f);
      if (!b.empty()) bandNames.emplace_back(c, b);
    }
    String list;
    for (const String& c : columns) list += (list.empty() ? u"" : u", ") + c;
    const auto hasColumn = [&](const String& F) {
      return std::any_of(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, F); });
    };
    std::set<String> said;
    for (const auto& [object, names] : fields)
      for (const String& f : names)
        if (!hasColumn(f) && said.insert(LowerCase(f)).second)
          Add(B, line,
              u"dbReportFile names " + file + u", whose " + Quoted(object->Name()) + u" shows Report.\"" + f +
                  u"\", and the button's query gives no column " + Quoted(f) + DidYouMean(f, columns) + u" (it gives " +
                  list + u"): building the report shows an error, and the text is printed without its value");
    for (const auto& [object, names] : bandNames)
      for (const String& b : names)
        if (std::none_of(bands.begin(), bands.end(), [&](const String& n) { return SameText(n, b); }) &&
            said.insert(u"band " + LowerCase(b)).second)
          Add(B, line,
              u"dbReportFile names " + file + u", whose " + Quoted(object->Name()) + u" adds up over the band " +
                  Quoted(b) + u", which the template does not have" + DidYouMean(b, bands) +
                  u": building the report shows an error, and the text is printed without its value");
    // The groups of each page, outermost first, each by one field of the query.
    std::stable_sort(groups.begin(), groups.end(), [](TfrxGroupHeader* a, TfrxGroupHeader* b) {
      return a->Page() != b->Page() ? a->Page() < b->Page() : a->Top() < b->Top();
    });
    std::vector<std::vector<TSqlPiece>> items;
    const std::vector<std::vector<TSqlPiece>> terms = OrderTerms(compiled->second, items);
    size_t level = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      if (i > 0 && groups[i]->Page() != groups[i - 1]->Page()) level = 0;
      std::vector<String> f, b;
      const String condition = Trim(groups[i]->Condition());
      NamesInExpression(condition, f, b);
      // Only a condition that is one field, as written or in angle brackets.
      const String bare = condition.size() > 2 && condition.front() == u'<' && condition.back() == u'>'
                              ? condition.substr(1, condition.size() - 2)
                              : condition;
      if (f.size() != 1 || !SameText(bare, u"Report.\"" + f[0] + u"\"")) break;
      const auto column = std::find_if(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, f[0]); });
      if (column == columns.end()) break;
      const size_t index = static_cast<size_t>(column - columns.begin());
      if (level < terms.size() && OrdersBy(terms[level], index, *column, items, columns.size())) {
        ++level;
        continue;
      }
      Add(B, line,
          u"dbReportFile names " + file + u", whose group " + Quoted(groups[i]->Name()) + u" goes by Report.\"" + f[0] +
              u"\", and the button's query " +
              (terms.empty() ? String(u"has no ORDER BY")
                             : level < terms.size() ? u"is not ordered by " + *column + u" " +
                                                          (level == 0 ? String(u"first") : u"after the outer groups' fields")
                                                    : u"is ordered by fewer fields than there are groups") +
              u": the rows of one group do not come together, so the group is split");
      break;
    }
  }

  // A time box takes its day from the month calendar or date box its dbCalendarControl names;
  // any other control gives it none.
  void CheckCalendarControl(const TFormElement& E, Integer Line, const String& Value) {
    const TControlInfo* c = ControlNamed(E, Line, u"dbCalendarControl", Value);
    if (!c) return;
    const TFormElement& target = *c->Element;
    if (target.Name == u"TdbMonthCalendar" || (target.Name == u"TdbDateTimePicker" && target.Value(u"Kind") != u"dtkTime"))
      return;
    Add(E, Line,
        u"dbCalendarControl names " + Quoted(Value) + u", " +
            (target.Name == u"TdbDateTimePicker" ? String(u"a time box") : u"a <" + target.Name + u">") +
            u", which is neither a month calendar <TdbMonthCalendar> nor a date box <TdbDateTimePicker>: the time box "
            u"takes no day from it");
  }

  // The field a date or time box, a month calendar or a picture control is bound to, against
  // what the control shows and saves.
  void CheckBoundFieldKind(const TFormElement& E) {
    if (!FSchemaKnown) return;
    const bool picker = E.Name == u"TdbDateTimePicker", calendar = E.Name == u"TdbMonthCalendar";
    const bool picture = E.Name == u"TdbImageDataBase";
    if (!picker && !calendar && !picture) return;
    const TSchemaTable* t = FSchema.Table(E.Value(u"dbTable"));
    const TSchemaField* f = t ? FSchema.Field(t->Name, E.Value(u"dbField")) : nullptr;
    if (!f || !f->Column()) return;
    const String field = t->Name + u"." + f->Name;
    const Integer line = LineOf(E, u"dbField");
    if (picture) {
      if (f->Ordinary() && MapFieldType(f->Type) == u"BLOB") return;
      Add(E, line,
          u"a picture control bound to " + field + u", a " + (f->Ordinary() ? f->Type : String(u"reference")) +
              u" field: a picture needs an IMAGE field, which has the column " + f->Name +
              u"_filename for its file name as well, so each save with a picture fails");
      return;
    }
    if (!f->Ordinary()) return;
    const bool timeBox = picker && E.Value(u"Kind") == u"dtkTime";
    if (!timeBox && f->Type == u"TIME")
      Add(E, line,
          String(calendar ? u"a month calendar" : u"a date box") + u" bound to the TIME field " + field +
              u": it shows and saves a day, and the field holds a time of day (make it a time box, Kind=\"dtkTime\", or "
              u"the field a DATETIME)");
    else if (timeBox && f->Type == u"DATE")
      Add(E, line,
          u"a time box bound to the DATE field " + field +
              u": it shows and saves a time of day, and the field holds a day (make it a date box, or the field a "
              u"DATETIME)");
  }

  // A control that a later control of the same parent wholly covers: the later one is drawn
  // over it, so nothing of it can be seen or clicked. Labels size themselves and file controls
  // keep their own height, so neither is held against another.
  void CheckCoveredControls() {
    const auto placed = [](const TControlInfo& c) {
      const String& kind = c.Element->Name;
      return kind != u"TdbLabel" && kind != u"TdbFileToDatabase" && kind != u"TdbTabSheet" &&
             IntValue(*c.Element, u"Width", 0) > 0 && IntValue(*c.Element, u"Height", 0) > 0;
    };
    for (size_t i = 0; i < FControls.size(); ++i) {
      const TControlInfo& a = FControls[i];
      if (!placed(a)) continue;
      const Integer aw = IntValue(*a.Element, u"Width", 0), ah = IntValue(*a.Element, u"Height", 0);
      for (size_t j = i + 1; j < FControls.size(); ++j) {
        const TControlInfo& b = FControls[j];
        if (b.Parent != a.Parent || !placed(b)) continue;
        const Integer bw = IntValue(*b.Element, u"Width", 0), bh = IntValue(*b.Element, u"Height", 0);
        if (b.X > a.X || b.Y > a.Y || b.X + bw < a.X + aw || b.Y + bh < a.Y + ah) continue;
        Add(*a.Element, a.Element->Line,
            u"it lies wholly under " + (Name(*b.Element).empty() ? u"a <" + b.Element->Name + u">" : Quoted(Name(*b.Element))) +
                u" (line " + IntToStr(b.Element->Line) + u"), which comes later in the same " +
                (a.Parent == FFormElement ? String(u"form") : u"<" + a.Parent->Name + u">") +
                u" and is drawn over it: nothing of it can be seen or clicked");
        break;
      }
    }
  }

  // The texts a list puts into its statement as written (a grid's filter, a grid's or a
  // search's sort): each stays inside the one statement.
  void CheckListTexts(const TFormElement& E) {
    const String filter = E.Name == u"TdbStringGrid" ? E.Value(u"dbFilter") : String();
    if (const String more = SecondStatementProblem(u"SELECT 1 WHERE (" + filter + u")"); !more.empty())
      Add(E, LineOf(E, u"dbFilter"), u"dbFilter " + more + u", and the list is refused");
    if (const String more = SecondStatementProblem(u"SELECT 1 ORDER BY " + E.Value(u"dbSortField")); !more.empty())
      Add(E, LineOf(E, u"dbSortField"), u"dbSortField " + more + u", and the list is refused");
  }

  // The tables a list's statement joins: its own table, and each other table named in Names
  // (qualified names) that it or another of them references, or that references one of
  // them, through an id_ field; lower-cased names of tables tables.ini has.
  std::set<String> JoinedTables(const String& Table, const std::vector<String>& Names) const {
    std::vector<String> candidates{Table};
    for (const String& n : Names) {
      const size_t dot = n.find(u'.');
      if (dot == String::npos) continue;
      const TSchemaTable* t = FSchema.Table(n.substr(0, dot));
      if (t && std::none_of(candidates.begin(), candidates.end(), [&](const String& c) { return SameText(c, t->Name); }))
        candidates.push_back(t->Name);
    }
    std::set<String> joined{LowerCase(Table)};
    for (const String& x : candidates) {
      const TSchemaTable* tx = FSchema.Table(x);
      for (const String& y : candidates) {
        const TSchemaTable* ty = FSchema.Table(y);
        if (!tx || !ty || SameText(x, y)) continue;
        if (FSchema.HasField(*ty, u"id_" + x) || FSchema.HasField(*tx, u"id_" + y)) joined.insert(LowerCase(x));
      }
    }
    return joined;
  }

  // A list's statement compiled as the grid composes it: its columns from its table and the
  // tables they name, then the grid's filter and the sort, each on its own, so that a finding
  // names the text that does not compile. A list whose columns do not compile is left to the
  // findings of its names.
  void CheckListStatement(const TFormElement& E) {
    if (!FDb || !FSchemaKnown) return;
    const TFormElement* grid = &E;
    if (E.Name == u"TdbButton") {
      const TControlInfo* g = Control(E.Value(u"dbResultControl"));
      grid = g && g->Element->Name == u"TdbStringGrid" ? g->Element : nullptr;
    }
    const TSchemaTable* table = FSchema.Table(ForeignKeyTable(E.Value(u"dbGeneralTable")));
    const String fields = E.Value(u"dbListFields");
    if (!table || !table->Created || Trim(fields).empty()) return;
    String columns, from = u"[" + table->Name + u"]";
    std::vector<String> tables{table->Name};
    for (String item : SplitAtCommas(fields)) {
      item = Trim(item);
      if (item.empty()) continue;
      columns += u", ";
      if (item == u"#") {
        columns += u"\"$autoinc\"";
        continue;
      }
      const size_t dot = item.find(u'.');
      const TSchemaTable* t = dot == String::npos ? nullptr : FSchema.Table(item.substr(0, dot));
      const TSchemaField* f = t ? FSchema.Field(t->Name, item.substr(dot + 1)) : nullptr;
      if (!t || !t->Created || (!f && !SameText(item.substr(dot + 1), u"id"))) return;
      columns += f && !f->Column() ? CalculatedExpression(f->Type) + u" AS [" + f->Name + u"]"
                                   : u"[" + t->Name + u"].[" + item.substr(dot + 1) + u"]";
      if (std::none_of(tables.begin(), tables.end(), [&](const String& n) { return SameText(n, t->Name); })) {
        tables.push_back(t->Name);
        from += u", [" + t->Name + u"]";
      }
    }
    const String select = u"SELECT DISTINCT " + columns.substr(2) + u", [" + table->Name + u"].id FROM " + from;
    const auto compiles = [&](const String& Sql, String& Error) {
      try {
        FDb->Prepare(Sql);
        return true;
      } catch (const EDatabaseError& e) {
        Error = e.Message();
        return false;
      }
    };
    String error;
    if (!compiles(select, error)) return;
    // A grid's filter, with the columns of its own list or, for a grid without, of the search
    // that fills it.
    const String filter = grid ? grid->Value(u"dbFilter") : String();
    const bool filterHere = grid == &E || (grid && Trim(grid->Value(u"dbListFields")).empty());
    if (filterHere && !Trim(filter).empty() && SecondStatementProblem(u"SELECT 1 WHERE (" + filter + u")").empty()) {
      if (!compiles(select + u" WHERE (" + filter + u")", error))
        Add(*grid, LineOf(*grid, u"dbFilter"),
            u"dbFilter does not compile in the list's statement (" + error + u")" + KeywordHint(error, FSchema) +
                u": the list fails each time it is filled");
      else
        CheckDateComparisons(*grid, LineOf(*grid, u"dbFilter"), u"dbFilter", filter, tables);
    }
    const String sort = E.Value(u"dbSortField");
    if (!Trim(sort).empty() && SecondStatementProblem(u"SELECT 1 ORDER BY " + sort).empty() &&
        !compiles(select + u" ORDER BY " + sort + u" ASC", error))
      Add(E, LineOf(E, u"dbSortField"),
          u"dbSortField does not compile in the list's statement (" + error + u")" + KeywordHint(error, FSchema) +
              u": the list fails each time it is filled");
  }

  // A search's filter controls whose table the search's statement does not join: their
  // condition names a column of a table the statement does not have.
  void CheckSearchJoins(const TFormElement& B) {
    if (!FSchemaKnown) return;
    const TSchemaTable* table = FSchema.Table(ForeignKeyTable(B.Value(u"dbGeneralTable")));
    if (!table) return;
    std::vector<String> names = SplitAtCommas(B.Value(u"dbListFields"));
    std::vector<const TFormElement*> filters;
    for (const String& n : SplitAtCommas(B.Value(u"dbListControls"))) {
      const TControlInfo* c = n.empty() ? nullptr : Control(Trim(n));
      if (!c) continue;
      const String kind = c->Element->Name;
      if (kind != u"TdbEdit" && kind != u"TdbMemo" && kind != u"TdbCheckBox" && kind != u"TdbEditCount") continue;
      filters.push_back(c->Element);
      names.push_back(c->Element->Value(u"dbTable") + u".x");
    }
    const std::set<String> joined = JoinedTables(table->Name, names);
    for (const TFormElement* f : filters) {
      const TSchemaTable* t = FSchema.Table(f->Value(u"dbTable"));
      if (!t || joined.count(LowerCase(t->Name))) continue;
      Add(B, LineOf(B, u"dbListControls"),
          u"dbListControls names " + Quoted(Name(*f)) + u", which filters by a field of " + Quoted(t->Name) +
              u", and the search's list of " + Quoted(table->Name) + u" does not join " + Quoted(t->Name) +
              u" (neither table has a reference field id_ to the other, nor do the list's other tables): the search "
              u"fails with \"no such column\"");
    }
  }

  // A result's captions and footers against its columns (a search button's or a grid's own).
  void CheckColumns(const TFormElement& E) {
    CheckListTexts(E);
    CheckListStatement(E);
    const String fields = E.Value(u"dbListFields");
    if (fields.empty()) return;
    const size_t columns = SplitAtCommas(fields).size();
    const String names = E.Value(u"dbListFieldsNames");
    if (!names.empty()) {
      const size_t captions = SplitAtCommas(names).size();
      const auto count = [](size_t N, const char16_t* One) {
        return IntToStr(static_cast<Integer>(N)) + u" " + One + (N == 1 ? u"" : u"s");
      };
      if (captions != columns)
        Add(E, LineOf(E, u"dbListFieldsNames"),
            u"dbListFieldsNames has " + count(captions, u"caption") + u" for the " + count(columns, u"column") +
                u" of dbListFields: " +
                (captions < columns ? String(u"the last columns have no caption") : String(u"the last captions are not shown")));
    }
    static const std::vector<String> kinds{u"Sum", u"Count", u"Average", u"Maximum", u"Minimum", u"Distinct"};
    const std::vector<String> footers = E.Value(u"dbListFooters").empty() ? std::vector<String>()
                                                                        : SplitAtCommas(E.Value(u"dbListFooters"));
    const auto isKind = [&](const String& Word) { return std::find(kinds.begin(), kinds.end(), Word) != kinds.end(); };
    // The footer row shows when some column has a formula; another word with a text is then a
    // label beside the values.
    bool anyFormula = false;
    for (size_t i = 0; i < footers.size() && i < columns; ++i) {
      const String& f = footers[i];
      const size_t colon = f.find(u':');
      anyFormula = anyFormula || (colon != String::npos && f.find(u'^') != String::npos && isKind(f.substr(0, colon)));
    }
    const String noKind = u", which is none of Sum, Count, Average, Maximum, Minimum and Distinct";
    for (size_t i = 0; i < footers.size(); ++i) {
      const String& f = footers[i];
      if (f.empty()) continue;
      const size_t colon = f.find(u':'), caret = f.find(u'^');
      const String word = f.substr(0, colon);
      const bool texts = colon != String::npos && caret != String::npos &&
                         !(caret > colon ? f.substr(colon + 1, caret - colon - 1) + f.substr(caret + 1) : f.substr(caret + 1)).empty();
      String problem;
      if (i >= columns)
        problem = u"is for column " + IntToStr(static_cast<Integer>(i + 1)) + u", and dbListFields has " +
                  IntToStr(static_cast<Integer>(columns)) + u", so it does nothing";
      else if (colon == String::npos)
        problem = u"has no \":\", so it does nothing";
      else if (caret == String::npos)
        problem = u"has no \"^\", so it does nothing";
      else if (!isKind(word) && !texts)
        problem = (word.empty() ? String(u"has no kind") : u"starts with " + Quoted(word) + DidYouMean(word, kinds) + noKind) +
                  u" and sets no text, so it does nothing";
      else if (!isKind(word) && !anyFormula)
        problem = u"is a label (" + (word.empty() ? String(u"it has no kind") : Quoted(word) + DidYouMean(word, kinds) + noKind) +
                  u"), and no column of the list has a formula, so the footer row is not shown";
      if (!problem.empty()) {
        Add(E, LineOf(E, u"dbListFooters"), u"the footer " + Quoted(f) + u" " + problem + u" (write Kind:text before^text after)");
        continue;
      }
      // Sums, averages, the largest and the smallest are of numbers: a column of texts, yes
      // and no or dates makes the list fail at its first value that is no number.
      if (!FSchemaKnown || (word != u"Sum" && word != u"Average" && word != u"Maximum" && word != u"Minimum")) continue;
      const String item = Trim(SplitAtCommas(fields)[i]);
      const size_t dot = item.find(u'.');
      const TSchemaField* field = dot == String::npos ? nullptr : FSchema.Field(item.substr(0, dot), item.substr(dot + 1));
      if (!field || !field->Ordinary() || IsNumberType(field->Type)) continue;
      Add(E, LineOf(E, u"dbListFooters"),
          u"the footer " + Quoted(f) + u" needs numbers, and column " + IntToStr(static_cast<Integer>(i + 1)) + u" (" +
              item + u") is a " + field->Type + u" field: the list fails at its first value that is no number");
    }
  }

  // The statement of an SQL or report button: its placeholders, then the statement compiled
  // with each placeholder filled by a value of its control's kind and $id by 1.
  void CheckStatement(const TFormElement& B, Integer Line) {
    const String sql = StringReplace(B.Value(u"dbSQL"), u"\\r\\n", u"\r\n", rfReplaceAll);
    std::set<String> reported;
    const String filled = FillPlaceholders(sql, [&](const String& Placeholder, TSqlQuote, String& Value) {
      Value = u"1";
      const TControlInfo* c = Control(Placeholder);
      const String kind = c ? c->Element->Name : String();
      // The kind's binding gives a value of its kind; a kind without one leaves the text.
      const TControlKind* info = c ? FindControlKind(kind) : nullptr;
      const String sample = info && info->Binding ? info->Binding().PlaceholderSample() : String();
      if (!sample.empty()) {
        Value = sample;
      } else if (reported.insert(UpperCase(Placeholder)).second) {
        Add(B, Line,
            u"dbSQL: {" + Placeholder + u"} " +
                (c ? u"names a <" + kind + u">, which has no value for it"
                   : u"names no control of the form" + DidYouMean(Placeholder, ControlNames())) +
                u", so the text {" + Placeholder + u"} stays in the statement");
      }
      return true;
    });
    const String statement = StringReplace(filled, u"$id", u"1", rfReplaceAll | rfIgnoreCase);
    if (const String more = SecondStatementProblem(statement); !more.empty()) {
      Add(B, Line, u"dbSQL " + more);
      return;
    }
    if (FSchemaKnown) {
      // The tables the statement names, for the fields its comparisons name.
      std::vector<String> tables;
      for (const TSqlPiece& p : SqlPieces(statement))
        if (p.Kind == TSqlPiece::Name && FSchema.Table(p.Text)) tables.push_back(FSchema.Table(p.Text)->Name);
      CheckDateComparisons(B, Line, u"dbSQL", statement, tables);
    }
    if (!FDb) return;
    try {
      // Compiled only; what the button may do when clicked is the author's (an ATTACH too).
      TStatementRuleScope rule(FDb, srOne);
      FDb->Prepare(statement);
      FCompiled[&B] = statement;
    } catch (const EDatabaseError& e) {
      const String message = e.Message();
      static const String noTable = u"no such table: ";
      if (message.compare(0, noTable.size(), noTable) == 0) {
        String table = message.substr(noTable.size());
        if (table.compare(0, 5, u"main.") == 0) table.erase(0, 5);
        // A table tables.ini has (one that cannot be created is reported there), or one the
        // statement creates, is no finding here.
        if (FSchema.Table(table) || UpperCase(sql).find(u"CREATE") != String::npos) return;
        Add(B, Line, u"dbSQL names the table " + Quoted(table) + u", which tables.ini does not have" +
                         DidYouMean(table, FSchema.TableNames()));
        return;
      }
      Add(B, Line, u"dbSQL does not run: " + message + KeywordHint(message, FSchema));
    }
  }

  // A DATE, DATETIME or TIME field compared with a text that is not written as the stored
  // dates are ("yyyy-mm-dd ..."): the texts compare character by character, so "01.12.2026"
  // lets through or keeps out the wrong dates. Tables: those the statement may name the field
  // of. Said once per text.
  void CheckDateComparisons(const TFormElement& E, Integer Line, const String& Attribute, const String& Text,
                            const std::vector<String>& Tables) {
    const std::vector<TSqlPiece> p = SqlPieces(Text);
    // The date field a name at i (with its table before a ".") stands for, or nullptr.
    const auto dateField = [&](size_t i, String& Qualified) -> const TSchemaField* {
      if (i >= p.size() || p[i].Kind != TSqlPiece::Name) return nullptr;
      if (i + 1 < p.size() && p[i + 1].Text == u".") return nullptr;  // a table or alias before its field
      std::vector<String> tables = Tables;
      if (i >= 2 && p[i - 1].Text == u"." && p[i - 2].Kind == TSqlPiece::Name && FSchema.Table(p[i - 2].Text))
        tables = {FSchema.Table(p[i - 2].Text)->Name};
      for (const String& t : tables) {
        const TSchemaField* f = FSchema.Field(t, p[i].Text);
        if (f && f->Ordinary() && (f->Type == u"DATE" || f->Type == u"DATETIME" || f->Type == u"TIME")) {
          Qualified = FSchema.Table(t)->Name + u"." + f->Name;
          return f;
        }
      }
      return nullptr;
    };
    const auto isText = [&](size_t i) {
      if (i >= p.size()) return false;
      if (p[i].Kind == TSqlPiece::SingleText) return true;
      // A text in double quotes is a name when the tables have a field of that name.
      if (p[i].Kind != TSqlPiece::DoubleText) return false;
      for (const String& t : Tables)
        if (FSchema.Field(t, p[i].Text)) return false;
      return true;
    };
    static const std::vector<String> comparisons{u"=", u"==", u"<>", u"!=", u"<", u"<=", u">", u">="};
    const auto isComparison = [&](size_t i) {
      return i < p.size() && std::find(comparisons.begin(), comparisons.end(), p[i].Text) != comparisons.end();
    };
    for (size_t i = 0; i < p.size(); ++i) {
      String qualified;
      const TSchemaField* f = nullptr;
      std::vector<size_t> texts;
      if ((f = dateField(i, qualified))) {
        if (isComparison(i + 1) && isText(i + 2)) texts = {i + 2};
        else if (i + 1 < p.size() && SameText(p[i + 1].Text, u"BETWEEN") && isText(i + 2) && i + 3 < p.size() &&
                 SameText(p[i + 3].Text, u"AND") && isText(i + 4))
          texts = {i + 2, i + 4};
      } else if (isText(i) && isComparison(i + 1) && (f = dateField(i + 2, qualified))) {
        texts = {i};
      }
      for (size_t t : texts) {
        if (p[t].Text.empty() || StartsAsStoredDate(p[t].Text)) continue;
        Add(E, Line,
            Attribute + u" compares the " + f->Type + u" field " + qualified + u" with " + Quoted(p[t].Text) +
                u", which is not written as the stored dates are (yyyy-mm-dd): the texts are compared character by "
                u"character, so the wrong dates pass");
        return;
      }
    }
  }

  // An SQL button that fills a grid whose rows another button opens, deletes or reports:
  // the rows carry their record's id only in a column named id.
  void CheckResultId(const TFormElement& B) {
    auto compiled = FCompiled.find(&B);
    if (compiled == FCompiled.end()) return;
    const String grid = B.Value(u"dbResultControl");
    const TFormElement* user = nullptr;
    for (const TControlInfo& c : FControls) {
      const TFormElement& b = *c.Element;
      if (b.Name != u"TdbButton" || !SameText(b.Value(u"dbResultControl"), grid)) continue;
      const String action = ActionOf(b);
      if (action == u"adbShowRecord" || action == u"adbDelete" || action == u"adbReport") {
        user = &b;
        break;
      }
    }
    if (!user) return;
    std::vector<String> names;
    try {
      TStatementRuleScope rule(FDb, srOne);
      std::unique_ptr<TSQLCursor> c = FDb->OpenCursor(compiled->second);
      for (Integer i = 0; i < c->FieldCount(); ++i) names.push_back(c->FieldName(i));
    } catch (const EDatabaseError&) {
      return;
    }
    if (names.empty() || std::any_of(names.begin(), names.end(), [](const String& n) { return SameText(n, u"id"); }))
      return;
    Add(B, LineOf(B, u"dbSQL"),
        u"dbSQL gives the grid " + Quoted(grid) + u" no column named id, so " + Quoted(Name(*user)) + u" (" +
            ActionOf(*user) + u") finds no record in its rows (\"Unable to determine the record ID\"): select the "
            u"id as well, and caption it delete_col to hide it");
  }

  // A list on a record's form that lists another table's rows is linked to the record
  // through that table's reference field id_<the record's table>; without one it lists the
  // rows of every record.
  void CheckDetailGrids() {
    if (!FSchemaKnown || !FRecordForms.count(FForm) || !FFormTables.count(FForm)) return;
    const TSchemaTable* record = FSchema.Table(FFormTables[FForm]);
    if (!record) return;
    for (const TControlInfo& c : FControls) {
      const TFormElement& g = *c.Element;
      if (g.Name != u"TdbStringGrid" || g.Value(u"dbAutoExecute") != u"True") continue;
      const TSchemaTable* t = FSchema.Table(ForeignKeyTable(g.Value(u"dbGeneralTable")));
      if (!t || t == record || FSchema.HasField(*t, u"id_" + record->Name)) continue;
      Add(g, LineOf(g, u"dbGeneralTable"),
          u"the list of " + Quoted(t->Name) + u" on the form of a " + Quoted(record->Name) + u" record is not linked to "
              u"the record (" + Quoted(t->Name) + u" has no field id_" + record->Name +
              u"), so it lists the rows of every record");
    }
  }

  // The controls another action of the form reads: a search's filters and the placeholders of
  // SQL and report statements.
  bool ReadByAnotherAction(const String& Control) const {
    for (const TControlInfo& c : FControls) {
      const TFormElement& b = *c.Element;
      if (b.Name != u"TdbButton") continue;
      const String action = ActionOf(b);
      if (action == u"adbSearch") {
        for (const String& n : SplitAtCommas(b.Value(u"dbListControls")))
          if (SameText(n, Control)) return true;
      } else if (action == u"adbSQL" || action == u"adbReport") {
        bool read = false;
        FillPlaceholders(b.Value(u"dbSQL"), [&](const String& Placeholder, TSqlQuote, String&) {
          read = read || SameText(Placeholder, Control);
          return false;
        });
        if (read) return true;
      }
    }
    return false;
  }

  // The table and field a control is bound to for saving ("" when none): a counter's is
  // record_count, a look-up's its reference field.
  static void Binding(const TFormElement& E, String& Table, String& Field) {
    Table.clear();
    Field.clear();
    if (E.Name == u"TdbComboBox") {
      const String key = E.Value(u"dbForeignKey");
      const size_t dot = key.find(u'.');
      if (dot != String::npos) Table = key.substr(0, dot), Field = key.substr(dot + 1);
    } else if (E.Name == u"TdbEditCount") {
      Table = E.Value(u"dbTable");
      Field = u"record_count";
    } else if (E.Name != u"TdbButton" && E.Name != u"TdbStringGrid") {
      Table = E.Value(u"dbTable");
      Field = E.Value(u"dbField");
    }
  }

  void CheckSaveList(const TFormElement& B) {
    const String table = B.Value(u"dbGeneralTable");
    if (table.empty()) return;
    const Integer line = LineOf(B, u"dbListControls");
    const std::vector<String> listed = SplitAtCommas(B.Value(u"dbListControls"));
    const auto isListed = [&listed](const String& n) {
      return std::any_of(listed.begin(), listed.end(), [&n](const String& l) { return SameText(l, n); });
    };
    // What the listed controls write.
    const bool fixed = FFormElement->Value(u"Sizeable") == u"True";
    const Integer width = IntValue(*FFormElement, u"Width", 640), height = IntValue(*FFormElement, u"Height", 480);
    for (const String& name : listed) {
      const TControlInfo* c = name.empty() ? nullptr : Control(name);
      if (!c) continue;
      const TFormElement& e = *c->Element;
      String t, f;
      Binding(e, t, f);
      if (!t.empty() && !f.empty() && FSchemaKnown) {
        if (!SameText(t, table))
          Add(B, line, u"dbListControls names " + Quoted(name) + u", which is bound to " + t + u"." + f +
                           u", a field of another table: the save writes it as " + table + u"." + f);
        else if (FSchema.IsCalculated(t, f))
          Add(B, line, u"dbListControls names " + Quoted(name) + u", which is bound to the calculated field " + t + u"." +
                           f + u": it has no column, so the save fails");
      }
      // A control the user cannot reach on a form that cannot be resized (or above or left of
      // any form).
      const Integer w = e.Name == u"TdbLabel" ? 0 : IntValue(e, u"Width", 0);
      const Integer h = e.Name == u"TdbFileToDatabase" ? 0 : IntValue(e, u"Height", 0);
      const bool beyond = fixed && (c->X + w > width || c->Y + h > height);
      if (c->X < 0 || c->Y < 0 || beyond) {
        const bool wholly = c->X + w <= 0 || c->Y + h <= 0 || (fixed && (c->X >= width || c->Y >= height));
        Add(B, line,
            u"dbListControls names " + Quoted(name) + u", which lies " + (wholly ? u"wholly" : u"partly") +
                u" outside the form's client area (" + IntToStr(width) + u" x " + IntToStr(height) + u" pixels" +
                (fixed ? u", and Sizeable=\"True\" keeps the form from growing" : u"") + u"): " +
                (wholly ? u"nothing can be typed there" : u"part of it cannot be seen"));
      }
    }
    CheckRequiredFields(B, table, listed);
    // Bound controls the list leaves out.
    for (const TControlInfo& c : FControls) {
      const TFormElement& e = *c.Element;
      const String name = Name(e);
      if (!name.empty() && isListed(name)) continue;
      String t, f;
      Binding(e, t, f);
      if (e.Name == u"TdbComboBox" && FieldOfQualifiedName(e.Value(u"dbForeignKey")).empty()) continue;
      if (t.empty() || f.empty() || !SameText(t, table)) continue;
      // Nothing is lost: a calculated field has no column; nothing can be typed into a
      // read-only edit or memo that gets no default; a filter of another action is not data.
      if (FSchema.IsCalculated(t, f)) continue;
      if ((e.Name == u"TdbEdit" || e.Name == u"TdbMemo") && e.Value(u"ReadOnly") == u"True" &&
          e.Value(u"dbDefaultValue").empty())
        continue;
      if (name.empty()) {
        Add(e, e.Line,
            u"a <" + e.Name + u"> without a Name is bound to " + table + u"." + f + u": no save can list it, so " +
                u"what is typed there is not saved");
        continue;
      }
      if (ReadByAnotherAction(name)) continue;
      Add(B, line,
          u"dbListControls leaves out " + Quoted(name) + u", which is bound to " + table + u"." + f +
              u": what is typed there is not saved");
    }
  }

  // Whether a field must have a value: a required field (prefix "-"), a reference with
  // "+" or "^", or a field whose type word says NOT NULL; none that has a DEFAULT.
  static bool Required(const TSchemaField& F) {
    if (!F.Column() || F.Prefix == u'>' || F.Prefix == u'*') return false;
    bool notNull = F.Prefix != u'_';
    const std::vector<TSqlPiece> words = SqlPieces(F.Constraints);
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i].Kind != TSqlPiece::Name) continue;
      if (SameText(words[i].Text, u"DEFAULT")) return false;
      if (SameText(words[i].Text, u"NOT") && i + 1 < words.size() && SameText(words[i + 1].Text, u"NULL")) notNull = true;
    }
    return notNull;
  }

  // A save that makes new records fills each required field of its table: through a listed
  // control, a listed grid's reference, or the reference to the record whose form opened the
  // new one. A form only ever opened on a record that exists saves by updating it.
  void CheckRequiredFields(const TFormElement& B, const String& Table, const std::vector<String>& Listed) {
    if (!FSchemaKnown) return;
    const TSchemaTable* t = FSchema.Table(Table);
    if (!t || (FShownRecordForms.count(FForm) && !FNewRecordParents.count(FForm))) return;
    std::set<String> filled;
    for (const String& name : Listed) {
      const TControlInfo* c = name.empty() ? nullptr : Control(Trim(name));
      if (!c) continue;
      const TFormElement& e = *c->Element;
      String ct, cf;
      Binding(e, ct, cf);
      if (!cf.empty()) filled.insert(LowerCase(cf));
      if (e.Name == u"TdbStringGrid" && !e.Value(u"dbGeneralTable").empty()) {
        const String g = e.Value(u"dbGeneralTable");
        filled.insert(LowerCase(g.find(u'.') != String::npos ? FieldOfQualifiedName(g) : u"id_" + g));
      }
    }
    if (auto parents = FNewRecordParents.find(FForm); parents != FNewRecordParents.end())
      for (const String& p : parents->second) filled.insert(u"id_" + p);
    String missing;
    size_t count = 0;
    for (const TSchemaField& f : t->Fields)
      if (Required(f) && !filled.count(LowerCase(f.Name))) {
        missing += (missing.empty() ? u"" : u", ") + t->Name + u"." + f.Name;
        ++count;
      }
    if (missing.empty()) return;
    Add(B, LineOf(B, u"dbListControls"),
        u"no control of dbListControls fills " + missing + u", which " + (count == 1 ? String(u"is") : String(u"are")) +
            u" required (NOT NULL, without a DEFAULT): the save of each new record fails");
  }

  // A look-up list that depends on itself, directly or through others; and one whose table
  // lacks the reference field its parent list fills, by which its rows are chosen.
  void CheckParentCombos() {
    for (size_t i = 0; i < FControls.size(); ++i) {
      const TFormElement& e = *FControls[i].Element;
      if (e.Name != u"TdbComboBox" || e.Value(u"dbParentCombo").empty()) continue;
      const TControlInfo* parentList = Control(e.Value(u"dbParentCombo"));
      if (FSchemaKnown && parentList && parentList->Element != &e && parentList->Element->Name == u"TdbComboBox") {
        const TSchemaTable* t = FSchema.Table(ForeignKeyTable(e.Value(u"dbForeignKey")));
        const String key = FieldOfQualifiedName(parentList->Element->Value(u"dbForeignKey"));
        if (t && !key.empty() && key != parentList->Element->Value(u"dbForeignKey") && !FSchema.HasField(*t, key))
          Add(e, LineOf(e, u"dbParentCombo"),
              u"dbParentCombo names " + Quoted(e.Value(u"dbParentCombo")) + u", which chooses " +
                  parentList->Element->Value(u"dbForeignKey") + u", and the list's table " + Quoted(t->Name) +
                  u" has no field " + key + u" to choose its rows by: the list fails at the first choice");
      }
      std::vector<const TFormElement*> chain{&e};
      const TFormElement* at = &e;
      for (;;) {
        const TControlInfo* parent = Control(at->Value(u"dbParentCombo"));
        if (!parent || parent->Element->Name != u"TdbComboBox") break;
        if (parent->Element == &e) {
          // Reported once, at the first of the cycle's lists in the file.
          bool first = true;
          for (const TFormElement* c : chain)
            if (c->Line < e.Line || (c->Line == e.Line && c < &e)) first = false;
          if (!first) break;
          String path;
          for (const TFormElement* c : chain) path += Name(*c) + u" -> ";
          Add(e, LineOf(e, u"dbParentCombo"),
              chain.size() == 1 ? String(u"dbParentCombo names the list itself: it depends on itself, so it is never filled")
                                : u"dbParentCombo closes a cycle (" + path + Name(e) +
                                      u"): the lists depend on each other, so none is ever filled");
          break;
        }
        if (std::find(chain.begin(), chain.end(), parent->Element) != chain.end()) break;  // a cycle elsewhere
        chain.push_back(parent->Element);
        at = parent->Element;
      }
    }
  }

  String FFile, FFolder;
  const TSchemaModel& FSchema;
  bool FSchemaKnown;
  TSQLConnection* FDb;
  TFindings& FOut;
  std::vector<String> FFormNames;
  std::set<String> FRecordForms;
  std::set<String> FShownRecordForms;                     // forms an adbShowRecord button opens
  std::map<String, std::set<String>> FNewRecordParents;   // form an adbNewRecord opens -> tables whose record opens it
  std::map<String, String> FFormTables;                   // form -> the table of its record
  std::map<const TFormElement*, String> FCompiled;        // a button's dbSQL as it compiled
  String FForm;
  const TFormElement* FFormElement = nullptr;
  std::vector<TControlInfo> FControls;
  std::map<String, std::vector<TControlInfo>> FFormControls;
  std::map<String, String> FTemplates;  // path -> the problem of reading it
};

// --- graphics.dll --------------------------------------------------------------------------------

// Each picture entry read as the start reads it: the file whole, each name naming a picture
// control (a <TdbImage>) of a form, and each picture readable. The start stops at the first
// damaged entry, and so does the check.
void CheckGraphics(const String& Path, const String& File, const std::vector<TFormElement>* Forms,
                   const TFormsCheck* FormsCheck, TFindings& Out) {
  Integer entry = 0;
  try {
    TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
    ReadPackedPictures(&file, [&](const String& PictureName, TStream* Picture) {
      ++entry;
      String form, control, ext;
      const String where = u"entry " + IntToStr(entry) + u" (" + Quoted(PictureName) + u"): ";
      if (!SplitPictureName(PictureName, form, control, ext)) {
        Out.Add(File, 1, where + u"the name is not \"anything.form.control.ext\", so the picture is not shown");
        return;
      }
      std::unique_ptr<TGraphic> graphic = NewPictureOfExtension(ext);
      if (!graphic) {
        Out.Add(File, 1, where + u"\"." + ext + u"\" is none of bmp, png, jpg, jpeg and gif, so the picture is not shown");
        return;
      }
      if (Forms) {
        const auto f = std::find_if(Forms->begin(), Forms->end(), [&form](const TFormElement& e) { return e.Name == form; });
        if (f == Forms->end()) {
          std::vector<String> names;
          for (const TFormElement& e : *Forms) names.push_back(e.Name);
          Out.Add(File, 1, where + u"forms.xml has no form " + Quoted(form) + DidYouMean(form, names) +
                               u", so the picture is not shown");
          return;
        }
        const std::vector<TControlInfo>& controls = FormsCheck->ControlsOf(form);
        const bool found = std::any_of(controls.begin(), controls.end(), [&control](const TControlInfo& c) {
          return c.Element->Name == u"TdbImage" && Name(*c.Element) == control;
        });
        if (!found) {
          std::vector<String> names;
          for (const TControlInfo& c : controls)
            if (c.Element->Name == u"TdbImage") names.push_back(Name(*c.Element));
          Out.Add(File, 1, where + u"the form " + Quoted(form) + u" has no picture control <TdbImage> " + Quoted(control) +
                               DidYouMean(control, names) + u", so the picture is not shown");
          return;
        }
      }
      graphic->LoadFromStream(Picture);
      if (graphic->Empty()) throw EInvalidGraphic(u"The picture is empty");
    });
  } catch (const Exception& e) {
    Out.Add(File, 1, e.Message() + u": the start stops reading the file there");
  }
}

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

// The fields of tables.ini that a database made before lacks. Tables it lacks are no finding:
// each start creates them. The database is opened read-only and only its schema is read: no
// statement runs in it.
void CheckDatabase(const String& Path, const String& IniFile, const TSchemaModel& Schema, TFindings& Out) {
  TSQLConnection db;
  db.Params()->Add(u"Database=" + Path);
  db.Params()->SetValues(u"FailIfMissing", u"True");
  db.Params()->SetValues(u"ReadOnly", u"True");
  const String dbName = ExtractFileName(Path);
  try {
    for (const TSchemaTable& t : Schema.Tables) {
      if (!db.SchemaHas(t.Name)) continue;
      for (const TSchemaField& f : t.Fields)
        for (const String& column : f.Columns()) {
          if (db.SchemaHas(t.Name, column)) continue;
          const String type = column != f.Name ? String(u"TEXT") : f.Ordinary() ? MapFieldType(f.Type) : u"INTEGER";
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

std::vector<String> CheckAppFolder(const String& Folder) {
  const String dir = Folder.empty() ? String() : IncludeTrailingPathDelimiter(Folder);
  const String tables = dir + u"tables.ini", settings = dir + u"settings.ini", forms = dir + u"forms.xml";
  const String graphics = dir + u"graphics.dll", database = DatabasePath(dir);
  TFindings out({tables, settings, forms, graphics, database});
  TSchemaModel schema;
  TSQLConnection db;
  const bool schemaKnown = FileExists(tables);
  if (!schemaKnown) {
    out.Add(tables, 1,
            u"the file is missing: without it the database gets no tables (each start creates the tables of "
            u"tables.ini that the database lacks)");
  } else {
    CheckTablesIni(tables, tables, schema, out);
    MakeSchemaDatabase(db, tables, tables, schema, out);
    CheckCalculatedFields(db, tables, schema, out);
  }

  if (FileExists(settings)) CheckSettingsIni(settings, settings, schema, out);

  std::vector<TFormElement> formElements;
  bool formsRead = false;
  TFormsCheck formsCheck(forms, dir, schema, schemaKnown, schemaKnown ? &db : nullptr, out);
  if (!FileExists(forms)) {
    out.Add(forms, 1, u"the file is missing: the start builds no form");
  } else {
    CheckXmlText(forms, forms, out);
    try {
      formElements = ReadFormsDescription(forms);
      formsRead = true;
    } catch (const EDOMParseError& e) {
      out.Add(forms, e.Line(), e.Reason() + u" (column " + IntToStr(e.LinePos()) + u")");
    } catch (const Exception& e) {
      out.Add(forms, 1, e.Message());
    }
    if (formsRead) formsCheck.Run(formElements);
  }

  if (FileExists(graphics))
    CheckGraphics(graphics, graphics, formsRead ? &formElements : nullptr, formsRead ? &formsCheck : nullptr, out);

  if (!schema.Tables.empty() && FileExists(database)) CheckDatabase(database, tables, schema, out);
  return out.Lines();
}
