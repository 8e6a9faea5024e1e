/*
 * Runs the floating pieces of a column drag: a box painted with the dragged header, and a small
 * arrow cut to shape by a window region. Show stores the column and captures the mouse, so that
 * MouseMove and MouseUp can turn client points into screen points for DragMoveTo and DropAt, which
 * raise the events. While FColumn is null, mouse input does nothing beyond the inherited handling;
 * Cancel brings that state back without raising the drop event.
 */
#include "grid/NxColumnDragBox.h"

#include "grid/NxColumns.h"
#include "grid/NxDisplays.h"

FENWIC_IMPLEMENT_CLASS(TColumnDragBox, TNxFlyoutControl)
FENWIC_IMPLEMENT_CLASS(TDragArrow, TNxFlyoutControl)

// --- drag box ----------------------------------------------------------------------------------

TColumnDragBox::TColumnDragBox(TComponent* AOwner) : TNxFlyoutControl(AOwner) {
  FOwner = ObjectAs<TWinControl>(AOwner);
  FColumnDisplay = new TDefaultStyleDisplay(this);
  FColumnDisplay->SetCanvas(Canvas());
  SetVisible(false);
}

TColumnDragBox::~TColumnDragBox() {
  if (MouseCapture()) SetMouseCapture(false);
  delete FColumnDisplay;
  FColumnDisplay = nullptr;
  FColumn = nullptr;
}

void TColumnDragBox::Show(Integer X, Integer Y, TNxCustomColumn* AColumn, bool Hide) {
  // The box shows the plain header: no sort arrow, no pressed look.
  FColumnDisplay->SetDefaultDrawing(false);
  FColumnDisplay->SetCanvas(Canvas());
  // Copied at each Show, so a font changed on the owner between drags is picked up.
  if (FOwner) Canvas()->Font()->Assign(FOwner->Font());
  FColumn = AColumn;
  if (!Hide) SetVisible(true);
  BringToFront();
  Invalidate();
  // The moves and the release of the drag come to the box.
  SetMouseCapture(true);
}

void TColumnDragBox::DragMoveTo(const TPoint& Screen) {
  // Taken before the event, since afterwards this may be dangling and can only be compared, not
  // read.
  THandle32 h = Handle();
  if (OnDragBoxMove) OnDragBoxMove(this, Screen.X, Screen.Y);
  // The handler may have freed the box or ended the drag.
  if (TObject::FromHandle(h) != this || IsDestroying() || !Visible()) return;
  // With a 100 x 20 client area and the cursor at (300, 200), the box goes to (250, 184).
  PlaceAtScreen(TPoint{Screen.X - ClientWidth() / 2, Screen.Y - ClientHeight() + 4}, Width(), Height());
}

void TColumnDragBox::DropAt(const TPoint& Screen) {
  SetMouseCapture(false);
  SetVisible(false);
  // Raised last, with the mouse released and FColumn still set, so the handler can read Column().
  if (OnDragBoxDrop) OnDragBoxDrop(this, Screen.X, Screen.Y);
}

void TColumnDragBox::Cancel() {
  SetMouseCapture(false);
  SetVisible(false);
  FColumn = nullptr;
}

void TColumnDragBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TNxFlyoutControl::MouseMove(Shift, X, Y);
  if (!FColumn) return;
  DragMoveTo(ClientToScreen(TPoint{X, Y}));
}

void TColumnDragBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TNxFlyoutControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FColumn) return;
  DropAt(ClientToScreen(TPoint{X, Y}));
}

void TColumnDragBox::Paint() {
  TCanvas* c = Canvas();
  if (!c) return;
  TRect r = ClientRect();
  if (FColumn) {
    FColumnDisplay->SetCanvas(c);
    FColumnDisplay->DrawHeader(FColumn, r);
  }
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetMode(pmCopy);
  c->MoveTo(0, r.Bottom - 1);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  // A line leaves out its end point, so ending at -1 still paints row 0.
  c->LineTo(r.Right - 1, -1);
}

// --- drop arrows -------------------------------------------------------------------------------

TDragArrow::TDragArrow(TComponent* AOwner) : TNxFlyoutControl(AOwner) {
  SetVisible(false);
  SetBounds(Left(), Top(), 9, 9);
  UpdateShape();
}

void TDragArrow::SetArrowKind(TArrowKind Value) {
  FArrowKind = Value;
  UpdateShape();
}

void TDragArrow::Paint() {
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(static_cast<TColor>(0x0000FF));
  c->FillRect(ClientRect());
}

void TDragArrow::UpdateShape() {
  // The region calls below pass the point count as a literal 8, which must change with these
  // arrays.
  static const TPoint up[] = {{-1, 5}, {4, -1}, {9, 5}, {6, 5}, {6, 9}, {3, 9}, {3, 4}, {0, 5}};
  static const TPoint down[] = {{5, 0}, {3, 0}, {3, 4}, {0, 4}, {4, 9}, {9, 4}, {6, 4}, {6, 0}};
  switch (FArrowKind) {
    case akUp: {
      TRegion r(up, 8, WINDING);
      SetWindowRegion(&r);
      break;
    }
    case akDown: {
      TRegion r(down, 8, WINDING);
      SetWindowRegion(&r);
      break;
    }
    default: {
      TRegion r;
      SetWindowRegion(&r);
      break;
    }
  }
}
