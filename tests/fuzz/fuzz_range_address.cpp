// Range addresses of the stand-in spreadsheet program, as scripts and exports pass them: the
// parser (every area inside the sheet, names that parse back to the same area), the number
// formats, and the address given to a worksheet's Range with a value and a format set on it
// (ranges too large for one call answer an error, not a memory exhaustion).
// fuzz-libs: platform_automation
#include <cstdlib>

#include "platform/automation/SpreadsheetApp.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = fuzz::Text(data, size);
  const Char separator = text.empty() ? u',' : text[0];
  fuzz::Guard([&] {
    for (const TSheetArea& a : ParseSheetAddress(text, separator)) {
      if (a.Col1 < 1 || a.Col1 > a.Col2 || a.Col2 > ssMaxColumns || a.Row1 < 1 || a.Row1 > a.Row2 ||
          a.Row2 > ssMaxRows)
        std::abort();
      const std::vector<TSheetArea> again = ParseSheetAddress(SheetAreaName(a), u',');
      if (again.size() != 1 || !(again[0] == a)) std::abort();
    }
  });
  SheetFileNumberFormat(text);
  fuzz::Guard([&] {
    Variant app = CreateOleObject(SpreadsheetProgID);
    Variant book = VarDispInvoke(VarDispGet(app, u"Workbooks"), u"Add");
    Variant sheet = VarDispGet(book, u"Worksheets", {Variant(1)});
    Variant range = VarDispGet(sheet, u"Range", {text});
    fuzz::Guard([&] { VarDispPut(range, u"Value", {}, Variant(u"x")); });
    fuzz::Guard([&] { VarDispPut(range, u"NumberFormat", {}, text); });
    fuzz::Guard([&] { VarDispPut(range, u"MergeCells", {}, true); });
  });
  return 0;
}
