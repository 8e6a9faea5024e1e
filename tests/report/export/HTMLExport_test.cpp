// The HTML export: names and folders, the content page's text, the multipage and navigator
// outputs, the options dialog, failures, and the written files read back by the gumbo HTML
// parser, by Chromium and by the picture decoders.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "platform/graphics/Graphics.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportHTML_internal.h"
#include "report/model/frxDsgnIntf.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/export/HTMLExportCheck.h"

using namespace exporttest;

namespace {

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }
// Gives the same path with the other separator, to check that the filter treats both alike.
std::string Backslashed(std::string S) {
  for (char& c : S)
    if (c == '/') c = '\\';
  return S;
}
bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// A document of Count pages (Width x Height mm, margins 0); Setup puts the objects on the one
// band, PerPage may change them before each page is added.
void BuildReport(TfrxReport* Report, int Count, const std::function<void(TfrxBand*)>& Setup,
                 const std::function<void(TfrxBand*, int)>& PerPage = nullptr, Extended WidthMM = 210,
                 Extended HeightMM = 297) {
  // The pages are put together here by hand instead of by running the report. A failed ASSERT
  // leaves only this helper, not the test that called it.
  auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  ASSERT_NE(pages, nullptr);
  Report->Engine()->SetFinalPass(true);
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetPaperWidth(WidthMM);
  page->SetPaperHeight(HeightMM);
  page->SetLeftMargin(0);
  page->SetTopMargin(0);
  page->SetRightMargin(0);
  page->SetBottomMargin(0);
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band");
  // Object positions given by the tests are relative to this band, which starts at the top left
  // corner of a page without margins.
  band->SetBounds(0, 0, 700, 300);
  // Setup has to run before the page is handed over as a source page, so that the band's objects
  // are already there.
  Setup(band);
  pages->Initialize();
  pages->AddSourcePage(page);
  pages->BeginPass();
  for (int i = 0; i < Count; ++i) {
    pages->AddPage(page);
    // Runs between AddPage and AddObject, so what it changes shows on the page just begun and on
    // the later ones, not on those already added.
    if (PerPage) PerPage(band, i);
    // Puts the band back at the top, so that the objects stand at the same height on each page.
    band->SetTop(0);
    pages->AddObject(band);
  }
  pages->Finish();
}

// Each test gets its own silent report and its own temporary folder, so files and error lists of
// one test cannot affect another.
class HTMLExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = NewSilentReport();
  }
  // A filter for Dir's file Name, without dialog or progress window.
  std::unique_ptr<TfrxHTMLExport> Filter(const std::string& Name) {
    auto f = std::make_unique<TfrxHTMLExport>(nullptr);
    f->SetFileName(Dir.File(Name));
    f->SetShowDialog(false);
    f->SetShowProgress(false);
    return f;
  }
  // The report's collected error texts as one string; an export that went well is expected to
  // leave it empty.
  std::string Errors() const { return U8(Report->Errors()->Text()); }
  std::unique_ptr<TfrxReport> Report;
  TempDir Dir;
};

// ---------------------------------------------------------------------------------------
// Properties, texts and names

TEST_F(HTMLExportTest, PropertiesDocumentListsTextsAndTheMainFormsValues) {
  TfrxHTMLExport f(nullptr);
  EXPECT_EQ(U8(f.FilterDesc()), "HTML file (*.html)|*.html");
  EXPECT_EQ(U8(f.DefaultExt()), ".html");
  EXPECT_EQ(U8(f.GetDescription()), "HTML file");
  EXPECT_FALSE(f.OpenAfterExport());
  EXPECT_TRUE(f.FixedWidth());
  EXPECT_TRUE(f.ExportPictures());
  EXPECT_FALSE(f.PicsInSameFolder());
  EXPECT_TRUE(f.ExportStyles());
  // Joined with "or" inside one EXPECT_FALSE: a single option that is on by default makes it fail.
  EXPECT_FALSE(f.Navigator() || f.Multipage() || f.MozillaFrames() || f.AbsLinks() || f.Background() || f.Centered());
  EXPECT_TRUE(f.EmptyLines());
  EXPECT_FALSE(f.OverwritePrompt() || f.Print() || f.Server || f.UseTemplates);
  EXPECT_EQ(f.PictureType(), gpPNG);
  EXPECT_TRUE(f.URLTarget().empty() && f.PrintLink.empty() && f.RefreshLink.empty() && f.ReportPath.empty());
  // An ASSERT, because the lines below index the list and would run past its end if it were
  // shorter.
  ASSERT_EQ(f.HTMLDocumentBegin()->Count(), 4);
  EXPECT_EQ(U8(f.HTMLDocumentBegin()->Strings(0)), "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  EXPECT_EQ(U8(f.HTMLDocumentBegin()->Strings(1)), "<html><head>");
  EXPECT_EQ(U8(f.HTMLDocumentBegin()->Strings(2)), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  EXPECT_EQ(U8(f.HTMLDocumentBegin()->Strings(3)),
            "<meta name=Generator content=\"DiraZezari 4.0 " + U8(frxProductWebAddress) + "\">");
  EXPECT_EQ(f.HTMLDocumentBody()->Count(), 0);
  ASSERT_EQ(f.HTMLDocumentEnd()->Count(), 1);
  EXPECT_EQ(U8(f.HTMLDocumentEnd()->Strings(0)), "</body></html>");
  ASSERT_NE(f.Files(), nullptr);

  // Published in order, with the stored defaults of the streamed records.
  const char* names[] = {"OpenAfterExport", "FixedWidth", "ExportPictures", "PicsInSameFolder", "ExportStyles",
                         "Navigator", "Multipage", "MozillaFrames", "AbsLinks", "Background", "Centered",
                         "EmptyLines", "OverwritePrompt", "HTMLDocumentBegin", "HTMLDocumentBody",
                         "HTMLDocumentEnd", "URLTarget", "Print", "PictureType"};
  for (const char* n : names) EXPECT_NE(GetPropInfo(f.ClassType(), Utf8ToString(n)), nullptr) << n;
  EXPECT_GE(GetExportFilterRegistry()->IndexOf(&f), 0);

  // The main form's instance.
  f.SetOpenAfterExport(true);
  f.SetUseFileCache(true);
  f.SetShowProgress(true);
  f.SetDataOnly(false);
  // FixedWidth and EmptyLines were not set above; they must still have their defaults after the
  // other setters ran.
  EXPECT_TRUE(f.OpenAfterExport() && f.FixedWidth() && f.EmptyLines());
  EXPECT_EQ(f.PictureType(), gpPNG);
}

// Three results are checked per combination: the path prefix files are written under, the prefix
// used in links, and the one used by the frame page. They are prefixes and not always folders:
// with pictures in the same folder "orders." is simply put before a name, as in "orders.img0.png".
TEST_F(HTMLExportTest, FoldersPrefixesAndPictureNames) {
  const std::string dir = Dir.Str("out");
  std::filesystem::create_directories(dir);
  struct Case {
    bool Same, Abs, Multi, Nav;
    // Link is empty for multipage or navigator output with a separate folder, since the pages then
    // lie beside their pictures. AbsLinks changes the link only in the second case; with Same set,
    // or with several pages, it has no effect.
    std::string Files, Link, Frame;
  } cases[] = {
      {false, false, false, false, dir + "/orders.files/", "orders.files/", "orders.files/"},
      {false, true, false, false, dir + "/orders.files/", dir + "/orders.files/", "orders.files/"},
      {false, false, true, false, dir + "/orders.files/", "", "orders.files/"},
      {false, true, true, false, dir + "/orders.files/", "", "orders.files/"},
      {false, false, false, true, dir + "/orders.files/", "", "orders.files/"},
      {true, false, false, false, dir + "/orders.", "orders.", "orders."},
      {true, true, true, true, dir + "/orders.", "orders.", "orders."},
  };
  for (const Case& c : cases) {
    // Each case runs with slashes and with backslashes in the file name and expects the same three
    // results with slashes.
    for (const std::string& name : {dir + "/orders.html", Backslashed(dir + "/orders.html")}) {
      TfrxHTMLExport f(nullptr);
      f.SetFileName(Utf8ToString(name));
      f.SetPicsInSameFolder(c.Same);
      f.SetAbsLinks(c.Abs);
      f.SetMultipage(c.Multi);
      f.SetNavigator(c.Nav);
      EXPECT_EQ(U8(f.GetFilesFolder()), c.Files) << name << c.Same << c.Abs;
      EXPECT_EQ(U8(f.GetLinkPrefix()), c.Link) << name << c.Same << c.Abs << c.Multi << c.Nav;
      EXPECT_EQ(U8(f.GetFrameFolder()), c.Frame);
    }
  }
  // The test itself made only "out", so the folder for the files must have been made by the calls
  // in the loop.
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/orders.files"));
  // A name without an extension gets one; a dot in a folder name is not an extension.
  TfrxHTMLExport f(nullptr);
  // The dot in "a.b" would cut the path at "a" if the extension were searched in the whole name
  // instead of after the last separator.
  std::filesystem::create_directories(Dir.Str("a.b"));
  f.SetFileName(Dir.File("a.b/report"));
  EXPECT_EQ(U8(f.GetFilesFolder()), Dir.Str("a.b/report.files/"));
  f.SetPicsInSameFolder(true);
  EXPECT_EQ(U8(f.GetFilesFolder()), Dir.Str("a.b/report."));
}

TEST(HTMLExportText, EscapingTagsAndURLs) {
  struct Case {
    const char16_t* In;
    const char* Out;
  };
  // The pairs fix how texts with tags are turned into HTML. CR LF becomes a line break but a lone
  // LF stays, b, i and u pass through, nested b and i come out in a fixed order, and a font colour
  // becomes a span. A font tag with a bad colour is shown as escaped text, and its closing tag
  // vanishes.
  const Case text[] = {
      {u"a<b>b</b>", "a<b>b</b>"},
      {u"x & y", "x &amp; y"},
      {u"line1\r\nline2", "line1<br>line2"},
      {u"lone\nLF", "lone\nLF"},
      {u"\"q\" <t>", "&quot;q&quot; &lt;t&gt;"},
      {u"<i>i</i><u>u</u>", "<i>i</i><u>u</u>"},
      {u"<b><i>bi</i></b>", "<i><b>bi</b></i>"},
      {u"<font color=\"#FF0000\">red</font> plain", "<span style=\"color:#ff0000\">red</span> plain"},
      {u"<font color=\"bad\">x</font>", "&lt;font color=&quot;bad&quot;&gt;x"},
      {u"\u00e9\u4e2d\U0001F600", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
  };
  for (const Case& c : text) EXPECT_EQ(U8(frxHTMLConvertTags(c.In)), c.Out) << U8(c.In);
  // Here a lone CR is dropped, and only the pair CR LF gives a line break.
  EXPECT_EQ(U8(frxHTMLEscapeText(u"a\rb\r\nc")), "ab<br>c");
  // An unpaired surrogate still gives valid UTF-8.
  EXPECT_EQ(U8(frxHTMLEscapeText(String(1, char16_t(0xD800)))), "\xef\xbf\xbd");
  // As a URL value the slash is encoded too (%2F); the path encoder below keeps slashes because
  // they part folders.
  EXPECT_EQ(U8(frxHTMLEncodeURL(u"a b/\u00e9\u4e2d")), "a%20b%2F%C3%A9%E4%B8%AD");
  // The "#" in "r#1" belongs to a folder name and becomes %23, while "#PageN3" in the next check
  // is a page anchor and must stay as it is for the link to work.
  EXPECT_EQ(U8(frxHTMLEncodePath(u"my files/r#1 %\"\u00e9\".files/img0.png")),
            "my%20files/r%231%20%25%22%C3%A9%22.files/img0.png");
  EXPECT_EQ(U8(frxHTMLEncodePath(u"a b.html#PageN3")), "a%20b.html#PageN3");
  EXPECT_EQ(U8(frxHTMLEscapeAttr(u"x?a=1&b=\"2\"")), "x?a=1&amp;b=&quot;2&quot;");
  // Quotes and backslashes get a backslash; the line feed and the angle brackets become hex
  // escapes (\A, \3C, \3E), each ended by a blank. Without this a font name holding a closing
  // style tag would end the style sheet.
  EXPECT_EQ(U8(frxCSSString(u"A \"B\" \\ C\n</style>")), "\"A \\\"B\\\" \\\\ C\\A \\3C /style\\3E \"");
}

// ---------------------------------------------------------------------------------------
// The content page

TEST_F(HTMLExportTest, OneFileCellsStylesRowsAndLinks) {
  // Big (200 wide) and Small (100 wide) share the first row; Empty and Web span both. That gives a
  // grid of two columns, 200 and 100, with a total width of 300, which the checks below look for.
  BuildReport(Report.get(), 3, [](TfrxBand* b) {
    auto* big = AddMemo(b, u"Big", 0, 0, 200, 20.6L, u"x & y");
    // At 96 pixels per inch 10 points are 10 * 96 / 72 = 13.3, written as 13px; the 9 points of
    // the next memo give exactly 12px.
    big->Font()->SetSize(10);
    big->Font()->SetStyle(TFontStyles{fsBold, fsUnderline, fsStrikeOut});
    big->Font()->SetName(u"Odd \"Face\"");
    // The text ends in CR LF, yet the expected cell has no line break after "line2".
    auto* small = AddMemo(b, u"Small", 200, 0, 100, 20.6L, u"line1\r\nline2\r\n");
    small->Font()->SetSize(9);
    // "@3" means page 3 of the report; in a one-file export it has to become the anchor link
    // "#PageN3".
    small->SetURL(u"@3");
    AddMemo(b, u"Empty", 0, 20.6L, 300, 20, u"");
    auto* web = AddMemo(b, u"Web", 0, 40.6L, 300, 20, u"a<b>b</b>");
    web->SetAllowHTMLTags(true);
    web->SetURL(u"http://example.org/?a=1&b=2");
  });
  Report->ReportOptions()->FName = u"Orders <2026> & \"more\"";
  auto f = Filter("orders.html");
  f->SetURLTarget(u"_blank");
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  EXPECT_EQ(Errors(), "");
  const std::string html = ReadFile(Dir.Str("orders.html"));
  KeepOutput(Dir.Str("orders.html"));
  EXPECT_TRUE(Has(html, "<title>Orders &lt;2026&gt; &amp; &quot;more&quot;</title>\r\n")) << html.substr(0, 600);
  EXPECT_TRUE(Has(html, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head>\r\n"));
  EXPECT_TRUE(Has(html, " font-family: \"Odd \\\"Face\\\"\";\r\n font-size: 13px;\r\n color: #000000; font-weight: bold; "
                        "font-style: normal; text-decoration: underline line-through;\r\n"));
  EXPECT_TRUE(Has(html, " font-size: 12px;\r\n"));
  // An empty cell gets a no-break space at 1px, so that it holds something but cannot stretch its
  // row.
  EXPECT_TRUE(Has(html, " style=\"font-size:1px\">&nbsp;</td>")) << html;
  EXPECT_TRUE(Has(html, ">x &amp; y</td>"));
  EXPECT_TRUE(Has(html, "<a href=\"#PageN3\" target=_blank>line1<br>line2</a></td>"));
  EXPECT_TRUE(Has(html, "<a href=\"http://example.org/?a=1&amp;b=2\" target=_blank>a<b>b</b></a></td>"));
  // The first row is 20.6 high and rows are written at 1/1.03 of their height: 20.6 / 1.03 = 20.
  EXPECT_TRUE(Has(html, "<tr style=\"height:20px\">"));
  // From the second page on a table starts with its anchor and the page break class, followed by
  // the width row that sets the columns.
  EXPECT_TRUE(Has(html, "<a name=\"PageN2\"></a>\r\n<table width=\"300\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                        "class=\"page_break\">\r\n<tr style=\"height: 1px\"><td width=\"200\"/><td width=\"100\"/></tr>\r\n"));
  EXPECT_TRUE(Has(html, "<a name=\"PageN3\"></a>"));
  EXPECT_FALSE(Has(html, "PageN4"));
  EXPECT_TRUE(EndsWith(html, "</tr>\r\n</table>\r\n</body></html>\r\n")) << html.substr(html.size() - 60);
  // The charset is given by the meta line; a byte order mark must not stand in the file.
  EXPECT_EQ(html.find("\xEF\xBB\xBF"), std::string::npos);
  // Every line ends CR LF.
  EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), std::count(html.begin(), html.end(), '\r'));
  ASSERT_EQ(f->Files()->Count(), 1);
  EXPECT_EQ(U8(f->Files()->Strings(0)), Dir.Str("orders.html"));

  HTMLCheck check = CheckHTMLFiles({Dir.Str("orders.html")});
  EXPECT_TRUE(check.Ran);
  // The streamed part is evaluated only when the expectation fails, so Errors[0] is not read while
  // the list is empty.
  EXPECT_TRUE(check.Errors.empty()) << check.Errors[0];
  std::set<std::string> texts(check.Texts.begin(), check.Texts.end());
  EXPECT_TRUE(texts.count("orders.html\tx & y"));
  // The checker adds nothing for a line break element, so the lines join directly unless the file
  // also holds white space between them.
  EXPECT_TRUE(texts.count("orders.html\tline1line2") || texts.count("orders.html\tline1 line2"));

  // Quoted target when it holds other characters; no styles: no classes.
  auto g = Filter("plain.html");
  g->SetURLTarget(u"my frame");
  g->SetExportStyles(false);
  g->SetFixedWidth(false);
  g->SetCentered(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(g.get()));
  const std::string plain = ReadFile(Dir.Str("plain.html"));
  EXPECT_TRUE(Has(plain, "target=\"my frame\">"));
  // Generated style classes begin with "s"; without styles neither they nor a style sheet may show
  // up.
  EXPECT_FALSE(Has(plain, "class=\"s"));
  EXPECT_FALSE(Has(plain, "<style"));
  // Without fixed width the table tag has no width attribute, and centring adds the align
  // attribute.
  EXPECT_TRUE(Has(plain, "<table align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"));
}

TEST_F(HTMLExportTest, AnEmptyPageGivesOneCellAndClosesTheTable) {
  // The band is there but holds no objects, so there are neither rows nor columns to build a grid
  // from. The output still has to be a closed table with one cell.
  BuildReport(Report.get(), 1, [](TfrxBand*) {});
  auto f = Filter("empty.html");
  f->SetPrint(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  const std::string html = ReadFile(Dir.Str("empty.html"));
  EXPECT_TRUE(Has(html, "<tr style=\"height: 1px\"><td/></tr>\r\n</table>\r\n</body></html>\r\n")) << html;
  EXPECT_TRUE(Has(html, "\r\n\r\n<script language=\"javascript\" type=\"text/javascript\"> parent.focus(); parent.print();</script>\r\n"));
}

TEST_F(HTMLExportTest, PicturesAreNumberedAcrossTheExportAndDecode) {
  std::unique_ptr<TBitmap> pic = SamplePicture();
  BuildReport(Report.get(), 2, [&](TfrxBand* b) {
    AddMemo(b, u"T", 0, 0, 100, 20, u"Text");
    AddPicture(b, u"Pic", 0, 30, 48, 32, pic.get());
  });
  // The blank, "#", "%" and the accented letter each need encoding in a link, yet the files on
  // disk must carry the plain names.
  std::filesystem::create_directories(Dir.Str("my dir #1"));
  auto f = Filter("my dir #1/r\u00e9port 100%.html");
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  EXPECT_EQ(Errors(), "");
  const std::string folder = Dir.Str("my dir #1/r\u00e9port 100%.files/");
  const std::string html = ReadFile(Dir.Str("my dir #1/r\u00e9port 100%.html"));
  // Two pages with the same picture give img0 and img1: the number runs on over the pages and does
  // not start again on each.
  for (int i = 0; i < 2; ++i) {
    // The picture as the matrix drew it (with its frame's pixel), and an element of its size.
    TPngImage png;
    png.LoadFromFile(Utf8ToString(folder + "img" + std::to_string(i) + ".png"));
    EXPECT_NEAR(png.Width(), 48, 1);
    EXPECT_NEAR(png.Height(), 32, 1);
    // Width and height are taken from the decoded file, so the element must match the real picture
    // and not the nominal 48 x 32.
    EXPECT_TRUE(Has(html, "<img src=\"r%C3%A9port%20100%25.files/img" + std::to_string(i) + ".png\" width=\"" +
                              std::to_string(png.Width()) + "\" height=\"" + std::to_string(png.Height()) +
                              "\" alt=\"\">"))
        << html;
  }
  // The list is in the order of writing: both pictures first, the HTML file last.
  ASSERT_EQ(f->Files()->Count(), 3);
  EXPECT_EQ(U8(f->Files()->Strings(0)), folder + "img0.png");
  EXPECT_EQ(U8(f->Files()->Strings(2)), Dir.Str("my dir #1/r\u00e9port 100%.html"));
  HTMLCheck check = CheckHTMLFiles({Dir.Str("my dir #1/r\u00e9port 100%.html")});
  // Ran is part of the condition, so this can fail with an empty error list; hence the test before
  // Errors[0] is read.
  EXPECT_TRUE(check.Ran && check.Errors.empty()) << (check.Errors.empty() ? "" : check.Errors[0]);

  // GIF pictures in the same folder, and the page background.
  auto g = Filter("bg.html");
  g->SetPictureType(gpGIF);
  g->SetPicsInSameFolder(true);
  g->SetBackground(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(g.get()));
  EXPECT_EQ(Errors(), "");
  // With pictures in the same folder the names get the prefix "bg." and no "bg.files" folder is
  // used.
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Str("bg.img1.gif")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Str("bg.backgrnd.gif")));
  EXPECT_TRUE(Has(ReadFile(Dir.Str("bg.html")), "<body\r\n background=\"bg.backgrnd.gif\"\r\n bgcolor=\"#FFFFFF\" text=\"#000000\">"));
  // The first six bytes are the GIF signature, which shows that the content and not just the
  // extension follows the picture type.
  EXPECT_EQ(ReadFile(Dir.Str("bg.img0.gif")).substr(0, 6), "GIF89a");
}

// A picture is recognised by the pixels its width covers: the bytes that pad a scan line hold
// whatever the memory held and must not tell two equal drawings apart, while a change in the
// last pixel of a row must.
TEST(HTMLExportPictures, RowsIgnoreThePaddingAndKeepEveryPixel) {
  struct Case {
    TPixelFormat Format;
    Integer Width;
    size_t Used;  // bytes of a row the pixels cover
  };
  // Used is the width in bits rounded up to bytes: 9 pixels of 1 bit need 2 bytes, 97 pixels of 24
  // bits need 97 * 3 = 291.
  const Case cases[] = {{pf1bit, 9, 2}, {pf8bit, 5, 5}, {pf24bit, 97, 291}, {pf24bit, 49, 147}, {pf32bit, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.Format)) + " x " + std::to_string(c.Width));
    TBitmap a(c.Width, 4, c.Format), b(c.Width, 4, c.Format);
    const size_t line = size_t(a.BytesPerScanLine());
    ASSERT_GE(line, c.Used);
    std::vector<Byte> ra, rb;
    for (Integer y = 0; y < 4; ++y)
      for (size_t i = c.Used; i < line; ++i) {
        // The two bitmaps get different padding in each row. Where a row has no padding the loop
        // body does not run, and the case only checks the pixels.
        a.ScanLine(y)[i] = Byte(0x11 + y);
        b.ScanLine(y)[i] = Byte(0xEE - y);
      }
    frxhtml::PictureRows(&a, ra);
    frxhtml::PictureRows(&b, rb);
    // The rows are packed without padding: 291 * 4 = 1164 bytes for the 97 pixel bitmap.
    EXPECT_EQ(ra.size(), c.Used * 4);
    EXPECT_EQ(ra, rb);
    // This changes the last pixel in each format. With 9 pixels of 1 bit, the top bit of the
    // second byte is the ninth pixel, the only bit of that byte that counts.
    b.ScanLine(2)[c.Used - 1] ^= 0x80;
    frxhtml::PictureRows(&b, rb);
    EXPECT_NE(ra, rb);
  }
  TBitmap empty;
  // Starts with old content to show that a bitmap without pixels clears the vector instead of
  // leaving it as it was.
  std::vector<Byte> rows{1, 2, 3};
  frxhtml::PictureRows(&empty, rows);
  EXPECT_TRUE(rows.empty());
}

// Pages whose pictures alternate between two drawings that differ in one pixel: each page's
// file holds its own picture, and equal drawings give equal files.
TEST_F(HTMLExportTest, AlternatingPicturesEachKeepTheirOwnPixels) {
  std::unique_ptr<TBitmap> a = SamplePicture(), b = SamplePicture();
  // The bottom right pixel of the 48 x 32 picture is the only difference, so comparing sizes or
  // just the first rows would take the two for equal.
  b->Canvas()->SetPixel(47, 31, clBlack);
  TfrxPictureView* view = nullptr;
  // Setup stores the view in a local that PerPage uses later; both run inside BuildReport, while
  // the local is alive. Pages 0, 2 and 4 show a, pages 1 and 3 show b.
  BuildReport(
      Report.get(), 5, [&](TfrxBand* band) { view = AddPicture(band, u"Pic", 0, 0, 48, 32, a.get()); },
      [&](TfrxBand*, int i) { view->Picture()->SetGraphic(i % 2 ? b.get() : a.get()); });
  auto f = Filter("alt.html");
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  EXPECT_EQ(Errors(), "");
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) files.push_back(ReadFile(Dir.Str("alt.files/img" + std::to_string(i) + ".png")));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(files[size_t(i)].empty());
    // Files 2 and 4 must equal file 0 byte for byte, and file 3 must equal file 1, even though
    // another picture was written in between.
    EXPECT_EQ(files[size_t(i)], files[size_t(i % 2)]);
    TPngImage png;
    png.LoadFromFile(Utf8ToString(Dir.Str("alt.files/img" + std::to_string(i) + ".png")));
    TBitmap pixels;
    pixels.Assign(&png);
    // Checks the one differing pixel in the decoded file, so that swapped pictures would be
    // noticed as well as merged ones.
    EXPECT_EQ(pixels.Canvas()->Pixel(47, 31), i % 2 ? clBlack : clYellow);
  }
  EXPECT_NE(files[0], files[1]);
  // No temporary file is left beside the pictures.
  for (const auto& e : std::filesystem::directory_iterator(Dir.Str("alt.files")))
    EXPECT_EQ(e.path().extension(), ".png") << e.path();
}

TEST_F(HTMLExportTest, NotPrintableViewsAndAMalformedTagText) {
  BuildReport(Report.get(), 1, [](TfrxBand* b) {
    AddMemo(b, u"Shown", 0, 0, 100, 20, u"shown");
    AddMemo(b, u"Hidden", 0, 20, 100, 20, u"hidden")->SetPrintable(false);
    // Three faults in one text: the closing i has no opening tag and is dropped, the colour is no
    // number so its tag is shown as text, and the b left open is closed at the end.
    AddMemo(b, u"Bad", 0, 40, 100, 20, u"<b>a</i> <font color=\"#zz\">c")->SetAllowHTMLTags(true);
  });
  auto f = Filter("np.html");
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  std::string html = ReadFile(Dir.Str("np.html"));
  EXPECT_TRUE(Has(html, ">shown</td>"));
  EXPECT_FALSE(Has(html, "hidden"));
  EXPECT_TRUE(Has(html, "<b>a &lt;font color=&quot;#zz&quot;&gt;c</b>")) << html;
  // The same filter exports again over the existing file, now with the hidden memo included.
  f->SetExportNotPrintable(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  EXPECT_TRUE(Has(ReadFile(Dir.Str("np.html")), ">hidden</td>"));
}

// ---------------------------------------------------------------------------------------
// Multipage, navigator, stream, cancel, failures

TEST_F(HTMLExportTest, MultipageWithNavigatorWritesLinkedFiles) {
  // The memo is set up without text and PerPage fills it in, so each page can be told apart as
  // "Page 1" to "Page 4". The URL leads to page 3 from all of them.
  BuildReport(Report.get(), 4, [](TfrxBand* b) {
    AddMemo(b, u"T", 0, 0, 200, 20, u"")->SetURL(u"@3");
  }, [](TfrxBand* b, int i) { static_cast<TfrxMemoView*>(b->Objects()->Items(0))->SetText(u"Page " + IntToStr(i + 1)); });
  Report->SetFileName(u"/reports/my orders.fr3");
  // Runs once with the pages in their own folder and once beside the main file, where each name
  // gets the prefix "orders.".
  for (bool same : {false, true}) {
    auto f = Filter("orders.html");
    f->SetMultipage(true);
    f->SetNavigator(true);
    f->SetPicsInSameFolder(same);
    f->Server = true;
    ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
    EXPECT_EQ(Errors(), "");
    const std::string pre = same ? Dir.Str("orders.") : Dir.Str("orders.files/");
    std::vector<std::string> expected;
    // Expected order: the four pages, then the navigator, and last the frame page under the chosen
    // name, which makes six entries.
    for (int i = 1; i <= 4; ++i) expected.push_back(pre + std::to_string(i) + ".html");
    expected.push_back(pre + "nav.html");
    expected.push_back(Dir.Str("orders.html"));
    ASSERT_EQ(f->Files()->Count(), 6);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(U8(f->Files()->Strings(i)), expected[i]);
      EXPECT_TRUE(std::filesystem::is_regular_file(expected[i])) << expected[i];
    }
    const std::string page1 = ReadFile(pre + "1.html");
    // Each page is a file of its own here, so "@3" becomes a file name instead of an anchor. Page
    // 1 and page 3 lie in the same folder, so no folder name belongs in the link.
    EXPECT_TRUE(Has(page1, same ? "<a href=\"orders.3.html\">Page 1</a>" : "<a href=\"3.html\">Page 1</a>")) << page1;
    EXPECT_TRUE(Has(page1, "</tr>\r\n</table>\r\n</body></html>\r\n"));
    const std::string nav = ReadFile(pre + "nav.html");
    // The script gets the report's file name URL-encoded, with the slashes and the dot encoded
    // too, and the same prefix as the page names.
    EXPECT_TRUE(Has(nav, "  var frPgCnt = 4; var frRepName = \"%2Freports%2Fmy%20orders%2Efr3\"; var frMultipage = 1; "
                         "var frPrefix=\"" + std::string(same ? "orders." : "") + "\";\r\n"))
        << nav;
    EXPECT_TRUE(Has(nav, "width=\"100%\">"));
    EXPECT_TRUE(Has(nav, "onclick=\"RefreshRep(); return false;\">Refresh</button></td>\r\n<td width=\"60\""));
    EXPECT_TRUE(Has(nav, ">Total pages: <script"));
    EXPECT_EQ(std::count(nav.begin(), nav.end(), '\n'), same ? 36 : 36);
    const std::string frames = ReadFile(Dir.Str("orders.html"));
    // The frame page lies outside "orders.files", so unlike the links between pages its source has
    // to name that folder.
    EXPECT_TRUE(Has(frames, "<frame name=\"mainFrame\" src=\"" + std::string(same ? "orders." : "orders.files/") + "1.html\">"));
    // Page 3 is linked but not in the list; for such a file the checker tests only that it exists.
    HTMLCheck check = CheckHTMLFiles({Dir.Str("orders.html"), pre + "1.html", pre + "2.html", pre + "nav.html"});
    EXPECT_TRUE(check.Ran);
    for (auto& e : check.Errors) ADD_FAILURE() << e;
  }

  // One file with the navigator: main.html beside the navigator, "#PageN" links into it.
  auto g = Filter("single.html");
  g->SetNavigator(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(g.get()));
  // The three files are main.html, the navigator and the frame page; all report pages are inside
  // main.html.
  ASSERT_EQ(g->Files()->Count(), 3);
  EXPECT_EQ(U8(g->Files()->Strings(0)), Dir.Str("single.files/main.html"));
  EXPECT_TRUE(Has(ReadFile(Dir.Str("single.html")), "src=\"single.files/main.html\">"));
  HTMLCheck check = CheckHTMLFiles({Dir.Str("single.html"), Dir.Str("single.files/main.html")});
  for (auto& e : check.Errors) ADD_FAILURE() << e;

  // Templates: what the events give, or empty files.
  auto t = Filter("tpl.html");
  t->SetNavigator(true);
  t->UseTemplates = true;
  String seenFolder;
  // The event supplies the frame page's whole text. The title comes from the report's file name
  // without folder and extension, "my orders", and the folder is passed as a relative prefix.
  t->OnGetMainTemplate = [&](const String& Title, const String& FrameFolder, bool Multipage, String& Template) {
    seenFolder = FrameFolder;
    Template = u"main " + Title + (Multipage ? u" multi" : u" single");
  };
  ASSERT_TRUE(Report->PreviewPages()->Export(t.get()));
  EXPECT_EQ(ReadFile(Dir.Str("tpl.html")), "main my orders single");
  EXPECT_EQ(U8(seenFolder), "tpl.files/");
  EXPECT_EQ(ReadFile(Dir.Str("tpl.files/nav.html")), "");
}

TEST_F(HTMLExportTest, AStreamTakesTheWholeDocument) {
  std::unique_ptr<TBitmap> pic = SamplePicture();
  BuildReport(Report.get(), 2, [&](TfrxBand* b) {
    AddMemo(b, u"T", 0, 0, 100, 20, u"streamed");
    AddPicture(b, u"Pic", 0, 30, 48, 32, pic.get());
  });
  TMemoryStream stream;
  TfrxHTMLExport f(nullptr);
  f.SetStream(&stream);
  f.SetShowDialog(false);
  f.SetShowProgress(false);
  // Multipage, navigator and pictures need files beside the document, which a stream cannot hold.
  // They are switched on to show that the export turns them off itself.
  f.SetMultipage(true);
  f.SetNavigator(true);
  f.SetOpenAfterExport(true);
  EXPECT_EQ(f.ShowModal(), mrOk);
  int opened = 0;
  // Replaces the call that opens the finished file, so the test can count openings without
  // starting a program.
  SetShellOpenHandler([&](const String&, const String&) { ++opened; return true; });
  ASSERT_TRUE(Report->PreviewPages()->Export(&f));
  // The handler refers to a local variable and must be taken out again before the test ends.
  SetShellOpenHandler(TShellOpenHandler());
  EXPECT_FALSE(f.Multipage() || f.Navigator() || f.ExportPictures());
  const std::string html(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  EXPECT_TRUE(Has(html, "<a name=\"PageN2\"></a>"));
  EXPECT_TRUE(Has(html, ">streamed</td>"));
  EXPECT_FALSE(Has(html, "<img"));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(f.Files()->Count(), 0);
  // Neither the document nor a picture may have been written to the folder; the file list must be
  // empty too.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path));
}

// Simulates a user who presses cancel as soon as the progress starts. Started proves that this
// point was reached; otherwise an export that failed earlier would pass the test as well.
class TCancellingHTMLExport : public TfrxHTMLExport {
 public:
  using TfrxHTMLExport::TfrxHTMLExport;
  void ProgressStart(Integer MaxValue) override {
    // The base call has to come first, since the line after next uses the progress object.
    TfrxHTMLExport::ProgressStart(MaxValue);
    ++Started;
    FProgress->SetTerminated(true);
  }
  int Started = 0;
};

TEST_F(HTMLExportTest, CancellingTheWaitWindowWritesAndOpensNothing) {
  BuildReport(Report.get(), 2, [](TfrxBand* b) { AddMemo(b, u"T", 0, 0, 100, 20, u"x"); });
  TCancellingHTMLExport f(nullptr);
  f.SetFileName(Dir.File("c.html"));
  // The progress window is left on here, unlike in the fixture's Filter, because the cancelling
  // goes through it.
  f.SetShowDialog(false);
  f.SetNavigator(true);
  f.SetOpenAfterExport(true);
  int opened = 0;
  SetShellOpenHandler([&](const String&, const String&) { ++opened; return true; });
  Report->PreviewPages()->Export(&f);
  SetShellOpenHandler(TShellOpenHandler());
  EXPECT_EQ(f.Started, 1);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(f.Files()->Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(Dir.Str("c.html")));
  // With the navigator on the pages would go to main.html, so this file must be missing as well as
  // the frame page.
  EXPECT_FALSE(std::filesystem::exists(Dir.Str("c.files/main.html")));
}

// The folder of the pages and pictures cannot be made (a file stands where it should be): the
// export fails whole, says which folder and why, writes none of its files and opens nothing.
TEST_F(HTMLExportTest, AFolderThatCannotBeMadeFailsTheWholeExport) {
  std::unique_ptr<TBitmap> pic = SamplePicture();
  BuildReport(Report.get(), 3, [&](TfrxBand* b) {
    AddMemo(b, u"T", 0, 0, 100, 20, u"x");
    AddPicture(b, u"Pic", 0, 40, 48, 32, pic.get());
  });
  // The temporary stream is closed at the end of the statement, so the file and its content are on
  // disk before the export starts.
  std::ofstream(Dir.Str("blocked.files")) << "x";
  // Both variants need the folder, one for its pages and the other for its pictures, and must fail
  // in the same way.
  for (bool pages : {true, false}) {
    SCOPED_TRACE(pages ? "pages with a navigator" : "one page with pictures");
    auto f = Filter("blocked.html");
    f->SetMultipage(pages);
    f->SetNavigator(pages);
    f->SetOpenAfterExport(true);
    std::vector<std::string> opened;
    SetShellOpenHandler([&](const String& Target, const String&) { opened.push_back(U8(Target)); return true; });
    // The report is shared by both rounds, so the first round's error has to go before the count
    // is checked.
    Report->Errors()->Clear();
    EXPECT_FALSE(Report->PreviewPages()->Export(f.get()));
    // Reset before the ASSERT below: if that one ended the test early, the handler would keep a
    // reference to a dead vector.
    SetShellOpenHandler(TShellOpenHandler());
    // One error for the whole export, although three pages and their pictures all needed the
    // folder.
    ASSERT_EQ(Report->Errors()->Count(), 1) << Errors();
    EXPECT_EQ(U8(Report->Errors()->Strings(0)),
              "Cannot write \"" + Dir.Str("blocked.files") + "\": a file of that name is in the way.");
    EXPECT_FALSE(std::filesystem::exists(Dir.Str("blocked.html")));
    EXPECT_EQ(ReadFile(Dir.Str("blocked.files")), "x");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(f->Files()->Count(), 0);
  }
}

// A picture that cannot be written (its name leads to a device that takes no bytes): the
// export fails whole; the page, the other pictures and a folder made for them are not left
// behind, and what stood there before (the link) stays.
TEST_F(HTMLExportTest, APictureThatCannotBeWrittenFailsTheWholeExport) {
  // /dev/full is a Linux device that answers each write with "no space left", which gives a full
  // disk without filling one.
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
  std::unique_ptr<TBitmap> pic = SamplePicture();
  BuildReport(Report.get(), 2, [&](TfrxBand* b) { AddPicture(b, u"Pic", 0, 0, 48, 32, pic.get()); });
  std::filesystem::create_directories(Dir.Str("full.files"));
  // The link has the name of the first picture, so opening the file works and writing to it fails.
  std::filesystem::create_symlink("/dev/full", Dir.Str("full.files/img0.png"));
  auto g = Filter("full.html");
  EXPECT_FALSE(Report->PreviewPages()->Export(g.get()));
  ASSERT_EQ(Report->Errors()->Count(), 1) << Errors();
  EXPECT_EQ(U8(Report->Errors()->Strings(0)), "Cannot write \"" + Dir.Str("full.files/img0.png") + "\": the disk is full.");
  // The link was there before the export, so clearing up must remove only what the export made
  // itself.
  EXPECT_TRUE(std::filesystem::is_symlink(Dir.Str("full.files/img0.png")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_FALSE(std::filesystem::exists(Dir.Str("full.files/img1.png")));
  EXPECT_FALSE(std::filesystem::exists(Dir.Str("full.html")));
}

TEST_F(HTMLExportTest, StartNeedsAnOutputAndSlaveExportsGoToTheTemporaryFolder) {
  TfrxHTMLExport f(nullptr);
  f.SetReport(Report.get());
  // A leftover entry shows that Start empties the list even when it then fails for want of a file
  // name or stream.
  f.Files()->Add(u"stale");
  EXPECT_FALSE(f.Start());
  EXPECT_EQ(f.Files()->Count(), 0);
  f.SetFileName(u"bare.html");
  f.SetDefaultPath(Dir.File("base"));
  EXPECT_TRUE(f.Start());
  // A name without a folder is put under the default path, giving "base/bare.html".
  EXPECT_EQ(U8(f.FileName()), Dir.Str("base/bare.html"));
  f.Finish();

  Report->SetFileName(u"/reports/Sales.fr3");
  TfrxHTMLExport s(nullptr);
  s.SetReport(Report.get());
  // A slave export chooses its own file: the temporary folder plus the report's name, so
  // "/reports/Sales.fr3" gives "Sales.html". The options set below are the opposite of what it
  // needs, to show that Start overrules them.
  s.SetSlaveExport(true);
  s.SetMultipage(true);
  s.SetNavigator(true);
  s.SetOpenAfterExport(true);
  s.SetBackground(true);
  s.SetExportPictures(false);
  EXPECT_TRUE(s.Start());
  EXPECT_EQ(U8(s.FileName()), U8(QueryTempFolder()) + "Sales.html");
  EXPECT_TRUE(s.ExportPictures() && s.PicsInSameFolder());
  EXPECT_FALSE(s.Multipage() || s.Navigator() || s.OpenAfterExport() || s.Background());
  s.Finish();
}

// Many pages, one file each, with links to a page past the end (written as they are). The
// run grows linearly: 10,000 pages were checked the same way (about two minutes under the
// sanitizers); 2,000 keep the test short.
TEST_F(HTMLExportTest, ThousandsOfPagesInMultipageMode) {
  constexpr int kPages = 2000;
  // Page 99999 does not exist; the link must still be written as "99999.html" and must not stop
  // the export.
  BuildReport(Report.get(), kPages, [](TfrxBand* b) { AddMemo(b, u"T", 0, 0, 100, 20, u"x")->SetURL(u"@99999"); });
  auto f = Filter("many.html");
  f->SetMultipage(true);
  f->SetNavigator(true);
  ASSERT_TRUE(Report->PreviewPages()->Export(f.get()));
  EXPECT_EQ(Errors(), "");
  // One file per page plus the navigator and the frame page: 2000 + 2 = 2002.
  EXPECT_EQ(f->Files()->Count(), kPages + 2);
  EXPECT_TRUE(Has(ReadFile(Dir.Str("many.files/" + std::to_string(kPages) + ".html")), "<a href=\"99999.html\">x</a>"));
  EXPECT_TRUE(Has(ReadFile(Dir.Str("many.files/nav.html")), "var frPgCnt = " + std::to_string(kPages) + ";"));
}

// ---------------------------------------------------------------------------------------
// The dialog

TEST_F(HTMLExportTest, DialogShowsAndStoresTheOptions) {
  TTestDialogResponder responder;
  // The answer the save dialog will get once the options box is closed with OK.
  responder.AnswerFile(Dir.File("chosen.html"));
  TfrxHTMLExport f(nullptr);
  // PNG is not among the box's four formats, so JPEG (item 1) is shown, and pressing OK stores
  // gpJPG.
  f.SetPictureType(gpPNG);
  f.SetPageNumbers(u"2-3");
  std::string caption;
  std::vector<std::string> items;
  int shownItem = -1;
  bool pagesChecked = false;
  // Has to be queued before ShowModal, which does not return until the box is closed. The call
  // runs while the box is open, finds it as the active form, and ends it by clicking OK.
  Application->QueueCall([&] {
    auto* d = ObjectAs<TfrxHTMLExportDialog>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    caption = U8(d->Caption());
    for (Integer i = 0; i < d->PFormatCB->Items()->Count(); ++i) items.push_back(U8(d->PFormatCB->Items()->Strings(i)));
    shownItem = d->PFormatCB->ItemIndex();
    // The page range "2-3" set on the filter must have selected the page numbers button when the
    // box opened.
    pagesChecked = d->Range.PageNumbersRB->Checked();
    d->MultipageCB->SetChecked(true);
    d->StylesCB->SetChecked(false);
    d->OkB->Click();
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(caption, "Export to HTML table");
  EXPECT_EQ(items, (std::vector<std::string>{"None", "JPEG", "BMP", "GIF"}));
  EXPECT_EQ(shownItem, 1);
  EXPECT_TRUE(pagesChecked);
  EXPECT_EQ(f.PictureType(), gpJPG);
  EXPECT_TRUE(f.ExportPictures() && f.Multipage());
  EXPECT_FALSE(f.ExportStyles());
  EXPECT_EQ(U8(f.PageNumbers()), "2-3");
  EXPECT_EQ(U8(f.FileName()), Dir.Str("chosen.html"));

  // None turns the pictures off; a slave export locks its options and asks for no file.
  struct Case {
    TfrxPictureType Type;
    bool Pictures;
    int Item;
  } cases[] = {{gpBMP, true, 2}, {gpGIF, true, 3}, {gpEMF, true, 1}, {gpWMF, true, 1}, {gpJPG, false, 0}};
  // EMF and WMF have no entry in the box either and fall back to item 1, as PNG does above.
  for (const Case& c : cases) {
    TfrxHTMLExport s(nullptr);
    s.SetPictureType(c.Type);
    s.SetExportPictures(c.Pictures);
    s.SetSlaveExport(true);
    // Set again after SetSlaveExport, so that the wanted value is in place just before the box
    // opens, whatever that setter does to it.
    s.SetExportPictures(c.Pictures);
    int item = -1;
    bool multiEnabled = true, openVisible = true;
    Application->QueueCall([&] {
      auto* d = ObjectAs<TfrxHTMLExportDialog>(Screen->ActiveForm());
      ASSERT_NE(d, nullptr);
      item = d->PFormatCB->ItemIndex();
      multiEnabled = d->MultipageCB->Enabled();
      openVisible = d->OpenAfterCB->Visible();
      // Choosing None must turn the pictures off and set the type to gpPNG, whichever type the
      // case started with.
      d->PFormatCB->SetItemIndex(0);
      d->OkB->Click();
    });
    const size_t asked = responder.Shown().size();
    EXPECT_EQ(s.ShowModal(), mrOk);
    // The number of dialogs answered must not grow: no save dialog may appear for a slave export.
    EXPECT_EQ(responder.Shown().size(), asked);
    // A slave export forces the pictures on before the box is shown.
    EXPECT_EQ(item, c.Pictures ? c.Item : 1) << c.Type;
    EXPECT_FALSE(multiEnabled || openVisible);
    EXPECT_FALSE(s.ExportPictures());
    EXPECT_EQ(s.PictureType(), gpPNG);
  }
  // Cancel in the save dialog cancels.
  responder.AnswerCancel();
  TfrxHTMLExport c(nullptr);
  Application->QueueCall([] {
    if (auto* d = ObjectAs<TfrxHTMLExportDialog>(Screen->ActiveForm())) d->OkB->Click();
  });
  // OK was clicked in the options box, so the result must come from the cancelled save dialog that
  // followed.
  EXPECT_EQ(c.ShowModal(), mrCancel);
}

// ---------------------------------------------------------------------------------------
// The sample report, read by a parser and shown by a browser

std::vector<std::string> SampleTexts(TfrxReport* Report) {
  std::vector<std::string> out;
  TfrxCustomPreviewPages* pages = Report->PreviewPages();
  for (Integer i = 0; i < pages->Count(); ++i) {
    TfrxReportPage* page = pages->GetPage(i);
    // A std::function, because the lambda has to call itself for the objects inside an object.
    std::function<void(TfrxComponent*)> walk = [&](TfrxComponent* c) {
      if (auto* m = ObjectAs<TfrxCustomMemoView>(c))
        if (m->Rotation() == 0 && !m->AllowHTMLTags() && m->Printable()) {
          std::string t = U8(m->Text());
          std::string n;
          // Starting with true drops leading blanks. "  A\r\n B " becomes "A B ": the CR gives one
          // blank, the LF and the space after it give none, and the loop below removes the last
          // one.
          bool space = true;
          for (char ch : t) {
            // Without the cast, bytes of multi-byte characters could be negative where char is
            // signed and would be taken for white space.
            if (static_cast<unsigned char>(ch) <= 32) {
              if (!space) n += ' ';
              space = true;
            } else {
              n += ch;
              space = false;
            }
          }
          while (!n.empty() && n.back() == ' ') n.pop_back();
          if (!n.empty()) out.push_back(n);
        }
      for (Integer k = 0; k < c->Objects()->Count(); ++k)
        if (auto* o = ObjectAs<TfrxComponent>(static_cast<TObject*>(c->Objects()->Items(k)))) walk(o);
    };
    walk(page);
  }
  return out;
}

TEST(SampleExports, Html) {
  auto report = NewSampleReport();
  TempDir temp;
  const std::filesystem::path dir = SampleOutputDir(temp);
  auto file = [&](const std::string& Name) { return (dir / Name).string(); };

  TfrxHTMLExport one(nullptr);
  one.SetFileName(Utf8ToString(file("sample.html")));
  one.SetShowDialog(false);
  one.SetShowProgress(false);
  one.SetBackground(true);
  ASSERT_TRUE(report->PreviewPages()->Export(&one));
  TfrxHTMLExport pages(nullptr);
  pages.SetFileName(Utf8ToString(file("sample-pages.html")));
  pages.SetShowDialog(false);
  pages.SetMultipage(true);
  ASSERT_TRUE(report->PreviewPages()->Export(&pages));
  TfrxHTMLExport nav(nullptr);
  nav.SetFileName(Utf8ToString(file("sample-nav.html")));
  nav.SetShowDialog(false);
  nav.SetShowProgress(false);
  nav.SetNavigator(true);
  nav.SetMultipage(true);
  ASSERT_TRUE(report->PreviewPages()->Export(&nav));
  EXPECT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());

  std::vector<std::string> html;
  for (TfrxHTMLExport* f : {&one, &pages, &nav})
    for (Integer i = 0; i < f->Files()->Count(); ++i) {
      const std::string n = U8(f->Files()->Strings(i));
      ASSERT_TRUE(std::filesystem::is_regular_file(n)) << n;
      // HTML files go to the checker; any other listed file is a picture and has to decode as PNG,
      // the default picture type.
      if (n.size() > 5 && n.substr(n.size() - 5) == ".html") {
        html.push_back(n);
      } else {
        TPngImage png;
        png.LoadFromFile(Utf8ToString(n));
        EXPECT_GT(png.Width(), 0) << n;
      }
    }
  // The one-file export lists its HTML file and the background besides the pictures, the multipage
  // one 4 HTML files. The number 4 depends on the sample report and changes with its page count.
  EXPECT_EQ(pages.Files()->Count() - 4, one.Files()->Count() - 2);  // the same pictures, no background
  // The files of all three exports are checked in one call, so links between them find their
  // target already parsed.
  HTMLCheck check = CheckHTMLFiles(html);
  EXPECT_TRUE(check.Ran);
  for (auto& e : check.Errors) ADD_FAILURE() << e;
  // Every plain text of the report shows as a cell text of the one file.
  std::set<std::string> cells;
  // "sample.html" and the tab are 12 characters. The tab keeps out texts of files whose names
  // merely start alike.
  for (auto& t : check.Texts)
    if (t.rfind("sample.html\t", 0) == 0) cells.insert(t.substr(12));
  for (auto& t : SampleTexts(report.get())) EXPECT_TRUE(cells.count(t)) << t;
}

// Chromium shows the page: filled cells at their places and sizes and the picture's colours.
TEST(HTMLExportBrowser, ChromiumShowsTheCellsAndThePicture) {
  // On a CI machine a missing browser is a failure, elsewhere the test is skipped, so the check
  // cannot drop out of CI unnoticed. The first getenv call guards the string against a null
  // pointer.
  const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    if (ci) FAIL() << "chromium is not installed (Debian package chromium)";
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser check is skipped";
  }
  auto report = NewSilentReport();
  std::unique_ptr<TBitmap> pic = SamplePicture();
  BuildReport(report.get(), 1, [&](TfrxBand* b) {
    // Cells without text, so the areas are filled evenly. Fuchsia begins at the lower right corner
    // of Green, which tests column and row positions at once.
    AddMemo(b, u"Green", 0, 0, 200, 40, u"")->SetColor(clGreen);
    AddMemo(b, u"Fuchsia", 200, 40, 100, 30, u"")->SetColor(clFuchsia);
    AddPicture(b, u"Pic", 0, 80, 48, 32, pic.get());
  });
  TempDir dir;
  TfrxHTMLExport f(nullptr);
  f.SetFileName(dir.File("shown.html"));
  f.SetShowDialog(false);
  f.SetShowProgress(false);
  ASSERT_TRUE(report->PreviewPages()->Export(&f));
  const std::string shot = dir.Str("shot.png");
  // The quotes keep the paths whole in the shell. A window of 400 x 300 has room for the content,
  // which is 300 wide and ends at 112.
  ReaderResult r = RunReader("chromium",
                             "--headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=400,300 "
                             "--screenshot='" + shot + "' 'file://" + dir.Str("shown.html") + "'",
                             "chromium", 120);
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.Output;
  TPngImage png;
  png.LoadFromFile(Utf8ToString(shot));
  TBitmap* b = png.Bitmap();
  // The bounds of a set of pixels, with R and B one past the last: pixels 5 to 7 give L = 5, R = 8
  // and a width of 3. R stays -1 while nothing was added, which the checks use to see whether a
  // colour was found.
  struct Box {
    int L = 1 << 30, T = 1 << 30, R = -1, B = -1;
    void Add(int x, int y) { L = std::min(L, x); T = std::min(T, y); R = std::max(R, x + 1); B = std::max(B, y + 1); }
  };
  // Returns the bounds of all pixels near the colour in the whole picture, so one stray pixel
  // would widen the box. The tolerance of less than 8 per channel still keeps green (128) and lime
  // (255) apart.
  auto find = [&](TColor C) {
    Box box;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const TColorRef p = ColorToRGB(b->Canvas()->Pixel(x, y));
        const TColorRef c = ColorToRGB(C);
        if (std::abs(GetRValue(p) - GetRValue(c)) < 8 && std::abs(GetGValue(p) - GetGValue(c)) < 8 &&
            std::abs(GetBValue(p) - GetBValue(c)) < 8)
          box.Add(x, y);
      }
    return box;
  };
  Box green = find(clGreen), fuchsia = find(clFuchsia), lime = find(clLime), yellow = find(clYellow);
  ASSERT_GE(green.R, 0);
  ASSERT_GE(fuchsia.R, 0);
  // The green cell: 200 wide, about 40 high (rows are written at 1/1.03 of their height).
  EXPECT_NEAR(green.R - green.L, 200, 2);
  // 40 / 1.03 is about 38.8, hence 39.
  EXPECT_NEAR(green.B - green.T, 39, 3);
  // The fuchsia cell starts where the green one ends, both ways.
  EXPECT_NEAR(fuchsia.L, green.R, 2);
  // Measured against the green cell and not against fixed numbers, so the browser's page margin
  // does not matter.
  EXPECT_NEAR(fuchsia.T, green.B, 2);
  EXPECT_NEAR(fuchsia.R - fuchsia.L, 100, 2);
  // The picture's right quarters (lime above yellow, about 24 x 16 each), below the cells.
  ASSERT_GE(lime.R, 0);
  ASSERT_GE(yellow.R, 0);
  // A quarter of the 48 x 32 picture is 24 x 16.
  EXPECT_NEAR(lime.R - lime.L, 24, 1);
  EXPECT_NEAR(lime.B - lime.T, 16, 1);
  EXPECT_NEAR(yellow.L, lime.L, 1);
  EXPECT_NEAR(yellow.T, lime.B, 1);
  // The picture starts at the same left edge as the green cell, so its right half begins 24 pixels
  // further in.
  EXPECT_NEAR(lime.L, green.L + 24, 1);
  EXPECT_GT(lime.T, fuchsia.B - 2);
}

}  // namespace
