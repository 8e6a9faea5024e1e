#pragma once
// The designer's built-in English string table: every caption, hint and message of the
// designer window and its dialogs, compiled in from resources/report/frxrcDesgn.xml.
#include <string_view>

// The table's XML text (UTF-8) as compiled into the program.
std::string_view frxDesignerStringTable();
// Adds the table to the report library's string table (loading the library's own table
// first), so these texts replace earlier entries of the same key; a language file loaded
// later replaces them in turn.
void frxAddDesignerStrings();
