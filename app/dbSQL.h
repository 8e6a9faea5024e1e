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
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"

// The type words that tables.ini knows, in upper case; they match in any case ("date" is
// "DATE"). Other words are used as the column type as written.
const std::vector<String>& KnownTypeWords();
// A known type word in its upper-case form; any other word unchanged.
String NormalTypeWord(const String& TypeWord);
// The column type created for a type word of an ordinary field.
String MapFieldType(const String& TypeWord);

// One CREATE TABLE statement per section of the ini file at TablesIniPath, in file order.
// A missing or unreadable file gives an empty list.
std::unique_ptr<TStringList> CreateTablesSQL(const String& TablesIniPath);
