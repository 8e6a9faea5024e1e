// The designer's component editors: context-menu items of views, text objects, lines,
// pictures, bands and subreports, their Execute over the selection and restricted objects,
// the double-click actions (dialogs, the subreport's page, a dialog control's click handler),
// and the editors at work in the designer window; the registrations of objects and editors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DesignerTestSupport.h"
#include "DialogDriving.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnEditors.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/engine/frxDialogWindows.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "DesignerWindowSupport.h"
#include "tests/TestText.h"

namespace {

// A dialog control over a platform button (the system defines no concrete control class).
class TEditorsButtonControl : public TfrxDialogControl {
  FENWIC_CLASS(TEditorsButtonControl, TfrxDialogControl)
 public:
  explicit TEditorsButtonControl(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TButton(nullptr)));
  }
};

}  // namespace

FENWIC_IMPLEMENT_CREATABLE(TEditorsButtonControl, TfrxDialogControl)

namespace {

// A report page with a designer standing in for the window; the editors come from the
// registry as the designer gets them.
class ComponentEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    AddCodeDialects();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FPage = new TfrxReportPage(FReport.get());
    FPage->SetName(u"Page1");
    FDesigner = std::make_unique<TTestDesigner>(FReport.get(), FPage);
  }
  void TearDown() override {
    FDesigner.reset();
    FReport.reset();
  }

  template <class T>
  T* Add(TfrxComponent* Parent, const char16_t* Name) {
    auto* c = new T(Parent);
    c->SetName(Name);
    return c;
  }
  std::unique_ptr<TfrxComponentEditor> EditorFor(TfrxComponent* C, TMenu* Menu = nullptr) {
    return std::unique_ptr<TfrxComponentEditor>(GetComponentEditorRegistry()->GetComponentEditor(C, FDesigner.get(), Menu));
  }
  // The tags of the items the editor of C adds (-1 for a separator).
  std::vector<Integer> Tags(TfrxComponent* C) {
    TPopupMenu menu(nullptr);
    auto e = EditorFor(C, &menu);
    if (!e) return {-100};
    e->GetMenuItems();
    std::vector<Integer> r;
    for (Integer i = 0; i < menu.Items()->Count(); ++i) r.push_back(menu.Items()->Items(i)->Tag());
    return r;
  }
  // Execute of the editor of the first selected object, as a click on an item does.
  bool Execute(Integer Tag, bool Checked) {
    TList* sel = FDesigner->SelectedObjects();
    auto e = EditorFor(static_cast<TfrxComponent*>(sel->Items(0)));
    return e && e->Execute(Tag, Checked);
  }

  std::unique_ptr<TfrxReport> FReport;
  TfrxReportPage* FPage = nullptr;
  std::unique_ptr<TTestDesigner> FDesigner;
};

// Which items each band kind offers, horizontal and vertical, with one object selected.
TEST_F(ComponentEditors, BandItemsByKindAndDirection) {
  using TMake = std::function<TfrxBand*(TfrxComponent*)>;
  auto make = [](auto* Tag) -> TMake {
    using T = std::remove_pointer_t<decltype(Tag)>;
    return [](TfrxComponent* P) -> TfrxBand* { return new T(P); };
  };
  struct Case {
    const char* Name;
    TMake Make;
    std::vector<Integer> Horizontal, Vertical;
  };
  const Case cases[] = {
      {"report title", make((TfrxReportTitle*)nullptr), {10, 11, 12, 13, 14}, {13, 14}},
      {"report summary", make((TfrxReportSummary*)nullptr), {10, 11, 12, 13, 14}, {13, 14}},
      {"page header", make((TfrxPageHeader*)nullptr), {10, 13, 0}, {13, 0}},
      {"page footer", make((TfrxPageFooter*)nullptr), {0, 1}, {0, 1}},
      {"header", make((TfrxHeader*)nullptr), {10, 11, 12, 13, 14, 0}, {13, 14, 0}},
      {"footer", make((TfrxFooter*)nullptr), {10, 11, 12, 13}, {13}},
      {"master data", make((TfrxMasterData*)nullptr), {10, 11, 12, 13, 14, 0, 1, 2, 3, 4}, {13, 14, 0, 1}},
      {"detail data", make((TfrxDetailData*)nullptr), {10, 11, 12, 13, 14, 0, 1, 2, 3, 4}, {13, 14, 0, 1}},
      {"group header", make((TfrxGroupHeader*)nullptr), {10, 11, 12, 13, 14, 0, 1, 2, 3}, {13, 14, 0, 1, 2, 3}},
      {"group footer", make((TfrxGroupFooter*)nullptr), {10, 11, 12, 13}, {13}},
      {"child", make((TfrxChild*)nullptr), {10, 11, 12, 13, 14}, {13, 14}},
      {"column header", make((TfrxColumnHeader*)nullptr), {10}, {10}},
      {"column footer", make((TfrxColumnFooter*)nullptr), {}, {}},
      {"overlay", make((TfrxOverlay*)nullptr), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxBand* b = c.Make(FPage);
    FDesigner->Select({b});
    EXPECT_EQ(Tags(b), c.Horizontal);
    b->SetVertical(true);
    EXPECT_EQ(Tags(b), c.Vertical);
    // With a second object selected no band offers anything.
    FDesigner->Select({b, FPage});
    EXPECT_EQ(Tags(b), std::vector<Integer>{});
    delete b;
  }
}

TEST_F(ComponentEditors, ItemCaptionsAndTicksFollowTheObject) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  band->SetKeepFooter(true);
  band->SetAllowSplit(true);
  FDesigner->Select({band});
  TPopupMenu menu(nullptr);
  auto e = EditorFor(band, &menu);
  e->GetMenuItems();
  struct Item {
    const char* Caption;
    bool Checked;
  };
  const Item expected[] = {{"Stretch", false},           {"Allow Split", true},
                           {"Keep Child Together", false}, {"Print Child If Invisible", false},
                           {"Start New Page", false},      {"Print If Detail Empty", false},
                           {"Footer After Each Row", false}, {"Keep Detail Together", false},
                           {"Keep Footer Together", true},  {"Keep Header Together", false}};
  ASSERT_EQ(menu.Items()->Count(), 10);
  for (Integer i = 0; i < 10; ++i) {
    EXPECT_EQ(U8(menu.Items()->Items(i)->Caption()), expected[i].Caption);
    EXPECT_EQ(menu.Items()->Items(i)->Checked(), expected[i].Checked) << expected[i].Caption;
  }
}

// A text object's, a dot-matrix text's, a line's and a picture's items.
TEST_F(ComponentEditors, ViewItemsByClass) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* memo = Add<TfrxMemoView>(band, u"Memo1");
  memo->SetStretchMode(smMaxHeight);
  auto* dmp = Add<TfrxDMPMemoView>(band, u"DMPMemo1");
  auto* sys = Add<TfrxSysMemoView>(band, u"SysMemo1");
  auto* line = Add<TfrxLineView>(band, u"Line1");
  line->SetStretchMode(smMaxHeight);
  auto* dmpLine = Add<TfrxDMPLineView>(band, u"DMPLine1");
  auto* picture = Add<TfrxPictureView>(band, u"Picture1");
  auto* shape = Add<TfrxShapeView>(band, u"Shape1");
  const std::vector<Integer> view = {50, 51, 52, 53};
  auto with = [&](std::vector<Integer> A) {
    A.insert(A.end(), view.begin(), view.end());
    return A;
  };
  EXPECT_EQ(Tags(memo), with({1, 2, -1, 3, 4, 5, 6, 7, 8, -1, 40, 41}));
  EXPECT_EQ(Tags(sys), with({1, 2, -1, 3, 4, 5, 6, 7, 8, -1, 40, 41}));
  EXPECT_EQ(Tags(dmp), with({1, 2, -1, 3, 4, 5, 6, 7, -1, 40, 41}));
  EXPECT_EQ(Tags(line), with({0, 1}));
  EXPECT_EQ(Tags(dmpLine), with({1}));
  EXPECT_EQ(Tags(picture), with({0, 1, 2, 3, -1}));
  EXPECT_EQ(Tags(shape), view);

  // "Stretch" of text is the actual height, of lines the maximal one.
  TPopupMenu menu(nullptr);
  EditorFor(memo, &menu)->GetMenuItems();
  EXPECT_FALSE(menu.Items()->Items(10)->Checked());
  EXPECT_TRUE(menu.Items()->Items(11)->Checked());
  TPopupMenu lineMenu(nullptr);
  EditorFor(line, &lineMenu)->GetMenuItems();
  EXPECT_TRUE(lineMenu.Items()->Items(1)->Checked());
}

// Word Wrap on a text object reaches every selected text object and no picture; Shift
// reaches all three; restricted objects are left out, and with only those the result is false.
TEST_F(ComponentEditors, ExecuteOverTheSelection) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* m1 = Add<TfrxMemoView>(band, u"Memo1");
  auto* m2 = Add<TfrxMemoView>(band, u"Memo2");
  auto* pic = Add<TfrxPictureView>(band, u"Picture1");
  auto* line = Add<TfrxLineView>(band, u"Line1");
  m1->SetText(u"kept");
  FDesigner->Select({m1, m2, pic});
  EXPECT_TRUE(Execute(4, true));
  EXPECT_TRUE(m1->WordWrap());
  EXPECT_TRUE(m2->WordWrap());
  EXPECT_TRUE(Execute(50, true));
  for (TfrxView* v : std::vector<TfrxView*>{m1, m2, pic}) EXPECT_EQ(v->ShiftMode(), smAlways) << U8(v->Name());
  EXPECT_TRUE(Execute(51, true));
  EXPECT_EQ(m2->ShiftMode(), smWhenOverlapped);
  EXPECT_EQ(pic->ShiftMode(), smWhenOverlapped);
  EXPECT_TRUE(Execute(52, false));
  EXPECT_FALSE(pic->Visible());

  // From the picture's menu the picture items reach the picture only.
  FDesigner->Select({pic, m1});
  EXPECT_TRUE(Execute(2, true));
  EXPECT_TRUE(pic->Center());
  EXPECT_EQ(Trim(m1->Text()), u"kept");

  // Restricted objects are skipped; with nothing left the result is false.
  m2->SetRestrictions({rfDontModify});
  FDesigner->Select({m1, m2});
  EXPECT_TRUE(Execute(4, false));
  EXPECT_FALSE(m1->WordWrap());
  EXPECT_TRUE(m2->WordWrap());
  FDesigner->Select({m2});
  EXPECT_FALSE(Execute(4, false));
  EXPECT_FALSE(Execute(50, false));
  EXPECT_TRUE(m2->WordWrap());
  EXPECT_EQ(m2->ShiftMode(), smWhenOverlapped);

  // Lines: Diagonal and Stretch, view items first.
  FDesigner->Select({line, m1});
  EXPECT_TRUE(Execute(0, true));
  EXPECT_TRUE(line->Diagonal());
  EXPECT_TRUE(Execute(1, true));
  EXPECT_EQ(line->StretchMode(), smMaxHeight);
  EXPECT_EQ(m1->StretchMode(), smDontStretch);
  EXPECT_TRUE(Execute(1, false));
  EXPECT_EQ(line->StretchMode(), smDontStretch);
  line->SetRestrictions({rfDontModify});
  FDesigner->Select({line});
  EXPECT_FALSE(Execute(0, false));
  EXPECT_TRUE(line->Diagonal());
}

// The text items one by one, and Clear Contents on text that is empty already.
TEST_F(ComponentEditors, TextItems) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* m = Add<TfrxMemoView>(band, u"Memo1");
  auto* empty = Add<TfrxMemoView>(band, u"Memo2");
  m->SetText(u"some text");
  struct Case {
    Integer Tag;
    std::function<bool()> Get;
  };
  const Case cases[] = {
      {3, [m] { return m->AutoWidth(); }},        {4, [m] { return m->WordWrap(); }},
      {5, [m] { return m->SuppressRepeated(); }}, {6, [m] { return m->HideZeros(); }},
      {7, [m] { return m->AllowExpressions(); }}, {8, [m] { return m->AllowHTMLTags(); }},
      {40, [m] { return m->StretchMode() == smActualHeight; }},
      {41, [m] { return m->StretchMode() == smMaxHeight; }},
  };
  FDesigner->Select({m});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    EXPECT_TRUE(Execute(c.Tag, true));
    EXPECT_TRUE(c.Get());
    EXPECT_TRUE(Execute(c.Tag, false));
    EXPECT_FALSE(c.Get());
  }
  EXPECT_EQ(m->StretchMode(), smDontStretch);
  EXPECT_TRUE(Execute(2, true));
  EXPECT_EQ(m->Memo()->Count(), 0);
  FDesigner->Select({empty});
  EXPECT_TRUE(Execute(2, true));
}

// Display Format: the dialog on a copy of the clicked object's format; OK gives it to every
// selected text object, Cancel to none.
TEST_F(ComponentEditors, DisplayFormatThroughTheDialog) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* m1 = Add<TfrxMemoView>(band, u"Memo1");
  auto* m2 = Add<TfrxMemoView>(band, u"Memo2");
  m1->DisplayFormat()->SetKind(fkNumeric);
  m1->DisplayFormat()->SetFormatStr(u"%2.2f");
  FDesigner->Select({m1, m2});
  dialogtest::WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& D) {
    EXPECT_EQ(D.Format()->FormatStr(), u"%2.2f");
    D.SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(Execute(1, false));
  EXPECT_EQ(m2->DisplayFormat()->Kind(), fkText);
  dialogtest::WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& D) { D.SetModalResult(mrOk); }});
  EXPECT_TRUE(Execute(1, false));
  EXPECT_EQ(m2->DisplayFormat()->Kind(), fkNumeric);
  EXPECT_EQ(m2->DisplayFormat()->FormatStr(), u"%2.2f");
}

// Band items act on the first selected band; restricted bands answer false.
TEST_F(ComponentEditors, BandExecute) {
  auto* data = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* group = Add<TfrxGroupHeader>(FPage, u"GroupHeader1");
  auto* footer = Add<TfrxPageFooter>(FPage, u"PageFooter1");
  auto* column = Add<TfrxColumnHeader>(FPage, u"ColumnHeader1");
  auto* overlay = Add<TfrxOverlay>(FPage, u"Overlay1");
  struct Case {
    const char* Name;
    TfrxBand* Band;
    Integer Tag;
    std::function<bool()> Get;
  };
  const Case cases[] = {
      {"stretch", data, 10, [=] { return data->Stretched(); }},
      {"split", data, 11, [=] { return data->AllowSplit(); }},
      {"keep child", data, 12, [=] { return data->KeepChild(); }},
      {"print child", data, 13, [=] { return data->PrintChildIfInvisible(); }},
      {"new page", data, 14, [=] { return data->StartNewPage(); }},
      {"print if empty", data, 0, [=] { return data->PrintIfDetailEmpty(); }},
      {"footer after each", data, 1, [=] { return data->FooterAfterEach(); }},
      {"keep detail", data, 2, [=] { return data->KeepTogether(); }},
      {"keep footer", data, 3, [=] { return data->KeepFooter(); }},
      {"keep header", data, 4, [=] { return data->KeepHeader(); }},
      {"keep group", group, 0, [=] { return group->KeepTogether(); }},
      {"reprint", group, 1, [=] { return group->ReprintOnNewPage(); }},
      {"drill down", group, 2, [=] { return group->DrillDown(); }},
      {"on first", footer, 0, [=] { return footer->PrintOnFirstPage(); }},
      {"on last", footer, 1, [=] { return footer->PrintOnLastPage(); }},
      {"column stretch", column, 10, [=] { return column->Stretched(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FDesigner->Select({c.Band});
    EXPECT_TRUE(Execute(c.Tag, true));
    EXPECT_TRUE(c.Get());
    EXPECT_TRUE(Execute(c.Tag, false));
    EXPECT_FALSE(c.Get());
    c.Band->SetRestrictions({rfDontModify});
    EXPECT_FALSE(Execute(c.Tag, true));
    EXPECT_FALSE(c.Get());
    c.Band->SetRestrictions({});
  }
  FDesigner->Select({overlay});
  EXPECT_FALSE(Execute(10, true));
  EXPECT_FALSE(overlay->Stretched());
}

// Reset Page Numbers checked also starts a new page; unchecked leaves it.
TEST_F(ComponentEditors, ResetPageNumbersStartsANewPage) {
  auto* group = Add<TfrxGroupHeader>(FPage, u"GroupHeader1");
  FDesigner->Select({group});
  EXPECT_TRUE(Execute(3, true));
  EXPECT_TRUE(group->ResetPageNumbers());
  EXPECT_TRUE(group->StartNewPage());
  EXPECT_TRUE(Execute(3, false));
  EXPECT_FALSE(group->ResetPageNumbers());
  EXPECT_TRUE(group->StartNewPage());
  group->SetStartNewPage(false);
  EXPECT_TRUE(Execute(3, false));
  EXPECT_FALSE(group->StartNewPage());
}

// A subreport's double click shows its page and changes nothing; Print On Parent.
TEST_F(ComponentEditors, Subreport) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* sub = Add<TfrxSubreport>(band, u"Subreport1");
  auto* subPage = new TfrxReportPage(FReport.get());
  subPage->SetName(u"Page2");
  sub->SetPage(subPage);
  FDesigner->Select({sub});
  auto e = EditorFor(sub);
  ASSERT_TRUE(e->HasEditor());
  EXPECT_FALSE(e->Edit());
  EXPECT_EQ(FDesigner->Page(), subPage);
  EXPECT_FALSE(FDesigner->Modified());
  EXPECT_EQ(Tags(sub), std::vector<Integer>{0});
  EXPECT_TRUE(Execute(0, true));
  EXPECT_TRUE(sub->PrintOnParent());
  sub->SetRestrictions({rfDontModify});
  EXPECT_FALSE(Execute(0, false));
  EXPECT_TRUE(sub->PrintOnParent());
  // The page of a subreport has no page options dialog.
  auto pageEditor = EditorFor(subPage);
  ASSERT_TRUE(pageEditor);
  EXPECT_TRUE(pageEditor->HasEditor());
  EXPECT_FALSE(pageEditor->Edit());
  // Without a page the double click does nothing.
  sub->SetPage(nullptr);
  FDesigner->SetPage(FPage);
  EXPECT_FALSE(EditorFor(sub)->Edit());
  EXPECT_EQ(FDesigner->Page(), FPage);
}

// The text object's dialog: on OK its text and an emptied data field; Cancel changes nothing.
// The system text's dialog starts from the object's text.
TEST_F(ComponentEditors, TextDialogs) {
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  auto* m = Add<TfrxMemoView>(band, u"Memo1");
  m->SetText(u"old");
  m->SetDataField(u"Name");
  auto e = EditorFor(m);
  ASSERT_TRUE(e->HasEditor());
  dialogtest::WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& D) {
    D.Memo->SetText(u"new");
    D.SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(e->Edit());
  EXPECT_EQ(Trim(m->Text()), u"old");
  EXPECT_EQ(m->DataField(), u"Name");
  dialogtest::WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& D) {
    EXPECT_EQ(Trim(D.Memo->Text()), u"old");
    D.Memo->SetText(u"new");
    dialogtest::Click(D.OkB);
  }});
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(Trim(m->Text()), u"new");
  EXPECT_EQ(m->DataField(), u"");

  auto* sys = Add<TfrxSysMemoView>(band, u"SysMemo1");
  sys->SetText(u"[Page#]");
  auto se = EditorFor(sys);
  ASSERT_TRUE(se->HasEditor());
  dialogtest::WhenOpen<TfrxSysMemoEditorForm>({[](TfrxSysMemoEditorForm& D) {
    EXPECT_EQ(Trim(D.Text()), u"[Page#]");
    D.SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(se->Edit());
  EXPECT_EQ(Trim(sys->Text()), u"[Page#]");
}

// A dialog control's double click names, adds and shows its click handler in each dialect;
// a second one only shows it; a script without a place for it leaves the control unnamed.
TEST_F(ComponentEditors, DialogControlClickHandler) {
  struct Case {
    const char16_t* Language;
    std::vector<String> Script;
    std::vector<String> After;
  };
  const Case cases[] = {
      {u"PascalScript",
       {u"begin", u"", u"end."},
       {u"procedure Button1OnClick(Sender: TfrxComponent);", u"begin", u"", u"end;", u"", u"begin", u"", u"end."}},
      {u"C++Script",
       {u"{", u"", u"}"},
       {u"void Button1OnClick(TfrxComponent Sender)", u"{", u"", u"}", u"", u"{", u"", u"}"}},
      {u"BasicScript", {u"main"}, {u"sub Button1OnClick(Sender)", u"", u"", u"end sub", u"", u"main"}},
      {u"JScript", {u"main();"}, {u"function Button1OnClick(Sender)", u"{", u"", u"}", u"", u"main();"}},
  };
  auto* dialog = new TfrxDialogPage(FReport.get());
  dialog->SetName(u"Dialog1");
  auto* button = Add<TEditorsButtonControl>(dialog, u"Button1");
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Language));
    FReport->SetScriptLanguage(c.Language);
    FReport->ScriptText()->Clear();
    for (const String& l : c.Script) FReport->ScriptText()->Add(l);
    button->FOnClick.clear();
    auto e = EditorFor(button);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->HasEditor());
    EXPECT_TRUE(e->Edit());
    EXPECT_EQ(button->FOnClick, u"Button1OnClick");
    EXPECT_EQ(FReport->ScriptText()->ToVector(), c.After);
    EXPECT_FALSE(EditorFor(button)->Edit());
    EXPECT_EQ(FReport->ScriptText()->ToVector(), c.After);
  }
  // A handler of that name that exists already is taken, not added again.
  FReport->SetScriptLanguage(u"PascalScript");
  FReport->ScriptText()->SetText(u"procedure Button1OnClick(Sender: TfrxComponent);\r\nbegin\r\nend;\r\nbegin\r\nend.");
  const std::vector<String> before = FReport->ScriptText()->ToVector();
  button->FOnClick.clear();
  EXPECT_TRUE(EditorFor(button)->Edit());
  EXPECT_EQ(button->FOnClick, u"Button1OnClick");
  EXPECT_EQ(FReport->ScriptText()->ToVector(), before);

  // No place: the control keeps no name of a missing procedure and the user is told.
  TTestDialogResponder responder;
  FReport->SetScriptLanguage(u"BasicScript");
  FReport->ScriptText()->Clear();
  button->FOnClick.clear();
  EXPECT_FALSE(EditorFor(button)->Edit());
  EXPECT_EQ(button->FOnClick, u"");
  EXPECT_EQ(FReport->ScriptText()->Count(), 0);
  ASSERT_EQ(responder.Shown().size(), 1u);
  EXPECT_EQ(responder.LastShown().Text, GetResourceTable()->Get(u"dsCantFindProc"));
}

// Objects without an editor and many selected objects.
TEST_F(ComponentEditors, SelectionsWithoutEditorsAndLargeSelections) {
  auto* dialog = new TfrxDialogPage(FReport.get());
  EXPECT_EQ(EditorFor(dialog), nullptr);
  auto* data = new TfrxDataPage(FReport.get());
  EXPECT_EQ(EditorFor(data), nullptr);
  auto* band = Add<TfrxMasterData>(FPage, u"MasterData1");
  std::vector<TfrxMemoView*> memos;
  FDesigner->SelectedObjects()->Clear();
  for (int i = 0; i < 3000; ++i) {
    auto* m = new TfrxMemoView(band);
    memos.push_back(m);
    FDesigner->SelectedObjects()->Add(m);
    // A band among them: it is no text object and no view.
    if (i == 1500) FDesigner->SelectedObjects()->Add(band);
  }
  EXPECT_TRUE(Execute(4, true));
  for (TfrxMemoView* m : memos) ASSERT_TRUE(m->WordWrap());
  EXPECT_FALSE(band->Stretched());
}

// --- in the designer window ---------------------------------------------------------------

class ComponentEditorsInDesigner : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    // Undo reads the button back from a snapshot by its class name.
    RegisterClass(TEditorsButtonControl::StaticClass());
    // Message boxes answer at once and are recorded.
    Responder = std::make_unique<TTestDialogResponder>();
    FReport = std::make_unique<TfrxReport>(nullptr);
    FReport->SetName(u"Report1");
    Page = new TfrxReportPage(FReport.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetTop(100);
    Band->SetHeight(60);
    Memo = new TfrxMemoView(Band);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(20, 10, 150, 20);
    Memo->SetText(u"text");
    Picture = new TfrxPictureView(Band);
    Picture->SetName(u"Picture1");
    Picture->SetBounds(250, 0, 60, 50);
    Dialog = new TfrxDialogPage(FReport.get());
    Dialog->SetName(u"Dialog1");
    Dialog->SetWidth(300);
    Dialog->SetHeight(200);
    Button = new TEditorsButtonControl(Dialog);
    Button->SetName(u"Button1");
    Button->SetBounds(20, 20, 75, 25);
    AddCodeDialects();
    EmptyScript(FReport->ScriptText(), FReport->ScriptLanguage());
    D = ShowDesignerWindow(new TfrxDesignerForm(nullptr, FReport.get()), FReport.get());
    D->SetPage(Page);
    Pump(200);
  }
  void TearDown() override {
    CloseDesignerWindow(D);
    FReport.reset();
    for (const TDialogRequest& r : Responder->Shown()) ADD_FAILURE() << "message: " << U8(r.Text);
    Responder.reset();
  }
  static void Pump(int Ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < end) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  TPoint At(TfrxComponent* C) {
    TDesignerWorkspace* w = D->Workspace();
    return Point(static_cast<Integer>(C->AbsLeft() + 10) + w->Origin().X,
                 static_cast<Integer>(C->AbsTop() + 10) + w->Origin().Y);
  }
  Integer UndoCount() { return D->UndoBuffer()->UndoCount(); }

  std::unique_ptr<TfrxReport> FReport;
  TfrxReportPage* Page = nullptr;
  TfrxBand* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  TfrxPictureView* Picture = nullptr;
  TfrxDialogPage* Dialog = nullptr;
  TfrxDialogControl* Button = nullptr;
  TfrxDesignerForm* D = nullptr;
  std::unique_ptr<TTestDialogResponder> Responder;
};

// A double click on a text object opens its dialog; OK records the new text as a change.
TEST_F(ComponentEditorsInDesigner, DoubleClickOpensTheTextDialog) {
  const TPoint p = At(Memo);
  // The first click selects the text object (a double click on anything else would open
  // another dialog).
  SimulateClick(D->Workspace(), p.X, p.Y);
  Pump(100);
  ASSERT_EQ(D->SelectedObjects()->Count(), 1);
  ASSERT_EQ(D->SelectedObjects()->Items(0), static_cast<void*>(Memo));
  bool opened = false;
  dialogtest::WhenOpen<TfrxMemoEditorForm>({[&](TfrxMemoEditorForm& F) {
    opened = true;
    EXPECT_EQ(F.MemoView(), Memo);
    F.Memo->SetText(u"changed");
    dialogtest::Click(F.OkB);
  }});
  SimulateDblClick(D->Workspace(), p.X, p.Y);
  Pump(300);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Trim(Memo->Text()), u"changed");
  EXPECT_TRUE(D->Modified());
}

// A right press shows the text editor's items in the surface's menu; a click on Word Wrap
// (on by default) turns it off and records one change that Undo takes back.
TEST_F(ComponentEditorsInDesigner, ContextMenuItemsAndAClick) {
  const TPoint p = At(Memo);
  SimulateMouseDown(D->Workspace(), mbRight, {}, p.X, p.Y);
  Pump(400);
  ASSERT_EQ(D->SelectedObjects()->Count(), 1);
  ASSERT_EQ(D->SelectedObjects()->Items(0), static_cast<void*>(Memo));
  const std::vector<String> entries = OpenPopupMenuEntries();
  TfrxResources* res = GetResourceTable();
  std::vector<String> wanted;
  for (const char16_t* key : {u"mvFormat", u"mvClear", u"-", u"mvAutoWidth", u"mvWWrap", u"mvSuppress", u"mvHideZ",
                              u"mvExpr", u"mvHTML", u"-", u"mvStretch", u"mvStretchToMax", u"mvShift", u"mvShiftOver",
                              u"mvVisible", u"mvPrintable"})
    wanted.push_back(key == String(u"-") ? String(u"-") : res->Get(key));
  if (!entries.empty()) {
    // The editor's items stand together in the menu, in their order.
    auto at = std::search(entries.begin(), entries.end(), wanted.begin(), wanted.end());
    EXPECT_NE(at, entries.end());
  }
  D->PagePopup->CloseMenu();
  TMenuItem* wrap = nullptr;
  TMenuItem* items = D->PagePopup->Items();
  for (Integer i = 0; i < items->Count(); ++i)
    if (items->Items(i)->Caption() == res->Get(u"mvWWrap")) wrap = items->Items(i);
  ASSERT_NE(wrap, nullptr);
  ASSERT_TRUE(Memo->WordWrap());
  EXPECT_TRUE(wrap->Checked());
  const Integer undo = UndoCount();
  wrap->Click();
  EXPECT_FALSE(Memo->WordWrap());
  EXPECT_TRUE(D->Modified());
  EXPECT_EQ(UndoCount(), undo + 1);
  D->UndoCmdClick(D);
  auto* memo = ObjectAs<TfrxMemoView>(FReport->FindObject(u"Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->WordWrap());
}

// The picture dialog's OK puts the picture into the window's cache and gives the view its number.
TEST_F(ComponentEditorsInDesigner, PictureGoesIntoTheCache) {
  D->SelectedObjects()->Clear();
  D->SelectedObjects()->Add(Picture);
  auto e = std::unique_ptr<TfrxComponentEditor>(GetComponentEditorRegistry()->GetComponentEditor(Picture, D, nullptr));
  ASSERT_TRUE(e && e->HasEditor());
  const Integer before = D->PictureCache()->Count();
  dialogtest::WhenOpen<TfrxPictureEditorForm>({[](TfrxPictureEditorForm& F) {
    TBitmap* b = F.Image->Picture()->Bitmap();
    b->SetSize(8, 6);
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->FillRect(Rect(0, 0, 8, 6));
    F.SetModalResult(mrOk);
  }});
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(Picture->Picture()->Width(), 8);
  EXPECT_EQ(D->PictureCache()->Count(), before + 1);
  EXPECT_EQ(Picture->ImageIndex(), D->PictureCache()->Count());
}

// A dialog control's double click in the window: the code window with the caret in the new
// handler's body; the second time on the body line of the existing handler.
TEST_F(ComponentEditorsInDesigner, DialogControlOpensTheCodeWindow) {
  D->SetPage(Dialog);
  Pump(100);
  D->SelectedObjects()->Clear();
  D->SelectedObjects()->Add(Button);
  const Integer at = D->CodeWindow()->Lines()->Count();
  ASSERT_GE(at, 1);
  D->EditObject(D);
  EXPECT_EQ(D->Page(), nullptr);
  EXPECT_EQ(Button->FOnClick, u"Button1OnClick");
  const Integer head = FindEventHandler(D->CodeWindow()->Lines(), FReport->ScriptLanguage(), u"Button1OnClick");
  ASSERT_GE(head, 0);
  EXPECT_EQ(D->CodeWindow()->GetPos().X, 3);
  EXPECT_EQ(D->CodeWindow()->GetPos().Y, head + 3);
  EXPECT_EQ(D->CodeWindow()->Lines()->Count(), at + 5);
  EXPECT_TRUE(D->Modified());
  D->CodeWindow()->SetPos(1, 1);
  std::unique_ptr<TfrxComponentEditor>(GetComponentEditorRegistry()->GetComponentEditor(Button, D, nullptr))->Edit();
  EXPECT_EQ(D->CodeWindow()->GetPos().X, 1);
  EXPECT_EQ(D->CodeWindow()->GetPos().Y, head + 3);
  EXPECT_EQ(D->CodeWindow()->Lines()->Count(), at + 5);
}

// --- registrations -------------------------------------------------------------------------

// Which editor class each kind of component gets.
TEST(DesignerRegistrations, EditorLookup) {
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  struct Case {
    const char* Name;
    TfrxComponent* Component;
    TClass Editor;  // nil: none
  };
  auto* dialogPage = new TfrxDialogPage(&report);
  const Case cases[] = {
      {"master data", new TfrxMasterData(page), TfrxDataBandEditor::StaticClass()},
      {"detail data", new TfrxDetailData(page), TfrxDataBandEditor::StaticClass()},
      {"footer", new TfrxFooter(page), TfrxBandEditor::StaticClass()},
      {"report title", new TfrxReportTitle(page), TfrxBandEditor::StaticClass()},
      {"group footer", new TfrxGroupFooter(page), TfrxBandEditor::StaticClass()},
      {"child", new TfrxChild(page), TfrxBandEditor::StaticClass()},
      {"header", new TfrxHeader(page), TfrxHeaderEditor::StaticClass()},
      {"page header", new TfrxPageHeader(page), TfrxPageHeaderEditor::StaticClass()},
      {"page footer", new TfrxPageFooter(page), TfrxPageFooterEditor::StaticClass()},
      {"group header", new TfrxGroupHeader(page), TfrxGroupHeaderEditor::StaticClass()},
      {"column header", new TfrxColumnHeader(page), TfrxColumnHeaderEditor::StaticClass()},
      {"column footer", new TfrxColumnFooter(page), TfrxColumnFooterEditor::StaticClass()},
      {"overlay", new TfrxOverlay(page), TfrxOverlayEditor::StaticClass()},
      {"report page", page, TfrxPageEditor::StaticClass()},
      {"dot-matrix page", new TfrxDMPPage(&report), TfrxPageEditor::StaticClass()},
      {"shape", new TfrxShapeView(page), TfrxViewEditor::StaticClass()},
      {"memo", new TfrxMemoView(page), TfrxMemoEditor::StaticClass()},
      {"dot-matrix memo", new TfrxDMPMemoView(page), TfrxMemoEditor::StaticClass()},
      {"system memo", new TfrxSysMemoView(page), TfrxSysMemoEditor::StaticClass()},
      {"line", new TfrxLineView(page), TfrxLineEditor::StaticClass()},
      {"dot-matrix line", new TfrxDMPLineView(page), TfrxLineEditor::StaticClass()},
      {"picture", new TfrxPictureView(page), TfrxPictureEditor::StaticClass()},
      {"subreport", new TfrxSubreport(page), TfrxSubreportEditor::StaticClass()},
      {"dialog control", new TEditorsButtonControl(dialogPage), TfrxDialogControlEditor::StaticClass()},
      {"dialog page", dialogPage, nullptr},
      {"data page", new TfrxDataPage(&report), nullptr},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TfrxComponentEditor> e(GetComponentEditorRegistry()->GetComponentEditor(c.Component, nullptr, nullptr));
    EXPECT_EQ(e ? e->ClassType() : nullptr, c.Editor) << c.Name;
    if (e) {
      EXPECT_EQ(e->Component(), c.Component) << c.Name;
    }
  }
}

// The sixteen object and category entries, in order, with the categories the registry derives.
TEST(DesignerRegistrations, ObjectEntries) {
  struct Entry {
    TClass Class;
    const char16_t* Category;
    const char16_t* Hint;
    Word Flags;
    Integer Image;
    TfrxObjectCategories Categories;
  };
  const TfrxObjectCategories report{ctReport};
  const Entry expected[] = {
      {TfrxMemoView::StaticClass(), u"", u"", 0, 2, {ctData, ctReport}},
      {TfrxPictureView::StaticClass(), u"", u"", 0, 3, report},
      {TfrxSubreport::StaticClass(), u"", u"", 0, 4, {ctReport, ctDMP}},
      {TfrxSysMemoView::StaticClass(), u"", u"", 0, 32, report},
      {nullptr, u"Draw", u"obCatDraw", 0, 6, {}},
      {nullptr, u"Other", u"obCatOther", 0, 66, {}},
      {TfrxLineView::StaticClass(), u"Draw", u"", 0, 5, {ctData, ctReport}},
      {TfrxLineView::StaticClass(), u"Draw", u"obDiagLine", 1, 7, report},
      {TfrxLineView::StaticClass(), u"Draw", u"obDiagLine", 2, 63, report},
      {TfrxLineView::StaticClass(), u"Draw", u"obDiagLine", 3, 64, report},
      {TfrxLineView::StaticClass(), u"Draw", u"obDiagLine", 4, 65, report},
      {TfrxShapeView::StaticClass(), u"Draw", u"obRect", 0, 8, report},
      {TfrxShapeView::StaticClass(), u"Draw", u"obRoundRect", 1, 9, report},
      {TfrxShapeView::StaticClass(), u"Draw", u"obEllipse", 2, 10, report},
      {TfrxShapeView::StaticClass(), u"Draw", u"obTrian", 3, 11, report},
      {TfrxShapeView::StaticClass(), u"Draw", u"obDiamond", 4, 31, report},
  };
  TfrxObjectCollection* reg = GetObjectRegistry();
  // Other modules register before and after: the designer's entries keep their order.
  auto sameEntry = [](const TfrxObjectItem* I, const Entry& E) {
    return I->ClassRef == E.Class && I->Flags == E.Flags && I->CategoryName == E.Category;
  };
  Integer from = 0;
  while (from < reg->Count() && !sameEntry(reg->Items(from), expected[0])) ++from;
  ASSERT_LE(from + 16, reg->Count());
  for (Integer i = 0; i < 16; ++i) {
    const TfrxObjectItem* it = reg->Items(from + i);
    const Entry& e = expected[i];
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(it->ClassRef, e.Class);
    EXPECT_EQ(it->CategoryName, String(e.Category));
    EXPECT_EQ(it->ButtonHint, String(e.Hint));
    EXPECT_EQ(it->Flags, e.Flags);
    EXPECT_EQ(it->ButtonImageIndex, e.Image);
    EXPECT_EQ(it->Category, e.Categories);
    EXPECT_EQ(it->ButtonBmp, nullptr);
    // Every entry shows a picture of its own in the palette.
    TBitmap b;
    ASSERT_TRUE(GetResourceTable()->ObjectImages()->GetBitmap(e.Image, &b));
    Integer drawn = 0;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x)
        if (ColorToRGB(b.Canvas()->Pixel(x, y)) != ColorToRGB(b.Canvas()->Pixel(0, 15))) ++drawn;
    EXPECT_GT(drawn, 12);
  }
  // Registering again adds no entry (same classes and flags; categories by name).
  const Integer count = reg->Count();
  frxRegisterDesignerEditors();
  EXPECT_EQ(reg->Count(), count);
  // Object classes are found by name, so that templates can be read.
  EXPECT_EQ(GetClass(u"TfrxShapeView"), TfrxShapeView::StaticClass());
  EXPECT_EQ(GetClass(u"TfrxSysMemoView"), TfrxSysMemoView::StaticClass());
}

}  // namespace
