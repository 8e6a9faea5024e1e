// The report engine: subreports. A subreport runs the data bands of its own page inside
// the area it takes on its band: side by side after the band was placed (each from the
// band's page, column and position; output goes on below the one that reached furthest), or
// while the band is prepared, printed on the band itself (PrintOnParent) as objects copied
// into it at their absolute places.
#include <memory>
#include <vector>

#include "report/engine/frxEngine.h"

namespace {
// The visible subreports of a band with or without PrintOnParent, in object order.
std::vector<TfrxSubreport*> Subreports(TfrxBand* Band, bool PrintOnParent, Integer Count) {
  std::vector<TfrxSubreport*> out;
  TList* objs = Band->Objects();
  for (Integer i = 0; i < Count && i < objs->Count(); ++i)
    if (auto* s = ObjectAs<TfrxSubreport>(static_cast<TObject*>(objs->Items(i))))
      if (s->Visible() && s->PrintOnParent() == PrintOnParent && s->Page()) out.push_back(s);
  return out;
}
}  // namespace

void TfrxEngine::RunSubreports(TfrxBand* Band) {
  if (const TBandObjects* plan = BandObjects(Band); plan && !plan->HasSubreports) return;
  const std::vector<TfrxSubreport*> subs = Subreports(Band, false, Band->Objects()->Count());
  if (subs.empty()) return;
  const Integer startPage = FPreviewPages->CurPage();
  const Integer startColumn = FCurColumn;
  const Extended pageCurX = FPageCurX, curX = FCurX;
  const Extended startY = FCurY - RunOf(Band).StretchedHeight;
  Integer bestPage = startPage, bestColumn = startColumn;
  Extended bestY = FCurY;
  const auto restore = [&] {
    FPreviewPages->SetCurPage(bestPage);
    FCurColumn = bestColumn;
    FCurY = bestY;
    FCurX = pageCurX + (bestColumn > 1 ? ColumnPosition(bestColumn - 1) * fr01cm : 0);
    FPageCurX = pageCurX;
  };
  try {
    for (TfrxSubreport* s : subs) {
      FPreviewPages->SetCurPage(startPage);
      FPageCurX = pageCurX + s->Left();
      FCurColumn = startColumn;
      FCurX = curX + s->Left();
      FCurY = startY + s->Top();
      RunDataBands(s->Page());
      // The furthest point: the highest page, on it the highest column, in it the lowest Y.
      const Integer page = FPreviewPages->CurPage();
      if (page > bestPage || (page == bestPage && (FCurColumn > bestColumn ||
                                                   (FCurColumn == bestColumn && FCurY > bestY)))) {
        bestPage = page;
        bestColumn = FCurColumn;
        bestY = FCurY;
      }
      if (FReport->Terminated()) break;
    }
  } catch (...) {
    FPageCurX = pageCurX;
    throw;
  }
  restore();
}

void TfrxEngine::RunPrintOnParent(TfrxBand* Band) {
  // Inside a print-on-parent run the subreports of the copied bands are not run again.
  if (FOutputTo) return;
  const std::vector<TfrxSubreport*> subs = Subreports(Band, true, Band->Objects()->Count());
  if (subs.empty()) return;
  RunOf(Band).OriginalObjectsCount = Band->Objects()->Count();
  std::unique_ptr<TfrxNullBand> output(new TfrxNullBand(nullptr));
  FOutputTo = output.get();
  const Extended curX = FCurX, curY = FCurY, pageCurX = FPageCurX;
  TfrxBand* const curBand = FCurBand;
  const auto restore = [&] {
    FCurX = curX;
    FCurY = curY;
    FPageCurX = pageCurX;
    FCurBand = curBand;
    FOutputTo = nullptr;
  };
  try {
    for (TfrxSubreport* s : subs) {
      FPageCurX = pageCurX + s->Left();
      FCurX = s->Left();
      FCurY = s->Top();
      RunDataBands(s->Page());
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // The views of the copied bands move onto the band, at their absolute places.
  TList* all = output->AllObjects();
  std::vector<TfrxView*> views;
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* v = ObjectAs<TfrxView>(static_cast<TObject*>(all->Items(i))); v && !v->Is<TfrxSubreport>())
      views.push_back(v);
  std::vector<std::pair<Extended, Extended>> places;
  places.reserve(views.size());
  for (TfrxView* v : views) places.emplace_back(v->AbsLeft(), v->AbsTop());
  for (size_t i = 0; i < views.size(); ++i) {
    TfrxView* v = views[i];
    v->SetParent(Band);
    v->SetLeft(places[i].first);
    v->SetTop(places[i].second);
    v->SetParentFont(false);
    if (auto* s = ObjectAs<TfrxStretcheable>(v)) s->SetStretchMode(smDontStretch);
  }
}
