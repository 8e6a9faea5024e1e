// The design surface's indexes of its objects: the kinds of the objects of Objects (kept while
// the list holds the same objects), the absolute bounds of the report objects in a uniform
// grid for the press's hit search and the hover, and the check that lets the band
// arrangement skip handing objects between bands when every object already sits where the
// pass would put it. Everything kept is made again when the list, an object's geometry or
// parent, the caption height or a band's or line's flag changed, or an object was freed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "report/designer/frxAbsPosition.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxGeometryStamp.h"

namespace {

namespace K = frxObjectKind;

// A diagonal line view with both extents: the slope is only computed for these.
bool IsSlopedLine(TfrxComponent* C) {
  auto* l = ObjectAs<TfrxLineView>(C);
  return l && l->Diagonal() && C->Width() != 0 && C->Height() != 0;
}

// What the press hit test reads of an object: its absolute bounds and its kind.
struct THitShape {
  enum TKind : std::uint8_t { Plain, HorzBand, VertBand, Sloped };
  Extended L = 0, T = 0, W = 0, H = 0;  // AbsLeft, AbsTop, Width, Height
  TKind Kind = Plain;
};

// The rectangle outside which the hit test never accepts a point: the object's bounds grown
// by its tolerances (lines of width or height 0, band captions, 5 around a sloped line).
struct TGrownRect {
  Extended X0, X1, Y0, Y1;
};

THitShape ShapeOf(TfrxComponent* C, Extended AL, Extended AT) {
  THitShape s;
  s.L = AL;
  s.T = AT;
  s.W = C->Width();
  s.H = C->Height();
  if (auto* b = ObjectAs<TfrxBand>(C)) s.Kind = b->Vertical() ? THitShape::VertBand : THitShape::HorzBand;
  else if (IsSlopedLine(C)) s.Kind = THitShape::Sloped;
  return s;
}

// The same from the object's kind in Objects.
THitShape ShapeOf(TfrxComponent* C, Extended AL, Extended AT, std::uint8_t Kind) {
  THitShape s;
  s.L = AL;
  s.T = AT;
  s.W = C->Width();
  s.H = C->Height();
  if (Kind & K::Band)
    s.Kind = static_cast<TfrxBand*>(C)->Vertical() ? THitShape::VertBand : THitShape::HorzBand;
  else if ((Kind & K::LineView) && static_cast<TfrxLineView*>(C)->Diagonal() && s.W != 0 && s.H != 0)
    s.Kind = THitShape::Sloped;
  return s;
}

TGrownRect GrownRect(const THitShape& S, Extended BandHeader) {
  Extended tl = 0, tr = 0, tt = 0;
  if (S.W == 0) {
    tl = tr = 4;
  } else if (S.H == 0) {
    tt = 4;
  }
  const Extended tb = tt;
  if (S.Kind == THitShape::VertBand) tl = BandHeader;
  else if (S.Kind == THitShape::HorzBand) tt = BandHeader;
  Extended l = S.L, r = S.L + S.W, t = S.T, bt = S.T + S.H;
  if (l > r) std::swap(l, r);
  if (t > bt) std::swap(t, bt);
  if (S.Kind == THitShape::Sloped) return {l - 5, r + 5, t - 5, bt + 5};
  return {l - tl, r + tr, t - tt, bt + tb};
}

bool ShapeHit(const THitShape& S, const TGrownRect& G, Extended px, Extended py) {
  if (!(px >= G.X0 && px <= G.X1 && py >= G.Y0 && py <= G.Y1)) return false;
  if (S.Kind != THitShape::Sloped) return true;
  // Distance from the line through the start point with the slope k.
  const Extended k = S.H / S.W;
  return std::fabs(std::cos(std::atan(k)) * (k * (px - S.L) - (py - S.T))) < 5;
}

// The cell of a coordinate on one axis of the grid; coordinates outside go to the edge cells,
// and the mapping never decreases, so a point inside a range lies in one of the range's cells.
// In double: rounding to double never decreases either, and converting it to an integer is
// far cheaper than converting an Extended.
Integer CellOf(Extended V, double Origin, double Size, Integer N) {
  const double v = double(V);
  if (!(v >= Origin)) return 0;
  const double k = (v - Origin) / Size;
  if (!(k < N)) return N - 1;
  return Integer(k);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kinds of the objects

// What the class of an object of Objects is; an object keeps its class for life, so the kinds
// hold while the list holds the same objects and no object was freed (a freed object's
// address may come back as another object).
struct TfrxDesignerWorkspace::TObjectKinds {
  TList* Objects = nullptr;
  std::vector<void*> Items;
  std::uint64_t Freed = 0;
  bool Made = false;
  std::vector<std::uint8_t> Kinds;
  // The bands and the containers, in list order.
  std::vector<TfrxBand*> Bands;
  std::vector<TfrxComponent*> Containers;
  // The kind bits of each class met so far (classes live as long as the program; a report
  // holds a handful of them, the last one met is tried first).
  std::vector<std::pair<TClass, std::uint8_t>> ClassKinds;
  size_t LastClass = 0;

  bool Valid(TList* L) const {
    if (!Made || Objects != L || Freed != frxObjectsFreed()) return false;
    const Integer n = L->Count();
    return Integer(Items.size()) == n && (n == 0 || std::memcmp(Items.data(), L->List(), size_t(n) * sizeof(void*)) == 0);
  }

  static std::uint8_t KindOfClass(TClass C) {
    if (!C->InheritsFrom(TfrxComponent::StaticClass())) return 0;
    std::uint8_t k = K::Component;
    if (C->InheritsFrom(TfrxReportComponent::StaticClass())) k |= K::ReportComponent;
    if (C->InheritsFrom(TfrxBand::StaticClass())) k |= K::Band;
    if (C->InheritsFrom(TfrxView::StaticClass())) k |= K::View;
    if (C->InheritsFrom(TfrxLineView::StaticClass())) k |= K::LineView;
    if (C->InheritsFrom(TfrxDialogControl::StaticClass())) k |= K::DialogControl;
    // Classes whose setters change the value they are given (character cells).
    if (C->InheritsFrom(TfrxDMPMemoView::StaticClass()) || C->InheritsFrom(TfrxDMPLineView::StaticClass()) ||
        C->InheritsFrom(TfrxDMPCommand::StaticClass()))
      k |= K::OwnSetters;
    return k;
  }

  std::uint8_t KindOf(TObject* O) {
    if (!O) return 0;
    const TClass c = O->ClassType();
    if (LastClass < ClassKinds.size() && ClassKinds[LastClass].first == c) return ClassKinds[LastClass].second;
    for (size_t i = 0; i < ClassKinds.size(); ++i)
      if (ClassKinds[i].first == c) {
        LastClass = i;
        return ClassKinds[i].second;
      }
    LastClass = ClassKinds.size();
    ClassKinds.emplace_back(c, KindOfClass(c));
    return ClassKinds.back().second;
  }

  void Make(TList* L) {
    Made = true;
    Objects = L;
    Freed = frxObjectsFreed();
    const Integer n = L->Count();
    Items.assign(L->List(), L->List() + n);
    Kinds.assign(size_t(n), 0);
    Bands.clear();
    Containers.clear();
    for (Integer i = 0; i < n; ++i) {
      std::uint8_t k = KindOf(static_cast<TObject*>(Items[size_t(i)]));
      if (!k) continue;
      auto* c = static_cast<TfrxComponent*>(static_cast<TObject*>(Items[size_t(i)]));
      // Whether an object contains others is its own (not its class's) setting.
      if (c->frComponentStyle().Contains(csContainer)) k |= K::Container;
      Kinds[size_t(i)] = k;
      if (k & K::Band) Bands.push_back(static_cast<TfrxBand*>(c));
      if (k & K::Container) Containers.push_back(c);
    }
  }

  // The list was put in the order of Order (a permutation of Items): the kinds follow it.
  void Reorder(TList* L, const std::vector<void*>& Order, const std::vector<std::uint8_t>& OrderKinds) {
    Items = Order;
    Kinds = OrderKinds;
    Objects = L;
    Containers.clear();
    Bands.clear();
    for (size_t i = 0; i < Items.size(); ++i) {
      if (Kinds[i] & K::Band) Bands.push_back(static_cast<TfrxBand*>(static_cast<TObject*>(Items[i])));
      if (Kinds[i] & K::Container) Containers.push_back(static_cast<TfrxComponent*>(static_cast<TObject*>(Items[i])));
    }
  }
};

const std::vector<std::uint8_t>& TfrxDesignerWorkspace::ObjectKinds() {
  if (!FObjectKinds) FObjectKinds = std::make_shared<TObjectKinds>();
  if (!FObjectKinds->Valid(FObjects)) FObjectKinds->Make(FObjects);
  return FObjectKinds->Kinds;
}

void TfrxDesignerWorkspace::ObjectsReordered(const std::vector<void*>& Order, const std::vector<std::uint8_t>& Kinds) {
  if (!FObjectKinds || !FObjects) return;
  FObjectKinds->Reorder(FObjects, Order, Kinds);
}

// ---------------------------------------------------------------------------------------------
// The index of the objects for the point queries

struct TfrxDesignerWorkspace::THitIndex {
  // What the index was made from; it holds while all of it is unchanged.
  bool Made = false;
  TList* Objects = nullptr;
  std::vector<void*> Items;
  std::uint64_t Stamp = 0;
  Extended BandHeader = 0;
  // The bands of Objects in list order with their Vertical, and the line views with their
  // Diagonal: flags set without the model's change count.
  std::vector<std::pair<TfrxBand*, bool>> Bands;
  std::vector<std::pair<TfrxLineView*, bool>> Lines;
  // The report objects of Objects in list order, with where the grid keeps them.
  enum TPlace : std::uint8_t { InCells, InBig, Moved };
  struct TEntry {
    THitShape S;
    TGrownRect G;
    TfrxReportComponent* C;
    TPlace Place;
  };
  std::vector<TEntry> Entries;
  // A uniform grid over the grown rectangles: every cell lists, ascending, the entries whose
  // rectangle meets it; entries that cover much of the grid are in Big instead.
  Integer NX = 1, NY = 1;
  double GX = 0, GY = 0, CW = 1, CH = 1;
  std::vector<Integer> CellStart, CellEntries, Big;
  // Objects the surface moved itself since the index was made, taken in at the next search.
  // An entry of the cells that moved is passed over there (Moved) and found in a second grid
  // of the same cells made over the moved entries alone.
  std::vector<TfrxComponent*> Pending;
  std::uint64_t PendingBatch = 0;
  std::vector<Integer> MovedEntries;  // ascending
  std::vector<Integer> MovedStart, MovedCells;
  // The entries by object, sorted by address (made at the first move taken in).
  std::vector<std::pair<TfrxComponent*, Integer>> ByObject;
  // The state at which a search last walked the objects instead of making the index, and
  // the searches walked since the index was made.
  std::uint64_t WalkedStamp = ~std::uint64_t(0);
  TList* WalkedObjects = nullptr;
  Integer WalkedCount = -1;
  Integer Walks = 0;

  bool Valid(TfrxDesignerWorkspace& W) const {
    if (!Made || Objects != W.FObjects || Stamp != frxGeometryStamp() || BandHeader != W.FBandHeader) return false;
    const Integer n = W.FObjects->Count();
    if (Integer(Items.size()) != n) return false;
    if (n > 0 && std::memcmp(Items.data(), W.FObjects->List(), size_t(n) * sizeof(void*)) != 0) return false;
    for (const auto& [b, v] : Bands)
      if (b->Vertical() != v) return false;
    for (const auto& [l, d] : Lines)
      if (l->Diagonal() != d) return false;
    return true;
  }

  void Make(TfrxDesignerWorkspace& W) {
    Made = true;
    Objects = W.FObjects;
    BandHeader = W.FBandHeader;
    const Integer n = W.FObjects->Count();
    Items.assign(W.FObjects->List(), W.FObjects->List() + n);
    Bands.clear();
    Lines.clear();
    Entries.clear();
    Entries.reserve(size_t(n));
    Pending.clear();
    PendingBatch = 0;
    MovedEntries.clear();
    MovedStart.clear();
    MovedCells.clear();
    ByObject.clear();
    Walks = 0;
    const std::vector<std::uint8_t>& kinds = W.ObjectKinds();
    TfrxAbsPosition abs;
    Extended bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    bool any = false;
    for (Integer i = 0; i < n; ++i) {
      const std::uint8_t k = kinds[size_t(i)];
      if (!(k & K::Component)) continue;
      auto* c = static_cast<TfrxComponent*>(static_cast<TObject*>(Items[size_t(i)]));
      if (k & K::Band) {
        auto* b = static_cast<TfrxBand*>(c);
        Bands.emplace_back(b, b->Vertical());
      }
      if (k & K::LineView) {
        auto* l = static_cast<TfrxLineView*>(c);
        Lines.emplace_back(l, l->Diagonal());
      }
      if (!(k & K::ReportComponent)) continue;
      auto* rc = static_cast<TfrxReportComponent*>(c);
      Extended al, at;
      abs.Of(rc, al, at);
      TEntry e{ShapeOf(rc, al, at, k), {}, rc, InCells};
      e.G = GrownRect(e.S, BandHeader);
      Entries.push_back(e);
      if (std::isfinite(e.G.X0) && std::isfinite(e.G.X1) && std::isfinite(e.G.Y0) && std::isfinite(e.G.Y1)) {
        if (!any) {
          bx0 = e.G.X0, bx1 = e.G.X1, by0 = e.G.Y0, by1 = e.G.Y1;
          any = true;
        } else {
          bx0 = std::min(bx0, e.G.X0), bx1 = std::max(bx1, e.G.X1);
          by0 = std::min(by0, e.G.Y0), by1 = std::max(by1, e.G.Y1);
        }
      }
    }
    // About one cell per object.
    const Integer side = std::clamp(Integer(std::sqrt(double(Entries.size()))), 1, 128);
    NX = NY = side;
    GX = double(bx0);
    GY = double(by0);
    CW = (double(bx1) - GX) / NX;
    CH = (double(by1) - GY) / NY;
    if (!(CW > 0) || !std::isfinite(CW)) CW = 1;
    if (!(CH > 0) || !std::isfinite(CH)) CH = 1;
    const Integer cells = NX * NY;
    const Int64 bigCells = std::max<Int64>(16, cells / 8);
    struct TSpan {
      Integer X0, X1, Y0, Y1;
    };
    std::vector<TSpan> spans(Entries.size());
    CellStart.assign(size_t(cells) + 1, 0);
    Big.clear();
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TGrownRect& g = Entries[i].G;
      TSpan& sp = spans[i];
      sp = {CellOf(g.X0, GX, CW, NX), CellOf(g.X1, GX, CW, NX), CellOf(g.Y0, GY, CH, NY), CellOf(g.Y1, GY, CH, NY)};
      // An empty rectangle (a sloped line's inverted extents cannot make one, but NaN can)
      // still goes where the test will look for it: Big is searched for every point.
      if (sp.X1 < sp.X0 || sp.Y1 < sp.Y0 || Int64(sp.X1 - sp.X0 + 1) * (sp.Y1 - sp.Y0 + 1) > bigCells) {
        Big.push_back(Integer(i));
        Entries[i].Place = InBig;
        sp.X0 = -1;
        continue;
      }
      for (Integer y = sp.Y0; y <= sp.Y1; ++y)
        for (Integer x = sp.X0; x <= sp.X1; ++x) ++CellStart[size_t(y * NX + x) + 1];
    }
    for (Integer k = 0; k < cells; ++k) CellStart[size_t(k) + 1] += CellStart[size_t(k)];
    CellEntries.assign(size_t(CellStart[size_t(cells)]), 0);
    std::vector<Integer> fill(CellStart.begin(), CellStart.end() - 1);
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TSpan& sp = spans[i];
      if (sp.X0 < 0) continue;
      for (Integer y = sp.Y0; y <= sp.Y1; ++y)
        for (Integer x = sp.X0; x <= sp.X1; ++x) CellEntries[size_t(fill[size_t(y * NX + x)]++)] = Integer(i);
    }
    Stamp = frxGeometryStamp();
  }

  // Objects in Objs (in any order; page and report left out) were moved by the surface,
  // and the only changes of geometry since the count stood at Before were theirs. Batch
  // names the set: a batch already noted (the steps of one drag) is not noted again. When
  // the index was not up to date at Before, nothing is noted: it is made again at need.
  void NoteMoved(std::uint64_t Before, const std::vector<TfrxComponent*>& Objs, std::uint64_t Batch) {
    if (!Made || Stamp != Before) return;
    if (Batch == 0 || Batch != PendingBatch) {
      for (TfrxComponent* c : Objs) {
        if (!c || c->Is<TfrxPage>() || c->Is<TfrxReport>()) continue;
        // The children of a moved object move with it, and a dialog control's setters move its
        // live control too: those are left to a new index.
        auto* rc = ObjectAs<TfrxReportComponent>(c);
        const TList* kids = c->ChildrenIfAny();
        if (!rc || (kids && kids->Count() > 0) || rc->frComponentStyle().Contains(csContainer) ||
            rc->Is<TfrxDialogControl>()) {
          Made = false;
          return;
        }
        Pending.push_back(c);
      }
      PendingBatch = Batch;
      if (Pending.size() > Entries.size()) {
        Made = false;
        return;
      }
    }
    Stamp = frxGeometryStamp();
  }

  // Takes the noted moves in: the moved objects' shapes read again, the moved entries of the
  // cells gridded apart. False when the index must be made again instead (an object not in
  // it, a moved rectangle the cells cannot hold, too many moved entries).
  bool TakeMoves() {
    if (ByObject.empty()) {
      ByObject.reserve(Entries.size());
      for (size_t i = 0; i < Entries.size(); ++i) ByObject.emplace_back(Entries[i].C, Integer(i));
      std::sort(ByObject.begin(), ByObject.end());
    }
    // The steps of a drag, its release and the band arrangement may note the same objects.
    std::sort(Pending.begin(), Pending.end());
    Pending.erase(std::unique(Pending.begin(), Pending.end()), Pending.end());
    TfrxAbsPosition abs;
    for (TfrxComponent* c : Pending) {
      const auto it = std::lower_bound(ByObject.begin(), ByObject.end(), std::make_pair(c, Integer(-1)));
      if (it == ByObject.end() || it->first != c) return false;
      TEntry& e = Entries[size_t(it->second)];
      Extended al, at;
      abs.Of(c, al, at);
      e.S = ShapeOf(c, al, at);
      e.G = GrownRect(e.S, BandHeader);
      if (e.Place == InCells) {
        e.Place = Moved;
        MovedEntries.push_back(it->second);
      }
    }
    Pending.clear();
    PendingBatch = 0;
    if (MovedEntries.size() > Entries.size() / 4 + 16) return false;
    std::sort(MovedEntries.begin(), MovedEntries.end());
    const Integer cells = NX * NY;
    const Int64 bigCells = std::max<Int64>(16, cells / 8);
    MovedStart.assign(size_t(cells) + 1, 0);
    std::vector<Integer> spans;
    spans.reserve(MovedEntries.size() * 4);
    for (Integer m : MovedEntries) {
      const TGrownRect& g = Entries[size_t(m)].G;
      const Integer x0 = CellOf(g.X0, GX, CW, NX), x1 = CellOf(g.X1, GX, CW, NX);
      const Integer y0 = CellOf(g.Y0, GY, CH, NY), y1 = CellOf(g.Y1, GY, CH, NY);
      if (x1 < x0 || y1 < y0 || Int64(x1 - x0 + 1) * (y1 - y0 + 1) > bigCells) return false;
      spans.insert(spans.end(), {x0, x1, y0, y1});
      for (Integer y = y0; y <= y1; ++y)
        for (Integer x = x0; x <= x1; ++x) ++MovedStart[size_t(y * NX + x) + 1];
    }
    for (Integer k = 0; k < cells; ++k) MovedStart[size_t(k) + 1] += MovedStart[size_t(k)];
    MovedCells.assign(size_t(MovedStart[size_t(cells)]), 0);
    std::vector<Integer> fill(MovedStart.begin(), MovedStart.end() - 1);
    for (size_t k = 0; k < MovedEntries.size(); ++k) {
      const Integer* sp = &spans[k * 4];
      for (Integer y = sp[2]; y <= sp[3]; ++y)
        for (Integer x = sp[0]; x <= sp[1]; ++x) MovedCells[size_t(fill[size_t(y * NX + x)]++)] = MovedEntries[k];
    }
    return true;
  }

  // The last entry whose object the hit test accepts at (px, py): the cell's entries, the
  // moved entries of the cell and Big merged from the last.
  TfrxReportComponent* At(Extended px, Extended py) const {
    const Integer cell = CellOf(py, GY, CH, NY) * NX + CellOf(px, GX, CW, NX);
    Integer i = CellStart[size_t(cell) + 1] - 1;
    const Integer lo = CellStart[size_t(cell)];
    Integer j = Integer(Big.size()) - 1;
    Integer m = -1, mlo = 0;
    if (!MovedStart.empty()) {
      m = MovedStart[size_t(cell) + 1] - 1;
      mlo = MovedStart[size_t(cell)];
    }
    for (;;) {
      Integer e = -1;
      int from = -1;
      if (i >= lo) e = CellEntries[size_t(i)], from = 0;
      if (j >= 0 && Big[size_t(j)] > e) e = Big[size_t(j)], from = 1;
      if (m >= mlo && MovedCells[size_t(m)] > e) e = MovedCells[size_t(m)], from = 2;
      if (from < 0) return nullptr;
      if (from == 0) --i;
      else if (from == 1) --j;
      else --m;
      const TEntry& en = Entries[size_t(e)];
      // A moved entry is found in the moved cells only.
      if (from == 0 && en.Place == Moved) continue;
      if (ShapeHit(en.S, en.G, px, py)) return en.C;
    }
  }
};

void TfrxDesignerWorkspace::NoteMoved(std::uint64_t Before, const std::vector<TfrxComponent*>& Objs, std::uint64_t Batch) {
  if (FHitIndex) FHitIndex->NoteMoved(Before, Objs, Batch);
}

TfrxDesignerWorkspace::THitIndex& TfrxDesignerWorkspace::HitIndex() {
  if (!FHitIndex) FHitIndex = std::make_shared<THitIndex>();
  THitIndex& index = *FHitIndex;
  if (index.Valid(*this) && !index.Pending.empty() && !index.TakeMoves()) index.Made = false;
  if (!index.Valid(*this)) index.Make(*this);
  return index;
}

TfrxReportComponent* TfrxDesignerWorkspace::ObjectAtPoint(Extended px, Extended py) {
  if (!FObjects) return nullptr;
  if (!FHitIndex) FHitIndex = std::make_shared<THitIndex>();
  THitIndex& index = *FHitIndex;
  bool valid = index.Valid(*this);
  if (valid && !index.Pending.empty() && !index.TakeMoves()) valid = index.Made = false;
  if (!valid) {
    // The first search after a change walks the objects: making the index costs several such
    // walks, and a press after a drag is often the only search before the objects change
    // again. A second search with nothing changed, or the third search since the index was
    // up to date, makes it (the drags of the surface keep it up to date from then on).
    const std::uint64_t stamp = frxGeometryStamp();
    const Integer count = FObjects->Count();
    if (index.Walks < 2 &&
        (index.WalkedStamp != stamp || index.WalkedObjects != FObjects || index.WalkedCount != count)) {
      index.WalkedStamp = stamp;
      index.WalkedObjects = FObjects;
      index.WalkedCount = count;
      ++index.Walks;
      return SearchObjectAt(px, py);
    }
    index.Make(*this);
  }
  return index.At(px, py);
}

TfrxReportComponent* TfrxDesignerWorkspace::SearchObjectAt(Extended px, Extended py) {
  if (!FObjects) return nullptr;
  const std::vector<std::uint8_t>& kinds = ObjectKinds();
  void** items = FObjects->List();
  TfrxAbsPosition abs;
  for (Integer i = FObjects->Count() - 1; i >= 0; --i) {
    const std::uint8_t k = kinds[size_t(i)];
    if (!(k & K::Component) || !(k & K::ReportComponent)) continue;
    auto* rc = static_cast<TfrxReportComponent*>(static_cast<TObject*>(items[i]));
    Extended al, at;
    abs.Of(rc, al, at);
    const THitShape s = ShapeOf(rc, al, at, k);
    if (ShapeHit(s, GrownRect(s, FBandHeader), px, py)) return rc;
  }
  return nullptr;
}


TfrxBand* TfrxDesignerWorkspace::BandEdgeAt(Extended px, Extended py) {
  if (!FObjects) return nullptr;
  ObjectKinds();
  for (TfrxBand* b : FObjectKinds->Bands) {
    if (b->Vertical() ? std::fabs(b->Left() + b->Width() - px) <= 2 : std::fabs(b->Top() + b->Height() - py) <= 2)
      return b;
  }
  return nullptr;
}

std::vector<TfrxComponent*> TfrxDesignerWorkspace::ContainersOfObjects() {
  if (!FObjects) return {};
  ObjectKinds();
  return FObjectKinds->Containers;
}

// ---------------------------------------------------------------------------------------------
// Hit test

bool TfrxDesignerWorkspace::IsHit(TfrxComponent* C, Extended px, Extended py) const {
  if (!C) return false;
  const THitShape s = ShapeOf(C, C->AbsLeft(), C->AbsTop());
  return ShapeHit(s, GrownRect(s, FBandHeader), px, py);
}

// ---------------------------------------------------------------------------------------------
// Band arrangement

bool TfrxDesignerWorkspace::BandsKeepTheirObjects(std::vector<std::pair<TfrxComponent*, Extended>>& Tops) {
  Tops.clear();
  if (!FObjects) return true;
  const std::vector<std::uint8_t>& kinds = ObjectKinds();
  void** items = FObjects->List();
  const Integer n = FObjects->Count();
  // The horizontal bands the pass goes through, with the ranges of page positions it gives
  // them (as the pass compares them) and how many of their children were met in list order.
  struct TBandRange {
    TfrxBand* Band;
    Extended Lo, Hi, Top;
    Integer Met;
  };
  std::vector<TBandRange> bands;
  for (Integer i = 0; i < n; ++i) {
    const std::uint8_t k = kinds[size_t(i)];
    if (k & (K::DialogControl | K::OwnSetters)) return false;
    if (!(k & K::Band)) continue;
    auto* b = static_cast<TfrxBand*>(static_cast<TObject*>(items[i]));
    if (b->Vertical()) continue;
    if (!b->Parent()) return false;
    const Extended top = b->Top(), bottom = b->Top() + b->Height();
    bands.push_back({b, top - 0.0001L, bottom + 0.0001L, top, 0});
  }
  // Overlapping ranges: an object may change hands between them; the pass decides.
  std::vector<Integer> byLo(bands.size());
  for (size_t i = 0; i < bands.size(); ++i) byLo[i] = Integer(i);
  std::sort(byLo.begin(), byLo.end(), [&](Integer a, Integer b) { return bands[size_t(a)].Lo < bands[size_t(b)].Lo; });
  for (size_t i = 1; i < byLo.size(); ++i)
    if (!(bands[size_t(byLo[i])].Lo >= bands[size_t(byLo[i - 1])].Hi)) return false;
  auto bandAt = [&](Extended at) -> Integer {
    auto it = std::upper_bound(byLo.begin(), byLo.end(), at,
                               [&](Extended v, Integer b) { return v < bands[size_t(b)].Lo; });
    if (it == byLo.begin()) return -1;
    const Integer b = *(it - 1);
    return at >= bands[size_t(b)].Lo && at < bands[size_t(b)].Hi ? b : -1;
  };
  // Every view the pass may hand over must stay with its parent, and every band's children
  // must be exactly those views, in list order (the pass attaches them in that order). The
  // pass sets their Top from their page position again: where that is not the Top they have
  // (the sum and difference may round), it goes to Tops.
  TfrxAbsPosition abs;
  TfrxComponent* lastParent = nullptr;
  Integer parentBand = -1;
  bool parentIsPage = false, parentTakes = false;
  for (Integer i = 0; i < n; ++i) {
    if (!(kinds[size_t(i)] & K::View)) continue;
    auto* c = static_cast<TfrxComponent*>(static_cast<TObject*>(items[i]));
    TfrxComponent* p = c->Parent();
    if (!p) continue;
    if (p != lastParent) {
      lastParent = p;
      parentIsPage = p->Is<TfrxPage>();
      auto* pb = ObjectAs<TfrxBand>(p);
      parentTakes = parentIsPage || (pb && !pb->Vertical());
      parentBand = -1;
      for (size_t b = 0; b < bands.size(); ++b)
        if (bands[b].Band == p) parentBand = Integer(b);
    }
    if (!parentTakes) continue;
    Extended al, at;
    abs.Of(c, al, at);
    // The ranges do not overlap: the parent's range holding it settles it.
    const Integer b = parentBand >= 0 && at >= bands[size_t(parentBand)].Lo && at < bands[size_t(parentBand)].Hi
                          ? parentBand
                          : bandAt(at);
    if (b < 0) {
      // Left where it is unless a band of the pass holds it now.
      if (parentBand >= 0) return false;
      continue;
    }
    TBandRange& r = bands[size_t(b)];
    if (b != parentBand) return false;
    const Extended top = at - r.Top;
    if (!(top == c->Top() && std::signbit(top) == std::signbit(c->Top()))) Tops.emplace_back(c, top);
    TList* kids = r.Band->Objects();
    if (r.Met >= kids->Count() || kids->List()[r.Met] != c) return false;
    ++r.Met;
  }
  for (const TBandRange& r : bands)
    if (r.Met != r.Band->Objects()->Count()) return false;
  return true;
}
