/*
 * Declares two button controls whose picture comes from a bitmap they hold or from an image list
 * they point to. TSpeedButton paints itself: most setters store a value and call Invalidate, so
 * the change shows at the next Paint, while the overridden mouse handlers and Click feed the
 * pressed, hot and down flags that make up its look. TBitBtn builds on the standard button
 * instead, and its glyph count reaches the screen through UpdateIcon.
 */
#pragma once
// Speed buttons (flat, grouped, down) and bitmap buttons with glyphs from image lists or
// bitmaps.
#include <memory>

#include "platform/ui/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TSpeedButton : public TGraphicControl {
  FENWIC_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  // Buttons of one parent with the same non-zero GroupIndex act as a group: pressing one
  // releases the others; AllowAllUp lets the last one be released.
  Integer GroupIndex() const { return FGroupIndex; }
  // Stores the number and nothing more: the down state and the other buttons of the group stay as
  // they are, so regrouping a pressed button leaves it pressed.
  void SetGroupIndex(Integer V) { FGroupIndex = V; }
  bool Down() const { return FDown; }
  void SetDown(bool V);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool V) { FAllowAllUp = V; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool V) { FFlat = V; Invalidate(); }
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* V);
  Integer NumGlyphs() const { return FNumGlyphs; }
  // The count is held between 1 and 4: 0 is stored as 1 and 9 as 4, so a width divided by it can't
  // divide by zero.
  void SetNumGlyphs(Integer V) { FNumGlyphs = std::max(1, std::min(4, V)); Invalidate(); }
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V) { FImages = V; Invalidate(); }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V) { FImageIndex = V; Invalidate(); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout V) { FLayout = V; Invalidate(); }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer V) { FMargin = V; Invalidate(); }
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer V) { FSpacing = V; Invalidate(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V) { FTransparent = V; Invalidate(); }
  TButtonState State() const { return FState; }
  void Paint() override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  Integer FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FFlat = false;
  bool FTransparent = true;
  bool FMouseInControl = false;
  bool FPressed = false;
  // Held by the button and freed with it; Glyph() lends the bare pointer, which is good no longer
  // than this member keeps the bitmap.
  std::unique_ptr<TBitmap> FGlyph;
  Integer FNumGlyphs = 1;
  TImageList* FImages = nullptr;
  // Image indexes start at 0, so -1 stands for no image.
  Integer FImageIndex = -1;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1;
  Integer FSpacing = 4;
  TButtonState FState = bsUp;
};

class TBitBtn : public TButton {
  FENWIC_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* V);
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  // A kind sets the caption, modal result, default/cancel flags of the standard buttons.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind V);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout V);
  Integer NumGlyphs() const { return FNumGlyphs; }
  // The field is set first because UpdateIcon takes no arguments and can learn the new count only
  // from there.
  void SetNumGlyphs(Integer V) { FNumGlyphs = V; UpdateIcon(); }

 protected:
  void UpdateIcon();
  std::unique_ptr<TBitmap> FGlyph;
  TImageList* FImages = nullptr;
  Integer FImageIndex = -1;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FNumGlyphs = 1;
};
