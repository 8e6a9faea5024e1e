#pragma once
// Shared by the fuzz targets that drive an offscreen designer window: the report library
// started once per process, and one run of a window over a report in silent mode, with every
// box the window shows answered No, the window shown at a fixed size, exercised, then closed
// unmodified and its widgets freed.
#include <cstdlib>
#include <utility>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

// The font library keeps its configuration caches for the life of the process. (Each target
// is one file that includes this header once.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace fuzz {

inline void StartDesignerLibrary() {
  static const bool started = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    return true;
  }();
  (void)started;
}

class TDesignerRun {
 public:
  TDesignerRun() {
    StartDesignerLibrary();
    // Any question the window asks (the close question among them) is answered No.
    FDialogs.OnDialog = [](const TDialogRequest&, TDialogResponse& R) {
      R.Result = mrNo;
      return true;
    };
    FReport.EngineOptions()->SetNewSilentMode(simSilent);
  }
  TDesignerRun(const TDesignerRun&) = delete;
  TDesignerRun& operator=(const TDesignerRun&) = delete;

  TfrxReport& Report() { return FReport; }

  // Makes the window (Make returns a new TfrxDesignerForm over Report()), shows it and runs
  // Exercise(window) with the system's exceptions swallowed, then closes it.
  template <class MakeWindow, class ExerciseWindow>
  void Run(MakeWindow&& Make, ExerciseWindow&& Exercise) {
    TfrxDesignerForm* designer = nullptr;
    Guard([&] {
      designer = std::forward<MakeWindow>(Make)();
      FReport.SetDesigner(designer);
      designer->SetBounds(0, 0, 900, 600);
      designer->Show();
      std::forward<ExerciseWindow>(Exercise)(*designer);
      ProcessPendingEvents();
    });
    if (designer) {
      Guard([&] {
        designer->SetModified(false);
        designer->Close();
      });
      Application->ProcessMessages();
    }
    DeleteReleasedWidgets();
  }

 private:
  TTestDialogResponder FDialogs;
  TfrxReport FReport{nullptr};
};

}  // namespace fuzz
