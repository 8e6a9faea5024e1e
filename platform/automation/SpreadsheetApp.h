#pragma once
// The stand-in spreadsheet program: the automation server "Excel.Application", registered
// with the automation registry when the registry is first used.
//
// Object model (members matched ignoring case; arguments as automation passes them):
//   Application  Application, ScreenUpdating, DisplayAlerts, Visible, Workbooks, ActiveWorkbook,
//                ActiveSheet, ActiveWindow (DisplayGridlines), Range, Cells, Selection, Quit
//   Workbooks    Add, Count
//   Workbook     Worksheets(n) / Sheets(n), Styles (Add(name), Item(name)), SaveAs (ten arguments,
//                the file name first; the other nine are accepted and ignored), Close
//   Worksheet    Range(address) / Range(cell, cell), Cells / Cells(row, column), Columns(n),
//                Rows(n), PageSetup (LeftMargin, RightMargin, TopMargin, BottomMargin,
//                Orientation, PaperSize, Zoom, FitToPagesWide, FitToPagesTall), Pictures(n) (Left, Top, Width, Height), Hyperlinks
//                (Add(anchor, address [, sub-address, tip, text]), Count), Activate, Name
//   Range        Value, Style, NumberFormat, MergeCells, RowHeight, ColumnWidth, Rows, Columns,
//                Cells, Borders / Borders.Item(7..10) with LineStyle, Interior.Color, WrapText,
//                ShrinkToFit, ReadingOrder, PageBreak, Select, PasteSpecial, Address, Count
//   Style        Name, Font (Bold, Italic, Underline, Name, Size, Color), Interior (Color),
//                Orientation, VerticalAlignment, HorizontalAlignment
// Colours are 0xBBGGRR; a colour outside 0 .. 0xFFFFFF means no fill.
//
// SaveAs writes the workbook (SpreadsheetModel.h) under the given name, whatever its
// extension. Visible := true opens the saved workbook with the desktop's default application
// (ShellAPI's OpenDocument): at once when it is saved already, otherwise when SaveAs has
// written it; a visible workbook never saved when the caller releases the application object
// is written to a new temporary ".xlsx" file and opened. Quit discards the workbook and opens
// nothing.
//
// Pictures come through a picture slot of this process (SetSpreadsheetPicture), which
// Range.PasteSpecial takes them from; the slot keeps the last picture.
#include <functional>
#include <memory>
#include <vector>

#include "platform/automation/ComObj.h"
#include "platform/automation/SpreadsheetModel.h"

class TGraphic;

inline constexpr const char16_t* SpreadsheetProgID = u"Excel.Application";

// What one application object holds; shared by every object it hands out.
struct TSpreadsheetSession {
  std::shared_ptr<TSpreadsheetBook> Book;  // the open workbook; null before Workbooks.Add or after Quit
  bool ScreenUpdating = true;
  bool DisplayAlerts = true;
  bool Visible = false;
  bool Quitted = false;
  String SavedFile;                // the file SaveAs wrote last (or the temporary file below)
  // Set when a visible workbook that was never saved could not be written to its temporary
  // file as the caller released the program.
  String ShowError;
  std::vector<String> OpenedFiles; // files handed to the desktop's application
  std::vector<TSheetArea> Selection;
  // The call log: with LogCalls set, every member access is recorded as
  //   "get Type.Member(args)", "put Type.Member(args) := value" or "call Type.Member(args)".
  // Only the caller's own calls are logged, not the ones the stand-in makes on itself.
  bool LogCalls = false;
  std::vector<String> Log;
  Integer CallDepth = 0;
};

// Registers the server under SpreadsheetProgID (the automation registry does this on its
// first use; calling it again does no harm).
void RegisterSpreadsheetStandIn();
// The factory the registry holds under SpreadsheetProgID.
TAutomationFactory SpreadsheetStandInFactory();

// Called with the session of each new application object before it is used (tests switch the
// log on and keep the session to look at afterwards). Returns the previous observer.
using TSpreadsheetObserver = std::function<void(const std::shared_ptr<TSpreadsheetSession>&)>;
TSpreadsheetObserver SetSpreadsheetObserver(TSpreadsheetObserver Observer);

// The picture slot. A bitmap or PNG is kept as PNG at its size; a metafile is drawn at twice
// its size and kept as PNG, with its own size as the picture's natural size. Nil empties it.
void SetSpreadsheetPicture(const TGraphic* Picture);
bool HasSpreadsheetPicture();
