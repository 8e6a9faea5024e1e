/*
 * Keeps lines of wide text as pairs of a string and an object pointer, splits and joins them as
 * one text, and moves them through files, streams and component data. Loading reads the rest of a
 * stream as bytes, decides on an encoding and ends in SetTextStr; saving goes through GetTextStr
 * and writes UTF-16LE. Methods that change the list also advance FStamp, by which a holder can
 * tell that something it derived from the lines is out of date. The free functions at the end turn
 * a font character set into a code page or locale and convert 8-bit text with it.
 */
#include "report/model/frxUnicodeUtils.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Language.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CLASS(TfrxWideStrings, TStrings)

namespace {
const char16_t kOutOfBounds[] = u"Wide String Out of Bounds";
constexpr Char kLineSeparator = 0x2028;

// Reads from the current position, not from the start. The buffer is cut to the count Read
// reports, so a short read leaves no zero bytes at the end, and a negative count gives an empty
// string.
std::string ReadRest(TStream* Stream) {
  Int64 left = Stream->Size() - Stream->Position();
  if (left <= 0) return std::string();
  std::string bytes(static_cast<size_t>(left), '\0');
  Int64 got = Stream->Read(bytes.data(), left);
  bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return bytes;
}

String FromUtf16LE(std::string_view b) {
  // Two bytes make one character; an odd last byte is dropped.
  String s(b.size() / 2, u'\0');
  // Bytes go through unsigned char because a signed char of 0x80 or more would be extended with
  // one bits and spoil the other half. The bytes 28 20 give 0x2028.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<Char>(static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8));
  return s;
}
}  // namespace

// Frees the entries but not the objects they point to: the list does not own them.
TfrxWideStrings::~TfrxWideStrings() { FList.clear(); }

String TfrxWideStrings::Get(Integer Index) const {
  // Reading outside the list gives an empty string instead of an error, unlike Put, Insert and
  // Delete, which raise one.
  if (Index < 0 || Index >= GetCount()) return String();
  return FList[static_cast<size_t>(Index)].Str;
}

TObject* TfrxWideStrings::GetObject(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return FList[static_cast<size_t>(Index)].Obj;
}

void TfrxWideStrings::PutObject(Integer Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) return;
  ++FStamp;
  FList[static_cast<size_t>(Index)].Obj = AObject;
}

void TfrxWideStrings::Put(Integer Index, const String& S) {
  // Advanced before the index is tested, so a refused index moves the stamp too. A moved stamp
  // therefore means that the lines may have changed, while an unmoved one means that they have
  // not.
  ++FStamp;
  if (Index >= 0 && Index < GetCount()) {
    FList[static_cast<size_t>(Index)].Str = S;
  } else if (Index == GetCount()) {
    // Writing one place behind the last line appends it, with no object. With three lines, index 3
    // adds a fourth and index 4 raises the exception.
    FList.push_back({S, nullptr});
  } else {
    throw Exception(kOutOfBounds);
  }
}

void TfrxWideStrings::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

void TfrxWideStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  // The count itself is allowed as an index: begin() + Index is then end(), and the insertion
  // appends.
  if (Index < 0 || Index > GetCount()) throw Exception(kOutOfBounds);
  ++FStamp;
  FList.insert(FList.begin() + Index, Entry{S, AObject});
}

Integer TfrxWideStrings::Add(const String& S) { return AddObject(S, nullptr); }

Integer TfrxWideStrings::AddObject(const String& S, TObject* AObject) {
  ++FStamp;
  FList.push_back({S, AObject});
  return GetCount() - 1;
}

void TfrxWideStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  ++FStamp;
  // The count is taken once before the loop, so a list added to itself is doubled and the loop
  // still ends.
  const Integer n = Strings->Count();
  FList.reserve(FList.size() + static_cast<size_t>(n));
  for (Integer i = 0; i < n; ++i) FList.push_back({Strings->Strings(i), Strings->Objects(i)});
}

void TfrxWideStrings::Clear() {
  ++FStamp;
  FList.clear();
}

void TfrxWideStrings::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  ++FStamp;
  FList.erase(FList.begin() + Index);
}

Integer TfrxWideStrings::IndexOf(const String& S) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Str == S) return static_cast<Integer>(i);
  return -1;
}

void TfrxWideStrings::Assign(const TStrings* Source) {
  // Without this test Clear would empty the list before its own lines could be copied.
  if (Source == this) return;
  if (!Source) {
    Clear();
    return;
  }
  // Every string list holds wide strings here, so both kinds of source copy the same way:
  // each string with its object.
  Clear();
  AddStrings(Source);
}

void TfrxWideStrings::AssignTo(TStrings* Dest) const {
  if (!Dest || Dest == this) return;
  // A list of the same class takes over the lines through Assign, which also advances its stamp.
  // Other lists are filled through their public methods within one update.
  if (auto* w = dynamic_cast<TfrxWideStrings*>(Dest)) {
    w->Assign(this);
    return;
  }
  Dest->BeginUpdate();
  try {
    Dest->Clear();
    for (const Entry& e : FList) Dest->AddObject(e.Str, e.Obj);
  } catch (...) {
    // EndUpdate has to run on the error path as well, or the destination would stay in its
    // updating state.
    Dest->EndUpdate();
    throw;
  }
  Dest->EndUpdate();
}

String TfrxWideStrings::GetTextStr() const {
  // The first pass adds up the length so that the second one fills a single allocation. The lines
  // "a" and "bc" need 3 + 4 = 7 characters; an empty list gives an empty text.
  size_t len = 0;
  for (const Entry& e : FList) len += e.Str.size() + 2;
  String out;
  out.reserve(len);
  for (const Entry& e : FList) {
    out += e.Str;
    out += u"\r\n";
  }
  return out;
}

bool TfrxWideStrings::LinesAsSplit() const {
  for (const Entry& e : FList) {
    // SetTextStr sets the object of each line to null, so a line with an object would not survive
    // joining and splitting.
    if (e.Obj) return false;
    for (const Char c : e.Str)
      if (c == u'\r' || c == u'\n' || c == kLineSeparator) return false;
  }
  return true;
}

void TfrxWideStrings::SetTextStr(const String& Value) {
  ++FStamp;
  // The lines already held take the new ones in their own room: a text object's text is set
  // again for every record it prints.
  const size_t n = Value.size();
  size_t p = 0, k = 0;
  while (p < n) {
    size_t start = p;
    // Most characters lie above the line breaks' codes: one comparison passes them.
    const Char* v = Value.data();
    while (p < n) {
      const Char c = v[p];
      if (c > u'\r' ? c == kLineSeparator : (c == u'\r' || c == u'\n')) break;
      ++p;
    }
    // k counts the lines found so far. An entry that already exists is overwritten and its old
    // object pointer dropped; new entries are added when the old ones run out.
    if (k < FList.size()) {
      FList[k].Str.assign(Value, start, p - start);
      FList[k].Obj = nullptr;
    } else {
      FList.push_back({Value.substr(start, p - start), nullptr});
    }
    ++k;
    // The order of these tests makes CR LF one break, while LF CR counts as two. "a\r\n\r\nb"
    // gives "a", "" and "b"; a break at the very end adds no empty line, so "a\r\n" gives one
    // line.
    if (p < n && Value[p] == u'\r') ++p;
    if (p < n && Value[p] == u'\n') ++p;
    if (p < n && Value[p] == kLineSeparator) ++p;
  }
  // Cuts off lines left from a longer earlier text. For an empty text k is 0 and the list becomes
  // empty.
  FList.resize(k);
}

void TfrxWideStrings::LoadFromFile(const String& FileName, TTextEncoding Encoding) {
  // Others may read the file meanwhile but not write to it. The stream closes when the function
  // ends, also after an exception.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, Encoding);
}

void TfrxWideStrings::LoadFromStream(TStream* Stream, TTextEncoding Encoding) {
  std::string bytes = ReadRest(Stream);
  // The mark is cut off before decoding, otherwise it would become the first character of the
  // first line.
  if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    SetTextStr(FromUtf16LE(std::string_view(bytes).substr(2)));
    return;
  }
  // Text without the mark: a byte-order mark of another kind decides. This list saves
  // UTF-16LE without a mark, and 8-bit or UTF-8 text holds no zero bytes, so an even number of
  // bytes with a zero byte among them is read back as UTF-16LE. Anything else is UTF-8 when
  // the bytes are valid UTF-8, else text in the system ANSI code page.
  TTextEncoding bom;
  // A list with the one line "A" is saved as 41 00 0D 00 0A 00: six bytes, some of them zero, so
  // it is recognised here.
  if (DetectBOM(bytes, bom) == 0 && bytes.size() % 2 == 0 && bytes.find('\0') != std::string::npos) {
    SetTextStr(FromUtf16LE(bytes));
    return;
  }
  SetTextStr(DecodeText(bytes, TTextEncoding::Default));
}

void TfrxWideStrings::LoadFromWStream(TStream* Stream) { SetTextStr(FromUtf16LE(ReadRest(Stream))); }

void TfrxWideStrings::SaveToFile(const String& FileName, TTextEncoding Encoding) const {
  WriteWholeFile(FileName, [&](TStream* S) { SaveToStream(S, Encoding); }, TWholeFileMode::Durable);
}

void TfrxWideStrings::SaveToStream(TStream* Stream, TTextEncoding Encoding) const {
  String text = GetTextStr();
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // The low byte goes first whatever the byte order of the machine, matching what FromUtf16LE
    // reads.
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TfrxWideStrings::ReadData(TReader* Reader) {
  BeginUpdate();
  try {
    Clear();
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) Add(Reader->ReadString());
    Reader->ReadListEnd();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TfrxWideStrings::ReadDataUTF8(TReader* Reader) {
  BeginUpdate();
  try {
    Clear();
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) {
      // 8-bit strings hold UTF-8 bytes; strings stored as UTF-8 or wide are already decoded.
      if (Reader->NextValue() == vaString || Reader->NextValue() == vaLString)
        Add(Utf8ToString(StringToAnsi(Reader->ReadString())));
      else
        Add(Reader->ReadString());
    }
    Reader->ReadListEnd();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Wide and UTF-8 strings come decoded from the reader, so the plain reading serves here too.
void TfrxWideStrings::ReadDataUTF8W(TReader* Reader) { ReadData(Reader); }

void TfrxWideStrings::WriteDataUTF8W(TWriter* Writer) {
  Writer->WriteListBegin();
  for (const Entry& e : FList) Writer->WriteString(e.Str);
  Writer->WriteListEnd();
}

void TfrxWideStrings::DefineProperties(TFiler* Filer) {
  const bool hasData = !FList.empty();
  // The names with a null writer are for reading only. Data is written under "UTF8W" alone, and
  // hasData keeps an empty list out of the stream.
  Filer->DefineProperty(u"Strings", [this](TReader* r) { ReadData(r); }, nullptr, false);
  Filer->DefineProperty(u"UTF8", [this](TReader* r) { ReadDataUTF8(r); }, nullptr, false);
  Filer->DefineProperty(u"UTF8W", [this](TReader* r) { ReadDataUTF8W(r); },
                        [this](TWriter* w) { WriteDataUTF8W(w); }, hasData);
}

// --- code pages -----------------------------------------------------------------------------

Word CodePageOfCharset(Integer Charset) {
  switch (Charset) {
    case frxDEFAULT_CHARSET:
      return GetACP();
    case frxMAC_CHARSET:
      return 2;
    case frxOEM_CHARSET:
      return 1;
    default:
      break;
  }
  // The three sets above are answered first because they yield the system's code page or a
  // selector. For the rest, 0 from the table means an unknown set and raises the error.
  Word cp = CharsetToCodePage(Charset);
  if (cp == 0) throw EOSError(u"System Error.  Code: 87.\r\nThe parameter is incorrect");
  return cp;
}

namespace {
// The selectors 1 (OEM) and 2 (Macintosh) as code pages the converters know.
Word ResolveSelector(Word cp) {
  // Selector 1 passes unchanged, since it is already the value of CP_OEMCP.
  if (cp == 2) return 10000;
  return cp;
}
Word CodePageFor(Integer Charset, Word CodePage) {
  // A code page other than 0 wins and the character set is then not looked at, so an unknown set
  // raises an error just when CodePage is 0.
  return ResolveSelector(CodePage != 0 ? CodePage : CodePageOfCharset(Charset));
}
}  // namespace

String DecodeCharsetText(const AnsiString& Text, Integer Charset, Word CodePage) {
  // Stands outside the try block: an unknown character set reaches the caller as EOSError, while a
  // failed conversion gives an empty string.
  Word cp = CodePageFor(Charset, CodePage);
  try {
    return AnsiToString(Text, cp);
  } catch (const EConvertError&) {
    return String();
  }
}

AnsiString EncodeCharsetText(const String& Text, Integer Charset, Word CodePage) {
  Word cp = CodePageFor(Charset, CodePage);
  try {
    return StringToAnsi(Text, cp);
  } catch (const EConvertError&) {
    return AnsiString();
  }
}

AnsiString ConvertOemToAnsi(const AnsiString& Text) {
  AnsiString out = StringToAnsi(AnsiToString(Text, CP_OEMCP), CP_ACP);
  // Keeps the length promised to callers: a shorter result is filled up with '?', a longer one is
  // cut.
  out.resize(Text.size(), '?');
  return out;
}

Integer LocaleOfCharset(Integer Charset) {
  // Sets without an entry of their own, the ANSI and default sets among them, take the user's
  // locale.
  switch (Charset) {
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 3076;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 178: return 13313;
    case 186: return 1061;
    case 204: return 1049;
    case 222: return 1054;
    case 238: return 1029;
    default: return GetUserDefaultLangID();
  }
}
