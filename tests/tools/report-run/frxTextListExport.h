#pragma once
// The text listing: an export filter for tests, the report-run tool and acceptance checks
// that writes what a prepared report shows as plain lines:
//
//   #pages N                  the prepared page count
//   #page I                   per exported page, 1-based
//   X<TAB>Y<TAB>TEXT          per text object: absolute left and top in report units (two
//                             decimals, "." always) and the final text (its lines); a line
//                             break is written as a backslash and "n", a backslash as two
//
// The page background and objects other than text write nothing. Lines end with LF; the
// text is UTF-8. The listing goes to Stream when one is set, else to FileName when one is
// set; Output() holds it either way.
#include <string>

#include "report/model/frxClass.h"

class TfrxTextListExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxTextListExport, TfrxCustomExportFilter)
 public:
  // Never registered: no export menu lists it.
  TfrxTextListExport();

  bool Start() override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;

  const std::string& Output() const { return FOutput; }

  // "12.50": X rounded to two decimals, "." whatever the locale, never "-0.00".
  static std::string FormatUnits(Extended X);
  // Line breaks (CR LF, CR or LF) as a backslash and "n", backslashes doubled; the break
  // that ends the last line is left out.
  static std::string EscapeText(const String& Text);

 private:
  std::string FOutput;
};
