// Link labels, tree and list view display options, label editing, menu breaks and splitters.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

struct DetailsFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  std::unique_ptr<TForm> Form;
  void SetUp() override {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
};

TEST_F(DetailsFixture, LinkLabelParsesItsLinksAndKeepsTheRestPlain) {
  struct Case {
    const char* caption;
    std::vector<String> links;
  };
  const Case cases[] = {
      {"Designed By <a href=\"https://example.org/\">Product 1.0</a>", {u"https://example.org/"}},
      {"<A HREF='x'>one</A> & <a id=\"two\">second</a>, <a>third</a>", {u"x", u"two", u"third"}},
      {"no links, a < b > c", {}},
      {"unfinished <a href=\"u\"", {}},
      {"unclosed <a href=\"u\">rest of text", {u"u"}},
      {"", {}},
  };
  auto* l = new TLinkLabel(Form.get());
  l->SetParent(Form.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    l->SetCaption(Utf8ToString(c.caption));
    EXPECT_EQ(l->Caption(), Utf8ToString(c.caption));
    ASSERT_EQ(l->LinkCount(), static_cast<Integer>(c.links.size()));
    for (std::size_t i = 0; i < c.links.size(); ++i) EXPECT_EQ(l->Links(static_cast<Integer>(i)), c.links[i]);
  }
  EXPECT_THROW(l->Links(5), EListError);
}

TEST_F(DetailsFixture, ClickingTheLinkFiresOnLinkClickAndPlainTextDoesNot) {
  auto* l = new TLinkLabel(Form.get());
  l->SetParent(Form.get());
  l->SetBounds(10, 10, 300, 20);
  l->SetCaption(u"<a href=\"https://example.org/\">Product</a>                    plain text");
  std::vector<std::pair<String, TSysLinkType>> clicks;
  l->OnLinkClick = [&](TObject* Sender, const String& Link, TSysLinkType Type) {
    EXPECT_EQ(Sender, l);
    clicks.emplace_back(Link, Type);
  };
  Form->Show();
  ProcessPendingEvents();
  SimulateClick(l, 290, 10);  // on the plain text
  EXPECT_TRUE(clicks.empty());
  SimulateClick(l, 6, 10);  // on the link
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, u"https://example.org/");
  EXPECT_EQ(clicks[0].second, sltURL);
  // An id link reports its id; a handler that changes the caption is safe.
  l->SetCaption(u"<a id=\"about\">About</a>");
  l->OnLinkClick = [&](TObject*, const String& Link, TSysLinkType Type) {
    clicks.emplace_back(Link, Type);
    l->SetCaption(u"done");
  };
  SimulateClick(l, 6, 10);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].first, u"about");
  EXPECT_EQ(clicks[1].second, sltID);
  EXPECT_EQ(l->LinkCount(), 0);
}

// Pixels of a grabbed control.
struct TShot {
  TBitmap Bmp;
  TColor Background = clNone;
  explicit TShot(TControl* C) {
    GrabControl(C, &Bmp);
    Background = At(Bmp.Width() / 2, Bmp.Height() - 4);  // the empty area below the items
  }
  TColor At(Integer X, Integer Y) { return Bmp.Canvas()->Pixel(X, Y); }
  bool Marked(Integer X, Integer Y) { return At(X, Y) != Background; }
  // Pixels other than the background in [X1, X2) x [Y1, Y2).
  Integer Ink(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Integer n = 0;
    for (Integer y = Y1; y < Y2; ++y)
      for (Integer x = X1; x < X2; ++x) n += Marked(x, y);
    return n;
  }
};

struct TreeFixture : DetailsFixture {
  TTreeView* Tree = nullptr;
  TTreeNode *A = nullptr, *B = nullptr, *C = nullptr;
  void SetUp() override {
    DetailsFixture::SetUp();
    Tree = new TTreeView(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetBounds(10, 10, 200, 200);
    A = Tree->Items()->Add(nullptr, u"Alpha");
    B = Tree->Items()->AddChild(A, u"Beta");
    C = Tree->Items()->AddChild(A, u"Gamma");
    A->Expand(false);
    Form->Show();
    ProcessPendingEvents();
  }
  // Fills Images with one 16 x 16 picture of each colour and gives it to the tree, drawn
  // without lines.
  void UseSolidImages(TImageList& Images, std::initializer_list<TColor> Colors) {
    Images.SetWidth(16);
    Images.SetHeight(16);
    for (TColor c : Colors) {
      TBitmap b;
      b.SetSize(16, 16);
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect(Rect(0, 0, 16, 16));
      Images.Add(&b, nullptr);
    }
    Tree->SetImages(&Images);
    Tree->SetShowLines(false);
  }
  // Ink in the branch area (left of the label) of a node's row.
  Integer BranchInk(TShot& Shot, TTreeNode* Node) {
    TRect r = Node->DisplayRect(false);
    return Shot.Ink(2, r.Top, r.Left - 1, r.Bottom);
  }
};

TEST_F(TreeFixture, ShowLinesAndShowButtonsDecideWhatTheBranchAreaShows) {
  struct Case {
    bool lines, buttons;
    bool parentRowInked, leafRowInked;
  };
  const Case cases[] = {
      {true, true, true, true},
      {false, true, true, false},  // a button on the parent only
      {true, false, true, true},   // lines on both
      {false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lines " << c.lines << ", buttons " << c.buttons);
    Tree->SetShowLines(c.lines);
    Tree->SetShowButtons(c.buttons);
    EXPECT_EQ(Tree->ShowLines(), c.lines);
    EXPECT_EQ(Tree->ShowButtons(), c.buttons);
    TShot shot(Tree);
    EXPECT_EQ(BranchInk(shot, A) > 0, c.parentRowInked);
    EXPECT_EQ(BranchInk(shot, B) > 0, c.leafRowInked);
  }
}

TEST_F(TreeFixture, RowSelectAndHideSelectionDecideWhereTheSelectionShows) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(220, 10, 100, 21);
  Tree->SetShowLines(false);
  Tree->SetSelected(B);
  struct Case {
    bool rowSelect, hideSelection, focused;
    bool label, rowEnd, branch;
  };
  const Case cases[] = {
      {false, true, true, true, false, false},   // behind the label only
      {true, true, true, true, true, true},      // the whole row
      {false, true, false, false, false, false}, // hidden without the focus
      {true, true, false, false, false, false},
      {false, false, false, true, false, false}, // kept without the focus
      {true, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row select " << c.rowSelect << ", hide selection " << c.hideSelection
                                    << ", focused " << c.focused);
    Tree->SetRowSelect(c.rowSelect);
    Tree->SetHideSelection(c.hideSelection);
    if (c.focused) Tree->SetFocus();
    else other->SetFocus();
    ProcessPendingEvents();
    ASSERT_EQ(Tree->Focused(), c.focused);
    ASSERT_EQ(Tree->Selected(), B);
    TShot shot(Tree);
    TRect r = B->DisplayRect(false);
    EXPECT_EQ(shot.Marked(r.Left + 2, r.Top + 1), c.label);
    EXPECT_EQ(shot.Marked(Tree->Width() - 8, r.Top + 1), c.rowEnd);
    EXPECT_EQ(shot.Marked(r.Left - 3, r.Top + 1), c.branch);
  }
}

// Roots added between BeginUpdate and EndUpdate are built off the widget and handed to it
// later: the view must end up with every node in the node lists' order, and whatever needs
// the view during the update (expanding, selecting, hit tests) must already see them.
TEST_F(TreeFixture, NodesAddedInAnUpdateReachTheViewInTheirOrder) {
  TTreeNodes* items = Tree->Items();
  items->BeginUpdate();
  items->BeginUpdate();  // nested: only the outer end hands the nodes over
  TTreeNode* zeta = items->Add(nullptr, u"Zeta");
  for (int i = 0; i < 3; ++i) items->AddChild(zeta, u"Zeta " + IntToStr(i));
  TTreeNode* first = items->AddFirst(A, u"First");
  TTreeNode* beforeAlpha = items->Insert(A, u"Before alpha");
  items->AddChildFirst(beforeAlpha, u"Inner");
  items->EndUpdate();
  // Selecting a node added in the update, and expanding one, work at once.
  std::vector<String> changes;
  Tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : u"-"); };
  Tree->SetSelected(zeta->Item(1));
  EXPECT_EQ(Tree->Selected(), zeta->Item(1));
  EXPECT_EQ(changes, (std::vector<String>{u"Zeta 1"}));
  beforeAlpha->SetExpanded(true);
  EXPECT_TRUE(beforeAlpha->Expanded());
  // More roots after the view was needed, one of them before those in the view already.
  TTreeNode* last = items->Add(nullptr, u"Last");
  TTreeNode* second = items->Insert(beforeAlpha, u"Second");
  TTreeNode* gone = items->Add(nullptr, u"Gone");
  items->AddChild(gone, u"Gone child");
  gone->Delete();
  items->EndUpdate();
  Tree->FullExpand();
  ProcessPendingEvents();
  const std::vector<String> expected{u"First", u"Second", u"Before alpha", u"Inner", u"Alpha", u"Beta",
                                     u"Gamma", u"Zeta",  u"Zeta 0",       u"Zeta 1", u"Zeta 2", u"Last"};
  ASSERT_EQ(items->Count(), static_cast<Integer>(expected.size()));
  Integer previousTop = -1;
  for (Integer i = 0; i < items->Count(); ++i) {
    TTreeNode* n = items->Item(i);
    SCOPED_TRACE(StringToUtf8(n->Text()));
    EXPECT_EQ(n->Text(), expected[static_cast<std::size_t>(i)]);
    const TRect r = n->DisplayRect(false);
    EXPECT_GT(r.Top, previousTop);  // the rows follow the node order
    previousTop = r.Top;
    if (r.Bottom < Tree->ClientHeight()) EXPECT_EQ(Tree->GetNodeAt(r.Left + 2, r.Top + 2), n);
  }
  EXPECT_EQ(items->GetFirstNode(), first);
  EXPECT_EQ(first->GetNextSibling(), second);
  EXPECT_EQ(last->GetPrevSibling(), zeta);
  EXPECT_EQ(Tree->Selected(), zeta->Item(1));
  // Clearing in an update drops nodes still off the widget with those in it; so does a tree
  // destroyed in the middle of an update (the leak checker watches both).
  items->BeginUpdate();
  items->Add(nullptr, u"Pending");
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_EQ(Tree->Selected(), nullptr);
  TTreeNode* again = items->Add(nullptr, u"Again");
  items->EndUpdate();
  EXPECT_EQ(Tree->GetNodeAt(again->DisplayRect(false).Left + 2, again->DisplayRect(false).Top + 2), again);
  items->BeginUpdate();
  items->AddChild(items->Add(nullptr, u"Left pending"), u"Child");
  delete Tree;
  Tree = nullptr;
}

// Clearing and refilling a wide tree: siblings by the thousand under one parent and at the
// root.
TEST_F(TreeFixture, WideTreesClearAndRefill) {
  TTreeNodes* items = Tree->Items();
  for (int round = 0; round < 2; ++round) {
    items->BeginUpdate();
    items->Clear();
    TTreeNode* parent = items->Add(nullptr, u"Parent");
    for (int i = 0; i < 20000; ++i) items->AddChild(parent, IntToStr(i));
    for (int i = 0; i < 2000; ++i) items->Add(nullptr, u"Root " + IntToStr(i));
    items->EndUpdate();
    Tree->FullExpand();
    ASSERT_EQ(parent->Count(), 20000);
    EXPECT_EQ(parent->Item(19999)->Text(), u"19999");
    EXPECT_EQ(items->RootCount(), 2001);
    EXPECT_TRUE(parent->Expanded());
  }
  items->Clear();
  EXPECT_EQ(items->RootCount(), 0);
}

// A run of children added in one call: under a node in the view, under a root still off the
// view in an update, and at the root level with and without an update; on a sorted tree too.
// Each node has its text, data and image (drawn), and the view's rows follow the node lists.
TEST_F(TreeFixture, AddChildrenObjectAppendsARunOfNodesWithDataAndImage) {
  TImageList images(nullptr);
  UseSolidImages(images, {clRed});
  int data = 0;
  struct Case {
    const char* name;
    bool update, underRoot, sorted;
  };
  const Case cases[] = {
      {"under a node in the view", false, false, false},
      {"under a root added in an update", true, false, false},
      {"at the root level", false, true, false},
      {"at the root level in an update", true, true, false},
      {"sorted", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeNodes* items = Tree->Items();
    items->Clear();
    Tree->SetSortType(c.sorted ? stText : stNone);
    std::vector<String> changes;
    Tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : u"-"); };
    if (c.update) items->BeginUpdate();
    TTreeNode* parent = c.underRoot ? nullptr : items->Add(nullptr, u"Parent");
    TTreeNode* before = items->AddChild(parent, u"Existing");
    EXPECT_EQ(items->AddChildrenObject(parent, {}, &data, 0), nullptr);
    TTreeNode* first = items->AddChildrenObject(parent, {u"Charlie", u"Alpha", u"Bravo"}, &data, 0);
    if (c.update) items->EndUpdate();
    Tree->FullExpand();
    ProcessPendingEvents();
    EXPECT_TRUE(changes.empty());
    std::vector<String> expected = c.sorted ? std::vector<String>{u"Alpha", u"Bravo", u"Charlie", u"Existing"}
                                            : std::vector<String>{u"Existing", u"Charlie", u"Alpha", u"Bravo"};
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), u"Charlie");
    std::vector<String> texts;
    Integer previousTop = parent ? parent->DisplayRect(false).Top : -1;
    TTreeNode* n = parent ? parent->GetFirstChild() : items->GetFirstNode();
    for (; n; n = n->GetNextSibling()) {
      SCOPED_TRACE(StringToUtf8(n->Text()));
      texts.push_back(n->Text());
      EXPECT_EQ(n->Parent(), parent);
      const TRect r = n->DisplayRect(false);
      EXPECT_GT(r.Top, previousTop);
      previousTop = r.Top;
      EXPECT_EQ(Tree->GetNodeAt(r.Left + 2, r.Top + 2), n);
      if (n == before) {
        EXPECT_EQ(n->ImageIndex(), -1);
        continue;
      }
      EXPECT_EQ(n->Data(), &data);
      EXPECT_EQ(n->ImageIndex(), 0);
      EXPECT_EQ(n->SelectedIndex(), 0);
      EXPECT_EQ(n->StateIndex(), 0);
      // The image is drawn at the start of the row, before the label.
      TShot shot(Tree);
      Integer reds = 0;
      for (Integer x = r.Left; x < r.Left + 24; ++x) reds += shot.At(x, (r.Top + r.Bottom) / 2) == clRed;
      EXPECT_GT(reds, 8);
    }
    EXPECT_EQ(texts, expected);
    // A node of the run is selected, renamed and deleted as any other.
    Tree->SetSelected(first);
    EXPECT_EQ(Tree->Selected(), first);
    EXPECT_EQ(changes, (std::vector<String>{u"Charlie"}));
    first->Delete();
    EXPECT_EQ(parent ? parent->Count() : items->RootCount(), 3);
    Tree->OnChange = nullptr;
  }
  Tree->SetSortType(stNone);
  Tree->Items()->Clear();
  Tree->SetImages(nullptr);
}

// OnChanging runs before the selection moves: Selected is still the node being left (what a
// handler stores for it must not land on the node being entered), by the keys and by the
// program; a refused change keeps the selection where it was.
TEST_F(TreeFixture, OnChangingSeesTheNodeBeingLeft) {
  std::vector<String> seen;
  bool allow = true;
  Tree->OnChanging = [&](TObject*, TTreeNode* n, bool& a) {
    TTreeNode* from = Tree->Selected();
    seen.push_back((from ? from->Text() : String(u"-")) + u">" + (n ? n->Text() : String(u"-")));
    a = allow;
  };
  Tree->SetSelected(A);
  Tree->SetFocus();
  SimulateKey(Tree, VK_DOWN);
  EXPECT_EQ(Tree->Selected(), B);
  Tree->SetSelected(C);
  allow = false;
  SimulateKey(Tree, VK_UP);
  EXPECT_EQ(Tree->Selected(), C);
  EXPECT_EQ(seen, (std::vector<String>{u"Alpha>Beta", u"Beta>Gamma", u"Gamma>Beta"}));
  Tree->OnChanging = nullptr;
}

// Selecting the node that is current and the only one selected, or scrolling to the node
// at the top, changes nothing; anything else still selects and scrolls: a node unselected
// with Ctrl and a click, a node lower in the view or under a collapsed parent.
TEST_F(TreeFixture, SelectingAndScrollingToANodeAgainShowsItAsFromAnyOtherState) {
  Tree->SetShowLines(false);
  Tree->SetRowSelect(true);
  Tree->SetHideSelection(false);
  auto changes = std::make_shared<Integer>(0);
  Tree->OnChange = [changes](TObject*, TTreeNode*) { ++*changes; };
  Tree->SetSelected(B);
  ASSERT_EQ(*changes, 1);
  Tree->SetSelected(B);
  EXPECT_EQ(*changes, 1) << "no change, no event";
  const TRect r = B->DisplayRect(false);
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(220, 10, 100, 21);
  // The selection as drawn, the focus elsewhere (no focus frame on the current node).
  auto marked = [&] {
    other->SetFocus();
    ProcessPendingEvents();
    TShot shot(Tree);
    return shot.Marked(Tree->Width() - 8, r.Top + 1);
  };
  ASSERT_TRUE(marked());
  Tree->SetFocus();
  SimulateKey(Tree, VK_SPACE, TShiftState{ssCtrl});
  ProcessPendingEvents();
  ASSERT_EQ(Tree->Selected(), B) << "still the current node";
  ASSERT_FALSE(marked()) << "but no longer selected";
  Tree->SetSelected(B);
  EXPECT_TRUE(marked());

  std::vector<TTreeNode*> kids;
  for (Integer i = 0; i < 40; ++i) kids.push_back(Tree->Items()->AddChild(C, u"Kid" + IntToStr(i)));
  C->Expand(false);
  ProcessPendingEvents();
  struct Case {
    const char* what;
    std::function<void()> before;
    TTreeNode* node;
  };
  const Case cases[] = {
      {"from the top of the tree", [] {}, kids[20]},
      {"at the top already", [] {}, kids[20]},
      {"another node at the top, this one lower in the view",
       [&] {
         Tree->SetTopItem(kids[17]);
         ASSERT_EQ(Tree->TopItem(), kids[17]);
       },
       kids[20]},
      {"under a collapsed parent",
       [&] {
         Tree->SetTopItem(A);
         C->Collapse(false);
       },
       kids[25]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    Tree->SetTopItem(c.node);
    ProcessPendingEvents();
    EXPECT_TRUE(C->Expanded());
    EXPECT_EQ(Tree->TopItem(), c.node);
  }
}

// A node's label and picture as drawn follow the node through every change: a label set
// later, a label renamed in place (and one the rename handler turns back), a picture of its
// own replacing the one its run was added with.
TEST_F(TreeFixture, LabelsAndPicturesFollowTheirNodes) {
  TImageList images(nullptr);
  UseSolidImages(images, {clRed, clBlue});
  TTreeNode* wide = Tree->Items()->AddChildrenObject(C, {u"WWWWWWWW", String()}, nullptr, 0);
  TTreeNode* blank = wide->GetNextSibling();
  Tree->FullExpand();
  ProcessPendingEvents();
  auto labelInk = [&](TTreeNode* n) {
    TShot shot(Tree);
    const TRect r = n->DisplayRect(false);
    return shot.Ink(r.Left + 24, r.Top + 2, std::min<Integer>(r.Right, r.Left + 100), r.Bottom - 2);
  };
  auto pictureIs = [&](TTreeNode* n, TColor c) {
    TShot shot(Tree);
    const TRect r = n->DisplayRect(false);
    Integer hits = 0;
    for (Integer x = r.Left; x < r.Left + 24; ++x) hits += shot.At(x, (r.Top + r.Bottom) / 2) == c;
    return hits > 8;
  };
  EXPECT_GT(labelInk(wide), 20);
  EXPECT_EQ(labelInk(blank), 0);
  EXPECT_TRUE(pictureIs(blank, clRed));

  blank->SetText(u"WWWWWWWW");
  ProcessPendingEvents();
  EXPECT_GT(labelInk(blank), 20);
  wide->SetImageIndex(1);
  ProcessPendingEvents();
  EXPECT_TRUE(pictureIs(wide, clBlue));
  EXPECT_FALSE(pictureIs(wide, clRed));
  EXPECT_TRUE(pictureIs(blank, clRed));

  std::vector<String> edits;
  Tree->OnEdited = [&](TObject*, TTreeNode* n, String& S) {
    edits.push_back(n->Text() + u">" + S);
    if (S == u"Refused") S = n->Text();
  };
  ASSERT_TRUE(blank->EditText());
  SimulateInPlaceEdit(u"i");
  EXPECT_EQ(blank->Text(), u"i");
  EXPECT_LT(labelInk(blank), 20);
  ASSERT_TRUE(blank->EditText());
  SimulateInPlaceEdit(u"Refused");
  EXPECT_EQ(blank->Text(), u"i");
  EXPECT_LT(labelInk(blank), 20);
  EXPECT_EQ(edits, (std::vector<String>{u"WWWWWWWW>i", u"i>Refused"}));
  Tree->OnEdited = nullptr;
  Tree->SetImages(nullptr);
}

// A plain panel paints straight onto its widget; once its canvas is used outside a paint, the
// canvas holds what the panel shows, and what the caller set on the canvas before is kept.
TEST_F(DetailsFixture, PanelCanvasOutsideAPaintHoldsWhatThePanelShows) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 10, 120, 80);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clYellow);
  auto* child = new TPanel(Form.get());
  child->SetParent(panel);
  child->SetBounds(60, 40, 40, 30);
  child->SetBevelOuter(bvNone);
  child->SetColor(clBlue);
  Form->Show();
  ProcessPendingEvents();
  {
    TShot shot(panel);
    EXPECT_EQ(shot.At(5, 5), clYellow);
    EXPECT_EQ(shot.At(70, 50), clBlue);
  }
  TCanvas* canvas = panel->Canvas();
  canvas->Brush()->SetColor(clLime);
  canvas->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(canvas->Pixel(5, 5), clLime);
  EXPECT_EQ(canvas->Pixel(30, 30), clYellow);
  EXPECT_EQ(canvas->Brush()->Color(), clLime);
  // The panel keeps painting right from its buffer.
  panel->SetColor(clRed);
  ProcessPendingEvents();
  TShot shot(panel);
  EXPECT_EQ(shot.At(30, 30), clRed);
  EXPECT_EQ(shot.At(70, 50), clBlue);
}

TEST_F(DetailsFixture, ListViewLabelEditingGoesThroughOnEditingAndOnEdited) {
  for (TViewStyle style : {vsReport, vsIcon}) {
    SCOPED_TRACE(style == vsReport ? "report" : "icons");
    auto* lv = new TListView(Form.get());
    lv->SetParent(Form.get());
    lv->SetBounds(10, 10, 300, 200);
    lv->SetViewStyle(style);
    lv->Columns()->Add()->SetCaption(u"Name");
    lv->Columns()->Add()->SetCaption(u"Size");
    for (const char16_t* name : {u"a.txt", u"b.txt", u"locked.txt"}) {
      TListItem* it = lv->Items()->Add();
      it->SetCaption(name);
      it->SubItems()->Add(u"10");
    }
    std::vector<String> edited;
    lv->OnEditing = [&](TObject*, TListItem* Item, bool& Allow) { Allow = Item->Caption() != u"locked.txt"; };
    lv->OnEdited = [&](TObject* Sender, TListItem* Item, String& S) {
      EXPECT_EQ(Sender, lv);
      edited.push_back(Item->Caption() + u">" + S);
      if (S.empty()) S = Item->Caption();  // an empty name is refused
      else if (S == u"upper") S = u"UPPER";  // the handler changes the text
    };
    Form->Show();
    lv->SetFocus();
    TListItem* a = lv->Items()->Item(0);
    // Edited text becomes the caption (as the handler leaves or changes it).
    ASSERT_TRUE(a->EditCaption());
    EXPECT_TRUE(lv->IsEditing());
    SimulateInPlaceEdit(u"renamed.txt");
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(a->Caption(), u"renamed.txt");
    ASSERT_TRUE(a->EditCaption());
    SimulateInPlaceEdit(u"upper");
    EXPECT_EQ(a->Caption(), u"UPPER");
    // Refused by OnEdited, cancelled with Esc: the caption stays.
    ASSERT_TRUE(a->EditCaption());
    SimulateInPlaceEdit(u"");
    EXPECT_EQ(a->Caption(), u"UPPER");
    ASSERT_TRUE(a->EditCaption());
    SimulateInPlaceEdit(u"never", false);
    EXPECT_EQ(a->Caption(), u"UPPER");
    EXPECT_EQ(edited, (std::vector<String>{u"a.txt>renamed.txt", u"renamed.txt>upper", u"UPPER>"}));
    // The sub-items are untouched; OnEditing and ReadOnly refuse editing.
    EXPECT_EQ(a->SubItems()->Strings(0), u"10");
    EXPECT_FALSE(lv->Items()->Item(2)->EditCaption());
    EXPECT_FALSE(lv->IsEditing());
    lv->SetReadOnly(true);
    EXPECT_FALSE(lv->Items()->Item(1)->EditCaption());
    EXPECT_FALSE(lv->IsEditing());
    delete lv;
  }
}

TEST_F(DetailsFixture, MenuBreakItemsStartANewGroupUnderASeparator) {
  auto* menu = new TPopupMenu(Form.get());
  auto add = [&](const char16_t* caption, TMenuBreak brk) {
    TMenuItem* it = NewItem(caption, 0, false, true, nullptr, 0, u"");
    it->SetBreak(brk);
    menu->Items()->Add(it);
    return it;
  };
  add(u"One", mbBreak);  // first: nothing to separate from
  add(u"Two", mbNone);
  add(u"Three", mbBarBreak);
  menu->Items()->Add(NewLine());
  add(u"Four", mbBreak);  // right after a line: no second separator
  TMenuItem* hidden = add(u"Hidden", mbNone);
  hidden->SetVisible(false);
  add(u"Five", mbBreak);
  menu->Popup(20, 20);
  ProcessPendingEvents();
  ASSERT_TRUE(menu->IsShowing());
  EXPECT_EQ(OpenPopupMenuEntries(),
            (std::vector<String>{u"One", u"Two", u"-", u"Three", u"-", u"Four", u"-", u"Five"}));
  menu->CloseMenu();
}

TEST_F(DetailsFixture, SplitterShowsAGuideWhileDraggingAndResizesAsItsStyleAsks) {
  struct Case {
    TResizeStyle style;
    bool guide, liveResize;
  };
  const Case cases[] = {
      {rsPattern, true, false},
      {rsLine, true, false},
      {rsNone, false, false},
      {rsUpdate, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    auto* left = new TPanel(Form.get());
    left->SetParent(Form.get());
    left->SetAlign(alLeft);
    left->SetWidth(100);
    left->SetColor(clRed);
    auto* split = new TSplitter(Form.get());
    split->SetParent(Form.get());
    split->SetLeft(100);
    split->SetAlign(alLeft);
    split->SetResizeStyle(c.style);
    auto* rest = new TPanel(Form.get());
    rest->SetParent(Form.get());
    rest->SetAlign(alClient);
    rest->SetColor(clWhite);
    Integer moved = 0;
    split->OnMoved = [&](TObject*) { ++moved; };
    Form->Show();
    ProcessPendingEvents();
    ASSERT_EQ(split->Left(), 100);
    ASSERT_EQ(split->FindControl(), left);

    SimulateMouseDown(split, mbLeft, {}, 1, 50);
    SimulateMouseMove(split, {ssLeft}, 41, 50);
    ProcessPendingEvents();
    EXPECT_EQ(split->GuideShowing(), c.guide);
    EXPECT_EQ(left->Width(), c.liveResize ? 140 : 100);
    if (c.guide) {
      // The guide inverts the white panel at the splitter's new place (all of it for a line,
      // every other pixel for the pattern); the old place shows the splitter still.
      TShot shot(Form.get());
      TColor a = shot.At(141, 60), b = shot.At(142, 60);
      EXPECT_EQ(a == clBlack || b == clBlack, true);
      EXPECT_EQ(a == clBlack && b == clBlack, c.style == rsLine);
      EXPECT_NE(shot.At(101, 60), clBlack);
      EXPECT_NE(shot.At(101, 60), clWhite);
    }
    // Far beyond the form: the splitter stays inside it.
    SimulateMouseMove(split, {ssLeft}, 1000, 50);
    SimulateMouseUp(split, mbLeft, {}, 1000, 50);
    ProcessPendingEvents();
    EXPECT_FALSE(split->GuideShowing());
    EXPECT_EQ(left->Width(), Form->ClientWidth() - split->Width());
    EXPECT_EQ(moved, 1);
    // Back below MinSize: the control keeps MinSize.
    split->SetMinSize(20);
    SimulateMouseDown(split, mbLeft, {}, 1, 50);
    SimulateMouseMove(split, {ssLeft}, -1000, 50);
    SimulateMouseUp(split, mbLeft, {}, -1000, 50);
    EXPECT_EQ(left->Width(), 20);
    EXPECT_EQ(split->Left(), 20);
    delete rest;
    delete split;
    delete left;
  }
}

struct ReportFixture : DetailsFixture {
  TListView* View = nullptr;
  TEdit* Other = nullptr;
  void SetUp() override {
    DetailsFixture::SetUp();
    View = new TListView(Form.get());
    View->SetParent(Form.get());
    View->SetBounds(10, 10, 200, 200);
    View->SetViewStyle(vsReport);
    for (int i = 0; i < 2; ++i) View->Columns()->Add()->SetWidth(80);
    for (const char16_t* caption : {u"a", u"b", u"c"}) View->Items()->Add()->SetCaption(caption);
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(220, 10, 100, 21);
    Form->Show();
    ProcessPendingEvents();
  }
  // The first and last client line of an item's row.
  std::pair<Integer, Integer> RowLines(TListItem* Item) {
    Integer first = -1, last = -1;
    for (Integer y = 0; y < View->Height(); ++y)
      if (View->GetItemAt(30, y) == Item) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
};

TEST_F(ReportFixture, RowSelectAndHideSelectionDecideWhereTheSelectionShows) {
  TListItem* b = View->Items()->Item(1);
  View->SetSelected(b);
  auto [top, bottom] = RowLines(b);
  ASSERT_GE(top, 0);
  Integer y = (top + bottom) / 2;
  struct Case {
    bool rowSelect, hideSelection, focused;
    bool caption, subItem;
  };
  const Case cases[] = {
      {false, true, true, true, false},    // the caption column only
      {true, true, true, true, true},      // the whole row
      {false, true, false, false, false},  // hidden without the focus
      {true, true, false, false, false},
      {false, false, false, true, false},  // kept without the focus
      {true, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row select " << c.rowSelect << ", hide selection " << c.hideSelection
                                    << ", focused " << c.focused);
    View->SetRowSelect(c.rowSelect);
    View->SetHideSelection(c.hideSelection);
    EXPECT_EQ(View->RowSelect(), c.rowSelect);
    EXPECT_EQ(View->HideSelection(), c.hideSelection);
    if (c.focused) View->SetFocus();
    else Other->SetFocus();
    ProcessPendingEvents();
    ASSERT_EQ(View->Focused(), c.focused);
    ASSERT_EQ(View->Selected(), b);
    TShot shot(View);
    EXPECT_EQ(shot.Marked(60, y), c.caption);    // past the caption's text, inside its column
    EXPECT_EQ(shot.Marked(140, y), c.subItem);  // inside the empty second column
  }
}

TEST_F(ReportFixture, GridLinesDrawTheCellBorders) {
  TListItem* c = View->Items()->Item(2);
  auto [top, bottom] = RowLines(c);
  ASSERT_GE(top, 0);
  for (bool grid : {false, true, false}) {
    SCOPED_TRACE(testing::Message() << "grid lines " << grid);
    View->SetGridLines(grid);
    EXPECT_EQ(View->GridLines(), grid);
    TShot shot(View);
    // An unselected row with empty cells right of the caption's text: only borders ink it.
    Integer columnBorder = shot.Ink(30, top + 2, 130, top + 3);
    Integer rowBorder = shot.Ink(30, top, 70, bottom + 1);
    EXPECT_EQ(columnBorder > 0, grid);
    EXPECT_EQ(rowBorder > 0, grid);
  }
}

}  // namespace
