// The designer window's creation and set-up: the controls, FormCreate, and the first showing
// (image lists, design surface, code window, tab set, tool windows, auxiliary objects,
// captions, the zoom and font-size boxes, the report loaded into the views).
#include <cmath>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SysCommand.h"
#include "platform/ui/Tabs.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSampleFormat.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxRes.h"
#include "script/fs_itools.h"

FENWIC_PUBLISHED(TfrxDesignerForm, TfrxCustomDesigner) {}

IfrxDesigner* frxCreateDesignerForm(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner) {
  return new TfrxDesignerForm(AOwner, AReport, APreviewDesigner);
}

TfrxDesignerForm::TfrxDesignerForm(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner)
    : TfrxCustomDesigner(AOwner, AReport, APreviewDesigner) {
  CreateControls(this);
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  FormCreate(this);
}

TfrxDesignerForm::~TfrxDesignerForm() {
  // A window freed without its close handler (a host deleting it) still gives back what it
  // holds; the views it owns go with the components.
  if (Timer) Timer->SetEnabled(false);
  ReleaseAuxObjects();
  OnShow = nullptr;
  OnCloseQuery = nullptr;
  OnClose = nullptr;
  if (FReport && FReport->Designer() == this) FReport->SetDesigner(nullptr);
}

void TfrxDesignerForm::FormCreate(TObject*) {
  // The status bar's system-colour hook has no counterpart here.
  for (TfrxDockSite* site : {LeftDockSite1, LeftDockSite2, RightDockSite, CodeDockSite})
    if (site) site->SetTopParentWin(this);
  for (TPanel* p : std::initializer_list<TPanel*>{PanelTB1, PanelTB2, PanelTB3, frTBPanel1})
    if (p) p->SetParentBackground(false);
  // The window's own controls.
  SetSysCommandHandler(this, [this](Integer Command) {
    if (!WMSysCommand(Command)) DefaultSysCommand(this, Command);
  });
  if (StatusBar) {
    StatusBar->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
      StatusBarMouseDown(S, B, Sh, X, Y);
    };
    StatusBar->OnDblClick = [this](TObject* S) { StatusBarDblClick(S); };
    StatusBar->OnDrawPanel = [this](TStatusBar* B, TStatusPanel* P, const TRect& R) { StatusBarDrawPanel(B, P, R); };
  }
  if (ScaleCB) {
    ScaleCB->OnSelect = [this](TObject* S) { ScaleCBClick(S); };
    ScaleCB->OnKeyDown = [this](TObject* S, Word& Key, TShiftState) {
      if (Key == VK_RETURN) ScaleCBClick(S);
    };
  }
  // The commands, the context menu and the key preview.
  CreateCommandHandlers();
  if (ShowGridB) ShowGridB->OnClick = [this](TObject*) { SetShowGrid(ShowGridB->Down()); };
  if (AlignToGridB) AlignToGridB->OnClick = [this](TObject*) { SetGridAlign(AlignToGridB->Down()); };
  if (ScrollBox) {
    ScrollBox->OnMouseWheel = [this](TObject*, TShiftState Shift, Integer Delta, TPoint Pos, bool& Handled) {
      if (Shift.Contains(ssCtrl)) Handled = DoMouseWheel(Shift, Delta, Pos);
      else {
        ScrollBoxMouseWheel(Delta);
        Handled = true;
      }
    };
  }
  if (TfrxDesigner* comp = frxDesignerComp()) {
    String ext = comp->TemplatesExt();
    if (ext.size() > 1 && ext[0] == u'.') {
      ext.erase(0, 1);
      comp->SetTemplatesExt(ext);
    }
    FTemplateExt = comp->TemplatesExt();
  } else {
    FTemplateExt = u"do3";
  }
}

// ---------------------------------------------------------------------------------------
// The first showing

void TfrxDesignerForm::FormShow(TObject*) {
  // Hiding and showing the window again keeps what the first showing built.
  if (FSetUpDone) return;
  FSetUpDone = true;
  TfrxResources* res = GetResourceTable();

  // 1. Image lists.
  for (TToolBar* tb : {CodeTB, StandardTB, TextTB, FrameTB, AlignTB, ExtraToolsTB}) {
    if (!tb) continue;
    tb->SetImages(res->MainButtonImages());
    tb->SetDisabledImages(res->DisabledButtonImages());
  }
  if (ObjectsTB1) ObjectsTB1->SetImages(res->ObjectImages());
  if (ObjectsPopup) ObjectsPopup->SetImages(res->ObjectImages());
  if (MainMenu) MainMenu->SetImages(res->MainButtonImages());
  if (PagePopup) PagePopup->SetImages(res->MainButtonImages());
  if (TabPopup) TabPopup->SetImages(res->MainButtonImages());
  if (BandsPopup) BandsPopup->SetImages(res->MainButtonImages());
  if (ActionList) ActionList->SetImages(res->MainButtonImages());
  // The tool bars paint their own background, a gradient when the designer component asks.
  TfrxDesigner* comp = frxDesignerComp();
  const bool gradient = comp && comp->Gradient();
  for (TToolBar* tb : {StandardTB, TextTB, FrameTB, AlignTB, ExtraToolsTB, ObjectsTB1}) {
    if (!tb) continue;
    if (gradient) {
      tb->SetDrawingStyle(TTBDrawingStyle::dsGradient);
      tb->SetGradientEndColor(comp->GradientEnd());
    }
    tb->SetTransparent(false);
  }
  if (gradient) {
    for (TControlBar* bar : {DockTop, DockBottom}) {
      if (!bar) continue;
      bar->SetDrawingStyle(TBandDrawingStyle::dsGradient);
      bar->SetGradientStartColor(comp->GradientStart());
      bar->SetGradientEndColor(comp->GradientEnd());
    }
  }

  // 2. The object tool bar.
  CreateObjectsToolbar();
  // 3. The design surface, the code window and the tab set.
  CreateWorkspaceAndCode();
  // 4. The tool windows.
  CreateToolWindows();
  // 5. The auxiliary objects and the actions that depend on restrictions.
  CreateAuxObjects();
  // 6. The wizard buttons.
  CreateExtraToolsButtons();
  // 7. Captions.
  SetupCaptions();
  // 8. The language menu.
  CreateLangMenu();
  // 9. The zoom box.
  if (ScaleCB) {
    TStrings* items = ScaleCB->Items();
    items->Clear();
    for (const char16_t* s : {u"25%", u"50%", u"75%", u"100%", u"150%", u"200%"}) items->Add(s);
    items->Add(res->Get(u"zmPageWidth"));
    items->Add(res->Get(u"zmWholePage"));
  }
  // 10. Fonts on a screen of more than 96 pixels per inch.
  if (Screen && Screen->PixelsPerInch() > 96) {
    for (TControl* c : std::initializer_list<TControl*>{StyleCB, FontNameCB, FontSizeCB, ScaleCB, FrameWidthCB, LangL, LangCB})
      if (c) c->Font()->SetHeight(-11);
  }
  // 11. The font-size box drops all its items.
  if (FontSizeCB) FontSizeCB->SetDropDownCount(FontSizeCB->Items()->Count());
  // 12. Options and tool window placement.
  RestoreState(false, false);
  // 13. The Tools menu and the Extra Tools tool bar only with buttons on it.
  {
    const bool any = ExtraToolsTB && ExtraToolsTB->ButtonCount() > 0;
    if (ToolsMI) ToolsMI->SetVisible(any);
    if (ExtraToolsTB) ExtraToolsTB->SetVisible(any);
  }
  // 14. The report.
  ReloadReport();
  // 15. The window's own placement.
  RestoreState(false, true);
  // 16. The host's component.
  if (ConnectionsMI) ConnectionsMI->SetVisible(false);
  if (TfrxDesigner* comp = frxDesignerComp()) {
    if (ConnectionsMI) ConnectionsMI->SetVisible(comp->Standalone());
    FTemplatePath = comp->TemplateDir();
    if (comp->OnShow) comp->OnShow(this);
  }
  // 17. Templates default to the application's folder.
  if (FTemplatePath.empty() && FReport) FTemplatePath = FReport->GetApplicationFolder();
  // The frame of the pane that has the focus follows the focus from now on.
  WatchPaneFocus();
}

void TfrxDesignerForm::CreateWorkspaceAndCode() {
  FWorkspace = new TDesignerWorkspace(this);
  FWorkspace->SetParent(ScrollBox);
  FWorkspace->OnNotifyPosition = [this](const TfrxRect& R) { NotifyPosition(R); };
  FWorkspace->OnInsert = [this](TObject* Sender) { InsertObject(Sender); };
  FWorkspace->OnEdit = [this](TObject* Sender) { EditObject(Sender); };
  FWorkspace->OnModify = [this](TObject* Sender) { OnModify(Sender); };
  FWorkspace->OnSelectionChanged = [this](TObject* Sender) { OnSelectionChanged(Sender); };
  FWorkspace->OnTopLeftChanged = [this](TObject*) { UpdateRulerOffsets(); };
  FWorkspace->SetPopupMenu(PagePopup);
  FWorkspace->SetObjects(Objects());
  FWorkspace->SetSelectedObjects(SelectedObjects());
  FWorkspace->SetScale(FScale);
  if (ScrollBox) ScrollBox->OnResize = [this](TObject*) { UpdateRulerOffsets(); };
  // Both rulers take drags from the design surface (its guides).
  for (TfrxRuler* r : {TopRuler, LeftRuler}) {
    if (!r) continue;
    r->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
      Accept = Source == FWorkspace;
    };
  }

  FCodeWindow = new TfrxSyntaxMemo(this);
  FCodeWindow->SetParent(CodePanel);
  FCodeWindow->SetAlign(alClient);
  FCodeWindow->SetBevelKind(bkFlat);
  // Script text is typed directly; the input method stays available but starts closed.
  FCodeWindow->SetImeMode(imClose);
  FCodeWindow->SetColor(clWindow);
  if (FReport) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  FCodeWindow->OnChangeText() = [this](TObject* Sender) { CodeWindowChangeText(Sender); };
  FCodeWindow->OnChangePos() = [this](TObject* Sender) { CodeWindowChangePos(Sender); };
  ConnectScriptPage();

  FTabs = new TTabSet(this);
  FTabs->SetShrinkToFit(true);
  FTabs->SetStyle(tsSoftTabs);
  FTabs->SetTabPosition(tpTop);
  FTabs->SetParent(TabPanel);
  FTabs->SetAlign(alTop);
  FTabs->SetHeight(22);
  FTabs->OnChange = [this](TObject* Sender, Integer NewTab, bool& Allow) { TabChange(Sender, NewTab, Allow); };
  FTabs->OnClick = [this](TObject* Sender) { TabSetClick(Sender); };
  FTabs->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    TabMouseDown(S, B, Sh, X, Y);
  };
  FTabs->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { TabMouseMove(S, Sh, X, Y); };
  FTabs->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    TabMouseUp(S, B, Sh, X, Y);
  };
  FTabs->OnDragOver = [this](TObject* S, TObject* Src, Integer X, Integer Y, TDragState St, bool& Accept) {
    TabDragOver(S, Src, X, Y, St, Accept);
  };
  FTabs->OnDragDrop = [this](TObject* S, TObject* Src, Integer X, Integer Y) { TabDragDrop(S, Src, X, Y); };
  // A thin line under the tabs, as wide as any window.
  if (Panel1) Panel1->SetBounds(0, FTabs->Height(), 2000, 2);
}

void TfrxDesignerForm::CreateToolWindows() {
  FInspector = new TfrxObjectInspector(this);
  FInspector->OnModify = [this](TObject* Sender) { OnModify(Sender); };
  FInspector->OnSelectionChanged = [this](TObject* Sender) { OnSelectionChanged(Sender); };
  FInspector->SetSelectedObjects(SelectedObjects());

  FDataTree = new TfrxDataTreeForm(this);
  FDataTree->SetReport(FReport);
  if (FDataTree->CBPanel) FDataTree->CBPanel->SetVisible(true);
  FDataTree->OnDblClick = [this](TObject* Sender) { DataTreeDblClick(Sender); };
  FDataTree->OnInsertField = [this](TObject* Sender) { DataTreeInsert(Sender); };
  UpdateDataTree();

  FReportTree = new TfrxReportTreeForm(this);
  FReportTree->OnSelectionChanged = [this](TObject* Sender) { OnSelectionChanged(Sender); };

  FWatchList = new TfrxWatchForm(this);
  if (FReport) FWatchList->SetScript(FReport->Script());

  // Floating, they are transient for the designer (and so are the dockable tool bars).
  for (TControl* w : std::initializer_list<TControl*>{FInspector, FDataTree, FReportTree, FWatchList, StandardTB,
                                                      TextTB, FrameTB, AlignTB, ExtraToolsTB})
    if (w) SetToolWindowOwner(w, this);

  // F6 and Shift+F6 pressed in a floating data tree or report tree move to the next pane as in
  // the designer window (the inspector hands every key to the window's handler itself).
  for (TCustomForm* w : std::initializer_list<TCustomForm*>{FDataTree, FReportTree}) {
    w->SetKeyPreview(true);
    TKeyEvent own = w->OnKeyDown;
    w->OnKeyDown = [this, own](TObject* Sender, Word& Key, TShiftState Shift) {
      if (own) own(Sender, Key, Shift);
      if (Key == VK_F6 && (Shift.Empty() || Shift == TShiftState{ssShift})) FormKeyDown(Sender, Key, Shift);
    };
  }

  // A tool window being dragged for docking is not offered the control bars; the dock sites
  // take anything but a tool bar.
  for (TCustomForm* w : std::initializer_list<TCustomForm*>{FInspector, FDataTree, FReportTree}) {
    w->OnStartDock = [this](TObject*, TDragDockObject*) { SetControlBarsDockSite(false); };
    w->OnEndDock = [this](TObject*, TObject*, Integer, Integer) { SetControlBarsDockSite(true); };
  }
  for (TfrxDockSite* site : {LeftDockSite1, LeftDockSite2, RightDockSite, CodeDockSite}) {
    if (!site) continue;
    site->OnDockOver = [](TObject*, TDragDockObject* Source, Integer, Integer, TDragState, bool& Accept) {
      Accept = Accept && Source && !ObjectAs<TToolBar>(Source->Control());
    };
  }
}

void TfrxDesignerForm::SetControlBarsDockSite(bool Value) {
  for (TControlBar* bar : {DockTop, DockBottom})
    if (bar) bar->SetDockSite(Value);
}

void TfrxDesignerForm::CreateAuxObjects() {
  // 1.
  FPictureCache = std::make_unique<TfrxPictureCache>();
  FScale = 1;
  // 2. Only one of the two is visible at a time.
  if (ScrollBoxPanel) ScrollBoxPanel->SetAlign(alClient);
  if (CodePanel) CodePanel->SetAlign(alClient);
  // 3.
  if (Screen && Screen->PixelsPerInch() > 96 && StatusBar) {
    StatusBar->Panels(0)->SetWidth(100);
    StatusBar->Panels(1)->SetWidth(280);
    StatusBar->SetHeight(24);
  }
  // 4. The registered script languages.
  if (LangCB) {
    LangCB->Items()->Clear();
    ListGrammarNames(LangCB->Items());
  }
  // 5.
  AddCodeDialects();
  // 6.
  FUndoBuffer = std::make_unique<TfrxUndoBuffer>();
  FUndoBuffer->SetPictureCache(FPictureCache.get());
  FClipboard = std::make_unique<TfrxClipboard>(this);
  FClipboard->SetPictureCache(FPictureCache.get());
  if (Timer) {
    Timer->SetInterval(1000);
    Timer->OnTimer = [this](TObject* Sender) { TimerTimer(Sender); };
    Timer->SetEnabled(true);
  }
  // 7.
  FRecentFiles = std::make_unique<TStringList>();
  // 8. The formatting sample, from the current designer component, and the formatting
  // controls' handlers.
  ConnectFormatting();
  FPagePositions = std::make_unique<TStringList>();
  for (Integer i = 0; i < 256; ++i) FPagePositions->Add(String());
  // 9. A preview designer works under a temporary component of its own.
  if (IsPreviewDesigner()) {
    FOldDesignerComp = frxDesignerComp();
    if (FOldDesignerComp) FOldDesignerComp->FreeNotification(this);
    FTempDesignerComp = new TfrxDesigner(nullptr);  // becomes the current component
    TfrxDesignerRestrictions r{drDontDeletePage, drDontCreatePage, drDontCreateReport, drDontLoadReport,
                               drDontPreviewReport, drDontEditVariables, drDontChangeReportOptions};
    if (FOldDesignerComp) r = r + FOldDesignerComp->Restrictions();
    FTempDesignerComp->SetRestrictions(r);
    if (ObjectBandB) ObjectBandB->SetEnabled(false);
  }
  // 10.
  if (FReport) FReport->SelectPrinter();
  if (FontNameCB) FontNameCB->PopulateList();
  // 11. Commands a restriction forbids are greyed.
  if (NewReportCmd) NewReportCmd->SetEnabled(CheckOp(drDontCreateReport));
  if (NewItemCmd) NewItemCmd->SetEnabled(CheckOp(drDontCreateReport));
  if (NewPageCmd) NewPageCmd->SetEnabled(CheckOp(drDontCreatePage));
  if (NewDialogCmd) NewDialogCmd->SetEnabled(NewDialogCmd->Enabled() && CheckOp(drDontCreatePage));
  if (SaveAsCmd) SaveAsCmd->SetEnabled(CheckOp(drDontSaveReport));
  if (OpenCmd) OpenCmd->SetEnabled(CheckOp(drDontLoadReport));
  if (ReportOptionsCmd) ReportOptionsCmd->SetEnabled(CheckOp(drDontChangeReportOptions));
  if (ReportStylesCmd) ReportStylesCmd->SetEnabled(CheckOp(drDontChangeReportOptions));
  if (ReportDataCmd) ReportDataCmd->SetEnabled(CheckOp(drDontEditReportData));
  if (VariablesCmd) VariablesCmd->SetEnabled(CheckOp(drDontEditVariables));
  if (PreviewCmd) PreviewCmd->SetEnabled(CheckOp(drDontPreviewReport));
}

void TfrxDesignerForm::ReleaseAuxObjects() {
  EndPaneFocusWatch();
  if (FReleased) return;
  FReleased = true;
  DetachDialogForm();
  if (FTempDesignerComp) {
    delete FTempDesignerComp;
    FTempDesignerComp = nullptr;
    // The remembered component comes back only while it still exists (a free notification
    // clears it when it is destroyed meanwhile).
    if (FOldDesignerComp) {
      FOldDesignerComp->RemoveFreeNotification(this);
      frxSetDesignerComp(FOldDesignerComp);
    }
    FOldDesignerComp = nullptr;
  }
  // The views hold the cache through the undo buffer and the clipboard: those go first.
  FClipboard.reset();
  FUndoBuffer.reset();
  FPictureCache.reset();
  FRecentFiles.reset();
  FPagePositions.reset();
  delete FSampleFormat;
  FSampleFormat = nullptr;
}

void TfrxDesignerForm::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxCustomDesigner::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FOldDesignerComp) FOldDesignerComp = nullptr;
  if (AComponent == FWorkspace) FWorkspace = nullptr;
  if (AComponent == FCodeWindow) FCodeWindow = nullptr;
  if (AComponent == FTabs) FTabs = nullptr;
  if (AComponent == FInspector || AComponent == FDataTree || AComponent == FReportTree) {
    // Freed while dragged: its end of the drag never comes.
    if (CurrentDockDrag() && CurrentDockDrag()->Control() == AComponent) SetControlBarsDockSite(true);
  }
  if (AComponent == FInspector) FInspector = nullptr;
  if (AComponent == FDataTree) FDataTree = nullptr;
  if (AComponent == FReportTree) FReportTree = nullptr;
  if (AComponent == FWatchList) FWatchList = nullptr;
}

void TfrxDesignerForm::WMEnable(bool Enabled) {
  SetToolWindowsOnTop(this, Enabled && !(FReport && FReport->PreviewForm()));
}

void TfrxDesignerForm::WMActivateApp(bool Active) {
  TfrxCustomDesigner::WMActivateApp(Active);
  SetToolWindowsOnTop(this, Active && Enabled() && !(FReport && FReport->PreviewForm()));
}

// ---------------------------------------------------------------------------------------
// Captions

void TfrxDesignerForm::SetupCaptions() { ApplyCaptions(); }

void TfrxDesignerForm::EndInspectorEdit() {
  if (FInspector) FInspector->FormDeactivate(FInspector);
}
