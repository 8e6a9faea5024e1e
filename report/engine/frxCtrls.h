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

// ---------------------------------------------------------------------------------------
// Combo boxes of the report library

#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// C1 mixed into C2 with C1's share W: percent below 100, per mille from 100 on. System
// colours are resolved first; each channel is rounded and kept to 8 bits.
TColor MixColors(TColor C1, TColor C2, Integer W);

// The flat combo box: an editable, owner-drawn combo whose frame and button are painted
// flat, "hot" while the mouse is over it, the edit has the focus or the list is open.
class TfrxCustomComboBox : public TCustomComboBox {
  FENWIC_CLASS(TfrxCustomComboBox, TCustomComboBox)
 public:
  explicit TfrxCustomComboBox(TComponent* AOwner);

  Integer ListWidth() const { return FListWidth; }
  void SetListWidth(Integer Value) { FListWidth = Value; }
  bool ReadOnly() const { return FReadOnly; }
  // Applied to the edit part at once (and again whenever the window is made).
  void SetReadOnly(bool Value);
  bool UpDropdown() const { return FUpDropdown; }
  Integer ButtonWidth() const { return FButtonWidth; }
  Integer EditOffset() const { return FEditOffset; }
  bool MouseInControl() const { return msMouseInControl; }

  // The edit part: (EditOffset + 3, 3), Width - ButtonWidth - EditOffset - 8 by Height - 6.
  TRect EditRect() const;
  // The button: (Width - ButtonWidth - 3, 1, Width - 1, Height - 1).
  TRect ButtonRect() const;
  // Hot: at design time, dropped down, the edit focused or the mouse over the control.
  bool IsHot() const;
  // The flat look for the control's size: frame, button, separator and arrow (the picture
  // area left of the edit through PaintEditPicture first when enabled).
  void PaintFlat(TCanvas* Canvas, bool Hot, bool Dropped);
  // The list's size and direction when it opens now: ListWidth (or the control's width) by
  // ItemHeight x min(DropDownCount, item count) + 2; up when the list would pass the
  // screen's bottom.
  void GetListPlacement(Integer& AWidth, Integer& AHeight, bool& Up);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void KeyPress(Char& Key) override;
  void CMEnabledChanged() override;
  void CMFontChanged() override;
  void DropDown() override;
  void CloseUp() override;

 protected:
  // Fills Rect with the window colour when there is a picture area.
  virtual void PaintEditPicture(TCanvas* Canvas, Integer Index, const TRect& Rect);
  virtual void ListHighlighted(Integer Index) {}
  // Connects the window's paint, mouse, focus and list notifications (also after a change
  // of the font, which makes the window anew).
  void HookWindow();
  void PlaceEdit();
  void UpdateItemHeight();

  bool FUpDropdown = false;
  Integer FButtonWidth = 11;
  bool msMouseInControl = false;
  bool FSolidBorder = false;
  bool FReadOnly = false;
  Integer FEditOffset = 0;
  Integer FListWidth = 0;
  bool FListOpen = false;
};

class TfrxComboBox : public TfrxCustomComboBox {
  FENWIC_CLASS(TfrxComboBox, TfrxCustomComboBox)
 public:
  explicit TfrxComboBox(TComponent* AOwner) : TfrxCustomComboBox(AOwner) {}
};

// The 200 x 50 sample shown beside an open font list: the font name in that font, size 18.
class TfrxFontPreview : public TCustomControl {
  FENWIC_CLASS(TfrxFontPreview, TCustomControl)
 public:
  explicit TfrxFontPreview(TComponent* AOwner);
  TPanel* Panel() const { return FPanel; }

 private:
  TPanel* FPanel = nullptr;
};

// The font box: the screen's font families, headed by up to five recently used fonts that
// are kept in the registry store under MRURegKey ("Font0".."Font4", "FontType0".."FontType4").
// Each entry's object is its font type flags (1 bitmap, 2 device, 4 outline).
class TfrxFontComboBox : public TfrxCustomComboBox {
  FENWIC_CLASS(TfrxFontComboBox, TfrxCustomComboBox)
 public:
  explicit TfrxFontComboBox(TComponent* AOwner);
  ~TfrxFontComboBox() override;

  // Fills the list (sorted families; the recent fonts at the top when ShowMRU).
  virtual void PopulateList();
  const String& MRURegKey() const { return FRegKey; }
  // An empty value selects the default key.
  void SetMRURegKey(const String& Value);
  bool ShowMRU() const { return FShowMRU; }
  void SetShowMRU(bool Value) { FShowMRU = Value; }
  // Index of the last recent font at the top of the list, -1 when none.
  Integer Numused() const { return Numused_; }
  TfrxFontPreview* FontPreview() const { return frFontViewForm; }
  // The type flags of entry Index (0 when there is none).
  Integer FontType(Integer Index) const;
  // The pictures of the type flags (nil when the resource is missing).
  TBitmap* TrueTypeBMP() const { return FTrueTypeBMP.get(); }
  TBitmap* DeviceBMP() const { return FDeviceBMP.get(); }
  // Moves the selected font to the head of the recent fonts and writes the five slots.
  void UpdateMRU();
  // Where the sample window goes for the combo's screen rectangle.
  TPoint SampleWindowPos(const TRect& ComboScreen, bool Up) const;
  // The list closed: hides the sample window and updates the recent fonts.
  void CloseUp() override;
  void DropDown() override;
  void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
  void Click() override;
  void Loaded() override;
  void CMFontChanged() override;
  // A system font change fills the list again.
  void FontsChanged();

  TNotifyEvent OnClick;
  TNotifyEvent GetOnClick() const { return OnClick; }

 protected:
  void PaintEditPicture(TCanvas* Canvas, Integer Index, const TRect& Rect) override;
  void ListHighlighted(Integer Index) override;

 private:
  void Repopulate();
  TBitmap* PictureOf(Integer FontType) const;

  TfrxFontPreview* frFontViewForm = nullptr;
  String FRegKey;
  std::unique_ptr<TBitmap> FTrueTypeBMP;
  std::unique_ptr<TBitmap> FDeviceBMP;
  bool FUpdate = false;
  bool FShowMRU = true;
  Integer Numused_ = -1;
};

// An edit with a button on its right: the button's click first focuses the edit, Enter and
// Escape reach the form's default and cancel buttons before the edit, Alt+Down presses the
// button.
class TfrxComboEdit : public TCustomComboBox {
  FENWIC_CLASS(TfrxComboEdit, TCustomComboBox)
 public:
  explicit TfrxComboEdit(TComponent* AOwner);

  TBitmap* Glyph() const { return FButton->Glyph(); }
  void SetGlyph(TBitmap* Value) { FButton->SetGlyph(Value); }
  bool ButtonEnabled() const { return FButtonEnabled; }
  void SetButtonEnabled(bool Value);
  String ButtonHint() const { return FButton->Hint(); }
  void SetButtonHint(const String& Value) { FButton->SetHint(Value); }
  TPanel* Panel() const { return FPanel; }
  TSpeedButton* Button() const { return FButton; }
  TNotifyEvent OnButtonClick;

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void CMEnabledChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  void ButtonClick(TObject* Sender);
  TPanel* FPanel = nullptr;
  TSpeedButton* FButton = nullptr;
  bool FButtonEnabled = true;
};
