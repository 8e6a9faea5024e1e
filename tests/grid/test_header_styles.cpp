// Pixels of the header styles: each painter draws headers, corner boxes, indicators and
// splitters straight onto a bitmap, and a table of probes checks the colours it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "grid/NxDisplays.h"
#include "grid/NxGrid.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/ui/Themes.h"
#include "platform/graphics/FontService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "tests/grid/ThemeScope.h"

namespace {

// Resolves system colours such as clBtnFace to plain RGB, so a probe may name either kind and
// still compare equal to a pixel read back from the bitmap.
TColor Rgb(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }
constexpr TColor Sentinel = static_cast<TColor>(0x00FF00FF);  // magenta: "not painted"
// TColor keeps red in the low byte and blue in the third, so 0x0000FFFF is red plus green, which
// is yellow and not cyan.
constexpr TColor HeaderColor = static_cast<TColor>(0x0000FFFF);  // yellow header face
// SetUp gives this to the grid itself. It differs from HeaderColor and Sentinel, so a probe can
// tell an area painted in the grid's colour from one in the column's colour or one left alone.
constexpr TColor OwnerColor = static_cast<TColor>(0x00336699);

// Marks a header as pressed without any mouse input by writing the inherited FFocusedColumn.
// Passing nullptr releases it. Nothing is repainted by this, so a test has to draw the header
// again to see the pressed look.
class TPressGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  void Press(TNxCustomColumn* Column) { FFocusedColumn = Column; }
};

// One expected pixel in bitmap coordinates. What ends up in the failure message, and Color may be
// a system colour because Check passes it through Rgb.
struct Probe {
  const char* What;
  Integer X, Y;
  TColor Color;
};

// The painters are called directly on Bmp, and the grid mostly supplies columns and colours. The
// form stays hidden unless a test shows it, which the tests that go through the grid's own
// painting do.
struct HeaderStyles : ::testing::Test {
  // Declared first, so it is in place before SetUp builds the form and is destroyed after Bmp,
  // since members are destroyed in reverse order.
  TSyntheticFontScope Fonts;
  TForm* Form = nullptr;
  TPressGrid* G = nullptr;
  TBitmap Bmp;
  void SetUp() override {
    Form = new TForm(nullptr);
    G = new TPressGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 300);
    G->SetColor(OwnerColor);
    // Three columns give a leftmost, a middle and a rightmost header, which some styles draw
    // differently. At 60 pixels each they take 180 of the bitmap's 200 and match HeaderRect.
    for (int i = 0; i < 3; ++i) {
      TNxCustomColumn* c = G->Columns()->Add<TNxTextColumn>(u"");
      c->SetWidth(60);
      c->Header()->SetColor(HeaderColor);
    }
    // Eight bits for each channel let a blended colour read back exactly as it was computed, which
    // the gradient checks compare for equality.
    Bmp.SetPixelFormat(pf24bit);
    // Twice the header height, so painting that runs below a 20-pixel header lands on Sentinel
    // pixels and shows.
    Bmp.SetSize(200, 40);
    Clear();
  }
  // The grid was created with the form as its owner, so deleting the form frees it too. Deleting G
  // as well would free it twice.
  void TearDown() override { delete Form; }
  // Returns the bitmap to the unpainted state between drawings. The brush style is set again
  // because the painters share this canvas and may leave a different brush behind.
  void Clear() {
    Bmp.Canvas()->Brush()->SetStyle(bsSolid);
    Bmp.Canvas()->Brush()->SetColor(Sentinel);
    Bmp.Canvas()->FillRect(TRect{0, 0, 200, 40});
  }
  // Builds a painter on the grid and points it at the test bitmap. The caller's unique_ptr
  // destroys it when the test body ends, before TearDown deletes the grid it was built on.
  template <class T>
  std::unique_ptr<T> Painter(bool Themes = false) {
    auto p = std::make_unique<T>(G);
    p->SetCanvas(Bmp.Canvas());
    p->SetEnableThemes(Themes);
    return p;
  }
  TNxCustomColumn* Col(int i) { return G->Columns()->Item(i); }
  // Right and bottom are exclusive: column 1 gives {60, 0, 120, 20}, so its last pixels are at x =
  // 119 and y = 19. The probes for right and bottom lines rely on this.
  static TRect HeaderRect(int i) { return TRect{i * 60, 0, i * 60 + 60, 20}; }
  // Draws the backgrounds without going through DrawHeader, so captions and sort arrows cannot
  // cover a probed pixel.
  void HeaderBackgrounds(TStyleDisplay* p) {
    for (int i = 0; i < 3; ++i) p->DrawHeaderBackground(Col(i), HeaderRect(i));
  }
  TColor Px(Integer x, Integer y) { return Rgb(Bmp.Canvas()->Pixel(x, y)); }
  // Uses EXPECT, so one wrong pixel does not hide the rest of the table: a failing run lists each
  // mismatch with its name and position.
  void Check(const std::vector<Probe>& Probes) {
    for (const Probe& p : Probes)
      EXPECT_EQ(Px(p.X, p.Y), Rgb(p.Color)) << p.What << " at (" << p.X << ", " << p.Y << ")";
  }
};

// Flat headers are a plain face with one grey line at the right and one at the bottom. The left
// and top edges have no line, so the first pixel of column 1 at x = 60 is already its face.
TEST_F(HeaderStyles, FlatHeadersBoxesIndicatorAndSplitter) {
  auto p = Painter<TFlatStyleDisplay>();
  EXPECT_TRUE(p->StyleDisplayAttributes().Empty());
  HeaderBackgrounds(p.get());
  Check({{"face", 30, 10, HeaderColor},
         {"left edge is the face", 0, 5, HeaderColor},
         {"top edge is the face", 30, 0, HeaderColor},
         {"right line", 59, 5, clGrayText},
         {"right line top", 59, 0, clGrayText},
         {"bottom line", 30, 19, clGrayText},
         {"bottom line of middle column", 90, 19, clGrayText},
         {"next column starts with its face", 60, 5, HeaderColor},
         {"below untouched", 30, 20, Sentinel}});
  Clear();
  // The boxes stand eight pixels apart on one bitmap. Each is 12 wide, so a box starting at x = 20
  // has its right line at x = 31.
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpAlone);
  p->DrawCornerBox(TRect{20, 0, 32, 20}, bpTop);
  p->DrawIndicator(TRect{40, 0, 52, 20}, 3, true, false);
  p->DrawAreaSplitter(TRect{60, 0, 72, 20});
  Check({{"corner box face", 5, 5, clBtnFace},
         {"corner box right line", 11, 5, clGrayText},
         {"corner box bottom line", 5, 19, clGrayText},
         {"top corner box drawn too", 25, 5, clBtnFace},
         {"top corner box line", 31, 5, clGrayText},
         {"indicator face", 45, 5, clBtnFace},
         {"indicator right line", 51, 5, clGrayText},
         {"indicator bottom line", 45, 19, clGrayText},
         {"splitter face", 65, 5, clBtnFace},
         {"splitter has no right line", 71, 5, clBtnFace},
         {"splitter has no bottom line", 65, 19, clBtnFace}});
  Clear();
  // The expected colour is the one SetUp gave the grid, not the yellow of the column headers and
  // not clBtnFace.
  p->DrawInactiveHeader(TRect{0, 0, 40, 20});
  Check({{"inactive header in the owner's colour", 20, 10, OwnerColor}});
}

// Old style headers look like raised buttons: highlight at the left and top, window frame at the
// right and bottom. The yellow set on the columns must not appear in the face.
TEST_F(HeaderStyles, OldButtonFaces) {
  auto p = Painter<TOldStyleDisplay>();
  EXPECT_TRUE(p->StyleDisplayAttributes() == TStyleDisplayAttributes{sdaInvertFocus});
  HeaderBackgrounds(p.get());
  Check({{"button face, not the header colour", 30, 10, clBtnFace},
         {"top highlight", 30, 0, clBtnHighlight},
         {"left highlight", 0, 10, clBtnHighlight},
         {"left highlight of a middle column", 60, 10, clBtnHighlight},
         {"right frame", 59, 10, clWindowFrame},
         {"bottom frame", 30, 19, clWindowFrame}});
  Clear();
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpBottom);
  p->DrawIndicator(TRect{20, 0, 32, 20}, 0, false, false);
  p->DrawAreaSplitter(TRect{40, 0, 52, 20});
  // Corner box, indicator and splitter look alike in this style, so the same five probes run at
  // each left edge. With x = 20 the right frame is at 31, the last pixel of a 12-wide box.
  for (Integer x : {0, 20, 40})
    Check({{"face", x + 5, 10, clBtnFace},
           {"left highlight", x, 10, clBtnHighlight},
           {"top highlight", x + 5, 0, clBtnHighlight},
           {"right frame", x + 11, 10, clWindowFrame},
           {"bottom frame", x + 5, 19, clWindowFrame}});
}

TEST_F(HeaderStyles, Office2007GradientAndLines) {
  auto p = Painter<TOffice2007StyleDisplay>();
  EXPECT_TRUE(p->StyleDisplayAttributes().Empty());
  const TColor face = SchemeColor(11), sep = SchemeColor(10), outer = SchemeColor(2);
  // The other expected colours come from SchemeColor itself. Comparing one entry with a literal
  // ties the table to a fixed value.
  EXPECT_EQ(Rgb(outer), Rgb(static_cast<TColor>(0xCF9365)));  // RGB #6593CF
  // Pressed before the backgrounds are drawn, because this style shows the press in the
  // background: the gradient of column 1 runs the other way round.
  G->Press(Col(1));
  HeaderBackgrounds(p.get());
  // The ratio divides by the full height of 20, and row 19 belongs to the bottom line. The last
  // gradient row is therefore 18 with ratio 0.9, so the blend stops short of its end colour.
  for (Integer i = 0; i < 19; ++i) {
    EXPECT_EQ(Px(30, i), Rgb(BlendRatio(clWhite, face, i / 20.0))) << "row " << i;
    EXPECT_EQ(Px(90, i), Rgb(BlendRatio(face, clWhite, i / 20.0))) << "pressed row " << i;
  }
  // The separator between columns covers rows 2 to 16 and leaves the gradient visible above and
  // below it. The rightmost column has a full-height line in the outer colour instead. Pixel (60,
  // 0) is the face colour and not white because column 1 is pressed and its gradient starts at
  // that end.
  Check({{"separator above the inset is the gradient", 59, 1, BlendRatio(clWhite, face, 1 / 20.0)},
         {"inset separator starts", 59, 2, sep},
         {"inset separator", 59, 10, sep},
         {"inset separator ends", 59, 16, sep},
         {"below the inset is the gradient", 59, 17, BlendRatio(clWhite, face, 17 / 20.0)},
         {"middle column separator", 119, 10, sep},
         {"rightmost column: full-height outer line", 179, 0, outer},
         {"rightmost column outer line", 179, 18, outer},
         {"bottom line", 30, 19, outer},
         {"bottom line under the separator", 59, 19, outer},
         {"next column's first pixel", 60, 0, face}});
  TRect text{10, 0, 50, 20};
  // Moves the left edge of the caption in by two pixels, from 10 to 12.
  p->AdjustHeaderTextRect(text);
  EXPECT_EQ(text.Left, 12);
  Clear();
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpTop);
  p->DrawIndicator(TRect{20, 0, 32, 20}, 2, true, false);
  p->DrawAreaSplitter(TRect{40, 0, 52, 20});
  for (Integer x : {0, 20})
    Check({{"box gradient top", x + 5, 0, clWhite},
           {"box gradient", x + 5, 10, BlendRatio(clWhite, face, 0.5)},
           {"box right line", x + 11, 0, outer},
           {"box right line", x + 11, 18, outer},
           {"box bottom line", x, 19, outer},
           {"box bottom line", x + 11, 19, outer}});
  // The splitter is one flat colour. The second probe is its bottom right corner, where a box
  // would have its lines.
  Check({{"splitter", 45, 0, face}, {"splitter", 51, 19, face}});
  // The box is drawn once per size and copied after: another size is a box of its own.
  Clear();
  // The sizes are 12x20, 10x40 and 12x20 again at another origin. If a stored box were reused for
  // the wrong size, the second would end at x = 31 or stop at row 19. Row 10 of the third box is
  // at y = 20, hence the ratio of 0.5.
  p->DrawIndicator(TRect{0, 0, 12, 20}, 0, false, false);
  p->DrawIndicator(TRect{20, 0, 30, 40}, 1, false, false);
  p->DrawIndicator(TRect{40, 10, 52, 30}, 2, false, false);
  Check({{"taller box gradient", 25, 20, BlendRatio(clWhite, face, 0.5)},
         {"taller box right line", 29, 30, outer},
         {"taller box bottom line", 20, 39, outer},
         {"narrower box ends", 30, 10, Sentinel},
         {"first size again, moved", 45, 20, BlendRatio(clWhite, face, 0.5)},
         {"first size again, bottom", 40, 29, outer},
         {"nothing below the first box", 5, 20, Sentinel}});
}

// Same layout as the 2007 style, but the gradient runs between two scheme colours instead of
// starting at white, and the painter has a sort arrow of its own.
TEST_F(HeaderStyles, Office2010GradientAndOwnArrow) {
  auto p = Painter<TOffice2010StyleDisplay>();
  const TColor top = SchemeColor(6), bottom = SchemeColor(7), outer = SchemeColor(2);
  HeaderBackgrounds(p.get());
  for (Integer i : {0, 7, 18}) EXPECT_EQ(Px(30, i), Rgb(BlendRatio(top, bottom, i / 20.0))) << "row " << i;
  Check({{"inset separator", 59, 10, SchemeColor(10)}, {"outer line", 179, 5, outer}, {"bottom", 30, 19, outer}});
  Clear();
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpAlone);
  p->DrawIndicator(TRect{20, 0, 32, 20}, 0, false, false);
  p->DrawAreaSplitter(TRect{40, 0, 52, 20});
  Check({{"corner box top", 5, 0, top},
         {"corner box lines", 11, 5, outer},
         {"indicator top", 25, 0, top},
         {"indicator bottom line", 25, 19, outer},
         {"splitter", 45, 5, SchemeColor(11)}});
  const TColor arrowFill = static_cast<TColor>(0xB5ACA5);  // RGB #A5ACB5
  // The arrow must look the same with themes on and off, so one table serves both passes.
  for (bool themes : {false, true}) {
    Clear();
    p->SetEnableThemes(themes);
    // The arrow is placed by its top left corner and is five rows high, with its centre four
    // pixels to the right. Drawn at (10, 10), the apex is (14, 10), the base is row 14 and the
    // fill shows in row 13. The down arrow mirrors this: base in row 10, fill in row 11, tip in
    // row 14.
    p->DrawSortArrow(10, 10, true);
    p->DrawSortArrow(30, 10, false);
    Check({{"up: apex pen", 14, 10, clBlack},
           {"up: base pen", 14, 14, clBlack},
           {"up: inside", 14, 13, arrowFill},
           {"down: top pen", 34, 10, clBlack},
           {"down: inside", 34, 11, arrowFill},
           {"down: tip pen", 34, 14, clBlack},
           {"outside", 10, 10, Sentinel}});
  }
}

TEST_F(HeaderStyles, OutlookBlendedBottomLines) {
  auto p = Painter<TOutlookStyleDisplay>();
  EXPECT_TRUE(p->StyleDisplayAttributes() == TStyleDisplayAttributes{sdaInvertFocus});
  HeaderBackgrounds(p.get());
  // Three blended lines take rows 17 to 19 with a growing share of shadow. The highlight at the
  // far left and the shadow at the far right run from row 0 to row 16, while the lines between
  // columns are inset to rows 2 to 15.
  Check({{"face", 30, 10, HeaderColor},
         {"leftmost: full left highlight", 0, 0, clBtnHighlight},
         {"leftmost: left highlight down to the lines", 0, 16, clBtnHighlight},
         {"leftmost: right shadow is inset", 59, 1, HeaderColor},
         {"leftmost: right shadow", 59, 2, clBtnShadow},
         {"leftmost: right shadow ends", 59, 15, clBtnShadow},
         {"leftmost: under the right shadow", 59, 16, HeaderColor},
         {"middle: left highlight is inset", 60, 1, HeaderColor},
         {"middle: left highlight", 60, 2, clBtnHighlight},
         {"middle: left highlight ends", 60, 15, clBtnHighlight},
         {"rightmost: full right shadow", 179, 0, clBtnShadow},
         {"rightmost: right shadow", 179, 16, clBtnShadow},
         {"line 1", 30, 17, Blend(clBtnShadow, HeaderColor, 50)},
         {"line 2", 30, 18, Blend(clBtnShadow, HeaderColor, 100)},
         {"line 3", 30, 19, Blend(clBtnShadow, HeaderColor, 150)},
         {"lines run the full width", 179, 19, Blend(clBtnShadow, HeaderColor, 150)}});
  // The exact blends: (Amount x shadow + (255 - Amount) x face) / 256 per channel.
  EXPECT_EQ(Rgb(Blend(static_cast<TColor>(0x808080), static_cast<TColor>(0x00FFFF), 100)),
            Rgb(static_cast<TColor>(0x32CCCC)));
  TRect text{0, 0, 60, 20};
  p->AdjustHeaderTextRect(text);
  // The three bottom lines are kept out of the text area: 20 - 3 = 17.
  EXPECT_EQ(text.Bottom, 17);
  Clear();
  // The corner box carries the same blended lines as a header, here mixed with clBtnFace instead
  // of the column's colour. The splitter has a plain raised edge.
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpAlone);
  p->DrawAreaSplitter(TRect{40, 0, 52, 20});
  Check({{"corner box face", 5, 5, clBtnFace},
         {"corner box shadow", 11, 5, clBtnShadow},
         {"corner box line 1", 5, 17, Blend(clBtnShadow, clBtnFace, 50)},
         {"corner box line 2", 5, 18, Blend(clBtnShadow, clBtnFace, 100)},
         {"corner box line 3", 5, 19, Blend(clBtnShadow, clBtnFace, 150)},
         {"splitter face", 45, 10, clBtnFace},
         {"splitter highlight", 45, 0, clBtnHighlight},
         {"splitter shadow", 51, 10, clBtnShadow}});
}

TEST_F(HeaderStyles, VistaFaceSortedGradientAndTriangle) {
  auto p = Painter<TVistaStyleDisplay>();
  EXPECT_TRUE(p->StyleDisplayAttributes() == TStyleDisplayAttributes{sdaCustomArrow});
  const TColor face = static_cast<TColor>(0xF0F0F0), sorted = static_cast<TColor>(0xF0DCAF);
  // The sort state has to be set before drawing, as the background itself shows it through the
  // gradient and the triangle.
  Col(1)->SetSorted(true);
  Col(1)->SetSortKind(skAscending);
  HeaderBackgrounds(p.get());
  Col(1)->SetSortKind(skDescending);  // one sorted column at a time: draw it again further right
  // The look comes from the column and the place from the rectangle, so column 1 can be drawn a
  // second time where column 2 was.
  p->DrawHeaderBackground(Col(1), HeaderRect(2));
  // The tint fades to white over six rows with ratio i / 6, so row 5 is still slightly tinted and
  // row 6 is white. x = 70 is clear of the triangle in the middle of the header.
  for (Integer i = 0; i < 6; ++i) EXPECT_EQ(Px(70, i), Rgb(BlendRatio(sorted, clWhite, i / 6.0))) << "row " << i;
  // The triangles are centred: 60 + 30 = 90 for the ascending header and 120 + 30 = 150 for the
  // one drawn further right. They are white on the tint, so the pixels beside them must still show
  // the gradient of their row.
  Check({{"unsorted face", 30, 10, face},
         {"white left line", 0, 10, clWhite},
         {"button face right line", 59, 10, clBtnFace},
         {"sorted: white below the gradient", 70, 6, clWhite},
         {"sorted: white", 70, 18, clWhite},
         {"sorted: right line", 119, 10, clBtnFace},
         {"up triangle apex", 90, 0, clWhite},
         {"up triangle body", 90, 2, clWhite},
         {"beside the apex", 87, 0, sorted},
         {"down triangle body", 150, 1, clWhite},
         {"below the down tip", 150, 5, BlendRatio(sorted, clWhite, 5 / 6.0)},
         {"beside the down triangle", 146, 2, BlendRatio(sorted, clWhite, 2 / 6.0)}});
  TRect text{0, 0, 60, 20};
  p->AdjustHeaderTextRect(text);
  EXPECT_EQ(text.Left, 2);
  Clear();
  p->DrawCornerBox(TRect{0, 0, 12, 20}, bpAlone);
  p->DrawIndicator(TRect{20, 0, 32, 20}, 1, false, false);
  p->DrawAreaSplitter(TRect{40, 0, 52, 20});
  // The indicator is drawn like an unsorted header, while the corner box and the splitter take the
  // grid's colour.
  Check({{"corner box in the owner's colour", 5, 5, OwnerColor},
         {"indicator white left", 20, 10, clWhite},
         {"indicator face", 25, 10, face},
         {"indicator right line", 31, 10, clBtnFace},
         {"splitter in the owner's colour", 45, 10, OwnerColor}});
}

// A pressed header is inverted only by the painters with sdaInvertFocus.
TEST_F(HeaderStyles, PressedInversionOnlyWithInvertFocus) {
  std::vector<std::pair<std::unique_ptr<TStyleDisplay>, bool>> painters;
  painters.emplace_back(Painter<TDefaultStyleDisplay>(), true);
  painters.emplace_back(Painter<TFlatStyleDisplay>(), false);
  painters.emplace_back(Painter<TOffice2007StyleDisplay>(), false);
  painters.emplace_back(Painter<TOffice2010StyleDisplay>(), false);
  painters.emplace_back(Painter<TOldStyleDisplay>(), true);
  painters.emplace_back(Painter<TOutlookStyleDisplay>(), true);
  painters.emplace_back(Painter<TVistaStyleDisplay>(), false);
  G->Press(Col(1));
  // Raised before use, so a failure message counts from 1: painter 1 is TDefaultStyleDisplay and
  // painter 7 is TVistaStyleDisplay.
  Integer index = 0;
  for (auto& [p, inverts] : painters) {
    ++index;
    Clear();
    // The reference pixel is taken with the same column pressed. A style whose background already
    // changes with the press, such as Office 2007, then has that change in both pixels, and the
    // comparison sees nothing but the inversion.
    p->DrawHeaderBackground(Col(1), HeaderRect(1));
    TColor plain = Px(90, 10);
    Clear();
    p->DrawHeader(Col(1), HeaderRect(1));
    // The XOR flips each channel, so yellow 0x00FFFF would become 0xFF0000. Px has already
    // resolved system colours, so the high byte is not involved.
    TColor expected = inverts ? static_cast<TColor>(plain ^ 0xFFFFFF) : plain;
    EXPECT_EQ(Px(90, 10), expected) << "painter " << index << " in the order above";
  }
}

// Vista draws its triangle only; the others draw the common arrow right of the caption.
TEST_F(HeaderStyles, VistaNeverDrawsTheCommonArrow) {
  Col(0)->SetSorted(true);
  Col(0)->SetSortKind(skAscending);
  auto count = [&](TColor c) {
    Integer n = 0;
    for (Integer y = 0; y < 20; ++y)
      for (Integer x = 0; x < 60; ++x) n += Px(x, y) == Rgb(c);
    return n;
  };
  for (bool themes : {false, true}) {
    // The common arrow has another colour with themes, so the colour to count follows the flag.
    TColor arrow = themes ? clGrayText : clBtnShadow;
    auto vista = Painter<TVistaStyleDisplay>(themes);
    Clear();
    vista->DrawHeader(Col(0), HeaderRect(0));
    EXPECT_EQ(count(arrow), 0) << "themes " << themes;
    // The flat painter is the counter-check: it shows that the counted colour does appear where
    // the common arrow is drawn, so the zero for Vista means something.
    auto flat = Painter<TFlatStyleDisplay>(themes);
    Clear();
    flat->DrawHeader(Col(0), HeaderRect(0));
    // Flat's own lines are clGrayText: 60 + 20 - 1 of them.
    EXPECT_GT(count(arrow), themes ? 79 : 0) << "themes " << themes;
  }
}

// The default painter has to stay first, because the inactive header test exempts index 0 when
// themes are on. Each call makes new painters, and the returned vector owns them.
std::vector<std::unique_ptr<TStyleDisplay>> AllPainters(TComponent* Owner, TCanvas* Canvas, bool Themes) {
  std::vector<std::unique_ptr<TStyleDisplay>> v;
  v.emplace_back(std::make_unique<TDefaultStyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TFlatStyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TOffice2007StyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TOffice2010StyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TOldStyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TOutlookStyleDisplay>(Owner));
  v.emplace_back(std::make_unique<TVistaStyleDisplay>(Owner));
  for (auto& p : v) {
    p->SetCanvas(Canvas);
    p->SetEnableThemes(Themes);
  }
  return v;
}

// The area right of the last column is the owner's colour in every style but the themed default.
TEST_F(HeaderStyles, InactiveHeadersInTheOwnersColour) {
  for (bool themes : {false, true}) {
    Integer index = 0;
    for (auto& p : AllPainters(G, Bmp.Canvas(), themes)) {
      Clear();
      p->DrawInactiveHeader(TRect{0, 0, 40, 20});
      if (!(themes && index == 0)) {  // the themed default draws the theme's left item instead
        EXPECT_EQ(Px(20, 10), Rgb(OwnerColor)) << "painter " << index << " themes " << themes;
      }
      ++index;
    }
  }
}

// Degenerate rectangles, glyphs larger than the header and very long captions, in every style
// and every draw operation, with and without themes: nothing may crash or touch memory it
// should not (the sanitizers watch).
TEST_F(HeaderStyles, DegenerateRectanglesDrawInEveryStyle) {
  TBitmap glyph;
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(64, 64);
  // A fixed seed repeats the same engine output on each run, so a failing round can be reached
  // again with the same build.
  std::mt19937 rng(26);
  auto pick = [&](Integer lo, Integer hi) { return std::uniform_int_distribution<Integer>(lo, hi)(rng); };
  const String longCaption(400, u'W');
  for (int round = 0; round < 100; ++round) {
    bool themes = pick(0, 1) == 1;
    TNxCustomColumn* c = Col(pick(0, 2));
    c->Header()->SetCaption(pick(0, 1) ? longCaption : String(u"Ab"));
    c->Header()->SetGlyph(pick(0, 1) ? &glyph : nullptr);
    c->Header()->SetDisplayMode(static_cast<TDisplayMode>(pick(0, 2)));
    c->Header()->SetAlignment(static_cast<TAlignment>(pick(0, 2)));
    c->Header()->SetOrientation(pick(0, 3) == 0 ? hoVertical : hoHorizontal);
    c->Header()->SetMultiLine(pick(0, 1) == 1);
    c->Footer()->SetCaption(pick(0, 1) ? longCaption : String(u"12"));
    c->Footer()->SetGlyph(pick(0, 1) ? &glyph : nullptr);
    c->Footer()->SetAlignment(static_cast<TAlignment>(pick(0, 2)));
    c->SetSorted(pick(0, 1) == 1);
    c->SetSortKind(pick(0, 1) ? skAscending : skDescending);
    G->Press(pick(0, 2) == 0 ? c : nullptr);
    // The origin may lie a few pixels outside the 200x40 bitmap on the left or top, or close to
    // its right and bottom edges.
    Integer left = pick(-5, 190), top = pick(-3, 38);
    // The sizes run from empty through a few pixels, too small for lines and insets, to far beyond
    // the bitmap: left 190 with width 5000 ends at x = 5190.
    Integer heights[] = {0, 1, 2, 3, 6, 20, 400};
    Integer widths[] = {0, 1, 2, 5, 31, 60, 5000};
    TRect r{left, top, left + widths[pick(0, 6)], top + heights[pick(0, 6)]};
    for (auto& p : AllPainters(G, Bmp.Canvas(), themes)) {
      p->DrawHeader(c, r);
      p->DrawFooter(c, r, pick(0, 1) == 1);
      // C++ leaves the order in which arguments are evaluated open, so another compiler may hand
      // these random flags out in a different order.
      p->DrawInput(c, r, pick(0, 1) == 1, pick(0, 1) == 1, pick(0, 1) == 1);
      p->DrawIndicator(r, pick(0, 3), pick(0, 1) == 1, pick(0, 1) == 1);
      p->DrawIndicatorState(r, pick(0, 1) == 1, pick(0, 1) == 1);
      p->DrawCornerBox(r, static_cast<TBoxLocation>(pick(0, 2)));
      p->DrawAreaSplitter(r);
      p->DrawInactiveHeader(r);
      p->DrawSortArrow(r.Left, r.Top, pick(0, 1) == 1);
      // AdjustHeaderTextRect changes its argument. The copy keeps r the same for the next painter.
      TRect t = r;
      p->AdjustHeaderTextRect(t);
    }
  }
  G->Press(nullptr);
}

// The grid paints its header through the painter of its HeaderStyle, and frames itself in the
// Office blue for both Office styles.
TEST_F(HeaderStyles, GridUsesThePainterOfItsStyle) {
  // The border is needed for the frame colour, which is read at pixel (0, 0) of the captured
  // control.
  G->SetBorderStyle(bsSingle);
  G->SetAppearanceOptions({});
  const Integer h = G->HeaderSize();
  // Stops the test on a header too low to probe, since y is taken at half its height and the
  // gradient cases divide by h.
  ASSERT_GT(h, 12);
  const Integer y = h / 2;
  struct Case {
    THeaderStyle Style;
    TColor Face;
    bool OfficeBorder;
  } cases[] = {
      {hsFlatBorders, HeaderColor, false},
      {hsOldStyle, clBtnFace, false},
      {hsOffice2007, BlendRatio(clWhite, SchemeColor(11), double(y) / h), true},
      {hsOffice2010, BlendRatio(SchemeColor(6), SchemeColor(7), double(y) / h), true},
      {hsOutlook, HeaderColor, false},
      {hsVista, static_cast<TColor>(0xF0F0F0), false},
  };
  Form->SetBounds(0, 0, 420, 320);
  Form->Show();
  for (const Case& c : cases) {
    G->SetHeaderStyle(c.Style);
    ProcessPendingEvents();
    // The style change is processed first and then a full repaint is forced, so the capture below
    // shows the new painter's header.
    G->Repaint();
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(G, &shot);
    // The capture includes the frame, so the margins turn client coordinates into bitmap ones. x =
    // 30 is the middle of the first column.
    TRect m = G->NonClientMargins();
    EXPECT_EQ(Rgb(shot.Canvas()->Pixel(m.Left + 30, m.Top + y)), Rgb(c.Face)) << "style " << int(c.Style);
    if (c.OfficeBorder) EXPECT_EQ(Rgb(shot.Canvas()->Pixel(0, 0)), Rgb(static_cast<TColor>(0xCF9365))) << int(c.Style);
    else EXPECT_NE(Rgb(shot.Canvas()->Pixel(0, 0)), Rgb(static_cast<TColor>(0xCF9365))) << int(c.Style);
  }
}

// doCustomOnly: no background and no content, only the custom drawing event, in every style.
TEST_F(HeaderStyles, CustomOnlyHeadersAndFootersOnlyRaiseTheirEvents) {
  Col(0)->Header()->SetCaption(u"Caption");
  Col(0)->Header()->SetDrawingOptions(doCustomOnly);
  Col(0)->Footer()->SetCaption(u"Footer");
  Col(0)->Footer()->SetDrawingOptions(doCustomOnly);
  for (bool themes : {false, true}) {
    Integer index = 0;
    for (auto& p : AllPainters(G, Bmp.Canvas(), themes)) {
      Integer headerEvents = 0, footerEvents = 0;
      // Counts an event only when both the column index and the rectangle are right, so an event
      // with wrong arguments fails like a missing one. The counters live for one pass of the loop,
      // so the painter must not draw after it.
      p->OnHeaderDraw = [&](TObject*, Integer i, TRect r) { headerEvents += i == 0 && r == HeaderRect(0); };
      p->OnDraw = [&](TObject*, Integer i, TRect) { footerEvents += i == 0; };
      Clear();
      p->DrawHeader(Col(0), HeaderRect(0));
      p->DrawFooter(Col(0), TRect{0, 20, 60, 40}, false);  // no grid-line strip
      EXPECT_EQ(headerEvents, 1) << "painter " << index;
      EXPECT_EQ(footerEvents, 1) << "painter " << index;
      // The scan takes in header rows 0 to 19 and footer rows 20 to 39, and x from 0 to 57.
      Integer painted = 0;
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 58; ++x) painted += Px(x, y) != Rgb(Sentinel);
      EXPECT_EQ(painted, 0) << "painter " << index << " themes " << themes;
      ++index;
    }
  }
}

// The room for the arrow: a sorted right-aligned caption stops 31 pixels early and the arrow
// sits in that room; a caption that pushes the arrow past the edge hides it with HideArrow.
TEST_F(HeaderStyles, SortArrowRoomAndHideArrow) {
  const TColor arrowFill = static_cast<TColor>(0xB5ACA5);
  // This painter fills its arrow with a colour of its own, so counting that colour finds the arrow
  // among caption and lines.
  auto p = Painter<TOffice2010StyleDisplay>();
  // Searches the whole bitmap and not just the header, because a long caption can push the arrow
  // beyond the 60 pixels of the column.
  auto arrowPixels = [&] {
    Integer n = 0;
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 200; ++x) n += Px(x, y) == Rgb(arrowFill);
    return n;
  };
  TNxCustomColumn* c = Col(0);
  c->SetSorted(true);
  c->SetSortKind(skAscending);
  c->Header()->SetCaption(u"Ab");
  c->Header()->SetAlignment(taRightJustify);
  p->DrawHeader(c, HeaderRect(0));
  // Arrow at x = 60 - 14 .. 60 - 6, its fill one row above the base line (y = 10 - 4 + 4).
  EXPECT_EQ(Px(50, 9), Rgb(arrowFill));
  EXPECT_GT(arrowPixels(), 0);
  c->Header()->SetAlignment(taLeftJustify);
  c->Header()->SetCaption(String(8, u'W'));  // wider than the column, the arrow still on the bitmap
  // The pass without HideArrow comes first and shows that the arrow would be drawn here, so the
  // zero in the second pass is due to the option.
  for (bool hide : {false, true}) {
    c->Header()->SetHideArrow(hide);
    Clear();
    p->DrawHeader(c, HeaderRect(0));
    if (hide) EXPECT_EQ(arrowPixels(), 0);
    else EXPECT_GT(arrowPixels(), 0);
  }
}

// Moving over the header from one column to the next repaints the two headers only with a
// painter that has sdaHoverEnabled: the themed default. Every painter without it leaves the
// header alone however the hover column changes.
TEST_F(HeaderStyles, HoverRepaintsTheHeaderOnlyWithHoverEnabled) {
  Form->SetBounds(0, 0, 420, 320);
  Form->Show();
  const Integer y = G->HeaderSize() / 2;
  auto hover = [&](THeaderStyle Style, bool Themes) {
    ThemeScope scope(Themes ? tskToolkit : tskNone);
    G->SetHeaderStyle(Style);
    // The pointer leaves the header and pending paints are finished before the handler is
    // attached. Otherwise the repaint caused by the new style would count as a hover repaint.
    SimulateMouseMove(G, {}, 200, 200);  // off the header, below the last column
    G->Repaint();
    ProcessPendingEvents();
    TStyleDisplay* painter = G->CurrentStyleDisplay();
    EXPECT_EQ(painter->StyleDisplayAttributes().Contains(sdaHoverEnabled), Style == hsAuto && Themes)
        << "style " << int(Style) << " themes " << Themes;
    std::vector<Integer> drawn;
    // The grid raises its header event from every header its painter draws.
    G->OnCustomDrawHeader = [&](TObject*, Integer Index, TRect) { drawn.push_back(Index); };
    for (Integer col : {0, 1, 2}) {
      // The centres of the three columns: x = 30, 90 and 150.
      SimulateMouseMove(G, {}, 30 + 60 * col, y);  // client coordinates
      ProcessPendingEvents();
      EXPECT_EQ(G->HoverColumn(), Col(col)) << "style " << int(Style);
    }
    // The handler refers to the local vector, so it has to be removed before the lambda returns.
    G->OnCustomDrawHeader = nullptr;
    return drawn;
  };
  for (THeaderStyle style : {hsAuto, hsFlatBorders, hsOffice2007, hsOffice2010, hsOldStyle, hsOutlook, hsVista})
    EXPECT_TRUE(hover(style, false).empty()) << "style " << int(style);
  std::vector<Integer> themed = hover(hsAuto, true);
  for (Integer col : {0, 1, 2})
    EXPECT_NE(std::find(themed.begin(), themed.end(), col), themed.end()) << "column " << col << " not repainted";
}

}  // namespace
