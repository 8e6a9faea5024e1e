// Pixels of the header styles: each painter draws headers, corner boxes, indicators and
// splitters straight onto a bitmap, and a table of probes checks the colours it leaves.
#include <gtest/gtest.h>

#include <memory>

#include "grid/NxDisplays.h"
#include "grid/NxGrid.h"
#include "grid/NxSharedDraw.h"
#include "grid/NxThemesSupport.h"
#include "platform/graphics/FontService.h"
#include "platform/ui/Forms.h"

namespace {

TColor Rgb(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }
constexpr TColor Sentinel = static_cast<TColor>(0x00FF00FF);  // magenta: "not painted"
constexpr TColor HeaderColor = static_cast<TColor>(0x0000FFFF);  // yellow header face
constexpr TColor OwnerColor = static_cast<TColor>(0x00336699);

class TPressGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  void Press(TNxCustomColumn* Column) { FFocusedColumn = Column; }
};

struct Probe {
  const char* What;
  Integer X, Y;
  TColor Color;
};

struct HeaderStyles : ::testing::Test {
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
    for (int i = 0; i < 3; ++i) {
      TNxCustomColumn* c = G->Columns()->Add<TNxTextColumn>(u"");
      c->SetWidth(60);
      c->Header()->SetColor(HeaderColor);
    }
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(200, 40);
    Clear();
  }
  void TearDown() override { delete Form; }
  void Clear() {
    Bmp.Canvas()->Brush()->SetStyle(bsSolid);
    Bmp.Canvas()->Brush()->SetColor(Sentinel);
    Bmp.Canvas()->FillRect(TRect{0, 0, 200, 40});
  }
  template <class T>
  std::unique_ptr<T> Painter(bool Themes = false) {
    auto p = std::make_unique<T>(G);
    p->SetCanvas(Bmp.Canvas());
    p->SetEnableThemes(Themes);
    return p;
  }
  TNxCustomColumn* Col(int i) { return G->Columns()->Item(i); }
  static TRect HeaderRect(int i) { return TRect{i * 60, 0, i * 60 + 60, 20}; }
  void HeaderBackgrounds(TStyleDisplay* p) {
    for (int i = 0; i < 3; ++i) p->DrawHeaderBackground(Col(i), HeaderRect(i));
  }
  TColor Px(Integer x, Integer y) { return Rgb(Bmp.Canvas()->Pixel(x, y)); }
  void Check(const std::vector<Probe>& Probes) {
    for (const Probe& p : Probes)
      EXPECT_EQ(Px(p.X, p.Y), Rgb(p.Color)) << p.What << " at (" << p.X << ", " << p.Y << ")";
  }
};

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
  p->DrawInactiveHeader(TRect{0, 0, 40, 20});
  Check({{"inactive header in the owner's colour", 20, 10, OwnerColor}});
}

}  // namespace
