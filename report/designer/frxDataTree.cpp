// The data tree window.
#include "report/designer/frxDataTree.h"

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxServiceWindows.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"
#include "script/fs_xml.h"

// Shows a report's data sets, variables, script functions and script classes in four trees under
// one tab bar, and turns the selected node into text to insert. ShowTab is the hub: it shows one
// panel and fills the variables, functions or classes tree when that is due, while UpdateItems and
// the sort box refill the data tree. Nodes of the functions and classes trees point into FXML,
// which BuildScope fills before they are built and which must outlive their use. FInTabChange and
// FUpdating shut out events raised by the form's own changes.
FENWIC_IMPLEMENT_CLASS(TfrxDataTreeForm, TForm)

namespace {

// Holds the names of collapsed data sets beyond the life of a window: the destructor writes it and
// the first fill of a later window reads it.
std::unique_ptr<TStringList> gCollapsed;

// These go into the tree untranslated because the node text is what gets inserted: the node Page#
// gives <Page#>.
const char16_t* const kSystemVariables[] = {u"Date", u"Time",  u"Page",  u"Page#",    u"TotalPages",
                                            u"TotalPages#", u"Line", u"Line#", u"CopyName#"};

String Res(const String& Key) { return GetResourceTable()->Get(Key); }

bool HasEntry(const TStrings* List, const String& Name) {
  for (Integer i = 0; i < List->Count(); ++i)
    if (List->Strings(i) == Name) return true;
  return false;
}

}  // namespace

// The list is made on first use and stays owned here; the pointer is good until
// frxFreeCollapsedDataSets, after which a new call starts an empty list.
TStrings* frxCollapsedDataSets() {
  if (!gCollapsed) gCollapsed = std::make_unique<TStringList>();
  return gCollapsed.get();
}

void frxFreeCollapsedDataSets() { gCollapsed.reset(); }

namespace {
// Nodes with children are bold; in the classes tree only the top node is.
void BoldParents(TCustomTreeView*, TTreeNode* Node, TFont* Font, bool&) {
  if (Node->Count() > 0) {
    // The style is changed on a copy and set back, which keeps the other styles the font already
    // has.
    TFontStyles st = Font->Style();
    st.Include(fsBold);
    Font->SetStyle(st);
  }
}

void BoldTop(TCustomTreeView*, TTreeNode* Node, TFont* Font, bool&) {
  if (Node->Level() == 0) {
    TFontStyles st = Font->Style();
    st.Include(fsBold);
    Font->SetStyle(st);
  }
}
}  // namespace

TfrxDataTreeForm::TfrxDataTreeForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  SetCaption(res->GetTextById(2100));
  // A tool window the designer docks into its dock sites (or that floats on its own).
  SetDragKind(dkDock);
  SetClientWidth(204);
  SetClientHeight(400);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  // The report comes from the owning designer; with another owner it is not set here, so the
  // methods that use it check for null.
  if (auto* d = ObjectAs<TfrxCustomDesigner>(AOwner)) FReport = d->Report();
  // Must be set before the first SetupTree call, which hands the images to the tree.
  FImages = res->MainButtonImages();

  // The form owns the panels while Parent merely places them, which lets SetControlsParent move
  // them to another window without changing who frees them.
  auto panel = [this](TWinControl* Parent) {
    auto* p = new TPanel(this);
    p->SetParent(Parent);
    p->SetBevelOuter(bvNone);
    return p;
  };
  DataPn = panel(this);
  DataTree = new TTreeView(this);
  SetupTree(DataTree, DataPn);
  CBPanel = panel(DataPn);
  CBPanel->SetAlign(alBottom);
  CBPanel->SetHeight(60);
  CBPanel->SetVisible(false);
  // The three boxes stand at tops 2, 21 and 40; the last ends at 40 + 17 = 57, inside the panel's
  // height of 60.
  auto check = [this](Integer Top, Integer Caption) {
    auto* c = new TCheckBox(this);
    c->SetParent(CBPanel);
    c->SetBounds(4, Top, CBPanel->Width() - 4, 17);
    c->SetCaption(GetResourceTable()->GetTextById(Caption));
    return c;
  };
  InsFieldCB = check(2, 2104);
  InsFieldCB->SetChecked(true);
  InsCaptionCB = check(21, 2105);
  SortCB = check(40, 6004);
  SortCB->OnClick = [this](TObject* Sender) { SortCBClick(Sender); };
  NoDataPn = panel(DataPn);
  NoDataPn->SetVisible(false);
  NoDataL = new TLabel(this);
  NoDataL->SetParent(NoDataPn);
  NoDataL->SetAlign(alClient);
  NoDataL->SetAutoSize(false);
  NoDataL->SetAlignment(taCenter);
  NoDataL->SetWordWrap(true);
  NoDataL->OnDblClick = [this](TObject* Sender) { TreeDblClick(Sender); };

  VariablesPn = panel(this);

  FunctionsPn = panel(this);
  HintPanel = panel(FunctionsPn);
  HintPanel->SetAlign(alBottom);
  HintPanel->SetHeight(90);
  FunctionNameL = new TLabel(this);
  FunctionNameL->SetParent(HintPanel);
  FunctionNameL->SetAlign(alTop);
  FunctionNameL->SetWordWrap(true);
  FunctionNameL->Font()->SetStyle(TFontStyles{fsBold});
  FunctionNameL->SetColor(clInfoBk);
  FunctionNameL->SetTransparent(false);
  FunctionDescL = new TLabel(this);
  FunctionDescL->SetParent(HintPanel);
  FunctionDescL->SetAlign(alClient);
  FunctionDescL->SetAutoSize(false);
  FunctionDescL->SetWordWrap(true);
  FunctionDescL->SetColor(clWhite);
  FunctionDescL->SetTransparent(false);
  Splitter1 = new TSplitter(this);
  Splitter1->SetParent(FunctionsPn);
  Splitter1->SetAlign(alBottom);
  Splitter1->SetHeight(3);
  // The variables, functions and classes trees are made when their tab first shows (or the
  // tree is asked for): most data trees never show them.
  ClassesPn = panel(this);

  DataTree->OnCustomDrawItem = BoldParents;

  // Left empty here; a root without items is how BuildScope knows that the scope is still to be
  // read.
  FXML = std::make_unique<TfsXMLDocument>();

  FTabs = new TTabSet(this);
  FTabs->SetParent(this);
  FTabs->SetTabPosition(tpTop);
  FTabs->SetStyle(tsSoftTabs);
  FTabs->SetShrinkToFit(true);
  // The tab bar takes the four tabs at once.
  FTabs->Tabs()->BeginUpdate();
  // The order of these four calls defines the page numbers 0 to 3 used by ShowTab, TreeOfTab and
  // GetFieldName. The attached panel is what ShowTab makes visible for that index.
  FTabs->Tabs()->AddObject(res->GetTextById(2101), DataPn);
  FTabs->Tabs()->AddObject(res->GetTextById(2102), VariablesPn);
  FTabs->Tabs()->AddObject(res->GetTextById(2103), FunctionsPn);
  FTabs->Tabs()->AddObject(res->GetTextById(2106), ClassesPn);
  FTabs->Tabs()->EndUpdate();
  FTabs->OnChange = [this](TObject*, Integer NewTab, bool&) {
    // ShowTab may set the tab index itself, and the event that raises must not enter it again. In
    // the other direction, the flag set below tells ShowTab that the tab bar is already changing.
    if (FInTabChange) return;
    FInTabChange = true;
    ShowTab(NewTab);
    FInTabChange = false;
  };
  // The keyboard comes to the tabs first, then to the tree under them and its check boxes.
  FTabs->SetTabOrder(0);
  OnResize = [this](TObject*) { UpdateSize(); };
  UpdateSize();
  ShowTab(0);
}

TfrxDataTreeForm::~TfrxDataTreeForm() {
  if (ObjectAs<TfrxCustomDesigner>(Owner())) CollapsedNow(frxCollapsedDataSets());
  // The children outlive this part of the form: their events must not reach it any more.
  OnResize = nullptr;
  FTabs->OnChange = nullptr;
  SortCB->OnClick = nullptr;
  NoDataL->OnDblClick = nullptr;
  // These two trees exist only if their tab was shown or they were asked for, hence the null
  // checks here and in the loop.
  if (FunctionsTree) FunctionsTree->OnChange = nullptr;
  if (ClassesTree) ClassesTree->OnExpanding = nullptr;
  for (TTreeView* t : {DataTree, VariablesTree, FunctionsTree, ClassesTree}) {
    if (!t) continue;
    t->OnDblClick = nullptr;
    t->OnCustomDrawItem = nullptr;
  }
}

void TfrxDataTreeForm::DblClick() {
  // OnDblClick belongs to the trees and the no-data text; a double click that the toolkit
  // passes on from them to the window must not raise it a second time.
}

void TfrxDataTreeForm::SetupTree(TTreeView* Tree, TWinControl* Parent) {
  Tree->SetParent(Parent);
  Tree->SetAlign(alClient);
  Tree->SetReadOnly(true);
  Tree->SetShowRoot(false);
  Tree->SetIndent(19);
  Tree->SetDragMode(dmAutomatic);
  Tree->SetImages(FImages);
  Tree->OnDblClick = [this](TObject* Sender) { TreeDblClick(Sender); };
  // Each tree's handler captures its own tree, so opening and closing works on the tree that got
  // the key.
  Tree->OnKeyDown = [this, Tree](TObject*, Word& Key, TShiftState Shift) {
    // Enter counts alone or with Ctrl. Without an OnInsertField handler it is left to the tree,
    // even on a node with children.
    if (Key != VK_RETURN || !(Shift.Empty() || Shift == TShiftState{ssCtrl}) || !OnInsertField) return;
    // Enter on a field (any node that gives a text) inserts it as a drop does; on a node with
    // children it opens or closes the node.
    if (!GetFieldName().empty()) {
      // A zero key tells the toolkit that the key has been dealt with.
      Key = 0;
      OnInsertField(this);
    } else if (TTreeNode* node = Tree->Selected(); node && node->Count() > 0) {
      Key = 0;
      node->SetExpanded(!node->Expanded());
    }
  };
}

void TfrxDataTreeForm::TreeDblClick(TObject*) {
  if (OnDblClick) OnDblClick(this);
}

// All three indexes get the same image, so the picture does not change when the node is selected.
void TfrxDataTreeForm::SetImage(TTreeNode* Node, Integer Image) {
  Node->SetImageIndex(Image);
  Node->SetSelectedIndex(Image);
  Node->SetStateIndex(Image);
}

// Const to its callers, yet it may create the tree, hence the casts. A tree made this way is still
// empty; filling it is ShowTab's work.
TTreeView* TfrxDataTreeForm::TreeOfTab(Integer Index) const {
  switch (Index) {
    case 0: return DataTree;
    case 1: return const_cast<TfrxDataTreeForm*>(this)->MakeLazyTree(1);
    case 2: return const_cast<TfrxDataTreeForm*>(this)->MakeLazyTree(2);
    case 3: return const_cast<TfrxDataTreeForm*>(this)->MakeLazyTree(3);
    default: return nullptr;
  }
}

TTreeView* TfrxDataTreeForm::MakeLazyTree(Integer Index) {
  // A reference to the member pointer, so the assignment below stores the new tree in the form.
  // Index must be 1, 2 or 3: whatever is not 1 or 2 is taken as the classes tree.
  TTreeView*& tree = Index == 1 ? VariablesTree : Index == 2 ? FunctionsTree : ClassesTree;
  if (tree) return tree;
  tree = new TTreeView(this);
  SetupTree(tree, Index == 1 ? VariablesPn : Index == 2 ? FunctionsPn : ClassesPn);
  // SetColor_ may have been called before this tree existed; the colour it kept is applied now.
  if (FTreeColorSet) tree->SetColor(FTreeColor);
  if (Index == 1) {
    tree->OnCustomDrawItem = BoldParents;
  } else if (Index == 2) {
    tree->OnChange = [this](TObject* Sender, TTreeNode* Node) { FunctionsTreeChange(Sender, Node); };
    tree->OnCustomDrawItem = BoldParents;
  } else {
    tree->OnExpanding = [this](TObject* Sender, TTreeNode* Node, bool& Allow) { ClassesTreeExpanding(Sender, Node, Allow); };
    tree->OnCustomDrawItem = BoldTop;
  }
  return tree;
}

void TfrxDataTreeForm::CollapsedNow(TStrings* List) const {
  // Cleared first, so an empty tree gives an empty list. The entries are the texts of the nodes
  // right under the root, that is, the data sets' aliases.
  List->Clear();
  TTreeNode* root = DataTree->Items()->GetFirstNode();
  if (!root) return;
  for (TTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling())
    if (!n->Expanded()) List->Add(n->Text());
}

void TfrxDataTreeForm::UpdateItems() {
  FillDataTree();
  // A report's variables may be thousands: their tree waits until its tab is shown.
  if (GetActivePage() == 1) FillVariablesTree();
  else FVariablesStale = true;
  // From now on a refill takes the collapsed state from the tree itself and no longer from the
  // shared list. It must follow FillDataTree, which reads the flag.
  FFirstTime = false;
}

void TfrxDataTreeForm::FillDataTree() {
  TStringList dataSets, fields, collapsed;
  // Sorting is switched on before anything is added, so the lists keep themselves in order as they
  // fill.
  dataSets.SetSorted(SortCB->Checked());
  fields.SetSorted(SortCB->Checked());
  if (FReport) {
    TStringList list;
    FReport->GetDataSetList(&list);
    // The data set travels with its name as the entry's object, so sorting cannot separate the
    // two.
    for (Integer i = 0; i < list.Count(); ++i) dataSets.AddObject(list.Strings(i), list.Objects(i));
  }
  // The state must be taken before the tree is cleared below, because the nodes are where it is
  // kept. A data set not in this list, such as a new one, is opened.
  if (FFirstTime) collapsed.Assign(frxCollapsedDataSets());
  else CollapsedNow(&collapsed);

  TTreeNodes* items = DataTree->Items();
  FUpdating = true;
  items->BeginUpdate();
  items->Clear();
  // With nothing to show, the text panel appears and the tree stays empty; this early exit has to
  // end the update and reset FUpdating itself.
  if (dataSets.Count() == 0) {
    NoDataL->SetCaption(Res(u"dtNoData") + u"\r\n\r\n" + Res(u"dtNoData1"));
    NoDataPn->SetVisible(true);
    items->EndUpdate();
    FUpdating = false;
    return;
  }
  NoDataPn->SetVisible(false);
  TTreeNode* root = items->AddChild(nullptr, Res(u"dtData"));
  SetImage(root, frxDataTreeDataRootImage);
  for (Integer i = 0; i < dataSets.Count(); ++i) {
    auto* ds = ObjectAs<TfrxDataSet>(dataSets.Objects(i));
    if (!ds) continue;
    // A field list that fails half way keeps the fields read before the failure.
    fields.Clear();
    try {
      ds->GetFieldList(&fields);
    } catch (const std::exception&) {
    }
    // The node shows the alias and carries the data set, as its field nodes do; GetFieldName and
    // UpdateSelection read it from there.
    TTreeNode* dsNode = items->AddChildObject(root, FReport->GetAlias(ds), ds);
    SetImage(dsNode, frxDataTreeDataSetImage);
    for (Integer j = 0; j < fields.Count(); ++j) SetImage(items->AddChildObject(dsNode, fields.Strings(j), ds), frxDataTreeFieldImage);
  }
  // Opened after the children are in place, since a node without children cannot be expanded.
  root->SetExpanded(true);
  for (TTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling())
    if (!HasEntry(&collapsed, n->Text())) n->SetExpanded(true);
  items->EndUpdate();
  FUpdating = false;
}

void TfrxDataTreeForm::FillVariablesTree() {
  TTreeNodes* items = MakeLazyTree(1)->Items();
  FUpdating = true;
  items->BeginUpdate();
  items->Clear();
  TTreeNode* root = items->AddChild(nullptr, Res(u"dtVar"));
  SetImage(root, frxDataTreeFolderImage);
  if (FReport) {
    TStringList categories, variables;
    FReport->Variables()->GetCategoriesList(&categories);
    auto addVariables = [&](TTreeNode* Parent, const String& Category) {
      FReport->Variables()->GetVariablesList(Category, &variables);
      for (Integer j = 0; j < variables.Count(); ++j)
        SetImage(items->AddChild(Parent, variables.Strings(j)), frxDataTreeVariableImage);
    };
    for (Integer i = 0; i < categories.Count(); ++i) {
      String name = categories.Strings(i);
      // The list may hand the names with the blank that marks a category entry.
      if (!name.empty() && name[0] == u' ') name.erase(0, 1);
      TTreeNode* cat = items->AddChild(root, name);
      SetImage(cat, frxDataTreeFolderImage);
      addVariables(cat, name);
    }
    // Without categories the variables hang directly under the root, asked for with an empty
    // category name.
    if (categories.Count() == 0) addVariables(root, String());
  }
  // The system variables are added even when there is no report.
  TTreeNode* sys = items->AddChild(root, Res(u"dtSysVar"));
  SetImage(sys, frxDataTreeFolderImage);
  for (const char16_t* v : kSystemVariables) SetImage(items->AddChild(sys, v), frxDataTreeVariableImage);
  VariablesTree->FullExpand();
  items->EndUpdate();
  // Expanding everything can leave the view scrolled down, so the root is brought back to the top.
  VariablesTree->SetTopItem(root);
  FUpdating = false;
  FVariablesStale = false;
}

void TfrxDataTreeForm::BuildScope() {
  // The scope is read once. Tree nodes keep pointers to these items, so replacing them later would
  // leave the built trees pointing at freed memory.
  if (!FReport || FXML->Root()->Count() > 0) return;
  TfsScript* script = FReport->Script();
  if (!script) return;
  // Runs before BuildScopeXML so that what it adds to the script can appear in the XML.
  script->AddRTTI();
  BuildScopeXML(script, FXML->Root());
}

void TfrxDataTreeForm::AddFunctions(TfsXMLItem* Item, TTreeNode* Parent) {
  TTreeNodes* items = MakeLazyTree(2)->Items();
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfsXMLItem* xi = Item->Items(i);
    String text = xi->Prop(u"text");
    // A hidden item is skipped together with everything below it.
    if (SameText(text, u"hidden")) continue;
    if (xi->Count() > 0) {
      // A folder's text is a resource key, and the node gets no data, which is how
      // FunctionsTreeChange tells it from a function.
      TTreeNode* node = items->AddChild(Parent, Res(text));
      SetImage(node, frxDataTreeFolderImage);
      AddFunctions(xi, node);
    } else {
      // Drops the first word: "function Pos(a, b): Integer" is shown as "Pos(a, b): Integer". A
      // text without a blank gives an empty node text. The XML item goes along so that the hint
      // panel can show the full text.
      size_t blank = text.find(u' ');
      TTreeNode* node = items->AddChildObject(Parent, blank == String::npos ? String() : text.substr(blank + 1), xi);
      SetImage(node, frxDataTreeFunctionImage);
    }
  }
}

void TfrxDataTreeForm::FillFunctionsTree() {
  MakeLazyTree(2);
  TTreeNodes* items = FunctionsTree->Items();
  // While this is set, FunctionsTreeChange ignores selection changes caused by clearing and
  // filling the tree.
  FUpdating = true;
  items->BeginUpdate();
  items->Clear();
  TTreeNode* top = items->AddChild(nullptr, Res(u"dtFunc"));
  SetImage(top, frxDataTreeFolderImage);
  AddFunctions(FXML->Root()->FindItem(u"Functions"), top);
  FunctionsTree->FullExpand();
  items->EndUpdate();
  FunctionsTree->SetTopItem(top);
  FUpdating = false;
  FFunctionsBuilt = true;
}

void TfrxDataTreeForm::FillClassesTree() {
  MakeLazyTree(3);
  TTreeNodes* items = ClassesTree->Items();
  FUpdating = true;
  items->BeginUpdate();
  items->Clear();
  TTreeNode* top = items->AddChild(nullptr, GetResourceTable()->GetTextById(2106));
  SetImage(top, frxDataTreeFolderImage);
  TfsXMLItem* classes = FXML->Root()->FindItem(u"Classes");
  for (Integer i = 0; i < classes->Count(); ++i) {
    TfsXMLItem* xi = classes->Items(i);
    TTreeNode* node = items->AddChildObject(top, xi->Prop(u"text"), xi);
    SetImage(node, frxDataTreeClassImage);
    SetImage(items->AddChild(node, u"more..."), frxDataTreeClassImage);
  }
  top->SetExpanded(true);
  items->EndUpdate();
  FUpdating = false;
  FClassesBuilt = true;
}

void TfrxDataTreeForm::ClassesTreeExpanding(TObject*, TTreeNode* Node, bool&) {
  // Class nodes are at level 1, and their data is present until the members have been read; a
  // second expansion stops here.
  if (Node->Level() != 1 || !Node->Data() || !FReport) return;
  auto* xi = static_cast<TfsXMLItem*>(Node->Data());
  Node->SetData(nullptr);
  String text = xi->Prop(u"text");
  // The class name is the part before " = ", so "A = B" is looked up as "A"; a text without it is
  // used whole.
  size_t eq = text.find(u" = ");
  TfsClassVariable* cls = FReport->Script()->FindClass(eq == String::npos ? text : text.substr(0, eq));
  // Lives for this call only. The nodes below copy the text and keep no pointer into it. If the
  // class is not found, it stays empty and the node loses its child.
  TfsXMLItem members;
  if (cls) BuildMembersXML(FReport->Script(), cls->ClassRef(), &members);
  TTreeNodes* items = ClassesTree->Items();
  items->BeginUpdate();
  Node->DeleteChildren();
  for (Integer i = 0; i < members.Count(); ++i) {
    String m = members.Items(i)->Prop(u"text");
    String first = m.substr(0, m.find(u' '));
    // The first word of the member's text picks the image; anything but "property" and "event" is
    // shown as a method.
    Integer image = first == u"property" ? frxDataTreePropertyImage
                    : first == u"event"  ? frxDataTreeEventImage
                                         : frxDataTreeMethodImage;
    SetImage(items->AddChild(Node, m), image);
  }
  items->EndUpdate();
}

void TfrxDataTreeForm::FunctionsTreeChange(TObject*, TTreeNode* Node) {
  if (FUpdating) return;
  // A folder or no selection empties both labels, so the hint never describes a function that is
  // no longer selected.
  if (Node && Node->Data()) {
    auto* xi = static_cast<TfsXMLItem*>(Node->Data());
    FunctionNameL->SetCaption(xi->Prop(u"text"));
    FunctionDescL->SetCaption(Res(xi->Prop(u"description")));
  } else {
    FunctionNameL->SetCaption(String());
    FunctionDescL->SetCaption(String());
  }
  // The name wraps, so a new text may need a different height.
  FunctionNameL->AdjustBounds();
}

void TfrxDataTreeForm::ShowTab(Integer Index) {
  if (Index < 0 || Index >= FTabs->Tabs()->Count()) return;
  // Sets the tab index when the call comes from code; during a tab click the flag is already on
  // and the tab bar makes the change itself.
  if (FTabs->TabIndex() != Index && !FInTabChange) {
    FInTabChange = true;
    FTabs->SetTabIndex(Index);
    FInTabChange = false;
  }
  for (Integer i = 0; i < FTabs->Tabs()->Count(); ++i)
    if (auto* p = ObjectAs<TControl>(FTabs->Tabs()->Objects(i))) p->SetVisible(i == Index);
  // The script's scope is read for the functions and classes tabs only.
  if (Index >= 2) BuildScope();
  // Variables are refilled whenever UpdateItems has marked them stale, whereas the functions and
  // classes trees are built once.
  if (Index == 1 && FVariablesStale) FillVariablesTree();
  if (Index == 2 && !FFunctionsBuilt) FillFunctionsTree();
  if (Index == 3 && !FClassesBuilt) FillClassesTree();
}

Integer TfrxDataTreeForm::GetActivePage() const { return FTabs->TabIndex(); }

String TfrxDataTreeForm::GetFieldName() const {
  const Integer page = GetActivePage();
  TTreeView* tree = TreeOfTab(page);
  TTreeNode* node = tree ? tree->Selected() : nullptr;
  // An empty result means there is nothing to insert, which holds for any node with children.
  if (!node || node->Count() > 0) return String();
  const String text = node->Text();
  switch (page) {
    case 0: {
      // A field: a node under a dataset node.
      if (!node->Parent() || !node->Parent()->Parent() || !FReport) return String();
      auto* ds = static_cast<TfrxDataSet*>(node->Data());
      if (!ds) return String();
      // The field Total of a data set with the alias Orders gives <Orders."Total">.
      return u"<" + FReport->GetAlias(ds) + u".\"" + text + u"\">";
    }
    case 1: return u"<" + text + u">";
    case 2: {
      size_t paren = text.find(u'(');
      if (paren != String::npos) {
        // Builds an empty call with one separator fewer than parameters. "Copy(s: String; i, n:
        // Integer): String" has one semicolon and one comma, so n becomes 3 and the result is
        // "Copy(,,)"; a text without separators gives a plain pair of brackets.
        Integer n = 1;
        for (char16_t c : text)
          if (c == u',' || c == u';') ++n;
        return text.substr(0, paren + 1) + String(static_cast<size_t>(n - 1), u',') + u")";
      }
      size_t colon = text.find(u':');
      // Without brackets the name is what stands before the colon: "Pi: Extended" gives "Pi", and
      // a text without a colon gives nothing.
      return colon == String::npos ? String() : text.substr(0, colon);
    }
    default: return String();
  }
}

void TfrxDataTreeForm::UpdateSelection() {
  if (GetActivePage() != 0) return;
  // The old selection is dropped first, so the tree shows none unless exactly one object is
  // selected and it is a data set listed here.
  DataTree->SetSelected(nullptr);
  TfrxCustomDesigner* d = FReport ? FReport->Designer() : nullptr;
  if (!d || d->SelectedObjects()->Count() != 1) return;
  auto* ds = ObjectAs<TfrxDataSet>(static_cast<TObject*>(d->SelectedObjects()->Items(0)));
  if (!ds) return;
  // Field nodes carry the same data set pointer, but the walk meets a data set's node before its
  // fields, so the first hit is the right one.
  for (TTreeNode* n = DataTree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Data() == ds) {
      DataTree->SetSelected(n);
      return;
    }
}

TPoint TfrxDataTreeForm::GetLastPosition() const {
  // X is the page and Y the index of the topmost visible node, counted over the whole tree; Y
  // stays 0 for an empty tree.
  TPoint p = Point(GetActivePage(), 0);
  TTreeView* tree = TreeOfTab(p.X);
  if (tree && tree->Items()->GetFirstNode())
    if (TTreeNode* top = tree->TopItem()) p.Y = top->AbsoluteIndex();
  return p;
}

void TfrxDataTreeForm::SetLastPosition(const TPoint& P) {
  // The tab comes first because showing it may fill the tree, and the index in P.Y needs nodes to
  // count.
  ShowTab(P.X);
  TTreeView* tree = TreeOfTab(P.X);
  if (!tree || !tree->Items()->GetFirstNode() || P.Y < 0) return;
  Integer i = 0;
  // Counts nodes in the same order as AbsoluteIndex. If the tree has become shorter than P.Y, the
  // loop runs out and the view stays where it is.
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == P.Y) {
      tree->SetTopItem(n);
      return;
    }
}

// Moves the tab bar and panels but does not lay them out; UpdateSize does, measuring whatever
// parent the tab bar then has.
void TfrxDataTreeForm::SetControlsParent(TWinControl* AParent) {
  FTabs->SetParent(AParent);
  DataPn->SetParent(AParent);
  VariablesPn->SetParent(AParent);
  FunctionsPn->SetParent(AParent);
  ClassesPn->SetParent(AParent);
}

void TfrxDataTreeForm::UpdateSize() {
  TWinControl* parent = FTabs ? FTabs->Parent() : nullptr;
  if (!parent) return;
  const TRect r = parent->ClientRect();
  const Integer w = r.Right - r.Left, h = r.Bottom - r.Top;
  const Integer tabHeight = Screen && Screen->PixelsPerInch() > 96 ? 26 : 22;
  FTabs->SetBounds(0, 0, w, tabHeight);
  // The panels start one pixel above the tab bar's lower edge: with a bar of 22 they begin at 21,
  // and a client height of 400 leaves them 379.
  const Integer top = FTabs->Top() + FTabs->Height() - 1;
  for (TPanel* p : {DataPn, VariablesPn, FunctionsPn, ClassesPn}) p->SetBounds(0, top, w, std::max(0, h - top));
  NoDataPn->SetBounds(10, 20, std::max(0, DataPn->Width() - 20), 140);
  CBPanel->SetWidth(DataPn->Width());
  for (TCheckBox* c : {InsFieldCB, InsCaptionCB, SortCB}) c->SetWidth(DataPn->Width());
  // The new width can change how the function name wraps, and with it the label's height.
  FunctionNameL->AdjustBounds();
}

void TfrxDataTreeForm::SetColor_(TColor AColor) {
  // Kept for the trees not made yet; MakeLazyTree applies it to them.
  FTreeColor = AColor;
  FTreeColorSet = true;
  for (TTreeView* t : {DataTree, VariablesTree, FunctionsTree, ClassesTree})
    if (t) t->SetColor(AColor);
}

// Rebuilds the data tree, because the order is decided while the lists are filled; data sets that
// were collapsed stay so.
void TfrxDataTreeForm::SortCBClick(TObject*) { FillDataTree(); }
