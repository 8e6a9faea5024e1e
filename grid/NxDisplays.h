#pragma once
// The painter and player base of grid columns: the per-cell context TVirtualColElement,
// TColumnDisplay with its text-layout rules, TColumnPlay, and the text and row-number
// painters the column classes name.
#include "grid/NxColumns.h"
#include "platform/ui/Themes.h"

using TParentRowProc = std::function<void(Integer& ARow, Integer& NextSibling)>;

class TVirtualColElement : public TPersistent {
  FENWIC_CLASS(TVirtualColElement, TPersistent)
 public:
  explicit TVirtualColElement(TComponent* AColumn);

  bool AsBoolean = false;
  TDateTime AsDateTime = 0;
  double AsFloat = 0;
  Integer AsInteger = 0;
  String AsString;
  TCanvas* Canvas = nullptr;
  TRect ClientRect{};
  TObject* ObjectReference = nullptr;
  void* Handle = nullptr;
  TNxCustomColumn* Column() const { return FColumn; }

 protected:
  TNxCustomColumn* FColumn;
};

class TColumnDisplay : public TVirtualColElement {
  FENWIC_CLASS(TColumnDisplay, TVirtualColElement)
 public:
  explicit TColumnDisplay(TComponent* AColumn) : TVirtualColElement(AColumn) {}

  Integer ChildCount = 0;
  bool Expanded = true;
  bool Highlighted = false;
  TColor HighlightedTextColor = clHighlightText;
  Integer ImageIndex = -1;
  bool IsFirst = false;
  bool IsLast = false;
  bool IsParentLast = false;
  Integer Level = 0;
  Integer RowIndex = -1;
  bool Selected = false;
  TParentRowProc OnParentRow;

  // ClientRect narrowed by 2 pixels on each side.
  virtual TRect GetContentRect();
  virtual void DrawContentText(const String& Text, TRect Rect);
  virtual void DrawHintMark();
  virtual Integer GetContentHeight() { return 0; }
  virtual Integer GetContentWidth() { return GetTextSize().cx; }
  virtual TSize GetTextSize();
  virtual void Paint() = 0;

  void PaintBackground(TColor CellColor, bool ClientCell);
  // DrawText flags for a cell text of the column; may move Rect's top for multi-line text.
  void GetTextFormat(const String& Text, TRect& Rect, bool Drawing, Cardinal& Flags);
  void AlignTextRect(const String& Text, TRect& Rect, Cardinal Flags);
};

class TColumnPlay : public TVirtualColElement {
  FENWIC_CLASS(TColumnPlay, TVirtualColElement)
 public:
  explicit TColumnPlay(TComponent* AColumn) : TVirtualColElement(AColumn) {}
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
  Integer Level = 0;
  TNotifyEvent OnChange;
  TNotifyEvent OnExpand;

  virtual void KeyPress(Char& Key) {}
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {}
  virtual void MouseLeave() {}
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y) {}
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {}
  virtual void Show();

 protected:
  virtual void DoChange() { CallEvent(OnChange, this); }
  virtual void DoExpand() { CallEvent(OnExpand, this); }

 private:
  Integer FCol = -1, FRow = -1;
};

// Painter of text cells: the cell's AsString in the content rectangle.
class TTextColumnDisplay : public TColumnDisplay {
  FENWIC_CLASS(TTextColumnDisplay, TColumnDisplay)
 public:
  explicit TTextColumnDisplay(TComponent* AColumn) : TColumnDisplay(AColumn) {}
  void Paint() override;
};

// Painter of row-number cells: AsInteger + 1.
class TIncrementColumnDisplay : public TColumnDisplay {
  FENWIC_CLASS(TIncrementColumnDisplay, TColumnDisplay)
 public:
  explicit TIncrementColumnDisplay(TComponent* AColumn) : TColumnDisplay(AColumn) {}
  void Paint() override;
  TSize GetTextSize() override;
};

// --- style painters of headers, footers, input cells, indicators and corner boxes ----------

FENWIC_ENUM(TDisplayMedia, dmPaper, dmScreen);
FENWIC_ENUM(TStyleDisplayAttribute, sdaHoverEnabled, sdaInvertFocus, sdaCustomArrow);
FENWIC_SET(TStyleDisplayAttributes, TStyleDisplayAttribute);
FENWIC_ENUM(TBoxLocation, bpAlone, bpBottom, bpTop);
FENWIC_EVENT(TDisplayDrawEvent, TObject*, Integer /*Index*/, TRect /*Rect*/);

class TStyleDisplay : public TPersistent {
  FENWIC_CLASS(TStyleDisplay, TPersistent)
 public:
  explicit TStyleDisplay(TComponent* AOwner) : FOwner(AOwner) {}

  TBiDiMode BiDiMode() const { return FBidiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBidiMode = Value; }
  TCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(TCanvas* Value) { FCanvas = Value; }
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
  TDisplayMedia DisplayMedia() const { return FDisplayMedia; }
  void SetDisplayMedia(TDisplayMedia Value) { FDisplayMedia = Value; }
  bool EnableThemes() const { return FEnableThemes; }
  void SetEnableThemes(bool Value) { FEnableThemes = Value; }
  TComponent* Owner() const { return FOwner; }
  HTHEME Theme() const { return FTheme; }
  void SetTheme(HTHEME Value) { FTheme = Value; }
  TDisplayDrawEvent OnDraw;
  TDisplayDrawEvent OnHeaderDraw;

  // -- virtual operations in slot order
  virtual Integer GetHeaderMargin(TNxCustomColumn* Column);
  virtual TStyleDisplayAttributes StyleDisplayAttributes() { return {}; }
  virtual void AdjustHeaderTextRect(TRect& R) {}
  virtual void DrawSortArrow(Integer X, Integer Y, bool Up);
  virtual void DrawFooterContent(TNxCustomColumn* Column, TRect R);
  virtual void DrawHeaderContent(TNxCustomColumn* Column, TRect R);
  virtual void DrawAreaSplitter(TRect R) { DrawCornerBox(R, bpAlone); }
  virtual void DrawCornerBox(TRect R, TBoxLocation Location);
  virtual void DrawFooter(TNxCustomColumn* Column, TRect R, bool Grid);
  virtual void DrawHeader(TNxCustomColumn* Column, TRect R);
  virtual void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) {}
  virtual void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted);
  virtual void DrawIndicatorState(TRect R, bool Selected, bool Highlighted);
  virtual void DrawInput(TNxCustomColumn* Column, TRect R, bool Grid, bool Selected, bool Focused);
  virtual void DrawInactiveHeader(TRect R);

  Integer GetHeaderContentWidth(TNxCustomColumn* Column);
  void DoDrawText(TCanvas* ACanvas, TRect TextRect, const String& Caption, bool MultiLine);
  // The footer's text: the mask applied to the caption, with the texts before and after.
  static String FooterText(TNxCustomColumn* Column);

 protected:
  TColor OwnerColor() const;
  void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color);
  // A part of the "header" theme class in a state, through the owner's open theme data
  // when there is one, else opened for the owner just for this part.
  void DrawHeaderThemePart(int Part, int State, const TRect& R);

  TBiDiMode FBidiMode = bdLeftToRight;
  TCanvas* FCanvas = nullptr;
  bool FDefaultDrawing = true;
  TDisplayMedia FDisplayMedia = dmScreen;
  bool FEnableThemes = false;
  HTHEME FTheme = 0;
  TComponent* FOwner = nullptr;
};

class TDefaultStyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TDefaultStyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  TStyleDisplayAttributes StyleDisplayAttributes() override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawInactiveHeader(TRect R) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);
  virtual void PaintThemedHeader(TNxCustomColumn* Column, TRect R);
};

// Flat: the header colour with grey right and bottom lines.
class TFlatStyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TFlatStyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  void DrawAreaSplitter(TRect R) override;
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);
};

// Old: every part a button face with a dark outer frame; a pressed header is inverted.
class TOldStyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TOldStyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  TStyleDisplayAttributes StyleDisplayAttributes() override { return {sdaInvertFocus}; }
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) override;
};

// Office 2007: a white to blue gradient with blue separators.
// The Office styles' gradient box (corner boxes and the indicator of every row), drawn once
// for its size and colours and then copied: a row's indicator is the same box each time.
struct TOfficeBoxCache {
  TBitmap Box{0, 0, pf24bit};
  TColor Top = clBlack, Bottom = clBlack;
  void Draw(TCanvas* Canvas, const TRect& R, TColor ATop, TColor ABottom);
};

class TOffice2007StyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TOffice2007StyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  void AdjustHeaderTextRect(TRect& R) override { R.Left += 2; }
  void DrawAreaSplitter(TRect R) override;
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);

 private:
  TOfficeBoxCache FBox;
};

// Office 2010: as Office 2007 with a lighter gradient and its own grey sort arrow.
class TOffice2010StyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TOffice2010StyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  void AdjustHeaderTextRect(TRect& R) override { R.Left += 2; }
  void DrawSortArrow(Integer X, Integer Y, bool Up) override;
  void DrawAreaSplitter(TRect R) override;
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);

 private:
  TOfficeBoxCache FBox;
};

// Outlook: a header colour face over three bottom lines that darken downward.
class TOutlookStyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TOutlookStyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  TStyleDisplayAttributes StyleDisplayAttributes() override { return {sdaInvertFocus}; }
  void AdjustHeaderTextRect(TRect& R) override { R.Bottom -= 3; }
  void DrawAreaSplitter(TRect R) override;
  void DrawCornerBox(TRect R, TBoxLocation Location) override;
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);

 private:
  void BottomLines(const TRect& R, TColor Face);
};

// Vista: a light grey face; a sorted column gets a blue gradient on top and a small white
// triangle instead of the common arrow.
class TVistaStyleDisplay : public TStyleDisplay {
  FENWIC_CLASS(TVistaStyleDisplay, TStyleDisplay)
 public:
  using TStyleDisplay::TStyleDisplay;
  TStyleDisplayAttributes StyleDisplayAttributes() override { return {sdaCustomArrow}; }
  void AdjustHeaderTextRect(TRect& R) override { R.Left += 2; }
  void DrawHeaderBackground(TNxCustomColumn* Column, TRect R) override;
  void DrawIndicator(TRect R, Integer Index, bool Selected, bool Highlighted) override;
  virtual void PaintHeader(TNxCustomColumn* Column, TRect R);
};
