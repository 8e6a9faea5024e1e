// The dataset interface, the event-driven and database dataset bases, and the process-wide
// dataset list with its lock.
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

// Gives report datasets their common behaviour: a record cursor with an optional record count,
// user names, field lists and values. Each dataset adds itself to the process-wide list while
// being constructed, if that list exists, and leaves it in its destructor; look-ups by user name
// walk the list under its recursive lock. The cursor starts with First, moves with Next and is
// tested with Eof, and event handlers supply the data or react to the moves. A report's own
// collection links its entries to datasets and can keep a bare name while no dataset is linked.
FENWIC_IMPLEMENT_CLASS(TfrxGlobalDataSetList, TList)
FENWIC_PUBLISHED(TfrxDataSetItem, TCollectionItem) {
  P.Prop(u"DataSet", &TfrxDataSetItem::DataSet, &TfrxDataSetItem::SetDataSet);
  P.Prop(u"DataSetName", &TfrxDataSetItem::DataSetName, &TfrxDataSetItem::SetDataSetName);
}
FENWIC_IMPLEMENT_CLASS(TfrxReportDataSets, TCollection)

FENWIC_PUBLISHED(TfrxDataSet, TfrxDialogComponent) {
  P.Prop(u"Enabled", &TfrxDataSet::Enabled, &TfrxDataSet::SetEnabled).Default(true);
  P.Prop(u"RangeBegin", &TfrxDataSet::RangeBegin, &TfrxDataSet::SetRangeBegin).Default(rbFirst);
  P.Prop(u"RangeEnd", &TfrxDataSet::RangeEnd, &TfrxDataSet::SetRangeEnd).Default(reLast);
  P.Prop(u"RangeEndCount", &TfrxDataSet::RangeEndCount, &TfrxDataSet::SetRangeEndCount).Default(0);
  P.Prop(u"UserName", &TfrxDataSet::UserName, &TfrxDataSet::SetUserName);
  P.Field(u"OnCheckEOF", &TfrxDataSet::OnCheckEOF);
  P.Field(u"OnFirst", &TfrxDataSet::OnFirst);
  P.Field(u"OnNext", &TfrxDataSet::OnNext);
  P.Field(u"OnPrior", &TfrxDataSet::OnPrior);
}

FENWIC_PUBLISHED(TfrxUserDataSet, TfrxDataSet) {
  // The getter is wrapped to publish the list as its base type TStrings.
  P.Prop(u"Fields", [](const TfrxUserDataSet* d) { return static_cast<TStrings*>(d->Fields()); },
         &TfrxUserDataSet::SetFields);
  P.Field(u"OnGetValue", &TfrxUserDataSet::OnGetValue);
  P.Field(u"OnNewGetValue", &TfrxUserDataSet::OnNewGetValue);
}

FENWIC_PUBLISHED(TfrxCustomDBDataSet, TfrxDataSet) {
  // Opening and closing, with their events, are members of TfrxDataSet but are published only from
  // this class down, so a TfrxUserDataSet has them in code and not among its published properties.
  P.Prop(u"CloseDataSource", &TfrxDataSet::CloseDataSource, &TfrxDataSet::SetCloseDataSource);
  P.Prop(u"FieldAliases", [](const TfrxCustomDBDataSet* d) { return static_cast<TStrings*>(d->FieldAliases()); },
         &TfrxCustomDBDataSet::SetFieldAliases);
  P.Prop(u"OpenDataSource", &TfrxDataSet::OpenDataSource, &TfrxDataSet::SetOpenDataSource).Default(true);
  P.Field(u"OnClose", &TfrxDataSet::OnClose);
  P.Field(u"OnOpen", &TfrxDataSet::OnOpen);
}

// ---------------------------------------------------------------------------------------
// The process-wide list

TfrxGlobalDataSetList::TfrxGlobalDataSetList() { FCriticalSection = std::make_unique<std::recursive_mutex>(); }

TfrxGlobalDataSetList::~TfrxGlobalDataSetList() { FCriticalSection.reset(); }

void TfrxGlobalDataSetList::Lock() {
  if (FCriticalSection) FCriticalSection->lock();
}

void TfrxGlobalDataSetList::Unlock() {
  if (FCriticalSection) FCriticalSection->unlock();
}

namespace {
// Holds the dataset list's lock for a scope (nothing when the list is gone).
struct TListLock {
  // Kept so that the destructor unlocks the very list that was locked, whatever the global pointer
  // holds by then. The mutex is recursive, so a thread already holding the lock may take it again.
  TfrxGlobalDataSetList* List;
  explicit TListLock(TfrxGlobalDataSetList* l) : List(l) {
    if (List) List->Lock();
  }
  ~TListLock() {
    if (List) List->Unlock();
  }
};
}  // namespace

// An empty name gives nullptr, not Default; Default is the answer only when there is no component,
// no list or no match. Names compare without regard to case, and the first match in list order
// wins.
TfrxDataSet* FindGlobalDataSet(TfrxDataSet* Default, const String& Name, TComponent* Component) {
  if (Name.empty()) return nullptr;
  if (!Component || !frxGlobalDataSets) return Default;
  TListLock lock(frxGlobalDataSets);
  const bool isReport = Component->Is<TfrxReport>();
  for (Integer i = 0; i < frxGlobalDataSets->Count(); ++i) {
    auto* ds = static_cast<TfrxDataSet*>(frxGlobalDataSets->Items(i));
    if (!AnsiSameText(ds->UserName(), Name)) continue;
    // A report skips datasets owned by another report, so two open reports can each own a "Orders"
    // without mixing them up. Datasets owned by anything else, or by nobody, stay visible to it.
    if (isReport && ds->Owner() && ds->Owner()->Is<TfrxReport>() && ds->Owner() != Component) continue;
    return ds;
  }
  return Default;
}

// The list is emptied first, so without a global list the result is empty. Each name carries its
// dataset as the attached object.
void ListGlobalDataSets(TStrings* List) {
  List->Clear();
  if (!frxGlobalDataSets) return;
  TListLock lock(frxGlobalDataSets);
  for (Integer i = 0; i < frxGlobalDataSets->Count(); ++i) {
    auto* ds = static_cast<TfrxDataSet*>(frxGlobalDataSets->Items(i));
    if (!ds->UserName().empty() && ds->Enabled()) List->AddObject(ds->UserName(), ds);
  }
}

// ---------------------------------------------------------------------------------------
// TfrxDataSet

TfrxDataSet::TfrxDataSet(TComponent* AOwner) : TfrxDialogComponent(AOwner) {
  if (frxGlobalDataSets) {
    TListLock lock(frxGlobalDataSets);
    frxGlobalDataSets->Add(this);
    // Stays false when there was no list to join, and the destructor then leaves the list alone.
    FInGlobalList = true;
  }
}

TfrxDataSet::~TfrxDataSet() {
  // The list must never hand out a dataset whose memory is going.
  if (FInGlobalList && frxGlobalDataSets) {
    TListLock lock(frxGlobalDataSets);
    frxGlobalDataSets->Remove(this);
  }
  FInGlobalList = false;
}

// Forgets the list membership of every dataset (the list is freed at shut-down).
void frxForgetGlobalDataSets() {
  if (!frxGlobalDataSets) return;
  for (Integer i = 0; i < frxGlobalDataSets->Count(); ++i)
    static_cast<TfrxDataSet*>(frxGlobalDataSets->Items(i))->SetReportRef(nullptr);
}

// The defaults down to GetFieldList describe a dataset without fields; descendants replace those
// they can answer.
String TfrxDataSet::GetDisplayText(const String&) { return String(); }
Integer TfrxDataSet::GetDisplayWidth(const String&) { return 10; }
TfrxFieldType TfrxDataSet::GetFieldType(const String&) { return fftNumeric; }
Variant TfrxDataSet::GetValue(const String&) { return Variant::Null(); }
Integer TfrxDataSet::FieldsCount() { return 0; }
bool TfrxDataSet::IsBlobField(const String&) { return false; }
void TfrxDataSet::GetFieldList(TStrings* List) { List->Clear(); }

void TfrxDataSet::SetUserName(const String& Value) {
  // Trim serves the test only: a blank name raises and leaves the old one, while " Orders" is
  // stored with its space.
  if (Trim(Value).empty()) throw Exception(GetResourceTable()->Get(u"prInvProp"));
  FUserName = Value;
}

void TfrxDataSet::SetName(const String& NewName) {
  TfrxDialogComponent::SetName(NewName);
  // Only the first name becomes the user name. Naming a dataset "Customers" and later "Clients"
  // leaves the user name "Customers", so look-ups by it still work.
  if (!NewName.empty() && FUserName.empty()) SetUserName(NewName);
}

void TfrxDataSet::Open() { CallEvent(OnOpen, this); }
void TfrxDataSet::Close() { CallEvent(OnClose, this); }

void TfrxDataSet::First() {
  // The cursor is reset before the event, so a handler already sees record 0.
  FRecNo = 0;
  FEof = false;
  CallEvent(OnFirst, this);
}

void TfrxDataSet::Next() {
  FEof = false;
  ++FRecNo;
  // With a count of 3 the records are 0, 1 and 2. Next on record 2 reaches 3, steps back to 2 and
  // sets FEof, and OnNext isn't called. As the number is back in range, FEof is what tells Eof
  // that the end was reached.
  if (FRangeEnd == reCount && FRecNo >= FRangeEndCount) {
    FRecNo = FRangeEndCount - 1;
    FEof = true;
    return;
  }
  CallEvent(OnNext, this);
}

void TfrxDataSet::Prior() {
  --FRecNo;
  CallEvent(OnPrior, this);
}

bool TfrxDataSet::Eof() {
  // The count decides only for reCount; with another range end the answer starts as false and
  // OnCheckEOF is where the end is reported.
  bool result = FRangeEnd == reCount && (FRecNo >= FRangeEndCount || FEof);
  CallEvent(OnCheckEOF, this, result);
  return result;
}

Integer TfrxDataSet::RecordCount() {
  // Known only when a fixed count runs from the first record; 0 otherwise, which doesn't mean
  // there are no records.
  return FRangeBegin == rbFirst && FRangeEnd == reCount ? FRangeEndCount : 0;
}

bool TfrxDataSet::HasField(const String& fName) {
  // Builds the field list anew on each call, so avoid calling it per record.
  TStringList list;
  GetFieldList(&list);
  for (Integer i = 0; i < list.Count(); ++i)
    if (AnsiSameText(list[i], fName)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// TfrxUserDataSet

TfrxUserDataSet::TfrxUserDataSet(TComponent* AOwner) : TfrxDataSet(AOwner) {
  FFields = std::make_unique<TStringList>();
}

TfrxUserDataSet::~TfrxUserDataSet() = default;

void TfrxUserDataSet::GetFieldList(TStrings* List) {
  List->Clear();
  List->AddStrings(FFields.get());
}

Integer TfrxUserDataSet::FieldsCount() { return FFields->Count(); }

Variant TfrxUserDataSet::GetValue(const String& Index) {
  Variant v = Variant::Null();
  if (OnGetValue) OnGetValue(Index, v);
  // Both handlers share v: the newer one runs second, sees what the first left and has the last
  // word.
  if (OnNewGetValue) OnNewGetValue(this, Index, v);
  return v;
}

String TfrxUserDataSet::GetDisplayText(const String& Index) {
  String s;
  if (OnGetValue) {
    Variant v = Variant::Null();
    OnGetValue(Index, v);
    s = VarToStr(v);
  }
  if (OnNewGetValue) {
    // Unlike in GetValue, this handler starts from a Null of its own, so when both are set the
    // text comes from it alone.
    Variant v = Variant::Null();
    OnNewGetValue(this, Index, v);
    s = VarToStr(v);
  }
  return s;
}

// ---------------------------------------------------------------------------------------
// TfrxCustomDBDataSet

TfrxCustomDBDataSet::TfrxCustomDBDataSet(TComponent* AOwner) : TfrxDataSet(AOwner) {
  FAliases = std::make_unique<TStringList>();
  FFields = std::make_unique<TStringList>();
  // Sorting must be on for dupIgnore to work: a field name added twice is then dropped silently.
  FFields->SetSorted(true);
  FFields->SetDuplicates(dupIgnore);
}

TfrxCustomDBDataSet::~TfrxCustomDBDataSet() = default;

// Turns an alias back into its field name. With the line "CustNo=Customer number", p is 7, so
// "customer number" matches the text from position 8 and the first 6 characters, "CustNo", are
// returned. A name without a match comes back unchanged.
String TfrxCustomDBDataSet::ConvertAlias(const String& fName) {
  for (Integer i = 0; i < FAliases->Count(); ++i) {
    const String line = FAliases->Strings(i);
    const Integer p = Pos(u'=', line);
    if (p == 0) continue;  // a line without "=" maps nothing
    if (AnsiSameText(Copy(line, p + 1), fName)) return Copy(line, 1, p - 1);
  }
  return fName;
}

// The reverse of ConvertAlias: "CustNo" gives "Customer number". The split is at the first "=", so
// an alias may itself contain one, a field name may not.
String TfrxCustomDBDataSet::GetAlias(const String& fName) {
  for (Integer i = 0; i < FAliases->Count(); ++i) {
    const String line = FAliases->Strings(i);
    const Integer p = Pos(u'=', line);
    if (p == 0) continue;
    if (AnsiSameText(Copy(line, 1, p - 1), fName)) return Copy(line, p + 1);
  }
  return fName;
}

Integer TfrxCustomDBDataSet::FieldsCount() {
  TStringList list;
  GetFieldList(&list);
  return list.Count();
}

// ---------------------------------------------------------------------------------------
// The report's dataset list (completed with the template format)

void TfrxDataSetItem::SetDataSet(TfrxDataSet* Value) {
  FDataSet = Value;
  FDataSetName = Value ? Value->UserName() : String();
}

// A linked dataset's current name wins, so renaming the dataset shows here at once; the stored
// text serves only while there is no link.
String TfrxDataSetItem::DataSetName() const { return FDataSet ? FDataSet->UserName() : FDataSetName; }

void TfrxDataSetItem::SetDataSetName(const String& Value) {
  // Stored before the look-up, so a name that finds no dataset is still kept and read back.
  FDataSetName = Value;
  auto* list = static_cast<TfrxReportDataSets*>(Collection());
  // An item outside a collection, or one whose collection has no report, can't resolve names and
  // ends up unlinked.
  TfrxReport* r = list ? list->Report() : nullptr;
  FDataSet = Value.empty() || !r ? nullptr : r->FindDataSet(FDataSet, Value);
}

TfrxReportDataSets::TfrxReportDataSets(TfrxReport* AReport)
    : TCollection(TfrxDataSetItem::StaticClass(), AReport), FReport(AReport) {}

void TfrxReportDataSets::Add(TfrxDataSet* ds) {
  // Duplicates aren't checked: adding a dataset twice makes two entries, and Find returns the
  // first.
  static_cast<TfrxDataSetItem*>(TCollection::Add())->SetDataSet(ds);
  // The report forgets the entry when the dataset is freed.
  if (ds && FReport) ds->FreeNotification(FReport);
}

TfrxDataSetItem* TfrxReportDataSets::Find(TfrxDataSet* ds) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->DataSet() == ds) return Items(i);
  return nullptr;
}

// Only linked entries can match; one that merely stores a name is passed over.
TfrxDataSetItem* TfrxReportDataSets::Find(const String& Name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->DataSet() && SameText(Items(i)->DataSet()->UserName(), Name)) return Items(i);
  return nullptr;
}
