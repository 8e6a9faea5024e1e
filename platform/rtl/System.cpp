#include "platform/rtl/System.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace {
// Every live object by its handle, in one array of slots guarded by the lock: open
// addressing with linear probing, never more than half full, the first slot tried found by
// multiplying the handle (consecutive handles land far apart, so the long-lived objects of
// early handles form no runs that later handles must step over). A removed entry's place is
// filled by moving later entries of its run back, so no slot is ever marked as deleted.
struct LiveTable {
  struct Slot {
    THandle32 Handle;  // 0: empty
    TObject* Object;
  };
  std::mutex lock;
  std::vector<Slot> slots = std::vector<Slot>(std::size_t(1) << kInitialBits, Slot{0, nullptr});
  std::size_t count = 0;
  unsigned shift = 64 - kInitialBits;
  THandle32 next = 1;
  static constexpr unsigned kInitialBits = 12;

  std::size_t Mask() const { return slots.size() - 1; }
  std::size_t Home(THandle32 h) const { return std::size_t((std::uint64_t(h) * 0x9E3779B97F4A7C15ull) >> shift); }
  // The slot holding h, or the empty slot where its run ends.
  std::size_t Find(THandle32 h) const {
    std::size_t i = Home(h);
    while (slots[i].Handle != 0 && slots[i].Handle != h) i = (i + 1) & Mask();
    return i;
  }
  // False when h is taken already.
  bool Insert(THandle32 h, TObject* o) {
    if ((count + 1) * 2 > slots.size()) Grow();
    const std::size_t i = Find(h);
    if (slots[i].Handle == h) return false;
    slots[i] = Slot{h, o};
    ++count;
    return true;
  }
  void Erase(THandle32 h) {
    std::size_t i = Find(h);
    if (slots[i].Handle != h) return;
    for (std::size_t j = i;;) {
      j = (j + 1) & Mask();
      if (slots[j].Handle == 0) break;
      // An entry whose first slot lies cyclically in (i, j] stays; any other moves back to i.
      const std::size_t k = Home(slots[j].Handle);
      const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (stays) continue;
      slots[i] = slots[j];
      i = j;
    }
    slots[i] = Slot{0, nullptr};
    --count;
  }
  void Grow() {
    std::vector<Slot> old(slots.size() * 2, Slot{0, nullptr});
    old.swap(slots);
    --shift;
    for (const Slot& s : old)
      if (s.Handle != 0) slots[Find(s.Handle)] = s;
  }
};
LiveTable& Table() {
  static LiveTable* t = new LiveTable;  // never destroyed: objects may outlive static teardown
  return *t;
}
}  // namespace

TClass TObject::StaticClass() {
  static const TClassInfo info{u"TObject", nullptr, nullptr};
  return &info;
}

TObject::TObject() {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  for (;;) {
    FHandle = t.next++;
    if (t.next == 0) t.next = 1;
    if (FHandle != 0 && t.Insert(FHandle, this)) break;
  }
}

TObject::~TObject() {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  t.Erase(FHandle);
}

TObject* TObject::FromHandle(THandle32 handle) {
  if (handle == 0) return nullptr;
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  const LiveTable::Slot& s = t.slots[t.Find(handle)];
  return s.Handle == handle ? s.Object : nullptr;
}

std::size_t TObject::LiveObjectCount() {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.count;
}

void TObject::RaiseStaleHandle(THandle32 handle) {
  throw EInvalidCast(u"Object reference " + Utf8ToString(std::to_string(handle)) +
                     u" is no longer valid");
}

void TObject::RaiseWrongClass(TObject* o, TClass expected) {
  throw EInvalidCast(u"Invalid class typecast: " + o->ClassName() + u" is not " +
                     String(expected->Name));
}

TObject* TClassInfo::Create(TComponent* owner) const {
  if (!Factory)
    throw EInvalidOperation(u"Cannot create an instance of the class " + String(Name));
  return Factory(owner);
}
