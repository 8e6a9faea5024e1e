#pragma once
// The cell store of the data grid: rows (TRow), typed cells (TCell and descendants) and the
// row tree, sorted by one column.
//
// Storage: each column keeps its cells' values in typed arrays (one per value kind in use)
// indexed by a row slot; a row object keeps its slot for life, so moving and sorting rows
// only reorders the row list. TCell objects are views created on the first GetCell of a
// cell and kept until its row or column goes; the store's own accessors (CellAsString,
// SetCellAsString, ...) reach the values without creating views.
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
  void* Data = nullptr;
  bool Expanded = true;
  bool Selected = false;
  bool Visible = true;
  Integer ImageIndex = -1;
  Integer Level = 0;
  TRow* ParentRow = nullptr;
  Integer RowHeight = 0;
  bool Shown() const { return FShown; }
  bool HasChildren() const { return FChildCount > 0; }
  void AddChild() { ++FChildCount; }
  void DeleteChild() { --FChildCount; }
  void Clear() { FChildCount = 0; }

 private:
  friend class TCells;
  Integer FChildCount = 0;
  bool FShown = true;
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

// The values of one column, indexed by row slot.
struct TCellColumn {
  std::vector<std::uint8_t> Kind;   // TCellKind per slot
  std::vector<std::uint8_t> Flags;  // bits 0-3 font style, 4 empty, 5 locked, 6 Boolean value
  std::vector<TColor> Color, TextColor;
  std::vector<double> Num;          // date-time and float cells
  std::vector<Integer> Int;         // integer cells
  std::vector<String> Str;          // text cells
  std::vector<TGUID> Guid;          // GUID cells
  std::unordered_map<std::uint32_t, String> Hints;
  std::unordered_map<std::uint32_t, TObject*> Objects;
  std::unordered_map<std::uint32_t, TCell*> Views;
  TNxVirtualColumn* VirtualColumn = nullptr;
  std::uint32_t Size = 0;  // slots the arrays cover

  ~TCellColumn();
  void Grow(std::uint32_t slots);
  void FreeSlot(std::uint32_t slot);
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
