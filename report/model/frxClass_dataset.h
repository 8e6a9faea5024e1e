#pragma once
// Datasets: the dataset interface, the event-driven and database-backed datasets, the
// database bases and the process-wide dataset list (frxClass_dataset.cpp).
#include "report/model/frxClass_dialog.h"

// ---------------------------------------------------------------------------------------
// Datasets

class TfrxDataSet : public TfrxDialogComponent {
  FENWIC_CLASS(TfrxDataSet, TfrxDialogComponent)
 public:
  // Joins the process-wide list under its lock.
  explicit TfrxDataSet(TComponent* AOwner);
  // Leaves the process-wide list under its lock before anything else is freed.
  ~TfrxDataSet() override;

  virtual String GetDisplayText(const String& Index);
  virtual Integer GetDisplayWidth(const String& Index);
  virtual TfrxFieldType GetFieldType(const String& Index);
  virtual Variant GetValue(const String& Index);
  // Blank (after trimming) raises "Invalid property value" ("prInvProp").
  virtual void SetUserName(const String& Value);
  virtual void Initialize() {}
  virtual void Finalize() {}
  virtual void Open();
  virtual void Close();
  virtual void First();
  virtual void Next();
  virtual void Prior();
  virtual bool Eof();
  virtual Integer FieldsCount();
  virtual bool IsBlobField(const String& fName);
  virtual Integer RecordCount();
  virtual void AssignBlobTo(const String& fName, TObject* Obj) {}
  virtual void GetFieldList(TStrings* List);
  void SetName(const String& NewName) override;
  bool HasField(const String& fName);
  // Asks the host to run the dataset's query again (OnRefresh), so that the next run of the
  // report reads the rows as they are now; without a handler the rows stay as they were.
  void Refresh() { CallEvent(OnRefresh, this); }

  bool CloseDataSource() const { return FCloseDataSource; }
  void SetCloseDataSource(bool V) { FCloseDataSource = V; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V) { FEnabled = V; }
  bool OpenDataSource() const { return FOpenDataSource; }
  void SetOpenDataSource(bool V) { FOpenDataSource = V; }
  TfrxRangeBegin RangeBegin() const { return FRangeBegin; }
  void SetRangeBegin(TfrxRangeBegin V) { FRangeBegin = V; }
  TfrxRangeEnd RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(TfrxRangeEnd V) { FRangeEnd = V; }
  Integer RangeEndCount() const { return FRangeEndCount; }
  void SetRangeEndCount(Integer V) { FRangeEndCount = V; }
  TfrxReport* ReportRef() const { return FReportRef; }
  void SetReportRef(TfrxReport* V) { FReportRef = V; }
  const String& UserName() const { return FUserName; }
  Integer RecNo() const { return FRecNo; }

  TfrxCheckEOFEvent OnCheckEOF;
  TNotifyEvent OnFirst, OnNext, OnPrior, OnOpen, OnClose, OnRefresh;

 protected:
  bool FCloseDataSource = false;
  bool FEnabled = true;
  bool FEof = false;
  bool FOpenDataSource = true;
  TfrxRangeBegin FRangeBegin = rbFirst;
  TfrxRangeEnd FRangeEnd = reLast;
  Integer FRangeEndCount = 0;
  TfrxReport* FReportRef = nullptr;
  String FUserName;
  bool FInitialized = false;
  Integer FRecNo = 0;

 private:
  bool FInGlobalList = false;
};

// A dataset driven entirely by its events.
class TfrxUserDataSet : public TfrxDataSet {
  FENWIC_CLASS(TfrxUserDataSet, TfrxDataSet)
 public:
  explicit TfrxUserDataSet(TComponent* AOwner);
  ~TfrxUserDataSet() override;
  void GetFieldList(TStrings* List) override;
  Integer FieldsCount() override;
  Variant GetValue(const String& Index) override;
  String GetDisplayText(const String& Index) override;
  TStrings* Fields() const { return FFields.get(); }
  void SetFields(TStrings* Value) { FFields->Assign(Value); }

  TfrxGetValueEvent OnGetValue;
  TfrxNewGetValueEvent OnNewGetValue;

 protected:
  std::unique_ptr<TStringList> FFields;
};

// The base of adapters over database result sets, with field aliases ("field=alias" lines).
class TfrxCustomDBDataSet : public TfrxDataSet {
  FENWIC_CLASS(TfrxCustomDBDataSet, TfrxDataSet)
 public:
  explicit TfrxCustomDBDataSet(TComponent* AOwner);
  ~TfrxCustomDBDataSet() override;
  // The field name of the first line whose alias equals fName (ignoring case), else fName.
  String ConvertAlias(const String& fName);
  // The alias of the first line whose field name equals fName (ignoring case), else fName.
  String GetAlias(const String& fName);
  Integer FieldsCount() override;
  TStrings* FieldAliases() const { return FAliases.get(); }
  void SetFieldAliases(TStrings* Value) { FAliases->Assign(Value); }

 protected:
  std::unique_ptr<TStringList> FAliases;
  std::unique_ptr<TStringList> FFields;  // alias -> field object, for descendants
};

// The base of database component classes (none in this system).
class TfrxDBComponents : public TComponent {
  FENWIC_CLASS(TfrxDBComponents, TComponent)
 public:
  explicit TfrxDBComponents(TComponent* AOwner) : TComponent(AOwner) {}
  virtual String GetDescription() const { return String(); }
};

// The base of database connections (none in this system).
class TfrxCustomDatabase : public TfrxDialogComponent {
  FENWIC_CLASS(TfrxCustomDatabase, TfrxDialogComponent)
 public:
  explicit TfrxCustomDatabase(TComponent* AOwner) : TfrxDialogComponent(AOwner) {}
  virtual void SetConnected(bool Value) {}
  virtual void SetDatabaseName(const String& Value) {}
  virtual void SetLoginPrompt(bool Value) {}
  virtual void SetParams(TStrings* Value) {}
  virtual bool GetConnected() { return false; }
  virtual String GetDatabaseName() { return String(); }
  virtual bool GetLoginPrompt() { return false; }
  virtual TStrings* GetParams() { return nullptr; }
  virtual String ToString() { return String(); }
  virtual void FromString(const String& Connection) {}
  virtual void SetLogin(const String& Login, const String& Password) {}
};

// The process-wide list of every dataset object, guarded by its own recursive lock.
class TfrxGlobalDataSetList : public TList {
  FENWIC_CLASS(TfrxGlobalDataSetList, TList)
 public:
  TfrxGlobalDataSetList();
  ~TfrxGlobalDataSetList() override;
  // Enter and leave the lock; nothing once the lock is gone.
  void Lock();
  void Unlock();
  std::unique_ptr<std::recursive_mutex> FCriticalSection;
};

// Nil for an empty Name; Default without Component; else the first dataset of the list whose
// UserName equals Name ignoring case, skipping (when Component is a report) datasets owned by
// another report; Default when none qualifies.
TfrxDataSet* FindGlobalDataSet(TfrxDataSet* Default, const String& Name, TComponent* Component);
// Clears List and adds user name and object of every enabled dataset with a user name.
void ListGlobalDataSets(TStrings* List);
