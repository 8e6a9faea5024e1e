#pragma once
// Dialog components (icons on a page), dialog controls (native controls on a dialog page),
// the page base and the designer's data page, dialog pages with their window, and the hidden
// parent window of controls that are on no dialog page (frxClass_dialog.cpp,
// frxClass_dialogpage.cpp).
#include "platform/ui/Forms.h"
#include "report/model/frxClass_component.h"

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
// it over with InitControl.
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

  TControl* Control() const { return FControl; }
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

  String FOnClick, FOnDblClick, FOnEnter, FOnExit, FOnKeyDown, FOnKeyPress, FOnKeyUp, FOnMouseDown,
      FOnMouseMove, FOnMouseUp;
  TNotifyEvent FOnActivate;

 protected:
  // Takes ownership of AControl, places it by the current parent and copies the geometry,
  // visibility and font into it.
  void InitControl(TControl* AControl);
  void FontChanged(TObject* Sender) override;
  // Puts the control into the window its parent stands for.
  void PlaceControl();
  TControl* FControl = nullptr;  // owned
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

// The window of a dialog page. It answers the dialog-code query with arrows and tab, runs
// FOnModify after every move or resize by the user, and refuses to close until its page
// replaces the close-query handler.
class TfrxDialogForm : public TForm {
  FENWIC_CLASS(TfrxDialogForm, TForm)
 public:
  // Without an owner: the dialog page frees it. FThreadSafe when AOwner's Tag is 318.
  explicit TfrxDialogForm(TComponent* AOwner);
  Integer WMGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTTAB; }
  void WMExitSizeMove() override;
  bool ThreadSafe() const { return FThreadSafe; }

  TNotifyEvent FOnModify;

 protected:
  bool FThreadSafe = false;
};

// A page that is a dialog window. The window (DialogForm) hosts the native controls of the
// dialog controls placed on the page; objects on it are positioned relative to the window.
class TfrxDialogPage : public TfrxPage {
  FENWIC_CLASS(TfrxDialogPage, TfrxPage)
 public:
  explicit TfrxDialogPage(TComponent* AOwner);
  // Frees the window under frxReportLock.
  ~TfrxDialogPage() override;
  TForm* DialogForm() const { return FForm; }
  String GetDescription() const override;

  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetWidth(Extended Value) override;
  void SetHeight(Extended Value) override;
  // Hides a visible window, applies Position and WindowState and hooks the window's events.
  void Initialize();
  // Initialize, then shows the window modally; afterwards (also on an exception) the
  // window stays on top.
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

  TfrxDialogForm* FForm = nullptr;  // owned
  TFormBorderStyle FBorderStyle = bsSizeable;
  String FCaption;
  TColor FColor = clBtnFace;
  TPosition FPosition = poScreenCenter;
  TWindowState FWindowState = wsNormal;
  Extended FClientWidth = 0, FClientHeight = 0;
};

// ---------------------------------------------------------------------------------------
// The hidden parent window of native controls that are on no dialog page

class TParentForm : public TForm {
  FENWIC_CLASS(TParentForm, TForm)
 public:
  explicit TParentForm(TComponent* AOwner);
  // The two private messages of the window, as direct calls: make sure the control's window
  // exists / release it from the hidden window.
  void CreateControlWindow(TWinControl* Control);
  void ReleaseControlWindow(TWinControl* Control);
};

// The hidden form, created on first use (nil after shut-down until used again).
TParentForm* GetHiddenParentForm();
// Sets the parent of every control on the hidden form to nil.
void ReleaseParentedControls();
