#pragma once
// The CREATE TABLE statements of a new database, built from the application's tables.ini.
//
// Each section of tables.ini is a table and each key a field whose first character tells
// what the field is:
//   _name=TYPE   ordinary field (may be NULL)      -name=TYPE  ordinary field, NOT NULL
//   >id_t=t      reference (may be NULL)           +id_t=t     reference, NOT NULL
//   ^id_t=t      reference, NOT NULL, deleted with its parent record (foreign key)
//   *name=...    plain integer field               %name=expr  calculated field, no column
//   isdictionary=1 marks a look-up table.
// Type words DATE, TIME and DATETIME become TEXT columns, BOOLEAN an INTEGER column; IMAGE,
// FILE and BLOB a BLOB column with a companion "<name>_filename" TEXT column. Type words match
// in any case.
//
// A type word is a type name (words, digits, parentheses, commas and blanks) that column
// constraints with literal values may follow ("INTEGER DEFAULT 0", "TEXT DEFAULT 'x'",
// "DECIMAL(10,2) NOT NULL DEFAULT -1.5"): the type name is mapped and the constraints follow
// it into the column. Nothing else of tables.ini goes into SQL: a word that is more (a ";",
// quotes of another kind, a comment) makes no statement at all.
//
// Also the reading of an author's SQL text (forms.xml's dbSQL): where its placeholders stand
// and which table a statement works on.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"

class TCustomIniFile;

// The type words that tables.ini knows, in upper case; they match in any case ("date" is
// "DATE"). Other words are used as the column type as written.
const std::vector<String>& KnownTypeWords();
// A known type word in its upper-case form; any other word unchanged.
String NormalTypeWord(const String& TypeWord);
// The column type created for a type word of an ordinary field: its type name mapped,
// without its constraints.
String MapFieldType(const String& TypeWord);
// The type name of a type word: its words up to the first that starts a column constraint
// (CONSTRAINT, PRIMARY, NOT, NULL, UNIQUE, CHECK, DEFAULT, COLLATE, REFERENCES, GENERATED,
// AS), without the blanks around it; and the constraints that follow it ("" when none).
String TypeNameOfWord(const String& TypeWord);
String ConstraintsOfTypeWord(const String& TypeWord);
// What keeps a type word out of a CREATE TABLE statement; empty when it is a type name with
// column constraints of literal values.
String TypeWordProblem(const String& TypeWord);
// What keeps a table's or field's name out of brackets ("[name]"); empty when nothing does.
String BracketNameProblem(const String& Name);

// One CREATE TABLE statement per section of the ini file at TablesIniPath, in file order.
// A missing or unreadable file gives an empty list. A type word or a name that cannot go into
// SQL raises EDatabaseError naming the file, the table and the key; no statement is given.
std::unique_ptr<TStringList> CreateTablesSQL(const String& TablesIniPath);
// The statement of one section (table) of the ini file, as CreateTablesSQL makes it.
String CreateTableSQL(TCustomIniFile* Ini, const String& Table);

// Where a placeholder stands in an author's SQL text: outside quotes, or inside '...', "...",
// `...` or [...].
enum class TSqlQuote { None, Single, Double, Back, Bracket };
// The text with each placeholder "{name}" outside comments replaced by the value ValueOf gives
// for the name and the quotes it stands in. A placeholder for which ValueOf answers false, a
// "{" without its "}" and everything inside comments ("--" to the end of the line, "/* */")
// stay as written.
String FillPlaceholders(const String& Text,
                        const std::function<bool(const String& Name, TSqlQuote Where, String& Value)>& ValueOf);

// The table a statement works on, as written in it: the table after INSERT/REPLACE ... INTO,
// UPDATE or DELETE FROM, else the first table after FROM; without brackets or quotes. Empty
// when the statement names none.
String StatementTable(const String& Statement);
