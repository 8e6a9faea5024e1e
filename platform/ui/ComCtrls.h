#pragma once
// The common controls: page control and tab sheets, tab control, tree view, list view,
// status bar, tool bar and tool buttons, progress bar, date-time picker, month calendar,
// up-down and track bar.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/StdCtrls.h"

class TPopupMenu;
class TTabSheet;
class TTreeNode;
class TTreeNodes;
class TCustomTreeView;
class TListItem;
class TListItems;
class TListColumn;
class TListColumns;
class TCustomListView;
class TStatusPanel;
class TStatusBar;
class TToolBar;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// --- page control ---------------------------------------------------------------------------

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TPageControl : public TWinControl {
  FENWIC_CLASS(TPageControl, TWinControl)
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  Integer PageCount() const { return static_cast<Integer>(FPages.size()); }
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* V);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer V);
  // The index among the visible tabs.
  Integer TabIndex() const;
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle V);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition V);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool V) { FMultiLine = V; }
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  TRect ClientRect() const override;
  // The arrows choose the page while the tabs have the focus.
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  virtual bool CanChange();
  virtual void Change();

  // Internal.
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTab(TTabSheet* Page);

 private:
  std::vector<TTabSheet*> FPages;
  TTabStyle FStyle = tsTabs;
  TTabPosition FTabPosition = tpTop;
  bool FMultiLine = false;
  TImageList* FImages = nullptr;
  bool FChanging = false;
  Integer FLastIndex = -1;
  friend struct TPageAccess;
  friend class TTabSheet;
};

class TTabSheet : public TWinControl {
  FENWIC_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* V);
  void SetParent(TWinControl* AParent) override;
  Integer PageIndex() const;
  void SetPageIndex(Integer V);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  Integer TabIndex() const;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void SetTextInWidget(const String& Value) override;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  Integer FImageIndex = -1;
  friend class TPageControl;
};

// A row of tabs without pages.
class TTabControl : public TWinControl {
  FENWIC_CLASS(TTabControl, TWinControl)
 public:
  explicit TTabControl(TComponent* AOwner);
  ~TTabControl() override;
  TStrings* Tabs() const { return FTabs.get(); }
  Integer TabIndex() const;
  void SetTabIndex(Integer V);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle V) { FStyle = V; }
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  void TabsChanged();

 private:
  std::unique_ptr<TStrings> FTabs;
  TTabStyle FStyle = tsTabs;
  bool FUpdating = false;
  Integer FLastIndex = -1;
};

// --- tree view ------------------------------------------------------------------------------

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
// The tree view's sort type (TSortType is the grid's column sort type).
enum TTreeSortType { stNone, stData, stText, stBoth };

class TTreeNode : public TPersistent {
  FENWIC_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode(TTreeNodes* Owner, TTreeNode* Parent);
  ~TTreeNode() override;
  String Text() const { return FText; }
  void SetText(const String& V);
  void* Data() const { return FData; }
  void SetData(void* V) { FData = V; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  Integer SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(Integer V);
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer V) { FStateIndex = V; }
  // A node with HasChildren shows an expand button before its children exist; OnExpanding
  // can then add them (lazy children).
  bool HasChildren() const;
  void SetHasChildren(bool V);
  bool Expanded() const;
  void SetExpanded(bool V);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  void SetSelected(bool V);
  bool Focused() const { return Selected(); }
  Integer Count() const { return static_cast<Integer>(FChildren.size()); }
  TTreeNode* Item(Integer Index) const;
  TTreeNode* Parent() const { return FParent; }
  Integer Level() const;
  Integer Index() const;
  Integer AbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  TTreeNode* getNextSibling() const { return GetNextSibling(); }
  TTreeNode* getPrevSibling() const { return GetPrevSibling(); }
  // The next node in depth-first order.
  TTreeNode* GetNext() const;
  bool IsVisible() const;
  void MakeVisible();
  void Delete();
  void DeleteChildren();
  // Starts editing the label (when the tree is not read-only).
  bool EditText();
  TRect DisplayRect(bool TextOnly) const;
  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;

  void* Widget() const { return FItem; }  // internal

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  friend struct TTreeAccess;
  TTreeNodes* FOwner;
  TTreeNode* FParent;
  std::vector<TTreeNode*> FChildren;
  String FText;
  void* FData = nullptr;
  Integer FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
  bool FHasChildren = false;
  void* FItem = nullptr;  // the toolkit's item
};

class TTreeNodes : public TPersistent {
  FENWIC_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* Owner);
  ~TTreeNodes() override;
  TTreeNode* Add(TTreeNode* Sibling, const String& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const String& S);
  TTreeNode* AddChild(TTreeNode* Parent, const String& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S);
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  TTreeNode* InsertObject(TTreeNode* Sibling, const String& S, void* Ptr);
  // Appends a node under Parent (a root when nullptr) for each of Texts, in their order, each
  // with Ptr as its data and Image as its image, selected and state index: the view takes the
  // whole run in one insertion and draws the image once. Answers the first new node (nullptr
  // when Texts is empty). A sorted tree is sorted again afterwards.
  TTreeNode* AddChildrenObject(TTreeNode* Parent, std::vector<String> Texts, void* Ptr, Integer Image);
  void Delete(TTreeNode* Node);
  void Clear();
  // All nodes in depth-first order.
  Integer Count() const;
  TTreeNode* Item(Integer Index) const;
  TTreeNode* operator[](Integer Index) const { return Item(Index); }
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  Integer RootCount() const { return static_cast<Integer>(FRoots.size()); }
  void BeginUpdate();
  void EndUpdate();
  TCustomTreeView* Owner() const { return FOwner; }

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InternalAdd(TTreeNode* Parent, Integer Index, const String& S, void* Ptr);
  // A node for S with Ptr under Parent and its toolkit item, neither placed yet.
  TTreeNode* MakeNode(TTreeNode* Parent, String S, void* Ptr);
  std::vector<TTreeNode*>& Siblings(TTreeNode* Parent) { return Parent ? Parent->FChildren : FRoots; }
  // Between BeginUpdate and EndUpdate a new root node and whatever is added under it are built
  // off the widget, whose model then takes each such root with its subtree in one insertion
  // (one notification instead of one per node): when the update ends, or before anything
  // that needs the nodes in the view (expanding, selecting, scrolling, hit tests).
  void AttachPending();
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  Integer FUpdateCount = 0;
  bool FPending = false;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
// Called before a node is drawn with the font it will be drawn in (the tree's font); the
// handler may change the font's style and colour. DefaultDraw is kept for handlers written
// against the platform's event: the node is drawn in any case.
using TTVCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TFont* Font, bool& DefaultDraw)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, String& S)>;

class TCustomTreeView : public TWinControl {
  FENWIC_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;
  TTreeNodes* Items() const { return FItems.get(); }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* V);
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  TImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TImageList* V) { FStateImages = V; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool V);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool V);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool V);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool V);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool V);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool V);
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool V) { FAutoExpand = V; }
  TTreeSortType SortType() const { return FSortType; }
  void SetSortType(TTreeSortType V);
  bool IsEditing() const;
  TTreeNode* GetNodeAt(Integer X, Integer Y) const;
  TTreeNode* TopItem() const;
  // Scrolls the tree so that Node is the first visible row (as far as the tree can scroll);
  // its collapsed ancestors are expanded first.
  void SetTopItem(TTreeNode* Node);
  // The horizontal step, in pixels, from a node to its children.
  Integer Indent() const;
  void SetIndent(Integer V);
  // The font a node is drawn in: the tree's font as OnCustomDrawItem leaves it.
  void GetItemFont(TTreeNode* Node, TFont* Font);
  void FullExpand();
  void FullCollapse();
  void AlphaSort();

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVExpandedEvent OnDeletion;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  // While a label is edited in place, Enter and Esc end the edit instead of pressing the
  // form's default or cancel button.
  Integer WMGetDlgCode() override { return IsEditing() ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS; }

  // Internal.
  TTreeNode* NodeOfItem(void* Item) const;
  void ItemImagesChanged(TTreeNode* Node);

 protected:
  std::unique_ptr<TTreeNodes> FItems;
  TImageList* FImages = nullptr;
  TImageList* FStateImages = nullptr;
  bool FReadOnly = false, FHideSelection = true, FShowLines = true, FShowRoot = true;
  bool FShowButtons = true, FRowSelect = false, FAutoExpand = false;
  TTreeSortType FSortType = stNone;
  bool FUpdating = false;
  // The toolkit item being left while OnChanging runs (Selected answers its node then).
  void* FLeaving = nullptr;
  bool FInChanging = false;
  // Hands the display options to the widget.
  void ApplyViewOptions();
  friend struct TTreeAccess;
  friend class TTreeNode;
  friend class TTreeNodes;
};

class TTreeView : public TCustomTreeView {
  FENWIC_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};

// --- list view ------------------------------------------------------------------------------

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };

class TListColumn : public TPersistent {
  FENWIC_CLASS(TListColumn, TPersistent)
 public:
  explicit TListColumn(TListColumns* Owner) : FOwner(Owner) {}
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V) { FAutoSize = V; }
  Integer Index() const;

 private:
  TListColumns* FOwner;
  String FCaption;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
};

class TListColumns : public TPersistent {
  FENWIC_CLASS(TListColumns, TPersistent)
 public:
  explicit TListColumns(TCustomListView* Owner) : FOwner(Owner) {}
  ~TListColumns() override;
  TListColumn* Add();
  Integer Count() const { return static_cast<Integer>(FColumns.size()); }
  TListColumn* Items(Integer Index) const;
  void Delete(Integer Index);
  void Clear();
  TCustomListView* Owner() const { return FOwner; }
  void Changed();

 private:
  friend class TListColumn;
  TCustomListView* FOwner;
  std::vector<TListColumn*> FColumns;
};

class TListItem : public TPersistent {
  FENWIC_CLASS(TListItem, TPersistent)
 public:
  explicit TListItem(TListItems* Owner);
  ~TListItem() override;
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  // The texts of the report view's further columns.
  TStrings* SubItems() const { return FSubItems.get(); }
  void* Data() const { return FData; }
  void SetData(void* V) { FData = V; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  bool Selected() const;
  void SetSelected(bool V);
  bool Focused() const { return Selected(); }
  bool Checked() const { return FChecked; }
  void SetChecked(bool V);
  Integer Index() const;
  TListItems* Owner() const { return FOwner; }
  void Delete();
  // Starts editing the caption in place (false when the view is read-only or OnEditing
  // refuses).
  bool EditCaption();
  void MakeVisible(bool PartialOK);
  void Update();

 private:
  friend class TListItems;
  friend class TCustomListView;
  TListItems* FOwner;
  String FCaption;
  std::unique_ptr<TStrings> FSubItems;
  void* FData = nullptr;
  Integer FImageIndex = -1;
  bool FChecked = false;
};

class TListItems : public TPersistent {
  FENWIC_CLASS(TListItems, TPersistent)
 public:
  explicit TListItems(TCustomListView* Owner) : FOwner(Owner) {}
  ~TListItems() override;
  TListItem* Add();
  TListItem* Insert(Integer Index);
  TListItem* AddItem(TListItem* Item, Integer Index = -1);
  void Delete(Integer Index);
  void Clear();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TListItem* Item(Integer Index) const;
  TListItem* operator[](Integer Index) const { return Item(Index); }
  Integer IndexOf(const TListItem* Item) const;
  void BeginUpdate();
  void EndUpdate();
  TCustomListView* Owner() const { return FOwner; }

 private:
  friend class TListItem;
  friend class TCustomListView;
  TCustomListView* FOwner;
  std::vector<TListItem*> FItems;
  Integer FUpdateCount = 0;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
// S is the new caption; the handler may change it (setting it back to Item->Caption() keeps
// the old caption).
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, String& S)>;
using TLVCompareEvent = std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, Integer Data, Integer& Compare)>;

class TCustomListView : public TWinControl {
  FENWIC_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;
  TListItems* Items() const { return FItems.get(); }
  TListColumns* Columns() const { return FColumns.get(); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle V);
  TListItem* Selected() const;
  void SetSelected(TListItem* V);
  TListItem* ItemFocused() const { return Selected(); }
  Integer ItemIndex() const;
  void SetItemIndex(Integer V);
  Integer SelCount() const;
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool V);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool V);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool V);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool V);
  // The row under the mouse is highlighted.
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool V);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool V);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool V);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool V);
  TImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TImageList* V);
  TImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TImageList* V);
  TListItem* GetItemAt(Integer X, Integer Y) const;
  TListItem* FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap) const;
  // Sorts by OnCompare (or by caption).
  void AlphaSort();
  void Clear() { FItems->Clear(); }

  TLVSelectItemEvent OnSelectItem;
  TLVChangeEvent OnChange;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  // While a caption is edited in place, Enter and Esc end the edit instead of pressing the
  // form's default or cancel button.
  Integer WMGetDlgCode() override { return IsEditing() ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS; }
  // An item's caption is being edited in place.
  bool IsEditing() const;

  // Internal.
  bool CanEdit(TListItem* Item);
  void CaptionEdited(TListItem* Item, const String& Text);
  void RebuildRows();
  void UpdateRow(TListItem* Item);
  void RebuildColumns();

 protected:
  std::unique_ptr<TListItems> FItems;
  std::unique_ptr<TListColumns> FColumns;
  TViewStyle FViewStyle = vsIcon;
  bool FMultiSelect = false, FReadOnly = false, FRowSelect = false, FGridLines = false;
  bool FCheckboxes = false, FShowColumnHeaders = true, FHideSelection = true, FHotTrack = false;
  TImageList* FLargeImages = nullptr;
  TImageList* FSmallImages = nullptr;
  bool FUpdating = false;
  TListItem* FLastSelected = nullptr;
  friend struct TListViewAccess;
  friend class TListItem;
  friend class TListItems;
};

class TListView : public TCustomListView {
  FENWIC_CLASS(TListView, TCustomListView)
 public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};

// --- status bar -----------------------------------------------------------------------------

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TPersistent {
  FENWIC_CLASS(TStatusPanel, TPersistent)
 public:
  explicit TStatusPanel(TStatusBar* Owner) : FOwner(Owner) {}
  String Text() const { return FText; }
  void SetText(const String& V);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle V);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel V);
  Integer Index() const;

 private:
  TStatusBar* FOwner;
  String FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelStyle FStyle = psText;
  TStatusPanelBevel FBevel = pbLowered;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// Painted by itself: panels left to right (the last fills the rest), a size grip, or one
// simple text.
class TStatusBar : public TCustomControl {
  FENWIC_CLASS(TStatusBar, TCustomControl)
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  Integer PanelCount() const { return static_cast<Integer>(FPanels.size()); }
  TStatusPanel* Panels(Integer Index) const;
  TStatusPanel* AddPanel();
  void ClearPanels();
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool V) { FSimplePanel = V; Invalidate(); }
  String SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& V) { FSimpleText = V; Invalidate(); }
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool V) { FSizeGrip = V; Invalidate(); }
  // The rectangle of a panel (client coordinates).
  TRect PanelRect(Integer Index) const;
  void Paint() override;
  TDrawPanelEvent OnDrawPanel;
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

 private:
  std::vector<TStatusPanel*> FPanels;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
};

// --- tool bar -------------------------------------------------------------------------------

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
  FENWIC_CLASS(TToolButton, TGraphicControl)
 public:
  explicit TToolButton(TComponent* AOwner);
  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V) { FImageIndex = V; Invalidate(); }
  // Check buttons: Down toggles on each click; Grouped check buttons next to each other act as
  // radio buttons.
  bool Down() const { return FDown; }
  void SetDown(bool V);
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool V) { FGrouped = V; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool V) { FAllowAllUp = V; }
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* V);
  bool Marked() const { return FMarked; }
  void SetMarked(bool V) { FMarked = V; Invalidate(); }
  bool Wrap() const { return FWrap; }
  void SetWrap(bool V) { FWrap = V; }
  TToolBar* ToolBar() const;
  Integer Index() const;
  void Click() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void SetParent(TWinControl* AParent) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TToolButtonStyle FStyle = tbsButton;
  Integer FImageIndex = -1;
  bool FDown = false, FGrouped = false, FAllowAllUp = false, FMarked = false, FWrap = false;
  bool FPressed = false, FHot = false;
  TPopupMenu* FDropdownMenu = nullptr;
};

class TToolBar : public TCustomControl {
  FENWIC_CLASS(TToolBar, TCustomControl)
 public:
  explicit TToolBar(TComponent* AOwner);
  Integer ButtonCount() const;
  TToolButton* Buttons(Integer Index) const;
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  TImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TImageList* V) { FDisabledImages = V; Invalidate(); }
  TImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TImageList* V) { FHotImages = V; Invalidate(); }
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer V);
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer V);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool V);
  bool Flat() const { return FFlat; }
  void SetFlat(bool V) { FFlat = V; Invalidate(); }
  bool List() const { return FList; }
  void SetList(bool V) { FList = V; ArrangeButtons(); }
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool V) { FWrapable = V; ArrangeButtons(); }
  // A bar that is not aligned takes the size of its buttons (their extent from the left and
  // the top).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V) { FAutoSize = V; ArrangeButtons(); }
  // Lays the buttons out in order from the left.
  void ArrangeButtons();
  // The background: Color, or with dsGradient the gradient from GradientStartColor (top) to
  // GradientEndColor (bottom); a Transparent bar paints no background of its own.
  TTBDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TTBDrawingStyle V) { FDrawingStyle = V; Invalidate(); }
  TColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(TColor V) { FGradientStartColor = V; Invalidate(); }
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(TColor V) { FGradientEndColor = V; Invalidate(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V);
  void Paint() override;
  void WMSize() override;

  // The keyboard: a bar that is a tab stop (TabStop) takes the focus as one control. The
  // arrows, Home and End then move among its buttons (the one they are on is framed), Space or
  // Enter clicks it, and Down opens a drop-down button's menu.
  TToolButton* KeyboardButton() const;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool CMDialogKey(Word Key, TShiftState Shift) override;
  Integer WMGetDlgCode() override { return TabStop() ? DLGC_WANTARROWS : 0; }
  bool FocusedByClick() const override { return false; }
  void WMSetFocus() override;
  void WMKillFocus() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // A button the keyboard can stop on.
  static bool Usable(const TToolButton* B);
  void MoveKeyboardButton(Integer To, Integer Step);
  void ClickKeyboardButton();
  Integer FKeyboardButton = -1;
  TImageList* FImages = nullptr;
  TImageList* FDisabledImages = nullptr;
  TImageList* FHotImages = nullptr;
  Integer FButtonWidth = 23, FButtonHeight = 22;
  bool FShowCaptions = false, FFlat = true, FList = false, FWrapable = true;
  bool FAutoSize = false;
  bool FArranging = false;
  TTBDrawingStyle FDrawingStyle = TTBDrawingStyle::dsNormal;
  TColor FGradientStartColor = clWindow, FGradientEndColor = clBtnFace;
  bool FTransparent = false;
};

// --- progress bar, date-time picker, calendar, up-down, track bar ---------------------------

class TProgressBar : public TWinControl {
  FENWIC_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer V);
  Integer Max() const { return FMax; }
  void SetMax(Integer V);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer V);
  Integer Step() const { return FStep; }
  void SetStep(Integer V) { FStep = V; }
  void StepIt();
  void StepBy(Integer Delta);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool V) { FSmooth = V; }

 private:
  void UpdateWidget();
  Integer FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  bool FSmooth = false;
};

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };
enum TDTDateMode { dmComboBox, dmUpDown };

class TDateTimePicker : public TWinControl {
  FENWIC_CLASS(TDateTimePicker, TWinControl)
 public:
  explicit TDateTimePicker(TComponent* AOwner);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind V);
  TDateTime DateTime() const;
  void SetDateTime(TDateTime V);
  // The date part (whole days) and the time part (fraction).
  TDateTime Date() const;
  void SetDate(TDateTime V);
  TDateTime Time() const;
  void SetTime(TDateTime V);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat V);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode V);
  // A check box before the value; unchecked means "no value".
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool V);
  bool Checked() const { return FChecked; }
  void SetChecked(bool V);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime V);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime V);
  String Format() const { return FFormat; }
  void SetFormat(const String& V);
  String GetText() const override;
  TNotifyEvent OnChange;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;
  virtual void Change();
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  // With the check box shown, Space ticks or clears it, and a character typed into an unticked
  // picker ticks it and goes on into the value.
  //
  // A time box takes a time as it is typed: digits fill the part the box shows selected (the
  // hour, the minutes, the seconds), which passes to the next part once it is whole; the time
  // separator, or a blank in a time with AM/PM, passes on too, unless the part before has just
  // passed on by itself ("10:30:00 AM" and "103000a" give the same time); A or P (or the first
  // letter of the locale's own AM and PM) makes the time AM or PM, and the Up and Down arrows
  // turn AM into PM and back when that part is selected. In a time box with AM/PM, Space is
  // part of the time and does not clear the box.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;

  // Internal.
  void ValueEdited();
  void CheckToggled(bool V);

 private:
  void UpdateFormat();
  // Shows the check box's state: an unticked picker keeps its value but takes no edits (it
  // still takes the focus, so that the keyboard reaches the box).
  void ShowChecked();
  // A time box's typing (see KeyDown): true when the character was taken.
  bool TypeTimeChar(Char Key);
  // Whether the time box's format shows AM/PM.
  bool TimeHasAmPm() const;
  // The part the digits of a time box go into, the digits typed into it so far, and whether
  // the last digit passed to the next part by itself.
  Integer FTypedSection = -1;
  String FTypedDigits;
  bool FTimePassedOn = false;
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  bool FShowCheckbox = false, FChecked = true;
  TDateTime FMinDate = 0, FMaxDate = 0;
  String FFormat;
  bool FUpdating = false;
};

class TMonthCalendar : public TWinControl {
  FENWIC_CLASS(TMonthCalendar, TWinControl)
 public:
  explicit TMonthCalendar(TComponent* AOwner);
  TDateTime Date() const;
  void SetDate(TDateTime V);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime V);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime V);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool V);
  TNotifyEvent OnChange;
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }

  // Internal.
  void Selected();

 private:
  TDateTime FMinDate = 0, FMaxDate = 0;
  bool FWeekNumbers = false;
};

enum TUDBtnType { btNext, btPrev };
enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Up and down arrows that step Position; with Associate, the associated edit shows it.
class TUpDown : public TCustomControl {
  FENWIC_CLASS(TUpDown, TCustomControl)
 public:
  explicit TUpDown(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer V);
  Integer Max() const { return FMax; }
  void SetMax(Integer V);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer V);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer V) { FIncrement = V; }
  bool Wrap() const { return FWrap; }
  void SetWrap(bool V) { FWrap = V; }
  bool Thousands() const { return FThousands; }
  void SetThousands(bool V) { FThousands = V; UpdateAssociate(); }
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* V);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton V) { FAlignButton = V; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation V) { FOrientation = V; Invalidate(); }
  // One step as a click on an arrow does.
  void DoClick(TUDBtnType Button);
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void UpdateAssociate();
  Integer FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FWrap = false, FThousands = true;
  TWinControl* FAssociate = nullptr;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
};

enum TTrackBarOrientation { trHorizontal, trVertical };

class TTrackBar : public TWinControl {
  FENWIC_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer V);
  Integer Max() const { return FMax; }
  void SetMax(Integer V);
  Integer Position() const;
  void SetPosition(Integer V);
  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer V);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation V);
  TNotifyEvent OnChange;
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }

 private:
  Integer FMin = 0, FMax = 10, FFrequency = 1;
  TTrackBarOrientation FOrientation = trHorizontal;
  bool FUpdating = false;
};
