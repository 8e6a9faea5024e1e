// The design surface on a page of 2,000 objects (40 bands of 50 one-line text objects, half of
// them framed, with 10 pictures and 10 lines among them), band captions and the centimetre
// grid on: a full repaint at zoom 1 and 2, a 1000 x 700 viewport of the control repainted at
// zoom 20 (its back buffer holds only that viewport), and one band arrangement pass.
// Peer: a QGraphicsView scene with a rectangle and a simple text item per object (same texts,
// font and frames) and the band rectangles, rendered at the same zoom into an image of the
// same size.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsView>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

struct TSurfacePage {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  std::unique_ptr<TForm> Form;
  TPanel* View = nullptr;
  TfrxDesignerWorkspace* W = nullptr;

  TSurfacePage() {
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Page->SetPaperWidth(210);
    Page->SetPaperHeight(450);
    TBitmap bmp;
    bmp.SetSize(16, 16);
    bmp.Canvas()->Brush()->SetColor(clNavy);
    bmp.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Integer pictures = 0, lines = 0;
    for (int b = 0; b < 40; ++b) {
      auto* band = new TfrxMasterData(Page);
      band->CreateUniqueName();
      band->SetTop(b * 40.0L);
      band->SetHeight(20);
      for (int m = 0; m < 50; ++m) {
        TfrxView* v;
        if (m == 48 && b % 4 == 0 && pictures < 10) {
          auto* p = new TfrxPictureView(band);
          p->Picture()->Assign(&bmp);
          v = p;
          ++pictures;
        } else if (m == 49 && b % 4 == 1 && lines < 10) {
          v = new TfrxLineView(band);
          ++lines;
        } else {
          auto* memo = new TfrxMemoView(band);
          memo->Memo()->SetText(u"Field " + IntToStr(m));
          memo->Font()->SetName(u"Arial");
          memo->Font()->SetSize(8);
          if (m % 2) memo->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
          v = memo;
        }
        v->CreateUniqueName();
        v->SetBounds(m * 14.0L, 2, 13, 16);
      }
    }
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 1000, 700);
    View = new TPanel(Form.get());
    View->SetParent(Form.get());
    View->SetBevelOuter(bvNone);
    View->SetBounds(0, 0, 1000, 700);
    W = new TfrxDesignerWorkspace(Form.get());
    W->SetParent(View);
    W->SetPage(Page);
    W->SetObjects(Designer->Objects());
    W->SetSelectedObjects(Designer->SelectedObjects());
    Designer->Select({Page});
    W->SetShowBandCaptions(true);
    W->SetGridType(gt1cm);
    W->SetPageDimensions(frxRound(210 * fr01cm), frxRound(450 * fr01cm), Rect(38, 38, 38, 38));
    Form->Show();
    ProcessPendingEvents();
  }
};

TSurfacePage& Surface() {
  static TSurfacePage* s = new TSurfacePage();
  return *s;
}

void FullRepaint(benchmark::State& state, Extended Scale) {
  TSurfacePage& s = Surface();
  s.W->SetScale(Scale);
  TBitmap target;
  target.SetPixelFormat(pf32bit);
  target.SetSize(s.W->Width(), s.W->Height());
  const TRect all = Rect(0, 0, s.W->Width(), s.W->Height());
  for (auto _ : state) {
    s.W->PaintOn(target.Canvas(), all);
    benchmark::DoNotOptimize(target.Canvas()->Pixel(10, 10));
  }
  state.counters["pixels"] = double(all.Right) * all.Bottom;
}

void BM_Surface_FullRepaint_Scale1(benchmark::State& state) { FullRepaint(state, 1); }
BENCHMARK(BM_Surface_FullRepaint_Scale1)->Unit(benchmark::kMillisecond);
void BM_Surface_FullRepaint_Scale2(benchmark::State& state) { FullRepaint(state, 2); }
BENCHMARK(BM_Surface_FullRepaint_Scale2)->Unit(benchmark::kMillisecond);

// The control itself at zoom 20, scrolled into the middle of the page: every iteration
// invalidates and repaints what the 1000 x 700 viewport shows.
void BM_Surface_Viewport_Scale20(benchmark::State& state) {
  TSurfacePage& s = Surface();
  s.W->SetScale(20);
  s.W->SetOrigin(Point(-6000, -9000));
  s.W->SetScale(20);
  ProcessPendingEvents();
  for (auto _ : state) {
    s.W->Repaint();
  }
  const TRect b = s.W->BackBufferRect();
  state.counters["buffer_pixels"] = double(b.Right - b.Left) * (b.Bottom - b.Top);
  state.counters["surface_pixels"] = double(s.W->Width()) * s.W->Height();
  s.W->SetOrigin(Point(0, 0));
  s.W->SetScale(1);
}
BENCHMARK(BM_Surface_Viewport_Scale20)->Unit(benchmark::kMillisecond);

void BM_Surface_AdjustBands(benchmark::State& state) {
  TSurfacePage& s = Surface();
  for (auto _ : state) s.W->AdjustBands(true);
}
BENCHMARK(BM_Surface_AdjustBands)->Unit(benchmark::kMicrosecond);

// The peer: the same objects as graphics items.
struct TPeerScene {
  QGraphicsScene Scene;
  QGraphicsView View{&Scene};
  QSize Size;
  TPeerScene() {
    TSurfacePage& s = Surface();
    s.W->SetScale(1);
    Size = QSize(s.W->Width(), s.W->Height());
    Scene.setSceneRect(0, 0, Size.width(), Size.height());
    Scene.setBackgroundBrush(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    for (Integer i = 0; i < s.Designer->Objects()->Count(); ++i) {
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(s.Designer->Objects()->Items(i)));
      if (!c) continue;
      const QRectF r(double(c->AbsLeft()), double(c->AbsTop()), double(c->Width()), double(c->Height()));
      if (auto* band = ObjectAs<TfrxBand>(c)) {
        auto* strip = Scene.addRect(QRectF(0, r.top() - 18.9, r.width(), 18.9), QPen(Qt::gray), QBrush(QColor(0xE0, 0xA7, 0x30)));
        (void)strip;
        Scene.addRect(r, QPen(Qt::gray));
        auto* caption = Scene.addSimpleText(QStringLiteral("MasterData: ") + QString::fromStdU16String(band->Name()), font);
        caption->setPos(6, r.top() - 17);
        continue;
      }
      auto* memo = ObjectAs<TfrxMemoView>(c);
      const bool framed = memo && memo->Frame()->Typ().Contains(ftLeft);
      Scene.addRect(r, framed ? QPen(Qt::black) : QPen(Qt::NoPen));
      if (memo) {
        auto* t = Scene.addSimpleText(QString::fromStdU16String(memo->Memo()->Text()), font);
        t->setPos(r.topLeft());
      }
    }
  }
};

void Peer(benchmark::State& state, double Scale) {
  static TPeerScene* peer = new TPeerScene();
  const QSize size(int(peer->Size.width() * Scale), int(peer->Size.height() * Scale));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    peer->Scene.render(&p, QRectF(0, 0, size.width(), size.height()), peer->Scene.sceneRect());
    p.end();
    benchmark::DoNotOptimize(image.pixel(10, 10));
  }
}
void Peer_QGraphicsView_Scale1(benchmark::State& state) { Peer(state, 1); }
BENCHMARK(Peer_QGraphicsView_Scale1)->Unit(benchmark::kMillisecond);
void Peer_QGraphicsView_Scale2(benchmark::State& state) { Peer(state, 2); }
BENCHMARK(Peer_QGraphicsView_Scale2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
  Surface();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
