// Message boxes, input boxes and common dialog components over the dialog service.
#include "platform/ui/Dialogs.h"

#include <filesystem>

#include "platform/print/Printers.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIQt_p.h"

namespace {

// Gives an empty title while no Application object exists, so a dialog can be shown before the
// application is created.
String AppTitle() { return Application ? Application->Title() : String(); }

// Fetches the service on each call instead of keeping a pointer, so a responder installed between
// two dialogs receives the second one.
TDialogResponse Run(const TDialogRequest& r) { return DialogService()->Execute(r); }

// The error_code overload turns a file system failure, such as an unreadable folder, into false
// instead of an exception. An empty name is refused before the disk is asked, and a folder of that
// name also gives false.
bool IsRegularFile(const String& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(StringToUtf8(name)), ec);
}

// Works like IsRegularFile but accepts only folders; an empty path answers false.
bool IsDirectory(const String& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_directory(std::filesystem::path(StringToUtf8(name)), ec);
}

// The extension of a file name ("" when there is none).
String ExtOf(const String& name) {
  auto slash = name.find_last_of(u"/\\");
  auto dot = name.rfind(u'.');
  // A dot before the last separator belongs to a folder, not to the file: in "/docs.v1/report" the
  // dot is at 5 and the slash at 8, so the result is empty. The result keeps its dot: "a.tar.gz"
  // gives ".gz".
  if (dot == String::npos || (slash != String::npos && dot < slash)) return u"";
  return name.substr(dot);
}

}  // namespace

String MsgDlgTypeCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return u"Warning";
    case mtError: return u"Error";
    case mtInformation: return u"Information";
    case mtConfirmation: return u"Confirm";
    case mtCustom: return AppTitle();
  }
  // Reached only with a value outside the cases above, which gets the same caption as mtCustom.
  return AppTitle();
}

// The & marks the access key of the button, so the text is meant for a button label and not for
// plain display.
String MsgDlgButtonCaption(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return u"&Yes";
    case mbNo: return u"&No";
    case mbOK: return u"OK";
    case mbCancel: return u"Cancel";
    case mbAbort: return u"&Abort";
    case mbRetry: return u"&Retry";
    case mbIgnore: return u"&Ignore";
    case mbAll: return u"&All";
    case mbNoToAll: return u"N&o to All";
    case mbYesToAll: return u"Yes to &All";
    case mbHelp: return u"&Help";
    case mbClose: return u"&Close";
  }
  return u"";
}

namespace {
// Prefers OK, then Yes, then the first button found in enumeration order. The final mbOK answers
// for an empty set, which MessageRequest has already replaced before it calls here.
TMsgDlgBtn DefaultOf(TMsgDlgButtons Buttons) {
  if (Buttons.Contains(mbOK)) return mbOK;
  if (Buttons.Contains(mbYes)) return mbYes;
  for (int b = mbYes; b <= mbClose; ++b)
    if (Buttons.Contains(static_cast<TMsgDlgBtn>(b))) return static_cast<TMsgDlgBtn>(b);
  return mbOK;
}

// A message box's request: its buttons (OK when none is given) and the default among them.
TDialogRequest MessageRequest(const String& Caption, const String& Msg, TMsgDlgType DlgType,
                              TMsgDlgButtons Buttons, const TMsgDlgBtn* DefaultButton) {
  TDialogRequest r;
  r.Kind = TDialogKind::Message;
  r.Title = Caption;
  r.Text = Msg;
  r.DlgType = DlgType;
  r.Buttons = Buttons.Empty() ? TMsgDlgButtons{mbOK} : Buttons;
  // A requested default counts only when its button is really shown: with Yes and No as buttons
  // and Cancel as the default, DefaultOf decides and gives Yes. The test uses r.Buttons rather
  // than Buttons, so it sees the OK that was put in for an empty set.
  r.DefaultButton = DefaultButton && r.Buttons.Contains(*DefaultButton) ? *DefaultButton : DefaultOf(r.Buttons);
  return r;
}
}  // namespace

TModalResult MessageDlgCaption(const String& Caption, const String& Msg, TMsgDlgType DlgType,
                               TMsgDlgButtons Buttons, Integer) {
  return Run(MessageRequest(Caption, Msg, DlgType, Buttons, nullptr)).Result;
}

// The caption comes from the type; the rest is left to MessageDlgCaption, which passes no default
// and so lets DefaultOf choose.
TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
  return MessageDlgCaption(MsgDlgTypeCaption(DlgType), Msg, DlgType, Buttons, HelpCtx);
}

TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer,
                        TMsgDlgBtn DefaultButton) {
  return Run(MessageRequest(MsgDlgTypeCaption(DlgType), Msg, DlgType, Buttons, &DefaultButton)).Result;
}

// The captions only relabel buttons. Which buttons appear and which is the default still come from
// MessageRequest, and the result identifies the button, not its text.
TModalResult MessageDlgCaptions(const String& Caption, const String& Msg, TMsgDlgType DlgType,
                                TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton,
                                std::vector<std::pair<TMsgDlgBtn, String>> ButtonCaptions) {
  TDialogRequest r = MessageRequest(Caption, Msg, DlgType, Buttons, &DefaultButton);
  r.ButtonCaptions = std::move(ButtonCaptions);
  return Run(r).Result;
}

// Bypasses MessageRequest: MessageBoxRequest turns the flags into a request, so the defaults
// chosen by DefaultOf play no part here.
Integer MessageBoxFlags(const String& Text, const String& Caption, Integer Flags) {
  return Run(MessageBoxRequest(Text, Caption, Flags)).Result;
}

void ShowMessage(const String& Msg) {
  TDialogRequest r;
  r.Kind = TDialogKind::Message;
  r.Title = AppTitle();
  r.Text = Msg;
  r.DlgType = mtCustom;
  r.Buttons = {mbOK};
  r.DefaultButton = mbOK;
  // The response is dropped because the single OK button leaves nothing to decide.
  Run(r);
}

// Value is written only after acceptance, so a cancelled box leaves the caller's text as it was.
// An accepted empty text does replace it.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  TDialogRequest r;
  r.Kind = TDialogKind::Input;
  r.Title = ACaption;
  r.Text = APrompt;
  r.Value = Value;
  TDialogResponse a = Run(r);
  if (!a.Accepted()) return false;
  Value = a.Value;
  return true;
}

// Works on a copy because InputQuery writes into its argument. Clearing the text and accepting
// returns an empty string, not ADefault.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  String v = ADefault;
  return InputQuery(ACaption, APrompt, v) ? v : ADefault;
}

bool SelectDirectory(const String& Caption, const String& Root, String& Directory) {
  TDialogRequest r;
  r.Kind = TDialogKind::Folder;
  r.Text = Caption;
  // Root is only the starting folder when Directory is empty; it doesn't confine the choice. With
  // Directory "/home/a" and Root "/srv" the dialog starts at "/home/a".
  r.Value = Directory.empty() ? Root : Directory;
  TDialogResponse a = Run(r);
  // An accepted answer without a folder is treated as a cancel, so Directory is never overwritten
  // with an empty string.
  if (!a.Accepted() || a.Value.empty()) return false;
  Directory = a.Value;
  return true;
}

// ---------------------------------------------------------------------------------------------
// File dialogs
// ---------------------------------------------------------------------------------------------

FENWIC_IMPLEMENT_CREATABLE(TCommonDialog, TComponent)
FENWIC_IMPLEMENT_CREATABLE(TOpenPictureDialog, TOpenDialog)
FENWIC_IMPLEMENT_CREATABLE(TSavePictureDialog, TSaveDialog)

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetDefaultExt(const String& V) {
  // Stored without a leading dot.
  FDefaultExt = !V.empty() && V[0] == u'.' ? V.substr(1) : V;
}

// Name is completed in place before the checks, so they test the name the caller will receive.
// Each refusal shows its own message box and returns false, which makes Execute ask again.
bool TOpenDialog::AcceptFileName(String& Name) {
  // With "txt" as the default, "notes" becomes "notes.txt" while "notes.md" stays. A name ending
  // in a dot counts as having an extension and is left alone.
  if (ExtOf(Name).empty() && !FDefaultExt.empty()) Name += u"." + FDefaultExt;
  if (FOptions.Contains(ofFileMustExist) && Kind() == TDialogKind::OpenFile && !IsRegularFile(Name)) {
    MessageDlgCaption(FTitle.empty() ? String(u"Open") : FTitle,
                      Name + u"\r\nFile not found.\r\nPlease verify the correct file name was given.",
                      mtWarning, {mbOK});
    return false;
  }
  if (FOptions.Contains(ofPathMustExist)) {
    auto slash = Name.find_last_of(u'/');
    // A slash at position 0 means the file lies in the root; the part before it would be empty and
    // IsDirectory would refuse it, so the check is skipped. A name without a slash has no folder
    // to check.
    if (slash != String::npos && slash > 0 && !IsDirectory(Name.substr(0, slash))) {
      MessageDlgCaption(FTitle.empty() ? String(u"Save As") : FTitle,
                        Name + u"\r\nPath does not exist.\r\nCheck the path and try again.", mtWarning, {mbOK});
      return false;
    }
  }
  if (FOptions.Contains(ofOverwritePrompt) && Kind() == TDialogKind::SaveFile && IsRegularFile(Name)) {
    TModalResult r = MessageDlgCaption(FTitle.empty() ? String(u"Confirm Save As") : FTitle,
                                       Name + u" already exists.\r\nDo you want to replace it?",
                                       mtWarning, {mbYes, mbNo}, 0);
    // Only an explicit Yes allows replacing; closing the box in another way counts as a refusal.
    if (r != mrYes) return false;
  }
  return true;
}

// Hands the owner to the plain Execute through FOwnerWindow. The former value is put back on
// return and on an exception, otherwise a later Execute() would use the window of this call.
bool TOpenDialog::Execute(TControl* ParentWnd) {
  const THandle32 previous = FOwnerWindow;
  FOwnerWindow = ParentWnd ? ParentWnd->Handle() : 0;
  try {
    bool ok = Execute();
    FOwnerWindow = previous;
    return ok;
  } catch (...) {
    FOwnerWindow = previous;
    throw;
  }
}

bool TOpenDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = Kind();
  r.OwnerWindow = FOwnerWindow;
  r.Title = FTitle;
  r.Value = FFileName;
  r.Filter = FFilter;
  r.FilterIndex = FFilterIndex;
  r.DefaultExt = FDefaultExt;
  r.InitialDir = FInitialDir;
  r.Options = FOptions;
  // The request is built once and only its Value changes between rounds. The loop ends after 100
  // refusals, so a responder that keeps giving the same refused name can't hang the program;
  // Execute then returns false.
  bool ok = false;
  // A refused name (missing file, no overwrite) asks again, as the dialog stays open.
  for (int attempt = 0; attempt < 100; ++attempt) {
    TDialogResponse a = Run(r);
    if (!a.Accepted()) break;
    std::vector<String> files = a.Files;
    // A service may answer with a single Value instead of the Files list; both forms are brought
    // to one list here.
    if (files.empty() && !a.Value.empty()) files.push_back(a.Value);
    if (files.empty()) break;
    bool accepted = true;
    // Taken by reference so that an extension added by AcceptFileName stays in the list. One
    // refused name rejects the whole selection.
    for (String& f : files) {
      if (!AcceptFileName(f)) {
        accepted = false;
        break;
      }
    }
    // An index of 0 or less means the answer names no filter, and the present one is kept.
    if (a.FilterIndex > 0) FFilterIndex = a.FilterIndex;
    if (!accepted) {
      // The next round starts from the first name, including any extension just added to it.
      r.Value = files.front();
      continue;
    }
    // FFiles and FFileName change only here, once all names have passed, so a cancelled dialog
    // keeps the previous selection.
    FFiles->Clear();
    for (const String& f : files) FFiles->Add(f);
    FFileName = files.front();
    ok = true;
    break;
  }
  if (OnClose) OnClose(this);
  return ok;
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  // Entries are pairs of description and pattern separated by bars. Each continued literal starts
  // with a bar, since adjacent literals are joined without one. The combined entry comes first
  // because FFilterIndex starts at 1, which preselects it.
  FFilter =
      u"All (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.emf;*.wmf)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.emf;*.wmf"
      u"|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg"
      u"|Bitmaps (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif|Icons (*.ico)|*.ico"
      u"|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
}

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) {
  // Has no combined entry, so with FFilterIndex at 1 the PNG entry is preselected.
  FFilter =
      u"Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp"
      u"|GIF Image (*.gif)|*.gif|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf";
}

// ---------------------------------------------------------------------------------------------
// Font, colour, find and replace
// ---------------------------------------------------------------------------------------------


TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

// Copies V into the dialog's own font, so the caller keeps ownership of V. A null pointer is
// ignored.
void TFontDialog::SetFont(TFont* V) {
  if (V) FFont->Assign(V);
}

bool TFontDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = TDialogKind::Font;
  r.Font.Name = FFont->Name();
  r.Font.Size = FFont->Size();
  r.Font.Style = static_cast<std::uint32_t>(FFont->Style().Bits());
  r.Font.Color = FFont->Color();
  r.Font.Charset = FFont->Charset();
  TDialogResponse a = Run(r);
  bool ok = a.Accepted();
  if (ok) {
    // An empty name or a size of 0 or less means the answer leaves that part open, and the font
    // keeps its own.
    if (!a.Font.Name.empty()) FFont->SetName(a.Font.Name);
    if (a.Font.Size > 0) FFont->SetSize(a.Font.Size);
    FFont->SetStyle(TFontStyles::FromBits(a.Font.Style));
    // Without fdEffects the colour of the answer is ignored and the font keeps its colour.
    if (FOptions.Contains(fdEffects)) FFont->SetColor(a.Font.Color);
    FFont->SetCharset(static_cast<TFontCharset>(a.Font.Charset));
  }
  if (OnClose) OnClose(this);
  return ok;
}


TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = TDialogKind::Color;
  // The request carries an RGB value, so a system colour is resolved first. FColor itself is
  // untouched until the answer is accepted.
  r.Color = static_cast<Integer>(ColorToRGB(FColor));
  r.FullOpen = FOptions.Contains(cdFullOpen);
  // "ColorA=" to "ColorP=" with six hexadecimal digits of the colour; other lines are ignored.
  for (Integer i = 0; i < FCustomColors->Count(); ++i) {
    String name = FCustomColors->Names(i);
    for (Char& c : name)
      if (c >= u'a' && c <= u'z') c = Char(c - 32);
    // The length test comes first, so name[5] is read only when it exists. The name was raised to
    // upper case above, so "colorb" and "ColorB" both count.
    if (name.size() != 6 || name.compare(0, 5, u"COLOR") != 0 || name[5] < u'A' || name[5] > u'P') continue;
    String hex = FCustomColors->ValueFromIndex(i);
    while (!hex.empty() && hex.back() == u' ') hex.pop_back();
    while (!hex.empty() && hex.front() == u' ') hex.erase(0, 1);
    Integer value = 0;
    // At most six digits are accepted, which limits a stored value to FFFFFF, or 16777215. One
    // invalid digit discards the entire line.
    bool ok = !hex.empty() && hex.size() <= 6;
    for (Char c : hex) {
      const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10
                  : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
      if (d < 0) ok = false;
      value = value * 16 + (d < 0 ? 0 : d);
    }
    if (!ok) continue;
    const std::size_t slot = static_cast<std::size_t>(name[5] - u'A');
    // The list grows only as far as the highest slot used, with -1 marking gaps. "ColorC=0000FF"
    // alone gives slot 2, so the list becomes -1, -1, 255. A repeated name overwrites the earlier
    // value.
    if (r.CustomColors.size() <= slot) r.CustomColors.resize(slot + 1, -1);
    r.CustomColors[slot] = value;
  }
  TDialogResponse a = Run(r);
  bool ok = a.Accepted();
  if (ok) FColor = a.Color;
  if (OnClose) OnClose(this);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Print and printer setup
// ---------------------------------------------------------------------------------------------

namespace {
// The printers the dialogs offer (the printing service's, then the file device) with the
// index of the current one.
std::vector<String> DialogPrinters(Integer& Current) {
  std::vector<String> names = SystemPrinterNames();
  names.push_back(FileDevicePrinterName());
  const String cur = CurrentPrinterName();
  // Stays -1 when the current printer is not in the list. If a name occurs twice, the later index
  // wins.
  Current = -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == cur) Current = static_cast<Integer>(i);
  return names;
}

// Names must be the same list the dialog was given, as the index refers to its order. An index
// outside it, such as -1 for no choice, leaves the current printer unchanged.
void TakePrinter(const std::vector<String>& Names, Integer Index) {
  if (Index >= 0 && static_cast<std::size_t>(Index) < Names.size()) SetCurrentPrinterName(Names[Index]);
}
}  // namespace

bool TPrintDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = TDialogKind::Print;
  // Fills both fields at once: the list is returned and PrinterIndex is set through the reference
  // parameter.
  r.Printers = DialogPrinters(r.PrinterIndex);
  r.Copies = FCopies;
  r.Collate = FCollate;
  r.PrintRange = FPrintRange;
  r.FromPage = FFromPage;
  r.ToPage = FToPage;
  r.MinPage = FMinPage;
  r.MaxPage = FMaxPage;
  r.PrintToFile = FPrintToFile;
  r.PrintOptions = static_cast<std::uint32_t>(FOptions.Bits());
  TDialogResponse a = Run(r);
  const bool ok = a.Accepted();
  if (ok) {
    TakePrinter(r.Printers, a.PrinterIndex);
    FCopies = a.Copies;
    FCollate = a.Collate;
    // The answer's range is a plain number, so it is checked before the cast; a value outside the
    // three ranges keeps the former FPrintRange.
    if (a.PrintRange >= prAllPages && a.PrintRange <= prPageNums) FPrintRange = static_cast<TPrintRange>(a.PrintRange);
    FFromPage = a.FromPage;
    FToPage = a.ToPage;
    FPrintToFile = a.PrintToFile;
  }
  if (OnClose) OnClose(this);
  return ok;
}

bool TPrinterSetupDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = TDialogKind::PrinterSetup;
  r.Printers = DialogPrinters(r.PrinterIndex);
  TDialogResponse a = Run(r);
  const bool ok = a.Accepted();
  // The choice takes effect through the current printer name alone; the dialog stores nothing
  // itself.
  if (ok) TakePrinter(r.Printers, a.PrinterIndex);
  if (OnClose) OnClose(this);
  return ok;
}

FENWIC_IMPLEMENT_CREATABLE(TFindDialog, TCommonDialog)
FENWIC_IMPLEMENT_CREATABLE(TReplaceDialog, TFindDialog)

bool TFindDialog::Execute() {
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = Kind();
  r.FindText = FFindText;
  r.ReplaceText = FReplaceText;
  r.FindOptions = FOptions;
  TDialogResponse a = Run(r);
  bool ok = a.Accepted();
  if (ok) {
    // The fields are updated before the events fire, because a handler reads the text and options
    // back from the dialog.
    FFindText = a.FindText;
    FReplaceText = a.ReplaceText;
    FOptions = a.FindOptions;
    // Replace options take precedence, and OnFind is then not called. An accepted answer without
    // them calls OnFind.
    if (FOptions.Contains(frReplace) || FOptions.Contains(frReplaceAll)) {
      if (auto* rd = ObjectAs<TReplaceDialog>(this))
        if (rd->OnReplace) rd->OnReplace(this);
    } else if (OnFind) {
      OnFind(this);
    }
  }
  if (OnClose) OnClose(this);
  return ok;
}

// The callbacks given to the service hold a pointer to this object, so the modeless dialog must be
// closed before the object goes away.
TFindDialog::~TFindDialog() { CloseDialog(); }

void TFindDialog::ShowModeless() {
  CloseDialog();
  if (OnShow) OnShow(this);
  TDialogRequest r;
  r.Kind = Kind();
  r.FindText = FFindText;
  r.FindOptions = FOptions;
  TModelessDialogEvents events;
  events.OnFind = [this](const TDialogResponse& a) {
    FFindText = a.FindText;
    FOptions = a.FindOptions;
    if (OnFind) OnFind(this);
  };
  events.OnClose = [this] {
    // Cleared before OnClose runs, so a handler sees ModelessOpen() as false and CloseDialog has
    // nothing left to close.
    FModelessId = 0;
    FModelessService = nullptr;
    if (OnClose) OnClose(this);
  };
  TDialogService* service = DialogService();
  // The id is kept in a local first: the service may run the callbacks during this call, and an id
  // of 0 must leave the fields cleared.
  const Integer id = service->ShowModeless(r, events);
  // A service that ran the dialog modally has closed it already.
  if (id != 0) {
    FModelessId = id;
    FModelessService = service;
  }
}

void TFindDialog::CloseDialog() {
  if (FModelessId == 0) return;
  const Integer id = FModelessId;
  // Cleared before the service is called, so a nested CloseDialog returns at once instead of
  // closing the same id twice.
  FModelessId = 0;
  // The service that showed the dialog, while it is still the current one (a test responder
  // that is gone has dropped its dialogs with it).
  if (FModelessService == DialogService()) FModelessService->CloseModeless(id);
  FModelessService = nullptr;
}

// The shared code behaves as a replace dialog because Kind() answers Replace, and because its cast
// to TReplaceDialog finds OnReplace.
bool TReplaceDialog::Execute() { return TFindDialog::Execute(); }
