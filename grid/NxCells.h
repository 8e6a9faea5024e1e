#pragma once
// The cell store of the data grid: rows (TRow), typed cells (TCell and descendants) and the
// row tree, sorted by one column.
//
// Storage: each column keeps its cells' values in typed arrays (one per value kind in use)
// indexed by a row slot; a row object keeps its slot for life, so moving and sorting rows
// only reorders the row list. TCell objects are views created on the first GetCell of a
// cell and kept until its row or column goes; the store's own accessors (CellAsString,
// SetCellAsString, ...) reach the values without creating views.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "grid/NxColumns.h"
#include "platform/rtl/Guid.h"

class TCells;
class TCell;
struct TCellColumn;

FENWIC_ENUM(TNxCellStateFlag, cstEmpty, cstLocked);
FENWIC_SET(TNxCellState, TNxCellStateFlag);

FENWIC_EVENT(TCellChangeEvent, TObject* /*Sender*/, Integer /*ACol*/, Integer /*ARow*/);
FENWIC_EVENT(TCompareEvent, TObject* /*Sender*/, TCell* /*Cell1*/, TCell* /*Cell2*/, Integer& /*Compare*/);

// What a cell asks of the grid on its own behalf; the data grid implements it.
class INxCellsHost {
 public:
  virtual ~INxCellsHost() = default;
  virtual TColor GetActualCellColor(Integer ACol, Integer ARow) = 0;
  virtual TColor GetActualCellFontColor(Integer ACol, Integer ARow) = 0;
  virtual String GetDrawText(Integer ACol, Integer ARow) = 0;
  virtual bool IsCellHighlighted(Integer ACol, Integer ARow) = 0;
};

// One row. Rows live in the store's pool: a row object stays at its address until it is
// deleted, whatever moves or sorts happen.
class TRow {
 public:
  Integer ChildCount() const { return FChildCount; }
  // (The fields are ordered so that a row takes no padding: a list holds one per row.)
  void* Data = nullptr;
  TRow* ParentRow = nullptr;
  Integer ImageIndex = -1;
  Integer Level = 0;
  Integer RowHeight = 0;
  bool Expanded = true;
  bool Selected = false;
  bool Visible = true;
  bool Shown() const { return FShown; }
  bool HasChildren() const { return FChildCount > 0; }
  void AddChild() { ++FChildCount; }
  void DeleteChild() { --FChildCount; }
  void Clear() { FChildCount = 0; }

 private:
  friend class TCells;
  bool FShown = true;
  Integer FChildCount = 0;
  std::uint32_t FSlot = 0;
};

// The kinds of typed cells.
enum TCellKind : std::uint8_t {
  ckBoolean, ckDateTime, ckFloat, ckIntegerCell, ckString, ckIncrement, ckGuid, ckVirtual
};

class TCell : public TObject {
  FENWIC_CLASS(TCell, TObject)
 public:
  explicit TCell(TCells* Cells) : FCells(Cells) {}

  bool AsBoolean() { return GetAsBoolean(); }
  void SetAsBoolean(bool Value) { DoSetAsBoolean(Value); }
  TDateTime AsDateTime() { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime Value) { DoSetAsDateTime(Value); }
  double AsFloat() { return GetAsFloat(); }
  void SetAsFloat(double Value) { DoSetAsFloat(Value); }
  Integer AsInteger() { return GetAsInteger(); }
  void SetAsInteger(Integer Value) { DoSetAsInteger(Value); }
  String AsString() { return GetAsString(); }
  void SetAsString(const String& Value) { DoSetAsString(Value); }

  TColor ActualColor() { return GetActualColor(); }
  TColor ActualFontColor() { return GetActualFontColor(); }
  Integer ColumnIndex() const;
  Integer RowIndex() const;
  String DisplayText();
  bool Highlighted();
  TColor Color() const;
  void SetColor(TColor Value);
  TFontStyles FontStyle() const;
  void SetFontStyle(TFontStyles Value);
  String Hint() const;
  void SetHint(const String& Value);
  TColor TextColor() const;
  void SetTextColor(TColor Value);
  bool Empty() const;
  void SetEmpty(bool Value);
  bool Locked() const;
  void SetLocked(bool Value);
  TObject* ObjectReference() const;
  void SetObjectReference(TObject* Value);
  TNxCellState State() const;

  virtual TColor GetActualColor();
  virtual TColor GetActualFontColor();
  virtual bool GetAsBoolean() = 0;
  virtual TDateTime GetAsDateTime() = 0;
  virtual double GetAsFloat() = 0;
  virtual Integer GetAsInteger() = 0;
  virtual String GetAsString() = 0;
  virtual void NotifyChange();
  virtual void DoSetAsBoolean(bool Value) { NotifyChange(); }
  virtual void DoSetAsDateTime(TDateTime Value) { NotifyChange(); }
  virtual void DoSetAsFloat(double Value) { NotifyChange(); }
  virtual void DoSetAsInteger(Integer Value) { NotifyChange(); }
  virtual void DoSetAsString(const String& Value) { NotifyChange(); }
  virtual void Clear() {}

  TCells* Cells() const { return FCells; }

 protected:
  friend class TCells;
  TCells* FCells;
  TCellColumn* FColumn = nullptr;
  std::uint32_t FSlot = 0;
};

// The typed cells: each reads and writes its value in the store by its kind.
#define NX_TYPED_CELL(Name)                                   \
  class Name : public TCell {                                 \
    FENWIC_CLASS(Name, TCell)                                 \
   public:                                                    \
    explicit Name(TCells* Cells) : TCell(Cells) {}            \
    bool GetAsBoolean() override;                             \
    TDateTime GetAsDateTime() override;                       \
    double GetAsFloat() override;                             \
    Integer GetAsInteger() override;                          \
    String GetAsString() override;                            \
    void DoSetAsBoolean(bool Value) override;                 \
    void DoSetAsDateTime(TDateTime Value) override;           \
    void DoSetAsFloat(double Value) override;                 \
    void DoSetAsInteger(Integer Value) override;              \
    void DoSetAsString(const String& Value) override;         \
    void Clear() override;
NX_TYPED_CELL(TBooleanCell) };
NX_TYPED_CELL(TDateTimeCell) };
NX_TYPED_CELL(TFloatCell) };
NX_TYPED_CELL(TIntegerCell) };
NX_TYPED_CELL(TStringCell) };
NX_TYPED_CELL(TIncrementCell) };
NX_TYPED_CELL(TGuidCell)
  TGUID AsGuid() const;
  void SetAsGuid(const TGUID& Value);  // without notification
};
NX_TYPED_CELL(TVirtualCell)
  TNxVirtualColumn* Column() const;
};
#undef NX_TYPED_CELL

// A text as the store keeps it: its characters one byte each when every one is below 256,
// else as UTF-16 units (unaligned, in the machine's order).
struct TTextView {
  const std::uint8_t* Data = nullptr;
  std::uint32_t Length = 0;  // characters (UTF-16 units)
  bool Wide = false;
  char16_t At(std::uint32_t i) const {
    if (!Wide) return Data[i];
    char16_t c;
    std::memcpy(&c, Data + 2 * static_cast<std::size_t>(i), 2);
    return c;
  }
  String ToString() const;
};
// Ordinal comparison of two texts by UTF-16 units: below 0, 0 or above 0.
int CompareTexts(const TTextView& A, const TTextView& B);

// Texts packed as the store keeps them: a length header (the number of characters, doubled,
// plus 1 for UTF-16, in 7-bit groups, the last without the high bit), then the characters.
void PackText(std::vector<std::uint8_t>& Out, const char16_t* Text, std::size_t Length);
// The same from UTF-8 (what SQLite hands out); bytes that are no UTF-8 read as
// Utf8ToString reads them.
void PackUtf8(std::vector<std::uint8_t>& Out, const char* Text, std::size_t Bytes);
// The text packed at P, and the bytes its packing takes.
TTextView UnpackText(const std::uint8_t* P, std::size_t* Size = nullptr);

// The texts of one column, each packed once in blocks of memory that only grow: a text is
// named by a 32-bit place, 0 being the empty text. A text written over stays in its block
// until the column is cleared (cells are written far less than they are filled).
class TCellTexts {
 public:
  std::uint32_t Add(const char16_t* Text, std::size_t Length);
  std::uint32_t Add(const String& Text) { return Add(Text.data(), Text.size()); }
  // Stores a text packed by PackText (Size bytes) as it stands.
  std::uint32_t AddPacked(const std::uint8_t* Packed, std::size_t Size);
  TTextView View(std::uint32_t Place) const {
    if (Place == 0) return TTextView();
    if (Place & kBig) return BigView(Place);
    return UnpackText(FBlocks[Place >> kOffsetBits].get() + (Place & kOffsetMask));
  }
  String Get(std::uint32_t Place) const { return View(Place).ToString(); }
  const std::uint8_t* Address(std::uint32_t Place) const {
    return Place == 0 || (Place & kBig) ? nullptr : FBlocks[Place >> kOffsetBits].get() + (Place & kOffsetMask);
  }
  void Clear();
  std::size_t MemoryUsage() const;
  // Whether two cells hold the same text exactly when they hold the same place: equal texts
  // share one place while the column holds few different ones (lists repeat names, cities
  // and dates); once a column has many different texts, new ones are no longer looked up.
  bool EqualTextsSharePlaces() const { return FSharing && FBig.empty(); }

 private:
  static constexpr std::size_t kMaxShared = std::size_t(1) << 16;
  std::uint32_t FindShared(const std::uint8_t* Packed, std::size_t Size, std::uint32_t Hash) const;
  void RememberShared(std::uint32_t Place, std::uint32_t Hash);
  std::vector<std::uint64_t> FShared;  // open addressing: hash in the high half, place in the low; 0 is free
  std::size_t FSharedCount = 0;
  bool FSharing = true;
  // Places: a block number and an offset in it; texts too long for a block, and every text
  // once the blocks' places run out, are kept whole on their own and numbered with kBig.
  static constexpr std::uint32_t kOffsetBits = 16, kOffsetMask = (1u << kOffsetBits) - 1;
  static constexpr std::uint32_t kBlockSize = 1u << kOffsetBits, kBig = 0x80000000u;
  static constexpr std::size_t kMaxBlocks = kBig >> kOffsetBits;
  TTextView BigView(std::uint32_t Place) const;
  std::uint32_t Store(const std::uint8_t* Packed, std::size_t Size);
  std::uint32_t AddBig(const std::uint8_t* Packed, std::size_t Size);
  std::vector<std::unique_ptr<std::uint8_t[]>> FBlocks;
  std::uint32_t FBlockCapacity = 0;  // bytes of the last block
  std::uint32_t FUsed = 0;           // bytes used in the last block
  std::size_t FAllocated = 0;        // bytes of all blocks
  std::vector<std::vector<std::uint8_t>> FBig;
};

// Rows of texts made ready for the store, on any thread: per row, one text per column of
// the row, row after row. TCells::SetTextRows writes them into rows of the store.
class TTextRows {
 public:
  explicit TTextRows(Integer Columns = 0) : FColumns(Columns) {}
  Integer ColumnCount() const { return FColumns; }
  Integer RowCount() const { return FColumns > 0 ? static_cast<Integer>(FCells / static_cast<std::size_t>(FColumns)) : 0; }
  // The next cell's text.
  void Add(const String& Text) { Add(Text.data(), Text.size()); }
  void Add(const char16_t* Text, std::size_t Length) {
    PackText(FData, Text, Length);
    ++FCells;
  }
  void AddUtf8(const char* Text, std::size_t Bytes) {
    PackUtf8(FData, Text, Bytes);
    ++FCells;
  }
  void AddEmpty() {
    FData.push_back(0);
    ++FCells;
  }
  // Bytes the packed texts take.
  std::size_t Bytes() const { return FData.size(); }
  const std::vector<std::uint8_t>& Data() const { return FData; }
  void Clear() {
    FData.clear();
    FCells = 0;
  }

 private:
  Integer FColumns;
  std::size_t FCells = 0;
  std::vector<std::uint8_t> FData;
};

// The values of one column, indexed by row slot.
struct TCellColumn {
  // The kind, style flags and colours of every cell while all cells have the same: the
  // arrays of them stay empty until a cell differs (result lists never have one that does).
  std::uint8_t UniformKind = ckString;
  std::uint8_t UniformFlags = 0;
  TColor UniformColor = clWindow, UniformTextColor = clWindowText;
  std::vector<std::uint8_t> Kind;   // TCellKind per slot
  std::vector<std::uint8_t> Flags;  // bits 0-3 font style, 4 empty, 5 locked, 6 Boolean value
  std::vector<TColor> Color, TextColor;
  std::vector<double> Num;          // date-time and float cells
  std::vector<Integer> Int;         // integer cells
  std::vector<std::uint32_t> Text;  // text cells: the place of the text in Texts
  TCellTexts Texts;
  std::vector<TGUID> Guid;          // GUID cells
  std::unordered_map<std::uint32_t, String> Hints;
  std::unordered_map<std::uint32_t, TObject*> Objects;
  std::unordered_map<std::uint32_t, TCell*> Views;
  TNxVirtualColumn* VirtualColumn = nullptr;
  std::uint32_t Size = 0;  // slots the arrays cover
  std::uint32_t Room = 0;  // slots reserved ahead

  ~TCellColumn();
  void Grow(std::uint32_t slots);
  void Reserve(std::uint32_t slots);
  void FreeSlot(std::uint32_t slot);
  // Forgets every cell; the cells made next get Kind, Flags and colours as given.
  void Reset(TCellKind Kind, std::uint8_t Flags, TColor Color, TColor TextColor);
  // While the column holds no cell: the cells made next get Kind, Flags and colours as given.
  void SetUniform(TCellKind Kind, std::uint8_t Flags, TColor Color, TColor TextColor);

  TCellKind KindAt(std::uint32_t s) const { return static_cast<TCellKind>(Kind.empty() ? UniformKind : Kind[s]); }
  std::uint8_t FlagsAt(std::uint32_t s) const { return Flags.empty() ? UniformFlags : Flags[s]; }
  TColor ColorAt(std::uint32_t s) const { return Color.empty() ? UniformColor : Color[s]; }
  TColor TextColorAt(std::uint32_t s) const { return TextColor.empty() ? UniformTextColor : TextColor[s]; }
  void SetKind(std::uint32_t s, std::uint8_t v) { SetPerSlot(Kind, UniformKind, s, v); }
  void SetFlags(std::uint32_t s, std::uint8_t v) { SetPerSlot(Flags, UniformFlags, s, v); }
  void SetColor(std::uint32_t s, TColor v) { SetPerSlot(Color, UniformColor, s, v); }
  void SetTextColor(std::uint32_t s, TColor v) { SetPerSlot(TextColor, UniformTextColor, s, v); }
  TTextView TextView(std::uint32_t s) const { return Texts.View(Text[s]); }
  String TextAt(std::uint32_t s) const { return Texts.Get(Text[s]); }
  void SetText(std::uint32_t s, const String& v) { Text[s] = v.empty() ? 0 : Texts.Add(v); }

 private:
  template <class T, class U>
  void SetPerSlot(std::vector<T>& Values, const U& Uniform, std::uint32_t s, const U& v) {
    if (Values.empty()) {
      if (v == Uniform) return;
      Values.reserve(std::max(Size, Room));
      Values.assign(Size, Uniform);
    }
    Values[s] = v;
  }
};

class TCells : public TObject {
  FENWIC_CLASS(TCells, TObject)
 public:
  TCells(TComponent* Grid, TNxColumns* Columns);
  ~TCells() override;

  Integer RowCount() const { return static_cast<Integer>(FRowsList.size()); }
  Integer ColCount() const { return static_cast<Integer>(FCellsList.size()); }
  Integer SortIndex() const { return FSortIndex; }
  TSortKind SortKind() const { return FSortKind; }
  bool Sorted() const { return FSorted; }
  Integer VisibleRowCount() const { return FVisibleRowCount; }
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value) { FRowHeight = Value; }
  TCellChangeEvent OnCellChange;
  TCompareEvent OnCompare;

  // Raise EListError for a column or row outside the store.
  TCell* GetCell(Integer ACol, Integer ARow);
  TRow* GetRow(Integer Index) const;
  Integer GetRowIndex(const TRow* ARow) const;
  Integer GetCellColumnIndex(const TCell* ACell) const;
  Integer GetCellRowIndex(const TCell* ACell) const;
  Integer GetChildCount(Integer Index) const;
  Integer GetChildsCount(Integer Index) const;
  Integer GetAbsoluteIndex(Integer ParentRow, Integer Index) const;

  // The values without cell objects; the position becomes the most recent GetCell position,
  // and writers notify as the cells' own writers do.
  bool CellAsBoolean(Integer ACol, Integer ARow);
  TDateTime CellAsDateTime(Integer ACol, Integer ARow);
  double CellAsFloat(Integer ACol, Integer ARow);
  Integer CellAsInteger(Integer ACol, Integer ARow);
  String CellAsString(Integer ACol, Integer ARow);
  void SetCellAsBoolean(Integer ACol, Integer ARow, bool Value);
  void SetCellAsDateTime(Integer ACol, Integer ARow, TDateTime Value);
  void SetCellAsFloat(Integer ACol, Integer ARow, double Value);
  void SetCellAsInteger(Integer ACol, Integer ARow, Integer Value);
  void SetCellAsString(Integer ACol, Integer ARow, const String& Value);
  TClass CellClass(Integer ACol, Integer ARow) const;
  // A cell's look and hint, also without a cell object (what painting asks for every cell).
  TColor CellColor(Integer ACol, Integer ARow);
  TColor CellTextColor(Integer ACol, Integer ARow);
  TFontStyles CellFontStyle(Integer ACol, Integer ARow);
  bool CellEmpty(Integer ACol, Integer ARow);
  String CellHint(Integer ACol, Integer ARow);
  // A cell's number for footers: typed cells give their value; text, virtual and GUID cells
  // are read as numbers, false when the text is not one.
  bool CellNumber(Integer ACol, Integer ARow, double& Value);
  // The place of a text cell's text (0 for the empty text, and for a cell of another kind);
  // while ColumnTextsShared, cells of the column hold the same text exactly when they hold
  // the same place (a reader of many rows reads each different text once).
  std::uint32_t CellTextPlace(Integer ACol, Integer ARow);
  bool ColumnTextsShared(Integer ACol) const { return Column(ACol).Texts.EqualTextsSharePlaces(); }
  // The error of a footer over a cell without a number: EConvertError naming the cell's text.
  [[noreturn]] void RaiseNotANumber(Integer ACol, Integer ARow);
  // Asks the processor early for what a walk down the rows reads a few rows after ARow: the
  // row objects and the cells of column ACol. After a sort the rows' cells lie scattered in
  // memory; with this a walk (footers, exports) waits on memory once per many rows instead
  // of once per row. Values and the current position are untouched.
  // A column below 0 asks for the row objects only.
  void PrefetchAhead(Integer ACol, Integer ARow) const;
  // The numbers of column ACol as CellNumber reads them, handed to Add in the order the cells
  // lie in memory, which sorting and moving rows do not change (so neither does a sum over
  // them, and the walk reads memory in order however the rows were sorted). Included, when
  // given, marks by row index the rows to read. A cell read that holds no number (a text
  // that is none, an empty text included) raises EConvertError, the numbers before it
  // already handed over. Answers false, having called nothing, when a cell's number depends
  // on its row (row numbers, virtual cells): such a column is read row by row. The current
  // position stays.
  bool ForEachNumber(Integer ACol, const std::vector<bool>* Included, const std::function<void(double)>& Add);

  void AddRow(Integer Count = 1);
  void InsertRow(Integer Pos, Integer Count = 1);
  void AddChildRow(Integer Index, Integer Position);
  void DeleteRow(Integer Index);
  void ClearRows();
  void MoveRow(Integer FromPos, Integer ToPos);
  void SwapRows(Integer FromPos, Integer ToPos);
  void ShowRow(Integer Index, bool Value);
  void ExpandRow(Integer Index, bool Value);
  void MoveChildRow(Integer Index, Integer Parent);
  // Room for Count more rows without growing the arrays on the way.
  void ReserveRows(Integer Count);
  // Writes Count rows of Rows, from its row From on, into the rows from FirstRow on (which
  // must exist): text i of each row into column Columns[i] (none for -1), as
  // SetCellAsString would write them, without notifying (a filling grid repaints once when
  // done). Clears Sorted.
  void SetTextRows(Integer FirstRow, const TTextRows& Rows, Integer From, Integer Count,
                   const std::vector<Integer>& Columns);

  void AddColumn();
  void InsertColumn(Integer Pos);
  void DeleteColumn(Integer Index);
  void ClearColumns();
  void MoveColumn(Integer CurIndex, Integer NewIndex);
  void ColumnsChange(TColumnsOperation ChangeOpearation, Integer Value1, Integer Value2);

  void SortColumn(Integer ACol, TSortType ASortType, TSortKind ASortKind, bool Resort);

  virtual void DoCellChange();
  virtual void DoCompare(TCell* Cell1, TCell* Cell2, Integer& Compare);

  // Bytes the store holds for its rows and cells (texts' own buffers not counted).
  std::size_t MemoryUsage() const;
  // Bytes of the texts' own buffers.
  std::size_t TextMemoryUsage() const;

  // -- used by the cells
  Integer LastColIndex() const { return FColIndex; }
  Integer LastRowIndex() const { return FRowIndex; }
  INxCellsHost* Host() const { return dynamic_cast<INxCellsHost*>(FGrid); }
  bool ReadBoolean(TCellColumn& C, std::uint32_t Slot);
  TDateTime ReadDateTime(TCellColumn& C, std::uint32_t Slot);
  double ReadFloat(TCellColumn& C, std::uint32_t Slot);
  Integer ReadInteger(TCellColumn& C, std::uint32_t Slot);
  String ReadString(TCellColumn& C, std::uint32_t Slot);
  void WriteBoolean(TCellColumn& C, std::uint32_t Slot, bool Value);
  void WriteDateTime(TCellColumn& C, std::uint32_t Slot, TDateTime Value);
  void WriteFloat(TCellColumn& C, std::uint32_t Slot, double Value);
  void WriteInteger(TCellColumn& C, std::uint32_t Slot, Integer Value);
  void WriteString(TCellColumn& C, std::uint32_t Slot, const String& Value);
  void ClearValue(TCellColumn& C, std::uint32_t Slot);

 private:
  struct TCellStyle {
    TCellKind Kind;
    std::uint8_t Flags;
    TColor Color, TextColor;
    TNxVirtualColumn* Virtual;
  };
  void StoreText(TCellColumn& C, std::uint32_t Slot, const String& Value);
  TCellStyle StyleForColumn(Integer ColumnIndex, bool AutoIncAsInteger) const;
  // The styles AddRow gives new cells, one per column: kept while the columns and what they
  // give new cells stay the same (rows are often added one at a time).
  const TCellStyle* NewRowStyles();
  void InitCell(TCellColumn& C, std::uint32_t Slot, const TCellStyle& S);
  // Empties a column; its cells made next are of the style given.
  static void ResetColumn(TCellColumn& C, const TCellStyle& S);
  std::uint32_t AllocSlot();
  void FreeSlot(std::uint32_t Slot);
  TRow& SlotRow(std::uint32_t Slot) const { return FRowPool[Slot >> 12][Slot & 4095]; }
  TRow* NewRow();
  TCellColumn& Column(Integer ACol) const;
  std::uint32_t SlotOf(Integer ARow) const;
  void CheckRow(Integer ARow) const;
  void SetPosition(Integer ACol, Integer ARow) {
    FColIndex = ACol;
    FRowIndex = ARow;
  }
  // The column and row slot of a cell, both indexes checked; the cell becomes the current one.
  struct TCellPlace {
    TCellColumn& Column;
    std::uint32_t Slot;
  };
  TCellPlace Place(Integer ACol, Integer ARow) {
    TCellColumn& c = Column(ACol);
    std::uint32_t s = SlotOf(ARow);
    SetPosition(ACol, ARow);
    return {c, s};
  }
  TCell* ViewOf(TCellColumn& C, std::uint32_t Slot);
  TCell* NewView(TCellKind Kind);
  void ReverseRows();

  std::vector<std::unique_ptr<TCellColumn>> FCellsList;
  Integer FColIndex = 0;
  TNxColumns* FColumns;
  TComponent* FGrid;
  Integer FRowHeight = 16;
  Integer FRowIndex = 0;
  std::vector<TRow*> FRowsList;
  bool FSorted = false;
  Integer FSortIndex = -1;
  TSortKind FSortKind = skAscending;
  Integer FVisibleRowCount = 0;

  std::vector<TCellStyle> FNewRowStyles;
  std::uint64_t FNewRowStylesStamp = 0;
  bool FNewRowStylesValid = false;

  std::vector<std::unique_ptr<TRow[]>> FRowPool;
  std::vector<std::uint32_t> FFreeSlots;
  std::uint32_t FSlotCount = 0;
};
