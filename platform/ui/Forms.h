#pragma once
// Forms, the application object and the screen object.
//
// Application (TApplication) initialises the toolkit, creates forms, runs the event loop
// until the main form closes, and routes every exception that escapes an event handler to
// HandleException: OnException when set, else a message box with the application's title.
// Screen (TScreen) lists the forms and knows the active form and control, the cursors by id,
// the installed fonts, the screen size and the work area.
// TForm is a top-level window: Show, ShowModal (a nested event loop that ends when
// ModalResult becomes non-zero), Close with OnCloseQuery and OnClose and the close action.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/DialogService.h"

class TMainMenu;
class TMenuItem;
class TCustomForm;
class TForm;
class THintWindow;
class TApplication;
class TScreen;

// --- scrolling containers -------------------------------------------------------------------

class TScrollingWinControl;

// The scroll bar of a scrolling container (scroll box, form).
class TControlScrollBar : public TPersistent {
  FENWIC_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind);
  TScrollBarKind Kind() const { return FKind; }
  Integer Position() const;
  void SetPosition(Integer V);
  Integer Range() const { return FRange; }
  void SetRange(Integer V);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer V) { FIncrement = V; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool V) { FTracking = V; }
  // Pixels kept free beyond the farthest child when the range follows the children.
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer V);
  // Whether the bar shows now (visible and the range exceeds the client size).
  bool IsScrollBarVisible() const;

 private:
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  Integer FRange = 0;
  Integer FIncrement = 8;
  Integer FMargin = 0;
  bool FVisible = true;
  bool FTracking = false;
};

class TScrollingWinControl : public TWinControl {
  FENWIC_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool V);
  // Scrolls so that the control is visible.
  void ScrollInView(TControl* AControl);
  // Recomputes the scroll ranges from the children (AutoScroll).
  void UpdateScrollRanges();
  // With AutoScroll the ranges follow the children: moved, resized, added, removed, shown.
  void ControlBoundsChanged(TControl* Child) override;
  void ControlListChanged(TControl* Child, bool Inserted) override;
  void ControlVisibleChanged(TControl* Child) override;

 protected:
  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  bool FAutoScroll = true;
  friend class TControlScrollBar;
};

class TScrollBox : public TScrollingWinControl {
  FENWIC_CLASS(TScrollBox, TScrollingWinControl)
 public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle V);

 private:
  TBorderStyle FBorderStyle = bsSingle;
};

// --- forms ----------------------------------------------------------------------------------


enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;

// Where a point of a form's frame lies (WMNCHitTest), for a form that draws its own frame.
constexpr Integer HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
                  HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
                  HTBORDER = 18;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TObject* Sender, Word Key, TShiftState Shift, bool& Handled)>;

class TCustomForm : public TScrollingWinControl {
  FENWIC_CLASS(TCustomForm, TScrollingWinControl)
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Shows the form (non-modal) and brings it to the front.
  void Show();
  void Hide();
  // Shows the form modally: disables the other forms, runs a nested event loop until
  // ModalResult is non-zero and the close sequence accepts, hides the form and returns the
  // result. Raises EInvalidOperation "Cannot make a visible window modal" when the form is
  // already visible or disabled.
  virtual TModalResult ShowModal();
  // The close sequence: in a modal loop sets ModalResult to mrCancel; otherwise asks
  // CloseQuery, then OnClose with the default action and performs the action (the main form
  // closing terminates the application).
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the current event is handled.
  void Release();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult V);

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle V);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons V);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition V) { FPosition = V; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState V);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle V);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool V) { FKeyPreview = V; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* V);
  bool Active() const;
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* V);
  TFormState FormState() const { return FFormState; }
  TCanvas* Canvas() const;
  TBitmap* Icon() const;
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool V) { FAlphaBlend = V; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V) { FAutoSize = V; }
  // Pixels per inch the form was designed at (controls are not rescaled).
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer V) { FPixelsPerInch = V; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool V) { FScaled = V; }
  // The form's hint text (kept as a plain string the application can use).
  bool ShowInTaskBar() const { return true; }

  void BringToFront();
  void SetFocusedControl(TWinControl* Control);
  // Raises the form's own window; like BringToFront.
  void SetFocus() override;
  // Pop-up mode: the window is the toolkit's pop-up window (borderless, above the others,
  // closed by the toolkit on a click outside it). A click outside, another window's
  // activation, or a key that closes pop-ups end it: Deactivate runs once per showing and
  // the form is hidden unless Deactivate dealt with it.
  bool PopupMode() const { return FPopupMode; }
  void SetPopupMode(bool V);
  // The pop-up ended (the event bridge calls it); nothing after the first call per showing.
  void EndPopup();
  // The form's default button (Enter) and cancel button (Esc).
  TControl* DefaultButton() const;
  TControl* CancelButton() const;

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Invalidate() override;

  // Events.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  // Message methods.
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  // Keys are offered to the form before the focused control when KeyPreview is set.
  bool CMDialogKey(Word Key, TShiftState Shift) override;
  // Menu shortcuts and OnShortCut.
  virtual bool IsShortCut(Word Key, TShiftState Shift);
  // Runs after the form was constructed and its components created (OnCreate).
  virtual void DoCreate();
  void DoDestroy();
  // Internal: called when the window manager asks the form to close.
  void WMClose();
  // The user (the window manager) finished moving or resizing the window; called after every
  // such move or resize, never for a change the program made.
  virtual void WMExitSizeMove() {}
  // The window became enabled or disabled: by SetEnabled, or blocked and released again by
  // another window's modal loop.
  virtual void WMEnable(bool Enabled) {}

  // A form placed inside another control (SetParent with a control that is not a dock site)
  // keeps its border style's caption and frame, which it draws itself: Left, Top, Width and
  // Height stay its outer bounds, the client area lies inside the frame (ClientRect and client
  // coordinates exclude it, as for a top-level window), dragging the caption moves the form
  // and, with bsSizeable or bsSizeToolWin, dragging an edge or a corner resizes it (not below
  // Constraints nor below the frame itself); WMExitSizeMove runs once when the user lets go
  // after such a move or resize. Keys of its controls go through its own KeyPreview and
  // OnShortCut first. Taking the parent away again hides the form and makes it an ordinary
  // top-level window. A docked form (its parent a dock site), and a form with bsNone, draws
  // nothing.
  bool DrawsOwnFrame() const;
  // The part of the frame at (X, Y), relative to the form's outer top-left corner.
  virtual Integer WMNCHitTest(Integer X, Integer Y);
  // Paints the frame of a form that draws its own (canvas origin at the outer top-left).
  void WMNCPaint(TCanvas* Canvas) override;
  // Un-parenting a form that draws its own frame hides it and gives it its window back.
  void SetParent(TWinControl* AParent) override;
  // Enabling or disabling the form also runs WMEnable.
  void CMEnabledChanged() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMVisibleChanged() override;
  void UpdateWidgetGeometry() override;
  void UpdateWidgetAppearance() override;
  void SetTextInWidget(const String& Value) override;
  void PlaceOnScreen();
  void CloseModal();
  void EndModality();
  // The window's client size changed (the user or the window manager resized it).
  void WindowResized(Integer ClientW, Integer ClientH);
  // The window manager moved the window's client area to (X, Y) on the screen.
  void WindowMoved(Integer X, Integer Y);
  // The sizes of the frame and caption around the client area, and of the menu bar.
  Integer NonClientWidth() const;
  Integer NonClientHeight() const;
  Integer MenuHeight() const;
  void LayoutWindow();

  TModalResult FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = {biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TFormStyle FFormStyle = fsNormal;
  bool FKeyPreview = false;
  TWinControl* FActiveControl = nullptr;
  TMainMenu* FMenu = nullptr;
  TFormState FFormState;
  bool FAlphaBlend = false;
  bool FAutoSize = false;
  Integer FPixelsPerInch = 96;
  bool FScaled = true;
  bool FPlaced = false;
  bool FShownOnce = false;
  bool FPopupMode = false;
  bool FPopupEnded = false;
  // The control that had the keyboard focus when the form was disabled (a handle: it may be
  // gone by the time the form is enabled again).
  THandle32 FFocusWhileDisabled = 0;
  mutable std::unique_ptr<TBitmap> FIcon;
  struct TFormWindow* FWindow = nullptr;
  // Shows Icon (or, when it is empty, the application's icon) on the window.
  void UpdateWindowIcon();
  // The frame's widths (left, top, right, bottom) around the client area and menu bar of a
  // form that draws its own frame; zero otherwise.
  TRect FrameMargins() const;
  // Whether the window keeps above the others (fsStayOnTop, or a tool window whose owner
  // keeps its tool windows on top), and the tool-window state applied to the window.
  bool StaysOnTopNow() const;
  void ApplyToolWindowState();
  // The mouse on the frame: the part being dragged (HTNOWHERE: none), where the drag began
  // (screen) and the bounds then; Moved once the bounds changed during the drag.
  Integer FFrameDrag = HTNOWHERE;
  TPoint FFrameDragStart;
  TRect FFrameDragBounds;
  bool FFrameDragMoved = false;
  // The window as the window manager sees it (WindowPlacement.cpp): the sizes the user may give
  // it (set with every change of its bounds or border), and, each time it shows, the size it was
  // designed at, the form a dialog is kept with, and a place wholly on one screen.
  void ApplyWindowSizeHints();
  void PrepareWindowForShow();
  void KeepWithActiveForm();
  bool FDesignSizeKnown = false;
  TPoint FDesignWindowSize;
  friend class TApplication;
  friend class TScreen;
  friend struct TWidgetBridge;
  friend class TMainMenu;
  friend class TWinControl;
  friend struct TFormAccess;
};

class TForm : public TCustomForm {
  FENWIC_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner);
  // A form without the designer resource (the same as TForm(AOwner) here).
  TForm(TComponent* AOwner, Integer Dummy) : TForm(AOwner) {}
};

// A container of controls that is not a window of its own.
class TFrame : public TScrollingWinControl {
  FENWIC_CLASS(TFrame, TScrollingWinControl)
 public:
  explicit TFrame(TComponent* AOwner);
};

// A non-visual container of components.
class TDataModule : public TComponent {
  FENWIC_CLASS(TDataModule, TComponent)
 public:
  explicit TDataModule(TComponent* AOwner);
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
};

// --- the hint window ------------------------------------------------------------------------

class THintWindow : public TCustomControl {
  FENWIC_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* AOwner);
  // The rectangle (at 0, 0) that shows AHint wrapped at MaxWidth pixels.
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData = nullptr);
  // Shows the hint text at a rectangle in screen coordinates.
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) { ActivateHint(Rect, AHint); }
  // Hides the window.
  void ReleaseHandle();
  bool Showing() const;
  void Paint() override;
};
using THintWindowClass = std::function<THintWindow*(TComponent* Owner)>;

// --- the application ------------------------------------------------------------------------

struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;
  TPoint CursorPos;
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  String HintStr;
};
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TMessageEvent = std::function<void(bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TApplication : public TComponent {
  FENWIC_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Starts the toolkit (once per process; argc/argv may be empty).
  void Initialize();
  // Creates a form of class T owned by the application; the first form created becomes the
  // main form. Reference receives the form.
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T(this);
    Reference = form;
    FormCreated(form);
  }
  void CreateForm(TClass FormClass, TCustomForm** Reference);
  // Shows the main form and runs the event loop until Terminate.
  void Run();
  // Stops Run's loop and any modal loop.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles the pending events and returns.
  void ProcessMessages();
  // Waits for the next event and handles it.
  void HandleMessage();
  // Queues a call on the event loop (the stand-in for a message posted to oneself).
  void QueueCall(std::function<void()> Call);
  // The same from another thread (a worker handing its results to the user-interface
  // thread): the call runs on the event loop's thread. Dropped while no event loop exists.
  void QueueCallFromThread(std::function<void()> Call);
  void Minimize();
  void Restore();
  void BringToFront();

  // The default exception handler: OnException when set, else ShowException (EAbort is
  // silent). Never raises.
  void HandleException(TObject* Sender);
  void HandleException(TObject* Sender, const Exception& E);
  // A message box with the exception's message and the application's title.
  void ShowException(const Exception& E);
  // Message box with the platform's flags (MB_*); answers IDOK ... IDNO.
  Integer MessageBox(const String& Text, const String& Caption, Integer Flags = MB_OK);

  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* F) { FMainForm = F; }
  String Title() const;
  void SetTitle(const String& V) { FTitle = V; FTitleSet = true; }
  // Full path of the running executable.
  String ExeName() const;
  String HelpFile() const { return FHelpFile; }
  void SetHelpFile(const String& V) { FHelpFile = V; }
  bool Active() const { return FActive; }
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool V) { FMainFormOnTaskBar = V; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool V) { FShowMainForm = V; }
  TBitmap* Icon() const;

  // Hints.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool V);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor V) { FHintColor = V; }
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer V) { FHintPause = V; }
  Integer HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer V) { FHintShortPause = V; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer V) { FHintHidePause = V; }
  String Hint() const { return FHint; }
  void SetHint(const String& V);
  void ActivateHint(const TPoint& CursorPos);
  void CancelHint();
  void HideHint();
  // Creates the hint windows (THintWindow unless replaced).
  THintWindowClass HintWindowClass;
  THintWindow* CreateHintWindow();

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TIdleEvent OnIdle;

  // Internal: called by the forms and the event bridge.
  void FormCreated(TCustomForm* Form);
  void DoApplicationActivate(bool Active);
  // The depth of running modal loops.
  Integer ModalLevel() const { return FModalLevel; }
  void EnterModal() { ++FModalLevel; }
  void LeaveModal() { --FModalLevel; }
  // Wakes a waiting loop so that it checks its exit condition.
  void WakeUp();

 private:
  void MouseHintCheck(TControl* Control, const TPoint& ScreenPos);
  TCustomForm* FMainForm = nullptr;
  String FTitle;
  bool FTitleSet = false;
  String FHelpFile;
  String FHint;
  bool FTerminated = false;
  bool FActive = true;
  bool FMainFormOnTaskBar = false;
  bool FShowMainForm = true;
  bool FShowHint = true;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  Integer FModalLevel = 0;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  mutable std::unique_ptr<TBitmap> FIcon;
  friend struct TWidgetBridge;
};

// --- the screen -----------------------------------------------------------------------------

class TScreen : public TComponent {
  FENWIC_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  Integer FormCount() const { return static_cast<Integer>(FForms.size()); }
  TCustomForm* Forms(Integer Index) const;
  Integer CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(Integer Index) const { return Forms(Index); }
  TCustomForm* ActiveForm() const;
  TCustomForm* ActiveCustomForm() const { return ActiveForm(); }
  TWinControl* ActiveControl() const;
  // The cursor shown over every window while not crDefault (e.g. crHourGlass).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor V);
  // Cursors by id: registering an id replaces its image. Cursor images are created from
  // pictures (resources/cursors/<name>.png with a hot spot) by LoadCursorFromResource.
  void SetCursors(TCursor Id, Integer CursorHandle);
  Integer Cursors(TCursor Id) const;
  // Loads a cursor image (PNG/BMP/CUR) from resources/cursors/<Name>.* and returns its handle
  // (0 when there is none).
  Integer LoadCursorFromResource(const String& Name);
  // Loads a cursor image file (PNG, BMP, CUR); the hot spot defaults to the centre.
  // Answers its handle, 0 when the file is missing or not a picture.
  Integer LoadCursorFromFile(const String& FileName, Integer HotX = -1, Integer HotY = -1);
  // The installed font families (sorted).
  TStrings* Fonts() const;
  Integer Width() const;
  Integer Height() const;
  Integer PixelsPerInch() const;
  TRect WorkAreaRect() const;
  Integer WorkAreaLeft() const { return WorkAreaRect().Left; }
  Integer WorkAreaTop() const { return WorkAreaRect().Top; }
  Integer WorkAreaWidth() const { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() const { return WorkAreaRect().Height(); }
  TRect DesktopRect() const;
  TFont* HintFont() const { return FHintFont.get(); }
  TFont* MenuFont() const { return FMenuFont.get(); }
  TFont* IconFont() const { return FIconFont.get(); }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

  // Internal.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form);
  void SetActiveControl(TWinControl* Control);

 private:
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  std::map<TCursor, Integer> FCursors;
  mutable std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont, FMenuFont, FIconFont;
};

// Makes Screen->Width() and Height() answer this size (tests of screen-dependent layout);
// 0, 0 gives the real screen's size again.
void SetScreenSizeForTesting(Integer Width, Integer Height);

// The process's application and screen objects (created on first use of the unit).
extern TApplication* Application;
extern TScreen* Screen;

// Whether the toolkit can show windows, checked before it starts (it would end the program
// instead): a platform other than X named in QT_QPA_PLATFORM is taken as asked; otherwise a
// Wayland session (WAYLAND_DISPLAY) will do, or the X display that DISPLAY names must open.
// When it cannot, Why says so in words: "DISPLAY is not set", "cannot open the display :99".
bool GraphicalDisplayUsable(String& Why);
// For a program whose work needs no window (exports, checks): without a usable display the
// toolkit is started on its off-screen platform, whatever DISPLAY says.
void StartWithoutDisplayUnlessUsable();

// Tool windows: floating windows that belong to an owner window (a designer's inspector, tree
// windows and floating tool bars). A tool window is transient for its owner (the window manager
// keeps it with the owner) and stays above every other window exactly while its owner's
// tool windows are on top (true until SetToolWindowsOnTop says otherwise); this replaces the
// window's own fsStayOnTop. ToolWindow may be a form (while it floats) or any other control,
// whose floating host window (TCustomDockForm) then takes the state each time it floats.
// Owner nullptr makes it an ordinary window again. Docked tool windows are not windows and
// are left alone.
void SetToolWindowOwner(TControl* ToolWindow, TCustomForm* Owner);
void SetToolWindowsOnTop(TCustomForm* Owner, bool OnTop);
bool ToolWindowsOnTop(const TCustomForm* Owner);
// The owner of a top-level form that is a tool window (registered itself, or the floating host
// of a registered control); nullptr for any other form.
TCustomForm* ToolWindowOwnerOf(const TCustomForm* Window);

// The form that contains the control (nullptr: none).
TCustomForm* GetParentForm(const TControl* Control, bool TopForm = true);
// The window of Form shows where the focus is from now on (focus frames of buttons, lists ...),
// as after the keyboard moved the focus in it; a form that moves the focus on a key of its own
// calls it.
void ShowKeyboardFocus(TCustomForm* Form);
// Raises EInvalidOperation when the control cannot take the focus (hidden or disabled).
void CheckCanFocus(TWinControl* Control);

// Input under another window's modal loop. While an application-modal form runs its loop every
// other window is blocked; GrantInputUnderModal lets Form (and the tool windows kept with it)
// take the user's input again until TakeBackInputUnderModal, after which the modal loop blocks
// it as before. Answers whether a grant is in force (false: no modal loop runs, Form is the
// modal form itself, or the modal form is one of Form's own windows). Taking back without a
// grant does nothing.
bool GrantInputUnderModal(TCustomForm* Form);
void TakeBackInputUnderModal(TCustomForm* Form);
