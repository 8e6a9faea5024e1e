// The design surface on a page of 2,000 objects (40 bands of 50 one-line text objects, half of
// them framed, with 10 pictures and 10 lines among them), band captions and the centimetre
// grid on: a full repaint at zoom 1 and 2, a 1000 x 700 viewport of the control repainted at
// zoom 20 (its back buffer holds only that viewport), and one band arrangement pass.
// Peer: a QGraphicsView scene with a rectangle and a simple text item per object (same texts,
// font and frames) and the band rectangles, rendered at the same zoom into an image of the
// same size.
// Input on the same page at zoom 1: a hover move and the press's hit search at 100 points
// (peer: QGraphicsScene::items at the same points), a drag of 200 selected objects over 50 grid
// steps with its release and the same steps alone (peer: moveBy on 200 selected rectangles
// per step), one drag step
// with the repaint it asks for, and the keyboard's choice of a neighbour among 2,000 objects.
// Guides: on the designer's surface with guides shown and 10 guides, one movement step's guide
// snapping and alignment lines for 200 moving objects against all 2,000, and the drag step
// with its repaint (no peer).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsView>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/designer/frxDesgnWorkspace1.h"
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

  // Designer1: the designer's surface (with guides and alignment lines) instead of the plain one.
  explicit TSurfacePage(bool Designer1 = false) {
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
    W = Designer1 ? new TDesignerWorkspace(Form.get()) : new TfrxDesignerWorkspace(Form.get());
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
  // The rectangle of every non-band object, in the order of the object list.
  std::vector<std::pair<TfrxComponent*, QGraphicsRectItem*>> Rects;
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
      Rects.emplace_back(c, Scene.addRect(r, framed ? QPen(Qt::black) : QPen(Qt::NoPen)));
      if (memo) {
        auto* t = Scene.addSimpleText(QString::fromStdU16String(memo->Memo()->Text()), font);
        t->setPos(r.topLeft());
      }
    }
  }
};

TPeerScene& PeerScene() {
  static TPeerScene* peer = new TPeerScene();
  return *peer;
}

void Peer(benchmark::State& state, double Scale) {
  TPeerScene* peer = &PeerScene();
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

// --- input

// 100 points spread over the bands and the gaps between them (page units = client pixels at
// zoom 1).
std::vector<TPoint> InputPoints() {
  std::vector<TPoint> pts;
  for (int i = 0; i < 100; ++i) pts.push_back(Point((i * 37) % 700 + 3, (i * 53) % 1600 + 5));
  return pts;
}

// The position of a band among the page's bands (and nothing else on the page).
Integer BandIndex(TfrxBand* Band) { return Surface().Page->Objects()->IndexOf(Band); }

// The 200 objects a drag moves: the first ten of each of the first 20 bands.
std::vector<TfrxComponent*> DragSet() {
  TSurfacePage& s = Surface();
  std::vector<TfrxComponent*> set;
  for (Integer i = 0; i < s.Designer->Objects()->Count(); ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(s.Designer->Objects()->Items(i)));
    auto* band = v ? ObjectAs<TfrxBand>(v->Parent()) : nullptr;
    if (!band || v->Left() > 9 * 14.0L + 0.5L) continue;
    if (BandIndex(band) >= 20) continue;
    set.push_back(v);
  }
  return set;
}

void SelectOnSurface(const std::vector<TfrxComponent*>& Objs) {
  TSurfacePage& s = Surface();
  s.Designer->SelectedObjects()->Clear();
  for (TfrxComponent* c : Objs) s.Designer->SelectedObjects()->Add(c);
}

void BM_Surface_HoverMove_100Points(benchmark::State& state) {
  TSurfacePage& s = Surface();
  s.W->SetScale(1);
  s.Designer->Select({s.Page});
  const std::vector<TPoint> pts = InputPoints();
  for (auto _ : state)
    for (const TPoint& p : pts) s.W->MouseMove({}, p.X, p.Y);
  ProcessPendingEvents();
  state.counters["points"] = double(pts.size());
}
BENCHMARK(BM_Surface_HoverMove_100Points)->Unit(benchmark::kMicrosecond);

// The press's search: the topmost object the press hit test accepts.
void BM_Surface_PressHitTest_100Points(benchmark::State& state) {
  TSurfacePage& s = Surface();
  s.W->SetScale(1);
  const std::vector<TPoint> pts = InputPoints();
  Integer hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const TPoint& p : pts)
      if (s.W->ObjectAtPoint(p.X, p.Y)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Surface_PressHitTest_100Points)->Unit(benchmark::kMicrosecond);

// The first press after a change of the page: one object moved by a unit and back in turn
// (every change of an object's geometry makes the surface index the page's objects anew) and
// one search.
void BM_Surface_PressHitTest_AfterChange(benchmark::State& state) {
  TSurfacePage& s = Surface();
  s.W->SetScale(1);
  auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(s.Designer->Objects()->Items(100)));
  Integer hits = 0;
  Extended d = 1;
  for (auto _ : state) {
    c->SetLeft(c->Left() + d);
    d = -d;
    if (s.W->ObjectAtPoint(300, 500)) ++hits;
  }
  if (d < 0) c->SetLeft(c->Left() - 1);
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Surface_PressHitTest_AfterChange)->Unit(benchmark::kMicrosecond);

void Peer_QGraphicsScene_ItemsAt_100Points(benchmark::State& state) {
  TPeerScene& peer = PeerScene();
  const std::vector<TPoint> pts = InputPoints();
  qsizetype found = 0;
  for (auto _ : state) {
    found = 0;
    for (const TPoint& p : pts) found += peer.Scene.items(QPointF(p.X, p.Y)).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["items_found"] = double(found);
}
BENCHMARK(Peer_QGraphicsScene_ItemsAt_100Points)->Unit(benchmark::kMicrosecond);

// A press on a selected object, 25 grid steps right and 25 back (each mouse position one grid
// step from where the objects stand), and the release. The objects end where they started.
struct TDrag {
  TSurfacePage& S = Surface();
  std::vector<TfrxComponent*> Set = DragSet();
  Integer X0 = 0, Y0 = 0;
  TDrag() {
    S.W->SetScale(1);
    SelectOnSurface(Set);
    X0 = Integer(Set.front()->AbsLeft()) + 6;
    Y0 = Integer(Set.front()->AbsTop()) + 8;
  }
  ~TDrag() {
    S.Designer->Select({S.Page});
    ProcessPendingEvents();
  }
  // The mouse stays one pixel beyond the grid point, so rounding never makes a step fall short.
  Integer StepX(int k, bool Out) const {
    const Extended g = S.W->GridX() * k;
    return X0 + Integer(Out ? std::ceil(g) + 1 : std::floor(g) - 1);
  }
  void Press() {
    S.W->MouseMove({}, X0, Y0);
    S.W->MouseDown(mbLeft, {}, X0, Y0);
  }
  void Run() {
    Press();
    for (int k = 1; k <= 25; ++k) S.W->MouseMove(TShiftState{ssLeft}, StepX(k, true), Y0);
    for (int k = 24; k >= 0; --k) S.W->MouseMove(TShiftState{ssLeft}, StepX(k, false), Y0);
    S.W->MouseUp(mbLeft, {}, StepX(0, false), Y0);
  }
};

void BM_Surface_Drag200_50Steps(benchmark::State& state) {
  TDrag d;
  if (d.Set.size() != 200) {
    state.SkipWithError("the drag set is not 200 objects");
    return;
  }
  const Extended left0 = d.Set.front()->Left(), right0 = d.Set.back()->Left();
  // Check once that the drag moves the objects and brings them back.
  d.Press();
  for (int k = 1; k <= 25; ++k) d.S.W->MouseMove(TShiftState{ssLeft}, d.StepX(k, true), d.Y0);
  const bool moved = std::fabs(d.Set.back()->Left() - right0 - 25 * d.S.W->GridX()) < 1e-6L;
  for (int k = 24; k >= 0; --k) d.S.W->MouseMove(TShiftState{ssLeft}, d.StepX(k, false), d.Y0);
  d.S.W->MouseUp(mbLeft, {}, d.StepX(0, false), d.Y0);
  if (!moved || std::fabs(d.Set.front()->Left() - left0) > 1e-6L) {
    state.SkipWithError("the drag did not move the selection by the grid steps");
    return;
  }
  for (auto _ : state) d.Run();
  if (std::fabs(d.Set.front()->Left() - left0) > 1e-6L) state.SkipWithError("the objects drifted");
  state.counters["objects"] = double(d.Set.size());
  state.counters["steps"] = 50;
}
BENCHMARK(BM_Surface_Drag200_50Steps)->Unit(benchmark::kMillisecond);

// The steps alone: one press before the timing, 25 grid steps right and 25 back per iteration,
// the release after it (the peer's moveBy has neither).
void BM_Surface_Drag200_50StepsWithoutPressAndRelease(benchmark::State& state) {
  TDrag d;
  if (d.Set.size() != 200) {
    state.SkipWithError("the drag set is not 200 objects");
    return;
  }
  const Extended left0 = d.Set.front()->Left();
  d.Press();
  for (auto _ : state) {
    for (int k = 1; k <= 25; ++k) d.S.W->MouseMove(TShiftState{ssLeft}, d.StepX(k, true), d.Y0);
    for (int k = 24; k >= 0; --k) d.S.W->MouseMove(TShiftState{ssLeft}, d.StepX(k, false), d.Y0);
  }
  d.S.W->MouseUp(mbLeft, {}, d.StepX(0, false), d.Y0);
  if (std::fabs(d.Set.front()->Left() - left0) > 1e-6L) state.SkipWithError("the objects drifted");
  state.counters["objects"] = double(d.Set.size());
  state.counters["steps"] = 50;
}
BENCHMARK(BM_Surface_Drag200_50StepsWithoutPressAndRelease)->Unit(benchmark::kMillisecond);

void Peer_QGraphicsScene_MoveBy200_50Steps(benchmark::State& state) {
  TPeerScene& peer = PeerScene();
  const std::vector<TfrxComponent*> set = DragSet();
  for (auto& [c, item] : peer.Rects) {
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setSelected(std::find(set.begin(), set.end(), c) != set.end());
  }
  const qreal g = qreal(Surface().W->GridX());
  for (auto _ : state) {
    for (int k = 0; k < 50; ++k) {
      const qreal dx = k < 25 ? g : -g;
      for (QGraphicsItem* item : peer.Scene.selectedItems()) item->moveBy(dx, 0);
    }
  }
  state.counters["objects"] = double(peer.Scene.selectedItems().size());
  peer.Scene.clearSelection();
}
BENCHMARK(Peer_QGraphicsScene_MoveBy200_50Steps)->Unit(benchmark::kMillisecond);

// One drag step of the 200 objects (alternately right and back) and the repaint of the
// control it asks for.
void BM_Surface_DragStep200_WithRepaint(benchmark::State& state) {
  TDrag d;
  const Extended left0 = d.Set.front()->Left();
  d.Press();
  d.S.W->Repaint();
  bool out = true;
  for (auto _ : state) {
    d.S.W->MouseMove(TShiftState{ssLeft}, out ? d.StepX(1, true) : d.StepX(0, false), d.Y0);
    d.S.W->Repaint();
    out = !out;
  }
  d.S.W->MouseUp(mbLeft, {}, out ? d.StepX(0, false) : d.StepX(1, true), d.Y0);
  if (!out) {
    // Bring the objects back for the cases after this one.
    d.Press();
    d.S.W->MouseMove(TShiftState{ssLeft}, d.StepX(0, false) - Integer(d.S.W->GridX()), d.Y0);
    d.S.W->MouseUp(mbLeft, {}, d.StepX(0, false) - Integer(d.S.W->GridX()), d.Y0);
  }
  if (std::fabs(d.Set.front()->Left() - left0) > 1e-6L) state.SkipWithError("the objects drifted");
  state.counters["objects"] = double(d.Set.size());
}
BENCHMARK(BM_Surface_DragStep200_WithRepaint)->Unit(benchmark::kMillisecond);

// One object in the middle of the page selected; every call picks the neighbour to the right,
// then the one to the left again.
void BM_Surface_SelectNeighbour_2000(benchmark::State& state) {
  TSurfacePage& s = Surface();
  s.W->SetScale(1);
  TfrxComponent* middle = nullptr;
  for (Integer i = 0; i < s.Designer->Objects()->Count() && !middle; ++i) {
    auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(s.Designer->Objects()->Items(i)));
    auto* band = v ? ObjectAs<TfrxBand>(v->Parent()) : nullptr;
    if (band && BandIndex(band) == 20 && std::fabs(v->Left() - 25 * 14.0L) < 0.5L) middle = v;
  }
  if (!middle) {
    state.SkipWithError("no middle object");
    return;
  }
  s.Designer->Select({middle});
  bool right = true;
  for (auto _ : state) {
    s.W->SelectNeighbour(right ? 1 : -1, 0);
    right = !right;
  }
  const bool back = s.Designer->SelectedObjects()->Count() == 1 &&
                    (right ? s.Designer->SelectedObjects()->Items(0) == middle
                           : s.Designer->SelectedObjects()->Items(0) != middle);
  if (!back) state.SkipWithError("SelectNeighbour did not move between the neighbours");
  state.counters["candidates"] = double(s.Designer->Objects()->Count());
  s.Designer->Select({s.Page});
  ProcessPendingEvents();
}
BENCHMARK(BM_Surface_SelectNeighbour_2000)->Unit(benchmark::kMicrosecond);

// --- guides and alignment lines

// The same page under the designer's surface with guides shown and 10 guides (5 across, 5
// down); 200 selected objects (the first ten of each of the first 20 bands) pressed for a move.
struct TGuidesDrag {
  TSurfacePage& S = GuidesSurface();
  TDesignerWorkspace* W = static_cast<TDesignerWorkspace*>(S.W);
  std::vector<TfrxComponent*> Set;
  Integer X0 = 0, Y0 = 0;
  static TSurfacePage& GuidesSurface() {
    static TSurfacePage* s = new TSurfacePage(true);
    return *s;
  }
  TGuidesDrag() {
    S.Page->HGuides()->Clear();
    S.Page->VGuides()->Clear();
    for (int i = 0; i < 5; ++i) {
      // Away from the moving objects, so that the steps are not pulled onto them.
      S.Page->HGuides()->Add(IntToStr(900 + i * 150));
      S.Page->VGuides()->Add(IntToStr(300 + i * 100));
    }
    W->SetShowGuides(true);
    W->SetScale(1);
    for (Integer i = 0; i < S.Designer->Objects()->Count(); ++i) {
      auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(S.Designer->Objects()->Items(i)));
      auto* band = v ? ObjectAs<TfrxBand>(v->Parent()) : nullptr;
      if (!band || v->Left() > 9 * 14.0L + 0.5L || S.Page->Objects()->IndexOf(band) >= 20) continue;
      Set.push_back(v);
    }
    S.Designer->SelectedObjects()->Clear();
    for (TfrxComponent* c : Set) S.Designer->SelectedObjects()->Add(c);
    X0 = Integer(Set.front()->AbsLeft()) + 6;
    Y0 = Integer(Set.front()->AbsTop()) + 8;
    W->MouseMove({}, X0, Y0);
    W->MouseDown(mbLeft, {}, X0, Y0);
  }
  ~TGuidesDrag() {
    W->MouseUp(mbLeft, {}, X0, Y0);
    S.Designer->Select({S.Page});
    ProcessPendingEvents();
  }
  bool Ready() const { return Set.size() == 200 && W->Mode() == TfrxDesignMode1::dmMove; }
};

// One movement step's guide snapping and alignment lines: 200 moving objects against the
// 2,000 of the page.
void BM_SurfaceGuides_AdjustMovement200(benchmark::State& state) {
  TGuidesDrag d;
  if (!d.Ready()) {
    state.SkipWithError("the press did not start a move of 200 objects");
    return;
  }
  Integer lines = 0;
  for (auto _ : state) {
    Extended dx = d.W->GridX(), dy = 0;
    bool skip = false;
    d.W->AdjustMovement(dx, dy, skip);
    lines = d.W->VirtualGuides()->Count();
    benchmark::DoNotOptimize(dx);
  }
  state.counters["objects_sought"] = double(d.W->VirtualGuideObjects()->Count());
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_SurfaceGuides_AdjustMovement200)->Unit(benchmark::kMillisecond);

// One drag step of the 200 objects with guides and alignment lines (alternately right and
// back) and the repaint it asks for.
void BM_SurfaceGuides_DragStep200_WithRepaint(benchmark::State& state) {
  TGuidesDrag d;
  if (!d.Ready()) {
    state.SkipWithError("the press did not start a move of 200 objects");
    return;
  }
  const Extended left0 = d.Set.front()->Left();
  const Integer step = Integer(std::ceil(d.W->GridX())) + 1;
  d.W->Repaint();
  bool out = true;
  for (auto _ : state) {
    // One pixel beyond the grid point each way, so that rounding never makes a step fall short.
    d.W->MouseMove(TShiftState{ssLeft}, out ? d.X0 + step : d.X0 - 1, d.Y0);
    d.W->Repaint();
    out = !out;
  }
  if (!out) d.W->MouseMove(TShiftState{ssLeft}, d.X0 - 1, d.Y0);
  if (std::fabs(d.Set.front()->Left() - left0) > 1e-6L) state.SkipWithError("the objects drifted");
  state.counters["objects"] = double(d.Set.size());
}
BENCHMARK(BM_SurfaceGuides_DragStep200_WithRepaint)->Unit(benchmark::kMillisecond);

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
