// The designer window's object palette and insertion, on a registry the test sets up: the
// buttons and their order, which buttons each kind of page shows, the category menus, the
// tool choice, arming and drawing objects (lines stay armed, the text tool stays down), the
// default size, a class that cannot be made, the host's restriction, subreports with their
// page, bands from the band menu (unique bands, free placement, vertical bands), Add child
// band, editing through a component editor and the wizard buttons of the Extra Tools bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

// A view that starts without a size.
class TPaletteZeroView : public TfrxView {
  FENWIC_CLASS(TPaletteZeroView, TfrxView)
 public:
  explicit TPaletteZeroView(TComponent* AOwner) : TfrxView(AOwner) {}
  String GetDescription() const override { return u"Zero view"; }
};
FENWIC_PUBLISHED(TPaletteZeroView, TfrxView) {}

// A view whose constructor fails.
class TPaletteRaisingView : public TfrxView {
  FENWIC_CLASS(TPaletteRaisingView, TfrxView)
 public:
  explicit TPaletteRaisingView(TComponent* AOwner) : TfrxView(AOwner) {
    // The failure depends on the owner. Built with nullptr the view succeeds, so the class can be
    // registered and asked about, but making it inside a page or band throws.
    if (AOwner) throw Exception(u"cannot be made here");
  }
};
FENWIC_PUBLISHED(TPaletteRaisingView, TfrxView) {}

// A non-visual component offered on dot-matrix and report pages.
class TPaletteComponent : public TfrxDialogComponent {
  FENWIC_CLASS(TPaletteComponent, TfrxDialogComponent)
 public:
  explicit TPaletteComponent(TComponent* AOwner) : TfrxDialogComponent(AOwner) {}
};
FENWIC_PUBLISHED(TPaletteComponent, TfrxDialogComponent) {}

// The component editor of the zero view: it answers what the test asks.
class TPaletteEditor : public TfrxComponentEditor {
  FENWIC_CLASS(TPaletteEditor, TfrxComponentEditor)
 public:
  bool HasEditor() override { return true; }
  bool Edit() override {
    // The count and the answer are static because a test never holds the editor object itself.
    // They keep their values from one use to the next, so a test sets both before it counts.
    ++Edits;
    return Answer;
  }
  static inline int Edits = 0;
  static inline bool Answer = true;
};
FENWIC_PUBLISHED(TPaletteEditor, TfrxComponentEditor) {}

// A wizard for the Extra Tools tool bar.
class TPaletteWizard : public TfrxCustomWizard {
  FENWIC_CLASS(TPaletteWizard, TfrxCustomWizard)
 public:
  explicit TPaletteWizard(TComponent* AOwner) : TfrxCustomWizard(AOwner) {}
  String GetDescription() const override { return u"Test wizard"; }
  bool Execute() override {
    ++Runs;
    // Keeps the designer the wizard was run for, so that the test can compare it with the window
    // it opened.
    Owner = FDesigner;
    return true;
  }
  static inline int Runs = 0;
  static inline TfrxCustomDesigner* Owner = nullptr;
};
FENWIC_PUBLISHED(TPaletteWizard, TfrxCustomWizard) {}

namespace {

// Replaces the object registry's entries for the life of the object and puts them back after.
class TTestObjectRegistry {
 public:
  TTestObjectRegistry() {
    TfrxObjectCollection* reg = GetObjectRegistry();
    // The entries are copied by value: Clear takes them out of the registry, and pointers to them
    // could not be used for the restore.
    for (Integer i = 0; i < reg->Count(); ++i) FSaved.push_back(*reg->Items(i));
    Clear();
  }
  ~TTestObjectRegistry() {
    // The test's entries go first, so the saved ones come back in their old order and the registry
    // holds nothing of the test.
    Clear();
    TfrxObjectCollection* reg = GetObjectRegistry();
    for (const TfrxObjectItem& e : FSaved)
      reg->RegisterObject1(e.ClassRef, e.ButtonBmp, e.ButtonHint, e.CategoryName, e.Flags, e.ButtonImageIndex,
                           e.Category);
  }
  // Removes the first entry until none is left. The count is read again on each pass, so it does
  // not matter whether Unregister drops one entry or several of the same class, as when one class
  // is registered with 200 flag values. The loop ends only if each call removes at least one
  // entry.
  static void Clear() {
    TfrxObjectCollection* reg = GetObjectRegistry();
    while (reg->Count() > 0) reg->Unregister(reg->Items(0)->ClassRef);
  }

 private:
  std::vector<TfrxObjectItem> FSaved;
};

// Registry indexes of the test entries.
enum {
  // The values must follow the order of the registrations in SetUp, categories included, because
  // the tests compare them with the tags of the palette buttons. They run from kMemo, 0, to
  // kRaising, 11, which makes kCount 12. A new entry goes in at the same place in both lists.
  kMemo, kLine, kZero, kDMPMemo, kControl, kDataSet, kCat, kEmptyCat, kCatComponent, kCatShape, kSubreport, kRaising,
  kCount
};

// Each test gets an emptied registry, a report and, through Open, a designer window on it.
// FRegistry empties the registry when the fixture is constructed, before SetUp fills it, and puts
// the old entries back when the fixture is destroyed, after TearDown has closed the window.
class DesignerPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    // SetUp runs once per test in the same process, so the class is registered only if an earlier
    // test or other code has not done it.
    if (!GetClass(u"TfrxDialogControl")) RegisterClasses({TfrxDialogControl::StaticClass()});
    TfrxObjectCollection* reg = GetObjectRegistry();
    // After the class come the bitmap, the hint, the category, the flags, the image index and the
    // kinds of page that offer the class. The memo is offered on report and data pages, which is
    // why its button shows up on both.
    reg->RegisterObject1(TfrxMemoView::StaticClass(), nullptr, String(), String(), 0, 2, {ctReport, ctData});
    reg->RegisterObject1(TfrxLineView::StaticClass(), nullptr, String(), String(), 0, 5, {ctReport});
    reg->RegisterObject1(TPaletteZeroView::StaticClass(), nullptr, String(), String(), 0, 6, {ctReport});
    reg->RegisterObject1(TfrxDMPMemoView::StaticClass(), nullptr, String(), String(), 0, 2, {ctDMP});
    // The hint here is a key into the string table. The button has to show the table's text for
    // it, not the key.
    reg->RegisterObject1(TfrxDialogControl::StaticClass(), nullptr, u"dsColorOth", String(), 0, 7, {ctDialog});
    reg->RegisterObject1(TfrxUserDataSet::StaticClass(), nullptr, String(), String(), 0, 8, {ctData});
    // A category takes a registry index like a class does, here 6 and 7. No class below names the
    // second one, so it must not get a button.
    reg->RegisterCategory(u"Cat1", nullptr, u"Category one", 9);
    reg->RegisterCategory(u"Empty", nullptr, u"Nothing here", 10);
    // This class and the shape name the category, so they have no button of their own and are
    // reached through its menu. The category entry itself is given no kinds of page; its button
    // shows where its members are offered.
    reg->RegisterObject1(TPaletteComponent::StaticClass(), nullptr, String(), u"Cat1", 0, 11, {ctReport, ctDMP});
    // The flags value 3 differs from the 0 of the other entries, so a test can see that it travels
    // from the registry through the menu item to the armed insertion.
    reg->RegisterObject1(TfrxShapeView::StaticClass(), nullptr, String(), u"Cat1", 3, 12, {ctReport, ctDMP});
    reg->RegisterObject1(TfrxSubreport::StaticClass(), nullptr, String(), String(), 0, 13, {ctReport});
    reg->RegisterObject1(TPaletteRaisingView::StaticClass(), nullptr, String(), String(), 0, 14, {ctReport});
    // Stops the test at once when the registrations and the enum have different lengths, since the
    // button tags would then no longer match the names.
    ASSERT_EQ(reg->Count(), kCount);
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
  }
  void TearDown() override {
    // The window is closed, and the messages this leaves are handled, while the report it works on
    // still exists; the report is freed last. The modified mark is cleared first so that a changed
    // report does not stand in the way of closing. A test that never opened a designer skips this
    // part.
    if (FDesigner) {
      FDesigner->SetModified(false);
      FDesigner->Close();
      Application->ProcessMessages();
    }
    FDesigner = nullptr;
    FReport.reset();
  }

  // Builds a data page, a report page with one master data band, and a dialog page, in that order.
  // All are made with the report, or a page of it, as owner, so the plain pointers kept in the
  // fixture are not deleted here.
  void Build(bool DotMatrix = false) {
    FReport->SetDotMatrixReport(DotMatrix);
    Data = new TfrxDataPage(FReport.get());
    Data->SetName(u"Data");
    Page = DotMatrix ? new TfrxDMPPage(FReport.get()) : new TfrxReportPage(FReport.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    // The band reaches from 100 to 300, and the draws at heights 150 to 170 in the tests below are
    // meant to land inside it.
    Band->SetTop(100);
    Band->SetHeight(200);
    Dialog = new TfrxDialogPage(FReport.get());
    Dialog->SetName(u"Dialog1");
    Dialog->SetBounds(0, 0, 300, 200);
  }
  // Builds the report before the window, because the designer is constructed on it. Tests that
  // need more registry entries, a component editor or a wizard register them before calling this.
  TfrxDesignerForm* Open(bool DotMatrix = false) {
    Build(DotMatrix);
    FDesigner = new TfrxDesignerForm(nullptr, FReport.get());
    FReport->SetDesigner(FDesigner);
    FDesigner->SetBounds(0, 0, 1100, 800);
    FDesigner->Show();
    // The editors of new objects are tried where a test asks for them.
    FDesigner->SetEditAfterInsert(false);
    // The report also has a data page and a dialog page, so the report page is chosen explicitly;
    // the palette buttons and the drawing helpers depend on it.
    FDesigner->SetPage(Page);
    return FDesigner;
  }

  // The palette's registry buttons (those after the six fixed ones), by tag.
  std::vector<Integer> RegistryButtons(bool VisibleOnly) {
    std::vector<Integer> tags;
    TToolBar* tb = FDesigner->ObjectsTB1;
    for (Integer i = 0; i < tb->ButtonCount(); ++i) {
      TToolButton* b = tb->Buttons(i);
      // The fixed tools are told by their tag 1000. The select button is told by its pointer, so
      // its tag can never be taken for a registry index such as kMemo, which is 0.
      if (b->Tag() == 1000 || b == FDesigner->ObjectSelectB) continue;
      if (!VisibleOnly || b->Visible()) tags.push_back(b->Tag());
    }
    return tags;
  }
  // Returns null for a tag without a button. The callers click the result unchecked, so they pass
  // only entries that have one: not kEmptyCat, kCatComponent or kCatShape.
  TToolButton* ButtonOf(Integer Tag) {
    TToolBar* tb = FDesigner->ObjectsTB1;
    for (Integer i = 0; i < tb->ButtonCount(); ++i)
      if (tb->Buttons(i)->Tag() == Tag && tb->Buttons(i) != FDesigner->ObjectSelectB) return tb->Buttons(i);
    return nullptr;
  }
  // Draws the armed line from (X, Y) to (X2, Y).
  void DragOnSurface(Integer X, Integer Y, Integer X2) {
    // The coordinates are points on the workspace, not page units. The move with the left button
    // held, between press and release, is what gives the line its length: 40 to 120 draws 80.
    TDesignerWorkspace* w = FDesigner->Workspace();
    SimulateMouseMove(w, {}, X, Y);
    SimulateMouseDown(w, mbLeft, {}, X, Y);
    SimulateMouseMove(w, {ssLeft}, X2, Y);
    SimulateMouseUp(w, mbLeft, {}, X2, Y);
  }
  // Draws the armed object with a click at the surface point (X, Y).
  void ClickOnSurface(Integer X, Integer Y) {
    TDesignerWorkspace* w = FDesigner->Workspace();
    SimulateMouseMove(w, {}, X, Y);
    SimulateMouseDown(w, mbLeft, {}, X, Y);
    SimulateMouseUp(w, mbLeft, {}, X, Y);
  }
  // Copies the designer's list, so a test can compare it with a vector in one step and a later
  // change of the selection does not alter the result.
  std::vector<TfrxComponent*> Selection() {
    std::vector<TfrxComponent*> r;
    TList* sel = FDesigner->SelectedObjects();
    for (Integer i = 0; i < sel->Count(); ++i) r.push_back(static_cast<TfrxComponent*>(sel->Items(i)));
    return r;
  }
  // The tests compare this with a value taken just before the action, since opening and preparing
  // the report may already have added steps.
  Integer UndoCount() { return FDesigner->UndoBuffer()->UndoCount(); }
  template <class T>
  std::vector<T*> ChildrenOf(TfrxComponent* C) {
    // Looks at direct children only, and counts objects of derived classes too: asking a band for
    // TfrxView finds its lines, memos and subreports.
    std::vector<T*> r;
    for (Integer i = 0; i < C->Objects()->Count(); ++i)
      if (auto* o = ObjectAs<T>(static_cast<TObject*>(C->Objects()->Items(i)))) r.push_back(o);
    return r;
  }

  // Declared before the report, so it is constructed first and destroyed last: the report never
  // outlives the test's registry entries.
  TTestObjectRegistry FRegistry;
  std::unique_ptr<TfrxReport> FReport;
  TfrxDesignerForm* FDesigner = nullptr;
  TfrxDataPage* Data = nullptr;
  TfrxReportPage* Page = nullptr;
  TfrxBand* Band = nullptr;
  TfrxDialogPage* Dialog = nullptr;
};

// --- building and showing the palette ----------------------------------------------------

TEST_F(DesignerPalette, ButtonsFollowTheRegistryAndEmptyCategoriesGetNone) {
  TfrxDesignerForm* d = Open();
  TToolBar* tb = d->ObjectsTB1;
  // Stops the test before the buttons 0 to 5 are read by index below.
  ASSERT_GE(tb->ButtonCount(), 6);
  EXPECT_EQ(tb->Buttons(0), d->ObjectSelectB);
  const std::vector<TToolButton*> fixed = {d->HandToolB, d->ZoomToolB, d->TextToolB, d->FormatToolB, d->ObjectBandB};
  for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(tb->Buttons(static_cast<Integer>(i + 1)), fixed[i]);
  // The classes without category, then the categories some class names.
  EXPECT_EQ(RegistryButtons(false),
            (std::vector<Integer>{kMemo, kLine, kZero, kDMPMemo, kControl, kDataSet, kSubreport, kRaising, kCat}));
  // Every button ends a row; the images, hints from the string table or the description.
  for (Integer i = 0; i < tb->ButtonCount(); ++i) EXPECT_TRUE(tb->Buttons(i)->Wrap());
  // The image index comes from the registration. With an empty hint the button falls back on the
  // description of the class.
  EXPECT_EQ(ButtonOf(kZero)->ImageIndex(), 6);
  EXPECT_EQ(U8(ButtonOf(kZero)->Hint()), "Zero view");
  EXPECT_EQ(ButtonOf(kControl)->Hint(), GetResourceTable()->Get(u"dsColorOth"));
  EXPECT_EQ(U8(ButtonOf(kCat)->Hint()), "Category one");
}

TEST_F(DesignerPalette, EachKindOfPageShowsItsButtons) {
  TfrxDesignerForm* d = Open();
  struct TCase {
    const char* Name;
    TfrxPage* Page;
    // Whether the hand, zoom, text, format and band buttons are shown; only the report page has
    // them in these cases.
    bool Fixed;
    std::vector<Integer> Visible;
  } cases[] = {
      {"report page", Page, true, {kMemo, kLine, kZero, kSubreport, kRaising, kCat}},
      {"dialog page", Dialog, false, {kControl}},
      {"data page", Data, false, {kMemo, kDataSet}},
      {"code window", nullptr, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null page stands for the code window. Each change of page must also bring back the select
    // tool, whatever was chosen before.
    d->SetPage(c.Page);
    EXPECT_EQ(RegistryButtons(true), c.Visible);
    for (TToolButton* b : {d->HandToolB, d->ZoomToolB, d->TextToolB, d->FormatToolB, d->ObjectBandB})
      EXPECT_EQ(b->Visible(), c.Fixed) << U8(b->Name());
    EXPECT_TRUE(d->ObjectSelectB->Down());
    EXPECT_EQ(d->Workspace()->Tool(), dtSelect);
  }
}

TEST_F(DesignerPalette, ADotMatrixPageShowsItsClassesAndCategoryMembersOfItsKinds) {
  TfrxDesignerForm* d = Open(true);
  // The category button is shown because its members are registered for ctDMP as well.
  EXPECT_EQ(RegistryButtons(true), (std::vector<Integer>{kDMPMemo, kCat}));
  EXPECT_TRUE(d->ObjectBandB->Visible());
  // The category menu on a dot-matrix page lists only the non-visual components.
  ButtonOf(kCat)->Click();
  TMenuItem* items = d->ObjectsPopup->Items();
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Items(0)->Tag(), kCatComponent);
  EXPECT_TRUE(d->ObjectsPopup->IsShowing());
  // The menu is expected at the top right corner of the button, in screen coordinates, so that it
  // opens beside the palette.
  const TPoint corner = ButtonOf(kCat)->ClientToScreen(Point(ButtonOf(kCat)->Width(), 0));
  EXPECT_EQ(d->ObjectsPopup->PopupPoint().X, corner.X);
  EXPECT_EQ(d->ObjectsPopup->PopupPoint().Y, corner.Y);
  d->ObjectsPopup->CloseMenu();
}

TEST_F(DesignerPalette, ACategoryMenuItemArmsItsClass) {
  TfrxDesignerForm* d = Open();
  ButtonOf(kCat)->Click();
  TMenuItem* items = d->ObjectsPopup->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(1)->Tag(), kCatShape);
  // The menu is closed before the item is clicked directly, so no popup stays open while the
  // insertion is checked.
  d->ObjectsPopup->CloseMenu();
  items->Items(1)->Click();
  EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, TfrxShapeView::StaticClass());
  EXPECT_EQ(d->Workspace()->Insertion().Flags, 3);
}

// --- arming and inserting ------------------------------------------------------------------

TEST_F(DesignerPalette, ToolButtonsChooseTheToolAndDisarm) {
  TfrxDesignerForm* d = Open();
  struct TCase {
    TToolButton* Button;
    TfrxDesignTool Tool;
  } cases[] = {{d->HandToolB, dtHand}, {d->ZoomToolB, dtZoom}, {d->TextToolB, dtText},
               {d->FormatToolB, dtFormat}, {d->ObjectSelectB, dtSelect}};
  for (const TCase& c : cases) {
    // A class is armed before each tool is tried. Without this the check for an empty insertion
    // would also pass for a button that does not disarm.
    ButtonOf(kMemo)->Click();
    ASSERT_NE(d->Workspace()->Insertion().ComponentClass, nullptr);
    c.Button->Click();
    EXPECT_EQ(d->Workspace()->Tool(), c.Tool) << U8(c.Button->Name());
    EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, nullptr);
  }
}

TEST_F(DesignerPalette, ALineStaysArmedAndATextObjectReturnsToTheSelectTool) {
  TfrxDesignerForm* d = Open();
  const size_t before = ChildrenOf<TfrxView>(Band).size();
  ButtonOf(kLine)->Click();
  DragOnSurface(40, 150, 120);
  EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, TfrxLineView::StaticClass()) << "armed for the next line";
  EXPECT_FALSE(d->ObjectSelectB->Down());
  // Drawn without another click on the palette button, so this second line exists only if the
  // first one left the class armed.
  DragOnSurface(40, 170, 120);
  EXPECT_EQ(ChildrenOf<TfrxLineView>(Band).size(), 2u);

  ButtonOf(kMemo)->Click();
  ClickOnSurface(200, 150);
  EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, nullptr);
  EXPECT_TRUE(d->ObjectSelectB->Down());
  ASSERT_EQ(ChildrenOf<TfrxMemoView>(Band).size(), 1u);
  TfrxMemoView* memo = ChildrenOf<TfrxMemoView>(Band)[0];
  EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{memo});
  EXPECT_EQ(U8(memo->Name()), "Memo1");
  // The three new views are the two lines and the memo, which also shows that no draw made more
  // than one object.
  EXPECT_EQ(ChildrenOf<TfrxView>(Band).size(), before + 3);

  // With the text tool down the tool stays (the surface's own text tool is not what is
  // tested here: the object is drawn as the select tool draws it).
  d->TextToolB->Click();
  // The text button stays down while the workspace itself works with the select tool. The class is
  // then armed on the workspace directly, because going through the palette button could change
  // which button is down.
  d->Workspace()->SetTool(dtSelect);
  d->Workspace()->SetInsertion(TfrxMemoView::StaticClass(), 80, 20, 0);
  ClickOnSurface(300, 150);
  EXPECT_TRUE(d->TextToolB->Down());
  EXPECT_FALSE(d->ObjectSelectB->Down());
  EXPECT_EQ(ChildrenOf<TfrxMemoView>(Band).size(), 2u);
}

// The caption strip above a band is part of the band: an object drawn there joins the band at
// its top; drawn below every band it stays on the page.
TEST_F(DesignerPalette, AnObjectDrawnOverABandsCaptionJoinsThatBand) {
  TfrxDesignerForm* d = Open();
  auto* summary = new TfrxReportSummary(Page);
  summary->SetName(u"ReportSummary1");
  summary->SetHeight(40);
  // The summary was added behind the designer's back. Showing the page again lets the window take
  // in the new band before its position is read.
  d->SetPage(Page);
  TDesignerWorkspace* w = d->Workspace();
  ASSERT_TRUE(w->ShowBandCaptions());
  const Extended header = w->BandHeader();
  // The points below lie 3 units under the top of one caption and 4 units above the end of the
  // other, so the strip must be higher than that. With a band top of 100 and a header of 20, the
  // first point would be 83, inside the strip from 80 to 100.
  ASSERT_GT(double(header), 10.0);
  ASSERT_GT(double(summary->Top()), double(Band->Top() + Band->Height()));
  struct TCase {
    const char* Name;
    Extended Y;  // page units
    TfrxComponent* Parent;
    // The expected top counts from the parent. A point 30 below the band's top gives 30, a point
    // on a caption gives 0 and not a negative value, and on the page the top is the point itself.
    Extended Top;
  } cases[] = {
      {"the first band's caption", Band->Top() - header + 3, Band, 0},
      {"the next band's caption", summary->Top() - 4, summary, 0},
      {"inside a band", Band->Top() + 30, Band, 30},
      {"below every band", summary->Top() + summary->Height() + 60, Page, summary->Top() + summary->Height() + 60},
  };
  // Turns the page units of the cases into points on the workspace, so the test holds at any zoom.
  const Extended s = w->Scale();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ButtonOf(kMemo)->Click();
    ClickOnSurface(200, Integer(c.Y * s));
    ASSERT_EQ(Selection().size(), 1u);
    TfrxComponent* memo = Selection()[0];
    EXPECT_EQ(memo->Parent(), c.Parent);
    EXPECT_NEAR(double(memo->Top()), double(c.Top), 4.0);  // the grid rounds the point
  }
}

TEST_F(DesignerPalette, AnInsertedTextObjectTakesTheLastFormat) {
  TfrxDesignerForm* d = Open();
  auto* formatted = new TfrxMemoView(Band);
  formatted->SetName(u"Formatted");
  formatted->SetBounds(0, 0, 80, 20);
  // Gives the memo a font of its own, so the bold style set below belongs to it and the inserted
  // memo has to come out with ParentFont off as well.
  formatted->SetParentFont(false);
  d->SetPage(Page);
  TList* sel = d->SelectedObjects();
  sel->Clear();
  sel->Add(formatted);
  // The selection list was changed by hand, so the designer is told of it before the format
  // buttons are used on the memo.
  d->OnSelectionChanged(d);
  d->TextAlignRightB->Click();
  d->BoldB->Click();
  ButtonOf(kMemo)->Click();
  ClickOnSurface(300, 150);
  TfrxMemoView* memo = nullptr;
  for (TfrxMemoView* m : ChildrenOf<TfrxMemoView>(Band))
    if (m != formatted) memo = m;
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->HAlign(), haRight);
  EXPECT_TRUE(memo->Font()->Style().Contains(fsBold));
  EXPECT_FALSE(memo->ParentFont());
}

TEST_F(DesignerPalette, AClassWithoutSizeGetsTheDefaultSizeOfTheUnit) {
  TfrxDesignerForm* d = Open();
  struct TCase {
    TfrxDesignerUnits Units;
    // Width and height stand at five to one in every unit: 25 to 5 steps of fr01cm, 96 to 19.2 and
    // 80 to 16.
    Extended W, H;
  } cases[] = {{duCM, fr01cm * 25, fr01cm * 5}, {duInches, 96, 19.2L}, {duPixels, 80, 16}};
  for (const TCase& c : cases) {
    // The unit is set before the click, because the default size is worked out when the class is
    // armed and can be read from the insertion without drawing anything.
    d->SetUnits(c.Units);
    ButtonOf(kZero)->Click();
    EXPECT_NEAR(static_cast<double>(d->Workspace()->Insertion().Width), static_cast<double>(c.W), 1e-9);
    EXPECT_NEAR(static_cast<double>(d->Workspace()->Insertion().Height), static_cast<double>(c.H), 1e-9);
  }
}

TEST_F(DesignerPalette, AClassThatCannotBeMadeIsRefusedWithItsError) {
  TfrxDesignerForm* d = Open();
  const Integer children = Page->AllObjects()->Count();
  // Something is armed first, so the test can tell that the refused click also drops the earlier
  // choice.
  ButtonOf(kMemo)->Click();
  // The handler is called directly so that its exception reaches this check. The count of objects
  // afterwards shows that no half-made view stays on the page.
  EXPECT_THROW(d->ObjectButtonClick(ButtonOf(kRaising)), Exception);
  EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, nullptr);
  EXPECT_EQ(Page->AllObjects()->Count(), children);
}

TEST_F(DesignerPalette, TheHostsRestrictionAndALeftPageDisarm) {
  TfrxDesignerForm* d = Open();
  // Being constructed is enough for the open window to ask this component for restrictions and
  // events; nothing links the two here. It is a local, so it is gone before TearDown closes the
  // window.
  TfrxDesigner comp(nullptr);
  Integer inserted = 0;
  comp.OnInsertObject = [&](TObject*) { ++inserted; };
  const Integer undo = UndoCount();
  const size_t before = ChildrenOf<TfrxView>(Band).size();

  comp.SetRestrictions({drDontInsertObject});
  ButtonOf(kMemo)->Click();
  ClickOnSurface(200, 150);
  EXPECT_EQ(ChildrenOf<TfrxView>(Band).size(), before);
  EXPECT_EQ(d->Workspace()->Insertion().ComponentClass, nullptr);
  EXPECT_TRUE(d->ObjectSelectB->Down());
  EXPECT_EQ(UndoCount(), undo);

  // Allowed: the host hears of the new object, selected alone.
  comp.SetRestrictions({});
  ButtonOf(kMemo)->Click();
  ClickOnSurface(200, 150);
  // Two draws were tried but only the allowed one is reported: the refused one raised no event and
  // added no undo step.
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(ChildrenOf<TfrxView>(Band).size(), before + 1);
  EXPECT_EQ(UndoCount(), undo + 1);
}

TEST_F(DesignerPalette, ASubreportGetsANewPageShownAtOnce) {
  TfrxDesignerForm* d = Open();
  const Integer pages = FReport->PagesCount();
  const Integer undo = UndoCount();
  ButtonOf(kSubreport)->Click();
  ClickOnSurface(200, 150);
  ASSERT_EQ(FReport->PagesCount(), pages + 1);
  // The new page is appended, so it is the last one. It is called Page2 because Page1 is taken by
  // the page from Build.
  auto* page = ObjectAs<TfrxReportPage>(FReport->Pages(FReport->PagesCount() - 1));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(U8(page->Name()), "Page2");
  // The subreport went to the band it was drawn on before the new page was shown.
  std::vector<TfrxSubreport*> subs = ChildrenOf<TfrxSubreport>(Band);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0]->Page(), page);
  // The link is checked from both ends: the subreport names its page and the page names its
  // subreport.
  EXPECT_EQ(page->SubReport(), subs[0]);
  EXPECT_EQ(d->Page(), page);
  EXPECT_EQ(UndoCount(), undo + 1) << "page and link are one change";
  // Undo brings back the report without the subreport and its page together.
  d->UndoCmdClick(d);
  EXPECT_EQ(FReport->PagesCount(), pages);
  // Asks the report by name and does not use the page and subreport pointers from above, whose
  // objects the undo has removed.
  EXPECT_TRUE(FReport->FindObject(u"Subreport1") == nullptr);
}

TEST_F(DesignerPalette, ASubreportIsRefusedWherePagesMayNotBeMade) {
  TfrxDesignerForm* d = Open();
  TfrxDesigner comp(nullptr);
  comp.SetRestrictions({drDontCreatePage});
  const Integer pages = FReport->PagesCount();
  const Integer undo = UndoCount();
  ButtonOf(kSubreport)->Click();
  ClickOnSurface(200, 150);
  EXPECT_EQ(FReport->PagesCount(), pages);
  EXPECT_TRUE(ChildrenOf<TfrxSubreport>(Band).empty());
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_EQ(d->Page(), Page);
  EXPECT_TRUE(d->ObjectSelectB->Down());
}

// --- bands -------------------------------------------------------------------------------

TEST_F(DesignerPalette, ThePageBandsAreOfferedOnce) {
  TfrxDesignerForm* d = Open();
  // Calls the menu's popup handler without showing the menu; it sets which items are enabled for
  // the current page.
  d->BandsPopupPopup(d->BandsPopup);
  EXPECT_TRUE(d->ReportTitleMI->Enabled());
  d->ReportTitleMI->Click();
  ASSERT_EQ(ChildrenOf<TfrxReportTitle>(Page).size(), 1u);
  EXPECT_EQ(Selection().size(), 1u);
  EXPECT_TRUE(d->ObjectSelectB->Down());
  // The menu opens at the band button's right edge, the title now disabled.
  d->ObjectBandB->Click();
  EXPECT_TRUE(d->BandsPopup->IsShowing());
  EXPECT_EQ(d->BandsPopup->PopupPoint().X, d->ObjectBandB->ClientToScreen(Point(d->ObjectBandB->Width(), 0)).X);
  d->BandsPopup->CloseMenu();
  for (TMenuItem* it : {d->ReportTitleMI}) EXPECT_FALSE(it->Enabled());
  for (TMenuItem* it : {d->ReportSummaryMI, d->PageHeaderMI, d->PageFooterMI, d->ColumnHeaderMI, d->ColumnFooterMI,
                        d->MasterDataMI, d->ChildMI})
    EXPECT_TRUE(it->Enabled()) << U8(it->Name());
  // Asked for all the same, a second title is not made.
  const Integer undo = UndoCount();
  // Calls the handler directly, past the disabled item, so the rule of one title must hold in the
  // insertion itself and not just in the menu.
  d->InsertBandClick(d->ReportTitleMI);
  EXPECT_EQ(ChildrenOf<TfrxReportTitle>(Page).size(), 1u);
  EXPECT_EQ(UndoCount(), undo);
  // Data bands come as often as asked.
  d->MasterDataMI->Click();
  d->MasterDataMI->Click();
  // One band comes from Build and two from the clicks.
  EXPECT_EQ(ChildrenOf<TfrxMasterData>(Page).size(), 3u);
}

TEST_F(DesignerPalette, ABandsPlaceAndSizeFollowThePlacementAndTheUnit) {
  TfrxDesignerForm* d = Open();
  TDesignerWorkspace* w = d->Workspace();
  // Free placement: below the lowest band, on the grid.
  w->SetFreeBandsPlacement(true);
  w->SetGridY(fr01cm);
  d->SetUnits(duCM);
  // Read from the band and not taken as 300, since the designer may have moved the band when the
  // page was shown.
  const Extended lowest = Band->Top() + Band->Height();
  TfrxBand* b = d->InsertBand(4);
  ASSERT_NE(b, nullptr);
  // The place asked for is the lowest edge plus a caption and a gap of 4, rounded to the nearest
  // whole grid step. With an edge of 300 and a caption of 20 that would be 324 before rounding.
  const Extended want = std::nearbyint(static_cast<double>((lowest + w->BandHeader() + 4) / fr01cm)) * fr01cm;
  EXPECT_NEAR(static_cast<double>(b->Top()), static_cast<double>(want), 1e-7);
  EXPECT_NEAR(static_cast<double>(b->Height()), static_cast<double>(fr01cm * 6), 1e-9);
  // Vertical bands take the band size as their left and width.
  struct TCase {
    TfrxDesignerUnits Units;
    Extended Size;
  } cases[] = {{duCM, fr01cm * 6}, {duInches, 28.8L}, {duPixels, 20}};
  for (const TCase& c : cases) {
    d->SetUnits(c.Units);
    TfrxBand* v = d->InsertBand(d->MasterDataMI1->Tag());
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Vertical());
    EXPECT_TRUE(ObjectAs<TfrxMasterData>(v));
    EXPECT_NEAR(static_cast<double>(v->Left()), static_cast<double>(c.Size), 1e-9);
    EXPECT_NEAR(static_cast<double>(v->Width()), static_cast<double>(c.Size), 1e-9);
  }
  // Without free placement a new band waits at 10000 for the arrangement, which stacks it.
  w->SetFreeBandsPlacement(false);
  d->SetUnits(duCM);
  TfrxBand* footer = d->InsertBand(d->PageFooterMI->Tag());
  ASSERT_NE(footer, nullptr);
  // A top still at 10000 would mean that the bands were not arranged after the insertion.
  EXPECT_LT(footer->Top(), 10000);
}

TEST_F(DesignerPalette, AddChildBandGoesBetweenTheBandAndItsChild) {
  TfrxDesignerForm* d = Open();
  auto* old = new TfrxChild(Page);
  old->SetName(u"OldChild");
  old->SetTop(400);
  old->SetHeight(30);
  // The band already has a child, so the new one must be linked in between: from band, old to
  // band, added, old. Replacing the link alone would lose the old child.
  Band->SetChild(old);
  d->SetPage(Page);
  TList* sel = d->SelectedObjects();
  sel->Clear();
  sel->Add(Band);
  const Integer undo = UndoCount();
  d->AddChildMI->Click();
  TfrxChild* added = Band->Child();
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added, old);
  EXPECT_EQ(added->Child(), old);
  EXPECT_EQ(Selection(), std::vector<TfrxComponent*>{added});
  EXPECT_EQ(UndoCount(), undo + 1);
}

// --- editing and wizards -------------------------------------------------------------------

TEST_F(DesignerPalette, EditingGoesThroughTheComponentEditor) {
  GetComponentEditorRegistry()->Register(TPaletteZeroView::StaticClass(), TPaletteEditor::StaticClass());
  // Takes the editor out of the shared registry when the test ends, whichever way it leaves, so
  // later tests do not find it.
  struct TUnregister {
    ~TUnregister() { GetComponentEditorRegistry()->UnRegister(TPaletteEditor::StaticClass()); }
  } unregister;
  TfrxDesignerForm* d = Open();
  auto* v = new TPaletteZeroView(Band);
  v->SetName(u"Zero1");
  d->SetPage(Page);
  struct TCase {
    const char* Name;
    TfrxRestrictions Restrictions;
    bool Answer;
    // A change is recorded only when the editor ran and answered true. Cancelling runs it once and
    // adds no undo step; rfDontEdit keeps it from running, so its answer of true has no effect.
    int Edits, Changes;
  } cases[] = {
      {"edited", {}, true, 1, 1},
      {"cancelled", {}, false, 1, 0},
      {"protected from editing", {rfDontEdit}, true, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    v->SetRestrictions(c.Restrictions);
    TPaletteEditor::Edits = 0;
    TPaletteEditor::Answer = c.Answer;
    TList* sel = d->SelectedObjects();
    sel->Clear();
    sel->Add(v);
    const Integer undo = UndoCount();
    d->EditObject(d);
    EXPECT_EQ(TPaletteEditor::Edits, c.Edits);
    EXPECT_EQ(UndoCount(), undo + c.Changes);
  }
  // Edit after insert opens the editor of the new object.
  d->SetEditAfterInsert(true);
  TPaletteEditor::Edits = 0;
  TPaletteEditor::Answer = true;
  ButtonOf(kZero)->Click();
  ClickOnSurface(200, 160);
  EXPECT_EQ(TPaletteEditor::Edits, 1);
}

TEST_F(DesignerPalette, AToolbarWizardGetsAButtonThatRunsIt) {
  GetWizardRegistry()->Register(TPaletteWizard::StaticClass(), nullptr, true);
  struct TUnregister {
    ~TUnregister() { GetWizardRegistry()->Unregister(TPaletteWizard::StaticClass()); }
  } unregister;
  TfrxDesignerForm* d = Open();
  // The button is found by its hint, which is the wizard's description, as its place on the bar
  // depends on what else is registered.
  TToolButton* b = nullptr;
  for (Integer i = 0; i < d->ExtraToolsTB->ButtonCount(); ++i)
    if (U8(d->ExtraToolsTB->Buttons(i)->Hint()) == "Test wizard") b = d->ExtraToolsTB->Buttons(i);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(d->ExtraToolsTB->Visible());
  TPaletteWizard::Runs = 0;
  const Integer undo = UndoCount();
  b->Click();
  EXPECT_EQ(TPaletteWizard::Runs, 1);
  EXPECT_EQ(TPaletteWizard::Owner, d);
  // Execute answered true, and the run is recorded as one undo step.
  EXPECT_EQ(UndoCount(), undo + 1);
}

TEST_F(DesignerPalette, TwoHundredEntriesMakeTwoHundredRows) {
  // Categories of 100 members each and 100 lone classes would need classes the registry
  // keeps apart by their flags: one class with 200 flag values.
  TfrxObjectCollection* reg = GetObjectRegistry();
  // The flags start at 1 because SetUp has already registered this class with 0.
  for (Integer i = 1; i <= 200; ++i)
    reg->RegisterObject1(TPaletteZeroView::StaticClass(), nullptr, String(), String(), i, 6, {ctReport});
  TfrxDesignerForm* d = Open();
  // The 200 new entries join the six buttons a report page shows anyway: memo, line, zero view,
  // subreport, raising view and the category.
  EXPECT_EQ(RegistryButtons(true).size(), 206u);
  TToolBar* tb = d->ObjectsTB1;
  // Starts below zero so that a first button at top 0 passes. Hidden buttons are left out, since
  // only the visible ones have to stand in rows of their own.
  Integer lastTop = -1;
  for (Integer i = 0; i < tb->ButtonCount(); ++i) {
    TToolButton* b = tb->Buttons(i);
    if (!b->Visible()) continue;
    EXPECT_GT(b->Top(), lastTop);
    lastTop = b->Top();
  }
}

}  // namespace
