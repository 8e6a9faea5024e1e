/*
 * Keeps one process-wide pointer to a settings component and answers permission queries from it.
 * Constructing a component makes it current, destroying it clears the pointer if it still points
 * there, and frxSetDesignerComp can redirect it at any time. The published table ties property
 * names to the accessors and event fields of the class.
 */
#include "report/designer/frxDesgn.h"

namespace {
TfrxDesigner* gDesignerComp = nullptr;
}  // namespace

FENWIC_PUBLISHED(TfrxDesigner, TComponent) {
  using D = TfrxDesigner;
  // The Default values given here match the member initialisers in the class (CloseQuery true,
  // Gradient and Standalone false), so change both together.
  P.Prop(u"CloseQuery", &D::CloseQuery, &D::SetCloseQuery).Default(true);
  P.Prop(u"DefaultScriptLanguage", &D::DefaultScriptLanguage, &D::SetDefaultScriptLanguage);
  P.Prop(u"DefaultFont", &D::DefaultFont, &D::SetDefaultFont);
  P.Prop(u"DefaultLeftMargin", &D::DefaultLeftMargin, &D::SetDefaultLeftMargin);
  P.Prop(u"DefaultRightMargin", &D::DefaultRightMargin, &D::SetDefaultRightMargin);
  P.Prop(u"DefaultTopMargin", &D::DefaultTopMargin, &D::SetDefaultTopMargin);
  P.Prop(u"DefaultBottomMargin", &D::DefaultBottomMargin, &D::SetDefaultBottomMargin);
  P.Prop(u"DefaultPaperSize", &D::DefaultPaperSize, &D::SetDefaultPaperSize).NoDefault();
  P.Prop(u"DefaultOrientation", &D::DefaultOrientation, &D::SetDefaultOrientation).NoDefault();
  P.Prop(u"Gradient", &D::Gradient, &D::SetGradient).Default(false);
  P.Prop(u"GradientEnd", &D::GradientEnd, &D::SetGradientEnd).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"GradientStart", &D::GradientStart, &D::SetGradientStart).Type(TypeInfo_TColor()).NoDefault();
  P.Prop(u"OpenDir", &D::OpenDir, &D::SetOpenDir);
  P.Prop(u"SaveDir", &D::SaveDir, &D::SetSaveDir);
  P.Prop(u"TemplatesExt", &D::TemplatesExt, &D::SetTemplatesExt);
  P.Prop(u"TemplateDir", &D::TemplateDir, &D::SetTemplateDir);
  P.Prop(u"Standalone", &D::Standalone, &D::SetStandalone).Default(false);
  P.Prop(u"Restrictions", &D::Restrictions, &D::SetRestrictions).NoDefault();
  P.Prop(u"RTLLanguage", &D::RTLLanguage, &D::SetRTLLanguage).NoDefault();
  P.Prop(u"MemoParentFont", &D::MemoParentFont, &D::SetMemoParentFont).NoDefault();
  P.Field(u"OnLoadReport", &D::OnLoadReport).Type(TypeInfo_TfrxLoadReportEvent());
  P.Field(u"OnLoadRecentReport", &D::OnLoadRecentReport).Type(TypeInfo_TfrxLoadRecentReportEvent());
  P.Field(u"OnSaveReport", &D::OnSaveReport).Type(TypeInfo_TfrxSaveReportEvent());
  P.Field(u"OnShow", &D::OnShow);
  P.Field(u"OnInsertObject", &D::OnInsertObject);
  P.Field(u"OnShowStartupScreen", &D::OnShowStartupScreen);
  P.Field(u"OnGetTemplateList", &D::OnGetTemplateList).Type(TypeInfo_TfrxGetTemplateListEvent());
}

TfrxDesigner::TfrxDesigner(TComponent* AOwner) : TComponent(AOwner), FDefaultFont(new TFont()) {
  FDefaultFont->SetName(u"Arial");
  FDefaultFont->SetSize(10);
  gDesignerComp = this;
}

// The component current before this one is not brought back: with A created, then B, destroying B
// leaves none current, while destroying A leaves B current.
TfrxDesigner::~TfrxDesigner() {
  delete FDefaultFont;
  FDefaultFont = nullptr;
  // Another component may have been created since; it stays the current one.
  if (gDesignerComp == this) gDesignerComp = nullptr;
}

// Nil is ignored. Assigning into the owned font keeps pointers obtained from DefaultFont valid.
void TfrxDesigner::SetDefaultFont(TFont* Value) {
  if (Value) FDefaultFont->Assign(Value);
}

TfrxDesigner* frxDesignerComp() { return gDesignerComp; }

// Takes no ownership; the pointer replaced is neither freed nor remembered here.
void frxSetDesignerComp(TfrxDesigner* Value) { gDesignerComp = Value; }

// Op names a prohibition, so the answer is inverted: with drDontSaveReport in the set, asking
// about it gives false.
bool frxDesignerCheckOp(TfrxDesignerRestriction Op) {
  return !gDesignerComp || !gDesignerComp->Restrictions().Contains(Op);
}
