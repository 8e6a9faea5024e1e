// The result grid's own commands: its popup menu, opening the selected record, copying a
// record, a cell or the whole list to the clipboard, and finding a text in the list.
#include "app/dbControls.h"
#include "platform/classes/Classes.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"

TdbStringGridEx::TdbStringGridEx(TComponent* AOwner) : TDataGrid(AOwner) {
  OnCellDblClick = [this](TObject* Sender, Integer ACol, Integer ARow) { GridCellDblClick(Sender, ACol, ARow); };
  OnKeyPress = [this](TObject* Sender, Char& Key) { GridKeyPress(Sender, Key); };
  OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { GridKeyDown(Sender, Key, Shift); };
  OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    GridMouseDown(Sender, Button, Shift, X, Y);
  };
  BuildPopupMenu();
}

TdbStringGridEx::~TdbStringGridEx() {
  // A fill still reading stops; its thread, and those of fills before it, are waited for.
  CancelFill();
  JoinGridFills();
  // The find dialog goes first, while the handlers it calls still exist.
  delete FFindDialog;
  FFindDialog = nullptr;
  SetdbSQLConnection(nullptr);
  if (FPopupMenu) {
    FPopupMenu->RemoveFreeNotification(this);
    if (PopupMenu() == FPopupMenu) SetPopupMenu(nullptr);
  }
}

void TdbStringGridEx::Notification(TComponent* AComponent, TOperation Operation) {
  TDataGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FConnection) FConnection = nullptr;
  if (AComponent == FFindDialog) FFindDialog = nullptr;
  if (AComponent == FPopupMenu) {
    FPopupMenu = nullptr;
    mniShowRecord = mniSep22 = mniCopy = mniCopyAll = mniSep23 = mniFind = nullptr;
  }
}

void TdbStringGridEx::BuildPopupMenu() {
  // The menu belongs to the grid's form (to the grid itself when it has no owner).
  FPopupMenu = new TPopupMenu(Owner() ? Owner() : this);
  FPopupMenu->FreeNotification(this);
  auto item = [this](const String& Name, const String& Caption, TShortCut Key, void (TdbStringGridEx::*Command)(TObject*)) {
    auto* it = new TMenuItem(FPopupMenu);
    it->SetName(Name);
    it->SetCaption(Caption);
    it->SetShortCut(Key);
    if (Command) it->OnClick = [this, Command](TObject* Sender) { (this->*Command)(Sender); };
    FPopupMenu->Items()->Add(it);
    return it;
  };
  mniShowRecord = item(u"mniShowRecord", u"Show record", 0, &TdbStringGridEx::ShowRecordClick);
  mniShowRecord->SetDefault(true);
  mniSep22 = item(u"mniSep22", u"-", 0, nullptr);
  mniCopy = item(u"mniCopy", u"Copy", ShortCut(u'C', {ssCtrl}), &TdbStringGridEx::CopyClick);
  mniCopyAll = item(u"mniCopyAll", u"Copy all", ShortCut(u'C', {ssCtrl, ssShift}), &TdbStringGridEx::CopyAllClick);
  mniSep23 = item(u"mniSep23", u"-", 0, nullptr);
  mniFind = item(u"mniFind", u"Find", 0, &TdbStringGridEx::FindClick);
  SetPopupMenu(FPopupMenu);
}

void TdbStringGridEx::KeyDown(Word& Key, TShiftState Shift) {
  if (FPopupMenu && FPopupMenu->IsShortCut(Key, Shift)) {
    Key = 0;
    return;
  }
  TDataGrid::KeyDown(Key, Shift);
}

// --- events ---------------------------------------------------------------------------------

void TdbStringGridEx::GridCellDblClick(TObject* Sender, Integer ACol, Integer ARow) { ShowRecordClick(Sender); }

void TdbStringGridEx::GridKeyPress(TObject* Sender, Char& Key) {
  if (Key == 13) ShowRecordClick(Sender);
}

void TdbStringGridEx::GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  if (Key == u'F' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) FindClick(Sender);
}

void TdbStringGridEx::GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!Shift.Contains(ssCtrl)) return;
  const TPoint cell = GetCellAtPos(TPoint{X, Y});
  if (CellBounds(cell.X, cell.Y)) Clipboard()->SetAsText(Cells(cell.X, cell.Y));
}

// --- commands -------------------------------------------------------------------------------

void TdbStringGridEx::ShowRecordClick(TObject* Sender) {
  TComponent* form = GridForm();
  if (!form) return;
  // The buttons are collected first: a click may open forms and change the component list.
  std::vector<TdbButton*> buttons;
  for (Integer i = 0; i < form->ComponentCount(); ++i) {
    auto* b = dynamic_cast<TdbButton*>(form->Components(i));
    if (b && b->dbActionType == adbShowRecord && b->dbResultControl == Name()) buttons.push_back(b);
  }
  // A click may free the form with the grid and its buttons: each button is checked alive.
  std::vector<THandle32> handles;
  for (TdbButton* b : buttons) handles.push_back(b->Handle());
  for (size_t i = 0; i < buttons.size(); ++i)
    if (TObject::FromHandle(handles[i]) == buttons[i]) buttons[i]->Click();
}

void TdbStringGridEx::CopyClick(TObject* Sender) {
  const Integer row = SelectedRow();
  if (row < 0 || row >= RowCount()) return;
  String text;
  for (Integer c = 0; c < Columns()->Count(); ++c) {
    if (c > 0) text += u"\r\n";
    text += Columns()->Item(c)->Header()->Caption() + u": " + Cells(c, row);
  }
  Clipboard()->SetAsText(text);
}

String TdbStringGridEx::CopyAllText() {
  dbWaitFilled();
  String text;
  const Integer last = Columns()->Count() - 1;
  const Integer rows = RowCount();
  for (Integer r = 0; r < rows; ++r) {
    for (Integer c = 0; c < last; ++c) {
      if (c > 0) text += u'\t';
      text += Cells(c, r);
    }
    text += u"\r\n";
  }
  return text;
}

void TdbStringGridEx::CopyAllToClipboard() { Clipboard()->SetAsText(CopyAllText()); }

void TdbStringGridEx::CopyAllClick(TObject* Sender) { CopyAllToClipboard(); }

void TdbStringGridEx::FindClick(TObject* Sender) {
  if (!FFindDialog) {
    FFindDialog = new TFindDialog(this);
    FFindDialog->OnFind = [this](TObject* S) { FindDialogFind(S); };
    FFindDialog->OnClose = [this](TObject* S) { FindDialogClose(S); };
  }
  FFindDialog->SetOptions({frDown, frHideWholeWord, frHideUpDown});
  FFindPosition = TPoint{-1, 0};
  FFindDialog->ShowModeless();
}

void TdbStringGridEx::FindDialogClose(TObject* Sender) {
  if (FFindChangedOptions) {
    SetOptions(FOptionsBeforeFind);
    FFindChangedOptions = false;
  }
  // While the dialog was open only the found cell showed as selected; whole rows show again
  // now, and the one painted must be the current row that Open and Delete act on.
  MatchPaintedSelection();
  FFindPosition = TPoint{-1, 0};
}

void TdbStringGridEx::MatchPaintedSelection() {
  const Integer current = SelectedRow();
  const Integer rows = RowCount();
  for (Integer r = 0; r < rows; ++r)
    if (Selected(r) != (r == current)) SetSelected(r, r == current);
}

void TdbStringGridEx::FindDialogFind(TObject* Sender) {
  if (!FFindDialog) return;
  dbWaitFilled();
  const Integer rows = RowCount(), cols = Columns()->Count();
  const Integer start = FFindPosition.Y;
  if (start < 0 || start >= rows || cols == 0) return;
  const bool matchCase = FFindDialog->Options().Contains(frMatchCase);
  const String wanted = matchCase ? FFindDialog->FindText() : AnsiLowerCase(FFindDialog->FindText());
  if (wanted.empty()) return;
  for (Integer r = start; r < rows; ++r) {
    bool hit = false;
    for (Integer c = r == start ? FFindPosition.X + 1 : 0; c < cols; ++c) {
      // Hidden columns (the id) are not searched: a hit there could not be seen.
      if (Columns()->Item(c)->Visible()) {
        const String text = matchCase ? Cells(c, r) : AnsiLowerCase(Cells(c, r));
        if (text.find(wanted) != String::npos) {
          if (!FFindChangedOptions) {
            FOptionsBeforeFind = Options();
            FFindChangedOptions = true;
          }
          // A single cell, not the whole row, shows as selected while finding.
          SetOptions({goGrid, goHeader});
          ScrollToRow(r);
          SelectCell(c, r);
          MatchPaintedSelection();
          FFindPosition = TPoint{c, r};
          hit = true;
        }
      }
      if (r == rows - 1 && c == cols - 1) FFindPosition = TPoint{-1, 0};
    }
    if (hit) return;
  }
}

// --- reflection -----------------------------------------------------------------------------

FENWIC_PUBLISHED(TdbStringGridEx, TDataGrid) {
  P.Field(u"dbGeneralTable", &TdbStringGridEx::dbGeneralTable);
  P.Field(u"dbListFields", &TdbStringGridEx::dbListFields);
  P.Field(u"dbListFieldsNames", &TdbStringGridEx::dbListFieldsNames);
  P.Field(u"dbListFooters", &TdbStringGridEx::dbListFooters);
  P.Field(u"dbListControls", &TdbStringGridEx::dbListControls);
  P.Field(u"dbFilter", &TdbStringGridEx::dbFilter);
  P.Field(u"dbSortField", &TdbStringGridEx::dbSortField);
  P.Field(u"dbSortAsc", &TdbStringGridEx::dbSortAsc).Default(true);
  P.Field(u"dbParentTable", &TdbStringGridEx::dbParentTable);
  P.Field(u"dbParentTableId", &TdbStringGridEx::dbParentTableId).Default(-1);
  P.Field(u"dbAutoExecute", &TdbStringGridEx::dbAutoExecute).Default(false);
  P.Prop(u"dbSQLConnection", &TdbStringGridEx::dbSQLConnection, &TdbStringGridEx::SetdbSQLConnection);
  P.Field(u"dbSQL", &TdbStringGridEx::dbSQL);
  P.Field(u"dbIfUsed", &TdbStringGridEx::dbIfUsed).Default(false);
  P.Prop(u"dbItemID", &TdbStringGridEx::dbItemID, &TdbStringGridEx::SetdbItemID).Stored(false);
  P.Prop(u"dbGetFKTable", &TdbStringGridEx::dbGetFKTable).Stored(false);
  P.Prop(u"dbGetFKName", &TdbStringGridEx::dbGetFKName).Stored(false);
  P.Field(u"dbIncremSearch", &TdbStringGridEx::dbIncremSearch);
}

namespace {
struct TRegisterResultGrid {
  TRegisterResultGrid() { RegisterClasses({TdbStringGridEx::StaticClass()}); }
} GRegisterResultGrid;
}  // namespace
