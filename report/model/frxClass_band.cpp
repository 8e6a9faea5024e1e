// Bands (the horizontal strips of a report page that the engine prints at defined moments)
// and the subreport object that embeds another page.

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_attrs.h"
#include "report/model/frxClass_bulk.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxXML.h"
#include "report/model/frxBandNumbers.h"

namespace {

using frxattrs::AddAttr;

// Declared ahead because PublishBandProps calls it before its definition, and ordinary lookup from
// that template sees only what was declared earlier.
template <class C>
void PublishDataBandProp(TPublishedOf<C>& P, const char16_t* n);

// The published entries every band class may add, by name.
template <class C>
void PublishBandProps(TPublishedOf<C>& P, std::initializer_list<const char16_t*> Names) {
  using B = TfrxBand;
  // Entries are added in the order of the list, so a class that needs its own property between two
  // shared ones calls this function twice, as TfrxHeader does around ReprintOnNewPage.
  for (const char16_t* n : Names) {
    // The view makes the comparisons below compare characters; comparing the raw pointers would
    // only test whether two literals share an address.
    const StringView name(n);
    if (name == u"AllowSplit") {
      P.Prop(n, &B::AllowSplit, &B::SetAllowSplit).Default(false);
    } else if (name == u"Child") {
      P.Prop(n, &B::Child, &B::SetChild);
    } else if (name == u"KeepChild") {
      P.Prop(n, &B::KeepChild, &B::SetKeepChild).Default(false);
    } else if (name == u"OutlineText") {
      P.Prop(n, &B::OutlineText, &B::SetOutlineText);
    } else if (name == u"PrintChildIfInvisible") {
      P.Prop(n, &B::PrintChildIfInvisible, &B::SetPrintChildIfInvisible).Default(false);
    } else if (name == u"StartNewPage") {
      P.Prop(n, &B::StartNewPage, &B::SetStartNewPage).Default(false);
    } else if (name == u"Stretched") {
      P.Prop(n, &B::Stretched, &B::SetStretched).Default(false);
    } else if constexpr (std::is_base_of_v<TfrxDataBand, C>) {
      // Chosen at compile time, so the data band accessors are instantiated only for TfrxDataBand
      // and its descendants. Names that match none of the shared ones above are passed on there.
      PublishDataBandProp(P, n);
    } else {
      // A name that belongs to data bands only, such as RowCount in the list of TfrxFooter, ends
      // here: the mistake shows up as an exception when the class is published, not as a property
      // that is silently absent.
      throw EInvalidOperation(u"No band property " + String(name));
    }
  }
}

// Second half of the lookup for data bands. It receives only names that PublishBandProps did not
// recognise, so a shared name such as Child never reaches it.
template <class C>
void PublishDataBandProp(TPublishedOf<C>& P, const char16_t* n) {
  using D = TfrxDataBand;
  const StringView name(n);
  {
    if (name == u"Columns") {
      P.Prop(n, &D::Columns, &D::SetColumns).Default(0);
    } else if (name == u"ColumnWidth") {
      P.Prop(n, &D::ColumnWidth, &D::SetColumnWidth);
    } else if (name == u"ColumnGap") {
      P.Prop(n, &D::ColumnGap, &D::SetColumnGap);
    } else if (name == u"DataSet") {
      // The link and its name are both published, and their setters affect each other: SetDataSet
      // overwrites the stored name, while SetDataSetName looks the link up again.
      P.Prop(n, &D::DataSet, &D::SetDataSet);
    } else if (name == u"DataSetName") {
      P.Prop(n, &D::DataSetName, &D::SetDataSetName);
    } else if (name == u"FooterAfterEach") {
      P.Prop(n, &D::FooterAfterEach, &D::SetFooterAfterEach).Default(false);
    } else if (name == u"KeepFooter") {
      P.Prop(n, &D::KeepFooter, &D::SetKeepFooter).Default(false);
    } else if (name == u"KeepHeader") {
      P.Prop(n, &D::KeepHeader, &D::SetKeepHeader).Default(false);
    } else if (name == u"KeepTogether") {
      P.Prop(n, &D::KeepTogether, &D::SetKeepTogether).Default(false);
    } else if (name == u"PrintIfDetailEmpty") {
      P.Prop(n, &D::PrintIfDetailEmpty, &D::SetPrintIfDetailEmpty).Default(false);
    } else if (name == u"RowCount") {
      P.Prop(n, &D::RowCount, &D::SetRowCount).Default(0);
    } else if (name == u"OnMasterDetail") {
      P.Prop(n, &D::OnMasterDetail, &D::SetOnMasterDetail).Type(TypeInfo_TfrxNotifyEvent());
    } else {
      // Last stop for a data band: neither half knows the name.
      throw EInvalidOperation(u"No band property " + String(name));
    }
  }
}

// A namespace-scope initializer_list keeps its backing array for the whole run, so the list can be
// read whenever publishing happens. Each entry must have a branch in one of the two functions
// above, or publishing TfrxDataBand throws.
const std::initializer_list<const char16_t*> kDataBandProps = {
    u"AllowSplit",  u"Child",           u"Columns",      u"ColumnWidth",        u"ColumnGap",
    u"DataSet",     u"DataSetName",     u"FooterAfterEach", u"KeepChild",       u"KeepFooter",
    u"KeepHeader",  u"KeepTogether",    u"OutlineText",  u"PrintChildIfInvisible", u"PrintIfDetailEmpty",
    u"RowCount",    u"StartNewPage",    u"Stretched",    u"OnMasterDetail"};

}  // namespace

FENWIC_PUBLISHED(TfrxBand, TfrxReportComponent) {
  // The font counts as stored only while ParentFont is off; with it on, the band takes the
  // parent's font and a copy of its own would be redundant.
  P.Prop(u"Font", &TfrxComponent::Font, &TfrxComponent::SetFont)
      .Stored(std::function<bool(const TfrxBand*)>([](const TfrxBand* b) { return !b->ParentFont(); }));
  P.Prop(u"Height", &TfrxComponent::Height, &TfrxComponent::SetHeight);
  P.Prop(u"Left", &TfrxComponent::Left, &TfrxComponent::SetLeft);
  P.Prop(u"ParentFont", &TfrxComponent::ParentFont, &TfrxComponent::SetParentFont).Default(true);
  P.Prop(u"Restrictions", &TfrxComponent::Restrictions, &TfrxComponent::SetRestrictions)
      .Default(TfrxRestrictions{});
  P.Prop(u"Top", &TfrxComponent::Top, &TfrxComponent::SetTop);
  P.Prop(u"Vertical", &TfrxBand::Vertical, &TfrxBand::SetVertical).Default(false);
  P.Prop(u"Visible", &TfrxComponent::Visible, &TfrxComponent::SetVisible).Default(true);
  P.Prop(u"Width", &TfrxComponent::Width, &TfrxComponent::SetWidth);
  P.Prop(u"OnAfterCalcHeight", &TfrxBand::OnAfterCalcHeight, &TfrxBand::SetOnAfterCalcHeight)
      .Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnAfterPrint", &TfrxReportComponent::OnAfterPrint, &TfrxReportComponent::SetOnAfterPrint)
      .Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnBeforePrint", &TfrxReportComponent::OnBeforePrint, &TfrxReportComponent::SetOnBeforePrint)
      .Type(TypeInfo_TfrxNotifyEvent());
}

// Only the additions are listed; Height, Font, the print events and the rest come from the
// TfrxBand entries.
FENWIC_PUBLISHED(TfrxDataBand, TfrxBand) { PublishBandProps(P, kDataBandProps); }
// The six data levels add no properties to those of TfrxDataBand. What tells them apart is the
// class itself, which BandNumber turns into 6 to 11.
FENWIC_IMPLEMENT_CREATABLE(TfrxMasterData, TfrxDataBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxDetailData, TfrxDataBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxSubdetailData, TfrxDataBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataBand4, TfrxDataBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataBand5, TfrxDataBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataBand6, TfrxDataBand)

FENWIC_PUBLISHED(TfrxReportTitle, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child", u"KeepChild", u"PrintChildIfInvisible", u"StartNewPage", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxReportSummary, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child", u"KeepChild", u"PrintChildIfInvisible", u"StartNewPage", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxChild, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child", u"KeepChild", u"PrintChildIfInvisible", u"StartNewPage", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxHeader, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child", u"KeepChild", u"PrintChildIfInvisible"});
  P.Prop(u"ReprintOnNewPage", &TfrxHeader::ReprintOnNewPage, &TfrxHeader::SetReprintOnNewPage).Default(false);
  // Second call, so that ReprintOnNewPage stays between PrintChildIfInvisible and StartNewPage.
  PublishBandProps(P, {u"StartNewPage", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxFooter, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child", u"KeepChild", u"PrintChildIfInvisible", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxPageHeader, TfrxBand) {
  PublishBandProps(P, {u"Child", u"PrintChildIfInvisible"});
  P.Prop(u"PrintOnFirstPage", &TfrxPageHeader::PrintOnFirstPage, &TfrxPageHeader::SetPrintOnFirstPage).Default(true);
  PublishBandProps(P, {u"Stretched"});
}
FENWIC_PUBLISHED(TfrxPageFooter, TfrxBand) {
  P.Prop(u"PrintOnFirstPage", &TfrxPageFooter::PrintOnFirstPage, &TfrxPageFooter::SetPrintOnFirstPage).Default(true);
  P.Prop(u"PrintOnLastPage", &TfrxPageFooter::PrintOnLastPage, &TfrxPageFooter::SetPrintOnLastPage).Default(true);
}
FENWIC_PUBLISHED(TfrxColumnHeader, TfrxBand) { PublishBandProps(P, {u"Child", u"Stretched"}); }
FENWIC_IMPLEMENT_CREATABLE(TfrxColumnFooter, TfrxBand)
FENWIC_IMPLEMENT_CREATABLE(TfrxNullBand, TfrxBand)
FENWIC_PUBLISHED(TfrxGroupHeader, TfrxBand) {
  using G = TfrxGroupHeader;
  // The shared names are split over four calls to weave the group's own properties in between
  // them.
  PublishBandProps(P, {u"AllowSplit", u"Child"});
  P.Prop(u"Condition", &G::Condition, &G::SetCondition);
  P.Prop(u"DrillDown", &G::DrillDown, &G::SetDrillDown).Default(false);
  P.Prop(u"ExpandDrillDown", &G::ExpandDrillDown, &G::SetExpandDrillDown).Default(false);
  PublishBandProps(P, {u"KeepChild"});
  P.Prop(u"KeepTogether", &G::KeepTogether, &G::SetKeepTogether).Default(false);
  P.Prop(u"ReprintOnNewPage", &G::ReprintOnNewPage, &G::SetReprintOnNewPage).Default(false);
  PublishBandProps(P, {u"OutlineText", u"PrintChildIfInvisible"});
  P.Prop(u"ResetPageNumbers", &G::ResetPageNumbers, &G::SetResetPageNumbers).Default(false);
  P.Prop(u"ShowFooterIfDrillDown", &G::ShowFooterIfDrillDown, &G::SetShowFooterIfDrillDown).Default(false);
  P.Prop(u"ShowChildIfDrillDown", &G::ShowChildIfDrillDown, &G::SetShowChildIfDrillDown).Default(false);
  PublishBandProps(P, {u"StartNewPage", u"Stretched"});
  // DrillName is published here and also written by Diff while DrillDown is on.
  P.Prop(u"DrillName", &G::DrillName, &G::SetDrillName);
}
FENWIC_PUBLISHED(TfrxGroupFooter, TfrxBand) {
  PublishBandProps(P, {u"AllowSplit", u"Child"});
  P.Prop(u"HideIfSingleDataRecord", &TfrxGroupFooter::HideIfSingleDataRecord,
         &TfrxGroupFooter::SetHideIfSingleDataRecord)
      .Default(false);
  PublishBandProps(P, {u"KeepChild", u"PrintChildIfInvisible", u"Stretched"});
}
FENWIC_PUBLISHED(TfrxOverlay, TfrxBand) {
  P.Prop(u"PrintOnTop", &TfrxOverlay::PrintOnTop, &TfrxOverlay::SetPrintOnTop).Default(false);
}

FENWIC_PUBLISHED(TfrxSubreport, TfrxView) {
  P.Prop(u"Page", &TfrxSubreport::Page, &TfrxSubreport::SetPage);
  P.Prop(u"PrintOnParent", &TfrxSubreport::PrintOnParent, &TfrxSubreport::SetPrintOnParent).Default(false);
}

// ---------------------------------------------------------------------------------------
// TfrxBand

TfrxBand::TfrxBand(TComponent* AOwner) : TfrxReportComponent(AOwner) {
  // The band owns the list object itself, which is freed together with the band.
  FSubBands = std::make_unique<TList>();
}

TfrxBand::~TfrxBand() {
  // While the report that owns the bands is freed or cleared, removals are not announced to
  // the objects that go with it, so the child band may already be gone: the link is dropped
  // without touching it (a link to a band of another owner is undone by the framework's
  // free notifications).
  if (FChild && frxDropInBulk(this, FChild)) FChild = nullptr;
  // Passing null can't trip the circular check, whose loop then has nothing to walk. If the link
  // was dropped above, this returns at once; otherwise it withdraws the band's free notification
  // from a child that is still alive.
  SetChild(nullptr);
}

String TfrxBand::GetDescription() const { return GetResourceTable()->Get(u"obBand"); }

// The position in the table is the band's number: 0 is the report title, 6 the master data, 17 the
// overlay. BandNumber searches the same table, so reordering it changes both directions together.
// Numbers outside the range give null.
TClass frxBandClassOfNumber(int Number) {
  static const TClass classes[frxBandClassCount] = {
      TfrxReportTitle::StaticClass(),   TfrxReportSummary::StaticClass(), TfrxPageHeader::StaticClass(),
      TfrxPageFooter::StaticClass(),    TfrxHeader::StaticClass(),        TfrxFooter::StaticClass(),
      TfrxMasterData::StaticClass(),    TfrxDetailData::StaticClass(),    TfrxSubdetailData::StaticClass(),
      TfrxDataBand4::StaticClass(),     TfrxDataBand5::StaticClass(),     TfrxDataBand6::StaticClass(),
      TfrxGroupHeader::StaticClass(),   TfrxGroupFooter::StaticClass(),   TfrxChild::StaticClass(),
      TfrxColumnHeader::StaticClass(),  TfrxColumnFooter::StaticClass(),  TfrxOverlay::StaticClass()};
  return Number >= 0 && Number < frxBandClassCount ? classes[Number] : nullptr;
}

// Tests the whole table and keeps the last match, so a class derived from a listed one gets its
// ancestor's number: a descendant of TfrxGroupHeader gives 12. A band matching no entry, such as
// TfrxNullBand, gives 0, the same as the report title.
Integer TfrxBand::BandNumber() const {
  Integer result = 0;
  for (Integer i = 0; i < frxBandClassCount; ++i)
    if (InheritsFrom(frxBandClassOfNumber(i))) result = i;
  return result;
}

// Derives the name from the class name by cutting the first "Tfrx" and then the first "Band":
// TfrxDataBand4 becomes "Data4", TfrxMasterData becomes "MasterData". A part that does not occur
// is skipped.
String TfrxBand::BandName() const {
  String n = ClassName();
  auto cut = [&n](StringView part) {
    const size_t at = n.find(part);
    if (at != String::npos) n.erase(at, part.size());
  };
  cut(u"Tfrx");
  cut(u"Band");
  return n;
}

void TfrxBand::SetChild(TfrxChild* Value) {
  // Follows the chain down from the new child and refuses it if this band turns up. With A linked
  // to B and B to C, setting A as the child of C walks A, B, C and throws. Since this runs before
  // any change, the old link survives the exception, and because loops are refused here, the walk
  // itself comes to an end.
  for (TfrxBand* b = Value; b; b = b->FChild)
    if (b == this) throw Exception(GetResourceTable()->Get(u"clCirRefNotAllow"));
  if (FChild == Value) return;
  // The notification moves with the link: the old child must stop reporting to this band, and the
  // new one must report its removal so that Notification can clear the pointer.
  if (FChild) FChild->RemoveFreeNotification(this);
  FChild = Value;
  if (FChild) FChild->FreeNotification(this);
}

void TfrxBand::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxReportComponent::Notification(AComponent, Operation);
  // Clears the field directly instead of calling SetChild, because the child is already being
  // removed and needs no further calls.
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FChild)) FChild = nullptr;
}

// A band without a parent answers false, so its coordinates are stored unrounded.
bool TfrxBand::OnDotMatrixPage() const {
  // Asked on every move of a band: a plain report page answers without the class walk.
  return FParent && FParent->ClassType() != TfrxReportPage::StaticClass() && FParent->Is<TfrxDMPPage>();
}

void TfrxBand::SetLeft(Extended Value) {
  // Rounded before the inherited setter runs, so that one only sees the adjusted value. Horizontal
  // positions use the character width step, while Top and Height use the vertical one.
  if (OnDotMatrixPage()) Value = frxRoundToCells(Value, fr1CharX);
  TfrxReportComponent::SetLeft(Value);
}

void TfrxBand::SetTop(Extended Value) {
  if (OnDotMatrixPage()) Value = frxRoundToCells(Value, fr1CharY);
  TfrxReportComponent::SetTop(Value);
}

void TfrxBand::SetHeight(Extended Value) {
  if (OnDotMatrixPage()) Value = frxRoundToCells(Value, fr1CharY);
  TfrxReportComponent::SetHeight(Value);
}

// ---------------------------------------------------------------------------------------
// TfrxDataBand

TfrxDataBand::TfrxDataBand(TComponent* AOwner) : TfrxBand(AOwner) {
  // Created without an owner, so the unique_ptr alone frees it; a component owner would free it a
  // second time.
  FVirtualDataSet = std::make_unique<TfrxUserDataSet>(nullptr);
  // The range ends by count, the count being the one SetRowCount supplies.
  FVirtualDataSet->SetRangeEnd(reCount);
}

TfrxDataBand::~TfrxDataBand() {
  // Same order as in the TfrxBand destructor: a data set that may already be freed is forgotten
  // first, since SetDataSet would otherwise call into it.
  if (FDataSet && frxDropInBulk(this, FDataSet)) FDataSet = nullptr;
  SetDataSet(nullptr);
}

String TfrxDataBand::GetDescription() const { return GetResourceTable()->Get(u"obDataBand"); }

void TfrxDataBand::SetColumnGap(Extended V) { FColumnGap = frxCheckFinite(V); }

void TfrxDataBand::SetColumnWidth(Extended V) { FColumnWidth = frxCheckFinite(V); }

void TfrxDataBand::SetCurColumn(Integer Value) {
  // Stepping past the last column wraps to the first. With 3 columns of width 200 and gap 10,
  // column 3 gives Left = 2 * 210 = 420, and 4 becomes 1 with Left 0. With Columns at 0, the value
  // 1 also wraps to 1 and stays at Left 0.
  if (Value > FColumns) Value = 1;
  FCurColumn = Value;
  // Goes through the band's setter, so on a dot-matrix page the column position is rounded as
  // well.
  SetLeft((FCurColumn - 1) * (FColumnWidth + FColumnGap));
}

void TfrxDataBand::SetRowCount(Integer Value) {
  FRowCount = Value;
  // Keeps the built-in data set's end in step with the property; writing FRowCount alone would
  // leave the old number of rows in it.
  FVirtualDataSet->SetRangeEndCount(Value);
}

void TfrxDataBand::SetDataSet(TfrxDataSet* V) {
  if (FDataSet && FDataSet != V) FDataSet->RemoveFreeNotification(this);
  FDataSet = V;
  // Remembers the name beside the link, so it is still known after the data set is removed.
  // Setting null clears the name too.
  FDataSetName = V ? V->UserName() : String();
  if (V) V->FreeNotification(this);
}

// A linked data set answers with its current name, so a later rename is seen; the stored copy
// serves only while there is no link.
String TfrxDataBand::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

void TfrxDataBand::SetDataSetName(const String& V) {
  FDataSetName = V;
  // An empty name unlinks without a search. A name that isn't found also leaves the link null, but
  // FDataSetName keeps the text, so DataSetName still returns it.
  TfrxDataSet* ds = V.empty() ? nullptr : FindDataSet(FDataSet, V);
  // The old data set is released only when the lookup gave a different one or none.
  if (FDataSet && FDataSet != ds) FDataSet->RemoveFreeNotification(this);
  FDataSet = ds;
  if (ds) ds->FreeNotification(this);
}

void TfrxDataBand::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxBand::Notification(AComponent, Operation);
  // Only the pointer is cleared. FDataSetName stays, unlike after SetDataSet(nullptr), so the band
  // still remembers which data set it used.
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FDataSet)) FDataSet = nullptr;
}

// ---------------------------------------------------------------------------------------
// TfrxGroupHeader

String TfrxGroupHeader::Diff(TfrxComponent* AComponent) {
  String s = TfrxBand::Diff(AComponent);
  // Written whenever DrillDown is on, without comparing against AComponent. A DrillName of G1
  // appends DrillName="G1" after a space to the inherited text.
  if (FDrillDown) AddAttr(s, u"DrillName", FDrillName);
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxSubreport

TfrxSubreport::TfrxSubreport(TComponent* AOwner) : TfrxView(AOwner) {
  FComponentStyle.Exclude(csPreviewVisible);
  FFrame->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  FFont->SetName(u"Tahoma");
  FFont->SetSize(8);
  // All three colour bytes are equal, so this is the same light grey whichever order the channels
  // are in.
  FColor = static_cast<TColor>(0xC0C0C0);
}

TfrxSubreport::~TfrxSubreport() {
  if (FPage && frxDropInBulk(this, FPage)) FPage = nullptr;
  // Besides the notification, this resets the page's back pointer if it still names this
  // subreport, so a surviving page doesn't point at a freed object.
  SetPage(nullptr);
}

String TfrxSubreport::GetDescription() const { return GetResourceTable()->Get(u"obSubRep"); }

void TfrxSubreport::SetPage(TfrxReportPage* Value) {
  if (FPage == Value) {
    // Setting the same page again reclaims its back pointer, which another subreport may have
    // taken by choosing this page in the meantime.
    if (FPage) FPage->FSubReport = this;
    return;
  }
  if (FPage) {
    // The page remembers only the subreport that claimed it last. If S1 and then S2 choose the
    // same page, it points to S2, and S1 letting go must not wipe that out.
    if (FPage->FSubReport == this) FPage->FSubReport = nullptr;
    FPage->RemoveFreeNotification(this);
  }
  FPage = Value;
  if (FPage) {
    // Both directions are set together: the subreport knows its page, and the page knows its
    // subreport.
    FPage->FSubReport = this;
    FPage->FreeNotification(this);
  }
}

void TfrxSubreport::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxView::Notification(AComponent, Operation);
  // The page is on its way out, so its back pointer is left alone and only this side of the link
  // is cleared.
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FPage)) FPage = nullptr;
}

void TfrxSubreport::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  // The inherited drawing comes first, so that the name ends up on top of the background and
  // frame.
  TfrxView::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  Canvas->Font()->Assign(FFont.get());
  // A clear brush lets the text be drawn without filling a box behind it, leaving the subreport's
  // colour visible.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->TextOut(FX + 2, FY + 2, Name());
}
