// The binary value stream: TWriter and TReader.
#include <cmath>
#include <cstring>

#include "platform/classes/Classes.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

// Writes objects as tagged little-endian values and reads them back into live objects. On the
// writing side, WriteDescendent emits the signature and WriteComponent recurses through properties
// and children, leaving out values equal to a default or to the ancestor's value. On the reading
// side, ReadRootComponent mirrors that layout, and ReadProperty turns a dotted name back into a
// target object and property. Component references are written as names and collected in FFixups,
// so they can point to components that come later in the stream. They are resolved once the tree
// is complete, and only then is Loaded called. Both sides must agree byte for byte, so a change to
// one writer method needs the same change in its reader and in SkipValue.
FENWIC_IMPLEMENT_CLASS(TFiler, TObject)
FENWIC_IMPLEMENT_CLASS(TWriter, TFiler)
FENWIC_IMPLEMENT_CLASS(TReader, TFiler)

namespace {

// ReadProperty and ReadComponent share one counter, FDepth, while SkipValue counts its own
// recursion from 0. Data nested deeper than this raises EReadError instead of exhausting the call
// stack.
const int kMaxDepth = 200;  // nesting of lists and sub-objects a reader accepts

[[noreturn]] void InvalidStream() { throw EReadError(SInvalidImage); }

// 80-bit extended (sign, 15-bit exponent, 64-bit mantissa with explicit integer bit), little
// endian, built arithmetically so it does not depend on the host's long double format.
void EncodeExtended(Extended v, unsigned char out[10]) {
  // Worked example for 1.0: frexp gives m = 0.5 and e = 1, so mant is 2^63 and exp is 16383. The
  // bytes are seven zeros, 80, FF, 3F. The sign is taken with signbit, so a negative zero keeps
  // its sign.
  std::memset(out, 0, 10);
  bool neg = std::signbit(v);
  UInt64 mant = 0;
  int exp = 0;
  if (std::isnan(v)) {
    exp = 0x7FFF;
    // The second highest mantissa bit is what separates a NaN from an infinity, which has the top
    // bit alone; DecodeExtended tests exactly that.
    mant = 0xC000000000000000ULL;
  } else if (std::isinf(v)) {
    exp = 0x7FFF;
    mant = 0x8000000000000000ULL;
  } else if (v != 0) {
    int e;
    Extended m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
    // Since m is at least 0.5, scaling by 2^64 sets the top bit, which is the explicit integer bit
    // of the format.
    mant = static_cast<UInt64>(std::ldexp(m, 64));
    // frexp's m lies in [0.5, 1) but the format counts from [1, 2), hence the -1 before the bias
    // of 16383 is added.
    exp = e - 1 + 16383;
    if (exp <= 0) {  // too small: write zero
      exp = 0;
      mant = 0;
    } else if (exp >= 0x7FFF) {
      // An exponent beyond the format's range becomes an infinity of the same sign.
      exp = 0x7FFF;
      mant = 0x8000000000000000ULL;
    }
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(mant >> (8 * i));
  unsigned se = static_cast<unsigned>(exp) | (neg ? 0x8000u : 0u);
  out[8] = static_cast<unsigned char>(se & 0xFF);
  out[9] = static_cast<unsigned char>(se >> 8);
}

Extended DecodeExtended(const unsigned char in[10]) {
  UInt64 mant = 0;
  for (int i = 0; i < 8; ++i) mant |= static_cast<UInt64>(in[i]) << (8 * i);
  unsigned se = in[8] | (static_cast<unsigned>(in[9]) << 8);
  bool neg = (se & 0x8000) != 0;
  int exp = static_cast<int>(se & 0x7FFF);
  Extended v;
  if (exp == 0x7FFF) {
    // The shift drops the explicit integer bit, so a zero remainder means infinity and anything
    // else NaN.
    v = (mant << 1) == 0 ? std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::quiet_NaN();
  } else if (exp == 0 && mant == 0) {
    v = 0;
  } else {
    // The mantissa is read as a whole number, so the extra 63 undoes its scaling: for 1.0 this is
    // 2^63 times 2^-63.
    v = std::ldexp(static_cast<Extended>(mant), exp - 16383 - 63);
  }
  return neg ? -v : v;
}

template <class T>
void PutLE(unsigned char* p, T v) {
  using U = std::make_unsigned_t<T>;
  // Shifting the unsigned form keeps the byte order independent of the host and avoids shifting a
  // negative value. For example, 300 as a 16-bit value gives 2C 01, and -2 gives FE FF.
  U u = static_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

template <class T>
T GetLE(const unsigned char* p) {
  using U = std::make_unsigned_t<T>;
  U u = 0;
  // The outer cast narrows the result again, because shifting a small unsigned type works on a
  // promoted int. The final conversion to T restores the sign, so FE FF read as int16_t is -2.
  for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
  return static_cast<T>(u);
}

bool IsDateTypeName(PTypeInfo t) {
  return SameText(t->Name, u"TDateTime") || SameText(t->Name, u"TDate") || SameText(t->Name, u"TTime");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TWriter

void TWriter::WriteValue(TValueType Value) {
  Byte b = Value;
  Write(&b, 1);
}

void TWriter::WriteInteger(Int64 Value) {
  unsigned char buf[9];
  // The ranges are tested from narrow to wide, so the first match is the shortest form: 100 takes
  // 2 bytes with its tag, 200 takes 3, 40000 takes 5. ReadInt64 accepts each of these widths, so
  // the reader need not know which was chosen.
  if (Value >= -128 && Value <= 127) {
    buf[0] = vaInt8;
    buf[1] = static_cast<unsigned char>(static_cast<int8_t>(Value));
    Write(buf, 2);
  } else if (Value >= -32768 && Value <= 32767) {
    buf[0] = vaInt16;
    PutLE<int16_t>(buf + 1, static_cast<int16_t>(Value));
    Write(buf, 3);
  } else if (Value >= -2147483648LL && Value <= 2147483647LL) {
    buf[0] = vaInt32;
    PutLE<int32_t>(buf + 1, static_cast<int32_t>(Value));
    Write(buf, 5);
  } else {
    buf[0] = vaInt64;
    PutLE<Int64>(buf + 1, Value);
    Write(buf, 9);
  }
}

void TWriter::WriteString(StringView Value) {
  std::string utf8 = StringToUtf8(Value);
  // Examples: "é" alone is 2 bytes of UTF-8 for 1 unit, so it goes out wide; "né" is 3 bytes for 2
  // units and stays UTF-8. The empty string must be excluded because 0 >= 0 would send it down the
  // wide path; it becomes a vaString of length 0.
  if (!Value.empty() && utf8.size() >= 2 * Value.size()) {
    WriteWideString(Value);
    return;
  }
  bool high = false;
  for (unsigned char c : utf8)
    if (c > 127) {
      high = true;
      break;
    }
  unsigned char len[4];
  if (high) {
    WriteValue(vaUTF8String);
    PutLE<int32_t>(len, static_cast<int32_t>(utf8.size()));
    Write(len, 4);
  } else if (utf8.size() >= 256) {
    WriteValue(vaLString);
    PutLE<int32_t>(len, static_cast<int32_t>(utf8.size()));
    Write(len, 4);
  } else {
    WriteValue(vaString);
    Byte b = static_cast<Byte>(utf8.size());
    Write(&b, 1);
  }
  if (!utf8.empty()) Write(utf8.data(), static_cast<Int64>(utf8.size()));
}

void TWriter::WriteWideString(StringView Value) {
  WriteValue(vaWString);
  unsigned char len[4];
  // The length counts UTF-16 units, not bytes, unlike the other string tags. ReadString and
  // SkipValue double it for that reason.
  PutLE<int32_t>(len, static_cast<int32_t>(Value.size()));
  Write(len, 4);
  std::string bytes(Value.size() * 2, '\0');
  for (size_t i = 0; i < Value.size(); ++i) {
    bytes[2 * i] = static_cast<char>(Value[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(Value[i] >> 8);
  }
  if (!bytes.empty()) Write(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TWriter::WriteFloat(Extended Value) {
  unsigned char buf[11];
  buf[0] = vaExtended;
  EncodeExtended(Value, buf + 1);
  Write(buf, 11);
}

void TWriter::WriteDouble(double Value) {
  unsigned char buf[9];
  buf[0] = vaDouble;
  UInt64 bits;
  std::memcpy(&bits, &Value, 8);
  PutLE<UInt64>(buf + 1, bits);
  Write(buf, 9);
}

void TWriter::WriteSingle(float Value) {
  unsigned char buf[5];
  buf[0] = vaSingle;
  uint32_t bits;
  std::memcpy(&bits, &Value, 4);
  PutLE<uint32_t>(buf + 1, bits);
  Write(buf, 5);
}

void TWriter::WriteCurrency(Currency Value) {
  unsigned char buf[9];
  buf[0] = vaCurrency;
  // Example: 1.2345 is stored as the integer 12345, and ReadFloat divides by 10000 again.
  PutLE<Int64>(buf + 1, static_cast<Int64>(std::llround(static_cast<double>(Value) * 10000.0)));
  Write(buf, 9);
}

void TWriter::WriteDate(TDateTime Value) {
  unsigned char buf[9];
  buf[0] = vaDate;
  UInt64 bits;
  double d = Value;
  std::memcpy(&bits, &d, 8);
  PutLE<UInt64>(buf + 1, bits);
  Write(buf, 9);
}

void TWriter::WriteIdent(StringView Ident) {
  // The comparison ignores case, so "TRUE" also becomes the one-byte vaTrue and ReadIdent gives it
  // back as "True".
  if (SameText(Ident, u"False")) WriteValue(vaFalse);
  else if (SameText(Ident, u"True")) WriteValue(vaTrue);
  else if (SameText(Ident, u"nil")) WriteValue(vaNil);
  else if (SameText(Ident, u"Null")) WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteVariant(const Variant& Value) {
  switch (Value.BaseType()) {
    case varEmpty: WriteValue(vaNil); break;
    case varNull: WriteValue(vaNull); break;
    case varOleStr: case varUString: case varString: WriteString(Value.AsString()); break;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
      // The variant's exact integer kind is not kept: a varInt64 holding 5 is written as vaInt8,
      // and ReadVariant returns it as an Integer.
      WriteInteger(Value.AsInt64());
      break;
    case varBoolean: WriteBoolean(Value.AsBoolean()); break;
    case varSingle: WriteSingle(static_cast<float>(Value.AsDouble())); break;
    case varDouble: WriteDouble(Value.AsDouble()); break;
    case varCurrency: WriteCurrency(Value.AsCurrency()); break;
    case varDate: WriteDate(Value.AsDate()); break;
    default:
      throw EWriteError(u"Unsupported variant type: " + VarTypeAsText(Value.VarType()));
  }
}

void TWriter::WriteSet(PTypeInfo SetType, Int64 Value) {
  WriteValue(vaSet);
  PTypeInfo comp = SetType ? SetType->CompType : nullptr;
  // Each set bit is written as its element's name, so the value 5 gives the names of elements 0
  // and 2. Names survive a reordering of the enumeration where bit numbers would not. The empty
  // name afterwards ends the set.
  for (int bit = 0; bit < 64; ++bit)
    if (static_cast<UInt64>(Value) & (UInt64(1) << bit)) WriteStr(comp ? GetEnumName(comp, bit) : IntToStr(bit));
  WriteStr(u"");
}

void TWriter::WriteBinary(const void* Data, Integer Count) {
  unsigned char buf[5];
  buf[0] = vaBinary;
  PutLE<int32_t>(buf + 1, Count);
  Write(buf, 5);
  if (Count > 0) Write(Data, Count);
}

void TWriter::WriteStr(StringView Value) {
  std::string utf8 = StringToUtf8(Value);
  // The length has a single byte, so a longer name cannot be represented. The count is in UTF-8
  // bytes, and for a property it covers the whole dotted path, because WritePropName adds the
  // prefix first.
  if (utf8.size() > 255) throw EWriteError(u"Name too long to be written: " + String(Value));
  Byte len = static_cast<Byte>(utf8.size());
  Write(&len, 1);
  if (len) Write(utf8.data(), len);
}

void TWriter::WritePropName(StringView Name) { WriteStr(FPropPath + String(Name)); }

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::DefineProperty(const String& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    WriteData(this);
  }
}

void TWriter::DefineBinaryProperty(const String& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  // The length comes before the bytes in the stream, so the callback writes to memory first and
  // the size is known when WriteBinary runs.
  TMemoryStream ms;
  WriteData(&ms);
  std::string bytes = ms.Bytes();
  WriteBinary(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (PPropInfo p : GetPropList(Instance->ClassType())) {
    // A read-only property cannot be set when reading, but a read-only object property can still
    // be filled in place, so class kinds stay in.
    if (!p->IsWritable() && p->Kind() != tkClass) continue;
    if (!IsStoredProp(Instance, p)) continue;
    WriteProperty(Instance, p);
  }
  // FPropPath is still in force here, so what a sub-object defines itself gets its prefix too, for
  // example "Font.Data", and ReadProperty can walk back to that sub-object.
  Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo Prop) {
  PTypeInfo t = Prop->PropType;
  // The ancestor counts only if it has the class this property is accessed through; otherwise the
  // property is compared with its default as if there were no ancestor.
  TPersistent* anc = FAncestor && FAncestor->InheritsFrom(Prop->AccessClass) ? FAncestor : nullptr;
  switch (t->Kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkSet: case tkInt64: {
      Int64 v = GetOrdProp(Instance, Prop);
      // With an ancestor the declared default plays no part: a value equal to the default is still
      // written when the ancestor's differs. Without one, a property that declares no default is
      // written whatever its value, zero included.
      if (anc ? GetOrdProp(anc, Prop) == v : (Prop->HasDefault && Prop->Default == v)) return;
      WritePropName(Prop->Name);
      if (t->Kind == tkEnumeration) WriteIdent(GetEnumName(t, static_cast<Integer>(v)));
      else if (t->Kind == tkSet) WriteSet(t, v);
      else if (t->Kind == tkChar || t->Kind == tkWChar) WriteChar(static_cast<Char>(v));
      else if (String ident; t->Kind == tkInteger && FindIntToIdent(t) &&
                             FindIntToIdent(t)(static_cast<Integer>(v), ident))
        WriteIdent(ident);
      else WriteInteger(v);
      return;
    }
    case tkFloat: {
      Extended v = GetFloatProp(Instance, Prop);
      if (anc && GetFloatProp(anc, Prop) == v) return;
      // Floats have no declared default to compare with here, so zero acts as the default; the
      // string case below treats the empty string the same way.
      if (!anc && v == 0) return;
      WritePropName(Prop->Name);
      // Currency and the date types are tested before the storage size, so that they get their own
      // tags and not the one for a plain float.
      if (t->FloatType == ftCurr) WriteCurrency(static_cast<Currency>(v));
      else if (IsDateTypeName(t)) WriteDate(static_cast<TDateTime>(v));
      else if (t->FloatType == ftSingle) WriteSingle(static_cast<float>(v));
      else if (t->FloatType == ftDouble) WriteDouble(static_cast<double>(v));
      else WriteFloat(v);
      return;
    }
    case tkString: case tkLString: case tkWString: case tkUString: {
      String v = GetStrProp(Instance, Prop);
      if (anc ? GetStrProp(anc, Prop) == v : v.empty()) return;
      WritePropName(Prop->Name);
      WriteString(v);
      return;
    }
    case tkVariant: {
      Variant v = GetVariantProp(Instance, Prop);
      if (anc) {
        Variant a = GetVariantProp(anc, Prop);
        // The kinds are compared as well as the values, so a change of kind alone is still
        // written.
        if (a.BaseType() == v.BaseType() && VarSameValue(a, v)) return;
      } else if (v.IsEmpty()) {
        return;
      }
      WritePropName(Prop->Name);
      WriteVariant(v);
      return;
    }
    case tkClass: {
      TObject* v = GetObjectProp(Instance, Prop);
      TComponent* comp = ObjectAs<TComponent>(v);
      // A component marked csSubComponent is part of its holder, so it skips this branch and is
      // streamed below with its own properties.
      if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
        // A reference: written by name, relative to the root.
        if (!Prop->IsWritable()) return;
        String name;
        if (comp == FRoot) name = comp->Name();
        else if (FRoot && comp->Owner() && comp->Owner() != FRoot) name = comp->Owner()->Name() + u"." + comp->Name();
        else name = comp->Name();
        if (anc) {
          // The ancestor's tree holds its own components, so the pointers would differ even for an
          // unchanged reference; the names are what can be compared.
          TComponent* ac = ObjectAs<TComponent>(GetObjectProp(anc, Prop));
          if (ac && SameText(ac->Name(), comp->Name())) return;
        }
        // This test must come before the property name is written, or the name would stand in the
        // stream without a value.
        if (name.empty()) return;
        WritePropName(Prop->Name);
        WriteIdent(name);
        return;
      }
      if (!v) {
        // Nil is the normal state and is left out; it is written only when the ancestor has an
        // object there that the reader must clear.
        if (anc && GetObjectProp(anc, Prop) && Prop->IsWritable()) {
          WritePropName(Prop->Name);
          WriteValue(vaNil);
        }
        return;
      }
      if (auto* coll = ObjectAs<TCollection>(v)) {
        if (coll->Count() == 0 && !anc) return;
        WritePropName(Prop->Name);
        WriteCollection(coll);
        return;
      }
      if (auto* strings = ObjectAs<TStrings>(v)) {
        if (anc) {
          auto* as = ObjectAs<TStrings>(GetObjectProp(anc, Prop));
          if (as && as->Equals(strings)) return;
        } else if (strings->Count() == 0) {
          return;
        }
        // The suffix tells ReadProperty that a list of lines follows: on reaching a TStrings
        // object with "Strings" as the rest of the path it calls ReadStrings.
        WritePropName(Prop->Name + u".Strings");
        WriteListBegin();
        for (Integer i = 0; i < strings->Count(); ++i) WriteString(strings->Strings(i));
        WriteListEnd();
        return;
      }
      if (auto* sub = ObjectAs<TPersistent>(v)) {
        // A sub-object: its own properties under "Prop.".
        String saved = FPropPath;
        TPersistent* savedAnc = FAncestor;
        // The prefix grows with each level, so Name inside Font is written as "Font.Name". No list
        // marks the sub-object in the stream; the path alone carries the nesting.
        FPropPath += Prop->Name + u".";
        // The sub-object is compared with its counterpart in the ancestor, or with the declared
        // defaults when there is none.
        FAncestor = anc ? ObjectAs<TPersistent>(GetObjectProp(anc, Prop)) : nullptr;
        try {
          WriteProperties(sub);
        } catch (...) {
          FPropPath = saved;
          FAncestor = savedAnc;
          throw;
        }
        FPropPath = saved;
        FAncestor = savedAnc;
      }
      return;
    }
    default:
      return;  // methods and other kinds are not streamed
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  WriteValue(vaCollection);
  if (Value) {
    for (Integer i = 0; i < Value->Count(); ++i) {
      WriteListBegin();
      String saved = FPropPath;
      TPersistent* savedAnc = FAncestor;
      // The reader treats each item as an object of its own, so names inside it start from the
      // item and must not carry the outer path. Items are not matched with the ancestor's either,
      // so they are compared with declared defaults.
      FPropPath.clear();
      FAncestor = nullptr;
      WriteProperties(Value->Items(i));
      FPropPath = saved;
      FAncestor = savedAnc;
      WriteListEnd();
    }
  }
  WriteListEnd();
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
  // References are named relative to FRoot, so it must be set before the first property is
  // written.
  FRoot = Root;
  FLookupRoot = Root;
  FAncestor = AAncestor;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
  Component->SetStateFlag(csWriting, true);
  try {
    // The layout is class name, component name, property entries, an end mark, the children in
    // this same layout, and a second end mark. Both marks are present even when there are no
    // properties or children, because the reader expects them.
    WriteStr(Component->ClassName());
    WriteStr(Component->Name());
    String saved = FPropPath;
    FPropPath.clear();
    WriteProperties(Component);
    FPropPath = saved;
    WriteListEnd();
    TPersistent* savedAnc = FAncestor;
    // Children are written in full against their declared defaults; only the root's properties are
    // compared with the ancestor passed to WriteDescendent.
    FAncestor = nullptr;
    if (!IgnoreChildren) Component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
    FAncestor = savedAnc;
    WriteListEnd();
  } catch (...) {
    Component->SetStateFlag(csWriting, false);
    throw;
  }
  Component->SetStateFlag(csWriting, false);
}

void WriteDefinedProperties(TPersistent* Instance, TStream* Stream, TComponent* Root) {
  TWriter w(Stream);
  w.SetRoot(Root);
  // No signature and no end mark are written, so the entries have no terminator of their own;
  // ReadDefinedProperties relies on the end of the stream.
  Instance->DefineProperties(&w);
}

void ReadDefinedProperties(TPersistent* Instance, TStream* Stream, TComponent* Root) {
  TReader r(Stream);
  r.SetRoot(Root);
  r.SetOwner(Root);
  while (Stream->Position() < Stream->Size()) r.ReadProperty(Instance);
  // Names are looked up from Root. With a null Root this reader has nowhere to search, and the
  // references stay unset.
  r.FixupReferences();
}

// ---------------------------------------------------------------------------------------
// TReader

TReader::~TReader() = default;

Int64 TReader::Remaining() { return FStream->Size() - FStream->Position(); }

void TReader::Read(void* Data, Int64 Count) {
  if (Count <= 0) return;
  // The check comes before the read, so a truncated value raises EReadError without moving the
  // position.
  if (Count > Remaining()) throw EReadError(SReadError);
  FStream->ReadBuffer(Data, Count);
}

TValueType TReader::ReadValue() {
  Byte b;
  Read(&b, 1);
  // vaDouble is the last tag of the enumeration, so a higher byte cannot start a value.
  if (b > vaDouble) InvalidStream();
  return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
  // This goes through ReadValue, so it raises when the next byte is not a tag. Use it only where a
  // value must start; before a possible name use EndOfList, since the length byte of a
  // 30-character name would be refused here.
  TValueType v = ReadValue();
  FStream->Seek(-1, soFromCurrent);
  return v;
}

bool TReader::EndOfList() {
  Byte b;
  Read(&b, 1);
  FStream->Seek(-1, soFromCurrent);
  // A zero byte is both vaNull and the length of an empty name, so an entry with an empty name
  // would end the list. That is what makes property lists work without a tag before each name.
  return b == vaNull;
}

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) InvalidStream();
}

Int64 TReader::ReadInt64() {
  unsigned char buf[8];
  switch (ReadValue()) {
    case vaInt8:
      Read(buf, 1);
      // The cast to a signed type extends the sign: the byte FF gives -1, not 255.
      return static_cast<int8_t>(buf[0]);
    case vaInt16:
      Read(buf, 2);
      return GetLE<int16_t>(buf);
    case vaInt32:
      Read(buf, 4);
      return GetLE<int32_t>(buf);
    case vaInt64:
      Read(buf, 8);
      return GetLE<Int64>(buf);
    default:
      InvalidStream();
  }
}

Integer TReader::ReadInteger() {
  Int64 v = ReadInt64();
  if (v < -2147483648LL || v > 2147483647LL) throw EReadError(SInvalidPropertyValue);
  return static_cast<Integer>(v);
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: InvalidStream();
  }
}

String TReader::ReadString() {
  unsigned char buf[4];
  TValueType t = ReadValue();
  Int64 len = 0;
  switch (t) {
    case vaString:
      Read(buf, 1);
      len = buf[0];
      break;
    case vaLString: case vaUTF8String: case vaWString:
      Read(buf, 4);
      len = GetLE<int32_t>(buf);
      break;
    default:
      InvalidStream();
  }
  if (len < 0) InvalidStream();
  if (t == vaWString) {
    // The length is checked before the buffer is allocated, so a damaged length raises an error
    // instead of asking for a huge block. Halving what remains compares in units.
    if (len > Remaining() / 2) throw EReadError(SReadError);
    std::string bytes(static_cast<size_t>(len) * 2, '\0');
    Read(bytes.data(), len * 2);
    String s(static_cast<size_t>(len), u'\0');
    for (Int64 i = 0; i < len; ++i)
      s[i] = static_cast<Char>(static_cast<unsigned char>(bytes[2 * i]) |
                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return s;
  }
  if (len > Remaining()) throw EReadError(SReadError);
  std::string bytes(static_cast<size_t>(len), '\0');
  Read(bytes.data(), len);
  if (t == vaUTF8String) return Utf8ToString(bytes);
  return AnsiToString(bytes);  // 8-bit text in the system code page
}

Char TReader::ReadChar() {
  String s = ReadString();
  if (s.size() != 1) InvalidStream();
  return s[0];
}

Extended TReader::ReadFloat() {
  unsigned char buf[10];
  // The tag is only peeked at, so that an integer can be handed to ReadInt64 with its tag still in
  // place. A float property therefore also accepts whole numbers, such as 3 stored as vaInt8.
  switch (NextValue()) {
    case vaExtended:
      ReadValue();
      Read(buf, 10);
      return DecodeExtended(buf);
    case vaDouble: case vaDate: {
      ReadValue();
      Read(buf, 8);
      UInt64 bits = GetLE<UInt64>(buf);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    case vaSingle: {
      ReadValue();
      Read(buf, 4);
      uint32_t bits = GetLE<uint32_t>(buf);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case vaCurrency:
      ReadValue();
      Read(buf, 8);
      return static_cast<Extended>(GetLE<Int64>(buf)) / 10000;
    case vaInt8: case vaInt16: case vaInt32: case vaInt64:
      return static_cast<Extended>(ReadInt64());
    default:
      ReadValue();
      InvalidStream();
  }
}

Currency TReader::ReadCurrency() { return static_cast<Currency>(ReadFloat()); }

TDateTime TReader::ReadDate() { return static_cast<TDateTime>(ReadFloat()); }

String TReader::ReadStr() {
  Byte len;
  Read(&len, 1);
  std::string bytes(len, '\0');
  Read(bytes.data(), len);
  return Utf8ToString(bytes);
}

String TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: InvalidStream();
  }
}

Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil: ReadValue(); return Variant();
    case vaNull: ReadValue(); return Variant::Null();
    case vaInt8: case vaInt16: case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(ReadInt64());
    case vaFalse: case vaTrue: return Variant(ReadBoolean());
    case vaString: case vaLString: case vaWString: case vaUTF8String: return Variant(ReadString());
    case vaSingle: return Variant(static_cast<float>(ReadFloat()));
    case vaDouble: case vaExtended: return Variant(static_cast<double>(ReadFloat()));
    case vaCurrency: return Variant::FromCurrency(ReadCurrency());
    case vaDate: return Variant::FromDate(ReadDate());
    default: ReadValue(); InvalidStream();
  }
}

Int64 TReader::ReadSet(PTypeInfo SetType) {
  CheckValue(vaSet);
  UInt64 bits = 0;
  PTypeInfo comp = SetType ? SetType->CompType : nullptr;
  for (;;) {
    String name = ReadStr();
    if (name.empty()) break;
    // Names are turned back into bits, so elements 0 and 2 give 1 | 4 = 5. A set type without an
    // element type accepts only the empty set, and an unknown name raises instead of being
    // dropped.
    Integer v = comp ? GetEnumValue(comp, name) : -1;
    if (v < 0 || v > 63) throw EReadError(SInvalidPropertyValue);
    bits |= UInt64(1) << v;
  }
  return static_cast<Int64>(bits);
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  unsigned char buf[4];
  Read(buf, 4);
  Int64 len = GetLE<int32_t>(buf);
  if (len < 0 || len > Remaining()) throw EReadError(SReadError);
  std::string bytes(static_cast<size_t>(len), '\0');
  Read(bytes.data(), len);
  return bytes;
}

void TReader::ReadSignature() {
  char sig[4];
  Read(sig, 4);
  if (std::memcmp(sig, "TPF0", 4) != 0) InvalidStream();
}

void TReader::SkipValue() { SkipValue(0); }

void TReader::SkipValue(int Depth) {
  if (Depth > kMaxDepth) InvalidStream();
  unsigned char buf[10];
  auto skipBytes = [&](Int64 n) {
    // Lengths come from the stream, so they are checked before the seek; a negative one would move
    // backwards.
    if (n < 0 || n > Remaining()) throw EReadError(SReadError);
    FStream->Seek(n, soFromCurrent);
  };
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue(Depth + 1);
      ReadListEnd();
      return;
    case vaInt8: skipBytes(1); return;
    case vaInt16: skipBytes(2); return;
    case vaInt32: case vaSingle: skipBytes(4); return;
    case vaInt64: case vaDouble: case vaDate: case vaCurrency: skipBytes(8); return;
    case vaExtended: skipBytes(10); return;
    case vaString: case vaIdent:
      Read(buf, 1);
      skipBytes(buf[0]);
      return;
    case vaBinary: case vaLString: case vaUTF8String:
      Read(buf, 4);
      skipBytes(GetLE<int32_t>(buf));
      return;
    case vaWString: {
      Read(buf, 4);
      Int64 n = GetLE<int32_t>(buf);
      if (n < 0 || n > Remaining() / 2) throw EReadError(SReadError);
      skipBytes(n * 2);
      return;
    }
    case vaSet:
      for (;;) {
        Read(buf, 1);
        // A set has no count; a zero length byte, the empty name written by WriteSet, ends it.
        if (buf[0] == 0) return;
        skipBytes(buf[0]);
      }
    case vaCollection:
      while (!EndOfList()) {
        // An item may be preceded by an integer giving its order. This writer never emits one, but
        // ReadCollection accepts it, so it must be skipped here as well.
        if (NextValue() == vaInt8 || NextValue() == vaInt16 || NextValue() == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          // Entries within an item start with a bare name that has no tag, so the name is read
          // with ReadStr and only the value goes through SkipValue.
          ReadStr();
          SkipValue(Depth + 1);
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

void TReader::DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc, bool) {
  if (!FPropHandled && ReadData && SameText(Name, FPropName)) {
    // The mark is set before the callback, so an object that declares the same name twice reads
    // the value once. ReadProperty looks at it afterwards to tell whether the name was known.
    FPropHandled = true;
    ReadData(this);
  }
}

void TReader::DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc, bool) {
  if (!FPropHandled && ReadData && SameText(Name, FPropName)) {
    FPropHandled = true;
    // The whole value is taken from the main stream first. The callback then works on a copy, and
    // however much of it is read, the main stream stands at the next entry.
    std::string bytes = ReadBinary();
    TMemoryStream ms;
    if (!bytes.empty()) ms.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    ms.SetPosition(0);
    ReadData(&ms);
  }
}

void TReader::ReadStrings(TStrings* Strings) {
  ReadListBegin();
  // The update must be ended on failure too, or the list would stay in its updating state. Lines
  // added before the error remain.
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    while (!EndOfList()) Strings->Add(ReadString());
    ReadListEnd();
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TReader::ReadProperty(TPersistent* Instance) {
  String path = ReadStr();
  if (++FDepth > kMaxDepth) {
    --FDepth;
    InvalidStream();
  }
  struct DepthGuard {
    int& d;
    ~DepthGuard() { --d; }
  } guard{FDepth};
  // Walk "Sub.Sub.Prop" through published class properties.
  TPersistent* target = Instance;
  size_t start = 0;
  for (;;) {
    // For "Font.Name" the loop moves target from the instance to its Font object and leaves "Name"
    // as the property. When a part is not an object property, the walk stops and the rest, dots
    // included, is tried as one name on the last object reached.
    size_t dot = path.find(u'.', start);
    if (dot == String::npos) break;
    String part = path.substr(start, dot - start);
    PPropInfo p = GetPropInfo(target, part);
    TObject* sub = p && p->Kind() == tkClass ? GetObjectProp(target, p) : nullptr;
    if (auto* strings = ObjectAs<TStrings>(sub)) {
      if (SameText(StringView(path).substr(dot + 1), u"Strings")) {
        ReadStrings(strings);
        return;
      }
    }
    auto* persistent = ObjectAs<TPersistent>(sub);
    if (!persistent) break;
    target = persistent;
    start = dot + 1;
  }
  String name = path.substr(start);
  PPropInfo prop = GetPropInfo(target, name);
  // Read-only object properties pass, matching WriteProperties: their collections are filled in
  // place without calling a setter.
  if (prop && (prop->IsWritable() || prop->Kind() == tkClass)) {
    try {
      ReadPropValue(target, prop);
    } catch (const EReadError&) {
      throw;
    } catch (const EClassNotFound&) {
      throw;
    } catch (const Exception& e) {
      // A value the property refuses: the stream does not fit the class.
      auto* comp = ObjectAs<TComponent>(Instance);
      String owner = comp ? comp->Name() : String();
      throw EReadError(Format(u"Error reading %s%s%s: %s",
                              {owner, String(owner.empty() ? u"" : u"."), path, e.Message()}));
    }
    return;
  }
  // One of the object's defined properties.
  String savedName = FPropName;
  // A callback may itself read properties through this reader, for example the items of a
  // collection, and that reuses both fields. They are saved here and put back whether or not the
  // call succeeds.
  bool savedHandled = FPropHandled;
  FPropName = name;
  FPropHandled = false;
  try {
    target->DefineProperties(this);
  } catch (...) {
    FPropName = savedName;
    FPropHandled = savedHandled;
    throw;
  }
  bool handled = FPropHandled;
  FPropName = savedName;
  FPropHandled = savedHandled;
  if (handled) return;
  bool skip = false;
  // The handler gets the full dotted path, with the stream at the start of the value. It should
  // only set its flag: SkipValue then steps over the value, so a handler that had read it would
  // put the reader out of step.
  if (OnPropertyNotFound) OnPropertyNotFound(this, target, path, skip);
  if (skip) {
    SkipValue();
    return;
  }
  throw EReadError(Format(u"Property %s does not exist", {path}));
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo Prop) {
  PTypeInfo t = Prop->PropType;
  switch (t->Kind) {
    case tkInteger: case tkInt64:
      if (NextValue() == vaIdent) {
        // An integer written as a name (a colour constant).
        String ident = ReadIdent();
        Integer value = 0;
        TIdentToInt identToInt = FindIdentToInt(t);
        if (!identToInt || !identToInt(ident, value)) throw EReadError(SInvalidPropertyValue);
        SetOrdProp(Instance, Prop, value);
        return;
      }
      SetOrdProp(Instance, Prop, ReadInt64());
      return;
    case tkChar: case tkWChar:
      SetOrdProp(Instance, Prop, ReadChar());
      return;
    case tkEnumeration: {
      // An enumeration may be stored as a number or a name. Boolean properties also arrive here:
      // WriteIdent wrote vaTrue or vaFalse, and ReadIdent turns the tag back into the element
      // name.
      if (NextValue() == vaInt8 || NextValue() == vaInt16 || NextValue() == vaInt32) {
        SetOrdProp(Instance, Prop, ReadInteger());
        return;
      }
      String ident = ReadIdent();
      Integer v = GetEnumValue(t, ident);
      if (v < 0) throw EReadError(SInvalidPropertyValue);
      SetOrdProp(Instance, Prop, v);
      return;
    }
    case tkSet:
      SetOrdProp(Instance, Prop, ReadSet(t));
      return;
    case tkFloat:
      SetFloatProp(Instance, Prop, ReadFloat());
      return;
    case tkString: case tkLString: case tkWString: case tkUString:
      SetStrProp(Instance, Prop, ReadString());
      return;
    case tkVariant:
      SetVariantProp(Instance, Prop, ReadVariant());
      return;
    case tkClass: {
      TValueType next = NextValue();
      if (next == vaNil) {
        ReadValue();
        // The nil tag is consumed even for a read-only property, which is then left as it is.
        if (Prop->IsWritable()) SetObjectProp(Instance, Prop, nullptr);
        return;
      }
      if (next == vaCollection) {
        ReadValue();
        auto* coll = ObjectAs<TCollection>(GetObjectProp(Instance, Prop));
        if (!coll) InvalidStream();
        ReadCollection(coll);
        return;
      }
      if (next == vaIdent) {
        // A component reference, resolved after the whole stream is read.
        String name = ReadIdent();
        // The handle is kept beside the pointer so that FixupReferences can tell whether the
        // instance still exists before touching it.
        FFixups.push_back({Instance, Prop, name, Instance->Handle()});
        return;
      }
      InvalidStream();
    }
    default:
      SkipValue();
      return;
  }
}

void TReader::ReadCollection(TCollection* Collection) {
  // The tag may already be gone, as when ReadPropValue calls this, or still be there. The two
  // cannot be confused, since what follows the tag is an integer, a list or the end mark.
  if (NextValue() == vaCollection) ReadValue();
  Collection->BeginUpdate();
  try {
    // Items already present are replaced only when the stream holds at least one; an empty
    // collection value leaves them in place.
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
      TValueType v = NextValue();
      if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();  // the item's order
      TCollectionItem* item = Collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

TComponent* TReader::FindComponentByName(const String& Name) {
  if (FRoot) {
    // The nearest match wins: the root itself, then its own components, then an "Owner.Component"
    // name, then the components beside the root, and last the OnFindComponent handler.
    if (SameText(FRoot->Name(), Name)) return FRoot;
    if (TComponent* c = FRoot->FindComponent(Name)) return c;
    size_t dot = Name.find(u'.');
    if (dot != String::npos) {
      // "Owner.Component": a component of another owner known to the root's owner.
      TComponent* base = FRoot->Owner() ? FRoot->Owner()->FindComponent(Name.substr(0, dot)) : nullptr;
      if (!base && SameText(Name.substr(0, dot), FRoot->Name())) base = FRoot;
      if (base)
        if (TComponent* c = base->FindComponent(Name.substr(dot + 1))) return c;
    }
    if (FRoot->Owner())
      if (TComponent* c = FRoot->Owner()->FindComponent(Name)) return c;
  }
  if (OnFindComponent) return OnFindComponent(this, Name);
  return nullptr;
}

void TReader::FixupReferences() {
  std::vector<Fixup> pending;
  // The list is emptied before any setter or handler runs, so references queued meanwhile do not
  // disturb this loop. A name that finds nothing, or a component of the wrong class, leaves the
  // property unchanged without an error.
  pending.swap(FFixups);
  for (const Fixup& f : pending) {
    // The instance may have been freed while the rest of the stream was read.
    if (TObject::FromHandle(f.Handle) != f.Instance) continue;
    TComponent* c = FindComponentByName(f.Name);
    if (!c || !f.Prop->IsWritable()) continue;
    if (!c->InheritsFrom(f.Prop->PropType->ClassType)) continue;
    SetObjectProp(f.Instance, f.Prop, c);
  }
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  if (++FDepth > kMaxDepth) {
    --FDepth;
    InvalidStream();
  }
  struct DepthGuard {
    int& d;
    ~DepthGuard() { --d; }
  } guard{FDepth};
  String className = ReadStr();
  String name = ReadStr();
  TComponent* result = Component;
  bool created = false;
  if (!result) {
    TComponent* owner = FOwner ? FOwner : FRoot;
    // A component the owner already has under this name is filled in instead of being created
    // again, for example one made by the root's constructor. The class name from the stream is
    // then not used.
    if (owner && !name.empty()) result = owner->FindComponent(name);
    if (!result) {
      TClass cls = FindClass(className);
      // The class must descend from TComponent for the cast below to be valid, and without a
      // factory it cannot be created.
      if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->Factory) InvalidStream();
      result = static_cast<TComponent*>(cls->Create(owner));
      created = true;
    }
  }
  try {
    result->SetStateFlag(csLoading, true);
    result->SetStateFlag(csReading, true);
    if (created) {
      if (FParent) result->SetParentComponent(FParent);
      if (!name.empty()) {
        try {
          result->SetName(name);
        } catch (const EComponentError& e) {
          throw EReadError(e.Message());
        }
      }
    }
    // Recorded before its properties and children are read, so parents come before their children
    // in FLoaded and a failure part-way can still find this component.
    FLoaded.push_back({result, result->Handle()});
    while (!EndOfList()) ReadProperty(result);
    ReadListEnd();
    TComponent* savedParent = FParent;
    // Children are attached to what this component names as their parent. The old value is
    // restored on success and failure alike, because siblings that follow belong to the outer
    // parent.
    FParent = result->GetChildParent();
    try {
      while (!EndOfList()) ReadComponent(nullptr);
      ReadListEnd();
    } catch (...) {
      FParent = savedParent;
      throw;
    }
    FParent = savedParent;
    // Only csReading ends here. csLoading stays on until the whole tree has been read and Loaded
    // runs, so setters can still tell that other components may be missing.
    result->SetStateFlag(csReading, false);
  } catch (...) {
    if (created) {
      // Only a component made by this call is freed; one that existed before belongs to its owner.
      // Deleting it also frees what it owns, so FLoaded is then cleared of entries whose handles
      // no longer match.
      delete result;
      // Drop it, and whatever it owned, from the components to finish.
      for (auto it = FLoaded.begin(); it != FLoaded.end();) {
        if (!it->Alive()) it = FLoaded.erase(it);
        else ++it;
      }
    }
    throw;
  }
  return result;
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  // Peek the class name to create the root when none is given.
  Int64 start = FStream->Position();
  String className = ReadStr();
  // The class name was only needed to choose the class, so the position goes back and the header
  // is read again in the normal order below.
  FStream->SetPosition(start);
  bool created = false;
  if (!Root) {
    TClass cls = FindClass(className);
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->Factory) InvalidStream();
    Root = static_cast<TComponent*>(cls->Create(nullptr));
    created = true;
  }
  FRoot = Root;
  FLookupRoot = Root;
  FOwner = Root;
  FParent = Root;
  FLoaded.clear();
  try {
    String cn = ReadStr();
    String name = ReadStr();
    Root->SetStateFlag(csLoading, true);
    Root->SetStateFlag(csReading, true);
    // A root that already has a name keeps it; the stream's name is used only for an unnamed one.
    if (Root->Name().empty() && !name.empty()) {
      try {
        Root->SetName(name);
      } catch (const EComponentError& e) {
        throw EReadError(e.Message());
      }
    }
    FLoaded.push_back({Root, Root->Handle()});
    while (!EndOfList()) ReadProperty(Root);
    ReadListEnd();
    FParent = Root->GetChildParent();
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
    // References are set before any Loaded call, so a component's Loaded can already use those
    // that were resolved.
    FixupReferences();
  } catch (...) {
    FFixups.clear();
    for (const LoadedEntry& e : FLoaded)
      if (e.Alive()) {
        // After a failure the components that survive are taken out of the reading and loading
        // states without a Loaded call. This must precede the deletion of a root created here; a
        // root passed in stays with the caller.
        e.Component->SetStateFlag(csReading, false);
        e.Component->SetStateFlag(csLoading, false);
      }
    FLoaded.clear();
    if (created) delete Root;
    throw;
  }
  std::vector<LoadedEntry> loaded;
  // The list is moved to a local one because Loaded may free components or use this reader again.
  // Each entry is checked just before its turn, so one freed by an earlier Loaded is passed over.
  loaded.swap(FLoaded);
  for (const LoadedEntry& e : loaded) {
    if (!e.Alive()) continue;
    e.Component->SetStateFlag(csReading, false);
    e.Component->Loaded();
  }
  return Root;
}
