/*
 * Keeps the run-time type descriptors, builds a table of published properties for each class when
 * it is first asked for, and reads and writes properties of live objects through those tables. A
 * call by name finds its descriptor by binary search in the class's sorted list, then goes on to
 * the overload that takes the descriptor. That overload checks the object, the kind and the
 * presence of a setter before it runs the accessor held in the descriptor. Text and Variant forms
 * are converted first and then use the same typed setters, so range and class checks sit in one
 * place. Descriptors and tables are not freed, so pointers to them can be kept.
 */
#include "platform/classes/TypInfo.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------
// Type descriptors.

namespace {

// Lock guards both containers. All owns the descriptors; Named points to those with a name, in the
// order they were registered, and is what FindTypeInfo searches.
struct TypeStore {
  std::mutex Lock;
  std::deque<std::unique_ptr<TTypeInfo>> All;
  std::vector<PTypeInfo> Named;
};
TypeStore& Types() {
  static TypeStore* s = new TypeStore;  // descriptors live for the whole process
  return *s;
}

// Takes ownership and returns the lasting pointer. The name must be set before this call, because
// it decides here whether the descriptor can be found by name. Equal names are not refused; both
// descriptors stay.
PTypeInfo Keep(std::unique_ptr<TTypeInfo> t) {
  TypeStore& s = Types();
  std::lock_guard<std::mutex> g(s.Lock);
  s.All.push_back(std::move(t));
  PTypeInfo p = s.All.back().get();
  if (!p->Name.empty()) s.Named.push_back(p);
  return p;
}

// Splits at commas and trims each part. Empty parts are kept so that positions still match
// ordinals: "a, b," gives three entries, the last one empty.
std::vector<String> SplitNames(StringView names) {
  std::vector<String> out;
  String cur;
  for (Char c : names) {
    if (c == u',') {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  String last = Trim(cur);
  // An empty input must give no entries at all, while an empty part after a comma still counts as
  // one.
  if (!last.empty() || !out.empty()) out.push_back(last);
  return out;
}

// A new descriptor of a kind and name; the caller fills in the rest and keeps it.
std::unique_ptr<TTypeInfo> MakeType(TTypeKind kind, const String& name) {
  auto t = std::make_unique<TTypeInfo>();
  t->Kind = kind;
  t->Name = name;
  return t;
}

}  // namespace

// The limits given here are the ones SetOrdProp enforces for enumerations, characters and integers
// narrower than 32 bits.
PTypeInfo NewOrdinalType(TTypeKind kind, const String& name, TOrdType ordType, Int64 minValue, Int64 maxValue) {
  auto t = MakeType(kind, name);
  t->OrdType = ordType;
  t->MinValue = minValue;
  t->MaxValue = maxValue;
  return Keep(std::move(t));
}

// Ordinals come from the position in the list: three names give the range 0 to 2. An empty list
// gives a maximum of -1, so no value is in range.
PTypeInfo NewEnumType(const String& name, StringView names) {
  auto t = MakeType(tkEnumeration, name);
  t->EnumNames = SplitNames(names);
  // Members may carry explicit values ("a = 1"): only the name is kept.
  for (String& n : t->EnumNames) {
    size_t eq = n.find(u'=');
    if (eq != String::npos) n = Trim(StringView(n).substr(0, eq));
  }
  t->MinValue = 0;
  t->MaxValue = static_cast<Int64>(t->EnumNames.size()) - 1;
  // 256 names have the ordinals 0 to 255, which still fit a byte; one more name needs a word.
  t->OrdType = t->EnumNames.size() <= 256 ? otUByte : otUWord;
  return Keep(std::move(t));
}

// The element type is referenced, not owned. SetToString and StringToSet use it to turn bit
// numbers into member names and back.
PTypeInfo NewSetType(const String& name, PTypeInfo elementEnum) {
  auto t = MakeType(tkSet, name);
  t->CompType = elementEnum;
  return Keep(std::move(t));
}

PTypeInfo NewFloatType(const String& name, TFloatType floatType) {
  auto t = MakeType(tkFloat, name);
  t->FloatType = floatType;
  return Keep(std::move(t));
}

PTypeInfo NewStringType(const String& name, TTypeKind kind) { return NewSimpleType(kind, name); }

PTypeInfo NewMethodType(const String& name, const String& signature) {
  auto t = MakeType(tkMethod, name);
  t->MethodSignature = signature;
  return Keep(std::move(t));
}

PTypeInfo NewSimpleType(TTypeKind kind, const String& name) { return Keep(MakeType(kind, name)); }

// Copies the whole base descriptor, so kind, limits and member names are those of the base at this
// moment. The alias has its own address, so comparing descriptor pointers tells the two apart. The
// base must not be null.
PTypeInfo NewAliasType(const String& name, PTypeInfo base) {
  auto t = std::make_unique<TTypeInfo>(*base);
  t->Name = name;
  return Keep(std::move(t));
}

// Looks for a descriptor made earlier for the class and makes one if there is none. Its ClassType
// is what SetObjectProp tests new values against. Since it is named after the class, FindTypeInfo
// can find the class from then on.
PTypeInfo ClassTypeInfo(TClass cls) {
  static std::mutex lock;
  static auto* map = new std::vector<std::pair<TClass, PTypeInfo>>;
  {
    std::lock_guard<std::mutex> g(lock);
    for (auto& e : *map)
      if (e.first == cls) return e.second;
  }
  auto t = MakeType(tkClass, cls->Name);
  t->ClassType = cls;
  PTypeInfo p = Keep(std::move(t));
  std::lock_guard<std::mutex> g(lock);
  map->emplace_back(cls, p);
  return p;
}

namespace {
// The pair of functions that translate between identifiers and numbers for one integer type.
struct IntegerConsts {
  PTypeInfo Type;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};
std::vector<IntegerConsts>& IntegerConstsList() {
  static std::vector<IntegerConsts> list;
  return list;
}
// Matches by address or by name ignoring case, so two descriptors of the same name share one
// registration; the earliest wins. The result points into a vector and holds only until the next
// registration, which may move the entries.
const IntegerConsts* FindIntegerConsts(PTypeInfo type) {
  if (!type) return nullptr;
  for (const IntegerConsts& c : IntegerConstsList())
    if (c.Type == type || SameText(c.Type->Name, type->Name)) return &c;
  return nullptr;
}
}  // namespace

// The type must not be null, because a later search reads its name when the addresses differ.
void RegisterIntegerConsts(PTypeInfo type, TIdentToInt identToInt, TIntToIdent intToIdent) {
  IntegerConstsList().push_back({type, identToInt, intToIdent});
}

// Gives a null function when nothing is registered for the type, so callers must test the result.
TIdentToInt FindIdentToInt(PTypeInfo type) {
  const IntegerConsts* c = FindIntegerConsts(type);
  return c ? c->IdentToInt : nullptr;
}

TIntToIdent FindIntToIdent(PTypeInfo type) {
  const IntegerConsts* c = FindIntegerConsts(type);
  return c ? c->IntToIdent : nullptr;
}

// Returns the earliest registered match, ignoring case. Types made on first use, such as the
// built-in ones below and those of classes, are found only after their function has run once.
PTypeInfo FindTypeInfo(StringView name) {
  TypeStore& s = Types();
  std::lock_guard<std::mutex> g(s.Lock);
  for (PTypeInfo t : s.Named)
    if (SameText(t->Name, name)) return t;
  return nullptr;
}

// The static makes a single descriptor on the first call. The name matters as much as the float
// type: IsDateType recognises date values by it, and without that they would be handled as plain
// numbers.
PTypeInfo TypeInfo_TDateTime() {
  static const PTypeInfo t = NewFloatType(u"TDateTime", ftDouble);
  return t;
}
PTypeInfo TypeInfo_TDate() {
  static const PTypeInfo t = NewFloatType(u"TDate", ftDouble);
  return t;
}
PTypeInfo TypeInfo_TTime() {
  static const PTypeInfo t = NewFloatType(u"TTime", ftDouble);
  return t;
}
// The ftCurr type is what makes GetPropValue return a currency Variant instead of a double.
PTypeInfo TypeInfo_Currency() {
  static const PTypeInfo t = NewFloatType(u"Currency", ftCurr);
  return t;
}
PTypeInfo TypeInfo_WideString() {
  static const PTypeInfo t = NewStringType(u"WideString", tkWString);
  return t;
}

String fenwic_typinfo::AnsiToStr(const AnsiString& s) { return AnsiToString(s); }
AnsiString fenwic_typinfo::StrToAnsi(const String& s) { return StringToAnsi(s); }

// ---------------------------------------------------------------------------------------
// Per-class property tables.

namespace {

// The property table of one class. List starts with the inherited entries in the parent's order,
// and Sorted holds the same pointers by name. Own keeps alive just the descriptors this class
// added; the inherited ones belong to the tables of the ancestors.
struct ClassProps {
  std::vector<PPropInfo> List;
  std::vector<PPropInfo> Sorted;
  std::vector<std::unique_ptr<TPropInfo>> Own;
};

// GetPropInfo searches with the same comparison. If the two differed, the binary search would miss
// properties that are there.
bool LessIgnoreCase(PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; }

// Recursive, because building a class's table builds its parent's table while the lock is already
// held.
std::recursive_mutex& BuildLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

const ClassProps& EmptyProps() {
  static const ClassProps* e = new ClassProps;
  return *e;
}

}  // namespace

// Builds the table of a class once and stores it in the class itself. Later calls need one atomic
// read and no lock.
struct TClassPropsBuilder {
  static const ClassProps& Get(TClass cls) {
    if (!cls) return EmptyProps();
    if (const void* r = cls->Rtti.load(std::memory_order_acquire)) return *static_cast<const ClassProps*>(r);
    std::lock_guard<std::recursive_mutex> g(BuildLock());
    // Another thread may have finished the table while this one waited for the lock; without this
    // second look it would be built twice.
    if (const void* r = cls->Rtti.load(std::memory_order_acquire)) return *static_cast<const ClassProps*>(r);
    // The parent comes first, since its finished list is the starting point of this one. The
    // recursion ends at a null parent, which gives the empty table.
    const ClassProps& parent = Get(cls->Parent);
    auto* props = new ClassProps;  // kept for the life of the process, like the metaclass
    props->List = parent.List;
    // The table is not stored in the class yet, so a Publish function that asked for the table of
    // its own class would start the build again.
    if (cls->Publish) {
      TPublisher p;
      p.FClass = cls;
      p.FTarget = props;
      cls->Publish(p);
    }
    // An inherited entry keeps its position in the copied list, so it is given the number it
    // already had. With three inherited properties numbered 0 to 2, the first new one gets 3.
    for (size_t i = 0; i < props->List.size(); ++i)
      const_cast<TPropInfo*>(props->List[i])->NameIndex = static_cast<Integer>(i);
    props->Sorted = props->List;
    std::stable_sort(props->Sorted.begin(), props->Sorted.end(), LessIgnoreCase);
    // Stored only when complete. The release order pairs with the acquire reads above, so a thread
    // that sees the pointer also sees the filled lists.
    cls->Rtti.store(props, std::memory_order_release);
    return *props;
  }
};

// Adds a property or replaces the inherited one of the same name, ignoring case. The name must be
// set already, as it is compared here. The returned reference stays valid after the move, because
// only the owning pointer changes hands, so the caller can go on filling in the descriptor.
TPropInfo& TPublisher::Add(std::unique_ptr<TPropInfo> info) {
  auto* props = static_cast<ClassProps*>(FTarget);
  info->DeclaringClass = FClass;
  info->AccessClass = FClass;
  TPropInfo& ref = *info;
  // A name already published by an ancestor keeps its place.
  for (PPropInfo& p : props->List) {
    if (SameText(p->Name, info->Name)) {
      // The list takes the raw pointer before the move empties info. Only this class's copy of the
      // list changes; the ancestor's table still shows its own descriptor.
      p = info.get();
      props->Own.push_back(std::move(info));
      return ref;
    }
  }
  props->List.push_back(info.get());
  props->Own.push_back(std::move(info));
  return ref;
}

// Copies the inherited descriptor so that the caller can change it for this class without touching
// the ancestor's. AccessClass is left as it was, so CheckInstance still measures objects against
// the class that supplied the accessors.
TPropInfo& TPublisher::Republish(StringView name) {
  auto* props = static_cast<ClassProps*>(FTarget);
  for (PPropInfo& p : props->List) {
    if (SameText(p->Name, name)) {
      auto copy = std::make_unique<TPropInfo>(*p);
      copy->DeclaringClass = FClass;
      p = copy.get();
      TPropInfo& ref = *copy;
      props->Own.push_back(std::move(copy));
      return ref;
    }
  }
  throw EPropertyError(u"Property " + String(name) + u" is not published by an ancestor of " +
                       String(FClass->Name));
}

// The reference stays good for the life of the process; a null class gives an empty list.
const std::vector<PPropInfo>& GetPropList(TClass cls) { return TClassPropsBuilder::Get(cls).List; }

const std::vector<PPropInfo>& GetSortedPropList(TClass cls) { return TClassPropsBuilder::Get(cls).Sorted; }

// Filters by kind into a new vector, in name order or in publishing order.
std::vector<PPropInfo> GetPropList(TClass cls, TTypeKinds kinds, bool sorted) {
  const ClassProps& p = TClassPropsBuilder::Get(cls);
  std::vector<PPropInfo> out;
  for (PPropInfo i : sorted ? p.Sorted : p.List)
    if (kinds.Contains(i->Kind())) out.push_back(i);
  return out;
}

// Returns nullptr for an unknown name. Case is ignored, as in the sort order.
PPropInfo GetPropInfo(TClass cls, StringView name) {
  const std::vector<PPropInfo>& sorted = TClassPropsBuilder::Get(cls).Sorted;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](PPropInfo p, StringView n) { return CompareText(p->Name, n) < 0; });
  // The search gives the first name that is not smaller, which may be a different one or the end,
  // so equality needs its own test.
  if (it != sorted.end() && CompareText((*it)->Name, name) == 0) return *it;
  return nullptr;
}

// A null object gives nullptr here, where FindPropInfo raises an error.
PPropInfo GetPropInfo(const TObject* obj, StringView name) {
  return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}

PPropInfo GetPropInfo(const TObject* obj, StringView name, TTypeKinds kinds) {
  PPropInfo p = GetPropInfo(obj, name);
  return p && kinds.Contains(p->Kind()) ? p : nullptr;
}

bool IsPublishedProp(TClass cls, StringView name) { return GetPropInfo(cls, name) != nullptr; }
bool IsPublishedProp(const TObject* obj, StringView name) { return GetPropInfo(obj, name) != nullptr; }

// The strict look-up behind the by-name functions: an unknown name and a null object both raise
// EPropertyError, so its result is never null.
PPropInfo FindPropInfo(const TObject* obj, StringView name) {
  PPropInfo p = GetPropInfo(obj, name);
  if (!p) throw EPropertyError(Format(u"Property %s does not exist", {String(name)}));
  return p;
}

TTypeKind PropType(const TObject* obj, StringView name) { return FindPropInfo(obj, name)->Kind(); }

bool PropIsType(const TObject* obj, StringView name, TTypeKind kind) { return PropType(obj, name) == kind; }

// The fixed answers come first; otherwise the class's own function decides, and a property without
// one counts as stored.
bool IsStoredProp(const TObject* obj, PPropInfo prop) {
  switch (prop->StoredKind) {
    case skStoredAlways: return true;
    case skStoredNever: return false;
    default: return prop->StoredProc ? prop->StoredProc(obj) : true;
  }
}

// ---------------------------------------------------------------------------------------
// Generic access.

namespace {

[[noreturn]] void BadKind(PPropInfo prop) {
  throw EPropertyError(Format(u"Invalid property type: %s", {prop->PropType->Name}));
}
[[noreturn]] void ReadOnly(PPropInfo prop) {
  throw EPropertyError(Format(u"Property %s is read-only", {prop->Name}));
}
// Tests against AccessClass, not DeclaringClass. A descriptor republished by a descendant
// therefore still works on an object of the ancestor that supplied its accessors.
void CheckInstance(const TObject* obj, PPropInfo prop) {
  if (!obj) throw EPropertyError(u"Invalid property value");
  if (!obj->InheritsFrom(prop->AccessClass))
    throw EPropertyError(Format(u"Property %s does not exist", {prop->Name}));
}

// Goes by name, so an alias of TDateTime under another name is treated as an ordinary float.
bool IsDateType(PTypeInfo t) {
  return t->Kind == tkFloat && (SameText(t->Name, u"TDateTime") || SameText(t->Name, u"TDate") ||
                                SameText(t->Name, u"TTime"));
}

}  // namespace

// An object property reads as the handle of its object, or 0 when it is empty; SetOrdProp accepts
// the same form.
Int64 GetOrdProp(const TObject* obj, PPropInfo prop) {
  CheckInstance(obj, prop);
  if (prop->GetOrd) return prop->GetOrd(obj);
  if (prop->GetObj) {
    TObject* o = prop->GetObj(obj);
    return o ? o->Handle() : 0;
  }
  BadKind(prop);
}

// Object properties take a handle and continue in SetObjectProp, which checks the class and the
// setter. For the others, a missing getter means the wrong kind and a missing setter means
// read-only, so the getter must be tested first.
void SetOrdProp(TObject* obj, PPropInfo prop, Int64 value) {
  CheckInstance(obj, prop);
  if (prop->GetObj) {
    TObject* o = nullptr;
    if (value != 0) {
      // A handle has 32 bits. Without this test the cast would drop the upper bits, and
      // 0x100000005 would pass as handle 5.
      if (value < 0 || value > 0xFFFFFFFFLL) throw EInvalidCast(u"Invalid class typecast");
      o = TObject::FromHandle(static_cast<THandle32>(value));
      if (!o) throw EInvalidCast(u"Object reference " + IntToStr(value) + u" is no longer valid");
    }
    SetObjectProp(obj, prop, o);
    return;
  }
  if (!prop->GetOrd) BadKind(prop);
  if (!prop->SetOrd) ReadOnly(prop);
  // Narrow types raise an error, while 32-bit ones wrap: 4294967295 becomes -1 in an otSLong
  // property, and -1 becomes 4294967295 in an otULong one. Sets and 64-bit integers reach the
  // setter unchanged.
  PTypeInfo t = prop->PropType;
  // Enumerations stay within their members; integers and chars within their range.
  if (t->Kind == tkEnumeration || t->Kind == tkChar || t->Kind == tkWChar ||
      (t->Kind == tkInteger && t->OrdType != otSLong && t->OrdType != otULong)) {
    if (value < t->MinValue || value > t->MaxValue) throw ERangeError(u"Range check error");
  } else if (t->Kind == tkInteger) {
    // 32-bit properties keep the low 32 bits, as an integer assignment does.
    value = t->OrdType == otULong ? static_cast<Int64>(static_cast<LongWord>(value))
                                  : static_cast<Int64>(static_cast<Integer>(value));
  }
  prop->SetOrd(obj, value);
}

Extended GetFloatProp(const TObject* obj, PPropInfo prop) {
  CheckInstance(obj, prop);
  if (!prop->GetFloat) BadKind(prop);
  return prop->GetFloat(obj);
}

// The value is passed on without a range check or rounding here.
void SetFloatProp(TObject* obj, PPropInfo prop, Extended value) {
  CheckInstance(obj, prop);
  if (!prop->GetFloat) BadKind(prop);
  if (!prop->SetFloat) ReadOnly(prop);
  prop->SetFloat(obj, value);
}

String GetStrProp(const TObject* obj, PPropInfo prop) {
  CheckInstance(obj, prop);
  if (!prop->GetStr) BadKind(prop);
  return prop->GetStr(obj);
}

void SetStrProp(TObject* obj, PPropInfo prop, const String& value) {
  CheckInstance(obj, prop);
  if (!prop->GetStr) BadKind(prop);
  if (!prop->SetStr) ReadOnly(prop);
  prop->SetStr(obj, value);
}

// Both string forms use the same accessors, so these merely forward.
String GetWideStrProp(const TObject* obj, PPropInfo prop) { return GetStrProp(obj, prop); }
void SetWideStrProp(TObject* obj, PPropInfo prop, const String& value) { SetStrProp(obj, prop, value); }

Variant GetVariantProp(const TObject* obj, PPropInfo prop) {
  CheckInstance(obj, prop);
  if (!prop->GetVar) BadKind(prop);
  return prop->GetVar(obj);
}

void SetVariantProp(TObject* obj, PPropInfo prop, const Variant& value) {
  CheckInstance(obj, prop);
  if (!prop->GetVar) BadKind(prop);
  if (!prop->SetVar) ReadOnly(prop);
  prop->SetVar(obj, value);
}

// An object that is not of minClass gives nullptr and no error, so the caller cannot tell it from
// an empty property. A null minClass accepts any object.
TObject* GetObjectProp(const TObject* obj, PPropInfo prop, TClass minClass) {
  CheckInstance(obj, prop);
  if (!prop->GetObj) BadKind(prop);
  TObject* o = prop->GetObj(obj);
  if (o && minClass && !o->InheritsFrom(minClass)) return nullptr;
  return o;
}

void SetObjectProp(TObject* obj, PPropInfo prop, TObject* value) {
  CheckInstance(obj, prop);
  if (!prop->GetObj) BadKind(prop);
  if (!prop->SetObj) ReadOnly(prop);
  // nullptr is allowed and skips the class test, which is how a reference is cleared.
  if (value && !value->InheritsFrom(prop->PropType->ClassType))
    throw EPropertyError(u"Invalid property value");
  prop->SetObj(obj, value);
}

TClass GetObjectPropClass(PPropInfo prop) {
  if (prop->Kind() != tkClass) BadKind(prop);
  return prop->PropType->ClassType;
}

TMethod GetMethodProp(const TObject* obj, PPropInfo prop) {
  CheckInstance(obj, prop);
  if (!prop->GetMethod) BadKind(prop);
  return prop->GetMethod(obj);
}

// The signature in the type descriptor is not compared with the value, so the caller must supply a
// method that fits.
void SetMethodProp(TObject* obj, PPropInfo prop, const TMethod& value) {
  CheckInstance(obj, prop);
  if (!prop->GetMethod) BadKind(prop);
  if (!prop->SetMethod) ReadOnly(prop);
  prop->SetMethod(obj, value);
}

// A type that is not an enumeration gives the number as text, and a value out of range gives an
// empty string, which SetToString relies on. EnumNames must hold a name for each value from
// MinValue to MaxValue.
String GetEnumName(PTypeInfo type, Integer value) {
  if (!type || type->Kind != tkEnumeration) return IntToStr(value);
  if (value < type->MinValue || value > type->MaxValue) return String();
  return type->EnumNames[static_cast<size_t>(value - type->MinValue)];
}

// Returns -1 both for an unknown name and for a type that is not an enumeration. Case is ignored
// and the first match wins.
Integer GetEnumValue(PTypeInfo type, StringView name) {
  if (!type || type->Kind != tkEnumeration) return -1;
  for (size_t i = 0; i < type->EnumNames.size(); ++i)
    if (SameText(type->EnumNames[i], name)) return static_cast<Integer>(type->MinValue + static_cast<Int64>(i));
  return -1;
}

// Bit n stands for the member with ordinal n. For members a, b, c the value 5 has bits 0 and 2 set
// and gives "a,c", or "[a,c]" with brackets. A bit without a name is written as its number.
String SetToString(PTypeInfo setType, Int64 value, bool brackets) {
  String out;
  PTypeInfo comp = setType ? setType->CompType : nullptr;
  for (int bit = 0; bit < 64; ++bit) {
    if (!(static_cast<UInt64>(value) & (UInt64(1) << bit))) continue;
    if (!out.empty()) out += u',';
    String n = comp ? GetEnumName(comp, bit) : String();
    out += n.empty() ? IntToStr(bit) : n;
  }
  return brackets ? u"[" + out + u"]" : out;
}

// The reverse of SetToString, with brackets optional and spaces ignored. For members a, b, c the
// text "[a, c]" sets bits 0 and 2 and returns 5. Empty parts are skipped, so "" and "[]" give 0.
Int64 StringToSet(PTypeInfo setType, StringView value) {
  String s = Trim(value);
  if (!s.empty() && s.front() == u'[') s.erase(0, 1);
  if (!s.empty() && s.back() == u']') s.pop_back();
  UInt64 bits = 0;
  PTypeInfo comp = setType ? setType->CompType : nullptr;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(u',', start);
    if (comma == String::npos) comma = s.size();
    String name = Trim(StringView(s).substr(start, comma - start));
    if (!name.empty()) {
      Integer v = comp ? GetEnumValue(comp, name) : -1;
      // Without an element type no name can be resolved, and an ordinal above 63 has no bit in the
      // result; both raise the same error as an unknown name.
      if (v < 0 || v > 63) throw EPropertyConvertError(Format(u"Invalid property element: %s", {name}));
      bits |= UInt64(1) << v;
    }
    // Steps past the comma. After the last part, start is one more than the length, which ends the
    // loop.
    start = comma + 1;
  }
  return static_cast<Int64>(bits);
}

String GetEnumProp(const TObject* obj, PPropInfo prop) {
  Int64 v = GetOrdProp(obj, prop);
  return GetEnumName(prop->PropType, static_cast<Integer>(v));
}

// Accepts member names only, whereas SetPropValue also takes a number written as text. The name is
// resolved before the object is checked.
void SetEnumProp(TObject* obj, PPropInfo prop, StringView value) {
  Integer v = GetEnumValue(prop->PropType, value);
  if (v < 0) throw EPropertyConvertError(Format(u"Invalid enumeration value: %s", {String(value)}));
  SetOrdProp(obj, prop, v);
}

// The kind is tested here because GetOrdProp would also accept other ordinal properties.
String GetSetProp(const TObject* obj, PPropInfo prop, bool brackets) {
  if (prop->Kind() != tkSet) BadKind(prop);
  return SetToString(prop->PropType, GetOrdProp(obj, prop), brackets);
}

void SetSetProp(TObject* obj, PPropInfo prop, StringView value) {
  if (prop->Kind() != tkSet) BadKind(prop);
  SetOrdProp(obj, prop, StringToSet(prop->PropType, value));
}

// The property's type picks both the accessor and the form of the Variant. Method properties have
// no Variant form and end in the error for a wrong kind.
Variant GetPropValue(const TObject* obj, PPropInfo prop, bool preferStrings) {
  PTypeInfo t = prop->PropType;
  switch (t->Kind) {
    case tkInteger: {
      Int64 v = GetOrdProp(obj, prop);
      // Unsigned values keep their own type; as a signed integer, 4294967295 would turn into -1.
      if (t->OrdType == otULong) return Variant(static_cast<LongWord>(v));
      return Variant(static_cast<Integer>(v));
    }
    case tkChar:
    case tkWChar:
      return Variant(String(1, static_cast<Char>(GetOrdProp(obj, prop))));
    case tkEnumeration: {
      Int64 v = GetOrdProp(obj, prop);
      // Tested before preferStrings, so a Boolean property gives a Boolean even when names are
      // wanted.
      if (t->IsBoolean()) return Variant(v != 0);
      if (preferStrings) return Variant(GetEnumName(t, static_cast<Integer>(v)));
      return Variant(static_cast<Integer>(v));
    }
    case tkSet: {
      Int64 v = GetOrdProp(obj, prop);
      if (preferStrings) return Variant(SetToString(t, v));
      return Variant(static_cast<Integer>(v));
    }
    case tkInt64: return Variant(GetOrdProp(obj, prop));
    case tkFloat: {
      Extended v = GetFloatProp(obj, prop);
      // Dates are floats too, so they must be picked out before the general case or they would
      // lose their date type.
      if (IsDateType(t)) return Variant::FromDate(static_cast<double>(v));
      if (t->FloatType == ftCurr) return Variant::FromCurrency(static_cast<double>(v));
      return Variant(static_cast<double>(v));
    }
    case tkString: case tkLString: case tkWString: case tkUString:
      return Variant(GetStrProp(obj, prop));
    case tkVariant: return GetVariantProp(obj, prop);
    case tkClass: return Variant::FromObject(GetObjectProp(obj, prop));
    default: BadKind(prop);
  }
}

// Converts the Variant to what the property's type needs and leaves range, class and read-only
// checks to the typed setters.
void SetPropValue(TObject* obj, PPropInfo prop, const Variant& value) {
  PTypeInfo t = prop->PropType;
  switch (t->Kind) {
    case tkInteger: case tkInt64:
      SetOrdProp(obj, prop, value.AsInt64());
      break;
    case tkChar: case tkWChar:
      if (value.IsString()) {
        String s = value.AsString();
        // The first character of a text is used and the rest ignored; an empty text writes
        // character 0.
        SetOrdProp(obj, prop, s.empty() ? 0 : s[0]);
      } else {
        SetOrdProp(obj, prop, value.AsInt64());
      }
      break;
    case tkEnumeration:
      if (t->IsBoolean()) SetOrdProp(obj, prop, value.AsBoolean() ? 1 : 0);
      else if (value.IsString()) {
        String s = value.AsString();
        Integer v = GetEnumValue(t, s);
        Int64 n;
        // A text that is no member name may still be a number: "2" selects the member with ordinal
        // 2. SetOrdProp then checks that it lies in the range of the type.
        if (v < 0 && TryStrToInt64(StringView(s), n)) v = static_cast<Integer>(n);
        if (v < 0) throw EPropertyConvertError(Format(u"Invalid enumeration value: %s", {s}));
        SetOrdProp(obj, prop, v);
      } else {
        SetOrdProp(obj, prop, value.AsInt64());
      }
      break;
    case tkSet:
      if (value.IsString()) SetOrdProp(obj, prop, StringToSet(t, value.AsString()));
      else SetOrdProp(obj, prop, value.AsInt64());
      break;
    case tkFloat:
      SetFloatProp(obj, prop, IsDateType(t) ? value.AsDate() : value.AsDouble());
      break;
    case tkString: case tkLString: case tkWString: case tkUString:
      SetStrProp(obj, prop, value.AsString());
      break;
    case tkVariant:
      SetVariantProp(obj, prop, value);
      break;
    case tkClass:
      SetObjectProp(obj, prop, VarToObject(value, nullptr));
      break;
    default:
      BadKind(prop);
  }
}

// An ordinal property counts as default only if a default was declared, so a value of 0 alone is
// not enough. Strings, objects and methods are at their default when empty. Floats and Variants
// never are.
bool IsDefaultPropValue(const TObject* obj, PPropInfo prop) {
  switch (prop->Kind()) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: case tkInt64:
      return prop->HasDefault && GetOrdProp(obj, prop) == prop->Default;
    case tkString: case tkLString: case tkWString: case tkUString:
      return GetStrProp(obj, prop).empty();
    case tkClass:
      return GetObjectProp(obj, prop) == nullptr;
    case tkMethod:
      return !GetMethodProp(obj, prop).Assigned();
    default:
      return false;
  }
}

// By name.
Int64 GetOrdProp(const TObject* obj, StringView name) { return GetOrdProp(obj, FindPropInfo(obj, name)); }
// These overloads search for the name on each call. Code that uses one property repeatedly can
// fetch the descriptor once with FindPropInfo and keep it.
void SetOrdProp(TObject* obj, StringView name, Int64 value) { SetOrdProp(obj, FindPropInfo(obj, name), value); }
// 64-bit properties share the ordinal accessors, so this is the same path as GetOrdProp.
Int64 GetInt64Prop(const TObject* obj, StringView name) { return GetOrdProp(obj, FindPropInfo(obj, name)); }
void SetInt64Prop(TObject* obj, StringView name, Int64 value) { SetOrdProp(obj, FindPropInfo(obj, name), value); }
Extended GetFloatProp(const TObject* obj, StringView name) { return GetFloatProp(obj, FindPropInfo(obj, name)); }
void SetFloatProp(TObject* obj, StringView name, Extended value) { SetFloatProp(obj, FindPropInfo(obj, name), value); }
String GetStrProp(const TObject* obj, StringView name) { return GetStrProp(obj, FindPropInfo(obj, name)); }
void SetStrProp(TObject* obj, StringView name, const String& value) { SetStrProp(obj, FindPropInfo(obj, name), value); }
Variant GetVariantProp(const TObject* obj, StringView name) { return GetVariantProp(obj, FindPropInfo(obj, name)); }
void SetVariantProp(TObject* obj, StringView name, const Variant& value) {
  SetVariantProp(obj, FindPropInfo(obj, name), value);
}
TObject* GetObjectProp(const TObject* obj, StringView name, TClass minClass) {
  return GetObjectProp(obj, FindPropInfo(obj, name), minClass);
}
void SetObjectProp(TObject* obj, StringView name, TObject* value) { SetObjectProp(obj, FindPropInfo(obj, name), value); }
TMethod GetMethodProp(const TObject* obj, StringView name) { return GetMethodProp(obj, FindPropInfo(obj, name)); }
void SetMethodProp(TObject* obj, StringView name, const TMethod& value) {
  SetMethodProp(obj, FindPropInfo(obj, name), value);
}
String GetEnumProp(const TObject* obj, StringView name) { return GetEnumProp(obj, FindPropInfo(obj, name)); }
void SetEnumProp(TObject* obj, StringView name, StringView value) { SetEnumProp(obj, FindPropInfo(obj, name), value); }
String GetSetProp(const TObject* obj, StringView name, bool brackets) {
  return GetSetProp(obj, FindPropInfo(obj, name), brackets);
}
void SetSetProp(TObject* obj, StringView name, StringView value) { SetSetProp(obj, FindPropInfo(obj, name), value); }
Variant GetPropValue(const TObject* obj, StringView name, bool preferStrings) {
  return GetPropValue(obj, FindPropInfo(obj, name), preferStrings);
}
// The look-up comes first, so an unknown name raises its error before the value is converted.
void SetPropValue(TObject* obj, StringView name, const Variant& value) {
  SetPropValue(obj, FindPropInfo(obj, name), value);
}
