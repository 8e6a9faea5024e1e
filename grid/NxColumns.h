/*
 * Defines how columns, their collection and the grid work together without the column knowing the
 * grid class. A part reports to its column, the column reports to TNxColumns through
 * DoColumnChange and Refresh, and the grid is reached as an INxColumnsHost. Listeners registered
 * on a column are told separately through NotifyListeners. Setters with Direct in their name just
 * store, for code that must change a column without starting those reports. Concrete columns
 * differ by overriding the virtual getters for editor class, display class, style and text.
 */
#pragma once
// Grid columns: the base column TNxCustomColumn with its header, footer and slide bounds, the
// text, row-number and virtual column classes, and the column collection TNxColumns that
// keeps the columns in index and display order and lays them out.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/NxSharedCommon.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/UITypes.h"

// Pointers are enough for these types here. The column's destructor deletes a TColumnDisplay and a
// TColumnPlay and needs the full types, so it is defined in the source file.
class TNxCustomColumn;
class TNxColumns;
class TColumnDisplay;
class TColumnPlay;

FENWIC_ENUM(TColumnType, ctAutoInc, ctBoolean, ctNone, ctDate, ctFloat, ctGraphic, ctGuid, ctInteger,
            ctString, ctLookup, ctMemo, ctVirtual);
// Settings of a single column that may change at run time. Two have rules of their own: SetOptions
// keeps coSearchColumn on at most one column of a collection, and coEditing is what Editing and
// SetEditing read and write.
FENWIC_ENUM(TColumnOption, coAutoSize, coCanClick, coCanInput, coCanSort, coDisableMoving,
            coDontHighlight, coEditing, coEditorAutoSelect, coFixedSize, coImageForIcon,
            coPublicUsing, coFullResort, coSearchColumn, coShowTextFitHint, coTextForCaption);
FENWIC_SET(TColumnOptions, TColumnOption);
// Abilities of a column class, returned by GetColumnStyle and not stored per column, in contrast
// to TColumnOptions.
FENWIC_ENUM(TColumnStyleFlag, csClickable, csCanEdit, csDisableSorting, csFitToLargest,
            csRedrawInplaceEdit, csTextFitHint, csWantReturns);
FENWIC_SET(TColumnStyle, TColumnStyleFlag);
// Never stored: GetColumnState works it out from Enabled, the style, the external editor and the
// options.
FENWIC_ENUM(TColumnStateFlag, ceEditable, ceCanInput);
FENWIC_SET(TColumnState, TColumnStateFlag);
FENWIC_ENUM(TDisplayOption, doMultiLine);
FENWIC_SET(TDisplayOptions, TDisplayOption);
// Kinds sent through DoColumnChange to the collection. ccUndefined stands for a change without a
// kind of its own, such as a new cursor or font.
FENWIC_ENUM(TColumnChangeKind, ccFieldName, ccInputChange, ccPosition, ccRevertStyle, ccSlideChanged,
            ccSorted, ccSortTypeChange, ccUndefined, ccVisible, ccUnsorted, ccWidth);
// Operations for listeners of a single column. Some names begin with cc like those of
// TColumnChangeKind, but ccAlignChange, ccDrawingChange and ccVisibleChange belong to
// NotifyListeners and not to DoColumnChange.
FENWIC_ENUM(TColumnNotifyOperation, ccAlignChange, cnCaptionChange, cnColorChange, ccDrawingChange,
            cnNameChange, cnOptionsChange, ccVisibleChange);
FENWIC_ENUM(TColumnLocation, clAlone, clLeftSide, clMiddle, clRightSide);
// GetMemberRect computes rectangles for ckFooter, ckHeader and ckInput; the other two give an
// empty one.
FENWIC_ENUM(TColumnMemberKind, ckFooter, ckHeader, ckInactiveHeader, ckIndicator, ckInput);
// gaNone is passed when a change is not tied to one area, as with a part's caption or colour.
FENWIC_ENUM(TGridArea, gaNone, gaBody, gaFooter, gaHeader, gaIndicator, gaInput);
FENWIC_ENUM(TSortType, stAlphabetic, stBoolean, stCaseInsensitive, stCustom, stNumeric, stDate, stIP,
            stUnicodeAlphabetic);
FENWIC_ENUM(TSortKind, skAscending, skDescending);
FENWIC_ENUM(TFormulaKind, fkNone, fkAverage, fkCount, fkDistinct, fkMaximum, fkMinimum, fkSum, fkCustom);
FENWIC_ENUM(TFormatMaskKind, mkText, mkFloat);
FENWIC_ENUM(TDisplayMode, dmImageOnly, dmTextAndImage, dmTextOnly);
FENWIC_ENUM(THeaderOrientation, hoHorizontal, hoVertical);
FENWIC_ENUM(TSlideCatpionLocation, clLeft, clTop);
FENWIC_ENUM(TSlideOption, soAutoSize);
FENWIC_SET(TSlideOptions, TSlideOption);
// Scoped: opInsert is also a member of the component notification TOperation.
enum class TColumnsOperation : int { opAdd, opDelete, opClear, opInsert, opMove };
FENWIC_ENUM_INFO(TColumnsOperation, opAdd, opDelete, opClear, opInsert, opMove);
// Short names for the scoped values. There is none for opInsert, which has to be written as
// TColumnsOperation::opInsert because the plain name already belongs to TOperation.
inline constexpr TColumnsOperation opAdd = TColumnsOperation::opAdd;
inline constexpr TColumnsOperation opDelete = TColumnsOperation::opDelete;
inline constexpr TColumnsOperation opClear = TColumnsOperation::opClear;
inline constexpr TColumnsOperation opMove = TColumnsOperation::opMove;

// Text is passed by reference, so a handler changes what is drawn by assigning to it.
FENWIC_EVENT(TColumnGetTextEvent, TObject* /*Sender*/, String& /*Text*/);
FENWIC_EVENT(TGetTextEvent, TObject* /*Sender*/, Integer /*ACol*/, Integer /*ARow*/, String& /*Value*/);
FENWIC_EVENT(TSetTextEvent, TObject* /*Sender*/, Integer /*ACol*/, Integer /*ARow*/, const String& /*Value*/);
FENWIC_EVENT(TColumnChangeEvent, TObject* /*Sender*/, TNxCustomColumn* /*AColumn*/,
             TColumnChangeKind /*ChangeKind*/, Integer /*Param*/);
FENWIC_EVENT(TColumnsChangeEvent, TObject* /*Sender*/, TColumnsOperation /*ChangeOpearation*/,
             Integer /*Value1*/, Integer /*Value2*/);
using TColumnNotifyProc = std::function<void(TNxCustomColumn* Sender, TColumnNotifyOperation Operation)>;

// The values of one cell as the grid hands them to a column's GetDrawText and GetHintText.
struct TCellInfo {
  // One cell value in several forms. The base column draws AsString and the row-number column
  // AsInteger, so whoever fills the structure must set the form that the column reads.
  bool AsBoolean = false;
  TDateTime AsDateTime = 0;
  double AsFloat = 0;
  Integer AsInteger = 0;
  String AsString;
  Variant AsVariant;
  TObject* ObjectReference = nullptr;
};

// What the columns and their collection ask of the grid that owns the collection. The grid
// control implements it; a collection whose owner does not is laid out with the defaults.
class INxColumnsHost {
 public:
  // Each query has a neutral answer, such as size 0, no font or no column, so a host overrides
  // just what it can supply.
  virtual ~INxColumnsHost() = default;
  virtual TColor ColumnsHostColor() const { return clWindow; }
  virtual TCursor ColumnsHostCursor() const { return crDefault; }
  virtual TFont* ColumnsHostFont() const { return nullptr; }
  // goIndicator: the body starts 12 pixels to the right.
  virtual bool ColumnsHostShowsIndicator() const { return false; }
  virtual Integer ColumnsHostInnerWidth() const { return 0; }
  // Subtracted from the left edge of columns that are not fixed; see AbsoluteLeft.
  virtual Integer ColumnsHostHorzScrollPos() const { return 0; }
  virtual Integer ColumnsHostHeaderSize() const { return 0; }
  virtual Integer ColumnsHostClientHeight() const { return 0; }
  // The rectangle of a grid area (header, footer, input row).
  virtual TRect ColumnsHostAreaRect(TGridArea Area) const { return TRect{}; }
  virtual void ColumnsHostRefreshColumn(TNxCustomColumn* Column, TGridArea Area) {}
  virtual TNxCustomColumn* ColumnsHostFocusedColumn() const { return nullptr; }
  virtual TNxCustomColumn* ColumnsHostHoverColumn() const { return nullptr; }
  // An index in the collection, with -1 for no selection, whereas focus and hover are given as
  // column pointers.
  virtual Integer ColumnsHostSelectedColumn() const { return -1; }
  // The collection installs its layout handler as the grid's OnUpdateColumns.
  virtual void ColumnsHostSetOnUpdateColumns(std::function<void()> Handler) {}
};

// Width of the row indicator in front of the body.
inline constexpr Integer NxIndicatorWidth = 12;

// --- column parts ----------------------------------------------------------------------

class TColumnPart : public TPersistent {
  FENWIC_CLASS(TColumnPart, TPersistent)
 public:
  explicit TColumnPart(TNxCustomColumn* AColumn);
  ~TColumnPart() override;
  void Assign(const TObject* Source) override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TDisplayMode DisplayMode() const { return FDisplayMode; }
  void SetDisplayMode(TDisplayMode Value);
  TDrawingOptions DrawingOptions() const { return FDrawingOptions; }
  void SetDrawingOptions(TDrawingOptions Value);
  // The part keeps ownership. Edits made on the returned bitmap are noticed through the bitmap's
  // own OnChange.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  const String& Hint() const { return FHint; }
  // Just stores the hint; no refresh or event follows.
  void SetHint(const String& Value) { FHint = Value; }
  TObject* ObjectReference() const { return FObjectReference; }
  // A free slot for the caller's object. The part stores the pointer and does not delete it.
  void SetObjectReference(TObject* Value) { FObjectReference = Value; }
  TNxCustomColumn* Column() const { return FColumn; }
  // The column's constructor puts its own handler here. Replacing it cuts the part's OnChange
  // reports off from the collection.
  TNotifyEvent OnChange;

 protected:
  void DoChange();
  void GlyphChanged(TObject* Sender);
  void RefreshColumn(TGridArea Area);

  TNxCustomColumn* FColumn;
  String FCaption;
  TColor FColor = clWindow;
  TDisplayMode FDisplayMode = dmTextOnly;
  TDrawingOptions FDrawingOptions = doNormal;
  std::unique_ptr<TBitmap> FGlyph;
  String FHint;
  TObject* FObjectReference = nullptr;
};

// Adds the title's layout to a part. Its own setters refresh the header area directly, so they do
// not depend on OnChange being set.
class TColumnHeader : public TColumnPart {
  FENWIC_CLASS(TColumnHeader, TColumnPart)
 public:
  explicit TColumnHeader(TNxCustomColumn* AColumn);
  void Assign(const TObject* Source) override;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool HideArrow() const { return FHideArrow; }
  void SetHideArrow(bool Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  THeaderOrientation Orientation() const { return FOrientation; }
  void SetOrientation(THeaderOrientation Value);

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FHideArrow = true;
  bool FMultiLine = false;
  THeaderOrientation FOrientation = hoHorizontal;
};

// Adds a formula, a mask and surrounding text to a part. The formula's kind and its result are
// separate values: the footer stores the result but does not compute it.
class TColumnFooter : public TColumnPart {
  FENWIC_CLASS(TColumnFooter, TColumnPart)
 public:
  explicit TColumnFooter(TNxCustomColumn* AColumn);
  void Assign(const TObject* Source) override;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TFormulaKind FormulaKind() const { return FFormulaKind; }
  void SetFormulaKind(TFormulaKind Value);
  double FormulaValue() const { return FFormulaValue; }
  // Stores the result without an event, unlike SetFormulaKind, so writing a computed value does
  // not itself count as a column change.
  void SetFormulaValue(double Value) { FFormulaValue = Value; }
  const String& FormatMask() const { return FFormatMask; }
  void SetFormatMask(const String& Value);
  TFormatMaskKind FormatMaskKind() const { return FFormatMaskKind; }
  void SetFormatMaskKind(TFormatMaskKind Value);
  const String& TextBefore() const { return FTextBefore; }
  void SetTextBefore(const String& Value);
  const String& TextAfter() const { return FTextAfter; }
  void SetTextAfter(const String& Value);

 private:
  TAlignment FAlignment = taLeftJustify;
  TFormulaKind FFormulaKind = fkNone;
  double FFormulaValue = 0;
  String FFormatMask;
  TFormatMaskKind FFormatMaskKind = mkText;
  String FTextBefore, FTextAfter;
};

// Position and size of the column's box in a slide. Left, top, width and height are stored; right
// and bottom are derived, so they cannot disagree with the size.
class TNxSlideBounds : public TPersistent {
  FENWIC_CLASS(TNxSlideBounds, TPersistent)
 public:
  explicit TNxSlideBounds(TNxCustomColumn* AColumn) : FColumn(AColumn) {}
  void Assign(const TObject* Source) override;
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer Top() const { return FTop; }
  void SetTop(Integer Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  // The edge just past the box: 8 + 80 gives 88 with the initial values.
  Integer Right() const { return FLeft + FWidth; }
  Integer Bottom() const { return FTop + FHeight; }

 private:
  void Changed();
  TNxCustomColumn* FColumn;
  Integer FLeft = 8, FTop = 8, FWidth = 80, FHeight = 16;
};

// --- columns ---------------------------------------------------------------------------

class TNxCustomColumn : public TComponent {
  FENWIC_CLASS(TNxCustomColumn, TComponent)
 public:
  explicit TNxCustomColumn(TComponent* AOwner);
  ~TNxCustomColumn() override;
  void Assign(const TObject* Source) override;
  void SetName(const String& NewName) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A column counts the grid as its parent although the collection lists it; GetParentComponent
  // and SetParentComponent complete this.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;

  // -- published properties
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const String& DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const String& Value) { FDefaultValue = Value; }
  Integer DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(Integer Value) { FDefaultWidth = Value; }
  TDrawingOptions DrawingOptions() const { return FDrawingOptions; }
  void SetDrawingOptions(TDrawingOptions Value);
  bool Enabled() const { return FEnabled; }
  // Just stores the flag. It takes effect when GetColumnState is next asked, which then returns an
  // empty state for a disabled column.
  void SetEnabled(bool Value) { FEnabled = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  TColumnFooter* Footer() const { return FFooter; }
  void SetFooter(TColumnFooter* Value);
  TColumnHeader* Header() const { return FHeader; }
  void SetHeader(TColumnHeader* Value);
  // An external editor for the column's cells (a control created elsewhere).
  TComponent* InplaceEdit() const { return FInplaceEdit; }
  void SetInplaceEdit(TComponent* Value);
  const String& InputCaption() const { return FInputCaption; }
  void SetInputCaption(const String& Value);
  const String& InputValue() const { return FInputValue; }
  void SetInputValue(const String& Value);
  Integer MinWidth() const { return FMinWidth; }
  // Stores the floor for later widths; the current width stays until a width is set again.
  void SetMinWidth(Integer Value) { FMinWidth = Value; }
  TObject* ObjectReference() const { return FObjectReference; }
  void SetObjectReference(TObject* Value) { FObjectReference = Value; }
  TColumnOptions Options() const { return FOptions; }
  void SetOptions(TColumnOptions Value);
  Integer Padding() const { return FPadding; }
  void SetPadding(Integer Value);
  bool ParentFont() const { return FParentFont; }
  // Used by the published Font property to tell a font of the column's own from one copied from
  // the grid.
  bool IsFontStored() const { return !FParentFont; }
  void SetParentFont(bool Value);
  bool ParentCellColor() const { return FParentCellColor; }
  void SetParentCellColor(bool Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  // Stores the display position without moving the column (the collection's layout).
  void SetPositionDirect(Integer Value) { FPosition = Value; }
  TAnchors SlideAnchors() const { return FSlideAnchors; }
  void SetSlideAnchors(TAnchors Value) { FSlideAnchors = Value; }
  TNxSlideBounds* SlideBounds() const { return FSlideBounds; }
  void SetSlideBounds(TNxSlideBounds* Value);
  const String& SlideCaption() const { return FSlideCaption; }
  void SetSlideCaption(const String& Value);
  TSlideCatpionLocation SlideCaptionLocation() const { return FSlideCaptionLocation; }
  void SetSlideCaptionLocation(TSlideCatpionLocation Value);
  TSlideOptions SlideOptions() const { return FSlideOptions; }
  void SetSlideOptions(TSlideOptions Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TSortKind SortKind() const { return FSortKind; }
  void SetSortKind(TSortKind Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  const String& StyleClass() const { return FStyleClass; }
  void SetStyleClass(const String& Value) { FStyleClass = Value; }
  const String& TagString() const { return FTagString; }
  void SetTagString(const String& Value) { FTagString = Value; }
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TWrapKind WrapKind() const { return FWrapKind; }
  void SetWrapKind(TWrapKind Value);
  TColumnGetTextEvent OnGetDrawText;

  // -- public properties
  TNxColumns* Columns() const { return FColumns; }
  // Sets the back pointer alone and does not enter the column in a list. While it is null,
  // DoColumnChange and Refresh do nothing.
  void SetColumns(TNxColumns* Value) { FColumns = Value; }
  TColumnType ColumnType() const { return FColumnType; }
  TColumnDisplay* Display() const;
  TColumnPlay* Play() const;
  // The column's own editor, created from GetCellEditorClass (nil when the class gives none
  // or the editor class is not registered).
  TComponent* Editor() const;
  Integer Left() const { return FLeft; }
  // Set by the layout and measured without scrolling; AbsoluteLeft takes the scroll position into
  // account.
  void SetLeft(Integer Value) { FLeft = Value; }
  Integer VisibleIndex() const { return FVisibleIndex; }
  void SetVisibleIndex(Integer Value) { FVisibleIndex = Value; }
  bool Input() const { return FInput; }
  void SetInput(bool Value) { FInput = Value; }
  bool Editing() const { return FOptions.Contains(coEditing); }
  void SetEditing(bool Value);
  Integer Index() const;
  void SetIndex(Integer Value);
  TColumnState ColumnState() const { return GetColumnState(); }
  TColumnStyle ColumnStyle() const { return GetColumnStyle(); }
  Integer AbsoluteLeft() const;
  TRect ClientRect() const;
  TRect SlideRect() const;
  Integer SlideWidth() const { return FSlideBounds->Right() - FSlideBounds->Left(); }
  bool First() const;
  bool Last() const;
  TNxCustomColumn* NextColumn();
  TNxCustomColumn* PrevColumn();
  TColumnLocation Location() const;
  bool IsAlone() const;
  bool IsClipped() const;
  bool Focused() const;
  bool Hover() const;
  bool Selected() const;
  TComponent* GridComponent() const;
  // The last width set through SetSilentWidth, after the MinWidth floor has been applied.
  Integer SilentWidth() const { return FSilentWidth; }

  // -- virtual operations
  // The registered class of the cell editor, nil for none.
  virtual TClass GetCellEditorClass() const { return nullptr; }
  virtual TClass GetColumnDisplayClass() const { return nullptr; }
  virtual TClass GetColumnPlayClass() const { return nullptr; }
  virtual TColumnState GetColumnState() const;
  // The base class grants nothing, so a new column class can be neither edited by style nor fitted
  // to its text until it overrides this.
  virtual TColumnStyle GetColumnStyle() const { return {}; }
  // Also moves the collection's style stamp, because new cells take their type from the column. An
  // override should keep that call. In a constructor the version of the class being built runs,
  // not a later override.
  virtual void SetColumnType(TColumnType Value) {
    FColumnType = Value;
    CellStyleChanged();
  }
  virtual Integer GetCellBestFit(const String& Value);
  virtual TDisplayOptions GetDisplayOptions() const { return {}; }
  virtual String GetDrawText(const TCellInfo& Cell);
  // Follows GetDrawText unless overridden, so the hint of a text column is masked in the same way
  // when PasswordChar is set.
  virtual String GetHintText(const TCellInfo& Cell) { return GetDrawText(Cell); }
  virtual String GetInputDrawText() { return FInputValue; }
  virtual String GetInputValue() { return FInputValue; }
  // The base accepts no key; column classes that can be typed into override it.
  virtual bool IsKeyValid(Char Key) const { return false; }
  virtual void AdjustEditRect(Integer Level, TRect& EditRect) {}
  virtual void ApplyEditing(String& Value) {}
  virtual void BeginEditing();
  virtual void UpdateEdit() {}

  void RegisterNotification(const void* Key, TColumnNotifyProc ANotify);
  void UnregisterNotification(const void* Key);
  void NotifyListeners(TColumnNotifyOperation Operation);
  // Param has a meaning for ccWidth, where it is the change in width. Other callers here leave it
  // at -1, but a column that shrinks by one pixel also sends -1, so look at the kind first.
  void DoColumnChange(TColumnChangeKind Kind, Integer Param = -1);
  // Sends ccSorted without touching the Sorted flag or the other columns, which asks for a new
  // sort after values have changed.
  void Resort() { DoColumnChange(ccSorted); }
  void RevertStyle() { DoColumnChange(ccRevertStyle); }
  void Refresh(TGridArea GridArea);
  TRect GetMemberRect(TColumnMemberKind Kind) const;
  // Width with the MinWidth floor, layout update and ccWidth; no re-layout after the column.
  void SetSilentWidth(Integer Value);
  // Stores Visible without notifications (the collection's HideAll).
  void SetVisibleDirect(bool Value) { FVisible = Value; }
  // Stores Options without notifications (another column took coSearchColumn).
  void SetOptionsDirect(TColumnOptions Value) { FOptions = Value; }
  // Copies the grid's font into the column font while keeping ParentFont.
  void AssignParentFont(TFont* GridFont);
  // Whether the owning grid is being read from a stream.
  bool GridReading() const;
  bool GridDesigning() const;

 protected:
  void FontChanged(TObject* Sender);
  void PartChanged(TObject* Sender);
  // What new cells of this column take from it changed (type, colour, font): tells the collection.
  void CellStyleChanged();
  INxColumnsHost* Host() const;

  TAlignment FAlignment = taLeftJustify;
  bool FAutoEdit = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TColor FColor = clWindow;
  TCursor FCursor = crDefault;
  String FDefaultValue;
  Integer FDefaultWidth = 80;
  TDrawingOptions FDrawingOptions = doNormal;
  bool FEnabled = true;
  std::unique_ptr<TFont> FFont;
  // Plain pointers, but owned: the constructor creates these parts, and the destructor deletes
  // them along with replaced ones in FOldParts.
  TColumnFooter* FFooter = nullptr;
  TColumnHeader* FHeader = nullptr;
  // Not owned. Notification sets it to null when the control is destroyed.
  TComponent* FInplaceEdit = nullptr;
  String FInputCaption, FInputValue;
  Integer FMinWidth = 8;
  TObject* FObjectReference = nullptr;
  TColumnOptions FOptions{coCanClick, coCanInput, coCanSort, coPublicUsing};
  Integer FPadding = 0;
  bool FParentFont = true;
  bool FParentCellColor = false;
  Integer FPosition = -1;
  TAnchors FSlideAnchors{akLeft, akTop};
  TNxSlideBounds* FSlideBounds = nullptr;
  String FSlideCaption;
  TSlideCatpionLocation FSlideCaptionLocation = clTop;
  TSlideOptions FSlideOptions;
  bool FSorted = false;
  TSortKind FSortKind = skAscending;
  TSortType FSortType = stAlphabetic;
  String FStyleClass, FTagString;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
  bool FVisible = true;
  Integer FWidth = 80;
  TWrapKind FWrapKind = wkEllipsis;

  TNxColumns* FColumns = nullptr;
  TColumnType FColumnType = ctString;
  // Mutable because the const getters Display, Play and Editor create these objects on first use.
  mutable TColumnDisplay* FDisplay = nullptr;
  mutable TColumnPlay* FPlay = nullptr;
  mutable TComponent* FEditor = nullptr;
  // True after the first attempt, even if nothing could be created, so a null pointer does not
  // lead to a new attempt.
  mutable bool FPartsCreated = false;
  Integer FLeft = 0;
  Integer FVisibleIndex = -1;
  bool FInput = false;
  // True while the grid's font is being copied in; FontChanged then leaves ParentFont set.
  bool FParentFontUpdating = false;
  Integer FSilentWidth = 80;
  // Pairs of key and callback in order of registration; keys may repeat.
  std::vector<std::pair<const void*, TColumnNotifyProc>> FNotifyList;
  std::vector<TPersistent*> FOldParts;  // parts replaced through the part writers

 private:
  void CreateParts() const;
};

// Column for editable text. What is drawn is the cell text with TextBefore and TextAfter around
// it, masked as a whole if PasswordChar is not 0.
class TNxTextColumn : public TNxCustomColumn {
  FENWIC_CLASS(TNxTextColumn, TNxCustomColumn)
 public:
  explicit TNxTextColumn(TComponent* AOwner);
  void Assign(const TObject* Source) override;
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  Char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  const String& TextBefore() const { return FTextBefore; }
  void SetTextBefore(const String& Value);
  const String& TextAfter() const { return FTextAfter; }
  void SetTextAfter(const String& Value);

  TClass GetCellEditorClass() const override;
  TClass GetColumnDisplayClass() const override;
  // csCanEdit is what lets GetColumnState report an editable or input state without an external
  // editor.
  TColumnStyle GetColumnStyle() const override { return {csCanEdit, csFitToLargest, csTextFitHint}; }
  Integer GetCellBestFit(const String& Value) override;
  TDisplayOptions GetDisplayOptions() const override;
  String GetDrawText(const TCellInfo& Cell) override;
  // Accepts keys above the space character, so the space itself (32) and control characters such
  // as Enter (13) are refused, while A (65) passes.
  bool IsKeyValid(Char Key) const override { return Key > u' '; }
  void BeginEditing() override;

 private:
  Integer FMaxLength = 0;
  bool FMultiLine = false;
  Char FPasswordChar = 0;
  String FTextBefore, FTextAfter;
};

// Shows a running number taken from the cell's integer plus one. It names no editor class, so
// Editor() returns null.
class TNxIncrementColumn : public TNxCustomColumn {
  FENWIC_CLASS(TNxIncrementColumn, TNxCustomColumn)
 public:
  explicit TNxIncrementColumn(TComponent* AOwner);
  TClass GetColumnDisplayClass() const override;
  // Without csCanEdit the state stays empty, whatever the options say, unless an external editor
  // is assigned.
  TColumnStyle GetColumnStyle() const override { return {csFitToLargest, csTextFitHint}; }
  String GetDrawText(const TCellInfo& Cell) override;
};

// Column whose values can come from handlers: DoGetText and DoSetText pass the cell's column and
// row to OnGetText and OnSetText.
class TNxVirtualColumn : public TNxCustomColumn {
  FENWIC_CLASS(TNxVirtualColumn, TNxCustomColumn)
 public:
  explicit TNxVirtualColumn(TComponent* AOwner);
  void Assign(const TObject* Source) override;
  bool AutoExecute() const { return FAutoExecute; }
  void SetAutoExecute(bool Value) { FAutoExecute = Value; }
  const String& TextBefore() const { return FTextBefore; }
  // Stores without a refresh, unlike the setter of the same name in the text column, so the caller
  // has to see to the redraw.
  void SetTextBefore(const String& Value) { FTextBefore = Value; }
  const String& TextAfter() const { return FTextAfter; }
  void SetTextAfter(const String& Value) { FTextAfter = Value; }
  TGetTextEvent OnGetText;
  TSetTextEvent OnSetText;

  TClass GetCellEditorClass() const override;
  TClass GetColumnDisplayClass() const override;
  TColumnStyle GetColumnStyle() const override { return {csCanEdit, csFitToLargest, csTextFitHint}; }
  String GetDrawText(const TCellInfo& Cell) override;
  bool IsKeyValid(Char Key) const override { return Key > u' '; }
  virtual void DoGetText(Integer ACol, Integer ARow, String& Value);
  // Value is constant here, so the handler can take over the new text but cannot change what the
  // caller holds.
  virtual void DoSetText(Integer ACol, Integer ARow, const String& Value);

 private:
  bool FAutoExecute = false;
  String FTextBefore, FTextAfter;
};

using TNxColumnClass = TClass;

// --- the column collection -------------------------------------------------------------

class TNxColumns : public TComponent {
  FENWIC_CLASS(TNxColumns, TComponent)
 public:
  explicit TNxColumns(TComponent* AOwner);
  ~TNxColumns() override;

  Integer Count() const { return static_cast<Integer>(FItemsList.size()); }
  bool Empty() const { return FItemsList.empty(); }
  Integer ClientWidth() const;
  Integer VisibleCount() const;
  Integer FixedWidth() const { return FFixedWidth; }
  // Counted in display positions: AbsoluteLeft treats a column whose Position is below this number
  // as fixed.
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value);
  TNxCustomColumn* LastAdded() const { return FLastAdded; }
  TNxCustomColumn* First() const;
  TNxCustomColumn* Last() const;
  TNxCustomColumn* FirstEnabled() const;
  TNxCustomColumn* LastEnabled() const;
  // Raise EListError for an index outside 0 .. Count - 1.
  virtual TNxCustomColumn* GetItem(Integer Index) const;
  // Item and the index operator both go through the virtual GetItem, so an override and its range
  // check apply to all three.
  TNxCustomColumn* Item(Integer Index) const { return GetItem(Index); }
  TNxCustomColumn* operator[](Integer Index) const { return GetItem(Index); }
  TNxCustomColumn* PositionItem(Integer Index) const;
  void SetPositionItem(Integer Index, TNxCustomColumn* Value);

  TNxCustomColumn* Add(TClass ColumnClass, const String& ACaption = String());
  TNxCustomColumn* Add(TNxCustomColumn* Source);
  template <class T>
  T* Add(const String& ACaption = String()) {
    // The cast relies on Add returning an object of exactly the class it was given, or of one
    // derived from it.
    return static_cast<T*>(Add(T::StaticClass(), ACaption));
  }
  void AddColumns(TClass ColumnClass, Integer Count);
  virtual void AddColumn(TNxCustomColumn* AColumn);
  TNxCustomColumn* Insert(TClass ColumnClass, Integer Pos);
  void InsertColumn(TNxCustomColumn* Column, Integer Pos);
  void Delete(Integer Index);
  void Remove(TNxCustomColumn* Column);
  void Clear();
  void Move(Integer CurIndex, Integer NewIndex);
  void ChangePosition(Integer CurPosition, Integer NewPosition);
  TNxCustomColumn* Duplicate(Integer Index);
  // The check to make before GetItem, which raises an error for a bad index. With 3 columns, 0 to
  // 2 exist and -1 and 3 do not.
  bool Exists(Integer Index) const { return Count() > 0 && Index >= 0 && Index < Count(); }
  Integer IndexOf(const TNxCustomColumn* Column) const;
  // Place in display order, in contrast to IndexOf. SetPosition expects a negative result when the
  // column has no place.
  Integer PositionOf(const TNxCustomColumn* Column) const;
  TNxCustomColumn* GetColumn(StringView Value) const;
  String UniqueName(const String& BaseName) const;
  void HideAll();
  void UpdateColumn(TNxCustomColumn* AColumn, TGridArea GridArea);
  bool Clipped(const TNxCustomColumn* Column) const;
  TNxCustomColumn* NextColumnOf(TNxCustomColumn* Column) const;
  TNxCustomColumn* PrevColumnOf(TNxCustomColumn* Column) const;
  bool IsFirstColumn(const TNxCustomColumn* Column) const;
  bool IsLastColumn(const TNxCustomColumn* Column) const;
  // Called from a column's Loaded, when its stored position is known. JoinColumn comes earlier,
  // when the parent is set.
  void InsertLoadedColumn(TNxCustomColumn* Column);
  // A column whose parent was set to the grid joins the index list.
  void JoinColumn(TNxCustomColumn* Column);

  void UpdateColumns(bool UpdatePosition);
  // Column may be null: a change of visibility names no column, while a new width or new options
  // pass the column concerned. UseColumn is true for options and false for a width.
  void ResizeColumns(TNxCustomColumn* Column, bool UseColumn);
  void AnchorSlides(Integer OldWidth, Integer NewWidth);
  void AutoSizeSlides(Integer OldWidth, Integer NewWidth);

  INxColumnsHost* Host() const;
  bool GridReading() const;
  bool GridDestroying() const;

  TColumnsChangeEvent OnChange;
  TColumnChangeEvent OnColumnChange;
  TColumnsChangeEvent OnRepaint;

  // Receives what a column sends through its own DoColumnChange, with that column as AColumn. An
  // override sees the changes of all columns in the collection.
  virtual void DoColumnChange(TNxCustomColumn* AColumn, TColumnChangeKind ChangeKind, Integer Param);
  virtual void DoChange(TColumnsOperation Operation, Integer Value1, Integer Value2);
  virtual void DoRepaint(TColumnsOperation Operation, Integer Value1, Integer Value2);

  // Changes with every change of what a column gives its new cells (type, colour, font, also
  // while the font follows the grid's): the cell store keeps the new cells' styles until it
  // changes.
  std::uint64_t CellStyleStamp() const { return FCellStyleStamp; }
  // Compare stamps for being equal or not; the size of the difference says nothing, since one
  // change can raise the stamp more than once.
  void CellStyleChanged() { ++FCellStyleStamp; }

 private:
  void GiveGridLook(TNxCustomColumn* Column);
  std::uint64_t FCellStyleStamp = 0;
  Integer FFixedCols = 0;
  Integer FFixedWidth = 0;
  // Index order, the order used by Count, Exists and the loops over Item.
  std::vector<TNxCustomColumn*> FItemsList;
  TNxCustomColumn* FLastAdded = nullptr;
  // Display order, kept apart from the index so that moving a column on screen need not change its
  // index.
  std::vector<TNxCustomColumn*> FPositionItemsList;
  bool FClearing = false;
};
