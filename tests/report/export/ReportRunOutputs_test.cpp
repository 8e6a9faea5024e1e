// report-run as a process, as a user runs it: an export that cannot be written (a full disk, a
// folder without write permission, a missing folder) ends the run with exit code 3 and the
// cause on standard error, and leaves the folder as it was; a display that does not open is no
// reason to stop a run; and under the settings of many locales the spreadsheets hold the
// report's values as numbers that LibreOffice sums.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/CommandOutput.h"
#include "tests/report/export/ExportTestKit.h"

#if defined(REPORT_RUN)

using namespace exporttest;

namespace {

namespace fs = std::filesystem;

// A list of amounts shown with two decimals, of whole numbers and of large amounts shown with
// thousands separators: the display formats have no separators of their own, so the user's
// settings choose them (a comma for decimals and a point for thousands under German settings).
const char* const kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.15" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" PaperHeight="297" PaperSize="9" PaperWidth="210">
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="0" Width="718" DataSetName="Report">
      <TfrxMemoView Name="Name" Left="0" Top="0" Width="200" Height="18" Text="[Report.&#34;name&#34;]"/>
      <TfrxMemoView Name="Amount" Left="220" Top="0" Width="120" Height="18" DisplayFormat.FormatStr="%2.2f" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[Report.&#34;amount&#34;]"/>
      <TfrxMemoView Name="Count" Left="360" Top="0" Width="100" Height="18" DisplayFormat.FormatStr="%d" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[Report.&#34;qty&#34;]"/>
      <TfrxMemoView Name="Big" Left="480" Top="0" Width="200" Height="18" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" HAlign="haRight" Text="[Report.&#34;big&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// The run's output without the toolkit's own notes about the machine ("QStandardPaths: ...").
TCommandRun WithoutToolkitNotes(TCommandRun R) {
  std::string kept;
  std::istringstream lines(R.Out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("QStandardPaths:", 0) != 0) kept += line + "\n";
  R.Out = kept;
  return R;
}

class ReportRunOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(Dir.Path.c_str(), 0755);
    Template = Dir.Str("list.do3");
    std::ofstream(Template) << kTemplate;
    Db = Dir.Str("list.db");
    TSQLConnection c;
    c.Params()->Add(u"Database=" + Utf8ToString(Db));
    c.ExecuteDirect(u"CREATE TABLE t (name TEXT, amount REAL, qty INTEGER, big REAL);"
                    u"INSERT INTO t VALUES ('a', 1.5, 3, 1234567.125), ('b', 2.25, 4, 2500000),"
                    u" ('c', 1234.75, 10, 0.5), ('d', 0.125, 1, 98765.4321)");
    c.Close();
    ::chmod(Template.c_str(), 0644);
    ::chmod(Db.c_str(), 0644);
    Out = Dir.Path / "out";
    fs::create_directories(Out);
  }
  // report-run over the list into Output, with Env (NAME=value words) before it; its
  // standard error comes with the output.
  TCommandRun Run(const std::string& Output, const std::string& Env = std::string(), const std::string& Prefix = std::string()) {
    return WithoutToolkitNotes(RunCommand("env -u QT_QPA_PLATFORM " + Env + " " + Prefix + " " + ShellQuote(REPORT_RUN) +
                                          " " + ShellQuote(Template) + " --database " + ShellQuote(Db) +
                                          " --sql 'SELECT name, amount, qty, big FROM t ORDER BY name' --output " +
                                          ShellQuote(Output) + " 2>&1"));
  }
  std::vector<std::string> Names(const fs::path& Folder) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(Folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  TempDir Dir;
  std::string Template, Db;
  fs::path Out;
};

const char* const kExtensions[] = {"xls", "ods", "odt", "rtf", "html", "pdf", "jpg", "tif"};

// A full disk and a folder without write permission, made by the run's own test seam (they
// need no mount and no other user): exit 3, the cause on standard error, the old file kept.
TEST_F(ReportRunOutputs, AnOutputThatCannotBeWrittenEndsTheRunWithItsCause) {
  const struct {
    const char* Fault;
    const char* Cause;
  } faults[] = {{"write:ENOSPC", "the disk is full"}, {"create:EACCES", "you may not write in this folder"}};
  std::vector<std::string> cmds;
  std::vector<std::string> files;
  for (const auto& fault : faults)
    for (const char* ext : kExtensions) {
      const fs::path folder = Out / (std::string(ext) + "-" + std::to_string(files.size()));
      fs::create_directories(folder);
      const std::string file = (folder / (std::string("list.") + ext)).string();
      std::ofstream(file) << "old";
      files.push_back(file);
      cmds.push_back("env -u QT_QPA_PLATFORM REPORT_RUN_WRITE_FAULT=" + std::string(fault.Fault) + ":" +
                     ShellQuote(folder.string()) + " " + ShellQuote(REPORT_RUN) + " " + ShellQuote(Template) +
                     " --database " + ShellQuote(Db) + " --sql 'SELECT name, amount, qty, big FROM t' --output " +
                     ShellQuote(file) + " 2>&1");
    }
  std::vector<TCommandRun> runs = RunCommandsSideBySide(cmds);
  for (TCommandRun& r : runs) r = WithoutToolkitNotes(r);
  size_t i = 0;
  for (const auto& fault : faults)
    for (const char* ext : kExtensions) {
      SCOPED_TRACE(std::string(ext) + ", " + fault.Fault);
      const std::string& file = files[i];
      const TCommandRun& r = runs[i++];
      EXPECT_EQ(r.Code, 3) << r.Out;
      const std::string folder = fs::path(file).parent_path().string();
      EXPECT_EQ(r.Out.rfind("report-run: Cannot write \"" + folder + "/", 0), 0u) << r.Out;
      EXPECT_NE(r.Out.find(std::string("\": ") + fault.Cause + ".\n"), std::string::npos) << r.Out;
      EXPECT_EQ(r.Out.find("Stream write error"), std::string::npos) << r.Out;
      EXPECT_EQ(r.Out.find("OLE error"), std::string::npos) << r.Out;
      EXPECT_EQ(ReadFile(file), "old");
      EXPECT_EQ(Names(folder), std::vector<std::string>{fs::path(file).filename().string()});
    }
}

TEST_F(ReportRunOutputs, AMissingFolderIsNamed) {
  const std::string file = (Out / "missing" / "list.ods").string();
  const TCommandRun r = Run(file);
  EXPECT_EQ(r.Code, 3) << r.Out;
  EXPECT_EQ(r.Out, "report-run: Cannot write \"" + file + "\": the folder does not exist.\n");
  EXPECT_FALSE(fs::exists(Out / "missing"));
}

// The real things where this machine has them: a folder the user may not write (the run as
// the user nobody when the tests run as the administrator, who may write anywhere) and a disk
// that is full (a small file system in memory).
TEST_F(ReportRunOutputs, ARealReadOnlyFolderAndARealFullDisk) {
  const fs::path locked = Out / "locked";
  fs::create_directories(locked);
  // The old file itself may be written: it is the folder that may not.
  std::ofstream((locked / "list.xls").string()) << "old";
  ::chmod((locked / "list.xls").c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  ::chmod(Out.c_str(), 0755);
  std::string prefix;
  if (::geteuid() == 0) {
    // Every folder on the way to the program must let nobody through.
    if (RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " + ShellQuote(REPORT_RUN)).Code != 0)
      GTEST_SKIP() << "the user nobody cannot run " << REPORT_RUN
                   << " here; the folder without write permission is checked through the injected failure";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const std::string env = "HOME=" + ShellQuote(Dir.Str("")) + " XDG_CONFIG_HOME=" + ShellQuote(Dir.Str("")) +
                          " XDG_CACHE_HOME=" + ShellQuote(Dir.Str("")) + " ASAN_OPTIONS=detect_leaks=0";
  ::chmod(Dir.Path.c_str(), 0777);
  const TCommandRun r = Run((locked / "list.xls").string(), env, prefix);
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(r.Code, 3) << r.Out;
  EXPECT_NE(r.Out.find("report-run: Cannot write \"" + (locked / "list.xls").string() +
                       "\": you may not write in this folder.\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(ReadFile((locked / "list.xls").string()), "old");
  EXPECT_EQ(Names(locked), std::vector<std::string>{"list.xls"});

  const fs::path small = Out / "small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no file system can be mounted here (" << std::strerror(errno)
                 << "); the full disk is checked through the injected failure";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{small.string()};
  // All the room taken.
  {
    std::ofstream filler((small / "filler").string());
    const std::string block(1024, 'f');
    for (int i = 0; i < 256 && filler.write(block.data(), std::streamsize(block.size())) && filler.flush(); ++i) {
    }
  }
  for (const char* ext : {"pdf", "ods", "html"}) {
    SCOPED_TRACE(ext);
    const std::string file = (small / (std::string("list.") + ext)).string();
    const TCommandRun full = Run(file);
    EXPECT_EQ(full.Code, 3) << full.Out;
    EXPECT_EQ(full.Out.rfind("report-run: Cannot write \"" + small.string() + "/", 0), 0u) << full.Out;
    EXPECT_NE(full.Out.find("\": the disk is full.\n"), std::string::npos) << full.Out;
    EXPECT_EQ(Names(small), std::vector<std::string>{"filler"});
  }
}

// No display is needed for a run: neither without DISPLAY nor with one that names a display
// that does not exist (the toolkit would end the program there).
TEST_F(ReportRunOutputs, ADisplayThatDoesNotOpenIsNoReasonToStop) {
  for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY", "-u WAYLAND_DISPLAY DISPLAY=:4093"}) {
    SCOPED_TRACE(env);
    const std::string file = (Out / "list.pdf").string();
    fs::remove(file);
    const TCommandRun r = Run(file, env);
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(ReadFile(file).substr(0, 5), "%PDF-");
  }
}

// Under each locale's settings the amounts show that locale's separators ("1,50" and
// "1.234.567,13" under German settings, "1’234’567.13" under Swiss German ones): the workbook
// and the OpenDocument sheet hold the values the report was given as numbers (LibreOffice sums
// each column to the total of the values, 0.125 shown as "0,13" counting 0.125), and the
// workbook's own layout numbers (row heights, margins) are written with a point.
TEST_F(ReportRunOutputs, NumbersAreNumbersUnderEveryLocale) {
  // The name for LANG and the name locale -a lists.
  const std::pair<const char*, const char*> locales[] = {
      {"C", "C"},
      {"en_US.UTF-8", "en_US.utf8"},
      {"de_DE.UTF-8", "de_DE.utf8"},
      {"fr_FR.UTF-8", "fr_FR.utf8"},
      {"ru_RU.UTF-8", "ru_RU.utf8"},
      {"tr_TR.UTF-8", "tr_TR.utf8"},
      {"de_CH.UTF-8", "de_CH.utf8"},  // thousands with an apostrophe
      {"hi_IN", "hi_IN"},             // grouped in twos above the thousands by its own rules
  };
  const std::string installed = RunCommand("locale -a").Out;
  for (const auto& [lang, listed] : locales)
    if (("\n" + installed).find("\n" + std::string(listed) + "\n") == std::string::npos)
      GTEST_SKIP() << "the locale " << lang << " is not installed (Debian package locales-all)";
  std::vector<std::string> sheets, cmds;
  for (const auto& [lang, listed] : locales)
    for (const char* ext : {"xls", "ods"}) {
      const std::string stem = std::string(listed).substr(0, std::string(listed).find('.'));
      sheets.push_back((Out / (stem + "-" + ext + "." + ext)).string());
      cmds.push_back("env -u QT_QPA_PLATFORM LANG=" + std::string(lang) + " LC_ALL=" + lang + " " +
                     ShellQuote(REPORT_RUN) + " " + ShellQuote(Template) + " --database " + ShellQuote(Db) +
                     " --sql 'SELECT name, amount, qty, big FROM t ORDER BY name' --output " +
                     ShellQuote(sheets.back()) + " 2>&1");
    }
  const std::vector<TCommandRun> runs = RunCommandsSideBySide(cmds, 2);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(sheets[i]);
    const TCommandRun r = WithoutToolkitNotes(runs[i]);
    ASSERT_EQ(r.Code, 0) << r.Out;
    if (fs::path(sheets[i]).extension() != ".xls") continue;
    // The workbook's own numbers: no "ht=\"14,25\"" or "header=\"0,3\"".
    const TCommandRun xml = RunCommand("unzip -p " + ShellQuote(sheets[i]) + " xl/worksheets/sheet1.xml");
    EXPECT_EQ(xml.Code, 0);
    for (const char* attr : {" ht=\"", " header=\"", " left=\"", " width=\""}) {
      for (size_t at = xml.Out.find(attr); at != std::string::npos; at = xml.Out.find(attr, at + 1)) {
        const size_t start = at + std::strlen(attr), end = xml.Out.find('"', start);
        EXPECT_EQ(xml.Out.substr(start, end - start).find(','), std::string::npos) << attr << xml.Out.substr(start, end - start);
      }
    }
  }
  // LibreOffice's values, tab-separated, every text cell in quotes: a number cell is
  // written unquoted with its value's digits (in the cell's language, so "1,5" under German
  // settings, and without grouping), a text cell ("1,50" as shown) in quotes.
  TempDir csv;
  const ReaderResult read =
      ConvertByLibreOffice(csv, "csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,true,true,false,false", sheets);
  ASSERT_EQ(read.ExitCode, 0) << read.Output;
  for (const std::string& sheet : sheets) {
    SCOPED_TRACE(sheet);
    std::ifstream f(csv.Str(fs::path(sheet).stem().string() + ".csv"));
    ASSERT_TRUE(f) << read.Output;
    double sums[3] = {0, 0, 0};
    int rows = 0;
    std::string line;
    while (std::getline(f, line)) {
      std::vector<std::string> cells;
      std::stringstream s(line);
      for (std::string c; std::getline(s, c, '\t');)
        if (!c.empty()) cells.push_back(c);
      if (cells.empty()) continue;
      ASSERT_EQ(cells.size(), 4u) << line;
      EXPECT_EQ(cells[0].front(), '"') << "the name is a text: " << line;
      for (size_t k = 0; k < 3; ++k) {
        std::string number = cells[k + 1];
        EXPECT_NE(number.front(), '"') << "a number cell, not a text: " << line;
        std::replace(number.begin(), number.end(), ',', '.');
        double value = 0;
        EXPECT_TRUE(ReadPointNumber(number, value)) << line;
        sums[k] += value;
      }
      ++rows;
    }
    EXPECT_EQ(rows, 4);
    EXPECT_NEAR(sums[0], 1238.625, 1e-9);
    EXPECT_EQ(sums[1], 18);
    EXPECT_NEAR(sums[2], 3833333.0571, 1e-6);
  }
}

}  // namespace

#endif
