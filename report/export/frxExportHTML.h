#pragma once
// The HTML export: each prepared page is laid out by the export matrix as one HTML table
// (every distinct object edge a column or row boundary, every object one cell with spans,
// every distinct style one CSS class), pictures are written as files beside the document,
// and optionally each page goes into a file of its own (Multipage) with a frameset and a
// navigator bar (Navigator).
//
// Output: HTML 4.01 Transitional, UTF-8 without a byte-order mark, every line ending CR LF.
// Names: for "/out/orders.html" the files folder is "/out/orders.files/" holding img0.png,
// img1.png ... and, in a multipage export, 1.html, 2.html ...; with PicsInSameFolder the same
// files are "/out/orders.img0.png", "/out/orders.1.html" ... A FileName written with "\" is
// read as if written with "/".
//
// Every path written into a link is percent-encoded per segment (UTF-8 bytes; "/" and a
// "#PageN" fragment kept) and every attribute value has "&" and quotes escaped, so names with
// blanks, "#", "%", quotes or non-ASCII letters still resolve.
//
// Implementation: frxExportHTML.cpp (the filter's life cycle, names and folders, the
// navigator and frameset pages), frxExportHTML_page.cpp (the content page: table, style sheet,
// cells, text conversion) and frxExportHTML_dialog.cpp (the options dialog).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportMatrix.h"
#include "report/export/frxImageConverter.h"
#include "report/model/frxClass.h"

FENWIC_ENUM_INFO(TfrxPictureType, gpPNG, gpBMP, gpEMF, gpWMF, gpJPG, gpGIF);

class TfrxProgress;

// The product's web address (the one the About form shows), written in the generator element
// of every page.
inline constexpr const char16_t* frxProductWebAddress = u"https://fenwic.org";

// ReportName, Multipage, PicsInSameFolder, Prefix, TotalPages, Template (var).
using TfrxHTMLExportGetNavTemplate =
    std::function<void(const String& ReportName, bool Multipage, bool PicsInSameFolder, const String& Prefix,
                       Integer TotalPages, String& Template)>;
// Title, FrameFolder, Multipage, Template (var).
using TfrxHTMLExportGetMainTemplate =
    std::function<void(const String& Title, const String& FrameFolder, bool Multipage, String& Template)>;

// ---- text helpers of the export (public for their tests)

// HTML text of S: CR dropped, LF after CR becomes "<br>" (a lone LF stays), '"' "&" "<" ">"
// as entities.
String frxHTMLEscapeText(const String& S);
// An attribute value: "&", '"', "<" and ">" as entities.
String frxHTMLEscapeAttr(const String& S);
// Letters and digits kept, every other character as "%" and two upper-case hexadecimal digits
// of each of its UTF-8 bytes.
String frxHTMLEncodeURL(const String& S);
// A path of the export for a link: each segment percent-encoded (UTF-8 bytes), "/" kept, and
// a fragment from "#" on kept as it is.
String frxHTMLEncodePath(const String& Path);
// A CSS string literal in double quotes (quotes, backslashes, line breaks and "<" escaped).
String frxCSSString(const String& S);
// The tagged text of a memo as HTML: runs of equal style and colour as b, i, u, s and a
// coloured span around the escaped characters. Raises when the tags cannot be parsed.
String frxHTMLConvertTags(const String& Text);

class TfrxHTMLExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxHTMLExport, TfrxCustomExportFilter)
 public:
  explicit TfrxHTMLExport(TComponent* AOwner);
  ~TfrxHTMLExport() override;

  String GetDescription() const override;
  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;

  // ---- published
  bool OpenAfterExport() const { return FOpenAfterExport; }
  void SetOpenAfterExport(bool V) { FOpenAfterExport = V; }
  bool FixedWidth() const { return FFixedWidth; }
  void SetFixedWidth(bool V) { FFixedWidth = V; }
  bool ExportPictures() const { return FExportPictures; }
  void SetExportPictures(bool V) { FExportPictures = V; }
  bool PicsInSameFolder() const { return FPicsInSameFolder; }
  void SetPicsInSameFolder(bool V) { FPicsInSameFolder = V; }
  bool ExportStyles() const { return FExportStyles; }
  void SetExportStyles(bool V) { FExportStyles = V; }
  bool Navigator() const { return FNavigator; }
  void SetNavigator(bool V) { FNavigator = V; }
  bool Multipage() const { return FMultipage; }
  void SetMultipage(bool V) { FMultipage = V; }
  bool MozillaFrames() const { return FMozillaFrames; }
  void SetMozillaFrames(bool V) { FMozillaFrames = V; }
  bool AbsLinks() const { return FAbsLinks; }
  void SetAbsLinks(bool V) { FAbsLinks = V; }
  bool Background() const { return FBackground; }
  void SetBackground(bool V) { FBackground = V; }
  bool Centered() const { return FCentered; }
  void SetCentered(bool V) { FCentered = V; }
  bool EmptyLines() const { return FEmptyLines; }
  void SetEmptyLines(bool V) { FEmptyLines = V; }
  TStrings* HTMLDocumentBegin() const { return FDocumentBegin.get(); }
  TStrings* HTMLDocumentBody() const { return FDocumentBody.get(); }
  TStrings* HTMLDocumentEnd() const { return FDocumentEnd.get(); }
  const String& URLTarget() const { return FURLTarget; }
  void SetURLTarget(const String& V) { FURLTarget = V; }
  bool Print() const { return FPrint; }
  void SetPrint(bool V) { FPrint = V; }
  TfrxPictureType PictureType() const { return FPictureType; }
  void SetPictureType(TfrxPictureType V) { FPictureType = V; }

  // ---- public, not streamed
  bool Server = false;
  String PrintLink, RefreshLink, ReportPath;
  bool UseTemplates = false;
  TfrxHTMLExportGetMainTemplate OnGetMainTemplate;
  TfrxHTMLExportGetNavTemplate OnGetNavTemplate;

  // ---- names ("/" paths)
  // The folder prefix of the files written beside the document (made when it is a folder and
  // is not there; a folder that cannot be made fails the run, as a file that cannot be written).
  String GetFilesFolder();
  // The prefix of links from a content page to those files.
  String GetLinkPrefix() const;
  // The prefix of links from the frameset page.
  String GetFrameFolder() const;
  // The report title: the report's Name option, or its file's name without the extension.
  String ReportTitle() const;

  // Pages started and pictures written since Start.
  Integer CurrentPage() const { return FCurrentPage; }
  Integer PicturesCount() const { return FPicturesCount; }

 protected:
  // Creates and shows the wait window of Finish (MaxValue steps, with Cancel).
  virtual void ProgressStart(Integer MaxValue);
  // Writes the page or pages held by the prepared matrix into Out.
  virtual void WriteHTMLPage(TStream* Out);
  std::unique_ptr<TfrxProgress> FProgress;

 private:
  void ReportError(const Exception& E);
  // Runs one step; an Exception is reported through NewSilentMode and the export goes on. A
  // file that cannot be written ends the run's writing instead (TfrxExportFiles): the steps
  // after it do nothing, and Finish reports that one failure and leaves no file.
  void Guarded(const std::function<void()>& Step);
  // Writes one file of the run (kept under a temporary name until the run ends well).
  void WriteOutput(const String& Name, const std::function<void(TStream*)>& Write);
  void WriteTemplateFile(const String& Name, const String& Text);
  void WriteNavigator();
  void WriteFrameset();
  // Writes a picture file; the name written.
  String SavePicture(TGraphic* Graphic, const String& Name);

  bool FOpenAfterExport = false, FFixedWidth = true, FExportPictures = true, FPicsInSameFolder = false,
       FExportStyles = true, FNavigator = false, FMultipage = false, FMozillaFrames = false, FAbsLinks = false,
       FBackground = false, FCentered = false, FEmptyLines = true, FPrint = false;
  std::unique_ptr<TStrings> FDocumentBegin, FDocumentBody, FDocumentEnd;
  String FURLTarget;
  TfrxPictureType FPictureType = gpPNG;

  Integer FCurrentPage = 0;
  Integer FPicturesCount = 0;
  std::unique_ptr<TfrxIEMatrix> FMatrix;
  std::unique_ptr<TBitmap> FBackImage;
  bool FBackImageExist = false;
  // The bitmaps written last, with their encoded bytes, the most recent first: a picture
  // repeated on many pages (a logo, a stamp) is encoded once and its bytes written again,
  // also when other pictures come between. A bitmap is known by its pixels without the scan
  // lines' padding, looked up by their hash. At most RecentPictures of them and
  // RecentPictureBytes of pixels and bytes are kept.
  static constexpr size_t RecentPictures = 8;
  static constexpr size_t RecentPictureBytes = size_t(8) << 20;
  struct TPictureMemo {
    Integer Width = -1, Height = -1, Format = -1, Type = -1, Mode = -1;
    bool Transparent = false;
    TColor TransparentColor = 0;
    std::vector<TColorRef> Palette;
    std::vector<Byte> Pixels;
    size_t Hash = 0;
    std::string Encoded;
    bool SameAs(const TPictureMemo& O) const {
      return Hash == O.Hash && Width == O.Width && Height == O.Height && Format == O.Format && Type == O.Type && Mode == O.Mode &&
             Transparent == O.Transparent && TransparentColor == O.TransparentColor && Palette == O.Palette &&
             Pixels == O.Pixels;
    }
    size_t Bytes() const { return Pixels.size() + Encoded.size(); }
  };
  std::vector<TPictureMemo> FRecentPictures;
  // The files of the run: the document, its pages, pictures and navigator, and the folder
  // beside it; all or none of them.
  TfrxExportFiles FFiles;
  // The picture being written, kept for its buffers' capacity.
  TPictureMemo FCandidate;
  size_t FRecentPictureBytes = 0;
};

// The options dialog.
class TfrxHTMLExportDialog : public TForm {
  FENWIC_CLASS(TfrxHTMLExportDialog, TForm)
 public:
  explicit TfrxHTMLExportDialog(TComponent* AOwner);

  TfrxPageRangeGroup Range;
  TGroupBox* GroupQuality;
  TCheckBox* StylesCB;
  TCheckBox* PicsSameCB;
  TCheckBox* FixWidthCB;
  TCheckBox* NavigatorCB;
  TCheckBox* MultipageCB;
  TCheckBox* BackgrCB;
  TLabel* PicturesL;
  TComboBox* PFormatCB;
  TCheckBox* OpenAfterCB;
  TButton* OkB;
  TButton* CancelB;
  TSaveDialog* SaveDialog1;
};
