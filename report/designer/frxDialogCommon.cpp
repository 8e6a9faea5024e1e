// What the designer's editor dialogs share.
#include "report/designer/frxDialogCommon.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/rtl/Math.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxAbout.h"
#include "report/designer/frxConnEditor.h"
#include "report/designer/frxEditDataBand.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditOptions.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditStrings.h"
#include "report/designer/frxEditTabOrder.h"
#include "report/engine/frxMirror.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

namespace {
// Gives designer dialogs their frame, tool bars and key handling, converts lengths between
// millimetres and the designer's units, and checks numbers typed into edits. A dialog calls
// frxSetUpDesignerDialog first, creates its controls, then calls frxFinishDesignerDialog, since
// mirroring needs the controls to exist. Further key handlers go through frxChainKeyDown, which
// wraps the F1 handler instead of replacing it. gUnitsHook is shared by all dialogs; while it is
// null, a designer that is not a TfrxDesignerForm counts as working in centimetres.
TfrxDesignerUnitsHook gUnitsHook = nullptr;

// The classes of the editor dialogs, one a line.
std::vector<TClass> DialogClasses() {
  // Registering and unregistering both walk this list, so a dialog class added here is covered by
  // both.
  return {
      TfrxPageEditorForm::StaticClass(),
      TfrxDataBandEditorForm::StaticClass(),
      TfrxGroupEditorForm::StaticClass(),
      TfrxPictureEditorForm::StaticClass(),
      TfrxFrameEditorForm::StaticClass(),
      TfrxStringsEditorForm::StaticClass(),
      TfrxOptionsEditor::StaticClass(),
      TfrxTabOrderEditorForm::StaticClass(),
      TfrxConnEditorForm::StaticClass(),
      TfrxConnectionItemEdit::StaticClass(),
      TfrxAboutForm::StaticClass(),
  };
}
}  // namespace

void frxSetUpDesignerDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, Integer CaptionId) {
  frxSetUpDialog(Form, ClientWidth, ClientHeight, GetResourceTable()->GetTextById(CaptionId));
  Form->SetKeyPreview(true);
  // F1 first, whatever handler the dialog adds to the form's keys afterwards.
  Form->OnKeyDown = [Form](TObject*, Word& Key, TShiftState) {
    // Key is left as it is, so a handler chained later still sees F1.
    if (Key == VK_F1) GetResourceTable()->Help(Form);
  };
  if (frxRightToLeftUI()) Form->SetBiDiMode(bdRightToLeft);
}

void frxFinishDesignerDialog(TForm* Form) {
  if (Form->UseRightToLeftAlignment()) frxMirrorControls(Form);
}

void frxChainKeyDown(TForm* Form, TKeyEvent Handler) {
  // The present handler is copied before OnKeyDown is overwritten; reading it from the form inside
  // the new handler would make that handler call itself.
  TKeyEvent help = Form->OnKeyDown;
  Form->OnKeyDown = [help, Handler](TObject* S, Word& Key, TShiftState Shift) {
    if (help) help(S, Key, Shift);
    // Called without a test, so Handler must not be empty. Key is passed by reference, so a change
    // made by the first handler is seen here.
    Handler(S, Key, Shift);
  };
}

void frxNameControls(std::initializer_list<std::pair<TComponent*, const char16_t*>> Controls) {
  for (const auto& [control, name] : Controls)
    if (control && control->Name().empty()) control->SetName(name);
}

TToolButton* frxAddToolButton(TToolBar* Bar, TComponent* Owner, Integer ImageIndex, Integer HintId,
                              TToolButtonStyle Style) {
  auto* b = new TToolButton(Owner);
  b->SetStyle(Style);
  if (Style == tbsSeparator) b->SetWidth(8);
  b->SetImageIndex(ImageIndex);
  if (HintId) b->SetHint(GetResourceTable()->GetTextById(HintId));
  b->SetShowHint(true);
  // Placed after the buttons already there.
  b->SetLeft(Bar->ButtonCount() > 0 ? Bar->Buttons(Bar->ButtonCount() - 1)->Left() + 100 : 0);
  // Left already lies past the last button, for example 146 after a button at 46, before the bar
  // becomes the parent and arranges its buttons.
  b->SetParent(Bar);
  Bar->ArrangeButtons();
  return b;
}

TToolBar* frxMakeToolBar(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width) {
  auto* bar = new TToolBar(Owner);
  // Placed where the dialog puts it; a dialog that wants it along an edge aligns it.
  bar->SetAlign(alNone);
  bar->SetParent(Parent);
  bar->SetBounds(Left, Top, Width, 26);
  bar->SetImages(GetResourceTable()->MainButtonImages());
  bar->SetDisabledImages(GetResourceTable()->DisabledButtonImages());
  bar->SetFlat(true);
  bar->SetWrapable(false);
  bar->SetShowHint(true);
  // One stop of Tab; the arrows go along its buttons and Space or Enter presses one.
  bar->SetTabStop(true);
  return bar;
}

Extended frxMmToUnits(TfrxDesignerUnits Units, Extended Value, bool IsHorizontal) {
  switch (Units) {
    // 50.8 mm gives 2 inches here and 192 pixels in the next case.
    case duInches: return Value / 25.4L;
    case duPixels: return Value * 96 / 25.4L;
    // The only unit that is rounded, so a length converted to characters and back comes out as a
    // whole number of cells.
    case duChars: return Round(Value * fr01cm / (IsHorizontal ? fr1CharX : fr1CharY));
    default: return Value / 10;
  }
}

Extended frxUnitsToMm(TfrxDesignerUnits Units, Extended Value, bool IsHorizontal) {
  switch (Units) {
    case duInches: return Value * 25.4L;
    case duPixels: return Value * 25.4L / 96;
    // Rounds before multiplying: 2.6 characters count as 3 cells.
    case duChars: return Round(Value) * (IsHorizontal ? fr1CharX : fr1CharY) / fr01cm;
    default: return Value * 10;
  }
}

String frxUnitsText(TfrxDesignerUnits Units) {
  static const char16_t* const keys[] = {u"uCm", u"uInch", u"uPix", u"uChar"};
  // The enum value is the index into keys, so both must keep the same order; a value out of range
  // falls back to the centimetre text.
  const Integer i = Units >= duCM && Units <= duChars ? Integer(Units) : 0;
  return GetResourceTable()->Get(keys[i]);
}

TfrxCustomDesigner* frxDesignerOf(TComponent* Owner) { return ObjectAs<TfrxCustomDesigner>(Owner); }

TfrxDesignerUnits frxDesignerUnitsOf(TComponent* Owner) {
  // Tested first, so the hook is not asked about the designer window.
  if (auto* window = ObjectAs<TfrxDesignerForm>(Owner)) return window->Units();
  TfrxCustomDesigner* d = frxDesignerOf(Owner);
  return d && gUnitsHook ? gUnitsHook(d) : duCM;
}

void frxSetDesignerUnitsHook(TfrxDesignerUnitsHook Hook) { gUnitsHook = Hook; }

Extended frxReadNumber(const String& Text, TfrxNumberCheck Check) {
  const Extended v = TextToNumber(Text);
  // Extended can be wider than double, so a finite value such as 1e400 must still be refused. The
  // finite test also catches NaN, which would pass every comparison after it.
  const bool bad = !std::isfinite(v) || std::fabs(v) > DBL_MAX || (Check == ncNonNegative && v < 0) ||
                   (Check == ncPositive && v <= 0);
  if (bad) throw EConvertError(Format(SInvalidFloat, {Text}));
  return v;
}

void frxRegisterDesignerDialogs() {
  for (TClass c : DialogClasses()) RegisterClass(c);
}

void frxUnregisterDesignerDialogs() {
  for (TClass c : DialogClasses()) UnRegisterClass(c);
}
