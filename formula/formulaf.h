#pragma once
// The built-in functions of the formula language: the process-wide table
// BuiltinFunctions (declared in formula.h) with the bodies and default-value tables.
#include "formula/formula.h"

// Indices of the entries the compiler emits calls to directly.
enum TBuiltinIndex : Integer {
  bfSET = 0,
  bfVAL = 1,
  bfDEFINE = 2,
  bfBLOCK = 3,
  bfDEFINES = 4,
  bfINC = 5,
  bfDEC = 6,
};

// The Windows message-box button numbers MSG returns.
enum : Integer { idOk = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7 };
