// The grid's cell conversions: text typed or stored in a cell of every column type, read
// back in every form.
// fuzz-libs: grid
#include "grid/NxCells.h"
#include "grid/NxColumns.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Stores one text in a row of twelve text columns, each set to a different column type, then reads
// every cell back as string, integer, float, date and boolean. The grid here is only a stub host
// with fixed answers, and all objects are built anew for each input.
class TFuzzGrid : public TComponent, public INxColumnsHost {
 public:
  TFuzzGrid() : TComponent(nullptr) {}
  bool ColumnsHostShowsIndicator() const override { return false; }
  Integer ColumnsHostInnerWidth() const override { return 500; }
  Integer ColumnsHostHorzScrollPos() const override { return 0; }
  void ColumnsHostRefreshColumn(TNxCustomColumn*, TGridArea) override {}
  void ColumnsHostSetOnUpdateColumns(std::function<void()>) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = fuzz::Text(data, size);
  auto* grid = new TFuzzGrid;
  auto* columns = new TNxColumns(grid);
  auto* cells = new TCells(grid, columns);
  // Must be set before the first column is added, so that the cell store hears of every column.
  columns->OnChange = [cells](TObject*, TColumnsOperation op, Integer v1, Integer v2) {
    cells->ColumnsChange(op, v1, v2);
  };
  fuzz::Guard([&] {
    const TColumnType types[] = {ctAutoInc, ctBoolean, ctNone,   ctDate,   ctFloat, ctGraphic,
                                 ctGuid,    ctInteger, ctString, ctLookup, ctMemo,  ctVirtual};
    for (TColumnType t : types) {
      auto* c = columns->Add<TNxTextColumn>();
      c->SetColumnType(t);
    }
    cells->AddRow(1);
    // Column 3, for example, is the ctDate one, so the text meets the date conversion there.
    for (Integer col = 0; col < columns->Count(); ++col) {
      // Separate guards let the remaining reads run when one conversion raises.
      fuzz::Guard([&] { cells->SetCellAsString(col, 0, text); });
      fuzz::Guard([&] { cells->CellAsString(col, 0); });
      fuzz::Guard([&] { cells->CellAsInteger(col, 0); });
      fuzz::Guard([&] { cells->CellAsFloat(col, 0); });
      fuzz::Guard([&] { cells->CellAsDateTime(col, 0); });
      fuzz::Guard([&] { cells->CellAsBoolean(col, 0); });
    }
  });
  // The cells were built on the grid and its columns, so they go first.
  delete cells;
  delete grid;
  return 0;
}
