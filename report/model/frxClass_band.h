#pragma once
// Bands and subreports: the band base, data, header, footer and group bands, the plain band
// classes and the subreport view (frxClass_band.cpp).
#include "report/model/frxClass_view.h"

// ---------------------------------------------------------------------------------------
// Bands and subreports (frxClass_band.cpp)

class TfrxChild;
class TfrxUserDataSet;

class TfrxBand : public TfrxReportComponent {
  FENWIC_CLASS(TfrxBand, TfrxReportComponent)
 public:
  explicit TfrxBand(TComponent* AOwner);
  ~TfrxBand() override;
  // Bands have no look of their own.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override {}
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // On a dot-matrix page the position snaps to the character cells.
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetHeight(Extended Value) override;

  // The kind of band: the last index of the 18-entry table whose class the band belongs to;
  // 0 when none matches.
  Integer BandNumber() const;
  // The class name without "Tfrx" and "Band".
  String BandName() const;

  bool AllowSplit() const { return FAllowSplit; }
  void SetAllowSplit(bool V) { FAllowSplit = V; }
  TfrxChild* Child() const { return FChild; }
  // Refuses a chain of children that leads back to this band ("clCirRefNotAllow").
  void SetChild(TfrxChild* Value);
  bool KeepChild() const { return FKeepChild; }
  void SetKeepChild(bool V) { FKeepChild = V; }
  const String& OnAfterCalcHeight() const { return FOnAfterCalcHeight; }
  void SetOnAfterCalcHeight(const String& V) { FOnAfterCalcHeight = V; }
  const String& OutlineText() const { return FOutlineText; }
  void SetOutlineText(const String& V) { FOutlineText = V; }
  bool Overflow() const { return FOverflow; }
  void SetOverflow(bool V) { FOverflow = V; }
  bool StartNewPage() const { return FStartNewPage; }
  void SetStartNewPage(bool V) { FStartNewPage = V; }
  bool Stretched() const { return FStretched; }
  void SetStretched(bool V) { FStretched = V; }
  bool PrintChildIfInvisible() const { return FPrintChildIfInvisible; }
  void SetPrintChildIfInvisible(bool V) { FPrintChildIfInvisible = V; }
  bool Vertical() const { return FVertical; }
  void SetVertical(bool V) { FVertical = V; }

  // The band tree the engine arranges for a run (the data bands below, the header, the
  // footer and the chain of group headers) and the band's line counted through the run: the
  // aggregate list and the chart read them while a report is prepared. The rest of a band's
  // run state is the engine's own.
  std::unique_ptr<TList> FSubBands;
  TfrxBand* FHeader = nullptr;
  TfrxBand* FFooter = nullptr;
  TfrxBand* FGroup = nullptr;
  Integer FLineThrough = 0;

 protected:
  // Whether the band lies on a dot-matrix page.
  bool OnDotMatrixPage() const;
  bool FAllowSplit = false;
  TfrxChild* FChild = nullptr;
  bool FKeepChild = false;
  String FOnAfterCalcHeight;
  String FOutlineText;
  bool FOverflow = false;
  bool FStartNewPage = false;
  bool FStretched = false;
  bool FPrintChildIfInvisible = false;
  bool FVertical = false;
};

class TfrxDataBand : public TfrxBand {
  FENWIC_CLASS(TfrxDataBand, TfrxBand)
 public:
  explicit TfrxDataBand(TComponent* AOwner);
  ~TfrxDataBand() override;
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  Extended ColumnGap() const { return FColumnGap; }
  void SetColumnGap(Extended V);
  Extended ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(Extended V);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer V) { FColumns = V; }
  Integer CurColumn() const { return FCurColumn; }
  // Above Columns becomes 1; Left follows the column.
  void SetCurColumn(Integer Value);
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  bool FooterAfterEach() const { return FFooterAfterEach; }
  void SetFooterAfterEach(bool V) { FFooterAfterEach = V; }
  bool KeepFooter() const { return FKeepFooter; }
  void SetKeepFooter(bool V) { FKeepFooter = V; }
  bool KeepHeader() const { return FKeepHeader; }
  void SetKeepHeader(bool V) { FKeepHeader = V; }
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool V) { FKeepTogether = V; }
  bool PrintIfDetailEmpty() const { return FPrintIfDetailEmpty; }
  void SetPrintIfDetailEmpty(bool V) { FPrintIfDetailEmpty = V; }
  Integer RowCount() const { return FRowCount; }
  // Also the private dataset's RangeEndCount.
  void SetRowCount(Integer Value);
  const String& OnMasterDetail() const { return FOnMasterDetail; }
  void SetOnMasterDetail(const String& V) { FOnMasterDetail = V; }
  TfrxUserDataSet* VirtualDataSet() const { return FVirtualDataSet.get(); }

 protected:
  Extended FColumnGap = 0;
  Extended FColumnWidth = 0;
  Integer FColumns = 0;
  Integer FCurColumn = 0;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  bool FFooterAfterEach = false;
  bool FKeepFooter = false;
  bool FKeepHeader = false;
  bool FKeepTogether = false;
  bool FPrintIfDetailEmpty = false;
  Integer FRowCount = 0;
  String FOnMasterDetail;
  std::unique_ptr<TfrxUserDataSet> FVirtualDataSet;
};

#define FRX_BAND_CLASS(Name, Base)                          \
  class Name : public Base {                                \
    FENWIC_CLASS(Name, Base)                                \
   public:                                                  \
    explicit Name(TComponent* AOwner) : Base(AOwner) {}    \
  };

FRX_BAND_CLASS(TfrxMasterData, TfrxDataBand)
FRX_BAND_CLASS(TfrxDetailData, TfrxDataBand)
FRX_BAND_CLASS(TfrxSubdetailData, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand4, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand5, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand6, TfrxDataBand)
FRX_BAND_CLASS(TfrxFooter, TfrxBand)
FRX_BAND_CLASS(TfrxColumnHeader, TfrxBand)
FRX_BAND_CLASS(TfrxColumnFooter, TfrxBand)
FRX_BAND_CLASS(TfrxReportTitle, TfrxBand)
FRX_BAND_CLASS(TfrxReportSummary, TfrxBand)
FRX_BAND_CLASS(TfrxChild, TfrxBand)
// An invisible band: the engine's container of objects outside bands.
FRX_BAND_CLASS(TfrxNullBand, TfrxBand)
#undef FRX_BAND_CLASS

class TfrxHeader : public TfrxBand {
  FENWIC_CLASS(TfrxHeader, TfrxBand)
 public:
  explicit TfrxHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool ReprintOnNewPage() const { return FReprintOnNewPage; }
  void SetReprintOnNewPage(bool V) { FReprintOnNewPage = V; }

 protected:
  bool FReprintOnNewPage = false;
};

class TfrxPageHeader : public TfrxBand {
  FENWIC_CLASS(TfrxPageHeader, TfrxBand)
 public:
  explicit TfrxPageHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
  void SetPrintOnFirstPage(bool V) { FPrintOnFirstPage = V; }

 protected:
  bool FPrintOnFirstPage = true;
};

class TfrxPageFooter : public TfrxBand {
  FENWIC_CLASS(TfrxPageFooter, TfrxBand)
 public:
  explicit TfrxPageFooter(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
  void SetPrintOnFirstPage(bool V) { FPrintOnFirstPage = V; }
  bool PrintOnLastPage() const { return FPrintOnLastPage; }
  void SetPrintOnLastPage(bool V) { FPrintOnLastPage = V; }

 protected:
  bool FPrintOnFirstPage = true;
  bool FPrintOnLastPage = true;
};

class TfrxGroupHeader : public TfrxBand {
  FENWIC_CLASS(TfrxGroupHeader, TfrxBand)
 public:
  explicit TfrxGroupHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  // The common differences, then " DrillName" when DrillDown.
  String Diff(TfrxComponent* AComponent) override;
  const String& Condition() const { return FCondition; }
  void SetCondition(const String& V) { FCondition = V; }
  const String& DrillName() const { return FDrillName; }
  void SetDrillName(const String& V) { FDrillName = V; }
  bool DrillDown() const { return FDrillDown; }
  void SetDrillDown(bool V) { FDrillDown = V; }
  bool ExpandDrillDown() const { return FExpandDrillDown; }
  void SetExpandDrillDown(bool V) { FExpandDrillDown = V; }
  bool ShowFooterIfDrillDown() const { return FShowFooterIfDrillDown; }
  void SetShowFooterIfDrillDown(bool V) { FShowFooterIfDrillDown = V; }
  bool ShowChildIfDrillDown() const { return FShowChildIfDrillDown; }
  void SetShowChildIfDrillDown(bool V) { FShowChildIfDrillDown = V; }
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool V) { FKeepTogether = V; }
  bool ReprintOnNewPage() const { return FReprintOnNewPage; }
  void SetReprintOnNewPage(bool V) { FReprintOnNewPage = V; }
  bool ResetPageNumbers() const { return FResetPageNumbers; }
  void SetResetPageNumbers(bool V) { FResetPageNumbers = V; }

  // The value of Condition when the current group began, set by the engine during a run
  // (the chart labels a group's point with it).
  Variant FLastValue;

 protected:
  String FCondition, FDrillName;
  bool FDrillDown = false, FExpandDrillDown = false, FShowFooterIfDrillDown = false, FShowChildIfDrillDown = false;
  bool FKeepTogether = false, FReprintOnNewPage = false, FResetPageNumbers = false;
};

class TfrxGroupFooter : public TfrxBand {
  FENWIC_CLASS(TfrxGroupFooter, TfrxBand)
 public:
  explicit TfrxGroupFooter(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool HideIfSingleDataRecord() const { return FHideIfSingleDataRecord; }
  void SetHideIfSingleDataRecord(bool V) { FHideIfSingleDataRecord = V; }

 protected:
  bool FHideIfSingleDataRecord = false;
};

class TfrxOverlay : public TfrxBand {
  FENWIC_CLASS(TfrxOverlay, TfrxBand)
 public:
  explicit TfrxOverlay(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnTop() const { return FPrintOnTop; }
  void SetPrintOnTop(bool V) { FPrintOnTop = V; }

 protected:
  bool FPrintOnTop = false;
};

// A view that embeds another report page; the engine prints that page's bands at its place.
class TfrxSubreport : public TfrxView {
  FENWIC_CLASS(TfrxSubreport, TfrxView)
 public:
  explicit TfrxSubreport(TComponent* AOwner);
  // Clears the page's back-link.
  ~TfrxSubreport() override;
  // The view, then the name at (FX + 2, FY + 2) in the object's font.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TfrxReportPage* Page() const { return FPage; }
  // Also sets the page's SubReport back-link (and clears the old page's).
  void SetPage(TfrxReportPage* Value);
  bool PrintOnParent() const { return FPrintOnParent; }
  void SetPrintOnParent(bool V) { FPrintOnParent = V; }

 protected:
  TfrxReportPage* FPage = nullptr;
  bool FPrintOnParent = false;
};
