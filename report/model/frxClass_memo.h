#pragma once
// Text objects: the text block with expressions, formats, highlights, wrapping and rotation,
// the ordinary and the system text object (frxClass_memo.cpp).
#include "report/model/frxClass_view.h"

// ---------------------------------------------------------------------------------------
// Text objects (frxClass_memo.cpp)

class TfrxCustomMemoView;
FENWIC_ENUM_INFO(TPrinterOrientation, poPortrait, poLandscape);

// A block of text lines with expressions between delimiters, a bound field, a display
// format, a conditional highlight, wrapping, rotation, spacing and HTML-like tags; it can
// grow to fit its text and split across pages.
class TfrxCustomMemoView : public TfrxStretcheable {
  FENWIC_CLASS(TfrxCustomMemoView, TfrxStretcheable)
 public:
  explicit TfrxCustomMemoView(TComponent* AOwner);
  ~TfrxCustomMemoView() override;

  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // The view's device rectangle, then the text rectangle FTextRect inside gaps and frame.
  void PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // The height the text needs at the object's width (whole report units).
  Extended CalcHeight() override;
  // The width the unwrapped text needs (whole report units).
  virtual Extended CalcWidth();
  void InitPart() override;
  // Keeps the text that fits the current height and leaves the rest in FPartMemo; returns
  // the free space below the fitted text, or Height when not one line fits.
  Extended DrawPart() override;
  void GetData() override;
  void BeforePrint() override;
  void AfterPrint() override;
  // The prepared-page differences; moves LastParaBreak into FirstParaBreak afterwards.
  String Diff(TfrxComponent* AComponent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  String GetComponentText() override;
  String GetDescription() const override;

  // The display-format rule with this object's font charset (AFormat nil: DisplayFormat).
  String FormatData(const Variant& Value, const TfrxFormat* AFormat = nullptr);
  // The text as the layout wraps it at the object's width, or (WrapWords false) without tags.
  String WrapText(bool WrapWords);
  // Replaces the draw-time macros "[TOTALPAGES#]" and "[COPYNAME#]".
  void ExtractMacros();
  // The next value prints even when it repeats the last one.
  void ResetSuppress();
  // Left plus right (top plus bottom) insets of the text: gaps, framed sides, shadow.
  Extended TextInsetX() const;
  Extended TextInsetY() const;
  // Where the lines of an unrotated text stand on paper, in report units: the room of the
  // lines (its left edge and width, before the first line's paragraph gap) and the top and
  // bottom of the text block, for the view's own frame or another one (Frame). The PDF export
  // sets its text there, and printing draws it there.
  struct TPaperTextBox {
    Extended Left = 0, Width = 0;
    Integer Top = 0, Bottom = 0;
  };
  TPaperTextBox PaperTextBox(const TfrxFrame& Frame) const;
  // The value of one bracketed expression, with an optional " #" format suffix.
  String EvaluateBracketText(const String& Text);
  // The text split at its bracketed expressions (frxClass_memo.cpp), kept while the text
  // and the delimiters stay what they were, and one expression of it.
  struct TExpressions;
  struct TBracketExpression;

  bool AllowExpressions() const { return FAllowExpressions; }
  void SetAllowExpressions(bool V) { FAllowExpressions = V; }
  bool AllowHTMLTags() const { return FAllowHTMLTags; }
  void SetAllowHTMLTags(bool V) { FAllowHTMLTags = V; }
  bool AutoWidth() const { return FAutoWidth; }
  void SetAutoWidth(bool V) { FAutoWidth = V; }
  Extended CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(Extended V);
  bool Clipped() const { return FClipped; }
  void SetClipped(bool V) { FClipped = V; }
  TfrxFormat* DisplayFormat() const { return FDisplayFormat.get(); }
  void SetDisplayFormat(TfrxFormat* V) { FDisplayFormat->Assign(V); }
  const String& ExpressionDelimiters() const { return FExpressionDelimiters; }
  void SetExpressionDelimiters(const String& V) { FExpressionDelimiters = V; }
  TfrxCustomMemoView* FlowTo() const { return FFlowTo; }
  // An object naming itself is ignored.
  void SetFlowTo(TfrxCustomMemoView* V);
  bool FirstParaBreak() const { return FFirstParaBreak; }
  void SetFirstParaBreak(bool V) { FFirstParaBreak = V; }
  Extended GapX() const { return FGapX; }
  virtual void SetGapX(Extended V);
  Extended GapY() const { return FGapY; }
  virtual void SetGapY(Extended V);
  TfrxHAlign HAlign() const { return FHAlign; }
  void SetHAlign(TfrxHAlign V) { FHAlign = V; }
  bool HideZeros() const { return FHideZeros; }
  void SetHideZeros(bool V) { FHideZeros = V; }
  TfrxHighlight* Highlight() const { return FHighlight.get(); }
  void SetHighlight(TfrxHighlight* V) { FHighlight->Assign(V); }
  bool LastParaBreak() const { return FLastParaBreak; }
  void SetLastParaBreak(bool V) { FLastParaBreak = V; }
  Extended LineSpacing() const { return FLineSpacing; }
  virtual void SetLineSpacing(Extended V);
  TfrxWideStrings* Memo() const { return FMemo.get(); }
  void SetMemo(TStrings* V);
  TfrxWideStrings* Lines() const { return FMemo.get(); }
  TfrxWideStrings* StoredLines() const override { return FMemo.get(); }
  void SetLines(TStrings* V) { SetMemo(V); }
  Extended ParagraphGap() const { return FParagraphGap; }
  void SetParagraphGap(Extended V);
  Integer Rotation() const { return FRotation; }
  // Stores the value mod 360 (the sign kept).
  void SetRotation(Integer V) { FRotation = V % 360; }
  bool RTLReading() const { return FRTLReading; }
  void SetRTLReading(bool V) { FRTLReading = V; }
  const String& Style() const { return FStyle; }
  // Stores the name and, outside template loading, takes the colour, font and frame of the
  // report's style of that name.
  void SetStyle(const String& V);
  // Takes the style's colour, font and frame; nothing for nil.
  virtual void ApplyStyle(TfrxStyleItem* Style);
  bool SuppressRepeated() const { return FSuppressRepeated; }
  void SetSuppressRepeated(bool V) { FSuppressRepeated = V; }
  bool Underlines() const { return FUnderlines; }
  void SetUnderlines(bool V) { FUnderlines = V; }
  TfrxVAlign VAlign() const { return FVAlign; }
  void SetVAlign(TfrxVAlign V) { FVAlign = V; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  bool WordBreak() const { return FWordBreak; }
  void SetWordBreak(bool V) { FWordBreak = V; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool V) { FWordWrap = V; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool V) { FWysiwyg = V; }
  bool UseDefaultCharset() const { return FUseDefaultCharset; }
  void SetUseDefaultCharset(bool V) { FUseDefaultCharset = V; }
  // The lines joined with line breaks; writing replaces the lines.
  String Text() const;
  void SetText(const String& V);
  // The text in the code page of the font's charset.
  AnsiString AnsiText() const;
  void SetAnsiText(const AnsiString& V);
  // The text still to be printed while the object is split.
  String PartMemo() const;

  // Per-print state.
  String FTempMemo;
  Variant FLastValue;
  Integer FTotalPages = 0;
  Integer FCopyNo = 0;
  TRect FTextRect{};
  Extended FPrintScale = 1;

 protected:
  // The layout set-up shared by drawing, splitting and wrapping (the caller holds the
  // layout lock and restores Color).
  void PrepareTextLayout(TfrxDrawText* DrawText, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                         Extended OffsetY);
  // The report's layout object, or the shared one.
  TfrxDrawText* GetDrawText() const;
  // Font, options and gaps of the layout object (the highlight font when it is active).
  void SetupLayoutFont(TfrxDrawText* DrawText);
  // Measures the text unwrapped in a 10000 x 10000 box at scale 1 (the caller holds the lock).
  void LayoutInBigBox(TfrxDrawText* DrawText);

  bool FAllowExpressions = true;
  bool FAllowHTMLTags = false;
  bool FAutoWidth = false;
  Extended FCharSpacing = 0;
  bool FClipped = true;
  std::unique_ptr<TfrxFormat> FDisplayFormat;
  String FExpressionDelimiters = u"[,]";
  TfrxCustomMemoView* FFlowTo = nullptr;
  bool FFirstParaBreak = false;
  Extended FGapX = 2;
  Extended FGapY = 1;
  TfrxHAlign FHAlign = haLeft;
  bool FHideZeros = false;
  std::unique_ptr<TfrxHighlight> FHighlight;
  bool FLastParaBreak = false;
  Extended FLineSpacing = 2;
  std::unique_ptr<TfrxWideStrings> FMemo;
  Extended FParagraphGap = 0;
  // The remaining text is FPartMemo from FPartStart on (so that each part does not copy
  // the whole rest of a long text).
  String FPartMemo;
  size_t FPartStart = 0;
  Integer FRotation = 0;
  bool FRTLReading = false;
  String FStyle;
  bool FSuppressRepeated = false;
  bool FUnderlines = false;
  TfrxVAlign FVAlign = vaTop;
  Variant FValue;
  bool FWordBreak = false;
  bool FWordWrap = true;
  bool FWysiwyg = true;
  bool FUseDefaultCharset = false;
  std::unique_ptr<TExpressions> FExpressions;

 private:
  // Appends the text of B's value to Out.
  void Evaluate(String& Out, const TBracketExpression& B);
  // FTempMemo as BeforePrint took it, while the lines still hold it (their stamp unchanged).
  bool FTempMemoHeld = false;
  std::uint64_t FTempMemoStamp = 0;
  // FTempMemo split again gives the very lines it was taken from.
  bool FTempMemoExact = false;
  // The lines AfterPrint put back still hold FTempMemo (their stamp then, FRestoredStamp):
  // the next BeforePrint need not take the text again.
  bool FTempMemoCurrent = false;
  std::uint64_t FRestoredStamp = 0;
  // GetData's text went into FPrintedLines and was swapped into the memo, whose own lines
  // wait there for AfterPrint, unless the lines changed after the swap (FParkedStamp).
  std::unique_ptr<TfrxWideStrings> FPrintedLines;
  // The room GetData builds the text in, kept from record to record.
  String FTextRoom;
  bool FLinesParked = false;
  std::uint64_t FParkedStamp = 0;
};

// The ordinary text object.
class TfrxMemoView : public TfrxCustomMemoView {
  FENWIC_CLASS(TfrxMemoView, TfrxCustomMemoView)
 public:
  explicit TfrxMemoView(TComponent* AOwner) : TfrxCustomMemoView(AOwner) {}
};

// The system text object (aggregates and system variables in the designer).
class TfrxSysMemoView : public TfrxCustomMemoView {
  FENWIC_CLASS(TfrxSysMemoView, TfrxCustomMemoView)
 public:
  explicit TfrxSysMemoView(TComponent* AOwner) : TfrxCustomMemoView(AOwner) {}
  String GetDescription() const override;
};

// The value of a process-wide report variable by name (the draw-time "[COPYNAME#]" macro
// reads "CopyName" followed by the copy number). Filled by the variables unit; unset, or
// answering false, means there is no such variable.
extern std::function<bool(const String& Name, Variant& Value)> frxGlobalVariableValue;
