#pragma once
// What the PDF export's tests share: writing a prepared report to a PDF file of a test folder,
// qpdf's check of a file, and counting a text in the file's bytes.
#include <string>

#include "report/export/frxExportPDF.h"
#include "tests/report/export/ExportTestKit.h"

namespace exporttest {

// Exports the report's prepared pages to Dir/Name and returns the file's bytes.
inline std::string ExportPdf(TfrxReport* Report, TfrxPDFExport& Pdf, const TempDir& Dir, const std::string& Name,
                             bool ExpectNoErrors = true) {
  Pdf.SetShowDialog(false);
  Pdf.SetFileName(Dir.File(Name));
  EXPECT_TRUE(Report->PreviewPages()->Export(&Pdf));
  if (ExpectNoErrors) {
    EXPECT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
  }
  KeepOutput(Dir.Str(Name));
  return ReadFile(Dir.Str(Name));
}

inline void ExpectQpdfAccepts(const std::string& Path, const std::string& Password = std::string()) {
  ReaderResult r = RunReader("qpdf", (Password.empty() ? "" : "--password=" + Password + " ") + "--check '" + Path + "'",
                             "qpdf");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output.find("WARNING"), std::string::npos) << r.Output;
}

// How often What stands in S, overlapping runs included.
inline int Occurrences(const std::string& S, const std::string& What) {
  int n = 0;
  for (size_t at = S.find(What); at != std::string::npos; at = S.find(What, at + 1)) ++n;
  return n;
}

}  // namespace exporttest
