#pragma once
// What the designer's editor dialogs share: the dialog frame (fixed border, centred, the
// caption and hints from the string table at creation, F1 opening the help topic of the
// dialog's class, the controls mirrored when the interface reads right to left), tool
// buttons with the main button pictures, the measuring units of the designer and the
// designer a dialog is opened for. Every dialog class registers by name at the designer
// library's start-up, so that the designer window creates them by class name.
#include <initializer_list>
#include <utility>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxClass.h"

// The frame of an editor dialog of ClientWidth x ClientHeight with the string table's text
// CaptionId: frxSetUpDialog's frame, keys previewed by the form, F1 opening the help and the
// right-to-left reading of the interface taken over. Call frxFinishDesignerDialog once the
// controls exist.
void frxSetUpDesignerDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, Integer CaptionId);
// Mirrors the dialog's controls when the interface reads right to left.
void frxFinishDesignerDialog(TForm* Form);
// Adds the dialog's own key handler after the F1 handler frxSetUpDesignerDialog gave it: the
// help comes first, the handler sees every key afterwards.
void frxChainKeyDown(TForm* Form, TKeyEvent Handler);
// Gives each control that has no name yet the name of the dialog's field holding it, so that
// a dialog built in code finds its controls by name (FindComponent) as one read from a form
// file does.
void frxNameControls(std::initializer_list<std::pair<TComponent*, const char16_t*>> Controls);

// A tool button on Bar (owned by Owner) with main button picture ImageIndex and the string
// table's hint HintId (0: none); Style a button, check button or separator.
TToolButton* frxAddToolButton(TToolBar* Bar, TComponent* Owner, Integer ImageIndex, Integer HintId,
                              TToolButtonStyle Style = tbsButton);
// A flat tool bar on Parent at (Left, Top) with the main button pictures; the keyboard reaches
// it as one stop of Tab.
TToolBar* frxMakeToolBar(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width);

// Millimetres in the designer's units and back (IsHorizontal picks the character cell's
// width or height): centimetres, inches, pixels at 96 per inch, or whole characters.
Extended frxMmToUnits(TfrxDesignerUnits Units, Extended Value, bool IsHorizontal = true);
Extended frxUnitsToMm(TfrxDesignerUnits Units, Extended Value, bool IsHorizontal = true);
// The unit's short text: "uCm", "uInch", "uPix" or "uChar" of the string table.
String frxUnitsText(TfrxDesignerUnits Units);

// The designer a dialog is opened for: Owner when it is a designer, else nil.
TfrxCustomDesigner* frxDesignerOf(TComponent* Owner);
// The measuring units of that designer: the designer window's Units; for another designer
// (one without a window of its own) what the hook below answers, else centimetres.
TfrxDesignerUnits frxDesignerUnitsOf(TComponent* Owner);
using TfrxDesignerUnitsHook = TfrxDesignerUnits (*)(TfrxCustomDesigner* Designer);
void frxSetDesignerUnitsHook(TfrxDesignerUnitsHook Hook);

// A number read from a dialog's edit as the report library's text-to-number routine reads it,
// refused (EConvertError with the usual "'x' is not a valid floating point value") when it
// is not finite or lies outside the range a stored double holds, and, with NonNegative or
// Positive, when it is below or at zero.
enum TfrxNumberCheck { ncAny, ncNonNegative, ncPositive };
Extended frxReadNumber(const String& Text, TfrxNumberCheck Check = ncAny);

// Registers (and unregisters) the editor dialogs' classes by name.
void frxRegisterDesignerDialogs();
void frxUnregisterDesignerDialogs();
