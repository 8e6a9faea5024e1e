#pragma once
// The spreadsheet export: a prepared report as a workbook of the spreadsheet program, reached
// by late-bound automation under "Excel.Application" (the stand-in of platform/automation
// answers it and writes the workbook file).
//
// While the pages run the filter only collects objects into the export matrix; Finish opens
// the program, fills the first worksheet and saves it under FileName. FillSheet (FastExport)
// sends all values in one call and formats many cells per call by joining addresses;
// FillSheetByCells formats cell by cell. TfrxExcel holds the program's references and makes
// the individual calls.
#include <memory>
#include <utility>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportMatrix.h"
#include "report/model/frxClass.h"

class TfrxProgress;

// A range list of the fill: cell addresses or address ranges, each with an integer (a style
// index, a frame set with ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8, or a row-height
// index). Insert keeps the list ordered by the integer, equal integers in the order they came
// (as an insertion after a binary search over the integers would); Add appends.
struct TfrxRangeItem {
  String Address;
  Integer Object = 0;
};
class TfrxRangeList {
 public:
  void Insert(String Address, Integer Object);
  void Add(String Address) { FItems.push_back({std::move(Address), 0}); }
  Integer Count() const { return Integer(FItems.size()); }
  const TfrxRangeItem& Item(Integer Index) const;

 private:
  mutable std::vector<TfrxRangeItem> FItems;
  mutable bool FSorted = true;
};

// The automation wrapper: the application, its workbook, the first worksheet and the range
// selected last by SetRange.
class TfrxExcel : public TObject {
  FENWIC_CLASS(TfrxExcel, TObject)
 public:
  TfrxExcel();
  ~TfrxExcel() override;

  // Starts the program, turns screen updating and alerts off, adds a workbook and takes its
  // first worksheet. An error clears IsOpened and is raised again.
  void OpenExcel();
  bool IsOpened() const { return FIsOpened; }
  bool Visible() const { return FIsVisible; }
  // Shows the program (only once opened).
  void SetVisible(bool Value);
  // Margins in points; errors are ignored.
  void SetPageMargin(TPrinterOrientation Orientation, Extended Bottom, Extended Top, Extended Right, Extended Left);
  // The paper the sheet prints on: PageSetup.PaperSize, for the paper numbers 1 to 41 that the
  // spreadsheet program and the report's pages share (9 is A4); other numbers (0: none found
  // for the report's page) leave the program's default. Errors are ignored.
  void SetPaperSize(Integer PaperSize);
  // Prints the sheet one page wide, as many pages down as it takes.
  void FitToPageWidth();
  // Selects DX columns and DY rows from column X, row Y (1-based) into Range; X is clamped to
  // 255 and the width cut at column 254. Nothing is selected for an empty size; errors are
  // ignored.
  void SetRange(Integer X, Integer Y, Integer DX, Integer DY);
  void SetColSize(Integer Col, Extended Size);
  void SetRowSize(Integer Row, Extended Size);
  void MergeCells();
  void SetCellFrame(TfrxFrameTypes Frame);

  // Column 1 "A", 26 "Z", 27 "AA", 702 "ZZ".
  static String GetColumnName(Integer Num);
  static String GetCellName(Integer Col, Integer Row);

  // The row heights of the fast path: every row gets the most frequent height, then the
  // range groups of the other heights theirs.
  void SetRowHeights(const TfrxRangeList& List, const std::vector<Currency>& Heights, TfrxProgress* Progress,
                     Integer Height, Integer MostFrequent);
  // Applies a range list (Kind 0 styles, 1 frames, 2 merges) in groups of addresses joined by
  // the list separator, at most 255 characters a call.
  void ApplyRangeGroups(const TfrxRangeList& List, Integer Kind, TfrxProgress* Progress);
  void SetRangeStyle(const String& Range, Integer Style);
  void SetRangeFrame(const String& Range, Integer Frame);
  // Number-format lines ("format=address"): adjacent lines of one format in one call.
  void ApplyNumberFormats(TStringList* List, TfrxProgress* Progress);
  void SetRangeNumberFormat(const String& Range, const String& Format);

  Variant Excel;
  Variant WorkBook;
  Variant WorkSheet;
  Variant Range;

 private:
  void FlushMerge(const String& Range);
  bool FIsOpened = false;
  bool FIsVisible = false;
};

class TfrxXLSExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxXLSExport, TfrxCustomExportFilter)
 public:
  explicit TfrxXLSExport(TComponent* AOwner);
  ~TfrxXLSExport() override;

  String GetDescription() const override;
  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;

  // CR removed, trailing LF removed.
  static String CleanText(const String& Text);
  // The spreadsheet's alignment constants of a text's alignments.
  static void GetExcelAlignment(TfrxHAlign HAlign, TfrxVAlign VAlign, Integer& Horizontal, Integer& Vertical);
  // A number format of the spreadsheet from a report display format ("%2.2n" ...).
  static String GetNumberFormat(const String& FormatStr, const String& DecimalSep, const String& ThousandSep);
  // The workbook's format code that shows numbers as Format does (TfrxNumberLook): grouping,
  // decimals, the texts around the number and the negative form, in the language whose
  // separators are the format's ("[$-40C]#,##0.00" for "1 234,50"); empty for a format whose
  // look is unknown.
  static String SheetNumberFormat(const TfrxFormat* Format);
  // A row height in points and a column width in characters of the workbook's default face
  // that the readers draw as Pixels report pixels.
  static Extended SheetRowHeight(Extended Pixels);
  static Extended SheetColumnWidth(Extended Pixels);
  // The number of a cell text: one trailing "." dropped, digits and "-" kept, "," and "." as
  // the decimal point, other characters dropped. Raises EConvertError for no number.
  static Extended NumberTextToFloat(const String& Text);

  bool ExportEMF() const { return FExportEMF; }
  void SetExportEMF(bool V) { FExportEMF = V; }
  bool ExportStyles() const { return FExportStyles; }
  void SetExportStyles(bool V) { FExportStyles = V; }
  bool ExportPictures() const { return FExportPictures; }
  void SetExportPictures(bool V) { FExportPictures = V; }
  bool MergeCells() const { return FMergeCells; }
  void SetMergeCells(bool V) { FMergeCells = V; }
  bool OpenExcelAfterExport() const { return FOpenExcelAfterExport; }
  void SetOpenExcelAfterExport(bool V) { FOpenExcelAfterExport = V; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool V) { FWysiwyg = V; }
  bool AsText() const { return FAsText; }
  void SetAsText(bool V) { FAsText = V; }
  bool Background() const { return FBackground; }
  void SetBackground(bool V) { FBackground = V; }
  bool FastExport() const { return FFastExport; }
  void SetFastExport(bool V) { FFastExport = V; }
  bool PageBreaks() const { return FpageBreaks; }
  void SetPageBreaks(bool V) { FpageBreaks = V; }
  bool EmptyLines() const { return FEmptyLines; }
  void SetEmptyLines(bool V) { FEmptyLines = V; }
  bool TruncateLongTexts() const { return FTruncateLongTexts; }
  void SetTruncateLongTexts(bool V) { FTruncateLongTexts = V; }
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool V) { FGridLines = V; }

  // The state of a run, for tests.
  TfrxIEMatrix* Matrix() const { return FMatrix.get(); }
  Extended PageLeft() const { return FPageLeft; }
  Extended PageTop() const { return FPageTop; }
  Extended PageRight() const { return FPageRight; }
  Extended PageBottom() const { return FPageBottom; }
  TPrinterOrientation PageOrientation() const { return FPageOrientation; }
  Integer PagePaperSize() const { return FPagePaperSize; }

 protected:
  void FillSheet();
  void FillSheetByCells();
  // Cuts a text longer than a cell holds to the most it holds, and says so in the report's
  // errors (the cell at X, Y).
  void CutLongText(String& Text, Integer X, Integer Y);
  // Remembers the cell of a right-to-left text and the cell and address of a link (with the
  // text it shows), applied with ApplyDirectionsAndLinks once the values stand.
  void NoteDirectionAndLink(TfrxIEMObject* Obj, Integer X, Integer Y, const String& Text, std::vector<String>& RTL,
                            std::vector<std::pair<String, std::pair<String, String>>>& Links);
  void ApplyDirectionsAndLinks(const std::vector<String>& RTL,
                               const std::vector<std::pair<String, std::pair<String, String>>>& Links);

 private:
  void StartProgress(Integer Max, const String& Text);
  bool Cancelled() const;
  void Tick();
  void PastePicture(TfrxIEMObject* Obj, Integer X, Integer Y, Integer DX, Integer DY, Integer& PicCount, bool Nudge);
  void WriteNamedStyles(bool Fast);
  // Calls Visit(Obj, X, Y, DX, DY) once for each object of the matrix, at its top-left cell
  // (1-based) with its span in cells, row by row: a progress tick a row, stopping when cancelled.
  template <class TVisit>
  void ForEachMatrixObject(Integer Width, Integer Height, TVisit Visit);

  std::unique_ptr<TfrxExcel> FExcel;
  bool FExportPictures = true;
  bool FExportStyles = true;
  bool FFirstPage = false;
  std::unique_ptr<TfrxIEMatrix> FMatrix;
  bool FMergeCells = true;
  bool FOpenExcelAfterExport = false;
  Extended FPageBottom = 0, FPageLeft = 0, FPageRight = 0, FPageTop = 0;
  TPrinterOrientation FPageOrientation = poPortrait;
  Integer FPagePaperSize = 0;
  std::unique_ptr<TfrxProgress> FProgress;
  bool FWysiwyg = true, FAsText = false, FBackground = true, FFastExport = true, FpageBreaks = true,
       FEmptyLines = true, FExportEMF = true, FTruncateLongTexts = true, FGridLines = true;
};

// The options dialog of the spreadsheet export.
class TfrxXLSExportDialog : public TForm {
  FENWIC_CLASS(TfrxXLSExportDialog, TForm)
 public:
  explicit TfrxXLSExportDialog(TComponent* AOwner);
  // Loads the controls from the filter.
  void SetFilter(TfrxXLSExport* Filter);
  // The confirmed values into the filter.
  void Store();

  TButton* OkB;
  TButton* CancelB;
  TfrxPageRangeGroup Range;
  TGroupBox* GroupQuality;
  TCheckBox* ContinuousCB;
  TCheckBox* PicturesCB;
  TCheckBox* MergeCB;
  TCheckBox* PageBreaksCB;
  TCheckBox* FastExpCB;
  TCheckBox* WCB;
  TCheckBox* AsTextCB;
  TCheckBox* BackgrCB;
  TCheckBox* cbGrid;
  TCheckBox* OpenExcelCB;
  TSaveDialog* SaveDialog1;

 private:
  TfrxXLSExport* FFilter = nullptr;
};
