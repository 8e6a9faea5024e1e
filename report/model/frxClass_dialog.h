#pragma once
// Dialog components (icons on a page), dialog controls (wrappers of native controls on a
// dialog page), the page base and the designer's data page, dialog pages, and what a dialog
// control asks of its native control and a dialog page of its window
// (frxClass_dialog.cpp, frxClass_dialogpage.cpp). The native controls and windows themselves
// are made above the model (report/engine/frxDialogWindows.h); the model holds them only as
// the interfaces below and never reaches into them.
#include "report/model/frxClass_component.h"

class TControl;
class TForm;

// ---------------------------------------------------------------------------------------
// What the model asks of native controls and windows

// The native control of a dialog control, as the dialog control drives it. Getters answer
// what the control holds now (a user may have changed it).
class TfrxDialogControlPeer {
 public:
  virtual ~TfrxDialogControlPeer() = default;
  // The native control, for the user interface's own use (the model never reaches into it).
  virtual TControl* Control() const = 0;
  // Puts the control into ParentControl when it is a windowed control, else into Window,
  // else into the hidden window of controls that are on no dialog page.
  virtual void Place(TControl* ParentControl, TForm* Window) = 0;
  virtual void SetBounds(Integer Left, Integer Top, Integer Width, Integer Height) = 0;
  virtual void SetLeft(Integer Value) = 0;
  virtual void SetTop(Integer Value) = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual void SetFont(TFont* Value) = 0;
  virtual void SetParentFont(bool Value) = 0;
  // True when the control shows its name as its caption until the caption is set.
  virtual bool CaptionFollowsName() const = 0;
  virtual String Caption() const = 0;
  virtual void SetCaption(const String& Value) = 0;
  virtual TColor Color() const = 0;
  virtual void SetColor(TColor Value) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual String Hint() const = 0;
  virtual void SetHint(const String& Value) = 0;
  virtual bool ShowHint() const = 0;
  virtual void SetShowHint(bool Value) = 0;
  // True for a control that takes no focus at all.
  virtual bool TabStop() const = 0;
  virtual void SetTabStop(bool Value) = 0;
  virtual void SetFocus() = 0;
  // Paints the control onto Canvas with its top left corner at X, Y.
  virtual void PaintTo(TCanvas* Canvas, Integer X, Integer Y) = 0;
};

// The window of a dialog page. Bounds are the outer bounds in pixels.
class TfrxDialogWindow {
 public:
  virtual ~TfrxDialogWindow() = default;
  // The native window, for the user interface's own use (the model never reaches into it).
  virtual TForm* Form() const = 0;
  virtual Integer Left() const = 0;
  virtual Integer Top() const = 0;
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetLeft(Integer Value) = 0;
  virtual void SetTop(Integer Value) = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual Integer ClientWidth() const = 0;
  virtual Integer ClientHeight() const = 0;
  virtual void SetClientWidth(Integer Value) = 0;
  virtual void SetClientHeight(Integer Value) = 0;
  virtual void SetCaption(const String& Value) = 0;
  virtual void SetColor(TColor Value) = 0;
  virtual void SetFont(TFont* Value) = 0;
  virtual TModalResult ModalResult() const = 0;
  virtual void SetModalResult(TModalResult Value) = 0;
  // Hides a visible window, applies the page's Position and WindowState and hands the
  // window's events to the page.
  virtual void Initialize() = 0;
  // Shows the window modally with the page's border style; afterwards (also on an
  // exception) the window stays on top.
  virtual TModalResult ShowModal() = 0;
};

// Makes the window of a dialog page; filled by the report engine's start-up. Unset, a dialog
// page has no window: it keeps its properties and answers its client size as a window with a
// sizeable frame would, and ShowModal raises EInvalidOperation with frxNoEngineText.
using TfrxDialogWindowClass = TfrxDialogWindow* (*)(TfrxDialogPage* Page);
extern TfrxDialogWindowClass frxDialogWindowClass;

// ---------------------------------------------------------------------------------------
// Dialog components and dialog controls

// A non-visual component shown as a 28 x 28 icon on a page (datasets, connections).
class TfrxDialogComponent : public TfrxReportComponent {
  FENWIC_CLASS(TfrxDialogComponent, TfrxReportComponent)
 public:
  explicit TfrxDialogComponent(TComponent* AOwner);
  ~TfrxDialogComponent() override;
  // The design-time icon; scale and offset are not used.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // "pLeft" and "pTop" (integers) for form resources, when the object is in a report.
  void DefineProperties(TFiler* Filer) override;
  TComponent* Component() const { return FComponent; }
  void SetComponent(TComponent* Value) { FComponent = Value; }

 protected:
  TComponent* FComponent = nullptr;  // owned
  Integer FImageIndex = -1;
};

// A wrapper of a native control on a dialog page. Descendants create the control and hand
// it over with InitControl (report/engine/frxDialogWindows.h wraps a control for it). Without
// a control, Caption, Color, Enabled, Hint, ShowHint and TabStop keep the values set.
class TfrxDialogControl : public TfrxReportComponent {
  FENWIC_CLASS(TfrxDialogControl, TfrxReportComponent)
 public:
  explicit TfrxDialogControl(TComponent* AOwner);
  ~TfrxDialogControl() override;

  // Paints the live control at AbsLeft, AbsTop (nearest integers) under the canvas lock.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  void SetParent(TfrxComponent* AParent) override;
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetWidth(Extended Value) override;
  void SetHeight(Extended Value) override;
  void SetVisible(bool Value) override;
  void SetParentFont(bool Value) override;
  void SetName(const String& NewName) override;

  // The native control; nullptr when the descendant made none.
  TControl* Control() const { return FPeer ? FPeer->Control() : nullptr; }
  TfrxDialogControlPeer* Peer() const { return FPeer.get(); }
  String Caption() const;
  void SetCaption(const String& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool Enabled() const;
  void SetEnabled(bool Value);
  String Hint() const;
  void SetHint(const String& Value);
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool TabStop() const;
  void SetTabStop(bool Value);
  // Gives the control the input focus; nothing without a control.
  void SetFocus();

  String FOnClick, FOnDblClick, FOnEnter, FOnExit, FOnKeyDown, FOnKeyPress, FOnKeyUp, FOnMouseDown,
      FOnMouseMove, FOnMouseUp;
  TNotifyEvent FOnActivate;

 protected:
  // Takes ownership of APeer, places its control by the current parent and copies the
  // geometry, visibility and font into it.
  void InitControl(std::unique_ptr<TfrxDialogControlPeer> APeer);
  void FontChanged(TObject* Sender) override;
  // Puts the control into the window its parent stands for.
  void PlaceControl();
  std::unique_ptr<TfrxDialogControlPeer> FPeer;
  // The values kept while there is no control.
  String FCaption, FHint;
  TColor FColor = clNone;
  bool FEnabled = true, FShowHint = false, FTabStop = true;
};

// ---------------------------------------------------------------------------------------
// Pages

class TfrxPage : public TfrxComponent {
  FENWIC_CLASS(TfrxPage, TfrxComponent)
 public:
  explicit TfrxPage(TComponent* AOwner);
};

// A page holding only data components for the designer, 1000 x 1000.
class TfrxDataPage : public TfrxPage {
  FENWIC_CLASS(TfrxDataPage, TfrxPage)
 public:
  explicit TfrxDataPage(TComponent* AOwner);
  String GetDescription() const override;
};

// A page that is a dialog window. The window (made through frxDialogWindowClass when the
// page is made or first needs it) hosts the native controls of the dialog controls placed on
// the page; objects on it are positioned relative to the window.
class TfrxDialogPage : public TfrxPage {
  FENWIC_CLASS(TfrxDialogPage, TfrxPage)
 public:
  explicit TfrxDialogPage(TComponent* AOwner);
  // Frees the window under frxReportLock.
  ~TfrxDialogPage() override;
  // The native window; made now when there is none yet and frxDialogWindowClass is set,
  // nullptr without it.
  TForm* DialogForm();
  // The window, made as DialogForm makes it.
  TfrxDialogWindow* Window();
  String GetDescription() const override;

  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetWidth(Extended Value) override;
  void SetHeight(Extended Value) override;
  // Hides a visible window, applies Position and WindowState and hooks the window's events;
  // nothing without a window.
  void Initialize();
  // Initialize, then shows the window modally; afterwards (also on an exception) the
  // window stays on top. Without a window: EInvalidOperation with frxNoEngineText.
  TModalResult ShowModal();

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle V) { FBorderStyle = V; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& V);
  TColor Color() const { return FColor; }
  void SetColor(TColor V);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition V) { FPosition = V; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState V) { FWindowState = V; }
  Extended ClientWidth() const;
  void SetClientWidth(Extended Value);
  Extended ClientHeight() const;
  void SetClientHeight(Extended Value);
  TModalResult ModalResult() const;
  void SetModalResult(TModalResult V);

  String OnActivate, OnClick, OnDeactivate, OnHide, OnShow, OnResize;
  String OnKeyDown, OnKeyUp, OnKeyPress, OnCloseQuery;

 protected:
  // The window calls the handlers below.
  friend class TfrxDialogFormWindow;
  void FontChanged(TObject* Sender) override;
  // The window's events, forwarded to the script through the report.
  void DoActivate(TObject* Sender);
  void DoClick(TObject* Sender);
  void DoDeactivate(TObject* Sender);
  void DoHide(TObject* Sender);
  void DoShow(TObject* Sender);
  void DoResize(TObject* Sender);
  void DoCloseQuery(TObject* Sender, bool& CanClose);
  void DoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void DoKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void DoKeyPress(TObject* Sender, Char& Key);
  void DoMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  // Copies the window's bounds into the page.
  void CopyBoundsFromWindow();
  TfrxReport* ReportOrRaise() const;
  // Replaces the stand-in by a window made through frxDialogWindowClass, when it is set, and
  // hands the window the page's bounds, caption, colour and font.
  void MakeWindow();

  // The window, or while there is none a stand-in that keeps its bounds and modal result.
  std::unique_ptr<TfrxDialogWindow> FWindow;
  TFormBorderStyle FBorderStyle = bsSizeable;
  String FCaption;
  TColor FColor = clBtnFace;
  TPosition FPosition = poScreenCenter;
  TWindowState FWindowState = wsNormal;
  Extended FClientWidth = 0, FClientHeight = 0;
};
