#pragma once
// A stand-in grid for the column collection and the cell store.
#include <vector>

#include "grid/NxCells.h"
#include "grid/NxColumns.h"
#include "grid/NxDisplays.h"
#include "grid/NxSharedCommon.h"

class TFakeGrid : public TComponent, public INxColumnsHost {
 public:
  explicit TFakeGrid(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  Integer Inner = 500;
  bool Indicator = false;
  Integer ScrollPos = 0;
  std::vector<std::pair<TNxCustomColumn*, TGridArea>> Refreshes;
  std::function<void()> UpdateColumnsHandler;

  bool ColumnsHostShowsIndicator() const override { return Indicator; }
  Integer ColumnsHostInnerWidth() const override { return Inner; }
  Integer ColumnsHostHorzScrollPos() const override { return ScrollPos; }
  void ColumnsHostRefreshColumn(TNxCustomColumn* Column, TGridArea Area) override {
    Refreshes.emplace_back(Column, Area);
  }
  void ColumnsHostSetOnUpdateColumns(std::function<void()> Handler) override {
    UpdateColumnsHandler = std::move(Handler);
  }
};

// A grid with a column collection and a store wired as the data grid wires them.
struct TGridFixture {
  TFakeGrid* Grid = new TFakeGrid;
  TNxColumns* Columns = new TNxColumns(Grid);
  TCells* Cells = new TCells(Grid, Columns);
  std::vector<std::pair<Integer, Integer>> CellChanges;

  TGridFixture() {
    Columns->OnChange = [this](TObject*, TColumnsOperation op, Integer v1, Integer v2) {
      Cells->ColumnsChange(op, v1, v2);
    };
    Cells->OnCellChange = [this](TObject*, Integer c, Integer r) { CellChanges.emplace_back(c, r); };
  }
  ~TGridFixture() {
    delete Cells;
    delete Grid;  // frees the collection and its columns
  }
  TNxCustomColumn* AddTyped(TColumnType type) {
    auto* c = Columns->Add<TNxTextColumn>();
    c->SetColumnType(type);
    return c;
  }
};

// Sets process-wide format settings for the test and puts the old ones back.
struct TFormatScope {
  TFormatSettings Saved = FormatSettings;
  TFormatScope() { FormatSettings = TFormatSettings::Invariant(); }
  ~TFormatScope() { FormatSettings = Saved; }
};
