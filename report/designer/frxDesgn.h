#pragma once
// The designer's settings component TfrxDesigner: a host places one on a form, and every
// designer window reads its defaults, restrictions, folders and events through the
// process-wide current designer component (the one created last). Without any component the
// built-in defaults below apply and nothing is restricted.
#include <functional>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/ComCtrls.h"
#include "report/designer/frxDesgnControls.h"
#include "report/engine/frxDesignerUnits.h"
#include "report/engine/frxServiceWindows.h"
#include "report/engine/frxDialogWindows.h"
#include "report/model/frxClass.h"

// Commands a designer refuses when they are in the current component's Restrictions.
FENWIC_ENUM(TfrxDesignerRestriction, drDontInsertObject, drDontDeletePage, drDontCreatePage, drDontChangePageOptions,
            drDontCreateReport, drDontLoadReport, drDontSaveReport, drDontPreviewReport, drDontEditVariables,
            drDontChangeReportOptions, drDontEditReportData, drDontShowRecentFiles, drDontEditReportScript,
            drDontEditInternalDatasets);
// Bit n is restriction n; the values fit in 16 bits (streams hold the set as a word).
FENWIC_SET(TfrxDesignerRestrictions, TfrxDesignerRestriction);
static_assert(drDontEditInternalDatasets < 16, "the restriction set is held in 16 bits");

// Events that replace a whole path of the designer. The designer tests whether one is
// assigned and, when it is, calls it instead of its own dialog or folder scan; Result is
// False on entry and holds the event's answer (True: the report was loaded or saved).
FENWIC_EVENT(TfrxLoadReportEvent, TfrxReport* /*Report*/, bool& /*Result*/);
FENWIC_EVENT(TfrxLoadRecentReportEvent, TfrxReport* /*Report*/, const String& /*FileName*/, bool& /*Result*/);
FENWIC_EVENT(TfrxSaveReportEvent, TfrxReport* /*Report*/, bool /*SaveAs*/, bool& /*Result*/);
FENWIC_EVENT(TfrxGetTemplateListEvent, TStrings* /*List*/);

class TfrxDesigner : public TComponent {
  FENWIC_CLASS(TfrxDesigner, TComponent)
 public:
  // The defaults below, then becomes the current designer component.
  explicit TfrxDesigner(TComponent* AOwner);
  // Stops being the current designer component when it is the current one.
  ~TfrxDesigner() override;

  bool CloseQuery() const { return FCloseQuery; }
  void SetCloseQuery(bool Value) { FCloseQuery = Value; }
  const String& DefaultScriptLanguage() const { return FDefaultScriptLanguage; }
  void SetDefaultScriptLanguage(const String& Value) { FDefaultScriptLanguage = Value; }
  TFont* DefaultFont() const { return FDefaultFont; }
  // Copies the given font (the component keeps its own).
  void SetDefaultFont(TFont* Value);
  Extended DefaultLeftMargin() const { return FDefaultLeftMargin; }
  void SetDefaultLeftMargin(Extended Value) { FDefaultLeftMargin = Value; }
  Extended DefaultRightMargin() const { return FDefaultRightMargin; }
  void SetDefaultRightMargin(Extended Value) { FDefaultRightMargin = Value; }
  Extended DefaultTopMargin() const { return FDefaultTopMargin; }
  void SetDefaultTopMargin(Extended Value) { FDefaultTopMargin = Value; }
  Extended DefaultBottomMargin() const { return FDefaultBottomMargin; }
  void SetDefaultBottomMargin(Extended Value) { FDefaultBottomMargin = Value; }
  Integer DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(Integer Value) { FDefaultPaperSize = Value; }
  TPrinterOrientation DefaultOrientation() const { return FDefaultOrientation; }
  void SetDefaultOrientation(TPrinterOrientation Value) { FDefaultOrientation = Value; }
  bool Gradient() const { return FGradient; }
  void SetGradient(bool Value) { FGradient = Value; }
  TColor GradientEnd() const { return FGradientEnd; }
  void SetGradientEnd(TColor Value) { FGradientEnd = Value; }
  TColor GradientStart() const { return FGradientStart; }
  void SetGradientStart(TColor Value) { FGradientStart = Value; }
  const String& OpenDir() const { return FOpenDir; }
  void SetOpenDir(const String& Value) { FOpenDir = Value; }
  const String& SaveDir() const { return FSaveDir; }
  void SetSaveDir(const String& Value) { FSaveDir = Value; }
  const String& TemplatesExt() const { return FTemplatesExt; }
  void SetTemplatesExt(const String& Value) { FTemplatesExt = Value; }
  const String& TemplateDir() const { return FTemplateDir; }
  void SetTemplateDir(const String& Value) { FTemplateDir = Value; }
  bool Standalone() const { return FStandalone; }
  void SetStandalone(bool Value) { FStandalone = Value; }
  TfrxDesignerRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxDesignerRestrictions Value) { FRestrictions = Value; }
  bool RTLLanguage() const { return FRTLLanguage; }
  void SetRTLLanguage(bool Value) { FRTLLanguage = Value; }
  bool MemoParentFont() const { return FMemoParentFont; }
  void SetMemoParentFont(bool Value) { FMemoParentFont = Value; }

  TfrxLoadReportEvent OnLoadReport;
  TfrxLoadRecentReportEvent OnLoadRecentReport;
  TfrxSaveReportEvent OnSaveReport;
  TNotifyEvent OnShow;
  TNotifyEvent OnInsertObject;
  TfrxGetTemplateListEvent OnGetTemplateList;
  TNotifyEvent OnShowStartupScreen;

 private:
  bool FCloseQuery = true;
  String FDefaultScriptLanguage = u"PascalScript";
  TFont* FDefaultFont = nullptr;
  Extended FDefaultLeftMargin = 10;
  Extended FDefaultBottomMargin = 10;
  Extended FDefaultRightMargin = 10;
  Extended FDefaultTopMargin = 10;
  Integer FDefaultPaperSize = 9;  // A4
  TPrinterOrientation FDefaultOrientation = poPortrait;
  bool FGradient = false;
  TColor FGradientEnd = 11982554;  // red 218, green 214, blue 182
  TColor FGradientStart = clWindow;
  String FOpenDir;
  String FSaveDir;
  String FTemplatesExt = u"do3";
  String FTemplateDir;
  bool FStandalone = false;
  TfrxDesignerRestrictions FRestrictions;
  bool FRTLLanguage = false;
  bool FMemoParentFont = false;
};

// The current designer component (the one created last), or nil.
TfrxDesigner* frxDesignerComp();
// Makes Value the current designer component (nil: none). A preview designer uses it to put
// back the component it remembered.
void frxSetDesignerComp(TfrxDesigner* Value);
// Whether a designer may run the command Op: always without a current designer component,
// else exactly when Op is not among its Restrictions. The designer window's CheckOp asks this.
bool frxDesignerCheckOp(TfrxDesignerRestriction Op);

// ---------------------------------------------------------------------------------------
// The designer window

class TCustomIniFile;
class TfrxClipboard;
class TfrxDataTreeForm;
class TfrxDesignerWorkspace;
class TDesignerWorkspace;
class TfrxObjectInspector;
class TfrxPictureCache;
class TfrxReportTreeForm;
class TfrxSyntaxMemo;
class TfrxUndoBuffer;
class TfrxWatchForm;
class TSampleFormat;
class TTabSet;
class TfrxPaneFrame;

// The parts of the designer window the keyboard moves between (F6, Shift+F6), in that order:
// the design surface (the code window on the code page), the object inspector, the data tree
// and the report tree.
enum class TfrxDesignerPane { None, Surface, Inspector, DataTree, ReportTree };

// The designer window: the report object's designer and the hub of every designer view. It
// owns the design surface, the code window, the page tabs and the tool windows, keeps the
// current page's object list and selection (shared with the surface and the inspector), and
// passes every recorded change and every new selection on to the views that did not cause it.
// Its controls (menus, actions, tool bars, dock sites, rulers, scroll box, dialogs, timer)
// are the members of TfrxDesignerFormControls, built in code when the window is created.
//
// The window never keeps the current designer component: it asks frxDesignerComp() whenever
// it needs a setting, so a component created or destroyed while it is open takes effect.
class TfrxDesignerForm : public TfrxCustomDesigner, public TfrxDesignerFormControls {
  FENWIC_CLASS(TfrxDesignerForm, TfrxCustomDesigner)
 public:
  // Builds the controls and runs FormCreate; the tool windows and views are made when the
  // window is first shown (FormShow).
  TfrxDesignerForm(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner = false);
  ~TfrxDesignerForm() override;

  // --- the designer services, in slot order
  // Records a change (Value True) or a saved state (False): snapshot, views refreshed but
  // the one in FModifiedBy.
  void SetModified(bool Value) override;
  // Shows a page (report, dot-matrix, dialog or data page), or the code window for nil.
  void SetPage(TfrxPage* Value) override;
  String GetCode() override;
  // The expression editor (the class registered as "TfrxExprEditorForm") on Expr; its text on
  // OK, an empty string on Cancel or when no editor class is registered.
  String InsertExpression(const String& Expr) override;
  void Lock() override;
  // Rebuilds the tabs and shows: -1 the code window, -2 the first page that is no data page,
  // a valid index that page, anything else page 0.
  void ReloadPages(Integer Index) override;
  void ReloadReport() override;
  void UpdateDataTree() override;
  void UpdatePage() override;
  // The start-up message: OnShowStartupScreen of the current component, once, with ShowStartup.
  void WMStartUp() override;

  // --- other operations
  // Page Settings: the page options dialog on the current report page.
  void PageSettingsCmdClick(TObject* Sender);
  bool CheckOp(TfrxDesignerRestriction Op) const { return frxDesignerCheckOp(Op); }

  // --- find and replace, the alignment palette, undo and redo
  // Gives the Find, Replace, Find Next, Undo and Redo commands and the alignment palette's
  // buttons their handlers (run once, while the controls are built).
  void ConnectFindAlignUndo();
  // Find and Replace: the search dialog; on OK the search starts over and Find Next runs.
  void FindCmdClick(TObject* Sender);
  void ReplaceCmdClick(TObject* Sender);
  // Find Next: the next text object of the page (or the next match in the code window) from
  // the search index on; in replace mode each hit is confirmed (Yes, No, Cancel, All).
  void FindNextCmdClick(TObject* Sender);
  const String& SearchText() const { return FSearchText; }
  const String& SearchReplaceText() const { return FSearchReplaceText; }
  bool SearchCase() const { return FSearchCase; }
  bool SearchReplace() const { return FSearchReplace; }
  Integer SearchIndex() const { return FSearchIndex; }
  // The alignment palette. The first selected object is the reference of the eight align and
  // size commands (at least two objects); spacing needs more than two; centring one or more.
  void AlignLeftsBClick(TObject* Sender);
  void AlignHorzCentersBClick(TObject* Sender);
  void AlignRightsBClick(TObject* Sender);
  void AlignTopsBClick(TObject* Sender);
  void AlignVertCentersBClick(TObject* Sender);
  void AlignBottomsBClick(TObject* Sender);
  void SameWidthBClick(TObject* Sender);
  void SameHeightBClick(TObject* Sender);
  void SpaceHorzBClick(TObject* Sender);
  void SpaceVertBClick(TObject* Sender);
  void CenterHorzBClick(TObject* Sender);
  void CenterVertBClick(TObject* Sender);
  // Undo and Redo: the report (or, in a preview designer, the page) replaced by the previous
  // or the next snapshot; the page shown and its scroll position are kept.
  void UndoCmdClick(TObject* Sender);
  void RedoCmdClick(TObject* Sender);
  // Undo while there is an earlier snapshot (or typed code on the code tab), Redo while there
  // is an undone state and a page is shown.
  void UpdateUndoRedoState();
  // The surface and the inspector let go of the objects they show (the selection is empty):
  // Lock runs it, so that whatever follows may free the report's objects.
  void ReleaseReportObjects();
  // Loads a snapshot for Undo or Redo: Current is the report or page being replaced, Target
  // the one that takes the snapshot (the same report, or a new page); answers whether it
  // loaded, with Error set when it did not.
  using TSnapshotLoad = std::function<bool(TfrxComponent* Current, TfrxComponent* Target, String& Error)>;
  void ReplaceBySnapshot(const TSnapshotLoad& Load);
  void SetReportDefaults();
  void SwitchToCodeWindow() { SetPage(nullptr); }
  TfrxPoint GetDefaultObjectSize() const;
  Extended mmToUnits(bool X, Extended Value) const;
  Extended UnitsTomm(bool X, Extended Value) const;
  // The selection broadcast (the surface's, the inspector's and the report tree's
  // OnSelectionChanged; the window calls it with itself).
  void OnSelectionChanged(TObject* Sender);
  // The views' OnModify: the sender is not refreshed from the change it made.
  void OnModify(TObject* Sender);

  // Saves the report (the host's OnSaveReport with UseOnSaveEvent, else the save dialog when
  // SaveAs or the report has no file name, else its file). True when saved, or the host's
  // event's answer; False when the dialog was cancelled. Errors of writing propagate, and a
  // failed Save As keeps the file name the report had.
  virtual bool SaveFile(bool SaveAs, bool UseOnSaveEvent);
  // Options and tool window placement from the settings store; with RestoreMainForm only
  // the window's own placement; with RestoreDefault the built-in layout (frxDesgn_options.cpp).
  virtual void RestoreState(bool RestoreDefault = false, bool RestoreMainForm = false);
  // Stores the options and placements when the window closes (the counterpart of RestoreState).
  virtual void SaveState();

  // --- file commands, recent files, templates and the preview (frxDesgn_files.cpp)
  // Gives New Report, Open, Save, Save As and Preview their handlers (run once, while the
  // controls are built).
  void ConnectFileCommands();
  // The save question before the report is replaced: True without a question when the report
  // is not modified; Yes saves (SaveFile(false, UseOnSaveEvent)) and answers whether it
  // saved (a failed save shows why); No answers True; Cancel False.
  bool AskSaveChanges(bool UseOnSaveEvent);
  // New Report: the question, then a data page and "Page1" with a title, a master data band
  // and a page footer holding the page number; Modified False, the undo list kept.
  void NewReportCmdExecute(TObject* Sender);
  // Open: LoadFile with the host's OnLoadReport only when the action itself is the sender.
  void OpenCmdExecute(TObject* Sender);
  // Save and Save As commit the inspector's pending edit first.
  void SaveCmdExecute(TObject* Sender);
  void SaveAsCmdExecute(TObject* Sender);
  // Loads a template: FileName, else the host's OnLoadReport (with UseOnLoadEvent), else the
  // open dialog. True when the report was replaced (loaded, or blank after a failed load);
  // False when the question, the dialog or the host's event left it as it was.
  bool LoadFile(const String& FileName, bool UseOnLoadEvent);
  // The template files: the host's OnGetTemplateList, else the template folder's files with
  // the template extension (any case), full names, sorted.
  void GetTemplateList(TStrings* List);
  // The report's file name without folder, or "Untitled." and the template extension.
  String TitleName() const;
  // Preview from the designer: the report built and shown modally, then put back as designed.
  void PreviewCmdExecute(TObject* Sender);
  // Asks every dataset the report uses to run its query again (TfrxDataSet::Refresh); a
  // failure is shown and answers false.
  bool RefreshDataSets();
  // A recent-file menu item was clicked.
  void RecentFileClick(TObject* Sender);
  // Lock before the report's pages are replaced, the current page let go too; and the reload
  // after it (the whole report, or only the tabs), the code window shown when no page is.
  void LockForReplace();
  void ReloadReplaced(bool WholeReport);

  // --- options and window state (frxDesgn_options.cpp)
  // The settings store (the report's: the registry store in the user's configuration folder
  // by default); the caller frees it.
  virtual TCustomIniFile* GetIniFile() const;
  // The language files' folder (the executable's).
  virtual String LanguageFolder() const;
  // A language item of the View menu was clicked.
  void LangItemClick(TObject* Sender);
  // Reads the options (with RestoreMainForm the window's own placement only) from Ini;
  // absurd values take their defaults. Errors of the store propagate.
  void ReadState(TCustomIniFile* Ini, bool RestoreMainForm);

  // --- the window's life
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // A minimize request of a modal designer minimizes the application.
  // Answers whether the command was taken over.
  bool WMSysCommand(Integer Command);
  // Dialog-key navigation (arrows, Enter, Esc) is off in the designer window: the keys reach
  // the controls. Tab and Shift+Tab walk the controls of the tool window the focus is in and
  // stay there (the design surface takes Tab itself).
  bool CMDialogKey(Word Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  // Floating tool windows and tool bars stay above the designer only while it is enabled,
  // the application is active and the report has no preview open (so that modal dialogs and
  // the preview are not covered).
  void WMEnable(bool Enabled) override;
  void WMActivateApp(bool Active) override;

  // --- views and objects
  TfrxSyntaxMemo* CodeWindow() const { return FCodeWindow; }
  TfrxDataTreeForm* DataTree() const { return FDataTree; }
  TfrxObjectInspector* Inspector() const { return FInspector; }
  TfrxPictureCache* PictureCache() const { return FPictureCache.get(); }
  TStringList* RecentFiles() const { return FRecentFiles.get(); }
  TfrxReportTreeForm* ReportTree() const { return FReportTree; }
  TSampleFormat* SampleFormat() const { return FSampleFormat; }
  TDesignerWorkspace* Workspace() const { return FWorkspace; }
  TfrxWatchForm* WatchList() const { return FWatchList; }
  TTabSet* Tabs() const { return FTabs; }
  TfrxUndoBuffer* UndoBuffer() const { return FUndoBuffer.get(); }
  TfrxClipboard* Clipboard() const { return FClipboard.get(); }
  TfrxDialogForm* DialogForm() const { return FDialogForm; }
  TStrings* PagePositions() const { return FPagePositions.get(); }

  // --- options and settings
  bool DropFields() const { return FDropFields; }
  void SetDropFields(bool V) { FDropFields = V; }
  bool EditAfterInsert() const { return FEditAfterInsert; }
  void SetEditAfterInsert(bool V) { FEditAfterInsert = V; }
  bool ShowStartup() const { return FShowStartup; }
  void SetShowStartup(bool V) { FShowStartup = V; }
  const String& TemplatePath() const { return FTemplatePath; }
  void SetTemplatePath(const String& V) { FTemplatePath = V; }
  const String& TemplateExt() const { return FTemplateExt; }
  bool GridAlign() const { return FGridAlign; }
  void SetGridAlign(bool Value);
  Extended GridSize1() const { return FGridSize1; }
  Extended GridSize2() const { return FGridSize2; }
  Extended GridSize3() const { return FGridSize3; }
  Extended GridSize4() const { return FGridSize4; }
  // Each keeps only values above 0.
  void SetGridSize1(Extended Value);
  void SetGridSize2(Extended Value);
  void SetGridSize3(Extended Value);
  void SetGridSize4(Extended Value);
  Extended Scale() const { return FScale; }
  // Values at or below 0 and values that are no finite number become 1; above 20 become 20.
  void SetScale(Extended Value);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool Value);
  bool ShowGuides() const { return FShowGuides; }
  void SetShowGuides(bool Value);
  bool ShowRulers() const { return FShowRulers; }
  void SetShowRulers(bool Value);
  TColor ToolsColor() const { return FToolsColor; }
  void SetToolsColor(TColor Value);
  TfrxDesignerUnits Units() const { return FUnits; }
  void SetUnits(TfrxDesignerUnits Value);
  TfrxDesignerUnits OldUnits() const { return FOldUnits; }
  void SetOldUnits(TfrxDesignerUnits Value) { FOldUnits = Value; }
  TColor WorkspaceColor() const { return FWorkspaceColor; }
  void SetWorkspaceColor(TColor Value);
  TObject* ModifiedBy() const { return FModifiedBy; }
  void SetModifiedBy(TObject* Value) { FModifiedBy = Value; }
  bool UpdatingControls() const { return FUpdatingControls; }
  bool ScriptRunning() const { return FScriptRunning; }
  void SetScriptRunning(bool V) { FScriptRunning = V; }
  // The texts of the status bar's position panel.
  const String& Coord1() const { return FCoord1; }
  const String& Coord2() const { return FCoord2; }
  const String& Coord3() const { return FCoord3; }
  TfrxDesigner* OldDesignerComp() const { return FOldDesignerComp; }

  // --- handlers of the window's own controls
  // The zoom box (an item chosen or Enter): the zoom it names, or the typed percentage.
  void ScaleCBClick(TObject* Sender);
  void TimerTimer(TObject* Sender);
  // The design surface's position report: the status bar texts and the ruler marks.
  void NotifyPosition(const TfrxRect& ARect);
  void UpdateRulerOffsets();
  void StatusBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void StatusBarDblClick(TObject* Sender);
  void StatusBarDrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect);
  // Tabs: the change check (may refuse), the click rules, the pop-up and the dragging.
  void TabChange(TObject* Sender, Integer NewTab, bool& AllowChange);
  void TabSetClick(TObject* Sender);
  void TabMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void TabMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void TabMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void TabDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void TabDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  // Sets the tab index as a click does (the same change check; refused: the index stays).
  void SetTabIndexChecked(Integer Index);
  // Moves the current page's tab onto tab A (both at least 2) and its page accordingly.
  void MoveTab(Integer A);

  // --- hooks that the formatting tool bars, the object palette, the commands, the script page
  // and the options code fill in; here they do nothing.
  // Shows the object tool bar's buttons that fit the current kind of page.
  virtual void CreateObjectsToolbar();
  virtual void UpdateObjectsToolbar();
  // The wizard buttons of the Extra Tools tool bar.
  virtual void CreateExtraToolsButtons();
  // The language menu (one item per language file).
  virtual void CreateLangMenu();
  // The tool bar states after a change of the selection or the report; the command states
  // are part of it.
  virtual void UpdateControls();
  // The recent-file list records the report's file name; the caption names the report.
  virtual void UpdateRecentFiles(const String& FileName);
  virtual void UpdateCaption();
  // The style box is filled with the report's styles.
  virtual void UpdateStyles();
  // The code window's syntax and the script dialogs follow the report's script language.
  virtual void UpdateSyntaxType();
  // The script code templates are registered in the string table.
  virtual void AddCodeDialects();
  // The design surface's OnInsert and OnEdit: insert the armed object, edit the selected one.
  virtual void InsertObject(TObject* Sender);
  virtual void EditObject(TObject* Sender);
  // The code window's text and caret changes, and a double click in the data tree.
  // Typing in the code window marks the report as changed without a snapshot (the snapshot
  // is taken when the code tab is left) and enables Save and Undo.
  virtual void CodeWindowChangeText(TObject* Sender);
  virtual void CodeWindowChangePos(TObject* Sender);
  virtual void DataTreeDblClick(TObject* Sender);
  // Enter in the data tree: on a report page the chosen field goes on the surface as a drop
  // does, into the selected band (the band of the selected object, else the page's first data
  // band, else its first band), right of what the band holds in its first row; on the code page
  // it goes into the code as a double click puts it.
  void DataTreeInsert(TObject* Sender);
  // The object inspector's edit in progress ends (close query step 1).
  void EndInspectorEdit();
  // The captions, hints and filters of the controls from the string table by number.
  void SetupCaptions();

  // Detaches the dialog form being edited (nothing when none is).
  void DetachDialogForm();

  // --- formatting tool bars and the formatting sample (frxDesgn_format.cpp)
  // Makes the formatting sample from the current designer component and gives the Text and
  // Frame tool bars, the fit-to-grid button, the rotation and dot-matrix menus and the font
  // box their handlers (run by the first showing, with the auxiliary objects).
  void ConnectFormatting();
  // The common click handler of the formatting controls: Sender's Tag chooses the action on
  // every selected object that may be modified; one recorded change. A typed font size or
  // frame width that is no acceptable number raises EConvertError before anything changes.
  void FormatClick(TObject* Sender);
  // The colour pickers of the font, fill and frame colour buttons and the line-style picker.
  void ColorBClick(TObject* Sender);
  void FrameStyleBClick(TObject* Sender);
  // The highlight of the first selected memo in the highlight editor; copied to the others.
  void HighlightBClick(TObject* Sender);
  // On a dot-matrix report the font button drops down the dot-matrix style menu.
  void FontBDropDown(TObject* Sender);
  TColor LastColor() const { return FColor; }
  TfrxFrameStyle LastLineStyle() const { return FLineStyle; }
  // The colour or line-style picker last opened while it is open, else nil.
  TControl* Picker() const;
  // The text of status panel 2 for the current selection.
  String SelectionStatusText() const;

  // --- object palette and insertion (frxDesgn_palette.cpp)
  // The tool buttons: the design surface's tool from the down button; the insertion cleared.
  void SelectToolBClick(TObject* Sender);
  // A registry button or category menu item (Sender's Tag is the registry index).
  void ObjectButtonClick(TObject* Sender);
  // The band button: the band menu at the button's right edge.
  void ObjectBandBClick(TObject* Sender);
  // The band menu opens: the bands a page has only once are offered while it has none.
  void BandsPopupPopup(TObject* Sender);
  // A band menu item: a band of class number Tag mod 100, vertical for 100 and more.
  void InsertBandClick(TObject* Sender);
  // Inserts a band of class number Tag mod 100 (vertical for 100 and more) as the band menu
  // does; with LinkTo, a child band linked between LinkTo and its former child. One recorded
  // change. Nil when nothing was inserted.
  TfrxBand* InsertBand(Integer Tag, TfrxBand* LinkTo = nullptr);
  // The context menu's Add child band: a child band linked between the selected band and
  // its former child.
  void AddChildMIClick(TObject* Sender);
  // A wizard button of the Extra Tools tool bar.
  void WizardButtonClick(TObject* Sender);

 protected:
  // The handle of the picker last opened (it lives on a pop-up form of its own).
  THandle32 FPickerHandle = 0;

 public:
  // --- commands: editing, pages, report dialogs, view toggles, help, the context menu and
  // the keys (frxDesgn_commands.cpp, frxDesgn_cmdkeys.cpp)
  // Gives the actions, menu items and pop-up menus their handlers and the window its key
  // preview (run once from FormCreate).
  void CreateCommandHandlers();
  // The enabled and visible states of the commands from the current page and selection; run
  // by the tool-bar refresh after every selection change and every recorded change.
  void UpdateCommandStates();
  // False while a script runs under the debugger: the commands that change the report refuse.
  bool CanChangeReport() const { return !FScriptRunning; }
  // Whether the current page may be deleted (shown, no data page, more than two pages, not
  // inherited, not forbidden).
  bool CanDeletePage() const;
  void CutCmdExecute(TObject* Sender);
  void CopyCmdExecute(TObject* Sender);
  void PasteCmdExecute(TObject* Sender);
  void DeleteCmdExecute(TObject* Sender);
  void EditCmdExecute(TObject* Sender);
  void GroupCmdExecute(TObject* Sender);
  void UngroupCmdExecute(TObject* Sender);
  void SelectAllCmdExecute(TObject* Sender);
  void BringToFrontCmdExecute(TObject* Sender);
  void SendToBackCmdExecute(TObject* Sender);
  void NewPageCmdExecute(TObject* Sender);
  void NewDialogCmdExecute(TObject* Sender);
  void DeletePageCmdExecute(TObject* Sender);
  void TabOrderMIClick(TObject* Sender);
  void ReportDataCmdExecute(TObject* Sender);
  void VariablesCmdExecute(TObject* Sender);
  void ReportStylesCmdExecute(TObject* Sender);
  void ReportOptionsCmdExecute(TObject* Sender);
  void NewItemCmdExecute(TObject* Sender);
  void AboutCmdExecute(TObject* Sender);
  void ConnectionsMIClick(TObject* Sender);
  void OptionsCmdExecute(TObject* Sender);
  // The Toolbars sub-menu opens: its eight items show what is visible now.
  void ToolbarsCmdExecute(TObject* Sender);
  // One of the eight tool bar and tool window toggles (the action's tag 0 to 7).
  void ToolbarCmdExecute(TObject* Sender);
  void ShowRulersCmdExecute(TObject* Sender);
  void ShowGuidesCmdExecute(TObject* Sender);
  void DeleteGuidesCmdExecute(TObject* Sender);
  void HelpContentsCmdExecute(TObject* Sender);
  // The object whose class chooses the help topic; Temp keeps a temporary instance alive.
  TObject* HelpSender(std::unique_ptr<TObject>& Temp);
  // The design surface's context menu is about to open: the component editor's items.
  void PagePopupPopup(TObject* Sender);
  // A component editor's item of the context menu was clicked.
  void EditorMenuItemClick(TObject* Sender);
  // The window's key preview.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // --- the panes and the keyboard (frxDesgn_panes.cpp)
  // The pane that holds Control (None for the tool bars, the tabs and other windows).
  TfrxDesignerPane PaneOf(const TControl* Control) const;
  // The pane the focus is in.
  TfrxDesignerPane FocusedPane() const { return PaneOf(FindControlWithFocus()); }
  // Whether the pane shows (a hidden tool window is skipped by F6).
  bool PaneShown(TfrxDesignerPane Pane) const;
  // Gives the focus to the pane: to the control F6 last left it from, else to its main control
  // (the surface, the inspector's value, the active tree). False when the pane does not show.
  bool FocusPane(TfrxDesignerPane Pane);
  // F6 (Forward) and Shift+F6: the next or previous pane that shows, round the four.
  void FocusNextPane(bool Forward);
  // The control the focus frame is drawn in (the focused pane's outer control), nullptr while
  // the focus is in no pane.
  TWinControl* PaneFrameHost() const;
  // The debugger commands the keys reach (the code tool bar's buttons).
  void RunScriptBClick(TObject* Sender);
  void RunToCursorBClick(TObject* Sender);
  void StepScriptBClick(TObject* Sender);
  void StopScriptBClick(TObject* Sender);
  void EvaluateBClick(TObject* Sender);
  void BreakPointBClick(TObject* Sender);

  // --- the script page, code completion and the script debugger (frxDesgn_script.cpp,
  // frxDesgn_debug.cpp, frxDesgn_cmdscript.cpp)
  // Gives the script file buttons, the language box and the code window their handlers (run
  // once, when the code window is made; the debugger buttons come with the commands).
  void ConnectScriptPage();
  // The language box: asks "dsClearScript"; Yes sets the language and the language's empty
  // script (a recorded change), No shows the report's language again. Refused during a run.
  void LangCBClick(TObject* Sender);
  // Loads a chosen script file into the code window (a change); refused during a run.
  void OpenScriptBClick(TObject* Sender);
  // Writes the code window's lines to a chosen file as UTF-8.
  void SaveScriptBClick(TObject* Sender);
  // A drag from the data tree's trees over the code window, and its drop at the caret.
  void CodeWindowDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void CodeWindowDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  // The code window's completion: fills List from the text before the caret (Name), or
  // leaves it when the text names nothing the script engine knows.
  void CodeCompletion(const String& Name, TStrings* List);
  // The script's line hook during a debugger run: stops at breakpoints or, stepping, at every
  // executable line and waits on the event queue until Run, Step or Stop.
  void ScriptRunLine(TfsScript* Sender, const String& UnitName, const String& SourcePos);
  // Whether Script is (or runs under) the script of the report's expression functions, whose
  // lines are none of the code window's.
  bool IsExpressionScript(TfsScript* Script) const;
  // A debugger run is paused at a line; it stops at every executable line.
  bool ScriptStopped() const { return FScriptStopped; }
  bool ScriptStep() const { return FScriptStep; }
  // The end of every debugger run: no line hook, no run-to-cursor breakpoints, no active line.
  void EndDebuggerRun();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void CreateWorkspaceAndCode();
  void CreateToolWindows();
  // The control bars take docked tool bars, but not while a tool window is dragged.
  void SetControlBarsDockSite(bool Value);
  void CreateAuxObjects();
  void ReleaseAuxObjects();
  void ReloadObjects();
  void SetPageDimensions();
  void AttachDialogForm(TfrxDialogForm* Form);
  void DialogFormModify(TObject* Sender);
  void DialogFormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void DialogFormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void DialogFormKeyPress(TObject* Sender, Char& Key);
  void StorePagePosition(Integer TabIndex);
  void RestorePagePosition(Integer TabIndex);
  void ShowPageOfTab(Integer TabIndex);
  void UpdateScaleText();
  // Over the scroll box each wheel event scrolls 16 pixels.
  void ScrollBoxMouseWheel(Integer WheelDelta);

  std::unique_ptr<TfrxClipboard> FClipboard;
  TfrxSyntaxMemo* FCodeWindow = nullptr;
  TColor FColor = clNone;
  String FCoord1, FCoord2, FCoord3;
  TfrxDialogForm* FDialogForm = nullptr;
  bool FEditAfterInsert = false;
  TfrxDataTreeForm* FDataTree = nullptr;
  bool FDropFields = true;
  bool FGridAlign = true;
  Extended FGridSize1 = 0.1, FGridSize2 = 0.1, FGridSize3 = 4, FGridSize4 = 4;
  TfrxObjectInspector* FInspector = nullptr;
  TfrxFrameStyle FLineStyle = fsSolid;
  bool FLocalizedOI = false;
  bool FLockSelectionChanged = false;
  TObject* FModifiedBy = nullptr;
  bool FMouseDown = false;
  TfrxDesigner* FOldDesignerComp = nullptr;
  TfrxDesignerUnits FOldUnits = duCM;
  std::unique_ptr<TStringList> FPagePositions;
  std::unique_ptr<TfrxPictureCache> FPictureCache;
  std::unique_ptr<TStringList> FRecentFiles;
  TfrxReportTreeForm* FReportTree = nullptr;
  TSampleFormat* FSampleFormat = nullptr;
  Extended FScale = 1;
  bool FScriptFirstTime = false, FScriptRunning = false, FScriptStep = false, FScriptStopped = false;
  bool FSearchCase = false;
  Integer FSearchIndex = 0;
  bool FSearchReplace = false;
  String FSearchReplaceText, FSearchText;
  bool FShowGrid = true, FShowGuides = false, FShowRulers = true, FShowStartup = true;
  TTabSet* FTabs = nullptr;
  TColor FToolsColor = clWindow;
  std::unique_ptr<TfrxUndoBuffer> FUndoBuffer;
  TfrxDesignerUnits FUnits = duCM;
  bool FUnitsDblClicked = false;
  bool FUpdatingControls = false;
  // While a reload runs, what UpdateControls gives the tool bars' buttons and boxes (enabled
  // states, the boxes' texts) is collected and set once when it ends: a reload passes through
  // an empty selection on its way, which would switch every one off and on again.
  struct TControlsBatch;
  std::shared_ptr<TControlsBatch> FControlsBatch;
  void BeginControlsBatch();
  void EndControlsBatch();
  TfrxWatchForm* FWatchList = nullptr;
  TDesignerWorkspace* FWorkspace = nullptr;
  TColor FWorkspaceColor = clWindow;
  String FTemplatePath;
  String FTemplateExt;

  // The temporary settings component of a preview designer (owned), and whether the set-up
  // of the first showing ran.
  TfrxDesigner* FTempDesignerComp = nullptr;
  bool FSetUpDone = false;
  bool FShowingPage = false;
  // The panes: the control F6 left each from (handles), the focus frame, and the screen's
  // focus-change handler the window chained itself before.
  THandle32 FPaneFocus[5] = {};
  TfrxPaneFrame* FPaneFrame = nullptr;
  TNotifyEvent FOldActiveControlChange;
  bool FWatchingFocus = false;
  // The outer control of a pane and the control it gives the focus to when nothing of it had
  // it before.
  TWinControl* PaneRoot(TfrxDesignerPane Pane) const;
  TWinControl* PaneMainControl(TfrxDesignerPane Pane) const;
  // Starts and ends the watch on the focus that moves the frame (the first showing and the
  // release of the window).
  void WatchPaneFocus();
  void EndPaneFocusWatch();
  void PaneFocusChanged();
  bool FStartupShown = false;
  bool FReleased = false;
};

// Creates a designer window (the designer library's start-up makes frxDesignerClass this).
IfrxDesigner* frxCreateDesignerForm(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner);
