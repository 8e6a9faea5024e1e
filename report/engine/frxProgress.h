#pragma once
// The borderless progress window shown while a report is built, printed or exported: a
// message, an optional bar and an optional Cancel button. Long loops poll Terminated.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrxProgress : public TForm {
  FENWIC_CLASS(TfrxProgress, TForm)
 public:
  // Remembers and disables the form that is active now.
  explicit TfrxProgress(TComponent* AOwner);
  // Enables the remembered form again.
  ~TfrxProgress() override;

  // Shows the window (not modal) with the message, a bar of MaxValue steps when Progress and
  // the Cancel button when Canceled, and lets pending events run.
  void Execute(Integer MaxValue, const String& Msg, bool Canceled, bool Progress);
  void Reset() { SetPosition(0); }
  // Advances the position by one while it is below the bar's maximum.
  void Tick();

  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  const String& Message() const { return FMessage; }
  void SetMessage(const String& Value);
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool Value);
  bool Terminated() const { return FTerminated; }
  // Setting it true closes the window (the Cancel button does so).
  void SetTerminated(bool Value);

  TPanel* Panel1;
  TLabel* LMessage;
  TProgressBar* Bar;
  TButton* CancelB;

 protected:
  void DoHide() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void EnableActiveForm();
  TCustomForm* FActiveForm = nullptr;
  // The progress window became the active window when it showed.
  bool FTookFocus = false;
  bool FTerminated = false;
  Integer FPosition = 0;
  String FMessage;
  bool FShowProgress = true;
  bool FDragging = false;
  TPoint FDragStart, FDragOrigin;
};
