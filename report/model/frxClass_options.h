#pragma once
// The report's option groups (engine, preview, print, report), password scrambling, the
// datasets a report uses, styles and style sheets (frxClass_options.cpp,
// frxClass_report_lists.cpp, frxClass_styles.cpp).
#include "report/model/frxClass_page.h"

// ---------------------------------------------------------------------------------------
// Interim members of the report that later parts complete

FENWIC_ENUM(TfrxPreviewButton, pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
            pbEdit, pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail);
FENWIC_SET(TfrxPreviewButtons, TfrxPreviewButton);
FENWIC_ENUM(TfrxZoomMode, zmDefault, zmWholePage, zmPageWidth, zmManyPages);
FENWIC_ENUM(TfrxPrintMode, pmDefault, pmSplit, pmJoin, pmScale);
FENWIC_ENUM(TfrxPrintPages, ppAll, ppOdd, ppEven);

// How the engine runs and reports errors. Clear resets only ConvertNulls, IgnoreDevByZero
// and DoublePass; Assign leaves DestroyForms, EnableThreadSafe, UseGlobalDataSetList and
// ReportThread.
class TfrxEngineOptions : public TPersistent {
  FENWIC_CLASS(TfrxEngineOptions, TPersistent)
 public:
  TfrxEngineOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  bool ConvertNulls() const { return FConvertNulls; }
  void SetConvertNulls(bool V) { FConvertNulls = V; }
  bool DestroyForms() const { return FDestroyForms; }
  void SetDestroyForms(bool V) { FDestroyForms = V; }
  bool DoublePass() const { return FDoublePass; }
  void SetDoublePass(bool V) { FDoublePass = V; }
  Integer MaxMemSize() const { return FMaxMemSize; }
  void SetMaxMemSize(Integer V) { FMaxMemSize = V; }
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool V) { FPrintIfEmpty = V; }
  TObject* ReportThread() const { return FReportThread; }
  void SetReportThread(TObject* V) { FReportThread = V; }
  bool EnableThreadSafe() const { return FEnableThreadSafe; }
  void SetEnableThreadSafe(bool V) { FEnableThreadSafe = V; }
  TfrxSilentMode NewSilentMode() const { return FNewSilentMode; }
  void SetNewSilentMode(TfrxSilentMode V) { FNewSilentMode = V; }
  // True exactly when NewSilentMode is simSilent; writing picks simSilent or simMessageBoxes.
  bool SilentMode() const { return FNewSilentMode == simSilent; }
  void SetSilentMode(bool V) { FNewSilentMode = V ? simSilent : simMessageBoxes; }
  const String& TempDir() const { return FTempDir; }
  void SetTempDir(const String& V) { FTempDir = V; }
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool V) { FUseFileCache = V; }
  bool UseGlobalDataSetList() const { return FUseGlobalDataSetList; }
  void SetUseGlobalDataSetList(bool V) { FUseGlobalDataSetList = V; }
  bool IgnoreDevByZero() const { return FIgnoreDevByZero; }
  void SetIgnoreDevByZero(bool V) { FIgnoreDevByZero = V; }

 private:
  bool FConvertNulls = true;
  bool FDestroyForms = true;
  bool FDoublePass = false;
  Integer FMaxMemSize = 10;
  bool FPrintIfEmpty = true;
  TObject* FReportThread = nullptr;
  bool FEnableThreadSafe = false;
  TfrxSilentMode FNewSilentMode = simMessageBoxes;
  String FTempDir;
  bool FUseFileCache = false;
  bool FUseGlobalDataSetList = true;
  bool FIgnoreDevByZero = false;
};

// How the preview window behaves. Clear resets only the outline, cache and thumbnail
// settings; Assign copies everything.
class TfrxPreviewOptions : public TPersistent {
  FENWIC_CLASS(TfrxPreviewOptions, TPersistent)
 public:
  TfrxPreviewOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  bool FAllowEdit = true;
  TfrxPreviewButtons FButtons = TfrxPreviewButtons::FromBits(4095);
  bool FDoubleBuffered = true;
  bool FMaximized = true;
  bool FMDIChild = false;
  bool FModal = true;
  bool FOutlineExpand = true;
  bool FOutlineVisible = false;
  Integer FOutlineWidth = 120;
  Integer FPagesInCache = 50;
  bool FShowCaptions = false;
  bool FThumbnailVisible = false;
  Extended FZoom = 1;
  TfrxZoomMode FZoomMode = zmDefault;
  bool FPictureCacheInFile = false;
  bool FRTLPreview = false;
};

// How printing is done.
class TfrxPrintOptions : public TPersistent {
  FENWIC_CLASS(TfrxPrintOptions, TPersistent)
 public:
  TfrxPrintOptions();
  void Assign(const TObject* Source) override;
  void Clear();
  Integer FCopies = 1;
  bool FCollate = true;
  String FPageNumbers;
  Integer FPagesOnSheet = 0;
  String FPrinter;
  TfrxPrintMode FPrintMode = pmDefault;
  Integer FPrintOnSheet = 0;
  TfrxPrintPages FPrintPages = ppAll;
  bool FReverse = false;
  bool FShowDialog = true;
  bool FSwapPageSize = false;
  String FPrnOutFileName;
  TfrxDuplexMode FDuplex = dmNone;
  Integer FSplicingLine = 3;
};

// Descriptive data of the report, its password and database connection name.
class TfrxReportOptions : public TPersistent {
  FENWIC_CLASS(TfrxReportOptions, TPersistent)
 public:
  explicit TfrxReportOptions(TfrxReport* AReport = nullptr);
  ~TfrxReportOptions() override;
  void Assign(const TObject* Source) override;
  void Clear();
  // True when there is no password or it equals PrevPassword or HiddenPassword; otherwise
  // asks for it (TfrxPasswordForm); a refusal reports "Invalid password".
  bool CheckPassword();
  TfrxReport* Report() const { return FReport; }
  const String& ConnectionName() const { return FConnectionName; }
  // Stores the name and, when the report's OnSetConnection is set, raises it with the
  // connection string of every registry key that holds one.
  void SetConnectionName(const String& Value);
  TStrings* Description() const { return FDescription.get(); }
  void SetDescription(TStrings* Value) { FDescription->Assign(Value); }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  const String& Password() const { return FPassword; }
  void SetPassword(const String& V) { FPassword = V; }
  const String& PrevPassword() const { return FPrevPassword; }
  void SetPrevPassword(const String& V) { FPrevPassword = V; }
  const String& HiddenPassword() const { return FHiddenPassword; }
  void SetHiddenPassword(const String& V) { FHiddenPassword = V; }
  bool Info() const { return FInfo; }
  void SetInfo(bool V) { FInfo = V; }

  String FAuthor;
  bool FCompressed = false;
  TDateTime FCreateDate = 0;
  String FInitString;
  String FName;
  TDateTime FLastChange = 0;
  String FVersionBuild, FVersionMajor, FVersionMinor, FVersionRelease;

 private:
  TfrxReport* FReport;
  String FConnectionName;
  std::unique_ptr<TStringList> FDescription;
  std::unique_ptr<TPicture> FPicture;
  String FPassword, FPrevPassword, FHiddenPassword;
  bool FInfo = false;
};

// The template password is stored with every UTF-16 unit lowered by 10 (wrapping).
String ScramblePassword(const String& S);
String UnscramblePassword(const String& S);

// One dataset the report uses.
class TfrxDataSetItem : public TCollectionItem {
  FENWIC_CLASS(TfrxDataSetItem, TCollectionItem)
 public:
  explicit TfrxDataSetItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  TfrxDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TfrxDataSet* Value);
  String DataSetName() const;
  void SetDataSetName(const String& Value);

 private:
  TfrxDataSet* FDataSet = nullptr;
  String FDataSetName;
};

// The datasets a report uses (not owned).
class TfrxReportDataSets : public TCollection {
  FENWIC_CLASS(TfrxReportDataSets, TCollection)
 public:
  explicit TfrxReportDataSets(TfrxReport* AReport);
  void Add(TfrxDataSet* ds);
  TfrxDataSetItem* Items(Integer Index) const { return static_cast<TfrxDataSetItem*>(TCollection::Items(Index)); }
  TfrxDataSetItem* Find(TfrxDataSet* ds) const;
  TfrxDataSetItem* Find(const String& Name) const;
  // Frees the first item Find(Name) finds; nothing when none.
  void Delete(const String& Name);
  // For every item with a dataset: its ReportRef := the report, then its Initialize.
  void Initialize();
  // For every item with a dataset: its Finalize.
  void Finalize();
  TfrxReport* Report() const { return FReport; }

 private:
  TfrxReport* FReport;
};

// One named style: the colour, font and frame a text object takes by the style's name.
class TfrxStyleItem : public TCollectionItem {
  FENWIC_CLASS(TfrxStyleItem, TCollectionItem)
 public:
  // Colour clNone, font Arial 10 with the default character set, a new frame.
  explicit TfrxStyleItem(TCollection* Collection = nullptr);
  ~TfrxStyleItem() override;
  // From another style: name (without the uniqueness test), colour, font and frame.
  void Assign(const TObject* Source) override;
  const String& Name() const { return FName; }
  // Another style of the same collection with that name (ignoring case) raises "clDupName";
  // the style keeps its old name.
  void SetName(const String& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  TfrxFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TfrxFrame* Value);
  // Name := "Style" followed by the smallest number from 1 that no style of the collection
  // uses.
  void CreateUniqueName();

 private:
  String FName;
  TColor FColor;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TfrxFrame> FFrame;
};

// A report's styles (FReport nil for a collection of a style sheet).
class TfrxStyles : public TCollection {
  FENWIC_CLASS(TfrxStyles, TCollection)
 public:
  explicit TfrxStyles(TfrxReport* AReport = nullptr);
  TfrxStyleItem* Add();
  TfrxStyleItem* Items(Integer Index) const { return static_cast<TfrxStyleItem*>(TCollection::Items(Index)); }
  // The style of that name ignoring case; nil when none.
  TfrxStyleItem* Find(const String& Name) const;
  // Clears List and adds the style names in order.
  void GetList(TStrings* List) const;
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TfrxReport* Report() const { return FReport; }
  // Every text object of the report whose style this collection has takes it again; one
  // whose style it lacks gets an empty style. Nothing without a report.
  void Apply();
  // Style files (".fs3"): root "style" with "Name" and one "item" per style. Malformed XML
  // raises the XML reader's error; another root loads an empty collection; a bad attribute
  // adds a line to Errors and reading goes on. Loading ends with Apply.
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream);
  void LoadFromXMLItem(TfrxXMLItem* Item, bool OldXMLFormat);
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;
  void SaveToXMLItem(TfrxXMLItem* Item) const;
  // Error lines of the last load.
  TStringList* Errors() const { return FErrors.get(); }

 private:
  String FName;
  TfrxReport* FReport;
  std::unique_ptr<TStringList> FErrors = std::make_unique<TStringList>();
};

// Style collections combined in one file (root "stylesheet", one "style" per collection).
class TfrxStyleSheet : public TObject {
  FENWIC_CLASS(TfrxStyleSheet, TObject)
 public:
  TfrxStyleSheet();
  ~TfrxStyleSheet() override;
  void Clear();
  // Frees the collection at Index (EListError outside the list).
  void Delete(Integer Index);
  // A new collection without report, appended.
  TfrxStyles* Add();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxStyles* Items(Integer Index) const;
  // By name ignoring case; nil / -1 when none.
  TfrxStyles* Find(const String& Name) const;
  Integer IndexOf(const String& Name) const;
  // Clears List and adds the collections' names in order.
  void GetList(TStrings* List) const;
  void LoadFromFile(const String& FileName);
  // Empties the sheet; only a root "stylesheet" adds collections (one per "style" child).
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;
  // Error lines of the last load.
  TStringList* Errors() const { return FErrors.get(); }

 private:
  std::vector<std::unique_ptr<TfrxStyles>> FItems;
  std::unique_ptr<TStringList> FErrors = std::make_unique<TStringList>();
};
