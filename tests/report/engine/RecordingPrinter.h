#pragma once
// A printer for the printing tests: it logs every call it gets ("BeginDoc", "SetPrintParams
// 9 210x297 portrait bin 7 duplex 1 copies 1", "Clip 0 0 1122 1586" ...) and records the
// drawing of each sheet on a metafile canvas, so tests see which pages came out on which
// sheet, in which order, with which settings and where.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPrinter.h"

namespace printrec {

// The sheet's canvas: a metafile recording that also logs the clip rectangles the printing
// gives it (those of the first saved state; the objects' own clips are not logged).
class TSheetCanvas : public TMetafileCanvas {
 public:
  TSheetCanvas(TMetafile* Metafile, std::vector<std::string>* Log) : TMetafileCanvas(Metafile), FLog(Log) {}
  Integer SaveDC() override {
    ++FDepth;
    return TMetafileCanvas::SaveDC();
  }
  bool RestoreDC(Integer Level) override {
    --FDepth;
    return TMetafileCanvas::RestoreDC(Level);
  }
  int IntersectClipRect(Integer L, Integer T, Integer R, Integer B) override {
    if (FDepth == 1)
      FLog->push_back("Clip " + std::to_string(L) + " " + std::to_string(T) + " " + std::to_string(R) + " " +
                      std::to_string(B));
    return TMetafileCanvas::IntersectClipRect(L, T, R, B);
  }

 private:
  std::vector<std::string>* FLog;
  Integer FDepth = 0;
};

struct TSheet {
  std::unique_ptr<TMetafile> Picture = std::make_unique<TMetafile>();
  Integer Paper = 0;
  Extended Width = 0, Height = 0;
  TPrinterOrientation Orientation = poPortrait;
  Integer Bin = 0, Duplex = 0, Copies = 1;
  // The texts drawn on the sheet, in drawing order, without line ends.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TMetafileTextRun& r : Picture->TextRuns()) {
      std::string t = StringToUtf8(r.Text);
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
};

class TRecordingPrinter : public TfrxCustomPrinter {
 public:
  explicit TRecordingPrinter(const String& Name, const String& Port = u"Desk",
                             std::vector<Integer> PaperNumbers = {1, 8, 9, 11})
      : TfrxCustomPrinter(Name, Port), FPaperNumbers(std::move(PaperNumbers)) {}

  // Settings of the test.
  Integer Dpi = 96;
  Extended Margin = 0;  // all four unprintable edges, millimetres
  bool Valid = true;    // false: Init leaves the printer uninitialized
  // The duplex the properties dialog answers (printer numbers; -1 leaves it).
  Integer PropertiesDuplex = -1;

  std::vector<std::string> Log;
  std::vector<TSheet> Sheets;

  void Init() override {
    if (FInitialized || !Valid) return;
    FDPI = Point(Dpi, Dpi);
    FDefPaper = DMPAPER_A4;
    FDefPaperWidth = 210;
    FDefPaperHeight = 297;
    FDefOrientation = poPortrait;
    FDefBin = DMBIN_AUTO;
    FDefDuplex = DMDUP_SIMPLEX;
    for (Integer n : FPaperNumbers) {
      Extended w = 0, h = 0;
      FindStandardPaper(n, w, h);
      FPapers->AddObject(u"Paper " + IntToStr(n), NumberToObject(n));
    }
    FBins->AddObject(u"Upper", NumberToObject(1));
    FBins->AddObject(u"Lower", NumberToObject(2));
    SetSheet(DMPAPER_A4, 210, 297, poPortrait);
    FInitialized = true;
  }
  void Abort() override {
    Log.push_back("Abort");
    FCanvas2.reset();
    FPrinting = false;
  }
  void BeginDoc() override {
    Log.push_back("BeginDoc " + StringToUtf8(FTitle) + (FFileName.empty() ? "" : " to " + StringToUtf8(FFileName)));
    FPrinting = true;
  }
  void BeginPage() override {
    Log.push_back("BeginPage");
    Sheets.emplace_back();
    TSheet& s = Sheets.back();
    s.Paper = FPaper;
    s.Width = FPaperWidth;
    s.Height = FPaperHeight;
    s.Orientation = FOrientation;
    s.Bin = FBin;
    s.Duplex = FDuplexSet;
    s.Copies = FCopies;
    FCanvas2 = std::make_unique<TSheetCanvas>(s.Picture.get(), &Log);
  }
  void EndPage() override {
    Log.push_back("EndPage");
    FCanvas2.reset();
  }
  void EndDoc() override {
    Log.push_back("EndDoc");
    FPrinting = false;
  }
  void BeginRAWDoc() override {}
  void EndRAWDoc() override {}
  void WriteRAWDoc(const std::string&) override {}
  void SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                     TPrinterOrientation AOrientation) override {
    Log.push_back("SetViewParams " + std::to_string(APaperSize));
    SetSheet(APaperSize, APaperWidth, APaperHeight, AOrientation);
  }
  void SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight, TPrinterOrientation AOrientation,
                      Integer ABin, Integer ADuplex, Integer ACopies) override {
    SetSheet(APaperSize, APaperWidth, APaperHeight, AOrientation);
    FBin = ABin;
    FDuplexSet = ADuplex;
    FCopies = ACopies;
    char buf[160];
    std::snprintf(buf, sizeof buf, "SetPrintParams %d %gx%g %s bin %d duplex %d copies %d", APaperSize,
                  double(FPaperWidth), double(FPaperHeight), AOrientation == poLandscape ? "landscape" : "portrait",
                  ABin, ADuplex, ACopies);
    Log.push_back(buf);
  }
  void PropertiesDlg() override {
    Log.push_back("PropertiesDlg");
    FDuplex = PropertiesDuplex;
  }
  TCanvas* PageCanvas() override { return FCanvas2.get(); }

  // The log lines that start with Prefix.
  std::vector<std::string> Calls(const std::string& Prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : Log)
      if (l.rfind(Prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Each sheet's texts joined by "+", sheets by " ": "Page 1+Page 2 Page 3".
  std::string SheetTexts() const {
    std::string out;
    for (const TSheet& s : Sheets) {
      if (!out.empty()) out += " ";
      std::string t;
      for (const std::string& x : s.Texts()) t += (t.empty() ? "" : "+") + x;
      out += t.empty() ? "-" : t;
    }
    return out;
  }
  void Reset() {
    Log.clear();
    Sheets.clear();
  }

 private:
  void SetSheet(Integer Paper, Extended W, Extended H, TPrinterOrientation O) {
    Extended w = W, h = H;
    if (Paper != DMPAPER_USER && FindStandardPaper(Paper, w, h)) {
      if (O == poLandscape) std::swap(w, h);
    } else {
      Paper = DMPAPER_USER;
    }
    FPaper = Paper;
    FPaperWidth = w;
    FPaperHeight = h;
    FOrientation = O;
    FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = Margin;
  }
  std::vector<Integer> FPaperNumbers;
  std::unique_ptr<TSheetCanvas> FCanvas2;
  Integer FDuplexSet = 0, FCopies = 1;
};

}  // namespace printrec
