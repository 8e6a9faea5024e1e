// Formulas: compiled and evaluated as text.
// fuzz-libs: formula
#include "formula/formula.h"
#include "formula/formulaf.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No dialogs and no event loop: the input functions answer nothing.
  FormulaInputQuery = nullptr;
  FormulaMessageBox = nullptr;
  FormulaProcessMessages = nullptr;
  fuzz::Guard([&] {
    TFormulaEngine e(nullptr);
    e.ComputeStr(fuzz::Text(data, size), 0, nullptr, nullptr);
  });
  return 0;
}
