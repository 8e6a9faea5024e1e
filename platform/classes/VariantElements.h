#pragma once
// In-place access to the elements of a one-dimensional array Variant (a loop over an array
// reads and writes them without a copy of the index list or of the element).
#include "platform/classes/Variants.h"

// The element at Index of A when A is a one-dimensional array and Index lies within its
// bounds; nullptr otherwise (GetElement then raises what fits).
const Variant* VarArrayElementAt(const Variant& A, Integer Index);

// The element at Index of A to be written, under the same conditions and only when the
// array's elements are Variants (a value stored then needs no conversion). A gets its own
// copy of the array first, as PutElement gives it. nullptr in every other case.
Variant* VarArrayElementToWrite(Variant& A, Integer Index);
