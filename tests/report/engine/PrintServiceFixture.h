#pragma once
// A report that prints on the printer "Office" (Room 2) of a recording printing service: the
// service installed for the test, the report's printer list read from it, and both put back
// afterwards. Print dialogs and messages are answered by a test responder.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPrinter.h"
#include "tests/platform/print/RecordingPrintService.h"

namespace printfix {

class TPrintServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    State->Printers.push_back({{u"Office", u"Room 2"}, OfficePrinterCaps()});
    State->Default = u"Office";
    Guard = TRecordingPrintService::Install(State);
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>());
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetShowProgress(false);
    Report->PrintOptions()->FShowDialog = false;
    Report->PrintOptions()->FPrinter = u"Office";
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  }
  void TearDown() override {
    Report.reset();
    ReplacePrinterList(std::move(OldList));
    Guard.reset();
  }

  std::shared_ptr<TRecordingState> State = std::make_shared<TRecordingState>();
  std::unique_ptr<TRecordingPrintService::TGuard> Guard;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  TTestDialogResponder Dialogs;
};

}  // namespace printfix
