#pragma once
// The designer's settings component TfrxDesigner: a host places one on a form, and every
// designer window reads its defaults, restrictions, folders and events through the
// process-wide current designer component (the one created last). Without any component the
// built-in defaults below apply and nothing is restricted.
#include <functional>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Lists.h"
#include "report/model/frxClass.h"

// Commands a designer refuses when they are in the current component's Restrictions.
FENWIC_ENUM(TfrxDesignerRestriction, drDontInsertObject, drDontDeletePage, drDontCreatePage, drDontChangePageOptions,
            drDontCreateReport, drDontLoadReport, drDontSaveReport, drDontPreviewReport, drDontEditVariables,
            drDontChangeReportOptions, drDontEditReportData, drDontShowRecentFiles, drDontEditReportScript,
            drDontEditInternalDatasets);
// Bit n is restriction n; the values fit in 16 bits (streams hold the set as a word).
FENWIC_SET(TfrxDesignerRestrictions, TfrxDesignerRestriction);
static_assert(drDontEditInternalDatasets < 16, "the restriction set is held in 16 bits");

// The measuring unit of the design surface.
FENWIC_ENUM(TfrxDesignerUnits, duCM, duInches, duPixels, duChars);

// Events that replace a whole path of the designer. The designer tests whether one is
// assigned and, when it is, calls it instead of its own dialog or folder scan; Result is
// False on entry and holds the event's answer (True: the report was loaded or saved).
FENWIC_EVENT(TfrxLoadReportEvent, TfrxReport* /*Report*/, bool& /*Result*/);
FENWIC_EVENT(TfrxLoadRecentReportEvent, TfrxReport* /*Report*/, const String& /*FileName*/, bool& /*Result*/);
FENWIC_EVENT(TfrxSaveReportEvent, TfrxReport* /*Report*/, bool /*SaveAs*/, bool& /*Result*/);
FENWIC_EVENT(TfrxGetTemplateListEvent, TStrings* /*List*/);

class TfrxDesigner : public TComponent {
  FENWIC_CLASS(TfrxDesigner, TComponent)
 public:
  // The defaults below, then becomes the current designer component.
  explicit TfrxDesigner(TComponent* AOwner);
  // Stops being the current designer component when it is the current one.
  ~TfrxDesigner() override;

  bool CloseQuery() const { return FCloseQuery; }
  void SetCloseQuery(bool Value) { FCloseQuery = Value; }
  const String& DefaultScriptLanguage() const { return FDefaultScriptLanguage; }
  void SetDefaultScriptLanguage(const String& Value) { FDefaultScriptLanguage = Value; }
  TFont* DefaultFont() const { return FDefaultFont; }
  // Copies the given font (the component keeps its own).
  void SetDefaultFont(TFont* Value);
  Extended DefaultLeftMargin() const { return FDefaultLeftMargin; }
  void SetDefaultLeftMargin(Extended Value) { FDefaultLeftMargin = Value; }
  Extended DefaultRightMargin() const { return FDefaultRightMargin; }
  void SetDefaultRightMargin(Extended Value) { FDefaultRightMargin = Value; }
  Extended DefaultTopMargin() const { return FDefaultTopMargin; }
  void SetDefaultTopMargin(Extended Value) { FDefaultTopMargin = Value; }
  Extended DefaultBottomMargin() const { return FDefaultBottomMargin; }
  void SetDefaultBottomMargin(Extended Value) { FDefaultBottomMargin = Value; }
  Integer DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(Integer Value) { FDefaultPaperSize = Value; }
  TPrinterOrientation DefaultOrientation() const { return FDefaultOrientation; }
  void SetDefaultOrientation(TPrinterOrientation Value) { FDefaultOrientation = Value; }
  bool Gradient() const { return FGradient; }
  void SetGradient(bool Value) { FGradient = Value; }
  TColor GradientEnd() const { return FGradientEnd; }
  void SetGradientEnd(TColor Value) { FGradientEnd = Value; }
  TColor GradientStart() const { return FGradientStart; }
  void SetGradientStart(TColor Value) { FGradientStart = Value; }
  const String& OpenDir() const { return FOpenDir; }
  void SetOpenDir(const String& Value) { FOpenDir = Value; }
  const String& SaveDir() const { return FSaveDir; }
  void SetSaveDir(const String& Value) { FSaveDir = Value; }
  const String& TemplatesExt() const { return FTemplatesExt; }
  void SetTemplatesExt(const String& Value) { FTemplatesExt = Value; }
  const String& TemplateDir() const { return FTemplateDir; }
  void SetTemplateDir(const String& Value) { FTemplateDir = Value; }
  bool Standalone() const { return FStandalone; }
  void SetStandalone(bool Value) { FStandalone = Value; }
  TfrxDesignerRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxDesignerRestrictions Value) { FRestrictions = Value; }
  bool RTLLanguage() const { return FRTLLanguage; }
  void SetRTLLanguage(bool Value) { FRTLLanguage = Value; }
  bool MemoParentFont() const { return FMemoParentFont; }
  void SetMemoParentFont(bool Value) { FMemoParentFont = Value; }

  TfrxLoadReportEvent OnLoadReport;
  TfrxLoadRecentReportEvent OnLoadRecentReport;
  TfrxSaveReportEvent OnSaveReport;
  TNotifyEvent OnShow;
  TNotifyEvent OnInsertObject;
  TfrxGetTemplateListEvent OnGetTemplateList;
  TNotifyEvent OnShowStartupScreen;

 private:
  bool FCloseQuery = true;
  String FDefaultScriptLanguage = u"PascalScript";
  TFont* FDefaultFont = nullptr;
  Extended FDefaultLeftMargin = 10;
  Extended FDefaultBottomMargin = 10;
  Extended FDefaultRightMargin = 10;
  Extended FDefaultTopMargin = 10;
  Integer FDefaultPaperSize = 9;  // A4
  TPrinterOrientation FDefaultOrientation = poPortrait;
  bool FGradient = false;
  TColor FGradientEnd = 11982554;  // red 218, green 214, blue 182
  TColor FGradientStart = clWindow;
  String FOpenDir;
  String FSaveDir;
  String FTemplatesExt = u"do3";
  String FTemplateDir;
  bool FStandalone = false;
  TfrxDesignerRestrictions FRestrictions;
  bool FRTLLanguage = false;
  bool FMemoParentFont = false;
};

// The current designer component (the one created last), or nil.
TfrxDesigner* frxDesignerComp();
// Makes Value the current designer component (nil: none). A preview designer uses it to put
// back the component it remembered.
void frxSetDesignerComp(TfrxDesigner* Value);
// Whether a designer may run the command Op: always without a current designer component,
// else exactly when Op is not among its Restrictions. The designer window's CheckOp asks this.
bool frxDesignerCheckOp(TfrxDesignerRestriction Op);
