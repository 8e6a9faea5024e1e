// The designer's editor dialogs: creation to first paint, offscreen, of the page options
// (with a printer of 60 papers and 10 trays), data band, group, picture, frame and string list
// dialogs; and the picture dialog loading a 4000 x 3000 JPEG (the Load button's path: the
// open dialog answered, the file read, the status refreshed) against QImageReader decoding
// the same file in the same run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/DesignerBench.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditDataBand.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditStrings.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPrinter.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/report/engine/RecordingPrinter.h"

namespace {

// The report library started once, a report with two datasets, a page with a band and a
// group header, a designer on the page, and a printer of 60 papers and 10 trays.
struct World {
  World() {
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    std::vector<Integer> papers;
    for (Integer n = 1; n <= 60; ++n) papers.push_back(n);
    auto* printer = new printrec::TRecordingPrinter(u"Bench printer", u"Desk", papers);
    ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{printer}));
    printer->Init();
    for (Integer i = 3; i <= 9; ++i) printer->Bins()->AddObject(u"Tray " + IntToStr(i), NumberToObject(i + 10));
    Report = std::make_unique<TfrxReport>(nullptr);
    Page = new TfrxReportPage(Report.get());
    Page->SetSizeAndDimensions(9, 210, 297);
    for (const char16_t* name : {u"Customers", u"Orders"}) {
      auto* ds = new TfrxUserDataSet(nullptr);
      ds->SetUserName(name);
      for (Integer i = 0; i < 20; ++i) ds->Fields()->Add(u"Field" + IntToStr(i));
      Report->DataSets()->Add(ds);
      DataSets.emplace_back(ds);
    }
    Band = new TfrxMasterData(Page);
    Group = new TfrxGroupHeader(Page);
    Group->SetCondition(u"Customers.\"Field3\"");
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
  }
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxGroupHeader* Group = nullptr;
  std::vector<std::unique_ptr<TfrxUserDataSet>> DataSets;
  std::unique_ptr<TTestDesigner> Designer;
};

World& TheWorld() {
  static World w;
  return w;
}

// Creation, the show handler and the first paint, then the dialog freed.
template <class TDialog, class Prepare>
void ShowDialog(benchmark::State& state, Prepare prepare) {
  World& w = TheWorld();
  TimeDialogShown(state, [&] {
    auto d = std::make_unique<TDialog>(w.Designer.get());
    prepare(*d, w);
    return d;
  });
}

void PageOptions(benchmark::State& state) {
  ShowDialog<TfrxPageEditorForm>(state, [](TfrxPageEditorForm&, World&) {});
}
void DataBand(benchmark::State& state) {
  ShowDialog<TfrxDataBandEditorForm>(state, [](TfrxDataBandEditorForm& d, World& w) { d.SetDataBand(w.Band); });
}
void Group(benchmark::State& state) {
  ShowDialog<TfrxGroupEditorForm>(state, [](TfrxGroupEditorForm& d, World& w) { d.SetGroupHeader(w.Group); });
}
void Picture(benchmark::State& state) {
  ShowDialog<TfrxPictureEditorForm>(state, [](TfrxPictureEditorForm&, World&) {});
}
void Frame(benchmark::State& state) {
  ShowDialog<TfrxFrameEditorForm>(state, [](TfrxFrameEditorForm&, World&) {});
}
void Strings(benchmark::State& state) {
  ShowDialog<TfrxStringsEditorForm>(state, [](TfrxStringsEditorForm& d, World&) {
    d.Memo->Lines()->SetText(u"one\r\ntwo\r\nthree");
  });
}
BENCHMARK(PageOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(DataBand)->Unit(benchmark::kMillisecond);
BENCHMARK(Group)->Unit(benchmark::kMillisecond);
BENCHMARK(Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(Strings)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 JPEG of gradients, written once.
const std::string& BigJpeg() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "fenwic-bench-dialog-picture.jpg").string();
    QImage img(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    img.save(QString::fromStdString(p), "JPG", 85);
    return p;
  }();
  return path;
}

// The Load button with the dialog on the screen: the open dialog answered, the file read, the
// status refreshed and the picture painted (stretched into the picture control, which decodes
// at the reduced scale that covers it).
void PictureLoadJpeg(benchmark::State& state) {
  TheWorld();
  const String file = Utf8ToString(BigJpeg());
  TTestDialogResponder dialogs;
  TfrxPictureEditorForm d(TheWorld().Designer.get());
  d.Show();
  ProcessPendingEvents();
  for (auto _ : state) {
    dialogs.AnswerFile(file);
    d.LoadBClick(nullptr);
    d.Image->Repaint();
    ProcessPendingEvents();
    benchmark::DoNotOptimize(d.Image->Picture()->Width());
    state.PauseTiming();
    d.ClearBClick(nullptr);
    ProcessPendingEvents();
    dialogs.ClearShown();
    state.ResumeTiming();
  }
  d.Hide();
}

// The same file read by the Load button and decoded at its full size, as the peer decodes it.
void PictureLoadJpegFullDecode(benchmark::State& state) {
  TheWorld();
  const String file = Utf8ToString(BigJpeg());
  TTestDialogResponder dialogs;
  TfrxPictureEditorForm d(TheWorld().Designer.get());
  for (auto _ : state) {
    dialogs.AnswerFile(file);
    d.LoadBClick(nullptr);
    auto* jpeg = ObjectAs<TJPEGImage>(d.Image->Picture()->Graphic());
    benchmark::DoNotOptimize(jpeg ? jpeg->Bitmap()->Width() : 0);
    state.PauseTiming();
    d.ClearBClick(nullptr);
    dialogs.ClearShown();
    state.ResumeTiming();
  }
}

void QImageReaderJpeg(benchmark::State& state) {
  const QString file = QString::fromStdString(BigJpeg());
  for (auto _ : state) {
    QImageReader reader(file);
    QImage img = reader.read();
    benchmark::DoNotOptimize(img.width());
  }
}
BENCHMARK(PictureLoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureLoadJpegFullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(QImageReaderJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
