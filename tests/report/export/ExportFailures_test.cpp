// Every export writes its output whole or not at all: a full disk, a folder without write
// permission or a missing folder leaves an old file of the name as it was, no temporary file
// and no folder of pictures behind, and the one error reported names the file and the cause in
// words; the export driver answers false, so no caller takes the export for done.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/ShellAPI.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "tests/WriteFaults.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// One export format: the filter, set up as the application's buttons and report-run set it
// up (no dialog, no progress window), for a file name.
struct TFormat {
  const char* Name;
  const char* File;  // the output's name in the test's folder
  std::function<std::unique_ptr<TfrxCustomExportFilter>()> Make;
};

std::vector<TFormat> Formats() {
  return {
      {"PDF", "out.pdf", [] { return std::make_unique<TfrxPDFExport>(nullptr); }},
      {"HTML with pictures", "out.html",
       [] {
         auto f = std::make_unique<TfrxHTMLExport>(nullptr);
         f->SetExportPictures(true);
         return f;
       }},
      {"HTML pages with a navigator", "nav.html",
       [] {
         auto f = std::make_unique<TfrxHTMLExport>(nullptr);
         f->SetMultipage(true);
         f->SetNavigator(true);
         return f;
       }},
      {"RTF", "out.rtf", [] { return std::make_unique<TfrxRTFExport>(nullptr); }},
      {"spreadsheet", "out.xls", [] { return std::make_unique<TfrxXLSExport>(nullptr); }},
      {"OpenDocument spreadsheet", "out.ods", [] { return std::make_unique<TfrxODSExport>(nullptr); }},
      {"OpenDocument text", "out.odt", [] { return std::make_unique<TfrxODTExport>(nullptr); }},
      {"JPEG, a picture per page", "out.jpg", [] { return std::make_unique<TfrxJPEGExport>(nullptr); }},
      {"TIFF", "out.tif",
       [] {
         auto f = std::make_unique<TfrxTIFFExport>(nullptr);
         f->SetSeparateFiles(false);
         return f;
       }},
  };
}

struct TFaultScope {
  TFaultScope(TFileWriteStage Stage, int Errno, const String& Folder) { SetFileWriteFault(Stage, Errno, Folder); }
  ~TFaultScope() { SetFileWriteFault(TFileWriteStage::Create, 0); }
};

std::vector<std::string> Names(const std::filesystem::path& Dir) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

class ExportFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = NewSampleReport();
    // Nothing is handed to the desktop: an export that says it opened its file has not failed.
    FPrevShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
  }
  void TearDown() override { SetShellOpenHandler(FPrevShell); }

  // Exports the sample report with Format into Path, as the application's buttons do.
  bool Export(const TFormat& Format, const std::string& Path, std::unique_ptr<TfrxCustomExportFilter>& Filter) {
    Filter = Format.Make();
    Filter->SetShowDialog(false);
    Filter->SetShowProgress(false);
    Filter->SetFileName(Utf8ToString(Path));
    return Report->PreviewPages()->Export(Filter.get());
  }

  std::unique_ptr<TfrxReport> Report;
  std::vector<std::string> Opened;
  TShellOpenHandler FPrevShell;
};

// A full disk and a folder without write permission, for every format: the message names the
// file (or, for the exports of several files, the one that could not be written) and the
// cause; the folder holds what it held before.
TEST_F(ExportFailures, NothingIsWrittenAndTheCauseIsSaid) {
  for (const TFormat& format : Formats()) {
    for (const TWriteFault& fault : kWriteFaults) {
      SCOPED_TRACE(std::string(format.Name) + ", " + fault.What);
      TempDir dir;
      const std::string path = dir.Str(format.File);
      std::ofstream(path) << "the old file";
      Report->Errors()->Clear();
      Opened.clear();
      std::unique_ptr<TfrxCustomExportFilter> filter;
      bool done = true;
      {
        TFaultScope scope(fault.Stage, fault.Errno, Utf8ToString(dir.Path.string()));
        done = Export(format, path, filter);
      }
      EXPECT_FALSE(done);
      ASSERT_EQ(Report->Errors()->Count(), 1) << U8(Report->Errors()->Text());
      const std::string message = U8(Report->Errors()->Strings(0));
      const std::string start = "Cannot write \"" + dir.Path.string() + "/", end = std::string("\": ") + fault.Cause + ".";
      EXPECT_EQ(message.rfind(start, 0), 0u) << message;
      EXPECT_TRUE(message.size() > end.size() && message.compare(message.size() - end.size(), end.size(), end) == 0)
          << message;
      EXPECT_EQ(ReadFile(path), "the old file");
      EXPECT_EQ(Names(dir.Path), std::vector<std::string>{format.File});
      EXPECT_TRUE(Opened.empty());
    }
  }
}

// A folder that does not exist: each format says so for its own file, and makes no folder.
TEST_F(ExportFailures, AMissingFolderIsNamed) {
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Name);
    TempDir dir;
    const std::string path = dir.Str(std::string("missing/") + format.File);
    Report->Errors()->Clear();
    std::unique_ptr<TfrxCustomExportFilter> filter;
    EXPECT_FALSE(Export(format, path, filter));
    ASSERT_EQ(Report->Errors()->Count(), 1) << U8(Report->Errors()->Text());
    const std::string message = U8(Report->Errors()->Strings(0));
    EXPECT_EQ(message.rfind("Cannot write \"" + dir.Str("missing/"), 0), 0u) << message;
    EXPECT_NE(message.find("\": the folder does not exist."), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
  }
}

// The same run without a fault writes every format: the checks above see failures, not a
// filter that never writes.
TEST_F(ExportFailures, WithoutAFaultEveryFormatIsWritten) {
  for (const TFormat& format : Formats()) {
    SCOPED_TRACE(format.Name);
    TempDir dir;
    const std::string path = dir.Str(format.File);
    std::ofstream(path) << "the old file";
    Report->Errors()->Clear();
    std::unique_ptr<TfrxCustomExportFilter> filter;
    EXPECT_TRUE(Export(format, path, filter)) << U8(Report->Errors()->Text());
    EXPECT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
    const std::vector<std::string> names = Names(dir.Path);
    // No temporary file is left: every name is one the export gave.
    for (const std::string& n : names) EXPECT_NE(n[0], '.') << n;
    if (std::string(format.File) == "out.jpg") {
      EXPECT_TRUE(std::filesystem::exists(dir.Str("out.1.jpg")));
    } else {
      EXPECT_NE(ReadFile(path), "the old file");
    }
  }
}

}  // namespace
