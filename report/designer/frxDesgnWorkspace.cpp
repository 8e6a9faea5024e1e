/*
 * Keeps the design surface of a page: its scaled size over the paper panel, the selection and its
 * groups, the stacking of bands, and the painting of all of it. Page sizes and margins are held at
 * scale 1; ApplyScale sizes the paper first and then places the surface within its margins.
 * AdjustBands stacks the bands, hands views to the band they lie on and puts bands first in
 * FObjects, with a record that lets an unchanged page skip the work. PaintOn sets FCanvas and
 * FClip, on which the drawing methods depend, and clears FCanvas when done. Feedback during a drag
 * is held in FOverlays and painted last.
 */
#include "report/designer/frxDesgnWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxAbsPosition.h"
#include "report/designer/frxListRecord.h"
#include "report/designer/frxUnicodeCtrls.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxGeometryStamp.h"
#include "report/model/frxRes.h"

// Follows the current floating-point rounding mode; in the default one halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
Extended frxRoundHalfEven(Extended V) { return std::nearbyint(V); }

namespace {

// Round(V) with halves to even for |V| below 4e18, at a fraction of the cost of the library's
// nearbyint, which saves and restores the floating-point environment on every call. The
// conversion lands within 1 of the value and the difference is exact in this range, so the
// correction gives halves to even in any rounding mode.
long long RoundHalfEvenSmall(Extended V) {
  long long r = std::llrint(V);
  const Extended d = V - static_cast<Extended>(r);
  // With truncation in force 3.5 converts to 3, the difference is 0.5 and 3 is odd, so it becomes
  // 4. With rounding upward 2.5 converts to 3, the difference is -0.5 and 3 is odd, so it becomes
  // 2.
  if (d > 0.5L || (d == 0.5L && (r & 1) != 0)) ++r;
  else if (d < -0.5L || (d == -0.5L && (r & 1) != 0)) --r;
  return r;
}

}  // namespace

// Scales by 1e8, rounds to a whole number and scales back: 0.001953125 becomes 195312.5, then
// 195312, then 0.00195312. Infinities and NaN come back unchanged.
Extended frxRoundTo8HalfEven(Extended V) {
  const Extended scaled = V * 1e8L;
  // Beyond the range where 8 decimals exist, the value is its own rounding.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 1e30L) return V;
  // Between 4e18 and 1e30 the scaled value may no longer fit the long long that RoundHalfEvenSmall
  // returns, so the slower library call takes over.
  if (!(std::fabs(scaled) < 4e18L)) return std::nearbyint(scaled) / 1e8L;
  // A release rounds four values of every moved object; a result of zero keeps the value's
  // sign, as nearbyint's does.
  const long long r = RoundHalfEvenSmall(scaled);
  // A long long has no negative zero, so the sign is put back by hand. It matters to AdjustBands,
  // which compares the sign bits of band Tops when it decides whether a band is already in place.
  if (r == 0) return std::copysign(0.0L, scaled) / 1e8L;
  return static_cast<Extended>(r) / 1e8L;
}

// Turns a scaled coordinate into a pixel, limited to plus or minus 1e9 so that the conversion and
// small offsets added later cannot overflow. The test is written negated so that NaN fails it and
// yields the lower limit.
Integer frxRoundPx(Extended V) {
  if (!(V > -1e9L)) return -1000000000;
  if (V > 1e9L) return 1000000000;
  return Integer(RoundHalfEvenSmall(V));
}

namespace {


// Gives a control size from 1 to MaxControlExtent. Zero, negative values and NaN fail the first
// test and give 1, so neither the paper nor the surface gets an empty size.
Integer ClampExtent(Extended V) {
  if (!(V >= 1)) return 1;
  if (V > MaxControlExtent) return MaxControlExtent;
  return Integer(std::nearbyint(V));
}

// The counterpart for positions, which may be negative when the paper is scrolled; NaN ends at the
// lower limit.
Integer ClampPos(Extended V) {
  if (!(V > -MaxControlExtent)) return -MaxControlExtent;
  if (V > MaxControlExtent) return MaxControlExtent;
  return Integer(std::nearbyint(V));
}

// Right and bottom edges are exclusive: a rectangle ending at 10 and one starting at 10 do not
// meet.
bool RectsMeet(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Installs the pencil cursor of the report resources once.
void LoadPencilCursor() {
  static bool loaded = false;
  // Without a Screen the flag stays false, so the next surface created tries again. It is set
  // before the load, so a load that throws is not repeated.
  if (loaded || !Screen) return;
  loaded = true;
  frxLoadCursor(crPencil, "frxPENCIL", 1, 30);
}

// Assigns through a setter with the object's restrictions lifted for that one assignment.
template <class F>
void Unrestricted(TfrxComponent* C, F&& Assign) {
  const TfrxRestrictions saved = C->Restrictions();
  C->SetRestrictions(TfrxRestrictions());
  try {
    Assign();
  } catch (...) {
    // The restrictions go back on the failure path too; otherwise a setter that throws would leave
    // the object unrestricted for good.
    C->SetRestrictions(saved);
    throw;
  }
  C->SetRestrictions(saved);
}

// Null answers false, so entries of an object list can be passed as they are; callers static_cast
// the pointer on the strength of a true answer.
bool IsReportObject(TObject* O) { return O && O->Is<TfrxReportComponent>(); }

// Decides whether DrawObject paints the red event marker. One assigned handler is enough: the four
// common ones are tested first, then those of dialog controls and of bands. A handler property
// missing from these tests would not show in the design view.
bool HasScriptEvents(TfrxReportComponent* C) {
  if (!C->OnBeforePrint().empty() || !C->OnAfterPrint().empty() || !C->OnAfterData().empty() ||
      !C->OnPreviewClick().empty())
    return true;
  if (auto* d = ObjectAs<TfrxDialogControl>(C))
    if (!d->FOnClick.empty() || !d->FOnDblClick.empty() || !d->FOnEnter.empty() || !d->FOnExit.empty() ||
        !d->FOnKeyDown.empty() || !d->FOnKeyPress.empty() || !d->FOnKeyUp.empty() || !d->FOnMouseDown.empty() ||
        !d->FOnMouseMove.empty() || !d->FOnMouseUp.empty())
      return true;
  if (auto* b = ObjectAs<TfrxBand>(C))
    if (!b->OnAfterCalcHeight().empty()) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMarginsPanel

FENWIC_IMPLEMENT_CREATABLE(TMarginsPanel, TPanel)

TMarginsPanel::TMarginsPanel(TComponent* AOwner) : TPanel(AOwner) {
  TControl::SetColor(clWindow);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  // The paper can be far larger than the screen at high zoom.
  SetPartialBackBuffer(true);
}

void TMarginsPanel::Paint() {
  TCanvas* c = Canvas();
  const Integer w = Width(), h = Height();
  c->Brush()->SetColor(TControl::Color());
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(TColor(0x505050));
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetMode(pmCopy);
  // The outline stops one short of the panel's size, which leaves the last row and column to the
  // shade line drawn next. The two corners where the shade begins and ends are set as single grey
  // pixels.
  c->Rectangle(0, 0, w - 1, h - 1);
  const TPoint shade[3] = {{1, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
  c->Polyline(shade, 3);
  c->SetPixel(0, h - 1, TColor(0x808080));
  c->SetPixel(w - 1, 0, TColor(0x808080));
  // The surface's destructor clears this link while the panel may live on; the paper is then drawn
  // without its margin frame.
  if (!FWorkspace) return;
  const Extended s = FWorkspace->FScale;
  const TRect& m = FWorkspace->FMargins;
  // The rectangle matches the surface that ApplyScale places. At scale 1 with a paper 800 wide and
  // side margins of 38, it runs from 38 to 763, and the surface has Left 38 and width 725. The
  // dotted frame at 37 and 763 therefore lies just outside the surface, which would otherwise
  // cover it.
  const TRect r = Rect(frxRoundPx(m.Left * s), frxRoundPx(m.Top * s), w - frxRoundPx(m.Right * s) + 1, h - frxRoundPx(m.Bottom * s) + 1);
  c->Pen()->SetColor(TColor(0xC0C0C0));
  c->Pen()->SetStyle(psDot);
  c->Brush()->SetStyle(bsClear);
  const TPoint frame[5] = {{r.Left - 1, r.Top - 1}, {r.Left - 1, r.Bottom}, {r.Right, r.Bottom}, {r.Right, r.Top - 1},
                           {r.Left - 1, r.Top - 1}};
  c->Polyline(frame, 5);
}

// Panel and surface share a parent, so adding the panel's position and subtracting the surface's
// gives surface coordinates. With the panel at 10 and the surface at 48, X = 5 on the paper
// becomes -33: presses in the margins arrive with coordinates outside the surface.
void TMarginsPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!FWorkspace) return;
  FWorkspace->MouseDown(Button, Shift, X + Left() - FWorkspace->Left(), Y + Top() - FWorkspace->Top());
}

void TMarginsPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!FWorkspace) return;
  FWorkspace->MouseUp(Button, Shift, X + Left() - FWorkspace->Left(), Y + Top() - FWorkspace->Top());
}

void TMarginsPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!FWorkspace) return;
  // Moves over the margins are passed on in select mode alone; in any other mode the surface is
  // told that the pointer has left it. The cursor is copied afterwards because handling the move
  // may change it.
  if (FWorkspace->FMode == TfrxDesignMode::dmSelect)
    FWorkspace->MouseMove(Shift, X + Left() - FWorkspace->Left(), Y + Top() - FWorkspace->Top());
  else
    FWorkspace->CMMouseLeave();
  SetCursor(FWorkspace->Cursor());
}

// ---------------------------------------------------------------------------------------------
// TfrxDesignerWorkspace: creation and geometry

FENWIC_IMPLEMENT_CREATABLE(TfrxDesignerWorkspace, TPanel)

TfrxDesignerWorkspace::TfrxDesignerWorkspace(TComponent* AOwner) : TPanel(AOwner) {
  FSavedAlign = std::make_unique<TList>();
  SetFullRepaint(false);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  // At high zoom the surface is many times the screen: keep a buffer of what shows only.
  SetPartialBackBuffer(true);
  LoadPencilCursor();
  FMarginsPanel = new TMarginsPanel(AOwner);
  FMarginsPanel->FWorkspace = this;
  // The panel belongs to the owner, which may free it first.
  FMarginsPanel->FreeNotification(this);
  FInplaceMemo = new TInplaceMemo(this);
  // Sets the caption height from the initial grid type, so that it is right even if no grid or
  // caption setter is called later.
  UpdateBandHeader();
}

TfrxDesignerWorkspace::~TfrxDesignerWorkspace() {
  // The paper panel belongs to the owner and may outlive the surface.
  if (FMarginsPanel) {
    FMarginsPanel->FWorkspace = nullptr;
    FMarginsPanel->RemoveFreeNotification(this);
  }
}

void TfrxDesignerWorkspace::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  // The owner freed the paper first. Its pointer must go, as the other methods test it before use;
  // from then on Origin answers 0, 0 and the surface works without paper.
  if (Operation == opRemove && AComponent == FMarginsPanel) FMarginsPanel = nullptr;
}

void TfrxDesignerWorkspace::SetParent(TWinControl* AParent) {
  // The paper gets the same parent as the surface, since forwarding its mouse events and placing
  // the surface by its position both rely on a common coordinate system. It is left alone while
  // the surface is being destroyed.
  if (!ComponentState().Contains(csDestroying) && FMarginsPanel) FMarginsPanel->SetParent(AParent);
  TPanel::SetParent(AParent);
}

void TfrxDesignerWorkspace::WMMove() {
  TPanel::WMMove();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// The sizes and margins are those at scale 1, because ApplyScale multiplies them by FScale each
// time. Bands are arranged again after the new size is applied.
void TfrxDesignerWorkspace::SetPageDimensions(Integer AWidth, Integer AHeight, const TRect& AMargins) {
  FPageWidth = AWidth;
  FPageHeight = AHeight;
  FMargins = AMargins;
  ApplyScale();
  AdjustBands(true);
}

// NaN, infinity, zero and negative values are ignored and the former scale stays. The painting
// code divides by the scale, so it must remain positive.
void TfrxDesignerWorkspace::SetScale(Extended Value) {
  if (!std::isfinite(Value) || Value <= 0) return;
  FScale = Value;
  ApplyScale();
}

// The paper is sized first and its position read back, since the surface is placed relative to it.
// With a paper 794 wide, side margins of 38 and scale 2, the paper is 1588 and the surface 1588 -
// 75 * 2 = 1438 wide, at 76 from the paper's left edge. The 1 taken off the margin sum widens the
// surface by one unit. Every result is clamped, so an extreme zoom still gives sizes a control can
// have.
void TfrxDesignerWorkspace::ApplyScale() {
  const Extended s = FScale;
  const Integer pw = ClampExtent(frxRoundHalfEven(Extended(FPageWidth) * s));
  const Integer ph = ClampExtent(frxRoundHalfEven(Extended(FPageHeight) * s));
  if (FMarginsPanel) FMarginsPanel->SetBounds(FMarginsPanel->Left(), FMarginsPanel->Top(), pw, ph);
  const Integer pl = FMarginsPanel ? FMarginsPanel->Left() : 0, pt = FMarginsPanel ? FMarginsPanel->Top() : 0;
  const Extended l = frxRoundHalfEven(Extended(FMargins.Left) * s) + pl;
  const Extended t = frxRoundHalfEven(Extended(FMargins.Top) * s) + pt;
  const Extended w = Extended(pw) - frxRoundHalfEven((Extended(FMargins.Left) + FMargins.Right - 1) * s);
  const Extended h = Extended(ph) - frxRoundHalfEven((Extended(FMargins.Top) + FMargins.Bottom - 1) * s);
  SetBounds(ClampPos(l), ClampPos(t), ClampExtent(w), ClampExtent(h));
  if (FMarginsPanel) FMarginsPanel->Invalidate();
  Invalidate();
}

TPoint TfrxDesignerWorkspace::Origin() const {
  return FMarginsPanel ? Point(FMarginsPanel->Left(), FMarginsPanel->Top()) : Point(0, 0);
}

// Moves the paper alone; the surface takes up its place beside the new origin when ApplyScale
// runs.
void TfrxDesignerWorkspace::SetOrigin(const TPoint& Value) {
  if (FMarginsPanel) FMarginsPanel->SetBounds(Value.X, Value.Y, FMarginsPanel->Width(), FMarginsPanel->Height());
}

void TfrxDesignerWorkspace::SetColor(TColor Value) {
  FColor = Value;
  if (FMarginsPanel) FMarginsPanel->TControl::SetColor(Value);
  Invalidate();
}

void TfrxDesignerWorkspace::SetShowGrid(bool Value) {
  FShowGrid = Value;
  Invalidate();
}

void TfrxDesignerWorkspace::SetGridType(TfrxGridType Value) {
  FGridType = Value;
  // The caption height follows the grid and the stacking in AdjustBands adds it above each band,
  // so it has to be updated before the bands are arranged.
  UpdateBandHeader();
  // The hover state depends on the grid: refresh it as a mouse move at the origin would.
  if (FSelectedObjects && FSelectedObjects->Count() > 0) MouseMove(TShiftState(), 0, 0);
  AdjustBands(true);
  Invalidate();
}

void TfrxDesignerWorkspace::SetShowBandCaptions(bool Value) {
  FShowBandCaptions = Value;
  UpdateBandHeader();
  AdjustBands(true);
  Invalidate();
}

// The height is in page units and is scaled when drawn. With gtNone the height already set stays.
// Hidden captions make it 0, which also removes the room that the stacking leaves for them.
void TfrxDesignerWorkspace::UpdateBandHeader() {
  switch (FGridType) {
    case gt1pt: FBandHeader = 16; break;
    case gt1cm: FBandHeader = fr01cm * 5; break;
    case gt1in: FBandHeader = fr01in * 2; break;
    case gtDialog: FBandHeader = 16; break;
    case gtChar: FBandHeader = fr1CharY; break;
    case gtNone: break;
  }
  if (!FShowBandCaptions) FBandHeader = 0;
}

// Resets the mouse modes too, so an insertion or drag in progress is dropped. Until EnableUpdate,
// PaintOn draws the background and the overlays but no page or objects.
void TfrxDesignerWorkspace::DisableUpdate() {
  FDisableUpdate = true;
  FMode = TfrxDesignMode::dmSelect;
  FMode1 = TfrxDesignMode1::dmNone;
}

void TfrxDesignerWorkspace::EnableUpdate() { FDisableUpdate = false; }

void TfrxDesignerWorkspace::UpdateView() {
  Invalidate();
  if (OnNotifyPosition) OnNotifyPosition(GetSelectionBounds());
}

// ---------------------------------------------------------------------------------------------
// Selection

Integer TfrxDesignerWorkspace::SelectionCount() const {
  if (!FSelectedObjects) return 0;
  const Integer n = FSelectedObjects->Count();
  // A page or report selected alone counts as no selection, so it gets no handles and
  // GetSelectionBounds returns its default rectangle.
  if (n == 1) {
    auto* o = static_cast<TObject*>(FSelectedObjects->Items(0));
    if (o && (o->Is<TfrxPage>() || o->Is<TfrxReport>())) return 0;
  }
  return n;
}

// One object gives its position within its parent, several give the enclosing rectangle in
// absolute coordinates. An object with Top 5 on a band at 100 reports Top 5 alone, but counts as
// 105 as soon as a second object is selected.
TfrxRect TfrxDesignerWorkspace::GetSelectionBounds() const {
  TfrxRect r;
  const Integer n = SelectionCount();
  if (n == 1) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(0)));
    if (c) r = MakeFloatRect(c->Left(), c->Top(), c->Width(), c->Height());
  } else if (n > 1) {
    Extended l = 1e10L, t = 1e10L, rr = -1e10L, b = -1e10L;
    TfrxAbsPosition abs;
    for (Integer i = 0; i < n; ++i) {
      auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)));
      if (!c) continue;
      Extended al, at;
      abs.Of(c, al, at);
      l = std::min(l, al);
      t = std::min(t, at);
      rr = std::max(rr, al + c->Width());
      b = std::max(b, at + c->Height());
    }
    r = MakeFloatRect(l, t, rr - l, b - t);
  }
  return r;
}

// The furthest right edge wins, and among equal right edges the lowest bottom. Of objects ending
// at (200, 50), (200, 80) and (150, 300) the second is chosen. Pages and reports are passed over.
// The search starts from 0, so an object whose right edge is negative is not found and the result
// can be null.
TfrxComponent* TfrxDesignerWorkspace::GetRightBottomObject() const {
  TfrxComponent* result = nullptr;
  if (!FSelectedObjects) return result;
  Extended maxRight = 0, maxBottom = 0;
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)));
    if (!c || c->Is<TfrxPage>() || c->Is<TfrxReport>()) continue;
    const Extended r = c->AbsLeft() + c->Width(), b = c->AbsTop() + c->Height();
    if (r > maxRight || (r == maxRight && b > maxBottom)) {
      maxRight = r;
      maxBottom = b;
      result = c;
    }
  }
  return result;
}

void TfrxDesignerWorkspace::GroupObjects() {
  if (!FSelectedObjects || !FObjects) return;
  // The selection's old numbers are cleared before the used ones are collected, so they can be
  // taken again unless objects outside the selection still carry them. With 1, 2 and 4 in use the
  // new group gets 3; 0 stands for no group.
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)))) c->SetGroupIndex(0);
  std::unordered_set<Integer> used;
  for (Integer i = 0; i < FObjects->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FObjects->Items(i))))
      if (c->GroupIndex() > 0) used.insert(c->GroupIndex());
  // At most Count values are taken, so a free one lies within 1 .. Count + 1.
  Integer index = 1;
  while (used.count(index)) ++index;
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)))) c->SetGroupIndex(index);
}

void TfrxDesignerWorkspace::UngroupObjects() {
  if (!FSelectedObjects) return;
  for (Integer i = 0; i < FSelectedObjects->Count(); ++i)
    if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)))) c->SetGroupIndex(0);
}

void TfrxDesignerWorkspace::SelectionChanged() {
  if (FSelectedObjects && FObjects) {
    std::unordered_set<Integer> done;
    std::unordered_set<void*> selected;
    for (Integer i = 0; i < FSelectedObjects->Count(); ++i) selected.insert(FSelectedObjects->Items(i));
    // Groups are looked up for the objects selected at the start; those added during the loop
    // belong to a group already handled, so the count is fixed beforehand. The set of groups makes
    // each group search the page once, and the set of pointers keeps an object from entering the
    // selection twice.
    const Integer n = FSelectedObjects->Count();
    for (Integer i = 0; i < n; ++i) {
      auto* c = static_cast<TObject*>(FSelectedObjects->Items(i));
      if (!IsReportObject(c)) continue;
      const Integer g = static_cast<TfrxComponent*>(c)->GroupIndex();
      if (g == 0 || !done.insert(g).second) continue;
      for (Integer j = 0; j < FObjects->Count(); ++j) {
        auto* o = static_cast<TObject*>(FObjects->Items(j));
        if (!IsReportObject(o) || static_cast<TfrxComponent*>(o)->GroupIndex() != g) continue;
        if (selected.insert(o).second) FSelectedObjects->Add(o);
      }
    }
  }
  // Called after the groups are completed, so handlers see the whole selection.
  if (OnSelectionChanged) OnSelectionChanged(this);
  Invalidate();
}

// However many changes set the flag, OnModify is called once for them. The flag is cleared after
// the handler returns, so it is still set while the handler runs and stays set if the handler
// throws.
void TfrxDesignerWorkspace::DoModify() {
  if (!FModifyFlag) return;
  if (OnModify) OnModify(this);
  FModifyFlag = false;
}

// ---------------------------------------------------------------------------------------------
// Operations the mouse handling fills

void TfrxDesignerWorkspace::EditObject() {
  // Tests the list's own count and not SelectionCount, so a page selected alone can be edited as
  // well.
  if (FSelectedObjects && FSelectedObjects->Count() == 1 && OnEdit) OnEdit(this);
}

// Arms the insertion of an object of the given class; a null class ends it and returns to select
// mode. The original sizes are kept beside the working ones.
void TfrxDesignerWorkspace::SetInsertion(TfrxComponentClass AClass, Extended AWidth, Extended AHeight, Word AFlag) {
  FInsertion.ComponentClass = AClass;
  FInsertion.Width = FInsertion.OriginalWidth = AWidth;
  FInsertion.Height = FInsertion.OriginalHeight = AHeight;
  FInsertion.Flags = AFlag;
  FMode = TfrxDesignMode::dmInsert;
  if (!AClass) {
    FMode = TfrxDesignMode::dmSelect;
    FMode1 = TfrxDesignMode1::dmNone;
    return;
  }
  if (AClass->InheritsFrom(TfrxCustomLineView::StaticClass())) {
    SetCursor(crPencil);
    FMode1 = TfrxDesignMode1::dmInsertLine;
    // A line's cross starts one grid cell outside the top left corner, or half a cell on the
    // character grid.
    const Extended d = FGridType == gtChar ? 2 : 1;
    FInsertion.Left = -FGridX / d;
    FInsertion.Top = -FGridY / d;
  } else {
    SetCursor(crCross);
    FMode1 = TfrxDesignMode1::dmInsertObject;
    // PaintInsertionRect draws at this position on each paint, so it starts far off the surface
    // until a real one is set: with a grid of 10, at -10000.
    FInsertion.Left = FGridX * -1000;
    FInsertion.Top = FGridY * -1000;
  }
}

// ---------------------------------------------------------------------------------------------
// Band arrangement

namespace {

enum TRegion { rgNone, rgTop, rgMiddle, rgBottom };

struct TBandEntry {
  TfrxBand* Band;
  Extended Key;  // the sort key to two decimals
  // rgNone means not labelled yet. Step 3 of AdjustBands takes the label from the band's own class
  // for such entries only, so a label handed down by a parent band is kept.
  TRegion Region = rgNone;
};

TRegion RegionOf(TfrxBand* B) {
  if (B->Is<TfrxPageHeader>() || B->Is<TfrxReportTitle>() || B->Is<TfrxColumnHeader>()) return rgTop;
  if (B->Is<TfrxPageFooter>() || B->Is<TfrxReportSummary>() || B->Is<TfrxColumnFooter>()) return rgBottom;
  return rgMiddle;
}

// Headers and titles get the lowest keys and footers and summaries the highest, whatever their
// Top; the bands between sort by position. Times 100 and rounded, Tops of 34.996 and 35.004 both
// give 3500, so the two count as equal and keep their order in the list. TitleBeforeHeader swaps
// the keys of page header and report title.
Extended SortKey(TfrxBand* B, bool TitleBeforeHeader) {
  Extended k;
  if (B->Is<TfrxPageHeader>()) k = TitleBeforeHeader ? 0.01L : 0;
  else if (B->Is<TfrxReportTitle>()) k = TitleBeforeHeader ? 0 : 0.01L;
  else if (B->Is<TfrxColumnHeader>()) k = 0.02L;
  else if (B->Is<TfrxColumnFooter>()) k = 99999;
  else if (B->Is<TfrxReportSummary>()) k = 100000;
  else if (B->Is<TfrxPageFooter>()) k = 100001;
  else k = std::fabs(B->Top());
  // Keys compare as written with two decimals.
  return std::nearbyint(k * 100);
}

}  // namespace

// Remembers the state in which AdjustBands last found or left nothing to do. Take records it and
// Holds compares it with the present, so that a repeated call can return at once. Whatever the
// pass comes to depend on must be added to both, or a stale record would suppress a needed pass.
struct TfrxDesignerWorkspace::TArrangedBands {
  bool Made = false;
  TList* Objects = nullptr;
  TfrxComponent* Page = nullptr;
  std::uint64_t Stamp = 0;
  bool TitleFirst = false, FreePlacement = false;
  TfrxGridType GridType = gt1cm;
  Extended GridY = 0, BandHeader = 0;
  Integer Gap = 0;
  // The list in its order; its bands in list order with what the pass reads of them that the
  // count of geometry changes does not follow (Vertical, Child and the order of their
  // children); the children lists of all of them, band after band.
  std::vector<void*> Items;
  struct TBand {
    TfrxBand* Band;
    bool Vertical;
    TfrxChild* Child;
  };
  std::vector<TBand> Bands;
  TfrxListRecord Kids;

  bool Holds(TfrxDesignerWorkspace& W, bool ATitleFirst) const {
    if (!Made || Objects != W.FObjects || Page != W.FPage || Stamp != frxGeometryStamp() || TitleFirst != ATitleFirst ||
        FreePlacement != W.FFreeBandsPlacement || GridType != W.FGridType || GridY != W.FGridY ||
        BandHeader != W.FBandHeader || Gap != W.FGapBetweenBands)
      return false;
    const Integer n = W.FObjects->Count();
    if (Integer(Items.size()) != n) return false;
    // The pointers are compared before the loop below follows any stored band: once they equal the
    // live list, the stored bands are known to be in it. The children lists are then read back in
    // the order in which Take added them.
    if (n > 0 && std::memcmp(Items.data(), W.FObjects->List(), size_t(n) * sizeof(void*)) != 0) return false;
    TfrxListRecord::TReader kids(Kids);
    for (const TBand& b : Bands)
      if (b.Band->Vertical() != b.Vertical || b.Band->Child() != b.Child || !kids.Next(b.Band->Objects())) return false;
    return true;
  }

  // Must run after the last geometry change of the pass, because the stamp is read here; any later
  // change makes Holds fail.
  void Take(TfrxDesignerWorkspace& W, bool ATitleFirst) {
    Made = true;
    Objects = W.FObjects;
    Page = W.FPage;
    Stamp = frxGeometryStamp();
    TitleFirst = ATitleFirst;
    FreePlacement = W.FFreeBandsPlacement;
    GridType = W.FGridType;
    GridY = W.FGridY;
    BandHeader = W.FBandHeader;
    Gap = W.FGapBetweenBands;
    const Integer n = W.FObjects->Count();
    Items.assign(W.FObjects->List(), W.FObjects->List() + n);
    Bands.clear();
    Kids.Clear();
    const std::vector<std::uint8_t>& kinds = W.ObjectKinds();
    for (Integer i = 0; i < n; ++i) {
      if (!(kinds[size_t(i)] & frxObjectKind::Band)) continue;
      auto* b = static_cast<TfrxBand*>(static_cast<TObject*>(Items[size_t(i)]));
      Bands.push_back({b, b->Vertical(), b->Child()});
      Kids.Add(b->Objects());
    }
  }
};

// Moves a Top that falls on a band's caption strip down to the band itself. With captions 20 high
// and a band at 100, a Top of 85 becomes 100 while 79 and 100 stay. The small tolerance takes in a
// value that rounding left just above the strip.
Extended TfrxDesignerWorkspace::TopInBand(Extended Top) const {
  if (!FObjects || !FShowBandCaptions || !(FBandHeader > 0) || !ObjectAs<TfrxReportPage>(FPage)) return Top;
  for (Integer i = 0; i < FObjects->Count(); ++i) {
    auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(FObjects->Items(i)));
    if (!b || b->Vertical()) continue;
    const Extended bandTop = b->AbsTop();
    if (Top >= bandTop - FBandHeader - 0.0001L && Top < bandTop) return bandTop;
  }
  return Top;
}

// Stacks the horizontal bands, then gives each view to the band its top lies on, then moves bands
// to the front of FObjects. The stacking comes first because views travel with their band and are
// matched against its new place. With AttachObjects false the bands' objects are released to the
// band's parent and stay there until a later call with true.
void TfrxDesignerWorkspace::AdjustBands(bool AttachObjects) {
  if (!FObjects) return;
  auto* reportPage = ObjectAs<TfrxReportPage>(FPage);
  const bool titleFirst = reportPage ? reportPage->TitleBeforeHeader() : true;
  // The designer arranges the bands after every change, most of which move no band and no
  // object (a save, a renamed object, an edited text).
  if (!FArrangedBands) FArrangedBands = std::make_shared<TArrangedBands>();
  // Records stem from passes that attached objects, so they answer such calls only. The record is
  // dropped next, so a pass that fails midway leaves none behind.
  if (AttachObjects && FArrangedBands->Holds(*this, titleFirst)) return;
  FArrangedBands->Made = false;
  const std::uint64_t stampBefore = frxGeometryStamp();
  // Whether the pass finds everything where it puts it.
  bool arranged = AttachObjects;
  // Steps 1 to 4: the bands stacked. Dry, nothing is set: the answer is whether every band
  // already has the Top the stacking gives it.
  auto stackBands = [&](bool Dry) {
    bool inPlace = true;
    auto placeBand = [&](TfrxBand* B, Extended Top) {
      const Extended now = B->Top();
      // Zero and negative zero compare equal, but setting one over the other changes the stored
      // value, so a differing sign also counts as not in place.
      if (!(now == Top && std::signbit(now) == std::signbit(Top))) inPlace = false;
      if (!Dry) B->SetTop(Top);
    };

    // 1. Keys, sorted; bands with equal keys keep the order of Objects.
    std::vector<TBandEntry> list;
    {
      const std::vector<std::uint8_t>& kinds = ObjectKinds();
      for (Integer i = 0; i < FObjects->Count(); ++i) {
        if (!(kinds[size_t(i)] & frxObjectKind::Band)) continue;
        auto* b = static_cast<TfrxBand*>(static_cast<TObject*>(FObjects->Items(i)));
        if (!b->Vertical()) list.push_back({b, SortKey(b, titleFirst)});
      }
    }
    std::stable_sort(list.begin(), list.end(), [](const TBandEntry& a, const TBandEntry& b) { return a.Key < b.Key; });

    // 2. Every child band right after its parent, its own child after it.
    auto indexOf = [&list](TfrxBand* b) -> Integer {
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Band == b) return Integer(i);
      return -1;
    };
    // A damaged template may chain children in a circle: the moves then stop after this many.
    Int64 movesLeft = Int64(list.size()) * Int64(list.size()) + 16;
    for (Integer j = 0; j < Integer(list.size()); ++j) {
      TfrxBand* child = list[j].Band->Child();
      if (!child || movesLeft <= 0) continue;
      const Integer k = indexOf(child);
      // The child may be absent from the list, for instance when it is vertical, or may be the
      // band itself; neither can be moved.
      if (k < 0 || k == j) continue;
      --movesLeft;
      TBandEntry moved = list[k];
      list.erase(list.begin() + k);
      // With A's child C, the list A, B, C becomes A, C, B. In C, A, B the removal of C shifts A
      // down by one, so C goes in at A's old index; stepping j back makes the next round visit C
      // and place its own child in turn.
      if (k > j) {
        list.insert(list.begin() + j + 1, moved);
      } else {
        list.insert(list.begin() + j, moved);
        --j;
      }
    }

    // 3. Region labels; a child chain shares the label of the band it starts from.
    for (size_t i = 0; i < list.size(); ++i) {
      // Step 2 put children after their parents, so a parent's label is handed down before the
      // child's turn comes: a child of a page header counts as top region and no gap parts the
      // two. The guard ends the walk if the chain runs in a circle.
      if (list[i].Region == rgNone) list[i].Region = RegionOf(list[i].Band);
      size_t guard = list.size();
      for (TfrxBand* c = list[i].Band->Child(); c && guard > 0; c = c->Child(), --guard) {
        const Integer k = indexOf(c);
        if (k >= 0) list[k].Region = list[i].Region;
      }
    }

    // 4. Stacking.
    if (!FFreeBandsPlacement && !list.empty()) {
      Extended regionGap = 0;
      switch (FGridType) {
        case gt1pt: regionGap = 40; break;
        case gt1cm: regionGap = fr1cm; break;
        case gt1in: regionGap = fr1in * 0.4L; break;
        case gtChar: regionGap = fr1CharY; break;
        case gtDialog:
        case gtNone: regionGap = 0; break;
      }
      // The caption strip is drawn from Top - FBandHeader, so this Top makes the first strip begin
      // at 0.
      placeBand(list[0].Band, frxRoundTo8HalfEven(FBandHeader));
      for (size_t j = 1; j < list.size(); ++j) {
        const TBandEntry& p = list[j - 1];
        const TBandEntry& e = list[j];
        // The gap falls where the top region ends and where the bottom region begins. If a top
        // band is followed directly by a bottom band both conditions hold, but one gap is added.
        const bool gap = (p.Region == rgTop && e.Region != rgTop) || (e.Region == rgBottom && p.Region != rgBottom);
        const Extended s = gap ? regionGap : 0;
        // After a band at 20 with height 30, captions of 20 and no band gap, the sum is 70; a grid
        // of 8 makes it 72, and a region gap of 40, added after the snapping, 112. A dry run reads
        // the present Top of the band before, which equals the stacked one as long as all bands
        // were in place; once one was not, the answer is settled anyway.
        Extended top = p.Band->Top() + p.Band->Height() + FBandHeader + FGapBetweenBands;
        if (FGridY > 0) top = frxRoundHalfEven(top / FGridY) * FGridY;
        placeBand(e.Band, frxRoundTo8HalfEven(top + s));
      }
    }
    return inPlace;
  };
  // Whether this pass moved bands and nothing else.
  const bool bandsMoved = !stackBands(false);
  if (bandsMoved) arranged = false;
  bool onlyBandsMoved = bandsMoved && AttachObjects;

  // 6. Re-parenting; when every object already sits where it would be put, only the Tops the
  // pass would give them anew.
  std::vector<std::pair<TfrxComponent*, Extended>> tops;
  if (AttachObjects && BandsKeepTheirObjects(tops)) {
    if (!tops.empty()) {
      arranged = false;
      onlyBandsMoved = false;
    }
    const std::uint64_t before = frxGeometryStamp();
    std::vector<TfrxComponent*> moved;
    moved.reserve(tops.size());
    // Named copies: a lambda cannot capture structured bindings on every compiler we build with.
    for (const auto& entry : tops) {
      TfrxComponent* c = entry.first;
      const Extended top = entry.second;
      Unrestricted(c, [&] { c->SetTop(top); });
      moved.push_back(c);
    }
    // The index of the objects takes these in rather than being made again.
    if (frxGeometryStamp() != before) NoteMoved(before, moved, 0);
  } else {
    arranged = false;
    onlyBandsMoved = false;
    std::vector<TfrxComponent*> all;
    all.reserve(FObjects->Count());
    for (Integer i = 0; i < FObjects->Count(); ++i) {
      auto* o = static_cast<TObject*>(FObjects->Items(i));
      all.push_back(ObjectAs<TfrxComponent>(o));
    }
    // Views the pass may hand between bands: those on the page or on horizontal bands (the
    // objects of vertical bands and of containers stay where they are). Their page positions
    // do not change while they change hands, so they are taken once.
    struct TCandidate {
      TfrxComponent* View;
      Extended AbsTop;
    };
    std::vector<TCandidate> candidates;
    if (AttachObjects)
      for (TfrxComponent* c : all) {
        if (!c || !c->Is<TfrxView>()) continue;
        TfrxComponent* p = c->Parent();
        auto* pb = p ? ObjectAs<TfrxBand>(p) : nullptr;
        if (p && (p->Is<TfrxPage>() || (pb && !pb->Vertical()))) candidates.push_back({c, c->AbsTop()});
      }
    for (size_t i = 0; i < all.size(); ++i) {
      TfrxComponent* c = all[i];
      if (!c) continue;
      if (auto* band = ObjectAs<TfrxBand>(c)) {
        if (band->Vertical()) continue;
        TfrxComponent* parent = band->Parent();
        if (!parent) continue;
        // Let go of the objects: they stay where they are, on the band's parent.
        std::vector<TfrxComponent*> children;
        // Copied first, because changing a child's parent alters the list being walked.
        for (Integer k = 0; k < band->Objects()->Count(); ++k)
          children.push_back(static_cast<TfrxComponent*>(band->Objects()->Items(k)));
        for (TfrxComponent* child : children) {
          // The absolute Top is taken before Top changes, since it is computed from it.
          const Extended absTop = child->AbsTop();
          Unrestricted(child, [&] { child->SetTop(absTop); });
          child->SetParent(parent);
        }
        if (!AttachObjects) continue;
        const Extended top = band->Top(), bottom = band->Top() + band->Height();
        for (const TCandidate& cand : candidates) {
          TfrxComponent* v = cand.View;
          const Extended at = cand.AbsTop;
          // For a band at 100 with height 30, a view at 112 is taken with Top 12. The tolerance
          // lets a view lying on the border of two bands match both; the band later in the list
          // then keeps it.
          if (at >= top - 0.0001L && at < bottom + 0.0001L) {
            Unrestricted(v, [&] { v->SetTop(at - top); });
            if (v->Parent() != band) v->SetParent(band);
          }
        }
      } else if (auto* dc = ObjectAs<TfrxDialogControl>(c)) {
        const Extended al = dc->AbsLeft(), at = dc->AbsTop();
        TfrxDialogControl* container = nullptr;
        // Searches backwards from the control, so the nearest earlier container that holds its top
        // left corner is chosen. A control at (50, 60) over a container at (40, 40) gets Left 10
        // and Top 20 inside it. Absolute positions are read before the parent changes, as they
        // depend on it.
        for (size_t k = i; k-- > 0;) {
          auto* cand = ObjectAs<TfrxDialogControl>(all[k]);
          if (!cand || cand == dc || !cand->Control() || !cand->Control()->ControlStyle().Contains(csAcceptsControls))
            continue;
          const Extended cl = cand->AbsLeft(), ct = cand->AbsTop();
          if (al >= cl && al < cl + cand->Width() && at >= ct && at < ct + cand->Height()) {
            container = cand;
            break;
          }
        }
        if (container) {
          const Extended cl = container->AbsLeft(), ct = container->AbsTop();
          if (dc->Parent() != container) dc->SetParent(container);
          dc->SetTop(at - ct);
          dc->SetLeft(al - cl);
        } else if (FPage && dc->Parent() != FPage) {
          dc->SetParent(FPage);
          dc->SetTop(at);
          dc->SetLeft(al);
          BringToFront();
        }
      }
    }

  }

  // 7. Bands first, then everything else, each in its present order.
  const std::vector<std::uint8_t>& kinds = ObjectKinds();
  const Integer n = FObjects->Count();
  Integer firstOther = 0;
  while (firstOther < n && (kinds[size_t(firstOther)] & frxObjectKind::Band)) ++firstOther;
  Integer lateBand = firstOther;
  while (lateBand < n && !(kinds[size_t(lateBand)] & frxObjectKind::Band)) ++lateBand;
  // A pass that only moved bands leaves them where the next would put them (the stacking run
  // dry on the moved bands says so), and every object where it found it: the next has nothing
  // to do either. The objects' check does not depend on the list's order of bands and views,
  // which the bands-first order below keeps within each.
  auto takeIfArranged = [&] {
    if (arranged ? frxGeometryStamp() == stampBefore : onlyBandsMoved && stackBands(true))
      FArrangedBands->Take(*this, titleFirst);
  };
  if (lateBand == n) {
    takeIfArranged();
    return;
  }
  std::vector<void*> bands, others;
  std::vector<std::uint8_t> bandKinds, otherKinds;
  for (Integer i = 0; i < n; ++i) {
    void* p = FObjects->Items(i);
    const std::uint8_t k = kinds[size_t(i)];
    const bool band = k & frxObjectKind::Band;
    (band ? bands : others).push_back(p);
    (band ? bandKinds : otherKinds).push_back(k);
  }
  // Pointers and kinds were copied out above, so emptying the list loses nothing; the list is
  // refilled with the same objects.
  FObjects->Clear();
  for (void* p : bands) FObjects->Add(p);
  for (void* p : others) FObjects->Add(p);
  // The same objects in another order: their kinds are not looked up again.
  bands.insert(bands.end(), others.begin(), others.end());
  bandKinds.insert(bandKinds.end(), otherKinds.begin(), otherKinds.end());
  // The kinds must match the new order before the record is taken, since Take looks bands up by
  // index. A pass that changed the order without moving bands is not recorded, so the next call
  // runs once more.
  ObjectsReordered(bands, bandKinds);
  if (onlyBandsMoved) takeIfArranged();
}

// Grows the band to hold its objects and never shrinks it. Objects at Top -10 with height 20 and
// at 15 with height 30 span -10 to 45: the height becomes at least 55 and the objects move down by
// 10, to 0 and 25. Views aligned to the bottom or the client area do not count towards the span,
// but are shifted with the rest.
void TfrxDesignerWorkspace::FitBandToObjects(TfrxBand* Band) {
  if (!Band) return;
  Extended maxBottom = 0, minTop = 0;
  TList* objs = Band->Objects();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* c = static_cast<TfrxComponent*>(objs->Items(i));
    if (auto* v = ObjectAs<TfrxView>(c))
      if (v->Align() == baBottom || v->Align() == baClient) continue;
    maxBottom = std::max(maxBottom, c->Top() + c->Height());
    minTop = std::min(minTop, c->Top());
  }
  if (Band->Height() < maxBottom - minTop) Band->SetHeight(maxBottom - minTop);
  if (minTop < 0)
    for (Integer i = 0; i < objs->Count(); ++i) {
      auto* c = static_cast<TfrxComponent*>(objs->Items(i));
      c->SetTop(c->Top() - minTop);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void TfrxDesignerWorkspace::Paint() { PaintOn(Canvas(), Canvas()->ClipRect()); }

void TfrxDesignerWorkspace::PaintOn(TCanvas* ACanvas, const TRect& AClip) {
  // The drawing methods reach the canvas through this member, so it must be set for the whole
  // paint and is cleared even when one of them throws.
  FCanvas = ACanvas;
  FClip = AClip;
  try {
    DrawBackground();
    if (!FDisableUpdate) {
      // The surface begins at the inner corner of the margins, so the page is drawn shifted back
      // by them.
      if (auto* rp = ObjectAs<TfrxReportPage>(FPage))
        rp->Draw(FCanvas, FScale, FScale, -FMargins.Left * FScale, -FMargins.Top * FScale);
      DrawObjects();
      if (FMode1 == TfrxDesignMode1::dmInsertObject) PaintInsertionRect();
    }
    for (const TOverlay& o : FOverlays) PaintOverlay(o);
  } catch (...) {
    FCanvas = nullptr;
    throw;
  }
  FCanvas->Pen()->SetMode(pmCopy);
  FCanvas = nullptr;
}

void TfrxDesignerWorkspace::DrawBackground() {
  TCanvas* c = FCanvas;
  const TRect& clip = FClip;
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(clip);
  if (!FShowGrid) return;
  const Integer w = Width(), h = Height();
  if (FGridType == gt1pt || FGridType == gtDialog || FGridType == gtChar) {
    const Extended sx = FGridX * FScale, sy = FGridY * FScale;
    // Dots two pixels apart or closer would merge into a grey area, so they are left out: a grid
    // of 8 at scale 0.25 shows none.
    if (!(sx > 2) || !(sy > 2)) return;
    // One prepared row of dots over the painted columns, drawn at every grid row.
    const Integer x0 = std::max<Integer>(0, clip.Left), x1 = std::min(w, clip.Right);
    if (x1 <= x0) return;
    TBitmap row;
    row.SetPixelFormat(pf32bit);
    row.SetSize(x1 - x0, 1);
    TCanvas* rc = row.Canvas();
    rc->Brush()->SetColor(FColor);
    rc->Brush()->SetStyle(bsSolid);
    rc->FillRect(Rect(0, 0, x1 - x0, 1));
    const TColor dot = FGridType == gtDialog ? clBlack : TColor(0x808080);
    // Starts near the painted part instead of at 0; the 1 taken off covers a dot that rounds up
    // into it. With a step of 7.5 and x0 = 100 the count begins at 13: 97.5 rounds to 98 and is
    // skipped, 105 is drawn at 5 in the row. Multiplying the index avoids the drift of repeated
    // adding.
    for (Int64 k = Int64(std::max<Extended>(0, std::floor((x0 - 1) / sx))); ; ++k) {
      const Extended x = k * sx;
      if (!(x < w)) break;
      const Integer px = frxRoundPx(x);
      if (px >= x1) break;
      if (px >= x0) rc->SetPixel(px - x0, 0, dot);
    }
    const Integer y0 = std::max<Integer>(0, clip.Top), y1 = std::min(h, clip.Bottom);
    for (Int64 k = Int64(std::max<Extended>(0, std::floor((y0 - 1) / sy))); ; ++k) {
      const Extended y = k * sy;
      if (!(y < h)) break;
      const Integer py = frxRoundPx(y);
      if (py >= y1) break;
      if (py >= y0) c->Draw(x0, py, &row);
    }
  } else if (FGridType == gt1cm || FGridType == gt1in) {
    const Extended s = (FGridType == gt1cm ? fr01cm : fr01in) * FScale;
    if (!(s > 0)) return;
    const TColor major = FGridLCD ? TColor(0xE2E2E2) : TColor(0xE8E8E8);
    const TColor minor = FGridLCD ? TColor(0xF2F2F2) : TColor(0xF8F8F8);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    const Extended limit = std::max(w, h);
    // One loop draws both the vertical and the horizontal lines, so its range spans both
    // directions of the clip; each line is then tested against its own direction.
    const Integer lo = std::min(clip.Left, clip.Top), hi = std::max(clip.Right, clip.Bottom);
    for (Int64 i = Int64(std::max<Extended>(0, std::floor((lo - 1) / s))); ; ++i) {
      const Extended p = i * s;
      if (!(p < limit)) break;
      const Integer pp = frxRoundPx(p);
      if (pp >= hi) break;
      TColor color;
      // Each step is a tenth of the unit. Every tenth line is major and every fifth minor; the
      // remaining ones are drawn on the inch grid and skipped on the centimetre grid.
      if (i % 10 == 0) color = major;
      else if (i % 5 == 0) color = minor;
      else if (FGridType == gt1in) color = minor;
      else continue;
      c->Pen()->SetColor(color);
      if (pp >= clip.Left && pp < clip.Right) {
        c->MoveTo(pp, std::max<Integer>(0, clip.Top));
        c->LineTo(pp, std::min(h, clip.Bottom));
      }
      if (pp >= clip.Top && pp < clip.Bottom) {
        c->MoveTo(std::max<Integer>(0, clip.Left), pp);
        c->LineTo(std::min(w, clip.Right), pp);
      }
    }
  }
}

TRect TfrxDesignerWorkspace::ObjectPaintBounds(TfrxComponent* C) const {
  // Generous room around the object for frames, shadows, arrows, marks and pictures.
  Extended extra = 20;
  if (auto* v = ObjectAs<TfrxView>(C)) extra += v->Frame()->Width() + v->Frame()->ShadowWidth();
  Extended l = C->AbsLeft(), t = C->AbsTop(), r = l + C->Width(), b = t + C->Height();
  // Lines can have negative sizes when drawn leftwards or upwards, so the edges are put in order
  // first.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // A bound for skipping objects, padded by 20 pixels at least: the offsets are added
  // after scaling (no divisions), which may differ from the drawing's rounding in the last
  // bit only.
  const Extended s = FScale;
  // The allowance for frames is in page units and grows with the zoom, while the 20 are pixels: at
  // scale 2, a frame of 1 with a shadow of 4 gives (20 + 1 + 4) * 2 + 20 = 70.
  const Extended pad = extra * s + 20;
  return Rect(frxRoundPx(l * s + FOffsetX - pad), frxRoundPx(t * s + FOffsetY - pad), frxRoundPx(r * s + FOffsetX + pad),
              frxRoundPx(b * s + FOffsetY + pad));
}

void TfrxDesignerWorkspace::DrawObjects() {
  if (!FObjects) return;
  // Aligned objects take their places before anything is drawn or tested against the clip.
  if (auto* rp = ObjectAs<TfrxReportPage>(FPage)) rp->AlignChildren();
  for (Integer i = 0; i < FObjects->Count(); ++i) {
    auto* o = static_cast<TObject*>(FObjects->Items(i));
    if (IsReportObject(o)) DrawObject(static_cast<TfrxReportComponent*>(o));
  }
  // Handles are left out while the mouse button is held, and otherwise drawn after all objects so
  // that none covers them.
  if (FMouseDown || !FSelectedObjects) return;
  const Integer n = SelectionCount();
  // The object whose corner handle is marked, found once for the whole selection.
  TfrxComponent* rightBottom = n > 1 ? GetRightBottomObject() : nullptr;
  for (Integer i = 0; i < n; ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(FSelectedObjects->Items(i)));
    if (c && !c->Is<TfrxPage>() && !c->Is<TfrxReport>()) DrawSelectionHandles(c, rightBottom);
  }
}

void TfrxDesignerWorkspace::DrawObject(TfrxReportComponent* C) {
  TCanvas* cv = FCanvas;
  const Extended s = FScale;
  C->SetIsDesigning(true);
  auto* band = ObjectAs<TfrxBand>(C);
  // Objects wholly outside the painted part leave no pixels there (bands are always drawn:
  // their captions and columns reach beyond their own rectangle).
  if (!band && !RectsMeet(ObjectPaintBounds(C), FClip)) return;
  C->Draw(cv, s, s, FOffsetX, FOffsetY);

  auto setCaptionFont = [&](TFontStyles style, Integer orientation) {
    TFont* f = cv->Font();
    f->SetName(u"Tahoma");
    f->SetSize(frxRoundPx(s * 8));
    f->SetColor(clBlack);
    f->SetStyle(style);
    f->SetOrientation(orientation);
  };
  auto greyOutline = [&] {
    cv->Pen()->SetColor(TColor(0x808080));
    cv->Pen()->SetWidth(1);
    cv->Pen()->SetStyle(psSolid);
    cv->Pen()->SetMode(pmCopy);
    cv->Brush()->SetStyle(bsClear);
  };

  if (band) {
    const bool isData = band->Is<TfrxDataBand>();
    if (band->Vertical()) {
      // Painting pins the band's position itself: vertical bands to the top here, horizontal ones
      // to the left edge below.
      band->SetTop(0);
      const Integer x0 = frxRoundPx((band->Left() - FBandHeader) * s);
      greyOutline();
      cv->Rectangle(x0, 0, frxRoundPx((band->Left() + band->Width()) * s) + 1, frxRoundPx(band->Height() * s));
      if (FShowBandCaptions) {
        const TRect strip = Rect(x0 + 1, 1, frxRoundPx(band->Left() * s), frxRoundPx(band->Height() * s));
        cv->Brush()->SetStyle(bsSolid);
        cv->Brush()->SetColor(isData ? TColor(0xEEBB00) : clBtnFace);
        cv->FillRect(strip);
        const Integer level = cv->SaveDC();
        cv->IntersectClipRect(strip.Left, strip.Top, strip.Right, strip.Bottom);
        cv->Brush()->SetStyle(bsClear);
        setCaptionFont(TFontStyles(), 900);
        const String name = band->Name();
        // The text is turned by 90 degrees and runs upwards from its start. With a name 56 wide
        // and a kind 40 wide, the kind starts at 102 and ends at 62, and the name runs from 60 to
        // 4, so the strip reads kind, then name from the bottom up. Each is measured after its own
        // font is set, as bold text is wider.
        const Integer w1 = cv->TextWidth(name) + 4;
        cv->TextOut(x0 + 2, w1, name);
        setCaptionFont(TFontStyles{fsBold}, 900);
        const String kind = GetResourceTable()->Get(band->BandName()) + u": ";
        const Integer w2 = cv->TextWidth(kind);
        cv->TextOut(x0 + 2, w2 + w1 + 2, kind);
        cv->RestoreDC(level);
        cv->Font()->SetOrientation(0);
      }
    } else {
      band->SetLeft(0);
      auto* rp = ObjectAs<TfrxReportPage>(FPage);
      const Integer number = band->BandNumber();
      // On a page with several columns, bands numbered 4 to 16 take the width of one column; the
      // factor turns the column width into page units.
      if (rp && rp->Columns() > 1 && number >= 4 && number <= 16) band->SetWidth(rp->ColumnWidth() * fr01cm);
      const Integer y0 = frxRoundPx((band->Top() - FBandHeader) * s);
      greyOutline();
      cv->Rectangle(0, y0, frxRoundPx(band->Width() * s) + 1, frxRoundPx((band->Top() + band->Height()) * s) + 1);
      if (FShowBandCaptions) {
        const TRect strip = Rect(1, y0 + 1, frxRoundPx(band->Width() * s), frxRoundPx(band->Top() * s));
        cv->Brush()->SetStyle(bsSolid);
        cv->Brush()->SetColor(isData ? TColor(0x30A7E0) : clBtnFace);
        cv->FillRect(strip);
        const Integer level = cv->SaveDC();
        cv->IntersectClipRect(strip.Left, strip.Top, strip.Right, strip.Bottom);
        cv->Brush()->SetStyle(bsClear);
        setCaptionFont(TFontStyles{fsBold}, 0);
        cv->TextOut(6, y0 + 2, GetResourceTable()->Get(band->BandName()));
        setCaptionFont(TFontStyles(), 0);
        // Writing the bold kind moved the pen to its end, so the name continues there in plain
        // type.
        const TPoint at = cv->PenPos();
        cv->TextOut(at.X, at.Y, u": " + band->Name());
        cv->RestoreDC(level);
        // Restoring brought back the font of the object drawn last: the dataset and the
        // condition are written in the caption's own font.
        setCaptionFont(TFontStyles(), 0);

        // 4. The data band's dataset (or row count) at the right end of the strip.
        if (auto* db = ObjectAs<TfrxDataBand>(band)) {
          String alias;
          // A band without a dataset shows its fixed row count, if there is one. Otherwise the
          // text stays empty, its width is 0 and the icon sits close to the right end.
          if (db->DataSet()) {
            if (TfrxReport* rep = db->Report()) alias = rep->GetAlias(db->DataSet());
          } else if (db->RowCount() != 0) {
            alias = IntToStr(db->RowCount());
          }
          const Integer w = cv->TextWidth(alias);
          if (s > 0.7L)
            GetResourceTable()->MainButtonImages()->Draw(cv, frxRoundPx(band->Width() * s - w - 24), frxRoundPx(s * 2 + y0), 53);
          if (!alias.empty()) {
            const Integer l2 = cv->SaveDC();
            cv->IntersectClipRect(strip.Left, strip.Top, strip.Right, strip.Bottom);
            cv->Brush()->SetStyle(bsClear);
            cv->TextOut(frxRoundPx(band->Width() * s - w - 3), y0 + 3, alias);
            cv->RestoreDC(l2);
          }
        }
        // 5. The group condition, right-aligned.
        if (auto* gh = ObjectAs<TfrxGroupHeader>(band))
          if (!gh->Condition().empty()) {
            const Integer w = cv->TextWidth(gh->Condition());
            const Integer l2 = cv->SaveDC();
            cv->IntersectClipRect(strip.Left, strip.Top, strip.Right, strip.Bottom);
            cv->Brush()->SetStyle(bsClear);
            cv->TextOut(frxRoundPx(band->Width() * s - w - 3), y0 + 3, gh->Condition());
            cv->RestoreDC(l2);
          }
      }
    }
    // The columns of a data band, dotted.
    if (auto* db = ObjectAs<TfrxDataBand>(band))
      if (db->Columns() > 1) {
        cv->Pen()->SetColor(clBlack);
        cv->Pen()->SetStyle(psDot);
        cv->Pen()->SetWidth(1);
        cv->Pen()->SetMode(pmCopy);
        cv->Brush()->SetStyle(bsClear);
        const Extended cw = db->ColumnWidth(), step = db->ColumnWidth() + db->ColumnGap();
        const Integer top = frxRoundPx(db->Top() * s), bottom = frxRoundPx((db->Top() + db->Height()) * s);
        Int64 first = 1, last = db->Columns();
        if (step > 0) {
          // Only the columns that reach into the painted part.
          first = std::max<Int64>(1, Int64(std::floor((FClip.Left / s - cw) / step)));
          last = std::min<Int64>(last, Int64(std::floor(FClip.Right / s / step)) + 2);
        } else {
          last = std::min<Int64>(last, 2);  // all columns lie on each other
        }
        if (bottom > FClip.Top && top < FClip.Bottom)
          for (Int64 i = first; i <= last; ++i) {
            const Extended x = (i - 1) * step;
            cv->Rectangle(frxRoundPx(x * s), top, frxRoundPx((x + cw) * s), bottom);
          }
      }
  }

  // 6. Corner marks of frameless views.
  auto* view = ObjectAs<TfrxView>(C);
  if (view && !view->Is<TfrxCustomLineView>() && !view->Is<TfrxDialogComponent>() && FShowEdges &&
      !(FPage && FPage->Is<TfrxDataPage>())) {
    const TfrxFrameTypes typ = view->Frame()->Typ();
    // A single missing frame side is enough for the marks, since the corners are then no longer
    // all visible. Lines, dialog components and the objects of a data page have none.
    if (!(typ.Contains(ftLeft) && typ.Contains(ftRight) && typ.Contains(ftTop) && typ.Contains(ftBottom))) {
      cv->Pen()->SetColor(clBlack);
      cv->Pen()->SetStyle(psSolid);
      cv->Pen()->SetWidth(1);
      cv->Pen()->SetMode(pmCopy);
      const Extended L = view->AbsLeft(), T = view->AbsTop(), W = view->Width(), H = view->Height();
      auto mark = [&](Extended x, Extended y, Extended dx, Extended dy) {
        cv->MoveTo(frxRoundPx(x * s), frxRoundPx(y * s));
        cv->LineTo(frxRoundPx((x + dx) * s), frxRoundPx((y + dy) * s));
      };
      mark(L, T + 3, 0, -3);
      mark(L, T, 4, 0);
      mark(L, T + H - 3, 0, 3);
      mark(L, T + H, 4, 0);
      mark(L + W - 3, T, 3, 0);
      mark(L + W, T, 0, 4);
      mark(L + W - 3, T + H, 3, 0);
      mark(L + W, T + H, 0, -4);
    }
  }

  // 7. The event marker.
  if (HasScriptEvents(C)) {
    // On a horizontal band the marker moves up into the caption strip: with captions of 20 and the
    // band at 100 it starts at 83, where the strip begins at 80.
    const Extended d = band && !band->Vertical() ? 2 - FBandHeader : 0;
    cv->Pen()->SetColor(clRed);
    cv->Pen()->SetStyle(psSolid);
    cv->Pen()->SetWidth(1);
    cv->Pen()->SetMode(pmCopy);
    const Extended L = C->AbsLeft(), T = C->AbsTop();
    for (Integer k = 0; k < 4; ++k) {
      // The four lines have lengths 7, 5, 3 and 1, each one unit further in and down, which forms
      // a small triangle pointing downwards.
      const Extended x = L + 2 + k, y = T + d + 1 + k, len = 7 - 2 * k;
      cv->MoveTo(frxRoundPx(x * s), frxRoundPx(y * s));
      cv->LineTo(frxRoundPx((x + len) * s), frxRoundPx(y * s));
    }
  }

  // 8. Objects of an ancestor report.
  if (C->IsAncestor())
    GetResourceTable()->MainButtonImages()->Draw(cv, frxRoundPx((C->AbsLeft() + 2) * s), frxRoundPx((C->AbsTop() + 1) * s), 99);
}

void TfrxDesignerWorkspace::DrawSelectionHandles(TfrxComponent* S, TfrxComponent* RightBottom) {
  TCanvas* cv = FCanvas;
  const Extended s = FScale;
  // Odd sizes keep the square centred on its point. With 5 and a point at 50 the rows run from 48
  // up to, but not including, 53.
  const Integer n = s > 1.7L ? 7 : (s >= 0.7L ? 5 : 3);
  // Exclusive-or with white inverts what lies beneath, so the handles stand out on any colour. The
  // mode is set back at the end because later drawing expects plain copying.
  cv->Pen()->SetMode(pmXor);
  cv->Pen()->SetStyle(psSolid);
  cv->Pen()->SetWidth(1);
  cv->Pen()->SetColor(clWhite);
  auto handle = [&](Extended px, Extended py) {
    const Integer x = frxRoundPx(px * s), y = frxRoundPx(py * s);
    for (Integer i = 0; i < n; ++i) {
      cv->MoveTo(x - n / 2, y - n / 2 + i);
      cv->LineTo(x + n / 2 + 1, y - n / 2 + i);
    }
  };
  const Extended L = S->AbsLeft(), T = S->AbsTop(), W = S->Width(), H = S->Height();
  const bool line = S->Is<TfrxCustomLineView>();
  handle(L, T);
  // A line has its two end points as handles. Other objects get four corners, and the four edge
  // middles as well when they are the sole selection.
  if (!line) {
    handle(L + W, T);
    handle(L, T + H);
  }
  const Integer count = SelectionCount();
  if (count > 1 && S == RightBottom) cv->Pen()->SetColor(TColor(0x808000));
  handle(L + W, T + H);
  cv->Pen()->SetColor(clWhite);
  if (count == 1 && !line) {
    handle(L + W / 2, T);
    handle(L + W / 2, T + H);
    handle(L, T + H / 2);
    handle(L + W, T + H / 2);
  }
  cv->Pen()->SetMode(pmCopy);
}

// ---------------------------------------------------------------------------------------------
// Feedback

void TfrxDesignerWorkspace::ToggleOverlay(const TOverlay& O) {
  // A second call with an equal overlay takes it away again, as drawing twice with exclusive-or
  // would. To erase feedback, callers therefore have to call with the old values before changing
  // the selection rectangle or the insertion; with changed values a further overlay would be
  // added.
  auto it = std::find(FOverlays.begin(), FOverlays.end(), O);
  if (it != FOverlays.end()) FOverlays.erase(it);
  else FOverlays.push_back(O);
  const TRect b = OverlayBounds(O);
  InvalidateRect(&b);
}

TRect TfrxDesignerWorkspace::OverlayBounds(const TOverlay& O) const {
  const TRect& r = O.R;
  // The corners may be in any order while a rectangle is dragged, so they are sorted and widened
  // by a pixel or two to cover the drawn edges.
  if (O.Kind == 0)
    return Rect(std::min(r.Left, r.Right) - 1, std::min(r.Top, r.Bottom) - 1, std::max(r.Left, r.Right) + 2,
                std::max(r.Top, r.Bottom) + 2);
  // The cross around the end point, and the line from the start point.
  TRect b = Rect(r.Right - 5, r.Bottom - 5, r.Right + 7, r.Bottom + 7);
  if (O.WithLine) {
    b.Left = std::min(b.Left, r.Left - 1);
    b.Top = std::min(b.Top, r.Top - 1);
    b.Right = std::max(b.Right, r.Left + 2);
    b.Bottom = std::max(b.Bottom, r.Top + 2);
  }
  return b;
}

void TfrxDesignerWorkspace::PaintOverlay(const TOverlay& O) {
  TCanvas* cv = FCanvas;
  // Exclusive-or keeps the rectangle and the cross visible over whatever the objects drew there;
  // PaintOn paints overlays last for that reason.
  cv->Pen()->SetMode(pmXor);
  cv->Pen()->SetColor(TColor(0xC0C0C0));
  cv->Pen()->SetWidth(1);
  cv->Brush()->SetStyle(bsClear);
  const TRect& r = O.R;
  if (O.Kind == 0) {
    cv->Pen()->SetStyle(psDot);
    cv->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  } else {
    cv->Pen()->SetStyle(psSolid);
    cv->MoveTo(r.Right - 4, r.Bottom);
    cv->LineTo(r.Right + 5, r.Bottom);
    cv->MoveTo(r.Right, r.Bottom - 4);
    cv->LineTo(r.Right, r.Bottom + 5);
    if (O.WithLine) {
      cv->MoveTo(r.Left, r.Top);
      cv->LineTo(r.Right, r.Bottom);
    }
  }
  cv->Pen()->SetMode(pmCopy);
}

void TfrxDesignerWorkspace::DrawSelectionRect() {
  TOverlay o;
  o.Kind = 0;
  // The selection rectangle is already in surface pixels, so it is rounded but not scaled, unlike
  // the insertion below.
  o.R = Rect(frxRoundPx(FSelectionRect.Left), frxRoundPx(FSelectionRect.Top), frxRoundPx(FSelectionRect.Right), frxRoundPx(FSelectionRect.Bottom));
  ToggleOverlay(o);
}

void TfrxDesignerWorkspace::DrawLineInsertion(bool WithLine) {
  const Extended s = FScale;
  const TfrxInsertion& ins = FInsertion;
  TOverlay o;
  o.Kind = 1;
  o.WithLine = WithLine;
  Extended ex = ins.Left, ey = ins.Top;
  if (WithLine) {
    // With flags set the line runs freely to its end point. Without them it is held to the longer
    // direction: width 80 and height 30 end at Left + 80 on the same Top, and equal sizes give a
    // vertical line.
    if (ins.Flags != 0) {
      ex = ins.Left + ins.Width;
      ey = ins.Top + ins.Height;
    } else if (std::fabs(ins.Width) > std::fabs(ins.Height)) {
      ex = ins.Left + ins.Width;
    } else {
      ey = ins.Top + ins.Height;
    }
  }
  o.R = Rect(frxRoundPx(ins.Left * s), frxRoundPx(ins.Top * s), frxRoundPx(ex * s), frxRoundPx(ey * s));
  ToggleOverlay(o);
}

void TfrxDesignerWorkspace::DrawInsertionRect() {
  // Drawn at the end of every paint while an object insertion is armed; ask for that paint.
  Invalidate();
}

void TfrxDesignerWorkspace::PaintInsertionRect() {
  TCanvas* cv = FCanvas;
  const Extended s = FScale;
  Extended l = FInsertion.Left, t = FInsertion.Top, r = l + FInsertion.Width, b = t + FInsertion.Height;
  // Dragging leftwards or upwards gives negative sizes: Left 10 with width -30 is drawn from -20
  // to 10. The 1 added to the right and bottom makes up for the edge that Rectangle leaves out.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  cv->Pen()->SetMode(pmCopy);
  cv->Pen()->SetColor(clBlack);
  cv->Pen()->SetWidth(1);
  cv->Pen()->SetStyle(psDot);
  cv->Brush()->SetStyle(bsClear);
  cv->Rectangle(frxRoundPx(l * s), frxRoundPx(t * s), frxRoundPx(r * s) + 1, frxRoundPx(b * s) + 1);
}
