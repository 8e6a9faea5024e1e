// Language files (".frc"): a string table a user may be handed, added over the report
// library's and the designer's built-in tables through AddXML. Bad input ends in a clear error
// that leaves the table as it was, or adds the entries that are well formed.
// fuzz-libs: report_designer
#include <cstdlib>

#include "report/designer/frxrcDesgn.h"
#include "report/model/frxRes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const char16_t* const kProbe[] = {u"2350", u"dsCantLoad", u"2378", u"zmPageWidth", u"", u"dtNoData1"};

TfrxResources& Table() {
  static TfrxResources* table = [] {
    auto* t = new TfrxResources();
    t->AddXML(AnsiString(FindReportResource("frxrcClass")));
    t->AddXML(AnsiString(frxDesignerStringTable()));
    return t;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfrxResources& table = Table();
  String before[std::size(kProbe)];
  for (size_t i = 0; i < std::size(kProbe); ++i) before[i] = table.Get(kProbe[i]);
  try {
    table.AddXML(AnsiString(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    // A refused file changes nothing.
    for (size_t i = 0; i < std::size(kProbe); ++i)
      if (table.Get(kProbe[i]) != before[i]) std::abort();
  }
  for (const char16_t* key : kProbe) (void)table.Get(key);
  (void)table.GetTextById(2350);
  return 0;
}
