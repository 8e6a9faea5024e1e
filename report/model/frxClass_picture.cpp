// Line objects with arrow heads, and picture objects: format recognition of picture data,
// loading for a record, drawing and the prepared-page differences.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_attrs.h"
#include "report/model/frxGeometryStamp.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

namespace {
using frxattrs::AddAttr;

// Serves diagonal lines only, as straight ones are drawn by DrawFrame as one side of the frame. A
// style without its own case draws solid.
TPenStyle LinePenStyle(TfrxFrameStyle S) {
  switch (S) {
    case fsDash: return psDash;
    case fsDot: return psDot;
    case fsDashDot: return psDashDot;
    case fsDashDotDot: return psDashDotDot;
    case fsAltDot: return psAlternate;
    default: return psSolid;  // fsDouble draws solid
  }
}

// Arrow sizes in device pixels are kept to a range that any canvas draws quickly.
Extended ClampSize(Extended v) { return std::clamp<Extended>(v, -100000, 100000); }
}  // namespace

FENWIC_IMPLEMENT_CREATABLE(TfrxCustomLineView, TfrxStretcheable)

FENWIC_PUBLISHED(TfrxLineView, TfrxCustomLineView) {
  P.Prop(u"ArrowEnd", &TfrxCustomLineView::ArrowEnd, &TfrxCustomLineView::SetArrowEnd).Default(false);
  P.Prop(u"ArrowLength", &TfrxCustomLineView::ArrowLength, &TfrxCustomLineView::SetArrowLength).Default(20);
  P.Prop(u"ArrowSolid", &TfrxCustomLineView::ArrowSolid, &TfrxCustomLineView::SetArrowSolid).Default(false);
  P.Prop(u"ArrowStart", &TfrxCustomLineView::ArrowStart, &TfrxCustomLineView::SetArrowStart).Default(false);
  P.Prop(u"ArrowWidth", &TfrxCustomLineView::ArrowWidth, &TfrxCustomLineView::SetArrowWidth).Default(5);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"Diagonal", &TfrxCustomLineView::Diagonal, &TfrxCustomLineView::SetDiagonal).Default(false);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
}

FENWIC_PUBLISHED(TfrxPictureView, TfrxView) {
  P.Prop(u"Cursor", &TfrxView::Cursor, &TfrxView::SetCursor).Default(0);
  P.Prop(u"AutoSize", &TfrxPictureView::AutoSize, &TfrxPictureView::SetAutoSize).Default(false);
  P.Prop(u"Center", &TfrxPictureView::Center, &TfrxPictureView::SetCenter).Default(false);
  P.Prop(u"DataField", &TfrxView::DataField, &TfrxView::SetDataField);
  P.Prop(u"DataSet", &TfrxView::DataSet, &TfrxView::SetDataSet);
  P.Prop(u"DataSetName", &TfrxView::DataSetName, &TfrxView::SetDataSetName);
  P.Prop(u"Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  P.Prop(u"FileLink", &TfrxPictureView::FileLink, &TfrxPictureView::SetFileLink);
  // ImageIndex and Picture each have their own stored flag, so whether one is written does not
  // depend on the other.
  P.Prop(u"ImageIndex", &TfrxPictureView::ImageIndex, &TfrxPictureView::SetImageIndex)
      .Stored(std::function<bool(const TfrxPictureView*)>([](const TfrxPictureView* v) { return v->FIsImageIndexStored; }));
  P.Prop(u"KeepAspectRatio", &TfrxPictureView::KeepAspectRatio, &TfrxPictureView::SetKeepAspectRatio).Default(true);
  P.Prop(u"Picture", &TfrxPictureView::Picture, &TfrxPictureView::SetPicture)
      .Stored(std::function<bool(const TfrxPictureView*)>([](const TfrxPictureView* v) { return v->FIsPictureStored; }));
  P.Prop(u"Stretched", &TfrxPictureView::Stretched, &TfrxPictureView::SetStretched).Default(true);
  P.Prop(u"TagStr", &TfrxView::TagStr, &TfrxView::SetTagStr);
  P.Prop(u"URL", &TfrxView::URL, &TfrxView::SetURL);
  P.Prop(u"HightQuality", &TfrxPictureView::HightQuality, &TfrxPictureView::SetHightQuality).Default(false);
  P.Prop(u"Transparent", &TfrxPictureView::Transparent, &TfrxPictureView::SetTransparent).Default(false);
  P.Prop(u"TransparentColor", &TfrxPictureView::TransparentColor, &TfrxPictureView::SetTransparentColor)
      .Type(TypeInfo_TColor())
      .Default(clWhite);
}

// ---------------------------------------------------------------------------------------
// Lines

TfrxCustomLineView::TfrxCustomLineView(TComponent* AOwner) : TfrxStretcheable(AOwner) {
  FComponentStyle.Exclude(csDefaultDiff);
}

// Flags 0 gives a straight line and any other value a diagonal one: 1 without arrows, 2 with an
// arrow at the end, 3 at the start, 4 at both.
void TfrxCustomLineView::DesignCreated(Word Flags) {
  FDiagonal = Flags != 0;
  FArrowEnd = Flags == 2 || Flags == 4;
  FArrowStart = Flags == 3 || Flags == 4;
}

String TfrxLineView::GetDescription() const { return GetResourceTable()->Get(u"obLine"); }

// A straight line keeps only its longer side: 100 x 2 becomes horizontal with height 0, and equal
// sides become vertical. The size fields are written directly, so the change is reported by hand,
// and only when the value really changes; later draws of the same line report nothing.
void TfrxCustomLineView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  if (!FDiagonal) {
    // Normalised into a vertical or horizontal line; the change stays in the object.
    if (FWidth <= FHeight) {
      if (FWidth != 0) frxGeometryChanged();
      FWidth = 0;
      FFrame->SetTyp({ftLeft});
    } else {
      if (FHeight != 0) frxGeometryChanged();
      FHeight = 0;
      FFrame->SetTyp({ftTop});
    }
  }
  // Must follow the normalisation, since the device coordinates used below come from the object's
  // size.
  PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  if (!FDiagonal) {
    DrawFrame();
  } else {
    // Leaves before the arrows too: a diagonal line without colour or width draws nothing at all.
    if (FFrame->Color() == clNone || FFrame->Width() == 0) return;
    Canvas->Brush()->SetStyle(bsSolid);
    if (FColor == clNone)
      Canvas->Brush()->SetStyle(bsClear);
    else
      Canvas->Brush()->SetColor(FColor);
    Canvas->Pen()->SetColor(FFrame->Color());
    // The pen stays at 1 because the thickness is passed to DrawThickLine as FFrameWidth.
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(LinePenStyle(FFrame->Style()));
    DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
  }
  if (FArrowStart) DrawArrow(FX, FY, FX1, FY1);
  if (FArrowEnd) DrawArrow(FX1, FY1, FX, FY);
}

// The first point is the tip and the second the far end of the line, so the caller swaps the ends
// for the other arrow. Length and width both use FScaleX, which keeps the head's proportions when
// the two scales differ. W is measured to each side of the line, so the base is 2 * W wide.
void TfrxCustomLineView::DrawArrow(Extended xt, Extended yt, Extended xo, Extended yo) {
  const Extended L = ClampSize(FArrowLength * FScaleX);
  const Extended W = ClampSize(FArrowWidth * FScaleX);
  Extended bx, by, w1x, w1y, w2x, w2y;
  // A line whose ends are at most 8 pixels apart horizontally is treated as vertical. This also
  // keeps the slope below from dividing by zero.
  if (std::fabs(xt - xo) > 8) {
    const Extended k = (yt - yo) / (xt - xo);
    const Extended b = yt - k * xt;
    // Of the two points of the line at distance L from the tip, the one towards O.
    const Extended dx = L / std::sqrt(1 + k * k);
    bx = xt + dx;
    if (!(bx >= std::min(xo, xt) && bx <= std::max(xo, xt))) bx = xt - dx;
    by = k * bx + b;
    if (yt != yo) {
      const Extended th = std::atan(k);
      // The base corners lie at right angles to the line. With the tip at 0,0, the far end at
      // 30,40, L 20 and W 5, k is 4/3 and dx is 12, so the base centre is 12,16 and the corners
      // are 16,13 and 8,19.
      w1x = bx + W * std::sin(th);
      w1y = by - W * std::cos(th);
      w2x = bx - W * std::sin(th);
      w2y = by + W * std::cos(th);
    } else {
      w1x = bx;
      w1y = by - W;
      w2x = bx;
      w2y = by + W;
    }
  } else {
    bx = xt;
    by = yt - L;
    if (!(by >= std::min(yo, yt) && by <= std::max(yo, yt))) by = yt + L;
    w1x = xt - W;
    w1y = by;
    w2x = xt + W;
    w2y = by;
  }
  const TPoint tip{frxRound(xt), frxRound(yt)}, p1{frxRound(w1x), frxRound(w1y)}, p2{frxRound(w2x), frxRound(w2y)};
  TCanvas* c = FCanvas;
  if (FArrowSolid) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FFrame->Color());
    c->Polygon(std::vector<TPoint>{tip, p1, p2, tip});
  } else {
    // The pen is still 1 wide after a diagonal line, so an open head sets its own scaled width,
    // never below 0.
    c->Pen()->SetWidth(std::max(frxRound(FFrame->Width() * FScaleX), 0));
    c->Polyline(std::vector<TPoint>{p1, tip, p2});
  }
}

// ---------------------------------------------------------------------------------------
// Pictures

TfrxPictureView::TfrxPictureView(TComponent* AOwner) : TfrxView(AOwner) {
  FComponentStyle.Exclude(csDefaultDiff);
  FColor = clWhite;
  FPicture = std::make_unique<TPicture>();
  // Changes made directly to the picture object also reach PictureChanged this way. The lambda
  // holds a bare pointer to this view, so it must not outlive it.
  FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

// FPicture is destroyed after this body, and a change raised then would call into a view that is
// already partly gone.
TfrxPictureView::~TfrxPictureView() { FPicture->OnChange = nullptr; }

String TfrxPictureView::GetDescription() const { return GetResourceTable()->Get(u"obPicture"); }

// Setting AutoSize to its own value fits the object to the new graphic. The flag tells Diff to
// hand the picture to the preview pages again.
void TfrxPictureView::PictureChanged(TObject*) {
  SetAutoSize(FAutoSize);
  FPictureChanged = true;
}

// Switching it on resizes the object at once if there is a graphic. Switching it off, or having no
// graphic, leaves the size alone.
void TfrxPictureView::SetAutoSize(bool V) {
  FAutoSize = V;
  if (FAutoSize && FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
    SetWidth(FPicture->Width());
    SetHeight(FPicture->Height());
  }
}

// Replaces FColor in both directions, so a background colour that should differ must be set after
// this call.
void TfrxPictureView::SetTransparent(bool V) {
  FTransparent = V;
  FColor = V ? clNone : clWhite;
}

// Finds the format from the data itself and returns S_OK or E_INVALIDARG. Failure also clears the
// current picture, so a record with bad data does not show the picture of the record before it.
Integer TfrxPictureView::LoadPictureFromStream(TStream* s, bool ResetStreamPos) {
  const Int64 size = s->Size();
  Int64 start = ResetStreamPos ? 0 : s->Position();
  start = std::clamp<Int64>(start, 0, size);
  Int64 p = start;
  if (size - start > 7) {
    unsigned char h[8];
    s->SetPosition(start);
    s->ReadBuffer(h, 8);
    const Cardinal len = Cardinal(h[4]) | (Cardinal(h[5]) << 8) | (Cardinal(h[6]) << 16) | (Cardinal(h[7]) << 24);
    // Data may carry an 8-byte prefix: 1, 0, 0, 1 and then the little-endian length of the rest.
    // In a stream of 1008 bytes the length must be 1000, stored as E8 03 00 00. The exact match
    // keeps other data that happens to begin with 1, 0, 0, 1 from losing its first bytes.
    if (h[0] == 1 && h[1] == 0 && h[2] == 0 && h[3] == 1 && Int64(len) == size - 8) p = start + 8;
  }
  const Int64 avail = size - p;
  unsigned char b[112] = {};
  const Int64 n = std::min<Int64>(avail, sizeof b);
  s->SetPosition(p);
  if (n > 0) s->ReadBuffer(b, n);
  // Looking at the first bytes moved the position, and the graphic has to load from its own
  // beginning.
  s->SetPosition(p);
  auto le16 = [&](int at) { return Cardinal(b[at]) | (Cardinal(b[at + 1]) << 8); };
  auto le32 = [&](int at) { return le16(at) | (le16(at + 2) << 16); };
  static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  TClass cls = nullptr;
  // Each test checks the available length first, so a short stream cannot match on the zeros that
  // fill the rest of b. The 112 bytes cover the farthest read, at offset 40.
  if (avail >= 14 && le16(0) == 0x4D42)
    cls = TBitmap::StaticClass();
  else if (avail >= 2 && b[0] == 0xFF && b[1] == 0xD8)
    cls = TJPEGImage::StaticClass();
  else if (avail >= 8 && std::equal(png, png + 8, b))
    cls = TPNGObject::StaticClass();
  else if (avail >= 22 && le32(0) == 0x9AC6CDD7u)
    cls = TMetafile::StaticClass();
  else if (avail >= 108 && le32(40) == 0x464D4520u)
    cls = TMetafile::StaticClass();
  else if (avail >= 6 && le16(2) < 2)  // the weakest test comes last
    cls = TIcon::StaticClass();
  if (cls) {
    try {
      std::unique_ptr<TGraphic> g(CreateGraphic(cls));
      g->LoadFromStream(s);
      // The new graphic is handed over only after it has loaded completely, so an exception never
      // leaves a half-read one in FPicture.
      FPicture->TakeGraphic(std::move(g));
      PictureChanged(nullptr);
      return S_OK;
    } catch (const std::exception&) {
      // Damaged data of a recognised format: no picture, like unknown data.
    }
  }
  FPicture->SetGraphic(nullptr);
  return E_INVALIDARG;
}

void TfrxPictureView::GetData() {
  TfrxView::GetData();
  // A file link takes precedence over the data field. Brackets are expanded in a copy, so
  // FFileLink keeps its expression for the next record.
  if (!FFileLink.empty()) {
    String name = FFileLink;
    if (Pos(u'[', name) > 0) ExpandBracketedText(name);
    // With an error code, a path that cannot be examined counts as no regular file instead of
    // throwing.
    std::error_code ec;
    // Only a regular file is read: a folder, a device or a pipe clears the picture.
    if (!name.empty() && std::filesystem::is_regular_file(std::filesystem::path(StringToUtf8(name)), ec)) {
      try {
        FPicture->LoadFromFile(name);
      } catch (const std::exception&) {
        FPicture->SetGraphic(nullptr);
      }
    } else {
      FPicture->SetGraphic(nullptr);
    }
  } else if (IsDataField() && FDataSet->IsBlobField(FDataField)) {
    TMemoryStream ms;
    FDataSet->AssignBlobTo(FDataField, &ms);
    // Passing true makes reading start at 0, wherever AssignBlobTo left the stream position.
    LoadPictureFromStream(&ms, true);
  }
}

void TfrxPictureView::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) {
  PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  TRect r = Rect(FX, FY, FX1, FY1);
  TGraphic* g = FPicture->Graphic();
  if (g && !g->Empty()) {
    const Integer pw = g->Width(), ph = g->Height();
    if (FStretched) {
      if (FKeepAspectRatio && pw > 0 && ph > 0) {
        // The smaller factor wins, so the whole picture fits. A 200 x 100 picture in a 300 x 300
        // object has factors 1.5 and 3 and is drawn 300 x 150; centring then moves it down by 75.
        const Extended kx = Extended(FDX) / pw, ky = Extended(FDY) / ph;
        if (ky > kx)
          r.Bottom = r.Top + frxRound(ph * kx);
        else
          r.Right = r.Left + frxRound(pw * ky);
        if (FCenter) {
          const Integer dx = (FDX - (r.Right - r.Left)) / 2, dy = (FDY - (r.Bottom - r.Top)) / 2;
          r = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
        }
      }
      DrawGraphicStretched(Canvas, r, g, FTransparentColor, FTransparent, FHightQuality, IsPrinting());
    } else {
      // At its own size the picture can be larger than the object, so it is clipped to the
      // object's rectangle. The former clip region is put back afterwards, or objects drawn later
      // would be cut as well.
      TRegion previous;
      const bool hadClip = Canvas->GetClipRgn(previous);
      Canvas->IntersectClipRect(FX, FY, FX1, FY1);
      const Integer sw = frxRound(ScaleX * pw), sh = frxRound(ScaleY * ph);
      if (FCenter) {
        // The shift is negative for a picture larger than the object: 160 in 100 gives -30, which
        // shows the middle and cuts both sides equally.
        r.Left += (FDX - sw) / 2;
        r.Top += (FDY - sh) / 2;
      }
      r.Right = r.Left + sw;
      r.Bottom = r.Top + sh;
      DrawGraphicStretched(Canvas, r, g, FTransparentColor, FTransparent, FHightQuality, IsPrinting());
      Canvas->SelectClipRgn(hadClip ? &previous : nullptr);
    }
  } else if (IsDesigning()) {
    TImageList* images = GetResourceTable()->ObjectImages();
    if (images->Count() > 3) images->Draw(Canvas, FX + 1, FY + 1, 3);
  }
  DrawFrame();
}

String TfrxPictureView::Diff(TfrxComponent* AComponent) {
  if (FPictureChanged)
    if (TfrxReport* r = Report()) {
      // Runs before ImageIndex is written below, so the text carries the index as AddPicture
      // leaves it. The flag is cleared only here: without a report the picture stays pending, and
      // an unchanged picture is not added twice.
      r->PreviewPages()->AddPicture(this);
      FPictureChanged = false;
    }
  String s = TfrxView::Diff(AComponent);
  AddAttr(s, u"ImageIndex", IntToStr(FImageIndex));
  if (FTransparent) AddAttr(s, u"Transparent", u"1");
  // Written only when it differs from clWhite, the published default, so the two must stay equal.
  if (FTransparentColor != clWhite) AddAttr(s, u"TransparentColor", IntToStr(FTransparentColor));
  return s;
}
