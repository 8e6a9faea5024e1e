#pragma once
// Event adapters: an adapter stands between a host object's event and the script procedure
// assigned to it. The host calls the native handler that GetMethod returns; the adapter hands
// the native arguments to the script procedure's parameters, runs it and copies the
// parameters the native signature passes by reference back into the host's variables.
//
// Values passed, in parameter order (Sender is parameter 0, an object handle):
//   TfsNotifyEvent      Sender
//   TfsMouseEvent       Sender, Button (left 0, right 1, middle 2), Shift, X, Y
//   TfsMouseMoveEvent   Sender, Shift, X, Y
//   TfsKeyEvent         Sender, Key (integer), Shift            -> Key (low 16 bits)
//   TfsKeyPressEvent    Sender, Key (one-character string)      -> Key (first character;
//                                                                  an empty string gives #0)
//   TfsCloseEvent       Sender, Action (integer)                -> Action
//   TfsCloseQueryEvent  Sender, CanClose                        -> CanClose
//   TfsCanResizeEvent   Sender, NewWidth, NewHeight, Resize     -> NewWidth, NewHeight, Resize
// Shift is the integer of the shift-state flags: ssShift 1, ssAlt 2, ssCtrl 4, ssLeft 8,
// ssRight 16, ssMiddle 32, ssDouble 64 (bit 7 is always 0).
//
// The values are copied back also when the handler did not run because it was running
// already; a procedure that declares fewer parameters than the copy-back reads raises
// "List index out of bounds (%d)". The native handler holds only the adapter's link, which
// the adapter clears when the script frees it, so an event raised later calls nothing.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "script/fs_iinterpreter.h"

// The shift state as the script's integer (bit i = flag i).
Integer ShiftToInt(TShiftState Shift);

class TfsNotifyEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsNotifyEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsNotifyEvent(AObject, AHandler);
  }
};

class TfsMouseEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsMouseEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsMouseEvent(AObject, AHandler);
  }
};

class TfsMouseMoveEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsMouseMoveEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsMouseMoveEvent(AObject, AHandler);
  }
};

class TfsKeyEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsKeyEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, Word& Key, TShiftState Shift);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsKeyEvent(AObject, AHandler);
  }
};

class TfsKeyPressEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsKeyPressEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, Char& Key);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsKeyPressEvent(AObject, AHandler);
  }
};

class TfsCloseEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsCloseEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, TCloseAction& Action);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsCloseEvent(AObject, AHandler);
  }
};

class TfsCloseQueryEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsCloseQueryEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, bool& CanClose);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsCloseQueryEvent(AObject, AHandler);
  }
};

class TfsCanResizeEvent : public TfsCustomEvent {
  FENWIC_CLASS(TfsCanResizeEvent, TfsCustomEvent)
 public:
  using TfsCustomEvent::TfsCustomEvent;
  void DoEvent(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize);
  TMethod GetMethod() override;
  static TfsCustomEvent* Make(TObject* AObject, TfsProcVariable* AHandler) {
    return new TfsCanResizeEvent(AObject, AHandler);
  }
};
