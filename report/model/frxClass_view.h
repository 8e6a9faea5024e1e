#pragma once
// Views: frames, highlights, display formats and the printable objects' base with its
// drawing contract; shapes, lines and pictures (frxClass_view.cpp, frxClass_picture.cpp).
#include "report/model/frxClass_component.h"

// ---------------------------------------------------------------------------------------
// Views: frames, highlights, display formats and the printable objects' base with its
// drawing contract (frxClass_view.cpp, frxClass_picture.cpp)

FENWIC_ENUM(TfrxFrameStyle, fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare);
FENWIC_ENUM(TfrxFrameType, ftLeft, ftRight, ftTop, ftBottom);
FENWIC_SET(TfrxFrameTypes, TfrxFrameType);
FENWIC_ENUM(TfrxShiftMode, smDontShift, smAlways, smWhenOverlapped);
FENWIC_ENUM(TfrxShapeKind, skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2);
FENWIC_ENUM(TfrxFormatKind, fkText, fkNumeric, fkDateTime, fkBoolean);
FENWIC_ENUM(TfrxStretchMode, smDontStretch, smActualHeight, smMaxHeight);

class TfrxFrame;

// One side of a frame; stored only where it differs from its frame.
class TfrxFrameLine : public TPersistent {
  FENWIC_CLASS(TfrxFrameLine, TPersistent)
 public:
  explicit TfrxFrameLine(TfrxFrame* AFrame) : FFrame(AFrame) {}
  void Assign(const TObject* Source) override;
  // The side's differences: for each value whose frame-wide value changed (the flag), the
  // difference from its own frame, else from ALine.
  String Diff(TfrxFrameLine* ALine, const String& LineName, bool ColorChanged, bool StyleChanged,
              bool WidthChanged) const;
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle V) { FStyle = V; }
  Extended Width() const { return FWidth; }
  void SetWidth(Extended V);
  bool IsColorStored() const;
  bool IsStyleStored() const;
  bool IsWidthStored() const;
  TfrxFrame* Frame() const { return FFrame; }

 private:
  TfrxFrame* FFrame;
  TColor FColor = clBlack;
  TfrxFrameStyle FStyle = fsSolid;
  Extended FWidth = 1;
};

class TfrxFrame : public TPersistent {
  FENWIC_CLASS(TfrxFrame, TPersistent)
 public:
  TfrxFrame();
  ~TfrxFrame() override;
  void Assign(const TObject* Source) override;
  String Diff(TfrxFrame* AFrame) const;

  TColor Color() const { return FColor; }
  void SetColor(TColor V);  // also the four lines
  bool DropShadow() const { return FDropShadow; }
  void SetDropShadow(bool V) { FDropShadow = V; }
  Extended ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(Extended V);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor V) { FShadowColor = V; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle V);  // also the four lines
  TfrxFrameTypes Typ() const { return FTyp; }
  void SetTyp(TfrxFrameTypes V) { FTyp = V; }
  Extended Width() const { return FWidth; }
  void SetWidth(Extended V);  // also the four lines
  TfrxFrameLine* LeftLine() const { return FLeftLine.get(); }
  TfrxFrameLine* TopLine() const { return FTopLine.get(); }
  TfrxFrameLine* RightLine() const { return FRightLine.get(); }
  TfrxFrameLine* BottomLine() const { return FBottomLine.get(); }
  // Writing a line assigns into the existing one.
  void SetLeftLine(TfrxFrameLine* V) { FLeftLine->Assign(V); }
  void SetTopLine(TfrxFrameLine* V) { FTopLine->Assign(V); }
  void SetRightLine(TfrxFrameLine* V) { FRightLine->Assign(V); }
  void SetBottomLine(TfrxFrameLine* V) { FBottomLine->Assign(V); }

 private:
  std::unique_ptr<TfrxFrameLine> FLeftLine, FTopLine, FRightLine, FBottomLine;
  TColor FColor = clBlack;
  bool FDropShadow = false;
  Extended FShadowWidth = 4;
  TColor FShadowColor = clBlack;
  TfrxFrameStyle FStyle = fsSolid;
  TfrxFrameTypes FTyp;
  Extended FWidth = 1;
};

// The conditional look of a text object.
class TfrxHighlight : public TPersistent {
  FENWIC_CLASS(TfrxHighlight, TPersistent)
 public:
  TfrxHighlight();
  ~TfrxHighlight() override;
  // Copies Font, Color and Condition; Active stays.
  void Assign(const TObject* Source) override;
  bool Active() const { return FActive; }
  void SetActive(bool V) { FActive = V; }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  const String& Condition() const { return FCondition; }
  void SetCondition(const String& V) { FCondition = V; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* V) { FFont->Assign(V); }

 private:
  bool FActive = false;
  TColor FColor = clNone;
  String FCondition;
  std::unique_ptr<TFont> FFont;
};

// A display format of values.
class TfrxFormat : public TPersistent {
  FENWIC_CLASS(TfrxFormat, TPersistent)
 public:
  TfrxFormat() = default;
  void Assign(const TObject* Source) override;
  const String& DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(const String& V) { FDecimalSeparator = V; }
  const String& ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(const String& V) { FThousandSeparator = V; }
  const String& FormatStr() const { return FFormatStr; }
  void SetFormatStr(const String& V);
  TfrxFormatKind Kind() const { return FKind; }
  void SetKind(TfrxFormatKind V) { FKind = V; }

  // How a numeric display format writes a number, read from FormatStr when it is set: a
  // picture ("#,##0.00", "0.0"), an integer conversion ("%d items"), one fixed or number
  // conversion alone ("%2.2f", "%-8.3n": its flag, width, precision), or anything else.
  // Decimals is the place a format with a fixed count of decimals rounds to (-1: none, as
  // "%g" or "0.00E+00"), NegativeDecimals that of a picture's section for negative values;
  // CurrencyDecimals: the place is the locale's count of money decimals ("%m").
  struct TNumberShape {
    enum TWay : Byte { Picture, Integer, OneFloat, General };
    TWay Way = General;
    bool Left = false, Number = false;
    int Width = -1, Prec = -1;
    int Decimals = -1, NegativeDecimals = -1;
    bool CurrencyDecimals = false;
  };
  const TNumberShape& NumberShape() const { return FNumberShape; }

 private:
  String FDecimalSeparator, FThousandSeparator, FFormatStr;
  TfrxFormatKind FKind = fkText;
  TNumberShape FNumberShape;
};

// The display-format rule of text objects: Null gives ""; numbers by picture or printf-like
// formats with the separators localised, a format with a fixed count of decimals rounding the
// value as its written form reads, halves away from zero (29.645 with "%2.2n" shows 29.65, as
// the trade and spreadsheets round it, though the double nearest 29.645 lies just below it);
// date-times; Boolean "false,true" texts; text. A
// font charset other than the default (unless UseDefaultCharset) decodes text values, and
// values whose formatting failed, through that charset's code page; otherwise a format the
// formatter rejects gives the value's plain text. Never raises for a bad format.
String frxFormatData(const Variant& Value, const TfrxFormat* AFormat, TFontCharset Charset = DEFAULT_CHARSET,
                     bool UseDefaultCharset = false);
// Appends frxFormatData's text to Out; a text value shown as it stands is appended without a
// copy of its own.
void frxAppendFormatData(String& Out, const Variant& Value, const TfrxFormat* AFormat,
                         TFontCharset Charset = DEFAULT_CHARSET, bool UseDefaultCharset = false);

class TfrxView : public TfrxReportComponent {
  FENWIC_CLASS(TfrxView, TfrxReportComponent)
 public:
  explicit TfrxView(TComponent* AOwner);
  ~TfrxView() override;

  // PrepareDrawing, DrawBackground, DrawFrame.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // Stores the surface and transform and computes the device rectangle.
  virtual void PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  virtual void DrawBackground();
  virtual void DrawFrame();
  void BeforePrint() override;
  void GetData() override;
  void AfterPrint() override;
  String Diff(TfrxComponent* AComponent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsDataField() const;
  // Replaces every bracketed expression of Expr by its value (through the report's Calc).
  void ExpandBracketedText(String& Expr);

  TfrxAlign Align() const { return FAlign; }
  void SetAlign(TfrxAlign Value) { FAlign = Value; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle V) { FBrushStyle = V; }
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor V) { FColor = V; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor V) { FCursor = V; }
  const String& DataField() const { return FDataField; }
  void SetDataField(const String& V) { FDataField = V; }
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  TfrxFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TfrxFrame* V) { FFrame->Assign(V); }
  bool Printable() const { return FPrintable; }
  void SetPrintable(bool V) { FPrintable = V; }
  TfrxShiftMode ShiftMode() const { return FShiftMode; }
  void SetShiftMode(TfrxShiftMode V) { FShiftMode = V; }
  const String& TagStr() const { return RareText(&TfrxRareTexts::TagStr); }
  void SetTagStr(const String& V) { SetRareText(&TfrxRareTexts::TagStr, V); }
  const String& Hint() const { return RareText(&TfrxRareTexts::Hint); }
  void SetHint(const String& V) { SetRareText(&TfrxRareTexts::Hint, V); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool V) { FShowHint = V; }
  const String& URL() const { return RareText(&TfrxRareTexts::URL); }
  void SetURL(const String& V) { SetRareText(&TfrxRareTexts::URL, V); }
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool V) { FPlainText = V; }

  // The last device rectangle and transform (read by exports and tests).
  Integer FX = 0, FY = 0, FX1 = 0, FY1 = 0, FDX = 0, FDY = 0, FFrameWidth = 0;
  Extended FScaleX = 1, FScaleY = 1, FOffsetX = 0, FOffsetY = 0;
  TCanvas* FCanvas = nullptr;

 protected:
  // w parallel lines (0 counts as 1) in the canvas's current pen, only those that meet the
  // canvas's clip.
  void DrawThickLine(Integer x, Integer y, Integer x1, Integer y1, Integer w);
  void DrawFrameSide(TfrxFrameType Side);

  TfrxAlign FAlign = baNone;
  TBrushStyle FBrushStyle = bsSolid;
  TColor FColor = clNone;
  TCursor FCursor = 0;
  String FDataField;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  TfrxOnFirstUse<TfrxFrame> FFrame;
  bool FPrintable = true;
  TfrxShiftMode FShiftMode = smAlways;
  bool FShowHint = false;
  bool FPlainText = false;
};

class TfrxShapeView : public TfrxView {
  FENWIC_CLASS(TfrxShapeView, TfrxView)
 public:
  explicit TfrxShapeView(TComponent* AOwner);
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  String Diff(TfrxComponent* AComponent) override;
  String GetDescription() const override;
  Integer Curve() const { return FCurve; }
  void SetCurve(Integer V) { FCurve = V; }
  TfrxShapeKind Shape() const { return FShape; }
  void SetShape(TfrxShapeKind V) { FShape = V; }

 protected:
  void DesignCreated(Word Flags) override;
  void DrawShape();
  Integer FCurve = 0;
  TfrxShapeKind FShape = skRectangle;
};

// The base of views that can grow and split (text and line objects).
class TfrxStretcheable : public TfrxView {
  FENWIC_CLASS(TfrxStretcheable, TfrxView)
 public:
  explicit TfrxStretcheable(TComponent* AOwner) : TfrxView(AOwner) {}
  virtual Extended CalcHeight() { return FHeight; }
  virtual Extended DrawPart() { return 0; }
  virtual void InitPart() {}
  virtual bool HasNextDataPart() { return false; }
  TfrxStretchMode StretchMode() const { return FStretchMode; }
  void SetStretchMode(TfrxStretchMode V) { FStretchMode = V; }

 protected:
  TfrxStretchMode FStretchMode = smDontStretch;
};

class TfrxCustomLineView : public TfrxStretcheable {
  FENWIC_CLASS(TfrxCustomLineView, TfrxStretcheable)
 public:
  explicit TfrxCustomLineView(TComponent* AOwner);
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  bool Diagonal() const { return FDiagonal; }
  void SetDiagonal(bool V) { FDiagonal = V; }
  bool ArrowEnd() const { return FArrowEnd; }
  void SetArrowEnd(bool V) { FArrowEnd = V; }
  Integer ArrowLength() const { return FArrowLength; }
  void SetArrowLength(Integer V) { FArrowLength = V; }
  bool ArrowSolid() const { return FArrowSolid; }
  void SetArrowSolid(bool V) { FArrowSolid = V; }
  bool ArrowStart() const { return FArrowStart; }
  void SetArrowStart(bool V) { FArrowStart = V; }
  Integer ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(Integer V) { FArrowWidth = V; }

 protected:
  void DesignCreated(Word Flags) override;
  // An arrow head with its tip at (xt, yt) pointing away from (xo, yo).
  void DrawArrow(Extended xt, Extended yt, Extended xo, Extended yo);
  bool FDiagonal = false, FArrowEnd = false, FArrowSolid = false, FArrowStart = false;
  Integer FArrowLength = 20, FArrowWidth = 5;
};

class TfrxLineView : public TfrxCustomLineView {
  FENWIC_CLASS(TfrxLineView, TfrxCustomLineView)
 public:
  explicit TfrxLineView(TComponent* AOwner) : TfrxCustomLineView(AOwner) {}
  String GetDescription() const override;
};

// The result codes of LoadPictureFromStream.
constexpr Integer S_OK = 0;
constexpr Integer E_INVALIDARG = static_cast<Integer>(0x80070057u);

class TfrxPictureView : public TfrxView {
  FENWIC_CLASS(TfrxPictureView, TfrxView)
 public:
  explicit TfrxPictureView(TComponent* AOwner);
  ~TfrxPictureView() override;
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  void GetData() override;
  String Diff(TfrxComponent* AComponent) override;
  String GetDescription() const override;
  // Recognises the picture's format from its first bytes (after an optional 8-byte header
  // with a matching length) and loads it: S_OK, or E_INVALIDARG with the picture cleared.
  Integer LoadPictureFromStream(TStream* s, bool ResetStreamPos = true);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  bool Center() const { return FCenter; }
  void SetCenter(bool V) { FCenter = V; }
  const String& FileLink() const { return FFileLink; }
  void SetFileLink(const String& V) { FFileLink = V; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V) { FImageIndex = V; }
  bool KeepAspectRatio() const { return FKeepAspectRatio; }
  void SetKeepAspectRatio(bool V) { FKeepAspectRatio = V; }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* V) { FPicture->Assign(V); }
  bool Stretched() const { return FStretched; }
  void SetStretched(bool V) { FStretched = V; }
  bool HightQuality() const { return FHightQuality; }
  void SetHightQuality(bool V) { FHightQuality = V; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor V) { FTransparentColor = V; }

  // Whether Picture or ImageIndex is written (prepared pages, clipboard and undo switch them).
  bool FIsPictureStored = true;
  bool FIsImageIndexStored = false;
  bool FPictureChanged = false;

 protected:
  void PictureChanged(TObject* Sender);
  bool FAutoSize = false;
  bool FCenter = false;
  String FFileLink;
  Integer FImageIndex = 0;
  bool FKeepAspectRatio = true;
  std::unique_ptr<TPicture> FPicture;
  bool FStretched = true;
  bool FHightQuality = false;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
};
