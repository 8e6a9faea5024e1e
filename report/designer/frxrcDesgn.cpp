#include "report/designer/frxrcDesgn.h"

#include "report/model/frxRes.h"

std::string_view frxDesignerStringTable() { return FindReportResource("frxrcDesgn"); }

void frxAddDesignerStrings() {
  // The library's table loads on first use: reaching it here loads it before the designer's
  // texts, so no later first use can put its own texts back over them.
  TfrxResources* table = GetResourceTable();
  table->AddXML(AnsiString(frxDesignerStringTable()));
}
