#pragma once
// How the report-run tool answers a report's dialog pages: nothing may wait for a person, so
// every dialog page the engine would show is taken as confirmed with its designed values and
// a note naming it goes to standard error. Shared by the tool and its tests.
#include "report/model/frxClass.h"

// Makes the engine of Report confirm its dialog pages instead of showing them.
void frxConfirmDialogPages(TfrxReport& Report);
