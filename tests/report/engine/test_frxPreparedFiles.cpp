// Prepared report files of the example templates (examples/reports) pinned byte for byte: each
// template is prepared over the example database, or over a larger one made by make-big.sh,
// saved as .fp3 and compared with the file kept in tests/report/engine/prepared/; that file,
// loaded and saved again, must come out unchanged too. The kept files were written by the
// engine before its prepared pages got their compact form, so any change in what is saved
// (objects, their order, attributes, numbers) shows here.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxDBSet.h"
#include "tests/CommandOutput.h"

#if defined(FENWIC_SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

const fs::path Examples = fs::path(FENWIC_SOURCE_DIR) / "examples" / "reports";
const fs::path Kept = fs::path(FENWIC_SOURCE_DIR) / "tests" / "report" / "engine" / "prepared";

// The first offset at which A and B differ, with a little of both around it.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "sizes " + std::to_string(A.size()) + " and " + std::to_string(B.size()) + ", first difference at " +
         std::to_string(i) + ":\n  kept: " + A.substr(from, 160) + "\n  made: " + B.substr(from, 160);
}

struct TCase {
  const char* Template;
  int Rows;  // 0: the example database; else make-big.sh with that many order lines
  enum { AsSaved, OnePass, TwoPasses, Stretching } Mode;
  const char* Kept;
};

class PreparedFiles : public ::testing::TestWithParam<TCase> {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    FormatSettings.DecimalSeparator = u'.';
    Dir = fs::temp_directory_path() / ("fenwic-prepared-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string MakeDatabase(int Rows) {
    const fs::path db = Dir / ("rows" + std::to_string(Rows) + ".db");
    if (Rows == 0) {
      TSQLConnection c;
      c.Params()->Add(u"Database=" + Utf8ToString(db.string()));
      c.ExecuteDirect(Utf8ToString(ReadWholeFile(Examples / "reports.sql")));
    } else {
      const std::string cmd =
          "sh " + ShellQuote((Examples / "make-big.sh").string()) + " " + std::to_string(Rows) + " " + ShellQuote(db.string());
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd << " failed";
    }
    return db.string();
  }
  fs::path Dir;
};

TEST_P(PreparedFiles, SavedAsKeptAndLoadedBackUnchanged) {
  const TCase& c = GetParam();
  const std::string db = MakeDatabase(c.Rows);
  TSQLConnection connection;
  connection.Params()->Add(u"Database=" + Utf8ToString(db));
  std::vector<std::unique_ptr<TDataSet>> results;
  std::vector<std::unique_ptr<TfrxDBDataset>> datasets;
  auto bind = [&](const String& Name, const std::string& Sql) {
    results.push_back(connection.Query(Utf8ToString(Sql)));
    auto ds = std::make_unique<TfrxDBDataset>(nullptr);
    ds->SetUserName(Name);
    ds->SetDataSet(results.back().get());
    datasets.push_back(std::move(ds));
  };
  const std::string name = c.Template;
  bind(u"Report", ReadWholeFile(Examples / (name + ".sql")));
  // "Name=SQL" lines of the template's further datasets.
  std::istringstream extra(ReadWholeFile(Examples / (name + ".datasets")));
  for (std::string line; std::getline(extra, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      bind(Utf8ToString(line.substr(0, eq)), line.substr(eq + 1));

  auto report = std::make_unique<TfrxReport>(nullptr);
  report->LoadFromFile(Utf8ToString((Examples / (name + ".do3")).string()), true);
  report->EngineOptions()->SetSilentMode(true);
  report->EngineOptions()->SetEnableThreadSafe(true);
  report->SetShowProgress(false);
  for (const auto& ds : datasets) report->DataSets()->Add(ds.get());
  if (c.Mode == TCase::OnePass || c.Mode == TCase::Stretching) report->EngineOptions()->SetDoublePass(false);
  if (c.Mode == TCase::TwoPasses) report->EngineOptions()->SetDoublePass(true);
  if (c.Mode == TCase::Stretching) {
    auto* m = ObjectAs<TfrxMemoView>(report->FindObject(u"Product"));
    ASSERT_NE(m, nullptr);
    m->SetStretchMode(smActualHeight);
  }
  ASSERT_TRUE(report->PrepareReport(true)) << StringToUtf8(report->Errors()->Text());
  ASSERT_GT(report->PreviewPages()->Count(), 0);

  const fs::path made = Dir / (std::string(c.Kept) + ".fp3");
  report->PreviewPages()->SaveToFile(Utf8ToString(made.string()));
  const fs::path keptFile = Kept / (std::string(c.Kept) + ".fp3");
  if (!fs::exists(keptFile)) {
    // A new case: keep what it made to look at (and to add under Kept).
    const fs::path out = fs::temp_directory_path() / (std::string(c.Kept) + ".fp3");
    fs::copy_file(made, out, fs::copy_options::overwrite_existing);
    FAIL() << keptFile << " is missing; the file made is " << out;
  }
  const std::string kept = ReadWholeFile(keptFile);
  const std::string bytes = ReadWholeFile(made);
  EXPECT_TRUE(bytes == kept) << FirstDifference(kept, bytes);

  // Loaded into another report's prepared pages and saved again.
  TfrxReport other(nullptr);
  other.EngineOptions()->SetSilentMode(true);
  ASSERT_TRUE(other.PreviewPages()->LoadFromFile(Utf8ToString(keptFile.string()), true));
  EXPECT_EQ(other.PreviewPages()->Count(), report->PreviewPages()->Count());
  const fs::path again = Dir / (std::string(c.Kept) + ".again.fp3");
  other.PreviewPages()->SaveToFile(Utf8ToString(again.string()));
  const std::string reloaded = ReadWholeFile(again);
  EXPECT_TRUE(reloaded == kept) << FirstDifference(kept, reloaded);
  report.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PreparedFiles,
    ::testing::Values(TCase{"list-groups", 0, TCase::AsSaved, "list-groups"},
                      TCase{"list-groups", 700, TCase::OnePass, "list-groups-700-one-pass"},
                      TCase{"list-groups", 700, TCase::TwoPasses, "list-groups-700-two-passes"},
                      TCase{"list-groups", 700, TCase::Stretching, "list-groups-700-stretching"},
                      TCase{"master-detail", 0, TCase::AsSaved, "master-detail"},
                      TCase{"keep-together", 0, TCase::AsSaved, "keep-together"},
                      TCase{"long-text", 0, TCase::AsSaved, "long-text"},
                      TCase{"pictures", 0, TCase::AsSaved, "pictures"},
                      TCase{"subreports", 0, TCase::AsSaved, "subreports"},
                      TCase{"labels", 0, TCase::AsSaved, "labels"},
                      TCase{"print-on-parent", 0, TCase::AsSaved, "print-on-parent"},
                      TCase{"drilldown", 0, TCase::AsSaved, "drilldown"},
                      TCase{"crosstab", 0, TCase::AsSaved, "crosstab"}),
    [](const ::testing::TestParamInfo<TCase>& I) {
      std::string n = I.param.Kept;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

}  // namespace

#endif
