// The grid's column layout in an ini store and its cells as one separated text (the stream form).
#include <memory>
#include <string>

#include "grid/NxCustomGrid.h"
#include "grid/NxDisplays.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/IniFiles.h"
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

// UTF-16 units from bytes in either byte order; a trailing odd byte is ignored.
String DecodeUtf16(std::string_view Bytes, bool BigEndian) {
  String r(Bytes.size() / 2, u'\0');
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned b0 = static_cast<unsigned char>(Bytes[2 * i]);
    unsigned b1 = static_cast<unsigned char>(Bytes[2 * i + 1]);
    r[i] = static_cast<Char>(BigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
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

// The text of a delimited file: FF FE and FE FF name UTF-16; without a mark the bytes are
// UTF-16 little-endian when their length is even and they hold a zero byte, else UTF-8 when
// valid, else the ANSI code page.
String DecodeTextFile(std::string_view Bytes) {
  if (Bytes.size() >= 2) {
    unsigned b0 = static_cast<unsigned char>(Bytes[0]), b1 = static_cast<unsigned char>(Bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) return DecodeUtf16(Bytes.substr(2), false);
    if (b0 == 0xFE && b1 == 0xFF) return DecodeUtf16(Bytes.substr(2), true);
  }
  if (Bytes.size() % 2 == 0 && Bytes.find('\0') != std::string_view::npos) return DecodeUtf16(Bytes, false);
  return DecodeText(Bytes, TTextEncoding::Default);
}

// A cell as a field of a delimited line.
void AppendTextField(String& Out, const String& Text, Char Separator, Char MultiLineSeparator) {
  bool quoted = Text.find(Separator) != String::npos || Text.find(u'"') != String::npos;
  if (quoted) Out.push_back(u'"');
  for (Char c : Text) {
    if (c == u'"') Out.append(u"\"\"");
    else if (c == u'\r') Out.push_back(MultiLineSeparator);
    else if (c != u'\n') Out.push_back(c);
  }
  if (quoted) Out.push_back(u'"');
}

// An XML element name from a header caption: a leading "XML" (any case) is dropped, the name
// starts at the first letter or underscore and keeps letters, digits, underscores, hyphens and
// full stops. Colons are dropped: readers that know namespaces reject undeclared prefixes.
String XmlTagOf(const String& Caption, Integer Index) {
  auto letter = [](Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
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
String HtmlEscape(StringView Text) {
  String r;
  r.reserve(Text.size());
  for (Char c : Text) {
    switch (c) {
      case u'&': r.append(u"&amp;"); break;
      case u'<': r.append(u"&lt;"); break;
      case u'>': r.append(u"&gt;"); break;
      case u'"': r.append(u"&quot;"); break;
      default: r.push_back(c);
    }
  }
  return r;
}

// A cell of the page: trimmed and escaped, "&nbsp;" when empty.
String HtmlCellText(StringView Text) {
  String t = Trim(Text);
  return t.empty() ? String(u"&nbsp;") : HtmlEscape(t);
}

// Lines joined with CR LF, one more CR LF at the end, as UTF-8.
void WriteHtmlLines(const String& FileName, const std::vector<String>& Lines) {
  String text;
  for (const String& l : Lines) text.append(l + u"\r\n");
  text.append(u"\r\n");
  TFileStream f(FileName, fmCreate);
  f.WriteBytes(StringToUtf8(text));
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
  String text;
  for (Integer row = 0; row < rows; ++row) {
    for (Integer col = 0; col < cols; ++col) {
      if (col > 0) text.push_back(Separator);
      AppendTextField(text, GetCells(col, row), Separator, MultiLineSeparator);
    }
    text.append(u"\r\n");
  }
  std::string bytes;
  switch (EncodingKind) {
    case ekAnsi:
      bytes = StringToAnsi(text);
      break;
    case ekUnicode:
      bytes = "\xFF\xFE";
      AppendUtf16(bytes, text, false);
      break;
    case ekUnicodeBigEndian:
      bytes = "\xFE\xFF";
      AppendUtf16(bytes, text, true);
      break;
  }
  TFileStream f(FileName, fmCreate);
  f.WriteBytes(bytes);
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
  ClearRows();
  const String text = DecodeTextFile(bytes);
  bytes = std::string();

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
  for (Char c : text) {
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
    } else {
      field.push_back(c);
    }
    lineOpen = true;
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
  std::vector<String> tags;
  std::vector<bool> dates;
  for (Integer col = 0; col < cols; ++col) {
    TNxCustomColumn* c = Columns()->Item(col);
    tags.push_back(XmlTagOf(c->Header()->Caption(), col));
    dates.push_back(c->ColumnType() == ctDate);
  }
  for (Integer row = 0; row < rows; ++row) {
    text.append(u"<Row>\r\n");
    for (Integer col = 0; col < cols; ++col) {
      text.append(u"  <");
      text.append(tags[col]);
      text.push_back(u'>');
      if (dates[col]) {
        TCellInfo info;
        GetCellInfo(col, row, info);
        text.append(info.AsDateTime > 3 ? FormatDateTime(u"yyyy-mm-dd\"T\"hh:nn:ss", info.AsDateTime, fs)
                                        : FormatDateTime(u"hh:nn:ss", info.AsDateTime, fs));
      } else {
        AppendXmlText(text, GetCells(col, row));
      }
      text.append(u"</");
      text.append(tags[col]);
      text.append(u">\r\n");
    }
    text.append(u"</Row>\r\n");
  }
  text.append(u"</NxGrid>\r\n");

  std::string bytes;
  switch (UniEncoding) {
    case enISO_8859_1:
      bytes = ToLatin1WithReferences(text);
      break;
    case enUTF_16:
      bytes = "\xFF\xFE";
      AppendUtf16(bytes, text, false);
      break;
    case enUnspecified:
    case enUTF_8:
      bytes = StringToUtf8(text);
      break;
  }
  TFileStream f(FileName, fmCreate);
  f.WriteBytes(bytes);
}

// --- HTML -----------------------------------------------------------------------------------------------

void TNxCustomGrid::SaveToHtml(const String& FileName, TNxHtmlSaveSettings SaveSettings) {
  const String base = ChangeFileExt(ExtractFileName(FileName), String());
  std::vector<TNxCustomColumn*> visible;
  for (Integer p = 0; p < Columns()->Count(); ++p)
    if (TNxCustomColumn* c = Columns()->PositionItem(p); c->Visible()) visible.push_back(c);

  std::vector<String> lines;
  if (SaveSettings.Contains(hsSaveHeaders)) {
    lines.push_back(u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"");
    lines.push_back(u"\t\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
    lines.push_back(u"<html>");
    lines.push_back(u"\t<head>");
    lines.push_back(u"\t\t<title>Report</title>");
    lines.push_back(u"\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    if (SaveSettings.Contains(hsCreateStyleSheet))
      lines.push_back(u"\t\t<link href=\"" + HtmlEscape(base) + u"_styles.css\" rel=\"stylesheet\" type=\"text/css\" />");
    lines.push_back(u"\t</head>");
    lines.push_back(u"\t<body>");
  }
  lines.push_back(u"\t\t<table>");
  if (SaveSettings.Contains(hsSaveCaption)) lines.push_back(u"\t\t\t<caption>" + HtmlCellText(Caption()) + u"</caption>");
  lines.push_back(u"\t\t\t<tr>");
  for (TNxCustomColumn* c : visible) lines.push_back(u"\t\t\t\t<th>" + HtmlCellText(c->Header()->Caption()) + u"</th>");
  lines.push_back(u"\t\t\t</tr>");
  const Integer rows = GetRowCount();
  for (Integer row = 0; row < rows; ++row) {
    if (!SaveSettings.Contains(hsAllRows) && !GetRowVisible(row)) continue;
    PrepareRowExport(row);
    lines.push_back(u"\t\t\t<tr>");
    for (TNxCustomColumn* c : visible) {
      TCellInfo info;
      GetCellInfo(Columns()->IndexOf(c), row, info);
      String text = HtmlCellText(c->GetDrawText(info));
      if (!c->StyleClass().empty())
        lines.push_back(u"\t\t\t\t<td class=\"" + HtmlEscape(c->StyleClass()) + u"\">" + text + u"</td>");
      else
        lines.push_back(u"\t\t\t\t<td>" + text + u"</td>");
    }
    lines.push_back(u"\t\t\t</tr>");
  }
  if (SaveSettings.Contains(hsSaveFooter)) {
    lines.push_back(u"\t\t\t<tr class=\"footer\">");
    for (TNxCustomColumn* c : visible)
      lines.push_back(u"\t\t\t\t<td>" + HtmlCellText(TStyleDisplay::FooterText(c)) + u"</td>");
    lines.push_back(u"\t\t\t</tr>");
  }
  lines.push_back(u"\t\t</table>");
  if (SaveSettings.Contains(hsSaveHeaders)) {
    lines.push_back(u"\t</body>");
    lines.push_back(u"</html>");
  }
  WriteHtmlLines(FileName, lines);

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
