#pragma once
// Shared by the fuzz targets: the input as bytes, text or a stream, a scratch file, and a
// guard that lets the system's own exceptions (a clear error is a correct answer to bad
// input) through while anything else still reaches the fuzzer as a crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) {
  return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// The input read as UTF-8 text (invalid sequences are replaced by the decoder).
inline String Text(const uint8_t* data, size_t size) { return Utf8ToString(Bytes(data, size)); }

// Runs f; a raised Exception is a clean answer and is swallowed.
template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

// A file in the temporary folder holding the input, removed with the object.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const std::string& bytes) {
    FPath = std::filesystem::temp_directory_path() /
            ("fenwic-fuzz-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(FPath, std::ios::binary) << bytes;
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(FPath, ec);
  }
  String Name() const { return Utf8ToString(FPath.string()); }

 private:
  std::filesystem::path FPath;
};

// A memory stream holding the input, positioned at its start.
inline void Fill(TMemoryStream& ms, const uint8_t* data, size_t size) {
  ms.WriteBytes(Bytes(data, size));
  ms.SetPosition(0);
}

}  // namespace fuzz
