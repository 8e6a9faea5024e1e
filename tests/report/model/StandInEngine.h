#pragma once
// An engine that prepares nothing: Run counts its runs and, while the engine is marked as
// running, does what the test asks through OnRun.
#include <functional>

#include "report/model/frxClass.h"

namespace modeltest {

class TStandInEngine : public TfrxCustomEngine {
 public:
  explicit TStandInEngine(TfrxReport* R) : TfrxCustomEngine(R) {}
  std::function<bool()> OnRun;
  Integer Runs = 0;
  bool Run() override {
    ++Runs;
    SetRunning(true);
    struct TStop {
      TfrxCustomEngine* E;
      ~TStop() { E->SetRunning(false); }
    } stop{this};
    return OnRun ? OnRun() : true;
  }
};

}  // namespace modeltest
