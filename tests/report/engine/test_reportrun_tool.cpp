// The report-run tool run as a process over the people example's template and a small
// database made here: text listings, page numbers, prepared files, exports, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"

#if defined(REPORT_RUN) && defined(FENWIC_SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code = -1;
  std::string Out, Err;
};

std::string Quote(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadAll(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const char* const PeopleSql =
    "SELECT city.name AS city, person.name AS name, born, phone, is_member, photo FROM person "
    "LEFT JOIN city ON city.id = person.id_city ORDER BY 1, 2";

class ReportRunToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic-reportrun-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db = (Dir / "sqlite.db").string();
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(Db));
    c.ExecuteDirect(
        u"CREATE TABLE city(id INTEGER PRIMARY KEY, name TEXT);"
        u"CREATE TABLE person(id INTEGER PRIMARY KEY, name TEXT, born DATE, phone TEXT, photo BLOB, "
        u"is_member BOOLEAN, id_city INTEGER REFERENCES city(id));"
        u"INSERT INTO city VALUES (1, 'Bergen'), (2, 'Oslo');");
    // Forty people per city: enough for several pages.
    std::string sql = "INSERT INTO person(name, born, phone, is_member, id_city) VALUES ";
    for (int i = 0; i < 80; ++i) {
      char row[128];
      std::snprintf(row, sizeof row, "%s('Person %02d', '1980-01-%02d', '555-%02d', %d, %d)", i ? ", " : "", i,
                    i % 28 + 1, i, i % 2, i < 40 ? 1 : 2);
      sql += row;
    }
    c.ExecuteDirect(Utf8ToString(sql));
    c.Close();
    Template = std::string(FENWIC_SOURCE_DIR) + "/examples/people/Report/people.do3";
  }
  void TearDown() override { fs::remove_all(Dir); }

  TRun Run(const std::vector<std::string>& Args) {
    // A run that waits for input must fail the test, not hang it.
    std::string cmd = "timeout 120 " + Quote(REPORT_RUN);
    for (const std::string& a : Args) cmd += " " + Quote(a);
    const fs::path err = Dir / "stderr.txt";
    cmd += " 2>" + Quote(err.string());
    TRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    const int status = ::pclose(p);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = ReadAll(err);
    return r;
  }

  std::vector<std::string> TemplateArgs(std::vector<std::string> Outputs, const std::string& Sql = PeopleSql) {
    std::vector<std::string> a = {Template, "--database", Db, "--sql", Sql};
    a.insert(a.end(), Outputs.begin(), Outputs.end());
    return a;
  }

  fs::path Dir;
  std::string Db, Template;
};

// The texts of a listing per page (page 0 holds the "#pages" line).
std::vector<std::vector<std::string>> Pages(const std::string& Listing) {
  std::vector<std::vector<std::string>> pages(1);
  std::istringstream in(Listing);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#page ", 0) == 0) {
      pages.emplace_back();
      continue;
    }
    const size_t tab = line.rfind('\t');
    pages.back().push_back(tab == std::string::npos ? line : line.substr(tab + 1));
  }
  return pages;
}

TEST_F(ReportRunToolTest, PreparesThePeopleTemplateWithGroupsTotalsAndPageNumbers) {
  const TRun r = Run(TemplateArgs({"--text", "-"}));
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto pages = Pages(r.Out);
  const int count = static_cast<int>(pages.size()) - 1;
  ASSERT_GE(count, 2) << r.Out;
  EXPECT_EQ(pages[0].at(0), "#pages " + std::to_string(count));
  // Every person once, in the query's order, with the groups' headers and counts between.
  std::vector<std::string> seen;
  for (int i = 1; i <= count; ++i) {
    // "Page N of M" in two passes: the total is known on every page.
    EXPECT_NE(std::find(pages[i].begin(), pages[i].end(),
                        "Page " + std::to_string(i) + " of " + std::to_string(count)),
              pages[i].end())
        << "page " << i;
    for (const std::string& t : pages[i])
      if (t.rfind("Person ", 0) == 0 || t == "Bergen" || t == "Oslo" || t.rfind("People in", 0) == 0)
        seen.push_back(t);
  }
  std::vector<std::string> want = {"Bergen"};
  for (int i = 0; i < 40; ++i) want.push_back("Person " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  want.push_back("People in this city: 40");
  want.push_back("Oslo");
  for (int i = 40; i < 80; ++i) want.push_back("Person " + std::to_string(i));
  want.push_back("People in this city: 40");
  want.push_back("People in all: 80");
  EXPECT_EQ(seen, want);
}

TEST_F(ReportRunToolTest, WritesPreparedFilesExportsAndSelectedPages) {
  const std::string fp3 = (Dir / "people.fp3").string(), pdf = (Dir / "people.pdf").string();
  const std::string text = (Dir / "people.txt").string();
  const TRun first = Run(TemplateArgs({"--output", fp3, "--output", pdf, "--text", text}));
  ASSERT_EQ(first.Code, 0) << first.Err;
  EXPECT_EQ(ReadAll(pdf).rfind("%PDF-", 0), 0u);
  // The prepared file lists the same as the run that wrote it.
  const TRun again = Run({"--prepared", fp3, "--text", "-"});
  ASSERT_EQ(again.Code, 0) << again.Err;
  EXPECT_EQ(again.Out, ReadAll(text));
  // Page selection: only the second page, still counted out of all of them.
  const TRun second = Run({"--prepared", fp3, "--text", "-", "--pages", "2"});
  ASSERT_EQ(second.Code, 0) << second.Err;
  const auto all = Pages(again.Out), one = Pages(second.Out);
  ASSERT_EQ(one.size(), 2u) << second.Out;
  EXPECT_EQ(one[1], all.at(2));
}

TEST_F(ReportRunToolTest, BadInputGetsItsExitCodeAndAOneLineMessage) {
  std::ofstream(Dir / "not-sqlite.db") << "this is not a database";
  const std::string out = (Dir / "x.txt").string();
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {{"--text", "-"}, 2, "usage: report-run"},
      {{(Dir / "missing.do3").string(), "--database", Db, "--sql", PeopleSql, "--text", "-"}, 2, "missing.do3"},
      {{Template, "--database", (Dir / "missing.db").string(), "--sql", PeopleSql, "--text", "-"}, 2, "missing.db"},
      {{Template, "--database", (Dir / "not-sqlite.db").string(), "--sql", PeopleSql, "--text", "-"}, 2,
       "not-sqlite.db"},
      {TemplateArgs({"--text", "-"}, "SELECT * FROM nosuch"), 2, "nosuch"},
      {TemplateArgs({"--text", "-", "--var", "NoSuchVariable=1"}), 2, "NoSuchVariable"},
      {{Template, "--database", Db, "--sql-file", (Dir / "none.sql").string(), "--text", "-"}, 2, "none.sql"},
      {TemplateArgs({"--sql-file", (Dir / "none.sql").string(), "--text", "-"}), 2, "--sql"},
      {TemplateArgs({"--text", "-", "--dataset", "Cities=SELECT * FROM nowhere"}), 2, "nowhere"},
      {TemplateArgs({"--output", (Dir / "x.xyz").string()}), 3, "known: fp3"},
      {TemplateArgs({"--output", (Dir / "no-folder" / "x.pdf").string()}), 3, "no-folder"},
      {{"--prepared", (Dir / "not-sqlite.db").string(), "--text", out}, 1, "not-sqlite.db"},
  };
  for (const Case& c : cases) {
    const TRun r = Run(c.Args);
    std::string args;
    for (const std::string& a : c.Args) args += " " + a;
    EXPECT_EQ(r.Code, c.Code) << args << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << args << "\n" << r.Err;
  }
}

TEST_F(ReportRunToolTest, SuppressedHeadersAndDataOnlyOutputs) {
  const std::string fp3 = (Dir / "people.fp3").string();
  ASSERT_EQ(Run(TemplateArgs({"--output", fp3})).Code, 0);
  auto has = [](const std::vector<std::string>& Page, const std::string& Prefix) {
    return std::any_of(Page.begin(), Page.end(), [&](const std::string& t) { return t.rfind(Prefix, 0) == 0; });
  };
  // Page headers stay on the first page only, page footers on the last only.
  const auto pages = Pages(Run({"--prepared", fp3, "--text", "-", "--suppress-headers"}).Out);
  const size_t last = pages.size() - 1;
  ASSERT_GE(last, 2u);
  for (size_t i = 1; i <= last; ++i) {
    EXPECT_EQ(has(pages[i], "Phone"), i == 1) << "page " << i;
    EXPECT_EQ(has(pages[i], "Page "), i == last) << "page " << i;
  }
  // Data only: the rows without title, headers, footers or summaries.
  const std::string data = Run({"--prepared", fp3, "--text", "-", "--data-only"}).Out;
  EXPECT_NE(data.find("\tPerson 00\n"), std::string::npos);
  EXPECT_NE(data.find("\tPerson 79\n"), std::string::npos);
  for (const char* gone : {"\tPeople\n", "\tPhone\n", "\tPage 1 of", "\tPeople in all"})
    EXPECT_EQ(data.find(gone), std::string::npos) << gone;
}

TEST_F(ReportRunToolTest, VarGivesAReportVariableItsExpression) {
  // The people template with its title taken from a variable.
  frxClassStartup();
  frxEngineStartup();
  {
    TfrxReport report(nullptr);
    report.LoadFromFile(Utf8ToString(Template), true);
    TfrxVariable* v = report.Variables()->Add();
    v->SetName(u"Heading");
    v->SetValue(Variant(String(u"'Everyone'")));
    auto* title = ObjectAs<TfrxMemoView>(report.FindObject(u"TitleMemo"));
    ASSERT_NE(title, nullptr);
    title->SetText(u"[Heading]");
    Template = (Dir / "heading.do3").string();
    report.SaveToFile(Utf8ToString(Template));
  }
  const TRun designed = Run(TemplateArgs({"--text", "-"}));
  ASSERT_EQ(designed.Code, 0) << designed.Err;
  EXPECT_NE(designed.Out.find("\tEveryone\n"), std::string::npos);
  const TRun given = Run(TemplateArgs({"--text", "-", "--var", "Heading='Staff ' + 'list'"}));
  ASSERT_EQ(given.Code, 0) << given.Err;
  EXPECT_NE(given.Out.find("\tStaff list\n"), std::string::npos);
  EXPECT_EQ(given.Out.find("\tEveryone\n"), std::string::npos);
}

TEST_F(ReportRunToolTest, FileCacheGivesTheSameListing) {
  const TRun plain = Run(TemplateArgs({"--text", "-"}));
  const TRun cached = Run(TemplateArgs({"--text", "-", "--file-cache"}));
  ASSERT_EQ(plain.Code, 0) << plain.Err;
  ASSERT_EQ(cached.Code, 0) << cached.Err;
  EXPECT_EQ(cached.Out, plain.Out);
}

TEST_F(ReportRunToolTest, APasswordTemplateOpensOnlyWithItsPasswordAndNeverWaits) {
  // The stored password is scrambled: each character moved down by ten ("secret").
  std::string xml = ReadAll(Template);
  const std::string name = "ReportOptions.Name=\"People\"";
  ASSERT_NE(xml.find(name), std::string::npos);
  xml.replace(xml.find(name), name.size(), name + " ReportOptions.Password=\"i[Yh[j\"");
  Template = (Dir / "locked.do3").string();
  std::ofstream(Template) << xml;
  for (const std::string& wrong : {std::string(), std::string("guess")}) {
    std::vector<std::string> args = TemplateArgs({"--text", "-"});
    if (!wrong.empty()) args.insert(args.end(), {"--password", wrong});
    const TRun r = Run(args);
    EXPECT_EQ(r.Code, 1) << wrong;
    EXPECT_NE(r.Err.find("Invalid password"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  const TRun r = Run(TemplateArgs({"--text", "-", "--password", "secret"}));
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("\tPerson 79\n"), std::string::npos);
}

TEST_F(ReportRunToolTest, CollectedErrorsFailTheRunEvenWhenPagesWereBuilt) {
  // Two of the template's fields are not in the query: pages are built, errors are collected.
  const std::string text = (Dir / "partial.txt").string();
  const TRun r = Run(TemplateArgs({"--text", text}, "SELECT 'Bergen' AS city, 'Ada' AS name, '555' AS phone"));
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("Field not found"), std::string::npos) << r.Err;
  EXPECT_NE(ReadAll(text).find("\tAda\n"), std::string::npos);
}

}  // namespace

#endif
