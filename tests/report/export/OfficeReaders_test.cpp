// The office exports as their readers show them: a few reports are prepared from templates
// over in-memory data (numbers with "." and "," decimal separators, thousands separators,
// brackets and currency, numbers inside texts, Cyrillic and Chinese text, Arabic and Hebrew
// text read right to left, links, a memo split over pages, a turned memo, a list of several
// full pages, a landscape page and a page of its own size), written as ODS, spreadsheet (.xls,
// through the stand-in), ODT and RTF, and opened by LibreOffice: the spreadsheets converted to
// CSV (every sheet, cells as shown) and flat XML, the text documents to flat XML, and all four
// to PDF. The CSV cells and the PDF pages' text (pdftotext) must show the prepared report's
// texts (numbers as the report shows them, in number cells), the PDFs its page count, paper
// and page sizes, the flat XML its directions and links, and Chinese text its font size.
//
// LibreOffice and poppler-utils are required: a missing program fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxUtils.h"
#include "tests/report/TableDataSet.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// One text of a prepared page, and whether it shows a number of its own display format (then
// Plain is that number with "." as decimal point and no thousands separators).
struct TShownText {
  Extended Top = 0, Left = 0;
  std::string Text, Plain;
  bool Number = false;
};

std::string Trim(const std::string& S) {
  const size_t a = S.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  return S.substr(a, S.find_last_not_of(" \t\r\n") - a + 1);
}

// Runs of blanks and line breaks become one space.
std::string Squeeze(const std::string& S) {
  std::string out;
  bool blank = false;
  for (char c : S) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// The number a text of a numeric format shows, read independently of the exports: the
// format's thousands separator dropped, its decimal separator turned into "."; empty when
// the text holds anything else.
std::string PlainNumber(const std::string& Text, const TfrxFormat* F) {
  const std::string ds =
      U8(F->DecimalSeparator().empty() ? String(1, FormatSettings.DecimalSeparator) : F->DecimalSeparator());
  const std::string ts = U8(F->ThousandSeparator());
  std::string s = Text;
  if (!ts.empty() && ts != ds)
    for (size_t p; (p = s.find(ts)) != std::string::npos;) s.erase(p, ts.size());
  if (const size_t p = s.find(ds); p != std::string::npos) s.replace(p, ds.size(), ".");
  return std::regex_match(s, std::regex("-?[0-9]+(\\.[0-9]+)?")) ? s : std::string();
}

// The texts of every prepared page, each page's in reading order (top, then left).
std::vector<std::vector<TShownText>> PreparedTexts(TfrxReport* Report) {
  std::vector<std::vector<TShownText>> pages;
  TfrxCustomPreviewPages* prepared = Report->PreviewPages();
  for (Integer i = 0; i < prepared->Count(); ++i) {
    std::vector<TShownText> texts;
    TList* all = prepared->GetPage(i)->AllObjects();
    for (Integer k = 0; k < all->Count(); ++k) {
      auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(all->Items(k)));
      if (!m) continue;
      TShownText t;
      t.Top = m->AbsTop();
      t.Left = m->AbsLeft();
      t.Text = Trim(U8(m->Text()));
      if (t.Text.empty()) continue;
      if (m->DisplayFormat()->Kind() == fkNumeric) {
        t.Plain = PlainNumber(t.Text, m->DisplayFormat());
        t.Number = !t.Plain.empty();
      }
      texts.push_back(t);
    }
    std::stable_sort(texts.begin(), texts.end(), [](const TShownText& a, const TShownText& b) {
      return std::lround(double(a.Top)) != std::lround(double(b.Top)) ? a.Top < b.Top : a.Left < b.Left;
    });
    pages.push_back(std::move(texts));
  }
  return pages;
}

// The cells of a CSV file (comma separated, double quotes), row by row.
std::vector<std::vector<std::string>> ReadCsv(const std::string& Text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (quoted) {
      if (c == '"' && i + 1 < Text.size() && Text[i + 1] == '"')
        cell.push_back(Text[++i]);
      else if (c == '"')
        quoted = false;
      else
        cell.push_back(c);
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      cell.push_back(c);
    }
  }
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  return rows;
}

class OfficeReaders : public ::testing::Test {
 protected:
  // The process's separators are not the ones the templates' formats use.
  TPointSeparators Separators;
  void SetUp() override {
    frxEngineStartup();
  }

  std::unique_ptr<TfrxReport> NewReport(const String& Name) {
    auto report = NewSilentReport();
    report->SetName(Name);
    report->EngineOptions()->SetSilentMode(true);
    return report;
  }
  TTableDataSet* AddData(TfrxReport* Report, std::vector<String> Columns, std::vector<std::vector<Variant>> Rows) {
    FData.push_back(std::make_unique<TTableDataSet>(u"Items", std::move(Columns), std::move(Rows)));
    Report->DataSets()->Add(FData.back().get());
    return FData.back().get();
  }
  // An A4 page with 10 mm margins, a page header (Title) and a page footer with the page number.
  TfrxReportPage* AddPage(TfrxReport* Report, const String& Title) {
    auto* page = new TfrxReportPage(Report);
    page->SetName(u"Page1");
    page->SetDefaults();
    page->SetPaperSize(9);
    auto* header = new TfrxPageHeader(page);
    header->SetName(u"Header");
    header->SetBounds(0, 0, 718, 30);
    TfrxMemoView* t = AddMemo(header, u"Title", 0, 0, 718, 26, Title);
    t->Font()->SetName(u"DejaVu Sans");
    t->Font()->SetSize(12);
    t->Font()->SetStyle(TFontStyles{fsBold});
    auto* footer = new TfrxPageFooter(page);
    footer->SetName(u"Footer");
    footer->SetBounds(0, 0, 718, 24);
    AddMemo(footer, u"PageNo", 500, 2, 218, 20, u"Page [Page#]")->SetHAlign(haRight);
    return page;
  }
  TfrxMasterData* AddList(TfrxReportPage* Page, TTableDataSet* Data, Extended Height) {
    auto* band = new TfrxMasterData(Page);
    band->SetName(u"List");
    band->SetBounds(0, 60, 718, Height);
    band->SetDataSet(Data);
    return band;
  }
  static TfrxMemoView* Field(TfrxComponent* Band, const String& Name, Extended Left, Extended Width,
                             const String& Text) {
    TfrxMemoView* m = AddMemo(Band, Name, Left, 0, Width, Band->Height(), Text);
    m->Font()->SetName(u"DejaVu Sans");
    m->Font()->SetSize(10);
    return m;
  }
  static void Numeric(TfrxMemoView* M, const String& Format, const String& Decimal, const String& Thousand) {
    M->DisplayFormat()->SetKind(fkNumeric);
    M->DisplayFormat()->SetFormatStr(Format);
    M->DisplayFormat()->SetDecimalSeparator(Decimal);
    M->DisplayFormat()->SetThousandSeparator(Thousand);
    M->SetHAlign(haRight);
  }

  // Prices: one number in several display formats, and numbers inside texts.
  std::unique_ptr<TfrxReport> Prices() {
    auto report = NewReport(u"Prices");
    TTableDataSet* data = AddData(report.get(), {u"NAME", u"PRICE"},
                                 {{Variant(String(u"Widget")), Variant(1.25)},
                                  {Variant(String(u"Гайка")), Variant(99.99)},
                                  {Variant(String(u"螺丝")), Variant(1234.5)},
                                  {Variant(String(u"Q3")), Variant(8.4)},
                                  {Variant(String(u"Sum")), Variant(-799.1)}});
    TfrxMasterData* band = AddList(AddPage(report.get(), u"Prices — цены — 价格"), data, 22);
    Field(band, u"Name", 0, 110, u"[Items.\"NAME\"]");
    Numeric(Field(band, u"Dot", 110, 100, u"[Items.\"PRICE\"]"), u"%2.2f", u".", u"");
    Numeric(Field(band, u"Comma", 210, 100, u"[Items.\"PRICE\"]"), u"%2.2f", u",", u"");
    Numeric(Field(band, u"Grouped", 310, 110, u"[Items.\"PRICE\"]"), u"%2.2n", u",", u" ");
    Numeric(Field(band, u"Picture", 420, 100, u"[Items.\"PRICE\"]"), u"#,##0.000", u".", u"");
    Numeric(Field(band, u"Inside", 520, 198, u"[Items.\"NAME\"] total: [Items.\"PRICE\"]"), u"%2.2f", u".", u"");
    return report;
  }

  // Scripts: Cyrillic and Chinese text in a Latin font, 16 point and bold.
  std::unique_ptr<TfrxReport> Scripts() {
    auto report = NewReport(u"Scripts");
    TTableDataSet* data = AddData(report.get(), {u"TEXT"},
                                 {{Variant(String(u"Съешь же ещё этих мягких булок"))},
                                  {Variant(String(u"中文报表十六磅粗体"))},
                                  {Variant(String(u"Latin sixteen point"))}});
    TfrxMasterData* band = AddList(AddPage(report.get(), u"Scripts"), data, 36);
    TfrxMemoView* m = Field(band, u"Text", 0, 718, u"[Items.\"TEXT\"]");
    m->Font()->SetSize(16);
    m->Font()->SetStyle(TFontStyles{fsBold});
    return report;
  }

  // A long list: full pages, each with its header and footer.
  std::unique_ptr<TfrxReport> LongList() {
    auto report = NewReport(u"LongList");
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 150; ++i)
      rows.push_back({Variant(String(u"Row ") + IntToStr(i) + (i % 2 ? u" строка" : u" 行")), Variant(i * 10.5)});
    TTableDataSet* data = AddData(report.get(), {u"NAME", u"AMOUNT"}, std::move(rows));
    TfrxMasterData* band = AddList(AddPage(report.get(), u"Long list"), data, 22);
    Field(band, u"Name", 0, 300, u"[Items.\"NAME\"]");
    Numeric(Field(band, u"Amount", 300, 150, u"[Items.\"AMOUNT\"]"), u"%2.2f", u",", u"");
    return report;
  }

  // Amounts: grouped numbers in several formats, right-to-left memos, links and a turned memo.
  std::unique_ptr<TfrxReport> Amounts() {
    auto report = NewReport(u"Amounts");
    TTableDataSet* data = AddData(report.get(), {u"AMOUNT"},
                                 {{Variant(2280.04)}, {Variant(1234567890.12)}, {Variant(-1234.5)}, {Variant(0.5)}});
    TfrxReportPage* page = AddPage(report.get(), u"Amounts");
    TfrxMasterData* band = AddList(page, data, 22);
    Numeric(Field(band, u"Grouped", 0, 150, u"[Items.\"AMOUNT\"]"), u"%2.2n", u"", u"");
    Numeric(Field(band, u"Spaced", 150, 160, u"[Items.\"AMOUNT\"]"), u"%2.2n", u",", u" ");
    Numeric(Field(band, u"Brackets", 310, 150, u"[Items.\"AMOUNT\"]"), u"#,##0.00;(#,##0.00)", u".", u",");
    Numeric(Field(band, u"Money", 460, 170, u"[Items.\"AMOUNT\"]"), u"$#,##0.00", u".", u",");
    auto* summary = new TfrxReportSummary(page);
    summary->SetName(u"Notes");
    summary->SetBounds(0, 200, 718, 300);
    for (size_t i = 0; i < std::size(kRightToLeft); ++i) {
      TfrxMemoView* m = Field(summary, u"RTL" + IntToStr(Integer(i) + 1), 318, 400, kRightToLeft[i]);
      m->SetTop(Extended(i) * 26);
      m->SetHeight(24);
      m->SetRTLReading(true);
      m->SetHAlign(haRight);
    }
    for (int i = 1; i <= 5; ++i) {
      TfrxMemoView* m = Field(summary, u"Link" + IntToStr(i), 0, 300, u"Link number " + IntToStr(i));
      m->SetTop(Extended(i - 1) * 26);
      m->SetHeight(24);
      m->SetURL(u"https://example.org/link" + IntToStr(i));
    }
    TfrxMemoView* turned = Field(summary, u"Turned", 0, 24, u"Turned");
    turned->SetTop(140);
    turned->SetHeight(100);
    turned->SetRotation(90);
    return report;
  }

  // A memo of 151 numbered clauses, narrow enough to split over pages.
  static String Clauses() {
    String s;
    for (int i = 1; i <= 151; ++i) s += u"Clause " + IntToStr(i) + u" holds. ";
    return s;
  }
  std::unique_ptr<TfrxReport> LongMemo() {
    auto report = NewReport(u"LongMemo");
    TTableDataSet* data = AddData(report.get(), {u"TEXT"}, {{Variant(Clauses())}});
    TfrxMasterData* band = AddList(AddPage(report.get(), u"Long memo"), data, 22);
    band->SetAllowSplit(true);
    band->SetStretched(true);
    TfrxMemoView* m = Field(band, u"Memo", 0, 260, u"[Items.\"TEXT\"]");
    m->SetStretchMode(smActualHeight);
    m->SetWordWrap(true);
    return report;
  }

  // A landscape page with a row of accounts, then a page of 100 x 150 mm.
  std::unique_ptr<TfrxReport> Layout() {
    auto report = NewReport(u"Layout");
    auto* wide = new TfrxReportPage(report.get());
    wide->SetName(u"Wide");
    wide->SetDefaults();
    wide->SetPaperSize(9);
    wide->SetOrientation(poLandscape);
    auto* title = new TfrxReportTitle(wide);
    title->SetName(u"Accounts");
    title->SetBounds(0, 0, 1000, 50);
    for (int i = 0; i < 9; ++i) {
      Field(title, u"Account" + IntToStr(i), i * 110, 110, u"Account " + IntToStr(4010 + i * 10))->SetHeight(22);
      TfrxMemoView* n = Field(title, u"Balance" + IntToStr(i), i * 110, 110, FloatToStr(1234567.5 + i));
      n->SetTop(24);
      n->SetHeight(22);
      n->SetHAlign(haRight);
    }
    auto* small = new TfrxReportPage(report.get());
    small->SetName(u"Small");
    small->SetDefaults();
    small->SetPaperSize(256);
    small->SetPaperWidth(100);
    small->SetPaperHeight(150);
    auto* card = new TfrxReportTitle(small);
    card->SetName(u"Card");
    card->SetBounds(0, 0, 300, 30);
    Field(card, u"CardText", 0, 300, u"Custom page 100 x 150 mm")->SetHeight(22);
    return report;
  }

  static constexpr const char16_t* kRightToLeft[] = {
      u"مرحبا بكم في التقرير",
      u"שלום וברוכים הבאים",
      u"الحساب Fenwic رقم 42 והחשבון שלום",
  };

  std::vector<std::unique_ptr<TTableDataSet>> FData;
};

struct TDocument {
  std::string Name;
  std::unique_ptr<TfrxReport> Report;
  std::vector<std::vector<TShownText>> Pages;
};

std::vector<std::string> PdfPages(const std::string& Pdf) {
  const ReaderResult text = RunReader("pdftotext", "-enc UTF-8 '" + Pdf + "' -", "poppler-utils");
  EXPECT_EQ(text.ExitCode, 0) << text.Output;
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t ff; (ff = text.Output.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(Squeeze(text.Output.substr(from, ff - from)));
  return pages;
}

// The height of the word boxes (pdftotext -bbox) holding Word, in points; 0 when none does.
double WordHeight(const std::string& Pdf, const std::string& Word) {
  const ReaderResult boxes = RunReader("pdftotext", "-bbox '" + Pdf + "' -", "poppler-utils");
  const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  double height = 0;
  for (auto it = std::sregex_iterator(boxes.Output.begin(), boxes.Output.end(), word); it != std::sregex_iterator();
       ++it)
    if ((*it)[5].str().find(Word) != std::string::npos)
      height = std::max(height, std::stod((*it)[4]) - std::stod((*it)[2]));
  return height;
}

// The CSV files of one spreadsheet (Stem-<sheet>.csv), sheets in their order ("Page 1",
// "Page 2" ... by number).
std::vector<std::filesystem::path> SheetFiles(const std::filesystem::path& Folder, const std::string& Stem) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(Folder))
    if (e.path().extension() == ".csv" && e.path().stem().string().rfind(Stem + "-", 0) == 0) files.push_back(e.path());
  const auto number = [](const std::filesystem::path& p) {
    std::smatch m;
    const std::string s = p.stem().string();
    return std::regex_search(s, m, std::regex("([0-9]+)$")) ? std::stoi(m[1]) : 0;
  };
  std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) { return number(a) < number(b); });
  return files;
}

// No-break spaces as plain ones: the readers group digits with the no-break space of the
// number's language.
std::string PlainSpaces(std::string S) {
  for (const char* nb : {"\xC2\xA0", "\xE2\x80\xAF"})
    for (size_t p; (p = S.find(nb)) != std::string::npos;) S.replace(p, std::strlen(nb), " ");
  return S;
}

// Prepares the document and exports it to ODS, XLS, ODT and RTF in Dir ("NAME-KIND.KIND"), with
// no export error; the spreadsheets' paths go to Sheets, the text documents' to Texts, all to All.
void ExportToOfficeFormats(TempDir& Dir, TDocument& D, std::vector<std::string>& Sheets,
                           std::vector<std::string>& Texts, std::vector<std::string>& All) {
  ASSERT_TRUE(D.Report->PrepareReport()) << U8(D.Report->Errors()->Text());
  D.Pages = PreparedTexts(D.Report.get());
  TfrxODSExport ods(nullptr);
  TfrxXLSExport xls(nullptr);
  TfrxODTExport odt(nullptr);
  TfrxRTFExport rtf(nullptr);
  xls.SetShowProgress(false);
  const std::string kinds[] = {"ods", "xls", "odt", "rtf"};
  TfrxCustomExportFilter* filters[] = {&ods, &xls, &odt, &rtf};
  for (int k = 0; k < 4; ++k) {
    const std::string name = D.Name + "-" + kinds[k] + "." + kinds[k];
    filters[k]->SetShowDialog(false);
    filters[k]->SetFileName(Dir.File(name));
    ASSERT_TRUE(D.Report->PreviewPages()->Export(filters[k])) << name;
    ASSERT_EQ(D.Report->Errors()->Count(), 0) << U8(D.Report->Errors()->Text());
    KeepOutput(Dir.Str(name));
    All.push_back(Dir.Str(name));
    (k < 2 ? Sheets : Texts).push_back(Dir.Str(name));
  }
}

TEST_F(OfficeReaders, ShowTheReportsTextsNumbersAndPages) {
  TempDir dir;
  std::vector<TDocument> docs;
  docs.push_back({"prices", Prices(), {}});
  docs.push_back({"scripts", Scripts(), {}});
  docs.push_back({"longlist", LongList(), {}});
  const std::string kinds[] = {"ods", "xls"};
  std::vector<std::string> sheets, texts, all;
  for (TDocument& d : docs) {
    SCOPED_TRACE(d.Name);
    ASSERT_NO_FATAL_FAILURE(ExportToOfficeFormats(dir, d, sheets, texts, all));
  }
  ASSERT_EQ(docs[0].Pages.size(), 1u);
  ASSERT_EQ(docs[2].Pages.size(), 4u) << "the long list fills several pages";

  // Every sheet of the spreadsheets to CSV (cells as shown, UTF-8), and everything to PDF,
  // one reader run each, side by side.
  TempDir out;
  const std::vector<ReaderResult> read = RunReadersSideBySide(
      {LibreOfficeConversion(out, "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1", sheets),
       LibreOfficeConversion(out, "pdf", all)});
  for (const ReaderResult& r : read) ASSERT_EQ(r.ExitCode, 0) << r.Output;

  for (const TDocument& d : docs) {
    std::vector<const TShownText*> expected;
    for (const auto& page : d.Pages)
      for (const TShownText& t : page) expected.push_back(&t);
    // The spreadsheets: the non-empty cells of every sheet in order are the report's texts,
    // numbers as the report shows them.
    for (int k = 0; k < 2; ++k) {
      const std::string stem = d.Name + "-" + kinds[k];
      SCOPED_TRACE(stem);
      const std::vector<std::filesystem::path> files = SheetFiles(out.Path, stem);
      ASSERT_FALSE(files.empty()) << read[0].Output;
      if (k == 0) {
        EXPECT_EQ(files.size(), d.Pages.size()) << "a sheet per page";
      }
      std::vector<std::string> cells;
      for (const auto& f : files) {
        for (const auto& row : ReadCsv(ReadFile(f.string()))) {
          for (const std::string& c : row) {
            if (!Trim(c).empty()) cells.push_back(Trim(c));
          }
        }
      }
      EXPECT_EQ(cells.size(), expected.size());
      for (size_t i = 0; i < std::min(cells.size(), expected.size()); ++i) {
        const TShownText& t = *expected[i];
        EXPECT_EQ(PlainSpaces(cells[i]), t.Text) << "cell " << i;
      }
    }
    // The printed documents: the report's page count, each page showing that page's texts;
    // the workbook on the report's paper.
    for (const std::string& kind : kinds) {
      const std::string stem = d.Name + "-" + kind;
      SCOPED_TRACE(stem);
      KeepOutput(out.Str(stem + ".pdf"));
      const std::vector<std::string> pages = PdfPages(out.Str(stem + ".pdf"));
      if (kind == "xls") {
        const ReaderResult info = RunReader("pdfinfo", "'" + out.Str(stem + ".pdf") + "'", "poppler-utils");
        EXPECT_TRUE(std::regex_search(info.Output, std::regex("Page size: +59[45][.0-9]* x 84[12][.0-9]* pts")))
            << "A4 paper\n"
            << info.Output;
      }
      EXPECT_EQ(pages.size(), d.Pages.size());
      for (size_t p = 0; p < std::min(pages.size(), d.Pages.size()); ++p)
        for (const TShownText& t : d.Pages[p])
          EXPECT_NE(PlainSpaces(pages[p]).find(Squeeze(t.Text)), std::string::npos)
              << "page " << p + 1 << ": " << t.Text << "\n" << pages[p];
    }
  }

  // Chinese text is set in its object's size (16 points), as the RTF reader sets it.
  const double reference = WordHeight(out.Str("scripts-rtf.pdf"), "中文报表");
  EXPECT_GT(reference, 14.0);
  for (const std::string kind : {"ods", "xls", "odt"})
    EXPECT_NEAR(WordHeight(out.Str("scripts-" + kind + ".pdf"), "中文报表"), reference, reference * 0.1) << kind;
}

// The sizes of a PDF's pages in points, page by page.
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& Pdf) {
  const ReaderResult info = RunReader("pdfinfo", "-f 1 -l 1000 '" + Pdf + "'", "poppler-utils");
  std::vector<std::pair<double, double>> sizes;
  const std::regex size("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts");
  for (auto it = std::sregex_iterator(info.Output.begin(), info.Output.end(), size); it != std::sregex_iterator(); ++it)
    sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return sizes;
}

// The definition of the style Name in a flat XML document ("" when there is none).
std::string StyleDefinition(const std::string& Xml, const std::string& Name) {
  const size_t at = Xml.find("style:name=\"" + Name + "\"");
  if (at == std::string::npos) return std::string();
  const size_t end = Xml.find("</style:style>", at);
  return Xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Whether the paragraph or the table cell holding Text in a flat XML document is set right to
// left.
bool RightToLeftAt(const std::string& Xml, const std::string& Text) {
  const size_t at = Xml.find(Text);
  if (at == std::string::npos) return false;
  const std::string before = Xml.substr(0, at);
  for (const char* holder : {"<text:p text:style-name=\"", "<table:table-cell table:style-name=\""}) {
    const size_t h = before.rfind(holder);
    if (h == std::string::npos) continue;
    const size_t from = h + std::strlen(holder);
    const std::string name = before.substr(from, before.find('"', from) - from);
    if (StyleDefinition(Xml, name).find("style:writing-mode=\"rl-tb\"") != std::string::npos) return true;
  }
  return false;
}

// The texts of the number cells of a flat spreadsheet, as the reader shows them.
std::vector<std::string> NumberCells(const std::string& Xml) {
  std::vector<std::string> cells;
  const std::regex cell("office:value-type=\"float\"[^>]*>\\s*<text:p>([^<]*)</text:p>");
  for (auto it = std::sregex_iterator(Xml.begin(), Xml.end(), cell); it != std::sregex_iterator(); ++it)
    cells.push_back(PlainSpaces((*it)[1]));
  return cells;
}

bool HasRightToLeft(const std::string& S) {
  // Hebrew and Arabic letters start with the bytes D7 .. DB in UTF-8.
  return std::any_of(S.begin(), S.end(), [](char c) { return Byte(c) >= 0xD7 && Byte(c) <= 0xDB; });
}

// The right end of the words in Hebrew or Arabic letters of a PDF, in points (pdftotext -bbox).
double RightToLeftWordsEnd(const std::string& Pdf) {
  const ReaderResult boxes = RunReader("pdftotext", "-bbox '" + Pdf + "' -", "poppler-utils");
  const std::regex word("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  double end = 0;
  for (auto it = std::sregex_iterator(boxes.Output.begin(), boxes.Output.end(), word); it != std::sregex_iterator();
       ++it)
    if (HasRightToLeft((*it)[2])) end = std::max(end, std::stod((*it)[1]));
  return end;
}

// Grouped numbers, right-to-left memos, five links, a memo split over pages, a turned memo, a
// landscape page and a page of its own size, as the readers show them.
TEST_F(OfficeReaders, KeepNumbersDirectionsLinksLongTextsAndPageLayouts) {
  TempDir dir;
  std::vector<TDocument> docs;
  docs.push_back({"amounts", Amounts(), {}});
  docs.push_back({"memo", LongMemo(), {}});
  docs.push_back({"layout", Layout(), {}});
  const std::string kinds[] = {"ods", "xls", "odt", "rtf"};
  std::vector<std::string> sheets, texts, all;
  for (TDocument& d : docs) {
    SCOPED_TRACE(d.Name);
    ASSERT_NO_FATAL_FAILURE(ExportToOfficeFormats(dir, d, sheets, texts, all));
  }
  ASSERT_EQ(docs[0].Pages.size(), 1u);
  ASSERT_GE(docs[1].Pages.size(), 2u) << "the memo splits over pages";
  ASSERT_EQ(docs[2].Pages.size(), 2u);

  // The conversions run side by side.
  TempDir out;
  const std::vector<ReaderResult> read = RunReadersSideBySide(
      {LibreOfficeConversion(out, "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1", sheets),
       LibreOfficeConversion(out, "pdf", all), LibreOfficeConversion(out, "fods", sheets),
       LibreOfficeConversion(out, "fodt", texts)});
  for (const ReaderResult& r : read) ASSERT_EQ(r.ExitCode, 0) << r.Output;

  for (const TDocument& d : docs) {
    for (const std::string& kind : kinds) {
      const std::string stem = d.Name + "-" + kind;
      SCOPED_TRACE(stem);
      const bool sheet = kind == "ods" || kind == "xls";
      // The spreadsheets' cells as shown: every text of the report, numbers as the report
      // shows them.
      if (sheet) {
        std::vector<std::string> cells;
        for (const auto& f : SheetFiles(out.Path, stem))
          for (const auto& row : ReadCsv(ReadFile(f.string())))
            for (const std::string& c : row)
              if (!Trim(c).empty()) cells.push_back(Squeeze(PlainSpaces(c)));
        for (const auto& page : d.Pages)
          for (const TShownText& t : page)
            EXPECT_NE(std::find(cells.begin(), cells.end(), Squeeze(t.Text)), cells.end())
                << "no cell shows " << t.Text;
      }
      const std::string xml = ReadFile(out.Str(stem + (sheet ? ".fods" : ".fodt")));
      ASSERT_FALSE(xml.empty());
      // Printed: the report's pages, each with its texts (right-to-left ones are compared in
      // the documents themselves), the split memo's clauses all there.
      const std::vector<std::string> pages = PdfPages(out.Str(stem + ".pdf"));
      EXPECT_EQ(pages.size(), d.Pages.size()) << "pages";
      std::string printed;
      for (const std::string& p : pages) printed += p + " ";
      for (size_t p = 0; p < std::min(pages.size(), d.Pages.size()); ++p)
        for (const TShownText& t : d.Pages[p]) {
          if (HasRightToLeft(t.Text) || t.Text == "Turned" || (d.Name == "memo" && kind == "ods")) continue;
          EXPECT_NE(PlainSpaces(pages[p]).find(Squeeze(t.Text)), std::string::npos)
              << "page " << p + 1 << ": " << t.Text << "\n" << pages[p];
        }
      // The spreadsheet program sets lines of this face a little further apart than the report
      // and its text document do, so the last lines of a full cell may print out of sight
      // there (its cell above still holds them all).
      if (d.Name == "memo" && kind != "ods")
        for (int i = 1; i <= 151; ++i)
          EXPECT_NE(printed.find("Clause " + std::to_string(i) + " "), std::string::npos) << "clause " << i;
      if (d.Name == "amounts") {
        // Numbers are number cells showing what the report shows.
        if (sheet) {
          const std::vector<std::string> numbers = NumberCells(xml);
          for (const TShownText& t : d.Pages[0]) {
            if (!t.Number && t.Text.find_first_of("($") != 0) continue;
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), t.Text), numbers.end())
                << "no number cell shows " << t.Text;
          }
        }
        // Right-to-left memos read right to left, the others left to right.
        for (const char16_t* text : kRightToLeft)
          EXPECT_TRUE(RightToLeftAt(xml, U8(text))) << U8(text);
        EXPECT_FALSE(RightToLeftAt(xml, "Link number 1"));
        // Right-aligned as in the report: ending at the memos' right edge, 10 mm + 718 pixels
        // from the paper's left (the spreadsheet's cells are 37.8 / 38.5 of the report's width;
        // the workbook prints scaled to its page's width).
        const double scale = kind == "ods" ? 37.8 / 38.5 : 1;
        if (kind != "xls") EXPECT_NEAR(RightToLeftWordsEnd(out.Str(stem + ".pdf")), 28.35 + 718 * 0.75 * scale, 6);
        // The five links.
        for (int i = 1; i <= 5; ++i)
          EXPECT_NE(xml.find("xlink:href=\"https://example.org/link" + std::to_string(i) + "\""), std::string::npos)
              << "link " << i;
        if (kind == "odt") {
          EXPECT_NE(xml.find("style:text-rotation-angle=\"90\""), std::string::npos) << "the turned memo";
        }
      }
      if (d.Name == "layout") {
        // A landscape page, then one of 100 x 150 mm (283 x 425 points); the workbook has one
        // page set-up for its one sheet, the first page's.
        const auto sizes = PdfPageSizes(out.Str(stem + ".pdf"));
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_NEAR(sizes[0].first, 842, 2);
        EXPECT_NEAR(sizes[0].second, 595, 2);
        if (kind != "xls") {
          EXPECT_NEAR(sizes[1].first, 283.5, 2);
          EXPECT_NEAR(sizes[1].second, 425.2, 2);
        }
      }
    }
  }
}

}  // namespace
