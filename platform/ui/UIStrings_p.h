/*
 * Keeps texts and their objects in two parallel vectors of equal length, so one index addresses
 * both. Edits to the texts end in Changed(), which calls OnChanged at once or, inside an update
 * block, marks the change as pending until SetUpdateState(false) makes a single call. IsSorted is
 * asked again on each Add, so the owner can switch sorting without telling the list, and SortNow
 * then reorders what is already there.
 */
#pragma once
// Private: the string lists behind Items and Lines of list controls. The list keeps the
// strings and objects itself and tells its control after every change (once per
// BeginUpdate/EndUpdate pair), so the control mirrors it into its widget.
#include <functional>
#include <vector>

#include "platform/rtl/Lists.h"

class TControlStrings : public TStrings {
 public:
  TControlStrings() = default;
  std::function<void()> OnChanged;
  std::function<bool()> IsSorted;

  void Clear() override {
    FStrings.clear();
    FObjects.clear();
    Changed();
  }
  void Delete(Integer Index) override {
    Check(Index);
    FStrings.erase(FStrings.begin() + Index);
    FObjects.erase(FObjects.begin() + Index);
    Changed();
  }
  void Insert(Integer Index, const String& S) override { InsertObject(Index, S, nullptr); }
  void InsertObject(Integer Index, const String& S, TObject* AObject) override {
    // An Index equal to Count() is valid and appends.
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FStrings.insert(FStrings.begin() + Index, S);
    FObjects.insert(FObjects.begin() + Index, AObject);
    Changed();
  }
  Integer Add(const String& S) override { return AddObject(S, nullptr); }
  // When sorted, the new text goes behind leading entries that compare less or equal: adding b to
  // a, b, c returns 2. Insert takes its index as given and does not ask IsSorted.
  Integer AddObject(const String& S, TObject* AObject) override {
    Integer index = Count();
    if (IsSorted && IsSorted()) {
      index = 0;
      while (index < Count() && CompareStrings(FStrings[index], S) <= 0) ++index;
    }
    InsertObject(index, S, AObject);
    return index;
  }
  // Sorts in place (used when the control's Sorted is switched on).
  void SortNow() {
    // Sorting indices lets one order be applied to both vectors: c, a, b gives 1, 2, 0.
    std::vector<std::size_t> idx(FStrings.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
      return CompareStrings(FStrings[a], FStrings[b]) < 0;
    });
    std::vector<String> s;
    std::vector<TObject*> o;
    for (std::size_t i : idx) {
      s.push_back(FStrings[i]);
      o.push_back(FObjects[i]);
    }
    FStrings = std::move(s);
    FObjects = std::move(o);
    Changed();
  }
  const std::vector<String>& Raw() const { return FStrings; }

 protected:
  String Get(Integer Index) const override {
    Check(Index);
    return FStrings[Index];
  }
  Integer GetCount() const override { return static_cast<Integer>(FStrings.size()); }
  TObject* GetObject(Integer Index) const override {
    Check(Index);
    return FObjects[Index];
  }
  void Put(Integer Index, const String& S) override {
    Check(Index);
    FStrings[Index] = S;
    Changed();
  }
  void PutObject(Integer Index, TObject* AObject) override {
    Check(Index);
    FObjects[Index] = AObject;
  }
  void SetUpdateState(bool Updating) override {
    if (!Updating && FPending) {
      // Cleared before the call, so a change that the callback makes in its own update block is
      // not lost.
      FPending = false;
      if (OnChanged) OnChanged();
    }
  }

 private:
  void Check(Integer Index) const {
    if (Index < 0 || Index >= static_cast<Integer>(FStrings.size())) ListIndexError(Index);
  }
  void Changed() {
    if (UpdateCount() > 0) {
      FPending = true;
      return;
    }
    if (OnChanged) OnChanged();
  }
  std::vector<String> FStrings;
  std::vector<TObject*> FObjects;
  bool FPending = false;
};
