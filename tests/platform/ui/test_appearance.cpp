// A control's font and colours on its widget: every change reaches the widget, a parent's
// font reaches children that follow it, and a repeated apply with unchanged values still
// restores a font or palette the widget was given behind the control's back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QToolTip>
#include <QWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "platform/ui/Controls_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITest.h"

namespace {

struct AppearanceFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// The IME mode reaches the widget: closed asks for direct Latin input without prediction but
// keeps the input method, disabled turns it off, open clears the request.
TEST_F(AppearanceFixture, ImeModeReachesTheWidget) {
  TForm form(nullptr);
  auto* c = new TCustomControl(&form);
  c->SetParent(&form);
  c->SetInputMethodEnabled(true);
  QWidget* w = WidgetOf(c);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(c->ImeMode(), imDontCare);
  c->SetImeMode(imClose);
  EXPECT_TRUE(w->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(w->inputMethodHints().testFlag(Qt::ImhPreferLatin));
  EXPECT_TRUE(w->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
  c->SetImeMode(imOpen);
  EXPECT_EQ(w->inputMethodHints(), Qt::ImhNone);
  EXPECT_TRUE(c->InputMethodEnabled());
  c->SetImeMode(imDisable);
  EXPECT_FALSE(c->InputMethodEnabled());
  EXPECT_FALSE(w->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(AppearanceFixture, FontAndColourChangesReachTheWidgetAndSurviveOutsideChanges) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  QWidget* w = WidgetOf(edit);
  ASSERT_NE(w, nullptr);

  // Font properties, there and back again.
  edit->Font()->SetHeight(-20);
  EXPECT_EQ(w->font().pixelSize(), 20);
  edit->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
  EXPECT_TRUE(w->font().bold());
  EXPECT_TRUE(w->font().underline());
  edit->Font()->SetStyle(TFontStyles{});
  edit->Font()->SetHeight(-11);
  EXPECT_FALSE(w->font().bold());
  EXPECT_EQ(w->font().pixelSize(), 11);

  // Colours: the control's colour and its font's colour.
  edit->SetColor(clRed);
  EXPECT_EQ(w->palette().color(QPalette::Base), QColor(255, 0, 0));
  edit->Font()->SetColor(clBlue);
  EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0, 0, 255));

  // The widget's font and palette replaced behind the control's back: the next apply puts
  // the control's own back, the part that did not change as well.
  w->setFont(QFont(QStringLiteral("Serif"), 30));
  edit->SetColor(clYellow);
  EXPECT_EQ(w->font().pixelSize(), 11);
  EXPECT_EQ(w->palette().color(QPalette::Base), QColor(255, 255, 0));
  QPalette other = w->palette();
  other.setColor(QPalette::Base, QColor(0, 255, 0));
  w->setPalette(other);
  edit->Font()->SetHeight(-12);
  EXPECT_EQ(w->font().pixelSize(), 12);
  EXPECT_EQ(w->palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0, 0, 255));

  // A parent's font reaches a child that follows it, each time it changes.
  auto* child = new TEdit(&form);
  child->SetParent(&form);
  child->SetParentFont(true);
  QWidget* lw = WidgetOf(child);
  form.Font()->SetHeight(-17);
  EXPECT_EQ(lw->font().pixelSize(), 17);
  form.Font()->SetHeight(-13);
  EXPECT_EQ(lw->font().pixelSize(), 13);
  form.Font()->SetHeight(-17);
  EXPECT_EQ(lw->font().pixelSize(), 17);
  EXPECT_EQ(w->font().pixelSize(), 12);  // the edit with a font of its own keeps it
}

// A control made without a parent gives its widget its font when it is placed: the parent's
// when it follows it, its own otherwise; one that is never placed has its own font once its
// widget is shown. Its colours come with it.
TEST_F(AppearanceFixture, ControlMadeWithoutParentTakesItsFontWhenPlacedOrShown) {
  TForm form(nullptr);
  form.Font()->SetHeight(-15);
  struct Case {
    bool parentFont;
    int placedSize;
  } cases[] = {{true, 15}, {false, 19}};
  for (const Case& k : cases) {
    auto* edit = new TEdit(&form);
    if (!k.parentFont) {
      edit->Font()->SetHeight(-19);
      edit->Font()->SetColor(clRed);
    }
    edit->SetParentFont(k.parentFont);
    edit->SetParent(&form);
    QWidget* w = WidgetOf(edit);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->font().pixelSize(), k.placedSize) << k.parentFont;
    if (!k.parentFont) {
      EXPECT_EQ(w->palette().color(QPalette::Text), QColor(255, 0, 0));
    }
    // The parent's later changes reach only the control that follows it.
    form.Font()->SetHeight(-16);
    EXPECT_EQ(w->font().pixelSize(), k.parentFont ? 16 : 19) << k.parentFont;
    form.Font()->SetHeight(-15);
  }

  TEdit alone(nullptr);
  QWidget* w = WidgetOf(&alone);
  ASSERT_NE(w, nullptr);
  w->show();
  EXPECT_EQ(w->font().pixelSize(), 11);
  EXPECT_EQ(w->font().family(), QStringLiteral("MS Sans Serif"));
  w->hide();
}

// A control whose font equals its parent's when placed may leave its widget inheriting it;
// later changes of a parent's font, the form's font at run time and a move to another parent
// still reach only the controls that follow their parent, directly or through panels; the
// others keep their own, equal or not. Colours alike.
TEST_F(AppearanceFixture, LaterParentChangesReachOnlyControlsThatFollowThem) {
  enum TChange { HostFont, FormFont, MovedToOtherPanel };
  enum TOwn { Follows, OwnEqual, OwnDiffers };
  struct Case {
    const char* name;
    bool nested;         // form > outer panel > inner panel (the host) > edit; else form > edit
    bool innerKeepsOwn;  // the inner panel stops following the outer one, its font unchanged
    TOwn own;
    TChange change;
    int size;            // the edit's pixel size afterwards
  } cases[] = {
      {"direct, follows, form changes", false, false, Follows, FormFont, 16},
      {"direct, own equal, form changes", false, false, OwnEqual, FormFont, 11},
      {"direct, own differs, form changes", false, false, OwnDiffers, FormFont, 19},
      {"nested, follows, form changes", true, false, Follows, FormFont, 16},
      {"nested, own equal, form changes", true, false, OwnEqual, FormFont, 11},
      {"nested, own differs, form changes", true, false, OwnDiffers, FormFont, 19},
      {"nested, own equal, host changes", true, false, OwnEqual, HostFont, 11},
      {"nested, follows, host changes", true, false, Follows, HostFont, 17},
      {"nested, inner panel keeps its own, edit follows it", true, true, Follows, FormFont, 11},
      {"nested, inner panel keeps its own, edit own equal", true, true, OwnEqual, FormFont, 11},
      {"moved, follows", false, false, Follows, MovedToOtherPanel, 14},
      {"moved, own equal", false, false, OwnEqual, MovedToOtherPanel, 11},
      {"moved from a panel, own equal", true, false, OwnEqual, MovedToOtherPanel, 11},
      {"moved from a panel, own differs", true, false, OwnDiffers, MovedToOtherPanel, 19},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TForm form(nullptr);
    TWinControl* host = &form;
    TPanel* inner = nullptr;
    if (k.nested) {
      auto* outer = new TPanel(&form);
      outer->SetParent(&form);
      inner = new TPanel(&form);
      inner->SetParent(outer);
      host = inner;
    }
    auto* other = new TPanel(&form);
    other->SetParent(&form);
    other->Font()->SetHeight(-14);
    other->Font()->SetColor(clGreen);

    auto* edit = new TEdit(&form);
    edit->SetParent(host);
    QWidget* w = WidgetOf(edit);
    ASSERT_NE(w, nullptr);
    if (k.own == OwnEqual) edit->Font()->SetColor(clBlack);  // its own font, equal to its parent's
    if (k.own == OwnDiffers) edit->Font()->SetHeight(-19);
    EXPECT_EQ(edit->ParentFont(), k.own == Follows);
    EXPECT_EQ(w->font().pixelSize(), k.own == OwnDiffers ? 19 : 11);
    // The saving: a font equal to the parent's is not set on the widget.
    if (k.own != OwnDiffers) {
      EXPECT_FALSE(w->testAttribute(Qt::WA_SetFont));
    }
    if (k.innerKeepsOwn) inner->Font()->SetColor(clBlack);

    switch (k.change) {
      case HostFont: host->Font()->SetHeight(-17); break;
      case FormFont: form.Font()->SetHeight(-16); break;
      case MovedToOtherPanel: edit->SetParent(other); break;
    }
    EXPECT_EQ(w->font().pixelSize(), k.size);
    EXPECT_EQ(w->font().family(), QStringLiteral("Tahoma"));
    // The text colour comes with the font: the edit's own black, or its parent's.
    const QColor text = w->palette().color(QPalette::Text);
    if (k.own != Follows) {
      EXPECT_EQ(text, QColor(0, 0, 0));
    }
    if (k.own == Follows && k.change == MovedToOtherPanel) {
      EXPECT_EQ(text, QColor(0, 128, 0));
    }

    // Colours: one following its parent's colour takes it, one of its own keeps it.
    for (bool parentColor : {true, false}) {
      if (parentColor) edit->SetParentColor(true);
      else edit->SetColor(clYellow);
      TWinControl* parent = edit->Parent();
      parent->SetColor(clRed);
      EXPECT_EQ(w->palette().color(QPalette::Base), parentColor ? QColor(255, 0, 0) : QColor(255, 255, 0))
          << parentColor;
      parent->SetColor(clBtnFace);
    }
    EXPECT_EQ(w->font().pixelSize(), k.size);
  }

  // Taken off a form of another font, a control keeps showing its font, following or not.
  for (bool follows : {true, false}) {
    TForm form(nullptr);
    TEdit edit(nullptr);
    edit.SetParent(&form);
    form.Font()->SetHeight(-15);
    if (!follows) edit.Font()->SetColor(clBlack);
    QWidget* w = WidgetOf(&edit);
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetFont));
    edit.SetParent(nullptr);
    EXPECT_EQ(w->font().pixelSize(), 15) << follows;
  }
}

// New widgets are born in the forms' font, so placing a control's widget changes no font;
// windows that are not controls keep the platform's font: dialogs, menus and tool tips.
TEST_F(AppearanceFixture, NewWidgetsHaveTheFormFontAndOtherWindowsThePlatformFont) {
  TForm form(nullptr);
  QLineEdit born;
  EXPECT_EQ(born.font(), QFontFromTFont(form.Font()));
  const QFont platform = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  ASSERT_NE(platform, QFontFromTFont(form.Font()));
  // (Fonts of a widget class are taken when the widget is polished, before it is first shown.)
  QMenu menu;
  menu.ensurePolished();
  EXPECT_EQ(menu.font(), platform);
  QMessageBox box;
  box.ensurePolished();
  EXPECT_EQ(box.font(), platform);
  EXPECT_EQ(QToolTip::font(), platform);
}

// A combo box's drop-down list is made on first use, in the font the box has by then, after
// any number of font changes before.
TEST_F(AppearanceFixture, ComboBoxListTakesTheBoxFontWhenMade) {
  TForm form(nullptr);
  form.Font()->SetHeight(-14);
  struct TStyledCombo : TComboBox {
    TStyledCombo(TComponent* AOwner, TComboBoxStyle Style) : TComboBox(AOwner, Style) {}
  };
  for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
    auto* combo = new TStyledCombo(&form, style);
    combo->SetParent(&form);
    combo->Font()->SetHeight(-18);
    combo->Font()->SetStyle(TFontStyles{fsBold});
    combo->Items()->Add(u"one");
    auto* box = qobject_cast<QComboBox*>(WidgetOf(combo));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->font().pixelSize(), 18);
    QAbstractItemView* view = box->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->font().pixelSize(), 18) << style;
    EXPECT_TRUE(view->font().bold()) << style;
    // Once the list exists, it follows the box's later changes.
    combo->Font()->SetHeight(-12);
    EXPECT_EQ(view->font().pixelSize(), 12) << style;
  }
}

// Controls of equal colours draw with one shared palette, so the style's cache of drawn pieces
// serves them all; controls of other colours, or with other roles set, draw with their own
// colours, each in the colour group of its state.
TEST_F(AppearanceFixture, DrawingPaletteIsSharedOnlyBetweenEqualColours) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto button = [&](TColor Font, TColor Color, Integer Left) {
    auto* b = new TButton(&form);
    b->SetParent(&form);
    b->SetBounds(Left, 10, 75, 25);
    b->SetCaption(u"Go");
    b->Font()->SetColor(Font);
    b->SetColor(Color);
    return b;
  };
  TButton* black1 = button(clBlack, clBtnFace, 10);
  TButton* black2 = button(clBlack, clBtnFace, 100);
  TButton* red = button(clRed, clBtnFace, 190);
  TButton* yellow = button(clBlack, clYellow, 280);
  const QPalette p1 = WidgetOf(black1)->palette(), p2 = WidgetOf(black2)->palette();
  const QPalette pr = WidgetOf(red)->palette(), py = WidgetOf(yellow)->palette();
  ASSERT_NE(p1.cacheKey(), p2.cacheKey());  // each control's widget has a palette of its own
  QPalette noRoles = p1;                    // equal brushes, no role set explicitly
  noRoles.setResolveMask(0);
  auto shared = [](QPalette P, QPalette::ColorGroup Group) {
    P.setCurrentColorGroup(Group);
    ShareStylePalette(P);
    return P;
  };
  struct Case {
    const char* name;
    QPalette a, b;
    bool same;
  } cases[] = {{"equal colours", p1, p2, true},
               {"other font colour", p1, pr, false},
               {"other face colour", p1, py, false},
               {"other roles set", p1, noRoles, false}};
  for (const Case& k : cases) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QPalette a = shared(k.a, g), b = shared(k.b, g);
      EXPECT_EQ(a.cacheKey() == b.cacheKey(), k.same) << k.name << " " << g;
      EXPECT_EQ(a.currentColorGroup(), g) << k.name;
      EXPECT_EQ(b.resolveMask(), k.b.resolveMask()) << k.name;
      for (QPalette::ColorRole r : {QPalette::ButtonText, QPalette::Text, QPalette::Button, QPalette::Window}) {
        EXPECT_EQ(a.color(r), k.a.color(g, r)) << k.name << " " << g << " " << r;
        EXPECT_EQ(b.color(r), k.b.color(g, r)) << k.name << " " << g << " " << r;
      }
    }
  }

  // On the screen: the red caption and the yellow face are drawn, though a black button of the
  // face colour was drawn first.
  form.Show();
  ProcessPendingEvents();
  auto count = [](TButton* B, auto Matches) {
    const QImage img = WidgetOf(B)->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += Matches(img.pixelColor(x, y));
    return n;
  };
  auto reddish = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  auto yellowish = [](QColor c) { return c.red() > 180 && c.green() > 180 && c.blue() < 150; };
  EXPECT_EQ(count(black1, reddish), 0);
  EXPECT_GT(count(red, reddish), 0);
  EXPECT_EQ(count(black2, yellowish), 0);
  EXPECT_GT(count(yellow, yellowish), 100);
  form.Hide();
}

// Date pickers draw their drop-down frame with the shared palette too: a picker drawn after an
// equal one looks the same, and one of another colour, or with its value switched off, shows
// its own colours and state although equal pieces were drawn before it.
TEST_F(AppearanceFixture, DatePickersDrawTheirOwnColoursAndState) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* focused = new TEdit(&form);  // takes the focus, which would show in a picker
  focused->SetParent(&form);
  focused->SetBounds(170, 10, 100, 21);
  auto picker = [&](Integer Top, TColor Color) {
    auto* p = new TDateTimePicker(&form);
    p->SetParent(&form);
    p->SetBounds(10, Top, 150, 21);
    p->SetColor(Color);
    p->SetDateTime(EncodeDate(2024, 5, 17));
    return p;
  };
  TDateTimePicker* first = picker(10, clWindow);
  TDateTimePicker* second = picker(40, clWindow);
  TDateTimePicker* yellow = picker(70, clYellow);
  TDateTimePicker* off = picker(100, clWindow);
  off->SetChecked(false);
  form.Show();
  ProcessPendingEvents();
  // The drop-down button at the right end is what the frame's drawing shows on its own (the
  // text field is the edit's).
  auto button = [](TControl* C) {
    const QImage img = WidgetOf(C)->grab().toImage();
    return img.copy(img.width() - 18, 2, 16, img.height() - 4);
  };
  auto count = [](const QImage& Img, auto Matches) {
    int n = 0;
    for (int y = 0; y < Img.height(); ++y)
      for (int x = 0; x < Img.width(); ++x) n += Matches(Img.pixelColor(x, y));
    return n;
  };
  auto yellowish = [](QColor c) { return c.red() > 180 && c.green() > 180 && c.blue() < 150; };
  const QImage a = button(first), b = button(second), y = button(yellow), o = button(off);
  EXPECT_EQ(a, b);
  EXPECT_EQ(count(a, yellowish), 0);
  EXPECT_GT(count(y, yellowish), 100);
  EXPECT_NE(a, o);
  form.Hide();
}

// A date picker places its check box and edit itself, where a box layout without margins, 2
// pixels of spacing and a stretching edit would put them: for wide and narrow pickers (down to
// none), short and tall ones, date and time pickers, several fonts, with and without the check
// box, after the check box or the font changed, and built on a form not shown yet (placed
// when the form shows) or changed while the form is hidden.
TEST_F(AppearanceFixture, DatePickerPlacesItsPartsAsABoxLayoutWould) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  form.Show();
  struct TCase {
    Integer Width, Height, FontSize;
    bool Time, Check, CheckLater, FontLater, Hidden;
  };
  std::vector<TCase> cases;
  for (bool hidden : {false, true})
    for (Integer w : {0, 1, 2, 9, 10, 11, 15, 29, 30, 31, 33, 45, 60, 75, 120, 140, 186, 300})
      for (Integer h : {8, 15, 21, 24, 40})
        for (Integer fs : {6, 8, 16}) {
          const int n = static_cast<int>(cases.size());
          cases.push_back({w, h, fs, n % 3 == 0, n % 2 == 0, n % 4 == 1, n % 5 == 2, hidden});
        }
  for (const TCase& c : cases) {
    const std::string what = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " font " +
                             std::to_string(c.FontSize) + (c.Time ? " time" : " date") + (c.Check ? " check" : "") +
                             (c.CheckLater ? " check later" : "") + (c.FontLater ? " font later" : "") +
                             (c.Hidden ? " built hidden" : "");
    if (c.Hidden) form.Hide();
    auto* picker = new TDateTimePicker(&form);
    picker->SetParent(&form);
    picker->Font()->SetSize(c.FontSize);
    if (c.Time) picker->SetKind(dtkTime);
    picker->SetShowCheckbox(c.Check);
    picker->SetBounds(5, 5, c.Width, c.Height);
    if (c.Hidden) form.Show();
    ProcessPendingEvents();
    if (c.CheckLater) {
      // A picker built hidden has its check box changed while hidden again after showing.
      if (c.Hidden) form.Hide();
      picker->SetShowCheckbox(!c.Check);
      if (c.Hidden) form.Show();
    }
    ProcessPendingEvents();
    if (c.FontLater) {
      // Changed once while shown and once while hidden.
      picker->Font()->SetSize(c.FontSize + 5);
      ProcessPendingEvents();
      form.Hide();
      picker->Font()->SetSize(c.FontSize + 2);
      form.Show();
      ProcessPendingEvents();
    }
    QWidget* box = WidgetOf(picker);
    auto* check = box->findChild<QCheckBox*>();
    auto* edit = box->findChild<QDateTimeEdit*>();
    ASSERT_TRUE(check && edit) << what;
    // The same parts in a box layout (on a child window, which the layout does not resize).
    QWidget holder;
    auto* ref = new QWidget(&holder);
    auto* layout = new QHBoxLayout(ref);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* refCheck = new QCheckBox;
    auto* refEdit = new QDateTimeEdit;
    refCheck->setFont(check->font());
    refEdit->setFont(edit->font());
    refEdit->setDisplayFormat(edit->displayFormat());
    refEdit->setCalendarPopup(edit->calendarPopup());
    refCheck->setVisible(!check->isHidden());
    layout->addWidget(refCheck);
    layout->addWidget(refEdit, 1);
    ref->resize(box->size());
    layout->activate();
    const auto text = [](const QRect& R) {
      return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) + "x" +
             std::to_string(R.height());
    };
    if (!check->isHidden()) {
      EXPECT_EQ(text(check->geometry()), text(refCheck->geometry())) << what;
    }
    EXPECT_EQ(text(edit->geometry()), text(refEdit->geometry())) << what;
    delete picker;
  }
  form.Hide();
}

}  // namespace

namespace {

// A form with a red panel and a shape on it.
struct TShapeOnPanel {
  TForm Form{nullptr};
  TPanel* Panel = new TPanel(&Form);
  TShape* Shape = new TShape(&Form);
  TShapeOnPanel() {
    Form.SetBounds(0, 0, 200, 120);
    Panel->SetParent(&Form);
    Panel->SetBounds(0, 0, 200, 120);
    Panel->SetColor(clRed);
    Shape->SetParent(Panel);
    Shape->SetBounds(10, 10, 60, 40);
  }
};

// A graphic control is drawn over its parent: where it paints nothing (a shape without a
// brush), the parent shows, also when the control lies in a native child window (a docked tool
// window brings those along).
TEST_F(AppearanceFixture, AGraphicControlShowsItsParentWhereItPaintsNothing) {
  TShapeOnPanel t;
  t.Shape->Brush()->SetStyle(bsClear);
  t.Shape->Pen()->SetColor(clBlue);
  t.Form.Show();
  ProcessPendingEvents();
  for (const bool native : {false, true}) {
    SCOPED_TRACE(native ? "native" : "drawn on the parent");
    if (native) WidgetOf(t.Shape)->winId();
    const QImage shot = WidgetOf(t.Panel)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(40, 30)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(10, 30)), QColor(Qt::blue));
  }
  t.Form.Hide();
}

// On a real X server (run under Xvfb as its own test; skipped elsewhere): a graphic control
// that lies in a native child window, as those of a docked tool window do, shows what it
// paints on the screen. Asking for a translucent window made an X server without a
// compositor show it black.
TEST(X11Screen, AGraphicControlInANativeChildWindowShowsOnTheScreen) {
  Application->Initialize();
  if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server";
  TShapeOnPanel t;
  TForm& form = t.Form;
  TPanel* panel = t.Panel;
  TShape* shape = t.Shape;
  shape->Brush()->SetColor(clLime);
  // A native sibling makes the shape's window native too.
  auto* native = new TPanel(&form);
  native->SetParent(panel);
  native->SetBounds(100, 10, 60, 40);
  WidgetOf(native)->winId();
  form.Show();
  QWidget* top = WidgetOf(&form)->window();
  const QPoint at = WidgetOf(shape)->mapTo(top, QPoint(30, 20));
  QImage shot;
  // The X server shows the window once it has been mapped and painted.
  for (int i = 0; i < 50; ++i) {
    ProcessPendingEvents();
    QThread::msleep(20);
    shot = top->screen()->grabWindow(top->winId()).toImage();
    if (QColor(shot.pixel(at)) == QColor(Qt::green)) break;
  }
  EXPECT_TRUE(WidgetOf(shape)->internalWinId() != 0);
  EXPECT_EQ(QColor(shot.pixel(at)), QColor(Qt::green));
  form.Hide();
}

}  // namespace
