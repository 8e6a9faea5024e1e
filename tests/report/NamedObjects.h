#pragma once
// Shared by the report tests: a named report object with its bounds, in one call.
#include "report/model/frxClass.h"

// A new T under Parent, named Name, with the given bounds.
template <class T>
T* AddNamed(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended T0, Extended Wd, Extended H) {
  auto* c = new T(Parent);
  c->SetName(Name);
  c->SetBounds(L, T0, Wd, H);
  return c;
}
