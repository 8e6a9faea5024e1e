// Print devices: the file device, page settings, jobs written as PDF.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/print/Printers.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libcups\n"; }

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

void EnsureApp() {
  static int argc = 1;
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

TEST(PrintDevice, FileDeviceLaysOutPagesAtItsResolution) {
  auto d = TPrintDevice::CreateFileDevice(600);
  EXPECT_TRUE(d->IsFileDevice());
  EXPECT_EQ(d->Paper(), DMPAPER_A4);
  EXPECT_EQ(d->DpiX(), 600);
  TPrinterCanvas* c = d->Canvas();
  EXPECT_TRUE(c->IsPrinter());
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALHEIGHT), 7016);
  d->SetPaper(DMPAPER_A4, 0, 0, poLandscape);
  EXPECT_DOUBLE_EQ(d->PaperWidth(), 297);
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 7016);
  d->SetPaper(DMPAPER_USER, 100, 150, poPortrait);
  EXPECT_EQ(d->Paper(), DMPAPER_USER);
  EXPECT_DOUBLE_EQ(d->PaperHeight(), 150);
  EXPECT_THROW(d->SetPaper(DMPAPER_USER, 0, 150, poPortrait), EPrinter);
  // Measuring works without a job; drawing does not.
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(10);
  EXPECT_EQ(c->Font()->Height(), -83);
  EXPECT_GT(c->TextWidth(u"Hello"), 100);
  EXPECT_THROW(c->FillRect(Rect(0, 0, 10, 10)), EInvalidOperation);
  // The file device prints only to files.
  EXPECT_THROW(d->BeginDoc(u"Job"), EPrinter);
  bool hasA4 = false;
  for (auto& p : d->Papers())
    if (p.Number == DMPAPER_A4) hasA4 = std::abs(p.Width - 210) < 0.5 && std::abs(p.Height - 297) < 0.5;
  EXPECT_TRUE(hasA4);
}

TEST(PrintDevice, JobsWritePdfPagesWithTheirOwnSizes) {
  EnsureApp();
  char tmpl[] = "/tmp/fenwic_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/job.pdf";
  auto d = TPrintDevice::CreateFileDevice(300);
  d->SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d->BeginDoc(u"Report", Utf8ToString(file));
  TPrinterCanvas* c = d->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(12);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(100, 100, u"First sheet");
  c->Rectangle(50, 50, 1000, 400);
  d->SetPaper(DMPAPER_A4, 0, 0, poLandscape);
  d->NewPage();
  c->TextOut(100, 100, u"Landscape sheet");
  EXPECT_EQ(d->PageNumber(), 2);
  d->EndDoc();
  EXPECT_FALSE(d->Printing());
  std::string info = Shell("pdfinfo -f 1 -l 2 '" + file + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  595 x 842"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  842 x 595"), std::string::npos) << info;
  std::string text = Shell("pdftotext '" + file + "' - 2>&1");
  EXPECT_NE(text.find("First sheet"), std::string::npos) << text;
  EXPECT_NE(text.find("Landscape sheet"), std::string::npos) << text;
  std::remove(file.c_str());
  // A raw job to a file keeps the bytes.
  std::string raw = std::string(tmpl) + "/raw.prn";
  d->BeginRawDoc(u"Raw", Utf8ToString(raw));
  d->WriteRaw(std::string("\x1B@Hello\f", 8));
  d->EndRawDoc();
  EXPECT_EQ(Shell("cat '" + raw + "'"), std::string("\x1B@Hello\f", 8));
  std::remove(raw.c_str());
  std::remove(tmpl);
}

TEST(PrintDevice, UnknownPrinterIsAnError) {
  EnsureApp();
  EXPECT_THROW(TPrintDevice(u"No Such Printer 42"), EPrinter);
  // The list of system printers may be empty here; the default is then "".
  auto names = SystemPrinterNames();
  if (names.empty()) {
    EXPECT_TRUE(SystemDefaultPrinterName().empty());
  }
}

}  // namespace
