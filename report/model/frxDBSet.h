#pragma once
// The report dataset over a data-access dataset (TDataSet, given directly or through a
// TDataSource): opens it on demand, walks its records within a range, exposes its fields by
// name or alias (values, display texts, widths, kinds, BLOB contents) and returns it to its
// starting record when the report is done.
#include <unordered_map>
#include <vector>

#include "platform/data/DB.h"
#include "report/model/frxClass.h"

class TfrxDBDataset : public TfrxCustomDBDataSet {
  FENWIC_CLASS(TfrxDBDataset, TfrxCustomDBDataSet)
 public:
  explicit TfrxDBDataset(TComponent* AOwner);
  // Puts the data-access dataset's own handlers back when the report still holds them.
  ~TfrxDBDataset() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // A non-nil dataset clears DataSource (and the other way round).
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  // DataSet, else the data source's dataset, else nil.
  TDataSet* GetDataSet() const;
  bool BCDToCurrency() const { return FBCDToCurrency; }
  void SetBCDToCurrency(bool Value) { FBCDToCurrency = Value; }
  // The binding is stored only for a component outside a report.
  bool IsDataSetStored() const;

  // Hooks the dataset's after-open and before-close handlers; "dbNotConn" without a dataset.
  void Initialize() override;
  // Back to the bookmarked record, optional close, handlers restored.
  void Finalize() override;
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() override;
  Integer RecordCount() override;
  void GetFieldList(TStrings* List) override;
  String GetDisplayText(const String& Index) override;
  Variant GetValue(const String& Index) override;
  // The value of the field Index in the current record as stored (the field's type, the
  // kind of value and its bytes) in Key, and true: two records with the same Key give the
  // same GetValue. False for Null and BLOB values, a dataset not open or a field not listed
  // (Key is then undefined).
  bool StoredValueKey(const String& Index, std::string& Key);
  // Whether the value of the field Index in the current record is the one StoredValueKey put
  // in Key (false also where StoredValueKey is false), compared in place.
  bool HasStoredValueKey(const String& Index, const std::string& Key);
  Integer GetDisplayWidth(const String& Index) override;
  TfrxFieldType GetFieldType(const String& Index) override;
  bool IsBlobField(const String& fName) override;
  // Into a TfrxWideStrings (as lines) or a stream (its position set to 0 afterwards).
  void AssignBlobTo(const String& fName, TObject* Obj) override;

 private:
  void EnsureOpen() {
    if (!FInitialized) Open();
  }
  void UpdateFDS() { FDS = GetDataSet(); }
  // FFields from GetFieldList, each entry holding its field (or nil).
  void RebuildFields();
  void HookHandlers();
  void UnhookHandlers();
  void DoAfterOpen(TDataSet* DataSet);
  void DoBeforeClose(TDataSet* DataSet);
  // The before-close work shared with Close: the bookmark released, reopen on next access.
  void BeforeCloseWork();
  // Adds "<current object>: <Text>" to the error list of the report running the dataset.
  void AddError(const String& Text);
  String NotFoundText(const String& Index) const;
  // The parts of StoredValueKey: the head (field type, value kind, BCDToCurrency) and the
  // value's bytes (those of Number for numbers).
  bool StoredValueParts(const String& Index, char (&Head)[3], std::string_view& Bytes, char (&Number)[8]);
  // The field of a name of the field list; nil when the list lacks it or it has no field.
  TField* ListedField(const String& Index, bool& Listed) const;

  TDataSet* FDataSet = nullptr;
  TDataSource* FDataSource = nullptr;
  TDataSet* FDS = nullptr;
  TBookmark FBookmark;
  bool FDBEof = false;  // the reCurrent end has been reached
  bool FBCDToCurrency = false;
  bool FHooked = false;
  bool FOpening = false;  // Open is opening the dataset itself
  TDataSet* FHookedDS = nullptr;
  TDataSetNotifyEvent FSaveOpenEvent, FSaveCloseEvent;
  // Names of the field list as callers spelled them, with their fields: a report asks for the
  // same few names for every record, so the sorted list's case-blind search runs once per
  // spelling and opening. The first few spellings are kept in a short list compared in order
  // (cheaper than hashing names of a few characters); later ones go to the map. The search
  // starts at the entry found last: a band reads its fields in the same order for every
  // record and often asks twice for one field (value, then display text).
  static constexpr size_t kShortLookup = 16;
  mutable std::vector<std::pair<String, TField*>> FShortLookup;
  mutable size_t FShortLast = 0;
  mutable std::unordered_map<String, TField*> FLookup;
};

// Text of BLOB bytes: UTF-8 when the bytes are valid UTF-8 (SQLite keeps text so), else the
// system ANSI code page.
String frxBlobBytesToText(std::string_view Bytes);
