// Report text layout against the toolkit's text layout (the peer, cases Peer_...):
//  - 100,000 texts of one to six sentences of Latin and Cyrillic words, one in ten with
//    bold, italic or font colour tags, Liberation Sans 10 pt, 200 report units wide with
//    word wrap: SetText + CalcHeight per text, against QTextLayout at the same pixel size
//    (83 px) and width (1250 px) laid out line by line to the end (tags stripped for the
//    peer). The counter "agree_pct" says how often both give the same number of lines;
//  - 1,000 of the texts drawn onto an A4 bitmap at 300 dpi with DrawText, against
//    QTextLayout::draw at the same size.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "report/model/frxGraphicUtils.h"

namespace {

constexpr int kTexts = 100000;
constexpr int kDrawn = 1000;
constexpr int kPageW = 2480, kPageH = 3508;
// Report units count 96 to the inch, so one unit is 3.125 bitmap pixels and the 200-unit text
// column becomes 625 pixels wide.
constexpr double kPageScale = 300.0 / 96.0;

struct TSample {
  String Tagged;  // the text as a report holds it
  QString Plain;  // the same text without tags, for the peer
};

const char16_t* kLatin[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur", u"adipiscing",
                            u"elit", u"sed", u"do", u"eiusmod", u"tempor", u"incididunt", u"labore",
                            u"dolore", u"magna", u"aliqua", u"enim", u"minim", u"veniam", u"quis",
                            u"nostrud", u"exercitation", u"ullamco", u"laboris", u"nisi"};
const char16_t* kCyrillic[] = {u"отчёт", u"страница", u"таблица", u"запись", u"поле", u"значение",
                               u"программа", u"печать", u"документ", u"строка", u"колонка", u"итог",
                               u"группа", u"данные", u"выражение", u"переменная", u"шрифт", u"текст"};

// The first call builds all the texts and later calls return the same vector, so both sides
// measure identical input and index i means the same text in each benchmark.
const std::vector<TSample>& Samples() {
  static const std::vector<TSample> samples = [] {
    std::vector<TSample> r;
    r.reserve(kTexts);
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      // A linear congruential step that wraps modulo 2^32. The low bits of such a generator repeat
      // after short periods, so they are shifted out before the remainder is taken. The fixed seed
      // gives the same texts on every run; an added or reordered call to next changes all the
      // texts that follow. n must not be 0.
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    for (int t = 0; t < kTexts; ++t) {
      const bool tagged = t % 10 == 0;
      String tag, plain;
      const int sentences = 1 + int(next(6));
      for (int s = 0; s < sentences; ++s) {
        const int words = 4 + int(next(9));
        for (int w = 0; w < words; ++w) {
          String word = next(2) ? kLatin[next(std::size(kLatin))] : kCyrillic[next(std::size(kCyrillic))];
          // Subtracting 32 works because no word in the list starts with ё, whose capital lies 80
          // code points below it, not 32.
          if (w == 0) word[0] = Char(word[0] - 32);  // capital letter (Latin and Cyrillic alike)
          String sep = w + 1 < words ? u" " : s + 1 < sentences ? u". " : u".";
          // The plain copy is extended before the word is wrapped in tags; after the switch it
          // would carry the markup into the peer's text.
          plain += word + sep;
          // In a tagged text about one word in four gets a tag, so a short one may end up with
          // none. For the other texts next(4) is not drawn at all.
          if (tagged && next(4) == 0) {
            switch (next(3)) {
              case 0: word = u"<b>" + word + u"</b>"; break;
              case 1: word = u"<i>" + word + u"</i>"; break;
              default: word = u"<font color=\"#C00000\">" + word + u"</font>"; break;
            }
          }
          tag += word + sep;
        }
      }
      r.push_back({tag, QString::fromStdU16String(plain)});
    }
    return r;
  }();
  return samples;
}

TFont& ReportFont() {
  static TFont* font = [] {
    static TFont f;
    f.SetName(u"Liberation Sans");
    f.SetSize(10);
    return &f;
  }();
  return *font;
}

// The layout box stays 200 by 1000 report units in both benchmarks; only the scale and the scaled
// target rectangle differ between measuring (scale 1) and drawing (3.125).
void SetUpLayout(TfrxDrawText& dt, Extended scale, const TRect& scaled) {
  dt.SetFont(&ReportFont());
  dt.SetOptions(true, true, false, false, false, true, 0);
  dt.SetGaps(0, 0, 0);
  dt.SetDimensions(scale, scale, 1, Rect(0, 0, 200, 1000), scaled);
}

// Line counts per text, handed from the report benchmark to the peer, which has to run second to
// compare them.
std::vector<int> gOurLines, gPeerLines;

void BM_DrawText_SetTextCalcHeight(benchmark::State& state) {
  const auto& samples = Samples();
  TfrxDrawText dt;
  TStringList text;
  std::vector<int> lines(samples.size());
  double total = 0;
  for (auto _ : state) {
    dt.Lock();
    SetUpLayout(dt, 1, Rect(0, 0, 200, 1000));
    for (size_t i = 0; i < samples.size(); ++i) {
      text.Clear();
      text.Add(samples[i].Tagged);
      dt.SetText(&text);
      total += double(dt.CalcHeight());
      lines[i] = dt.Lines()->Count();
    }
    dt.Unlock();
  }
  benchmark::DoNotOptimize(total);
  gOurLines = lines;
  state.SetItemsProcessed(state.iterations() * int64_t(samples.size()));
}
BENCHMARK(BM_DrawText_SetTextCalcHeight)->Unit(benchmark::kMillisecond);

// The pixel size is a whole number: 10 points are 13.33 pixels at 96 dpi, which times 6.25 (1250 /
// 200) gives 83.33, hence 83 for the line count. With hinting and kerning off, a word's width
// follows the plain glyph advances.
QFont PeerFont(int pixelSize) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixelSize);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

// Breaks the whole text into lines of the given width, stacks them from y = 0 and returns their
// number. createLine gives an invalid line once the text is used up, which ends the loop. The
// width must be set before height is read, since setting it is what fills the line.
int PeerLayout(QTextLayout& layout, qreal width) {
  layout.beginLayout();
  int n = 0;
  qreal y = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++n;
  }
  layout.endLayout();
  return n;
}

void BM_Peer_QTextLayoutLines(benchmark::State& state) {
  const auto& samples = Samples();
  const QFont font = PeerFont(83);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  std::vector<int> lines(samples.size());
  for (auto _ : state) {
    for (size_t i = 0; i < samples.size(); ++i) {
      QTextLayout layout(samples[i].Plain, font);
      layout.setTextOption(option);
      lines[i] = PeerLayout(layout, 1250);
    }
  }
  gPeerLines = lines;
  // If the report benchmark was filtered out, gOurLines is empty, the sizes differ and the counter
  // is left out. Tagged texts are compared too, although the peer lays them out without bold or
  // italic.
  if (gOurLines.size() == lines.size()) {
    size_t agree = 0;
    for (size_t i = 0; i < lines.size(); ++i) agree += gOurLines[i] == lines[i];
    state.counters["agree_pct"] = 100.0 * double(agree) / double(lines.size());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(samples.size()));
}
BENCHMARK(BM_Peer_QTextLayoutLines)->Unit(benchmark::kMillisecond);

// Where text k of the page goes: three columns of 200 report units, rows cycling down the page.
TRect PageBox(int k, Integer height) {
  const Integer w = Integer(200 * kPageScale);
  const Integer x = 60 + (k % 3) * (w + 140);
  const Integer y = 60 + ((k / 3) * 97) % (kPageH - 700);
  return Rect(x, y, x + w, y + height);
}

void BM_DrawText_DrawPage(benchmark::State& state) {
  const auto& samples = Samples();
  TBitmap page(kPageW, kPageH, pfDevice);
  TCanvas* c = page.Canvas();
  TfrxDrawText dt;
  TStringList text;
  for (auto _ : state) {
    // The page is wiped in each iteration, within the timing, as the peer does with fill.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, kPageW, kPageH));
    dt.Lock();
    for (int k = 0; k < kDrawn; ++k) {
      // Set again for each text because the target box moves; the measuring benchmark needs it
      // only once per pass.
      SetUpLayout(dt, kPageScale, PageBox(k, 600));
      text.Clear();
      text.Add(samples[size_t(k)].Tagged);
      dt.SetText(&text);
      dt.DrawText(c, haLeft, vaTop);
    }
    dt.Unlock();
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * kDrawn);
}
BENCHMARK(BM_DrawText_DrawPage)->Unit(benchmark::kMillisecond);

void BM_Peer_QTextLayoutDrawPage(benchmark::State& state) {
  const auto& samples = Samples();
  QImage page(kPageW, kPageH, QImage::Format_RGB32);
  // Exactly 41.67 pixels, rounded to 42.
  const QFont font = PeerFont(42);  // 10 points at 300 dpi
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  for (auto _ : state) {
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(Qt::black);
    for (int k = 0; k < kDrawn; ++k) {
      TRect box = PageBox(k, 600);
      QTextLayout layout(samples[size_t(k)].Plain, font);
      layout.setTextOption(option);
      PeerLayout(layout, box.Width());
      // The line positions are relative to the layout, so the box corner is added here. Only the
      // box's width limits the text; its height does not clip it.
      layout.draw(&p, QPointF(box.Left, box.Top));
    }
    p.end();
    benchmark::DoNotOptimize(page.pixel(5, 5));
  }
  state.SetItemsProcessed(state.iterations() * kDrawn);
}
BENCHMARK(BM_Peer_QTextLayoutDrawPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so the variable has
  // to be set before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Initialize removes the benchmark flags it knows from argv, so whatever is left over counts as
  // unrecognized and ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Samples();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
