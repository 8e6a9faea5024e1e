// The report-run tool run as a process over the people example's template and a small
// database made here (text listings, page numbers, prepared files, exports, exit codes), and
// over the report examples in examples/reports with their database, each compared with the
// texts its check query makes SQLite print.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxDialogWindows.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxVariables.h"
#include "tests/CommandOutput.h"
#include "platform/ui/StdCtrls.h"
#include "tests/tools/report-run/frxConfirmDialogs.h"

#if defined(REPORT_RUN) && defined(FENWIC_SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code = -1;
  std::string Out, Err;
};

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
    std::vector<std::string> a{REPORT_RUN};
    a.insert(a.end(), Args.begin(), Args.end());
    return RunCommand(a, 120);
  }
  // Runs the command line Args (program first) with its output, exit code and error output.
  TRun RunCommand(const std::vector<std::string>& Args, int TimeoutSeconds = 300) {
    // A run that waits for input must fail the test, not hang it.
    std::string cmd = "timeout " + std::to_string(TimeoutSeconds);
    for (const std::string& a : Args) cmd += " " + ShellQuote(a);
    const fs::path err = Dir / "stderr.txt";
    cmd += " 2>" + ShellQuote(err.string());
    const TCommandRun run = ::RunCommand(cmd);
    TRun r;
    r.Code = run.Code;
    r.Out = run.Out;
    r.Err = ReadWholeFile(err);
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
  EXPECT_EQ(ReadWholeFile(pdf).rfind("%PDF-", 0), 0u);
  // The prepared file lists the same as the run that wrote it.
  const TRun again = Run({"--prepared", fp3, "--text", "-"});
  ASSERT_EQ(again.Code, 0) << again.Err;
  EXPECT_EQ(again.Out, ReadWholeFile(text));
  // Page selection: only the second page, still counted out of all of them.
  const TRun second = Run({"--prepared", fp3, "--text", "-", "--pages", "2"});
  ASSERT_EQ(second.Code, 0) << second.Err;
  const auto all = Pages(again.Out), one = Pages(second.Out);
  ASSERT_EQ(one.size(), 2u) << second.Out;
  EXPECT_EQ(one[1], all.at(2));
  // A prepared file of selected pages holds only those, with their contents (the total in
  // "Page N of M" is the count of the file's own pages when it is read back).
  const std::string part = (Dir / "part.fp3").string();
  const TRun cut = Run({"--prepared", fp3, "--output", part, "--pages", "2-3"});
  ASSERT_EQ(cut.Code, 0) << cut.Err;
  const auto kept = Pages(Run({"--prepared", part, "--text", "-"}).Out);
  ASSERT_EQ(kept.size(), 3u);
  auto withoutNumbers = [](std::vector<std::string> Texts) {
    Texts.erase(std::remove_if(Texts.begin(), Texts.end(), [](const std::string& t) { return t.rfind("Page ", 0) == 0; }),
                Texts.end());
    return Texts;
  };
  EXPECT_EQ(withoutNumbers(kept[1]), withoutNumbers(all.at(2)));
  EXPECT_EQ(withoutNumbers(kept[2]), withoutNumbers(all.at(3)));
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
  std::string xml = ReadWholeFile(Template);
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
  EXPECT_NE(ReadWholeFile(text).find("\tAda\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The report examples

const std::string ExamplesDir = std::string(FENWIC_SOURCE_DIR) + "/examples/reports/";

class ReportExamplesTest : public ReportRunToolTest {
 protected:
  void SetUp() override {
    ReportRunToolTest::SetUp();
    Db = (Dir / "reports.db").string();
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(Db));
    c.ExecuteDirect(Utf8ToString(ReadWholeFile(ExamplesDir + "reports.sql")));
  }
  // Runs example Name with its query and datasets, no display, the listing to a file.
  TRun RunExample(const std::string& Name, std::vector<std::string> Outputs) {
    std::vector<std::string> a = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                  REPORT_RUN, ExamplesDir + Name + ".do3", "--database", Db, "--sql-file",
                                  ExamplesDir + Name + ".sql"};
    std::ifstream datasets(ExamplesDir + Name + ".datasets");
    for (std::string line; std::getline(datasets, line);)
      if (!line.empty()) a.insert(a.end(), {"--dataset", line});
    a.insert(a.end(), Outputs.begin(), Outputs.end());
    return RunCommand(a);
  }
  // The first column of every row of a query over the example database.
  std::vector<std::string> QueryTexts(const std::string& Sql) {
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(Db));
    std::unique_ptr<TDataSet> q = c.Query(Utf8ToString(Sql));
    std::vector<std::string> out;
    for (q->First(); !q->Eof(); q->Next()) out.push_back(StringToUtf8(q->Fields(0)->AsString()));
    return out;
  }
};

// One listing line: page, X, Y, text.
struct TListed {
  int Page;
  std::string X, Y, Text;
};
std::vector<TListed> Listed(const std::string& Listing) {
  std::vector<TListed> out;
  std::istringstream in(Listing);
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#page ", 0) == 0) {
      page = std::stoi(line.substr(6));
      continue;
    }
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    if (line[0] == '#' || t2 == std::string::npos) continue;
    out.push_back({page, line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  return out;
}

std::string NoSpace(std::string S) {
  S.erase(std::remove_if(S.begin(), S.end(), [](unsigned char c) { return std::isspace(c) != 0; }), S.end());
  size_t pos;
  while ((pos = S.find("\\n")) != std::string::npos) S.erase(pos, 2);
  return S;
}

TEST_F(ReportExamplesTest, EveryExampleListsWhatItsCheckQueryExpectsInOrder) {
  struct Case {
    std::string Name;
    int Pages;  // 0: at least two
    bool PageNumbers;
  };
  const std::vector<Case> cases = {
      {"list-groups", 4, true},   {"master-detail", 4, true},   {"labels", 1, false},
      {"keep-together", 5, true}, {"long-text", 0, true},       {"subreports", 3, true},
      {"print-on-parent", 1, true}, {"crosstab", 2, true},      {"drilldown", 1, true},
      {"pictures", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string fp3 = (Dir / (c.Name + ".fp3")).string(), text = (Dir / (c.Name + ".txt")).string();
    const TRun r = RunExample(c.Name, {"--output", fp3, "--text", text});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::string listing = ReadWholeFile(text);
    const auto pages = Pages(listing);
    const int count = static_cast<int>(pages.size()) - 1;
    if (c.Pages > 0)
      EXPECT_EQ(count, c.Pages);
    else
      EXPECT_GE(count, 2);
    // The texts SQLite expects appear in this order (other texts may stand between them).
    const std::vector<std::string> want = QueryTexts(ReadWholeFile(ExamplesDir + c.Name + ".check.sql"));
    ASSERT_FALSE(want.empty());
    std::vector<std::string> all;
    for (int i = 1; i <= count; ++i) all.insert(all.end(), pages[i].begin(), pages[i].end());
    size_t at = 0;
    for (const std::string& w : want) {
      auto it = std::find(all.begin() + static_cast<std::ptrdiff_t>(at), all.end(), w);
      ASSERT_NE(it, all.end()) << "missing or out of order: " << w;
      at = static_cast<size_t>(it - all.begin()) + 1;
    }
    if (c.PageNumbers)
      for (int i = 1; i <= count; ++i)
        EXPECT_NE(std::find(pages[i].begin(), pages[i].end(),
                            "Page " + std::to_string(i) + " of " + std::to_string(count)),
                  pages[i].end())
            << "page " << i;
    // The prepared file read back lists the same.
    const TRun back = RunCommand({REPORT_RUN, "--prepared", fp3, "--text", "-"});
    ASSERT_EQ(back.Code, 0) << back.Err;
    EXPECT_EQ(back.Out, listing);
  }
}

TEST_F(ReportExamplesTest, SplitPiecesJoinToTheFieldAndGroupsAreKeptTogether) {
  const TRun longText = RunExample("long-text", {"--text", "-"});
  ASSERT_EQ(longText.Code, 0) << longText.Err;
  // The description pieces stand 20 units right of the headings, one per page it spans.
  std::string joined;
  std::set<int> onPages;
  bool inCabinet = false;
  for (const TListed& l : Listed(longText.Out)) {
    if (l.Text.rfind("Product: ", 0) == 0) inCabinet = l.Text == "Product: Cabinet";
    if (inCabinet && l.X == "57.80") {
      joined += l.Text;
      onPages.insert(l.Page);
    }
  }
  EXPECT_GE(onPages.size(), 2u);
  const std::vector<std::string> field = QueryTexts("SELECT description FROM products WHERE name = 'Cabinet'");
  ASSERT_EQ(field.size(), 1u);
  EXPECT_EQ(NoSpace(joined), NoSpace(field[0]));

  // Each order's heading and total stand on the same page.
  const TRun kept = RunExample("keep-together", {"--text", "-"});
  ASSERT_EQ(kept.Code, 0) << kept.Err;
  int headingPage = 0, groups = 0;
  for (const TListed& l : Listed(kept.Out)) {
    if (l.Text.rfind("Order ", 0) == 0) headingPage = l.Page;
    if (l.Text.rfind("Sum: ", 0) == 0) {
      EXPECT_EQ(l.Page, headingPage) << l.Text;
      ++groups;
    }
  }
  EXPECT_EQ(groups, 24);
}

TEST_F(ReportExamplesTest, OutputGoesOnBelowTheLongerSubreportAndCrossTablesBreakAcross) {
  const TRun subs = RunExample("subreports", {"--text", "-"});
  ASSERT_EQ(subs.Code, 0) << subs.Err;
  const std::vector<TListed> s = Listed(subs.Out);
  auto find = [](const std::vector<TListed>& L, const std::string& Text) {
    return std::find_if(L.begin(), L.end(), [&](const TListed& l) { return l.Text == Text; });
  };
  auto lastLine = find(s, "Line 150: Anchor bolt"), end = find(s, "End of the lists");
  ASSERT_NE(lastLine, s.end());
  ASSERT_NE(end, s.end());
  EXPECT_EQ(end->Page, lastLine->Page);
  EXPECT_GT(std::stod(end->Y), std::stod(lastLine->Y));
  // The short list stays on the first page, beside the start of the long one.
  EXPECT_EQ(find(s, "Hughes")->Page, 1);
  EXPECT_EQ(find(s, "Adams")->Y, find(s, "Line 1: Floor tile")->Y);

  // The cross table: six products by twelve months and their totals; the width runs out
  // after July, so August goes on a second page that repeats the caption column.
  const TRun cross = RunExample("crosstab", {"--text", "-"});
  ASSERT_EQ(cross.Code, 0) << cross.Err;
  const std::vector<TListed> c = Listed(cross.Out);
  std::map<int, std::vector<std::string>> headings;
  size_t cells = 0;
  std::set<std::string> rowY;
  for (const TListed& l : c) {
    if (l.Y == c[1].Y) headings[l.Page].push_back(l.Text);  // the heading row
    const bool number = !l.Text.empty() && std::all_of(l.Text.begin(), l.Text.end(), ::isdigit);
    if (number) {
      ++cells;
      rowY.insert(std::to_string(l.Page) + ":" + l.Y);
    }
  }
  EXPECT_EQ(headings[1], (std::vector<std::string>{"Product", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul"}));
  EXPECT_EQ(headings[2], (std::vector<std::string>{"Product", "Aug", "Sep", "Oct", "Nov", "Dec", "Total"}));
  EXPECT_EQ(cells, 6u * 12u + 6u);
  EXPECT_EQ(rowY.size(), 12u) << "six rows on each page, at the same heights";
}

// ---------------------------------------------------------------------------------------
// Dialog pages: the tool's answer, in process (no dialog control class of the library itself
// exists, so a test control stands for one, registered so that a template holding it loads)

}  // namespace

class TfrxTestEditControl : public TfrxDialogControl {
  FENWIC_CLASS(TfrxTestEditControl, TfrxDialogControl)
 public:
  explicit TfrxTestEditControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TEdit(nullptr)));
  }
  String Text() const { return Control()->Text(); }
  void SetText(const String& V) { Control()->SetText(V); }
};
FENWIC_PUBLISHED(TfrxTestEditControl, TfrxDialogControl) {
  P.Prop(u"Text", &TfrxTestEditControl::Text, &TfrxTestEditControl::SetText);
}

namespace {

class ReportRunDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    RegisterClass(TfrxTestEditControl::StaticClass());
    Dir = fs::temp_directory_path() / ("fenwic-reportrun-dialogs-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // A template saved to a file: dialog pages Empty (no control), Hidden (invisible, with a
  // control) and Ask (a control holding "designed"), then a report page with a title.
  String SaveTemplate() {
    TfrxReport r(nullptr);
    r.SetName(u"Report1");
    auto dialog = [&](const String& Name, bool Control, bool Visible) {
      auto* d = new TfrxDialogPage(&r);
      d->SetName(Name);
      d->SetVisible(Visible);
      if (Control) {
        auto* e = new TfrxTestEditControl(d);
        e->SetName(Name + u"Edit");
        e->SetBounds(8, 8, 120, 21);
        e->SetText(u"designed");
      }
    };
    dialog(u"Empty", false, true);
    dialog(u"Hidden", true, false);
    dialog(u"Ask", true, true);
    auto* page = new TfrxReportPage(&r);
    page->SetName(u"Page1");
    auto* title = new TfrxReportTitle(page);
    title->SetName(u"ReportTitle1");
    title->SetBounds(0, 0, 300, 20);
    auto* memo = new TfrxMemoView(title);
    memo->SetName(u"Memo1");
    memo->SetBounds(0, 0, 200, 20);
    memo->SetText(u"Title");
    const String file = Utf8ToString((Dir / "dialogs.do3").string());
    r.SaveToFile(file);
    return file;
  }
  fs::path Dir;
};

TEST_F(ReportRunDialogTest, ShownDialogPagesAreConfirmedWithTheirDesignedValuesAndANote) {
  TfrxReport report(nullptr);
  report.EngineOptions()->SetSilentMode(true);
  report.SetShowProgress(false);
  report.LoadFromFile(SaveTemplate(), true);
  ASSERT_EQ(report.Errors()->Count(), 0) << StringToUtf8(report.Errors()->Text());
  ASSERT_NE(ObjectAs<TfrxTestEditControl>(report.FindObject(u"AskEdit")), nullptr)
      << "the test control is read back from the template";

  frxConfirmDialogPages(report);
  // What each confirmed page holds when the engine goes on (the run reloads the template
  // after it, so the pages are looked at here).
  std::vector<std::string> seen;
  TfrxRunDialogEvent confirm = report.Engine()->OnRunDialog;
  report.Engine()->OnRunDialog = [&](TfrxDialogPage* Page) {
    confirm(Page);
    auto* edit = ObjectAs<TfrxTestEditControl>(report.FindObject(Page->Name() + u"Edit"));
    seen.push_back(StringToUtf8(Page->Name()) + " " + std::to_string(Page->ModalResult()) + " " +
                   (edit ? StringToUtf8(edit->Text()) : std::string("-")) + " " +
                   (Page->DialogForm()->Visible() ? "shown" : "hidden"));
  };
  ::testing::internal::CaptureStderr();
  const bool prepared = report.PrepareReport(true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(prepared) << StringToUtf8(report.Errors()->Text());
  // One note, for the one page that would have been shown; the page without controls and
  // the invisible one are passed over as in an interactive run. No window is shown.
  EXPECT_EQ(err, "report-run: dialog page Ask taken as confirmed with its designed values\n");
  EXPECT_EQ(seen, std::vector<std::string>{"Ask " + std::to_string(mrOk) + " designed hidden"});
  EXPECT_EQ(report.PreviewPages()->Count(), 1);

  // A second run notes the page again.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(report.PrepareReport(true));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), err);
}

}  // namespace

#endif

TEST_F(ReportExamplesTest, ThePreviewWindowReportsThePageAndZoomItClosedAt) {
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Out, Err;
  };
  const std::vector<Case> cases = {
      {{"--preview", "--page", "2", "--zoom", "150%", "--close-after", "300"}, 0, "page=2 zoom=1.5\n", ""},
      {{"--preview", "--page", "99", "--zoom", "2", "--close-after", "300"}, 0, "page=4 zoom=2\n", ""},
      {{"--preview", "--find", "Lyon", "--outline", "--thumbnails", "--close-after", "300"}, 0, "page=1 zoom=1\n", ""},
      {{"--page", "2"}, 2, "", "preview options need --preview"},
      {{"--preview", "--zoom", "abc"}, 2, "", "--zoom abc"},
      {{"--preview", "--zoom", "-1"}, 2, "", "above 0"},
  };
  for (const Case& c : cases) {
    const TRun r = RunExample("list-groups", c.Args);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    if (c.Code == 0) EXPECT_EQ(r.Out, c.Out);
    if (!c.Err.empty()) EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
  // Page width: the zoom the window's width gives.
  const TRun r = RunExample("list-groups", {"--preview", "--zoom", "page-width", "--close-after", "300"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("page=1 zoom=", 0), 0u) << r.Out;
  EXPECT_NE(r.Out, "page=1 zoom=1\n");
}
