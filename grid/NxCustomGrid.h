#pragma once
// TNxCustomGrid: the grid with its input layer between the control base and the data grid;
// it publishes the base's properties and events.
#include "grid/NxCustomGridControl.h"

class TColumnPlay;

class TNxCustomGrid : public TNxCustomGridControl {
  FENWIC_CLASS(TNxCustomGrid, TNxCustomGridControl)
 public:
  explicit TNxCustomGrid(TComponent* AOwner);

  // The play of a column gets the values of its cell (descendants fill it).
  virtual void FillPlayInfo(TColumnPlay* Play) {}
  virtual void HandlePlayChange(TObject* Sender) {}
  virtual void HandlePlayExpand(TObject* Sender) {}
};
