// The spreadsheet export: the helpers, the calls it makes on the spreadsheet program (fast and
// cell-by-cell paths, with the page break on the row where the new page starts), its
// options, dialog and slave-export name, its failures, and the workbook read back by
// LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxUtils.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// ---- helpers of the filter

TEST(XLSHelpers, NamesTextsAlignmentsAndNumbers) {
  // Columns count without a zero digit: after Z comes AA, so 52 is one 26 plus 26 (AZ), 53 is two
  // 26s plus 1 (BA), and 702 is 26 x 26 + 26 (ZZ). The pairs sit on both sides of each carry.
  const std::pair<Integer, const char*> columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (const auto& [n, name] : columns) EXPECT_EQ(U8(TfrxExcel::GetColumnName(n)), name) << n;
  // The column comes first and the row second, the reverse of the usual row and column order.
  EXPECT_EQ(U8(TfrxExcel::GetCellName(2, 7)), "B7");

  // Each CR LF pair becomes one LF and breaks at the end are dropped, so a text of nothing but
  // breaks ends up empty. Blank lines inside the text stay.
  EXPECT_EQ(U8(TfrxXLSExport::CleanText(u"a\r\nb\r\n\r\n")), "a\nb");
  EXPECT_EQ(U8(TfrxXLSExport::CleanText(u"\r\n\r\n")), "");
  EXPECT_EQ(U8(TfrxXLSExport::CleanText(u"x\n\ny")), "x\n\ny");

  // EH and EV are the horizontal and vertical constants expected for each pair. Centre has the
  // same value, -4108, in both directions, so a swap of the two results would show only in the
  // other rows.
  const struct {
    TfrxHAlign H;
    TfrxVAlign V;
    Integer EH, EV;
  } aligns[] = {{haLeft, vaTop, -4131, -4160},
                {haRight, vaBottom, -4152, -4107},
                {haCenter, vaCenter, -4108, -4108},
                {haBlock, vaTop, -4130, -4160}};
  for (const auto& a : aligns) {
    Integer h = 0, v = 0;
    TfrxXLSExport::GetExcelAlignment(a.H, a.V, h, v);
    EXPECT_EQ(h, a.EH);
    EXPECT_EQ(v, a.EV);
  }

  // The digit after the point of Format gives the number of decimals: "%2.2n" ends in two zeros,
  // "%1.3f" in three, and 0 or a character that is no digit ("%2.xn") gives no decimal part at
  // all. An empty thousands separator gives the same blanks as a separator of one space. A text
  // format and an empty format both give an empty result, which means no number format.
  const struct {
    const char16_t *Format, *Dec, *Thousand;
    const char* Out;
  } formats[] = {
      {u"%2.2n", u",", u"", "# # #0,00"},  {u"%2.2n", u".", u",", "#,# #0.00"}, {u"%g.0n", u",", u"", "# # #0"},
      {u"%1.3f", u".", u"", "0.000"},      {u"%1.2d", u",", u"", "#,##"},       {u"%2.2m", u".", u" ", "# # #0.00"},
      {u"%s", u".", u"", ""},              {u"", u".", u"", ""},                {u"%2.xn", u".", u"", "# # #0"},
  };
  for (const auto& f : formats)
    EXPECT_EQ(U8(TfrxXLSExport::GetNumberFormat(f.Format, f.Dec, f.Thousand)), f.Out) << U8(f.Format);

  // Range lists are ordered by their integer, equal integers in the order they came.
  TfrxRangeList list;
  // The integers arrive as 2, 1, 2, 0, 1. D1 (0) must move to the front, and E1 (1), inserted
  // last, must land behind B1 (1) but ahead of A1 (2).
  const std::pair<const char16_t*, Integer> items[] = {{u"A1", 2}, {u"B1", 1}, {u"C1", 2}, {u"D1", 0}, {u"E1", 1}};
  for (const auto& [address, object] : items) list.Insert(address, object);
  std::string order;
  for (Integer i = 0; i < list.Count(); ++i) order += U8(list.Item(i).Address) + " ";
  EXPECT_EQ(order, "D1 B1 E1 A1 C1 ");

  // The separator is set before each group because the parser is checked against it. With a point
  // set, a comma in the text still counts as the decimal sign and the blank between the digits is
  // skipped: "1 234,50" gives 1234.5.
  FormatSettings.DecimalSeparator = u'.';
  EXPECT_DOUBLE_EQ(double(TfrxXLSExport::NumberTextToFloat(u"1 234,50")), 1234.5);
  // A separator with no digits behind it is accepted.
  EXPECT_DOUBLE_EQ(double(TfrxXLSExport::NumberTextToFloat(u"-12.")), -12);
  // A currency sign and the blank behind it are skipped.
  EXPECT_DOUBLE_EQ(double(TfrxXLSExport::NumberTextToFloat(u"$ 7.25")), 7.25);
  // Texts that are no number must throw rather than give zero, since the export then has to fall
  // back to writing the text itself. The cases are no digits at all, two separators, a sign behind
  // a digit, and a sign alone.
  EXPECT_THROW(TfrxXLSExport::NumberTextToFloat(u"n/a"), EConvertError);
  EXPECT_THROW(TfrxXLSExport::NumberTextToFloat(u"1.2.3"), EConvertError);
  EXPECT_THROW(TfrxXLSExport::NumberTextToFloat(u"12-3"), EConvertError);
  EXPECT_THROW(TfrxXLSExport::NumberTextToFloat(u"-"), EConvertError);
  FormatSettings.DecimalSeparator = u',';
  EXPECT_DOUBLE_EQ(double(TfrxXLSExport::NumberTextToFloat(u"0,25")), 0.25);
  // The setting is global, so the point is put back for the tests that run after this one.
  FormatSettings.DecimalSeparator = u'.';
}

// ---- runs against the stand-in, with its call log

class XLSExportTest : public ::testing::Test {
 protected:
  // Held for its construction and destruction. As the first member it is built before the report
  // and destroyed after it.
  TPointSeparators Separators;
  void SetUp() override {
    Report = NewSilentReport();
    // The observer is handed the session of the spreadsheet program. Switching LogCalls on here
    // lets the log begin with the first property the export writes, and the shared pointer keeps
    // the session and its log readable after the filter has finished with them.
    FPrevObserver = SetSpreadsheetObserver([this](const std::shared_ptr<TSpreadsheetSession>& S) {
      S->LogCalls = true;
      Session = S;
      // The stand-in drops the book at Quit; keep it for the checks.
      Book = nullptr;
    });
    // Records what would be opened instead of starting a desktop application. Returning true tells
    // the caller that the opening worked.
    FPrevShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they must be replaced before it is destroyed;
    // otherwise a later export would call into a dead object.
    SetSpreadsheetObserver(FPrevObserver);
    SetShellOpenHandler(FPrevShell);
    // The picture slot outlives an export and would carry its picture over into the next test.
    SetSpreadsheetPicture(nullptr);
  }

  // Pages pages of 210 x 297 mm with 10 mm margins; Fill puts the objects of the one band
  // shown at the top of each page.
  void Build(int Pages, const std::function<void(TfrxMasterData*)>& Fill, TPrinterOrientation Orientation = poPortrait) {
    // The page is reached through the band's parent, so the helper needs only the band.
    TfrxMasterData* band = AddBandPage(Report.get(), 200);
    auto* page = ObjectAs<TfrxReportPage>(band->Parent());
    page->SetOrientation(Orientation);
    page->SetLeftMargin(10);
    page->SetTopMargin(10);
    page->SetRightMargin(10);
    page->SetBottomMargin(10);
    // Fill runs once, however many pages are asked for: the same band with the same objects is
    // then shown on each page. It has to run before the band is shown.
    Fill(band);
    ShowBandOnPages(Report.get(), band, Pages);
  }

  // Exports into Name through the stand-in; the book stays reachable through Book.
  void Export(TfrxXLSExport& F, const std::string& Name) {
    F.SetShowProgress(false);
    F.SetFileName(Dir.File(Name));
    // Keep the book the stand-in writes (it drops it at Quit).
    F.OnBeginExport = [](TObject*) {};
    // A failed ASSERT leaves only this helper and not the test that called it, so a test may still
    // go on after a failed export.
    ASSERT_TRUE(ExportByHand(Report.get(), &F));
    // Set by the observer, so this also proves that the filter did start the program.
    ASSERT_TRUE(Session);
  }

  // The calls of the log without the plain steps to sub-objects (Application, ActiveSheet,
  // PageSetup, Font, Interior, Styles ... read without arguments).
  std::vector<std::string> Calls() const {
    // The pattern must match the whole line, so a step with an argument, such as "get
    // Range.Columns(1)", does not match and is kept. Puts and calls are kept as well. The regex is
    // static and is compiled once.
    std::vector<std::string> out;
    static const std::regex step("get [A-Za-z]+\\.[A-Za-z]+");
    for (const String& l : Session->Log) {
      const std::string s = U8(l);
      if (std::regex_match(s, step)) continue;
      out.push_back(s);
    }
    return out;
  }
  // Looks in the full log, not in the filtered one of Calls(), and compares whole lines, so Line
  // must include its arguments and value.
  bool Logged(const std::string& Line) const {
    for (const String& l : Session->Log)
      if (U8(l) == Line) return true;
    return false;
  }

  std::unique_ptr<TfrxReport> Report;
  TempDir Dir;
  // Replaced each time the program is started. After several exports in one test it shows the last
  // of them.
  std::shared_ptr<TSpreadsheetSession> Session;
  TSpreadsheetBook* Book = nullptr;
  // Grows over all exports of a test; a test that exports in a loop has to clear it between
  // rounds.
  std::vector<std::string> Opened;

 private:
  // The handlers found in SetUp, kept so that TearDown can put them back.
  TSpreadsheetObserver FPrevObserver;
  TShellOpenHandler FPrevShell;
};

TEST_F(XLSExportTest, FastPathCallsInOrderWithThePageBreakWhereTheNewPageStarts) {
  // A height of 20 units gives rows of 20 x 0.75 = 15 points. Two pages with one memo each make
  // three matrix rows: memo, a narrow gap, memo. The left and top frames are the borders 7 and 8
  // in the list below.
  Build(2, [](TfrxMasterData* B) {
    TfrxMemoView* m = AddMemo(B, u"Name", 0, 0, 96, 20, u"Hello");
    m->Font()->SetStyle(TFontStyles{fsBold});
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
  });
  TfrxXLSExport f(nullptr);
  Export(f, "fast.xls");
  // The gap is 0.5 units, which is 0.375 points; this path writes it as 0.5, while the cell path
  // keeps 0.375. The row and value ranges reach one past the matrix, so three rows and one column
  // become A1:A4 and A1 to B4 with an array of 4 by 2.
  const std::vector<std::string> expected = {
      "put Application.ScreenUpdating := False",
      "put Application.DisplayAlerts := False",
      "call Workbooks.Add",
      "get Workbook.WorkSheets(1)",
      "put Window.DisplayGridlines := True",
      // SetPageMargin: 10 mm x 2.6
      "put PageSetup.LeftMargin := 26",
      "put PageSetup.RightMargin := 26",
      "put PageSetup.TopMargin := 26",
      "put PageSetup.BottomMargin := 26",
      "put PageSetup.Orientation := 1",
      "put PageSetup.PaperSize := 9",
      // One page wide, as many down as the page breaks make.
      "put PageSetup.Zoom := False",
      "put PageSetup.FitToPagesWide := 1",
      "put PageSetup.FitToPagesTall := False",
      // Rows: the second page starts at worksheet row 2 (matrix row 1, the gap above its
      // object); the end of the last page starts none. All rows get the most frequent
      // height, the last group its own through Rows.
      "get Worksheet.Rows(2)",
      "put Range.PageBreak := -4135",
      "get Worksheet.Range(\"A1:A4\")",
      "put Range.RowHeight := 15",
      "get Worksheet.Range(\"A2\")",
      "put Range.RowHeight := 0.5",
      // Columns
      "call Worksheet.Columns",
      "get Range.Columns(1)",
      "put Range.ColumnWidth := 13",
      // Styles
      "call Styles.Add(\"S0\")",
      "put Font.Bold := True",
      "put Font.Italic := False",
      "put Font.Underline := False",
      "put Font.Name := \"Arial\"",
      "put Font.Size := 10",
      "put Font.Color := 0",
      "put Style.VerticalAlignment := -4160",
      "put Style.HorizontalAlignment := -4131",
      // Style, frame and value ranges
      "get Worksheet.Range(\"A1,A3\")",
      "put Range.Style := \"S0\"",
      "get Worksheet.Range(\"A1,A3\")",
      "get Borders.Item(7)",
      "put Border.Linestyle := 1",
      "get Worksheet.Range(\"A1,A3\")",
      "get Borders.Item(8)",
      "put Border.Linestyle := 1",
      "get Worksheet.Range(\"A1\", \"B4\")",
      "put Range.Value := <array 1..4,1..2>",
      "put Range.WrapText := True",
      // Finish
      "get Worksheet.Range(\"A1\", \"A1\")",
      "call Range.Select",
      "call Workbook.SaveAs(\"" + Dir.Str("fast.xls") + "\", -4143, <missing>, <missing>, <missing>, <missing>, 1, "
          "<missing>, <missing>, <missing>)",
      "put Application.DisplayAlerts := True",
      "put Application.ScreenUpdating := True",
      "call Application.Quit",
  };
  // The lists are compared as a whole, so an added, missing or reordered call fails the test. A
  // deliberate change to the export's sequence has to be repeated in the list.
  EXPECT_EQ(Calls(), expected);
  EXPECT_TRUE(std::filesystem::exists(Dir.Str("fast.xls")));
  // OpenExcelAfterExport is off by default, so nothing is handed to the desktop and the program is
  // told to quit.
  EXPECT_TRUE(Opened.empty());
  EXPECT_FALSE(Session->Book) << "the stand-in quit";
  // The matrix lives only as long as the export runs.
  EXPECT_EQ(f.Matrix(), nullptr);
}

TEST_F(XLSExportTest, CellPathCallsInOrder) {
  // Right and bottom frames here, so that with the fast path test all four sides are covered: they
  // are the borders 10 and 9 below.
  Build(2, [](TfrxMasterData* B) {
    TfrxMemoView* m = AddMemo(B, u"Name", 0, 0, 96, 20, u"Hello");
    m->Frame()->SetTyp(TfrxFrameTypes{ftRight, ftBottom});
    m->SetColor(clNone);
  });
  TfrxXLSExport f(nullptr);
  // Selects the path that writes style and borders cell by cell. Rows, columns and the style
  // definition still come first, and the values still go over as one array at the end.
  f.SetFastExport(false);
  f.SetGridLines(false);
  Export(f, "cells.xls");
  // Unlike on the fast path, the page break is put in the middle of the row loop, before the
  // height of row 2, and the range of values fits the matrix exactly: A1 to A3, although the array
  // is 0..3 by 0..1.
  const std::vector<std::string> expected = {
      "put Application.ScreenUpdating := False",
      "put Application.DisplayAlerts := False",
      "call Workbooks.Add",
      "get Workbook.WorkSheets(1)",
      "put Window.DisplayGridlines := False",
      "put PageSetup.LeftMargin := 26",
      "put PageSetup.RightMargin := 26",
      "put PageSetup.TopMargin := 26",
      "put PageSetup.BottomMargin := 26",
      "put PageSetup.Orientation := 1",
      "put PageSetup.PaperSize := 9",
      "put PageSetup.Zoom := False",
      "put PageSetup.FitToPagesWide := 1",
      "put PageSetup.FitToPagesTall := False",
      // Rows one by one, unrounded, the break where the second page starts.
      "call Worksheet.Rows",
      "get Range.Rows(1)",
      "put Range.RowHeight := 15",
      "get Worksheet.Rows(2)",
      "put Range.PageBreak := -4135",
      "call Worksheet.Rows",
      "get Range.Rows(2)",
      "put Range.RowHeight := 0.375",
      "call Worksheet.Rows",
      "get Range.Rows(3)",
      "put Range.RowHeight := 15",
      "call Worksheet.Columns",
      "get Range.Columns(1)",
      "put Range.ColumnWidth := 13",
      "call Styles.Add(\"S0\")",
      "put Font.Bold := False",
      "put Font.Italic := False",
      "put Font.Underline := False",
      "put Font.Name := \"Arial\"",
      "put Font.Size := 10",
      "put Font.Color := 0",
      // The cell path writes the fill even for no colour: outside the RGB range.
      "put Interior.Color := 536870911",
      "put Style.VerticalAlignment := -4160",
      "put Style.HorizontalAlignment := -4131",
      "get Worksheet.Range(\"A1\", \"A1\")",
      "put Range.Style := \"S0\"",
      "get Borders.Item(10)",
      "put Border.Linestyle := 1",
      "get Borders.Item(9)",
      "put Border.Linestyle := 1",
      "get Worksheet.Range(\"A3\", \"A3\")",
      "put Range.Style := \"S0\"",
      "get Borders.Item(10)",
      "put Border.Linestyle := 1",
      "get Borders.Item(9)",
      "put Border.Linestyle := 1",
      "get Worksheet.Range(\"A1\", \"A3\")",
      "put Range.Value := <array 0..3,0..1>",
      "put Range.WrapText := True",
      "get Worksheet.Range(\"A1\", \"A1\")",
      "call Range.Select",
      "call Workbook.SaveAs(\"" + Dir.Str("cells.xls") + "\", -4143, <missing>, <missing>, <missing>, <missing>, 1, "
          "<missing>, <missing>, <missing>)",
      "put Application.DisplayAlerts := True",
      "put Application.ScreenUpdating := True",
      "call Application.Quit",
  };
  EXPECT_EQ(Calls(), expected);
}

TEST_F(XLSExportTest, RotationsAreWrittenInTheSpreadsheetsRange) {
  // An angle of 45 passes unchanged and 300 becomes 300 - 360 = -60. For 180 no orientation is
  // written, so three memos give two lines. The memos are 100 units apart and 96 wide, so they do
  // not overlap.
  Build(1, [](TfrxMasterData* B) {
    const Integer rotations[] = {45, 300, 180};
    for (int i = 0; i < 3; ++i) AddMemo(B, u"R" + IntToStr(i), i * 100, 0, 96, 40, u"r")->SetRotation(rotations[i]);
  });
  TfrxXLSExport f(nullptr);
  Export(f, "rot.xls");
  std::vector<std::string> orientations;
  // Only the lines that start with the orientation put are collected, in the order the styles were
  // written.
  for (const std::string& c : Calls())
    if (c.rfind("put Style.Orientation", 0) == 0) orientations.push_back(c);
  EXPECT_EQ(orientations, (std::vector<std::string>{"put Style.Orientation := 45", "put Style.Orientation := -60"}));
}

TEST_F(XLSExportTest, RowsTakeTheMostFrequentHeightFirst) {
  // Dividing by 0.75 turns points into report units: 12 points are 16 units and 30 points are 40.
  // The memos stack at 0, 16 and 32 units, giving rows of 12, 12 and 30 points.
  Build(1, [](TfrxMasterData* B) {
    AddMemo(B, u"H1", 0, 0, 96, 12 / 0.75L, u"a");
    AddMemo(B, u"H2", 0, 12 / 0.75L, 96, 12 / 0.75L, u"b");
    AddMemo(B, u"H3", 0, 24 / 0.75L, 96, 30 / 0.75L, u"c");
  });
  TfrxXLSExport f(nullptr);
  Export(f, "rows.xls");
  // The ranges whose heights are set, and the heights.
  std::vector<std::string> rows;
  const std::vector<std::string> calls = Calls();
  // Each height is written to the range fetched by the call just before it, so the two lines are
  // taken as a pair. The bound i + 1 keeps the look ahead inside the list, also when the log is
  // empty.
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i + 1].find("RowHeight") != std::string::npos) {
      rows.push_back(calls[i]);
      rows.push_back(calls[i + 1]);
    }
  // Two rows of 12 outnumber the one of 30, so 12 goes to the whole range and 30 then overwrites
  // row 3. In the opposite order the common height would wipe out the special one.
  EXPECT_EQ(rows, (std::vector<std::string>{"get Worksheet.Range(\"A1:A4\")", "put Range.RowHeight := 12",
                                            "get Worksheet.Range(\"A3:A3\")", "put Range.RowHeight := 30"}));
}

// Cells of the workbook after an export that leaves the program open.
TEST_F(XLSExportTest, NumbersTextsAndLongTextsInTheCells) {
  // Builds a memo whose text is already formatted. The separators and the format string tell the
  // filter how to read that text back as a number and which cell format to write for it.
  Build(1, [](TfrxMasterData* B) {
    auto numeric = [&](const String& Name, Extended X, const String& Text) {
      TfrxMemoView* m = AddMemo(B, Name, X, 0, 100, 20, Text);
      m->DisplayFormat()->SetKind(fkNumeric);
      m->DisplayFormat()->SetThousandSeparator(u" ");
      m->DisplayFormat()->SetDecimalSeparator(u",");
      m->DisplayFormat()->SetFormatStr(u"%2.2n");
      return m;
    };
    numeric(u"Num", 0, u"1 234,50");
    numeric(u"NotNum", 100, u"n/a");
    // One text well above the limit and one exactly at it: only the first may be cut and reported.
    AddMemo(B, u"Long", 200, 0, 100, 20, String(40000, u'x'));
    AddMemo(B, u"Exact", 300, 0, 100, 20, String(32767, u'y'));
    // A text that begins with an equals sign must arrive as that text and must not be calculated
    // to 3.
    AddMemo(B, u"Formula", 400, 0, 100, 20, u"=1+2");
  });
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast path" : "cell path");
    // Both rounds share the fixture, so the list is emptied to compare it with one file name per
    // round.
    Opened.clear();
    TfrxXLSExport f(nullptr);
    f.SetFastExport(fast);
    // With the program left open the session keeps its book, which is what the checks below read.
    // After a quit it would be gone.
    f.SetOpenExcelAfterExport(true);
    Export(f, fast ? "numbers.xls" : "numbers-cells.xls");
    ASSERT_TRUE(Session->Book) << "the program stays open";
    const TSpreadsheetBook& b = *Session->Book;
    // The cell path writes every value as its text.
    if (fast) EXPECT_EQ(b.GetValue(1, 1).AsDouble(), 1234.5);
    else EXPECT_EQ(U8(b.GetValue(1, 1).AsString()), "1 234,50");
    // The memo is marked numeric, but its text cannot be read as a number, so the text is written
    // and no error is reported for it.
    EXPECT_EQ(U8(b.GetValue(2, 1).AsString()), "n/a");
    // Texts are cut only at the most a cell holds, and the cut is reported.
    EXPECT_EQ(b.GetValue(3, 1).AsString().size(), 32767u);
    EXPECT_EQ(b.GetValue(4, 1).AsString().size(), 32767u);
    // Exactly one entry: neither the text of exactly 32767 characters nor the unreadable number
    // adds another.
    ASSERT_EQ(Report->Errors()->Count(), 1);
    EXPECT_EQ(U8(Report->Errors()->Strings(0)),
              "The text of cell C1 was cut to 32767 of its 40000 characters, the most a cell holds");
    // The report collects errors over all its exports, so without this the second round would
    // count two.
    Report->Errors()->Clear();
    EXPECT_EQ(U8(b.GetValue(5, 1).AsString()), "=1+2");
    if (fast) {
      EXPECT_TRUE(Logged("get Worksheet.Range(\"A1\")"));
      // Grouped with two decimals, in a language that writes "1 234,50".
      EXPECT_TRUE(Logged("put Range.NumberFormat := \"[$-40C]#,##0.00\""));
      // Only the cell that became a number gets a format, and it refers to it by index 0. The
      // numeric memo with "n/a" adds none.
      ASSERT_EQ(b.Formats().size(), 1u);
      EXPECT_EQ(b.FindCell(1, 1)->Format, 0);
    } else {
      EXPECT_TRUE(b.Formats().empty());
    }
    // Shown through the desktop's application once saved, and not told to quit.
    EXPECT_EQ(Opened, std::vector<std::string>{Dir.Str(fast ? "numbers.xls" : "numbers-cells.xls")});
    // The program stays open for the user, so its alerts and screen updating must be back on even
    // though it never quits.
    EXPECT_FALSE(Logged("call Application.Quit"));
    EXPECT_TRUE(Session->DisplayAlerts);
    EXPECT_TRUE(Session->ScreenUpdating);
  }
  // Without TruncateLongTexts the export leaves long texts to the program, which holds no more
  // than a cell takes either; AsText keeps numbers as texts.
  TfrxXLSExport f(nullptr);
  // With truncation off the filter hands over all 40000 characters and reports nothing. The cell
  // still ends up with 32767, this time cut by the program.
  f.SetTruncateLongTexts(false);
  // The fast path would otherwise turn "1 234,50" into the number 1234.5.
  f.SetAsText(true);
  f.SetOpenExcelAfterExport(true);
  Export(f, "astext.xls");
  EXPECT_EQ(Session->Book->GetValue(3, 1).AsString().size(), 32767u);
  EXPECT_EQ(Report->Errors()->Count(), 0);
  EXPECT_EQ(U8(Session->Book->GetValue(1, 1).AsString()), "1 234,50");
}

TEST_F(XLSExportTest, RangesStopAtColumn255AndRowsAt409Points) {
  // Drives the wrapper directly, without a report or a filter. OpenExcel starts the program, and
  // the observer of the fixture supplies the session.
  TfrxExcel x;
  x.OpenExcel();
  // Ten columns from 250 would end at 259. The range is cut at 254, which is IT (9 x 26 + 20),
  // while IP is 250 (9 x 26 + 16).
  x.SetRange(250, 1, 10, 2);
  EXPECT_EQ(U8(VarDispGet(x.Range, u"Address").AsString()), "IP1:IT2");
  // A start at column 255 or beyond is ignored, so the range of the earlier call stays selected. A
  // caller that goes on would write into that old range.
  x.SetRange(255, 3, 1, 1);
  EXPECT_EQ(U8(VarDispGet(x.Range, u"Address").AsString()), "IP1:IT2");
  x.SetRange(300, 3, 1, 1);
  EXPECT_EQ(U8(VarDispGet(x.Range, u"Address").AsString()), "IP1:IT2");
  // A height above 409 is brought down to 409, while zero and negative heights are not written at
  // all. That is why only one row has a stored height.
  x.SetRowSize(1, 600);
  x.SetRowSize(2, 0);
  x.SetRowSize(3, -5);
  EXPECT_EQ(Session->Book->RowHeight(1), 409);
  EXPECT_EQ(Session->Book->RowHeights().size(), 1u);
  // Columns are treated differently from rows: a width that is too large is skipped and not
  // reduced. A zero width and a column beyond the last one are skipped as well.
  x.SetColSize(3, 300);  // too wide: not written
  x.SetColSize(3, 0);
  x.SetColSize(300, 10);
  EXPECT_TRUE(Session->Book->ColumnWidths().empty());
  // No export runs here that would end the program, so the test does it.
  VarDispInvoke(x.Excel, u"Quit");
}

TEST_F(XLSExportTest, PicturesGoThroughThePictureSlot) {
  std::unique_ptr<TBitmap> pic = SamplePicture();
  // The picture is 138 by 69 units and is expected at 100 by 50, so both sides shrink by the same
  // factor, 1.38, and the proportions hold.
  Build(1, [&](TfrxMasterData* B) {
    AddMemo(B, u"Caption", 0, 0, 96, 20, u"picture:");
    AddPicture(B, u"Pic", 100, 0, 138, 69, pic.get());
  });
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast path" : "cell path");
    TfrxXLSExport f(nullptr);
    f.SetFastExport(fast);
    f.SetOpenExcelAfterExport(true);
    Export(f, fast ? "pic.xls" : "pic-cells.xls");
    // The picture reaches the sheet by a paste with no arguments, so it has to be in the slot
    // before this call.
    EXPECT_TRUE(Logged("call Range.PasteSpecial(<missing>, <missing>, <missing>, <missing>)"));
    bool nudged = false;
    // Reads the full log because only the start of the line is known; the position written depends
    // on the layout.
    for (const String& l : Session->Log) nudged = nudged || U8(l).rfind("put Picture.Left", 0) == 0;
    EXPECT_EQ(nudged, fast) << "the fast path nudges the picture by a point";
    ASSERT_EQ(Session->Book->Pictures().size(), 1u);
    const TSheetPicture& p = Session->Book->Pictures()[0];
    EXPECT_NEAR(p.Width, 100, 1e-9);
    EXPECT_NEAR(p.Height, 50, 1e-9);
    // A PNG file starts with one byte that is no letter, followed by the letters PNG, so the check
    // skips the first byte.
    EXPECT_EQ(p.Png.substr(1, 3), "PNG");
  }
  EXPECT_TRUE(HasSpreadsheetPicture()) << "the last picture stays in the slot";
}

TEST_F(XLSExportTest, ObjectsTheMatrixTakes) {
  Build(1, [](TfrxMasterData* B) {
    AddMemo(B, u"Shown", 0, 0, 96, 20, u"a");
    AddMemo(B, u"Hidden", 100, 0, 96, 20, u"b")->SetPrintable(false);
    auto* shape = new TfrxShapeView(B);
    shape->SetName(u"Shape");
    shape->SetBounds(200, 0, 50, 20);
  });
  TfrxReportPage* page = Report->PreviewPages()->GetPage(0);
  // Feeds the objects to a fresh filter by hand, without the export driver, and returns how many
  // the matrix took. The lambda returns a value, so it uses EXPECT: an ASSERT would not compile
  // here.
  auto count = [&](bool Pictures, bool NotPrintable) {
    TfrxXLSExport f(nullptr);
    f.SetExportPictures(Pictures);
    f.SetExportNotPrintable(NotPrintable);
    f.SetFileName(Dir.File("m.xls"));
    f.SetReport(Report.get());
    EXPECT_TRUE(f.Start());
    // Set after Start to a value the export must replace, so the 0.5 checked at the end can only
    // come from ExportObject.
    page->SetTop(100);
    // Stands for the page background that comes ahead of the page's own objects. With pictures off
    // it must add nothing, or the first count would be 2 and not 1.
    TfrxPictureView background(nullptr);
    background.SetName(u"_pagebackground");
    background.SetBounds(0, 0, 700, 900);
    f.ExportObject(&background);
    // The page holds bands and the bands hold the objects, so two levels are walked. The test of
    // band skips a page object that is not a component.
    for (Integer k = 0; k < page->Objects()->Count(); ++k) {
      auto* band = ObjectAs<TfrxComponent>(static_cast<TObject*>(page->Objects()->Items(k)));
      for (Integer j = 0; band && j < band->Objects()->Count(); ++j)
        f.ExportObject(ObjectAs<TfrxComponent>(static_cast<TObject*>(band->Objects()->Items(j))));
    }
    EXPECT_DOUBLE_EQ(double(page->Top()), 0.5) << "the page top is the matrix's inaccuracy";
    return f.Matrix()->ObjectsCount();
  };
  // Without pictures only the printable memo; the shape brings its own objects; the hidden memo
  // one more when not-printable objects are exported.
  const Integer memos = count(false, false), all = count(true, false);
  EXPECT_EQ(memos, 1);
  EXPECT_GT(all, memos);
  // Compared with the count that has the same picture setting, so the difference of one can come
  // only from the hidden memo.
  EXPECT_EQ(count(true, true), all + 1);
}

TEST_F(XLSExportTest, FailuresAreReportedAndLeaveNothingOpen) {
  Build(1, [](TfrxMasterData* B) { AddMemo(B, u"M", 0, 0, 96, 20, u"a"); });
  // A save that fails: reported through the report's silent mode, the program quits, nothing
  // is opened even though it was to stay open.
  {
    TfrxXLSExport f(nullptr);
    f.SetShowProgress(false);
    f.SetOpenExcelAfterExport(true);
    f.SetFileName(Dir.File("missing/out.xls"));
    // The export itself still returns true when the save fails. The failure shows in the report's
    // errors and in OutputFailed, so a caller has to look there.
    ASSERT_TRUE(ExportByHand(Report.get(), &f));
    ASSERT_EQ(Report->Errors()->Count(), 1);
    // In the spreadsheet program's words, without the automation's "OLE error".
    EXPECT_EQ(U8(Report->Errors()->Strings(0)),
              "Cannot write \"" + Dir.Str("missing/out.xls") + "\": the folder does not exist.");
    EXPECT_TRUE(f.OutputFailed());
    // The clean-up has to run after a failed save too: alerts come back on and the program quits,
    // despite the option to keep it open.
    EXPECT_TRUE(Logged("put Application.DisplayAlerts := True"));
    EXPECT_TRUE(Logged("call Application.Quit"));
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(f.Matrix(), nullptr);
  }
  // No program to start: the error ends the export, the matrix is freed.
  {
    // Without the registration the program cannot be created, so the export fails at its first
    // step, before any workbook exists.
    UnregisterAutomationServer(SpreadsheetProgID);
    TfrxXLSExport f(nullptr);
    f.SetShowProgress(false);
    f.SetFileName(Dir.File("none.xls"));
    // EXPECT and not ASSERT, so that the registration below is restored even when this check
    // fails. Later tests depend on it.
    EXPECT_THROW(ExportByHand(Report.get(), &f), EOleSysError);
    EXPECT_EQ(f.Matrix(), nullptr);
    RegisterSpreadsheetStandIn();
    EXPECT_TRUE(IsProgIDRegistered(SpreadsheetProgID));
  }
  // Through the export driver: the error is the report's, the export fails.
  {
    UnregisterAutomationServer(SpreadsheetProgID);
    TfrxXLSExport f(nullptr);
    f.SetShowDialog(false);
    f.SetShowProgress(false);
    f.SetFileName(Dir.File("none.xls"));
    // The driver catches the error that the export by hand lets through and returns false instead.
    EXPECT_FALSE(Report->PreviewPages()->Export(&f));
    RegisterSpreadsheetStandIn();
    EXPECT_FALSE(std::filesystem::exists(Dir.Str("none.xls")));
  }
}

TEST_F(XLSExportTest, FileNamesOfSlaveExportsAndBareNames) {
  TfrxXLSExport f(nullptr);
  f.SetReport(Report.get());
  // Start refuses to run without a name. The same filter object can then be set up further and
  // started again.
  EXPECT_FALSE(f.Start()) << "no file name";
  Report->SetFileName(u"/some/folder/orders.do3");
  f.SetSlaveExport(true);
  ASSERT_TRUE(f.Start());
  // A slave export chooses its own name: the report's file name without its folder, with .do3
  // replaced by .xls, in the temporary folder.
  EXPECT_EQ(U8(f.FileName()), U8(QueryTempFolder() + u"orders.xls"));
  EXPECT_NE(f.Matrix(), nullptr);
  EXPECT_DOUBLE_EQ(double(f.Matrix()->MaxCellHeight()), 537.835);
  // The settings of the matrix come from the filter's options. With the defaults the inaccuracy is
  // 0.5, EMF pictures are on and rich text is off.
  EXPECT_DOUBLE_EQ(double(f.Matrix()->Inaccuracy()), 0.5);
  EXPECT_TRUE(f.Matrix()->DeleteHTMLTags());
  EXPECT_FALSE(f.Matrix()->RichText());
  EXPECT_TRUE(f.Matrix()->EMFPictures());

  TfrxXLSExport g(nullptr);
  g.SetReport(Report.get());
  // A name without a folder is joined to the default path when the filter starts, and FileName
  // then returns the full name.
  g.SetDefaultPath(Dir.File(""));
  g.SetFileName(u"bare.xls");
  // With Wysiwyg and ExportEMF both off the matrix is coarser, with an inaccuracy of 10 in place
  // of 0.5, takes rich text and does without EMF pictures.
  g.SetWysiwyg(false);
  g.SetExportEMF(false);
  ASSERT_TRUE(g.Start());
  EXPECT_EQ(U8(g.FileName()), U8(IncludeTrailingPathDelimiter(Dir.File("")) + u"bare.xls"));
  EXPECT_DOUBLE_EQ(double(g.Matrix()->Inaccuracy()), 10);
  EXPECT_TRUE(g.Matrix()->RichText());
  EXPECT_FALSE(g.Matrix()->EMFPictures());
}

TEST_F(XLSExportTest, ABareFileNameIsSavedInTheCurrentFolder) {
  Build(1, [](TfrxMasterData* B) { AddMemo(B, u"M", 0, 0, 96, 20, u"a"); });
  // The current folder belongs to the whole process, so it is remembered here and put back below.
  const String before = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.File("")));
  TfrxXLSExport f(nullptr);
  f.SetShowProgress(false);
  f.SetFileName(u"bare.xls");
  // The result is kept and checked only after the folder is restored. An ASSERT around the call
  // could leave the test with the process still in the temporary folder.
  const bool done = ExportByHand(Report.get(), &f);
  SetCurrentDir(before);
  ASSERT_TRUE(done);
  EXPECT_EQ(Report->Errors()->Count(), 0);
  EXPECT_TRUE(std::filesystem::exists(Dir.Str("bare.xls")));
  // No default path is set here, yet the name the session saved under is the full one.
  EXPECT_EQ(U8(Session->SavedFile), U8(IncludeTrailingPathDelimiter(Dir.File("")) + u"bare.xls"));
}

TEST(XLSExport, PropertiesTextsAndTheMainFormsValues) {
  TfrxXLSExport f(nullptr);
  // The defaults matter beyond this test: other tests here set only the options they change and
  // rely on the rest, such as the fast path, page breaks and grid lines.
  EXPECT_EQ(U8(f.FilterDesc()), "Excel file (*.xls)|*.xls");
  EXPECT_EQ(U8(f.DefaultExt()), ".xls");
  EXPECT_EQ(U8(f.GetDescription()), "Excel table (OLE)");
  EXPECT_TRUE(f.ExportEMF());
  EXPECT_TRUE(f.ExportStyles());
  EXPECT_TRUE(f.ExportPictures());
  EXPECT_TRUE(f.MergeCells());
  EXPECT_FALSE(f.OpenExcelAfterExport());
  EXPECT_TRUE(f.Wysiwyg());
  EXPECT_FALSE(f.AsText());
  EXPECT_TRUE(f.Background());
  EXPECT_TRUE(f.FastExport());
  EXPECT_TRUE(f.PageBreaks());
  EXPECT_TRUE(f.EmptyLines());
  EXPECT_TRUE(f.TruncateLongTexts());
  EXPECT_TRUE(f.GridLines());

  // The main form's component streams these values and keeps the others.
  TfrxXLSExport main(nullptr);
  main.SetUseFileCache(true);
  main.SetShowProgress(true);
  main.SetOverwritePrompt(false);
  main.SetDataOnly(false);
  main.SetExportEMF(true);
  main.SetOpenExcelAfterExport(true);
  main.SetAsText(false);
  main.SetBackground(true);
  main.SetFastExport(true);
  main.SetPageBreaks(true);
  main.SetEmptyLines(true);
  main.SetSuppressPageHeadersFooters(false);
  // Two of the values set above are checked, and two that were not touched must still have their
  // defaults.
  EXPECT_TRUE(main.OpenExcelAfterExport());
  EXPECT_TRUE(main.ShowProgress());
  EXPECT_TRUE(main.MergeCells());
  EXPECT_TRUE(main.GridLines());
}

TEST(XLSExportDialog, LoadsAndStoresTheOptions) {
  TfrxXLSExport f(nullptr);
  // The continuous box shows the opposite of EmptyLines: false here means the box is checked.
  f.SetEmptyLines(false);
  f.SetPageBreaks(false);
  f.SetGridLines(false);
  f.SetPageNumbers(u"1,3");
  TfrxXLSExportDialog d(nullptr);
  // Loads the controls from the filter, so the options must be set before this. Later changes to
  // the controls reach the filter only through Store.
  d.SetFilter(&f);
  EXPECT_EQ(U8(d.Caption()), "Export to Excel");
  EXPECT_EQ(U8(d.cbGrid->Caption()), "Grid Lines");
  EXPECT_EQ(U8(d.OpenExcelCB->Caption()), "Open Excel after export");
  // The dialog takes the extension without its dot, while the filter's own DefaultExt has one.
  EXPECT_EQ(U8(d.SaveDialog1->DefaultExt()), "xls");
  EXPECT_TRUE(d.ContinuousCB->Checked());
  EXPECT_FALSE(d.PageBreaksCB->Checked());
  EXPECT_FALSE(d.cbGrid->Checked());
  EXPECT_TRUE(d.FastExpCB->Checked());
  // A page list that is not empty selects the page numbers button.
  EXPECT_TRUE(d.Range.PageNumbersRB->Checked());
  EXPECT_EQ(U8(d.Range.PageNumbersE->Text()), "1,3");
  d.ContinuousCB->SetChecked(true);
  d.AsTextCB->SetChecked(true);
  d.FastExpCB->SetChecked(false);
  d.OpenExcelCB->SetChecked(true);
  // Choosing the current page also drops the list: after Store the filter's page numbers are empty
  // and not "1,3".
  d.Range.CurPageRB->SetChecked(true);
  d.Store();
  // The one continuous box writes two options: checked, it turns empty lines off and the
  // suppression of page headers and footers on.
  EXPECT_FALSE(f.EmptyLines());
  EXPECT_TRUE(f.SuppressPageHeadersFooters());
  EXPECT_TRUE(f.AsText());
  EXPECT_FALSE(f.FastExport());
  EXPECT_TRUE(f.OpenExcelAfterExport());
  EXPECT_TRUE(f.CurPage());
  EXPECT_EQ(U8(f.PageNumbers()), "");

  // Continuous comes from the suppressed headers too; a slave export never opens the program.
  TfrxXLSExport s(nullptr);
  // EmptyLines keeps its default of true here, so the checked box below can come only from the
  // suppressed headers.
  s.SetSuppressPageHeadersFooters(true);
  s.SetSlaveExport(true);
  s.SetOpenExcelAfterExport(true);
  TfrxXLSExportDialog e(nullptr);
  e.SetFilter(&s);
  EXPECT_TRUE(e.ContinuousCB->Checked());
  // The option is hidden for a slave export, and Store turns it off even though the filter came in
  // with it on.
  EXPECT_FALSE(e.OpenExcelCB->Visible());
  // Unchecking must reset both options behind the box; if the suppression stayed on, the box would
  // be checked again at the next load.
  e.ContinuousCB->SetChecked(false);
  e.Store();
  EXPECT_TRUE(s.EmptyLines());
  EXPECT_FALSE(s.SuppressPageHeadersFooters());
  EXPECT_FALSE(s.OpenExcelAfterExport());
}

// ---- LibreOffice reads what the export wrote

TEST_F(XLSExportTest, LibreOfficeReadsTheExport) {
  std::unique_ptr<TBitmap> pic = SamplePicture();
  // The title is 200 units wide and lies over two memos of 100, so the matrix has two columns and
  // the title must become a merged cell. The colours, styles, frames, number format and picture
  // each have a matching check in the flat file below.
  Build(2, [&](TfrxMasterData* B) {
    TfrxMemoView* title = AddMemo(B, u"Title", 0, 0, 200, 24, u"Wide title");
    title->Font()->SetStyle(TFontStyles{fsBold});
    title->Font()->SetColor(clRed);
    title->SetColor(clYellow);
    TfrxMemoView* label = AddMemo(B, u"Label", 0, 24, 100, 20, u"Total");
    label->Font()->SetStyle(TFontStyles{fsItalic});
    label->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    TfrxMemoView* n = AddMemo(B, u"Amount", 100, 24, 100, 20, u"1 234,50");
    n->DisplayFormat()->SetKind(fkNumeric);
    n->DisplayFormat()->SetThousandSeparator(u" ");
    n->DisplayFormat()->SetDecimalSeparator(u",");
    n->DisplayFormat()->SetFormatStr(u"%2.2n");
    n->SetHAlign(haRight);
    AddPicture(B, u"Pic", 0, 50, 96, 64, pic.get());
  }, poLandscape);
  TfrxXLSExport f(nullptr);
  Export(f, "read.xls");
  // Checked before the readers start, so a failed save is reported as itself and not as a file
  // LibreOffice could not open.
  ASSERT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
  KeepOutput(Dir.Str("read.xls"));

  // LibreOffice reads it as CSV and as a flat spreadsheet, side by side.
  TempDir out;
  // The CSV shows the cells as text the way a reader sees them. The flat spreadsheet shows the
  // stored values, styles and page settings, which the CSV cannot carry.
  const std::vector<ReaderResult> read = RunReadersSideBySide(
      {{"soffice",
        "--headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false' --outdir '" +
            out.Str("") + "' '" + Dir.Str("read.xls") + "'",
        "libreoffice-calc-nogui", 180},
       {"soffice", "--headless --convert-to fods --outdir '" + out.Str("") + "' '" + Dir.Str("read.xls") + "'",
        "libreoffice-calc-nogui", 180}});
  // References into the vector, so read has to stay alive while they are used.
  const ReaderResult &csv = read[0], &fods = read[1];
  ASSERT_EQ(csv.ExitCode, 0) << csv.Output;
  const std::string sheet = ReadFile(out.Str("read.csv"));
  EXPECT_NE(sheet.find("Wide title"), std::string::npos) << sheet;
  // The number as the report shows it (grouped by the no-break space of its language).
  EXPECT_TRUE(std::regex_search(sheet, std::regex("Total,+\"1.{1,3}234,50\""))) << sheet;

  ASSERT_EQ(fods.ExitCode, 0) << fods.Output;
  const std::string flat = ReadFile(out.Str("read.fods"));
  // The value is stored as the number 1234.5 and not as the text "1 234,50", so it can be
  // calculated with.
  EXPECT_NE(flat.find("office:value-type=\"float\" office:value=\"1234.5\""), std::string::npos);
  EXPECT_NE(flat.find("table:number-columns-spanned=\"2\""), std::string::npos) << "the wide title is merged";
  EXPECT_NE(flat.find("fo:font-weight=\"bold\""), std::string::npos);
  EXPECT_NE(flat.find("fo:font-style=\"italic\""), std::string::npos);
  EXPECT_NE(flat.find("fo:color=\"#ff0000\""), std::string::npos);
  EXPECT_NE(flat.find("fo:background-color=\"#ffff00\""), std::string::npos);
  EXPECT_NE(flat.find("number:grouping=\"true\""), std::string::npos);
  EXPECT_NE(flat.find("fo:border=\"0.74pt solid #000000\""), std::string::npos) << "thin borders";
  // The break between the two pages of the report survives the round trip.
  EXPECT_NE(flat.find("fo:break-before=\"page\""), std::string::npos);
  EXPECT_NE(flat.find("style:print-orientation=\"landscape\""), std::string::npos);
  EXPECT_NE(flat.find("<draw:frame"), std::string::npos);
  // Margins of 10 mm x 2.6 = 26 points, 0.361 inch.
  EXPECT_TRUE(std::regex_search(flat, std::regex("fo:margin-left=\"0\\.36[0-9]*in\""))) << "margin";
  // The first column is 100 units wide, a little over an inch.
  EXPECT_TRUE(std::regex_search(flat, std::regex("style:column-width=\"1\\.[0-3][0-9]*in\""))) << "column";
}

// ---- the sample report through the export driver, both paths, opened by LibreOffice: written
// into $FENWIC_SAMPLE_DIR when set (scripts/export-samples.sh), otherwise into a temporary folder.

TEST(SampleExports, Spreadsheet) {
  auto report = NewSilentReport();
  // Lives through the build and both exports, as the fixture's member does for the tests above.
  TPointSeparators separators;
  BuildSampleReport(report.get());
  TempDir temp;
  const std::filesystem::path dir = SampleOutputDir(temp);
  auto file = [&](const std::string& Name) { return (dir / Name).string(); };
  // The same prepared report is exported twice, so a difference between the two workbooks comes
  // from the path alone. Each gets its own file name, so the second does not overwrite the first.
  for (const bool fast : {true, false}) {
    TfrxXLSExport xls(nullptr);
    xls.SetShowDialog(false);
    xls.SetShowProgress(false);
    xls.SetFastExport(fast);
    xls.SetFileName(Utf8ToString(file(fast ? "sample.xls" : "sample-cells.xls")));
    ASSERT_TRUE(report->PreviewPages()->Export(&xls));
    // Stops at the first path that reports an error, with the error text as the message.
    ASSERT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());
  }
  // LibreOffice reads both workbooks in one run.
  TempDir out;
  const ReaderResult csv = RunReader("soffice",
                                     "--headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                                         out.Str("") + "' '" + file("sample.xls") + "' '" + file("sample-cells.xls") + "'",
                                     "libreoffice-calc-nogui", 180);
  ASSERT_EQ(csv.ExitCode, 0) << csv.Output;
  // The reader names each CSV after its workbook, so the base names are enough to find the
  // results.
  for (const std::string name : {"sample", "sample-cells"}) {
    SCOPED_TRACE(name);
    const std::string sheet = ReadFile(out.Str(name + ".csv"));
    EXPECT_NE(sheet.find("Latin: The quick brown fox"), std::string::npos) << sheet.substr(0, 2000);
    // Text outside the Latin alphabet must come through the workbook and the CSV unchanged on both
    // paths.
    EXPECT_NE(sheet.find("Кириллица: Съешь же ещё"), std::string::npos);
    EXPECT_NE(sheet.find("Highlighted: -42"), std::string::npos);
    EXPECT_NE(sheet.find("Sample report"), std::string::npos);
    // Matches a grouped number with two decimals, such as 1,234.50. The comma and point differ
    // from the "1 234,50" of the tests above because this report sets its own formats.
    EXPECT_TRUE(std::regex_search(sheet, std::regex("[0-9],[0-9]{3}\\.[0-9]{2}"))) << "the formatted numbers";
  }
}

}  // namespace
