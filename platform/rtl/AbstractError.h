#pragma once
// The run-time's error for a call of an operation that a class leaves abstract. One
// declaration for every library that raises it, so that a program using several of them
// sees one class.
#include "platform/rtl/Exceptions.h"

FENWIC_EXCEPTION(EAbstractError, Exception);
