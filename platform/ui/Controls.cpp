// TControl, TWinControl, TGraphicControl, TCustomControl and the bridge that turns the
// toolkit's widget events into the controls' message methods.
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTouchEvent>
#include <QInputMethodEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/graphics/ImageList_p.h"
#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SysCommand_p.h"

void (*GHandleExceptionHook)(TObject* Sender) = nullptr;
void (*GPopupMenuHook)(TPopupMenu* Menu, TPoint ScreenPos, TControl* Owner) = nullptr;
bool (*GFormKeyHook)(TWinControl* Control, Word& Key, TShiftState Shift, bool Down) = nullptr;
bool (*GFormCharHook)(TWinControl* Control, Char& Key) = nullptr;
void (*GFocusChangedHook)(TWinControl* Control) = nullptr;

void SafeCall(TObject* Sender, const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    if (GHandleExceptionHook) {
      GHandleExceptionHook(Sender);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

namespace {
struct KeyPair {
  int Qt;
  Word VK;
};
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},      {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},        {Qt::Key_Menu, VK_APPS},       {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Minus, 0xBD},          {Qt::Key_Comma, 0xBC},         {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},          {Qt::Key_Semicolon, 0xBA},     {Qt::Key_Equal, 0xBB},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},     {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_QuoteLeft, 0xC0},
};
}  // namespace

Word QtKeyToVK(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<Word>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return keypad ? static_cast<Word>(VK_NUMPAD0 + (key - Qt::Key_0)) : static_cast<Word>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
  if (keypad) {
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  for (const KeyPair& k : kKeys)
    if (k.Qt == key) return k.VK;
  return 0;
}

int VKToQtKey(Word vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
  }
  for (const KeyPair& k : kKeys)
    if (k.VK == vk) return k.Qt;
  return 0;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

Qt::KeyboardModifiers QtModifiers(TShiftState Shift) {
  Qt::KeyboardModifiers mods;
  if (Shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
  if (Shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
  if (Shift.Contains(ssAlt)) mods |= Qt::AltModifier;
  return mods;
}

TShiftState KeyboardStateToShiftState() {
  EnsureQtApplication();
  return ShiftFromQt(QApplication::queryKeyboardModifiers(), QApplication::mouseButtons());
}

bool GetKeyStatePressed(Word Key) {
  TShiftState s = KeyboardStateToShiftState();
  switch (Key) {
    case VK_SHIFT: return s.Contains(ssShift);
    case VK_CONTROL: return s.Contains(ssCtrl);
    case VK_MENU: return s.Contains(ssAlt);
    case VK_LBUTTON: return s.Contains(ssLeft);
    case VK_RBUTTON: return s.Contains(ssRight);
    case VK_MBUTTON: return s.Contains(ssMiddle);
    default: return false;
  }
}

QFont QFontFromTFont(const TFont* f) {
  QFont q;
  if (!f) return q;
  // The controls of a form mostly share one font: the last conversion is handed out again (a
  // shared copy, which also makes the comparisons that follow quick) while the font's name,
  // height and style and the toolkit's default font, the base of every conversion, are the same.
  struct Conversion {
    bool Valid = false;
    String Name;
    Integer Height = 0;
    TFontStyles Style;
    QFont Base;
    QFont Result;
  };
  static Conversion& last = *new Conversion();  // never freed: fonts outlive the toolkit at exit
  if (last.Valid && f->Height() == last.Height && f->Style() == last.Style && f->Name() == last.Name &&
      q.isCopyOf(last.Base))
    return last.Result;
  last.Valid = false;
  last.Base = q;
  q.setFamily(ToQ(f->Name()));
  Integer h = f->Height();
  // Height < 0: character height in pixels; > 0: cell height (approximated as pixel size).
  q.setPixelSize(std::max(1, h < 0 ? -h : h * 4 / 5));
  TFontStyles st = f->Style();
  q.setBold(st.Contains(fsBold));
  q.setItalic(st.Contains(fsItalic));
  q.setUnderline(st.Contains(fsUnderline));
  q.setStrikeOut(st.Contains(fsStrikeOut));
  last.Name = f->Name();
  last.Height = h;
  last.Style = st;
  last.Result = q;
  last.Valid = true;
  return q;
}

// ---------------------------------------------------------------------------------------------
// Canvas, paint widget and bridge
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TControlCanvas, TCanvas)

void TControlCanvas::CreateHandle() {
  if (!FBridge) return;
  if (FBridge->PaintedDirect && FBridge->Buffer.isNull() && !FBridge->InPaint) FBridge->StartBufferAfterDirectPaint();
  FBridge->EnsureBuffer();
  if (FBridge->Buffer.isNull()) FBridge->Buffer = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  SetDevice(CreateImageDevice(&FBridge->Buffer));
  // A buffer of the visible part only: client coordinates land on it through the origin.
  if (FBridge->VisiblePartOnly) SetViewportOrg(-FBridge->BufferRect.left(), -FBridge->BufferRect.top());
}

TPaintWidget::TPaintWidget(TWidgetBridge* ABridge, QWidget* Parent) : QWidget(Parent), Bridge(ABridge) {
  setAttribute(Qt::WA_NoSystemBackground, true);
}

void TPaintWidget::paintEvent(QPaintEvent* E) {
  if (!Bridge || !Bridge->Control) return;
  if (Bridge->PaintTarget != this) {
    // The frame around an inner client area: the control's non-client paint.
    auto* cc = ObjectAs<TWinControl>(Bridge->Control);
    if (!cc) return;
    QPainter p(this);
    TCanvas canvas;
    canvas.SetDevice(CreatePainterDevice(&p, ScreenPixelsPerInch, ScreenPixelsPerInch, {width(), height()}));
    SafeCall(cc, [&] {
      canvas.Brush()->SetColor(cc->Color());
      canvas.FillRect(Rect(0, 0, width(), height()));
      cc->WMNCPaint(&canvas);
    });
    canvas.ReleaseDevice();
    return;
  }
  if (ObjectAs<TCustomForm>(Bridge->Control)) {
    // A form's client widget paints opaquely, so the window under it is not filled first;
    // what lies beyond the client area (between scroll bars) gets the window's background.
    const QRegion beyond = E->region() - Bridge->ClientQRect();
    if (!beyond.isEmpty()) {
      QPainter p(this);
      const QBrush brush = (Bridge->Widget ? Bridge->Widget.data() : this)->palette().brush(QPalette::Window);
      for (const QRect& r : beyond) p.fillRect(r, brush);
    }
  }
  if (Bridge->Buffer.isNull() && Bridge->CanPaintDirect()) {
    Bridge->PaintDirect(this, E->region());
    return;
  }
  Bridge->PaintInvalid();
  QPainter p(this);
  Bridge->Blit(p, E->rect());
}

TWidgetBridge::TWidgetBridge(TControl* AControl, QWidget* AWidget, bool ACustomPaint)
    : Control(AControl), Widget(AWidget), Container(AWidget), PaintTarget(nullptr),
      CustomPaint(ACustomPaint) {
  if (ACustomPaint) {
    PaintTarget = AWidget;
    Canvas = std::make_unique<TControlCanvas>(this);
  }
  AWidget->setMouseTracking(true);
  InstallOn(AWidget);
}

TWidgetBridge::~TWidgetBridge() {
  if (Canvas) Canvas->Close();
  for (auto& [id, qtId] : Timers) killTimer(qtId);
}

void TWidgetBridge::InstallOn(QWidget* W) {
  W->installEventFilter(this);
  W->setMouseTracking(true);
  W->setAttribute(Qt::WA_AcceptTouchEvents, Control && Control->ControlStyle().Contains(csPannable));
}

QRect TWidgetBridge::ClientQRect() const {
  if (!PaintTarget) return {};
  int w = PaintTarget->width(), h = PaintTarget->height();
  if (BarShown[SB_VERT] && Bars[SB_VERT]) w -= Bars[SB_VERT]->sizeHint().width();
  if (BarShown[SB_HORZ] && Bars[SB_HORZ]) h -= Bars[SB_HORZ]->sizeHint().height();
  return QRect(0, 0, std::max(0, w), std::max(0, h));
}

QSize TWidgetBridge::BufferSize() const {
  const QSize s = ClientQRect().size();
  return QSize(std::max(1, s.width()), std::max(1, s.height()));
}

QRect TWidgetBridge::WantedBufferRect() const {
  if (!VisiblePartOnly || !PaintTarget) return QRect(QPoint(0, 0), BufferSize());
  const QRect client = ClientQRect();
  QRect r = client;
  // Clip by every ancestor up to the window, in the paint target's coordinates.
  QPoint offset(0, 0);
  const QWidget* w = PaintTarget;
  while (w && !w->isWindow() && w->parentWidget()) {
    offset += w->pos();
    w = w->parentWidget();
    r &= w->rect().translated(-offset);
  }
  if (r.isEmpty()) {
    // Nothing shows: one pixel inside the client area keeps the canvas usable.
    const int x = std::clamp(r.left(), 0, std::max(0, client.width() - 1));
    const int y = std::clamp(r.top(), 0, std::max(0, client.height() - 1));
    return QRect(x, y, 1, 1);
  }
  return r;
}

void TWidgetBridge::EnsureBuffer() {
  if (!PaintTarget) return;
  if (VisiblePartOnly) {
    const QRect want = WantedBufferRect();
    if (!Buffer.isNull() && want == BufferRect) return;
    if (Canvas) Canvas->Close();
    QImage old = Buffer;
    const QRect oldRect = BufferRect;
    Buffer = QImage(want.size(), QImage::Format_ARGB32_Premultiplied);
    BufferRect = want;
    QRegion kept;
    if (!old.isNull()) {
      // Pixels still valid in the old buffer move over; only what newly shows is painted.
      const QRect overlap = oldRect.intersected(want);
      if (!overlap.isEmpty()) {
        QPainter p(&Buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(overlap.topLeft() - want.topLeft(), old, overlap.translated(-oldRect.topLeft()));
        kept = QRegion(overlap) - Invalid;
      }
    }
    Invalid = QRegion(want) - kept;
    return;
  }
  const QSize s = BufferSize();
  if (Buffer.size() == s) return;
  if (Canvas) Canvas->Close();
  QImage old = Buffer;
  Buffer = QImage(s, QImage::Format_ARGB32_Premultiplied);
  // The whole buffer becomes invalid below, and the next paint clears a control that is not
  // opaque and fills a form's area with its colour before drawing: clearing the fresh buffer
  // for those would only touch every pixel twice.
  if (Opaque && !ObjectAs<TCustomForm>(Control)) Buffer.fill(Qt::transparent);
  if (!old.isNull()) {
    QPainter p(&Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, old);
  }
  Invalid = QRegion(QRect(QPoint(0, 0), s));
}

void TWidgetBridge::ResizeBuffer() {
  if (!PaintTarget) return;
  if (VisiblePartOnly) {
    // The size changed: everything is painted again when it shows.
    if (!InPaint) {
      if (Canvas) Canvas->Close();
      Buffer = QImage();
    }
    Invalid = QRegion(ClientQRect());
    if (InPaint) EnsureBuffer();
    return;
  }
  if (!InPaint && (Buffer.isNull() || !PaintTarget->isVisible())) {
    // Everything is repainted anyway, so the old pixels need not be kept.
    if (!Buffer.isNull()) {
      if (Canvas) Canvas->Close();
      Buffer = QImage();
    }
    Invalid = QRegion(QRect(QPoint(0, 0), BufferSize()));
    return;
  }
  EnsureBuffer();
}

void TWidgetBridge::InvalidateClient(const QRect* R) {
  if (!PaintTarget) {
    if (Widget) {
      if (R) Widget->update(*R);
      else Widget->update();
    }
    return;
  }
  QRect all = ClientQRect();
  QRect r = R ? R->intersected(all) : all;
  if (r.isEmpty()) return;
  Invalid += r;
  PaintTarget->update(r);
}

namespace {
// Paints C's dirty rectangle R on Canvas (clipped already): a custom control erases, paints and
// draws its frame; a graphic control paints; a form fills R with its colour and paints.
void PaintControl(TControl* C, TCanvas* Canvas, const TRect& R) {
  if (auto* cc = ObjectAs<TCustomControl>(C)) {
    (void)cc->WMEraseBkgnd(Canvas, R);
    cc->Paint();
    if (cc->NonClientMargins() == TRect{}) cc->WMNCPaint(Canvas);
  } else if (auto* gc = ObjectAs<TGraphicControl>(C)) {
    gc->Paint();
  } else if (auto* form = ObjectAs<TCustomForm>(C)) {
    Canvas->Brush()->SetColor(form->Color());
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(R);
    form->Paint();
  }
}
}  // namespace

bool TWidgetBridge::CanPaintDirect() const {
  if (!PaintTarget || !Control) return false;
  if (auto* form = ObjectAs<TCustomForm>(Control)) return !form->OnPaint;
  return DirectPaintClass && !VisiblePartOnly && Control->ClassType() == DirectPaintClass &&
         ObjectAs<TCustomControl>(Control);
}

void TWidgetBridge::PaintDirect(QWidget* W, const QRegion& Exposed) {
  if (!Control || InPaint) return;
  if (!ObjectAs<TCustomForm>(Control) && !ObjectAs<TCustomControl>(Control)) return;
  const QRect client = ClientQRect();
  const QRegion region = Exposed.intersected(client);
  Invalid -= region;
  PaintedDirect = true;
  if (region.isEmpty()) return;
  QPainter p(W);
  InPaint = true;
  SafeCall(Control, [&] {
    Canvas->SetDevice(CreatePainterDevice(&p, ScreenPixelsPerInch, ScreenPixelsPerInch, {client.width(), client.height()}));
    Integer level = Canvas->SaveDC();
    TRegion clip = FromQRegion(region);
    Canvas->SelectClipRgn(&clip);
    QRect bounds = region.boundingRect();
    PaintControl(Control, Canvas.get(), Rect(bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1));
    Canvas->RestoreDC(level);
  });
  Canvas->Close();
  InPaint = false;
}

void TWidgetBridge::StartBufferAfterDirectPaint() {
  auto* form = ObjectAs<TCustomForm>(Control);
  PaintedDirect = false;
  const QRegion pending = Invalid;
  EnsureBuffer();
  if (!form && Control && !Buffer.isNull()) {
    // The control paints itself into the new buffer now (what it shows); the caller's pen,
    // brush and font, set before the canvas had its device, are kept.
    TCanvas* canvas = Canvas.get();
    TPen pen;
    TBrush brush;
    TFont font;
    pen.Assign(canvas->Pen());
    brush.Assign(canvas->Brush());
    font.Assign(canvas->Font());
    PaintInvalid();
    canvas->Pen()->Assign(&pen);
    canvas->Brush()->Assign(&brush);
    canvas->Font()->Assign(&font);
    Invalid = pending.intersected(QRect(QPoint(0, 0), Buffer.size()));
    return;
  }
  if (!form || Buffer.isNull()) return;
  TCanvas fill;
  fill.SetDevice(CreateImageDevice(&Buffer));
  fill.Brush()->SetColor(form->Color());
  fill.Brush()->SetStyle(bsSolid);
  fill.FillRect(Rect(0, 0, Buffer.width(), Buffer.height()));
  fill.ReleaseDevice();
  Invalid = pending.intersected(QRect(QPoint(0, 0), Buffer.size()));
}

void TWidgetBridge::PaintInvalid() {
  if (!Control || InPaint || !PaintTarget) return;
  // A form painted straight onto its widget needs no back buffer: the widget's own repaint
  // does the work.
  if (Buffer.isNull() && CanPaintDirect()) return;
  EnsureBuffer();
  // With a buffer of the visible part only, what lies outside it is painted once it shows.
  QRegion region = VisiblePartOnly ? Invalid.intersected(BufferRect) : Invalid;
  const QPoint bufferOrigin = VisiblePartOnly ? BufferRect.topLeft() : QPoint(0, 0);
  Invalid = QRegion();
  if (region.isEmpty()) return;
  InPaint = true;
  if (!Opaque) {
    if (Canvas) Canvas->Close();
    QPainter p(&Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) p.fillRect(r.translated(-bufferOrigin), Qt::transparent);
  }
  TControl* c = Control;
  SafeCall(c, [&] {
    TCanvas* canvas = Canvas.get();
    canvas->RequireDevice();
    Integer level = canvas->SaveDC();
    TRegion clip = FromQRegion(region.translated(-bufferOrigin));
    canvas->SelectClipRgn(&clip);
    QRect bounds = region.boundingRect();
    TRect br = Rect(bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1);
    PaintControl(c, canvas, br);
    canvas->RestoreDC(level);
  });
  if (Canvas) Canvas->Close();
  InPaint = false;
}

void TWidgetBridge::Blit(QPainter& P, const QRect& R) {
  if (Buffer.isNull()) return;
  if (Canvas) Canvas->Close();
  if (VisiblePartOnly) {
    const QRect r = R.intersected(BufferRect);
    if (!r.isEmpty()) P.drawImage(r.topLeft(), Buffer, r.translated(-BufferRect.topLeft()));
    return;
  }
  P.drawImage(R.topLeft(), Buffer, R);
}

void TWidgetBridge::LayoutScrollBars() {
  if (!PaintTarget) return;
  int w = PaintTarget->width(), h = PaintTarget->height();
  int vw = Bars[SB_VERT] ? Bars[SB_VERT]->sizeHint().width() : 0;
  int hh = Bars[SB_HORZ] ? Bars[SB_HORZ]->sizeHint().height() : 0;
  bool vs = BarShown[SB_VERT], hs = BarShown[SB_HORZ];
  if (Bars[SB_VERT]) {
    Bars[SB_VERT]->setGeometry(w - vw, 0, vw, h - (hs ? hh : 0));
    Bars[SB_VERT]->setVisible(vs);
  }
  if (Bars[SB_HORZ]) {
    Bars[SB_HORZ]->setGeometry(0, h - hh, w - (vs ? vw : 0), hh);
    Bars[SB_HORZ]->setVisible(hs);
  }
}

void TWidgetBridge::timerEvent(QTimerEvent* E) {
  if (!Control) return;
  for (auto& [id, qtId] : Timers) {
    if (qtId == E->timerId()) {
      Integer timerId = id;
      TControl* c = Control;
      if (auto* wc = ObjectAs<TWinControl>(c)) SafeCall(c, [&] { wc->WMTimer(timerId); });
      return;
    }
  }
}

bool TWidgetBridge::HandleMouse(QMouseEvent* E, QEvent::Type Type) {
  TControl* c = Control;
  QPoint pos = E->position().toPoint();
  TShiftState shift = ShiftFromQt(E->modifiers(), E->buttons());
  TMouseButton button = E->button() == Qt::RightButton  ? mbRight
                        : E->button() == Qt::MiddleButton ? mbMiddle
                                                          : mbLeft;
  if (E->button() != Qt::NoButton && E->button() != Qt::LeftButton &&
      E->button() != Qt::RightButton && E->button() != Qt::MiddleButton)
    return false;
  Integer x = pos.x(), y = pos.y();
  {
    extern TPoint GLastMousePos;
    QPoint g = E->globalPosition().toPoint();
    GLastMousePos = Point(g.x(), g.y());
  }
  // A handler may free the control (and this bridge): after each call only the handle is
  // looked at until the control is known to live.
  THandle32 h = c->Handle();
  auto alive = [h, c] { return TObject::FromHandle(h) == c && !c->IsDestroying(); };
  bool clickPending = ClickPending;
  bool nativeClick = NativeClick;
  QSize size = Widget ? Widget->size() : QSize();
  switch (Type) {
    case QEvent::MouseButtonPress:
      if (button == mbLeft && c->ControlStyle().Contains(csClickEvents)) ClickPending = true;
      SafeCall(c, [&] {
        if (auto* w = ObjectAs<TWinControl>(c)) {
          // A press on a focusable custom control takes the focus (like the platform's
          // default window procedure).
          if (CustomPaint && w->TabStop() && w->FocusedByClick() && w->CanFocus() && !w->Focused()) w->SetFocus();
        }
        if (!alive()) return;
        c->MouseDown(button, shift, x, y);
        // A control with automatic dragging starts a drag with the left button.
        if (alive() && button == mbLeft && c->DragMode() == dmAutomatic && !c->Dragging()) c->BeginDrag(true);
      });
      return !alive();
    case QEvent::MouseButtonDblClick:
      if (!c->ControlStyle().Contains(csDoubleClicks) && button == mbLeft && c->ControlStyle().Contains(csClickEvents))
        ClickPending = true;
      SafeCall(c, [&] {
        if (c->ControlStyle().Contains(csDoubleClicks)) {
          if (button == mbLeft) c->DblClick();
          shift.Include(ssDouble);
        }
        if (alive()) c->MouseDown(button, shift, x, y);
      });
      return !alive();
    case QEvent::MouseButtonRelease:
      if (button == mbLeft) ClickPending = false;
      SafeCall(c, [&] {
        if (button == mbLeft && clickPending) {
          QRect r(QPoint(0, 0), size);
          if (!nativeClick && r.contains(pos)) c->Click();
        }
        if (alive()) c->MouseUp(button, shift, x, y);
        if (alive() && button == mbLeft && c->Dragging()) c->EndDrag(true);
      });
      return !alive();
    case QEvent::MouseMove:
      SafeCall(c, [&] {
        c->MouseMove(shift, x, y);
        if (alive() && c->Dragging()) {
          // The control under the mouse is asked whether it accepts the drop.
          QPoint g = E->globalPosition().toPoint();
          TControl* target = FindDragTarget(Point(g.x(), g.y()), false);
          bool accept = false;
          // The dragged control itself is asked too (a tab dragged within its tab set).
          LeaveDragTarget(c, target);
          if (target) {
            TPoint p = target->ScreenToClient(Point(g.x(), g.y()));
            NoteDragTarget(target);
            target->DragOver(c, p.X, p.Y, dsDragMove, accept);
          }
          if (alive())
            if (QWidget* w = WidgetOf(c)) w->setCursor(CursorFromId(accept ? c->DragCursor() : crNoDrop));
        }
      });
      return !alive();
    default:
      return false;
  }
}

bool TWidgetBridge::HandleKey(QKeyEvent* E, bool Down) {
  auto* wc = ObjectAs<TWinControl>(Control);
  if (!wc) return false;
  if (IgnoreKeys > 0) return false;
  // Keys belong to the focused control only: a key its widget left unhandled travels up the
  // toolkit's parents, and is not the parents' key.
  if (QWidget* focus = QApplication::focusWidget()) {
    TControl* owner = ControlOfWidget(focus);
    if (owner && owner != wc) return false;
  }
  Word key = QtKeyToVK(E->key(), E->modifiers() & Qt::KeypadModifier);
  // With Ctrl and Shift held a digit key reports its shifted symbol ("#" for 3 on many
  // layouts): the key code stays the digit's, taken from the key's place on the keyboard
  // (native codes 10 to 19 are the keys 1 ... 9, 0).
  if ((E->modifiers() & Qt::ControlModifier) && (E->modifiers() & Qt::ShiftModifier) &&
      !(E->modifiers() & Qt::KeypadModifier) && !(key >= '0' && key <= '9')) {
    const quint32 native = E->nativeScanCode();
    if (native >= 10 && native <= 19) key = static_cast<Word>(native == 19 ? '0' : '1' + (native - 10));
  }
  // A letter key of a layout with other letters (Cyrillic, Greek ...) reports a letter that
  // has no key code: with Ctrl or Alt held, as in a shortcut, the key code is the Latin letter
  // at the key's place on the keyboard (native codes 24 ... 58), so that Ctrl+C copies
  // whatever the layout.
  if (key == 0 && (E->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    static const char kLetterRows[] = "qwertyuiop____asdfghjkl_____zxcvbnm";
    const quint32 native = E->nativeScanCode();
    if (native >= 24 && native < 24 + sizeof(kLetterRows) - 1 && kLetterRows[native - 24] != '_')
      key = static_cast<Word>(kLetterRows[native - 24] - 'a' + 'A');
  }
  TShiftState shift = ShiftFromQt(E->modifiers(), Qt::NoButton);
  if (E->key() == Qt::Key_Backtab) shift.Include(ssShift);
  bool consumed = false;
  bool charConsumed = false;
  QString text = E->text();
  Char ch = text.size() == 1 ? static_cast<Char>(text.at(0).unicode()) : 0;
  if (E->key() == Qt::Key_Backtab) ch = u'\t';
  const THandle32 keyHandle = wc->Handle();
  auto handle = [&] {
    if (Down) {
      if (key != 0 && GFormKeyHook && GFormKeyHook(wc, key, shift, true)) {
        consumed = true;
        return;
      }
      if (key != 0) {
        wc->KeyDown(key, shift);
        if (key == 0) {
          consumed = true;
          return;
        }
      }
      if (ch != 0 && !wc->IsDestroying()) {
        Char original = ch;
        if (GFormCharHook && GFormCharHook(wc, ch)) {
          consumed = true;
          return;
        }
        if (ch != 0) wc->KeyPress(ch);
        if (ch == 0) {
          charConsumed = true;
        } else if (ch != original) {
          // The handler replaced the character: the widget receives the new one.
          QKeyEvent replaced(QEvent::KeyPress, 0, E->modifiers(), QString(QChar(ch)));
          ++IgnoreKeys;
          if (Widget) QCoreApplication::sendEvent(Widget->focusProxy() ? Widget->focusProxy() : Widget.data(), &replaced);
          --IgnoreKeys;
          charConsumed = true;
        }
      }
    } else {
      if (key != 0) {
        if (GFormKeyHook && GFormKeyHook(wc, key, shift, false)) {
          consumed = true;
          return;
        }
        wc->KeyUp(key, shift);
        if (key == 0) consumed = true;
      }
    }
  };
  // A handler that raised has dealt with the key all the same: the key ends there, as a
  // window's key message ends with the error. Passed on to the widget, it would travel up to
  // the parents once the message box reporting the error had taken the focus away, and each of
  // them would act on it again (the default button clicked once more for every parent).
  bool raised = true;
  SafeCall(wc, [&] {
    handle();
    raised = false;
  });
  if (raised) return true;
  // The toolkit moves the focus on Tab before a widget sees the key: a custom control that
  // wants Tab has had it in KeyDown and keeps it. A Tab that reaches here unhandled in a control
  // that does not want it was declined by its form's CMDialogKey: it does nothing (no focus
  // move behind the form's back).
  if (Down && key == VK_TAB && !consumed && PaintTarget) return true;
  if (Down && key == VK_TAB && !consumed && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) &&
      TObject::FromHandle(keyHandle) == wc && !wc->IsDestroying() && (wc->WMGetDlgCode() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) == 0)
    return true;
  return consumed || charConsumed;
}

bool TWidgetBridge::eventFilter(QObject* Obj, QEvent* E) {
  TControl* c = Control;
  if (!c || c->IsDestroying()) return false;
  switch (E->type()) {
    case QEvent::Polish:
      if (Obj == Widget.data() && AppearancePending) SafeCall(c, [&] { c->UpdateWidgetAppearance(); });
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      if (!c->Enabled()) return false;
      auto* me = static_cast<QMouseEvent*>(E);
      // A move inside the control means the pointer has entered it, even when the toolkit sent
      // no enter event (events delivered straight to the widget, or a pointer already inside
      // when the window appeared): the control then also hears the leave that follows.
      if (E->type() == QEvent::MouseMove && !MouseInside && Obj == Widget.data() && Widget->rect().contains(me->position().toPoint())) {
        MouseInside = true;
        SafeCall(c, [&] { c->CMMouseEnter(); });
        if (!Control) return true;
      }
      if (Obj == Widget.data() && PaintTarget && PaintTarget != Widget.data() && CustomPaint &&
          !ObjectAs<TCustomForm>(c))
        return false;  // the non-client frame
      if (Obj != Widget.data() && Obj != PaintTarget) {
        // An inner widget: convert to the control's coordinates.
        QWidget* inner = qobject_cast<QWidget*>(Obj);
        if (!inner || !Widget) return false;
        QPointF p = inner->mapTo(Widget.data(), me->position().toPoint());
        QMouseEvent conv(me->type(), p, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        return HandleMouse(&conv, E->type());
      }
      return HandleMouse(me, E->type());
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(E);
      bool handled = false;
      TShiftState shift = ShiftFromQt(we->modifiers(), we->buttons());
      Integer delta = we->angleDelta().y();
      if (delta == 0) delta = we->angleDelta().x();
      QPoint g = we->globalPosition().toPoint();
      SafeCall(c, [&] { handled = c->DoMouseWheel(shift, delta, Point(g.x(), g.y())); });
      return handled;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      // A touch moving over a pannable control pans it; the first touch point is followed,
      // whatever the number of fingers.
      if (!c->ControlStyle().Contains(csPannable) || !c->Enabled() || !Widget) return false;
      if (E->type() == QEvent::TouchEnd || E->type() == QEvent::TouchCancel) return true;
      auto* te = static_cast<QTouchEvent*>(E);
      if (te->points().isEmpty()) return false;
      QWidget* client = PaintTarget ? PaintTarget : Widget.data();
      QPoint p = client->mapFromGlobal(te->points().first().globalPosition()).toPoint();
      bool handled = false;
      SafeCall(c, [&] { handled = c->WMGesturePan(E->type() == QEvent::TouchBegin, Point(p.x(), p.y())); });
      E->setAccepted(handled);
      return handled;
    }
    case QEvent::KeyPress:
      return HandleKey(static_cast<QKeyEvent*>(E), true);
    case QEvent::KeyRelease:
      return HandleKey(static_cast<QKeyEvent*>(E), false);
    case QEvent::ShortcutOverride: {
      // Keys the control handles itself are not taken by menu shortcuts of the toolkit.
      return false;
    }
    case QEvent::InputMethod: {
      auto* wc = ObjectAs<TWinControl>(c);
      if (!wc || !wc->InputMethodEnabled()) return false;
      auto* ie = static_cast<QInputMethodEvent*>(E);
      const String preedit = FromQ(ie->preeditString());
      const String commit = FromQ(ie->commitString());
      Integer cursor = static_cast<Integer>(preedit.size());
      for (const QInputMethodEvent::Attribute& a : ie->attributes())
        if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
      SafeCall(c, [&] {
        if (!commit.empty() || (preedit.empty() && Composing)) {
          if (!Composing && !commit.empty()) wc->WMImeStartComposition();
          Composing = false;
          wc->WMImeCommit(commit);
          if (!preedit.empty()) {
            Composing = true;
            wc->WMImeStartComposition();
            wc->WMImeComposition(preedit, cursor);
          }
        } else if (!preedit.empty()) {
          if (!Composing) {
            Composing = true;
            wc->WMImeStartComposition();
          }
          wc->WMImeComposition(preedit, cursor);
        }
      });
      E->accept();
      return true;
    }
    case QEvent::InputMethodQuery: {
      auto* wc = ObjectAs<TWinControl>(c);
      if (!wc || !wc->InputMethodEnabled()) return false;
      auto* q = static_cast<QInputMethodQueryEvent*>(E);
      TRect r{0, 0, 0, 0};
      SafeCall(c, [&] { r = wc->ImeCaretRect(); });
      QRect qr(r.Left, r.Top, std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top));
      // Client coordinates into the coordinates of the widget asked.
      if (PaintTarget && Obj != PaintTarget)
        if (auto* asked = qobject_cast<QWidget*>(Obj)) qr.moveTopLeft(PaintTarget->mapTo(asked, qr.topLeft()));
      if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
      if (q->queries() & Qt::ImCursorRectangle) q->setValue(Qt::ImCursorRectangle, qr);
      if (q->queries() & Qt::ImAnchorRectangle) q->setValue(Qt::ImAnchorRectangle, qr);
      if (q->queries() & Qt::ImHints) q->setValue(Qt::ImHints, static_cast<int>(Qt::ImhMultiLine));
      q->accept();
      return true;
    }
    case QEvent::FocusIn:
      // A window that a modal window blocks was made active anyway (an activation asked for
      // before the modal window came up and delivered after it, or the user picked the blocked
      // window while the modal one was minimised): the modal window comes back and takes the
      // activation, as window managers hand the focus of a blocked window to the modal one, so
      // the keys keep going to the modal window.
      if (QWidget* w = qobject_cast<QWidget*>(Obj); w && WindowBlockedByModal(w)) {
        if (QWindow* modal = QGuiApplication::modalWindow())
          for (QWidget* mw : QApplication::topLevelWidgets())
            if (mw->windowHandle() == modal && mw->isVisible()) {
              if (mw->isMinimized()) mw->setWindowState(mw->windowState() & ~Qt::WindowMinimized);
              RaiseWindow(mw);
              ActivateWindow(mw);
              return false;
            }
      }
      if (auto* wc = ObjectAs<TWinControl>(c)) SafeCall(c, [&] { wc->WMSetFocus(); });
      return false;
    case QEvent::FocusOut:
      if (auto* wc = ObjectAs<TWinControl>(c)) SafeCall(c, [&] { wc->WMKillFocus(); });
      return false;
    case QEvent::Enter:
      if (!MouseInside) {
        MouseInside = true;
        SafeCall(c, [&] { c->CMMouseEnter(); });
      }
      return false;
    case QEvent::Leave:
      if (MouseInside) {
        MouseInside = false;
        SafeCall(c, [&] { c->CMMouseLeave(); });
      }
      return false;
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(E);
      QPoint g = ce->globalPos();
      SafeCall(c, [&] { c->WMContextMenu(Point(g.x(), g.y())); });
      return c->PopupMenu() != nullptr || c->OnContextPopup != nullptr;
    }
    case QEvent::Resize: {
      if (Obj == PaintTarget && PaintTarget) LayoutScrollBars();
      if (Obj != Widget.data() || !Widget) return false;
      QSize s = Widget->size();
      bool topLevel = Widget->isWindow();
      if (topLevel || GeometryManaged) {
        // The window manager or a managing parent changed the size: keep the fields.
        if (auto* form = ObjectAs<TCustomForm>(c)) {
          SafeCall(c, [&] { form->WindowResized(s.width(), s.height()); });
        } else if (s.width() != c->Width() || s.height() != c->Height()) {
          c->FWidth = s.width();
          c->FHeight = s.height();
          if (GeometryManaged) {
            QPoint p = Widget->pos();
            c->FLeft = p.x();
            c->FTop = p.y();
          }
          SafeCall(c, [&] {
            if (auto* wc = ObjectAs<TWinControl>(c)) wc->WMSize();
            else c->Resize();
          });
        }
      }
      return false;
    }
    case QEvent::Move:
      // The window manager moved a window: keep the fields.
      if (Widget && Obj == Widget.data() && Widget->isWindow())
        if (auto* form = ObjectAs<TCustomForm>(c)) {
          QPoint p = Widget->geometry().topLeft();
          SafeCall(c, [&] {
            form->WindowMoved(p.x(), p.y());
            form->WMMove();
          });
        }
      return false;
    case QEvent::Close:
      if (auto* form = ObjectAs<TCustomForm>(c)) {
        if (Obj == Widget.data() && form->PopupMode()) {
          // The toolkit closes its pop-up (a click outside it, Esc): the pop-up ends.
          SafeCall(c, [&] { form->EndPopup(); });
          return false;
        }
        if (Obj == Widget.data()) {
          E->ignore();
          SafeCall(c, [&] { form->WMClose(); });
          return true;
        }
      }
      return false;
    case QEvent::WindowStateChange:
      if (auto* form = ObjectAs<TCustomForm>(c)) {
        if (Obj == Widget.data() && Widget->isWindow()) {
          auto* se = static_cast<QWindowStateChangeEvent*>(E);
          if (Widget->isMinimized() && !(se->oldState() & Qt::WindowMinimized))
            SysCommandWindowMinimized(form, Widget.data(), se->oldState() & Qt::WindowMaximized);
        }
      }
      return false;
    case QEvent::WindowActivate:
      if (auto* form = ObjectAs<TCustomForm>(c)) {
        if (Obj == Widget.data()) SafeCall(c, [&] { form->Activate(); });
      }
      return false;
    case QEvent::WindowDeactivate:
      if (auto* form = ObjectAs<TCustomForm>(c)) {
        if (Obj == Widget.data())
          SafeCall(c, [&] {
            if (form->PopupMode()) form->EndPopup();
            else form->Deactivate();
          });
      }
      return false;
    case QEvent::EnabledChange:
      return false;
    default:
      return false;
  }
}

namespace {
// The control each attached widget stands for. A table rather than a property of the widget:
// a dynamic property costs an allocation and a property-change event through the application
// per widget, and every look-up compares names. Entries are taken out when the control lets go
// of its widget, by the widget it was linked to (also when that widget was deleted first).
// (Never freed: controls may still be freed while statics are destroyed at exit.)
QHash<const QWidget*, TControl*>& WidgetLinks() {
  static auto* links = new QHash<const QWidget*, TControl*>();
  return *links;
}

// Takes out the entry of Control's widget, unless another control was linked to a new widget
// at the same address since.
void UnlinkControl(TControl* Control, const TWidgetBridge* Bridge) {
  if (!Bridge || !Bridge->Linked) return;
  auto& links = WidgetLinks();
  auto it = links.find(Bridge->Linked);
  if (it != links.end() && it.value() == Control) links.erase(it);
}
}  // namespace

TControl* LinkedControl(const QWidget* W) {
  if (!W) return nullptr;
  return WidgetLinks().value(W, nullptr);
}

void TControlAccess::Attach(TControl* Control, QWidget* Widget, bool CustomPaint) {
  EnsureQtApplication();
  UnlinkControl(Control, Control->FBridge);
  delete Control->FBridge;
  Control->FBridge = new TWidgetBridge(Control, Widget, CustomPaint);
  Control->FBridge->Linked = Widget;
  WidgetLinks().insert(Widget, Control);
  if (!Control->FVisible) Widget->hide();
  if (Control->FParent || ObjectAs<TCustomForm>(Control)) Control->UpdateWidgetAppearance();
  else Control->FBridge->AppearancePending = true;
  Control->UpdateWidgetGeometry();
}

void TControl::SetControlStyle(TControlStyle V) {
  FControlStyle = V;
  if (!FBridge) return;
  for (QWidget* w : {static_cast<QWidget*>(FBridge->Widget.data()), FBridge->PaintTarget})
    if (w) w->setAttribute(Qt::WA_AcceptTouchEvents, V.Contains(csPannable));
}

TControl* ControlOfWidget(QWidget* W) {
  for (QWidget* w = W; w; w = w->parentWidget()) {
    TControl* c = LinkedControl(w);
    if (c && c->Bridge() && c->Bridge()->Widget == w) return c;
  }
  return nullptr;
}

bool ImageListBitmap(TImageList* Images, Integer Index, TBitmap* Target) {
  if (!Images || Index < 0 || Index >= Images->Count()) return false;
  return Images->GetBitmap(Index, Target);
}

QPixmap ImageListPixmap(TImageList* Images, Integer Index) {
  if (!Images || Index < 0 || Index >= Images->Count()) return QPixmap();
  // An image is drawn once for all the controls showing it (the buttons of every form show
  // the same few images of the main form's lists): the drawn copy is kept under the list's
  // stamp and everything else the drawing depends on, so a changed list draws again.
  const TDrawingStyle style = Images->DrawingStyle();
  const TColor bk = Images->BkColor();
  const quint64 parts[] = {static_cast<quint64>(reinterpret_cast<quintptr>(Images)),
                           ImageListStamp(Images),
                           static_cast<quint64>(static_cast<quint32>(Index)),
                           static_cast<quint64>(static_cast<quint32>(Images->Width())) << 32 |
                               static_cast<quint32>(Images->Height()),
                           static_cast<quint64>(style),
                           bk == clNone ? quint64(1) << 32 : ToQColor(bk).rgba(),
                           style == dsSelected || style == dsFocus ? ToQColor(clHighlight).rgba() : 0u};
  // The key: a name of its own, then the parts as they lie in memory.
  QString key = QStringLiteral("fenwic-imagelist:");
  constexpr int kKeyChars = int(sizeof(parts)) / int(sizeof(QChar));
  key.append(reinterpret_cast<const QChar*>(parts), kKeyChars);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  // Drawn through the list onto a transparent image, so masked pixels stay transparent.
  QImage img(std::max(1, Images->Width()), std::max(1, Images->Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    TCanvas canvas;
    canvas.SetDevice(CreateImageDevice(&img));
    Images->Draw(&canvas, 0, 0, Index, true);
    canvas.ReleaseDevice();
  }
  QPixmap drawn = QPixmap::fromImage(img);
  QPixmapCache::insert(key, drawn);
  return drawn;
}

QIcon ImageListIcon(TImageList* Images, Integer Index) {
  const QPixmap pixmap = ImageListPixmap(Images, Index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// ---------------------------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------------------------

QCursor CursorFromId(TCursor id) {
  if (id > 0 && Screen) {
    Integer h = Screen->Cursors(id);
    extern QCursor CustomCursorFromHandle(Integer handle);
    if (h) return CustomCursorFromHandle(h);
  }
  switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

// ---------------------------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TSizeConstraints, TPersistent)

void TSizeConstraints::SetMaxHeight(Integer V) { FMaxHeight = std::max(0, V); if (OnChange) OnChange(this); }
void TSizeConstraints::SetMaxWidth(Integer V) { FMaxWidth = std::max(0, V); if (OnChange) OnChange(this); }
void TSizeConstraints::SetMinHeight(Integer V) { FMinHeight = std::max(0, V); if (OnChange) OnChange(this); }
void TSizeConstraints::SetMinWidth(Integer V) { FMinWidth = std::max(0, V); if (OnChange) OnChange(this); }

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------


TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FFont = std::make_unique<TFont>();
  FFont->OnChange = [this](TObject*) {
    FParentFont = false;
    SafeCall(this, [&] { CMFontChanged(); });
  };
  FConstraints = std::make_unique<TSizeConstraints>(this);
}

TControl::~TControl() {
  FDestroying = true;
  if (FParent) FParent->RemoveControl(this);
  // The screen forgets a destroyed active control. (The class is TControl by now, so the
  // pointer decides, not the class.)
  if (Screen && Screen->ActiveControl() && static_cast<TControl*>(Screen->ActiveControl()) == this)
    Screen->SetActiveControl(nullptr);
  if (FBridge) {
    FBridge->Control = nullptr;
    QWidget* w = FBridge->Widget.data();
    UnlinkControl(this, FBridge);
    if (w) w->removeEventFilter(FBridge);
    delete FBridge;
    FBridge = nullptr;
    if (w) {
      // Deleted once the current event is over: the control may be freed by a handler
      // running inside one of its widget's events.
      w->hide();
      if (auto* pw = dynamic_cast<TPaintWidget*>(w)) pw->Bridge = nullptr;
      for (QWidget* child : w->findChildren<QWidget*>())
        if (auto* pw = dynamic_cast<TPaintWidget*>(child)) pw->Bridge = nullptr;
      w->deleteLater();
    }
  }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == static_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
    if (AComponent == static_cast<TComponent*>(FAction)) FAction = nullptr;
  }
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const { return ::GetParentForm(this); }

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool r = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, r);
  return r;
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (FConstraints) {
    if (FConstraints->MinWidth() > 0 && AWidth < FConstraints->MinWidth()) AWidth = FConstraints->MinWidth();
    if (FConstraints->MaxWidth() > 0 && AWidth > FConstraints->MaxWidth()) AWidth = FConstraints->MaxWidth();
    if (FConstraints->MinHeight() > 0 && AHeight < FConstraints->MinHeight()) AHeight = FConstraints->MinHeight();
    if (FConstraints->MaxHeight() > 0 && AHeight > FConstraints->MaxHeight()) AHeight = FConstraints->MaxHeight();
  }
  bool sizeChanged = AWidth != FWidth || AHeight != FHeight;
  if (sizeChanged && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
    sizeChanged = false;
  }
  bool moved = ALeft != FLeft || ATop != FTop;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (!FAligning) UpdateAnchorRules();
  if (moved || sizeChanged) UpdateWidgetGeometry();
  if (sizeChanged) {
    if (auto* wc = ObjectAs<TWinControl>(this)) wc->WMSize();
    else Resize();
  }
  if (moved)
    if (auto* wc = ObjectAs<TWinControl>(this)) wc->WMMove();
  if ((moved || sizeChanged) && FParent && !FAligning) FParent->ControlBoundsChanged(this);
  if ((moved || sizeChanged) && FParent && !FAligning && FAlign != alNone) FParent->Realign();
}

void TControl::UpdateWidgetGeometry() {
  if (!FBridge || !FBridge->Widget || FBridge->GeometryManaged) return;
  QWidget* w = FBridge->Widget;
  if (w->isWindow()) {
    w->setGeometry(FLeft, FTop, std::max(1, FWidth), std::max(1, FHeight));
  } else {
    w->setGeometry(FLeft, FTop, FWidth, FHeight);
  }
}

void TControl::UpdateAnchorRules() {
  FAnchorRules.Left = FLeft;
  FAnchorRules.Top = FTop;
  FAnchorRules.Width = FWidth;
  FAnchorRules.Height = FHeight;
  if (FParent) {
    TRect pr = FParent->ClientRect();
    FAnchorRules.ParentWidth = pr.Width();
    FAnchorRules.ParentHeight = pr.Height();
    FAnchorRules.Right = pr.Width() - (FLeft + FWidth);
    FAnchorRules.Bottom = pr.Height() - (FTop + FHeight);
    FAnchorRules.Valid = true;
  } else {
    FAnchorRules.Valid = false;
  }
}

void TControl::DoAnchorResize(Integer PW, Integer PH) {
  if (!FAnchorRules.Valid) return;
  const TAnchorRules& r = FAnchorRules;
  Integer l = FLeft, t = FTop, w = FWidth, h = FHeight;
  bool left = FAnchors.Contains(akLeft), right = FAnchors.Contains(akRight);
  bool top = FAnchors.Contains(akTop), bottom = FAnchors.Contains(akBottom);
  if (left && right) {
    l = r.Left;
    w = PW - r.Left - r.Right;
  } else if (right) {
    w = r.Width;
    l = PW - r.Right - w;
  } else if (!left) {
    // Neither edge: the centre keeps its relative place.
    w = r.Width;
    if (r.ParentWidth > 0) l = static_cast<Integer>((static_cast<Int64>(r.Left) + r.Width / 2) * PW / r.ParentWidth) - w / 2;
  }
  if (top && bottom) {
    t = r.Top;
    h = PH - r.Top - r.Bottom;
  } else if (bottom) {
    h = r.Height;
    t = PH - r.Bottom - h;
  } else if (!top) {
    h = r.Height;
    if (r.ParentHeight > 0) t = static_cast<Integer>((static_cast<Int64>(r.Top) + r.Height / 2) * PH / r.ParentHeight) - h / 2;
  }
  if (l != FLeft || t != FTop || w != FWidth || h != FHeight) {
    FAligning = true;
    try {
      SetBounds(l, t, std::max(0, w), std::max(0, h));
    } catch (...) {
      FAligning = false;
      throw;
    }
    FAligning = false;
  }
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(Integer V) { SetWidth(FWidth - ClientWidth() + V); }
void TControl::SetClientHeight(Integer V) { SetHeight(FHeight - ClientHeight() + V); }

TPoint TControl::ClientOrigin() const {
  if (FBridge && FBridge->Widget) {
    QWidget* w = FBridge->PaintTarget ? FBridge->PaintTarget : FBridge->Widget.data();
    QPoint g = w->mapToGlobal(QPoint(0, 0));
    return Point(g.x(), g.y());
  }
  if (FParent) {
    TPoint p = FParent->ClientOrigin();
    return Point(p.X + FLeft, p.Y + FTop);
  }
  return Point(FLeft, FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
  TPoint o = ClientOrigin();
  return Point(P.X + o.X, P.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
  TPoint o = ClientOrigin();
  return Point(P.X - o.X, P.Y - o.Y);
}

TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation(u"Control '" + Name() + u"' has no parent window");
  TPoint s = ClientToScreen(P);
  return AParent->ScreenToClient(s);
}

TPoint TControl::ParentToClient(const TPoint& P, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation(u"Control '" + Name() + u"' has no parent window");
  TPoint s = AParent->ClientToScreen(P);
  return ScreenToClient(s);
}

void TControl::SetAlign(TAlign V) {
  if (FAlign == V) return;
  FAlign = V;
  if (V != alNone) FAnchors = {akLeft, akTop};
  if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchors V) {
  FAnchors = V;
  UpdateAnchorRules();
}

void TControl::SetVisible(bool V) {
  if (FVisible == V) return;
  FVisible = V;
  CMVisibleChanged();
  if (FParent) FParent->ControlVisibleChanged(this);
}

bool TControl::IsVisible() const {
  if (!FVisible) return false;
  if (ObjectAs<TCustomForm>(const_cast<TControl*>(this))) {
    return FBridge && FBridge->Widget && FBridge->Widget->isVisible();
  }
  return FParent ? FParent->IsVisible() : false;
}

void TControl::CMVisibleChanged() {
  if (FBridge && FBridge->Widget && !FBridge->Widget->isWindow()) FBridge->Widget->setVisible(FVisible);
  if (FParent && (FAlign != alNone)) FParent->Realign();
}

void TControl::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  CMEnabledChanged();
}

void TControl::CMEnabledChanged() {
  if (FBridge && FBridge->Widget) FBridge->Widget->setEnabled(FEnabled);
  Invalidate();
}

void TControl::SetColor(TColor V) {
  if (FColor == V && !FParentColor) return;
  FColor = V;
  FParentColor = false;
  CMColorChanged();
}

void TControl::SetParentColor(bool V) {
  FParentColor = V;
  if (V && FParent) {
    FColor = FParent->Color();
    CMColorChanged();
  }
}

void TControl::CMColorChanged() {
  UpdateWidgetAppearance();
  Invalidate();
  if (auto* wc = ObjectAs<TWinControl>(this))
    for (TControl* c : wc->FControls) c->CMParentColorChanged();
}

void TControl::CMParentColorChanged() {
  if (FParentColor && FParent) {
    FColor = FParent->Color();
    CMColorChanged();
    FParentColor = true;
  }
}

void TControl::SetFont(TFont* V) {
  if (V) FFont->Assign(V);
}

void TControl::SetParentFont(bool V) {
  FParentFont = V;
  if (V && FParent) CMParentFontChanged();
}

namespace {
void KeepOwnFont(TControl* C);
}

void TControl::CMFontChanged() {
  UpdateWidgetAppearance();
  Invalidate();
  if (auto* wc = ObjectAs<TWinControl>(this))
    for (TControl* c : wc->FControls) {
      // A child that does not follow this font but let its widget inherit an equal one has
      // just been given this font by the toolkit: it takes its own back.
      if (c->FParentFont) c->CMParentFontChanged();
      else KeepOwnFont(c);
    }
}

void TControl::CMParentFontChanged() {
  if (!FParentFont || !FParent) return;
  auto handler = std::move(FFont->OnChange);
  FFont->Assign(FParent->Font());
  FFont->OnChange = std::move(handler);
  CMFontChanged();
}

void TControl::SetShowHint(bool V) {
  FShowHint = V;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool V) {
  FParentShowHint = V;
  if (V && FParent) FShowHint = FParent->ShowHint();
}

void TControl::SetCursor(TCursor V) {
  FCursor = V;
  if (FBridge && FBridge->Widget) {
    if (V == crDefault) FBridge->Widget->unsetCursor();
    else FBridge->Widget->setCursor(CursorFromId(V));
  }
}

void TControl::SetPopupMenu(TPopupMenu* V) {
  FPopupMenu = V;
  if (V) V->FreeNotification(this);
}

void TControl::SetText(const String& V) {
  if (TextIs(V)) return;
  // A plain-text widget (a memo's) keeps the text itself: no copy of what may be megabytes is
  // stored beside it.
  if (!qobject_cast<QPlainTextEdit*>(WidgetOf(this))) FText = V;
  SetTextInWidget(V);
  CMTextChanged();
}

void TControl::CMTextChanged() { Invalidate(); }

void TControl::SetAction(TCustomAction* V) {
  FAction = V;
  if (V) {
    V->FreeNotification(this);
    V->RegisterClient(this);
    ActionChange(V, true);
  }
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = ObjectAs<TCustomAction>(Sender);
  if (!a) return;
  SetCaption(a->Caption());
  SetEnabled(a->Enabled());
  SetHint(a->Hint());
  SetVisible(a->Visible());
}

namespace {
// Whether the platform gave widget classes found inside controls fonts of their own. Such a
// widget takes from its parent only the font properties the parent chain set explicitly, so
// a control's widget is then always given its font explicitly.
bool PlatformClassFonts() {
  static const bool any = [] {
    const QFont base = QApplication::font();
    for (const char* name : {"QLabel", "QStatusBar", "QPushButton", "QCheckBox", "QRadioButton", "QToolButton",
                             "QAbstractItemView", "QListView", "QHeaderView", "QListBox", "QComboLineEdit",
                             "QComboMenuItem", "QMenuBar", "QSmallFont", "QMiniFont"})
      if (!QApplication::font(name).isCopyOf(base)) return true;
    return false;
  }();
  return any;
}

// Whether W, left without a font of its own, shows Font by inheritance: it has Font's values
// now, and so has the widget it takes its font from (the one it is about to join while it is
// placed). Without fonts of widget classes, every widget inside W takes W's whole font, so
// they all see the same font either way.
bool ShowsFontByInheritance(const QWidget* W, const QWidget* Joining, const QFont& Font) {
  if (W->testAttribute(Qt::WA_SetFont) || W->testAttribute(Qt::WA_StyleSheet)) return false;
  const QWidget* p = W->parentWidget();
  if (p && W->isWindow()) return false;
  if (!p) p = Joining;
  if (!p || p->testAttribute(Qt::WA_StyleSheet) || PlatformClassFonts()) return false;
  return W->font() == Font && p->font() == Font;
}

// A control whose widget inherited a font equal to its own takes its own back once the
// toolkit gave the widget another: a parent's font changed, or the widget joined another
// parent. Only the font: the colours keep following as they did.
void KeepOwnFont(TControl* C) {
  TWidgetBridge* b = C->Bridge();
  QWidget* w = b ? b->Widget.data() : nullptr;
  if (!w || b->AppearancePending || w->testAttribute(Qt::WA_SetFont)) return;
  const QFont font = QFontFromTFont(C->Font());
  if (w->font() == font) return;
  w->setFont(font);
  b->AppliedFont = font;
  b->WidgetFont = w->font();
}
}  // namespace

void TControl::UpdateWidgetAppearance() {
  if (!FBridge || !FBridge->Widget) return;
  QWidget* w = FBridge->Widget;
  TWidgetBridge& b = *FBridge;
  b.AppearancePending = false;
  const QFont font = QFontFromTFont(FFont.get());
  const bool fontSame = b.AppearanceApplied && font == b.AppliedFont &&
                        font.resolveMask() == b.AppliedFont.resolveMask() && w->font() == b.WidgetFont &&
                        w->font().resolveMask() == b.WidgetFont.resolveMask();
  const bool paletteSame = b.AppearanceApplied && (b.CustomPaint || (FColor == b.AppliedColor &&
                           FFont->Color() == b.AppliedFontColor && w->palette().isCopyOf(b.WidgetPalette)));
  if (fontSame && paletteSame) return;
  // A font the widget already shows by inheritance is not given to it again: the toolkit
  // would pass the change through the widget and every widget inside it. The widget then
  // follows its parent's later changes; a control that does not follow its parent's font is
  // given its own font back by CMFontChanged of the parent and by placement.
  if (!fontSame && !ShowsFontByInheritance(w, b.JoiningParent, font)) w->setFont(font);
  if (!b.CustomPaint && !paletteSame) {
    const bool ownColor = FColor != clWindow && FColor != clBtnFace && FColor != clDefault && FColor != clNone;
    const bool ownTextColor = FFont->Color() != clWindowText && FFont->Color() != clDefault;
    // Default colours add nothing to the widget's palette: giving it its own palette back
    // would only resolve it against the inherited one again (to the same result).
    if (ownColor || ownTextColor) {
      // Controls placed one after the other start from the same palette and mostly have the
      // same colours: the last palette made is handed out again (a shared copy) for the same
      // starting palette and colours.
      struct Made {
        bool Valid = false;
        QPalette From;
        bool OwnColor = false;
        bool OwnTextColor = false;
        TColor Color = 0;
        TColor FontColor = 0;
        QPalette Result;
      };
      static Made& last = *new Made();  // never freed: palettes outlive the toolkit at exit
      const QPalette& from = w->palette();
      if (!last.Valid || !from.isCopyOf(last.From) || ownColor != last.OwnColor || ownTextColor != last.OwnTextColor ||
          FColor != last.Color || FFont->Color() != last.FontColor) {
        QPalette pal = from;
        if (ownColor) {
          pal.setColor(QPalette::Base, ToQColor(FColor));
          pal.setColor(QPalette::Window, ToQColor(FColor));
          pal.setColor(QPalette::Button, ToQColor(FColor));
        }
        if (ownTextColor) {
          pal.setColor(QPalette::Text, ToQColor(FFont->Color()));
          pal.setColor(QPalette::WindowText, ToQColor(FFont->Color()));
          pal.setColor(QPalette::ButtonText, ToQColor(FFont->Color()));
        }
        last = {true, from, ownColor, ownTextColor, FColor, FFont->Color(), pal};
      }
      QPalette pal = last.Result;
      pal.setCurrentColorGroup(from.currentColorGroup());
      w->setPalette(pal);
    }
  }
  b.AppearanceApplied = true;
  b.AppliedFont = font;
  b.WidgetFont = w->font();
  b.AppliedColor = FColor;
  b.AppliedFontColor = FFont->Color();
  b.WidgetPalette = w->palette();
}

void ShareStylePalette(QPalette& Palette) {
  // Found by identity first (one look-up per drawing), then by content. Identities are never
  // reused (the toolkit numbers every palette it makes), and both tables are emptied when they
  // grow, so they stay small however many palettes come and go.
  static std::unordered_map<qint64, QPalette> byKey;
  static std::vector<QPalette> shared;
  const QPalette::ColorGroup group = Palette.currentColorGroup();
  const qint64 key = Palette.cacheKey();
  auto it = byKey.find(key);
  if (it == byKey.end()) {
    auto same = std::find_if(shared.begin(), shared.end(), [&](const QPalette& p) {
      return p.resolveMask() == Palette.resolveMask() && p == Palette;
    });
    if (same == shared.end()) {
      if (shared.size() >= 64) {
        shared.clear();
        byKey.clear();
      }
      shared.push_back(Palette);
      same = shared.end() - 1;
    }
    if (byKey.size() >= 4096) byKey.clear();
    it = byKey.emplace(key, *same).first;
  }
  Palette = it->second;
  Palette.setCurrentColorGroup(group);
}

void TControl::Invalidate() {
  if (FBridge) FBridge->InvalidateClient(nullptr);
}

void TControl::Update() {
  if (FBridge && FBridge->CustomPaint) FBridge->PaintInvalid();
  if (FBridge && FBridge->Widget) FBridge->Widget->repaint();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (FParent) {
    auto& v = FParent->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
  }
  if (FBridge && FBridge->Widget) RaiseWindow(FBridge->Widget);
}

void TControl::SendToBack() {
  if (FParent) {
    auto& v = FParent->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
  }
  if (FBridge && FBridge->Widget) FBridge->Widget->lower();
}

bool TControl::MouseCapture() const {
  return FBridge && FBridge->Widget && QWidget::mouseGrabber() == FBridge->Widget;
}

void TControl::SetMouseCapture(bool V) {
  if (!FBridge || !FBridge->Widget) return;
  if (V) FBridge->Widget->grabMouse();
  else if (QWidget::mouseGrabber() == FBridge->Widget) FBridge->Widget->releaseMouse();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
  else if (FAction) FAction->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    if (WheelDelta < 0) handled = DoMouseWheelDown(Shift, MousePos);
    else if (WheelDelta > 0) handled = DoMouseWheelUp(Shift, MousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::CMMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
  extern void HintMouseEnter(TControl*);
  HintMouseEnter(this);
}

void TControl::CMMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
  extern void HintMouseLeave(TControl*);
  HintMouseLeave(this);
}

void TControl::WMContextMenu(TPoint ScreenPos) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(ScreenPos), handled);
  if (handled) return;
  if (FPopupMenu && GPopupMenuHook) GPopupMenuHook(FPopupMenu, ScreenPos, this);
  else if (FParent) FParent->WMContextMenu(ScreenPos);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void FillVerticalGradient(TCanvas* Canvas, const TRect& R, TColor Start, TColor End) {
  const Integer h = R.Bottom - R.Top;
  if (h <= 0 || R.Right <= R.Left) return;
  const TColorRef a = ColorToRGB(Start), b = ColorToRGB(End);
  auto mix = [h](Byte x, Byte y, Integer row) {
    return Byte(h == 1 ? x : (Integer(x) * (h - 1 - row) + Integer(y) * row + (h - 1) / 2) / (h - 1));
  };
  for (Integer row = 0; row < h; ++row) {
    Canvas->Brush()->SetColor(TColor(RGB(mix(GetRValue(a), GetRValue(b), row), mix(GetGValue(a), GetGValue(b), row),
                                         mix(GetBValue(a), GetBValue(b), row))));
    Canvas->FillRect(Rect(R.Left, R.Top + row, R.Right, R.Top + row + 1));
  }
}

void TControl::DoStartDock(TDragDockObject* DragObject) {
  if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, Integer X, Integer Y) {
  if (OnEndDock) OnEndDock(this, Target, X, Y);
}

namespace {
TControl* GDragControl = nullptr;
}

// The control the running drag was last moved over: it is told dsDragLeave when the drag moves
// on to another control or ends without a drop on it (it may be freed meanwhile: its handle
// tells).
namespace {
TControl* GDragOverControl = nullptr;
THandle32 GDragOverHandle = 0;
}

void NoteDragTarget(TControl* Target) {
  GDragOverControl = Target;
  GDragOverHandle = Target ? Target->Handle() : 0;
}

void LeaveDragTarget(TObject* Source, TControl* Next) {
  TControl* last = GDragOverControl;
  if (!last || last == Next) return;
  GDragOverControl = nullptr;
  if (TObject::FromHandle(GDragOverHandle) != last || last->IsDestroying()) return;
  bool accept = false;
  last->DragOver(Source, 0, 0, dsDragLeave, accept);
}
// The screen position of the last mouse event (drops happen where the button went up).
TPoint GLastMousePos;

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  if (FDragKind == dkDock) {
    BeginDockDrag(this, GLastMousePos);
    return;
  }
  TObject* obj = nullptr;
  DoStartDrag(obj);
  GDragControl = this;
  SetMouseCapture(true);
}

void TControl::EndDrag(bool Drop) {
  if (GDragControl != this) return;
  GDragControl = nullptr;
  SetMouseCapture(false);
  SetCursor(FCursor);
  TPoint p = GLastMousePos;
  TControl* target = Drop ? FindDragTarget(p, false) : nullptr;
  if (target) {
    TPoint c = target->ScreenToClient(p);
    bool accept = false;
    LeaveDragTarget(this, target);
    target->DragOver(this, c.X, c.Y, dsDragMove, accept);
    if (accept) {
      NoteDragTarget(nullptr);
      target->DragDrop(this, c.X, c.Y);
      DoEndDrag(target, c.X, c.Y);
      return;
    }
  }
  LeaveDragTarget(this, nullptr);
  DoEndDrag(nullptr, 0, 0);
}

bool TControl::Dragging() const { return GDragControl == this; }

// ---------------------------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------------------------


TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  FDestroying = true;
  // Child controls go first (their widgets live inside ours).
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    c->Free();
  }
  delete FDockManager;
  FDockManager = nullptr;
}

TControl* TWinControl::Controls(Integer Index) const {
  if (Index < 0 || Index >= ControlCount()) ListIndexError(Index);
  return FControls[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (auto* w = ObjectAs<TWinControl>(AControl))
    if (w->ContainsControl(this)) throw EInvalidOperation("A control cannot be its own parent's parent");
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* wc = ObjectAs<TWinControl>(AControl)) FTabList.push_back(wc);
  // A control placed for the first time takes its font (the parent's when it follows it) and
  // colours before its widget joins the parent's.
  const bool firstAppearance = AControl->FBridge && AControl->FBridge->AppearancePending;
  QWidget* cw = WidgetOf(AControl);
  QWidget* container = ContainerOf(this);
  const bool joins = cw && container && !AControl->Bridge()->GeometryManaged;
  if (firstAppearance) {
    if (joins && !cw->parentWidget()) AControl->FBridge->JoiningParent = container;
    if (AControl->FParentFont) AControl->CMParentFontChanged();
    else AControl->UpdateWidgetAppearance();
    if (AControl->FBridge) AControl->FBridge->JoiningParent = nullptr;
  }
  if (joins) {
    bool wasWindow = cw->isWindow();
    cw->setParent(container);
    (void)wasWindow;
    AControl->UpdateWidgetGeometry();
    // A visible control placed on a parent that is not on the screen yet is shown with it: the
    // toolkit shows the children that were not hidden when it shows their parent. Polishing
    // each new widget then runs in one pass over the form instead of between the controls'
    // constructions.
    const bool shownWithParent = AControl->FVisible && !container->isVisible() && !cw->isHidden();
    if (!shownWithParent) cw->setVisible(AControl->FVisible);
  }
  // A control moved here: one following its new parent's font takes it; one with its own font
  // gives it back to a widget that inherited the new parent's.
  if (!firstAppearance) {
    if (AControl->FParentFont) AControl->CMParentFontChanged();
    else KeepOwnFont(AControl);
  }
  if (AControl->FParentColor) AControl->CMParentColorChanged();
  if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
  AControl->UpdateAnchorRules();
  if (AControl->FAlign != alNone) Realign();
  ControlListChanged(AControl, true);
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  FControls.erase(it);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
  AControl->FParent = nullptr;
  if (TCustomForm* f = ::GetParentForm(this)) {
    if (f->FActiveControl && (f->FActiveControl == AControl ||
                              (ObjectAs<TWinControl>(AControl) &&
                               static_cast<TWinControl*>(AControl)->ContainsControl(f->FActiveControl))))
      f->FActiveControl = nullptr;
  }
  QWidget* cw = WidgetOf(AControl);
  if (cw && !AControl->IsDestroying()) {
    cw->hide();
    cw->setParent(nullptr);
    // A widget that inherited its font keeps showing the control's.
    KeepOwnFont(AControl);
  }
  if (AControl->FAlign != alNone && !FDestroying) Realign();
  ControlListChanged(AControl, false);
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllLevels) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) continue;
    if (Pos.X >= c->Left() && Pos.X < c->Left() + c->Width() && Pos.Y >= c->Top() &&
        Pos.Y < c->Top() + c->Height()) {
      if (AllLevels)
        if (auto* wc = ObjectAs<TWinControl>(c)) {
          TControl* inner = wc->ControlAtPos(Point(Pos.X - c->Left(), Pos.Y - c->Top()), AllowDisabled, true);
          if (inner) return inner;
        }
      return c;
    }
  }
  return nullptr;
}

void TWinControl::EnableAlign() {
  if (--FAlignLevel <= 0) {
    FAlignLevel = 0;
    Realign();
  }
}

void TWinControl::AdjustClientRect(TRect& R) const {
  R.Left += FPadding.Left + FBorderWidth;
  R.Top += FPadding.Top + FBorderWidth;
  R.Right -= FPadding.Right + FBorderWidth;
  R.Bottom -= FPadding.Bottom + FBorderWidth;
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || FDestroying) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  AlignControls(nullptr, r);
  if (FDockManager) FDockManager->ResetBounds(false);
}

void TWinControl::AlignControls(TControl* AControl, TRect& R) {
  // Anchored controls keep their distances to the edges.
  TRect client = ClientRect();
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (c->FAlign == alNone && !(c->FAnchors == AnchorsTopLeft)) {
      c->DoAnchorResize(client.Width(), client.Height());
    }
  }
  auto doAlign = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->FAlign == align && c->FVisible) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
      switch (align) {
        case alTop: return a->FTop < b->FTop;
        case alBottom: return a->FTop + a->FHeight > b->FTop + b->FHeight;
        case alLeft: return a->FLeft < b->FLeft;
        case alRight: return a->FLeft + a->FWidth > b->FLeft + b->FWidth;
        default: return false;
      }
    });
    for (TControl* c : list) {
      Integer l = R.Left, t = R.Top, w = R.Width(), h = R.Height();
      switch (align) {
        case alTop: h = c->FHeight; R.Top += h; break;
        case alBottom: h = c->FHeight; t = R.Bottom - h; R.Bottom -= h; break;
        case alLeft: w = c->FWidth; R.Left += w; break;
        case alRight: w = c->FWidth; l = R.Right - w; R.Right -= w; break;
        case alClient: break;
        default: break;
      }
      c->FAligning = true;
      try {
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
      } catch (...) {
        c->FAligning = false;
        throw;
      }
      c->FAligning = false;
      // A constraint may have refused the size: the rest takes what is left.
      if (align == alTop) R.Top = t + c->FHeight;
      if (align == alBottom) R.Bottom = t;
      if (align == alLeft) R.Left = l + c->FWidth;
      if (align == alRight) R.Right = l;
    }
  };
  doAlign(alTop);
  doAlign(alBottom);
  doAlign(alLeft);
  doAlign(alRight);
  doAlign(alClient);
}

void TWinControl::SetBorderWidth(Integer V) {
  FBorderWidth = V;
  Realign();
}

void TWinControl::SetPadding(const TRect& V) {
  FPadding = V;
  Realign();
}

void TWinControl::UpdateWidgetGeometry() { TControl::UpdateWidgetGeometry(); }

void TWinControl::WMSize() {
  if (FBridge && FBridge->PaintTarget) {
    FBridge->LayoutScrollBars();
    FBridge->ResizeBuffer();
  }
  Realign();
  Resize();
}

bool TWinControl::CanFocus() const {
  if (!FBridge || !FBridge->Widget) return false;
  // On a shown window, a control on a page that is not shown cannot take the focus.
  if (QWidget* win = FBridge->Widget->window(); win && win->isVisible() && win != FBridge->Widget &&
                                                 !FBridge->Widget->isVisible())
    return false;
  for (const TControl* c = this; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (ObjectAs<TCustomForm>(const_cast<TControl*>(c))) return true;
  }
  return false;
}

bool TWinControl::Focused() const {
  if (!FBridge || !FBridge->Widget) return false;
  QWidget* f = QApplication::focusWidget();
  return f && (f == FBridge->Widget || FBridge->Widget->focusProxy() == f ||
               (f->parentWidget() == FBridge->Widget && FBridge->Widget->focusProxy() == nullptr &&
                ControlOfWidget(f) == this));
}

void TWinControl::SetFocus() {
  TCustomForm* form = ::GetParentForm(this);
  if (form && form != this) {
    form->SetActiveControl(this);
    return;
  }
  if (FBridge && FBridge->Widget) FBridge->Widget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetInputMethodEnabled(bool V) {
  FInputMethodEnabled = V;
  if (!FBridge) return;
  for (QWidget* w : {static_cast<QWidget*>(FBridge->Widget.data()), FBridge->PaintTarget})
    if (w) w->setAttribute(Qt::WA_InputMethodEnabled, V);
}

void TWinControl::SetImeMode(TImeMode V) {
  FImeMode = V;
  if (V == imDisable) SetInputMethodEnabled(false);
  if (V == imDontCare || !FBridge) return;
  const Qt::InputMethodHints hints =
      V == imClose ? Qt::InputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText) : Qt::InputMethodHints(Qt::ImhNone);
  for (QWidget* w : {static_cast<QWidget*>(FBridge->Widget.data()), FBridge->PaintTarget})
    if (w) w->setInputMethodHints(hints);
}

void TWinControl::SetTabStop(bool V) {
  FTabStop = V;
  if (FBridge && FBridge->Widget && !FBridge->CustomPaint)
    FBridge->Widget->setFocusPolicy(V ? (FocusedByClick() ? Qt::StrongFocus : Qt::TabFocus) : Qt::ClickFocus);
  else if (FBridge && FBridge->Widget)
    FBridge->Widget->setFocusPolicy(V ? (FocusedByClick() ? Qt::StrongFocus : Qt::TabFocus) : Qt::NoFocus);
}

Integer TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<Integer>(it - l.begin());
}

void TWinControl::SetTabOrder(Integer V) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  if (V < 0) V = 0;
  if (V > static_cast<Integer>(l.size())) V = static_cast<Integer>(l.size());
  l.insert(l.begin() + V, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  Integer n = static_cast<Integer>(list.size());
  Integer start = -1;
  for (Integer i = 0; i < n; ++i)
    if (list[i] == CurControl) start = i;
  if (start < 0) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    if (c == CurControl) break;
    if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectFirst() {
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  if (c) c->SetFocus();
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (c) c->SetFocus();
}

void TWinControl::InvalidateRect(const TRect* R) {
  if (!FBridge) return;
  if (R) {
    QRect q(R->Left, R->Top, R->Width(), R->Height());
    FBridge->InvalidateClient(&q);
  } else {
    FBridge->InvalidateClient(nullptr);
  }
}

void TWinControl::ScrollWindow(Integer DX, Integer DY, const TRect* Clip) {
  if (!FBridge) return;
  if (!FBridge->PaintTarget) {
    if (FBridge->Widget) FBridge->Widget->scroll(DX, DY);
    return;
  }
  if (FBridge->VisiblePartOnly) {
    // The buffer holds only what shows: the scrolled area is painted again.
    QRect client = FBridge->ClientQRect();
    QRect clip = Clip ? QRect(Clip->Left, Clip->Top, Clip->Width(), Clip->Height()).intersected(client) : client;
    if (clip.isEmpty()) return;
    FBridge->Invalid += clip;
    SafeCall(this, [&] {
      if (auto* cc = ObjectAs<TCustomControl>(this)) cc->WMScrolled(DX, DY);
    });
    FBridge->PaintTarget->update(clip);
    return;
  }
  FBridge->EnsureBuffer();
  QRect client = FBridge->ClientQRect();
  QRect clip = Clip ? QRect(Clip->Left, Clip->Top, Clip->Width(), Clip->Height()).intersected(client) : client;
  if (clip.isEmpty()) return;
  if (FBridge->Canvas) FBridge->Canvas->Close();
  // Pixels still waiting for Paint move with the scroll.
  QRegion pendingInClip = FBridge->Invalid.intersected(clip);
  FBridge->Invalid -= pendingInClip;
  FBridge->Invalid += pendingInClip.translated(DX, DY).intersected(clip);
  QImage copy = FBridge->Buffer.copy(clip);
  {
    QPainter p(&FBridge->Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRect(clip);
    p.drawImage(clip.topLeft() + QPoint(DX, DY), copy);
  }
  QRegion uncovered = QRegion(clip) - QRegion(clip.translated(DX, DY));
  FBridge->Invalid += uncovered;
  SafeCall(this, [&] {
    if (auto* cc = ObjectAs<TCustomControl>(this)) cc->WMScrolled(DX, DY);
  });
  FBridge->PaintTarget->update(clip);
}

void TWinControl::PostCall(std::function<void()> Call) {
  THandle32 h = Handle();
  QTimer::singleShot(0, qApp, [h, Call = std::move(Call)] {
    TObject* o = TObject::FromHandle(h);
    if (!o) return;
    SafeCall(o, Call);
  });
}

void TControl::PaintTo(TCanvas* Canvas, Integer X, Integer Y) {
  if (!Canvas || !FBridge || !FBridge->Widget) return;
  QWidget* w = FBridge->Widget;
  if (w->size() != QSize(FWidth, FHeight)) w->resize(FWidth, FHeight);
  w->ensurePolished();
  // The widget renders into an image first, so every kind of canvas (a painter, a printer,
  // the recording canvas) receives it as an ordinary picture.
  QImage img(std::max(FWidth, 1), std::max(FHeight, 1), QImage::Format_ARGB32);
  img.fill(ToQColor(FColor));
  w->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(bmp.ScanLine(y), img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
  Canvas->Draw(X, Y, &bmp);
}

TQtKey QtKeyOf(Word Key, TShiftState Shift) {
  Qt::KeyboardModifiers mods = QtModifiers(Shift);
  int qk = VKToQtKey(Key);
  QString text;
  if (Key >= 'A' && Key <= 'Z' && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
    text = QString(QChar(Shift.Contains(ssShift) ? Key : Key + 32));
  else if (Key >= 'A' && Key <= 'Z' && Shift.Contains(ssCtrl))
    text = QString(QChar(Key - 'A' + 1));
  else if (Key >= '0' && Key <= '9') text = QString(QChar(Key));
  else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) { text = QString(QChar('0' + Key - VK_NUMPAD0)); mods |= Qt::KeypadModifier; }
  else if (Key == VK_RETURN) text = "\r";
  else if (Key == VK_ESCAPE) text = QString(QChar(27));
  else if (Key == VK_BACK) text = "\b";
  else if (Key == VK_TAB) text = "\t";
  else if (Key == VK_SPACE) text = " ";
  if (Key == VK_TAB && Shift.Contains(ssShift)) qk = Qt::Key_Backtab;
  return {qk, mods, text};
}

void TWinControl::SendKey(Word Key, TShiftState Shift) {
  QWidget* w = WidgetOf(this);
  if (!w) return;
  if (w->focusProxy()) w = w->focusProxy();
  const auto [qk, mods, text] = QtKeyOf(Key, Shift);
  QKeyEvent down(QEvent::KeyPress, qk, mods, text);
  QCoreApplication::sendEvent(w, &down);
  if (TObject::FromHandle(Handle()) != this) return;
  QKeyEvent up(QEvent::KeyRelease, qk, mods, text);
  QCoreApplication::sendEvent(w, &up);
}

bool ScrollCodeOfSliderAction(int action, TScrollCode& code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; return true;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; return true;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; return true;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; return true;
    case QAbstractSlider::SliderToMinimum: code = scTop; return true;
    case QAbstractSlider::SliderToMaximum: code = scBottom; return true;
    case QAbstractSlider::SliderMove: code = scTrack; return true;
    default: return false;
  }
}

namespace {
QScrollBar* EnsureBar(TWidgetBridge* b, Integer bar, TWinControl* owner) {
  if (!b || !b->PaintTarget || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  if (!b->Bars[bar]) {
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, b->PaintTarget);
    sb->setFocusPolicy(Qt::NoFocus);
    sb->hide();
    b->Bars[bar] = sb;
    THandle32 h = owner->Handle();
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [b, bar, sb, h](int action) {
      auto* c = TObject::FromHandleAs<TWinControl>(h);
      if (!c || b->SettingBar) return;
      TScrollCode code;
      if (!ScrollCodeOfSliderAction(action, code)) return;
      int pos = sb->sliderPosition();
      b->BarInfo[bar].TrackPos = pos;
      // The control decides the position: put the bar back until it sets one.
      b->SettingBar = true;
      sb->setSliderPosition(b->BarInfo[bar].Pos);
      b->SettingBar = false;
      SafeCall(c, [&] {
        if (bar == SB_HORZ) c->WMHScroll(code, pos);
        else c->WMVScroll(code, pos);
      });
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [b, bar, sb, h] {
      auto* c = TObject::FromHandleAs<TWinControl>(h);
      if (!c) return;
      int pos = b->BarInfo[bar].TrackPos;
      SafeCall(c, [&] {
        if (bar == SB_HORZ) { c->WMHScroll(scPosition, pos); c->WMHScroll(scEndScroll, pos); }
        else { c->WMVScroll(scPosition, pos); c->WMVScroll(scEndScroll, pos); }
      });
      (void)sb;
    });
  }
  return b->Bars[bar];
}
}  // namespace

void TWinControl::SetScrollInfo(Integer Bar, const TScrollInfo& Info, bool DisableNoScroll, bool Redraw) {
  if (Bar == SB_BOTH) {
    SetScrollInfo(SB_HORZ, Info, DisableNoScroll, Redraw);
    SetScrollInfo(SB_VERT, Info, DisableNoScroll, Redraw);
    return;
  }
  QScrollBar* sb = EnsureBar(FBridge, Bar, this);
  if (!sb) return;
  TScrollInfo& bi = FBridge->BarInfo[Bar];
  Integer page = std::max(0, Info.Page);
  bi.Min = Info.Min;
  bi.Max = Info.Max;
  bi.Page = page;
  // The platform's rule: the position runs from Min to Max - Page + 1.
  Integer maxPos = page > 0 ? std::max(Info.Min, Info.Max - page + 1) : Info.Max;
  bi.Pos = std::clamp(Info.Pos, Info.Min, std::max(Info.Min, maxPos));
  bi.TrackPos = bi.Pos;
  FBridge->BarDisableNoScroll[Bar] = DisableNoScroll;
  bool needed = Info.Max > Info.Min && (page == 0 || page <= Info.Max - Info.Min);
  FBridge->SettingBar = true;
  sb->setRange(bi.Min, std::max(bi.Min, maxPos));
  sb->setPageStep(std::max(1, page));
  sb->setSingleStep(1);
  sb->setValue(bi.Pos);
  FBridge->SettingBar = false;
  bool show = needed || DisableNoScroll;
  sb->setEnabled(needed && Enabled());
  if (show != FBridge->BarShown[Bar]) {
    FBridge->BarShown[Bar] = show;
    FBridge->LayoutScrollBars();
    FBridge->ResizeBuffer();
    if (!FAligning) SafeCall(this, [&] { WMSize(); });
  }
}

TScrollInfo TWinControl::GetScrollInfo(Integer Bar) const {
  if (!FBridge || (Bar != SB_HORZ && Bar != SB_VERT)) return {};
  return FBridge->BarInfo[Bar];
}

void TWinControl::ShowScrollBar(Integer Bar, bool Show) {
  if (Bar == SB_BOTH) {
    ShowScrollBar(SB_HORZ, Show);
    ShowScrollBar(SB_VERT, Show);
    return;
  }
  QScrollBar* sb = EnsureBar(FBridge, Bar, this);
  if (!sb || FBridge->BarShown[Bar] == Show) return;
  FBridge->BarShown[Bar] = Show;
  FBridge->LayoutScrollBars();
  FBridge->ResizeBuffer();
  SafeCall(this, [&] { WMSize(); });
}

void TWinControl::EnableScrollBar(Integer Bar, bool Enable) {
  if (Bar == SB_BOTH) {
    EnableScrollBar(SB_HORZ, Enable);
    EnableScrollBar(SB_VERT, Enable);
    return;
  }
  QScrollBar* sb = EnsureBar(FBridge, Bar, this);
  if (sb) sb->setEnabled(Enable);
}

bool TWinControl::ScrollBarVisible(Integer Bar) const {
  return FBridge && (Bar == SB_HORZ || Bar == SB_VERT) && FBridge->BarShown[Bar];
}

void TWinControl::SetWindowRegion(const TRegion* Region) {
  QWidget* w = WidgetOf(this);
  if (!w) return;
  if (Region) w->setMask(ToQRegion(*Region));
  else w->clearMask();
}

void TWinControl::SetTimer(Integer Id, Integer Interval) {
  if (!FBridge) return;
  KillTimer(Id);
  FBridge->Timers[Id] = FBridge->startTimer(std::max(1, Interval));
}

void TWinControl::KillTimer(Integer Id) {
  if (!FBridge) return;
  auto it = FBridge->Timers.find(Id);
  if (it == FBridge->Timers.end()) return;
  FBridge->killTimer(it->second);
  FBridge->Timers.erase(it);
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::WMSetFocus() {
  if (GFocusChangedHook) GFocusChangedHook(this);
}

void TWinControl::WMKillFocus() {}

void TWinControl::WMHScroll(TScrollCode, Integer) {}
void TWinControl::WMVScroll(TScrollCode, Integer) {}

Integer TWinControl::WMGetDlgCode() { return 0; }

bool TWinControl::CMDialogKey(Word Key, TShiftState Shift) {
  // Broadcast to the children (buttons answer Enter and Esc).
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* w = ObjectAs<TWinControl>(c);
    if (w && w->Visible() && w->Enabled() && w->CMDialogKey(Key, Shift)) return true;
  }
  return false;
}

bool TWinControl::CMChildKey(Word& Key, TShiftState Shift, TWinControl* Sender) {
  return FParent ? FParent->CMChildKey(Key, Shift, Sender) : false;
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl, TCustomControl
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TGraphicControl, TControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  EnsureQtApplication();
  auto* w = new TPaintWidget(nullptr);
  w->setFocusPolicy(Qt::NoFocus);
  TControlAccess::Attach(this, w, true);
  w->Bridge = FBridge;
  FBridge->Opaque = false;
  // Not WA_TranslucentBackground: a child widget shows its parent where it paints nothing
  // anyway, and once it lies in a native child window (a docked tool window brings those
  // along) that attribute asks for a window with an alpha channel, which an X server without
  // a compositor shows black.
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() const { return FBridge ? FBridge->Canvas.get() : nullptr; }

FENWIC_IMPLEMENT_CREATABLE(TCustomControl, TWinControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* w = new TPaintWidget(nullptr);
  w->setFocusPolicy(Qt::NoFocus);
  TControlAccess::Attach(this, w, true);
  w->Bridge = FBridge;
  w->setAttribute(Qt::WA_OpaquePaintEvent, true);
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() const { return FBridge ? FBridge->Canvas.get() : nullptr; }

void TCustomControl::SetNonClientMargins(const TRect& M) {
  FNCMargins = M;
  if (!FBridge || !FBridge->Widget) return;
  auto* outer = static_cast<TPaintWidget*>(FBridge->Widget.data());
  if (FBridge->PaintTarget == outer && !(M == TRect{})) {
    // The client area moves into an inner widget; the outer one paints the frame.
    auto* inner = new TPaintWidget(FBridge, outer);
    inner->setAttribute(Qt::WA_OpaquePaintEvent, true);
    inner->setMouseTracking(true);
    for (QScrollBar* b : FBridge->Bars)
      if (b) b->setParent(inner);
    if (FBridge->Canvas) FBridge->Canvas->Close();
    FBridge->PaintTarget = inner;
    FBridge->Container = inner;
    FBridge->InstallOn(inner);
    inner->setFocusPolicy(Qt::NoFocus);
    outer->setFocusProxy(nullptr);
    inner->show();
    for (TControl* c : FControls)
      if (QWidget* w = WidgetOf(c)) w->setParent(inner), w->setVisible(c->Visible());
  }
  UpdateWidgetGeometry();
  FBridge->LayoutScrollBars();
  FBridge->ResizeBuffer();
  Invalidate();
  if (outer) outer->update();
  WMSize();
}

void TCustomControl::UpdateWidgetGeometry() {
  TWinControl::UpdateWidgetGeometry();
  if (FBridge && FBridge->PaintTarget && FBridge->PaintTarget != FBridge->Widget.data()) {
    FBridge->PaintTarget->setGeometry(FNCMargins.Left, FNCMargins.Top,
                                      std::max(0, FWidth - FNCMargins.Left - FNCMargins.Right),
                                      std::max(0, FHeight - FNCMargins.Top - FNCMargins.Bottom));
  }
}

TPoint TCustomControl::ClientOrigin() const { return TControl::ClientOrigin(); }

bool TCustomControl::PartialBackBuffer() const { return FBridge && FBridge->VisiblePartOnly; }

TRect TCustomControl::BackBufferRect() const {
  if (!FBridge || FBridge->Buffer.isNull()) return TRect{};
  const QRect r = FBridge->VisiblePartOnly ? FBridge->BufferRect : QRect(QPoint(0, 0), FBridge->Buffer.size());
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TCustomControl::SetPartialBackBuffer(bool Value) {
  if (!FBridge || !FBridge->PaintTarget || FBridge->VisiblePartOnly == Value) return;
  if (FBridge->Canvas) FBridge->Canvas->Close();
  FBridge->VisiblePartOnly = Value;
  FBridge->Buffer = QImage();
  FBridge->BufferRect = QRect();
  // The canvas's origin served the partial buffer; a full one starts at the client's origin.
  if (!Value && FBridge->Canvas) FBridge->Canvas->SetViewportOrg(0, 0);
  FBridge->Invalid = QRegion(FBridge->ClientQRect());
  FBridge->PaintTarget->update();
}

TRect TCustomControl::ClientRect() const {
  TRect r = Rect(0, 0, FWidth - FNCMargins.Left - FNCMargins.Right, FHeight - FNCMargins.Top - FNCMargins.Bottom);
  if (FBridge) {
    if (FBridge->BarShown[SB_VERT] && FBridge->Bars[SB_VERT]) r.Right -= FBridge->Bars[SB_VERT]->sizeHint().width();
    if (FBridge->BarShown[SB_HORZ] && FBridge->Bars[SB_HORZ]) r.Bottom -= FBridge->Bars[SB_HORZ]->sizeHint().height();
  }
  r.Right = std::max(0, r.Right);
  r.Bottom = std::max(0, r.Bottom);
  return r;
}

bool TCustomControl::WMEraseBkgnd(TCanvas* Canvas, const TRect& R) {
  Canvas->Brush()->SetColor(FColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(R);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------------------------

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  EnsureQtApplication();
  QWidget* w = QApplication::widgetAt(QPoint(Pos.X, Pos.Y));
  TControl* c = w ? ControlOfWidget(w) : nullptr;
  if (c && !AllowDisabled && !c->Enabled()) return nullptr;
  return c;
}

TWinControl* FindControlWithFocus() {
  EnsureQtApplication();
  QWidget* f = QApplication::focusWidget();
  return f ? ObjectAs<TWinControl>(ControlOfWidget(f)) : nullptr;
}

TPoint Mouse_CursorPos() {
  EnsureQtApplication();
  QPoint p = QCursor::pos();
  return Point(p.x(), p.y());
}

void Mouse_SetCursorPos(const TPoint& P) {
  EnsureQtApplication();
  QCursor::setPos(P.X, P.Y);
}
