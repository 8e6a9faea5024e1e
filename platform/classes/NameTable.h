#pragma once
// A table of objects by name, ignoring ASCII case (as SameText), for indexes that many
// objects join and leave: owned components by name, the objects of a report by name.
//
// It keeps no copy of the names. An entry holds the object and the hash of the name the
// object had when it joined; a look-up hashes the name it looks for and compares it with the
// current name of each entry of that hash (through NameOf). So the owner of the table must
// take an object out, with the hash of its old name, before or after a rename, and put it
// in again under the new one. Open addressing in one array: no allocation per entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// A hash of a name that is equal for names equal ignoring ASCII case: every character is
// taken with its 0x20 bit cleared, which folds the two cases of a letter together (and
// lets a few other characters share a value, which the comparison of names sorts out).
// Four characters are mixed at a time.
inline std::size_t FoldedNameHash(StringView Name) noexcept {
  constexpr std::uint64_t kFold = 0xFFDFFFDFFFDFFFDFull;
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0x84222325CBF29CE4ull ^ Name.size();
  const Char* p = Name.data();
  std::size_t n = Name.size();
  for (; n >= 4; n -= 4, p += 4) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    h = (h ^ (w & kFold)) * kMul;
  }
  for (; n > 0; --n, ++p) h = (h ^ std::uint64_t(*p & 0xFFDF)) * kMul;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return std::size_t(h ^ (h >> 29));
}

// Whether two names are equal ignoring ASCII case.
inline bool FoldedNameEqual(StringView A, StringView B) noexcept {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    Char a = A[i], b = B[i];
    if (a >= u'a' && a <= u'z') a = Char(a - 32);
    if (b >= u'a' && b <= u'z') b = Char(b - 32);
    if (a != b) return false;
  }
  return true;
}

// NameOf(object) gives the object's current name.
template <class T, const String& (*NameOf)(const T*)>
class TNameTable {
 public:
  std::size_t Count() const { return FCount; }

  // Enters Object under Name (nothing for an empty name).
  void Add(T* Object, StringView Name) {
    if (Name.empty()) return;
    if ((FCount + FGone + 1) * 4 > FSlots.size() * 3) Grow();
    const std::size_t h = FoldedNameHash(Name);
    std::size_t i = h & FMask;
    while (FSlots[i].Object && FSlots[i].Object != Gone()) i = (i + 1) & FMask;
    if (FSlots[i].Object == Gone()) --FGone;
    FSlots[i] = {h, Object};
    ++FCount;
  }

  // Takes out Object, entered under Name (nothing when it is not there).
  void Drop(T* Object, StringView Name) {
    if (Name.empty() || FCount == 0) return;
    const std::size_t h = FoldedNameHash(Name);
    for (std::size_t i = h & FMask; FSlots[i].Object; i = (i + 1) & FMask)
      if (FSlots[i].Object == Object && FSlots[i].Hash == h) {
        FSlots[i].Object = Gone();
        --FCount;
        ++FGone;
        return;
      }
  }

  // Calls Visit(object) for every object whose current name equals Name, until it returns
  // false; the order is not defined.
  template <class F>
  void ForEach(StringView Name, F&& Visit) const {
    if (Name.empty() || FCount == 0) return;
    const std::size_t h = FoldedNameHash(Name);
    for (std::size_t i = h & FMask; FSlots[i].Object; i = (i + 1) & FMask) {
      T* o = FSlots[i].Object;
      if (o != Gone() && FSlots[i].Hash == h && FoldedNameEqual(NameOf(o), Name))
        if (!Visit(o)) return;
    }
  }

  // The only object of that name; nullptr for none; Several is set when there are more.
  T* FindOne(StringView Name, bool& Several) const {
    T* found = nullptr;
    Several = false;
    ForEach(Name, [&](T* o) {
      if (found) {
        Several = true;
        return false;
      }
      found = o;
      return true;
    });
    return found;
  }

  bool Has(StringView Name) const {
    bool any = false;
    ForEach(Name, [&](T*) { return !(any = true); });
    return any;
  }

  // Whether an object other than Self has that name.
  bool HasOther(StringView Name, const T* Self) const {
    bool other = false;
    ForEach(Name, [&](T* o) { return !(other = o != Self); });
    return other;
  }

  void Clear() {
    FSlots.clear();
    FMask = 0;
    FCount = FGone = 0;
  }

 private:
  struct Slot {
    std::size_t Hash = 0;
    T* Object = nullptr;  // nullptr: never used; Gone(): taken out
  };
  static T* Gone() { return reinterpret_cast<T*>(std::uintptr_t(1)); }

  void Grow() {
    std::size_t size = 16;
    while (size * 3 < (FCount + 1) * 4 * 2) size *= 2;
    std::vector<Slot> old;
    old.swap(FSlots);
    FSlots.assign(size, Slot{});
    FMask = size - 1;
    FGone = 0;
    for (const Slot& s : old)
      if (s.Object && s.Object != Gone()) {
        std::size_t i = s.Hash & FMask;
        while (FSlots[i].Object) i = (i + 1) & FMask;
        FSlots[i] = s;
      }
  }

  std::vector<Slot> FSlots;
  std::size_t FMask = 0;
  std::size_t FCount = 0, FGone = 0;
};
