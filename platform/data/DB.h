#pragma once
// Data access: fields, datasets, data sources and statement parameters.
//
// A TDataSet here is a materialized result set: the connection (SqlExpr.h) runs a query,
// copies every row into the dataset's compact store and hands the dataset to the caller, who
// owns it. Navigation (First, Next, Prior, Last, RecNo, bookmarks) moves over the stored rows
// without going back to the database, so a dataset can be walked repeatedly (reports do) and
// outlives the statement that produced it.
//
// Values keep the kind SQLite returned for each cell (NULL, integer, float, text, BLOB); the
// field's DataType comes from the column's declared type, or from the first non-NULL value of
// the column when the column has no declared type (expressions). Conversions (AsString,
// AsInteger ...) work from the cell's own kind: a text read as an integer is parsed, a float
// read as a string is formatted with the process-wide FormatSettings.
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// What a database error means for the user of the program, worked out from SQLite's extended
// result code and, where the code alone cannot tell (a read-only file from a read-only folder,
// a file deleted while open, a file emptied by someone else), a look at the file and its
// folder.
enum class TSQLiteErrorKind : Byte {
  Other,           // none of the below: SQLite's own text is all there is to say
  Busy,            // another program held its lock longer than a statement waits
  Locked,          // a table is locked by another statement of this program
  Interrupted,     // the statement was stopped before it ended
  ReadOnlyFile,    // the database file may not be written
  ReadOnlyFolder,  // the folder may not be written (the database writes its journal beside the file)
  FileGone,        // the file, or its folder, was deleted or moved away while it was open
  DiskFull,        // the disk has no room left
  NotADatabase,    // the file is no database, or it is damaged
  Constraint,      // a value breaks a rule of the table (NOT NULL, UNIQUE, CHECK, a foreign key);
                   // a trigger's RAISE is Other: its text is the table's own words
  TablesGone,      // the statement names a table the database no longer holds: the file was
                   // emptied or replaced by someone else
};

// Which rule of a table a Constraint failure broke, where the program treats it apart: a NOT
// NULL column left empty names the value the user has to give.
enum class TSQLiteConstraintKind : Byte {
  None,     // the failure is no Constraint (Kind() tells what it is)
  NotNull,  // a NOT NULL column was given no value ("NOT NULL constraint failed: table.column")
  Other,    // UNIQUE, CHECK, a primary or a foreign key
};

// The kind of an error of SQLite: ErrorCode its extended result code, Message SQLite's own text,
// DatabaseFile the database's file (empty, or ":memory:", for a database without one: then the
// file is not looked at).
TSQLiteErrorKind ClassifySQLiteError(Integer ErrorCode, const String& Message, const String& DatabaseFile);

// An error raised by SQLite: the message is SQLite's own text (or the text the connection's
// OnErrorMessage made of it); ErrorCode is its (extended) result code; Statement the text of the
// statement that failed (empty when the failure was not one statement's, such as opening the
// file).
class ESQLiteError : public EDatabaseError {
 public:
  ESQLiteError(String message, Integer errorCode, String statement = String())
      : EDatabaseError(std::move(message)), FErrorCode(errorCode), FStatement(std::move(statement)) {}
  String ClassName() const override { return u"ESQLiteError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ESQLiteError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  Integer ErrorCode() const { return FErrorCode; }
  const String& Statement() const { return FStatement; }
  void SetStatement(const String& Value) { FStatement = Value; }
  // SQLite's own text (the message itself unless the connection gave another) and the file of
  // the database, which the connection records as it raises the error.
  const String& RawMessage() const { return FRawMessage.empty() ? Message() : FRawMessage; }
  const String& DatabaseFile() const { return FDatabaseFile; }
  void SetSource(const String& RawMessage, const String& DatabaseFile) {
    FRawMessage = RawMessage;
    FDatabaseFile = DatabaseFile;
  }
  // What the error means for the user (ClassifySQLiteError), looked at when first asked.
  TSQLiteErrorKind Kind() const;
  // Which rule a Constraint failure broke (None for every other kind).
  TSQLiteConstraintKind ConstraintKind() const;

 private:
  Integer FErrorCode;
  String FStatement;
  String FRawMessage, FDatabaseFile;
  mutable int FKind = -1;
};

enum TFieldType : Byte {
  ftUnknown,
  ftString,
  ftInteger,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftWideString,
  ftLargeint,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
};

// The storage class of one stored value.
enum TFieldValueKind : Byte { fvkNull, fvkInteger, fvkFloat, fvkText, fvkBlob };

// A stored value's text as a field gives it (TField::AsString): NULL gives "", an integer its
// decimal text, a float FloatToStr, a text itself (P, N: its UTF-8 bytes), a BLOB its bytes
// taken as text in the system ANSI code page.
String ValueText(TFieldValueKind Kind, Int64 I, double F, const char* P, size_t N);

// Whether a field type holds BLOB data (binary or long text).
bool IsBlobFieldType(TFieldType t);
// "String", "Integer", "Largeint", "WideString" ... (for messages and designers).
String FieldTypeName(TFieldType t);
// The field type for an SQL declared type ("INTEGER", "VARCHAR(20)", "DATETIME" ...); ftUnknown
// for an empty declared type.
TFieldType FieldTypeFromDeclaredType(StringView declaredType);

class TDataSet;
class TStrings;

// One column of a dataset; its values are those of the dataset's current record.
class TField : public TObject {
  FENWIC_CLASS(TField, TObject)
 public:
  TField(TDataSet* ADataSet, Integer AIndex, String AFieldName, String ADeclaredType,
         TFieldType ADataType, Integer ASize);
  ~TField() override = default;

  TDataSet* DataSet() const { return FDataSet; }
  const String& FieldName() const { return FFieldName; }
  // Position in the dataset's field list, from 0.
  Integer Index() const { return FIndex; }
  // Position from 1, as field numbers count.
  Integer FieldNo() const { return FIndex + 1; }
  // The column's declared type as written in the table definition; empty for expressions.
  const String& DeclaredType() const { return FDeclaredType; }
  TFieldType DataType() const { return FDataType; }
  // Length given in the declared type ("VARCHAR(40)" -> 40); 0 when none.
  Integer Size() const { return FSize; }
  bool IsBlob() const { return IsBlobFieldType(FDataType); }

  // --- value of the current record ---
  TFieldValueKind ValueKind() const;
  bool IsNull() const { return ValueKind() == fvkNull; }
  // NULL gives "", integers their decimal text, floats FloatToStr, text itself, a BLOB its
  // bytes taken as text in the system ANSI code page.
  String AsString() const;
  String AsWideString() const { return AsString(); }
  // NULL gives 0; a float is rounded; a text must be an integer (EConvertError otherwise);
  // a value outside the 32-bit range raises EConvertError.
  Integer AsInteger() const;
  Int64 AsInt64() const;
  Int64 AsLargeInt() const { return AsInt64(); }
  // NULL gives 0; a text must be a number ("." or the settings' decimal separator).
  double AsFloat() const;
  Currency AsCurrency() const { return AsFloat(); }
  // Numbers are TDateTime values; a text is "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]"
  // (also with "T"), "hh:nn[:ss[.zzz]]" or a date and time in the user's format. NULL gives 0.
  TDateTime AsDateTime() const;
  // Numbers: non-zero is true; a text is true when it starts with T, Y or 1 (any case).
  // NULL gives false.
  bool AsBoolean() const;
  // Null, a 64-bit integer (a Boolean for Boolean fields), a double (a date for date fields),
  // a string, or for a BLOB its bytes as an 8-bit string (varString).
  Variant AsVariant() const;
  Variant Value() const { return AsVariant(); }
  // The bytes of a BLOB or of a text (UTF-8); empty for other kinds.
  TBytes AsBytes() const;
  // The stored bytes of a text or BLOB without copying; valid until the dataset is freed.
  std::string_view RawBytes() const;
  Int64 BlobSize() const { return static_cast<Int64>(RawBytes().size()); }
  // Writes the bytes of RawBytes to the stream at its position.
  void SaveToStream(TStream* Stream) const;

  // Text for display: as AsString, except that BLOB fields show "(BLOB)" ("(blob)" when
  // NULL) and memo fields "(MEMO)" / "(WIDEMEMO)".
  String DisplayText() const;
  // Width in characters a display of the column needs by default.
  Integer DisplayWidth() const;

 private:
  friend class TDataSet;
  TDataSet* FDataSet;
  Integer FIndex;
  String FFieldName;
  String FDeclaredType;
  TFieldType FDataType;
  Integer FSize;
};

// The definition of a column (name, type, size) as the dataset describes its fields.
struct TFieldDef {
  String Name;
  TFieldType DataType = ftUnknown;
  Integer Size = 0;
  String DeclaredType;
};

// Bookmarks are byte arrays; an empty one marks no record.
using TBookmark = TBytes;

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;

class TDataSet : public TComponent {
  FENWIC_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;

  // --- state ---
  // A dataset made by a query is active. Close makes it inactive (BeforeClose and AfterClose
  // run) and keeps its rows; Open makes it active again on its first record (AfterOpen runs).
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // --- fields ---
  Integer FieldCount() const { return static_cast<Integer>(FFields.size()); }
  TField* Fields(Integer Index) const;
  // Case-insensitive lookup; FindField gives nullptr, FieldByName raises EDatabaseError
  // "Field 'x' not found".
  TField* FindField(StringView FieldName) const;
  TField* FieldByName(StringView FieldName) const;
  // Fills List with the field names in order.
  void GetFieldNames(TStrings* List) const;
  // The field definitions (one per field, same order).
  std::vector<TFieldDef> FieldDefs() const;
  // Index in FieldDefs of the definition with this name (case-insensitive), -1 when none.
  Integer FindFieldDef(StringView Name) const;

  // --- navigation (raise EDatabaseError on an inactive dataset) ---
  void First();
  void Next();
  void Prior();
  void Last();
  // Moves by Distance records (negative moves back); returns the distance moved.
  Integer MoveBy(Integer Distance);
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  bool IsEmpty() const { return FRowCount == 0; }
  Integer RecordCount() const;
  // The current record's number from 1; 0 when the dataset is empty.
  Integer RecNo() const;
  // Moves to the record with this number (1 .. RecordCount); out of range raises.
  void SetRecNo(Integer Value);

  // --- bookmarks ---
  TBookmark GetBookmark() const;
  TBookmark Bookmark() const { return GetBookmark(); }
  // Moves to the bookmarked record; a bookmark of another dataset or of no record raises
  // EDatabaseError "Record not found".
  void GotoBookmark(const TBookmark& ABookmark);
  void SetBookmark(const TBookmark& ABookmark) { GotoBookmark(ABookmark); }
  bool BookmarkValid(const TBookmark& ABookmark) const;
  // -1, 0 or 1 by record order; empty bookmarks sort first.
  Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const;
  void FreeBookmark(TBookmark& ABookmark) const { ABookmark.clear(); }

  // --- events ---
  TDataSetNotifyEvent AfterOpen;
  TDataSetNotifyEvent BeforeClose;
  TDataSetNotifyEvent AfterClose;

  // --- storage (used by the connection that fills the dataset) ---
  // One stored value: a scalar, or for texts and BLOBs a pointer to a length-prefixed copy in
  // the dataset's store.
  union TValue {
    Int64 I;
    double F;
    const char* P;
  };
  // The cells of one appended row, for filling.
  struct TRowWriter {
    TValue* Vals;
    TFieldValueKind* Kinds;
    TDataSet* Owner;
    void SetNull(Integer i) {
      Kinds[i] = fvkNull;
      Vals[i].I = 0;
    }
    void SetInteger(Integer i, Int64 v) {
      Kinds[i] = fvkInteger;
      Vals[i].I = v;
    }
    void SetFloat(Integer i, double v) {
      Kinds[i] = fvkFloat;
      Vals[i].F = v;
    }
    void SetText(Integer i, const void* p, size_t len) {
      Kinds[i] = fvkText;
      Vals[i].P = Owner->StoreText(i, p, len);
    }
    void SetBlob(Integer i, const void* p, size_t len) {
      Kinds[i] = fvkBlob;
      Vals[i].P = Owner->StoreBytes(p, len);
    }
  };
  // Adds a column; the data type may be refined by EndFill for untyped columns.
  TField* AddField(const String& Name, const String& DeclaredType);
  // Appends a row of FieldCount cells (all to be set) and returns it for filling.
  TRowWriter AppendRow();
  // Completes filling: types the untyped columns and makes the dataset active on its first
  // record.
  void EndFill();

 private:
  friend class TField;
  // A value of the current row as read by the fields.
  struct TCell {
    union {
      Int64 I;
      double F;
      const char* P;
    };
    uint32_t Len;
    TFieldValueKind Kind;
  };
  static TCell MakeCell(const TValue& v, TFieldValueKind kind) {
    TCell c;
    c.I = v.I;
    c.Kind = kind;
    c.Len = 0;
    if (kind >= fvkText) {
      std::memcpy(&c.Len, v.P, sizeof(uint32_t));
      c.P = v.P + sizeof(uint32_t);
    }
    return c;
  }
  TCell CurrentCell(Integer Column) const {
    if (!FRowVals) {
      if (!FActive) CheckActive();
      return MakeCell(TValue{0}, fvkNull);
    }
    return MakeCell(FRowVals[Column], FRowKinds[Column]);
  }
  // Copies bytes with a length prefix into the store; returns the stable copy.
  const char* StoreBytes(const void* Data, size_t Len);
  // The same for a text of a column. Texts repeat down a column (a country, a city or a
  // product beside each of its rows), so each column remembers the short texts it stored
  // last, by a hash of their bytes, and a text equal to one of them shares its copy.
  const char* StoreText(Integer Column, const void* Data, size_t Len);
  // Rows are kept in blocks of a fixed number of rows, so filling never copies earlier rows.
  // A block holds the values of its rows, then their kinds.
  TValue* RowVals(Integer Row) const {
    return FBlocks[static_cast<size_t>(Row / FRowsPerBlock)] + static_cast<size_t>(Row % FRowsPerBlock) * FFields.size();
  }
  TFieldValueKind* RowKinds(Integer Row) const {
    TValue* block = FBlocks[static_cast<size_t>(Row / FRowsPerBlock)];
    return reinterpret_cast<TFieldValueKind*>(block + static_cast<size_t>(FRowsPerBlock) * FFields.size()) +
           static_cast<size_t>(Row % FRowsPerBlock) * FFields.size();
  }
  // Memory of the store: blocks of a fixed size come from a process-wide pool of recycled
  // blocks (a query run again reuses the memory of the last result instead of faulting in
  // new pages); larger pieces are allocated on their own.
  char* Allocate(size_t Size);
  void SetCur(Integer Row) {
    FCur = Row;
    const bool on = Row >= 0 && FActive;
    FRowVals = on ? RowVals(Row) : nullptr;
    FRowKinds = on ? RowKinds(Row) : nullptr;
  }
  void CheckActive() const;

  std::vector<std::unique_ptr<TField>> FFields;
  struct TStoreBlock {
    char* P;
    bool Pooled;
  };
  std::vector<TStoreBlock> FStore;
  std::vector<TValue*> FBlocks;
  // StoreText's copies by column and hash (kRecentTexts a column), made on the first text.
  std::vector<const char*> FRecentTexts;
  Integer FRowsPerBlock = 1;
  const TValue* FRowVals = nullptr;  // the current row's values
  const TFieldValueKind* FRowKinds = nullptr;
  char* FChunkPos = nullptr;
  size_t FChunkLeft = 0;
  Integer FRowCount = 0;
  Integer FCur = -1;
  bool FActive = false;
  bool FEof = true;
  bool FBof = true;
};

// A component that passes a dataset to data-aware consumers.
class TDataSource : public TComponent {
  FENWIC_CLASS(TDataSource, TComponent)
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* FDataSet = nullptr;
};

// --- statement parameters ---

enum TParamType : Byte { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One named parameter of a statement. The SQL names it ":Name" (also "@Name" or "$Name");
// names are matched ignoring case. Unnamed "?" parameters take the list's parameters by
// position.
class TParam : public TObject {
  FENWIC_CLASS(TParam, TObject)
 public:
  TParam(String AName, TFieldType ADataType = ftUnknown, TParamType AParamType = ptInput)
      : FName(std::move(AName)), FDataType(ADataType), FParamType(AParamType) {}

  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }

  TFieldValueKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == fvkNull; }
  void Clear();
  void SetAsString(String Value);
  void SetAsInteger(Integer Value);
  void SetAsInt64(Int64 Value);
  void SetAsLargeInt(Int64 Value) { SetAsInt64(Value); }
  void SetAsFloat(double Value);
  void SetAsBoolean(bool Value);  // stored as 1 or 0
  void SetAsBlob(TBytes Value);
  void SetAsBytes(TBytes Value) { SetAsBlob(std::move(Value)); }
  // Null, integers, floats, Booleans, strings, dates (as floats); an array of bytes is BLOB
  // data.
  void SetAsVariant(const Variant& Value);
  // Reads all of Stream from its beginning; BlobType ftBlob (or another BLOB type).
  void LoadFromStream(TStream* Stream, TFieldType BlobType = ftBlob);
  void LoadFromFile(const String& FileName, TFieldType BlobType = ftBlob);

  Int64 AsInt64() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const String& AsString() const { return FString; }
  const TBytes& AsBlob() const { return FBlob; }

 private:
  String FName;
  TFieldType FDataType;
  TParamType FParamType;
  TFieldValueKind FKind = fvkNull;
  Int64 FInt = 0;
  double FFloat = 0;
  String FString;
  TBytes FBlob;
};

class TParams : public TObject {
  FENWIC_CLASS(TParams, TObject)
 public:
  TParams() = default;
  ~TParams() override = default;
  // Adds a parameter (an existing one of the same name is not replaced).
  TParam* CreateParam(TFieldType DataType, const String& Name, TParamType ParamType = ptInput);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TParam* Items(Integer Index) const;
  TParam* operator[](Integer Index) const { return Items(Index); }
  // Case-insensitive; FindParam gives nullptr, ParamByName raises EDatabaseError
  // "Parameter 'x' not found".
  TParam* FindParam(StringView Name) const;
  TParam* ParamByName(StringView Name) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};
