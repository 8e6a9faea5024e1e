#pragma once
// The standard controls: label, edit, memo, button, check box, radio button, group box,
// combo box, list box, scroll bar and static text.
#include <memory>

#include "platform/ui/Controls.h"

class TStringsAdapter;  // the toolkit side of Items/Lines (private)

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// Declared here, beside the type, so every published property of this type (the platform's
// and the application's) shares the one descriptor.
FENWIC_ENUM_INFO(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
  odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent = std::function<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;

// --- label ----------------------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
  FENWIC_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout V);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool V);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool V);
  bool EllipsisPosition() const { return FEllipsis; }
  void SetEllipsisPosition(bool V) { FEllipsis = V; Invalidate(); }
  // The control whose focus the label's accelerator moves to.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* V);
  void Paint() override;
  void CMTextChanged() override;
  void CMFontChanged() override;
  // Sets the size to the text when AutoSize is on.
  void AdjustBounds();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  Cardinal DrawTextFlags() const;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  bool FEllipsis = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  FENWIC_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// --- edits ----------------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
  FENWIC_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner, false) {}
  String GetText() const override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool V);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer V);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase V);
  Char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char V);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle V);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool V) { FAutoSelect = V; }
  bool Modified() const { return FModified; }
  void SetModified(bool V) { FModified = V; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool V) { FHideSelection = V; }
  String TextHint() const { return FTextHint; }
  void SetTextHint(const String& V);
  // Empty pixels left and right of the text inside the frame.
  Integer TextMarginLeft() const { return FTextMarginLeft; }
  Integer TextMarginRight() const { return FTextMarginRight; }
  void SetTextMargins(Integer Left, Integer Right);
  // Selection: 0-based start and length.
  Integer SelStart() const;
  void SetSelStart(Integer V);
  Integer SelLength() const;
  void SetSelLength(Integer V);
  String SelText() const;
  void SetSelText(const String& V);
  void SelectAll();
  void ClearSelection();
  void Clear();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo() const;

  TNotifyEvent OnChange;
  virtual void Change();
  Integer WMGetDlgCode() override;
  void DoEnter() override;
  // Paint hook of the single-line edit, on a canvas over the whole window: the toolkit paints
  // the frame, background and text, then PaintAfterEdit runs, then WMNCPaint (the border).
  // Both do nothing here.
  virtual void PaintAfterEdit(TCanvas* Canvas) {}

 protected:
  // AMemo: the memo creates its own widget.
  TCustomEdit(TComponent* AOwner, bool AMemo);
  void SetTextInWidget(const String& Value) override;
  // Called by the widget when the user changed the text.
  void TextEdited();
  bool FReadOnly = false;
  Integer FMaxLength = 0;
  TEditCharCase FCharCase = ecNormal;
  Char FPasswordChar = 0;
  TBorderStyle FBorderStyle = bsSingle;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSelect = true;
  bool FModified = false;
  bool FHideSelection = true;
  String FTextHint;
  Integer FTextMarginLeft = 0;
  Integer FTextMarginRight = 0;
  bool FSettingText = false;
  bool FIsMemo = false;
  friend struct TEditAccess;
};

class TEdit : public TCustomEdit {
  FENWIC_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TCustomMemo : public TCustomEdit {
  FENWIC_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* V);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle V);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool V);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool V) { FWantReturns = V; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool V);
  // The caret position: X = column, Y = line (0-based).
  TPoint CaretPos() const;
  void SetCaretPos(const TPoint& V);
  Integer WMGetDlgCode() override;

 protected:
  std::unique_ptr<TStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
  FENWIC_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// --- buttons --------------------------------------------------------------------------------

class TButtonControl : public TWinControl {
  FENWIC_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool V) { FWordWrap = V; }
  Integer WMGetDlgCode() override { return 0; }

 protected:
  bool FWordWrap = false;
};

class TButton : public TButtonControl {
  FENWIC_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* AOwner);
  // Enter anywhere on the form clicks the default button; Esc clicks the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool V);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool V) { FCancel = V; }
  // A non-zero modal result closes a modal form with this result when the button is
  // clicked.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult V) { FModalResult = V; }
  void Click() override;
  bool CMDialogKey(Word Key, TShiftState Shift) override;
  // An image beside the caption: image ImageIndex of Images (none while either is unset).
  // ImageMargins holds the image's distances from the button's edges; the toolkit's button
  // places the image itself, before the caption.
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  TRect ImageMargins() const { return FImageMargins; }
  void SetImageMargins(const TRect& V);

 protected:
  void SetTextInWidget(const String& Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void UpdateImage();
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  TImageList* FImages = nullptr;
  Integer FImageIndex = -1;
  TRect FImageMargins{};
};

class TCustomCheckBox : public TButtonControl {
  FENWIC_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool V) { SetState(V ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  // Setting the state from the program also runs OnClick, as the platform does.
  void SetState(TCheckBoxState V);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool V);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight V);
  // The user's click: cycles unchecked, checked (, grayed).
  virtual void Toggle();

 protected:
  void SetTextInWidget(const String& Value) override;
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TLeftRight FAlignment = lrRight;
  bool FUpdating = false;
  friend struct TCheckAccess;
};

class TCheckBox : public TCustomCheckBox {
  FENWIC_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
  FENWIC_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  // Checking a radio button unchecks the other radio buttons of its parent.
  void SetChecked(bool V);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight V) { FAlignment = V; }

 protected:
  void SetTextInWidget(const String& Value) override;
  bool FChecked = false;
  TLeftRight FAlignment = lrRight;
  bool FUpdating = false;
  friend struct TCheckAccess;
};

// --- group box ------------------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
  FENWIC_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void AdjustClientRect(TRect& Rect) const override;
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  FENWIC_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// --- lists ----------------------------------------------------------------------------------

class TCustomListControl : public TWinControl {
  FENWIC_CLASS(TCustomListControl, TWinControl)
 public:
  explicit TCustomListControl(TComponent* AOwner) : TWinControl(AOwner) {}
  virtual Integer ItemIndex() const = 0;
  virtual void SetItemIndex(Integer V) = 0;
};

class TCustomComboBox : public TCustomListControl {
  FENWIC_CLASS(TCustomComboBox, TCustomListControl)
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* V);
  Integer ItemIndex() const override;
  void SetItemIndex(Integer V) override;
  String GetText() const override;
  bool TextIs(const String& V) const override;
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle V);
  bool DroppedDown() const;
  void SetDroppedDown(bool V);
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer V);
  // The width of the drop-down list, never narrower than the box (0: the box's width).
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer V);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool V);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer V);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase V) { FCharCase = V; }
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer V);
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool V);
  TCanvas* Canvas() const;
  // Empties the items and the text (virtual: lists that keep data beside the items clear it
  // too).
  virtual void Clear();
  void SelectAll();
  Integer SelStart() const;
  void SetSelStart(Integer V);
  Integer SelLength() const;
  void SetSelLength(Integer V);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  // Owner drawing: the default fills the rectangle and writes the item's text.
  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  Integer WMGetDlgCode() override;

  // Internal.
  void ItemsChanged();

 protected:
  // Creates the widget in Style at once: a drop-down list never builds the edit field that an
  // editable box has (and SetStyle would take down again).
  TCustomComboBox(TComponent* AOwner, TComboBoxStyle Style);
  void SetTextInWidget(const String& Value) override;
  std::unique_ptr<TStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  Integer FDropDownCount = 8;
  Integer FDropDownWidth = 0;
  bool FSorted = false;
  Integer FMaxLength = 0;
  TEditCharCase FCharCase = ecNormal;
  Integer FItemHeight = 16;
  bool FAutoComplete = true;
  bool FUpdating = false;
  std::unique_ptr<TCanvas> FDrawCanvas;
  friend struct TComboAccess;
};

class TComboBox : public TCustomComboBox {
  FENWIC_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

 protected:
  TComboBox(TComponent* AOwner, TComboBoxStyle Style) : TCustomComboBox(AOwner, Style) {}
};

class TCustomListBox : public TCustomListControl {
  FENWIC_CLASS(TCustomListBox, TCustomListControl)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* V);
  Integer ItemIndex() const override;
  void SetItemIndex(Integer V) override;
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool V);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool V);
  Integer SelCount() const;
  // Whether entry Index is selected; raises EListError for an index out of range.
  bool Selected(Integer Index) const;
  void SetSelected(Integer Index, bool V);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool V);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle V);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer V);
  Integer TopIndex() const;
  void SetTopIndex(Integer V);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer V) { FColumns = V; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle V);
  TCanvas* Canvas() const;
  // The entry at a client point (-1: none when Existing, else the nearest).
  Integer ItemAtPos(const TPoint& Pos, bool Existing) const;
  TRect ItemRect(Integer Index) const;
  void Clear();
  void ClearSelection();
  void SelectAll();

  TNotifyEvent OnChange;  // not the platform's: kept for callers that want selection changes
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  Integer WMGetDlgCode() override;

  // Internal: mirrors the items into the widget.
  virtual void ItemsChanged();

 protected:
  std::unique_ptr<TStrings> FItems;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  TListBoxStyle FStyle = lbStandard;
  Integer FItemHeight = 16;
  Integer FColumns = 0;
  TBorderStyle FBorderStyle = bsSingle;
  bool FUpdating = false;
  std::unique_ptr<TCanvas> FDrawCanvas;
  friend struct TListAccess;
};

class TListBox : public TCustomListBox {
  FENWIC_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// --- scroll bar -----------------------------------------------------------------------------

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// A scroll bar control. The thumb runs from Min to Max - PageSize + 1, as on the platform.
class TScrollBar : public TWinControl {
  FENWIC_CLASS(TScrollBar, TWinControl)
 public:
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind V);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer V);
  Integer Min() const { return FMin; }
  void SetMin(Integer V) { SetParams(FPosition, V, FMax); }
  Integer Max() const { return FMax; }
  void SetMax(Integer V) { SetParams(FPosition, FMin, V); }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer V);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer V) { FSmallChange = V; }
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer V) { FLargeChange = V; }
  // Raises EInvalidOperation "Scroll bar property out of range" when Max < Min.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);
  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  virtual void Change();
  virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);
  // The user's scroll request: computes the new position as the platform does and applies it.
  void DoScroll(TScrollCode Code, Integer TrackPos);
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS; }

 protected:
  void UpdateWidget();
  TScrollBarKind FKind = sbHorizontal;
  Integer FPosition = 0, FMin = 0, FMax = 100, FPageSize = 0;
  Integer FSmallChange = 1, FLargeChange = 1;
  bool FUpdating = false;
};

// A label that is a window (it can be a focus target for accelerators).
class TStaticText : public TWinControl {
  FENWIC_CLASS(TStaticText, TWinControl)
 public:
  explicit TStaticText(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);

 protected:
  void SetTextInWidget(const String& Value) override;
  TAlignment FAlignment = taLeftJustify;
};
