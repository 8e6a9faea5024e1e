// The report object's lists as templates keep them (datasets, variables, styles), its
// dataset look-ups, settings store and application folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxVariables.h"
#include "tests/TestText.h"
#include "tests/report/ReportBytes.h"

namespace {

using reporttest::Load;
using reporttest::Save;

// A full round trip: the lists are filled by hand, saved, loaded into a second report and checked
// there, then saved again to show that a loaded report writes stable text. Loading plain at the
// end checks that old list entries do not survive a load.
TEST(ReportLoadSave, VariablesStylesAndDatasetsTravelInPropData) {
  // Declared before the reports, so it is destroyed after them. The loaded report is not handed
  // this object: it finds it again by its user name, which is why the same pointer is expected in
  // back further down.
  TfrxUserDataSet people(nullptr);
  people.SetUserName(u"Report");
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  report.DataSets()->Add(&people);
  TfrxVariables* v = report.Variables();
  // The leading blank makes this entry a category and is part of its name, so saving must not trim
  // it.
  v->Add()->SetName(u" Totals");
  TfrxVariable* discount = v->Add();
  discount->SetName(u"Discount");
  // The comma, quotes, line break and angle brackets would clash with list or attribute syntax if
  // written raw. The value has to come back with each of them in place.
  discount->SetValue(Variant(u"0,05 \"net\"\r\n<x>"));
  v->Add()->SetName(u"Empty");  // Null: no Value attribute
  TfrxStyleItem* header = report.Styles()->Add();
  header->SetName(u"Header");
  header->SetColor(clYellow);
  header->Font()->SetName(u"Tahoma");
  header->Font()->SetStyle(TFontStyles{fsBold});
  header->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftBottom});
  header->Frame()->SetWidth(2);
  // The other style is called Header, so the first generated name is free and the item becomes
  // Style1, as checked after the load.
  report.Styles()->Add()->CreateUniqueName();
  const std::string saved = Save(report);
  EXPECT_NE(saved.find(" PropData=\""), std::string::npos);

  TfrxReport back(nullptr);
  back.EngineOptions()->SetNewSilentMode(simSilent);
  Load(back, saved);
  EXPECT_EQ(back.Errors()->Count(), 0) << U8(back.Errors()->Text());
  ASSERT_EQ(back.DataSets()->Count(), 1);
  EXPECT_EQ(back.DataSets()->Items(0)->DataSet(), &people);
  ASSERT_EQ(back.Variables()->Count(), 3);
  EXPECT_EQ(U8(back.Variables()->Items(0)->Name()), " Totals");
  // The name is looked up without regard to case. Index 1 also shows that the order was kept, with
  // the category at 0 in front of it.
  EXPECT_EQ(back.Variables()->IndexOf(u"discount"), 1);
  EXPECT_EQ(U8(back.Variables()->Variables(u"Discount").AsString()), "0,05 \"net\"\r\n<x>");
  EXPECT_TRUE(back.Variables()->GetVariable(u"Empty").IsNull());
  ASSERT_EQ(back.Styles()->Count(), 2);
  TfrxStyleItem* h = back.Styles()->Find(u"HEADER");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Color(), clYellow);
  EXPECT_EQ(U8(h->Font()->Name()), "Tahoma");
  EXPECT_TRUE(h->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(h->Frame()->Typ().Contains(ftBottom));
  EXPECT_EQ(h->Frame()->Width(), 2);
  EXPECT_EQ(U8(back.Styles()->Items(1)->Name()), "Style1");
  // Saved, loaded and saved again, byte for byte (the load added the data page).
  const std::string second = Save(back);
  TfrxReport third(nullptr);
  third.EngineOptions()->SetNewSilentMode(simSilent);  // a host setting, not taken from files
  Load(third, second);
  EXPECT_EQ(Save(third), second);

  // A report without lists writes them empty, and loading replaces whatever was there.
  TfrxReport plain(nullptr);
  EXPECT_NE(Save(plain).find(" PropData=\""), std::string::npos);
  // At this point back still holds one dataset, three variables and two styles. Zero counts
  // afterwards mean that the load cleared the lists instead of adding to them.
  Load(back, Save(plain));
  EXPECT_EQ(back.Variables()->Count(), 0);
  EXPECT_EQ(back.Styles()->Count(), 0);
  EXPECT_EQ(back.DataSets()->Count(), 0);
}

// Names are compared without regard to case, both when one is generated and when one is set by
// hand.
TEST(Template, StyleNamesAreUniqueInTheirCollection) {
  TfrxStyles styles(nullptr);
  TfrxStyleItem* a = styles.Add();
  a->SetName(u"Style1");
  TfrxStyleItem* b = styles.Add();
  b->SetName(u"Style3");
  TfrxStyleItem* c = styles.Add();
  // Style1 and Style3 are taken, so the first free number is 2. A name built from the item count
  // would give Style3 here and collide.
  c->CreateUniqueName();
  EXPECT_EQ(U8(c->Name()), "Style2");
  try {
    // The setter has to raise before it stores anything: the check after the handler expects the
    // item to be called Style2 still.
    c->SetName(u"STYLE1");
    ADD_FAILURE() << "a duplicate name was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "clDupName");
  }
  EXPECT_EQ(U8(c->Name()), "Style2");
  // The duplicate check must leave out the item being renamed, or a change of case alone would be
  // refused.
  c->SetName(u"style2");  // its own name in another case
  EXPECT_EQ(a->Color(), clNone);
  EXPECT_EQ(U8(a->Font()->Name()), "Arial");
  EXPECT_EQ(a->Font()->Size(), 10);
  TStringList names;
  names.Add(u"old");
  // The entry put in beforehand is gone from the result, so GetList replaces the contents of the
  // list it is given.
  styles.GetList(&names);
  EXPECT_EQ(U8(names.CommaText()), "Style1,Style3,style2");
  EXPECT_EQ(styles.Find(u"nope"), nullptr);

  // A report's Styles setter copies; nil empties.
  TfrxReport report(nullptr);
  report.SetStyles(&styles);
  ASSERT_EQ(report.Styles()->Count(), 3);
  // A different address proves that the report made its own items, so clearing them on the next
  // line leaves the source collection alone.
  EXPECT_NE(report.Styles()->Items(0), a);
  report.SetStyles(nullptr);
  EXPECT_EQ(report.Styles()->Count(), 0);
}

// SetVariable adds a variable when the name is unknown and overwrites it otherwise. Setting X to 5
// and then x to 6 leaves one entry holding 6.
TEST(Template, VariablesByName) {
  TfrxVariables v;
  v.SetVariable(u"X", Variant(5));
  EXPECT_EQ(v.Count(), 1);
  EXPECT_EQ(v.GetVariable(u"x").AsInteger(), 5);
  v.SetVariable(u"x", Variant(6));
  EXPECT_EQ(v.Count(), 1);
  v.Insert(0)->SetName(u" Cat");
  EXPECT_EQ(v.IndexOf(u"Cat"), -1);  // a category matches only with its blank
  EXPECT_EQ(v.IndexOf(u" cat"), 0);
  // An unknown name yields Null instead of an exception, so a caller cannot tell it from a
  // variable that holds Null.
  EXPECT_TRUE(v.GetVariable(u"missing").IsNull());
  TfrxVariables copy;
  copy.Assign(&v);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetVariable(u"X").AsInteger(), 6);
}

// The look-ups go through the report's own list, so the dataset called Outside is not found
// although it exists. The second half frees a dataset that is still referred to and checks that no
// reference is left.
TEST(Template, DatasetLookUpsAndFreedDatasets) {
  TfrxReport report(nullptr);
  // Allocated by hand because the test deletes both datasets itself, this one while the report
  // still refers to it.
  auto* customers = new TfrxUserDataSet(nullptr);
  customers->SetUserName(u"Customers");
  auto* orders = new TfrxCustomDBDataSet(nullptr);
  orders->SetUserName(u"Orders");
  TfrxUserDataSet outside(nullptr);
  outside.SetUserName(u"Outside");
  report.DataSets()->Add(customers);
  report.DataSets()->Add(orders);
  // An entry without a dataset. The look-ups and name lists below have to pass over it, yet it
  // counts as an item of the collection.
  report.DataSets()->Add(nullptr);
  report.EnabledDataSets()->Add(customers);

  EXPECT_EQ(report.GetDataset(u"customers"), customers);
  EXPECT_EQ(report.GetDataset(u"Outside"), nullptr);
  // The text splits at the first dot followed by a quote, and the closing quote is dropped. For
  // Orders this leaves Sum."Net" with its inner quotes intact. An unknown dataset still yields the
  // field name, while a text without that separator yields neither.
  struct {
    const char16_t* Text;
    TfrxDataSet* Dataset;
    const char* Field;
  } cases[] = {
      {u"Customers.\"City\"", customers, "City"},
      {u"Orders.\"Sum.\"Net\"\"", orders, "Sum.\"Net\""},
      {u"Nobody.\"x\"", nullptr, "x"},
      {u"Customers.City", nullptr, ""},
      {u"Customers.\"", customers, ""},
      {u"", nullptr, ""},
  };
  for (const auto& c : cases) {
    // Both outputs start with wrong values, so a case passes only if the call overwrites them,
    // including when nothing is found.
    TfrxDataSet* ds = &outside;
    String field = u"junk";
    report.GetDatasetAndField(c.Text, ds, field);
    EXPECT_EQ(ds, c.Dataset) << U8(c.Text);
    EXPECT_EQ(U8(field), c.Field) << U8(c.Text);
  }
  EXPECT_EQ(U8(report.GetAlias(customers)), "Customers");
  EXPECT_EQ(U8(report.GetAlias(&outside)), "(dataset is not included in Report.DataSets)");
  EXPECT_EQ(U8(report.GetAlias(nullptr)), "");

  TStringList list;
  report.GetDataSetList(&list);
  EXPECT_EQ(U8(list.CommaText()), "Customers,Orders");
  // The strings carry the dataset pointers as their objects, so a caller can go from a chosen name
  // to its dataset without another look-up.
  EXPECT_EQ(list.Objects(1), orders);
  // The flag limits the list to database datasets, which drops Customers because it is a user
  // dataset. Reusing the same list also shows that it is emptied first.
  report.GetDataSetList(&list, true);
  EXPECT_EQ(U8(list.CommaText()), "Orders");
  // With the global list switched off, the active datasets come from EnabledDataSets, where
  // customers alone was added.
  report.EngineOptions()->SetUseGlobalDataSetList(false);
  report.GetActiveDataSetList(&list);
  EXPECT_EQ(U8(list.CommaText()), "Customers");

  // The main dataset: its user name is the stored name; a freed dataset leaves every list
  // and the main reference.
  report.SetDataSet(customers);
  EXPECT_EQ(U8(report.DataSetName()), "Customers");
  // The report must hear of the destruction. DataSets goes from three items to two, Orders and the
  // empty one, and EnabledDataSets from one to none.
  delete customers;
  EXPECT_EQ(report.DataSet(), nullptr);
  EXPECT_EQ(report.DataSets()->Count(), 2);
  EXPECT_EQ(report.EnabledDataSets()->Count(), 0);
  report.GetActiveDataSetList(&list);
  EXPECT_EQ(list.Count(), 0);
  // Deleting by name ignores case and removes the list entry but not the dataset, which the test
  // frees afterwards.
  report.DataSets()->Delete(u"ORDERS");
  EXPECT_EQ(report.DataSets()->Count(), 1);
  delete orders;
}

// Clear drops the user's variables and the main dataset but leaves the system variables in place.
// The rest covers the choice of settings store and the application folder.
TEST(Template, ClearSettingsStoreAndFolder) {
  TfrxReport report(nullptr);
  // Owned by the report, so the test must not delete it.
  auto* ds = new TfrxUserDataSet(&report);
  ds->SetUserName(u"D");
  report.SetDataSet(ds);
  report.Variables()->SetVariable(u"v", Variant(1));
  report.Clear();
  EXPECT_EQ(report.DataSet(), nullptr);
  EXPECT_EQ(U8(report.DataSetName()), "");
  EXPECT_EQ(report.Variables()->Count(), 0);
  EXPECT_EQ(U8(report.SysVariables()->CommaText()), "Date,Time,Page,Page#,TotalPages,TotalPages#,Line,Line#,CopyName#");

  EXPECT_EQ(U8(report.IniFile()), "\\Software\\Diva Rirazez");
  // The caller owns the returned store, hence the unique_ptr. The kind of store follows from the
  // text in IniFile: the default key path gives a registry store, a file path gives a file store.
  std::unique_ptr<TCustomIniFile> store(report.GetIniFile());
  EXPECT_NE(ObjectAs<TRegistryIniFile>(store.get()), nullptr);
  const String file = IncludeTrailingPathDelimiter(QueryTempFolder()) + u"fenwic_report_settings.ini";
  report.SetIniFile(file);
  store.reset(report.GetIniFile());
  EXPECT_NE(ObjectAs<TIniFile>(store.get()), nullptr);
  EXPECT_EQ(U8(store->FileName()), U8(file));

  const String folder = report.GetApplicationFolder();
  // A fatal check, because calling back() on an empty string on the next line would be undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(U8(folder), U8(ExtractFilePath(ParamStr(0))));
  // No printer list names the printer: nothing happens.
  report.PrintOptions()->FPrinter = u"No such printer";
  // There is no result to compare: the step passes if the call returns without an exception.
  report.SelectPrinter();
}

// Shutting down first makes the start-up register everything from nothing. The model is left
// started, as the report created at the end needs it.
TEST(Template, ModelStartUpRegistersTheTemplateClassesAndGlobalVariables) {
  frxClassShutdown();
  EXPECT_EQ(frxGlobalVariables, nullptr);
  frxClassStartup();
  ASSERT_NE(frxGlobalVariables, nullptr);
  const char16_t* names[] = {
      u"TfrxChild",       u"TfrxColumnFooter", u"TfrxColumnHeader",  u"TfrxCustomMemoView", u"TfrxMasterData",
      u"TfrxDetailData",  u"TfrxSubdetailData", u"TfrxDataBand4",    u"TfrxDataBand5",      u"TfrxDataBand6",
      u"TfrxDialogPage",  u"TfrxFooter",       u"TfrxFrame",         u"TfrxGroupFooter",    u"TfrxGroupHeader",
      u"TfrxHeader",      u"TfrxHighlight",    u"TfrxLineView",      u"TfrxMemoView",       u"TfrxOverlay",
      u"TfrxPageFooter",  u"TfrxPageHeader",   u"TfrxPictureView",   u"TfrxReport",         u"TfrxReportPage",
      u"TfrxReportSummary", u"TfrxReportTitle", u"TfrxShapeView",    u"TfrxSubreport",      u"TfrxSysMemoView",
      u"TfrxStyleItem",   u"TfrxNullBand",     u"TfrxCustomLineView", u"TfrxDataPage"};
  for (const char16_t* n : names) {
    // A registered name could lead to another class, so the name stored in the class is compared
    // as well.
    TClass c = GetClass(n);
    ASSERT_NE(c, nullptr) << U8(n);
    EXPECT_EQ(U8(c->Name), U8(n));
  }
  // The script engine's messages come from the string table once a report exists.
  TfrxReport report(nullptr);
  EXPECT_FALSE(GetResourceTable()->Get(u"SIdUndeclared").empty());
}

// The model shows no window: with no engine library to ask the user, a protected template
// is refused as with a wrong password, while a hidden password still opens it.
TEST(ReportOptions, ProtectedTemplateWithoutAPasswordPromptIsRefused) {
  TfrxReport source(nullptr);
  source.ReportOptions()->SetPassword(u"s3cret");
  (new TfrxReportPage(&source))->SetName(u"Page1");
  const std::string saved = Save(source);
  // The password must not appear as plain text in the saved template.
  EXPECT_EQ(saved.find("s3cret"), std::string::npos);
  // The first round has no password to offer, so the page is missing and one error line is
  // collected. The second offers the matching hidden password and loads without an error.
  for (bool hidden : {false, true}) {
    TfrxReport r(nullptr);
    r.EngineOptions()->SetNewSilentMode(simSilent);
    if (hidden) r.ReportOptions()->SetHiddenPassword(u"s3cret");
    Load(r, saved);
    EXPECT_EQ(r.FindObject(u"Page1") != nullptr, hidden) << hidden;
    EXPECT_EQ(U8(r.Errors()->Text()), hidden ? "" : "Invalid password\r\n") << hidden;
  }
}
// A report stored in a host form's resource (the platform's component stream): its pages,
// lists and script only while StoreInDFM is true.
TEST(ReportLoadSave, StoreInDFMKeepsTheTemplateOutOfAHostForm) {
  for (bool store : {true, false}) {
    // The host owns the report and lives for one round of the loop, so the report is freed with
    // it.
    TComponent host(nullptr);
    host.SetName(u"Host");
    auto* report = new TfrxReport(&host);
    report->SetName(u"frxReport1");
    (new TfrxReportPage(report))->SetName(u"PageOfTheTemplate");
    report->ScriptText()->SetText(u"begin ShowMessage('scripted') end.");
    report->SetStoreInDFM(store);
    TMemoryStream s;
    TWriter w(&s);
    w.WriteRootComponent(report);
    const std::string bytes = s.Bytes();
    // The component's own name is expected in both rounds. This shows that with StoreInDFM off the
    // component is still written, just without its template.
    EXPECT_EQ(bytes.find("frxReport1") != std::string::npos, true);
    EXPECT_EQ(bytes.find("PageOfTheTemplate") != std::string::npos, store);
    EXPECT_EQ(bytes.find("scripted") != std::string::npos, store);
    EXPECT_EQ(bytes.find("Variables") != std::string::npos, store);
    // Outside such a write the script reads as it is.
    EXPECT_EQ(report->ScriptText()->Count(), 1);
  }
}

}  // namespace
