// forms.xml into the form description model: any bytes give the model or a clear error.
// fuzz-libs: app
#include "app/dbLoadForm.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
size_t Count(const TFormElement& e) {
  size_t n = 1;
  e.Value(u"Name");
  for (const TFormElement& c : e.Children) n += Count(c);
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Guard([&] {
    const std::vector<TFormElement> forms =
        ParseFormsDescription(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t n = 0;
    for (const TFormElement& f : forms) n += Count(f);
    (void)n;
  });
  return 0;
}
