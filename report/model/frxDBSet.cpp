// The report dataset over a data-access dataset.
#include "report/model/frxDBSet.h"

#include <cstring>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUnicodeUtils.h"

// Feeds report bands with records and values from a data-access dataset, given directly or through
// a data source. A run calls Initialize, which hooks the dataset's open and close events, then
// Open, then First, Next and Eof, and at last Finalize, which restores the position and unhooks.
// RebuildFields ties the list of visible names to field objects, and the value readers look names
// up there through ListedField and its caches. The bookmark taken in Open serves both the ranges
// bound to the current record and the return to that record afterwards.
FENWIC_PUBLISHED(TfrxDBDataset, TfrxCustomDBDataSet) {
  P.Prop(u"BCDToCurrency", &TfrxDBDataset::BCDToCurrency, &TfrxDBDataset::SetBCDToCurrency).Default(false);
  P.Prop(u"DataSet", &TfrxDBDataset::DataSet, &TfrxDBDataset::SetDataSet).Stored(&TfrxDBDataset::IsDataSetStored);
  P.Prop(u"DataSource", &TfrxDBDataset::DataSource, &TfrxDBDataset::SetDataSource)
      .Stored(&TfrxDBDataset::IsDataSetStored);
}

namespace {
// Decodes each sequence to its code point rather than testing bit patterns alone, so that bad
// values can be refused as well. C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes; C0 80 has the
// right pattern but gives 0, below the two-byte minimum 0x80, and fails. Empty input is valid.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Written as a subtraction so that a sequence cut off at the end is refused before its missing
    // bytes are read; i < n keeps n - i from wrapping.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

bool IsStringKind(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftFixedWideChar || t == ftMemo || t == ftWideMemo;
}
}  // namespace

namespace {

bool IsAsciiBytes(std::string_view Bytes) {
  for (const char c : Bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Out must have room for Bytes.size() characters; no terminator is written. One byte becomes one
// character, which is right only after IsAsciiBytes has agreed.
void WidenAscii(std::string_view Bytes, char16_t* Out) {
  for (size_t i = 0; i < Bytes.size(); ++i) Out[i] = static_cast<unsigned char>(Bytes[i]);
}

// UTF-8 is tried first because text in a single-byte code page seldom forms valid sequences by
// chance: a lone E9 followed by a plain letter fails the check and is read through the ANSI code
// page.
String NonAsciiBlobText(std::string_view Bytes) {
  return IsValidUtf8(Bytes) ? Utf8ToString(Bytes) : AnsiToString(Bytes, CP_ACP);
}

// frxBlobBytesToText as a Variant: plain ASCII widened straight into the value.
Variant BlobTextVariant(std::string_view Bytes) {
  if (!IsAsciiBytes(Bytes)) return Variant(NonAsciiBlobText(Bytes));
  char16_t* out;
  // The value owns the buffer and out points into it, so the text is written in place with no
  // temporary String.
  Variant v = Variant::NewString(Bytes.size(), out);
  WidenAscii(Bytes, out);
  return v;
}

}  // namespace

String frxBlobBytesToText(std::string_view Bytes) {
  // Plain ASCII reads the same either way: widened directly.
  if (!IsAsciiBytes(Bytes)) return NonAsciiBlobText(Bytes);
  String text(Bytes.size(), u'\0');
  WidenAscii(Bytes, text.data());
  return text;
}

TfrxDBDataset::TfrxDBDataset(TComponent* AOwner) : TfrxCustomDBDataSet(AOwner) {}

// The installed handlers capture this, so they must leave the dataset before the object dies.
TfrxDBDataset::~TfrxDBDataset() { UnhookHandlers(); }

void TfrxDBDataset::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxCustomDBDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Cleared before the setters below run, so that no later UnhookHandlers writes handlers into a
  // destroyed dataset.
  if (AComponent == FHookedDS) {
    // The dataset is going: its handlers go with it.
    FHookedDS = nullptr;
    FHooked = false;
    FSaveOpenEvent = nullptr;
    FSaveCloseEvent = nullptr;
  }
  if (AComponent == FDataSet) SetDataSet(nullptr);
  if (AComponent == FDataSource) SetDataSource(nullptr);
  if (AComponent == FDS) FDS = nullptr;
}

// DataSet and DataSource exclude each other: a non-null value here drops the data source, while
// null leaves it alone. The hooked dataset keeps its free notification even when replaced, since
// its handlers are still installed and its destruction must still be noticed.
void TfrxDBDataset::SetDataSet(TDataSet* Value) {
  if (FDataSet && FDataSet != Value && FDataSet != FHookedDS) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (FDataSource) {
      FDataSource->RemoveFreeNotification(this);
      FDataSource = nullptr;
    }
  }
  UpdateFDS();
}

// The mirror of SetDataSet: a non-null source drops the direct dataset, sparing the notification
// of one that is still hooked.
void TfrxDBDataset::SetDataSource(TDataSource* Value) {
  if (FDataSource && FDataSource != Value) FDataSource->RemoveFreeNotification(this);
  FDataSource = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (FDataSet) {
      if (FDataSet != FHookedDS) FDataSet->RemoveFreeNotification(this);
      FDataSet = nullptr;
    }
  }
  UpdateFDS();
}

TDataSet* TfrxDBDataset::GetDataSet() const {
  if (FDataSet) return FDataSet;
  if (FDataSource) return FDataSource->DataSet();
  return nullptr;
}

// Written out only when the component stands outside a report.
bool TfrxDBDataset::IsDataSetStored() const { return Report() == nullptr; }

// ---------------------------------------------------------------------------------------
// Handlers of the data-access dataset

void TfrxDBDataset::HookHandlers() {
  // Must come before the saving below. Hooking the same dataset twice would otherwise save this
  // object's own handler as the original, and DoAfterOpen would then call itself without end.
  UnhookHandlers();
  FHookedDS = FDS;
  FHookedDS->FreeNotification(this);
  FSaveOpenEvent = FHookedDS->AfterOpen;
  FSaveCloseEvent = FHookedDS->BeforeClose;
  FHookedDS->AfterOpen = [this](TDataSet* ds) { DoAfterOpen(ds); };
  FHookedDS->BeforeClose = [this](TDataSet* ds) { DoBeforeClose(ds); };
  FHooked = true;
}

void TfrxDBDataset::UnhookHandlers() {
  // Handlers go back to FHookedDS, not FDS, because FDS may have changed since hooking. Calling
  // this with nothing hooked does no harm.
  if (FHooked && FHookedDS) {
    FHookedDS->AfterOpen = FSaveOpenEvent;
    FHookedDS->BeforeClose = FSaveCloseEvent;
  }
  FHooked = false;
  FHookedDS = nullptr;
  FSaveOpenEvent = nullptr;
  FSaveCloseEvent = nullptr;
}

void TfrxDBDataset::DoAfterOpen(TDataSet* ds) {
  RebuildFields();
  // Opened by someone else: the dataset's own handler runs as well.
  if (!FOpening && FSaveOpenEvent) FSaveOpenEvent(ds);
}

// The dataset's own handler runs first, while the bookmark and the opened state still stand.
void TfrxDBDataset::DoBeforeClose(TDataSet* ds) {
  if (FSaveCloseEvent) FSaveCloseEvent(ds);
  BeforeCloseWork();
}

// Clearing FInitialized lets the next Open do its work again; the bookmark goes because it belongs
// to the result set being closed.
void TfrxDBDataset::BeforeCloseWork() {
  FBookmark.clear();
  FInitialized = false;
}

// ---------------------------------------------------------------------------------------
// Run

void TfrxDBDataset::Initialize() {
  // The source may have changed its dataset since it was assigned, so FDS is refreshed before the
  // check; HookHandlers uses it without a null test.
  UpdateFDS();
  if (!FDS) throw Exception(Format(GetResourceTable()->Get(u"dbNotConn"), {Name()}));
  HookHandlers();
  FDBEof = false;
  FInitialized = false;
}

// The order matters: the position is restored before Close, which clears the bookmark, and the
// handlers stay until the closing is done so that the dataset's own BeforeClose still runs through
// them.
void TfrxDBDataset::Finalize() {
  if (FDS && !FBookmark.empty()) {
    // A bookmark whose record is gone is released and the run ends all the same.
    try {
      if (FDS->Active()) FDS->GotoBookmark(FBookmark);
    } catch (const Exception&) {
    }
    FBookmark.clear();
  }
  if (FDS && FCloseDataSource) Close();
  UnhookHandlers();
  FInitialized = false;
}

// Repeated calls return at once until a close or a new run clears FInitialized. A dataset that is
// already active is used as it stands.
void TfrxDBDataset::Open() {
  if (FInitialized) return;
  FInitialized = true;
  if (!FDS) UpdateFDS();
  if (FDS && FOpenDataSource && !FDS->Active()) {
    // Tells DoAfterOpen that the report does the opening, so the dataset's own AfterOpen is not
    // run. The flag is reset on failure too, or later openings by others would be mistaken for
    // this one.
    FOpening = true;
    try {
      FDS->Open();
    } catch (...) {
      FOpening = false;
      throw;
    }
    FOpening = false;
  }
  // Needed although DoAfterOpen does the same, because a dataset that was open beforehand raises
  // no event here.
  RebuildFields();
  // The record current at opening is remembered only when a range starts or ends at it; an empty
  // bookmark means no such bound.
  if (FDS && FDS->Active() && (FRangeBegin == rbCurrent || FRangeEnd == reCurrent))
    FBookmark = FDS->GetBookmark();
  else
    FBookmark.clear();
  TfrxCustomDBDataSet::Open();
}

void TfrxDBDataset::Close() {
  TfrxCustomDBDataSet::Close();
  // Done directly as well as through the BeforeClose handler, so the state is reset even when no
  // handler is hooked or there is no dataset.
  BeforeCloseWork();
  if (FDS) FDS->Close();
}

void TfrxDBDataset::RebuildFields() {
  // Both caches hold field pointers, so they are emptied before the list is bound anew. Resetting
  // FShortLast keeps it a valid starting index for ListedField.
  FShortLookup.clear();
  FShortLast = 0;
  FLookup.clear();
  GetFieldList(FFields.get());
  for (Integer i = 0; i < FFields->Count(); ++i) {
    // A listed name with no matching field is stored with a null pointer; the readers then treat
    // it as not found.
    TField* f = FDS ? FDS->FindField(ConvertAlias(FFields->Strings(i))) : nullptr;
    FFields->SetObjects(i, f);
  }
}

void TfrxDBDataset::First() {
  EnsureOpen();
  if (FDS && FDS->Active()) {
    // With a range that begins at the current record, the start is the bookmarked record, not the
    // dataset's first.
    if (FRangeBegin == rbCurrent && !FBookmark.empty())
      FDS->GotoBookmark(FBookmark);
    else
      FDS->First();
  }
  FDBEof = false;
  TfrxCustomDBDataSet::First();
}

void TfrxDBDataset::Next() {
  EnsureOpen();
  FDBEof = false;
  // The last record of such a range is the bookmarked one. Standing on it, Next moves nothing and
  // only raises FDBEof, so Eof turns true while the dataset remains on that record.
  if (FRangeEnd == reCurrent && FDS && FDS->Active() && !FBookmark.empty() &&
      FDS->CompareBookmarks(FDS->GetBookmark(), FBookmark) == 0) {
    FDBEof = true;
    return;
  }
  if (FDS && FDS->Active()) FDS->Next();
  TfrxCustomDBDataSet::Next();
}

void TfrxDBDataset::Prior() {
  EnsureOpen();
  if (FDS && FDS->Active()) FDS->Prior();
  TfrxCustomDBDataSet::Prior();
}

// The end comes from whichever is first: the base class's limit, the dataset's own end, or FDBEof
// set by Next. A missing or inactive dataset counts as ended, so loops over it stop.
bool TfrxDBDataset::Eof() {
  EnsureOpen();
  bool result = TfrxCustomDBDataSet::Eof();
  if (!FDS || !FDS->Active() || FDS->Eof()) result = true;
  return result || FDBEof;
}

Integer TfrxDBDataset::RecordCount() {
  EnsureOpen();
  return FDS && FDS->Active() ? FDS->RecordCount() : 0;
}

// Aliases, when present, replace the dataset's own names. "CustNo=Customer" lists Customer,
// "CustNo" lists itself, and "-CustNo=Customer" is left out, as a leading minus hides the field.
void TfrxDBDataset::GetFieldList(TStrings* List) {
  List->Clear();
  if (FAliases->Count() > 0) {
    for (Integer i = 0; i < FAliases->Count(); ++i) {
      const String line = FAliases->Strings(i);
      const Integer p = Pos(u'=', line);
      const String field = p > 0 ? Copy(line, 1, p - 1) : line;
      if (!field.empty() && field[0] == u'-') continue;
      List->Add(p > 0 ? Copy(line, p + 1) : line);
    }
    return;
  }
  if (!FDS) return;
  // SQLite results carry no aggregate fields, so the dataset's fields are the whole list.
  try {
    // A failure while reading the fields leaves the names gathered so far.
    for (Integer i = 0; i < FDS->FieldCount(); ++i) List->Add(FDS->Fields(i)->FieldName());
  } catch (const Exception&) {
  }
}

// ---------------------------------------------------------------------------------------
// Values

void TfrxDBDataset::AddError(const String& Text) {
  // An explicitly set report takes precedence over the owning one; with neither, the message is
  // dropped.
  TfrxReport* r = FReportRef ? FReportRef : Report();
  if (r) r->Errors()->Add(r->CurObject() + u": " + Text);
}

String TfrxDBDataset::NotFoundText(const String& Index) const {
  return GetResourceTable()->Get(u"dbFldNotFound") + u" " + FUserName + u".\"" + Index + u"\"";
}

// Searches the short list, then the map, then FFields, and caches what the last finds. Listed
// tells whether the name is in the list; the result can be null even then, when the name has no
// field behind it. Names that are not listed are not cached.
TField* TfrxDBDataset::ListedField(const String& Index, bool& Listed) const {
  const size_t n = Index.size();
  const size_t count = FShortLookup.size();
  // From the last hit on: the same field again, then the next one, then round the list.
  const Char* index = Index.data();
  // Bands tend to read fields in a fixed order, so the search starts at the last hit and wraps:
  // with three entries and FShortLast 2 it tries 2, 0, 1.
  for (size_t k = 0, i = FShortLast; k < count; ++k, i = i + 1 == count ? 0 : i + 1) {
    const auto& [name, field] = FShortLookup[i];
    // The first character settles most misses without the comparison of the whole name.
    if (name.size() == n && (n == 0 || (name[0] == index[0] && std::memcmp(name.data() + 1, index + 1, (n - 1) * sizeof(Char)) == 0))) {
      FShortLast = i;
      Listed = true;
      return field;
    }
  }
  if (!FLookup.empty())
    if (auto it = FLookup.find(Index); it != FLookup.end()) {
      Listed = true;
      return it->second;
    }
  const Integer i = FFields->IndexOf(Index);
  Listed = i >= 0;
  if (!Listed) return nullptr;
  TField* f = static_cast<TField*>(FFields->Objects(i));
  // Keyed by the name as asked for, so the next request with the same spelling matches exactly.
  // Once the short list is full, further names go to the map.
  if (FShortLookup.size() < kShortLookup) FShortLookup.emplace_back(Index, f);
  else FLookup.emplace(Index, f);
  return f;
}

String TfrxDBDataset::GetDisplayText(const String& Index) {
  EnsureOpen();
  // Without an open dataset the text names the field itself, such as Customers."City".
  if (!FDS || !FDS->Active()) return FUserName + u".\"" + Index + u"\"";
  if (FFields->Count() == 0) return FDS->FieldByName(Index)->DisplayText();
  bool listed;
  TField* f = ListedField(Index, listed);
  // The message is both logged and returned, so it shows in place of the value.
  if (!f) {
    const String text = NotFoundText(Index);
    AddError(text);
    return text;
  }
  // The display text of a field other than a BLOB is its string value.
  return f->IsBlob() ? f->DisplayText() : f->AsString();
}

Variant TfrxDBDataset::GetValue(const String& Index) {
  EnsureOpen();
  bool listed;
  TField* f = ListedField(Index, listed);
  if (!f || !FDS->Active()) {
    if (!f) AddError(NotFoundText(Index));
    return Variant::Null();
  }
  switch (f->DataType()) {
    case ftFMTBcd:
      // Tested before the conversions so that a null stays Null and does not become a number.
      if (f->IsNull()) return Variant::Null();
      return FBCDToCurrency ? Variant::FromCurrency(f->AsCurrency()) : Variant(f->AsFloat());
    case ftLargeint:
      if (f->ValueKind() == fvkInteger) return Variant(static_cast<Int64>(f->AsInt64()));
      // SQLite keeps any value in any column: a text or a float stays what it is.
      return f->AsVariant();
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftWideMemo: {
      // A null BLOB reads as an empty string, unlike the other types, where null stays Null.
      if (f->IsNull()) return Variant(String());
      const std::string_view bytes = f->RawBytes();
      // Wide memos are taken as UTF-8 without the check and ANSI fallback that the other BLOB
      // kinds get.
      if (f->DataType() == ftWideMemo) return Variant(Utf8ToString(bytes));
      return BlobTextVariant(bytes);
    }
    default:
      return f->AsVariant();
  }
}

// Describes the current value as raw bytes, without building a Variant. It does not open the
// dataset; it returns false when that is not open, the field is unknown, or the value is null or a
// BLOB. For numbers Bytes points into the caller's Number, otherwise into the field's own data, so
// it must be used before either changes.
bool TfrxDBDataset::StoredValueParts(const String& Index, char (&Head)[3], std::string_view& Bytes, char (&Number)[8]) {
  if (!FInitialized || !FDS || !FDS->Active()) return false;
  bool listed;
  TField* f = ListedField(Index, listed);
  if (!f) return false;
  const TFieldValueKind kind = f->ValueKind();
  if (kind == fvkNull || kind == fvkBlob) return false;
  // Type, kind and the currency setting are part of the key because equal bytes can stand for
  // different values under each of them.
  Head[0] = static_cast<char>(f->DataType());
  Head[1] = static_cast<char>(kind);
  Head[2] = static_cast<char>(FBCDToCurrency);
  if (kind == fvkInteger) {
    const Int64 v = f->AsInt64();
    std::memcpy(Number, &v, sizeof Number);
    Bytes = std::string_view(Number, sizeof Number);
  } else if (kind == fvkFloat) {
    const double v = f->AsFloat();
    std::memcpy(Number, &v, sizeof Number);
    Bytes = std::string_view(Number, sizeof Number);
  } else {
    Bytes = f->RawBytes();
  }
  return true;
}

// The key is the three head bytes followed by the value: 11 bytes for any number, 6 for the text
// "abc". Key is left untouched when the result is false.
bool TfrxDBDataset::StoredValueKey(const String& Index, std::string& Key) {
  char head[3], number[8];
  std::string_view bytes;
  if (!StoredValueParts(Index, head, bytes, number)) return false;
  Key.assign(head, sizeof head);
  Key.append(bytes.data(), bytes.size());
  return true;
}

// Compares against an earlier key in place, without building a new one; differing lengths settle
// it first. Floats compare by bits, so 0.0 and -0.0 differ.
bool TfrxDBDataset::HasStoredValueKey(const String& Index, const std::string& Key) {
  char head[3], number[8];
  std::string_view bytes;
  if (!StoredValueParts(Index, head, bytes, number) || Key.size() != sizeof head + bytes.size()) return false;
  const std::string_view key(Key);
  return key.substr(0, sizeof head) == std::string_view(head, sizeof head) && key.substr(sizeof head) == bytes;
}

Integer TfrxDBDataset::GetDisplayWidth(const String& Index) {
  const String name = ConvertAlias(Index);
  if (!FDS) UpdateFDS();
  if (!FDS) return 10;
  if (TField* f = FDS->FindField(name)) return f->DisplayWidth();
  std::vector<TFieldDef> defs;
  try {
    // Without a live field the definitions may still give the type; if reading them fails, the
    // list stays empty and the width is 10.
    defs = FDS->FieldDefs();
  } catch (const Exception&) {
  }
  for (const TFieldDef& d : defs) {
    if (!SameText(d.Name, name)) continue;
    switch (d.DataType) {
      case ftString:
      case ftWideString: return d.Size;
      case ftDateTime: return 20;
      case ftLargeint: return 15;
      default: return 10;
    }
  }
  return 10;
}

// Dates, BLOBs other than memos and unknown fields all come out as numeric, the fallback.
TfrxFieldType TfrxDBDataset::GetFieldType(const String& Index) {
  if (!FDS) UpdateFDS();
  TField* f = FDS ? FDS->FindField(ConvertAlias(Index)) : nullptr;
  if (!f) return fftNumeric;
  if (IsStringKind(f->DataType())) return fftString;
  if (f->DataType() == ftBoolean) return fftBoolean;
  return fftNumeric;
}

bool TfrxDBDataset::IsBlobField(const String& fName) {
  EnsureOpen();
  bool listed;
  TField* f = ListedField(fName, listed);
  return f && f->IsBlob();
}

// Fills a string list with decoded text or a stream with the content; other targets, null and
// non-BLOB fields are left alone without an error.
void TfrxDBDataset::AssignBlobTo(const String& fName, TObject* Obj) {
  EnsureOpen();
  bool listed;
  TField* f = ListedField(fName, listed);
  if (!f || !f->IsBlob() || !Obj || !FDS->Active()) return;
  const std::string_view bytes = f->RawBytes();
  if (auto* lines = dynamic_cast<TfrxWideStrings*>(Obj)) {
    lines->SetText(f->DataType() == ftWideMemo ? Utf8ToString(bytes) : frxBlobBytesToText(bytes));
  } else if (auto* stream = dynamic_cast<TStream*>(Obj)) {
    // Only a wide memo going to a string stream is decoded first; any other stream gets what the
    // field saves.
    if (f->DataType() == ftWideMemo && dynamic_cast<TStringStream*>(Obj))
      static_cast<TStringStream*>(stream)->WriteString(Utf8ToString(bytes));
    else
      f->SaveToStream(stream);
    // Rewound so that the caller reads from the beginning.
    stream->SetPosition(0);
  }
}
