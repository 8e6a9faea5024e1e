// The debugger commands of the code tool bar, reached by its buttons and by the window's keys
// (F9 run, F4 run to the cursor, F7 and F8 step, Ctrl+F2 stop, Ctrl+F7 evaluate, F5
// breakpoint). The script page and debugger code gives them their work; until then they do
// nothing.
#include "report/designer/frxDesgn.h"

void TfrxDesignerForm::RunScriptBClick(TObject*) {}
void TfrxDesignerForm::RunToCursorBClick(TObject*) {}
void TfrxDesignerForm::StepScriptBClick(TObject*) {}
void TfrxDesignerForm::StopScriptBClick(TObject*) {}
void TfrxDesignerForm::EvaluateBClick(TObject*) {}
void TfrxDesignerForm::BreakPointBClick(TObject*) {}
