#pragma once
// Report pages: paper, margins, columns, bins, duplex, the back picture and the flags that
// steer the engine (frxClass_page.cpp).
#include "report/model/frxClass_dialog.h"
#include "report/model/frxClass_band.h"

// ---------------------------------------------------------------------------------------
// Report pages (frxClass_page.cpp)

FENWIC_ENUM(TfrxDuplexMode, dmNone, dmVertical, dmHorizontal, dmSimplex);

using TfrxBandClass = TClass;

// A printable page: paper and margins in millimetres, orientation, page columns, bins,
// duplex, a back picture with the page's colour and frame, designer guides and the flags
// that steer the engine. Its children are bands.
class TfrxReportPage : public TfrxPage {
  FENWIC_CLASS(TfrxReportPage, TfrxPage)
 public:
  // A4 portrait (paper 9 of the standard table), margins 0.
  explicit TfrxReportPage(TComponent* AOwner);
  // Frees what the page owns and clears the embedding subreport's Page.
  ~TfrxReportPage() override;

  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // 10 mm margins; paper, size and orientation from the current printer; the size update.
  virtual void SetDefaults();
  // Paper writes (see the notes in frxClass_page.cpp on loading).
  virtual void SetPaperHeight(Extended Value);
  virtual void SetPaperWidth(Extended Value);
  virtual void SetPaperSize(Integer Value);
  // Sets paper number, width and height at once and updates the size.
  void SetSizeAndDimensions(Integer ASize, Extended AWidth, Extended AHeight);
  // Runs the size update postponed while the page was being loaded.
  void Loaded() override;
  // The back picture sized to the printable area and drawn there.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  void AlignChildren() override;
  // The first direct child of that band class (or a descendant class); nil.
  TfrxBand* FindBand(TfrxBandClass Band) const;
  bool IsSubReport() const { return FSubReport != nullptr; }
  void ClearGuides();

  TfrxPictureView* BackPictureView() const { return FBackPicture.get(); }
  TPicture* BackPicture() const { return FBackPicture->Picture(); }
  void SetBackPicture(TPicture* V) { FBackPicture->SetPicture(V); }
  TColor Color() const { return FBackPicture->Color(); }
  void SetColor(TColor V) { FBackPicture->SetColor(V); }
  TfrxFrame* Frame() const { return FBackPicture->Frame(); }
  void SetFrame(TfrxFrame* V) { FBackPicture->SetFrame(V); }
  Integer Bin() const { return FBin; }
  void SetBin(Integer V) { FBin = V; }
  Integer BinOtherPages() const { return FBinOtherPages; }
  void SetBinOtherPages(Integer V) { FBinOtherPages = V; }
  Extended BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(Extended V);
  Integer Columns() const { return FColumns; }
  // Above 1000 raises the invalid-property-value error and keeps the old value.
  void SetColumns(Integer Value);
  Extended ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(Extended V);
  TStrings* ColumnPositions() const { return FColumnPositions.get(); }
  void SetColumnPositions(TStrings* V) { FColumnPositions->Assign(V); }
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  TfrxDuplexMode Duplex() const { return FDuplex; }
  void SetDuplex(TfrxDuplexMode V) { FDuplex = V; }
  bool EndlessHeight() const { return FEndlessHeight; }
  void SetEndlessHeight(bool V) { FEndlessHeight = V; }
  bool EndlessWidth() const { return FEndlessWidth; }
  void SetEndlessWidth(bool V) { FEndlessWidth = V; }
  TStrings* HGuides() const { return FHGuides.get(); }
  void SetHGuides(TStrings* V) { FHGuides->Assign(V); }
  bool LargeDesignHeight() const { return FLargeDesignHeight; }
  void SetLargeDesignHeight(bool V) { FLargeDesignHeight = V; }
  Extended LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(Extended V);
  bool MirrorMargins() const { return FMirrorMargins; }
  void SetMirrorMargins(bool V) { FMirrorMargins = V; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  // Swaps the paper and turns the margins by a quarter (only stored while loading).
  void SetOrientation(TPrinterOrientation Value);
  const String& OutlineText() const { return FOutlineText; }
  void SetOutlineText(const String& V) { FOutlineText = V; }
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool V) { FPrintIfEmpty = V; }
  bool PrintOnPreviousPage() const { return FPrintOnPreviousPage; }
  void SetPrintOnPreviousPage(bool V) { FPrintOnPreviousPage = V; }
  bool ResetPageNumbers() const { return FResetPageNumbers; }
  void SetResetPageNumbers(bool V) { FResetPageNumbers = V; }
  Extended RightMargin() const { return FRightMargin; }
  void SetRightMargin(Extended V);
  TfrxSubreport* SubReport() const { return FSubReport; }
  bool TitleBeforeHeader() const { return FTitleBeforeHeader; }
  void SetTitleBeforeHeader(bool V) { FTitleBeforeHeader = V; }
  Extended TopMargin() const { return FTopMargin; }
  void SetTopMargin(Extended V);
  TStrings* VGuides() const { return FVGuides.get(); }
  void SetVGuides(TStrings* V) { FVGuides->Assign(V); }
  const String& OnAfterPrint() const { return FOnAfterPrint; }
  void SetOnAfterPrint(const String& V) { FOnAfterPrint = V; }
  const String& OnBeforePrint() const { return FOnBeforePrint; }
  void SetOnBeforePrint(const String& V) { FOnBeforePrint = V; }
  const String& OnManualBuild() const { return FOnManualBuild; }
  void SetOnManualBuild(const String& V) { FOnManualBuild = V; }
  bool BackPictureVisible() const { return FBackPictureVisible; }
  void SetBackPictureVisible(bool V) { FBackPictureVisible = V; }
  bool BackPicturePrintable() const { return FBackPicturePrintable; }
  void SetBackPicturePrintable(bool V) { FBackPicturePrintable = V; }
  Integer PageCount() const { return FPageCount; }
  // Values below 1 are ignored.
  void SetPageCount(Integer Value) {
    if (Value >= 1) FPageCount = Value;
  }
  Extended PaperHeight() const { return FPaperHeight; }
  Integer PaperSize() const { return FPaperSize; }
  Extended PaperWidth() const { return FPaperWidth; }

  // Engine state: the page's horizontal and vertical bands.
  std::unique_ptr<TList> FSubBands;
  std::unique_ptr<TList> FVSubBands;

 protected:
  friend class TfrxSubreport;
  // Width and Height from the paper size (fr01cm units to the millimetre); postponed
  // while the page is being loaded.
  void UpdateDimensions();
  // The same, whether or not the page is being loaded.
  void ApplyDimensions();

  std::unique_ptr<TfrxPictureView> FBackPicture;
  Integer FBin = 7;
  Integer FBinOtherPages = 7;
  Extended FBottomMargin = 0;
  Integer FColumns = 0;
  Extended FColumnWidth = 0;
  std::unique_ptr<TStringList> FColumnPositions;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  TfrxDuplexMode FDuplex = dmNone;
  bool FEndlessHeight = false;
  bool FEndlessWidth = false;
  std::unique_ptr<TStringList> FHGuides;
  bool FLargeDesignHeight = false;
  Extended FLeftMargin = 0;
  bool FMirrorMargins = false;
  TPrinterOrientation FOrientation = poPortrait;
  String FOutlineText;
  bool FPrintIfEmpty = true;
  bool FPrintOnPreviousPage = false;
  bool FResetPageNumbers = false;
  Extended FRightMargin = 0;
  TfrxSubreport* FSubReport = nullptr;
  bool FTitleBeforeHeader = true;
  Extended FTopMargin = 0;
  std::unique_ptr<TStringList> FVGuides;
  String FOnAfterPrint, FOnBeforePrint, FOnManualBuild;
  bool FBackPictureVisible = true;
  bool FBackPicturePrintable = true;
  Integer FPageCount = 1;
  Extended FPaperHeight = 0;
  Integer FPaperSize = 0;
  Extended FPaperWidth = 0;
};
