#pragma once
// The preview control: the page geometry at a zoom (TfrxPageList), the scrolling surfaces
// that paint the pages through the prepared document (TfrxPreviewWorkspace: the main one
// and the thumbnail strip) and the control with its outline tree, splitter and message panel
// (TfrxPreview), which keeps the current page and the zoom and carries the commands: paging,
// zooming, text search, printing, exporting, saving and loading.
//
// Sizes are pixels at 96 dpi times the zoom. The text search state is process-wide.
#include <functional>
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxClass.h"

class TfrxPageItem : public TCollectionItem {
  FENWIC_CLASS(TfrxPageItem, TCollectionItem)
 public:
  explicit TfrxPageItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  Integer Height = 0, Width = 0, OffsetX = 0, OffsetY = 0;
};

class TfrxPageList : public TCollection {
  FENWIC_CLASS(TfrxPageList, TCollection)
 public:
  TfrxPageList();
  TfrxPageItem* Items(Integer Index) const { return static_cast<TfrxPageItem*>(TCollection::Items(Index)); }
  // An item of round(Zoom x AWidth) by round(Zoom x AHeight).
  void AddPage(Integer AWidth, Integer AHeight, Extended Zoom);
  // Rows of pages with 10-pixel gaps, each row centred in ClientWidth.
  void CalcBounds(Integer ClientWidth);
  // The page at the top of the view at OffsetY (a fifth of a page's height of tolerance), or,
  // with OffsetX, the page of the 41 around it whose rectangle holds the point; -1 when empty.
  Integer FindPage(Integer OffsetY, Integer OffsetX = 0) const;
  // The page's rectangle (mirrored when RTL); an A4 sheet scaled by Scale for a page that
  // does not exist.
  TRect GetPageBounds(Integer Index, Integer ClientWidth, Extended Scale, bool RTL) const;
  // The widest row and the bottom of the last page; (0, 0) when empty.
  TPoint GetMaxBounds() const;
  Integer MaxWidth() const { return FMaxWidth; }

 private:
  Integer FMaxWidth = 0;
};

class TfrxPreview;

// What the control asks of the preview window that owns it (implemented by the window).
class TfrxPreviewOwner {
 public:
  virtual ~TfrxPreviewOwner() = default;
  virtual void PreviewZoomChanged(Extended Zoom) {}
  virtual void PreviewRefreshButtonStates() {}
  virtual void PreviewSetCloseCaption(const String& Caption) {}
  virtual void PreviewClearStatus() {}
  // A message in the status bar (a search's progress); PreviewClearStatus takes it away.
  virtual void PreviewShowStatus(const String& Text) {}
  virtual void PreviewOutlineDown(bool Down) {}
  virtual void PreviewThumbnailDown(bool Down) {}
};

class TfrxPreviewWorkspace : public TfrxScrollWin {
  FENWIC_CLASS(TfrxPreviewWorkspace, TfrxScrollWin)
 public:
  explicit TfrxPreviewWorkspace(TComponent* AOwner);
  ~TfrxPreviewWorkspace() override;

  void AddPage(Integer AWidth, Integer AHeight) { FPageList->AddPage(AWidth, AHeight, FZoom); }
  void CalcPageBounds(Integer ClientWidth) { FPageList->CalcBounds(ClientWidth); }
  void ClearPageList() { FPageList->Clear(); }
  // Scrolls to Top (report units below the page's top margin) of page PageN (1-based).
  void SetPosition(Integer PageN, Integer Top);
  Integer GetTopPosition();
  // Ranges: the widest row + 10, the bottom of the last page + 10.
  void UpdateScrollRanges();
  // The workspace's vertical position at the page's top (unless it is changing the page itself).
  void ScrollToPage(Integer PageN);
  void PaintPages(bool BorderOnly);
  // Searches the process-wide text from FLastFoundPage on; "Text not found" when none. False
  // when the user stopped the search (Esc): the search state is then where it stopped.
  bool FindNextMatch();

  TColor ActiveFrameColor() const { return FActiveFrameColor; }
  void SetActiveFrameColor(TColor V) { FActiveFrameColor = V; Invalidate(); }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor V) { FBackColor = V; Invalidate(); }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor V) { FFrameColor = V; Invalidate(); }
  bool IsThumbnail() const { return FIsThumbnail; }
  void SetIsThumbnail(bool V) { FIsThumbnail = V; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool V) { FLocked = V; }
  Integer PageNo() const { return FPageNo; }
  void SetPageNo(Integer V) { FPageNo = V; }
  TfrxPreview* Preview() const { return FPreview; }
  void SetPreview(TfrxPreview* V) { FPreview = V; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* V) { FPreviewPages = V; }
  Extended Zoom() const { return FZoom; }
  void SetZoom(Extended V) { FZoom = V; }
  bool RTLLanguage() const { return FRTLLanguage; }
  void SetRTLLanguage(bool V) { FRTLLanguage = V; }
  TfrxPageList* PageList() const { return FPageList.get(); }
  TPoint Offset() const { return FOffset; }
  bool DisableUpdate() const { return FDisableUpdate; }
  void SetDisableUpdate(bool V) { FDisableUpdate = V; }
  Integer LastFoundPage() const { return FLastFoundPage; }
  void SetLastFoundPage(Integer V) { FLastFoundPage = V; }
  void MarkSearchPictureStale() { FEMFImagePage = -1; }
  TCursor DefaultCursor() const { return FDefaultCursor; }

  void Paint() override;
  void Resize() override;
  void HorzPositionChanged() override;
  void VertPositionChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  // The preview's keys work while a workspace has the focus (after a click on a page).
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  TColor FActiveFrameColor;
  TColor FBackColor;
  TCursor FDefaultCursor;
  bool FDisableUpdate = false;
  bool FDown = false;
  std::unique_ptr<TMetafile> FEMFImage;
  Integer FEMFImagePage = -1;
  TColor FFrameColor = 0;
  bool FIsThumbnail = false;
  Integer FLastFoundPage = 0;
  TPoint FLastPoint{0, 0};
  bool FLocked = false;
  TPoint FOffset{0, 0};
  Cardinal FTimeOffset = 0;
  std::unique_ptr<TfrxPageList> FPageList;
  Integer FPageNo = 1;
  TfrxPreview* FPreview = nullptr;
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  Extended FZoom = 1;
  bool FRTLLanguage = false;
};

FENWIC_ENUM(TfrxPreviewTool, ptHand, ptZoom);
using TfrxPageChangedEvent = std::function<void(TfrxPreview* Sender, Integer PageNo)>;

class TfrxPreview : public TfrxCustomPreview {
  FENWIC_CLASS(TfrxPreview, TfrxCustomPreview)
 public:
  explicit TfrxPreview(TComponent* AOwner);
  // Detaches itself from its report.
  ~TfrxPreview() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- the service slots of the report
  void Init() override;
  void Lock() override;
  void Unlock() override;
  void RefreshReport() override;
  void InternalOnProgressStart(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  void InternalOnProgress(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  void InternalOnProgressStop(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) override;
  Integer PageNo() override { return FPageNo; }
  void SetPageNo(Integer Value) override;
  void SetPosition(Integer PageN, Integer Top) override;
  void HideMessage() override;

  // --- commands
  void First() { SetPageNo(1); }
  void Prior() { SetPageNo(FPageNo - 1); }
  void Next() { SetPageNo(FPageNo + 1); }
  void Last() { SetPageNo(PageCount()); }
  Integer GetTopPosition() { return FWorkspace->GetTopPosition(); }
  void Print();
  void Export(TfrxCustomExportFilter* Filter);
  // A save dialog with the prepared-report filter; the chosen name gets ".fp3".
  void SaveToFile();
  void SaveToFile(const String& FileName);
  void LoadFromFile();
  void LoadFromFile(const String& FileName);
  // The search dialog; on OK its text and options start a search.
  void Find();
  bool FindText(const String& SearchString, bool FromTop, bool IsCaseSensitive);
  void FindNext();
  bool FindTextFound() const;
  void FindTextClear();
  // A search through the pages runs (it handles events meanwhile); StopSearch makes it stop at
  // the next page, the last match kept (Esc does so).
  bool Searching() const { return FSearching; }
  void StopSearch();
  bool SearchStopped() const { return FSearchStopped; }
  void BeginSearch();
  void EndSearch();
  // "Searching page Page of Count" in the preview window's status bar.
  void ShowSearchProgress(Integer Page, Integer Count);
  // A command with a dialog, a print or a search is running.
  bool Busy() const { return FBusy; }
  // The page settings dialog for the current page: OK changes that prepared page, or every
  // page of the template and prepares the report again.
  void PageSetupDlg();
  // An empty page before the current one, and the current page deleted; neither while a
  // command runs (the command works through the pages as they were).
  void AddPage();
  void DeletePage();
  void Clear();
  void ShowMessage(const String& S);
  void Cancel();
  void MouseWheelScroll(Integer Delta, bool Horz, bool Zoom);
  void LayoutPages();
  void BuildOutlineTree();
  // The designer on the template's source pages (a temporary report that does not own
  // them); nothing without a designer.
  void ShowSourcePages();
  // The designer on a flattened copy of the current page (its objects moved out of the bands
  // onto the page, without data bindings); a confirmed edit replaces the prepared page.
  // Nothing without a designer; errors are swallowed.
  void Edit();

  // --- properties
  Integer PageCount();
  Extended Zoom() const { return FZoom; }
  void SetZoom(Extended Value);
  TfrxZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TfrxZoomMode Value);
  bool Locked() const { return FLocked; }
  TfrxPreviewTool Tool() const { return FTool; }
  void SetTool(TfrxPreviewTool V) { FTool = V; }
  bool OutlineVisible() const;
  void SetOutlineVisible(bool Value);
  bool ThumbnailVisible() const;
  void SetThumbnailVisible(bool Value);
  Integer OutlineWidth() const;
  void SetOutlineWidth(Integer Value);
  TColor OutlineColor() const { return FOutlineColor; }
  void SetOutlineColor(TColor Value);
  TColor ActiveFrameColor() const { return FWorkspace->ActiveFrameColor(); }
  void SetActiveFrameColor(TColor V) { FWorkspace->SetActiveFrameColor(V); }
  TColor BackColor() const { return FWorkspace->BackColor(); }
  void SetBackColor(TColor V) { FWorkspace->SetBackColor(V); }
  TColor FrameColor() const { return FWorkspace->FrameColor(); }
  void SetFrameColor(TColor V) { FWorkspace->SetFrameColor(V); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  // bsSingle: a 1-pixel frame kept as non-client margins.
  void SetBorderStyle(TBorderStyle V);
  // Kept for the designer and scripts; the frame is drawn by BorderStyle alone.
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges V) { FBevelEdges = V; }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut V) { FBevelInner = V; }
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind V) { FBevelKind = V; }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut V) { FBevelOuter = V; }
  bool Running() const { return FRunning; }
  TTreeView* OutlineTree() const { return FOutline; }
  TSplitter* Splitter() const { return FSplitter; }
  TfrxPreviewWorkspace* Thumbnail() const { return FThumbnail; }
  TfrxPreviewWorkspace* Workspace() const { return FWorkspace; }
  TPanel* MessagePanel() const { return FMessagePanel; }
  TLabel* MessageLabel() const { return FMessageLabel; }
  TPopupMenu* OutlinePopup() const { return FOutlinePopup; }
  TfrxPageChangedEvent OnPageChanged;
  // The preview window that owns the control, nil when it stands alone.
  TfrxPreviewOwner* PreviewOwner() const;

  void KeyDown(Word& Key, TShiftState Shift) override;
  // The command keys (Ctrl+P, Ctrl+S, Ctrl+O, Ctrl+F, F3) of the buttons the report shows:
  // runs the command and empties Key; false (Key kept) for any other key.
  bool DoShortCut(Word& Key, TShiftState Shift);
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }
  void Resize() override;

  // The clock of the double click test (tests put a fake one in).
  static std::function<Cardinal()> TickCount;
  // The side panels and the splitter on the right edge when right to left, else on the left
  // (a preview window calls it once it has laid itself out).
  void PlaceSidePanels();

 private:
  void DoPageChanged();
  // Searches Text from page Page (0-based; -1: on from the last match); a search the user
  // stops puts the last match back.
  void SearchFrom(const String& Text, bool CaseSensitive, Integer Page);
  void OutlineClick(TObject* Sender);
  TTreeNode* AddOutlineItems(TTreeNode* Parent, Integer Depth);

  bool FAllowF3 = false;
  // A command with a dialog or a long walk through the pages is running: the keys and clicks
  // that the event loop delivers meanwhile do not start another.
  bool FBusy = false;
  bool FSearching = false, FSearchStopped = false;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelKind FBevelKind = bkNone;
  TBevelCut FBevelOuter = bvLowered;
  TBorderStyle FBorderStyle = bsSingle;
  TButton* FCancelButton = nullptr;
  bool FLocked = false;
  TLabel* FMessageLabel = nullptr;
  TPanel* FMessagePanel = nullptr;
  TColor FOutlineColor;
  TPopupMenu* FOutlinePopup = nullptr;
  TTreeView* FOutline = nullptr;
  Integer FPageNo = 1;
  bool FRefreshing = false;
  // Set while SetPageNo scrolls the view to the page it was given: the page the scroll brings
  // to the top (another one near the end of the document, where the view cannot go as far)
  // does not replace it.
  bool FScrollingToPage = false;
  bool FRunning = false;
  TSplitter* FSplitter = nullptr;
  TfrxPreviewWorkspace* FThumbnail = nullptr;
  Cardinal FTick = 0;
  Integer FRefreshInterval = 5;
  TfrxPreviewTool FTool = ptHand;
  TfrxPreviewWorkspace* FWorkspace = nullptr;
  Extended FZoom = 1;
  TfrxZoomMode FZoomMode = zmDefault;

  friend class TfrxPreviewWorkspace;
};

// The process-wide text search state (shared by every preview control).
struct TfrxPreviewSearch {
  String Text;
  bool CaseSensitive = false;
  bool Found = false;
  TRect FoundRect{0, 0, 0, 0};  // page pixels at zoom 1
  Integer RecordNo = 0;
  Integer LastFoundRecord = -1;
};
TfrxPreviewSearch& frxPreviewSearch();

// ---------------------------------------------------------------------------------------
// The preview window: one preview control with a tool bar, a zoom box, a page box, a
// status bar, an export menu of the registered export filters, quick PDF and e-mail
// buttons, a context menu mirroring the tool bar and a full-screen mode. The buttons shown
// follow the report's PreviewOptions.Buttons.

class TStatusBar;
class TToolBar;
class TToolButton;
class TfrxTBPanel;

class TfrxPreviewForm : public TfrxCustomPreviewForm, public TfrxPreviewOwner {
  FENWIC_CLASS(TfrxPreviewForm, TfrxCustomPreviewForm)
 public:
  explicit TfrxPreviewForm(TComponent* AOwner);
  ~TfrxPreviewForm() override;

  // --- TfrxCustomPreviewForm
  TfrxCustomPreview* Preview() override { return FPreview; }
  // Called by the report once it gave the preview its report and prepared document.
  void Init() override;
  // Panel 1, or panel 2 for a hint (an empty hint over an empty panel 2 writes nothing);
  // pending events are handled in every case.
  void SetMessageText(const String& Value, bool IsHint = false) override;

  TfrxPreview* PreviewControl() const { return FPreview; }
  TfrxReport* Report() const { return FPreview ? FPreview->Report() : nullptr; }
  bool FullScreen() const { return FFullScreen; }
  void SwitchToFullScreen();
  // Enabled states by the building state, the page count and the report's options.
  void RefreshButtonStates();
  // The zoom in force as "N%".
  void UpdateZoomText();
  // The zoom box's entry or typed text applied (entry 6: page width, 7: whole page; else a
  // number in percent); text that is no number changes nothing. The box then shows the zoom
  // in force again (queued on the event loop).
  void ApplyZoomBox();
  // The page box's number applied; an empty box changes nothing and shows the page again.
  void ApplyPageBox();
  void ExpandAll();
  void CollapseAll();
  TfrxCustomExportFilter* PDFExport() const { return FPDFExport; }
  TfrxCustomExportFilter* EmailExport() const { return FEmailExport; }

  // --- window messages
  void WMActivateApp(bool Active) override;
  // The system commands of the window (the platform delivers the minimise button here):
  // SC_MINIMIZE of a modal, non-MDI preview minimizes the application instead.
  void WMSysCommand(Integer Command);
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool CloseQuery() override;
  void DoClose(TCloseAction& Action) override;
  void DoShow() override;
  void Resize() override;

  // --- TfrxPreviewOwner
  void PreviewZoomChanged(Extended Zoom) override { UpdateZoomText(); }
  void PreviewRefreshButtonStates() override { RefreshButtonStates(); }
  void PreviewSetCloseCaption(const String& Caption) override;
  void PreviewClearStatus() override;
  void PreviewShowStatus(const String& Text) override;
  void PreviewOutlineDown(bool Down) override;
  void PreviewThumbnailDown(bool Down) override;

  // --- published controls, in declaration order
  TToolBar* ToolBar = nullptr;
  TToolButton* OpenB = nullptr;
  TToolButton* SaveB = nullptr;
  TToolButton* PrintB = nullptr;
  TToolButton* ExportB = nullptr;
  TToolButton* FindB = nullptr;
  TToolButton* PageSettingsB = nullptr;
  TfrxTBPanel* Sep3 = nullptr;
  TfrxComboBox* ZoomCB = nullptr;
  TToolButton* Sep1 = nullptr;
  TToolButton* Sep2 = nullptr;
  TToolButton* FirstB = nullptr;
  TToolButton* PriorB = nullptr;
  TfrxTBPanel* Sep4 = nullptr;
  TEdit* PageE = nullptr;
  TToolButton* NextB = nullptr;
  TToolButton* LastB = nullptr;
  TStatusBar* StatusBar = nullptr;
  TToolButton* ZoomMinusB = nullptr;
  TToolButton* Sep5 = nullptr;
  TToolButton* ZoomPlusB = nullptr;
  TToolButton* DesignerB = nullptr;
  TfrxTBPanel* frTBPanel1 = nullptr;
  TSpeedButton* CancelB = nullptr;
  TPopupMenu* ExportPopup = nullptr;
  TPopupMenu* HiddenMenu = nullptr;
  TMenuItem* Showtemplate1 = nullptr;
  TPopupMenu* RightMenu = nullptr;
  TToolButton* FullScreenBtn = nullptr;
  TToolButton* EmailB = nullptr;
  TToolButton* PdfB = nullptr;
  TToolButton* OutlineB = nullptr;
  TToolButton* ThumbB = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* ExpandMI = nullptr;
  TMenuItem* CollapseMI = nullptr;

 private:
  void FormCreate();
  void PageChanged(TfrxPreview* Sender, Integer PageNo);
  void CancelClick();
  void ExportItemClick(TObject* Sender);
  void BuildContextMenu();
  void SetDrillDown(bool Expand);
  TToolButton* MakeButton(const String& Name, Integer Caption, Integer Hint, Integer Image,
                          std::function<void()> Click);
  TToolButton* MakeSeparator(const String& Name);

  TfrxPreview* FPreview = nullptr;
  TFormBorderStyle FOldBS = bsSizeable;
  TWindowState FOldState = wsNormal;
  bool FFullScreen = false;
  bool FMirrored = false;
  TfrxCustomExportFilter* FPDFExport = nullptr;
  TfrxCustomExportFilter* FEmailExport = nullptr;
  bool FZoomTextQueued = false;
};

// The window the report opens, owned by the application (frxPreviewFormClass from the
// engine's start-up).
IfrxPreviewForm* frxCreatePreviewForm();
