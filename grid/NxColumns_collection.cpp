// The column collection: index and display order, layout and notifications.
#include <algorithm>
#include <cmath>

#include "grid/NxColumns.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Math.h"

// Keeps the grid's columns in two lists of the same pointers: FItemsList holds index order and
// FPositionItemsList holds display order, so a column can move in one and stay put in the other.
// Edits change the lists first, then UpdateColumns recomputes offsets and visible indexes,
// ResizeColumns shares out spare width where the edit needs it, and the change and repaint events
// follow. The grid is reached through the owner, cast to INxColumnsHost on each use, and the
// layout code also copes with an owner that is no such host.
FENWIC_IMPLEMENT_CLASS(TNxColumns, TComponent)

TNxColumns::TNxColumns(TComponent* AOwner) : TComponent(AOwner) {
  // The lambda captures this, so the destructor has to clear the callback before the collection is
  // gone.
  if (INxColumnsHost* h = Host()) h->ColumnsHostSetOnUpdateColumns([this] { UpdateColumns(false); });
}

TNxColumns::~TNxColumns() {
  // Makes Remove skip layout and repaint while the lists are being torn down.
  FClearing = true;
  while (!FItemsList.empty()) {
    TNxCustomColumn* c = FItemsList.back();
    FItemsList.pop_back();
    // Taken out of the display list as well before the delete, so the second loop meets only
    // columns that were never in FItemsList and nothing is freed twice.
    std::erase(FPositionItemsList, c);
    c->SetColumns(nullptr);
    delete c;
  }
  for (TNxCustomColumn* c : FPositionItemsList) {
    c->SetColumns(nullptr);
    delete c;
  }
  FPositionItemsList.clear();
  if (INxColumnsHost* h = Host()) h->ColumnsHostSetOnUpdateColumns(nullptr);
}

INxColumnsHost* TNxColumns::Host() const { return dynamic_cast<INxColumnsHost*>(Owner()); }

bool TNxColumns::GridReading() const {
  TComponent* g = Owner();
  return g && (g->ComponentState().Contains(csReading) || g->ComponentState().Contains(csLoading));
}

bool TNxColumns::GridDestroying() const {
  TComponent* g = Owner();
  return ComponentState().Contains(csDestroying) || (g && g->ComponentState().Contains(csDestroying));
}

void TNxColumns::DoColumnChange(TNxCustomColumn* AColumn, TColumnChangeKind ChangeKind, Integer Param) {
  CallEvent(OnColumnChange, this, AColumn, ChangeKind, Param);
}
// Value1 and Value2 carry indexes where the operation has them and -1 elsewhere: opMove passes old
// and new, opInsert and opDelete pass one.
void TNxColumns::DoChange(TColumnsOperation Operation, Integer Value1, Integer Value2) {
  CallEvent(OnChange, this, Operation, Value1, Value2);
}
void TNxColumns::DoRepaint(TColumnsOperation Operation, Integer Value1, Integer Value2) {
  CallEvent(OnRepaint, this, Operation, Value1, Value2);
}

Integer TNxColumns::ClientWidth() const {
  Integer w = 0;
  for (auto* c : FItemsList)
    if (c->Visible()) w += c->Width();
  return w;
}

Integer TNxColumns::VisibleCount() const {
  Integer n = 0;
  for (auto* c : FItemsList)
    if (c->Visible()) ++n;
  return n;
}

// Walks display order, so this is the leftmost visible column, not the one with the lowest index;
// null when all are hidden.
TNxCustomColumn* TNxColumns::First() const {
  for (auto* c : FPositionItemsList)
    if (c->Visible()) return c;
  return nullptr;
}
TNxCustomColumn* TNxColumns::Last() const {
  for (auto it = FPositionItemsList.rbegin(); it != FPositionItemsList.rend(); ++it)
    if ((*it)->Visible()) return *it;
  return nullptr;
}
TNxCustomColumn* TNxColumns::FirstEnabled() const {
  for (auto* c : FPositionItemsList)
    if (c->Visible() && c->Enabled()) return c;
  return nullptr;
}
TNxCustomColumn* TNxColumns::LastEnabled() const {
  for (auto it = FPositionItemsList.rbegin(); it != FPositionItemsList.rend(); ++it)
    if ((*it)->Visible() && (*it)->Enabled()) return *it;
  return nullptr;
}

TNxCustomColumn* TNxColumns::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItemsList[Index];
}

TNxCustomColumn* TNxColumns::PositionItem(Integer Index) const {
  if (Index < 0 || Index >= static_cast<Integer>(FPositionItemsList.size())) ListIndexError(Index);
  return FPositionItemsList[Index];
}

// Replaces the slot only: the previous occupant is not freed, and stored positions and offsets
// stay as they were.
void TNxColumns::SetPositionItem(Integer Index, TNxCustomColumn* Value) {
  if (Index < 0 || Index >= static_cast<Integer>(FPositionItemsList.size())) ListIndexError(Index);
  FPositionItemsList[Index] = Value;
}

// Index order; PositionOf is the display-order counterpart. Both give -1 for a column that is
// absent.
Integer TNxColumns::IndexOf(const TNxCustomColumn* Column) const {
  auto it = std::find(FItemsList.begin(), FItemsList.end(), Column);
  return it == FItemsList.end() ? -1 : static_cast<Integer>(it - FItemsList.begin());
}

Integer TNxColumns::PositionOf(const TNxCustomColumn* Column) const {
  auto it = std::find(FPositionItemsList.begin(), FPositionItemsList.end(), Column);
  return it == FPositionItemsList.end() ? -1 : static_cast<Integer>(it - FPositionItemsList.begin());
}

void TNxColumns::GiveGridLook(TNxCustomColumn* Column) {
  INxColumnsHost* h = Host();
  if (!h) return;
  Column->SetColor(h->ColumnsHostColor());
  Column->SetCursor(h->ColumnsHostCursor());
  // A column with its own font keeps it; only one that follows the parent takes the grid's.
  if (Column->ParentFont())
    if (TFont* f = h->ColumnsHostFont()) Column->AssignParentFont(f);
}

TNxCustomColumn* TNxColumns::Add(TClass ColumnClass, const String& ACaption) {
  // Checked before Create because the static_cast below does no check of its own.
  if (!ColumnClass || !ColumnClass->InheritsFrom(TNxCustomColumn::StaticClass()))
    throw EInvalidOperation(u"Not a column class");
  auto* column = static_cast<TNxCustomColumn*>(ColumnClass->Create(this));
  try {
    // AddColumn raises the opAdd events itself, so handlers see the column before it has the
    // grid's colours and its caption.
    AddColumn(column);
    GiveGridLook(column);
    column->Header()->SetCaption(ACaption);
  } catch (...) {
    delete column;
    throw;
  }
  return column;
}

TNxCustomColumn* TNxColumns::Add(TNxCustomColumn* Source) {
  if (!Source) return nullptr;
  TNxCustomColumn* c = Add(Source->ClassType(), String());
  c->Assign(Source);
  return c;
}

void TNxColumns::AddColumns(TClass ColumnClass, Integer Count) {
  for (Integer i = 0; i < Count; ++i) Add(ColumnClass, String());
}

void TNxColumns::AddColumn(TNxCustomColumn* AColumn) {
  AColumn->SetColumns(this);
  FItemsList.push_back(AColumn);
  FPositionItemsList.push_back(AColumn);
  // The new column is last in display order, so its position is set here and UpdateColumns need
  // not rewrite the others.
  AColumn->SetPositionDirect(static_cast<Integer>(FPositionItemsList.size()) - 1);
  UpdateColumns(false);
  ResizeColumns(nullptr, false);
  FLastAdded = AColumn;
  DoChange(opAdd, -1, -1);
  DoRepaint(opAdd, -1, -1);
}

TNxCustomColumn* TNxColumns::Insert(TClass ColumnClass, Integer Pos) {
  if (!ColumnClass || !ColumnClass->InheritsFrom(TNxCustomColumn::StaticClass()))
    throw EInvalidOperation(u"Not a column class");
  // Pos equal to Count() is allowed and appends.
  if (Pos < 0 || Pos > Count()) ListIndexError(Pos);
  auto* column = static_cast<TNxCustomColumn*>(ColumnClass->Create(this));
  try {
    column->SetColumns(this);
    GiveGridLook(column);
    InsertColumn(column, Pos);
  } catch (...) {
    delete column;
    throw;
  }
  return column;
}

// Pos applies to index order only; in display order the column goes last. Inserting at 0 among
// three columns gives index 0 and position 3.
void TNxColumns::InsertColumn(TNxCustomColumn* Column, Integer Pos) {
  if (Pos < 0 || Pos > Count()) ListIndexError(Pos);
  Column->SetColumns(this);
  FItemsList.insert(FItemsList.begin() + Pos, Column);
  FPositionItemsList.push_back(Column);
  UpdateColumns(true);
  ResizeColumns(nullptr, false);
  DoChange(TColumnsOperation::opInsert, Pos, -1);
  DoRepaint(TColumnsOperation::opInsert, Pos, -1);
}

void TNxColumns::Delete(Integer Index) { delete GetItem(Index); }

// Detaches the column without freeing it. A column found only in the display list is still taken
// out, but raises no opDelete change event, and the repaint then gets index -1.
void TNxColumns::Remove(TNxCustomColumn* Column) {
  Integer index = IndexOf(Column);
  if (index >= 0) {
    FItemsList.erase(FItemsList.begin() + index);
    DoChange(opDelete, index, -1);
  }
  std::erase(FPositionItemsList, Column);
  // Keeps FLastAdded from pointing at a column that may be freed next.
  if (FLastAdded == Column) FLastAdded = nullptr;
  Column->SetColumns(nullptr);
  if (!GridDestroying() && !FClearing) {
    UpdateColumns(true);
    ResizeColumns(nullptr, false);
    DoRepaint(opDelete, index, -1);
  }
}

void TNxColumns::Clear() {
  while (!FItemsList.empty()) delete FItemsList.back();
  // Iterates over a copy, because deleting a column may alter FPositionItemsList during the loop.
  for (TNxCustomColumn* c : std::vector<TNxCustomColumn*>(FPositionItemsList)) delete c;
  FItemsList.clear();
  FPositionItemsList.clear();
  DoChange(opClear, -1, -1);
  DoRepaint(opClear, -1, -1);
}

// Changes index order only, so the columns stay where they are on screen. Bad indexes are ignored
// without an error.
void TNxColumns::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count()) return;
  TNxCustomColumn* c = FItemsList[CurIndex];
  FItemsList.erase(FItemsList.begin() + CurIndex);
  FItemsList.insert(FItemsList.begin() + NewIndex, c);
  UpdateColumns(false);
  DoChange(opMove, CurIndex, NewIndex);
  DoRepaint(opMove, CurIndex, NewIndex);
}

// Changes display order and leaves indexes alone. NewPosition is the final place after removal:
// with A B C D, moving 0 to 2 gives B C A D.
void TNxColumns::ChangePosition(Integer CurPosition, Integer NewPosition) {
  if (CurPosition == NewPosition) return;
  Integer n = static_cast<Integer>(FPositionItemsList.size());
  if (CurPosition < 0 || CurPosition >= n) ListIndexError(CurPosition);
  if (NewPosition < 0 || NewPosition >= n) ListIndexError(NewPosition);
  TNxCustomColumn* c = FPositionItemsList[CurPosition];
  FPositionItemsList.erase(FPositionItemsList.begin() + CurPosition);
  FPositionItemsList.insert(FPositionItemsList.begin() + NewPosition, c);
  // Every column between the two places has shifted by one, so the stored positions are rewritten
  // too.
  UpdateColumns(true);
  DoColumnChange(FPositionItemsList[NewPosition], ccPosition, CurPosition);
}

TNxCustomColumn* TNxColumns::Duplicate(Integer Index) {
  if (!Exists(Index)) return nullptr;
  TNxCustomColumn* src = FItemsList[Index];
  auto* c = static_cast<TNxCustomColumn*>(src->ClassType()->Create(Owner()));
  try {
    c->Assign(src);
    AddColumn(c);
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

TNxCustomColumn* TNxColumns::GetColumn(StringView Value) const {
  for (auto* c : FItemsList)
    if (SameText(c->Name(), Value)) return c;
  return nullptr;
}

// Tries suffixes from 1 until the form that owns the grid has no component of that name; with no
// form the first try is taken.
String TNxColumns::UniqueName(const String& BaseName) const {
  TComponent* grid = Owner();
  TComponent* form = grid ? grid->Owner() : nullptr;
  for (Integer i = 1;; ++i) {
    String name = BaseName + IntToStr(i);
    if (!form || !form->FindComponent(name)) return name;
  }
}

void TNxColumns::HideAll() {
  for (auto* c : FItemsList) {
    c->SetVisibleDirect(false);
    // Sets the values a hidden column needs directly, as UpdateColumns is not called here.
    c->SetVisibleIndex(-1);
    c->SetLeft(0);
    c->NotifyListeners(ccVisibleChange);
    c->DoColumnChange(ccVisible);
  }
  DoRepaint(opDelete, -1, -1);
}

void TNxColumns::SetFixedCols(Integer Value) {
  FFixedCols = Value;
  UpdateColumns(false);
}

void TNxColumns::UpdateColumn(TNxCustomColumn* AColumn, TGridArea GridArea) {
  if (INxColumnsHost* h = Host()) h->ColumnsHostRefreshColumn(AColumn, GridArea);
}

bool TNxColumns::Clipped(const TNxCustomColumn* Column) const {
  // Columns in the fixed part do not scroll, so they can't slide under it.
  if (Column->Position() < FFixedCols) return false;
  INxColumnsHost* h = Host();
  Integer scroll = h ? h->ColumnsHostHorzScrollPos() : 0;
  // True when the scrolled right edge falls short of the fixed width. Left 100, width 50 and
  // scroll 80 put the edge at 70, which is clipped by a fixed width of 90; a column only partly
  // covered does not count.
  return Column->Left() + Column->Width() - scroll < FFixedWidth;
}

TNxCustomColumn* TNxColumns::NextColumnOf(TNxCustomColumn* Column) const {
  Integer p = PositionOf(Column);
  // Without this test p + 1 would be 0 and the search would start at the first column.
  // PrevColumnOf needs no such test, since its loop does not run for -1.
  if (p < 0) return Column;
  for (size_t i = p + 1; i < FPositionItemsList.size(); ++i)
    if (FPositionItemsList[i]->Visible() && FPositionItemsList[i]->Enabled()) return FPositionItemsList[i];
  // Returning the argument itself tells the caller there is no further column to go to.
  return Column;
}

TNxCustomColumn* TNxColumns::PrevColumnOf(TNxCustomColumn* Column) const {
  Integer p = PositionOf(Column);
  for (Integer i = p - 1; i >= 0; --i)
    if (FPositionItemsList[i]->Visible() && FPositionItemsList[i]->Enabled()) return FPositionItemsList[i];
  return Column;
}

bool TNxColumns::IsFirstColumn(const TNxCustomColumn* Column) const { return FirstEnabled() == Column; }
bool TNxColumns::IsLastColumn(const TNxCustomColumn* Column) const { return LastEnabled() == Column; }

// Enters index order only, with no layout; InsertLoadedColumn gives a column its display place.
void TNxColumns::JoinColumn(TNxCustomColumn* Column) {
  if (IndexOf(Column) >= 0) return;
  Column->SetColumns(this);
  FItemsList.push_back(Column);
  DoChange(opAdd, -1, -1);
}

void TNxColumns::InsertLoadedColumn(TNxCustomColumn* Column) {
  // A read column that names a column already shown passes its properties to it.
  std::erase(FPositionItemsList, Column);
  if (!Column->Name().empty())
    for (TNxCustomColumn* c : FPositionItemsList)
      if (c != Column && SameText(c->Name(), Column->Name())) {
        // The shown column keeps its place and Column stays out of the display list.
        c->Assign(Column);
        return;
      }
  auto it = std::find_if(FPositionItemsList.begin(), FPositionItemsList.end(),
                         [Column](TNxCustomColumn* c) { return c->Position() > Column->Position(); });
  // Goes before the first larger position, so equal positions keep arrival order: 2 added to 0, 2,
  // 5 lands after the existing 2.
  FPositionItemsList.insert(it, Column);
}

// Lays out visible columns left to right. Widths 50, hidden, 70 without an indicator give visible
// indexes 0, -1, 1 and lefts of 0 and 50; the hidden column keeps its old left. Stored positions
// are rewritten only when UpdatePosition is set.
void TNxColumns::UpdateColumns(bool UpdatePosition) {
  Integer n = static_cast<Integer>(FPositionItemsList.size());
  Integer fixed = 0;
  // Hidden columns use up a fixed slot but add no width; the min covers FFixedCols larger than the
  // list.
  for (Integer i = 0; i < std::min(FFixedCols, n); ++i)
    if (FPositionItemsList[i]->Visible()) fixed += FPositionItemsList[i]->Width();
  FFixedWidth = fixed;
  INxColumnsHost* h = Host();
  Integer x = h && h->ColumnsHostShowsIndicator() ? NxIndicatorWidth : 0;
  Integer vi = 0;
  for (Integer i = 0; i < n; ++i) {
    TNxCustomColumn* c = FPositionItemsList[i];
    if (c->Visible()) {
      c->SetLeft(x);
      c->SetVisibleIndex(vi++);
      x += c->Width();
    } else {
      c->SetVisibleIndex(-1);
    }
    if (UpdatePosition) c->SetPositionDirect(i);
  }
}

// Shares the free width among visible coAutoSize columns in proportion to their current widths. A
// null Column takes in the whole list; otherwise the range starts at Column when UseColumn is set,
// or just after it.
void TNxColumns::ResizeColumns(TNxCustomColumn* Column, bool UseColumn) {
  if (GridReading()) return;
  INxColumnsHost* h = Host();
  Integer n = static_cast<Integer>(FPositionItemsList.size());
  Integer start = 0, x = 0;
  if (Column) {
    Integer p = PositionOf(Column);
    if (p < 0) return;
    if (UseColumn) {
      start = p;
      x = Column->Left();
    } else {
      start = p + 1;
      x = Column->Visible() ? Column->Left() + Column->Width() : Column->Left();
    }
    // Left includes the indicator, so it is taken off to make x count from the same origin as the
    // null case, where x is 0.
    if (h && h->ColumnsHostShowsIndicator()) x -= NxIndicatorWidth;
  }
  Integer inner = h ? h->ColumnsHostInnerWidth() : 0;
  Integer fixedSum = 0, autoSum = 0;
  for (Integer i = start; i < n; ++i) {
    TNxCustomColumn* c = FPositionItemsList[i];
    if (!c->Visible()) continue;
    if (c->Options().Contains(coAutoSize)) autoSum += c->Width();
    else fixedSum += c->Width();
  }
  bool anyAuto = false;
  for (Integer i = start; i < n && !anyAuto; ++i)
    anyAuto = FPositionItemsList[i]->Visible() && FPositionItemsList[i]->Options().Contains(coAutoSize);
  if (!anyAuto) return;
  long double space = inner - x - fixedSum;
  long double carry = 0;
  TNxCustomColumn* lastWithout = nullptr;
  // The widths are read before any is changed: every share is of the same total.
  std::vector<std::pair<TNxCustomColumn*, Integer>> autos;
  for (Integer i = start; i < n; ++i) {
    TNxCustomColumn* c = FPositionItemsList[i];
    if (c->Visible() && c->Options().Contains(coAutoSize)) autos.emplace_back(c, c->Width());
  }
  for (auto& [c, width] : autos) {
    // The zero test avoids a division by zero when all the auto-sized columns have no width.
    long double share = autoSum == 0 ? 0.0L : (static_cast<long double>(width) / autoSum) * space;
    Integer w = static_cast<Integer>(Trunc(share));
    // Fractions cut off here gather in carry, and a column gets an extra pixel once they reach 1.
    // Four columns of 100 sharing 202 have 50.5 each and end as 50, 51, 50, 51.
    carry += share - w;
    if (carry >= 1) {
      c->SetSilentWidth(w + 1);
      carry -= 1;
    } else {
      c->SetSilentWidth(w);
      lastWithout = c;
    }
  }
  // Rounding can leave carry just under 1 at the end, which would lose a pixel; it goes to the
  // last column that got no extra. The threshold ignores mere noise.
  if (carry > 0.001L && lastWithout) lastWithout->SetSilentWidth(lastWithout->SilentWidth() + 1);
}

// A right anchor alone shifts the slide; left and right together stretch it. Going from 300 to 340
// moves a left of 200 to 240, or widens 80 to 120.
void TNxColumns::AnchorSlides(Integer OldWidth, Integer NewWidth) {
  for (auto* c : FItemsList) {
    if (!c->SlideAnchors().Contains(akRight)) continue;
    TNxSlideBounds* b = c->SlideBounds();
    if (c->SlideAnchors().Contains(akLeft)) b->SetWidth(b->Width() + NewWidth - OldWidth);
    else b->SetLeft(b->Left() + NewWidth - OldWidth);
  }
}

// Scales left and width by their share of the old width: from 200 to 300, left 30 and width 60
// become 45 and 90.
void TNxColumns::AutoSizeSlides(Integer OldWidth, Integer NewWidth) {
  // An old width of 0 gives no proportions to keep and would be a zero divisor.
  if (OldWidth == 0) return;
  for (auto* c : FItemsList) {
    if (!c->SlideOptions().Contains(soAutoSize)) continue;
    TNxSlideBounds* b = c->SlideBounds();
    double wp = static_cast<double>(b->Width()) / OldWidth * 100;
    double lp = static_cast<double>(b->Left()) / OldWidth * 100;
    b->SetWidth(static_cast<Integer>(Round(NewWidth * wp / 100)));
    b->SetLeft(static_cast<Integer>(Round(NewWidth * lp / 100)));
  }
}
