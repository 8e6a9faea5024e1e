// The grid's own files: the column layout in an ini store or the registry store, the cells as
// one separated text (the stream form), delimited text files, and HTML and XML exports.
//
// The writers build one row at a time and hand the file blocks of about a megabyte, so a
// million-row grid never holds its whole file twice in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "grid/NxCustomGrid.h"
#include "grid/NxDisplays.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Utf8.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Dialogs.h"

namespace {

const String kCommon = u"Common";
const String kSortKind = u"Columns Sort Kind";
const String kVisible = u"Visible Columns";
const String kSorted = u"Sorted";
const String kPositions = u"Positions";
const String kSizes = u"Columns Sizes";
const String kAscending = u"Ascending";
const String kDescending = u"Descending";

// Widths read from a layout outside 1 .. this are ignored (the current width stays).
constexpr Integer kMaxLayoutWidth = 100000;

String ColumnKey(Integer Index) { return u"Column" + IntToStr(Index); }

// BeginUpdate on construction, EndUpdate on every way out.
class TUpdateScope {
 public:
  explicit TUpdateScope(TNxCustomGridControl* Grid) : FGrid(Grid) { FGrid->BeginUpdate(); }
  ~TUpdateScope() { FGrid->EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TNxCustomGridControl* FGrid;
};

// Appends Text with every CR LF written as "%" CR LF.
void AppendStreamCell(String& Out, const String& Text) {
  size_t start = 0;
  for (;;) {
    size_t p = Text.find(u"\r\n", start);
    if (p == String::npos) {
      Out.append(Text, start, String::npos);
      return;
    }
    Out.append(Text, start, p - start);
    Out.append(u"%\r\n");
    start = p + 2;
  }
}

// The inverse: every "%" CR LF becomes CR LF.
String UnescapeStreamCell(const Char* Begin, const Char* End) {
  String r;
  r.reserve(static_cast<size_t>(End - Begin));
  for (const Char* p = Begin; p < End; ++p) {
    if (*p == u'%' && End - p >= 3 && p[1] == u'\r' && p[2] == u'\n') continue;
    r.push_back(*p);
  }
  return r;
}

void AppendUtf16(std::string& Out, StringView Text, bool BigEndian) {
  size_t base = Out.size();
  Out.resize(base + Text.size() * 2);
  char* p = Out.data() + base;
  for (Char c : Text) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    *p++ = BigEndian ? hi : lo;
    *p++ = BigEndian ? lo : hi;
  }
}

// The characters of a delimited file, handed out a block at a time (a 60 MB file never becomes
// a 120 MB text at once). FF FE and FE FF name UTF-16; without a mark the bytes are UTF-16
// little-endian when their length is even and they hold a zero byte, else UTF-8 when valid
// (after its own mark, if any), else the ANSI code page (the rule of the platform's text
// decoding).
class TTextFileDecoder {
 public:
  explicit TTextFileDecoder(std::string_view Bytes) : FBytes(Bytes) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(Bytes[i]); };
    if (Bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
      FKind = kUtf16LE, FPos = 2;
    } else if (Bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
      FKind = kUtf16BE, FPos = 2;
    } else if (Bytes.size() % 2 == 0 && Bytes.find('\0') != std::string_view::npos) {
      FKind = kUtf16LE;
    } else {
      const bool mark = Bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF;
      if (IsValidUtf8(Bytes.substr(mark ? 3 : 0))) {
        FKind = kUtf8, FPos = mark ? 3 : 0;
      } else {
        // Cut into blocks only what is known to be whole characters: anything else at once.
        FKind = kWhole;
      }
    }
  }
  // The next block of characters into Out (its room is kept from block to block); false at
  // the end.
  bool Next(String& Out) {
    if (FPos >= FBytes.size()) return false;
    size_t end = std::min(FBytes.size(), FPos + kBlock);
    const auto* p = reinterpret_cast<const unsigned char*>(FBytes.data());
    switch (FKind) {
      case kUtf16LE:
      case kUtf16BE: {
        // A trailing odd byte is not a whole unit: it ends the text.
        const size_t units = (end - FPos) / 2;
        Out.resize(units);
        const bool big = FKind == kUtf16BE;
        for (size_t k = 0; k < units; ++k) {
          const unsigned b0 = p[FPos + 2 * k], b1 = p[FPos + 2 * k + 1];
          Out[k] = static_cast<Char>(big ? (b0 << 8) | b1 : (b1 << 8) | b0);
        }
        end = units ? FPos + units * 2 : FBytes.size();
        break;
      }
      case kUtf8: {
        // Never inside a character: back off over continuation bytes.
        while (end < FBytes.size() && end > FPos && (p[end] & 0xC0) == 0x80) --end;
        // ASCII runs are widened as they are; the runs between them (whole characters, the
        // bytes being valid) are decoded.
        Out.clear();
        size_t i = FPos;
        while (i < end) {
          size_t a = i;
          while (i < end && p[i] < 0x80) ++i;
          if (i > a) {
            const size_t base = Out.size();
            Out.resize(base + (i - a));
            for (size_t k = a; k < i; ++k) Out[base + (k - a)] = static_cast<Char>(p[k]);
          }
          a = i;
          while (i < end && p[i] >= 0x80) ++i;
          if (i > a) Out += Utf8ToString(FBytes.substr(a, i - a));
        }
        break;
      }
      case kWhole:
        end = FBytes.size();
        Out = DecodeText(FBytes, TTextEncoding::Default);
        break;
    }
    FPos = end;
    return true;
  }

 private:
  static constexpr size_t kBlock = size_t(1) << 18;
  enum { kUtf16LE, kUtf16BE, kUtf8, kWhole } FKind = kWhole;
  std::string_view FBytes;
  size_t FPos = 0;
};

// A cell as a field of a delimited line.
void AppendTextField(String& Out, const String& Text, Char Separator, Char MultiLineSeparator) {
  bool quoted = false, plain = true;
  for (Char c : Text) {
    if (c == Separator || c == u'"') quoted = true;
    if (c == Separator || c == u'"' || c == u'\r' || c == u'\n') plain = false;
  }
  if (plain) {
    Out.append(Text);
    return;
  }
  if (quoted) Out.push_back(u'"');
  for (Char c : Text) {
    if (c == u'"') Out.append(u"\"\"");
    else if (c == u'\r') Out.push_back(MultiLineSeparator);
    else if (c != u'\n') Out.push_back(c);
  }
  if (quoted) Out.push_back(u'"');
}

// An XML element name from a header caption: a leading "XML" (any case) is dropped, the name
// starts at the first colon, letter or underscore and keeps colons, letters, digits,
// underscores, hyphens and full stops (all of them XML 1.0 name characters).
String XmlTagOf(const String& Caption, Integer Index) {
  auto letter = [](Char c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':';
  };
  size_t i = 0;
  if (Caption.size() >= 3 && SameText(Caption.substr(0, 3), u"XML")) i = 3;
  while (i < Caption.size() && !letter(Caption[i])) ++i;
  String tag;
  for (; i < Caption.size(); ++i) {
    Char c = Caption[i];
    if (letter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.') tag.push_back(c);
  }
  return tag.empty() ? u"Column" + IntToStr(Index) : tag;
}

// Text as XML character data: the five markup characters as entities; characters XML 1.0 does
// not allow (controls other than tab, CR and LF, lone surrogates, U+FFFE and U+FFFF) as U+FFFD.
void AppendXmlText(String& Out, StringView Text) {
  bool plain = true;
  for (Char c : Text)
    if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c < 0x20 || c >= 0xD800) {
      plain = false;
      break;
    }
  if (plain) {
    Out.append(Text);
    return;
  }
  for (size_t i = 0; i < Text.size(); ++i) {
    Char c = Text[i];
    switch (c) {
      case u'&': Out.append(u"&amp;"); continue;
      case u'<': Out.append(u"&lt;"); continue;
      case u'>': Out.append(u"&gt;"); continue;
      case u'"': Out.append(u"&quot;"); continue;
      case u'\'': Out.append(u"&apos;"); continue;
      default: break;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      Out.push_back(c);
      Out.push_back(Text[++i]);
    } else if ((c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0xD800 && c <= 0xDFFF) ||
               c == 0xFFFE || c == 0xFFFF) {
      Out.push_back(u'\uFFFD');
    } else {
      Out.push_back(c);
    }
  }
}

// ISO-8859-1 bytes; other characters (the text is well formed) as character references.
std::string ToLatin1WithReferences(StringView Text) {
  std::string r;
  r.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    unsigned c = Text[i];
    if (c < 0x100) {
      r.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (unsigned(Text[++i]) - 0xDC00);
    r += "&#" + std::to_string(c) + ";";
  }
  return r;
}

// Markup characters as entities.
void AppendHtmlEscaped(String& Out, StringView Text) {
  for (Char c : Text) {
    switch (c) {
      case u'&': Out.append(u"&amp;"); break;
      case u'<': Out.append(u"&lt;"); break;
      case u'>': Out.append(u"&gt;"); break;
      case u'"': Out.append(u"&quot;"); break;
      default: Out.push_back(c);
    }
  }
}

String HtmlEscape(StringView Text) {
  String r;
  r.reserve(Text.size());
  AppendHtmlEscaped(r, Text);
  return r;
}

// A cell of the page: without leading and trailing blanks (as Trim) and escaped, "&nbsp;" when
// nothing is left.
void AppendHtmlCellText(String& Out, StringView Text) {
  size_t b = 0, e = Text.size();
  while (b < e && Text[b] <= u' ') ++b;
  while (e > b && Text[e - 1] <= u' ') --e;
  if (b == e) Out.append(u"&nbsp;");
  else AppendHtmlEscaped(Out, Text.substr(b, e - b));
}

// The byte forms of the files.
enum class TByteForm { Ansi, Utf8, Latin1WithReferences, Utf16LE, Utf16BE };

// Appends Text in the byte form. ASCII text is narrowed as it is (the ANSI code pages, UTF-8
// and ISO-8859-1 all keep ASCII unchanged); other text goes through its converter.
void AppendBytes(std::string& Out, StringView Text, TByteForm Form) {
  if (Form == TByteForm::Utf16LE || Form == TByteForm::Utf16BE) {
    AppendUtf16(Out, Text, Form == TByteForm::Utf16BE);
    return;
  }
  bool ascii = true;
  for (Char c : Text) ascii &= c < 0x80;
  if (ascii) {
    const size_t base = Out.size();
    Out.resize(base + Text.size());
    char* p = Out.data() + base;
    for (Char c : Text) *p++ = static_cast<char>(c);
    return;
  }
  switch (Form) {
    case TByteForm::Ansi: Out += StringToAnsi(Text); break;
    case TByteForm::Utf8: Out += StringToUtf8(Text); break;
    default: Out += ToLatin1WithReferences(Text); break;
  }
}

// A file written in blocks: text is added line by line and encoded; the bytes go to the file
// whenever about a megabyte has gathered, and the rest on Finish.
class TFileWriter {
 public:
  TFileWriter(const String& FileName, TByteForm Form) : FFile(FileName), FForm(Form) {
    FBytes.reserve(kBlock + kBlock / 4);
  }
  void WriteRaw(std::string_view Bytes) { FBytes.append(Bytes); }
  // Encodes Text (whole characters: a surrogate pair never spans two calls).
  void Write(StringView Text) {
    AppendBytes(FBytes, Text, FForm);
    if (FBytes.size() >= kBlock) Flush();
  }
  void Finish() {
    Flush();
    FFile.Commit();
  }

 private:
  static constexpr size_t kBlock = size_t(1) << 20;
  void Flush() {
    if (FBytes.empty()) return;
    FFile.WriteBuffer(FBytes.data(), static_cast<Int64>(FBytes.size()));
    FBytes.clear();
  }
  TWholeFileStream FFile;
  TByteForm FForm;
  std::string FBytes;
};

// Lines with CR LF each and one more CR LF at the end, as UTF-8.
void WriteHtmlLines(const String& FileName, const std::vector<String>& Lines) {
  TFileWriter out(FileName, TByteForm::Utf8);
  for (const String& l : Lines) {
    out.Write(l);
    out.Write(u"\r\n");
  }
  out.Write(u"\r\n");
  out.Finish();
}

}  // namespace

// --- layout ---------------------------------------------------------------------------------------

void TNxCustomGrid::WriteLayout(TCustomIniFile* Store, const String& ID) {
  TNxColumns* cols = Columns();
  Store->WriteInteger(kCommon + ID, u"ColumnsCount", cols->Count());
  for (Integer i = 0; i < cols->Count(); ++i) {
    TNxCustomColumn* c = cols->Item(i);
    String key = ColumnKey(i);
    Store->WriteString(kSortKind + ID, key, c->SortKind() == skAscending ? kAscending : kDescending);
    Store->WriteBool(kVisible + ID, key, c->Visible());
    Store->WriteBool(kSorted + ID, key, c->Sorted());
    Store->WriteInteger(kPositions + ID, key, c->Position());
    Store->WriteInteger(kSizes + ID, key, c->Width());
  }
  Store->UpdateFile();
}

void TNxCustomGrid::ReadLayout(TCustomIniFile* Store, const String& ID) {
  TNxColumns* cols = Columns();
  const Integer n = cols->Count();
  for (Integer i = 0; i < n; ++i) {
    TNxCustomColumn* c = cols->Item(i);
    String key = ColumnKey(i);
    c->SetSortKind(Store->ReadString(kSortKind + ID, key, kAscending) == kAscending ? skAscending
                                                                                      : skDescending);
    c->SetVisible(Store->ReadBool(kVisible + ID, key, true));
    c->SetSorted(Store->ReadBool(kSorted + ID, key, false));
    // The column moves to its stored position; the column found there takes the column's old
    // place, so a layout with repeated or missing positions never loses or doubles a column.
    Integer pos = Store->ReadInteger(kPositions + ID, key, i);
    Integer cur = cols->PositionOf(c);
    if (pos >= 0 && pos < n && cur >= 0 && cur != pos) {
      TNxCustomColumn* other = cols->PositionItem(pos);
      cols->SetPositionItem(pos, c);
      cols->SetPositionItem(cur, other);
    }
    Integer width = Store->ReadInteger(kSizes + ID, key, c->Width());
    if (width > 0 && width <= kMaxLayoutWidth && width != c->Width()) c->SetWidth(width);
    cols->UpdateColumns(true);
  }
}

void TNxCustomGrid::SaveToIni(const String& FileName, const String& ID) {
  // The store is written to disk once, by WriteLayout's flush.
  auto store = std::make_unique<TMemIniFile>(FileName);
  WriteLayout(store.get(), ID);
}

void TNxCustomGrid::LoadFromIni(const String& FileName, const String& ID) {
  auto store = std::make_unique<TMemIniFile>(FileName);
  ReadLayout(store.get(), ID);
}

void TNxCustomGrid::SaveToRegistry(const String& KeyName, const String& ID, HKEY RootKey) {
  auto store = std::make_unique<TRegistryIniFile>(KeyName);
  store->RegIniFile()->SetRootKey(RootKey);
  WriteLayout(store.get(), ID);
}

// Read below the same root the layout was saved to (the current user's by default).
void TNxCustomGrid::LoadFromRegistry(const String& KeyName, const String& ID, HKEY RootKey) {
  auto store = std::make_unique<TRegistryIniFile>(KeyName, KEY_READ);
  store->RegIniFile()->SetRootKey(RootKey);
  ReadLayout(store.get(), ID);
}

// --- cell text --------------------------------------------------------------------------------------

String TNxCustomGrid::GetCellsText(Char Separator) {
  const Integer rows = GetRowCount();
  const Integer cols = Columns()->Count();
  String r(1, Separator);
  for (Integer row = 0; row < rows; ++row) {
    for (Integer col = 0; col < cols; ++col) {
      if (col > 0) r.push_back(Separator);
      AppendStreamCell(r, GetCells(col, row));
    }
    if (row < rows - 1) {
      r.push_back(Separator);
      r.append(u"\r\n");
    }
  }
  return r;
}

void TNxCustomGrid::SaveToStream(TStream* Stream, Char Separator) {
  String text = GetCellsText(Separator);
  std::string bytes;
  bytes.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  Stream->WriteBytes(bytes);
}

void TNxCustomGrid::LoadFromStream(TStream* Stream) {
  Int64 size = Stream->Size();
  Int64 rest = size - Stream->Position();
  if (size == 1 || rest <= 0) return;
  // A trailing odd byte is not a whole UTF-16 unit and is read but ignored.
  std::string bytes(static_cast<size_t>(rest), '\0');
  Stream->ReadBuffer(bytes.data(), rest);
  size_t units = bytes.size() / 2;
  if (units == 0) return;
  String text(units, u'\0');
  for (size_t i = 0; i < units; ++i)
    text[i] = static_cast<Char>(static_cast<unsigned char>(bytes[2 * i]) |
                                (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  TUpdateScope update(this);
  Char separator = text[0];
  text.erase(0, 1);
  SetTextStr(text, separator);
}

void TNxCustomGrid::SetTextStr(const String& Value, Char Separator) {
  TUpdateScope update(this);
  ClearRows();
  if (Value.empty()) return;
  const Char* p = Value.data();
  const Char* end = p + Value.size();
  bool newRow = true;
  Integer row = -1, col = 0;
  // A separator is always followed by a field, an empty one at the end of the text included:
  // a text ending with the separator and CR LF ends with a row of empty cells.
  bool fieldDue = true;
  while (fieldDue) {
    fieldDue = false;
    const Char* fieldEnd = p;
    while (fieldEnd < end && *fieldEnd != Separator) ++fieldEnd;
    if (newRow) {
      AddRow(1);
      row = GetRowCount() - 1;
      col = 0;
      newRow = false;
    } else {
      ++col;
    }
    SetCells(col, row, UnescapeStreamCell(p, fieldEnd));
    p = fieldEnd;
    if (p < end) {
      ++p;  // the separator
      fieldDue = true;
      if (end - p >= 2 && p[0] == u'\r' && p[1] == u'\n') {
        p += 2;
        newRow = true;
      }
    }
  }
}

// --- delimited text -----------------------------------------------------------------------------------

void TNxCustomGrid::SaveToTextFile(const String& FileName, Char Separator, Char MultiLineSeparator,
                                   TEncodingKind EncodingKind) {
  const Integer rows = GetRowCount();
  const Integer cols = Columns()->Count();
  TByteForm form = TByteForm::Ansi;
  if (EncodingKind == ekUnicode) form = TByteForm::Utf16LE;
  else if (EncodingKind == ekUnicodeBigEndian) form = TByteForm::Utf16BE;
  TFileWriter out(FileName, form);
  if (EncodingKind == ekUnicode) out.WriteRaw("\xFF\xFE");
  else if (EncodingKind == ekUnicodeBigEndian) out.WriteRaw("\xFE\xFF");
  String line;
  for (Integer row = 0; row < rows; ++row) {
    line.clear();
    for (Integer col = 0; col < cols; ++col) {
      if (col > 0) line.push_back(Separator);
      AppendTextField(line, GetCells(col, row), Separator, MultiLineSeparator);
    }
    line.append(u"\r\n");
    out.Write(line);
  }
  out.Finish();
}

void TNxCustomGrid::LoadFromTextFile(const String& FileName, Char Separator, Char MultiLineSeparator,
                                     Integer StartRow) {
  // The file is read before the rows are cleared: a file that cannot be opened keeps the grid.
  std::string bytes;
  {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    Int64 size = f.Size();
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) f.ReadBuffer(bytes.data(), size);
  }
  // One update for the whole file: the rows are counted and shown once, at the end (also
  // when the file fails half way; the rows read so far stay).
  TUpdateScope update(this);
  ClearRows();

  String field;
  Integer quotes = 0;     // double quotes seen in the current field
  Integer line = 0;       // lines started so far
  Integer row = -1, col = 0;
  bool firstField = true;   // the next field is the first of its line
  bool lineOpen = false;    // something other than CR was read since the last LF
  auto endField = [&] {
    quotes = 0;
    if (firstField) {
      if (line >= StartRow) {
        AddRow(1);
        row = GetRowCount() - 1;
      }
      ++line;
      col = 0;
      firstField = false;
    } else {
      ++col;
    }
    if (line > StartRow) {
      SetCells(col, row, field);
      DoLoadProgress(col, row);
    }
    field.clear();
  };
  TTextFileDecoder decoder(bytes);
  String block;
  while (decoder.Next(block)) {
    const Char* p = block.data();
    const Char* const end = p + block.size();
    while (p < end) {
      // A run of ordinary characters goes into the field at once.
      const Char* run = p;
      while (p < end && *p != Separator && *p != MultiLineSeparator && *p != u'"' && *p != u'\r' && *p != u'\n') ++p;
      if (p > run) {
        field.append(run, p);
        lineOpen = true;
        if (p == end) break;
      }
      const Char c = *p++;
      if (c == Separator) {
        if (quotes % 2 == 1) field.push_back(c);
        else endField();
      } else if (c == MultiLineSeparator) {
        field.append(u"\r\n");
      } else if (c == u'"') {
        ++quotes;
        if (quotes % 2 == 1 && (!field.empty() || quotes == 3)) field.push_back(c);
      } else if (c == u'\r') {
        continue;
      } else if (c == u'\n') {
        endField();
        firstField = true;
        lineOpen = false;
        continue;
      }
      lineOpen = true;
    }
  }
  if (lineOpen) endField();
}

// --- XML -----------------------------------------------------------------------------------------------

void TNxCustomGrid::SaveToXMLFile(const String& FileName, TUniEncoding UniEncoding) {
  const Integer rows = GetRowCount();
  if (rows == 0) {
    MessageBoxFlags(u"Nothing to save", u"Save to XML", MB_OK | MB_ICONWARNING);
    return;
  }
  const Integer cols = Columns()->Count();
  String text;
  switch (UniEncoding) {
    case enUnspecified: text = u"<?xml version=\"1.0\" ?>\r\n"; break;
    case enISO_8859_1: text = u"<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n"; break;
    case enUTF_16: text = u"<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n"; break;
    case enUTF_8: text = u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"; break;
  }
  String path = Name();
  if (TComponent* owner = Owner(); owner && !owner->Name().empty()) path = owner->Name() + u"." + path;
  const TFormatSettings fs = TFormatSettings::Invariant();
  text.append(u"<NxGrid xmlns=\"urn:");
  AppendXmlText(text, path);
  text.append(u"\" createdDate=\"" + FormatDateTime(u"yyyy-mm-dd\"T\"hh:nn:ss", Now(), fs) + u"\" totalRows=\"" +
              IntToStr(rows) + u"\">\r\n");
  // Each column's start and end tag lines, made once.
  std::vector<String> opens, closes;
  std::vector<bool> dates;
  for (Integer col = 0; col < cols; ++col) {
    TNxCustomColumn* c = Columns()->Item(col);
    const String tag = XmlTagOf(c->Header()->Caption(), col);
    opens.push_back(u"  <" + tag + u">");
    closes.push_back(u"</" + tag + u">\r\n");
    dates.push_back(c->ColumnType() == ctDate);
  }

  TByteForm form = TByteForm::Utf8;
  if (UniEncoding == enISO_8859_1) form = TByteForm::Latin1WithReferences;
  else if (UniEncoding == enUTF_16) form = TByteForm::Utf16LE;
  TFileWriter out(FileName, form);
  if (UniEncoding == enUTF_16) out.WriteRaw("\xFF\xFE");
  out.Write(text);
  for (Integer row = 0; row < rows; ++row) {
    text.assign(u"<Row>\r\n");
    for (Integer col = 0; col < cols; ++col) {
      text.append(opens[col]);
      if (dates[col]) {
        TCellInfo info;
        GetCellInfo(col, row, info);
        text.append(info.AsDateTime > 3 ? FormatDateTime(u"yyyy-mm-dd\"T\"hh:nn:ss", info.AsDateTime, fs)
                                        : FormatDateTime(u"hh:nn:ss", info.AsDateTime, fs));
      } else {
        AppendXmlText(text, GetCells(col, row));
      }
      text.append(closes[col]);
    }
    text.append(u"</Row>\r\n");
    out.Write(text);
  }
  out.Write(u"</NxGrid>\r\n");
  out.Finish();
}

// --- HTML -----------------------------------------------------------------------------------------------

void TNxCustomGrid::SaveToHtml(const String& FileName, TNxHtmlSaveSettings SaveSettings) {
  const String base = ChangeFileExt(ExtractFileName(FileName), String());
  std::vector<TNxCustomColumn*> visible;
  std::vector<Integer> indexes;
  for (Integer p = 0; p < Columns()->Count(); ++p)
    if (TNxCustomColumn* c = Columns()->PositionItem(p); c->Visible()) {
      visible.push_back(c);
      indexes.push_back(Columns()->IndexOf(c));
    }
  // Each column's data cell start: with its style class or without.
  std::vector<String> cellStarts;
  for (TNxCustomColumn* c : visible)
    cellStarts.push_back(c->StyleClass().empty() ? String(u"\t\t\t\t<td>")
                                                 : u"\t\t\t\t<td class=\"" + HtmlEscape(c->StyleClass()) + u"\">");

  TFileWriter out(FileName, TByteForm::Utf8);
  String text;
  if (SaveSettings.Contains(hsSaveHeaders)) {
    text.append(u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\r\n");
    text.append(u"\t\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n");
    text.append(u"<html>\r\n");
    text.append(u"\t<head>\r\n");
    text.append(u"\t\t<title>Report</title>\r\n");
    text.append(u"\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
    if (SaveSettings.Contains(hsCreateStyleSheet))
      text.append(u"\t\t<link href=\"" + HtmlEscape(base) + u"_styles.css\" rel=\"stylesheet\" type=\"text/css\" />\r\n");
    text.append(u"\t</head>\r\n");
    text.append(u"\t<body>\r\n");
  }
  text.append(u"\t\t<table>\r\n");
  if (SaveSettings.Contains(hsSaveCaption)) {
    text.append(u"\t\t\t<caption>");
    AppendHtmlCellText(text, Caption());
    text.append(u"</caption>\r\n");
  }
  text.append(u"\t\t\t<tr>\r\n");
  for (TNxCustomColumn* c : visible) {
    text.append(u"\t\t\t\t<th>");
    AppendHtmlCellText(text, c->Header()->Caption());
    text.append(u"</th>\r\n");
  }
  text.append(u"\t\t\t</tr>\r\n");
  out.Write(text);
  const Integer rows = GetRowCount();
  const bool allRows = SaveSettings.Contains(hsAllRows);
  for (Integer row = 0; row < rows; ++row) {
    if (!allRows && !GetRowVisible(row)) continue;
    PrepareRowExport(row);
    text.assign(u"\t\t\t<tr>\r\n");
    for (size_t k = 0; k < visible.size(); ++k) {
      TCellInfo info;
      GetCellInfo(indexes[k], row, info);
      text.append(cellStarts[k]);
      AppendHtmlCellText(text, visible[k]->GetDrawText(info));
      text.append(u"</td>\r\n");
    }
    text.append(u"\t\t\t</tr>\r\n");
    out.Write(text);
  }
  text.clear();
  if (SaveSettings.Contains(hsSaveFooter)) {
    text.append(u"\t\t\t<tr class=\"footer\">\r\n");
    for (TNxCustomColumn* c : visible) {
      text.append(u"\t\t\t\t<td>");
      AppendHtmlCellText(text, TStyleDisplay::FooterText(c));
      text.append(u"</td>\r\n");
    }
    text.append(u"\t\t\t</tr>\r\n");
  }
  text.append(u"\t\t</table>\r\n");
  if (SaveSettings.Contains(hsSaveHeaders)) text.append(u"\t</body>\r\n</html>\r\n");
  text.append(u"\r\n");
  out.Write(text);
  out.Finish();

  if (SaveSettings.Contains(hsCreateStyleSheet)) {
    std::vector<String> css = {
        u"body, table {", u"\tfont-family: Verdana, Arial, Helvetica, sans-serif;", u"\tfont-size: small;", u"}", u"",
        u"table {", u"\tborder: 1px #CCC;", u"\tborder-collapse: collapse;", u"}", u"",
        u"table caption {", u"\tcolor: #999;", u"\tfont-style: italic;", u"}", u"",
        u"td, th {", u"\tpadding: 2px;", u"\tborder: 1px solid #CCC;", u"}", u"",
        u"th {", u"\tbackground-color: #CCC;", u"\tborder-bottom: 1px solid black;", u"\tborder-right: 1px solid black;",
        u"}", u"", u"tr.footer { border-top: 2px solid black; }", u""};
    for (TNxCustomColumn* c : visible)
      if (!c->StyleClass().empty()) css.push_back(u"td." + c->StyleClass() + u" { }");
    WriteHtmlLines(ExtractFilePath(FileName) + base + u"_styles.css", css);
  }
}
