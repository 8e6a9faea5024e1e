// The report as the root of the template tree, with what the model needs of it now; the
// template format, the run, showing, printing and designing complete it.
#include <algorithm>
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_bulk.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXMLSerializer.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "report/model/frxClass_exprcache.h"
#include "script/fs_iinterpreter.h"

FENWIC_PUBLISHED(TfrxReport, TfrxComponent) {
  using R = TfrxReport;
  P.Prop(u"Version", &R::FVersion, &R::SetVersion);
  P.Prop(u"ParentReport", &R::ParentReport, &R::SetParentReport);
  P.Prop(u"DataSet", &R::DataSet, &R::SetDataSet);
  P.Prop(u"DataSetName", &R::DataSetName, &R::SetDataSetName);
  P.Prop(u"DotMatrixReport", &R::FDotMatrixReport, &R::FDotMatrixReport).Default(false);
  P.Prop(u"EngineOptions", &R::EngineOptions, &R::SetEngineOptions);
  P.Prop(u"IniFile", &R::FIniFile, &R::FIniFile);
  P.Prop(u"OldStyleProgress", &R::FOldStyleProgress, &R::FOldStyleProgress).Default(false);
  // The preview control by reference: the control is a window of the engine library, so the
  // property's type is the preview control class the engine's start-up names.
  P.Computed<TComponent*>(
       u"Preview", [](const R* r) { return r->FPreviewComponent; },
       [](R* r, TComponent* c) { r->SetPreview(dynamic_cast<IfrxPreview*>(c)); })
      .Type(frxPreviewControlTypeInfo());
  P.Prop(u"PreviewOptions", &R::PreviewOptions, &R::SetPreviewOptions);
  P.Prop(u"PrintOptions", &R::PrintOptions, &R::SetPrintOptions);
  P.Prop(u"ReportOptions", &R::ReportOptions, &R::SetReportOptions);
  P.Prop(u"ScriptLanguage", &R::FScriptLanguage, &R::FScriptLanguage);
  P.Prop(u"ScriptText", &R::ScriptText, &R::SetScriptText);
  P.Prop(u"ShowProgress", &R::FShowProgress, &R::FShowProgress).Default(true);
  P.Prop(u"StoreInDFM", &R::FStoreInDFM, &R::FStoreInDFM).Default(true);
  P.Prop(u"OnRunDialogs", &R::FOnRunDialogs, &R::FOnRunDialogs).Type(TypeInfo_TfrxRunDialogsEvent());
  P.Prop(u"OnStartReport", &R::FOnStartReport, &R::FOnStartReport).Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnStopReport", &R::FOnStopReport, &R::FOnStopReport).Type(TypeInfo_TfrxNotifyEvent());
  P.Prop(u"OnReportPrint", &R::FOnReportPrint, &R::FOnReportPrint).Type(TypeInfo_TfrxNotifyEvent());
  // Host events: method references, never written to templates. OnUserFunction returns a
  // value, which a method property cannot carry; it stays a public member.
  P.Field(u"OnAfterPrint", &R::OnAfterPrint).Type(TypeInfo_TfrxBeforePrintEvent());
  P.Field(u"OnAfterPrintReport", &R::OnAfterPrintReport);
  P.Field(u"OnAfterScriptCompile", &R::OnAfterScriptCompile);
  P.Field(u"OnAfterDisconnect", &R::OnAfterDisconnect).Type(TypeInfo_TfrxAfterDisconnectEvent());
  P.Field(u"OnBeforeConnect", &R::OnBeforeConnect).Type(TypeInfo_TfrxBeforeConnectEvent());
  P.Field(u"OnBeforePrint", &R::OnBeforePrint).Type(TypeInfo_TfrxBeforePrintEvent());
  P.Field(u"OnBeginDoc", &R::OnBeginDoc);
  P.Field(u"OnClickObject", &R::OnClickObject).Type(TypeInfo_TfrxClickObjectEvent());
  P.Field(u"OnClosePreview", &R::OnClosePreview);
  P.Field(u"OnDblClickObject", &R::OnDblClickObject).Type(TypeInfo_TfrxClickObjectEvent());
  P.Field(u"OnEndDoc", &R::OnEndDoc);
  P.Field(u"OnGetValue", &R::OnGetValue);
  P.Field(u"OnNewGetValue", &R::OnNewGetValue);
  P.Field(u"OnLoadTemplate", &R::OnLoadTemplate).Type(TypeInfo_TfrxLoadTemplateEvent());
  P.Field(u"OnManualBuild", &R::OnManualBuild).Type(TypeInfo_TfrxManualBuildEvent());
  P.Field(u"OnMouseOverObject", &R::OnMouseOverObject).Type(TypeInfo_TfrxMouseOverObjectEvent());
  P.Field(u"OnPreview", &R::OnPreview);
  P.Field(u"OnPrintPage", &R::OnPrintPage).Type(TypeInfo_TfrxPrintPageEvent());
  P.Field(u"OnPrintReport", &R::OnPrintReport);
  P.Field(u"OnProgressStart", &R::OnProgressStart).Type(TypeInfo_TfrxProgressEvent());
  P.Field(u"OnProgress", &R::OnProgress).Type(TypeInfo_TfrxProgressEvent());
  P.Field(u"OnProgressStop", &R::OnProgressStop).Type(TypeInfo_TfrxProgressEvent());
}

namespace {

// The system variables expressions know besides the report's own (filled by Clear).
const char16_t* const kSysVariables[] = {u"Date",  u"Time", u"Page",  u"Page#",    u"TotalPages",
                                         u"TotalPages#", u"Line", u"Line#", u"CopyName#"};

}  // namespace

TfrxReport::TfrxReport(TComponent* AOwner) : TfrxComponent(AOwner) {
  FIsReport = true;
  // The string table is in place (with the script engine's messages taken from it) before
  // any script of this report compiles.
  GetResourceTable();
  FDataSets = std::make_unique<TfrxReportDataSets>(this);
  FVariables = std::make_unique<TfrxVariables>();
  FEngineOptions = std::make_unique<TfrxEngineOptions>();
  FPreviewOptions = std::make_unique<TfrxPreviewOptions>();
  FPrintOptions = std::make_unique<TfrxPrintOptions>();
  FReportOptions = std::make_unique<TfrxReportOptions>(this);
  FScriptText = std::make_unique<TStringList>();
  FFakeScriptText = std::make_unique<TStringList>();
  FErrors = std::make_unique<TStringList>();
  FErrors->SetSorted(true);
  FErrors->SetDuplicates(dupIgnore);
  FStyles = std::make_unique<TfrxStyles>(this);
  FSysVariables = std::make_unique<TStringList>();
  FEnabledDataSets = std::make_unique<TfrxReportDataSets>(this);
  FDrillState = std::make_unique<TStringList>();
  FScript = std::make_unique<TfsScript>(nullptr);
  FScript->SetExtendedCharset(true);
  // The class library goes in when the script is first used (Script, PrepareScript, Calc,
  // AddFunction, events): adding and freeing it is most of the cost of an empty report.
  FExpressionCache = std::make_unique<TfrxExpressionCache>(FScript.get());
  TfrxCustomEngine* engine = frxEngineClass ? frxEngineClass(this) : nullptr;
  FEngine.reset(engine ? engine : new TfrxInertEngine(this));
  TfrxCustomPreviewPages* pages = frxPreviewPagesClass ? frxPreviewPagesClass(this) : nullptr;
  FPreviewPages.reset(pages ? pages : new TfrxInertPreviewPages(this));
  FEngine->SetPreviewPages(FPreviewPages.get());
  FPreviewPages->SetEngine(FEngine.get());
  Clear();
}

TfrxReport::~TfrxReport() {
  Destroying();
  // An open preview window goes first: a modeless one would otherwise outlive the report
  // and reach it through its preview control. Closing it frees it (now or once the current
  // event is handled); unbinding the control first leaves it nothing that points here.
  if (FPreviewForm) {
    IfrxPreviewForm* form = FPreviewForm;
    TComponent* formComponent = FPreviewFormComponent;
    SetPreviewForm(nullptr);
    formComponent->RemoveFreeNotification(this);
    SetPreview(nullptr);
    if (IfrxPreview* inner = form->PreviewLink()) {
      inner->SetReport(nullptr);
      inner->SetPreviewPages(nullptr);
    }
    form->SetFreeOnClose(true);
    form->CloseWindow();
  }
  // An open modeless designer window reaches the report and its pages everywhere: it goes
  // now, while they are whole, without asking to save.
  if (FDesigner) {
    TComponent* designer = FDesigner->LinkComponent();
    FDesigner = nullptr;
    delete designer;
  }
  FreeProgress();
  // The pages and every object of the template go next, while the report is whole.
  TfrxComponent::Clear();
  SetPreview(nullptr);
  FTimer.reset();
  FExpressionCache.reset();
  FScript.reset();
  FDataSet = nullptr;
  FDataSets.reset();
  FEnabledDataSets.reset();
  FPreviewPages.reset();
  FEngine.reset();
  // What is left of the object is no report any more.
  FIsReport = false;
}

String TfrxReport::GetDescription() const { return GetResourceTable()->Get(u"obReport"); }

TfrxPage* TfrxReport::Pages(Integer Index) const {
  return ObjectAs<TfrxPage>(static_cast<TObject*>(Objects()->Items(Index)));
}

TfrxCustomDesigner* TfrxReport::Designer() const { return FDesigner ? FDesigner->DesignerWindow() : nullptr; }

TfrxCustomPreview* TfrxReport::Preview() const { return FPreview ? FPreview->PreviewControl() : nullptr; }

TfrxCustomPreviewForm* TfrxReport::PreviewForm() const {
  return FPreviewForm ? FPreviewForm->PreviewWindow() : nullptr;
}

void TfrxReport::SetPreviewForm(IfrxPreviewForm* Value) {
  FPreviewForm = Value;
  FPreviewFormComponent = Value ? Value->LinkComponent() : nullptr;
}

void TfrxReport::SetPreview(IfrxPreview* Value) {
  if (FPreview) {
    FPreview->SetReport(nullptr);
    FPreview->SetPreviewPages(nullptr);
    FPreviewComponent->RemoveFreeNotification(this);
    SetPreviewForm(nullptr);
  }
  FPreview = Value;
  FPreviewComponent = Value ? Value->LinkComponent() : nullptr;
  if (FPreview) {
    FPreview->SetReport(this);
    FPreview->SetPreviewPages(FPreviewPages.get());
    FPreviewComponent->FreeNotification(this);
    FPreview->Init();
  }
}

void TfrxReport::Notification(TComponent* AComponent, TOperation Operation) {
  // The report owns every object of its template. Report objects react to removals only, and
  // while the report itself is being destroyed every object goes: the framework's call of
  // each owned component is then skipped, which keeps building and freeing a report linear
  // in its number of objects instead of quadratic.
  // While a Clear frees objects together, only the components that stay hear of a removal.
  if (FBulkFree && Operation == opInsert && AComponent) {
    FBulkFree->DropGoing(AComponent);
    FBulkFree->Staying.push_back(AComponent);
  }
  if (Operation == opRemove && FBulkFree && !ComponentState().Contains(csDestroying)) {
    if (AComponent) {
      RemoveFreeNotification(AComponent);
      // A component freed or moved away that the Clear did not mark (freed by a destructor)
      // is gone for the objects that go as well.
      if (FBulkFree->AddGoing(AComponent)) {
        auto& staying = FBulkFree->Staying;
        staying.erase(std::remove(staying.begin(), staying.end(), AComponent), staying.end());
      }
    }
    // Last first; the list may shrink while the notifications run.
    for (size_t i = FBulkFree->Staying.size(); i > 0;) {
      --i;
      FBulkFree->Staying[i]->Notification(AComponent, Operation);
      if (i > FBulkFree->Staying.size()) i = FBulkFree->Staying.size();
    }
  } else if (Operation == opRemove && !ComponentState().Contains(csDestroying)) {
    TfrxComponent::Notification(AComponent, Operation);
  } else if (Operation == opRemove && AComponent) {
    RemoveFreeNotification(AComponent);
  }
  if (Operation != opRemove) return;
  // A component is told of its removal from the framework destructor, where it no longer
  // shows its own class: datasets are recognised by identity.
  TfrxDataSetItem* item = nullptr;
  if (FDataSets)
    for (Integer i = 0; i < FDataSets->Count() && !item; ++i)
      if (static_cast<TComponent*>(FDataSets->Items(i)->DataSet()) == AComponent) item = FDataSets->Items(i);
  if (static_cast<TComponent*>(FDataSet) == AComponent) FDataSet = nullptr;
  // The designer's list holds raw references too: a freed dataset leaves it as well.
  if (FEnabledDataSets)
    for (Integer i = FEnabledDataSets->Count() - 1; i >= 0; --i)
      if (static_cast<TComponent*>(FEnabledDataSets->Items(i)->DataSet()) == AComponent)
        delete FEnabledDataSets->Items(i);
  if (item) {
    delete item;
    if (FDesigner) FDesigner->UpdateDataTree();
  } else if (FPreviewComponent && AComponent == FPreviewComponent) {
    FPreview = nullptr;
    FPreviewComponent = nullptr;
  }
  // The preview window freed itself (a modeless one the user closed).
  if (FPreviewFormComponent && AComponent == FPreviewFormComponent) {
    FPreviewForm = nullptr;
    FPreviewFormComponent = nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Datasets, settings and printer

void TfrxReport::SetDataSet(TfrxDataSet* Value) {
  FDataSet = Value;
  FDataSetName = Value ? Value->UserName() : String();
  if (Value) Value->FreeNotification(this);
}

String TfrxReport::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

void TfrxReport::SetDataSetName(const String& Value) {
  FDataSetName = Value;
  FDataSet = FindDataSet(FDataSet, Value);
  if (FDataSet) FDataSet->FreeNotification(this);
}

TfrxDataSet* TfrxReport::GetDataset(const String& Alias) const {
  TfrxDataSetItem* item = FDataSets->Find(Alias);
  return item ? item->DataSet() : nullptr;
}

void TfrxReport::GetDatasetAndField(const String& ComplexName, TfrxDataSet*& Dataset, String& Field) const {
  Dataset = nullptr;
  Field.clear();
  const size_t at = ComplexName.find(u".\"");
  if (at == String::npos) return;
  Dataset = GetDataset(ComplexName.substr(0, at));
  const String rest = ComplexName.substr(at + 2);
  Field = rest.empty() ? String() : rest.substr(0, rest.size() - 1);
}

String TfrxReport::GetAlias(TfrxDataSet* DataSet) const {
  if (!DataSet) return String();
  if (FDataSets->Find(DataSet)) return DataSet->UserName();
  return GetResourceTable()->Get(u"clDSNotIncl");
}

void TfrxReport::GetDataSetList(TStrings* List, bool OnlyDB) const {
  List->Clear();
  for (Integer i = 0; i < FDataSets->Count(); ++i) {
    TfrxDataSet* ds = FDataSets->Items(i)->DataSet();
    if (!ds) continue;
    if (OnlyDB && ds->InheritsFrom(TfrxUserDataSet::StaticClass())) continue;
    List->AddObject(ds->UserName(), ds);
  }
}

void TfrxReport::GetActiveDataSetList(TStrings* List) const {
  if (FEngineOptions->UseGlobalDataSetList()) {
    ListGlobalDataSets(List);
    return;
  }
  List->Clear();
  for (Integer i = 0; i < FEnabledDataSets->Count(); ++i)
    if (TfrxDataSet* ds = FEnabledDataSets->Items(i)->DataSet()) List->AddObject(ds->UserName(), ds);
}

void TfrxReport::SetStyles(TfrxStyles* Value) {
  if (Value)
    FStyles->Assign(Value);
  else
    FStyles->Clear();
  FStyles->Apply();
}

TCustomIniFile* TfrxReport::GetIniFile() const {
  if (FIniFile.rfind(u"\\Software\\", 0) == 0) return new TRegistryIniFile(FIniFile);
  return new TIniFile(FIniFile);
}

String TfrxReport::GetApplicationFolder() const { return GetExePath(); }

void TfrxReport::SelectPrinter() { frxSelectPrinter(FPrintOptions->FPrinter); }

std::function<void(const String&, TPersistent*&)> TfrxReport::GetAncestorHandler() {
  // A parent copy still to be made is made now, before anything is written.
  ParentReportObject();
  return [this](const String& ComponentName, TPersistent*& Ancestor) {
    TfrxReport* parent = ParentReportObject();
    if (!parent) return;
    if (ComponentName == Name()) {
      Ancestor = parent;
      return;
    }
    if (ComponentName.empty()) return;
    Ancestor = parent->FindObject(ComponentName);
  };
}

// ---------------------------------------------------------------------------------------
// Templates

TStrings* TfrxReport::ScriptText() const {
  // Written into a host form's resource with StoreInDFM false, the script stays out.
  if (!FStoreInDFM && ComponentState().Contains(csWriting)) return FFakeScriptText.get();
  return FScriptText.get();
}

void TfrxReport::DefineProperties(TFiler* Filer) {
  TfrxComponent::DefineProperties(Filer);
  if (!FStoreInDFM && !IsWriting() && ComponentState().Contains(csWriting)) return;
  Filer->DefineProperty(
      u"Datasets", [this](TReader* R) { ReadCollectionItems(FDataSets.get(), R, this); },
      [this](TWriter* W) { WriteCollectionItems(FDataSets.get(), W, this); }, true);
  Filer->DefineProperty(
      u"Variables", [this](TReader* R) { ReadCollectionItems(FVariables.get(), R, this); },
      [this](TWriter* W) { WriteCollectionItems(FVariables.get(), W, this); }, true);
  Filer->DefineProperty(
      u"Style", [this](TReader* R) { ReadCollectionItems(FStyles.get(), R, this); },
      [this](TWriter* W) { WriteCollectionItems(FStyles.get(), W, this); }, true);
}

void TfrxReport::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (FStoreInDFM) TfrxComponent::GetChildren(Proc, Root);
}

void TfrxReport::Clear() {
  TfrxComponent::Clear();
  FDataSets->Clear();
  FVariables->Clear();
  FStyles->Clear();
  FEngineOptions->Clear();
  FPreviewOptions->Clear();
  FPrintOptions->Clear();
  FReportOptions->Clear();
  SetDataSet(nullptr);
  FDotMatrixReport = false;
  FParentReport.clear();
  FParentReportObject.reset();
  FPendingParent.reset();
  SetIsAncestor(false);
  FScriptLanguage = u"PascalScript";
  FScriptText->SetText(u"begin\r\n\r\nend.");
  FSysVariables->Clear();
  for (const char16_t* v : kSysVariables) FSysVariables->Add(v);
  FOnRunDialogs.clear();
  FOnStartReport.clear();
  FOnStopReport.clear();
}

bool TfrxReport::LoadFromFile(const String& FileName, bool ExceptionIfNotFound) {
  Clear();
  FFileName.clear();
  const bool exists = FileExists(FileName);
  if (exists || ExceptionIfNotFound) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    FFileName = FileName;
    LoadFromStream(&f);
  }
  return exists;
}

void TfrxReport::LoadFromStream(TStream* Stream) {
  FErrors->Clear();
  FReportOptions->SetPassword(FReportOptions->HiddenPassword());
  // Compressor and crypter classes would be called here; none exists in this system.
  TfrxEngineOptions savedEngine;
  savedEngine.Assign(FEngineOptions.get());
  const bool savedDestroyForms = FEngineOptions->DestroyForms();
  const bool savedThreadSafe = FEngineOptions->EnableThreadSafe();
  const bool savedGlobalList = FEngineOptions->UseGlobalDataSetList();
  TfrxPreviewOptions savedPreview;
  savedPreview.Assign(FPreviewOptions.get());
  const String savedIniFile = FIniFile;
  IfrxPreview* savedPreviewControl = FPreview;
  const bool savedOldStyle = FOldStyleProgress, savedShowProgress = FShowProgress, savedStoreInDFM = FStoreInDFM;

  auto restore = [&] {
    CheckDataPage();
    const bool convertNulls = FEngineOptions->ConvertNulls();
    const bool ignoreDiv = FEngineOptions->IgnoreDevByZero();
    const bool doublePass = FEngineOptions->DoublePass();
    FEngineOptions->Assign(&savedEngine);
    FEngineOptions->SetDestroyForms(savedDestroyForms);
    FEngineOptions->SetEnableThreadSafe(savedThreadSafe);
    FEngineOptions->SetUseGlobalDataSetList(savedGlobalList);
    FEngineOptions->SetConvertNulls(convertNulls);
    FEngineOptions->SetIgnoreDevByZero(ignoreDiv);
    FEngineOptions->SetDoublePass(doublePass);
    TfrxPreviewOptions loaded;
    loaded.Assign(FPreviewOptions.get());
    FPreviewOptions->Assign(&savedPreview);
    FPreviewOptions->FOutlineVisible = loaded.FOutlineVisible;
    FPreviewOptions->FOutlineWidth = loaded.FOutlineWidth;
    FPreviewOptions->FOutlineExpand = loaded.FOutlineExpand;
    FPreviewOptions->FPagesInCache = loaded.FPagesInCache;
    FPreviewOptions->FThumbnailVisible = loaded.FThumbnailVisible;
    FIniFile = savedIniFile;
    if (FPreview != savedPreviewControl) SetPreview(savedPreviewControl);
    FOldStyleProgress = savedOldStyle;
    FShowProgress = savedShowProgress;
    FStoreInDFM = savedStoreInDFM;
    FReportOptions->SetPassword(UnscramblePassword(FReportOptions->Password()));
  };

  FStreamLoaded = true;
  bool ok = true;
  try {
    bool handled = false;
    if (frxFR2Events && frxFR2Events->OnLoad) handled = frxFR2Events->OnLoad(this, Stream);
    if (!handled) {
      const Extended l = FLeft, t = FTop;
      TfrxComponent::LoadFromStream(Stream);
      FLeft = l;
      FTop = t;
    }
  } catch (const Exception& e) {
    FStreamLoaded = false;
    FErrors->Add(e.Message());
    ok = false;
  } catch (...) {
    restore();
    throw;
  }
  (void)ok;
  restore();

  if (FReportOptions->Info()) {
    Clear();
  } else if (FReloading || FEngineOptions->EnableThreadSafe() || FReportOptions->CheckPassword()) {
    if (FErrors->Count() > 0)
      ReportErrorBySilentMode(this, GetResourceTable()->Get(u"clErrors") + u"\r\n" + FErrors->Text());
  } else {
    Clear();
  }
}

void TfrxReport::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues, bool UseGetAncestor) {
  const String password = FReportOptions->Password();
  FReportOptions->SetPrevPassword(password);
  FReportOptions->SetPassword(ScramblePassword(password));
  IfrxPreview* preview = FPreview;
  TComponent* previewComponent = FPreviewComponent;
  FPreview = nullptr;
  FPreviewComponent = nullptr;
  try {
    TfrxComponent::SaveToStream(Stream, SaveChildren, SaveDefaultValues, false);
  } catch (...) {
    FPreview = preview;
    FPreviewComponent = previewComponent;
    FReportOptions->SetPassword(password);
    throw;
  }
  FPreview = preview;
  FPreviewComponent = previewComponent;
  FReportOptions->SetPassword(password);
}

void TfrxReport::SaveToFile(const String& FileName) {
  if (FParentReport.size() > 1 && FParentReport[1] == u':')
    FParentReport = ExtractRelativePath(ExtractFilePath(FileName), FParentReport);
  // A parent named by its absolute path is stored relative to the child's folder.
  if (!FParentReport.empty() && FParentReport[0] == u'/') {
    FParentReport = ExtractRelativePath(ExpandFileName(FileName), FParentReport);
    for (Char& c : FParentReport)
      if (c == u'/') c = u'\\';
  }
  frxSaveThroughTempFile(
      FileName, [this](TStream* Stream) { SaveToStream(Stream, true, false, false); }, TWholeFileMode::Durable);
}

void TfrxReport::CheckDataPage() {
  TfrxDataPage* dataPage = nullptr;
  TList* all = AllObjects();
  for (Integer i = 0; i < all->Count() && !dataPage; ++i)
    dataPage = ObjectAs<TfrxDataPage>(static_cast<TObject*>(all->Items(i)));
  if (!dataPage) {
    dataPage = new TfrxDataPage(this);
    if (FindObject(u"Data")) dataPage->CreateUniqueName();
    else dataPage->SetName(u"Data");
  }
  if (Objects()->IndexOf(dataPage) > 0) {
    Objects()->Remove(dataPage);
    Objects()->Insert(0, dataPage);
  }
  std::vector<TfrxDialogComponent*> comps;
  all = AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* c = ObjectAs<TfrxDialogComponent>(static_cast<TObject*>(all->Items(i)))) comps.push_back(c);
  for (size_t k = 0; k < comps.size(); ++k) {
    comps[k]->SetParent(dataPage);
    comps[k]->SetLeft(60 + 64 * static_cast<Extended>(k));
    comps[k]->SetTop(20);
  }
}
