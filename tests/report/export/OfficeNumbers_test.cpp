// Numbers in the office exports: which shown texts are numbers (the text must be what its
// display format makes of the number read with the format's own separators), the values the
// spreadsheet program and the OpenDocument cells get, the decimals of the OpenDocument number
// styles, and the Asian and complex-script font attributes of their styles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportXLS.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

struct TSeparators {
  TSeparators(Char Decimal, Char Thousand)
      : FDecimal(FormatSettings.DecimalSeparator), FThousand(FormatSettings.ThousandSeparator) {
    FormatSettings.DecimalSeparator = Decimal;
    FormatSettings.ThousandSeparator = Thousand;
  }
  ~TSeparators() {
    FormatSettings.DecimalSeparator = FDecimal;
    FormatSettings.ThousandSeparator = FThousand;
  }
  Char FDecimal, FThousand;
};

// F becomes a numeric display format with its own separators.
void SetNumeric(TfrxFormat& F, const char16_t* Format, const char16_t* Decimal, const char16_t* Thousand) {
  F.SetKind(fkNumeric);
  F.SetFormatStr(Format);
  F.SetDecimalSeparator(Decimal);
  F.SetThousandSeparator(Thousand);
}

TEST(ShownNumbers, OnlyTheTextTheFormatMakesOfANumber) {
  const TSeparators process(u'.', u',');
  const struct {
    const char16_t *Text, *Format, *Decimal, *Thousand;
    const char* Plain;  // nullptr: not a number
  } cases[] = {
      // The format's own separators, never the process's thousands separator.
      {u"1234,50", u"%2.2f", u",", u"", "1234.50"},
      {u"99,99", u"%2.2f", u",", u"", "99.99"},
      {u"1 234,50", u"%2.2n", u",", u" ", "1234.50"},
      {u"-1 234,50", u"%2.2n", u",", u" ", "-1234.50"},
      {u"1.234,50", u"%2.2n", u",", u".", "1234.50"},
      {u"  8.40\r\n", u"%2.2f", u".", u"", "8.40"},
      {u"12", u"%d", u"", u"", "12"},
      {u"1,234.500", u"#,##0.000", u".", u",", "1234.500"},
      {u"0.50", u"%2.2f", u"", u"", "0.50"},
      // Numbers inside texts, and texts the format did not make.
      {u"Sum: 799.10", u"%2.2f", u".", u"", nullptr},
      {u"Q3 total: 8.40", u"%2.2f", u".", u"", nullptr},
      {u"$ 7.25", u"%2.2f", u".", u"", nullptr},
      {u"1.3", u"%2.2f", u".", u"", nullptr},
      {u"1,234.50", u"%2.2f", u".", u"", nullptr},
      {u"1 234,50", u"%2.2f", u",", u"", nullptr},
      {u"12.5", u"%d", u"", u"", nullptr},
      {u"1.2.3", u"%2.2f", u".", u"", nullptr},
      {u"12-3", u"%2.2f", u".", u"", nullptr},
      {u"-", u"%2.2f", u".", u"", nullptr},
      {u"", u"%2.2f", u".", u"", nullptr},
      {u"1\r\n2", u"%d", u"", u"", nullptr},
      {u"n/a", u"", u"", u"", nullptr},
      // Grouping, brackets and currency as the format writes them; the process's thousands
      // separator when the format names none.
      {u"1,234,567,890.12", u"%2.2n", u"", u"", "1234567890.12"},
      {u"1 234 567 890,12", u"%2.2n", u",", u" ", "1234567890.12"},
      {u"(1,234.50)", u"#,##0.00;(#,##0.00)", u".", u",", "-1234.50"},
      {u"-1,234.50", u"#,##0.00;(#,##0.00)", u".", u",", nullptr},
      {u"$2,280.04", u"$#,##0.00", u".", u",", "2280.04"},
      {u"-$1,234.50", u"$#,##0.00", u".", u",", "-1234.50"},
      {u"2,280.04", u"$#,##0.00", u".", u",", nullptr},
      {u"1234.50", u"%2.2n", u"", u"", nullptr},
      // Equal separators say nothing about thousands.
      {u"1,234,50", u"%2.2n", u",", u",", nullptr},
      {u"1000000000000000000000000000000000000000000000000000000000000.00", u"%2.2f", u".", u"", nullptr},
  };
  for (const auto& c : cases) {
    TfrxFormat f;
    SetNumeric(f, c.Format, c.Decimal, c.Thousand);
    Extended value = 0;
    String plain;
    const bool number = frxReadShownNumber(c.Text, &f, value, &plain);
    EXPECT_EQ(number, c.Plain != nullptr) << U8(c.Text) << " as " << U8(c.Format);
    if (number && c.Plain) {
      EXPECT_EQ(U8(plain), c.Plain) << U8(c.Text);
      EXPECT_DOUBLE_EQ(double(value), std::stod(c.Plain)) << U8(c.Text);
    }
  }
  // Only a numeric format reads numbers.
  TfrxFormat text;
  Extended value = 0;
  EXPECT_FALSE(frxReadShownNumber(u"12", &text, value));
  EXPECT_FALSE(frxReadShownNumber(u"12", nullptr, value));
  // Without a decimal separator of its own the format writes the process's.
  const TSeparators comma(u',', u' ');
  TfrxFormat plain;
  plain.SetKind(fkNumeric);
  plain.SetFormatStr(u"%2.2f");
  EXPECT_TRUE(frxReadShownNumber(u"0,25", &plain, value));
  EXPECT_DOUBLE_EQ(double(value), 0.25);
  EXPECT_FALSE(frxReadShownNumber(u"0.25", &plain, value));
}

// The workbook's format code of a display format shows its numbers as the report does: the
// grouping, decimals, brackets and currency, and the separators by the code's language.
TEST(SheetNumberFormats, ShowNumbersAsTheReportDoes) {
  const TSeparators process(u'.', u',');
  const struct {
    const char16_t *Format, *Decimal, *Thousand;
    const char* Code;
  } cases[] = {
      {u"%2.2n", u"", u"", "#,##0.00"},
      {u"%2.2n", u",", u" ", "[$-40C]#,##0.00"},
      {u"%2.2n", u",", u".", "[$-407]#,##0.00"},
      {u"%2.2f", u",", u"", "[$-407]0.00"},
      {u"%2.2f", u".", u"", "0.00"},
      {u"%d", u"", u"", "0"},
      {u"#,##0.00;(#,##0.00)", u".", u",", "#,##0.00;\\(#,##0.00\\)"},
      {u"$#,##0.00", u".", u",", "\\$#,##0.00"},
      {u"#,##0.##", u".", u",", "#,##0.##"},
      {u"%2.2e", u".", u"", ""},
  };
  for (const auto& c : cases) {
    TfrxFormat f;
    SetNumeric(f, c.Format, c.Decimal, c.Thousand);
    EXPECT_EQ(U8(TfrxXLSExport::SheetNumberFormat(&f)), c.Code) << U8(c.Format) << " " << U8(c.Decimal);
  }
}

// One prepared page of memos in a row, each with its own display format.
struct TCell {
  const char16_t *Name, *Text, *Format, *Decimal, *Thousand;
};

class OfficeNumberCells : public ::testing::Test {
 protected:
  TPointSeparators Separators;
  void SetUp() override {
    Report = NewSilentReport();
  }
  void Build(const std::vector<TCell>& Cells) {
    TfrxMasterData* band = AddBandPage(Report.get(), 100);
    for (size_t i = 0; i < Cells.size(); ++i) {
      TfrxMemoView* m = AddMemo(band, Cells[i].Name, 0, Extended(i) * 20, 200, 20, Cells[i].Text);
      SetNumeric(*m->DisplayFormat(), Cells[i].Format, Cells[i].Decimal, Cells[i].Thousand);
      m->Font()->SetName(u"Arial");
      m->Font()->SetSize(14);
      m->Font()->SetStyle(i % 2 ? TFontStyles{fsBold} : TFontStyles{fsItalic});
    }
    ShowBandOnPages(Report.get(), band);
  }
  // The content.xml of an OpenDocument export.
  std::string OpenDocument(TfrxODFExport& Filter, const std::string& Name) {
    Filter.SetShowProgress(false);
    Filter.SetFileName(Dir.File(Name));
    EXPECT_TRUE(ExportByHand(Report.get(), &Filter));
    EXPECT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
    const ReaderResult r = RunReader("unzip", "-p '" + Dir.Str(Name) + "' content.xml", "unzip");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
  }

  std::unique_ptr<TfrxReport> Report;
  TempDir Dir;
};

const std::vector<TCell> kCells = {
    {u"Comma", u"1234,50", u"%2.2f", u",", u""},
    {u"Grouped", u"1 234,50", u"%2.2n", u",", u" "},
    {u"Sentence", u"Sum: 799.10", u"%2.2f", u".", u""},
    {u"Quarter", u"Q3 total: 8.40", u"%2.2f", u".", u""},
    {u"Ten", u"0.1250000000", u"%.10f", u".", u""},
};

TEST_F(OfficeNumberCells, SpreadsheetGetsTheValuesAndTheTextsAsShown) {
  Build(kCells);
  std::shared_ptr<TSpreadsheetSession> session;
  const TSpreadsheetObserver previous =
      SetSpreadsheetObserver([&](const std::shared_ptr<TSpreadsheetSession>& S) { session = S; });
  TfrxXLSExport f(nullptr);
  f.SetShowProgress(false);
  f.SetOpenExcelAfterExport(true);
  f.SetFileName(Dir.File("numbers.xls"));
  const TShellOpenHandler shell = SetShellOpenHandler([](const String&, const String&) { return true; });
  EXPECT_TRUE(ExportByHand(Report.get(), &f));
  SetShellOpenHandler(shell);
  SetSpreadsheetObserver(previous);
  ASSERT_TRUE(session && session->Book);
  const TSpreadsheetBook& b = *session->Book;
  // The one column of cells, row by row (the rows of the objects).
  std::vector<Variant> values;
  for (Integer row = 1; row <= 12; ++row)
    if (!b.GetValue(1, row).IsEmpty()) values.push_back(b.GetValue(1, row));
  ASSERT_EQ(values.size(), kCells.size());
  EXPECT_DOUBLE_EQ(values[0].AsDouble(), 1234.5);
  EXPECT_DOUBLE_EQ(values[1].AsDouble(), 1234.5);
  EXPECT_EQ(U8(values[2].AsString()), "Sum: 799.10");
  EXPECT_EQ(U8(values[3].AsString()), "Q3 total: 8.40");
  EXPECT_DOUBLE_EQ(values[4].AsDouble(), 0.125);
}

TEST_F(OfficeNumberCells, OpenDocumentCellsStylesAndDecimals) {
  std::vector<TCell> cells = kCells;
  cells.push_back({u"Picture", u"1,234.500", u"#,##0.000", u".", u","});
  cells.push_back({u"Whole", u"17", u"%d", u".", u""});
  Build(cells);
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "spreadsheet");
    TfrxODSExport ods(nullptr);
    TfrxODTExport odt(nullptr);
    const std::string content = text ? OpenDocument(odt, "cells.odt") : OpenDocument(ods, "cells.ods");
    // The cells: a float with its value for the numbers, the shown text for the others.
    const std::regex cell("<table:table-cell table:style-name=\"ce([0-9]+)\"([^>]*)><text:p[^>]*>([^<]*)</text:p>");
    std::map<std::string, std::pair<std::string, std::string>> byText;  // text -> (style, attributes)
    for (std::sregex_iterator it(content.begin(), content.end(), cell), end; it != end; ++it)
      byText[(*it)[3]] = {(*it)[1], (*it)[2]};
    const std::pair<const char*, const char*> kinds[] = {
        {"1234,50", " office:value-type=\"float\" office:value=\"1234.50\""},
        {"1 234,50", " office:value-type=\"float\" office:value=\"1234.50\""},
        {"Sum: 799.10", " office:value-type=\"string\""},
        {"Q3 total: 8.40", " office:value-type=\"string\""},
        {"0.1250000000", " office:value-type=\"float\" office:value=\"0.1250000000\""},
        {"1,234.500", " office:value-type=\"float\" office:value=\"1234.500\""},
        {"17", " office:value-type=\"float\" office:value=\"17\""},
    };
    for (const auto& [shown, attributes] : kinds) {
      ASSERT_TRUE(byText.count(shown)) << shown << "\n" << content;
      // A text document shows every text as it is, numbers too.
      EXPECT_EQ(byText[shown].second, text ? std::string(" office:value-type=\"string\"") : std::string(attributes))
          << shown;
    }
    // Every font attribute comes with its Asian and complex-script variants.
    for (const char* a : {"style:font-name%s=\"Arial\"", "fo:font-size%s=\"14pt\"", "fo:font-weight%s=\"bold\"",
                          "fo:font-style%s=\"italic\""}) {
      const std::string plain = std::regex_replace(a, std::regex("%s"), "");
      const std::string name = plain.substr(plain.find(':') + 1, plain.find('=') - plain.find(':') - 1);
      const std::string value = plain.substr(plain.find('='));
      const std::string all = plain + " style:" + name + "-asian" + value + " style:" + name + "-complex" + value;
      EXPECT_NE(content.find(all), std::string::npos) << all;
    }
    if (text) {
      EXPECT_EQ(content.find("<number:number-style"), std::string::npos);
      continue;
    }
    // The decimals of each number style: those the format shows.
    const std::regex style(
        "<number:number-style style:name=\"N([0-9]+)\"[^>]*>(?:<number:text>[^<]*</number:text>)?<number:number "
        "number:decimal-places=\"([0-9]+)\"");
    std::map<std::string, std::string> places;
    for (std::sregex_iterator it(content.begin(), content.end(), style), end; it != end; ++it)
      places[(*it)[1]] = (*it)[2];
    const std::pair<const char*, const char*> decimals[] = {
        {"1234,50", "2"}, {"Sum: 799.10", "2"}, {"0.1250000000", "10"}, {"1,234.500", "3"}, {"17", "0"}};
    for (const auto& [shown, count] : decimals) EXPECT_EQ(places[byText[shown].first], count) << shown;
  }
}

// A report run: each text object shows an expression's value with its own numeric display
// format. The cells get the value the object was given, not a reading of its text: 0.125
// shown as "0.13" is 0.125 in the sheet; a text with other words besides stays a text, and a
// text without a value (typed in the template) is read as before.
class OfficeValueCells : public ::testing::Test {
 protected:
  TPointSeparators Separators;
  void SetUp() override {
    Report = NewSilentReport();
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetPaperWidth(210);
    page->SetPaperHeight(297);
    auto* band = new TfrxReportTitle(page);
    band->SetName(u"Title");
    band->SetBounds(0, 0, 700, 200);
    const struct {
      const char16_t *Name, *Text, *Format, *Decimal, *Thousand;
    } cells[] = {
        {u"Rounded", u"[0.125]", u"%2.2f", u".", u""},
        {u"Grouped", u"[1234567.891]", u"%2.2n", u",", u" "},
        {u"Whole", u"[17]", u"%d", u"", u""},
        {u"Negative", u"[-2.5 * 3]", u"#,##0.00;(#,##0.00)", u".", u","},
        {u"Sentence", u"Sum: [799.1]", u"%2.2f", u".", u""},
        {u"Typed", u"1234,50", u"%2.2f", u",", u""},
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
      TfrxMemoView* m = AddMemo(band, cells[i].Name, 0, Extended(i) * 20, 200, 20, cells[i].Text);
      SetNumeric(*m->DisplayFormat(), cells[i].Format, cells[i].Decimal, cells[i].Thousand);
    }
    ASSERT_TRUE(Report->PrepareReport()) << U8(Report->Errors()->Text());
  }
  // The cells of an OpenDocument sheet of Report's pages: shown text -> value attributes.
  std::map<std::string, std::string> SheetCells(TfrxReport* R, const std::string& Name) {
    TfrxODSExport ods(nullptr);
    ods.SetShowDialog(false);
    ods.SetShowProgress(false);
    ods.SetFileName(Dir.File(Name));
    EXPECT_TRUE(R->PreviewPages()->Export(&ods)) << U8(R->Errors()->Text());
    const ReaderResult r = RunReader("unzip", "-p '" + Dir.Str(Name) + "' content.xml", "unzip");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    const std::regex cell("<table:table-cell table:style-name=\"ce[0-9]+\"([^>]*)><text:p[^>]*>([^<]*)</text:p>");
    std::map<std::string, std::string> byText;
    for (std::sregex_iterator it(r.Output.begin(), r.Output.end(), cell), end; it != end; ++it)
      byText[(*it)[2]] = (*it)[1];
    return byText;
  }
  std::unique_ptr<TfrxReport> Report;
  TempDir Dir;
};

TEST_F(OfficeValueCells, TheCellsHoldTheValuesTheTextsShow) {
  const std::pair<const char*, const char*> expected[] = {
      {"0.13", " office:value-type=\"float\" office:value=\"0.125\""},
      {"1 234 567,89", " office:value-type=\"float\" office:value=\"1234567.891\""},
      {"17", " office:value-type=\"float\" office:value=\"17\""},
      {"(7.50)", " office:value-type=\"float\" office:value=\"-7.50\""},
      {"Sum: 799.10", " office:value-type=\"string\""},
      {"1234,50", " office:value-type=\"float\" office:value=\"1234.50\""},
  };
  std::map<std::string, std::string> cells = SheetCells(Report.get(), "run.ods");
  for (const auto& [shown, attributes] : expected) EXPECT_EQ(cells[shown], attributes) << shown;

  // The workbook: the same values, and the format codes that show them as the report does.
  std::shared_ptr<TSpreadsheetSession> session;
  const TSpreadsheetObserver previous =
      SetSpreadsheetObserver([&](const std::shared_ptr<TSpreadsheetSession>& S) { session = S; });
  const TShellOpenHandler shell = SetShellOpenHandler([](const String&, const String&) { return true; });
  TfrxXLSExport xls(nullptr);
  xls.SetShowDialog(false);
  xls.SetShowProgress(false);
  xls.SetOpenExcelAfterExport(true);
  xls.SetFileName(Dir.File("run.xls"));
  EXPECT_TRUE(Report->PreviewPages()->Export(&xls)) << U8(Report->Errors()->Text());
  SetShellOpenHandler(shell);
  SetSpreadsheetObserver(previous);
  ASSERT_TRUE(session && session->Book);
  std::vector<Variant> values;
  for (Integer row = 1; row <= 40; ++row)
    for (Integer col = 1; col <= 4; ++col)
      if (!session->Book->GetValue(col, row).IsEmpty()) values.push_back(session->Book->GetValue(col, row));
  ASSERT_EQ(values.size(), 6u);
  EXPECT_DOUBLE_EQ(values[0].AsDouble(), 0.125);
  EXPECT_DOUBLE_EQ(values[1].AsDouble(), 1234567.891);
  EXPECT_DOUBLE_EQ(values[2].AsDouble(), 17);
  EXPECT_DOUBLE_EQ(values[3].AsDouble(), -7.5);
  EXPECT_EQ(U8(values[4].AsString()), "Sum: 799.10");
  EXPECT_DOUBLE_EQ(values[5].AsDouble(), 1234.5);
}

// The value travels with the prepared pages, in a saved prepared report too; a prepared report
// saved before it did (no value), or with a value that is no number, shows the numbers its
// texts show.
TEST_F(OfficeValueCells, SavedPreparedReportsKeepTheValues) {
  TMemoryStream saved;
  Report->PreviewPages()->SaveToStream(&saved);
  const std::string bytes(static_cast<const char*>(saved.Memory()), size_t(saved.Size()));
  const std::string old = std::regex_replace(bytes, std::regex(" Value=\"[^\"]*\""), "");
  const std::string damaged = std::regex_replace(bytes, std::regex(" Value=\"[^\"]*\""), " Value=\"0,125x\"");
  ASSERT_NE(old, bytes);
  const struct {
    const char* Name;
    const std::string* File;
    const char* Rounded;  // the value of the cell that shows "0.13"
  } cases[] = {{"saved", &bytes, "0.125"}, {"old", &old, "0.13"}, {"damaged", &damaged, "0.13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto loaded = NewSilentReport();
    TMemoryStream in;
    in.Write(c.File->data(), Int64(c.File->size()));
    in.SetPosition(0);
    loaded->PreviewPages()->LoadFromStream(&in);
    std::map<std::string, std::string> cells = SheetCells(loaded.get(), std::string(c.Name) + ".ods");
    EXPECT_EQ(cells["0.13"], std::string(" office:value-type=\"float\" office:value=\"") + c.Rounded + "\"");
    EXPECT_EQ(cells["Sum: 799.10"], " office:value-type=\"string\"");
  }
}

}  // namespace
