#pragma once
// The report library's printers: one process-wide list (GetPrinterList) of the system's
// printers, each a TfrxPrinter over platform/print's device, or a single TfrxVirtualPrinter
// when the system has none, so that reports can still be laid out; the printer canvas; the
// standard paper table.
//
// Sizes and margins are millimetres, resolutions dots per inch. Bins and papers are listed
// with their numbers as the entries' objects (ObjectToNumber reads them).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/Printers.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxUtils.h"

class TfrxCustomPrinter;

// The standard paper table's size of the paper (portrait millimetres): true when found;
// otherwise false and the variables keep their values.
bool FindStandardPaper(Integer APaper, Extended& AWidth, Extended& AHeight);

// A number kept as a string list entry's object, and back.
inline TObject* NumberToObject(Integer N) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(N)); }
inline Integer ObjectToNumber(TObject* O) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(O)); }

// The canvas of a printer: its font follows the printer's vertical resolution whenever the
// canvas is about to draw; it draws on the printer's open page.
class TfrxPrinterCanvas : public TCanvas {
  FENWIC_CLASS(TfrxPrinterCanvas, TCanvas)
 public:
  explicit TfrxPrinterCanvas(TfrxCustomPrinter* APrinter);
  ~TfrxPrinterCanvas() override;
  TfrxCustomPrinter* Printer() const { return FPrinter; }
  Integer GetDeviceCaps(int index) const override;
  // Gives the font the printer's vertical resolution, keeping its size in points.
  void UpdateFont();

 protected:
  void Changing() override;
  void CreateHandle() override;

 private:
  TfrxCustomPrinter* FPrinter;
};

class TfrxCustomPrinter : public TObject {
  FENWIC_CLASS(TfrxCustomPrinter, TObject)
 public:
  // Stores name and port; makes the bin list ("prDefault", 7), the paper list ("prCustom",
  // 256) and the canvas.
  TfrxCustomPrinter(const String& AName, const String& APort);
  ~TfrxCustomPrinter() override;

  virtual void Init() = 0;
  virtual void Abort() = 0;
  virtual void BeginDoc() = 0;
  virtual void BeginPage() = 0;
  virtual void BeginRAWDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void EndPage() = 0;
  virtual void EndRAWDoc() = 0;
  virtual void WriteRAWDoc(const std::string& buf) = 0;
  virtual void SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                             TPrinterOrientation AOrientation) = 0;
  virtual void SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                              TPrinterOrientation AOrientation, Integer ABin, Integer ADuplex, Integer ACopies) = 0;
  virtual void PropertiesDlg() = 0;
  // The printer's queue as the printing service reports it now: whether it still exists and
  // whether it holds its jobs (the virtual printer's exists and runs).
  virtual TPrintQueueState QueueState() { return {}; }
  // The size of one of the printer's papers (portrait millimetres): true when the printer
  // knows it (the standard papers' sizes unless a printer has its own).
  virtual bool PaperDimensions(Integer APaper, Extended& AWidth, Extended& AHeight) const {
    return FindStandardPaper(APaper, AWidth, AHeight);
  }
  // Whether the printer prints with the printer's duplex number ADuplex (DMDUP_VERTICAL ...).
  virtual bool SupportsDuplex(Integer ADuplex) const { return true; }

  // List positions of the entries with that number, -1 when none.
  Integer BinIndex(Integer ABin) const;
  Integer PaperIndex(Integer APaper) const;
  // The number of the entry with that name (case-insensitive); the first entry's (7, 256)
  // when the name is unknown.
  Integer BinNameToNumber(const String& ABin) const;
  Integer PaperNameToNumber(const String& APaper) const;

  Integer Bin() const { return FBin; }
  Integer Duplex() const { return FDuplex; }
  TStrings* Bins() const { return FBins.get(); }
  TfrxPrinterCanvas* Canvas() const { return FCanvas.get(); }
  // The canvas printed pages are drawn on: the printer canvas (a printer that records its
  // pages instead may give its own).
  virtual TCanvas* PageCanvas() { return FCanvas.get(); }
  TPrinterOrientation DefOrientation() const { return FDefOrientation; }
  Integer DefPaper() const { return FDefPaper; }
  Extended DefPaperHeight() const { return FDefPaperHeight; }
  Extended DefPaperWidth() const { return FDefPaperWidth; }
  Integer DefDuplex() const { return FDefDuplex; }
  Integer DefBin() const { return FDefBin; }
  TPoint DPI() const { return FDPI; }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& V) { FFileName = V; }
  // The platform's print device of the printer (nil for the virtual printer and while a
  // printer is not initialised).
  TPrintDevice* Handle() const { return FHandle; }
  bool Initialized() const { return FInitialized; }
  const String& Name() const { return FName; }
  Integer Paper() const { return FPaper; }
  TStrings* Papers() const { return FPapers.get(); }
  Extended PaperHeight() const { return FPaperHeight; }
  Extended PaperWidth() const { return FPaperWidth; }
  Extended LeftMargin() const { return FLeftMargin; }
  Extended TopMargin() const { return FTopMargin; }
  Extended RightMargin() const { return FRightMargin; }
  Extended BottomMargin() const { return FBottomMargin; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  const String& Port() const { return FPort; }
  bool Printing() const { return FPrinting; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& V) { FTitle = V; }

 protected:
  Integer FBin = -1;
  Integer FDuplex = -1;
  std::unique_ptr<TStringList> FBins;
  std::unique_ptr<TfrxPrinterCanvas> FCanvas;
  TPrinterOrientation FDefOrientation = poPortrait;
  Integer FDefPaper = 0;
  Extended FDefPaperHeight = 0;
  Extended FDefPaperWidth = 0;
  Integer FDefDuplex = 0;
  Integer FDefBin = 0;
  TPoint FDPI;
  String FFileName;
  TPrintDevice* FHandle = nullptr;
  bool FInitialized = false;
  String FName;
  Integer FPaper = 0;
  std::unique_ptr<TStringList> FPapers;
  Extended FPaperHeight = 0;
  Extended FPaperWidth = 0;
  Extended FLeftMargin = 0;
  Extended FTopMargin = 0;
  Extended FRightMargin = 0;
  Extended FBottomMargin = 0;
  TPrinterOrientation FOrientation = poPortrait;
  String FPort;
  bool FPrinting = false;
  String FTitle;
};

// Lays out pages when the system has no printer: 600 dpi, the standard papers; its jobs do
// nothing.
class TfrxVirtualPrinter : public TfrxCustomPrinter {
  FENWIC_CLASS(TfrxVirtualPrinter, TfrxCustomPrinter)
 public:
  using TfrxCustomPrinter::TfrxCustomPrinter;
  void Init() override;
  void Abort() override {}
  void BeginDoc() override {}
  void BeginPage() override {}
  void BeginRAWDoc() override {}
  void EndDoc() override {}
  void EndPage() override {}
  void EndRAWDoc() override {}
  void WriteRAWDoc(const std::string&) override {}
  void SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                     TPrinterOrientation AOrientation) override;
  void SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                      TPrinterOrientation AOrientation, Integer ABin, Integer ADuplex, Integer ACopies) override;
  void PropertiesDlg() override {}
};

// The settings a printer keeps for its pages (the device mode). Fields flags which members
// the device is to take.
struct TfrxDeviceMode {
  static constexpr Cardinal DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4,
                            DM_PAPERWIDTH = 0x8, DM_COPIES = 0x100, DM_DEFAULTSOURCE = 0x200,
                            DM_DUPLEX = 0x1000;
  Cardinal Fields = 0;
  Integer Orientation = 1;  // 1 portrait, 2 landscape
  Integer PaperSize = DMPAPER_A4;
  Integer PaperLength = 0, PaperWidth = 0;  // tenths of a millimetre, for paper 256
  Integer Copies = 1;
  Integer DefaultSource = DMBIN_AUTO;
  Integer Duplex = DMDUP_SIMPLEX;
};

// A printer of the system, over platform/print's device.
class TfrxPrinter : public TfrxCustomPrinter {
  FENWIC_CLASS(TfrxPrinter, TfrxCustomPrinter)
 public:
  using TfrxCustomPrinter::TfrxCustomPrinter;
  ~TfrxPrinter() override;
  void Init() override;
  void Abort() override;
  void BeginDoc() override;
  void BeginPage() override;
  void BeginRAWDoc() override;
  void EndDoc() override;
  void EndPage() override;
  void EndRAWDoc() override;
  void WriteRAWDoc(const std::string& buf) override;
  void SetViewParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                     TPrinterOrientation AOrientation) override;
  void SetPrintParams(Integer APaperSize, Extended APaperWidth, Extended APaperHeight,
                      TPrinterOrientation AOrientation, Integer ABin, Integer ADuplex, Integer ACopies) override;
  void PropertiesDlg() override;
  TPrintQueueState QueueState() override;
  bool PaperDimensions(Integer APaper, Extended& AWidth, Extended& AHeight) const override;
  bool SupportsDuplex(Integer ADuplex) const override;

  const TfrxDeviceMode& DeviceMode() const { return FMode; }
  const String& Driver() const { return FDriver; }
  // Reads the resolution, the paper size and the margins from the device; shows "Printer
  // selected is not valid" and answers false for a resolution of 0.
  bool UpdateDeviceCaps();

 private:
  // Hands the device mode to the device (the context made anew); false when it refused.
  bool RecreateDC();
  void ReleaseDevice();

  TfrxDeviceMode* FDeviceMode = nullptr;  // the device mode, while the printer is open
  TPrintDevice* FDC = nullptr;            // the context: the device the canvas measures on
  String FDriver;
  TfrxDeviceMode FMode;
  std::unique_ptr<TPrintDevice> FDevice;
};

class TfrxPrinters : public TObject {
  FENWIC_CLASS(TfrxPrinters, TObject)
 public:
  TfrxPrinters();
  // A list of the given printers (owned from then on), taken as physical printers, the
  // first one current: for printers the printing service does not know of (tests).
  explicit TfrxPrinters(std::vector<TfrxCustomPrinter*> APrinters);
  ~TfrxPrinters() override;
  void Clear();
  void FillPrinters();
  TfrxCustomPrinter* GetItem(Integer Index) const;
  TfrxCustomPrinter* Items(Integer Index) const { return GetItem(Index); }
  Integer IndexOf(const String& AName) const;
  Integer Count() const { return Integer(FPrinterList.size()); }

  bool HasPhysicalPrinters() const { return FHasPhysicalPrinters; }
  TStrings* Printers() const { return FPrinters.get(); }
  Integer PrinterIndex() const { return FPrinterIndex; }
  // -1 selects the system's default printer (which may leave none selected); a position in
  // the list selects that printer; anything else is refused (nothing changes). The selected
  // printer is initialised.
  void SetPrinterIndex(Integer Value);
  TfrxCustomPrinter* Printer() const { return GetItem(FPrinterIndex); }

 private:
  bool FHasPhysicalPrinters = false;
  std::unique_ptr<TStringList> FPrinters;
  Integer FPrinterIndex = -1;
  std::vector<TfrxCustomPrinter*> FPrinterList;
};

// The process-wide printer list, made on first use and freed at exit.
TfrxPrinters* GetPrinterList();
// Puts AList in place of the process-wide list (nil: a new list is made on next use) and
// returns the previous one.
std::unique_ptr<TfrxPrinters> ReplacePrinterList(std::unique_ptr<TfrxPrinters> AList);

struct TPaperInfo {
  Integer Typ;
  String Name;
  Integer X, Y;  // tenths of a millimetre, portrait
};
constexpr int PAPERCOUNT = 66;
// The standard paper table (PAPERCOUNT rows).
const TPaperInfo* PaperInfo();


// The dialog of a printer's own properties (the printing service has none of its own): the
// printer's bins and duplex modes, each entry with its number as object; OK and Cancel.
class TfrxPrinterPropertiesForm : public TForm {
  FENWIC_CLASS(TfrxPrinterPropertiesForm, TForm)
 public:
  explicit TfrxPrinterPropertiesForm(TComponent* AOwner);
  TLabel* BinL;
  TComboBox* BinCB;
  TLabel* DuplexL;
  TComboBox* DuplexCB;
  TButton* OkB;
  TButton* CancelB;
};
