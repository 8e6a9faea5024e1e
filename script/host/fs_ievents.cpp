/*
 * Turns native UI events into calls of script procedures. GetMethod wraps an adapter's DoEvent in
 * the native event type through AdapterMethod; when the host raises the event, DoEvent converts
 * the arguments to Variants and passes them to InvokeHandler. Adapters whose event has
 * by-reference arguments then read the handler's parameters with ParamValue and store them in the
 * host's variables. That reading has to follow InvokeHandler, because the parameters hold the
 * script's answer once the procedure has run.
 */
#include "script/host/fs_ievents.h"

FENWIC_IMPLEMENT_CLASS(TfsNotifyEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsMouseEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsMouseMoveEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsKeyEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsKeyPressEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsCloseEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsCloseQueryEvent, TfsCustomEvent)
FENWIC_IMPLEMENT_CLASS(TfsCanResizeEvent, TfsCustomEvent)

Integer ShiftToInt(TShiftState Shift) { return static_cast<Integer>(Shift.Bits() & 0x7F); }

namespace {
// Any button other than right or middle gives 0, the number of the left button.
Integer ButtonToInt(TMouseButton Button) {
  switch (Button) {
    case mbRight: return 1;
    case mbMiddle: return 2;
    default: return 0;
  }
}

// The current value of the handler's parameter Index (raises the list error when the
// procedure has fewer parameters).
Variant ParamValue(TfsCustomEvent* Adapter, Integer Index) {
  return Adapter->Handler()->Params(Index)->Value();
}

// Wraps DoEvent of an adapter into the native event type; the link keeps a freed adapter
// from being reached.
template <class E, class A, class... Args>
TMethod AdapterMethod(A* Adapter, std::shared_ptr<TfsCustomEvent::TLink> Link,
                      void (A::*Do)(Args...)) {
  // Args keeps the exact parameter types of DoEvent, so a Word& or bool& stays a reference through
  // the lambda and the forward. DoEvent therefore writes to the host's own variable, not to a
  // copy.
  E ev = [Link, Do](Args... args) {
    if (auto* a = static_cast<A*>(Link->Adapter)) (a->*Do)(std::forward<Args>(args)...);
  };
  return MakeMethod(ev, Adapter);
}
}  // namespace

void TfsNotifyEvent::DoEvent(TObject* Sender) { InvokeHandler({ObjectToVar(Sender)}); }

TMethod TfsNotifyEvent::GetMethod() {
  return AdapterMethod<TNotifyEvent>(this, Link(), &TfsNotifyEvent::DoEvent);
}

void TfsMouseEvent::DoEvent(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  InvokeHandler({ObjectToVar(Sender), Variant(ButtonToInt(Button)), Variant(ShiftToInt(Shift)), Variant(X),
                 Variant(Y)});
}

TMethod TfsMouseEvent::GetMethod() {
  return AdapterMethod<TMouseEvent>(this, Link(), &TfsMouseEvent::DoEvent);
}

void TfsMouseMoveEvent::DoEvent(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  InvokeHandler({ObjectToVar(Sender), Variant(ShiftToInt(Shift)), Variant(X), Variant(Y)});
}

TMethod TfsMouseMoveEvent::GetMethod() {
  return AdapterMethod<TMouseMoveEvent>(this, Link(), &TfsMouseMoveEvent::DoEvent);
}

void TfsKeyEvent::DoEvent(TObject* Sender, Word& Key, TShiftState Shift) {
  InvokeHandler({ObjectToVar(Sender), Variant(static_cast<Integer>(Key)), Variant(ShiftToInt(Shift))});
  // Parameter 1 is Key, since Sender is 0. The mask keeps the number within a Word: a script that
  // sets 65537 (0x10001) hands back 1, and -1 becomes 65535.
  Key = static_cast<Word>(ParamValue(this, 1).AsInteger() & 0xFFFF);
}

TMethod TfsKeyEvent::GetMethod() { return AdapterMethod<TKeyEvent>(this, Link(), &TfsKeyEvent::DoEvent); }

void TfsKeyPressEvent::DoEvent(TObject* Sender, Char& Key) {
  InvokeHandler({ObjectToVar(Sender), Variant(String(1, Key))});
  const String s = VarToStr(ParamValue(this, 1));
  // The empty test must come before s[0] is read. A longer string is cut to its first character,
  // so "AB" gives A.
  Key = s.empty() ? Char(0) : s[0];
}

TMethod TfsKeyPressEvent::GetMethod() {
  return AdapterMethod<TKeyPressEvent>(this, Link(), &TfsKeyPressEvent::DoEvent);
}

void TfsCloseEvent::DoEvent(TObject* Sender, TCloseAction& Action) {
  InvokeHandler({ObjectToVar(Sender), Variant(static_cast<Integer>(Action))});
  const Integer a = ParamValue(this, 1).AsInteger();
  // Only the four close actions exist; another number leaves the host's action unchanged.
  if (a >= caNone && a <= caMinimize) Action = static_cast<TCloseAction>(a);
}

TMethod TfsCloseEvent::GetMethod() { return AdapterMethod<TCloseEvent>(this, Link(), &TfsCloseEvent::DoEvent); }

void TfsCloseQueryEvent::DoEvent(TObject* Sender, bool& CanClose) {
  InvokeHandler({ObjectToVar(Sender), Variant(CanClose)});
  CanClose = ParamValue(this, 1).AsBoolean();
}

TMethod TfsCloseQueryEvent::GetMethod() {
  return AdapterMethod<TCloseQueryEvent>(this, Link(), &TfsCloseQueryEvent::DoEvent);
}

void TfsCanResizeEvent::DoEvent(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize) {
  InvokeHandler({ObjectToVar(Sender), Variant(NewWidth), Variant(NewHeight), Variant(Resize)});
  // The three values are stored one after another, whatever Resize says. If reading a later
  // parameter raises an error, the host's earlier variables have already changed.
  NewWidth = ParamValue(this, 1).AsInteger();
  NewHeight = ParamValue(this, 2).AsInteger();
  Resize = ParamValue(this, 3).AsBoolean();
}

TMethod TfsCanResizeEvent::GetMethod() {
  return AdapterMethod<TCanResizeEvent>(this, Link(), &TfsCanResizeEvent::DoEvent);
}
