// The report engine: splitting a band that does not fit the space left in the column. The
// band is output in parts, one per column or page: each part holds the objects (and the
// pieces of stretchable objects) that fit the space, the rest moves up to the top of the
// next column, below its repeated headers.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "report/engine/frxEngine.h"

namespace {
constexpr Extended kEps = 1e-4;

bool OverlapsX(TfrxComponent* A, TfrxComponent* B) {
  const Extended l = std::max(A->Left(), B->Left());
  const Extended r = std::min(A->Left() + A->Width(), B->Left() + B->Width());
  return r - l > kEps;
}
}  // namespace

void TfrxEngine::SplitBand(TfrxBand* Band) {
  TList* objs = Band->Objects();
  std::vector<TObject*> all;
  all.reserve(static_cast<size_t>(objs->Count()));
  std::vector<TfrxReportComponent*> remaining;
  // Of each stretchable object: the height of its content still to be output, and its top
  // before the current part.
  struct TSaved {
    Extended Height = 0, Top = 0;
  };
  std::unordered_map<const TfrxStretcheable*, TSaved> saved;
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* o = static_cast<TObject*>(objs->Items(i));
    all.push_back(o);
    auto* c = ObjectAs<TfrxReportComponent>(o);
    if (!c || c->Is<TfrxSubreport>()) continue;
    remaining.push_back(c);
    if (auto* s = ObjectAs<TfrxStretcheable>(c)) {
      s->InitPart();
      saved[s].Height = s->Height();
    }
  }
  const auto restore = [&] {
    objs->Clear();
    for (TObject* o : all) objs->Add(o);
  };
  objs->Clear();

  try {
    const size_t initialCount = remaining.size();
    Extended space = FreeSpace();
    bool partial = false;
    // Whether this part starts a fresh column of the split (every part after the first).
    bool freshColumn = FCurY - FFirstColumnY <= kEps;
    std::unordered_set<TfrxReportComponent*> moved;
    std::vector<Extended> passTop, passHeight;

    // Moves the remaining objects below Obj (not yet moved in this pass) down by Amount.
    const auto moveBelow = [&](TfrxReportComponent* Obj, Extended Amount) {
      const Extended bottom = Obj->Top() + Obj->Height();
      for (TfrxReportComponent* o : remaining)
        if (o != Obj && !moved.count(o) && o->Top() >= bottom && OverlapsX(o, Obj)) {
          o->SetTop(o->Top() + Amount);
          moved.insert(o);
        }
    };

    // At least one part, so that a band without objects still takes its place.
    bool first = true;
    while (first || !remaining.empty()) {
      first = false;
      moved.clear();
      ProcessMessages();
      if (FReport->Terminated()) break;
      passTop.clear();
      passHeight.clear();
      bool blocked = false;  // something above the bottom of the space
      for (TfrxReportComponent* c : remaining) {
        passTop.push_back(c->Top());
        passHeight.push_back(c->Height());
        if (c->Top() < space) blocked = true;
      }
      const Integer partStart = objs->Count();

      for (size_t i = 0; i < remaining.size();) {
        TfrxReportComponent* c = remaining[i];
        auto* s = ObjectAs<TfrxStretcheable>(c);
        Extended h = 0, spare = 0;
        bool more = false;
        if (s) {
          saved[s].Top = s->Top();
          s->SetHeight(space - s->Top());
          if (s->Top() < space) spare = s->DrawPart();
          h = saved[s].Height;
          more = s->HasNextDataPart();
        } else {
          h = c->Height();
        }
        if (c->Top() + h <= space + kEps && !more) {
          c->SetHeight(h);
          objs->Add(c);
          remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        if (s && s->Top() < space) {
          moveBelow(s, spare);
          if (std::fabs(spare - s->Height()) < kEps) {
            // Nothing of it fitted: it waits for the next part.
            s->SetTop(space);
            s->SetHeight(saved[s].Height);
          } else {
            objs->Add(s);
            saved[s].Height = saved[s].Height - s->Height() + spare;
            partial = true;
          }
          ++i;
        } else if (!s && c->Height() > PageHeight() - FooterHeight()) {
          objs->Add(c);
          remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          if (c->Top() < space) {
            moveBelow(c, space - c->Top());
            c->SetTop(space);
          }
          ++i;
        }
      }

      if (objs->Count() == partStart && blocked && freshColumn) {
        // Nothing fits even a fresh column (a first line taller than the column, an object
        // taller than the space below the repeated headers): the top-most object is placed
        // unchanged instead of adding empty pages without end.
        size_t top = 0;
        for (size_t i = 0; i < remaining.size(); ++i) {
          remaining[i]->SetTop(passTop[i]);
          remaining[i]->SetHeight(passHeight[i]);
          if (passTop[i] < passTop[top]) top = i;
        }
        TfrxReportComponent* c = remaining[top];
        if (auto* s = ObjectAs<TfrxStretcheable>(c)) {
          // The whole rest of its content, in a height large enough for it.
          Extended h = std::max<Extended>(saved[s].Height, 1);
          for (int tries = 0; tries < 40; ++tries) {
            s->SetHeight(h);
            const Extended spare = s->DrawPart();
            if (!s->HasNextDataPart() && spare < h - kEps) break;
            h *= 2;
          }
        }
        objs->Add(c);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(top));
      }

      // The band's height for this part.
      Extended height = 0;
      for (Integer i = 0; i < objs->Count(); ++i) {
        auto* c = static_cast<TfrxComponent*>(objs->Items(i));
        height = std::max(height, c->Top() + c->Height());
      }
      Band->SetHeight(height);
      if (remaining.empty())
        for (Integer i = 0; i < objs->Count(); ++i) {
          auto* c = static_cast<TfrxComponent*>(objs->Items(i));
          if (auto* v = ObjectAs<TfrxView>(c); v && v->Align() == baBottom) c->SetTop(height - c->Height());
          if (auto* s = ObjectAs<TfrxStretcheable>(c); s && s->StretchMode() == smMaxHeight)
            s->SetHeight(std::max<Extended>(height - s->Top(), 0));
        }

      // Output the part.
      Band->SetLeft(FCurX);
      Band->SetTop(FCurY);
      FPreviewPages->AddObject(Band);
      NotePrintedRecord(Band);
      FCurY += Band->Height();
      FCurBand = Band;
      if (!remaining.empty()) {
        NewColumn();
        freshColumn = true;
      }
      objs->Clear();
      const bool untouched = !partial && remaining.size() == initialCount;
      for (TfrxReportComponent* c : remaining) {
        c->SetTop(c->Top() - space);
        if (auto* s = ObjectAs<TfrxStretcheable>(c)) {
          if (untouched) s->SetTop(saved[s].Top);
          if (s->Top() < 0) s->SetTop(0);
          s->SetHeight(saved[s].Height);
        }
      }
      space = FreeSpace();
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
