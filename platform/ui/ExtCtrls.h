#pragma once
// Panels, bevels, shapes, images, paint boxes, timers, splitters and radio groups.
#include <memory>

#include "platform/ui/StdCtrls.h"

// Draws the platform's 3-D frame: the top-left edges in TopColor, the bottom-right in
// BottomColor; Rect shrinks by Width.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

// --- panel ----------------------------------------------------------------------------------

class TCustomPanel : public TCustomControl {
  FENWIC_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* AOwner);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut V) { FBevelInner = V; Realign(); Invalidate(); }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut V) { FBevelOuter = V; Realign(); Invalidate(); }
  Integer BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(Integer V) { FBevelWidth = V; Realign(); Invalidate(); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle V) { FBorderStyle = V; Realign(); Invalidate(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V) { FAlignment = V; Invalidate(); }
  TTextLayout VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TTextLayout V) { FVerticalAlignment = V; Invalidate(); }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool V) { FShowCaption = V; Invalidate(); }
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool V) { FFullRepaint = V; }
  void AdjustClientRect(TRect& Rect) const override;
  void Paint() override;
  // Auto-size: the panel follows its visible children; aligned left or right only its width,
  // top or bottom only its height. A dock site with a dock manager follows its docked
  // clients instead: no visible client makes it 0 wide (or high), the first one shown gives
  // it its own width (or height), a client resized by the program takes the site along.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  void ControlBoundsChanged(TControl* Child) override;
  void ControlListChanged(TControl* Child, bool Inserted) override;
  void ControlVisibleChanged(TControl* Child) override;
  // Applies auto-size now (nothing when AutoSize is off).
  virtual void AdjustSize();

 protected:
  bool FAutoSize = false;
  bool FAdjustingSize = false;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  Integer FBevelWidth = 1;
  TBorderStyle FBorderStyle = bsNone;
  TAlignment FAlignment = taCenter;
  TTextLayout FVerticalAlignment = tlCenter;
  bool FShowCaption = true;
  bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
  FENWIC_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// --- bevel, shape ---------------------------------------------------------------------------

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
  FENWIC_CLASS(TBevel, TGraphicControl)
 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape V) { FShape = V; Invalidate(); }
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle V) { FStyle = V; Invalidate(); }
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
  FENWIC_CLASS(TShape, TGraphicControl)
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType V) { FShape = V; Invalidate(); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* V) { FPen->Assign(V); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* V) { FBrush->Assign(V); }
  void Paint() override;

 private:
  TShapeType FShape = stRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

// --- image, paint box -----------------------------------------------------------------------

class TImage : public TGraphicControl {
  FENWIC_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* V) { FPicture->Assign(V); }
  // Draws on the picture's bitmap (making the picture a bitmap of the control's size when it
  // holds none).
  TCanvas* Canvas();
  bool Stretch() const { return FStretch; }
  void SetStretch(bool V) { FStretch = V; Invalidate(); }
  bool Proportional() const { return FProportional; }
  void SetProportional(bool V) { FProportional = V; Invalidate(); }
  bool Center() const { return FCenter; }
  void SetCenter(bool V) { FCenter = V; Invalidate(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  // The rectangle the picture is drawn into (client coordinates).
  TRect DestRect() const;
  void Paint() override;
  TNotifyEvent OnProgress;

 private:
  void PictureChanged(TObject*);
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false, FProportional = false, FCenter = false, FTransparent = false, FAutoSize = false;
};

class TPaintBox : public TGraphicControl {
  FENWIC_CLASS(TPaintBox, TGraphicControl)
 public:
  explicit TPaintBox(TComponent* AOwner);
  void Paint() override;
  TNotifyEvent OnPaint;
};

// --- timer ----------------------------------------------------------------------------------

// Calls OnTimer every Interval milliseconds while Enabled, on the user-interface thread.
class TTimer : public TComponent {
  FENWIC_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal V);
  TNotifyEvent OnTimer;
  // Sets OnTimer and restarts the timer.
  void SetOnTimer(TNotifyEvent V);
  virtual void Timer();

 private:
  void Update();
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  void* FTimer = nullptr;
};

// --- splitter -------------------------------------------------------------------------------

using TCanSplitEvent = std::function<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

// rsUpdate resizes while dragging; rsLine and rsPattern show an inverted guide line (solid or
// a halftone pattern) and resize on release; rsNone resizes on release without a guide.
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// Drags to resize the aligned control before it (same Align, just before the splitter).
class TSplitter : public TGraphicControl {
  FENWIC_CLASS(TSplitter, TGraphicControl)
 public:
  explicit TSplitter(TComponent* AOwner);
  ~TSplitter() override;
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer V) { FMinSize = V; }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle V) { FResizeStyle = V; }
  // Whether the guide line shows now (a drag with rsLine or rsPattern).
  bool GuideShowing() const;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The control the splitter resizes (nullptr: none).
  TControl* FindControl() const;
  TCanSplitEvent OnCanResize;
  TNotifyEvent OnMoved;

 private:
  // The size the drag asks for (MinSize, the parent's room and OnCanResize applied); false
  // when OnCanResize refuses.
  bool DragSize(Integer X, Integer Y, Integer& Size);
  void ApplySize(Integer Size);
  void ShowGuide(Integer Size);
  void HideGuide();
  Integer FMinSize = 30;
  TResizeStyle FResizeStyle = rsPattern;
  bool FDragging = false;
  TPoint FDownPos;
  Integer FStartSize = 0;
  Integer FNewSize = 0;
  std::unique_ptr<struct TSplitterGuide> FGuide;
};

// --- link label -----------------------------------------------------------------------------

// sltURL: the link had an href (or only text); sltID: it had an id.
enum TSysLinkType { sltURL, sltID };
using TSysLinkEvent = std::function<void(TObject* Sender, const String& Link, TSysLinkType LinkType)>;

// A caption with links written <a href="...">text</a> (or <a id="...">); the rest of the
// caption is plain text. Clicking a link calls OnLinkClick with its href (its id, or, with
// neither, its text).
class TLinkLabel : public TWinControl {
  FENWIC_CLASS(TLinkLabel, TWinControl)
 public:
  explicit TLinkLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment V);
  // The links of the caption in order (what OnLinkClick passes for each).
  Integer LinkCount() const { return static_cast<Integer>(FLinks.size()); }
  String Links(Integer Index) const;
  // Acts as if the user clicked link Index.
  void ClickLink(Integer Index);
  TSysLinkEvent OnLinkClick;

 protected:
  void SetTextInWidget(const String& Value) override;
  TAlignment FAlignment = taLeftJustify;

 private:
  struct TLink {
    String Link;
    TSysLinkType Type;
  };
  std::vector<TLink> FLinks;
};

// --- radio group ----------------------------------------------------------------------------

class TCustomRadioGroup : public TCustomGroupBox {
  FENWIC_CLASS(TCustomRadioGroup, TCustomGroupBox)
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* V) { FItems->Assign(V); }
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer V);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer V);
  // The radio button of item Index (nullptr for a bad index).
  TRadioButton* Buttons(Integer Index) const;
  void WMSize() override;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  std::unique_ptr<TStrings> FItems;
  std::vector<TRadioButton*> FButtons;
  Integer FItemIndex = -1;
  Integer FColumns = 1;
  bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  FENWIC_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

// --- edit with buttons ----------------------------------------------------------------------

class TButtonedEdit;

// One of the two buttons inside a TButtonedEdit: an image of the edit's image list for each
// state (normal, hot while the mouse is over it, pressed, disabled; -1: none), visibility,
// availability and a hint. A new button is hidden and enabled.
class TEditButton : public TPersistent {
  FENWIC_CLASS(TEditButton, TPersistent)
 public:
  TEditButton(TButtonedEdit* Edit, TLeftRight Kind);
  ~TEditButton() override;
  TButtonedEdit* Edit() const { return FEdit; }
  TLeftRight Kind() const { return FKind; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V);
  Integer HotImageIndex() const { return FHotImageIndex; }
  void SetHotImageIndex(Integer V);
  Integer PressedImageIndex() const { return FPressedImageIndex; }
  void SetPressedImageIndex(Integer V);
  Integer DisabledImageIndex() const { return FDisabledImageIndex; }
  void SetDisabledImageIndex(Integer V);
  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V);
  String Hint() const { return FHint; }
  void SetHint(const String& V);
  // The user's click on the button: raises the edit's click event of this button when the
  // button is visible and enabled.
  void Click();
  // The image index the button shows now (by its state).
  Integer CurrentImageIndex() const;

  // Internal: the toolkit side shows the images again.
  void UpdateButton();

 private:
  TButtonedEdit* FEdit;
  TLeftRight FKind;
  Integer FImageIndex = -1, FHotImageIndex = -1, FPressedImageIndex = -1, FDisabledImageIndex = -1;
  bool FVisible = false;
  bool FEnabled = true;
  String FHint;
  void* FAction = nullptr;  // the toolkit's action showing the button
};

// A one-line edit with a button at its left and one at its right edge.
class TButtonedEdit : public TCustomEdit {
  FENWIC_CLASS(TButtonedEdit, TCustomEdit)
 public:
  explicit TButtonedEdit(TComponent* AOwner);
  ~TButtonedEdit() override;
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* V);
  TEditButton* LeftButton() const { return FLeftButton.get(); }
  TEditButton* RightButton() const { return FRightButton.get(); }
  TNotifyEvent OnLeftButtonClick;
  TNotifyEvent OnRightButtonClick;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TImageList* FImages = nullptr;
  std::unique_ptr<TEditButton> FLeftButton;
  std::unique_ptr<TEditButton> FRightButton;
};
