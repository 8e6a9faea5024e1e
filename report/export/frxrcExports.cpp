/*
 * Lets one caller, even among concurrent threads, add the export texts through an atomic exchange.
 */
#include "report/export/frxrcExports.h"

#include <atomic>

#include "report/model/frxRes.h"

namespace {
std::atomic<bool> gAdded{false};
}

void frxrcExportsStartup() {
  if (gAdded.exchange(true)) return;
  GetResourceTable()->AddXML(AnsiString(FindReportResource("frxrcExports")));
}

bool frxrcExportsStarted() { return gAdded.load(); }
