// The designer's test program starts the report model, the engine and the designer once, as
// the application does.
#include <gtest/gtest.h>

#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"

namespace {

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
  }
};
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TfrxDesignerEnvironment);

}  // namespace
