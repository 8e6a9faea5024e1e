// Forms and controls built from the form description: form borders and sizes, the attribute
// rules (numbers, yes/no, enumeration words, anchors, filters), containers and tab sheets, the
// tab order, the fixed settings, and the events that reach the main form's handlers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/dbControlBinding.h"
#include "app/dbControls.h"
#include "app/dbLoadForm.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/app/StartUpFixture.h"
#include "tests/app/TestFolder.h"
#include "tests/TestText.h"

namespace {

// Each test gets freshly created fixed forms, the main form among them, and builds further forms
// from short pieces of XML through Build. The controls are then looked up by name with Find and
// compared with the attributes written in the XML. No start-up runs here, so a test sees what
// LoadForms does by itself.
class LoadForm : public ::testing::Test {
 protected:
  // FreeFixedForms runs before CreateFixedForms, so fixed forms still present from earlier in the
  // process are gone before the new ones are made.
  void SetUp() override {
    Application->Initialize();
    FreeFixedForms();
    CreateFixedForms();
  }
  // The forms in Built are deleted here, before the fixed forms. A test that deletes such a form
  // itself must also take it out of Built, or it would be deleted twice.
  void TearDown() override {
    for (TForm* f : Built) delete f;
    FreeFixedForms();
  }
  // Builds one further form from a form element's XML.
  TForm* Build(const std::string& FormXml) {
    // LoadForms gives its first element to the main form. An empty frmMainX therefore stands in
    // front, and the element passed as FormXml becomes the second one, which is built as a new
    // form.
    std::vector<TFormElement> forms = ParseFormsDescription("<main><frmMainX/>" + FormXml + "</main>");
    forms.erase(forms.begin());
    const Integer before = Application->ComponentCount();
    std::vector<TFormElement> all{TFormElement{u"frmMainX", {}, {}}};
    all.insert(all.end(), forms.begin(), forms.end());
    LoadForms(frmMainFenwic, all);
    // A new form is added to the end of Application's components, so the last one is the form just
    // built. Pass one form element at a time: with several, Build would return and record the last
    // of them alone.
    TForm* f = dynamic_cast<TForm*>(Application->Components(Application->ComponentCount() - 1));
    EXPECT_GT(Application->ComponentCount(), before);
    if (f) Built.push_back(f);
    return f;
  }
  template <class T>
  T* Find(TForm* F, const char16_t* Name) {
    // Gives null both when the form owns no component of that name and when the component is of
    // another class. Controls nested in containers are found too, because the loader makes the
    // form their owner.
    return dynamic_cast<T*>(F->FindComponent(Name));
  }
  // Forms made by Build that TearDown has to delete. When LoadForms throws, nothing is added.
  std::vector<TForm*> Built;
};

// The attribute is compared exactly: "True" gives the border bsSingle, while "true" counts as
// missing and leaves bsSizeable. A missing size becomes 640 by 480.
TEST_F(LoadForm, FormBordersAndSizes) {
  struct Case {
    const char* Attrs;
    TFormBorderStyle Border;
    Integer W, H;
  } cases[] = {
      {"Sizeable=\"True\" Width=\"300\" Height=\"200\"", bsSingle, 300, 200},
      {"Sizeable=\"true\"", bsSizeable, 640, 480},
      {"", bsSizeable, 640, 480},
      {"Width=\"99999\" Height=\"-5\"", bsSizeable, 32767, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Attrs);
    TForm* f = Build(std::string("<frmP Caption=\"P\" ") + c.Attrs + "/>");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(U8(f->Name()), "frmP");
    EXPECT_EQ(f->BorderStyle(), c.Border);
    // The maximize icon goes together with the sizeable border, so a bsSingle form must not have
    // it.
    EXPECT_EQ(f->BorderIcons().Contains(biMaximize), c.Border == bsSizeable);
    // Client sizes are compared for positive pairs. The last row, with a height of -5, is checked
    // for its name, border and icons.
    if (c.W > 0 && c.H > 0) {
      EXPECT_EQ(f->ClientWidth(), c.W);
      EXPECT_EQ(f->ClientHeight(), c.H);
    }
    // Each round builds a form named frmP again, so the one of this round is deleted at once and
    // taken out of Built, where it is the last entry.
    delete f;
    Built.pop_back();
  }
  // The main form takes the first element.
  LoadForms(frmMainFenwic, ParseFormsDescription("<main><frmPeople Caption=\"People\" Sizeable=\"True\" Width=\"500\"/></main>"));
  EXPECT_EQ(U8(frmMainFenwic->Name()), "frmPeople");
  EXPECT_EQ(U8(frmMainFenwic->Caption()), "People");
  EXPECT_EQ(frmMainFenwic->ClientWidth(), 500);
  // Width and height fall back separately: the element gives a width of 500 and no height, so the
  // height is the default 480.
  EXPECT_EQ(frmMainFenwic->ClientHeight(), 480);
  EXPECT_EQ(frmMainFenwic->BorderStyle(), bsSingle);
}

// One form holds a control for each rule, usually a valid value on one control and a missing or
// unusable one on another. An unusable value falls back to a default and raises nothing.
TEST_F(LoadForm, AttributeRules) {
  TForm* f = Build(
      "<frmP>"
      "<TdbEdit Name=\"e1\" Left=\"$10\" Top=\"x\" Width=\"50\" Height=\"21\" dbAnchors=\"2222\" dbFilter=\"(=\" "
      " dbDefaultValue=\"d\" FontStyle=\"5\" FontSize=\"12\"/>"
      "<TdbEdit Name=\"e2\" dbAnchors=\"22\" dbFilter=\"like\"/>"
      "<TdbEdit Name=\"e3\" dbFilter=\"%s%\" ReadOnly=\"True\"/>"
      "<TdbDateTimePicker Name=\"p1\" dbFilter=\"%s%\" Kind=\"dtkTime\" dbDefaultChecked=\"True\"/>"
      "<TdbDateTimePicker Name=\"p2\" dbFilter=\")=\" Kind=\"dtkNone\"/>"
      "<TdbMonthCalendar Name=\"m1\" dbFilter=\"(\"/>"
      "<TdbEditCount Name=\"n1\"/>"
      "<TdbEditCount Name=\"n2\" ReadOnly=\"True\"/>"
      "<TdbButton Name=\"b1\" dbActionType=\"adbReport\" dbSQL=\"a\\r\\nb\" dbSortAsc=\"True\"/>"
      "<TdbButton Name=\"b2\" dbActionType=\"adbSaveRecord\"/>"
      "<TdbButton Name=\"b3\" dbActionType=\"adbCloseForm\" dbReportOpenIn=\"rpoPDF\"/>"
      "<TdbButton Name=\"b4\" dbActionType=\"nonsense\"/>"
      "<TdbCheckBox Name=\"c1\" dbDefaultState=\"cbGrayed\" AllowGrayed=\"True\"/>"
      "<TdbComboBox Name=\"cb\"/>"
      "<TdbStringGrid Name=\"g\" dbFilter=\"[t].a &lt; 3\" dbAutoExecute=\"True\"/>"
      "<TdbFileToDatabase Name=\"fd\"/>"
      "<Unknown Name=\"u\"/>"
      "</frmP>");
  ASSERT_NE(f, nullptr);
  auto* e1 = Find<TdbEdit>(f, u"e1");
  ASSERT_NE(e1, nullptr);
  EXPECT_EQ(e1->Owner(), f);
  EXPECT_EQ(e1->Parent(), f);
  // A leading $ marks a hexadecimal number, so "$10" is 16. The "x" given for Top is no number and
  // becomes 0.
  EXPECT_EQ(e1->Left(), 16);
  EXPECT_EQ(e1->Top(), 0);
  EXPECT_EQ(e1->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
  // A round bracket stands for an angle bracket, which XML would need escaped: "(=" becomes "<=",
  // and ")=" on p2 becomes ">=".
  EXPECT_EQ(U8(e1->dbFilter), "<=");
  // Building the edit stores dbDefaultValue but does not put it into the text.
  EXPECT_EQ(e1->Text(), u"");
  EXPECT_EQ(U8(e1->dbDefaultValue), "d");
  // FontStyle is a sum of bits in the order bold 1, italic 2, underline 4, so 5 = 1 + 4 is bold
  // and underlined.
  EXPECT_EQ(e1->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(e1->Font()->Size(), 12);
  EXPECT_EQ(e1->Color(), clWindow);
  auto* e2 = Find<TdbEdit>(f, u"e2");
  EXPECT_EQ(e2->Anchors(), (TAnchors{akLeft, akTop}));
  // "like" is not an accepted filter, so "=" takes its place, whereas the "%s%" of e3 is kept as
  // written.
  EXPECT_EQ(U8(e2->dbFilter), "=");
  EXPECT_EQ(e2->Font()->Size(), 8);
  EXPECT_EQ(U8(Find<TdbEdit>(f, u"e3")->dbFilter), "%s%");
  EXPECT_TRUE(Find<TdbEdit>(f, u"e3")->ReadOnly());
  auto* p1 = Find<TdbDateTimePicker>(f, u"p1");
  // The same "%s%" that an edit keeps is turned into "=" for a date picker: which filters are
  // accepted depends on the kind of control.
  EXPECT_EQ(U8(p1->dbFilter), "=");
  EXPECT_EQ(p1->Kind(), dtkTime);
  EXPECT_TRUE(p1->Checked());
  EXPECT_TRUE(p1->ShowCheckbox());
  auto* p2 = Find<TdbDateTimePicker>(f, u"p2");
  EXPECT_EQ(U8(p2->dbFilter), ">=");
  // "dtkNone" is not a usable kind, so the picker shows a date.
  EXPECT_EQ(p2->Kind(), dtkDate);
  EXPECT_FALSE(p2->Checked());
  EXPECT_EQ(U8(Find<TdbMonthCalendar>(f, u"m1")->dbFilter), "=");
  EXPECT_FALSE(Find<TdbEditCount>(f, u"n1")->ReadOnly());
  EXPECT_TRUE(Find<TdbEditCount>(f, u"n2")->ReadOnly());
  auto* b1 = Find<TdbButton>(f, u"b1");
  EXPECT_EQ(b1->dbActionType, adbReport);
  EXPECT_EQ(b1->dbGeneralTableId, -1);
  // The XML holds the six characters a, backslash, r, backslash, n, b. The loader turns the two
  // escapes into a real carriage return and line feed, which leaves four characters.
  EXPECT_EQ(U8(b1->dbSQL), "a\r\nb");
  EXPECT_TRUE(b1->dbSortAsc);
  EXPECT_EQ(b1->Images(), frmMainFenwic->ImageListButtonIcons);
  // The action type sets the button's keys: a save button becomes the default button, pressed by
  // Enter, and the close button b3 the cancel button, pressed by Esc.
  EXPECT_TRUE(Find<TdbButton>(f, u"b2")->Default());
  EXPECT_FALSE(Find<TdbButton>(f, u"b2")->dbSortAsc);  // missing: descending
  EXPECT_TRUE(Find<TdbButton>(f, u"b3")->Cancel());
  EXPECT_EQ(Find<TdbButton>(f, u"b3")->dbReportOpenIn, rpoPDF);
  // An unknown action word falls back to adbSearch.
  EXPECT_EQ(Find<TdbButton>(f, u"b4")->dbActionType, adbSearch);
  EXPECT_EQ(Find<TdbCheckBox>(f, u"c1")->State(), cbGrayed);
  EXPECT_EQ(Find<TdbComboBox>(f, u"cb")->DropDownCount(), 8);
  // The element is called TdbStringGrid, but the class built for it is TdbStringGridEx, which is
  // what the cast must name.
  auto* g = Find<TdbStringGridEx>(f, u"g");
  EXPECT_EQ(U8(g->dbFilter), "[t].a < 3");
  EXPECT_TRUE(g->dbAutoExecute);
  EXPECT_EQ(g->Options(), (TGridOptions{goDisableColumnMoving, goGrid, goHeader, goSelectFullRow}));
  EXPECT_EQ(g->RowSize(), 18);
  EXPECT_EQ(g->dbSQLConnection(), frmMainFenwic->SQLConnection);
  // The file control's buttons: their images from the main form's list, both shown, with hints.
  auto* fd = Find<TdbFileToDatabase>(f, u"fd");
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->Images(), frmMainFenwic->ImageListButtonEdit);
  const TEditButton* left = fd->LeftButton();
  const TEditButton* right = fd->RightButton();
  EXPECT_TRUE(left->Visible() && right->Visible());
  EXPECT_EQ((std::vector<Integer>{left->ImageIndex(), left->HotImageIndex(), left->PressedImageIndex()}),
            (std::vector<Integer>{4, 5, 6}));
  EXPECT_EQ((std::vector<Integer>{right->ImageIndex(), right->HotImageIndex(), right->PressedImageIndex(),
                                  right->DisabledImageIndex()}),
            (std::vector<Integer>{0, 1, 2, 3}));
  EXPECT_FALSE(left->Hint().empty());
  EXPECT_FALSE(right->Hint().empty());
  EXPECT_TRUE(fd->ShowHint());
  // An element of an unknown kind is skipped without an error, and the rest of the form is still
  // built.
  EXPECT_EQ(f->FindComponent(u"u"), nullptr);
}

// The sheets are written in the order 2, 0, 1 and the edits out of tab order, so a result in the
// order of the XML would fail.
TEST_F(LoadForm, ContainersTabSheetsAndTabOrder) {
  TForm* f = Build(
      "<frmP>"
      "<TdbEdit Name=\"last\" TabStop=\"True\"/>"
      "<TdbEdit Name=\"second\" TabOrder=\"1\" TabStop=\"True\"/>"
      "<TdbPageControl Name=\"pc\" TabOrder=\"0\" TabStop=\"True\">"
      "  <TdbTabSheet Name=\"s2\" Caption=\"Two\" PageIndex=\"2\"><TdbEdit Name=\"inner\"/></TdbTabSheet>"
      "  <TdbTabSheet Name=\"s0\" Caption=\"Zero\" PageIndex=\"0\"/>"
      "  <TdbTabSheet Name=\"s1\" Caption=\"One\" PageIndex=\"1\"/>"
      "</TdbPageControl>"
      "<TdbPanel Name=\"panel\"><TdbGroupBox Name=\"box\"><TdbCheckBox Name=\"deep\"/></TdbGroupBox></TdbPanel>"
      "<TdbTabSheet Name=\"panel\"><TdbEdit Name=\"viaSheet\"/></TdbTabSheet>"
      "</frmP>");
  ASSERT_NE(f, nullptr);
  auto* pc = Find<TPageControl>(f, u"pc");
  ASSERT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(U8(pc->Pages(0)->Name()), "s0");
  EXPECT_EQ(U8(pc->Pages(1)->Name()), "s1");
  EXPECT_EQ(U8(pc->Pages(2)->Name()), "s2");
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  // The owner is the form although the parent is the page control. This is what lets FindComponent
  // on the form reach sheets and the controls inside them.
  EXPECT_EQ(pc->Pages(0)->Owner(), f);
  auto* inner = Find<TdbEdit>(f, u"inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(U8(inner->Parent()->Name()), "s2");
  auto* deep = Find<TdbCheckBox>(f, u"deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->Owner(), f);
  EXPECT_EQ(U8(deep->Parent()->Name()), "box");
  // A tab sheet directly under a form builds nothing itself; its children go into the
  // control of the same name.
  auto* viaSheet = Find<TdbEdit>(f, u"viaSheet");
  ASSERT_NE(viaSheet, nullptr);
  EXPECT_EQ(U8(viaSheet->Parent()->Name()), "panel");
  EXPECT_FALSE(Find<TdbPanel>(f, u"panel")->TabStop());
  // Tab order: numbered ones first, a missing TabOrder last.
  EXPECT_LT(pc->TabOrder(), Find<TdbEdit>(f, u"second")->TabOrder());
  // "last" stands first in the XML but has no TabOrder, so it must come after "second" with its 1.
  EXPECT_LT(Find<TdbEdit>(f, u"second")->TabOrder(), Find<TdbEdit>(f, u"last")->TabOrder());
  // Each line is a tab order, a comma and a name. "5" sorts before an empty number, "x" counts as
  // empty and so ties with it, and 5 sorts after -1, which shows that the numbers are compared
  // with their sign.
  TStringList l;
  l.Add(u"5,a");
  l.Add(u",b");
  l.Add(u"x,c");
  l.Add(u"-1,d");
  EXPECT_LT(CompareTabOrder(&l, 0, 1), 0);
  EXPECT_EQ(CompareTabOrder(&l, 1, 2), 0);
  EXPECT_GT(CompareTabOrder(&l, 0, 3), 0);
}

TEST_F(LoadForm, DuplicateNamesAndHandlers) {
  // Names must be unique within a form even across classes, here an edit and a memo.
  EXPECT_THROW(Build("<frmP><TdbEdit Name=\"a\"/><TdbMemo Name=\"a\"/></frmP>"), Exception);
  TForm* f = Build(
      "<frmQ>"
      "<TdbButton Name=\"search\" dbActionType=\"adbSearch\"/>"
      "<TdbButton Name=\"show\" dbActionType=\"adbShowRecord\"/>"
      "<TdbEdit Name=\"e\" dbIncremSearch=\"search\"/>"
      "<TdbEdit Name=\"e2\" dbIncremSearch=\"show\"/>"
      "<TdbEdit Name=\"e3\" dbIncremSearch=\"missing\"/>"
      "<TdbCheckBox Name=\"c\" dbIncremSearch=\"search\"/>"
      "</frmQ>");
  ASSERT_NE(f, nullptr);
  auto* search = Find<TdbButton>(f, u"search");
  ASSERT_TRUE(static_cast<bool>(search->OnClick));
  int clicks = 0;
  // The handler set by the loader is replaced by a counter after the form is built. The edits must
  // therefore reach the button's handler at the time of the event and not keep the one it had at
  // loading.
  search->OnClick = [&](TObject*) { ++clicks; };
  // Adds 100, so a wrong click on this button cannot be mistaken for one of the search button's.
  Find<TdbButton>(f, u"show")->OnClick = [&](TObject*) { clicks += 100; };
  // Changing a text raises the edit's change event.
  auto* e = Find<TdbEdit>(f, u"e");
  e->SetText(u"http://x");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e->Cursor(), crHandPoint);
  EXPECT_EQ(e->Font()->Color(), clHotLight);
  EXPECT_EQ(e->Font()->Style(), (TFontStyles{fsUnderline}));
  // The prefix is matched exactly and at the very start, so capitals or a leading space give a
  // plain text, and the link look must be taken back. Both changes still click the search button,
  // which brings the count from 1 to 3.
  for (const char16_t* plain : {u"HTTP://x", u" http://x"}) {
    e->SetText(plain);
    EXPECT_EQ(e->Cursor(), crDefault);
    EXPECT_EQ(e->Font()->Color(), clWindowText);
  }
  EXPECT_EQ(clicks, 3);
  Find<TdbEdit>(f, u"e2")->SetText(u"y");  // a show-record button is not clicked
  // A dbIncremSearch that names no existing button is ignored, so the count stays at 3.
  Find<TdbEdit>(f, u"e3")->SetText(u"y");
  EXPECT_EQ(clicks, 3);
  auto* c = Find<TdbCheckBox>(f, u"c");
  // The check box reaches the search button through its click event, called here directly with the
  // box as the sender.
  c->OnClick(c);
  EXPECT_EQ(clicks, 4);
}

// Every data control kind of the loader's table builds through its binding a control of the
// class the table names, and that control finds the same binding; the other kinds build
// controls that have none.
TEST_F(LoadForm, EachDataKindBuildsThroughItsBinding) {
  // The XML is made from the loader's own table, so a kind added there is tested without a change
  // here. Each control is named "c" plus its element, which gives distinct names to look up below.
  std::string xml = "<frmK>";
  for (const TControlKind& k : ControlKinds())
    if (std::u16string_view(k.Element) != u"TdbTabSheet") xml += "<" + U8(k.Element) + " Name=\"c" + U8(k.Element) + "\"/>";
  TForm* f = Build(xml + "</frmK>");
  ASSERT_NE(f, nullptr);
  for (const TControlKind& k : ControlKinds()) {
    if (std::u16string_view(k.Element) == u"TdbTabSheet") continue;
    SCOPED_TRACE(U8(k.Element));
    TComponent* c = f->FindComponent(u"c" + String(k.Element));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(U8(c->ClassName()), U8(k.Creates));
    // A kind without a binding function carries no data, and BindingOf must then give null.
    if (!k.Binding) {
      EXPECT_EQ(BindingOf(c), nullptr);
      continue;
    }
    EXPECT_EQ(U8(k.Binding().ControlClass()->Name), U8(k.Creates));
    // The addresses are compared: the control must find the very same binding object, not an equal
    // one.
    EXPECT_EQ(BindingOf(c), &k.Binding());
  }
}

// The start-up builds the forms, gives the grids their stored widths and runs the main
// form's self-loading grids; closing stores the widths of the grids that were filled.
class LoadFormStartUp : public TStartUpTest {
 protected:
  // The base class comes first, as it prepares the folder that Dir writes to. Every test then has
  // a person table described, and writes its own forms.xml before it starts the application.
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", "[person]\n-name=TEXT\n");
  }
};

// The keys in [Grids] are form, grid, and then ColCount or a column position. The three grids
// cover a stored width with a filled grid, placeholder columns, and a count that cannot be read.
TEST_F(LoadFormStartUp, GridWidthsAndSelfLoadingGrids) {
  Dir.Write("forms.xml",
            "<main><frmPeople Caption=\"People\">"
            "<TdbStringGrid Name=\"grid\" dbGeneralTable=\"person\" dbListFields=\"person.name\" "
            " dbAutoExecute=\"True\"/>"
            "<TdbStringGrid Name=\"idle\" dbGeneralTable=\"person\" dbListFields=\"person.name\"/>"
            "</frmPeople><frmOther><TdbStringGrid Name=\"g3\"/></frmOther></main>");
  Dir.Write("settings.ini",
            "[Grids]\nfrmPeople.grid.ColCount=3\nfrmPeople.grid.0=150\nfrmPeople.grid.2=60\n"
            "frmPeople.idle.ColCount=2\nfrmPeople.idle.1=77\nfrmOther.g3.ColCount=x\n");
  StartWithoutDialogs();
  EXPECT_EQ(U8(frmMainFenwic->Name()), "frmPeople");
  auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"grid"));
  auto* idle = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"idle"));
  ASSERT_NE(grid, nullptr);
  // The self-loading grid ran: its name column took the stored width of position 0.
  EXPECT_TRUE(grid->dbIfUsed);
  // Filling decides the number of columns: the stored ColCount is 3, but the grid has 2
  // afterwards.
  ASSERT_EQ(grid->Columns()->Count(), 2);
  EXPECT_EQ(grid->Columns()->Item(0)->Width(), 150);
  // The other grid carries its placeholder columns with their widths.
  EXPECT_FALSE(idle->dbIfUsed);
  ASSERT_EQ(idle->Columns()->Count(), 2);
  EXPECT_EQ(idle->Columns()->Item(1)->Width(), 77);
  // A count that is not a number gives five placeholders.
  TForm* other = dynamic_cast<TForm*>(FormNamed(u"frmOther"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(dynamic_cast<TdbStringGridEx*>(other->FindComponent(u"g3"))->Columns()->Count(), 5);

  // Differs from the stored 150, so the check below can tell a newly saved width from the old one.
  grid->Columns()->Item(0)->SetWidth(123);
  // The main form's close handler saves the settings. It is called directly, since closing the
  // main form ends the application, and the modal dialogs of later tests in this process would
  // then return at once.
  TCloseAction action = caHide;
  frmMainFenwic->FormClose(frmMainFenwic, action);
  // A new reader on the file, so the checks see what was really written to disk.
  TMemIniFile ini(Dir.File("settings.ini"));
  // The count was written anew, from 3 to the 2 columns the grid has now.
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmPeople.grid.ColCount", 0), 2);
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmPeople.grid.0", 0), 123);
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmPeople.grid.2", 0), 60);  // left in the file
  // A grid never filled keeps its keys.
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmPeople.idle.ColCount", 0), 2);
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmPeople.idle.1", 0), 77);
  delete other;
}

TEST_F(LoadFormStartUp, DeveloperTools) {
  Dir.Write("forms.xml", "<main><frmPeople/></main>");
  Start();
  TfrmMainFenwic* m = frmMainFenwic;
  m->SQLConnection->ExecuteDirect(u"INSERT INTO person (name) VALUES ('Ann'), ('Bob')");
  m->MemoInput264325->SetText(u"SELECT id, name FROM person ORDER BY id");
  m->bSQL234235->Click();
  // The output is the row count, one line for each field name, and one line for each row with a
  // bar after every value.
  EXPECT_EQ(U8(m->MemoOut236235->Lines()->Text()), "No:2\r\nid\r\nname\r\n1|Ann|\r\n2|Bob|\r\n");
  m->MemoInput264325->SetText(u"SELECT name FROM person WHERE 0");
  m->bSQL234235->Click();
  // Without rows the field names are still listed, followed by NO RESULT. The UPDATE below returns
  // no fields, so there the names are missing too.
  EXPECT_EQ(U8(m->MemoOut236235->Lines()->Text()), "No:0\r\nname\r\nNO RESULT\r\n");
  m->MemoInput264325->SetText(u"UPDATE person SET name = name");
  m->bSQL234235->Click();
  EXPECT_EQ(U8(m->MemoOut236235->Lines()->Text()), "No:0\r\nNO RESULT\r\n");
  // "Create Tables" reads tables.ini of the application folder and creates the tables the
  // database lacks; those that exist are left as they are.
  Dir.Write("tables.ini", "[city]\n-name=TEXT\n[person]\n-name=TEXT\n[after]\n_x=TEXT\n");
  // Clears earlier dialogs, so that the check after the click speaks of that click alone.
  Dialogs.ClearShown();
  m->Button111545->Click();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(m->SQLConnection->Query(u"SELECT name FROM person")->RecordCount(), 2);
  // "after" stands behind the existing person in the file, so its presence shows that the run went
  // on past a table it had to leave alone.
  EXPECT_EQ(m->SQLConnection->Query(u"SELECT name FROM sqlite_master WHERE name = 'after'")->RecordCount(), 1);
}

// "b" is written first but has the higher TabOrder, so the focus on "a" shows that the tab order
// decides and not the order in the XML.
TEST_F(LoadFormStartUp, FurtherFormsFocusTheirFirstControl) {
  Dir.Write("forms.xml",
            "<main><frmPeople/><frmPerson><TdbEdit Name=\"b\" TabStop=\"True\" TabOrder=\"1\"/>"
            "<TdbEdit Name=\"a\" TabStop=\"True\" TabOrder=\"0\"/></frmPerson></main>");
  Start();
  TCustomForm* person = FormNamed(u"frmPerson");
  ASSERT_NE(person, nullptr);
  EXPECT_EQ(person->Position(), poScreenCenter);
  person->Show();
  Application->ProcessMessages();
  // A form without an active control gives an empty name here, so the test fails with a readable
  // comparison instead of using a null pointer.
  EXPECT_EQ(U8(person->ActiveControl() ? person->ActiveControl()->Name() : String()), "a");
  delete person;
}

// The sample application builds all its forms; its person form nests a panel in a tab sheet
// of a page control. With FENWIC_SCREENSHOT_DIR set (e.g. to docs/ under Xvfb) the main form
// is saved there as fenwic-people.png.
TEST_F(LoadFormStartUp, TheSampleApplication) {
  // A fatal failure inside the helper ends only the helper. This wrapper ends the test as well,
  // before it starts an incomplete folder.
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  StartWithoutDialogs();
  EXPECT_EQ(U8(frmMainFenwic->Caption()), "People");
  TCustomForm* person = FormNamed(u"frmPerson");
  ASSERT_NE(person, nullptr);
  auto* pages = dynamic_cast<TPageControl*>(person->FindComponent(u"pcPerson"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(U8(pages->Pages(0)->Name()), "tsPerson");
  EXPECT_EQ(U8(pages->Pages(1)->Name()), "tsNotes");
  auto* photo = dynamic_cast<TControl*>(person->FindComponent(u"imPhoto"));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(U8(photo->Parent()->Name()), "pnPhoto");
  EXPECT_EQ(U8(photo->Parent()->Parent()->Name()), "tsPerson");
  auto* grid = dynamic_cast<TdbStringGridEx*>(frmMainFenwic->FindComponent(u"gridPeople"));
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->dbIfUsed);  // a self-loading grid of the main form
  EXPECT_EQ(grid->Columns()->Count(), 9);

  // The cities go in before the persons, whose id_city refers to them as 1 and 2.
  RunScript(frmMainFenwic->SQLConnection, 
      u"INSERT INTO city (name) VALUES ('Oslo'), ('Rome');"
      u"INSERT INTO person (record_count, name, born, phone, is_member, id_city) VALUES "
      u"(1, 'Ann Lee', '1980-04-17 00:00:00.000', '555-0101', 1, 1),"
      u"(2, 'Bob Stone', '1975-11-02 00:00:00.000', '555-0102', 0, 2),"
      u"(3, 'Cid Moss', '1990-06-30 00:00:00.000', '555-0103', 1, 1)");
  // The grid already ran during the start-up, before these rows existed, so it has to run again to
  // show them.
  grid->dbExecute();
  Application->ProcessMessages();
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  // An empty variable counts as unset, and the picture then goes into the test's own folder.
  const String file = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"fenwic-people.png"
                                        : Dir.File("fenwic-people.png");
  SaveControlScreenshot(frmMainFenwic, file);
  EXPECT_TRUE(FileExists(file));
  delete person;
}

// The three files fail in different ways: an element that is not closed, a wrong root element, and
// a name used twice in one form. Each must end in one error dialog with the main form still shown.
TEST_F(LoadFormStartUp, ABadFileEndsTheStartUpThroughTheDefaultHandler) {
  const char* files[] = {"<main><frmPeople><TdbEdit Name=\"a\"></frmPeople></main>",
                         "<forms/>",
                         "<main><frmPeople><TdbEdit Name=\"a\"/><TdbMemo Name=\"a\"/></frmPeople></main>"};
  for (const char* xml : files) {
    SCOPED_TRACE(xml);
    Dialogs.ClearShown();
    Dir.Write("forms.xml", xml);
    Start();
    // Fatal on purpose, since the next line reads the first dialog.
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].DlgType, mtError);
    EXPECT_TRUE(frmMainFenwic->Visible());
    EXPECT_TRUE(FieldExists(u"person", u"name"));  // the steps before ran
  }
  // After the loop the dialogs are those of the last file, so this checks that the message about
  // the doubled name says which name it is.
  EXPECT_NE(U8(Dialogs.Shown()[0].Text).find("\"a\""), std::string::npos) << U8(Dialogs.Shown()[0].Text);
}

}  // namespace
