// The template serializer: attribute texts of published properties, element trees of
// components, defined-property data as hexadecimal text, and reference fixups.
#include "report/model/frxXMLSerializer.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "platform/rtl/Checksum.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxFixupItem, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxXMLSerializer, TObject)

namespace {

bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendRef(String& Out, unsigned Code) {
  Out += u"&#";
  Out += IntToStr(static_cast<Int64>(Code));
  Out.push_back(u';');
}

// 8-bit text that holds UTF-8 bytes (old-format memo texts) as a string.
String Utf8FromAnsiChars(const String& S) {
  std::string bytes;
  bytes.reserve(S.size());
  for (Char c : S) {
    if (c > 0xFF) return S;  // not 8-bit text: leave it as it is
    bytes.push_back(static_cast<char>(c));
  }
  return Utf8ToString(bytes);
}

// The value of a property as the serializer compares it with a default or an ancestor.
bool SameName(const String& A, const String& B) { return SameText(A, B); }

TPersistent* AsPersistent(TObject* O) { return ObjectAs<TPersistent>(O); }

// The property of the ancestor matching Prop by name and kind, or nullptr.
PPropInfo AncestorProp(TPersistent* Ancestor, PPropInfo Prop) {
  if (!Ancestor) return nullptr;
  PPropInfo p = GetPropInfo(Ancestor, Prop->Name);
  if (!p || p->Kind() != Prop->Kind()) return nullptr;
  return p;
}

String StringListText(const TStrings* S) {
  String t = S->Text();
  if (t.size() >= 2 && t[t.size() - 2] == u'\r' && t[t.size() - 1] == u'\n') t.resize(t.size() - 2);
  return t;
}

void CheckOrdinalRange(PTypeInfo Type, Int64 Value) {
  if (Type->Kind == tkInt64) return;
  if (Type->Kind == tkSet) {
    const PTypeInfo e = Type->CompType;
    if (!e) return;
    const Int64 bits = e->MaxValue >= 63 ? -1 : ((Int64(1) << (e->MaxValue + 1)) - 1);
    if ((Value & ~bits) != 0) throw EPropertyError(u"Invalid property value");
    return;
  }
  if (Type->MinValue < Type->MaxValue && (Value < Type->MinValue || Value > Type->MaxValue))
    throw EPropertyError(u"Invalid property value");
}

}  // namespace


String frxEscapeAttrText(const String& S) {
  String e = EscapeXMLText(S);
  size_t i = 0;
  const size_t n = e.size();
  auto special = [&](size_t k) {
    const Char c = e[k];
    if (c < 32) return true;
    if (IsHighSurrogate(c)) return !(k + 1 < n && IsLowSurrogate(e[k + 1]));
    if (IsLowSurrogate(c)) return !(k > 0 && IsHighSurrogate(e[k - 1]));
    return false;
  };
  while (i < n && !special(i)) ++i;
  if (i == n) return e;
  String out(e, 0, i);
  for (; i < n; ++i) {
    if (special(i)) AppendRef(out, e[i]);
    else out.push_back(e[i]);
  }
  return out;
}

// ---------------------------------------------------------------------------------------

TfrxXMLSerializer::TfrxXMLSerializer(TStream* Stream) : FStream(Stream) {
  FErrors = std::make_unique<TStringList>();
  FErrors->SetSorted(true);
  FErrors->SetDuplicates(dupIgnore);
}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

void TfrxXMLSerializer::AddError(const String& Text) { FErrors->Add(Text); }

TReader* TfrxXMLSerializer::Reader() {
  if (!FReader) {
    FReaderStream = std::make_unique<TMemoryStream>();
    FReader = std::make_unique<TReader>(FReaderStream.get());
  }
  return FReader.get();
}

PPropInfo TfrxXMLSerializer::FindProp(TObject* Obj, StringView Name) {
  const TClass cls = Obj->ClassType();
  if (!FPropSlots) FPropSlots = std::make_unique<TPropSlot[]>(kPropSlots);
  size_t h = (reinterpret_cast<uintptr_t>(cls) >> 4) ^ (Name.size() * 0x9E37u);
  if (!Name.empty()) h ^= Name[0] * 31u + Name[Name.size() / 2] * 7u + Name.back() * 131u;
  TPropSlot& slot = FPropSlots[(h ^ (h >> 8)) & (kPropSlots - 1)];
  if (slot.Cls == cls && StringView(slot.Name) == Name) return slot.Prop;
  TNameMap& props = FPropCache[cls];
  auto it = props.find(Name);
  PPropInfo p;
  if (it != props.end()) {
    p = it->second;
  } else {
    p = GetPropInfo(Obj, Name);
    props.emplace(String(Name), p);
  }
  slot.Cls = cls;
  slot.Name.assign(Name);
  slot.Prop = p;
  return p;
}

TClass TfrxXMLSerializer::FindClassByName(const String& Name) {
  auto it = FClassCache.find(StringView(Name));
  if (it != FClassCache.end()) return it->second;
  TClass cls = GetClass(Name);
  FClassCache.emplace(Name, cls);
  return cls;
}

// --- writing --------------------------------------------------------------------------

namespace {

// FloatToStr(V) as UTF-16 in Out (at least 48 units); returns its length, or 0 when
// FloatToStr has to make it.
size_t ShortFloatText(Extended V, char16_t* Out) {
  if (V == 0) {
    Out[0] = u'0';
    return 1;
  }
  char digits[20];
  int nd, x;
  if (!ShortestDecimalDigits(static_cast<double>(V), digits, nd, x)) return 0;
  return LayOutFloatDigits(V < 0, digits, nd, x, FormatSettings.DecimalSeparator, Out);
}

// The two outputs of the attribute writer: a String (attribute texts for callers) and the
// UTF-8 bytes of a document. Both take the same pieces; the UTF-8 one converts each piece as
// StringToUtf8 would (pieces always end before an ASCII character, so no surrogate pair is
// split between two of them).
struct TUtf16Out {
  String& S;
  size_t Pos() const { return S.size(); }
  void Ascii(std::string_view A) {
    const size_t at = S.size();
    S.resize(at + A.size());
    for (size_t i = 0; i < A.size(); ++i) S[at + i] = static_cast<unsigned char>(A[i]);
  }
  void Chars(StringView T) { S += T; }
  void Push(char C) { S.push_back(static_cast<unsigned char>(C)); }
  void Hex(const unsigned char* P, size_t N) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    const size_t at = S.size();
    S.resize(at + 2 * N);
    for (size_t i = 0; i < N; ++i) {
      S[at + 2 * i] = kDigits[P[i] >> 4];
      S[at + 2 * i + 1] = kDigits[P[i] & 15];
    }
  }
};

// Writes at a cursor into a string kept at least as long as what is written (growing it
// zero-fills only the new room); Finish cuts it to the length written. The cursor and the end
// of the room are kept as pointers, so that taking room is a compare and an add, and growing
// is out of the way.
struct TUtf8Out {
  std::string& S;
  char* P;
  char* E;
  explicit TUtf8Out(std::string& Bytes) : S(Bytes), P(Bytes.data()), E(Bytes.data() + Bytes.size()) {}
  // Writing on at At (at most Bytes.size()), keeping what is before it.
  TUtf8Out(std::string& Bytes, size_t At) : S(Bytes), P(Bytes.data() + At), E(Bytes.data() + Bytes.size()) {}
  size_t Pos() const { return static_cast<size_t>(P - S.data()); }
  [[gnu::noinline]] void Grow(size_t K) {
    const size_t at = Pos();
    S.resize(std::max(S.size() * 2, at + K + 4096));
    P = S.data() + at;
    E = S.data() + S.size();
  }
  char* Room(size_t K) {
    if (static_cast<size_t>(E - P) < K) Grow(K);
    char* p = P;
    P += K;
    return p;
  }
  void Finish() { S.resize(Pos()); }
  void Ascii(std::string_view A) { std::memcpy(Room(A.size()), A.data(), A.size()); }
  void Blanks(size_t K) { std::memset(Room(K), ' ', K); }
  void Chars(StringView T) {
    // ASCII is copied in one pass; at the first other character the room left is given back
    // and the rest converted.
    const size_t n = T.size();
    char* d = Room(n);
    size_t i = 0;
    for (; i < n && T[i] < 0x80; ++i) d[i] = static_cast<char>(T[i]);
    if (i == n) return;
    P -= n - i;
    Ascii(StringToUtf8(T.substr(i)));
  }
  void Push(char C) { *Room(1) = C; }
  // The decimal digits of V, made in place.
  void Int(Int64 V) {
    constexpr size_t kMost = 20;
    char* d = Room(kMost);
    P = std::to_chars(d, d + kMost, V).ptr;
  }
  void Hex(const unsigned char* Bytes, size_t Count) {
    static const char kDigits[] = "0123456789ABCDEF";
    char* d = Room(2 * Count);
    for (size_t i = 0; i < Count; ++i) {
      d[2 * i] = kDigits[Bytes[i] >> 4];
      d[2 * i + 1] = kDigits[Bytes[i] & 15];
    }
  }
};

template <class TOut>
void PutInt(TOut& Out, Int64 V) {
  if constexpr (std::is_same_v<TOut, TUtf8Out>) {
    Out.Int(V);
  } else {
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, V);
    Out.Ascii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  }
}

template <class TOut>
void PutFloat(TOut& Out, Extended V) {
  // Whole numbers below 10^15 read the same in plain notation (positions and sizes mostly are).
  if (V == std::trunc(V) && std::fabs(V) < 1e15L) {
    PutInt(Out, static_cast<Int64>(V));
    return;
  }
  char16_t buf[48];
  const size_t n = ShortFloatText(V, buf);
  if (n) Out.Chars(StringView(buf, n));
  else Out.Chars(FloatToStr(V));
}

template <class TOut>
void PutCharRef(TOut& Out, unsigned Code) {
  Out.Ascii("&#");
  PutInt(Out, static_cast<Int64>(Code));
  Out.Push(';');
}

// S as frxEscapeAttrText writes it, escaped on the way into Out: the characters EscapeXMLText
// replaces ("&quot;" becoming "&#34;"), other control characters and lone UTF-16 surrogates as
// decimal character references. The runs between them go out as they stand (never ending
// inside a surrogate pair).
template <class TOut>
void PutAttrText(TOut& Out, StringView S) {
  const size_t n = S.size();
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    const Char c = S[i];
    if (c > u'>' && (c < 0xD800 || c > 0xDFFF)) continue;
    if (c >= 32 && c != u'"' && c != u'&' && c != u'<' && c != u'>' && c < 0xD800) continue;
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(S[i + 1])) {
      ++i;
      continue;
    }
    if (IsLowSurrogate(c) && i > 0 && IsHighSurrogate(S[i - 1])) continue;
    if (i > run) Out.Chars(S.substr(run, i - run));
    if (c == u'&' && S.substr(i + 1, 5) == StringView(u"quot;")) {
      Out.Ascii("&#34;");
      i += 5;
    } else {
      PutCharRef(Out, c);
    }
    run = i + 1;
  }
  if (run < n) Out.Chars(S.substr(run));
}

// ` <Add><Name>=` and the opening quotation mark.
void PutAttrName(TUtf8Out& Out, const std::string& Add, const std::string& Head) {
  const size_t a = Add.size(), h = Head.size();
  char* d = Out.Room(1 + a + h);
  d[0] = ' ';
  std::memcpy(d + 1, Add.data(), a);
  std::memcpy(d + 1 + a, Head.data(), h);
}

void PutAttrName(TUtf16Out& Out, const String& Add, const String& Name) {
  Out.Push(' ');
  Out.Chars(Add);
  Out.Chars(Name);
  Out.Ascii("=\"");
}

// The accessors of a property of Obj's own class list, called directly (the list came from
// Obj's class, so the instance check of the generic functions is not needed).
Int64 OrdOf(TPersistent* Obj, PPropInfo Prop) { return Prop->GetOrd ? Prop->GetOrd(Obj) : GetOrdProp(Obj, Prop); }
Extended FloatOf(TPersistent* Obj, PPropInfo Prop) {
  return Prop->GetFloat ? Prop->GetFloat(Obj) : GetFloatProp(Obj, Prop);
}
String StrOf(TPersistent* Obj, PPropInfo Prop) { return Prop->GetStr ? Prop->GetStr(Obj) : GetStrProp(Obj, Prop); }
TObject* ObjOf(TPersistent* Obj, PPropInfo Prop) {
  return Prop->GetObj ? Prop->GetObj(Obj) : GetObjectProp(Obj, Prop);
}

}  // namespace

template <class TOut>
void TfrxXMLSerializer::PropToXML(TPersistent* Obj, TPropWriting& Entry, TPersistent* Ancestor, const TPrefix& Add,
                                  bool AddKept, TOut& Out) {
  const PPropInfo Prop = Entry.Prop;
  const PPropInfo aprop = AncestorProp(Ancestor, Prop);
  const bool hasAnc = aprop != nullptr;
  const bool all = SerializeDefaultValues;
  auto putName = [&] {
    if constexpr (std::is_same_v<TOut, TUtf8Out>) PutAttrName(Out, Add.Utf8, Entry.Head);
    else PutAttrName(Out, Add.Text, Prop->Name);
  };
  switch (Entry.Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkSet:
    case tkInt64:
    case tkEnumeration: {
      const Int64 v = OrdOf(Obj, Prop);
      bool isDefault;
      if (hasAnc) isDefault = v == GetOrdProp(Ancestor, aprop);
      else isDefault = Entry.HasDefault && v == Entry.Default;
      if (isDefault && !all) return;
      putName();
      if (Entry.Kind == tkEnumeration) {
        // The type's own name, read in place.
        const PTypeInfo t = Prop->PropType;
        if (t && t->Kind == tkEnumeration && v >= t->MinValue && v <= t->MaxValue) {
          const size_t k = static_cast<size_t>(v - t->MinValue);
          if (k < t->EnumNames.size() && !t->EnumNames[k].empty()) {
            Out.Chars(t->EnumNames[k]);
            Out.Push('"');
            return;
          }
        }
        const String name = GetEnumName(Prop->PropType, static_cast<Integer>(v));
        if (name.empty()) PutInt(Out, v);
        else Out.Chars(name);
      } else {
        PutInt(Out, v);
      }
      Out.Push('"');
      return;
    }
    case tkFloat: {
      const Extended v = FloatOf(Obj, Prop);
      if (hasAnc && !all && std::fabs(static_cast<double>(v - GetFloatProp(Ancestor, aprop))) < 1e-6) return;
      putName();
      PutFloat(Out, v);
      Out.Push('"');
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      const String v = StrOf(Obj, Prop);
      const bool isDefault = hasAnc ? v == GetStrProp(Ancestor, aprop) : v.empty();
      if (isDefault && !all) return;
      if (v.empty()) return;
      putName();
      PutAttrText(Out, v);
      Out.Push('"');
      return;
    }
    case tkVariant: {
      const Variant v = GetVariantProp(Obj, Prop);
      if (hasAnc && !all) {
        const Variant a = GetVariantProp(Ancestor, aprop);
        bool same = false;
        try {
          same = VarType(a) == VarType(v) && VarSameValue(a, v);
        } catch (const Exception&) {
          same = false;
        }
        if (same) return;
      }
      if (VarIsClear(v)) return;
      String text;
      if (VarType(v) == varBoolean) text = v.AsBoolean() ? u"True" : u"False";
      else text = v.AsString();
      if (text.empty()) return;
      putName();
      PutAttrText(Out, text);
      Out.Push('"');
      return;
    }
    case tkClass: {
      TObject* value = ObjOf(Obj, Prop);
      TObject* avalue = hasAnc ? GetObjectProp(Ancestor, aprop) : nullptr;
      if (value) {
        // What the value's class is, found once per class.
        const TClass cls = value->ClassType();
        if (cls != Entry.ValueClass) {
          Entry.ValueClass = cls;
          Entry.ValueIsComponent = cls->InheritsFrom(TComponent::StaticClass());
          Entry.ValueIsWideStrings = cls->InheritsFrom(TfrxWideStrings::StaticClass());
          Entry.ValueIsStrings = cls->InheritsFrom(TStrings::StaticClass());
          Entry.ValueIsPersistent = cls->InheritsFrom(TPersistent::StaticClass());
          Entry.ValueInfo = nullptr;
        }
      }
      const bool isReference = value ? Entry.ValueIsComponent : Entry.PropClassIsComponent;
      if (isReference) {
        TComponent* c = static_cast<TComponent*>(value);
        TComponent* ac = ObjectAs<TComponent>(avalue);
        if (hasAnc && !all) {
          if (!c && !ac) return;
          if (c && ac && SameName(c->Name(), ac->Name())) return;
          if (!c) {
            putName();
            Out.Ascii("nil\"");
            return;
          }
        }
        if (!c) return;
        putName();
        Out.Chars(QualifiedComponentName(FOwner, c));
        Out.Push('"');
        return;
      }
      if (!value) return;
      if (Entry.ValueIsWideStrings) return;
      if (Entry.ValueIsStrings) {
        TStrings* s = static_cast<TStrings*>(value);
        const String text = StringListText(s);
        if (hasAnc && !all) {
          if (TStrings* as = ObjectAs<TStrings>(avalue); as && StringListText(as) == text) return;
        }
        Out.Push(' ');
        Out.Chars(Add.Text);
        Out.Chars(Prop->Name);
        Out.Ascii(".Text=\"");
        PutAttrText(Out, text);
        Out.Push('"');
        return;
      }
      if (!Entry.ValueIsPersistent) return;
      TPersistent* p = static_cast<TPersistent*>(value);
      if (!Entry.ValueInfo) Entry.ValueInfo = &ClassWriting(p);
      // A reference (not the entry) goes down: sub-objects may add classes, not properties.
      TClassWriting* info = Entry.ValueInfo;
      if (!AddKept) {
        const String text = Add.Text + Prop->Name + u".";
        const TPrefix prefix{text, StringToUtf8(text)};
        AppendObjToXML(Out, p, prefix, false, AsPersistent(avalue), info);
        return;
      }
      // "Font.", "Frame.LeftLine." ... made once per property and holder, not for every
      // object.
      const TPrefix* prefix = nullptr;
      for (const auto& [holder, sub] : Entry.Prefixes)
        if (holder == &Add) {
          prefix = sub;
          break;
        }
      if (!prefix) {
        const String text = Add.Text + Prop->Name + u".";
        prefix = &FPrefixes.emplace_back(TPrefix{text, StringToUtf8(text)});
        Entry.Prefixes.emplace_back(&Add, prefix);
      }
      AppendObjToXML(Out, p, *prefix, true, AsPersistent(avalue), info);
      return;
    }
    default:
      return;
  }
}

namespace {

// The writer of defined properties, counting the properties an object defines (with data or
// not).
class TDefineCountingWriter : public TWriter {
 public:
  using TWriter::TWriter;
  size_t Defined = 0;
  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override {
    ++Defined;
    TWriter::DefineProperty(Name, std::move(ReadData), std::move(WriteData), HasData);
  }
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                            bool HasData) override {
    ++Defined;
    TWriter::DefineBinaryProperty(Name, std::move(ReadData), std::move(WriteData), HasData);
  }
};

}  // namespace

template <class TOut>
void TfrxXMLSerializer::DefinedPropsToXML(TPersistent* Obj, TClassWriting& Info, TPersistent* Ancestor,
                                          const TPrefix& Add, TOut& Out) {
  // Components decide per object (the report, dialog components); a sub-object class that
  // streamed nothing once has no defined properties.
  if (Info.NoDefinedProps) return;
  // The buffers and their writers are kept between objects (a writer is a live object: one
  // for every element would be made and registered thousands of times per document).
  if (!FDefinedData) {
    FDefinedData = std::make_unique<TMemoryStream>();
    FDefinedWriter = std::make_unique<TDefineCountingWriter>(FDefinedData.get());
  }
  TMemoryStream& data = *FDefinedData;
  data.SetSize(0);
  data.SetPosition(0);
  auto* writer = static_cast<TDefineCountingWriter*>(FDefinedWriter.get());
  writer->Defined = 0;
  writer->SetRoot(FOwner);
  Obj->DefineProperties(writer);
  if (data.Size() == 0) {
    // Only a class that defines no property at all streams nothing for every object; one
    // that defines some without data now (an empty picture) may stream them for the next.
    if (!Info.IsComponent && writer->Defined == 0) Info.NoDefinedProps = true;
    return;
  }
  if (Ancestor && !SerializeDefaultValues) {
    if (!FAncestorDefinedData) {
      FAncestorDefinedData = std::make_unique<TMemoryStream>();
      FAncestorDefinedWriter = std::make_unique<TWriter>(FAncestorDefinedData.get());
    }
    TMemoryStream& adata = *FAncestorDefinedData;
    adata.SetSize(0);
    adata.SetPosition(0);
    FAncestorDefinedWriter->SetRoot(FOwner);
    Ancestor->DefineProperties(FAncestorDefinedWriter.get());
    if (ComputeStreamChecksum(&data) == ComputeStreamChecksum(&adata)) return;
  }
  Out.Push(' ');
  Out.Chars(Add.Text);
  Out.Ascii("PropData=\"");
  Out.Hex(static_cast<const unsigned char*>(data.Memory()), static_cast<size_t>(data.Size()));
  Out.Push('"');
}

String TfrxXMLSerializer::ObjToXML(TPersistent* Obj, const String& Add, TPersistent* Ancestor) {
  String result;
  TUtf16Out out{result};
  if (Add.empty()) {
    AppendObjToXML(out, Obj, FNoPrefix, true, Ancestor);
  } else {
    const TPrefix prefix{Add, StringToUtf8(Add)};
    AppendObjToXML(out, Obj, prefix, false, Ancestor);
  }
  return result;
}

TfrxXMLSerializer::TClassWriting& TfrxXMLSerializer::ClassWriting(TObject* Obj) {
  const TClass cls = Obj->ClassType();
  if (cls == FLastClass) return *FLastClassWriting;
  auto [entry, added] = FClassWriting.try_emplace(cls);
  TClassWriting& info = entry->second;
  if (added) {
    info.IsComponent = cls->InheritsFrom(TComponent::StaticClass());
    info.IsReportComponent = cls->InheritsFrom(TfrxComponent::StaticClass());
    for (PPropInfo prop : GetPropList(Obj)) {
      if (info.IsComponent && prop->Name == u"Name") continue;
      if (prop->Kind() == tkMethod) continue;
      TPropWriting w;
      w.Kind = prop->Kind();
      w.StoredKind = prop->StoredKind;
      w.HasDefault = prop->HasDefault;
      w.Default = prop->Default;
      w.Prop = prop;
      w.Head = StringToUtf8(prop->Name) + "=\"";
      if (prop->Kind() == tkClass) {
        const TClass propClass = GetObjectPropClass(prop);
        w.PropClassIsComponent = propClass && propClass->InheritsFrom(TComponent::StaticClass());
      }
      info.Props.push_back(std::move(w));
    }
  }
  FLastClass = cls;
  FLastClassWriting = &info;
  return info;
}

template <class TOut>
void TfrxXMLSerializer::AppendObjToXML(TOut& Out, TPersistent* Obj, const TPrefix& Add, bool AddKept,
                                       TPersistent* Ancestor, TClassWriting* Info,
                                       const std::vector<uint32_t>* Marked, bool OnlyMarked) {
  if (!Obj) return;
  // The entry (not an iterator) stays valid while sub-objects add classes below.
  TClassWriting& info = Info ? *Info : ClassWriting(Obj);
  TfrxComponent* comp = info.IsReportComponent ? static_cast<TfrxComponent*>(Obj) : nullptr;
  if (comp && !Ancestor && OnGetAncestor) OnGetAncestor(comp->Name(), Ancestor);
  TfrxComponent* ancComp = ObjectAs<TfrxComponent>(Ancestor);
  struct TFlagGuard {
    TfrxComponent* A;
    TfrxComponent* B;
    bool OldA = false, OldB = false;
    TFlagGuard(TfrxComponent* a, TfrxComponent* b) : A(a), B(b) {
      if (A) OldA = A->IsWriting(), A->SetIsWriting(true);
      if (B) OldB = B->IsWriting(), B->SetIsWriting(true);
    }
    ~TFlagGuard() {
      if (A) A->SetIsWriting(OldA);
      if (B) B->SetIsWriting(OldB);
    }
  } guard(comp, ancComp);

  auto writeProp = [&](TPropWriting& prop) {
    if (prop.StoredKind != skStoredAlways) {
      if (prop.StoredKind == skStoredNever) return;
      if (prop.Prop->StoredProc && !prop.Prop->StoredProc(Obj)) return;
    }
    PropToXML(Obj, prop, Ancestor, Add, AddKept, Out);
  };
  if (!Marked) {
    for (TPropWriting& prop : info.Props) writeProp(prop);
  } else {
    // Sub-objects below add classes, never properties to this class: the indexes hold.
    const size_t count = info.Props.size();
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
      const bool mark = next < Marked->size() && (*Marked)[next] == i;
      if (!mark) {
        if (!OnlyMarked) writeProp(info.Props[i]);
        continue;
      }
      ++next;
      const size_t start = Out.Pos();
      writeProp(info.Props[i]);
      FMarkRanges.emplace_back(start, Out.Pos());
    }
    if (OnlyMarked) return;
  }
  if (comp) {
    if (TfrxWideStrings* lines = comp->StoredLines()) {
      TfrxWideStrings* alines = ancComp ? ancComp->StoredLines() : nullptr;
      if (alines) {
        const String text = StringListText(lines);
        if (StringListText(alines) != text) {
          Out.Ascii(" Text=\"");
          PutAttrText(Out, text);
          Out.Push('"');
        }
      } else {
        // The lines joined by CR LF, escaped line by line (an escaped text has no line break
        // of its own, and "&quot;" never spans one).
        Out.Ascii(" Text=\"");
        const Integer count = lines->Count();
        for (Integer i = 0; i < count; ++i) {
          if (i > 0) Out.Ascii("&#13;&#10;");
          PutAttrText(Out, lines->Strings(i));
        }
        Out.Push('"');
      }
    }
  }
  DefinedPropsToXML(Obj, info, Ancestor, Add, Out);
}

void TfrxXMLSerializer::WriteItem(TfrxComponent* c, TfrxXMLItem* Item, bool IsRoot, bool SaveChildren,
                                  bool Streaming) {
  Item->SetName(c->IsAncestor() && !Streaming ? String(u"inherited") : String(c->ClassName()));
  String text;
  text.reserve(384);
  TUtf16Out out{text};
  if (!IsRoot) {
    out.Ascii(" Name=\"");
    out.Chars(c->Name());
    out.Push('"');
  }
  AppendObjToXML(out, c, FNoPrefix, true, nullptr);
  Item->SetText(std::move(text));
  if (!SaveChildren) return;
  // A leaf's children list is not made for the asking.
  const TList* objs = c->ChildrenIfAny();
  if (!objs) return;
  for (Integer i = 0; i < objs->Count(); ++i)
    WriteItem(static_cast<TfrxComponent*>(objs->Items(i)), Item->Add(), false, true, Streaming);
}

namespace {

// A document's text buffer larger than this is given back after writing.
constexpr size_t kKeptBufferLimit = 16u << 20;

// The innermost TfrxWrittenDocument scope of the thread.
thread_local TfrxWrittenDocument* gWrittenDocument = nullptr;

// An element name as the document writer puts it: ASCII directly, anything else in the
// ANSI code page.
void AppendElementName(TUtf8Out& Out, StringView S) {
  for (Char c : S)
    if (c >= 0x80) {
      const AnsiString a = StringToAnsi(S);
      Out.Ascii(std::string_view(a.data(), a.size()));
      return;
    }
  char* d = Out.Room(S.size());
  for (size_t i = 0; i < S.size(); ++i) d[i] = static_cast<char>(S[i]);
}

}  // namespace

template <class TOut>
void TfrxXMLSerializer::WriteVariantAttributes(TfrxComponent* c, TOut& Out) {
  TClassWriting& info = ClassWriting(c);
  if (info.VariantRound != FVariantRound) {
    info.VariantRound = FVariantRound;
    const TClass only = FVariantOf->FVariantClass;
    info.InVariantClass = !only || c->ClassType()->InheritsFrom(only);
    info.VariantProps.clear();
    if (info.InVariantClass)
      for (const String& name : FVariantOf->FVariantProps)
        for (size_t i = 0; i < info.Props.size(); ++i)
          if (SameText(info.Props[i].Prop->Name, name)) {
            info.VariantProps.push_back(static_cast<uint32_t>(i));
            break;
          }
    std::sort(info.VariantProps.begin(), info.VariantProps.end());
    info.VariantProps.erase(std::unique(info.VariantProps.begin(), info.VariantProps.end()),
                            info.VariantProps.end());
  }
  const size_t attrStart = Out.Pos();
  // With the switched properties named, only their ranges are written again; a class that
  // has none of them is written as it stands.
  const bool byProps = !FVariantOf->FVariantProps.empty();
  if (!info.InVariantClass || (byProps && info.VariantProps.empty())) {
    AppendObjToXML(Out, c, FNoPrefix, true, nullptr, &info);
    return;
  }
  FMarkRanges.clear();
  if (byProps) {
    AppendObjToXML(Out, c, FNoPrefix, true, nullptr, &info, &info.VariantProps);
  } else {
    AppendObjToXML(Out, c, FNoPrefix, true, nullptr, &info);
    FMarkRanges.emplace_back(attrStart, Out.Pos());
  }
  if (!FVariantOf->FVariant(c, true)) return;
  struct TSwitchBack {
    TfrxWrittenDocument* Doc;
    TfrxComponent* C;
    ~TSwitchBack() { Doc->FVariant(C, false); }
  } switchBack{FVariantOf, c};
  const size_t ranges = FMarkRanges.size();
  TUtf8Out alt(FVariantText, FVariantTextSize);
  if (byProps) {
    AppendObjToXML(alt, c, FNoPrefix, true, nullptr, &info, &info.VariantProps, true);
  } else {
    const size_t start = alt.Pos();
    AppendObjToXML(alt, c, FNoPrefix, true, nullptr, &info);
    FMarkRanges.emplace_back(start, alt.Pos());
  }
  FVariantTextSize = alt.Pos();
  for (size_t k = 0; k < ranges; ++k) {
    const auto [start, end] = FMarkRanges[k];
    const auto [textStart, textEnd] = FMarkRanges[ranges + k];
    // A property written the same way both times (nothing, most often) needs no piece.
    if (end - start == textEnd - textStart &&
        std::memcmp(Out.S.data() + start, FVariantText.data() + textStart, end - start) == 0)
      continue;
    FVariantPieces.push_back(TVariantPiece{start, end, textStart, textEnd});
  }
}

template <class TOut>
void TfrxXMLSerializer::WriteElement(TfrxComponent* c, bool IsRoot, bool SaveChildren, bool Streaming,
                                     size_t Level, TOut& Out) {
  const bool inherited = c->IsAncestor() && !Streaming;
  const StringView name = inherited ? StringView(u"inherited") : StringView(c->ClassType()->Name);
  Out.Blanks(Level);
  Out.Push('<');
  AppendElementName(Out, name);
  if (!IsRoot) {
    Out.Ascii(" Name=\"");
    Out.Chars(c->Name());
    Out.Push('"');
  }
  if (!FVariantOf) {
    AppendObjToXML(Out, c, FNoPrefix, true, nullptr);
  } else {
    WriteVariantAttributes(c, Out);
  }
  // A leaf's children list is not made for the asking.
  const TList* objs = SaveChildren ? c->ChildrenIfAny() : nullptr;
  const Integer count = objs ? objs->Count() : 0;
  Out.Ascii(count > 0 ? std::string_view(">\r\n") : std::string_view("/>\r\n"));
  if (count == 0) return;
  for (Integer i = 0; i < count; ++i)
    WriteElement(static_cast<TfrxComponent*>(objs->Items(i)), false, true, Streaming, Level + 2, Out);
  Out.Blanks(Level);
  Out.Ascii("</");
  AppendElementName(Out, name);
  Out.Ascii(">\r\n");
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* Root, bool SaveChildren, TfrxXMLItem* XMLItem,
                                           bool Streaming) {
  if (!FOwner) FOwner = Root;
  if (XMLItem) {
    WriteItem(Root, XMLItem, true, SaveChildren, Streaming);
    return;
  }
  // A document of its own goes out as the element tree's writer would put it (indented by
  // two blanks a level, CR LF after each tag), but without building the tree: the text is
  // made in memory and written at once, so a failure writes nothing. The buffer stays with
  // the thread between documents (the designer takes a snapshot after every change): fresh
  // memory for each would be faulted in again every time.
  thread_local std::string kept;
  thread_local bool keptInUse = false;
  std::string local;
  const bool useKept = !keptInUse;
  // The copy a TfrxWrittenDocument scope asks for is made of the outermost document only.
  TfrxWrittenDocument* copyTo = useKept && gWrittenDocument && !gWrittenDocument->FTaken ? gWrittenDocument : nullptr;
  // A scope that takes the document as written (with pieces) has it written straight into its
  // string when that has the room of the thread's own buffer: a caller that hands back the
  // same storage every time (the designer's saves) has every document made in the same
  // memory. A smaller string (the first save) gets the thread's buffer instead, which then
  // goes on with the string's storage: a document is never made in memory grown for it anew.
  const bool taking = copyTo && copyTo->FPieces;
  const bool intoCopy = taking && copyTo->FBytes.capacity() >= kept.capacity();
  std::string& out = intoCopy ? copyTo->FBytes : useKept ? kept : local;
  struct TRelease {
    std::string& Out;
    bool Kept;
    ~TRelease() {
      if (!Kept) return;
      keptInUse = false;
      if (Out.capacity() > kKeptBufferLimit) std::string().swap(Out);
    }
  } release{useKept ? kept : local, useKept};
  keptInUse = keptInUse || useKept;
  struct TVariantEnd {
    TfrxXMLSerializer* S;
    ~TVariantEnd() {
      S->FVariantOf = nullptr;
      S->FVariantPieces.clear();
      S->FVariantTextSize = 0;
      if (S->FVariantText.capacity() > kKeptBufferLimit) std::string().swap(S->FVariantText);
    }
  } variantEnd{this};
  FVariantPieces.clear();
  FVariantTextSize = 0;
  FVariantOf = copyTo && copyTo->FVariant ? copyTo : nullptr;
  if (FVariantOf) ++FVariantRound;
  // The attributes go straight into the document's bytes.
  TUtf8Out writer(out);
  writer.Ascii("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n");
  WriteElement(Root, true, SaveChildren, Streaming, 0, writer);
  writer.Finish();
  FStream->WriteBuffer(out.data(), static_cast<Int64>(out.size()));
  if (!copyTo) return;
  std::string& copy = copyTo->FBytes;
  if (std::vector<TfrxWrittenDocument::TPiece>* pieces = copyTo->FPieces) {
    pieces->clear();
    pieces->reserve(FVariantPieces.size());
    for (const TVariantPiece& p : FVariantPieces)
      pieces->push_back({p.Start, p.End, FVariantText.substr(p.TextStart, p.TextEnd - p.TextStart)});
    if (!intoCopy) copy.swap(out);
    copyTo->FTaken = true;
    return;
  }
  if (FVariantPieces.empty()) {
    copy.assign(out);
  } else {
    size_t size = out.size();
    for (const TVariantPiece& p : FVariantPieces) size = size - (p.End - p.Start) + (p.TextEnd - p.TextStart);
    copy.clear();
    copy.reserve(size);
    size_t at = 0;
    for (const TVariantPiece& p : FVariantPieces) {
      copy.append(out, at, p.Start - at);
      copy.append(FVariantText, p.TextStart, p.TextEnd - p.TextStart);
      at = p.End;
    }
    copy.append(out, at, std::string::npos);
  }
  copyTo->FTaken = true;
}

TfrxWrittenDocument::TfrxWrittenDocument(std::string& Bytes, TVariant Variant, TClass VariantClass,
                                         std::vector<String> VariantProps, std::vector<TPiece>* Pieces)
    : FBytes(Bytes),
      FVariant(std::move(Variant)),
      FVariantClass(VariantClass),
      FVariantProps(std::move(VariantProps)),
      FPieces(Pieces),
      FOuter(gWrittenDocument) {
  gWrittenDocument = this;
}

TfrxWrittenDocument::~TfrxWrittenDocument() { gWrittenDocument = FOuter; }

String TfrxXMLSerializer::WriteComponentStr(TfrxComponent* c) { return String(c->ClassName()) + ObjToXML(c); }

void TfrxXMLSerializer::WriteComponent(TfrxComponent* c) {
  std::string s = "<" + StringToUtf8(WriteComponentStr(c)) + "/>";
  FStream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

// --- reading --------------------------------------------------------------------------

void TfrxXMLSerializer::ApplyPropData(TPersistent* Obj, const String& Value) {
  // Checked before decoding: an odd length or a character that is no hexadecimal digit.
  bool valid = Value.size() % 2 == 0;
  for (size_t i = 0; valid && i < Value.size(); ++i) {
    const Char c = Value[i];
    valid = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  }
  if (!valid) {
    AddError(u"Invalid property data (PropData) of " + String(Obj->ClassName()));
    return;
  }
  TReader* r = Reader();
  FReaderStream->Clear();
  DecodeStreamHex(Value, FReaderStream.get());
  FReaderStream->SetPosition(0);
  r->SetRoot(FOwner);
  r->SetOwner(FOwner);
  try {
    while (FReaderStream->Position() < FReaderStream->Size()) r->ReadProperty(Obj);
  } catch (const Exception& e) {
    // The entries read so far stay; the rest of this value is dropped.
    AddError(u"Invalid property data (PropData) of " + String(Obj->ClassName()) + u": " + e.Message());
  }
}

namespace {

// TextToNumber without a text of its own for numbers of usual length (blanks dropped, either
// decimal mark read as the user's).
Extended AttrNumber(const String& Text) {
  constexpr size_t kMax = 64;
  if (Text.size() > kMax) return TextToNumber(Text);
  Char buf[kMax];
  size_t n = 0;
  const Char sep = FormatSettings.DecimalSeparator;
  for (const Char c : Text) {
    if (c == u' ') continue;
    buf[n++] = c == u'.' || c == u',' ? sep : c;
  }
  return StrToFloat(StringView(buf, n));
}

// The number of a prepared page's Value attribute: whole numbers as integers, others as
// doubles; Null for anything else.
Variant PreparedNumber(const String& Text) {
  if (Text.empty() || Text.size() > 40) return Variant::Null();
  std::string a;
  bool whole = true;
  for (const Char c : Text) {
    if (c >= 0x80) return Variant::Null();
    a.push_back(char(c));
    if (!(c >= u'0' && c <= u'9') && !(c == u'-' && a.size() == 1)) whole = false;
  }
  if (whole) {
    Int64 v = 0;
    const auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    if (r.ec == std::errc() && r.ptr == a.data() + a.size()) return Variant(v);
  }
  double d = 0;
  if (!ReadPointNumber(a, d) || !std::isfinite(d)) return Variant::Null();
  return Variant(d);
}

}  // namespace

void TfrxXMLSerializer::ApplyAttribute(TPersistent* Obj, const String& FullName, const String& Value) {
  // Dotted names walk sub-objects; a part that is not found ends the walk and the rest of
  // the name is used unchanged. References to other components are not walked into.
  TObject* cur = Obj;
  StringView name = FullName;
  for (;;) {
    const size_t dot = name.find(u'.');
    if (dot == StringView::npos) break;
    PPropInfo p = FindProp(cur, name.substr(0, dot));
    if (!p || p->Kind() != tkClass) break;
    TObject* sub = GetObjectProp(cur, p);
    if (!sub || sub->InheritsFrom(TComponent::StaticClass())) break;
    cur = sub;
    name.remove_prefix(dot + 1);
  }

  TfrxComponent* comp = ObjectAs<TfrxComponent>(cur);
  if (name.size() == 1 && comp) {
    switch (name[0]) {
      case u'l': comp->SetLeft(AttrNumber(Value)); return;
      case u't': comp->SetTop(AttrNumber(Value)); return;
      case u'w': comp->SetWidth(AttrNumber(Value)); return;
      case u'h': comp->SetHeight(AttrNumber(Value)); return;
      case u'x':
        if (TfrxWideStrings* lines = comp->StoredLines()) {
          lines->SetText(UnescapeXMLText(Value));
          return;
        }
        break;
      case u'u':
        if (TfrxWideStrings* lines = comp->StoredLines()) {
          lines->SetText(UnescapeXMLText(OldFormat ? Utf8FromAnsiChars(Value) : Value));
          return;
        }
        break;
      default:
        break;
    }
  }
  if (name == u"Text") {
    if (comp) {
      if (TfrxWideStrings* lines = comp->StoredLines()) {
        lines->SetText(UnescapeXMLText(OldFormat ? Utf8FromAnsiChars(Value) : Value));
        return;
      }
    }
    if (TStrings* s = ObjectAs<TStrings>(cur)) {
      s->SetText(UnescapeXMLText(Value));
      return;
    }
  }
  if (name == u"PropData") {
    if (TPersistent* p = AsPersistent(cur)) ApplyPropData(p, Value);
    return;
  }
  if (name == u"Name" && cur->InheritsFrom(TfrxReport::StaticClass())) return;
  if (name == u"Value") {
    // The number a text object's numeric display format showed on a prepared page (written
    // with a point); a text that is no such number leaves the object without one.
    if (auto* memo = ObjectAs<TfrxCustomMemoView>(cur)) {
      memo->SetValue(PreparedNumber(Value));
      return;
    }
  }

  PPropInfo prop = FindProp(cur, name);
  if (!prop || !prop->IsWritable()) return;
  switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkSet: {
      const Int64 v = StrToInt64(Trim(Value));
      CheckOrdinalRange(prop->PropType, v);
      SetOrdProp(cur, prop, v);
      break;
    }
    case tkInt64:
      SetOrdProp(cur, prop, StrToInt64(Trim(Value)));
      break;
    case tkEnumeration: {
      Int64 v;
      if (TryStrToInt64(Trim(Value), v)) {
        CheckOrdinalRange(prop->PropType, v);
      } else {
        v = GetEnumValue(prop->PropType, Trim(Value));
        if (v < 0) throw EPropertyError(u"Invalid property value: " + prop->Name + u"=" + Value);
      }
      SetOrdProp(cur, prop, v);
      break;
    }
    case tkFloat:
      SetFloatProp(cur, prop, AttrNumber(Value));
      break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      SetStrProp(cur, prop, UnescapeXMLText(Value));
      break;
    case tkVariant:
      SetVariantProp(cur, prop, Variant(UnescapeXMLText(Value)));
      break;
    case tkClass: {
      const TClass cls = GetObjectPropClass(prop);
      if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) break;
      if (TPersistent* p = AsPersistent(cur)) FFixups.push_back({p, p->Handle(), prop, Value});
      break;
    }
    default:
      break;
  }
}

void TfrxXMLSerializer::XMLToObj(StringView s, TPersistent* Obj) {
  if (!Obj) return;
  const size_t n = s.size();
  size_t i = 0;
  // Kept for the whole text: each attribute reuses their room instead of allocating.
  String name, value;
  while (i < n) {
    while (i < n && s[i] == u' ') ++i;
    const size_t eq = s.find(u'=', i);
    if (eq == String::npos) break;
    size_t nameEnd = eq;
    while (nameEnd > i && s[nameEnd - 1] == u' ') --nameEnd;
    name.assign(s.substr(i, nameEnd - i));
    if (name.empty()) break;
    const size_t q1 = s.find(u'"', eq + 1);
    value.clear();
    if (q1 == String::npos) {
      i = n;
    } else {
      const size_t q2 = s.find(u'"', q1 + 1);
      if (q2 == String::npos) {
        // Without a closing quotation mark the value runs to the last character but one.
        if (n > q1 + 2) value.assign(s.substr(q1 + 1, n - 2 - q1));
        i = n;
      } else {
        value.assign(s.substr(q1 + 1, q2 - q1 - 1));
        i = q2 + 1;
      }
    }
    try {
      ApplyAttribute(Obj, name, value);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  }
}

void TfrxXMLSerializer::FixupReferences() {
  std::vector<TFixup> fixups;
  fixups.swap(FFixups);
  TfrxComponent* owner = ObjectAs<TfrxComponent>(FOwner);
  for (const TFixup& f : fixups) {
    if (TObject::FromHandle(f.ObjHandle) != f.Obj) continue;
    try {
      if (f.Value == u"nil") {
        SetObjectProp(f.Obj, f.PropInfo, nullptr);
        continue;
      }
      TComponent* c = owner ? owner->FindObject(f.Value) : nullptr;
      if (!c) {
        try {
          c = LocateComponentByPath(FOwner, f.Value);
        } catch (const Exception&) {
          c = nullptr;
        }
      }
      if (!c) continue;
      const TClass cls = GetObjectPropClass(f.PropInfo);
      if (cls && !c->InheritsFrom(cls)) {
        AddError(u"Invalid property value: " + f.PropInfo->Name + u"=" + f.Value);
        continue;
      }
      SetObjectProp(f.Obj, f.PropInfo, c);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  }
  if (FReader) {
    try {
      FReader->SetRoot(FOwner);
      FReader->FixupReferences();
    } catch (const Exception& e) {
      AddError(e.Message());
    }
    FReader->ClearFixups();
  }
}

namespace {
// The objects already read by the innermost ReadRootComponent of this thread, as a set beside its
// list, so that telling a repeated name costs the same however many elements a template has.
// A template read while reading another (a parent template) installs its own and puts the
// outer one back.
struct TReadSet {
  const void* List = nullptr;
  std::unordered_set<const void*>* Objects = nullptr;
};
thread_local TReadSet CurrentReadSet;

class TReadSetScope {
 public:
  TReadSetScope(const void* List, std::unordered_set<const void*>* Objects) : FSaved(CurrentReadSet) {
    CurrentReadSet = {List, Objects};
  }
  ~TReadSetScope() { CurrentReadSet = FSaved; }
  TReadSetScope(const TReadSetScope&) = delete;
  TReadSetScope& operator=(const TReadSetScope&) = delete;

 private:
  TReadSet FSaved;
};
}  // namespace

void TfrxXMLSerializer::ReadItem(TfrxXMLItem* Item, TfrxComponent* Root, TfrxComponent* Parent, bool IsRoot,
                                 Integer Depth, std::vector<TReadEntry>& Read) {
  if (Depth > MaxReadDepth) {
    AddError(u"Elements nested deeper than " + IntToStr(MaxReadDepth) + u" levels are not read");
    return;
  }
  const String& elem = Item->Name();
  const bool inherited = elem == u"inherited";
  TClass cls = nullptr;
  if (!inherited) {
    cls = FindClassByName(elem);
    if (!cls || !cls->InheritsFrom(TfrxComponent::StaticClass())) {
      AddError(GetResourceTable()->Get(u"xrCantFindClass") + u" " + elem);
      return;
    }
  }
  TfrxComponent* obj = nullptr;
  if (IsRoot) {
    obj = Root;
  } else {
    const String name = Item->GetProp(u"Name");
    TComponent* found = (!name.empty() && FOwner) ? FOwner->FindComponent(name) : nullptr;
    if (found) {
      obj = ObjectAs<TfrxComponent>(found);
      if (!obj || (!inherited && obj->ClassType() != cls)) {
        AddError(u"Invalid property value: Name=" + name + u" (" + String(found->ClassName()) + u", not " + elem +
                 u")");
        return;
      }
      bool already = false;
      if (CurrentReadSet.List == &Read) {
        already = CurrentReadSet.Objects->count(obj) != 0;
      } else {
        for (const TReadEntry& e : Read)
          if (e.Obj == obj) {
            already = true;
            break;
          }
      }
      if (already) {
        AddError(GetResourceTable()->Get(u"prDupl") + u": " + name);
        return;
      }
    } else if (inherited) {
      return;
    } else {
      try {
        obj = static_cast<TfrxComponent*>(cls->Create(Parent));
      } catch (const Exception& e) {
        AddError(e.Message() + u" (" + elem + u")");
        return;
      }
      if (!obj) return;
    }
  }
  obj->SetIsLoading(true);
  Read.push_back({obj, obj->Handle()});
  if (CurrentReadSet.List == &Read) CurrentReadSet.Objects->insert(obj);
  XMLToObj(Item->Text(), obj);
  for (Integer i = 0; i < Item->Count(); ++i) ReadItem(Item->Items(i), Root, obj, false, Depth + 1, Read);
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* XMLItem) {
  if (!FOwner) FOwner = Root;
  std::unique_ptr<TfrxXMLDocument> doc;
  if (!XMLItem) {
    doc = std::make_unique<TfrxXMLDocument>();
    doc->LoadFromStream(FStream, false);
    OldFormat = doc->OldVersion();
    XMLItem = doc->Root();
  }
  std::vector<TReadEntry> read;
  std::unordered_set<const void*> readObjects;
  auto alive = [](const TReadEntry& e) { return TObject::FromHandle(e.Handle) == e.Obj; };
  try {
    {
      TReadSetScope scope(&read, &readObjects);
      ReadItem(XMLItem, Root, nullptr, true, 0, read);
    }
    FixupReferences();
  } catch (...) {
    for (const TReadEntry& e : read)
      if (alive(e)) e.Obj->SetIsLoading(false);
    throw;
  }
  for (const TReadEntry& e : read) {
    if (!alive(e)) continue;
    e.Obj->SetIsLoading(false);
    if (!e.Obj->InheritsFrom(TfrxReport::StaticClass())) e.Obj->Loaded();
  }
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TComponent* Root, String s, bool DontFixup) {
  s = Trim(s);
  if (s.empty()) return nullptr;
  const size_t blank = s.find(u' ');
  const String clsName = s.substr(0, blank);
  const TClass cls = FindClass(clsName);
  if (!cls->InheritsFrom(TfrxComponent::StaticClass())) throw EClassNotFound(u"Class " + clsName + u" not found");
  TfrxComponent* c = static_cast<TfrxComponent*>(cls->Create(Root));
  if (!FOwner) FOwner = Root;
  Reader()->SetRoot(Root);
  c->SetIsLoading(true);
  auto finish = [&] {
    c->SetIsLoading(false);
    if (!c->InheritsFrom(TfrxReport::StaticClass())) c->Loaded();
  };
  try {
    XMLToObj(blank == String::npos ? String() : s.substr(blank + 1), c);
    if (DontFixup) {
      FFixups.clear();
      if (FReader) FReader->ClearFixups();
    } else {
      FixupReferences();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return c;
}

TfrxComponent* TfrxXMLSerializer::ReadComponentAttrs(TComponent* Root, TClass Cls, StringView Attrs,
                                                     StringView MoreAttrs) {
  if (!Cls || !Cls->InheritsFrom(TfrxComponent::StaticClass()))
    throw EClassNotFound(u"Class " + String(Cls ? Cls->Name : String()) + u" not found");
  TfrxComponent* c = static_cast<TfrxComponent*>(Cls->Create(Root));
  if (!FOwner) FOwner = Root;
  Reader()->SetRoot(Root);
  c->SetIsLoading(true);
  auto finish = [&] {
    c->SetIsLoading(false);
    if (!c->InheritsFrom(TfrxReport::StaticClass())) c->Loaded();
  };
  try {
    XMLToObj(Attrs, c);
    XMLToObj(MoreAttrs, c);
    FFixups.clear();
    if (FReader) FReader->ClearFixups();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return c;
}

TfrxComponent* TfrxXMLSerializer::ReadComponent(TComponent* Root) {
  TfrxXMLItem item;
  {
    TfrxXMLReader reader(FStream);
    if (!reader.ReadRootItem(&item, true)) return nullptr;
  }
  return ReadComponentStr(Root, item.Name() + u" " + item.Text());
}

void TfrxXMLSerializer::ReadPersistentStr(TComponent* Root, TPersistent* Obj, const String& s) {
  TComponent* old = FOwner;
  if (Root) FOwner = Root;
  try {
    XMLToObj(s, Obj);
    FixupReferences();
  } catch (...) {
    FOwner = old;
    throw;
  }
  FOwner = old;
}

void TfrxXMLSerializer::CopyFixupList(TList* FixList) {
  for (const TFixup& f : FFixups) {
    auto* copy = new TfrxFixupItem;
    copy->Obj = f.Obj;
    copy->ObjHandle = f.ObjHandle;
    copy->PropInfo = f.PropInfo;
    copy->Value = f.Value;
    FixList->Add(copy);
  }
}

// --- collections inside defined properties --------------------------------------------

void WriteCollectionItems(TCollection* Collection, TWriter* Writer, TfrxComponent* Owner) {
  if (!Owner || !Owner->IsWriting()) {
    Writer->WriteCollection(Collection);
    return;
  }
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(Owner->Report() ? static_cast<TComponent*>(Owner->Report()) : Owner);
  Writer->WriteListBegin();
  for (Integer i = 0; i < Collection->Count(); ++i) {
    Writer->WriteListBegin();
    Writer->WriteString(xs.ObjToXML(Collection->Items(i)));
    Writer->WriteListEnd();
  }
  Writer->WriteListEnd();
}

namespace {

// Older data marks characters above 127 as code 1 followed by the code less 128.
String ConvertCode1(const String& S) {
  if (S.find(Char(1)) == String::npos) return S;
  String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == 1 && i + 1 < S.size()) {
      out.push_back(static_cast<Char>(S[i + 1] + 128));
      ++i;
    } else {
      out.push_back(S[i]);
    }
  }
  return out;
}

}  // namespace

void ReadCollectionItems(TCollection* Collection, TReader* Reader, TfrxComponent* Owner) {
  if (Reader->NextValue() == vaCollection) {
    Reader->ReadValue();
    Reader->ReadCollection(Collection);
    for (Integer i = 0; i < Collection->Count(); ++i) {
      TCollectionItem* item = Collection->Items(i);
      for (PPropInfo p : GetPropList(item)) {
        if (!p->IsWritable()) continue;
        if (tkStrings.Contains(p->Kind())) {
          SetStrProp(item, p, ConvertCode1(GetStrProp(item, p)));
        } else if (p->Kind() == tkVariant) {
          Variant v = GetVariantProp(item, p);
          const TVarType t = VarType(v);
          if (t == varString || t == varUString || t == varOleStr) SetVariantProp(item, p, Variant(ConvertCode1(v.AsString())));
        }
      }
    }
    return;
  }
  Collection->Clear();
  TfrxReport* report = Owner ? (Owner->InheritsFrom(TfrxReport::StaticClass()) ? static_cast<TfrxReport*>(Owner)
                                                                              : Owner->Report())
                             : nullptr;
  TfrxXMLSerializer* loading = report ? report->XMLSerializer() : nullptr;
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    Reader->ReadListBegin();
    TCollectionItem* item = Collection->Add();
    while (!Reader->EndOfList()) {
      const String text = Reader->ReadString();
      if (loading) {
        loading->XMLToObj(text, item);
      } else {
        TfrxXMLSerializer xs(nullptr);
        xs.ReadPersistentStr(report, item, text);
      }
    }
    Reader->ReadListEnd();
  }
  Reader->ReadListEnd();
}
