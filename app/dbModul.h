#pragma once
// The application's schema catalogue and the SQL text helpers.
//
// Names of tables and fields match as SQLite matches them: ASCII letters without regard to
// case (forms.xml may write Person.Price for person.price of tables.ini).
//
// Three process-wide lists are read at start-up and freed when the main form is destroyed:
//  - SchemaList: "table=field=TYPE" per key of tables.ini (except "isdictionary"), in file
//    order; TYPE is the type name of the type word (without the column constraints that may
//    follow it), "INTEGER" for references, the expression for a calculated field;
//  - CalcFieldList: "table.field=expression" per calculated field;
//  - DisableUpperCaseList: the qualified names (table.field) of settings.ini's
//    "DisableUpperCase" section, whose texts keep their case.
//
// Text values in statements. Statements that the run-time composes itself (saves, searches,
// filters, look-ups) write every text value through SqlTextLiteral: a single-quoted SQL
// literal with its single quotes doubled, so no text a user types can end or change the
// statement, and a text equal to a column's name stays a text. TextForStore and
// TextForSearch give the text as the authors' own SQL writes it between double quotes.
#include <memory>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"

struct TFormatSettings;

// Whether two names of tables or fields are one name as SQLite reads them: ASCII letters
// compared without regard to case, every other character exactly.
bool SameSqlName(StringView A, StringView B);

// --- the application folder ---------------------------------------------------------------

// The folder of the running application (tables.ini, forms.xml, settings.ini, graphics.dll and
// the default sqlite.db), with its trailing path delimiter. The current folder until set.
String AppFolder();
// Sets the application folder (a trailing delimiter is added when missing).
void SetAppFolder(const String& Folder);

// --- the lists ------------------------------------------------------------------------------

extern std::unique_ptr<TStringList> SchemaList;
extern std::unique_ptr<TStringList> CalcFieldList;
extern std::unique_ptr<TStringList> DisableUpperCaseList;

// Creates the schema list and the calculated-field list anew from the tables.ini at the path.
void LoadSchema(const String& TablesIniPath);
// Creates the exemption list anew from settings.ini in the application folder.
void LoadDisableUpperCase();
// Frees the three lists.
void FreeSchemaLists();

// --- catalogue look-ups ---------------------------------------------------------------------

// "isdictionary" of the table's section of tables.ini in the application folder (read anew).
bool IsDictionary(const String& Table);
// Whether the schema list has an entry with this table and field.
bool FieldExists(const String& Table, const String& Field);
// The TYPE of the first entry with this table and field; empty when there is none.
String SchemaFieldType(const String& Table, const String& Field);
// "[t].[f],[t].[g],..." of the table's fields in schema order; an IMAGE or FILE field is
// followed by its "_filename" companion.
String GetTableFieldList(const String& Table);
// The column list with each calculated column "[t].[f]" replaced by its expression and an
// alias ('t.f' with WithTable, else 'f').
String ReplaceCalcFields(const String& Columns, bool WithTable);
// Whether the calculated-field list holds this qualified name.
bool HasCalcField(const String& QualifiedName);
// The distinct tables (ignoring case, sorted) of a comma list of qualified names other than
// Table, dictionary tables moved back.
std::unique_ptr<TStringList> GetFieldTables(const String& Table, const String& List);

// --- statements -----------------------------------------------------------------------------

// The first value of "SELECT last_insert_rowid() FROM [table]"; -1 when it returns no row.
Int64 GetLastInsertId(TSQLConnection* Connection, const String& Table);
// The next value of the table's record_count counter, at least BeginValue (-1 when the
// maximum cannot be read as an integer).
Integer GetNextRecordCount(TSQLConnection* Connection, const String& Table, Integer BeginValue);

// --- texts of the application's files in statements ----------------------------------------

// A text of the application's files that would make a statement more than one statement,
// refused before anything of it runs; the message names the file, the form and the control
// ("forms.xml: frmMain, gridPeople: dbFilter holds more than one statement ...").
FENWIC_EXCEPTION(EFolderTextError, Exception);

// Raises EFolderTextError when SQL holds a statement after its first (blanks, ";" and
// comments after it are nothing): Place, then what follows the first statement.
void RequireOneStatement(const String& SQL, const String& Place);
// "forms.xml: <form>, <control>", the place of a control of forms.xml in such a message.
String FormsXmlPlace(const TComponent* Control);

// --- texts ----------------------------------------------------------------------------------

// The stored date-time texts' format ("yyyy-mm-dd hh:nn:ss.zzz"), its separators fixed
// whatever the user's locale; made once.
const TFormatSettings& DbFormatSettings();
// A stored "yyyy-mm-dd hh:nn:ss.zzz" text re-formatted with the display format (years 1 to
// 9999); a stored date of a year outside them, which no date value holds, as its text; empty
// when the text does not parse otherwise.
String FormatDbDateTime(const String& Text, const String& DisplayFormat);
// The same with the given settings (a copy taken once serves a thread of its own).
String FormatDbDateTime(const String& Text, const String& DisplayFormat, const TFormatSettings& Settings);
// The case rules. A text falls under them when it holds a letter with case from code 247 on
// (ø, ü, ý and the Latin letters after them, Greek, Cyrillic, Armenian ...; not symbols or
// emoji): it is stored and searched upper-cased, the casing following the user's locale
// (LocaleUpperCase). A stored text that holds such a letter is shown lower-cased with its first
// letter capital; one whose capitals lie below 247 (MÜLLER) is shown as stored. Other texts are
// stored as typed and searched with the letters a to z upper-cased. The fields of the exemption list
// ([DisableUpperCase] of settings.ini, matched as names are) keep their text as typed.
String TextForDisplay(const String& Text, const String& QualifiedName);
// The display case rule alone, for a field known not to be exempt (TextForDisplay is this
// rule for every field outside the exemption list); the second with the settings' casing, for
// a thread of its own.
String DisplayCase(const String& Text);
String DisplayCase(const String& Text, const TFormatSettings& Settings);
// The exemption list with ASCII letters lower-cased (a field is exempt from the display case
// rule when its qualified name, so lower-cased, is one of them); a copy that another thread
// may read.
std::vector<String> ExemptNamesLowerCase();
// The text as written between double quotes in the authors' own SQL: case rule, then every
// double quote doubled.
String TextForStore(const String& Text, const String& QualifiedName);
// The text as searched: exempt names keep it; a text under the rule is upper-cased as stored;
// another has the letters a to z upper-cased.
String TextForSearch(const String& Text, const String& QualifiedName);

// The number a REAL field's stored value holds, given as its text: a number SQLite stored,
// or a text with "," as the decimal point as older saves wrote it ("1,5"). False for a text
// that is no number.
bool StoredRealValue(const String& Text, double& Value);
// A REAL field's stored value as a record form shows it for the user to edit: the number in
// the user's format (TypedNumberText), or the text as it is when it is no number.
String RealForEdit(const String& StoredText);

// The one quoting helper of composed statements: the text as a single-quoted SQL literal with
// its single quotes doubled. A NUL character, which would end the statement's text, is
// written as char(0) joined to the literal's parts.
String SqlTextLiteral(const String& Text);
// The text as stored by a composed INSERT or UPDATE: the storing case rule, as a literal.
String StoreTextLiteral(const String& Text, const String& QualifiedName);
// The text as searched by a composed condition: the searching case rule, as a literal; with
// Contains the text stands between "%" signs (for LIKE).
String SearchTextLiteral(const String& Text, const String& QualifiedName, bool Contains = false);

// The parts of a comma list as written, empty parts kept in their places ("" gives one part).
std::vector<String> SplitAtCommas(const String& s);

// The referenced table of "table.id_target[digits]": person.id_city2 gives city; a name
// without "." is returned unchanged.
String ForeignKeyTable(const String& Name);
// The part after the first "."; the name unchanged when it holds no ".".
String FieldOfQualifiedName(const String& Name);
