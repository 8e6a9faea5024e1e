#pragma once
// The script debugger's watch list: watch expressions, each enabled or disabled, shown with
// their current values while the report script is paused.
#include <memory>

#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

class TfsScript;

class TfrxWatchForm : public TForm {
  FENWIC_CLASS(TfrxWatchForm, TForm)
 public:
  explicit TfrxWatchForm(TComponent* AOwner);
  ~TfrxWatchForm() override;

  TToolBar* ToolBar1;
  TToolButton* AddB;
  TToolButton* DeleteB;
  TToolButton* EditB;
  TCheckListBox* WatchLB;

  TfsScript* Script() const { return FScript; }
  void SetScript(TfsScript* Value) { FScript = Value; }
  bool ScriptRunning() const { return FScriptRunning; }
  void SetScriptRunning(bool Value) { FScriptRunning = Value; }
  // The expressions; an entry's object is 1 for an enabled watch, 0 for a disabled one.
  TStrings* Watches() const { return FWatches.get(); }

  // Rebuilds the list: "expr: value" for an enabled watch ("not accessible" while no script
  // runs), "expr: disabled" for a disabled one.
  void UpdateWatches();
  void AddBClick(TObject* Sender);
  void EditBClick(TObject* Sender);
  void DeleteBClick(TObject* Sender);
  void WatchLBClickCheck(TObject* Sender);
  // The window never closes itself; the designer shows and hides it.
  bool CloseQuery() override { return false; }

  // Opens the evaluate window in watch mode on Expr; true (and the new text in Expr) on OK.
  bool EditExpression(String& Expr);

 private:
  TfsScript* FScript = nullptr;
  bool FScriptRunning = false;
  std::unique_ptr<TStringList> FWatches;
};

// Whether a watch entry is enabled (its object is 1).
bool frxWatchEnabled(const TStrings* Watches, Integer Index);
