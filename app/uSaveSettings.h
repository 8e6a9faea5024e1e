#pragma once
// The user's options in settings.ini of the application folder: section "Options" with
// "server" (the database file; absent means sqlite.db in the application folder) and
// "mniReport" (whether the main menu shows the report designer item).
#include "platform/rtl/Types.h"

// The path of settings.ini in the application folder.
String SettingsFileName();
// Path := "server" of "Options" when the key exists, else empty. When "mniReport" exists,
// sets the visibility of the main form's report designer item to it (non-zero = visible).
void LoadOptions(String& Path);
// Saves the choice of the options form: the application folder deletes "server", a non-empty
// file name writes it; then tells the user that the change needs a restart.
void SaveOptions();
