#pragma once
// The workbook of the stand-in spreadsheet program ("Excel.Application", SpreadsheetApp.h):
// one worksheet held in memory and written as an Office Open XML workbook.
//
// The sheet keeps typed cells (text or number) with their named style, number format,
// borders, wrap, shrink and fill; merged areas (kept disjoint: a new merge replaces the merges
// it intersects); column widths (characters), row heights (points), manual page breaks,
// margins (points), orientation, screen grid lines and pictures (PNG) with their place and
// size in points. Addresses are 1-based column and row numbers within the format's limits.
//
// Everything that reaches the sheet from outside (addresses, value arrays, texts) is checked:
// a bad address or a range too large for a per-cell operation raises ESpreadsheetError; texts
// longer than the format allows are cut with a note in the log.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

FENWIC_EXCEPTION(ESpreadsheetError, Exception);

// The limits of the workbook format.
inline constexpr Integer ssMaxColumns = 16384;
inline constexpr Integer ssMaxRows = 1048576;
inline constexpr Integer ssMaxTextLength = 32767;
inline constexpr Integer ssMaxRowHeight = 409;
inline constexpr Integer ssMaxColumnWidth = 255;
// The most cells one call may give a value or a format to, one by one.
inline constexpr Int64 ssMaxCellsPerCall = Int64(1) << 20;
// The default size of a column (characters) and of a row (points).
inline constexpr double ssDefaultColumnWidth = 8.43;
inline constexpr double ssDefaultRowHeight = 15;

// Spreadsheet constants the automation callers pass.
inline constexpr Integer xlLeft = -4131, xlRight = -4152, xlCenter = -4108, xlJustify = -4130;
inline constexpr Integer xlTop = -4160, xlBottom = -4107, xlGeneral = 1;
inline constexpr Integer xlPageBreakManual = -4135, xlPageBreakNone = -4142;
inline constexpr Integer xlPortrait = 1, xlLandscape = 2;
inline constexpr Integer xlPaperLetter = 1, xlPaperA4 = 9;
inline constexpr Integer xlContinuous = 1, xlLineStyleNone = -4142;
inline constexpr Integer xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10;
inline constexpr Integer xlContext = -5002, xlLTR = -5003, xlRTL = -5004;
// The longest link address the workbook format keeps.
inline constexpr Integer ssMaxLinkLength = 2079;

// A rectangle of cells, 1-based and inclusive.
struct TSheetArea {
  Integer Col1 = 1, Row1 = 1, Col2 = 1, Row2 = 1;
  Int64 CellCount() const { return Int64(Col2 - Col1 + 1) * Int64(Row2 - Row1 + 1); }
  bool Intersects(const TSheetArea& A) const {
    return Col1 <= A.Col2 && A.Col1 <= Col2 && Row1 <= A.Row2 && A.Row1 <= Row2;
  }
  bool operator==(const TSheetArea&) const = default;
};

// The letters of a column (1 = "A", 27 = "AA", 16384 = "XFD").
String SheetColumnName(Integer Col);
// "B7" for column 2, row 7.
String SheetCellName(Integer Col, Integer Row);
// "A1:B2", or one cell's name.
String SheetAreaName(const TSheetArea& Area);
// Parses a range address: cells ("B7", "$B$7"), areas of two cells joined by ":" ("A1:A5",
// in either order), and lists of these joined by ",", ";" or ListSeparator. Blanks around
// the parts are ignored. Raises ESpreadsheetError naming the address for anything else
// (empty parts, unknown characters, columns past XFD, rows past 1048576, row 0).
std::vector<TSheetArea> ParseSheetAddress(const String& Address, Char ListSeparator);

// A number format in the file's notation. Formats made of digit placeholders ("#", "0") and
// separators come in the report's separators ("# # #0,00"): the last "." or "," followed only
// by placeholders is the decimal point, and blanks or other separators between the
// placeholders before it mean grouping; the result uses "," for grouping and "." for the
// decimal point ("#,##0.00"). Other formats are kept as they are.
String SheetFileNumberFormat(const String& Format);

// The workbook's own font, which its column widths are counted in: a face whose metrics every
// reader has (its digits are as wide as those of the format's usual default face).
inline constexpr const char16_t* ssDefaultFontName = u"Arial";
inline constexpr double ssDefaultFontSize = 10;

// A named cell style.
struct TSheetStyle {
  String Name;
  bool Bold = false, Italic = false, Underline = false;
  String FontName = ssDefaultFontName;
  double FontSize = ssDefaultFontSize;
  Integer FontColor = 0;   // 0xBBGGRR
  Integer Fill = -1;       // 0xBBGGRR; -1: none
  Integer Orientation = 0; // -90 .. 90 degrees
  Integer HAlign = xlGeneral;
  Integer VAlign = xlBottom;
};

enum TSheetBorder : uint8_t { sbLeft = 1, sbTop = 2, sbBottom = 4, sbRight = 8 };

struct TSheetCell {
  enum TKind : uint8_t { ckEmpty, ckText, ckNumber };
  TKind Kind = ckEmpty;
  uint8_t Borders = 0;  // TSheetBorder bits
  bool Wrap = false;
  bool Shrink = false;
  bool RightToLeft = false;  // read right to left (ReadingOrder xlRTL)
  Integer Style = -1;   // index into the styles
  Integer Format = -1;  // index into the number formats
  Integer Fill = -1;    // a fill of the cell itself (0xBBGGRR), over its style's
  double Number = 0;
  String Text;
  String Link;  // a link address (Hyperlinks.Add), shown as the cell's text
};

struct TSheetPicture {
  std::string Png;             // the picture as PNG
  Integer PixelWidth = 0, PixelHeight = 0;
  double Left = 0, Top = 0;    // points from the sheet's top-left corner
  double Width = 0, Height = 0;  // points
};

class TSpreadsheetBook {
 public:
  TSpreadsheetBook();

  // --- cells
  // The cell at (Col, Row), made on first use.
  TSheetCell& Cell(Integer Col, Integer Row);
  // The cell, or nullptr when it was never touched.
  const TSheetCell* FindCell(Integer Col, Integer Row) const;
  size_t CellCount() const { return FCells.size(); }
  // Stores a value as the spreadsheet takes typed-in values: numbers and booleans as
  // numbers, a text beginning with "'" as the text after it, a text that reads as a number
  // (digits with an optional sign, one decimal point "." or the locale's, an exponent) as
  // that number, other texts as they stand (a leading "=" makes no formula). Empty clears.
  void SetValue(TSheetCell& Cell, const Variant& Value);
  // The value as a Variant (Empty, String or Double).
  Variant GetValue(Integer Col, Integer Row) const;
  // Calls F for each cell of Areas, making them; raises when they hold more than
  // ssMaxCellsPerCall cells.
  template <class F>
  void ForEachCell(const std::vector<TSheetArea>& Areas, F&& f) {
    CheckCellCount(Areas);
    for (const TSheetArea& a : Areas)
      for (Integer r = a.Row1; r <= a.Row2; ++r)
        for (Integer c = a.Col1; c <= a.Col2; ++c) f(Cell(c, r));
  }
  void CheckCellCount(const std::vector<TSheetArea>& Areas) const;
  // Every cell, in no particular order.
  const std::unordered_map<Int64, TSheetCell>& Cells() const { return FCells; }

  // --- styles and number formats
  // Adds a style (or answers the existing one of that name, ignoring case).
  Integer AddStyle(const String& Name);
  Integer FindStyle(const String& Name) const;
  TSheetStyle& Style(Integer Index) { return FStyles.at(size_t(Index)); }
  const std::vector<TSheetStyle>& Styles() const { return FStyles; }
  Integer FormatIndex(const String& Format);
  const std::vector<String>& Formats() const { return FFormats; }
  // Wrap for every cell of the sheet (Worksheet.Cells.WrapText).
  bool WrapAll = false;

  // --- merges
  // Merges Area, dropping the merges it intersects; a one-cell area merges nothing.
  void Merge(const TSheetArea& Area);
  void Unmerge(const TSheetArea& Area);
  const std::vector<TSheetArea>& Merges() const { return FMerges; }

  // --- rows and columns
  void SetColumnWidth(Integer Col, double Width);
  double ColumnWidth(Integer Col) const;
  void SetRowHeight(Integer Row, double Height);
  double RowHeight(Integer Row) const;
  const std::map<Integer, double>& ColumnWidths() const { return FColumnWidths; }
  const std::map<Integer, double>& RowHeights() const { return FRowHeights; }
  // Points from the sheet's left edge to column Col, and from its top to row Row.
  double ColumnLeft(Integer Col) const;
  double RowTop(Integer Row) const;
  // The column and the offset in points within it of a distance from the left edge (and the
  // same for rows).
  void ColumnAt(double Left, Integer& Col, double& Offset) const;
  void RowAt(double Top, Integer& Row, double& Offset) const;
  // A manual break above Row (Row > 1); false removes it.
  void SetPageBreak(Integer Row, bool On);
  const std::set<Integer>& PageBreaks() const { return FPageBreaks; }

  // --- page setup and window
  double LeftMargin = 0.7 * 72, RightMargin = 0.7 * 72, TopMargin = 0.75 * 72, BottomMargin = 0.75 * 72;
  Integer Orientation = xlPortrait;
  Integer PaperSize = xlPaperLetter;  // PageSetup.PaperSize: 1 Letter, 9 A4 ...
  // PageSetup.FitToPagesWide / FitToPagesTall: the sheet printed scaled to this many pages
  // across / down (0: as many as it takes), used while PageSetup.Zoom is False.
  Integer FitToPagesWide = 1, FitToPagesTall = 1;
  bool Zoom = true;
  bool DisplayGridlines = true;

  // --- pictures
  std::vector<TSheetPicture>& Pictures() { return FPictures; }
  const std::vector<TSheetPicture>& Pictures() const { return FPictures; }

  // --- the log of notes (texts cut, breaks dropped ...), always kept
  std::vector<String> Notes;

  // Writes the workbook into FileName (any extension) through a temporary file of its folder
  // renamed over it when complete; raises ESpreadsheetError when the file cannot be written.
  void SaveToFile(const String& FileName) const;

 private:
  static Int64 Key(Integer Col, Integer Row) { return Int64(Row) * ssMaxColumns + (Col - 1); }
  std::unordered_map<Int64, TSheetCell> FCells;
  std::vector<TSheetStyle> FStyles;
  std::vector<String> FFormats;
  std::map<String, Integer> FFormatIndex;
  std::vector<TSheetArea> FMerges;
  std::map<Integer, double> FColumnWidths, FRowHeights;
  std::set<Integer> FPageBreaks;
  std::vector<TSheetPicture> FPictures;
};
