/*
 * The fixture builds the report and dataset in code before each test and takes them down
 * afterwards. A test adjusts them through AddCustomers and SetScript, then calls Open to get a
 * designer form working on that same report. CloseDesigner ends the session, either from the test
 * or from TearDown.
 */
#pragma once
// The designer window on a small report for the script page and debugger tests: a data page,
// Page1 with a master data band holding Memo1, and the dataset Customers (Name, City).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

namespace scriptpage {

// Copies the list into UTF-8 strings, so a test can compare it whole with an expected vector; an
// empty list gives an empty vector.
inline std::vector<std::string> LinesOf(TStrings* L) {
  std::vector<std::string> v;
  for (Integer i = 0; i < L->Count(); ++i) v.push_back(U8(L->Strings(i)));
  return v;
}

class ScriptPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    FCustomers = std::make_unique<TfrxUserDataSet>(nullptr);
    FCustomers->SetUserName(u"Customers");
    FCustomers->Fields()->Add(u"Name");
    FCustomers->Fields()->Add(u"City");
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    auto* data = new TfrxDataPage(FReport.get());
    data->SetName(u"Data");
    Page1 = new TfrxReportPage(FReport.get());
    Page1->SetName(u"Page1");
    Page1->SetDefaults();
    Band = new TfrxMasterData(Page1);
    Band->SetName(u"Band1");
    Band->SetTop(100);
    Band->SetHeight(40);
    Memo1 = new TfrxMemoView(Band);
    Memo1->SetName(u"Memo1");
    Memo1->SetBounds(10, 0, 200, 20);
  }
  void TearDown() override {
    // The order matters: the designer works on the report, and the report may list the dataset by
    // bare pointer, so each goes before what it uses.
    CloseDesigner();
    FReport.reset();
    FCustomers.reset();
  }

  // SetUp leaves the dataset out of the report; FCustomers still owns it after this call.
  void AddCustomers() { FReport->DataSets()->Add(FCustomers.get()); }

  // The report's script as lines, in a language.
  void SetScript(const String& Language, std::initializer_list<const char16_t*> Lines) {
    FReport->SetScriptLanguage(Language);
    FReport->ScriptText()->Clear();
    for (const char16_t* l : Lines) FReport->ScriptText()->Add(l);
  }

  TfrxDesignerForm* Open() {
    FDesigner = new TfrxDesignerForm(nullptr, FReport.get());
    FReport->SetDesigner(FDesigner);
    FDesigner->SetBounds(0, 0, 1100, 750);
    FDesigner->Show();
    return FDesigner;
  }
  void CloseDesigner() {
    // Lets TearDown run after a test that closed the designer itself or never opened one.
    if (!FDesigner) return;
    FDesigner->SetScriptRunning(false);
    // An unmodified report closes without the save question.
    FDesigner->SetModified(false);
    FDesigner->Close();
    Application->ProcessMessages();
    FDesigner = nullptr;
  }

  TTestDialogResponder Dialogs;
  std::unique_ptr<TfrxUserDataSet> FCustomers;
  std::unique_ptr<TfrxReport> FReport;
  // Page1, Band and Memo1 point into FReport's object tree and must not be used once FReport is
  // reset.
  TfrxReportPage* Page1 = nullptr;
  TfrxBand* Band = nullptr;
  TfrxMemoView* Memo1 = nullptr;
  TfrxDesignerForm* FDesigner = nullptr;
};

}  // namespace scriptpage
