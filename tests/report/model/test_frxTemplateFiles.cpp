// Template files as users keep them: the sample application's people template built in code,
// every template class with changed values saved, loaded and saved again byte for byte,
// saved files read by other XML readers, the templates of a folder round-tripped, and
// damaged files answered with clear errors.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/classes/DialogService.h"
#include "report/model/frxChBox.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "tests/report/NamedObjects.h"
#include "tests/TestText.h"

namespace {

// Decimal points in written numbers, whatever the machine's locale.
struct TPointScope {
  // The member initialiser runs before the constructor body, so Saved holds the settings from
  // before the change. The destructor puts them back even when an ASSERT leaves the test early.
  TFormatSettings Saved = FormatSettings;
  TPointScope() { FormatSettings.DecimalSeparator = u'.'; }
  ~TPointScope() { FormatSettings = Saved; }
};

// A file that cannot be opened gives an empty string rather than an error, so the people test
// checks for emptiness before it compares. Binary mode keeps the bytes as they are, line ends
// included.
std::string ReadFile(const String& name) {
  std::ifstream in(U8(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string SaveTemplate(TfrxReport& r) {
  TMemoryStream s;
  r.SaveToStream(&s);
  return s.Bytes();
}

// Loads without prompting for a password and with errors kept silently in Errors.
void Load(TfrxReport& r, const std::string& bytes) {
  // Both options have to be set before LoadFromStream, where errors and the prompt would arise. A
  // test that wants another silent mode cannot use this helper, as it overwrites the mode.
  r.EngineOptions()->SetNewSilentMode(simSilent);
  r.EngineOptions()->SetEnableThreadSafe(true);
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  // WriteBuffer leaves the stream at its end; without this the load would find nothing to read.
  s.SetPosition(0);
  r.LoadFromStream(&s);
}

String PeopleTemplateFile() {
  // The path lies in the source tree, and its folder is also the default for
  // TemplatesOfAFolderRoundTrip.
  return Utf8ToString(FENWIC_SOURCE_DIR) + u"/examples/people/Report/people.do3";
}

TfrxMemoView* Text(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended W, const String& S,
                   Extended H = 18.89765L) {
  // The argument order differs between the two helpers: this one takes left, width, text and
  // height, while AddNamed gets left, top, width and height. The top is fixed at 0, the upper edge
  // of the parent.
  auto* m = AddNamed<TfrxMemoView>(Parent, Name, L, 0, W, H);
  m->SetText(S);
  return m;
}

// The sample application's people report: the application binds its query result as the
// dataset "Report" (fields name, born, phone, is_member, photo, city).
void BuildPeopleReport(TfrxReport& r) {
  const String ds = u"Report";
  r.ReportOptions()->FName = u"People";
  r.ReportOptions()->FAuthor = u"Fenwic";
  // Fixed dates, because the current date would make the saved bytes differ from the stored file.
  r.ReportOptions()->FCreateDate = EncodeDate(2026, 1, 5);
  r.ReportOptions()->FLastChange = EncodeDate(2026, 1, 5);
  // The entry has no dataset object behind it, just the name set on the next line. Bands, fields
  // and expressions below refer to the dataset by that name.
  r.DataSets()->Add(nullptr);
  r.DataSets()->Items(0)->SetDataSetName(ds);

  auto* page = new TfrxReportPage(&r);
  page->SetName(u"Page1");
  // The defaults come first so that the paper size and orientation set after them stand.
  page->SetDefaults();
  page->SetPaperSize(DMPAPER_A4);
  page->SetOrientation(poPortrait);

  // The bands are placed from top to bottom without overlapping. This one runs from 20 to about
  // 57.8 and the page header starts at 80; the data band runs from 172 to about 247.6 and the
  // group footer starts at 268.
  auto* title = AddNamed<TfrxReportTitle>(page, u"ReportTitle1", 0, 20, 718.1107L, 37.7953L);
  TfrxMemoView* m = Text(title, u"TitleMemo", 0, 718.1107L, u"People", 37.7953L);
  m->Font()->SetSize(18);
  m->Font()->SetStyle(TFontStyles{fsBold});
  m->SetHAlign(haCenter);

  auto* header = AddNamed<TfrxPageHeader>(page, u"PageHeader1", 0, 80, 718.1107L, 22.67718L);
  // The name, born, phone and photo objects in the data band repeat these left edges, so captions
  // and values line up. The last column ends exactly at the band's right edge: 536.69326 +
  // 181.41744 = 718.1107.
  struct {
    const char16_t* Name;
    Extended Left, Width;
    const char16_t* Caption;
  } columns[] = {{u"HeaderName", 0, 219.21274L, u"Name"},     {u"HeaderBorn", 226.77180L, 94.48825L, u"Born"},
                 {u"HeaderPhone", 328.81911L, 132.28355L, u"Phone"}, {u"HeaderMember", 468.66172L, 60.47248L, u"Member"},
                 {u"HeaderPhoto", 536.69326L, 181.41744L, u"Photo"}};
  for (const auto& c : columns) {
    TfrxMemoView* h = Text(header, c.Name, c.Left, c.Width, c.Caption);
    h->Font()->SetStyle(TFontStyles{fsBold});
    h->Frame()->SetTyp(TfrxFrameTypes{ftBottom});
  }

  auto* group = AddNamed<TfrxGroupHeader>(page, u"GroupHeader1", 0, 124, 718.1107L, 26.45671L);
  // The condition is the bare expression Report."city". The memo below puts the same expression in
  // brackets, which mark the part of a text to be evaluated.
  group->SetCondition(ds + u".\"city\"");
  TfrxMemoView* city = Text(group, u"GroupCity", 0, 718.1107L, u"[" + ds + u".\"city\"]", 22.67718L);
  city->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
  city->SetColor(static_cast<TColor>(0x00F0E0D0));

  auto* data = AddNamed<TfrxMasterData>(page, u"MasterData1", 0, 172, 718.1107L, 75.5906L);
  data->SetDataSetName(ds);
  Text(data, u"DataName", 0, 219.21274L, u"[" + ds + u".\"name\"]");
  TfrxMemoView* born = Text(data, u"DataBorn", 226.7718L, 94.48825L, u"[" + ds + u".\"born\"]");
  born->DisplayFormat()->SetKind(fkDateTime);
  born->DisplayFormat()->SetFormatStr(u"dd.mm.yyyy");
  Text(data, u"DataPhone", 328.81911L, 132.28355L, u"[" + ds + u".\"phone\"]");
  // The check box and the picture get their value through a dataset name and a field name, not
  // through a bracketed expression. The box runs from about 487.6 to 506.5 and so lies inside the
  // Member column, which runs from 468.7 to 529.1.
  auto* member = AddNamed<TfrxCheckBoxView>(data, u"DataMember", 487.55937L, 0, 18.89765L, 18.89765L);
  member->SetDataSetName(ds);
  member->SetDataField(u"is_member");
  member->SetCheckStyle(csCheck);
  auto* photo = AddNamed<TfrxPictureView>(data, u"DataPhoto", 536.69326L, 0, 181.41744L, 71.81107L);
  photo->SetDataSetName(ds);
  photo->SetDataField(u"photo");
  photo->SetKeepAspectRatio(true);
  photo->SetCenter(true);

  auto* footer = AddNamed<TfrxGroupFooter>(page, u"GroupFooter1", 0, 268, 718.1107L, 22.67718L);
  // COUNT takes the name of the data band, so renaming MasterData1 would break this text and the
  // one in the summary.
  Text(footer, u"GroupCount", 0, 718.1107L, u"People in this city: [COUNT(MasterData1)]");

  auto* summary = AddNamed<TfrxReportSummary>(page, u"ReportSummary1", 0, 312, 718.1107L, 22.67718L);
  Text(summary, u"SummaryCount", 0, 718.1107L, u"People in all: [COUNT(MasterData1)]");

  auto* pf = AddNamed<TfrxPageFooter>(page, u"PageFooter1", 0, 356, 718.1107L, 22.67718L);
  TfrxMemoView* pageNo = Text(pf, u"PageNumber", 0, 718.1107L, u"Page [Page#] of [TotalPages#]");
  pageNo->SetHAlign(haRight);
  r.EngineOptions()->SetDoublePass(true);  // TotalPages# needs the second pass
}

TEST(Template, PeopleTemplateIsBuiltInCodeAndRoundTrips) {
  TPointScope point;
  TfrxReport built(nullptr);
  BuildPeopleReport(built);
  // A load puts a data page first, so the built report needs one too; otherwise its bytes could
  // not match those of the loaded report saved again below.
  built.CheckDataPage();
  const std::string bytes = SaveTemplate(built);
  const String file = PeopleTemplateFile();
  // Writing comes before reading, so a run with the variable set compares the file it has just
  // written. A run without it checks the stored file against the code.
  if (std::getenv("FENWIC_WRITE_FIXTURES")) {
    ForceDirectories(ExtractFilePath(file));
    built.SaveToFile(file);
  }
  const std::string stored = ReadFile(file);
  ASSERT_FALSE(stored.empty()) << "missing " << U8(file) << " (FENWIC_WRITE_FIXTURES=1 writes it)";
  EXPECT_EQ(stored, bytes) << "the people template differs from the one built in code";

  // This load keeps the default silent mode, unlike the Load helper, so the responder has to be in
  // place before it starts.
  TTestDialogResponder dialogs;  // an error would show a message box
  TfrxReport loaded(nullptr);
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.Errors()->Count(), 0) << U8(loaded.Errors()->Text());
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(SaveTemplate(loaded), stored);
  ASSERT_EQ(loaded.DataSets()->Count(), 1);
  EXPECT_EQ(U8(loaded.DataSets()->Items(0)->DataSetName()), "Report");
  // A missing object and one of another class both end as null here, so the check covers the class
  // as well as the name.
  auto* data = ObjectAs<TfrxMasterData>(loaded.FindObject(u"MasterData1"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(U8(data->DataSetName()), "Report");
  auto* member = ObjectAs<TfrxCheckBoxView>(loaded.FindObject(u"DataMember"));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(U8(member->DataField()), "is_member");
  auto* photo = ObjectAs<TfrxPictureView>(loaded.FindObject(u"DataPhoto"));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(U8(photo->DataField()), "photo");
  auto* group = ObjectAs<TfrxGroupHeader>(loaded.FindObject(u"GroupHeader1"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(U8(group->Condition()), "Report.\"city\"");
  auto* pageNo = ObjectAs<TfrxMemoView>(loaded.FindObject(u"PageNumber"));
  ASSERT_NE(pageNo, nullptr);
  // The text comes back with CR LF after its last line, although it was set without one.
  EXPECT_EQ(U8(pageNo->Text()), "Page [Page#] of [TotalPages#]\r\n");
}

// Changes every published value of an object to something else of its kind (sub-objects
// too); a value its setter refuses is left as it was.
void ChangeValues(TPersistent* Obj, Integer Seed, Integer Depth = 0) {
  // The object itself is depth 0, so two levels of sub-objects are changed. The limit also ends
  // the walk if sub-objects refer back to each other.
  if (Depth > 2) return;
  for (PPropInfo p : GetPropList(Obj)) {
    // The name is left alone because the caller has made it unique and objects are looked up by
    // it. A value that is not stored would not reach the file, so changing it would test nothing.
    if (p->Name == u"Name" || !IsStoredProp(Obj, p)) continue;
    // The try stands inside the loop, so a refused value skips one property and the walk goes on
    // with the next.
    try {
      switch (p->Kind()) {
        case tkEnumeration: {
          const PTypeInfo t = p->PropType;
          const Int64 v = GetOrdProp(Obj, p);
          // Steps to the next value and wraps at the top: in a range of 0 to 2, 1 becomes 2 and 2
          // becomes 0. A type with a single value has nothing to change to.
          if (t->MaxValue > t->MinValue) SetOrdProp(Obj, p, v == t->MaxValue ? t->MinValue : v + 1);
          break;
        }
        case tkInteger:
          if (!p->IsWritable()) break;
          // The seed makes the amount differ between objects: with seed 4, a 10 becomes 17.
          SetOrdProp(Obj, p, GetOrdProp(Obj, p) + 3 + Seed);
          break;
        case tkSet:
          // Toggling the lowest bit changes the set whatever it held: 0 becomes 1, and 5 becomes
          // 4.
          if (p->IsWritable()) SetOrdProp(Obj, p, GetOrdProp(Obj, p) ^ 1);
          break;
        case tkFloat:
          // The added half gives a whole number a fraction, so the decimal separator gets written
          // too: 0 with seed 1 becomes 13.5.
          if (p->IsWritable()) SetFloatProp(Obj, p, GetFloatProp(Obj, p) + 12.5L + Seed);
          break;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
          // The é depends on the encoding of the file, and the ampersand and the quotation mark
          // have to be escaped inside an XML attribute.
          if (p->IsWritable()) SetStrProp(Obj, p, GetStrProp(Obj, p) + u"x\u00e9&\"" + IntToStr(Seed));
          break;
        case tkClass: {
          TObject* sub = GetObjectProp(Obj, p);
          // A component found here is a separate object that this one refers to; walking into it
          // would change that object as well.
          if (!sub || sub->InheritsFrom(TComponent::StaticClass())) break;
          // String lists are tested for first. In the general branch the list would have its
          // properties walked and would gain no line.
          if (TStrings* s = ObjectAs<TStrings>(sub)) {
            s->Add(u"line " + IntToStr(Seed));
          } else if (auto* ps = ObjectAs<TPersistent>(sub)) {
            ChangeValues(ps, Seed, Depth + 1);
          }
          break;
        }
        default:
          break;
      }
    } catch (const Exception&) {
    }
  }
}

// Every template class with changed values, placed where templates place it.
void BuildEveryClassReport(TfrxReport& r) {
  r.ReportOptions()->FCreateDate = EncodeDate(2026, 1, 5);
  r.ReportOptions()->FLastChange = EncodeDate(2026, 1, 5);
  // This page and Band1 hold the objects made below and are not themselves passed to ChangeValues,
  // so the round-trip test can rely on the name Page1 and the landscape orientation.
  auto* page = new TfrxReportPage(&r);
  page->SetName(u"Page1");
  page->SetOrientation(poLandscape);
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band1");
  const char16_t* classes[] = {
      u"TfrxChild",        u"TfrxColumnFooter", u"TfrxColumnHeader", u"TfrxMasterData",   u"TfrxDetailData",
      u"TfrxSubdetailData", u"TfrxDataBand4",   u"TfrxDataBand5",    u"TfrxDataBand6",    u"TfrxFooter",
      u"TfrxGroupFooter",  u"TfrxGroupHeader",  u"TfrxHeader",       u"TfrxOverlay",      u"TfrxPageFooter",
      u"TfrxPageHeader",   u"TfrxReportSummary", u"TfrxReportTitle", u"TfrxNullBand",     u"TfrxReportPage",
      u"TfrxDialogPage",   u"TfrxCustomMemoView", u"TfrxMemoView",   u"TfrxSysMemoView",  u"TfrxLineView",
      u"TfrxCustomLineView", u"TfrxShapeView",  u"TfrxPictureView",  u"TfrxSubreport",    u"TfrxCheckBoxView"};
  Integer n = 0;
  for (const char16_t* name : classes) {
    // The class is found by its registered name, so an unregistered one shows up here. A failed
    // ASSERT returns from this function alone; the calling test goes on with a partly built
    // report.
    TClass cls = GetClass(name);
    ASSERT_NE(cls, nullptr) << U8(name);
    // Pages go under the report, bands under Page1, and the remaining classes under Band1.
    TfrxComponent* parent = band;
    if (cls->InheritsFrom(TfrxPage::StaticClass())) parent = &r;
    else if (cls->InheritsFrom(TfrxBand::StaticClass())) parent = page;
    auto* c = static_cast<TfrxComponent*>(cls->Create(parent));
    // Dropping the four letters "Tfrx" and adding a running number gives a unique name: the first
    // class becomes Child_1. The same number is then the seed, so two objects of related classes
    // do not get equal values.
    c->SetName(String(name).substr(4) + u"_" + IntToStr(++n));
    ChangeValues(c, n);
  }
  // Besides the object tree, the saved file also has to carry print options, a description of two
  // lines, a variable and a style.
  ChangeValues(r.PrintOptions(), 1);
  r.ReportOptions()->Description()->SetText(u"A\r\nB");
  r.Variables()->SetVariable(u"V", Variant(u"1"));
  r.Styles()->Add()->SetName(u"S");
}

TEST(Template, EveryClassWithChangedValuesRoundTripsByteForByte) {
  TPointScope point;
  TfrxReport r(nullptr);
  BuildEveryClassReport(r);
  const std::string first = SaveTemplate(r);
  if (std::getenv("FENWIC_WRITE_FIXTURES")) {
    // A seed of the template fuzz target.
    r.SaveToFile(Utf8ToString(FENWIC_SOURCE_DIR) + u"/tests/fuzz/corpus/template_load/every_class.do3");
  }
  TfrxReport back(nullptr);
  Load(back, first);
  EXPECT_EQ(back.Errors()->Count(), 0) << U8(back.Errors()->Text());
  // The comparison starts with this save. The first one came from a report that was given no data
  // page, and the load has added one since; from here on the bytes must stay the same.
  const std::string second = SaveTemplate(back);
  TfrxReport third(nullptr);
  Load(third, second);
  EXPECT_EQ(SaveTemplate(third), second);
  auto* page = ObjectAs<TfrxReportPage>(third.FindObject(u"Page1"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Orientation(), poLandscape);
  // The dimensions must still agree with the orientation after two loads; a load that swapped them
  // once too often would show here.
  EXPECT_GT(page->Width(), page->Height());
}

// Saved templates are read by other XML readers: xmllint (when installed) and pugixml.
TEST(Template, SavedTemplatesAreWellFormedXml) {
  TPointScope point;
  const String dir = IncludeTrailingPathDelimiter(QueryTempFolder()) + u"fenwic_template_xml";
  ForceDirectories(dir);
  std::vector<std::function<void(TfrxReport&)>> builders = {BuildPeopleReport, BuildEveryClassReport};
  Integer k = 0;
  for (auto& build : builders) {
    TfrxReport r(nullptr);
    build(r);
    const String file = dir + u"/t" + IntToStr(++k) + u".do3";
    r.SaveToFile(file);
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_file(U8(file).c_str());
    EXPECT_TRUE(res) << U8(file) << ": " << res.description();
    EXPECT_STREQ(doc.document_element().name(), "TfrxReport");
    // The shell command exits with 0 when xmllint is found. Elsewhere this second check is skipped
    // and pugixml alone decides.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
      // The quotation marks keep a path with spaces together as one argument. With --noout the
      // document is not echoed, and an exit status of 0 means it is well formed.
      const std::string cmd = "xmllint --noout '" + U8(file) + "'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    DeleteFile(file);
  }
}

// Every ".do3" of the folder named by FENWIC_TEMPLATE_DIR (else the sample application's
// Report folder) loads, saves, loads again and saves the same bytes; each file's errors are
// printed.
TEST(Template, TemplatesOfAFolderRoundTrip) {
  const char* env = std::getenv("FENWIC_TEMPLATE_DIR");
  const String dir = env ? Utf8ToString(env) : ExtractFilePath(PeopleTemplateFile());
  TSearchRec sr;
  std::vector<String> files;
  if (FindFirst(IncludeTrailingPathDelimiter(dir) + u"*.do3", faAnyFile, sr) == 0) {
    // FindFirst has already filled sr with the first match, so the loop uses it before asking for
    // the next.
    do files.push_back(IncludeTrailingPathDelimiter(dir) + sr.Name);
    while (FindNext(sr) == 0);
    FindClose(sr);
  }
  // Without this check a wrong or empty folder would pass with nothing tested.
  ASSERT_FALSE(files.empty()) << "no templates in " << U8(dir);
  for (const String& file : files) {
    TfrxReport r(nullptr);
    Load(r, ReadFile(file));
    // Load errors are printed but do not fail the test; what counts is that the part which did
    // load stays stable.
    if (r.Errors()->Count()) std::printf("%s:\n%s", U8(file).c_str(), U8(r.Errors()->Text()).c_str());
    const std::string once = SaveTemplate(r);
    TfrxReport again(nullptr);
    Load(again, once);
    // The file's own bytes are not compared, since they may be laid out differently from what
    // SaveTemplate writes. The first save is the reference.
    EXPECT_EQ(SaveTemplate(again), once) << U8(file);
  }
}

// Damaged files: each gives error lines (or loads cleanly where the damage is harmless);
// never a crash, and the report stays usable.
TEST(ReportLoadSave, DamagedTemplatesGiveClearErrors) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";
  const std::string page = "<TfrxReportPage Name=\"Page1\">";
  // Damage falls into two kinds. Where the document as a whole cannot be read, the error is
  // "Invalid file format" and no page is expected, even in the "cut short" case, whose page
  // element is complete. Where a single object, property or reference is at fault, the rest still
  // loads, so Page1 is expected along with any error.
  struct {
    const char* Case;
    std::string Text;
    const char* Error;  // a text the error lines hold; nullptr: loads without errors
    bool PageLoaded;
  } cases[] = {
      {"empty", "", "Invalid file format", false},
      {"no header", "<TfrxReport/>", "Invalid file format", false},
      {"byte-order mark", "\xEF\xBB\xBF" + head + "<TfrxReport>" + page + "</TfrxReportPage></TfrxReport>", nullptr,
       true},
      {"cut short", head + "<TfrxReport>" + page + "</TfrxReportPage>", "Invalid file format", false},
      {"header only", head, "Invalid file format", false},
      {"mismatched end tag", head + "<TfrxReport>" + page + "</TfrxMemoView></TfrxReport>", "Invalid file format",
       false},
      {"unknown class", head + "<TfrxReport>" + page + "<TfrxNoSuchView Name=\"X\"><TfrxMemoView Name=\"Y\"/>"
           "</TfrxNoSuchView></TfrxReportPage></TfrxReport>", "TfrxNoSuchView", true},
      {"1,2,3 for a float", head + "<TfrxReport><TfrxReportPage Name=\"Page1\" LeftMargin=\"1,2,3\"/></TfrxReport>",
       "not a valid floating point value", true},
      {"enumeration 99", head + "<TfrxReport><TfrxReportPage Name=\"Page1\" Orientation=\"99\"/></TfrxReport>",
       "Invalid property value", true},
      {"unknown property", head + "<TfrxReport Foo.Bar=\"1\" NoSuch=\"2\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>",
       nullptr, true},
      {"odd PropData", head + "<TfrxReport PropData=\"ABC\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>",
       "PropData", true},
      {"non-hex PropData", head + "<TfrxReport PropData=\"ZZ\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>",
       "PropData", true},
      // "Datasets", then a list whose string claims 0x7FFFFFFF bytes.
      {"lying length in PropData",
       head + "<TfrxReport PropData=\"0844617461736574730101" "0CFFFFFF7F41\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>",
       "PropData", true},
      {"duplicate names", head + "<TfrxReport><TfrxReportPage Name=\"Page1\"/><TfrxReportPage Name=\"Page1\"/>"
           "</TfrxReport>", "Page1", true},
      {"name of another class", head + "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Page1\"/>"
           "</TfrxReportPage></TfrxReport>", "Page1", true},
      {"missing reference target", head + "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"B\" "
           "Child=\"Nowhere\"/></TfrxReportPage></TfrxReport>", nullptr, true},
      {"old format (ANSI)", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView "
           "Name=\"M\" Text=\"Caf\xE9\"/></TfrxReportPage></TfrxReport>", nullptr, true},
  };
  for (const auto& c : cases) {
    TfrxReport r(nullptr);
    Load(r, c.Text);
    const std::string errors = U8(r.Errors()->Text());
    if (c.Error) {
      // The expected text may stand anywhere in the collected lines, so other messages beside it
      // do not fail the case.
      EXPECT_NE(errors.find(c.Error), std::string::npos) << c.Case << ": " << errors;
    } else {
      EXPECT_EQ(errors, "") << c.Case;
    }
    EXPECT_EQ(r.FindObject(u"Page1") != nullptr, c.PageLoaded) << c.Case;
    EXPECT_NE(ObjectAs<TfrxDataPage>(r.Pages(0)), nullptr) << c.Case;  // a data page is always first
    // The saved bytes are not looked at; the call shows that a report can still be saved after a
    // failed or partial load.
    SaveTemplate(r);
  }
  // The old-format memo text: 8-bit text of the ANSI code page.
  TfrxReport old(nullptr);
  // The index counts from 0 and means the last case, "old format (ANSI)". A case inserted before
  // it moves it, and the number has to follow.
  Load(old, cases[16].Text);
  auto* m = ObjectAs<TfrxMemoView>(old.FindObject(u"M"));
  ASSERT_NE(m, nullptr);
  // The fourth character is left out because the byte E9 depends on the ANSI code page of the
  // machine.
  EXPECT_EQ(m->Text().substr(0, 3), u"Caf");

  // A very long attribute value loads (and is kept) without trouble.
  TfrxReport big(nullptr);
  // 16 << 20 is 16,777,216 characters.
  const std::string longText(16 << 20, 'a');
  Load(big, head + "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"M\" Text=\"" + longText +
                "\"/></TfrxReportPage></TfrxReport>");
  auto* bm = ObjectAs<TfrxMemoView>(big.FindObject(u"M"));
  ASSERT_NE(bm, nullptr);
  // The two extra characters are the CR LF that ends the text when it is read back.
  EXPECT_EQ(bm->Text().size(), longText.size() + 2);

  // simReThrow raises the collected errors out of the load, once.
  TfrxReport thrower(nullptr);
  // The Load helper cannot be used here, since it would set the mode to simSilent.
  thrower.EngineOptions()->SetNewSilentMode(simReThrow);
  TMemoryStream s;
  const std::string cut = head + "<TfrxReport>";
  s.WriteBuffer(cut.data(), static_cast<Int64>(cut.size()));
  s.SetPosition(0);
  try {
    thrower.LoadFromStream(&s);
    // Reached when the load returns normally, which would mean that the errors were not raised.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(U8(e.Message()).find("Invalid file format"), std::string::npos);
  }
}

}  // namespace
