#pragma once
// The report object model's core: the component tree every template object lives in
// (TfrxComponent and its three direct descendants), the pages, the root TfrxReport, the
// dataset interface, the printable views and their drawing contract, the service bases that
// the engine, the prepared document, the preview, the exports and the designer implement,
// and the process-wide state that the start-up routine creates.
//
// The implementation is split by topic: frxClass_component.cpp (tree, geometry, names, fonts,
// differences, alignment), frxClass_dialog.cpp (dialog components and controls, pages, the
// hidden parent form), frxClass_report.cpp (the report root and its interim members),
// frxClass_services.cpp (service bases and their inert stand-ins), frxClass_dataset.cpp
// (datasets and the process-wide list), frxClass_stream.cpp (the operations the template
// serializer provides), frxClass_startup.cpp (start-up and shut-down of the model),
// frxClass_memo.cpp (text objects), frxClass_band.cpp (bands and subreports),
// frxClass_page.cpp (report pages) and frxClass_dialogpage.cpp (dialog pages and their window).
#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AbstractError.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "report/model/frxClassHooks.h"
#include "report/model/frxGraphicUtils.h"
#include "report/model/frxUnicodeUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxVariables.h"
#include "report/model/frxXML.h"

class TfrxReport;
class TfrxPage;
class TfrxReportPage;
class TfrxDialogPage;
class TfrxDataSet;
class TfrxDBDataset;
class TfrxView;
class TfrxBand;
class TfrxCustomEngine;
class TfrxCustomOutline;
class TfrxCustomPreviewPages;
class TfrxCustomPreview;
class TfrxCustomPreviewForm;
class TfrxCustomDesigner;
class TfrxCustomExportFilter;
class TfsCustomVariable;
class TfsScript;
class TfsMethodHelper;
class TfrxExpressionCache;
class TfrxProgress;
class TTimer;
class TfrxXMLSerializer;
class TfrxStyleItem;

// ---------------------------------------------------------------------------------------
// Errors and small shared routines

// Two report objects with one name (the string table's "prDupl").
FENWIC_EXCEPTION(EDuplicateName, EComponentError);
// A slot of a service base called without an implementation raises EAbstractError.
// Raises EAbstractError "Abstract error: <class>.<operation>".
[[noreturn]] void frxAbstractError(const TObject* Obj, const char* Operation);

// X rounded to 8 decimal places (half away from zero).
Extended RoundTo8Digits(Extended X);
// True when |A - B| > 0.0001 (inline: prepared objects ask it for every property compared).
inline bool FloatsDiffer(Extended A, Extended B) { return __builtin_fabsl(A - B) > 0.0001L; }
// The low byte of a shift-state set, as scripts receive it.
Integer PackShiftState(TShiftState Shift);
// Rounds to the nearest integer, halves to the even neighbour (device pixels of views).
Integer frxRound(Extended X);
// X itself; raises EInvalidOp for NaN or an infinity (lengths a setter is about to store).
Extended frxCheckFinite(Extended X);

// Report units are pixels at 96 dots per inch: fr01cm of them to the millimetre; a
// dot-matrix character cell is fr1CharX wide and fr1CharY high.
constexpr Extended fr01cm = 3.77953L;
constexpr Extended fr1CharX = 9.6L;
constexpr Extended fr1CharY = 17;

// ---------------------------------------------------------------------------------------
// Enumerations and type descriptors

FENWIC_ENUM(TfrxRestriction, rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit);
FENWIC_SET(TfrxRestrictions, TfrxRestriction);
FENWIC_ENUM(TfrxComponentStyleItem, csContainer, csPreviewVisible, csDefaultDiff);
FENWIC_SET(TfrxComponentStyle, TfrxComponentStyleItem);
FENWIC_ENUM(TfrxAlign, baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient);
FENWIC_ENUM(TfrxRangeBegin, rbFirst, rbCurrent);
FENWIC_ENUM(TfrxRangeEnd, reLast, reCurrent, reCount);
FENWIC_ENUM(TfrxFieldType, fftNumeric, fftString, fftBoolean);
FENWIC_ENUM(TfrxAddPageAction, apWriteOver, apAdd);
FENWIC_ENUM(TfrxProgressType, ptRunning, ptExporting, ptPrinting);

// Script events of report objects are strings naming a script procedure; their named type
// descriptors ("Tfrx...Event") make the property-editor registry treat them as events.
FENWIC_STRING_TYPE(TfrxNotifyEvent)
FENWIC_STRING_TYPE(TfrxPreviewClickEvent)
FENWIC_STRING_TYPE(TfrxKeyEvent)
FENWIC_STRING_TYPE(TfrxKeyPressEvent)
FENWIC_STRING_TYPE(TfrxMouseEvent)
FENWIC_STRING_TYPE(TfrxMouseMoveEvent)
FENWIC_STRING_TYPE(TfrxRunDialogsEvent)
FENWIC_STRING_TYPE(TfrxCloseQueryEvent)

// Host events of datasets.
using TfrxCheckEOFEvent = std::function<void(TObject* Sender, bool& Eof)>;
using TfrxGetValueEvent = std::function<void(const String& VarName, Variant& Value)>;
using TfrxNewGetValueEvent = std::function<void(TObject* Sender, const String& VarName, Variant& Value)>;
using TfrxLoadEvent = std::function<bool(TfrxReport* Sender, TStream* Stream)>;
using TfrxGetScriptValueEvent = std::function<Variant(Variant& Params)>;
using TfrxRunDialogEvent = std::function<void(TfrxDialogPage* Page)>;

// Cursor ids of the report library's own cursors.
constexpr TCursor crHand = 150, crZoom = 151, crFormat = 152;

// ---------------------------------------------------------------------------------------
// TfrxComponent: a node of the template tree

struct TfrxNameIndex;
class TfrxComponent;

// A sub-object that an object owns and makes on its first use: most objects of a template
// never touch their frame or the engine's shift list, and a leaf has no children. Every
// access through it makes the object (with its default state), so it behaves as an object
// that was always there; IfMade looks without making.
template <class T>
class TfrxOnFirstUse {
 public:
  T* get() const {
    if (!FObject) FObject = std::make_unique<T>();
    return FObject.get();
  }
  T* operator->() const { return get(); }
  T* IfMade() const { return FObject.get(); }

 private:
  mutable std::unique_ptr<T> FObject;
};

// The children list of a report object, made when it is first asked for (a leaf's stays
// unmade). The list tells the report's name index of every change.
class TfrxChildren {
 public:
  explicit TfrxChildren(TfrxComponent* AOwner) : FOwner(AOwner) {}
  TList* get() const { return FList ? FList.get() : Make(); }
  TList* operator->() const { return get(); }
  TList* IfMade() const { return FList.get(); }
  Integer Count() const { return FList ? FList->Count() : 0; }

 private:
  TList* Make() const;
  TfrxComponent* FOwner;
  mutable std::unique_ptr<TList> FList;
};

// The font of a report object, made when it is first used. Until then the object's font is
// the report default (Arial 10, black, charset 1, 96 pixels per inch), which is what the
// made font starts as; its changes are passed to the object's FontChanged.
class TfrxComponentFont {
 public:
  explicit TfrxComponentFont(TfrxComponent* AOwner) : FOwner(AOwner) {}
  TFont* get() const { return FFont ? FFont.get() : Make(); }
  TFont* operator->() const { return get(); }
  TFont* IfMade() const { return FFont.get(); }

 private:
  TFont* Make() const;
  TfrxComponent* FOwner;
  mutable std::unique_ptr<TFont> FFont;
};

// The texts of a report object that most objects leave empty, in one block made when one
// of them is first set to a non-empty text; until then each reads as empty. A view of a
// template so carries some 400 bytes less to make and free.
struct TfrxRareTexts {
  String Description, AliasName, BaseName;
  // The script events of report components.
  String OnAfterData, OnAfterPrint, OnBeforePrint, OnPreviewClick, OnPreviewDblClick;
  // Views: the texts and their values saved for a run.
  String TagStr, TempTag, TempURL, Hint, URL;
  // The shared copy of AliasName the prepared elements are named with, when looked up.
  const String* AliasShared = nullptr;
};

class TfrxComponent : public TComponent {
  FENWIC_CLASS(TfrxComponent, TComponent)
 public:
  // With a TfrxComponent owner: owned (framework sense) by that owner's report and a child
  // of the owner. Otherwise owned by AOwner and without parent.
  explicit TfrxComponent(TComponent* AOwner);
  ~TfrxComponent() override;

  // The designer's constructor: a new object of class Cls with IsDesigning set before its
  // constructor runs; then the object receives Flags (DesignCreated).
  static TfrxComponent* DesignCreate(TClass Cls, TComponent* AOwner, Word Flags);

  // The serializer's operations (finished with the template serializer).
  void Assign(const TObject* Source) override;
  virtual void AssignAll(TfrxComponent* Source, bool Streaming = false);
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                            bool Streaming = false);
  String AllDiff(TfrxComponent* AComponent);
  // The lines the serializer writes as one " Text=" attribute behind the properties and
  // reads back from "Text", "x" and "u" (text objects); nil for other objects.
  virtual TfrxWideStrings* StoredLines() const { return nullptr; }

  // Frees the children except inherited ones, which are cleared and kept.
  virtual void Clear();
  // The four geometry setters in this order.
  void SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight);
  // The first object of AllObjects whose name equals AName ignoring (ASCII) case; nil.
  TfrxComponent* FindObject(const String& AName) const;
  // Names the object BaseName + the smallest free number within its report (or parent).
  void CreateUniqueName();
  // The attribute text of the properties in which this object differs from AComponent.
  virtual String Diff(TfrxComponent* AComponent);
  // The two parts of this class's Diff, one after the other: the bounds L, T, W, H where they
  // differ from AComponent's (a band's top always, no width for an object that sizes its own
  // width), then visibility, font and tag.
  static void AddBoundsDiff(String& S, Extended L, Extended T, Extended W, Extended H, bool Band, bool AutoWidth,
                            const TfrxComponent* AComponent);
  void AddStateDiff(String& S, const TfrxComponent* AComponent) const;
  // Whether this class's Diff writes the top always and the width never (AddBoundsDiff).
  bool DiffsTopAlways() const;
  bool DiffsNoWidth() const;
  // Places the child views by their Align inside this object.
  virtual void AlignChildren();
  // The report's dataset named DSName (see FindGlobalDataSet for the process-wide list).
  TfrxDataSet* FindDataSet(TfrxDataSet* DataSet, const String& DSName);
  // The description shown by the designer: the class name here.
  virtual String GetDescription() const;

  // Hooks.
  virtual void AddSourceObjects() {}
  virtual void BeforeStartReport() {}
  virtual void OnNotify(TObject* Sender) {}
  virtual void OnPaste() {}
  virtual bool ContainerAdd(TfrxComponent* Obj) { return false; }
  virtual bool ContainerMouseDown(TObject* Sender, Integer X, Integer Y) { return false; }
  virtual void ContainerMouseMove(TObject* Sender, Integer X, Integer Y) {}
  virtual void ContainerMouseUp(TObject* Sender, Integer X, Integer Y) {}
  virtual TList* ContainerObjects() const { return FObjects.get(); }

  // --- tree
  TList* Objects() const { return FObjects.get(); }
  // The children list when it exists and holds any child, else nullptr (walks that only
  // read the tree leave a leaf's list unmade).
  const TList* ChildrenIfAny() const {
    const TList* l = FObjects.IfMade();
    return l && l->Count() > 0 ? l : nullptr;
  }
  // All descendants, each before its children, rebuilt by every call; don't keep it across
  // changes of the tree.
  TList* AllObjects() const;
  TfrxComponent* Parent() const { return FParent; }
  // Moves the object into P's Objects (appended); making it the parent of itself or of an
  // ancestor raises EInvalidOperation and leaves the tree unchanged.
  virtual void SetParent(TfrxComponent* AParent);
  TfrxPage* Page() const;
  TfrxReport* Report() const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* Value) override;

  // --- geometry (report units; non-finite values raise EInvalidOp)
  Extended Left() const { return FLeft; }
  Extended Top() const { return FTop; }
  Extended Width() const { return FWidth; }
  Extended Height() const { return FHeight; }
  virtual void SetLeft(Extended Value);
  virtual void SetTop(Extended Value);
  virtual void SetWidth(Extended Value);
  virtual void SetHeight(Extended Value);
  Extended AbsLeft() const;
  Extended AbsTop() const;

  // --- fonts
  TFont* Font() const { return FFont.get(); }
  // Copies the font and clears ParentFont.
  virtual void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  virtual void SetParentFont(bool Value);

  // --- names
  void SetName(const String& NewName) override;
  // The stem of generated names: set explicitly, else derived from the class name.
  String BaseName() const;
  void SetBaseName(const String& Value) { SetRareText(&TfrxRareTexts::BaseName, Value); }
  // The text set by SetBaseName, without a copy (empty when none was set).
  const String& StoredBaseName() const { return RareText(&TfrxRareTexts::BaseName); }
  const String& AliasName() const { return RareText(&TfrxRareTexts::AliasName); }
  void SetAliasName(const String& Value) { SetRareText(&TfrxRareTexts::AliasName, Value); }
  // The process's shared copy of AliasName for naming prepared elements (nullptr when there
  // is none), looked up again only when the alias has changed.
  const String* SharedAliasName() const;
  // Gives the text of a difference back once it has been written, for the next Diff to
  // write in its room.
  static void KeepDiffRoom(String&& Text);

  // --- state
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value) { FGroupIndex = Value; }
  const String& Description() const { return RareText(&TfrxRareTexts::Description); }
  void SetDescription(const String& Value) { SetRareText(&TfrxRareTexts::Description, Value); }
  TfrxRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxRestrictions Value) { FRestrictions = Value; }
  TfrxComponentStyle frComponentStyle() const { return FComponentStyle; }
  void SetfrComponentStyle(TfrxComponentStyle Value) { FComponentStyle = Value; }
  bool IsAncestor() const;
  void SetIsAncestor(bool Value) { FAncestor = Value; }
  bool IsDesigning() const { return FIsDesigning; }
  virtual void SetIsDesigning(bool Value) { FIsDesigning = Value; }
  bool IsLoading() const;
  void SetIsLoading(bool Value) { FIsLoading = Value; }
  bool IsPrinting() const { return FIsPrinting; }
  void SetIsPrinting(bool Value) { FIsPrinting = Value; }
  bool IsWriting() const { return FIsWriting; }
  void SetIsWriting(bool Value) { FIsWriting = Value; }
  TfrxComponent* OriginalComponent() const { return FOriginalComponent; }
  void SetOriginalComponent(TfrxComponent* Value) { FOriginalComponent = Value; }
  TfrxComponent* OriginalBand() const { return FOriginalBand; }
  void SetOriginalBand(TfrxComponent* Value) { FOriginalBand = Value; }

  // Bounds saved by BeforePrint (Left, Top, Width, Height in Left, Top, Right, Bottom); the
  // designer uses it as scratch space too.
  TfrxRect FOriginalRect;

 protected:
  // The font's change handler: clears ParentFont and passes the font to the children that
  // take their parent's font.
  virtual void FontChanged(TObject* Sender);
  // Keeps the report's index of names in step with the new name.
  void ChangeName(const String& NewName) override;
  // Receives the flags of DesignCreate (the shape kind, the line kind ...); nothing here.
  virtual void DesignCreated(Word Flags) {}
  // A text of the rarely set block: empty while the block is not made.
  const String& RareText(String TfrxRareTexts::*Field) const { return FRareTexts ? (*FRareTexts).*Field : FNoText; }
  // Sets a text of the block, making the block unless the text is empty.
  void SetRareText(String TfrxRareTexts::*Field, const String& Value) {
    if (!FRareTexts) {
      if (Value.empty()) return;
      FRareTexts = std::make_unique<TfrxRareTexts>();
    }
    (*FRareTexts).*Field = Value;
  }

  TfrxComponentFont FFont{this};
  TfrxChildren FObjects{this};
  mutable std::unique_ptr<TList> FAllObjects;
  TfrxComponent* FParent = nullptr;
  Extended FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FParentFont = true;
  Integer FGroupIndex = 0;
  bool FIsDesigning = false;
  bool FIsLoading = false, FIsPrinting = false, FIsWriting = false;
  TfrxRestrictions FRestrictions;
  bool FVisible = true;
  bool FAncestor = false;
  // Set by TfrxReport while it is one, so that finding an object's report is a walk up the
  // parents that asks no class chain.
  bool FIsReport = false;
  TfrxComponentStyle FComponentStyle;
  std::unique_ptr<TfrxRareTexts> FRareTexts;
  static inline const String FNoText;
  TfrxComponent* FOriginalComponent = nullptr;
  TfrxComponent* FOriginalBand = nullptr;

 private:
  friend class TfrxChildList;
  friend class TfrxComponentFont;
  friend struct TfrxNameIndex;
  void CollectAll(TList* List) const;
  // This report's index of the names below it, made ready for a look-up; nullptr when the
  // tree has to be walked instead.
  TfrxNameIndex* UsableNameIndex();
  bool FInFontChanged = false;
  // The report whose name index holds this object, and the links of that index's list.
  TfrxComponent* FIndexRoot = nullptr;
  TfrxComponent* FIndexPrev = nullptr;
  TfrxComponent* FIndexNext = nullptr;
  // A report's index of the names of the objects below it (made on first use).
  std::unique_ptr<TfrxNameIndex> FNameIndex;
};

// ---------------------------------------------------------------------------------------
// TfrxReportComponent: an object that takes part in printing

class TfrxReportComponent : public TfrxComponent {
  FENWIC_CLASS(TfrxReportComponent, TfrxComponent)
 public:
  explicit TfrxReportComponent(TComponent* AOwner);
  ~TfrxReportComponent() override;

  // Paints the object (abstract here).
  virtual void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  // Saves the bounds into FOriginalRect.
  virtual void BeforePrint();
  virtual void GetData() {}
  // Restores the bounds saved by BeforePrint (SetBounds).
  virtual void AfterPrint();
  virtual String GetComponentText() { return String(); }
  // AbsLeft, AbsTop, AbsLeft + Width, AbsTop + Height.
  virtual TfrxRect GetRealBounds();

  const String& OnAfterData() const { return RareText(&TfrxRareTexts::OnAfterData); }
  void SetOnAfterData(const String& V) { SetRareText(&TfrxRareTexts::OnAfterData, V); }
  const String& OnAfterPrint() const { return RareText(&TfrxRareTexts::OnAfterPrint); }
  void SetOnAfterPrint(const String& V) { SetRareText(&TfrxRareTexts::OnAfterPrint, V); }
  const String& OnBeforePrint() const { return RareText(&TfrxRareTexts::OnBeforePrint); }
  void SetOnBeforePrint(const String& V) { SetRareText(&TfrxRareTexts::OnBeforePrint, V); }
  const String& OnPreviewClick() const { return RareText(&TfrxRareTexts::OnPreviewClick); }
  void SetOnPreviewClick(const String& V) { SetRareText(&TfrxRareTexts::OnPreviewClick, V); }
  const String& OnPreviewDblClick() const { return RareText(&TfrxRareTexts::OnPreviewDblClick); }
  void SetOnPreviewDblClick(const String& V) { SetRareText(&TfrxRareTexts::OnPreviewDblClick, V); }

  // The engine's shifting state.
  Extended FShiftAmount = 0;
  TfrxOnFirstUse<TList> FShiftChildren;
};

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

// ---------------------------------------------------------------------------------------
// Views: frames, highlights, display formats and the printable objects' base with its
// drawing contract (frxClass_view.cpp, frxClass_picture.cpp)

FENWIC_ENUM(TfrxFrameStyle, fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare);
FENWIC_ENUM(TfrxFrameType, ftLeft, ftRight, ftTop, ftBottom);
FENWIC_SET(TfrxFrameTypes, TfrxFrameType);
FENWIC_ENUM(TfrxShiftMode, smDontShift, smAlways, smWhenOverlapped);
FENWIC_ENUM(TfrxShapeKind, skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2);
FENWIC_ENUM(TfrxFormatKind, fkText, fkNumeric, fkDateTime, fkBoolean);
FENWIC_ENUM(TfrxStretchMode, smDontStretch, smActualHeight, smMaxHeight);

class TfrxFrame;

// One side of a frame; stored only where it differs from its frame.
class TfrxFrameLine : public TPersistent {
  FENWIC_CLASS(TfrxFrameLine, TPersistent)
 public:
  explicit TfrxFrameLine(TfrxFrame* AFrame) : FFrame(AFrame) {}
  void Assign(const TObject* Source) override;
  // The side's differences: for each value whose frame-wide value changed (the flag), the
  // difference from its own frame, else from ALine.
  String Diff(TfrxFrameLine* ALine, const String& LineName, bool ColorChanged, bool StyleChanged,
              bool WidthChanged) const;
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle V) { FStyle = V; }
  Extended Width() const { return FWidth; }
  void SetWidth(Extended V);
  bool IsColorStored() const;
  bool IsStyleStored() const;
  bool IsWidthStored() const;
  TfrxFrame* Frame() const { return FFrame; }

 private:
  TfrxFrame* FFrame;
  TColor FColor = clBlack;
  TfrxFrameStyle FStyle = fsSolid;
  Extended FWidth = 1;
};

class TfrxFrame : public TPersistent {
  FENWIC_CLASS(TfrxFrame, TPersistent)
 public:
  TfrxFrame();
  ~TfrxFrame() override;
  void Assign(const TObject* Source) override;
  String Diff(TfrxFrame* AFrame) const;

  TColor Color() const { return FColor; }
  void SetColor(TColor V);  // also the four lines
  bool DropShadow() const { return FDropShadow; }
  void SetDropShadow(bool V) { FDropShadow = V; }
  Extended ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(Extended V);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor V) { FShadowColor = V; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle V);  // also the four lines
  TfrxFrameTypes Typ() const { return FTyp; }
  void SetTyp(TfrxFrameTypes V) { FTyp = V; }
  Extended Width() const { return FWidth; }
  void SetWidth(Extended V);  // also the four lines
  TfrxFrameLine* LeftLine() const { return FLeftLine.get(); }
  TfrxFrameLine* TopLine() const { return FTopLine.get(); }
  TfrxFrameLine* RightLine() const { return FRightLine.get(); }
  TfrxFrameLine* BottomLine() const { return FBottomLine.get(); }
  // Writing a line assigns into the existing one.
  void SetLeftLine(TfrxFrameLine* V) { FLeftLine->Assign(V); }
  void SetTopLine(TfrxFrameLine* V) { FTopLine->Assign(V); }
  void SetRightLine(TfrxFrameLine* V) { FRightLine->Assign(V); }
  void SetBottomLine(TfrxFrameLine* V) { FBottomLine->Assign(V); }

 private:
  std::unique_ptr<TfrxFrameLine> FLeftLine, FTopLine, FRightLine, FBottomLine;
  TColor FColor = clBlack;
  bool FDropShadow = false;
  Extended FShadowWidth = 4;
  TColor FShadowColor = clBlack;
  TfrxFrameStyle FStyle = fsSolid;
  TfrxFrameTypes FTyp;
  Extended FWidth = 1;
};

// The conditional look of a text object.
class TfrxHighlight : public TPersistent {
  FENWIC_CLASS(TfrxHighlight, TPersistent)
 public:
  TfrxHighlight();
  ~TfrxHighlight() override;
  // Copies Font, Color and Condition; Active stays.
  void Assign(const TObject* Source) override;
  bool Active() const { return FActive; }
  void SetActive(bool V) { FActive = V; }
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  const String& Condition() const { return FCondition; }
  void SetCondition(const String& V) { FCondition = V; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* V) { FFont->Assign(V); }

 private:
  bool FActive = false;
  TColor FColor = clNone;
  String FCondition;
  std::unique_ptr<TFont> FFont;
};

// A display format of values.
class TfrxFormat : public TPersistent {
  FENWIC_CLASS(TfrxFormat, TPersistent)
 public:
  TfrxFormat() = default;
  void Assign(const TObject* Source) override;
  const String& DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(const String& V) { FDecimalSeparator = V; }
  const String& ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(const String& V) { FThousandSeparator = V; }
  const String& FormatStr() const { return FFormatStr; }
  void SetFormatStr(const String& V);
  TfrxFormatKind Kind() const { return FKind; }
  void SetKind(TfrxFormatKind V) { FKind = V; }

  // How a numeric display format writes a number, read from FormatStr when it is set: a
  // picture ("#,##0.00", "0.0"), an integer conversion ("%d items"), one fixed or number
  // conversion alone ("%2.2f", "%-8.3n": its flag, width, precision), or anything else.
  // Decimals is the place a format with a fixed count of decimals rounds to (-1: none, as
  // "%g" or "0.00E+00"), NegativeDecimals that of a picture's section for negative values;
  // CurrencyDecimals: the place is the locale's count of money decimals ("%m").
  struct TNumberShape {
    enum TWay : Byte { Picture, Integer, OneFloat, General };
    TWay Way = General;
    bool Left = false, Number = false;
    int Width = -1, Prec = -1;
    int Decimals = -1, NegativeDecimals = -1;
    bool CurrencyDecimals = false;
  };
  const TNumberShape& NumberShape() const { return FNumberShape; }

 private:
  String FDecimalSeparator, FThousandSeparator, FFormatStr;
  TfrxFormatKind FKind = fkText;
  TNumberShape FNumberShape;
};

// The display-format rule of text objects: Null gives ""; numbers by picture or printf-like
// formats with the separators localised, a format with a fixed count of decimals rounding the
// value as its written form reads, halves away from zero (29.645 with "%2.2n" shows 29.65, as
// the trade and spreadsheets round it, though the double nearest 29.645 lies just below it);
// date-times; Boolean "false,true" texts; text. A
// font charset other than the default (unless UseDefaultCharset) decodes text values, and
// values whose formatting failed, through that charset's code page; otherwise a format the
// formatter rejects gives the value's plain text. Never raises for a bad format.
String frxFormatData(const Variant& Value, const TfrxFormat* AFormat, TFontCharset Charset = DEFAULT_CHARSET,
                     bool UseDefaultCharset = false);
// Appends frxFormatData's text to Out; a text value shown as it stands is appended without a
// copy of its own.
void frxAppendFormatData(String& Out, const Variant& Value, const TfrxFormat* AFormat,
                         TFontCharset Charset = DEFAULT_CHARSET, bool UseDefaultCharset = false);

class TfrxView : public TfrxReportComponent {
  FENWIC_CLASS(TfrxView, TfrxReportComponent)
 public:
  explicit TfrxView(TComponent* AOwner);
  ~TfrxView() override;

  // PrepareDrawing, DrawBackground, DrawFrame.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // Stores the surface and transform and computes the device rectangle.
  virtual void PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  virtual void DrawBackground();
  virtual void DrawFrame();
  void BeforePrint() override;
  void GetData() override;
  void AfterPrint() override;
  String Diff(TfrxComponent* AComponent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsDataField() const;
  // Replaces every bracketed expression of Expr by its value (through the report's Calc).
  void ExpandBracketedText(String& Expr);

  TfrxAlign Align() const { return FAlign; }
  void SetAlign(TfrxAlign Value) { FAlign = Value; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle V) { FBrushStyle = V; }
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor V) { FColor = V; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor V) { FCursor = V; }
  const String& DataField() const { return FDataField; }
  void SetDataField(const String& V) { FDataField = V; }
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  TfrxFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TfrxFrame* V) { FFrame->Assign(V); }
  bool Printable() const { return FPrintable; }
  void SetPrintable(bool V) { FPrintable = V; }
  TfrxShiftMode ShiftMode() const { return FShiftMode; }
  void SetShiftMode(TfrxShiftMode V) { FShiftMode = V; }
  const String& TagStr() const { return RareText(&TfrxRareTexts::TagStr); }
  void SetTagStr(const String& V) { SetRareText(&TfrxRareTexts::TagStr, V); }
  const String& Hint() const { return RareText(&TfrxRareTexts::Hint); }
  void SetHint(const String& V) { SetRareText(&TfrxRareTexts::Hint, V); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool V) { FShowHint = V; }
  const String& URL() const { return RareText(&TfrxRareTexts::URL); }
  void SetURL(const String& V) { SetRareText(&TfrxRareTexts::URL, V); }
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool V) { FPlainText = V; }

  // The last device rectangle and transform (read by exports and tests).
  Integer FX = 0, FY = 0, FX1 = 0, FY1 = 0, FDX = 0, FDY = 0, FFrameWidth = 0;
  Extended FScaleX = 1, FScaleY = 1, FOffsetX = 0, FOffsetY = 0;
  TCanvas* FCanvas = nullptr;

 protected:
  // w parallel lines (0 counts as 1) in the canvas's current pen, only those that meet the
  // canvas's clip.
  void DrawThickLine(Integer x, Integer y, Integer x1, Integer y1, Integer w);
  void DrawFrameSide(TfrxFrameType Side);

  TfrxAlign FAlign = baNone;
  TBrushStyle FBrushStyle = bsSolid;
  TColor FColor = clNone;
  TCursor FCursor = 0;
  String FDataField;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  TfrxOnFirstUse<TfrxFrame> FFrame;
  bool FPrintable = true;
  TfrxShiftMode FShiftMode = smAlways;
  bool FShowHint = false;
  bool FPlainText = false;
};

class TfrxShapeView : public TfrxView {
  FENWIC_CLASS(TfrxShapeView, TfrxView)
 public:
  explicit TfrxShapeView(TComponent* AOwner);
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  String Diff(TfrxComponent* AComponent) override;
  String GetDescription() const override;
  Integer Curve() const { return FCurve; }
  void SetCurve(Integer V) { FCurve = V; }
  TfrxShapeKind Shape() const { return FShape; }
  void SetShape(TfrxShapeKind V) { FShape = V; }

 protected:
  void DesignCreated(Word Flags) override;
  void DrawShape();
  Integer FCurve = 0;
  TfrxShapeKind FShape = skRectangle;
};

// The base of views that can grow and split (text and line objects).
class TfrxStretcheable : public TfrxView {
  FENWIC_CLASS(TfrxStretcheable, TfrxView)
 public:
  explicit TfrxStretcheable(TComponent* AOwner) : TfrxView(AOwner) {}
  virtual Extended CalcHeight() { return FHeight; }
  virtual Extended DrawPart() { return 0; }
  virtual void InitPart() {}
  virtual bool HasNextDataPart() { return false; }
  TfrxStretchMode StretchMode() const { return FStretchMode; }
  void SetStretchMode(TfrxStretchMode V) { FStretchMode = V; }

  Extended FSaveHeight = 0, FSavedTop = 0;

 protected:
  TfrxStretchMode FStretchMode = smDontStretch;
};

class TfrxCustomLineView : public TfrxStretcheable {
  FENWIC_CLASS(TfrxCustomLineView, TfrxStretcheable)
 public:
  explicit TfrxCustomLineView(TComponent* AOwner);
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  bool Diagonal() const { return FDiagonal; }
  void SetDiagonal(bool V) { FDiagonal = V; }
  bool ArrowEnd() const { return FArrowEnd; }
  void SetArrowEnd(bool V) { FArrowEnd = V; }
  Integer ArrowLength() const { return FArrowLength; }
  void SetArrowLength(Integer V) { FArrowLength = V; }
  bool ArrowSolid() const { return FArrowSolid; }
  void SetArrowSolid(bool V) { FArrowSolid = V; }
  bool ArrowStart() const { return FArrowStart; }
  void SetArrowStart(bool V) { FArrowStart = V; }
  Integer ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(Integer V) { FArrowWidth = V; }

 protected:
  void DesignCreated(Word Flags) override;
  // An arrow head with its tip at (xt, yt) pointing away from (xo, yo).
  void DrawArrow(Extended xt, Extended yt, Extended xo, Extended yo);
  bool FDiagonal = false, FArrowEnd = false, FArrowSolid = false, FArrowStart = false;
  Integer FArrowLength = 20, FArrowWidth = 5;
};

class TfrxLineView : public TfrxCustomLineView {
  FENWIC_CLASS(TfrxLineView, TfrxCustomLineView)
 public:
  explicit TfrxLineView(TComponent* AOwner) : TfrxCustomLineView(AOwner) {}
  String GetDescription() const override;
};

// The result codes of LoadPictureFromStream.
constexpr Integer S_OK = 0;
constexpr Integer E_INVALIDARG = static_cast<Integer>(0x80070057u);

class TfrxPictureView : public TfrxView {
  FENWIC_CLASS(TfrxPictureView, TfrxView)
 public:
  explicit TfrxPictureView(TComponent* AOwner);
  ~TfrxPictureView() override;
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  void GetData() override;
  String Diff(TfrxComponent* AComponent) override;
  String GetDescription() const override;
  // Recognises the picture's format from its first bytes (after an optional 8-byte header
  // with a matching length) and loads it: S_OK, or E_INVALIDARG with the picture cleared.
  Integer LoadPictureFromStream(TStream* s, bool ResetStreamPos = true);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool V);
  bool Center() const { return FCenter; }
  void SetCenter(bool V) { FCenter = V; }
  const String& FileLink() const { return FFileLink; }
  void SetFileLink(const String& V) { FFileLink = V; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer V) { FImageIndex = V; }
  bool KeepAspectRatio() const { return FKeepAspectRatio; }
  void SetKeepAspectRatio(bool V) { FKeepAspectRatio = V; }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* V) { FPicture->Assign(V); }
  bool Stretched() const { return FStretched; }
  void SetStretched(bool V) { FStretched = V; }
  bool HightQuality() const { return FHightQuality; }
  void SetHightQuality(bool V) { FHightQuality = V; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor V) { FTransparentColor = V; }

  // Whether Picture or ImageIndex is written (prepared pages, clipboard and undo switch them).
  bool FIsPictureStored = true;
  bool FIsImageIndexStored = false;
  bool FPictureChanged = false;

 protected:
  void PictureChanged(TObject* Sender);
  bool FAutoSize = false;
  bool FCenter = false;
  String FFileLink;
  Integer FImageIndex = 0;
  bool FKeepAspectRatio = true;
  std::unique_ptr<TPicture> FPicture;
  bool FStretched = true;
  bool FHightQuality = false;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
};

// ---------------------------------------------------------------------------------------
// Datasets

class TfrxDataSet : public TfrxDialogComponent {
  FENWIC_CLASS(TfrxDataSet, TfrxDialogComponent)
 public:
  // Joins the process-wide list under its lock.
  explicit TfrxDataSet(TComponent* AOwner);
  // Leaves the process-wide list under its lock before anything else is freed.
  ~TfrxDataSet() override;

  virtual String GetDisplayText(const String& Index);
  virtual Integer GetDisplayWidth(const String& Index);
  virtual TfrxFieldType GetFieldType(const String& Index);
  virtual Variant GetValue(const String& Index);
  // Blank (after trimming) raises "Invalid property value" ("prInvProp").
  virtual void SetUserName(const String& Value);
  virtual void Initialize() {}
  virtual void Finalize() {}
  virtual void Open();
  virtual void Close();
  virtual void First();
  virtual void Next();
  virtual void Prior();
  virtual bool Eof();
  virtual Integer FieldsCount();
  virtual bool IsBlobField(const String& fName);
  virtual Integer RecordCount();
  virtual void AssignBlobTo(const String& fName, TObject* Obj) {}
  virtual void GetFieldList(TStrings* List);
  void SetName(const String& NewName) override;
  bool HasField(const String& fName);
  // Asks the host to run the dataset's query again (OnRefresh), so that the next run of the
  // report reads the rows as they are now; without a handler the rows stay as they were.
  void Refresh() { CallEvent(OnRefresh, this); }

  bool CloseDataSource() const { return FCloseDataSource; }
  void SetCloseDataSource(bool V) { FCloseDataSource = V; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V) { FEnabled = V; }
  bool OpenDataSource() const { return FOpenDataSource; }
  void SetOpenDataSource(bool V) { FOpenDataSource = V; }
  TfrxRangeBegin RangeBegin() const { return FRangeBegin; }
  void SetRangeBegin(TfrxRangeBegin V) { FRangeBegin = V; }
  TfrxRangeEnd RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(TfrxRangeEnd V) { FRangeEnd = V; }
  Integer RangeEndCount() const { return FRangeEndCount; }
  void SetRangeEndCount(Integer V) { FRangeEndCount = V; }
  TfrxReport* ReportRef() const { return FReportRef; }
  void SetReportRef(TfrxReport* V) { FReportRef = V; }
  const String& UserName() const { return FUserName; }
  Integer RecNo() const { return FRecNo; }

  TfrxCheckEOFEvent OnCheckEOF;
  TNotifyEvent OnFirst, OnNext, OnPrior, OnOpen, OnClose, OnRefresh;

 protected:
  bool FCloseDataSource = false;
  bool FEnabled = true;
  bool FEof = false;
  bool FOpenDataSource = true;
  TfrxRangeBegin FRangeBegin = rbFirst;
  TfrxRangeEnd FRangeEnd = reLast;
  Integer FRangeEndCount = 0;
  TfrxReport* FReportRef = nullptr;
  String FUserName;
  bool FInitialized = false;
  Integer FRecNo = 0;

 private:
  bool FInGlobalList = false;
};

// A dataset driven entirely by its events.
class TfrxUserDataSet : public TfrxDataSet {
  FENWIC_CLASS(TfrxUserDataSet, TfrxDataSet)
 public:
  explicit TfrxUserDataSet(TComponent* AOwner);
  ~TfrxUserDataSet() override;
  void GetFieldList(TStrings* List) override;
  Integer FieldsCount() override;
  Variant GetValue(const String& Index) override;
  String GetDisplayText(const String& Index) override;
  TStrings* Fields() const { return FFields.get(); }
  void SetFields(TStrings* Value) { FFields->Assign(Value); }

  TfrxGetValueEvent OnGetValue;
  TfrxNewGetValueEvent OnNewGetValue;

 protected:
  std::unique_ptr<TStringList> FFields;
};

// The base of adapters over database result sets, with field aliases ("field=alias" lines).
class TfrxCustomDBDataSet : public TfrxDataSet {
  FENWIC_CLASS(TfrxCustomDBDataSet, TfrxDataSet)
 public:
  explicit TfrxCustomDBDataSet(TComponent* AOwner);
  ~TfrxCustomDBDataSet() override;
  // The field name of the first line whose alias equals fName (ignoring case), else fName.
  String ConvertAlias(const String& fName);
  // The alias of the first line whose field name equals fName (ignoring case), else fName.
  String GetAlias(const String& fName);
  Integer FieldsCount() override;
  TStrings* FieldAliases() const { return FAliases.get(); }
  void SetFieldAliases(TStrings* Value) { FAliases->Assign(Value); }

 protected:
  std::unique_ptr<TStringList> FAliases;
  std::unique_ptr<TStringList> FFields;  // alias -> field object, for descendants
};

// The base of database component classes (none in this system).
class TfrxDBComponents : public TComponent {
  FENWIC_CLASS(TfrxDBComponents, TComponent)
 public:
  explicit TfrxDBComponents(TComponent* AOwner) : TComponent(AOwner) {}
  virtual String GetDescription() const { return String(); }
};

// The base of database connections (none in this system).
class TfrxCustomDatabase : public TfrxDialogComponent {
  FENWIC_CLASS(TfrxCustomDatabase, TfrxDialogComponent)
 public:
  explicit TfrxCustomDatabase(TComponent* AOwner) : TfrxDialogComponent(AOwner) {}
  virtual void SetConnected(bool Value) {}
  virtual void SetDatabaseName(const String& Value) {}
  virtual void SetLoginPrompt(bool Value) {}
  virtual void SetParams(TStrings* Value) {}
  virtual bool GetConnected() { return false; }
  virtual String GetDatabaseName() { return String(); }
  virtual bool GetLoginPrompt() { return false; }
  virtual TStrings* GetParams() { return nullptr; }
  virtual String ToString() { return String(); }
  virtual void FromString(const String& Connection) {}
  virtual void SetLogin(const String& Login, const String& Password) {}
};

// The process-wide list of every dataset object, guarded by its own recursive lock.
class TfrxGlobalDataSetList : public TList {
  FENWIC_CLASS(TfrxGlobalDataSetList, TList)
 public:
  TfrxGlobalDataSetList();
  ~TfrxGlobalDataSetList() override;
  // Enter and leave the lock; nothing once the lock is gone.
  void Lock();
  void Unlock();
  std::unique_ptr<std::recursive_mutex> FCriticalSection;
};

// Nil for an empty Name; Default without Component; else the first dataset of the list whose
// UserName equals Name ignoring case, skipping (when Component is a report) datasets owned by
// another report; Default when none qualifies.
TfrxDataSet* FindGlobalDataSet(TfrxDataSet* Default, const String& Name, TComponent* Component);
// Clears List and adds user name and object of every enabled dataset with a user name.
void ListGlobalDataSets(TStrings* List);

// ---------------------------------------------------------------------------------------
// Text objects (frxClass_memo.cpp)

class TfrxCustomMemoView;
FENWIC_ENUM_INFO(TPrinterOrientation, poPortrait, poLandscape);

// A block of text lines with expressions between delimiters, a bound field, a display
// format, a conditional highlight, wrapping, rotation, spacing and HTML-like tags; it can
// grow to fit its text and split across pages.
class TfrxCustomMemoView : public TfrxStretcheable {
  FENWIC_CLASS(TfrxCustomMemoView, TfrxStretcheable)
 public:
  explicit TfrxCustomMemoView(TComponent* AOwner);
  ~TfrxCustomMemoView() override;

  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // The view's device rectangle, then the text rectangle FTextRect inside gaps and frame.
  void PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  // The height the text needs at the object's width (whole report units).
  Extended CalcHeight() override;
  // The width the unwrapped text needs (whole report units).
  virtual Extended CalcWidth();
  void InitPart() override;
  // Keeps the text that fits the current height and leaves the rest in FPartMemo; returns
  // the free space below the fitted text, or Height when not one line fits.
  Extended DrawPart() override;
  void GetData() override;
  void BeforePrint() override;
  void AfterPrint() override;
  // The prepared-page differences; moves LastParaBreak into FirstParaBreak afterwards.
  String Diff(TfrxComponent* AComponent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  String GetComponentText() override;
  String GetDescription() const override;

  // The display-format rule with this object's font charset (AFormat nil: DisplayFormat).
  String FormatData(const Variant& Value, const TfrxFormat* AFormat = nullptr);
  // The text as the layout wraps it at the object's width, or (WrapWords false) without tags.
  String WrapText(bool WrapWords);
  // Replaces the draw-time macros "[TOTALPAGES#]" and "[COPYNAME#]".
  void ExtractMacros();
  // The next value prints even when it repeats the last one.
  void ResetSuppress();
  // Left plus right (top plus bottom) insets of the text: gaps, framed sides, shadow.
  Extended TextInsetX() const;
  Extended TextInsetY() const;
  // Where the lines of an unrotated text stand on paper, in report units: the room of the
  // lines (its left edge and width, before the first line's paragraph gap) and the top and
  // bottom of the text block, for the view's own frame or another one (Frame). The PDF export
  // sets its text there, and printing draws it there.
  struct TPaperTextBox {
    Extended Left = 0, Width = 0;
    Integer Top = 0, Bottom = 0;
  };
  TPaperTextBox PaperTextBox(const TfrxFrame& Frame) const;
  // The value of one bracketed expression, with an optional " #" format suffix.
  String EvaluateBracketText(const String& Text);
  // The text split at its bracketed expressions (frxClass_memo.cpp), kept while the text
  // and the delimiters stay what they were, and one expression of it.
  struct TExpressions;
  struct TBracketExpression;

  bool AllowExpressions() const { return FAllowExpressions; }
  void SetAllowExpressions(bool V) { FAllowExpressions = V; }
  bool AllowHTMLTags() const { return FAllowHTMLTags; }
  void SetAllowHTMLTags(bool V) { FAllowHTMLTags = V; }
  bool AutoWidth() const { return FAutoWidth; }
  void SetAutoWidth(bool V) { FAutoWidth = V; }
  Extended CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(Extended V);
  bool Clipped() const { return FClipped; }
  void SetClipped(bool V) { FClipped = V; }
  TfrxFormat* DisplayFormat() const { return FDisplayFormat.get(); }
  void SetDisplayFormat(TfrxFormat* V) { FDisplayFormat->Assign(V); }
  const String& ExpressionDelimiters() const { return FExpressionDelimiters; }
  void SetExpressionDelimiters(const String& V) { FExpressionDelimiters = V; }
  TfrxCustomMemoView* FlowTo() const { return FFlowTo; }
  // An object naming itself is ignored.
  void SetFlowTo(TfrxCustomMemoView* V);
  bool FirstParaBreak() const { return FFirstParaBreak; }
  void SetFirstParaBreak(bool V) { FFirstParaBreak = V; }
  Extended GapX() const { return FGapX; }
  virtual void SetGapX(Extended V);
  Extended GapY() const { return FGapY; }
  virtual void SetGapY(Extended V);
  TfrxHAlign HAlign() const { return FHAlign; }
  void SetHAlign(TfrxHAlign V) { FHAlign = V; }
  bool HideZeros() const { return FHideZeros; }
  void SetHideZeros(bool V) { FHideZeros = V; }
  TfrxHighlight* Highlight() const { return FHighlight.get(); }
  void SetHighlight(TfrxHighlight* V) { FHighlight->Assign(V); }
  bool LastParaBreak() const { return FLastParaBreak; }
  void SetLastParaBreak(bool V) { FLastParaBreak = V; }
  Extended LineSpacing() const { return FLineSpacing; }
  virtual void SetLineSpacing(Extended V);
  TfrxWideStrings* Memo() const { return FMemo.get(); }
  void SetMemo(TStrings* V);
  TfrxWideStrings* Lines() const { return FMemo.get(); }
  TfrxWideStrings* StoredLines() const override { return FMemo.get(); }
  void SetLines(TStrings* V) { SetMemo(V); }
  Extended ParagraphGap() const { return FParagraphGap; }
  void SetParagraphGap(Extended V);
  Integer Rotation() const { return FRotation; }
  // Stores the value mod 360 (the sign kept).
  void SetRotation(Integer V) { FRotation = V % 360; }
  bool RTLReading() const { return FRTLReading; }
  void SetRTLReading(bool V) { FRTLReading = V; }
  const String& Style() const { return FStyle; }
  // Stores the name and, outside template loading, takes the colour, font and frame of the
  // report's style of that name.
  void SetStyle(const String& V);
  // Takes the style's colour, font and frame; nothing for nil.
  virtual void ApplyStyle(TfrxStyleItem* Style);
  bool SuppressRepeated() const { return FSuppressRepeated; }
  void SetSuppressRepeated(bool V) { FSuppressRepeated = V; }
  bool Underlines() const { return FUnderlines; }
  void SetUnderlines(bool V) { FUnderlines = V; }
  TfrxVAlign VAlign() const { return FVAlign; }
  void SetVAlign(TfrxVAlign V) { FVAlign = V; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  bool WordBreak() const { return FWordBreak; }
  void SetWordBreak(bool V) { FWordBreak = V; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool V) { FWordWrap = V; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool V) { FWysiwyg = V; }
  bool UseDefaultCharset() const { return FUseDefaultCharset; }
  void SetUseDefaultCharset(bool V) { FUseDefaultCharset = V; }
  // The lines joined with line breaks; writing replaces the lines.
  String Text() const;
  void SetText(const String& V);
  // The text in the code page of the font's charset.
  AnsiString AnsiText() const;
  void SetAnsiText(const AnsiString& V);
  // The text still to be printed while the object is split.
  String PartMemo() const;

  // Per-print state.
  String FTempMemo;
  Variant FLastValue;
  Integer FTotalPages = 0;
  Integer FCopyNo = 0;
  TRect FTextRect{};
  Extended FPrintScale = 1;

 protected:
  // The layout set-up shared by drawing, splitting and wrapping (the caller holds the
  // layout lock and restores Color).
  void PrepareTextLayout(TfrxDrawText* DrawText, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                         Extended OffsetY);
  // The report's layout object, or the shared one.
  TfrxDrawText* GetDrawText() const;
  // Font, options and gaps of the layout object (the highlight font when it is active).
  void SetupLayoutFont(TfrxDrawText* DrawText);
  // Measures the text unwrapped in a 10000 x 10000 box at scale 1 (the caller holds the lock).
  void LayoutInBigBox(TfrxDrawText* DrawText);

  bool FAllowExpressions = true;
  bool FAllowHTMLTags = false;
  bool FAutoWidth = false;
  Extended FCharSpacing = 0;
  bool FClipped = true;
  std::unique_ptr<TfrxFormat> FDisplayFormat;
  String FExpressionDelimiters = u"[,]";
  TfrxCustomMemoView* FFlowTo = nullptr;
  bool FFirstParaBreak = false;
  Extended FGapX = 2;
  Extended FGapY = 1;
  TfrxHAlign FHAlign = haLeft;
  bool FHideZeros = false;
  std::unique_ptr<TfrxHighlight> FHighlight;
  bool FLastParaBreak = false;
  Extended FLineSpacing = 2;
  std::unique_ptr<TfrxWideStrings> FMemo;
  Extended FParagraphGap = 0;
  // The remaining text is FPartMemo from FPartStart on (so that each part does not copy
  // the whole rest of a long text).
  String FPartMemo;
  size_t FPartStart = 0;
  Integer FRotation = 0;
  bool FRTLReading = false;
  String FStyle;
  bool FSuppressRepeated = false;
  bool FUnderlines = false;
  TfrxVAlign FVAlign = vaTop;
  Variant FValue;
  bool FWordBreak = false;
  bool FWordWrap = true;
  bool FWysiwyg = true;
  bool FUseDefaultCharset = false;
  std::unique_ptr<TExpressions> FExpressions;

 private:
  // Appends the text of B's value to Out.
  void Evaluate(String& Out, const TBracketExpression& B);
  // FTempMemo as BeforePrint took it, while the lines still hold it (their stamp unchanged).
  bool FTempMemoHeld = false;
  std::uint64_t FTempMemoStamp = 0;
  // FTempMemo split again gives the very lines it was taken from.
  bool FTempMemoExact = false;
  // The lines AfterPrint put back still hold FTempMemo (their stamp then, FRestoredStamp):
  // the next BeforePrint need not take the text again.
  bool FTempMemoCurrent = false;
  std::uint64_t FRestoredStamp = 0;
  // GetData's text went into FPrintedLines and was swapped into the memo, whose own lines
  // wait there for AfterPrint, unless the lines changed after the swap (FParkedStamp).
  std::unique_ptr<TfrxWideStrings> FPrintedLines;
  // The room GetData builds the text in, kept from record to record.
  String FTextRoom;
  bool FLinesParked = false;
  std::uint64_t FParkedStamp = 0;
};

// The ordinary text object.
class TfrxMemoView : public TfrxCustomMemoView {
  FENWIC_CLASS(TfrxMemoView, TfrxCustomMemoView)
 public:
  explicit TfrxMemoView(TComponent* AOwner) : TfrxCustomMemoView(AOwner) {}
};

// The system text object (aggregates and system variables in the designer).
class TfrxSysMemoView : public TfrxCustomMemoView {
  FENWIC_CLASS(TfrxSysMemoView, TfrxCustomMemoView)
 public:
  explicit TfrxSysMemoView(TComponent* AOwner) : TfrxCustomMemoView(AOwner) {}
  String GetDescription() const override;
};

// The value of a process-wide report variable by name (the draw-time "[COPYNAME#]" macro
// reads "CopyName" followed by the copy number). Filled by the variables unit; unset, or
// answering false, means there is no such variable.
extern std::function<bool(const String& Name, Variant& Value)> frxGlobalVariableValue;

// ---------------------------------------------------------------------------------------
// Bands and subreports (frxClass_band.cpp)

class TfrxChild;
class TfrxUserDataSet;

class TfrxBand : public TfrxReportComponent {
  FENWIC_CLASS(TfrxBand, TfrxReportComponent)
 public:
  explicit TfrxBand(TComponent* AOwner);
  ~TfrxBand() override;
  // Bands have no look of their own.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override {}
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // On a dot-matrix page the position snaps to the character cells.
  void SetLeft(Extended Value) override;
  void SetTop(Extended Value) override;
  void SetHeight(Extended Value) override;

  // The kind of band: the last index of the 18-entry table whose class the band belongs to;
  // 0 when none matches.
  Integer BandNumber() const;
  // The class name without "Tfrx" and "Band".
  String BandName() const;

  bool AllowSplit() const { return FAllowSplit; }
  void SetAllowSplit(bool V) { FAllowSplit = V; }
  TfrxChild* Child() const { return FChild; }
  // Refuses a chain of children that leads back to this band ("clCirRefNotAllow").
  void SetChild(TfrxChild* Value);
  bool KeepChild() const { return FKeepChild; }
  void SetKeepChild(bool V) { FKeepChild = V; }
  const String& OnAfterCalcHeight() const { return FOnAfterCalcHeight; }
  void SetOnAfterCalcHeight(const String& V) { FOnAfterCalcHeight = V; }
  const String& OutlineText() const { return FOutlineText; }
  void SetOutlineText(const String& V) { FOutlineText = V; }
  bool Overflow() const { return FOverflow; }
  void SetOverflow(bool V) { FOverflow = V; }
  bool StartNewPage() const { return FStartNewPage; }
  void SetStartNewPage(bool V) { FStartNewPage = V; }
  bool Stretched() const { return FStretched; }
  void SetStretched(bool V) { FStretched = V; }
  bool PrintChildIfInvisible() const { return FPrintChildIfInvisible; }
  void SetPrintChildIfInvisible(bool V) { FPrintChildIfInvisible = V; }
  bool Vertical() const { return FVertical; }
  void SetVertical(bool V) { FVertical = V; }

  // Engine state.
  std::unique_ptr<TList> FSubBands;
  TfrxBand* FHeader = nullptr;
  TfrxBand* FFooter = nullptr;
  TfrxBand* FGroup = nullptr;
  Integer FLineN = 0;
  Integer FLineThrough = 0;
  Integer FOriginalObjectsCount = -1;
  bool FHasVBands = false;
  Extended FStretchedHeight = 0;

 protected:
  // Whether the band lies on a dot-matrix page.
  bool OnDotMatrixPage() const;
  bool FAllowSplit = false;
  TfrxChild* FChild = nullptr;
  bool FKeepChild = false;
  String FOnAfterCalcHeight;
  String FOutlineText;
  bool FOverflow = false;
  bool FStartNewPage = false;
  bool FStretched = false;
  bool FPrintChildIfInvisible = false;
  bool FVertical = false;
};

class TfrxDataBand : public TfrxBand {
  FENWIC_CLASS(TfrxDataBand, TfrxBand)
 public:
  explicit TfrxDataBand(TComponent* AOwner);
  ~TfrxDataBand() override;
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  Extended ColumnGap() const { return FColumnGap; }
  void SetColumnGap(Extended V);
  Extended ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(Extended V);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer V) { FColumns = V; }
  Integer CurColumn() const { return FCurColumn; }
  // Above Columns becomes 1; column 1 resets FMaxY; Left follows the column.
  void SetCurColumn(Integer Value);
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  bool FooterAfterEach() const { return FFooterAfterEach; }
  void SetFooterAfterEach(bool V) { FFooterAfterEach = V; }
  bool KeepFooter() const { return FKeepFooter; }
  void SetKeepFooter(bool V) { FKeepFooter = V; }
  bool KeepHeader() const { return FKeepHeader; }
  void SetKeepHeader(bool V) { FKeepHeader = V; }
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool V) { FKeepTogether = V; }
  bool PrintIfDetailEmpty() const { return FPrintIfDetailEmpty; }
  void SetPrintIfDetailEmpty(bool V) { FPrintIfDetailEmpty = V; }
  Integer RowCount() const { return FRowCount; }
  // Also the private dataset's RangeEndCount.
  void SetRowCount(Integer Value);
  const String& OnMasterDetail() const { return FOnMasterDetail; }
  void SetOnMasterDetail(const String& V) { FOnMasterDetail = V; }
  TfrxUserDataSet* VirtualDataSet() const { return FVirtualDataSet.get(); }

  // Engine state: lowest bottom reached by the columns.
  Extended FMaxY = 0;

 protected:
  Extended FColumnGap = 0;
  Extended FColumnWidth = 0;
  Integer FColumns = 0;
  Integer FCurColumn = 0;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  bool FFooterAfterEach = false;
  bool FKeepFooter = false;
  bool FKeepHeader = false;
  bool FKeepTogether = false;
  bool FPrintIfDetailEmpty = false;
  Integer FRowCount = 0;
  String FOnMasterDetail;
  std::unique_ptr<TfrxUserDataSet> FVirtualDataSet;
};

#define FRX_BAND_CLASS(Name, Base)                          \
  class Name : public Base {                                \
    FENWIC_CLASS(Name, Base)                                \
   public:                                                  \
    explicit Name(TComponent* AOwner) : Base(AOwner) {}    \
  };

FRX_BAND_CLASS(TfrxMasterData, TfrxDataBand)
FRX_BAND_CLASS(TfrxDetailData, TfrxDataBand)
FRX_BAND_CLASS(TfrxSubdetailData, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand4, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand5, TfrxDataBand)
FRX_BAND_CLASS(TfrxDataBand6, TfrxDataBand)
FRX_BAND_CLASS(TfrxFooter, TfrxBand)
FRX_BAND_CLASS(TfrxColumnHeader, TfrxBand)
FRX_BAND_CLASS(TfrxColumnFooter, TfrxBand)
FRX_BAND_CLASS(TfrxReportTitle, TfrxBand)
FRX_BAND_CLASS(TfrxReportSummary, TfrxBand)
FRX_BAND_CLASS(TfrxChild, TfrxBand)
// An invisible band: the engine's container of objects outside bands.
FRX_BAND_CLASS(TfrxNullBand, TfrxBand)
#undef FRX_BAND_CLASS

class TfrxHeader : public TfrxBand {
  FENWIC_CLASS(TfrxHeader, TfrxBand)
 public:
  explicit TfrxHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool ReprintOnNewPage() const { return FReprintOnNewPage; }
  void SetReprintOnNewPage(bool V) { FReprintOnNewPage = V; }

 protected:
  bool FReprintOnNewPage = false;
};

class TfrxPageHeader : public TfrxBand {
  FENWIC_CLASS(TfrxPageHeader, TfrxBand)
 public:
  explicit TfrxPageHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
  void SetPrintOnFirstPage(bool V) { FPrintOnFirstPage = V; }

 protected:
  bool FPrintOnFirstPage = true;
};

class TfrxPageFooter : public TfrxBand {
  FENWIC_CLASS(TfrxPageFooter, TfrxBand)
 public:
  explicit TfrxPageFooter(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnFirstPage() const { return FPrintOnFirstPage; }
  void SetPrintOnFirstPage(bool V) { FPrintOnFirstPage = V; }
  bool PrintOnLastPage() const { return FPrintOnLastPage; }
  void SetPrintOnLastPage(bool V) { FPrintOnLastPage = V; }

 protected:
  bool FPrintOnFirstPage = true;
  bool FPrintOnLastPage = true;
};

class TfrxGroupHeader : public TfrxBand {
  FENWIC_CLASS(TfrxGroupHeader, TfrxBand)
 public:
  explicit TfrxGroupHeader(TComponent* AOwner) : TfrxBand(AOwner) {}
  // The common differences, then " DrillName" when DrillDown.
  String Diff(TfrxComponent* AComponent) override;
  const String& Condition() const { return FCondition; }
  void SetCondition(const String& V) { FCondition = V; }
  const String& DrillName() const { return FDrillName; }
  void SetDrillName(const String& V) { FDrillName = V; }
  bool DrillDown() const { return FDrillDown; }
  void SetDrillDown(bool V) { FDrillDown = V; }
  bool ExpandDrillDown() const { return FExpandDrillDown; }
  void SetExpandDrillDown(bool V) { FExpandDrillDown = V; }
  bool ShowFooterIfDrillDown() const { return FShowFooterIfDrillDown; }
  void SetShowFooterIfDrillDown(bool V) { FShowFooterIfDrillDown = V; }
  bool ShowChildIfDrillDown() const { return FShowChildIfDrillDown; }
  void SetShowChildIfDrillDown(bool V) { FShowChildIfDrillDown = V; }
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool V) { FKeepTogether = V; }
  bool ReprintOnNewPage() const { return FReprintOnNewPage; }
  void SetReprintOnNewPage(bool V) { FReprintOnNewPage = V; }
  bool ResetPageNumbers() const { return FResetPageNumbers; }
  void SetResetPageNumbers(bool V) { FResetPageNumbers = V; }

  // Engine state: the last value of Condition, and when FLastKeyHeld the stored value of the
  // field it was read from (TfrxDBDataset::StoredValueKey).
  Variant FLastValue;
  std::string FLastKey;
  bool FLastKeyHeld = false;

 protected:
  String FCondition, FDrillName;
  bool FDrillDown = false, FExpandDrillDown = false, FShowFooterIfDrillDown = false, FShowChildIfDrillDown = false;
  bool FKeepTogether = false, FReprintOnNewPage = false, FResetPageNumbers = false;
};

class TfrxGroupFooter : public TfrxBand {
  FENWIC_CLASS(TfrxGroupFooter, TfrxBand)
 public:
  explicit TfrxGroupFooter(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool HideIfSingleDataRecord() const { return FHideIfSingleDataRecord; }
  void SetHideIfSingleDataRecord(bool V) { FHideIfSingleDataRecord = V; }

 protected:
  bool FHideIfSingleDataRecord = false;
};

class TfrxOverlay : public TfrxBand {
  FENWIC_CLASS(TfrxOverlay, TfrxBand)
 public:
  explicit TfrxOverlay(TComponent* AOwner) : TfrxBand(AOwner) {}
  bool PrintOnTop() const { return FPrintOnTop; }
  void SetPrintOnTop(bool V) { FPrintOnTop = V; }

 protected:
  bool FPrintOnTop = false;
};

// A view that embeds another report page; the engine prints that page's bands at its place.
class TfrxSubreport : public TfrxView {
  FENWIC_CLASS(TfrxSubreport, TfrxView)
 public:
  explicit TfrxSubreport(TComponent* AOwner);
  // Clears the page's back-link.
  ~TfrxSubreport() override;
  // The view, then the name at (FX + 2, FY + 2) in the object's font.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TfrxReportPage* Page() const { return FPage; }
  // Also sets the page's SubReport back-link (and clears the old page's).
  void SetPage(TfrxReportPage* Value);
  bool PrintOnParent() const { return FPrintOnParent; }
  void SetPrintOnParent(bool V) { FPrintOnParent = V; }

 protected:
  TfrxReportPage* FPage = nullptr;
  bool FPrintOnParent = false;
};

// ---------------------------------------------------------------------------------------
// Report pages (frxClass_page.cpp)

FENWIC_ENUM(TfrxDuplexMode, dmNone, dmVertical, dmHorizontal, dmSimplex);

using TfrxBandClass = TClass;

// A printable page: paper and margins in millimetres, orientation, page columns, bins,
// duplex, a back picture with the page's colour and frame, designer guides and the flags
// that steer the engine. Its children are bands.
class TfrxReportPage : public TfrxPage {
  FENWIC_CLASS(TfrxReportPage, TfrxPage)
 public:
  // A4 portrait (paper 9 of the standard table), margins 0.
  explicit TfrxReportPage(TComponent* AOwner);
  // Frees what the page owns and clears the embedding subreport's Page.
  ~TfrxReportPage() override;

  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // 10 mm margins; paper, size and orientation from the current printer; the size update.
  virtual void SetDefaults();
  // Paper writes (see the notes in frxClass_page.cpp on loading).
  virtual void SetPaperHeight(Extended Value);
  virtual void SetPaperWidth(Extended Value);
  virtual void SetPaperSize(Integer Value);
  // Sets paper number, width and height at once and updates the size.
  void SetSizeAndDimensions(Integer ASize, Extended AWidth, Extended AHeight);
  // Runs the size update postponed while the page was being loaded.
  void Loaded() override;
  // The back picture sized to the printable area and drawn there.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
  void AlignChildren() override;
  // The first direct child of that band class (or a descendant class); nil.
  TfrxBand* FindBand(TfrxBandClass Band) const;
  bool IsSubReport() const { return FSubReport != nullptr; }
  void ClearGuides();

  TfrxPictureView* BackPictureView() const { return FBackPicture.get(); }
  TPicture* BackPicture() const { return FBackPicture->Picture(); }
  void SetBackPicture(TPicture* V) { FBackPicture->SetPicture(V); }
  TColor Color() const { return FBackPicture->Color(); }
  void SetColor(TColor V) { FBackPicture->SetColor(V); }
  TfrxFrame* Frame() const { return FBackPicture->Frame(); }
  void SetFrame(TfrxFrame* V) { FBackPicture->SetFrame(V); }
  Integer Bin() const { return FBin; }
  void SetBin(Integer V) { FBin = V; }
  Integer BinOtherPages() const { return FBinOtherPages; }
  void SetBinOtherPages(Integer V) { FBinOtherPages = V; }
  Extended BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(Extended V);
  Integer Columns() const { return FColumns; }
  // Above 1000 raises the invalid-property-value error and keeps the old value.
  void SetColumns(Integer Value);
  Extended ColumnWidth() const { return FColumnWidth; }
  void SetColumnWidth(Extended V);
  TStrings* ColumnPositions() const { return FColumnPositions.get(); }
  void SetColumnPositions(TStrings* V) { FColumnPositions->Assign(V); }
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* V);
  String DataSetName() const;
  void SetDataSetName(const String& V);
  TfrxDuplexMode Duplex() const { return FDuplex; }
  void SetDuplex(TfrxDuplexMode V) { FDuplex = V; }
  bool EndlessHeight() const { return FEndlessHeight; }
  void SetEndlessHeight(bool V) { FEndlessHeight = V; }
  bool EndlessWidth() const { return FEndlessWidth; }
  void SetEndlessWidth(bool V) { FEndlessWidth = V; }
  TStrings* HGuides() const { return FHGuides.get(); }
  void SetHGuides(TStrings* V) { FHGuides->Assign(V); }
  bool LargeDesignHeight() const { return FLargeDesignHeight; }
  void SetLargeDesignHeight(bool V) { FLargeDesignHeight = V; }
  Extended LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(Extended V);
  bool MirrorMargins() const { return FMirrorMargins; }
  void SetMirrorMargins(bool V) { FMirrorMargins = V; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  // Swaps the paper and turns the margins by a quarter (only stored while loading).
  void SetOrientation(TPrinterOrientation Value);
  const String& OutlineText() const { return FOutlineText; }
  void SetOutlineText(const String& V) { FOutlineText = V; }
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool V) { FPrintIfEmpty = V; }
  bool PrintOnPreviousPage() const { return FPrintOnPreviousPage; }
  void SetPrintOnPreviousPage(bool V) { FPrintOnPreviousPage = V; }
  bool ResetPageNumbers() const { return FResetPageNumbers; }
  void SetResetPageNumbers(bool V) { FResetPageNumbers = V; }
  Extended RightMargin() const { return FRightMargin; }
  void SetRightMargin(Extended V);
  TfrxSubreport* SubReport() const { return FSubReport; }
  bool TitleBeforeHeader() const { return FTitleBeforeHeader; }
  void SetTitleBeforeHeader(bool V) { FTitleBeforeHeader = V; }
  Extended TopMargin() const { return FTopMargin; }
  void SetTopMargin(Extended V);
  TStrings* VGuides() const { return FVGuides.get(); }
  void SetVGuides(TStrings* V) { FVGuides->Assign(V); }
  const String& OnAfterPrint() const { return FOnAfterPrint; }
  void SetOnAfterPrint(const String& V) { FOnAfterPrint = V; }
  const String& OnBeforePrint() const { return FOnBeforePrint; }
  void SetOnBeforePrint(const String& V) { FOnBeforePrint = V; }
  const String& OnManualBuild() const { return FOnManualBuild; }
  void SetOnManualBuild(const String& V) { FOnManualBuild = V; }
  bool BackPictureVisible() const { return FBackPictureVisible; }
  void SetBackPictureVisible(bool V) { FBackPictureVisible = V; }
  bool BackPicturePrintable() const { return FBackPicturePrintable; }
  void SetBackPicturePrintable(bool V) { FBackPicturePrintable = V; }
  Integer PageCount() const { return FPageCount; }
  // Values below 1 are ignored.
  void SetPageCount(Integer Value) {
    if (Value >= 1) FPageCount = Value;
  }
  Extended PaperHeight() const { return FPaperHeight; }
  Integer PaperSize() const { return FPaperSize; }
  Extended PaperWidth() const { return FPaperWidth; }

  // Engine state: the page's horizontal and vertical bands.
  std::unique_ptr<TList> FSubBands;
  std::unique_ptr<TList> FVSubBands;

 protected:
  friend class TfrxSubreport;
  // Width and Height from the paper size (fr01cm units to the millimetre); postponed
  // while the page is being loaded.
  void UpdateDimensions();
  // The same, whether or not the page is being loaded.
  void ApplyDimensions();

  std::unique_ptr<TfrxPictureView> FBackPicture;
  Integer FBin = 7;
  Integer FBinOtherPages = 7;
  Extended FBottomMargin = 0;
  Integer FColumns = 0;
  Extended FColumnWidth = 0;
  std::unique_ptr<TStringList> FColumnPositions;
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
  TfrxDuplexMode FDuplex = dmNone;
  bool FEndlessHeight = false;
  bool FEndlessWidth = false;
  std::unique_ptr<TStringList> FHGuides;
  bool FLargeDesignHeight = false;
  Extended FLeftMargin = 0;
  bool FMirrorMargins = false;
  TPrinterOrientation FOrientation = poPortrait;
  String FOutlineText;
  bool FPrintIfEmpty = true;
  bool FPrintOnPreviousPage = false;
  bool FResetPageNumbers = false;
  Extended FRightMargin = 0;
  TfrxSubreport* FSubReport = nullptr;
  bool FTitleBeforeHeader = true;
  Extended FTopMargin = 0;
  std::unique_ptr<TStringList> FVGuides;
  String FOnAfterPrint, FOnBeforePrint, FOnManualBuild;
  bool FBackPictureVisible = true;
  bool FBackPicturePrintable = true;
  Integer FPageCount = 1;
  Extended FPaperHeight = 0;
  Integer FPaperSize = 0;
  Extended FPaperWidth = 0;
};

// ---------------------------------------------------------------------------------------
// Interim members of the report that later parts complete

FENWIC_ENUM(TfrxPreviewButton, pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
            pbEdit, pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail);
FENWIC_SET(TfrxPreviewButtons, TfrxPreviewButton);
FENWIC_ENUM(TfrxZoomMode, zmDefault, zmWholePage, zmPageWidth, zmManyPages);
FENWIC_ENUM(TfrxPrintMode, pmDefault, pmSplit, pmJoin, pmScale);
FENWIC_ENUM(TfrxPrintPages, ppAll, ppOdd, ppEven);

// How the engine runs and reports errors. Clear resets only ConvertNulls, IgnoreDevByZero
// and DoublePass; Assign leaves DestroyForms, EnableThreadSafe, UseGlobalDataSetList and
// ReportThread.
class TfrxEngineOptions : public TPersistent {
  FENWIC_CLASS(TfrxEngineOptions, TPersistent)
 public:
  TfrxEngineOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  bool ConvertNulls() const { return FConvertNulls; }
  void SetConvertNulls(bool V) { FConvertNulls = V; }
  bool DestroyForms() const { return FDestroyForms; }
  void SetDestroyForms(bool V) { FDestroyForms = V; }
  bool DoublePass() const { return FDoublePass; }
  void SetDoublePass(bool V) { FDoublePass = V; }
  Integer MaxMemSize() const { return FMaxMemSize; }
  void SetMaxMemSize(Integer V) { FMaxMemSize = V; }
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool V) { FPrintIfEmpty = V; }
  TObject* ReportThread() const { return FReportThread; }
  void SetReportThread(TObject* V) { FReportThread = V; }
  bool EnableThreadSafe() const { return FEnableThreadSafe; }
  void SetEnableThreadSafe(bool V) { FEnableThreadSafe = V; }
  TfrxSilentMode NewSilentMode() const { return FNewSilentMode; }
  void SetNewSilentMode(TfrxSilentMode V) { FNewSilentMode = V; }
  // True exactly when NewSilentMode is simSilent; writing picks simSilent or simMessageBoxes.
  bool SilentMode() const { return FNewSilentMode == simSilent; }
  void SetSilentMode(bool V) { FNewSilentMode = V ? simSilent : simMessageBoxes; }
  const String& TempDir() const { return FTempDir; }
  void SetTempDir(const String& V) { FTempDir = V; }
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool V) { FUseFileCache = V; }
  bool UseGlobalDataSetList() const { return FUseGlobalDataSetList; }
  void SetUseGlobalDataSetList(bool V) { FUseGlobalDataSetList = V; }
  bool IgnoreDevByZero() const { return FIgnoreDevByZero; }
  void SetIgnoreDevByZero(bool V) { FIgnoreDevByZero = V; }

 private:
  bool FConvertNulls = true;
  bool FDestroyForms = true;
  bool FDoublePass = false;
  Integer FMaxMemSize = 10;
  bool FPrintIfEmpty = true;
  TObject* FReportThread = nullptr;
  bool FEnableThreadSafe = false;
  TfrxSilentMode FNewSilentMode = simMessageBoxes;
  String FTempDir;
  bool FUseFileCache = false;
  bool FUseGlobalDataSetList = true;
  bool FIgnoreDevByZero = false;
};

// How the preview window behaves. Clear resets only the outline, cache and thumbnail
// settings; Assign copies everything.
class TfrxPreviewOptions : public TPersistent {
  FENWIC_CLASS(TfrxPreviewOptions, TPersistent)
 public:
  TfrxPreviewOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  bool FAllowEdit = true;
  TfrxPreviewButtons FButtons = TfrxPreviewButtons::FromBits(4095);
  bool FDoubleBuffered = true;
  bool FMaximized = true;
  bool FMDIChild = false;
  bool FModal = true;
  bool FOutlineExpand = true;
  bool FOutlineVisible = false;
  Integer FOutlineWidth = 120;
  Integer FPagesInCache = 50;
  bool FShowCaptions = false;
  bool FThumbnailVisible = false;
  Extended FZoom = 1;
  TfrxZoomMode FZoomMode = zmDefault;
  bool FPictureCacheInFile = false;
  bool FRTLPreview = false;
};

// How printing is done.
class TfrxPrintOptions : public TPersistent {
  FENWIC_CLASS(TfrxPrintOptions, TPersistent)
 public:
  TfrxPrintOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  Integer FCopies = 1;
  bool FCollate = true;
  String FPageNumbers;
  Integer FPagesOnSheet = 0;
  String FPrinter;
  TfrxPrintMode FPrintMode = pmDefault;
  Integer FPrintOnSheet = 0;
  TfrxPrintPages FPrintPages = ppAll;
  bool FReverse = false;
  bool FShowDialog = true;
  bool FSwapPageSize = false;
  String FPrnOutFileName;
  TfrxDuplexMode FDuplex = dmNone;
  Integer FSplicingLine = 3;
};

// Descriptive data of the report, its password and database connection name.
class TfrxReportOptions : public TPersistent {
  FENWIC_CLASS(TfrxReportOptions, TPersistent)
 public:
  explicit TfrxReportOptions(TfrxReport* AReport = nullptr);
  ~TfrxReportOptions() override;
  void Assign(const TObject* Source) override;
  void Clear();
  // True when there is no password or it equals PrevPassword or HiddenPassword; otherwise
  // asks for it (TfrxPasswordForm); a refusal reports "Invalid password".
  bool CheckPassword();
  TfrxReport* Report() const { return FReport; }
  const String& ConnectionName() const { return FConnectionName; }
  // Stores the name and, when the report's OnSetConnection is set, raises it with the
  // connection string of every registry key that holds one.
  void SetConnectionName(const String& Value);
  TStrings* Description() const { return FDescription.get(); }
  void SetDescription(TStrings* Value) { FDescription->Assign(Value); }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  const String& Password() const { return FPassword; }
  void SetPassword(const String& V) { FPassword = V; }
  const String& PrevPassword() const { return FPrevPassword; }
  void SetPrevPassword(const String& V) { FPrevPassword = V; }
  const String& HiddenPassword() const { return FHiddenPassword; }
  void SetHiddenPassword(const String& V) { FHiddenPassword = V; }
  bool Info() const { return FInfo; }
  void SetInfo(bool V) { FInfo = V; }

  String FAuthor;
  bool FCompressed = false;
  TDateTime FCreateDate = 0;
  String FInitString;
  String FName;
  TDateTime FLastChange = 0;
  String FVersionBuild, FVersionMajor, FVersionMinor, FVersionRelease;

 private:
  TfrxReport* FReport;
  String FConnectionName;
  std::unique_ptr<TStringList> FDescription;
  std::unique_ptr<TPicture> FPicture;
  String FPassword, FPrevPassword, FHiddenPassword;
  bool FInfo = false;
};

// The template password is stored with every UTF-16 unit lowered by 10 (wrapping).
String ScramblePassword(const String& S);
String UnscramblePassword(const String& S);

// One dataset the report uses.
class TfrxDataSetItem : public TCollectionItem {
  FENWIC_CLASS(TfrxDataSetItem, TCollectionItem)
 public:
  explicit TfrxDataSetItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* Value);
  String DataSetName() const;
  void SetDataSetName(const String& Value);

 private:
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
};

// The datasets a report uses (not owned).
class TfrxReportDataSets : public TCollection {
  FENWIC_CLASS(TfrxReportDataSets, TCollection)
 public:
  explicit TfrxReportDataSets(TfrxReport* AReport);
  void Add(TfrxDataSet* ds);
  TfrxDataSetItem* Items(Integer Index) const { return static_cast<TfrxDataSetItem*>(TCollection::Items(Index)); }
  TfrxDataSetItem* Find(TfrxDataSet* ds) const;
  TfrxDataSetItem* Find(const String& Name) const;
  // Frees the first item Find(Name) finds; nothing when none.
  void Delete(const String& Name);
  // For every item with a dataset: its ReportRef := the report, then its Initialize.
  void Initialize();
  // For every item with a dataset: its Finalize.
  void Finalize();
  TfrxReport* Report() const { return FReport; }

 private:
  TfrxReport* FReport;
};

// One named style: the colour, font and frame a text object takes by the style's name.
class TfrxStyleItem : public TCollectionItem {
  FENWIC_CLASS(TfrxStyleItem, TCollectionItem)
 public:
  // Colour clNone, font Arial 10 with the default character set, a new frame.
  explicit TfrxStyleItem(TCollection* Collection = nullptr);
  ~TfrxStyleItem() override;
  // From another style: name (without the uniqueness test), colour, font and frame.
  void Assign(const TObject* Source) override;
  const String& Name() const { return FName; }
  // Another style of the same collection with that name (ignoring case) raises "clDupName";
  // the style keeps its old name.
  void SetName(const String& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  TfrxFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TfrxFrame* Value);
  // Name := "Style" followed by the smallest number from 1 that no style of the collection
  // uses.
  void CreateUniqueName();

 private:
  String FName;
  TColor FColor;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TfrxFrame> FFrame;
};

// A report's styles (FReport nil for a collection of a style sheet).
class TfrxStyles : public TCollection {
  FENWIC_CLASS(TfrxStyles, TCollection)
 public:
  explicit TfrxStyles(TfrxReport* AReport = nullptr);
  TfrxStyleItem* Add();
  TfrxStyleItem* Items(Integer Index) const { return static_cast<TfrxStyleItem*>(TCollection::Items(Index)); }
  // The style of that name ignoring case; nil when none.
  TfrxStyleItem* Find(const String& Name) const;
  // Clears List and adds the style names in order.
  void GetList(TStrings* List) const;
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TfrxReport* Report() const { return FReport; }
  // Every text object of the report whose style this collection has takes it again; one
  // whose style it lacks gets an empty style. Nothing without a report.
  void Apply();
  // Style files (".fs3"): root "style" with "Name" and one "item" per style. Malformed XML
  // raises the XML reader's error; another root loads an empty collection; a bad attribute
  // adds a line to Errors and reading goes on. Loading ends with Apply.
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream);
  void LoadFromXMLItem(TfrxXMLItem* Item, bool OldXMLFormat);
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;
  void SaveToXMLItem(TfrxXMLItem* Item) const;
  // Error lines of the last load.
  TStringList* Errors() const { return FErrors.get(); }

 private:
  String FName;
  TfrxReport* FReport;
  std::unique_ptr<TStringList> FErrors = std::make_unique<TStringList>();
};

// Style collections combined in one file (root "stylesheet", one "style" per collection).
class TfrxStyleSheet : public TObject {
  FENWIC_CLASS(TfrxStyleSheet, TObject)
 public:
  TfrxStyleSheet();
  ~TfrxStyleSheet() override;
  void Clear();
  // Frees the collection at Index (EListError outside the list).
  void Delete(Integer Index);
  // A new collection without report, appended.
  TfrxStyles* Add();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxStyles* Items(Integer Index) const;
  // By name ignoring case; nil / -1 when none.
  TfrxStyles* Find(const String& Name) const;
  Integer IndexOf(const String& Name) const;
  // Clears List and adds the collections' names in order.
  void GetList(TStrings* List) const;
  void LoadFromFile(const String& FileName);
  // Empties the sheet; only a root "stylesheet" adds collections (one per "style" child).
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;
  // Error lines of the last load.
  TStringList* Errors() const { return FErrors.get(); }

 private:
  std::vector<std::unique_ptr<TfrxStyles>> FItems;
  std::unique_ptr<TStringList> FErrors = std::make_unique<TStringList>();
};

class TfrxCustomDatabase;
class TCustomIniFile;

// How InheritFromTemplate resolves objects named like the template's: ask, delete them or
// rename them.
enum TfrxInheriteMode { imDefault, imDelete, imRename };

// Host events of the report (method references; nothing happens when one is unset).
FENWIC_EVENT(TfrxBeforePrintEvent, TfrxReportComponent* /*Sender*/);
FENWIC_EVENT(TfrxBeforeConnectEvent, TfrxCustomDatabase* /*Sender*/, bool& /*Connected*/);
FENWIC_EVENT(TfrxAfterDisconnectEvent, TfrxCustomDatabase* /*Sender*/);
FENWIC_EVENT(TfrxClickObjectEvent, TfrxView* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
             bool& /*Modified*/);
FENWIC_EVENT(TfrxMouseOverObjectEvent, TfrxView* /*Sender*/);
FENWIC_EVENT(TfrxLoadTemplateEvent, TfrxReport* /*Report*/, const String& /*TemplateName*/);
FENWIC_EVENT(TfrxManualBuildEvent, TfrxPage* /*Page*/);
FENWIC_EVENT(TfrxPrintPageEvent, TfrxReportPage* /*Page*/, Integer /*CopyNo*/);
FENWIC_EVENT(TfrxProgressEvent, TfrxReport* /*Sender*/, TfrxProgressType /*ProgressType*/, Integer /*Progress*/);
FENWIC_EVENT(TfrxSetConnectionEvent, const String& /*ConnString*/);
using TfrxUserFunctionEvent = std::function<Variant(const String& MethodName, Variant& Params)>;
using TfrxEditConnectionEvent = std::function<String(const String& ConnString)>;

// ---------------------------------------------------------------------------------------
// The report: root of the tree

class TfrxReport : public TfrxComponent {
  FENWIC_CLASS(TfrxReport, TfrxComponent)
 public:
  explicit TfrxReport(TComponent* AOwner);
  // Closes an open preview window, unbinds the preview and frees what the report owns.
  ~TfrxReport() override;

  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Whether C is among the objects that a Clear in progress frees together (C may already
  // be gone: only its address is compared).
  bool FreesInBulk(const TComponent* C) const;

  // Error texts of the last load or run: sorted, duplicates ignored.
  TStringList* Errors() const { return FErrors.get(); }
  TfrxEngineOptions* EngineOptions() const { return FEngineOptions.get(); }
  TfrxReportDataSets* DataSets() const { return FDataSets.get(); }
  // The engine and the prepared document: made through frxEngineClass and
  // frxPreviewPagesClass when the report is created, else inert stand-ins.
  TfrxCustomEngine* Engine() const { return FEngine.get(); }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages.get(); }
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  void SetDesigner(TfrxCustomDesigner* Value) { FDesigner = Value; }
  TfrxCustomPreview* Preview() const { return FPreview; }
  // Unbinds the old preview control and binds (and initialises) the new one.
  void SetPreview(TfrxCustomPreview* Value);
  TfrxCustomPreviewForm* PreviewForm() const { return FPreviewForm; }
  void SetPreviewForm(TfrxCustomPreviewForm* Value) { FPreviewForm = Value; }
  bool Terminated() const { return FTerminated; }
  // Stores the flag; true also stops the running script at its next statement.
  virtual void SetTerminated(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  Integer PagesCount() const { return Objects()->Count(); }
  TfrxPage* Pages(Integer Index) const;

  // --- script and expressions (frxClass_script.cpp)
  // The value of Expr: a name DoGetValue resolves, else the expression compiled once by the
  // expression cache and run. AScript nil (or frxCalcFromScript, a call made by a script)
  // means the report script. A failure raises Exception: from a script with the
  // "clErrorInExp" prefix and not collected, otherwise prefixed with CurObject and added
  // to Errors. Division by zero gives Null under IgnoreDevByZero. Nesting deeper than
  // frxMaxCalcDepth (a variable naming itself) raises instead of exhausting the stack.
  virtual Variant Calc(const String& Expr, TObject* AScript = nullptr);
  // Runs the script procedure EventName with Obj (as an object handle) when EventName is
  // set and RunAlways or the engine runs.
  virtual Variant DoNotifyEvent(TObject* Obj, const String& EventName, bool RunAlways = false);
  // The same with an argument array; values the procedure assigns to var parameters come
  // back in Params.
  virtual void DoParamEvent(const String& EventName, Variant& Params, bool RunAlways = false);
  virtual void SetProgressMessage(const String& Value, bool Ishint = false);
  // Binds the template's objects, the report's names and functions to the script and
  // compiles it; false with a "clScrError" line in Errors when the compile fails.
  bool PrepareScript();
  // Resolves a name (data field, system variable, host events, report, global and script
  // variables); false when nothing knows it (Value is then Null).
  bool DoGetValue(const String& Name, Variant& Value);
  // The field of a data-field expression whose ".\"" is at Dot.
  const String& FieldOfName(const String& Name, size_t Dot);
  // The dataset and field an expression IsPlainFieldValue accepts reads (the field name valid
  // until the next evaluation); nil when Expr is no such expression or the kept names are in
  // use.
  TfrxDBDataset* PlainFieldOf(const String& Expr, const String*& Field);
  // From BeginSharedFieldValues to EndSharedFieldValues (the aggregates of one band taking
  // their values in turn, nothing else running between them), Calc reads the value of an
  // expression that is a plain dataset field once and gives it again for the same text.
  void BeginSharedFieldValues();
  void EndSharedFieldValues();
  // Adds a function (a declaration in the script language) answered by OnUserFunction; it
  // survives PrepareScript.
  void AddFunction(const String& FuncName, const String& Category = String(), const String& Description = String());
  void DoBeforePrint(TfrxReportComponent* c);
  void DoAfterPrint(TfrxReportComponent* c);
  void DoPreviewClick(TfrxView* v, TMouseButton Button, TShiftState Shift, bool& Modified, bool DblClick = false);
  // The report's script, its class library added on first use (most reports never run one).
  TfsScript* Script() const;
  TfrxExpressionCache* ExpressionCache() const { return FExpressionCache.get(); }
  bool CaseSensitiveExpressions() const;
  void SetCaseSensitiveExpressions(bool Value);
  // --- running, showing, printing, designing (frxClass_run.cpp)
  // Builds the prepared report; true when no error was collected.
  bool PrepareReport(bool ClearLastReport = true);
  // Opens the preview and prepares into it 50 ms later (or prepares first with
  // OldStyleProgress).
  void ShowReport(bool ClearLastReport = true);
  void ShowPreparedReport();
  bool Print();
  bool Export(TfrxCustomExportFilter* Filter);
  void DesignReport(bool Modal = true, bool MDIChild = false);
  // The entry of a host design environment's component editor; no such environment exists
  // here, so only the guard of an open designer runs (it is brought to the front).
  void DesignReport(TObject* IDesigner, TObject* Editor);
  void DesignReportInPanel(TWinControl* Panel);
  bool DesignPreviewPage();
  // The start timer of ShowReport and its handler.
  TTimer* Timer() const { return FTimer.get(); }
  void PrepareOnTimer(TObject* Sender);
  TfrxProgress* Progress() const { return FProgress; }
  TfsCustomVariable* SelfValue() const { return FSelfValue; }
  TfsCustomVariable* LocalValue() const { return FLocalValue; }
  const String& CurObject() const { return FCurObject; }
  void SetCurObject(const String& Value) { FCurObject = Value; }
  // The report's own text layout object (made on first use).
  TfrxDrawText* DrawText() const;
  // --- templates
  // Empties the template: pages, lists, option groups' own Clear, script text.
  void Clear() override;
  // Clears, then reads FileName when it exists (or raises when ExceptionIfNotFound);
  // returns whether the file existed.
  bool LoadFromFile(const String& FileName, bool ExceptionIfNotFound = false);
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                    bool UseGetAncestor = false) override;
  // Writes beside FileName and renames, so a failed save keeps the old file.
  void SaveToFile(const String& FileName);
  // Makes sure the first page is a data page holding every dialog component.
  void CheckDataPage();
  // --- datasets
  // The main dataset (not owned); writing it takes its UserName as DataSetName.
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* Value);
  // The bound dataset's UserName, else the stored name; writing resolves DataSet by
  // FindDataSet.
  String DataSetName() const;
  void SetDataSetName(const String& Value);
  // The dataset of DataSets whose user name equals Alias ignoring case; nil when none.
  TfrxDataSet* GetDataset(const String& Alias) const;
  // Splits Name."Field" at the first period followed by a quotation mark: the dataset by
  // GetDataset and the field without its closing quotation mark; nil and empty otherwise.
  void GetDatasetAndField(const String& ComplexName, TfrxDataSet*& Dataset, String& Field) const;
  // The dataset's user name when DataSets lists it, else the text of "clDSNotIncl"; empty
  // for nil.
  String GetAlias(TfrxDataSet* DataSet) const;
  // Clears List and adds the user names (objects: the datasets) of DataSets; entries
  // without a dataset are skipped, and with OnlyDB user datasets too.
  void GetDataSetList(TStrings* List, bool OnlyDB = false) const;
  // The enabled datasets of the process-wide list with UseGlobalDataSetList, else those of
  // EnabledDataSets.
  void GetActiveDataSetList(TStrings* List) const;
  TfrxReportDataSets* EnabledDataSets() const { return FEnabledDataSets.get(); }
  TfrxVariables* Variables() const { return FVariables.get(); }
  TfrxStyles* Styles() const { return FStyles.get(); }
  // Copies the given styles (nil empties them).
  void SetStyles(TfrxStyles* Value);
  // Names of the system variables (Date, Time, Page ...), filled by Clear.
  TStrings* SysVariables() const { return FSysVariables.get(); }
  // Expanded drill-down groups, kept across preparations.
  TStrings* DrillState() const { return FDrillState.get(); }
  // --- settings and printer
  // A new settings store the caller frees: the registry store under the current user when
  // IniFile begins with "\Software\", else an ini file of that name.
  TCustomIniFile* GetIniFile() const;
  // The executable's folder with a trailing "/".
  String GetApplicationFolder() const;
  // Makes PrintOptions.Printer the current printer when the printer list has it.
  void SelectPrinter();
  // --- published values
  const String& ParentReport() const { return FParentReport; }
  // Loads the parent template named by V into the report and marks everything inherited
  // (an empty name clears the marks); see frxClass_inherit.cpp.
  void SetParentReport(const String& V);
  // Makes the report a child of the template file templName, resolving name clashes by
  // InheriteMode (imDefault asks the user); false when nothing changed.
  bool InheritFromTemplate(const String& templName, TfrxInheriteMode InheriteMode = imDefault);
  bool DotMatrixReport() const { return FDotMatrixReport; }
  void SetDotMatrixReport(bool V) { FDotMatrixReport = V; }
  const String& IniFile() const { return FIniFile; }
  void SetIniFile(const String& V) { FIniFile = V; }
  bool OldStyleProgress() const { return FOldStyleProgress; }
  void SetOldStyleProgress(bool V) { FOldStyleProgress = V; }
  const String& ScriptLanguage() const { return FScriptLanguage; }
  void SetScriptLanguage(const String& V) { FScriptLanguage = V; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool V) { FShowProgress = V; }
  bool StoreInDFM() const { return FStoreInDFM; }
  void SetStoreInDFM(bool V) { FStoreInDFM = V; }
  const String& OnRunDialogs() const { return FOnRunDialogs; }
  void SetOnRunDialogs(const String& V) { FOnRunDialogs = V; }
  const String& OnStartReport() const { return FOnStartReport; }
  void SetOnStartReport(const String& V) { FOnStartReport = V; }
  const String& OnStopReport() const { return FOnStopReport; }
  void SetOnStopReport(const String& V) { FOnStopReport = V; }
  const String& OnReportPrint() const { return FOnReportPrint; }
  void SetOnReportPrint(const String& V) { FOnReportPrint = V; }
  // Host events.
  TfrxBeforePrintEvent OnAfterPrint, OnBeforePrint;
  TNotifyEvent OnAfterPrintReport, OnPrintReport;
  TfrxBeforeConnectEvent OnBeforeConnect;
  TfrxAfterDisconnectEvent OnAfterDisconnect;
  TNotifyEvent OnBeginDoc, OnEndDoc, OnAfterScriptCompile;
  TfrxClickObjectEvent OnClickObject, OnDblClickObject;
  TfrxMouseOverObjectEvent OnMouseOverObject;
  TfrxGetValueEvent OnGetValue;
  TfrxNewGetValueEvent OnNewGetValue;
  TfrxUserFunctionEvent OnUserFunction;
  TfrxLoadTemplateEvent OnLoadTemplate;
  TfrxManualBuildEvent OnManualBuild;
  TNotifyEvent OnPreview, OnClosePreview;
  TfrxPrintPageEvent OnPrintPage;
  TfrxProgressEvent OnProgressStart, OnProgress, OnProgressStop;
  void DefineProperties(TFiler* Filer) override;
  // The pages go into a host form's resource only while StoreInDFM is true.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TfrxPreviewOptions* PreviewOptions() const { return FPreviewOptions.get(); }
  void SetPreviewOptions(TfrxPreviewOptions* V) { FPreviewOptions->Assign(V); }
  TfrxPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
  void SetPrintOptions(TfrxPrintOptions* V) { FPrintOptions->Assign(V); }
  TfrxReportOptions* ReportOptions() const { return FReportOptions.get(); }
  void SetReportOptions(TfrxReportOptions* V) { FReportOptions->Assign(V); }
  void SetEngineOptions(TfrxEngineOptions* V) { FEngineOptions->Assign(V); }
  TStrings* ScriptText() const;
  void SetScriptText(TStrings* V) { FScriptText->Assign(V); }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& V) { FFileName = V; }
  const String& Version() const { return FVersion; }
  // The version is fixed: the value written is ignored.
  void SetVersion(const String&) {}
  bool Reloading() const { return FReloading; }
  void SetReloading(bool V) { FReloading = V; }
  TfrxSetConnectionEvent OnSetConnection;
  TfrxEditConnectionEvent OnEditConnection;
  // Progress of long work (building, exporting, printing), raised by the prepared document,
  // printing and the export driver: start with 0, each step's number, stop.
  // All three do nothing under EnableThreadSafe.
  virtual void InternalOnProgressStart(TfrxProgressType ProgressType);
  virtual void InternalOnProgress(TfrxProgressType ProgressType, Integer Progress);
  virtual void InternalOnProgressStop(TfrxProgressType ProgressType);

  // The serializer of the load in progress, nil otherwise.
  TfrxXMLSerializer* XMLSerializer() const { return FXMLSerializer; }
  void SetXMLSerializer(TfrxXMLSerializer* Value) { FXMLSerializer = Value; }
  // The ancestor lookup used while the report is written: the parent template's object of
  // the same name, when a parent template is loaded.
  std::function<void(const String&, TPersistent*&)> GetAncestorHandler();
  // The copy of the parent template (the ancestor of every inherited object). A parent read
  // from a file is copied from its bytes when first asked for: most loaded reports are run,
  // not written.
  TfrxReport* ParentReportObject() const;

 protected:
  String FCurObject;
  std::unique_ptr<TfrxReportDataSets> FDataSets;
  TfrxCustomDesigner* FDesigner = nullptr;
  std::unique_ptr<TfrxCustomEngine> FEngine;
  std::unique_ptr<TfrxEngineOptions> FEngineOptions;
  std::unique_ptr<TStringList> FErrors;
  TfsCustomVariable* FLocalValue = nullptr;
  TfsCustomVariable* FSelfValue = nullptr;
  bool FModified = false;
  std::unique_ptr<TfrxCustomPreviewPages> FPreviewPages;
  TfrxCustomPreview* FPreview = nullptr;
  TfrxCustomPreviewForm* FPreviewForm = nullptr;
  bool FTerminated = false;
  mutable std::shared_ptr<TfrxDrawText> FDrawText;
  TfrxXMLSerializer* FXMLSerializer = nullptr;
  mutable std::unique_ptr<TfrxReport> FParentReportObject;
  struct TPendingParent;  // frxClass_inherit.cpp
  mutable std::shared_ptr<TPendingParent> FPendingParent;
  std::unique_ptr<TfrxPreviewOptions> FPreviewOptions;
  std::unique_ptr<TfrxPrintOptions> FPrintOptions;
  std::unique_ptr<TfrxReportOptions> FReportOptions;
  std::unique_ptr<TStringList> FScriptText;
  std::unique_ptr<TStringList> FFakeScriptText;
  String FFileName;
  String FVersion = u"4.15";
  String FParentReport;
  String FDataSetName;
  bool FDotMatrixReport = false;
  String FIniFile = u"\\Software\\Diva Rirazez";
  bool FOldStyleProgress = false;
  String FScriptLanguage = u"PascalScript";
  bool FShowProgress = true;
  bool FStoreInDFM = true;
  String FOnRunDialogs, FOnStartReport, FOnStopReport, FOnReportPrint;
  bool FReloading = false;
  bool FStreamLoaded = false;
  TfrxDataSet* FDataSet = nullptr;
  std::unique_ptr<TfrxReportDataSets> FEnabledDataSets;
  std::unique_ptr<TfrxVariables> FVariables;
  std::unique_ptr<TfrxStyles> FStyles;
  std::unique_ptr<TStringList> FSysVariables;
  std::unique_ptr<TStringList> FDrillState;
  std::unique_ptr<TfsScript> FScript;
  std::unique_ptr<TfrxExpressionCache> FExpressionCache;
  std::unique_ptr<TTimer> FTimer;
  TfrxProgress* FProgress = nullptr;
  Integer FCalcDepth = 0;
  // The field names of data-field expressions ("Dataset.\"field\"") met last, by a hash of the
  // expression, so that the field name is not cut out of the expression for every record.
  struct TFieldOfName {
    String Name, Field;
  };
  std::array<TFieldOfName, 32> FFieldsOfNames;
  // The same for the names inside "<Name>" expressions (aggregates' expressions).
  std::array<TFieldOfName, 16> FAngleNames;
  bool FAngleNamesInUse = false;
  bool FFieldsOfNamesInUse = false;
  // Whether Expr is answered by DoGetValue from a field of a dataset of the report's own
  // dataset class alone, as "Dataset.\"Field\"" or "<Dataset.\"Field\">", with no host
  // handler or variable that could answer it first.
  bool IsPlainFieldValue(const String& Expr) const;
  // The dataset of the report's own class IsPlainFieldValue finds for Expr (nil when it finds
  // none), with the position of the field's ".\"" in the name DoGetValue splits: Expr itself,
  // or the text inside "<>" when Angle.
  TfrxDBDataset* PlainFieldDataSet(const String& Expr, size_t& Dot, bool& Angle) const;
  // The name inside "<Name>", kept by the expression it came from (as FieldOfName keeps
  // fields); only while FAngleNamesInUse is false.
  const String& AngleNameOf(const String& Expr);
  // The value shared between BeginSharedFieldValues and EndSharedFieldValues.
  bool FSharingFieldValues = false;
  bool FSharedValueHeld = false;
  String FSharedExpr;
  Variant FSharedValue;
  // The objects a Clear in progress frees, and the report's components that stay.
  struct TBulkFree;  // frxClass_bulk.h
  TBulkFree* FBulkFree = nullptr;
  friend class TfrxComponent;

 private:
  Variant CallGetFunction(const String& Name);
  Variant CallSetFunction(const String& Name, const Variant& Value);
  Variant CallMacroFunction(const String& MethodName, TfsMethodHelper* Caller);
  void CheckReportDataSets();
  void FreeProgress();
};

// The AScript argument of TfrxReport::Calc for a call made by a script.
inline TObject* const frxCalcFromScript = reinterpret_cast<TObject*>(1);
// How deeply evaluations may nest (report variables naming each other) before Calc raises.
constexpr Integer frxMaxCalcDepth = 64;

// ---------------------------------------------------------------------------------------
// Service bases (implemented by the engine, the prepared document, the preview, the export
// filters and the designer). Slots marked abstract raise EAbstractError on the base.

class TfrxCustomEngine : public TPersistent {
  FENWIC_CLASS(TfrxCustomEngine, TPersistent)
 public:
  explicit TfrxCustomEngine(TfrxReport* AReport);
  ~TfrxCustomEngine() override;

  virtual Extended GetPageHeight() { return FPageHeight; }
  virtual void EndPage();
  virtual void BreakAllKeep() {}
  virtual void NewColumn();
  virtual void NewPage();
  virtual void ShowBand(TfrxBand* Band);
  virtual void ShowBand(TClass Band);
  virtual Extended HeaderHeight();
  virtual Extended FooterHeight();
  virtual Extended FreeSpace();
  virtual Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags);
  virtual bool Run();

  // ShowBand with the report's object of that name (nil when none).
  void ShowBandByName(const String& BandName);
  // Sets the report's Terminated.
  void StopReport();

  Integer CurColumn() const { return FCurColumn; }
  void SetCurColumn(Integer V) { FCurColumn = V; }
  Integer CurVColumn() const { return FCurVColumn; }
  void SetCurVColumn(Integer V) { FCurVColumn = V; }
  Extended CurX() const { return FCurX; }
  void SetCurX(Extended V) { FCurX = V; }
  Extended CurY() const { return FCurY; }
  void SetCurY(Extended V) { FCurY = V; }
  Integer CurLine() const { return FCurLine; }
  void SetCurLine(Integer V) { FCurLine = V; }
  Integer CurLineThrough() const { return FCurLineThrough; }
  void SetCurLineThrough(Integer V) { FCurLineThrough = V; }
  bool DoublePass() const;
  bool FinalPass() const { return FFinalPass; }
  void SetFinalPass(bool V) { FFinalPass = V; }
  Extended PageHeight() { return GetPageHeight(); }
  void SetPageHeight(Extended V) { FPageHeight = V; }
  Extended PageWidth() const { return FPageWidth; }
  void SetPageWidth(Extended V) { FPageWidth = V; }
  TDateTime StartDate() const { return FStartDate; }
  void SetStartDate(TDateTime V) { FStartDate = V; }
  TDateTime StartTime() const { return FStartTime; }
  void SetStartTime(TDateTime V) { FStartTime = V; }
  Integer TotalPages() const { return FTotalPages; }
  void SetTotalPages(Integer V) { FTotalPages = V; }
  bool SecondScriptCall() const { return FSecondScriptCall; }
  void SetSecondScriptCall(bool V) { FSecondScriptCall = V; }
  TList* NotifyList() const { return FNotifyList.get(); }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* V) { FPreviewPages = V; }
  TfrxReport* Report() const { return FReport; }
  bool Running() const { return FRunning; }
  void SetRunning(bool V) { FRunning = V; }
  TfrxRunDialogEvent OnRunDialog;

 protected:
  Integer FCurColumn = 0, FCurVColumn = 0, FCurLine = 0, FCurLineThrough = 0;
  Extended FCurX = 0, FCurY = 0;
  bool FFinalPass = false;
  std::unique_ptr<TList> FNotifyList;
  Extended FPageHeight = 0, FPageWidth = 0;
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  TfrxReport* FReport;
  bool FRunning = false;
  TDateTime FStartDate = 0, FStartTime = 0;
  Integer FTotalPages = 0;
  bool FSecondScriptCall = false;
};

class TfrxCustomOutline : public TPersistent {
  FENWIC_CLASS(TfrxCustomOutline, TPersistent)
 public:
  explicit TfrxCustomOutline(TfrxCustomPreviewPages* APreviewPages);
  virtual Integer GetCount();
  virtual void AddItem(const String& Text, Integer Top);
  virtual void LevelDown(Integer Index);
  virtual void LevelRoot();
  virtual void LevelUp();
  virtual void GetItem(Integer Index, String& Text, Integer& Page, Integer& Top);
  virtual void ShiftItems(TfrxXMLItem* From, Integer NewTop);
  virtual TfrxXMLItem* GetCurPosition();

  Integer Count() { return GetCount(); }
  TfrxXMLItem* CurItem() const { return FCurItem; }
  void SetCurItem(TfrxXMLItem* V) { FCurItem = V; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  TfrxCustomEngine* Engine() const;

 protected:
  TfrxXMLItem* FCurItem = nullptr;
  TfrxCustomPreviewPages* FPreviewPages;
};

class TfrxCustomPreviewPages : public TObject {
  FENWIC_CLASS(TfrxCustomPreviewPages, TObject)
 public:
  // Stores the report and creates the outline (through frxOutlineClass, else the inert one).
  explicit TfrxCustomPreviewPages(TfrxReport* AReport);
  ~TfrxCustomPreviewPages() override;

  virtual Integer GetCount();
  virtual TfrxReportPage* GetPage(Integer Index);
  virtual TPoint GetPageSize(Integer Index);
  virtual void Clear();
  virtual void Initialize();
  virtual void AddObject(TfrxComponent* Obj);
  virtual void AddPage(TfrxReportPage* Page);
  virtual void AddSourcePage(TfrxReportPage* Page);
  virtual void AddToSourcePage(TfrxComponent* Obj);
  virtual void BeginPass();
  virtual void ClearFirstPassPages();
  virtual void CutObjects(Integer APosition);
  virtual void Finish();
  virtual void IncLogicalPageNumber();
  virtual void ResetLogicalPageNumber();
  virtual void PasteObjects(Extended X, Extended Y);
  virtual void ShiftAnchors(Integer From, Integer NewTop);
  virtual void AddPicture(TfrxComponent* Picture);
  virtual bool BandExists(TfrxBand* Band);
  virtual Integer GetCurPosition();
  virtual Integer GetAnchorCurPosition();
  virtual Extended GetLastY(Extended ColumnPosition = 0);
  virtual Integer GetLogicalPageNo();
  virtual Integer GetLogicalTotalPages();
  virtual void AddEmptyPage(Integer Index);
  virtual void DeletePage(Integer Index);
  virtual void ModifyPage(Integer Index, TfrxReportPage* Page);
  virtual void DrawPage(Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                        Extended OffsetY);
  virtual void ObjectOver(Integer Index, Integer X, Integer Y, TMouseButton Button, TShiftState Shift,
                          Extended Scale, Extended OffsetX, Extended OffsetY, bool Click, TCursor& Cursor,
                          bool DBClick = false);
  virtual void AddFrom(TfrxReport* Report);
  virtual void LoadFromStream(TStream* Stream, bool AllowPartialLoading = false);
  virtual void SaveToStream(TStream* Stream);
  virtual bool LoadFromFile(const String& FileName, bool ExceptionIfNotFound = false);
  virtual void SaveToFile(const String& FileName);
  virtual bool Print();
  virtual bool Export(TfrxCustomExportFilter* Filter);
  // Anchors of the prepared document (the text objects' and scripts' links).
  virtual void AddAnchor(const String& Text);
  virtual Integer GetAnchorPage(const String& Text);

  Integer Count() { return GetCount(); }
  TfrxAddPageAction AddPageAction() const { return FAddPageAction; }
  void SetAddPageAction(TfrxAddPageAction V) { FAddPageAction = V; }
  Integer CurPage() const { return FCurPage; }
  void SetCurPage(Integer V) { FCurPage = V; }
  Integer CurPreviewPage() const { return FCurPreviewPage; }
  void SetCurPreviewPage(Integer V) { FCurPreviewPage = V; }
  TfrxCustomEngine* Engine() const { return FEngine; }
  void SetEngine(TfrxCustomEngine* V) { FEngine = V; }
  Integer FirstPage() const { return FFirstPage; }
  void SetFirstPage(Integer V) { FFirstPage = V; }
  TfrxCustomOutline* Outline() const { return FOutline.get(); }
  TfrxReport* Report() const { return FReport; }

 protected:
  TfrxAddPageAction FAddPageAction = apWriteOver;
  Integer FCurPage = 0, FCurPreviewPage = 0;
  TfrxCustomEngine* FEngine = nullptr;
  Integer FFirstPage = 0;
  std::unique_ptr<TfrxCustomOutline> FOutline;
  TfrxReport* FReport;
};

class TfrxCustomPreview : public TCustomControl {
  FENWIC_CLASS(TfrxCustomPreview, TCustomControl)
 public:
  explicit TfrxCustomPreview(TComponent* AOwner) : TCustomControl(AOwner) {}
  virtual void Init();
  virtual void Lock();
  virtual void Unlock();
  virtual void RefreshReport();
  virtual void InternalOnProgressStart(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress);
  virtual void InternalOnProgress(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress);
  virtual void InternalOnProgressStop(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress);
  // What the prepared document's export driver and link handling ask of the preview; the
  // preview control overrides them, the defaults do nothing. PageNo is the 1-based current
  // page; SetPosition shows page PageN (1-based) scrolled to Top (report units); HideMessage
  // removes the message the control shows over the pages. Hint and ShowHint set the hint
  // shown over the workspace (the defaults store it on the control). Invalidate and Repaint
  // are the control's own virtual members.
  virtual Integer PageNo() { return 0; }
  virtual void SetPageNo(Integer Value) {}
  virtual void SetPosition(Integer PageN, Integer Top) {}
  virtual void HideMessage() {}
  virtual void SetHint(const String& Value) { TCustomControl::SetHint(Value); }
  virtual void SetShowHint(bool Value) { TCustomControl::SetShowHint(Value); }

  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* V) { FPreviewPages = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  bool UseReportHints() const { return FUseReportHints; }
  void SetUseReportHints(bool V) { FUseReportHints = V; }

 protected:
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  TfrxReport* FReport = nullptr;
  bool FUseReportHints = false;
};

// The preview window the report opens (implemented with the preview window): its inner
// preview control, Init, the status text and whether it frees itself when closed. The
// report shows it with ShowModal or Show and closes it with Close.
class TfrxCustomPreviewForm : public TForm {
  FENWIC_CLASS(TfrxCustomPreviewForm, TForm)
 public:
  explicit TfrxCustomPreviewForm(TComponent* AOwner) : TForm(AOwner) {}
  virtual TfrxCustomPreview* Preview();
  virtual void Init();
  virtual void SetMessageText(const String& Value, bool IsHint = false);
  bool FreeOnClose() const { return FFreeOnClose; }
  virtual void SetFreeOnClose(bool Value) { FFreeOnClose = Value; }

 protected:
  bool FFreeOnClose = false;
};

class TfrxCustomExportFilter : public TComponent {
  FENWIC_CLASS(TfrxCustomExportFilter, TComponent)
 public:
  // Registers the filter in the export-filter registry (unless created by CreateNoRegister).
  explicit TfrxCustomExportFilter(TComponent* AOwner);
  // A filter for internal use, never listed in the registry.
  struct NoRegister {};
  explicit TfrxCustomExportFilter(NoRegister);
  ~TfrxCustomExportFilter() override;

  virtual String GetDescription() const { return String(); }
  virtual TModalResult ShowModal() { return mrOk; }
  virtual bool Start() { return true; }
  virtual void ExportObject(TfrxComponent* Obj);
  virtual void Finish() {}
  virtual void FinishPage(TfrxReportPage* Page, Integer Index) {}
  virtual void StartPage(TfrxReportPage* Page, Integer Index) {}

  bool CurPage() const { return FCurPage; }
  void SetCurPage(bool V) { FCurPage = V; }
  bool ExportNotPrintable() const { return FExportNotPrintable; }
  void SetExportNotPrintable(bool V) { FExportNotPrintable = V; }
  const String& FileName() const { return FName; }
  void SetFileName(const String& V) { FName = V; }
  bool NoRegistered() const { return FNoRegister; }
  const String& PageNumbers() const { return FPageNumbers; }
  void SetPageNumbers(const String& V) { FPageNumbers = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  bool ShowDialog() const { return FShowDialog; }
  void SetShowDialog(bool V) { FShowDialog = V; }
  TStream* Stream() const { return FStream; }
  void SetStream(TStream* V) { FStream = V; }
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool V) { FUseFileCache = V; }
  const String& DefaultPath() const { return FDefaultPath; }
  void SetDefaultPath(const String& V) { FDefaultPath = V; }
  bool SlaveExport() const { return FSlaveExport; }
  void SetSlaveExport(bool V) { FSlaveExport = V; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool V) { FShowProgress = V; }
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& V) { FDefaultExt = V; }
  const String& FilterDesc() const { return FFilterDesc; }
  void SetFilterDesc(const String& V) { FFilterDesc = V; }
  bool SuppressPageHeadersFooters() const { return FSuppressPageHeadersFooters; }
  void SetSuppressPageHeadersFooters(bool V) { FSuppressPageHeadersFooters = V; }
  const String& ExportTitle() const { return FTitle; }
  void SetExportTitle(const String& V) { FTitle = V; }
  bool OverwritePrompt() const { return FOverwritePrompt; }
  void SetOverwritePrompt(bool V) { FOverwritePrompt = V; }
  TStrings* Files() const { return FFIles.get(); }
  // Takes ownership of Value (nil frees the list).
  void SetFiles(TStrings* Value) { FFIles.reset(Value); }
  TDateTime CreationTime() const { return FCreationTime; }
  void SetCreationTime(TDateTime V) { FCreationTime = V; }
  bool DataOnly() const { return FDataOnly; }
  void SetDataOnly(bool V) { FDataOnly = V; }
  // Set when the filter reported an error of its run (the output was not written whole): the
  // export driver clears it when a run starts and answers false when it is set at the end.
  bool OutputFailed() const { return FOutputFailed; }
  void SetOutputFailed(bool V) { FOutputFailed = V; }
  TNotifyEvent OnBeginExport;

 protected:
  bool FCurPage = false;
  bool FExportNotPrintable = false;
  String FName;
  bool FNoRegister = false;
  String FPageNumbers;
  TfrxReport* FReport = nullptr;
  bool FShowDialog = true;
  TStream* FStream = nullptr;
  bool FUseFileCache = true;
  String FDefaultPath;
  bool FSlaveExport = false;
  bool FShowProgress = true;
  String FDefaultExt, FFilterDesc;
  bool FSuppressPageHeadersFooters = false;
  String FTitle;
  bool FOverwritePrompt = false;
  std::unique_ptr<TStrings> FFIles;
  TDateTime FCreationTime = 0;
  bool FDataOnly = false;
  bool FOutputFailed = false;
};

class TfrxCustomWizard : public TComponent {
  FENWIC_CLASS(TfrxCustomWizard, TComponent)
 public:
  // AOwner is the designer; Report is the designer's report.
  explicit TfrxCustomWizard(TComponent* AOwner);
  virtual String GetDescription() const { return String(); }
  virtual bool Execute();
  TfrxCustomDesigner* Designer() const { return FDesigner; }
  TfrxReport* Report() const { return FReport; }

 protected:
  TfrxCustomDesigner* FDesigner = nullptr;
  TfrxReport* FReport = nullptr;
};

class TfrxCustomDesigner : public TForm {
  FENWIC_CLASS(TfrxCustomDesigner, TForm)
 public:
  TfrxCustomDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner = false);
  ~TfrxCustomDesigner() override;

  // Stores the flag; true also sets the report's Modified.
  virtual void SetModified(bool Value);
  virtual void SetPage(TfrxPage* Value) { FPage = Value; }
  virtual String GetCode();
  virtual String InsertExpression(const String& Expr);
  virtual void Lock();
  virtual void ReloadPages(Integer Index);
  virtual void ReloadReport();
  virtual void UpdateDataTree();
  virtual void UpdatePage();
  // Queued by the report right after it creates the designer (the message WM_USER + 1):
  // the designer raises its start-up screen hook here.
  virtual void WMStartUp() {}

  bool IsPreviewDesigner() const { return FIsPreviewDesigner; }
  bool Modified() const { return FModified; }
  TList* Objects() const { return FObjects.get(); }
  TfrxReport* Report() const { return FReport; }
  TList* SelectedObjects() const { return FSelectedObjects.get(); }
  TfrxPage* Page() const { return FPage; }
  String Code() { return GetCode(); }
  bool UseObjectFont() const { return FUseObjectFont; }
  void SetUseObjectFont(bool V) { FUseObjectFont = V; }
  const String& MemoFontName() const { return FMemoFontName; }
  void SetMemoFontName(const String& V) { FMemoFontName = V; }
  Integer MemoFontSize() const { return FMemoFontSize; }
  void SetMemoFontSize(Integer V) { FMemoFontSize = V; }
  TCustomForm* ParentForm() const { return FParentForm; }
  void SetParentForm(TCustomForm* V) { FParentForm = V; }

 protected:
  TfrxReport* FReport;
  bool FIsPreviewDesigner;
  String FMemoFontName;
  Integer FMemoFontSize = 0;
  bool FUseObjectFont = false;
  TCustomForm* FParentForm = nullptr;
  bool FModified = false;
  std::unique_ptr<TList> FObjects;
  TfrxPage* FPage = nullptr;
  std::unique_ptr<TList> FSelectedObjects;
};

// Template compression and encryption hooks (no such class exists in this system).
class TfrxCustomCompressor : public TComponent {
  FENWIC_CLASS(TfrxCustomCompressor, TComponent)
 public:
  // Makes this object's class the process-wide compressor class; Destroy restores the old.
  explicit TfrxCustomCompressor(TComponent* AOwner);
  ~TfrxCustomCompressor() override;
  virtual bool Decompress(TStream* Source);
  virtual void Compress(TStream* Dest);
  // The work stream: memory for templates or without the report's file cache, else a
  // temporary file.
  void CreateStream();
  bool IsDO3File() const { return FIsDO3File; }
  void SetIsDO3File(bool V) { FIsDO3File = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  TStream* Stream() const { return FStream.get(); }

 protected:
  bool FIsDO3File = false;
  TClass FOldCompressor = nullptr;
  TfrxReport* FReport = nullptr;
  std::unique_ptr<TStream> FStream;
  String FTempFile;
};

class TfrxCustomCrypter : public TComponent {
  FENWIC_CLASS(TfrxCustomCrypter, TComponent)
 public:
  explicit TfrxCustomCrypter(TComponent* AOwner);
  ~TfrxCustomCrypter() override;
  virtual bool Decrypt(TStream* Source, const AnsiString& Key);
  virtual void Crypt(TStream* Dest, const AnsiString& Key);
  void CreateStream();
  TStream* Stream() const { return FStream.get(); }

 protected:
  std::unique_ptr<TStream> FStream;
};

// Hooks for templates of an older format (nothing in this system sets them).
class TfrxFR2Events : public TObject {
  FENWIC_CLASS(TfrxFR2Events, TObject)
 public:
  TfrxGetValueEvent OnGetValue;
  TNotifyEvent OnPrepareScript;
  TfrxLoadEvent OnLoad;
  TfrxGetScriptValueEvent OnGetScriptValue;
  String Filter;
};

// ---------------------------------------------------------------------------------------
// Inert stand-ins: what a report holds while no engine library has filled the class
// references. Count answers 0 and Clear does nothing; every other operation raises
// EInvalidOperation with frxNoEngineText.

extern const char16_t* const frxNoEngineText;

class TfrxInertEngine : public TfrxCustomEngine {
  FENWIC_CLASS(TfrxInertEngine, TfrxCustomEngine)
 public:
  explicit TfrxInertEngine(TfrxReport* AReport) : TfrxCustomEngine(AReport) {}
  void EndPage() override;
  void NewColumn() override;
  void NewPage() override;
  void ShowBand(TfrxBand* Band) override;
  void ShowBand(TClass Band) override;
  Extended HeaderHeight() override;
  Extended FooterHeight() override;
  Extended FreeSpace() override;
  Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) override;
  bool Run() override;
};

class TfrxInertOutline : public TfrxCustomOutline {
  FENWIC_CLASS(TfrxInertOutline, TfrxCustomOutline)
 public:
  explicit TfrxInertOutline(TfrxCustomPreviewPages* APreviewPages) : TfrxCustomOutline(APreviewPages) {}
  Integer GetCount() override { return 0; }
};

class TfrxInertPreviewPages : public TfrxCustomPreviewPages {
  FENWIC_CLASS(TfrxInertPreviewPages, TfrxCustomPreviewPages)
 public:
  explicit TfrxInertPreviewPages(TfrxReport* AReport) : TfrxCustomPreviewPages(AReport) {}
  Integer GetCount() override { return 0; }
  void Clear() override {}
  TfrxReportPage* GetPage(Integer Index) override;
  bool Print() override;
  bool Export(TfrxCustomExportFilter* Filter) override;
  void AddPicture(TfrxComponent* Picture) override;
};

// ---------------------------------------------------------------------------------------
// Process-wide state

// Class references the engine, preview and designer libraries fill at their start-up.
using TfrxEngineClass = TfrxCustomEngine* (*)(TfrxReport* AReport);
using TfrxPreviewPagesClass = TfrxCustomPreviewPages* (*)(TfrxReport* AReport);
using TfrxOutlineClass = TfrxCustomOutline* (*)(TfrxCustomPreviewPages* APreviewPages);
using TfrxPreviewFormClass = TfrxCustomPreviewForm* (*)(TComponent* AOwner);
using TfrxDesignerClass = TfrxCustomDesigner* (*)(TComponent* AOwner, TfrxReport* AReport, bool APreviewDesigner);
extern TfrxEngineClass frxEngineClass;
extern TfrxPreviewPagesClass frxPreviewPagesClass;
extern TfrxOutlineClass frxOutlineClass;
extern TfrxPreviewFormClass frxPreviewFormClass;
// Nil disables designing.
extern TfrxDesignerClass frxDesignerClass;
// Set by the compressor and crypter bases' constructors (nil in this system).
extern TClass frxCompressorClass;
extern TClass frxCrypterClass;
extern String frxConnectionsKey;

// Held while templates are read in thread-safe mode and while dialog pages are destroyed;
// always taken before the dataset list's lock.
extern std::recursive_mutex* frxReportLock;
extern TfrxGlobalDataSetList* frxGlobalDataSets;
extern TfrxFR2Events* frxFR2Events;

// Start-up and shut-down of the report model, called once by the application and the test
// program (static initialisers of a static library may never run). Start-up: "PNG_OLD" with
// TPNGObject; the streaming class group; frxReportLock and frxGlobalDataSets; the hidden
// parent form; the cursors 150-152; the class registrations; the script engine's messages
// from the string table; frxFR2Events. Shut-down in the documented order. Both may run
// again after each other.
void frxClassStartup();
// The same start-up without the hidden parent form and the cursors, for a process that opens
// no window and only reads templates (the folder check).
void frxClassStartupWithoutWindows();
void frxClassShutdown();
bool frxClassStarted();
// Called with the name of each step as it runs (tests follow the order through it).
extern std::function<void(const char* Step)> frxStartupTrace;
