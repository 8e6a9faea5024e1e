#pragma once
// Shared fixture of the formula engine tests.
#include <gtest/gtest.h>

#include "formula/formula.h"
#include "formula/formulaf.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestText.h"

// The outcome of one evaluation: its text, or the class and message of what it raised.
struct Outcome {
  bool ok = false;
  String value;
  String errorClass;
  String message;
};

class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings = FormatSettings;
    FormatSettings = TFormatSettings::Invariant();
    FormulaInputQuery = nullptr;
    FormulaMessageBox = nullptr;
    FormulaProcessMessages = nullptr;
  }
  void TearDown() override {
    FormatSettings = savedSettings;
    FormulaInputQuery = nullptr;
    FormulaMessageBox = nullptr;
    FormulaProcessMessages = nullptr;
  }

  String Eval(const String& f) { return e.ComputeStr(f, 0, nullptr, nullptr); }
  Double EvalN(const String& f) { return e.ComputeStrN(f, 0, nullptr, nullptr); }

  Outcome Run(const String& f) {
    Outcome o;
    try {
      o.value = Eval(f);
      o.ok = true;
    } catch (const Exception& ex) {
      o.errorClass = ex.ClassName();
      o.message = ex.Message();
    }
    return o;
  }

  // Compiles f expecting failure; returns the error code (ER_Ok when it compiled).
  TFormulaError CompileError(const String& f, String* message = nullptr) {
    try {
      e.Compile(f, 0, nullptr);
    } catch (const FormulaException& ex) {
      if (message) *message = ex.Message();
      return e.Error();
    }
    return ER_Ok;
  }

  TFormulaEngine e{nullptr};
  TFormatSettings savedSettings;
};
