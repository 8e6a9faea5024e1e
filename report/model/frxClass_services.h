#pragma once
// The service bases the engine, the prepared document, the outline and the export filters
// implement, the interfaces through which a report reaches its preview control, preview
// window and designer, the compression and encryption hooks, and the inert stand-ins a report
// holds while no engine library is there (frxClass_services.cpp).
#include "report/model/frxClass_report.h"

// ---------------------------------------------------------------------------------------
// Service bases (implemented by the engine, the prepared document, the preview, the export
// filters and the designer). Slots marked abstract raise EAbstractError on the base.

class TfrxCustomEngine : public TPersistent {
  FENWIC_CLASS(TfrxCustomEngine, TPersistent)
 public:
  explicit TfrxCustomEngine(TfrxReport* AReport);
  ~TfrxCustomEngine() override;

  virtual Extended GetPageHeight() { return FPageHeight; }
  virtual void EndPage();
  virtual void BreakAllKeep() {}
  virtual void NewColumn();
  virtual void NewPage();
  virtual void ShowBand(TfrxBand* Band);
  virtual void ShowBand(TClass Band);
  virtual Extended HeaderHeight();
  virtual Extended FooterHeight();
  virtual Extended FreeSpace();
  virtual Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags);
  virtual bool Run();

  // ShowBand with the report's object of that name (nil when none).
  void ShowBandByName(const String& BandName);
  // Sets the report's Terminated.
  void StopReport();

  Integer CurColumn() const { return FCurColumn; }
  void SetCurColumn(Integer V) { FCurColumn = V; }
  Integer CurVColumn() const { return FCurVColumn; }
  void SetCurVColumn(Integer V) { FCurVColumn = V; }
  Extended CurX() const { return FCurX; }
  void SetCurX(Extended V) { FCurX = V; }
  Extended CurY() const { return FCurY; }
  void SetCurY(Extended V) { FCurY = V; }
  Integer CurLine() const { return FCurLine; }
  void SetCurLine(Integer V) { FCurLine = V; }
  Integer CurLineThrough() const { return FCurLineThrough; }
  void SetCurLineThrough(Integer V) { FCurLineThrough = V; }
  bool DoublePass() const;
  bool FinalPass() const { return FFinalPass; }
  void SetFinalPass(bool V) { FFinalPass = V; }
  Extended PageHeight() { return GetPageHeight(); }
  void SetPageHeight(Extended V) { FPageHeight = V; }
  Extended PageWidth() const { return FPageWidth; }
  void SetPageWidth(Extended V) { FPageWidth = V; }
  TDateTime StartDate() const { return FStartDate; }
  void SetStartDate(TDateTime V) { FStartDate = V; }
  TDateTime StartTime() const { return FStartTime; }
  void SetStartTime(TDateTime V) { FStartTime = V; }
  Integer TotalPages() const { return FTotalPages; }
  void SetTotalPages(Integer V) { FTotalPages = V; }
  bool SecondScriptCall() const { return FSecondScriptCall; }
  void SetSecondScriptCall(bool V) { FSecondScriptCall = V; }
  TList* NotifyList() const { return FNotifyList.get(); }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* V) { FPreviewPages = V; }
  TfrxReport* Report() const { return FReport; }
  bool Running() const { return FRunning; }
  void SetRunning(bool V) { FRunning = V; }
  TfrxRunDialogEvent OnRunDialog;

 protected:
  Integer FCurColumn = 0, FCurVColumn = 0, FCurLine = 0, FCurLineThrough = 0;
  Extended FCurX = 0, FCurY = 0;
  bool FFinalPass = false;
  std::unique_ptr<TList> FNotifyList;
  Extended FPageHeight = 0, FPageWidth = 0;
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  TfrxReport* FReport;
  bool FRunning = false;
  TDateTime FStartDate = 0, FStartTime = 0;
  Integer FTotalPages = 0;
  bool FSecondScriptCall = false;
};

class TfrxCustomOutline : public TPersistent {
  FENWIC_CLASS(TfrxCustomOutline, TPersistent)
 public:
  explicit TfrxCustomOutline(TfrxCustomPreviewPages* APreviewPages);
  virtual Integer GetCount();
  virtual void AddItem(const String& Text, Integer Top);
  virtual void LevelDown(Integer Index);
  virtual void LevelRoot();
  virtual void LevelUp();
  virtual void GetItem(Integer Index, String& Text, Integer& Page, Integer& Top);
  virtual void ShiftItems(TfrxXMLItem* From, Integer NewTop);
  virtual TfrxXMLItem* GetCurPosition();

  Integer Count() { return GetCount(); }
  TfrxXMLItem* CurItem() const { return FCurItem; }
  void SetCurItem(TfrxXMLItem* V) { FCurItem = V; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  TfrxCustomEngine* Engine() const;

 protected:
  TfrxXMLItem* FCurItem = nullptr;
  TfrxCustomPreviewPages* FPreviewPages;
};

class TfrxCustomPreviewPages : public TObject {
  FENWIC_CLASS(TfrxCustomPreviewPages, TObject)
 public:
  // Stores the report and creates the outline (through frxOutlineClass, else the inert one).
  explicit TfrxCustomPreviewPages(TfrxReport* AReport);
  ~TfrxCustomPreviewPages() override;

  virtual Integer GetCount();
  virtual TfrxReportPage* GetPage(Integer Index);
  virtual TPoint GetPageSize(Integer Index);
  virtual void Clear();
  virtual void Initialize();
  virtual void AddObject(TfrxComponent* Obj);
  virtual void AddPage(TfrxReportPage* Page);
  virtual void AddSourcePage(TfrxReportPage* Page);
  virtual void AddToSourcePage(TfrxComponent* Obj);
  virtual void BeginPass();
  virtual void ClearFirstPassPages();
  virtual void CutObjects(Integer APosition);
  virtual void Finish();
  virtual void IncLogicalPageNumber();
  virtual void ResetLogicalPageNumber();
  virtual void PasteObjects(Extended X, Extended Y);
  virtual void ShiftAnchors(Integer From, Integer NewTop);
  virtual void AddPicture(TfrxComponent* Picture);
  virtual bool BandExists(TfrxBand* Band);
  virtual Integer GetCurPosition();
  virtual Integer GetAnchorCurPosition();
  virtual Extended GetLastY(Extended ColumnPosition = 0);
  virtual Integer GetLogicalPageNo();
  virtual Integer GetLogicalTotalPages();
  virtual void AddEmptyPage(Integer Index);
  virtual void DeletePage(Integer Index);
  virtual void ModifyPage(Integer Index, TfrxReportPage* Page);
  virtual void DrawPage(Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                        Extended OffsetY);
  virtual void ObjectOver(Integer Index, Integer X, Integer Y, TMouseButton Button, TShiftState Shift,
                          Extended Scale, Extended OffsetX, Extended OffsetY, bool Click, TCursor& Cursor,
                          bool DBClick = false);
  virtual void AddFrom(TfrxReport* Report);
  virtual void LoadFromStream(TStream* Stream, bool AllowPartialLoading = false);
  virtual void SaveToStream(TStream* Stream);
  virtual bool LoadFromFile(const String& FileName, bool ExceptionIfNotFound = false);
  virtual void SaveToFile(const String& FileName);
  virtual bool Print();
  virtual bool Export(TfrxCustomExportFilter* Filter);
  // Anchors of the prepared document (the text objects' and scripts' links).
  virtual void AddAnchor(const String& Text);
  virtual Integer GetAnchorPage(const String& Text);

  Integer Count() { return GetCount(); }
  TfrxAddPageAction AddPageAction() const { return FAddPageAction; }
  void SetAddPageAction(TfrxAddPageAction V) { FAddPageAction = V; }
  Integer CurPage() const { return FCurPage; }
  void SetCurPage(Integer V) { FCurPage = V; }
  Integer CurPreviewPage() const { return FCurPreviewPage; }
  void SetCurPreviewPage(Integer V) { FCurPreviewPage = V; }
  TfrxCustomEngine* Engine() const { return FEngine; }
  void SetEngine(TfrxCustomEngine* V) { FEngine = V; }
  Integer FirstPage() const { return FFirstPage; }
  void SetFirstPage(Integer V) { FFirstPage = V; }
  TfrxCustomOutline* Outline() const { return FOutline.get(); }
  TfrxReport* Report() const { return FReport; }

 protected:
  TfrxAddPageAction FAddPageAction = apWriteOver;
  Integer FCurPage = 0, FCurPreviewPage = 0;
  TfrxCustomEngine* FEngine = nullptr;
  Integer FFirstPage = 0;
  std::unique_ptr<TfrxCustomOutline> FOutline;
  TfrxReport* FReport;
};

// ---------------------------------------------------------------------------------------
// What the report asks of its windows. The preview control, the preview window and the
// designer are windows (TfrxCustomPreview, TfrxCustomPreviewForm and TfrxCustomDesigner of
// report/engine/frxServiceWindows.h); the report holds them through these interfaces, which
// carry no user-interface type, and hands the windows themselves to its callers. Each
// names the component it is, which the report asks to say when it goes.

// A preview control bound to a report (the report's Preview, or the inner control of the
// preview window the report opened).
class IfrxPreview {
 public:
  virtual TComponent* LinkComponent() = 0;
  virtual TfrxCustomPreview* PreviewControl() = 0;
  virtual void SetReport(TfrxReport* Value) = 0;
  virtual void SetPreviewPages(TfrxCustomPreviewPages* Value) = 0;
  virtual void Init() = 0;
  // The run's progress (the report passes ptRunning only).
  virtual void InternalOnProgressStart(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) = 0;
  virtual void InternalOnProgress(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) = 0;
  virtual void InternalOnProgressStop(TfrxReport* Sender, TfrxProgressType ProgressType, Integer Progress) = 0;

 protected:
  ~IfrxPreview() = default;
};

// The preview window a report opens through frxPreviewFormClass.
class IfrxPreviewForm {
 public:
  virtual TComponent* LinkComponent() = 0;
  virtual TfrxCustomPreviewForm* PreviewWindow() = 0;
  // The window's preview control (nil when it has none).
  virtual IfrxPreview* PreviewLink() = 0;
  virtual void Init() = 0;
  virtual void SetMessageText(const String& Value, bool IsHint = false) = 0;
  // Whether the window frees itself when it is closed.
  virtual void SetFreeOnClose(bool Value) = 0;
  virtual void SetWindowPosition(TPosition Value) = 0;
  virtual void ShowWindow() = 0;
  virtual void ShowWindowModal() = 0;
  virtual void CloseWindow() = 0;

 protected:
  ~IfrxPreviewForm() = default;
};

// The designer window a report opens through frxDesignerClass.
class IfrxDesigner {
 public:
  virtual TComponent* LinkComponent() = 0;
  virtual TfrxCustomDesigner* DesignerWindow() = 0;
  // The report's datasets changed.
  virtual void UpdateDataTree() = 0;
  // Queues the designer's start-up (its start-up screen hook), run once the window's
  // messages are handled.
  virtual void QueueStartUp() = 0;
  virtual void SetWindowStyle(TFormStyle Value) = 0;
  virtual void BringWindowToFront() = 0;
  virtual void ShowWindow() = 0;
  // Shows the window modally; Drain then handles the messages still queued while it lives.
  virtual void ShowWindowModal(bool Drain) = 0;
  // Moves the designer's controls into Panel (a window control) and shows them there.
  virtual void EmbedIn(TComponent* Panel) = 0;

 protected:
  ~IfrxDesigner() = default;
};

class TfrxCustomExportFilter : public TComponent {
  FENWIC_CLASS(TfrxCustomExportFilter, TComponent)
 public:
  // Registers the filter in the export-filter registry (unless created by CreateNoRegister).
  explicit TfrxCustomExportFilter(TComponent* AOwner);
  // A filter for internal use, never listed in the registry.
  struct NoRegister {};
  explicit TfrxCustomExportFilter(NoRegister);
  ~TfrxCustomExportFilter() override;

  virtual String GetDescription() const { return String(); }
  virtual TModalResult ShowModal() { return mrOk; }
  virtual bool Start() { return true; }
  virtual void ExportObject(TfrxComponent* Obj);
  virtual void Finish() {}
  virtual void FinishPage(TfrxReportPage* Page, Integer Index) {}
  virtual void StartPage(TfrxReportPage* Page, Integer Index) {}

  bool CurPage() const { return FCurPage; }
  void SetCurPage(bool V) { FCurPage = V; }
  bool ExportNotPrintable() const { return FExportNotPrintable; }
  void SetExportNotPrintable(bool V) { FExportNotPrintable = V; }
  const String& FileName() const { return FName; }
  void SetFileName(const String& V) { FName = V; }
  bool NoRegistered() const { return FNoRegister; }
  const String& PageNumbers() const { return FPageNumbers; }
  void SetPageNumbers(const String& V) { FPageNumbers = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  bool ShowDialog() const { return FShowDialog; }
  void SetShowDialog(bool V) { FShowDialog = V; }
  TStream* Stream() const { return FStream; }
  void SetStream(TStream* V) { FStream = V; }
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool V) { FUseFileCache = V; }
  const String& DefaultPath() const { return FDefaultPath; }
  void SetDefaultPath(const String& V) { FDefaultPath = V; }
  bool SlaveExport() const { return FSlaveExport; }
  void SetSlaveExport(bool V) { FSlaveExport = V; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool V) { FShowProgress = V; }
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& V) { FDefaultExt = V; }
  const String& FilterDesc() const { return FFilterDesc; }
  void SetFilterDesc(const String& V) { FFilterDesc = V; }
  bool SuppressPageHeadersFooters() const { return FSuppressPageHeadersFooters; }
  void SetSuppressPageHeadersFooters(bool V) { FSuppressPageHeadersFooters = V; }
  const String& ExportTitle() const { return FTitle; }
  void SetExportTitle(const String& V) { FTitle = V; }
  bool OverwritePrompt() const { return FOverwritePrompt; }
  void SetOverwritePrompt(bool V) { FOverwritePrompt = V; }
  TStrings* Files() const { return FFIles.get(); }
  // Takes ownership of Value (nil frees the list).
  void SetFiles(TStrings* Value) { FFIles.reset(Value); }
  TDateTime CreationTime() const { return FCreationTime; }
  void SetCreationTime(TDateTime V) { FCreationTime = V; }
  bool DataOnly() const { return FDataOnly; }
  void SetDataOnly(bool V) { FDataOnly = V; }
  // Set when the filter reported an error of its run (the output was not written whole): the
  // export driver clears it when a run starts and answers false when it is set at the end.
  bool OutputFailed() const { return FOutputFailed; }
  void SetOutputFailed(bool V) { FOutputFailed = V; }
  TNotifyEvent OnBeginExport;

 protected:
  bool FCurPage = false;
  bool FExportNotPrintable = false;
  String FName;
  bool FNoRegister = false;
  String FPageNumbers;
  TfrxReport* FReport = nullptr;
  bool FShowDialog = true;
  TStream* FStream = nullptr;
  bool FUseFileCache = true;
  String FDefaultPath;
  bool FSlaveExport = false;
  bool FShowProgress = true;
  String FDefaultExt, FFilterDesc;
  bool FSuppressPageHeadersFooters = false;
  String FTitle;
  bool FOverwritePrompt = false;
  std::unique_ptr<TStrings> FFIles;
  TDateTime FCreationTime = 0;
  bool FDataOnly = false;
  bool FOutputFailed = false;
};

// Template compression and encryption hooks (no such class exists in this system).
class TfrxCustomCompressor : public TComponent {
  FENWIC_CLASS(TfrxCustomCompressor, TComponent)
 public:
  // Makes this object's class the process-wide compressor class; Destroy restores the old.
  explicit TfrxCustomCompressor(TComponent* AOwner);
  ~TfrxCustomCompressor() override;
  virtual bool Decompress(TStream* Source);
  virtual void Compress(TStream* Dest);
  // The work stream: memory for templates or without the report's file cache, else a
  // temporary file.
  void CreateStream();
  bool IsDO3File() const { return FIsDO3File; }
  void SetIsDO3File(bool V) { FIsDO3File = V; }
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* V) { FReport = V; }
  TStream* Stream() const { return FStream.get(); }

 protected:
  bool FIsDO3File = false;
  TClass FOldCompressor = nullptr;
  TfrxReport* FReport = nullptr;
  std::unique_ptr<TStream> FStream;
  String FTempFile;
};

class TfrxCustomCrypter : public TComponent {
  FENWIC_CLASS(TfrxCustomCrypter, TComponent)
 public:
  explicit TfrxCustomCrypter(TComponent* AOwner);
  ~TfrxCustomCrypter() override;
  virtual bool Decrypt(TStream* Source, const AnsiString& Key);
  virtual void Crypt(TStream* Dest, const AnsiString& Key);
  void CreateStream();
  TStream* Stream() const { return FStream.get(); }

 protected:
  std::unique_ptr<TStream> FStream;
};

// Hooks for templates of an older format (nothing in this system sets them).
class TfrxFR2Events : public TObject {
  FENWIC_CLASS(TfrxFR2Events, TObject)
 public:
  TfrxGetValueEvent OnGetValue;
  TNotifyEvent OnPrepareScript;
  TfrxLoadEvent OnLoad;
  TfrxGetScriptValueEvent OnGetScriptValue;
  String Filter;
};

// ---------------------------------------------------------------------------------------
// Inert stand-ins: what a report holds while no engine library has filled the class
// references. Count answers 0 and Clear does nothing; every other operation raises
// EInvalidOperation with frxNoEngineText.

extern const char16_t* const frxNoEngineText;

class TfrxInertEngine : public TfrxCustomEngine {
  FENWIC_CLASS(TfrxInertEngine, TfrxCustomEngine)
 public:
  explicit TfrxInertEngine(TfrxReport* AReport) : TfrxCustomEngine(AReport) {}
  void EndPage() override;
  void NewColumn() override;
  void NewPage() override;
  void ShowBand(TfrxBand* Band) override;
  void ShowBand(TClass Band) override;
  Extended HeaderHeight() override;
  Extended FooterHeight() override;
  Extended FreeSpace() override;
  Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) override;
  bool Run() override;
};

class TfrxInertOutline : public TfrxCustomOutline {
  FENWIC_CLASS(TfrxInertOutline, TfrxCustomOutline)
 public:
  explicit TfrxInertOutline(TfrxCustomPreviewPages* APreviewPages) : TfrxCustomOutline(APreviewPages) {}
  Integer GetCount() override { return 0; }
};

class TfrxInertPreviewPages : public TfrxCustomPreviewPages {
  FENWIC_CLASS(TfrxInertPreviewPages, TfrxCustomPreviewPages)
 public:
  explicit TfrxInertPreviewPages(TfrxReport* AReport) : TfrxCustomPreviewPages(AReport) {}
  Integer GetCount() override { return 0; }
  void Clear() override {}
  TfrxReportPage* GetPage(Integer Index) override;
  bool Print() override;
  bool Export(TfrxCustomExportFilter* Filter) override;
  void AddPicture(TfrxComponent* Picture) override;
};
