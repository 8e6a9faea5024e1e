/*
 * Holds the data side of one spreadsheet: addresses turned to and from text, cells with styles,
 * merges, sizes and page breaks, and number formats rewritten for the saved file. Cells are kept
 * sparsely, so reading one that was never touched finds nothing, while asking for it in order to
 * write creates it. Incoming values are sorted into empty, number or text on the way in, and
 * reading back relies on that kind. Column and row positions are computed from the default sizes
 * plus the stored exceptions. Out-of-range input is refused with ESpreadsheetError before anything
 * is stored.
 */
#include "platform/automation/SpreadsheetModel.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Addresses
// ---------------------------------------------------------------------------------------------

String SheetColumnName(Integer Col) {
  // Letters are a base-26 count without a zero digit, hence the n - 1 in both steps. For 28: 27 %
  // 26 gives "B", 27 / 26 leaves 1, which puts "A" in front: "AB". Zero or less gives an empty
  // name.
  String s;
  for (Integer n = Col; n > 0; n = (n - 1) / 26) s.insert(s.begin(), Char(u'A' + (n - 1) % 26));
  return s;
}

String SheetCellName(Integer Col, Integer Row) { return SheetColumnName(Col) + IntToStr(Row); }

String SheetAreaName(const TSheetArea& A) {
  String s = SheetCellName(A.Col1, A.Row1);
  if (A.Col2 != A.Col1 || A.Row2 != A.Row1) s += u":" + SheetCellName(A.Col2, A.Row2);
  return s;
}

namespace {

[[noreturn]] void BadAddress(const String& Address) {
  throw ESpreadsheetError(u"Invalid range address \"" + Address.substr(0, 300) + u"\"");
}

bool IsBlank(Char c) { return c == u' ' || c == u'\t'; }

// One cell name at s[i..]: optional "$", letters, optional "$", digits. Advances i.
bool ParseCell(const String& s, size_t& i, Integer& Col, Integer& Row) {
  if (i < s.size() && s[i] == u'$') ++i;
  Int64 col = 0;
  size_t letters = 0;
  while (i < s.size()) {
    Char c = s[i];
    if (c >= u'a' && c <= u'z') c = Char(c - 32);
    if (c < u'A' || c > u'Z') break;
    col = col * 26 + (c - u'A' + 1);
    // Checked at each letter, so the running number stays small however long the input is. The
    // digits below are bounded the same way.
    if (++letters > 3 || col > ssMaxColumns) return false;
    ++i;
  }
  if (letters == 0) return false;
  if (i < s.size() && s[i] == u'$') ++i;
  Int64 row = 0;
  size_t digits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    row = row * 10 + (s[i] - u'0');
    if (++digits > 7 || row > ssMaxRows) return false;
    ++i;
  }
  if (digits == 0 || row < 1) return false;
  Col = Integer(col);
  Row = Integer(row);
  return true;
}

}  // namespace

// Reads one or more areas, each a cell or a pair joined by ":", with blanks allowed around the
// names. An empty address or one ending in a separator throws, because every pass of the loop must
// find a cell.
std::vector<TSheetArea> ParseSheetAddress(const String& Address, Char ListSeparator) {
  std::vector<TSheetArea> areas;
  const String& s = Address;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    TSheetArea a;
    if (!ParseCell(s, i, a.Col1, a.Row1)) BadAddress(Address);
    a.Col2 = a.Col1;
    a.Row2 = a.Row1;
    skipBlanks();
    if (i < s.size() && s[i] == u':') {
      ++i;
      skipBlanks();
      Integer c, r;
      if (!ParseCell(s, i, c, r)) BadAddress(Address);
      // Corners may come in any order: "C5:A2" ends as columns 1 to 3 and rows 2 to 5, so Col1 <=
      // Col2 and Row1 <= Row2 hold for every area returned.
      a.Col1 = std::min(a.Col1, c);
      a.Col2 = std::max(a.Col2, c);
      a.Row1 = std::min(a.Row1, r);
      a.Row2 = std::max(a.Row2, r);
      skipBlanks();
    }
    areas.push_back(a);
    if (i == s.size()) break;
    const Char sep = s[i];
    if (sep != u',' && sep != u';' && sep != ListSeparator) BadAddress(Address);
    ++i;
  }
  return areas;
}

// ---------------------------------------------------------------------------------------------
// The book
// ---------------------------------------------------------------------------------------------

TSpreadsheetBook::TSpreadsheetBook() {
  // The style every new workbook has.
  AddStyle(u"Normal");
}

// Creates the cell when it is absent, so use FindCell for mere reading; otherwise the lookup
// itself adds empty cells to the book.
TSheetCell& TSpreadsheetBook::Cell(Integer Col, Integer Row) {
  if (Col < 1 || Col > ssMaxColumns || Row < 1 || Row > ssMaxRows)
    throw ESpreadsheetError(u"Invalid cell " + IntToStr(Col) + u", " + IntToStr(Row));
  return FCells[Key(Col, Row)];
}

const TSheetCell* TSpreadsheetBook::FindCell(Integer Col, Integer Row) const {
  auto it = FCells.find(Key(Col, Row));
  return it == FCells.end() ? nullptr : &it->second;
}

// Overlapping areas are counted once for each area, as the sum looks only at sizes.
void TSpreadsheetBook::CheckCellCount(const std::vector<TSheetArea>& Areas) const {
  Int64 n = 0;
  for (const TSheetArea& a : Areas) n += a.CellCount();
  if (n > ssMaxCellsPerCall)
    throw ESpreadsheetError(u"The range holds " + IntToStr(n) + u" cells, more than one call can set (" +
                            IntToStr(ssMaxCellsPerCall) + u")");
}

namespace {

// A typed-in number: [sign] digits [point digits] [e [sign] digits], point "." or Decimal.
bool ReadsAsNumber(const String& t, Char Decimal, double& Value) {
  size_t i = 0, n = t.size();
  if (n == 0 || n > 64) return false;
  std::string a;
  if (t[i] == u'+' || t[i] == u'-') a.push_back(char(t[i++]));
  size_t digits = 0;
  while (i < n && t[i] >= u'0' && t[i] <= u'9') a.push_back(char(t[i++])), ++digits;
  if (i < n && (t[i] == u'.' || t[i] == Decimal)) {
    a.push_back('.');
    ++i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') a.push_back(char(t[i++])), ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    a.push_back('e');
    ++i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) a.push_back(char(t[i++]));
    size_t e = 0;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') a.push_back(char(t[i++])), ++e;
    if (e == 0) return false;
  }
  if (i != n) return false;
  // "." whatever the locale the C library follows.
  return ReadPointNumber(a, Value);
}

}  // namespace

// Changes only the kind and content of the cell. Number keeps its old value when the cell turns
// empty or to text, so check Kind before reading it, as GetValue does.
void TSpreadsheetBook::SetValue(TSheetCell& C, const Variant& Value) {
  const Variant& v = Value;
  if (v.IsEmpty() || v.IsNull()) {
    C.Kind = TSheetCell::ckEmpty;
    C.Text.clear();
    return;
  }
  if (v.IsArray() || v.BaseType() == varDispatch)
    throw ESpreadsheetError(u"A cell cannot hold a value of type " + VarTypeAsText(v.VarType()));
  if (v.IsBoolean()) {
    C.Kind = TSheetCell::ckNumber;
    C.Number = v.AsBoolean() ? 1 : 0;
    C.Text.clear();
    return;
  }
  if (v.IsNumeric() || v.BaseType() == varDate || v.BaseType() == varCurrency) {
    const double d = v.AsDouble();
    // An infinity or NaN is not stored as a number; it falls through and is handled by its text
    // form.
    if (std::isfinite(d)) {
      C.Kind = TSheetCell::ckNumber;
      C.Number = d;
      C.Text.clear();
      return;
    }
  }
  String t = v.AsString();
  double d;
  // A leading apostrophe forces text and is dropped: "'007" is stored as the text 007, whereas
  // "007" becomes the number 7. An apostrophe alone leaves the cell empty.
  if (!t.empty() && t[0] == u'\'') {
    t.erase(0, 1);
  } else if (ReadsAsNumber(t, FormatSettings.DecimalSeparator, d)) {
    C.Kind = TSheetCell::ckNumber;
    C.Number = d;
    C.Text.clear();
    return;
  }
  if (t.size() > size_t(ssMaxTextLength)) {
    Notes.push_back(u"A text of " + IntToStr(Int64(t.size())) + u" characters was cut to " +
                    IntToStr(ssMaxTextLength));
    t.resize(size_t(ssMaxTextLength));
    // Keep a surrogate pair whole.
    if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.pop_back();
  }
  C.Kind = t.empty() ? TSheetCell::ckEmpty : TSheetCell::ckText;
  C.Text = std::move(t);
}

Variant TSpreadsheetBook::GetValue(Integer Col, Integer Row) const {
  const TSheetCell* c = FindCell(Col, Row);
  if (!c || c->Kind == TSheetCell::ckEmpty) return Variant();
  if (c->Kind == TSheetCell::ckNumber) return Variant(c->Number);
  return Variant(c->Text);
}

Integer TSpreadsheetBook::AddStyle(const String& Name) {
  // Names are compared ignoring case, and a name already present returns its existing index, so
  // adding twice neither duplicates nor resets a style.
  const Integer i = FindStyle(Name);
  if (i >= 0) return i;
  TSheetStyle s;
  s.Name = Name;
  FStyles.push_back(s);
  return Integer(FStyles.size() - 1);
}

Integer TSpreadsheetBook::FindStyle(const String& Name) const {
  for (size_t i = 0; i < FStyles.size(); ++i)
    if (SameText(FStyles[i].Name, Name)) return Integer(i);
  return -1;
}

Integer TSpreadsheetBook::FormatIndex(const String& Format) {
  // The map finds the index of a format seen before, so equal formats share one entry. The match
  // is exact, including case.
  auto it = FFormatIndex.find(Format);
  if (it != FFormatIndex.end()) return it->second;
  FFormats.push_back(Format);
  const Integer i = Integer(FFormats.size() - 1);
  FFormatIndex.emplace(Format, i);
  return i;
}

void TSpreadsheetBook::Merge(const TSheetArea& Area) {
  // Merges that touch the new area go first, which keeps the stored merges from overlapping. For a
  // single cell, this removal is all that happens.
  Unmerge(Area);
  if (Area.CellCount() > 1) FMerges.push_back(Area);
}

void TSpreadsheetBook::Unmerge(const TSheetArea& Area) {
  // A merge sharing even one cell with Area is removed whole, not trimmed.
  FMerges.erase(std::remove_if(FMerges.begin(), FMerges.end(), [&](const TSheetArea& m) { return m.Intersects(Area); }),
                FMerges.end());
}

void TSpreadsheetBook::SetColumnWidth(Integer Col, double Width) {
  if (Col < 1 || Col > ssMaxColumns) throw ESpreadsheetError(u"Invalid column " + IntToStr(Col));
  // The isfinite test is needed because NaN compares false with both limits and would pass them.
  if (!std::isfinite(Width) || Width < 0 || Width > ssMaxColumnWidth)
    throw ESpreadsheetError(u"Invalid column width " + FloatToStr(Width));
  FColumnWidths[Col] = Width;
}

double TSpreadsheetBook::ColumnWidth(Integer Col) const {
  auto it = FColumnWidths.find(Col);
  return it == FColumnWidths.end() ? ssDefaultColumnWidth : it->second;
}

void TSpreadsheetBook::SetRowHeight(Integer Row, double Height) {
  if (Row < 1 || Row > ssMaxRows) throw ESpreadsheetError(u"Invalid row " + IntToStr(Row));
  if (!std::isfinite(Height) || Height < 0 || Height > ssMaxRowHeight)
    throw ESpreadsheetError(u"Invalid row height " + FloatToStr(Height));
  FRowHeights[Row] = Height;
}

double TSpreadsheetBook::RowHeight(Integer Row) const {
  auto it = FRowHeights.find(Row);
  return it == FRowHeights.end() ? ssDefaultRowHeight : it->second;
}

namespace {
// The pixels of a column width in characters, as the workbook format's readers draw it.
Integer ColumnPixels(double Width) {
  if (Width <= 0) return 0;
  // Both formulas give 12 pixels at width 1, so the size does not jump there. Width 0.5 gives 6
  // pixels; width 10 gives 75, which is 56.25 points.
  if (Width < 1) return Integer(Width * 12 + 0.5);
  return Integer(Width * 7 + 0.5) + 5;
}
double ColumnPoints(double Width) { return ColumnPixels(Width) * 0.75; }
}  // namespace

double TSpreadsheetBook::ColumnLeft(Integer Col) const {
  // Starts as if all columns before Col had the default width, then corrects for the ones set
  // explicitly. The early break relies on FColumnWidths being ordered by column. RowTop works the
  // same way.
  double left = (Col - 1) * ColumnPoints(ssDefaultColumnWidth);
  for (const auto& [c, w] : FColumnWidths) {
    if (c >= Col) break;
    left += ColumnPoints(w) - ColumnPoints(ssDefaultColumnWidth);
  }
  return left;
}

double TSpreadsheetBook::RowTop(Integer Row) const {
  double top = (Row - 1) * ssDefaultRowHeight;
  for (const auto& [r, h] : FRowHeights) {
    if (r >= Row) break;
    top += h - ssDefaultRowHeight;
  }
  return top;
}

// The reverse of ColumnLeft: steps over whole columns until the remaining distance falls inside
// one. A negative Left counts as 0, and the last column takes whatever is left, so Offset may then
// exceed its width.
void TSpreadsheetBook::ColumnAt(double Left, Integer& Col, double& Offset) const {
  Col = 1;
  Offset = std::max(0.0, Left);
  while (Col < ssMaxColumns) {
    const double w = ColumnPoints(ColumnWidth(Col));
    // A zero-width column is chosen only when nothing remains of the distance; otherwise it is
    // stepped over.
    if (Offset < w || w <= 0 && Offset <= 0) break;
    Offset -= w;
    ++Col;
  }
}

void TSpreadsheetBook::RowAt(double Top, Integer& Row, double& Offset) const {
  Row = 1;
  Offset = std::max(0.0, Top);
  while (Row < ssMaxRows) {
    const double h = RowHeight(Row);
    if (Offset < h || h <= 0 && Offset <= 0) break;
    Offset -= h;
    ++Row;
  }
}

void TSpreadsheetBook::SetPageBreak(Integer Row, bool On) {
  if (Row < 1 || Row > ssMaxRows) throw ESpreadsheetError(u"Invalid row " + IntToStr(Row));
  // Row 1 passes the range check, but switching a break on there stores nothing.
  if (!On) FPageBreaks.erase(Row);
  else if (Row > 1) FPageBreaks.insert(Row);
}

// ---------------------------------------------------------------------------------------------
// Number formats
// ---------------------------------------------------------------------------------------------

String SheetFileNumberFormat(const String& Format) {
  auto placeholder = [](Char c) { return c == u'#' || c == u'0'; };
  auto separator = [](Char c) { return c == u' ' || c == u',' || c == u'.' || c == 0xA0 || c == u'\'' || c == 0x202F; };
  bool any = false;
  // One character outside the placeholders and separators, as in "0%" or "dd.mm", returns the
  // whole format untouched.
  for (Char c : Format) {
    if (placeholder(c)) any = true;
    else if (!separator(c)) return Format;
  }
  if (!any) return Format;
  // The decimal point: the last "." or "," with only placeholders after it.
  size_t point = String::npos;
  for (size_t i = Format.size(); i-- > 0;) {
    const Char c = Format[i];
    if (c == u'.' || c == u',') {
      bool rest = true;
      for (size_t j = i + 1; j < Format.size(); ++j) rest = rest && placeholder(Format[j]);
      if (rest) point = i;
      break;
    }
    // A blank or apostrophe met before any "." or "," ends the search: "# ##0" has no decimal
    // part.
    if (!placeholder(c)) break;
  }
  const String whole = Format.substr(0, point == String::npos ? Format.size() : point);
  String digits;
  bool grouping = false;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (placeholder(whole[i])) {
      digits.push_back(whole[i]);
    } else if (!digits.empty()) {
      // A separator with a placeholder after it groups the digits.
      for (size_t j = i + 1; j < whole.size(); ++j)
        if (placeholder(whole[j])) {
          grouping = true;
          break;
        }
    }
  }
  String out;
  if (grouping) {
    // As many zeros as the integer part asks for, at least the ones of "#,##0".
    size_t zeros = 0;
    for (size_t i = digits.size(); i-- > 0 && digits[i] == u'0';) ++zeros;
    if (zeros <= 3) {
      out = u"#," + String(3 - zeros, u'#') + String(zeros, u'0');
    } else {
      // The zeros themselves grouped: "0,000,000" for seven.
      for (size_t i = 0; i < zeros; ++i) {
        // The comma goes where a multiple of three zeros is still to come; for seven zeros that is
        // before the second and the fifth.
        if (i && (zeros - i) % 3 == 0) out.push_back(u',');
        out.push_back(u'0');
      }
    }
  } else {
    out = digits;
  }
  if (point != String::npos) {
    const String fraction = Format.substr(point + 1);
    // A point with nothing after it is dropped, so "0." gives "0".
    if (!fraction.empty()) out += u"." + fraction;
  }
  return out;
}
