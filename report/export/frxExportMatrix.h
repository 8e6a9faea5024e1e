#pragma once
// The export matrix: the cell grid that the table-like exports (HTML, RTF, spreadsheet,
// OpenDocument) fill from prepared pages. It collects the absolutely placed views of every
// exported page, turns every distinct left/right edge into a column boundary and every
// distinct top/bottom edge into a row boundary, records which object covers which cell, cuts
// objects that later objects partly cover into fragments, and de-duplicates the objects'
// visual attributes into a list of styles.
//
// The implementation is split by topic: frxExportMatrix.cpp (the objects, styles, queries and
// pages), frxExportMatrix_add.cpp (taking views: AddObject and its kinds of views) and
// frxExportMatrix_layout.cpp (Prepare: boundaries, spans, cells, fragments and frames).
//
// All coordinates are report units (pixels at 96 dpi) held as Extended.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printers.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "report/model/frxClass.h"
#include "report/model/frxUnicodeUtils.h"

class TfrxProgress;
class TfrxIEMObject;

// The number of set bits of every byte value.
inline constexpr std::array<Byte, 256> frxBitCountTable = [] {
  std::array<Byte, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    Byte n = 0;
    for (unsigned v = b; v; v >>= 1) n += v & 1;
    t[b] = n;
  }
  return t;
}();

// The visual attributes of one object as the exports write them. Styles are shared: the
// matrix keeps each distinct one once (FindOrAddStyle).
class TfrxIEMStyle : public TObject {
  FENWIC_CLASS(TfrxIEMStyle, TObject)
 public:
  TfrxIEMStyle();
  ~TfrxIEMStyle() override;
  // Copies every field (the font and the display format by content).
  void Assign(const TfrxIEMStyle* Style);

  std::unique_ptr<TFont> Font;
  Extended LineSpacing = 0;
  TfrxVAlign VAlign = vaTop;
  TfrxHAlign HAlign = haLeft;
  TfrxFrameTypes FrameTyp;
  float FrameWidth = 0;
  TColor FrameColor = 0;
  TfrxFrameStyle FrameStyle = fsSolid;
  // The fill; clNone is transparent.
  TColor Color = 0;
  Integer Rotation = 0;
  TBrushStyle BrushStyle = bsSolid;
  Extended ParagraphGap = 0, GapX = 0, GapY = 0, CharSpacing = 0;
  bool WordBreak = false;
  Integer Charset = 0;
  std::unique_ptr<TfrxFormat> FDisplayFormat;
  bool WordWrap = false;

  TfrxFormat* DisplayFormat() const { return FDisplayFormat.get(); }
  // Copies the format.
  void SetDisplayFormat(const TfrxFormat* Value);
};

// One object as the exports see it: its text or picture, its place and its style.
class TfrxIEMObject : public TObject {
  FENWIC_CLASS(TfrxIEMObject, TObject)
 public:
  TfrxIEMObject();
  ~TfrxIEMObject() override;

  TfrxWideStrings* Memo() const;
  // Copies the lines.
  void SetMemo(const TStrings* Value);
  // Whether the object has text lines (without making the list).
  bool HasMemoLines() const;
  // The lines as views into the object's packed text, without making the list (valid until
  // the lines change). False once the list exists: Memo() then holds the lines.
  bool PeekMemoLines(std::vector<StringView>& Lines) const;
  // Moves the lines to To (whose own lines are replaced); this object is left without any.
  void MoveMemoTo(TfrxIEMObject* To);
  const String& URL() const { return FURL; }
  void SetURL(const String& V) { FURL = V; }
  Integer StyleIndex() const { return FStyleIndex; }
  void SetStyleIndex(Integer V) { FStyleIndex = V; }
  TfrxIEMStyle* Style() const { return FStyle; }
  void SetStyle(TfrxIEMStyle* V) { FStyle = V; }
  bool IsText() const { return FIsText; }
  void SetIsText(bool V) { FIsText = V; }
  bool IsRichText() const { return FIsRichText; }
  void SetIsRichText(bool V) { FIsRichText = V; }
  bool IsDialogObject() const { return FIsDialogObject; }
  void SetIsDialogObject(bool V) { FIsDialogObject = V; }
  Extended Left() const { return FLeft; }
  void SetLeft(Extended V) { FLeft = V; }
  Extended Top() const { return FTop; }
  void SetTop(Extended V) { FTop = V; }
  Extended Width() const { return FWidth; }
  void SetWidth(Extended V) { FWidth = V; }
  Extended Height() const { return FHeight; }
  void SetHeight(Extended V) { FHeight = V; }
  // The drawn picture of a non-text object (owned), or nil.
  TBitmap* Image() const { return FImage.get(); }
  // Takes ownership of V (the previous picture is freed).
  void SetImage(TBitmap* V);
  // Hands the picture over to the caller; the object is left without one.
  TBitmap* ReleaseImage() { return FImage.release(); }
  // The object a fragment was cut from, or nil.
  TfrxIEMObject* Parent() const { return FParent; }
  void SetParent(TfrxIEMObject* V) { FParent = V; }
  Integer Counter() const { return FCounter; }
  void SetCounter(Integer V) { FCounter = V; }
  TObject* Link() const { return FLink; }
  void SetLink(TObject* V) { FLink = V; }
  bool RTL() const { return FRTL; }
  void SetRTL(bool V) { FRTL = V; }
  const String& Anchor() const { return FAnchor; }
  void SetAnchor(const String& V) { FAnchor = V; }
  bool Cached() const { return FCached; }
  void SetCached(bool V) { FCached = V; }
  bool Footer() const { return FFooter; }
  void SetFooter(bool V) { FFooter = V; }
  bool Header() const { return FHeader; }
  void SetHeader(bool V) { FHeader = V; }
  bool HTMLTags() const { return FHTMLTags; }
  void SetHTMLTags(bool V) { FHTMLTags = V; }
  const String& Name() const { return FName; }
  void SetName(const String& V) { FName = V; }
  // The number the text shows, when the text is exactly what the object's numeric display
  // format made of its value: that value (the spreadsheet exports write it as the cell's).
  bool HasNumber() const { return FHasNumber; }
  double Number() const { return FNumber; }
  void SetNumber(double V) {
    FNumber = V;
    FHasNumber = true;
  }
  void ClearNumber() { FHasNumber = false; }
  // The picture drawn as a metafile (with the matrix's EMFPictures); empty otherwise.
  TMetafile* Metafile() const;
  // Whether the metafile was ever asked for (it is made on first use).
  bool HasMetafile() const { return FMetafile != nullptr; }

 private:
  // The lines are kept packed in one string (each line as its length in two characters and
  // its characters) until the list is asked for: a list per object would cost several
  // allocations and more than twice the memory in a report of many thousand text objects.
  mutable std::unique_ptr<TfrxWideStrings> FMemo;
  mutable String FPackedMemo;
  String FURL;
  Integer FStyleIndex = 0;
  TfrxIEMStyle* FStyle = nullptr;
  bool FIsText = true;
  bool FIsRichText = false;
  bool FIsDialogObject = false;
  Extended FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  std::unique_ptr<TBitmap> FImage;
  TfrxIEMObject* FParent = nullptr;
  Integer FCounter = 0;
  TObject* FLink = nullptr;
  bool FRTL = false;
  String FAnchor;
  bool FCached = false, FFooter = false, FHeader = false;
  bool FHTMLTags = false;
  bool FHasNumber = false;
  double FNumber = 0;
  String FName;
  mutable std::unique_ptr<TMetafile> FMetafile;
};

// A placement entry: an object (owned) and the cells it covers.
struct TfrxIEMObjectList {
  std::unique_ptr<TfrxIEMObject> Obj;
  Integer x = 0, y = 0, dx = 0, dy = 0;
  // The object is known to occupy exactly its span.
  bool Exist = false;
};

// One column or row boundary.
struct TfrxIEMPos {
  Extended Value = 0;
};

// One exported page: where it ends and its geometry as the caller passed it.
struct TfrxIEMPage {
  Extended Value = 0;
  TPrinterOrientation Orientation = poPortrait;
  Extended Width = 0, Height = 0;
  Extended LeftMargin = 0, TopMargin = 0, BottomMargin = 0, RightMargin = 0;
  bool MirrorMargin = false;
  bool PrintOnPreviousPage = false;
  String PageName;
};

class TfrxIEMatrix : public TObject {
  FENWIC_CLASS(TfrxIEMatrix, TObject)
 public:
  // Both arguments are accepted for the exports' sake and not used: the matrix lives in
  // memory.
  TfrxIEMatrix(bool UseFileCache = false, const String& TempDir = String());
  ~TfrxIEMatrix() override;

  // Takes one view of the current page.
  void AddObject(TfrxView* Obj);
  // Takes a dialog control as a non-text object; other classes are ignored.
  void AddDialogObject(TfrxReportComponent* Obj);
  // Closes the page just fed: the next objects go below it. With MirrorMargins, an odd Index
  // stores the left and right margins swapped.
  void AddPage(TPrinterOrientation Orientation, Extended Width, Extended Height, Extended LeftMargin,
               Extended TopMargin, Extended RightMargin, Extended BottomMargin, bool MirrorMargins,
               Integer Index);
  void SetPageHeader(TfrxBand* Band) { FHeader = Band; }
  void SetPageFooter(TfrxBand* Band) { FFooter = Band; }
  // Builds the boundaries, spans, cells and fragments of what was taken.
  void Prepare();
  // Removes one row of the cell grid; ignored outside 0 .. Height - 1.
  void DeleteMatrixLine(Integer y);
  // Frees every object, style, boundary and page; the extents keep their values.
  void Clear();

  // Registers Style (owned by the matrix from now on) unless an equal one is listed, in
  // which case Style is freed; the index of the listed style.
  Integer FindOrAddStyle(TfrxIEMStyle* Style);
  // The character set of a font's face (cached per font name).
  Integer GetFontCharset(TFont* Font);

  // --- cells: -1, nil outside the grid or for an empty cell
  Integer GetCell(Integer x, Integer y) const;
  TfrxIEMObject* GetObject(Integer x, Integer y) const;
  TfrxIEMStyle* GetStyle(Integer x, Integer y) const;
  // Boundary values; an index outside the list raises EListError.
  Extended GetCellXPos(Integer x) const;
  Extended GetCellYPos(Integer y) const;
  Extended GetXPosById(Integer PosIndex) const { return GetCellXPos(PosIndex); }
  Extended GetYPosById(Integer PosIndex) const { return GetCellYPos(PosIndex); }

  // --- objects
  Integer GetObjectsCount() const { return static_cast<Integer>(FIEMObjectList.size()); }
  // Nil at or past the count; a negative index raises EListError.
  TfrxIEMObject* GetObjectById(Integer ObjIndex) const;
  void GetObjectPos(Integer ObjIndex, Integer& x, Integer& y, Integer& dx, Integer& dy) const;
  TfrxRect GetObjectBounds(const TfrxIEMObject* Obj) const;

  // --- styles
  Integer GetStylesCount() const { return static_cast<Integer>(FIEMStyleList.size()); }
  TfrxIEMStyle* GetStyleById(Integer StyleIndex) const;

  // --- pages: 0 (poPortrait, false, nil) at or past the count
  Integer GetPagesCount() const { return static_cast<Integer>(FPages.size()); }
  Extended GetPageBreak(Integer Page) const;
  Extended GetPageWidth(Integer Page) const;
  Extended GetPageHeight(Integer Page) const;
  Extended GetPageLMargin(Integer Page) const;
  Extended GetPageTMargin(Integer Page) const;
  Extended GetPageRMargin(Integer Page) const;
  Extended GetPageBMargin(Integer Page) const;
  TPrinterOrientation GetPageOrientation(Integer Page) const;
  bool GetPageMirrorMargin(Integer Page) const;
  TfrxIEMPage* GetIEPages(Integer Index) const;

  // --- properties
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  Extended MaxWidth() const { return FMaxWidth; }
  Extended MaxHeight() const { return FMaxHeight; }
  Extended MinLeft() const { return FMinLeft; }
  Extended MinTop() const { return FMinTop; }
  // The smallest left and top of the objects taken (0 before the first one).
  Extended Left() const { return FLeft; }
  Extended Top() const { return FTop; }
  Integer PagesCount() const { return GetPagesCount(); }
  Integer StylesCount() const { return GetStylesCount(); }
  Integer ObjectsCount() const { return GetObjectsCount(); }
  Extended DeltaY() const { return FDeltaY; }

  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool V) { FShowProgress = V; }
  Extended MaxCellHeight() const { return FMaxCellHeight; }
  void SetMaxCellHeight(Extended V) { FMaxCellHeight = V; }
  Extended MaxCellWidth() const { return FMaxCellWidth; }
  void SetMaxCellWidth(Extended V) { FMaxCellWidth = V; }
  Extended Inaccuracy() const { return FInaccuracy; }
  void SetInaccuracy(Extended V) { FInaccuracy = V; }
  bool RotatedAsImage() const { return FRotatedImage; }
  void SetRotatedAsImage(bool V) { FRotatedImage = V; }
  bool RichText() const { return FRichText; }
  void SetRichText(bool V) { FRichText = V; }
  bool PlainRich() const { return FPlainRich; }
  void SetPlainRich(bool V) { FPlainRich = V; }
  bool AreaFill() const { return FFillArea; }
  void SetAreaFill(bool V) { FFillArea = V; }
  bool CropAreaFill() const { return FCropFillArea; }
  void SetCropAreaFill(bool V) { FCropFillArea = V; }
  bool FramesOptimization() const { return FOptFrames; }
  void SetFramesOptimization(bool V) { FOptFrames = V; }
  bool DeleteHTMLTags() const { return FDeleteHTMLTags; }
  void SetDeleteHTMLTags(bool V) { FDeleteHTMLTags = V; }
  bool BackgroundImage() const { return FBackImage; }
  void SetBackgroundImage(bool V) { FBackImage = V; }
  bool Background() const { return FBackground; }
  void SetBackground(bool V) { FBackground = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  bool Printable() const { return FPrintable; }
  void SetPrintable(bool V) { FPrintable = V; }
  bool Images() const { return FImages; }
  void SetImages(bool V) { FImages = V; }
  bool WrapText() const { return FWrap; }
  void SetWrapText(bool V) { FWrap = V; }
  bool EmptyLines() const { return FEmptyLines; }
  void SetEmptyLines(bool V) { FEmptyLines = V; }
  bool BrushAsBitmap() const { return FBrushAsBitmap; }
  void SetBrushAsBitmap(bool V) { FBrushAsBitmap = V; }
  bool EMFPictures() const { return FEMFPictures; }
  void SetEMFPictures(bool V) { FEMFPictures = V; }
  bool DotMatrix() const { return FDotMatrix; }
  void SetDotMatrix(bool V) { FDotMatrix = V; }

  // Boundary de-duplication while adding: V is appended unless one of the last 100 entries
  // of the list equals it.
  static void AddPosition(std::vector<TfrxIEMPos>& List, Extended V);

  // The most boundaries one MaxCellHeight or MaxCellWidth cut may add, and the most cells
  // of a grid; past them Prepare raises instead of exhausting memory.
  static constexpr Int64 MaxCutBoundaries = 1000000;
  static constexpr Int64 MaxCells = Int64(1) << 31;

 protected:
  // Opens, advances and closes the progress window of Prepare.
  virtual void ProgressStart();
  virtual void ProgressTick();
  virtual void ProgressStop();

 private:
  // AddObject's pieces.
  bool SkipPageBackground(TfrxView* Obj) const;
  void AddShadowed(TfrxCustomMemoView* Memo);
  void AddRectangle(TfrxView* Obj);
  void AddPlainRich(TfrxView* Obj);
  Integer AddStyleOf(TfrxView* Obj, bool TextView);
  void TakeText(TfrxIEMObject* Item, TfrxCustomMemoView* Memo);
  void TakePicture(TfrxIEMObject* Item, TfrxView* Obj);
  void Place(std::unique_ptr<TfrxIEMObject> Item, bool UpdateLeftTop);
  bool IsTextView(TfrxView* Obj) const;
  // Prepare's pieces.
  void AddAreaFill();
  void SettleBoundaries(std::vector<TfrxIEMPos>& List, bool IsY);
  void ComputeSpans();
  void FillCells();
  void DeleteEmptyRows();
  void CutFragments();
  void OptimizeFrames();
  // The index of the first listed style equal to Style (whose hash is Hash), or -1.
  Integer FindStyle(const TfrxIEMStyle& Style, size_t Hash) const;
  // FindOrAddStyle of a copy of Style.
  Integer FindOrAddStyleCopy(const TfrxIEMStyle& Style);
  // A copy of Style with other frame sides, registered.
  Integer StyleWithSides(const TfrxIEMStyle* Style, TfrxFrameTypes Sides);
  Integer StyleWithColor(const TfrxIEMStyle* Style, TColor Color);
  Integer& Cell(Integer x, Integer y) { return FMatrix[size_t(x) + size_t(y) * size_t(FWidth)]; }
  Integer CellAt(Integer x, Integer y) const { return FMatrix[size_t(x) + size_t(y) * size_t(FWidth)]; }

  std::vector<TfrxIEMObjectList> FIEMObjectList;
  std::vector<std::unique_ptr<TfrxIEMStyle>> FIEMStyleList;
  std::vector<TfrxIEMPos> FXPos, FYPos;
  std::vector<std::unique_ptr<TfrxIEMPage>> FPages;
  Integer FWidth = 0, FHeight = 0;
  Extended FMaxWidth = 0, FMaxHeight = 0;
  Extended FMinLeft = 100000, FMinTop = 100000;
  std::vector<Integer> FMatrix;
  Extended FDeltaY = 0;
  bool FShowProgress = true;
  Extended FMaxCellHeight = 0, FMaxCellWidth = 0;
  Extended FInaccuracy = 0;
  std::unique_ptr<TfrxProgress> FProgress;
  bool FRotatedImage = false, FPlainRich = true, FRichText = false, FCropFillArea = false, FFillArea = false,
       FOptFrames = false;
  // The smallest left and top taken; the flags tell "not set yet" apart from a left of 0.
  Extended FLeft = 0, FTop = 0;
  bool FLeftSet = false, FTopSet = false;
  bool FDeleteHTMLTags = false, FBackImage = false, FBackground = false;
  TfrxReport* FReport = nullptr;
  bool FPrintable = true, FImages = true, FWrap = false, FEmptyLines = true;
  TfrxBand* FHeader = nullptr;
  TfrxBand* FFooter = nullptr;
  bool FBrushAsBitmap = true;
  // Font name -> character set.
  std::unordered_map<String, Integer> FFontList;
  bool FEMFPictures = false, FDotMatrix = false;
  // The listed styles by the hash of the fields FindOrAddStyle compares.
  std::unordered_multimap<size_t, Integer> FStyleIndex;
  // The style being built for a view, and the defaults it starts from.
  std::unique_ptr<TfrxIEMStyle> FScratchStyle, FBlankStyle;
};
