// The export matrix taking views: lines, shadows, rectangles, rich text, text options,
// pictures, styles, pages, anchors, the page background, extents, queries and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportMatrix.h"
#include "tests/report/export/test_frxExportMatrix_fixture.h"

using namespace matrixtest;

namespace {

// A rich-text object as the exports know it by its class name: its component text is plain
// text while PlainText is set, else the rich source.
class TfrxRichView : public TfrxView {
  FENWIC_CLASS(TfrxRichView, TfrxView)
 public:
  explicit TfrxRichView(TComponent* AOwner) : TfrxView(AOwner) {}
  // The answer depends on PlainText at the moment of the call, so the text that ends up in the
  // matrix shows whether the flag was set while it was read.
  String GetComponentText() override {
    ++Calls;
    return PlainText() ? Plain : u"{\\rtf1 " + Plain + u"}";
  }
  String Plain;
  Integer Calls = 0;
};
FENWIC_IMPLEMENT_CLASS(TfrxRichView, TfrxView)

// A gradient-filled box, which the matrix treats as a rectangle.
class TfrxGradientView : public TfrxView {
  FENWIC_CLASS(TfrxGradientView, TfrxView)
 public:
  explicit TfrxGradientView(TComponent* AOwner) : TfrxView(AOwner) {}
};
FENWIC_IMPLEMENT_CLASS(TfrxGradientView, TfrxView)

// A text object whose position a damaged file left without a number.
class TPoisonedMemo : public TfrxMemoView {
 public:
  explicit TPoisonedMemo(TComponent* AOwner) : TfrxMemoView(AOwner) {}
  // Writes the field directly. It has to run after SetBounds, which would put a number back.
  void Poison() { FLeft = std::nan(""); }
};

// Switches the process's ANSI code page for one block. Saved is initialized before the
// constructor's body runs, so it holds the old page, and the destructor restores it even when an
// ASSERT leaves the test early.
struct TAcpScope {
  Word Saved = GetACP();
  explicit TAcpScope(Word Cp) { SetACP(Cp); }
  ~TAcpScope() { SetACP(Saved); }
};

// Ids are the objects' places in the order they were added, from 0. An object split into several
// takes several ids in a row.
TfrxRect BoundsOf(TfrxIEMatrix& M, Integer Id) { return M.GetObjectBounds(M.GetObjectById(Id)); }

// Takes a size, while the matrix keeps edges, so width and height are compared as Right - Left and
// Bottom - Top.
void ExpectBounds(TfrxIEMatrix& M, Integer Id, Extended L, Extended T, Extended W, Extended H) {
  TfrxRect r = BoundsOf(M, Id);
  EXPECT_DOUBLE_EQ(double(r.Left), double(L)) << "object " << Id;
  EXPECT_DOUBLE_EQ(double(r.Top), double(T)) << "object " << Id;
  EXPECT_DOUBLE_EQ(double(r.Right - r.Left), double(W)) << "object " << Id;
  EXPECT_DOUBLE_EQ(double(r.Bottom - r.Top), double(H)) << "object " << Id;
}

}  // namespace

TEST(ExportMatrixTables, BitCountTable) {
  // Checked while compiling, so the table must be a constant expression. 0x81 is 1000 0001 in
  // binary and has two bits set.
  static_assert(frxBitCountTable[0] == 0 && frxBitCountTable[255] == 8 && frxBitCountTable[0x81] == 2);
  for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(frxBitCountTable[b], __builtin_popcount(b)) << b;
}

TEST(ExportMatrixTables, CreateSetsTheDefaults) {
  // The path names a folder that does not exist; creating a matrix must not depend on it.
  TfrxIEMatrix m(true, u"/nonexistent");
  EXPECT_TRUE(m.ShowProgress());
  EXPECT_EQ(m.Inaccuracy(), 0);
  EXPECT_EQ(m.MaxCellHeight(), 0);
  EXPECT_FALSE(m.RotatedAsImage());
  EXPECT_TRUE(m.PlainRich());
  EXPECT_FALSE(m.RichText() || m.AreaFill() || m.CropAreaFill() || m.FramesOptimization() || m.BackgroundImage() ||
               m.Background() || m.WrapText() || m.EMFPictures() || m.DotMatrix() || m.DeleteHTMLTags());
  EXPECT_TRUE(m.Printable() && m.Images() && m.EmptyLines() && m.BrushAsBitmap());
  EXPECT_EQ(m.Report(), nullptr);
  // MinLeft and MinTop start high so that the first object's position replaces them. Left() still
  // answers 0 while the matrix is empty, as the extents test shows.
  EXPECT_EQ(m.MinLeft(), 100000);
  EXPECT_EQ(m.MinTop(), 100000);
  EXPECT_EQ(m.MaxWidth(), 0);
  EXPECT_EQ(m.ObjectsCount() + m.StylesCount() + m.PagesCount(), 0);
  TfrxIEMStyle s;
  EXPECT_EQ(s.DisplayFormat()->Kind(), fkText);
  EXPECT_TRUE(s.DisplayFormat()->FormatStr().empty());
  TfrxIEMObject o;
  EXPECT_TRUE(o.IsText());
  EXPECT_FALSE(o.IsRichText() || o.IsDialogObject() || o.HTMLTags());
  EXPECT_NE(o.Metafile(), nullptr);
  EXPECT_TRUE(o.Metafile()->Empty());
}

TEST(ExportMatrixTables, ObjectLinesAreKeptExactlyAndMoveWhole) {
  TfrxWideStrings lines;
  lines.Add(u"first");
  lines.Add(String());
  // Return and feed inside a line are part of its text and must not split it in two.
  lines.Add(u"with\rreturn and\nfeed");
  lines.Add(String(70000, u'x'));  // longer than 65535
  TfrxIEMObject a, b;
  EXPECT_FALSE(a.HasMemoLines());
  a.SetMemo(&lines);
  EXPECT_TRUE(a.HasMemoLines());
  ASSERT_EQ(a.Memo()->Count(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_TRUE(a.Memo()->Strings(i) == lines.Strings(i)) << i;
  // A list handed out stays the one that is changed.
  TfrxWideStrings* list = a.Memo();
  TfrxWideStrings one;
  one.Add(u"one");
  a.SetMemo(&one);
  // SetMemo must refill the list that Memo() gave out and not swap it for a new one, or pointers
  // held by callers would go stale.
  EXPECT_EQ(a.Memo(), list);
  EXPECT_EQ(list->Text(), u"one\r\n");
  // A move empties the source: the lines are then in b, and a reports none.
  a.MoveMemoTo(&b);
  EXPECT_EQ(b.Memo()->Text(), u"one\r\n");
  EXPECT_FALSE(a.HasMemoLines());
  // Lines that were never listed move as they are.
  TfrxIEMObject c, d;
  c.SetMemo(&lines);
  d.SetMemo(&one);
  // d already holds one line. Moving replaces it, so the count is 4 and not 5.
  c.MoveMemoTo(&d);
  EXPECT_EQ(d.Memo()->Count(), 4);
  EXPECT_EQ(c.Memo()->Count(), 0);
  // Null is accepted and means no lines.
  c.SetMemo(nullptr);
  EXPECT_FALSE(c.HasMemoLines());
}

// ---------------------------------------------------------------------------------------
// Lines, shadows, rectangles

TEST_F(MatrixFixture, ZeroSizedLinesBecomeOneUnitCellsWithOneFrameSide) {
  // The first four numbers are the line as drawn, the next four the cell expected for it. A
  // negative size is turned round: a line from 110 with width -100 becomes a cell from 10 with
  // width 100.
  struct {
    Extended L, T, W, H;
    Extended EL, ET, EW, EH;
    TfrxFrameTypes Sides;
  } cases[] = {
      {10, 20, 100, 0, 10, 20, 100, 1, {ftTop}},   // horizontal
      {10, 20, 0, 80, 10, 20, 1, 80, {ftLeft}},    // vertical
      {110, 20, -100, 0, 10, 20, 100, 1, {ftTop}}, // drawn right to left
      {10, 100, 0, -80, 10, 20, 1, 80, {ftLeft}},  // drawn bottom to top
      {10, 20, 0, 0, 10, 20, 1, 1, {ftLeft}},      // a point: width 0 wins
  };
  for (auto& c : cases) {
    // Each case gets a matrix of its own, so its line is always object 0.
    TfrxIEMatrix m;
    auto* line = Make<TfrxLineView>(c.L, c.T, c.W, c.H);
    line->Frame()->SetWidth(2);
    line->Frame()->SetColor(clRed);
    m.AddObject(line);
    ASSERT_EQ(m.ObjectsCount(), 1);
    ExpectBounds(m, 0, c.EL, c.ET, c.EW, c.EH);
    TfrxIEMObject* o = m.GetObjectById(0);
    EXPECT_TRUE(o->IsText());
    EXPECT_EQ(o->Image(), nullptr);
    ASSERT_NE(o->Style(), nullptr);
    // The cell shows the line as a single frame side, with the line's own width and colour.
    EXPECT_TRUE(o->Style()->FrameTyp == c.Sides);
    EXPECT_EQ(o->Style()->FrameWidth, 2);
    EXPECT_EQ(o->Style()->FrameColor, clRed);
    EXPECT_EQ(o->Style()->Font->Name(), u"Arial");
    // The cell has no text, but its style still carries a font, Arial at size 1.
    EXPECT_EQ(o->Style()->Font->Size(), 1);
  }
}

TEST_F(MatrixFixture, ADropShadowGivesTheMemoSmallerAndTwoStrips) {
  TfrxIEMatrix m;
  auto* memo = Memo(10, 20, 100, 50, u"Total");
  memo->Frame()->SetDropShadow(true);
  memo->Frame()->SetShadowWidth(4);
  memo->Frame()->SetShadowColor(clGray);
  m.AddObject(memo);
  ASSERT_EQ(m.ObjectsCount(), 3);
  // The shadow's width comes off the memo's cell on both axes: 100 - 4 = 96 and 50 - 4 = 46.
  ExpectBounds(m, 0, 10, 20, 96, 46);
  EXPECT_EQ(m.GetObjectById(0)->Memo()->Text(), u"Total\r\n");
  // Starts where the smaller memo ends, 10 + 96 = 106, and runs from 24 down to 70, the bottom of
  // the full box.
  ExpectBounds(m, 1, 106, 24, 4, 46);  // right strip, 4 below the top
  // Starts at 20 + 46 = 66 and runs from 14 to 110, so it meets the right strip in the corner.
  ExpectBounds(m, 2, 14, 66, 96, 4);   // bottom strip, 4 right of the left edge
  for (Integer i : {1, 2}) {
    TfrxIEMObject* s = m.GetObjectById(i);
    EXPECT_EQ(s->Name(), u"Shadow");
    EXPECT_EQ(s->Memo()->Count(), 0);
    // The strips are plain filled cells: the shadow's colour is their background, and they have
    // neither frame nor text.
    EXPECT_EQ(s->Style()->Color, clGray);
    EXPECT_TRUE(s->Style()->FrameTyp.Empty());
    EXPECT_EQ(s->Style()->Font->Size(), 1);
  }
  // The memo is as it was.
  EXPECT_EQ(memo->Width(), 100);
  EXPECT_EQ(memo->Height(), 50);
  EXPECT_TRUE(memo->Frame()->DropShadow());
}

TEST_F(MatrixFixture, RectanglesBecomeFourLinesOrOneFilledCell) {
  // Both classes go through the same checks, first without a fill and then with one.
  for (TfrxView* box : std::initializer_list<TfrxView*>{Make<TfrxShapeView>(10, 20, 100, 50),
                                                       Make<TfrxGradientView>(10, 20, 100, 50)}) {
    box->Frame()->SetColor(clBlue);
    box->Frame()->SetWidth(3);
    {
      // A box without a fill colour becomes four separate lines and leaves the space inside free
      // for other objects.
      TfrxIEMatrix m;
      m.AddObject(box);
      ASSERT_EQ(m.ObjectsCount(), 4) << U8(box->ClassName());
      ExpectBounds(m, 0, 10, 20, 100, 1);   // top
      ExpectBounds(m, 1, 10, 20, 1, 50);    // left
      // The bottom line lies at 20 + 50 = 70 and the right one at 10 + 100 = 110, just past the
      // box's own area.
      ExpectBounds(m, 2, 10, 70, 100, 1);   // bottom
      ExpectBounds(m, 3, 110, 20, 1, 50);   // right
      EXPECT_TRUE(m.GetObjectById(0)->Style()->FrameTyp == TfrxFrameTypes{ftTop});
      EXPECT_TRUE(m.GetObjectById(1)->Style()->FrameTyp == TfrxFrameTypes{ftLeft});
      EXPECT_EQ(m.GetObjectById(3)->Style()->FrameColor, clBlue);
      EXPECT_EQ(m.GetObjectById(3)->Style()->FrameWidth, 3);
      // The box's own style was listed before it was replaced: its own, ftTop, ftLeft.
      EXPECT_EQ(m.StylesCount(), 3);
      EXPECT_EQ(m.GetObjectById(0)->Name(), u"Line");
    }
    // With a fill colour the box has to cover its area, so it becomes one cell with all four frame
    // sides.
    box->SetColor(clYellow);
    {
      TfrxIEMatrix m;
      m.AddObject(box);
      ASSERT_EQ(m.ObjectsCount(), 1);
      ExpectBounds(m, 0, 10, 20, 100, 50);
      TfrxIEMObject* o = m.GetObjectById(0);
      EXPECT_EQ(o->Name(), u"Rect");
      EXPECT_TRUE(o->IsText());
      EXPECT_EQ(o->Memo()->Count(), 0);
      EXPECT_TRUE(o->Style()->FrameTyp == (TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}));
      EXPECT_EQ(o->Style()->Color, clYellow);
      EXPECT_EQ(o->Style()->Font->Size(), 1);
      // Again the box's own style was listed first, then the one that the cell uses.
      EXPECT_EQ(m.StylesCount(), 2);
    }
  }
  // Other shapes are pictures.
  TfrxIEMatrix m;
  auto* ellipse = Make<TfrxShapeView>(10, 20, 100, 50);
  // Only a rectangle can be put together from frame sides; an ellipse has to be drawn.
  ellipse->SetShape(skEllipse);
  m.AddObject(ellipse);
  ASSERT_EQ(m.ObjectsCount(), 1);
  EXPECT_FALSE(m.GetObjectById(0)->IsText());
  EXPECT_NE(m.GetObjectById(0)->Image(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Styles

TEST_F(MatrixFixture, StylesAreSharedByTheFieldsThatShow) {
  // Shared tells whether a memo changed in this one way still gets the style of an unchanged memo.
  // The thousand separator and the text take no part in the comparison.
  struct {
    const char* What;
    std::function<void(TfrxCustomMemoView*)> Change;
    bool Shared;
  } cases[] = {
      {"thousand separator", [](TfrxCustomMemoView* v) { v->DisplayFormat()->SetThousandSeparator(u"'"); }, true},
      {"font charset", [](TfrxCustomMemoView* v) { v->Font()->SetCharset(RUSSIAN_CHARSET); }, false},
      {"char spacing", [](TfrxCustomMemoView* v) { v->SetCharSpacing(1); }, false},
      {"decimal separator", [](TfrxCustomMemoView* v) { v->DisplayFormat()->SetDecimalSeparator(u","); }, false},
      {"format kind", [](TfrxCustomMemoView* v) { v->DisplayFormat()->SetKind(fkNumeric); }, false},
      {"halign", [](TfrxCustomMemoView* v) { v->SetHAlign(haRight); }, false},
      {"font style", [](TfrxCustomMemoView* v) { v->Font()->SetStyle(TFontStyles{fsBold}); }, false},
      {"frame width", [](TfrxCustomMemoView* v) { v->Frame()->SetWidth(2); }, false},
      {"gap x", [](TfrxCustomMemoView* v) { v->SetGapX(5); }, false},
      {"word wrap", [](TfrxCustomMemoView* v) { v->SetWordWrap(false); }, false},
      {"text", [](TfrxCustomMemoView* v) { v->SetText(u"other"); }, true},
  };
  for (auto& c : cases) {
    TfrxIEMatrix m;
    m.AddObject(Memo(0, 0, 50, 20, u"a"));
    auto* b = Memo(60, 0, 50, 20, u"a");
    // The change comes before AddObject because the style is taken at that moment.
    c.Change(b);
    m.AddObject(b);
    EXPECT_EQ(m.StylesCount(), c.Shared ? 1 : 2) << c.What;
    // A shared style leaves the second object at index 0; a new one is appended as index 1.
    EXPECT_EQ(m.GetObjectById(1)->StyleIndex(), c.Shared ? 0 : 1) << c.What;
    EXPECT_EQ(m.GetObjectById(1)->Style(), m.GetStyleById(m.GetObjectById(1)->StyleIndex()));
  }
}

TEST_F(MatrixFixture, TextStylesTakeTheActiveHighlightAndTheDotMatrixSize) {
  auto* a = Memo(0, 0, 50, 20, u"a");
  a->SetColor(clAqua);
  // While the highlight is active, its colour and font replace the memo's own in the style.
  a->Highlight()->SetActive(true);
  a->Highlight()->SetColor(clRed);
  a->Highlight()->Font()->SetColor(clWhite);
  a->Highlight()->Font()->SetSize(14);
  TfrxIEMatrix m;
  m.AddObject(a);
  TfrxIEMStyle* s = m.GetObjectById(0)->Style();
  EXPECT_EQ(s->Color, clRed);
  EXPECT_EQ(s->Font->Color(), clWhite);
  EXPECT_EQ(s->Font->Size(), 14);
  a->Highlight()->SetActive(false);
  // The option works on objects added from now on. The same memo, added again, gets its own colour
  // back and the dot-matrix font size of 9.
  m.SetDotMatrix(true);
  m.AddObject(a);
  s = m.GetObjectById(1)->Style();
  EXPECT_EQ(s->Color, clAqua);
  EXPECT_EQ(s->Font->Size(), 9);
}

TEST_F(MatrixFixture, FontCharsetFollowsTheSystemCodePageAndIsCachedPerName) {
  TfrxIEMatrix m;
  TFont f;
  f.SetName(u"Arial");
  {
    TAcpScope cp(1251);
    // The default charset of a font is resolved through the system code page: 1251 gives the
    // Russian one.
    EXPECT_EQ(m.GetFontCharset(&f), RUSSIAN_CHARSET);
  }
  {
    TAcpScope cp(1252);
    // The page is now 1252, but the answer for Arial was kept from the first call. Only a name not
    // asked for before sees the new page.
    EXPECT_EQ(m.GetFontCharset(&f), RUSSIAN_CHARSET);  // cached
    f.SetName(u"Courier New");
    EXPECT_EQ(m.GetFontCharset(&f), ANSI_CHARSET);
    // Clear also drops the remembered charsets, so Arial is looked up afresh.
    m.Clear();
    f.SetName(u"Arial");
    EXPECT_EQ(m.GetFontCharset(&f), ANSI_CHARSET);
  }
  // A memo's default charset is replaced by the face's; others stay.
  TAcpScope cp(1251);
  TfrxIEMatrix n;
  auto* d = Memo(0, 0, 10, 10, u"x");
  auto* e = Memo(20, 0, 10, 10, u"x");
  // A charset chosen explicitly is kept even though the code page points to another one.
  e->Font()->SetCharset(GREEK_CHARSET);
  n.AddObject(d);
  n.AddObject(e);
  EXPECT_EQ(n.GetObjectById(0)->Style()->Charset, RUSSIAN_CHARSET);
  EXPECT_EQ(n.GetObjectById(1)->Style()->Charset, GREEK_CHARSET);
}

// ---------------------------------------------------------------------------------------
// Text and rich text

TEST_F(MatrixFixture, TextObjectsTakeLinesTagsDirectionAndLaidOutText) {
  auto* a = Memo(0, 0, 40, 60, u"<b>one</b> two three four");
  a->SetAllowHTMLTags(true);
  a->SetRTLReading(true);
  {
    TfrxIEMatrix m;
    m.AddObject(a);
    TfrxIEMObject* o = m.GetObjectById(0);
    // By default the text is taken as written, tags included, and a flag tells the export to
    // interpret them.
    EXPECT_EQ(o->Memo()->Text(), u"<b>one</b> two three four\r\n");
    EXPECT_TRUE(o->HTMLTags());
    EXPECT_TRUE(o->RTL());
    EXPECT_TRUE(o->IsText());
    EXPECT_FALSE(o->IsRichText());
  }
  {
    TfrxIEMatrix m;
    // Removing the tags takes the text as laid out in the 40-unit width, so it arrives as several
    // lines and the tag flag is off.
    m.SetDeleteHTMLTags(true);
    m.AddObject(a);
    TfrxIEMObject* o = m.GetObjectById(0);
    EXPECT_EQ(o->Memo()->Text().find(u"<b>"), String::npos);
    EXPECT_GT(o->Memo()->Count(), 1) << "wrapped at the object's width";
    EXPECT_FALSE(o->HTMLTags());
  }
  {
    TfrxIEMatrix m;
    // Wrapping alone uses the memo's own line breaking but keeps the tags, so the flag stays on.
    m.SetWrapText(true);
    m.AddObject(a);
    EXPECT_EQ(m.GetObjectById(0)->Memo()->Text(), a->WrapText(true));
    EXPECT_TRUE(m.GetObjectById(0)->HTMLTags());
  }
}

TEST_F(MatrixFixture, DosTextIsConvertedFromTheOemCodePage) {
  TAcpScope cp(1251);
  auto* a = Memo(0, 0, 40, 20, u"Привет \u2030");  // the per-mille sign is not in cp866
  // The OEM charset marks DOS text, which goes through the OEM page, 866 for ANSI page 1251. The
  // Cyrillic letters survive the trip; the per-mille sign becomes a question mark.
  a->Font()->SetCharset(OEM_CHARSET);
  // The same text without the OEM charset is the control: it passes unchanged.
  auto* b = Memo(50, 0, 40, 20, u"Привет \u2030");
  TfrxIEMatrix m;
  m.AddObject(a);
  m.AddObject(b);
  EXPECT_EQ(m.GetObjectById(0)->Memo()->Text(), u"Привет ?\r\n");
  EXPECT_EQ(m.GetObjectById(1)->Memo()->Text(), u"Привет \u2030\r\n");
}

TEST_F(MatrixFixture, RichTextIsTakenAsPlainMemoOrRichTextAndStaysUnicode) {
  auto* rich = Make<TfrxRichView>(10, 20, 100, 30);
  rich->SetName(u"Rich1");
  // Greek, Japanese and a mathematical sign together, so a detour through a Cyrillic or Western
  // ANSI code page would lose some of them.
  rich->Plain = u"Ωμέγα 日本 ≠";
  {
    TfrxIEMatrix m;
    m.SetRichText(true);  // with PlainRich (the default): a plain memo
    m.AddObject(rich);
    ASSERT_EQ(m.ObjectsCount(), 1);
    TfrxIEMObject* o = m.GetObjectById(0);
    EXPECT_EQ(o->Memo()->Text(), rich->Plain + u"\r\n");
    EXPECT_EQ(o->Name(), u"Rich1");
    EXPECT_TRUE(o->IsText());
    EXPECT_FALSE(o->IsRichText());
    ExpectBounds(m, 0, 10, 20, 100, 30);
    // The matrix sets PlainText only while it reads the text and puts it back afterwards.
    EXPECT_FALSE(rich->PlainText());
  }
  {
    TfrxIEMatrix m;
    m.SetRichText(true);
    // Now the source itself is wanted, so the memo holds the RTF text and the object is marked as
    // rich.
    m.SetPlainRich(false);
    m.AddObject(rich);
    TfrxIEMObject* o = m.GetObjectById(0);
    EXPECT_TRUE(o->IsText());
    EXPECT_TRUE(o->IsRichText());
    EXPECT_EQ(o->Memo()->Text(), u"{\\rtf1 " + rich->Plain + u"}\r\n");
  }
  {
    TfrxIEMatrix m;  // without RichText: a picture
    m.AddObject(rich);
    EXPECT_FALSE(m.GetObjectById(0)->IsText());
    EXPECT_NE(m.GetObjectById(0)->Image(), nullptr);
  }
}

// ---------------------------------------------------------------------------------------
// Pictures

TEST_F(MatrixFixture, PicturesAreDrawnWithoutTheirFrame) {
  auto* pic = Make<TfrxPictureView>(10, 20, 30, 16);
  SetPicture(pic, clRed);
  pic->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
  pic->Frame()->SetWidth(4);
  // The top line gets its own width, different from the frame's 4, so that the check further down
  // can tell whether single lines are restored too.
  pic->Frame()->TopLine()->SetWidth(6);
  pic->Frame()->SetColor(clBlue);
  TfrxIEMatrix m;
  m.AddObject(pic);
  TfrxIEMObject* o = m.GetObjectById(0);
  EXPECT_FALSE(o->IsText());
  ASSERT_NE(o->Image(), nullptr);
  EXPECT_EQ(o->Image()->PixelFormat(), pf24bit);
  // The bitmap is one pixel larger each way than the 30 by 16 view.
  EXPECT_EQ(o->Image()->Width(), 31);
  EXPECT_EQ(o->Image()->Height(), 17);
  // The frame is blue and covers the left and top edges, so if it were drawn this corner would not
  // be red. The export draws it from the style, which still lists both sides.
  EXPECT_EQ(Pixel(o->Image(), 0, 0), clRed) << "no frame drawn over the picture";
  EXPECT_EQ(Pixel(o->Image(), 29, 15), clRed);
  EXPECT_TRUE(o->Style()->FrameTyp == (TfrxFrameTypes{ftLeft, ftTop}));
  EXPECT_EQ(o->Style()->FrameWidth, 4);
  // The frame is as it was, lines included.
  EXPECT_EQ(pic->Frame()->Width(), 4);
  EXPECT_EQ(pic->Frame()->TopLine()->Width(), 6);
  ExpectBounds(m, 0, 10, 20, 30, 16);

  // Into the object's metafile instead.
  TfrxIEMatrix e;
  // The metafile takes the view's exact size, without the extra pixel, and the bitmap stays null.
  e.SetEMFPictures(true);
  e.AddObject(pic);
  o = e.GetObjectById(0);
  EXPECT_EQ(o->Image(), nullptr);
  EXPECT_EQ(o->Metafile()->Width(), 30);
  EXPECT_EQ(o->Metafile()->Height(), 16);
  EXPECT_GT(o->Metafile()->RecordCount(), 0u);

  // Without Images: an empty text cell that keeps its style.
  TfrxIEMatrix n;
  // With pictures turned off the object is still added, so its place in the layout and its frame
  // are kept.
  n.SetImages(false);
  n.AddObject(pic);
  o = n.GetObjectById(0);
  EXPECT_TRUE(o->IsText());
  EXPECT_EQ(o->Image(), nullptr);
  EXPECT_TRUE(o->Style()->FrameTyp == (TfrxFrameTypes{ftLeft, ftTop}));
}

TEST_F(MatrixFixture, ADiagonalLineDrawnBackwardsIsAPictureFromItsLeftEdge) {
  // Width -50 from 110 means that the line runs back to 60, which becomes the left edge of the
  // cell.
  auto* line = Make<TfrxLineView>(110, 20, -50, 30);
  line->SetDiagonal(true);
  line->Frame()->SetColor(clBlack);
  line->Frame()->SetWidth(1);
  TfrxIEMatrix m;
  m.AddObject(line);
  TfrxIEMObject* o = m.GetObjectById(0);
  ExpectBounds(m, 0, 60, 20, 50, 30);
  ASSERT_NE(o->Image(), nullptr);
  EXPECT_EQ(o->Image()->Width(), 51);
  EXPECT_EQ(o->Image()->Height(), 31);
  // The line is in the picture itself; a frame side in the style would show a second one.
  EXPECT_TRUE(o->Style()->FrameTyp.Empty());
  // The line runs from the top right corner to the bottom left one.
  Integer dark = 0;
  for (Integer x = 0; x < 51; ++x)
    for (Integer y = 0; y < 31; ++y) dark += Pixel(o->Image(), x, y) != clWhite;
  // A diagonal across 51 columns marks about one pixel in each, so more than 40 shows a whole line
  // and not a fragment.
  EXPECT_GT(dark, 40);
  std::string row0, row29;
  for (Integer x = 0; x < 51; ++x) {
    row0 += Pixel(o->Image(), x, 0) != clWhite ? '#' : '.';
    row29 += Pixel(o->Image(), x, 29) != clWhite ? '#' : '.';
  }
  // Row 0 must be dark first in its last column, and row 29 within its first three. A row with no
  // dark pixel fails as well, since find then returns npos, a huge number.
  EXPECT_EQ(row0.find('#'), 50u) << row0;
  EXPECT_LT(row29.find('#'), 3u) << row29;
}

TEST_F(MatrixFixture, HatchedAndRotatedMemosArePicturesOnRequest) {
  auto* hatched = Memo(0, 0, 40, 20, u"h");
  // A cell style can hold a plain colour but not always a hatch, so this memo is drawn while
  // BrushAsBitmap is on.
  hatched->SetBrushStyle(bsCross);
  auto* rotated = Memo(50, 0, 40, 20, u"r");
  rotated->SetRotation(90);
  struct {
    bool BrushAsBitmap, RotatedAsImage;
    bool HatchedText, RotatedText;
  } cases[] = {{true, false, false, true}, {false, true, true, false}, {false, false, true, true}};
  // The two options act independently: with only the first on, the hatched memo is a picture and
  // the rotated one stays text, and the second row is the reverse.
  for (auto& c : cases) {
    TfrxIEMatrix m;
    m.SetBrushAsBitmap(c.BrushAsBitmap);
    m.SetRotatedAsImage(c.RotatedAsImage);
    m.AddObject(hatched);
    m.AddObject(rotated);
    EXPECT_EQ(m.GetObjectById(0)->IsText(), c.HatchedText);
    EXPECT_EQ(m.GetObjectById(1)->IsText(), c.RotatedText);
    // In a picture the rotation is already drawn, so the style says 0; otherwise the text would be
    // turned twice.
    EXPECT_EQ(m.GetObjectById(1)->Style()->Rotation, c.RotatedText ? 90 : 0);
  }
}

TEST_F(MatrixFixture, AnExceptionWhileDrawingIntoTheMetafileIsSwallowed) {
  struct TFailing : public TfrxView {
    explicit TFailing(TComponent* O) : TfrxView(O) {}
    void Draw(TCanvas*, Extended, Extended, Extended, Extended) override { throw Exception("broken picture"); }
  };
  auto* v = new TFailing(Band);
  v->SetBounds(0, 0, 20, 20);
  TfrxIEMatrix m;
  m.SetEMFPictures(true);
  m.AddObject(v);
  ASSERT_EQ(m.ObjectsCount(), 1);
  // The object keeps its place, with a metafile that holds no records.
  EXPECT_EQ(m.GetObjectById(0)->Metafile()->RecordCount(), 0u);
  TfrxIEMatrix b;
  // Drawing into a bitmap has no such guard, and the exception reaches the caller.
  EXPECT_THROW(b.AddObject(v), Exception);
}

// ---------------------------------------------------------------------------------------
// Pages, anchors, background, header and footer

TEST_F(MatrixFixture, PagesStackAndMirrorTheirMarginsOnOddIndexes) {
  TfrxIEMatrix m;
  // Reaches down to 400 + 100 = 500, which becomes the first page's end.
  m.AddObject(Memo(0, 400, 50, 100, u"end of page 1"));
  // AddPage closes the page whose objects were added before it, and what follows is placed below.
  // The margins are given as left, top, right, bottom.
  m.AddPage(poPortrait, 794, 1123, 10, 11, 20, 21, true, 0);
  m.AddObject(Memo(0, 0, 50, 20, u"page 2"));
  m.AddPage(poLandscape, 1123, 794, 10, 11, 20, 21, true, 1);
  // Its own top is 0, shifted by the 500 of the first page. Its height of 20 then puts the second
  // break at 520.
  ExpectBounds(m, 1, 0, 500, 50, 20);
  EXPECT_EQ(m.GetPageBreak(0), 500);
  EXPECT_EQ(m.GetPageBreak(1), 520);
  EXPECT_EQ(m.DeltaY(), 520);
  EXPECT_EQ(m.GetPageLMargin(0), 10);
  EXPECT_EQ(m.GetPageRMargin(0), 20);
  EXPECT_FALSE(m.GetPageMirrorMargin(0));
  // Mirroring swaps left and right for the odd index, so 10 and 20 change places; top and bottom
  // stay.
  EXPECT_EQ(m.GetPageLMargin(1), 20);
  EXPECT_EQ(m.GetPageRMargin(1), 10);
  EXPECT_TRUE(m.GetPageMirrorMargin(1));
  EXPECT_EQ(m.GetPageTMargin(1), 11);
  EXPECT_EQ(m.GetPageBMargin(1), 21);
  EXPECT_EQ(m.GetPageOrientation(1), poLandscape);
  EXPECT_EQ(m.GetPageWidth(1), 1123);
  EXPECT_EQ(m.GetPageHeight(1), 794);
  // Past the count: zeros; negative: zeros for three queries, the list's error for the rest.
  EXPECT_EQ(m.GetPageBreak(2), 0);
  EXPECT_EQ(m.GetPageOrientation(5), poPortrait);
  EXPECT_EQ(m.GetIEPages(2), nullptr);
  EXPECT_EQ(m.GetIEPages(-1), nullptr);
  EXPECT_EQ(m.GetPageLMargin(-1), 0);
  EXPECT_FALSE(m.GetPageMirrorMargin(-1));
  EXPECT_THROW(m.GetPageBreak(-1), EListError);
  EXPECT_THROW(m.GetPageWidth(-1), EListError);
  EXPECT_THROW(m.GetPageRMargin(-1), EListError);
  EXPECT_THROW(m.GetPageOrientation(-1), EListError);
  // Without mirrored margins an odd page keeps them.
  m.AddPage(poPortrait, 1, 1, 10, 0, 20, 0, false, 3);
  EXPECT_EQ(m.GetPageLMargin(2), 10);
}

TEST_F(MatrixFixture, LinksToAnchorsBecomePageLinksWithTheReport) {
  frxEngineStartup();
  auto* pages = ObjectAs<TfrxPreviewPages>(Report.PreviewPages());
  ASSERT_NE(pages, nullptr);
  // The current page counts from 0, and the anchor is recorded on it; the link below names it
  // counting from 1, hence "@3".
  pages->SetCurPage(2);
  pages->AddAnchor(u"Totals");
  auto* a = Memo(0, 0, 50, 20, u"see totals");
  a->SetURL(u"#Totals");
  auto* b = Memo(60, 0, 50, 20, u"unknown");
  b->SetURL(u"#nowhere");
  auto* c = Memo(120, 0, 50, 20, u"site");
  c->SetURL(u"http://example.org/#x");
  TfrxIEMatrix m;
  // Added before the matrix knows the report, so the anchor cannot be looked up and the link stays
  // as written.
  m.AddObject(a);
  m.SetReport(&Report);
  m.AddObject(a);
  m.AddObject(b);
  m.AddObject(c);
  EXPECT_EQ(m.GetObjectById(0)->URL(), u"#Totals");
  EXPECT_EQ(m.GetObjectById(1)->URL(), u"@3");
  // An anchor that is not found leads to the first page.
  EXPECT_EQ(m.GetObjectById(2)->URL(), u"@1");
  // Only a link that begins with "#" is an anchor; one inside an address is left alone.
  EXPECT_EQ(m.GetObjectById(3)->URL(), u"http://example.org/#x");
}

TEST_F(MatrixFixture, ThePageBackgroundIsTakenOnlyOnRequest) {
  struct {
    bool Background, BackgroundImage, Printable, ObjPrintable;
    bool Taken, Picture;
  } cases[] = {
      {false, false, true, true, false, false},
      {false, true, true, true, false, false},  // the image option alone does not take it
      {true, false, true, true, true, false},   // taken as an empty cell with its style
      {true, true, true, true, true, true},
      {false, false, false, false, true, false},  // nothing printable: taken
      {false, false, false, true, false, false},
  };
  for (auto& c : cases) {
    auto* bg = Make<TfrxPictureView>(0, 0, 200, 300);
    // The matrix knows the background by this name.
    bg->SetName(u"_pagebackground");
    bg->SetColor(clCream);
    bg->SetPrintable(c.ObjPrintable);
    TfrxIEMatrix m;
    m.SetBackground(c.Background);
    m.SetBackgroundImage(c.BackgroundImage);
    m.SetPrintable(c.Printable);
    m.AddObject(bg);
    ASSERT_EQ(m.ObjectsCount(), c.Taken ? 1 : 0) << c.Background << c.BackgroundImage << c.Printable;
    if (c.Taken) {
      // Without BackgroundImage the picture is left out, and only a text cell with the
      // background's colour remains.
      EXPECT_EQ(m.GetObjectById(0)->IsText(), !c.Picture);
      EXPECT_EQ(m.GetObjectById(0)->Style()->Color, clCream);
    }
    // The next case makes a new view with the same name, so this one is removed first.
    delete bg;
  }
}

TEST_F(MatrixFixture, ObjectsOfThePageHeaderAndFooterAreMarked) {
  auto* header = new TfrxPageHeader(Page);
  header->SetBounds(0, 0, 700, 20);
  auto* h = new TfrxMemoView(header);
  h->SetBounds(0, 0, 50, 20);
  auto* footer = new TfrxPageFooter(Page);
  footer->SetBounds(0, 900, 700, 20);
  auto* f = new TfrxMemoView(footer);
  f->SetBounds(0, 0, 50, 20);
  auto* d = Memo(0, 0, 50, 20, u"data");
  TfrxIEMatrix m;
  // The mark is set while an object is added. Setting the bands later does not reach back, so this
  // one stays unmarked.
  m.AddObject(h);  // before the bands are known
  m.SetPageHeader(header);
  m.SetPageFooter(footer);
  m.AddObject(h);
  m.AddObject(f);
  m.AddObject(d);
  EXPECT_FALSE(m.GetObjectById(0)->Header());
  EXPECT_TRUE(m.GetObjectById(1)->Header());
  EXPECT_FALSE(m.GetObjectById(1)->Footer());
  EXPECT_TRUE(m.GetObjectById(2)->Footer());
  EXPECT_FALSE(m.GetObjectById(3)->Header() || m.GetObjectById(3)->Footer());
  // Positions are taken on the page: the band's 900 plus the memo's own 0.
  ExpectBounds(m, 2, 0, 900, 50, 20);
}

// ---------------------------------------------------------------------------------------
// Extents, queries, Clear, bad input

TEST_F(MatrixFixture, ExtentsAndTheSmallestLeftAndTop) {
  TfrxIEMatrix m;
  // With nothing added the answer is 0, not the high start value of MinLeft.
  EXPECT_EQ(m.Left(), 0);
  m.AddObject(Memo(5, 30, 10, 10, u"a"));
  EXPECT_EQ(m.Left(), 5);
  EXPECT_EQ(m.Top(), 30);
  m.AddObject(Memo(0, 40, 10, 10, u"b"));
  m.AddObject(Memo(7, 50, 10, 10, u"c"));
  EXPECT_EQ(m.Left(), 0) << "0 is a left like any other";
  EXPECT_EQ(m.Top(), 30);
  EXPECT_EQ(m.MinLeft(), 0);
  EXPECT_EQ(m.MinTop(), 30);
  // The furthest right edge is 7 + 10 = 17 and the lowest bottom is 50 + 10 = 60.
  EXPECT_EQ(m.MaxWidth(), 17);
  EXPECT_EQ(m.MaxHeight(), 60);
  // Negative positions are taken as 0 (the top as the page's offset).
  m.AddPage(poPortrait, 0, 0, 0, 0, 0, 0, false, 0);
  m.AddObject(Memo(-20, -5, 10, 10, u"d"));
  // The page offset is 60. Left -20 becomes 0, and a top of -5 becomes 60 rather than 55, so the
  // object does not slip into the page above. Its size is unchanged.
  ExpectBounds(m, 3, 0, 60, 10, 10);
  // Clear frees the content and keeps the extents.
  m.Prepare();
  m.Clear();
  EXPECT_EQ(m.ObjectsCount() + m.StylesCount() + m.PagesCount(), 0);
  // The extents survive, now 60 + 10 = 70, while the lists and the cell grid are gone.
  EXPECT_EQ(m.MaxHeight(), 70);
  EXPECT_EQ(m.Left(), 0);
  EXPECT_GT(m.Width(), 0);
  EXPECT_EQ(m.GetCell(0, 0), -1);
  EXPECT_EQ(m.DeltaY(), 0);
}

TEST_F(MatrixFixture, QueriesOutsideTheListsAnswerByTheirRule) {
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.AddObject(Memo(0, 0, 100, 20, u"a"));
  // Fills the grid from the objects' edges. One object of 100 by 20 gives the positions 0 and 100
  // across and 0 and 20 down, so width and height are both 2.
  m.Prepare();
  EXPECT_EQ(m.GetCell(0, 0), 0);
  // Indexes 0 and 1 are valid on each axis, so 2 is the first one past the end. Cell queries
  // answer "nothing" there instead of throwing.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1000000, 1000000}}) {
    EXPECT_EQ(m.GetCell(x, y), -1);
    EXPECT_EQ(m.GetObject(x, y), nullptr);
    EXPECT_EQ(m.GetStyle(x, y), nullptr);
  }
  EXPECT_EQ(m.GetStyle(0, 0), m.GetStyleById(0));
  // By id, one past the count gives null but a negative id throws; the style and position lists
  // below throw in either direction.
  EXPECT_EQ(m.GetObjectById(1), nullptr);
  EXPECT_THROW(m.GetObjectById(-1), EListError);
  Integer x, y, dx, dy;
  EXPECT_THROW(m.GetObjectPos(1, x, y, dx, dy), EListError);
  EXPECT_THROW(m.GetStyleById(1), EListError);
  EXPECT_THROW(m.GetCellXPos(2), EListError);
  EXPECT_THROW(m.GetYPosById(-1), EListError);
  EXPECT_EQ(m.GetXPosById(1), 100);
  EXPECT_EQ(m.GetCellYPos(1), 20);
  // Deleting a line outside the grid does nothing, as the unchanged height shows.
  m.DeleteMatrixLine(-1);
  m.DeleteMatrixLine(2);
  EXPECT_EQ(m.Height(), 2);
}

TEST_F(MatrixFixture, ObjectsWithoutANumberForAPositionAreSkipped) {
  auto* bad = new TPoisonedMemo(Band);
  bad->SetBounds(0, 0, 10, 10);
  // Comes after SetBounds, so the other three values are sound and only the left edge is not a
  // number.
  bad->Poison();
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.AddObject(bad);
  m.AddObject(Memo(0, 0, 10, 10, u"ok"));
  EXPECT_EQ(m.ObjectsCount(), 1);
  m.Prepare();
  // Only the sound memo adds positions, 0 and 10. A NaN compares unequal even to itself, so it
  // could be neither sorted nor found among them.
  EXPECT_EQ(m.Width(), 2);
}

TEST_F(MatrixFixture, DialogControlsAreNonTextObjectsWithoutAStyle) {
  TfrxDialogControl control(nullptr);
  control.SetBounds(30, 40, 80, 20);
  TfrxIEMatrix m;
  m.SetShowProgress(false);
  m.AddDialogObject(&control);
  // Anything that is not a dialog control is ignored here, so the count stays 1.
  m.AddDialogObject(Memo(0, 0, 10, 10, u"not a control"));
  ASSERT_EQ(m.ObjectsCount(), 1);
  TfrxIEMObject* o = m.GetObjectById(0);
  EXPECT_FALSE(o->IsText());
  // The object points at the control itself and holds no copy, so the control has to outlive its
  // use through the matrix.
  EXPECT_EQ(o->Link(), &control);
  // The index is 0, yet no style was listed for it, so Style() is null. Callers have to check the
  // pointer, not the index.
  EXPECT_EQ(o->StyleIndex(), 0);
  EXPECT_EQ(o->Style(), nullptr);
  // The control does widen the extents, 30 + 80 = 110, even though it leaves Left alone.
  EXPECT_EQ(m.MaxWidth(), 110);
  EXPECT_EQ(m.Left(), 0) << "dialog controls do not move Left";
  m.Prepare();
  EXPECT_EQ(m.GetObject(0, 0), o);
  // A filled cell can thus be without a style, unlike one that holds a memo.
  EXPECT_EQ(m.GetStyle(0, 0), nullptr);
}
