// The grid's delimited text file: bytes in as a file, rows out; the first input byte picks the
// number of title lines to skip.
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
  Integer startRow = size ? data[0] % 4 : 0;
  fuzz::ScratchFile file("grid.txt", fuzz::Bytes(data, size));
  fuzz::Guard([&] { grid->LoadFromTextFile(file.Name(), u';', u'|', startRow); });
  if (grid->IsUpdating()) std::abort();
  return 0;
}
