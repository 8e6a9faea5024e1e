// The window's side of the window manager's work, without one: the place a window is moved to
// so that it lies on a screen, the sizes the user may give a form's window, and the filters a
// file dialog shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ui/Controls_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/WindowPlacement_p.h"

namespace {

TEST(WindowPlacement, FitsTheWindowIntoTheScreenThatHoldsMostOfIt) {
  // A 1024 x 768 screen with a 1280 x 1024 one to its right.
  const std::vector<TRect> two = {Rect(0, 0, 1024, 768), Rect(1024, 0, 2304, 1024)};
  struct Case {
    const char* name;
    TRect window;
    std::size_t primary;
    TRect expected;
  };
  const Case cases[] = {
      {"inside the first screen", Bounds(100, 100, 300, 200), 0, Bounds(100, 100, 300, 200)},
      {"inside the second screen", Bounds(1500, 100, 300, 200), 0, Bounds(1500, 100, 300, 200)},
      {"above the top", Bounds(100, -20, 300, 200), 0, Bounds(100, 0, 300, 200)},
      {"across both, mostly on the second", Bounds(1000, 100, 300, 200), 0, Bounds(1024, 100, 300, 200)},
      {"across both, mostly on the first", Bounds(800, 100, 300, 200), 0, Bounds(724, 100, 300, 200)},
      {"below the first, beside the second", Bounds(900, 900, 300, 200), 0, Bounds(1024, 824, 300, 200)},
      {"on no screen: the primary", Bounds(-2000, -2000, 300, 200), 0, Bounds(0, 0, 300, 200)},
      {"on no screen: the primary is the second", Bounds(-2000, -2000, 300, 200), 1, Bounds(1024, 0, 300, 200)},
      {"larger than its screen", Bounds(-10, -10, 1200, 900), 0, Bounds(0, 0, 1024, 768)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitWindowIntoScreens(c.window, two, c.primary), c.expected);
  }
  EXPECT_EQ(FitWindowIntoScreens(Bounds(-50, -50, 10, 10), {}, 0), Bounds(-50, -50, 10, 10));
}

struct FormWindowSize : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
  static QSize WindowSize(TForm& F) { return WidgetOf(&F)->size(); }
};

// The window manager (here the simulated one) resizes a window only as its border style
// allows; the program itself sets any size.
TEST_F(FormWindowSize, ABorderStyleThatIsNotSizeableKeepsTheProgramsSize) {
  for (TFormBorderStyle style : {bsSingle, bsDialog, bsToolWindow, bsNone}) {
    SCOPED_TRACE(static_cast<int>(style));
    TForm form(nullptr);
    form.SetBorderStyle(style);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    form.Show();
    SimulateWindowResize(&form, 420, 290);
    EXPECT_EQ(WindowSize(form), QSize(300, 200));
    EXPECT_EQ(form.ClientWidth(), 300);
    form.SetClientWidth(350);
    form.SetClientHeight(240);
    EXPECT_EQ(WindowSize(form), QSize(350, 240));
    SimulateWindowResize(&form, 200, 100);
    EXPECT_EQ(form.ClientWidth(), 350);
    EXPECT_EQ(form.ClientHeight(), 240);
    form.Hide();
  }
}

// A sizeable form grows freely, shrinks down to the size it was designed at (or a smaller one
// the program gave it), and keeps within Constraints set at any time.
TEST_F(FormWindowSize, ASizeableFormDoesNotShrinkBelowItsDesignSizeOrConstraints) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  form.Show();
  SimulateWindowResize(&form, 200, 150);
  EXPECT_EQ(WindowSize(form), QSize(400, 300));
  SimulateWindowResize(&form, 520, 380);
  EXPECT_EQ(form.ClientWidth(), 520);
  EXPECT_EQ(form.ClientHeight(), 380);
  // The program makes it smaller than designed: the user may go down to that size.
  form.SetClientWidth(250);
  form.SetClientHeight(200);
  SimulateWindowResize(&form, 100, 100);
  EXPECT_EQ(WindowSize(form), QSize(250, 200));
  // Constraints (outer sizes: 16 x 39 of frame and caption) win over the design size.
  form.Constraints()->SetMinWidth(166);
  form.Constraints()->SetMaxHeight(339);
  SimulateWindowResize(&form, 100, 600);
  EXPECT_EQ(WindowSize(form), QSize(150, 300));
  EXPECT_EQ(form.Width(), 166);
  EXPECT_EQ(form.Height(), 339);
  form.Hide();
}

// A file dialog shows each filter's patterns once, whether its description names them or not,
// and filters by the patterns the filter gives.
TEST(FileDialogFilter, EachPatternShowsOnce) {
  Application->Initialize();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The toolkit's file dialog keeps its history in the user's settings: here in the test's folder.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  TDialogService* previous = SetDialogService(nullptr);  // the desktop's real dialogs
  QStringList shown, filters;
  QString selected;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
      if (auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      filters = dlg->nameFilters();
      selected = dlg->selectedNameFilter();
      dlg->reject();
    } else if (modal && clock.elapsed() > 5000) {
      modal->close();
    }
  });
  poll.start(20);
  TOpenDialog open(nullptr);
  open.SetFilter(u"Report (*.do3)|*.do3|All (*.gif;*.png)|*.gif;*.png|Text|*.txt|"
                 u"Pictures (*.bmp)|*.bmp;*.dib|Text (tab separated)|*.tab|*.csv|*.csv");
  open.SetFilterIndex(2);
  open.SetInitialDir(Utf8ToString(dir.path().toStdString()));
  EXPECT_FALSE(open.Execute());
  poll.stop();
  SetDialogService(previous);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  const std::string expected =
      "Report (*.do3) | All (*.gif *.png) | Text (*.txt) | Pictures (*.bmp *.dib) | Text (tab separated) (*.tab) | *.csv";
  EXPECT_EQ(shown.join(" | ").toStdString(), expected);
  EXPECT_EQ(filters.join(" | ").toStdString(), expected);
  EXPECT_EQ(selected.toStdString(), "All (*.gif *.png)");
}

}  // namespace
