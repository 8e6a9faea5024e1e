#pragma once
// The one dialog service, without the user interface. Every message box, input box and common
// dialog of the system is described as a TDialogRequest and answered by the current service:
// on a desktop by real windows (platform/ui installs its service before main runs), in tests
// by TTestDialogResponder, which answers from a queue and records what was asked. A program
// without the user interface answers as the responder does with an empty queue: a message box
// with its default button, every other dialog cancelled.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/classes/WindowTypes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
  mbHelp, mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNo = {mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel = {mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel = {mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel = {mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore = {mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore = {mbAbort, mbIgnore};

// The modal result each button gives.
TModalResult ModalResultOfButton(TMsgDlgBtn Button);

// Flags of Application->MessageBox (the platform's numbers).
constexpr Integer MB_OK = 0x0;
constexpr Integer MB_OKCANCEL = 0x1;
constexpr Integer MB_ABORTRETRYIGNORE = 0x2;
constexpr Integer MB_YESNOCANCEL = 0x3;
constexpr Integer MB_YESNO = 0x4;
constexpr Integer MB_RETRYCANCEL = 0x5;
constexpr Integer MB_ICONHAND = 0x10;
constexpr Integer MB_ICONERROR = 0x10;
constexpr Integer MB_ICONSTOP = 0x10;
constexpr Integer MB_ICONQUESTION = 0x20;
constexpr Integer MB_ICONEXCLAMATION = 0x30;
constexpr Integer MB_ICONWARNING = 0x30;
constexpr Integer MB_ICONASTERISK = 0x40;
constexpr Integer MB_ICONINFORMATION = 0x40;
constexpr Integer MB_DEFBUTTON1 = 0x000;
constexpr Integer MB_DEFBUTTON2 = 0x100;
constexpr Integer MB_DEFBUTTON3 = 0x200;
constexpr Integer MB_APPLMODAL = 0x0000;
constexpr Integer MB_SYSTEMMODAL = 0x1000;
constexpr Integer MB_TASKMODAL = 0x2000;
constexpr Integer MB_TOPMOST = 0x40000;
// Results of Application->MessageBox.
constexpr Integer IDOK = 1;
constexpr Integer IDCANCEL = 2;
constexpr Integer IDABORT = 3;
constexpr Integer IDRETRY = 4;
constexpr Integer IDIGNORE = 5;
constexpr Integer IDYES = 6;
constexpr Integer IDNO = 7;

// Converts message-box flags to the dialog type, the buttons and the default button.
void DecodeMessageBoxFlags(Integer Flags, TMsgDlgType& DlgType, TMsgDlgButtons& Buttons,
                           TMsgDlgBtn& DefaultButton);

enum class TDialogKind {
  Message,     // a message box (MessageDlg, MessageBox, ShowMessage, the exception box)
  Input,       // InputBox / InputQuery
  OpenFile,    // open dialogs (also picture open)
  SaveFile,    // save dialogs (also picture save)
  Folder,      // folder selection
  Font,        // font dialog
  Color,       // colour dialog
  Find,        // find dialog
  Replace,     // replace dialog
  Print,       // print dialog: printer, copies, collation, page range
  PrinterSetup // printer setup dialog: the printer
};

// Options of the file dialogs (the platform's names).
enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
  ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
  ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
  ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
  ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

// Options of the find and replace dialogs.
enum TFindOption {
  frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
  frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
  frShowHelp
};
using TFindOptions = TSet<TFindOption>;

// Font attributes as the font dialog exchanges them (style bits: 1 bold, 2 italic,
// 4 underline, 8 strike-out, as TFontStyles numbers them).
struct TDialogFont {
  String Name;
  Integer Size = 0;        // points
  std::uint32_t Style = 0;
  Integer Color = 0;       // TColor value
  Integer Charset = 1;
};

// What a dialog shows. Only the fields of its kind are used.
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::Message;
  String Title;                   // window caption
  String Text;                    // message text, input prompt, folder dialog caption
  // The handle of the control whose window owns the dialog (0: the active window).
  THandle32 OwnerWindow = 0;
  // Message boxes.
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton = mbOK;
  // Captions that replace the standard ones of these buttons (the answer stays the button's).
  std::vector<std::pair<TMsgDlgBtn, String>> ButtonCaptions;
  // Input boxes: the initial value. File and folder dialogs: the initial file name/folder.
  String Value;
  // File dialogs: filter in the "Text files|*.txt|All|*.*" form, 1-based filter index,
  // default extension without the dot, initial folder, options.
  String Filter;
  Integer FilterIndex = 1;
  String DefaultExt;
  String InitialDir;
  TOpenOptions Options;
  // Font and colour dialogs.
  TDialogFont Font;
  Integer Color = 0;
  // Colour dialogs: the custom colours offered (TColor values, at most 16, in the order of
  // the dialog's slots A to P; -1 an empty slot) and whether it opens fully expanded.
  std::vector<Integer> CustomColors;
  bool FullOpen = false;
  // Find and replace dialogs.
  String FindText;
  String ReplaceText;
  TFindOptions FindOptions;
  // Print and printer-setup dialogs: the printers to choose from and the current one; the
  // print dialog also copies, collation, the page range (PrintRange 0 all pages, 1 selection,
  // 2 page numbers From..To within MinPage..MaxPage), printing to a file and its option bits
  // (those of TPrintDialogOptions).
  std::vector<String> Printers;
  Integer PrinterIndex = -1;
  Integer Copies = 1;
  bool Collate = false;
  Integer PrintRange = 0;
  Integer FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  bool PrintToFile = false;
  std::uint32_t PrintOptions = 0;
};

// The answer of a dialog.
struct TDialogResponse {
  // Message boxes: the modal result of the pressed button (mrOk, mrYes ...).
  // Other dialogs: mrOk when accepted, mrCancel when cancelled.
  TModalResult Result = mrCancel;
  String Value;                  // input text, chosen file (first of Files), chosen folder
  std::vector<String> Files;     // open dialogs with multi-selection
  Integer FilterIndex = 0;       // 0: unchanged
  TDialogFont Font;
  Integer Color = 0;
  String FindText;
  String ReplaceText;
  TFindOptions FindOptions;
  // Print and printer-setup dialogs (-1: the printer is unchanged).
  Integer PrinterIndex = -1;
  Integer Copies = 1;
  bool Collate = false;
  Integer PrintRange = 0;
  Integer FromPage = 0, ToPage = 0;
  bool PrintToFile = false;

  bool Accepted() const { return Result != mrCancel && Result != mrNone; }
};

// The events of a modeless dialog (the find dialog). OnFind receives the text and options of
// every "Find Next" (frFindNext set); OnClose runs when the user closes the dialog.
struct TModelessDialogEvents {
  std::function<void(const TDialogResponse&)> OnFind;
  std::function<void()> OnClose;
};

class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // Shows the dialog and waits for the answer. Runs on the user-interface thread.
  virtual TDialogResponse Execute(const TDialogRequest& Request) = 0;
  // Shows a modeless dialog and returns at once with its id (above 0); the dialog stays open
  // while the user works behind it and reports through Events. A service without modeless
  // windows runs it modally: an accepted answer calls OnFind, then OnClose runs, and the id
  // is 0.
  virtual Integer ShowModeless(const TDialogRequest& Request, const TModelessDialogEvents& Events);
  // Closes a modeless dialog from the program's side, without its OnClose; an id that is not
  // open does nothing.
  virtual void CloseModeless(Integer Id) {}
};

// The current service (the desktop one unless replaced).
TDialogService* DialogService();
// Replaces the service; nullptr restores the desktop one. Returns the previous service.
// The caller keeps ownership of the service it installs.
TDialogService* SetDialogService(TDialogService* Service);
// The desktop service: the one DialogService() answers when none is set. The user interface
// installs its windows here; until then (or after nullptr) the desktop service answers a
// message box with its default button and cancels every other dialog.
void SetDesktopDialogService(TDialogService* Service);

// The answer of a message box that is dismissed without a choice: its default button (the
// first of its buttons when the default is not among them, OK when it has none).
TModalResult DefaultMessageResult(const TDialogRequest& Request);
// A message box's request from the platform's MB_* flags (buttons, icon, default button).
TDialogRequest MessageBoxRequest(const String& Text, const String& Caption, Integer Flags);

// The service of tests: answers dialogs from a queue, in order, and records every request.
// Creating it installs it; destroying it restores the service that was current before.
// With an empty queue a message box answers with its default button and every other dialog
// is cancelled (unless Strict is set, which raises EInvalidOperation naming the dialog).
class TTestDialogResponder : public TDialogService {
 public:
  TTestDialogResponder();
  ~TTestDialogResponder() override;
  TTestDialogResponder(const TTestDialogResponder&) = delete;
  TTestDialogResponder& operator=(const TTestDialogResponder&) = delete;

  // Queues the answer of the next dialog.
  void Answer(TModalResult Result);                       // a message box button
  void AnswerText(const String& Text);                    // an input box, accepted
  void AnswerFile(const String& FileName, Integer FilterIndex = 0);  // a file dialog, accepted
  void AnswerFiles(const std::vector<String>& FileNames); // multi-selection
  void AnswerFolder(const String& Folder);
  void AnswerCancel();                                    // any dialog, cancelled
  void Queue(const TDialogResponse& Response);
  // Answers computed from the request (called when the queue is empty before the default).
  std::function<bool(const TDialogRequest&, TDialogResponse&)> OnDialog;

  bool Strict = false;
  const std::vector<TDialogRequest>& Shown() const { return FShown; }
  const TDialogRequest& LastShown() const;  // raises EListError when nothing was shown
  std::size_t Pending() const { return FQueue.size(); }
  void ClearShown() { FShown.clear(); }

  TDialogResponse Execute(const TDialogRequest& Request) override;

  // Modeless dialogs are recorded among the shown requests and stay open until the test
  // presses Close or the program closes them.
  Integer ShowModeless(const TDialogRequest& Request, const TModelessDialogEvents& Events) override;
  void CloseModeless(Integer Id) override;
  // How many modeless dialogs are open.
  std::size_t ModelessOpen() const { return FModeless.size(); }
  // Presses "Find Next" in the modeless dialog shown last that is still open, with this text
  // and these options (frFindNext added); raises EInvalidOperation when none is open.
  void PressFindNext(const String& FindText, TFindOptions Options = {frDown});
  // Presses "Close" there: the dialog closes and its OnClose runs.
  void PressClose();

 private:
  struct TModeless {
    Integer Id;
    TFindOptions Options;
    TModelessDialogEvents Events;
  };
  std::deque<TDialogResponse> FQueue;
  std::vector<TDialogRequest> FShown;
  std::vector<TModeless> FModeless;
  TDialogService* FPrevious = nullptr;
};
