// Printing the prepared document: the print dialog, the page selection, copies and
// collation, bins and duplex, and the four print modes (each page on its own paper, pages
// scaled to one sheet, large pages split over several sheets, small pages joined on one).
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPrintDialog.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

struct TfrxPreviewPages::TPrintRun {
  TfrxCustomPrinter* Printer = nullptr;
  TfrxPrintOptions* Options = nullptr;
  // The pages PageNumbers names (1-based numbers as typed); empty = all pages.
  std::vector<Integer> PageList;
  // The job went to the printer.
  bool Sent = false;
  Integer Count = 0;
  std::vector<Integer> UsedBins;
  // The sheet of the modes other than pmDefault (millimetres) and its paper number.
  Extended SheetWidth = 0, SheetHeight = 0;
  Integer SheetPaper = 0;
  Extended Splicing = 0;
  bool Started = false;
  // The parameters last given to the printer.
  Integer LastPaper = 0, LastWidth = 0, LastHeight = 0, LastBin = 0;
  TPrinterOrientation LastOrientation = poPortrait;
  TfrxDuplexMode LastDuplex = dmNone;
  bool Parity = false;
  Integer CollatedCopy = 1;
  TfrxDuplexMode DuplexOverride = dmNone;

  // How printing page Index begins in every mode that prints page by page: the page (null when
  // it is passed over, or when the job was cancelled: then Go is false and a started job is
  // aborted) and the copies to ask the printer for; sets the copy number and fires OnPrintPage.
  // The page is held: the page's handlers and the events handled between sheets may empty
  // the page cache before the page's settings are read for the last time.
  struct TPageStart {
    std::shared_ptr<TfrxReportPage> Page;
    Integer Copies = 1;
    bool Go = true;
  };
  TPageStart StartPage(TfrxPreviewPages& Pages, Integer Index);
};

namespace {
// Odd/even selection: page numbers are Index + 1.
bool PassedOverByParity(TfrxPrintPages Pages, Integer Index) {
  const bool even = (Index + 1) % 2 == 0;
  return (Pages == ppOdd && even) || (Pages == ppEven && !even);
}
}  // namespace

TfrxPreviewPages::TPrintRun::TPageStart TfrxPreviewPages::TPrintRun::StartPage(TfrxPreviewPages& Pages,
                                                                             Integer Index) {
  TPageStart r;
  if (Index < 0 || Index >= Pages.Count() || PassedOverByParity(Options->FPrintPages, Index)) return r;
  if (Pages.FReport->Terminated()) {
    if (Started) {
      Started = false;
      Printer->Abort();
    }
    r.Go = false;
    return r;
  }
  r.Page = Pages.HoldPage(Index);
  if (!r.Page) return r;
  if (Options->FCollate) {
    Pages.FCopyNo = CollatedCopy;
    r.Copies = 1;
  } else {
    r.Copies = Options->FCopies;
    Pages.FCopyNo = 1;
  }
  if (Pages.FReport->OnPrintPage) Pages.FReport->OnPrintPage(r.Page.get(), Pages.FCopyNo);
  return r;
}

namespace {

// The prepared page of selection entry I: the I-th listed page (number - 1) or, without a
// list, I itself; -1 when there is none.
Integer SelectedPage(const std::vector<Integer>& List, Integer I, Integer PageCount) {
  Integer p = I;
  if (!List.empty()) {
    if (I < 0 || I >= static_cast<Integer>(List.size())) return -1;
    p = List[static_cast<size_t>(I)] - 1;
  }
  return p >= 0 && p < PageCount ? p : -1;
}

// How many sheets of length B a length A takes: up to 11 mm past a whole number of sheets
// takes no further sheet.
Integer SheetCount(Extended A, Extended B) {
  const Extended q = A / B;
  const Integer n = static_cast<Integer>(std::trunc(q));
  if (std::fabs(n * B - A) >= 11) return n + 1;
  return static_cast<Integer>(Round(q));
}

// Whole cells of length B on a length A, at least one.
Integer CellCount(Extended A, Extended B) { return std::max<Integer>(1, static_cast<Integer>(std::floor(A / B + 1e-9))); }

bool UsablePaper(TfrxReportPage* Page) { return Page && Page->PaperWidth() > 0 && Page->PaperHeight() > 0; }

TfrxDuplexMode JobDuplex(TfrxDuplexMode Override, TfrxReportPage* Page) {
  return Override != dmNone ? Override : Page->Duplex();
}

// A new duplex setting starts the parity afresh; each two-sided page turns it.
void CountParity(bool& Parity, TfrxDuplexMode Last, TfrxDuplexMode Duplex) {
  if (Duplex != Last) Parity = false;
  if (Duplex == dmVertical || Duplex == dmHorizontal) Parity = !Parity;
}

// The unprintable edges of the printer's sheet in device pixels, as its canvas reports them:
// the printer's own margins are whole millimetres, so drawing by them would put the page up
// to half a millimetre off its place on the paper.
struct TDeviceEdges {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TDeviceEdges DeviceEdges(TfrxCustomPrinter* Printer) {
  TCanvas* c = Printer->Canvas();
  TDeviceEdges e;
  e.Left = c->GetDeviceCaps(PHYSICALOFFSETX);
  e.Top = c->GetDeviceCaps(PHYSICALOFFSETY);
  e.Right = std::max<Integer>(0, c->GetDeviceCaps(PHYSICALWIDTH) - c->GetDeviceCaps(HORZRES) - e.Left);
  e.Bottom = std::max<Integer>(0, c->GetDeviceCaps(PHYSICALHEIGHT) - c->GetDeviceCaps(VERTRES) - e.Top);
  return e;
}

}  // namespace

bool TfrxPreviewPages::Print() {
  WritePendingBounds();
  if (!FReport) return false;
  TfrxPrinters* list = GetPrinterList();
  if (!list->HasPhysicalPrinters()) {
    ShowErrorBox(GetResourceTable()->Get(u"clNoPrinters"));
    return false;
  }
  FPrintScale = 1;
  TfrxPrintOptions* options = FReport->PrintOptions();
  // The options as they were: the dialog's choices last for this job only.
  TfrxPrintOptions saved;
  saved.Assign(options);
  saved.FDuplex = options->FDuplex;
  saved.FPrnOutFileName = options->FPrnOutFileName;
  auto restore = [&] {
    options->Assign(&saved);
    options->FDuplex = saved.FDuplex;
    options->FPrnOutFileName = saved.FPrnOutFileName;
  };

  TPrintRun run;
  run.Options = options;
  run.DuplexOverride = options->FDuplex;
  FReport->SelectPrinter();
  // Printing to a file: the caller's name, which the dialog may replace.
  if (TfrxCustomPrinter* p = list->Printer()) p->SetFileName(options->FPrnOutFileName);

  if (options->FShowDialog) {
    auto dialog = std::make_unique<TfrxPrintDialog>(Application);
    dialog->AReport = FReport;
    dialog->ADuplexMode = run.DuplexOverride;
    TModalResult result = mrCancel;
    try {
      result = dialog->ShowModal();
    } catch (...) {
      FCopyNo = 0;
      restore();
      throw;
    }
    if (result != mrOk) {
      FCopyNo = 0;
      restore();
      return false;
    }
    run.DuplexOverride = dialog->ADuplexMode;
    options->FDuplex = dialog->ADuplexMode;
  }

  run.Printer = list->Printer();
  if (!run.Printer) {
    FCopyNo = 0;
    restore();
    ShowErrorBox(u"Printer selected is not valid");
    return false;
  }
  // Nothing goes out to a printer the printing service no longer has.
  const bool toFile = !run.Printer->FileName().empty();
  if (!toFile && !run.Printer->QueueState().Exists) {
    FCopyNo = 0;
    restore();
    ShowErrorBox(Format(GetResourceTable()->Get(u"prNotExist"), {run.Printer->Name()}));
    return false;
  }
  if (options->FPrintMode != pmDefault) {
    // The sheet: a paper the printer does not list is its first entry, the current size.
    Integer sheet = options->FPrintOnSheet;
    if (sheet != DMPAPER_USER && run.Printer->PaperIndex(sheet) == -1) sheet = DMPAPER_USER;
    if (sheet == DMPAPER_USER)
      run.Printer->SetViewParams(sheet, run.Printer->PaperWidth(), run.Printer->PaperHeight(), poPortrait);
    else
      run.Printer->SetViewParams(sheet, 0, 0, poPortrait);
    run.SheetPaper = sheet;
    run.SheetWidth = run.Printer->PaperWidth();
    run.SheetHeight = run.Printer->PaperHeight();
    run.Splicing = options->FSplicingLine;
  }

  // The pages the range names (its numbers as typed); a range that names none of the report's
  // pages is said so, and nothing is printed.
  try {
    auto pages = std::make_unique<TStringList>();
    ExpandPageRanges(options->FPageNumbers, pages.get(), Count());
    for (Integer i = 0; i < pages->Count(); ++i) run.PageList.push_back(StrToInt(pages->Strings(i)));
  } catch (...) {
    FCopyNo = 0;
    restore();
    throw;
  }
  const bool named = !Trim(options->FPageNumbers).empty();
  const bool any = std::any_of(run.PageList.begin(), run.PageList.end(), [&](Integer p) { return p >= 1 && p <= Count(); });
  if (named && !any && Count() > 0) {
    const String range = Trim(options->FPageNumbers);
    FCopyNo = 0;
    restore();
    ShowErrorBox(Format(GetResourceTable()->Get(u"clNoPageInRange"), {range, Count()}));
    return false;
  }

  bool valid = true;
  try {
    if (FReport->OnPrintReport) FReport->OnPrintReport(FReport);
    FReport->DoNotifyEvent(FReport, FReport->OnReportPrint(), !FReport->EngineOptions()->DestroyForms());
    if (TfrxCustomPreview* preview = FReport->Preview()) {
      preview->Lock();
      preview->Refresh();
    }
    if (run.Printer->Initialized()) {
      ClearPageCache();
      PrintPages(run);
    } else {
      valid = false;
      ShowErrorBox(u"Printer selected is not valid");
    }
  } catch (...) {
    try {
      if (FReport->OnAfterPrintReport) FReport->OnAfterPrintReport(FReport);
    } catch (...) {
    }
    FCopyNo = 0;
    restore();
    throw;
  }
  if (FReport->OnAfterPrintReport) FReport->OnAfterPrintReport(FReport);
  FCopyNo = 0;
  restore();
  // A queue that holds its jobs takes this one too: the user hears why nothing comes out.
  if (run.Sent && !toFile) {
    const TPrintQueueState state = run.Printer->QueueState();
    if (state.Stopped)
      ShowInfoBox(Format(GetResourceTable()->Get(u"prStopped"), {run.Printer->Name(), state.Reason}));
  }
  return valid;
}

void TfrxPreviewPages::PrintPages(TPrintRun& Run) {
  TfrxPrintOptions* o = Run.Options;
  FReport->SetTerminated(false);
  FReport->InternalOnProgressStart(ptPrinting);
  try {
    Run.Printer->SetTitle(FReport->ReportOptions()->FName.empty() ? FReport->FileName()
                                                                    : FReport->ReportOptions()->FName);
    if (o->FCopies < 1) o->FCopies = 1;
    Run.Count = Run.PageList.empty() ? Count() : static_cast<Integer>(Run.PageList.size());
    Run.Started = false;
    Run.LastDuplex = dmNone;
    Run.Parity = false;
    // Joined sheets make their copies as cells of their own.
    if (o->FCollate && o->FPrintMode != pmJoin) {
      for (Integer n = 1; n <= o->FCopies; ++n) {
        Run.CollatedCopy = n;
        PrintOnce(Run);
        if (Run.Parity && Run.Started) {
          // The next copy starts on a sheet of its own.
          Run.Parity = false;
          Run.Printer->BeginPage();
          Run.Printer->EndPage();
        }
        // Nothing printed by the first copy: neither will the others.
        if (FReport->Terminated() || !Run.Started) break;
      }
    } else {
      PrintOnce(Run);
    }
    if (Run.Started) {
      Run.Started = false;
      Run.Printer->EndDoc();
      Run.Sent = true;
    }
  } catch (...) {
    // No half-made job stays open.
    if (Run.Started) {
      Run.Started = false;
      try {
        Run.Printer->Abort();
      } catch (...) {
      }
    }
    FReport->InternalOnProgressStop(ptPrinting);
    throw;
  }
  FReport->InternalOnProgressStop(ptPrinting);
}

void TfrxPreviewPages::PrintOnce(TPrintRun& Run) {
  const TfrxPrintMode mode = Run.Options->FPrintMode;
  if (mode == pmJoin) {
    PrintJoined(Run);
    return;
  }
  for (Integer k = 0; k < Run.Count; ++k) {
    const Integer i = Run.Options->FReverse ? Run.Count - 1 - k : k;
    const Integer p = SelectedPage(Run.PageList, i, Count());
    if (p < 0) continue;
    const bool go = mode == pmSplit ? PrintSplitPage(Run, p) : PrintPageByPage(Run, p);
    if (!go) return;
  }
}

bool TfrxPreviewPages::PrintPageByPage(TPrintRun& Run, Integer Index) {
  TfrxPrintOptions* o = Run.Options;
  TfrxCustomPrinter* printer = Run.Printer;
  const TPrintRun::TPageStart start = Run.StartPage(*this, Index);
  if (!start.Page) return start.Go;
  TfrxReportPage* page = start.Page.get();
  const Integer copies = start.Copies;
  const bool scale = o->FPrintMode == pmScale;
  // A page of no size cannot be scaled onto a sheet.
  if (scale && !UsablePaper(page)) return true;

  Integer bin = page->Bin();
  if (std::find(Run.UsedBins.begin(), Run.UsedBins.end(), bin) != Run.UsedBins.end())
    bin = page->BinOtherPages();
  else
    Run.UsedBins.push_back(bin);

  const TfrxDuplexMode duplex = JobDuplex(Run.DuplexOverride, page);
  CountParity(Run.Parity, Run.LastDuplex, duplex);

  const Integer paperW = static_cast<Integer>(Round(page->PaperWidth()));
  const Integer paperH = static_cast<Integer>(Round(page->PaperHeight()));
  if (!scale) {
    if (!Run.Started || page->PaperSize() != Run.LastPaper || paperW != Run.LastWidth || paperH != Run.LastHeight ||
        bin != Run.LastBin || page->Orientation() != Run.LastOrientation || duplex != Run.LastDuplex)
      printer->SetPrintParams(page->PaperSize(), page->PaperWidth(), page->PaperHeight(), page->Orientation(), bin,
                              duplex, copies);
  } else if (!Run.Started || bin != Run.LastBin || page->Orientation() != Run.LastOrientation ||
             duplex != Run.LastDuplex) {
    printer->SetPrintParams(Run.SheetPaper, Run.SheetWidth, Run.SheetHeight, page->Orientation(), bin, duplex, copies);
    Run.SheetWidth = printer->PaperWidth();
    Run.SheetHeight = printer->PaperHeight();
  }
  if (!Run.Started) {
    printer->BeginDoc();
    Run.Started = true;
  }
  printer->BeginPage();

  // Scaled, the page keeps its proportions: one factor, the smaller of the two that fit it to
  // the sheet, and the page centred on the sheet (millimetres from the sheet's corner).
  Extended f = 1, cx = 0, cy = 0;
  if (scale) {
    f = std::min(Run.SheetWidth / page->PaperWidth(), Run.SheetHeight / page->PaperHeight());
    FPrintScale = f;
    cx = (Run.SheetWidth - page->PaperWidth() * f) / 2;
    cy = (Run.SheetHeight - page->PaperHeight() * f) / 2;
  }
  const TPoint dpi = printer->DPI();
  const TDeviceEdges edges = DeviceEdges(printer);
  DrawPage(Index, printer->PageCanvas(), f * dpi.X / 96, f * dpi.Y / 96, cx * dpi.X / 25.4L - edges.Left,
           cy * dpi.Y / 25.4L - edges.Top);

  FReport->InternalOnProgress(ptPrinting, Index + 1);
  printer->EndPage();
  Application->ProcessMessages();
  Run.LastPaper = page->PaperSize();
  Run.LastWidth = paperW;
  Run.LastHeight = paperH;
  Run.LastBin = bin;
  Run.LastOrientation = page->Orientation();
  Run.LastDuplex = duplex;
  ClearPageCache();
  return true;
}

bool TfrxPreviewPages::PrintSplitPage(TPrintRun& Run, Integer Index) {
  TfrxCustomPrinter* printer = Run.Printer;
  const TPrintRun::TPageStart start = Run.StartPage(*this, Index);
  if (!start.Page) return start.Go;
  TfrxReportPage* page = start.Page.get();
  const Integer copies = start.Copies;
  if (!UsablePaper(page) || Run.SheetWidth <= 0 || Run.SheetHeight <= 0) return true;
  const Integer bin = Index == 0 ? page->Bin() : page->BinOtherPages();
  const Extended pw = page->PaperWidth(), ph = page->PaperHeight();

  // Sheets across (x) and down (y), upright or with the sheet turned, whichever takes fewer.
  auto count = [&](Extended SW, Extended SH, Integer& X, Integer& Y) {
    Integer x1 = SheetCount(pw, SW), y1 = SheetCount(ph, SH);
    Integer x2 = SheetCount(pw, SH), y2 = SheetCount(ph, SW);
    if (x2 * y2 < x1 * y1) {
      X = x2;
      Y = y2;
      return true;
    }
    X = x1;
    Y = y1;
    return false;
  };
  Integer x = 0, y = 0;
  bool rotated = count(Run.SheetWidth, Run.SheetHeight, x, y);
  // Where sheets meet they overlap by the splicing line and the unprintable edges.
  Extended sx = 0, sy = 0;
  if (x > 1) sx = Run.Splicing + printer->TopMargin() + printer->BottomMargin();
  if (y > 1) sy = Run.Splicing + printer->LeftMargin() + printer->RightMargin();
  if (rotated) std::swap(sx, sy);
  if (Run.SheetWidth - sx > 0 && Run.SheetHeight - sy > 0)
    rotated = count(Run.SheetWidth - sx, Run.SheetHeight - sy, x, y);
  // A page smaller than 11 mm still takes a sheet.
  x = std::max<Integer>(1, x);
  y = std::max<Integer>(1, y);

  const TfrxDuplexMode duplex = JobDuplex(Run.DuplexOverride, page);
  CountParity(Run.Parity, Run.LastDuplex, duplex);
  const TPrinterOrientation orientation = rotated ? poLandscape : poPortrait;
  if (!Run.Started || orientation != Run.LastOrientation)
    printer->SetPrintParams(Run.SheetPaper, Run.SheetWidth, Run.SheetHeight, orientation, bin, duplex, copies);
  if (!Run.Started) {
    printer->BeginDoc();
    Run.Started = true;
  }

  const TPoint dpi = printer->DPI();
  const Extended kx = dpi.X / 25.4L, ky = dpi.Y / 25.4L;
  const Extended W = kx * (rotated ? Run.SheetHeight : Run.SheetWidth);
  const Extended H = ky * (rotated ? Run.SheetWidth : Run.SheetHeight);
  const TDeviceEdges edges = DeviceEdges(printer);
  const Extended left = edges.Left, top = edges.Top, right = edges.Right, bottom = edges.Bottom;
  const Extended c = 3.77953;

  Extended shiftY = top, overlapY = 0;
  for (Integer row = 0; row < y; ++row) {
    Extended shiftX = left, overlapX = 0;
    for (Integer col = 0; col < x; ++col) {
      printer->BeginPage();
      TCanvas* canvas = printer->PageCanvas();
      const Integer saved = canvas->SaveDC();
      try {
        canvas->IntersectClipRect(static_cast<Integer>(Round(left + overlapX)), static_cast<Integer>(Round(top + overlapY)),
                                  static_cast<Integer>(Round(pw * c * dpi.X / 96 - right - 1)),
                                  static_cast<Integer>(Round(ph * c * dpi.Y / 96 - bottom - 1)));
        DrawPage(Index, canvas, dpi.X / 96.0L, dpi.Y / 96.0L, -shiftX, -shiftY);
      } catch (...) {
        canvas->RestoreDC(saved);
        throw;
      }
      canvas->RestoreDC(saved);
      printer->EndPage();
      overlapX = kx * Run.Splicing;
      shiftX += W - (left + right) - overlapX;
    }
    overlapY = ky * Run.Splicing;
    shiftY += H - (top + bottom) - overlapY;
  }

  FReport->InternalOnProgress(ptPrinting, Index + 1);
  Application->ProcessMessages();
  Run.LastOrientation = orientation;
  Run.LastDuplex = duplex;
  ClearPageCache();
  return true;
}

void TfrxPreviewPages::PrintJoined(TPrintRun& Run) {
  if (Count() == 0 || Run.Count == 0) return;
  TfrxPrintOptions* o = Run.Options;
  TfrxCustomPrinter* printer = Run.Printer;
  const Integer first = SelectedPage(Run.PageList, 0, Count());
  if (first < 0) return;
  const std::shared_ptr<TfrxReportPage> held = HoldPage(first);
  TfrxReportPage* page = held.get();
  if (!UsablePaper(page) || Run.SheetWidth <= 0 || Run.SheetHeight <= 0) return;
  const Extended pw = page->PaperWidth(), ph = page->PaperHeight();
  const Integer firstBin = page->Bin();
  const TfrxDuplexMode duplex = JobDuplex(Run.DuplexOverride, page);

  // Whole cells, upright or on the turned sheet, whichever holds more (upright on a tie).
  Integer x = CellCount(Run.SheetWidth, pw), y = CellCount(Run.SheetHeight, ph);
  const Integer xr = CellCount(Run.SheetWidth, ph), yr = CellCount(Run.SheetHeight, pw);
  bool rotated = false;
  if (xr * yr > x * y) {
    rotated = true;
    x = yr;
    y = xr;
  }
  CountParity(Run.Parity, Run.LastDuplex, duplex);
  Run.LastDuplex = duplex;
  printer->SetPrintParams(Run.SheetPaper, Run.SheetWidth, Run.SheetHeight, rotated ? poLandscape : poPortrait,
                          firstBin, duplex, 1);
  printer->BeginDoc();
  Run.Started = true;

  const TPoint dpi = printer->DPI();
  const Extended kx = dpi.X / 25.4L, ky = dpi.Y / 25.4L;
  const TDeviceEdges edges = DeviceEdges(printer);
  const Extended left = -edges.Left, top = -edges.Top;
  Integer next = 0;      // the next selection entry
  Integer current = -1;  // the page being drawn, its copies drawn so far
  Integer drawn = 0;
  auto advance = [&]() -> bool {
    if (current >= 0 && drawn < o->FCopies) return true;
    while (next < Run.Count) {
      const Integer p = SelectedPage(Run.PageList, next++, Count());
      if (p >= 0) {
        current = p;
        drawn = 0;
        return true;
      }
    }
    current = -1;
    return false;
  };
  while (advance()) {
    printer->BeginPage();
    TCanvas* canvas = printer->PageCanvas();
    Integer lastPage = current;
    for (Integer row = 0; row < y && current >= 0; ++row)
      for (Integer col = 0; col < x; ++col) {
        if (!advance()) break;
        FCopyNo = ++drawn;
        DrawPage(current, canvas, dpi.X / 96.0L, dpi.Y / 96.0L, left + col * pw * kx, top + row * ph * ky);
        lastPage = current;
      }
    printer->EndPage();
    FReport->InternalOnProgress(ptPrinting, lastPage + 1);
    Application->ProcessMessages();
    if (FReport->Terminated()) {
      Run.Started = false;
      printer->Abort();
      return;
    }
    ClearPageCache();
  }
}
