// The OpenDocument exports: the text transformations, the package (entries, mimetype first
// and stored, well-formed parts), the content of hand-made reports (tables per page, merges,
// numbers, links, tags, pictures, row styles) and the sample report opened by LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxFileUtils.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// ---- text transformations

TEST(ODFText, EscapingSpacesTabsAndControls) {
  // A run of spaces inside the text keeps its first space and turns the rest into one text:s, with
  // text:c when the rest is more than one: "end" with three spaces gives a space and text:c="2". A
  // run at the start becomes an element as a whole, so the three spaces before "lead" give
  // text:c="3", and so does a lone space at the end.
  const struct {
    // U+FFFE, U+FFFF and the unpaired surrogate D800 are not allowed in XML 1.0 and must vanish.
    // The pair D83D DE00 stays as one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which
    // is F0 9F 98 80 in UTF-8.
    const char16_t* In;
    const char* Out;
  } cases[] = {
      {u"two  words", "two <text:s/>words"},
      {u"   lead", "<text:s text:c=\"3\"/>lead"},
      {u"a b", "a b"},
      {u"end ", "end<text:s/>"},
      {u"end   ", "end <text:s text:c=\"2\"/>"},
      {u"a\tb", "a<text:tab/>b"},
      {u"x & \"y\" <z>", "x &amp; &quot;y&quot; &lt;z&gt;"},
      {u"bell\x07" u"ok\x01", "bellok"},
      {u"line\r\n", "line"},
      {u"odd\xFFFE\xFFFF\xD800!", "odd!"},
      {u"pair \xD83D\xDE00", "pair \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // The calls run from the inside out. Escaping has to come first: done later, it would turn the
    // angle brackets of the new text:s and text:tab elements into &lt; and &gt;. Control
    // characters go last, when a tab has already become its element.
    const String out = TfrxODFExport::ProcessControlSymbols(
        TfrxODFExport::ProcessTabs(TfrxODFExport::ProcessSpaces(TfrxODFExport::EscapeODFText(c.In))));
    EXPECT_EQ(U8(out), c.Out) << U8(c.In);
  }
}

// ---- reports made by hand

class ODFExportTest : public ::testing::Test {
 protected:
  // FormatSettings is shared by the whole program, so the separator is set before each test
  // instead of relying on the locale or on what another test left.
  void SetUp() override {
    FormatSettings.DecimalSeparator = u'.';
    Report = NewSilentReport();
  }

  // Pages pages of 210 x 297 mm; Fill puts the objects of the one band shown on each page.
  void Build(int Pages, const std::function<void(TfrxMasterData*)>& Fill) {
    TfrxMasterData* band = AddBandPage(Report.get(), 200);
    // Fill runs once, however many pages follow: the pages repeat one band, so an object's name is
    // given only once.
    Fill(band);
    ShowBandOnPages(Report.get(), band, Pages, 20);
  }

  // Exports with Filter into Name and unpacks the package into Name + ".d".
  void Export(TfrxODFExport* Filter, const std::string& Name) {
    // A gtest ASSERT only returns from the function it stands in, which must be void. After a
    // failure here the calling test goes on, with Content as the last complete export left it.
    Filter->SetShowProgress(false);
    Filter->SetFileName(Dir.File(Name));
    ASSERT_TRUE(ExportByHand(Report.get(), Filter));
    ASSERT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
    Unpacked = Dir.Str(Name + ".d");
    const ReaderResult r =
        RunReader("python3", "-m zipfile -e '" + Dir.Str(Name) + "' '" + Unpacked + "'", "python3");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    Content = ReadFile(Unpacked + "/content.xml");
  }

  // Reads the part from the disk on each call, from the folder of the latest Export.
  std::string Part(const std::string& Name) const { return ReadFile(Unpacked + "/" + Name); }
  // Counts plain text matches in content.xml. The caller has to close the name itself:
  // "<table:table " with its final space does not match "<table:table-row ".
  size_t Count(const std::string& What) const {
    size_t n = 0;
    for (size_t p = Content.find(What); p != std::string::npos; p = Content.find(What, p + 1)) ++n;
    return n;
  }

  // Made anew by SetUp for each test. The filters are locals of the test bodies, so they are gone
  // before the report is.
  std::unique_ptr<TfrxReport> Report;
  TempDir Dir;
  // Each Export overwrites both, so the checks on one package must come before the next Export.
  std::string Unpacked, Content;
};

TEST_F(ODFExportTest, PackageEntriesMimetypeFirstAndWellFormedParts) {
  Build(2, [](TfrxMasterData* B) { AddMemo(B, u"M", 0, 0, 200, 20, u"Hello"); });
  // The size is the length of the mimetype entry: "application/vnd.oasis.opendocument." has 35
  // characters, and "spreadsheet" adds 11 to make 46, "text" adds 4 to make 39.
  for (const auto& [type, size, ext] : {std::tuple{"ods", 46, ".ods"}, std::tuple{"odt", 39, ".odt"}}) {
    SCOPED_TRACE(type);
    std::unique_ptr<TfrxODFExport> f;
    // The tuple holds a const char*, so it is made a std::string to compare the text and not the
    // pointers.
    if (std::string(type) == "ods") f = std::make_unique<TfrxODSExport>(nullptr);
    else f = std::make_unique<TfrxODTExport>(nullptr);
    EXPECT_EQ(U8(f->DefaultExt()), ext);
    Export(f.get(), std::string("out") + ext);
    // testzip gives None when every entry's checksum is right. The script then prints one
    // "name,compression,size" record per entry, in the order of the archive's directory, with
    // semicolons between them.
    const ReaderResult list = RunReader(
        "python3",
        "-c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
        "print(\";\".join(\"%s,%d,%d\" % (i.filename,i.compress_type,i.file_size) for i in z.infolist()))' '" +
            Dir.Str(std::string("out") + ext) + "'",
        "python3");
    ASSERT_EQ(list.ExitCode, 0) << list.Output;
    // The first record ends at the first semicolon and reads "mimetype,0,46" for a spreadsheet.
    // Compression 0 means stored: OpenDocument wants this entry first and uncompressed, so that a
    // program can tell the file's type from its first bytes.
    EXPECT_EQ(list.Output.substr(0, list.Output.find(';')), "mimetype,0," + std::to_string(size));
    for (const char* name : {"META-INF/manifest.xml", "Thumbnails/thumbnail.jpg", "content.xml", "meta.xml", "styles.xml"})
      EXPECT_NE(list.Output.find(name), std::string::npos) << name;
    const ReaderResult unzip = RunReader("unzip", "-t '" + Dir.Str(std::string("out") + ext) + "'", "unzip");
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output;
    for (const char* part : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"}) {
      // With --noout xmllint prints nothing but errors, and its exit code is not 0 when the part
      // is not well-formed.
      const ReaderResult lint = RunReader("xmllint", "--noout '" + Unpacked + "/" + part + "'", "libxml2-utils");
      EXPECT_EQ(lint.ExitCode, 0) << part << ": " << lint.Output;
    }
    EXPECT_EQ(Part("mimetype"), std::string("application/vnd.oasis.opendocument.") +
                                    (std::string(type) == "ods" ? "spreadsheet" : "text"));
    // No dialog has stamped the creation time here, so it is still 0, which as a TDateTime is
    // midnight of 30 December 1899.
    EXPECT_NE(Part("meta.xml").find("<meta:creation-date>1899-12-30T00:00:00</meta:creation-date>"), std::string::npos);
    EXPECT_NE(Part("meta.xml").find("<meta:generator>https://fenwic.org/Dira Zezari/build:4.15</meta:generator>"),
              std::string::npos);
    EXPECT_EQ(Content.find("\r\n"), std::string::npos);  // content.xml has no indentation
    EXPECT_NE(Content.find("<table:table table:name=\"Page 1\""), std::string::npos);
    // The break is an empty paragraph between the tables, and it is expected in the spreadsheet as
    // well as in the text document.
    EXPECT_NE(Content.find("<text:p text:style-name=\"pagebreak\"/><table:table table:name=\"Page 2\""),
              std::string::npos);
    EXPECT_NE(Content.find("svg:font-family=\"'Arial'\""), std::string::npos);
    EXPECT_NE(Part("styles.xml").find("style:name=\"Default\""), std::string::npos);
    EXPECT_EQ(Content.find("P1"), std::string::npos);
    EXPECT_FALSE(Report->Errors()->Count());
  }
}

TEST_F(ODFExportTest, MergesNumbersLinksLinesAndEscapedTags) {
  Build(1, [](TfrxMasterData* B) {
    AddMemo(B, u"Wide", 0, 0, 300, 20, u"wide");
    AddMemo(B, u"A", 0, 20, 100, 20, u"a");
    AddMemo(B, u"Bm", 100, 20, 100, 20, u"b");
    AddMemo(B, u"C", 200, 20, 100, 20, u"c");
    // The separators belong to this memo and differ from those in FormatSettings. The cell's value
    // must lose the space and get a point, -1234.50, while the shown text stays "-1 234,50".
    TfrxMemoView* n = AddMemo(B, u"Num", 0, 40, 100, 20, u"-1 234,50");
    n->DisplayFormat()->SetKind(fkNumeric);
    n->DisplayFormat()->SetDecimalSeparator(u",");
    n->DisplayFormat()->SetThousandSeparator(u" ");
    n->DisplayFormat()->SetFormatStr(u"%2.2n");
    // Numeric by its format but not by its text: the cell has to fall back to a string instead of
    // a wrong or empty number.
    TfrxMemoView* bad = AddMemo(B, u"NotNum", 100, 40, 100, 20, u"n/a");
    bad->DisplayFormat()->SetKind(fkNumeric);
    AddMemo(B, u"Lines", 200, 40, 100, 40, u"first & <one>\r\nsecond  line");
    AddMemo(B, u"Link", 0, 80, 100, 20, u"site")->SetURL(u"https://example.org/?a=1&b=2");
    AddMemo(B, u"Jump", 100, 80, 100, 20, u"jump")->SetURL(u"#anchor");
    // Both an ampersand and a "<" that opens no tag stand inside real tags: the tags must become
    // spans and these two characters must still be escaped.
    TfrxMemoView* tags = AddMemo(B, u"Tags", 200, 80, 100, 20, u"<b>R&D</b> <i>x<y</i>");
    tags->SetAllowHTMLTags(true);
  });
  TfrxODSExport ods(nullptr);
  Export(&ods, "cells.ods");
  const ReaderResult lint = RunReader("xmllint", "--noout '" + Unpacked + "/content.xml'", "libxml2-utils");
  ASSERT_EQ(lint.ExitCode, 0) << lint.Output;
  // The memos below put column edges at 0, 100, 200 and 300, so the memo 300 wide covers three
  // columns and one row. Its own cell is followed by 3 - 1 = 2 covered ones.
  EXPECT_NE(Content.find("table:number-columns-spanned=\"3\" table:number-rows-spanned=\"1\""), std::string::npos);
  EXPECT_NE(Content.find("<text:p>wide</text:p></table:table-cell><table:covered-table-cell table:style-name=\"ceb\" "
                         "table:number-columns-repeated=\"2\"/>"),
            std::string::npos);
  EXPECT_NE(Content.find("office:value-type=\"float\" office:value=\"-1234.50\"><text:p>-1 234,50</text:p>"),
            std::string::npos);
  EXPECT_NE(Content.find("office:value-type=\"string\"><text:p>n/a</text:p>"), std::string::npos);
  EXPECT_NE(Content.find("<text:p>first &amp; &lt;one&gt;</text:p><text:p>second <text:s/>line</text:p>"),
            std::string::npos);
  // &#38; is the same character as &amp;, and LibreOffice writes the link back with the latter
  // below.
  EXPECT_NE(Content.find("<text:a xlink:href=\"https://example.org/?a=1&#38;b=2\">site</text:a>"), std::string::npos);
  // A URL that starts with "#" makes no link in the cell: the text stands alone in its paragraph.
  EXPECT_NE(Content.find("<text:p>jump</text:p>"), std::string::npos);
  EXPECT_NE(Content.find("R&amp;D</text:span>"), std::string::npos);
  EXPECT_NE(Content.find("x&lt;y</text:span>"), std::string::npos);
  // A span style carries its attributes on one text-properties element.
  const std::regex span("<style:style style:name=\"ss-\\d+\" style:family=\"text\">(<style:text-properties[^>]*/>)+");
  // The group repeats, so one match takes in all the properties elements that follow each other in
  // a style. Two of them side by side would show up as the searched text.
  for (std::sregex_iterator it(Content.begin(), Content.end(), span), end; it != end; ++it)
    EXPECT_EQ(std::string((*it)[0]).find("/><style:text-properties"), std::string::npos) << (*it)[0];
  EXPECT_NE(Content.find("fo:font-weight=\"bold\" style:font-weight-asian=\"bold\""), std::string::npos);

  // LibreOffice reads the merge, the number, the two lines, the link and the bold run.
  const ReaderResult fods = RunReader("soffice",
                                      "--headless --convert-to fods --outdir '" + Dir.Str("") + "' '" +
                                          Dir.Str("cells.ods") + "'",
                                      "libreoffice-calc-nogui", 180);
  ASSERT_EQ(fods.ExitCode, 0) << fods.Output;
  const std::string flat = ReadFile(Dir.Str("cells.fods"));
  EXPECT_NE(flat.find("table:number-columns-spanned=\"3\""), std::string::npos);
  // The last zero is gone because LibreOffice has read the value as a number and written it anew.
  EXPECT_NE(flat.find("office:value-type=\"float\" office:value=\"-1234.5\""), std::string::npos);
  EXPECT_NE(flat.find(">first &amp; &lt;one&gt;</text:p>"), std::string::npos) << flat;
  // The two spaces survive, written as a space element or as they stand.
  EXPECT_TRUE(flat.find(">second <text:s/>line</text:p>") != std::string::npos ||
              flat.find(">second  line</text:p>") != std::string::npos);
  EXPECT_NE(flat.find("xlink:href=\"https://example.org/?a=1&amp;b=2\""), std::string::npos);
  EXPECT_NE(flat.find("R&amp;D</text:span>"), std::string::npos);
}

TEST_F(ODFExportTest, SingleSheetRowBreaksTrimmedRowsAndStylesOfASecondRun) {
  // The memo starts 40 below the top of the band, which leaves empty space above it for the row
  // checks of the second export.
  Build(2, [](TfrxMasterData* B) { AddMemo(B, u"M", 0, 40, 200, 20, u"cell"); });
  TfrxODSExport ods(nullptr);
  ods.SetSingleSheet(true);
  Export(&ods, "single.ods");
  EXPECT_EQ(Count("<table:table "), 1u);
  EXPECT_NE(Content.find("table:name=\"Page 1\""), std::string::npos);
  EXPECT_EQ(Count("<text:p text:style-name=\"pagebreak\"/>"), 0u);
  // On a single sheet the page break is carried by a row style, whose name ends in "b", and not by
  // a paragraph between tables.
  EXPECT_NE(Content.find("fo:break-before=\"page\""), std::string::npos);
  const std::regex breakRow("table:style-name=\"ro[0-9.]+b\"");
  EXPECT_TRUE(std::regex_search(Content, breakRow));

  // Per page: empty rows above and below the text are not written.
  ods.SetSingleSheet(false);
  // The same filter object runs again on purpose: row styles remembered from the first run must
  // not be missing from the second file.
  Export(&ods, "pages.ods");
  EXPECT_EQ(Count("<table:table "), 2u);
  // One row for each of the two pages, the one with the text.
  EXPECT_EQ(Count("<table:table-row "), 2u);
  // Every row style named in the body is defined in this run's content.
  std::set<std::string> defined;
  // The expressions are named variables because a regex iterator keeps a pointer to its regex,
  // which has to outlive the loop.
  const std::regex def("style:name=\"(ro[0-9.]+b?)\"");
  for (std::sregex_iterator it(Content.begin(), Content.end(), def), end; it != end; ++it) defined.insert((*it)[1]);
  const std::regex used("<table:table-row table:style-name=\"(ro[0-9.]+b?)\"");
  for (std::sregex_iterator it(Content.begin(), Content.end(), used), end; it != end; ++it)
    EXPECT_TRUE(defined.count((*it)[1])) << (*it)[1];
}

TEST_F(ODFExportTest, PicturesGoToThePackageContentAndManifest) {
  Build(1, [](TfrxMasterData* B) {
    std::unique_ptr<TBitmap> pic = SamplePicture();
    // The same bitmap is used twice, and each object must still get a file under its own name.
    for (int i = 0; i < 2; ++i) {
      AddPicture(B, u"Pic" + IntToStr(i), i * 200, 0, 96, 64, pic.get());
    }
  });
  for (bool text : {false, true}) {
    std::unique_ptr<TfrxODFExport> f;
    if (text) f = std::make_unique<TfrxODTExport>(nullptr);
    else f = std::make_unique<TfrxODSExport>(nullptr);
    Export(f.get(), text ? "pics.odt" : "pics.ods");
    for (const char* name : {"Pic0.png", "Pic1.png"}) {
      EXPECT_TRUE(std::filesystem::exists(Unpacked + "/Pictures/" + name)) << name;
      EXPECT_NE(Content.find(std::string("xlink:href=\"Pictures/") + name + "\""), std::string::npos);
      EXPECT_NE(Part("META-INF/manifest.xml")
                    .find(std::string("manifest:media-type=\"image/png\" manifest:full-path=\"Pictures/") + name),
                std::string::npos);
    }
    EXPECT_EQ(Content.find("draw:text-style-name"), std::string::npos);
    // Only the text document puts the picture's frame straight into a paragraph, so the search
    // result has to equal the flag.
    EXPECT_EQ(text, Content.find("<text:p><draw:frame") != std::string::npos);
  }
}

// A stream that refuses to be written.
class TBrokenStream : public TMemoryStream {
 public:
  // This message has to come out unchanged in the report's error list.
  Int64 Write(const void*, Int64) override { throw EWriteError(u"Disk full"); }
};

TEST_F(ODFExportTest, AFailedPackageReportsTheErrorAndLeavesNoFolder) {
  Build(1, [](TfrxMasterData* B) { AddMemo(B, u"M", 0, 0, 200, 20, u"x"); });
  // The export makes its working folder in a temporary folder of this test alone: other
  // programs' exports in the system's one, side by side with this test, come and go.
  const std::string temp = Dir.Str("temp");
  std::filesystem::create_directories(temp);
  // The members are initialised before the constructor's body, so the old value is read before
  // setenv replaces it. Saved is a copy because setenv may invalidate the pointer from getenv;
  // afterwards Old only tells whether the variable was set at all. The destructor also restores it
  // when an ASSERT leaves the test early.
  struct TTempFolderScope {
    const char* Old = std::getenv("TMPDIR");
    std::string Saved = Old ? Old : "";
    explicit TTempFolderScope(const std::string& Path) { ::setenv("TMPDIR", Path.c_str(), 1); }
    ~TTempFolderScope() { Old ? ::setenv("TMPDIR", Saved.c_str(), 1) : ::unsetenv("TMPDIR"); }
  } scope(temp);
  TBrokenStream broken;
  TfrxODSExport ods(nullptr);
  ods.SetShowProgress(false);
  ods.SetStream(&broken);
  // The export still returns true when the write fails, so the failure shows only in the report's
  // errors.
  ASSERT_TRUE(ExportByHand(Report.get(), &ods));
  ASSERT_EQ(Report->Errors()->Count(), 1);
  EXPECT_EQ(U8(Report->Errors()->Strings(0)), "Disk full");
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(ODFExportTest, PropertiesAndTheMainFormsValues) {
  TfrxODSExport ods(nullptr);
  TfrxODTExport odt(nullptr);
  EXPECT_EQ(U8(ods.ExportType()), "spreadsheet");
  EXPECT_EQ(U8(odt.ExportType()), "text");
  EXPECT_EQ(U8(ods.FilterDesc()), "Open Document Spreadsheet file (*.ods)|*.ods");
  EXPECT_EQ(U8(odt.FilterDesc()), "Open Document Text file (*.odt)|*.odt");
  EXPECT_EQ(U8(ods.GetDescription()), "Open Document Spreadsheet");
  EXPECT_EQ(U8(odt.GetDescription()), "Open Document Text");
  EXPECT_EQ(U8(ods.ExportTitle()), "Open Document Spreadsheet");
  EXPECT_TRUE(ods.ExportPageBreaks());
  EXPECT_TRUE(ods.Wysiwyg());
  EXPECT_TRUE(ods.Background());
  EXPECT_TRUE(ods.EmptyLines());
  EXPECT_FALSE(ods.SingleSheet());
  EXPECT_FALSE(ods.OpenAfterExport());
  EXPECT_EQ(U8(ods.Creator()), "DiraZezari");
  EXPECT_EQ(U8(ods.Language()), "en");
  EXPECT_EQ(ods.PictureType(), gpPNG);
  EXPECT_EQ(ods.CreationTime(), 0);

  // The main form's components stream these values.
  for (TfrxODFExport* f : {static_cast<TfrxODFExport*>(&ods), static_cast<TfrxODFExport*>(&odt)}) {
    // The loop goes through the base class, so both filters have to take the same set of options.
    // Only two of them are read back.
    f->SetUseFileCache(true);
    f->SetShowProgress(true);
    f->SetOverwritePrompt(false);
    f->SetDataOnly(false);
    f->SetOpenAfterExport(true);
    f->SetBackground(true);
    f->SetSuppressPageHeadersFooters(false);
    EXPECT_TRUE(f->OpenAfterExport());
    EXPECT_EQ(f->PictureType(), gpPNG);
  }
}

// ---- the dialog

TEST(ODFExportDialog, LoadsAndStoresTheOptionsAndStampsTheCreationTime) {
  TfrxODSExport ods(nullptr);
  ods.SetSingleSheet(true);
  ods.SetExportPageBreaks(false);
  ods.SetPageNumbers(u"2-3");
  TfrxODFExportDialog d(nullptr);
  // SetFilter fills the controls from the filter and Store writes them back, so the dialog is
  // tested without being shown. A filled page range selects the page numbers button.
  d.SetFilter(&ods);
  EXPECT_EQ(U8(d.Caption()), "Open Document Spreadsheet");
  EXPECT_EQ(U8(d.ContinuousCB->Caption()), "Continuous");
  EXPECT_TRUE(d.ContinuousCB->Checked());
  EXPECT_FALSE(d.PageBreaksCB->Checked());
  EXPECT_TRUE(d.WCB->Checked());
  EXPECT_TRUE(d.BackgrCB->Checked());
  EXPECT_TRUE(d.Range.PageNumbersRB->Checked());
  EXPECT_EQ(U8(d.Range.PageNumbersE->Text()), "2-3");
  d.ContinuousCB->SetChecked(false);
  d.WCB->SetChecked(false);
  d.OpenCB->SetChecked(true);
  // Choosing all pages must make Store clear the filter's "2-3".
  d.Range.AllRB->SetChecked(true);
  const TDateTime before = Now();
  d.Store();
  EXPECT_FALSE(ods.SingleSheet());
  EXPECT_FALSE(ods.Wysiwyg());
  EXPECT_TRUE(ods.OpenAfterExport());
  EXPECT_EQ(U8(ods.PageNumbers()), "");
  // TDateTime counts days, so 1.0 / 86400 is one second: the stamp may be that much earlier than
  // the time taken before Store.
  EXPECT_GE(ods.CreationTime(), before - 1.0 / 86400);

  // A slave export never opens its file.
  TfrxODTExport odt(nullptr);
  odt.SetSlaveExport(true);
  // Set to true so that Store has something to clear: hiding the box alone would leave the option
  // on.
  odt.SetOpenAfterExport(true);
  TfrxODFExportDialog s(nullptr);
  s.SetFilter(&odt);
  EXPECT_FALSE(s.OpenCB->Visible());
  s.Store();
  EXPECT_FALSE(odt.OpenAfterExport());
}

// ---- the sample report through the export driver, opened by LibreOffice: written into
// $FENWIC_SAMPLE_DIR when set (scripts/export-samples.sh), otherwise into a temporary folder.

TEST(SampleExports, OpenDocument) {
  auto report = NewSilentReport();
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ThousandSeparator = u',';
  BuildSampleReport(report.get());
  TempDir temp;
  // The folder object lives until the end of the test, since LibreOffice reads the exported files
  // further down.
  const std::filesystem::path dir = SampleOutputDir(temp);
  auto file = [&](const std::string& Name) { return (dir / Name).string(); };
  TfrxODSExport ods(nullptr);
  // No one is there to answer a dialog, so it is switched off before the export driver runs.
  ods.SetShowDialog(false);
  ods.SetFileName(Utf8ToString(file("sample.ods")));
  ASSERT_TRUE(report->PreviewPages()->Export(&ods));
  TfrxODTExport odt(nullptr);
  odt.SetShowDialog(false);
  odt.SetFileName(Utf8ToString(file("sample.odt")));
  ASSERT_TRUE(report->PreviewPages()->Export(&odt));
  ASSERT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());

  // LibreOffice reads the spreadsheet and the text document side by side.
  TempDir out;
  // Both conversions share one output folder and do not collide, as the results differ in
  // extension. The results come back in the order of the commands. In the CSV options 44 and 34
  // are the codes of the comma and the double quote, and 76 is LibreOffice's number for UTF-8,
  // which the Cyrillic check below needs.
  const std::vector<ReaderResult> read = RunReadersSideBySide(
      {{"soffice",
        "--headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + out.Str("") + "' '" +
            file("sample.ods") + "'",
        "libreoffice-calc-nogui", 180},
       {"soffice", "--headless --convert-to txt:Text --outdir '" + out.Str("") + "' '" + file("sample.odt") + "'",
        "libreoffice-writer-nogui", 180}});
  const ReaderResult &csv = read[0], &txt = read[1];
  ASSERT_EQ(csv.ExitCode, 0) << csv.Output;
  const std::string sheet = ReadFile(out.Str("sample.csv"));
  EXPECT_NE(sheet.find("Latin: The quick brown fox"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Кириллица: Съешь же ещё"), std::string::npos);
  EXPECT_NE(sheet.find("Highlighted: -42"), std::string::npos);
  EXPECT_NE(sheet.find("Sample report"), std::string::npos);

  ASSERT_EQ(txt.ExitCode, 0) << txt.Output;
  const std::string doc = ReadFile(out.Str("sample.txt"));
  // The message shows only the first 2000 bytes, to keep a failure readable.
  EXPECT_NE(doc.find("Latin: The quick brown fox"), std::string::npos) << doc.substr(0, 2000);
  EXPECT_NE(doc.find("中文：你好，世界"), std::string::npos);
  EXPECT_NE(doc.find("Frame style 8"), std::string::npos);
}

}  // namespace
