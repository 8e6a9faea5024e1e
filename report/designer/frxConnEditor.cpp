// The connection list and connection item dialogs of the designer.
#include "report/designer/frxConnEditor.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// The designer's command sets the report through the class's published property.
FENWIC_PUBLISHED(TfrxConnectionItemEdit, TForm) { P.Field(u"Report", &TfrxConnectionItemEdit::Report); }
FENWIC_PUBLISHED(TfrxConnEditorForm, TForm) { P.Field(u"Report", &TfrxConnEditorForm::Report); }

// Points at the dialog that RunItemDialog runs, without owning it; it is set just before ShowModal
// and cleared on both ways out.
TfrxConnectionItemEdit* frxConnectionItemEdit = nullptr;

namespace {
// These texts are data as well as captions: ReadConnections stores them in the rows, and
// WriteConnections and RunItemDialog compare rows against them, so a row must carry exactly the
// same text to be written back to its scope.
const char16_t* const kSystem = u"System";
const char16_t* const kUser = u"User";
const char16_t* const kAdo = u"ADO Database";

// Sub-items of a list item: scope, kind, connection string.
String SubItem(TListItem* Item, Integer Index) {
  // A row with too few sub-items yields an empty string instead of an index error, so it fails the
  // comparison with kAdo and is neither edited nor written.
  TStrings* s = Item->SubItems();
  return Index < s->Count() ? s->Strings(Index) : String();
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The item dialog

TfrxConnectionItemEdit::TfrxConnectionItemEdit(TComponent* AOwner) : TForm(AOwner) {
  frxSetUpDialog(this, 445, 225, u"Edit connection");
  NameL = frxMakeControl<TLabel>(this, this, 8, 12, 120, 13);
  NameL->SetCaption(u"Connection name:");
  NameE = frxMakeControl<TEdit>(this, this, 132, 8, 305, 21);
  ConnL = frxMakeControl<TLabel>(this, this, 8, 44, 120, 13);
  ConnL->SetCaption(u"Connection string:");
  ConnE = frxMakeControl<TEdit>(this, this, 132, 40, 277, 21);
  ConnB = frxMakeControl<TButton>(this, this, 413, 40, 24, 21);
  ConnB->SetCaption(u"...");
  TypeGB = frxMakeControl<TGroupBox>(this, this, 8, 76, 429, 104);
  TypeGB->SetCaption(u"Connection type");
  SystemRB = frxMakeControl<TRadioButton>(TypeGB, this, 16, 24, 400, 17);
  SystemRB->SetCaption(u"System connection");
  SystemRB->SetChecked(true);
  UserRB = frxMakeControl<TRadioButton>(TypeGB, this, 16, 52, 400, 17);
  UserRB->SetCaption(u"User connection");
  UserRB->SetHint(u"Generic applications");
  UserRB->SetShowHint(true);
  OkB = frxMakeControl<TButton>(this, this, 281, 192, 75, 25);
  OkB->SetCaption(u"OK");
  OkB->SetDefault(true);
  OkB->SetModalResult(mrOk);
  CancelB = frxMakeControl<TButton>(this, this, 362, 192, 75, 25);
  CancelB->SetCaption(u"Cancel");
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);

  // Named as their fields, so that a dialog built in code finds its controls by name.
  frxNameControls({{NameL, u"NameL"}, {NameE, u"NameE"}, {ConnL, u"ConnL"}, {ConnE, u"ConnE"}, {ConnB, u"ConnB"}, {TypeGB, u"TypeGB"}, {SystemRB, u"SystemRB"}, {UserRB, u"UserRB"}, {OkB, u"OkB"}, {CancelB, u"CancelB"}});
  ConnB->OnClick = [this](TObject* S) { ConnBClick(S); };
  // A connection needs a name: the registry value without one is the key's default value.
  NameE->OnChange = [this](TObject*) { OkB->SetEnabled(!Trim(NameE->Text()).empty()); };
  // OnChange alone is not enough: for a new connection the name is never set from code, so OK gets
  // its state here. A name of blanks counts as empty because it is trimmed first.
  OnShow = [this](TObject*) { OkB->SetEnabled(!Trim(NameE->Text()).empty()); };
  // Covers a new connection; for an existing one RunItemDialog calls it again after it has set the
  // radio buttons.
  UpdateScopes();
  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  frxFinishDesignerDialog(this);
}

void TfrxConnectionItemEdit::ConnBClick(TObject*) {
  if (!Report || !Report->OnEditConnection) return;
  // The handler's answer replaces the text as it is, even when it is empty; the old text is what
  // the handler is given to start from.
  ConnE->SetText(Report->OnEditConnection(ConnE->Text()));
}

void TfrxConnectionItemEdit::UpdateScopes() {
  const bool machine = TRegistry::CanWriteRoot(HKEY_LOCAL_MACHINE);
  SystemRB->SetEnabled(machine);
  // The choice is moved one way only, to "User connection". A "System" row opened without write
  // access to the machine's key therefore comes back as "User" when OK is pressed.
  if (!machine) UserRB->SetChecked(true);
}

// ---------------------------------------------------------------------------------------
// The list dialog

TfrxConnEditorForm::TfrxConnEditorForm(TComponent* AOwner) : TForm(AOwner) {
  // The captions are the string table's, set again whenever the dialog is shown.
  frxSetUpDesignerDialog(this, 614, 241, 5800);
  ConnLV = frxMakeControl<TListView>(this, this, 8, 8, 502, 225);
  ConnLV->SetViewStyle(vsReport);
  ConnLV->SetReadOnly(true);
  ConnLV->SetGridLines(true);
  ConnLV->SetRowSelect(true);
  ConnLV->SetHotTrack(true);
  // Keeps the selected row visible while the focus is on a button, since Edit and Delete act on
  // that row.
  ConnLV->SetHideSelection(false);
  const std::pair<const char16_t*, Integer> columns[] = {{u"Name", 150}, {u"Type", 80}, {u"Database", 250}};
  for (const auto& [caption, width] : columns) {
    TListColumn* c = ConnLV->Columns()->Add();
    c->SetCaption(caption);
    c->SetWidth(width);
  }
  // The buttons differ in top and caption only; they form a column at 518, right of the list,
  // which ends at 8 + 502 = 510.
  auto button = [&](Integer Y, const char16_t* Caption) {
    TButton* b = frxMakeControl<TButton>(this, this, 518, Y, 88, 25);
    b->SetCaption(Caption);
    return b;
  };
  NewB = button(8, u"New");
  EditB = button(38, u"Edit");
  DeleteB = button(68, u"Delete");
  TestB = button(98, u"Test");
  OKB = button(208, u"Close");
  // Close is the default and the cancel button at once, so Enter and Esc both end with mrOk and
  // both lead to the write in OnCloseQuery.
  OKB->SetDefault(true);
  OKB->SetCancel(true);
  OKB->SetModalResult(mrOk);

  // Named as their fields, so that a dialog built in code finds its controls by name.
  frxNameControls({{ConnLV, u"ConnLV"}, {NewB, u"NewB"}, {EditB, u"EditB"}, {DeleteB, u"DeleteB"}, {TestB, u"TestB"}, {OKB, u"OKB"}});
  NewB->OnClick = [this](TObject* S) { NewBClick(S); };
  EditB->OnClick = [this](TObject* S) { EditBClick(S); };
  DeleteB->OnClick = [this](TObject* S) { DeleteBClick(S); };
  TestB->OnClick = [this](TObject* S) { TestBClick(S); };
  OKB->OnClick = [this](TObject* S) { OKBClick(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Close and Esc write the connections; a write that fails keeps the dialog open with the
  // list as it is, so nothing the user typed is lost (the title-bar close discards).
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() == mrOk) CanClose = WriteConnections();
  };
  frxFinishDesignerDialog(this);
}

void TfrxConnEditorForm::FormShow(TObject*) {
  TfrxResources* res = GetResourceTable();
  SetCaption(res->GetTextById(5800));
  NewB->SetCaption(res->GetTextById(5801));
  DeleteB->SetCaption(res->GetTextById(5802));
  OKB->SetCaption(res->Get(u"clClose"));
  EditB->SetCaption(res->GetTextById(132));
  ConnLV->Columns()->Items(0)->SetCaption(res->Get(u"cpName"));
  // The list is read afresh at each showing, so rows left over from an earlier showing that were
  // not written are dropped.
  ReadConnections();
}

void TfrxConnEditorForm::FormHide(TObject*) {}

// The order of the three sub-items fixes the indexes 0, 1 and 2 that SubItem's callers use; a new
// column has to go after them or all those indexes must change.
TListItem* TfrxConnEditorForm::AddItem(const String& Name, const String& Scope, const String& ConnString) {
  TListItem* item = ConnLV->Items()->Add();
  item->SetCaption(Name);
  item->SubItems()->Add(Scope);
  item->SubItems()->Add(kAdo);
  item->SubItems()->Add(ConnString);
  return item;
}

void TfrxConnEditorForm::ReadConnections() {
  ConnLV->Items()->BeginUpdate();
  ConnLV->Items()->Clear();
  // A name that exists under both roots gives two rows, told apart by their scope text.
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    // A root whose key cannot be opened simply adds no rows; the other root is still read.
    if (!reg.OpenKeyReadOnly(frxConnectionsKey)) continue;
    // Values of other types are no connections; they are left out.
    for (const TRegistry::TStringValue& v : reg.ReadStringValues())
      AddItem(v.Name, root == HKEY_LOCAL_MACHINE ? kSystem : kUser, v.Value);
  }
  ConnLV->Items()->EndUpdate();
}

// The list is the whole truth for the write: each scope's values are collected from the rows and
// replace what is stored, so a deleted or renamed row needs no separate removal.
bool TfrxConnEditorForm::WriteConnections() {
  bool ok = true;
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const String scope = root == HKEY_LOCAL_MACHINE ? kSystem : kUser;
    std::vector<TRegistry::TStringValue> values;
    TListItems* items = ConnLV->Items();
    for (Integer i = 0; i < items->Count(); ++i) {
      TListItem* item = items->Item(i);
      // The kind is checked too, so a row of another kind would not be stored as a connection.
      if (SubItem(item, 1) == kAdo && SubItem(item, 0) == scope) values.push_back({item->Caption(), SubItem(item, 2)});
    }
    // A scope the store cannot write holds nothing to lose when nothing is listed for it.
    if (values.empty() && !TRegistry::CanWriteRoot(root)) continue;
    // The try stands inside the loop so that a failure in one scope does not stop the other. If
    // the machine's write fails, the user's is still made, and the result is false.
    try {
      TRegistry reg(KEY_ALL_ACCESS);
      reg.SetRootKey(root);
      reg.ReplaceStringValues(frxConnectionsKey, values);
    } catch (const Exception& E) {
      ShowErrorBox(scope + u": " + E.Message());
      ok = false;
    }
  }
  return ok;
}

void TfrxConnEditorForm::RunItemDialog(TListItem* Item) {
  // The dialog lives until this method returns, which is why its controls can still be read after
  // ShowModal.
  auto dlg = std::make_unique<TfrxConnectionItemEdit>(this);
  dlg->Report = Report;
  if (Item) {
    dlg->NameE->SetText(Item->Caption());
    // The row's scope goes into the radio buttons before UpdateScopes, which may override it; the
    // other way round a disabled "System connection" could end up checked.
    dlg->SystemRB->SetChecked(SubItem(Item, 0) == kSystem);
    dlg->UserRB->SetChecked(SubItem(Item, 0) == kUser);
    dlg->ConnE->SetText(SubItem(Item, 2));
    dlg->UpdateScopes();
  }
  frxConnectionItemEdit = dlg.get();
  TModalResult r = mrCancel;
  try {
    r = dlg->ShowModal();
  } catch (...) {
    // Without this an exception would leave the global pointing at a dialog that is about to be
    // freed.
    frxConnectionItemEdit = nullptr;
    throw;
  }
  frxConnectionItemEdit = nullptr;
  // Any result but OK leaves the list untouched. Even OK changes the row alone; the registry is
  // written when the list dialog closes.
  if (r != mrOk) return;
  const String scope = dlg->SystemRB->Checked() ? kSystem : kUser;
  if (!Item) {
    Item = AddItem(dlg->NameE->Text(), scope, dlg->ConnE->Text());
  } else {
    Item->SetCaption(dlg->NameE->Text());
    while (Item->SubItems()->Count() < 3) Item->SubItems()->Add(String());
    // Index 1, the kind, is left as it is: EditBClick lets through only rows whose kind is already
    // kAdo.
    Item->SubItems()->SetStrings(0, scope);
    Item->SubItems()->SetStrings(2, dlg->ConnE->Text());
    Item->Update();
  }
  ConnLV->SetSelected(Item);
}

void TfrxConnEditorForm::NewBClick(TObject*) { RunItemDialog(nullptr); }

void TfrxConnEditorForm::EditBClick(TObject*) {
  TListItem* item = ConnLV->Selected();
  // No selection or a row of another kind makes the click do nothing.
  if (!item || SubItem(item, 1) != kAdo) return;
  RunItemDialog(item);
}

void TfrxConnEditorForm::DeleteBClick(TObject*) {
  TListItem* item = ConnLV->Selected();
  if (!item) return;
  // Any answer but Yes keeps the row. Deleting takes it from the list, and the stored value goes
  // with the next successful WriteConnections.
  if (ShowConfirmBox(u"Delete connection " + item->Caption() + u"?", MB_YESNO) != IDYES) return;
  item->Delete();
}

// Nothing is saved here; OnCloseQuery does that once the modal result is mrOk.
void TfrxConnEditorForm::OKBClick(TObject*) { ConnLV->SetSelected(nullptr); }
