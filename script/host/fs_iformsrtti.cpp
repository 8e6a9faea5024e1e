/*
 * Declares forms, controls and the application to a script and carries out the script's calls on
 * them. The constructor does the declaring: integer constants first, then enumerations and sets,
 * then classes with their members, and last the Application object. Methods and properties are
 * tied to three lambdas that lead to CallMethod, GetProp and SetProp, while events get an adapter
 * factory instead. At run time those three methods pick a branch by class and then compare the
 * member name in upper case. A member added in the constructor therefore needs a matching branch
 * in each method its lambdas lead to.
 */
#include "script/host/fs_iformsrtti.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "script/fs_iclassesrtti.h"
#include "script/host/fs_ievents.h"

namespace fs_iformsrtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {
// Reads a call argument as an integer. Arguments count from 0 in the order of the declared
// signature, so for SetBounds ALeft is 0 and AHeight is 3.
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }

// Each constant is declared with the type Integer, so the names added this way belong to no
// enumeration of their own.
void AddIntConsts(TfsScript* s, std::initializer_list<std::pair<const char16_t*, Integer>> consts) {
  for (const auto& [name, value] : consts) s->AddConst(name, u"Integer", Variant(value));
}
}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // The three lambdas capture this as a plain pointer, so the module has to live for as long as
  // the script can call the members registered with them.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  auto set = [this](TObject* i, TClass c, const String& n, const Variant& v) { SetProp(i, c, n, v); };
  TfsScript* s = AScript;

  AddIntConsts(s, {{u"mrNone", mrNone}, {u"mrOk", mrOk}, {u"mrCancel", mrCancel}, {u"mrAbort", mrAbort},
                   {u"mrRetry", mrRetry}, {u"mrIgnore", mrIgnore}, {u"mrYes", mrYes}, {u"mrNo", mrNo},
                   {u"mrAll", mrAll}, {u"mrNoToAll", mrNoToAll}, {u"mrYesToAll", mrYesToAll}});
  AddIntConsts(s, {{u"crDefault", crDefault}, {u"crNone", crNone}, {u"crArrow", crArrow}, {u"crCross", crCross},
                   {u"crIBeam", crIBeam}, {u"crSize", crSize}, {u"crSizeNESW", crSizeNESW}, {u"crSizeNS", crSizeNS},
                   {u"crSizeNWSE", crSizeNWSE}, {u"crSizeWE", crSizeWE}, {u"crUpArrow", crUpArrow},
                   {u"crHourGlass", crHourGlass}, {u"crDrag", crDrag}, {u"crNoDrop", crNoDrop},
                   {u"crHSplit", crHSplit}, {u"crVSplit", crVSplit}, {u"crMultiDrag", crMultiDrag},
                   {u"crSQLWait", crSQLWait}, {u"crNo", crNo}, {u"crAppStart", crAppStart}, {u"crHelp", crHelp},
                   {u"crHandPoint", crHandPoint}, {u"crSizeAll", crSizeAll}});
  // These stay plain integers, in line with TFormBorderStyle, which is declared further down as an
  // integer type and not as an enumeration.
  AddIntConsts(s, {{u"bsNone", bsNone}, {u"bsSingle", bsSingle}, {u"bsSizeable", bsSizeable},
                   {u"bsDialog", bsDialog}, {u"bsToolWindow", bsToolWindow}, {u"bsSizeToolWin", bsSizeToolWin}});
  AddIntConsts(s, {{u"VK_RBUTTON", VK_RBUTTON}, {u"VK_CANCEL", VK_CANCEL}, {u"VK_MBUTTON", VK_MBUTTON},
                   {u"VK_BACK", VK_BACK}, {u"VK_TAB", VK_TAB}, {u"VK_RETURN", VK_RETURN}, {u"VK_SHIFT", VK_SHIFT},
                   {u"VK_CONTROL", VK_CONTROL}, {u"VK_MENU", VK_MENU}, {u"VK_PAUSE", VK_PAUSE},
                   {u"VK_CAPITAL", VK_CAPITAL}, {u"VK_ESCAPE", VK_ESCAPE}, {u"VK_SPACE", VK_SPACE},
                   {u"VK_PRIOR", VK_PRIOR}, {u"VK_NEXT", VK_NEXT}, {u"VK_END", VK_END}, {u"VK_HOME", VK_HOME},
                   {u"VK_LEFT", VK_LEFT}, {u"VK_UP", VK_UP}, {u"VK_RIGHT", VK_RIGHT}, {u"VK_DOWN", VK_DOWN},
                   {u"VK_INSERT", VK_INSERT}, {u"VK_DELETE", VK_DELETE}, {u"VK_HELP", VK_HELP},
                   {u"VK_LWIN", VK_LWIN}, {u"VK_RWIN", VK_RWIN}, {u"VK_APPS", VK_APPS}});
  // The names and values are built together, which works because the numeric keypad codes are
  // consecutive: for i = 3 the script gets VK_NUMPAD3 with the value VK_NUMPAD0 + 3.
  for (Integer i = 0; i <= 9; ++i)
    s->AddConst(u"VK_NUMPAD" + IntToStr(i), u"Integer", Variant(Integer(VK_NUMPAD0 + i)));
  AddIntConsts(s, {{u"VK_MULTIPLY", VK_MULTIPLY}, {u"VK_ADD", VK_ADD}, {u"VK_SEPARATOR", VK_SEPARATOR},
                   {u"VK_SUBTRACT", VK_SUBTRACT}, {u"VK_DECIMAL", VK_DECIMAL}, {u"VK_DIVIDE", VK_DIVIDE}});
  // Function keys count from 1 but their offset counts from 0, hence the - 1: for i = 5 the name
  // is VK_F5 and the value VK_F1 + 4.
  for (Integer i = 1; i <= 12; ++i) s->AddConst(u"VK_F" + IntToStr(i), u"Integer", Variant(Integer(VK_F1 + i - 1)));
  AddIntConsts(s, {{u"VK_NUMLOCK", VK_NUMLOCK}, {u"VK_SCROLL", VK_SCROLL}});

  // Declaring these names as integer types lets scripts write them in declarations, while their
  // values come from Integer constants such as bsSingle and taCenter.
  for (const char16_t* t : {u"TFormBorderStyle", u"TBorderStyle", u"TAlignment", u"TLeftRight"}) s->AddType(t, fvtInt);
  AddIntConsts(s, {{u"taLeftJustify", taLeftJustify}, {u"taRightJustify", taRightJustify}, {u"taCenter", taCenter}});

  // The names stand in the order of the seven bits that ShiftToInt keeps, from ssShift at bit 0 to
  // ssDouble at bit 6. No numbers are given here, so moving a name would part it from the value
  // that event handlers receive.
  s->AddEnumSet(u"TShiftState", u"ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble");
  s->AddEnum(u"TAlign", u"alNone, alTop, alBottom, alLeft, alRight, alClient");
  // The order has to agree with ButtonToInt in fs_ievents, which passes left as 0, right as 1 and
  // middle as 2.
  s->AddEnum(u"TMouseButton", u"mbLeft, mbRight, mbMiddle");
  s->AddEnumSet(u"TAnchors", u"akLeft, akTop, akRight, akBottom");
  s->AddEnum(u"TBevelCut", u"bvNone, bvLowered, bvRaised, bvSpace");
  s->AddEnum(u"TTextLayout", u"tlTop, tlCenter, tlBottom");
  s->AddEnum(u"TEditCharCase", u"ecNormal, ecUpperCase, ecLowerCase");
  s->AddEnum(u"TScrollStyle", u"ssNone, ssHorizontal, ssVertical, ssBoth");
  s->AddEnum(u"TComboBoxStyle", u"csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable");
  s->AddEnum(u"TCheckBoxState", u"cbUnchecked, cbChecked, cbGrayed");
  s->AddEnum(u"TListBoxStyle", u"lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable");
  s->AddEnum(u"TWindowState", u"wsNormal, wsMinimized, wsMaximized");
  s->AddEnum(u"TFormStyle", u"fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop");
  s->AddEnumSet(u"TBorderIcons", u"biSystemMenu, biMinimize, biMaximize, biHelp");
  s->AddEnum(u"TPosition", u"poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter");
  // The first and last names match the range that TfsCloseEvent accepts from a handler, caNone to
  // caMinimize.
  s->AddEnum(u"TCloseAction", u"caNone, caHide, caFree, caMinimize");

  // The members are added only when AddClass returns a class variable. The ancestor is given by
  // name, and where it is one of the classes registered here, it is added before its descendants:
  // TControl, then TWinControl, then the controls built on it.
  if (TfsClassVariable* c = s->AddClass(TControl::StaticClass(), u"TComponent")) {
    c->AddProperty(u"Parent", u"TWinControl", get, set);
    c->AddMethod(u"procedure Hide", call);
    c->AddMethod(u"procedure Show", call);
    c->AddMethod(u"procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)", call);
    // An event takes the static Make of the adapter whose native signature fits it. Choosing
    // another adapter would still compile, because the Make functions share one signature, but
    // GetMethod would then wrap a different event type.
    c->AddEvent(u"OnCanResize", TfsCanResizeEvent::Make);
    c->AddEvent(u"OnClick", TfsNotifyEvent::Make);
    c->AddEvent(u"OnDblClick", TfsNotifyEvent::Make);
    c->AddEvent(u"OnMouseDown", TfsMouseEvent::Make);
    c->AddEvent(u"OnMouseMove", TfsMouseMoveEvent::Make);
    c->AddEvent(u"OnMouseUp", TfsMouseEvent::Make);
    c->AddEvent(u"OnResize", TfsNotifyEvent::Make);
  }
  if (TfsClassVariable* c = s->AddClass(TWinControl::StaticClass(), u"TControl")) {
    c->AddMethod(u"procedure SetFocus", call);
    c->AddEvent(u"OnEnter", TfsNotifyEvent::Make);
    c->AddEvent(u"OnExit", TfsNotifyEvent::Make);
    c->AddEvent(u"OnKeyDown", TfsKeyEvent::Make);
    c->AddEvent(u"OnKeyPress", TfsKeyPressEvent::Make);
    c->AddEvent(u"OnKeyUp", TfsKeyEvent::Make);
  }
  s->AddClass(TCustomControl::StaticClass(), u"TWinControl");
  s->AddClass(TGraphicControl::StaticClass(), u"TControl");
  s->AddClass(TGroupBox::StaticClass(), u"TWinControl");
  s->AddClass(TLabel::StaticClass(), u"TControl");
  s->AddClass(TEdit::StaticClass(), u"TWinControl");
  s->AddClass(TMemo::StaticClass(), u"TWinControl");
  // The members sit on the custom base class, and TComboBox below is added as its descendant
  // without members of its own. TCustomListBox and TListBox follow the same pattern.
  if (TfsClassVariable* c = s->AddClass(TCustomComboBox::StaticClass(), u"TWinControl")) {
    c->AddProperty(u"DroppedDown", u"Boolean", get, set);
    c->AddProperty(u"ItemIndex", u"Integer", get, set);
    c->AddEvent(u"OnChange", TfsNotifyEvent::Make);
    c->AddEvent(u"OnDropDown", TfsNotifyEvent::Make);
    c->AddEvent(u"OnCloseUp", TfsNotifyEvent::Make);
  }
  s->AddClass(TComboBox::StaticClass(), u"TCustomComboBox");
  s->AddClass(TButton::StaticClass(), u"TWinControl");
  s->AddClass(TCheckBox::StaticClass(), u"TWinControl");
  s->AddClass(TRadioButton::StaticClass(), u"TWinControl");
  if (TfsClassVariable* c = s->AddClass(TCustomListBox::StaticClass(), u"TWinControl")) {
    c->AddProperty(u"ItemIndex", u"Integer", get, set);
    // No setter is passed, so the property can be read but not written, and SetProp has no branch
    // for it.
    c->AddProperty(u"SelCount", u"Integer", get);
    // An indexed property goes through call, not get and set. CallMethod sees it as SELECTED.GET
    // with the index as argument 0, or as SELECTED.SET with the new value as argument 1.
    c->AddIndexProperty(u"Selected", u"Integer", u"Boolean", call);
  }
  s->AddClass(TListBox::StaticClass(), u"TCustomListBox");
  s->AddClass(TControlScrollBar::StaticClass(), u"TPersistent");
  s->AddClass(TScrollingWinControl::StaticClass(), u"TWinControl");
  s->AddClass(TScrollBox::StaticClass(), u"TScrollingWinControl");
  if (TfsClassVariable* c = s->AddClass(TCustomForm::StaticClass(), u"TScrollingWinControl")) {
    c->AddMethod(u"procedure Close", call);
    c->AddMethod(u"procedure Hide", call);
    c->AddMethod(u"procedure Show", call);
    c->AddMethod(u"function ShowModal: Integer", call);
    c->AddEvent(u"OnActivate", TfsNotifyEvent::Make);
    c->AddEvent(u"OnClose", TfsCloseEvent::Make);
    c->AddEvent(u"OnCloseQuery", TfsCloseQueryEvent::Make);
    c->AddEvent(u"OnCreate", TfsNotifyEvent::Make);
    c->AddEvent(u"OnDestroy", TfsNotifyEvent::Make);
    c->AddEvent(u"OnDeactivate", TfsNotifyEvent::Make);
    c->AddEvent(u"OnHide", TfsNotifyEvent::Make);
    c->AddEvent(u"OnPaint", TfsNotifyEvent::Make);
    c->AddEvent(u"OnShow", TfsNotifyEvent::Make);
    // The form's canvas is reached through a getter alone: a script can draw on it but cannot
    // replace it.
    c->AddProperty(u"Canvas", u"TCanvas", get);
    c->AddProperty(u"ModalResult", u"Integer", get, set);
  }
  s->AddClass(TForm::StaticClass(), u"TCustomForm");
  s->AddClass(TDataModule::StaticClass(), u"TComponent");
  if (TfsClassVariable* c = s->AddClass(TApplication::StaticClass(), u"TComponent")) {
    c->AddMethod(u"procedure Minimize", call);
    c->AddMethod(u"procedure ProcessMessages", call);
    c->AddMethod(u"procedure Restore", call);
    c->AddProperty(u"ExeName", u"String", get);
  }
  // Publishes the application object itself, after its class has been declared above.
  s->AddObject(u"Application", Application);
}

// Runs a registered method or indexed property access. The class comparison is exact and does not
// follow inheritance, so a method has to be handled under the class it was registered on: Close is
// found under TCustomForm, not under TForm.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  // Procedures leave this 0 in place, and so does a name that matches no branch.
  Variant Result(0);
  // Checks the instance against the class of the chosen branch. The static casts below rely on
  // that check, so an instance should not be cast without going through self.
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, m); };

  if (ClassType == TControl::StaticClass()) {
    auto* ctl = static_cast<TControl*>(self());
    if (m == u"HIDE") ctl->Hide();
    else if (m == u"SHOW") ctl->Show();
    else if (m == u"SETBOUNDS") ctl->SetBounds(I(c, 0), I(c, 1), I(c, 2), I(c, 3));
  } else if (ClassType == TWinControl::StaticClass()) {
    if (m == u"SETFOCUS") static_cast<TWinControl*>(self())->SetFocus();
  } else if (ClassType == TCustomListBox::StaticClass()) {
    auto* lb = static_cast<TCustomListBox*>(self());
    // Reading uses one argument and writing uses two. Selected[2] := True arrives as SELECTED.SET
    // with 2 and True.
    if (m == u"SELECTED.GET") Result = Variant(lb->Selected(I(c, 0)));
    else if (m == u"SELECTED.SET") lb->SetSelected(I(c, 0), c->GetVParam(1).AsBoolean());
  } else if (ClassType == TCustomForm::StaticClass()) {
    // ShowModal is the one method here that hands a value back to the script; the others are
    // procedures and end with the default 0.
    auto* f = static_cast<TCustomForm*>(self());
    if (m == u"CLOSE") f->Close();
    else if (m == u"HIDE") f->Hide();
    else if (m == u"SHOW") f->Show();
    else if (m == u"SHOWMODAL") Result = Variant(f->ShowModal());
  } else if (ClassType == TApplication::StaticClass()) {
    auto* a = static_cast<TApplication*>(self());
    if (m == u"MINIMIZE") a->Minimize();
    else if (m == u"PROCESSMESSAGES") a->ProcessMessages();
    else if (m == u"RESTORE") a->Restore();
  }
  return Result;
}

// Reads a registered property. Object values such as Parent and Canvas are wrapped with
// ObjectToVar, plain values go into a Variant directly, and a class or name without a branch falls
// through to 0.
Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  const String& p = PropName;
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, p); };
  if (ClassType == TControl::StaticClass()) {
    if (p == u"PARENT") return ObjectToVar(static_cast<TControl*>(self())->Parent());
  } else if (ClassType == TCustomComboBox::StaticClass()) {
    auto* cb = static_cast<TCustomComboBox*>(self());
    if (p == u"DROPPEDDOWN") return Variant(cb->DroppedDown());
    if (p == u"ITEMINDEX") return Variant(cb->ItemIndex());
  } else if (ClassType == TCustomListBox::StaticClass()) {
    auto* lb = static_cast<TCustomListBox*>(self());
    if (p == u"SELCOUNT") return Variant(lb->SelCount());
    if (p == u"ITEMINDEX") return Variant(lb->ItemIndex());
  } else if (ClassType == TCustomForm::StaticClass()) {
    auto* f = static_cast<TCustomForm*>(self());
    if (p == u"MODALRESULT") return Variant(f->ModalResult());
    if (p == u"CANVAS") return ObjectToVar(f->Canvas());
  } else if (ClassType == TApplication::StaticClass()) {
    if (p == u"EXENAME") return Variant(static_cast<TApplication*>(self())->ExeName());
  }
  return Variant(0);
}

// Writes a registered property. The branches cover just the properties registered with a setter,
// and a name that matches none changes nothing.
void TFunctions::SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
  const String& p = PropName;
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, p); };
  if (ClassType == TControl::StaticClass()) {
    // A parent has to be a windowed control, so the value is resolved against TWinControl before
    // the cast relies on that type.
    if (p == u"PARENT")
      static_cast<TControl*>(self())->SetParent(
          static_cast<TWinControl*>(fsObjectValue(Value, TWinControl::StaticClass(), u"Parent", false)));
  } else if (ClassType == TCustomComboBox::StaticClass()) {
    auto* cb = static_cast<TCustomComboBox*>(self());
    if (p == u"DROPPEDDOWN") cb->SetDroppedDown(Value.AsBoolean());
    else if (p == u"ITEMINDEX") cb->SetItemIndex(Value.AsInteger());
  } else if (ClassType == TCustomListBox::StaticClass()) {
    if (p == u"ITEMINDEX") static_cast<TCustomListBox*>(self())->SetItemIndex(Value.AsInteger());
  } else if (ClassType == TCustomForm::StaticClass()) {
    if (p == u"MODALRESULT") static_cast<TCustomForm*>(self())->SetModalResult(Value.AsInteger());
  }
}

}  // namespace fs_iformsrtti
