// The month calendar: one widget that draws a month of days under a title with arrows to the
// months before and after; the title zooms out to the year's months and then to a decade's
// years. A form may hold several calendars: each one is a single widget drawing texts laid out
// once for all calendars of a font, instead of a view, a model, a menu and buttons of its own.
#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/UIQt_p.h"

namespace {

// The texts every calendar of one font and locale draws, laid out once: the numbers 1 to 53
// (days and week numbers), the day names (Monday first: the short names and, for narrower
// columns, their first two letters and their first letter) and the months' short names.
struct TCalendarTexts {
  QFont Font;
  QString LocaleName;
  std::array<QStaticText, 54> Numbers;
  // The day names cut to fit: whole, two letters, one letter, with the widest of each.
  std::array<std::array<QStaticText, 7>, 3> Days;
  std::array<int, 3> DaysWidth{};
  std::array<QStaticText, 12> Months;

  static const TCalendarTexts& Of(const QFont& Font, const QLocale& Locale) {
    // A few fonts at most are in use at once; the oldest set goes first.
    static auto& sets = *new std::vector<std::unique_ptr<TCalendarTexts>>();
    const QString name = Locale.name();
    for (const auto& s : sets)
      if (s->LocaleName == name && s->Font == Font) return *s;
    if (sets.size() >= 4) sets.erase(sets.begin());
    auto s = std::make_unique<TCalendarTexts>();
    s->Font = Font;
    s->LocaleName = name;
    auto prepared = [&Font](const QString& Text) {
      QStaticText t(Text);
      t.setTextFormat(Qt::PlainText);
      t.prepare(QTransform(), Font);
      return t;
    };
    for (int i = 1; i < 54; ++i) s->Numbers[i] = prepared(QString::number(i));
    // The locale's narrow names are digits in some locales: the short names are cut instead.
    for (int d = 0; d < 7; ++d) {
      const QString name = Locale.dayName(d + 1, QLocale::ShortFormat);
      for (int k = 0; k < 3; ++k) {
        s->Days[k][d] = prepared(k == 0 ? name : name.left(3 - k));
        s->DaysWidth[k] = std::max(s->DaysWidth[k], static_cast<int>(std::ceil(s->Days[k][d].size().width())));
      }
    }
    for (int m = 0; m < 12; ++m) s->Months[m] = prepared(Locale.standaloneMonthName(m + 1, QLocale::ShortFormat));
    sets.push_back(std::move(s));
    return *sets.back();
  }
};

enum class TZoom { Days, Months, Years };

class TCalendarWidget : public QWidget {
 public:
  TCalendarWidget() {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FSelected = QDate::currentDate();
    FShown = FirstOfMonth(FSelected);
  }

  // Called when the user picks another day (not when the program sets one).
  std::function<void()> OnUserSelect;

  QDate Selected() const { return FSelected; }
  // The program's choice: shown at once, without OnUserSelect.
  void SetSelected(QDate D) {
    FSelected = Clamped(D);
    FShown = FirstOfMonth(FSelected);
    FZoom = TZoom::Days;
    update();
  }
  // Bounds of the days that can be picked (null: the first or last day of the years 1 to
  // 9999, which bound them always); a day outside them moves inside.
  void SetRange(QDate Min, QDate Max) {
    FMin = Min.isValid() ? std::max(Min, FirstDay()) : FirstDay();
    FMax = Max.isValid() ? std::min(Max, LastDay()) : LastDay();
    SetSelected(FSelected);
  }
  void SetWeekNumbers(bool V) {
    FWeekNumbers = V;
    update();
  }

  QSize sizeHint() const override { return {225, 160}; }
  QSize minimumSizeHint() const override { return {120, 100}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseDoubleClickEvent(QMouseEvent* E) override { mousePressEvent(E); }
  void keyPressEvent(QKeyEvent* E) override;
  void wheelEvent(QWheelEvent* E) override;
  void changeEvent(QEvent* E) override {
    if (E->type() == QEvent::FontChange || E->type() == QEvent::LocaleChange ||
        E->type() == QEvent::EnabledChange || E->type() == QEvent::PaletteChange)
      update();
    QWidget::changeEvent(E);
  }

 private:
  // Where everything goes at the widget's current size and font.
  struct TLayout {
    QRect Title, Prev, Next, TitleText;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // the cells' area
    int WeekWidth = 0;                              // the week numbers' column, left of it
    int NamesTop = 0, NamesHeight = 0;
    int Columns = 7, Rows = 6;
    QRect Cell(int Row, int Column) const {
      const int x0 = Left + Width * Column / Columns, x1 = Left + Width * (Column + 1) / Columns;
      const int y0 = Top + Height * Row / Rows, y1 = Top + Height * (Row + 1) / Rows;
      return QRect(x0, y0, x1 - x0, y1 - y0);
    }
    // The cell at P, or false outside the cells.
    bool CellAt(QPoint P, int& Row, int& Column) const {
      if (Width <= 0 || Height <= 0 || P.x() < Left || P.y() < Top || P.x() >= Left + Width || P.y() >= Top + Height)
        return false;
      Column = std::min(Columns - 1, (P.x() - Left) * Columns / Width);
      Row = std::min(Rows - 1, (P.y() - Top) * Rows / Height);
      return true;
    }
  };

  static QDate FirstOfMonth(QDate D) { return QDate(D.year(), D.month(), 1); }
  // The days a date-time can stand for.
  static QDate FirstDay() { return QDate(1, 1, 1); }
  static QDate LastDay() { return QDate(9999, 12, 31); }

  TLayout Layout() const {
    TLayout l;
    const QFontMetrics fm = fontMetrics();
    const int titleHeight = std::min(height(), fm.height() + 8);
    l.Title = QRect(0, 0, width(), titleHeight);
    const int arrow = std::min(titleHeight + 4, width() / 4);
    l.Prev = QRect(0, 0, arrow, titleHeight);
    l.Next = QRect(width() - arrow, 0, arrow, titleHeight);
    l.TitleText = QRect(arrow, 0, std::max(0, width() - 2 * arrow), titleHeight);
    if (FZoom == TZoom::Days) {
      l.NamesTop = titleHeight;
      l.NamesHeight = std::min(height() - titleHeight, fm.height() + 4);
      l.WeekWidth = FWeekNumbers ? fm.horizontalAdvance(QStringLiteral("53")) + 8 : 0;
      l.Left = l.WeekWidth;
      l.Top = l.NamesTop + l.NamesHeight;
    } else {
      l.Columns = 4;
      l.Rows = 3;
      l.Top = titleHeight + 2;
    }
    l.Width = std::max(0, width() - l.Left);
    l.Height = std::max(0, height() - l.Top);
    return l;
  }

  // The first day the days view shows: the first of the month's week, by the locale.
  QDate FirstShownDay() const {
    const int first = static_cast<int>(locale().firstDayOfWeek());
    const int offset = (FShown.dayOfWeek() - first + 7) % 7;
    return FShown.addDays(-offset);
  }
  int DecadeStart() const { return FShown.year() - ((FShown.year() % 10) + 10) % 10; }

  // Whether a day from First to Last can be picked.
  bool AnyInRange(QDate First, QDate Last) const {
    return First.isValid() && Last.isValid() && Last >= FMin && First <= FMax;
  }
  bool InRange(QDate D) const { return AnyInRange(D, D); }
  bool MonthPickable(QDate First) const { return AnyInRange(First, First.addMonths(1).addDays(-1)); }
  bool YearPickable(int Year) const { return AnyInRange(QDate(Year, 1, 1), QDate(Year, 12, 31)); }
  QDate Clamped(QDate D) const {
    if (!D.isValid()) D = QDate::currentDate();
    if (D < FMin) D = FMin;
    if (D > FMax) D = FMax;
    return D;
  }
  // Whether a month (or year, decade) before and after the shown one holds a day that can be
  // picked: the arrows work only then.
  bool CanGo(int Direction) const {
    return Direction < 0 ? AnyInRange(PageStart(-1), PageStart(0).addDays(-1))
                         : AnyInRange(PageStart(1), PageStart(2).addDays(-1));
  }
  // The first day of the page Steps pages from the shown one (a month, a year or a decade).
  QDate PageStart(int Steps) const {
    switch (FZoom) {
      case TZoom::Days: return FShown.addMonths(Steps);
      case TZoom::Months: return QDate(FShown.year() + Steps, 1, 1);
      case TZoom::Years: return QDate(DecadeStart() + 10 * Steps, 1, 1);
    }
    return FShown;
  }
  // Turns Steps pages, one at a time while the next one holds a day that can be picked.
  void Turn(int Steps) {
    const int direction = Steps < 0 ? -1 : 1;
    const int months = FZoom == TZoom::Days ? 1 : FZoom == TZoom::Months ? 12 : 120;
    for (int i = 0; i != Steps && CanGo(direction); i += direction)
      if (const QDate to = FShown.addMonths(direction * months); to.isValid()) FShown = to;
    update();
  }
  // The user's pick: shown, and reported when it is another day.
  void Pick(QDate D) {
    if (!InRange(D)) return;
    const bool changed = D != FSelected;
    FSelected = D;
    FShown = FirstOfMonth(D);
    FZoom = TZoom::Days;
    update();
    if (changed && OnUserSelect) OnUserSelect();
  }

  void PaintTitle(QPainter& P, const TLayout& L, const QPalette& Pal, bool Enabled) const;

  QDate FSelected, FShown;
  QDate FMin = FirstDay(), FMax = LastDay();
  bool FWeekNumbers = false;
  TZoom FZoom = TZoom::Days;
};

void DrawCentred(QPainter& P, const QStaticText& T, const QRect& R) {
  const QSizeF s = T.size();
  P.drawStaticText(QPointF(R.x() + (R.width() - s.width()) / 2, R.y() + (R.height() - s.height()) / 2), T);
}

// A small triangle pointing left (Direction < 0) or right in R.
void DrawArrow(QPainter& P, const QRect& R, int Direction, const QColor& Color) {
  const int h = std::max(3, std::min(R.width(), R.height()) / 4);
  const QPointF c = QRectF(R).center();
  const qreal dx = Direction * h / 2.0;
  const QPointF points[3] = {QPointF(c.x() - dx, c.y() - h), QPointF(c.x() - dx, c.y() + h), QPointF(c.x() + dx, c.y())};
  P.setPen(Qt::NoPen);
  P.setBrush(Color);
  P.setRenderHint(QPainter::Antialiasing, true);
  P.drawPolygon(points, 3);
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setBrush(Qt::NoBrush);
}

void TCalendarWidget::PaintTitle(QPainter& P, const TLayout& L, const QPalette& Pal, bool Enabled) const {
  const QColor text = Pal.color(Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
  const QColor off = Pal.color(QPalette::Disabled, QPalette::Text);
  DrawArrow(P, L.Prev, -1, Enabled && CanGo(-1) ? text : off);
  DrawArrow(P, L.Next, 1, Enabled && CanGo(1) ? text : off);
  QString title;
  switch (FZoom) {
    case TZoom::Days:
      title = locale().standaloneMonthName(FShown.month(), QLocale::LongFormat) + u' ' + QString::number(FShown.year());
      break;
    case TZoom::Months: title = QString::number(FShown.year()); break;
    case TZoom::Years:
      title = QString::number(DecadeStart()) + QStringLiteral(" \u2013 ") + QString::number(DecadeStart() + 9);
      break;
  }
  QFont bold = font();
  bold.setBold(true);
  P.setFont(bold);
  P.setPen(text);
  P.drawText(L.TitleText, Qt::AlignCenter | Qt::TextSingleLine,
             QFontMetrics(bold).elidedText(title, Qt::ElideRight, L.TitleText.width()));
  P.setFont(font());
}

void TCalendarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const bool enabled = isEnabled();
  p.fillRect(rect(), pal.color(QPalette::Base));
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const TLayout l = Layout();
  PaintTitle(p, l, pal, enabled);
  if (l.Width <= 0 || l.Height <= 0) return;
  const TCalendarTexts& texts = TCalendarTexts::Of(font(), locale());
  const QColor text = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
  const QColor off = pal.color(QPalette::Disabled, QPalette::Text);
  const QColor mark = pal.color(QPalette::Highlight);
  const QColor marked = pal.color(QPalette::HighlightedText);
  // Today's day and the picked day's month (while another month is the current one) are framed.
  auto frame = [&](const QRect& Cell) {
    p.save();
    p.setPen(mark);
    p.drawRect(Cell.adjusted(1, 1, -2, -2));
    p.restore();
  };
  // The picked cell: filled, and framed while the calendar has the focus.
  auto paintPicked = [&](const QRect& Cell) {
    const QRect r = Cell.adjusted(1, 1, -1, -1);
    p.fillRect(r, enabled ? mark : off);
    if (hasFocus()) {
      QStyleOptionFocusRect o;
      o.initFrom(this);
      o.rect = r;
      o.backgroundColor = mark;
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
    p.setPen(marked);
  };
  if (FZoom == TZoom::Days) {
    // The day names, from the locale's first day of the week, and a line under them.
    const int first = static_cast<int>(locale().firstDayOfWeek());
    int cut = 0;
    while (cut < 2 && texts.DaysWidth[cut] + 2 > l.Width / 7) ++cut;
    p.setPen(text);
    for (int c = 0; c < 7; ++c) {
      const int day = (first - 1 + c) % 7;
      const QRect cell = l.Cell(0, c);
      DrawCentred(p, texts.Days[cut][day],
                  QRect(cell.x(), l.NamesTop, cell.width(), l.NamesHeight));
    }
    p.setPen(off);
    p.drawLine(l.Left + 2, l.Top - 1, width() - 3, l.Top - 1);
    const QDate today = QDate::currentDate();
    QDate d = FirstShownDay();
    for (int r = 0; r < 6; ++r) {
      if (l.WeekWidth > 0) {
        p.setPen(off);
        DrawCentred(p, texts.Numbers[d.addDays(3).weekNumber()], QRect(0, l.Cell(r, 0).y(), l.WeekWidth, l.Cell(r, 0).height()));
      }
      for (int c = 0; c < 7; ++c, d = d.addDays(1)) {
        const QRect cell = l.Cell(r, c);
        p.setPen(d.month() == FShown.month() && InRange(d) ? text : off);
        if (d == FSelected) paintPicked(cell);
        if (d == today) frame(cell);
        DrawCentred(p, texts.Numbers[d.day()], cell);
      }
    }
    if (l.WeekWidth > 0) {
      p.setPen(off);
      p.drawLine(l.WeekWidth - 1, l.Top + 2, l.WeekWidth - 1, height() - 3);
    }
    return;
  }
  for (int i = 0; i < 12; ++i) {
    const QRect cell = l.Cell(i / 4, i % 4);
    if (FZoom == TZoom::Months) {
      const QDate m(FShown.year(), i + 1, 1);
      const bool picked = m.year() == FSelected.year() && m.month() == FSelected.month();
      p.setPen(MonthPickable(m) ? text : off);
      if (i + 1 == FShown.month()) paintPicked(cell);
      else if (picked) frame(cell);
      DrawCentred(p, texts.Months[i], cell);
    } else {
      const int year = DecadeStart() - 1 + i;
      p.setPen(i == 0 || i == 11 || !YearPickable(year) ? off : text);
      if (year == FShown.year()) paintPicked(cell);
      p.drawText(cell, Qt::AlignCenter, QString::number(year));
    }
  }
}

void TCalendarWidget::mousePressEvent(QMouseEvent* E) {
  if (E->button() != Qt::LeftButton) return QWidget::mousePressEvent(E);
  const TLayout l = Layout();
  const QPoint at = E->position().toPoint();
  if (l.Prev.contains(at)) return Turn(-1);
  if (l.Next.contains(at)) return Turn(1);
  if (l.TitleText.contains(at)) {
    if (FZoom == TZoom::Days) FZoom = TZoom::Months;
    else if (FZoom == TZoom::Months) FZoom = TZoom::Years;
    update();
    return;
  }
  int row = 0, column = 0;
  if (!l.CellAt(at, row, column)) return;
  switch (FZoom) {
    case TZoom::Days: Pick(FirstShownDay().addDays(row * 7 + column)); break;
    // A month or year without a day that can be picked is not opened.
    case TZoom::Months:
      if (const QDate m(FShown.year(), row * 4 + column + 1, 1); MonthPickable(m)) {
        FShown = m;
        FZoom = TZoom::Days;
        update();
      }
      break;
    case TZoom::Years:
      if (const int y = DecadeStart() - 1 + row * 4 + column; YearPickable(y)) {
        FShown = QDate(y, FShown.month(), 1);
        FZoom = TZoom::Months;
        update();
      }
      break;
  }
}

void TCalendarWidget::keyPressEvent(QKeyEvent* E) {
  const bool ctrl = E->modifiers() & Qt::ControlModifier;
  if (FZoom == TZoom::Days) {
    QDate to;
    switch (E->key()) {
      case Qt::Key_Left: to = FSelected.addDays(-1); break;
      case Qt::Key_Right: to = FSelected.addDays(1); break;
      case Qt::Key_Up: to = FSelected.addDays(-7); break;
      case Qt::Key_Down: to = FSelected.addDays(7); break;
      case Qt::Key_PageUp: to = ctrl ? FSelected.addYears(-1) : FSelected.addMonths(-1); break;
      case Qt::Key_PageDown: to = ctrl ? FSelected.addYears(1) : FSelected.addMonths(1); break;
      case Qt::Key_Home: to = FirstOfMonth(FSelected); break;
      case Qt::Key_End: to = FirstOfMonth(FSelected).addMonths(1).addDays(-1); break;
      default: return QWidget::keyPressEvent(E);
    }
    Pick(Clamped(to));
    return;
  }
  // Zoomed out: the keys move over the months (years), Enter opens one, Escape goes back.
  const int step = FZoom == TZoom::Months ? 1 : 12;
  QDate to;
  switch (E->key()) {
    case Qt::Key_Left: to = FShown.addMonths(-step); break;
    case Qt::Key_Right: to = FShown.addMonths(step); break;
    case Qt::Key_Up: to = FShown.addMonths(-4 * step); break;
    case Qt::Key_Down: to = FShown.addMonths(4 * step); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: FZoom = FZoom == TZoom::Months ? TZoom::Days : TZoom::Months; break;
    case Qt::Key_Escape:
      // Back to the picked day's month.
      FShown = FirstOfMonth(FSelected);
      FZoom = TZoom::Days;
      break;
    default: return QWidget::keyPressEvent(E);
  }
  // The keys stop at months (years) without a day that can be picked.
  if (to.isValid() && (FZoom == TZoom::Months ? MonthPickable(to) : YearPickable(to.year()))) FShown = to;
  update();
}

void TCalendarWidget::wheelEvent(QWheelEvent* E) {
  // The wheel turns the pages; the picked day stays.
  const int notches = E->angleDelta().y() / 120;
  Turn(-notches);
  E->accept();
}

TCalendarWidget* CalOf(const TControl* C) { return dynamic_cast<TCalendarWidget*>(WidgetOf(C)); }

QDate BoundOf(TDateTime V) { return V != 0 ? DateOfDays(V) : QDate(); }

}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  EnsureQtApplication();
  auto* cal = new TCalendarWidget;
  TControlAccess::Attach(this, cal, false);
  THandle32 h = Handle();
  cal->OnUserSelect = [h] {
    auto* m = ObjectAs<TMonthCalendar>(TObject::FromHandle(h));
    if (m) SafeCall(m, [&] { m->Selected(); });
  };
  FTabStop = true;
  SetBounds(0, 0, 225, 160);
}

void TMonthCalendar::Selected() {
  if (OnChange) OnChange(this);
  Click();
}

TDateTime TMonthCalendar::Date() const {
  TCalendarWidget* c = CalOf(this);
  return c ? DaysOfDate(c->Selected()) : 0;
}

void TMonthCalendar::SetDate(TDateTime V) {
  if (TCalendarWidget* c = CalOf(this)) c->SetSelected(DateOfDays(V));
}

void TMonthCalendar::SetMinDate(TDateTime V) {
  FMinDate = V;
  if (TCalendarWidget* c = CalOf(this)) c->SetRange(BoundOf(FMinDate), BoundOf(FMaxDate));
}

void TMonthCalendar::SetMaxDate(TDateTime V) {
  FMaxDate = V;
  if (TCalendarWidget* c = CalOf(this)) c->SetRange(BoundOf(FMinDate), BoundOf(FMaxDate));
}

void TMonthCalendar::SetWeekNumbers(bool V) {
  FWeekNumbers = V;
  if (TCalendarWidget* c = CalOf(this)) c->SetWeekNumbers(V);
}
