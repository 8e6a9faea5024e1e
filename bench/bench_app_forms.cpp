// The form loader: a form of 50 controls (every kind) built from forms.xml and shown
// offscreen, against the toolkit's loader of .ui descriptions building and showing an
// equivalent form of 50 widgets, in the same run; a 20-form application loaded whole; and
// forms of 50 controls of one kind against their peers.
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QWidget>
#include <cstdlib>
#include <string>
#ifdef HAVE_QT_UITOOLS
#include <QUiLoader>
#endif

#include "app/dbLoadForm.h"
#include "app/main.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

void Init() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    FreeFixedForms();
    CreateFixedForms();
    return true;
  }();
  (void)ready;
}

// Frees the loaded forms and, at once, their toolkit widgets. A freed control's widgets are
// deleted by the event loop once the current event is over; the benchmark runs no loop, so
// without this they would pile up hidden from one iteration to the next (megabytes each, and
// every later window would be built beside them), where the peer deletes its widget.
void FreeForms() {
  FreeLoadedForms();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times building the forms Forms() gives and showing the last one; they are freed outside the
// timing.
template <class Described>
void TimeLoadForms(benchmark::State& state, Described Forms) {
  for (auto _ : state) {
    LoadForms(frmMainFenwic, Forms());
    Screen->Forms(Screen->FormCount() - 1)->Show();
    ProcessPendingEvents();
    state.PauseTiming();
    FreeForms();
    state.ResumeTiming();
  }
}

#ifdef HAVE_QT_UITOOLS
// The peer's side: the toolkit's loader building and showing the widget of the description;
// it is deleted outside the timing.
void TimeQUiLoader(benchmark::State& state, const QByteArray& Ui) {
  QUiLoader loader;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(Ui);
    buffer.open(QIODevice::ReadOnly);
    QWidget* w = loader.load(&buffer);
    w->show();
    QApplication::processEvents();
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
}
#endif

// The loader's kinds of controls with the attributes the forms give them, and the toolkit's
// widget class standing for each in the peer's description.
const char* const kKinds[] = {"TdbLabel Caption=\"Label\"", "TdbEdit dbFilter=\"(=\"", "TdbButton Caption=\"Go\"",
                              "TdbComboBox", "TdbCheckBox Caption=\"Check\"", "TdbMemo", "TdbEditCount",
                              "TdbDateTimePicker", "TdbPanel", "TdbGroupBox Caption=\"Group\"", "TdbStringGrid",
                              "TdbImage", "TdbImageDataBase", "TdbFileToDatabase", "TdbPageControl",
                              "TdbMonthCalendar"};
const char* const kPeerClasses[] = {"QLabel", "QLineEdit", "QPushButton", "QComboBox", "QCheckBox", "QPlainTextEdit",
                                    "QLineEdit", "QDateTimeEdit", "QFrame", "QGroupBox", "QTableWidget", "QLabel",
                                    "QLabel", "QLineEdit", "QTabWidget", "QCalendarWidget"};
constexpr int kKindCount = 16;

// 50 controls: ten rows of five, every kind of the loader among them.
std::string FormXml(const std::string& Name) {
  const char* const* kinds = kKinds;
  std::string xml = "<" + Name + " Caption=\"Form\" Width=\"800\" Height=\"600\">";
  for (int i = 0; i < 50; ++i) {
    const int k = i % 16;
    xml += '<';
    xml += kinds[k];
    xml += " Name=\"c" + std::to_string(i) + "\" Left=\"" +
           std::to_string(10 + (i % 5) * 150) + "\" Top=\"" + std::to_string(10 + (i / 5) * 55) +
           "\" Width=\"140\" Height=\"" + (k == 15 ? "160" : "24") + "\" TabStop=\"True\" TabOrder=\"" +
           std::to_string(50 - i) + "\"/>";
  }
  return xml + "</" + Name + ">";
}

// The peer's equivalent: 50 widgets of matching kinds in a .ui description.
QByteArray UiXml() {
  const char* const* classes = kPeerClasses;
  std::string ui =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Form</class>"
      "<widget class=\"QWidget\" name=\"Form\"><property name=\"geometry\"><rect><x>0</x><y>0</y>"
      "<width>800</width><height>600</height></rect></property>"
      "<property name=\"windowTitle\"><string>Form</string></property>";
  for (int i = 0; i < 50; ++i) {
    const int k = i % 16;
    ui += "<widget class=\"" + std::string(classes[k]) + "\" name=\"c" + std::to_string(i) +
          "\"><property name=\"geometry\"><rect><x>" + std::to_string(10 + (i % 5) * 150) + "</x><y>" +
          std::to_string(10 + (i / 5) * 55) + "</y><width>140</width><height>" + (k == 15 ? "160" : "24") +
          "</height></rect></property>";
    if (k == 0 || k == 2 || k == 4) ui += "<property name=\"text\"><string>Text</string></property>";
    ui += "</widget>";
  }
  ui += "</widget></ui>";
  return QByteArray::fromStdString(ui);
}

void BM_LoadForms_Form50(benchmark::State& state) {
  Init();
  const std::vector<TFormElement> forms =
      ParseFormsDescription("<main><frmMainB/>" + FormXml("frmB") + "</main>");
  TimeLoadForms(state, [&]() -> const std::vector<TFormElement>& { return forms; });
}

// The whole pipeline from the file's bytes: reading the description is part of the work.
void BM_LoadForms_Form50_FromText(benchmark::State& state) {
  Init();
  const std::string xml = "<main><frmMainB/>" + FormXml("frmB") + "</main>";
  TimeLoadForms(state, [&] { return ParseFormsDescription(xml); });
}

#ifdef HAVE_QT_UITOOLS
void BM_Peer_QUiLoader_Form50(benchmark::State& state) {
  Init();
  const QByteArray ui = UiXml();
  TimeQUiLoader(state, ui);
}
BENCHMARK(BM_Peer_QUiLoader_Form50)->Unit(benchmark::kMillisecond);
#endif

// A 20-form application: the description read and every form built (not shown).
void BM_LoadForms_Application20(benchmark::State& state) {
  Init();
  std::string xml = "<main><frmMainB/>";
  for (int i = 0; i < 20; ++i) xml += FormXml("frm" + std::to_string(i));
  xml += "</main>";
  for (auto _ : state) {
    LoadForms(frmMainFenwic, ParseFormsDescription(xml));
    state.PauseTiming();
    FreeForms();
    state.ResumeTiming();
  }
  state.counters["controls"] = 20 * 50;
}

BENCHMARK(BM_LoadForms_Form50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadForms_Form50_FromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadForms_Application20)->Unit(benchmark::kMillisecond);

// Forms of 50 controls of one kind (the argument: the kind's place in kKinds), against the
// peer building 50 widgets of the class standing for it: where a kind costs more than its peer.
std::string KindFormXml(int Kind) {
  const bool tall = Kind == kKindCount - 1;
  std::string xml = "<main><frmMainB/><frmK Caption=\"Form\" Width=\"800\" Height=\"600\">";
  for (int i = 0; i < 50; ++i) {
    xml += '<';
    xml += kKinds[Kind];
    xml += " Name=\"c" + std::to_string(i) + "\" Left=\"" + std::to_string(10 + (i % 5) * 150) + "\" Top=\"" +
           std::to_string(10 + (i / 5) * 55) + "\" Width=\"140\" Height=\"" + (tall ? "160" : "24") +
           "\" TabStop=\"True\" TabOrder=\"" + std::to_string(i) + "\"/>";
  }
  return xml + "</frmK></main>";
}

QByteArray KindUiXml(int Kind) {
  const bool tall = Kind == kKindCount - 1;
  std::string ui =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Form</class>"
      "<widget class=\"QWidget\" name=\"Form\"><property name=\"geometry\"><rect><x>0</x><y>0</y>"
      "<width>800</width><height>600</height></rect></property>";
  for (int i = 0; i < 50; ++i) {
    ui += "<widget class=\"";
    ui += kPeerClasses[Kind];
    ui += "\" name=\"c" + std::to_string(i) + "\"><property name=\"geometry\"><rect><x>" +
          std::to_string(10 + (i % 5) * 150) + "</x><y>" + std::to_string(10 + (i / 5) * 55) +
          "</y><width>140</width><height>" + (tall ? "160" : "24") + "</height></rect></property></widget>";
  }
  return QByteArray::fromStdString(ui + "</widget></ui>");
}

void BM_LoadForms_Kind50(benchmark::State& state) {
  Init();
  const std::vector<TFormElement> forms = ParseFormsDescription(KindFormXml(static_cast<int>(state.range(0))));
  TimeLoadForms(state, [&]() -> const std::vector<TFormElement>& { return forms; });
  state.SetLabel(std::string(kKinds[state.range(0)]).substr(0, std::string(kKinds[state.range(0)]).find(' ')));
}
BENCHMARK(BM_LoadForms_Kind50)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);

#ifdef HAVE_QT_UITOOLS
void BM_Peer_QUiLoader_Kind50(benchmark::State& state) {
  Init();
  const QByteArray ui = KindUiXml(static_cast<int>(state.range(0)));
  TimeQUiLoader(state, ui);
  state.SetLabel(kPeerClasses[state.range(0)]);
}
BENCHMARK(BM_Peer_QUiLoader_Kind50)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
