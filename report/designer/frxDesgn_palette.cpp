// The designer window's object palette and object insertion: the palette's buttons from the
// object registry, which of them each kind of page shows, the tool choice, the category
// menus, inserting the object the user drew and the bands of the band menu, Add child band,
// editing the selected object through its component editor, and the wizard buttons of the
// Extra Tools tool bar.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxSampleFormat.h"
#include "report/model/frxBandNumbers.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"

namespace {

// Palette controls whose tag is this are shown on every report page and on no other page.
constexpr Integer FixedTag = 1000;

// The bands a page has at most once.
bool IsUniqueBand(TClass Cls) {
  for (TClass c : {TfrxReportTitle::StaticClass(), TfrxReportSummary::StaticClass(), TfrxPageHeader::StaticClass(),
                   TfrxPageFooter::StaticClass(), TfrxColumnHeader::StaticClass(), TfrxColumnFooter::StaticClass()})
    if (Cls == c) return true;
  return false;
}

bool PageHasBand(TfrxPage* Page, TClass Cls) {
  if (!Page) return false;
  const TList* children = Page->ChildrenIfAny();
  for (Integer i = 0; children && i < children->Count(); ++i) {
    auto* o = static_cast<TObject*>(children->Items(i));
    if (o && o->InheritsFrom(Cls)) return true;
  }
  return false;
}

// The description of a class, asked of a temporary instance; the class name when the class
// cannot be made or its constructor raises.
String ClassDescription(TClass Cls) {
  if (!Cls) return String();
  if (!Cls->Factory || !Cls->InheritsFrom(TfrxComponent::StaticClass())) return Cls->Name;
  try {
    std::unique_ptr<TObject> o(Cls->Factory(nullptr));
    if (auto* c = ObjectAs<TfrxComponent>(o.get())) return c->GetDescription();
  } catch (...) {
  }
  return Cls->Name;
}

// The hint or menu caption of a registry entry.
String EntryText(const TfrxObjectItem* Item) {
  if (!Item->ButtonHint.empty()) return GetResourceTable()->Get(Item->ButtonHint);
  return ClassDescription(Item->ClassRef);
}

// The category flags of a registry entry: its own for a class; for a category the first class
// naming it; none when no class does.
TfrxObjectCategories FlagsOf(TfrxObjectCollection* Reg, const TfrxObjectItem* Item) {
  if (Item->ClassRef) return Item->Category;
  for (Integer i = 0; i < Reg->Count(); ++i) {
    const TfrxObjectItem* o = Reg->Items(i);
    if (o && o->ClassRef && o->CategoryName == Item->CategoryName) return o->Category;
  }
  return {};
}

bool CategoryHasMembers(TfrxObjectCollection* Reg, const String& Name) {
  for (Integer i = 0; i < Reg->Count(); ++i) {
    const TfrxObjectItem* o = Reg->Items(i);
    if (o && o->ClassRef && o->CategoryName == Name) return true;
  }
  return false;
}

// The registry entry at Index, nil when there is none (a button outliving its entry).
const TfrxObjectItem* EntryAt(TfrxObjectCollection* Reg, Integer Index) {
  return Index >= 0 && Index < Reg->Count() ? Reg->Items(Index) : nullptr;
}

// A band top rounded to 8 decimals.
Extended RoundBandTopTo8(Extended V) { return std::nearbyint(static_cast<double>(V * 1e8L)) / 1e8L; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Building and refreshing the palette

void TfrxDesignerForm::CreateObjectsToolbar() {
  for (TToolButton* b : {ObjectSelectB, HandToolB, ZoomToolB, TextToolB, FormatToolB})
    if (b) b->OnClick = [this](TObject* S) { SelectToolBClick(S); };
  if (ObjectBandB) ObjectBandB->OnClick = [this](TObject* S) { ObjectBandBClick(S); };
  if (BandsPopup) BandsPopup->OnPopup = [this](TObject* S) { BandsPopupPopup(S); };
  for (TMenuItem* it : {ReportTitleMI, ReportSummaryMI, PageHeaderMI, PageFooterMI, HeaderMI, FooterMI, MasterDataMI,
                        DetailDataMI, SubdetailDataMI, Data4levelMI, Data5levelMI, Data6levelMI, GroupHeaderMI,
                        GroupFooterMI, ChildMI, ColumnHeaderMI, ColumnFooterMI, OverlayMI, HeaderMI1, FooterMI1,
                        MasterDataMI1, DetailDataMI1, SubdetailDataMI1, GroupHeaderMI1, GroupFooterMI1, ChildMI1})
    if (it) it->OnClick = [this](TObject* S) { InsertBandClick(S); };
  if (AddChildMI) AddChildMI->OnClick = [this](TObject* S) { AddChildMIClick(S); };
  if (!ObjectsTB1) return;

  // After the fixed buttons: the classes without category, then the categories some class
  // names, each in registry order.
  TfrxObjectCollection* reg = GetObjectRegistry();
  auto addButton = [&](Integer Index, const TfrxObjectItem* Item) {
    auto* b = new TToolButton(this);
    b->SetParent(ObjectsTB1);
    b->SetStyle(tbsCheck);
    b->SetGrouped(true);
    b->SetWrap(true);
    b->SetImageIndex(Item->ButtonImageIndex);
    b->SetTag(Index);
    b->SetHint(EntryText(Item));
    b->OnClick = [this](TObject* S) { ObjectButtonClick(S); };
  };
  for (Integer i = 0; i < reg->Count(); ++i) {
    const TfrxObjectItem* item = reg->Items(i);
    if (item && item->ClassRef && item->CategoryName.empty()) addButton(i, item);
  }
  for (Integer i = 0; i < reg->Count(); ++i) {
    const TfrxObjectItem* item = reg->Items(i);
    if (item && !item->ClassRef && CategoryHasMembers(reg, item->CategoryName)) addButton(i, item);
  }
  ObjectsTB1->ArrangeButtons();
}

void TfrxDesignerForm::UpdateObjectsToolbar() {
  if (!ObjectsTB1) return;
  if (ObjectSelectB) ObjectSelectB->SetDown(true);
  SelectToolBClick(ObjectSelectB);

  TfrxObjectCollection* reg = GetObjectRegistry();
  const bool dialog = ObjectAs<TfrxDialogPage>(FPage) != nullptr;
  const bool dmp = ObjectAs<TfrxDMPPage>(FPage) != nullptr;
  const bool report = !dmp && ObjectAs<TfrxReportPage>(FPage) != nullptr;
  const bool data = ObjectAs<TfrxDataPage>(FPage) != nullptr;
  for (Integer i = 0; i < ObjectsTB1->ButtonCount(); ++i) {
    TToolButton* b = ObjectsTB1->Buttons(i);
    if (!b || b == ObjectSelectB) continue;
    const bool fixed = b->Tag() == FixedTag;
    TfrxObjectCategories flags;
    if (!fixed)
      if (const TfrxObjectItem* item = EntryAt(reg, b->Tag())) flags = FlagsOf(reg, item);
    bool visible = false;
    if (dialog) visible = !fixed && flags.Contains(ctDialog);
    else if (dmp) visible = fixed || flags.Contains(ctDMP);
    else if (report) visible = fixed || flags.Contains(ctReport);
    else if (data) visible = !fixed && flags.Contains(ctData);
    b->SetVisible(visible);
  }
  ObjectsTB1->ArrangeButtons();
}

// ---------------------------------------------------------------------------------------
// Tools and registry buttons

void TfrxDesignerForm::SelectToolBClick(TObject*) {
  if (!FWorkspace) return;
  auto down = [](TToolButton* B) { return B && B->Down(); };
  TfrxDesignTool tool = dtSelect;
  if (down(HandToolB)) tool = dtHand;
  else if (down(ZoomToolB)) tool = dtZoom;
  else if (down(TextToolB)) tool = dtText;
  else if (down(FormatToolB)) tool = dtFormat;
  FWorkspace->SetTool(tool);
  FWorkspace->SetInsertion(nullptr, 0, 0, 0);
}

void TfrxDesignerForm::ObjectButtonClick(TObject* Sender) {
  // 1.
  SelectToolBClick(Sender);
  auto* senderComp = ObjectAs<TComponent>(Sender);
  if (!FPage || !senderComp || !FWorkspace) return;
  TfrxObjectCollection* reg = GetObjectRegistry();
  const TfrxObjectItem* item = EntryAt(reg, senderComp->Tag());
  if (!item) return;

  if (TClass cls = item->ClassRef) {
    // 2. The size of a probe instance; a class whose constructor raises is refused with its
    // error (the probe is gone, nothing is armed).
    if (!cls->Factory || !cls->InheritsFrom(TfrxComponent::StaticClass())) return;
    Extended w = 0, h = 0;
    {
      std::unique_ptr<TObject> probe(cls->Factory(FPage));
      if (auto* c = ObjectAs<TfrxComponent>(probe.get())) {
        w = c->Width();
        h = c->Height();
      }
    }
    if (w == 0 && h == 0) {
      const TfrxPoint p = GetDefaultObjectSize();
      w = p.X;
      h = p.Y;
    }
    FWorkspace->SetInsertion(cls, w, h, item->Flags);
    return;
  }

  // 3. A category: its classes in a menu at the button's top right corner.
  if (!ObjectsPopup) return;
  ObjectsPopup->Items()->Clear();
  const bool dmp = ObjectAs<TfrxDMPPage>(FPage) != nullptr;
  for (Integer i = 0; i < reg->Count(); ++i) {
    const TfrxObjectItem* o = reg->Items(i);
    if (!o || !o->ClassRef || o->CategoryName != item->CategoryName) continue;
    if (dmp) {
      const String& name = o->ClassRef->Name;
      if (name != u"TfrxCrossView" && name != u"TfrxDBCrossView" &&
          !o->ClassRef->InheritsFrom(TfrxDialogComponent::StaticClass()))
        continue;
    }
    auto* it = new TMenuItem(ObjectsPopup);
    it->SetCaption(EntryText(o));
    it->SetImageIndex(o->ButtonImageIndex);
    it->SetTag(i);
    it->OnClick = [this](TObject* S) { ObjectButtonClick(S); };
    ObjectsPopup->Items()->Add(it);
  }
  if (auto* b = ObjectAs<TControl>(Sender)) {
    const TPoint p = b->ClientToScreen(Point(b->Width(), 0));
    ObjectsPopup->SetPopupComponent(b);
    ObjectsPopup->Popup(p.X, p.Y);
  }
}

// ---------------------------------------------------------------------------------------
// Inserting an object

void TfrxDesignerForm::InsertObject(TObject*) {
  if (!FWorkspace || !FPage || !FReport) return;
  const TfrxInsertion ins = FWorkspace->Insertion();
  auto disarm = [this] {
    if (ObjectSelectB) ObjectSelectB->SetDown(true);
    SelectToolBClick(ObjectSelectB);
  };
  // 1. and 2.
  if (!CheckOp(drDontInsertObject) || ins.Top < 0) {
    disarm();
    return;
  }
  // 3.
  TClass cls = ins.ComponentClass;
  if (!cls || (ins.Width == 0 && ins.Height == 0)) return;
  if (!cls->InheritsFrom(TfrxComponent::StaticClass())) return;
  // A subreport needs a page of its own: where no page may be made (a preview designer, a
  // host's restriction, a debugger run) it is not inserted at all.
  const bool subreport = cls->InheritsFrom(TfrxSubreport::StaticClass());
  if (subreport && (!CheckOp(drDontCreatePage) || !CanChangeReport())) {
    disarm();
    return;
  }

  // 4.
  TfrxComponent* obj = TfrxComponent::DesignCreate(cls, FPage, ins.Flags);
  if (!obj) return;
  try {
    // Drawn over a band's caption, the object goes into that band.
    const Extended top = ObjectAs<TfrxBand>(obj) ? ins.Top : FWorkspace->TopInBand(ins.Top);
    obj->SetBounds(ins.Left, top, ins.Width, ins.Height);
    obj->CreateUniqueName();
  } catch (...) {
    delete obj;
    throw;
  }

  // 5. Lines may be drawn one after another.
  if (ObjectAs<TfrxCustomLineView>(obj)) {
    FWorkspace->SetInsertion(cls, ins.OriginalWidth, ins.OriginalHeight, ins.Flags);
  } else {
    FWorkspace->SetInsertion(nullptr, 0, 0, 0);
    if (!(TextToolB && TextToolB->Down())) {
      if (ObjectSelectB) ObjectSelectB->SetDown(true);
      FWorkspace->SetTool(dtSelect);
    }
  }

  // 6.
  if (auto* memo = ObjectAs<TfrxCustomMemoView>(obj)) {
    if (FSampleFormat) FSampleFormat->ApplySample(memo);
    if (ObjectAs<TfrxDataPage>(FPage)) memo->SetWysiwyg(false);
  }

  // 7. The first container whose rectangle holds the object may take it.
  bool taken = false;
  TList* objs = Objects();
  const Extended l = obj->Left(), t = obj->Top(), r = l + obj->Width(), b = t + obj->Height();
  for (Integer i = 0; i < objs->Count(); ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(objs->Items(i)));
    if (!c || c == obj || !c->frComponentStyle().Contains(csContainer)) continue;
    const Extended cl = c->AbsLeft(), ct = c->AbsTop();
    if (l >= cl && t >= ct && r <= cl + c->Width() && b <= ct + c->Height()) {
      taken = c->ContainerAdd(obj);
      break;
    }
  }
  if (!taken) objs->Add(obj);

  // 8.
  SelectedObjects()->Clear();
  SelectedObjects()->Add(obj);
  if (TfrxDesigner* comp = frxDesignerComp())
    if (comp->OnInsertObject) comp->OnInsertObject(obj);

  // 9.
  if (auto* sub = ObjectAs<TfrxSubreport>(obj)) {
    // The new page and the link are one recorded change, so that undo never brings back a
    // subreport without its page. The subreport joins the band it was drawn on before the
    // surface turns to the new page.
    if (FWorkspace) FWorkspace->AdjustBands(true);
    Lock();
    TfrxReportPage* page = FReport->DotMatrixReport() ? static_cast<TfrxReportPage*>(new TfrxDMPPage(FReport))
                                                      : new TfrxReportPage(FReport);
    page->SetParent(FReport);
    page->CreateUniqueName();
    page->SetDefaults();
    sub->SetPage(page);
    ReloadPages(FReport->Objects()->Count() - 1);
    SetModified(true);
  } else {
    SetModified(true);
    if (FEditAfterInsert && !ObjectAs<TfrxDialogControl>(obj) && !ObjectAs<TfrxDialogComponent>(obj))
      EditObject(this);
  }
  // 10.
  if (FWorkspace) FWorkspace->BringToFront();
}

// ---------------------------------------------------------------------------------------
// Bands

void TfrxDesignerForm::ObjectBandBClick(TObject* Sender) {
  SelectToolBClick(Sender);
  if (!ObjectBandB || !BandsPopup) return;
  const TPoint p = ObjectBandB->ClientToScreen(Point(ObjectBandB->Width(), 0));
  BandsPopup->SetPopupComponent(ObjectBandB);
  BandsPopup->Popup(p.X, p.Y);
}

void TfrxDesignerForm::BandsPopupPopup(TObject*) {
  for (TMenuItem* it : {ReportTitleMI, ReportSummaryMI, PageHeaderMI, PageFooterMI, ColumnHeaderMI, ColumnFooterMI})
    if (it) it->SetEnabled(!PageHasBand(FPage, frxBandClassOfNumber(it->Tag())));
}

void TfrxDesignerForm::InsertBandClick(TObject* Sender) {
  auto* c = ObjectAs<TComponent>(Sender);
  if (c) InsertBand(c->Tag());
}

void TfrxDesignerForm::AddChildMIClick(TObject*) {
  TList* sel = SelectedObjects();
  auto* band = sel && sel->Count() > 0 ? ObjectAs<TfrxBand>(static_cast<TObject*>(sel->Items(0))) : nullptr;
  if (!band || ObjectAs<TfrxColumnFooter>(band) || ObjectAs<TfrxOverlay>(band)) return;
  InsertBand(14, band);
}

TfrxBand* TfrxDesignerForm::InsertBand(Integer Tag, TfrxBand* LinkTo) {
  // 2. Bands belong on report pages.
  if (!ObjectAs<TfrxReportPage>(FPage) || !CanChangeReport()) return nullptr;
  TClass cls = frxBandClassOfNumber(Tag % 100);
  if (!cls || Tag < 0) return nullptr;
  // A page never gets a second title, summary, page or column header or footer, whatever path
  // asks for it.
  if (IsUniqueBand(cls) && PageHasBand(FPage, cls)) return nullptr;
  const bool vertical = Tag >= 100;

  // 3.
  auto* band = ObjectAs<TfrxBand>(TfrxComponent::DesignCreate(cls, FPage, 0));
  if (!band) return nullptr;
  band->CreateUniqueName();
  band->SetVertical(vertical);

  // 4.
  if (!vertical) {
    Extended top = 10000;
    if (FWorkspace && FWorkspace->FreeBandsPlacement()) {
      Extended lowest = 0;
      const TList* children = FPage->ChildrenIfAny();
      for (Integer i = 0; children && i < children->Count(); ++i) {
        auto* b = ObjectAs<TfrxBand>(static_cast<TObject*>(children->Items(i)));
        if (b && b != band && !b->Vertical()) lowest = std::max(lowest, b->Top() + b->Height());
      }
      top = lowest + FWorkspace->BandHeader() + 4;
      const Extended gy = FWorkspace->GridY();
      if (gy > 0) top = std::nearbyint(static_cast<double>(top / gy)) * gy;
      top = RoundBandTopTo8(top);
    }
    band->SetTop(top);
  }

  // 5.
  Extended h = 20;
  switch (FUnits) {
    case duCM: h = fr01cm * 6; break;
    case duInches: h = fr01in * 3; break;
    case duPixels: h = 20; break;
    case duChars: h = fr1CharY; break;
  }
  if (vertical) {
    band->SetLeft(h);
    band->SetWidth(h);
  } else {
    band->SetHeight(h);
  }

  // Add child band: the new child takes the band's former child and becomes its child.
  if (LinkTo) {
    auto* child = ObjectAs<TfrxChild>(band);
    if (child) {
      TfrxChild* former = LinkTo->Child();
      child->SetChild(former);
      LinkTo->SetChild(child);
    }
  }

  // 6.
  Objects()->Add(band);
  SelectedObjects()->Clear();
  SelectedObjects()->Add(band);
  SetModified(true);
  OnSelectionChanged(this);
  if (ObjectSelectB) ObjectSelectB->SetDown(true);
  SelectToolBClick(ObjectSelectB);
  if (FEditAfterInsert) EditObject(this);
  return band;
}

// ---------------------------------------------------------------------------------------
// Editing the selected object

void TfrxDesignerForm::EditObject(TObject*) {
  TList* sel = SelectedObjects();
  auto* first = sel && sel->Count() > 0 ? ObjectAs<TfrxComponent>(static_cast<TObject*>(sel->Items(0))) : nullptr;
  if (!first || first->Restrictions().Contains(rfDontEdit) || !CanChangeReport()) return;
  std::unique_ptr<TfrxComponentEditor> editor(GetComponentEditorRegistry()->GetComponentEditor(first, this, nullptr));
  if (!editor || !editor->HasEditor() || !editor->Edit()) return;
  SetModified(true);
  if (first == FPage) SetPageDimensions();
}

// ---------------------------------------------------------------------------------------
// Wizard buttons

void TfrxDesignerForm::CreateExtraToolsButtons() {
  if (!ExtraToolsTB) return;
  TfrxWizardCollection* reg = GetWizardRegistry();
  for (Integer i = 0; i < reg->Count(); ++i) {
    TfrxWizardItem* item = reg->Items(i);
    if (!item || !item->IsToolbarWizard || !item->ClassRef) continue;
    if (item->ButtonBmp && item->ButtonImageIndex == -1)
      if (TImageList* images = GetResourceTable()->MainButtonImages())
        item->ButtonImageIndex = images->Add(item->ButtonBmp, nullptr);
    String hint = item->ClassRef->Name;
    if (item->ClassRef->Factory && item->ClassRef->InheritsFrom(TfrxCustomWizard::StaticClass())) {
      try {
        std::unique_ptr<TObject> w(item->ClassRef->Factory(this));
        if (auto* wiz = ObjectAs<TfrxCustomWizard>(w.get())) hint = wiz->GetDescription();
      } catch (...) {
      }
    }
    auto* b = new TToolButton(this);
    b->SetParent(ExtraToolsTB);
    b->SetBounds(1000, 0, 22, 22);
    b->SetTag(i);
    b->SetImageIndex(item->ButtonImageIndex);
    b->SetHint(hint);
    b->OnClick = [this](TObject* S) { WizardButtonClick(S); };
  }
  ExtraToolsTB->SetHeight(27);
  ExtraToolsTB->SetWidth(27);
}

void TfrxDesignerForm::WizardButtonClick(TObject* Sender) {
  auto* c = ObjectAs<TComponent>(Sender);
  if (!c) return;
  TfrxWizardCollection* reg = GetWizardRegistry();
  if (c->Tag() < 0 || c->Tag() >= reg->Count()) return;
  TfrxWizardItem* item = reg->Items(c->Tag());
  if (!item || !item->ClassRef || !item->ClassRef->Factory ||
      !item->ClassRef->InheritsFrom(TfrxCustomWizard::StaticClass()))
    return;
  std::unique_ptr<TObject> w(item->ClassRef->Factory(this));
  auto* wiz = ObjectAs<TfrxCustomWizard>(w.get());
  if (wiz && wiz->Execute()) SetModified(true);
}
