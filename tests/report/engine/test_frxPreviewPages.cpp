// The prepared document: documents built by hand as the engine builds them (source pages,
// pages, objects), rebuilt, cached, unloaded, numbered, cut and pasted, saved and loaded,
// drawn; the outline and the anchors.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxChBox.h"
#include "report/model/frxXMLSerializer.h"
#include "tests/platform/print/RecordingPrintService.h"

namespace {

// Declared ahead of its definition beside the saving tests because the unloading test already
// fills a picture with it.
void SetBitmap(TfrxPictureView* Pic, Integer W, TColor C);

// Plays the engine by hand. NewPage and NewBand make the design objects, and BuildList or the test
// itself stores them in the order AddSourcePage, then AddPage, then AddObject. An object has no
// alias until its source page is added, and AddObject writes to the current page, so that order
// matters. Checks then look either at the stored XML through PageItem or at the rebuilt objects
// through Pages->GetPage.
class PreparedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    // The separator is global and decides how coordinates are written as text, so each test starts
    // from the point. One test switches it to a comma for a moment.
    FormatSettings.DecimalSeparator = u'.';
    Report = std::make_unique<TfrxReport>(nullptr);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    ASSERT_NE(Pages, nullptr);
    // The tests work as if in the final pass, where changed texts are stored. Those about a first
    // pass set this back to false and turn the double pass on, since both settings together make a
    // pass the first of two.
    Report->Engine()->SetFinalPass(true);
  }

  // A list page: a band with N text objects "Memo<k>".
  TfrxReportPage* NewPage(const String& Name = u"Page1") {
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(Name);
    return page;
  }
  // Builds a band of 700 by 20 with Memos texts, each 90 wide in steps of 100: the third starts at
  // 200. Names count from 1 while Memo() counts from 0, so Memo(band, 0) is "MasterData1Memo1".
  TfrxMasterData* NewBand(TfrxReportPage* Page, const String& Name, Integer Memos) {
    auto* band = new TfrxMasterData(Page);
    band->SetName(Name);
    band->SetBounds(0, 100, 700, 20);
    for (Integer k = 1; k <= Memos; ++k) {
      auto* m = new TfrxMemoView(band);
      m->SetName(Name + u"Memo" + IntToStr(k));
      m->SetBounds((k - 1) * 100, 0, 90, 18);
      m->SetText(u"text " + IntToStr(k));
    }
    return band;
  }
  // The cast is unchecked, so child k must be a text. This holds for what NewBand makes; shapes
  // and pictures that a test adds later come after the texts.
  TfrxMemoView* Memo(TfrxComponent* Band, Integer k) {
    return static_cast<TfrxMemoView*>(Band->Objects()->Items(k));
  }
  // The engine's output of one band at Y with the texts changed.
  void Output(TfrxBand* Band, Extended Y, const String& Tag) {
    Band->SetTop(Y);
    // Children that are not texts are skipped but still use up an index, so a tag ends with the
    // child's place in the band: tag "p0b1m" gives "p0b1m0", "p0b1m1" and so on.
    for (Integer k = 0; k < Band->Objects()->Count(); ++k)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(Band->Objects()->Items(k))))
        m->SetText(Tag + IntToStr(k));
    Pages->AddObject(Band);
  }
  // A document of PageCount pages, each with Bands bands of Memos texts.
  void BuildList(TfrxReportPage* Page, TfrxBand* Band, Integer PageCount, Integer Bands) {
    // Initialize, source page, BeginPass, the pages, Finish: the whole life of a run. The source
    // page must be there before AddPage and AddObject, because stored pages and objects refer to
    // it by name.
    Pages->Initialize();
    Pages->AddSourcePage(Page);
    Pages->BeginPass();
    for (Integer p = 0; p < PageCount; ++p) {
      Pages->AddPage(Page);
      // Bands are 20 high and set 20 apart, so they touch without a gap. The tag records where a
      // text belongs: "p2b1m0" is page 2, band 1, text 0, all counted from 0, and later checks
      // find a misplaced page by it.
      for (Integer b = 0; b < Bands; ++b) Output(Band, b * 20, u"p" + IntToStr(p) + u"b" + IntToStr(b) + u"m");
    }
    Pages->Finish();
  }

  // The file cache on in TempDir with the smallest memory limit, and a document of 60 pages
  // of 40 bands of 5 texts built with it; the band.
  TfrxMasterData* BuildCachedList(const String& TempDir) {
    // The options are set before BuildList because the unloading happens while the document is
    // built. It holds 60 * 40 * 5 = 12000 texts, enough to pass the limit of 1.
    Report->EngineOptions()->SetUseFileCache(true);
    Report->EngineOptions()->SetMaxMemSize(1);
    Report->EngineOptions()->SetTempDir(TempDir);
    TfrxReportPage* page = NewPage();
    TfrxMasterData* band = NewBand(page, u"MasterData1", 5);
    BuildList(page, band, 60, 40);
    return band;
  }

  // Reads the stored node itself. GetPage would read an unloaded page back and put it into the
  // cache, which would spoil the checks on Loaded(). Index is not checked here.
  TfrxXMLItem* PageItem(Integer Index) {
    return Pages->XMLDoc()->Root()->FindItem(u"previewpages")->Items(Index);
  }

  // Gives the saved document as bytes, so that two documents can be compared whole.
  std::string SaveBytes(TfrxPreviewPages* P) {
    TMemoryStream ms;
    P->SaveToStream(&ms);
    return ms.Bytes();
  }

  // The whole rebuilt page as template text (objects, order, every property).
  static String PageText(TfrxReportPage* Page) {
    TMemoryStream ms;
    // Comparing the serialized text covers each property the serializer writes, without a list of
    // properties to keep up to date here.
    TfrxXMLSerializer xs(&ms);
    xs.SetOwner(Page);
    xs.WriteRootComponent(Page, true);
    return Utf8ToString(ms.Bytes());
  }

  std::unique_ptr<TfrxReport> Report;
  // Belongs to Report, so it must not be used once Report is reset.
  TfrxPreviewPages* Pages = nullptr;
};

// A directory for one test. The process id and the object's own address in its name keep apart
// tests running in parallel processes and two objects alive at once. The destructor removes it
// with its contents.
struct TempDir {
  TempDir() {
    Path = std::filesystem::temp_directory_path() / ("fenwic-fp3-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(Path);
  }
  ~TempDir() {
    // The overload with an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  String Name() const { return Utf8ToString(Path.string()); }
  // Only forms the path and creates nothing, so it also serves for files that must be missing. An
  // empty name gives the directory with a trailing separator.
  String File(const char* Name) const { return Utf8ToString((Path / Name).string()); }
  // Counts the regular files directly in the directory, which is how the tests see temporary files
  // come and go.
  size_t FileCount() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(Path)) n += e.is_regular_file();
    return n;
  }
  std::filesystem::path Path;
};

// ---------------------------------------------------------------------------------------
// Dictionary and source pages

TEST(Dictionary, UniqueNamesHalveFromTenThousandThenCountUp) {
  // The cases share one dictionary and build on each other. CreateUniqueName only proposes a name,
  // which counts as taken once Add is called: "m3" is proposed but not added before "m5000" is.
  // After that the answer is "m5001" although "m3" is still free, because the search does not look
  // for gaps. "b1" has another letter and changes nothing for "m".
  TfrxDictionary d;
  struct {
    const char16_t* Add;
    const char16_t* Next;
  } cases[] = {{nullptr, u"m1"}, {u"m1", u"m2"}, {u"m2", u"m3"}, {u"m5000", u"m5001"}, {u"b1", u"m5001"}};
  for (auto& c : cases) {
    if (c.Add) d.Add(c.Add, u"Page0.x", nullptr);
    EXPECT_EQ(d.CreateUniqueName(u"m"), c.Next) << (c.Add ? StringToUtf8(c.Add) : "");
  }
  // Looked up as "M1" though added as "m1": names are found without regard to case. An unknown
  // name gives null or an empty string, not an error.
  EXPECT_EQ(d.GetSourceName(u"M1"), u"Page0.x");
  EXPECT_EQ(d.GetObject(u"zz"), nullptr);
  EXPECT_EQ(d.GetSourceName(u"zz"), u"");
}

TEST_F(PreparedFixture, AliasesFollowTheTreeOrderAndObjectsMadeDuringTheRun) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 3);
  auto* shape = new TfrxShapeView(band);
  shape->SetName(u"Shape1");
  auto* pic = new TfrxPictureView(page);
  pic->SetName(u"Picture1");
  Pages->AddSourcePage(page);
  struct {
    TfrxComponent* Obj;
    const char16_t* Alias;
  } cases[] = {{band, u"b1"}, {Memo(band, 0), u"m1"}, {Memo(band, 1), u"m2"}, {Memo(band, 2), u"m3"},
               {shape, u"s1"}, {pic, u"p1"}};
  for (auto& c : cases) {
    EXPECT_EQ(c.Obj->AliasName(), c.Alias) << StringToUtf8(c.Obj->Name());
    // The design object and its source copy point at each other and share one alias. The
    // dictionary leads from the alias to the copy, not to the design object.
    TfrxComponent* src = c.Obj->OriginalComponent();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->OriginalComponent(), c.Obj);
    EXPECT_EQ(src->AliasName(), c.Alias);
    EXPECT_EQ(Pages->Dictionary()->GetObject(c.Alias), src);
    // "Page0" is the position of the source page in the list, not its name, which here is "Page1".
    EXPECT_EQ(Pages->Dictionary()->GetSourceName(c.Alias), u"Page0." + c.Obj->Name());
  }
  // A text object created during the run: the next alias of its letter.
  auto* extra = new TfrxMemoView(band);
  extra->SetName(u"Extra");
  // The source page was already added, so the object gets its copy and alias alone. The texts of
  // the band hold m1 to m3, which leaves m4.
  Pages->AddToSourcePage(extra);
  EXPECT_EQ(extra->AliasName(), u"m4");
  EXPECT_EQ(extra->OriginalComponent()->AliasName(), u"m4");
  // Shapes keep their full property line; plain views only their class name.
  EXPECT_EQ(shape->OriginalComponent()->BaseName().substr(0, 14), u"TfrxShapeView ");
}

TEST_F(PreparedFixture, TextObjectsLoseDatasetAndFieldInTheSourceCopy) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Memo(band, 0)->SetDataField(u"name");
  Memo(band, 0)->SetDataSetName(u"Report");
  Pages->AddSourcePage(page);
  // The copy is taken while field and dataset are set, so their absence comes from AddSourcePage.
  // The last check shows that the design object keeps its field.
  auto* src = static_cast<TfrxMemoView*>(Memo(band, 0)->OriginalComponent());
  EXPECT_EQ(src->DataField(), u"");
  EXPECT_EQ(src->DataSet(), nullptr);
  EXPECT_EQ(Memo(band, 0)->DataField(), u"name");
}

// ---------------------------------------------------------------------------------------
// Objects stored as differences

TEST_F(PreparedFixture, AnObjectThatChangedTextAndTopIsAnAliasWithThoseAttributes) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  TfrxMemoView* m = Memo(band, 0);
  // Font and colour are set before the source page is added and so become part of the copy. Top
  // and text change afterwards and are the only differences. This order is what the test rests on.
  m->Font()->SetName(u"Courier New");
  m->SetColor(clYellow);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  m->SetTop(5);
  m->SetText(u"changed");
  Pages->AddObject(m);
  // The object was added without its band, so its node stands directly below the page. The name is
  // the alias; "t" and "u" carry top and text.
  TfrxXMLItem* item = PageItem(0)->Items(0);
  EXPECT_EQ(item->Name(), u"m1");
  EXPECT_EQ(item->GetProp(u"t"), u"5");
  EXPECT_EQ(item->GetProp(u"u"), u"changed");
  // Left, colour and font equal the source copy and are left out. The rebuilt object below must
  // therefore get them, and its width of 90, from that copy.
  EXPECT_FALSE(item->PropExists(u"l"));
  EXPECT_FALSE(item->PropExists(u"Color"));
  EXPECT_FALSE(item->PropExists(u"Font.Name"));

  TfrxReportPage* rebuilt = Pages->GetPage(0);
  ASSERT_EQ(rebuilt->Objects()->Count(), 1);
  auto* r = ObjectAs<TfrxMemoView>(static_cast<TObject*>(rebuilt->Objects()->Items(0)));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Text(), m->Text());
  EXPECT_EQ(r->Top(), 5);
  EXPECT_EQ(r->Name(), u"MasterData1Memo1");
  EXPECT_EQ(r->Color(), clYellow);
  EXPECT_EQ(r->Font()->Name(), u"Courier New");
  EXPECT_EQ(r->Width(), 90);
}

TEST_F(PreparedFixture, TheFirstOfTwoPassesStoresOnlyTheCommonProperties) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  // Both settings are needed: a double pass that is not yet in its final pass.
  Report->EngineOptions()->SetDoublePass(true);
  Report->Engine()->SetFinalPass(false);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  Memo(band, 0)->SetText(u"first pass");
  // Moved from 0 to 7 so that the position differs from the source copy and has to appear as "l".
  Memo(band, 0)->SetLeft(7);
  Pages->AddObject(Memo(band, 0));
  TfrxXMLItem* item = PageItem(0)->Items(0);
  EXPECT_EQ(item->GetProp(u"l"), u"7");
  EXPECT_FALSE(item->PropExists(u"Text"));
}

TEST_F(PreparedFixture, ObjectsWithoutSourceOrOnWholePagesAreStoredByClass) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  // Made without a parent and never added to a source page, so it has no alias and can only be
  // stored under its class name with its properties in full: "Text" rather than "u".
  auto* loose = new TfrxMemoView(nullptr);
  loose->SetName(u"Loose");
  loose->SetText(u"free");
  Pages->AddObject(loose);
  auto* hidden = new TfrxMemoView(nullptr);
  // An invisible object is not stored at all, so the page still counts one item after both calls.
  hidden->SetVisible(false);
  Pages->AddObject(hidden);
  EXPECT_EQ(PageItem(0)->Count(), 1);
  EXPECT_EQ(PageItem(0)->Items(0)->Name(), u"TfrxMemoView");
  EXPECT_EQ(PageItem(0)->Items(0)->GetProp(u"Text"), u"free");
  EXPECT_GT(Pages->XMLSize(), Int64(sizeof(TfrxXMLItem)));
  // A page written whole: its objects are stored by class even with a source object.
  TfrxReportPage* rebuilt = Pages->GetPage(0);
  // Writes the rebuilt page back in full. The node is now named after the class instead of
  // "page0", and objects added to it later follow the same form, even the band that has an alias.
  Pages->ModifyPage(0, rebuilt);
  EXPECT_EQ(PageItem(0)->Name(), u"TfrxReportPage");
  // AddObject appends to the current page, so the page is chosen explicitly.
  Pages->SetCurPage(0);
  Pages->AddObject(band);
  EXPECT_EQ(PageItem(0)->Items(PageItem(0)->Count() - 1)->Name(), u"TfrxMasterData");
  // The loose text and the band; the hidden text never arrived.
  EXPECT_EQ(Pages->GetPage(0)->Objects()->Count(), 2);
  // AddObject stores a description and does not take the object over, so these two, which have no
  // parent, are deleted here.
  delete loose;
  delete hidden;
}

// ---------------------------------------------------------------------------------------
// Page cache and unloading

TEST_F(PreparedFixture, TheCacheKeepsTheRecentPagesAndFreesTheOldest) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 2);
  BuildList(page, band, 4, 2);
  Report->PreviewOptions()->FPagesInCache = 2;
  TfrxReportPage* p1 = Pages->GetPage(1);
  // The handle is kept because p1 may be gone later. FromHandle answers null for a destroyed
  // object, so the check never touches freed memory.
  const THandle32 h1 = p1->Handle();
  TfrxReportPage* p2 = Pages->GetPage(2);
  EXPECT_EQ(TObject::FromHandle(h1), p1);
  // With room for two pages, the third one pushes out page 1, the oldest.
  Pages->GetPage(3);
  EXPECT_EQ(TObject::FromHandle(h1), nullptr);  // page 1 left the cache
  // The same pointer as before shows that the page came from the cache and was not rebuilt.
  EXPECT_EQ(Pages->GetPage(2), p2);             // page 2 is still there
  EXPECT_EQ(Pages->PageCacheCount(), 2);
  // Item 1 of page 2 is its second band and text 0 its first text, hence "p2b1m0".
  EXPECT_EQ(Memo(static_cast<TfrxComponent*>(p2->Objects()->Items(1)), 0)->Lines()->Strings(0), u"p2b1m0");
}

TEST_F(PreparedFixture, PastTheMemoryLimitFinishedPagesGoToTheTemporaryFile) {
  TempDir dir;
  TfrxMasterData* band = BuildCachedList(dir.Name());
  auto* page = static_cast<TfrxReportPage*>(band->Parent());
  const Integer n = Pages->Count();
  // The first two pages and the last one stay in memory. Only pages 2 to n - 2 may be unloaded,
  // which is why the loop below starts at 2 and stops before n - 1.
  EXPECT_TRUE(PageItem(0)->Loaded());
  EXPECT_TRUE(PageItem(1)->Loaded());
  EXPECT_TRUE(PageItem(n - 1)->Loaded());
  // The test asks only for more than none, so it does not fix how many pages the limit pushes out.
  Integer unloaded = 0;
  for (Integer i = 2; i < n - 1; ++i) unloaded += !PageItem(i)->Loaded();
  EXPECT_GT(unloaded, 0);
  EXPECT_GE(dir.FileCount(), 1u);
  // An unloaded page reads back.
  Integer victim = 2;
  while (PageItem(victim)->Loaded()) ++victim;
  // GetPage reads the page back unasked. Its last band and last text, "b39m4", show that it came
  // back complete to the end.
  TfrxReportPage* p = Pages->GetPage(victim);
  ASSERT_EQ(p->Objects()->Count(), 40);
  EXPECT_EQ(Memo(static_cast<TfrxComponent*>(p->Objects()->Items(39)), 4)->Lines()->Strings(0),
            u"p" + IntToStr(victim) + u"b39m4");
  Pages->Clear();  // the temporary file goes with the pages
  EXPECT_EQ(dir.FileCount(), 0u);
  // And with the document: unloaded pages and picture segments in files.
  Report->PreviewOptions()->FPictureCacheInFile = true;
  // A picture among the children does not disturb Output, which tags only texts.
  auto* pic = new TfrxPictureView(band);
  pic->SetName(u"Pic");
  SetBitmap(pic, 3, clRed);
  BuildList(page, band, 60, 40);
  // One file for the unloaded pages and at least one more for the pictures.
  EXPECT_GE(dir.FileCount(), 2u);
  // Destroys the report with its prepared pages, so Pages is dangling from here on and only the
  // directory is looked at.
  Report.reset();
  EXPECT_EQ(dir.FileCount(), 0u);
}

// An export and the preview's cache read unloaded pages back from the temporary file; each
// lets them go again once done with them (a document of many pages would otherwise come back
// into memory whole), without writing them out again.
TEST_F(PreparedFixture, PagesReadBackLeaveMemoryAgain) {
  TempDir dir;
  BuildCachedList(dir.Name());
  const Integer n = Pages->Count();
  // Remembers which pages were out of memory before anything read them, in rising order. The
  // export and the cache have to bring exactly these back to that state.
  std::vector<Integer> unloaded;
  for (Integer i = 0; i < n; ++i)
    if (!PageItem(i)->Loaded()) unloaded.push_back(i);
  // Enough pages that "at most 2 loaded" further down says something.
  ASSERT_GT(unloaded.size(), 20u);
  // Exactly one file, so the first entry of the directory is certainly the page file.
  ASSERT_EQ(dir.FileCount(), 1u);
  const auto tempFile = std::filesystem::directory_iterator(dir.Path)->path();
  // An unchanged size after each step shows that pages read back are dropped and not appended to
  // the file a second time.
  const auto tempSize = std::filesystem::file_size(tempFile);

  // The export: every text of every page arrives, and the pages read back are unloaded after.
  class TTexts : public TfrxCustomExportFilter {
   public:
    TTexts() : TfrxCustomExportFilter(NoRegister{}) {}
    // Counts the texts and keeps the latest one. The count shows that none is lost or doubled, and
    // Last shows that the run ended on the final page.
    void ExportObject(TfrxComponent* Obj) override {
      if (auto* m = ObjectAs<TfrxMemoView>(Obj)) Last = m->Lines()->Strings(0);
      Count += ObjectAs<TfrxMemoView>(Obj) != nullptr;
    }
    Integer Count = 0;
    String Last;
  } texts;
  // Without these two the export could put up a window in a test that nobody attends.
  texts.SetShowDialog(false);
  texts.SetShowProgress(false);
  ASSERT_TRUE(Pages->Export(&texts));
  // With 60 pages this is 60 * 40 * 5 = 12000 texts.
  EXPECT_EQ(texts.Count, n * 40 * 5);
  EXPECT_EQ(texts.Last, u"p" + IntToStr(n - 1) + u"b39m4");
  for (Integer i : unloaded) EXPECT_FALSE(PageItem(i)->Loaded()) << "page " << i;
  EXPECT_EQ(std::filesystem::file_size(tempFile), tempSize);

  // The cache of the preview: at most its own pages stay read back.
  Report->PreviewOptions()->FPagesInCache = 2;
  // Visits all of them with a cache of two. Each page that leaves the cache must also let go of
  // its stored node, or the loaded ones would add up.
  for (Integer i : unloaded) Pages->GetPage(i);
  Integer loaded = 0;
  for (Integer i : unloaded) loaded += PageItem(i)->Loaded();
  EXPECT_LE(loaded, 2);
  EXPECT_EQ(std::filesystem::file_size(tempFile), tempSize);
  // A page let go reads back the same.
  TfrxReportPage* again = Pages->GetPage(unloaded[0]);
  ASSERT_EQ(again->Objects()->Count(), 40);
  EXPECT_EQ(Memo(static_cast<TfrxComponent*>(again->Objects()->Items(39)), 4)->Lines()->Strings(0),
            u"p" + IntToStr(unloaded[0]) + u"b39m4");
  // A cached page deleted, and the cache emptied by a new preparation, leave nothing behind.
  Pages->GetPage(unloaded.back());
  // This page has just been fetched and is in the cache, so deleting it must clear the cache as
  // well. It is the highest index of the list, so the lower ones still name the same pages.
  Pages->DeletePage(unloaded.back());
  EXPECT_EQ(Pages->Count(), n - 1);
  Pages->GetPage(unloaded[1]);
  // Initialize empties the cache but keeps the stored pages, so the node of the page just read can
  // still be asked and must be unloaded again.
  Pages->Initialize();
  EXPECT_FALSE(PageItem(unloaded[1])->Loaded());
  EXPECT_EQ(Pages->PageCacheCount(), 0);
}

TEST_F(PreparedFixture, PageSizeComesFromTheSourcePageOrTheRebuiltPage) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  BuildList(page, band, 1, 1);
  const TPoint a4 = Pages->GetPageSize(0);
  EXPECT_EQ(a4.X, frxRound(page->Width()));
  // An index outside the document gives a size of zero instead of an error.
  EXPECT_EQ(Pages->GetPageSize(5).X, 0);
  EXPECT_EQ(Pages->GetPageSize(-1).Y, 0);
  TfrxReportPage endless(nullptr);
  Pages->UpdatePageDimensions(page, 500, 4000);
  // The expected value goes from pixels to the paper's unit and back by the same factor that the
  // drawing tests use, so it follows the same rounding: 4000 comes back as 4000.
  EXPECT_EQ(Pages->GetPageSize(0).Y, frxRound(4000 / 3.77953L * 3.77953L));
  EXPECT_EQ(Pages->SourcePages(0)->PaperSize(), 256);
  // Kept through a save and a load.
  auto other = std::make_unique<TfrxReport>(nullptr);
  auto* loaded = ObjectAs<TfrxPreviewPages>(other->PreviewPages());
  TMemoryStream ms;
  Pages->SaveToStream(&ms);
  // Saving leaves the position at the end of the stream, and loading reads from the current
  // position.
  ms.SetPosition(0);
  loaded->LoadFromStream(&ms);
  EXPECT_EQ(loaded->GetPageSize(0).Y, Pages->GetPageSize(0).Y);
  EXPECT_EQ(loaded->GetPage(0)->PaperSize(), 256);
  // Without source pages nothing happens.
  TfrxPreviewPages empty(nullptr);
  // There is nothing to check afterwards; the call only has to return.
  empty.UpdatePageDimensions(page, 1, 1);
}

// ---------------------------------------------------------------------------------------
// Passes, cut and paste, last Y, band lookup, logical numbers

TEST_F(PreparedFixture, FirstPassPagesAreDroppedButAnchorsAndNumbersStay) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Report->EngineOptions()->SetDoublePass(true);
  Report->Engine()->SetFinalPass(false);
  // The pass begins on an empty document.
  Pages->AddSourcePage(page);
  // Marks where the pass begins. Nothing is stored yet, so the cleanup may drop every page.
  Pages->BeginPass();
  Pages->AddPage(page);
  Pages->Outline()->LevelRoot();
  Pages->Outline()->AddItem(u"one", 0);
  Pages->AddAnchor(u"a");
  Output(band, 0, u"x");
  Pages->AddPage(page);
  Pages->ClearFirstPassPages();
  EXPECT_EQ(Pages->Count(), 0);
  EXPECT_EQ(Pages->CurPage(), -1);
  // The position is the index of the last anchor, so 0 means that "a" is still there; without
  // anchors it would be -1.
  EXPECT_EQ(Pages->GetAnchorCurPosition(), 0);
  // Two pages were added and both entries remain although the pages are gone, so the page totals
  // of the first pass are known in the second.
  EXPECT_EQ(Pages->XMLDoc()->Root()->FindItem(u"logicalpagenumbers")->Count(), 2);
  // Count refers to the current outline level, so the outline goes to its root first. The item
  // "one" has been dropped with the pages.
  Pages->Outline()->LevelRoot();
  EXPECT_EQ(Pages->Outline()->Count(), 0);
}

TEST_F(PreparedFixture, FirstPassCleanupOfAnAppendedReportKeepsTheEarlierObjects) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  Output(band, 0, u"a");
  Output(band, 20, u"b");
  Pages->Outline()->LevelRoot();
  Pages->Outline()->AddItem(u"kept", 0);
  // AddItem steps into the new item. Without this the next item would become a child of "kept" and
  // the count at the root would prove nothing.
  Pages->Outline()->LevelRoot();
  // From here on things belong to the pass: "dropped", band c on the page that already exists, and
  // a second page with band d. The cleanup must cut the first page back to bands a and b instead
  // of removing it.
  Pages->BeginPass();
  Pages->Outline()->AddItem(u"dropped", 0);
  Output(band, 40, u"c");
  Pages->AddPage(page);
  Output(band, 0, u"d");
  Pages->ClearFirstPassPages();
  EXPECT_EQ(Pages->Count(), 1);
  EXPECT_EQ(PageItem(0)->Count(), 2);
  EXPECT_EQ(Pages->CurPage(), 0);
  Pages->Outline()->LevelRoot();
  EXPECT_EQ(Pages->Outline()->Count(), 1);
}

TEST_F(PreparedFixture, CutObjectsMoveBesideThePasteOrigin) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  Output(band, 0, u"a");
  // The position is the number of objects already on the page, here 1, and so the index that the
  // next object will get.
  const Integer pos = Pages->GetCurPosition();
  Output(band, 300, u"b");
  Output(band, 320, u"c");
  // Takes everything from that position to the end, bands b and c, off the page and holds it under
  // "cutted" in the document until it is pasted.
  Pages->CutObjects(pos);
  EXPECT_EQ(Pages->GetCurPosition(), 1);
  Pages->AddPage(page);
  // The first object lands on the given origin and the others keep their distance to it: 300
  // becomes 40, so 320 becomes 60.
  Pages->PasteObjects(0, 40);
  EXPECT_EQ(Pages->XMLDoc()->Root()->Find(u"cutted"), -1);
  ASSERT_EQ(PageItem(1)->Count(), 2);
  struct {
    const char16_t* T;
    const char16_t* L;
  } expected[] = {{u"40", u"0"}, {u"60", u"0"}};
  for (Integer i = 0; i < 2; ++i) {
    EXPECT_EQ(PageItem(1)->Items(i)->GetProp(u"t"), expected[i].T);
    EXPECT_EQ(PageItem(1)->Items(i)->GetProp(u"l"), expected[i].L);
  }
  // Pasting with nothing cut removes an empty "cutted".
  Pages->CutObjects(99);
  Pages->PasteObjects(1, 1);
  EXPECT_EQ(Pages->XMLDoc()->Root()->Find(u"cutted"), -1);
}

TEST_F(PreparedFixture, LastYIgnoresThePageFooterAndFindsBands) {
  TfrxReportPage* page = NewPage();
  auto* header = new TfrxPageHeader(page);
  header->SetName(u"PageHeader1");
  header->SetBounds(0, 0, 700, 30);
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  auto* footer = new TfrxPageFooter(page);
  footer->SetName(u"PageFooter1");
  footer->SetBounds(0, 900, 700, 40);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  // An empty page answers 0, and no band exists on it yet.
  EXPECT_EQ(Pages->GetLastY(0), 0);
  EXPECT_FALSE(Pages->BandExists(band));
  Pages->AddObject(header);
  Output(band, 30, u"a");
  Output(band, 50, u"b");
  Pages->AddObject(footer);
  // The second data band ends at 50 + 20 = 70. The footer, which ends at 940, must not count, or
  // no room would seem to be left on the page.
  EXPECT_EQ(Pages->GetLastY(0), 70);
  EXPECT_EQ(Pages->GetLastY(300), 30);  // only the header counts outside its column
  EXPECT_TRUE(Pages->BandExists(band));
  EXPECT_TRUE(Pages->BandExists(footer));
  auto* otherFooter = new TfrxPageFooter(page);
  // This footer was never stored, and yet it counts as present because another page footer is on
  // the page. Other bands are looked up individually, as the title below shows.
  EXPECT_TRUE(Pages->BandExists(otherFooter));  // any page footer counts
  auto* title = new TfrxReportTitle(page);
  EXPECT_FALSE(Pages->BandExists(title));
}

TEST_F(PreparedFixture, LogicalPageNumbersAndTheirTotals) {
  TfrxReportPage* page = NewPage();
  NewBand(page, u"MasterData1", 1);
  Pages->AddSourcePage(page);
  Pages->BeginPass();
  for (Integer i = 0; i < 3; ++i) Pages->AddPage(page);
  EXPECT_EQ(Pages->GetLogicalPageNo(), 3);
  EXPECT_EQ(Pages->GetLogicalTotalPages(), 0);  // not known until a reset
  // Closes the group: the total of 3 is entered on its three pages and numbering starts again at
  // 1. The second reset does the same for the following two pages.
  Pages->ResetLogicalPageNumber();
  for (Integer i = 0; i < 2; ++i) Pages->AddPage(page);
  Pages->ResetLogicalPageNumber();
  TfrxXMLItem* numbers = Pages->XMLDoc()->Root()->FindItem(u"logicalpagenumbers");
  const char16_t* n[] = {u"1", u"2", u"3", u"1", u"2"};
  const char16_t* t[] = {u"3", u"3", u"3", u"2", u"2"};
  for (Integer i = 0; i < 5; ++i) {
    EXPECT_EQ(numbers->Items(i)->GetProp(u"n"), n[i]) << i;
    EXPECT_EQ(numbers->Items(i)->GetProp(u"t"), t[i]) << i;
  }
  // Index 1 lies in the first group, so the total is 3.
  Pages->SetCurPage(1);
  EXPECT_EQ(Pages->GetLogicalTotalPages(), 3);
  // Without an entry: counted from the first page of the report.
  Pages->SetCurPage(9);
  Report->Engine()->SetTotalPages(12);
  Pages->SetFirstPage(2);
  // Only five entries exist, so page 9 has none and the number is worked out: 9 - 2 + 1 = 8 for
  // the page and 12 - 2 = 10 for the total.
  EXPECT_EQ(Pages->GetLogicalPageNo(), 8);
  EXPECT_EQ(Pages->GetLogicalTotalPages(), 10);
  // In the final pass of two, nothing changes.
  Report->EngineOptions()->SetDoublePass(true);
  // The entries come from the first pass, so counting again in the final one would add them twice.
  Pages->IncLogicalPageNumber();
  EXPECT_EQ(numbers->Count(), 5);
}

TEST_F(PreparedFixture, PageEditsAndOutOfRangeIndexes) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  BuildList(page, band, 2, 1);
  // Fills the cache so that the next check means something: inserting a page shifts the indexes
  // behind it, and the cache has to be emptied.
  Pages->GetPage(0);
  Pages->AddEmptyPage(1);
  EXPECT_EQ(Pages->PageCacheCount(), 0);
  ASSERT_EQ(Pages->Count(), 3);
  // The inserted page refers to source page 0 and holds no objects.
  EXPECT_EQ(PageItem(1)->Name(), u"page0");
  EXPECT_EQ(Pages->GetPage(1)->Objects()->Count(), 0);
  // Below the range, exactly at the count of 3, and far beyond it. All three calls must ignore
  // such an index, so inserting at the count does not append.
  for (Integer bad : {-1, 3, 100}) {
    Pages->AddEmptyPage(bad);
    Pages->DeletePage(bad);
    Pages->ModifyPage(bad, Pages->GetPage(0));
  }
  EXPECT_EQ(Pages->Count(), 3);
  Pages->DeletePage(1);
  Pages->DeletePage(0);
  EXPECT_EQ(Pages->Count(), 1);
  Pages->DeletePage(0);  // the last page stays
  EXPECT_EQ(Pages->Count(), 1);
  TfrxPreviewPages empty(Report.get());
  // In an empty document index 0 is out of range too, so no page is made and GetPage answers null.
  empty.AddEmptyPage(0);
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.GetPage(0), nullptr);
}

TEST_F(PreparedFixture, AddFromAppendsPagesAnchorsAndOutline) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  auto other = std::make_unique<TfrxReport>(nullptr);
  // The second report needs its own setting; the one in SetUp applies only to the fixture's
  // report.
  other->Engine()->SetFinalPass(true);
  auto* op = ObjectAs<TfrxPreviewPages>(other->PreviewPages());
  auto* opage = new TfrxReportPage(other.get());
  opage->SetName(u"Page1");
  TfrxMasterData* oband = NewBand(opage, u"MasterData1", 1);
  op->AddSourcePage(opage);
  op->AddPage(opage);
  op->Outline()->LevelRoot();
  op->Outline()->AddItem(u"chapter", 10);
  // Becomes a child of "chapter" because AddItem steps into each new item.
  op->Outline()->AddItem(u"section", 20);
  other->Engine()->SetCurY(33);
  op->AddAnchor(u"there");
  oband->SetTop(200);
  op->AddObject(oband);
  op->Finish();
  BuildList(page, band, 2, 1);
  // Appends the one page of the other report behind the two that are here.
  Pages->AddFrom(other.get());
  ASSERT_EQ(Pages->Count(), 3);
  // The aliases of the other report mean nothing in this dictionary, so its page is stored whole,
  // by class.
  EXPECT_EQ(PageItem(2)->Name(), u"TfrxReportPage");
  // The anchor was on index 0, moves by the two earlier pages to index 2 and is answered as page
  // number 3. The outline keeps the index, hence 2 below.
  EXPECT_EQ(Pages->GetAnchorPage(u"THERE"), 3);
  Pages->Outline()->LevelRoot();
  ASSERT_EQ(Pages->Outline()->Count(), 1);
  String text;
  Integer pg = -1, top = -1;
  Pages->Outline()->GetItem(0, text, pg, top);
  EXPECT_EQ(text, u"chapter");
  EXPECT_EQ(pg, 2);
  Pages->Outline()->LevelDown(0);
  Pages->Outline()->GetItem(0, text, pg, top);
  EXPECT_EQ(text, u"section");
  EXPECT_EQ(top, 20);
  // The appended page holds no alias bands: the other report's last Y answers.
  EXPECT_EQ(Pages->GetLastY(0), 220);
  EXPECT_EQ(Pages->GetPage(2)->Objects()->Count(), 1);
}

// ---------------------------------------------------------------------------------------
// Outline and anchors

TEST_F(PreparedFixture, OutlineLevelsAndShifts) {
  auto* outline = Pages->Outline();
  outline->LevelRoot();
  outline->LevelUp();  // stays at the root
  Pages->SetCurPage(0);
  outline->AddItem(u"page <1>", 0);
  // AddItem steps into the item just added, so this becomes a child of "page <1>", and LevelUp
  // returns to that level before the next sibling is added.
  outline->AddItem(u"rec 1", 100);
  outline->LevelUp();
  // Stands for the last item of the current level, "rec 1". Shifting starts behind it.
  TfrxXMLItem* from = outline->GetCurPosition();
  outline->AddItem(u"rec 2", 700);
  outline->AddItem(u"sub", 710);
  outline->LevelUp();
  outline->LevelUp();
  outline->AddItem(u"rec 3", 750);
  outline->LevelRoot();
  EXPECT_EQ(outline->Count(), 1);
  // The keep-together block after "rec 1" moves to the next page at Y 30.
  outline->ShiftItems(from, 30);
  outline->LevelDown(0);
  struct {
    const char16_t* Text;
    Integer Page, Top;
  } expected[] = {{u"rec 1", 0, 100}, {u"rec 2", 1, 30}, {u"rec 3", 0, 750}};
  for (Integer i = 0; i < 3; ++i) {
    String text;
    Integer page = -1, top = -1;
    outline->GetItem(i, text, page, top);
    EXPECT_EQ(text, expected[i].Text);
    EXPECT_EQ(page, expected[i].Page) << i;
    EXPECT_EQ(top, expected[i].Top) << i;
  }
  // Enters "rec 2" to see that its child was moved along with it.
  outline->LevelDown(1);
  String text;
  Integer page = -1, top = -1;
  outline->GetItem(0, text, page, top);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(top, 40);
  // A null starting point must be accepted, and the outline stays readable.
  outline->ShiftItems(nullptr, 5);
  outline->LevelRoot();
  outline->GetItem(0, text, page, top);
  EXPECT_EQ(text, u"page <1>");
}

TEST_F(PreparedFixture, AnchorsFindTheLastMatchAndShift) {
  // An anchor that does not exist answers page 1, and a position of -1 means that there are none.
  EXPECT_EQ(Pages->GetAnchorPage(u"none"), 1);
  EXPECT_EQ(Pages->GetAnchorCurPosition(), -1);
  Pages->SetCurPage(2);
  Report->Engine()->SetCurY(10.6);
  Pages->AddAnchor(u"Total");
  // The page is stored as index 2 and answered as number 3; case does not matter.
  EXPECT_EQ(Pages->GetAnchorPage(u"total"), 3);
  Pages->SetCurPage(4);
  Report->Engine()->SetCurY(300);
  Pages->AddAnchor(u"TOTAL");
  Pages->AddAnchor(u"end");
  // Two anchors match "total" and the later one wins. The stored property is the index itself, 4,
  // without the 1 that GetAnchorPage adds.
  EXPECT_EQ(Pages->FindAnchor(u"total")->GetProp(u"page"), u"4");
  EXPECT_EQ(Pages->FindAnchor(u"total")->GetProp(u"top"), u"300");
  EXPECT_EQ(Pages->GetAnchorCurPosition(), 2);
  // The anchors behind position 0 go to the next page. Both stood at 300 on page 4, so both land
  // at 50 on page 5.
  Pages->ShiftAnchors(0, 50);
  EXPECT_EQ(Pages->FindAnchor(u"Total")->GetProp(u"page"), u"5");
  EXPECT_EQ(Pages->FindAnchor(u"Total")->GetProp(u"top"), u"50");
  EXPECT_EQ(Pages->FindAnchor(u"end")->GetProp(u"page"), u"5");
  Pages->ShiftAnchors(5, 0);  // past the end: nothing
  EXPECT_EQ(Pages->FindAnchor(u"end")->GetProp(u"top"), u"50");
}

// ---------------------------------------------------------------------------------------
// Saving and loading

struct TEveryKind {
  TfrxReportPage* Page;
  TfrxMasterData* Band;
  TfrxPictureView* Picture;
};

// Builds one page with a title, a data band and a page footer, which together hold texts, a shape,
// a line, a check box and a picture. The order is relied on: the test stores the page's items 0
// and 2 as title and footer and casts the band's first child to a text.
TEveryKind BuildEveryKind(TfrxReport* Report) {
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetMirrorMargins(true);
  page->SetLeftMargin(20);
  page->SetColor(clCream);
  auto* title = new TfrxReportTitle(page);
  title->SetName(u"ReportTitle1");
  title->SetBounds(0, 0, 700, 40);
  auto* t = new TfrxMemoView(title);
  t->SetName(u"Title");
  t->SetBounds(0, 0, 400, 30);
  // Contains the characters that XML has to escape, so that saving and loading are tested with
  // them.
  t->SetText(u"Names & \"places\" <list>");
  t->Font()->SetStyle(TFontStyles{fsBold});
  auto* band = new TfrxMasterData(page);
  band->SetName(u"MasterData1");
  band->SetBounds(0, 60, 700, 40);
  auto* m = new TfrxMemoView(band);
  m->SetName(u"Name");
  m->SetBounds(0, 0, 200, 18);
  m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftBottom});
  auto* shape = new TfrxShapeView(band);
  shape->SetName(u"Shape1");
  shape->SetBounds(210, 0, 30, 18);
  shape->SetShape(skEllipse);
  auto* line = new TfrxLineView(band);
  line->SetName(u"Line1");
  line->SetBounds(250, 0, 100, 0);
  line->SetArrowEnd(true);
  auto* box = new TfrxCheckBoxView(band);
  box->SetName(u"CheckBox1");
  box->SetBounds(360, 0, 18, 18);
  auto* pic = new TfrxPictureView(band);
  pic->SetName(u"Picture1");
  pic->SetBounds(400, 0, 40, 40);
  auto* footer = new TfrxPageFooter(page);
  footer->SetName(u"PageFooter1");
  footer->SetBounds(0, 900, 700, 20);
  auto* pf = new TfrxMemoView(footer);
  pf->SetName(u"PageNo");
  pf->SetBounds(0, 0, 200, 18);
  pf->SetText(u"Page 1");
  return {page, band, pic};
}

void SetBitmap(TfrxPictureView* Pic, Integer W, TColor C) {
  TBitmap bmp;
  bmp.SetSize(W, 4);
  // One solid colour over the whole area. Width and colour are what tell the pictures of the test
  // apart.
  bmp.Canvas()->Brush()->SetColor(C);
  bmp.Canvas()->FillRect(Rect(0, 0, W, 4));
  Pic->Picture()->Assign(&bmp);
}

// Draws every page of a document on a recording canvas; the text runs and record counts.
std::vector<String> DrawAll(TfrxPreviewPages* P) {
  std::vector<String> out;
  for (Integer i = 0; i < P->Count(); ++i) {
    TMetafile mf;
    {
      // The canvas lives in its own block because the recording is finished when it is destroyed,
      // and the metafile is read only after that.
      TMetafileCanvas c(&mf);
      P->DrawPage(i, &c, 1, 1, 0, 0);
    }
    String s = IntToStr(Integer(mf.RecordCount()));
    // Each page becomes one line such as "12|row 0@75,60": the number of records, then each text
    // with its origin. A shifted or missing text shows up as a difference.
    for (auto& r : mf.TextRuns()) s += u"|" + r.Text + u"@" + IntToStr(r.Origin.X) + u"," + IntToStr(r.Origin.Y);
    out.push_back(s);
  }
  return out;
}

TEST_F(PreparedFixture, EveryObjectKindSavesLoadsRebuildsAndDrawsTheSame) {
  TEveryKind k = BuildEveryKind(Report.get());
  Pages->Initialize();
  Pages->AddSourcePage(k.Page);
  Pages->BeginPass();
  TColor colors[] = {clRed, clBlue, clGreen};
  for (Integer p = 0; p < 3; ++p) {
    Pages->AddPage(k.Page);
    Pages->Outline()->LevelRoot();
    Pages->Outline()->AddItem(u"Page " + IntToStr(p + 1), 0);
    Pages->AddObject(static_cast<TfrxComponent*>(k.Page->Objects()->Items(0)));
    for (Integer r = 0; r < 3; ++r) {
      // The rows stand at 60, 100 and 140, one band height apart.
      k.Band->SetTop(60 + r * 40);
      static_cast<TfrxMemoView*>(k.Band->Objects()->Items(0))->SetText(u"row " + IntToStr(p * 3 + r));
      SetBitmap(k.Picture, 2 + r, colors[r]);
      Pages->AddObject(k.Band);
    }
    Pages->AddAnchor(u"anchor" + IntToStr(p));
    Pages->AddObject(static_cast<TfrxComponent*>(k.Page->Objects()->Items(2)));
  }
  Pages->Finish();
  // Three rows on three pages. The same three pictures return on each page and still get an entry
  // each time.
  EXPECT_EQ(Pages->PictureCache()->Count(), 9);

  const std::string bytes = SaveBytes(Pages);
  auto other = std::make_unique<TfrxReport>(nullptr);
  auto* loaded = ObjectAs<TfrxPreviewPages>(other->PreviewPages());
  TMemoryStream in;
  in.WriteBytes(bytes);
  in.SetPosition(0);
  loaded->LoadFromStream(&in);
  // Saving the loaded document must give the same bytes, so nothing is lost or reordered on the
  // way. The comparison stands inside EXPECT_TRUE so that a failure does not print both documents.
  EXPECT_TRUE(SaveBytes(loaded) == bytes);
  ASSERT_EQ(loaded->Count(), 3);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(PageText(loaded->GetPage(i)), PageText(Pages->GetPage(i))) << i;
  EXPECT_EQ(DrawAll(loaded), DrawAll(Pages));
  // Pictures come back byte for byte.
  auto* pic = ObjectAs<TfrxPictureView>(loaded->GetPage(1)->FindObject(u"Picture1"));
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->Picture()->Graphic(), nullptr);
  // The first picture on the page belongs to row 0, which was made 2 + 0 pixels wide.
  EXPECT_EQ(pic->Picture()->Graphic()->Width(), 2);
  EXPECT_EQ(loaded->GetAnchorPage(u"anchor2"), 3);
  // Through a file as well: loading leaves the file as it was.
  TempDir dir;
  const String file = dir.File("r.fp3");
  Pages->SaveToFile(file);
  auto third = std::make_unique<TfrxReport>(nullptr);
  EXPECT_TRUE(third->PreviewPages()->LoadFromFile(file));
  EXPECT_TRUE(SaveBytes(ObjectAs<TfrxPreviewPages>(third->PreviewPages())) == bytes);
  // A missing file answers false by default; with the second argument true it raises the open
  // error instead.
  EXPECT_FALSE(third->PreviewPages()->LoadFromFile(dir.File("missing.fp3")));
  EXPECT_THROW(third->PreviewPages()->LoadFromFile(dir.File("missing.fp3"), true), EFOpenError);
}

TEST_F(PreparedFixture, TheReportElementCarriesFourSettings) {
  Report->PreviewOptions()->FOutlineVisible = true;
  Report->PreviewOptions()->FOutlineWidth = 222;
  Report->ReportOptions()->FName = u"Sales \"2024\"";
  TfrxReportPage* page = NewPage();
  BuildList(page, NewBand(page, u"MasterData1", 1), 1, 1);
  const std::string bytes = SaveBytes(Pages);
  // Compares the element as written, with its attributes in this order and the quotes of the name
  // escaped as &#34;.
  EXPECT_NE(bytes.find("<TfrxReport DotMatrixReport=\"False\" PreviewOptions.OutlineVisible=\"True\" "
                       "PreviewOptions.OutlineWidth=\"222\" ReportOptions.Name=\"Sales &#34;2024&#34;\"/>"),
            std::string::npos);
  auto other = std::make_unique<TfrxReport>(nullptr);
  TMemoryStream in;
  in.WriteBytes(bytes);
  in.SetPosition(0);
  other->PreviewPages()->LoadFromStream(&in);
  EXPECT_TRUE(other->PreviewOptions()->FOutlineVisible);
  EXPECT_EQ(other->PreviewOptions()->FOutlineWidth, 222);
  EXPECT_EQ(other->ReportOptions()->FName, u"Sales \"2024\"");
}

TEST_F(PreparedFixture, NumbersAreWrittenWithTheLocaleSeparatorAndReadWithEither) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  Pages->AddSourcePage(page);
  Pages->AddPage(page);
  // The comma applies only while the band is stored. The point is back before the values are read,
  // so reading has to cope with a separator that is not the current one.
  FormatSettings.DecimalSeparator = u',';
  Output(band, 12.5, u"x");
  FormatSettings.DecimalSeparator = u'.';
  EXPECT_EQ(PageItem(0)->Items(0)->GetProp(u"t"), u"12,5");
  // The stored "12,5" is read as 12.5, and the band height of 20 is added.
  EXPECT_EQ(Pages->GetLastY(0), 32.5);
  EXPECT_EQ(static_cast<TfrxComponent*>(Pages->GetPage(0)->Objects()->Items(0))->Top(), 12.5);
}

TEST_F(PreparedFixture, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  const String file = dir.File("keep.fp3");
  {
    // The stream is a temporary, so the file is written and closed before the save begins.
    std::ofstream(StringToUtf8(file)) << "old";
  }
  TfrxReportPage* page = NewPage();
  BuildList(page, NewBand(page, u"MasterData1", 1), 1, 1);
  // The disk fills while the file is written.
  SetFileWriteFault(TFileWriteStage::Write, ENOSPC, dir.File(""));
  try {
    Pages->SaveToFile(file);
    // Reached only if the save raised nothing.
    ADD_FAILURE() << "the save said nothing";
  } catch (const Exception& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Cannot write \"" + StringToUtf8(file) + "\": the disk is full.");
  }
  // An error of 0 turns the fault off again. It is set outside this test's objects and would
  // otherwise stay on for later saves.
  SetFileWriteFault(TFileWriteStage::Write, 0);
  std::ifstream f(StringToUtf8(file));
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(s, "old");
}

// Damaged prepared reports end in a clear error, never a crash.
TEST_F(PreparedFixture, DamagedFilesRaiseClearErrors) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const std::string src =
      "<sourcepages><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" Top=\"10\" Height=\"20\">"
      "<TfrxMemoView Name=\"Memo1\" Width=\"50\" Height=\"10\"/></TfrxMasterData></TfrxReportPage></sourcepages>";
  // Message need only occur somewhere in the error text. An empty one matches any text, but an
  // error still has to come, or ADD_FAILURE is reached.
  struct {
    const char* Name;
    std::string Body;
    const char* Message;  // a part of the error text
  } cases[] = {
      {"not xml", "garbage", ""},
      {"other root", "<template/>", "Not a prepared report"},
      {"two page lists", "<preparedreport><previewpages/><previewpages/></preparedreport>", "more than one"},
      {"name without page", "<preparedreport>" + src + "<dictionary><m1 name=\"Memo1\"/></dictionary></preparedreport>",
       "Page<n>.<object>"},
      {"unknown page", "<preparedreport>" + src + "<dictionary><m1 name=\"Page7.Memo1\"/></dictionary></preparedreport>",
       "source page"},
      {"unknown object",
       "<preparedreport>" + src + "<dictionary><m1 name=\"Page0.Nothing\"/></dictionary></preparedreport>",
       "names an object"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream ms;
    ms.WriteBytes(head + c.Body);
    ms.SetPosition(0);
    try {
      Pages->LoadFromStream(&ms);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find(c.Message), std::string::npos) << StringToUtf8(e.Message());
    }
    // A failed load leaves no pages behind, and the same object is used again for the next case.
    EXPECT_EQ(Pages->Count(), 0);
  }
  // Pages that name a missing source page or an unknown class fail when they are rebuilt.
  struct {
    // Here Pages is the XML put between the page list tags, reached through c; the bare name in
    // the loop remains the fixture's document.
    const char* Name;
    std::string Pages;
    const char* Message;
  } pageCases[] = {
      {"missing source page", "<page5><b1/></page5>", "names no source page"},
      {"unknown class", "<page0><TfrxNoSuchView l=\"1\"/></page0>", "TfrxNoSuchView"},
      {"a report inside a page", "<page0><TfrxReport/></page0>", "cannot stand"},
      {"unknown alias", "<page0><zz9/></page0>", "zz9"},
      {"not a number", "<page0><b1 t=\"NaN\"/></page0>", ""},
  };
  for (auto& c : pageCases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream ms;
    ms.WriteBytes(head + "<preparedreport><previewpages>" + c.Pages + "</previewpages>" + src +
                  "<dictionary><b1 name=\"Page0.MasterData1\"/><m1 name=\"Page0.Memo1\"/></dictionary>"
                  "</preparedreport>");
    ms.SetPosition(0);
    // Stands outside the try block because these files must load without an error. The damage lies
    // inside a page and is noticed only when GetPage rebuilds it.
    Pages->LoadFromStream(&ms);
    try {
      TfrxReportPage* p = Pages->GetPage(0);
      (void)p;
      // With an empty Message both outcomes are accepted, a rebuilt page or an error; the case
      // only has to end without a crash.
      if (*c.Message) ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find(c.Message), std::string::npos) << StringToUtf8(e.Message());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Drawing

TEST_F(PreparedFixture, DrawingMirrorsMarginsOnEvenPagesAndClipsToThePaper) {
  TfrxReportPage* page = NewPage();
  page->SetLeftMargin(10);
  page->SetRightMargin(30);
  page->SetMirrorMargins(true);
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  BuildList(page, band, 2, 1);
  // Index 0 is the first page and keeps its left margin of 10. Index 1 is the second, an even
  // page, where the margins change sides and the left one becomes 30.
  struct {
    Integer Index;
    Extended Margin;
  } cases[] = {{0, 10}, {1, 30}};
  for (auto& c : cases) {
    TMetafile mf;
    {
      TMetafileCanvas canvas(&mf);
      Pages->DrawPage(c.Index, &canvas, 1, 1, 0, 0);
    }
    auto runs = mf.TextRuns();
    ASSERT_FALSE(runs.empty());
    const TfrxPreviewPages* pp = Pages;
    (void)pp;
    auto* v = ObjectAs<TfrxView>(Pages->GetPage(c.Index)->FindObject(u"MasterData1Memo1"));
    ASSERT_NE(v, nullptr);
    // In pixels the object starts at round(10 * 3.77953) = 38 on the first page and at round(30 *
    // 3.77953) = 113 on the second.
    EXPECT_EQ(v->FX, frxRound(c.Margin * 3.77953L)) << c.Index;
    EXPECT_EQ(Pages->GetPage(c.Index)->LeftMargin(), 10);  // restored after drawing
  }
  // The paper clip: a black object reaching far past the paper stops at its edge.
  TBitmap bmp;
  bmp.SetSize(1200, 200);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(Rect(0, 0, 1200, 200));
  // Changes the rebuilt page that is still in the cache. DrawPage draws that same page, so the
  // stored document need not be altered.
  auto* wide = ObjectAs<TfrxView>(Pages->GetPage(0)->FindObject(u"MasterData1Memo1"));
  wide->SetColor(clBlack);
  wide->SetWidth(5000);
  Pages->DrawPage(0, bmp.Canvas(), 1, 1, 0, 0);
  const Integer paperRight = frxRound(page->PaperWidth() * 3.77953L);
  // One point 5 pixels inside the paper edge and one 5 pixels outside it, at the same height.
  EXPECT_EQ(bmp.Canvas()->Pixel(paperRight - 5, 5), clBlack);
  EXPECT_EQ(bmp.Canvas()->Pixel(paperRight + 5, 5), clWhite);
  // The clip belongs to this one call and must not stay on the caller's canvas.
  EXPECT_FALSE(bmp.Canvas()->HasClip());
}

TEST_F(PreparedFixture, ViewsOutsideTheCanvasByMoreThanTwentyPixelsAreNotDrawn) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  BuildList(page, band, 1, 1);
  TfrxReportPage* p = Pages->GetPage(0);
  auto* v = ObjectAs<TfrxView>(p->FindObject(u"MasterData1Memo1"));
  ASSERT_NE(v, nullptr);
  // The object's box is 90 x 18 at (0, 0) of the band at Y 0: move the canvas's window so
  // that it starts 10, then 30, pixels below the object's bottom.
  const Integer bottom = frxRound(v->AbsTop() + v->Height());
  struct {
    Integer Gap;
    bool Drawn;
  } cases[] = {{10, true}, {19, true}, {21, false}, {60, false}};
  for (auto& c : cases) {
    TBitmap bmp;
    bmp.SetSize(100, 50);
    // Drawing sets FCanvas on a view, so clearing it first turns it into a sign of whether the
    // view was drawn.
    v->FCanvas = nullptr;
    // Moves the page up until the object's lower edge is Gap pixels above the canvas: 19 is still
    // drawn, 21 no longer.
    Pages->DrawPage(0, bmp.Canvas(), 1, 1, 0, -(bottom + c.Gap));
    EXPECT_EQ(v->FCanvas != nullptr, c.Drawn) << c.Gap;
  }
  // A recording canvas takes every object.
  TMetafile mf;
  TMetafileCanvas rec(&mf);
  v->FCanvas = nullptr;
  Pages->DrawPage(0, &rec, 1, 1, 0, -5000);
  EXPECT_NE(v->FCanvas, nullptr);
}

TEST_F(PreparedFixture, APrinterCanvasSkipsViewsThatDoNotPrint) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 2);
  // Set before the document is built, so the source copy has it and the rebuilt text gets it from
  // there.
  Memo(band, 1)->SetPrintable(false);
  BuildList(page, band, 1, 1);
  TfrxReportPage* p = Pages->GetPage(0);
  auto* printed = ObjectAs<TfrxView>(p->FindObject(u"MasterData1Memo1"));
  auto* skipped = ObjectAs<TfrxView>(p->FindObject(u"MasterData1Memo2"));
  ASSERT_TRUE(printed && skipped);
  // A printer of a recording print service: its canvas draws on the job's pages.
  auto state = std::make_shared<TRecordingState>();
  state->Printers.push_back({{u"Office", u""}, OfficePrinterCaps()});
  state->Default = u"Office";
  auto guard = TRecordingPrintService::Install(state);
  TfrxPrinters list;
  TfrxCustomPrinter* printer = list.Printer();
  // The canvas is used between BeginPage and EndPage, inside BeginDoc and EndDoc, as in a real
  // print job.
  printer->BeginDoc();
  printer->BeginPage();
  TfrxPrinterCanvas* canvas = printer->Canvas();
  Pages->DrawPage(0, canvas, 1, 1, 0, 0);
  printer->EndPage();
  printer->EndDoc();
  EXPECT_EQ(printed->FCanvas, canvas);
  // The view was rebuilt but passed over, so it never received a canvas.
  EXPECT_EQ(skipped->FCanvas, nullptr);
  // The printing state applies only while the page is drawn.
  EXPECT_FALSE(printed->IsPrinting());
}

TEST_F(PreparedFixture, AHugePageIsClippedNotAllocated) {
  TfrxReportPage* page = NewPage();
  TfrxMasterData* band = NewBand(page, u"MasterData1", 1);
  BuildList(page, band, 1, 1);
  // 1e9 * 3.77953 is about 3.8e9 pixels, more than a 32-bit integer holds. The size must stop at
  // 2147483647 instead of wrapping round, and drawing must need no memory for such an area.
  Pages->UpdatePageDimensions(page, 1e9 * 3.77953L, 1e9 * 3.77953L);
  TBitmap bmp;
  bmp.SetSize(64, 64);
  Pages->DrawPage(0, bmp.Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(Pages->GetPageSize(0).X, 2147483647);
}

TEST_F(PreparedFixture, ProgressIsReportedFromInitializeAddPageAndFinish) {
  std::vector<std::string> log;
  Report->OnProgressStart = [&](TfrxReport*, TfrxProgressType t, Integer) { log.push_back("start"); };
  Report->OnProgress = [&](TfrxReport*, TfrxProgressType t, Integer n) { log.push_back(std::to_string(n)); };
  Report->OnProgressStop = [&](TfrxReport*, TfrxProgressType t, Integer) { log.push_back("stop"); };
  TfrxReportPage* page = NewPage();
  BuildList(page, NewBand(page, u"MasterData1", 1), 2, 1);
  // One start from Initialize, the number of each page from AddPage counted from 1, and one stop
  // from Finish.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "1", "2", "stop"}));
}

}  // namespace

namespace {
// A file whose header marks the old format ("1.0" without "standalone") is read as 8-bit
// text whose texts hold UTF-8 bytes: source pages and rebuilt pages decode them in that
// mode, so both files give the same texts.
TEST_F(PreparedFixture, OldFormatFilesAreReadInTheSerializersOldMode) {
  // The first text is stored on the page as "u" and the second only in the source page as "Text",
  // so the decoding is checked in both places. The bytes C3 A9 are the UTF-8 form of the letter é.
  const std::string body =
      "<preparedreport><previewpages><page0><b1 t=\"5\"><m1 u=\"\xC3\xA9t\xC3\xA9\"/><m2/></b1>"
      "</page0></previewpages><sourcepages><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" "
      "Height=\"20\"><TfrxMemoView Name=\"Memo1\" Width=\"50\" Height=\"10\"/><TfrxMemoView Name=\"Memo2\" "
      "Width=\"50\" Height=\"10\" Text=\"\xC3\xA9\"/></TfrxMasterData></TfrxReportPage></sourcepages>"
      "<dictionary><b1 name=\"Page0.MasterData1\"/><m1 name=\"Page0.Memo1\"/><m2 name=\"Page0.Memo2\"/>"
      "</dictionary></preparedreport>";
  // The two headers differ only in "standalone", which selects the mode of reading, and the
  // expected texts are the same for both.
  struct {
    const char* Header;
    const char16_t* First;
    const char16_t* Second;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", u"\u00e9t\u00e9", u"\u00e9"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>", u"\u00e9t\u00e9", u"\u00e9"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Header);
    TMemoryStream ms;
    ms.WriteBytes(std::string(c.Header) + body);
    ms.SetPosition(0);
    // Loads over the document of the previous case, so the objects are fetched anew each time.
    Pages->LoadFromStream(&ms);
    TfrxReportPage* p = Pages->GetPage(0);
    auto* m1 = ObjectAs<TfrxMemoView>(p->FindObject(u"Memo1"));
    auto* m2 = ObjectAs<TfrxMemoView>(p->FindObject(u"Memo2"));
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->Lines()->Strings(0), c.First);
    EXPECT_EQ(m2->Lines()->Strings(0), c.Second);
  }
}
}  // namespace
