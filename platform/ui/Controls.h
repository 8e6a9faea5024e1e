#pragma once
// Controls: the base classes of every window element.
//
// TControl       position, size, alignment, anchors, visibility, colour, font, hint, cursor,
//                pop-up menu, caption, mouse events.
// TWinControl    a control that can hold child controls, take the focus and receive keys.
// TGraphicControl a control without focus that paints itself with a TCanvas (labels, shapes).
// TCustomControl a focusable control that paints itself with a TCanvas (grids, previews).
//
// Every control lives on a widget of the toolkit, created by the concrete class; no toolkit
// type appears here. Window messages of the platform are virtual methods named after the
// message (WMSize, WMSetFocus, WMHScroll, CMMouseLeave, WMGetDlgCode ...): a descendant
// overrides them and calls the inherited one for the default handling. Actions of the user
// and the equivalent programmatic calls take the same path.
//
// Events are std::function members that do nothing when unset. Handlers run on the
// user-interface thread; an exception escaping a handler that the event loop called goes to
// Application->HandleException and the loop goes on.
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/DrawingTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/UITypes.h"

class TControl;
class TWinControl;
class TPopupMenu;
class TCustomForm;
class TCustomAction;
class TDockManager;
class TDragDockObject;
struct TWidgetBridge;  // the toolkit side of a control (private)

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
inline const TAnchors AnchorsTopLeft = {akLeft, akTop};
enum TLeftRight { lrLeft = 0, lrRight = 1 };
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// Reflection descriptors of the control enumerations that controls and grids publish.
FENWIC_ENUM_INFO(TAnchorKind, akLeft, akTop, akRight, akBottom);
FENWIC_TYPEINFO_OF(TAnchors, NewSetType(u"TAnchors", TypeInfo<TAnchorKind>()));
FENWIC_ENUM_INFO(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly);
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
  scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragKind { dkDrag, dkDock };
// How the input method serves a control: imDisable turns it off; imClose keeps it available
// but asks it to start in direct (Latin) input without prediction; imOpen clears that request;
// imDontCare leaves the toolkit's default.
enum TImeMode { imDisable, imClose, imOpen, imDontCare };
// How a tool bar or a control bar paints its background: its Color, or a linear gradient
// from GradientStartColor at the top to GradientEndColor at the bottom.
enum class TTBDrawingStyle : Byte { dsNormal, dsGradient };
using TBandDrawingStyle = TTBDrawingStyle;
enum TMouseActivate { maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat };

// Control style and state flags (what the framework keeps per control).
enum TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
  csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
  csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
  csNeedsBorderPaint, csParentBackground, csPannable
};
using TControlStyle = TSet<TControlStyleItem>;
enum TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
  csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateItem>;

// Answers of WMGetDlgCode: which keys a focused control wants to receive itself.
constexpr Integer DLGC_WANTARROWS = 0x0001;
constexpr Integer DLGC_WANTTAB = 0x0002;
constexpr Integer DLGC_WANTALLKEYS = 0x0004;
constexpr Integer DLGC_WANTMESSAGE = 0x0004;
constexpr Integer DLGC_HASSETSEL = 0x0008;
constexpr Integer DLGC_DEFPUSHBUTTON = 0x0010;
constexpr Integer DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr Integer DLGC_RADIOBUTTON = 0x0040;
constexpr Integer DLGC_WANTCHARS = 0x0080;
constexpr Integer DLGC_STATIC = 0x0100;
constexpr Integer DLGC_BUTTON = 0x2000;

// Scroll-bar identifiers of the window scroll-bar calls.
constexpr Integer SB_HORZ = 0;
constexpr Integer SB_VERT = 1;
constexpr Integer SB_BOTH = 3;

// Mouse wheel: one notch.
constexpr Integer WHEEL_DELTA = 120;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent =
    std::function<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
// Docking drags: the dragged control's OnStartDock (with the drag's object) and
// OnEndDock (Target: the site it docked into, nullptr when it floats or the drag was cancelled),
// and a dock site's OnDockOver (Accept comes in as the site's own answer).
class TDragDockObject;
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject* DragObject)>;
using TDockOverEvent = std::function<void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y,
                                          TDragState State, bool& Accept)>;

// The state of one window scroll bar (SetScrollInfo / GetScrollInfo).
struct TScrollInfo {
  Integer Min = 0;
  Integer Max = 0;
  Integer Page = 0;
  Integer Pos = 0;
  Integer TrackPos = 0;   // position while the thumb is dragged
};

// Distances kept by anchors (set whenever the bounds are set by the program or the user).
struct TAnchorRules {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;  // distances to the parent's edges
  Integer Width = 0, Height = 0;
  Integer ParentWidth = 0, ParentHeight = 0;
  bool Valid = false;
};

class TSizeConstraints : public TPersistent {
  FENWIC_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
  Integer MaxHeight() const { return FMaxHeight; }
  Integer MaxWidth() const { return FMaxWidth; }
  Integer MinHeight() const { return FMinHeight; }
  Integer MinWidth() const { return FMinWidth; }
  void SetMaxHeight(Integer V);
  void SetMaxWidth(Integer V);
  void SetMinHeight(Integer V);
  void SetMinWidth(Integer V);
  TNotifyEvent OnChange;

 private:
  TControl* FControl;
  Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// -------------------------------------------------------------------------------------------
// TControl
// -------------------------------------------------------------------------------------------
// The largest width or height a control's window can take.
constexpr Integer MaxControlExtent = 16777215;

class TControl : public TComponent {
  FENWIC_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // --- parent and geometry ---
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetLeft(Integer V) { SetBounds(V, FTop, FWidth, FHeight); }
  void SetTop(Integer V) { SetBounds(FLeft, V, FWidth, FHeight); }
  void SetWidth(Integer V) { SetBounds(FLeft, FTop, V, FHeight); }
  void SetHeight(Integer V) { SetBounds(FLeft, FTop, FWidth, V); }
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  // Sets position and size at once; records the anchor distances.
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  // The client area in client coordinates (0, 0, ClientWidth, ClientHeight).
  virtual TRect ClientRect() const;
  Integer ClientWidth() const { return ClientRect().Right; }
  Integer ClientHeight() const { return ClientRect().Bottom; }
  void SetClientWidth(Integer V);
  void SetClientHeight(Integer V);
  // The offset of the client area inside the control's bounds (non-client margins).
  virtual TPoint ClientOrigin() const;  // client (0,0) in screen coordinates
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;
  // Converts between this control's client coordinates and its parent's.
  TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr) const;
  TPoint ParentToClient(const TPoint& P, TWinControl* AParent = nullptr) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign V);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors V);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }

  // --- appearance ---
  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible with every parent up to a top-level window visible.
  bool IsVisible() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool V);
  TColor Color() const { return FColor; }
  void SetColor(TColor V);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool V);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* V);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool V);
  String Hint() const { return FHint; }
  void SetHint(const String& V) { FHint = V; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool V);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool V);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor V);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* V);
  // Caption and Text are the same string (the window text).
  String Caption() const { return GetText(); }
  void SetCaption(const String& V) { SetText(V); }
  String Text() const { return GetText(); }
  void SetText(const String& V);
  Integer GetTextLen() const { return static_cast<Integer>(GetText().size()); }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode V) { FBiDiMode = V; }
  bool UseRightToLeftAlignment() const { return FBiDiMode != bdLeftToRight; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode V) { FDragMode = V; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor V) { FDragCursor = V; }
  TCustomAction* Action() const { return FAction; }
  void SetAction(TCustomAction* V);
  // The window text as stored (virtual so that controls with a native text read it there).
  virtual String GetText() const { return FText; }
  // Whether the window text is V (controls with a native text compare it there, without a
  // copy; a subclass that reads its text otherwise in GetText overrides this as well).
  virtual bool TextIs(const String& V) const { return GetText() == V; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  // csPannable makes the window take touch input (see WMGesturePan).
  void SetControlStyle(TControlStyle V);
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState V) { FControlState = V; }

  // --- painting ---
  virtual void Invalidate();
  // Repaints now (Invalidate + Update).
  virtual void Repaint();
  void Refresh() { Repaint(); }
  // Processes a pending repaint of this control now.
  virtual void Update();
  void BringToFront();
  void SendToBack();

  // --- mouse ---
  bool MouseCapture() const;
  void SetMouseCapture(bool V);
  // Simulates a click as the user's click does (used by keyboard shortcuts and tests).
  virtual void Click();
  // Paints the control (with its children) into Canvas with its top-left corner at (X, Y),
  // also when it is not shown on the screen.
  void PaintTo(TCanvas* Canvas, Integer X, Integer Y);
  // Drag and drop (a simple in-process implementation).
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;

  // --- docking (see platform/ui/Docking.h) ---
  // dkDock: BeginDrag and dragging the control's grabber dock it or float it.
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind V) { FDragKind = V; }
  // The dock site holding the control, or its floating tool window while it floats.
  TWinControl* HostDockSite() const { return FHostDockSite; }
  // In a floating tool window of its own; a form floats while it is a window of its own.
  bool Floating() const;
  // Moves the control into a floating tool window whose client area is ScreenRect (a form
  // becomes a window of its own with the bounds ScreenRect). False when the dock site it
  // leaves refuses to let it go.
  bool ManualFloat(const TRect& ScreenRect);
  // Docks the control into NewDockSite through the site's DockDrop (nullptr floats it where
  // it is); DropControl and ControlSide say where beside an already docked client. Answers
  // whether the control is docked there afterwards.
  bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);

  // --- the toolkit side ---
  TWidgetBridge* Bridge() const { return FBridge; }
  bool HasWidget() const { return FBridge != nullptr; }
  // The form this control lies on (nullptr when not on a form).
  TCustomForm* GetParentForm() const;
  bool IsDestroying() const { return FDestroying; }

  // Events.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TContextPopupEvent OnContextPopup;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;

  // --- message methods (the default handling; override and call the inherited one) ---
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void DblClick();
  // Wheel: OnMouseWheel, then DoMouseWheelDown/Up; answers whether it was handled.
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  // A finger panning over a control with csPannable: Begin on the first event of a gesture,
  // Location in client coordinates; answers whether the control handled it.
  virtual bool WMGesturePan(bool Begin, TPoint Location) { return false; }
  virtual void CMMouseEnter();
  virtual void CMMouseLeave();
  virtual void CMEnabledChanged();
  virtual void CMVisibleChanged();
  virtual void CMColorChanged();
  virtual void CMFontChanged();
  virtual void CMParentFontChanged();
  virtual void CMParentColorChanged();
  virtual void CMTextChanged();
  virtual void CMHintShow(String& HintText, bool& Cancel) {}
  virtual void WMCancelMode() {}
  virtual void WMContextMenu(TPoint ScreenPos);
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  virtual void Resize();
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  virtual void DoStartDrag(TObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  // A docking drag of this control begins / ends (after the drop or the cancel).
  virtual void DoStartDock(TDragDockObject* DragObject);
  virtual void DoEndDock(TObject* Target, Integer X, Integer Y);
  // Called when an action linked to the control changed.
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Moves the widget to the stored bounds (after SetBounds, parent changes).
  virtual void UpdateWidgetGeometry();
  // Applies colour and font to the widget.
  virtual void UpdateWidgetAppearance();
  // Called when the window text changed from the program.
  virtual void SetTextInWidget(const String& Value) {}
  void DoAnchorResize(Integer ParentWidth, Integer ParentHeight);
  void UpdateAnchorRules();

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors = {akLeft, akTop};
  TAnchorRules FAnchorRules;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  String FText;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
  TCustomAction* FAction = nullptr;
  TDragKind FDragKind = dkDrag;
  TWinControl* FHostDockSite = nullptr;
  TControlStyle FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  std::unique_ptr<TSizeConstraints> FConstraints;
  TWidgetBridge* FBridge = nullptr;
  bool FDestroying = false;
  bool FAligning = false;

  friend class TWinControl;
  friend struct TWidgetBridge;
  friend struct TControlAccess;
  friend struct TDockingAccess;
};

// -------------------------------------------------------------------------------------------
// TWinControl
// -------------------------------------------------------------------------------------------
class TWinControl : public TControl {
  FENWIC_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // --- children ---
  Integer ControlCount() const { return static_cast<Integer>(FControls.size()); }
  TControl* Controls(Integer Index) const;
  bool ContainsControl(const TControl* Control) const;
  // The child control (any depth when AllLevels) at a client point, or nullptr.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllLevels = false) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Lays out the aligned children again.
  void Realign();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  // The area the aligned children share (the client rectangle less padding).
  virtual void AdjustClientRect(TRect& Rect) const;

  // --- focus and keys ---
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool V);
  Integer TabOrder() const;
  void SetTabOrder(Integer V);
  // The children with a tab stop in tab order (nested containers included).
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // The next control in tab order after CurControl (or before with !GoForward).
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  void SelectFirst();
  // Moves the focus to the next control in tab order.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // --- window ---
  bool HandleAllocated() const { return HasWidget(); }
  void HandleNeeded() {}
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool V) { FDoubleBuffered = V; }
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool V) { FParentBackground = V; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer V);
  TRect Padding() const { return FPadding; }
  void SetPadding(const TRect& V);
  // Invalidates a rectangle of the client area (nullptr: all).
  void InvalidateRect(const TRect* R);
  // Scrolls the pixels of the client area inside Clip (or all of it) by (DX, DY) and
  // invalidates the uncovered part.
  void ScrollWindow(Integer DX, Integer DY, const TRect* Clip = nullptr);
  // Queues a call on the event loop with this control as target; dropped when the control
  // is destroyed first (the stand-in for posting a message to oneself).
  void PostCall(std::function<void()> Call);
  // Sends a key to this control as if typed (key down, key press for characters, key up).
  void SendKey(Word Key, TShiftState Shift = {});

  // --- window scroll bars (custom controls) ---
  // Range, page and position; with DisableNoScroll the bar is disabled instead of hidden
  // when there is nothing to scroll.
  void SetScrollInfo(Integer Bar, const TScrollInfo& Info, bool DisableNoScroll, bool Redraw = true);
  TScrollInfo GetScrollInfo(Integer Bar) const;
  Integer GetScrollPos(Integer Bar) const { return GetScrollInfo(Bar).Pos; }
  void ShowScrollBar(Integer Bar, bool Show);
  void EnableScrollBar(Integer Bar, bool Enable);
  bool ScrollBarVisible(Integer Bar) const;
  // Shapes the control's window: only the region's pixels (control coordinates) show and
  // take mouse input; nullptr makes it rectangular again.
  void SetWindowRegion(const TRegion* Region);
  // Window timers: WMTimer(Id) every Interval ms until KillTimer.
  void SetTimer(Integer Id, Integer Interval);
  void KillTimer(Integer Id);

  // --- docking (see platform/ui/Docking.h) ---
  // A dock site takes docked controls; with UseDockManager its dock manager stacks them.
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool V);
  bool UseDockManager() const { return FUseDockManager; }
  void SetUseDockManager(bool V);
  Integer DockClientCount() const { return static_cast<Integer>(FDockClients.size()); }
  TControl* DockClients(Integer Index) const;
  Integer VisibleDockClientCount() const;
  // The dock manager (nullptr unless DockSite and UseDockManager).
  TDockManager* DockManager() const { return FDockManager; }
  // A docking drag over the site (X, Y client coordinates); Accept comes in true. The default
  // lets the dock manager place Source's DockRect, then asks OnDockOver; overrides call it
  // (or OnDockOver themselves) so that the event has the last word.
  virtual void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  // Docks Source's control here (ManualDock and a drop both come here).
  virtual void DockDrop(TDragDockObject* Source, Integer X, Integer Y);
  // Client is about to leave for NewTarget (nullptr: it floats); false keeps it here.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
  // The control a saved dock layout names: the application-wide component of that name.
  virtual void ReloadDockedControl(const String& AControlName, TControl*& AControl);
  // A child's bounds were set other than by this control's alignment; a child was inserted
  // or removed; a child was shown or hidden. Layouts that follow their children (control
  // bars, auto-size, dock sites, floating tool windows) override them.
  virtual void ControlBoundsChanged(TControl* Child);
  virtual void ControlListChanged(TControl* Child, bool Inserted);
  virtual void ControlVisibleChanged(TControl* Child);

  // Events.
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  // A docking drag over this dock site (see DockOver).
  TDockOverEvent OnDockOver;

  // --- message methods ---
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void WMSetFocus();
  virtual void WMKillFocus();
  virtual void WMSize();
  // The control's window moved within its parent (or on the screen); called after the move.
  virtual void WMMove() {}
  virtual void WMHScroll(TScrollCode Code, Integer Pos);
  virtual void WMVScroll(TScrollCode Code, Integer Pos);
  virtual void WMTimer(Integer Id) {}
  // Which keys the control handles itself when focused (DLGC_* flags).
  virtual Integer WMGetDlgCode();
  // Whether a click takes the focus to the control when it is a tab stop (a tool bar's click
  // presses a button and leaves the focus where it was).
  virtual bool FocusedByClick() const { return true; }
  // A dialog key (Tab, Enter, Esc, arrows the control did not want) offered to the control and
  // its parents; answer true when handled.
  virtual bool CMDialogKey(Word Key, TShiftState Shift);
  // A key of a child control, offered to its parents first; answer true when handled.
  virtual bool CMChildKey(Word& Key, TShiftState Shift, TWinControl* Sender);
  virtual void WMActivateApp(bool Active) {}
  virtual void CMSysColorChange() {}
  // Paints the control's own border (non-client margins) after the client paint.
  virtual void WMNCPaint(TCanvas* Canvas) {}
  // Input-method composition for custom controls that ask for it: a composition starts, its
  // current text changes (Cursor: the composition cursor within Text), and the final text
  // arrives, which ends it. ImeCaretRect (client coordinates) is where the candidate window
  // is placed.
  bool InputMethodEnabled() const { return FInputMethodEnabled; }
  void SetInputMethodEnabled(bool V);
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode V);
  virtual void WMImeStartComposition() {}
  virtual void WMImeComposition(const String& Text, Integer Cursor) {}
  virtual void WMImeCommit(const String& Text) {}
  virtual TRect ImeCaretRect() { return TRect{0, 0, 0, 0}; }

 protected:
  virtual void CreateWnd() {}
  void UpdateWidgetGeometry() override;

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  bool FInputMethodEnabled = false;
  TImeMode FImeMode = imDontCare;
  bool FDoubleBuffered = false;
  bool FParentBackground = true;
  Integer FBorderWidth = 0;
  TRect FPadding{};
  Integer FAlignLevel = 0;
  bool FDockSite = false;
  bool FUseDockManager = false;
  std::vector<TControl*> FDockClients;
  TDockManager* FDockManager = nullptr;

  friend class TControl;
  friend struct TWidgetBridge;
  friend class TPageControl;
  friend class TTabSheet;
  friend struct TDockingAccess;
};

// -------------------------------------------------------------------------------------------
// TGraphicControl and TCustomControl: controls that paint themselves through a TCanvas.
// The canvas draws into the control's back buffer; Paint runs for the invalidated parts
// (the canvas clip is the update rectangle), and drawing outside Paint shows at the next
// pass of the event loop.
// -------------------------------------------------------------------------------------------
class TGraphicControl : public TControl {
  FENWIC_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const;
  virtual void Paint() {}
};

class TCustomControl : public TWinControl {
  FENWIC_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const;
  virtual void Paint() {}
  // The client area excludes the window scroll bars.
  TRect ClientRect() const override;
  // Called before Paint for the update rectangle; answers true when it erased the
  // background itself (the default fills it with Color).
  virtual bool WMEraseBkgnd(TCanvas* Canvas, const TRect& R);
  // Called when the client area was scrolled by ScrollWindow (before the uncovered part
  // is painted).
  virtual void WMScrolled(Integer DX, Integer DY) {}
  // Non-client margins (a border the control draws itself): the client area, its
  // coordinates and its scroll bars lie inside them; WMNCPaint then paints the whole control
  // (canvas origin at the control's top-left corner) around the client area.
  TRect NonClientMargins() const { return FNCMargins; }
  void SetNonClientMargins(const TRect& Margins);
  TPoint ClientOrigin() const override;
  // With True the back buffer holds only the visible part of the client area (clipped by the
  // ancestors' client areas) and what scrolling or moving exposes is painted when it shows;
  // for controls far larger than any screen. The canvas then maps client coordinates onto
  // the buffer through its viewport origin, which Paint must leave alone.
  bool PartialBackBuffer() const;
  void SetPartialBackBuffer(bool Value);
  // The client rectangle the back buffer holds now (empty while there is none).
  TRect BackBufferRect() const;

 protected:
  TRect FNCMargins{};
  void UpdateWidgetGeometry() override;
};

// A control's canvas outside TGraphicControl/TCustomControl (e.g. a form's Canvas).
class TControlCanvas;

// Finds the control under a screen point (nullptr: none of ours).
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The in-process drag's leave notice: NoteDragTarget records the control the drag is over;
// LeaveDragTarget tells the recorded one dsDragLeave (source Source, at (0, 0)) unless it is
// Next, and forgets it.
void NoteDragTarget(TControl* Target);
void LeaveDragTarget(TObject* Source, TControl* Next);
// The control that has the keyboard focus, or nullptr.
TWinControl* FindControlWithFocus();
// The mouse position in screen coordinates.
TPoint Mouse_CursorPos();
void Mouse_SetCursorPos(const TPoint& P);
// Key state of the modifiers now (for code that asks outside an event).
TShiftState KeyboardStateToShiftState();
// Whether the control on which the mouse was pressed is still under the mouse.
bool GetKeyStatePressed(Word Key);
