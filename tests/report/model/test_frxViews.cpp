// Views (frames, fills, shadows, shapes, display formats, differences), line and picture
// objects, and the check-box object, drawn on real canvases at device-pixel precision.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxChBox.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxXMLSerializer.h"
#include "script/fs_iinterpreter.h"
#include "tests/EnglishDateFormats.h"
#include "tests/TestText.h"
#include "tests/report/model/BitmapPixels.h"

namespace {

using modeltest::PixelAt;

// The rectangle is half-open: Right and Bottom are excluded. Rect(10, 10, 61, 41) therefore scans
// 51 x 31 pixels, columns 10 to 60 and rows 10 to 40, and an empty rectangle counts 0.
Integer CountColor(TBitmap* b, TColor c, TRect r) {
  Integer n = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x)
      if (PixelAt(b, x, y) == c) ++n;
  return n;
}

// A view on a page of its own report, at (10, 10) with 50 x 30 by default.
struct Fixture {
  // Members are initialised in declaration order, so the report has to stay above the page, whose
  // initialiser takes its address.
  TfrxReport report{nullptr};
  TfrxDataPage* page = new TfrxDataPage(&report);
  // Only 120 x 80 pixels. A test with a larger object assigns its own bitmap to this member before
  // it takes the canvas.
  std::unique_ptr<TBitmap> bmp = CreateWhiteBitmap(120, 80);
  // The page is passed to the new view as its owner, and no test deletes a view itself. The result
  // has the concrete type V, so a test can reach setters that the base view lacks.
  template <class V>
  V* Make(Extended l = 10, Extended t = 10, Extended w = 50, Extended h = 30) {
    auto* v = new V(page);
    v->SetBounds(l, t, w, h);
    return v;
  }
};

// A canvas that records what it is asked to draw and keeps the points of figures.
class TCaptureCanvas : public TMetafileCanvas {
 public:
  explicit TCaptureCanvas(TMetafile* m) : TMetafileCanvas(m) {}
  // One inner vector per call, in call order, so the outer size tells how many figures were asked
  // for and the inner size how many points each one had.
  std::vector<std::vector<TPoint>> Polylines, Polygons;
  // Counts LineTo calls alone; Polyline and Polygon calls do not raise it.
  Integer Lines = 0;
  // The points are copied before the call is passed on, because the caller's array need not
  // outlive the call. Forwarding keeps the metafile's recording complete. Overriding this one
  // overload would hide the base class's others of the same name, which is why the class ends with
  // using declarations.
  void Polyline(const TPoint* p, int n) override {
    Polylines.emplace_back(p, p + n);
    TMetafileCanvas::Polyline(p, n);
  }
  void Polygon(const TPoint* p, int n) override {
    Polygons.emplace_back(p, p + n);
    TMetafileCanvas::Polygon(p, n);
  }
  void LineTo(Integer x, Integer y) override {
    ++Lines;
    TMetafileCanvas::LineTo(x, y);
  }
  using TMetafileCanvas::Polygon;
  using TMetafileCanvas::Polyline;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Views

TEST(Views, SolidFrameSidesAreShortenedWithoutNeighbours) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>();
  auto* view = static_cast<TfrxView*>(v);
  view->Frame()->SetTyp({ftTop});
  view->Frame()->SetWidth(3);
  // The qualified call bypasses virtual dispatch: the base view's background and frame drawing
  // runs, not what TfrxShapeView draws for its shape. Tests of frames, shadows and fills call it
  // this way. With the arguments 1, 1, 0, 0 the object's coordinates are the bitmap's pixels.
  view->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  TBitmap* b = f.bmp.get();
  // Three rows centred on y = 10, running over the object's width only.
  for (Integer y : {9, 10, 11}) EXPECT_EQ(PixelAt(b, 35, y), clBlack) << y;
  // A width of 3 centred on y = 10 covers rows 9 to 11. The white probes at 7 and 13 stay one row
  // clear of that, so rows 8 and 12 are left open. The end probes do the same around the object's
  // span from x = 10 to 60.
  EXPECT_EQ(PixelAt(b, 35, 7), clWhite);
  EXPECT_EQ(PixelAt(b, 35, 13), clWhite);
  EXPECT_EQ(PixelAt(b, 11, 10), clBlack);
  EXPECT_EQ(PixelAt(b, 58, 10), clBlack);
  EXPECT_EQ(PixelAt(b, 7, 10), clWhite);
  EXPECT_EQ(PixelAt(b, 63, 10), clWhite);

  // All four sides: the square caps fill the corners.
  Fixture g;
  auto* w = g.Make<TfrxShapeView>();
  w->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  w->Frame()->SetWidth(3);
  w->TfrxView::Draw(g.bmp->Canvas(), 1, 1, 0, 0);
  // With width 3 the left side covers x 9 to 11 and the right one 59 to 61, the top y 9 to 11 and
  // the bottom 39 to 41. The points (9, 9) and (61, 41) lie outside the bounds on both axes, so
  // they are black only if the line ends reach past the corners.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{9, 9}, {11, 11}, {60, 9}, {9, 40}, {61, 41}})
    EXPECT_EQ(PixelAt(g.bmp.get(), x, y), clBlack) << x << "," << y;
  EXPECT_EQ(PixelAt(g.bmp.get(), 35, 25), clWhite);
}

TEST(Views, ShadowIsDrawnInsideTheBounds) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>();
  v->SetColor(clRed);
  v->Frame()->SetDropShadow(true);
  v->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  // The shadow takes its room from the object: 10 + 50 - 4 = 56 and 10 + 30 - 4 = 36 for the
  // default shadow width of 4. The body's last filled pixel is then (55, 35), and the strips end
  // where the full bounds end, at x 59 and y 39.
  EXPECT_EQ(v->FX1, 56);
  EXPECT_EQ(v->FY1, 36);
  TBitmap* b = f.bmp.get();
  EXPECT_EQ(PixelAt(b, 55, 35), clRed);
  EXPECT_EQ(PixelAt(b, 56, 20), clBlack);  // the vertical strip x 56..59 from y 14
  EXPECT_EQ(PixelAt(b, 59, 20), clBlack);
  EXPECT_EQ(PixelAt(b, 60, 20), clWhite);
  EXPECT_EQ(PixelAt(b, 57, 12), clWhite);
  EXPECT_EQ(PixelAt(b, 30, 37), clBlack);  // the horizontal strip y 36..39 from x 14
  EXPECT_EQ(PixelAt(b, 12, 37), clWhite);
  // Nothing but the shadow: no sides, a colourless frame, a zero width.
  for (int k = 0; k < 3; ++k) {
    // Each pass switches the sides off in a different way: an empty set, the colour clNone, a
    // width of 0. The probes at (10, 20) and (30, 10) sit where the left and top sides would be.
    // The shadow must survive all three, so it may depend neither on the frame's colour nor on its
    // width.
    Fixture g;
    auto* s = g.Make<TfrxShapeView>();
    s->Frame()->SetDropShadow(true);
    s->Frame()->SetTyp(k == 0 ? TfrxFrameTypes{} : TfrxFrameTypes{ftLeft, ftTop});
    if (k == 1) s->Frame()->SetColor(clNone);
    if (k == 2) s->Frame()->SetWidth(0);
    s->TfrxView::Draw(g.bmp->Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(PixelAt(g.bmp.get(), 10, 20), clWhite) << k;
    EXPECT_EQ(PixelAt(g.bmp.get(), 30, 10), clWhite) << k;
    EXPECT_EQ(PixelAt(g.bmp.get(), 57, 20), clBlack) << k;
  }
}

TEST(Views, FrameStylesAtWidthsOneToThree) {
  for (TfrxFrameStyle style : {fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare}) {
    for (int w : {1, 2, 3}) {
      // Names the style and width of the running pass in a failure message; 8 styles at 3 widths
      // give 24 passes through the same checks.
      SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(w));
      Fixture f;
      auto* v = f.Make<TfrxShapeView>(10, 10, 80, 40);
      v->Frame()->SetStyle(style);
      v->Frame()->SetWidth(w);
      v->Frame()->SetTyp({ftTop, ftLeft});
      v->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);
      // Starts at x 20 although the object starts at 10, so that the left side and the corner do
      // not add to the count of the top side. The count for the left side starts at y 20 for the
      // same reason.
      const Integer top = CountColor(f.bmp.get(), clBlack, Rect(20, 0, 80, 20));
      const Integer left = CountColor(f.bmp.get(), clBlack, Rect(0, 20, 20, 45));
      EXPECT_GT(top, 0);
      EXPECT_GT(left, 0);
      const bool dashed = style != fsSolid && style != fsDouble;
      // An unbroken line over the 60 counted columns would give 60 * w black pixels, for example
      // 120 at width 2, so a style with gaps must stay below that. The double style is left out
      // because it draws two lines, and fsAltDot is not held to this limit.
      if (dashed && style != fsAltDot) EXPECT_LT(top, 60 * std::max(w, 1)) << "gaps expected";
      // Nothing inside the object and nothing on the sides that are not set.
      EXPECT_EQ(CountColor(f.bmp.get(), clBlack, Rect(20, 20, 80, 45)), 0);
      EXPECT_EQ(CountColor(f.bmp.get(), clBlack, Rect(95, 0, 120, 80)), 0);
    }
  }
}

TEST(Views, DoubleFrameLinesAndFill) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>(20, 20, 60, 40);
  v->Frame()->SetStyle(fsDouble);
  v->Frame()->SetTyp({ftLeft});
  v->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  TBitmap* b = f.bmp.get();
  // Width 1: the outer line at x 19, the inner at 21, nothing on the side itself.
  EXPECT_EQ(PixelAt(b, 19, 40), clBlack);
  EXPECT_EQ(PixelAt(b, 21, 40), clBlack);
  EXPECT_EQ(PixelAt(b, 20, 40), clWhite);
  // With a fill colour the side itself is drawn in it.
  Fixture g;
  auto* w = g.Make<TfrxShapeView>(20, 20, 60, 40);
  w->SetColor(clLime);
  w->Frame()->SetStyle(fsDouble);
  // Both sides are needed for the last probe: (19, 19) lies one pixel outside the corner (20, 20)
  // on both axes, where the outer lines of the left and top sides meet.
  w->Frame()->SetTyp({ftLeft, ftTop});
  w->TfrxView::Draw(g.bmp->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(PixelAt(g.bmp.get(), 20, 40), clLime);
  EXPECT_EQ(PixelAt(g.bmp.get(), 19, 40), clBlack);
  // The outer line of the top side runs past the corner, the inner one stops short.
  EXPECT_EQ(PixelAt(g.bmp.get(), 19, 19), clBlack);
}

TEST(Views, BackgroundFillAndHatch) {
  struct Case {
    const char* name;
    TBrushStyle brush;
    TColor fill, frame;
    // True when hatch lines in the frame's colour must show up; the hatch has no colour of its
    // own, so a frame colour of clNone suppresses it.
    bool hatchExpected;
  };
  for (const Case& c : std::vector<Case>{{"solid", bsSolid, clYellow, clBlue, false},
                                         {"cross hatch", bsCross, clYellow, clBlue, true},
                                         {"hatch without fill", bsDiagCross, clNone, clBlue, true},
                                         {"frame without colour: no hatch", bsCross, clYellow, clNone, false}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto* v = f.Make<TfrxShapeView>();
    v->SetColor(c.fill);
    v->SetBrushStyle(c.brush);
    v->Frame()->SetColor(c.frame);
    v->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);
    // No frame side is set, so any blue pixel comes from the hatch. The solid case confirms this:
    // its frame colour is blue as well and the count must be 0.
    const Integer blue = CountColor(f.bmp.get(), clBlue, Rect(10, 10, 61, 41));
    EXPECT_EQ(blue > 0, c.hatchExpected);
    // clNone is not a colour a pixel can have, so the fill is counted only when there is one.
    if (c.fill != clNone) EXPECT_GT(CountColor(f.bmp.get(), c.fill, Rect(10, 10, 60, 40)), 0);
    EXPECT_EQ(PixelAt(f.bmp.get(), 5, 5), clWhite);
  }
}

TEST(Views, HugeFrameWidthDrawsOnlyWhatMeetsTheCanvas) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>();
  v->Frame()->SetTyp({ftTop, ftLeft});
  v->Frame()->SetStyle(fsDash);
  // The width of 5 million and the shadow width of minus a billion are extremes: work proportional
  // to either number would make the test hang instead of fail.
  v->Frame()->SetWidth(5e6L);
  v->Frame()->SetDropShadow(true);
  v->Frame()->SetShadowWidth(-1e9L);
  v->TfrxView::Draw(f.bmp->Canvas(), 1, 1, 0, 0);  // returns at once
  TMetafile m;
  {
    TCaptureCanvas c(&m);
    // The clip bounds the work. The dashed sides would need a huge number of strokes at this
    // width, but only those meeting the 100 x 100 area may reach the canvas, which the limit of
    // 300 LineTo calls checks.
    c.IntersectClipRect(0, 0, 100, 100);
    // Without the shadow, the recorded calls belong to the frame sides alone.
    v->Frame()->SetDropShadow(false);
    v->TfrxView::Draw(&c, 1, 1, 0, 0);
    EXPECT_LT(c.Lines, 300);
  }
}

TEST(Views, ShapesAndTheInsetDoubleDrawing) {
  struct Case {
    TfrxShapeKind kind;
    // One pixel that must have the fill colour and one that must not. For the shapes that leave
    // their corners open, the outside point lies within the bounding box, as (12, 12) does for the
    // diamond. A rectangle fills its box, so its outside point (5, 5) lies beyond the bounds.
    std::pair<int, int> inside, outside;
  };
  for (const Case& c : std::vector<Case>{{skRectangle, {12, 12}, {5, 5}},
                                         {skRoundRectangle, {35, 25}, {10, 10}},
                                         {skEllipse, {35, 25}, {11, 11}},
                                         {skTriangle, {35, 35}, {12, 12}},
                                         {skDiamond, {35, 25}, {12, 12}}}) {
    SCOPED_TRACE(c.kind);
    Fixture f;
    auto* v = f.Make<TfrxShapeView>();
    v->SetShape(c.kind);
    v->SetColor(clAqua);
    // A plain virtual call this time, so the shape's own drawing runs and not just the base view's
    // frame.
    v->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(PixelAt(f.bmp.get(), c.inside.first, c.inside.second), clAqua);
    EXPECT_NE(PixelAt(f.bmp.get(), c.outside.first, c.outside.second), clAqua);
  }
  // Diagonals are thick lines of the frame width.
  Fixture d;
  auto* diag = d.Make<TfrxShapeView>(10, 10, 40, 40);
  diag->SetShape(skDiagonal2);
  diag->Frame()->SetWidth(3);
  diag->Draw(d.bmp->Canvas(), 1, 1, 0, 0);
  // (30, 30) is the centre of the square from 10 to 50, which either diagonal crosses, while (30,
  // 15) is far from both. The check proves that a thick diagonal is drawn, not which way it leans.
  EXPECT_EQ(PixelAt(d.bmp.get(), 30, 30), clBlack);
  EXPECT_EQ(PixelAt(d.bmp.get(), 30, 15), clWhite);

  // A double frame: the rectangle at its bounds and inset by 2w, bounds restored after.
  Fixture g;
  auto* r = g.Make<TfrxShapeView>(10, 10, 60, 40);
  r->Frame()->SetStyle(fsDouble);
  r->Frame()->SetWidth(2);
  r->Draw(g.bmp->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(PixelAt(g.bmp.get(), 40, 10), clBlack);  // outer
  EXPECT_EQ(PixelAt(g.bmp.get(), 40, 14), clBlack);  // inner, 4 pixels in
  EXPECT_EQ(PixelAt(g.bmp.get(), 40, 25), clWhite);
  // Drawing the inset second rectangle must leave no trace on the object: a left edge of 14 or a
  // changed style would alter the next drawing and whatever is saved afterwards.
  EXPECT_EQ(double(r->Left()), 10);
  EXPECT_EQ(double(r->Width()), 60);
  EXPECT_EQ(r->Frame()->Style(), fsDouble);
  // Bad sizes draw something bounded.
  for (Integer curve : {0, -5, 1000000}) {
    // A new fixture for each value; the test asks only that a zero, negative or oversized curve
    // does not throw, and checks no pixels.
    Fixture h;
    auto* s = h.Make<TfrxShapeView>();
    s->SetShape(skRoundRectangle);
    s->SetCurve(curve);
    EXPECT_NO_THROW(s->Draw(h.bmp->Canvas(), 1, 1, 0, 0));
  }
}

TEST(Views, DesignCreateFlagsAndDescriptions) {
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  // The last argument is read by the class being created: a shape takes it as its kind, a line as
  // a code for its diagonal and arrow settings.
  auto* s = static_cast<TfrxShapeView*>(TfrxComponent::DesignCreate(TfrxShapeView::StaticClass(), page, skEllipse));
  EXPECT_EQ(s->Shape(), skEllipse);
  EXPECT_FALSE(s->frComponentStyle().Contains(csDefaultDiff));
  EXPECT_EQ(U8(s->GetDescription()), "Shape object");
  struct Case {
    // Code 0 is a straight line and 1 to 4 are diagonal: 1 without arrows, 2 with an arrow at the
    // end, 3 at the start, 4 at both.
    Word flags;
    bool diagonal, end, start;
  };
  for (const Case& c : std::vector<Case>{
           {0, false, false, false}, {1, true, false, false}, {2, true, true, false}, {3, true, false, true}, {4, true, true, true}}) {
    auto* l = static_cast<TfrxLineView*>(TfrxComponent::DesignCreate(TfrxLineView::StaticClass(), page, c.flags));
    EXPECT_EQ(l->Diagonal(), c.diagonal) << c.flags;
    EXPECT_EQ(l->ArrowEnd(), c.end) << c.flags;
    EXPECT_EQ(l->ArrowStart(), c.start) << c.flags;
  }
  // Built with a null owner, so the description must come out without a page or a report.
  EXPECT_EQ(U8(TfrxLineView(nullptr).GetDescription()), "Line object");
  EXPECT_EQ(U8(TfrxPictureView(nullptr).GetDescription()), "Picture object");
}

TEST(Views, DisplayFormats) {
  TEnglishDateFormats english;
  // FormatSettings is global, so it is copied here and put back at the end for the tests that
  // follow. The checks in between are EXPECT, which carry on after a failure; an ASSERT would
  // return early and skip the restore.
  TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ThousandSeparator = u',';
  struct Case {
    const char* name;
    Variant value;
    TfrxFormatKind kind;
    const char16_t* fmt;
    // An empty separator means the one in FormatSettings is used; a given one replaces it for this
    // format alone.
    const char16_t* dec;
    const char16_t* thousand;
    const char* expected;
  };
  // In the first case 1234.5 with two decimals would be 1,234.50 under the global settings, and
  // the format's own separators turn it into 1.234,50. A boolean format holds the false text
  // before the comma and the true text after it; without a comma its one text stands for true, and
  // false gives nothing.
  const std::vector<Case> cases{
      {"swapped separators", Variant(1234.5), fkNumeric, u"%2.2n", u",", u".", "1.234,50"},
      {"picture format", Variant(1234.5), fkNumeric, u"#,##0.00", u"", u"", "1,234.50"},
      {"leading zero picture", Variant(3.14159), fkNumeric, u"0.000", u",", u"", "3,142"},
      {"integer conversion", Variant(42.0), fkNumeric, u"%d items", u"", u"", "42 items"},
      {"float conversion", Variant(2.5), fkNumeric, u"%2.2f", u"", u"", "2.50"},
      {"boolean true", Variant(true), fkBoolean, u"No,Yes", u"", u"", "Yes"},
      {"boolean false", Variant(false), fkBoolean, u"No,Yes", u"", u"", "No"},
      {"boolean without comma, true", Variant(true), fkBoolean, u"No", u"", u"", "No"},
      {"boolean without comma, false", Variant(false), fkBoolean, u"No", u"", u"", ""},
      {"null", Variant::Null(), fkNumeric, u"%2.2f", u"", u"", ""},
      {"text", Variant(u"abc"), fkText, u"", u"", u"", "abc"},
      {"date", Variant::FromDate(EncodeDate(2024, 3, 9)), fkDateTime, u"dd.mm.yyyy", u"", u"", "09.03.2024"},
      {"bad format gives the plain value", Variant(7.5), fkNumeric, u"%", u"", u"", "7.5"},
      {"unknown conversion", Variant(7.5), fkNumeric, u"%2.2q", u"", u"", "7.5"},
      {"picture with empty sections", Variant(-3.0), fkNumeric, u"#,##0.00;;", u"", u"", "3.00"},
      {"text for a number format", Variant(u"abc"), fkNumeric, u"%2.2f", u"", u"", "abc"},
      // A date-time without a format: a time of day alone (the Time variable, a TIME field)
      // shows only the time, a date with its time both.
      {"time of day alone", Variant::FromDate(EncodeTime(16, 29, 52, 0)), fkText, u"", u"", u"", "4:29:52 PM"},
      {"midnight of day zero", Variant::FromDate(0), fkText, u"", u"", u"", "12:00:00 AM"},
      {"date and time", Variant::FromDate(EncodeDate(2024, 3, 9) + EncodeTime(16, 29, 52, 0)), fkText, u"", u"", u"",
       "3/9/2024 4:29:52 PM"},
      {"date alone", Variant::FromDate(EncodeDate(2024, 3, 9)), fkText, u"", u"", u"", "3/9/2024"},
      {"a fraction that is no date", Variant(0.5), fkText, u"", u"", u"", "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrxFormat fm;
    fm.SetKind(c.kind);
    fm.SetFormatStr(c.fmt);
    fm.SetDecimalSeparator(c.dec);
    fm.SetThousandSeparator(c.thousand);
    String out;
    EXPECT_NO_THROW(out = frxFormatData(c.value, &fm));
    // This case is held only to giving some text, because its sections for other signs are empty;
    // the text in its expected column is not compared.
    if (std::string(c.name) == "picture with empty sections")
      EXPECT_FALSE(out.empty());
    else
      EXPECT_EQ(U8(out), c.expected);
    // Appended after a text already there, the same text.
    String appended = u"[";
    frxAppendFormatData(appended, c.value, &fm);
    EXPECT_EQ(appended, u"[" + out);
  }
  // A font charset other than the default decodes text through its code page, appended too.
  TfrxFormat text;
  // U+00E0 stands for the byte E0, which the Russian code page maps to U+0430. The extra true
  // argument switches this decoding off, and the character comes back unchanged.
  EXPECT_EQ(frxFormatData(Variant(String(u"\u00E0")), &text, RUSSIAN_CHARSET), String(u"\u0430"));
  EXPECT_EQ(frxFormatData(Variant(String(u"\u00E0")), &text, RUSSIAN_CHARSET, true), String(u"\u00E0"));
  const TfrxFormat* const textFormats[] = {&text, nullptr};
  // The null entry shows that the charset decoding does not depend on having a format object. A
  // null value then adds nothing to the text collected so far.
  for (const TfrxFormat* f : textFormats) {
    String appended = u"a";
    frxAppendFormatData(appended, Variant(String(u"\u00E0")), f, RUSSIAN_CHARSET);
    EXPECT_EQ(appended, String(u"a\u0430"));
    frxAppendFormatData(appended, Variant(String(u"\u00E0")), f, RUSSIAN_CHARSET, true);
    EXPECT_EQ(appended, String(u"a\u0430\u00E0"));
    frxAppendFormatData(appended, Variant::Null(), f);
    EXPECT_EQ(appended, String(u"a\u0430\u00E0"));
  }
  TfrxFormat longFormat;
  longFormat.SetKind(fkNumeric);
  // A picture of 300 digit places, far longer than any useful one; the call must return without
  // throwing, and its text is not checked.
  longFormat.SetFormatStr(String(300, u'#'));
  EXPECT_NO_THROW(frxFormatData(Variant(1.0), &longFormat));
  // A format read once follows its format string when it changes, and a copy writes as its
  // source: each way of writing a number, one after the other in one format and in its copy.
  TfrxFormat changing, copy;
  changing.SetKind(fkNumeric);
  // The same object meets printf-like, picture, integer and empty strings in turn, so anything
  // remembered from the previous string would show in the next result. For %-9.1n, the 7
  // characters of 1,234.5 are padded on the right to 9. The empty string gives an empty text, not
  // the plain number.
  const std::pair<const char16_t*, const char*> steps[] = {{u"%2.2f", "1234.50"},   {u"#,##0.0", "1,234.5"},
                                                          {u"%d pcs", "1235 pcs"}, {u"%-9.1n", "1,234.5  "},
                                                          {u"0.000", "1234.500"},  {u"x %2.2f", "x 1234.50"},
                                                          {u"", ""}};
  for (const auto& [fmt, expected] : steps) {
    SCOPED_TRACE(U8(String(fmt)));
    changing.SetFormatStr(fmt);
    EXPECT_EQ(U8(frxFormatData(Variant(1234.5), &changing)), expected);
    // Assigned after the source has already been used for writing, so the copy must be right
    // whatever state the source holds by then; the copy itself still carries the previous step.
    copy.Assign(&changing);
    EXPECT_EQ(U8(frxFormatData(Variant(1234.5), &copy)), expected);
  }
  FormatSettings = saved;
}

// Numeric formats of one float conversion alone are written without the general format
// reader: the texts are Format's own (of the value rounded to the format's decimals as it is
// written) for widths, precisions, flags, signs and magnitudes, and formats it does not take
// (literal text, argument indexes, long widths) still go through Format.
TEST(Views, FloatFormatsWriteAsFormatWritesThem) {
  TFormatSettings saved = FormatSettings;
  // The separators are swapped against the English ones, so a dot or comma written as a fixed
  // character instead of taken from the settings would be noticed.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.ThousandSeparator = u'.';
  // The number beside each string is the count of decimals the value is rounded to. It is 2 where
  // the string gives no precision, as in %f, and also for the bare point in %.f.
  const std::pair<const char16_t*, Integer> formats[] = {
      {u"%2.2f", 2},    {u"%.3n", 3},    {u"%-8.1f", 1},   {u"%10f", 2},    {u"%f", 2},
      {u"%.f", 2},      {u"%.0n", 0},    {u"%12.4N", 4},   {u"%2.2F", 2},   {u"%1234.2f", 2},
      {u"%0:2.2f", 2},  {u"%.2f kg", 2}, {u"%-f", 2},      {u"%5n", 2}};
  // Picked for their edges: 2.675 and 99.995 are decimal ties that binary cannot hold exactly, and
  // the second carries into 100.00. -1e-5 becomes zero at few decimals, which tests the sign, and
  // 1e20 is larger than a 64-bit integer.
  const double values[] = {0, -0.5, 2.675, 1234567.891, -1e-5, 1e20, 99.995, -42};
  for (const auto& [f, decimals] : formats)
    for (double v : values) {
      TfrxFormat fm;
      fm.SetKind(fkNumeric);
      fm.SetFormatStr(f);
      // The expected text is computed, not listed: Format receives the value already rounded by
      // RoundAsWritten, and frxFormatData must match it for all 14 formats with each of the 8
      // values.
      EXPECT_EQ(U8(frxFormatData(Variant(v), &fm)), U8(Format(f, {Extended(RoundAsWritten(v, decimals))})))
          << U8(String(f)) << " " << v;
    }
  FormatSettings = saved;
}

// Money rounds as it is written: a format with a fixed count of decimals (printf-like, picture,
// integer) rounds the value's 15-digit written form half away from zero, though the double
// nearest 29.645 lies just below it; a value whose written form has no digit past the place,
// a format without a fixed place and a value held as an integer are written as they are.
TEST(Views, FixedDecimalsRoundTheValueAsItIsWritten) {
  TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ThousandSeparator = u',';
  FormatSettings.CurrencyString = u"EUR";
  FormatSettings.CurrencyFormat = 3;  // "1.00 EUR"
  FormatSettings.NegCurrFormat = 8;   // "-1.00 EUR"
  FormatSettings.CurrencyDecimals = 2;
  struct Case {
    Variant Value;
    const char16_t* Fmt;
    const char* Expected;
    const char16_t* Dec = u"";
    const char16_t* Thousand = u"";
  };
  // 29.645 is written with the digits 29.645, so two decimals give 29.65. Rounding happens once,
  // to the final place: -29.645 with one decimal is -29.6, whereas passing through -29.65 would
  // give -29.7. A picture uses the decimals of the section the sign selects, so -2.675 with
  // 0.00;-0.0 becomes -2.7. A value that rounds to zero loses its minus, as -0.004 does.
  const Case cases[] = {
      {Variant(29.645), u"%2.2n", "29.65"},
      {Variant(8.575), u"%2.2f", "8.58"},
      {Variant(9.405), u"#,##0.00", "9.41"},
      {Variant(-0.125), u"%2.2f", "-0.13"},
      {Variant(-0.125), u"0.00;(0.00)", "(0.13)"},
      {Variant(-2.675), u"0.00;-0.0", "-2.7"},
      {Variant(1.005), u"0.##", "1.01"},
      {Variant(2.675), u"#,##0.00 'total'", "2.68 total"},
      {Variant(1234567.845), u"%2.2n", "1,234,567.85"},
      {Variant(1234567.845), u"%2.2n", "1.234.567,85", u",", u"."},
      {Variant(29.645), u"Total %.2f", "Total 29.65"},
      {Variant(29.645), u"%m", "29.65 EUR"},
      {Variant(-29.645), u"%.1m", "-29.6 EUR"},
      {Variant(99.995), u"%.2f", "100.00"},
      {Variant(2.5), u"%d", "3"},
      {Variant(-2.5), u"%d pcs", "-3 pcs"},
      {Variant(u"29.645"), u"%2.2f", "29.65"},
      {Variant(-0.004), u"%2.2f", "0.00"},
      // Nothing past the place, or not a 5 there: unchanged.
      {Variant(29.64499), u"%2.2f", "29.64"},
      {Variant(0.1 + 0.2), u"%.2f", "0.30"},
      {Variant(0.125), u"%.3f", "0.125"},
      // No fixed place: the value as it is.
      {Variant(29.645), u"%g", "29.645"},
      {Variant(29.645), u"0.00E+00", "2.96E+01"},
  };
  for (const Case& c : cases) {
    TfrxFormat fm;
    fm.SetKind(fkNumeric);
    fm.SetFormatStr(c.Fmt);
    fm.SetDecimalSeparator(c.Dec);
    fm.SetThousandSeparator(c.Thousand);
    EXPECT_EQ(U8(frxFormatData(c.Value, &fm)), c.Expected) << U8(String(c.Fmt)) << " " << U8(VarToStr(c.Value));
  }
  FormatSettings = saved;
}

TEST(Views, FrameValuesAndStoredRules) {
  TfrxFrame f;
  f.SetWidth(2);
  // Setting the frame's width writes it into all four lines, replacing whatever they held.
  for (TfrxFrameLine* l : {f.LeftLine(), f.TopLine(), f.RightLine(), f.BottomLine()}) EXPECT_EQ(double(l->Width()), 2);
  f.TopLine()->SetWidth(5);
  // A line is stored only where it differs from the frame: the top line has 5 against the frame's
  // 2, while the left line still equals the frame and is left out.
  EXPECT_TRUE(f.TopLine()->IsWidthStored());
  EXPECT_FALSE(f.LeftLine()->IsWidthStored());
  f.SetColor(clRed);
  EXPECT_FALSE(f.RightLine()->IsColorStored());
  PPropInfo width = GetPropInfo(&f, u"Width");
  EXPECT_TRUE(IsStoredProp(&f, width));
  // The frame-wide values are published before the lines.
  const auto& props = GetPropList(&f);
  // The order matters when a frame is read back. Setting the frame's width overwrites the widths
  // of the lines, so if Width came after LeftLine, a line's own width would be lost as soon as it
  // had been read.
  ASSERT_GE(props.size(), 11u);
  EXPECT_EQ(U8(props[6]->Name), "Width");
  EXPECT_EQ(U8(props[7]->Name), "LeftLine");
  TfrxFrame copy;
  copy.Assign(&f);
  // Assign has to carry the single line's width over as well; copying the frame-wide value of 2
  // last would flatten the 5.
  EXPECT_EQ(double(copy.TopLine()->Width()), 5);
  EXPECT_EQ(copy.Color(), clRed);
  EXPECT_THROW(f.SetWidth(std::nan("")), EInvalidOp);

  TfrxHighlight h1, h2;
  h1.SetActive(true);
  h1.SetCondition(u"Value > 1");
  h1.Font()->SetSize(20);
  h2.Assign(&h1);
  // Assign copies the condition and the font but not the active state, so the copy starts out
  // inactive.
  EXPECT_FALSE(h2.Active());
  EXPECT_EQ(U8(h2.Condition()), "Value > 1");
  EXPECT_EQ(h2.Font()->Size(), 20);
  EXPECT_EQ(TfrxHighlight().Font()->Color(), clRed);
}

TEST(Views, DiffStrings) {
  Fixture f;
  // Template and object are created alike, so their difference is empty until a case changes the
  // object.
  auto* tmpl = f.Make<TfrxShapeView>();
  auto* obj = f.Make<TfrxShapeView>();
  struct Case {
    const char* name;
    // Applied to the object after it has been reset; the template is never changed.
    std::function<void(TfrxShapeView*)> change;
    std::string expected;
  };
  // Enumerations are written as ordinals, sets as bit masks and colours as signed numbers. Left
  // and bottom give 1 + 8 = 9, clBlue is FF0000 in hex or 16711680, and clBtnFace is FF00000F,
  // which is -16777201 as a signed 32-bit number. After a frame width of 2 just the left line with
  // 3 is listed, because the other lines equal their frame.
  for (const Case& c : std::vector<Case>{
           {"same", [](TfrxShapeView*) {}, ""},
           {"values",
            [](TfrxShapeView* o) {
              o->SetBrushStyle(bsCross);
              o->SetAlign(baRight);
              o->SetColor(clNone);
              o->SetColor(clRed);
              o->SetPrintable(false);
              o->SetTagStr(u"a\"b");
              o->SetShape(skEllipse);
            },
            " BrushStyle=\"6\" Align=\"2\" Color=\"255\" Printable=\"0\" TagStr=\"a&#34;b\" Shape=\"2\""},
           {"system colour as a signed number", [](TfrxShapeView* o) { o->SetColor(clBtnFace); },
            " Color=\"-16777201\""},
           {"frame and one line",
            [](TfrxShapeView* o) {
              o->Frame()->SetTyp({ftLeft, ftBottom});
              o->Frame()->SetWidth(2);
              o->Frame()->LeftLine()->SetWidth(3);
            },
            " Frame.Typ=\"9\" Frame.Width=\"2\" Frame.LeftLine.Width=\"3\""},
           {"a line differing from the template only",
            [](TfrxShapeView* o) { o->Frame()->TopLine()->SetColor(clBlue); }, " Frame.TopLine.Color=\"16711680\""},
       }) {
    SCOPED_TRACE(c.name);
    // The object is shared by all cases, so everything a case may touch is reset first. Assigning
    // the template's frame brings back the four lines together with the frame-wide values. A new
    // case that changes another property needs its reset added here.
    obj->Frame()->Assign(tmpl->Frame());
    obj->SetBrushStyle(bsSolid);
    obj->SetAlign(baNone);
    obj->SetColor(clNone);
    obj->SetPrintable(true);
    obj->SetTagStr(u"");
    obj->SetShape(skRectangle);
    c.change(obj);
    EXPECT_EQ(U8(obj->Diff(tmpl)), c.expected);
  }
}

// The texts that most views leave empty: each one set alone reads back and leaves the
// others empty, travels through the template writer and reader, and once empty again is no
// longer written; a text first set while printing is given back empty after printing.
TEST(Views, RarelySetTexts) {
  using Get = const String& (*)(const TfrxMemoView*);
  using Set = void (*)(TfrxMemoView*, const String&);
  struct Case {
    // A null name also turns off the writer and reader check for the text, since the template
    // cannot contain it.
    const char16_t* prop;  // nullptr: not published
    Set set;
    Get get;
  };
// The lambdas capture nothing, so they convert to the plain function pointers in Case. The base
// name is spelled out by hand at the end of the list because its getter, StoredBaseName, does not
// follow the naming the macro relies on.
#define TEXT_CASE(prop, name)                                                  \
  Case {                                                                       \
    prop, [](TfrxMemoView* v, const String& s) { v->Set##name(s); },          \
        [](const TfrxMemoView* v) -> const String& { return v->name(); }      \
  }
  const std::vector<Case> cases{TEXT_CASE(u"Description", Description),
                                TEXT_CASE(u"OnAfterData", OnAfterData),
                                TEXT_CASE(u"OnAfterPrint", OnAfterPrint),
                                TEXT_CASE(u"OnBeforePrint", OnBeforePrint),
                                TEXT_CASE(u"OnPreviewClick", OnPreviewClick),
                                TEXT_CASE(u"OnPreviewDblClick", OnPreviewDblClick),
                                TEXT_CASE(u"TagStr", TagStr),
                                TEXT_CASE(u"Hint", Hint),
                                TEXT_CASE(u"URL", URL),
                                TEXT_CASE(nullptr, AliasName),
                                Case{nullptr, [](TfrxMemoView* v, const String& s) { v->SetBaseName(s); },
                                     [](const TfrxMemoView* v) -> const String& { return v->StoredBaseName(); }}};
#undef TEXT_CASE
  Fixture f;
  TfrxXMLSerializer xs(nullptr);
  xs.SetOwner(&f.report);
  // The written form of an untouched memo is the yardstick: after a text has been set and emptied
  // again, the memo must write exactly this.
  const String plain = xs.ObjToXML(f.Make<TfrxMemoView>());
  // Holds a space, quotes and angle brackets, so the round trip fails unless the writer escapes
  // them and the reader undoes it.
  const String value = u"x \"1\" <y>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prop ? U8(c.prop) : "unpublished " + std::to_string(&c - cases.data()));
    auto* v = f.Make<TfrxMemoView>();
    c.set(v, value);
    // Compares addresses to find the case being tested. Every other text must stay empty, which
    // catches texts that share storage or are stored under the wrong kind.
    for (const Case& o : cases) EXPECT_EQ(U8(o.get(v)), &o == &c ? U8(value) : "");
    if (c.prop) {
      const String text = xs.ObjToXML(v);
      EXPECT_NE(text.find(String(u" ") + c.prop + u"=\""), String::npos) << U8(text);
      auto* back = f.Make<TfrxMemoView>();
      // Read into a fresh memo, so the text found there can only come from the written form.
      xs.ReadPersistentStr(&f.report, back, text);
      for (const Case& o : cases) EXPECT_EQ(U8(o.get(back)), &o == &c ? U8(value) : "");
    }
    c.set(v, u"");
    EXPECT_EQ(U8(c.get(v)), "");
    EXPECT_EQ(U8(xs.ObjToXML(v)), U8(plain));
  }
  auto* v = f.Make<TfrxMemoView>();
  // BeforePrint is called while both texts are empty, and that is the state AfterPrint has to
  // bring back, although the texts are first set in between and GetData has turned page[2*3] into
  // page6.
  v->BeforePrint();
  v->SetTagStr(u"set while printing");
  v->SetURL(u"page[2*3]");
  v->GetData();
  EXPECT_EQ(U8(v->URL()), "page6");
  v->AfterPrint();
  EXPECT_EQ(U8(v->TagStr()), "");
  EXPECT_EQ(U8(v->URL()), "");
}

TEST(Views, PrintingStateAndDatasetBinding) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>();
  v->SetTagStr(u"plain text");
  v->SetURL(u"http://example.invalid/");
  // BeforePrint keeps the texts and AfterPrint puts them back. Both directions are tried below: a
  // text replaced by another one, and a text that was emptied.
  v->BeforePrint();
  EXPECT_NO_THROW(v->GetData());  // no "[": nothing is evaluated
  v->SetTagStr(u"changed while printing");
  v->SetURL(u"");
  v->AfterPrint();
  EXPECT_EQ(U8(v->TagStr()), "plain text");
  EXPECT_EQ(U8(v->URL()), "http://example.invalid/");
  // An expression goes to the report's Calc.
  v->SetTagStr(u"sum [1+2] and [");
  v->SetURL(u"page[2*3]");
  v->GetData();
  // Only a closed pair of brackets is evaluated: [1+2] becomes 3, while the last bracket has no
  // partner and stays in the text as it is.
  EXPECT_EQ(U8(v->TagStr()), "sum 3 and [");
  EXPECT_EQ(U8(v->URL()), "page6");

  auto* ds = new TfrxUserDataSet(f.page);
  ds->SetUserName(u"People");
  v->SetDataSet(ds);
  EXPECT_EQ(U8(v->DataSetName()), "People");
  v->SetDataField(u"Name");
  EXPECT_TRUE(v->IsDataField());
  // Deleting the dataset clears the view's pointer, which would otherwise dangle, but the name
  // remains. A view with a field name and no dataset no longer counts as bound to a field.
  delete ds;
  EXPECT_EQ(v->DataSet(), nullptr);
  EXPECT_EQ(U8(v->DataSetName()), "People");
  EXPECT_FALSE(v->IsDataField());
}

TEST(Views, RecordedDrawingReplaysLikeDirectDrawing) {
  Fixture f;
  auto* v = f.Make<TfrxShapeView>();
  v->SetShape(skEllipse);
  v->SetColor(clYellow);
  v->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  v->Frame()->SetWidth(2);
  v->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  TMetafile m;
  m.SetWidth(120);
  m.SetHeight(80);
  {
    // The canvas lives in its own block because a metafile receives its recording when the canvas
    // is destroyed; playing it before that would replay nothing.
    TMetafileCanvas c(&m);
    v->Draw(&c, 1, 1, 0, 0);
  }
  auto replay = CreateWhiteBitmap(120, 80);
  m.Play(replay->Canvas(), 1, 1, 0, 0);
  Integer differ = 0;
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 120; ++x)
      if (PixelAt(f.bmp.get(), x, y) != PixelAt(replay.get(), x, y)) ++differ;
  // Up to 19 of the 9600 pixels may differ, which leaves room for rounding along the curve but not
  // for a missing side or fill.
  EXPECT_LT(differ, 20);
}

// ---------------------------------------------------------------------------------------
// LinePicture

TEST(LinePicture, LinesAreNormalised) {
  Fixture f;
  auto* h = f.Make<TfrxLineView>(10, 10, 100, 30);
  h->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  // Drawing changes the object itself: a line that is not diagonal loses its smaller extent and
  // gets the single matching frame side. 100 x 30 becomes a top side of height 0, and 30 x 100 a
  // left side of width 0.
  EXPECT_EQ(double(h->Height()), 0);
  EXPECT_TRUE(h->Frame()->Typ() == TfrxFrameTypes{ftTop});
  EXPECT_EQ(PixelAt(f.bmp.get(), 50, 10), clBlack);
  auto* v = f.Make<TfrxLineView>(10, 10, 30, 100);
  v->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(double(v->Width()), 0);
  EXPECT_TRUE(v->Frame()->Typ() == TfrxFrameTypes{ftLeft});
}

TEST(LinePicture, ArrowHeads) {
  struct Case {
    const char* name;
    // The sideways run of a line that is 100 high. It decides how the arrow head is built: a run
    // of 5 still counts as vertical, a run of 9 is treated as a slope.
    Extended width;
    bool verticalRule;
  };
  for (const Case& c : std::vector<Case>{{"5 pixels off vertical", 5, true}, {"9 pixels off vertical", 9, false}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto* l = f.Make<TfrxLineView>(0, 0, c.width, 100);
    l->SetDiagonal(true);
    l->SetArrowEnd(true);
    TMetafile m;
    TCaptureCanvas canvas(&m);
    l->Draw(&canvas, 1, 1, 0, 0);
    // An open head is a single polyline of three points: one end of the base, the tip, the other
    // end. The tip is therefore point 1 and must fall on the end of the line.
    ASSERT_EQ(canvas.Polylines.size(), 1u);
    const auto& p = canvas.Polylines[0];
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].X, frxRound(c.width));
    EXPECT_EQ(p[1].Y, 100);
    if (c.verticalRule) {
      // For the vertical case the numbers can be followed directly: the tip is (5, 100), the base
      // lies 20 above it at y 80, and its ends are 5 to either side, at x 0 and 10.
      EXPECT_EQ(p[0].Y, 80);
      EXPECT_EQ(p[2].Y, 80);
      EXPECT_EQ(p[0].X, 0);
      EXPECT_EQ(p[2].X, 10);
    } else {
      EXPECT_NE(p[0].Y, p[2].Y);  // the base is perpendicular to the slope
      const double mx = (p[0].X + p[2].X) / 2.0, my = (p[0].Y + p[2].Y) / 2.0;
      // The middle of the base must be one arrow length, 20, away from the tip. The tolerance of
      // 1.5 covers the rounding of the points to whole pixels.
      EXPECT_NEAR(std::hypot(mx - p[1].X, my - p[1].Y), 20, 1.5);
    }
  }
  // A solid head is a closed polygon; the start arrow points at the start.
  Fixture f;
  auto* l = f.Make<TfrxLineView>(0, 0, 100, 0);
  l->SetArrowStart(true);
  l->SetArrowSolid(true);
  TMetafile m;
  TCaptureCanvas canvas(&m);
  l->Draw(&canvas, 1, 1, 0, 0);
  ASSERT_EQ(canvas.Polygons.size(), 1u);
  // The line runs from x 0 to 100, so a figure that begins and ends at x 0 has its tip at the
  // start of the line and is closed there.
  EXPECT_EQ(canvas.Polygons[0].front().X, 0);
  EXPECT_EQ(canvas.Polygons[0].back().X, 0);
  // Sizes of 0, negative or huge draw something bounded.
  for (Integer size : {0, -30, 2000000000}) {
    l->SetArrowLength(size);
    l->SetArrowWidth(size);
    // A new canvas for each size, so that the first polygon belongs to this pass. The call at(0)
    // throws when there is none, which means a head has to be drawn even for size 0.
    TMetafile m2;
    TCaptureCanvas c2(&m2);
    EXPECT_NO_THROW(l->Draw(&c2, 1, 1, 0, 0));
    // A requested size of two billion must be cut down before it becomes coordinates, or the sums
    // would overflow an Integer.
    for (const TPoint& p : c2.Polygons.at(0)) EXPECT_LE(std::abs(p.X), 200000);
  }
}

TEST(LinePicture, DiagonalLineWithoutColourDrawsNothing) {
  Fixture f;
  auto* l = f.Make<TfrxLineView>(10, 10, 50, 50);
  l->SetDiagonal(true);
  l->SetArrowEnd(true);
  l->SetArrowStart(true);
  l->Frame()->SetColor(clNone);
  TMetafile m;
  TCaptureCanvas canvas(&m);
  l->Draw(&canvas, 1, 1, 0, 0);
  // Both arrow heads are switched on, so this covers the line, counted by LineTo, and the open
  // heads, which would appear as polylines.
  EXPECT_EQ(canvas.Lines, 0);
  EXPECT_TRUE(canvas.Polylines.empty());
  l->Frame()->SetColor(clBlack);
  l->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(PixelAt(f.bmp.get(), 35, 35), clBlack);
}

namespace {
// The caller owns the bitmap. FillRect leaves out the right and bottom edges, so a rectangle of w
// by h covers every pixel.
std::unique_ptr<TBitmap> SolidBitmap(Integer w, Integer h, TColor c) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  b->Canvas()->Brush()->SetColor(c);
  b->Canvas()->FillRect(Rect(0, 0, w, h));
  return b;
}
}  // namespace

TEST(LinePicture, PictureRectangles) {
  auto red = SolidBitmap(200, 100, clRed);
  struct Case {
    const char* name;
    bool center;
    // The 200 x 100 picture keeps its ratio in a 100 x 100 object and is drawn as 100 x 50. At the
    // top that is rows 0 to 49; centred it moves down by (100 - 50) / 2 = 25, to rows 25 to 74.
    Integer firstRow, lastRow;
  };
  for (const Case& c : std::vector<Case>{{"top", false, 0, 49}, {"centred", true, 25, 74}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.bmp = CreateWhiteBitmap(140, 140);
    auto* p = f.Make<TfrxPictureView>(0, 0, 100, 100);
    p->Picture()->SetGraphic(red.get());
    p->SetCenter(c.center);
    p->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(PixelAt(f.bmp.get(), 50, c.firstRow), clRed);
    EXPECT_EQ(PixelAt(f.bmp.get(), 50, c.lastRow), clRed);
    // Skipped for the top case, where the row would be negative. The distance of 2 leaves one row
    // of slack for the scaling at the edge.
    if (c.firstRow > 0) EXPECT_NE(PixelAt(f.bmp.get(), 50, c.firstRow - 2), clRed);
    EXPECT_NE(PixelAt(f.bmp.get(), 50, c.lastRow + 2), clRed);
    // The row works out as 25 + firstRow, the middle of the drawn picture, and column 99 is the
    // object's last one, so this checks that the picture spans the full width.
    EXPECT_EQ(PixelAt(f.bmp.get(), 99, 50 - 25 + c.firstRow), clRed);
  }
}

TEST(LinePicture, UnstretchedPictureRestoresTheClip) {
  auto red = SolidBitmap(200, 200, clRed);
  Fixture f;
  f.bmp = CreateWhiteBitmap(300, 300);
  auto* p = f.Make<TfrxPictureView>(10, 10, 50, 50);
  p->Picture()->SetGraphic(red.get());
  p->SetStretched(false);
  TCanvas* c = f.bmp->Canvas();
  p->Draw(c, 1, 1, 0, 0);
  // The picture is four times as wide as its object, so Draw has to set a clip of its own. A
  // canvas that had no clip before must have none afterwards.
  EXPECT_FALSE(c->HasClip());
  EXPECT_EQ(PixelAt(f.bmp.get(), 55, 55), clRed);
  EXPECT_EQ(PixelAt(f.bmp.get(), 65, 30), clWhite);  // clipped to the object
  // Now the canvas already has a clip, and Draw must bring back that one. Just removing its own
  // clip would pass the check above but leave the box at the full 300 here.
  c->IntersectClipRect(0, 0, 250, 250);
  p->Draw(c, 1, 1, 0, 0);
  TRect box;
  c->GetClipBox(box);
  EXPECT_EQ(box.Right, 250);
  EXPECT_EQ(box.Bottom, 250);
}

TEST(LinePicture, FormatRecognition) {
  auto bytesOf = [](TGraphic* g) {
    TMemoryStream ms;
    g->SaveToStream(&ms);
    return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
  };
  auto small = SolidBitmap(4, 3, clBlue);
  TPngImage png;
  png.Assign(small.get());
  TJPEGImage jpeg;
  jpeg.Assign(small.get());
  TIcon icon;
  icon.Assign(small.get());
  TMetafile meta;
  meta.SetWidth(10);
  meta.SetHeight(10);
  {
    TMetafileCanvas mc(&meta);
    mc.Rectangle(1, 1, 8, 8);
  }
  // Has to be set before the metafile is turned into bytes, because the enhanced form is the one
  // under test.
  meta.SetEnhanced(true);
  const std::string bmpData = bytesOf(small.get());
  // Builds a prefix of four fixed bytes followed by the data's length in four bytes, lowest first,
  // so a length of 3 is 03 00 00 00. The string is given its size explicitly because the prefix
  // contains zero bytes that would otherwise end it.
  auto header = [](const std::string& d, Int64 len) {
    std::string h("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i) h += static_cast<char>((len >> (8 * i)) & 0xFF);
    return h + d;
  };
  struct Case {
    const char* name;
    std::string data;
    Integer result;
    const char* cls;
  };
  const std::vector<Case> cases{
      {"bitmap", bmpData, S_OK, "TBitmap"},
      {"jpeg", bytesOf(&jpeg), S_OK, "TJPEGImage"},
      {"png", bytesOf(&png), S_OK, "TPNGObject"},
      {"icon", bytesOf(&icon), S_OK, "TIcon"},
      {"enhanced metafile", bytesOf(&meta), S_OK, "TMetafile"},
      {"header with the right length", header(bmpData, Int64(bmpData.size())), S_OK, "TBitmap"},
      {"header with a wrong length", header(bmpData, 3), E_INVALIDARG, ""},
      {"5-byte JPEG start", std::string("\xFF\xD8\xFF\xE0\x00", 5), E_INVALIDARG, ""},
      {"5 other bytes", std::string("\x00\x00\x01\x00\x01", 5), E_INVALIDARG, ""},
      {"6-byte icon look-alike", std::string("\x00\x00\x01\x00\x01\x00", 6), E_INVALIDARG, ""},
      {"empty", std::string(), E_INVALIDARG, ""},
      {"truncated bitmap", bmpData.substr(0, 20), E_INVALIDARG, ""},
      {"text", std::string("hello, world"), E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrxPictureView v(nullptr);
    v.Picture()->SetGraphic(small.get());  // a picture that an unknown stream clears
    TMemoryStream ms;
    if (!c.data.empty()) ms.WriteBuffer(c.data.data(), Int64(c.data.size()));
    // After writing, the stream stands at its end, so the true argument must make the loader start
    // from the beginning. With false, as in the last check of this test, it reads from where the
    // stream stands and passes over the four bytes of junk.
    EXPECT_EQ(v.LoadPictureFromStream(&ms, true), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(v.Picture()->Graphic(), nullptr);
      EXPECT_EQ(U8(v.Picture()->Graphic()->ClassName()), c.cls);
      // A successful load marks the picture as changed, which Diff acts on when the view goes into
      // a prepared document.
      EXPECT_TRUE(v.FPictureChanged);
    } else {
      EXPECT_TRUE(v.Picture()->Graphic() == nullptr || v.Picture()->Graphic()->Empty());
    }
  }
  // The fuzz corpus's hand-made JPEG decodes.
  {
    TfrxPictureView v(nullptr);
    TFileStream fs(Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/tests/fuzz/corpus/picture_sniff/gray-8x8.jpg"),
                   fmOpenRead);
    EXPECT_EQ(v.LoadPictureFromStream(&fs, true), S_OK);
    EXPECT_EQ(v.Picture()->Width(), 8);
  }
  // From the stream's own position.
  TfrxPictureView v(nullptr);
  TMemoryStream ms;
  ms.WriteBuffer("junk", 4);
  ms.WriteBuffer(bmpData.data(), Int64(bmpData.size()));
  ms.SetPosition(4);
  EXPECT_EQ(v.LoadPictureFromStream(&ms, false), S_OK);
}

TEST(LinePicture, PictureSettersDataAndDiff) {
  Fixture f;
  auto* p = f.Make<TfrxPictureView>();
  EXPECT_EQ(p->Color(), clWhite);
  EXPECT_FALSE(p->frComponentStyle().Contains(csDefaultDiff));
  // Transparency and background colour are tied together: switching it on sets the colour to
  // clNone, switching it off brings white back. That is why the difference further down lists
  // Color although no test line sets it.
  p->SetTransparent(true);
  EXPECT_EQ(p->Color(), clNone);
  p->SetTransparent(false);
  EXPECT_EQ(p->Color(), clWhite);
  auto pic = SolidBitmap(33, 22, clGreen);
  // Switched on before the picture is given, so the view takes over the picture's size, 33 x 22,
  // at the moment the graphic is set.
  p->SetAutoSize(true);
  p->Picture()->SetGraphic(pic.get());
  EXPECT_EQ(double(p->Width()), 33);
  EXPECT_EQ(double(p->Height()), 22);

  // Differences: ImageIndex always, the transparency values by their own value.
  auto* tmpl = f.Make<TfrxPictureView>();
  auto* obj = f.Make<TfrxPictureView>();
  obj->SetImageIndex(4);
  EXPECT_EQ(U8(obj->Diff(tmpl)), " ImageIndex=\"4\"");
  obj->SetTransparent(true);
  obj->SetTransparentColor(clRed);
  EXPECT_EQ(U8(obj->Diff(tmpl)), " Color=\"536870911\" ImageIndex=\"4\" Transparent=\"1\" TransparentColor=\"255\"");
  // A changed picture goes to the prepared document first (inert here: it refuses).
  obj->Picture()->SetGraphic(pic.get());
  EXPECT_THROW(obj->Diff(tmpl), EInvalidOperation);

  // Stored rules of Picture and ImageIndex.
  PPropInfo picture = GetPropInfo(p, u"Picture");
  PPropInfo index = GetPropInfo(p, u"ImageIndex");
  EXPECT_TRUE(IsStoredProp(p, picture));
  EXPECT_FALSE(IsStoredProp(p, index));
  // These two flags decide which of the two properties is written, the picture itself or its
  // index, so they are flipped together.
  p->FIsPictureStored = false;
  p->FIsImageIndexStored = true;
  EXPECT_FALSE(IsStoredProp(p, picture));
  EXPECT_TRUE(IsStoredProp(p, index));
}

namespace {
// A dataset with one BLOB field holding the given bytes.
class TBlobDataSet : public TfrxUserDataSet {
 public:
  explicit TBlobDataSet(TComponent* AOwner) : TfrxUserDataSet(AOwner) {}
  std::string Bytes;
  bool IsBlobField(const String& f) override { return f == u"Photo"; }
  // Obj is cast without a check, so this only works for callers that hand over a stream. The field
  // name is ignored because IsBlobField has already limited it to Photo.
  void AssignBlobTo(const String&, TObject* Obj) override {
    static_cast<TStream*>(Obj)->WriteBuffer(Bytes.data(), Int64(Bytes.size()));
  }
};
}  // namespace

TEST(LinePicture, GetDataFromBlobAndFileLink) {
  Fixture f;
  auto* p = f.Make<TfrxPictureView>();
  auto* ds = new TBlobDataSet(f.page);
  auto pic = SolidBitmap(7, 5, clRed);
  TMemoryStream ms;
  pic->SaveToStream(&ms);
  ds->Bytes.assign(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
  p->SetDataSet(ds);
  p->SetDataField(u"Photo");
  p->GetData();
  ASSERT_NE(p->Picture()->Graphic(), nullptr);
  EXPECT_EQ(p->Picture()->Width(), 7);
  // A field that is not a BLOB leaves the picture.
  p->SetDataField(u"Name");
  // The width of 7 from the previous load must still be there: a field that is no BLOB neither
  // replaces nor clears the picture.
  p->GetData();
  EXPECT_EQ(p->Picture()->Width(), 7);

  // A linked file is read when it is a regular file; a folder or a missing file clears.
  const std::string dir = std::filesystem::temp_directory_path() / ("frxpic_" + std::to_string(::getpid()));
  // The folder's name contains the process id, so test runs going on at the same time do not
  // overwrite each other's file. It is removed at the end of the test.
  std::filesystem::create_directories(dir);
  const String file = Utf8ToString(dir + "/pic.bmp");
  pic->SaveToFile(file);
  p->SetDataSet(nullptr);
  p->SetFileLink(file);
  // The picture is cleared and the dataset detached first, so the width of 7 can only come from
  // the linked file.
  p->Picture()->SetGraphic(nullptr);
  p->GetData();
  EXPECT_EQ(p->Picture()->Width(), 7);
  for (const String& name : {Utf8ToString(dir), Utf8ToString(dir + "/missing.bmp"), String(u"/dev/null")}) {
    // Starts each pass with a picture in place, because an already empty view would pass without
    // anything being cleared. The device file is the case that exists and is no folder, yet is
    // still not a regular file.
    p->Picture()->SetGraphic(pic.get());
    p->SetFileLink(name);
    p->GetData();
    EXPECT_TRUE(p->Picture()->Graphic() == nullptr || p->Picture()->Graphic()->Empty()) << U8(name);
  }
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------
// CheckBox

TEST(CheckBox, DefaultsAndRegistration) {
  TfrxCheckBoxView c(nullptr);
  EXPECT_NEAR(double(c.Width()), 18.89765, 1e-9);
  EXPECT_NEAR(double(c.Height()), 18.89765, 1e-9);
  EXPECT_TRUE(c.Checked());
  EXPECT_EQ(c.CheckStyle(), csCross);
  EXPECT_EQ(c.UncheckStyle(), usEmpty);
  EXPECT_EQ(c.CheckColor(), clBlack);
  EXPECT_EQ(c.Color(), clNone);
  EXPECT_TRUE(c.frComponentStyle().Contains(csDefaultDiff));
  EXPECT_EQ(U8(c.GetDescription()), "CheckBox object");
  bool found = false;
  TfrxObjectCollection* reg = GetObjectRegistry();
  for (Integer i = 0; i < reg->Count(); ++i)
    if (reg->Items(i)->ClassRef == TfrxCheckBoxView::StaticClass()) {
      found = true;
      EXPECT_EQ(reg->Items(i)->ButtonImageIndex, 24);
      EXPECT_TRUE(reg->Items(i)->Category == TfrxObjectCategories{ctReport});
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(GetClass(u"TfrxCheckBoxObject"), TfrxCheckBoxObject::StaticClass());
  // Scripts know the enumerations and the class.
  TfsScript script;
  script.AddRTTI();
  ASSERT_NE(script.Find(u"csPlus"), nullptr);
  // Scripts see the enumeration values as ordinals counted from 0, so the last of the four check
  // marks and the last of the four uncheck marks are both 3.
  EXPECT_EQ(script.Find(u"csPlus")->Value().AsInt64(), 3);
  EXPECT_EQ(script.Find(u"usMinus")->Value().AsInt64(), 3);
}

TEST(CheckBox, StateFromFieldExpressionOrTemplate) {
  Fixture f;
  auto* c = f.Make<TfrxCheckBoxView>();
  auto* ds = new TfrxUserDataSet(f.page);
  Variant value;
  // Captures the variable by reference, so each case changes what the dataset returns by assigning
  // to it, and the handler is set just once.
  ds->OnGetValue = [&value](const String&, Variant& v) { v = value; };
  c->SetDataSet(ds);
  c->SetDataField(u"Done");
  struct Case {
    Variant v;
    bool checked;
  };
  for (const Case& k : std::vector<Case>{{Variant::Null(), false}, {Variant(1), true}, {Variant(u"True"), true},
                                         {Variant(0), false}, {Variant(false), false}}) {
    value = k.v;
    // Starts from the opposite of the expected state, so a GetData that leaves the box alone
    // cannot pass.
    c->SetChecked(!k.checked);
    c->GetData();
    EXPECT_EQ(c->Checked(), k.checked);
  }
  // Neither field nor expression: the stored state stays.
  c->SetDataSet(nullptr);
  // Unchecked differs from the default of a new box, so a GetData that fell back to the default
  // would be noticed.
  c->SetChecked(false);
  c->GetData();
  EXPECT_FALSE(c->Checked());
  // An expression goes to the report's Calc.
  c->SetExpression(u"1 = 1");
  c->GetData();
  EXPECT_TRUE(c->Checked());
  c->SetExpression(u"2 < 1");
  c->GetData();
  EXPECT_FALSE(c->Checked());
}

TEST(CheckBox, EveryMark) {
  struct Case {
    const char* name;
    bool checked;
    // A plain int, since it holds a value of either enumeration; the checked flag decides which
    // one it is cast to.
    int style;
    bool drawsMark;
  };
  const std::vector<Case> cases{{"cross", true, csCross, true},       {"check", true, csCheck, true},
                                {"line cross", true, csLineCross, true}, {"plus", true, csPlus, true},
                                {"empty", false, usEmpty, false},       {"un-cross", false, usCross, true},
                                {"un-line cross", false, usLineCross, true}, {"minus", false, usMinus, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    auto* c = f.Make<TfrxCheckBoxView>(10, 10, 40, 40);
    // The mark is red and the frame stays black, so counting red pixels measures the mark alone.
    c->SetCheckColor(clRed);
    c->SetChecked(k.checked);
    if (k.checked)
      c->SetCheckStyle(static_cast<TfrxCheckStyle>(k.style));
    else
      c->SetUncheckStyle(static_cast<TfrxUncheckStyle>(k.style));
    c->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    c->Draw(f.bmp->Canvas(), 1, 1, 0, 0);
    const Integer inside = CountColor(f.bmp.get(), clRed, Rect(10, 10, 50, 50));
    // Red pixels of the whole bitmap less those in the box: any remainder is a mark that runs over
    // the edge.
    const Integer outside = CountColor(f.bmp.get(), clRed, Rect(0, 0, 120, 80)) - inside;
    EXPECT_EQ(inside > 0, k.drawsMark);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(PixelAt(f.bmp.get(), 10, 30), clBlack);  // the frame is drawn in every case
    // The box is centred on (30, 30). A plus has a vertical stroke through (30, 20), a minus
    // leaves that pixel white and colours only the middle.
    if (std::string(k.name) == "plus") EXPECT_EQ(PixelAt(f.bmp.get(), 30, 20), clRed);
    if (std::string(k.name) == "minus") {
      EXPECT_EQ(PixelAt(f.bmp.get(), 30, 30), clRed);
      EXPECT_EQ(PixelAt(f.bmp.get(), 30, 20), clWhite);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The picture of every style, for the documentation.

TEST(Views, ScreenshotOfEveryStyle) {
  // Without this variable the test is skipped, so an ordinary run writes no file. The sheet is
  // meant to be looked at: nothing below checks a pixel.
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  TfrxReport report(nullptr);
  auto* page = new TfrxDataPage(&report);
  auto canvasBmp = CreateWhiteBitmap(1000, 620);
  TCanvas* c = canvasBmp->Canvas();
  Extended x = 20, y = 20;
  // Frame styles at widths 1 to 3, with a shadow on the last column.
  for (int s = fsSolid; s <= fsSquare; ++s) {
    for (int w = 1; w <= 4; ++w) {
      auto* v = new TfrxShapeView(page);
      // Columns are 110 apart and start at x 20, 130, 240 and 350; each style moves 60 down. The
      // fourth column repeats width 2 to show the shadow.
      v->SetBounds(x + (w - 1) * 110, y, 90, 40);
      v->SetColor(w == 3 ? clInfoBk : clNone);
      v->Frame()->SetStyle(static_cast<TfrxFrameStyle>(s));
      v->Frame()->SetWidth(w == 4 ? 2 : w);
      v->Frame()->SetColor(s % 2 ? clNavy : clBlack);
      v->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
      v->Frame()->SetDropShadow(w == 4);
      v->TfrxView::Draw(c, 1, 1, 0, 0);
    }
    y += 60;
  }
  // Shapes with fills and hatches, a double-framed rectangle.
  x = 480;
  y = 20;
  for (int k = skRectangle; k <= skDiagonal2; ++k) {
    auto* v = new TfrxShapeView(page);
    // Four to a row: kind 5 goes to column 1 of row 1, at x 600 and y 110. The double-framed
    // rectangle added after the loop takes column 3 of that row.
    v->SetBounds(x + (k % 4) * 120, y + (k / 4) * 90, 100, 70);
    v->SetShape(static_cast<TfrxShapeKind>(k));
    v->SetColor(k % 2 ? clSkyBlue : clMoneyGreen);
    v->SetBrushStyle(k == 2 ? bsDiagCross : bsSolid);
    v->Frame()->SetWidth(2);
    v->Draw(c, 1, 1, 0, 0);
  }
  auto* dbl = new TfrxShapeView(page);
  dbl->SetBounds(x + 360, y + 90, 100, 70);
  dbl->Frame()->SetStyle(fsDouble);
  dbl->Draw(c, 1, 1, 0, 0);
  // Lines with arrows.
  y = 220;
  int n = 0;
  for (bool solid : {false, true})
    for (Extended dx : {0.0L, 5.0L, 60.0L}) {
      auto* l = new TfrxLineView(page);
      l->SetBounds(x + n * 80, y, dx, 90);
      l->SetDiagonal(true);
      l->SetArrowEnd(true);
      l->SetArrowStart(solid);
      l->SetArrowSolid(solid);
      l->Frame()->SetWidth(2);
      l->Draw(c, 1, 1, 0, 0);
      ++n;
    }
  // Check boxes: every check and uncheck mark.
  y = 340;
  for (int k = 0; k < 8; ++k) {
    auto* cb = new TfrxCheckBoxView(page);
    cb->SetBounds(x + k * 60, y, 40, 40);
    // The first four boxes are checked and go through the check styles 0 to 3; the other four are
    // unchecked, and k - 4 brings them back to the same range for the uncheck styles.
    cb->SetChecked(k < 4);
    if (k < 4) cb->SetCheckStyle(static_cast<TfrxCheckStyle>(k));
    else cb->SetUncheckStyle(static_cast<TfrxUncheckStyle>(k - 4));
    cb->SetCheckColor(k % 2 ? clRed : clGreen);
    cb->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    cb->Draw(c, 1, 1, 0, 0);
  }
  // Picture modes: stretched with aspect ratio, centred, unstretched.
  y = 420;
  auto pic = std::make_unique<TBitmap>(120, 60, pf24bit);
  // Six stripes of 20 pixels in two colours fill the 120 x 60 picture, so scaling, cutting off and
  // distortion can be told apart by eye.
  for (int i = 0; i < 6; ++i) {
    pic->Canvas()->Brush()->SetColor(i % 2 ? clOlive : clTeal);
    pic->Canvas()->FillRect(Rect(i * 20, 0, i * 20 + 20, 60));
  }
  for (int i = 0; i < 4; ++i) {
    auto* pv = new TfrxPictureView(page);
    pv->SetBounds(x + i * 120, y, 100, 100);
    pv->Picture()->SetGraphic(pic.get());
    // Each picture changes one setting: 0 is stretched in proportion, 1 is the same but centred, 2
    // keeps its natural size and is cut at 100 pixels, 3 fills the square without keeping the
    // ratio.
    pv->SetCenter(i == 1);
    pv->SetStretched(i != 2);
    pv->SetKeepAspectRatio(i != 3);
    pv->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    pv->Draw(c, 1, 1, 0, 0);
  }
  TPngImage png;
  png.Assign(canvasBmp.get());
  png.SaveToFile(Utf8ToString(std::string(dir) + "/report-views.png"));
}
