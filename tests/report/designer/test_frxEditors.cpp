// The designer's property editors: units on both axes in every unit and both decimal
// conventions, refused numbers, datasets and fields with the memo text rewrite, script event
// handlers in the four dialects, the dialog editors driven through their dialogs, printers,
// papers and styles, and the owner-drawn check boxes, brush and frame-style samples.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DesignerTestSupport.h"
#include "DialogDriving.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditStrings.h"
#include "report/designer/frxEditors.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

// A dataset that refers to another dataset (a detail naming its master).
class TEdDetailDataSet : public TfrxUserDataSet {
  FENWIC_CLASS(TEdDetailDataSet, TfrxUserDataSet)
 public:
  explicit TEdDetailDataSet(TComponent* AOwner) : TfrxUserDataSet(AOwner) {}
  // A plain reference that owns nothing. The fixture's DataSets vector keeps both this dataset and
  // the one it points to alive.
  TfrxDataSet* FMaster = nullptr;
};
// Publishing the field under the name "Master" is what gives it a row in the property list.
// Without this block the lookup of "Master" in the tests would return null.
FENWIC_PUBLISHED(TEdDetailDataSet, TfrxUserDataSet) { P.Field(u"Master", &TEdDetailDataSet::FMaster); }

// A view with a bitmap property.
class TEdGlyphView : public TfrxView {
  FENWIC_CLASS(TEdGlyphView, TfrxView)
 public:
  // The bitmap is created together with the view, so the getter returns an object even before a
  // picture has been loaded.
  explicit TEdGlyphView(TComponent* AOwner) : TfrxView(AOwner), FGlyph(std::make_unique<TBitmap>()) {}
  TBitmap* Glyph() const { return FGlyph.get(); }
  // The content is assigned into the view's own bitmap. The caller's pointer is not kept, so
  // whoever passes a temporary bitmap still has to free it.
  void SetGlyph(TBitmap* V) { FGlyph->Assign(V); }
  std::unique_ptr<TBitmap> FGlyph;
};
FENWIC_PUBLISHED(TEdGlyphView, TfrxView) { P.Prop(u"Glyph", &TEdGlyphView::Glyph, &TEdGlyphView::SetGlyph); }

namespace {

using namespace dialogtest;

// Expected texts are looked up by key in the same resource table the editors use, so the tests do
// not depend on the wording of a translation.
String Res(const char16_t* Key) { return GetResourceTable()->Get(Key); }

// The editor of a property (a dotted path reaches sub-properties) of the objects' common list.
class TRows {
 public:
  // The list built here owns the editors, so a pointer returned by operator() is good for the life
  // of this object. A temporary such as Rows({x})("Y")->Edit() works because it lives to the end
  // of the full expression.
  TRows(std::vector<TObject*> Objs, TfrxCustomDesigner* D) : FList(BuildCommonPropertyList(Objs, D)) {}
  // Walks one list per path segment. For "PrintOptions.Printer" the first pass finds the dot at
  // 12, looks up "PrintOptions", moves to its sub-list and sets start to 13. The second pass finds
  // no dot and returns the editor of "Printer". A name missing at either level gives null, which
  // the tests also use to show that a row is absent.
  TfrxPropertyEditor* operator()(const std::string& Path) const {
    TfrxPropertyList* list = FList.get();
    size_t start = 0;
    while (list) {
      const size_t dot = Path.find('.', start);
      const std::string part = Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      TfrxPropertyItem* found = nullptr;
      for (Integer i = 0; i < list->Count(); ++i)
        if (U8(list->Items(i)->Editor()->GetName()) == part) found = list->Items(i);
      if (!found) return nullptr;
      if (dot == std::string::npos) return found->Editor();
      // An item without sub-properties yields null here, which ends the loop and makes the whole
      // lookup return null.
      list = found->SubProperty();
      start = dot + 1;
    }
    return nullptr;
  }

 private:
  std::unique_ptr<TfrxPropertyList> FList;
};

// A report page with a band and four memos, two datasets, a settings file of its own.
class PropertyEditorsBase : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportLibrary();
    frxRegisterPropertyEditorEntries();
    AddCodeDialects();
    // The separator is global to the process, so the old one is saved before the period is set,
    // and TearDown puts it back. Tests that switch to a comma rely on this.
    OldSeparator = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u'.';
    // The path carries the name of the running test, so tests do not pick up settings written by
    // one another.
    IniPath = std::filesystem::temp_directory_path() /
              ("fenwic-editors-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetName(u"Report1");
    Report->SetIniFile(Utf8ToString(IniPath.string()));
    // Page, band and memos are created with an owner, and the fixture holds them as plain
    // pointers. They go away with the report, so none of them may be used after Report.reset().
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetDefaults();
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetBounds(0, 100, 700, 40);
    for (Integer i = 0; i < 4; ++i) {
      Memo[i] = new TfrxMemoView(Band);
      // Names count from 1 while the array counts from 0: Memo[0] is "Memo1" and Memo[2] is
      // "Memo3". The handler names expected in the script tests depend on this shift.
      Memo[i]->SetName(u"Memo" + IntToStr(i + 1));
      // The left edges are 10, 130, 250 and 370. With a width of 100 the memos do not overlap, and
      // the last one ends at 470, inside the band's 700.
      Memo[i]->SetBounds(10 + 120 * i, 0, 100, 20);
      Memo[i]->SetText(u"Text " + IntToStr(i + 1));
    }
    // The order of these two calls is the order in which the dataset value lists are expected to
    // show the names.
    Orders = AddDataSet(u"Orders", {u"Amount", u"Date"});
    Customers = AddDataSet(u"Customers", {u"Name", u"City"});
  }
  void TearDown() override {
    // The report goes before the datasets, because its list and its memos hold plain pointers to
    // them. Left to the destructors the order would be the reverse, since DataSets is declared
    // after Report.
    Report.reset();
    DataSets.clear();
    FormatSettings.DecimalSeparator = OldSeparator;
    // Events still queued are handled first and released widgets deleted afterwards, so neither is
    // carried over into the next test.
    ProcessPendingEvents();
    DeleteReleasedWidgets();
    // Removing a file that does not exist is not an error for this function, so a test that wrote
    // no settings needs no special case.
    std::filesystem::remove(IniPath);
  }
  // The dataset gets no owner. The report's list refers to it and the DataSets vector frees it,
  // which is why a test that creates its own dataset has to add it in both places.
  TfrxUserDataSet* AddDataSet(const String& Name, std::initializer_list<const char16_t*> Fields) {
    auto* ds = new TfrxUserDataSet(nullptr);
    ds->SetName(Name);
    // The user name is what the value lists show and what goes into a memo's text, as in
    // [Customers."Name"]. Here it equals the component name.
    ds->SetUserName(Name);
    for (const char16_t* f : Fields) ds->Fields()->Add(f);
    Report->DataSets()->Add(ds);
    DataSets.emplace_back(ds);
    return ds;
  }

  Char OldSeparator = u'.';
  std::filesystem::path IniPath;
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo[4] = {};
  TfrxUserDataSet* Orders = nullptr;
  TfrxUserDataSet* Customers = nullptr;
  std::vector<std::unique_ptr<TfrxDataSet>> DataSets;
};

// With a stand-in designer on the page.
class PropertyEditors : public PropertyEditorsBase {
 protected:
  void SetUp() override {
    PropertyEditorsBase::SetUp();
    // Created after the base set-up, because it needs the finished report and page. TearDown drops
    // it before the base frees them.
    Designer = std::make_unique<TTestDesigner>(Report.get(), Page);
  }
  void TearDown() override {
    Designer.reset();
    PropertyEditorsBase::TearDown();
  }
  TRows Rows(std::vector<TObject*> Objs) { return TRows(std::move(Objs), Designer.get()); }
  std::unique_ptr<TTestDesigner> Designer;
};

// With the designer window (its units and its code window).
class PropertyEditorsWindow : public PropertyEditorsBase {
 protected:
  void SetUp() override {
    PropertyEditorsBase::SetUp();
    Application->Initialize();
    Window = new TfrxDesignerForm(nullptr, Report.get());
    // The report has to know its designer window before the editors run. TearDown clears the link
    // again before the report is destroyed.
    Report->SetDesigner(Window);
    Window->SetBounds(0, 0, 1000, 700);
    Window->Show();
  }
  void TearDown() override {
    // The order counts: the modified flag is cleared before closing, messages are processed while
    // the report still refers to the window, and the base frees the report last.
    Window->SetModified(false);
    Window->Close();
    Application->ProcessMessages();
    Report->SetDesigner(nullptr);
    PropertyEditorsBase::TearDown();
  }
  TRows Rows(std::vector<TObject*> Objs) { return TRows(std::move(Objs), Window); }
  // A plain pointer. The window is ended by Close in TearDown and not by a delete, so it must not
  // be used after that.
  TfrxDesignerForm* Window = nullptr;
};

// Lets one table of expected texts serve both conventions: "37.80" becomes "37,80" for a comma,
// and a text without a period comes back unchanged.
String WithSeparator(const char* S, Char Sep) {
  String r = Utf8ToString(S);
  for (Char& c : r)
    if (c == u'.') c = Sep;
  return r;
}

// --- units -----------------------------------------------------------------------------------

TEST_F(PropertyEditorsWindow, UnitEditorsShowPixelsAndMillimetresInTheDesignersUnits) {
  struct {
    TfrxDesignerUnits Units;
    const char* Prop;  // "Memo.X" or "Page.X"
    Extended Stored;
    const char* Shown;
  } cases[] = {
      {duCM, "Memo.Left", 37.7953L, "1.00"},       {duCM, "Memo.Left", 96, "2.54"},
      {duCM, "Memo.Top", 0, "0"},                  {duInches, "Memo.Top", 96, "1"},
      {duInches, "Memo.Width", 48, "0.50"},        {duPixels, "Memo.Left", 37.7953L, "37.80"},
      {duPixels, "Memo.Height", 20, "20"},         {duChars, "Memo.Width", 96, "10"},
      {duChars, "Memo.Height", 34, "2"},           {duChars, "Memo.Left", 34, "3.54"},
      {duCM, "Page.PaperWidth", 210, "21"},        {duPixels, "Page.PaperWidth", 210, "793.70"},
      {duInches, "Page.PaperHeight", 254, "10"},   {duCM, "Page.LeftMargin", 12.5L, "1.25"},
      {duChars, "Page.PaperWidth", 210, "82.68"},    {duChars, "Page.PaperHeight", 297, "66.03"},
      {duPixels, "Page.BottomMargin", 25.4L, "96"}, {duInches, "Page.TopMargin", 10, "0.39"},
      // Values a conversion left a rounding error away from whole.
      {duCM, "Memo.Left", 2 * 96 / 2.54L, "2"},    {duChars, "Page.PaperWidth", 254, "100"},
      {duCM, "Memo.Left", 0.01L, "0.00"},
  };
  // The whole table runs once for a period and once for a comma. The stored numbers stay the same,
  // and just the expected text is adapted.
  for (Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    for (const auto& c : cases) {
      const std::string prop(c.Prop);
      // Searching backwards from position 0 can match at the very start only, so this is a test
      // for the prefix "Page.".
      const bool onPage = prop.rfind("Page.", 0) == 0;
      TObject* obj = onPage ? static_cast<TObject*>(Page) : static_cast<TObject*>(Memo[0]);
      // The prefix selects the object and is not part of the property name, so it is cut off
      // before the name is looked up.
      const std::string name = prop.substr(prop.find('.') + 1);
      SCOPED_TRACE(prop + " in unit " + std::to_string(c.Units) + " with '" + U8(String(1, sep)) + "'");
      Window->SetUnits(c.Units);
      // The value is written straight to the property, past the editor, so that the test covers
      // the way from storage to text alone.
      SetFloatProp(obj, GetPropInfo(obj, Utf8ToString(name)), c.Stored);
      // The list is built after the unit and the value are in place, so the result does not depend
      // on editors noticing a later change.
      TRows rows = Rows({obj});
      TfrxPropertyEditor* e = rows(name);
      ASSERT_NE(e, nullptr);
      // 37.7953 pixels is about 1.0000006 cm and is expected as "1.00", while 2 * 96 / 2.54 is
      // whole but for rounding and is expected as "2". The snap to a whole number therefore has to
      // be tighter than that small difference. A tiny value such as 0.01 pixel stays "0.00" and
      // does not become "0".
      EXPECT_EQ(U8(e->GetValue()), U8(WithSeparator(c.Shown, sep)));
    }
  }
}

TEST_F(PropertyEditorsWindow, TypedValuesAreConvertedBackWithEitherSeparatorIntoEveryObject) {
  // The reverse of the table in the test before. The typed texts are not adapted to the separator,
  // so both "2,54" and "2.54" must give 96 pixels under either setting, and blanks around the
  // parts are dropped. One character line on a page is 17 pixels, or 25.4 / 96 * 17 = about 4.498
  // mm.
  struct {
    TfrxDesignerUnits Units;
    const char* Prop;
    const char* Typed;
    Extended Stored;
  } cases[] = {
      {duCM, "Memo.Left", "2,54", 96},          {duCM, "Memo.Left", "2.54", 96},
      {duCM, "Memo.Top", " 2 , 54 ", 96},       {duInches, "Memo.Left", "1", 96},
      {duPixels, "Memo.Width", "37,5", 37.5L},  {duChars, "Memo.Width", "10", 96},
      {duChars, "Memo.Height", "2", 34},        {duCM, "Page.PaperWidth", "21", 210},
      {duInches, "Page.PaperHeight", "1", 25.4L}, {duPixels, "Page.PaperWidth", "96", 25.4L},
      {duChars, "Page.PaperWidth", "1", 2.54L}, {duChars, "Page.PaperHeight", "1", 25.4L / 96 * 17},
  };
  for (Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    for (const auto& c : cases) {
      const std::string prop(c.Prop);
      const bool onPage = prop.rfind("Page.", 0) == 0;
      const std::string name = prop.substr(prop.find('.') + 1);
      SCOPED_TRACE(prop + " typed " + c.Typed);
      Window->SetUnits(c.Units);
      std::vector<TObject*> objs;
      // There is one page but several memos, so the memo cases also prove that a single SetValue
      // reaches the whole selection.
      if (onPage) objs = {Page};
      else objs = {Memo[0], Memo[1], Memo[2]};
      TRows rows = Rows(objs);
      TfrxPropertyEditor* e = rows(name);
      ASSERT_NE(e, nullptr);
      e->SetValue(Utf8ToString(c.Typed));
      // The values are read back from the objects and not through the editor, so two conversions
      // with the same mistake cannot cancel out. The small tolerance covers the rounding of the
      // unit factors.
      for (TObject* o : objs)
        EXPECT_NEAR(static_cast<double>(GetFloatProp(o, GetPropInfo(o, Utf8ToString(name)))),
                    static_cast<double>(c.Stored), 1e-6);
    }
  }
}

TEST_F(PropertyEditorsWindow, TextThatIsNoUsableNumberIsRefusedAndTheValueKept) {
  Window->SetUnits(duCM);
  // Both properties start from a known number, so a refusal that had already written something
  // would show in the checks at the end of the loop.
  Memo[0]->SetLeft(50);
  Page->SetPaperWidth(210);
  // A 1 followed by 1,048,576 zeros: it consists of digits alone, yet its value is far beyond what
  // a double can hold. Its twin made of letters tests the same length with no number in it.
  const String megabyteOfDigits = u"1" + String(1 << 20, u'0');
  const String megabyteOfLetters(1 << 20, u'x');
  // The last entry fits a double as typed, but one centimetre is about 37.8 pixels on a memo and
  // 10 mm on a page. Either factor takes it past the largest double, about 1.8e308, so the range
  // has to be checked after the conversion.
  const std::vector<String> bad = {u"",    u"   ",    u"abc",           u"1e400",           u"-1e400",
                                   u"nan", u"inf",    u"2,54,1",        megabyteOfDigits,   megabyteOfLetters,
                                   u"1e308" /* beyond a double once turned into pixels */};
  TRows memoRows = Rows({Memo[0]});
  TRows pageRows = Rows({Page});
  for (const String& text : bad) {
    // The trace takes the first 20 characters, because two of the texts are a megabyte long.
    SCOPED_TRACE(U8(text.substr(0, 20)));
    // One editor stores pixels and the other millimetres, and both have to refuse the same texts.
    for (TfrxPropertyEditor* e : {memoRows("Left"), pageRows("PaperWidth")}) {
      ASSERT_NE(e, nullptr);
      try {
        e->SetValue(text);
        // Records the failure without throwing, so the handler below does not swallow it and the
        // loop goes on with the next text.
        ADD_FAILURE() << "taken";
      } catch (const EConvertError& E) {
        // The message has to stay short even when the refused text is a megabyte long, so it
        // cannot quote its input in full.
        EXPECT_LT(E.Message().size(), 200u);
      }
    }
    EXPECT_EQ(static_cast<double>(Memo[0]->Left()), 50.0);
    EXPECT_EQ(static_cast<double>(Page->PaperWidth()), 210.0);
  }
}

TEST_F(PropertyEditors, ADesignerWithoutUnitsShowsTheReportsOwnPixels) {
  Memo[0]->SetLeft(37.5L);
  TRows rows = Rows({Memo[0]});
  // No unit is applied here: 37.5 is shown as it is stored, with two decimals because it is not
  // whole, and the 33 typed below is stored as 33 pixels.
  EXPECT_EQ(U8(rows("Left")->GetValue()), "37.50");
  rows("Left")->SetValue(u"33");
  EXPECT_EQ(static_cast<double>(Memo[0]->Left()), 33.0);
}

// --- datasets and fields -------------------------------------------------------------------

TEST_F(PropertyEditors, ChoosingADatasetRewritesTheTextOfAMemoThatHasAField) {
  // The field is set while the memo has no dataset yet. Choosing the dataset later is then the
  // step that completes the expression and replaces "Text 1".
  Memo[0]->SetDataField(u"Name");
  TRows rows = Rows({Memo[0]});
  TfrxPropertyEditor* ds = rows("DataSet");
  ASSERT_TRUE(ObjectAs<TfrxDataSetProperty>(ds));
  EXPECT_EQ(ds->GetAttributes(), (TfrxPropertyAttributes{paValueList, paMultiSelect}));
  EXPECT_EQ(ds->GetValue(), Res(u"prNotAssigned"));
  // The value list is filled on request, so GetValues has to run before Values is read.
  ds->GetValues();
  EXPECT_EQ(Lines(ds->Values()), (std::vector<std::string>{"Orders", "Customers"}));
  // The name is matched without regard to case. What the editor shows afterwards is the dataset's
  // own spelling, "Customers".
  ds->SetValue(u"customers");
  EXPECT_EQ(Memo[0]->DataSet(), Customers);
  EXPECT_EQ(U8(Memo[0]->Memo()->Strings(0)), "[Customers.\"Name\"]");
  EXPECT_EQ(U8(ds->GetValue()), "Customers");

  // A memo without a data field keeps its text; several memos all take the dataset.
  TRows both = Rows({Memo[1], Memo[2]});
  // Neither memo has a data field, so there is no expression to build and "Text 2" has to survive.
  both("DataSet")->SetValue(u"Orders");
  EXPECT_EQ(Memo[1]->DataSet(), Orders);
  EXPECT_EQ(Memo[2]->DataSet(), Orders);
  EXPECT_EQ(U8(Memo[1]->Memo()->Strings(0)), "Text 2");

  // An unknown name is refused and changes nothing; an empty text stores none.
  try {
    both("DataSet")->SetValue(u"Nobody");
    ADD_FAILURE() << "taken";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), Res(u"prInvProp"));
  }
  // The refused name must leave the earlier choice standing. The empty text that follows is a
  // different case: it is accepted and clears the dataset.
  EXPECT_EQ(Memo[1]->DataSet(), Orders);
  both("DataSet")->SetValue(u"");
  EXPECT_EQ(Memo[1]->DataSet(), nullptr);
  EXPECT_EQ(both("DataSet")->GetValue(), Res(u"prNotAssigned"));

  // A dataset the report does not list shows the text of "clDSNotIncl".
  TfrxUserDataSet foreign(nullptr);
  // This dataset is a local object that was not added to the report's list, yet the memo can still
  // point to it.
  foreign.SetUserName(u"Foreign");
  Memo[3]->SetDataSet(&foreign);
  EXPECT_EQ(Rows({Memo[3]})("DataSet")->GetValue(), Res(u"clDSNotIncl"));
  // The memo outlives the local dataset, as it is freed in TearDown, so the pointer has to be
  // cleared before the dataset goes out of scope.
  Memo[3]->SetDataSet(nullptr);
}

TEST_F(PropertyEditors, ADatasetIsNotOfferedToItself) {
  auto* detail = new TEdDetailDataSet(nullptr);
  // The vector takes over the new object before anything else is done with it, so it is freed in
  // TearDown even if a later assertion ends the test early.
  DataSets.emplace_back(detail);
  detail->SetName(u"Details");
  detail->SetUserName(u"Details");
  // Once listed, the detail is a candidate like the other two. Its absence from the expected
  // values shows that the object being edited is filtered out.
  Report->DataSets()->Add(detail);
  TRows rows = Rows({detail});
  TfrxPropertyEditor* master = rows("Master");
  ASSERT_TRUE(ObjectAs<TfrxDataSetProperty>(master));
  master->GetValues();
  EXPECT_EQ(Lines(master->Values()), (std::vector<std::string>{"Orders", "Customers"}));
  master->SetValue(u"Orders");
  EXPECT_EQ(detail->FMaster, Orders);
}

TEST_F(PropertyEditors, TheDataFieldListsTheDatasetsFieldsAndRewritesTheText) {
  // The dataset comes first this time: the field list is taken from it, and the expression needs
  // its user name.
  Memo[0]->SetDataSet(Customers);
  TRows rows = Rows({Memo[0]});
  TfrxPropertyEditor* field = rows("DataField");
  ASSERT_TRUE(ObjectAs<TfrxDataFieldProperty>(field));
  field->GetValues();
  EXPECT_EQ(Lines(field->Values()), (std::vector<std::string>{"Name", "City"}));
  // One assignment has two effects: the field name is stored and the memo's text becomes the
  // matching expression.
  field->SetValue(u"City");
  EXPECT_EQ(U8(Memo[0]->DataField()), "City");
  EXPECT_EQ(U8(Memo[0]->Memo()->Strings(0)), "[Customers.\"City\"]");
  EXPECT_EQ(U8(field->GetValue()), "City");

  // The text names the dataset by its user name even when the report does not list it.
  TfrxUserDataSet foreign(nullptr);
  foreign.SetUserName(u"Foreign");
  Memo[1]->SetDataSet(&foreign);
  Rows({Memo[1]})("DataField")->SetValue(u"Id");
  EXPECT_EQ(U8(Memo[1]->Memo()->Strings(0)), "[Foreign.\"Id\"]");
  // Cleared for the same reason as in the dataset test: the local dataset ends before the memo
  // does.
  Memo[1]->SetDataSet(nullptr);

  // Without a dataset: no fields, and the text stays.
  TRows third = Rows({Memo[2]});
  TfrxPropertyEditor* none = third("DataField");
  none->GetValues();
  EXPECT_EQ(none->Values()->Count(), 0);
  // The field name is stored even though there is no dataset to check it against. Without a
  // dataset name no expression can be built, so the text is left alone.
  none->SetValue(u"Amount");
  EXPECT_EQ(U8(Memo[2]->DataField()), "Amount");
  EXPECT_EQ(U8(Memo[2]->Memo()->Strings(0)), "Text 3");
}

// --- script events ---------------------------------------------------------------------------

TEST_F(PropertyEditorsWindow, TheEventEditorWritesListsAndShowsHandlersInEveryDialect) {
  // An empty Script stands for the dialect's own empty script, which is the case for the two
  // dialects with a main block. The other two bring a single line of their own.
  struct {
    const char16_t* Language;
    std::vector<const char16_t*> Script;  // empty: the dialect's empty script
    const char* Head;                      // the new handler's head
    const char* Foreign;                   // a head of another event type
  } cases[] = {
      {u"PascalScript", {}, "procedure Memo1OnBeforePrint(Sender: TfrxComponent);",
       "procedure Other(Sender: TfrxComponent; var Key: Char);"},
      {u"C++Script", {}, "void Memo1OnBeforePrint(TfrxComponent Sender)", "void Other(TfrxComponent Sender, char &Key)"},
      {u"BasicScript", {u"Main"}, "sub Memo1OnBeforePrint(Sender)", "sub Other(Sender, byref Key)"},
      {u"JScript", {u"main();"}, "function Memo1OnBeforePrint(Sender)", "function Other(Sender, &Key)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Language));
    Report->SetScriptLanguage(c.Language);
    TStringList script;
    if (c.Script.empty()) EmptyScript(&script, c.Language);
    else
      for (const char16_t* l : c.Script) script.Add(l);
    // A handler of another event type goes in at the top, with a blank line after it. It must not
    // be offered in the value list of this event.
    script.Insert(0, Utf8ToString(c.Foreign));
    script.Insert(1, u"");
    Window->CodeWindow()->SetLines(&script);
    // Showing the page first makes the switch to the code visible, because Page() is null while
    // the code is shown.
    Window->SetPage(Page);
    // The memos are shared by the four passes, so handler names left by the dialect before have to
    // be removed.
    for (TfrxMemoView* m : Memo) m->SetOnBeforePrint(String());

    // A new handler: named after the object, added, shown with the caret in its body.
    TRows rows = Rows({Memo[0]});
    TfrxPropertyEditor* e = rows("OnBeforePrint");
    ASSERT_TRUE(ObjectAs<TfrxEventProperty>(e));
    // Edit returns true when it has changed the property. That is why the same call returns false
    // further down for a memo whose handler already exists.
    ASSERT_TRUE(e->Edit());
    EXPECT_EQ(U8(Memo[0]->OnBeforePrint()), "Memo1OnBeforePrint");
    TStrings* lines = Window->CodeWindow()->Lines();
    const Integer head = lines->IndexOf(Utf8ToString(c.Head));
    ASSERT_GE(head, 0);
    EXPECT_EQ(Window->Page(), nullptr);
    EXPECT_EQ(Window->CodeWindow()->GetPos().X, 3);
    EXPECT_EQ(Window->CodeWindow()->GetPos().Y, head + 3);
    // The value list holds the handlers of this event type only.
    e->GetValues();
    EXPECT_EQ(Lines(e->Values()), (std::vector<std::string>{"Memo1OnBeforePrint"}));

    // A handler already named: shown, nothing changes.
    Window->SetPage(Page);
    // Taken after the new handler was added, so it serves as the baseline for showing that opening
    // an existing one adds no lines.
    const Integer count = lines->Count();
    Memo[1]->SetOnBeforePrint(u"Memo1OnBeforePrint");
    EXPECT_FALSE(Rows({Memo[1]})("OnBeforePrint")->Edit());
    EXPECT_EQ(Window->Page(), nullptr);
    EXPECT_EQ(Window->CodeWindow()->GetPos().X, 1);
    // The line is the same as for a new handler, but the column is 1, because the caret is not
    // placed behind an indent here.
    EXPECT_EQ(Window->CodeWindow()->GetPos().Y, head + 3);
    EXPECT_EQ(Window->CodeWindow()->Lines()->Count(), count);

    // A name that a procedure of the script already has is not added twice.
    Window->CodeWindow()->Lines()->Insert(0, u"");
    TStringList withSame;
    withSame.Assign(Window->CodeWindow()->Lines());
    // The third memo is called "Memo3", so this puts the very head its editor would create on the
    // first line.
    withSame.Insert(0, StringReplace(Utf8ToString(c.Head), u"Memo1", u"Memo3", {}));
    Window->CodeWindow()->SetLines(&withSame);
    ASSERT_TRUE(Rows({Memo[2]})("OnBeforePrint")->Edit());
    EXPECT_EQ(Window->CodeWindow()->Lines()->Count(), withSame.Count());
    // The existing head has index 0, so the caret line is 0 + 3. The property still receives the
    // name, which is why Edit returns true although the script did not grow.
    EXPECT_EQ(Window->CodeWindow()->GetPos().Y, 3);

    // The designer may not edit the script: nothing happens.
    {
      // The component is not handed to the window or the editor: its existence is enough for the
      // restriction to apply. The braces end it, so the rest of the pass is unrestricted again.
      TfrxDesigner comp(nullptr);
      comp.SetRestrictions({drDontEditReportScript});
      Window->SetPage(Page);
      EXPECT_FALSE(Rows({Memo[3]})("OnBeforePrint")->Edit());
      EXPECT_TRUE(Memo[3]->OnBeforePrint().empty());
      // The page is still shown, so a refused edit does not even switch to the code.
      EXPECT_EQ(Window->Page(), Page);
    }

    // No place for a handler (a main block without its closing word; the dialects without
    // one always have a place in the code window, which keeps at least one line): the
    // property is emptied again and the error raised.
    if (c.Script.size()) continue;
    TStringList noPlace;
    // Only the opening word of the main block is given. Its end cannot be found, so there is no
    // position before which a handler could be inserted.
    noPlace.Add(U8(c.Language) == "PascalScript" ? u"begin" : u"{");
    Window->CodeWindow()->SetLines(&noPlace);
    try {
      Rows({Memo[3]})("OnBeforePrint")->Edit();
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_EQ(U8(E.Message()), "Could not locate the main proc");
    }
    EXPECT_TRUE(Memo[3]->OnBeforePrint().empty());
  }
}

TEST_F(PropertyEditors, AnEmptyScriptHasNoPlaceForAHandlerInAnyDialect) {
  for (const char16_t* language : {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"}) {
    SCOPED_TRACE(U8(language));
    Report->SetScriptLanguage(language);
    // The script is emptied completely, down to no lines. This is set on the report directly,
    // since the code window would keep one line.
    Report->ScriptText()->Clear();
    Memo[0]->SetOnBeforePrint(String());
    TRows rows = Rows({Memo[0]});
    try {
      rows("OnBeforePrint")->Edit();
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), Res(u"dsCantFindProc"));
    }
    // A failed edit has to leave no trace, neither a handler name in the property nor a line in
    // the script.
    EXPECT_TRUE(Memo[0]->OnBeforePrint().empty());
    EXPECT_EQ(Report->ScriptText()->Count(), 0);
    // Without a designer window the report's script takes the handler.
    Report->ScriptText()->Add(u"x");
    EmptyScript(Report->ScriptText(), language);
    // If the dialect's empty script has no lines, one is added, because a script without lines
    // would be refused just as it was above.
    if (Report->ScriptText()->Count() == 0) Report->ScriptText()->Add(u"Main");
    EXPECT_TRUE(rows("OnBeforePrint")->Edit());
    EXPECT_EQ(U8(Memo[0]->OnBeforePrint()), "Memo1OnBeforePrint");
    EXPECT_EQ(FindEventHandler(Report->ScriptText(), language, u"Memo1OnBeforePrint"), 0);
  }
}

TEST_F(PropertyEditorsWindow, TheEventListOfAScriptWithThousandsOfHandlers) {
  Report->SetScriptLanguage(u"PascalScript");
  TStringList script;
  for (Integer i = 0; i < 3000; ++i) {
    // Indexes divisible by 3 get a different parameter list, which makes 1000 handlers of another
    // event type: P0, P3, P6 and so on.
    script.Add(u"procedure P" + IntToStr(i) + (i % 3 ? u"(Sender: TfrxComponent);" : u"(var Result: Boolean);"));
    script.Add(u"begin");
    script.Add(u"end;");
  }
  script.Add(u"begin");
  script.Add(u"end.");
  Window->CodeWindow()->SetLines(&script);
  TRows rows = Rows({Memo[0]});
  TfrxPropertyEditor* e = rows("OnBeforePrint");
  e->GetValues();
  // 3000 handlers less the 1000 with the other signature leaves 2000. P0 is one of those left out,
  // so the list starts with P1.
  EXPECT_EQ(e->Values()->Count(), 2000);
  EXPECT_EQ(U8(e->Values()->Strings(0)), "P1");
  ASSERT_TRUE(e->Edit());
  // The script had 3000 * 3 + 2 = 9002 lines. One new handler adds five lines, giving 9007, and
  // the existing ones stay as they are.
  EXPECT_EQ(Window->CodeWindow()->Lines()->Count(), script.Count() + 5);
}

// --- dialogs ---------------------------------------------------------------------------------

TEST_F(PropertyEditors, TheFrameDialogChangesTheFrameOfEverySelectedMemoThatMayBeModified) {
  // The fourth memo is locked but stays in the edited list, so the editor itself has to skip it.
  Memo[3]->SetRestrictions({rfDontModify});
  TRows rows = Rows({Memo[0], Memo[1], Memo[2], Memo[3]});
  TfrxPropertyEditor* e = rows("Frame");
  ASSERT_TRUE(ObjectAs<TfrxFrameProperty>(e));
  EXPECT_EQ(e->GetAttributes(), (TfrxPropertyAttributes{paDialog, paMultiSelect, paReadOnly}));
  EXPECT_EQ(U8(e->GetValue()), "(TfrxFrame)");
  // Cancelled: nothing changes.
  WhenOpen<TfrxFrameEditorForm>({[](TfrxFrameEditorForm& d) { Click(d.FrameAllB); },
                                 [](TfrxFrameEditorForm& d) { Click(d.CancelB); }});
  EXPECT_FALSE(e->Edit());
  // The cancelled dialog had already switched on the four sides, so the frames stay empty only if
  // the dialog works on its own copy until OK.
  for (TfrxMemoView* m : Memo) EXPECT_TRUE(m->Frame()->Typ().Empty());
  // The steps are handed over before Edit, because Edit does not return until the dialog has been
  // closed. The last step has to be the click that closes it.
  WhenOpen<TfrxFrameEditorForm>({[](TfrxFrameEditorForm& d) { Click(d.FrameAllB); },
                                 [](TfrxFrameEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  const TfrxFrameTypes all{ftLeft, ftRight, ftTop, ftBottom};
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Memo[i]->Frame()->Typ(), all) << i;
  EXPECT_TRUE(Memo[3]->Frame()->Typ().Empty());
}

TEST_F(PropertyEditors, TheDisplayFormatGoesToEverySelectedMemo) {
  Memo[3]->SetRestrictions({rfDontModify});
  // The designer's selection is wider than the list below: it adds the locked memo and a band,
  // which is no memo. The format has to reach the three free memos and must not fail on the band.
  Designer->Select({Memo[0], Memo[1], Memo[2], Memo[3], Band});
  TRows rows = Rows({Memo[0], Memo[1], Memo[2]});
  TfrxPropertyEditor* e = rows("DisplayFormat");
  ASSERT_TRUE(ObjectAs<TfrxDisplayFormatProperty>(e));
  EXPECT_EQ(U8(e->GetValue()), "");
  WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& d) {
                                    d.CategoryLB->SetFocus();
                                    // Home and then Down lands on the second category whatever was
                                    // selected before. The checks further down show it to be the
                                    // numeric kind.
                                    SimulateKey(d.CategoryLB, VK_HOME);
                                    SimulateKey(d.CategoryLB, VK_DOWN);
                                    TypeInto(d.FormatE, u"%2.2f");
                                  },
                                  [](TfrxFormatEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(Memo[i]->DisplayFormat()->Kind(), fkNumeric) << i;
    EXPECT_EQ(U8(Memo[i]->DisplayFormat()->FormatStr()), "%2.2f") << i;
  }
  // The locked memo keeps the text kind although it was part of the designer's selection.
  EXPECT_EQ(Memo[3]->DisplayFormat()->Kind(), fkText);
  WhenOpen<TfrxFormatEditorForm>({[](TfrxFormatEditorForm& d) { Click(d.CancelB); }});
  EXPECT_FALSE(e->Edit());
}

TEST_F(PropertyEditors, TheMemoDialogWritesTheTextOfTheFirstMemoOnOK) {
  TRows rows = Rows({Memo[0]});
  TfrxPropertyEditor* e = rows("Memo");
  ASSERT_TRUE(ObjectAs<TfrxMemoProperty>(e));
  // The multi-select flag is missing here, unlike for the frame. That is why the row disappears
  // for two memos in the last check of this test.
  EXPECT_EQ(e->GetAttributes(), (TfrxPropertyAttributes{paDialog, paReadOnly}));
  WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& d) { TypeInto(d.Memo, u"Changed"); },
                                [](TfrxMemoEditorForm& d) { Click(d.CancelB); }});
  EXPECT_FALSE(e->Edit());
  EXPECT_EQ(U8(Memo[0]->Memo()->Strings(0)), "Text 1");
  WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& d) { TypeInto(d.Memo, u"Total"); },
                                [](TfrxMemoEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  // The text of a line list ends each line with CR LF, the last one included, so a single word
  // reads back with the pair behind it.
  EXPECT_EQ(U8(Memo[0]->Memo()->Text()), "Total\r\n");
  // A memo bound to a field: OK with the field's expression unchanged keeps the binding; a new
  // text unbinds it, so that the designer's drawing does not write the expression back over it.
  Memo[0]->SetDataSet(Customers);
  Memo[0]->SetDataField(u"Name");
  // The text is set by hand to exactly the expression that belongs to the binding. The next OK
  // then finds nothing changed and has no reason to unbind.
  Memo[0]->SetText(u"[Customers.\"Name\"]");
  WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(U8(Memo[0]->DataField()), "Name");
  WhenOpen<TfrxMemoEditorForm>({[](TfrxMemoEditorForm& d) { TypeInto(d.Memo, u"Customer"); },
                                [](TfrxMemoEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(U8(Memo[0]->DataField()), "");
  TBitmap bmp;
  bmp.SetSize(400, 200);
  // The memo has to be in design mode for this draw, since that is when a bound memo's expression
  // would be written into its text.
  Memo[0]->SetIsDesigning(true);
  Memo[0]->Draw(bmp.Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(U8(Memo[0]->Memo()->Text()), "Customer\r\n");
  // The row is one memo's: a selection of several has no Memo row.
  EXPECT_EQ(Rows({Memo[0], Memo[1]})("Memo"), nullptr);
}

class PropertyEditorPictures : public PropertyEditors {
 protected:
  // The path is built from the source directory, so the test does not depend on the directory it
  // is started from.
  std::string Png() { return std::string(FENWIC_SOURCE_DIR) + "/tests/fuzz/corpus/picture_sniff/small.png"; }
  // Stands in for the file dialog behind the Load button, so no real one has to be operated while
  // a test runs.
  TTestDialogResponder Dialogs;
};

TEST_F(PropertyEditorPictures, PictureAndBitmapTakeTheDialogsPictureOnOK) {
  auto* pic = new TfrxPictureView(Band);
  pic->SetName(u"Picture1");
  TRows rows = Rows({pic});
  TfrxPropertyEditor* e = rows("Picture");
  ASSERT_TRUE(ObjectAs<TfrxPictureProperty>(e));
  EXPECT_EQ(e->GetValue(), Res(u"prNotAssigned"));
  TPicture png;
  // The file is loaded a second time, apart from the editor, to give the size that the edited
  // picture is compared with.
  png.LoadFromFile(Utf8ToString(Png()));
  // The answer has to be in place before Edit runs, because the file dialog opens from inside the
  // picture dialog. It is set again before each later load.
  Dialogs.AnswerFile(Utf8ToString(Png()));
  WhenOpen<TfrxPictureEditorForm>({[](TfrxPictureEditorForm& d) { Click(d.LoadB); },
                                   [](TfrxPictureEditorForm& d) { Click(d.CancelB); }});
  EXPECT_FALSE(e->Edit());
  // The load had succeeded inside the dialog, yet Cancel leaves the view without a graphic.
  EXPECT_EQ(pic->Picture()->Graphic(), nullptr);
  Dialogs.AnswerFile(Utf8ToString(Png()));
  WhenOpen<TfrxPictureEditorForm>({[](TfrxPictureEditorForm& d) { Click(d.LoadB); },
                                   [](TfrxPictureEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  ASSERT_NE(pic->Picture()->Graphic(), nullptr);
  EXPECT_EQ(pic->Picture()->Width(), png.Width());
  EXPECT_EQ(e->GetValue(), Res(u"prPict"));
  WhenOpen<TfrxPictureEditorForm>({[](TfrxPictureEditorForm& d) { Click(d.ClearB); },
                                   [](TfrxPictureEditorForm& d) { Click(d.OkB); }});
  // Clearing counts as a change, so OK returns true and the property reads as not assigned again.
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(e->GetValue(), Res(u"prNotAssigned"));

  // A bitmap property always reads "(Picture)" and keeps a bitmap of what was loaded.
  auto* glyph = new TEdGlyphView(Band);
  glyph->SetName(u"Glyph1");
  TRows grows = Rows({glyph});
  TfrxPropertyEditor* b = grows("Glyph");
  ASSERT_TRUE(ObjectAs<TfrxBitmapProperty>(b));
  // The bitmap object exists from the start, so the text is the same before and after loading. For
  // a picture view it changes once there is a graphic.
  EXPECT_EQ(b->GetValue(), Res(u"prPict"));
  Dialogs.AnswerFile(Utf8ToString(Png()));
  WhenOpen<TfrxPictureEditorForm>({[](TfrxPictureEditorForm& d) { Click(d.LoadB); },
                                   [](TfrxPictureEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(b->Edit());
  EXPECT_EQ(glyph->Glyph()->Width(), png.Width());
  EXPECT_EQ(glyph->Glyph()->Height(), png.Height());
  EXPECT_EQ(b->GetValue(), Res(u"prPict"));
}

TEST_F(PropertyEditors, TheStringsDialogEditsACopyOfTheLines) {
  TRows rows = Rows({Orders});
  TfrxPropertyEditor* e = rows("Fields");
  ASSERT_TRUE(ObjectAs<TfrxStringsProperty>(e));
  EXPECT_EQ(U8(e->GetValue()), "(TStrings)");
  // The lambda captures by reference, because it has to look at the dataset's fields while the
  // dialog is still open.
  WhenOpen<TfrxStringsEditorForm>({[&](TfrxStringsEditorForm& d) {
                                     EXPECT_EQ(Lines(d.Memo->Lines()), (std::vector<std::string>{"Amount", "Date"}));
                                     TypeInto(d.Memo, u"Id");
                                     // The dialog's text has already been replaced by "Id", but
                                     // the dataset still has its two fields, so typing does not
                                     // write through.
                                     EXPECT_EQ(Orders->Fields()->Count(), 2);
                                   },
                                   [](TfrxStringsEditorForm& d) { Click(d.CancelB); }});
  EXPECT_FALSE(e->Edit());
  EXPECT_EQ(Lines(Orders->Fields()), (std::vector<std::string>{"Amount", "Date"}));
  WhenOpen<TfrxStringsEditorForm>({[](TfrxStringsEditorForm& d) {
                                     TypeInto(d.Memo, u"Id");
                                     SimulateKey(d.Memo, VK_RETURN);
                                     // The second line is entered one character at a time, since
                                     // TypeInto replaces the text and would remove the first line.
                                     for (Char ch : String(u"Total")) SimulateChar(d.Memo, ch);
                                   },
                                   [](TfrxStringsEditorForm& d) { Click(d.OkB); }});
  EXPECT_TRUE(e->Edit());
  EXPECT_EQ(Lines(Orders->Fields()), (std::vector<std::string>{"Id", "Total"}));
}

// --- printers, papers, styles ----------------------------------------------------------------

// A printer whose papers have names (Letter and A4 named, the rest of the standard table not).
class TNamedPapersPrinter : public TfrxVirtualPrinter {
 public:
  using TfrxVirtualPrinter::TfrxVirtualPrinter;
  void Init() override {
    // A repeated call leaves at once, so the names are written into the paper table a single time.
    if (Initialized()) return;
    // The base has to run first: PaperIndex looks up positions in the table, and the names replace
    // entries that must already be there.
    TfrxVirtualPrinter::Init();
    Papers()->SetStrings(PaperIndex(DMPAPER_LETTER), u"Letter");
    Papers()->SetStrings(PaperIndex(DMPAPER_A4), u"A4");
  }
};

class PropertyEditorPrinters : public PropertyEditors {
 protected:
  void TearDown() override {
    // The printer list is shared by the whole process. It is put back before the base tears down,
    // and just in case a test has replaced it.
    if (Old) ReplacePrinterList(std::move(Old));
    PropertyEditors::TearDown();
  }
  void UsePrinters(std::vector<TfrxCustomPrinter*> List) {
    auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::move(List)));
    // Only the first list replaced is kept. If a test calls this twice, the second call gets back
    // the first test list, and storing that would lose the real one.
    if (!Old) Old = std::move(old);
  }
  std::unique_ptr<TfrxPrinters> Old;
};

TEST_F(PropertyEditorPrinters, PrinterAndPaperListsComeFromThePrinters) {
  UsePrinters({new TNamedPapersPrinter(u"Office", u""), new TfrxVirtualPrinter(u"Hall", u"")});
  TRows report = Rows({Report.get()});
  TfrxPropertyEditor* printer = report("PrintOptions.Printer");
  ASSERT_TRUE(ObjectAs<TfrxPrinterProperty>(printer));
  printer->GetValues();
  // The entry for the default printer comes first, followed by the printers in the order of the
  // list.
  EXPECT_EQ(Lines(printer->Values()), (std::vector<std::string>{U8(Res(u"prDefault")), "Office", "Hall"}));
  printer->SetValue(u"Hall");
  EXPECT_EQ(U8(Report->PrintOptions()->FPrinter), "Hall");

  TfrxCustomPrinter* current = GetPrinterList()->Printer();
  ASSERT_NE(current, nullptr);
  // The position of A4 is asked from the current printer and not assumed, because the name is
  // picked from its paper list by index further down.
  const Integer a4 = current->PaperIndex(DMPAPER_A4);
  ASSERT_GE(a4, 0);
  TRows page = Rows({Page});
  TfrxPropertyEditor* paper = page("PaperSize");
  ASSERT_TRUE(ObjectAs<TfrxPaperProperty>(paper));
  Page->SetPaperSize(DMPAPER_A4);
  EXPECT_EQ(U8(paper->GetValue()), "A4");
  paper->GetValues();
  // The value list offers the printer's whole paper table, the entries without a name included.
  EXPECT_EQ(paper->Values()->Count(), current->Papers()->Count());
  // A number the printer lacks reads as the custom paper.
  Page->SetPaperSize(999);
  EXPECT_EQ(paper->GetValue(), Res(u"prCustom"));
  paper->SetValue(current->Papers()->Strings(a4));
  EXPECT_EQ(Page->PaperSize(), DMPAPER_A4);
  paper->SetValue(u"No such paper");
  // An unknown paper name is not refused the way an unknown dataset is: it turns into the
  // user-defined size.
  EXPECT_EQ(Page->PaperSize(), DMPAPER_USER);
  TfrxPropertyEditor* sheet = report("PrintOptions.PrintOnSheet");
  ASSERT_TRUE(ObjectAs<TfrxPaperProperty>(sheet));
  EXPECT_EQ(sheet->GetValue(), Res(u"prCustom"));
}

TEST_F(PropertyEditorPrinters, WithoutAnyPrinterThePaperIsANumber) {
  UsePrinters({});
  TRows page = Rows({Page});
  TfrxPropertyEditor* paper = page("PaperSize");
  Page->SetPaperSize(DMPAPER_A4);
  // There is no table to take a name from, so the paper number itself is shown; DMPAPER_A4 is 9.
  // Typing works the same way, and "12" is stored as paper 12.
  EXPECT_EQ(U8(paper->GetValue()), "9");
  paper->GetValues();
  EXPECT_EQ(paper->Values()->Count(), 0);
  paper->SetValue(u"12");
  EXPECT_EQ(Page->PaperSize(), 12);
  TRows report = Rows({Report.get()});
  TfrxPropertyEditor* printer = report("PrintOptions.Printer");
  printer->GetValues();
  // The default entry does not come from a printer, so it remains when the list is empty.
  EXPECT_EQ(Lines(printer->Values()), (std::vector<std::string>{U8(Res(u"prDefault"))}));
}

TEST_F(PropertyEditors, TheStyleListHoldsTheReportsStyles) {
  for (const char16_t* n : {u"Title", u"Body"}) Report->Styles()->Add()->SetName(n);
  TRows rows = Rows({Memo[0], Memo[1]});
  TfrxPropertyEditor* e = rows("Style");
  ASSERT_TRUE(ObjectAs<TfrxStyleProperty>(e));
  e->GetValues();
  EXPECT_EQ(Lines(e->Values()), (std::vector<std::string>{"Title", "Body"}));
  // The selection holds two memos, and one assignment has to give the style to both.
  e->SetValue(u"Body");
  EXPECT_EQ(U8(Memo[0]->Style()), "Body");
  EXPECT_EQ(U8(Memo[1]->Style()), "Body");
}

// --- owner-drawn editors ---------------------------------------------------------------------

// A white bitmap to draw a row or list entry into.
struct TSheet {
  // The sheet starts white with a black font, so whatever is not white afterwards was drawn by the
  // editor under test.
  TSheet() {
    Bmp.SetSize(120, 20);
    TCanvas* c = Bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 120, 20));
    c->Font()->SetColor(clBlack);
  }
  TCanvas* C() { return Bmp.Canvas(); }
  // Asks for exact black. This suits lines and fills, but the edges of smoothed text are lighter
  // and are counted by DarkIn instead.
  bool Black(Integer X, Integer Y) { return ColorToRGB(Bmp.Canvas()->Pixel(X, Y)) == 0; }
  bool Grey(Integer X, Integer Y) { return ColorToRGB(Bmp.Canvas()->Pixel(X, Y)) == RGB(128, 128, 128); }
  bool White(Integer X, Integer Y) { return ColorToRGB(Bmp.Canvas()->Pixel(X, Y)) == 0xFFFFFF; }
  // Pixels darker than mid grey (the ink of antialiased text).
  Integer DarkIn(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Integer n = 0;
    for (Integer y = Y1; y < Y2; ++y)
      for (Integer x = X1; x < X2; ++x) {
        const TColorRef v = ColorToRGB(Bmp.Canvas()->Pixel(x, y));
        // The sum of the three channels is compared with 300, and the comparison adds 1 or 0. The
        // grey of the boxes sums to 3 * 128 = 384 and is not counted, so a border cannot pass for
        // text.
        n += Integer(v & 0xFF) + Integer((v >> 8) & 0xFF) + Integer((v >> 16) & 0xFF) < 300;
      }
    return n;
  }
  // The right and bottom edges are excluded, so (1, 7, 33, 8) covers 32 pixels of the single line
  // y = 7.
  Integer BlackIn(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Integer n = 0;
    for (Integer y = Y1; y < Y2; ++y)
      for (Integer x = X1; x < X2; ++x) n += Black(x, y);
    return n;
  }
  TBitmap Bmp;
};

TEST_F(PropertyEditors, TheBooleanCheckBoxTickMovesTwoPixelsAbove96PixelsPerInch) {
  // Row of 17 pixels at (10, 0): the box from (10, 1) to (22, 13), the tick's strokes through
  // (L + d + 2, T + d + k), (L + d + 4, T + d + k + 2), (L + d + 9, T + d + k - 3), k = 5..7.
  for (Integer ppi : {96, 120}) {
    SCOPED_TRACE(ppi);
    const Integer d = ppi > 96 ? 2 : 0;
    TSheet s;
    TfrxBooleanProperty::DrawRowBox(s.C(), Rect(10, 0, 110, 17), true, ppi);
    EXPECT_TRUE(s.Grey(10, 6));
    EXPECT_TRUE(s.Grey(21, 6));
    EXPECT_TRUE(s.Grey(15, 1));
    EXPECT_TRUE(s.Grey(15, 12));
    // The three values of k are three parallel strokes one pixel apart, which together make the
    // tick three pixels thick.
    for (Integer k : {5, 6, 7}) {
      EXPECT_TRUE(s.Black(10 + d + 2, d + k)) << k;
      EXPECT_TRUE(s.Black(10 + d + 4, d + k + 2)) << k;
      EXPECT_TRUE(s.Black(10 + d + 7, d + k - 1)) << k;  // on the way up to (L + d + 9, T + d + k - 3)
    }
    // With no shift this is the first pixel of the tick: 10 + 0 + 2 and 0 + 5. At 120 pixels per
    // inch the tick starts at (14, 7), so the same pixel has to be free of black.
    EXPECT_EQ(s.Black(12, 5), d == 0);
    TSheet off;
    TfrxBooleanProperty::DrawRowBox(off.C(), Rect(10, 0, 110, 17), false, ppi);
    // Without the tick the 10 x 10 inside has no black pixel. The border is grey and would not be
    // counted in any case.
    EXPECT_EQ(off.BlackIn(11, 2, 21, 12), 0);

    // List entry: the box from (2, 2) to (15, 15) in the window colour, the tick through
    // (L + d + 5, T + d + k), (L + d + 7, T + d + k + 2), (L + d + 12, T + d + k - 3), k = 6..8.
    TSheet list;
    // A colour that the box does not use. It would show inside the box if the window colour were
    // not set for the fill, and the check below proves that the brush gets it back.
    list.C()->Brush()->SetColor(clRed);
    TfrxBooleanProperty::DrawListBox(list.C(), Rect(0, 0, 100, 17), true, ppi);
    EXPECT_TRUE(list.Grey(2, 8));
    EXPECT_TRUE(list.Grey(14, 8));
    // The point lies inside the box but beyond the end of the tick, which reaches (12, 3) without
    // the shift, so it shows the plain fill.
    EXPECT_EQ(ColorToRGB(list.C()->Pixel(13, 3)), ColorToRGB(clWindow));
    for (Integer k : {6, 7, 8}) {
      EXPECT_TRUE(list.Black(d + 5, d + k)) << k;
      EXPECT_TRUE(list.Black(d + 7, d + k + 2)) << k;
    }
    EXPECT_EQ(ColorToRGB(list.C()->Brush()->Color()), ColorToRGB(clRed));
    TSheet listOff;
    TfrxBooleanProperty::DrawListBox(listOff.C(), Rect(0, 0, 100, 17), false, ppi);
    EXPECT_EQ(listOff.BlackIn(3, 3, 14, 14), 0);
  }
}

TEST_F(PropertyEditors, BrushAndFrameStyleRowsDrawTheirSamples) {
  TRows rows = Rows({Memo[0]});
  TfrxPropertyEditor* brush = rows("BrushStyle");
  ASSERT_TRUE(ObjectAs<TfrxBrushProperty>(brush));
  brush->SetItemHeight(17);
  // The square from (0, 1) to (12, 13) filled with the style in black: its 10 x 10 inside.
  struct {
    TBrushStyle Style;
    // Solid and clear have exact counts, 10 * 10 and 0. The hatched styles get a range, because
    // the number of black pixels depends on where the pattern starts.
    Integer MinBlack, MaxBlack;
  } brushes[] = {{bsSolid, 100, 100}, {bsClear, 0, 0}, {bsHorizontal, 10, 30}, {bsCross, 15, 45}};
  for (const auto& b : brushes) {
    Memo[0]->SetBrushStyle(b.Style);
    TSheet s;
    // Set beforehand so that the last check of the loop can tell whether drawing the sample left
    // its own style behind in the canvas.
    s.C()->Brush()->SetStyle(bsClear);
    brush->OnDrawItem(s.C(), Rect(0, 0, 100, 17));
    EXPECT_TRUE(s.Grey(0, 6)) << b.Style;
    EXPECT_TRUE(s.Grey(11, 6)) << b.Style;
    // The border takes x 0 and 11, so the inside runs from x 1 to 10 and from y 2 to 11, which is
    // 100 pixels.
    const Integer n = s.BlackIn(1, 2, 11, 12);
    EXPECT_GE(n, b.MinBlack) << b.Style;
    EXPECT_LE(n, b.MaxBlack) << b.Style;
    EXPECT_EQ(s.C()->Brush()->Style(), bsClear);
  }

  TfrxPropertyEditor* style = rows("Frame.Style");
  ASSERT_TRUE(ObjectAs<TfrxFrameStyleProperty>(style));
  // The sample box is 34 pixels wide, so the list needs that width and a little more on top of the
  // text.
  EXPECT_EQ(style->GetExtraLBSize(), 36);
  EXPECT_EQ(style->GetAttributes(), (TfrxPropertyAttributes{paValueList, paMultiSelect, paOwnerDraw}));
  style->SetItemHeight(17);
  // Row: the white box from (0, 1) to (34, 13), the sample from x 1 at y 17 div 2 - 1 = 7 (and 6).
  struct {
    TfrxFrameStyle Style;
    Integer BlackOnLine;  // of the 32 pixels of line y = 7
    bool Row5;            // the double style's second line at y - 2
  } styles[] = {{fsSolid, 32, false}, {fsDash, 24, false}, {fsDot, 16, false}, {fsDouble, 32, true}};
  for (const auto& st : styles) {
    SCOPED_TRACE(st.Style);
    Memo[0]->Frame()->SetStyle(st.Style);
    TSheet s;
    style->OnDrawItem(s.C(), Rect(0, 0, 110, 17));
    EXPECT_TRUE(s.Grey(0, 5));
    EXPECT_TRUE(s.Grey(33, 5));
    EXPECT_TRUE(s.White(20, 3));
    const Integer onLine = s.BlackIn(1, 7, 33, 8);
    // Unbroken styles have to fill the 32 pixels exactly. For dashes and dots a difference of 6 is
    // allowed, since the pattern may begin at another point.
    if (st.BlackOnLine == 32) EXPECT_EQ(onLine, 32);
    else EXPECT_NEAR(onLine, st.BlackOnLine, 6);
    // A single-line style is two pixels thick, so y = 6 carries as many black pixels as y = 7. The
    // double style has its lines at y = 7 and y = 5, and the row between them must differ.
    EXPECT_EQ(s.BlackIn(1, 6, 33, 7) == onLine, !st.Row5);
    EXPECT_EQ(s.BlackIn(1, 5, 33, 6), st.Row5 ? 32 : 0);
    // The pen has to be solid again after a dashed or dotted sample, so that later drawing on this
    // canvas is not broken up.
    EXPECT_EQ(s.C()->Pen()->Style(), psSolid);
    // The text at 38.
    EXPECT_GT(s.DarkIn(38, 0, 110, 17), 10);
    // The four columns between the box and the text stay free, which shows that neither the sample
    // nor the text runs into the gap.
    EXPECT_EQ(s.DarkIn(34, 0, 38, 17), 0);
  }
}

}  // namespace
