/*
 * Lets reports run unattended by answering their dialog pages with mrOk; without an engine the
 * report is left as it is.
 */
#include "tests/tools/report-run/frxConfirmDialogs.h"

#include <cstdio>

#include "platform/rtl/SysUtils.h"

void frxConfirmDialogPages(TfrxReport& Report) {
  if (TfrxCustomEngine* engine = Report.Engine())
    engine->OnRunDialog = [](TfrxDialogPage* Page) {
      std::fprintf(stderr, "report-run: dialog page %s taken as confirmed with its designed values\n",
                   StringToUtf8(Page->Name()).c_str());
      Page->SetModalResult(mrOk);
    };
}
