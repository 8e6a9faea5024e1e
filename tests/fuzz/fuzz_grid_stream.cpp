// The grid's stream form: bytes in as a stream, rows out.
#include "grid/NxGrid.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDataGrid grid(nullptr);
  for (int i = 0; i < 3; ++i) grid.Columns()->Add<TNxTextColumn>();
  TMemoryStream ms;
  fuzz::Fill(ms, data, size);
  fuzz::Guard([&] { grid.LoadFromStream(&ms); });
  fuzz::Guard([&] { grid.GetCellsText(u';'); });
  return 0;
}
