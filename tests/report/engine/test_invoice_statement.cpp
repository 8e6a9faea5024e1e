// An invoice a bookkeeper sends and the quarter's statement, over a generated database of
// orders whose lines carry 0, 7 and 19 % VAT. The invoice starts a new page per order with its
// page numbers reset ("Invoice 2025-0007, page 1 of 2" in the page footer), lists the lines by
// VAT rate with a subtotal per rate, and totals the order; a logo heads each page and a
// highlight marks large orders. The statement groups the quarter's orders by month and
// customer with totals, a chart over its data band and a figure kept by a line of script.
//
// Both templates are made in code, saved and run by report-run as a user's report is run.
// Every figure is checked against the same figure computed by SQLite and rounded as the trade
// rounds (the value's 15-digit written form, halves away from zero): in the prepared pages,
// the PDF export (pdftotext), the HTML export, the RTF and OpenDocument text exports (as
// LibreOffice reads them), the OpenDocument and XLS spreadsheets (LibreOffice's CSV of every
// sheet), and on paper (the CUPS test queue's PDF), where every word also stands within a
// quarter point of where the PDF export puts it. Each page footer names the invoice on its
// page. The office formats and the paper take the first orders only, which show the same.
#include "fenwic_build_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxChart.h"
#include "report/model/frxClass.h"
#include "tests/CommandOutput.h"
#include "tests/platform/print/PrintTestUtil.h"

namespace invoicetest {
namespace {

namespace fs = std::filesystem;

// All orders, and the first ones the office formats and the paper take.
constexpr int kOrders = 300;
constexpr int kFirstOrders = 60;

// The database: twelve customers; kOrders orders in the first quarter of 2025, each with one
// to six lines, every 40th with 45 (an invoice over several pages); prices in steps of five
// cents, so that many nets end in 50 cents and their VAT in half a cent.
const char* const kDatabase = R"sql(
CREATE TABLE customers (customer_id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT NOT NULL);
INSERT INTO customers VALUES (1, 'Aalto Bakery', 'Turku'), (2, 'Berg & Sons', 'Bergen'),
  (3, 'Carlsen Tools', 'Odense'), (4, 'Dahl Optics', 'Oslo'), (5, 'Eriksson AB', 'Malmo'),
  (6, 'Fjord Fish', 'Alesund'), (7, 'Gunnars Garage', 'Uppsala'), (8, 'Holm Textiles', 'Aarhus'),
  (9, 'Isaksen Print', 'Tromso'), (10, 'Jensen Dairy', 'Aalborg'), (11, 'Kask Timber', 'Tartu'),
  (12, 'Lund Ceramics', 'Lund');
CREATE TABLE orders (order_id INTEGER PRIMARY KEY, order_no TEXT NOT NULL,
  customer_id INTEGER NOT NULL REFERENCES customers, order_date TEXT NOT NULL);
CREATE TABLE lines (order_id INTEGER NOT NULL REFERENCES orders, pos INTEGER NOT NULL,
  item TEXT NOT NULL, qty INTEGER NOT NULL, price REAL NOT NULL, vat_rate INTEGER NOT NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO orders SELECT i, printf('2025-%04d', i), 1 + (i * 7) % 12,
  date('2025-01-01', '+' || ((i * 37) % 90) || ' days') FROM n;
WITH RECURSIVE k(p) AS (SELECT 1 UNION ALL SELECT p + 1 FROM k WHERE p < 45)
INSERT INTO lines SELECT o.order_id, k.p, 'Article ' || (100 + (o.order_id * 31 + k.p * 17) % 97),
  1 + (o.order_id * 3 + k.p * 5) % 9, (50 + 5 * ((o.order_id * 37 + k.p * 53) % 1800)) / 100.0,
  CASE (o.order_id * 5 + k.p) % 3 WHEN 0 THEN 0 WHEN 1 THEN 7 ELSE 19 END
FROM orders o, k WHERE k.p <= CASE WHEN o.order_id % 40 = 0 THEN 45 ELSE 1 + (o.order_id * 13) % 6 END;
)sql";

// The invoice's rows: one per line, by order, VAT rate and position.
std::string InvoiceQuery(int Orders) {
  return "SELECT o.order_id, o.order_no, o.order_date, c.name AS customer, c.city, l.pos, l.item, l.qty, l.price,"
         " l.vat_rate FROM orders o JOIN customers c USING (customer_id) JOIN lines l USING (order_id)"
         " WHERE o.order_id <= " + std::to_string(Orders) + " ORDER BY o.order_id, l.vat_rate, l.pos";
}

// The statement's rows: one per order of the quarter with its net and VAT, by month,
// customer and order.
const char* const kStatementQuery =
    "SELECT strftime('%Y-%m', o.order_date) AS month, c.name AS customer, o.order_no, o.order_date,"
    " SUM(l.qty * l.price) AS net, SUM(l.qty * l.price * l.vat_rate / 100.0) AS vat"
    " FROM orders o JOIN customers c USING (customer_id) JOIN lines l USING (order_id)"
    " GROUP BY o.order_id ORDER BY month, customer, o.order_no";

// A figure X as the trade rounds it to cents: its 15-digit written form, halves away from zero.
std::string Cents(const std::string& X) { return "printf('%.2f', round(CAST(printf('%.15g', " + X + ") AS REAL), 2))"; }

// The invoice's figures per order, from SQL: every line's price and amount, each VAT rate's
// net and VAT, and the order's net, VAT and gross.
std::string InvoiceFigures(int Orders) {
  return "WITH l AS (SELECT order_id, vat_rate, price, qty * price AS amount FROM lines WHERE order_id <= " +
         std::to_string(Orders) +
         "), f(order_id, v) AS ("
         " SELECT order_id, price FROM l UNION ALL SELECT order_id, amount FROM l"
         " UNION ALL SELECT order_id, SUM(amount) FROM l GROUP BY order_id, vat_rate"
         " UNION ALL SELECT order_id, SUM(amount) * vat_rate / 100.0 FROM l GROUP BY order_id, vat_rate"
         " UNION ALL SELECT order_id, SUM(amount) FROM l GROUP BY order_id"
         " UNION ALL SELECT order_id, SUM(amount * vat_rate / 100.0) FROM l GROUP BY order_id"
         " UNION ALL SELECT order_id, SUM(amount) + SUM(amount * vat_rate / 100.0) FROM l GROUP BY order_id)"
         " SELECT printf('2025-%04d', order_id), " + Cents("v") + " FROM f";
}

// The statement's figures, from SQL: every order's net, VAT and gross; the same totalled per
// customer within a month, per month and for the quarter; the largest gross.
std::string StatementFigures() {
  return std::string("WITH s AS (") + kStatementQuery +
         "), f(v) AS ("
         " SELECT net FROM s UNION ALL SELECT vat FROM s UNION ALL SELECT net + vat FROM s"
         " UNION ALL SELECT SUM(net) FROM s GROUP BY month, customer UNION ALL SELECT SUM(vat) FROM s GROUP BY month, customer"
         " UNION ALL SELECT SUM(net + vat) FROM s GROUP BY month, customer"
         " UNION ALL SELECT SUM(net) FROM s GROUP BY month UNION ALL SELECT SUM(vat) FROM s GROUP BY month"
         " UNION ALL SELECT SUM(net + vat) FROM s GROUP BY month"
         " UNION ALL SELECT SUM(net) FROM s UNION ALL SELECT SUM(vat) FROM s UNION ALL SELECT SUM(net + vat) FROM s"
         " UNION ALL SELECT MAX(net + vat) FROM s)"
         " SELECT '', " + Cents("v") + " FROM f";
}

// ---------------------------------------------------------------------------------------
// The templates

TfrxMemoView* Text(TfrxComponent* Parent, const String& Name, Extended Left, Extended Top, Extended Width,
                   const String& Value, TfrxHAlign Align = haLeft, bool Bold = false) {
  auto* m = new TfrxMemoView(Parent);
  m->SetName(Name);
  m->SetBounds(Left, Top, Width, 18);
  m->SetText(Value);
  m->SetHAlign(Align);
  m->Font()->SetName(u"Arial");
  m->Font()->SetSize(9);
  if (Bold) m->Font()->SetStyle(TFontStyles{fsBold});
  return m;
}

// A money figure: two decimals with thousands separators, right-aligned.
TfrxMemoView* Money(TfrxComponent* Parent, const String& Name, Extended Left, Extended Top, const String& Value,
                    bool Bold = false) {
  TfrxMemoView* m = Text(Parent, Name, Left, Top, 90, Value, haRight, Bold);
  m->DisplayFormat()->SetKind(fkNumeric);
  m->DisplayFormat()->SetFormatStr(u"%2.2n");
  return m;
}

template <class T>
T* Band(TfrxComponent* Page, const String& Name, Extended Top, Extended Height) {
  auto* b = new T(Page);
  b->SetName(Name);
  b->SetBounds(0, Top, 718, Height);
  return b;
}

TfrxReportPage* A4Page(TfrxReport* Report) {
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetSizeAndDimensions(9, 210, 297);
  page->SetLeftMargin(10);
  page->SetRightMargin(10);
  page->SetTopMargin(10);
  page->SetBottomMargin(10);
  return page;
}

const String kAmount = u"<Report.\"qty\"> * <Report.\"price\">";
const String kLineVat = u"<Report.\"qty\"> * <Report.\"price\"> * <Report.\"vat_rate\"> / 100";

void MakeInvoice(const fs::path& File) {
  TfrxReport report(nullptr);
  report.SetName(u"Invoice");
  report.EngineOptions()->SetDoublePass(true);
  TfrxReportPage* page = A4Page(&report);

  auto* header = Band<TfrxPageHeader>(page, u"PageHeader1", 0, 50);
  auto logo = std::make_unique<TBitmap>(64, 40, pf24bit);
  logo->Canvas()->Brush()->SetColor(RGB(0, 90, 160));
  logo->Canvas()->FillRect(Rect(0, 0, 64, 40));
  logo->Canvas()->Brush()->SetColor(RGB(250, 190, 0));
  logo->Canvas()->FillRect(Rect(8, 8, 56, 32));
  auto* picture = new TfrxPictureView(header);
  picture->SetName(u"Logo");
  picture->SetBounds(0, 0, 64, 40);
  picture->Picture()->SetGraphic(logo.get());
  Text(header, u"Company", 80, 0, 400, u"Nordic Supplies Ltd, Harbour Road 4, Bergen", haLeft, true);

  auto* order = Band<TfrxGroupHeader>(page, u"OrderHeader", 70, 60);
  order->SetCondition(u"Report.\"order_id\"");
  order->SetStartNewPage(true);
  order->SetResetPageNumbers(true);
  Text(order, u"InvoiceNo", 0, 0, 300, u"Invoice [Report.\"order_no\"]", haLeft, true);
  Text(order, u"Customer", 0, 20, 300, u"[Report.\"customer\"], [Report.\"city\"]");
  Text(order, u"OrderDate", 400, 0, 200, u"Date [Report.\"order_date\"]");
  Text(order, u"ColItem", 40, 40, 200, u"Item", haLeft, true);
  Text(order, u"ColQty", 300, 40, 60, u"Qty", haRight, true);
  Text(order, u"ColPrice", 380, 40, 90, u"Price", haRight, true);
  Text(order, u"ColAmount", 480, 40, 90, u"Amount", haRight, true);
  auto* rate = Band<TfrxGroupHeader>(page, u"RateHeader", 150, 20);
  rate->SetCondition(u"Report.\"vat_rate\"");
  Text(rate, u"RateTitle", 0, 0, 300, u"Lines at [Report.\"vat_rate\"] % VAT", haLeft, true);

  auto* line = Band<TfrxMasterData>(page, u"Lines", 190, 18);
  line->SetDataSetName(u"Report");
  Text(line, u"Pos", 0, 0, 30, u"[Report.\"pos\"]", haRight);
  Text(line, u"Item", 40, 0, 250, u"[Report.\"item\"]");
  Text(line, u"Qty", 300, 0, 60, u"[Report.\"qty\"]", haRight);
  Money(line, u"Price", 380, 0, u"[Report.\"price\"]");
  Money(line, u"Amount", 480, 0, u"[" + kAmount + u"]");

  auto* rateFooter = Band<TfrxGroupFooter>(page, u"RateFooter", 230, 22);
  Text(rateFooter, u"RateNetLabel", 200, 0, 170, u"Net at [Report.\"vat_rate\"] %", haRight);
  Money(rateFooter, u"RateNet", 380, 0, u"[SUM(" + kAmount + u",Lines)]");
  Text(rateFooter, u"RateVatLabel", 470, 0, 100, u"VAT", haRight);
  Money(rateFooter, u"RateVat", 580, 0, u"[SUM(" + kAmount + u",Lines) * <Report.\"vat_rate\"> / 100]");

  auto* orderFooter = Band<TfrxGroupFooter>(page, u"OrderFooter", 270, 64);
  Text(orderFooter, u"NetLabel", 300, 0, 170, u"Total net", haRight, true);
  Money(orderFooter, u"Net", 480, 0, u"[SUM(" + kAmount + u",Lines)]", true);
  Text(orderFooter, u"VatLabel", 300, 20, 170, u"Total VAT", haRight, true);
  Money(orderFooter, u"Vat", 480, 20, u"[SUM(" + kLineVat + u",Lines)]", true);
  Text(orderFooter, u"GrossLabel", 300, 40, 170, u"Amount due", haRight, true);
  TfrxMemoView* gross =
      Money(orderFooter, u"Gross", 480, 40, u"[SUM(" + kAmount + u",Lines) + SUM(" + kLineVat + u",Lines)]", true);
  // Large orders stand out: red on yellow.
  gross->Highlight()->SetCondition(u"SUM(" + kAmount + u",Lines) + SUM(" + kLineVat + u",Lines) > 1000");
  gross->Highlight()->SetColor(clYellow);
  gross->Highlight()->Font()->Assign(gross->Font());
  gross->Highlight()->Font()->SetColor(clRed);

  auto* footer = Band<TfrxPageFooter>(page, u"PageFooter1", 400, 24);
  Text(footer, u"InvoicePage", 0, 4, 718, u"Invoice [Report.\"order_no\"], page [Page] of [TotalPages]", haRight);
  report.SaveToFile(Utf8ToString(File.string()));
}

void MakeStatement(const fs::path& File) {
  TfrxReport report(nullptr);
  report.SetName(u"Statement");
  report.EngineOptions()->SetDoublePass(true);
  // The largest order's gross, kept by a line of script as the orders are printed.
  report.ScriptText()->SetText(
      u"var LargestGross: Extended;\r\n"
      u"procedure OrdersOnBeforePrint(Sender: TfrxComponent);\r\n"
      u"begin\r\n"
      u"  if <Report.\"net\"> + <Report.\"vat\"> > LargestGross then LargestGross := <Report.\"net\"> + <Report.\"vat\">;\r\n"
      u"end;\r\n"
      u"\r\n"
      u"begin\r\n"
      u"  LargestGross := 0;\r\n"
      u"end.");
  TfrxReportPage* page = A4Page(&report);

  auto* title = Band<TfrxReportTitle>(page, u"Title", 0, 30);
  Text(title, u"TitleText", 0, 0, 718, u"Statement of the first quarter 2025", haLeft, true);
  auto* month = Band<TfrxGroupHeader>(page, u"MonthHeader", 50, 22);
  month->SetCondition(u"Report.\"month\"");
  Text(month, u"MonthText", 0, 2, 300, u"Month [Report.\"month\"]", haLeft, true);
  auto* customer = Band<TfrxGroupHeader>(page, u"CustomerHeader", 90, 20);
  customer->SetCondition(u"Report.\"customer\"");
  Text(customer, u"CustomerText", 20, 0, 300, u"[Report.\"customer\"]", haLeft, true);

  auto* orders = Band<TfrxMasterData>(page, u"Orders", 130, 18);
  orders->SetDataSetName(u"Report");
  orders->SetOnBeforePrint(u"OrdersOnBeforePrint");
  Text(orders, u"OrderNo", 40, 0, 100, u"[Report.\"order_no\"]");
  Text(orders, u"OrderDate", 150, 0, 100, u"[Report.\"order_date\"]");
  Money(orders, u"OrderNet", 330, 0, u"[Report.\"net\"]");
  Money(orders, u"OrderVat", 430, 0, u"[Report.\"vat\"]");
  Money(orders, u"OrderGross", 530, 0, u"[<Report.\"net\"> + <Report.\"vat\">]");

  const auto totals = [](TfrxBand* B, const String& Prefix, const String& Label, Extended Left) {
    Text(B, Prefix + u"Label", Left, 0, 320 - Left, Label, haLeft, true);
    Money(B, Prefix + u"Net", 330, 0, u"[SUM(<Report.\"net\">,Orders)]", true);
    Money(B, Prefix + u"Vat", 430, 0, u"[SUM(<Report.\"vat\">,Orders)]", true);
    Money(B, Prefix + u"Gross", 530, 0, u"[SUM(<Report.\"net\"> + <Report.\"vat\">,Orders)]", true);
  };
  totals(Band<TfrxGroupFooter>(page, u"CustomerFooter", 170, 22), u"Customer", u"Total [Report.\"customer\"]", 20);
  totals(Band<TfrxGroupFooter>(page, u"MonthFooter", 210, 26), u"Month", u"Total [Report.\"month\"]", 0);

  auto* summary = Band<TfrxReportSummary>(page, u"Summary", 260, 330);
  totals(summary, u"Quarter", u"Quarter: [COUNT(Orders)] orders", 0);
  Text(summary, u"LargestLabel", 0, 20, 320, u"Largest order", haLeft, true);
  Money(summary, u"LargestOrder", 530, 20, u"[LargestGross]", true);
  auto* chart = new TfrxChartView(summary);
  chart->SetName(u"GrossChart");
  chart->SetBounds(0, 50, 718, 270);
  chart->AddSeries(csBar);
  TfrxSeriesItem* series = chart->SeriesData()->Items(0);
  series->SetDataType(dtBandData);
  series->SetDataBand(orders);
  series->SetSource(1, u"<Report.\"order_no\">");
  series->SetSource(2, u"<Report.\"net\"> + <Report.\"vat\">");

  auto* footer = Band<TfrxPageFooter>(page, u"PageFooter1", 620, 24);
  Text(footer, u"StatementPage", 0, 4, 718, u"Statement Q1 2025, page [Page] of [TotalPages]", haRight);
  report.SaveToFile(Utf8ToString(File.string()));
}

// ---------------------------------------------------------------------------------------
// Reading the outputs

// The money figures of a text ("1,234.56" as "1234.56"), in order.
std::vector<std::string> Figures(const std::string& Text) {
  std::vector<std::string> out;
  static const std::regex money("(^|[^0-9.])(-?[0-9]{1,3}(?:,[0-9]{3})*\\.[0-9]{2}|-?[0-9]+\\.[0-9]{2})(?![0-9])");
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), money); it != std::sregex_iterator(); ++it) {
    std::string f = (*it)[2];
    f.erase(std::remove(f.begin(), f.end(), ','), f.end());
    out.push_back(f);
  }
  return out;
}

std::vector<std::string> Sorted(std::vector<std::string> V) {
  std::sort(V.begin(), V.end());
  return V;
}

// The page footers of a text ("Invoice 2025-0007, page 1 of 2"), in order.
std::vector<std::string> Footers(const std::string& Text) {
  std::vector<std::string> out;
  static const std::regex footer("(Invoice [0-9]{4}-[0-9]{4}|Statement Q1 2025), page [0-9]+ of [0-9]+");
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), footer); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[0]);
  return out;
}

// Rows of an SQL query over Db, each its columns as text.
std::vector<std::vector<std::string>> QueryRows(const fs::path& Db, const std::string& Sql) {
  TSQLConnection c;
  c.Params()->Add(u"Database=" + Utf8ToString(Db.string()));
  std::unique_ptr<TDataSet> q = c.Query(Utf8ToString(Sql));
  std::vector<std::vector<std::string>> rows;
  for (q->First(); !q->Eof(); q->Next()) {
    std::vector<std::string> row;
    for (Integer i = 0; i < q->FieldCount(); ++i) row.push_back(StringToUtf8(q->Fields(i)->AsString()));
    rows.push_back(row);
  }
  return rows;
}

// Expected figures of a document: per invoice number ("" for the statement).
using TExpected = std::map<std::string, std::vector<std::string>>;
TExpected Expected(const fs::path& Db, const std::string& Sql) {
  TExpected e;
  for (const auto& row : QueryRows(Db, Sql)) e[row[0]].push_back(row[1]);
  for (auto& [key, figures] : e) std::sort(figures.begin(), figures.end());
  return e;
}

// The texts of the prepared pages' listing ("#page N" lines, then "X<TAB>Y<TAB>TEXT" per
// text object), one per page.
std::vector<std::string> ListingPages(const std::string& Listing) {
  std::vector<std::string> pages;
  std::istringstream in(Listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#page ", 0) == 0) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      const size_t tab = line.find('\t', line.find('\t') + 1);
      if (tab != std::string::npos) pages.back() += line.substr(tab + 1) + "\n";
    }
  }
  return pages;
}
// The prepared pages' texts as one.
std::string ListingText(const std::string& Listing) {
  std::string text;
  for (const std::string& page : ListingPages(Listing)) text += page;
  return text;
}
std::vector<std::string> PdfPages(const std::string& Text) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = Text.find('\f', start)) != std::string::npos; start = ff + 1) pages.push_back(Text.substr(start, ff - start));
  return pages;
}

// Checks paged invoices: every page's footer names one invoice with its page number and count,
// each invoice's pages follow each other numbered 1 to their count, and the figures of an
// invoice's pages are the SQL's for that invoice. Orders: the invoices the document holds.
void ExpectInvoicePages(const std::string& What, const std::vector<std::string>& Pages, const TExpected& Want,
                        int Orders) {
  SCOPED_TRACE(What);
  static const std::regex footer("Invoice ([0-9]{4}-[0-9]{4}), page ([0-9]+) of ([0-9]+)");
  std::map<std::string, std::vector<std::string>> got;
  std::map<std::string, std::vector<int>> numbers;
  std::map<std::string, int> counts;
  std::string previous;
  for (size_t p = 0; p < Pages.size(); ++p) {
    std::smatch m;
    const std::vector<std::string> footers = Footers(Pages[p]);
    ASSERT_EQ(footers.size(), 1u) << "page " << p + 1 << ": " << Pages[p];
    ASSERT_TRUE(std::regex_match(footers[0], m, footer));
    const std::string invoice = m[1];
    // An invoice's first page has its header too, with the same number.
    if (invoice != previous) {
      size_t named = 0;
      for (size_t at = Pages[p].find("Invoice " + invoice); at != std::string::npos;
           at = Pages[p].find("Invoice " + invoice, at + 1))
        ++named;
      EXPECT_EQ(named, 2u) << "page " << p + 1;
      EXPECT_FALSE(numbers.count(invoice)) << invoice << " comes back on page " << p + 1;
    }
    previous = invoice;
    numbers[invoice].push_back(std::stoi(m[2]));
    counts[invoice] = std::stoi(m[3]);
    for (std::string& f : Figures(Pages[p])) got[invoice].push_back(f);
  }
  EXPECT_EQ(static_cast<int>(numbers.size()), Orders);
  for (auto& [invoice, pages] : numbers) {
    std::vector<int> want(pages.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(pages, want) << invoice;
    EXPECT_EQ(counts[invoice], static_cast<int>(pages.size())) << invoice;
  }
  for (const auto& [invoice, figures] : Want) {
    if (!numbers.count(invoice)) continue;
    EXPECT_EQ(Sorted(got[invoice]), figures) << invoice;
  }
  // The long orders fill more than one page.
  if (Orders >= 40) EXPECT_GE(numbers["2025-0040"].size(), 2u);
}

// The whole document's figures against the SQL's, and its footers against the prepared pages'.
void ExpectDocument(const std::string& What, const std::string& Text, const TExpected& Want,
                    const std::vector<std::string>& WantFooters) {
  SCOPED_TRACE(What);
  std::vector<std::string> all;
  for (const auto& [key, figures] : Want) all.insert(all.end(), figures.begin(), figures.end());
  EXPECT_EQ(Sorted(Figures(Text)), Sorted(all));
  EXPECT_EQ(Sorted(Footers(Text)), Sorted(WantFooters));
}

// The text of an HTML file: tags left out, entities of the figures and names read.
std::string HtmlText(std::string Html) {
  std::string out;
  bool tag = false;
  for (char c : Html) {
    if (c == '<') tag = true;
    if (!tag) out += c;
    if (c == '>') {
      tag = false;
      out += '\n';
    }
  }
  for (const auto& [entity, ch] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&nbsp;", " "}, {"&#160;", " "}})
    for (size_t p; (p = out.find(entity)) != std::string::npos;) out.replace(p, entity.size(), ch);
  return out;
}

// A word of a PDF as pdftotext -bbox reads it: its page (from 1), its text and its box in
// points from the page's top left corner.
struct TWord {
  int Page = 0;
  std::string Text;
  double XMin = 0, YMin = 0, XMax = 0;
};
std::vector<TWord> PdfWords(const std::string& BboxHtml) {
  std::vector<TWord> out;
  static const std::regex item("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"[-0-9.]+\">([^<]*)</word>");
  int page = 0;
  for (auto it = std::sregex_iterator(BboxHtml.begin(), BboxHtml.end(), item); it != std::sregex_iterator(); ++it) {
    if ((*it)[0] == "<page ") {
      ++page;
      continue;
    }
    out.push_back({page, HtmlText((*it)[4]), std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  }
  return out;
}

// Every word of the exported PDF against the printed word of the same page and text nearest
// to it: each is there, and its left and right ends lie within a quarter point of the
// export's (the readers' word boxes differ in height with the fonts' boxes, so the heights are
// compared by the preview's printing test, on the ink).
void ExpectWordsWhereExported(const std::string& What, const std::vector<TWord>& Exported,
                              const std::vector<TWord>& Printed) {
  SCOPED_TRACE(What);
  std::map<std::pair<int, std::string>, std::vector<const TWord*>> printed;
  for (const TWord& w : Printed) printed[{w.Page, w.Text}].push_back(&w);
  size_t missing = 0, off = 0;
  double worst = 0;
  std::string worstWord;
  for (const TWord& x : Exported) {
    const auto found = printed.find({x.Page, x.Text});
    if (found == printed.end()) {
      if (++missing <= 5) ADD_FAILURE() << "page " << x.Page << ": \"" << x.Text << "\" is not on paper";
      continue;
    }
    const TWord* best = nullptr;
    for (const TWord* w : found->second)
      if (!best || std::abs(w->XMin - x.XMin) + std::abs(w->YMin - x.YMin) <
                       std::abs(best->XMin - x.XMin) + std::abs(best->YMin - x.YMin))
        best = w;
    const double d = std::max(std::abs(best->XMin - x.XMin), std::abs(best->XMax - x.XMax));
    if (d > 0.25) ++off;
    if (d > worst) {
      worst = d;
      worstWord = "page " + std::to_string(x.Page) + " \"" + x.Text + "\" at " + std::to_string(x.XMin) + ", " +
                  std::to_string(x.YMin) + " printed at " + std::to_string(best->XMin);
    }
  }
  EXPECT_GT(Exported.size(), 500u);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(off, 0u) << "words more than 0.25 pt from the export's; the farthest: " << worstWord;
}

// ---------------------------------------------------------------------------------------
// The runs

class InvoiceStatement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    frxClassStartup();
    frxEngineStartup();
    Dir = fs::temp_directory_path() / ("fenwic-invoice-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    {
      TSQLConnection c;
      c.Params()->Add(u"Database=" + Utf8ToString(Db().string()));
      c.ExecuteDirect(Utf8ToString(kDatabase));
    }
    MakeInvoice(Dir / "invoice.do3");
    MakeStatement(Dir / "statement.do3");
  }
  static void TearDownTestSuite() {
    if (getenv("KEEPTMP")) return;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  static fs::path Db() { return Dir / "orders.db"; }
  static fs::path File(const std::string& Name) { return Dir / Name; }

  // The command that runs Template over the database with Query, writing Outputs (report-run's
  // output options) and its messages to Name.err.
  static std::string ReportRun(const std::string& Template, const std::string& Query, const std::string& Outputs,
                               const std::string& Name) {
    return "timeout 600 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(REPORT_RUN) + " " +
           ShellQuote(File(Template).string()) + " --database " + ShellQuote(Db().string()) + " --sql " +
           ShellQuote(Query) + " " + Outputs + " 2>" + ShellQuote(File(Name + ".err").string());
  }
  static std::string Out(const std::string& Option, const std::string& Name) {
    return Option + " " + ShellQuote(File(Name).string());
  }

  static fs::path Dir;
};
fs::path InvoiceStatement::Dir;

TEST_F(InvoiceStatement, TheFixtureHasHalfCentsMultiPageInvoicesAndEveryRate) {
  const auto half = QueryRows(Db(),
                              "WITH l AS (SELECT order_id, vat_rate, SUM(qty * price) AS net FROM lines GROUP BY order_id, vat_rate)"
                              " SELECT COUNT(*) FROM l WHERE vat_rate > 0 AND printf('%.3f', net * vat_rate / 100.0) LIKE '%5'");
  EXPECT_GE(std::stoi(half[0][0]), 20) << "VAT amounts of an exact half cent";
  EXPECT_EQ(QueryRows(Db(), "SELECT group_concat(vat_rate) FROM (SELECT DISTINCT vat_rate FROM lines ORDER BY 1)")[0][0], "0,7,19");
  EXPECT_EQ(QueryRows(Db(), "SELECT COUNT(*) FROM orders")[0][0], std::to_string(kOrders));
}

// The prepared pages (as the preview shows them) and the PDF export of all orders, and the
// statement in every format.
TEST_F(InvoiceStatement, EveryFigureOfThePreparedPagesAndTheExportsIsTheSqlsRoundedAsWritten) {
  const std::vector<TCommandRun> runs = RunCommandsSideBySide({
      ReportRun("invoice.do3", InvoiceQuery(kOrders), Out("--text", "invoice.txt") + " " + Out("--output", "invoice.pdf"),
                "invoice"),
      ReportRun("invoice.do3", InvoiceQuery(kFirstOrders),
                Out("--text", "first.txt") + " " + Out("--output", "first.html") + " " + Out("--output", "first-rtf.rtf") +
                    " " + Out("--output", "first-odt.odt") + " " + Out("--output", "first-ods.ods") + " " +
                    Out("--output", "first-xls.xls"),
                "first"),
      ReportRun("statement.do3", kStatementQuery,
                Out("--text", "statement.txt") + " " + Out("--output", "statement.pdf") + " " +
                    Out("--output", "statement.html") + " " + Out("--output", "statement-rtf.rtf") + " " +
                    Out("--output", "statement-odt.odt") + " " + Out("--output", "statement-ods.ods") + " " +
                    Out("--output", "statement-xls.xls"),
                "statement"),
  });
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].Code, 0) << i << ": " << ReadWholeFile(File(i == 0 ? "invoice.err" : i == 1 ? "first.err" : "statement.err"));

  // The office formats as their programs read them: every sheet as CSV, the texts as plain
  // text, one LibreOffice run each, side by side.
  const std::string profile = (Dir / "lo-profile-").string();
  const auto office = [&](const std::string& Target, const std::vector<std::string>& Files, int N) {
    std::string cmd = "env LC_ALL=C.UTF-8 timeout 600 soffice -env:UserInstallation=file://" + profile +
                      std::to_string(N) + " --headless --norestore --convert-to " + ShellQuote(Target) + " --outdir " +
                      ShellQuote((Dir / "office").string());
    for (const std::string& f : Files) cmd += " " + ShellQuote(File(f).string());
    return cmd + " 2>&1";
  };
  const std::vector<TCommandRun> read = RunCommandsSideBySide({
      office("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
             {"first-ods.ods", "first-xls.xls", "statement-ods.ods", "statement-xls.xls"}, 1),
      office("txt:Text (encoded):UTF8", {"first-rtf.rtf", "first-odt.odt", "statement-rtf.rtf", "statement-odt.odt"}, 2),
      "pdftotext -enc UTF-8 " + ShellQuote(File("invoice.pdf").string()) + " - 2>&1",
      "pdftotext -enc UTF-8 " + ShellQuote(File("statement.pdf").string()) + " - 2>&1",
  });
  for (const TCommandRun& r : read) ASSERT_EQ(r.Code, 0) << r.Out;

  const TExpected invoices = Expected(Db(), InvoiceFigures(kOrders));
  const TExpected first = Expected(Db(), InvoiceFigures(kFirstOrders));
  const TExpected statement = Expected(Db(), StatementFigures());

  // The prepared pages and the PDF export of every invoice.
  const std::string listing = ReadWholeFile(File("invoice.txt"));
  ExpectInvoicePages("prepared pages", ListingPages(listing), invoices, kOrders);
  ExpectInvoicePages("PDF export", PdfPages(read[2].Out), invoices, kOrders);
  const std::vector<std::string> firstFooters = Footers(ListingText(ReadWholeFile(File("first.txt"))));
  ExpectInvoicePages("prepared pages of the first orders", ListingPages(ReadWholeFile(File("first.txt"))), first,
                     kFirstOrders);

  // The statement, prepared and exported to PDF.
  const std::string statementListing = ListingText(ReadWholeFile(File("statement.txt")));
  const std::vector<std::string> statementFooters = Footers(statementListing);
  ASSERT_GE(statementFooters.size(), 3u);
  ExpectDocument("statement, prepared pages", statementListing, statement, statementFooters);
  ExpectDocument("statement, PDF export", read[3].Out, statement, statementFooters);

  // The office formats.
  const auto sheets = [&](const std::string& Stem) {
    std::string text;
    for (const auto& e : fs::directory_iterator(Dir / "office"))
      if (e.path().extension() == ".csv" && e.path().stem().string().rfind(Stem + "-", 0) == 0)
        text += ReadWholeFile(e.path()) + "\n";
    return text;
  };
  struct TDocument {
    std::string Stem;
    const TExpected& Want;
    const std::vector<std::string>& Footers;
  };
  for (const TDocument& d : {TDocument{"first", first, firstFooters}, TDocument{"statement", statement, statementFooters}}) {
    ExpectDocument(d.Stem + " HTML export", HtmlText(ReadWholeFile(File(d.Stem + ".html"))), d.Want, d.Footers);
    ExpectDocument(d.Stem + " RTF export", ReadWholeFile(Dir / "office" / (d.Stem + "-rtf.txt")), d.Want, d.Footers);
    ExpectDocument(d.Stem + " ODT export", ReadWholeFile(Dir / "office" / (d.Stem + "-odt.txt")), d.Want, d.Footers);
    ExpectDocument(d.Stem + " ODS export", sheets(d.Stem + "-ods"), d.Want, d.Footers);
    ExpectDocument(d.Stem + " XLS export", sheets(d.Stem + "-xls"), d.Want, d.Footers);
  }
}


// On paper: the first orders' invoices and the statement printed on the CUPS test queue
// (cups-pdf), read back with pdftotext: every figure is the SQL's, every page footer names the
// invoice on its page, and every word stands where the PDF export of the same run puts it.
class CupsInvoiceStatement : public InvoiceStatement {};

TEST_F(CupsInvoiceStatement, OnPaperEveryFigureIsTheSqlsAndEveryWordStandsWhereTheExportPutsIt) {
  REQUIRE_CUPS();
  const std::string print = std::string(" --print ") + printtest::TestQueue;
  const std::vector<TCommandRun> runs = RunCommandsSideBySide({
      ReportRun("invoice.do3", InvoiceQuery(kFirstOrders),
                Out("--text", "paper.txt") + " " + Out("--output", "paper.pdf") + print, "paper"),
      ReportRun("statement.do3", kStatementQuery,
                Out("--text", "statement-paper.txt") + " " + Out("--output", "statement-paper.pdf") + print,
                "statement-paper"),
  });
  const std::string names[] = {"paper", "statement-paper"};
  std::vector<std::string> text(2);
  std::vector<std::vector<TWord>> exported(2), printed(2);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(runs[i].Code, 0) << ReadWholeFile(File(names[i] + ".err"));
    exported[i] = PdfWords(RunCommand("pdftotext -bbox " + ShellQuote(File(names[i] + ".pdf").string()) + " - 2>&1").Out);
    // The jobs' PDFs (one job per run of pages on the same paper), their pages following each
    // other as the document's.
    static const std::regex job("job\t([0-9]+)");
    int pages = 0;
    for (auto it = std::sregex_iterator(runs[i].Out.begin(), runs[i].Out.end(), job); it != std::sregex_iterator(); ++it) {
      const int id = std::stoi((*it)[1]);
      ASSERT_EQ(printtest::WaitForJob(id, 300), "completed") << "job " << id;
      const std::string pdf = printtest::CupsPdfFile(id, 120);
      ASSERT_FALSE(pdf.empty()) << "job " << id;
      const std::string copy = File(names[i] + "-job-" + std::to_string(id) + ".pdf").string();
      fs::copy_file(pdf, copy, fs::copy_options::overwrite_existing);
      fs::remove(pdf);
      text[i] += RunCommand("pdftotext -enc UTF-8 " + ShellQuote(copy) + " - 2>&1").Out;
      const int before = pages;
      for (TWord& w : PdfWords(RunCommand("pdftotext -bbox " + ShellQuote(copy) + " - 2>&1").Out)) {
        w.Page += before;
        pages = std::max(pages, w.Page);
        printed[i].push_back(w);
      }
    }
    ASSERT_FALSE(printed[i].empty()) << runs[i].Out;
  }

  ExpectInvoicePages("invoices on paper", PdfPages(text[0]), Expected(Db(), InvoiceFigures(kFirstOrders)), kFirstOrders);
  ExpectDocument("statement on paper", text[1], Expected(Db(), StatementFigures()),
                 Footers(ListingText(ReadWholeFile(File("statement-paper.txt")))));
  ExpectWordsWhereExported("invoices", exported[0], printed[0]);
  ExpectWordsWhereExported("statement", exported[1], printed[1]);
}

}  // namespace
}  // namespace invoicetest
