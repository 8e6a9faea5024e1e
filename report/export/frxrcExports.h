#pragma once
// The texts of the export filters and their dialogs (captions, save-dialog filters and default
// extensions, descriptions, progress messages, the HTML navigator's labels), compiled into the
// library as resources/report/frxrcExports.xml.
//
// frxrcExportsStartup adds them to the process-wide string table the first time it runs and
// does nothing afterwards, so a language file loaded after it keeps its texts. The
// application's start-up calls it before it loads a language file; every export filter's
// constructor calls it too. (A static initialiser would not do: one in a static library may
// never run.)
void frxrcExportsStartup();
bool frxrcExportsStarted();
