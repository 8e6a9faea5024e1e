// The preview window: tool bar, zoom and page boxes, status bar, export menu, context menu,
// keys, full screen and the window messages around one preview control.
#include <algorithm>
#include <cmath>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboSupport.h"
#include "platform/ui/SysCommand.h"
#include "platform/ui/UITypeInfo.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxPreview.h"
#include "report/model/frxDsgnIntf.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Creates the preview window's controls in code and ties them to one TfrxPreview, which does the
// real work. The constructor builds everything through FormCreate; Init then fits the controls to
// the report's preview options and the registered export filters, and may run more than once.
// Button clicks, keys and menu items are passed on to FPreview, which reports page changes back
// through OnPageChanged. The context menu is derived from the tool bar, and a button finds its
// menu item through a handle kept in its Tag. So visibility has to be settled first, the menu
// built next and the enabled states refreshed last.
FENWIC_PUBLISHED(TfrxPreviewForm, TfrxCustomPreviewForm) {
  using F = TfrxPreviewForm;
  // The strings in this list equal the names FormCreate gives the same controls with SetName, so a
  // renamed control has to change in both places.
  P.Field(u"ToolBar", &F::ToolBar);
  P.Field(u"OpenB", &F::OpenB);
  P.Field(u"SaveB", &F::SaveB);
  P.Field(u"PrintB", &F::PrintB);
  P.Field(u"ExportB", &F::ExportB);
  P.Field(u"FindB", &F::FindB);
  P.Field(u"PageSettingsB", &F::PageSettingsB);
  P.Field(u"Sep3", &F::Sep3);
  P.Field(u"ZoomCB", &F::ZoomCB);
  P.Field(u"Sep1", &F::Sep1);
  P.Field(u"Sep2", &F::Sep2);
  P.Field(u"FirstB", &F::FirstB);
  P.Field(u"PriorB", &F::PriorB);
  P.Field(u"Sep4", &F::Sep4);
  P.Field(u"PageE", &F::PageE);
  P.Field(u"NextB", &F::NextB);
  P.Field(u"LastB", &F::LastB);
  P.Field(u"StatusBar", &F::StatusBar);
  P.Field(u"ZoomMinusB", &F::ZoomMinusB);
  P.Field(u"Sep5", &F::Sep5);
  P.Field(u"ZoomPlusB", &F::ZoomPlusB);
  P.Field(u"DesignerB", &F::DesignerB);
  P.Field(u"frTBPanel1", &F::frTBPanel1);
  P.Field(u"CancelB", &F::CancelB);
  P.Field(u"ExportPopup", &F::ExportPopup);
  P.Field(u"HiddenMenu", &F::HiddenMenu);
  P.Field(u"Showtemplate1", &F::Showtemplate1);
  P.Field(u"RightMenu", &F::RightMenu);
  P.Field(u"FullScreenBtn", &F::FullScreenBtn);
  P.Field(u"EmailB", &F::EmailB);
  P.Field(u"PdfB", &F::PdfB);
  P.Field(u"OutlineB", &F::OutlineB);
  P.Field(u"ThumbB", &F::ThumbB);
  P.Field(u"N1", &F::N1);
  P.Field(u"ExpandMI", &F::ExpandMI);
  P.Field(u"CollapseMI", &F::CollapseMI);
}

namespace {
// Typed zooms above this are taken as this (2000 %): larger ones only make pages no screen
// shows.
constexpr Extended MaxTypedZoom = 20;

String Txt(Integer Id) { return GetResourceTable()->GetTextById(Id); }
String Res(const char16_t* Name) { return GetResourceTable()->Get(Name); }

// False without a report. Init then hides the buttons that depend on an option, while the close
// button stays, because pbNoClose also reads as absent.
bool HasButton(TfrxReport* R, TfrxPreviewButton B) { return R && R->PreviewOptions()->FButtons.Contains(B); }
}  // namespace

IfrxPreviewForm* frxCreatePreviewForm() { return new TfrxPreviewForm(Application); }

// The system command handler is set after FormCreate, so the controls exist before a command can
// arrive through it.
TfrxPreviewForm::TfrxPreviewForm(TComponent* AOwner) : TfrxCustomPreviewForm(AOwner) {
  FormCreate();
  SetSysCommandHandler(this, [this](Integer Command) { WMSysCommand(Command); });
}

TfrxPreviewForm::~TfrxPreviewForm() {
  // The preview goes first, so nothing it calls back on reaches half-destroyed controls.
  if (FPreview) {
    TfrxPreview* p = FPreview;
    // The member is cleared before the delete, so methods that test FPreview, such as
    // UpdateZoomText, KeyDown and CloseQuery, see null if they are called while the preview is
    // being destroyed.
    FPreview = nullptr;
    delete p;
  }
}

// Caption and Hint are resource ids, and 0 leaves the text empty. An empty hint also matters
// later, since BuildContextMenu skips such buttons. The button gets no parent here; FormCreate
// puts it on the bar afterwards, which keeps creation order apart from bar order.
TToolButton* TfrxPreviewForm::MakeButton(const String& Name, Integer Caption, Integer Hint, Integer Image,
                                         std::function<void()> Click) {
  auto* b = new TToolButton(this);
  b->SetName(Name);
  if (Caption > 0) b->SetCaption(Txt(Caption));
  if (Hint > 0) b->SetHint(Txt(Hint));
  b->SetImageIndex(Image);
  // The handler drops the sender, so a Click that needs its button reads it from the form's
  // member.
  if (Click)
    b->OnClick = [Click = std::move(Click)](TObject*) { Click(); };
  return b;
}

TToolButton* TfrxPreviewForm::MakeSeparator(const String& Name) {
  auto* b = new TToolButton(this);
  b->SetName(Name);
  b->SetStyle(tbsSeparator);
  return b;
}

// The click handlers made here capture the form and read FPreview when they run, which is why they
// can be set up before the preview is created near the end of this method.
void TfrxPreviewForm::FormCreate() {
  SetCaption(Txt(100));
  SetClientWidth(803);
  SetClientHeight(584);
  SetPosition(poScreenCenter);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  // With key preview the form sees a key before the focused control does; the handling of Escape,
  // F11 and Enter in KeyDown depends on it.
  SetKeyPreview(true);
  SetShowHint(true);

  // The controls in their declaration order; they go on the bar in its own order below.
  ToolBar = new TToolBar(this);
  ToolBar->SetName(u"ToolBar");
  OpenB = MakeButton(u"OpenB", 103, 104, 0, [this] {
    FPreview->LoadFromFile();
    TfrxReport* r = Report();
    SetCaption(r && !r->ReportOptions()->FName.empty() ? r->ReportOptions()->FName : Txt(100));
  });
  SaveB = MakeButton(u"SaveB", 105, 106, 1, [this] { FPreview->SaveToFile(); });
  PrintB = MakeButton(u"PrintB", 101, 102, 2, [this] {
    // The destructor of this local enables the form again however Print ends, by return or by
    // exception. Without it a failed print could leave a disabled window.
    struct TEnableAgain {
      TfrxPreviewForm* F;
      ~TEnableAgain() { F->SetEnabled(true); }
    } again{this};
    FPreview->Print();
  });
  ExportB = MakeButton(u"ExportB", 107, 108, 3, [this] {
    // The point (0, button height) is the button's lower left corner, so the menu opens directly
    // under it.
    const TPoint p = ExportB->ClientToScreen(Point(0, ExportB->Height()));
    ExportPopup->Popup(p.X, p.Y);
  });
  FindB = MakeButton(u"FindB", 109, 110, 4, [this] { FPreview->Find(); });
  PageSettingsB = MakeButton(u"PageSettingsB", 120, 121, 7, [this] { FPreview->PageSetupDlg(); });
  Sep3 = new TfrxTBPanel(this);
  Sep3->SetName(u"Sep3");
  ZoomCB = new TfrxComboBox(this);
  ZoomCB->SetName(u"ZoomCB");
  Sep1 = MakeSeparator(u"Sep1");
  Sep2 = MakeSeparator(u"Sep2");
  FirstB = MakeButton(u"FirstB", 134, 135, 8, [this] { FPreview->First(); });
  PriorB = MakeButton(u"PriorB", 136, 137, 9, [this] { FPreview->Prior(); });
  Sep4 = new TfrxTBPanel(this);
  Sep4->SetName(u"Sep4");
  PageE = new TEdit(this);
  PageE->SetName(u"PageE");
  NextB = MakeButton(u"NextB", 138, 139, 10, [this] { FPreview->Next(); });
  LastB = MakeButton(u"LastB", 140, 141, 11, [this] { FPreview->Last(); });
  StatusBar = new TStatusBar(this);
  StatusBar->SetName(u"StatusBar");
  // Zoom is a factor, not a percentage: one click takes 1.0 (100 %) to 0.75 (75 %).
  ZoomMinusB = MakeButton(u"ZoomMinusB", 126, 127, 16, [this] { FPreview->SetZoom(FPreview->Zoom() - 0.25L); });
  Sep5 = MakeSeparator(u"Sep5");
  ZoomPlusB = MakeButton(u"ZoomPlusB", 124, 125, 15, [this] { FPreview->SetZoom(FPreview->Zoom() + 0.25L); });
  DesignerB = MakeButton(u"DesignerB", 132, 133, 21, [this] { FPreview->Edit(); });
  frTBPanel1 = new TfrxTBPanel(this);
  frTBPanel1->SetName(u"frTBPanel1");
  CancelB = new TSpeedButton(this);
  CancelB->SetName(u"CancelB");
  ExportPopup = new TPopupMenu(this);
  ExportPopup->SetName(u"ExportPopup");
  HiddenMenu = new TPopupMenu(this);
  HiddenMenu->SetName(u"HiddenMenu");
  Showtemplate1 = new TMenuItem(this);
  Showtemplate1->SetName(u"Showtemplate1");
  RightMenu = new TPopupMenu(this);
  RightMenu->SetName(u"RightMenu");
  FullScreenBtn = MakeButton(u"FullScreenBtn", 0, 150, 22, [this] { SwitchToFullScreen(); });
  FullScreenBtn->SetCaption(u"F");
  // FEmailExport stays null until Init finds a mail filter, and a click does nothing until then.
  // PdfB works the same way with FPDFExport.
  EmailB = MakeButton(u"EmailB", 0, 152, 23, [this] {
    if (FEmailExport) FPreview->Export(FEmailExport);
  });
  EmailB->SetCaption(u"EmailB");
  PdfB = MakeButton(u"PdfB", 0, 151, 24, [this] {
    if (FPDFExport) FPreview->Export(FPDFExport);
  });
  PdfB->SetCaption(u"PdfB");
  OutlineB = MakeButton(u"OutlineB", 128, 129, 12, [this] { FPreview->SetOutlineVisible(OutlineB->Down()); });
  OutlineB->SetStyle(tbsCheck);
  ThumbB = MakeButton(u"ThumbB", 130, 131, 5, [this] { FPreview->SetThumbnailVisible(ThumbB->Down()); });
  ThumbB->SetStyle(tbsCheck);
  N1 = new TMenuItem(this);
  N1->SetName(u"N1");
  N1->SetCaption(u"-");
  ExpandMI = new TMenuItem(this);
  CollapseMI = new TMenuItem(this);

  // The status bar: page information, messages, hints.
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  // Resize relies on these three panels and returns early while there are fewer, as it can be
  // called while the window is still being set up.
  for (Integer i = 0; i < 3; ++i) StatusBar->AddPanel();
  StatusBar->Panels(0)->SetWidth(200);
  if (Screen && Screen->PixelsPerInch() > 96) StatusBar->SetHeight(24);

  // The bar in its order.
  ToolBar->SetParent(this);
  ToolBar->SetAlign(alTop);
  ToolBar->SetImages(GetResourceTable()->PreviewButtonImages());
  ToolBar->SetShowHint(true);
  Sep3->SetBounds(0, 0, 64, 22);
  ZoomCB->SetParent(Sep3);
  ZoomCB->SetBounds(0, 1, 62, 21);
  ZoomCB->SetListWidth(100);
  ZoomCB->SetHint(Txt(119));
  Sep4->SetBounds(0, 0, 40, 22);
  PageE->SetParent(Sep4);
  PageE->SetBounds(2, 3, 36, 16);
  PageE->SetBorderStyle(bsNone);
  PageE->SetHint(Txt(142));
  frTBPanel1->SetBounds(0, 0, 35, 22);
  CancelB->SetBounds(0, 0, 68, 22);
  CancelB->SetFlat(true);
  CancelB->SetCaption(Res(u"clClose"));
  CancelB->OnClick = [this](TObject*) { CancelClick(); };
  // This list sets the order on the bar, and the context menu depends on it too: BuildContextMenu
  // walks the bar up to the second separator, which is Sep2. Moving Sep1 or Sep2, or a button
  // across Sep2, changes that menu. Sep3 and Sep4 are panels holding the zoom and page boxes, not
  // separators.
  for (TControl* c : std::vector<TControl*>{PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, Sep1, ZoomPlusB, Sep3,
                                            ZoomMinusB, FullScreenBtn, Sep2, OutlineB, ThumbB, PageSettingsB,
                                            DesignerB, Sep5, FirstB, PriorB, Sep4, NextB, LastB, frTBPanel1, CancelB}) {
    c->SetParent(ToolBar);
    // Panels on the bar flow with the buttons.
    if (ObjectAs<TfrxTBPanel>(c)) c->SetAlign(alNone);
  }
  ExportB->SetDropdownMenu(ExportPopup);

  // ApplyZoomBox recognizes the last two entries by their index, 6 for page width and 7 for whole
  // page. An entry added before them shifts those numbers and needs a change there as well.
  ZoomCB->Items()->Add(u"25%");
  ZoomCB->Items()->Add(u"50%");
  ZoomCB->Items()->Add(u"75%");
  ZoomCB->Items()->Add(u"100%");
  ZoomCB->Items()->Add(u"150%");
  ZoomCB->Items()->Add(u"200%");
  ZoomCB->Items()->Add(Res(u"zmPageWidth"));
  ZoomCB->Items()->Add(Res(u"zmWholePage"));
  ZoomCB->OnSelect = [this](TObject*) { ApplyZoomBox(); };

  // The page box takes digits only.
  PageE->OnKeyPress = [](TObject*, Char& Key) {
    // Characters below the blank are let through so that Backspace and other control keys work.
    // Setting Key to 0 swallows the character. Pasted text does not pass this test character by
    // character, so ApplyPageBox still checks what it reads.
    if (Key >= u' ' && (Key < u'0' || Key > u'9')) Key = 0;
  };

  Showtemplate1->SetCaption(u"Show template");
  Showtemplate1->OnClick = [this](TObject*) { FPreview->ShowSourcePages(); };
  HiddenMenu->Items()->Add(Showtemplate1);
  DesignerB->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
    if (Button != mbRight) return;
    const TPoint p = DesignerB->ClientToScreen(Point(0, 0));
    HiddenMenu->Popup(p.X, p.Y);
  };

  ExpandMI->SetName(u"ExpandMI");
  ExpandMI->SetCaption(Txt(600));
  ExpandMI->OnClick = [this](TObject*) { ExpandAll(); };
  CollapseMI->SetName(u"CollapseMI");
  CollapseMI->SetCaption(Txt(601));
  CollapseMI->OnClick = [this](TObject*) { CollapseAll(); };
  // These three items must stay first in the menu: BuildContextMenu keeps indexes 0 to 2 and
  // replaces whatever follows.
  RightMenu->Items()->Add(CollapseMI);
  RightMenu->Items()->Add(ExpandMI);
  RightMenu->Items()->Add(N1);
  SetPopupMenu(RightMenu);

  FPreview = new TfrxPreview(this);
  FPreview->SetName(u"Preview");
  FPreview->SetParent(this);
  FPreview->SetAlign(alClient);
  FPreview->SetBorderStyle(bsNone);
  FPreview->SetBevelKind(bkNone);
  FPreview->OnPageChanged = [this](TfrxPreview* Sender, Integer PageNo) { PageChanged(Sender, PageNo); };
  // The tool bar is hidden in full screen, so a double click serves as a way back beside F11. In
  // the normal window it does nothing.
  FPreview->OnDblClick = [this](TObject*) {
    if (FFullScreen) SwitchToFullScreen();
  };
  // The preview becomes the active control once the window is on the screen (DoShow).

  Sep3->SetParentBackground(false);
  Sep4->SetParentBackground(false);
  frTBPanel1->SetParentBackground(false);
  FFullScreen = false;
  FPDFExport = nullptr;
  FEmailExport = nullptr;
  ToolBar->ArrangeButtons();
}

// ---------------------------------------------------------------------------------------
// Init

void TfrxPreviewForm::Init() {
  FPreview->Init();
  TfrxReport* r = Report();
  TfrxPreviewOptions* o = r ? r->PreviewOptions() : nullptr;
  if (o) {
    if (o->FMaximized) SetWindowState(wsMaximized);
    if (o->FMDIChild) SetFormStyle(fsMDIChild);
    // The fixed zoom is set first and the mode second, so the mode from the options is the last
    // request the preview gets.
    FPreview->SetZoom(o->FZoom);
    FPreview->SetZoomMode(o->FZoomMode);
    DesignerB->SetEnabled(o->FAllowEdit);
    FPreview->Workspace()->SetRTLLanguage(o->FRTLPreview);
  }

  // Visibility by the buttons of the options.
  auto has = [&](TfrxPreviewButton b) { return HasButton(r, b); };
  PrintB->SetVisible(has(pbPrint));
  OpenB->SetVisible(has(pbLoad));
  SaveB->SetVisible(has(pbSave));
  ExportB->SetVisible(has(pbExport));
  FindB->SetVisible(has(pbFind));
  // Both quick export buttons start hidden; the filter loop below shows one when its filter is
  // registered and pbExportQuick is set.
  PdfB->SetVisible(false);
  EmailB->SetVisible(false);
  ZoomPlusB->SetVisible(has(pbZoom));
  ZoomMinusB->SetVisible(has(pbZoom));
  Sep3->SetVisible(has(pbZoom));
  FullScreenBtn->SetVisible(has(pbZoom) && !has(pbNoFullScreen));
  if (!has(pbZoom)) Sep1->SetVisible(false);
  OutlineB->SetVisible(has(pbOutline));
  ThumbB->SetVisible(has(pbOutline));
  PageSettingsB->SetVisible(has(pbPageSetup));
  DesignerB->SetVisible(has(pbEdit));
  if (!PageSettingsB->Visible() && !DesignerB->Visible()) Sep2->SetVisible(false);
  FirstB->SetVisible(has(pbNavigator));
  PriorB->SetVisible(has(pbNavigator));
  NextB->SetVisible(has(pbNavigator));
  LastB->SetVisible(has(pbNavigator));
  Sep4->SetVisible(has(pbNavigator));
  if (!has(pbNavigator)) Sep5->SetVisible(false);
  CancelB->SetVisible(!has(pbNoClose));
  ToolBar->SetShowCaptions(o && o->FShowCaptions);

  // The export menu from the registered filters.
  TfrxExportFilterCollection* filters = GetExportFilterRegistry();
  if (filters->Count() == 0) ExportB->SetVisible(false);
  // The menu and both filter pointers are reset before the loop, so a repeated Init neither
  // doubles the entries nor keeps a filter that is no longer registered.
  ExportPopup->Items()->Clear();
  FPDFExport = nullptr;
  FEmailExport = nullptr;
  for (Integer i = 0; i < filters->Count(); ++i) {
    TfrxCustomExportFilter* f = filters->GetExportFilterItem(i);
    if (!f) continue;
    auto* m = new TMenuItem(ExportPopup);
    m->SetCaption(f->GetDescription() + u"...");
    // The tag is the filter's index in the registry, not its place in the menu. The two differ
    // once an empty entry is skipped: with entry 1 empty, the menu items for filters 0 and 2 carry
    // the tags 0 and 2. ExportItemClick looks the filter up by this number.
    m->SetTag(i);
    m->OnClick = [this](TObject* Sender) { ExportItemClick(Sender); };
    ExportPopup->Items()->Add(m);
    // The quick buttons find their filters by class name. If two filters share the PDF class name,
    // the later one is used.
    const String cls = f->ClassName();
    if (cls == u"TfrxPDFExport") {
      FPDFExport = f;
      PdfB->SetVisible(has(pbExportQuick));
    }
    // This option leaves FEmailExport null and the button hidden, but the mail filter keeps the
    // entry it has just been given in the export menu.
    if (has(pbNoEmail)) {
      EmailB->SetVisible(false);
    } else if (cls == u"TfrxMailExport") {
      FEmailExport = f;
      EmailB->SetVisible(has(pbExportQuick));
    }
  }

  if (r && !r->ReportOptions()->FName.empty()) SetCaption(r->ReportOptions()->FName);

  // This call has to come after the visibility settings and the export menu, because it skips
  // hidden buttons and copies the export entries. It has to come before RefreshButtonStates, which
  // enables or disables the new items through the buttons' tags.
  BuildContextMenu();
  // A right-to-left window lays its controls out mirrored, once (Init may run again), and
  // the preview's side panels follow the reading order.
  if (UseRightToLeftAlignment() && !FMirrored) {
    FMirrored = true;
    frxMirrorControls(this);
    FPreview->PlaceSidePanels();
  }
  RefreshButtonStates();
  SetPopupMenu(RightMenu);
  ToolBar->ArrangeButtons();
  UpdateZoomText();
}

// Mirrors the first part of the tool bar in the context menu: a visible button with a hint becomes
// an item that clicks the button, and a drop-down menu becomes a submenu.
void TfrxPreviewForm::BuildContextMenu() {
  // Earlier mirrored items go (Init may run again); the drill-down items stay.
  while (RightMenu->Items()->Count() > 3) {
    // Index 3 is read again on each turn because removing an item moves the next one into its
    // place. The item is taken out of the menu before it is deleted.
    TMenuItem* m = RightMenu->Items()->Items(3);
    RightMenu->Items()->Remove(m);
    delete m;
  }
  RightMenu->SetImages(ToolBar->Images());
  Integer separators = 0;
  for (Integer i = 0; i < ToolBar->ButtonCount(); ++i) {
    TToolButton* b = ToolBar->Buttons(i);
    if (b->Style() == tbsSeparator || b->Style() == tbsDivider) {
      // The separator count ignores visibility, so the walk ends at Sep2 even when Init has hidden
      // Sep1 or Sep2. The menu thus gets the buttons from PrintB to FullScreenBtn with one
      // dividing line between the two groups.
      if (++separators == 2) break;
      auto* sep = new TMenuItem(RightMenu);
      sep->SetCaption(u"-");
      RightMenu->Items()->Add(sep);
      continue;
    }
    if (b->Style() == tbsCheck || !b->Visible() || b->Hint().empty()) continue;
    auto* m = new TMenuItem(RightMenu);
    m->SetCaption(b->Hint());
    m->SetImageIndex(b->ImageIndex());
    m->OnClick = [b](TObject*) { b->Click(); };
    // Tag is an Integer and takes the item's handle instead of a pointer. RefreshButtonStates
    // turns it back into the menu item with TObject::FromHandle, so Tag must not be used for
    // anything else on these buttons.
    b->SetTag(static_cast<Integer>(m->Handle()));
    if (TPopupMenu* drop = b->DropdownMenu()) {
      for (Integer k = 0; k < drop->Items()->Count(); ++k) {
        TMenuItem* src = drop->Items()->Items(k);
        auto* copy = new TMenuItem(RightMenu);
        copy->SetCaption(src->Caption());
        // The copy takes the tag along with the handler, since ExportItemClick picks the filter
        // from the sender's tag.
        copy->SetTag(src->Tag());
        copy->OnClick = src->OnClick;
        m->Add(copy);
      }
    }
    RightMenu->Items()->Add(m);
  }
}

// ---------------------------------------------------------------------------------------
// States, status bar, boxes

void TfrxPreviewForm::RefreshButtonStates() {
  // While a report is being built, hasPages is false whatever the page count, so commands on pages
  // stay disabled until the build is over.
  const bool building = FPreview->Running();
  const bool hasPages = !building && FPreview->PreviewPages() && FPreview->PageCount() > 0;
  auto enable = [](TToolButton* b, bool e) {
    b->SetEnabled(e);
    if (e) b->SetDown(false);
    if (auto* m = ObjectAs<TMenuItem>(TObject::FromHandle(static_cast<THandle32>(b->Tag())))) m->SetEnabled(e);
  };
  for (TToolButton* b : {PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, PageSettingsB}) enable(b, hasPages);
  TfrxReport* r = Report();
  // Unlike the others, the designer button does not need finished pages, just a report whose
  // options allow editing.
  enable(DesignerB, !building && r && r->PreviewOptions()->FAllowEdit);
  bool drill = false;
  // The report's objects are left alone during a build. The search stops at the first group header
  // with drill-down, as one is enough to show the expand and collapse items.
  if (r && !building) {
    TList* all = r->AllObjects();
    for (Integer i = 0; i < all->Count() && !drill; ++i)
      if (auto* g = ObjectAs<TfrxGroupHeader>(static_cast<TObject*>(all->Items(i)))) drill = g->DrillDown();
  }
  ExpandMI->SetVisible(drill);
  CollapseMI->SetVisible(drill);
  N1->SetVisible(drill);
}

void TfrxPreviewForm::PageChanged(TfrxPreview* Sender, Integer PageNo) {
  TfrxReport* r = Report();
  // In the first of two passes the count is just the pages made so far and not the final total, so
  // the status names the pass instead of giving a "page of" text.
  const Integer count = FPreview->PageCount();
  String info;
  if (FPreview->Running() && r && r->Engine() && r->Engine()->DoublePass() && !r->Engine()->FinalPass())
    info = Res(u"clFirstPass") + u" " + IntToStr(count);
  else
    info = Format(Res(u"clPageOf"), {PageNo, count});
  StatusBar->Panels(0)->SetText(info);
  PageE->SetText(IntToStr(PageNo));
}

void TfrxPreviewForm::SetMessageText(const String& Value, bool IsHint) {
  if (!IsHint) {
    StatusBar->Panels(1)->SetText(Value);
  } else if (!(Value.empty() && StatusBar->Panels(2)->Text().empty())) {
    StatusBar->Panels(2)->SetText(Value);
  }
  // Pending messages are handled here so the text is painted during a long command. Other handlers
  // of the window may therefore run inside this call, and callers must be ready for that.
  Application->ProcessMessages();
}

void TfrxPreviewForm::UpdateZoomText() {
  if (!FPreview) return;
  // The factor is rounded to a whole percentage for display, so 0.333 shows as 33%. The exact zoom
  // in the preview is not touched.
  ZoomCB->SetText(IntToStr(static_cast<Integer>(Round(FPreview->Zoom() * 100))) + u"%");
}

void TfrxPreviewForm::ApplyZoomBox() {
  if (FPreview->CanFocus()) FPreview->SetFocus();
  const Integer idx = ZoomCB->ItemIndex();
  if (idx == 6) {
    FPreview->SetZoomMode(zmPageWidth);
  } else if (idx == 7) {
    FPreview->SetZoomMode(zmWholePage);
  } else {
    String s = ZoomCB->Text();
    const auto pct = s.find(u'%');
    // The percent sign becomes a blank and blanks are then removed, so "75 %" is read as "75" and
    // gives 0.75.
    if (pct != String::npos) s[pct] = u' ';
    s.erase(std::remove(s.begin(), s.end(), u' '), s.end());
    if (!s.empty()) {
      // Text that is no number leaves the zoom as it is.
      try {
        const Extended z = TextToNumber(s) / 100;
        // The cap applies to the factor: a typed 5000 gives 50 and is taken as 20. Values that are
        // not finite are ignored.
        if (std::isfinite(static_cast<double>(z))) FPreview->SetZoom(std::min(z, MaxTypedZoom));
      } catch (const EConvertError&) {
      }
    }
  }
  // The box shows the zoom in force once the event loop comes round.
  PostCall([this] { UpdateZoomText(); });
}

void TfrxPreviewForm::ApplyPageBox() {
  Int64 v = 0;
  if (TryStrToInt64(PageE->Text(), v)) {
    // The clamp comes before the cast to Integer, so a huge entry such as 3000000000 becomes
    // 2147483647 and does not wrap to a negative page number.
    FPreview->SetPageNo(static_cast<Integer>(std::clamp<Int64>(v, -2147483647LL, 2147483647LL)));
    if (FPreview->CanFocus()) FPreview->SetFocus();
  }
  // The box is rewritten from the preview's own page number, which replaces both text that is no
  // number and a page the preview did not go to.
  PageE->SetText(IntToStr(FPreview->PageNo()));
}

void TfrxPreviewForm::PreviewSetCloseCaption(const String& Caption) { CancelB->SetCaption(Caption); }

void TfrxPreviewForm::PreviewClearStatus() { StatusBar->Panels(1)->SetText(String()); }

// Writes to the same panel as a plain message in SetMessageText, but without handling pending
// messages.
void TfrxPreviewForm::PreviewShowStatus(const String& Text) { StatusBar->Panels(1)->SetText(Text); }

// The outline and the thumbnails share the side panel: one button down releases the other.
void TfrxPreviewForm::PreviewOutlineDown(bool Down) {
  OutlineB->SetDown(Down);
  if (Down) ThumbB->SetDown(false);
}

void TfrxPreviewForm::PreviewThumbnailDown(bool Down) {
  ThumbB->SetDown(Down);
  if (Down) OutlineB->SetDown(false);
}

void TfrxPreviewForm::DoShow() {
  TfrxCustomPreviewForm::DoShow();
  if (FPreview && FPreview->CanFocus()) SetActiveControl(FPreview);
}

void TfrxPreviewForm::Resize() {
  TfrxCustomPreviewForm::Resize();
  if (!StatusBar || StatusBar->PanelCount() < 3) return;
  // The two text panels share what the page panel leaves: a client width of 803 less 200 is 603,
  // and half of it, 301.5, is rounded to 302 for both.
  const Integer w = static_cast<Integer>(Round(static_cast<Extended>(ClientWidth() - StatusBar->Panels(0)->Width()) / 2));
  StatusBar->Panels(1)->SetWidth(w);
  StatusBar->Panels(2)->SetWidth(w);
}

// ---------------------------------------------------------------------------------------
// Commands

void TfrxPreviewForm::CancelClick() {
  // Serves both the close button and Escape. The order makes a press stop a running build first,
  // or else a search, and close the window just when neither is going on.
  if (FPreview->Running()) FPreview->Cancel();
  else if (FPreview->Searching()) FPreview->StopSearch();
  else Close();
}

void TfrxPreviewForm::ExportItemClick(TObject* Sender) {
  auto* m = ObjectAs<TMenuItem>(Sender);
  TfrxExportFilterCollection* filters = GetExportFilterRegistry();
  // The tag is checked against the registry as it is now, since the menu was filled earlier, in
  // Init.
  if (!m || m->Tag() < 0 || m->Tag() >= filters->Count()) return;
  struct TEnableAgain {
    TfrxPreviewForm* F;
    ~TEnableAgain() { F->SetEnabled(true); }
  } again{this};
  FPreview->Export(filters->GetExportFilterItem(m->Tag()));
}

void TfrxPreviewForm::SwitchToFullScreen() {
  if (!FFullScreen) {
    StatusBar->SetVisible(false);
    ToolBar->SetVisible(false);
    // Border and state are saved before they are changed; read later, they would be the full
    // screen values and there would be nothing to go back to.
    FOldBS = BorderStyle();
    FOldState = WindowState();
    SetBorderStyle(bsNone);
    SetWindowState(wsMaximized);
    FFullScreen = true;
  } else {
    // The way back undoes the steps in reverse: window state first, then the border.
    SetWindowState(FOldState);
    SetBorderStyle(FOldBS);
    StatusBar->SetVisible(true);
    ToolBar->SetVisible(true);
    FFullScreen = false;
  }
}

// Changes the groups' setting first, then drops the recorded drill state and refreshes the report
// last, so that the refresh works with the new values. Headers without drill-down keep their
// setting.
void TfrxPreviewForm::SetDrillDown(bool Expand) {
  TfrxReport* r = Report();
  if (!r) return;
  FPreview->Lock();
  TList* all = r->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* g = ObjectAs<TfrxGroupHeader>(static_cast<TObject*>(all->Items(i))))
      if (g->DrillDown()) g->SetExpandDrillDown(Expand);
  r->DrillState()->Clear();
  FPreview->RefreshReport();
}

void TfrxPreviewForm::ExpandAll() { SetDrillDown(true); }

void TfrxPreviewForm::CollapseAll() {
  SetDrillDown(false);
  // The collapsed report can be much shorter, so the view goes back to the start and not to an old
  // position that may be gone.
  FPreview->SetPosition(0, 0);
}

// ---------------------------------------------------------------------------------------
// Keys, wheel, closing, window messages

void TfrxPreviewForm::KeyDown(Word& Key, TShiftState Shift) {
  // A handled key is set to 0 so that no other control acts on it. Escape, F11, F1 and Enter are
  // decided here and are not offered to the preview's DoShortCut; a key that nobody takes goes on
  // to the base class.
  switch (Key) {
    case VK_ESCAPE:
      CancelClick();
      Key = 0;
      return;
    case VK_F11:
      SwitchToFullScreen();
      Key = 0;
      return;
    case VK_F1:
      GetResourceTable()->Help(this);
      Key = 0;
      return;
    case VK_RETURN:
      // The edit part of a combo box is a window of its own, so the focus may be there while the
      // box itself does not report it. Hence the third test.
      if (ActiveControl() == ZoomCB || ZoomCB->Focused() || ComboEditFocused(ZoomCB)) {
        ApplyZoomBox();
        Key = 0;
        return;
      }
      if (ActiveControl() == PageE || PageE->Focused()) {
        ApplyPageBox();
        Key = 0;
        return;
      }
      break;
    default:
      // The commands' keys work wherever the focus is in the window (the page box, the zoom box).
      if (FPreview && FPreview->DoShortCut(Key, Shift)) return;
      break;
  }
  TfrxCustomPreviewForm::KeyDown(Key, Shift);
}

bool TfrxPreviewForm::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  // The wheel scrolls the preview wherever the focus is, and returning true marks it as handled,
  // so the zoom box does not change its entry as well. The Ctrl state is passed along for the
  // preview to act on.
  if (FPreview) FPreview->MouseWheelScroll(WheelDelta, false, Shift.Contains(ssCtrl));
  return true;
}

bool TfrxPreviewForm::CloseQuery() {
  // Closing while the report is built into the window is refused; so is closing while a
  // command runs (a search stops, so that the next try closes the window).
  if (FPreview && FPreview->Running()) return false;
  if (FPreview && FPreview->Busy()) {
    FPreview->StopSearch();
    return false;
  }
  return TfrxCustomPreviewForm::CloseQuery();
}

void TfrxPreviewForm::DoClose(TCloseAction& Action) {
  TfrxCustomPreviewForm::DoClose(Action);
  // Set after the base class has run, so FFreeOnClose overrides the action chosen there. The
  // report's OnClosePreview is raised last, while the form still exists.
  if (FFreeOnClose) Action = caFree;
  if (TfrxReport* r = Report())
    if (r->OnClosePreview) r->OnClosePreview(this);
}

void TfrxPreviewForm::WMActivateApp(bool Active) {
  // Applies when the application becomes active with another form as its minimized main form.
  // Restoring can move the focus to that form, so the preview takes it back.
  if (Active && Application && Application->MainForm() && Application->MainForm() != this &&
      Application->MainForm()->WindowState() == wsMinimized) {
    Application->Restore();
    SetFocus();
  }
  TfrxCustomPreviewForm::WMActivateApp(Active);
}

void TfrxPreviewForm::WMSysCommand(Integer Command) {
  TfrxReport* r = Report();
  // A modal preview keeps the other windows disabled, so minimizing it alone would leave the user
  // with windows that do not respond. The whole application is minimized instead. MDI children and
  // windows that are not modal take the default path.
  if (Command == SC_MINIMIZE && r && !r->PreviewOptions()->FMDIChild && r->PreviewOptions()->FModal) {
    Application->Minimize();
    return;
  }
  DefaultSysCommand(this, Command);
}
