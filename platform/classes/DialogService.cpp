// The dialog service without the user interface: the current and the desktop service, the
// answers of a program without windows, message-box flags, and the test responder.
#include "platform/classes/DialogService.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Exceptions.h"

// Routes each dialog request to whichever service is installed and works out the answers when no
// user can give them. DialogService picks the current service first, then the desktop one, then a
// built-in headless one. Message-box flags are decoded into a button set and a default button,
// from which DefaultMessageResult derives the answer that the headless service and the test
// responder share. The test responder installs itself on construction, records what it is shown,
// and replies from a queue, a callback or that default. The service pointers are plain globals
// without locking or ownership, so a registered service must outlive its registration.
TModalResult ModalResultOfButton(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
  }
  return mrNone;
}

// Splits Flags by bit group: the low four bits choose the buttons, the next four the dialog type,
// and bits 8 to 11 the index of the default button. For example 0x124 is MB_YESNO, MB_ICONQUESTION
// and index 1, giving Yes and No, mtConfirmation and mbNo as the default.
void DecodeMessageBoxFlags(Integer Flags, TMsgDlgType& DlgType, TMsgDlgButtons& Buttons,
                           TMsgDlgBtn& DefaultButton) {
  // The default is a position, which a set cannot express, so the buttons are kept in sequence
  // until it is resolved.
  std::vector<TMsgDlgBtn> order;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: order = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: order = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: order = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: order = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: order = {mbRetry, mbCancel}; break;
    default: order = {mbOK}; break;
  }
  Buttons = {};
  for (TMsgDlgBtn b : order) Buttons.Include(b);
  std::size_t def = static_cast<std::size_t>((Flags >> 8) & 0xF);
  // An index past the last button falls back to the first: index 2 with only Yes and No selects
  // mbYes. The list has at least one entry in every case, so position 0 exists.
  DefaultButton = order[def < order.size() ? def : 0];
  switch (Flags & 0xF0) {
    case MB_ICONERROR: DlgType = mtError; break;
    case MB_ICONQUESTION: DlgType = mtConfirmation; break;
    case MB_ICONWARNING: DlgType = mtWarning; break;
    case MB_ICONINFORMATION: DlgType = mtInformation; break;
    default: DlgType = mtCustom; break;
  }
}

namespace {

// The platform's order of buttons in a message box.
const TMsgDlgBtn kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                   mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose};

// The desktop service of a program without windows: a message box answers with its default
// button, every other dialog is cancelled, as nobody can answer it.
class THeadlessDialogService : public TDialogService {
 public:
  TDialogResponse Execute(const TDialogRequest& Request) override {
    TDialogResponse r;
    if (Request.Kind == TDialogKind::Message) {
      r.Result = DefaultMessageResult(Request);
    } else {
      r.Result = mrCancel;
      // The request's own value is handed back, so a caller that reads Value despite the cancel
      // sees what it passed in.
      r.Value = Request.Value;
    }
    return r;
  }
};

THeadlessDialogService& HeadlessService() {
  // Built on first use, so it is ready even if a dialog is requested during static initialization.
  static THeadlessDialogService service;
  return service;
}

TDialogService* GCurrentService = nullptr;
TDialogService* GDesktopService = nullptr;

const char* KindName(TDialogKind k) {
  switch (k) {
    case TDialogKind::Message: return "message box";
    case TDialogKind::Input: return "input box";
    case TDialogKind::OpenFile: return "open dialog";
    case TDialogKind::SaveFile: return "save dialog";
    case TDialogKind::Folder: return "folder dialog";
    case TDialogKind::Font: return "font dialog";
    case TDialogKind::Color: return "colour dialog";
    case TDialogKind::Find: return "find dialog";
    case TDialogKind::Replace: return "replace dialog";
    case TDialogKind::Print: return "print dialog";
    case TDialogKind::PrinterSetup: return "printer setup dialog";
  }
  return "dialog";
}

}  // namespace

// Falls back to the first button present in kButtonOrder when the default is not in the set. With
// Cancel and Retry shown and mbYes as default, the answer is mrCancel, since Cancel precedes Retry
// there. An empty set gives mrOk.
TModalResult DefaultMessageResult(const TDialogRequest& r) {
  if (r.Buttons.Contains(r.DefaultButton)) return ModalResultOfButton(r.DefaultButton);
  for (TMsgDlgBtn b : kButtonOrder)
    if (r.Buttons.Contains(b)) return ModalResultOfButton(b);
  return mrOk;
}

TDialogRequest MessageBoxRequest(const String& Text, const String& Caption, Integer Flags) {
  TDialogRequest r;
  r.Kind = TDialogKind::Message;
  r.Title = Caption;
  r.Text = Text;
  DecodeMessageBoxFlags(Flags, r.DlgType, r.Buttons, r.DefaultButton);
  return r;
}

TDialogService* DialogService() {
  if (GCurrentService) return GCurrentService;
  return GDesktopService ? GDesktopService : &HeadlessService();
}

void SetDesktopDialogService(TDialogService* Service) { GDesktopService = Service; }

// Returns the replaced service so that the caller can put it back later. Null removes the
// override, and DialogService then falls back to the desktop or headless service.
TDialogService* SetDialogService(TDialogService* Service) {
  TDialogService* previous = GCurrentService;
  GCurrentService = Service;
  return previous;
}

// Emulates a modeless dialog with a modal one: Execute finishes first, then OnFind runs at most
// once, and OnClose follows even after a cancel. Both handlers have therefore run before the
// caller receives the 0.
Integer TDialogService::ShowModeless(const TDialogRequest& Request, const TModelessDialogEvents& Events) {
  TDialogResponse a = Execute(Request);
  if (a.Accepted() && Events.OnFind) Events.OnFind(a);
  if (Events.OnClose) Events.OnClose();
  return 0;
}

// --- TTestDialogResponder -------------------------------------------------------------------

TTestDialogResponder::TTestDialogResponder() { FPrevious = SetDialogService(this); }

TTestDialogResponder::~TTestDialogResponder() {
  // Restores the earlier service only while this responder is still current; a service installed
  // since then stays in place.
  if (GCurrentService == this) SetDialogService(FPrevious);
}

void TTestDialogResponder::Answer(TModalResult Result) {
  TDialogResponse r;
  r.Result = Result;
  FQueue.push_back(r);
}

void TTestDialogResponder::AnswerText(const String& Text) {
  TDialogResponse r;
  r.Result = mrOk;
  r.Value = Text;
  FQueue.push_back(r);
}

void TTestDialogResponder::AnswerFile(const String& FileName, Integer FilterIndex) {
  TDialogResponse r;
  r.Result = mrOk;
  r.Value = FileName;
  r.Files = {FileName};
  r.FilterIndex = FilterIndex;
  FQueue.push_back(r);
}

void TTestDialogResponder::AnswerFiles(const std::vector<String>& FileNames) {
  TDialogResponse r;
  // An empty list stands for a cancelled dialog, and Value then stays unset; otherwise Value
  // repeats the first name.
  r.Result = FileNames.empty() ? mrCancel : mrOk;
  r.Files = FileNames;
  if (!FileNames.empty()) r.Value = FileNames.front();
  FQueue.push_back(r);
}

void TTestDialogResponder::AnswerFolder(const String& Folder) {
  TDialogResponse r;
  r.Result = mrOk;
  r.Value = Folder;
  FQueue.push_back(r);
}

void TTestDialogResponder::AnswerCancel() {
  TDialogResponse r;
  r.Result = mrCancel;
  FQueue.push_back(r);
}

void TTestDialogResponder::Queue(const TDialogResponse& Response) { FQueue.push_back(Response); }

const TDialogRequest& TTestDialogResponder::LastShown() const {
  if (FShown.empty()) throw EListError("No dialog was shown");
  return FShown.back();
}

// Answers in a fixed order: the oldest queued response, then OnDialog if it returns true, then an
// exception under Strict, and last the same defaults as the headless service. Queued answers are
// not matched to the kind of dialog, so a test must queue them in the order the dialogs appear.
TDialogResponse TTestDialogResponder::Execute(const TDialogRequest& Request) {
  // Recorded before any answer is sought, so LastShown also reports a dialog that Strict rejects.
  FShown.push_back(Request);
  if (!FQueue.empty()) {
    TDialogResponse r = FQueue.front();
    FQueue.pop_front();
    return r;
  }
  TDialogResponse r;
  if (OnDialog && OnDialog(Request, r)) return r;
  if (Strict)
    throw EInvalidOperation("Unexpected " + std::string(KindName(Request.Kind)) + ": " +
                            StringToUtf8(Request.Text));
  if (Request.Kind == TDialogKind::Message) {
    r.Result = DefaultMessageResult(Request);
  } else {
    r.Result = mrCancel;
    r.Value = Request.Value;
  }
  return r;
}

// Unlike the base version, this returns at once and runs no handler; the events are stored until
// PressFindNext or PressClose uses them. Ids start at 1, which keeps them distinct from the base
// version's 0.
Integer TTestDialogResponder::ShowModeless(const TDialogRequest& Request, const TModelessDialogEvents& Events) {
  FShown.push_back(Request);
  // Ids are unique across responders, so a dialog left from an earlier responder never
  // closes one of this responder's.
  static Integer nextId = 0;
  const Integer id = ++nextId;
  FModeless.push_back({id, Request.FindOptions, Events});
  return id;
}

// Removes the dialog without calling its OnClose. An unknown or already closed id changes nothing.
void TTestDialogResponder::CloseModeless(Integer Id) {
  FModeless.erase(std::remove_if(FModeless.begin(), FModeless.end(),
                                 [Id](const TModeless& m) { return m.Id == Id; }),
                  FModeless.end());
}

// Acts on the most recently opened dialog and leaves it open, so it can be pressed repeatedly.
// frFindNext is added to whatever options the test passes.
void TTestDialogResponder::PressFindNext(const String& FindText, TFindOptions Options) {
  if (FModeless.empty()) throw EInvalidOperation("No modeless dialog is open");
  // The handler may close the dialog: it runs on a copy of the events.
  const TModelessDialogEvents events = FModeless.back().Events;
  TDialogResponse a;
  a.Result = mrOk;
  a.FindText = FindText;
  a.FindOptions = Options + TFindOptions{frFindNext};
  if (events.OnFind) events.OnFind(a);
}

void TTestDialogResponder::PressClose() {
  if (FModeless.empty()) throw EInvalidOperation("No modeless dialog is open");
  const TModelessDialogEvents events = FModeless.back().Events;
  // Removed before OnClose runs, so the handler finds this dialog already gone and may open or
  // close others. The copied events stay valid after the entry is destroyed.
  FModeless.pop_back();
  if (events.OnClose) events.OnClose();
}
