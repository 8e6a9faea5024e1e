#pragma once
// A test of the application's start-up over its own temporary application folder: the folder
// set as the application's, the fixed forms built and the main form shown as Run does, and
// everything undone afterwards. Dialogs are answered by a test responder.
#include <gtest/gtest.h>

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
  TTestFolder Dir;
  TTestDialogResponder Dialogs;
};
