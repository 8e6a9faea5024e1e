#pragma once
// The start-up of the script host bindings: registers the graphics, forms and dialogs modules
// in the places the script core keeps for them (after the class library, before the INI
// files), and fills the core's host hooks (script/fs_ihost.h): ShowMessage shows a message box,
// CreateOleObject makes an automation object, and a late-bound member calls the automation
// object it is read from (TfsOLEHelper). Run it once before the first script is made; a second
// call does nothing. The report library's start-up (frxClassStartup) runs it.
void fsHostStartup();

// Whether fsHostStartup has run.
bool fsHostStarted();
