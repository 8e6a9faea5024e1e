// The style editor of the designer.
#include "report/designer/frxEditStyle.h"

#include <initializer_list>
#include <utility>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditFrame.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits a private collection of styles, FStyles, through a flat tree whose nodes carry pointers to
// the style items. FormShow copies the report's styles in, the handlers change the selected item
// directly, and FormHide hands the collection to the report only after mrOk. A change of selection
// ends in StylesTVClick, which updates the buttons and repaints the sample. Since the nodes only
// borrow their styles, code that deletes or replaces styles clears the tree first and then calls
// FillStyleList.
FENWIC_IMPLEMENT_CREATABLE(TfrxStyleEditorForm, TForm)

namespace {
String StyleEditorText(Integer Id) { return GetResourceTable()->GetTextById(Id); }
String StyleFilter() { return GetResourceTable()->Get(u"dsStyleFile") + u" (*.fs3)|*.fs3"; }
}  // namespace

TfrxStyleEditorForm::TfrxStyleEditorForm(TComponent* AOwner) : TForm(AOwner), FStyles(std::make_unique<TfrxStyles>(nullptr)) {
  // Without a designer FReport stays null: FormShow then copies nothing in and FormHide writes
  // nothing back.
  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) FReport = d->Report();
  frxSetUpDesignerDialog(this, 389, 251, 5100);

  ToolBar = frxMakeToolBar(this, this, 0, 0, 389);
  ToolBar->SetAlign(alTop);
  AddB = frxAddToolButton(ToolBar, this, 0, 5104);
  DeleteB = frxAddToolButton(ToolBar, this, 51, 5105);
  EditB = frxAddToolButton(ToolBar, this, 68, 5106);
  frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  LoadB = frxAddToolButton(ToolBar, this, 1, 5107);
  SaveB = frxAddToolButton(ToolBar, this, 2, 5108);
  frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  CancelB = frxAddToolButton(ToolBar, this, 55, 2);
  OkB = frxAddToolButton(ToolBar, this, 56, 1);

  StylesTV = frxMakeControl<TTreeView>(this, this, 4, 30, 153, 217);
  StylesTV->SetShowLines(false);
  StylesTV->SetShowRoot(false);
  StylesTV->SetShowButtons(false);
  StylesTV->SetHideSelection(false);
  StylesTV->SetTabOrder(0);
  // The three buttons share BClick, which tells them apart by Tag alone, so a tag given here has
  // to agree with a case there.
  auto button = [&](Integer Left, Integer Tag, Integer Caption) {
    TButton* b = frxMakeControl<TButton>(this, this, Left, 30, 68, 25);
    b->SetCaption(StyleEditorText(Caption));
    b->SetTag(Tag);
    b->OnClick = [this](TObject* S) { BClick(S); };
    return b;
  };
  ColorB = button(165, 2, 5101);
  FontB = button(239, 3, 5102);
  FrameB = button(313, 4, 5103);
  DefCB = frxMakeControl<TCheckBox>(this, this, 165, 64, 216, 17);
  DefCB->SetCaption(u"Default charset");
  DefCB->SetChecked(true);
  PaintBox = frxMakeControl<TPaintBox>(this, this, 165, 169, 216, 78);

  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetDefaultExt(u"fs3");
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetDefaultExt(u"fs3");

  AddB->OnClick = [this](TObject* S) { AddBClick(S); };
  DeleteB->OnClick = [this](TObject* S) { DeleteBClick(S); };
  EditB->OnClick = [this](TObject* S) { EditBClick(S); };
  LoadB->OnClick = [this](TObject* S) { LoadBClick(S); };
  SaveB->OnClick = [this](TObject* S) { SaveBClick(S); };
  CancelB->OnClick = [this](TObject* S) { CancelBClick(S); };
  OkB->OnClick = [this](TObject* S) { OkBClick(S); };
  StylesTV->OnClick = [this](TObject* S) { StylesTVClick(S); };
  // The keyboard moves the selection too: the buttons and the sample follow it.
  StylesTV->OnChange = [this](TObject* S, TTreeNode*) { StylesTVClick(S); };
  StylesTV->OnEdited = [this](TObject* S, TTreeNode* N, String& T) { StylesTVEdited(S, N, T); };
  DefCB->OnClick = [this](TObject* S) { DefCBClick(S); };
  PaintBox->OnPaint = [this](TObject* S) { PaintBoxPaint(S); };
  frxChainKeyDown(this, [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Named as their fields, so that they are found by name.
  frxNameControls({
      {ToolBar, u"ToolBar"},
      {AddB, u"AddB"},
      {DeleteB, u"DeleteB"},
      {EditB, u"EditB"},
      {LoadB, u"LoadB"},
      {SaveB, u"SaveB"},
      {CancelB, u"CancelB"},
      {OkB, u"OkB"},
      {StylesTV, u"StylesTV"},
      {ColorB, u"ColorB"},
      {FontB, u"FontB"},
      {FrameB, u"FrameB"},
      {DefCB, u"DefCB"},
      {PaintBox, u"PaintBox"},
      {OpenDialog, u"OpenDialog"},
      {SaveDialog, u"SaveDialog"}});
  frxFinishDesignerDialog(this);
}

TfrxStyleEditorForm::~TfrxStyleEditorForm() {
  // The tree's nodes point at styles of the copy: they go first.
  OnKeyDown = nullptr;
  // The handlers are taken off before the nodes are cleared, as losing the selection could
  // otherwise call StylesTVClick in the middle of destruction.
  StylesTV->OnChange = nullptr;
  StylesTV->OnClick = nullptr;
  StylesTV->OnEdited = nullptr;
  PaintBox->OnPaint = nullptr;
  // FStyles is a member and is destroyed before the base class, so nodes left in the tree would
  // for a while point at freed styles.
  StylesTV->Items()->Clear();
}

TfrxStyleItem* TfrxStyleEditorForm::SelectedStyle() const {
  // The result is borrowed from FStyles and is good only until that style is deleted or the
  // collection is reloaded or reassigned.
  TTreeNode* n = StylesTV->Selected();
  return n ? static_cast<TfrxStyleItem*>(n->Data()) : nullptr;
}

void TfrxStyleEditorForm::FillStyleList(Integer Index) {
  TTreeNodes* nodes = StylesTV->Items();
  nodes->BeginUpdate();
  nodes->Clear();
  for (Integer i = 0; i < FStyles->Count(); ++i) {
    TfrxStyleItem* s = FStyles->Items(i);
    // Nodes are added at the top level in the order of FStyles, so a node's index is also its
    // style's index; DeleteBClick relies on this.
    nodes->AddChildObject(nullptr, s->Name(), s);
  }
  nodes->EndUpdate();
  // An index past the end falls back to the last style: after deleting index 2 of three styles, 2
  // becomes 1. With an empty list it becomes -1 and nothing is selected.
  if (Index >= nodes->Count()) Index = nodes->Count() - 1;
  if (Index >= 0) StylesTV->SetSelected(nodes->Item(Index));
  // Called directly, because an empty list selects no node and the buttons still have to be
  // disabled and the sample cleared.
  StylesTVClick(nullptr);
}

void TfrxStyleEditorForm::StylesTVClick(TObject*) {
  UpdateStyleButtons();
  PaintBox->Invalidate();
}

void TfrxStyleEditorForm::UpdateStyleButtons() {
  TfrxStyleItem* s = SelectedStyle();
  for (TButton* b : {ColorB, FontB, FrameB}) b->SetEnabled(s != nullptr);
  // The box follows the selected font; with no selection it keeps its last state.
  if (s) DefCB->SetChecked(s->Font()->Charset() == DEFAULT_CHARSET);
}

void TfrxStyleEditorForm::PaintBoxPaint(TObject*) {
  TCanvas* c = PaintBox->Canvas();
  c->Brush()->SetColor(clWindow);
  c->Pen()->SetColor(static_cast<TColor>(8421504));
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Rectangle(0, 0, PaintBox->Width(), PaintBox->Height());
  TfrxStyleItem* s = SelectedStyle();
  if (!s) return;
  // The sample is drawn by a temporary memo without an owner, so the style appears as a memo
  // object would show it and nothing is added to the report.
  TfrxMemoView memo(nullptr);
  memo.ApplyStyle(s);
  memo.SetText(GetResourceTable()->Get(u"dsStyleSample"));
  memo.SetGapX(20);
  memo.SetGapY(10);
  memo.SetWidth(memo.CalcWidth());
  memo.SetHeight(memo.CalcHeight());
  // Centres the memo in the box: at a box width of 216, a memo 120 wide starts at 48. A sample
  // wider than the box gets a negative start and runs over both sides equally.
  memo.SetLeft((PaintBox->Width() - memo.Width()) / 2);
  memo.SetTop((PaintBox->Height() - memo.Height()) / 2);
  memo.Draw(c, 1, 1, 0, 0);
}

void TfrxStyleEditorForm::BClick(TObject* Sender) {
  TfrxStyleItem* s = SelectedStyle();
  auto* sender = ObjectAs<TComponent>(Sender);
  if (!s || !sender) return;
  switch (sender->Tag()) {
    case 2: {
      // The choice arrives later through OnColorChanged, which comes back to BClick with the
      // selector as Sender; tag 20 leads it to the case that reads the colour.
      auto* selector = new TfrxColorSelector(ColorB);
      selector->OnColorChanged = [this](TObject* S) { BClick(S); };
      selector->SetTag(20);
      break;
    }
    case 20:
      if (auto* selector = ObjectAs<TfrxColorSelector>(Sender)) s->SetColor(selector->Color());
      break;
    case 3: {
      std::unique_ptr<TFontDialog> dlg(new TFontDialog(Application));
      dlg->SetFont(s->Font());
      dlg->SetOptions(dlg->Options() + TFontDialogOptions{fdForceFontExist});
      if (dlg->Execute()) s->SetFont(dlg->Font());
      // The chosen font may carry a charset of its own; while DefCB is ticked the style goes back
      // to DEFAULT_CHARSET.
      if (DefCB->Checked()) s->Font()->SetCharset(DEFAULT_CHARSET);
      break;
    }
    case 4: {
      // Owned by this form's owner, not by this form, and freed by the unique_ptr at the end of
      // the case.
      std::unique_ptr<TfrxFrameEditorForm> dlg(new TfrxFrameEditorForm(Owner()));
      dlg->SetFrame(s->Frame());
      // The frame is edited in the other dialog and comes back only on mrOk.
      if (dlg->ShowModal() == mrOk) s->SetFrame(dlg->Frame());
      break;
    }
    default: return;
  }
  PaintBox->Invalidate();
}

void TfrxStyleEditorForm::DefCBClick(TObject*) {
  TfrxStyleItem* s = SelectedStyle();
  // Only ticking changes the font; unticking leaves its charset as it is until the font dialog
  // sets another.
  if (s && DefCB->Checked()) s->Font()->SetCharset(DEFAULT_CHARSET);
  PaintBox->Invalidate();
}

void TfrxStyleEditorForm::AddBClick(TObject*) {
  TfrxStyleItem* s = FStyles->Add();
  // The name has to exist before the list is rebuilt, since FillStyleList copies it into the
  // node's text. The new style is then selected and its name opened for editing.
  s->CreateUniqueName();
  FillStyleList(FStyles->Count() - 1);
  if (TTreeNode* n = StylesTV->Selected()) n->EditText();
}

void TfrxStyleEditorForm::DeleteBClick(TObject*) {
  TTreeNode* n = StylesTV->Selected();
  if (!n) return;
  // The index is read first because clearing the tree frees the node. The tree is emptied before
  // the style goes, so that no node points at a deleted item, and the same index then selects the
  // style that moved up.
  const Integer index = n->Index();
  StylesTV->Items()->Clear();
  FStyles->Delete(index);
  FillStyleList(index);
}

void TfrxStyleEditorForm::EditBClick(TObject*) {
  if (TTreeNode* n = StylesTV->Selected()) n->EditText();
}

void TfrxStyleEditorForm::StylesTVEdited(TObject*, TTreeNode* Node, String& S) {
  auto* s = Node ? static_cast<TfrxStyleItem*>(Node->Data()) : nullptr;
  if (!s) return;
  try {
    s->SetName(S);
  } catch (const Exception& E) {
    // S is passed by reference: when SetName throws, putting the node's present text into it
    // undoes the typed name, so tree and style still agree.
    S = Node->Text();
    ShowErrorBox(E.Message());
  }
}

void TfrxStyleEditorForm::LoadBClick(TObject*) {
  OpenDialog->SetFilter(StyleFilter());
  if (TfrxDesigner* comp = frxDesignerComp()) OpenDialog->SetInitialDir(comp->OpenDir());
  if (!OpenDialog->Execute()) return;
  // Read into a collection of its own: a file that fails half-way leaves the copy as it was.
  auto styles = std::make_unique<TfrxStyles>(nullptr);
  try {
    styles->LoadFromFile(OpenDialog->FileName());
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
    return;
  }
  // Moving the new collection in destroys the old one, so the nodes that point into it are removed
  // beforehand.
  StylesTV->Items()->Clear();
  FStyles = std::move(styles);
  FillStyleList(0);
}

void TfrxStyleEditorForm::SaveBClick(TObject*) {
  SaveDialog->SetFilter(StyleFilter());
  if (TfrxDesigner* comp = frxDesignerComp()) SaveDialog->SetInitialDir(comp->SaveDir());
  if (!SaveDialog->Execute()) return;
  try {
    // The extension is forced whatever was typed: "styles.txt" is written as "styles.fs3".
    FStyles->SaveToFile(ChangeFileExt(SaveDialog->FileName(), u".fs3"));
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
  }
}

void TfrxStyleEditorForm::OkBClick(TObject*) { SetModalResult(mrOk); }
void TfrxStyleEditorForm::CancelBClick(TObject*) { SetModalResult(mrCancel); }

void TfrxStyleEditorForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // The in-place editor of a name takes its own Return and Esc.
  if (StylesTV->IsEditing()) return;
  if (Key == VK_F2) {
    Key = 0;
    EditBClick(nullptr);
  } else if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    // OK and Cancel are tool buttons: Ctrl+Return and Esc stand for them, as in the variables
    // editor.
    Key = 0;
    OkBClick(nullptr);
  } else if (Key == VK_ESCAPE && Shift.Empty()) {
    Key = 0;
    CancelBClick(nullptr);
  }
}

void TfrxStyleEditorForm::FormShow(TObject*) {
  // The nodes go before Assign replaces the styles they point at.
  StylesTV->Items()->Clear();
  if (FReport) FStyles->Assign(FReport->Styles());
  FillStyleList(0);
}

void TfrxStyleEditorForm::FormHide(TObject*) {
  // FStyles.get() hands over no ownership; the form still frees its collection.
  if (ModalResult() == mrOk && FReport) FReport->SetStyles(FStyles.get());
}
