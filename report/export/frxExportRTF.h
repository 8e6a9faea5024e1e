#pragma once
// The RTF export: a prepared report as one RTF document. The pages are collected in the export
// matrix; at Finish the document is written as a sequence of table rows (one per matrix row,
// one cell per object), with a font table, a colour table, an information group, a section
// break with the page setup between pages and, in hfPrint mode, the page header and footer in
// the document's header and footer groups. Text objects become cell paragraphs; rich text is
// taken apart with the RTF parse tree (frxGML.h) and merged with its font and colour numbers
// mapped to the document's; pictures are embedded as hexadecimal PNG, JPEG or EMF data, or as
// a Windows metafile holding the bitmap (gpBMP).
#include <memory>
#include <unordered_map>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportMatrix.h"
#include "report/export/frxImageConverter.h"
#include "report/model/frxClass.h"

class TfrxProgress;
class TMemoryStream;

// Where the page header and footer objects go: into the body like any object (hfText), once
// into the document's header and footer groups (hfPrint), or nowhere (hfNone).
FENWIC_ENUM(TfrxHeaderFooterMode, hfText, hfPrint, hfNone);

class TfrxRTFExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxRTFExport, TfrxCustomExportFilter)
 public:
  explicit TfrxRTFExport(TComponent* AOwner);
  ~TfrxRTFExport() override;

  String GetDescription() const override;
  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;

  // The whole document from the prepared matrix (between Start and Finish).
  void WriteRTFDocument(TStream* Stream);

  // --- the text conversions
  // "\", "{" and "}" escaped; CR LF as "\line" CR LF (but not a final CR LF).
  static String EscapeRTFText(const String& S);
  // Characters from 128 as "\u" + the code as a signed 16-bit number + "\'3f".
  static String UnicodeToRTF(const String& S);
  static String TextToRTF(const String& S) { return UnicodeToRTF(EscapeRTFText(S)); }
  // One trailing CR LF removed.
  static String StripTrailingLineBreak(const String& S);
  // "\i", "\b", "\ul" in this order.
  static String FontStyleToRTF(TFontStyles Style);
  static String HAlignToRTF(TfrxHAlign A);
  static String VAlignToRTF(TfrxVAlign A);
  // "\red" R "\green" G "\blue" B ";".
  static String ColorToRTF(TColor C);
  // A font name for the font table: characters of the ANSI code page as they are, the others
  // as "\uN\'3f"; "\", "{" and "}" escaped.
  static String FontNameToRTF(const String& Name);

  // --- the tables (between Start and Finish)
  // The RTF colour number of a ColorToRTF entry (appended when new; the first is 1).
  Integer ColorIndex(const String& Entry);
  // The RTF font number of a name (appended with Charset when new).
  Integer FontIndex(const String& Name, Integer Charset);
  // The cell borders of a style: top, left, bottom, right.
  String FrameToRTF(const TfrxIEMStyle* Style);
  // A rich text made into a group that can stand in a table cell, its fonts and colours
  // numbered as this document's; "{" + the error + "}" when it cannot be taken apart.
  AnsiString ConvertRichText(const AnsiString& Text);
  // Starts empty tables (Start does it; tests of the conversions call it alone).
  void ResetTables();
  TStringList* FontTable() const { return FFontTable.get(); }
  TStringList* CharsetTable() const { return FCharsetTable.get(); }
  TStringList* ColorTable() const { return FColorTable.get(); }
  TfrxIEMatrix* Matrix() const { return FMatrix.get(); }

  // --- properties
  TfrxPictureType PictureType() const { return FPictureType; }
  void SetPictureType(TfrxPictureType V) { FPictureType = V; }
  bool ExportPageBreaks() const { return FExportPageBreaks; }
  void SetExportPageBreaks(bool V) { FExportPageBreaks = V; }
  bool ExportPictures() const { return FExportPictures; }
  void SetExportPictures(bool V) { FExportPictures = V; }
  bool OpenAfterExport() const { return FOpenAfterExport; }
  void SetOpenAfterExport(bool V) { FOpenAfterExport = V; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool V) { FWysiwyg = V; }
  const String& Creator() const { return FCreator; }
  void SetCreator(const String& V) { FCreator = V; }
  TfrxHeaderFooterMode HeaderFooterMode() const { return FHeaderFooterMode; }
  void SetHeaderFooterMode(TfrxHeaderFooterMode V) { FHeaderFooterMode = V; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V) { FAutoSize = V; }

  // Writes one line of the document: the text in the ANSI code page and CR LF; nothing for an
  // empty text.
  static void WriteRTFLine(TStream* Stream, const String& Line);

 protected:
  void PrepareTables();
  void WritePageSetup(TStream* Stream, Integer Page);
  void WritePicture(TMemoryStream* Buffer, TGraphic* Graphic, Extended Width, Extended Height);
  void WriteBitmapCell(TMemoryStream* Buffer, TBitmap* Bitmap, Extended Width, Extended Height);
  // The cell of an object in its first row: its definition appended to RD, its content to
  // Buffer; RowX, the right edge of the row's cells so far, becomes the cell's right edge.
  void WriteFirstCell(TfrxIEMObject* Obj, Integer DY, Extended Origin, Integer RowHeight, Integer& RowX,
                      String& RD, TMemoryStream* Buffer);
  // The object's right edge in twips from the origin.
  Integer CellRight(TfrxIEMObject* Obj, Extended Origin) const;
  // The width (twips) a text object's cell needs to show its lines as the report does: the
  // widest line in the report's font (at most the object's text width), the paragraph indent
  // and the padding; 0 for other objects and when a cell of Room twips holds the object's
  // text whatever it is.
  Integer TextCellWidth(TfrxIEMObject* Obj, Integer Room) const;
  String TaggedText(TfrxIEMObject* Obj);
  // Whether row Y holds an object other than the area fill.
  bool RowHasContent(Integer Y) const;

  std::unique_ptr<TfrxIEMatrix> FMatrix;
  std::unique_ptr<TStringList> FFontTable, FCharsetTable, FColorTable;
  // Entry -> index of the two tables (font names without case), for cell after cell.
  std::unordered_map<String, Integer> FFontIndex, FColorIndex;
  TfrxProgress* FProgress = nullptr;
  // The right edge of each object's cell as written in its first row (twips from the origin).
  std::unordered_map<TfrxIEMObject*, Integer> FCellRights;
  // Whether the last cell written in the current row was right to left.
  bool FLastCellRTL = false;
  // The row factor of the page being written.
  Extended FRowFactor = 15;

  TfrxPictureType FPictureType = gpPNG;
  bool FExportPageBreaks = true;
  bool FExportPictures = true;
  bool FOpenAfterExport = false;
  bool FWysiwyg = true;
  String FCreator = u"DiraZezari";
  TfrxHeaderFooterMode FHeaderFooterMode = hfText;
  bool FAutoSize = false;
};

// The options dialog of the RTF export.
class TfrxRTFExportDialog : public TForm {
  FENWIC_CLASS(TfrxRTFExportDialog, TForm)
 public:
  explicit TfrxRTFExportDialog(TComponent* AOwner);
  // Loads the controls from the filter.
  void SetFilter(TfrxRTFExport* Filter);
  // The confirmed values into the filter.
  void Store();

  TfrxPageRangeGroup Range;
  TGroupBox* GroupQuality;
  TCheckBox* PicturesCB;
  TCheckBox* WCB;
  TCheckBox* PageBreaksCB;
  TCheckBox* ContinuousCB;
  TLabel* HeadFootL;
  TComboBox* PColontitulCB;
  TCheckBox* OpenCB;
  TButton* OkB;
  TButton* CancelB;
  TSaveDialog* SaveDialog1;

 private:
  TfrxRTFExport* FFilter = nullptr;
};
