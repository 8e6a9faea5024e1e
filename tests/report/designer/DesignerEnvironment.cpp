// The designer's test program starts the report model, the engine and the designer once, as
// the application does, and gives every test a settings store of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

namespace {

namespace fs = std::filesystem;

// The store is written and flushed to its file at every change, and a designer window writes
// some hundred values when it closes: on a disk each flush waits for the disk, so the stores
// live in memory (/dev/shm) where the machine has such a folder, else in the temporary folder.
fs::path StoreFolder() {
  static const fs::path dir = [] {
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
    return base / ("fenwic-designer-store-" + std::to_string(::getpid()));
  }();
  return dir;
}

class TfrxDesignerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
  }
  void TearDown() override {
    frxDesignerShutdown();
    frxEngineShutdown();
    frxClassShutdown();
    std::error_code ec;
    fs::remove_all(StoreFolder(), ec);
  }
};
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TfrxDesignerEnvironment);

// A designer window saves its options and window state when it closes and reads them when it
// opens: each test starts from a store of its own, so that no test sees the settings an
// earlier one left, whatever the order or the shard. The store holds what the window's own
// defaults are (a stored scale, so no first start with its built-in layout, and guides off);
// tests of the first start and of stored options use stores of their own.
class TSettingsStorePerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    fs::create_directories(StoreFolder(), ec);
    const fs::path file = StoreFolder() / ("registry-" + std::to_string(++FCount) + ".txt");
    fs::remove(file, ec);
    SetRegistryStoreFileName(Utf8ToString(file.string()));
    TRegistryIniFile ini(u"\\Software\\Diva Rirazez");
    ini.WriteFloat(u"Form4.TfrxDesignerForm", u"Scale", 1);
    ini.WriteBool(u"Form4.TfrxDesignerForm", u"ShowGuides", false);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ec;
    fs::remove(fs::path(StringToUtf8(RegistryStoreFileName())), ec);
    SetRegistryStoreFileName(String());
  }

 private:
  int FCount = 0;
};

const bool gStorePerTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TSettingsStorePerTest);
  return true;
}();

}  // namespace
