/*
 * Answers the model's printer questions from the shared hook table, or from one file device when
 * the hook in question is unset. Each function tests its own hook on every call, so hooks may be
 * installed late or only in part.
 */
#include "report/model/frxClassHooks.h"

#include <memory>

namespace {

// The fallback printer: platform/print's file device, made on first use.
TPrintDevice& FallbackDevice() {
  static std::unique_ptr<TPrintDevice> device = TPrintDevice::CreateFileDevice();
  return *device;
}

}  // namespace

TfrxPrinterHooks& frxPrinterHooks() {
  static TfrxPrinterHooks hooks;
  return hooks;
}

Integer frxDefPaper() {
  auto& h = frxPrinterHooks();
  return h.DefPaper ? h.DefPaper() : FallbackDevice().DefaultPaper();
}

Extended frxDefPaperWidth() {
  auto& h = frxPrinterHooks();
  if (h.DefPaperWidth) return h.DefPaperWidth();
  Extended w = 0, ht = 0;
  // The lookup yields portrait sizes, so a landscape default swaps them: A4, 210 by 297, has width
  // 297. The fallback search leaves both at 0 when it finds nothing.
  frxFindStandardPaper(FallbackDevice().DefaultPaper(), w, ht);
  return FallbackDevice().DefaultOrientation() == poLandscape ? ht : w;
}

Extended frxDefPaperHeight() {
  auto& h = frxPrinterHooks();
  if (h.DefPaperHeight) return h.DefPaperHeight();
  Extended w = 0, ht = 0;
  frxFindStandardPaper(FallbackDevice().DefaultPaper(), w, ht);
  return FallbackDevice().DefaultOrientation() == poLandscape ? w : ht;
}

TPrinterOrientation frxDefOrientation() {
  auto& h = frxPrinterHooks();
  return h.DefOrientation ? h.DefOrientation() : FallbackDevice().DefaultOrientation();
}

bool frxFindStandardPaper(Integer PaperSize, Extended& Width, Extended& Height) {
  auto& h = frxPrinterHooks();
  if (h.FindStandardPaper) return h.FindStandardPaper(PaperSize, Width, Height);
  // DMPAPER_USER never matches, even if the device lists it, because a custom size is no standard
  // paper.
  for (const TPrinterPaper& p : FallbackDevice().Papers())
    if (p.Number == PaperSize && PaperSize != DMPAPER_USER) {
      Width = p.Width;
      Height = p.Height;
      return true;
    }
  return false;
}

bool frxSelectPrinter(const String& PrinterName) {
  auto& h = frxPrinterHooks();
  return h.SelectPrinter ? h.SelectPrinter(PrinterName) : false;
}
