#pragma once
// A test of the application's start-up over its own temporary application folder: the folder
// set as the application's, the fixed forms built and the main form shown as Run does, and
// everything undone afterwards. Dialogs are answered by a test responder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "tests/app/TestFolder.h"

class TStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    SetAppFolder(Dir.Dir());
  }
  void TearDown() override {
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
  // The sample application of the repository (examples/people) copied into the folder, its
  // database left out.
  void CopySampleApplication() {
    const std::string sample = std::string(FENWIC_SOURCE_DIR) + "/examples/people/";
    for (const char* name : {"tables.ini", "settings.ini", "forms.xml", "graphics.dll"}) {
      std::ifstream in(sample + name, std::ios::binary);
      ASSERT_TRUE(in) << name;
      Dir.Write(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
  }
  TTestFolder Dir;
  TTestDialogResponder Dialogs;
};
