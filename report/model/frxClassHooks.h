#pragma once
// The seam between the report model and the report engine library. The model cannot call
// report/engine (the engine library is built on top of it), so the engine library fills
// these hooks at its start-up. Until then every hook answers from a fallback of the model's
// own: the printer hooks from platform/print's file device (A4 portrait and its paper list).
#include <functional>

#include "platform/print/Printers.h"
#include "platform/rtl/Types.h"

// What the model asks of the process-wide printer list. Each member may stay unset; an unset
// member answers from the fallback.
struct TfrxPrinterHooks {
  // The current printer's default paper number (DMPAPER_A4, DMPAPER_USER ...).
  std::function<Integer()> DefPaper;
  // The current printer's default paper width and height in millimetres, as oriented.
  std::function<Extended()> DefPaperWidth;
  std::function<Extended()> DefPaperHeight;
  // The current printer's default orientation.
  std::function<TPrinterOrientation()> DefOrientation;
  // The standard paper of that number: true, with its portrait width and height in
  // millimetres; false when the number is no standard paper.
  std::function<bool(Integer PaperSize, Extended& Width, Extended& Height)> FindStandardPaper;
  // Makes the printer of that name the current one; false (and nothing changes) when the
  // printer list has no such printer.
  std::function<bool(const String& PrinterName)> SelectPrinter;
};

// The installed hooks (one process-wide instance; the engine library assigns its members).
TfrxPrinterHooks& frxPrinterHooks();

// What the model calls: the installed hook, else the fallback.
Integer frxDefPaper();
Extended frxDefPaperWidth();
Extended frxDefPaperHeight();
TPrinterOrientation frxDefOrientation();
bool frxFindStandardPaper(Integer PaperSize, Extended& Width, Extended& Height);
bool frxSelectPrinter(const String& PrinterName);
