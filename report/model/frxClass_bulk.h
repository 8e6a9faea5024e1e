// Internal to the report object classes: objects that one Clear frees together.
#pragma once

#include <algorithm>
#include <vector>

#include "report/model/frxClass.h"

// The objects a Clear frees and the report's components that stay. Removals from the report
// are announced only to those that stay (TfrxReport::Notification): the objects that go have
// no use for news of each other, so freeing n objects costs no n x n calls.
struct TfrxReport::TBulkFree {
  std::vector<const TComponent*> Going;  // sorted
  std::vector<TComponent*> Staying;
  bool IsGoing(const TComponent* C) const { return std::binary_search(Going.begin(), Going.end(), C); }
  // Adds C to Going; false when it was there.
  bool AddGoing(const TComponent* C) {
    auto at = std::lower_bound(Going.begin(), Going.end(), C);
    if (at != Going.end() && *at == C) return false;
    Going.insert(at, C);
    return true;
  }
  void DropGoing(const TComponent* C) {
    auto at = std::lower_bound(Going.begin(), Going.end(), C);
    if (at != Going.end() && *at == C) Going.erase(at);
  }
};

// True when Self's destructor must drop its reference Ref without touching Ref: Self's
// owner is being destroyed, or Self's report frees Ref in the same Clear. Objects freed
// together are not told of each other's removal, so Ref may already be gone. Dropping is
// sound either way: a reference within one owner carries no link to undo, and a link to
// an object of another owner is undone by the framework's free notifications.
bool frxDropInBulk(const TComponent* Self, const TComponent* Ref);
