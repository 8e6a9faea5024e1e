#include "platform/rtl/System.h"

#include <memory_resource>
#include <mutex>
#include <unordered_map>

namespace {
struct LiveTable {
  std::mutex lock;
  // Every object takes an entry for its life: the entries come from a pool (guarded by the
  // lock like the table) instead of one heap allocation each.
  std::pmr::unsynchronized_pool_resource pool;
  std::pmr::unordered_map<THandle32, TObject*> objects{&pool};
  THandle32 next = 1;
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
    if (FHandle != 0 && t.objects.try_emplace(FHandle, this).second) break;
  }
}

TObject::~TObject() {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  t.objects.erase(FHandle);
}

TObject* TObject::FromHandle(THandle32 handle) {
  if (handle == 0) return nullptr;
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

std::size_t TObject::LiveObjectCount() {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.objects.size();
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
