// The grid's delimited text file: bytes in as a file, rows out; the first input byte picks the
// number of title lines to skip.
#include "grid/NxGrid.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDataGrid grid(nullptr);
  for (int i = 0; i < 3; ++i) grid.Columns()->Add<TNxTextColumn>();
  Integer startRow = size ? data[0] % 4 : 0;
  fuzz::ScratchFile file("grid.txt", fuzz::Bytes(data, size));
  fuzz::Guard([&] { grid.LoadFromTextFile(file.Name(), u';', u'|', startRow); });
  return 0;
}
