#pragma once
// Controls of the report library. TfrxScrollWin: the scrolling base control of the preview's
// workspaces and the designer's code editor. It keeps a range, a page and a position per
// direction on the window's own scroll bars; positions are clamped to range - page, then to
// 0; the scroll codes move by SmallChange (lines) and LargeChange (pages).
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

class TfrxScrollWin : public TCustomControl {
  FENWIC_CLASS(TfrxScrollWin, TCustomControl)
 public:
  explicit TfrxScrollWin(TComponent* AOwner);

  // Kept for the designer and scripts; the frame is drawn by BorderStyle alone.
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value) { FBevelKind = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  Integer HorzPage() const { return FHorzPage; }
  void SetHorzPage(Integer Value);
  Integer HorzPosition() const { return FHorzPosition; }
  void SetHorzPosition(Integer Value);
  Integer HorzRange() const { return FHorzRange; }
  void SetHorzRange(Integer Value);
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer VertPage() const { return FVertPage; }
  void SetVertPage(Integer Value);
  Integer VertPosition() const { return FVertPosition; }
  void SetVertPosition(Integer Value);
  Integer VertRange() const { return FVertRange; }
  void SetVertRange(Integer Value);

  // Called after a position changed; nothing here.
  virtual void HorzPositionChanged() {}
  virtual void VertPositionChanged() {}

  void Paint() override;
  // Arrow keys, tab and all other keys.
  Integer WMGetDlgCode() override;
  void WMHScroll(TScrollCode Code, Integer Pos) override;
  void WMVScroll(TScrollCode Code, Integer Pos) override;
  // The background is painted by Paint.
  bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R) override { return true; }

 private:
  void UpdateBar(Integer Bar);
  Integer Clamp(Integer Value, Integer Range, Integer Page) const;

  TBevelKind FBevelKind = bkNone;
  TBorderStyle FBorderStyle = bsSingle;
  Integer FHorzPage = 0;
  Integer FHorzPosition = 0;
  Integer FHorzRange = 0;
  Integer FLargeChange = 10;
  Integer FSmallChange = 1;
  Integer FVertPage = 0;
  Integer FVertPosition = 0;
  Integer FVertRange = 0;
};
