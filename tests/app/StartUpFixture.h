#pragma once
// A test of the application's start-up over its own temporary application folder: the folder
// set as the application's, the fixed forms built and the main form shown as Run does, and
// everything undone afterwards. Dialogs are answered by a test responder.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/app/TestFolder.h"

// Runs a test's script of several statements on a connection that may be the run-time's, which
// runs one statement per text.
inline void RunScript(TSQLConnection* Db, const String& Sql) {
  TStatementRuleScope any(Db, srAny);
  Db->ExecuteDirect(Sql);
}

class TStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    SetAppFolder(Dir.Dir());
    // The folders of these tests leave out what their behaviour does not need; the tests of
    // the folder check switch it on.
    CheckFolderAtStart = false;
  }
  void TearDown() override {
    CheckFolderAtStart = true;
    FreeFixedForms();
    SetAppFolder(String());
    TLang = TLangTexts();
  }
  // Creates the fixed forms and shows the main form, as the application's Run does.
  void Start() {
    FreeFixedForms();
    CreateFixedForms();
    frmMainFenwic->Show();
    Application->ProcessMessages();
  }
  // Start, where a dialog shown while starting fails the test; the dialogs shown are then
  // forgotten, so that the test sees those of its own steps only.
  void StartWithoutDialogs() {
    Start();
    for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << StringToUtf8(r.Text);
    Dialogs.ClearShown();
  }
  // The sample application of the repository (examples/people) copied into the folder, its
  // database left out.
  // The sample's files and its report templates, so that the copy is as sound a folder as
  // the sample itself (the start checks the folder and would name a missing template).
  void CopySampleApplication() {
    const std::string sample = std::string(FENWIC_SOURCE_DIR) + "/examples/people/";
    for (const char* name : {"tables.ini", "settings.ini", "forms.xml", "graphics.dll"}) {
      std::ifstream in(sample + name, std::ios::binary);
      ASSERT_TRUE(in) << name;
      Dir.Write(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::filesystem::copy(sample + "Report", Dir.Path("Report"), std::filesystem::copy_options::recursive |
                                                                     std::filesystem::copy_options::overwrite_existing);
  }
  // Adds the cities Oslo and Lima and the first Count of the people Ann Lee (Oslo), Bo Chen
  // (Lima) and Cy Diaz (Oslo) to the started sample application's database; every question
  // asked afterwards (a changed report's close question among them) is answered No.
  void AddSamplePeopleAnsweringNo(int Count) {
    auto* db = frmMainFenwic->SQLConnection;
    db->ExecuteDirect(u"INSERT INTO [city] (name) VALUES ('Oslo')");
    db->ExecuteDirect(u"INSERT INTO [city] (name) VALUES ('Lima')");
    const char16_t* people[] = {u"('Ann Lee', 1, 1)", u"('Bo Chen', 2, 2)", u"('Cy Diaz', 1, 3)"};
    for (int i = 0; i < Count && i < 3; ++i) {
      db->ExecuteDirect(String(u"INSERT INTO [person] (name, id_city, record_count) VALUES ") + people[i]);
    }
    Dialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
      R.Result = mrNo;
      return true;
    };
  }
  // The open form named Name (nullptr when there is none).
  static TCustomForm* FormNamed(const char16_t* Name) {
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Name() == Name) return Screen->Forms(i);
    return nullptr;
  }
  // The component named Name of Form as a T; a failure of the test when there is no such one.
  template <class T>
  static T* On(TComponent* Form, const char16_t* Name) {
    auto* c = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(c, nullptr) << StringToUtf8(Name);
    return c;
  }
  // A click on the button Name of Form as the event loop delivers it: what it raises goes to
  // the application's default handler.
  static void ClickButton(TComponent* Form, const char16_t* Name) {
    try {
      if (auto* b = dynamic_cast<TButton*>(Form->FindComponent(Name))) b->Click();
      else ADD_FAILURE() << "no button " << StringToUtf8(Name);
    } catch (...) {
      Application->HandleException(Form);
    }
  }

  TTestFolder Dir;
  TTestDialogResponder Dialogs;
};
