#pragma once
// Opening and closing a designer window in the designer's tests: shown at 1000 x 700 over its
// report, and closed without the save question, its window freed before the next step.
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"

// Makes D the report's designer and shows it; answers D.
template <class TDesigner>
TDesigner* ShowDesignerWindow(TDesigner* D, TfrxReport* Report) {
  Report->SetDesigner(D);
  D->SetBounds(0, 0, 1000, 700);
  D->Show();
  return D;
}

// Closes D as unmodified and lets the window go; D is null afterwards.
template <class TDesigner>
void CloseDesignerWindow(TDesigner*& D) {
  if (!D) return;
  D->SetModified(false);
  D->Close();
  Application->ProcessMessages();
  D = nullptr;
}
