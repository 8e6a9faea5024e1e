// The component stream reader: a binary component stream ("TPF0") read as a root component
// of the shared test classes, which publish properties of every kind (integers, floats,
// strings, enums, sets, sub-objects, collections, string lists, component references and
// properties of their own).
// fuzz-libs: platform_classes
#include "tests/fuzz/FuzzSupport.h"
#include "tests/platform/classes/fixtures.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterTestClasses(), true);
  (void)registered;
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    TReader r(&ms);
    std::unique_ptr<TComponent> root(r.ReadRootComponent(nullptr));
  });
  // Into an existing root, as a form reads its resource.
  fuzz::Guard([&] {
    TMemoryStream ms;
    fuzz::Fill(ms, data, size);
    TTstPanel panel(nullptr);
    TReader r(&ms);
    r.ReadRootComponent(&panel);
  });
  return 0;
}
