// Prepare of the export matrix: the white area under everything, the column and row
// boundaries, the spans of the objects, the cells, the removal of empty rows, the fragments
// of partly covered objects and the frame lines a neighbour already draws.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportMatrix.h"
#include "report/engine/frxProgress.h"

namespace {

bool SameEdge(Extended a, Extended b) { return !FloatsDiffer(a, b); }

void SortPositions(std::vector<TfrxIEMPos>& List) {
  std::sort(List.begin(), List.end(), [](const TfrxIEMPos& a, const TfrxIEMPos& b) { return a.Value < b.Value; });
}

// The first index whose value is not below V.
Integer FirstNotBelow(const std::vector<TfrxIEMPos>& List, Extended V) {
  auto it = std::lower_bound(List.begin(), List.end(), V,
                             [](const TfrxIEMPos& p, Extended v) { return p.Value < v; });
  return static_cast<Integer>(it - List.begin());
}

// The span of [Start, Start + Size) in a sorted list: the first index and how many
// boundaries it covers. False when Start lies past the last boundary.
bool SpanOf(const std::vector<TfrxIEMPos>& List, Extended Start, Extended Size, Integer& First, Integer& Count) {
  const Integer n = static_cast<Integer>(List.size());
  const Integer i0 = FirstNotBelow(List, Start);
  if (i0 >= n) return false;
  const Extended end = Start + Size;
  Integer i = i0, c = 0;
  Extended v = Start;
  while (v < end && i < n - 1) {
    ++i;
    ++c;
    v = List[size_t(i)].Value;
  }
  First = i0;
  Count = c;
  return true;
}

}  // namespace

void TfrxIEMatrix::Prepare() {
  struct TProgressScope {
    TfrxIEMatrix* M;
    ~TProgressScope() { M->ProgressStop(); }
  } scope{this};
  ProgressStart();
  if (FFillArea) AddAreaFill();
  SettleBoundaries(FXPos, false);
  SettleBoundaries(FYPos, true);
  ComputeSpans();
  FillCells();
  if (!FEmptyLines) DeleteEmptyRows();
  CutFragments();
  if (FOptFrames) OptimizeFrames();
}

void TfrxIEMatrix::AddAreaFill() {
  auto* style = new TfrxIEMStyle();
  style->FrameTyp = TfrxFrameTypes{};
  style->Color = clWhite;
  const Integer index = FindOrAddStyle(style);
  auto obj = std::make_unique<TfrxIEMObject>();
  obj->SetStyleIndex(index);
  obj->SetStyle(FIEMStyleList[size_t(index)].get());
  if (FCropFillArea) {
    // Cropped to the content: from its top-left corner to its right and bottom edges.
    obj->SetLeft(FMinLeft);
    obj->SetTop(FMinTop);
    obj->SetWidth(FMaxWidth - FMinLeft);
    obj->SetHeight(FMaxHeight - FMinTop);
  } else {
    obj->SetLeft(0);
    obj->SetTop(0);
    obj->SetWidth(FMaxWidth);
    obj->SetHeight(FMaxHeight);
  }
  AddPosition(FXPos, 0);
  AddPosition(FYPos, 0);
  TfrxIEMObjectList e;
  e.Obj = std::move(obj);
  e.x = 0;
  e.y = 0;
  e.dx = 1;
  e.dy = 1;
  FIEMObjectList.insert(FIEMObjectList.begin(), std::move(e));
}

void TfrxIEMatrix::SettleBoundaries(std::vector<TfrxIEMPos>& List, bool IsY) {
  // (a) ascending
  SortPositions(List);
  ProgressTick();
  // (b) a boundary closer than Inaccuracy to the next one goes; the higher one stays.
  if (FInaccuracy > 0 && List.size() > 1) {
    size_t out = 0;
    for (size_t i = 0; i + 1 < List.size(); ++i)
      if (!(List[i + 1].Value - List[i].Value < FInaccuracy)) List[out++] = List[i];
    List[out++] = List.back();
    List.resize(out);
  }
  ProgressTick();
  // (c) rows taller than MaxCellHeight, (d) columns wider than MaxCellWidth are cut.
  const Extended limit = IsY ? FMaxCellHeight : FMaxCellWidth;
  bool added = false;
  if (limit > 0 && List.size() > 1) {
    const size_t n = List.size();
    long double total = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      const Extended gap = List[i + 1].Value - List[i].Value;
      if (gap > limit) total += std::floor(static_cast<long double>(gap / limit));
    }
    if (!(total <= MaxCutBoundaries))
      throw Exception(Format(u"The export grid would need more than %d %s boundaries: the %s is too small",
                             {Integer(MaxCutBoundaries), String(IsY ? u"row" : u"column"),
                              String(IsY ? u"largest cell height" : u"largest cell width")}));
    for (size_t i = 0; i + 1 < n; ++i) {
      const Extended lower = List[i].Value;
      const Extended gap = List[i + 1].Value - lower;
      if (!(gap > limit)) continue;
      const Int64 cuts = static_cast<Int64>(std::floor(static_cast<long double>(gap / limit)));
      for (Int64 k = 1; k <= cuts; ++k) AddPosition(List, lower + k * limit);
      added = added || cuts > 0;
    }
  }
  ProgressTick();
  if (added) SortPositions(List);
  ProgressTick();
}

void TfrxIEMatrix::ComputeSpans() {
  for (TfrxIEMObjectList& e : FIEMObjectList) {
    const TfrxIEMObject* o = e.Obj.get();
    Integer first = 0, count = 0;
    if (SpanOf(FXPos, o->Left(), o->Width(), first, count)) {
      e.x = first;
      e.dx = count;
    }
    if (SpanOf(FYPos, o->Top(), o->Height(), first, count)) {
      e.y = first;
      e.dy = count;
    }
  }
  ProgressTick();
  FWidth = static_cast<Integer>(FXPos.size());
  FHeight = static_cast<Integer>(FYPos.size());
}

void TfrxIEMatrix::FillCells() {
  const Int64 cells = Int64(FWidth) * Int64(FHeight);
  if (cells > MaxCells)
    throw Exception(Format(u"The export grid of %d columns and %d rows is too large", {FWidth, FHeight}));
  FMatrix.assign(size_t(cells), -1);
  const Integer count = GetObjectsCount();
  for (Integer id = 0; id < count; ++id) {
    TfrxIEMObjectList& e = FIEMObjectList[size_t(id)];
    // A span that lies outside the grid (an object past the last boundary) is clipped.
    const Integer x0 = std::max(e.x, 0), y0 = std::max(e.y, 0);
    const Integer x1 = std::min<Int64>(Int64(e.x) + e.dx, FWidth), y1 = std::min<Int64>(Int64(e.y) + e.dy, FHeight);
    if (x0 >= x1 || y0 >= y1) continue;
    TfrxIEMObject* obj = e.Obj.get();
    // A transparent object over a filled one takes the fill, unless it would hide its text.
    TfrxIEMStyle* style = obj->Style();
    if (style && style->Color == clNone) {
      const Integer under = CellAt(x0, y0);
      if (under >= 0) {
        const TfrxIEMStyle* us = FIEMObjectList[size_t(under)].Obj->Style();
        if (us && us->Color != clNone && us->Color != style->Font->Color()) {
          const Integer index = StyleWithColor(style, us->Color);
          obj->SetStyleIndex(index);
          obj->SetStyle(FIEMStyleList[size_t(index)].get());
        }
      }
    }
    for (Integer y = y0; y < y1; ++y) {
      Integer* row = &FMatrix[size_t(y) * size_t(FWidth)];
      std::fill(row + x0, row + x1, id);
    }
  }
  ProgressTick();
}

void TfrxIEMatrix::DeleteEmptyRows() {
  // One pass with the effect of deleting every empty row but the last with DeleteMatrixLine
  // from the top: later boundaries move up by the heights of the rows removed above them.
  if (FHeight <= 1) return;
  const size_t w = size_t(FWidth);
  std::vector<TfrxIEMPos> ys;
  ys.reserve(FYPos.size());
  Extended shift = 0;
  size_t out = 0;
  for (Integer y = 0; y < FHeight; ++y) {
    const Integer* row = &FMatrix[size_t(y) * w];
    const bool empty = y < FHeight - 1 && std::all_of(row, row + w, [](Integer c) { return c == -1; });
    if (empty) {
      shift += FYPos[size_t(y) + 1].Value - FYPos[size_t(y)].Value;
      continue;
    }
    ys.push_back(TfrxIEMPos{FYPos[size_t(y)].Value - shift});
    if (out != size_t(y)) std::copy(row, row + w, &FMatrix[out * w]);
    ++out;
  }
  FYPos = std::move(ys);
  FHeight = static_cast<Integer>(out);
  FMatrix.resize(out * w);
}

void TfrxIEMatrix::DeleteMatrixLine(Integer y) {
  if (y < 0 || y >= FHeight || y >= static_cast<Integer>(FYPos.size())) return;
  const Extended h = y + 1 < static_cast<Integer>(FYPos.size()) ? FYPos[size_t(y) + 1].Value - FYPos[size_t(y)].Value : 0;
  for (size_t i = size_t(y) + 1; i < FYPos.size(); ++i) FYPos[i].Value -= h;
  FYPos.erase(FYPos.begin() + y);
  const size_t w = size_t(FWidth);
  if (FMatrix.size() >= size_t(FHeight) * w) {
    FMatrix.erase(FMatrix.begin() + std::ptrdiff_t(size_t(y) * w), FMatrix.begin() + std::ptrdiff_t(size_t(y + 1) * w));
  }
  --FHeight;
}

void TfrxIEMatrix::CutFragments() {
  // Per cut object: whether a fragment took its content, and its largest fragment.
  struct TCut {
    bool Moved = false;
    Integer Largest = -1;
    Extended Area = -1;
  };
  std::unordered_map<Integer, TCut> cuts;
  const Integer w = FWidth, h = FHeight;
  auto moveContent = [](TfrxIEMObject* From, TfrxIEMObject* To) {
    To->SetImage(From->ReleaseImage());
    To->SetLink(From->Link());
    To->SetIsText(From->IsText());
    From->MoveMemoTo(To);
    if (From->HasNumber()) To->SetNumber(From->Number());
    From->ClearNumber();
    From->SetLink(nullptr);
    From->SetIsText(true);
  };
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const Integer id = CellAt(x, y);
      if (id < 0 || FIEMObjectList[size_t(id)].Exist) continue;
      // The block of this object from this cell.
      Integer dx = 0;
      while (x + dx < w && CellAt(x + dx, y) == id) ++dx;
      Integer dy = 0;
      for (Integer yy = y; yy < h; ++yy) {
        if (CellAt(x, yy) != id) break;
        Integer run = 0;
        while (run < dx && CellAt(x + run, yy) == id) ++run;
        if (run < dx) break;
        ++dy;
      }
      TfrxIEMObjectList& entry = FIEMObjectList[size_t(id)];
      if (dx == entry.dx && dy == entry.dy) {
        entry.x = x;
        entry.y = y;
        entry.Exist = true;
        continue;
      }
      TfrxIEMObject* parent = entry.Obj.get();
      auto frag = std::make_unique<TfrxIEMObject>();
      frag->SetStyleIndex(parent->StyleIndex());
      frag->SetStyle(parent->Style());
      frag->SetParent(parent);
      frag->SetIsText(parent->IsText());
      frag->SetIsRichText(parent->IsRichText());
      frag->SetHTMLTags(parent->HTMLTags());
      frag->SetLeft(FXPos[size_t(x)].Value);
      frag->SetTop(FYPos[size_t(y)].Value);
      const size_t xe = std::min<size_t>(size_t(x) + size_t(dx), FXPos.size() - 1);
      const size_t ye = std::min<size_t>(size_t(y) + size_t(dy), FYPos.size() - 1);
      frag->SetWidth(FXPos[xe].Value - frag->Left());
      frag->SetHeight(FYPos[ye].Value - frag->Top());
      const Integer fragId = GetObjectsCount();
      TCut& cut = cuts[id];
      // The fragment whose corner lies in the first two thirds of the object takes its text.
      if (!cut.Moved && parent->Top() + parent->Height() - frag->Top() > parent->Height() / 3 &&
          parent->Left() + parent->Width() - frag->Left() > parent->Width() / 3) {
        moveContent(parent, frag.get());
        cut.Moved = true;
      }
      const Extended area = frag->Width() * frag->Height();
      if (area > cut.Area) {
        cut.Area = area;
        cut.Largest = fragId;
      }
      // The frame sides of the object that lie on this fragment's edges.
      if (const TfrxIEMStyle* ps = parent->Style()) {
        TfrxFrameTypes sides;
        const TfrxFrameTypes from = ps->FrameTyp;
        if (from.Contains(ftTop) && SameEdge(frag->Top(), parent->Top())) sides.Include(ftTop);
        if (from.Contains(ftLeft) && SameEdge(frag->Left(), parent->Left())) sides.Include(ftLeft);
        if (from.Contains(ftBottom) && SameEdge(frag->Top() + frag->Height(), parent->Top() + parent->Height()))
          sides.Include(ftBottom);
        if (from.Contains(ftRight) && SameEdge(frag->Left() + frag->Width(), parent->Left() + parent->Width()))
          sides.Include(ftRight);
        if (!(sides == frag->Style()->FrameTyp)) {
          const Integer index = StyleWithSides(ps, sides);
          frag->SetStyleIndex(index);
          frag->SetStyle(FIEMStyleList[size_t(index)].get());
        }
      }
      TfrxIEMObjectList fe;
      fe.Obj = std::move(frag);
      fe.x = x;
      fe.y = y;
      fe.dx = dx;
      fe.dy = dy;
      fe.Exist = true;
      FIEMObjectList.push_back(std::move(fe));
      for (Integer yy = y; yy < y + dy; ++yy)
        for (Integer xx = x; xx < x + dx; ++xx)
          if (CellAt(xx, yy) == id) Cell(xx, yy) = fragId;
    }
  }
  // When every uncovered part of an object starts in its last third, its largest fragment
  // takes the content, so that no text is lost.
  for (auto& [id, cut] : cuts)
    if (!cut.Moved && cut.Largest >= 0)
      moveContent(FIEMObjectList[size_t(id)].Obj.get(), FIEMObjectList[size_t(cut.Largest)].Obj.get());
  ProgressTick();
}

void TfrxIEMatrix::OptimizeFrames() {
  const Integer w = FWidth, h = FHeight;
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const Integer id = CellAt(x, y);
      if (id < 0) continue;
      TfrxIEMObject* obj = FIEMObjectList[size_t(id)].Obj.get();
      TfrxIEMStyle* s = obj->Style();
      if (!s) continue;
      TfrxFrameTypes sides = s->FrameTyp;
      if (sides.Contains(ftTop) && y > 0) {
        const Integer above = CellAt(x, y - 1);
        if (above >= 0 && above != id) {
          const TfrxIEMStyle* as = FIEMObjectList[size_t(above)].Obj->Style();
          if (as && as->FrameTyp.Contains(ftBottom) && as->FrameWidth == s->FrameWidth &&
              as->FrameColor == s->FrameColor)
            sides.Exclude(ftTop);
        }
      }
      if (sides.Contains(ftLeft) && x > 0) {
        const Integer left = CellAt(x - 1, y);
        if (left >= 0 && left != id) {
          const TfrxIEMStyle* ls = FIEMObjectList[size_t(left)].Obj->Style();
          if (ls && ls->FrameTyp.Contains(ftRight) && ls->FrameWidth == s->FrameWidth &&
              ls->FrameColor == s->FrameColor)
            sides.Exclude(ftLeft);
        }
      }
      if (!(sides == s->FrameTyp)) {
        const Integer index = StyleWithSides(s, sides);
        obj->SetStyleIndex(index);
        obj->SetStyle(FIEMStyleList[size_t(index)].get());
      }
    }
  }
}
