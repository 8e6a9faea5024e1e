#pragma once
// Absolute positions of many objects in one pass: the chain of parents is read once for a run
// of objects with the same parent. The sums are formed in the order AbsLeft and AbsTop use
// (the object's own value first, then each parent's upwards, stopping at a dialog page), so
// they equal theirs to the last bit. Meant for one pass over objects that do not change
// during it.
#include <utility>
#include <vector>

#include "report/model/frxClass.h"

class TfrxAbsPosition {
 public:
  void Of(const TfrxComponent* C, Extended& AL, Extended& AT) {
    const TfrxComponent* p = C->Parent();
    if (!FMade || p != FParent) {
      FChain.clear();
      for (const TfrxComponent* q = p; q && !q->Is<TfrxDialogPage>(); q = q->Parent())
        FChain.emplace_back(q->Left(), q->Top());
      FParent = p;
      FMade = true;
    }
    Extended l = C->Left(), t = C->Top();
    for (const auto& [pl, pt] : FChain) {
      l += pl;
      t += pt;
    }
    AL = l;
    AT = t;
  }

 private:
  bool FMade = false;
  const TfrxComponent* FParent = nullptr;
  std::vector<std::pair<Extended, Extended>> FChain;
};
