// Panels, bevels, shapes, images, paint boxes, timers, splitters and radio groups.
#include "platform/ui/ExtCtrls.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/graphics/ImageList_p.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIStrings_p.h"

// Implements panels, bevels, shapes, images, timers, splitters, radio groups, link labels and
// edits with buttons on top of Qt. The painted controls read their fields in Paint, while the
// others keep a Qt object or child controls in step through a refresh method such as Update,
// UpdateButtons or UpdateButton, which their setters call after storing a value. Callbacks of the
// timer, the radio buttons and the edit buttons hold a handle and look the object up when they
// run, so a destroyed object is skipped. The splitter carries its drag state from MouseDown
// through MouseMove to MouseUp.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, Integer Width) {
  for (Integer i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(TopColor);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(psSolid);
    // The four strokes form one path from the bottom left corner, up and around. The second pair
    // starts where the pen stopped at the top right, so the strokes cannot be reordered.
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right - 1, R.Top);
    Canvas->Pen()->SetColor(BottomColor);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Left - 1, R.Bottom - 1);
    // R is shrunk for the caller too and ends as the area inside the frame. With Width 2, (0, 0,
    // 185, 41) becomes (2, 2, 183, 39); a Width of 0 draws nothing and leaves R alone.
    R.Left += 1;
    R.Top += 1;
    R.Right -= 1;
    R.Bottom -= 1;
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TPanel, TCustomPanel)

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clBtnFace;
  FParentColor = true;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                   csDoubleClicks, csReplicatable, csParentBackground};
  FUseDockManager = true;
  // A plain panel's look follows from its properties: it paints straight onto its widget
  // (see TWidgetBridge::CanPaintDirect). Subclasses keep their back buffer.
  if (TWidgetBridge* b = TControlAccess::Bridge(this)) b->DirectPaintClass = TPanel::StaticClass();
  SetBounds(0, 0, 185, 41);
}

// Keeps child controls off the frame that Paint draws. With both bevels on, FBevelWidth 2 and a
// single border, each side moves in by 2 + 2 + 1 = 5 pixels.
void TCustomPanel::AdjustClientRect(TRect& R) const {
  TWinControl::AdjustClientRect(R);
  Integer bevel = 0;
  if (FBevelOuter != bvNone) bevel += FBevelWidth;
  if (FBevelInner != bvNone) bevel += FBevelWidth;
  if (FBorderStyle == bsSingle) bevel += 1;
  R.Left += bevel;
  R.Top += bevel;
  R.Right -= bevel;
  R.Bottom -= bevel;
}

// Works from the outside in. Frame3D shrinks r with each ring, so every later step, and finally
// the caption, gets only the space that is left. Changing the order of the steps changes the look.
void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (FBorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  if (FBevelOuter != bvNone) {
    // A lowered bevel is dark at the top left and light at the bottom right; every other style
    // that draws has the colours the other way round.
    TColor top = FBevelOuter == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = FBevelOuter == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  if (FBorderWidth > 0) {
    r.Left += FBorderWidth;
    r.Top += FBorderWidth;
    r.Right -= FBorderWidth;
    r.Bottom -= FBorderWidth;
  }
  if (FBevelInner != bvNone) {
    TColor top = FBevelInner == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = FBevelInner == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  String text = GetText();
  if (FShowCaption && !text.empty()) {
    // The font is copied before the disabled colour is set below; the other way round the copy
    // would overwrite the gray.
    c->Font()->Assign(FFont.get());
    // A clear brush lets the text stand on the panel's fill instead of painting its own
    // background.
    c->Brush()->SetStyle(bsClear);
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, so the vertical
    // alignment depends on this flag.
    Cardinal flags = DT_SINGLELINE | DT_EXPANDTABS;
    flags |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    flags |= FVerticalAlignment == tlTop ? DT_TOP : FVerticalAlignment == tlBottom ? DT_BOTTOM : DT_VCENTER;
    if (!FEnabled) c->Font()->SetColor(clGrayText);
    c->DrawText(text, r, flags);
  }
}

// ---------------------------------------------------------------------------------------------
// TBevel, TShape
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TBevel, TGraphicControl)

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::Paint() {
  TCanvas* c = Canvas();
  // c1 is the colour met first from the left or top and c2 the one after it; swapping them turns a
  // lowered look into a raised one.
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  TRect r = ClientRect();
  c->Pen()->SetWidth(1);
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor col) {
    c->Pen()->SetColor(col);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (FShape) {
    case bsBox: Frame3D(c, r, c1, c2, 1); break;
    // Two outlines of one colour each, shifted by one pixel, look like a groove or a ridge. At 50
    // x 50 the first spans 0 to 49 and the second 1 to 50. The second is drawn last, so it wins
    // where they cross.
    case bsFrame: {
      TRect a = Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
      Frame3D(c, a, c1, c1, 1);
      TRect b = Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
      Frame3D(c, b, c2, c2, 1);
      break;
    }
    case bsTopLine: line(0, 0, FWidth, 0, c1); line(0, 1, FWidth, 1, c2); break;
    // The pair takes the last two pixel rows: with a height of 50 these are rows 48 and 49.
    case bsBottomLine: line(0, FHeight - 2, FWidth, FHeight - 2, c1); line(0, FHeight - 1, FWidth, FHeight - 1, c2); break;
    case bsLeftLine: line(0, 0, 0, FHeight, c1); line(1, 0, 1, FHeight, c2); break;
    case bsRightLine: line(FWidth - 2, 0, FWidth - 2, FHeight, c1); line(FWidth - 1, 0, FWidth - 1, FHeight, c2); break;
    // A spacer draws nothing and only takes up room in the layout.
    case bsSpacer: break;
  }
}


TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  // Changing a property of the pen or brush object does not pass through the shape, so these
  // handlers are what gets it repainted.
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->Assign(FPen.get());
  c->Brush()->Assign(FBrush.get());
  Integer pw = FPen->Width();
  // The outline is moved in by half the pen so that a thick line stays inside the control. At 65 x
  // 65 with a pen of 3, x is 1 and w is 63, which gives a rectangle from 1 to 64.
  Integer x = pw / 2, y = pw / 2;
  Integer w = FWidth - pw + 1, h = FHeight - pw + 1;
  // A pen of width 0 gets the same rectangle as one of width 1: 65 - 0 + 1 = 66, less 1, is 65.
  if (pw == 0) {
    --w;
    --h;
  }
  // The square kinds take the shorter side for both and are centred along the longer one. With w
  // 40 and h 60, y moves down by 10 and h becomes 40.
  if (w < h) {
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
      y += (h - w) / 2;
      h = w;
    }
  } else if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - h) / 2;
    w = h;
  }
  // Taken after the squaring above, so the corner rounding follows the size that is really drawn.
  Integer s = std::min(w, h);
  switch (FShape) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------------------------
// TImage, TPaintBox
// ---------------------------------------------------------------------------------------------


TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  // Changes made inside the picture, such as loading another graphic, come back through this
  // handler to resize and repaint the control.
  FPicture->OnChange = [this](TObject* s) { PictureChanged(s); };
  SetBounds(0, 0, 105, 105);
}

// The picture is destroyed after this body has run. Without the reset, a change it reported on the
// way would call into an image that is already being torn down.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::PictureChanged(TObject*) {
  // An empty picture has no size to follow, so the control then keeps its bounds.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
  if (TGraphic* g = FPicture->Graphic()) {
    // A bitmap is touched only to turn transparency on, so a bitmap that brings its own
    // transparent setting keeps it while FTransparent is false. Other graphics follow the property
    // both ways.
    if (!ObjectAs<TBitmap>(g) || FTransparent) g->SetTransparent(FTransparent);
  }
  Invalidate();
}

// Unlike PictureChanged, this passes the value to a bitmap as well when it is false, because here
// the caller asked for it.
void TImage::SetTransparent(bool V) {
  FTransparent = V;
  if (TGraphic* g = FPicture->Graphic()) g->SetTransparent(V);
  Invalidate();
}

void TImage::SetAutoSize(bool V) {
  FAutoSize = V;
  // Applies the new mode to the present picture at once. Turning it off leaves the control at the
  // size it has.
  PictureChanged(this);
}

// Gives the canvas of the picture's bitmap, not that of the control: what is drawn here becomes
// part of the picture.
TCanvas* TImage::Canvas() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) {
    TBitmap* b = FPicture->Bitmap();
    // An empty picture gets a bitmap as large as the control, so there are pixels to draw on. The
    // lower bound of 1 keeps a collapsed control from asking for a bitmap without area.
    b->SetSize(std::max(1, FWidth), std::max(1, FHeight));
    return b->Canvas();
  }
  if (!ObjectAs<TBitmap>(g)) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return FPicture->Bitmap()->Canvas();
}

TRect TImage::DestRect() const {
  Integer w = FPicture->Width(), h = FPicture->Height();
  Integer cw = FWidth, ch = FHeight;
  // FProportional alone only shrinks a picture that is too large; together with FStretch it also
  // enlarges a small one.
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    // The size test protects the division by h below and the later one by the ratio.
    if (FProportional && w > 0 && h > 0) {
      double xy = static_cast<double>(w) / h;
      // Tries the full width first. A 200 x 100 picture in 105 x 105 has the ratio 2 and becomes
      // 105 x 52. A 100 x 200 one would need a height of 210, so the full height is used instead
      // and it becomes 52 x 105.
      if (cw / xy <= ch) {
        h = static_cast<Integer>(cw / xy);
        w = cw;
      } else {
        w = static_cast<Integer>(ch * xy);
        h = ch;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  Integer x = 0, y = 0;
  // The offset turns negative when the picture is larger than the control, which then shows its
  // middle: (105 - 200) / 2 gives -47.
  if (FCenter) {
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return Bounds(x, y, w, h);
}

// Asks the base class for the canvas by name, since this class's own Canvas leads to the picture's
// bitmap and would throw for a graphic of another kind.
void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  // Any graphic paints itself; only drawing on the picture needs a bitmap.
  TCanvas* c = TGraphicControl::Canvas();
  c->StretchDraw(DestRect(), g);
}

FENWIC_IMPLEMENT_CREATABLE(TPaintBox, TGraphicControl)

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  TCanvas* c = Canvas();
  // The handler finds the control's font and colour already set on the canvas. Nothing is filled
  // here, so the background is up to the handler.
  c->Font()->Assign(FFont.get());
  c->Brush()->SetColor(FColor);
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------------------------
// TTimer
// ---------------------------------------------------------------------------------------------


TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

// Deleting the Qt timer also ends its connection. If Update never ran, the pointer is null and the
// delete does nothing.
TTimer::~TTimer() { delete static_cast<QTimer*>(FTimer); }

// Brings the Qt timer in line with the fields. It is made on the first call, so a timer whose
// properties were never set through the setters has none.
void TTimer::Update() {
  EnsureQtApplication();
  auto* t = static_cast<QTimer*>(FTimer);
  if (!t) {
    t = new QTimer;
    FTimer = t;
    // The tick handler keeps the handle rather than the object, and a tick that finds no live
    // TTimer behind it is dropped.
    THandle32 h = Handle();
    QObject::connect(t, &QTimer::timeout, t, [h] {
      if (auto* tm = ObjectAs<TTimer>(TObject::FromHandle(h))) SafeCall(tm, [&] { tm->Timer(); });
    });
  }
  // Each call starts the interval afresh: setting a property 900 ms into a 1000 ms interval puts
  // the next tick 1000 ms away.
  t->stop();
  // An interval of 0 means no ticks. Passed on to Qt, it would fire on every round of the event
  // loop.
  if (FEnabled && FInterval > 0 && OnTimer) t->start(static_cast<int>(FInterval));
}

void TTimer::SetEnabled(bool V) {
  FEnabled = V;
  Update();
}

void TTimer::SetInterval(Cardinal V) {
  FInterval = V;
  Update();
}

// Update starts the timer only when a handler is present, so a handler has to be set through here.
// Storing it in OnTimer alone would leave an idle timer stopped.
void TTimer::SetOnTimer(TNotifyEvent V) {
  OnTimer = std::move(V);
  Update();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// ---------------------------------------------------------------------------------------------
// TSplitter
// ---------------------------------------------------------------------------------------------

// The class is implemented with its published properties (UIPublished.cpp).

// The guide line of a drag: a widget over the parent's other controls showing the inverted
// pixels under the line.
struct TSplitterGuide {
  // The label is a child of the parent's widget, so Qt may delete it together with that widget;
  // the guarded pointer then turns null by itself.
  QPointer<QLabel> Line;
};

// The guide belongs to the parent's widget and not to the splitter, so one left from an unfinished
// drag has to be removed here.
TSplitter::~TSplitter() { HideGuide(); }

bool TSplitter::GuideShowing() const { return FGuide && FGuide->Line && FGuide->Line->isVisible(); }

// Size is the size the neighbouring control would get, not a position. The guide's place is worked
// out from the edge of that control which stays put.
void TSplitter::ShowGuide(Integer Size) {
  TControl* c = FindControl();
  QWidget* area = ContainerOf(FParent);
  if (!c || !area) return;
  // Where the splitter would be after the resize.
  QRect r;
  switch (FAlign) {
    case alLeft: r = QRect(c->Left() + Size, FTop, FWidth, FHeight); break;
    // The right edge of the control is fixed here. With Left 300, Width 100, Size 120 and a
    // splitter 3 wide, the line goes to 300 + 100 - 120 - 3 = 277.
    case alRight: r = QRect(c->Left() + c->Width() - Size - FWidth, FTop, FWidth, FHeight); break;
    case alTop: r = QRect(FLeft, c->Top() + Size, FWidth, FHeight); break;
    case alBottom: r = QRect(FLeft, c->Top() + c->Height() - Size - FHeight, FWidth, FHeight); break;
    default: return;
  }
  r &= area->rect();
  if (r.isEmpty()) return;
  if (!FGuide) FGuide = std::make_unique<TSplitterGuide>();
  if (!FGuide->Line) {
    FGuide->Line = new QLabel(area);
    // The mouse events pass through the guide, so it does not get in the way of the drag beneath
    // it.
    FGuide->Line->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  }
  QLabel* line = FGuide->Line;
  // The old guide must be gone before the grab; otherwise its inverted pixels would be picked up
  // and inverted back.
  line->hide();
  // In this format each pixel is one 32-bit QRgb, which the loop below relies on when it casts the
  // scan lines.
  QImage img = area->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
    // The pattern style inverts every other pixel like a chessboard, counted in the parent's
    // coordinates so that it does not shift with the line. Inverting flips the alpha byte as well,
    // so it is set back to opaque.
    for (int x = 0; x < img.width(); ++x)
      if (FResizeStyle != rsPattern || ((r.x() + x + r.y() + y) & 1) == 0) px[x] = ~px[x] | 0xFF000000u;
  }
  line->setPixmap(QPixmap::fromImage(img));
  line->setGeometry(r);
  line->raise();
  line->show();
}

void TSplitter::HideGuide() {
  // The label has to be deleted explicitly: dropping FGuide alone frees the guarded pointer but
  // leaves the label on the parent.
  if (FGuide && FGuide->Line) delete FGuide->Line.data();
  FGuide.reset();
}

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  FAlign = alLeft;
  SetBounds(0, 0, 3, 100);
  SetCursor(crHSplit);
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(ClientRect());
}

// Finds the control the splitter resizes: a visible one with the same alignment whose edge touches
// the splitter exactly. At FLeft 100 that is a left-aligned control with Left 0 and Width 100. A
// gap of one pixel means no match, and the splitter then does nothing. If several match, the last
// one wins.
TControl* TSplitter::FindControl() const {
  if (!FParent) return nullptr;
  TControl* best = nullptr;
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != FAlign) continue;
    bool before = false;
    switch (FAlign) {
      case alLeft: before = c->Left() + c->Width() == FLeft; break;
      case alRight: before = c->Left() == FLeft + FWidth; break;
      case alTop: before = c->Top() + c->Height() == FTop; break;
      case alBottom: before = c->Top() == FTop + FHeight; break;
      default: break;
    }
    if (before) best = c;
  }
  return best;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  TControl* c = FindControl();
  if (Button != mbLeft || !c) return;
  FDragging = true;
  // Kept in screen coordinates, because with rsUpdate the splitter moves under the mouse and its
  // own coordinates move with it.
  FDownPos = ClientToScreen(Point(X, Y));
  FStartSize = (FAlign == alLeft || FAlign == alRight) ? c->Width() : c->Height();
  // Starting out equal, the two sizes let MouseUp see that a plain click changed nothing.
  FNewSize = FStartSize;
  if (FResizeStyle == rsLine || FResizeStyle == rsPattern) ShowGuide(FNewSize);
}

// Works out the size from the start of the drag and the whole distance moved, so rounding or
// refused steps do not add up. Returns false when there is no control to resize or the handler
// refuses.
bool TSplitter::DragSize(Integer X, Integer Y, Integer& Size) {
  TControl* c = FindControl();
  if (!c) return false;
  TPoint p = ClientToScreen(Point(X, Y));
  Integer delta = 0;
  switch (FAlign) {
    case alLeft: delta = p.X - FDownPos.X; break;
    // A right-aligned control grows when the mouse moves left, so the difference is taken the
    // other way round; the bottom case does the same.
    case alRight: delta = FDownPos.X - p.X; break;
    case alTop: delta = p.Y - FDownPos.Y; break;
    case alBottom: delta = FDownPos.Y - p.Y; break;
    default: break;
  }
  Size = FStartSize + delta;
  // The splitter stays inside the parent: the control grows at most by the room the parent
  // has between the splitter and the other edge.
  if (FParent) {
    TRect cr = FParent->ClientRect();
    Integer room = 0;
    switch (FAlign) {
      case alLeft: room = cr.Right - (FLeft + FWidth); break;
      case alRight: room = FLeft - cr.Left; break;
      case alTop: room = cr.Bottom - (FTop + FHeight); break;
      case alBottom: room = FTop - cr.Top; break;
      default: break;
    }
    // The limit is counted from the present size, since with rsUpdate the splitter has already
    // moved and the room has shrunk with it. In a parent 300 wide, with a control of 100 and a
    // splitter of 3, the room is 197 and the limit 297.
    Integer current = (FAlign == alLeft || FAlign == alRight) ? c->Width() : c->Height();
    Size = std::min(Size, current + std::max(0, room));
  }
  // Applied after the upper limit, so the minimum wins when the parent is too small for both.
  Size = std::max(FMinSize, Size);
  bool accept = true;
  // Asked last, with both limits already applied; the size is not limited again afterwards.
  if (OnCanResize) OnCanResize(this, Size, accept);
  return accept;
}

void TSplitter::ApplySize(Integer Size) {
  TControl* c = FindControl();
  if (!c) return;
  if (FAlign == alLeft || FAlign == alRight) c->SetWidth(Size);
  else c->SetHeight(Size);
  // The parent's layout moves the splitter to the control's new edge. FindControl needs them to
  // touch, so the drag could not go on without this.
  if (FParent) FParent->Realign();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  Integer size = 0;
  // A refused size leaves FNewSize at the last accepted one, and that is what MouseUp applies.
  if (!DragSize(X, Y, size)) return;
  FNewSize = size;
  // Only rsUpdate resizes during the drag. The line styles move the guide, and rsNone shows
  // nothing until the button is released.
  if (FResizeStyle == rsUpdate) ApplySize(size);
  else if (FResizeStyle != rsNone) ShowGuide(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  HideGuide();
  // With rsUpdate the control already has its size. OnMoved below is called in either case, also
  // after a click that moved nothing.
  if (FResizeStyle != rsUpdate && FNewSize != FStartSize) ApplySize(FNewSize);
  if (OnMoved) OnMoved(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomRadioGroup
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TCustomRadioGroup, TCustomGroupBox)
FENWIC_IMPLEMENT_CREATABLE(TRadioGroup, TCustomRadioGroup)

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  auto* items = new TControlStrings;
  items->OnChanged = [this] { UpdateButtons(); };
  FItems.reset(items);
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // The list outlives this body, so it is cut off first; a change reported while it is destroyed
  // would otherwise rebuild the buttons of a dying group.
  static_cast<TControlStrings*>(FItems.get())->OnChanged = nullptr;
}

TRadioButton* TCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= static_cast<Integer>(FButtons.size())) return nullptr;
  return FButtons[static_cast<std::size_t>(Index)];
}

// Makes the buttons match the item list: surplus ones are deleted from the end, missing ones are
// added, then all captions and checks are set again. Existing buttons are reused by position.
void TCustomRadioGroup::UpdateButtons() {
  // While this is set, the buttons' handlers ignore the check changes made below, so they are not
  // taken for clicks by the user.
  FUpdating = true;
  while (FButtons.size() > static_cast<std::size_t>(FItems->Count())) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (FButtons.size() < static_cast<std::size_t>(FItems->Count())) {
    auto* b = new TRadioButton(nullptr);
    b->SetParent(this);
    THandle32 h = Handle();
    b->OnClick = [h, b](TObject*) {
      auto* g = ObjectAs<TCustomRadioGroup>(TObject::FromHandle(h));
      // A button that is not checked is ignored, so a switch from one button to another counts
      // once, for the new choice.
      if (!g || g->FUpdating || !b->Checked()) return;
      // The index is looked up at the time of the click rather than stored, so it comes from the
      // button's place in the present list.
      auto it = std::find(g->FButtons.begin(), g->FButtons.end(), b);
      if (it != g->FButtons.end()) {
        g->FItemIndex = static_cast<Integer>(it - g->FButtons.begin());
        g->Click();
      }
    };
    FButtons.push_back(b);
  }
  for (std::size_t i = 0; i < FButtons.size(); ++i) {
    FButtons[i]->SetCaption(FItems->Strings(static_cast<Integer>(i)));
    FButtons[i]->SetChecked(static_cast<Integer>(i) == FItemIndex);
  }
  // The selection is kept by position, not by text. With three items and index 2, removing one
  // gives -1; with index 1, the button at position 1 stays checked whatever its caption is now.
  if (FItemIndex >= static_cast<Integer>(FButtons.size())) FItemIndex = -1;
  FUpdating = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  Integer cols = std::max(1, FColumns);
  // Rounded up, so that all buttons fit: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows.
  Integer rows = (static_cast<Integer>(FButtons.size()) + cols - 1) / cols;
  Integer colWidth = std::max(1, (r.Width() - 10) / cols);
  Integer rowHeight = std::max(1, r.Height() / std::max(1, rows));
  for (std::size_t i = 0; i < FButtons.size(); ++i) {
    // The columns are filled from top to bottom: with 3 rows, button 4 lands in column 1, row 1.
    // The early return for an empty group keeps rows above zero here.
    Integer col = static_cast<Integer>(i) / rows, row = static_cast<Integer>(i) % rows;
    // Each button is 17 pixels high and centred in its row; a row of 25 leaves 4 pixels above it.
    FButtons[i]->SetBounds(r.Left + 8 + col * colWidth, r.Top + row * rowHeight + (rowHeight - 17) / 2,
                           colWidth - 8, 17);
  }
}

void TCustomRadioGroup::SetItemIndex(Integer V) {
  // An index outside the list clears the selection instead of raising an error.
  if (V < -1 || V >= FItems->Count()) V = -1;
  FItemIndex = V;
  // Setting the index from code therefore does not call Click, as a choice by the user does.
  FUpdating = true;
  for (std::size_t i = 0; i < FButtons.size(); ++i) FButtons[i]->SetChecked(static_cast<Integer>(i) == V);
  FUpdating = false;
}

void TCustomRadioGroup::SetColumns(Integer V) {
  FColumns = std::clamp(V, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::WMSize() {
  TCustomGroupBox::WMSize();
  ArrangeButtons();
}

// ---------------------------------------------------------------------------------------------
// TLinkLabel
// ---------------------------------------------------------------------------------------------

// The class is implemented with its published properties (UIPublished.cpp).

namespace {
// What must be in lower case, since only the characters of S are folded, and only A to Z. A text
// that ends before What does is no match.
bool StartsWithNoCase(const String& S, std::size_t Pos, const char16_t* What) {
  for (std::size_t i = 0; What[i]; ++i) {
    if (Pos + i >= S.size()) return false;
    char16_t c = S[Pos + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != What[i]) return false;
  }
  return true;
}

// The value of attribute Name in the inside of a tag ("" with Found false when absent).
String TagAttribute(const String& Tag, const char16_t* Name, bool& Found) {
  Found = false;
  std::size_t n = std::char_traits<char16_t>::length(Name);
  for (std::size_t i = 0; i + n <= Tag.size(); ++i) {
    // The name must start the tag or follow white space, so a search for id does not stop at
    // data-id.
    bool boundary = i == 0 || Tag[i - 1] == u' ' || Tag[i - 1] == u'\t' || Tag[i - 1] == u'\n';
    if (!boundary || !StartsWithNoCase(Tag, i, Name)) continue;
    std::size_t j = i + n;
    while (j < Tag.size() && Tag[j] == u' ') ++j;
    // A name without an equals sign is passed over and the search goes on, so Found means that a
    // value part exists, even if it is empty.
    if (j >= Tag.size() || Tag[j] != u'=') continue;
    ++j;
    while (j < Tag.size() && Tag[j] == u' ') ++j;
    Found = true;
    if (j < Tag.size() && (Tag[j] == u'"' || Tag[j] == u'\'')) {
      char16_t q = Tag[j];
      std::size_t e = Tag.find(q, j + 1);
      // A quote that is never closed takes the rest of the tag as the value.
      if (e == String::npos) e = Tag.size();
      return Tag.substr(j + 1, e - j - 1);
    }
    std::size_t e = j;
    while (e < Tag.size() && Tag[e] != u' ' && Tag[e] != u'\t') ++e;
    return Tag.substr(j, e - j);
  }
  return String();
}
}  // namespace

TLinkLabel::TLinkLabel(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* l = new QLabel;
  l->setTextFormat(Qt::RichText);
  // Qt must not open the links itself; each click is to reach ClickLink and, through it, the
  // program's handler.
  l->setOpenExternalLinks(false);
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  TControlAccess::Attach(this, l, false);
  // The widget's links are numbered; the number leads to the caption's link.
  QObject::connect(l, &QLabel::linkActivated, l, [this](const QString& Ref) {
    bool ok = false;
    int index = Ref.toInt(&ok);
    if (ok) SafeCall(this, [&] { ClickLink(index); });
  });
  FColor = clBtnFace;
  SetBounds(0, 0, 53, 17);
}

void TLinkLabel::SetTextInWidget(const String& Value) {
  // The caption becomes rich text in which only the links are markup.
  FLinks.clear();
  // Rich text would otherwise merge runs of spaces and drop line breaks; this style keeps the
  // caption's own spacing.
  QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
  std::size_t pos = 0;
  while (pos < Value.size()) {
    std::size_t open = pos;
    // Looks for the next link tag. The character after the a is checked too, so a tag such as
    // <abbr> stays visible as text.
    while (open < Value.size() &&
           !(StartsWithNoCase(Value, open, u"<a") && open + 2 < Value.size() &&
             (Value[open + 2] == u'>' || Value[open + 2] == u' ' || Value[open + 2] == u'\t')))
      ++open;
    html += ToQ(Value.substr(pos, open - pos)).toHtmlEscaped();
    if (open >= Value.size()) break;
    std::size_t tagEnd = Value.find(u'>', open);
    if (tagEnd == String::npos) {  // an unfinished tag is plain text
      html += ToQ(Value.substr(open)).toHtmlEscaped();
      break;
    }
    String tag = Value.substr(open + 2, tagEnd - open - 2);
    // A link without a closing tag runs to the end of the caption.
    std::size_t close = tagEnd + 1;
    while (close < Value.size() && !StartsWithNoCase(Value, close, u"</a>")) ++close;
    String text = Value.substr(tagEnd + 1, close - tagEnd - 1);
    bool hasHref = false, hasId = false;
    String href = TagAttribute(tag, u"href", hasHref);
    String id = TagAttribute(tag, u"id", hasId);
    // The link's value is the href, else the id, else the text itself. For <a id="5">Go</a> it is
    // 5 with type sltID; for <a>Go</a> it is Go with type sltURL.
    TLink link{hasHref ? href : hasId ? id : text, hasHref || !hasId ? sltURL : sltID};
    // The number is the count before the link is added and thus its later index in FLinks, so this
    // line has to stay ahead of the push_back.
    html += QStringLiteral("<a href=\"%1\">").arg(FLinks.size()) + ToQ(text).toHtmlEscaped() + QStringLiteral("</a>");
    FLinks.push_back(link);
    pos = close < Value.size() ? close + 4 : close;
  }
  html += QStringLiteral("</span>");
  if (auto* l = qobject_cast<QLabel*>(WidgetOf(this))) l->setText(html);
}

String TLinkLabel::Links(Integer Index) const {
  if (Index < 0 || Index >= LinkCount()) ListIndexError(Index);
  return FLinks[static_cast<std::size_t>(Index)].Link;
}

void TLinkLabel::ClickLink(Integer Index) {
  // A number that no longer fits the present links is ignored, whereas Links treats a bad index as
  // an error.
  if (Index < 0 || Index >= LinkCount()) return;
  TLink link = FLinks[static_cast<std::size_t>(Index)];  // the handler may change the caption
  if (OnLinkClick) OnLinkClick(this, link.Link, link.Type);
}

void TLinkLabel::SetAlignment(TAlignment V) {
  FAlignment = V;
  if (auto* l = qobject_cast<QLabel*>(WidgetOf(this)))
    l->setAlignment((V == taRightJustify ? Qt::AlignRight : V == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) |
                    Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------------------------
// TButtonedEdit
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CLASS(TEditButton, TPersistent)

namespace {

// The toolkit's action showing an edit button, with what its icon was drawn from.
class TEditButtonAction : public QAction {
 public:
  using QAction::QAction;
  // The bytes UpdateButton last built its icon from; an equal key means the icon can stay.
  QByteArray IconKey;
  String Hint;  // the tool tip last given
};

// The edit buttons' icons drawn so far, by everything each was drawn from (the list, its
// stamp, the four indexes and how the list draws): the buttons of every form show the same
// few images of one list, and a copy of a drawn icon shares its pictures. Left to the end of
// the process; emptied when it grows past a bound, as stamps of changed lists are never asked
// for again.
QIcon EditButtonIcon(const QByteArray& Key, TImageList* Images, const std::function<QIcon()>& Draw) {
  static auto* drawn = new QHash<QByteArray, QIcon>;
  constexpr qsizetype kKept = 64;
  QByteArray key = Key;
  if (Images) {
    const TDrawingStyle style = Images->DrawingStyle();
    const TColor bk = Images->BkColor();
    // All entries are 64 bits wide, so the array has no padding and equal settings give equal
    // bytes. No background colour is written as bit 32, which a 32-bit colour cannot produce. The
    // highlight colour counts only in the two styles tested here.
    const quint64 drawing[] = {static_cast<quint64>(static_cast<quint32>(Images->Width())) << 32 |
                                   static_cast<quint32>(Images->Height()),
                               static_cast<quint64>(style),
                               bk == clNone ? quint64(1) << 32 : ToQColor(bk).rgba(),
                               style == dsSelected || style == dsFocus ? ToQColor(clHighlight).rgba() : 0u};
    key.append(reinterpret_cast<const char*>(drawing), sizeof(drawing));
  }
  if (auto found = drawn->constFind(key); found != drawn->cend()) return *found;
  // Emptying the table does not harm icons already handed out, since each QIcon keeps its shared
  // pictures alive.
  if (drawn->size() >= kKept) drawn->clear();
  return *drawn->insert(key, Draw());
}

}  // namespace

TEditButton::TEditButton(TButtonedEdit* Edit, TLeftRight Kind) : FEdit(Edit), FKind(Kind) {
  auto* le = qobject_cast<QLineEdit*>(WidgetOf(Edit));
  // Without a line edit there is no action to show, and UpdateButton then returns early.
  if (!le) return;
  // The line edit is the action's parent and frees it, which is why the destructor of the button
  // leaves it alone.
  auto* action = new TEditButtonAction(le);
  action->setVisible(false);
  le->addAction(action, Kind == lrLeft ? QLineEdit::LeadingPosition : QLineEdit::TrailingPosition);
  // The handler keeps the edit's handle and the side instead of this button, and fetches the
  // button anew on each click. An edit that is gone or being destroyed is skipped.
  THandle32 h = Edit->Handle();
  const TLeftRight kind = Kind;
  QObject::connect(action, &QAction::triggered, action, [h, kind] {
    auto* e = ObjectAs<TButtonedEdit>(TObject::FromHandle(h));
    if (!e || e->IsDestroying()) return;
    TEditButton* b = kind == lrLeft ? e->LeftButton() : e->RightButton();
    if (b) SafeCall(e, [&] { b->Click(); });
  });
  FAction = action;
}

TEditButton::~TEditButton() = default;

// Like the setters below, it stores the value and leaves it to UpdateButton to find out whether
// anything visible changed.
void TEditButton::SetImageIndex(Integer V) {
  FImageIndex = V;
  UpdateButton();
}
void TEditButton::SetHotImageIndex(Integer V) {
  FHotImageIndex = V;
  UpdateButton();
}
void TEditButton::SetPressedImageIndex(Integer V) {
  FPressedImageIndex = V;
  UpdateButton();
}
void TEditButton::SetDisabledImageIndex(Integer V) {
  FDisabledImageIndex = V;
  UpdateButton();
}
void TEditButton::SetVisible(bool V) {
  FVisible = V;
  UpdateButton();
}
void TEditButton::SetEnabled(bool V) {
  FEnabled = V;
  UpdateButton();
}
void TEditButton::SetHint(const String& V) {
  FHint = V;
  UpdateButton();
}

// A disabled button without an image of its own, index below 0, falls back to the normal image.
Integer TEditButton::CurrentImageIndex() const {
  if (!FEnabled && FDisabledImageIndex >= 0) return FDisabledImageIndex;
  return FImageIndex;
}

void TEditButton::Click() {
  if (!FVisible || !FEnabled || !FEdit) return;
  TNotifyEvent& event = FKind == lrLeft ? FEdit->OnLeftButtonClick : FEdit->OnRightButtonClick;
  // The handler receives the edit as sender, not the button; the two sides are told apart by the
  // event that was called.
  if (event) event(FEdit);
}

void TEditButton::UpdateButton() {
  auto* action = static_cast<TEditButtonAction*>(FAction);
  if (!action || !FEdit) return;
  TImageList* images = FEdit->Images();
  // The toolkit draws the pressed button in its "active" mode and the unavailable one in its
  // "disabled" mode; the hot image goes into the "selected" mode, which the toolkit's edit
  // buttons do not show. A state without an image of its own shows the normal image.
  const Integer pressed = FPressedImageIndex >= 0 ? FPressedImageIndex : FImageIndex;
  const Integer hot = FHotImageIndex >= 0 ? FHotImageIndex : FImageIndex;
  const Integer disabled = FDisabledImageIndex >= 0 ? FDisabledImageIndex : FImageIndex;
  // The icon is drawn again only when the list, its images or an index changed (not for the
  // hint, the visibility or the enabled state), and each image of it once, straight into the
  // icon. Without a list every index gives the same empty icon.
  const qint64 parts[] = {static_cast<qint64>(reinterpret_cast<quintptr>(images)),
                          static_cast<qint64>(ImageListStamp(images)), images ? FImageIndex : 0,
                          images ? pressed : 0, images ? hot : 0, images ? disabled : 0};
  const QByteArray key(reinterpret_cast<const char*>(parts), sizeof(parts));
  if (action->IconKey != key) {
    const QIcon icon = EditButtonIcon(key, images, [&] {
      QIcon drawnIcon;
      std::vector<std::pair<Integer, QPixmap>> drawn;
      auto addMode = [&](Integer index, QIcon::Mode mode) {
        // Draws each index once. If only FImageIndex is set, say to 3, all four modes ask for 3
        // and share a single pixmap.
        auto found = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first == index; });
        if (found == drawn.end()) found = drawn.insert(drawn.end(), {index, ImageListPixmap(images, index)});
        if (!found->second.isNull()) drawnIcon.addPixmap(found->second, mode);
      };
      addMode(FImageIndex, QIcon::Normal);
      addMode(pressed, QIcon::Active);
      addMode(hot, QIcon::Selected);
      addMode(disabled, QIcon::Disabled);
      return drawnIcon;
    });
    // A button without images (no list yet, or indexes outside it) that showed none keeps its
    // empty icon: setting it again would only make the toolkit lay out and repaint the button.
    if (!icon.isNull() || !action->icon().isNull()) action->setIcon(icon);
    // Stored even when the icon was left as it was, so the same empty result is not worked out
    // again on the next call.
    action->IconKey = key;
  }
  // The action tells its button of every call, also of one that changes nothing.
  if (action->Hint != FHint) {
    action->setToolTip(ToQ(FHint));
    action->Hint = FHint;
  }
  if (action->isEnabled() != FEnabled) action->setEnabled(FEnabled);
  if (action->isVisible() != FVisible) action->setVisible(FVisible);
}

TButtonedEdit::TButtonedEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  // The base constructor has run by now; the buttons look up the edit's widget while they are
  // built.
  FLeftButton = std::make_unique<TEditButton>(this, lrLeft);
  FRightButton = std::make_unique<TEditButton>(this, lrRight);
}

TButtonedEdit::~TButtonedEdit() {
  // The buttons' actions belong to the widget, which the base class frees.
  if (FImages) FImages->RemoveFreeNotification(this);
}

void TButtonedEdit::SetImages(TImageList* V) {
  if (FImages == V) return;
  // The old list is told to forget this edit before the new one is asked to report its end, so
  // only the list in use can trigger Notification.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = V;
  if (V) V->FreeNotification(this);
  FLeftButton->UpdateButton();
  FRightButton->UpdateButton();
}

void TButtonedEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  // The list is being destroyed, so the pointer is dropped first; the buttons then update without
  // a list and get an empty icon instead of reading from it.
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    if (FLeftButton) FLeftButton->UpdateButton();
    if (FRightButton) FRightButton->UpdateButton();
  }
}
