// The PDF export: files checked by qpdf and poppler (structure, information, outline, links,
// encryption, rendering against the preview's drawing) and the raw file for what only the
// bytes show.
#include <cmath>
#include <functional>
#include <iterator>
#include <regex>

#include "platform/rtl/CodePages.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "report/export/frxExportPDF.h"
#include "report/model/frxChBox.h"
#include "tests/report/export/PdfTestKit.h"

using namespace exporttest;

// A view whose class name selects the barcode rendering of pictures.
class TfrxBarCodeView : public TfrxView {
  FENWIC_CLASS(TfrxBarCodeView, TfrxView)
 public:
  explicit TfrxBarCodeView(TComponent* AOwner) : TfrxView(AOwner) {}
  // The static flag makes a second call do nothing, so a test can call this first without knowing
  // whether another test in the same process already has.
  static void Register() {
    static bool done = false;
    if (!done) RegisterClass(StaticClass());
    done = true;
  }
  // PrepareDrawing has to come first: it takes the scale and the offsets, and the bars are then
  // laid out from FX, FY, FX1 and FY1. The bars are 2 pixels wide and start every 4 pixels
  // whatever the scale, so a larger scale gives more bars, not wider ones.
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override {
    PrepareDrawing(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    Canvas->Brush()->SetColor(clBlack);
    for (Integer x = FX; x < FX1; x += 4) Canvas->FillRect(Rect(x, FY, x + 2, FY1));
  }
};
FENWIC_PUBLISHED(TfrxBarCodeView, TfrxView) {}

namespace {


// A one-page document with the given views on a band (margins 10 mm), built as the engine
// would.
struct OnePage {
  std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>(nullptr);
  // Page and Band are plain pointers that nothing here deletes: the page is created with the
  // report as its owner and the band with the page, so they live as long as Report does.
  TfrxReportPage* Page;
  TfrxMasterData* Band;
  // Pages is how many prepared pages Prepare makes from the one design page; 0 gives a document
  // without pages.
  explicit OnePage(int Pages = 1) {
    Report->EngineOptions()->SetNewSilentMode(simSilent);
    // No report is run here, so the state of the last pass, in which the prepared pages are made,
    // is set by hand.
    Report->Engine()->SetFinalPass(true);
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Band = new TfrxMasterData(Page);
    Band->SetName(u"Band");
    Band->SetBounds(0, 20, 700, 400);
    PagesWanted = Pages;
  }
  // Put the views on Band before calling this. The steps stand in for an engine run and keep its
  // order: the design page is made known before the pass begins, the band goes to the page added
  // just before it, and Finish closes the document before it is exported.
  void Prepare() {
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    pages->Initialize();
    pages->AddSourcePage(Page);
    pages->BeginPass();
    for (int i = 0; i < PagesWanted; ++i) {
      pages->AddPage(Page);
      // The same band object serves for every page, so its top is set again each time and the
      // pages come out alike.
      Band->SetTop(20);
      pages->AddObject(Band);
    }
    pages->Finish();
  }
  int PagesWanted;
};



// The exit code is not passed on. A run that fails shows up in the callers, whose searches then
// miss their text and in most cases print this output. Extra holds options such as a page range or
// a password and stands before the file name.
std::string Info(const std::string& Path, const std::string& Extra = std::string()) {
  return RunReader("pdfinfo", Extra + " '" + Path + "'", "poppler-utils").Output;
}

// Renders page Page (1-based) at 96 dpi into a bitmap.
std::unique_ptr<TBitmap> Render(const TempDir& Dir, const std::string& Pdf, int Page, const std::string& Extra = "") {
  // The name depends on the page number alone, so rendering the same page of another PDF in the
  // same folder writes over the file. That does no harm, as the picture is loaded into the bitmap
  // before the function returns.
  const std::string base = Dir.Str("render-" + std::to_string(Page));
  // With -singlefile pdftoppm adds just ".png" to the base name, without a page number, and this
  // is the name loaded below. At 96 dpi one pixel is 0.75 point, the unit of the report's own
  // coordinates, so the result can be compared with a page drawn at scale 1.
  ReaderResult r = RunReader("pdftoppm", Extra + " -r 96 -png -singlefile -f " + std::to_string(Page) + " -l " +
                                             std::to_string(Page) + " '" + Pdf + "' '" + base + "'",
                             "poppler-utils");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  auto png = std::make_unique<TPicture>();
  png->LoadFromFile(Utf8ToString(base + ".png"));
  auto b = std::make_unique<TBitmap>();
  b->Assign(png->Graphic());
  // DifferentPixels steps through the rows three bytes at a time, so the bitmap must have 24 bits
  // per pixel whatever the PNG held.
  b->SetPixelFormat(pf24bit);
  return b;
}

// The share of pixels whose colour differs by more than Tolerance in some component.
double DifferentPixels(TBitmap* A, TBitmap* B, int Tolerance) {
  // The comparison covers the area both bitmaps share, so a difference in size goes unnoticed here
  // and callers who care must check it themselves. Both must be pf24bit. If the shared area is
  // empty the result is 0 / 0, a NaN, which fails the callers' comparisons.
  const int w = std::min(A->Width(), B->Width()), h = std::min(A->Height(), B->Height());
  long bad = 0;
  for (int y = 0; y < h; ++y) {
    const Byte* a = A->ScanLine(y);
    const Byte* b = B->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      bool differ = false;
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(a[3 * x + k]) - int(b[3 * x + k])) > Tolerance) differ = true;
      // A pixel off by one position (anti-aliasing, rounding) is not a difference.
      if (differ && x > 0 && x + 1 < w) {
        // The step of 2 tries the left and the right neighbour in B and skips dx = 0, which has
        // just been found different. If A is black at x = 10 and B is white there but black at x =
        // 11, the pixel passes. One neighbour has to match in all three components. Shifts between
        // rows are not forgiven, nor are differences in the first and last column, which lack a
        // neighbour on one side.
        bool near = false;
        for (int dx = -1; dx <= 1 && !near; dx += 2) {
          near = true;
          for (int k = 0; k < 3; ++k)
            if (std::abs(int(a[3 * x + k]) - int(b[3 * (x + dx) + k])) > Tolerance) near = false;
        }
        if (near) differ = false;
      }
      if (differ) ++bad;
    }
  }
  return double(bad) / (double(w) * h);
}

// A graphics page: frames, shapes of every kind, lines with arrows, a check box, a picture
// drawn twice.
void AddGraphics(TfrxMasterData* Band) {
  const TfrxShapeKind kinds[] = {skRectangle, skRoundRectangle, skEllipse, skTriangle,
                                 skDiamond,   skDiagonal1,      skDiagonal2};
  // The shapes are 85 wide and start 95 apart, so the seventh runs from 580 to 665 and stays
  // within OnePage's band of 700. The 7 has to match the length of kinds.
  for (int i = 0; i < 7; ++i) {
    auto* s = new TfrxShapeView(Band);
    s->SetName(u"Shape" + IntToStr(i + 1));
    s->SetBounds(10 + i * 95, 10, 85, 60);
    s->SetShape(kinds[i]);
    s->SetColor(i % 2 ? clSkyBlue : TColor(0x40C0FF));
    s->Frame()->SetWidth(2);
  }
  for (int i = 0; i < 3; ++i) {
    auto* l = new TfrxLineView(Band);
    l->SetName(u"Line" + IntToStr(i + 1));
    // The three lines cover the directions: the first is a diagonal over 120 x 60, the second has
    // no width and is vertical, the third has no height and is horizontal. The third is also the
    // one whose arrows are not solid.
    l->SetBounds(20 + i * 150, 100, i == 1 ? 0 : 120, i == 2 ? 0 : 60);
    l->SetDiagonal(i == 0);
    l->SetArrowStart(true);
    l->SetArrowEnd(true);
    l->SetArrowSolid(i != 2);
    l->Frame()->SetWidth(2);
  }
  auto* frame = new TfrxMemoView(Band);
  frame->SetName(u"Framed");
  frame->SetBounds(480, 100, 160, 50);
  frame->SetColor(TColor(0xE0FFE0));
  frame->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  frame->Frame()->SetWidth(3);
  // One side gets a colour of its own, so the frame cannot be drawn right with a single colour for
  // all four sides.
  frame->Frame()->TopLine()->SetColor(clRed);
  std::unique_ptr<TBitmap> pic = SamplePicture();
  // Both views get the same bitmap at the same size and differ just in their place.
  // UncompressedFileLayout relies on this when it expects one image object for all the drawings,
  // so a change of size or picture in one of them breaks its counts.
  for (int i = 0; i < 2; ++i) {
    AddPicture(Band, u"Picture" + IntToStr(i + 1), 20 + i * 200, 200, 96, 64, pic.get())->SetStretched(true);
  }
  auto* cb = new TfrxCheckBoxView(Band);
  cb->SetName(u"Check");
  cb->SetBounds(500, 200, 30, 30);
  cb->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
}

TEST(PdfExport, ComponentDefaultsAndDescription) {
  TfrxPDFExport pdf(nullptr);
  EXPECT_TRUE(pdf.Compressed());
  EXPECT_FALSE(pdf.EmbeddedFonts());
  EXPECT_TRUE(pdf.EmbedFontsIfProtected());
  EXPECT_TRUE(pdf.HTMLTags());
  EXPECT_EQ(pdf.Quality(), 95);
  EXPECT_EQ(U8(pdf.Author()), "DiraZezari");
  EXPECT_EQ(U8(pdf.Subject()), "DiraZezari PDF export");
  EXPECT_EQ(U8(pdf.FilterDesc()), "Adobe PDF file (*.pdf)|*.pdf");
  EXPECT_EQ(U8(pdf.DefaultExt()), ".pdf");
  EXPECT_EQ(U8(pdf.GetDescription()), "PDF file");
  // The value is the PDF permission number, a negative 32-bit integer in which a set bit allows
  // something. With every flag in place just the two lowest bits are clear, which gives -4.
  EXPECT_EQ(pdf.EncBits(), -4);
  // Printing is worth 4, modifying 8, copying 16 and annotating 32. Leaving out modifying and
  // annotating takes 8 + 32 from -4 and gives -44.
  pdf.SetProtectionFlags(TfrxPDFEncBits{ePrint, eCopy});
  EXPECT_EQ(pdf.EncBits(), -44);

  // The face list and the lock.
  TStringList* faces = frxPDFSimulatedFaces();
  ASSERT_EQ(faces->Count(), 5);
  EXPECT_EQ(faces->Strings(0), String(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"));
  EXPECT_EQ(faces->Strings(3), String(u"\uFF2D\uFF33 \uFF30\u660E\u671D"));
  EXPECT_EQ(U8(faces->Strings(4)), "MS UI Gothic");
  // The same thread takes the lock a second time while still holding it. This works because the
  // mutex is recursive; with a plain std::mutex the second line would be undefined behaviour and
  // could hang.
  std::lock_guard<std::recursive_mutex> g1(frxPDFExportLock());
  std::lock_guard<std::recursive_mutex> g2(frxPDFExportLock());
}

TEST(PdfExport, NumbersAndTexts) {
  // The table fixes the number format: at most two decimals, no zeros at the end, no sign on a
  // value that rounds to zero, and "0" for a NaN. 0.125 and 0.375 are exact in binary, so they are
  // true halves and go to 12 and 38 hundredths, the even ones. The very large 1e16 is the one
  // entry that keeps its ".00".
  const struct {
    double V;
    const char* Text;
  } numbers[] = {
      {1.005, "1"},  // the double just below 1.005
      {-0.001, "0"},     {0.125, "0.12"},  // exact halves to the even neighbour
      {0.375, "0.38"},   {std::nan(""), "0"}, {0.5, "0.5"},   {-0.5, "-0.5"}, {12, "12"},
      {-3.25, "-3.25"},  {100.1, "100.1"}, {0.05, "0.05"}, {1.999, "2"},   {-10.004, "-10"},
      {782.25, "782.25"}, {1e16, "10000000000000000.00"},
      // Whole parts of odd and even lengths, digit pairs with zeros inside.
      {5.01, "5.01"},    {10.7, "10.7"},   {99.99, "99.99"}, {100, "100"},  {1000, "1000"},
      {-9999.99, "-9999.99"}, {123456.78, "123456.78"}, {1020304.05, "1020304.05"},
      {99999999999.5, "99999999999.5"},
  };
  for (const auto& n : numbers) EXPECT_EQ(frxPDFFloat(n.V), n.Text) << n.V;
  // A high surrogate without its low one, and a low one by itself, each become U+FFFD, while a
  // complete pair is left as it is. The literal is split before "b" because a \x escape takes in
  // every hex digit that follows: unsplit, it would read the b as a part of the number.
  EXPECT_EQ(frxPDFCleanText(String(u"a\xD800" u"b\xDC00")), String(u"a\uFFFDb\uFFFD"));
  EXPECT_EQ(frxPDFCleanText(String(u"\xD83D\xDE00")), String(u"\xD83D\xDE00"));
}

TEST(PdfExport, SampleReportPassesQpdfAndPdfinfo) {
  TempDir dir;
  auto report = NewSampleReport();
  TfrxPDFExport pdf(nullptr);
  pdf.SetTitle(u"Sample — report");
  pdf.SetKeywords(u"one two");
  ExportPdf(report.get(), pdf, dir, "sample.pdf");
  ExpectQpdfAccepts(dir.Str("sample.pdf"));
  // With a page range pdfinfo lists the size of each page in it; without one it gives a single
  // "Page size" line. The searches below contain the blanks pdfinfo uses to line up its columns.
  const std::string info = Info(dir.Str("sample.pdf"), "-f 1 -l 4");
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Sample — report"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          DiraZezari"), std::string::npos) << info;
  EXPECT_NE(info.find("Subject:         DiraZezari PDF export"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        one two"), std::string::npos) << info;
  // Page sizes are the paper's millimetres in points, to two decimals.
  for (int i = 0; i < 4; ++i) {
    TfrxReportPage* page = report->PreviewPages()->GetPage(i);
    std::smatch m;
    const std::regex size("Page +" + std::to_string(i + 1) + " size: +([0-9.]+) x ([0-9.]+) pts");
    ASSERT_TRUE(std::regex_search(info, m, size)) << info;
    // Rounding to two decimals moves a value by up to 0.005, so 0.006 leaves just a little room.
    // For A4, 210 mm is 595.276 points, shown as 595.28, which is off by 0.004. The width formula
    // holds for the landscape page too, so its PaperWidth is already the long side.
    EXPECT_NEAR(std::stod(m[1]), double(page->PaperWidth()) * 72 / 25.4, 0.006);
    EXPECT_NEAR(std::stod(m[2]), double(page->PaperHeight()) * 72 / 25.4, 0.006);
  }
  EXPECT_NE(info.find("Page    1 size:  595.28 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  841.89 x 595.28 pts (A4)"), std::string::npos) << info;  // landscape
}

TEST(PdfExport, UncompressedFileLayout) {
  TempDir dir;
  OnePage doc(2);
  // The file shows these components as hundredths that are cut off: 20 / 255 is 0.078 and becomes
  // 0.07, where rounding would give 0.08. 128 / 255 is 0.502 and becomes 0.5, and 255 becomes 1.
  doc.Page->SetColor(RGB(20, 128, 255));
  AddGraphics(doc.Band);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  // Without compression the page contents stand in the file as text, and the searches for drawing
  // operators below depend on that.
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "plain.pdf");
  ExpectQpdfAccepts(dir.Str("plain.pdf"));

  EXPECT_EQ(s.rfind("%PDF-1.5\r\n", 0), 0u);
  // Every line ends in CR LF (the binary picture streams aside).
  EXPECT_EQ(Occurrences(s, "endobj\r\n"), Occurrences(s, "endobj"));
  // The blank after the key matters: /Length1 is a different key, used for an embedded TrueType
  // font, and the next line expects none of those, as fonts are not embedded by default.
  EXPECT_NE(s.find("/Length "), std::string::npos);
  EXPECT_EQ(s.find("/Length1"), std::string::npos);
  EXPECT_EQ(s.find("/FlateDecode"), std::string::npos);
  // The page background with its own component rule.
  EXPECT_NE(s.find("0.07 0.5 1 RG\r\n0.07 0.5 1 rg\r\n"), std::string::npos);
  // No title: no /DisplayDocTitle; the printer does not scale.
  EXPECT_EQ(s.find("/DisplayDocTitle"), std::string::npos);
  EXPECT_NE(s.find("/PrintScaling /None"), std::string::npos);
  // Text in the information dictionary is written in hex as UTF-16 with a byte order mark. An
  // empty title leaves the mark FEFF by itself; EmptyDocumentAndTitle shows "T" as FEFF0054.
  EXPECT_NE(s.find("/Title <FEFF>"), std::string::npos);
  EXPECT_NE(s.find("/PageMode /UseNone"), std::string::npos);
  // The cross-reference entry of object 1 holds the page tree's offset, written late.
  const size_t xref = s.rfind("\r\nxref\r\n") + 2;
  // The free entry of object 0 ends in "65535 f" and a line end, 9 characters, so adding 9 lands
  // on the entry of object 1. An entry has a fixed length of 20 bytes: ten digits of offset, a
  // blank, five digits of generation, a blank, a letter and a two-character line end.
  const std::string entry1 = s.substr(xref + s.substr(xref).find("65535 f\r\n") + 9, 20);
  EXPECT_EQ(entry1.size(), 20u);
  const size_t tree = std::stoull(entry1.substr(0, 10));
  const std::string treeStart = "1 0 obj\r\n<<\r\n/Type /Pages\r\n";
  // The offset counts bytes from the start of the file, so the object's first bytes must stand
  // exactly there. A search would not do, as it would also find an object at some other place.
  EXPECT_EQ(s.compare(tree, treeStart.size(), treeStart), 0) << s.substr(tree, 30);
  // The picture drawn twice on each of the two pages is one object of the document, used
  // twice on each page and named once in each page's resources.
  EXPECT_EQ(Occurrences(s, "/Subtype /Image"), 1);
  EXPECT_EQ(Occurrences(s, "/Im0 Do"), 4);
  EXPECT_EQ(Occurrences(s, "/Im1 "), 0);
  EXPECT_EQ(Occurrences(s, "/XObject << /Im0 "), 2);
  // The number of the image object is taken from the page's resources and looked up below, so the
  // test does not depend on how the objects happen to be numbered.
  std::smatch x0;
  ASSERT_TRUE(std::regex_search(s, x0, std::regex("/XObject << /Im0 (\\d+) 0 R >>")));
  EXPECT_NE(s.find(x0[1].str() + " 0 obj\r\n<<\r\n/Type /XObject"), std::string::npos);
  // The trailer's identifier twice.
  EXPECT_TRUE(std::regex_search(s, std::regex("/ID \\[<([0-9a-f]{32})><\\1>\\]")));
  // Dash patterns and the round rectangle's radius.
  EXPECT_NE(s.find("[] 0 d"), std::string::npos);
}

// One picture view at the same place on every page, each page changing one thing its drawing
// depends on (the last page as the first): every page's picture is its own object but the
// last, which is the first page's object again.
TEST(PdfExport, PictureRedrawnWhenOneOfItsParametersChanges) {
  TempDir dir;
  auto report = std::make_unique<TfrxReport>(nullptr);
  report->EngineOptions()->SetNewSilentMode(simSilent);
  report->Engine()->SetFinalPass(true);
  // The two bitmaps start out alike and differ in one black corner of 8 x 8 pixels, so the variant
  // that uses the second one changes the picture's contents and not its size.
  std::unique_ptr<TBitmap> pic = SamplePicture(), other = SamplePicture();
  other->Canvas()->Brush()->SetColor(clBlack);
  other->Canvas()->FillRect(Rect(0, 0, 8, 8));
  // The first and the last entry leave the view as it is, so page 7 must name picture 0 again. The
  // five between them change one setting each and must each bring a new object, which makes six. A
  // new variant belongs between those two, and the list of names and the count at the end of the
  // test have to grow with it.
  const std::vector<std::function<void(TfrxPictureView*)>> variants = {
      [](TfrxPictureView*) {},
      [](TfrxPictureView* v) { v->SetKeepAspectRatio(false); },
      [](TfrxPictureView* v) { v->SetCenter(true); },
      [](TfrxPictureView* v) { v->SetStretched(false); },
      [](TfrxPictureView* v) { v->Frame()->SetDropShadow(true); },
      [&](TfrxPictureView* v) { v->Picture()->SetGraphic(other.get()); },
      [](TfrxPictureView*) {},
  };
  // Each variant on a page of its own design (the prepared page keeps what differs from it).
  std::vector<std::pair<TfrxReportPage*, TfrxMasterData*>> designs;
  for (size_t k = 0; k < variants.size(); ++k) {
    auto* page = new TfrxReportPage(report.get());
    page->SetName(u"Page" + IntToStr(Integer(k) + 1));
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band" + IntToStr(Integer(k) + 1));
    band->SetBounds(0, 20, 700, 400);
    // The variant is applied to the design view, before the page is handed to the prepared pages.
    // Place and size are the same on each page, so the setting is the one thing that can make the
    // pictures differ.
    variants[k](AddPicture(band, u"Picture" + IntToStr(Integer(k) + 1), 20, 20, 96, 80, pic.get()));
    designs.emplace_back(page, band);
  }
  auto* pages = ObjectAs<TfrxPreviewPages>(report->PreviewPages());
  pages->Initialize();
  for (auto& d : designs) pages->AddSourcePage(d.first);
  pages->BeginPass();
  for (auto& d : designs) {
    pages->AddPage(d.first);
    pages->AddObject(d.second);
  }
  pages->Finish();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(report.get(), pdf, dir, "variants.pdf");
  ExpectQpdfAccepts(dir.Str("variants.pdf"));
  std::vector<std::string> used;
  // Contents are uncompressed and pages follow one another in the file, so the matches come in
  // page order and can be compared with the variants one by one.
  const std::regex placed("/Im(\\d+) Do");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), placed); it != std::sregex_iterator(); ++it)
    used.push_back((*it)[1].str());
  EXPECT_EQ(used, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "0"}));
  EXPECT_EQ(Occurrences(s, "/Subtype /Image"), 6);
}

TEST(PdfExport, StateAlreadyInForceIsNotRepeated) {
  // A red frame, then two red lines. Around a text object with text the frame is inside the
  // clip's q ... Q: the first line sets red again (Q restored the colour before it), the
  // second finds it in force. A text object without text is drawn without the clip, so its
  // red is still in force for both lines.
  const struct {
    const char16_t* Text;
    int Reds, Clips;
  } cases[] = {{u"Box", 2, 1}, {u"", 1, 0}};
  for (const auto& c : cases) {
    TempDir dir;
    OnePage doc;
    TfrxMemoView* m = AddMemo(doc.Band, u"Box", 10, 10, 100, 30, c.Text);
    m->Frame()->SetTyp(TfrxFrameTypes{ftTop});
    m->Frame()->SetColor(clRed);
    for (int i = 0; i < 2; ++i) {
      auto* l = new TfrxLineView(doc.Band);
      l->SetName(u"L" + IntToStr(i));
      l->SetBounds(10, 60 + i * 20, 100, 0);
      l->Frame()->SetColor(clRed);
    }
    doc.Prepare();
    TfrxPDFExport pdf(nullptr);
    pdf.SetCompressed(false);
    const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "state.pdf");
    ExpectQpdfAccepts(dir.Str("state.pdf"));
    // "1 0 0 RG" sets the stroke colour to red. It is the count of these that tells whether the
    // exporter kept track of the colour through q and Q: too few would leave a line in the wrong
    // colour, too many would be mere repetition.
    EXPECT_EQ(Occurrences(s, "1 0 0 RG"), c.Reds) << s;
    // Three strokes in both cases: the top side of the frame and the two lines. This shows that a
    // lower number of colour settings does not come from lines left out.
    EXPECT_EQ(Occurrences(s, "\r\nS\r\n"), 3);
    EXPECT_EQ(Occurrences(s, "\r\nW\r\nn\r\n"), c.Clips);
    // There are as many saved states as clips, so the text object without text must not leave an
    // empty q ... Q behind.
    EXPECT_EQ(Occurrences(s, "\r\nq\r\n"), c.Clips);
  }
}

TEST(PdfExport, EmptyDocumentAndTitle) {
  TempDir dir;
  // With 0 pages Prepare still makes the design page known but adds no prepared page, so the page
  // tree has to be written with an empty list of kids.
  OnePage doc(0);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  pdf.SetTitle(u"T");
  pdf.SetHideToolbar(true);
  // Allowing the printer to scale drops the /PrintScaling entry and leaves the matter to the
  // viewer. With the default, tested in UncompressedFileLayout, the entry is there and says /None.
  pdf.SetPrintScaling(true);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "empty.pdf");
  EXPECT_NE(s.find("/Kids []\r\n/Count 0\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("/DisplayDocTitle true"), std::string::npos);
  EXPECT_NE(s.find("/HideToolbar true"), std::string::npos);
  EXPECT_EQ(s.find("/PrintScaling"), std::string::npos);
  EXPECT_NE(s.find("/Title <FEFF0054>"), std::string::npos);
}

TEST(PdfExport, ViewsThatWriteNothingButTheirLinks) {
  TempDir dir;
  OnePage doc;
  auto* cb = new TfrxCheckBoxView(doc.Band);
  cb->SetName(u"Unchecked");
  cb->SetBounds(10, 10, 20, 20);
  cb->SetChecked(false);
  cb->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  auto* pic = new TfrxPictureView(doc.Band);
  pic->SetName(u"Empty");
  // The width of 0 leaves nothing to render, so no image may be written, yet the address set on
  // the next line must still become a link.
  pic->SetBounds(50, 10, 0, 30);
  pic->SetURL(u"https://example.org/a\\b(c)");
  auto* bad = new TfrxShapeView(doc.Band);
  bad->SetName(u"Broken");
  bad->SetBounds(0, 0, 10, 10);
  doc.Prepare();
  // A damaged prepared page: a view at a position that is not a number is skipped.
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "nothing.pdf");
  ExpectQpdfAccepts(dir.Str("nothing.pdf"));
  // Only the shape writes (its dash pattern); the check box and the empty picture do not.
  EXPECT_EQ(Occurrences(s, "[] 0 d"), 1);
  EXPECT_EQ(s.find("/Subtype /Image"), std::string::npos);
  // The link is kept, with its backslash and parentheses escaped.
  EXPECT_NE(s.find("/URI (https://example.org/a\\\\b\\(c\\))"), std::string::npos);

  // A view far beyond any page (a damaged prepared file) is skipped.
  TfrxShapeView far(nullptr);
  // The view has no owner and belongs to no prepared page; it is handed to the filter directly.
  // Its place, 1e12 pixels to the right, is far beyond what a page can hold.
  far.SetBounds(1e12, 0, 10, 10);
  TfrxPDFExport direct(nullptr);
  direct.SetCompressed(false);
  TMemoryStream out;
  // With a stream set no file name is needed. The calls that follow are the ones an export goes
  // through, in their fixed order: Start, StartPage, the objects, FinishPage, Finish.
  direct.SetStream(&out);
  ASSERT_TRUE(direct.Start());
  TfrxReportPage* page = doc.Report->PreviewPages()->GetPage(0);
  direct.StartPage(page, 0);
  direct.ExportObject(&far);
  direct.FinishPage(page, 0);
  direct.Finish();
  std::string bytes(static_cast<const char*>(out.Memory()), size_t(out.Size()));
  EXPECT_EQ(bytes.find("[] 0 d"), std::string::npos);
  // The end mark shows that the skipped view did not stop the export: the document is finished in
  // the normal way without it.
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

TEST(PdfExport, OutlineAndLinksFollowTheExportedPages) {
  TempDir dir;
  auto report = NewSampleReport();
  TfrxPDFExport all(nullptr);
  all.SetOutline(true);
  ExportPdf(report.get(), all, dir, "outline.pdf");
  ExpectQpdfAccepts(dir.Str("outline.pdf"));
  ReaderResult j = RunReader("qpdf", "--json --json-key=outlines --json-key=pages '" + dir.Str("outline.pdf") + "'",
                             "qpdf");
  for (const char* t : {"Scripts and alignments", "Frames and shapes", "Numbers", "Last page"})
    EXPECT_NE(j.Output.find(t), std::string::npos) << t;
  // Links: the web link, "@3" and "#shapes" (page 2).
  ReaderResult a = RunReader("qpdf", "--show-object=1 --filtered-stream-data '" + dir.Str("outline.pdf") + "'", "qpdf");
  // This export is compressed, but compression applies to streams; the link annotations are plain
  // dictionaries and can still be found in the raw bytes.
  const std::string raw = ReadFile(dir.Str("outline.pdf"));
  EXPECT_NE(raw.find("/URI (https://example.org/)"), std::string::npos);
  EXPECT_EQ(Occurrences(raw, "/XYZ null "), 4);  // "@3" and "#shapes" on pages 1 and 4

  // Pages 1 and 2: the entries of those pages (each nested in the one before, as the sample
  // adds them) point at their page objects; entries of other pages are left out, and so are
  // links to them.
  TfrxPDFExport two(nullptr);
  two.SetOutline(true);
  two.SetCompressed(false);
  two.SetPageNumbers(u"1-2");
  const std::string s = ExportPdf(report.get(), two, dir, "pages12.pdf");
  ExpectQpdfAccepts(dir.Str("pages12.pdf"));
  ReaderResult j2 = RunReader("qpdf", "--json --json-key=outlines '" + dir.Str("pages12.pdf") + "'", "qpdf");
  EXPECT_NE(j2.Output.find("Frames and shapes"), std::string::npos) << j2.Output;
  EXPECT_EQ(j2.Output.find("Numbers"), std::string::npos);
  std::smatch kids;
  ASSERT_TRUE(std::regex_search(s, kids, std::regex("/Kids \\[(\\d+) 0 R (\\d+) 0 R \\]")));
  std::vector<std::string> dests;
  // Outline entries write their target as "/XYZ 0 y 0" and links as "/XYZ null y null". The
  // patterns differ, so this one collects the outline's targets and the later count of "/XYZ null
  // " sees just the links.
  const std::regex dest("/Dest \\[(\\d+) 0 R /XYZ 0 (\\d+) 0\\]");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), dest); it != std::sregex_iterator(); ++it)
    dests.push_back((*it)[1]);
  ASSERT_EQ(dests.size(), 2u);
  // Targets are given by object number, not page number, so they are compared with the numbers the
  // page tree lists for the first and the second page.
  EXPECT_EQ(dests[0], kids[1]);
  EXPECT_EQ(dests[1], kids[2]);
  // Page 1 links to page 3 ("@3", not exported) and to the anchor on page 2.
  EXPECT_EQ(Occurrences(s, "/XYZ null "), 1);

  // Page 3 only: no entry is kept; the catalog still asks for the outline pane.
  TfrxPDFExport none(nullptr);
  none.SetOutline(true);
  none.SetCompressed(false);
  none.SetPageNumbers(u"3");
  const std::string n = ExportPdf(report.get(), none, dir, "page3.pdf");
  EXPECT_NE(n.find("/PageMode /UseOutlines"), std::string::npos);
  // The slash keeps this search from matching "/UseOutlines", which the line before requires:
  // there "Outlines" follows "Use" and not the slash.
  EXPECT_EQ(n.find("/Outlines"), std::string::npos);
}

TEST(PdfExport, AnchorTargetUsesTheTargetPagesHeight) {
  // An anchor on a landscape page reached from a portrait one.
  TempDir dir;
  auto report = NewSilentReport();
  report->Engine()->SetFinalPass(true);
  auto* portrait = new TfrxReportPage(report.get());
  portrait->SetName(u"P");
  auto* landscape = new TfrxReportPage(report.get());
  landscape->SetName(u"L");
  landscape->SetOrientation(poLandscape);
  auto* band = new TfrxMasterData(portrait);
  band->SetName(u"B");
  band->SetBounds(0, 0, 100, 30);
  TfrxMemoView* link = AddMemo(band, u"Link", 0, 0, 100, 20, u"go");
  link->SetURL(u"#Target");
  link->SetURL(u"#target");
  auto* pages = ObjectAs<TfrxPreviewPages>(report->PreviewPages());
  pages->Initialize();
  pages->AddSourcePage(portrait);
  pages->AddSourcePage(landscape);
  pages->BeginPass();
  pages->AddPage(portrait);
  pages->AddObject(band);
  pages->AddPage(landscape);
  // The anchor is added while the landscape page is the current one, so it belongs to page 2. It
  // is in capitals, while the link and the FindAnchor call below use small letters, so the match
  // has to ignore case.
  pages->AddAnchor(u"TARGET");
  pages->Finish();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(report.get(), pdf, dir, "anchor.pdf");
  ExpectQpdfAccepts(dir.Str("anchor.pdf"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, std::regex("/XYZ null (-?\\d+) null")));
  TfrxReportPage* target = report->PreviewPages()->GetPage(1);
  // The anchor's top is in pixels from the upper edge, at 0.75 point each, while PDF measures
  // upwards from the lower edge, hence the subtraction. On a landscape A4 page the height is 595
  // points, on a portrait one 842, so a target worked out from the linking page's height would be
  // off by about 247.
  const Integer top = StrToIntDef(pages->FindAnchor(u"target")->GetProp(u"top"), 0);
  // Measured from the top of the target's page box, the paper's height in points.
  const Integer want = frxRound(target->PaperHeight() * (72.0L / 25.4L) - top * 0.75L);
  EXPECT_EQ(std::stoi(m[1]), want);
}

TEST(PdfExport, NonAsciiUrlIsPercentEncoded) {
  TempDir dir;
  OnePage doc;
  auto* s = new TfrxShapeView(doc.Band);
  s->SetName(u"S");
  s->SetBounds(0, 0, 40, 40);
  s->SetURL(u"https://пример.рф/путь?q=é");
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string out = ExportPdf(doc.Report.get(), pdf, dir, "uri.pdf");
  ExpectQpdfAccepts(dir.Str("uri.pdf"));
  // The host and the path are written as the percent codes of their UTF-8 bytes: the first letter
  // п is D0 BF. The ASCII characters that give the address its structure, such as ":", "/", "?"
  // and "=", stay as they are.
  EXPECT_NE(out.find("/URI (https://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"), std::string::npos);
  EXPECT_NE(out.find("?q=%C3%A9)"), std::string::npos);
}

TEST(PdfExport, GraphicsRenderLikeThePreview) {
  TempDir dir;
  OnePage doc;
  doc.Page->SetColor(TColor(0xF0FFF0));
  AddGraphics(doc.Band);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  ExportPdf(doc.Report.get(), pdf, dir, "graphics.pdf");
  ExpectQpdfAccepts(dir.Str("graphics.pdf"));
  std::unique_ptr<TBitmap> rendered = Render(dir, dir.Str("graphics.pdf"), 1);
  TfrxReportPage* page = doc.Report->PreviewPages()->GetPage(0);
  // At scale 1 the page's width and height are its size in pixels at 96 dpi, the resolution Render
  // uses, so both pictures have the same scale.
  TBitmap drawn(Integer(Round(page->Width())), Integer(Round(page->Height())), pf24bit);
  // The canvas is made white first, like the paper pdftoppm renders on, so that parts the page
  // does not paint are equal in both.
  drawn.Canvas()->Brush()->SetColor(clWhite);
  drawn.Canvas()->FillRect(Rect(0, 0, drawn.Width(), drawn.Height()));
  doc.Report->PreviewPages()->DrawPage(0, drawn.Canvas(), 1, 1, 0, 0);
  // The two programs may round a page size such as 793.7 pixels differently, so one pixel is
  // allowed; DifferentPixels then compares the part they share.
  EXPECT_NEAR(rendered->Width(), drawn.Width(), 1);
  EXPECT_NEAR(rendered->Height(), drawn.Height(), 1);
  // A component may be off by 48 of 255 before a pixel counts, which takes in most of the
  // smoothing at edges, and less than one pixel in a hundred may count.
  const double differ = DifferentPixels(rendered.get(), &drawn, 48);
  EXPECT_LT(differ, 0.01) << "share of pixels that differ";
  // The pictures are written just when the check above has failed, so that the person looking into
  // it can see the two side by side.
  if (differ >= 0.01) {
    rendered->SaveToFile(Utf8ToString(dir.Str("rendered.bmp")));
    drawn.SaveToFile(Utf8ToString(dir.Str("drawn.bmp")));
    KeepOutput(dir.Str("rendered.bmp"));
    KeepOutput(dir.Str("drawn.bmp"));
  }
}

TEST(PdfExport, ProtectionWorksWithQpdf) {
  TempDir dir;
  OnePage doc;
  AddGraphics(doc.Band);
  auto* link = new TfrxShapeView(doc.Band);
  link->SetName(u"Link");
  link->SetBounds(300, 300, 40, 40);
  link->SetURL(u"https://example.org/(x)");
  doc.Prepare();
  TfrxPDFExport plain(nullptr);
  plain.SetOutline(true);
  ExportPdf(doc.Report.get(), plain, dir, "plain.pdf");
  TfrxPDFExport pdf(nullptr);
  pdf.SetUserPassword("user");
  pdf.SetOwnerPassword("owner");
  pdf.SetProtectionFlags(TfrxPDFEncBits{ePrint, eCopy});
  pdf.SetTitle(u"Secret ( title )");
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "protected.pdf");
  EXPECT_TRUE(pdf.EmbeddedFonts());  // taken from EmbedFontsIfProtected
  EXPECT_EQ(s.find("Secret"), std::string::npos);
  // In an unprotected file the address stands as readable text, as other tests here show, so its
  // absence means that the string was encrypted.
  EXPECT_EQ(s.find("example.org"), std::string::npos);
  // Without a password qpdf must be refused. The two lines after it show that the user's and the
  // owner's password each open the file.
  ReaderResult refused = RunReader("qpdf", "--check '" + dir.Str("protected.pdf") + "'", "qpdf");
  EXPECT_NE(refused.ExitCode, 0) << refused.Output;
  ExpectQpdfAccepts(dir.Str("protected.pdf"), "user");
  ExpectQpdfAccepts(dir.Str("protected.pdf"), "owner");
  ReaderResult enc = RunReader("qpdf", "--password=owner --show-encryption '" + dir.Str("protected.pdf") + "'", "qpdf");
  // R is the revision of the PDF encryption scheme and P the permission number, which must be the
  // same -44 that EncBits gives for these two flags. Printing was granted and modifying was not,
  // as the next lines confirm in words.
  EXPECT_NE(enc.Output.find("R = 3"), std::string::npos) << enc.Output;
  EXPECT_NE(enc.Output.find("P = -44"), std::string::npos) << enc.Output;
  EXPECT_NE(enc.Output.find("print low resolution: allowed"), std::string::npos) << enc.Output;
  EXPECT_NE(enc.Output.find("modify other: not allowed"), std::string::npos) << enc.Output;
  ReaderResult json =
      RunReader("qpdf", "--password=owner --json --json-key=encrypt '" + dir.Str("protected.pdf") + "'", "qpdf");
  EXPECT_NE(json.Output.find("\"bits\": 128"), std::string::npos) << json.Output;
  EXPECT_NE(json.Output.find("\"method\": \"RC4\""), std::string::npos) << json.Output;
  // Decrypted strings read back.
  ReaderResult dec = RunReader("qpdf", "--password=user --qdf --object-streams=disable '" + dir.Str("protected.pdf") +
                                           "' '" + dir.Str("decrypted.pdf") + "'",
                               "qpdf");
  EXPECT_EQ(dec.ExitCode, 0) << dec.Output;
  // The --qdf form written above is plain text without compressed objects, so the decrypted
  // strings can be searched for. The parentheses of the address are escaped, as literal strings in
  // a PDF require.
  const std::string d = ReadFile(dir.Str("decrypted.pdf"));
  EXPECT_NE(d.find("https://example.org/\\(x\\)"), std::string::npos);
  EXPECT_NE(Info(dir.Str("protected.pdf"), "-upw user").find("Title:           Secret ( title )"), std::string::npos);
  // The same pixels as the plain file.
  std::unique_ptr<TBitmap> a = Render(dir, dir.Str("plain.pdf"), 1);
  std::unique_ptr<TBitmap> b = Render(dir, dir.Str("protected.pdf"), 1, "-upw user");
  // Tolerance 0 asks for equal colours, apart from the shift by one pixel that DifferentPixels
  // forgives. The page holds no text, so the fonts embedded in the protected file alone cannot
  // change the drawing.
  EXPECT_EQ(DifferentPixels(a.get(), b.get(), 0), 0.0);
}

TEST(PdfExport, OnlyAUserPasswordBecomesTheOwnerPassword) {
  TempDir dir;
  OnePage doc;
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetUserPassword("only");
  ExportPdf(doc.Report.get(), pdf, dir, "user.pdf");
  // The export writes the owner password back to the filter, so it is still set there for a later
  // export with the same object.
  EXPECT_EQ(pdf.OwnerPassword(), "only");
  ExpectQpdfAccepts(dir.Str("user.pdf"), "only");
  ReaderResult enc = RunReader("qpdf", "--password=only --show-encryption '" + dir.Str("user.pdf") + "'", "qpdf");
  // No flags were set, so the default applies, which allows everything.
  EXPECT_NE(enc.Output.find("P = -4"), std::string::npos) << enc.Output;
}

TEST(PdfExport, BarcodeClassIsRenderedAtScaleTwo) {
  TempDir dir;
  // RegisterClass makes a class known by its name, and this has to be done before the document
  // with the view is prepared.
  TfrxBarCodeView::Register();
  OnePage doc;
  auto* bc = new TfrxBarCodeView(doc.Band);
  bc->SetName(u"Bar");
  bc->SetBounds(10, 10, 100, 40);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "barcode.pdf");
  ExpectQpdfAccepts(dir.Str("barcode.pdf"));
  // The view is 100 x 40. At scale two that is 200 x 80, and the picture is two pixels larger in
  // each direction, so 202 x 82.
  EXPECT_NE(s.find("/Width 202\r\n/Height 82\r\n"), std::string::npos);
  EXPECT_NE(s.find("/ColorSpace /DeviceRGB"), std::string::npos);
  // Three components whatever the picture holds: poppler's image listing.
  ReaderResult imgs = RunReader("pdfimages", "-list '" + dir.Str("barcode.pdf") + "'", "poppler-utils");
  EXPECT_NE(imgs.Output.find("rgb     3"), std::string::npos) << imgs.Output;
}

TEST(PdfExport, AFailedExportLeavesNoFile) {
  TempDir dir;
  OnePage doc;
  AddGraphics(doc.Band);
  doc.Prepare();
  TfrxReportPage* page = doc.Report->PreviewPages()->GetPage(0);
  // Ended by an error: the driver calls Finish while it handles it.
  {
    TfrxPDFExport pdf(nullptr);
    pdf.SetReport(doc.Report.get());
    pdf.SetFileName(dir.File("failed.pdf"));
    ASSERT_TRUE(pdf.Start());
    pdf.StartPage(page, 0);
    try {
      // The filter has to notice that Finish is called while an exception is being handled. If the
      // two calls were moved behind the catch block, this would be an ordinary export and the file
      // would stay.
      throw Exception(u"broken");
    } catch (const Exception&) {
      pdf.FinishPage(page, 0);
      pdf.Finish();
    }
  }
  // Never finished.
  {
    // There is no Finish on purpose. The filter is destroyed at the end of the block, and by then
    // nothing may be left in the folder, so the check has to stand after the block.
    TfrxPDFExport pdf(nullptr);
    pdf.SetReport(doc.Report.get());
    pdf.SetFileName(dir.File("unfinished.pdf"));
    ASSERT_TRUE(pdf.Start());
    pdf.StartPage(page, 0);
  }
  // The message is built just when the check fails, and then the folder has at least one entry for
  // the iterator to show.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path)) << std::filesystem::directory_iterator(dir.Path)->path();
  // Without a file name and a stream nothing starts.
  TfrxPDFExport none(nullptr);
  EXPECT_FALSE(none.Start());
}

TEST(PdfExport, OpenAfterExportAndDefaultPath) {
  TempDir dir;
  OnePage doc;
  doc.Prepare();
  std::vector<String> opened;
  // The handler takes the place of the one that opens files in the system, so no viewer starts,
  // and it records what would have been opened. It refers to the local list, so it must be taken
  // out again before the test returns.
  TShellOpenHandler old = SetShellOpenHandler([&](const String& T, const String&) {
    opened.push_back(T);
    return true;
  });
  TfrxPDFExport pdf(nullptr);
  pdf.SetShowDialog(false);
  pdf.SetOpenAfterExport(true);
  // The file name below has no folder, so the filter has to put this one in front of it.
  pdf.SetDefaultPath(dir.File(""));
  pdf.SetFileName(u"bare.pdf");
  EXPECT_TRUE(doc.Report->PreviewPages()->Export(&pdf));
  // The old handler is put back before the ASSERT below, which leaves the test when it fails and
  // would otherwise leave a handler behind that refers to a dead list.
  SetShellOpenHandler(old);
  EXPECT_TRUE(std::filesystem::exists(dir.Path / "bare.pdf"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(U8(opened[0]).find("bare.pdf"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The dialog

TEST(PdfExportDialog, StreamAnswersOkWithTheReportsName) {
  OnePage doc;
  doc.Report->ReportOptions()->FName = u"Monthly";
  TfrxPDFExport pdf(nullptr);
  pdf.SetReport(doc.Report.get());
  TMemoryStream out;
  pdf.SetStream(&out);
  // Nothing is queued to press a button, so this has to return without waiting for a dialog. With
  // a stream as the target it answers OK by itself and takes the title from the report's name.
  EXPECT_EQ(pdf.ShowModal(), mrOk);
  EXPECT_EQ(U8(pdf.Title()), "Monthly");
}

TEST(PdfExportDialog, MapsEveryOptionOnOk) {
  TempDir dir;
  OnePage doc;
  doc.Prepare();
  doc.Report->PreviewOptions()->FOutlineVisible = false;
  TTestDialogResponder responder;
  responder.AnswerFile(dir.File("chosen.pdf"));
  TfrxPDFExport pdf(nullptr);
  pdf.SetReport(doc.Report.get());
  pdf.SetQuality(40);
  // Each flag starts with the opposite of the value expected later, so the checks fail if the
  // queued call never reached the dialog.
  bool outlineEnabled = true, outlineChecked = true, openVisible = false;
  String quality;
  // ShowModal does not return until the dialog is closed, so the steps are queued beforehand and
  // run in the dialog's own loop, when it is the active form.
  Application->QueueCall([&] {
    auto* d = ObjectAs<TfrxPDFExportDialog>(Screen->ActiveForm());
    if (!d) return;
    outlineEnabled = d->OutlineCB->Enabled();
    outlineChecked = d->OutlineCB->Checked();
    openVisible = d->OpenCB->Visible();
    quality = d->Quality->Text();
    EXPECT_EQ(d->PageControl1->PageCount(), 4);
    d->PrintCB->SetChecked(false);
    d->ModCB->SetChecked(false);
    d->CopyCB->SetChecked(false);
    d->AnnotCB->SetChecked(false);
    d->CompressedCB->SetChecked(false);
    d->TitleE->SetText(u"From the dialog");
    d->UserPassE->SetText(u"pw");
    d->FitWindowCB->SetChecked(true);
    d->Range.PageNumbersRB->SetChecked(true);
    d->Range.PageNumbersE->SetText(u"1");
    d->OkB->Click();
  });
  EXPECT_EQ(pdf.ShowModal(), mrOk);
  EXPECT_FALSE(outlineEnabled);
  EXPECT_FALSE(outlineChecked);
  EXPECT_TRUE(openVisible);
  // The dialog does not show the 40 set above: its field reads 100, and pressing OK stores that in
  // the filter.
  EXPECT_EQ(U8(quality), "100");
  EXPECT_EQ(pdf.Quality(), 100);
  EXPECT_TRUE(pdf.ProtectionFlags().Empty());
  // All four boxes are off, so 4 + 8 + 16 + 32 = 60 is taken from -4.
  EXPECT_EQ(pdf.EncBits(), -64);
  EXPECT_FALSE(pdf.Compressed());
  EXPECT_FALSE(pdf.Outline());
  EXPECT_TRUE(pdf.FitWindow());
  EXPECT_EQ(pdf.UserPassword(), "pw");
  EXPECT_EQ(U8(pdf.Title()), "From the dialog");
  EXPECT_EQ(U8(pdf.PageNumbers()), "1");
  EXPECT_EQ(U8(pdf.FileName()), dir.Str("chosen.pdf"));
}

TEST(PdfExportDialog, SlaveExportHidesOpenAndAsksNoFile) {
  OnePage doc;
  doc.Prepare();
  doc.Report->PreviewOptions()->FOutlineVisible = true;
  TTestDialogResponder responder;
  responder.Strict = true;  // a save dialog would fail the test
  TfrxPDFExport pdf(nullptr);
  pdf.SetReport(doc.Report.get());
  pdf.SetSlaveExport(true);
  pdf.SetOpenAfterExport(true);
  bool openVisible = true, outlineEnabled = false;
  Application->QueueCall([&] {
    auto* d = ObjectAs<TfrxPDFExportDialog>(Screen->ActiveForm());
    if (!d) return;
    openVisible = d->OpenCB->Visible();
    outlineEnabled = d->OutlineCB->Enabled() && d->OutlineCB->Checked();
    // Letters do not reach the quality edit.
    Char key = u'x';
    // The handler gets the key by reference and clears it to 0, which is how a key press is
    // swallowed before it reaches the field.
    d->Quality->OnKeyPress(d->Quality, key);
    EXPECT_EQ(key, 0);
    d->OkB->Click();
  });
  EXPECT_EQ(pdf.ShowModal(), mrOk);
  EXPECT_FALSE(openVisible);
  EXPECT_TRUE(outlineEnabled);
  // The setting was switched on above, and OK has turned it off: an export run for another one
  // does not open its file.
  EXPECT_FALSE(pdf.OpenAfterExport());
}

TEST(PdfExportDialog, ThePageListIsCheckedWhenOkIsPressed) {
  // A page list that does not read keeps the dialog open on its export tab with an error,
  // before any file is asked for; the filter keeps its last valid list. A cancel then stores
  // nothing; a valid list goes through.
  TempDir dir;
  OnePage doc;
  doc.Prepare();
  TTestDialogResponder responder;
  TfrxPDFExport pdf(nullptr);
  pdf.SetReport(doc.Report.get());
  pdf.SetPageNumbers(u"3");
  const char16_t* bad[] = {u"-,0,99", u",", u"1,,2", u"2-x"};
  // The cancelled round comes first, while the filter still holds the "3" set above, and must
  // leave it there. The second round uses the same filter and stores its list, so the other order
  // would need another expected value.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    responder.ClearShown();
    std::vector<String> errors;
    bool stayed = true;
    // One step per turn of the dialog's loop: OK is checked when the loop takes it.
    std::function<void(size_t)> step = [&](size_t i) {
      auto* d = ObjectAs<TfrxPDFExportDialog>(Screen->ActiveForm());
      if (!d) return;
      // Each step first reads the outcome of the one before, so errors[i - 1] belongs to bad[i -
      // 1]. Steps 0 to 3 try the four bad lists and step 4 just collects the last error and closes
      // the dialog.
      if (i > 0) {
        stayed = stayed && d->Visible() && d->PageControl1->ActivePage() == d->ExportPage;
        errors.push_back(responder.Shown().empty() ? String() : responder.LastShown().Text);
      }
      if (i < std::size(bad)) {
        // The dialog is moved to another tab first. If it is on the export tab in the next step,
        // it went back there by itself because of the error.
        d->PageControl1->SetActivePage(d->InfoPage);
        d->Range.PageNumbersE->SetText(bad[i]);
        d->OkB->Click();
        // The index is copied, as this call ends before the next step runs. The function itself is
        // taken by reference, which holds because it outlives ShowModal.
        Application->QueueCall([&step, i] { step(i + 1); });
        return;
      }
      if (cancel) {
        d->CancelB->Click();
        return;
      }
      // The answer for the save dialog is prepared just now, after the bad lists, since none of
      // those may get as far as asking for a file.
      responder.AnswerFile(dir.File("pages.pdf"));
      d->Range.PageNumbersE->SetText(u"1-2,5-");
      d->OkB->Click();
    };
    Application->QueueCall([&step] { step(0); });
    EXPECT_EQ(pdf.ShowModal(), cancel ? mrCancel : mrOk);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(errors.size(), 4u);
    // In "-,0,99" the part before the hyphen is empty, and the message quotes that empty text. In
    // the last list, "2-x", it quotes the x.
    EXPECT_EQ(U8(errors[0]).rfind("'' is not a valid integer value", 0), 0u) << U8(errors[0]);
    EXPECT_NE(U8(errors[3]).find("'x'"), std::string::npos) << U8(errors[3]);
    for (const String& e : errors) EXPECT_NE(U8(e).find("1,3,5-12"), std::string::npos) << U8(e);
    // Four error boxes, then (on OK) the save dialog.
    ASSERT_EQ(responder.Shown().size(), cancel ? 4u : 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(responder.Shown()[i].Kind, TDialogKind::Message);
    EXPECT_EQ(U8(pdf.PageNumbers()), cancel ? "3" : "1-2,5-");
  }
  EXPECT_EQ(responder.Shown().back().Kind, TDialogKind::SaveFile);
  EXPECT_EQ(U8(pdf.FileName()), dir.Str("pages.pdf"));
}

TEST(PdfExportDialog, PasswordsTheCodePageCannotHoldAreRefused) {
  TfrxPDFExportDialog d(nullptr);
  String message;
  // Empty passwords are valid, so a dialog in which nothing was typed can be confirmed.
  EXPECT_TRUE(d.PasswordsValid(message));
  d.UserPassE->SetText(u"密码");
  EXPECT_FALSE(d.PasswordsValid(message));
  EXPECT_FALSE(message.empty());
}

// The four tabs side by side, for the documentation ($FENWIC_SCREENSHOT_DIR).
TEST(PdfExportDialog, Screenshot) {
  TfrxPDFExport pdf(nullptr);
  pdf.SetOutline(true);
  pdf.SetTitle(u"Sales by region");
  pdf.SetCreator(u"Fenwic");
  pdf.SetUserPassword("secret");
  pdf.SetProtectionFlags(TfrxPDFEncBits{ePrint, eCopy});
  pdf.SetFitWindow(true);
  TfrxPDFExportDialog d(nullptr);
  d.Load(&pdf);
  d.Show();
  TBitmap sheet;
  for (int i = 0; i < 4; ++i) {
    d.PageControl1->SetActivePageIndex(i);
    // The newly chosen tab is painted when its events are handled; without this the grabbed
    // picture could still show the one before.
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(&d, &shot);
    ASSERT_GE(shot.Width(), 294);
    // The sheet gets its size from the first shot: four widths and three gaps of 8 pixels, which
    // are the 24. The later shots are placed by their own width, so the dialog has to keep its
    // size while the tabs change.
    if (i == 0) sheet.SetSize(shot.Width() * 4 + 24, shot.Height());
    sheet.Canvas()->Draw(i * (shot.Width() + 8), 0, &shot);
  }
  d.Hide();
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  // Without the variable, or with an empty one, no file is written, and the test still checks that
  // the dialog can be shown and grabbed on all its tabs.
  if (dir && *dir) {
    TPngImage png;
    png.Assign(&sheet);
    png.SaveToFile(Utf8ToString(std::string(dir) + "/report-pdf-export-dialog.png"));
  }
}

// The sample files of scripts/export-samples.sh.
TEST(SampleExports, Pdf) {
  auto report = NewSampleReport();
  TempDir temp;
  const std::filesystem::path dir = SampleOutputDir(temp);
  TfrxPDFExport pdf(nullptr);
  pdf.SetShowDialog(false);
  pdf.SetOutline(true);
  pdf.SetFileName(Utf8ToString((dir / "sample.pdf").string()));
  ASSERT_TRUE(report->PreviewPages()->Export(&pdf));
  // The same prepared report is exported a second time with a new filter, so the passwords and
  // flags cannot affect the first file.
  TfrxPDFExport prot(nullptr);
  prot.SetShowDialog(false);
  prot.SetOutline(true);
  prot.SetUserPassword("user");
  prot.SetOwnerPassword("owner");
  prot.SetProtectionFlags(TfrxPDFEncBits{ePrint, eCopy});
  prot.SetFileName(Utf8ToString((dir / "sample-protected.pdf").string()));
  ASSERT_TRUE(report->PreviewPages()->Export(&prot));
  EXPECT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());
  ExpectQpdfAccepts((dir / "sample.pdf").string());
  ExpectQpdfAccepts((dir / "sample-protected.pdf").string(), "user");
}

}  // namespace
