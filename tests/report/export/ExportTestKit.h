#pragma once
// What the export tests share: a temporary folder, keeping outputs for a look by hand
// ($FENWIC_KEEP_OUTPUT), running an outside reader with a timeout, the sample prepared report
// built through the prepared document's API, and running a filter over prepared pages the way
// the export driver does.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxChBox.h"
#include "report/model/frxClass.h"
#include "tests/report/export/ExportHandOver.h"
#include "tests/TestText.h"

namespace exporttest {

// The process's separators that the export tests' formats assume ("." for decimals, "," for
// thousands and lists), put back as they were when the scope ends.
struct TPointSeparators {
  TFormatSettings Saved = FormatSettings;
  TPointSeparators() {
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ThousandSeparator = u',';
    FormatSettings.ListSeparator = u',';
  }
  ~TPointSeparators() { FormatSettings = Saved; }
};

using ::U8;

struct TempDir {
  TempDir() {
    static int serial = 0;
    Path = std::filesystem::temp_directory_path() /
           ("fenwic-export-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // A folder of this name left by an ended process whose number this one got again is
    // stale: start from an empty one, so a test that counts what it wrote counts only that.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
    std::filesystem::create_directories(Path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  String File(const std::string& Name) const { return Utf8ToString((Path / Name).string()); }
  std::string Str(const std::string& Name) const { return (Path / Name).string(); }
  std::filesystem::path Path;
};

inline std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Copies a written file into $FENWIC_KEEP_OUTPUT (when set) under its own name.
inline void KeepOutput(const std::string& Path) {
  const char* keep = std::getenv("FENWIC_KEEP_OUTPUT");
  if (!keep || !*keep) return;
  std::error_code ec;
  std::filesystem::create_directories(keep, ec);
  std::filesystem::copy_file(Path, std::filesystem::path(keep) / std::filesystem::path(Path).filename(),
                             std::filesystem::copy_options::overwrite_existing, ec);
}

// The folder of the sample exports: $FENWIC_SAMPLE_DIR when set (scripts/export-samples.sh),
// otherwise Temp's folder; created when missing.
inline std::filesystem::path SampleOutputDir(const TempDir& Temp) {
  const char* env = std::getenv("FENWIC_SAMPLE_DIR");
  std::filesystem::path dir = env && *env ? std::filesystem::path(env) : Temp.Path;
  std::filesystem::create_directories(dir);
  return dir;
}

struct ReaderResult {
  int ExitCode = -1;
  std::string Output;
};

// Runs an outside program (Args already quoted for the shell) with a time limit and returns
// its exit code and its standard output and error. A missing program fails the test, naming
// the Debian package that brings it. LibreOffice ("soffice") runs with a private profile of
// its own, so that several can run side by side (RunReadersSideBySide). Env (NAME=value words)
// is set for the program alone.
inline ReaderResult RunReader(const std::string& Program, const std::string& Args, const std::string& Package,
                              int Seconds = 60, const std::string& Env = "") {
  ReaderResult r;
  if (std::system(("command -v " + Program + " >/dev/null 2>&1").c_str()) != 0) {
    ADD_FAILURE() << Program << " is not installed (Debian package " << Package << ")";
    return r;
  }
  std::string profile;
  if (Program == "soffice" || Program == "libreoffice") {
    // A private profile per run: no shared settings, no lock held by another instance.
    static std::atomic<int> serial{0};
    profile = (std::filesystem::temp_directory_path() /
               ("fenwic-lo-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                  .string();
    std::filesystem::create_directories(profile);
  }
  std::string cmd = (Env.empty() ? std::string() : "env " + Env + " ") + "timeout " + std::to_string(Seconds) + " " +
                    Program + (profile.empty() ? std::string() : " -env:UserInstallation=file://" + profile) + " " +
                    Args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.Output.append(buf.data(), n);
  int status = ::pclose(p);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!profile.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
  }
  return r;
}

// One call of RunReader.
struct ReaderCall {
  std::string Program, Args, Package;
  int Seconds = 60;
  std::string Env = "";
};

// Runs the readers side by side (each as RunReader runs it) and returns their results in the
// order of Calls: a check that converts files to several formats waits for the slowest
// conversion rather than for their sum. The calls must not write the same files.
inline std::vector<ReaderResult> RunReadersSideBySide(const std::vector<ReaderCall>& Calls) {
  std::vector<std::future<ReaderResult>> running;
  for (const ReaderCall& c : Calls)
    running.push_back(std::async(std::launch::async, [&c] { return RunReader(c.Program, c.Args, c.Package, c.Seconds, c.Env); }));
  std::vector<ReaderResult> results;
  for (auto& f : running) results.push_back(f.get());
  return results;
}

// The call of LibreOffice that converts Files to Target into Out, with a fixed locale (English
// number formats), whatever the user's settings.
inline ReaderCall LibreOfficeConversion(const TempDir& Out, const std::string& Target,
                                        const std::vector<std::string>& Files) {
  std::string args = "--headless --norestore --convert-to '" + Target + "' --outdir '" + Out.Str("") + "'";
  for (const std::string& f : Files) args += " '" + f + "'";
  return {"soffice", args, "libreoffice-calc-nogui, libreoffice-writer-nogui", 600, "LC_ALL=C.UTF-8"};
}

// Runs LibreOffice once over Files, converting them to Target, into Out (LibreOfficeConversion).
inline ReaderResult ConvertByLibreOffice(const TempDir& Out, const std::string& Target,
                                         const std::vector<std::string>& Files) {
  const ReaderCall c = LibreOfficeConversion(Out, Target, Files);
  return RunReader(c.Program, c.Args, c.Package, c.Seconds, c.Env);
}

// ---------------------------------------------------------------------------------------
// The sample prepared report

inline TfrxMemoView* AddMemo(TfrxComponent* Parent, const String& Name, Extended L, Extended T, Extended W, Extended H,
                             const String& Text) {
  auto* m = new TfrxMemoView(Parent);
  m->SetName(Name);
  m->SetBounds(L, T, W, H);
  m->SetText(Text);
  return m;
}

inline TfrxPictureView* AddPicture(TfrxComponent* Parent, const String& Name, Extended L, Extended T, Extended W,
                                   Extended H, TGraphic* Graphic) {
  auto* p = new TfrxPictureView(Parent);
  p->SetName(Name);
  p->SetBounds(L, T, W, H);
  p->Picture()->SetGraphic(Graphic);
  return p;
}

// A small picture: four coloured quarters.
inline std::unique_ptr<TBitmap> SamplePicture() {
  auto b = std::make_unique<TBitmap>(48, 32, pf24bit);
  TCanvas* c = b->Canvas();
  const TColor colors[4] = {clRed, clLime, clBlue, clYellow};
  for (int i = 0; i < 4; ++i) {
    c->Brush()->SetColor(colors[i]);
    c->FillRect(Rect((i % 2) * 24, (i / 2) * 16, (i % 2) * 24 + 24, (i / 2) * 16 + 16));
  }
  return b;
}

// The sample report: four pages (the third landscape) with texts in Latin, Cyrillic, Hebrew,
// Arabic and CJK scripts, every alignment, rotated texts, tags, a highlighted text, every frame
// style, a drop shadow, lines with arrows, every shape, a picture twice on a page, check boxes,
// links (web, "@3", "#anchor"), an outline, formatted numbers, a page header and footer and a
// page colour. Built through the prepared document's API, as the engine would.
inline void BuildSampleReport(TfrxReport* Report) {
  auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  ASSERT_NE(pages, nullptr);
  Report->Engine()->SetFinalPass(true);

  auto* portrait = new TfrxReportPage(Report);
  portrait->SetName(u"Page1");
  portrait->SetColor(0xF0FFF0);
  auto* landscape = new TfrxReportPage(Report);
  landscape->SetName(u"Page2");
  landscape->SetOrientation(poLandscape);

  auto header = [](TfrxReportPage* Page, const String& Prefix) {
    auto* h = new TfrxPageHeader(Page);
    h->SetName(Prefix + u"Header");
    h->SetBounds(0, 0, 700, 24);
    TfrxMemoView* m = AddMemo(h, Prefix + u"HeaderText", 0, 0, 700, 22, u"Sample report");
    m->SetHAlign(haCenter);
    m->Font()->SetStyle(TFontStyles{fsBold});
    m->Frame()->SetTyp(TfrxFrameTypes{ftBottom});
    auto* f = new TfrxPageFooter(Page);
    f->SetName(Prefix + u"Footer");
    f->SetBounds(0, 0, 700, 20);
    AddMemo(f, Prefix + u"FooterText", 0, 0, 700, 18, u"Page footer")->SetHAlign(haRight);
  };
  header(portrait, u"P");
  header(landscape, u"L");

  // Page 1: scripts and alignments.
  auto* texts = new TfrxMasterData(portrait);
  texts->SetName(u"Texts");
  texts->SetBounds(0, 40, 700, 400);
  const char16_t* scripts[] = {u"Latin: The quick brown fox", u"Кириллица: Съешь же ещё", u"עברית: שלום עולם",
                               u"العربية: مرحبا بالعالم", u"中文：你好，世界"};
  for (int i = 0; i < 5; ++i) {
    TfrxMemoView* m = AddMemo(texts, u"Script" + IntToStr(i + 1), 0, i * 26, 330, 22, scripts[i]);
    m->Font()->SetName(u"DejaVu Sans");
    if (i == 4) m->Font()->SetName(u"WenQuanYi Zen Hei");
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  }
  const TfrxHAlign ha[] = {haLeft, haCenter, haRight, haBlock};
  const TfrxVAlign va[] = {vaTop, vaCenter, vaBottom};
  for (int i = 0; i < 12; ++i) {
    TfrxMemoView* m = AddMemo(texts, u"Align" + IntToStr(i + 1), 350 + (i % 4) * 88, (i / 4) * 44, 84, 40,
                              u"Align text wraps here");
    m->SetHAlign(ha[i % 4]);
    m->SetVAlign(va[i / 4]);
    m->SetWordWrap(true);
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  }
  TfrxMemoView* rot90 = AddMemo(texts, u"Rotated90", 0, 140, 30, 120, u"Rotated 90");
  rot90->SetRotation(90);
  TfrxMemoView* rot45 = AddMemo(texts, u"Rotated45", 40, 140, 120, 120, u"Rotated 45");
  rot45->SetRotation(45);
  TfrxMemoView* tags = AddMemo(texts, u"Tags", 180, 140, 240, 22, u"<b>bold</b> <i>italic</i> <u>under</u>");
  tags->SetAllowHTMLTags(true);
  TfrxMemoView* hl = AddMemo(texts, u"Highlighted", 180, 170, 240, 22, u"Highlighted: -42");
  hl->SetColor(clYellow);
  hl->Font()->SetColor(clRed);
  TfrxMemoView* num = AddMemo(texts, u"Number", 180, 200, 240, 22, u"1 234 567.89");
  num->SetHAlign(haRight);
  TfrxMemoView* web = AddMemo(texts, u"WebLink", 180, 230, 240, 22, u"Web link");
  web->SetURL(u"https://example.org/");
  web->Font()->SetColor(clBlue);
  AddMemo(texts, u"PageLink", 180, 256, 240, 22, u"Go to page 3")->SetURL(u"@3");
  AddMemo(texts, u"AnchorLink", 180, 282, 240, 22, u"Go to the anchor")->SetURL(u"#shapes");

  // Page 2: frames, shapes, lines, pictures, check boxes.
  auto* shapes = new TfrxMasterData(portrait);
  shapes->SetName(u"Shapes");
  shapes->SetBounds(0, 460, 700, 500);
  const TfrxFrameStyle styles[] = {fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare};
  for (int i = 0; i < 8; ++i) {
    TfrxMemoView* m = AddMemo(shapes, u"Frame" + IntToStr(i + 1), (i % 4) * 170, (i / 4) * 50, 160, 40,
                              u"Frame style " + IntToStr(i + 1));
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    m->Frame()->SetStyle(styles[i]);
    m->Frame()->SetWidth(i == 5 ? 3 : 1);
  }
  TfrxMemoView* shadow = AddMemo(shapes, u"Shadow", 0, 110, 160, 40, u"Drop shadow");
  shadow->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  shadow->Frame()->SetDropShadow(true);
  shadow->Frame()->SetShadowWidth(4);
  const TfrxShapeKind kinds[] = {skRectangle, skRoundRectangle, skEllipse, skTriangle,
                                 skDiamond,   skDiagonal1,      skDiagonal2};
  for (int i = 0; i < 7; ++i) {
    auto* s = new TfrxShapeView(shapes);
    s->SetName(u"Shape" + IntToStr(i + 1));
    s->SetBounds(i * 95, 170, 85, 60);
    s->SetShape(kinds[i]);
    s->SetColor(i % 2 ? clSkyBlue : clCream);
  }
  for (int i = 0; i < 3; ++i) {
    auto* l = new TfrxLineView(shapes);
    l->SetName(u"Line" + IntToStr(i + 1));
    l->SetBounds(200 + i * 120, 120, 100, i == 1 ? 0 : 30);
    l->SetDiagonal(i != 1);
    l->SetArrowStart(i >= 1);
    l->SetArrowEnd(true);
  }
  std::unique_ptr<TBitmap> pic = SamplePicture();
  for (int i = 0; i < 2; ++i) {
    auto* p = AddPicture(shapes, u"Picture" + IntToStr(i + 1), i * 120, 250, 96 + i * 48, 64 + i * 32, pic.get());
    p->SetStretched(true);
  }
  for (int i = 0; i < 2; ++i) {
    auto* cb = new TfrxCheckBoxView(shapes);
    cb->SetName(u"Check" + IntToStr(i + 1));
    cb->SetBounds(300 + i * 30, 260, 20, 20);
    cb->SetChecked(i == 0);
  }

  // Landscape page: a wide table of formatted numbers.
  auto* table = new TfrxMasterData(landscape);
  table->SetName(u"Table");
  table->SetBounds(0, 40, 1000, 24);
  for (int c = 0; c < 6; ++c) {
    TfrxMemoView* m = AddMemo(table, u"Cell" + IntToStr(c + 1), c * 160, 0, 156, 22, String());
    m->SetHAlign(haRight);
    m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  }

  pages->Initialize();
  pages->AddSourcePage(portrait);
  pages->AddSourcePage(landscape);
  pages->BeginPass();
  auto outputBand = [&](TfrxBand* Band, Extended Y) {
    Band->SetTop(Y);
    pages->AddObject(Band);
  };
  auto headerFooter = [&](TfrxReportPage* Page, const String& Prefix, Extended FooterY) {
    outputBand(ObjectAs<TfrxBand>(Report->FindObject(Prefix + u"Header")), 0);
    outputBand(ObjectAs<TfrxBand>(Report->FindObject(Prefix + u"Footer")), FooterY);
  };
  // 1
  pages->AddPage(portrait);
  pages->Outline()->LevelRoot();
  pages->Outline()->AddItem(u"Scripts and alignments", 0);
  headerFooter(portrait, u"P", 1000);
  outputBand(texts, 40);
  // 2
  pages->AddPage(portrait);
  pages->Outline()->AddItem(u"Frames and shapes", 0);
  pages->AddAnchor(u"shapes");
  headerFooter(portrait, u"P", 1000);
  outputBand(shapes, 40);
  // 3 (landscape)
  pages->AddPage(landscape);
  pages->Outline()->AddItem(u"Numbers", 0);
  headerFooter(landscape, u"L", 680);
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 6; ++c) {
      auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(table->Objects()->Items(c)));
      m->SetText(FormatFloat(u"#,##0.00", (r + 1) * 1234.5 * (c + 1) - 0.005));
    }
    outputBand(table, 40 + r * 24);
  }
  // 4
  pages->AddPage(portrait);
  pages->Outline()->AddItem(u"Last page", 0);
  headerFooter(portrait, u"P", 1000);
  outputBand(texts, 40);
  pages->Finish();
}

// A template page "P" of Report with one master band "B" on it, 700 x Height units.
inline TfrxMasterData* AddBandPage(TfrxReport* Report, Extended Height) {
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"P");
  auto* band = new TfrxMasterData(page);
  band->SetName(u"B");
  band->SetBounds(0, 0, 700, Height);
  return band;
}

// Replaces Report's prepared document with Count pages of Band's template page, each showing
// Band once at Top, as the engine would.
inline void ShowBandOnPages(TfrxReport* Report, TfrxBand* Band, int Count = 1, Extended Top = 0) {
  auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  auto* page = ObjectAs<TfrxReportPage>(Band->Parent());
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(page, nullptr);
  Report->Engine()->SetFinalPass(true);
  pages->Initialize();
  pages->AddSourcePage(page);
  pages->BeginPass();
  for (int i = 0; i < Count; ++i) {
    pages->AddPage(page);
    Band->SetTop(Top);
    pages->AddObject(Band);
  }
  pages->Finish();
}

// A plain document: Count pages of Width x Height report units, each with one filled
// rectangle object at (Left, Top) of Size x Size units in Color (margins 0).
inline void BuildPlainReport(TfrxReport* Report, int Count, Extended WidthMM, Extended HeightMM, Extended Left,
                             Extended Top, Extended Size, TColor Color = clBlack) {
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Plain");
  page->SetPaperWidth(WidthMM);
  page->SetPaperHeight(HeightMM);
  page->SetLeftMargin(0);
  page->SetTopMargin(0);
  page->SetRightMargin(0);
  page->SetBottomMargin(0);
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band");
  band->SetBounds(0, Top, Size, Size);
  auto* box = new TfrxShapeView(band);
  box->SetName(u"Box");
  box->SetBounds(Left, 0, Size, Size);
  box->SetColor(Color);
  box->Frame()->SetColor(Color);
  ShowBandOnPages(Report, band, Count, Top);
}

// A report whose errors go to its Errors list (no message box).
inline std::unique_ptr<TfrxReport> NewSilentReport() {
  auto report = std::make_unique<TfrxReport>(nullptr);
  report->EngineOptions()->SetNewSilentMode(simSilent);
  return report;
}

// A silent report holding the sample prepared pages (BuildSampleReport).
inline std::unique_ptr<TfrxReport> NewSampleReport() {
  auto report = NewSilentReport();
  BuildSampleReport(report.get());
  return report;
}

// Runs Filter over the prepared pages as the export driver does (HandOverPages, then
// Finish), without a dialog.
inline bool ExportByHand(TfrxReport* Report, TfrxCustomExportFilter* Filter) {
  if (!HandOverPages(Report, Filter)) return false;
  Filter->Finish();
  return true;
}

}  // namespace exporttest
