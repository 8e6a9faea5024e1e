// The registry store's file: read as the current user's keys, every key and value visited
// and read with every typed reader.
// fuzz-libs: platform_rtl
#include "platform/rtl/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
void Visit(TRegistry& reg, const String& path, int depth) {
  if (depth > 32 || !reg.OpenKeyReadOnly(path)) return;
  TStringList values, keys;
  reg.GetValueNames(&values);
  for (Integer i = 0; i < values.Count(); ++i) {
    fuzz::Guard([&] { reg.ReadString(values[i]); });
    fuzz::Guard([&] { reg.ReadInteger(values[i]); });
    fuzz::Guard([&] { reg.ReadFloat(values[i]); });
    fuzz::Guard([&] { reg.ReadBinary(values[i]); });
    reg.GetDataSize(values[i]);
  }
  reg.GetKeyNames(&keys);
  for (Integer i = 0; i < keys.Count(); ++i) Visit(reg, path + u"\\" + keys[i], depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile f("registry", fuzz::Bytes(data, size));
  SetRegistryStoreFileName(f.Name());
  fuzz::Guard([&] {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    Visit(reg, u"\\", 0);
  });
  SetRegistryStoreFileName(String());
  return 0;
}
