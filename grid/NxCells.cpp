// The cell store: rows, typed values and their conversions, rows and columns operations.
#include "grid/NxCells.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

// Keeps grid cells by column: values lie in arrays indexed by slot, and a row is a TRow carrying
// its slot number. Moving or swapping rows reorders pointers in FRowsList and leaves the cell data
// in place. The Read and Write methods switch on the kind stored for a slot; TCell objects are
// views, made on demand and owned by their column, that forward to them. FColIndex and FRowIndex
// are shared state behind increment cells, virtual cells and the change event, so they must name
// the cell at hand. Columns must stay in step with FColumns, which gives new cells their kind and
// look.
FENWIC_IMPLEMENT_CLASS(TCell, TObject)
FENWIC_IMPLEMENT_CLASS(TBooleanCell, TCell)
FENWIC_IMPLEMENT_CLASS(TDateTimeCell, TCell)
FENWIC_IMPLEMENT_CLASS(TFloatCell, TCell)
FENWIC_IMPLEMENT_CLASS(TIntegerCell, TCell)
FENWIC_IMPLEMENT_CLASS(TStringCell, TCell)
FENWIC_IMPLEMENT_CLASS(TIncrementCell, TCell)
FENWIC_IMPLEMENT_CLASS(TGuidCell, TCell)
FENWIC_IMPLEMENT_CLASS(TVirtualCell, TCell)
FENWIC_IMPLEMENT_CLASS(TCells, TObject)

namespace {
// One flag byte per cell: the low four bits hold the font style, the others are single switches. A
// boolean cell keeps its value here too, so 0x43 is a true cell with style bits 3 that is neither
// empty nor locked.
constexpr std::uint8_t kStyleMask = 0x0F, kEmpty = 0x10, kLocked = 0x20, kBool = 0x40;
// Rows per block of FRowPool. AllocSlot finds the block with a shift by 12, which is 4096, so the
// two must change together: slot 5000 lies in block 1.
constexpr std::uint32_t kChunk = 4096;
// A store of this many rows gives the memory it frees back to the system at once.
constexpr std::uint32_t kLargeStore = 1 << 16;

String BoolText(bool b) { return b ? u"True" : u"False"; }

// Changes the value bit alone, so the font style, empty and locked bits in the same byte survive a
// write.
void SetBoolValue(TCellColumn& C, std::uint32_t S, bool V) {
  const std::uint8_t f = C.FlagsAt(S);
  C.SetFlags(S, static_cast<std::uint8_t>(V ? (f | kBool) : (f & ~kBool)));
}

// A text cell's number as NxTryTextToFloat reads it, without a string for short texts.
bool TextViewNumber(const TTextView& T, double& Value) {
  // An empty text is not a number; Value is left untouched.
  if (T.Length == 0) return false;
  return NxTryTextToFloat(T.ToString(), Value);
}

// An empty text goes to StrToBool as it is, whereas TextAsDateTime below turns one into 0.
bool TextAsBoolean(const String& s) { return StrToBool(s); }
TDateTime TextAsDateTime(const String& s) { return s.empty() ? 0 : StrToDateTime(s); }
double TextAsFloat(const String& s) {
  double v;
  if (TryStrToFloat(s, v)) return v;
  return static_cast<double>(StrToFloat(s));  // beyond double's range, or raises on a bad text
}
Integer TextAsInteger(const String& s) { return StrToInt(s); }

// "1" or, with A to Z lower-cased, "true".
bool TextIsTrue(const String& s) {
  if (s == u"1") return true;
  // The length test comes before the loop so that s[i] stays in range. "TRUE" and "True" pass,
  // "yes" and " true" do not.
  if (s.size() != 4) return false;
  static const char16_t t[] = u"true";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = s[i];
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    if (c != t[i]) return false;
  }
  return true;
}
}  // namespace

// --- column storage --------------------------------------------------------------------

TCellColumn::~TCellColumn() {
  // The column owns its views; a TCell pointer handed out earlier dies with it.
  for (auto& [slot, view] : Views) delete view;
}

// Makes the arrays cover at least the given number of slots. Size is the length shared by the
// arrays in use; an empty Kind, Flags or colour array means that the Uniform value holds for the
// whole column.
void TCellColumn::Grow(std::uint32_t slots) {
  if (slots <= Size) return;
  // Rows mostly come one at a time: the arrays are extended by a run of slots within the
  // room they already have (reserved, or left by the last growth), not once per new cell.
  // Slots past the last one in use are never read; a new row's cells are initialised.
  // Past that room the arrays grow by a quarter, not twice over: a list of a million rows
  // would otherwise hold room for up to a million more.
  constexpr std::size_t kRun = 4096;
  std::size_t room = Room;
  // Arrays that are still empty can have room reserved by ReserveRows, so capacities are looked at
  // as well as Room.
  for (std::size_t c : {Kind.capacity(), Flags.capacity(), Text.capacity(), Num.capacity(), Int.capacity()})
    room = std::max(room, c);
  // With room for 100000 slots and 100001 wanted, the room becomes 125000, since a quarter more
  // beats 100001 + 4096. From nothing, one slot gives room for 4097.
  if (room < slots) room = std::max<std::size_t>(std::size_t(slots) + kRun, room + room / 4);
  // Size moves on by one run at most, here from 100000 to 104097, though 125000 are reserved.
  slots = static_cast<std::uint32_t>(std::min(room, std::size_t(slots) + kRun));
  // Reserving first lets the resizes below stay within that room instead of growing each array by
  // the vector's own factor.
  Reserve(static_cast<std::uint32_t>(std::min<std::size_t>(room, UINT32_MAX)));
  Size = slots;
  // The new slots get the uniform value, which is what they stood for while the array was empty.
  // Empty arrays stay empty.
  if (!Kind.empty()) Kind.resize(slots, UniformKind);
  if (!Flags.empty()) Flags.resize(slots, UniformFlags);
  if (!Color.empty()) Color.resize(slots, UniformColor);
  if (!TextColor.empty()) TextColor.resize(slots, UniformTextColor);
  if (!Num.empty()) Num.resize(slots);
  if (!Int.empty()) Int.resize(slots);
  if (!Text.empty()) Text.resize(slots);
  if (!Guid.empty()) Guid.resize(slots);
}

// Room remembers the request even when the arrays are empty, so that a later Grow sizes them from
// it. A smaller request does not lower it.
void TCellColumn::Reserve(std::uint32_t slots) {
  Room = std::max(Room, slots);
  if (!Kind.empty()) Kind.reserve(slots);
  if (!Flags.empty()) Flags.reserve(slots);
  if (!Color.empty()) Color.reserve(slots);
  if (!TextColor.empty()) TextColor.reserve(slots);
  if (!Num.empty()) Num.reserve(slots);
  if (!Int.empty()) Int.reserve(slots);
  if (!Text.empty()) Text.reserve(slots);
  if (!Guid.empty()) Guid.reserve(slots);
}

// Takes the column back to no slots with a new uniform look. Views are deleted, so TCell pointers
// into the column must not be used afterwards. VirtualColumn is not touched; ResetColumn sets it
// for a virtual column.
void TCellColumn::Reset(TCellKind K, std::uint8_t F, TColor C, TColor T) {
  for (auto& [slot, view] : Views) delete view;
  Views.clear();
  Hints.clear();
  Objects.clear();
  Kind = {};
  Flags = {};
  Color = {};
  TextColor = {};
  Num = {};
  Int = {};
  Text = {};
  // The numbers in Text are places in Texts, so the two have to be emptied together.
  Texts.Clear();
  Guid = {};
  Size = 0;
  Room = 0;
  UniformKind = K;
  UniformFlags = F;
  UniformColor = C;
  UniformTextColor = T;
}

// Drops the kind, flags and colours of single cells but keeps Size, the values, hints and views.
// It suits a column without live rows, which is when AddRow calls it; otherwise cells would take a
// kind that does not match their stored value.
void TCellColumn::SetUniform(TCellKind K, std::uint8_t F, TColor C, TColor T) {
  Kind = {};
  Flags = {};
  Color = {};
  TextColor = {};
  UniformKind = K;
  UniformFlags = F;
  UniformColor = C;
  UniformTextColor = T;
}

// Forgets what a deleted row left under its slot. AllocSlot hands the slot out again, and without
// this the next row would inherit the old hint, object reference and view. Numbers may stay,
// because InitCell overwrites them.
void TCellColumn::FreeSlot(std::uint32_t slot) {
  if (!Views.empty()) {
    auto it = Views.find(slot);
    if (it != Views.end()) {
      delete it->second;
      Views.erase(it);
    }
  }
  if (!Hints.empty()) Hints.erase(slot);
  if (!Objects.empty()) Objects.erase(slot);
  // Place 0 stands for the empty text. Text has no entry for the slot when the column never held a
  // text cell.
  if (slot < Text.size()) Text[slot] = 0;
}

// --- TCell -----------------------------------------------------------------------------

Integer TCell::ColumnIndex() const { return FCells->LastColIndex(); }
// A view knows its slot, not its row, so this passes on the store's last row index.
// TCells::GetCellRowIndex is the search that finds a view's own row.
Integer TCell::RowIndex() const { return FCells->LastRowIndex(); }

// The host decides the colour actually drawn; without one the stored colour is the answer.
TColor TCell::GetActualColor() {
  INxCellsHost* h = FCells->Host();
  return h ? h->GetActualCellColor(ColumnIndex(), RowIndex()) : Color();
}
TColor TCell::GetActualFontColor() {
  INxCellsHost* h = FCells->Host();
  return h ? h->GetActualCellFontColor(ColumnIndex(), RowIndex()) : TextColor();
}
String TCell::DisplayText() {
  INxCellsHost* h = FCells->Host();
  return h ? h->GetDrawText(ColumnIndex(), RowIndex()) : AsString();
}
bool TCell::Highlighted() {
  INxCellsHost* h = FCells->Host();
  return h && h->IsCellHighlighted(ColumnIndex(), RowIndex());
}

void TCell::NotifyChange() { FCells->DoCellChange(); }

TColor TCell::Color() const { return FColumn->ColorAt(FSlot); }
// The colour is stored even in a locked cell; the lock only holds back the notification. The font
// style, hint and text colour setters follow the same rule.
void TCell::SetColor(TColor Value) {
  FColumn->SetColor(FSlot, Value);
  if (!Locked()) NotifyChange();
}
TFontStyles TCell::FontStyle() const { return TFontStyles::FromBits(FColumn->FlagsAt(FSlot) & kStyleMask); }
void TCell::SetFontStyle(TFontStyles Value) {
  const std::uint8_t f = FColumn->FlagsAt(FSlot);
  // Both sides are masked so that a style cannot spill into the empty, locked or boolean bits.
  FColumn->SetFlags(FSlot, static_cast<std::uint8_t>((f & ~kStyleMask) | (Value.Bits() & kStyleMask)));
  if (!Locked()) NotifyChange();
}
String TCell::Hint() const {
  auto it = FColumn->Hints.find(FSlot);
  return it == FColumn->Hints.end() ? String() : it->second;
}
void TCell::SetHint(const String& Value) {
  // An empty hint removes the entry, so the map holds non-empty hints only and a column without
  // hints costs CellHint no search.
  if (Value.empty()) FColumn->Hints.erase(FSlot);
  else FColumn->Hints[FSlot] = Value;
  if (!Locked()) NotifyChange();
}
TColor TCell::TextColor() const { return FColumn->TextColorAt(FSlot); }
void TCell::SetTextColor(TColor Value) {
  FColumn->SetTextColor(FSlot, Value);
  if (!Locked()) NotifyChange();
}
bool TCell::Empty() const { return FColumn->FlagsAt(FSlot) & kEmpty; }
// Sets the flag and leaves the stored value alone. Unlike the colour setters it notifies for a
// locked cell too.
void TCell::SetEmpty(bool Value) {
  const std::uint8_t f = FColumn->FlagsAt(FSlot);
  FColumn->SetFlags(FSlot, static_cast<std::uint8_t>(Value ? (f | kEmpty) : (f & ~kEmpty)));
  NotifyChange();
}
bool TCell::Locked() const { return FColumn->FlagsAt(FSlot) & kLocked; }
// Locking changes no visible content and raises no notification.
void TCell::SetLocked(bool Value) {
  const std::uint8_t f = FColumn->FlagsAt(FSlot);
  FColumn->SetFlags(FSlot, static_cast<std::uint8_t>(Value ? (f | kLocked) : (f & ~kLocked)));
}
TNxCellState TCell::State() const {
  TNxCellState s;
  if (Empty()) s.Include(cstEmpty);
  if (Locked()) s.Include(cstLocked);
  return s;
}
TObject* TCell::ObjectReference() const {
  auto it = FColumn->Objects.find(FSlot);
  return it == FColumn->Objects.end() ? nullptr : it->second;
}
// The column keeps the bare pointer and does not own the object: FreeSlot and Reset drop the entry
// without deleting it. Null removes the entry.
void TCell::SetObjectReference(TObject* Value) {
  if (Value) FColumn->Objects[FSlot] = Value;
  else FColumn->Objects.erase(FSlot);
}

// The typed view classes share these bodies. The store picks the conversion by the kind recorded
// for the slot, not by the class of the view, so views and the CellAs methods give the same
// results.
#define NX_CELL_IMPL(Name)                                                                       \
  bool Name::GetAsBoolean() { return FCells->ReadBoolean(*FColumn, FSlot); }                     \
  TDateTime Name::GetAsDateTime() { return FCells->ReadDateTime(*FColumn, FSlot); }              \
  double Name::GetAsFloat() { return FCells->ReadFloat(*FColumn, FSlot); }                       \
  Integer Name::GetAsInteger() { return FCells->ReadInteger(*FColumn, FSlot); }                  \
  String Name::GetAsString() { return FCells->ReadString(*FColumn, FSlot); }                     \
  void Name::DoSetAsBoolean(bool Value) { FCells->WriteBoolean(*FColumn, FSlot, Value); }        \
  void Name::DoSetAsDateTime(TDateTime Value) { FCells->WriteDateTime(*FColumn, FSlot, Value); } \
  void Name::DoSetAsFloat(double Value) { FCells->WriteFloat(*FColumn, FSlot, Value); }          \
  void Name::DoSetAsInteger(Integer Value) { FCells->WriteInteger(*FColumn, FSlot, Value); }     \
  void Name::DoSetAsString(const String& Value) { FCells->WriteString(*FColumn, FSlot, Value); } \
  void Name::Clear() { FCells->ClearValue(*FColumn, FSlot); }
NX_CELL_IMPL(TBooleanCell)
NX_CELL_IMPL(TDateTimeCell)
NX_CELL_IMPL(TFloatCell)
NX_CELL_IMPL(TIntegerCell)
NX_CELL_IMPL(TStringCell)
NX_CELL_IMPL(TIncrementCell)
NX_CELL_IMPL(TGuidCell)
NX_CELL_IMPL(TVirtualCell)
#undef NX_CELL_IMPL

TGUID TGuidCell::AsGuid() const { return FColumn->Guid[FSlot]; }
// Writes straight into the array, without a change notification. The Guid array exists by then,
// because InitCell makes it when a cell gets the guid kind.
void TGuidCell::SetAsGuid(const TGUID& Value) { FColumn->Guid[FSlot] = Value; }
TNxVirtualColumn* TVirtualCell::Column() const { return FColumn->VirtualColumn; }

// --- value conversions -----------------------------------------------------------------

bool TCells::ReadBoolean(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckBoolean: return C.FlagsAt(S) & kBool;
    // Only a value above zero counts as true: 3 gives true, 0 and -1 give false.
    case ckIntegerCell: return C.Int[S] > 0;
    case ckString: return TextAsBoolean(C.TextAt(S));
    case ckGuid:
    case ckVirtual: return TextAsBoolean(ReadString(C, S));
    default: return false;
  }
}

// Date and float cells share the Num array, so a float is taken as a date unchanged. Boolean,
// integer and increment cells have no date and give 0.
TDateTime TCells::ReadDateTime(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckDateTime:
    case ckFloat: return C.Num[S];
    case ckString: return TextAsDateTime(C.TextAt(S));
    case ckGuid:
    case ckVirtual: return TextAsDateTime(ReadString(C, S));
    default: return 0;
  }
}

double TCells::ReadFloat(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckBoolean: return (C.FlagsAt(S) & kBool) ? 1.0 : 0.0;
    case ckDateTime:
    case ckFloat: return C.Num[S];
    case ckIntegerCell: return C.Int[S];
    case ckString: return TextAsFloat(C.TextAt(S));
    // An increment cell stores nothing: its value is its row position counted from 1, so row 0
    // reads 1 and the number follows the position when rows move.
    case ckIncrement: return FRowIndex + 1.0;
    default: return TextAsFloat(ReadString(C, S));
  }
}

Integer TCells::ReadInteger(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckBoolean: return (C.FlagsAt(S) & kBool) ? 1 : 0;
    // A date drops its time of day while a float is rounded: 2.7 gives 2 from a date cell and 3
    // from a float cell.
    case ckDateTime: return static_cast<Integer>(std::trunc(C.Num[S]));
    case ckFloat: return static_cast<Integer>(Round(C.Num[S]));
    case ckIntegerCell: return C.Int[S];
    case ckString: return TextAsInteger(C.TextAt(S));
    case ckIncrement: return FRowIndex + 1;
    // Guid and virtual cells have no number of their own and go through their text.
    default: return TextAsInteger(ReadString(C, S));
  }
}

String TCells::ReadString(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckBoolean: return BoolText(C.FlagsAt(S) & kBool);
    case ckDateTime: return DateTimeToStr(C.Num[S]);
    case ckFloat: return FloatToStr(C.Num[S]);
    case ckIntegerCell: return IntToStr(C.Int[S]);
    case ckString: return C.TextAt(S);
    // Widened before adding, so the highest row index cannot overflow.
    case ckIncrement: return IntToStr(Int64(FRowIndex) + 1);
    case ckGuid: return GUIDToString(C.Guid[S]);
    case ckVirtual: {
      String value;
      // The text of a virtual cell is asked for on each read, by position rather than by slot.
      // Without a virtual column it stays empty.
      if (C.VirtualColumn) C.VirtualColumn->DoGetText(FColIndex, FRowIndex, value);
      return value;
    }
  }
  return String();
}

void TCells::WriteBoolean(TCellColumn& C, std::uint32_t S, bool V) {
  switch (C.KindAt(S)) {
    case ckBoolean: SetBoolValue(C, S, V); break;
    case ckDateTime: C.Num[S] = Date(); break;
    case ckFloat: C.Num[S] = 0; break;
    case ckIntegerCell: C.Int[S] = V ? 1 : 0; break;
    case ckString: C.SetText(S, BoolText(V)); break;
    case ckGuid:
    case ckVirtual: WriteString(C, S, BoolText(V)); break;
    // An increment cell has nothing to store and ignores the write, yet the change is still
    // announced below.
    default: break;
  }
  DoCellChange();
}

void TCells::WriteDateTime(TCellColumn& C, std::uint32_t S, TDateTime V) {
  switch (C.KindAt(S)) {
    // A date has no boolean or integer form here: those kinds are set to false and 0 whatever the
    // date.
    case ckBoolean: SetBoolValue(C, S, false); break;
    case ckDateTime:
    case ckFloat: C.Num[S] = V; break;
    case ckIntegerCell: C.Int[S] = 0; break;
    case ckString: C.SetText(S, DateTimeToStr(V)); break;
    case ckGuid:
    case ckVirtual: WriteString(C, S, DateTimeToStr(V)); break;
    default: break;
  }
  DoCellChange();
}

void TCells::WriteFloat(TCellColumn& C, std::uint32_t S, double V) {
  switch (C.KindAt(S)) {
    case ckBoolean: SetBoolValue(C, S, V != 0); break;
    case ckDateTime:
    case ckFloat: C.Num[S] = V; break;
    case ckIntegerCell: {
      // Tested before the cast, because converting a double outside the integer's range is
      // undefined in C++. The limits lie half a unit outside the range to allow for rounding:
      // 2147483647.4 is stored as 2147483647, while 2147483647.5 is refused. NaN and infinities
      // are caught by isfinite.
      if (!std::isfinite(V) || V >= 2147483647.5 || V < -2147483648.5)
        ConvertError(u"Floating point value out of the integer range");
      C.Int[S] = static_cast<Integer>(Round(V));
      break;
    }
    case ckString: C.SetText(S, FloatToStr(V)); break;
    case ckGuid:
    case ckVirtual: WriteString(C, S, FloatToStr(V)); break;
    default: break;
  }
  DoCellChange();
}

void TCells::WriteInteger(TCellColumn& C, std::uint32_t S, Integer V) {
  switch (C.KindAt(S)) {
    case ckBoolean: SetBoolValue(C, S, V != 0); break;
    case ckDateTime:
    // A 32-bit integer fits a double exactly, so nothing is lost.
    case ckFloat: C.Num[S] = V; break;
    case ckIntegerCell: C.Int[S] = V; break;
    case ckString: C.SetText(S, IntToStr(V)); break;
    case ckGuid:
    case ckVirtual: WriteString(C, S, IntToStr(V)); break;
    default: break;
  }
  DoCellChange();
}

// A text written into a cell of any kind (without the notification); inlined into the writers
// that take a text, which the data grid calls once per cell it is filled with.
inline void TCells::StoreText(TCellColumn& C, std::uint32_t S, const String& V) {
  // The conversion finishes before the assignment, so a text that raises leaves the old value in
  // place. A boolean cell does not raise: a text other than "1" or "true" makes it false. An empty
  // text gives 0 in date and integer cells, while float and guid cells hand it to their parser.
  switch (C.KindAt(S)) {
    case ckBoolean: SetBoolValue(C, S, TextIsTrue(V)); break;
    case ckDateTime: C.Num[S] = V.empty() ? 0 : StrToDateTime(V); break;  // raises on bad text
    case ckFloat: C.Num[S] = TextAsFloat(V); break;
    case ckIntegerCell: C.Int[S] = V.empty() ? 0 : TextAsInteger(V); break;
    case ckString: C.SetText(S, V); break;
    case ckGuid: C.Guid[S] = StringToGUID(V); break;
    case ckVirtual:
      if (C.VirtualColumn) C.VirtualColumn->DoSetText(FColIndex, FRowIndex, V);
      break;
    default: break;
  }
}

void TCells::WriteString(TCellColumn& C, std::uint32_t S, const String& V) {
  // If the conversion raises, the notification below is not reached.
  StoreText(C, S, V);
  DoCellChange();
}

void TCells::ClearValue(TCellColumn& C, std::uint32_t S) {
  switch (C.KindAt(S)) {
    case ckBoolean: SetBoolValue(C, S, false); break;
    case ckDateTime:
    case ckFloat: C.Num[S] = 0; break;
    case ckIntegerCell: C.Int[S] = 0; break;
    // Place 0 is the empty text.
    case ckString: C.Text[S] = 0; break;
    // Nothing is stored, so nothing changes and no notification goes out. Guid and virtual cells
    // below keep their value too, but do notify.
    case ckIncrement: return;
    default: break;
  }
  DoCellChange();
}

// --- the store -------------------------------------------------------------------------

TCells::TCells(TComponent* Grid, TNxColumns* Columns) : FColumns(Columns), FGrid(Grid) {}

TCells::~TCells() {
  // While there are columns, ClearRows reads their look through StyleForColumn, so a non-null
  // FColumns must still be alive when the store is destroyed.
  ClearRows();
  ClearColumns();
}

// Checks the index, then gives the column. DeleteColumn and MoveColumn call it for the check
// alone.
TCellColumn& TCells::Column(Integer ACol) const {
  if (ACol < 0 || ACol >= ColCount()) ListIndexError(ACol);
  return *FCellsList[ACol];
}

void TCells::CheckRow(Integer ARow) const {
  if (ARow < 0 || ARow >= RowCount()) ListIndexError(ARow);
}

// Turns a row position into its slot. The position changes when rows are moved, inserted or
// deleted; the slot stays with the row for its whole life.
std::uint32_t TCells::SlotOf(Integer ARow) const {
  CheckRow(ARow);
  return FRowsList[ARow]->FSlot;
}

TRow* TCells::GetRow(Integer Index) const {
  CheckRow(Index);
  return FRowsList[Index];
}

// Searches the list by pointer, so the cost grows with the row count. A row that is not in the
// list gives -1.
Integer TCells::GetRowIndex(const TRow* ARow) const {
  auto it = std::find(FRowsList.begin(), FRowsList.end(), ARow);
  return it == FRowsList.end() ? -1 : static_cast<Integer>(it - FRowsList.begin());
}

// Makes the bare view; ViewOf then ties it to its column and slot, and it must not be used before
// that.
TCell* TCells::NewView(TCellKind Kind) {
  switch (Kind) {
    case ckBoolean: return new TBooleanCell(this);
    case ckDateTime: return new TDateTimeCell(this);
    case ckFloat: return new TFloatCell(this);
    case ckIntegerCell: return new TIntegerCell(this);
    case ckIncrement: return new TIncrementCell(this);
    case ckGuid: return new TGuidCell(this);
    case ckVirtual: return new TVirtualCell(this);
    default: return new TStringCell(this);
  }
}

// Keeps one view per slot, so asking again gives the same pointer. The view's class comes from the
// cell's kind at the moment it is made.
TCell* TCells::ViewOf(TCellColumn& C, std::uint32_t Slot) {
  auto [it, inserted] = C.Views.try_emplace(Slot, nullptr);
  if (inserted) {
    try {
      TCell* v = NewView(C.KindAt(Slot));
      v->FColumn = &C;
      v->FSlot = Slot;
      it->second = v;
    } catch (...) {
      // The entry was added with a null pointer. Left behind, it would be taken for a finished
      // view by the next call, which would return null.
      C.Views.erase(it);
      throw;
    }
  }
  return it->second;
}

// The column owns the result, so the caller must not delete it. It is gone once its row or column
// is deleted or the rows are cleared.
TCell* TCells::GetCell(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ViewOf(p.Column, p.Slot);
}

// Answers from the stored kind without creating a view; the cases must match those of NewView.
TClass TCells::CellClass(Integer ACol, Integer ARow) const {
  TCellColumn& c = Column(ACol);
  switch (c.KindAt(SlotOf(ARow))) {
    case ckBoolean: return TBooleanCell::StaticClass();
    case ckDateTime: return TDateTimeCell::StaticClass();
    case ckFloat: return TFloatCell::StaticClass();
    case ckIntegerCell: return TIntegerCell::StaticClass();
    case ckIncrement: return TIncrementCell::StaticClass();
    case ckGuid: return TGuidCell::StaticClass();
    case ckVirtual: return TVirtualCell::StaticClass();
    default: return TStringCell::StaticClass();
  }
}

Integer TCells::GetCellColumnIndex(const TCell* ACell) const {
  if (!ACell) return -1;
  // Columns are told apart by address, so a cell of another store gives -1.
  for (Integer i = 0; i < ColCount(); ++i)
    if (FCellsList[i].get() == ACell->FColumn) return i;
  return -1;
}

Integer TCells::GetCellRowIndex(const TCell* ACell) const {
  // The column is checked first because slot numbers repeat from store to store: a foreign cell
  // could otherwise match a row here.
  if (!ACell || GetCellColumnIndex(ACell) < 0) return -1;
  for (Integer r = 0; r < RowCount(); ++r)
    if (FRowsList[r]->FSlot == ACell->FSlot) return r;
  return -1;
}

// Counts descendants at all depths. A row's descendants are the rows right after it with a greater
// Level, ending at the first row that is not deeper. With levels 0, 1, 2, 1, 0 row 0 has three.
Integer TCells::GetChildCount(Integer Index) const {
  Integer level = GetRow(Index)->Level, n = 0;
  for (Integer r = Index + 1; r < RowCount() && FRowsList[r]->Level > level; ++r) ++n;
  return n;
}

// Counts direct children only: in the same example, with levels 0, 1, 2, 1, 0, row 0 has two.
Integer TCells::GetChildsCount(Integer Index) const {
  Integer level = GetRow(Index)->Level, n = 0;
  for (Integer r = Index + 1; r < RowCount() && FRowsList[r]->Level > level; ++r)
    if (FRowsList[r]->Level == level + 1) ++n;
  return n;
}

Integer TCells::GetAbsoluteIndex(Integer ParentRow, Integer Index) const {
  // The Index-th direct child of ParentRow (0-based); -1 when there is none.
  Integer level = GetRow(ParentRow)->Level, k = 0;
  // k moves on for direct children only, as the level test comes first. With levels 0, 1, 2, 1, 0
  // and Index 1 the answer is row 3.
  for (Integer r = ParentRow + 1; r < RowCount() && FRowsList[r]->Level > level; ++r)
    if (FRowsList[r]->Level == level + 1 && k++ == Index) return r;
  return -1;
}

// -- typed access without views

bool TCells::CellAsBoolean(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ReadBoolean(p.Column, p.Slot);
}
TDateTime TCells::CellAsDateTime(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ReadDateTime(p.Column, p.Slot);
}
double TCells::CellAsFloat(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ReadFloat(p.Column, p.Slot);
}
Integer TCells::CellAsInteger(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ReadInteger(p.Column, p.Slot);
}
String TCells::CellAsString(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return ReadString(p.Column, p.Slot);
}
TColor TCells::CellColor(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return p.Column.ColorAt(p.Slot);
}
TColor TCells::CellTextColor(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return p.Column.TextColorAt(p.Slot);
}
TFontStyles TCells::CellFontStyle(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return TFontStyles::FromBits(p.Column.FlagsAt(p.Slot) & kStyleMask);
}
bool TCells::CellEmpty(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return p.Column.FlagsAt(p.Slot) & kEmpty;
}
// False means that the cell's text is not a number, which can happen for text, guid and virtual
// cells. The other kinds always give a number through ReadFloat.
bool TCells::CellNumber(Integer ACol, Integer ARow, double& Value) {
  TCellPlace p = Place(ACol, ARow);
  switch (p.Column.KindAt(p.Slot)) {
    case ckString: return TextViewNumber(p.Column.TextView(p.Slot), Value);
    case ckVirtual:
    case ckGuid: return NxTryTextToFloat(ReadString(p.Column, p.Slot), Value);
    default: Value = ReadFloat(p.Column, p.Slot); return true;
  }
}
// The place of the cell's text in the column's text store. 0 stands both for an empty text and for
// a cell that is not a text cell.
std::uint32_t TCells::CellTextPlace(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  return p.Column.KindAt(p.Slot) == ckString ? p.Column.Text[p.Slot] : 0;
}

namespace {
// Shared by RaiseNotANumber and ForEachNumber so that both report a bad text with the same
// message.
[[noreturn]] void RaiseNotANumberText(const String& Text) {
  throw EConvertError(Format(SInvalidFloat, {Text}));
}
}  // namespace

void TCells::RaiseNotANumber(Integer ACol, Integer ARow) { RaiseNotANumberText(CellAsString(ACol, ARow)); }

// Meant to be called once per row while walking down the rows. It only hints to the processor and
// changes no result. With ACol -1 it fetches row objects alone, as ForEachNumber needs.
void TCells::PrefetchAhead(Integer ACol, Integer ARow) const {
  // Three steps, each reading only what an earlier step brought in: the row object far
  // ahead, then the cell's values (the row object gives their place), then the buffer of a
  // text cell (its string gives the address).
  constexpr Integer kTextAhead = 16, kCellAhead = 32, kRowAhead = 48;
  const Integer n = RowCount();
  if (ARow < 0) return;
  if (ARow + kRowAhead < n) __builtin_prefetch(FRowsList[ARow + kRowAhead]);
  if (ACol < 0 || ACol >= ColCount()) return;
  const TCellColumn& c = *FCellsList[ACol];
  if (ARow + kCellAhead < n) {
    const std::uint32_t s = FRowsList[ARow + kCellAhead]->FSlot;
    // Kind is empty while the column is uniform, and the value arrays exist only for kinds in use,
    // so each size is tested before the address is taken.
    if (s < c.Kind.size()) __builtin_prefetch(&c.Kind[s]);
    if (s < c.Num.size()) __builtin_prefetch(&c.Num[s]);
    if (s < c.Int.size()) __builtin_prefetch(&c.Int[s]);
    if (s < c.Text.size()) __builtin_prefetch(&c.Text[s]);
  }
  if (ARow + kTextAhead < n && !c.Text.empty()) {
    const std::uint32_t s = FRowsList[ARow + kTextAhead]->FSlot;
    if (s < c.Text.size() && s < c.Size && c.KindAt(s) == ckString)
      if (const std::uint8_t* p = c.Texts.Address(c.Text[s])) __builtin_prefetch(p);
  }
}

// Feeds the column's numbers to Add in slot order, not row order, so Add must not depend on the
// order. False means that nothing was added and the caller has to go row by row. A text that is
// not a number raises, possibly after earlier numbers were added.
bool TCells::ForEachNumber(Integer ACol, const std::vector<bool>* Included,
                           const std::function<void(double)>& Add) {
  TCellColumn& c = Column(ACol);
  const std::uint32_t slots = FSlotCount;
  // The arrays do not reach every slot in use, so indexing them by slot could run past their end.
  if (c.Size < slots) return false;
  // The slots to read: those of the included rows, or every slot in use.
  std::vector<bool> read;
  if (Included) {
    read.assign(slots, false);
    // Rows beyond the end of Included count as not included.
    const Integer n = std::min<Integer>(RowCount(), static_cast<Integer>(Included->size()));
    for (Integer r = 0; r < n; ++r) {
      PrefetchAhead(-1, r);
      // Included goes by row position and read by slot: if row 0 lies in slot 7, Included[0] sets
      // read[7].
      if ((*Included)[r]) read[FRowsList[r]->FSlot] = true;
    }
  } else if (!FFreeSlots.empty()) {
    // Freed slots still hold the values of deleted rows and must not be counted.
    read.assign(slots, true);
    for (std::uint32_t s : FFreeSlots) read[s] = false;
  }
  // An empty read list means that every slot is in use and wanted.
  auto reads = [&](std::uint32_t s) { return read.empty() || read[s]; };
  // Increment and virtual cells depend on the row position, which a walk over slots does not know.
  // A pass of its own makes sure that false is returned before the first Add.
  for (std::uint32_t s = 0; s < slots; ++s)
    if (reads(s) && (c.KindAt(s) == ckIncrement || c.KindAt(s) == ckVirtual)) return false;
  for (std::uint32_t s = 0; s < slots; ++s) {
    if (!reads(s)) continue;
    double v = 0;
    switch (c.KindAt(s)) {
      case ckString:
        if (!TextViewNumber(c.TextView(s), v)) RaiseNotANumberText(c.TextAt(s));
        Add(v);
        break;
      case ckGuid: {
        const String text = GUIDToString(c.Guid[s]);
        if (!NxTryTextToFloat(text, v)) RaiseNotANumberText(text);
        Add(v);
        break;
      }
      default:
        // Boolean, date, float and integer cells are left here, and ReadFloat takes those from the
        // slot alone.
        Add(ReadFloat(c, s));
        break;
    }
  }
  return true;
}

String TCells::CellHint(Integer ACol, Integer ARow) {
  TCellPlace p = Place(ACol, ARow);
  if (p.Column.Hints.empty()) return String();
  auto it = p.Column.Hints.find(p.Slot);
  return it == p.Column.Hints.end() ? String() : it->second;
}
void TCells::SetCellAsBoolean(Integer ACol, Integer ARow, bool Value) {
  TCellPlace p = Place(ACol, ARow);
  WriteBoolean(p.Column, p.Slot, Value);
}
void TCells::SetCellAsDateTime(Integer ACol, Integer ARow, TDateTime Value) {
  TCellPlace p = Place(ACol, ARow);
  WriteDateTime(p.Column, p.Slot, Value);
}
void TCells::SetCellAsFloat(Integer ACol, Integer ARow, double Value) {
  TCellPlace p = Place(ACol, ARow);
  WriteFloat(p.Column, p.Slot, Value);
}
void TCells::SetCellAsInteger(Integer ACol, Integer ARow, Integer Value) {
  TCellPlace p = Place(ACol, ARow);
  WriteInteger(p.Column, p.Slot, Value);
}
void TCells::SetCellAsString(Integer ACol, Integer ARow, const String& Value) {
  TCellPlace p = Place(ACol, ARow);
  StoreText(p.Column, p.Slot, Value);
  DoCellChange();
}

// -- rows

TCells::TCellStyle TCells::StyleForColumn(Integer ColumnIndex, bool AutoIncAsInteger) const {
  // Without a matching column, for instance index -1 from AddColumn when there are none, the cell
  // is a plain text cell in window colours.
  TCellStyle s{ckString, 0, clWindow, clWindowText, nullptr};
  TNxCustomColumn* col = FColumns && ColumnIndex >= 0 && ColumnIndex < FColumns->Count()
                             ? FColumns->Item(ColumnIndex)
                             : nullptr;
  if (!col) return s;
  switch (col->ColumnType()) {
    // AddRow, AddChildRow and AddColumn get a running row number; InsertRow and InsertColumn pass
    // true and get an integer cell that stores its value.
    case ctAutoInc: s.Kind = AutoIncAsInteger ? ckIntegerCell : ckIncrement; break;
    case ctBoolean: s.Kind = ckBoolean; break;
    case ctDate: s.Kind = ckDateTime; break;
    case ctFloat: s.Kind = ckFloat; break;
    case ctInteger: s.Kind = ckIntegerCell; break;
    case ctGuid: s.Kind = ckGuid; break;
    case ctVirtual:
      s.Kind = ckVirtual;
      s.Virtual = ObjectAs<TNxVirtualColumn>(col);
      break;
    default: s.Kind = ckString; break;
  }
  // Only the style bits are set, so a new cell starts unlocked, not marked empty and, if boolean,
  // false.
  s.Flags = static_cast<std::uint8_t>(col->Font()->Style().Bits() & kStyleMask);
  s.TextColor = col->Font()->Color();
  s.Color = col->Color();
  return s;
}

void TCells::InitCell(TCellColumn& C, std::uint32_t Slot, const TCellStyle& S) {
  // FSlotCount already includes the new slot, so the arrays reach it before it is written.
  C.Grow(FSlotCount);
  C.SetKind(Slot, S.Kind);
  C.SetFlags(Slot, S.Flags);
  C.SetColor(Slot, S.Color);
  C.SetTextColor(Slot, S.TextColor);
  switch (S.Kind) {
    case ckDateTime:
    case ckFloat:
      // A value array is made when the first cell of its kind arrives, so a pure text column holds
      // no numbers. Taking Size as its length keeps it in step with the other arrays.
      if (C.Num.empty()) C.Num.resize(C.Size);
      C.Num[Slot] = 0;
      break;
    case ckIntegerCell:
      if (C.Int.empty()) C.Int.resize(C.Size);
      C.Int[Slot] = 0;
      break;
    case ckString:
      if (C.Text.empty()) C.Text.resize(C.Size);
      // A reused slot may hold the value of a deleted row, hence the explicit reset here and for
      // the other kinds.
      C.Text[Slot] = 0;
      break;
    case ckGuid:
      if (C.Guid.empty()) C.Guid.resize(C.Size);
      // A new guid cell starts with a value of its own rather than an empty one.
      C.Guid[Slot] = CreateGUID();
      break;
    case ckVirtual:
      // Held once for the whole column, not per cell.
      C.VirtualColumn = S.Virtual;
      break;
    default:
      break;
  }
}

// Gives a slot to a new row, preferring the one freed last. Rows live in blocks that do not move
// when the pool grows, so the TRow pointers in FRowsList and ParentRow stay valid.
std::uint32_t TCells::AllocSlot() {
  if (!FFreeSlots.empty()) {
    std::uint32_t s = FFreeSlots.back();
    FFreeSlots.pop_back();
    // Wipes what the deleted row left; this also wipes the slot number, which is why it is set
    // again next.
    SlotRow(s) = TRow();
    SlotRow(s).FSlot = s;
    return s;
  }
  std::uint32_t s = FSlotCount;
  // Slot 4095 still belongs to block 0; slot 4096 gives 1 and calls for a second block. The count
  // goes up only after the block exists, so a failed allocation leaves it right.
  if ((s >> 12) >= FRowPool.size()) FRowPool.push_back(std::make_unique<TRow[]>(kChunk));
  ++FSlotCount;
  SlotRow(s).FSlot = s;
  return s;
}

// Clears the slot in each column before offering it for reuse. The TRow itself stays in the pool
// until AllocSlot takes the slot again.
void TCells::FreeSlot(std::uint32_t Slot) {
  for (auto& c : FCellsList) c->FreeSlot(Slot);
  FFreeSlots.push_back(Slot);
}

// The row is not yet in FRowsList, not counted as visible and has no initialised cells; the
// callers do all three.
TRow* TCells::NewRow() {
  std::uint32_t s = AllocSlot();
  TRow* row = &SlotRow(s);
  row->RowHeight = FRowHeight;
  return row;
}

// Makes room for Count rows more than there are now and adds none.
void TCells::ReserveRows(Integer Count) {
  if (Count <= 0) return;
  std::size_t want = FRowsList.size() + static_cast<std::size_t>(Count);
  FRowsList.reserve(want);
  for (auto& c : FCellsList) c->Reserve(static_cast<std::uint32_t>(std::min<std::size_t>(want, UINT32_MAX)));
  // Typed arrays are reserved for the kinds the columns give new cells.
  for (Integer i = 0; i < ColCount(); ++i) {
    // TCellColumn::Reserve passes over empty arrays, so in a column without cells the array for
    // its kind is reserved here directly. Grow later finds that room through the capacity.
    TCellStyle s = StyleForColumn(i, false);
    TCellColumn& c = *FCellsList[i];
    switch (s.Kind) {
      case ckDateTime: case ckFloat: c.Num.reserve(want); break;
      case ckIntegerCell: c.Int.reserve(want); break;
      case ckString: c.Text.reserve(want); break;
      case ckGuid: c.Guid.reserve(want); break;
      default: break;
    }
  }
}

// Fills Count rows that already exist, starting at FirstRow, with the texts from row From on.
// Columns[i] is the grid column for text column i, and a negative entry skips that text. The store
// does not call DoCellChange for these cells.
void TCells::SetTextRows(Integer FirstRow, const TTextRows& Rows, Integer From, Integer Count,
                         const std::vector<Integer>& Columns) {
  const Integer n = Rows.ColumnCount();
  if (Count <= 0) return;
  if (From < 0 || From + Count > Rows.RowCount()) ListIndexError(From + Count - 1);
  CheckRow(FirstRow);
  CheckRow(FirstRow + Count - 1);
  if (static_cast<Integer>(Columns.size()) < n) throw EListError(u"A column is missing for the texts of a row");
  std::vector<TCellColumn*> target(static_cast<std::size_t>(n), nullptr);
  for (Integer i = 0; i < n; ++i)
    if (Columns[static_cast<std::size_t>(i)] >= 0) target[static_cast<std::size_t>(i)] = &Column(Columns[static_cast<std::size_t>(i)]);
  const std::uint8_t* p = Rows.Data().data();
  // Packed texts differ in length and have no index, so the start is found by stepping over From *
  // n of them: 6 texts for From 2 and three columns.
  for (std::size_t k = 0, skip = static_cast<std::size_t>(From) * static_cast<std::size_t>(n); k < skip; ++k) {
    std::size_t size = 0;
    UnpackText(p, &size);
    p += size;
  }
  for (Integer r = 0; r < Count; ++r) {
    const std::uint32_t slot = FRowsList[FirstRow + r]->FSlot;
    for (Integer i = 0; i < n; ++i) {
      std::size_t size = 0;
      const TTextView text = UnpackText(p, &size);
      // A skipped column still has its text unpacked, because its size is needed to reach the next
      // one.
      if (TCellColumn* c = target[static_cast<std::size_t>(i)]) {
        if (c->KindAt(slot) == ckString) {
          // For a text cell the packed bytes go over as they are, without building a String.
          c->Text[slot] = c->Texts.AddPacked(p, size);
        } else {
          // A virtual column is handed its text by position, so the position has to be set before
          // StoreText.
          SetPosition(Columns[static_cast<std::size_t>(i)], FirstRow + r);
          StoreText(*c, slot, text.ToString());
        }
      }
      p += size;
    }
  }
  FSorted = false;
}

// Keeps the styles between calls, so that adding rows one at a time does not ask every column
// again. They are rebuilt when the stamp or the column count changes. The column operations also
// clear the valid flag, since a move leaves the count the same.
const TCells::TCellStyle* TCells::NewRowStyles() {
  const std::uint64_t stamp = FColumns ? FColumns->CellStyleStamp() : 0;
  const std::size_t cols = FCellsList.size();
  if (!FNewRowStylesValid || stamp != FNewRowStylesStamp || FNewRowStyles.size() != cols) {
    FNewRowStyles.resize(cols);
    for (std::size_t i = 0; i < cols; ++i) FNewRowStyles[i] = StyleForColumn(static_cast<Integer>(i), false);
    FNewRowStylesStamp = stamp;
    FNewRowStylesValid = true;
  }
  return FNewRowStyles.data();
}

void TCells::AddRow(Integer Count) {
  const TCellStyle* styles = NewRowStyles();
  const std::size_t cols = FCellsList.size();
  // The row list grows by a quarter at least, not twice over.
  const std::size_t want = FRowsList.size() + static_cast<std::size_t>(std::max<Integer>(Count, 0));
  if (want > FRowsList.capacity()) FRowsList.reserve(std::max(want, FRowsList.size() + FRowsList.size() / 4));
  // The first rows set the look every cell of a column has until one differs (a column's font
  // or colour may have changed since the column came).
  if (FRowsList.empty() && Count > 0)
    for (std::size_t i = 0; i < cols; ++i) {
      // Dropping the single cells' looks is harmless here because no row is left to use them.
      const TCellStyle& st = styles[i];
      FCellsList[i]->SetUniform(st.Kind, st.Flags, st.Color, st.TextColor);
    }
  for (Integer k = 0; k < Count; ++k) {
    TRow* row = NewRow();
    ++FVisibleRowCount;
    FRowsList.push_back(row);
    for (std::size_t i = 0; i < cols; ++i) InitCell(*FCellsList[i], row->FSlot, styles[i]);
  }
  FSorted = false;
}

void TCells::InsertRow(Integer Pos, Integer Count) {
  // Pos may equal the row count, which appends.
  if (Pos < 0 || Pos > RowCount()) ListIndexError(Pos);
  std::vector<TCellStyle> styles;
  for (Integer i = 0; i < ColCount(); ++i) styles.push_back(StyleForColumn(i, true));
  for (Integer k = 0; k < Count; ++k) {
    TRow* row = NewRow();
    for (Integer i = 0; i < ColCount(); ++i) InitCell(*FCellsList[i], row->FSlot, styles[i]);
    // Each row goes in at the same Pos, so the one made last ends up first. Each insertion also
    // shifts the rows behind it.
    FRowsList.insert(FRowsList.begin() + Pos, row);
    ++FVisibleRowCount;
  }
  FSorted = false;
}

void TCells::AddChildRow(Integer Index, Integer Position) {
  TRow* parent = GetRow(Index);
  // Only the range is checked. The caller must choose a place among the parent's descendants or
  // right after them, because the child counts rely on descendants following their parent without
  // a gap.
  if (Position < 0 || Position > RowCount()) ListIndexError(Position);
  TRow* row = NewRow();
  row->ParentRow = parent;
  // A child is shown only if its parent is expanded and itself shown: an expanded parent inside a
  // collapsed one still hides it.
  row->FShown = parent->Expanded && parent->FShown;
  row->Level = parent->Level + 1;
  parent->AddChild();
  FRowsList.insert(FRowsList.begin() + Position, row);
  if (row->FShown) ++FVisibleRowCount;
  for (Integer i = 0; i < ColCount(); ++i) InitCell(*FCellsList[i], row->FSlot, StyleForColumn(i, false));
}

void TCells::DeleteRow(Integer Index) {
  TRow* row = GetRow(Index);
  // FVisibleRowCount covers rows with both flags set, so a row that is hidden or inside a
  // collapsed parent was not counted.
  if (row->Visible && row->FShown) --FVisibleRowCount;
  // Children that point at this row lose their parent object rather than keep a stale one.
  if (row->FChildCount > 0)
    for (TRow* r : FRowsList)
      if (r->ParentRow == row) r->ParentRow = nullptr;
  FRowsList.erase(FRowsList.begin() + Index);
  // The row object is still in the pool after leaving the list, so its slot can be read here.
  // Children stay in the list with their Level.
  FreeSlot(row->FSlot);
}

void TCells::ClearRows() {
  // Measured before the slot count is reset below.
  const bool large = FSlotCount >= kLargeStore;
  // The rows made next take their columns' look of now.
  for (Integer i = 0; i < ColCount(); ++i) ResetColumn(*FCellsList[i], StyleForColumn(i, false));
  FRowsList.clear();
  FRowsList.shrink_to_fit();
  FRowPool.clear();
  FFreeSlots.clear();
  FSlotCount = 0;
  FVisibleRowCount = 0;
  FSorted = false;
  if (large) ReleaseFreeMemory();
}

void TCells::MoveRow(Integer FromPos, Integer ToPos) {
  CheckRow(FromPos);
  CheckRow(ToPos);
  TRow* row = FRowsList[FromPos];
  // The row is taken out first, so ToPos is its place in the finished list: moving 0 to 2 in A B C
  // D gives B C A D. Children do not move along.
  FRowsList.erase(FRowsList.begin() + FromPos);
  FRowsList.insert(FRowsList.begin() + ToPos, row);
  FSorted = false;
}

void TCells::SwapRows(Integer FromPos, Integer ToPos) {
  CheckRow(FromPos);
  CheckRow(ToPos);
  // Only the pointers change places; each row keeps its slot and with it its cells.
  std::swap(FRowsList[FromPos], FRowsList[ToPos]);
}

void TCells::ShowRow(Integer Index, bool Value) {
  TRow* row = GetRow(Index);
  // Returning early keeps the visible count from being changed twice for the same state.
  if (row->Visible == Value) return;
  row->Visible = Value;
  // A row inside a collapsed parent was not counted, so switching its own flag leaves the count
  // alone.
  if (row->FShown) FVisibleRowCount += Value ? 1 : -1;
}

// Sets whether this one row is shown by its parents; it touches neither Expanded nor the rows
// below. It mirrors ShowRow: the count moves only if the row's own Visible flag is set.
void TCells::ExpandRow(Integer Index, bool Value) {
  TRow* row = GetRow(Index);
  if (row->FShown == Value) return;
  row->FShown = Value;
  if (row->Visible) FVisibleRowCount += Value ? 1 : -1;
}

void TCells::MoveChildRow(Integer Index, Integer Parent) {
  TRow* row = GetRow(Index);
  TRow* parent = GetRow(Parent);
  row->FShown = parent->Expanded;
  row->RowHeight = FRowHeight;
}

// -- columns

void TCells::ResetColumn(TCellColumn& C, const TCellStyle& S) {
  // Reset leaves VirtualColumn alone, so it is set afterwards for a virtual column.
  C.Reset(S.Kind, S.Flags, S.Color, S.TextColor);
  if (S.Kind == ckVirtual) C.VirtualColumn = S.Virtual;
}

void TCells::AddColumn() {
  FNewRowStylesValid = false;
  auto list = std::make_unique<TCellColumn>();
  // The look comes from the last entry of FColumns, so the new column must already be there when
  // this is called.
  Integer last = FColumns ? FColumns->Count() - 1 : -1;
  TCellStyle s = StyleForColumn(last, false);
  ResetColumn(*list, s);
  for (TRow* row : FRowsList) InitCell(*list, row->FSlot, s);
  // InitCell has grown the arrays if there are rows. With all rows deleted, FSlotCount can still
  // be above 0, and this makes the column cover those slots too.
  list->Grow(FSlotCount);
  FCellsList.push_back(std::move(list));
}

void TCells::InsertColumn(Integer Pos) {
  FNewRowStylesValid = false;
  if (Pos < 0 || Pos > ColCount()) ListIndexError(Pos);
  auto list = std::make_unique<TCellColumn>();
  // Reads the look at Pos, so FColumns must already hold the new column at that index.
  TCellStyle s = StyleForColumn(Pos, true);
  ResetColumn(*list, s);
  for (TRow* row : FRowsList) InitCell(*list, row->FSlot, s);
  list->Grow(FSlotCount);
  FSorted = false;
  FCellsList.insert(FCellsList.begin() + Pos, std::move(list));
}

void TCells::DeleteColumn(Integer Index) {
  FNewRowStylesValid = false;
  // Called for its range check alone.
  Column(Index);
  FCellsList.erase(FCellsList.begin() + Index);
  // Without columns a row has no cells, so the rows go together with the last column.
  if (FCellsList.empty()) {
    FRowsList.clear();
    FRowPool.clear();
    FFreeSlots.clear();
    FSlotCount = 0;
    FVisibleRowCount = 0;
  }
}

// Removes the rows as well, as DeleteColumn does for the last column.
void TCells::ClearColumns() {
  FNewRowStylesValid = false;
  FCellsList.clear();
  FRowsList.clear();
  FRowPool.clear();
  FFreeSlots.clear();
  FSlotCount = 0;
  FVisibleRowCount = 0;
}

void TCells::MoveColumn(Integer CurIndex, Integer NewIndex) {
  FNewRowStylesValid = false;
  Column(CurIndex);
  Column(NewIndex);
  // Moves the pointer and not the column object, so views, which refer to their TCellColumn, stay
  // valid. NewIndex is the place in the finished list, as in MoveRow.
  auto list = std::move(FCellsList[CurIndex]);
  FCellsList.erase(FCellsList.begin() + CurIndex);
  FCellsList.insert(FCellsList.begin() + NewIndex, std::move(list));
}

// Carries a change of the grid's columns over to the store. Value1 is the column index, unused for
// opAdd and opClear; Value2 is the target of a move.
void TCells::ColumnsChange(TColumnsOperation Op, Integer Value1, Integer Value2) {
  switch (Op) {
    case TColumnsOperation::opAdd: AddColumn(); break;
    case TColumnsOperation::opDelete: DeleteColumn(Value1); break;
    case TColumnsOperation::opClear: ClearColumns(); break;
    case TColumnsOperation::opInsert: InsertColumn(Value1); break;
    case TColumnsOperation::opMove: MoveColumn(Value1, Value2); break;
  }
}

void TCells::DoCellChange() {
  CallEvent(OnCellChange, this, FColIndex, FRowIndex);
  // Cleared after the event, so the rows count as unsorted on return even if the handler sorted
  // them.
  FSorted = false;
}

void TCells::DoCompare(TCell* Cell1, TCell* Cell2, Integer& Compare) {
  CallEvent(OnCompare, this, Cell1, Cell2, Compare);
}

std::size_t TCells::MemoryUsage() const {
  // Counts capacity and not length, so reserved room is included, and whole row blocks: 5000 rows
  // take two blocks, 8192 rows. The texts themselves are left to TextMemoryUsage.
  std::size_t n = FRowsList.capacity() * sizeof(TRow*) + FRowPool.size() * kChunk * sizeof(TRow) +
                  FFreeSlots.capacity() * sizeof(std::uint32_t);
  for (auto& c : FCellsList) {
    n += sizeof(TCellColumn) + c->Kind.capacity() + c->Flags.capacity() +
         (c->Color.capacity() + c->TextColor.capacity()) * sizeof(TColor) +
         c->Num.capacity() * sizeof(double) + c->Int.capacity() * sizeof(Integer) +
         c->Text.capacity() * sizeof(std::uint32_t) + c->Guid.capacity() * sizeof(TGUID) +
         (c->Hints.size() + c->Objects.size() + c->Views.size()) * 48;
  }
  return n;
}

std::size_t TCells::TextMemoryUsage() const {
  std::size_t n = 0;
  for (auto& c : FCellsList) n += c->Texts.MemoryUsage();
  return n;
}
