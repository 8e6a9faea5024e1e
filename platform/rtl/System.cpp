#include "platform/rtl/System.h"

#include <malloc.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {
// Every live object by its handle, in one array of slots guarded by the lock, never more than
// half full. A handle is given only where its slot (the handle's low bits) is free: handles
// that would land on a taken slot are skipped. So every entry sits in its own slot, a look-up
// is one read, a removal clears one slot, and consecutive objects take consecutive slots (the
// many objects of one fill touch a few cache lines instead of one each). Handles still rise
// until they wrap, so a freed handle is not given again before that.
struct LiveTable {
  struct Slot {
    THandle32 Handle;  // 0: empty
    TObject* Object;
  };
  static constexpr unsigned kInitialBits = 12;
  std::mutex lock;
  std::vector<Slot> slots = std::vector<Slot>(std::size_t(1) << kInitialBits, Slot{0, nullptr});
  std::size_t count = 0;
  THandle32 next = 1;

  std::size_t Mask() const { return slots.size() - 1; }
  std::size_t SlotOf(THandle32 h) const { return std::size_t(h) & Mask(); }
  // A new handle for o (the table has room: a free slot is found within one round).
  THandle32 Insert(TObject* o) {
    if ((count + 1) * 2 > slots.size()) Grow();
    for (;;) {
      const THandle32 h = next++;
      if (next == 0) next = 1;
      if (h == 0) continue;
      Slot& s = slots[SlotOf(h)];
      if (s.Handle != 0) continue;
      s = Slot{h, o};
      ++count;
      return h;
    }
  }
  TObject* Find(THandle32 h) const {
    const Slot& s = slots[SlotOf(h)];
    return s.Handle == h ? s.Object : nullptr;
  }
  void Erase(THandle32 h) {
    Slot& s = slots[SlotOf(h)];
    if (s.Handle != h) return;
    s = Slot{0, nullptr};
    --count;
  }
  // Twice the slots: handles that shared no slot share none with one more bit.
  void Grow() {
    std::vector<Slot> old(slots.size() * 2, Slot{0, nullptr});
    old.swap(slots);
    for (const Slot& s : old)
      if (s.Handle != 0) slots[SlotOf(s.Handle)] = s;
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
  FHandle = t.Insert(this);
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
  return t.Find(handle);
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

void ReleaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}
