#pragma once
// Start-up and shut-down of the report engine library, called once by the application and
// the test programs after the report model's start-up (no static initialisers: those of a
// static library may never run).
//
// Start-up fills the report model's printer hooks from the process-wide printer list: the
// current printer's default paper, size and orientation, the standard paper table, and the
// selection of a printer by name. Shut-down empties the hooks again (the model then answers
// from its fallback). It also makes reports create the engine TfrxEngine and the prepared
// document TfrxPreviewPages with its outline, and starts the script host bindings (forms,
// dialogs, graphics and automation objects for report scripts; fsHostStartup), which stay
// started after shut-down. Dialog pages made after start-up get their window
// (frxDialogWindowClass); shut-down releases the controls on the hidden parent window and
// frees that window. Start-up also loads the report cursors (crHand, crZoom, crFormat) of the
// preview and the designer into the screen's cursor table (traced as "Cursors" through
// frxStartupTrace), lets pending window events through while a report reports progress
// (frxProcessPendingEvents) and opens the help file with the desktop's default application
// (frxOpenHelpFile) and finds the application's forms and data modules by name for qualified
// component names (frxFindGlobalModule). Both may run again after each other.
void frxEngineStartup();
void frxEngineShutdown();
bool frxEngineStarted();
