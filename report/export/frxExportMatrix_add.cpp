// Taking views into the export matrix: the page background filter, drop shadows, rich text,
// text views, lines, rectangles and every other view drawn as a picture; the style of each
// kind of view; the extents and the boundaries.
#include <cmath>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportCommon.h"
#include "report/export/frxExportMatrix.h"

namespace {

bool Finite(Extended v) { return std::isfinite(static_cast<long double>(v)); }

// Restores a view's geometry and shadow flag however the nested call ends.
struct TShadowScope {
  TfrxView* Obj;
  Extended W, H;
  ~TShadowScope() {
    Obj->SetWidth(W);
    Obj->SetHeight(H);
    Obj->Frame()->SetDropShadow(true);
  }
};

// The OEM text of a DOS font, as the system's OEM-to-ANSI conversion turns it into ANSI text.
String OemTextToAnsi(const String& Text) {
  return AnsiToString(ConvertOemToAnsi(StringToAnsi(Text, CP_OEMCP)), CP_ACP);
}

// Largest picture drawn for one object (pixels); a damaged size past it is an error rather
// than an allocation of many gigabytes.
constexpr long double kMaxPicturePixels = 1LL << 28;

}  // namespace

bool TfrxIEMatrix::IsTextView(TfrxView* Obj) const {
  auto* memo = ObjectAs<TfrxCustomMemoView>(Obj);
  if (!memo) return false;
  if (FBrushAsBitmap && memo->BrushStyle() > bsClear) return false;
  if (FRotatedImage && memo->Rotation() != 0) return false;
  return true;
}

bool TfrxIEMatrix::SkipPageBackground(TfrxView* Obj) const {
  if (Obj->Name() != u"_pagebackground") return false;
  return !(FBackground || (!FPrintable && !Obj->Printable()));
}

void TfrxIEMatrix::AddObject(TfrxView* Obj) {
  if (!Obj) return;
  // 1. The page background only on request.
  if (SkipPageBackground(Obj)) return;
  // A damaged prepared page may hold positions that are not numbers.
  if (!Finite(Obj->AbsLeft()) || !Finite(Obj->AbsTop()) || !Finite(Obj->Width()) || !Finite(Obj->Height()))
    return;

  // 2. A drop shadow: the memo smaller, then two strips in the shadow colour.
  if (Obj->Frame()->DropShadow()) {
    if (auto* memo = ObjectAs<TfrxCustomMemoView>(Obj)) {
      AddShadowed(memo);
      return;
    }
  }
  const StringView cls = Obj->ClassType()->Name;
  // 3. Rich text taken as plain text.
  if (cls == u"TfrxRichView" && FRichText && FPlainRich) {
    AddPlainRich(Obj);
    return;
  }

  // 4. The object and its style (built before its kind is decided).
  auto item = std::make_unique<TfrxIEMObject>();
  item->SetName(Obj->Name());
  const bool textView = IsTextView(Obj);
  auto* line = ObjectAs<TfrxCustomLineView>(Obj);
  const bool zeroLine = line && (Obj->Width() == 0 || Obj->Height() == 0);
  auto* shape = ObjectAs<TfrxShapeView>(Obj);
  const bool rectangle = (shape && shape->Shape() == skRectangle) || cls == u"TfrxGradientView";
  const Integer styleIndex = AddStyleOf(Obj, textView);
  if (rectangle) {
    // The rectangle's own style stays listed; the object is replaced below.
    item->SetStyleIndex(-1);
    item->SetStyle(nullptr);
  } else {
    item->SetStyleIndex(styleIndex);
    item->SetStyle(styleIndex >= 0 ? FIEMStyleList[size_t(styleIndex)].get() : nullptr);
  }
  String url = Obj->URL();
  if (FReport && !url.empty() && url[0] == u'#') {
    url.erase(0, 1);
    Integer page = 1;
    if (TfrxCustomPreviewPages* pages = FReport->PreviewPages()) page = pages->GetAnchorPage(url);
    url = u"@" + IntToStr(page);
  }
  item->SetURL(url);

  // 5. The place, below the pages already closed.
  const Extended absLeft = Obj->AbsLeft(), absTop = Obj->AbsTop();
  item->SetLeft(absLeft < 0 ? 0 : absLeft);
  item->SetTop(absTop < 0 ? FDeltaY : absTop + FDeltaY);
  item->SetWidth(Obj->Width());
  item->SetHeight(Obj->Height());

  if (textView) {
    // 6. Text.
    TakeText(item.get(), static_cast<TfrxCustomMemoView*>(Obj));
  } else if (cls == u"TfrxRichView" && FRichText) {
    // 7. Rich text kept as rich text; the text stays Unicode.
    item->SetIsText(true);
    item->SetIsRichText(true);
    item->Memo()->SetText(Obj->GetComponentText());
  } else if (zeroLine) {
    // 8. A horizontal or vertical line: a text cell with one frame side.
    item->SetIsText(true);
    item->SetIsRichText(false);
    if (item->Width() < 0) {
      item->SetLeft(item->Left() + item->Width());
      item->SetWidth(-item->Width());
    }
    if (item->Height() < 0) {
      item->SetTop(item->Top() + item->Height());
      item->SetHeight(-item->Height());
    }
    if (item->Width() == 0) item->SetWidth(1);
    if (item->Height() == 0) item->SetHeight(1);
  } else if (rectangle) {
    // 9. A rectangle: four lines, or one framed cell with its fill.
    item.reset();
    AddRectangle(Obj);
    return;
  } else {
    // 10. Anything else is drawn as a picture.
    if ((Obj->Name() != u"_pagebackground" || FBackImage) && FImages) TakePicture(item.get(), Obj);
  }

  // 11. Page header and footer.
  if (Obj->Parent() && (FHeader || FFooter)) {
    item->SetHeader(Obj->Parent() == FHeader);
    item->SetFooter(Obj->Parent() == FFooter);
  }
  Place(std::move(item), true);
}

void TfrxIEMatrix::Place(std::unique_ptr<TfrxIEMObject> Item, bool UpdateLeftTop) {
  const Extended l = Item->Left(), t = Item->Top();
  const Extended r = l + Item->Width(), b = t + Item->Height();
  if (!Finite(l) || !Finite(t) || !Finite(r) || !Finite(b)) return;
  // 12. Extents. The matrix's Left and Top are the smallest left and top taken; 0 is a left
  // like any other.
  if (b > FMaxHeight) FMaxHeight = b;
  if (r > FMaxWidth) FMaxWidth = r;
  if (l < FMinLeft) FMinLeft = l;
  if (t < FMinTop) FMinTop = t;
  if (UpdateLeftTop) {
    if (!FLeftSet || l < FLeft) {
      FLeft = l;
      FLeftSet = true;
    }
    if (!FTopSet || t < FTop) {
      FTop = t;
      FTopSet = true;
    }
  }
  // 13. Boundaries and the placement entry.
  AddPosition(FXPos, l);
  AddPosition(FXPos, r);
  AddPosition(FYPos, t);
  AddPosition(FYPos, b);
  TfrxIEMObjectList e;
  e.Obj = std::move(Item);
  e.x = 0;
  e.y = 0;
  e.dx = 1;
  e.dy = 1;
  e.Exist = false;
  FIEMObjectList.push_back(std::move(e));
}

void TfrxIEMatrix::AddPosition(std::vector<TfrxIEMPos>& List, Extended V) {
  const size_t n = List.size();
  const size_t stop = n > 100 ? n - 100 : 0;
  for (size_t i = n; i > stop; --i)
    if (List[i - 1].Value == V) return;
  List.push_back(TfrxIEMPos{V});
}

void TfrxIEMatrix::AddShadowed(TfrxCustomMemoView* Memo) {
  const Extended s = Memo->Frame()->ShadowWidth();
  const Extended w = Memo->Width(), h = Memo->Height();
  {
    TShadowScope restore{Memo, w, h};
    Memo->SetWidth(w - s);
    Memo->SetHeight(h - s);
    Memo->Frame()->SetDropShadow(false);
    AddObject(Memo);
  }
  const Extended l = Memo->AbsLeft(), t = Memo->AbsTop();
  TfrxMemoView shadow(nullptr);
  shadow.SetName(u"Shadow");
  shadow.Font()->SetSize(1);
  shadow.Frame()->SetTyp(TfrxFrameTypes{});
  shadow.SetColor(Memo->Frame()->ShadowColor());
  shadow.SetBounds(l + w - s, t + s, s, h - s);
  AddObject(&shadow);
  shadow.SetBounds(l + s, t + h - s, w - s, s);
  AddObject(&shadow);
}

void TfrxIEMatrix::AddPlainRich(TfrxView* Obj) {
  struct TPlainScope {
    TfrxView* Obj;
    ~TPlainScope() { Obj->SetPlainText(false); }
  } restore{Obj};
  Obj->SetPlainText(true);
  // The text stays Unicode: a trip through the 8-bit code page would turn every character it
  // lacks into "?".
  TfrxMemoView memo(nullptr);
  memo.SetText(Obj->GetComponentText());
  memo.SetName(Obj->Name());
  memo.SetBounds(Obj->AbsLeft(), Obj->AbsTop(), Obj->Width(), Obj->Height());
  AddObject(&memo);
}

void TfrxIEMatrix::AddRectangle(TfrxView* Obj) {
  const Extended l = Obj->AbsLeft(), t = Obj->AbsTop(), w = Obj->Width(), h = Obj->Height();
  if (Obj->Color() == clNone) {
    TfrxLineView line(nullptr);
    line.SetName(u"Line");
    line.Frame()->Assign(Obj->Frame());
    line.SetBounds(l, t, w, 0);  // top
    AddObject(&line);
    line.SetBounds(l, t, 0, h);  // left
    AddObject(&line);
    line.SetBounds(l, t + h, w, 0);  // bottom
    AddObject(&line);
    line.SetBounds(l + w, t, 0, h);  // right
    AddObject(&line);
  } else {
    TfrxMemoView rect(nullptr);
    rect.SetName(u"Rect");
    rect.Frame()->Assign(Obj->Frame());
    rect.Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    rect.SetColor(Obj->Color());
    rect.SetBounds(l, t, w, h);
    rect.Font()->SetSize(1);
    AddObject(&rect);
  }
}

void TfrxIEMatrix::TakeText(TfrxIEMObject* Item, TfrxCustomMemoView* Memo) {
  if (FWrap || (FDeleteHTMLTags && Memo->AllowHTMLTags()))
    Item->Memo()->SetText(Memo->WrapText(true));
  else if (Memo->Memo()->Count() > 0)
    Item->SetMemo(Memo->Memo());
  if (!FDeleteHTMLTags) Item->SetHTMLTags(Memo->AllowHTMLTags());
  if (Memo->Font()->Charset() == OEM_CHARSET && Item->HasMemoLines())
    Item->Memo()->SetText(OemTextToAnsi(Item->Memo()->Text()));
  Item->SetIsText(true);
  Item->SetIsRichText(false);
  Item->SetRTL(Memo->RTLReading());
  double number = 0;
  if (frxShownValueNumber(Memo, number)) Item->SetNumber(number);
}

void TfrxIEMatrix::TakePicture(TfrxIEMObject* Item, TfrxView* Obj) {
  Item->SetIsText(false);
  Item->SetIsRichText(false);
  TfrxFrame* frame = Obj->Frame();
  // The frame is not part of the picture: the style draws it.
  std::unique_ptr<TfrxFrame> savedFrame;
  if (!frame->Typ().Empty() && frame->Width() > 0) {
    savedFrame = std::make_unique<TfrxFrame>();
    savedFrame->Assign(frame);
    frame->SetWidth(0);
  }
  struct TFrameScope {
    TfrxFrame* Frame;
    TfrxFrame* Saved;
    ~TFrameScope() {
      if (Saved) Frame->Assign(Saved);
    }
  } restore{frame, savedFrame.get()};

  const Extended absLeft = Obj->AbsLeft(), absTop = Obj->AbsTop();
  const Extended w = Obj->Width(), h = Obj->Height();
  const TfrxRect r = Obj->GetRealBounds();
  Extended dx = r.Right - r.Left, dy = r.Bottom - r.Top;
  if (!Finite(dx) || !Finite(dy) || std::fabs(static_cast<long double>(dx)) > kMaxPicturePixels ||
      std::fabs(static_cast<long double>(dy)) > kMaxPicturePixels)
    throw Exception(u"The picture of \"" + Obj->Name() + u"\" is too large to export");
  Extended ox, oy;
  if (dx == w || r.Left == absLeft)
    ox = 0;
  else if (r.Right == absLeft + w)
    ox = dx - w;
  else
    ox = (dx - w) / 2;
  if (dy == h || r.Top == absTop)
    oy = 0;
  else if (r.Bottom == absTop + h)
    oy = dy - h;
  else
    oy = (dy - h) / 2;
  Item->SetLeft(Item->Left() - ox);
  Item->SetTop(Item->Top() - oy);
  Extended originX = absLeft - ox, originY = absTop - oy;
  if (frxRound(dx) == 0) dx = 1;
  if (frxRound(dy) == 0) dy = 1;
  if (dx < 0) {
    dx = -dx;
    Item->SetLeft(Item->Left() - dx);
    originX -= dx;
  }
  if (dy < 0) {
    dy = -dy;
    Item->SetTop(Item->Top() - dy);
    originY -= dy;
  }
  Item->SetWidth(dx);
  Item->SetHeight(dy);
  const Integer pw = frxRound(dx), ph = frxRound(dy);
  if (static_cast<long double>(pw + 1) * (ph + 1) > kMaxPicturePixels)
    throw Exception(u"The picture of \"" + Obj->Name() + u"\" is too large to export");

  // A line's frame width is its thickness: it draws with it.
  if (savedFrame && ObjectAs<TfrxCustomLineView>(Obj)) frame->Assign(savedFrame.get());
  if (FEMFPictures) {
    TMetafile* mf = Item->Metafile();
    mf->SetWidth(pw);
    mf->SetHeight(ph);
    try {
      TMetafileCanvas canvas(mf);
      Obj->Draw(&canvas, 1, 1, -originX, -originY);
    } catch (...) {
      // The object keeps an empty picture.
    }
  } else {
    // Drawn on a bitmap of its own, whose canvas goes away afterwards: the object keeps only
    // the 24-bit pixels. The surface has the 32-bit layout the canvas paints on, so it is
    // painted in place and converted to 24 bits once, instead of being converted to 32 bits
    // for the painting and back.
    auto image = std::make_unique<TBitmap>();
    {
      TBitmap surface(pw + 1, ph + 1, pfDevice);
      Obj->Draw(surface.Canvas(), 1, 1, -originX, -originY);
      image->Assign(&surface);
    }
    image->SetPixelFormat(pf24bit);
    Item->SetImage(image.release());
  }
}

Integer TfrxIEMatrix::AddStyleOf(TfrxView* Obj, bool TextView) {
  // The style is built in a scratch style that is copied only when it is new: most objects
  // of a report share a few styles.
  if (!FScratchStyle) {
    FScratchStyle = std::make_unique<TfrxIEMStyle>();
    FBlankStyle = std::make_unique<TfrxIEMStyle>();
  }
  TfrxIEMStyle& s = *FScratchStyle;
  s.Assign(FBlankStyle.get());
  TfrxFrame* frame = Obj->Frame();
  auto* line = ObjectAs<TfrxCustomLineView>(Obj);
  if (TextView) {
    auto* memo = static_cast<TfrxCustomMemoView*>(Obj);
    TfrxHighlight* hl = memo->Highlight();
    if (hl->Active() && hl->Font()) {
      s.Font->Assign(hl->Font());
      s.Color = hl->Color();
    } else {
      s.Font->Assign(memo->Font());
      s.Color = memo->Color();
    }
    if (FDotMatrix) s.Font->SetSize(9);
    s.SetDisplayFormat(memo->DisplayFormat());
    s.HAlign = memo->HAlign();
    s.VAlign = memo->VAlign();
    s.LineSpacing = memo->LineSpacing();
    s.GapX = memo->GapX();
    s.GapY = memo->GapY();
    s.CharSpacing = memo->CharSpacing();
    s.ParagraphGap = memo->ParagraphGap();
    s.WordBreak = memo->WordBreak();
    s.WordWrap = memo->WordWrap();
    s.Rotation = memo->Rotation();
    s.BrushStyle = memo->BrushStyle();
    s.FrameTyp = frame->Typ();
    s.FrameWidth = static_cast<float>(frame->Width());
    s.FrameColor = frame->Color();
    s.FrameStyle = frame->Style();
    s.Charset = s.Font->Charset() == DEFAULT_CHARSET ? GetFontCharset(s.Font.get()) : s.Font->Charset();
  } else if (line && (Obj->Width() == 0 || Obj->Height() == 0)) {
    s.Color = Obj->Color();
    s.FrameTyp = Obj->Width() == 0 ? TfrxFrameTypes{ftLeft} : TfrxFrameTypes{ftTop};
    s.FrameWidth = static_cast<float>(frame->Width());
    s.FrameColor = frame->Color();
    s.FrameStyle = frame->Style();
    s.Font->SetName(u"Arial");
    s.Font->SetSize(1);
  } else {
    s.Font->Assign(Obj->Font());
    if (FDotMatrix) s.Font->SetSize(9);
    s.Color = Obj->Color();
    s.FrameWidth = static_cast<float>(frame->Width());
    s.FrameColor = frame->Color();
    s.FrameStyle = frame->Style();
    s.FrameTyp = line ? TfrxFrameTypes{} : frame->Typ();
  }
  return FindOrAddStyleCopy(s);
}

void TfrxIEMatrix::AddDialogObject(TfrxReportComponent* Obj) {
  auto* control = ObjectAs<TfrxDialogControl>(Obj);
  if (!control) return;
  if (!Finite(control->AbsLeft()) || !Finite(control->AbsTop()) || !Finite(control->Width()) ||
      !Finite(control->Height()))
    return;
  auto item = std::make_unique<TfrxIEMObject>();
  item->SetStyleIndex(0);
  item->SetStyle(nullptr);
  item->SetURL(String());
  item->SetLeft(control->AbsLeft());
  item->SetTop(control->AbsTop());
  item->SetWidth(control->Width());
  item->SetHeight(control->Height());
  item->SetLink(control);
  item->SetIsText(false);
  item->SetIsRichText(false);
  Place(std::move(item), false);
}
