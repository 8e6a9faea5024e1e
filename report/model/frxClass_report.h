#pragma once
// The report: root of the template tree, with its host events (frxClass_report.cpp,
// frxClass_run.cpp, frxClass_script.cpp, frxClass_inherit.cpp).
#include "report/model/frxClass_dialog.h"
#include "report/model/frxClass_view.h"
#include "report/model/frxClass_dataset.h"
#include "report/model/frxClass_memo.h"
#include "report/model/frxClass_band.h"
#include "report/model/frxClass_page.h"
#include "report/model/frxClass_options.h"
#include "report/model/frxRunHooks.h"

class TfrxCustomDatabase;
class TCustomIniFile;

// How InheritFromTemplate resolves objects named like the template's: ask, delete them or
// rename them.
enum TfrxInheriteMode { imDefault, imDelete, imRename };

// Host events of the report (method references; nothing happens when one is unset).
FENWIC_EVENT(TfrxBeforePrintEvent, TfrxReportComponent* /*Sender*/);
FENWIC_EVENT(TfrxBeforeConnectEvent, TfrxCustomDatabase* /*Sender*/, bool& /*Connected*/);
FENWIC_EVENT(TfrxAfterDisconnectEvent, TfrxCustomDatabase* /*Sender*/);
FENWIC_EVENT(TfrxClickObjectEvent, TfrxView* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
             bool& /*Modified*/);
FENWIC_EVENT(TfrxMouseOverObjectEvent, TfrxView* /*Sender*/);
FENWIC_EVENT(TfrxLoadTemplateEvent, TfrxReport* /*Report*/, const String& /*TemplateName*/);
FENWIC_EVENT(TfrxManualBuildEvent, TfrxPage* /*Page*/);
FENWIC_EVENT(TfrxPrintPageEvent, TfrxReportPage* /*Page*/, Integer /*CopyNo*/);
FENWIC_EVENT(TfrxProgressEvent, TfrxReport* /*Sender*/, TfrxProgressType /*ProgressType*/, Integer /*Progress*/);
FENWIC_EVENT(TfrxSetConnectionEvent, const String& /*ConnString*/);
using TfrxUserFunctionEvent = std::function<Variant(const String& MethodName, Variant& Params)>;
using TfrxEditConnectionEvent = std::function<String(const String& ConnString)>;

// ---------------------------------------------------------------------------------------
// The report: root of the tree

class TfrxReport : public TfrxComponent {
  FENWIC_CLASS(TfrxReport, TfrxComponent)
 public:
  explicit TfrxReport(TComponent* AOwner);
  // Closes an open preview window, unbinds the preview and frees what the report owns.
  ~TfrxReport() override;

  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Whether C is among the objects that a Clear in progress frees together (C may already
  // be gone: only its address is compared).
  bool FreesInBulk(const TComponent* C) const;

  // Error texts of the last load or run: sorted, duplicates ignored.
  TStringList* Errors() const { return FErrors.get(); }
  TfrxEngineOptions* EngineOptions() const { return FEngineOptions.get(); }
  TfrxReportDataSets* DataSets() const { return FDataSets.get(); }
  // The engine and the prepared document: made through frxEngineClass and
  // frxPreviewPagesClass when the report is created, else inert stand-ins.
  TfrxCustomEngine* Engine() const { return FEngine.get(); }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages.get(); }
  // The windows bound to the report (see IfrxPreview, IfrxPreviewForm and IfrxDesigner):
  // the designer, the preview control and the preview window the report opened. Each is
  // nil while there is none; Designer, Preview and PreviewForm give the windows themselves
  // (nil for an implementation of the interface that is no such window).
  IfrxDesigner* DesignerLink() const { return FDesigner; }
  TfrxCustomDesigner* Designer() const;
  void SetDesigner(IfrxDesigner* Value) { FDesigner = Value; }
  IfrxPreview* PreviewLink() const { return FPreview; }
  TfrxCustomPreview* Preview() const;
  // Unbinds the old preview control and binds (and initialises) the new one.
  void SetPreview(IfrxPreview* Value);
  IfrxPreviewForm* PreviewFormLink() const { return FPreviewForm; }
  TfrxCustomPreviewForm* PreviewForm() const;
  void SetPreviewForm(IfrxPreviewForm* Value);
  bool Terminated() const { return FTerminated; }
  // Stores the flag; true also stops the running script at its next statement.
  virtual void SetTerminated(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  Integer PagesCount() const { return Objects()->Count(); }
  TfrxPage* Pages(Integer Index) const;

  // --- script and expressions (frxClass_script.cpp)
  // The value of Expr: a name DoGetValue resolves, else the expression compiled once by the
  // expression cache and run. AScript nil (or frxCalcFromScript, a call made by a script)
  // means the report script. A failure raises Exception: from a script with the
  // "clErrorInExp" prefix and not collected, otherwise prefixed with CurObject and added
  // to Errors. Division by zero gives Null under IgnoreDevByZero. Nesting deeper than
  // frxMaxCalcDepth (a variable naming itself) raises instead of exhausting the stack.
  virtual Variant Calc(const String& Expr, TObject* AScript = nullptr);
  // Runs the script procedure EventName with Obj (as an object handle) when EventName is
  // set and RunAlways or the engine runs.
  virtual Variant DoNotifyEvent(TObject* Obj, const String& EventName, bool RunAlways = false);
  // The same with an argument array; values the procedure assigns to var parameters come
  // back in Params.
  virtual void DoParamEvent(const String& EventName, Variant& Params, bool RunAlways = false);
  virtual void SetProgressMessage(const String& Value, bool Ishint = false);
  // Binds the template's objects, the report's names and functions to the script and
  // compiles it; false with a "clScrError" line in Errors when the compile fails.
  bool PrepareScript();
  // Resolves a name (data field, system variable, host events, report, global and script
  // variables); false when nothing knows it (Value is then Null).
  bool DoGetValue(const String& Name, Variant& Value);
  // The field of a data-field expression whose ".\"" is at Dot.
  const String& FieldOfName(const String& Name, size_t Dot);
  // The dataset and field an expression IsPlainFieldValue accepts reads (the field name valid
  // until the next evaluation); nil when Expr is no such expression or the kept names are in
  // use.
  TfrxDBDataset* PlainFieldOf(const String& Expr, const String*& Field);
  // From BeginSharedFieldValues to EndSharedFieldValues (the aggregates of one band taking
  // their values in turn, nothing else running between them), Calc reads the value of an
  // expression that is a plain dataset field once and gives it again for the same text.
  void BeginSharedFieldValues();
  void EndSharedFieldValues();
  // Adds a function (a declaration in the script language) answered by OnUserFunction; it
  // survives PrepareScript.
  void AddFunction(const String& FuncName, const String& Category = String(), const String& Description = String());
  void DoBeforePrint(TfrxReportComponent* c);
  void DoAfterPrint(TfrxReportComponent* c);
  void DoPreviewClick(TfrxView* v, TMouseButton Button, TShiftState Shift, bool& Modified, bool DblClick = false);
  // The report's script, its class library added on first use (most reports never run one).
  TfsScript* Script() const;
  TfrxExpressionCache* ExpressionCache() const { return FExpressionCache.get(); }
  bool CaseSensitiveExpressions() const;
  void SetCaseSensitiveExpressions(bool Value);
  // --- running, showing, printing, designing (frxClass_run.cpp)
  // Builds the prepared report; true when no error was collected.
  bool PrepareReport(bool ClearLastReport = true);
  // Opens the preview and prepares into it 50 ms later (or prepares first with
  // OldStyleProgress).
  void ShowReport(bool ClearLastReport = true);
  void ShowPreparedReport();
  bool Print();
  bool Export(TfrxCustomExportFilter* Filter);
  void DesignReport(bool Modal = true, bool MDIChild = false);
  // The entry of a host design environment's component editor; no such environment exists
  // here, so only the guard of an open designer runs (it is brought to the front).
  void DesignReport(TObject* IDesigner, TObject* Editor);
  // Opens the designer with its controls moved into Panel (a window control).
  void DesignReportInPanel(TComponent* Panel);
  bool DesignPreviewPage();
  // The start timer of ShowReport (made on first use) and its handler.
  TfrxReportTimer* Timer() const { return FTimer.get(); }
  void PrepareOnTimer();
  // The progress window shown now, if any.
  TfrxProgressIndicator* Progress() const { return FProgress.get(); }
  TfsCustomVariable* SelfValue() const { return FSelfValue; }
  TfsCustomVariable* LocalValue() const { return FLocalValue; }
  const String& CurObject() const { return FCurObject; }
  void SetCurObject(const String& Value) { FCurObject = Value; }
  // The report's own text layout object (made on first use).
  TfrxDrawText* DrawText() const;
  // --- templates
  // Empties the template: pages, lists, option groups' own Clear, script text.
  void Clear() override;
  // Clears, then reads FileName when it exists (or raises when ExceptionIfNotFound);
  // returns whether the file existed.
  bool LoadFromFile(const String& FileName, bool ExceptionIfNotFound = false);
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                    bool UseGetAncestor = false) override;
  // Writes beside FileName and renames, so a failed save keeps the old file.
  void SaveToFile(const String& FileName);
  // Makes sure the first page is a data page holding every dialog component.
  void CheckDataPage();
  // --- datasets
  // The main dataset (not owned); writing it takes its UserName as DataSetName.
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* Value);
  // The bound dataset's UserName, else the stored name; writing resolves DataSet by
  // FindDataSet.
  String DataSetName() const;
  void SetDataSetName(const String& Value);
  // The dataset of DataSets whose user name equals Alias ignoring case; nil when none.
  TfrxDataSet* GetDataset(const String& Alias) const;
  // Splits Name."Field" at the first period followed by a quotation mark: the dataset by
  // GetDataset and the field without its closing quotation mark; nil and empty otherwise.
  void GetDatasetAndField(const String& ComplexName, TfrxDataSet*& Dataset, String& Field) const;
  // The dataset's user name when DataSets lists it, else the text of "clDSNotIncl"; empty
  // for nil.
  String GetAlias(TfrxDataSet* DataSet) const;
  // Clears List and adds the user names (objects: the datasets) of DataSets; entries
  // without a dataset are skipped, and with OnlyDB user datasets too.
  void GetDataSetList(TStrings* List, bool OnlyDB = false) const;
  // The enabled datasets of the process-wide list with UseGlobalDataSetList, else those of
  // EnabledDataSets.
  void GetActiveDataSetList(TStrings* List) const;
  TfrxReportDataSets* EnabledDataSets() const { return FEnabledDataSets.get(); }
  TfrxVariables* Variables() const { return FVariables.get(); }
  TfrxStyles* Styles() const { return FStyles.get(); }
  // Copies the given styles (nil empties them).
  void SetStyles(TfrxStyles* Value);
  // Names of the system variables (Date, Time, Page ...), filled by Clear.
  TStrings* SysVariables() const { return FSysVariables.get(); }
  // Expanded drill-down groups, kept across preparations.
  TStrings* DrillState() const { return FDrillState.get(); }
  // --- settings and printer
  // A new settings store the caller frees: the registry store under the current user when
  // IniFile begins with "\Software\", else an ini file of that name.
  TCustomIniFile* GetIniFile() const;
  // The executable's folder with a trailing "/".
  String GetApplicationFolder() const;
  // Makes PrintOptions.Printer the current printer when the printer list has it.
  void SelectPrinter();
  // --- published values
  const String& ParentReport() const { return FParentReport; }
  // Loads the parent template named by V into the report and marks everything inherited
  // (an empty name clears the marks); see frxClass_inherit.cpp.
  void SetParentReport(const String& V);
  // Makes the report a child of the template file templName, resolving name clashes by
  // InheriteMode (imDefault asks the user); false when nothing changed.
  bool InheritFromTemplate(const String& templName, TfrxInheriteMode InheriteMode = imDefault);
  bool DotMatrixReport() const { return FDotMatrixReport; }
  void SetDotMatrixReport(bool V) { FDotMatrixReport = V; }
  const String& IniFile() const { return FIniFile; }
  void SetIniFile(const String& V) { FIniFile = V; }
  bool OldStyleProgress() const { return FOldStyleProgress; }
  void SetOldStyleProgress(bool V) { FOldStyleProgress = V; }
  const String& ScriptLanguage() const { return FScriptLanguage; }
  void SetScriptLanguage(const String& V) { FScriptLanguage = V; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool V) { FShowProgress = V; }
  bool StoreInDFM() const { return FStoreInDFM; }
  void SetStoreInDFM(bool V) { FStoreInDFM = V; }
  const String& OnRunDialogs() const { return FOnRunDialogs; }
  void SetOnRunDialogs(const String& V) { FOnRunDialogs = V; }
  const String& OnStartReport() const { return FOnStartReport; }
  void SetOnStartReport(const String& V) { FOnStartReport = V; }
  const String& OnStopReport() const { return FOnStopReport; }
  void SetOnStopReport(const String& V) { FOnStopReport = V; }
  const String& OnReportPrint() const { return FOnReportPrint; }
  void SetOnReportPrint(const String& V) { FOnReportPrint = V; }
  // Host events.
  TfrxBeforePrintEvent OnAfterPrint, OnBeforePrint;
  TNotifyEvent OnAfterPrintReport, OnPrintReport;
  TfrxBeforeConnectEvent OnBeforeConnect;
  TfrxAfterDisconnectEvent OnAfterDisconnect;
  TNotifyEvent OnBeginDoc, OnEndDoc, OnAfterScriptCompile;
  TfrxClickObjectEvent OnClickObject, OnDblClickObject;
  TfrxMouseOverObjectEvent OnMouseOverObject;
  TfrxGetValueEvent OnGetValue;
  TfrxNewGetValueEvent OnNewGetValue;
  TfrxUserFunctionEvent OnUserFunction;
  TfrxLoadTemplateEvent OnLoadTemplate;
  TfrxManualBuildEvent OnManualBuild;
  TNotifyEvent OnPreview, OnClosePreview;
  TfrxPrintPageEvent OnPrintPage;
  TfrxProgressEvent OnProgressStart, OnProgress, OnProgressStop;
  void DefineProperties(TFiler* Filer) override;
  // The pages go into a host form's resource only while StoreInDFM is true.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TfrxPreviewOptions* PreviewOptions() const { return FPreviewOptions.get(); }
  void SetPreviewOptions(TfrxPreviewOptions* V) { FPreviewOptions->Assign(V); }
  TfrxPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
  void SetPrintOptions(TfrxPrintOptions* V) { FPrintOptions->Assign(V); }
  TfrxReportOptions* ReportOptions() const { return FReportOptions.get(); }
  void SetReportOptions(TfrxReportOptions* V) { FReportOptions->Assign(V); }
  void SetEngineOptions(TfrxEngineOptions* V) { FEngineOptions->Assign(V); }
  TStrings* ScriptText() const;
  void SetScriptText(TStrings* V) { FScriptText->Assign(V); }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& V) { FFileName = V; }
  const String& Version() const { return FVersion; }
  // The version is fixed: the value written is ignored.
  void SetVersion(const String&) {}
  bool Reloading() const { return FReloading; }
  void SetReloading(bool V) { FReloading = V; }
  TfrxSetConnectionEvent OnSetConnection;
  TfrxEditConnectionEvent OnEditConnection;
  // Progress of long work (building, exporting, printing), raised by the prepared document,
  // printing and the export driver: start with 0, each step's number, stop.
  // All three do nothing under EnableThreadSafe.
  virtual void InternalOnProgressStart(TfrxProgressType ProgressType);
  virtual void InternalOnProgress(TfrxProgressType ProgressType, Integer Progress);
  virtual void InternalOnProgressStop(TfrxProgressType ProgressType);

  // The serializer of the load in progress, nil otherwise.
  TfrxXMLSerializer* XMLSerializer() const { return FXMLSerializer; }
  void SetXMLSerializer(TfrxXMLSerializer* Value) { FXMLSerializer = Value; }
  // The ancestor lookup used while the report is written: the parent template's object of
  // the same name, when a parent template is loaded.
  std::function<void(const String&, TPersistent*&)> GetAncestorHandler();
  // The copy of the parent template (the ancestor of every inherited object). A parent read
  // from a file is copied from its bytes when first asked for: most loaded reports are run,
  // not written.
  TfrxReport* ParentReportObject() const;

 protected:
  String FCurObject;
  std::unique_ptr<TfrxReportDataSets> FDataSets;
  IfrxDesigner* FDesigner = nullptr;
  std::unique_ptr<TfrxCustomEngine> FEngine;
  std::unique_ptr<TfrxEngineOptions> FEngineOptions;
  std::unique_ptr<TStringList> FErrors;
  TfsCustomVariable* FLocalValue = nullptr;
  TfsCustomVariable* FSelfValue = nullptr;
  bool FModified = false;
  std::unique_ptr<TfrxCustomPreviewPages> FPreviewPages;
  // The preview control and the preview window, with the components they are: a removal
  // is told from the component's own destructor, where the interface may no longer be asked.
  IfrxPreview* FPreview = nullptr;
  TComponent* FPreviewComponent = nullptr;
  IfrxPreviewForm* FPreviewForm = nullptr;
  TComponent* FPreviewFormComponent = nullptr;
  bool FTerminated = false;
  mutable std::shared_ptr<TfrxDrawText> FDrawText;
  TfrxXMLSerializer* FXMLSerializer = nullptr;
  mutable std::unique_ptr<TfrxReport> FParentReportObject;
  struct TPendingParent;  // frxClass_inherit.cpp
  mutable std::shared_ptr<TPendingParent> FPendingParent;
  std::unique_ptr<TfrxPreviewOptions> FPreviewOptions;
  std::unique_ptr<TfrxPrintOptions> FPrintOptions;
  std::unique_ptr<TfrxReportOptions> FReportOptions;
  std::unique_ptr<TStringList> FScriptText;
  std::unique_ptr<TStringList> FFakeScriptText;
  String FFileName;
  String FVersion = u"4.15";
  String FParentReport;
  String FDataSetName;
  bool FDotMatrixReport = false;
  String FIniFile = u"\\Software\\Diva Rirazez";
  bool FOldStyleProgress = false;
  String FScriptLanguage = u"PascalScript";
  bool FShowProgress = true;
  bool FStoreInDFM = true;
  String FOnRunDialogs, FOnStartReport, FOnStopReport, FOnReportPrint;
  bool FReloading = false;
  bool FStreamLoaded = false;
  TfrxDataSet* FDataSet = nullptr;
  std::unique_ptr<TfrxReportDataSets> FEnabledDataSets;
  std::unique_ptr<TfrxVariables> FVariables;
  std::unique_ptr<TfrxStyles> FStyles;
  std::unique_ptr<TStringList> FSysVariables;
  std::unique_ptr<TStringList> FDrillState;
  std::unique_ptr<TfsScript> FScript;
  std::unique_ptr<TfrxExpressionCache> FExpressionCache;
  std::unique_ptr<TfrxReportTimer> FTimer;
  std::unique_ptr<TfrxProgressIndicator> FProgress;
  Integer FCalcDepth = 0;
  // The field names of data-field expressions ("Dataset.\"field\"") met last, by a hash of the
  // expression, so that the field name is not cut out of the expression for every record.
  struct TFieldOfName {
    String Name, Field;
  };
  std::array<TFieldOfName, 32> FFieldsOfNames;
  // The same for the names inside "<Name>" expressions (aggregates' expressions).
  std::array<TFieldOfName, 16> FAngleNames;
  bool FAngleNamesInUse = false;
  bool FFieldsOfNamesInUse = false;
  // Whether Expr is answered by DoGetValue from a field of a dataset of the report's own
  // dataset class alone, as "Dataset.\"Field\"" or "<Dataset.\"Field\">", with no host
  // handler or variable that could answer it first.
  bool IsPlainFieldValue(const String& Expr) const;
  // The dataset of the report's own class IsPlainFieldValue finds for Expr (nil when it finds
  // none), with the position of the field's ".\"" in the name DoGetValue splits: Expr itself,
  // or the text inside "<>" when Angle.
  TfrxDBDataset* PlainFieldDataSet(const String& Expr, size_t& Dot, bool& Angle) const;
  // The name inside "<Name>", kept by the expression it came from (as FieldOfName keeps
  // fields); only while FAngleNamesInUse is false.
  const String& AngleNameOf(const String& Expr);
  // The value shared between BeginSharedFieldValues and EndSharedFieldValues.
  bool FSharingFieldValues = false;
  bool FSharedValueHeld = false;
  String FSharedExpr;
  Variant FSharedValue;
  // The objects a Clear in progress frees, and the report's components that stay.
  struct TBulkFree;  // frxClass_bulk.h
  TBulkFree* FBulkFree = nullptr;
  friend class TfrxComponent;

 private:
  Variant CallGetFunction(const String& Name);
  Variant CallSetFunction(const String& Name, const Variant& Value);
  Variant CallMacroFunction(const String& MethodName, TfsMethodHelper* Caller);
  void CheckReportDataSets();
  void FreeProgress();
};

// The AScript argument of TfrxReport::Calc for a call made by a script.
inline TObject* const frxCalcFromScript = reinterpret_cast<TObject*>(1);
// How deeply evaluations may nest (report variables naming each other) before Calc raises.
constexpr Integer frxMaxCalcDepth = 64;
