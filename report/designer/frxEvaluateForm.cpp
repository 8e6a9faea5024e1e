// The evaluate window of the script debugger.
#include "report/designer/frxEvaluateForm.h"

#include "platform/classes/Variants.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"

FENWIC_IMPLEMENT_CLASS(TfrxEvaluateForm, TForm)

String frxDebugValueText(const Variant& V) {
  // The mask drops the array and by-reference flags, so a string held by reference still reaches
  // the string cases and gets its quotes.
  switch (VarType(V) & varTypeMask) {
    case varBoolean: return V.AsBoolean() ? u"True" : u"False";
    case varOleStr:
    case varString:
    // Quotes inside the string are not doubled: it's is shown as 'it's'.
    case varUString: return u"'" + VarToStr(V) + u"'";
    case varNull: return u"Null";
    default: return VarToStr(V);
  }
}

String frxEvaluateText(TfsScript* Script, const String& Expression) {
  if (!Script) return String();
  try {
    // The conversion to text runs inside the try as well, so a value without a text form also ends
    // as a message in the result.
    return frxDebugValueText(Script->Evaluate(Expression));
  } catch (const Exception& E) {
    return E.Message();
  } catch (const std::exception& E) {
    return Utf8ToString(E.what());
  }
}

TfrxEvaluateForm::TfrxEvaluateForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // Lets the form's FormKeyDown see a key before the focused control does.
  SetKeyPreview(true);
  SetCaption(res->GetTextById(5500));
  SetClientWidth(340);
  SetClientHeight(196);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  Label1 = new TLabel(this);
  Label1->SetParent(this);
  Label1->SetBounds(8, 8, 324, 13);
  Label1->SetCaption(res->GetTextById(5501));
  ExpressionE = new TEdit(this);
  ExpressionE->SetParent(this);
  ExpressionE->SetBounds(8, 24, 324, 21);
  ExpressionE->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { ExpressionEKeyDown(Sender, Key, Shift); };
  Label2 = new TLabel(this);
  Label2->SetParent(this);
  Label2->SetBounds(8, 52, 324, 13);
  Label2->SetCaption(res->GetTextById(5502));
  ResultM = new TMemo(this);
  ResultM->SetParent(this);
  ResultM->SetBounds(8, 68, 324, 120);
  ResultM->SetReadOnly(true);
  ResultM->SetScrollBars(ssVertical);
  OkB = new TButton(this);
  OkB->SetParent(this);
  OkB->SetBounds(176, 52, 75, 25);
  OkB->SetCaption(res->GetTextById(1));
  OkB->SetDefault(true);
  OkB->SetModalResult(mrOk);
  // Both buttons start hidden because IsWatch is set after construction; FormShow decides whether
  // they appear.
  OkB->SetVisible(false);
  CancelB = new TButton(this);
  CancelB->SetParent(this);
  CancelB->SetBounds(257, 52, 75, 25);
  CancelB->SetCaption(res->GetTextById(2));
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  CancelB->SetVisible(false);
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
  // Comes last, when all controls exist and have their bounds to be mirrored.
  if (frxRightToLeftUI()) {
    SetBiDiMode(bdRightToLeft);
    frxMirrorControls(this);
  }
}

void TfrxEvaluateForm::FormShow(TObject*) {
  ExpressionE->SelectAll();
  ResultM->Lines()->Clear();
  // Set IsWatch before showing the window: this branch has no counterpart that brings the result
  // box back.
  if (FIsWatch) {
    OkB->SetVisible(true);
    CancelB->SetVisible(true);
    ResultM->SetVisible(false);
    Label2->SetVisible(false);
    // Closes the gap left by the hidden result box: 52 + 25 + 4 gives a client height of 81
    // instead of 196.
    SetClientHeight(OkB->Top() + OkB->Height() + 4);
  }
}

void TfrxEvaluateForm::Evaluate() {
  ResultM->Lines()->SetText(frxEvaluateText(FScript, ExpressionE->Text()));
  ExpressionE->SelectAll();
}

void TfrxEvaluateForm::ExpressionEKeyDown(TObject*, Word& Key, TShiftState) {
  // In watch mode Enter and Esc are left to the default and cancel buttons.
  if (FIsWatch) return;
  if (Key == VK_RETURN) {
    Evaluate();
    // A zeroed key counts as handled and goes no further.
    Key = 0;
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    Close();
  }
}

void TfrxEvaluateForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) SetModalResult(mrCancel);
  else if (Key == VK_F1) GetResourceTable()->Help(this);
}
