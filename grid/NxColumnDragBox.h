#pragma once
// The two floating windows of column dragging: the picture of the dragged header that follows
// the cursor (TColumnDragBox) and the red arrows above and below the header that mark the
// drop place (TDragArrow).
#include <functional>

#include "grid/NxFlyoutControl.h"

class TNxCustomColumn;
class TDefaultStyleDisplay;

FENWIC_ENUM(TArrowKind, akNone, akUp, akDown);

// Screen coordinates of the cursor.
using TDragBoxEvent = std::function<void(TObject* Sender, Integer X, Integer Y)>;

class TColumnDragBox : public TNxFlyoutControl {
  FENWIC_CLASS(TColumnDragBox, TNxFlyoutControl)
 public:
  explicit TColumnDragBox(TComponent* AOwner);
  ~TColumnDragBox() override;
  TNxCustomColumn* Column() const { return FColumn; }
  TDefaultStyleDisplay* ColumnDisplay() const { return FColumnDisplay; }
  // Shows the box (unless Hide) for AColumn and takes the mouse: the box receives the moves
  // and the release of the drag from then on. X, Y: the cursor on the screen.
  void Show(Integer X, Integer Y, TNxCustomColumn* AColumn, bool Hide = false);
  // The cursor moved to a screen point: OnDragBoxMove, then the box centred on it with its
  // bottom 4 pixels below it.
  void DragMoveTo(const TPoint& Screen);
  // The left button was released at a screen point: the box hides and raises OnDragBoxDrop.
  void DropAt(const TPoint& Screen);
  // Hides the box and gives the mouse back, without a drop.
  void Cancel();
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;

  TDragBoxEvent OnDragBoxDrop;
  TDragBoxEvent OnDragBoxMove;

 private:
  TWinControl* FOwner = nullptr;
  TNxCustomColumn* FColumn = nullptr;
  TDefaultStyleDisplay* FColumnDisplay = nullptr;
};

// A 9 x 9 red arrow shaped by its window region.
class TDragArrow : public TNxFlyoutControl {
  FENWIC_CLASS(TDragArrow, TNxFlyoutControl)
 public:
  explicit TDragArrow(TComponent* AOwner);
  TArrowKind ArrowKind() const { return FArrowKind; }
  void SetArrowKind(TArrowKind Value);
  void Paint() override;
  void UpdateShape();

 private:
  TArrowKind FArrowKind = akNone;
};
