#pragma once
// A start-up test of the people sample under a window manager, with the test's own connection
// to the X server: the window manager started, the sample copied into the test's folder and
// the application started over it.
#include <memory>

#include "app/main.h"
#include "report/designer/frxDesgn.h"
#include "tests/UnderWindowManager.h"
#include "tests/XServer.h"
#include "tests/app/StartUpFixture.h"

class TSampleUnderWindowManager : public TStartUpTest {
 protected:
  // Skipped off an X server or without a window manager: a fixture deriving from this one
  // calls it through ASSERT_NO_FATAL_FAILURE and leaves its own set-up when IsSkipped().
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(WM, X));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    Start();
  }

  TfrxReport* Report() const { return frmMainFenwic->frxReport; }
  TfrxDesignerForm* Designer() const { return ObjectAs<TfrxDesignerForm>(Report()->Designer()); }

  std::unique_ptr<TTestWindowManager> WM;
  std::unique_ptr<TXServer> X;
};
