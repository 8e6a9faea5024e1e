#pragma once
// In-place access to the elements of a one-dimensional array Variant (a loop over an array
// reads and writes them without a copy of the index list or of the element).
#include <atomic>
#include <vector>

#include "platform/classes/VariantAccess.h"
#include "platform/classes/Variants.h"

// What an array Variant points to: its element type, its bounds per dimension (the first
// dimension varies fastest in Data) and its elements, shared by copies until one is written.
struct ArrRep {
  std::atomic<int> Refs{1};
  TVarType ElemType = varVariant;
  Integer Dims = 0;
  Integer Low[3] = {0, 0, 0};
  Integer Count[3] = {0, 0, 0};
  std::vector<Variant> Data;
};

namespace variant_elements {
// The array a (already dereferenced) when it is a one-dimensional array (of Variants only,
// when asked) and Index lies within its bounds, with Index's place in its data; nullptr
// otherwise.
[[gnu::always_inline]] inline ArrRep* Within(const Variant& a, Integer Index, bool VariantsOnly, size_t& At) {
  if (!(VariantAccess::RawType(a) & varArray)) return nullptr;
  ArrRep* r = VariantAccess::Arr(a);
  if (r->Dims != 1 || (VariantsOnly && r->ElemType != varVariant)) return nullptr;
  const Int64 rel = static_cast<Int64>(Index) - r->Low[0];
  if (rel < 0 || rel >= r->Count[0]) return nullptr;
  At = static_cast<size_t>(rel);
  return r;
}
}  // namespace variant_elements

// The element at Index of A when A is a one-dimensional array and Index lies within its
// bounds; nullptr otherwise (GetElement then raises what fits).
[[gnu::always_inline]] inline const Variant* VarArrayElementAt(const Variant& A, Integer Index) {
  size_t at;
  const ArrRep* r = variant_elements::Within(VariantAccess::Deref(A), Index, false, at);
  return r ? &r->Data[at] : nullptr;
}

// The element at Index of A to be written, under the same conditions and only when the
// array's elements are Variants (a value stored then needs no conversion). A gets its own
// copy of the array first, as PutElement gives it. nullptr in every other case.
[[gnu::always_inline]] inline Variant* VarArrayElementToWrite(Variant& A, Integer Index) {
  Variant& a = VariantAccess::Deref(A);
  size_t at;
  ArrRep* r = variant_elements::Within(a, Index, true, at);
  if (!r) return nullptr;
  if (r->Refs.load(std::memory_order_acquire) > 1) r = VariantAccess::Unique(a);
  return &r->Data[at];
}
