// Editing a cell in place and typing into the input row: attaching, filling, placing, applying
// and ending the editor, the editor's events taken over by the grid, and the focus.
#include <algorithm>

#include "grid/NxCustomGridControl.h"
#include "grid/NxEdit.h"
#include "platform/ui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Whether a grid still lives after an event handler ran.
struct TControlAlive {
  // The pointer is compared and never followed, so the test still works once the object has been
  // freed. The handle, taken while the object lived, is what gets looked up.
  const TObject* Object;
  THandle32 Handle;
  explicit TControlAlive(const TComponent* C) : Object(C), Handle(C->Handle()) {}
  bool operator()() const { return TObject::FromHandle(Handle) == Object; }
};

// The TNxCustomEdit test comes first, so such an editor takes the text through its own string
// conversion. An editor of neither type is left as it is.
void SetEditorText(TComponent* Editor, const String& Text) {
  if (auto* nx = ObjectAs<TNxCustomEdit>(Editor)) nx->SetAsString(Text);
  else if (auto* edit = ObjectAs<TCustomEdit>(Editor)) edit->SetText(Text);
}

// An editor that is neither kind of edit reads as empty text.
String EditorText(TComponent* Editor) {
  if (auto* nx = ObjectAs<TNxCustomEdit>(Editor)) return nx->GetAsString();
  if (auto* edit = ObjectAs<TCustomEdit>(Editor)) return edit->GetText();
  return String();
}

// A selection start equal to the text's length puts the caret behind the last character: "abc"
// gives 3.
void CaretToEnd(TComponent* Editor) {
  if (auto* edit = ObjectAs<TCustomEdit>(Editor)) edit->SetSelStart(static_cast<Integer>(edit->GetText().size()));
}

// The character reaches the editor as if typed.
void PressKeyIn(TComponent* Editor, Char Key) {
  if (auto* nx = ObjectAs<TNxCustomEdit>(Editor)) {
    nx->PressKey(Key);
  } else if (auto* edit = ObjectAs<TCustomEdit>(Editor)) {
    // KeyPress takes the key by reference and a handler may change it or set it to zero, so what
    // is left in the copy afterwards decides the insertion. A control character such as backspace
    // (8) is below the space and inserts nothing.
    Char k = Key;
    edit->KeyPress(k);
    if (k >= u' ' && !edit->IsDestroying()) edit->SetSelText(String(1, k));
  }
}

// A text a typed column's cells cannot take raises the type's conversion error; empty text
// is an empty cell.
void CheckTypedText(TNxCustomColumn* Column, const String& Text) {
  if (Text.empty()) return;
  // The converted values are thrown away: the calls are made for the exception alone, as with
  // "12x" in an integer column. Other column types accept the text as it is.
  switch (Column->ColumnType()) {
    case ctInteger: (void)StrToInt(Text); break;
    case ctFloat: (void)StrToFloat(Text); break;
    case ctDate: (void)StrToDateTime(Text); break;
    case ctBoolean: (void)StrToBool(Text); break;
    default: break;
  }
}

}  // namespace

// --- attaching -----------------------------------------------------------------------------

void TNxCustomGridControl::SetInplaceEdit(TComponent* Value) {
  // Setting the same editor again keeps its registration. The grid does not free the editor it
  // lets go; it just stops watching it.
  if (FInplaceEdit && FInplaceEdit != Value) FInplaceEdit->RemoveFreeNotification(this);
  FInplaceEdit = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  // The attached editor lives on the grid and starts empty.
  if (auto* edit = ObjectAs<TCustomEdit>(Value)) {
    // The old handler goes before the text is emptied, otherwise the SetText below would be
    // reported as an edit. AssignEditorEvents installs the grid's handler afterwards.
    edit->OnChange = nullptr;
    if (edit->Parent() != this) edit->SetParent(this);
    edit->SetText(String());
    edit->SetBiDiMode(BiDiMode());
  }
  if (auto* nx = ObjectAs<TNxCustomEdit>(Value)) nx->SetWantTabs(FWantTabs);
}

void TNxCustomGridControl::Notification(TComponent* AComponent, TOperation Operation) {
  TNxScrollControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FInplaceEdit) {
    // A freed editor ends the edit without a call to it.
    FInplaceEdit = nullptr;
    // The state is reset by hand here because EndEditing would read the editor's text and hide it,
    // which must not happen to an object being freed.
    FGridState.Exclude(gtEdit);
    FGridState.Exclude(gtInput);
    FEditingCell = TPoint{-1, -1};
    if (FColumns && FColumns->Exists(FInputingColumn)) FColumns->Item(FInputingColumn)->SetInput(false);
    FInputingColumn = -1;
  }
}

// Attaches Column's editor: a user's InplaceEdit as it is, or the column's own editor prepared
// by the column (colours and font of the cell, or of the column for the input row).
TComponent* TNxCustomGridControl::AttachEditor(TNxCustomColumn* Column, Integer ACol, Integer ARow, bool Input) {
  // A user's editor skips the colours, the font and the column's BeginEditing below. With
  // goInplaceEditEvents set the grid also leaves the editor's enter, exit and key events alone.
  if (TComponent* user = Column->InplaceEdit()) {
    SetInplaceEdit(user);
    if (!FOptions.Contains(goInplaceEditEvents)) AssignEditorEvents();
    return user;
  }
  TComponent* own = Column->Editor();
  if (!own) return nullptr;
  SetInplaceEdit(own);
  AssignEditorEvents();
  Column->BeginEditing();
  auto* nx = ObjectAs<TNxCustomEdit>(own);
  if (nx) nx->SetEditorUpdating(false);
  if (auto* ctl = ObjectAs<TControl>(own)) {
    if (Input) {
      ctl->SetColor(Column->Color());
      // With auto-select on, the focus given by UpdateEditorPosition would select the whole text.
      // InputColumn and StartInput choose the selection themselves once the editor is placed.
      if (auto* edit = ObjectAs<TCustomEdit>(own)) edit->SetAutoSelect(false);
      ctl->Font()->SetColor(Column->Font()->Color());
    } else {
      // The cell's colour is asked for in this branch alone, because the input row passes -1 as
      // its row.
      ctl->SetColor(GetCellColor(ACol, ARow));
      ctl->Font()->Assign(Column->Font());
    }
  }
  if (nx && !Input) nx->BeginEditing();
  return own;
}

// --- editing a cell --------------------------------------------------------------------------

bool TNxCustomGridControl::CanStartEdit(Integer ACol, Integer ARow) {
  // Asking again for the cell already being edited is refused, so a second request does not
  // restart the editor and lose what was typed.
  if (FEditingCell.X == ACol && FEditingCell.Y == ARow && FGridState.Contains(gtEdit)) return false;
  if (!FColumns->Exists(ACol) || ARow < 0 || ARow >= GetRowCount()) return false;
  TNxCustomColumn* column = FColumns->Item(ACol);
  if (!column->ColumnState().Contains(ceEditable) || FReadOnly || !CanEdit()) return false;
  return column->InplaceEdit() || column->Editor();
}

// Common start of EditCell and StartEdit: asks the handlers, closes the edit under way and marks
// the new cell. True means that gtEdit and FEditingCell are set and the caller must attach an
// editor, which AttachCellEditor does or undoes.
bool TNxCustomGridControl::BeginCellEdit(Integer ACol, Integer ARow) {
  if (!CanStartEdit(ACol, ARow)) return false;
  TControlAlive alive(this);
  bool accept = true;
  DoBeforeEdit(ACol, ARow, accept);
  // The conditions are tested a second time because the handler may have removed rows or columns,
  // or started the edit of this very cell itself.
  if (!alive() || !accept || !CanStartEdit(ACol, ARow)) return false;
  // The result is not looked at: a value refused by OnEditAccept is dropped when EndEditing closes
  // the editor. A value that does not convert raises out of here, and the old edit stays open.
  ApplyEditing();
  if (!alive()) return false;
  EndEditing();
  // An edit kept open by OnEndEditing stays the one under way.
  if (!alive() || FGridState.Contains(gtEdit) || FGridState.Contains(gtInput)) return false;
  FGridState.Include(gtEdit);
  FEditingCell = TPoint{ACol, ARow};
  return true;
}

// BeginCellEdit has already marked the cell as being edited, so a missing editor must take both
// marks back, or the grid would believe in an edit that has no control.
TComponent* TNxCustomGridControl::AttachCellEditor(TNxCustomColumn* Column, Integer ACol, Integer ARow) {
  TComponent* editor = AttachEditor(Column, ACol, ARow, false);
  if (!editor) {
    FGridState.Exclude(gtEdit);
    FEditingCell = TPoint{-1, -1};
  }
  return editor;
}

// Opens the editor on the cell's present text, or on AText when it is not empty.
// FInplaceEditUpdate silences the OnChange handler, so loading the cell's own text raises no
// DoEdit, while a given text does.
void TNxCustomGridControl::EditCell(Integer ACol, Integer ARow, const String& AText) {
  if (!BeginCellEdit(ACol, ARow)) return;
  TControlAlive alive(this);
  TNxCustomColumn* column = FColumns->Item(ACol);
  String text = AText.empty() ? GetCells(ACol, ARow) : AText;
  TComponent* editor = AttachCellEditor(column, ACol, ARow);
  if (!editor) return;
  // Filling the editor is no edit of the user's; a given text is.
  FInplaceEditUpdate = AText.empty();
  DoApplyEditText(ACol, ARow, text);
  // The handler may have freed the grid, or ended this edit and attached another editor. Comparing
  // with the editor attached above catches both a detached and a replaced one.
  if (!alive() || FInplaceEdit != editor) return;
  SetEditorText(editor, text);
  PrepareEditor();
  UpdateEditorPosition();
  column->UpdateEdit();
  FInplaceEditUpdate = false;
  // The selection is set last because UpdateEditorPosition gives the editor the focus, and taking
  // the focus can change the selection.
  if (auto* edit = ObjectAs<TCustomEdit>(editor)) {
    if (column->Options().Contains(coEditorAutoSelect)) edit->SelectAll();
    else CaretToEnd(edit);
  }
  DoEditEnter();
}

// Unlike EditCell this does not load the cell's text. SetInplaceEdit has emptied the editor, so
// the typed character replaces the old content instead of being added to it.
void TNxCustomGridControl::StartEdit(Integer ACol, Integer ARow, Char Key) {
  if (!BeginCellEdit(ACol, ARow)) return;
  TControlAlive alive(this);
  TComponent* editor = AttachCellEditor(FColumns->Item(ACol), ACol, ARow);
  if (!editor) return;
  // The editor is placed and focused before the key is sent, so its key handlers run in a visible
  // control.
  UpdateEditorPosition();
  auto* edit = ObjectAs<TCustomEdit>(editor);
  // Auto-select is off just while the character goes in and comes back on afterwards.
  if (edit) edit->SetAutoSelect(false);
  // The typed character is the editor's first input (and raises OnEdit).
  PressKeyIn(editor, Key);
  // The OnEdit handler raised by the character may have ended the edit or freed the grid, and then
  // neither the editor nor the fields may be touched.
  if (!alive() || FInplaceEdit != editor) return;
  if (edit) edit->SetAutoSelect(true);
  PrepareEditor();
  FInplaceEditUpdate = false;
  CaretToEnd(editor);
  DoEditEnter();
}

// --- the input row -------------------------------------------------------------------------

bool TNxCustomGridControl::BeginInput(TNxCustomColumn* Column, TComponent*& Editor) {
  Integer index = Column->Index();
  TControlAlive alive(this);
  // The input row and the column are selected before the checks below, so they stay selected, and
  // the former edit stays closed, even when the input itself is refused.
  SetInputSelected(true);
  SetSelectedColumn(index);
  ApplyEditing();
  if (!alive()) return false;
  EndEditing();
  // Still being in a state here means that OnEndEditing refused to close the former edit, which
  // then keeps its editor.
  if (!alive() || FGridState.Contains(gtEdit) || FGridState.Contains(gtInput)) return false;
  TComponent* editor = Column->InplaceEdit() ? Column->InplaceEdit() : Column->Editor();
  if (!editor || !Column->ColumnState().Contains(ceCanInput) || FReadOnly) return false;
  FGridState.Include(gtInput);
  Editor = AttachEditor(Column, index, -1, true);
  FInputingColumn = index;
  Column->SetInput(true);
  // OnChange is silenced from here on. InputColumn and StartInput must clear the flag again once
  // their first text is in, or the user's typing would raise no DoEdit.
  FInplaceEditUpdate = true;
  return true;
}

// An empty Value means the text the column already holds for the input row, so a half-filled row
// is continued rather than cleared.
void TNxCustomGridControl::InputColumn(TNxCustomColumn* Column, const String& Value) {
  if (!Column || !FColumns->Exists(Column->Index())) return;
  Integer index = Column->Index();
  TComponent* editor = nullptr;
  if (!BeginInput(Column, editor)) return;
  SetEditorText(editor, Value.empty() ? Column->InputValue() : Value);
  Column->UpdateEdit();
  FInplaceEditUpdate = false;
  // The row -1 stands for the input row, and DoEdit reports it for changes made there.
  FEditingCell = TPoint{index, -1};
  UpdateEditorPosition();
  if (auto* edit = ObjectAs<TCustomEdit>(editor)) {
    if (Column->Options().Contains(coEditorAutoSelect)) edit->SelectAll();
    else CaretToEnd(edit);
  }
  DoInputSelectCell(index);
}

// The typed character starts the text, as in StartEdit: the column's stored input value is not
// loaded into the emptied editor.
void TNxCustomGridControl::StartInput(Integer Index, Char Key) {
  if (!FColumns->Exists(Index)) return;
  TNxCustomColumn* column = FColumns->Item(Index);
  TComponent* editor = nullptr;
  if (!BeginInput(column, editor)) return;
  TControlAlive alive(this);
  PressKeyIn(editor, Key);
  if (!alive()) return;
  FInplaceEditUpdate = false;
  // The flag above is cleared before this return, so a replaced editor does not leave OnChange
  // silenced.
  if (FInplaceEdit != editor) return;
  column->UpdateEdit();
  FEditingCell = TPoint{-1, -1};
  UpdateEditorPosition();
  if (auto* edit = ObjectAs<TCustomEdit>(editor)) {
    if (column->Options().Contains(coEditorAutoSelect)) edit->SelectAll();
    else CaretToEnd(edit);
  }
  DoInputSelectCell(Index);
}

// --- applying and ending -----------------------------------------------------------------------

bool TNxCustomGridControl::ApplyEditing() {
  // Hands the editor's text on without closing the editor. True means that the value was stored;
  // false covers both nothing to apply and a refusal.
  TComponent* editor = FInplaceEdit;
  if (!editor) return false;
  auto* nx = ObjectAs<TNxCustomEdit>(editor);
  if (FGridState.Contains(gtEdit)) {
    // The cell is copied because a handler below may end the edit, which sets FEditingCell to -1,
    // -1.
    Integer x = FEditingCell.X, y = FEditingCell.Y;
    bool accept = true;
    // This runs before the text is read, so that whatever it changes in the editor is part of the
    // value.
    if (nx) nx->ApplyEditing();
    String text = EditorText(editor);
    if (FColumns->Exists(x)) FColumns->Item(x)->ApplyEditing(text);
    TControlAlive alive(this);
    DoEditAccept(x, y, text, accept);
    if (!alive()) return false;
    // A cell that is gone (rows deleted meanwhile) is not written.
    if (GetRowCount() == 0 || x < 0 || y < 0 || y >= GetRowCount() || !FColumns->Exists(x)) return false;
    if (!accept) return false;
    // Nothing is written and the edit stays open when the value does not convert.
    CheckTypedText(FColumns->Item(x), text);
    DoEditText(x, y, text);
    // The rows are counted again because the handler may have deleted some. Past this point the
    // value is written, and DoAfterEdit runs with the new value in place.
    if (!alive() || y >= GetRowCount()) return false;
    WriteEditedValue(text);
    if (!alive()) return false;
    DoAfterEdit(x, y, text);
    return true;
  }
  // Input goes to the column's InputValue and not to a cell, without an accept event or a type
  // check. The row itself is made later by AddRowFromInput. gtInput stays set until EndEditing.
  if (FGridState.Contains(gtInput) && FColumns->Exists(FInputingColumn)) {
    if (nx) nx->ApplyEditing();
    String text = EditorText(editor);
    TNxCustomColumn* column = FColumns->Item(FInputingColumn);
    column->ApplyEditing(text);
    column->SetInputValue(text);
    column->SetInput(false);
    return true;
  }
  return false;
}

// Closes the editor without storing anything. Callers that want the value call ApplyEditing first;
// Escape calls this alone and so drops the text.
void TNxCustomGridControl::EndEditing() {
  TComponent* editor = FInplaceEdit;
  bool editing = FGridState.Contains(gtEdit);
  if (editing && editor) {
    bool accept = true;
    String text = EditorText(editor);
    TControlAlive alive(this);
    DoEndEditing(FEditingCell.X, FEditingCell.Y, text, accept);
    if (!alive() || FInplaceEdit != editor) return;
    // The text goes back before the refusal is looked at, so an editor that stays open shows what
    // the handler left in it.
    SetEditorText(editor, text);
    // Refused: the editor stays open.
    if (!accept) return;
  }
  if (editor) {
    // A focused editor hands the focus back to the grid before it hides, so that the focus
    // does not pass through another control of the form.
    auto* ctl = ObjectAs<TWinControl>(editor);
    if (ctl && ctl->Focused() && CanFocus() && ::GetParentForm(this)) SetFocus();
    if (ctl) ctl->SetVisible(false);
    if (editing) {
      // The cell may have been deleted during the edit, and then there is nothing to repaint.
      if (CellBounds(FEditingCell.X, FEditingCell.Y)) RefreshCell(FEditingCell.X, FEditingCell.Y);
    } else if (FColumns && FColumns->Exists(FInputingColumn)) {
      RefreshColumn(FColumns->Item(FInputingColumn), gaInput);
    }
  }
  if (editing) {
    // DoEditExit runs while gtEdit and FEditingCell are still set, so a handler can see which cell
    // is being left.
    TControlAlive alive(this);
    DoEditExit();
    if (!alive()) return;
  }
  // These resets run without an editor too, so a call with nothing open leaves a clean idle state.
  FGridState.Exclude(gtEdit);
  FGridState.Exclude(gtInput);
  FEditingCell = TPoint{-1, -1};
  if (FColumns && FColumns->Exists(FInputingColumn)) FColumns->Item(FInputingColumn)->SetInput(false);
  FInputingColumn = -1;
  if (FInplaceEdit) SetInplaceEdit(nullptr);
}

// --- the editor's events ---------------------------------------------------------------------

void TNxCustomGridControl::AssignEditorEvents() {
  // The handlers set here replace those the editor had, and they hold the grid's pointer. An
  // editor that is not a windowed control gets none.
  auto* edit = ObjectAs<TCustomEdit>(FInplaceEdit);
  auto* control = ObjectAs<TWinControl>(FInplaceEdit);
  if (!control) return;
  if (edit) {
    edit->OnChange = [this](TObject* Sender) {
      // Detaching does not remove this handler, so a former editor may still call it. The sender
      // test ignores that one, and the flag ignores texts the grid puts in itself.
      if (FInplaceEditUpdate || Sender != FInplaceEdit) return;
      DoEdit(FEditingCell.X, FEditingCell.Y, EditorText(FInplaceEdit));
    };
  }
  control->OnEnter = [this](TObject*) {
    if (!Focused()) Invalidate();
  };
  control->OnExit = [this](TObject*) { EditorExit(); };
  control->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { EditorKeyDown(Sender, Key, Shift); };
  // The key is passed on by reference, so the grid's KeyPress can change or swallow it before the
  // editor uses it.
  control->OnKeyPress = [this](TObject*, Char& Key) { KeyPress(Key); };
  control->OnKeyUp = [this](TObject*, Word& Key, TShiftState Shift) { KeyUp(Key, Shift); };
}

// Deals with the keys that close or apply the edit, then passes the key to the grid. Each call
// that can run a handler is followed by a test that the grid still lives.
void TNxCustomGridControl::EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  TControlAlive alive(this);
  switch (Key) {
    case VK_TAB:
      ApplyEditing();
      if (!alive()) return;
      EndEditing();
      break;
    case VK_RETURN:
      // Ctrl+Return does not close the edit, nor does Return in a column with csWantReturns, where
      // it belongs to the text.
      if (Shift.Contains(ssCtrl)) break;
      if (FGridState.Contains(gtEdit)) {
        TNxCustomColumn* column = FColumns->Exists(FEditingCell.X) ? FColumns->Item(FEditingCell.X) : nullptr;
        if (column && column->ColumnStyle().Contains(csWantReturns)) break;
        ApplyEditing();
        if (!alive()) return;
        EndEditing();
        if (!alive()) return;
        if (CanFocus() && ::GetParentForm(this)) SetFocus();
      } else if (FGridState.Contains(gtInput)) {
        ApplyEditing();
        if (!alive()) return;
        AddRowFromInput();
        if (!alive()) return;
        // The editor stays open for the next row. It is filled silently with the column's input
        // value, and the column is marked as input again because ApplyEditing took the mark away.
        if (FColumns->Exists(FInputingColumn) && FInplaceEdit) {
          FInplaceEditUpdate = true;
          SetEditorText(FInplaceEdit, FColumns->Item(FInputingColumn)->GetInputValue());
          FInplaceEditUpdate = false;
          FColumns->Item(FInputingColumn)->SetInput(true);
        }
      }
      break;
    case VK_ESCAPE:
      if (FOptions.Contains(goEscClearEdit)) {
        // With goEscClearEdit, Escape empties the editor and the edit goes on.
        if (auto* edit = ObjectAs<TCustomEdit>(FInplaceEdit)) edit->Clear();
      } else {
        EndEditing();
        if (!alive()) return;
        if (CanFocus() && ::GetParentForm(this)) SetFocus();
      }
      break;
    default:
      break;
  }
  if (!alive()) return;
  // The grid's own key handling follows (Tab moves on to the next cell).
  Word k = Key;
  // KeyDown works on a copy, so a key the grid sets to zero still reaches the editor unchanged.
  KeyDown(k, Shift);
}

// --- placing -------------------------------------------------------------------------------------

TRect TNxCustomGridControl::GetEditorRect() {
  // An edited cell that is no longer within the grid falls through, and with no input row active
  // the result is the empty rectangle.
  if (FGridState.Contains(gtEdit) && CellBounds(FEditingCell.X, FEditingCell.Y))
    return GetCellRect(FEditingCell.X, FEditingCell.Y);
  if (FGridState.Contains(gtInput) && FColumns->Exists(FInputingColumn)) return GetInputCellRect(FInputingColumn);
  return TRect{};
}

// Moves the editor over its cell, shows it and gives it the focus. It is called when an edit
// starts and again after scrolling to a column, so it must cope with a cell that has left the
// view.
void TNxCustomGridControl::UpdateEditorPosition() {
  auto* control = ObjectAs<TWinControl>(FInplaceEdit);
  if (!control || FDestroyingGrid) return;
  TRect body = GetBodyRect();
  TRect r;
  if (FGridState.Contains(gtEdit)) {
    if (!CellBounds(FEditingCell.X, FEditingCell.Y)) return;
    r = GetCellRect(FEditingCell.X, FEditingCell.Y);
    // The column adjusts the rectangle first, for example by the row's level, and the grid lines
    // are taken off what is left.
    FColumns->Item(FEditingCell.X)->AdjustEditRect(GetRowLevel(FEditingCell.Y), r);
    ExcludeGrid(r);
    if (!FOptions.Contains(goGrid)) --r.Right;
    // The row scrolled out of the body: no editor over the header or the footer.
    if (r.Top < body.Top || r.Top >= body.Bottom || !IsRowInView(FEditingCell.Y)) {
      // The editor is just hidden: gtEdit stays set, and a later call with the row back in view
      // shows it again.
      control->SetVisible(false);
      return;
    }
    if (r.Left < body.Left) r.Left = body.Left;
  } else if (FGridState.Contains(gtInput) && FColumns->Exists(FInputingColumn)) {
    r = GetInputCellRect(FInputingColumn);
  } else {
    return;
  }
  // The editor sits one pixel inside on every side: an input cell from 50 to 150 gives 51 to 149,
  // a width of 98.
  r.Left += 1;
  r.Top += 1;
  r.Right -= 1;
  r.Bottom -= 1;
  if (r.Left < 0) r.Left = 0;
  if (r.Left < body.Left && FGridState.Contains(gtEdit)) r.Left = body.Left;
  control->SetVisible(false);
  // A very narrow column can end up with its right edge left of its left edge after the cuts, so
  // sizes below zero become 0.
  control->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
  control->SetVisible(true);
  if (::GetParentForm(this) && control->CanFocus()) control->SetFocus();
  control->Invalidate();
}

// --- focus ----------------------------------------------------------------------------------------

void TNxCustomGridControl::EditorExit() {
  // The focus leaving the editor for a control outside the grid leaves the grid: the edit is
  // applied and ended as on the grid's own focus loss.
  TCustomForm* form = ::GetParentForm(this);
  // Without an active control next stays null, and the edit is left open: only a known control
  // outside the grid closes it.
  TWinControl* next = form ? form->ActiveControl() : nullptr;
  bool insideGrid = next && (next == this || ContainsControl(next));
  if (!insideGrid && next && (FGridState.Contains(gtEdit) || FGridState.Contains(gtInput))) {
    TControlAlive alive(this);
    ApplyEditing();
    if (!alive()) return;
    EndEditing();
    if (!alive()) return;
  }
  if (!Focused()) Invalidate();
}

void TNxCustomGridControl::DoExit() {
  // The focus moving into the grid's own editor is no exit from the grid.
  TCustomForm* form = ::GetParentForm(this);
  TWinControl* next = form ? form->ActiveControl() : nullptr;
  bool intoEditor = next && (next == FInplaceEdit || ContainsControl(next));
  // Unlike in EditorExit, a null next counts as leaving here, so the edit closes when no active
  // control is known.
  if (!intoEditor && (FGridState.Contains(gtEdit) || FGridState.Contains(gtInput))) {
    TControlAlive alive(this);
    ApplyEditing();
    if (!alive()) return;
    EndEditing();
    if (!alive()) return;
  }
  // The inherited exit comes after the edit is closed, so its handler finds the value already
  // applied. It is skipped when a handler has freed the grid.
  TNxScrollControl::DoExit();
}
