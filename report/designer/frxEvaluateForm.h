#pragma once
// The script debugger's evaluate window: evaluates one expression in the paused report script
// and shows its value; in watch mode it is the input dialog of a watch expression (OK and
// Cancel, no result).
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfsScript;
class Variant;

// The text the debugger windows show for a value: "True" or "False" for a Boolean, a string
// of any kind between single quotes, "Null" for Null, otherwise the value's text conversion
// (which raises for a value without one).
String frxDebugValueText(const Variant& V);
// Evaluates Expression in Script and gives the value's text; an error while evaluating or
// converting gives the error's message instead of escaping.
String frxEvaluateText(TfsScript* Script, const String& Expression);

class TfrxEvaluateForm : public TForm {
  FENWIC_CLASS(TfrxEvaluateForm, TForm)
 public:
  explicit TfrxEvaluateForm(TComponent* AOwner);

  TLabel* Label1;
  TEdit* ExpressionE;
  TLabel* Label2;
  TMemo* ResultM;
  TButton* OkB;
  TButton* CancelB;

  TfsScript* Script() const { return FScript; }
  void SetScript(TfsScript* Value) { FScript = Value; }
  bool IsWatch() const { return FIsWatch; }
  void SetIsWatch(bool Value) { FIsWatch = Value; }

  // Selects the whole expression, clears the result; in watch mode shows only the expression
  // with OK and Cancel.
  void FormShow(TObject* Sender);
  // Outside watch mode: Enter evaluates, Esc closes.
  void ExpressionEKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Esc cancels; F1 opens the help topic.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Evaluates the expression and writes its text into the result.
  void Evaluate();

 private:
  TfsScript* FScript = nullptr;
  bool FIsWatch = false;
};
