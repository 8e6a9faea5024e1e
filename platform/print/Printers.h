#pragma once
// Printers: the system's printers (the queues of the printing service, CUPS), their papers,
// bins and capabilities, print jobs and the printer canvas.
//
// Pages are drawn into a PDF at the printer's resolution, 600 dpi at least (each page its own
// paper size) and handed to the printing service as one job per run of pages with equal
// settings (paper, orientation, bin, duplex, copies). Printing to a file writes the PDF there
// instead.
// A file device (no physical printer) stands in when the system has none: it lays out pages
// at its resolution on the standard papers and prints only to files.
//
// Coordinates on the printer canvas are device pixels of the printable area (as the
// platform's printer device context): (0, 0) is the printable area's top-left corner,
// which lies PHYSICALOFFSETX/Y pixels from the paper's corner.
//
// The printing service sits behind TPrintService, so that tests can put a recording one in
// its place (ReplacePrintService).
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"

FENWIC_EXCEPTION(EPrinter, Exception);

enum TPrinterOrientation : Byte { poPortrait, poLandscape };

// Paper numbers of the platform (1 letter, 9 A4, 256 a size of the user's own ...).
constexpr Integer DMPAPER_LETTER = 1, DMPAPER_A4 = 9, DMPAPER_USER = 256;
// Bins: 7 selects automatically.
constexpr Integer DMBIN_UPPER = 1, DMBIN_LOWER = 2, DMBIN_MIDDLE = 3, DMBIN_MANUAL = 4, DMBIN_ENVELOPE = 5,
                  DMBIN_AUTO = 7, DMBIN_LARGECAPACITY = 11;
// Duplex: 1 simplex, 2 long side (vertical), 3 short side (horizontal).
constexpr Integer DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3;
// Papers and bins of a printer's own (no platform number) are numbered from here up.
constexpr Integer DMPAPER_FIRST_OWN = 257, DMBIN_FIRST_OWN = 257;
// A printer's pages are drawn at no fewer dots per inch than this.
constexpr Integer MinDrawingDpi = 600;
// A printer lists at most this many papers and bins.
constexpr std::size_t MaxPrinterPapers = 256, MaxPrinterBins = 256;

// The standard papers by number: width and height in tenths of a millimetre, portrait
// (66 rows, numbers 1 to 68 without 48 and 49).
struct TStandardPaperSize {
  Integer Number, X, Y;
};
extern const std::array<TStandardPaperSize, 66> StandardPaperSizes;
// The number of the first standard paper whose width and height lie within 1 mm of the
// given ones (millimetres, in the given order); 0 when none does.
Integer StandardPaperBySize(double width, double height);

struct TPrinterPaper {
  Integer Number = DMPAPER_USER;
  String Name;
  double Width = 0, Height = 0;                   // millimetres, portrait
  double Left = 0, Top = 0, Right = 0, Bottom = 0;  // unprintable margins, millimetres, portrait
  std::string Media;                               // the printing service's name ("iso_a4_210x297mm")
};

struct TPrinterBin {
  Integer Number = DMBIN_AUTO;
  String Name;
  std::string Source;  // the printing service's name ("auto", "tray-1" ...)
};

// What a printer offers, in the platform's numbers.
struct TPrinterCaps {
  std::vector<TPrinterPaper> Papers;
  std::vector<TPrinterBin> Bins;
  std::vector<Integer> Duplexes;  // DMDUP_* the printer supports
  Integer DefaultPaper = DMPAPER_A4;
  double DefaultWidth = 210, DefaultHeight = 297;  // millimetres, portrait
  TPrinterOrientation DefaultOrientation = poPortrait;
  Integer DefaultBin = DMBIN_AUTO;
  Integer DefaultDuplex = DMDUP_SIMPLEX;
  Integer DpiX = 600, DpiY = 600;  // 0: the printer is not usable
};

// One medium as the printing service reports it: sizes and margins in hundredths of a
// millimetre.
struct TPrintServiceMedia {
  std::string Media;
  String Name;  // localized
  Integer Width = 0, Length = 0;
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A printer's capabilities as the printing service reports them.
struct TPrintServiceCaps {
  std::vector<TPrintServiceMedia> Media;
  std::vector<std::pair<std::string, String>> Sources;  // media-source-supported, localized
  std::vector<std::string> Sides;                      // sides-supported
  TPrintServiceMedia DefaultMedia;                     // media-default (empty Media: none)
  Integer DefaultOrientation = 0;                      // orientation-requested-default; 0: none
  std::string DefaultSides, DefaultSource;
  Integer ResolutionX = -1, ResolutionY = -1;  // printer-resolution-default in dpi; -1: none
};

// Converts what the printing service reports into the platform's numbers: a medium within
// 1 mm of a standard paper takes that paper's number, others 257 up in the printer's order; a
// medium without a name is named by its standard short name ("A4", "Letter") or else by its
// size ("149 x 210 mm");
// media of no size, a negative size or more than 10 m are left out, margins are cut to half
// the sheet, at most 256 papers and bins are kept; a missing resolution is 600 dpi.
TPrinterCaps MakePrinterCaps(const TPrintServiceCaps& caps);

// The platform duplex number of a sides keyword (0 when unknown) and back.
Integer DuplexOfSides(const std::string& sides);
std::string SidesOfDuplex(Integer duplex);
// A paper's size for people, in whole millimetres, width first ("210 x 297 mm").
String PaperSizeText(double width, double height);
// A medium's name without the variant the service may append ("iso_a4_210x297mm_borderless"
// is "iso_a4_210x297mm").
std::string MediaBaseName(const std::string& media);
// The media name of a size of the user's own ("custom_100x150mm_100x150mm").
std::string CustomMediaName(double width, double height);

// A job's settings as they go to the printing service (IPP attribute names and values).
using TPrintJobOptions = std::vector<std::pair<std::string, std::string>>;

// A printer's queue as the printing service reports it now.
struct TPrintQueueState {
  bool Exists = true;    // false: the service has no such printer (any longer)
  bool Stopped = false;  // the queue takes jobs but holds them (disabled or paused)
  String Reason;         // why it is stopped, in the service's words ("Paused", the administrator's text)
};

// The job side of one printer.
class TPrintQueue {
 public:
  virtual ~TPrintQueue() = default;
  // What the printer offers; raises EPrinter when the service cannot tell.
  virtual TPrinterCaps Capabilities() = 0;
  // The unprintable margins of a size the printer does not list (millimetres, portrait);
  // false when the printer does not say.
  virtual bool MarginsForSize(double width, double height, double& left, double& top, double& right,
                              double& bottom) {
    return false;
  }
  // Creates a job and returns its id; raises EPrinter with the service's message.
  virtual Integer CreateJob(const String& title, const TPrintJobOptions& options) = 0;
  // The job's one document: a PDF or raw bytes, written in pieces and finished; each call
  // raises EPrinter with the service's message when the service refuses.
  virtual void StartDocument(Integer job, const String& title, bool raw) = 0;
  virtual void WriteDocument(const char* data, std::size_t size) = 0;
  virtual void FinishDocument() = 0;
  // Cancels a job (errors ignored).
  virtual void CancelJob(Integer job) = 0;
  // The queue's state now; a service that cannot tell reports a queue that exists and runs.
  virtual TPrintQueueState State() { return {}; }
};

struct TSystemPrinter {
  String Name;
  String Port;  // where the printer is: its location or description, else empty
};

// The printing service: its printers, the default one and their queues.
class TPrintService {
 public:
  virtual ~TPrintService() = default;
  // Empty when the service does not answer.
  virtual std::vector<TSystemPrinter> Printers() = 0;
  // "" when there is none.
  virtual String DefaultPrinterName() = 0;
  // Raises EPrinter when there is no such printer or it does not answer.
  virtual std::unique_ptr<TPrintQueue> OpenQueue(const String& name) = 0;
};

// The current printing service (CUPS unless replaced).
TPrintService& PrintService();
// Puts Service in place of the current one (nullptr: CUPS again); returns the previous one
// when it was a replacement.
std::unique_ptr<TPrintService> ReplacePrintService(std::unique_ptr<TPrintService> service);

// Names of the installed printers (empty when there are none) and the default one ("" when
// there is none).
std::vector<TSystemPrinter> SystemPrinters();
std::vector<String> SystemPrinterNames();
String SystemDefaultPrinterName();
// The name of the file device ("Virtual"), which prints to PDF files.
String FileDevicePrinterName();
// The printer the print dialogs chose last; until one is chosen, the service's default
// printer, else the file device.
String CurrentPrinterName();
void SetCurrentPrinterName(const String& Name);

class TPrinterCanvas;

// One printer (or the file device): capabilities, page settings and the print job.
class TPrintDevice : public TObject {
  FENWIC_CLASS(TPrintDevice, TObject)
 public:
  // A printer of the printing service by name; raises EPrinter when there is no such
  // printer or it does not answer.
  explicit TPrintDevice(const String& printerName);
  // The file device: the standard papers, prints to PDF files only, at Dpi dots per inch.
  static std::unique_ptr<TPrintDevice> CreateFileDevice(Integer dpi = 600);
  ~TPrintDevice() override;

  const String& Name() const { return FName; }
  bool IsFileDevice() const { return FFileDevice; }

  // What the printer offers and its defaults.
  const TPrinterCaps& Caps() const { return FCaps; }
  const std::vector<TPrinterPaper>& Papers() const { return FCaps.Papers; }
  const std::vector<TPrinterBin>& Bins() const { return FCaps.Bins; }
  Integer DefaultPaper() const { return FCaps.DefaultPaper; }
  TPrinterOrientation DefaultOrientation() const { return FCaps.DefaultOrientation; }
  Integer DefaultBin() const { return FCaps.DefaultBin; }
  Integer DefaultDuplex() const { return FCaps.DefaultDuplex; }

  // Settings of the pages to come: a paper number the printer lists or a standard paper
  // takes its size; DMPAPER_USER or any other number takes Width x Height (millimetres,
  // portrait) and becomes DMPAPER_USER. Raises EPrinter for a size that is no paper.
  void SetPaper(Integer paper, double width, double height, TPrinterOrientation orientation);
  void SetBin(Integer bin) { FBin = bin; }
  void SetDuplex(Integer duplex) { FDuplex = duplex; }
  // Copies of each page (uncollated); less than 1 counts as 1.
  void SetCopies(Integer copies) { FCopies = copies < 1 ? 1 : copies; }
  Integer Paper() const { return FPaper; }
  double PaperWidth() const;  // millimetres, as oriented
  double PaperHeight() const;
  TPrinterOrientation Orientation() const { return FOrientation; }
  Integer Bin() const { return FBin; }
  Integer Duplex() const { return FDuplex; }
  Integer Copies() const { return FCopies; }
  // The options a job with the current settings gets.
  TPrintJobOptions JobOptions() const;

  // Capabilities with the current settings (pixels).
  Integer DpiX() const { return FCaps.DpiX; }
  Integer DpiY() const { return FCaps.DpiY; }
  TSize PaperSizePixels() const;  // PHYSICALWIDTH/HEIGHT
  TRect PrintableRect() const;    // offset and size of the printable area on the paper
  // The platform's device capabilities (LOGPIXELSX, PHYSICALWIDTH, HORZRES ...).
  Integer DeviceCaps(int index) const;

  // The canvas: measures and reports device capabilities at any time; draws only while a
  // page is open.
  TPrinterCanvas* Canvas();
  // Lets a canvas of another class draw on the open page (raises EPrinter when no page is
  // open), and takes the page away from it again (before the page ends).
  void AttachPage(TCanvas* canvas);
  void DetachPage(TCanvas* canvas);

  // Print jobs. FileName: print to this PDF file (the file device needs one). A page takes
  // the settings made before BeginPage; when they differ from those of the job's pages so
  // far, that job is handed to the printing service and another with the same title starts.
  void BeginDoc(const String& title, const String& fileName = String());
  void BeginPage();
  void EndPage();
  // Ends the open page, if any, and begins the next.
  void NewPage();
  // Hands the last job to the printing service; raises EPrinter with the service's message
  // when it refuses (no temporary file is left behind).
  void EndDoc();
  // Cancels the current job.
  void Abort();
  bool Printing() const { return FPrinting; }
  bool PageOpen() const { return FPageOpen; }
  Integer PageNumber() const { return FPageNumber; }
  // The printing service's ids of the jobs of the current (or last) document.
  const std::vector<Integer>& JobIds() const { return FJobIds; }
  // The printer's queue now (the file device's always exists and runs).
  TPrintQueueState QueueState() const;

  // Raw jobs: bytes passed to the printer unchanged (to the file when printing to one).
  void BeginRawDoc(const String& title, const String& fileName = String());
  void WriteRaw(const std::string& bytes);
  void EndRawDoc();

  struct TImpl;
  TImpl& Impl() const { return *FImpl; }

 private:
  TPrintDevice();
  void FinishJob(bool submit);
  std::unique_ptr<TImpl> FImpl;
  String FName;
  bool FFileDevice = false;
  TPrinterCaps FCaps;
  Integer FPaper = DMPAPER_A4;
  double FWidth = 210, FHeight = 297;  // portrait millimetres
  double FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FBin = DMBIN_AUTO, FDuplex = 0, FCopies = 1;
  bool FPrinting = false, FPageOpen = false;
  Integer FPageNumber = 0;
  std::vector<Integer> FJobIds;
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
