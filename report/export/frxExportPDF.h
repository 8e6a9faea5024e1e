#pragma once
// The PDF export: TfrxPDFExport writes a prepared report as a PDF file in one forward pass.
// Pictures are written as soon as they are met; a page's content is collected in memory and
// written (deflated at level 1 when Compressed) by FinishPage together with its page object;
// fonts, the page tree, the document information, the outline, the link annotations, the
// catalog, the cross-reference table and the trailer are written by Finish. Objects are
// numbered in the order they are created; an object whose number is needed before its content
// (the page tree, fonts, annotations) has its cross-reference entry corrected when written.
//
// Lines end in CR LF, real numbers have two decimals and ".", offsets are ten decimal digits
// (a file that would pass 9,999,999,999 bytes fails with a clear error).
//
// With a user or owner password the document is encrypted by the standard security handler
// (frxExportPDF_security.h): every string and every stream with its object's key.
//
// A file is written under a temporary name in its folder and takes its final name only when
// Finish completes; an export that fails leaves no half-written file.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportPDF_security.h"
#include "report/model/frxClass.h"

class TfrxCustomMemoView;
class TfrxCustomLineView;
class TfrxShapeView;
class TfrxCheckBoxView;

// The lock the PDF export holds while it lays out and writes a text object, always taken after
// the text layout lock (frxDrawTextLock). Made on first use.
std::recursive_mutex& frxPDFExportLock();
// The East-Asian faces whose bold and italic are simulated: "ＭＳ ゴシック", "ＭＳ Ｐゴシック",
// "ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS UI Gothic". Made on first use.
TStringList* frxPDFSimulatedFaces();

// A real number as the file writes it: rounded to hundredths, "." and the decimals without
// their trailing zeros ("12", "0.5", "-3.25"); a value that is not finite as 0.
std::string frxPDFFloat(Extended V);
// The same, appended to To.
void frxAppendPDFFloat(std::string& To, Extended V);
// UTF-16 text as code units with every lone surrogate replaced by U+FFFD.
String frxPDFCleanText(const String& S);

// One exported page.
struct TfrxPDFPage {
  double Height = 0;      // points
  double MarginTop = 0;   // points taken off every height on the page (none)
};

// A link annotation. Hyperlink: the URI's bytes (the characters of a literal string, unescaped)
// for a web link, empty for a link inside the document, whose target is DestPage (0-based index
// of the prepared page) at DestTop (report pixels from the top of that page).
struct TfrxPDFAnnot {
  Integer Number = 0;
  std::string Rect;
  AnsiString Hyperlink;
  Integer DestPage = 0;
  Extended DestTop = 0;
};

// A node of the written outline.
struct TfrxPDFOutlineNode {
  Integer Number = 0;
  Integer Dest = -1;    // exported page position
  Integer Top = 0;      // report pixels on that page
  Integer CountTree = 0;
  Integer Count = 0;
  String Title;
  TfrxPDFOutlineNode* Parent = nullptr;
  std::vector<std::unique_ptr<TfrxPDFOutlineNode>> Children;
};

// A picture object: its object number and the MD5 digest of its JPEG bytes.
struct TfrxPDFXObject {
  Integer ObjId = 0;
  std::array<Byte, 16> Hash{};
};

// A font of the document: one face and style, measured at an em of 1000 pixels so that every
// advance is already in PDF glyph-space units. It collects the glyphs the pages show (with
// their widths and the text they stand for) and is written at Finish as a Type0 font over a
// CIDFontType2 with its embedded TrueType subset and ToUnicode map
// (frxExportPDF_font.cpp).
class TfrxPDFFont {
 public:
  explicit TfrxPDFFont(TFont* Font);
  ~TfrxPDFFont();
  TfrxPDFFont(const TfrxPDFFont&) = delete;
  TfrxPDFFont& operator=(const TfrxPDFFont&) = delete;

  // One glyph of a shaped line: its id and advance (1/1000 em) in this font.
  struct TGlyph {
    std::uint16_t Id = 0;
    Integer Width = 0;
  };

  // The outline metrics of the face (a face without them is measured as "Arial").
  void FillOutlineTextMetrix();
  // The glyph string of a line in this face alone (one code unit per glyph id, visual
  // order); every glyph seen for the first time records its width and the characters of its
  // cluster.
  String RemapString(const String& Str, bool Rtl);
  // The font's PDF name without the leading "/" ("Times#20New#20Roman,BoldItalic").
  AnsiString GetFontName() const;
  // Fills FontData with the subset of the face holding the used glyphs. Raises with a clear
  // message when the face's file cannot be read or packed.
  void GetFontFile();
  // Records a glyph (when new) with its width and the text it stands for.
  void UseGlyph(std::uint16_t Id, Integer Width, const String& Text);
  // Whether UseGlyph would take a text for Id: the glyph is not used yet, or was met without
  // text of its own. Lets the caller leave the text unmade for a glyph already known.
  bool WantsText(std::uint16_t Id) const {
    return Id >= FUsed.size() || FUsed[Id] < 0 || UsedAlphabetUnicode[size_t(FUsed[Id])].empty();
  }
  // The width of glyph Id in 1/1000 em: the face's own advance when its file gives one, else
  // Shaped.
  Integer GlyphWidth(std::uint16_t Id, double Shaped);
  // Six capital letters derived from the used glyphs (the subset tag of embedded fonts).
  std::string SubsetTag() const;
  // The face could be read as a TrueType file (an embedded subset will be written).
  bool Embeddable();
  // The glyph of a blank in the face.
  std::uint32_t SpaceGlyph();
  // The code that shows the face's missing-glyph box for Text, a character no face has: a
  // code of its own per text, past the face's last glyph, so that each such character reads
  // back as itself (the CIDToGIDMap written with the font draws glyph 0 for it). 0 when the
  // face's file gives no glyph count or the codes are used up.
  std::uint16_t MissingCode(const String& Text);
  // The glyph a code of the content shows (0 for the codes of MissingCode).
  std::uint16_t GlyphOfCode(std::uint16_t Code) const { return Code < FGlyphCount ? Code : 0; }
  // Whether a code of MissingCode was used (the font then needs its CIDToGIDMap).
  bool HasMissingCodes() const { return !FMissingCodes.empty(); }

  std::unique_ptr<TFont> SourceFont;  // the report font (size not used)
  TFontDesc Desc;                     // the face at an em of 1000 pixels
  TFontFace Face;                     // the resolved face
  bool SimulatedFace = false;         // one of frxPDFSimulatedFaces
  bool HasMetrics = false;
  TOutlineMetrics TextMetric;
  std::vector<Integer> Widths;                     // per used glyph, 1/1000 em
  std::vector<std::uint16_t> UsedAlphabet;         // used glyphs in order of first use
  std::vector<String> UsedAlphabetUnicode;         // per used glyph, its characters
  std::string Name;       // resource name ("/F0" ...)
  Integer Reference = 0;  // object number, 0 until a page names it
  bool Saved = false;
  bool PackFont = true;
  TBytes FontData;        // the file to embed (after GetFontFile)
  std::string FontError;  // why the file could not be embedded

 private:
  // Glyph id -> position in UsedAlphabet, -1 for a glyph not used yet (grown on need).
  std::vector<Integer> FUsed;
  // The face's file and its horizontal metrics (read once, on first need).
  bool FFileRead = false;
  TBytes FFile;
  Integer FFaceIndex = 0;
  Integer FUnitsPerEm = 0;
  std::vector<std::uint16_t> FAdvances;  // font units per glyph
  std::vector<Integer> FWidths1000;      // the same in 1/1000 em, rounded
  std::uint32_t FSpaceGlyph = UINT32_MAX;
  std::uint32_t FGlyphCount = 0x10000;  // glyphs of the face (from its file)
  std::map<String, std::uint16_t> FMissingCodes;  // text -> its code (MissingCode)
  void ReadFile();
};

class TfrxPDFExport : public TfrxCustomExportFilter {
  FENWIC_CLASS(TfrxPDFExport, TfrxCustomExportFilter)
 public:
  explicit TfrxPDFExport(TComponent* AOwner);
  ~TfrxPDFExport() override;

  String GetDescription() const override;
  TModalResult ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent* Obj) override;
  void Finish() override;
  void FinishPage(TfrxReportPage* Page, Integer Index) override;
  void StartPage(TfrxReportPage* Page, Integer Index) override;

  // Options.
  bool Compressed() const { return FCompressed; }
  void SetCompressed(bool V) { FCompressed = V; }
  bool EmbeddedFonts() const { return FEmbedded; }
  void SetEmbeddedFonts(bool V) { FEmbedded = V; }
  bool EmbedFontsIfProtected() const { return FEmbedProt; }
  void SetEmbedFontsIfProtected(bool V) { FEmbedProt = V; }
  bool OpenAfterExport() const { return FOpenAfterExport; }
  void SetOpenAfterExport(bool V) { FOpenAfterExport = V; }
  bool PrintOptimized() const { return FPrintOptimized; }
  void SetPrintOptimized(bool V) { FPrintOptimized = V; }
  bool Outline() const { return FOutline; }
  void SetOutline(bool V) { FOutline = V; }
  bool Background() const { return FBackground; }
  void SetBackground(bool V) { FBackground = V; }
  bool HTMLTags() const { return FHTMLTags; }
  void SetHTMLTags(bool V) { FHTMLTags = V; }
  Integer Quality() const { return FQuality; }
  void SetQuality(Integer V) { FQuality = V; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& V) { FTitle = V; }
  const String& Author() const { return FAuthor; }
  void SetAuthor(const String& V) { FAuthor = V; }
  const String& Subject() const { return FSubject; }
  void SetSubject(const String& V) { FSubject = V; }
  const String& Keywords() const { return FKeywords; }
  void SetKeywords(const String& V) { FKeywords = V; }
  const String& Creator() const { return FCreator; }
  void SetCreator(const String& V) { FCreator = V; }
  const String& Producer() const { return FProducer; }
  void SetProducer(const String& V) { FProducer = V; }
  const AnsiString& UserPassword() const { return FUserPassword; }
  void SetUserPassword(const AnsiString& V) { FUserPassword = V; }
  const AnsiString& OwnerPassword() const { return FOwnerPassword; }
  void SetOwnerPassword(const AnsiString& V) { FOwnerPassword = V; }
  TfrxPDFEncBits ProtectionFlags() const { return FProtectionFlags; }
  // Stores the set and recomputes the permission value.
  void SetProtectionFlags(TfrxPDFEncBits V);
  bool HideToolbar() const { return FHideToolbar; }
  void SetHideToolbar(bool V) { FHideToolbar = V; }
  bool HideMenubar() const { return FHideMenubar; }
  void SetHideMenubar(bool V) { FHideMenubar = V; }
  bool HideWindowUI() const { return FHideWindowUI; }
  void SetHideWindowUI(bool V) { FHideWindowUI = V; }
  bool FitWindow() const { return FFitWindow; }
  void SetFitWindow(bool V) { FFitWindow = V; }
  bool CenterWindow() const { return FCenterWindow; }
  void SetCenterWindow(bool V) { FCenterWindow = V; }
  bool PrintScaling() const { return FPrintScaling; }
  void SetPrintScaling(bool V) { FPrintScaling = V; }

  // State of a run (tests read it).
  bool Protection() const { return FProtection; }
  Integer EncBits() const { return FEncBits; }
  const AnsiString& FileID() const { return FFileID; }
  const AnsiString& EncKey() const { return FEncKey; }

  // The PDF colour text of Color ("0 0 0", "1 1 1", else red, green and blue / 255), the last
  // one kept.
  std::string GetPDFColor(TColor Color);
  // Writes one view into the current page (called by ExportObject).
  void ExportViewObject(TfrxView* Obj);

  // Class-name test hook: a view of class "TfrxBarCodeView" is rendered at scale 2.
  static constexpr const char16_t* BarCodeClassName = u"TfrxBarCodeView";

 protected:
  // Output.
  Int64 Position() const { return FWritten + Int64(FBuf.size()); }
  void Write(std::string_view S);
  void WriteLn(std::string_view S);
  void Flush();
  // A new object number, its entry the current position.
  Integer NewObject();
  // A number whose object is written later (its entry is corrected then).
  Integer ReserveObject();
  // Corrects the entry of N to the current position and writes "N 0 obj".
  void BeginObject(Integer N);
  // A text string (information entries, outline titles) of object ObjNo.
  std::string TextString(const String& S, Integer ObjNo) const;
  // A literal string of bytes (encrypted with ObjNo's key when protected), with parentheses.
  std::string LiteralString(const AnsiString& Bytes, Integer ObjNo) const;
  // Data is encrypted in place when the document is protected.
  void WriteStreamObject(Integer N, const std::string& Dict, std::string& Data);
  void WriteOutline();
  // The position among the exported pages of prepared page Page, -1 when it was not exported.
  Integer ExportedPosition(Integer Page) const;
  void Abandon();
  bool ExportFailed() const;

  // Page content.
  // Appends one operator line. A line that sets the stroke or fill colour, the line width or
  // the dash pattern to the value already in force is left out ("q" and "Q" save and restore
  // what is in force), which keeps pages of many framed objects small.
  void Out(std::string_view S);
  struct TGState {
    std::string Stroke, Fill, Width, Dash;
  };
  TGState FGState;
  // Pictures encoded during this export, by their pixels: a picture drawn again (on any
  // page) is not encoded again. The JPEG encoder is deterministic, so the bytes are the same.
  struct TEncoded {
    size_t Key = 0;
    Integer Width = 0, Height = 0, Quality = 0;
    std::string Pixels, Jpeg;
    Integer JpegWidth = 0, JpegHeight = 0;
    std::array<Byte, 16> Hash{};
  };
  std::vector<TEncoded> FEncoded;
  size_t FEncodedBytes = 0;
  // Picture views already drawn, by everything their drawing depends on (the picture's pixels
  // and the view's parameters): the digest of the picture object they gave.
  struct TDrawnKeyHash {
    size_t operator()(const std::string& Key) const;
  };
  std::unordered_map<std::string, std::array<Byte, 16>, TDrawnKeyHash> FDrawn;
  // The key of the picture view being written, kept for its room.
  std::string FPictureKey;
  size_t FDrawnBytes = 0;
  std::vector<TGState> FGStack;
  std::string X(Extended x) const;
  std::string Y(Extended y) const;
  // Appends X(x), a space and Y(y) to S.
  void AppendXY(std::string& S, Extended x, Extended y) const;
  // The dash pattern line; the last one made for each style is kept, as frames repeat it
  // side after side and object after object.
  const std::string& DashPattern(TfrxFrameStyle Style, Extended Width) const;
  struct TDashLine {
    bool Valid = false;
    TfrxFrameStyle Style = fsSolid;
    Extended Width = 0;
    std::string Line;
  };
  mutable std::array<TDashLine, 8> FDashLines;
  // GetPDFColor's text without a copy (valid until the next colour is asked for).
  const std::string& ColorText(TColor Color);
  // The operator line being built, kept for its capacity.
  std::string FLine;
  void WritePageBackground(TfrxReportPage* Page);
  void AddLink(TfrxView* Obj);
  // The view's frame, or for a view that never made its own, a shared frame of the default
  // values (a view makes its frame when first asked for it).
  static const TfrxFrame* FrameOf(const TfrxView* Obj);
  void WriteFrame(TfrxView* Obj);
  void WriteLine(TfrxCustomLineView* Obj);
  // Strokes one segment from (x1, y1) to (x2, y2) in report units with the given pen width:
  // the width, the path and "S" (colour and dash pattern are set by the caller).
  void WriteSegment(Extended Width, Extended x1, Extended y1, Extended x2, Extended y2);
  void WriteArrow(TfrxCustomLineView* Obj, double tx, double ty, double ox, double oy);
  void WriteShape(TfrxShapeView* Obj);
  void WriteCheckBox(TfrxCheckBoxView* Obj);
  void WritePicture(TfrxView* Obj);
  // Draws picture object Index (of FXObjects) over the view's bounds.
  void PlacePicture(TfrxView* Obj, Integer Index, Extended W, Extended H, Extended Dx, Extended Dy);
  void WriteTextView(TfrxCustomMemoView* Obj);
  // The text lines and fonts of a text view (steps after its box; written by the font code).
  virtual void WriteTextLines(TfrxCustomMemoView* Obj, Extended LineHeight);
  // The document font of a report font: found by face name and style (style not compared for
  // the simulated faces), else made, named "/F" and its index, and added to the page fonts.
  TfrxPDFFont* FindFont(TFont* Font);
  // The same for a face name and the style of Like (the fallback faces of a line).
  TfrxPDFFont* FindFallbackFont(TfrxPDFFont* Like, const String& Family);
  // One shaped line cut into runs by face, in visual order.
  struct TGlyphRun {
    TfrxPDFFont* Font = nullptr;
    std::string Hex;  // four upper-case hex digits per glyph
    Integer Width = 0;  // 1/1000 em
  };
  std::vector<TGlyphRun> ShapeLine(TfrxPDFFont* Font, const String& Line, bool Rtl);
  // ShapeLine's glyph codes of the run being built, kept for its room.
  std::string FHex;
  // The font objects (at Finish).
  void WriteFonts();
  void WriteFont(TfrxPDFFont* Font);

  bool FCompressed = true;
  bool FEmbedded = false;
  bool FEmbedProt = true;
  bool FOpenAfterExport = false;
  bool FPrintOptimized = false;
  bool FOutline = false;
  bool FBackground = false;
  bool FHTMLTags = true;
  Integer FQuality = 95;
  String FTitle, FAuthor, FSubject, FKeywords, FCreator, FProducer;
  AnsiString FUserPassword, FOwnerPassword;
  TfrxPDFEncBits FProtectionFlags;
  bool FHideToolbar = false, FHideMenubar = false, FHideWindowUI = false, FFitWindow = false,
       FCenterWindow = false, FPrintScaling = false;

  // Working state.
  TStream* pdf = nullptr;
  // The file being written (whole or not at all), when there is no caller's stream.
  std::unique_ptr<TWholeFileStream> FOwnStream;
  std::string FBuf;
  Int64 FWritten = 0;
  std::vector<Int64> FXRef;
  std::vector<Integer> FPagesRef;
  std::vector<TfrxPDFPage> FPages;
  std::vector<Integer> FExportedIndex;  // prepared page index -> position, -1 when not exported
  std::vector<char> FSelected;                          // empty: all pages
  Integer FTotalPages = 0;
  std::vector<std::unique_ptr<TfrxPDFFont>> FFonts;
  std::vector<TfrxPDFFont*> FPageFonts;
  std::vector<std::unique_ptr<TfrxPDFAnnot>> FAnnots;
  std::string FPageAnnots;
  std::string FContent;
  // The page contents' deflater, made once per export object and reset for every page,
  // and the buffer it deflates into.
  struct TDeflater;
  std::unique_ptr<TDeflater> FDeflater;
  std::string FDeflated;
  bool FPageOpen = false;
  std::vector<TfrxPDFXObject> FXObjects;
  std::vector<Integer> FUsedXObjects;
  // Every picture object written, by the MD5 digest of its JPEG: a picture drawn again, on
  // the same page or a later one, is the object written the first time.
  std::map<std::array<Byte, 16>, Integer> FXObjectByHash;
  Extended FWidth = 0, FHeight = 0, FMarginLeft = 0, FMarginTop = 0;
  Integer FPagesNumber = 1;
  Integer FOutlineRoot = 0;
  Int64 FStartXRef = 0;
  bool FProtection = false;
  AnsiString FEncKey, FOPass, FUPass, FFileID;
  Integer FEncBits = -4;
  TfrxCustomOutline* FPreviewOutline = nullptr;
  TColor FLastColor = clNone;
  std::string FLastColorResult;
  bool FStarted = false;
  bool FFailed = false;
};

// The options dialog of the PDF export.
class TfrxPDFExportDialog : public TForm {
  FENWIC_CLASS(TfrxPDFExportDialog, TForm)
 public:
  explicit TfrxPDFExportDialog(TComponent* AOwner);

  TPageControl* PageControl1;
  TTabSheet* ExportPage;
  TTabSheet* InfoPage;
  TTabSheet* SecurityPage;
  TTabSheet* ViewerPage;
  TButton* OkB;
  TButton* CancelB;
  TfrxPageRangeGroup Range;
  TGroupBox* GroupQuality;
  TCheckBox* CompressedCB;
  TCheckBox* EmbeddedCB;
  TCheckBox* PrintOptCB;
  TCheckBox* OutlineCB;
  TCheckBox* BackgrCB;
  TLabel* Label2;
  TEdit* Quality;
  TCheckBox* OpenCB;
  TGroupBox* DocInfoGB;
  TLabel *TitleL, *AuthorL, *SubjectL, *KeywordsL, *CreatorL, *ProducerL;
  TEdit *TitleE, *AuthorE, *SubjectE, *KeywordsE, *CreatorE, *ProducerE;
  TGroupBox* SecGB;
  TLabel *OwnPassL, *UserPassL;
  TEdit *OwnPassE, *UserPassE;
  TGroupBox* PermGB;
  TCheckBox *PrintCB, *ModCB, *CopyCB, *AnnotCB;
  TGroupBox* ViewerGB;
  TCheckBox *HideToolbarCB, *HideMenubarCB, *HideWindowUICB, *FitWindowCB, *CenterWindowCB, *PrintScalingCB;
  TSaveDialog* SaveDialog1;

  // Every control except the quality edit from the export's options.
  void Load(TfrxPDFExport* Filter);
  // The passwords as the export stores them; a password the ANSI code page cannot hold fails
  // with its message (the dialog stays open).
  bool PasswordsValid(String& Message) const;
  // With "Pages" chosen, the page list must read as page numbers and ranges; otherwise the
  // error and the list's rule make Message (the dialog stays open, nothing is stored).
  bool PageNumbersValid(String& Message) const;
};
