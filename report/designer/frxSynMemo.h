#pragma once
// The script editor of the designer. TfrxSynMemoModel is the editor without a window: the
// lines, caret, selection, scrolling offsets, undo, bookmarks, breakpoints, the key table and
// the colouring by token class. TfrxSyntaxMemo is the control on the scrolling window that
// shows a model, paints it, draws the caret and routes keys, mouse, input-method composition
// and the completion list to it.
//
// Positions are (X, Y): X the 1-based column (1 to 1024: the caret may stand right of a line's
// text), Y the 1-based line. A line's text length leaves out trailing blanks. A selection from
// P to Q covers the characters from the smaller position up to the larger one, excluded.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Types.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxCtrls.h"

class TfsParser;
class TfrxPopupForm;

// Character classes, stored as the codes 1-6 in the class strings. scBlock is never stored:
// it marks a character inside the selection.
enum TSynCharClass : Byte { scText = 1, scBlock = 2, scComment = 3, scKeyword = 4, scString = 5, scNumber = 6 };

// The flags of one character: its class (0 for a control character of the text, which has
// no class and is drawn as a blank in the text attribute) and whether it is selected.
struct TSynCharAttrs {
  Byte Class = scText;
  bool Block = false;
  bool operator==(const TSynCharAttrs& O) const { return Class == O.Class && Block == O.Block; }
  bool operator!=(const TSynCharAttrs& O) const { return !(*this == O); }
};

// Fills the completion list for a prefix.
using TfrxCodeCompletionEvent = std::function<void(const String& Name, TStrings* List)>;

// Digits, Latin letters, '_' and every character from code 127 on.
bool frxIsWordChar(Char C);

class TfrxSynMemoModel {
 public:
  static constexpr Integer FMaxLength = 1024;
  static constexpr Integer MaxUndo = 32;

  TfrxSynMemoModel();
  ~TfrxSynMemoModel();
  TfrxSynMemoModel(const TfrxSynMemoModel&) = delete;
  TfrxSynMemoModel& operator=(const TfrxSynMemoModel&) = delete;

  // --- what the control hears of (all may stay empty) ---
  std::function<void()> OnInvalidate;
  // After the caret or the offsets changed: the control moves its caret and scroll bars.
  std::function<void()> OnUpdateCaret;
  // The pixel width of the first Count characters of a line in the editor font (the caret
  // within a line of a monospaced font); empty: Count cells.
  std::function<Integer(const String& Line, Integer Count)> OnMeasure;
  std::function<String()> OnGetClipboard;
  std::function<void(const String&)> OnSetClipboard;
  // Ctrl+Space with OnCodeCompletion assigned.
  std::function<void()> OnOpenCompletion;
  TNotifyEvent OnChangePos;
  TNotifyEvent OnChangeText;
  TfrxCodeCompletionEvent OnCodeCompletion;
  // The object reported as Sender of OnChangePos and OnChangeText.
  TObject* Sender = nullptr;

  // --- lines ---
  // Reading arms the reset on outside changes (the next change of the list resets the
  // editor); writing assigns the lines.
  TStrings* Lines();
  void SetLines(TStrings* Value);
  // The lines without arming anything.
  const TStringList* Text() const { return FText; }
  Integer LineCount() const { return FText->Count(); }
  // 1-based; an empty text beyond the list. The line itself, not a copy: valid until the
  // lines change.
  const String& Line(Integer Y) const;
  // The text length of line Y without trailing blanks.
  Integer LineLen(Integer Y) const;
  // The whole text with CR LF after every line.
  String PlainText() const;

  // --- caret, selection, scrolling ---
  void SetPos(Integer X, Integer Y);
  TPoint GetPos() const { return FPos; }
  Integer GetPlainPos() const;
  TPoint SelStart() const { return FSelStart; }
  TPoint SelEnd() const { return FSelEnd; }
  bool HasSelection() const { return FSelStart.X != 0; }
  void SetSelection(TPoint AStart, TPoint AEnd);
  void ClearSelection();
  String SelText() const;
  void SetSelText(const String& Value);
  void SelectAll();
  TPoint Offset() const { return FOffset; }
  // Sets the offsets as a scroll bar does (column offset capped at 1024, line offset at the
  // line count), then updates the caret and repaints.
  void SetOffsetX(Integer Value);
  void SetOffsetY(Integer Value);
  TPoint WindowSize() const { return FWindowSize; }
  // Whole columns and lines that fit into a client area of that size.
  void Resize(Integer ClientWidth, Integer ClientHeight);
  // The caret's pixel position in the client area; (-100, -100) when it is scrolled out.
  TPoint CaretPixel() const { return FCaretPixel; }

  // --- editing ---
  void Undo();
  Integer UndoCount() const { return static_cast<Integer>(FUndo.size()); }
  // The lines and characters the undo steps hold (each step keeps only the lines its edits
  // replaced, as they were before).
  Integer UndoHeldLines() const;
  size_t UndoHeldChars() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool Find(const String& SearchText, bool CaseSensitive, Integer& SearchFrom);
  // A key of the key table; true when it was consumed. The keys not consumed (Ctrl+A,
  // Ctrl+Y, Ctrl+digit and Shift+Ctrl+digit) still act and then reach the designer.
  bool KeyDown(Word Key, TShiftState Shift);
  // A typed character; CtrlHeld is Ctrl down without the right Alt key.
  void KeyPress(Char Ch, bool CtrlHeld);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool Moved() const { return FMoved; }

  // --- mouse (client pixels) ---
  void MouseDown(Integer X, Integer Y, bool Shift, bool Left);
  void MouseMove(Integer X, Integer Y);
  // True when the release toggled a breakpoint.
  bool MouseUp(Integer X, Integer Y);
  void DblClick();
  bool Down() const { return FDown; }
  // The word at the caret selected (as a double click does).
  void SelectWordAtCaret();

  // --- input-method composition ---
  void CompositionStart();
  void CompositionUpdate(const String& Text, Integer Cursor);
  void CompositionCommit(const String& Text);

  // --- completion ---
  // The prefix the completion list is asked for.
  String CompletionPrefix() const;
  // Inserts an entry's leading identifier (with "()" and the caret between when the entry
  // goes on with "(").
  void InsertCompletion(const String& Entry);

  // --- marks (bookmark lines 0-based, breakpoint lines 1-based) ---
  Integer IsBookmark(Integer Line) const;
  void AddBookmark(Integer Line, Integer Number);
  void DeleteBookmark(Integer Number);
  void GotoBookmark(Integer Number);
  Integer Bookmark(Integer Number) const { return Number >= 0 && Number < 10 ? FBookmarks[Number] : -1; }
  void AddBreakPoint(Integer Number, const String& Condition);
  void ToggleBreakPoint(Integer Number, const String& Condition);
  void DeleteBreakPoint(Integer Number);
  bool IsBreakPoint(Integer Number) const;
  String GetBreakPointCondition(Integer Number) const;
  void DeleteF4BreakPoints();
  // Entries: the condition, the object the 1-based line number.
  TStringList* BreakPoints() const { return FBreakPoints; }
  bool GetRunLine(Integer Index) const;
  void SetRunLine(Integer Index, bool Value);
  Integer ActiveLine() const { return FActiveLine; }
  void SetActiveLine(Integer Value);
  const String& Message() const { return FMessage; }
  void ShowMessage(const String& S);

  // --- layout ---
  Integer GutterWidth() const { return FGutterWidth; }
  bool ShowGutter() const { return FShowGutter; }
  void SetShowGutter(bool Value);
  Integer CharWidth() const { return FCharWidth; }
  Integer CharHeight() const { return FCharHeight; }
  void SetCellSize(Integer W, Integer H);

  // --- colouring ---
  const String& Syntax() const { return FSyntax; }
  void SetSyntax(const String& Value);
  void InvalidateSyntax(Integer Line);
  void UpdateSyntax(Integer Line);
  // Class strings of the classified lines (1-based line; nullptr when not classified).
  const String* ClassString(Integer Y) const;
  Integer ClassifiedLines() const { return static_cast<Integer>(FSynStrings.size()); }
  TSynCharAttrs CharAttr(Integer X, Integer Y) const;
  bool InSelection(Integer X, Integer Y) const;
  TfsParser* Parser() const { return FParser.get(); }
  bool UpdatingSyntax() const { return FUpdatingSyntax; }

 private:
  // One undo step: the caret when it was taken and, for the edits since then, the lines they
  // replaced. A piece says that lines Top .. Top + NewCount - 1 stand for the lines Old held
  // before it; pieces are undone newest first. Edits after a later step was taken belong to
  // that step, so undoing the steps newest first restores each state in turn.
  struct TUndoPiece {
    Integer Top = 0;
    Integer NewCount = 0;
    std::vector<String> Old;
  };
  struct TUndoStep {
    TPoint Caret;
    std::vector<TUndoPiece> Pieces;
  };
  void Changed();  // after every edit: modified, OnChangeText
  void Repaint() {
    if (OnInvalidate) OnInvalidate();
  }
  void ResetFromOutside();
  void TakeUndoSnapshot();
  void ForceUndoSnapshot();
  // Lines Y1..Y2 (1-based; Y2 = Y1 - 1 for an insertion before Y1) are about to become
  // NewCount lines: the newest undo step keeps what it does not hold yet of them.
  void RecordChange(Integer Y1, Integer Y2, Integer NewCount);
  void UpdateCaret();
  // Replaces the range from S (inclusive) to E (exclusive; both 0-based offsets in raw lines)
  // by V, keeping the marks on the start of their lines' text. Returns the position just
  // after the inserted text.
  TPoint ReplaceRange(Integer SY, Integer SX0, Integer EY, Integer EX0, const String& V);
  // Marks after a change that replaced lines SY..EY (1-based) by lines SY..SY+K; Pushed: the
  // start of line SY moved down with the text inserted in front of it.
  void MoveMarks(Integer SY, Integer EY, Integer K, bool Pushed);
  void DropLineMarks(Integer Y);
  void ShiftMarksBelow(Integer Y, Integer D);
  void SetLine(Integer Y, const String& S);
  void InsertLine(Integer Y, const String& S);
  void DeleteLine(Integer Y);
  void ExtendOrClearSelection(bool Shift);
  TPoint WordLeft(TPoint P) const;
  TPoint WordRight(TPoint P) const;
  // The word as a double click selects it from P (start, end exclusive on the same line).
  void WordAt(TPoint P, bool UseCharBefore, TPoint& Start, TPoint& End) const;
  void DeleteKey(bool Ctrl, bool Shift);
  void BackspaceKey(bool Ctrl);
  void EnterKey();
  void TabKey();
  void CtrlY();
  void BlockIndent(bool Indent);
  void SmartUnindent();
  void PageUp();
  void PageDown();
  TPoint PixelToPos(Integer X, Integer Y) const;
  Integer FirstTextColumn(Integer Y) const;  // 1-based; 0 for a blank line
  bool IsBlank(Integer Y) const;
  void ApplyGrammar(const String& Name);

  class TGuard;
  TStringList* FText;
  bool FAllowLinesChange = false;
  bool FInternal = false;
  TPoint FPos{1, 1};
  TPoint FSelStart{0, 0}, FSelEnd{0, 0};
  TPoint FTempPos{1, 1};
  TPoint FCompSelStart{0, 0}, FCompSelEnd{0, 0};
  bool FComposing = false;
  TPoint FOffset{0, 0};
  TPoint FWindowSize{0, 0};
  TPoint FCaretPixel{-100, -100};
  std::deque<TUndoStep> FUndo;
  bool FMoved = true;
  bool FModified = false;
  std::array<Integer, 10> FBookmarks;
  TStringList* FBreakPoints;
  Integer FActiveLine = -1;
  String FMessage;
  bool FShowGutter = true;
  Integer FGutterWidth = 30;
  Integer FCharWidth = 8, FCharHeight = 16;
  bool FDown = false;
  bool FDoubleClicked = false;
  bool FToggleBreakPointDown = false;
  std::unique_ptr<TfsParser> FParser;
  std::vector<String> FSynStrings;
  String FSyntax;
  bool FUpdatingSyntax = false;
};

class TfrxSyntaxMemo : public TfrxScrollWin {
  FENWIC_CLASS(TfrxSyntaxMemo, TfrxScrollWin)
 public:
  explicit TfrxSyntaxMemo(TComponent* AOwner);
  ~TfrxSyntaxMemo() override;

  TfrxSynMemoModel* Model() const { return FModel.get(); }

  TStrings* Lines() { return FModel->Lines(); }
  void SetLines(TStrings* Value) { FModel->SetLines(Value); }
  void SetPos(Integer X, Integer Y) { FModel->SetPos(X, Y); }
  TPoint GetPos() const { return FModel->GetPos(); }
  Integer GetPlainPos() const { return FModel->GetPlainPos(); }
  String SelText() const { return FModel->SelText(); }
  void SetSelText(const String& V) { FModel->SetSelText(V); }
  void SelectAll() { FModel->SelectAll(); }
  void CopyToClipboard() { FModel->CopyToClipboard(); }
  void CutToClipboard() { FModel->CutToClipboard(); }
  void PasteFromClipboard() { FModel->PasteFromClipboard(); }
  void Undo() { FModel->Undo(); }
  bool Find(const String& S, bool CaseSensitive, Integer& SearchFrom) {
    return FModel->Find(S, CaseSensitive, SearchFrom);
  }
  bool TextSelected() const { return true; }
  Integer IsBookmark(Integer Line) const { return FModel->IsBookmark(Line); }
  void AddBookmark(Integer Line, Integer Number) { FModel->AddBookmark(Line, Number); }
  void DeleteBookmark(Integer Number) { FModel->DeleteBookmark(Number); }
  void GotoBookmark(Integer Number) { FModel->GotoBookmark(Number); }
  void AddBreakPoint(Integer Number, const String& Condition) { FModel->AddBreakPoint(Number, Condition); }
  void ToggleBreakPoint(Integer Number, const String& Condition) { FModel->ToggleBreakPoint(Number, Condition); }
  void DeleteBreakPoint(Integer Number) { FModel->DeleteBreakPoint(Number); }
  bool IsBreakPoint(Integer Number) const { return FModel->IsBreakPoint(Number); }
  String GetBreakPointCondition(Integer Number) const { return FModel->GetBreakPointCondition(Number); }
  void DeleteF4BreakPoints() { FModel->DeleteF4BreakPoints(); }
  TStringList* BreakPoints() const { return FModel->BreakPoints(); }
  bool GetRunLine(Integer Index) const { return FModel->GetRunLine(Index); }
  void SetRunLine(Integer Index, bool Value) { FModel->SetRunLine(Index, Value); }
  Integer ActiveLine() const { return FModel->ActiveLine(); }
  void SetActiveLine(Integer V) { FModel->SetActiveLine(V); }
  void ShowMessage(const String& S) { FModel->ShowMessage(S); }
  void UpdateView() { Invalidate(); }
  bool Modified() const { return FModel->Modified(); }
  void SetModified(bool V) { FModel->SetModified(V); }
  bool ShowGutter() const { return FModel->ShowGutter(); }
  void SetShowGutter(bool V);
  Integer GutterWidth() const { return FModel->GutterWidth(); }
  const String& Syntax() const { return FModel->Syntax(); }
  void SetSyntax(const String& V) { FModel->SetSyntax(V); }
  void InvalidateSyntax(Integer Line) { FModel->InvalidateSyntax(Line); }
  void UpdateSyntax(Integer Line) { FModel->UpdateSyntax(Line); }
  TSynCharAttrs CharAttr(Integer X, Integer Y) const { return FModel->CharAttr(X, Y); }

  TFont* CommentAttr() const { return FCommentAttr.get(); }
  void SetCommentAttr(TFont* V);
  TFont* KeywordAttr() const { return FKeywordAttr.get(); }
  void SetKeywordAttr(TFont* V);
  TFont* NumberAttr() const { return FNumberAttr.get(); }
  void SetNumberAttr(TFont* V);
  TFont* StringAttr() const { return FStringAttr.get(); }
  void SetStringAttr(TFont* V);
  TFont* TextAttr() const { return FTextAttr.get(); }
  void SetTextAttr(TFont* V);
  TColor BlockColor() const { return FBlockColor; }
  void SetBlockColor(TColor V);
  TColor BlockFontColor() const { return FBlockFontColor; }
  void SetBlockFontColor(TColor V);
  bool IsMonoType() const { return FIsMonoType; }
  Integer CharWidth() const { return FModel->CharWidth(); }
  Integer CharHeight() const { return FModel->CharHeight(); }
  // The caret the control draws: its client position ((-100, -100) when hidden), and whether
  // it is in the visible phase of its blinking.
  TPoint CaretPos() const;
  bool CaretShown() const { return FCaretOn && Focused() && FCaretVisible; }

  TNotifyEvent& OnChangePos() { return FModel->OnChangePos; }
  TNotifyEvent& OnChangeText() { return FModel->OnChangeText; }
  void SetOnCodeCompletion(TfrxCodeCompletionEvent E) { FModel->OnCodeCompletion = std::move(E); }
  // The open completion list (nullptr when none).
  TfrxPopupForm* CompletionForm() const { return FCompletionForm; }
  TListBox* CompletionList() const { return FCompletionLB; }
  void ShowCompletion();
  // Enter or a double click in the list.
  void CompletionChosen();

  void Paint() override;
  void HorzPositionChanged() override;
  void VertPositionChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void WMSetFocus() override;
  void WMKillFocus() override;
  void WMSize() override;
  void WMTimer(Integer Id) override;
  void CMFontChanged() override;
  void WMImeStartComposition() override;
  void WMImeComposition(const String& Text, Integer Cursor) override;
  void WMImeCommit(const String& Text) override;
  TRect ImeCaretRect() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void FontChanged();
  void UpdateCaretAndBars();
  void SelectAttr(TCanvas* C, const TSynCharAttrs& A, bool ActiveLine);
  void DrawRun(TCanvas* C, Integer& X, Integer Y, StringView S);
  void DrawGutterSymbols(TCanvas* C, Integer Line, Integer Y);
  void DrawCompletionItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  void CompletionKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  std::unique_ptr<TfrxSynMemoModel> FModel;
  std::unique_ptr<TFont> FCommentAttr, FKeywordAttr, FNumberAttr, FStringAttr, FTextAttr;
  std::unique_ptr<TBitmap> FTmpCanvas;
  TColor FBlockColor = clHighlight;
  TColor FBlockFontColor = clHighlightText;
  bool FIsMonoType = false;
  bool FCaretOn = true;       // blink phase
  bool FCaretVisible = false; // created on focus
  bool FUpdatingBars = false;
  TShiftState FLastShift;
  TfrxPopupForm* FCompletionForm = nullptr;
  TListBox* FCompletionLB = nullptr;
  // DrawRun's buffers, kept between runs.
  String FRunText;
  std::vector<Integer> FRunDx;
};
