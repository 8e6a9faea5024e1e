// The variables editor of the designer.
#include "report/designer/frxEditVar.h"

#include <algorithm>
#include <unordered_map>

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditStrings.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxVarEditorForm, TForm)

namespace {
const char16_t* const kSection = u"Form4.TfrxVarEditorForm";
constexpr Integer kCategoryImage = 66;
constexpr Integer kVariableImage = 80;
constexpr Integer kDefaultMemoHeight = 76;
constexpr Integer kDefaultPanelWidth = 400;

// The data tree's position of the last variables editor (tab, top item), for the next one.
TPoint gLastDataTreePosition{0, 0};

String VarTxt(Integer Id) { return GetResourceTable()->GetTextById(Id); }

bool IsCategoryName(const String& Name) { return !Name.empty() && Name[0] == u' '; }

// A name as the list compares it: without regard to letter case.
String NameKey(const String& Name) { return AnsiUpperCase(Name); }
}  // namespace

TfrxVarEditorForm::TfrxVarEditorForm(TComponent* AOwner) : TForm(AOwner), FVariables(std::make_unique<TfrxVariables>()) {
  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) FReport = d->Report();
  if (FReport) FVariables->Assign(FReport->Variables());

  frxSetUpDesignerDialog(this, 532, 548, 2900);
  SetBorderStyle(bsSizeable);
  if (auto* owner = ObjectAs<TCustomForm>(AOwner)) Icon()->Assign(owner->Icon());

  ToolBar = frxMakeToolBar(this, this, 0, 0, 532);
  ToolBar->SetAlign(alTop);
  NewCategoryB = frxAddToolButton(ToolBar, this, 66, 2901);
  NewVarB = frxAddToolButton(ToolBar, this, 80, 2902);
  EditB = frxAddToolButton(ToolBar, this, 68, 2903);
  DeleteB = frxAddToolButton(ToolBar, this, 51, 2904);
  EditListB = frxAddToolButton(ToolBar, this, 70, 2905);
  frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  LoadB = frxAddToolButton(ToolBar, this, 1, 2906);
  SaveB = frxAddToolButton(ToolBar, this, 2, 2907);
  frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  CancelB = frxAddToolButton(ToolBar, this, 55, 2);
  OkB = frxAddToolButton(ToolBar, this, 56, 1);

  // The data tree's area on the right, its splitter, then the expression at the bottom of
  // what is left and the variables tree in the rest.
  Panel = frxMakeControl<TPanel>(this, this, 132, 26, kDefaultPanelWidth, 522);
  Panel->SetAlign(alRight);
  Panel->SetBevelOuter(bvNone);
  Splitter2 = frxMakeControl<TSplitter>(this, this, 128, 26, 4, 522);
  Splitter2->SetAlign(alRight);
  Splitter2->SetWidth(4);
  ExprMemo = frxMakeControl<TMemo>(this, this, 0, 548 - kDefaultMemoHeight, 128, kDefaultMemoHeight);
  ExprMemo->SetAlign(alBottom);
  ExprMemo->Font()->SetName(u"Courier New");
  ExprMemo->Font()->SetHeight(-13);
  ExprMemo->SetWantReturns(false);
  ExprMemo->SetScrollBars(ssVertical);
  ExprPanel = frxMakeControl<TPanel>(this, this, 0, 548 - kDefaultMemoHeight - 17, 128, 17);
  ExprPanel->SetAlign(alBottom);
  ExprPanel->SetAlignment(taLeftJustify);
  ExprPanel->SetBevelOuter(bvNone);
  ExprPanel->SetCaption(u" " + VarTxt(2908));
  Splitter1 = frxMakeControl<TSplitter>(this, this, 0, 548 - kDefaultMemoHeight - 21, 128, 4);
  Splitter1->SetAlign(alBottom);
  Splitter1->SetHeight(4);
  VarTree = frxMakeControl<TTreeView>(this, this, 0, 26, 128, 400);
  VarTree->SetAlign(alClient);
  VarTree->SetShowLines(false);
  VarTree->SetShowRoot(false);
  VarTree->SetHideSelection(false);
  VarTree->SetImages(GetResourceTable()->MainButtonImages());
  VarTree->SetTabOrder(0);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetDefaultExt(u"fd3");
  OpenDialog1->SetFilter(VarTxt(2909));
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetDefaultExt(u"fd3");
  SaveDialog1->SetFilter(VarTxt(2910));

  // The data tree belongs to the designer window (it reads the designer's report and options)
  // and lives in Panel while this form exists.
  FDataTree = new TfrxDataTreeForm(AOwner);
  if (FReport) FDataTree->SetReport(FReport);
  FDataTree->OnDblClick = [this](TObject* S) { InsertField(S); };
  FDataTree->OnInsertField = [this](TObject* S) { InsertField(S); };
  FDataTree->SetControlsParent(Panel);
  FDataTree->HintPanel->SetHeight(64);
  FDataTree->UpdateItems();

  NewCategoryB->OnClick = [this](TObject* S) { NewCategoryBClick(S); };
  NewVarB->OnClick = [this](TObject* S) { NewVarBClick(S); };
  EditB->OnClick = [this](TObject* S) { EditBClick(S); };
  DeleteB->OnClick = [this](TObject* S) { DeleteBClick(S); };
  EditListB->OnClick = [this](TObject* S) { EditListBClick(S); };
  LoadB->OnClick = [this](TObject* S) { LoadBClick(S); };
  SaveB->OnClick = [this](TObject* S) { SaveBClick(S); };
  CancelB->OnClick = [this](TObject* S) { CancelBClick(S); };
  OkB->OnClick = [this](TObject* S) { OkBClick(S); };
  VarTree->OnChange = [this](TObject* S, TTreeNode* N) { VarTreeChange(S, N); };
  VarTree->OnChanging = [this](TObject* S, TTreeNode* N, bool& A) { VarTreeChanging(S, N, A); };
  VarTree->OnEdited = [this](TObject* S, TTreeNode* N, String& T) { VarTreeEdited(S, N, T); };
  VarTree->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { VarTreeKeyDown(S, K, Sh); };
  ExprMemo->OnDragOver = [this](TObject* S, TObject* Src, Integer X, Integer Y, TDragState St, bool& A) {
    ExprMemoDragOver(S, Src, X, Y, St, A);
  };
  // Return breaks no line in the expression (Ctrl+Return is the form's OK).
  ExprMemo->OnKeyDown = [](TObject*, Word& K, TShiftState Sh) {
    if (K == VK_RETURN && Sh.Empty()) K = 0;
  };
  ExprMemo->OnKeyPress = [](TObject*, Char& K) {
    if (K == u'\r' || K == u'\n') K = 0;
  };
  ExprMemo->OnDragDrop = [this](TObject* S, TObject* Src, Integer X, Integer Y) { ExprMemoDragDrop(S, Src, X, Y); };
  Splitter2->OnMoved = [this](TObject* S) { Splitter2Moved(S); };
  OnResize = [this](TObject* S) { Splitter2Moved(S); };
  frxChainKeyDown(this, [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Named as their fields, so that they are found by name.
  frxNameControls({
      {ToolBar, u"ToolBar"},
      {NewCategoryB, u"NewCategoryB"},
      {NewVarB, u"NewVarB"},
      {EditB, u"EditB"},
      {DeleteB, u"DeleteB"},
      {EditListB, u"EditListB"},
      {LoadB, u"LoadB"},
      {SaveB, u"SaveB"},
      {CancelB, u"CancelB"},
      {OkB, u"OkB"},
      {VarTree, u"VarTree"},
      {Splitter1, u"Splitter1"},
      {ExprPanel, u"ExprPanel"},
      {ExprMemo, u"ExprMemo"},
      {Splitter2, u"Splitter2"},
      {Panel, u"Panel"},
      {OpenDialog1, u"OpenDialog1"},
      {SaveDialog1, u"SaveDialog1"}});
  frxFinishDesignerDialog(this);
}

TfrxVarEditorForm::~TfrxVarEditorForm() {
  // The data tree's controls sit in Panel: they go with the data tree, before this form's
  // controls are freed.
  OnResize = nullptr;
  OnKeyDown = nullptr;
  VarTree->OnChange = nullptr;
  VarTree->OnChanging = nullptr;
  VarTree->OnEdited = nullptr;
  VarTree->OnKeyDown = nullptr;
  Splitter2->OnMoved = nullptr;
  delete FDataTree;
  FDataTree = nullptr;
}

// ---------------------------------------------------------------------------------------
// The tree

TfrxVarEditorForm::TNodeKind TfrxVarEditorForm::KindOf(const TTreeNode* Node) {
  if (!Node) return nkRoot;
  return static_cast<TNodeKind>(reinterpret_cast<intptr_t>(Node->Data()) - 1);
}

TTreeNode* TfrxVarEditorForm::AddNode(TTreeNode* Parent, const String& Text, TNodeKind Kind) {
  // A run of one node: its image, selected image and state image set at once.
  const Integer image = Kind == nkCategory ? kCategoryImage : Kind == nkVariable ? kVariableImage : -1;
  return VarTree->Items()->AddChildrenObject(Parent, {Text}, reinterpret_cast<void*>(intptr_t(Kind) + 1), image);
}

TTreeNode* TfrxVarEditorForm::Root() const { return VarTree->Items()->GetFirstNode(); }

void TfrxVarEditorForm::FillVarTree() {
  FUpdating = true;
  TTreeNodes* nodes = VarTree->Items();
  nodes->BeginUpdate();
  nodes->Clear();
  TTreeNode* root = AddNode(nullptr, String(), nkRoot);
  bool anyCategory = false;
  for (Integer i = 0; i < FVariables->Count(); ++i)
    if (IsCategoryName(FVariables->Items(i)->Name())) {
      anyCategory = true;
      break;
    }
  // One pass over the list: a category opens a node, its variables follow it up to the next
  // category or an entry without a name. Variables before the first category show only when
  // there is no category at all.
  // A block's variables go into the tree together.
  TTreeNode* block = anyCategory ? nullptr : root;
  std::vector<String> names;
  auto flush = [&] {
    if (block && !names.empty())
      nodes->AddChildrenObject(block, std::move(names), reinterpret_cast<void*>(intptr_t(nkVariable) + 1), kVariableImage);
    names.clear();
  };
  for (Integer i = 0; i < FVariables->Count(); ++i) {
    const String& name = FVariables->Items(i)->Name();
    if (IsCategoryName(name)) {
      flush();
      block = AddNode(root, Copy(name, 2, 255), nkCategory);
    } else if (name.empty()) {
      flush();
      block = nullptr;
    } else if (block) {
      names.push_back(name);
    }
  }
  flush();
  nodes->EndUpdate();
  UpdateRootCaption();
  VarTree->FullExpand();
  VarTree->SetTopItem(root);
  FUpdating = false;
}

void TfrxVarEditorForm::UpdateRootCaption() {
  if (TTreeNode* root = Root()) root->SetText(GetResourceTable()->Get(root->Count() > 0 ? u"vaVar" : u"vaNoVar"));
}

String TfrxVarEditorForm::MakeUniqueName(const String& Base) const {
  for (Integer i = 1;; ++i) {
    const String name = Base + IntToStr(i);
    if (FVariables->IndexOf(name) < 0) return name;
  }
}

Integer TfrxVarEditorForm::IndexOfNode(const TTreeNode* Node) const {
  const TNodeKind kind = KindOf(Node);
  if (!Node || kind == nkRoot) return -1;
  const Integer n = FVariables->Count();
  auto sameText = [](const String& A, const String& B) { return AnsiCompareText(A, B) == 0; };
  if (kind == nkCategory) {
    for (Integer i = 0; i < n; ++i) {
      const String& name = FVariables->Items(i)->Name();
      if (IsCategoryName(name) && sameText(Copy(name, 2, 255), Node->Text())) return i;
    }
    return -1;
  }
  // A variable: searched in its category's block, or in the block before any category.
  Integer from = 0;
  if (KindOf(Node->Parent()) == nkCategory) {
    from = IndexOfNode(Node->Parent());
    if (from < 0) return -1;
    ++from;
  }
  for (Integer i = from; i < n; ++i) {
    const String& name = FVariables->Items(i)->Name();
    if (IsCategoryName(name)) break;
    if (sameText(name, Node->Text())) return i;
  }
  return -1;
}

void TfrxVarEditorForm::SelectRoot() {
  // The pending expression is stored here as well, whether or not the tree reports the
  // change of selection for a selection made by the program.
  bool allow = true;
  VarTreeChanging(VarTree, Root(), allow);
  ExprMemo->SetModified(false);
  VarTree->SetSelected(Root());
}

// ---------------------------------------------------------------------------------------
// Commands

void TfrxVarEditorForm::NewCategoryBClick(TObject*) {
  TTreeNode* root = Root();
  if (!root) return;
  const String name = MakeUniqueName(u" New Category");
  TfrxVariable* v = FVariables->Add();
  v->SetName(name);
  v->SetValue(String());
  AddNode(root, Copy(name, 2, Integer(name.size())), nkCategory);
  root->Expand(false);
  UpdateRootCaption();
}

void TfrxVarEditorForm::NewVarBClick(TObject*) {
  TTreeNode* root = Root();
  if (!root || root->Count() == 0) return;
  TTreeNode* sel = VarTree->Selected();
  TTreeNode* target;
  if (!sel || sel == root)
    target = KindOf(root->GetLastChild()) == nkCategory ? root->GetLastChild() : root;
  else if (KindOf(sel) == nkCategory)
    target = sel;
  else
    target = sel->Parent();

  const String name = MakeUniqueName(u"New Variable");
  // The end of the target's block: up to the next category (the block before any category
  // for a variable directly under the root).
  Integer at = 0;
  if (target != root) {
    at = IndexOfNode(target);
    if (at < 0) return;
    ++at;
  }
  while (at < FVariables->Count() && !IsCategoryName(FVariables->Items(at)->Name())) ++at;
  TfrxVariable* v = at < FVariables->Count() ? FVariables->Insert(at) : FVariables->Add();
  v->SetName(name);
  v->SetValue(String());

  if (target == root) {
    // After the root's last variable node, before its first category node.
    TTreeNode* firstCategory = nullptr;
    for (TTreeNode* c = root->GetFirstChild(); c; c = c->GetNextSibling())
      if (KindOf(c) == nkCategory) {
        firstCategory = c;
        break;
      }
    TTreeNode* n = firstCategory ? VarTree->Items()->InsertObject(firstCategory, name, reinterpret_cast<void*>(intptr_t(nkVariable) + 1))
                                 : nullptr;
    if (n) {
      n->SetImageIndex(kVariableImage);
      n->SetSelectedIndex(kVariableImage);
      n->SetStateIndex(kVariableImage);
    } else {
      AddNode(root, name, nkVariable);
    }
  } else {
    AddNode(target, name, nkVariable);
  }
  target->Expand(false);
  UpdateRootCaption();
}

void TfrxVarEditorForm::EditBClick(TObject*) {
  TTreeNode* sel = VarTree->Selected();
  if (sel && sel != Root()) sel->EditText();
}

void TfrxVarEditorForm::DeleteBClick(TObject*) {
  TTreeNode* sel = VarTree->Selected();
  if (!sel || sel == Root()) return;
  const Integer i = IndexOfNode(sel);
  if (i >= 0) {
    FVariables->Delete(i);
    if (KindOf(sel) == nkCategory)
      while (i < FVariables->Count() && !IsCategoryName(FVariables->Items(i)->Name())) FVariables->Delete(i);
  }
  // The expression shown belonged to the deleted entry: it is dropped with it.
  FUpdating = true;
  ExprMemo->SetModified(false);
  sel->Delete();
  FUpdating = false;
  UpdateRootCaption();
  VarTreeChange(VarTree, VarTree->Selected());
}

void TfrxVarEditorForm::VarTreeEdited(TObject*, TTreeNode* Node, String& S) {
  TTreeNode* root = Root();
  if (!Node || Node == root || S == Node->Text() || !root || root->Count() == 0) return;
  // A name is what the list can hold: a variable's name beginning with a blank would turn it
  // into a category, and an empty one would end its category's block.
  const String typed = TrimLeft(S);
  if (Trim(typed).empty()) {
    S = Node->Text();
    return;
  }
  const String prefix = KindOf(Node) == nkCategory ? u" " : u"";
  const String newName = prefix + typed;
  const Integer self = IndexOfNode(Node);
  // The entry itself is left out: a change of letter case only is a rename, not a clash.
  for (Integer i = 0; i < FVariables->Count(); ++i)
    if (i != self && AnsiCompareText(FVariables->Items(i)->Name(), newName) == 0) {
      S = Node->Text();
      ShowErrorBox(GetResourceTable()->Get(u"vaDupName"));
      return;
    }
  if (self >= 0) FVariables->Items(self)->SetName(newName);
  S = typed;
}

void TfrxVarEditorForm::VarTreeChanging(TObject*, TTreeNode*, bool&) {
  if (FUpdating || !ExprMemo->Modified()) return;
  TTreeNode* leaving = VarTree->Selected();
  if (KindOf(leaving) != nkVariable) return;
  const Integer i = IndexOfNode(leaving);
  if (i >= 0) FVariables->Items(i)->SetValue(ExprMemo->Text());
}

void TfrxVarEditorForm::VarTreeChange(TObject*, TTreeNode* Node) {
  if (FUpdating) return;
  const Integer i = KindOf(Node) == nkVariable ? IndexOfNode(Node) : -1;
  ExprMemo->SetText(i >= 0 ? VarToStr(FVariables->Items(i)->Value()) : String());
  ExprMemo->SetModified(false);
}

void TfrxVarEditorForm::InsertField(TObject*) {
  const String s = FDataTree->GetFieldName();
  if (s.empty()) return;
  ExprMemo->SetSelText(s);
  // An inserted field is an edit like a typed one: it is stored when the selection moves.
  ExprMemo->SetModified(true);
}

void TfrxVarEditorForm::ExprMemoDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  auto* tree = ObjectAs<TTreeView>(Source);
  Accept = tree && tree->Owner() == FDataTree && !FDataTree->GetFieldName().empty();
}

void TfrxVarEditorForm::ExprMemoDragDrop(TObject* Sender, TObject*, Integer, Integer) { InsertField(Sender); }

void TfrxVarEditorForm::Splitter2Moved(TObject*) {
  if (FDataTree) FDataTree->UpdateSize();
}

// ---------------------------------------------------------------------------------------
// The list as text

void TfrxVarEditorForm::ListToLines(const TfrxVariables* List, TStrings* Lines) {
  Lines->BeginUpdate();
  Lines->Clear();
  for (Integer i = 0; i < List->Count(); ++i) {
    const String& name = List->Items(i)->Name();
    Lines->Add(IsCategoryName(name) ? Copy(name, 2, Integer(name.size())) : u" " + name);
  }
  Lines->EndUpdate();
}

void TfrxVarEditorForm::LinesToList(TStrings* Lines, const TfrxVariables* Values, TfrxVariables* Target) {
  // Looked up by name without regard to case; the first of equal names wins, as the list's
  // own lookup finds the first.
  std::unordered_map<std::u16string, Integer> values;
  values.reserve(static_cast<size_t>(Values->Count()));
  for (Integer i = 0; i < Values->Count(); ++i) values.emplace(NameKey(Values->Items(i)->Name()), i);
  std::unordered_map<std::u16string, TfrxVariable*> added;
  added.reserve(static_cast<size_t>(Lines->Count()));
  Target->Clear();
  for (Integer l = 0; l < Lines->Count(); ++l) {
    const String& line = Lines->Strings(l);
    if (Trim(line).empty()) continue;
    const String name = line[0] == u' ' ? Copy(line, 2, 255) : u" " + line;
    const auto v = values.find(NameKey(name));
    const Variant value = v != values.end() ? Values->Items(v->second)->Value() : Variant(String());
    auto [it, isNew] = added.emplace(NameKey(name), nullptr);
    if (isNew) {
      it->second = Target->Add();
      it->second->SetName(name);
    }
    it->second->SetValue(value);
  }
}

void TfrxVarEditorForm::EditListBClick(TObject*) {
  SelectRoot();
  std::unique_ptr<TfrxStringsEditorForm> editor(new TfrxStringsEditorForm(Owner()));
  ListToLines(FVariables.get(), editor->Memo->Lines());
  if (editor->ShowModal() == mrOk) {
    auto list = std::make_unique<TfrxVariables>();
    LinesToList(editor->Memo->Lines(), FVariables.get(), list.get());
    FVariables = std::move(list);
    FillVarTree();
  }
  SelectRoot();
}

// ---------------------------------------------------------------------------------------
// Files

void TfrxVarEditorForm::LoadBClick(TObject*) {
  if (!OpenDialog1->Execute()) return;
  // Read into a list of its own: a file that fails half-way leaves the working copy as it was.
  auto list = std::make_unique<TfrxVariables>();
  try {
    list->LoadFromFile(OpenDialog1->FileName());
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
    return;
  }
  FVariables = std::move(list);
  FillVarTree();
  VarTreeChange(VarTree, VarTree->Selected());
}

void TfrxVarEditorForm::SaveBClick(TObject*) {
  SelectRoot();
  if (!SaveDialog1->Execute()) return;
  try {
    FVariables->SaveToFile(SaveDialog1->FileName());
  } catch (const Exception& E) {
    ShowErrorBox(E.Message());
  }
}

// ---------------------------------------------------------------------------------------
// The dialog

void TfrxVarEditorForm::OkBClick(TObject*) {
  SetModalResult(mrOk);
  SelectRoot();
  if (FReport) FReport->Variables()->Assign(FVariables.get());
}

void TfrxVarEditorForm::CancelBClick(TObject*) { SetModalResult(mrCancel); }

void TfrxVarEditorForm::VarTreeKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (VarTree->IsEditing() || !Shift.Empty()) return;
  if (Key == VK_RETURN || Key == VK_F2) {
    EditBClick(nullptr);
  } else if (Key == VK_INSERT) {
    TTreeNode* root = Root();
    if (root && root->Count() == 0)
      NewCategoryBClick(nullptr);
    else
      NewVarBClick(nullptr);
  } else if (Key == VK_DELETE) {
    DeleteBClick(nullptr);
  } else {
    return;
  }
  Key = 0;
}

void TfrxVarEditorForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // The in-place editor takes its own Return and Esc.
  if (VarTree->IsEditing()) return;
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    OkBClick(nullptr);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    CancelBClick(nullptr);
  }
}

void TfrxVarEditorForm::FormShow(TObject*) {
  if (FReport) {
    std::unique_ptr<TCustomIniFile> ini(FReport->GetIniFile());
    // A dialog hidden at its last close must not restore itself hidden.
    ini->WriteBool(kSection, u"Visible", true);
    RestoreFormState(ini.get(), this);
    // Sizes from the store are kept inside the window.
    const Integer h = ini->ReadInteger(kSection, u"Split1Pos", kDefaultMemoHeight);
    const Integer w = ini->ReadInteger(kSection, u"Split2Pos", kDefaultPanelWidth);
    ExprMemo->SetHeight(std::clamp(h, 16, std::max(16, ClientHeight() - 100)));
    Panel->SetWidth(std::clamp(w, 30, std::max(30, ClientWidth() - 60)));
  }
  FDataTree->UpdateSize();
  FillVarTree();
  if (VarTree->CanFocus()) VarTree->SetFocus();
  FDataTree->SetLastPosition(gLastDataTreePosition);
}

void TfrxVarEditorForm::FormHide(TObject*) {
  if (FReport) {
    std::unique_ptr<TCustomIniFile> ini(FReport->GetIniFile());
    SaveFormState(ini.get(), this);
    ini->WriteInteger(kSection, u"Split1Pos", ExprMemo->Height());
    ini->WriteInteger(kSection, u"Split2Pos", Panel->Width());
  }
  gLastDataTreePosition = FDataTree->GetLastPosition();
}
