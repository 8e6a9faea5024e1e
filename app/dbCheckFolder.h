#pragma once
// The check of an application folder: tables.ini, settings.ini, forms.xml, the Report folder
// and an existing database read as the start reads them, and every mistake that the start
// would pass over in silence or that would fail later reported with its place:
//
//   FILE:LINE: [form, control: ]what is wrong (with the nearest known name, when one is near)
//
// Nothing is built and no window opens. An existing database is opened read-only; a missing
// one is not created (and is no finding: the first start creates it).
#include <vector>

#include "platform/rtl/Types.h"

// The findings for the folder, one line each, in the order of the files (tables.ini,
// settings.ini, forms.xml, the database) and of the lines within each; empty for a sound
// folder. File names are written as Folder (with a trailing delimiter) followed by the name.
// MissingTables false leaves out the tables of tables.ini that the database lacks: the start,
// which checks the folder before it opens the database, creates those itself.
std::vector<String> CheckAppFolder(const String& Folder, bool MissingTables = true);

// The name of Candidates nearest to Name: the one with the fewest single-character edits,
// ignoring case, when that is at most 2 (the first of equals); empty when none is that near.
String NearestName(const String& Name, const std::vector<String>& Candidates);
