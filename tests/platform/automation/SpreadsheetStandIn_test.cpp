// The stand-in spreadsheet program: its addresses, its object model driven by late-bound
// calls as scripts and the exports drive it, its checks of bad input, the desktop opening of
// the saved file, and the workbook it writes read back by LibreOffice.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "tests/TestText.h"

namespace {

// These tests drive a spreadsheet automation object through late-bound gets, puts and calls, then
// judge the outcome by three routes: the in-memory book behind the session, the session's call
// log, and the saved file as LibreOffice converts it. The fixture installs an observer and a shell
// handler, so creating an application fills Session and files handed to the desktop land in
// Opened. NewSheet therefore has to run before anything reads Session or Sheet(). The address and
// number format tests need no application and call the parsing functions directly. File tests work
// in a temporary directory that is removed with its object.
struct TTemp {
  TTemp() {
    static int serial = 0;
    // The process id keeps parallel test runs apart and the serial keeps several objects of one
    // process apart, so the first directory of process 812 ends in "-812-1".
    Path = std::filesystem::temp_directory_path() /
           ("fenwic-sheet-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(Path);
  }
  ~TTemp() {
    std::error_code ec;
    // The overload with an error code is used because a destructor must not throw; a directory
    // that cannot be removed is left behind silently.
    std::filesystem::remove_all(Path, ec);
  }
  std::string Str(const std::string& Name) const { return (Path / Name).string(); }
  String File(const std::string& Name) const { return Utf8ToString(Str(Name)); }
  std::filesystem::path Path;
};

std::string ReadText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  // The empty braces build the end-of-stream iterator. A file that cannot be opened reads as an
  // empty string, so callers notice it only through their checks on the text.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Converts File with LibreOffice (private profile) into Dir; answers the converted file's text.
std::string Convert(const std::string& File, const std::string& Filter, const std::string& Dir,
                    const std::string& OutName) {
  // The shell lookup answers non-zero when the program is absent. The failure is recorded without
  // leaving the test, and the empty result makes the caller's text searches fail as well.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "soffice is not installed (Debian package libreoffice-calc-nogui)";
    return std::string();
  }
  // A profile inside the output directory keeps the conversion from sharing settings or a lock
  // with a LibreOffice the user has running, and it goes away with the temporary directory.
  const std::string profile = Dir + "/lo-profile";
  // The time limit ends a hung conversion after 180 seconds with a non-zero status. The quotes are
  // needed because the CSV filter name contains spaces, and the error stream is merged so that a
  // failure can show it.
  const std::string cmd = "timeout 180 soffice -env:UserInstallation=file://" + profile +
                          " --headless --convert-to '" + Filter + "' --outdir '" + Dir + "' '" + File + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while (p && (n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // The output has been read to its end by now, so the child cannot block on a full pipe while it
  // is waited for. If the pipe never opened, -1 makes the check below fail.
  const int status = p ? ::pclose(p) : -1;
  EXPECT_EQ(status, 0) << out;
  // The caller names the result because LibreOffice derives it from the input: book.xls becomes
  // book.csv or book.fods in the output directory.
  return ReadText(Dir + "/" + OutName);
}

// Records the sessions of new applications (with the call log on) and the files handed to
// the desktop.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both separators are process-wide settings. Fixing them keeps number texts and address lists
    // such as "A1:B1,C2" independent of the machine's locale.
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ListSeparator = u',';
    // Logging is switched on while the application is being created, so the very first call on it
    // is already recorded. Session holds the newest application's session, and this shared
    // reference keeps it readable after the application itself has been released.
    FPrevObserver = SetSpreadsheetObserver([this](const std::shared_ptr<TSpreadsheetSession>& S) {
      S->LogCalls = true;
      Session = S;
    });
    // Answering true reports the target as opened, so the code under test carries on as if the
    // desktop had taken the file.
    FPrevShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
  }
  void TearDown() override {
    // Both callbacks capture this fixture, so they have to be replaced before it is destroyed, or
    // the next application would call into a dead object.
    SetSpreadsheetObserver(FPrevObserver);
    SetShellOpenHandler(FPrevShell);
    // The slot holds a plain pointer to a bitmap local to a test. Emptying it keeps a later test
    // from pasting a destroyed bitmap, and the test that pastes from an empty slot relies on it.
    SetSpreadsheetPicture(nullptr);
  }

  // A new application with a workbook; answers its first worksheet.
  Variant NewSheet() {
    // The observer runs inside this call, so Session is set when it returns. A second NewSheet in
    // one test lets go of the previous application here and of its workbook in the next statement.
    App = CreateOleObject(u"Excel.Application");
    Book = VarDispInvoke(VarDispGet(App, u"Workbooks"), u"Add");
    return VarDispGet(Book, u"Worksheets", {Variant(1)});
  }
  Variant Range(const Variant& Sheet, const String& Address) { return VarDispGet(Sheet, u"Range", {Address}); }
  // Usable only after NewSheet and before Quit, since Quit resets the session's book pointer.
  TSpreadsheetBook& Sheet() { return *Session->Book; }

  Variant App, Book;
  std::shared_ptr<TSpreadsheetSession> Session;
  std::vector<std::string> Opened;

 private:
  TSpreadsheetObserver FPrevObserver;
  TShellOpenHandler FPrevShell;
};

// ---- addresses

TEST(SpreadsheetAddress, NamesAndParsing) {
  // Column letters count in base 26 without a zero digit, so Z (26) is followed by AA (27). The
  // last column is X=24, F=6, D=4: 24*676 + 6*26 + 4 = 16384.
  EXPECT_EQ(U8(SheetColumnName(1)), "A");
  EXPECT_EQ(U8(SheetColumnName(26)), "Z");
  EXPECT_EQ(U8(SheetColumnName(27)), "AA");
  EXPECT_EQ(U8(SheetColumnName(702)), "ZZ");
  EXPECT_EQ(U8(SheetColumnName(703)), "AAA");
  EXPECT_EQ(U8(SheetColumnName(16384)), "XFD");

  const struct {
    const char16_t* In;
    const char* Out;  // areas as "c1,r1,c2,r2;..."
  } good[] = {
      {u"B7", "2,7,2,7"},
      {u"a1:a5", "1,1,1,5"},
      {u"$C$3", "3,3,3,3"},
      {u"D4:B2", "2,2,4,4"},
      {u" A1 : B2 , C3;D4", "1,1,2,2;3,3,3,3;4,4,4,4"},
      {u"A1|B2", "1,1,1,1;2,2,2,2"},  // the list separator of the locale
      {u"XFD1048576", "16384,1048576,16384,1048576"},
  };
  // Each case passes '|' as the locale's separator, yet commas and semicolons still split the
  // list: " A1 : B2 , C3;D4" gives three areas. Corners come back sorted, so D4:B2 reads as
  // columns 2 to 4 and rows 2 to 4.
  for (const auto& c : good) {
    std::string got;
    for (const TSheetArea& a : ParseSheetAddress(c.In, u'|'))
      got += (got.empty() ? "" : ";") + std::to_string(a.Col1) + "," + std::to_string(a.Row1) + "," +
             std::to_string(a.Col2) + "," + std::to_string(a.Row2);
    EXPECT_EQ(got, c.Out) << U8(c.In);
  }
  // Several of these miss a limit by one: XFE is column 16385 and A1048577 is one row past the
  // last. The long row number would overflow a 32-bit integer and must still end in the error
  // rather than wrap to a valid row.
  for (const char16_t* bad : {u"", u"A", u"1", u"A0", u"XFE1", u"A1048577", u"AAAA1", u"A1:", u"A1,,B2", u"A1 B2",
                              u"A1:B2:C3", u"=A1", u"A-1", u"A99999999999"}) {
    EXPECT_THROW(ParseSheetAddress(bad, u','), ESpreadsheetError) << U8(bad);
  }
}

// The file's notation has "," for groups and "." for decimals whatever the report used. A lone
// comma counts as the decimal sign even with three digits after it, so "0,000" becomes "0.000" and
// not a grouped number, while "# # #0" has groups only and gains no decimals.
TEST(SpreadsheetNumberFormat, ReportSeparatorsBecomeTheFilesNotation) {
  const struct {
    const char16_t* In;
    const char* Out;
  } cases[] = {
      {u"# # #0,00", "#,##0.00"},   // blank groups, "," decimal
      {u"# # #0", "#,##0"},
      {u"#,# #0.00", "#,##0.00"},   // "," groups, "." decimal
      {u"#.# #0,000", "#,##0.000"}, // "." groups, "," decimal
      {u"#\u00A0# #0,0", "#,##0.0"}, // a no-break space groups too
      {u"0,000", "0.000"},
      {u"#.##", "#.##"},
      {u"0", "0"},
      {u"0.00%", "0.00%"},          // not made of placeholders and separators: kept
      {u"dd.mm.yyyy", "dd.mm.yyyy"},
      {u"General", "General"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(SheetFileNumberFormat(c.In)), c.Out) << U8(c.In);
}

// ---- the object model

TEST_F(StandIn, IsRegisteredAndLogsTheCallsInOrder) {
  // The lower-case spelling, against the mixed case in NewSheet, shows that the program name is
  // looked up without regard to case.
  EXPECT_TRUE(IsProgIDRegistered(u"excel.application"));
  Variant sheet = NewSheet();
  ASSERT_TRUE(Session);
  VarDispPut(VarDispGet(App, u"Application"), u"ScreenUpdating", {}, false);
  VarDispPut(Range(sheet, u"A1"), u"Value", {}, 5);
  VarDispInvoke(Range(sheet, u"A1"), u"Select");
  EXPECT_FALSE(Session->ScreenUpdating);
  // The first three entries come from NewSheet. An object is fetched before the member is used on
  // it, so each Range get stands ahead of its put or call; text arguments are logged in quotes and
  // booleans as words.
  const std::vector<std::string> expected = {
      "get Application.Workbooks",       "call Workbooks.Add",
      "get Workbook.Worksheets(1)",      "get Application.Application",
      "put Application.ScreenUpdating := False", "get Worksheet.Range(\"A1\")",
      "put Range.Value := 5",            "get Worksheet.Range(\"A1\")",
      "call Range.Select",
  };
  std::vector<std::string> log;
  for (const String& l : Session->Log) log.push_back(U8(l));
  EXPECT_EQ(log, expected);
}

TEST_F(StandIn, ValuesStylesFormatsBordersAndMerges) {
  Variant sheet = NewSheet();
  // Values from an array with lower bounds of 0 and 5: numbers, numeric texts, texts that
  // look like formulas, quoted texts.
  Variant a = VarArrayCreate({0, 1, 5, 7}, varVariant);
  // Elements are placed by their distance from the lower bounds, so {0, 5} lands in A1 and {1, 7}
  // in C2.
  a.PutElement({0, 5}, 1.5);
  a.PutElement({0, 6}, u"42");
  a.PutElement({0, 7}, u"=SUM(A1:A2)");
  // A leading apostrophe marks the value as text and is dropped: the cell keeps "007" with its
  // zeros, where "42" without one turns into a number.
  a.PutElement({1, 5}, u"'007");
  a.PutElement({1, 6}, true);
  a.PutElement({1, 7}, u"plain");
  // Cells takes row then column, so the corners are A1 and C2. The book's GetValue and FindCell
  // take column then row, so GetValue(3, 1) below is C1.
  VarDispPut(VarDispGet(sheet, u"Range", {VarDispGet(sheet, u"Cells", {1, 1}), VarDispGet(sheet, u"Cells", {2, 3})}),
             u"Value", {}, a);
  EXPECT_EQ(Sheet().GetValue(1, 1).AsDouble(), 1.5);
  EXPECT_EQ(Sheet().GetValue(2, 1).AsDouble(), 42);
  EXPECT_EQ(U8(Sheet().GetValue(3, 1).AsString()), "=SUM(A1:A2)");
  EXPECT_EQ(U8(Sheet().GetValue(1, 2).AsString()), "007");
  EXPECT_EQ(Sheet().GetValue(2, 2).AsDouble(), 1);
  EXPECT_EQ(U8(VarDispGet(Range(sheet, u"C2"), u"Value").AsString()), "plain");

  // A named style on a list of ranges; borders of a range's edges.
  Variant style = VarDispInvoke(VarDispGet(VarDispGet(App, u"ActiveWorkbook"), u"Styles"), u"Add", {u"S0"});
  VarDispPut(VarDispGet(style, u"Font"), u"Bold", {}, true);
  VarDispPut(VarDispGet(style, u"Interior"), u"Color", {}, 0x1FFFFFFF);  // outside RGB: no fill
  VarDispPut(Range(sheet, u"A1:B1,C2"), u"Style", {}, u"S0");
  // A cell stores the value FindStyle answers for the name, so B1 and C2, from two different areas
  // of the list, must refer to the same style.
  EXPECT_EQ(Sheet().FindCell(2, 1)->Style, Sheet().FindStyle(u"S0"));
  EXPECT_EQ(Sheet().FindCell(3, 2)->Style, Sheet().FindStyle(u"S0"));
  EXPECT_EQ(Sheet().Style(Sheet().FindStyle(u"S0")).Fill, -1);
  EXPECT_THROW(VarDispPut(Range(sheet, u"A1"), u"Style", {}, u"Missing"), EOleException);
  // Item 7 is the left edge of the whole range, not of each cell. In B2:C3 only column B gets the
  // line, and C3 is not even created as a cell.
  VarDispPut(VarDispGet(VarDispGet(VarDispGet(Range(sheet, u"B2:C3"), u"Cells"), u"Borders"), u"Item", {7}),
             u"LineStyle", {}, 1);
  EXPECT_EQ(Sheet().FindCell(2, 3)->Borders, sbLeft);
  EXPECT_EQ(Sheet().FindCell(3, 3), nullptr);

  // Merges stay disjoint: a new merge replaces those it meets.
  VarDispPut(Range(sheet, u"A5:B6"), u"MergeCells", {}, true);
  VarDispPut(Range(sheet, u"D5:E5"), u"MergeCells", {}, true);
  // B6 belongs to both A5:B6 and this range, so the older merge is dropped, while D5:E5 meets
  // neither and keeps its place at the front of the list.
  VarDispPut(Range(sheet, u"B6:C7"), u"MergeCells", {}, true);
  ASSERT_EQ(Sheet().Merges().size(), 2u);
  EXPECT_EQ(U8(SheetAreaName(Sheet().Merges()[0])), "D5:E5");
  EXPECT_EQ(U8(SheetAreaName(Sheet().Merges()[1])), "B6:C7");

  // Whole-sheet wrap is one flag, not a million cells.
  VarDispPut(VarDispGet(sheet, u"Cells"), u"WrapText", {}, true);
  EXPECT_TRUE(Sheet().WrapAll);
  EXPECT_LT(Sheet().CellCount(), 20u);
}

TEST_F(StandIn, BadInputRaisesTheAutomationError) {
  Variant sheet = NewSheet();
  // Runs one refused call and checks the error's form. An EOleException must carry
  // DISP_E_EXCEPTION and its hexadecimal code in the message; a plain EOleSysError needs only the
  // general wording. The narrower type has to be caught first, or its code would go unchecked.
  auto raises = [&](const char* What, const std::function<void()>& F) {
    try {
      F();
      ADD_FAILURE() << What << ": no error";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.ErrorCode(), DISP_E_EXCEPTION) << What;
      EXPECT_NE(U8(e.Message()).find("OLE error 80020009"), std::string::npos) << What << ": " << U8(e.Message());
    } catch (const EOleSysError& e) {
      EXPECT_NE(U8(e.Message()).find("OLE error"), std::string::npos) << What;
    }
  };
  raises("column past XFD", [&] { Range(sheet, u"XFE1"); });
  raises("row past the last", [&] { Range(sheet, u"A1048577"); });
  raises("cell past the last row", [&] { VarDispGet(sheet, u"Cells", {ssMaxRows + 1, 1}); });
  raises("garbage", [&] { Range(sheet, u"A1;;"); });
  // The range is 16384 columns by 100000 rows, about 1.6 billion cells, so it has to be refused by
  // its size before any cell is allocated.
  raises("a billion cells", [&] { VarDispPut(Range(sheet, u"A1:XFD100000"), u"Value", {}, 1); });
  raises("a style for a billion cells", [&] { VarDispPut(Range(sheet, u"A1:XFD100000"), u"NumberFormat", {}, u"0"); });
  // Two rows of values are offered to a range of three. Too few values is an error, whereas too
  // many is accepted further down.
  raises("an array smaller than its range", [&] {
    VarDispPut(Range(sheet, u"A1:C3"), u"Value", {}, VarArrayCreate({1, 2, 1, 3}, varVariant));
  });
  raises("a three-dimensional array", [&] {
    VarDispPut(Range(sheet, u"A1"), u"Value", {}, VarArrayCreate({1, 1, 1, 1, 1, 1}, varVariant));
  });
  raises("a row too high", [&] { VarDispPut(Range(sheet, u"A1"), u"RowHeight", {}, 410); });
  raises("a picture that is not there", [&] { VarDispGet(sheet, u"Pictures", {1}); });
  raises("paste with nothing in the slot", [&] { VarDispInvoke(Range(sheet, u"A1"), u"PasteSpecial"); });
  raises("an unknown reading order", [&] { VarDispPut(Range(sheet, u"A1"), u"ReadingOrder", {}, 7); });
  // The address is 2108 characters long: 8 for the scheme and 2100 for the filler.
  raises("a link longer than the format keeps", [&] {
    VarDispInvoke(VarDispGet(sheet, u"Hyperlinks"), u"Add", {Range(sheet, u"A1"), u"https://" + String(2100, u'x')});
  });
  raises("a link without an address", [&] {
    VarDispInvoke(VarDispGet(sheet, u"Hyperlinks"), u"Add", {Range(sheet, u"A1"), u""});
  });
  raises("a zoom past the program's", [&] { VarDispPut(VarDispGet(sheet, u"PageSetup"), u"Zoom", {}, 500); });
  // No cell exists after all the refused calls, so each of them failed before it changed the
  // sheet.
  EXPECT_EQ(Sheet().CellCount(), 0u);

  // A larger array fills what the range holds.
  Variant big = VarArrayCreate({1, 3, 1, 3}, varVariant);
  // Element {3, 3} lies outside the two by two range A1:B2 and is left out, which the check for an
  // empty C3 confirms.
  big.PutElement({3, 3}, 9);
  big.PutElement({1, 1}, 1);
  VarDispPut(Range(sheet, u"A1:B2"), u"Value", {}, big);
  EXPECT_EQ(Sheet().GetValue(1, 1).AsDouble(), 1);
  EXPECT_TRUE(Sheet().GetValue(3, 3).IsEmpty());

  // Texts past the format's length are cut, with a note.
  VarDispPut(Range(sheet, u"A1"), u"Value", {}, String(40000, u'x'));
  // Cutting does not raise: the call succeeds, and the only trace of the lost text is the single
  // entry in the book's notes.
  EXPECT_EQ(Sheet().GetValue(1, 1).AsString().size(), size_t(ssMaxTextLength));
  ASSERT_EQ(Sheet().Notes.size(), 1u);
  EXPECT_EQ(U8(Sheet().Notes[0]), "A text of 40000 characters was cut to 32767");
}

TEST_F(StandIn, VisibleOpensTheSavedFileAndQuitDiscardsTheBook) {
  TTemp temp;
  // Visible before the save: opened when SaveAs has written it.
  Variant sheet = NewSheet();
  VarDispPut(App, u"Visible", {}, true);
  EXPECT_TRUE(Opened.empty());
  VarDispPut(Range(sheet, u"A1"), u"Value", {}, u"hello");
  // Visible alone opened nothing, as there was no file yet. The save must hand over the path
  // exactly once, and only after the file exists.
  VarDispInvoke(Book, u"SaveAs", {temp.File("first.xls")});
  ASSERT_EQ(Opened, std::vector<std::string>{temp.Str("first.xls")});
  EXPECT_TRUE(std::filesystem::exists(temp.Str("first.xls")));

  // Saved first, made visible afterwards: opened at once.
  Opened.clear();
  sheet = NewSheet();
  VarDispInvoke(Book, u"SaveAs", {temp.File("second.xlsx")});
  EXPECT_TRUE(Opened.empty());
  VarDispPut(App, u"Visible", {}, true);
  EXPECT_EQ(Opened, std::vector<std::string>{temp.Str("second.xlsx")});

  // A save that fails raises, writes nothing and opens nothing; Quit drops the book.
  Opened.clear();
  sheet = NewSheet();
  VarDispPut(App, u"Visible", {}, true);
  // The directory "missing" does not exist, so the file cannot be created. The application is
  // visible at this point, which would have opened the file had the save succeeded.
  EXPECT_THROW(VarDispInvoke(Book, u"SaveAs", {temp.File("missing/third.xls")}), EOleException);
  VarDispInvoke(App, u"Quit");
  // The session outlives the application's book because the fixture holds it, so the test can see
  // that Quit has dropped the workbook.
  EXPECT_FALSE(Session->Book);
  EXPECT_TRUE(Opened.empty());
  EXPECT_THROW(VarDispGet(App, u"ActiveSheet"), EOleException);
  // No temporary file is left beside the outputs.
  size_t files = 0;
  // Each regular file adds one. Only first.xls and second.xlsx may remain, so neither the
  // successful saves nor the failed one left a partial file.
  for (const auto& e : std::filesystem::directory_iterator(temp.Path)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

// A caller that makes the workbook visible and lets go without saving leaves it to the user:
// it is written once, as a new temporary ".xlsx" workbook, and that file is opened.
TEST_F(StandIn, AVisibleWorkbookNeverSavedIsWrittenAndOpenedWhenReleased) {
  TTemp temp;
  const char* oldTmp = std::getenv("TMPDIR");
  // The text is copied because the pointer from getenv may no longer be valid once the variable is
  // changed.
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", temp.Path.c_str(), 1);
  Variant sheet = NewSheet();
  VarDispPut(Range(sheet, u"A1"), u"Value", {}, u"kept");
  VarDispPut(App, u"Visible", {}, true);
  EXPECT_TRUE(Opened.empty());
  // All three variants refer into the same application, so it is released only when the last is
  // cleared. The temporary directory setting must still be in force then, as the file is written
  // during the release.
  sheet.Clear();
  Book.Clear();
  App.Clear();
  // Restored before the first assertion, so a failing one cannot leave later tests with a
  // temporary directory that has been deleted.
  if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(Opened[0]).parent_path(), temp.Path);
  EXPECT_EQ(std::filesystem::path(Opened[0]).extension(), ".xlsx");
  EXPECT_EQ(U8(Session->SavedFile), Opened[0]);
  EXPECT_TRUE(Session->ShowError.empty());
  EXPECT_EQ(ReadText(Opened[0]).substr(0, 2), "PK");

  // Hidden, saved or quit: nothing more is written or opened.
  Opened.clear();
  // Way 0 stays hidden and unsaved, way 1 is visible but ended by Quit, and way 2 has been saved
  // before it is released.
  for (int way = 0; way < 3; ++way) {
    sheet = NewSheet();
    if (way == 1) {
      VarDispPut(App, u"Visible", {}, true);
      VarDispInvoke(App, u"Quit");
    } else if (way == 2) {
      VarDispInvoke(Book, u"SaveAs", {temp.File("saved.xlsx")});
      VarDispPut(App, u"Visible", {}, true);
      // Making the saved workbook visible has just opened it. That entry is removed so that the
      // check after the release sees only what the release itself does.
      Opened.clear();
    }
    sheet.Clear();
    Book.Clear();
    App.Clear();
    EXPECT_TRUE(Opened.empty()) << way;
  }
}

// ---- the file, read back by LibreOffice

TEST_F(StandIn, LibreOfficeReadsTheWorkbook) {
  TTemp temp;
  Variant sheet = NewSheet();
  Variant styles = VarDispGet(VarDispGet(App, u"ActiveWorkbook"), u"Styles");
  Variant bold = VarDispInvoke(styles, u"Add", {u"S0"});
  VarDispPut(VarDispGet(bold, u"Font"), u"Bold", {}, true);
  // Colours hold red in the lowest byte, so 0x0000FF is red and 0x00FFFF is red plus green, which
  // the converted file shows as #ff0000 and #ffff00.
  VarDispPut(VarDispGet(bold, u"Font"), u"Color", {}, 0x0000FF);  // red
  VarDispPut(VarDispGet(bold, u"Interior"), u"Color", {}, 0x00FFFF);  // yellow
  VarDispPut(bold, u"HorizontalAlignment", {}, xlCenter);
  Variant italic = VarDispInvoke(styles, u"Add", {u"S1"});
  VarDispPut(VarDispGet(italic, u"Font"), u"Italic", {}, true);
  VarDispPut(VarDispGet(italic, u"Font"), u"Name", {}, u"DejaVu Serif");
  VarDispPut(VarDispGet(italic, u"Font"), u"Size", {}, 14);

  Variant a = VarArrayCreate({1, 3, 1, 3}, varVariant);
  a.PutElement({1, 1}, u"Title");
  a.PutElement({2, 1}, 1234.5);
  a.PutElement({2, 2}, u"'=1+1");
  a.PutElement({2, 3}, u"Кириллица");
  a.PutElement({3, 1}, -7.25);
  VarDispPut(Range(sheet, u"A1:C3"), u"Value", {}, a);
  VarDispPut(Range(sheet, u"A1"), u"Style", {}, u"S0");
  VarDispPut(Range(sheet, u"B2"), u"Style", {}, u"S1");
  VarDispPut(Range(sheet, u"A1:C1"), u"MergeCells", {}, true);
  VarDispPut(Range(sheet, u"A2,A3"), u"NumberFormat", {}, u"# # #0,00");
  // A right-to-left cell and a link showing its cell's text.
  VarDispPut(Range(sheet, u"C2"), u"ReadingOrder", {}, xlRTL);
  VarDispPut(Range(sheet, u"C3"), u"Value", {}, u"Home page");
  VarDispInvoke(VarDispGet(sheet, u"Hyperlinks"), u"Add", {Range(sheet, u"C3"), u"https://example.org/home"});
  EXPECT_EQ(VarDispGet(VarDispGet(sheet, u"Hyperlinks"), u"Count").AsInteger(), 1);
  // Columns is first called as a method without arguments and then read as an indexed property on
  // the result, so both ways a script may write it have to work.
  VarDispPut(VarDispGet(VarDispInvoke(sheet, u"Columns"), u"Columns", {2}), u"ColumnWidth", {}, 20.0);
  VarDispPut(VarDispGet(VarDispInvoke(sheet, u"Rows"), u"Rows", {2}), u"RowHeight", {}, 30.0);
  // The constant is passed as a 16-bit variant to show that the narrower integer type is accepted.
  // The break falls before row 3.
  VarDispPut(VarDispGet(sheet, u"Rows", {3}), u"PageBreak", {}, Variant(SmallInt(xlPageBreakManual)));
  Variant setup = VarDispGet(sheet, u"PageSetup");
  VarDispPut(setup, u"LeftMargin", {}, 36.0);
  VarDispPut(setup, u"Orientation", {}, 2);
  // A4 (the program's paper number 9) instead of the default Letter; numbers outside its list
  // are refused.
  VarDispPut(setup, u"PaperSize", {}, 9);
  // Printed one page wide, as many pages down as it takes.
  VarDispPut(setup, u"Zoom", {}, false);
  VarDispPut(setup, u"FitToPagesWide", {}, 1);
  // False leaves the number of pages down open. It works together with Zoom set to False above,
  // which hands the scale over to these two page counts.
  VarDispPut(setup, u"FitToPagesTall", {}, false);
  // A refused number must also leave the earlier choice alone, which the next check confirms by
  // reading 9 back.
  for (const Integer bad : {0, 42, -1}) EXPECT_THROW(VarDispPut(setup, u"PaperSize", {}, bad), EOleException) << bad;
  EXPECT_EQ(VarDispGet(setup, u"PaperSize").AsInteger(), 9);
  VarDispPut(VarDispGet(App, u"ActiveWindow"), u"DisplayGridlines", {}, false);
  TBitmap pic(40, 20, pf24bit);
  pic.Canvas()->Brush()->SetColor(clBlue);
  pic.Canvas()->FillRect(Rect(0, 0, 40, 20));
  // The slot keeps the address of this local bitmap, so the bitmap has to live until the paste
  // below has run.
  SetSpreadsheetPicture(&pic);
  VarDispInvoke(Range(sheet, u"B3"), u"PasteSpecial", {});
  Variant p1 = VarDispGet(sheet, u"Pictures", {1});
  // Positions are in points and the screen has 96 pixels to the inch, so one pixel is 0.75 point:
  // 64 pixels are 48 points and the 40 pixel width is 30.
  EXPECT_DOUBLE_EQ(VarDispGet(p1, u"Left").AsDouble(), 48);  // after column A of 64 pixels
  EXPECT_DOUBLE_EQ(VarDispGet(p1, u"Width").AsDouble(), 30);  // 40 pixels
  VarDispPut(p1, u"Width", {}, 60.0);
  VarDispInvoke(Book, u"SaveAs", {temp.File("book.xls"), Variant(SmallInt(-4143))});

  // The workbook is a ZIP package with a picture, whatever its name says.
  const std::string raw = ReadText(temp.Str("book.xls"));
  ASSERT_GT(raw.size(), 4u);
  EXPECT_EQ(raw.substr(0, 2), "PK");

  // In the filter options 44 and 34 are the character codes of the comma and the double quote,
  // which is why the formatted number 1,234.50 comes out in quotes.
  const std::string csv = Convert(temp.Str("book.xls"), "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false",
                                  temp.Str(""), "book.csv");
  EXPECT_NE(csv.find("Title,,"), std::string::npos) << csv;
  // The cell text "=1+1" must appear as written. Had the file stored it as a formula, the result 2
  // would stand here.
  EXPECT_NE(csv.find("\"1,234.50\",=1+1,Кириллица"), std::string::npos) << csv;
  EXPECT_NE(csv.find("-7.25"), std::string::npos) << csv;

  const std::string fods = Convert(temp.Str("book.xls"), "fods", temp.Str(""), "book.fods");
  // The stored value stays 1234.5 although the cell displays 1,234.50, so the number format did
  // not turn the number into text.
  EXPECT_NE(fods.find("office:value-type=\"float\" office:value=\"1234.5\""), std::string::npos);
  EXPECT_NE(fods.find("office:value-type=\"string\""), std::string::npos);
  EXPECT_NE(fods.find("table:number-columns-spanned=\"3\""), std::string::npos);
  EXPECT_NE(fods.find("fo:font-weight=\"bold\""), std::string::npos);
  EXPECT_NE(fods.find("fo:font-style=\"italic\""), std::string::npos);
  EXPECT_NE(fods.find("fo:color=\"#ff0000\""), std::string::npos);
  EXPECT_NE(fods.find("fo:background-color=\"#ffff00\""), std::string::npos);
  EXPECT_NE(fods.find("DejaVu Serif"), std::string::npos);
  EXPECT_NE(fods.find("fo:break-before=\"page\""), std::string::npos);
  EXPECT_NE(fods.find("xlink:href=\"https://example.org/home\""), std::string::npos) << "the link";
  EXPECT_NE(fods.find(">Home page<"), std::string::npos) << "the link's text";
  EXPECT_NE(fods.find("style:writing-mode=\"rl-tb\""), std::string::npos) << "the right-to-left cell";
  EXPECT_NE(fods.find("style:scale-to-X=\"1\""), std::string::npos) << "one page wide";
  // No call in this test sets Arial, so the face can only come from the defaults the workbook was
  // written with.
  EXPECT_NE(fods.find("style:font-name=\"Arial\""), std::string::npos) << "the workbook's default face";
  EXPECT_NE(fods.find("style:print-orientation=\"landscape\""), std::string::npos);
  EXPECT_NE(fods.find("number:grouping=\"true\""), std::string::npos);
  EXPECT_NE(fods.find("<draw:frame"), std::string::npos);
  // Column B is 20 characters (1.5 inches at the format's character width, a little more at
  // LibreOffice's), row 2 is 30 points.
  std::string sizes;
  const std::regex size("style:(column-width|row-height)=\"[^\"]*\"");
  // Gathers each width and height found, so that a failed size check prints the actual values
  // instead of the whole document.
  for (std::sregex_iterator it(fods.begin(), fods.end(), size), end; it != end; ++it) sizes += it->str() + " ";
  EXPECT_TRUE(std::regex_search(fods, std::regex("style:column-width=\"(1\\.[4-9]|2\\.0)[0-9]*in\""))) << sizes;
  // Thirty points at 72 to the inch are 0.4166 inch, hence the fixed digits 0.41.
  EXPECT_TRUE(std::regex_search(fods, std::regex("style:row-height=\"0\\.41[0-9]*in\""))) << sizes;
  // A4 paper, landscape: 29.7 x 21 cm.
  EXPECT_TRUE(std::regex_search(fods, std::regex("fo:page-width=\"(11\\.69[0-9]*in|29\\.7[0-9]*cm)\" "
                                                 "fo:page-height=\"(8\\.2[67][0-9]*in|21(\\.0[0-9]*)?cm)\"")))
      << "A4";
  // The left margin of half an inch.
  EXPECT_TRUE(std::regex_search(fods, std::regex("fo:margin-left=\"(1\\.27|0\\.5)[0-9]*(cm|in)\""))) << "margin";
}

}  // namespace
