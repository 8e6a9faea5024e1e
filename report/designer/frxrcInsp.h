#pragma once
// The object inspector's built-in English descriptions of the published properties: entries
// "prop" + property name, and "prop" + property name + "." + owning class name where one
// property name means different things in different classes. Compiled in from
// resources/report/frxrcInsp.xml.
#include <string_view>

// The table's XML text as compiled into the program.
std::string_view frxInspectorStringTable();
// Adds the table to the report library's string table (entries of the same key are replaced;
// a language file loaded later replaces them in turn).
void frxAddInspectorStrings();
