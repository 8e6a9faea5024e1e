// The grid's stream form: bytes in as a stream, rows out.
// fuzz-libs: grid
#include <cstdlib>

#include "grid/NxGrid.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One grid for every input (making a grid costs far more than reading a small input); each
  // input starts from an empty grid.
  static TDataGrid* grid = [] {
    auto* g = new TDataGrid(nullptr);
    for (int i = 0; i < 3; ++i) g->Columns()->Add<TNxTextColumn>();
    return g;
  }();
  grid->ClearRows();
  TMemoryStream ms;
  fuzz::Fill(ms, data, size);
  fuzz::Guard([&] { grid->LoadFromStream(&ms); });
  fuzz::Guard([&] { grid->GetCellsText(u';'); });
  if (grid->IsUpdating()) std::abort();
  return 0;
}
