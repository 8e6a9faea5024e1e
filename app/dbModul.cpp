/*
 * Keeps a catalogue of tables and fields read from tables.ini, answers look-ups from it, and
 * prepares texts and SQL fragments for statements. LoadSchema flattens the ini keys into
 * "table=field=TYPE" strings, and the look-ups split these again in a linear search on each call.
 * A text on its way into a statement passes the case rule first and the quoting second; on its way
 * to the screen it passes the display case or the date format. The application folder has to be
 * set before LoadDisableUpperCase and IsDictionary run, since both read their ini file from it. A
 * list that is not loaded counts as empty, so look-ups then find nothing and no field is exempt
 * from the case rule.
 */
#include "app/dbModul.h"

#include <cmath>

#include "app/dbSQL.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/LocaleText.h"
#include "platform/rtl/SysUtils.h"

std::unique_ptr<TStringList> SchemaList;
std::unique_ptr<TStringList> CalcFieldList;
std::unique_ptr<TStringList> DisableUpperCaseList;

namespace {

// Empty means not set. Otherwise it ends with a path delimiter, because SetAppFolder adds one, so
// callers can append a file name directly.
String GAppFolder;

// One entry of the schema list, split at its first two '='.
struct TSchemaEntry {
  // These are views into the string that was split, so that string must live as long as the entry
  // is used.
  StringView Table, Field, Type;
};

// Only the first two '=' separate, so an expression may hold more of them: "person=total=a=b"
// gives the type "a=b". With a single '=' the type is empty, and without one the entry is rejected
// and e is left untouched.
bool SplitSchemaEntry(StringView s, TSchemaEntry& e) {
  const auto p1 = s.find(u'=');
  if (p1 == StringView::npos) return false;
  const auto p2 = s.find(u'=', p1 + 1);
  e.Table = s.substr(0, p1);
  if (p2 == StringView::npos) {
    e.Field = s.substr(p1 + 1);
    e.Type = StringView();
  } else {
    e.Field = s.substr(p1 + 1, p2 - p1 - 1);
    e.Type = s.substr(p2 + 1);
  }
  return true;
}

// One entry of the calculated-field list: "table.field=expression".
struct TCalcEntry {
  StringView Table, Field, Expression;
};

// The dot is looked for only before the first '=', so dots inside the expression do not matter:
// "person.total=p.a+p.b" gives person, total and "p.a+p.b". An entry with no dot in its name is
// rejected.
bool SplitCalcEntry(StringView s, TCalcEntry& e) {
  const auto eq = s.find(u'=');
  const StringView qualified = s.substr(0, eq);
  const auto dot = qualified.find(u'.');
  if (dot == StringView::npos) return false;
  e.Table = qualified.substr(0, dot);
  e.Field = qualified.substr(dot + 1);
  e.Expression = eq == StringView::npos ? StringView() : s.substr(eq + 1);
  return true;
}

// Whether a text falls under the case rule: it holds a letter with case from code 247 on
// (ø, ü, ý and the other Latin letters from there, Greek, Cyrillic ...). Symbols and emoji
// do not count, nor letters of scripts without case, which casing leaves as they are.
bool HasHighLetter(StringView s) {
  for (Char c : s)
    if (c >= 247 && IsCasedLetter(c)) return true;
  return false;
}

// Exempt from the case rule: the qualified name is in the exemption list, its ASCII letters
// compared without regard to case as SQLite compares names.
bool IsCaseRuleExempt(const String& QualifiedName) {
  if (!DisableUpperCaseList) return false;
  for (Integer i = 0; i < DisableUpperCaseList->Count(); ++i)
    if (SameText((*DisableUpperCaseList)[i], QualifiedName)) return true;
  return false;
}

// One letter under the rule upper-cases the whole text: "New Łódź" is stored as "NEW ŁÓDŹ", while
// "Café" stays as typed because é is code 233. TextForStore and StoreTextLiteral both store
// through here, so the two ways of writing a value agree.
String StoreCase(const String& Text, const String& QualifiedName) {
  if (IsCaseRuleExempt(QualifiedName)) return Text;
  if (HasHighLetter(Text)) return LocaleUpperCase(Text, FormatSettings);
  return Text;
}

}  // namespace

// Every comma splits, also one inside parentheses or quotes: "max(a,b)" becomes two parts. It
// therefore suits lists of plain names, not lists of SQL expressions.
std::vector<String> SplitAtCommas(const String& s) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(u',', start);
    if (p == String::npos) {
      parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, p - start));
    start = p + 1;
  }
  return parts;
}

bool SameSqlName(StringView A, StringView B) { return SameText(A, B); }

// --- the application folder ---------------------------------------------------------------

String AppFolder() {
  // The fallback is worked out anew on each call, so it follows a change of the current folder
  // until a folder is set.
  if (GAppFolder.empty()) return IncludeTrailingPathDelimiter(GetCurrentDir());
  return GAppFolder;
}

// An empty folder clears the setting, and AppFolder answers with the current folder again.
void SetAppFolder(const String& Folder) {
  GAppFolder = Folder.empty() ? String() : IncludeTrailingPathDelimiter(Folder);
}

// --- the lists ------------------------------------------------------------------------------

void LoadSchema(const String& TablesIniPath) {
  // Fresh lists are made before anything is read, so a second call replaces the catalogue instead
  // of adding to it.
  SchemaList = std::make_unique<TStringList>();
  CalcFieldList = std::make_unique<TStringList>();
  TMemIniFile ini(TablesIniPath);
  TStringList sections, keys;
  ini.ReadSections(&sections);
  for (Integer s = 0; s < sections.Count(); ++s) {
    const String table = sections[s];
    ini.ReadSection(table, &keys);
    for (Integer k = 0; k < keys.Count(); ++k) {
      String key = keys[k];
      if (SameText(key, u"isdictionary")) continue;
      String value = ini.ReadString(table, key, u"ERROR");
      // A calculated field goes into both lists. Without its "%" the key runs on through the code
      // below, so its expression ends up as the TYPE of its schema entry.
      if (!key.empty() && key[0] == u'%') {
        key.erase(0, 1);
        CalcFieldList->Add(table + u"." + key + u"=" + value);
      }
      if (!key.empty()) {
        const Char c = key[0];
        // The value of a "^" key names the referenced table, as CreateTableSQL reads it, and is no
        // type. The columns of these three prefixes are integers, so the schema entry says so.
        if (c == u'>' || c == u'^' || c == u'+') value = u"INTEGER";
        // The type name decides, in any case ("date" is handled as "DATE"); the column
        // constraints after it ("DATE DEFAULT '2026-01-01'") are the column's, not the type's.
        if (c == u'_' || c == u'-') value = NormalTypeWord(TypeNameOfWord(value));
        if (c == u'_' || c == u'-' || c == u'>' || c == u'^' || c == u'+' || c == u'*' || c == u'%')
          key.erase(0, 1);
      }
      // In section person, "_born" with "date default '2026-01-01'" gives "person=born=DATE", and
      // "^id_city" with "city" gives "person=id_city=INTEGER".
      SchemaList->Add(table + u"=" + key + u"=" + value);
    }
  }
}

// ReadSection fills the list with the key names of the section, so the exempt fields are written
// as keys and their values play no part.
void LoadDisableUpperCase() {
  DisableUpperCaseList = std::make_unique<TStringList>();
  TMemIniFile ini(AppFolder() + u"settings.ini");
  ini.ReadSection(u"DisableUpperCase", DisableUpperCaseList.get());
}

void FreeSchemaLists() {
  SchemaList.reset();
  CalcFieldList.reset();
  DisableUpperCaseList.reset();
}

// --- catalogue look-ups ---------------------------------------------------------------------

bool IsDictionary(const String& Table) {
  // The file is parsed again on every call, independently of the loaded lists, so a call inside a
  // loop costs one file read per turn. A table without the key is no dictionary.
  TMemIniFile ini(AppFolder() + u"tables.ini");
  return ini.ReadInteger(Table, u"isdictionary", 0) != 0;
}

bool FieldExists(const String& Table, const String& Field) {
  if (!SchemaList) return false;
  TSchemaEntry e;
  for (Integer i = 0; i < SchemaList->Count(); ++i)
  {
    // The entry is held in a local because e only points into it; the views must not outlive this
    // turn of the loop.
    const String entry = (*SchemaList)[i];
    if (SplitSchemaEntry(entry, e) && SameSqlName(e.Table, Table) && SameSqlName(e.Field, Field)) return true;
  }
  return false;
}

// The first match wins. For a calculated field the answer is its expression, so callers cannot
// take every result for a type name.
String SchemaFieldType(const String& Table, const String& Field) {
  if (!SchemaList) return String();
  TSchemaEntry e;
  for (Integer i = 0; i < SchemaList->Count(); ++i)
  {
    const String entry = (*SchemaList)[i];
    if (SplitSchemaEntry(entry, e) && SameSqlName(e.Table, Table) && SameSqlName(e.Field, Field)) return String(e.Type);
  }
  return String();
}

String GetTableFieldList(const String& Table) {
  String result;
  if (!SchemaList) return result;
  TSchemaEntry e;
  for (Integer i = 0; i < SchemaList->Count(); ++i) {
    const String entry = (*SchemaList)[i];
    if (!SplitSchemaEntry(entry, e) || !SameSqlName(e.Table, Table)) continue;
    // The closing bracket is left off so that the companion name can be built from the same text:
    // "[person].[photo" gives "[person].[photo]" and "[person].[photo_filename]".
    const String column = u"[" + Table + u"].[" + String(e.Field);
    if (!result.empty()) result += u',';
    result += column + u"]";
    // The exact comparison works because LoadSchema has already brought the known type words of
    // "_" and "-" keys to their upper-case form.
    if (e.Type == u"FILE" || e.Type == u"IMAGE") result += u"," + column + u"_filename]";
  }
  return result;
}

// The list is split before anything is replaced, so commas inside an inserted expression do no
// harm. With "person.total=a+b" in the list and WithTable set, "[person].[id],[person].[total]"
// becomes "[person].[id],a+b AS 'person.total'". A part has to be written exactly as
// "[table].[field]", without blanks around it, to match.
String ReplaceCalcFields(const String& Columns, bool WithTable) {
  if (Columns.empty()) return Columns;
  std::vector<String> parts = SplitAtCommas(Columns);
  if (CalcFieldList && CalcFieldList->Count() > 0) {
    TCalcEntry e;
    for (String& part : parts) {
      for (Integer i = 0; i < CalcFieldList->Count(); ++i) {
        const String entry = (*CalcFieldList)[i];
        if (!SplitCalcEntry(entry, e)) continue;
        if (!SameSqlName(part, u"[" + String(e.Table) + u"].[" + String(e.Field) + u"]")) continue;
        // The search text is the four characters backslash, r, backslash, n as written in the ini
        // value, not a real line break. The marker "^equally^" then becomes "=".
        String expr = StringReplace(e.Expression, u"\\r\\n", u" ", rfReplaceAll);
        expr = StringReplace(expr, u"^equally^", u"=", rfReplaceAll);
        part = expr + u" AS '" + (WithTable ? String(e.Table) + u"." : String()) + String(e.Field) + u"'";
        break;
      }
    }
  }
  String result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += u',';
    result += parts[i];
  }
  return result;
}

bool HasCalcField(const String& QualifiedName) {
  if (!CalcFieldList) return false;
  for (Integer i = 0; i < CalcFieldList->Count(); ++i) {
    const String entry = (*CalcFieldList)[i];
    // When the entry has no '=', find gives npos and substr takes the whole entry as the name.
    if (SameSqlName(StringView(entry).substr(0, entry.find(u'=')), QualifiedName)) return true;
  }
  return false;
}

std::unique_ptr<TStringList> GetFieldTables(const String& Table, const String& List) {
  auto result = std::make_unique<TStringList>();
  result->SetCaseSensitive(false);
  result->SetDuplicates(dupIgnore);
  // Duplicates are dropped only while the list is sorted, so sorting has to be on before the first
  // Add.
  result->SetSorted(true);
  for (const String& item : SplitAtCommas(List)) {
    const size_t dot = item.find(u'.');
    const String table = dot == String::npos ? String() : item.substr(0, dot);
    if (!SameSqlName(table, Table)) result->Add(table);
  }
  // Sorting is switched off once the names are in, since the loop below puts them in an order that
  // is not alphabetical.
  result->SetSorted(false);
  const Integer last = result->Count() - 1;
  for (Integer i = 0; i <= last; ++i)
    if (IsDictionary((*result)[i])) result->Exchange(i, last);
  return result;
}

// --- statements -----------------------------------------------------------------------------

Int64 GetLastInsertId(TSQLConnection* Connection, const String& Table) {
  // last_insert_rowid() belongs to the connection, not to the table, so this must run on the
  // connection that did the INSERT and before it inserts anything else. The FROM clause repeats
  // the value once per row of the table, which is why an empty table returns no row.
  auto q = Connection->Query(u"SELECT last_insert_rowid() FROM [" + Table + u"]");
  if (q->IsEmpty() || q->FieldCount() == 0) return -1;
  q->First();
  return q->Fields(0)->AsInt64();
}

// It only reads, so two calls without a saved record between them give the same number. A maximum
// of 41 gives 42, or 100 when BeginValue is 100.
Integer GetNextRecordCount(TSQLConnection* Connection, const String& Table, Integer BeginValue) {
  auto q = Connection->Query(u"SELECT max(record_count) FROM [" + Table + u"]");
  Integer value = 0;
  if (!q->IsEmpty() && q->FieldCount() > 0) {
    q->First();
    try {
      const Int64 v = q->Fields(0)->AsInt64();
      // The bounds are tested on the 64-bit value before the cast: a maximum of 0x7FFFFFFF has no
      // successor in an Integer and gives -1 instead of overflowing.
      value = v >= 0x7FFFFFFF || v < -0x7FFFFFFF ? -1 : static_cast<Integer>(v) + 1;
    } catch (const Exception&) {
      value = -1;
    }
  }
  // The failure value is left out of the comparison; otherwise BeginValue would replace it and the
  // caller would not notice the failure.
  if (value != -1 && value < BeginValue) return BeginValue;
  return value;
}

// --- texts of the application's files in statements ----------------------------------------

void RequireOneStatement(const String& SQL, const String& Place) {
  const String after = TextAfterFirstStatement(SQL);
  if (after.empty()) return;
  throw EFolderTextError(Place + u" holds more than one statement, and only one may run, so none of it ran (after "
                                 u"the first statement comes \"" +
                         after + u"\")");
}

String FormsXmlPlace(const TComponent* Control) {
  if (!Control) return u"forms.xml";
  const TComponent* form = Control->Owner();
  // The owner's name stands for the form; a control without an owner is named alone.
  return u"forms.xml: " + (form ? form->Name() + u", " : String()) + Control->Name();
}

// --- texts ----------------------------------------------------------------------------------

const TFormatSettings& DbFormatSettings() {
  // Made once: result grids format every date cell through here.
  static const TFormatSettings fs = [] {
    // StoredRealValue parses numbers with these settings too, so a change here affects more than
    // dates.
    TFormatSettings s = TFormatSettings::Invariant();
    s.ShortDateFormat = u"yyyy-mm-dd";
    // In these format strings "nn" means minutes, because "mm" is the month.
    s.LongTimeFormat = u"hh:nn:ss.zzz";
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    return s;
  }();
  return fs;
}

String FormatDbDateTime(const String& Text, const String& DisplayFormat) {
  return FormatDbDateTime(Text, DisplayFormat, FormatSettings);
}

namespace {
// A stored date whose year lies outside 1 to 9999, which no date value holds ("10000-01-01",
// "0000-12-31 10:00:00.000", "-0044-03-15"): the stored form with such a year.
bool YearOutOfRange(const String& Text) {
  // For "10000-01-01" the digits end at index 5, the dashes stand at 5 and 8, and 10000 is above
  // 9999, so the answer is true. For "-0044-03-15" the leading minus alone decides once the shape
  // fits.
  size_t i = Text.size() > 0 && Text[0] == u'-' ? 1 : 0;
  const size_t start = i;
  Int64 year = 0;
  while (i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9') {
    // The year stops growing once it reaches 1000000, so a long run of digits cannot overflow, and
    // it is far out of range by then.
    if (year < 1000000) year = year * 10 + (Text[i] - u'0');
    ++i;
  }
  // At least six characters, "-MM-DD", must follow the year, which keeps the indexes below inside
  // the text. Whatever comes after the day, such as a time, is not looked at.
  if (i == start || i + 6 > Text.size() || Text[i] != u'-' || Text[i + 3] != u'-') return false;
  for (size_t k : {i + 1, i + 2, i + 4, i + 5})
    if (Text[k] < u'0' || Text[k] > u'9') return false;
  return start == 1 || year < 1 || year > 9999;
}
}  // namespace

String FormatDbDateTime(const String& Text, const String& DisplayFormat, const TFormatSettings& Settings) {
  if (Text.empty()) return String();
  TDateTime value = 0;
  // The year test runs only after parsing has failed, so ordinary dates do not pay for it. A text
  // like "abc" has no year digits and gives an empty result.
  if (!TryStrToDateTime(Text, value, DbFormatSettings())) return YearOutOfRange(Text) ? Text : String();
  return FormatDateTime(DisplayFormat, value, Settings);
}

String TextForDisplay(const String& Text, const String& QualifiedName) {
  // Plain texts first: result grids show every text cell through here, and most hold no
  // letter the rule looks at, so they skip the exemption look-up.
  if (!HasHighLetter(Text)) return Text;
  if (IsCaseRuleExempt(QualifiedName)) return Text;
  return DisplayCase(Text);
}

std::vector<String> ExemptNamesLowerCase() {
  std::vector<String> names;
  if (DisableUpperCaseList)
    for (Integer i = 0; i < DisableUpperCaseList->Count(); ++i) names.push_back(LowerCase((*DisableUpperCaseList)[i]));
  return names;
}

String DisplayCase(const String& Text) { return DisplayCase(Text, FormatSettings); }

String DisplayCase(const String& Text, const TFormatSettings& Settings) {
  if (!HasHighLetter(Text)) return Text;
  // Capitals after the first letter are not recovered: "NEW ŁÓDŹ" is shown as "New łódź".
  String lower = LocaleLowerCase(Text, Settings);
  if (lower.empty()) return lower;
  // A first letter beyond the 16-bit range takes two units, a surrogate pair; both are taken
  // together so that the pair is not torn apart before upper-casing.
  const size_t first = (lower[0] >= 0xD800 && lower[0] <= 0xDBFF && lower.size() > 1) ? 2 : 1;
  return LocaleUpperCase(StringView(lower).substr(0, first), Settings) + lower.substr(first);
}

String TextForStore(const String& Text, const String& QualifiedName) {
  // Doubling double quotes is right only for a text that goes between double quotes. Between
  // single quotes the text has to come from SqlTextLiteral or StoreTextLiteral.
  return StringReplace(StoreCase(Text, QualifiedName), u"\"", u"\"\"", rfReplaceAll);
}

String TextForSearch(const String& Text, const String& QualifiedName) {
  if (IsCaseRuleExempt(QualifiedName)) return Text;
  // This has to stay the same casing as in StoreCase. SQLite's LIKE ignores case for ASCII letters
  // only, so "łódź" would not find the stored "ŁÓDŹ" without it.
  if (HasHighLetter(Text)) return LocaleUpperCase(Text, FormatSettings);
  // A text outside the rule is stored as typed, and LIKE matches the letters a to z without
  // regard to case: only they are upper-cased (é stays é, as stored; under Turkish settings i
  // becomes I, not İ).
  return UpperCase(Text);
}

bool StoredRealValue(const String& Text, double& Value) {
  double v = 0;
  // A comma is taken as a decimal point, never as a thousands sign, so "1,5" reads as 1.5.
  // Infinities and NaN count as no number, and Value keeps its old content whenever the result is
  // false.
  if (!TryStrToFloat(StringReplace(Text, u",", u".", rfReplaceAll), v, DbFormatSettings()) || !std::isfinite(v))
    return false;
  Value = v;
  return true;
}

String RealForEdit(const String& StoredText) {
  double v = 0;
  return StoredRealValue(StoredText, v) ? TypedNumberText(v, FormatSettings) : StoredText;
}

// O'Neil becomes 'O''Neil'. A text with a NUL between a and b becomes 'a'||char(0)||'b', an
// expression rather than one literal; it still works as an operand of = or LIKE because || binds
// tighter in SQLite.
String SqlTextLiteral(const String& Text) {
  String result;
  result.reserve(Text.size() + 2);
  result += u'\'';
  for (Char c : Text) {
    if (c == u'\'') {
      result += u"''";
    } else if (c == 0) {
      result += u"'||char(0)||'";
    } else {
      result += c;
    }
  }
  result += u'\'';
  return result;
}

String StoreTextLiteral(const String& Text, const String& QualifiedName) {
  return SqlTextLiteral(StoreCase(Text, QualifiedName));
}

String SearchTextLiteral(const String& Text, const String& QualifiedName, bool Contains) {
  const String s = TextForSearch(Text, QualifiedName);
  // The "%" signs are added before quoting so that they stand inside the literal: "ann" gives
  // '%ANN%' for a field that is not exempt.
  return SqlTextLiteral(Contains ? u"%" + s + u"%" : s);
}

// The three characters after the dot are dropped without checking that they are "id_". Then at
// most two trailing digits from 1 to 9 go, so person.id_city12 gives city, and a target table
// whose own name ends in such a digit loses it.
String ForeignKeyTable(const String& Name) {
  const size_t dot = Name.find(u'.');
  if (dot == String::npos) return Name;
  String s = Name.substr(dot + 1);
  s.erase(0, std::min<size_t>(3, s.size()));
  for (int i = 0; i < 2; ++i)
    if (!s.empty() && s.back() >= u'1' && s.back() <= u'9') s.pop_back();
  return s;
}

String FieldOfQualifiedName(const String& Name) {
  const size_t dot = Name.find(u'.');
  return dot == String::npos ? Name : Name.substr(dot + 1);
}
