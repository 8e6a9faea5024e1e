#pragma once
// The designer window's controls as its form resource gives them: the status bar, the two
// control bars with the five dockable tool bars, the dock sites, the object palette, the tab
// panel, the rulers and scroll box, the code panel with its tool bar, the menus and pop-up
// menus, the action list with its 45 commands, the file dialogs and the clipboard timer.
// CreateControls builds them all owned by and placed on a form; ApplyCaptions sets every
// hint, caption and filter from the string table by number (again after a language change).
// Only ExitCmd has a handler here (it closes the form); every other handler belongs to the
// window that owns the controls.
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TControlBar;
class TfrxTBPanel;
class TfrxDockSite;
class TfrxRuler;
class TfrxScrollBox;
class TfrxComboBox;
class TfrxFontComboBox;

struct TfrxDesignerFormControls {
  // --- the window's frame -------------------------------------------------------------------
  TStatusBar* StatusBar = nullptr;
  TControlBar* DockTop = nullptr;
  TControlBar* DockBottom = nullptr;
  TfrxDockSite* LeftDockSite1 = nullptr;
  TPanel* BackPanel = nullptr;
  TfrxDockSite* LeftDockSite2 = nullptr;
  TfrxDockSite* RightDockSite = nullptr;
  TfrxDockSite* CodeDockSite = nullptr;
  TPanel* TabPanel = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* ScrollBoxPanel = nullptr;
  TfrxRuler* TopRuler = nullptr;
  TfrxRuler* LeftRuler = nullptr;
  TfrxScrollBox* ScrollBox = nullptr;
  TPanel* CodePanel = nullptr;

  // --- Standard tool bar ----------------------------------------------------------------------
  TToolBar* StandardTB = nullptr;
  TToolButton* NewB = nullptr;
  TToolButton* OpenB = nullptr;
  TToolButton* SaveB = nullptr;
  TToolButton* PreviewB = nullptr;
  TToolButton* NewPageB = nullptr;
  TToolButton* NewDialogB = nullptr;
  TToolButton* DeletePageB = nullptr;
  TToolButton* PageSettingsB = nullptr;
  TToolButton* VariablesB = nullptr;
  TToolButton* CutB = nullptr;
  TToolButton* CopyB = nullptr;
  TToolButton* PasteB = nullptr;
  TToolButton* UndoB = nullptr;
  TToolButton* RedoB = nullptr;
  TToolButton* GroupB = nullptr;
  TToolButton* UngroupB = nullptr;
  TToolButton* ShowGridB = nullptr;
  TToolButton* AlignToGridB = nullptr;
  TToolButton* SetToGridB = nullptr;
  TfrxTBPanel* frTBPanel1 = nullptr;  // holds ScaleCB
  TfrxComboBox* ScaleCB = nullptr;

  // --- Text tool bar --------------------------------------------------------------------------
  TToolBar* TextTB = nullptr;
  TfrxTBPanel* PanelTB1 = nullptr;  // holds StyleCB
  TfrxComboBox* StyleCB = nullptr;
  TfrxTBPanel* PanelTB2 = nullptr;  // holds FontNameCB and FontSizeCB
  TfrxFontComboBox* FontNameCB = nullptr;
  TfrxComboBox* FontSizeCB = nullptr;
  TToolButton* BoldB = nullptr;
  TToolButton* ItalicB = nullptr;
  TToolButton* UnderlineB = nullptr;
  TToolButton* FontColorB = nullptr;
  TToolButton* HighlightB = nullptr;
  TToolButton* RotateB = nullptr;
  TToolButton* FontB = nullptr;
  TToolButton* TextAlignLeftB = nullptr;
  TToolButton* TextAlignCenterB = nullptr;
  TToolButton* TextAlignRightB = nullptr;
  TToolButton* TextAlignBlockB = nullptr;
  TToolButton* TextAlignTopB = nullptr;
  TToolButton* TextAlignMiddleB = nullptr;
  TToolButton* TextAlignBottomB = nullptr;

  // --- Frame tool bar -------------------------------------------------------------------------
  TToolBar* FrameTB = nullptr;
  TToolButton* FrameTopB = nullptr;
  TToolButton* FrameBottomB = nullptr;
  TToolButton* FrameLeftB = nullptr;
  TToolButton* FrameRightB = nullptr;
  TToolButton* FrameAllB = nullptr;
  TToolButton* FrameNoB = nullptr;
  TToolButton* ShadowB = nullptr;
  TToolButton* FillColorB = nullptr;
  TToolButton* FrameColorB = nullptr;
  TToolButton* FrameStyleB = nullptr;
  TfrxTBPanel* PanelTB3 = nullptr;  // holds FrameWidthCB
  TfrxComboBox* FrameWidthCB = nullptr;

  // --- Alignment palette ----------------------------------------------------------------------
  TToolBar* AlignTB = nullptr;
  TToolButton* AlignLeftsB = nullptr;
  TToolButton* AlignHorzCentersB = nullptr;
  TToolButton* AlignRightsB = nullptr;
  TToolButton* AlignTopsB = nullptr;
  TToolButton* AlignVertCentersB = nullptr;
  TToolButton* AlignBottomsB = nullptr;
  TToolButton* SpaceHorzB = nullptr;
  TToolButton* SpaceVertB = nullptr;
  TToolButton* CenterHorzB = nullptr;
  TToolButton* CenterVertB = nullptr;
  TToolButton* SameWidthB = nullptr;
  TToolButton* SameHeightB = nullptr;

  // --- Extra Tools (wizard buttons are added at set-up) ---------------------------------------
  TToolBar* ExtraToolsTB = nullptr;

  // --- object palette -------------------------------------------------------------------------
  TToolBar* ObjectsTB1 = nullptr;
  TToolButton* ObjectSelectB = nullptr;
  TToolButton* HandToolB = nullptr;
  TToolButton* ZoomToolB = nullptr;
  TToolButton* TextToolB = nullptr;
  TToolButton* FormatToolB = nullptr;
  TToolButton* ObjectBandB = nullptr;

  // --- code panel -----------------------------------------------------------------------------
  TToolBar* CodeTB = nullptr;
  TLabel* LangL = nullptr;
  TfrxComboBox* LangCB = nullptr;
  TToolButton* OpenScriptB = nullptr;
  TToolButton* SaveScriptB = nullptr;
  TToolButton* RunScriptB = nullptr;
  TToolButton* RunToCursorB = nullptr;
  TToolButton* StepScriptB = nullptr;
  TToolButton* StopScriptB = nullptr;
  TToolButton* EvaluateB = nullptr;
  TToolButton* BreakPointB = nullptr;

  // --- actions --------------------------------------------------------------------------------
  TActionList* ActionList = nullptr;
  TAction* UndoCmd = nullptr;
  TAction* RedoCmd = nullptr;
  TAction* CutCmd = nullptr;
  TAction* CopyCmd = nullptr;
  TAction* PasteCmd = nullptr;
  TAction* DeleteCmd = nullptr;
  TAction* DeletePageCmd = nullptr;
  TAction* SelectAllCmd = nullptr;
  TAction* EditCmd = nullptr;
  TAction* BringToFrontCmd = nullptr;
  TAction* SendToBackCmd = nullptr;
  TAction* NewItemCmd = nullptr;
  TAction* NewReportCmd = nullptr;
  TAction* NewPageCmd = nullptr;
  TAction* NewDialogCmd = nullptr;
  TAction* OpenCmd = nullptr;
  TAction* SaveCmd = nullptr;
  TAction* SaveAsCmd = nullptr;
  TAction* PageSettingsCmd = nullptr;
  TAction* PreviewCmd = nullptr;
  TAction* ExitCmd = nullptr;
  TAction* GroupCmd = nullptr;
  TAction* UngroupCmd = nullptr;
  TAction* FindCmd = nullptr;
  TAction* ReplaceCmd = nullptr;
  TAction* FindNextCmd = nullptr;
  TAction* ReportDataCmd = nullptr;
  TAction* VariablesCmd = nullptr;
  TAction* ReportStylesCmd = nullptr;
  TAction* ReportOptionsCmd = nullptr;
  TAction* ShowRulersCmd = nullptr;
  TAction* ShowGuidesCmd = nullptr;
  TAction* DeleteGuidesCmd = nullptr;
  TAction* OptionsCmd = nullptr;
  TAction* HelpContentsCmd = nullptr;
  TAction* AboutCmd = nullptr;
  TAction* StandardTBCmd = nullptr;
  TAction* TextTBCmd = nullptr;
  TAction* FrameTBCmd = nullptr;
  TAction* AlignTBCmd = nullptr;
  TAction* ExtraTBCmd = nullptr;
  TAction* InspectorTBCmd = nullptr;
  TAction* DataTreeTBCmd = nullptr;
  TAction* ReportTreeTBCmd = nullptr;
  TAction* ToolbarsCmd = nullptr;

  // --- main menu ------------------------------------------------------------------------------
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* NewItemMI = nullptr;
  TMenuItem* NewReportMI = nullptr;
  TMenuItem* NewPageMI = nullptr;
  TMenuItem* NewDialogMI = nullptr;
  TMenuItem* OpenMI = nullptr;
  TMenuItem* SaveMI = nullptr;
  TMenuItem* SaveAsMI = nullptr;
  TMenuItem* PreviewMI = nullptr;
  TMenuItem* PageSettingsMI = nullptr;
  TMenuItem* SepMI11 = nullptr;  // before the recent files; hidden while there are none
  TMenuItem* SepMI4 = nullptr;   // after the recent files
  TMenuItem* ExitMI = nullptr;
  TMenuItem* EditMenu = nullptr;
  TMenuItem* UndoMI = nullptr;
  TMenuItem* RedoMI = nullptr;
  TMenuItem* CutMI = nullptr;
  TMenuItem* CopyMI = nullptr;
  TMenuItem* PasteMI = nullptr;
  TMenuItem* DeleteMI = nullptr;
  TMenuItem* DeletePageMI = nullptr;
  TMenuItem* SelectAllMI = nullptr;
  TMenuItem* GroupMI = nullptr;
  TMenuItem* UngroupMI = nullptr;
  TMenuItem* EditMI = nullptr;
  TMenuItem* FindMI = nullptr;
  TMenuItem* ReplaceMI = nullptr;
  TMenuItem* FindNextMI = nullptr;
  TMenuItem* BringToFrontMI = nullptr;
  TMenuItem* SendToBackMI = nullptr;
  TMenuItem* ReportMenu = nullptr;
  TMenuItem* ReportDataMI = nullptr;
  TMenuItem* VariablesMI = nullptr;
  TMenuItem* ReportStylesMI = nullptr;
  TMenuItem* ReportOptionsMI = nullptr;
  TMenuItem* ViewMenu = nullptr;
  TMenuItem* ToolbarsMI = nullptr;
  TMenuItem* StandardMI = nullptr;
  TMenuItem* TextMI = nullptr;
  TMenuItem* FrameMI = nullptr;
  TMenuItem* AlignMI = nullptr;
  TMenuItem* ToolsMI = nullptr;  // the Extra Tools item
  TMenuItem* InspectorMI = nullptr;
  TMenuItem* DataTreeMI = nullptr;
  TMenuItem* ReportTreeMI = nullptr;
  TMenuItem* ShowRulersMI = nullptr;
  TMenuItem* ShowGuidesMI = nullptr;
  TMenuItem* DeleteGuidesMI = nullptr;
  TMenuItem* OptionsMI = nullptr;
  TMenuItem* ConnectionsMI = nullptr;
  TMenuItem* HelpMenu = nullptr;
  TMenuItem* HelpContentsMI = nullptr;
  TMenuItem* AboutMI = nullptr;

  // --- context menu of the design surface ----------------------------------------------------
  TPopupMenu* PagePopup = nullptr;
  TMenuItem* EditMI1 = nullptr;
  TMenuItem* AddChildMI = nullptr;
  TMenuItem* SepMI12 = nullptr;  // the component editor's items go between SepMI12 and SepMI8
  TMenuItem* SepMI8 = nullptr;
  TMenuItem* CutMI1 = nullptr;
  TMenuItem* CopyMI1 = nullptr;
  TMenuItem* PasteMI1 = nullptr;
  TMenuItem* DeleteMI1 = nullptr;
  TMenuItem* SelectAllMI1 = nullptr;
  TMenuItem* BringToFrontMI1 = nullptr;
  TMenuItem* SendToBackMI1 = nullptr;
  TMenuItem* TabOrderMI = nullptr;

  // --- context menu of the page tabs ----------------------------------------------------------
  TPopupMenu* TabPopup = nullptr;
  TMenuItem* NewPageMI1 = nullptr;
  TMenuItem* NewDialogMI1 = nullptr;
  TMenuItem* DeletePageMI1 = nullptr;
  TMenuItem* PageSettingsMI1 = nullptr;

  // --- band menu (tag mod 100: band class number; 100 and more: vertical) --------------------
  TPopupMenu* BandsPopup = nullptr;
  TMenuItem* ReportTitleMI = nullptr;
  TMenuItem* ReportSummaryMI = nullptr;
  TMenuItem* PageHeaderMI = nullptr;
  TMenuItem* PageFooterMI = nullptr;
  TMenuItem* HeaderMI = nullptr;
  TMenuItem* FooterMI = nullptr;
  TMenuItem* MasterDataMI = nullptr;
  TMenuItem* DetailDataMI = nullptr;
  TMenuItem* SubdetailDataMI = nullptr;
  TMenuItem* Data4levelMI = nullptr;
  TMenuItem* Data5levelMI = nullptr;
  TMenuItem* Data6levelMI = nullptr;
  TMenuItem* GroupHeaderMI = nullptr;
  TMenuItem* GroupFooterMI = nullptr;
  TMenuItem* ChildMI = nullptr;
  TMenuItem* ColumnHeaderMI = nullptr;
  TMenuItem* ColumnFooterMI = nullptr;
  TMenuItem* OverlayMI = nullptr;
  TMenuItem* VerticalbandsMI = nullptr;
  TMenuItem* HeaderMI1 = nullptr;
  TMenuItem* FooterMI1 = nullptr;
  TMenuItem* MasterDataMI1 = nullptr;
  TMenuItem* DetailDataMI1 = nullptr;
  TMenuItem* SubdetailDataMI1 = nullptr;
  TMenuItem* GroupHeaderMI1 = nullptr;
  TMenuItem* GroupFooterMI1 = nullptr;
  TMenuItem* ChildMI1 = nullptr;

  // --- text rotation (tag 30, HelpContext = the angle) ----------------------------------------
  TPopupMenu* RotationPopup = nullptr;
  TMenuItem* R0MI = nullptr;
  TMenuItem* R45MI = nullptr;
  TMenuItem* R90MI = nullptr;
  TMenuItem* R180MI = nullptr;
  TMenuItem* R270MI = nullptr;

  // --- object categories (filled when a category button is pressed) --------------------------
  TPopupMenu* ObjectsPopup = nullptr;

  // --- dot-matrix font styles (tags 34 to 42) -------------------------------------------------
  TPopupMenu* DMPPopup = nullptr;
  TMenuItem* BoldMI = nullptr;
  TMenuItem* ItalicMI = nullptr;
  TMenuItem* UnderlineMI = nullptr;
  TMenuItem* SuperScriptMI = nullptr;
  TMenuItem* SubScriptMI = nullptr;
  TMenuItem* CondensedMI = nullptr;
  TMenuItem* WideMI = nullptr;
  TMenuItem* N12cpiMI = nullptr;
  TMenuItem* N15cpiMI = nullptr;

  // --- dialogs and the clipboard poll ---------------------------------------------------------
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TOpenDialog* OpenScriptDialog = nullptr;
  TSaveDialog* SaveScriptDialog = nullptr;
  TTimer* Timer = nullptr;

  // Builds every control above, owned by Form and placed on it, and sets the form itself up
  // (1057 x 610, "Designer", Tahoma height -11, KeyPreview, ShowHint, MainMenu). The texts
  // are the built-in English ones until ApplyCaptions runs.
  void CreateControls(TCustomForm* Form);
  // Every hint, caption and dialog filter by its string-table number; the four file dialogs
  // never change the current folder. Call again after a language change.
  void ApplyCaptions();
};
