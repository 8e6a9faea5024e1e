#pragma once
// TObject: the root of every class that scripts, variants and lists can hold.
// Every object gets a 32-bit handle at creation and is listed in a live-object table until
// it is destroyed, so a handle kept in a Variant or an integer converts back to the object
// only while the object lives and only to a compatible class. Nil is handle 0.
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TObject;
class TComponent;

// A class's metaclass: its name, its parent and, for classes that can be created by name,
// a factory (the virtual constructor). The reflection layer keeps more per class, keyed by
// this record.
struct TClassInfo {
  const char16_t* Name;
  const TClassInfo* Parent;
  TObject* (*Factory)(TComponent* owner) = nullptr;

  bool InheritsFrom(const TClassInfo* other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
      if (c == other) return true;
    return false;
  }
};
using TClass = const TClassInfo*;

using THandle32 = std::uint32_t;

class TObject {
 public:
  TObject();
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->Parent; }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }

  THandle32 Handle() const { return FHandle; }

  // The live object with this handle, or nullptr (handle 0, stale or never given).
  static TObject* FromHandle(THandle32 handle);
  // The live object with this handle as class T; 0 gives nullptr; a stale handle or an
  // object of another class raises EInvalidCast.
  template <class T>
  static T* FromHandleAs(THandle32 handle) {
    if (handle == 0) return nullptr;
    TObject* o = FromHandle(handle);
    if (!o) RaiseStaleHandle(handle);
    if (!o->InheritsFrom(T::StaticClass())) RaiseWrongClass(o, T::StaticClass());
    return static_cast<T*>(o);
  }
  // Number of live objects (for leak checks in tests).
  static std::size_t LiveObjectCount();

  void Free() { delete this; }

 private:
  [[noreturn]] static void RaiseStaleHandle(THandle32 handle);
  [[noreturn]] static void RaiseWrongClass(TObject* o, TClass expected);
  THandle32 FHandle;
};

// Safe downcast by class info; nullptr when obj is nil or of another class.
template <class T>
T* ObjectAs(TObject* obj) {
  return obj && obj->InheritsFrom(T::StaticClass()) ? static_cast<T*>(obj) : nullptr;
}

// In a class body: declares the class's metaclass accessors.
#define FENWIC_CLASS(Name, Parent)                       \
 public:                                                 \
  using inherited = Parent;                              \
  static TClass StaticClass();                           \
  TClass ClassType() const override { return StaticClass(); }

// In a .cpp: defines the metaclass of a class that cannot be created by name.
#define FENWIC_IMPLEMENT_CLASS(Name, Parent)                                    \
  TClass Name::StaticClass() {                                                 \
    static const TClassInfo info{u"" #Name, Parent::StaticClass(), nullptr};   \
    return &info;                                                              \
  }
