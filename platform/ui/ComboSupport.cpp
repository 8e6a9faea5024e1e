// Hooks over the toolkit's combo box for custom-looking combos, and the font families of the
// screen with their type flags.
#include "platform/ui/ComboSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "platform/graphics/QtCanvas_p.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIQt_p.h"

// Lets a control drive a Qt combo box from outside through callbacks, free functions and an item
// delegate, without subclassing QComboBox. One event filter per combo turns paint, mouse,
// placement, focus and list events into hook calls; the free functions find the widget again on
// each call and do nothing, or return an empty result, when there is none. The delegate and the
// font-change handler keep the combo's handle instead of a pointer and look it up each time they
// run.
void EnumScreenFontFamilies(const std::function<void(const String& Name, Integer FontType)>& Proc) {
  EnsureQtApplication();
  for (const QString& f : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(f)) continue;
    // Each family gets one of two flags: smoothly scalable ones count as TrueType, the rest as
    // raster.
    const Integer type = QFontDatabase::isSmoothlyScalable(f) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    Proc(FromQ(f), type);
  }
}

namespace {

// Null when the control's widget is not a QComboBox, so callers test the result first.
QComboBox* ComboWidget(const TCustomComboBox* c) { return qobject_cast<QComboBox*>(WidgetOf(c)); }

// Watches the combo's widget, its edit and its list window and calls the hooks.
class TComboHookFilter : public QObject {
 public:
  TComboHookFilter(QComboBox* Box, TComboBoxHooks AHooks) : QObject(Box), Hooks(std::move(AHooks)), FWidget(Box) {
    Box->installEventFilter(this);
    if (Box->lineEdit()) Box->lineEdit()->installEventFilter(this);
    // The list's window is made on first use of the view.
    if (QAbstractItemView* v = Box->view()) {
      FList = v->window();
      // A view that shares the combo's own window has no separate list, so FList stays null and
      // the list branch never matches.
      if (FList && FList != Box->window()) FList->installEventFilter(this);
      else FList = nullptr;
    }
    // Hooks is read when the signal fires, so hooks swapped in later take effect without a new
    // connection.
    QObject::connect(Box, &QComboBox::highlighted, this, [this](int i) {
      if (Hooks.Highlighted) Call([&] { Hooks.Highlighted(i); });
    });
  }
  TComboBoxHooks Hooks;

  bool eventFilter(QObject* Obj, QEvent* E) override {
    // Nothing while the combo box is being destroyed (it is then no combo box any more).
    QComboBox* box = qobject_cast<QComboBox*>(FWidget.data());
    if (!box) return false;
    if (Obj == box) {
      switch (E->type()) {
        case QEvent::Paint:
          if (FInPaint || !Hooks.PaintOver) return false;
          FInPaint = true;
          // Calling event() directly bypasses event filters and lets the box paint itself first,
          // so the hook draws on top. Returning true afterwards keeps Qt from delivering the same
          // paint event again.
          static_cast<QObject*>(box)->event(E);
          FInPaint = false;
          PaintOver(box);
          return true;
        case QEvent::Enter:
          if (Hooks.MouseEnter) Call(Hooks.MouseEnter);
          return false;
        case QEvent::Leave:
          if (Hooks.MouseLeave) Call(Hooks.MouseLeave);
          return false;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
          if (FInPlace) return false;
          FInPlace = true;
          // The box handles the event before Placed runs, so the hook sees the new geometry.
          // FInPlace lets move, resize and show events raised during that handling pass through
          // without further Placed calls.
          static_cast<QObject*>(box)->event(E);
          FInPlace = false;
          if (Hooks.Placed) Call(Hooks.Placed);
          return true;
        default:
          return false;
      }
    }
    if (box->lineEdit() && Obj == box->lineEdit()) {
      if (E->type() == QEvent::FocusIn || E->type() == QEvent::FocusOut) {
        const bool in = E->type() == QEvent::FocusIn;
        if (Hooks.EditFocus) Call([&] { Hooks.EditFocus(in); });
        // The focus event went to the edit, so the box itself is asked to repaint, with or without
        // a hook.
        box->update();
      }
      return false;
    }
    if (Obj == FList) {
      if (E->type() == QEvent::Show) {
        // Placement comes before ListShown(true), so that hook finds the list at its final bounds.
        PlaceList(box);
        if (Hooks.ListShown) Call([&] { Hooks.ListShown(true); });
      } else if (E->type() == QEvent::Hide) {
        if (Hooks.ListShown) Call([&] { Hooks.ListShown(false); });
        box->update();
      }
    }
    return false;
  }

 private:
  // Looks up the control at each call; if the widget no longer has one, the hook is skipped.
  void Call(const std::function<void()>& F) {
    TControl* c = ControlOfWidget(FWidget.data());
    if (c) SafeCall(c, F);
  }
  void PaintOver(QWidget* W) {
    QPainter p(W);
    TCanvas canvas;
    canvas.SetDevice(CreatePainterDevice(&p, ScreenPixelsPerInch, ScreenPixelsPerInch, {W->width(), W->height()}));
    Call([&] { Hooks.PaintOver(&canvas); });
    canvas.ReleaseDevice();
  }
  void PlaceList(QComboBox* Box) {
    if (!Hooks.PlaceList || !FList) return;
    Integer w = FList->width(), h = FList->height();
    const QPoint origin = Box->mapToGlobal(QPoint(0, 0));
    // Both values are screen coordinates: a list that starts above the combo's top has opened
    // upwards.
    bool up = FList->geometry().top() < origin.y();
    Call([&] { Hooks.PlaceList(w, h, up); });
    w = std::max<Integer>(1, w);
    h = std::max<Integer>(1, h);
    // The list touches the combo's edge on the chosen side. With the combo's top at 300, its
    // height 24 and a list 100 high, top is 200 when opening up and 324 when opening down.
    const int top = up ? origin.y() - h : origin.y() + Box->height();
    FList->setGeometry(origin.x(), top, w, h);
  }
  QPointer<QWidget> FWidget;
  QWidget* FList = nullptr;
  bool FInPaint = false;
  bool FInPlace = false;
};

}  // namespace

void InstallComboBoxHooks(TCustomComboBox* Combo, TComboBoxHooks Hooks) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb) return;
  // A second install replaces the whole hook set in the existing filter, so filters don't pile up
  // and events aren't reported twice. dynamic_cast is needed because the filter class has no
  // Q_OBJECT macro.
  for (QObject* child : cb->children())
    if (auto* old = dynamic_cast<TComboHookFilter*>(child)) {
      old->Hooks = std::move(Hooks);
      return;
    }
  // The combo box is the filter's parent and deletes it.
  new TComboHookFilter(cb, std::move(Hooks));
}

TRect ComboEditRect(const TCustomComboBox* Combo) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb || !cb->lineEdit()) return Rect(0, 0, 0, 0);
  const QRect r = cb->lineEdit()->geometry();
  // Right and bottom are exclusive, while QRect::right() is one less: left 3 and width 100 give
  // 103, not 102.
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void SetComboEditRect(TCustomComboBox* Combo, const TRect& R) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb || !cb->lineEdit()) return;
  cb->lineEdit()->setGeometry(R.Left, R.Top, std::max<Integer>(0, R.Width()), std::max<Integer>(0, R.Height()));
}

void SetComboEditReadOnly(TCustomComboBox* Combo, bool ReadOnly) {
  QComboBox* cb = ComboWidget(Combo);
  if (cb && cb->lineEdit()) cb->lineEdit()->setReadOnly(ReadOnly);
}

bool ComboEditReadOnly(const TCustomComboBox* Combo) {
  QComboBox* cb = ComboWidget(Combo);
  return cb && cb->lineEdit() && cb->lineEdit()->isReadOnly();
}

bool ComboEditFocused(const TCustomComboBox* Combo) {
  QComboBox* cb = ComboWidget(Combo);
  return cb && cb->lineEdit() && cb->lineEdit()->hasFocus();
}

TRect ComboListBounds(const TCustomComboBox* Combo) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb || !cb->view() || !cb->view()->isVisible()) return Rect(0, 0, 0, 0);
  // These are screen coordinates, unlike ComboEditRect, which is relative to the combo.
  const QRect r = cb->view()->window()->geometry();
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void SetComboListIndex(TCustomComboBox* Combo, Integer Index) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb || !cb->view() || Index < 0 || Index >= cb->count()) return;
  // Moves only the current row in the list; the combo's own selected index stays as it was.
  cb->view()->setCurrentIndex(cb->model()->index(Index, cb->modelColumn()));
}

void RenderComboBox(TCustomComboBox* Combo, TBitmap* Bitmap) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb || !Bitmap) return;
  QImage img(cb->size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the widget leaves unpainted comes out white.
  img.fill(Qt::white);
  cb->render(&img);
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      Bitmap->Canvas()->SetPixel(x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
    }
}

namespace {
class TComboDrawDelegate : public QStyledItemDelegate {
 public:
  TComboDrawDelegate(QObject* Parent, THandle32 H) : QStyledItemDelegate(Parent), FHandle(H) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(FHandle));
    if (!c) return;
    TOwnerDrawState state;
    if (opt.state & QStyle::State_Selected) state.Include(odSelected);
    if (opt.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(opt.state & QStyle::State_Enabled)) state.Include(odDisabled);
    p->save();
    // Handlers draw from (0, 0): an item at (0, 40) sized 120 by 20 gets the rectangle 0, 0, 120,
    // 20. The save and restore pair keeps this shift from reaching the next item.
    p->translate(opt.rect.topLeft());
    TCanvas* canvas = c->Canvas();
    canvas->SetDevice(CreatePainterDevice(p, ScreenPixelsPerInch, ScreenPixelsPerInch,
                                          {opt.rect.width(), opt.rect.height()}));
    const TRect r = Rect(0, 0, opt.rect.width(), opt.rect.height());
    const int row = index.row();
    SafeCall(c, [&] {
      // An assigned OnDrawItem replaces DrawItem; they never both run for one item.
      if (c->OnDrawItem) c->OnDrawItem(c, row, r, state);
      else c->DrawItem(row, r, state);
    });
    // The device wraps the view's painter, which is only lent for this call, so the canvas must
    // let go of it here.
    canvas->ReleaseDevice();
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(opt, index);
    auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(FHandle));
    // The width stays the style's; only the height comes from the combo, at least 1, or 16 when
    // the handle finds no combo.
    s.setHeight(c ? std::max<Integer>(1, c->ItemHeight()) : 16);
    return s;
  }

 private:
  THandle32 FHandle;
};
}  // namespace

void SetComboOwnerDrawList(TCustomComboBox* Combo) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb) return;
  cb->setItemDelegate(new TComboDrawDelegate(cb, Combo->Handle()));
}

void OnSystemFontsChanged(TCustomComboBox* Combo, std::function<void()> Changed) {
  QComboBox* cb = ComboWidget(Combo);
  if (!cb) return;
  const THandle32 h = Combo->Handle();
  // With cb as context, the connection ends when the widget is destroyed. Each call adds another
  // connection, so calling twice runs both callbacks.
  QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, cb, [h, Changed = std::move(Changed)] {
    if (auto* c = ObjectAs<TCustomComboBox>(TObject::FromHandle(h))) SafeCall(c, Changed);
  });
}
