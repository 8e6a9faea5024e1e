#pragma once
// The painter and player base of grid columns: the per-cell context TVirtualColElement,
// TColumnDisplay with its text-layout rules, TColumnPlay, and the text and row-number
// painters the column classes name.
#include "grid/NxColumns.h"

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
