#pragma once
// Shared by the report tests of highlights: a list whose negative amounts are highlighted,
// prepared by the engine, and the check of a picture of one of its pages, whoever drew it
// (the preview, a printer, an export or the program that opens an export).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"
#include "tests/report/TableDataSet.h"

namespace highlighttest {

// The rows' texts in order: name and amount.
inline std::vector<std::pair<std::string, int>> SampleRows(int Count) {
  static const char* const names[] = {"alpha", "beta", "gamma", "delta"};
  static const int amounts[] = {5, -3, 7, -8};
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 0; i < Count; ++i) rows.push_back({names[i % 4], amounts[i % 4] * (1 + i / 4)});
  return rows;
}

// The highlight sample: Rows rows (four unless said otherwise) on A4 pages with 10 mm
// margins, 32 rows to a page. Each row shows a name and an amount, both Arial 12 pt black
// without fill; the amount's highlight (amount below 0, every second row) is Arial 12 pt bold
// red on yellow. Nothing else on the page is red, yellow or bold.
struct THighlightSample {
  std::unique_ptr<TTableDataSet> List;

  // Builds the template into Report and prepares it; false when the run fails.
  bool Prepare(TfrxReport* Report, int Rows = 4) {
    std::vector<std::vector<Variant>> data;
    for (auto& [name, amount] : SampleRows(Rows)) data.push_back({Utf8ToString(name), amount});
    List = std::make_unique<TTableDataSet>(u"List", std::vector<String>{u"name", u"amount"}, std::move(data));
    Report->DataSets()->Add(List.get());
    auto* page = new TfrxReportPage(Report);
    page->SetName(u"Page1");
    page->SetPaperWidth(210);
    page->SetPaperHeight(297);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Rows");
    band->SetBounds(0, 20, 718, 32);
    band->SetDataSet(List.get());
    auto text = [&](const String& Name, Extended Left, const String& Text) {
      auto* m = new TfrxMemoView(band);
      m->SetName(Name);
      m->SetBounds(Left, 0, 200, 26);
      m->SetText(Text);
      m->Font()->SetName(u"Arial");
      m->Font()->SetSize(12);
      m->Font()->SetColor(clBlack);
      return m;
    };
    text(u"Name", 0, u"[List.\"name\"]");
    TfrxMemoView* amount = text(u"Amount", 220, u"[List.\"amount\"]");
    TfrxHighlight* h = amount->Highlight();
    h->SetCondition(u"<List.\"amount\"> < 0");
    h->SetColor(clYellow);
    h->Font()->SetName(u"Arial");
    h->Font()->SetSize(12);
    h->Font()->SetStyle(TFontStyles{fsBold});
    h->Font()->SetColor(clRed);
    return Report->PrepareReport();
  }
};

// The page's texts in reading order, blanks left out: what a text extraction of a page
// holding rows First to First + Count - 1 gives.
inline std::string SampleText(int First, int Count) {
  std::string s;
  auto rows = SampleRows(First + Count);
  for (int i = First; i < First + Count; ++i) s += rows[size_t(i)].first + std::to_string(rows[size_t(i)].second);
  return s;
}

struct TRgb {
  int R = 0, G = 0, B = 0;
};

inline TRgb RgbOf(TColor C) {
  const TColorRef c = ColorToRGB(C);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Checks a picture of a page of the sample (W x H pixels at about 96 per inch, Pixel giving
// the colour of pixel X, Y) whose first row is a row without highlight: it shows Bands
// yellow bands, the highlighted amounts, with red ink inside them and nowhere else, and black
// ink (the other rows) above the first band and between every two bands. Empty when all
// holds, else what is wrong.
inline std::string CheckHighlightPicture(int W, int H, const std::function<TRgb(int X, int Y)>& Pixel, int Bands) {
  auto yellow = [](TRgb p) { return p.R > 200 && p.G > 200 && p.B < 100; };
  auto red = [](TRgb p) { return p.R > 170 && p.G < 100 && p.B < 100; };
  auto black = [](TRgb p) { return p.R < 100 && p.G < 100 && p.B < 100; };
  std::vector<int> yellows(static_cast<size_t>(H)), reds(yellows), blacks(yellows);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const TRgb p = Pixel(x, y);
      yellows[size_t(y)] += yellow(p);
      reds[size_t(y)] += red(p);
      blacks[size_t(y)] += black(p);
    }
  // A band is a run of rows with a yellow stretch (an amount's object is 200 units wide).
  struct TBand {
    int Top, Bottom;
  };
  std::vector<TBand> found;
  for (int y = 0; y < H; ++y) {
    if (yellows[size_t(y)] < W / 12) continue;
    if (!found.empty() && y - found.back().Bottom <= 3) found.back().Bottom = y + 1;
    else found.push_back({y, y + 1});
  }
  if (int(found.size()) != Bands)
    return std::to_string(found.size()) + " yellow bands instead of " + std::to_string(Bands);
  auto sum = [](const std::vector<int>& V, int From, int To) {
    int n = 0;
    for (int y = std::max(From, 0); y < std::min<int>(To, int(V.size())); ++y) n += V[size_t(y)];
    return n;
  };
  int inside = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const TBand& b = found[i];
    const int r = sum(reds, b.Top, b.Bottom);
    inside += r;
    if (r < 4) return "band " + std::to_string(i + 1) + " holds no red text";
    const int above = i == 0 ? 0 : found[i - 1].Bottom + 3;
    if (sum(blacks, above, b.Top - 3) < 4)
      return "no black text above band " + std::to_string(i + 1);
  }
  const int all = sum(reds, 0, H);
  if (all != inside) return std::to_string(all - inside) + " red pixels outside the yellow bands";
  return std::string();
}

}  // namespace highlighttest
