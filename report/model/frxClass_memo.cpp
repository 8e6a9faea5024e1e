// Text objects: the text rectangle and insets, the layout set-up shared by drawing,
// measuring, splitting and wrapping, values from fields and bracketed expressions, draw-time
// macros, the print cycle and the prepared-page differences.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_attrs.h"
#include "report/model/frxClass_bulk.h"
#include "report/model/frxClass_memoprops.h"
#include "report/model/frxRes.h"
#include "report/model/frxUnicodeUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXML.h"
#include "script/fs_iinterpreter.h"

std::function<bool(const String& Name, Variant& Value)> frxGlobalVariableValue;

// One bracketed expression: the expression, an own format (" #n...") and the two draw-time
// macros, as the text between the delimiters gives them.
struct TfrxCustomMemoView::TBracketExpression {
  String Expr;
  bool HasFormat = false;
  String Suffix;  // the format after " #"
  enum TMacro : Byte { mNone, mTotalPages, mCopyName } Macro = mNone;
};

namespace {
using TBracketExpression = TfrxCustomMemoView::TBracketExpression;

TBracketExpression ParseBracketText(const String& Text) {
  TBracketExpression b;
  b.Expr = Text;
  const Integer p = Pos(u" #", Text);
  if (p > 0) {
    String suffix = Copy(Text, p + 2, 2147483647);
    if (Pos(u")", suffix) == 0) {
      b.Expr = Copy(Text, 1, p - 1);
      b.HasFormat = true;
      b.Suffix = std::move(suffix);
    }
  }
  if (SameText(b.Expr, u"TOTALPAGES#")) b.Macro = TBracketExpression::mTotalPages;
  if (SameText(b.Expr, u"COPYNAME#")) b.Macro = TBracketExpression::mCopyName;
  return b;
}

// The format of a " #" suffix: N (numeric; its "," "-" or "." the decimal separator), D or T
// (date and time), B (boolean), and the format string after the kind letter.
void SetSuffixFormat(TfrxFormat& Format, String Suffix) {
  if (!Suffix.empty()) {
    switch (Suffix[0]) {
      case u'N':
      case u'n':
        Format.SetKind(fkNumeric);
        for (Char& c : Suffix)
          if (c == u',' || c == u'-' || c == u'.') {
            Format.SetDecimalSeparator(String(1, c));
            c = u'.';
          }
        break;
      case u'D':
      case u'd':
      case u'T':
      case u't':
        Format.SetKind(fkDateTime);
        break;
      case u'B':
      case u'b':
        Format.SetKind(fkBoolean);
        break;
      default:
        break;
    }
  }
  Format.SetFormatStr(Copy(Suffix, 2, 255));
}
}  // namespace

// The text split at its bracketed expressions as GetData walks it: the literal text before
// each expression, the expression, and the text after the last one.
struct TfrxCustomMemoView::TExpressions {
  String Text, Delimiters;
  String Open, Close;
  bool Scan = false;  // both delimiters given and the opening one in the text
  struct TPart {
    size_t LiteralStart, LiteralLength;
    size_t Start;  // of the expression with its delimiters
    TBracketExpression Expression;
  };
  std::vector<TPart> Parts;
  size_t Rest = 0;

  bool Holds(const String& AText, const String& ADelimiters) const {
    return SameStr(AText, Text) && SameStr(ADelimiters, Delimiters);
  }
  void Build(const String& AText, const String& ADelimiters) {
    Text = AText;
    Delimiters = ADelimiters;
    Parts.clear();
    Rest = 0;
    const Integer comma = Pos(u",", Delimiters);
    Open = comma > 0 ? Copy(Delimiters, 1, comma - 1) : Delimiters;
    Close = comma > 0 ? Copy(Delimiters, comma + 1, 255) : String();
    // An empty delimiter would match everywhere: it disables the scanning.
    Scan = !Open.empty() && !Close.empty() && Text.find(Open) != String::npos;
    if (!Scan) return;
    size_t i = 0;
    for (;;) {
      const size_t at = Text.find(Open, i);
      if (at == String::npos) break;
      String inner;
      Integer end = 0, start = static_cast<Integer>(at) + 1;
      FindBracketedExpression(Text, Open, Close, inner, end, start);
      const size_t closeAt = static_cast<size_t>(std::max<Integer>(end, 0)) >= Close.size()
                                 ? static_cast<size_t>(end) - Close.size()
                                 : String::npos;
      if (end <= start || static_cast<size_t>(end) > Text.size() || closeAt == String::npos ||
          Text.compare(closeAt, Close.size(), Close) != 0)
        break;
      Parts.push_back({i, static_cast<size_t>(start - 1) - i, static_cast<size_t>(start - 1), ParseBracketText(inner)});
      i = static_cast<size_t>(end);
    }
    Rest = i;
  }
};


FENWIC_PUBLISHED(TfrxCustomMemoView, TfrxStretcheable) {
  frxPublishMemoProps(P, {u"FirstParaBreak", u"LastParaBreak"});
  P.Prop(u"Cursor", &TfrxView::Cursor, &TfrxView::SetCursor).Default(0);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"URL", &TfrxView::URL, &TfrxView::SetURL);
}

FENWIC_PUBLISHED(TfrxMemoView, TfrxCustomMemoView) {
  frxPublishMemoProps(P, {u"AllowExpressions", u"AllowHTMLTags", u"AutoWidth", u"CharSpacing", u"Clipped",
                          u"DisplayFormat", u"ExpressionDelimiters", u"FlowTo", u"GapX", u"GapY", u"HAlign",
                          u"HideZeros", u"Highlight", u"LineSpacing", u"Memo", u"ParagraphGap", u"Rotation",
                          u"RTLReading", u"Style", u"SuppressRepeated", u"Underlines", u"VAlign", u"WordBreak",
                          u"WordWrap", u"Wysiwyg", u"UseDefaultCharset", u"BrushStyle", u"Color", u"DataField",
                          u"DataSet", u"DataSetName", u"Font", u"Frame", u"ParentFont"});
}

FENWIC_PUBLISHED(TfrxSysMemoView, TfrxCustomMemoView) {
  frxPublishMemoProps(P, {u"AutoWidth", u"BrushStyle", u"CharSpacing", u"Color", u"DisplayFormat", u"Font",
                          u"Frame", u"GapX", u"GapY", u"HAlign", u"HideZeros", u"Highlight", u"Memo", u"ParentFont",
                          u"Rotation", u"RTLReading", u"Style", u"SuppressRepeated", u"VAlign", u"WordWrap"});
}

namespace {

using frxattrs::AddAttr;
using frxattrs::BoolText;

// The number a numeric display format was given, when it has more digits than the format
// shows (0.125 shown as "0.13"), written with a point whatever the locale (the shortest text
// that reads back as the same number): the spreadsheet exports take it as the cell's value, as
// they take the shown text of a number shown whole. Other values (whole numbers, texts, dates,
// booleans) write nothing; readers that do not know the attribute skip it.
void AddShownNumber(String& S, const TfrxFormat* Format, const Variant& Value) {
  if (!Format || Format->Kind() != fkNumeric) return;
  const TVarType type = Value.BaseType();
  if (type != varSingle && type != varDouble && type != varCurrency) return;
  const double d = Value.AsDouble();
  if (!std::isfinite(d)) return;
  const TfrxFormat::TNumberShape& shape = Format->NumberShape();
  const int decimals =
      shape.CurrencyDecimals ? FormatSettings.CurrencyDecimals : d < 0 ? shape.NegativeDecimals : shape.Decimals;
  if (decimals >= 0 && decimals <= 15 && RoundAsWritten(d, decimals) == d) return;
  char buf[40];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d);
  if (r.ec != std::errc()) return;
  S.append(u" Value=\"");
  for (const char* p = buf; p != r.ptr; ++p) S.push_back(Char(*p));
  S.push_back(u'"');
}

// Holds the layout lock for a scope.
struct TLayoutLock {
  TfrxDrawText* D;
  explicit TLayoutLock(TfrxDrawText* d) : D(d) { D->Lock(); }
  ~TLayoutLock() { D->Unlock(); }
};

// Round to a whole number of report units, halves to the even neighbour; values beyond any
// page (a damaged template's gaps) are kept as they are instead of overflowing.
Extended RoundUnits(Extended X) {
  if (!std::isfinite(static_cast<double>(X))) return 0;
  if (std::fabs(X) > 1e15L) return X;
  return static_cast<Extended>(Round(X));
}

bool IsTextValue(const Variant& V) {
  const TVarType t = V.BaseType();
  return t == varUString || t == varOleStr || t == varString;
}

// A value that is not text and equals 0 (HideZeros).
bool IsHiddenZero(const Variant& V) {
  if (V.IsNull() || V.IsEmpty() || IsTextValue(V)) return false;
  try {
    if (V.IsBoolean()) return !V.AsBoolean();
    if (V.IsNumeric()) return V.AsExtended() == 0;
  } catch (const std::exception&) {
  }
  return false;
}

bool IsTrue(const Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return false;
  return V.AsBoolean();
}

// Upper case of the ASCII letters (the macros are plain ASCII).
String AsciiUpper(const String& S) {
  String r = S;
  for (Char& c : r)
    if (c >= u'a' && c <= u'z') c = Char(c - 32);
  return r;
}

// The end of the line that starts at From (a CR, LF or U+2028, or the end) and the start of
// the next line, as the wide string list splits text.
void NextLine(const String& S, size_t From, size_t& LineEnd, size_t& NextStart) {
  size_t i = From;
  const size_t n = S.size();
  while (i < n && S[i] != u'\r' && S[i] != u'\n' && S[i] != u'\u2028') ++i;
  LineEnd = i;
  if (i < n && S[i] == u'\r') ++i;
  if (i < n && S[i] == u'\n') ++i;
  if (i < n && S[i] == u'\u2028') ++i;
  NextStart = i;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The report's own layout object

TfrxDrawText* TfrxReport::DrawText() const {
  if (!FDrawText) FDrawText = std::make_shared<TfrxDrawText>();
  return FDrawText.get();
}

// ---------------------------------------------------------------------------------------
// TfrxCustomMemoView

TfrxCustomMemoView::TfrxCustomMemoView(TComponent* AOwner) : TfrxStretcheable(AOwner) {
  SetParentFont(true);
  FComponentStyle.Exclude(csDefaultDiff);
  FHighlight = std::make_unique<TfrxHighlight>();
  FDisplayFormat = std::make_unique<TfrxFormat>();
  FMemo = std::make_unique<TfrxWideStrings>();
  FLastValue = Variant::Null();
}

TfrxCustomMemoView::~TfrxCustomMemoView() {
  if (FFlowTo && frxDropInBulk(this, FFlowTo)) FFlowTo = nullptr;
  SetFlowTo(nullptr);
}

String TfrxCustomMemoView::GetDescription() const { return GetResourceTable()->Get(u"obText"); }
String TfrxSysMemoView::GetDescription() const { return GetResourceTable()->Get(u"obSysText"); }

void TfrxCustomMemoView::SetCharSpacing(Extended V) { FCharSpacing = frxCheckFinite(V); }
void TfrxCustomMemoView::SetGapX(Extended V) { FGapX = frxCheckFinite(V); }
void TfrxCustomMemoView::SetGapY(Extended V) { FGapY = frxCheckFinite(V); }
void TfrxCustomMemoView::SetLineSpacing(Extended V) { FLineSpacing = frxCheckFinite(V); }
void TfrxCustomMemoView::SetParagraphGap(Extended V) { FParagraphGap = frxCheckFinite(V); }

void TfrxCustomMemoView::SetMemo(TStrings* V) {
  if (V)
    FMemo->Assign(V);
  else
    FMemo->Clear();
}

void TfrxCustomMemoView::SetFlowTo(TfrxCustomMemoView* V) {
  if (V == this) return;  // a text cannot flow into itself
  if (FFlowTo && FFlowTo != V) FFlowTo->RemoveFreeNotification(this);
  FFlowTo = V;
  if (V) V->FreeNotification(this);
}

void TfrxCustomMemoView::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxStretcheable::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FFlowTo)) FFlowTo = nullptr;
}

String TfrxCustomMemoView::Text() const { return FMemo->Text(); }
void TfrxCustomMemoView::SetText(const String& V) { FMemo->SetText(V); }

AnsiString TfrxCustomMemoView::AnsiText() const { return EncodeCharsetText(Text(), FFont->Charset(), 0); }
void TfrxCustomMemoView::SetAnsiText(const AnsiString& V) { SetText(DecodeCharsetText(V, FFont->Charset(), 0)); }

String TfrxCustomMemoView::PartMemo() const {
  return FPartStart < FPartMemo.size() ? FPartMemo.substr(FPartStart) : String();
}

Extended TfrxCustomMemoView::TextInsetX() const {
  Extended r = 2 * FGapX;
  const TfrxFrameTypes typ = FFrame->Typ();
  if (typ.Contains(ftLeft)) r += (FFrame->Width() - 1) / 2;
  if (typ.Contains(ftRight)) r += FFrame->Width() / 2;
  if (FFrame->DropShadow()) r += FFrame->ShadowWidth();
  return r;
}

Extended TfrxCustomMemoView::TextInsetY() const {
  Extended r = 2 * FGapY;
  const TfrxFrameTypes typ = FFrame->Typ();
  if (typ.Contains(ftTop)) r += (FFrame->Width() - 1) / 2;
  if (typ.Contains(ftBottom)) r += FFrame->Width() / 2;
  if (FFrame->DropShadow()) r += FFrame->ShadowWidth();
  return r;
}

TfrxCustomMemoView::TPaperTextBox TfrxCustomMemoView::PaperTextBox(const TfrxFrame& Frame) const {
  TPaperTextBox b;
  const TFont* f = FHighlight->Active() ? FHighlight->Font() : FFont.get();
  // Half a gap and a hundredth of the font size right of the gap.
  b.Left = AbsLeft() + 1.5L * FGapX + f->Size() * 0.01L;
  b.Width = (Frame.DropShadow() ? FWidth - Frame.ShadowWidth() : FWidth) - 2 * FGapX;
  const TfrxFrameTypes typ = Frame.Typ();
  b.Top = frxRound(AbsTop()) + (typ.Contains(ftTop) ? frxRound((Frame.Width() - 1) / 2) : 0) + frxRound(FGapY);
  b.Bottom = frxRound(AbsTop() + FHeight) - (typ.Contains(ftBottom) ? frxRound(Frame.Width() / 2) : 0) + 1 -
             frxRound(FGapY);
  return b;
}

void TfrxCustomMemoView::PrepareDrawing(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                                        Extended OffsetY) {
  TfrxStretcheable::PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  const Integer gx = frxRound(ScaleX * FGapX);
  const Integer gy = frxRound(ScaleY * FGapY);
  const Extended w = FFrame->Width();
  const TfrxFrameTypes typ = FFrame->Typ();
  // Damaged gaps can push the sides beyond any device; the sides are kept within +-2^29
  // pixels so that the layout and the canvas can still take differences of them.
  auto clampI = [](Int64 v) { return static_cast<Integer>(std::clamp<Int64>(v, -(Int64(1) << 29), Int64(1) << 29)); };
  FTextRect.Left = clampI(Int64(FX) + gx + (typ.Contains(ftLeft) ? frxRound((ScaleX * w - 1) / 2) : 0));
  FTextRect.Top = clampI(Int64(FY) + gy + (typ.Contains(ftTop) ? frxRound((ScaleY * w - 1) / 2) : 0));
  FTextRect.Right = clampI(Int64(FX1) - gx - (typ.Contains(ftRight) ? frxRound(ScaleX * w / 2) : 0) + 1);
  FTextRect.Bottom = clampI(Int64(FY1) - gy - (typ.Contains(ftBottom) ? frxRound(ScaleY * w / 2) : 0) + 1);
}

TfrxDrawText* TfrxCustomMemoView::GetDrawText() const {
  if (TfrxReport* r = Report()) return r->DrawText();
  return frxSharedDrawText();
}

void TfrxCustomMemoView::SetupLayoutFont(TfrxDrawText* D) {
  D->SetUseDefaultCharset(FUseDefaultCharset);
  D->SetFont(FHighlight->Active() ? FHighlight->Font() : FFont.get());
  D->SetOptions(FWordWrap, FAllowHTMLTags, FRTLReading, FWordBreak, FClipped, FWysiwyg, FRotation);
  D->SetGaps(FParagraphGap, FCharSpacing, FLineSpacing);
}

void TfrxCustomMemoView::LayoutInBigBox(TfrxDrawText* D) {
  const TRect big = Rect(0, 0, 10000, 10000);
  D->SetDimensions(1, 1, 1, big, big);
  D->SetText(FMemo.get());
}

void TfrxCustomMemoView::PrepareTextLayout(TfrxDrawText* D, TCanvas* Canvas, Extended ScaleX, Extended ScaleY,
                                           Extended OffsetX, Extended OffsetY) {
  SetupLayoutFont(D);
  if (FHighlight->Active()) FColor = FHighlight->Color();
  if (!FIsDesigning && FAutoWidth) {
    LayoutInBigBox(D);
    const Extended oldWidth = FWidth;
    const Extended newWidth = D->CalcWidth() + TextInsetX();
    if (FHAlign == haRight)
      SetLeft(FLeft + oldWidth - newWidth);
    else if (FHAlign == haCenter)
      SetLeft(FLeft + (oldWidth - newWidth) / 2);
    SetWidth(newWidth);
    if (FParent) FParent->AlignChildren();
  }
  PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  TRect scaled = FTextRect;
  if (FIsPrinting && FRotation == 0) {
    // On paper the text stands where the PDF export sets it.
    const TPaperTextBox b = PaperTextBox(*Frame());
    scaled = Rect(frxRound(OffsetX + ScaleX * b.Left), frxRound(OffsetY + ScaleY * b.Top),
                  frxRound(OffsetX + ScaleX * (b.Left + b.Width)), frxRound(OffsetY + ScaleY * b.Bottom));
  }
  PrepareDrawing(Canvas, 1, 1, 0, 0);
  const TRect original = FTextRect;
  if (!FIsPrinting) FPrintScale = 1;
  D->SetDimensions(ScaleX, ScaleY, FPrintScale, original, scaled);
  D->SetText(FMemo.get());
  D->SetParaBreaks(FFirstParaBreak, FLastParaBreak);
}

void TfrxCustomMemoView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                              Extended OffsetY) {
  if (!FIsDesigning) {
    ExtractMacros();
  } else if (IsDataField()) {
    FMemo->SetText(u"[" + FDataSet->UserName() + u".\"" + FDataField + u"\"]");
  }
  const TColor savedColor = FColor;
  TfrxDrawText* d = GetDrawText();
  TLayoutLock lock(d);
  try {
    PrepareTextLayout(d, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    TfrxStretcheable::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (FUnderlines && FRotation == 0) {
      TPen* pen = Canvas->Pen();
      pen->SetColor(FFrame->Color());
      pen->SetWidth(std::max(FFrameWidth, 0));
      pen->SetStyle(psSolid);
      pen->SetMode(pmCopy);
      const Extended h = d->LineHeight() * ScaleY;
      Extended y = FY + (FGapY - FLineSpacing + 1) * ScaleY + h;
      if (h > 0.5L && std::isfinite(static_cast<double>(y))) {
        // Only the lines that meet the canvas are drawn.
        TRect clip{};
        Canvas->GetClipBox(clip);
        if (y < clip.Top - h) y += std::floor((clip.Top - y) / h) * h;
        const Extended bottom = std::min<Extended>(FY1, static_cast<Extended>(clip.Bottom) + h);
        while (y < bottom) {
          const Integer yy = frxRound(y);
          Canvas->MoveTo(FX, yy);
          Canvas->LineTo(FX1, yy);
          y += h;
        }
      }
    }
    d->DrawText(Canvas, FHAlign, FVAlign);
  } catch (...) {
    FColor = savedColor;
    throw;
  }
  FColor = savedColor;
}

Extended TfrxCustomMemoView::CalcHeight() {
  TfrxDrawText* d = GetDrawText();
  TLayoutLock lock(d);
  SetupLayoutFont(d);
  if (FAutoWidth) {
    LayoutInBigBox(d);
  } else {
    PrepareDrawing(nullptr, 1, 1, 0, 0);
    d->SetDimensions(1, 1, 1, FTextRect, FTextRect);
    d->SetText(FMemo.get());
  }
  return RoundUnits(d->CalcHeight() + TextInsetY());
}

Extended TfrxCustomMemoView::CalcWidth() {
  TfrxDrawText* d = GetDrawText();
  TLayoutLock lock(d);
  SetupLayoutFont(d);
  LayoutInBigBox(d);
  return RoundUnits(d->CalcWidth() + TextInsetX());
}

void TfrxCustomMemoView::InitPart() {
  FPartMemo = Text();
  FPartStart = 0;
  FFirstParaBreak = false;
  FLastParaBreak = false;
}

Extended TfrxCustomMemoView::DrawPart() {
  const TColor savedColor = FColor;
  TfrxDrawText* d = GetDrawText();
  TLayoutLock lock(d);
  Extended result = 0;
  try {
    // The layout is given only the first lines of the remaining text, as many as can fill
    // the height (more when all of them fit), so that a long text split over many pages is
    // not laid out whole for every part. Lines wrap independently, so the cut is the same.
    size_t chunk = 64;
    String out;
    bool paraBreak = false;
    size_t prefixEnd = FPartStart;
    bool more = false;
    for (;;) {
      FMemo->BeginUpdate();
      FMemo->Clear();
      size_t pos = FPartStart;
      size_t taken = 0;
      while (taken < chunk && pos < FPartMemo.size()) {
        size_t lineEnd = 0, next = 0;
        NextLine(FPartMemo, pos, lineEnd, next);
        FMemo->Add(FPartMemo.substr(pos, lineEnd - pos));
        pos = next;
        ++taken;
      }
      FMemo->EndUpdate();
      prefixEnd = pos;
      more = pos < FPartMemo.size();
      PrepareTextLayout(d, nullptr, 1, 1, 0, 0);
      out = d->GetOutBoundsText(paraBreak);
      if (!out.empty() || !more) break;
      chunk *= 2;
    }
    FLastParaBreak = !out.empty() && paraBreak;
    // The rest: the layout's remainder of the prefix, then the lines it was not given.
    const size_t rest = FPartMemo.size() - prefixEnd;
    if (out.size() <= prefixEnd - FPartStart &&
        FPartMemo.compare(prefixEnd - out.size(), out.size(), out) == 0) {
      FPartStart = prefixEnd - out.size();
    } else {
      String next = out;
      next.append(FPartMemo, prefixEnd, rest);
      FPartMemo = std::move(next);
      FPartStart = 0;
    }
    if (FPartStart >= FPartMemo.size()) {
      FPartMemo.clear();
      FPartStart = 0;
    }
    FMemo->SetText(d->GetInBoundsText());
    result = d->UnusedSpace();
    if (result == 0) result = FHeight;
  } catch (...) {
    FColor = savedColor;
    throw;
  }
  FColor = savedColor;
  return result;
}

String TfrxCustomMemoView::FormatData(const Variant& Value, const TfrxFormat* AFormat) {
  return frxFormatData(Value, AFormat ? AFormat : FDisplayFormat.get(), FFont->Charset(), FUseDefaultCharset);
}

String TfrxCustomMemoView::EvaluateBracketText(const String& Text) {
  String s;
  Evaluate(s, ParseBracketText(Text));
  return s;
}

void TfrxCustomMemoView::Evaluate(String& Out, const TBracketExpression& B) {
  // A format of the expression's own, made only when the text has one: the usual bracket
  // holds none and is evaluated for every record.
  std::optional<TfrxFormat> own;
  if (B.HasFormat) SetSuffixFormat(own.emplace(), B.Suffix);
  if (B.Macro == TBracketExpression::mTotalPages) {
    Out += u"[TotalPages#]";
    return;
  }
  if (B.Macro == TBracketExpression::mCopyName) {
    Out += u"[CopyName#]";
    return;
  }
  TfrxReport* r = Report();
  if (!r) throw EInvalidOperation(u"Report expressions need a report: " + B.Expr);
  const TFontCharset cs = FFont->Charset();
  if (cs != DEFAULT_CHARSET && !FUseDefaultCharset)
    FValue = r->Calc(DecodeCharsetText(EncodeCharsetText(B.Expr, cs, 0), DEFAULT_CHARSET, 0));
  else
    FValue = r->Calc(B.Expr);
  if (FHideZeros && IsHiddenZero(FValue)) return;
  frxAppendFormatData(Out, FValue, own ? &*own : FDisplayFormat.get(), cs, FUseDefaultCharset);
}

void TfrxCustomMemoView::GetData() {
  TfrxStretcheable::GetData();
  const TFontCharset cs = FFont->Charset();
  const bool convert = cs != DEFAULT_CHARSET && !FUseDefaultCharset;
  if (IsDataField()) {
    if (FDataSet->IsBlobField(FDataField)) {
      FDataSet->AssignBlobTo(FDataField, FMemo.get());
    } else {
      FValue = FDataSet->GetValue(FDataField);
      if (FDisplayFormat->Kind() != fkText) {
        FMemo->SetText(FormatData(FValue));
      } else {
        String s = FDataSet->GetDisplayText(FDataField);
        if (convert) s = DecodeCharsetText(EncodeCharsetText(s, DEFAULT_CHARSET, 0), cs, 0);
        FMemo->SetText(s);
      }
      if (FHideZeros && IsHiddenZero(FValue)) FMemo->Clear();
    }
  } else if (FAllowExpressions) {
    // The text BeforePrint took, unless something (an event) has changed the lines since.
    String own;
    const bool held = FTempMemoHeld && FMemo->Stamp() == FTempMemoStamp;
    if (!held) own = FMemo->Text();
    const String& s = held ? FTempMemo : own;
    if (!FExpressions) FExpressions = std::make_unique<TExpressions>();
    TExpressions& x = *FExpressions;
    if (!x.Holds(s, FExpressionDelimiters)) x.Build(s, FExpressionDelimiters);
    if (x.Scan) {
      // The literal texts and the expressions' values in turn; the values are not scanned
      // again. A failing expression leaves the text expanded up to it.
      // In the room of the last record's text (taken, so that an evaluation that prints this
      // object again meanwhile has its own).
      String out = std::move(FTextRoom);
      out.clear();
      out.reserve(s.size() + 16 * x.Parts.size());
      for (const TExpressions::TPart& part : x.Parts) {
        out.append(s, part.LiteralStart, part.LiteralLength);
        try {
          Evaluate(out, part.Expression);
        } catch (...) {
          out.append(s, part.Start, String::npos);
          FMemo->SetText(out);
          throw;
        }
      }
      out.append(s, x.Rest, String::npos);
      if (held && FTempMemoExact) {
        // The memo's own lines are parked rather than joined now and split again after
        // printing; the spare lines keep their room from the last record.
        if (!FPrintedLines) FPrintedLines = std::make_unique<TfrxWideStrings>();
        FPrintedLines->SetText(out);
        FMemo->SwapLines(*FPrintedLines);
        FLinesParked = true;
        FParkedStamp = FMemo->Stamp();
      } else {
        FMemo->SetText(out);
      }
      FTextRoom = std::move(out);
    }
  }
  TfrxReport* r = Report();
  if (r)
    if (TfsCustomVariable* v = r->LocalValue()) v->SetValue(FValue);
  FHighlight->SetActive(false);
  if (!FHighlight->Condition().empty()) {
    if (!r) throw EInvalidOperation(u"Report expressions need a report: " + FHighlight->Condition());
    FHighlight->SetActive(IsTrue(r->Calc(FHighlight->Condition())));
  }
  if (FSuppressRepeated) {
    const String text = FMemo->Text();
    if (FLastValue.IsNull() || FLastValue.IsEmpty() || VarToStr(FLastValue) != text)
      FLastValue = Variant(text);
    else
      FMemo->Clear();
  }
  if (FFlowTo) {
    InitPart();
    DrawPart();
    FFlowTo->SetText(PartMemo());
    FFlowTo->SetAllowExpressions(false);
  }
}

void TfrxCustomMemoView::ResetSuppress() { FLastValue = Variant(String()); }

void TfrxCustomMemoView::ExtractMacros() {
  if (!FAllowExpressions) return;
  const String s = FMemo->Text();
  const String up = AsciiUpper(s);
  static const String kTotal = u"[TOTALPAGES#]";
  static const String kCopy = u"[COPYNAME#]";
  if (up.find(kTotal) == String::npos && up.find(kCopy) == String::npos) return;
  String copyName;
  Variant v;
  if (frxGlobalVariableValue && frxGlobalVariableValue(u"CopyName" + IntToStr(FCopyNo), v)) copyName = VarToStr(v);
  const String total = IntToStr(FTotalPages);
  String r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t a = up.find(kTotal, i), b = up.find(kCopy, i);
    if (a == String::npos && b == String::npos) break;
    if (a != String::npos && (b == String::npos || a < b)) {
      r.append(s, i, a - i);
      r += total;
      i = a + kTotal.size();
    } else {
      r.append(s, i, b - i);
      r += copyName;
      i = b + kCopy.size();
    }
  }
  r.append(s, i, String::npos);
  FMemo->SetText(r);
}

void TfrxCustomMemoView::BeforePrint() {
  TfrxStretcheable::BeforePrint();
  if (!IsDataField()) {
    // The text AfterPrint put back is still there for the next record.
    if (!FTempMemoCurrent || FMemo->Stamp() != FRestoredStamp) {
      FTempMemo = FMemo->Text();
      FTempMemoExact = FMemo->LinesAsSplit();
    }
    FTempMemoHeld = true;
    FTempMemoStamp = FMemo->Stamp();
  }
}

void TfrxCustomMemoView::AfterPrint() {
  FTempMemoHeld = false;
  if (!IsDataField()) {
    // The parked lines are the ones FTempMemo was taken from and would be split into.
    if (FLinesParked && FMemo->Stamp() == FParkedStamp)
      FMemo->SwapLines(*FPrintedLines);
    else
      FMemo->SetText(FTempMemo);
    FTempMemoCurrent = FTempMemoExact;
    FRestoredStamp = FMemo->Stamp();
  }
  FLinesParked = false;
  TfrxStretcheable::AfterPrint();
}

String TfrxCustomMemoView::GetComponentText() {
  String s = FMemo->Text();
  if (FAllowExpressions) {
    const size_t at = AsciiUpper(s).find(u"[TOTALPAGES]");
    if (at != String::npos) s.replace(at, 12, IntToStr(FTotalPages));
  }
  return s;
}

String TfrxCustomMemoView::WrapText(bool WrapWords) {
  TfrxDrawText* d = GetDrawText();
  TLayoutLock lock(d);
  const TColor savedColor = FColor;
  String result;
  try {
    TBitmap bmp(1, 1, pf24bit);
    PrepareTextLayout(d, bmp.Canvas(), 1, 1, 0, 0);
    result = WrapWords ? d->WrappedText() : d->DeleteTags(FMemo->Text());
  } catch (...) {
    FColor = savedColor;
    throw;
  }
  FColor = savedColor;
  return result;
}

String TfrxCustomMemoView::Diff(TfrxComponent* AComponent) {
  String s = TfrxStretcheable::Diff(AComponent);
  if (auto* m = ObjectAs<TfrxCustomMemoView>(AComponent)) {
    if (FAutoWidth != m->FAutoWidth) AddAttr(s, u"AutoWidth", BoolText(FAutoWidth));
    if (FloatsDiffer(FCharSpacing, m->FCharSpacing)) AddAttr(s, u"CharSpacing", FloatToStr(FCharSpacing));
    if (FloatsDiffer(FGapX, m->FGapX)) AddAttr(s, u"GapX", FloatToStr(FGapX));
    if (FloatsDiffer(FGapY, m->FGapY)) AddAttr(s, u"GapY", FloatToStr(FGapY));
    if (FHAlign != m->FHAlign) AddAttr(s, u"HAlign", IntToStr(FHAlign));
    if (FHighlight->Active() != m->FHighlight->Active())
      AddAttr(s, u"Highlight.Active", BoolText(FHighlight->Active()));
    if (FloatsDiffer(FLineSpacing, m->FLineSpacing)) AddAttr(s, u"LineSpacing", FloatToStr(FLineSpacing));
    if (FUseDefaultCharset != m->FUseDefaultCharset) AddAttr(s, u"UseDefaultCharset", BoolText(FUseDefaultCharset));
    // The text written in place: one line as it stands, more lines joined.
    s.append(u" u=\"", 4);
    if (FMemo->Count() == 1) {
      AppendEscapedXMLText(s, FMemo->StringAt(0));
    } else if (FMemo->Count() > 1) {
      String text = FMemo->Text();
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
      AppendEscapedXMLText(s, text);
    }
    s += u'"';
    if (FloatsDiffer(FParagraphGap, m->FParagraphGap)) AddAttr(s, u"ParagraphGap", FloatToStr(FParagraphGap));
    if (FRotation != m->FRotation) AddAttr(s, u"Rotation", IntToStr(FRotation));
    if (FRTLReading != m->FRTLReading) AddAttr(s, u"RTLReading", BoolText(FRTLReading));
    if (FUnderlines != m->FUnderlines) AddAttr(s, u"Underlines", BoolText(FUnderlines));
    if (FVAlign != m->FVAlign) AddAttr(s, u"VAlign", IntToStr(FVAlign));
    if (FWordWrap != m->FWordWrap) AddAttr(s, u"WordWrap", BoolText(FWordWrap));
    const TfrxFormat* a = FDisplayFormat.get();
    const TfrxFormat* b = m->FDisplayFormat.get();
    if (a->Kind() != b->Kind()) AddAttr(s, u"DisplayFormat.Kind", IntToStr(a->Kind()));
    if (!SameStr(a->DecimalSeparator(), b->DecimalSeparator()))
      AddAttr(s, u"DisplayFormat.DecimalSeparator", EscapeXMLText(a->DecimalSeparator()));
    if (!SameStr(a->ThousandSeparator(), b->ThousandSeparator()))
      AddAttr(s, u"DisplayFormat.ThousandSeparator", EscapeXMLText(a->ThousandSeparator()));
    if (!SameStr(a->FormatStr(), b->FormatStr()))
      AddAttr(s, u"DisplayFormat.FormatStr", EscapeXMLText(a->FormatStr()));
  }
  AddShownNumber(s, FDisplayFormat.get(), FValue);
  if (FFirstParaBreak) AddAttr(s, u"FirstParaBreak", u"1");
  if (FLastParaBreak) AddAttr(s, u"LastParaBreak", u"1");
  // The next part continues the paragraph this one ended in.
  FFirstParaBreak = FLastParaBreak;
  FLastParaBreak = false;
  return s;
}
