#pragma once
// Dot-matrix reports: the page, text, line and printer-command objects whose positions and
// sizes snap to a grid of fixed-pitch character cells (9.6 report units wide, 17 high) and
// whose font is always "Courier New" 12 with printer styles.
#include "report/model/frxClass.h"

FENWIC_ENUM(TfrxDMPFontStyle, fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide,
            fsx12cpi, fsx15cpi);
FENWIC_SET(TfrxDMPFontStyles, TfrxDMPFontStyle);

// V rounded to whole character cells of size Cell (fr1CharX or fr1CharY); a value no page
// can have (not finite, or beyond 10^15 cells: a damaged template) is kept as it is.
Extended frxRoundToCells(Extended V, Extended Cell);

class TfrxDMPPage : public TfrxReportPage {
  FENWIC_CLASS(TfrxDMPPage, TfrxReportPage)
 public:
  explicit TfrxDMPPage(TComponent* AOwner);
  // The report page's defaults, then margins of one cell and paper cut to whole cells.
  void SetDefaults() override;
  // The report page's writes, then the paper rounded to whole cells.
  void SetPaperHeight(Extended Value) override;
  void SetPaperWidth(Extended Value) override;
  void SetPaperSize(Integer Value) override;
  // "Courier New" 12 with bold, italic and underline from FontStyle.
  void ResetFontOptions();
  TfrxDMPFontStyles FontStyle() const { return FFontStyle; }
  // Also gives every object that takes its parent's font the new font and style.
  void SetFontStyle(TfrxDMPFontStyles Value);

 protected:
  TfrxDMPFontStyles FFontStyle;
};

class TfrxDMPMemoView : public TfrxCustomMemoView {
  FENWIC_CLASS(TfrxDMPMemoView, TfrxCustomMemoView)
 public:
  explicit TfrxDMPMemoView(TComponent* AOwner);
  String GetDescription() const override;
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetWidth(Extended Value) override;
  void SetHeight(Extended Value) override;
  void SetParentFont(bool Value) override;
  // Whole lines and whole cells.
  Extended CalcHeight() override;
  Extended CalcWidth() override;
  // The frame lies in the cells around the text: the rectangle widened by half a cell.
  void DrawFrame() override;
  String Diff(TfrxComponent* AComponent) override;
  // The four bounds without snapping.
  void SetBoundsDirect(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight);
  // The text cut to the object's grid, each line followed by a line break.
  String GetoutBoundText();
  void ResetFontOptions();

  TfrxDMPFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TfrxDMPFontStyles Value);
  bool TruncOutboundText() const { return FTruncOutboundText; }
  void SetTruncOutboundText(bool V) { FTruncOutboundText = V; }

 protected:
  TfrxDMPFontStyles FFontStyle;
  bool FTruncOutboundText = false;
};

class TfrxDMPLineView : public TfrxCustomLineView {
  FENWIC_CLASS(TfrxDMPLineView, TfrxCustomLineView)
 public:
  explicit TfrxDMPLineView(TComponent* AOwner) : TfrxCustomLineView(AOwner) {}
  String GetDescription() const override;
  // Lines run through the middle of the cells.
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetWidth(Extended Value) override;
  void SetParentFont(bool Value) override;
  String Diff(TfrxComponent* AComponent) override;
  TfrxDMPFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TfrxDMPFontStyles Value);

 protected:
  TfrxDMPFontStyles FFontStyle;
};

// A printer command: decimal codes each after "#" (#27#64) or hexadecimal pairs (1B40).
class TfrxDMPCommand : public TfrxView {
  FENWIC_CLASS(TfrxDMPCommand, TfrxView)
 public:
  explicit TfrxDMPCommand(TComponent* AOwner) : TfrxView(AOwner) {}
  String GetDescription() const override;
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  String Diff(TfrxComponent* AComponent) override;
  // The command as characters; a code that is not a number raises EConvertError.
  String ToChr() const;
  const String& Command() const { return FCommand; }
  void SetCommand(const String& V) { FCommand = V; }

 protected:
  String FCommand;
};

// The unit's start-up and shut-down (run by the report model's).
void frxDMPClassStartup();
void frxDMPClassShutdown();
