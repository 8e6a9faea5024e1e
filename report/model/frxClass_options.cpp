// The report's four option groups, password scrambling and the password check.
#include <memory>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxPasswordHook.h"
#include "report/model/frxRes.h"

// Describes the option groups as named properties, gives them their starting values, and copies
// them between objects. Clear and Assign each cover a chosen subset of the members, so a new
// member has to be considered separately for the property list, Clear and Assign. The report group
// also reaches outside itself: setting a connection name looks it up in the registry and hands
// results to the report's handler, and the password check asks through a replaceable hook and
// reports refusals to the report.
FENWIC_PUBLISHED(TfrxEngineOptions, TPersistent) {
  using E = TfrxEngineOptions;
  P.Prop(u"ConvertNulls", &E::FConvertNulls, &E::FConvertNulls).Default(true);
  P.Prop(u"DoublePass", &E::FDoublePass, &E::FDoublePass).Default(false);
  P.Prop(u"MaxMemSize", &E::FMaxMemSize, &E::FMaxMemSize).Default(10);
  P.Prop(u"PrintIfEmpty", &E::FPrintIfEmpty, &E::FPrintIfEmpty).Default(true);
  P.Prop(u"NewSilentMode", &E::FNewSilentMode, &E::FNewSilentMode).Default(simMessageBoxes);
  // Shares its storage with NewSilentMode, so whichever of the two is written last decides the
  // mode.
  P.Prop(u"SilentMode", &E::SilentMode, &E::SetSilentMode).Default(false);
  P.Prop(u"TempDir", &E::FTempDir, &E::FTempDir);
  P.Prop(u"UseFileCache", &E::FUseFileCache, &E::FUseFileCache).Default(false);
  P.Prop(u"IgnoreDevByZero", &E::FIgnoreDevByZero, &E::FIgnoreDevByZero).Default(false);
}

FENWIC_PUBLISHED(TfrxPreviewOptions, TPersistent) {
  using O = TfrxPreviewOptions;
  P.Field(u"AllowEdit", &O::FAllowEdit).Default(true);
  P.Field(u"Buttons", &O::FButtons);
  P.Field(u"DoubleBuffered", &O::FDoubleBuffered).Default(true);
  P.Field(u"Maximized", &O::FMaximized).Default(true);
  P.Field(u"MDIChild", &O::FMDIChild).Default(false);
  P.Field(u"Modal", &O::FModal).Default(true);
  P.Field(u"OutlineExpand", &O::FOutlineExpand).Default(true);
  P.Field(u"OutlineVisible", &O::FOutlineVisible).Default(false);
  P.Field(u"OutlineWidth", &O::FOutlineWidth).Default(120);
  P.Field(u"PagesInCache", &O::FPagesInCache).Default(50);
  P.Field(u"ShowCaptions", &O::FShowCaptions).Default(false);
  P.Field(u"ThumbnailVisible", &O::FThumbnailVisible).Default(false);
  P.Field(u"Zoom", &O::FZoom);
  P.Field(u"ZoomMode", &O::FZoomMode).Default(zmDefault);
  P.Field(u"PictureCacheInFile", &O::FPictureCacheInFile).Default(false);
}

FENWIC_PUBLISHED(TfrxPrintOptions, TPersistent) {
  using O = TfrxPrintOptions;
  P.Field(u"Copies", &O::FCopies).Default(1);
  P.Field(u"Collate", &O::FCollate).Default(true);
  P.Field(u"PageNumbers", &O::FPageNumbers);
  P.Field(u"Printer", &O::FPrinter);
  P.Field(u"PrintMode", &O::FPrintMode).Default(pmDefault);
  P.Field(u"PrintOnSheet", &O::FPrintOnSheet);
  P.Field(u"PrintPages", &O::FPrintPages).Default(ppAll);
  P.Field(u"Reverse", &O::FReverse).Default(false);
  P.Field(u"ShowDialog", &O::FShowDialog).Default(true);
  // Known by name but marked as not stored, so the setting is not kept with the report.
  P.Field(u"SwapPageSize", &O::FSwapPageSize).Stored(false);
}

FENWIC_PUBLISHED(TfrxReportOptions, TPersistent) {
  using O = TfrxReportOptions;
  P.Field(u"Author", &O::FAuthor);
  P.Field(u"Compressed", &O::FCompressed).Default(false);
  P.Prop(u"ConnectionName", &O::ConnectionName, &O::SetConnectionName);
  P.Field(u"CreateDate", &O::FCreateDate).Type(TypeInfo_TDateTime());
  P.Prop(u"Description", &O::Description, &O::SetDescription);
  P.Field(u"InitString", &O::FInitString);
  P.Field(u"Name", &O::FName);
  P.Field(u"LastChange", &O::FLastChange).Type(TypeInfo_TDateTime());
  P.Prop(u"Password", &O::Password, &O::SetPassword);
  P.Prop(u"Picture", &O::Picture, &O::SetPicture);
  P.Field(u"VersionBuild", &O::FVersionBuild);
  P.Field(u"VersionMajor", &O::FVersionMajor);
  P.Field(u"VersionMinor", &O::FVersionMinor);
  P.Field(u"VersionRelease", &O::FVersionRelease);
}

// --- engine options ---

TfrxEngineOptions::TfrxEngineOptions() {
  // Clear covers only three settings; the assignments after it supply starting values it leaves
  // alone.
  Clear();
  FDestroyForms = true;
  FMaxMemSize = 10;
  FPrintIfEmpty = true;
  FNewSilentMode = simMessageBoxes;
  FUseGlobalDataSetList = true;
}

// Other settings survive: an object with MaxMemSize 50 still has 50 afterwards.
void TfrxEngineOptions::Clear() {
  FConvertNulls = true;
  FIgnoreDevByZero = false;
  FDoublePass = false;
}

// Copies the same settings that are published; SilentMode travels inside FNewSilentMode.
void TfrxEngineOptions::Assign(const TObject* Source) {
  const auto* s = ObjectAs<TfrxEngineOptions>(const_cast<TObject*>(Source));
  // A source that is not of this class changes nothing and raises no error. The other Assign
  // methods here follow the same rule.
  if (!s) return;
  FConvertNulls = s->FConvertNulls;
  FDoublePass = s->FDoublePass;
  FMaxMemSize = s->FMaxMemSize;
  FPrintIfEmpty = s->FPrintIfEmpty;
  FNewSilentMode = s->FNewSilentMode;
  FTempDir = s->FTempDir;
  FUseFileCache = s->FUseFileCache;
  FIgnoreDevByZero = s->FIgnoreDevByZero;
}

// --- preview options ---

TfrxPreviewOptions::TfrxPreviewOptions() { Clear(); }

void TfrxPreviewOptions::Clear() {
  FOutlineExpand = true;
  FOutlineVisible = false;
  FOutlineWidth = 120;
  FPagesInCache = 50;
  FThumbnailVisible = false;
}

void TfrxPreviewOptions::Assign(const TObject* Source) {
  const auto* s = ObjectAs<TfrxPreviewOptions>(const_cast<TObject*>(Source));
  if (!s) return;
  FAllowEdit = s->FAllowEdit;
  FButtons = s->FButtons;
  FDoubleBuffered = s->FDoubleBuffered;
  FMaximized = s->FMaximized;
  FMDIChild = s->FMDIChild;
  FModal = s->FModal;
  FOutlineExpand = s->FOutlineExpand;
  FOutlineVisible = s->FOutlineVisible;
  FOutlineWidth = s->FOutlineWidth;
  FPagesInCache = s->FPagesInCache;
  FShowCaptions = s->FShowCaptions;
  FThumbnailVisible = s->FThumbnailVisible;
  FZoom = s->FZoom;
  FZoomMode = s->FZoomMode;
  FPictureCacheInFile = s->FPictureCacheInFile;
  // This one has no published entry, so a copy made by property names would miss it.
  FRTLPreview = s->FRTLPreview;
}

// --- print options ---

TfrxPrintOptions::TfrxPrintOptions() { Clear(); }

// Also does the constructor's work. FSwapPageSize and FPrnOutFileName are not touched and keep
// their values.
void TfrxPrintOptions::Clear() {
  FCopies = 1;
  FCollate = true;
  FPageNumbers.clear();
  FPagesOnSheet = 0;
  // The default printer is a text from the resource table, so the table must be usable before the
  // first print options object is built.
  FPrinter = GetResourceTable()->Get(u"prDefault");
  FPrintMode = pmDefault;
  FPrintOnSheet = 0;
  FPrintPages = ppAll;
  FReverse = false;
  FShowDialog = true;
  FDuplex = dmNone;
  FSplicingLine = 3;
}

// The target keeps its own FPagesOnSheet, FSwapPageSize, FPrnOutFileName and FDuplex.
void TfrxPrintOptions::Assign(const TObject* Source) {
  const auto* s = ObjectAs<TfrxPrintOptions>(const_cast<TObject*>(Source));
  if (!s) return;
  FCopies = s->FCopies;
  FCollate = s->FCollate;
  FPageNumbers = s->FPageNumbers;
  FPrinter = s->FPrinter;
  FPrintMode = s->FPrintMode;
  FPrintOnSheet = s->FPrintOnSheet;
  FPrintPages = s->FPrintPages;
  FReverse = s->FReverse;
  FShowDialog = s->FShowDialog;
  FSplicingLine = s->FSplicingLine;
}

// --- report options ---

TfrxReportOptions::TfrxReportOptions(TfrxReport* AReport) : FReport(AReport) {
  // Both objects must exist from here on, since the setters, Clear and Assign use them without a
  // null test.
  FDescription = std::make_unique<TStringList>();
  FPicture = std::make_unique<TPicture>();
  FCreateDate = Now();
  FLastChange = Now();
}

TfrxReportOptions::~TfrxReportOptions() = default;

void TfrxReportOptions::Clear() {
  // With FInfo set, the descriptive data stays: author, description, picture, version and dates
  // survive, while the name, connection and password below are still cleared.
  if (!FInfo) {
    FAuthor.clear();
    FCompressed = false;
    FDescription->Clear();
    FPicture->Assign(nullptr);
    FVersionBuild.clear();
    FVersionMajor.clear();
    FVersionMinor.clear();
    FVersionRelease.clear();
    FCreateDate = Now();
    FLastChange = Now();
  }
  FConnectionName.clear();
  FInitString.clear();
  FName.clear();
  FPassword.clear();
  // Forgetting the accepted password makes CheckPassword ask again even if the next report has the
  // same one. FHiddenPassword is kept.
  FPrevPassword.clear();
}

// FReport, FInfo, FPrevPassword and FHiddenPassword stay the target's own, so a password accepted
// on the source does not count as accepted here.
void TfrxReportOptions::Assign(const TObject* Source) {
  const auto* s = ObjectAs<TfrxReportOptions>(const_cast<TObject*>(Source));
  if (!s) return;
  FAuthor = s->FAuthor;
  FCompressed = s->FCompressed;
  // Set directly rather than through SetConnectionName, so copying neither reads the registry nor
  // raises OnSetConnection.
  FConnectionName = s->FConnectionName;
  FCreateDate = s->FCreateDate;
  // Copies the contents into this object's own list, as is done for the picture; the two objects
  // share neither.
  FDescription->Assign(s->FDescription.get());
  FInitString = s->FInitString;
  FLastChange = s->FLastChange;
  FName = s->FName;
  FPassword = s->FPassword;
  FPicture->Assign(s->FPicture.get());
  FVersionBuild = s->FVersionBuild;
  FVersionMajor = s->FVersionMajor;
  FVersionMinor = s->FVersionMinor;
  FVersionRelease = s->FVersionRelease;
}

void TfrxReportOptions::SetConnectionName(const String& Value) {
  FConnectionName = Value;
  // The name is already stored at this point, so it is kept even when no lookup follows.
  if (Value.empty() || !FReport || !FReport->OnSetConnection) return;
  const String key = u"\\Software\\Diva Rirazez\\Connections";
  const struct {
    HKEY Root;
    String Key;
  } keys[] = {{HKEY_LOCAL_MACHINE, key}, {HKEY_CURRENT_USER, key}, {HKEY_LOCAL_MACHINE, key + u"FIB"},
              {HKEY_CURRENT_USER, key + u"FIB"}};
  // The suffix joins the last key name directly, giving "ConnectionsFIB" beside "Connections". The
  // search does not stop at the first hit, so the handler can run up to four times, the machine's
  // entry before the user's within each pair.
  for (const auto& k : keys) {
    TRegistry reg;
    reg.SetRootKey(k.Root);
    // Read-only access is enough and avoids needing write rights under HKEY_LOCAL_MACHINE. A key
    // that cannot be opened is skipped.
    if (!reg.OpenKeyReadOnly(k.Key)) continue;
    String conn;
    // The connection name is the name of a value inside the key; a missing value and an empty one
    // are both passed over.
    if (reg.ValueExists(Value)) conn = reg.ReadString(Value);
    reg.CloseKey();
    if (!conn.empty()) FReport->OnSetConnection(conn);
  }
}

// Fills in the typed password and returns false when the user gives none. While it is unset,
// CheckPassword refuses any password it would have to ask for.
std::function<bool(String& Password)> frxAskPassword;

bool TfrxReportOptions::CheckPassword() {
  if (FPassword.empty() || FPassword == FPrevPassword || FPassword == FHiddenPassword) return true;
  String typed;
  // The order matters: calling an empty std::function would throw, and the typed text counts only
  // if the hook returned true. The comparison is exact, including case.
  const bool ok = frxAskPassword && frxAskPassword(typed) && typed == FPassword;
  if (ok) {
    // Later checks pass without asking until FPassword changes.
    FPrevPassword = FPassword;
    return true;
  }
  if (FReport) {
    // Without a report, the false result is the only sign of refusal. The message is added first,
    // so the text reported next contains it along with any errors already collected.
    FReport->Errors()->Add(GetResourceTable()->Get(u"Invalid password"));
    ReportErrorBySilentMode(FReport, GetResourceTable()->Get(u"clErrors") + u"\r\n" + FReport->Errors()->Text());
  }
  return false;
}

String ScramblePassword(const String& S) {
  String r = S;
  // The cast wraps modulo 65536, so each unit can be restored: 65 becomes 55, and 5 becomes 65531.
  // The result may hold unpaired surrogates (0xE005 becomes 0xDFFB), so it has to be kept as plain
  // units.
  for (Char& c : r) c = static_cast<Char>(static_cast<uint16_t>(c - 10));
  return r;
}

String UnscramblePassword(const String& S) {
  String r = S;
  // Undoes the shift with the same wrapping: 65531 + 10 = 65541, which becomes 5 again.
  for (Char& c : r) c = static_cast<Char>(static_cast<uint16_t>(c + 10));
  return r;
}
