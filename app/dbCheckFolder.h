#pragma once
// The check of an application folder: tables.ini, settings.ini, forms.xml, the Report folder,
// graphics.dll and an existing database read as the start reads them, and every mistake that
// makes a form, a button, a save or a report fail, or silently do nothing, reported with its
// place:
//
//   FILE:LINE: [form, control: ]what is wrong (with the nearest known name, when one is near)
//
// Nothing is built and no window opens. The authors' SQL (buttons' statements, calculated
// fields) is compiled, never run, against an empty database in memory made from tables.ini;
// an existing database is only opened read-only; a missing one is not created (and is no
// finding: the first start creates it, as each start creates the tables it lacks).
// `fenwic --check` and the start both report exactly these findings.
#include <vector>

#include "platform/rtl/Types.h"

// The findings for the folder, one line each, in the order of the files (tables.ini,
// settings.ini, forms.xml, the report templates, graphics.dll, the database) and of the lines
// within each; empty for a sound folder. File names are written as Folder (with a trailing
// delimiter) followed by the name. Reading the report templates needs the report library's
// classes: when they are not registered yet, the check starts the report library.
std::vector<String> CheckAppFolder(const String& Folder);

// The name of Candidates nearest to Name: the one with the fewest single-character edits,
// ignoring case, when that is at most 2 (the first of equals); empty when none is that near.
String NearestName(const String& Name, const std::vector<String>& Candidates);
// The number of single-character edits (insert, delete, replace) between two names, ignoring
// case.
size_t EditDistance(const String& A, const String& B);
