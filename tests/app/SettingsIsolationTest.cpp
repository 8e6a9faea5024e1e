// The settings that the suite's tests write stay out of the user's own configuration folder:
// under CTest every test has a configuration folder of its own (XDG_CONFIG_HOME), and the
// writers of settings (the registry store, the report designer's state with its recent files,
// the report library's settings key, the application's settings.ini) write there or into the
// test's own folders, never into ~/.config.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uSaveSettings.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/model/frxClass.h"
#include "tests/CommandOutput.h"
#include "tests/app/TestFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

// Every file and folder under Root with its size and change time (nothing when it is absent).
std::map<std::string, std::string> Snapshot(const fs::path& Root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(Root, ec)) return out;
  auto stamp = [](const fs::path& p) {
    std::error_code e;
    const auto size = fs::is_regular_file(p, e) ? fs::file_size(p, e) : 0;
    return std::to_string(size) + "@" + std::to_string(fs::last_write_time(p, e).time_since_epoch().count());
  };
  out[Root.string()] = stamp(Root);
  for (auto it = fs::recursive_directory_iterator(Root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    out[it->path().string()] = stamp(it->path());
  return out;
}

class SettingsIsolation : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    ReportLibraryStartup();
    // The user's own configuration folder, as it is without any test setting.
    const std::string home = Env("HOME");
    ASSERT_FALSE(home.empty());
    UserConfig = fs::path(home) / ".config";
    const std::string ctestFolder = Env("FENWIC_TEST_CONFIG");
    if (!ctestFolder.empty()) {
      // Under CTest: the test's own folder, made (and emptied) before the run.
      EXPECT_EQ(Env("XDG_CONFIG_HOME"), ctestFolder);
      EXPECT_TRUE(fs::is_directory(ctestFolder)) << ctestFolder;
      EXPECT_EQ(Env("FENWIC_REGISTRY_FILE"), "");
    } else {
      // Run by hand: a folder of this test stands in for the one CTest gives.
      SavedXdg = std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(Env("XDG_CONFIG_HOME")) : std::nullopt;
      SavedRegistryFile = std::getenv("FENWIC_REGISTRY_FILE") ? std::optional<std::string>(Env("FENWIC_REGISTRY_FILE"))
                                                              : std::nullopt;
      ::setenv("XDG_CONFIG_HOME", Own.Path("config").c_str(), 1);
      ::unsetenv("FENWIC_REGISTRY_FILE");
    }
    Config = fs::path(Env("XDG_CONFIG_HOME"));
    ASSERT_FALSE(Config.empty());
    ASSERT_NE(fs::weakly_canonical(Config), fs::weakly_canonical(UserConfig));
    SetRegistryStoreFileName(String());
  }
  void TearDown() override {
    if (Env("FENWIC_TEST_CONFIG").empty()) {
      if (SavedXdg) ::setenv("XDG_CONFIG_HOME", SavedXdg->c_str(), 1);
      else ::unsetenv("XDG_CONFIG_HOME");
      if (SavedRegistryFile) ::setenv("FENWIC_REGISTRY_FILE", SavedRegistryFile->c_str(), 1);
    }
  }

  TTestFolder Own;
  fs::path UserConfig, Config;
  std::optional<std::string> SavedXdg, SavedRegistryFile;
};

TEST_F(SettingsIsolation, TheSettingsWritersLeaveTheUsersConfigurationAlone) {
  // What the writers below may touch in the user's folder: the registry store's folder and
  // the toolkit's own settings file.
  const fs::path userStore = UserConfig / "fenwic", userToolkit = UserConfig / "QtProject.conf";
  const auto storeBefore = Snapshot(userStore), toolkitBefore = Snapshot(userToolkit);

  // The registry store, written directly.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Fenwic Settings Test", true));
    reg.WriteString(u"Written", u"by the isolation test");
  }
  // The report library's settings, and the designer's state with its recent files: a
  // template opened in the designer, which is then closed.
  const String templateFile = Utf8ToString(Own.Path("recent-sample.do3"));
  {
    TfrxReport saved(nullptr);
    auto* page = new TfrxReportPage(&saved);
    page->SetName(u"Page1");
    page->SetDefaults();
    saved.SaveToFile(templateFile);
  }
  TTestDialogResponder dialogs;
  {
    TfrxReport report(nullptr);
    report.SetIniFile(u"\\Software\\Fenwic Settings Test\\Report");
    std::unique_ptr<TCustomIniFile> ini(report.GetIniFile());
    ini->WriteString(u"Form", u"Left", u"12");
    auto* designer = new TfrxDesignerForm(nullptr, &report);
    report.SetDesigner(designer);
    designer->SetBounds(0, 0, 1000, 700);
    designer->Show();
    ASSERT_TRUE(designer->LoadFile(templateFile, false));
    designer->SetModified(false);
    designer->Close();
    Application->ProcessMessages();
  }
  // The application's settings.ini (the widths of a filled result grid), in the
  // application's folder.
  {
    TForm form(nullptr);
    form.SetName(u"frmSettingsTest");
    auto* grid = new TdbStringGridEx(&form);
    grid->SetName(u"gridTest");
    grid->SetParent(&form);
    grid->Columns()->Add<TNxTextColumn>(u"A");
    grid->dbIfUsed = true;
    SetAppFolder(Own.Dir());
    SaveGridSettings();
    SetAppFolder(String());
  }

  for (const TDialogRequest& r : dialogs.Shown()) ADD_FAILURE() << StringToUtf8(r.Text);

  // Everything landed in the test's folders ...
  const fs::path store = Config / "fenwic" / "registry.txt";
  ASSERT_TRUE(fs::exists(store)) << store;
  const std::string stored = ReadWholeFile(store);
  EXPECT_NE(stored.find("by the isolation test"), std::string::npos);
  EXPECT_NE(stored.find(StringToUtf8(templateFile)), std::string::npos) << "recent files not in the test's store";
  EXPECT_NE(stored.find("Report"), std::string::npos);
  EXPECT_NE(Own.Read("settings.ini").find("frmSettingsTest.gridTest.ColCount"), std::string::npos);
  // ... and the user's folder is as it was.
  EXPECT_EQ(Snapshot(userStore), storeBefore);
  EXPECT_EQ(Snapshot(userToolkit), toolkitBefore);
  if (fs::exists(userStore / "registry.txt"))
    EXPECT_EQ(ReadWholeFile(userStore / "registry.txt").find("Fenwic Settings Test"), std::string::npos);
}

}  // namespace
