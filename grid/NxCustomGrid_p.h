#pragma once
// Helpers shared by the grid's input sources (pointer, keyboard, dragging); not part of the
// grid's interface.
#include "grid/NxCustomGrid.h"

namespace nx_grid_detail {

// Whether a grid still lives after an event handler ran (a handler may free its form).
struct TGridAlive {
  const TNxCustomGrid* Grid;
  THandle32 Handle;
  explicit TGridAlive(const TNxCustomGrid* G) : Grid(G), Handle(G->Handle()) {}
  bool operator()() const { return TObject::FromHandle(Handle) == Grid && !Grid->IsDestroying(); }
};

// Whether (X, Y) lies in R, its right and bottom edges excluded.
inline bool InRect(const TRect& R, Integer X, Integer Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

}  // namespace nx_grid_detail
