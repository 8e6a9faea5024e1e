// The folder check over any tables.ini and forms.xml: the input up to its first NUL byte is
// tables.ini, the rest forms.xml (and, after a second NUL, settings.ini); every input gives
// lines of findings, never a crash.
// fuzz-libs: app
#include <filesystem>
#include <fstream>

#include "app/dbCheckFolder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fenwic-fuzz-" + std::to_string(::getpid()) + "-folder");
  std::filesystem::create_directories(dir);
  const size_t first = bytes.find('\0');
  const size_t second = first == std::string::npos ? std::string::npos : bytes.find('\0', first + 1);
  std::ofstream(dir / "tables.ini", std::ios::binary) << bytes.substr(0, first);
  std::ofstream(dir / "forms.xml", std::ios::binary)
      << (first == std::string::npos ? std::string() : bytes.substr(first + 1, second - first - 1));
  std::ofstream(dir / "settings.ini", std::ios::binary)
      << (second == std::string::npos ? std::string() : bytes.substr(second + 1));
  fuzz::Guard([&] { (void)CheckAppFolder(Utf8ToString(dir.string())); });
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
