#pragma once
// The user's options in settings.ini of the application folder: section "Options" with
// "server" (the database file; absent means sqlite.db in the application folder) and
// "mniReport" (whether the main menu shows the report designer item).
#include <functional>

#include "platform/rtl/Types.h"

class TCustomIniFile;
class TNxColumns;

// The path of settings.ini in the application folder.
String SettingsFileName();
// Path := "server" of "Options" when the key exists, else empty. When "mniReport" exists,
// sets the visibility of the main form's report designer item to it (non-zero = visible).
void LoadOptions(String& Path);
// Column widths of the result grids, section "Grids": "<form>.<grid>.ColCount" holds the
// number of columns the grid had when the program last closed, "<form>.<grid>.<i>" the width
// of column i (from 0).
// Appends the stored number of text columns (5 when the value is not a number; none without
// the key), then gives every column that has a stored width that width (100 when the value is
// not a number). The columns only carry the widths until the grid's first fill.
void LoadGridColumns(TCustomIniFile* Ini, const String& FormName, const String& GridName,
                     TNxColumns* Columns);
// Writes the column count and every column's width. Keys of columns that no longer exist are
// left in the file.
void SaveGridColumns(TCustomIniFile* Ini, const String& FormName, const String& GridName,
                     TNxColumns* Columns);

// The column widths of every result grid of every form on the screen: placeholder columns
// with the stored widths (LoadGridColumns), and, on closing, the columns of every grid that
// has been filled (SaveGridColumns), in settings.ini of the application folder.
void LoadGridSettings();
void SaveGridSettings();

// A change of settings.ini that other programs of the same folder may be saving at the same
// time: under an exclusive lock (settings.ini.lock beside it, waited for up to
// SettingsLockTimeout milliseconds) the file is read again, Change changes its own keys, and
// the file is written through a temporary file and a rename. Where no lock can be taken (a
// read-only folder, a lock held too long) it saves all the same. Raises when the file cannot
// be written.
constexpr Integer SettingsLockTimeout = 5000;
void UpdateSettings(const std::function<void(TCustomIniFile*)>& Change);

// Whether settings.ini is read-only: it exists, and its permissions let nobody write it (or not
// this user). Such a file is left as it is: the user is told once, at the start
// (TellIfSettingsAreNotKept), the column widths are not saved at closing, and the options form
// says that its choice cannot be kept.
bool SettingsFileReadOnly();
void TellIfSettingsAreNotKept();

// Saves the choice of the options form: the application folder deletes "server", a non-empty
// file name writes it; then tells the user that the change needs a restart.
void SaveOptions();
