/*
 * Looks the embedded table up by its resource name and feeds its XML to the shared string table.
 */
#include "report/designer/frxrcInsp.h"

#include "report/model/frxRes.h"

std::string_view frxInspectorStringTable() { return FindReportResource("frxrcInsp"); }

void frxAddInspectorStrings() { GetResourceTable()->AddXML(AnsiString(frxInspectorStringTable())); }
