// The desktop dialog service over the toolkit's dialogs, the toolkit's start-up, and what this
// library installs for the lower libraries before main runs.
#include "platform/ui/DialogService.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Language.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/UIQt_p.h"
#include "platform/ui/WindowPlacement_p.h"

QWidget* (*GActiveWindowHook)() = nullptr;
String (*GApplicationTitleHook)() = nullptr;


void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fenwic";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  IgnoreActivationOfHiddenWindows();
  UseFormFontAsToolkitDefault();
}

void RaiseWindow(QWidget* W) {
  if (!W) return;
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  if (!offscreen || !W->isWindow()) W->raise();
}

bool WindowBlockedByModal(QWidget* W) {
  if (!W) return false;
  QWindow* own = W->window()->windowHandle();
  QWindow* modal = QGuiApplication::modalWindow();
  if (!modal || modal == own) return false;
  // A modal window blocks every window except itself and the windows kept with it.
  for (QWindow* p = own ? own->parent(QWindow::IncludeTransients) : nullptr; p;
       p = p->parent(QWindow::IncludeTransients))
    if (p == modal) return false;
  return true;
}

void ActivateWindow(QWidget* W) {
  if (!W || !W->isVisible()) return;
  W = W->window();
  // While a modal window runs, the windows it blocks cannot become active: a control they
  // focus is remembered for when their window is active again, and the keys stay with the
  // modal window.
  if (WindowBlockedByModal(W)) return;
  W->activateWindow();
  if (QApplication::activeWindow() != W) QApplication::setActiveWindow(W);
}

QWidget* DialogParentWidget() {
  if (GActiveWindowHook) return GActiveWindowHook();
  return QApplication::activeWindow();
}

namespace {

// The platform's order of buttons in a message box.
const TMsgDlgBtn kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                   mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose};

const char* ButtonText(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return "&Yes";
    case mbNo: return "&No";
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "&Abort";
    case mbRetry: return "&Retry";
    case mbIgnore: return "&Ignore";
    case mbAll: return "&All";
    case mbNoToAll: return "N&o to All";
    case mbYesToAll: return "Yes to &All";
    case mbHelp: return "&Help";
    case mbClose: return "&Close";
  }
  return "";
}

// The toolkit's file-dialog filter from "Text files (*.txt)|*.txt|All|*.*": one entry per
// description and pattern list. The toolkit shows an entry as it stands and filters by the
// patterns in its last parentheses, separated by spaces. A description that already ends with
// its patterns in parentheses, as most do ("Report (*.do3)", "All (*.gif;*.png)"), gets the
// pattern list in place of those parentheses, so that each pattern shows once; any other
// description gets it appended.
QString QtFilterEntry(const QString& description, const QString& patternList) {
  QStringList patterns;
  for (const QString& p : patternList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!p.trimmed().isEmpty()) patterns << p.trimmed();
  if (patterns.isEmpty()) patterns << QStringLiteral("*");
  const QString list = patterns.join(QLatin1Char(' '));
  QString text = description.trimmed();
  // Trailing parentheses that hold only wildcard patterns are the description's own list.
  if (text.endsWith(QLatin1Char(')'))) {
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
      const QString inner = text.mid(open + 1, text.size() - open - 2);
      const QStringList shown = inner.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
      const bool onlyPatterns = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](const QString& t) {
        return t.contains(QLatin1Char('*')) || t.contains(QLatin1Char('?'));
      });
      if (onlyPatterns) text = text.left(open).trimmed();
    }
  }
  // A description that is nothing but the patterns shows them once.
  if (text.isEmpty() || text == list || text == patternList.trimmed()) return list;
  return text + QStringLiteral(" (") + list + QLatin1Char(')');
}

QString QtFilter(const String& filter, std::vector<QString>& entries) {
  QStringList parts = ToQ(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString e = QtFilterEntry(parts[i], parts[i + 1]);
    out << e;
    entries.push_back(e);
  }
  return out.join(";;");
}

namespace {
// The widget of the control with this handle (nullptr when it is gone or has none).
QWidget* OwnerWidgetOfHandle(THandle32 Handle) {
  return WidgetOf(ObjectAs<TControl>(TObject::FromHandle(Handle)));
}

// A caption for a field: its "&" marks the field's access key, which takes the focus to it
// (a label shows the "&" as it stands unless it names the field it captions).
QLabel* LabelFor(const char* Text, QWidget* Buddy) {
  auto* label = new QLabel(Text);
  label->setBuddy(Buddy);
  return label;
}
}  // namespace

// The print and printer-setup dialogs: a printer list; the print dialog adds copies,
// collation, the page range and printing to a file (bits of the options: 1 print to file
// shown, 2 page numbers allowed, 4 selection allowed, 32 print to file disabled).
TDialogResponse ExecutePrintDialog(const TDialogRequest& r, QWidget* parent) {
  TDialogResponse a;
  const bool print = r.Kind == TDialogKind::Print;
  QDialog dlg(parent);
  dlg.setWindowTitle(r.Title.empty() ? (print ? "Print" : "Print Setup") : ToQ(r.Title));
  auto* grid = new QGridLayout(&dlg);
  auto* printers = new QComboBox;
  for (const String& p : r.Printers) printers->addItem(ToQ(p));
  if (r.PrinterIndex >= 0 && r.PrinterIndex < printers->count()) printers->setCurrentIndex(r.PrinterIndex);
  grid->addWidget(LabelFor("&Printer:", printers), 0, 0);
  grid->addWidget(printers, 0, 1, 1, 3);
  auto* copies = new QSpinBox;
  auto* collate = new QCheckBox("C&ollate");
  auto* all = new QRadioButton("&All pages");
  auto* selection = new QRadioButton("&Selection");
  auto* pages = new QRadioButton("Pa&ges");
  auto* from = new QSpinBox;
  auto* to = new QSpinBox;
  auto* toFile = new QCheckBox("Print to &file");
  if (print) {
    copies->setRange(1, 9999);
    copies->setValue(std::max<Integer>(1, r.Copies));
    collate->setChecked(r.Collate);
    const int lo = std::max<Integer>(0, r.MinPage), hi = std::max<Integer>(lo, r.MaxPage > 0 ? r.MaxPage : 9999);
    from->setRange(lo, hi);
    to->setRange(lo, hi);
    from->setValue(std::clamp<Integer>(r.FromPage, lo, hi));
    to->setValue(std::clamp<Integer>(r.ToPage, lo, hi));
    selection->setEnabled((r.PrintOptions & 4) != 0);
    pages->setEnabled((r.PrintOptions & 2) != 0);
    (r.PrintRange == 1 ? selection : r.PrintRange == 2 ? pages : all)->setChecked(true);
    toFile->setVisible((r.PrintOptions & 1) != 0);
    toFile->setEnabled((r.PrintOptions & 32) == 0);
    toFile->setChecked(r.PrintToFile);
    grid->addWidget(LabelFor("Number of &copies:", copies), 1, 0);
    grid->addWidget(copies, 1, 1);
    grid->addWidget(collate, 1, 2, 1, 2);
    grid->addWidget(all, 2, 0);
    grid->addWidget(selection, 2, 1);
    grid->addWidget(pages, 3, 0);
    grid->addWidget(from, 3, 1);
    grid->addWidget(new QLabel("to"), 3, 2);
    grid->addWidget(to, 3, 3);
    grid->addWidget(toFile, 4, 0, 1, 4);
  }
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  grid->addWidget(bb, 5, 0, 1, 4);
  if (dlg.exec() != QDialog::Accepted) return a;
  a.Result = mrOk;
  a.PrinterIndex = printers->currentIndex();
  if (print) {
    a.Copies = copies->value();
    a.Collate = collate->isChecked();
    a.PrintRange = selection->isChecked() ? 1 : pages->isChecked() ? 2 : 0;
    a.FromPage = from->value();
    a.ToPage = to->value();
    a.PrintToFile = toFile->isChecked();
  }
  return a;
}

class TDesktopDialogService : public TDialogService {
 public:
  TDialogResponse Execute(const TDialogRequest& r) override {
    EnsureQtApplication();
    TDialogResponse a;
    QWidget* parent = DialogParentWidget();
    if (r.OwnerWindow) {
      // The owner's top-level window, when the control still lives and has one.
      if (QWidget* owner = OwnerWidgetOfHandle(r.OwnerWindow)) parent = owner->window();
    }
    switch (r.Kind) {
      case TDialogKind::Message: {
        QMessageBox box(parent);
        box.setWindowTitle(ToQ(r.Title));
        box.setText(ToQ(r.Text));
        switch (r.DlgType) {
          case mtWarning: box.setIcon(QMessageBox::Warning); break;
          case mtError: box.setIcon(QMessageBox::Critical); break;
          case mtInformation: box.setIcon(QMessageBox::Information); break;
          case mtConfirmation: box.setIcon(QMessageBox::Question); break;
          case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
        }
        std::vector<std::pair<QPushButton*, TMsgDlgBtn>> buttons;
        for (TMsgDlgBtn b : kButtonOrder) {
          if (!r.Buttons.Contains(b)) continue;
          QString caption = QString::fromUtf8(ButtonText(b));
          for (const auto& [button, text] : r.ButtonCaptions)
            if (button == b) caption = ToQ(text);
          QPushButton* pb = box.addButton(caption, QMessageBox::ActionRole);
          buttons.push_back({pb, b});
          if (b == r.DefaultButton) box.setDefaultButton(pb);
          if (b == mbCancel) box.setEscapeButton(pb);
        }
        if (buttons.empty()) {
          QPushButton* pb = box.addButton("OK", QMessageBox::AcceptRole);
          buttons.push_back({pb, mbOK});
        }
        box.exec();
        a.Result = DefaultMessageResult(r);
        for (auto& [pb, b] : buttons)
          if (box.clickedButton() == pb) a.Result = ModalResultOfButton(b);
        return a;
      }
      case TDialogKind::Input: {
        bool ok = false;
        QString text = QInputDialog::getText(parent, ToQ(r.Title), ToQ(r.Text), QLineEdit::Normal,
                                             ToQ(r.Value), &ok);
        a.Result = ok ? mrOk : mrCancel;
        a.Value = ok ? FromQ(text) : r.Value;
        return a;
      }
      case TDialogKind::OpenFile:
      case TDialogKind::SaveFile: {
        QFileDialog dlg(parent, ToQ(r.Title));
        std::vector<QString> entries;
        QString filter = QtFilter(r.Filter, entries);
        if (!filter.isEmpty()) dlg.setNameFilter(filter);
        if (r.FilterIndex >= 1 && static_cast<std::size_t>(r.FilterIndex) <= entries.size())
          dlg.selectNameFilter(entries[r.FilterIndex - 1]);
        if (!r.InitialDir.empty()) dlg.setDirectory(ToQ(r.InitialDir));
        if (!r.Value.empty()) dlg.selectFile(ToQ(r.Value));
        if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(ToQ(r.DefaultExt));
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the component asks itself
        if (r.Kind == TDialogKind::SaveFile) {
          dlg.setAcceptMode(QFileDialog::AcceptSave);
          dlg.setFileMode(QFileDialog::AnyFile);
        } else {
          dlg.setAcceptMode(QFileDialog::AcceptOpen);
          dlg.setFileMode(r.Options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                          : r.Options.Contains(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
        }
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return a;
        a.Result = mrOk;
        for (const QString& f : dlg.selectedFiles()) a.Files.push_back(FromQ(f));
        a.Value = a.Files.front();
        for (std::size_t i = 0; i < entries.size(); ++i)
          if (entries[i] == dlg.selectedNameFilter()) a.FilterIndex = static_cast<Integer>(i + 1);
        return a;
      }
      case TDialogKind::Folder: {
        QString dir = QFileDialog::getExistingDirectory(parent, ToQ(r.Text), ToQ(r.Value));
        if (dir.isEmpty()) return a;
        a.Result = mrOk;
        a.Value = FromQ(dir);
        return a;
      }
      case TDialogKind::Font: {
        QFont f(ToQ(r.Font.Name));
        if (r.Font.Size > 0) f.setPointSize(r.Font.Size);
        f.setBold(r.Font.Style & 1);
        f.setItalic(r.Font.Style & 2);
        f.setUnderline(r.Font.Style & 4);
        f.setStrikeOut(r.Font.Style & 8);
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, f, parent, ToQ(r.Title));
        if (!ok) return a;
        a.Result = mrOk;
        a.Font = r.Font;
        a.Font.Name = FromQ(chosen.family());
        a.Font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : r.Font.Size;
        a.Font.Style = (chosen.bold() ? 1u : 0u) | (chosen.italic() ? 2u : 0u) |
                       (chosen.underline() ? 4u : 0u) | (chosen.strikeOut() ? 8u : 0u);
        return a;
      }
      case TDialogKind::Color: {
        // TColor keeps red in the low byte.
        std::uint32_t c = static_cast<std::uint32_t>(r.Color);
        QColor initial(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        for (std::size_t i = 0; i < r.CustomColors.size() && i < 16; ++i) {
          if (r.CustomColors[i] < 0) continue;
          const std::uint32_t cc = static_cast<std::uint32_t>(r.CustomColors[i]);
          QColorDialog::setCustomColor(static_cast<int>(i), QColor(cc & 0xFF, (cc >> 8) & 0xFF, (cc >> 16) & 0xFF));
        }
        QColor chosen = QColorDialog::getColor(initial, parent, ToQ(r.Title));
        if (!chosen.isValid()) return a;
        a.Result = mrOk;
        a.Color = static_cast<Integer>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
        return a;
      }
      case TDialogKind::Find:
      case TDialogKind::Replace: {
        bool replace = r.Kind == TDialogKind::Replace;
        QDialog dlg(parent);
        dlg.setWindowTitle(replace ? "Replace" : "Find");
        auto* grid = new QGridLayout(&dlg);
        auto* findEdit = new QLineEdit(ToQ(r.FindText));
        auto* replEdit = new QLineEdit(ToQ(r.ReplaceText));
        auto* matchCase = new QCheckBox("Match &case");
        auto* wholeWord = new QCheckBox("Match &whole word only");
        matchCase->setChecked(r.FindOptions.Contains(frMatchCase));
        wholeWord->setChecked(r.FindOptions.Contains(frWholeWord));
        grid->addWidget(LabelFor("Fi&nd what:", findEdit), 0, 0);
        grid->addWidget(findEdit, 0, 1);
        if (replace) {
          grid->addWidget(LabelFor("Re&place with:", replEdit), 1, 0);
          grid->addWidget(replEdit, 1, 1);
        }
        grid->addWidget(matchCase, 2, 0, 1, 2);
        grid->addWidget(wholeWord, 3, 0, 1, 2);
        auto* bb = new QDialogButtonBox;
        QPushButton* next = bb->addButton("&Find Next", QDialogButtonBox::AcceptRole);
        QPushButton* one = replace ? bb->addButton("&Replace", QDialogButtonBox::AcceptRole) : nullptr;
        QPushButton* all = replace ? bb->addButton("Replace &All", QDialogButtonBox::AcceptRole) : nullptr;
        bb->addButton(QDialogButtonBox::Cancel);
        QAbstractButton* pressed = nullptr;
        QObject::connect(bb, &QDialogButtonBox::clicked, &dlg, [&](QAbstractButton* b) { pressed = b; });
        QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        grid->addWidget(bb, 4, 0, 1, 2);
        next->setDefault(true);
        if (dlg.exec() != QDialog::Accepted) return a;
        a.Result = mrOk;
        a.FindText = FromQ(findEdit->text());
        a.ReplaceText = FromQ(replEdit->text());
        a.FindOptions = r.FindOptions;
        a.FindOptions -= TFindOptions{frFindNext, frReplace, frReplaceAll, frMatchCase, frWholeWord};
        if (matchCase->isChecked()) a.FindOptions.Include(frMatchCase);
        if (wholeWord->isChecked()) a.FindOptions.Include(frWholeWord);
        if (pressed == next) a.FindOptions.Include(frFindNext);
        if (one && pressed == one) a.FindOptions.Include(frReplace);
        if (all && pressed == all) a.FindOptions.Include(frReplaceAll);
        return a;
      }
      case TDialogKind::Print:
      case TDialogKind::PrinterSetup: return ExecutePrintDialog(r, parent);
    }
    return a;
  }

  // A small tool window beside its owner: the text, "Match case", "Find Next" and "Close".
  Integer ShowModeless(const TDialogRequest& r, const TModelessDialogEvents& Events) override {
    EnsureQtApplication();
    QWidget* parent = DialogParentWidget();
    if (r.OwnerWindow) {
      if (QWidget* owner = OwnerWidgetOfHandle(r.OwnerWindow)) parent = owner->window();
    }
    auto* dlg = new QDialog(parent, Qt::Tool);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle("Find");
    auto* grid = new QGridLayout(dlg);
    auto* findEdit = new QLineEdit(ToQ(r.FindText));
    auto* matchCase = new QCheckBox("Match &case");
    matchCase->setChecked(r.FindOptions.Contains(frMatchCase));
    matchCase->setVisible(!r.FindOptions.Contains(frHideMatchCase));
    grid->addWidget(LabelFor("Fi&nd what:", findEdit), 0, 0);
    grid->addWidget(findEdit, 0, 1);
    grid->addWidget(matchCase, 1, 0, 1, 2);
    auto* next = new QPushButton("&Find Next");
    auto* close = new QPushButton("Close");
    next->setDefault(true);
    grid->addWidget(next, 0, 2);
    grid->addWidget(close, 1, 2);
    const Integer id = ++FNextModelessId;
    FModeless[id] = dlg;
    const TFindOptions base = r.FindOptions - TFindOptions{frFindNext, frMatchCase, frReplace, frReplaceAll};
    QObject::connect(next, &QPushButton::clicked, dlg, [=] {
      TDialogResponse a;
      a.Result = mrOk;
      a.FindText = FromQ(findEdit->text());
      a.FindOptions = base + TFindOptions{frFindNext};
      if (matchCase->isChecked()) a.FindOptions.Include(frMatchCase);
      if (Events.OnFind) Events.OnFind(a);
    });
    // Closing by the button, the title bar or Escape: the events run once, while the window
    // still exists.
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(dlg, &QDialog::finished, dlg, [this, id, Events](int) {
      if (FModeless.erase(id) == 0) return;  // closed by the program
      if (Events.OnClose) Events.OnClose();
    });
    // The window opens ready for typing: active, with the cursor in the text.
    findEdit->setFocus();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return id;
  }

  void CloseModeless(Integer Id) override {
    auto it = FModeless.find(Id);
    if (it == FModeless.end()) return;
    QPointer<QDialog> dlg = it->second;
    FModeless.erase(it);
    if (dlg) dlg->close();
  }

 private:
  Integer FNextModelessId = 0;
  std::map<Integer, QPointer<QDialog>> FModeless;
};

TDesktopDialogService& DesktopService() {
  static TDesktopDialogService service;
  return service;
}

// Installs, before main runs, what the user interface answers for the lower libraries: the
// desktop windows as the dialog service and the toolkit's system locale. This file starts the
// toolkit (EnsureQtApplication), so every program that shows a window links it.
struct TToolkitServicesInit {
  TToolkitServicesInit() {
    SetDesktopDialogService(&DesktopService());
    SetSystemLocaleNameSource([] { return FromQ(QLocale::system().name()); });
  }
} GToolkitServicesInit;

}  // namespace
