#pragma once
// The items of several object lists, one list after another, noted so that a later pass can
// tell whether each list still holds the same items in the same order (the designer's views
// use it to skip work when nothing they show was added, removed or reordered).
#include <cstring>
#include <vector>

#include "platform/rtl/Lists.h"

class TfrxListRecord {
 public:
  void Clear() {
    FCounts.clear();
    FItems.clear();
  }
  // Notes L's items as the next list.
  void Add(const TList* L) {
    const Integer n = L->Count();
    FCounts.push_back(n);
    void* const* items = const_cast<TList*>(L)->List();
    FItems.insert(FItems.end(), items, items + n);
  }
  // Compares lists with the noted ones, in the order they were noted.
  class TReader {
   public:
    explicit TReader(const TfrxListRecord& R) : FRecord(R) {}
    // Whether L holds the items of the next noted list, in their order.
    bool Next(const TList* L) {
      if (FList >= FRecord.FCounts.size()) return false;
      const Integer n = FRecord.FCounts[FList++];
      const void* const* items = FRecord.FItems.data() + FAt;
      FAt += static_cast<size_t>(n);
      if (L->Count() != n) return false;
      return n == 0 || std::memcmp(const_cast<TList*>(L)->List(), items, size_t(n) * sizeof(void*)) == 0;
    }

   private:
    const TfrxListRecord& FRecord;
    size_t FList = 0, FAt = 0;
  };

 private:
  std::vector<Integer> FCounts;
  std::vector<void*> FItems;
};
