#pragma once
// TObject: the root of every class that scripts, variants and lists can hold.
// Every object gets a 32-bit handle at creation and is listed in a live-object table until
// it is destroyed, so a handle kept in a Variant or an integer converts back to the object
// only while the object lives and only to a compatible class. Nil is handle 0.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TObject;
class TComponent;
class TPublisher;

// A class's metaclass: its name, its parent and, for classes that can be created by name,
// a factory (the virtual constructor). Publish, when set, declares the class's own published
// properties (platform/classes/TypInfo.h builds the property tables from it on first use and
// caches them in Rtti).
struct TClassInfo {
  TClassInfo(const char16_t* name, const TClassInfo* parent, TObject* (*factory)(TComponent*) = nullptr,
             void (*publish)(TPublisher&) = nullptr)
      : Name(name), Parent(parent), Factory(factory), Publish(publish), Depth(parent ? parent->Depth + 1 : 0) {}

  const char16_t* Name;
  const TClassInfo* Parent;
  TObject* (*Factory)(TComponent* owner) = nullptr;
  void (*Publish)(TPublisher& publisher) = nullptr;
  mutable std::atomic<const void*> Rtti{nullptr};
  // The number of ancestors (0 for the root class).
  const int Depth;

  // The virtual constructor: a new object of exactly this class (a component is inserted
  // into owner). Raises EInvalidOperation for a class that cannot be created by name.
  TObject* Create(TComponent* owner = nullptr) const;

  // Casts and class tests ask this for every object they meet: a class deeper than this one
  // cannot be an ancestor, and only the steps up to the other's depth are walked.
  bool InheritsFrom(const TClassInfo* other) const {
    if (!other || other->Depth > Depth) return false;
    const TClassInfo* c = this;
    for (int d = Depth; d > other->Depth; --d) c = c->Parent;
    return c == other;
  }
};
using TClass = const TClassInfo*;

// Declares the published properties of T; specialised by FENWIC_PUBLISHED (TypInfo.h).
// FENWIC_CLASS makes it a friend so declarations may name protected and private members.
template <class T>
class TPublishedOf;
template <class T>
struct TPublishDecl {
  static void Declare(TPublishedOf<T>& P);
};

// A set of enumeration values (ordinals 0..63), bit n for ordinal n, as the stored files and
// the published-property reflection expect.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }
  constexpr std::uint64_t Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet& operator+=(TSet o) { FBits |= o.FBits; return *this; }
  constexpr TSet& operator-=(TSet o) { FBits &= ~o.FBits; return *this; }
  constexpr bool operator<=(TSet o) const { return (FBits & ~o.FBits) == 0; }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
  std::uint64_t FBits = 0;
};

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
  TClass ClassType() const override { return StaticClass(); } \
  friend struct TPublishDecl<Name>;

// In a .cpp: defines the metaclass of a class that cannot be created by name.
#define FENWIC_IMPLEMENT_CLASS(Name, Parent)                                    \
  TClass Name::StaticClass() {                                                 \
    static const TClassInfo info{u"" #Name, Parent::StaticClass(), nullptr};   \
    return &info;                                                              \
  }

// The virtual constructor of T for its metaclass: T(owner) when T takes an owner component,
// else T(); nullptr for an abstract class or one without such a public constructor.
template <class T>
constexpr TObject* (*FenwicFactoryOf())(TComponent*) {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return [](TComponent* owner) -> TObject* { return new T(owner); };
  } else if constexpr (std::is_default_constructible_v<T>) {
    return [](TComponent*) -> TObject* { return new T(); };
  } else {
    return nullptr;
  }
}

// In a .cpp: defines the metaclass of a class that can be created by name (its virtual
// constructor), without published properties of its own.
#define FENWIC_IMPLEMENT_CREATABLE(Name, Parent)                                          \
  TClass Name::StaticClass() {                                                           \
    static const TClassInfo info{u"" #Name, Parent::StaticClass(), FenwicFactoryOf<Name>()}; \
    return &info;                                                                        \
  }

// Gives the pages of freed heap memory back to the system. Called after a large structure is
// freed (a list of a million rows), so that the memory of what is built next is not added to
// pages the allocator keeps, half used, from the structure before.
void ReleaseFreeMemory();
