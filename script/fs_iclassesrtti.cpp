/*
 * Gives scripts the basic object, list, string, stream, component and XML classes, and holds the
 * object checks that adapter modules share. The constructor declares constants, classes and
 * members and binds the members to CallMethod, GetProp and SetProp, which choose a branch by
 * declaring class and then by upper-case name. Scripts hold objects as integer handles:
 * fsObjectValue turns a handle back into a live object of the wanted class, and ObjectToVar makes
 * the value that goes out. Lists that do not own their items keep the script's integer itself, so
 * ListRef and ListVar must be used as a pair.
 */
#include "script/fs_iclassesrtti.h"

#include <algorithm>
#include <climits>

#include "platform/classes/Classes.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_xml.h"

// ---------------------------------------------------------------------------------------
// Argument helpers shared by the adapter modules.

namespace {

// Names an argument for error texts: its declared name if the index is in range and the name is
// not empty, otherwise its position counted from one, so index 0 reads "argument 1".
String ArgName(TfsMethodHelper* Caller, Integer Index) {
  if (Index >= 0 && Index < Caller->Count()) {
    const String& n = Caller->Params(Index)->Name();
    if (!n.empty()) return n;
  }
  return u"argument " + IntToStr(Index + 1);
}

}  // namespace

// Turns a script value into an object or raises EInvalidCast with Name in the text. Empty, Null
// and 0 all mean nil, which comes back as a null pointer unless Required is set. Any other value
// must be the handle of a live object of Cls or a descendant; a null Cls accepts every class.
TObject* fsObjectValue(const Variant& Value, TClass Cls, const String& Name, bool Required) {
  const String expected = String(Cls ? Cls->Name : u"TObject");
  if (Value.IsEmpty() || Value.IsNull()) {
    if (Required) throw EInvalidCast(Name + u" must be a " + expected + u", not nil");
    return nullptr;
  }
  Int64 h = 0;
  // A failed conversion is raised anew as EInvalidCast, so that the message tells which argument
  // was wrong and which class was expected.
  try {
    h = Value.AsInt64();
  } catch (const Exception&) {
    throw EInvalidCast(Name + u" must be a " + expected + u", not " + VarToStr(Value));
  }
  if (h == 0) {
    if (Required) throw EInvalidCast(Name + u" must be a " + expected + u", not nil");
    return nullptr;
  }
  // The range is tested before the cast because the cast drops the high bits: 4294967301 would
  // become 5 and might find an unrelated object. Negative numbers are refused for the same reason.
  TObject* o = (h > 0 && h <= 0xFFFFFFFFLL) ? TObject::FromHandle(static_cast<THandle32>(h)) : nullptr;
  if (!o)
    throw EInvalidCast(Name + u" must be a " + expected + u": object reference " + IntToStr(h) +
                       u" is no longer valid");
  if (Cls && !o->InheritsFrom(Cls))
    throw EInvalidCast(Name + u" must be a " + expected + u", not a " + o->ClassName());
  return o;
}

TObject* fsObjectArg(TfsMethodHelper* Caller, Integer Index, TClass Cls, bool Required) {
  return fsObjectValue(Caller->GetVParam(Index), Cls, ArgName(Caller, Index), Required);
}

// Tests for null alone and returns the same pointer, so it can stand inside an expression.
// ClassType serves only the message and may be null.
TObject* fsCheckInstance(TObject* Instance, TClass ClassType, const String& Name) {
  if (!Instance)
    throw EInvalidOperation(String(ClassType ? ClassType->Name : u"TObject") + u"." + Name +
                            u" called on nil");
  return Instance;
}

Variant fsConstructed(TObject* Obj) { return ObjectToVar(Obj); }

// Builds the class the script named, taken from CreateClass or, when that is null, from ClassRef.
// A constructor declared once on a base class can thus make its descendants too.
TObject* fsCreateNamed(TfsMethodHelper* Caller, TComponent* Owner) {
  TClass cls = Caller->CreateClass() ? Caller->CreateClass() : Caller->ClassRef();
  // TObject is built directly and the owner is dropped; other classes receive it through Create.
  if (cls == TObject::StaticClass()) return new TObject;
  return cls->Create(Owner);
}

namespace fs_iclassesrtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {

// Reads argument i, counted from 0, as an Integer; the next two do the same for an Int64 and for
// text.
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }
Int64 L(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInt64(); }
String S(TfsMethodHelper* c, Integer i) { return VarToStr(c->GetVParam(i)); }

// A stored reference: the script's integer kept as it is (nil is 0).
void* RefPtr(const Variant& v) {
  if (v.IsEmpty() || v.IsNull()) return nullptr;
  // The integer is merely carried in pointer form and not looked up as a handle, so the result
  // must not be dereferenced.
  return reinterpret_cast<void*>(static_cast<intptr_t>(v.AsInt64()));
}
// The way back from RefPtr: the pointer's number becomes a script integer again.
Variant RefVar(const void* p) {
  const Int64 v = static_cast<Int64>(reinterpret_cast<intptr_t>(p));
  // A number that fits goes back as an Integer and a larger one as an Int64: 5 stays an Integer,
  // while 3000000000 does not fit.
  if (v >= INT_MIN && v <= INT_MAX) return Variant(static_cast<Integer>(v));
  return Variant(v);
}
Variant Int64Var(Int64 v) { return Variant(v); }

// Lists that own their objects free them: those take real objects (checked), the others keep
// the script's integers.
bool OwnsObjects(const TObject* list) {
  if (auto* sl = dynamic_cast<const TStringList*>(list)) return sl->OwnsObjects();
  if (auto* ol = dynamic_cast<const TObjectList*>(list)) return ol->OwnsObjects();
  // Any other kind of list counts as not owning its items.
  return false;
}
// Prepares a script value for storing in the list. Nil is allowed for both kinds of list, since
// the object is not required. What gets stored differs between the kinds, so an item must be read
// back through ListVar.
void* ListRef(const TObject* list, const Variant& v, const String& name) {
  if (OwnsObjects(list)) return fsObjectValue(v, TObject::StaticClass(), name, false);
  return RefPtr(v);
}
// Undoes ListRef. The cast to TObject is valid because an owning list holds real objects; for
// other lists the pointer is just the script's number and must not be touched as an object.
Variant ListVar(const TObject* list, const void* p) {
  if (OwnsObjects(list)) return ObjectToVar(static_cast<const TObject*>(p));
  return RefVar(p);
}

TObject* CreateNamed(TfsMethodHelper* c, TComponent* owner = nullptr) { return fsCreateNamed(c, owner); }

// Limits a script's count to 0..INT_MAX so that the cast keeps its value: -1 becomes 0 and
// 3000000000 becomes 2147483647.
Integer CheckedCount(Int64 n) {
  return static_cast<Integer>(std::clamp<Int64>(n, 0, INT_MAX));
}

// Serves Read(var Buffer; Count): the data goes back through parameter 0 and the number of bytes
// read is the result. Each byte becomes one character with a code from 0 to 255, the form
// StreamWrite accepts.
Variant StreamRead(TStream* s, TfsMethodHelper* c) {
  Int64 count = CheckedCount(L(c, 1));
  // Never more than what remains, so a huge Count allocates nothing beyond the stream.
  const Int64 remaining = std::max<Int64>(0, s->Size() - s->Position());
  count = std::min(count, remaining);
  std::string bytes(static_cast<size_t>(count), '\0');
  // The stream may deliver less than was asked for, so the loop below copies n bytes and not
  // count.
  const Int64 n = count > 0 ? s->Read(bytes.data(), count) : 0;
  String buf;
  buf.reserve(static_cast<size_t>(n));
  // Where char is signed, the byte FF would widen to the character FFFF; going through unsigned
  // char keeps it at 255.
  for (Int64 i = 0; i < n; ++i) buf.push_back(static_cast<Char>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)])));
  // The buffer is written back even when nothing was read, so the script's variable then becomes
  // an empty string.
  c->SetVParam(0, Variant(buf));
  return Variant(static_cast<Integer>(n));
}

// Serves Write(Buffer; Count), taking each character as one byte, and returns the number of bytes
// the stream took.
Variant StreamWrite(TStream* s, TfsMethodHelper* c) {
  const String buf = S(c, 0);
  // Count cannot reach past the text: a Count of 10 with a buffer of 3 characters writes 3 bytes.
  const Int64 count = std::min<Int64>(CheckedCount(L(c, 1)), static_cast<Int64>(buf.size()));
  std::string bytes(static_cast<size_t>(count), '\0');
  // All characters are converted before the write, so one above 255 raises while the stream is
  // still unchanged. The message counts characters from 1.
  for (Int64 i = 0; i < count; ++i) {
    const Char ch = buf[static_cast<size_t>(i)];
    if (ch > 255)
      throw EConvertError(Format(u"Character %d of the buffer (code %d) does not fit in a byte",
                                 {static_cast<Integer>(i + 1), static_cast<Integer>(ch)}));
    bytes[static_cast<size_t>(i)] = static_cast<char>(ch);
  }
  const Int64 n = count > 0 ? s->Write(bytes.data(), count) : 0;
  return Variant(static_cast<Integer>(n));
}

Word OriginArg(TfsMethodHelper* c, Integer i) {
  const Integer o = I(c, i);
  // Tested before the narrowing to Word, which would turn 65536 into 0 and so into a seek from the
  // beginning.
  if (o < soFromBeginning || o > soFromEnd) throw EStreamError(Format(u"Invalid seek origin %d", {o}));
  return static_cast<Word>(o);
}

TDuplicates DuplicatesOf(const Variant& v) {
  const Integer d = v.AsInteger();
  // A script can pass any integer here, so it is held between the first and last members before it
  // becomes the enumeration; this relies on their values being consecutive.
  if (d < dupIgnore || d > dupError) throw ERangeError(Format(u"Invalid TDuplicates value %d", {d}));
  return static_cast<TDuplicates>(d);
}

}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // This lambda serves constructors and methods, and indexed properties as well: those reach
  // CallMethod under names such as ITEMS.GET and ITEMS.SET.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  auto set = [this](TObject* i, TClass c, const String& n, const Variant& v) { SetProp(i, c, n, v); };
  TfsScript* s = AScript;

  // The file modes and seek origins take their values from the library's own constants, so what a
  // script passes to TFileStream.Create or Seek means the same on both sides.
  s->AddConst(u"fmCreate", u"Integer", Variant(Integer(fmCreate)));
  s->AddConst(u"fmOpenRead", u"Integer", Variant(Integer(fmOpenRead)));
  s->AddConst(u"fmOpenWrite", u"Integer", Variant(Integer(fmOpenWrite)));
  s->AddConst(u"fmOpenReadWrite", u"Integer", Variant(Integer(fmOpenReadWrite)));
  s->AddConst(u"fmShareExclusive", u"Integer", Variant(Integer(fmShareExclusive)));
  s->AddConst(u"fmShareDenyWrite", u"Integer", Variant(Integer(fmShareDenyWrite)));
  s->AddConst(u"fmShareDenyNone", u"Integer", Variant(Integer(fmShareDenyNone)));
  s->AddConst(u"soFromBeginning", u"Integer", Variant(Integer(soFromBeginning)));
  s->AddConst(u"soFromCurrent", u"Integer", Variant(Integer(soFromCurrent)));
  s->AddConst(u"soFromEnd", u"Integer", Variant(Integer(soFromEnd)));

  s->AddEnum(u"TDuplicates", u"dupIgnore, dupAccept, dupError");
  s->AddEnum(u"TPrinterOrientation", u"poPortrait, poLandscape");

  // The root has an empty ancestor name. The classes that follow each come after the ancestor they
  // name.
  if (TfsClassVariable* c = s->AddClass(TObject::StaticClass(), String())) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"procedure Free", call);
    c->AddMethod(u"function ClassName: String", call);
  }
  if (TfsClassVariable* c = s->AddClass(TPersistent::StaticClass(), u"TObject")) {
    c->AddMethod(u"procedure Assign(Source: TPersistent)", call);
  }
  s->AddClass(TCollectionItem::StaticClass(), u"TPersistent");
  if (TfsClassVariable* c = s->AddClass(TCollection::StaticClass(), u"TPersistent")) {
    c->AddMethod(u"procedure Clear", call);
    // Without a setter the property is for reading, and SetProp has no branch for it.
    c->AddProperty(u"Count", u"Integer", get);
    // The closing true goes with indexed properties that CallMethod answers for reading alone:
    // there is an ITEMS.GET for this class but no ITEMS.SET.
    c->AddDefaultProperty(u"Items", u"Integer", u"TCollectionItem", call, true);
  }
  if (TfsClassVariable* c = s->AddClass(TList::StaticClass(), u"TObject")) {
    c->AddMethod(u"function Add(Item: TObject): Integer", call);
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure Delete(Index: Integer)", call);
    c->AddMethod(u"function IndexOf(Item: TObject): Integer", call);
    c->AddMethod(u"procedure Insert(Index: Integer; Item: TObject)", call);
    c->AddMethod(u"function Remove(Item: TObject): Integer", call);
    c->AddProperty(u"Count", u"Integer", get);
    c->AddDefaultProperty(u"Items", u"Integer", u"TObject", call);
  }
  if (TfsClassVariable* c = s->AddClass(TStrings::StaticClass(), u"TPersistent")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"function Add(const S: string): Integer", call);
    c->AddMethod(u"function AddObject(const S: string; AObject: TObject): Integer", call);
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure Delete(Index: Integer)", call);
    c->AddMethod(u"function IndexOf(const S: string): Integer", call);
    c->AddMethod(u"function IndexOfName(const Name: string): Integer", call);
    c->AddMethod(u"function IndexOfObject(AObject: TObject): Integer", call);
    c->AddMethod(u"procedure Insert(Index: Integer; const S: string)", call);
    c->AddMethod(u"procedure InsertObject(Index: Integer; const S: string; AObject: TObject)", call);
    c->AddMethod(u"procedure LoadFromFile(const FileName: string)", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    c->AddMethod(u"procedure SaveToFile(const FileName: string)", call);
    c->AddMethod(u"procedure Move(CurIndex, NewIndex: Integer)", call);
    c->AddMethod(u"procedure SaveToStream(Stream: TStream)", call);
    c->AddProperty(u"CommaText", u"string", get, set);
    c->AddProperty(u"Count", u"Integer", get);
    c->AddIndexProperty(u"Names", u"Integer", u"string", call, true);
    c->AddIndexProperty(u"Objects", u"Integer", u"TObject", call);
    c->AddIndexProperty(u"Values", u"String", u"string", call);
    c->AddDefaultProperty(u"Strings", u"Integer", u"string", call);
    c->AddProperty(u"Text", u"string", get, set);
  }
  if (TfsClassVariable* c = s->AddClass(TStringList::StaticClass(), u"TStrings")) {
    c->AddMethod(u"function Find(s: String; var Index: Integer): Boolean", call);
    c->AddMethod(u"procedure Sort", call);
    c->AddProperty(u"Duplicates", u"TDuplicates", get, set);
    c->AddProperty(u"Sorted", u"Boolean", get, set);
  }
  if (TfsClassVariable* c = s->AddClass(TStream::StaticClass(), u"TObject")) {
    c->AddMethod(u"function Read(var Buffer: string; Count: Longint): Longint", call);
    c->AddMethod(u"function Write(Buffer: string; Count: Longint): Longint", call);
    c->AddMethod(u"function Seek(Offset: Longint; Origin: Word): Longint", call);
    c->AddMethod(u"function CopyFrom(Source: TStream; Count: Longint): Longint", call);
    c->AddProperty(u"Position", u"Longint", get, set);
    c->AddProperty(u"Size", u"Longint", get);
  }
  if (TfsClassVariable* c = s->AddClass(TFileStream::StaticClass(), u"TStream")) {
    // A file stream needs a constructor of its own because it takes a file name and a mode.
    c->AddConstructor(u"constructor Create(Filename: String; Mode: Word)", call);
  }
  if (TfsClassVariable* c = s->AddClass(TMemoryStream::StaticClass(), u"TStream")) {
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    c->AddMethod(u"procedure LoadFromFile(Filename: String)", call);
    c->AddMethod(u"procedure SaveToStream(Stream: TStream)", call);
    c->AddMethod(u"procedure SaveToFile(Filename: String)", call);
  }
  if (TfsClassVariable* c = s->AddClass(TComponent::StaticClass(), u"TPersistent")) {
    c->AddConstructor(u"constructor Create(AOwner: TComponent)", call);
    c->AddProperty(u"Owner", u"TComponent", get);
  }
  if (TfsClassVariable* c = s->AddClass(TfsXMLItem::StaticClass(), u"TObject")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"procedure AddItem(Item: TfsXMLItem)", call);
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure InsertItem(Index: Integer; Item: TfsXMLItem)", call);
    c->AddMethod(u"function Add: TfsXMLItem", call);
    c->AddMethod(u"function Find(const Name: String): Integer", call);
    c->AddMethod(u"function FindItem(const Name: String): TfsXMLItem", call);
    c->AddMethod(u"function Root: TfsXMLItem", call);
    c->AddProperty(u"Data", u"Integer", get, set);
    c->AddProperty(u"Count", u"Integer", get);
    c->AddDefaultProperty(u"Items", u"Integer", u"TfsXMLItem", call, true);
    c->AddIndexProperty(u"Prop", u"String", u"String", call);
    c->AddProperty(u"Name", u"String", get, set);
    c->AddProperty(u"Parent", u"TfsXMLItem", get);
    c->AddProperty(u"Text", u"String", get, set);
  }
  if (TfsClassVariable* c = s->AddClass(TfsXMLDocument::StaticClass(), u"TObject")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"procedure SaveToStream(Stream: TStream)", call);
    c->AddMethod(u"procedure LoadFromStream(Stream: TStream)", call);
    c->AddMethod(u"procedure SaveToFile(const FileName: String)", call);
    c->AddMethod(u"procedure LoadFromFile(const FileName: String)", call);
    c->AddProperty(u"Root", u"TfsXMLItem", get);
  }
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  // Procedures, and names that no branch knows, return this 0.
  Variant Result(0);
  // The instance is fetched on demand because a constructor runs without one; calling self() for
  // Create would raise.
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, m); };

  if (ClassType == TObject::StaticClass()) {
    if (m == u"CREATE") {
      Result = fsConstructed(CreateNamed(c));
    } else if (m == u"FREE") {
      // Since self() checks first, Free on nil raises here instead of doing nothing.
      delete self();
    } else if (m == u"CLASSNAME") {
      Result = Variant(self()->ClassName());
    }
  } else if (ClassType == TPersistent::StaticClass()) {
    if (m == u"ASSIGN") {
      // A string list is persistent to scripts, so it is a legal source and target too.
      TObject* src = fsObjectArg(c, 0, nullptr);
      // Two class families are allowed as a source, so the argument is fetched with no class asked
      // for and tested here.
      if (!src->InheritsFrom(TPersistent::StaticClass()) && !src->InheritsFrom(TStrings::StaticClass()))
        throw EInvalidCast(u"Source must be a TPersistent, not a " + src->ClassName());
      // The source has been checked by now, so a bad source is reported before a nil target.
      AssignObject(self(), src);
    }
  } else if (ClassType == TCollection::StaticClass()) {
    // The instance is checked before the name is looked at, so even an unknown name raises on nil.
    auto* col = static_cast<TCollection*>(self());
    if (m == u"CLEAR") col->Clear();
    else if (m == u"ITEMS.GET") Result = ObjectToVar(col->Items(I(c, 0)));
  } else if (ClassType == TList::StaticClass()) {
    auto* l = static_cast<TList*>(self());
    // Items to be stored pass through ListRef in Add, Insert and Items.Set, because an owning list
    // must receive real objects and not the script's numbers.
    if (m == u"ADD") Result = Variant(l->Add(ListRef(l, c->GetVParam(0), u"Item")));
    else if (m == u"CLEAR") l->Clear();
    else if (m == u"DELETE") l->Delete(I(c, 0));
    else if (m == u"INDEXOF") Result = Variant(l->IndexOf(RefPtr(c->GetVParam(0))));
    else if (m == u"INSERT") l->Insert(I(c, 0), ListRef(l, c->GetVParam(1), u"Item"));
    else if (m == u"REMOVE") Result = Variant(l->Remove(RefPtr(c->GetVParam(0))));
    else if (m == u"ITEMS.GET") Result = ListVar(l, l->Items(I(c, 0)));
    else if (m == u"ITEMS.SET") l->SetItems(I(c, 0), ListRef(l, c->GetVParam(1), u"Item"));
  } else if (ClassType == TStrings::StaticClass()) {
    // Must come before self(), as no instance exists yet. CreateNamed builds the class the script
    // named, which may be a descendant such as TStringList.
    if (m == u"CREATE") return fsConstructed(CreateNamed(c));
    auto* sl = static_cast<TStrings*>(self());
    // Objects attached to strings follow the rule for list items, so unless the list owns them the
    // pointer is only the script's number and is good for storing, not for use.
    auto obj = [&](Integer i) { return static_cast<TObject*>(ListRef(sl, c->GetVParam(i), u"AObject")); };
    if (m == u"ADD") Result = Variant(sl->Add(S(c, 0)));
    else if (m == u"ADDOBJECT") Result = Variant(sl->AddObject(S(c, 0), obj(1)));
    else if (m == u"CLEAR") sl->Clear();
    else if (m == u"DELETE") sl->Delete(I(c, 0));
    else if (m == u"INDEXOF") Result = Variant(sl->IndexOf(S(c, 0)));
    else if (m == u"INDEXOFNAME") Result = Variant(sl->IndexOfName(S(c, 0)));
    else if (m == u"INDEXOFOBJECT") Result = Variant(sl->IndexOfObject(static_cast<TObject*>(RefPtr(c->GetVParam(0)))));
    else if (m == u"INSERT") sl->Insert(I(c, 0), S(c, 1));
    else if (m == u"INSERTOBJECT") sl->InsertObject(I(c, 0), S(c, 1), obj(2));
    else if (m == u"LOADFROMFILE") sl->LoadFromFile(S(c, 0));
    else if (m == u"LOADFROMSTREAM") sl->LoadFromStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"SAVETOFILE") sl->SaveToFile(S(c, 0));
    else if (m == u"MOVE") sl->Move(I(c, 0), I(c, 1));
    else if (m == u"SAVETOSTREAM") sl->SaveToStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"NAMES.GET") {
      const Integer i = I(c, 0);
      // The index is checked before Names is asked: with 3 strings, 0 to 2 pass and 3 raises.
      if (i < 0 || i >= sl->Count()) throw EStringListError(Format(u"List index out of bounds (%d)", {i}));
      Result = Variant(sl->Names(i));
    } else if (m == u"OBJECTS.GET") Result = ListVar(sl, sl->Objects(I(c, 0)));
    else if (m == u"OBJECTS.SET") sl->SetObjects(I(c, 0), obj(1));
    else if (m == u"VALUES.GET") Result = Variant(sl->Values(S(c, 0)));
    else if (m == u"VALUES.SET") sl->SetValues(S(c, 0), S(c, 1));
    else if (m == u"STRINGS.GET") Result = Variant(sl->Strings(I(c, 0)));
    else if (m == u"STRINGS.SET") sl->SetStrings(I(c, 0), S(c, 1));
  } else if (ClassType == TStringList::StaticClass()) {
    auto* sl = static_cast<TStringList*>(self());
    if (m == u"FIND") {
      Integer index = 0;
      const bool found = sl->Find(S(c, 0), index);
      // Find has two results: the position goes back through the var parameter, whether or not the
      // string was found, and the Boolean is the function's result.
      c->SetVParam(1, Variant(index));
      Result = Variant(found);
    } else if (m == u"SORT") {
      sl->Sort();
    }
  } else if (ClassType == TStream::StaticClass()) {
    auto* st = static_cast<TStream*>(self());
    // Read and Write return counts already held within an Integer; Seek and CopyFrom go back as
    // Int64, since a stream can be longer than that.
    if (m == u"READ") Result = StreamRead(st, c);
    else if (m == u"WRITE") Result = StreamWrite(st, c);
    else if (m == u"SEEK") Result = Int64Var(st->Seek(L(c, 0), OriginArg(c, 1)));
    else if (m == u"COPYFROM") Result = Int64Var(st->CopyFrom(fsObjectArgAs<TStream>(c, 0), L(c, 1)));
  } else if (ClassType == TFileStream::StaticClass()) {
    if (m == u"CREATE") {
      const Integer mode = I(c, 1);
      // Checked before the cast to Word, which would quietly turn 65536 into mode 0.
      if (mode < 0 || mode > 0xFFFF) throw EStreamError(Format(u"Invalid file mode %d", {mode}));
      // Built directly, because the class's general Create takes an owner and has no place for a
      // file name and mode.
      Result = fsConstructed(new TFileStream(S(c, 0), static_cast<Word>(mode)));
    }
  } else if (ClassType == TMemoryStream::StaticClass()) {
    auto* ms = static_cast<TMemoryStream*>(self());
    if (m == u"CLEAR") ms->Clear();
    else if (m == u"LOADFROMSTREAM") {
      TStream* src = fsObjectArgAs<TStream>(c, 0);
      // A stream loaded from itself already has its contents, so nothing is copied and just the
      // position returns to the start.
      if (src != ms) ms->LoadFromStream(src);
      else ms->SetPosition(0);
    } else if (m == u"LOADFROMFILE") ms->LoadFromFile(S(c, 0));
    else if (m == u"SAVETOSTREAM") {
      TStream* dst = fsObjectArgAs<TStream>(c, 0);
      // Saving into itself would write to the stream while it is being read, so it is refused.
      if (dst == ms) throw EStreamError(u"A stream cannot be saved into itself");
      ms->SaveToStream(dst);
    } else if (m == u"SAVETOFILE") ms->SaveToFile(S(c, 0));
  } else if (ClassType == TComponent::StaticClass()) {
    // The owner is not required: Create(nil) is legal and makes a component without one.
    if (m == u"CREATE") Result = fsConstructed(CreateNamed(c, fsObjectArgAs<TComponent>(c, 0, false)));
  } else if (ClassType == TfsXMLItem::StaticClass()) {
    if (m == u"CREATE") {
      TClass cls = c->CreateClass();
      // A plain item, or a call that names no class, is built with new; a descendant goes through
      // CreateNamed. This returns before self(), since there is no instance yet.
      return fsConstructed(!cls || cls == TfsXMLItem::StaticClass() ? new TfsXMLItem : CreateNamed(c));
    }
    auto* x = static_cast<TfsXMLItem*>(self());
    if (m == u"ADDITEM") x->AddItem(fsObjectArgAs<TfsXMLItem>(c, 0));
    else if (m == u"CLEAR") x->Clear();
    else if (m == u"INSERTITEM") {
      const Integer index = I(c, 0);
      TfsXMLItem* item = fsObjectArgAs<TfsXMLItem>(c, 1);
      // An index equal to Count is allowed and means the place after the last item: with 2 items,
      // 0 to 2 pass and 3 raises. The item argument has been checked before this, so its error
      // comes first.
      if (index < 0 || index > x->Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
      x->InsertItem(index, item);
    } else if (m == u"ADD") Result = ObjectToVar(x->Add());
    else if (m == u"FIND") Result = Variant(x->Find(S(c, 0)));
    else if (m == u"FINDITEM") Result = ObjectToVar(x->FindItem(S(c, 0)));
    else if (m == u"ROOT") Result = ObjectToVar(x->Root());
    else if (m == u"ITEMS.GET") Result = ObjectToVar(x->Items(I(c, 0)));
    else if (m == u"PROP.GET") Result = Variant(x->Prop(S(c, 0)));
    else if (m == u"PROP.SET") x->SetProp(S(c, 0), S(c, 1));
  } else if (ClassType == TfsXMLDocument::StaticClass()) {
    // Creation needs no instance, so it is settled before self() is called.
    if (m == u"CREATE") return fsConstructed(new TfsXMLDocument);
    auto* d = static_cast<TfsXMLDocument*>(self());
    if (m == u"SAVETOSTREAM") d->SaveToStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"LOADFROMSTREAM") d->LoadFromStream(fsObjectArgAs<TStream>(c, 0));
    else if (m == u"SAVETOFILE") d->SaveToFile(S(c, 0));
    else if (m == u"LOADFROMFILE") d->LoadFromFile(S(c, 0));
  }
  return Result;
}

// Answers the plain properties; indexed ones go through CallMethod. The class must be the one the
// property was declared on, so Count of a TStringList is found under TStrings.
Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  const String& p = PropName;
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, p); };
  if (ClassType == TCollection::StaticClass()) {
    if (p == u"COUNT") return Variant(static_cast<TCollection*>(self())->Count());
  } else if (ClassType == TList::StaticClass()) {
    if (p == u"COUNT") return Variant(static_cast<TList*>(self())->Count());
  } else if (ClassType == TStrings::StaticClass()) {
    auto* sl = static_cast<TStrings*>(self());
    if (p == u"COMMATEXT") return Variant(sl->CommaText());
    if (p == u"COUNT") return Variant(sl->Count());
    if (p == u"TEXT") return Variant(sl->Text());
  } else if (ClassType == TStringList::StaticClass()) {
    auto* sl = static_cast<TStringList*>(self());
    // The enumeration goes out as its number, the form DuplicatesOf takes back when the property
    // is set.
    if (p == u"DUPLICATES") return Variant(static_cast<Integer>(sl->Duplicates()));
    if (p == u"SORTED") return Variant(sl->Sorted());
  } else if (ClassType == TStream::StaticClass()) {
    auto* st = static_cast<TStream*>(self());
    // Position and size go out as Int64 so that values above 2147483647 are not cut.
    if (p == u"POSITION") return Int64Var(st->Position());
    if (p == u"SIZE") return Int64Var(st->Size());
  } else if (ClassType == TComponent::StaticClass()) {
    if (p == u"OWNER") return ObjectToVar(static_cast<TComponent*>(self())->Owner());
  } else if (ClassType == TfsXMLItem::StaticClass()) {
    auto* x = static_cast<TfsXMLItem*>(self());
    // Data holds a number in pointer form, not an object, so it goes back through RefVar and gives
    // the script the integer it stored.
    if (p == u"DATA") return RefVar(x->Data());
    if (p == u"COUNT") return Variant(x->Count());
    if (p == u"NAME") return Variant(x->Name());
    if (p == u"PARENT") return ObjectToVar(x->Parent());
    if (p == u"TEXT") return Variant(x->Text());
  } else if (ClassType == TfsXMLDocument::StaticClass()) {
    if (p == u"ROOT") return ObjectToVar(static_cast<TfsXMLDocument*>(self())->Root());
  }
  // A class or name without a branch reads as 0 and raises nothing.
  return Variant(0);
}

// The properties declared with a setter have their branches here. Others, such as Count, pass
// through without effect.
void TFunctions::SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
  const String& p = PropName;
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, p); };
  if (ClassType == TStrings::StaticClass()) {
    auto* sl = static_cast<TStrings*>(self());
    if (p == u"COMMATEXT") sl->SetCommaText(VarToStr(Value));
    else if (p == u"TEXT") sl->SetText(VarToStr(Value));
  } else if (ClassType == TStringList::StaticClass()) {
    auto* sl = static_cast<TStringList*>(self());
    // DuplicatesOf raises on a number outside the enumeration before the list is touched, so the
    // old setting stays.
    if (p == u"DUPLICATES") sl->SetDuplicates(DuplicatesOf(Value));
    else if (p == u"SORTED") sl->SetSorted(Value.AsBoolean());
  } else if (ClassType == TStream::StaticClass()) {
    // The value is taken as an Int64, so a position beyond the Integer range can be set as well as
    // read.
    if (p == u"POSITION") static_cast<TStream*>(self())->SetPosition(Value.AsInt64());
  } else if (ClassType == TfsXMLItem::StaticClass()) {
    auto* x = static_cast<TfsXMLItem*>(self());
    // Stores the script's integer as it is, with nil as 0. The item gets no object from this, so
    // Data must not be followed as a pointer.
    if (p == u"DATA") x->SetData(RefPtr(Value));
    else if (p == u"NAME") x->SetName(VarToStr(Value));
    else if (p == u"TEXT") x->SetText(VarToStr(Value));
  }
}

}  // namespace fs_iclassesrtti
