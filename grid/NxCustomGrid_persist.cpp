// The grid's column layout in an ini store and its cells as one separated text (the stream form).
#include <memory>
#include <string>

#include "grid/NxCustomGrid.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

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
