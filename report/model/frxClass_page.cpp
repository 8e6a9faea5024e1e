// Report pages: paper size and orientation in millimetres, margins, page columns, the back
// picture, guides, the dataset the page repeats over, and the alignment of its bands.
//
// Loading: properties arrive in declaration order, so a landscape page would see its
// Orientation turn margins that were already read, and a PaperWidth after PaperSize would
// force the custom size 256. While the page is being loaded (the template reader, Assign)
// Orientation therefore only stores its value, PaperWidth and PaperHeight store theirs
// without forcing 256, PaperSize still takes its table size (turned for the orientation
// already read), and the size in report units is computed once in Loaded.
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_bulk.h"
#include "report/model/frxRes.h"

// Loading follows the order of these lines. Orientation stands before the paper properties, so
// SetPaperSize can turn the table size: for landscape A4, PaperHeight stores 210, PaperSize 9 sets
// 297 x 210, and PaperWidth stores 297 again. The Default values equal what a new page starts
// with, so change both together.
FENWIC_PUBLISHED(TfrxReportPage, TfrxPage) {
  using R = TfrxReportPage;
  P.Prop(u"Bin", &R::Bin, &R::SetBin).Default(7);
  P.Prop(u"BinOtherPages", &R::BinOtherPages, &R::SetBinOtherPages).Default(7);
  P.Prop(u"BottomMargin", &R::BottomMargin, &R::SetBottomMargin);
  // SetColumns clears the positions and computes a width, and during loading it does so before the
  // left and right margins are read. ColumnWidth and ColumnPositions must stay below it, so that
  // their stored values replace these provisional ones.
  P.Prop(u"Columns", &R::Columns, &R::SetColumns).Default(0);
  P.Prop(u"ColumnWidth", &R::ColumnWidth, &R::SetColumnWidth);
  P.Prop(u"ColumnPositions", &R::ColumnPositions, &R::SetColumnPositions);
  P.Prop(u"DataSet", &R::DataSet, &R::SetDataSet);
  P.Prop(u"DataSetName", &R::DataSetName, &R::SetDataSetName);
  P.Prop(u"Duplex", &R::Duplex, &R::SetDuplex).Default(dmNone);
  P.Prop(u"EndlessHeight", &R::EndlessHeight, &R::SetEndlessHeight).Default(false);
  P.Prop(u"EndlessWidth", &R::EndlessWidth, &R::SetEndlessWidth).Default(false);
  P.Prop(u"HGuides", &R::HGuides, &R::SetHGuides);
  P.Prop(u"LargeDesignHeight", &R::LargeDesignHeight, &R::SetLargeDesignHeight).Default(false);
  P.Prop(u"LeftMargin", &R::LeftMargin, &R::SetLeftMargin);
  P.Prop(u"MirrorMargins", &R::MirrorMargins, &R::SetMirrorMargins).Default(false);
  P.Prop(u"Orientation", &R::Orientation, &R::SetOrientation).Default(poPortrait);
  P.Prop(u"OutlineText", &R::OutlineText, &R::SetOutlineText);
  P.Prop(u"PrintIfEmpty", &R::PrintIfEmpty, &R::SetPrintIfEmpty).Default(true);
  P.Prop(u"PrintOnPreviousPage", &R::PrintOnPreviousPage, &R::SetPrintOnPreviousPage).Default(false);
  P.Prop(u"ResetPageNumbers", &R::ResetPageNumbers, &R::SetResetPageNumbers).Default(false);
  P.Prop(u"RightMargin", &R::RightMargin, &R::SetRightMargin);
  P.Prop(u"TitleBeforeHeader", &R::TitleBeforeHeader, &R::SetTitleBeforeHeader).Default(true);
  P.Prop(u"TopMargin", &R::TopMargin, &R::SetTopMargin);
  P.Prop(u"VGuides", &R::VGuides, &R::SetVGuides);
  P.Prop(u"OnAfterPrint", &R::OnAfterPrint, &R::SetOnAfterPrint).Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnBeforePrint", &R::OnBeforePrint, &R::SetOnBeforePrint).Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnManualBuild", &R::OnManualBuild, &R::SetOnManualBuild).Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"BackPictureVisible", &R::BackPictureVisible, &R::SetBackPictureVisible).Default(true);
  P.Prop(u"BackPicturePrintable", &R::BackPicturePrintable, &R::SetBackPicturePrintable).Default(true);
  P.Prop(u"PageCount", &R::PageCount, &R::SetPageCount).Default(1);
  P.Prop(u"PaperHeight", &R::PaperHeight, &R::SetPaperHeight);
  P.Prop(u"PaperSize", &R::PaperSize, &R::SetPaperSize);
  P.Prop(u"PaperWidth", &R::PaperWidth, &R::SetPaperWidth);
  P.Prop(u"BackPicture", &R::BackPicture, &R::SetBackPicture);
  P.Prop(u"Color", &R::Color, &R::SetColor).Type(TypeInfo_TColor()).Default(clNone);
  P.Prop(u"Frame", &R::Frame, &R::SetFrame);
}

TfrxReportPage::TfrxReportPage(TComponent* AOwner) : TfrxPage(AOwner) {
  FBackPicture = std::make_unique<TfrxPictureView>(nullptr);
  // A new picture view is white, while the page's Color, which is kept in this view, must start at
  // clNone to agree with its declared default.
  FBackPicture->SetColor(clNone);
  FBackPicture->SetKeepAspectRatio(false);
  FColumnPositions = std::make_unique<TStringList>();
  FHGuides = std::make_unique<TStringList>();
  FVGuides = std::make_unique<TStringList>();
  FSubBands = std::make_unique<TList>();
  FVSubBands = std::make_unique<TList>();
  SetBaseName(u"Page");
  SetPaperSize(9);
}

// The two pointers are tested before they are used, since calling SetPage or
// RemoveFreeNotification on an object already freed would touch dead memory. SetDataSet(nullptr)
// then withdraws the page from the dataset's notification list.
TfrxReportPage::~TfrxReportPage() {
  // Objects freed with this page may already be gone (frxDropInBulk).
  if (FSubReport && frxDropInBulk(this, FSubReport)) FSubReport = nullptr;
  if (FDataSet && frxDropInBulk(this, FDataSet)) FDataSet = nullptr;
  if (FSubReport) FSubReport->SetPage(nullptr);
  SetDataSet(nullptr);
}

String TfrxReportPage::GetDescription() const { return GetResourceTable()->Get(u"obRepPage"); }

// The fields are written directly. SetPaperWidth and SetPaperHeight would turn the paper number
// into 256, and SetOrientation would swap a size that already comes with the default orientation.
void TfrxReportPage::SetDefaults() {
  FLeftMargin = 10;
  FRightMargin = 10;
  FTopMargin = 10;
  FBottomMargin = 10;
  FPaperSize = frxDefPaper();
  FPaperWidth = frxDefPaperWidth();
  FPaperHeight = frxDefPaperHeight();
  FOrientation = frxDefOrientation();
  UpdateDimensions();
}

void TfrxReportPage::UpdateDimensions() {
  if (!IsLoading()) ApplyDimensions();
}

// Gives the page its full paper size, margins included. AlignChildren replaces this for a while
// with the printable area.
void TfrxReportPage::ApplyDimensions() {
  SetWidth(frxRound(FPaperWidth * fr01cm));
  SetHeight(frxRound(FPaperHeight * fr01cm));
}

void TfrxReportPage::Loaded() {
  TfrxPage::Loaded();
  // ApplyDimensions is called instead of UpdateDimensions, so the size is computed even if
  // IsLoading still answers true here.
  ApplyDimensions();
}

void TfrxReportPage::SetPaperWidth(Extended Value) {
  frxCheckFinite(Value);
  FPaperWidth = RoundTo8Digits(Value);
  // Once one side is edited by hand, the paper number no longer vouches for the size, so it
  // becomes the custom 256.
  if (!IsLoading()) FPaperSize = 256;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(Extended Value) {
  frxCheckFinite(Value);
  FPaperHeight = RoundTo8Digits(Value);
  if (!IsLoading()) FPaperSize = 256;
  UpdateDimensions();
}

// A number below 256 that the table does not know is still stored, but width and height keep their
// old values. Numbers from 256 up never touch them.
void TfrxReportPage::SetPaperSize(Integer Value) {
  FPaperSize = Value;
  if (Value < 256) {
    Extended w = 0, h = 0;
    if (frxFindStandardPaper(Value, w, h)) {
      if (FOrientation == poLandscape) std::swap(w, h);
      FPaperWidth = w;
      FPaperHeight = h;
    }
  }
  UpdateDimensions();
}

// Width and height are taken as given: they are not turned for FOrientation, and the paper number
// is not forced to 256. Both values are checked before any field changes.
void TfrxReportPage::SetSizeAndDimensions(Integer ASize, Extended AWidth, Extended AHeight) {
  frxCheckFinite(AWidth);
  frxCheckFinite(AHeight);
  FPaperSize = ASize;
  FPaperWidth = RoundTo8Digits(AWidth);
  FPaperHeight = RoundTo8Digits(AHeight);
  UpdateDimensions();
}

void TfrxReportPage::SetOrientation(TPrinterOrientation Value) {
  if (IsLoading()) {
    FOrientation = Value;
    return;
  }
  // Without this test, setting the same orientation twice would swap the paper and turn the
  // margins again.
  if (FOrientation == Value) return;
  FOrientation = Value;
  std::swap(FPaperWidth, FPaperHeight);
  // The old margins are copied first because each one is overwritten from another. With left 1,
  // top 2, right 3, bottom 4, landscape gives left 2, top 3, right 4, bottom 1, and going back to
  // portrait restores the first set.
  const Extended l = FLeftMargin, t = FTopMargin, r = FRightMargin, b = FBottomMargin;
  if (Value == poLandscape) {
    FLeftMargin = t;
    FRightMargin = b;
    FTopMargin = r;
    FBottomMargin = l;
  } else {
    FLeftMargin = b;
    FRightMargin = t;
    FTopMargin = l;
    FBottomMargin = r;
  }
  UpdateDimensions();
}

void TfrxReportPage::SetLeftMargin(Extended V) { FLeftMargin = frxCheckFinite(V); }
void TfrxReportPage::SetRightMargin(Extended V) { FRightMargin = frxCheckFinite(V); }
void TfrxReportPage::SetTopMargin(Extended V) { FTopMargin = frxCheckFinite(V); }
void TfrxReportPage::SetBottomMargin(Extended V) { FBottomMargin = frxCheckFinite(V); }
void TfrxReportPage::SetColumnWidth(Extended V) { FColumnWidth = frxCheckFinite(V); }

// Splits the printable width evenly, in millimetres: paper 210 with side margins of 10 and 2
// columns gives a width of 95 and positions 0 and 95. Zero or less leaves the position list empty
// and the old width in place. Later changes of paper or margins do not recompute the columns.
void TfrxReportPage::SetColumns(Integer Value) {
  // A damaged template's millions of columns would allocate millions of positions.
  if (Value > 1000) throw Exception(GetResourceTable()->Get(u"prInvProp"));
  FColumns = Value;
  FColumnPositions->Clear();
  if (FColumns <= 0) return;
  FColumnWidth = (FPaperWidth - FLeftMargin - FRightMargin) / FColumns;
  for (Integer i = 0; i < FColumns; ++i) FColumnPositions->Add(FloatToStr(i * FColumnWidth));
}

void TfrxReportPage::ClearGuides() {
  FHGuides->Clear();
  FVGuides->Clear();
}

TfrxBand* TfrxReportPage::FindBand(TfrxBandClass Band) const {
  // The engine asks for the footers before every band it prints: the children are read in
  // place.
  TList* objs = FObjects.IfMade();
  if (!Band || !objs) return nullptr;
  void** items = objs->List();
  for (Integer i = 0, n = objs->Count(); i < n; ++i) {
    auto* c = static_cast<TfrxComponent*>(items[i]);
    // Band may be any class, so the second test is what makes the cast to TfrxBand valid.
    if (c->InheritsFrom(Band) && c->Is<TfrxBand>()) return static_cast<TfrxBand*>(c);
  }
  return nullptr;
}

void TfrxReportPage::SetDataSet(TfrxDataSet* V) {
  if (FDataSet && FDataSet != V) FDataSet->RemoveFreeNotification(this);
  FDataSet = V;
  // The name is kept beside the pointer, so DataSetName can still answer after Notification has
  // cleared a freed dataset.
  FDataSetName = V ? V->UserName() : String();
  if (V) V->FreeNotification(this);
}

String TfrxReportPage::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

void TfrxReportPage::SetDataSetName(const String& V) {
  FDataSetName = V;
  // If no dataset is found, the name stays stored with a nil pointer, and DataSetName returns that
  // text.
  TfrxDataSet* ds = V.empty() ? nullptr : FindDataSet(FDataSet, V);
  if (FDataSet && FDataSet != ds) FDataSet->RemoveFreeNotification(this);
  FDataSet = ds;
  if (ds) ds->FreeNotification(this);
}

void TfrxReportPage::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxPage::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == static_cast<TComponent*>(FDataSet)) FDataSet = nullptr;
  if (AComponent == static_cast<TComponent*>(FSubReport)) FSubReport = nullptr;
}

void TfrxReportPage::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  // The size is set before the visibility test, so the back picture matches the printable area
  // even when it is not drawn.
  FBackPicture->SetWidth((FPaperWidth - FLeftMargin - FRightMargin) * fr01cm);
  FBackPicture->SetHeight((FPaperHeight - FTopMargin - FBottomMargin) * fr01cm);
  if (!FBackPictureVisible || (IsPrinting() && !FBackPicturePrintable)) return;
  FBackPicture->Draw(Canvas, ScaleX, ScaleY, OffsetX + ScaleX * FLeftMargin * fr01cm,
                     OffsetY + ScaleY * FTopMargin * fr01cm);
}

// The page takes the size of its printable area while the bands are aligned, because the band
// widths below are measured against FWidth. The closing UpdateDimensions puts the paper size back,
// so nothing that needs the printable size may follow it.
void TfrxReportPage::AlignChildren() {
  const Extended printableH = (FPaperHeight - FTopMargin - FBottomMargin) * fr01cm;
  SetWidth((FPaperWidth - FLeftMargin - FRightMargin) * fr01cm);
  SetHeight(printableH);
  TfrxPage::AlignChildren();
  for (Integer i = 0; i < FObjects->Count(); ++i) {
    auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(FObjects->Items(i)));
    if (!b) continue;
    if (b->Vertical()) {
      b->SetHeight(printableH - b->Top());
    } else if (FColumns > 1 && !b->Is<TfrxNullBand>() && !b->Is<TfrxReportSummary>() && !b->Is<TfrxPageHeader>() &&
               !b->Is<TfrxPageFooter>() && !b->Is<TfrxReportTitle>() && !b->Is<TfrxOverlay>()) {
      // With two or more columns, a band that repeats inside a column gets the column width. The
      // kinds excluded above span the page and take the remaining width below.
      b->SetWidth(FColumnWidth * fr01cm);
    } else {
      b->SetWidth(FWidth - b->Left());
    }
    // Runs after the band has its final width or height, since its own children are aligned within
    // it.
    b->AlignChildren();
  }
  UpdateDimensions();
}
