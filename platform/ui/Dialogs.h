#pragma once
// Message boxes, input boxes and the common dialogs. Every one of them goes through the
// dialog service of DialogService.h, so tests answer them with TTestDialogResponder.
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/DialogService.h"

// --- message and input boxes ----------------------------------------------------------------

// A message box with the type's caption ("Warning", "Error", "Information", "Confirmation";
// the application's title for mtCustom), the type's icon and the buttons; answers the modal
// result of the pressed button. The default button is the first of OK, Yes (or the given one).
TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        Integer HelpCtx = 0);
TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        Integer HelpCtx, TMsgDlgBtn DefaultButton);
// The same with an explicit caption.
TModalResult MessageDlgCaption(const String& Caption, const String& Msg, TMsgDlgType DlgType,
                               TMsgDlgButtons Buttons, Integer HelpCtx = 0);
// The same with the buttons' own captions (each pair names a button of Buttons and its text)
// and a default button; Esc answers Cancel when Buttons has it.
TModalResult MessageDlgCaptions(const String& Caption, const String& Msg, TMsgDlgType DlgType,
                                TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton,
                                std::vector<std::pair<TMsgDlgBtn, String>> ButtonCaptions);
// A message box with the platform's MB_* flags; answers IDOK ... IDNO.
Integer MessageBoxFlags(const String& Text, const String& Caption, Integer Flags);
// A message box with an OK button and the application's title.
void ShowMessage(const String& Msg);
// An input box: answers the text when accepted, Default when cancelled.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
// An input box: answers whether it was accepted; Value holds the initial and the new text.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// Folder selection: answers whether a folder was chosen; Directory holds the initial and the
// chosen folder.
bool SelectDirectory(const String& Caption, const String& Root, String& Directory);

// The texts of the message-box captions and buttons.
String MsgDlgTypeCaption(TMsgDlgType DlgType);
String MsgDlgButtonCaption(TMsgDlgBtn Button);

// --- common dialog components ---------------------------------------------------------------

class TControl;

class TCommonDialog : public TComponent {
  FENWIC_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool Execute() = 0;
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer V) { FHelpContext = V; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  Integer FHelpContext = 0;
};

// Open dialog: Filter written "Text files|*.txt|All files|*.*", FilterIndex 1-based,
// DefaultExt added (with a dot) to a chosen name without extension, InitialDir, Options
// (ofFileMustExist refuses a missing file, ofAllowMultiSelect fills Files).
class TOpenDialog : public TCommonDialog {
  FENWIC_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;
  // The same with the window of ParentWnd (nullptr: the active window) owning the dialog.
  bool Execute(TControl* ParentWnd);

  String FileName() const { return FFileName; }
  void SetFileName(const String& V) { FFileName = V; }
  TStrings* Files() const { return FFiles.get(); }
  String Filter() const { return FFilter; }
  void SetFilter(const String& V) { FFilter = V; }
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer V) { FFilterIndex = V; }
  String DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& V);
  String InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& V) { FInitialDir = V; }
  String Title() const { return FTitle; }
  void SetTitle(const String& V) { FTitle = V; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions V) { FOptions = V; }
  TNotifyEvent OnCanClose;
  TNotifyEvent OnTypeChange;

 protected:
  virtual TDialogKind Kind() const { return TDialogKind::OpenFile; }
  // Checks the chosen name (existence, overwrite prompt); answers whether to accept it.
  virtual bool AcceptFileName(String& Name);
  String FFileName;
  std::unique_ptr<TStringList> FFiles;
  String FFilter;
  Integer FFilterIndex = 1;
  String FDefaultExt;
  String FInitialDir;
  String FTitle;
  TOpenOptions FOptions = {ofHideReadOnly, ofEnableSizing};
  THandle32 FOwnerWindow = 0;  // of the running Execute(ParentWnd)
};

// Save dialog: with ofOverwritePrompt an existing file is confirmed through a message box
// ("<name> already exists.\nDo you want to replace it?"); No asks again.
class TSaveDialog : public TOpenDialog {
  FENWIC_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  TDialogKind Kind() const override { return TDialogKind::SaveFile; }
};

// Picture dialogs: the filter defaults to the picture formats the graphics layer reads.
class TOpenPictureDialog : public TOpenDialog {
  FENWIC_CLASS(TOpenPictureDialog, TOpenDialog)
 public:
  explicit TOpenPictureDialog(TComponent* AOwner);
};
class TSavePictureDialog : public TSaveDialog {
  FENWIC_CLASS(TSavePictureDialog, TSaveDialog)
 public:
  explicit TSavePictureDialog(TComponent* AOwner);
};

enum TFontDialogOption {
  fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSelection,
  fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
  fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption>;
// Which fonts the font dialog lists (all installed fonts serve every device here).
enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };

class TFontDialog : public TCommonDialog {
  FENWIC_CLASS(TFontDialog, TCommonDialog)
 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* V);
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions V) { FOptions = V; }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice V) { FDevice = V; }

 private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions = {fdEffects};
  TFontDialogDevice FDevice = fdScreen;
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
  FENWIC_CLASS(TColorDialog, TCommonDialog)
 public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor V) { FColor = V; }
  TStrings* CustomColors() const { return FCustomColors.get(); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions V) { FOptions = V; }

 private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

// Print dialog: lists the printers of the printing service and the file device, with copies,
// collation, the page range and printing to a file; accepting sets the current printer
// (CurrentPrinterName of platform/print) and the dialog's properties.
enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrintDialog : public TCommonDialog {
  FENWIC_CLASS(TPrintDialog, TCommonDialog)
 public:
  explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer V) { FCopies = V; }
  bool Collate() const { return FCollate; }
  void SetCollate(bool V) { FCollate = V; }
  Integer FromPage() const { return FFromPage; }
  void SetFromPage(Integer V) { FFromPage = V; }
  Integer ToPage() const { return FToPage; }
  void SetToPage(Integer V) { FToPage = V; }
  Integer MinPage() const { return FMinPage; }
  void SetMinPage(Integer V) { FMinPage = V; }
  Integer MaxPage() const { return FMaxPage; }
  void SetMaxPage(Integer V) { FMaxPage = V; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions V) { FOptions = V; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange V) { FPrintRange = V; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool V) { FPrintToFile = V; }

 private:
  Integer FCopies = 0;
  bool FCollate = false;
  Integer FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0;
  TPrintDialogOptions FOptions;
  TPrintRange FPrintRange = prAllPages;
  bool FPrintToFile = false;
};

// Printer setup dialog: chooses the current printer.
class TPrinterSetupDialog : public TCommonDialog {
  FENWIC_CLASS(TPrinterSetupDialog, TCommonDialog)
 public:
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
};

// Find dialog: Execute shows it; each answer with frFindNext in Options calls OnFind.
class TFindDialog : public TCommonDialog {
  FENWIC_CLASS(TFindDialog, TCommonDialog)
 public:
  explicit TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  ~TFindDialog() override;
  bool Execute() override;
  // Shows the dialog modelessly and returns at once (a dialog already open is closed first).
  // Every "Find Next" takes the dialog's text and options and calls OnFind; when the user
  // closes the dialog, OnClose runs.
  void ShowModeless();
  // Closes the modeless dialog without OnClose (nothing when it is not open).
  void CloseDialog();
  bool ModelessOpen() const { return FModelessId != 0; }
  String FindText() const { return FFindText; }
  void SetFindText(const String& V) { FFindText = V; }
  TFindOptions Options() const { return FOptions; }
  void SetOptions(TFindOptions V) { FOptions = V; }
  TNotifyEvent OnFind;

 protected:
  virtual TDialogKind Kind() const { return TDialogKind::Find; }
  String FFindText;
  String FReplaceText;
  TFindOptions FOptions = {frDown};

 private:
  Integer FModelessId = 0;
  TDialogService* FModelessService = nullptr;
};

// Replace dialog: frReplace or frReplaceAll in the answer's options call OnReplace.
class TReplaceDialog : public TFindDialog {
  FENWIC_CLASS(TReplaceDialog, TFindDialog)
 public:
  explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}
  bool Execute() override;
  String ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const String& V) { FReplaceText = V; }
  TNotifyEvent OnReplace;

 protected:
  TDialogKind Kind() const override { return TDialogKind::Replace; }
};
