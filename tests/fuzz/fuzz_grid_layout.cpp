// The grid's column layout: bytes in as an ini file, columns out. Every column must stay in the
// position list exactly once.
// fuzz-libs: grid
#include <cstdlib>
#include <set>

#include "grid/NxGrid.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One grid for every input (making a grid costs far more than reading a small input); each
  // input starts from four new columns.
  static TDataGrid* grid = new TDataGrid(nullptr);
  grid->Columns()->Clear();
  for (int i = 0; i < 4; ++i) grid->Columns()->Add<TNxTextColumn>();
  fuzz::ScratchFile file("layout.ini", fuzz::Bytes(data, size));
  fuzz::Guard([&] { grid->LoadFromIni(file.Name(), u"M"); });
  std::set<TNxCustomColumn*> seen;
  for (Integer p = 0; p < grid->Columns()->Count(); ++p) seen.insert(grid->Columns()->PositionItem(p));
  if (seen.size() != 4u || grid->IsUpdating()) std::abort();
  return 0;
}
