#pragma once
// Prepared documents for the printing tests, built by hand as the engine builds them: one
// page per paper given, each with a text object "Page N" coloured over the whole page, so
// that a sheet shows which page it carries and how far the page reaches.
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPreviewPages.h"

namespace printfix {

// A paper of a page (millimetres), its orientation, duplex and bins.
struct TPaper {
  Integer Number;
  Extended Width, Height;
  TPrinterOrientation Orientation = poPortrait;
  TfrxDuplexMode Duplex = dmNone;
  Integer Bin = DMBIN_AUTO, BinOtherPages = DMBIN_AUTO;
};
inline const TPaper A4{9, 210, 297}, A3{8, 297, 420}, A5{11, 148, 210};

// Replaces the document of Pages with one page per paper (each its own template page of
// Report, without margins).
inline void BuildNumberedPages(TfrxReport* Report, TfrxPreviewPages* Pages, const std::vector<TPaper>& Papers) {
  Report->Engine()->SetFinalPass(true);
  Pages->Clear();
  Pages->Initialize();
  std::vector<std::pair<TfrxReportPage*, TfrxMemoView*>> templates;
  for (const TPaper& p : Papers) {
    auto* page = new TfrxReportPage(Report);
    page->SetName(u"Page" + IntToStr(Report->PagesCount()));
    page->SetSizeAndDimensions(p.Number, p.Width, p.Height);
    page->SetOrientation(p.Orientation);
    page->SetLeftMargin(0);
    page->SetTopMargin(0);
    page->SetRightMargin(0);
    page->SetBottomMargin(0);
    page->SetDuplex(p.Duplex);
    page->SetBin(p.Bin);
    page->SetBinOtherPages(p.BinOtherPages);
    auto* band = new TfrxMasterData(page);
    band->SetName(page->Name() + u"Band");
    band->SetBounds(0, 0, page->Width(), page->Height());
    auto* memo = new TfrxMemoView(band);
    memo->SetName(page->Name() + u"Memo");
    memo->SetBounds(0, 0, page->Width(), page->Height());
    memo->SetColor(clYellow);
    memo->Font()->SetSize(20);
    Pages->AddSourcePage(page);
    templates.emplace_back(page, memo);
  }
  Pages->BeginPass();
  for (size_t i = 0; i < templates.size(); ++i) {
    auto [page, memo] = templates[i];
    Pages->AddPage(page);
    memo->SetText(u"Page " + IntToStr(Integer(i + 1)));
    Pages->AddObject(static_cast<TfrxBand*>(memo->Parent()));
  }
  Pages->Finish();
}

}  // namespace printfix
