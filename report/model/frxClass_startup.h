#pragma once
// Process-wide state of the report model: the class references the engine, preview and
// designer libraries fill, the lock and dataset list, and start-up and shut-down
// (frxClass_startup.cpp).
#include "report/model/frxClass_services.h"

// ---------------------------------------------------------------------------------------
// Process-wide state

// Class references the engine, preview and designer libraries fill at their start-up.
using TfrxEngineClass = TfrxCustomEngine* (*)(TfrxReport* AReport);
using TfrxPreviewPagesClass = TfrxCustomPreviewPages* (*)(TfrxReport* AReport);
using TfrxOutlineClass = TfrxCustomOutline* (*)(TfrxCustomPreviewPages* APreviewPages);
// The preview window is made owned by the application; the designer by AOwner (the report
// passes nil).
using TfrxPreviewFormClass = IfrxPreviewForm* (*)();
using TfrxDesignerClass = IfrxDesigner* (*)(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner);
extern TfrxEngineClass frxEngineClass;
extern TfrxPreviewPagesClass frxPreviewPagesClass;
extern TfrxOutlineClass frxOutlineClass;
extern TfrxPreviewFormClass frxPreviewFormClass;
// Nil disables designing.
extern TfrxDesignerClass frxDesignerClass;
// The type of the report's Preview property: a reference to a preview control, whose class
// (TfrxCustomPreview) the engine's start-up names with frxSetPreviewControlClass. Without it
// the property refers to no class, so nothing can be given to it by name.
PTypeInfo frxPreviewControlTypeInfo();
void frxSetPreviewControlClass(TClass Class);
// Set by the compressor and crypter bases' constructors (nil in this system).
extern TClass frxCompressorClass;
extern TClass frxCrypterClass;
extern String frxConnectionsKey;

// Held while templates are read in thread-safe mode and while dialog pages are destroyed;
// always taken before the dataset list's lock.
extern std::recursive_mutex* frxReportLock;
extern TfrxGlobalDataSetList* frxGlobalDataSets;
extern TfrxFR2Events* frxFR2Events;

// Start-up and shut-down of the report model, called once by the application and the test
// program (static initialisers of a static library may never run). Start-up: "PNG_OLD" with
// TPNGObject; the streaming class group; frxReportLock and frxGlobalDataSets; the class
// registrations; the script engine's messages from the string table; frxFR2Events. Shut-down
// in the documented order. Both may run again after each other. The report cursors 150-152
// belong to the windows: the engine's start-up loads them.
void frxClassStartup();
// The same start-up, named for a process that opens no window and only reads templates (the
// folder check): the model's start-up touches no window either way.
void frxClassStartupWithoutWindows();
void frxClassShutdown();
bool frxClassStarted();
// Called with the name of each step as it runs (tests follow the order through it).
extern std::function<void(const char* Step)> frxStartupTrace;
