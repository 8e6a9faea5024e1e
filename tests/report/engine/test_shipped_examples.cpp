// Every template shipped under examples/ runs in report-run as it is shipped, over the data it
// is made for: a report example that has a query (examples/reports/NAME.sql, with its datasets)
// over the example database; every other template (the people sample's and the designer's
// examples, which read people) over a people database, with the birth date kept as a date, as
// a text, and formatted by the query as the sample's report buttons do.
#include "fenwic_build_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "tests/CommandOutput.h"

namespace {

namespace fs = std::filesystem;

const fs::path ShippedExamplesDir = fs::path(FENWIC_SOURCE_DIR) / "examples";

// The people database: born as the schema declares it (DATE, as the sample's tables.ini makes
// it) or as TEXT; the same rows either way, one person without a birth date.
void MakePeople(const fs::path& Db, const char* BornType) {
  TSQLConnection c;
  c.Params()->Add(u"Database=" + Utf8ToString(Db.string()));
  c.ExecuteDirect(Utf8ToString(
      std::string("CREATE TABLE city(id INTEGER PRIMARY KEY, name TEXT);"
                  "CREATE TABLE person(id INTEGER PRIMARY KEY, name TEXT, born ") +
      BornType +
      ", phone TEXT, photo BLOB, is_member BOOLEAN, id_city INTEGER REFERENCES city(id));"
      "INSERT INTO city VALUES (1, 'Bergen'), (2, 'Oslo');"
      "INSERT INTO person(name, born, phone, is_member, id_city) VALUES"
      " ('Ada Berg', '1980-04-17 00:00:00.000', '555-01', 1, 1),"
      " ('Bo Dahl', NULL, '555-02', 0, 2),"
      " ('Cai Lund', '1995-11-03 00:00:00.000', '555-03', 1, 2);"));
}

const char* const PeopleQuery =
    "SELECT city.name AS city, person.name AS name, born, phone, is_member, photo FROM person "
    "LEFT JOIN city ON city.id = person.id_city ORDER BY 1, 2";
// The birth date as a text formatted by the query, as the people sample's report buttons
// hand it over.
const char* const FormattedQuery =
    "SELECT city.name AS city, person.name AS name, strftime('%d.%m.%Y', born) AS born, phone, is_member, photo "
    "FROM person LEFT JOIN city ON city.id = person.id_city ORDER BY 1, 2";

class ShippedExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic-shipped-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  struct TRun {
    int Code = -1;
    std::string Listing, Err;
  };
  // One run of Template over Db with Sql (and the datasets file beside it), without a
  // display, writing the text listing of the prepared pages into Dir: its command and files.
  struct TCase {
    std::string Trace, Command;
    fs::path Template, Listing, Err;
  };
  TCase Case(const std::string& Trace, const fs::path& Template, const fs::path& Db, const std::string& Sql,
             const fs::path& Datasets = {}) {
    TCase c{Trace, "", Template, Dir / ("listing-" + std::to_string(FCases) + ".txt"),
            Dir / ("stderr-" + std::to_string(FCases) + ".txt")};
    ++FCases;
    c.Command = "timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(REPORT_RUN) + " " +
                ShellQuote(Template.string()) + " --database " + ShellQuote(Db.string()) + " --sql " + ShellQuote(Sql);
    std::ifstream sets(Datasets);
    for (std::string line; std::getline(sets, line);)
      if (!line.empty()) c.Command += " --dataset " + ShellQuote(line);
    c.Command += " --text " + ShellQuote(c.Listing.string()) + " 2>" + ShellQuote(c.Err.string());
    return c;
  }
  // Runs the cases side by side; what each gave, in their order.
  std::vector<TRun> Run(const std::vector<TCase>& Cases) {
    std::vector<std::string> commands;
    for (const TCase& c : Cases) commands.push_back(c.Command);
    const std::vector<TCommandRun> runs = RunCommandsSideBySide(commands);
    std::vector<TRun> results;
    for (size_t i = 0; i < Cases.size(); ++i)
      results.push_back({runs[i].Code, ReadWholeFile(Cases[i].Listing), ReadWholeFile(Cases[i].Err)});
    return results;
  }

  fs::path Dir;

 private:
  int FCases = 0;
};

TEST_F(ShippedExamples, EveryTemplateRunsAsShipped) {
  const fs::path reportsDb = Dir / "reports.db", dateDb = Dir / "people-date.db", textDb = Dir / "people-text.db";
  {
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(reportsDb.string()));
    c.ExecuteDirect(Utf8ToString(ReadWholeFile(ShippedExamplesDir / "reports" / "reports.sql")));
  }
  MakePeople(dateDb, "DATE");
  MakePeople(textDb, "TEXT");

  std::vector<fs::path> templates;
  for (const auto& e : fs::recursive_directory_iterator(ShippedExamplesDir))
    if (e.is_regular_file() && e.path().extension() == ".do3") templates.push_back(e.path());
  std::sort(templates.begin(), templates.end());
  ASSERT_GE(templates.size(), 17u);

  // A person born in 1980 is this old in the chart report's list.
  const std::time_t now = std::time(nullptr);
  const int year = std::localtime(&now)->tm_year + 1900;
  const std::string adaAge = "\t" + std::to_string(year - 1980) + "\n";

  std::vector<TCase> cases;
  for (const fs::path& t : templates) {
    const fs::path sql = fs::path(t).replace_extension(".sql");
    if (fs::exists(sql)) {
      cases.push_back(Case(t.string(), t, reportsDb, ReadWholeFile(sql), fs::path(t).replace_extension(".datasets")));
      continue;
    }
    const struct {
      const char* Name;
      fs::path Db;
      const char* Sql;
    } variants[] = {{"born as a date", dateDb, PeopleQuery},
                    {"born as a text", textDb, PeopleQuery},
                    {"born formatted by the query", dateDb, FormattedQuery}};
    for (const auto& v : variants) cases.push_back(Case(t.string() + ", " + v.Name, t, v.Db, v.Sql));
  }
  const std::vector<TRun> runs = Run(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Trace);
    const TRun& r = runs[i];
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Listing.find("#page 1\n"), std::string::npos) << r.Listing;
    if (cases[i].Template.filename() == "people-chart.do3") {
      EXPECT_NE(r.Listing.find("\tAda Berg\n"), std::string::npos) << r.Listing;
      EXPECT_NE(r.Listing.find(adaAge), std::string::npos) << r.Listing;
    }
  }
}

}  // namespace
