/*
 * A source editor in two layers: a model that holds text, caret, selection, undo steps, marks and
 * colouring, and a windowed control that passes it keys, mouse and input-method events and paints
 * from it. The model calls back through function members that the control sets. An edit usually
 * opens an undo step when the caret has moved since the last one, records the lines it will
 * replace, changes the list under a guard, places the caret, drops stale colouring and then
 * reports the change. Colouring is worked out while painting, down to the last visible line. Caret
 * lines and columns are 1-based; scroll offsets and bookmarks are 0-based.
 */
#include "report/designer/frxSynMemo.h"

#include <algorithm>
#include <map>

#include "platform/rtl/SysUtils.h"
#include "script/fs_iparser.h"
#include "script/fs_itools.h"
#include "script/fs_xml.h"

namespace {

constexpr Integer kMax = TfrxSynMemoModel::FMaxLength;

// Text order, line before column. A selection keeps its ends in the order they were made, so the
// code that reads one sorts them with this first.
bool Less(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

// A plain number kept in a string list's object slot: line numbers for breakpoints, 1 or 0 for the
// executable-line flag of a text line. Such a slot holds no address, so it must not be
// dereferenced or freed.
TObject* IntToObj(Integer N) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(N)); }
Integer ObjToInt(TObject* O) { return static_cast<Integer>(reinterpret_cast<intptr_t>(O)); }

const String kSqlKeywords =
    u"active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,call,cast,"
    u"check,column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,"
    u"database,debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,escape,"
    u"exception,execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,grant,group,"
    u"having,if,in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,"
    u"of,on,only,or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,read,"
    u"retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,"
    u"transaction,trigger,uncommitted,union,unique,update,user,using,values,view,wait,when,where,while,with,work";

// Splits at CR LF, CR or LF.
std::vector<String> SplitLines(const String& V) {
  // Starts with one empty part, so an empty text gives one part and a text that ends in a break
  // gives an empty last part. ReplaceRange relies on this when it takes the number of breaks as
  // parts minus one.
  std::vector<String> out(1);
  for (size_t i = 0; i < V.size(); ++i) {
    Char c = V[i];
    if (c == 13 || c == 10) {
      // CR LF is one break: the LF is stepped over here. LF CR, on the other hand, counts as two.
      if (c == 13 && i + 1 < V.size() && V[i + 1] == 10) ++i;
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// Upper case of one UTF-16 unit, as the locale maps it when the mapping keeps one unit.
Char UpperUnit(Char C) {
  if (C < 128) return C >= u'a' && C <= u'z' ? Char(C - 32) : C;
  static std::vector<Char> table;
  // The table is filled on the first character from 128 up and then kept, so that a search through
  // a long text costs one lookup per character instead of one locale call.
  if (table.empty()) {
    table.resize(0x10000);
    String all;
    all.reserve(0x10000);
    for (Integer i = 0; i < 0x10000; ++i) table[i] = static_cast<Char>(i);
    for (Integer i = 128; i < 0x10000; ++i) {
      // Half of a surrogate pair has no upper case by itself and keeps its own value.
      if (i >= 0xD800 && i < 0xE000) continue;
      String u = AnsiUpperCase(String(1, static_cast<Char>(i)));
      // A letter whose upper case takes more than one unit stays as it is. Find depends on this:
      // an offset in the upper-cased text must be the same offset in the original.
      if (u.size() == 1) table[i] = u[0];
    }
  }
  return table[C];
}

// Converts unit by unit, so the result has exactly the length of S.
String UpperUnits(const String& S) {
  String r(S);
  for (Char& c : r) c = UpperUnit(c);
  return r;
}

}  // namespace

bool frxIsWordChar(Char C) {
  // Everything from 127 up counts as part of a word, letters or not. Both halves of a surrogate
  // pair qualify, so a word boundary cannot fall between them.
  return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_' || C >= 127;
}

// Keeps the editor's own changes of the line list from resetting it.
class TfrxSynMemoModel::TGuard {
 public:
  // Keeps the former value, not just false, so that guards may be nested: the inner one ending
  // leaves the outer one in force.
  explicit TGuard(TfrxSynMemoModel* M) : FM(M), FOld(M->FInternal) { M->FInternal = true; }
  ~TGuard() { FM->FInternal = FOld; }

 private:
  TfrxSynMemoModel* FM;
  bool FOld;
};

TfrxSynMemoModel::TfrxSynMemoModel() : FText(new TStringList), FBreakPoints(new TStringList) {
  FBookmarks.fill(-1);
  FText->Add(String());
  // The first line was added before this handler was set, so construction causes no reset. Later
  // on a change of the list counts as coming from outside only when the list has been handed out
  // (Lines or SetLines) and no TGuard is alive.
  FText->SetOnChange([this](TObject*) {
    if (FAllowLinesChange && !FInternal) ResetFromOutside();
  });
  FParser = std::make_unique<TfsParser>();
  FParser->SetSkipSpace(false);
  FParser->SetUseY(false);
}

TfrxSynMemoModel::~TfrxSynMemoModel() {
  // The handler holds a pointer to this model, so it is taken off before the list goes.
  FText->SetOnChange(nullptr);
  delete FText;
  delete FBreakPoints;
}

// ---------------------------------------------------------------------------------------
// Lines

TStrings* TfrxSynMemoModel::Lines() {
  // From here on the caller may change the list directly, so changes made without a guard have to
  // reset caret, undo and colouring.
  FAllowLinesChange = true;
  return FText;
}

void TfrxSynMemoModel::SetLines(TStrings* Value) {
  FAllowLinesChange = true;
  if (Value != FText) FText->Assign(Value);
  // An assignment of equal lines changes nothing the list reports; the reset still applies.
  if (Value == FText) ResetFromOutside();
}

const String& TfrxSynMemoModel::Line(Integer Y) const {
  // Every caret move, measure and word step reads a line: a copy would make each of them as
  // slow as the line is long.
  static const String kNoLine;
  // A line outside the text reads as empty, which spares the callers a range check. The reference
  // is into the list and lasts only until that line or the list changes: code that edits copies
  // what it needs first.
  if (Y < 1 || Y > FText->Count()) return kNoLine;
  return FText->StringRef(Y - 1);
}

// Length without the blanks at the end, so "ab  " gives 2 and the End key goes to column 3. Tabs
// and other control characters count as text. Use Line(Y).size() where the blanks matter.
Integer TfrxSynMemoModel::LineLen(Integer Y) const {
  const String& s = Line(Y);
  Integer n = static_cast<Integer>(s.size());
  while (n > 0 && s[n - 1] == u' ') --n;
  return n;
}

// Every line, the last one too, is followed by CR LF. Find and GetPlainPos count two characters
// per break to match this, so the three have to change together.
String TfrxSynMemoModel::PlainText() const {
  size_t total = 0;
  for (Integer i = 0; i < FText->Count(); ++i) total += FText->Strings(i).size() + 2;
  String r;
  r.reserve(total);
  for (Integer i = 0; i < FText->Count(); ++i) {
    r += FText->Strings(i);
    r += u"\r\n";
  }
  return r;
}

// Starts over after the list was changed from outside. The undo steps hold lines by number and
// would restore them into the wrong text, so they go, as do the colouring and the selection.
// Breakpoints and bookmarks keep their line numbers.
void TfrxSynMemoModel::ResetFromOutside() {
  {
    TGuard g(this);
    // The text has at least one line at all times; clamping the caret and reading its line count
    // on that.
    if (FText->Count() == 0) FText->Add(String());
  }
  FSynStrings.clear();
  FUndo.clear();
  FPos = Point(1, 1);
  FOffset = Point(0, 0);
  ClearSelection();
  FMoved = true;
  SetPos(1, 1);
  // SetPos returns before it updates the caret while the window has no size yet, so the update is
  // asked for here as well.
  UpdateCaret();
  Repaint();
}

void TfrxSynMemoModel::SetLine(Integer Y, const String& S) {
  // The undo record copies the lines as they stand, so it must come before the change. The same
  // order holds in InsertLine, DeleteLine and ReplaceRange.
  RecordChange(Y, Y, 1);
  TGuard g(this);
  FText->SetStrings(Y - 1, S);
}

void TfrxSynMemoModel::InsertLine(Integer Y, const String& S) {
  // A range that ends one line before it starts is empty: nothing is replaced and one line is
  // added at Y. The marks are not moved here.
  RecordChange(Y, Y - 1, 1);
  TGuard g(this);
  FText->Insert(Y - 1, S);
}

// Removes the line but leaves breakpoints and bookmarks alone; CtrlY follows it with DropLineMarks
// and ShiftMarksBelow.
void TfrxSynMemoModel::DeleteLine(Integer Y) {
  RecordChange(Y, Y, 0);
  TGuard g(this);
  FText->Delete(Y - 1);
}

// ---------------------------------------------------------------------------------------
// Caret and scrolling

void TfrxSynMemoModel::SetPos(Integer X, Integer Y) {
  // A message at the bottom of the window lasts until the caret is next placed, even at the same
  // position.
  if (!FMessage.empty()) {
    FMessage.clear();
    Repaint();
  }
  // The column is limited by the greatest line length, not by the line's text: the caret may stand
  // to the right of the text, and SetSelText fills the gap with blanks when something is put
  // there. The line is held within the text.
  FPos.X = std::clamp<Integer>(X, 1, kMax);
  FPos.Y = std::clamp<Integer>(Y, 1, std::max<Integer>(1, FText->Count()));
  // Before the first Resize there is no window to scroll, so the position is stored and nothing
  // else happens.
  if (FWindowSize.X <= 0 || FWindowSize.Y <= 0) return;
  if (FOffset.Y >= FText->Count()) FOffset.Y = std::max<Integer>(0, FText->Count() - 1);
  // One axis at a time: a horizontal scroll leaves the vertical offset for the next call.
  if (FPos.X > FOffset.X + FWindowSize.X) {
    // Scrolls by the least that shows the caret. With 50 columns visible from offset 0, column 51
    // gives offset 1, and columns 2 to 51 are then in view. The vertical branch works the same
    // way.
    FOffset.X = FPos.X - FWindowSize.X;
    Repaint();
  } else if (FPos.X <= FOffset.X) {
    FOffset.X = FPos.X - 1;
    Repaint();
  } else if (FPos.Y > FOffset.Y + FWindowSize.Y) {
    FOffset.Y = FPos.Y - FWindowSize.Y;
    Repaint();
  } else if (FPos.Y <= FOffset.Y) {
    FOffset.Y = FPos.Y - 1;
    Repaint();
  }
  UpdateCaret();
}

void TfrxSynMemoModel::UpdateCaret() {
  // Offsets count the hidden columns and lines, so a caret at or below an offset is scrolled out
  // to the left or above.
  if (FPos.X > FOffset.X && FPos.Y > FOffset.Y) {
    const Integer cells = FPos.X - FOffset.X - 1;
    Integer x = cells * FCharWidth;
    // Within the text the callback measures the real width of the characters in front of the
    // caret; right of it, or without a callback, the width is cells times the cell width. With
    // offset 10, column 13, cells of 8 pixels and a gutter of 30, that is 2 cells and pixel 46.
    if (OnMeasure && FPos.X <= LineLen(FPos.Y)) {
      const String& line = Line(FPos.Y);
      // The characters from the first visible column to the caret.
      String part = line.substr(std::min<size_t>(line.size(), FOffset.X), cells);
      x = OnMeasure(part, cells);
    }
    FCaretPixel = Point(FGutterWidth + x, (FPos.Y - FOffset.Y - 1) * FCharHeight);
  } else {
    // A negative position means there is no caret to show. The control tests for X below 0 before
    // it draws, blinks or places a window at the caret.
    FCaretPixel = Point(-100, -100);
  }
  if (OnUpdateCaret) OnUpdateCaret();
  // Sent on scrolling and resizing too, not just when the caret has moved.
  if (OnChangePos) OnChangePos(Sender);
}

Integer TfrxSynMemoModel::GetPlainPos() const {
  Integer r = 0;
  for (Integer i = 1; i < FPos.Y; ++i) r += static_cast<Integer>(Line(i).size()) + 2;
  return r + FPos.X;
}

// Scrolls without moving the caret, which may leave the view; the next SetPos brings the caret
// back into it.
void TfrxSynMemoModel::SetOffsetX(Integer Value) {
  FOffset.X = std::clamp<Integer>(Value, 0, kMax);
  UpdateCaret();
  Repaint();
}

void TfrxSynMemoModel::SetOffsetY(Integer Value) {
  FOffset.Y = std::clamp<Integer>(Value, 0, FText->Count());
  UpdateCaret();
  Repaint();
}

// Counts whole cells only: a client width of 430 with a gutter of 30 and cells of 8 gives 50
// columns. Has to be called again after the cell size or the gutter changes, as the control does
// in FontChanged and SetShowGutter.
void TfrxSynMemoModel::Resize(Integer ClientWidth, Integer ClientHeight) {
  FWindowSize = Point(std::max<Integer>(0, (ClientWidth - FGutterWidth) / std::max<Integer>(1, FCharWidth)),
                      std::max<Integer>(0, ClientHeight / std::max<Integer>(1, FCharHeight)));
  UpdateCaret();
}

void TfrxSynMemoModel::SetCellSize(Integer W, Integer H) {
  // At least one pixel, because the cell size is a divisor in PixelToPos.
  FCharWidth = std::max<Integer>(1, W);
  FCharHeight = std::max<Integer>(1, H);
}

void TfrxSynMemoModel::SetShowGutter(bool Value) {
  FShowGutter = Value;
  FGutterWidth = Value ? 30 : 0;
  Repaint();
}

// ---------------------------------------------------------------------------------------
// Selection

void TfrxSynMemoModel::SetSelection(TPoint AStart, TPoint AEnd) {
  // Both ends within the text's lines and columns; a start column below 1 is no selection.
  auto clamp = [this](TPoint P) {
    return Point(std::clamp<Integer>(P.X, 1, kMax), std::clamp<Integer>(P.Y, 1, std::max<Integer>(1, FText->Count())));
  };
  // A start column of 0 is the mark for no selection throughout the model. Real columns begin at
  // 1, so testing FSelStart.X is enough.
  FSelStart = AStart.X < 1 ? Point(0, 0) : clamp(AStart);
  FSelEnd = clamp(AEnd);
  Repaint();
}

void TfrxSynMemoModel::ClearSelection() {
  // Asks for a repaint only if something was selected, and so must look at the start before it is
  // zeroed.
  if (FSelStart.X != 0) Repaint();
  FSelStart = FSelEnd = Point(0, 0);
}

bool TfrxSynMemoModel::InSelection(Integer X, Integer Y) const {
  if (FSelStart.X == 0) return false;
  TPoint a = FSelStart, b = FSelEnd;
  if (Less(b, a)) std::swap(a, b);
  TPoint p = Point(X, Y);
  // The end is exclusive: a selection from column 2 to column 4 covers columns 2 and 3, and one
  // whose ends are equal covers nothing.
  return !Less(p, a) && Less(p, b);
}

// Copies the selection with CR LF between lines. For the lines "abc" and "def", a selection from
// column 2 of the first to column 1 of the second gives "bc" and a line break: the end falls to
// column 0, and the loop stops before it takes text from the second line.
String TfrxSynMemoModel::SelText() const {
  if (FSelStart.X == 0) return String();
  TPoint a = FSelStart, b = FSelEnd;
  if (Less(b, a)) std::swap(a, b);
  // The start right of its line's text moves to the start of the next line.
  if (a.X > LineLen(a.Y)) a = Point(1, a.Y + 1);
  // From here on b is the last character taken, not the one after it.
  b.X -= 1;
  if (b.X > LineLen(b.Y)) b.X = LineLen(b.Y);
  if (a.Y > FText->Count() || b.Y > FText->Count() || b.Y < 1) return String();
  // Characters from a (0-based offset a.X - 1 on line a.Y) up to b inclusive; column 0 of a
  // line is the line break that ends the line above.
  String r;
  if (b.Y < a.Y || (b.Y == a.Y && b.X < a.X)) return r;
  for (Integer y = a.Y; y <= b.Y; ++y) {
    const String& s = Line(y);
    Integer from = y == a.Y ? a.X - 1 : 0;
    Integer to = y == b.Y ? b.X : static_cast<Integer>(s.size());  // exclusive
    if (y == b.Y && b.X == 0) {
      // Only the break before line b.
      break;
    }
    from = std::min<Integer>(from, static_cast<Integer>(s.size()));
    to = std::min<Integer>(to, static_cast<Integer>(s.size()));
    if (to > from) r.append(s, from, to - from);
    if (y < b.Y) r += u"\r\n";
  }
  return r;
}

// The edit on which typing, pasting, the Tab key and most deletions rest: replaces the selection,
// or inserts at the caret when there is none. An empty Value just deletes. The selection is gone
// afterwards and the caret stands behind the new text.
void TfrxSynMemoModel::SetSelText(const String& Value) {
  TakeUndoSnapshot();
  TPoint a, b;
  if (FSelStart.X != 0) {
    a = FSelStart;
    b = FSelEnd;
    if (Less(b, a)) std::swap(a, b);
  } else {
    a = b = FPos;
  }
  a.Y = std::clamp<Integer>(a.Y, 1, FText->Count());
  b.Y = std::clamp<Integer>(b.Y, 1, FText->Count());
  a.X = std::clamp<Integer>(a.X, 1, kMax);
  b.X = std::clamp<Integer>(b.X, 1, kMax);
  // The start right of the text: its line is filled with blanks up to it.
  String sl = Line(a.Y);
  // With "ab" and the caret at column 5, the line becomes "ab  ", so that a typed "c" gives "ab
  // c".
  if (static_cast<Integer>(sl.size()) < a.X - 1) {
    sl.append(a.X - 1 - sl.size(), u' ');
    SetLine(a.Y, sl);
  }
  // The (exclusive) end right of the text is pulled back to the text's end.
  Integer ex = b.X - 1;
  if (ex > LineLen(b.Y)) ex = LineLen(b.Y);
  Integer ey = b.Y;
  Integer sx0 = a.X - 1;
  // The blanks just added do not count in LineLen, so the step above pulls the end back in front
  // of the start. In the example the end falls from 4 to 2 and is set to 4 again here, which makes
  // it a plain insertion.
  if (ey == a.Y && ex < sx0) ex = sx0;
  if (ey < a.Y) {
    ey = a.Y;
    ex = sx0;
  }
  TPoint caret = ReplaceRange(a.Y, sx0, ey, ex, Value);
  FSelStart = FSelEnd = Point(0, 0);
  SetPos(caret.X, caret.Y);
  InvalidateSyntax(a.Y);
  Changed();
}

TPoint TfrxSynMemoModel::ReplaceRange(Integer SY, Integer SX0, Integer EY, Integer EX0, const String& V) {
  const String& first = Line(SY);
  const String& last = Line(EY);
  SX0 = std::min<Integer>(SX0, static_cast<Integer>(first.size()));
  EX0 = std::min<Integer>(EX0, static_cast<Integer>(last.size()));
  // Head and tail are copies, because the references above go stale once the list is changed.
  String head = first.substr(0, SX0);
  String tail = last.substr(EX0);
  const bool emptyRange = SY == EY && EX0 <= SX0;
  std::vector<String> parts = SplitLines(V);
  // The number of line breaks in V: the range of EY - SY + 1 lines becomes k + 1 lines.
  const Integer k = static_cast<Integer>(parts.size()) - 1;
  RecordChange(SY, EY, k + 1);
  TPoint caret;
  caret.Y = SY + k;
  // Worked out before head and tail are joined on, while the last part still has the length of V's
  // last line. Replacing "bc" in "abcd" by "XY" gives 1 + 2 + 1 = 4, the column of the "d" in
  // "aXYd".
  caret.X = (k == 0 ? SX0 : 0) + static_cast<Integer>(parts.back().size()) + 1;
  parts.front().insert(0, head);
  parts.back() += tail;
  {
    TGuard g(this);
    FText->BeginUpdate();
    // Executable flags stay with a line whose start stays.
    TObject* firstFlag = FText->Objects(SY - 1);
    // Bottom up, so that the numbers of the lines still to be deleted stay valid.
    for (Integer y = EY; y > SY; --y) FText->Delete(y - 1);
    FText->SetStrings(SY - 1, parts[0]);
    for (Integer i = 1; i <= k; ++i) FText->Insert(SY - 1 + i, parts[i]);
    // Breaks inserted at the very start of a line push its whole text down, so its flag goes down
    // with the text and the line left above has none.
    if (SX0 == 0 && emptyRange && k > 0) {
      FText->SetObjects(SY - 1, nullptr);
      FText->SetObjects(SY - 1 + k, firstFlag);
    }
    FText->EndUpdate();
  }
  MoveMarks(SY, EY, k, SX0 == 0 && emptyRange && k > 0);
  return caret;
}

void TfrxSynMemoModel::MoveMarks(Integer SY, Integer EY, Integer K, bool Pushed) {
  const Integer delta = K - (EY - SY);
  auto move = [&](Integer line) -> Integer {
    if (line < SY) return line;
    if (line == SY) return Pushed ? SY + K : SY;
    if (line <= EY) return SY;  // joined into the first line
    return line + delta;
  };
  for (Integer i = 0; i < FBreakPoints->Count(); ++i)
    FBreakPoints->SetObjects(i, IntToObj(move(ObjToInt(FBreakPoints->Objects(i)))));
  // Bookmarks are 0-based with -1 for unset, breakpoints 1-based, hence the step up and down
  // around the call.
  for (Integer& b : FBookmarks)
    if (b >= 0) b = move(b + 1) - 1;
}

// Marks on line Y itself stay; CtrlY removes those beforehand with DropLineMarks. In the other
// order, marks that had just moved up onto Y would be dropped as well.
void TfrxSynMemoModel::ShiftMarksBelow(Integer Y, Integer D) {
  for (Integer i = 0; i < FBreakPoints->Count(); ++i) {
    const Integer l = ObjToInt(FBreakPoints->Objects(i));
    if (l > Y) FBreakPoints->SetObjects(i, IntToObj(l + D));
  }
  for (Integer& b : FBookmarks)
    if (b >= 0 && b + 1 > Y) b += D;
}

void TfrxSynMemoModel::DropLineMarks(Integer Y) {
  // From the end, since a deletion shifts the entries behind it.
  for (Integer i = FBreakPoints->Count() - 1; i >= 0; --i)
    if (ObjToInt(FBreakPoints->Objects(i)) == Y) FBreakPoints->Delete(i);
  for (Integer& b : FBookmarks)
    if (b == Y - 1) b = -1;
}

void TfrxSynMemoModel::SelectAll() {
  FSelStart = Point(1, 1);
  FSelEnd = Point(LineLen(FText->Count()) + 1, FText->Count());
  Repaint();
}

// ---------------------------------------------------------------------------------------
// Undo

void TfrxSynMemoModel::TakeUndoSnapshot() {
  // FMoved says that the caret was placed by something other than typing since the last step.
  // While it is false, edits join the open step, which is how a run of typed characters comes to
  // be undone in one go.
  if (!FMoved) return;
  ForceUndoSnapshot();
}

// Opens a step whatever came before. CtrlY and BlockIndent use it so that each of their runs can
// be undone by itself. The caret kept in the step is the one before the edit, and the oldest steps
// go when there are more than MaxUndo.
void TfrxSynMemoModel::ForceUndoSnapshot() {
  // The step starts empty: the edits that follow put in it the lines they replace.
  FUndo.push_back(TUndoStep{FPos, {}});
  while (static_cast<Integer>(FUndo.size()) > MaxUndo) FUndo.pop_front();
  FMoved = false;
}

// Notes that lines Y1 to Y2 are about to become NewCount lines. A piece holds the former lines and
// how many lines now stand in their place from Top on, so a step costs just the lines it touches.
// Must be called before the list is changed, as it copies from it.
void TfrxSynMemoModel::RecordChange(Integer Y1, Integer Y2, Integer NewCount) {
  // With no step open there is nothing to undo to, so the change is not recorded.
  if (FUndo.empty()) return;
  std::vector<TUndoPiece>& pieces = FUndo.back().Pieces;
  // Lines From..To - 1 (1-based) as they stand now.
  auto copyLines = [this](Integer From, Integer To) {
    std::vector<String> lines;
    lines.reserve(std::max<Integer>(0, To - From));
    for (Integer y = From; y < To; ++y) lines.push_back(FText->StringRef(y - 1));
    return lines;
  };
  const Integer a = Y1, b = Y2 + 1;  // the changed lines, end exclusive
  if (!pieces.empty()) {
    TUndoPiece& p = pieces.back();
    const Integer top = p.Top, end = p.Top + p.NewCount;
    // Touching is enough, overlap is not needed: a change that begins right behind the piece or
    // ends right in front of it is merged too.
    if (a <= end && b >= top) {
      // Touching the last piece (a run of typing, say): the piece grows to cover the change.
      // The lines it gains are as they were when the piece was made.
      const Integer newTop = std::min(top, a), newEnd = std::max(end, b);
      if (newEnd > end) {
        std::vector<String> tail = copyLines(end, newEnd);
        p.Old.insert(p.Old.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
      }
      if (newTop < top) {
        std::vector<String> head = copyLines(newTop, top);
        p.Old.insert(p.Old.begin(), std::make_move_iterator(head.begin()), std::make_move_iterator(head.end()));
      }
      p.Top = newTop;
      p.NewCount = (newEnd - newTop) - (b - a) + NewCount;
      return;
    }
  }
  pieces.push_back(TUndoPiece{a, NewCount, copyLines(a, b)});
}

Integer TfrxSynMemoModel::UndoHeldLines() const {
  size_t n = 0;
  for (const TUndoStep& u : FUndo)
    for (const TUndoPiece& p : u.Pieces) n += p.Old.size();
  return static_cast<Integer>(n);
}

size_t TfrxSynMemoModel::UndoHeldChars() const {
  size_t n = 0;
  for (const TUndoStep& u : FUndo)
    for (const TUndoPiece& p : u.Pieces)
      for (const String& l : p.Old) n += l.size();
  return n;
}

// Takes back the newest step and there is no redo. The caret returns to where it was before the
// step.
void TfrxSynMemoModel::Undo() {
  // The next edit must open a step of its own rather than add to the one that is now on top.
  FMoved = true;
  if (FUndo.empty()) return;
  TUndoStep step = std::move(FUndo.back());
  FUndo.pop_back();
  // Beyond the end of the text, so that a step without pieces drops no colouring: InvalidateSyntax
  // keeps the lines up to two before this number, here the whole text.
  Integer firstLine = FText->Count() + 2;
  {
    // Straight into the list: the restore is no edit of the step before.
    TGuard g(this);
    FText->BeginUpdate();
    // Newest piece first. The line numbers of a piece are those of the text when it was recorded,
    // and a later piece higher up may have shifted them since.
    for (auto it = step.Pieces.rbegin(); it != step.Pieces.rend(); ++it) {
      TUndoPiece& p = *it;
      const Integer top = p.Top - 1;  // 0-based
      const Integer oldCount = static_cast<Integer>(p.Old.size());
      const Integer common = std::min(oldCount, p.NewCount);
      // Lines present on both sides are overwritten in place, then the surplus is deleted from the
      // bottom up or the missing lines are inserted. For 2 old lines in place of 4, two are
      // overwritten and two deleted.
      for (Integer i = 0; i < common; ++i) FText->SetStrings(top + i, p.Old[i]);
      for (Integer i = p.NewCount - 1; i >= common; --i) FText->Delete(top + i);
      for (Integer i = common; i < oldCount; ++i) FText->Insert(top + i, p.Old[i]);
      firstLine = std::min(firstLine, p.Top);
    }
    // The text comes back as a whole text would: no line keeps an executable-line flag.
    for (Integer i = 0; i < FText->Count(); ++i)
      if (FText->Objects(i)) FText->SetObjects(i, nullptr);
    if (FText->Count() == 0) FText->Add(String());
    FText->EndUpdate();
  }
  ClearSelection();
  SetPos(step.Caret.X, step.Caret.Y);
  // The lines above the restored ones keep their colouring.
  InvalidateSyntax(firstLine);
  Changed();
}

// Called last in an edit, when text, caret and marks are in place, so that a handler sees the
// finished state.
void TfrxSynMemoModel::Changed() {
  FModified = true;
  if (OnChangeText) OnChangeText(Sender);
}

// ---------------------------------------------------------------------------------------
// Clipboard and find

void TfrxSynMemoModel::CopyToClipboard() {
  if (FSelStart.X == 0) return;
  if (OnSetClipboard) OnSetClipboard(SelText());
}

void TfrxSynMemoModel::CutToClipboard() {
  if (FSelStart.X == 0) return;
  // The copy reads the selection, which the next call deletes.
  CopyToClipboard();
  SetSelText(String());
  Repaint();
}

void TfrxSynMemoModel::PasteFromClipboard() {
  if (!OnGetClipboard) return;
  SetSelText(OnGetClipboard());
}

bool TfrxSynMemoModel::Find(const String& SearchText, bool CaseSensitive, Integer& SearchFrom) {
  if (SearchText.empty()) return false;
  const Integer from = SearchFrom <= 0 ? 1 : SearchFrom;
  String text = PlainText();
  if (from > static_cast<Integer>(text.size())) return false;
  size_t at;
  if (CaseSensitive) {
    at = text.find(SearchText, from - 1);
  } else {
    // Both sides are converted unit for unit, so the offset found applies to the unchanged text.
    at = UpperUnits(text).find(UpperUnits(SearchText), from - 1);
  }
  if (at == String::npos) return false;
  // The line and column of the match.
  Integer y = 1;
  size_t lineStart = 0;
  for (Integer i = 0; i < FText->Count(); ++i) {
    // The 2 is the CR LF that PlainText puts behind each line.
    size_t next = lineStart + FText->Strings(i).size() + 2;
    if (at < next) {
      y = i + 1;
      break;
    }
    lineStart = next;
  }
  const Integer col = static_cast<Integer>(at - lineStart) + 1;
  const Integer len = static_cast<Integer>(SearchText.size());
  FSelStart = Point(std::min<Integer>(col, kMax), y);
  FSelEnd = Point(std::min<Integer>(col + len, kMax), y);
  SetPos(col, y);
  SearchFrom = static_cast<Integer>(at) + 1 + len;
  Repaint();
  return true;
}

// ---------------------------------------------------------------------------------------
// Words

Integer TfrxSynMemoModel::FirstTextColumn(Integer Y) const {
  // 1-based column of the first character that is not a blank, or 0 for a line without one. A tab
  // counts as text.
  const String& s = Line(Y);
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != u' ') return static_cast<Integer>(i) + 1;
  return 0;
}

bool TfrxSynMemoModel::IsBlank(Integer Y) const { return FirstTextColumn(Y) == 0; }

TPoint TfrxSynMemoModel::WordLeft(TPoint P) const {
  Integer x = std::min<Integer>(P.X, LineLen(P.Y) + 1);
  if (x <= 1) {
    // The line break before the line: to the end of the line above's text.
    if (P.Y > 1) return Point(LineLen(P.Y - 1) + 1, P.Y - 1);
    return Point(1, P.Y);
  }
  const String& s = Line(P.Y);
  while (x > 1 && !frxIsWordChar(s[x - 2])) --x;
  while (x > 1 && frxIsWordChar(s[x - 2])) --x;
  return Point(x, P.Y);
}

// Skips the rest of the word and then what follows it, so in "foo  bar" column 1 leads to 6. Where
// the line ends first, the caret stops behind its text and not behind its trailing blanks. Right
// of the text of the last line it does not move.
TPoint TfrxSynMemoModel::WordRight(TPoint P) const {
  Integer x = P.X, y = P.Y;
  if (x > LineLen(y)) {
    if (y >= FText->Count()) return P;
    ++y;
    x = 1;
  }
  const String& s = Line(y);
  const Integer n = static_cast<Integer>(s.size());
  while (x <= n && frxIsWordChar(s[x - 1])) ++x;
  while (x <= n && !frxIsWordChar(s[x - 1])) ++x;
  if (x > n) {
    // At the line break: back over the blanks before it.
    while (x > 1 && s[x - 2] == u' ') --x;
  }
  return Point(std::min<Integer>(x, kMax), y);
}

// The word around a character, with End one column behind it. The character is the one after the
// caret, or with UseCharBefore the one in front of it. In "foo bar" at column 4 the character in
// front is the "o", which gives columns 1 to 4. Where there is no word character, the word that
// WordLeft finds is taken.
void TfrxSynMemoModel::WordAt(TPoint P, bool UseCharBefore, TPoint& Start, TPoint& End) const {
  const String& s = Line(P.Y);
  const Integer n = static_cast<Integer>(s.size());
  // The character the word is looked for at (0-based).
  const Integer at = UseCharBefore ? P.X - 2 : P.X - 1;
  if (at >= 0 && at < n && frxIsWordChar(s[at])) {
    Integer a = at, b = at;
    while (a > 0 && frxIsWordChar(s[a - 1])) --a;
    while (b < n && frxIsWordChar(s[b])) ++b;
    Start = Point(a + 1, P.Y);
    End = Point(b + 1, P.Y);
    return;
  }
  Start = WordLeft(UseCharBefore ? P : P);
  const String& t = Line(Start.Y);
  Integer b = Start.X - 1;
  while (b < static_cast<Integer>(t.size()) && frxIsWordChar(t[b])) ++b;
  End = Point(b + 1, Start.Y);
}

void TfrxSynMemoModel::SelectWordAtCaret() {
  TPoint a, b;
  WordAt(FPos, false, a, b);
  FSelStart = Point(std::min(a.X, kMax), a.Y);
  FSelEnd = Point(std::min(b.X, kMax), b.Y);
  SetPos(b.X, b.Y);
  Repaint();
}

// ---------------------------------------------------------------------------------------
// Keys

void TfrxSynMemoModel::ExtendOrClearSelection(bool Shift) {
  if (Shift) {
    // The anchor is the caret from before the move, which the key and mouse handlers put in
    // FTempPos. While a selection exists only its end follows the caret, so the end may lie in
    // front of the start.
    if (FSelStart.X == 0) FSelStart = FTempPos;
    FSelEnd = FPos;
    Repaint();
  } else {
    ClearSelection();
  }
}

void TfrxSynMemoModel::PageUp() {
  const Integer w = std::max<Integer>(1, FWindowSize.Y - 1);
  if (FOffset.Y > FWindowSize.Y) {
    FOffset.Y -= w;
    FPos.Y -= w;
  } else if (FOffset.Y > 0) {
    FPos.Y -= FOffset.Y;
    FOffset.Y = 0;
  } else {
    FPos.Y = 1;
  }
  Repaint();
  SetPos(FPos.X, FPos.Y);
}

void TfrxSynMemoModel::PageDown() {
  const Integer w = std::max<Integer>(1, FWindowSize.Y - 1);
  const Integer count = FText->Count();
  if (FOffset.Y + FWindowSize.Y < count) {
    FOffset.Y += w;
    FPos.Y = std::min<Integer>(FPos.Y + w, count);
  } else {
    // On the last page the last line moves to the top of the window and the caret goes onto it.
    FOffset.Y = count - 1;
    FPos.Y = count;
  }
  Repaint();
  SetPos(FPos.X, FPos.Y);
}

void TfrxSynMemoModel::TabKey() {
  // Fills up to the next column that is a multiple of 8: 7 blanks from column 1, 8 from column 8.
  // A selection is replaced by the blanks.
  const Integer n = 8 - FPos.X % 8;
  SetSelText(String(n, u' '));
}

// Splits the line at the caret and indents the new line like the old one. With "    foo bar" and
// the caret in front of "bar", the line keeps "    foo " and the new one is "    bar" with the
// caret at column 5.
void TfrxSynMemoModel::EnterKey() {
  if (FSelStart.X != 0) SetSelText(String());
  // Does nothing if a selection was just deleted, since that has opened the step; deletion and
  // split are undone together. An Enter right after typing also joins the typing's step.
  TakeUndoSnapshot();
  const Integer y = FPos.Y;
  const String line = Line(y);
  const Integer cut = std::min<Integer>(FPos.X - 1, static_cast<Integer>(line.size()));
  const String left = line.substr(0, cut);
  const String right = line.substr(cut);
  Integer indent = 0;
  Integer firstText = 0;
  for (size_t i = 0; i < left.size(); ++i)
    if (left[i] != u' ') {
      firstText = static_cast<Integer>(i) + 1;
      break;
    }
  // With no text left of the caret its own column gives the indent. At column 5 of "    foo" the
  // "foo" moves down with its 4 blanks.
  indent = firstText > 0 ? firstText - 1 : FPos.X - 1;
  ReplaceRange(y, cut, y, cut, u"\r\n" + String(indent, u' '));
  // The indent goes in front of the right part only as blanks; marks follow ReplaceRange.
  ClearSelection();
  SetPos(indent + 1, y + 1);
  InvalidateSyntax(y);
  Changed();
}

// Moves the caret and the text behind it left to the indent of the nearest line above whose text
// starts left of the caret. With the caret at column 5 of a blank line below "  x", two blanks go
// and the caret stands at column 3.
void TfrxSynMemoModel::SmartUnindent() {
  const Integer y = FPos.Y;
  const Integer x = FPos.X;
  Integer target = 0;
  for (Integer i = y - 1; i >= 1; --i) {
    const Integer f = FirstTextColumn(i);
    if (f != 0 && f < x) {
      target = f;
      break;
    }
  }
  // No such line above: one column back.
  if (target == 0) target = x - 1;
  if (target < 1 || target >= x) return;
  TakeUndoSnapshot();
  String s = Line(y);
  const Integer from = target - 1;
  const Integer to = std::min<Integer>(x - 1, static_cast<Integer>(s.size()));
  if (to > from) s.erase(from, to - from);
  SetLine(y, s);
  ClearSelection();
  SetPos(target, y);
  InvalidateSyntax(y);
  Changed();
}

// With Ctrl the whole word at the character in front of the caret goes, the part right of the
// caret included. Otherwise the key deletes the selection, joins lines at column 1, unindents in
// front of the line's first text, or deletes one character.
void TfrxSynMemoModel::BackspaceKey(bool Ctrl) {
  if (Ctrl) {
    TPoint a, b;
    WordAt(FPos, true, a, b);
    FSelStart = a;
    FSelEnd = b;
    SetSelText(String());
    return;
  }
  if (FSelStart.X != 0) {
    SetSelText(String());
    return;
  }
  const Integer y = FPos.Y;
  if (FPos.X == 1) {
    if (y < 2) return;
    TakeUndoSnapshot();
    // Only blanks are cut: control characters at the end stay.
    String raw = Line(y - 1);
    Integer keep = static_cast<Integer>(raw.size());
    while (keep > 0 && raw[keep - 1] == u' ') --keep;
    raw.resize(keep);
    // The column where the two texts meet: "abc  " and "def" become "abcdef" with the caret at
    // column 4.
    const Integer joinAt = keep + 1;
    ReplaceRange(y - 1, keep, y, 0, String());
    ClearSelection();
    SetPos(joinAt, y - 1);
    InvalidateSyntax(y - 1);
    Changed();
    return;
  }
  // Left of the caret are just blanks, so the key goes back to an outer indent instead of a single
  // column.
  if (FPos.X == FirstTextColumn(y) || IsBlank(y)) {
    SmartUnindent();
    return;
  }
  FSelStart = Point(FPos.X - 1, y);
  FSelEnd = FPos;
  SetSelText(String());
}

// With Ctrl the whole word at the caret goes, and with Shift as well it is cut to the clipboard.
// Without Ctrl the key deletes the selection, joins the next line when the caret is right of the
// text, or deletes the character after the caret.
void TfrxSynMemoModel::DeleteKey(bool Ctrl, bool Shift) {
  if (Ctrl) {
    TPoint a, b;
    WordAt(FPos, false, a, b);
    const String& s = Line(FPos.Y);
    const Integer at = FPos.X - 1;
    if (!(at >= 0 && at < static_cast<Integer>(s.size()) && frxIsWordChar(s[at]))) {
      // Not a word after the caret: that one character.
      a = FPos;
      b = Point(FPos.X + 1, FPos.Y);
    }
    FSelStart = a;
    FSelEnd = b;
    if (Shift)
      CutToClipboard();
    else
      SetSelText(String());
    return;
  }
  if (FSelStart.X != 0) {
    SetSelText(String());
    return;
  }
  const Integer y = FPos.Y;
  if (FPos.X > LineLen(y)) {
    if (y >= FText->Count()) return;
    TakeUndoSnapshot();
    String s = Line(y);
    // Blanks beyond the caret go, anything else stays; the line reaches the caret.
    size_t n = s.size();
    while (n > static_cast<size_t>(FPos.X - 1) && s[n - 1] == u' ') --n;
    // Padded when the caret is beyond the end, so that the next line's text arrives at the caret:
    // "ab" with the caret at column 5 and "cd" below give "ab  cd".
    s.resize(std::max<size_t>(n, FPos.X - 1), u' ');
    SetLine(y, s);
    ReplaceRange(y, static_cast<Integer>(s.size()), y + 1, 0, String());
    ClearSelection();
    SetPos(FPos.X, y);
    InvalidateSyntax(y);
    Changed();
    return;
  }
  FSelStart = FPos;
  FSelEnd = Point(FPos.X + 1, y);
  SetSelText(String());
}

// Deletes the caret's line as a step of its own, whatever was typed just before.
void TfrxSynMemoModel::CtrlY() {
  ForceUndoSnapshot();
  const Integer y = FPos.Y;
  // The last line is emptied instead of removed, which keeps the text at one line or more. Its
  // marks stay, because the line does.
  if (y >= FText->Count()) {
    SetLine(y, String());
    ClearSelection();
    SetPos(1, y);
  } else {
    DeleteLine(y);
    DropLineMarks(y);
    ShiftMarksBelow(y, -1);
    ClearSelection();
    SetPos(FPos.X, y);
  }
  InvalidateSyntax(y);
  Changed();
}

void TfrxSynMemoModel::BlockIndent(bool Indent) {
  if (FSelStart.X == 0) return;
  TPoint a = FSelStart, b = FSelEnd;
  if (Less(b, a)) std::swap(a, b);
  Integer last = b.Y;
  if (FSelEnd.X == 1 && last > a.Y) --last;
  last = std::min<Integer>(last, FText->Count());
  a.Y = std::max<Integer>(a.Y, 1);
  if (a.Y > last) return;
  ForceUndoSnapshot();
  if (Indent) {
    // The whole block goes into the undo step at once, not line by line.
    RecordChange(a.Y, last, last - a.Y + 1);
    for (Integer y = a.Y; y <= last; ++y) SetLine(y, u"  " + Line(y));
  } else {
    Integer n = 2;
    for (Integer y = a.Y; y <= last; ++y) {
      const Integer f = FirstTextColumn(y);
      // The block moves left as one piece, by 2 columns at most and no further than its least
      // indented line allows. Indents of 4 and 1 give n = 1, so the lines keep their places
      // relative to each other. Blank lines neither count nor change.
      if (f != 0) n = std::min<Integer>(n, f - 1);
    }
    // One record for the whole block; the SetLine calls that follow fall inside it and copy
    // nothing more.
    if (n > 0) RecordChange(a.Y, last, last - a.Y + 1);
    if (n > 0)
      for (Integer y = a.Y; y <= last; ++y)
        if (!IsBlank(y)) SetLine(y, Line(y).substr(n));
  }
  InvalidateSyntax(a.Y);
  Repaint();
  Changed();
}

// Returns whether the key is used up, in which case the control clears it. Some commands act and
// still return false (Ctrl with a digit, Ctrl+A, Ctrl+Y), so their key goes on to whoever comes
// next.
bool TfrxSynMemoModel::KeyDown(Word Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool shift = Shift.Contains(ssShift);
  // Kept before anything moves, as the anchor from which Shift starts a selection.
  FTempPos = FPos;
  auto moved = [&](Integer x, Integer y) {
    SetPos(x, y);
    // The caret was moved by a key, so the next edit starts an undo step. SetPos has already
    // clamped the target, which is why the callers may pass column 0 or a line past the end.
    FMoved = true;
    ExtendOrClearSelection(shift);
    return true;
  };
  switch (Key) {
    case VK_LEFT:
      if (ctrl) {
        TPoint p = WordLeft(FPos);
        return moved(p.X, p.Y);
      }
      return moved(FPos.X - 1, FPos.Y);
    case VK_RIGHT:
      if (ctrl) {
        TPoint p = WordRight(FPos);
        return moved(p.X, p.Y);
      }
      return moved(FPos.X + 1, FPos.Y);
    case VK_UP: return moved(FPos.X, FPos.Y - 1);
    case VK_DOWN: return moved(FPos.X, FPos.Y + 1);
    case VK_HOME: return moved(1, ctrl ? 1 : FPos.Y);
    case VK_END:
      if (ctrl) return moved(LineLen(FText->Count()) + 1, FText->Count());
      return moved(LineLen(FPos.Y) + 1, FPos.Y);
    case VK_PRIOR:
      PageUp();
      FMoved = true;
      ExtendOrClearSelection(shift);
      return true;
    case VK_NEXT:
      PageDown();
      FMoved = true;
      ExtendOrClearSelection(shift);
      return true;
    case VK_BACK:
      BackspaceKey(ctrl);
      FMoved = true;
      return true;
    case VK_TAB:
      if (ctrl) return false;
      TabKey();
      FMoved = true;
      return true;
    case VK_RETURN:
      if (ctrl || shift || Shift.Contains(ssAlt)) return false;
      EnterKey();
      FMoved = true;
      return true;
    case VK_DELETE:
      if (shift && !ctrl)
        CutToClipboard();
      else
        DeleteKey(ctrl, shift);
      FMoved = true;
      return true;
    case VK_INSERT:
      if (ctrl)
        CopyToClipboard();
      else if (shift)
        PasteFromClipboard();
      FMoved = true;
      return true;
    default: break;
  }
  if (ctrl) {
    // Shift+Ctrl with a digit sets that bookmark on the caret's line, or removes it if it is there
    // already; Ctrl alone jumps to it.
    if (Key >= u'0' && Key <= u'9') {
      const Integer n = Key - u'0';
      if (shift) {
        const Integer line0 = FPos.Y - 1;
        if (FBookmarks[n] == line0)
          DeleteBookmark(n);
        else
          AddBookmark(line0, n);
      } else {
        GotoBookmark(n);
      }
      return false;
    }
    switch (Key) {
      case 'X': CutToClipboard(); return true;
      case 'C': CopyToClipboard(); return true;
      case 'V': PasteFromClipboard(); return true;
      case 'A': SelectAll(); return false;
      case 'Y': CtrlY(); return false;
      case 'I': BlockIndent(true); return true;
      case 'U': BlockIndent(false); return true;
      case 'Z': Undo(); return true;
      case VK_SPACE:
        if (OnCodeCompletion && OnOpenCompletion) OnOpenCompletion();
        return true;
      default: break;
    }
  }
  return false;
}

void TfrxSynMemoModel::KeyPress(Char Ch, bool CtrlHeld) {
  // Control codes such as 9 and 13 are left out, since KeyDown handles Tab and Enter.
  if ((Ch == u' ' && !CtrlHeld) || Ch >= 33) {
    SetSelText(String(1, Ch));
    // Keeps the step open, so that the next character joins it.
    FMoved = false;
  }
}

// ---------------------------------------------------------------------------------------
// Mouse

TPoint TfrxSynMemoModel::PixelToPos(Integer X, Integer Y) const {
  // Division rounding down, also left of the text area and above the client area.
  auto floorDiv = [](Integer a, Integer b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  return Point(floorDiv(X - FGutterWidth, FCharWidth) + FOffset.X + 1, floorDiv(Y, FCharHeight) + FOffset.Y + 1);
}

void TfrxSynMemoModel::MouseDown(Integer X, Integer Y, bool Shift, bool Left) {
  // This press belongs to a double click; handled as usual, it would clear the word that was just
  // selected.
  if (FDoubleClicked) {
    FDoubleClicked = false;
    return;
  }
  FMoved = true;
  FDown = Left;
  // A breakpoint is toggled on release, and only when both press and release were in the gutter.
  FToggleBreakPointDown = X < FGutterWidth;
  FTempPos = FPos;
  TPoint p = PixelToPos(X, Y);
  SetPos(p.X, p.Y);
  ExtendOrClearSelection(Shift);
}

void TfrxSynMemoModel::MouseMove(Integer X, Integer Y) {
  if (!FDown) return;
  // The first move of a drag takes the pressed position as its anchor; after that
  // ExtendOrClearSelection keeps the start it has.
  FTempPos = FPos;
  TPoint p = PixelToPos(X, Y);
  SetPos(p.X, p.Y);
  ExtendOrClearSelection(true);
}

bool TfrxSynMemoModel::MouseUp(Integer X, Integer Y) {
  FDown = false;
  const bool toggle = FToggleBreakPointDown && X < FGutterWidth;
  FToggleBreakPointDown = false;
  // The line is the caret's, which the press or the last drag has placed.
  if (toggle) ToggleBreakPoint(FPos.Y, String());
  return toggle;
}

void TfrxSynMemoModel::DblClick() {
  FDoubleClicked = true;
  // Otherwise moving the mouse after the double click would stretch the word's selection.
  FDown = false;
  SelectWordAtCaret();
}

// ---------------------------------------------------------------------------------------
// Input-method composition

void TfrxSynMemoModel::CompositionStart() {
  FComposing = true;
  if (FSelStart.X != 0) SetSelText(String());
  // The range of the composed text, empty for now. Each update replaces what lies in it.
  FCompSelStart = FCompSelEnd = FPos;
}

void TfrxSynMemoModel::CompositionUpdate(const String& Text, Integer Cursor) {
  if (!FComposing) CompositionStart();
  // The composition string replaces its range as a selection.
  FSelStart = FCompSelStart;
  FSelEnd = FCompSelEnd;
  // An empty range must be written as no selection, and the text is then inserted at the caret.
  if (FSelStart == FSelEnd) FSelStart = FSelEnd = Point(0, 0);
  SetSelText(Text);
  FMoved = false;
  std::vector<String> parts = SplitLines(Text);
  const Integer k = static_cast<Integer>(parts.size()) - 1;
  // Where the text just put in ends. Three characters at column 5 give columns 5 to 8, the range
  // that the next update or the commit replaces. Behind a line break the column counts from 1.
  FCompSelEnd = Point((k == 0 ? FCompSelStart.X : 1) + static_cast<Integer>(parts.back().size()), FCompSelStart.Y + k);
  if (k == 0) SetPos(FCompSelStart.X + std::clamp<Integer>(Cursor, 0, static_cast<Integer>(Text.size())), FCompSelStart.Y);
}

void TfrxSynMemoModel::CompositionCommit(const String& Text) {
  if (FComposing) {
    // The composed string is replaced by the result, which then stays as typed.
    FSelStart = FCompSelStart;
    FSelEnd = FCompSelEnd;
    if (FSelStart == FSelEnd) FSelStart = FSelEnd = Point(0, 0);
  }
  FComposing = false;
  // An empty result still removes the composed text when there is some. With neither text nor a
  // range nothing is done, so no empty undo step appears.
  if (!Text.empty() || FSelStart.X != 0) SetSelText(Text);
  FMoved = false;
  FCompSelStart = FCompSelEnd = Point(0, 0);
}

// ---------------------------------------------------------------------------------------
// Completion

String TfrxSynMemoModel::CompletionPrefix() const {
  // The characters before the caret (all of the line when the caret is right of it).
  const String line = Line(FPos.Y);
  // Scans from the caret to the left and gathers the expression to complete, leaving out quoted
  // strings and the contents of brackets. For "y := List.Items(i).Na" the result is "
  // List.Items.Na": the "(i)" is skipped, blanks are kept, and the "=" ends the scan.
  String s = Trim(line.substr(0, std::min<size_t>(line.size(), FPos.X - 1)));
  String prefix;
  bool inSingle = false, inDouble = false;
  Integer nest = 0;
  for (Integer i = static_cast<Integer>(s.size()) - 1; i >= 0; --i) {
    const Char c = s[i];
    if (c == u'\'' && !inDouble) {
      inSingle = !inSingle;
      continue;
    }
    if (c == u'"' && !inSingle) {
      inDouble = !inDouble;
      continue;
    }
    if (inSingle || inDouble) continue;
    if (c == u')' || c == u']') {
      ++nest;
      continue;
    }
    // An opening bracket whose closing one was not passed encloses the caret, so the expression
    // starts behind it.
    if (c == u'(' || c == u'[') {
      if (nest > 0) {
        --nest;
        continue;
      }
      break;
    }
    if (nest > 0) continue;
    if (c == u' ' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
        c == u'_' || c >= 127)
      prefix.insert(prefix.begin(), c);
    else
      break;
  }
  return prefix;
}

// Puts in just the leading name of a list entry. For an entry like "Foo(A: Integer)" that is
// "Foo()" with the caret between the brackets; an entry with no bracket right behind its name goes
// in as the bare name.
void TfrxSynMemoModel::InsertCompletion(const String& Entry) {
  if (Entry.empty()) return;
  size_t n = 1;
  while (n < Entry.size() && frxIsWordChar(Entry[n])) ++n;
  String ident = Entry.substr(0, n);
  const bool call = n < Entry.size() && Entry[n] == u'(';
  SetSelText(call ? ident + u"()" : ident);
  if (call) SetPos(FPos.X - 1, FPos.Y);
}

// ---------------------------------------------------------------------------------------
// Marks

Integer TfrxSynMemoModel::IsBookmark(Integer Line) const {
  // Takes a 0-based line and returns the number of the first bookmark on it, or -1. Callers with a
  // 1-based line subtract one.
  for (Integer i = 0; i < 10; ++i)
    if (FBookmarks[i] == Line) return i;
  return -1;
}

void TfrxSynMemoModel::AddBookmark(Integer Line, Integer Number) {
  if (Number < 0 || Number >= 10) return;
  // A number marks one line at a time: setting it again moves it.
  FBookmarks[Number] = Line;
  Repaint();
}

void TfrxSynMemoModel::DeleteBookmark(Integer Number) {
  if (Number < 0 || Number >= 10) return;
  FBookmarks[Number] = -1;
  Repaint();
}

void TfrxSynMemoModel::GotoBookmark(Integer Number) {
  if (Number < 0 || Number >= 10 || FBookmarks[Number] < 0) return;
  SetPos(1, FBookmarks[Number] + 1);
  FMoved = true;
  ClearSelection();
}

// The condition is the entry's string and the 1-based line its object. No check for an entry on
// the same line is made here; ToggleBreakPoint makes one.
void TfrxSynMemoModel::AddBreakPoint(Integer Number, const String& Condition) {
  FBreakPoints->AddObject(Condition, IntToObj(Number));
  Repaint();
}

void TfrxSynMemoModel::ToggleBreakPoint(Integer Number, const String& Condition) {
  if (IsBreakPoint(Number))
    DeleteBreakPoint(Number);
  else
    AddBreakPoint(Number, Condition);
}

void TfrxSynMemoModel::DeleteBreakPoint(Integer Number) {
  for (Integer i = 0; i < FBreakPoints->Count(); ++i)
    if (ObjToInt(FBreakPoints->Objects(i)) == Number) {
      FBreakPoints->Delete(i);
      break;
    }
  Repaint();
}

bool TfrxSynMemoModel::IsBreakPoint(Integer Number) const {
  for (Integer i = 0; i < FBreakPoints->Count(); ++i)
    if (ObjToInt(FBreakPoints->Objects(i)) == Number) return true;
  return false;
}

String TfrxSynMemoModel::GetBreakPointCondition(Integer Number) const {
  for (Integer i = 0; i < FBreakPoints->Count(); ++i)
    if (ObjToInt(FBreakPoints->Objects(i)) == Number) return FBreakPoints->Strings(i);
  return String();
}

// Removes the breakpoints whose condition is exactly "F4", an ordinary string in the same list,
// and leaves the others.
void TfrxSynMemoModel::DeleteF4BreakPoints() {
  for (Integer i = FBreakPoints->Count() - 1; i >= 0; --i)
    if (FBreakPoints->Strings(i) == u"F4") FBreakPoints->Delete(i);
  Repaint();
}

bool TfrxSynMemoModel::GetRunLine(Integer Index) const {
  if (Index < 1 || Index > FText->Count()) return false;
  return ObjToInt(FText->Objects(Index - 1)) == 1;
}

void TfrxSynMemoModel::SetRunLine(Integer Index, bool Value) {
  if (Index < 1 || Index > FText->Count()) return;
  // Setting a flag is no change of the text: without the guard, a change notice from the list
  // would reset caret and undo steps.
  TGuard g(this);
  FText->SetObjects(Index - 1, IntToObj(Value ? 1 : 0));
}

void TfrxSynMemoModel::SetActiveLine(Integer Value) {
  FActiveLine = Value;
  Repaint();
}

void TfrxSynMemoModel::ShowMessage(const String& S) {
  FMessage = S;
  Repaint();
}

// ---------------------------------------------------------------------------------------
// Colouring

namespace {

// What the editor reads of a language's grammar: the keywords and the "parser" element's
// other children (lower-cased name, "text" attribute).
struct TGrammarRules {
  bool Read = false;
  unsigned Version = 0;
  std::vector<String> Keywords;
  std::vector<std::pair<String, String>> Settings;
};

// The rules of a registered language, read once per grammar registration (setting the
// language again, as each report load does, parses nothing).
const TGrammarRules& GrammarRules(const String& Name) {
  static std::map<String, TGrammarRules> cache;
  const unsigned version = GrammarRegistryVersion();
  // Upper-cased, so that different spellings of one language share an entry. References into a map
  // stay valid when others are added, so the returned one can be used until this entry is read
  // again.
  TGrammarRules& r = cache[UpperCase(Name)];
  if (r.Read && r.Version == version) return r;
  // Emptied with Read false before the load. If the load throws, the entry stays unread and the
  // next call tries again.
  r = TGrammarRules{};
  TfsXMLDocument doc;
  {
    TStringStream stream(FindGrammar(Name));
    doc.LoadFromStream(&stream);
  }
  TfsXMLItem* root = doc.Root();
  const Integer pi = root->Find(u"parser");
  if (pi >= 0) {
    TfsXMLItem* parser = root->Items(pi);
    for (Integer i = 0; i < parser->Count(); ++i) {
      TfsXMLItem* item = parser->Items(i);
      const String name = LowerCase(item->Name());
      if (name == u"keywords") {
        for (Integer k = 0; k < item->Count(); ++k) r.Keywords.push_back(item->Items(k)->Name());
      } else {
        r.Settings.emplace_back(name, item->Prop(u"text"));
      }
    }
  }
  r.Version = version;
  r.Read = true;
  return r;
}

}  // namespace

// Adds to the scanner's keywords and sets those rules that the grammar names. SetSyntax has
// cleared the former ones beforehand. Settings with other names are passed over.
void TfrxSynMemoModel::ApplyGrammar(const String& Name) {
  const TGrammarRules& rules = GrammarRules(Name);
  TStringList* kw = FParser->Keywords();
  kw->BeginUpdate();
  for (const String& k : rules.Keywords) kw->Add(k);
  kw->EndUpdate();
  for (const auto& [name, v] : rules.Settings) {
    if (name == u"identchars")
      FParser->ConstructCharset(v);
    else if (name == u"commentline1")
      FParser->SetCommentLine1(v);
    else if (name == u"commentline2")
      FParser->SetCommentLine2(v);
    else if (name == u"commentblock1")
      FParser->SetCommentBlock1(v);
    else if (name == u"commentblock2")
      FParser->SetCommentBlock2(v);
    else if (name == u"stringquotes")
      FParser->SetStringQuotes(v);
    else if (name == u"hexsequence")
      FParser->SetHexSequence(v);
  }
}

void TfrxSynMemoModel::SetSyntax(const String& Value) {
  FSyntax = Value;
  FParser->Keywords()->Clear();
  // SQL has its keywords and comment rules here; other names are looked up among the registered
  // grammars.
  if (SameText(Value, u"SQL")) {
    FParser->Clear();
    TStringList* kw = FParser->Keywords();
    kw->BeginUpdate();
    size_t start = 0;
    for (;;) {
      size_t comma = kSqlKeywords.find(u',', start);
      kw->Add(kSqlKeywords.substr(start, comma == String::npos ? String::npos : comma - start));
      if (comma == String::npos) break;
      start = comma + 1;
    }
    kw->EndUpdate();
    FParser->SetCommentLine1(u"--");
    FParser->SetCommentLine2(String());
    FParser->SetCommentBlock1(u"/*,*/");
    FParser->SetCommentBlock2(String());
    FParser->SetStringQuotes(u"\"");
    FParser->SetHexSequence(u"0x");
  } else {
    TStringList names;
    ListGrammarNames(&names);
    bool known = false;
    for (Integer i = 0; i < names.Count(); ++i)
      if (SameText(names.Strings(i), Value)) known = true;
    if (known) {
      // Each language starts from the scanner's own rules, so that nothing of the language
      // set before (a second line comment, say) carries over.
      FParser->Clear();
      FParser->SetCommentLine2(String());
      FParser->SetStringQuotes(u"'");
      try {
        ApplyGrammar(Value);
      } catch (const Exception&) {
        // A grammar that cannot be read colours like an unknown language.
        FParser->Keywords()->Clear();
      }
    }
  }
  // Keywords are matched without case whatever the grammar says.
  FParser->SetCaseSensitive(false);
  InvalidateSyntax(1);
}

void TfrxSynMemoModel::InvalidateSyntax(Integer Line) {
  const Integer keep = std::max<Integer>(0, Line - 2);
  if (static_cast<Integer>(FSynStrings.size()) > keep) FSynStrings.resize(keep);
  Repaint();
}

const String* TfrxSynMemoModel::ClassString(Integer Y) const {
  if (Y < 1 || Y > static_cast<Integer>(FSynStrings.size())) return nullptr;
  return &FSynStrings[Y - 1];
}

// Classifies the text up to line N. FSynStrings has one string per classified line, as long as the
// line, in which class codes take the place of the characters. Lines done before are kept, so
// scrolling down costs only the new ones and the stretch from the restart point.
void TfrxSynMemoModel::UpdateSyntax(Integer N) {
  N = std::min<Integer>(N, FText->Count());
  const Integer have = static_cast<Integer>(FSynStrings.size());
  if (have >= N) return;
  FUpdatingSyntax = true;
  // Where the scanner restarts: the first character of the last run of plain text among the
  // lines classified before (a control character of the text is no plain text).
  Integer ry = 0, rx = 0;  // 0-based line and column
  bool found = false;
  for (Integer y = have - 1; y >= 0 && !found; --y) {
    const String& cls = FSynStrings[y];
    for (Integer x = static_cast<Integer>(cls.size()) - 1; x >= 0; --x) {
      if (cls[x] == scText) {
        while (x > 0 && cls[x - 1] == scText) --x;
        // Plain text lies outside comments and strings, so the scanner can begin there without
        // knowing what came before. A comment opened several lines up is scanned again from its
        // opening, which carries it on into the new lines. With no plain text found the scan
        // starts at the top.
        ry = y;
        rx = x;
        found = true;
        break;
      }
    }
  }
  // New lines start as their raw text: characters above 31 are not yet classified; control
  // characters keep their own code, those that would read as a class (1 to 6) become 0.
  for (Integer y = have; y < N; ++y) {
    String raw = FText->StringRef(y);
    for (Char& c : raw)
      if (c >= 1 && c <= 6) c = 0;
    FSynStrings.push_back(std::move(raw));
  }
  // The scanner's text: the lines from the restart line to line N, each with CR LF; the
  // scanner needs nothing before the restart point.
  std::vector<Integer> starts;
  starts.reserve(N - ry + 1);
  String text;
  {
    size_t total = 0;
    for (Integer y = ry; y < N; ++y) total += FText->StringRef(y).size() + 2;
    text.reserve(total);
  }
  for (Integer y = ry; y < N; ++y) {
    starts.push_back(static_cast<Integer>(text.size()));
    text += FText->StringRef(y);
    text += u"\r\n";
  }
  // One more start than there are lines, so that the last line has an end too.
  starts.push_back(static_cast<Integer>(text.size()));
  const Integer end = static_cast<Integer>(text.size());
  FParser->SetText(text);
  // The text begins with line ry, so the column in that line is the position; the scanner counts
  // from 1.
  FParser->SetPosition(rx + 1);
  Integer li = 0;  // index into starts of the line being coloured
  auto mark = [&](Integer from, Integer to, Byte cls) {
    // 1-based positions [from, to) of the scanner's text, a line at a time (the line breaks
    // between them have no class).
    Integer i = from - 1;
    const Integer stop = std::min(to, end + 1) - 1;
    // The ranges come in rising order, so the line index moves just forward and no search is
    // needed.
    while (i < stop) {
      while (li + 1 < static_cast<Integer>(starts.size()) && starts[li + 1] <= i) ++li;
      String& s = FSynStrings[ry + li];
      const Integer lineEnd = li + 1 < static_cast<Integer>(starts.size()) ? starts[li + 1] : end;
      const Integer upto = std::min(stop, lineEnd);
      const Integer c1 = std::min<Integer>(upto - starts[li], static_cast<Integer>(s.size()));
      // Characters above 31 are not classified yet, while class codes lie below. Scanning a known
      // stretch again therefore leaves its classes as they are, and control characters are passed
      // over.
      for (Integer col = i - starts[li]; col < c1; ++col)
        if (s[col] > 31) s[col] = cls;
      i = upto;
    }
  };
  while (FParser->Position() <= end) {
    Integer p = FParser->Position();
    FParser->SkipSpaces();
    // What SkipSpaces passes over gets the comment class, plain blanks included. That matters for
    // the restart point above, which looks for the text class.
    mark(p, FParser->Position(), scComment);
    p = FParser->Position();
    if (p > end) break;
    Byte cls = scText;
    FParser->GetWord();
    // The scanner tries a word, then a number, then a string. An unchanged position means that
    // nothing matched, and the position is set back before the next try.
    if (FParser->Position() > p) {
      const String w = text.substr(p - 1, FParser->Position() - p);
      cls = FParser->IsKeyWord(w) ? scKeyword : scText;
    } else {
      FParser->SetPosition(p);
      FParser->GetNumber();
      if (FParser->Position() > p) {
        cls = scNumber;
      } else {
        FParser->SetPosition(p);
        FParser->GetString();
        if (FParser->Position() > p)
          cls = scString;
        else
          FParser->SetPosition(p + 1);
      }
    }
    // A character that starts none of these has been stepped over by one as plain text, so the
    // loop moves on with each pass and comes to an end.
    mark(p, FParser->Position(), cls);
  }
  FUpdatingSyntax = false;
}

TSynCharAttrs TfrxSynMemoModel::CharAttr(Integer X, Integer Y) const {
  // Outside the classified text the class is 0, which is drawn in the text font. The selection is
  // tested for columns past the line's end too; Paint relies on this for empty lines.
  TSynCharAttrs a;
  const String* cls = ClassString(Y);
  if (cls && X >= 1 && X <= static_cast<Integer>(cls->size())) {
    // A control character of the text keeps its own code (or 0): no class.
    const Char c = (*cls)[X - 1];
    a.Class = c >= 1 && c <= 6 ? static_cast<Byte>(c) : 0;
  }
  a.Block = InSelection(X, Y);
  return a;
}

// =======================================================================================
// The control

#include "platform/ui/Clipbrd.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxPopupForm.h"

namespace {
constexpr Integer kCaretTimer = 1;

std::unique_ptr<TFont> NewAttr(TColor Color, TFontStyles Style) {
  auto f = std::make_unique<TFont>();
  f->SetColor(Color);
  f->SetStyle(Style);
  return f;
}
}  // namespace

FENWIC_IMPLEMENT_CLASS(TfrxSyntaxMemo, TfrxScrollWin)

TfrxSyntaxMemo::TfrxSyntaxMemo(TComponent* AOwner)
    : TfrxScrollWin(AOwner),
      FModel(std::make_unique<TfrxSynMemoModel>()),
      FCommentAttr(NewAttr(static_cast<TColor>(0x800000), TFontStyles{fsItalic})),
      FKeywordAttr(NewAttr(clWindowText, TFontStyles{fsBold})),
      FNumberAttr(NewAttr(static_cast<TColor>(0x008000), TFontStyles{})),
      FStringAttr(NewAttr(static_cast<TColor>(0x800000), TFontStyles{})),
      FTextAttr(NewAttr(clWindowText, TFontStyles{})),
      FTmpCanvas(std::make_unique<TBitmap>()) {
  // The model knows the control just through these callbacks. They are in place before
  // FontChanged, which sizes the cells and asks for a repaint through them.
  FModel->Sender = this;
  FModel->OnInvalidate = [this] { Invalidate(); };
  FModel->OnUpdateCaret = [this] { UpdateCaretAndBars(); };
  FModel->OnMeasure = [this](const String& Line, Integer Count) -> Integer {
    // With other fonts each character is drawn on the cell grid, so the width is the count times
    // the cell.
    if (!FIsMonoType) return Count * FModel->CharWidth();
    TCanvas* c = FTmpCanvas->Canvas();
    c->Font()->Assign(Font());
    String s = Line;
    for (Char& ch : s)
      if (ch < 32) ch = u' ';
    return c->TextWidth(s);
  };
  FModel->OnGetClipboard = [] { return Clipboard()->AsText(); };
  FModel->OnSetClipboard = [](const String& S) { Clipboard()->SetAsText(S); };
  FModel->OnOpenCompletion = [this] { ShowCompletion(); };
  SetColor(clWindow);
  SetCursor(crIBeam);
  SetTabStop(true);
  SetDoubleBuffered(true);
  SetInputMethodEnabled(true);
  SetHorzRange(TfrxSynMemoModel::FMaxLength);
  Font()->SetName(u"Courier New");
  Font()->SetSize(10);
  FontChanged();
}

TfrxSyntaxMemo::~TfrxSyntaxMemo() {
  if (FCompletionForm) {
    TfrxPopupForm* f = FCompletionForm;
    // Cleared before the deletion, so that Notification and the completion handlers find no form
    // while it is being destroyed.
    FCompletionForm = nullptr;
    FCompletionLB = nullptr;
    delete f;
  }
  // The model outlives this body, being a member; it must no longer call into a control that is
  // coming apart.
  FModel->OnInvalidate = nullptr;
  FModel->OnUpdateCaret = nullptr;
}

void TfrxSyntaxMemo::SetShowGutter(bool V) {
  FModel->SetShowGutter(V);
  // The gutter takes its width from the text, so the number of visible columns has to be counted
  // again.
  FModel->Resize(ClientWidth(), ClientHeight());
  Invalidate();
}

void TfrxSyntaxMemo::SetCommentAttr(TFont* V) { FCommentAttr->Assign(V); Invalidate(); }
void TfrxSyntaxMemo::SetKeywordAttr(TFont* V) { FKeywordAttr->Assign(V); Invalidate(); }
void TfrxSyntaxMemo::SetNumberAttr(TFont* V) { FNumberAttr->Assign(V); Invalidate(); }
void TfrxSyntaxMemo::SetStringAttr(TFont* V) { FStringAttr->Assign(V); Invalidate(); }
void TfrxSyntaxMemo::SetTextAttr(TFont* V) { FTextAttr->Assign(V); Invalidate(); }
void TfrxSyntaxMemo::SetBlockColor(TColor V) { FBlockColor = V; Invalidate(); }
void TfrxSyntaxMemo::SetBlockFontColor(TColor V) { FBlockFontColor = V; Invalidate(); }

void TfrxSyntaxMemo::CMFontChanged() {
  TfrxScrollWin::CMFontChanged();
  FontChanged();
}

// Gives the five class fonts the control's name and size; their colours and styles stay. The cell
// is measured in bold, so that keywords fit the same grid as plain text. The new cell size changes
// how many lines and columns fit, hence the Resize.
void TfrxSyntaxMemo::FontChanged() {
  for (TFont* f : {FCommentAttr.get(), FKeywordAttr.get(), FNumberAttr.get(), FStringAttr.get(), FTextAttr.get()}) {
    f->SetName(Font()->Name());
    f->SetSize(Font()->Size());
  }
  TCanvas* c = FTmpCanvas->Canvas();
  c->Font()->Assign(Font());
  c->Font()->SetStyle(TFontStyles{fsBold});
  FModel->SetCellSize(c->TextWidth(u"W"), c->TextHeight(u"Wg") + 1);
  FIsMonoType = Pos(u"COURIER NEW", UpperCase(Font()->Name())) > 0;
  FModel->Resize(ClientWidth(), ClientHeight());
  Invalidate();
}

void TfrxSyntaxMemo::WMSize() {
  TfrxScrollWin::WMSize();
  FModel->Resize(ClientWidth(), ClientHeight());
  // Setting up the bars may report a position change; the flag keeps that from being written back
  // to the model as a scroll.
  FUpdatingBars = true;
  SetHorzPage(FModel->WindowSize().X);
  SetVertPage(FModel->WindowSize().Y);
  FUpdatingBars = false;
}

void TfrxSyntaxMemo::UpdateCaretAndBars() {
  // The model's offset is the one that counts here and the bars follow it. Without the flag a
  // bar's change notice would go to SetOffsetX or SetOffsetY, which updates the caret and would
  // come back here.
  FUpdatingBars = true;
  SetVertRange(FModel->LineCount());
  SetHorzRange(TfrxSynMemoModel::FMaxLength);
  SetLargeChange(std::max<Integer>(1, FModel->WindowSize().Y));
  SetVertPosition(FModel->Offset().Y);
  SetHorzPosition(FModel->Offset().X);
  FUpdatingBars = false;
  // The caret shows at once where it went, then blinks on.
  FCaretOn = true;
  Invalidate();
}

void TfrxSyntaxMemo::HorzPositionChanged() {
  if (FUpdatingBars) return;
  FModel->SetOffsetX(HorzPosition());
}

void TfrxSyntaxMemo::VertPositionChanged() {
  if (FUpdatingBars) return;
  FModel->SetOffsetY(VertPosition());
}

bool TfrxSyntaxMemo::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (WheelDelta == 0) return false;
  // A notch moves by SmallChange, whatever the size of the delta. The model learns of it through
  // VertPositionChanged, and the caret stays on its line.
  const Integer v = WheelDelta > 0 ? VertPosition() - SmallChange() : VertPosition() + SmallChange();
  SetVertPosition(v);
  return true;
}

TPoint TfrxSyntaxMemo::CaretPos() const { return FModel->CaretPixel(); }

void TfrxSyntaxMemo::WMSetFocus() {
  TfrxScrollWin::WMSetFocus();
  FCaretVisible = true;
  FCaretOn = true;
  const Cardinal blink = GetCaretBlinkTime();
  // A blink time of 0 sets no timer, and the caret then stays on.
  if (blink > 0) SetTimer(kCaretTimer, static_cast<Integer>(blink));
  Invalidate();
}

void TfrxSyntaxMemo::WMKillFocus() {
  TfrxScrollWin::WMKillFocus();
  FCaretVisible = false;
  KillTimer(kCaretTimer);
  Invalidate();
}

void TfrxSyntaxMemo::WMTimer(Integer Id) {
  if (Id != kCaretTimer) return;
  FCaretOn = !FCaretOn;
  const TPoint p = CaretPos();
  if (p.X < 0) return;
  TRect r{p.X, p.Y, p.X + 2, p.Y + FModel->CharHeight()};
  // Just the caret's two pixel columns, so blinking does not repaint the window.
  InvalidateRect(&r);
}

// --- keys and mouse

void TfrxSyntaxMemo::KeyDown(Word& Key, TShiftState Shift) {
  TfrxScrollWin::KeyDown(Key, Shift);
  // The inherited handling may have used the key up.
  if (Key == 0) return;
  // KeyPress gets no shift state, so the one of the key press is kept for it.
  FLastShift = Shift;
  if (FModel->KeyDown(Key, Shift)) Key = 0;
}

void TfrxSyntaxMemo::KeyPress(Char& Key) {
  TfrxScrollWin::KeyPress(Key);
  if (Key == 0) return;
  // Ctrl without Alt (Ctrl with Alt is AltGr, which types). The toolkit reports a text for
  // Ctrl combinations of printable keys ("3" for Ctrl+3, "#" for Shift+Ctrl+3) where the
  // platform the key table was made for gives none: they are commands, not characters.
  const bool ctrl = FLastShift.Contains(ssCtrl) && !FLastShift.Contains(ssAlt);
  // Forgotten after one use, so that text arriving later without a key press is not taken for a
  // Ctrl combination.
  FLastShift = TShiftState{};
  if (ctrl && Key >= 32 && Key < 127) return;
  FModel->KeyPress(Key, ctrl);
}

void TfrxSyntaxMemo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseDown(Button, Shift, X, Y);
  if (CanFocus() && !Focused()) SetFocus();
  FModel->MouseDown(X, Y, Shift.Contains(ssShift), Button == mbLeft);
}

void TfrxSyntaxMemo::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseMove(Shift, X, Y);
  SetCursor(X < FModel->GutterWidth() ? crArrow : crIBeam);
  FModel->MouseMove(X, Y);
}

void TfrxSyntaxMemo::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TfrxScrollWin::MouseUp(Button, Shift, X, Y);
  FModel->MouseUp(X, Y);
}

void TfrxSyntaxMemo::DblClick() {
  TfrxScrollWin::DblClick();
  FModel->DblClick();
}

// --- input method

void TfrxSyntaxMemo::WMImeStartComposition() { FModel->CompositionStart(); }
void TfrxSyntaxMemo::WMImeComposition(const String& Text, Integer Cursor) { FModel->CompositionUpdate(Text, Cursor); }
void TfrxSyntaxMemo::WMImeCommit(const String& Text) { FModel->CompositionCommit(Text); }

TRect TfrxSyntaxMemo::ImeCaretRect() {
  TPoint p = CaretPos();
  // With the caret scrolled out of view the input window goes to the top left of the text.
  if (p.X < 0) p = Point(FModel->GutterWidth(), 0);
  return TRect{p.X, p.Y, p.X + 2, p.Y + FModel->CharHeight()};
}

// --- completion

void TfrxSyntaxMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxScrollWin::Notification(AComponent, Operation);
  // The form may be freed by others. The list box belongs to it and goes with it, so both pointers
  // are cleared.
  if (Operation == opRemove && AComponent == FCompletionForm) {
    FCompletionForm = nullptr;
    FCompletionLB = nullptr;
  }
}

// Builds a new list at each call: the handler fills it from the expression in front of the caret,
// and the entry's object slot gives its kind (0 to 3, see DrawCompletionItem).
void TfrxSyntaxMemo::ShowCompletion() {
  if (!FModel->OnCodeCompletion) return;
  // A form left from the last time is removed first.
  if (FCompletionForm) {
    TfrxPopupForm* f = FCompletionForm;
    FCompletionForm = nullptr;
    FCompletionLB = nullptr;
    delete f;
  }
  FCompletionForm = new TfrxPopupForm(this);
  FCompletionLB = new TListBox(FCompletionForm);
  FCompletionLB->SetParent(FCompletionForm);
  FCompletionLB->SetAlign(alClient);
  FCompletionLB->SetBorderStyle(bsNone);
  FCompletionLB->SetSorted(true);
  FCompletionLB->SetStyle(lbOwnerDrawFixed);
  FCompletionLB->SetItemHeight(FCompletionLB->ItemHeight() + 2);
  FCompletionLB->OnDrawItem = [this](TWinControl* C, Integer Index, TRect R, TOwnerDrawState S) {
    DrawCompletionItem(C, Index, R, S);
  };
  FCompletionLB->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { CompletionKeyDown(Sender, Key, Shift); };
  FCompletionLB->OnDblClick = [this](TObject*) { CompletionChosen(); };
  FModel->OnCodeCompletion(FModel->CompletionPrefix(), FCompletionLB->Items());
  if (FCompletionLB->Items()->Count() > 0) FCompletionLB->SetItemIndex(0);
  // At the caret's column, one line below the caret's line top.
  TPoint caret = CaretPos();
  if (caret.X < 0) caret = Point(FModel->GutterWidth(), 0);
  const TPoint p = ClientToScreen(Point(caret.X, caret.Y + FModel->CharHeight()));
  FCompletionForm->SetBounds(p.X, p.Y, 300, 100);
  FCompletionForm->Show();
  if (FCompletionLB->CanFocus()) FCompletionLB->SetFocus();
}

void TfrxSyntaxMemo::CompletionKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    if (FCompletionForm) FCompletionForm->Close();
    if (CanFocus()) SetFocus();
  } else if (Key == VK_RETURN) {
    Key = 0;
    CompletionChosen();
  }
}

void TfrxSyntaxMemo::CompletionChosen() {
  if (!FCompletionLB || !FCompletionForm) return;
  const Integer i = FCompletionLB->ItemIndex();
  // Read and inserted before the form closes, so nothing depends on the list lasting longer. With
  // no entry chosen the form just closes.
  if (i >= 0 && i < FCompletionLB->Items()->Count()) FModel->InsertCompletion(FCompletionLB->Items()->Strings(i));
  FCompletionForm->Close();
  if (CanFocus()) SetFocus();
}

// Draws the kind in one column and, beside it, the name in bold and the rest in plain type.
// "Create(AOwner): Constructor" shows as "constructor", "Create" and "(AOwner)".
void TfrxSyntaxMemo::DrawCompletionItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State) {
  if (!FCompletionLB) return;
  TCanvas* c = FCompletionLB->Canvas();
  const bool selected = State.Contains(odSelected);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? clHighlight : clWindow);
  c->FillRect(Rect);
  if (Index < 0 || Index >= FCompletionLB->Items()->Count()) return;
  const String text = FCompletionLB->Items()->Strings(Index);
  const Integer kind = static_cast<Integer>(reinterpret_cast<intptr_t>(FCompletionLB->Items()->Objects(Index)));
  String label;
  TColor color = clBlue;
  // The text decides before the kind number, so a constructor is labelled as one whatever number
  // it carries.
  if (text.find(u"Constructor") != String::npos) {
    label = u"constructor";
    color = clFuchsia;
  } else {
    switch (kind) {
      case 0: label = u"var"; break;
      case 1: label = u"property"; break;
      case 2: label = u"procedure"; color = clFuchsia; break;
      case 3: label = u"function"; color = clFuchsia; break;
      default: break;
    }
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(FCompletionLB->Font());
  c->Font()->SetColor(selected ? clWhite : color);
  c->TextOut(Rect.Left + 2, Rect.Top + 2, label);
  // The widest label sets the column, so the names line up below each other.
  const Integer column = c->TextWidth(u"constructor") + 6;
  size_t n = text.empty() ? 0 : 1;
  while (n < text.size() && frxIsWordChar(text[n])) ++n;
  const String ident = text.substr(0, n);
  String rest = text.substr(n);
  const size_t cut = rest.find(u": Constructor");
  if (cut != String::npos) rest.resize(cut);
  c->Font()->SetStyle(TFontStyles{fsBold});
  c->Font()->SetColor(selected ? clWhite : clBlack);
  c->TextOut(Rect.Left + column, Rect.Top + 2, ident);
  // Measured while the font is still bold, as the name was drawn.
  const Integer w = c->TextWidth(ident);
  c->Font()->SetStyle(TFontStyles{});
  c->TextOut(Rect.Left + column + w, Rect.Top + 2, rest);
}

// --- painting

void TfrxSyntaxMemo::SelectAttr(TCanvas* C, const TSynCharAttrs& A, bool Active) {
  TFont* f = FTextAttr.get();
  switch (A.Class) {
    case scComment: f = FCommentAttr.get(); break;
    case scKeyword: f = FKeywordAttr.get(); break;
    case scString: f = FStringAttr.get(); break;
    case scNumber: f = FNumberAttr.get(); break;
    default: break;
  }
  C->Font()->Assign(f);
  C->Font()->SetCharset(Font()->Charset());
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  // The selection's colours replace the class colour, and the active line uses the same pair. The
  // font style of the class stays.
  if (A.Block || Active) {
    C->Brush()->SetColor(FBlockColor);
    C->Font()->SetColor(FBlockFontColor);
  }
}

// Draws one run of equal attributes with the font and brush that SelectAttr has set, and moves X
// on by whole cells. For "  ab " in cells of 8, "ab" is drawn 16 pixels in and X grows by 40.
void TfrxSyntaxMemo::DrawRun(TCanvas* C, Integer& X, Integer Y, StringView S) {
  const Integer cw = FModel->CharWidth();
  const Integer n = static_cast<Integer>(S.size());
  if (n == 0) return;
  // The client area is already filled with the control's colour: only another background (a
  // selection, the active line) is filled.
  if (C->Brush()->Color() != Color()) C->FillRect(TRect{X, Y, X + n * cw, Y + FModel->CharHeight()});
  const TBrushStyle old = C->Brush()->Style();
  // After the fill, which needs the solid brush; the text is then drawn without a background of
  // its own.
  C->Brush()->SetStyle(bsClear);
  FRunText.assign(S);
  // Control characters take one cell and show as blanks.
  for (Char& ch : FRunText)
    if (ch < 32) ch = u' ';
  // Every character on the cell grid, with a monospaced font too: its own advance need not be
  // a whole number of pixels, the cell (the bold "W") is.
  // Blanks at either end draw nothing unless the font underlines or strikes them out.
  Integer from = 0, to = n;
  const TFontStyles st = C->Font()->Style();
  if (!st.Contains(fsUnderline) && !st.Contains(fsStrikeOut)) {
    while (from < to && FRunText[from] == u' ') ++from;
    while (to > from && FRunText[to - 1] == u' ') --to;
  }
  if (to > from) {
    // The same advance for each character, which holds the text to the grid.
    FRunDx.assign(to - from, cw);
    C->ExtTextOut(X + from * cw, Y, 0, nullptr, StringView(FRunText).substr(from, to - from), FRunDx.data());
  }
  C->Brush()->SetStyle(old);
  X += n * cw;
}

void TfrxSyntaxMemo::DrawGutterSymbols(TCanvas* C, Integer Line, Integer Y) {
  if (!FModel->ShowGutter()) return;
  // Bookmarks are 0-based; the flags and breakpoints below take the line as it is.
  const Integer bm = FModel->IsBookmark(Line - 1);
  if (bm >= 0) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBlack);
    C->FillRect(TRect{13, Y + 3, 23, Y + 14});
    C->Brush()->SetColor(static_cast<TColor>(0x008000));
    C->FillRect(TRect{12, Y + 4, 22, Y + 15});
    C->Font()->SetName(u"Tahoma");
    C->Font()->SetSize(7);
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Font()->SetColor(clWhite);
    C->Brush()->SetStyle(bsClear);
    C->TextOut(14, Y + 4, IntToStr(bm));
  }
  if (FModel->GetRunLine(Line)) {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(static_cast<TColor>(0xFF0000));
    C->Ellipse(4, Y + 7, 8, Y + 11);
    C->SetPixel(5, Y + 7, static_cast<TColor>(0xFFFF00));
    C->SetPixel(4, Y + 8, static_cast<TColor>(0xFFFF00));
  }
  // Drawn last, so that a breakpoint covers the dot of an executable line.
  if (FModel->IsBreakPoint(Line)) {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clRed);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clRed);
    C->Ellipse(2, Y + 4, 13, Y + 15);
  }
}

void TfrxSyntaxMemo::Paint() {
  TfrxScrollWin::Paint();
  TCanvas* c = Canvas();
  const Integer gw = FModel->GutterWidth();
  const Integer ch = FModel->CharHeight();
  if (gw > 0) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect{0, 0, gw - 2, Height()});
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(gw - 4, 0);
    c->LineTo(gw - 4, Height());
  }
  // Text is left out while the classes are being worked out, since UpdateSyntax changes the
  // strings read here.
  if (!FModel->UpdatingSyntax()) {
    const TPoint off = FModel->Offset();
    const TPoint win = FModel->WindowSize();
    // One partly visible line more than the whole ones.
    const Integer visibleLines = win.Y + 1;
    FModel->UpdateSyntax(off.Y + visibleLines);
    const Integer count = FModel->LineCount();
    for (Integer line = off.Y + 1; line <= count && line <= off.Y + visibleLines; ++line) {
      Integer x = gw;
      const Integer y = (line - off.Y - 1) * ch;
      const String& text = FModel->Text()->StringRef(line - 1);
      const StringView s(text);
      // Up to column 1024, and no further than the window shows.
      const Integer len = std::min<Integer>({static_cast<Integer>(s.size()), TfrxSynMemoModel::FMaxLength, off.X + win.X + 2});
      const bool active = line == FModel->ActiveLine();
      Integer runStart = off.X + 1;
      TSynCharAttrs runAttr = FModel->CharAttr(runStart, line);
      // One column more than the whole ones, for a character cut by the right edge.
      const Integer lastCol = std::min<Integer>(off.X + win.X + 1, len);
      for (Integer col = off.X + 1; col <= lastCol; ++col) {
        const TSynCharAttrs a = FModel->CharAttr(col, line);
        // The run ends in front of col. In "if x" the class changes at column 3, so columns 1 and
        // 2 are drawn as "if" and a new run starts.
        if (a != runAttr) {
          SelectAttr(c, runAttr, active);
          DrawRun(c, x, y, s.substr(runStart - 1, col - runStart));
          runStart = col;
          runAttr = a;
        }
      }
      // The rest of the line in the current run's attribute.
      if (runStart <= len) {
        SelectAttr(c, runAttr, active);
        DrawRun(c, x, y, s.substr(runStart - 1, len - runStart + 1));
      }
      // A line selected from column 1 is coloured beyond its text as well, and so is an empty one.
      // If the selection ends inside the line, the last run is not selected and its brush has the
      // control's colour, so DrawRun fills nothing.
      if (FModel->InSelection(1, line) || active) {
        // The highlight reaches the right edge.
        SelectAttr(c, runAttr, active);
        const Integer drawn = (x - gw) / std::max<Integer>(1, FModel->CharWidth());
        // With 50 columns and 10 drawn this gives 43 blanks, a little past the edge, so that a
        // partial cell there is covered too.
        const Integer blanks = win.X - std::min<Integer>(drawn, win.X) + 3;
        const String fill(blanks, u' ');
        DrawRun(c, x, y, fill);
      }
      DrawGutterSymbols(c, line, y);
    }
  }
  // Painted after the lines, over whatever text lies at the bottom.
  if (!FModel->Message().empty()) {
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetSize(8);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(static_cast<TColor>(0x000080));
    const Integer th = c->TextHeight(u"|");
    c->FillRect(TRect{0, ClientHeight() - th - 6, ClientWidth(), ClientHeight()});
    c->Brush()->SetStyle(bsClear);
    c->TextOut(6, ClientHeight() - th - 5, FModel->Message());
  }
  // The caret, drawn over the text by inverting its pixels.
  if (CaretShown()) {
    const TPoint p = CaretPos();
    if (p.X >= 0) {
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetWidth(1);
      c->Pen()->SetMode(pmNot);
      for (Integer dx = 0; dx < 2; ++dx) {
        c->MoveTo(p.X + dx, p.Y);
        c->LineTo(p.X + dx, p.Y + ch);
      }
      // The pen mode would otherwise stay inverted for later drawing on this canvas.
      c->Pen()->SetMode(pmCopy);
    }
  }
}
