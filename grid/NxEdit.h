#pragma once
// The in-place text editor the grid places over a cell or an input-row cell: a single-line
// edit with typed access to its text, text margins and the editing hooks the grid calls.
#include "platform/graphics/Graphics.h"
#include "platform/ui/StdCtrls.h"

class TNxCustomEdit;

// Left and right text margins of an editor (pixels).
class TNxEditMargins : public TPersistent {
  FENWIC_CLASS(TNxEditMargins, TPersistent)
 public:
  explicit TNxEditMargins(TNxCustomEdit* AOwner) : FOwner(AOwner) {}
  void Assign(const TObject* Source) override;
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer Right() const { return FRight; }
  void SetRight(Integer Value);

 private:
  TNxCustomEdit* FOwner = nullptr;
  Integer FLeft = 0;
  Integer FRight = 0;
};

using TNxPreviewDrawEvent = std::function<void(TObject* Sender, TRect PreviewRect)>;

// The small window at the editor's top-left corner that shows the glyph and the preview square.
class TNxEditInfo : public TCustomControl {
  FENWIC_CLASS(TNxEditInfo, TCustomControl)
 public:
  explicit TNxEditInfo(TNxCustomEdit* AOwner);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TNxCustomEdit* FOwner = nullptr;
};

class TNxCustomEdit : public TCustomEdit {
  FENWIC_CLASS(TNxCustomEdit, TCustomEdit)
 public:
  explicit TNxCustomEdit(TComponent* AOwner);
  ~TNxCustomEdit() override;

  bool Editing() const { return FEditing; }
  TNxEditInfo* EditInfo() const { return FEditInfo; }
  TNxEditMargins* EditMargins() const { return FEditMargins; }
  void SetEditMargins(TNxEditMargins* Value) { FEditMargins->Assign(Value); }
  bool EditorUpdating() const { return FEditorUpdating; }
  void SetEditorUpdating(bool Value) { FEditorUpdating = Value; }
  TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  bool InplaceEditor() const { return FInplaceEditor; }
  void SetInplaceEditor(bool Value) { FInplaceEditor = Value; }
  bool PreviewBorder() const { return FPreviewBorder; }
  void SetPreviewBorder(bool Value);
  bool ShowPreview() const { return FShowPreview; }
  void SetShowPreview(bool Value);
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  // Border styles of an edit: none or single.
  Integer EditBorderStyle() const { return BorderStyle(); }
  void SetEditBorderStyle(Integer Value) { SetBorderStyle(static_cast<TBorderStyle>(Value)); }

  TNxPreviewDrawEvent OnCustomPreviewDraw;
  TNotifyEvent OnGlyphClick;

  // -- virtual operations in slot order
  // Empty text reads 0 (AsBoolean raises); a text that does not convert raises EConvertError.
  virtual bool GetAsBoolean();
  virtual TDateTime GetAsDateTime();
  virtual double GetAsFloat();
  virtual Integer GetAsInteger();
  virtual String GetAsString();
  virtual bool IsDefaultBackground() { return true; }
  virtual TRect GetPreviewRect();
  virtual void InfoMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {}
  virtual void DrawCustomBackground() {}
  virtual void DrawPreview(TCanvas* Canvas, const TRect& Rect);
  virtual void SetAsBoolean(bool Value);
  virtual void SetAsDateTime(TDateTime Value);
  virtual void SetAsFloat(double Value);
  virtual void SetAsInteger(Integer Value);
  virtual void SetAsString(const String& Value);
  virtual void AdjustMargins(Integer& Left, Integer& Right);
  virtual void ApplyEditing() {}
  virtual void BeginEditing() {}
  virtual bool CanDispatchKey(Word Key) { return true; }
  virtual void EndEditing() {}

  // The character reaches the edit as if typed: its key press, then the text at the caret.
  void PressKey(Char Key);
  void RefreshPreview();
  // The margins the window shows now (after AdjustMargins).
  Integer AppliedLeftMargin() const { return FAppliedLeft; }
  Integer AppliedRightMargin() const { return FAppliedRight; }
  // Applies the margins to the window again.
  void ApplyMargins();
  // Places the info window at the top-left corner, shown when there is a glyph or a preview.
  void PlaceEditInfo();
  void WMSize() override;
  void WMSetFocus() override;
  void WMKillFocus() override;

  // Tab only with WantTabs.
  Integer WMGetDlgCode() override;
  // Enabling or disabling repaints the info window too.
  void CMEnabledChanged() override;

  // The canvas over the editor's window while it paints; outside a paint one that only
  // measures text.
  TCanvas* Canvas() const { return FPaintCanvas ? FPaintCanvas : FCanvas; }
  // The band inside the border; the text stays clear of it.
  void SetBorderWidth(Integer Value);

 protected:
  TCanvas* FPaintCanvas = nullptr;

 private:
  TCanvas* FCanvas = nullptr;
  bool FEditing = false;
  TNxEditInfo* FEditInfo = nullptr;
  TNxEditMargins* FEditMargins = nullptr;
  bool FEditorUpdating = false;
  TBitmap* FGlyph = nullptr;
  bool FInplaceEditor = false;
  bool FPreviewBorder = true;
  bool FShowPreview = false;
  bool FWantTabs = false;
  bool FGlyphChanging = false;
  Integer FAppliedLeft = 0;
  Integer FAppliedRight = 0;
};

// The editor that text and virtual columns name: the caret goes after the last character when
// editing begins.
class TNxEdit : public TNxCustomEdit {
  FENWIC_CLASS(TNxEdit, TNxCustomEdit)
 public:
  explicit TNxEdit(TComponent* AOwner) : TNxCustomEdit(AOwner) {}
  void SetAsString(const String& Value) override;
  void BeginEditing() override;
  // Over the strip left of the text (to 2 pixels past the info window) the cursor is
  // crReversedArrow and a press selects all text.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WMSize() override;
  void CMFontChanged() override;
  // The border-width band in the editor's colour over the toolkit's paint, then the custom
  // background when the background is not the default one.
  void PaintAfterEdit(TCanvas* Canvas) override;
  // With themes and a single border the frame is the theme service's edit frame.
  void WMNCPaint(TCanvas* Canvas) override;
  void CMTextChanged() override;
  // Runs after every text change; does nothing here.
  virtual void TextChanged() {}

 private:
  bool InSelectStrip(Integer X) const;
};

// The cursor over the strip left of the text.
constexpr TCursor crReversedArrow = 1000;
