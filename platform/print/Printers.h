#pragma once
// Printers: the system's printers, their papers and capabilities, print jobs and the
// printer canvas. Printing to a file writes a PDF. A file device (no physical printer)
// stands in when the system has none: it lays out pages at its resolution and prints only
// to files.
//
// Coordinates on the printer canvas are device pixels of the printable area (as the
// platform's printer device context): (0, 0) is the printable area's top-left corner,
// which lies PHYSICALOFFSETX/Y pixels from the paper's corner.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

FENWIC_EXCEPTION(EPrinter, Exception);

enum TPrinterOrientation : Byte { poPortrait, poLandscape };

// Paper numbers of the platform (1 letter, 9 A4, 256 a size of the user's own ...).
constexpr Integer DMPAPER_LETTER = 1, DMPAPER_A4 = 9, DMPAPER_USER = 256;
// Bins: 7 selects automatically.
constexpr Integer DMBIN_AUTO = 7;
// Duplex: 1 simplex, 2 long side (vertical), 3 short side (horizontal).
constexpr Integer DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3;

struct TPrinterPaper {
  Integer Number = DMPAPER_USER;
  String Name;
  double Width = 0, Height = 0;  // millimetres, portrait
};

struct TPrinterBin {
  Integer Number = DMBIN_AUTO;
  String Name;
};

// Names of the installed printers (empty when there are none) and the default one ("" when
// there is none).
std::vector<String> SystemPrinterNames();
String SystemDefaultPrinterName();

class TPrinterCanvas;

// One printer (or the file device): capabilities, page settings and the print job.
class TPrintDevice : public TObject {
  FENWIC_CLASS(TPrintDevice, TObject)
 public:
  // A physical printer by name; raises EPrinter when there is no such printer.
  explicit TPrintDevice(const String& printerName);
  // The file device: prints to PDF files only, at Dpi dots per inch.
  static std::unique_ptr<TPrintDevice> CreateFileDevice(Integer dpi = 600);
  ~TPrintDevice() override;

  const String& Name() const { return FName; }
  bool IsFileDevice() const { return FFileDevice; }

  // What the printer offers and its defaults.
  std::vector<TPrinterPaper> Papers() const;
  std::vector<TPrinterBin> Bins() const;
  Integer DefaultPaper() const;
  TPrinterOrientation DefaultOrientation() const;
  Integer DefaultBin() const { return DMBIN_AUTO; }
  Integer DefaultDuplex() const;

  // Settings of the pages to come: a paper number (DMPAPER_USER with Width x Height in
  // millimetres, portrait); an unknown number counts as DMPAPER_USER with the size given.
  void SetPaper(Integer paper, double width, double height, TPrinterOrientation orientation);
  void SetBin(Integer bin) { FBin = bin; }
  void SetDuplex(Integer duplex) { FDuplex = duplex; }
  void SetCopies(Integer copies) { FCopies = copies < 1 ? 1 : copies; }
  Integer Paper() const { return FPaper; }
  double PaperWidth() const;   // millimetres, as oriented
  double PaperHeight() const;
  TPrinterOrientation Orientation() const { return FOrientation; }
  Integer Bin() const { return FBin; }
  Integer Duplex() const { return FDuplex; }
  Integer Copies() const { return FCopies; }

  // Capabilities with the current settings (pixels).
  Integer DpiX() const;
  Integer DpiY() const;
  TSize PaperSizePixels() const;  // PHYSICALWIDTH/HEIGHT
  TRect PrintableRect() const;    // offset and size of the printable area on the paper

  // The canvas: measures and reports device capabilities at any time; draws only while a
  // document is open.
  TPrinterCanvas* Canvas();

  // Print jobs. FileName: print to this PDF file (the file device needs one).
  void BeginDoc(const String& title, const String& fileName = String());
  // Ends the current page and starts the next one with the current settings.
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FPrinting; }
  Integer PageNumber() const { return FPageNumber; }

  // Raw jobs: bytes passed to the printer unchanged (to the file when printing to one).
  void BeginRawDoc(const String& title, const String& fileName = String());
  void WriteRaw(const std::string& bytes);
  void EndRawDoc();

  struct TImpl;
  TImpl& Impl() const { return *FImpl; }

 private:
  TPrintDevice();
  void ApplyLayout();
  std::unique_ptr<TImpl> FImpl;
  String FName;
  bool FFileDevice = false;
  Integer FPaper = DMPAPER_A4;
  double FWidth = 210, FHeight = 297;  // portrait millimetres
  TPrinterOrientation FOrientation = poPortrait;
  Integer FBin = DMBIN_AUTO, FDuplex = 0, FCopies = 1;
  bool FPrinting = false;
  Integer FPageNumber = 0;
  std::unique_ptr<TPrinterCanvas> FCanvas;
};

// The canvas of a print device: TECHNOLOGY is DT_RASPRINTER; its font follows the
// printer's vertical resolution.
class TPrinterCanvas : public TCanvas {
  FENWIC_CLASS(TPrinterCanvas, TCanvas)
 public:
  explicit TPrinterCanvas(TPrintDevice* device);
  TPrintDevice* PrintDevice() const { return FPrinter; }
  Integer GetDeviceCaps(int index) const override;

 protected:
  void CreateHandle() override;

 private:
  TPrintDevice* FPrinter;
};
