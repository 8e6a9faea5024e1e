#pragma once
// The OpenDocument exports: a prepared report as a spreadsheet (.ods, TfrxODSExport) or a text
// document (.odt, TfrxODTExport). Both collect the report's objects page by page into the
// export matrix and, at Finish, write the package parts into a temporary folder (mimetype,
// styles.xml, meta.xml, META-INF/manifest.xml, Pictures/, Thumbnails/thumbnail.jpg), zip it
// with content.xml, built in memory, into the output and remove the folder. The grid becomes one table per
// page (or one for all pages), each matrix row a table row, each cell a table cell, each
// matrix style a cell style.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportMatrix.h"
#include "report/export/frxImageConverter.h"
#include "report/export/frxZip.h"
#include "report/model/frxClass.h"

class TfrxXMLItem;
class TfrxProgress;

// The body of content.xml written straight into one UTF-8 text as its elements open and close,
// with the bytes the XML tree writes for the same elements without indentation: attribute
// values escaped, an element's value as it stands, "/>" for an element with neither value nor
// children (a value is dropped once the element gets a child, as in the tree). Rows and cells
// of a long report are many: building them as tree items, or as a UTF-16 text converted at the
// end, cost most of the export's time.
class TfrxODFMarkup {
 public:
  std::string Out;
  void Open(const char16_t* Name);
  void Attr(const char16_t* Name, StringView Value);
  // Prefix followed by the decimal digits of N ("ce12").
  void Attr(const char16_t* Name, const char* Prefix, Integer N);
  void SetValue(StringView Value) {
    if (FStartOpen) FValue.clear(), AppendUtf8(FValue, Value);
  }
  void Close();
  // Appends S as UTF-8 (the conversion the XML writer makes).
  static void AppendUtf8(std::string& To, StringView S);

 private:
  std::vector<const char16_t*> FNames;
  std::string FValue;
  bool FStartOpen = false;
};

// A character style of the text runs written with tags.
class TSpanStyle : public TObject {
  FENWIC_CLASS(TSpanStyle, TObject)
 public:
  TColor Color = 0;
  TFontStyles Style;
  String Name;
};

// The namespace attributes of content.xml and styles.xml, in the order they are set.
struct TfrxODFNamespace {
  const char16_t* Attribute;
  const char16_t* Name;
};
extern const TfrxODFNamespace frxODFNamespaces[20];

class TfrxODFExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxODFExport, TfrxCustomExportFilter)
 public:
  explicit TfrxODFExport(TComponent* AOwner);
  ~TfrxODFExport() override;

  String GetDescription() const override;
  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;

  // Writes the package of the prepared matrix into Stream.
  void BuildPackage(TStream* Stream);

  // Text transformations of a cell text.
  // "&", the double quote, "<" and ">" as entities; one trailing CR LF removed; LF dropped.
  static String EscapeODFText(const String& S);
  // Runs of spaces as <text:s/> elements where XML would collapse them.
  static String ProcessSpaces(const String& S);
  static String ProcessTabs(const String& S);
  // Removes characters below U+0020 and those XML cannot carry (U+FFFE, U+FFFF, lone
  // surrogates).
  static String ProcessControlSymbols(const String& S);
  // A report text ready to stand in an attribute: only characters XML can carry.
  static String XMLSafe(const String& S);

  bool ExportPageBreaks() const { return FExportPageBreaks; }
  void SetExportPageBreaks(bool V) { FExportPageBreaks = V; }
  bool ExportStyles() const { return FExportStyles; }
  void SetExportStyles(bool V) { FExportStyles = V; }
  bool OpenAfterExport() const { return FOpenAfterExport; }
  void SetOpenAfterExport(bool V) { FOpenAfterExport = V; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool V) { FWysiwyg = V; }
  bool SingleSheet() const { return FSingleSheet; }
  void SetSingleSheet(bool V) { FSingleSheet = V; }
  bool Background() const { return FBackground; }
  void SetBackground(bool V) { FBackground = V; }
  const String& Creator() const { return FCreator; }
  void SetCreator(const String& V) { FCreator = V; }
  bool EmptyLines() const { return FEmptyLines; }
  void SetEmptyLines(bool V) { FEmptyLines = V; }
  const String& ExportType() const { return FExportType; }
  void SetExportType(const String& V) { FExportType = V; }
  const String& Language() const { return FLanguage; }
  void SetLanguage(const String& V) { FLanguage = V; }
  TfrxPictureType PictureType() const { return FPictureType; }
  void SetPictureType(TfrxPictureType V) { FPictureType = V; }

  // The state of a run, for tests.
  TfrxIEMatrix* Matrix() const { return FMatrix.get(); }
  TBitmap* Thumbnail() const { return FThumbImage.get(); }
  Extended PageWidth() const { return FPageWidth; }
  Extended PageHeight() const { return FPageHeight; }

 protected:
  void WriteStylesXML(const String& FileName);
  void WriteMeta(const String& FileName);
  void WriteManifest(const String& FileName);
  void WriteMimeType(const String& FileName);
  // content.xml's bytes.
  std::string WriteContent();
  void WriteBody(TfrxXMLItem* Body);
  void WriteTable(TfrxODFMarkup& M, Integer First, Integer Last, Integer Page);
  void WriteRow(TfrxODFMarkup& M, Integer y, bool PageBreak);
  void WriteCell(TfrxODFMarkup& M, TfrxIEMObject* Obj, Integer DX, Integer DY);
  void WritePicture(TfrxODFMarkup& M, TfrxIEMObject* Obj);
  void WriteHTMLSpans(TfrxODFMarkup& M, const String& Line, TfrxIEMStyle* Style);
  String GetRowStyleName(Integer y, bool PageBreak);
  String GetSpanStyleName(TColor Color, TFontStyles Style);
  void ProgressTick();

  bool FExportPageBreaks = true;
  bool FExportStyles = true;
  bool FFirstPage = false;
  std::unique_ptr<TfrxIEMatrix> FMatrix;
  bool FOpenAfterExport = false;
  Extended FPageBottom = 0, FPageLeft = 0, FPageRight = 0, FPageTop = 0;
  Extended FPageWidth = 0, FPageHeight = 0;
  TPrinterOrientation FPageOrientation = poPortrait;
  bool FWysiwyg = true, FSingleSheet = false, FBackground = true;
  String FCreator = u"DiraZezari";
  bool FEmptyLines = true;
  String FTempFolder;
  std::unique_ptr<TBitmap> FThumbImage;
  TfrxProgress* FProgress = nullptr;
  String FExportType;
  String FLanguage = u"en";
  TfrxXMLItem* FStyleNode = nullptr;
  std::vector<std::unique_ptr<TSpanStyle>> FStyles;
  Integer FPicCount = 0;
  TfrxPictureType FPictureType = gpPNG;
  std::unique_ptr<TStringList> FRowStyleNames;
  // The row style GetRowStyleName gave last, with the row height and break it was for.
  struct TRowStyleMemo {
    bool Valid = false;
    Extended Height = 0;
    bool Break = false;
    String Name;
  } FLastRowStyle;
  bool FCancelled = false;
  // content.xml's body while the rest of the document is written around it.
  std::string FBodyMarkup;
  // WriteCell's line lists, kept for their capacity.
  std::vector<StringView> FCellLines;
  std::vector<String> FCellSplit;
  // The column style names of the matrix's columns, for every table.
  std::vector<String> FColumnStyles;
  // The columns of the table being written.
  Integer FTableColumns = 0;
  // The page layouts of the pages, one per distinct page set-up (size, margins, orientation)
  // in the order first met, and each page's layout.
  struct TPageLayout {
    Extended Width = 0, Height = 0, Left = 0, Top = 0, Right = 0, Bottom = 0;
    TPrinterOrientation Orientation = poPortrait;
    bool operator==(const TPageLayout&) const = default;
  };
  std::vector<TPageLayout> FLayouts;
  std::vector<Integer> FPageLayout;
  void CollectPageLayouts();
  // The table style of a page: "ta1" for the first layout, "ta2" ... for the others.
  String TableStyleName(Integer Page) const;
  // The style indices of right-to-left texts: they get a right-to-left variant of their
  // cell and paragraph styles ("ce" / "p" + index + "r").
  std::set<Integer> FRTLStyles;
};

class TfrxODSExport : public TfrxODFExport {
  FENWIC_CLASS(TfrxODSExport, TfrxODFExport)
 public:
  explicit TfrxODSExport(TComponent* AOwner);
  String GetDescription() const override;
};

class TfrxODTExport : public TfrxODFExport {
  FENWIC_CLASS(TfrxODTExport, TfrxODFExport)
 public:
  explicit TfrxODTExport(TComponent* AOwner);
  String GetDescription() const override;
};

// The options dialog of the OpenDocument exports.
class TfrxODFExportDialog : public TForm {
  FENWIC_CLASS(TfrxODFExportDialog, TForm)
 public:
  explicit TfrxODFExportDialog(TComponent* AOwner);
  // Loads the controls from the filter.
  void SetFilter(TfrxODFExport* Filter);
  // The confirmed values into the filter (page range, options, CreationTime := now).
  void Store();

  TButton* OkB;
  TButton* CancelB;
  TfrxPageRangeGroup Range;
  TGroupBox* GroupQuality;
  TCheckBox* WCB;
  TCheckBox* ContinuousCB;
  TCheckBox* PageBreaksCB;
  TCheckBox* BackgrCB;
  TCheckBox* OpenCB;
  TSaveDialog* SaveDialog1;

 private:
  TfrxODFExport* FFilter = nullptr;
};
