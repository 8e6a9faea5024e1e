#pragma once
// Start-up and shut-down of the report designer library, called once by the application
// before any template is read and by the test programs, after the report model's and the
// engine's start-up (no static initialisers: those of a static library may never run).
//
// Start-up registers the common property editors (colours, fonts, names, dates ...) and the
// chart's component editor, adds the designer's string table to the report library's (after
// loading the library's own, so the designer's texts win over entries of the same key), then
// the object inspector's property descriptions, registers the settings component TfrxDesigner
// in the class registry and gives the chart editor the object inspector. Shut-down
// unregisters the chart's editor, the component and the inspector; the texts stay. Both may
// run again after each other.
void frxDesignerStartup();
void frxDesignerShutdown();
bool frxDesignerStarted();
