// The dock layout reader: bytes in as a saved layout. A layout that is read must write back to
// the same layout; one that is refused must leave the previous layout exactly as it was.
// fuzz-libs: platform_ui
#include <cstdlib>

#include "platform/ui/Docking.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDockLayout layout;
  layout.Place(u"Previous", 0, 42);
  const TDockLayout before = layout;
  TMemoryStream in;
  in.WriteBytes(fuzz::Bytes(data, size));
  in.SetPosition(0);
  fuzz::Guard([&] {
    if (!layout.LoadFromStream(&in)) {
      if (!(layout == before)) std::abort();
      return;
    }
    TMemoryStream out;
    layout.SaveToStream(&out);
    out.SetPosition(0);
    TDockLayout again;
    if (!again.LoadFromStream(&out) || !(again == layout)) std::abort();
  });
  return 0;
}
