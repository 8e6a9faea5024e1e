/*
 * Gives scripts the drawing classes: fonts, pens, brushes, canvases, graphics and pictures. The
 * constructor declares the colour constants, the enumerations and then the classes, tying their
 * members to CallMethod, GetProp and SetProp through three lambdas. Those methods choose a branch
 * by the exact class a member was registered on and compare its name in upper case. Constructors
 * also pass through CallMethod, where they are handled before any instance is checked.
 */
#include "script/host/fs_igraphicsrtti.h"

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iclassesrtti.h"

namespace fs_igraphicsrtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }
String S(TfsMethodHelper* c, Integer i) { return VarToStr(c->GetVParam(i)); }
}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // The lambdas hold a plain pointer to this module, so it must outlive the script's use of the
  // members registered below.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  auto set = [this](TObject* i, TClass c, const String& n, const Variant& v) { SetProp(i, c, n, v); };
  TfsScript* s = AScript;

  // The callback receives colour names alone, so each one is looked up again for its number. A
  // name that IdentToColor cannot resolve is left out.
  GetColorValues([s](const String& name) {
    Integer color = 0;
    if (IdentToColor(name, color)) s->AddConst(name, u"Integer", Variant(color));
  });
  s->AddEnumSet(u"TFontStyles", u"fsBold, fsItalic, fsUnderline, fsStrikeout");
  s->AddEnum(u"TFontPitch", u"fpDefault, fpVariable, fpFixed");
  s->AddEnum(u"TPenStyle", u"psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");
  // The position of a name is its number, from pmBlack at 0 to pmNotXor at 15, so the order must
  // follow the native pen modes. The literals are joined by the compiler, and the comma ending the
  // first one keeps its last name apart from the next.
  s->AddEnum(u"TPenMode",
             u"pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, "
             u"pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor");
  s->AddEnum(u"TBrushStyle", u"bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross");

  if (TfsClassVariable* c = s->AddClass(TFont::StaticClass(), u"TPersistent")) c->AddConstructor(u"constructor Create", call);
  if (TfsClassVariable* c = s->AddClass(TPen::StaticClass(), u"TPersistent")) c->AddConstructor(u"constructor Create", call);
  if (TfsClassVariable* c = s->AddClass(TBrush::StaticClass(), u"TPersistent")) c->AddConstructor(u"constructor Create", call);
  if (TfsClassVariable* c = s->AddClass(TCanvas::StaticClass(), u"TPersistent")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"procedure Draw(X, Y: Integer; Graphic: TGraphic)", call);
    c->AddMethod(u"procedure Ellipse(X1, Y1, X2, Y2: Integer)", call);
    c->AddMethod(u"procedure LineTo(X, Y: Integer)", call);
    c->AddMethod(u"procedure MoveTo(X, Y: Integer)", call);
    c->AddMethod(u"procedure Rectangle(X1, Y1, X2, Y2: Integer)", call);
    c->AddMethod(u"procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)", call);
    // The target rectangle is passed as four integers, which puts Graphic at argument 4, whereas
    // Draw has it at argument 2.
    c->AddMethod(u"procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)", call);
    c->AddMethod(u"function TextHeight(const Text: string): Integer", call);
    c->AddMethod(u"procedure TextOut(X, Y: Integer; const Text: string)", call);
    c->AddMethod(u"function TextWidth(const Text: string): Integer", call);
    // With two indices, a read brings X and Y as arguments 0 and 1, and a write adds the colour as
    // argument 2.
    c->AddIndexProperty(u"Pixels", u"Integer, Integer", u"TColor", call);
  }
  if (TfsClassVariable* c = s->AddClass(TGraphic::StaticClass(), u"TPersistent")) {
    c->AddConstructor(u"constructor Create", call);
    c->AddMethod(u"procedure LoadFromFile(const Filename: string)", call);
    c->AddMethod(u"procedure SaveToFile(const Filename: string)", call);
    c->AddProperty(u"Height", u"Integer", get, set);
    c->AddProperty(u"Width", u"Integer", get, set);
  }
  // Height and Width have no setter here, unlike those of TGraphic, and no constructor is
  // registered for the class.
  if (TfsClassVariable* c = s->AddClass(TPicture::StaticClass(), u"TPersistent")) {
    c->AddMethod(u"procedure LoadFromFile(const Filename: string)", call);
    c->AddMethod(u"procedure SaveToFile(const Filename: string)", call);
    c->AddProperty(u"Height", u"Integer", get);
    c->AddProperty(u"Width", u"Integer", get);
  }
  s->AddClass(TMetafile::StaticClass(), u"TGraphic");
  // This class registers its own constructor because it needs a metafile and a device number,
  // which the parameterless one on TCanvas does not take.
  if (TfsClassVariable* c = s->AddClass(TMetafileCanvas::StaticClass(), u"TCanvas"))
    c->AddConstructor(u"constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)", call);
  // Canvas is the one member added here. The file methods and the size are registered on the
  // ancestor TGraphic and handled in its branches.
  if (TfsClassVariable* c = s->AddClass(TBitmap::StaticClass(), u"TGraphic")) c->AddProperty(u"Canvas", u"TCanvas", get);
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  Variant Result(0);
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, m); };

  if (ClassType == TFont::StaticClass() || ClassType == TPen::StaticClass() || ClassType == TBrush::StaticClass()) {
    if (m == u"CREATE") Result = fsConstructed(fsCreateNamed(c));
  } else if (ClassType == TCanvas::StaticClass()) {
    // Creation must return before self is called, since there is no instance to check yet.
    if (m == u"CREATE") return fsConstructed(fsCreateNamed(c));
    auto* cv = static_cast<TCanvas*>(self());
    if (m == u"DRAW") cv->Draw(I(c, 0), I(c, 1), fsObjectArgAs<TGraphic>(c, 2));
    else if (m == u"ELLIPSE") cv->Ellipse(I(c, 0), I(c, 1), I(c, 2), I(c, 3));
    else if (m == u"LINETO") cv->LineTo(I(c, 0), I(c, 1));
    else if (m == u"MOVETO") cv->MoveTo(I(c, 0), I(c, 1));
    else if (m == u"RECTANGLE") cv->Rectangle(I(c, 0), I(c, 1), I(c, 2), I(c, 3));
    else if (m == u"ROUNDRECT") cv->RoundRect(I(c, 0), I(c, 1), I(c, 2), I(c, 3), I(c, 4), I(c, 5));
    else if (m == u"STRETCHDRAW") {
      // The four numbers are corners, not a position and a size: 10, 20, 110, 70 gives an area 100
      // wide and 50 high.
      const TRect r = Rect(I(c, 0), I(c, 1), I(c, 2), I(c, 3));
      cv->StretchDraw(r, fsObjectArgAs<TGraphic>(c, 4));
    } else if (m == u"TEXTHEIGHT") Result = Variant(cv->TextHeight(S(c, 0)));
    else if (m == u"TEXTOUT") cv->TextOut(I(c, 0), I(c, 1), S(c, 2));
    else if (m == u"TEXTWIDTH") Result = Variant(cv->TextWidth(S(c, 0)));
    else if (m == u"PIXELS.GET") Result = Variant(static_cast<Integer>(cv->Pixel(I(c, 0), I(c, 1))));
    else if (m == u"PIXELS.SET") cv->SetPixel(I(c, 0), I(c, 1), I(c, 2));
  } else if (ClassType == TGraphic::StaticClass()) {
    if (m == u"CREATE") return fsConstructed(fsCreateNamed(c));
    auto* g = static_cast<TGraphic*>(self());
    if (m == u"LOADFROMFILE") g->LoadFromFile(S(c, 0));
    else if (m == u"SAVETOFILE") g->SaveToFile(S(c, 0));
  } else if (ClassType == TPicture::StaticClass()) {
    auto* p = static_cast<TPicture*>(self());
    if (m == u"LOADFROMFILE") p->LoadFromFile(S(c, 0));
    else if (m == u"SAVETOFILE") p->SaveToFile(S(c, 0));
  } else if (ClassType == TMetafileCanvas::StaticClass()) {
    if (m == u"CREATE") {
      // The metafile argument is resolved to its class first, then the canvas is built on it and
      // handed over through fsConstructed like the other new objects.
      auto* mf = fsObjectArgAs<TMetafile>(c, 0);
      Result = fsConstructed(new TMetafileCanvas(mf, I(c, 1)));
    }
  }
  return Result;
}

Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  const String& p = PropName;
  auto self = [&]() { return fsCheckInstance(Instance, ClassType, p); };
  if (ClassType == TGraphic::StaticClass()) {
    auto* g = static_cast<TGraphic*>(self());
    if (p == u"HEIGHT") return Variant(g->Height());
    if (p == u"WIDTH") return Variant(g->Width());
  } else if (ClassType == TPicture::StaticClass()) {
    auto* pic = static_cast<TPicture*>(self());
    // A picture may hold no graphic. The test reports a size of 0 in that case and asks the
    // picture for its size only when a graphic is there.
    if (p == u"HEIGHT") return Variant(pic->Graphic() ? pic->Height() : 0);
    if (p == u"WIDTH") return Variant(pic->Graphic() ? pic->Width() : 0);
  } else if (ClassType == TBitmap::StaticClass()) {
    // The bitmap's canvas is returned as an object handle, so drawing calls on it come back
    // through the TCanvas branch of CallMethod.
    if (p == u"CANVAS") return ObjectToVar(static_cast<TBitmap*>(self())->Canvas());
  }
  return Variant(0);
}

// TGraphic is the one class registered with writable properties, so a single branch is enough. A
// new writable property on another class needs its own branch here.
void TFunctions::SetProp(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
  const String& p = PropName;
  if (ClassType == TGraphic::StaticClass()) {
    auto* g = static_cast<TGraphic*>(fsCheckInstance(Instance, ClassType, p));
    if (p == u"HEIGHT") g->SetHeight(Value.AsInteger());
    else if (p == u"WIDTH") g->SetWidth(Value.AsInteger());
  }
}

}  // namespace fs_igraphicsrtti
