/*
 * Names each folder from the process id and a counter, so test programs running side by side, and
 * several objects in one program, get different folders. Paths come as std::string for the
 * standard library and as String for the application. The object owns the folder, hence no copies.
 */
#pragma once
// A temporary application folder for the tests: created empty, removed with its contents.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/rtl/Types.h"

class TTestFolder {
 public:
  TTestFolder() {
    static int counter = 0;
    FPath = std::filesystem::temp_directory_path() /
            ("fenwic-app-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Process ids are reused, so a folder left by a killed run may already have this name.
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTestFolder() {
    // With an error_code a failed removal is not thrown, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  // The folder with a trailing '/'.
  String Dir() const { return Utf8ToString(FPath.string() + "/"); }
  std::string Path(const std::string& name) const { return (FPath / name).string(); }
  String File(const std::string& name) const { return Utf8ToString(Path(name)); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(FPath / name); }

 private:
  std::filesystem::path FPath;
};
