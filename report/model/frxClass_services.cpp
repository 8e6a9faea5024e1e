// The service bases the engine, prepared document, outline and export filters implement,
// their inert stand-ins, and the compression and encryption hooks.
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"

FENWIC_IMPLEMENT_CLASS(TfrxCustomEngine, TPersistent)
FENWIC_IMPLEMENT_CLASS(TfrxCustomOutline, TPersistent)
FENWIC_IMPLEMENT_CLASS(TfrxCustomPreviewPages, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxCustomCompressor, TComponent)
FENWIC_IMPLEMENT_CLASS(TfrxCustomCrypter, TComponent)
FENWIC_IMPLEMENT_CLASS(TfrxFR2Events, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxDBComponents, TComponent)
FENWIC_IMPLEMENT_CLASS(TfrxCustomDatabase, TfrxDialogComponent)
FENWIC_IMPLEMENT_CLASS(TfrxInertEngine, TfrxCustomEngine)
FENWIC_IMPLEMENT_CLASS(TfrxInertOutline, TfrxCustomOutline)
FENWIC_IMPLEMENT_CLASS(TfrxInertPreviewPages, TfrxCustomPreviewPages)

FENWIC_PUBLISHED(TfrxCustomExportFilter, TComponent) {
  // The declared default repeats the initial value of FShowDialog in the class. Change the two
  // together, and likewise for ExportNotPrintable below.
  P.Prop(u"ShowDialog", &TfrxCustomExportFilter::ShowDialog, &TfrxCustomExportFilter::SetShowDialog).Default(true);
  P.Prop(u"FileName", &TfrxCustomExportFilter::FileName, &TfrxCustomExportFilter::SetFileName);
  P.Prop(u"ExportNotPrintable", &TfrxCustomExportFilter::ExportNotPrintable,
         &TfrxCustomExportFilter::SetExportNotPrintable)
      .Default(false);
  P.Prop(u"UseFileCache", &TfrxCustomExportFilter::UseFileCache, &TfrxCustomExportFilter::SetUseFileCache);
  P.Prop(u"DefaultPath", &TfrxCustomExportFilter::DefaultPath, &TfrxCustomExportFilter::SetDefaultPath);
  P.Prop(u"ShowProgress", &TfrxCustomExportFilter::ShowProgress, &TfrxCustomExportFilter::SetShowProgress);
  P.Prop(u"OverwritePrompt", &TfrxCustomExportFilter::OverwritePrompt, &TfrxCustomExportFilter::SetOverwritePrompt);
  P.Prop(u"CreationTime", &TfrxCustomExportFilter::CreationTime, &TfrxCustomExportFilter::SetCreationTime)
      .Type(TypeInfo_TDateTime());
  P.Prop(u"DataOnly", &TfrxCustomExportFilter::DataOnly, &TfrxCustomExportFilter::SetDataOnly);
  // Bound with Field rather than Prop because the event is a plain public member with no getter
  // and setter pair.
  P.Field(u"OnBeginExport", &TfrxCustomExportFilter::OnBeginExport);
}

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to this text.
const char16_t* const frxNoEngineText = u"The report engine is not available: no engine library is linked";

// ---------------------------------------------------------------------------------------
// Engine

TfrxCustomEngine::TfrxCustomEngine(TfrxReport* AReport) : FReport(AReport) {
  // Created once and freed with the engine, so NotifyList() is not null during the engine's life.
  // The report pointer, by contrast, is only borrowed.
  FNotifyList = std::make_unique<TList>();
}

TfrxCustomEngine::~TfrxCustomEngine() = default;

// These slots have bodies instead of being pure virtual, so a descendant may leave some out and
// still be created. The gap then shows only when the slot is called, as an error carrying the
// method's name.
void TfrxCustomEngine::EndPage() { frxAbstractError(this, "EndPage"); }
void TfrxCustomEngine::NewColumn() { frxAbstractError(this, "NewColumn"); }
void TfrxCustomEngine::NewPage() { frxAbstractError(this, "NewPage"); }
void TfrxCustomEngine::ShowBand(TfrxBand*) { frxAbstractError(this, "ShowBand"); }
void TfrxCustomEngine::ShowBand(TClass) { frxAbstractError(this, "ShowBand"); }
// The slots with a result have no return statement, so they depend on frxAbstractError not coming
// back to its caller.
Extended TfrxCustomEngine::HeaderHeight() { frxAbstractError(this, "HeaderHeight"); }
Extended TfrxCustomEngine::FooterHeight() { frxAbstractError(this, "FooterHeight"); }
Extended TfrxCustomEngine::FreeSpace() { frxAbstractError(this, "FreeSpace"); }
Variant TfrxCustomEngine::GetAggregateValue(const String&, const String&, TfrxBand*, Integer) {
  frxAbstractError(this, "GetAggregateValue");
}
bool TfrxCustomEngine::Run() { frxAbstractError(this, "Run"); }

void TfrxCustomEngine::ShowBandByName(const String& BandName) {
  TfrxComponent* c = FReport ? FReport->FindObject(BandName) : nullptr;
  // ShowBand receives nil when the report has no band of that name.
  bool band = false;
  // Climbs the parent chain comparing class names, so descendants of TfrxBand count as bands too.
  // An object whose class derives directly from TfrxBand fails the first comparison and matches on
  // the second; an object of another kind runs off the end of the chain and leaves band false.
  for (TClass k = c ? c->ClassType() : nullptr; k && !band; k = k->Parent) band = StringView(k->Name) == u"TfrxBand";
  // The cast does not adjust the pointer, so it relies on the TfrxComponent part lying at the
  // start of a TfrxBand. The conditional has type TfrxBand*, which keeps the null case on that
  // overload and not the TClass one.
  ShowBand(band ? reinterpret_cast<TfrxBand*>(c) : nullptr);
}

void TfrxCustomEngine::StopReport() {
  // Only raises a flag: nothing is unwound here, and FRunning keeps its value. Without a report
  // the call does nothing.
  if (FReport) FReport->SetTerminated(true);
}

// Read from the report's options on each call, so a change there shows at once. An engine without
// a report answers false.
bool TfrxCustomEngine::DoublePass() const { return FReport && FReport->EngineOptions()->DoublePass(); }

// ---------------------------------------------------------------------------------------
// Outline

TfrxCustomOutline::TfrxCustomOutline(TfrxCustomPreviewPages* APreviewPages) : FPreviewPages(APreviewPages) {}

Integer TfrxCustomOutline::GetCount() { frxAbstractError(this, "GetCount"); }
void TfrxCustomOutline::AddItem(const String&, Integer) { frxAbstractError(this, "AddItem"); }
void TfrxCustomOutline::LevelDown(Integer) { frxAbstractError(this, "LevelDown"); }
void TfrxCustomOutline::LevelRoot() { frxAbstractError(this, "LevelRoot"); }
void TfrxCustomOutline::LevelUp() { frxAbstractError(this, "LevelUp"); }
void TfrxCustomOutline::GetItem(Integer, String&, Integer&, Integer&) { frxAbstractError(this, "GetItem"); }
void TfrxCustomOutline::ShiftItems(TfrxXMLItem*, Integer) { frxAbstractError(this, "ShiftItems"); }
TfrxXMLItem* TfrxCustomOutline::GetCurPosition() { frxAbstractError(this, "GetCurPosition"); }
// The outline keeps no engine pointer of its own, so it follows a later SetEngine on the pages.
// The result is null until an engine has been set.
TfrxCustomEngine* TfrxCustomOutline::Engine() const { return FPreviewPages ? FPreviewPages->Engine() : nullptr; }

// ---------------------------------------------------------------------------------------
// Prepared document

TfrxCustomPreviewPages::TfrxCustomPreviewPages(TfrxReport* AReport) : FReport(AReport) {
  // The factory receives pages still under construction: FReport is set, but FOutline is empty and
  // the descendant's constructor has not run. It can keep the pointer, but a virtual call on it
  // would land in the abstract slots below.
  TfrxCustomOutline* outline = frxOutlineClass ? frxOutlineClass(this) : nullptr;
  // Covers both an unset factory and one that returned null, so Outline() has an object once
  // construction ends.
  if (!outline) outline = new TfrxInertOutline(this);
  FOutline.reset(outline);
}

// FOutline is destroyed after the descendant's part of the pages is gone, so an outline's
// destructor must not count on the descendant's overrides through its back pointer.
TfrxCustomPreviewPages::~TfrxCustomPreviewPages() = default;

// Commas inside the parameter list are shielded by its parentheses, so a whole signature passes as
// one macro argument. Each use expands to a complete function definition and takes no semicolon.
#define FRX_ABSTRACT(Sig, Name) \
  Sig { frxAbstractError(this, Name); }
// The inline Count() goes through this slot, so a descendant has to override GetCount before
// either can be used.
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetCount(), "GetCount")
FRX_ABSTRACT(TfrxReportPage* TfrxCustomPreviewPages::GetPage(Integer), "GetPage")
FRX_ABSTRACT(TPoint TfrxCustomPreviewPages::GetPageSize(Integer), "GetPageSize")
FRX_ABSTRACT(void TfrxCustomPreviewPages::Clear(), "Clear")
FRX_ABSTRACT(void TfrxCustomPreviewPages::Initialize(), "Initialize")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddObject(TfrxComponent*), "AddObject")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddPage(TfrxReportPage*), "AddPage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddSourcePage(TfrxReportPage*), "AddSourcePage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddToSourcePage(TfrxComponent*), "AddToSourcePage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::BeginPass(), "BeginPass")
FRX_ABSTRACT(void TfrxCustomPreviewPages::ClearFirstPassPages(), "ClearFirstPassPages")
FRX_ABSTRACT(void TfrxCustomPreviewPages::CutObjects(Integer), "CutObjects")
FRX_ABSTRACT(void TfrxCustomPreviewPages::Finish(), "Finish")
FRX_ABSTRACT(void TfrxCustomPreviewPages::IncLogicalPageNumber(), "IncLogicalPageNumber")
FRX_ABSTRACT(void TfrxCustomPreviewPages::ResetLogicalPageNumber(), "ResetLogicalPageNumber")
FRX_ABSTRACT(void TfrxCustomPreviewPages::PasteObjects(Extended, Extended), "PasteObjects")
FRX_ABSTRACT(void TfrxCustomPreviewPages::ShiftAnchors(Integer, Integer), "ShiftAnchors")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddPicture(TfrxComponent*), "AddPicture")
FRX_ABSTRACT(bool TfrxCustomPreviewPages::BandExists(TfrxBand*), "BandExists")
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetCurPosition(), "GetCurPosition")
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetAnchorCurPosition(), "GetAnchorCurPosition")
FRX_ABSTRACT(Extended TfrxCustomPreviewPages::GetLastY(Extended), "GetLastY")
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetLogicalPageNo(), "GetLogicalPageNo")
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetLogicalTotalPages(), "GetLogicalTotalPages")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddEmptyPage(Integer), "AddEmptyPage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::DeletePage(Integer), "DeletePage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::ModifyPage(Integer, TfrxReportPage*), "ModifyPage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::DrawPage(Integer, TCanvas*, Extended, Extended, Extended, Extended),
             "DrawPage")
FRX_ABSTRACT(void TfrxCustomPreviewPages::ObjectOver(Integer, Integer, Integer, TMouseButton, TShiftState, Extended,
                                                     Extended, Extended, bool, TCursor&, bool),
             "ObjectOver")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddFrom(TfrxReport*), "AddFrom")
FRX_ABSTRACT(void TfrxCustomPreviewPages::LoadFromStream(TStream*, bool), "LoadFromStream")
FRX_ABSTRACT(void TfrxCustomPreviewPages::SaveToStream(TStream*), "SaveToStream")
FRX_ABSTRACT(bool TfrxCustomPreviewPages::LoadFromFile(const String&, bool), "LoadFromFile")
FRX_ABSTRACT(void TfrxCustomPreviewPages::SaveToFile(const String&), "SaveToFile")
FRX_ABSTRACT(bool TfrxCustomPreviewPages::Print(), "Print")
FRX_ABSTRACT(bool TfrxCustomPreviewPages::Export(TfrxCustomExportFilter*), "Export")
FRX_ABSTRACT(void TfrxCustomPreviewPages::AddAnchor(const String&), "AddAnchor")
FRX_ABSTRACT(Integer TfrxCustomPreviewPages::GetAnchorPage(const String&), "GetAnchorPage")

// ---------------------------------------------------------------------------------------
// Export filter

TfrxCustomExportFilter::TfrxCustomExportFilter(TComponent* AOwner) : TComponent(AOwner) {
  // Member initialisers run before this body, so FNoRegister is still false here and the filter is
  // registered.
  if (!FNoRegister) GetExportFilterRegistry()->Register(this);
}

// Has no owner, so whoever creates the filter must free it. The flag also tells the destructor
// that there is no registration to undo.
TfrxCustomExportFilter::TfrxCustomExportFilter(NoRegister) : TComponent(nullptr) { FNoRegister = true; }

TfrxCustomExportFilter::~TfrxCustomExportFilter() {
  // Looks up the registry without requiring one, so a filter can still be destroyed when no
  // registry exists.
  if (!FNoRegister)
    if (TfrxExportFilterCollection* reg = ExportFilterRegistryIfExists()) reg->Unregister(this);
}

// The one slot a filter must supply; the other virtual methods have defaults, such as Start
// returning true and ShowModal returning mrOk.
FRX_ABSTRACT(void TfrxCustomExportFilter::ExportObject(TfrxComponent*), "ExportObject")

// ---------------------------------------------------------------------------------------
// Compression and encryption hooks

TfrxCustomCompressor::TfrxCustomCompressor(TComponent* AOwner) : TComponent(AOwner) {
  // The earlier reference, possibly null, has to be saved before the next line overwrites it.
  FOldCompressor = frxCompressorClass;
  frxCompressorClass = ClassType();
}

TfrxCustomCompressor::~TfrxCustomCompressor() {
  // Puts back what was current at construction, so nested compressors must go in reverse order.
  // With A created before B, destroying B restores A's class and destroying A then restores the
  // original.
  frxCompressorClass = FOldCompressor;
  // The stream is released before the file is deleted, because Windows normally refuses to delete
  // a file that is still open.
  FStream.reset();
  if (!FTempFile.empty()) DeleteFile(FTempFile);
}

FRX_ABSTRACT(bool TfrxCustomCompressor::Decompress(TStream*), "Decompress")
FRX_ABSTRACT(void TfrxCustomCompressor::Compress(TStream*), "Compress")

void TfrxCustomCompressor::CreateStream() {
  // Drops the previous stream and its contents before the new one is allocated. A pointer obtained
  // earlier from Stream() is invalid from here on.
  FStream.reset();
  // The report's file cache is an option of the engine options completed with the
  // template format; templates and reports without it use memory.
  FStream = std::make_unique<TMemoryStream>();
}

// Unlike the compressor, no earlier reference is saved, so the one set here stays in place after
// the object is destroyed.
TfrxCustomCrypter::TfrxCustomCrypter(TComponent* AOwner) : TComponent(AOwner) { frxCrypterClass = ClassType(); }
TfrxCustomCrypter::~TfrxCustomCrypter() = default;
FRX_ABSTRACT(bool TfrxCustomCrypter::Decrypt(TStream*, const AnsiString&), "Decrypt")
FRX_ABSTRACT(void TfrxCustomCrypter::Crypt(TStream*, const AnsiString&), "Crypt")
void TfrxCustomCrypter::CreateStream() { FStream = std::make_unique<TMemoryStream>(); }

// ---------------------------------------------------------------------------------------
// Inert stand-ins

namespace {
[[noreturn]] void NoEngine() { throw EInvalidOperation(String(frxNoEngineText)); }
}  // namespace

// Every abstract slot of the base engine is overridden here. GetPageHeight and BreakAllKeep keep
// their base behaviour, so reading the page height does not throw.
void TfrxInertEngine::EndPage() { NoEngine(); }
void TfrxInertEngine::NewColumn() { NoEngine(); }
void TfrxInertEngine::NewPage() { NoEngine(); }
// ShowBandByName also ends here through the virtual call, so it throws even when the name matches
// no band.
void TfrxInertEngine::ShowBand(TfrxBand*) { NoEngine(); }
void TfrxInertEngine::ShowBand(TClass) { NoEngine(); }
Extended TfrxInertEngine::HeaderHeight() { NoEngine(); }
Extended TfrxInertEngine::FooterHeight() { NoEngine(); }
Extended TfrxInertEngine::FreeSpace() { NoEngine(); }
Variant TfrxInertEngine::GetAggregateValue(const String&, const String&, TfrxBand*, Integer) { NoEngine(); }
// Throws rather than returning false, so a missing engine is not mistaken for a run that failed.
bool TfrxInertEngine::Run() { NoEngine(); }

TfrxReportPage* TfrxInertPreviewPages::GetPage(Integer) { NoEngine(); }
bool TfrxInertPreviewPages::Print() { NoEngine(); }
// Throws before the filter is touched, so none of its Start or Finish steps run.
bool TfrxInertPreviewPages::Export(TfrxCustomExportFilter*) { NoEngine(); }
void TfrxInertPreviewPages::AddPicture(TfrxComponent*) { NoEngine(); }
