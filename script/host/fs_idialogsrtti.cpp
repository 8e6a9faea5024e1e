/*
 * Makes the common dialogs and the functions MessageDlg, InputBox and InputQuery available to
 * scripts. The constructor registers the enumeration and set types, then the dialog classes, then
 * the functions whose declarations name those types. Execute and the three functions share one
 * callback that leads to CallMethod, which picks the host call by class and name, converts the
 * script's arguments and returns the result as a Variant.
 */
#include "script/host/fs_idialogsrtti.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "script/fs_iclassesrtti.h"

namespace fs_idialogsrtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // The callback keeps a pointer to this module, so the module must live as long as the script can
  // call through it.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  TfsScript* s = AScript;

  s->AddEnumSet(u"TOpenOptions",
                u"ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, ofNoValidate, "
                u"ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,"
                u"ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, "
                u"ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing");
  s->AddEnum(u"TFileEditStyle", u"fsEdit, fsComboBox");
  s->AddEnumSet(u"TColorDialogOptions", u"cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor");
  s->AddEnumSet(u"TFontDialogOptions",
                u"fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, "
                u"fdNoOEMFonts,fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  fdNoVectorFonts,fdShowHelp, fdWysiwyg, "
                u"fdLimitSize, fdScalableOnly, fdApplyButton");
  s->AddEnum(u"TFontDialogDevice", u"fdScreen, fdPrinter, fdBoth");
  s->AddEnum(u"TPrintRange", u"prAllPages, prSelection, prPageNums");
  s->AddEnumSet(u"TPrintDialogOptions", u"poPrintToFile, poPageNums, poSelection,poWarning, poHelp, poDisablePrintToFile");
  s->AddEnum(u"TMsgDlgType", u"mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");
  // Only names are given here, while CallMethod passes the value to the host set as bare bits, so
  // the order of the names must match the host's enumeration.
  s->AddEnumSet(u"TMsgDlgButtons",
                u"mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");

  // Execute is declared once, on the base class; the dialogs below name TCommonDialog as their
  // parent and add no methods.
  if (TfsClassVariable* c = s->AddClass(TCommonDialog::StaticClass(), u"TComponent"))
    c->AddMethod(u"function Execute: Boolean", call);
  s->AddClass(TOpenDialog::StaticClass(), u"TCommonDialog");
  s->AddClass(TSaveDialog::StaticClass(), u"TCommonDialog");
  s->AddClass(TColorDialog::StaticClass(), u"TCommonDialog");
  s->AddClass(TFontDialog::StaticClass(), u"TCommonDialog");
  s->AddClass(TPrintDialog::StaticClass(), u"TCommonDialog");
  s->AddClass(TPrinterSetupDialog::StaticClass(), u"TCommonDialog");

  s->AddMethod(u"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer",
               call, u"ctOther");
  s->AddMethod(u"function InputBox(ACaption, APrompt, ADefault: string): string", call, u"ctOther");
  s->AddMethod(u"function InputQuery(ACaption, APrompt: string; var Value: string): Boolean", call, u"ctOther");
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  // Names are compared in capitals, so a method added here must be spelled that way.
  if (ClassType == TCommonDialog::StaticClass()) {
    if (m == u"EXECUTE") return Variant(static_cast<TCommonDialog*>(fsCheckInstance(Instance, ClassType, m))->Execute());
  } else if (m == u"INPUTBOX") {
    return Variant(InputBox(VarToStr(c->GetVParam(0)), VarToStr(c->GetVParam(1)), VarToStr(c->GetVParam(2))));
  } else if (m == u"INPUTQUERY") {
    // The variable's current value is what the dialog starts with. It is written back only on
    // success, so cancelling leaves the script's variable unchanged.
    String value = VarToStr(c->GetVParam(2));
    const bool ok = InputQuery(VarToStr(c->GetVParam(0)), VarToStr(c->GetVParam(1)), value);
    if (ok) c->SetVParam(2, Variant(value));
    return Variant(ok);
  } else if (m == u"MESSAGEDLG") {
    const Integer type = c->GetVParam(1).AsInteger();
    // The mask 0x7FF keeps bits 0 to 10, one for each of the eleven registered buttons. If nothing
    // remains, as with 0x800, the OK button is used.
    TMsgDlgButtons buttons = TMsgDlgButtons::FromBits(static_cast<std::uint64_t>(c->GetVParam(2).AsInteger()) & 0x7FF);
    if (buttons.Empty()) buttons = {mbOK};
    // A number outside the enumeration is shown as mtCustom instead of being cast to a value the
    // type does not have.
    const TMsgDlgType dlgType = type >= mtWarning && type <= mtCustom ? static_cast<TMsgDlgType>(type) : mtCustom;
    return Variant(static_cast<Integer>(MessageDlg(VarToStr(c->GetVParam(0)), dlgType, buttons, c->GetVParam(3).AsInteger())));
  }
  // Reached when no name matched; the script gets 0 and no exception is raised here.
  return Variant(0);
}

}  // namespace fs_idialogsrtti
