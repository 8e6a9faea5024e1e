// graphics-pack OUT NAME=FILE ...
//
// Writes the packed pictures file OUT with one entry per argument: NAME is the entry name
// ("free.form.control.ext", written in the 8-bit code page), FILE the picture file packed
// under it. The sample application's graphics.dll is written this way.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/PackedPicturesWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: graphics-pack OUT NAME=FILE ...\n");
    return 2;
  }
  std::vector<packed::TEntry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "graphics-pack: %s is not NAME=FILE\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "graphics-pack: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    entries.push_back({Utf8ToString(arg.substr(0, eq)),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << packed::File(entries, zcMax);
  return out ? 0 : 1;
}
