// Drawing a chart on a canvas: background, titles, legend, axes with nice ranges, walls, the
// pseudo-3D view and every series kind.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "platform/chart/Chart.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Device coordinates are kept within this distance of the origin, so that huge rectangles
// and extreme values are clipped instead of overflowing.
constexpr double kCoordLimit = 1 << 24;
// Texts longer than this are cut for display.
constexpr size_t kMaxTextLength = 200;
// Caps the tick count a caller may ask for and the number of tick texts built in LayoutAxes. A
// fixed axis increment that would give more steps than this is ignored there.
constexpr Integer kMaxTicks = 1000;

// NaN is tested first because clamp would pass it through and lround has no defined result for it.
// Clamping before rounding keeps the result well inside Integer, so callers can still add sizes
// and offsets to it.
Integer Px(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -kCoordLimit, kCoordLimit);
  return static_cast<Integer>(std::lround(v));
}

// Code that measures a text has to measure this cut form, since Text draws the cut form; otherwise
// centred or right-aligned texts would be misplaced.
String ShortText(const String& s) { return s.size() <= kMaxTextLength ? s : s.substr(0, kMaxTextLength); }

// Takes percent off each channel: 40 turns a channel of 200 into 120. ColorToRGB comes first
// because a TColor may be a system colour index without channels. percent must stay within 0 to
// 100, or the Byte cast wraps.
TColor Darker(TColor c, int percent) {
  TColorRef rgb = ColorToRGB(c);
  auto f = [percent](Byte v) { return Byte(v * (100 - percent) / 100); };
  return static_cast<TColor>(RGB(f(GetRValue(rgb)), f(GetGValue(rgb)), f(GetBValue(rgb))));
}

// Mixes channel by channel: t = 0 gives a, t = 1 gives b, and t = 0.25 between 0 and 200 gives 50.
// t must lie within 0 to 1, or the Byte cast wraps.
TColor Blend(TColor a, TColor b, double t) {
  TColorRef x = ColorToRGB(a), y = ColorToRGB(b);
  auto m = [t](Byte u, Byte v) { return Byte(std::lround(u + (double(v) - u) * t)); };
  return static_cast<TColor>(
      RGB(m(GetRValue(x), GetRValue(y)), m(GetGValue(x), GetGValue(y)), m(GetBValue(x), GetBValue(y))));
}

// Infinity and NaN give an empty text, so legends and marks show no number for them.
String FormatValue(double v) {
  if (!std::isfinite(v)) return String();
  return FloatToStr(v);
}

// A tick value as text with as many decimals as the step needs.
String FormatTick(double v, double step) {
  // A tick computed as a multiple of the step can miss zero by a rounding error. Anything below a
  // billionth of the step is therefore written as plain 0 and not as a tiny exponent number.
  if (std::fabs(v) < std::fabs(step) * 1e-9) v = 0;
  if (!(step > 0) || std::fabs(v) >= 1e15 || step >= 1) return FloatToStr(v);
  // A step of 0.05 has -log10 of about 1.3, which rounds up to 2 decimals. Taking off 1e-9 keeps
  // an exact power such as 0.1 at 1 decimal when the logarithm comes out slightly too large.
  int digits = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 15);
  return FloatToStrF(v, ffFixed, 15, digits);
}

// Values and steps are in days, and the step alone picks the format. A step of 1.0 / 1440, one
// minute, or more drops the seconds, a step of 7 shows the short date, 30.4375 shows month and
// year, and 365.25 shows the year only.
String FormatDate(double v, double step) {
  if (!std::isfinite(v)) return String();
  try {
    if (step < 1.0 / 1440) return FormatDateTime(u"hh:nn:ss", v);
    if (step < 1) return FormatDateTime(u"hh:nn", v);
    if (step < 28) return FormatDateTime(FormatSettings.ShortDateFormat, v);
    if (step < 365) return FormatDateTime(u"mmm yyyy", v);
    return FormatDateTime(u"yyyy", v);
  } catch (const Exception&) {
    // Beyond the calendar: the number itself.
    return FloatToStr(v);
  }
}

// Returns the smallest of 1, 2, 5 or 10 times a power of ten that is not below raw. For 37 the
// magnitude is 10, and since 10 and 20 are too small the result is 50. A raw step that is zero,
// negative or not finite gives 1, so callers may divide by the result.
long double NiceStep(long double raw) {
  if (!(raw > 0) || !std::isfinite(double(raw))) return 1;
  long double mag = std::pow(10.0L, std::floor(std::log10(raw)));
  // The small tolerance lets a raw step of 2 that a division made slightly larger stay at 2 and
  // not jump to 5.
  for (long double f : {1.0L, 2.0L, 5.0L, 10.0L})
    if (f * mag >= raw * (1 - 1e-12L)) return f * mag;
  // Reached only when rounding in log10 or pow left the magnitude too low for every factor.
  return 10 * mag;
}

// Afterwards both ends are finite and in order, but they can be equal, so the callers still have
// to widen a single value. One missing end takes the value of the other; with both missing the
// range is 0 to 1.
void NormaliseRange(double& Min, double& Max) {
  bool fmin = std::isfinite(Min), fmax = std::isfinite(Max);
  if (!fmin && !fmax) Min = 0, Max = 1;
  else if (!fmin) Min = Max;
  else if (!fmax) Max = Min;
  if (Min > Max) std::swap(Min, Max);
}

// Rounds both ends outwards to multiples of the step: 3 to 47 with a step of 10 becomes 0 to 50.
// inc must be greater than zero.
TAxisRange MakeRange(long double mn, long double mx, long double inc) {
  long double lo = std::floor(mn / inc) * inc, hi = std::ceil(mx / inc) * inc;
  // Rounding outwards can pass the largest double, and without these limits the conversion at the
  // end would not give finite ends.
  lo = std::max(lo, -(long double)DBL_MAX);
  hi = std::min(hi, (long double)DBL_MAX);
  if (!(hi > lo)) {
    // Values too large to be told apart at this step: from zero to twice the value.
    long double m = lo;
    // A negative value mirrors the positive case, from twice the value up to zero, and zero itself
    // gives 0 to 1.
    lo = m > 0 ? 0 : std::max(2 * m, -(long double)DBL_MAX);
    hi = m > 0 ? std::min(2 * m, (long double)DBL_MAX) : (m < 0 ? 0 : 1);
    // The old step cannot separate ticks at this size, so a new one is made for about five
    // intervals.
    inc = NiceStep((hi - lo) / 5);
  }
  TAxisRange r;
  r.Min = double(lo);
  r.Max = double(hi);
  r.Increment = double(inc);
  return r;
}

}  // namespace

// For 3 to 47 with 5 ticks the raw step of 8.8 becomes 10 and the range 0 to 50. Because MakeRange
// rounds both ends outwards, the result can hold one interval more than MaxTicks.
TAxisRange NiceAxisRange(double Min, double Max, Integer MaxTicks) {
  NormaliseRange(Min, Max);
  MaxTicks = std::clamp(MaxTicks, 1, kMaxTicks);
  long double mn = Min, mx = Max;
  // Equal ends would leave no span to divide. 50 has the magnitude 10 and becomes 40 to 60, while
  // 0 becomes -1 to 1.
  if (mn == mx) {
    // One value: a unit of its own magnitude around it.
    long double d = mn == 0 ? 1 : std::pow(10.0L, std::floor(std::log10(std::fabs(mn))));
    mn -= d;
    mx += d;
  }
  long double inc = NiceStep((mx - mn) / MaxTicks);
  return MakeRange(mn, mx, inc);
}

// The same method as NiceAxisRange with values in days and steps taken from clock and calendar
// lengths. 30 days with 8 ticks need at least 3.75 days a step, so the step is 7.
TAxisRange NiceDateTimeRange(double Min, double Max, Integer MaxTicks) {
  NormaliseRange(Min, Max);
  MaxTicks = std::clamp(MaxTicks, 1, kMaxTicks);
  long double mn = Min, mx = Max;
  // A single moment gets one day on either side.
  if (mn == mx) mn -= 1, mx += 1;
  // Must stay in ascending order, because the first entry that is not below the raw step is taken.
  // Steps are fixed lengths in days (30.4375 is a twelfth of 365.25), so the ticks are evenly
  // spaced.
  static const double kSteps[] = {1.0 / 86400, 2.0 / 86400, 5.0 / 86400, 10.0 / 86400, 15.0 / 86400,
                                  30.0 / 86400, 1.0 / 1440,  2.0 / 1440,  5.0 / 1440,   10.0 / 1440,
                                  15.0 / 1440,  30.0 / 1440, 1.0 / 24,    2.0 / 24,     3.0 / 24,
                                  6.0 / 24,     12.0 / 24,   1,           2,            7,
                                  14,           30.4375,     91.3125,     182.625,      365.25};
  long double raw = (mx - mn) / MaxTicks;
  long double inc = 0;
  for (double s : kSteps)
    if (s >= raw) {
      inc = s;
      break;
    }
  // Steps longer than the table are chosen in years: a raw step of 3 years becomes 5 times 365.25
  // days.
  if (inc == 0) inc = NiceStep(raw / 365.25L) * 365.25L;
  return MakeRange(mn, mx, inc);
}

// ---------------------------------------------------------------------------------------
// Axis positions

double TChartAxis::CalcPosValueF(double Value) const {
  // The subtraction is done in long double because the difference of two very large ends of
  // opposite sign can exceed a double.
  long double span = (long double)FRange.Max - FRange.Min;
  // An axis without a span puts every value in its middle, which avoids a division by zero. NaN
  // lands there too.
  if (!(span > 0) || std::isnan(Value)) return (FStart + FEnd) / 2.0;
  long double t = ((long double)Value - FRange.Min) / span;
  if (FInverted) t = 1 - t;
  // Device y grows downwards, so a vertical axis counts from its end. With a range of 0 to 100 and
  // positions 10 to 210, the value 25 lies at 60 on a horizontal axis and at 160 on a vertical
  // one.
  long double pos = FHorizontal ? FStart + t * (FEnd - FStart) : FEnd - t * (FEnd - FStart);
  // Values outside the range map beyond the ends of the axis and are not pulled onto it. DrawAxis
  // tests for them and DrawSeries clips them.
  return double(std::clamp(pos, -(long double)kCoordLimit, (long double)kCoordLimit));
}

// The whole-pixel form, for ticks and labels. Series work with CalcPosValueF so that widths and
// halves are rounded once, at the end.
Integer TChartAxis::CalcPosValue(double Value) const { return Px(CalcPosValueF(Value)); }

// ---------------------------------------------------------------------------------------
// The painter

struct TChartPainter {
  // Neither pointer is owned. A painter lives for one call of TCustomChart::Draw and holds the
  // state its drawing methods share.
  TCanvas* C;
  TCustomChart* Chart;
  // The front plane of the plot, with right and bottom exclusive; the last pixels are Right - 1
  // and Bottom - 1. Set by LayoutAxes, or by Run when only pies are drawn.
  TRect Plot{};
  bool Is3D = false;
  // Pixels by which the back plane lies to the right of and above the front plane; Dx is negative
  // when it lies to the left. Persp is the share by which the back plane shrinks. All three stay
  // zero in 2D.
  double Dx = 0, Dy = 0, Persp = 0;
  // Filled by Run in the order of the chart's series. That order decides stacking, the place of
  // side-by-side bars and the depth slots, and it must be complete before LayoutAxes asks the
  // series for their extents.
  std::vector<TChartSeries*> AxisSeries;  // active series placed on axes
  // The part of the depth each series occupies, as start and end between 0 (front) and 1 (back).
  std::map<const TChartSeries*, std::pair<double, double>> Slots;
  // Set by DrawSeries before each series and before its marks; the DrawValues methods read them
  // and do not set them.
  double Z0 = 0, Z1 = 1;  // the depth slot of the series being drawn

  TChartPainter(TCanvas* c, TCustomChart* chart) : C(c), Chart(chart) {}

  TChartAxis* HAxis(const TChartSeries* s) const {
    return s->HorizAxis() == aTopAxis ? Chart->TopAxis() : Chart->BottomAxis();
  }
  TChartAxis* VAxis(const TChartSeries* s) const {
    return s->VertAxis() == aRightAxis ? Chart->RightAxis() : Chart->LeftAxis();
  }
  // X and Y give positions on the front plane. The shift into the depth is added separately by P,
  // and it must be applied only once to a point.
  double X(const TChartSeries* s, double v) const { return HAxis(s)->CalcPosValueF(v); }
  double Y(const TChartSeries* s, double v) const { return VAxis(s)->CalcPosValueF(v); }

  // A point of the plot at depth z (0 front, 1 back).
  TPoint P(double x, double y, double z) const {
    // Points on the front plane are returned unshifted, so they match the axis positions exactly.
    if (!Is3D || z == 0) return {Px(x), Px(y)};
    double px = x + z * Dx, py = y - z * Dy;
    if (Persp > 0) {
      // The plane at depth z shrinks towards its own shifted centre. With Dx = 40, Persp = 0.25
      // and z = 1, a point 100 pixels right of the plot's centre ends up 75 pixels right of a
      // centre that has itself moved 40 to the right.
      double cx = (Plot.Left + Plot.Right) / 2.0 + z * Dx, cy = (Plot.Top + Plot.Bottom) / 2.0 - z * Dy;
      double f = 1 - z * Persp;
      px = cx + (px - cx) * f;
      py = cy + (py - cy) * f;
    }
    return {Px(px), Px(py)};
  }

  void UseFont(const TFont* f) {
    C->Font()->Assign(f);
    C->SetBkMode(TRANSPARENT);
  }
  // Leaves the font selected on the canvas, and callers rely on that when they measure texts right
  // afterwards. The result is at least 1 because callers divide by it.
  Integer LineHeight(const TFont* f) {
    UseFont(f);
    return std::max<Integer>(1, C->TextHeight(u"Ag"));
  }
  void Text(Integer x, Integer y, const String& s) {
    // The brush stays clear after a text, so a filled shape drawn next has to set its brush again.
    C->Brush()->SetStyle(bsClear);
    C->SetBkMode(TRANSPARENT);
    C->TextOut(x, y, ShortText(s));
  }
  void Fill(const TRect& r, TColor color) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(color);
    C->FillRect(r);
  }
  void SetPen(TColor color, Integer width = 1, TPenStyle style = psSolid) {
    C->Pen()->SetColor(color);
    C->Pen()->SetWidth(width);
    C->Pen()->SetStyle(style);
  }
  void SetBrush(TColor color, TBrushStyle style = bsSolid) {
    C->Brush()->SetColor(color);
    C->Brush()->SetStyle(style);
  }
  void Line(TPoint a, TPoint b) {
    C->MoveTo(a.X, a.Y);
    C->LineTo(b.X, b.Y);
  }
  // A rectangle with a one-pixel edge.
  void Box(const TRect& r, TColor fill, TColor edge) {
    SetPen(edge);
    SetBrush(fill);
    C->Rectangle(r);
  }
  void Poly(std::initializer_list<TPoint> pts) { C->Polygon(std::vector<TPoint>(pts)); }

  void Run(const TRect& R);
  void DrawBackground(const TRect& R);
  // DrawBevel, DrawTitle and DrawLegend cut the space they use off the rectangle they are given.
  // The order of their calls in Run therefore decides the layout.
  void DrawBevel(TRect& r, TBevelCut cut, Integer width);
  Integer DrawTitle(TChartTitle* t, TRect& inner, bool top);
  void DrawLegend(TRect& inner);
  void LayoutAxes(TRect& inner);
  void DrawWalls();
  void DrawAxis(TChartAxis* a);
  void DrawSeries();
  void DrawMarks(TChartSeries* s);
  void DrawPointer(double x, double y, TSeriesPointerStyle style, Integer hs, Integer vs, TColor color);
  // A polyline through device points with runs thinned per pixel column.
  void DrawLine(std::vector<TPoint>& pts, bool stairs, bool ribbon, TColor color);

  // Stacking of bar and area series: the members of the series' group and the mode.
  std::vector<TChartSeries*> GroupOf(const TChartSeries* s) const;
  // The value range [base, top] of point i of s after stacking (mode 0 none, 1 stacked, 2 to 100 %).
  void Stacked(const TChartSeries* s, Integer i, int mode, double& base, double& top) const;
  // Both mode functions give the number that Stacked takes: 0 for no stacking, 1 for stacked, 2
  // for stacked to 100 percent.
  int BarMode(const TChartSeries* s) const;
  int AreaMode(const TChartSeries* s) const;
  // The smallest distance between the positions of consecutive points (1 for one point).
  static double Spacing(const TChartSeries* s);
  // Legend and mark texts.
  String ValueText(const TChartSeries* s, Integer i, TLegendTextStyle style) const;
  String MarkText(const TChartSeries* s, Integer i) const;
  double Value(const TChartSeries* s, Integer i) const { return s->MandatoryValueList()->Value(i); }
};

namespace {

// Horizontal bars and Gantt charts have their categories along Y, so their point labels belong to
// the vertical axis. The const_cast only satisfies ObjectAs; nothing is changed.
bool LabelsOnVerticalAxis(const TChartSeries* s) {
  return s->HorizontalValues() || ObjectAs<TGanttSeries>(const_cast<TChartSeries*>(s));
}

}  // namespace

// Members must have exactly the same class, so vertical and horizontal bars of different classes
// do not stack on each other. Inactive series are not in AxisSeries and take no part.
std::vector<TChartSeries*> TChartPainter::GroupOf(const TChartSeries* s) const {
  std::vector<TChartSeries*> g;
  for (TChartSeries* o : AxisSeries)
    if (o->ClassType() == s->ClassType()) g.push_back(o);
  return g;
}

// The first series of the group decides for all of them, so members with different settings still
// agree on one layout. Call it only for bar series: the cast to the bar class is not checked.
int TChartPainter::BarMode(const TChartSeries* s) const {
  auto g = GroupOf(s);
  auto* b = static_cast<TCustomBarSeries*>(g.empty() ? const_cast<TChartSeries*>(s) : g.front());
  switch (b->MultiBar()) {
    case TMultiBar::mbStacked: return 1;
    case TMultiBar::mbStacked100: return 2;
    default: return 0;
  }
}

// Works like BarMode and may likewise be called only for area series.
int TChartPainter::AreaMode(const TChartSeries* s) const {
  auto g = GroupOf(s);
  auto* a = static_cast<TAreaSeries*>(g.empty() ? const_cast<TChartSeries*>(s) : g.front());
  return a->MultiArea() == maStacked ? 1 : a->MultiArea() == maStacked100 ? 2 : 0;
}

// Points are matched by index, not by position. With series values 1, 3 and 4 at index i, the
// second series runs from 1 to 4 when stacked and from 12.5 to 50 when stacked to 100 percent
// (total 8).
void TChartPainter::Stacked(const TChartSeries* s, Integer i, int mode, double& base, double& top) const {
  double v = s->IsNull(i) ? 0 : Value(s, i);
  if (mode == 0) {
    base = 0;
    top = v;
    return;
  }
  long double below = 0, total = 0;
  bool seen = false;
  for (TChartSeries* o : GroupOf(s)) {
    // Set before the value is added, so below holds only the series that come before s, while
    // total covers the whole group.
    if (o == s) seen = true;
    // Series of a group may have different lengths, and a missing or null point adds nothing.
    if (i >= o->Count() || o->IsNull(i)) continue;
    double ov = Value(o, i);
    if (!seen) below += ov;
    total += std::fabs(ov);
  }
  long double b = below, t = below + v;
  if (mode == 2) {
    // A group whose values are all zero at this index has no shares to compute and collapses to 0.
    if (total > 0) b = b * 100 / total, t = t * 100 / total;
    else b = t = 0;
  }
  base = double(b);
  top = double(t);
}

double TChartPainter::Spacing(const TChartSeries* s) {
  const TChartValueList* pos = s->HorizontalValues() ? s->YValues() : s->XValues();
  // The positions are sorted in a copy, so the order of the points does not matter. 5, 1, 2, 2
  // gives the differences 1, 0 and 3 and the result 1: zero differences are skipped, because
  // duplicates would otherwise make bars without width.
  std::vector<double> v;
  v.reserve(size_t(pos->Count()));
  for (Integer i = 0; i < pos->Count(); ++i)
    if (std::isfinite(pos->Value(i))) v.push_back(pos->Value(i));
  std::sort(v.begin(), v.end());
  double best = 0;
  for (size_t k = 1; k < v.size(); ++k) {
    double d = v[k] - v[k - 1];
    if (d > 0 && (best == 0 || d < best)) best = d;
  }
  return best > 0 ? best : 1;
}

// The percent is the share of the sum of absolute values, so -25 beside 75 reads 25%. Each call
// adds up the whole series again, which is why DrawLegend asks only for the entries it can show.
String TChartPainter::ValueText(const TChartSeries* s, Integer i, TLegendTextStyle style) const {
  String label = s->XLabel(i);
  String value = s->IsNull(i) ? String() : FormatValue(Value(s, i));
  double total = 0;
  for (Integer k = 0; k < s->Count(); ++k)
    if (!s->IsNull(k)) total += std::fabs(Value(s, k));
  String percent = total > 0 && !s->IsNull(i) ? FormatFloat(u"0.##", std::fabs(Value(s, i)) * 100 / total) + u"%"
                                              : String();
  // Leaves out the space when one of the parts is empty.
  auto join = [](const String& a, const String& b) { return a.empty() ? b : b.empty() ? a : a + u" " + b; };
  switch (style) {
    case ltsPlain: return label.empty() ? value : label;
    case ltsLeftValue: return join(value, label);
    case ltsRightValue: return join(label, value);
    case ltsLeftPercent: return join(percent, label);
    case ltsRightPercent: return join(label, percent);
    case ltsXValue: return join(FormatValue(s->XValues()->Value(i)), label);
  }
  return label;
}

// Unlike ValueText this does not test point i for null; DrawMarks skips null points before it
// calls. The total is added up again for each mark.
String TChartPainter::MarkText(const TChartSeries* s, Integer i) const {
  String label = s->XLabel(i);
  String value = FormatValue(Value(s, i));
  double total = 0;
  for (Integer k = 0; k < s->Count(); ++k)
    if (!s->IsNull(k)) total += std::fabs(Value(s, k));
  String percent = total > 0 ? FormatFloat(u"0.##", std::fabs(Value(s, i)) * 100 / total) + u"%" : String();
  // Reads like "25% of 200".
  String ofTotal = percent + u" of " + FormatValue(total);
  switch (s->Marks()->Style()) {
    case smsValue: return value;
    case smsPercent: return percent;
    case smsLabel: return label.empty() ? value : label;
    case smsLabelPercent: return label + u" " + percent;
    case smsLabelValue: return label + u" " + value;
    // Uses the text style of the legend, so that marks and legend entries show the same wording.
    case smsLegend: return ValueText(s, i, Chart->Legend()->TextStyle());
    case smsPercentTotal: return ofTotal;
    case smsLabelPercentTotal: return label + u" " + ofTotal;
    case smsXValue: return FormatValue(s->XValues()->Value(i));
  }
  return value;
}

void TChartPainter::DrawBackground(const TRect& R) {
  TTeeGradient* g = Chart->Gradient();
  if (!g->Visible()) {
    Fill(R, Chart->Color());
    return;
  }
  bool vertical = g->Direction() == gdTopBottom || g->Direction() == gdBottomTop;
  bool reverse = g->Direction() == gdBottomTop || g->Direction() == gdRightLeft;
  Int64 extent = vertical ? Int64(R.Bottom) - R.Top : Int64(R.Right) - R.Left;
  // At most one band per colour step.
  Int64 bands = std::clamp<Int64>(extent, 1, 256);
  for (Int64 k = 0; k < bands; ++k) {
    // The end of each band is computed by the same formula as the start of the next, so there are
    // neither gaps nor overlaps. An extent of 600 in 256 bands gives 0 to 2, then 2 to 4. The
    // offset is worked out in Int64 because the product could overflow.
    Integer a = Integer((vertical ? R.Top : R.Left) + extent * k / bands);
    Integer b = Integer((vertical ? R.Top : R.Left) + extent * (k + 1) / bands);
    // Dividing by bands - 1 makes the last band reach the end colour exactly; a single band takes
    // t = 0, which avoids a division by zero.
    double t = bands > 1 ? double(k) / double(bands - 1) : 0;
    TColor c = Blend(g->StartColor(), g->EndColor(), reverse ? 1 - t : t);
    Fill(vertical ? Rect(R.Left, a, R.Right, b) : Rect(a, R.Top, b, R.Bottom), c);
  }
}

void TChartPainter::DrawBevel(TRect& r, TBevelCut cut, Integer width) {
  if (cut == bvNone) return;
  // Limited to half of the shorter side, so the rectangle left over is never inverted.
  width = std::clamp<Integer>(width, 0, std::max(0, std::min(r.Width(), r.Height()) / 2));
  // bvSpace paints nothing but still takes its width off the rectangle below.
  if (cut != bvSpace) {
    TColor light = cut == bvRaised ? clBtnHighlight : clBtnShadow;
    TColor dark = cut == bvRaised ? clBtnShadow : clBtnHighlight;
    Fill(Rect(r.Left, r.Top, r.Right, r.Top + width), light);
    Fill(Rect(r.Left, r.Top, r.Left + width, r.Bottom), light);
    // The dark edges are painted after the light ones and so own the two corners they share with
    // them.
    Fill(Rect(r.Left, r.Bottom - width, r.Right, r.Bottom), dark);
    Fill(Rect(r.Right - width, r.Top, r.Right, r.Bottom), dark);
  }
  r = Rect(r.Left + width, r.Top + width, r.Right - width, r.Bottom - width);
}

Integer TChartPainter::DrawTitle(TChartTitle* t, TRect& inner, bool top) {
  if (!t->Visible() || t->Text()->Count() == 0) return 0;
  Integer lh = LineHeight(t->Font());
  // Lines that do not fit the height are dropped, but one line is kept in any case.
  Integer n = std::min<Integer>(t->Text()->Count(), std::max<Integer>(1, inner.Height() / lh));
  // The foot is placed as a block that ends at the bottom edge, so its lines still read from top
  // to bottom.
  Integer y = top ? inner.Top : inner.Bottom - n * lh;
  for (Integer k = 0; k < n; ++k, y += lh) {
    String s = ShortText(t->Text()->Strings(k));
    Integer w = C->TextWidth(s);
    Integer x = t->Alignment() == taLeftJustify    ? inner.Left
                : t->Alignment() == taRightJustify ? inner.Right - w
                                                   : inner.Left + (inner.Width() - w) / 2;
    Text(x, y, s);
  }
  // The extra 4 pixels separate the title from what follows it.
  Integer used = n * lh + 4;
  if (top) inner.Top += used;
  else inner.Bottom -= used;
  return used;
}

void TChartPainter::DrawLegend(TRect& inner) {
  TChartLegend* lg = Chart->Legend();
  // Cleared before any return, so a hidden or empty legend does not keep the entries and rectangle
  // of an earlier drawing.
  lg->FItems.clear();
  lg->FRect = TRect{};
  if (!lg->Visible()) return;
  std::vector<TChartSeries*> shown;
  for (Integer i = 0; i < Chart->SeriesCount(); ++i) {
    TChartSeries* s = Chart->Series(i);
    if (s->Active() && s->ShowInLegend()) shown.push_back(s);
  }
  if (shown.empty()) return;
  TLegendStyle style = lg->LegendStyle();
  // In automatic style a single series lists its points, and several series list their names.
  if (style == lsAuto) style = shown.size() == 1 ? lsValues : lsSeries;
  Integer lh = LineHeight(lg->Font()) + 2;
  bool sideways = lg->Alignment() == laLeft || lg->Alignment() == laRight;
  // The values style lists the points of the first shown series only.
  const Integer entries = style == lsValues ? shown.front()->Count() : Integer(shown.size());
  // Only the entries that fit are built (a series of a million points lists what shows); when
  // some are left out, the last place that fits says so with an ellipsis.
  Integer room = sideways ? std::max<Integer>(0, (inner.Height() - 8) / lh) : 64;
  // With 100 pixels of height and lines of 15 there are (100 - 8) / 15 = 6 places, so 10 entries
  // become 5 and an ellipsis. For a legend above or below, 64 is only an upper bound; the row is
  // cut to the width further down.
  const bool cut = entries > room;
  const Integer built = cut ? std::max<Integer>(0, room - 1) : entries;
  struct Item {
    String Text;
    TColor Color;
    bool Symbol = true;
  };
  std::vector<Item> items;
  if (style == lsValues) {
    TChartSeries* s = shown.front();
    for (Integer i = 0; i < built; ++i)
      items.push_back({ShortText(ValueText(s, i, lg->TextStyle())), s->ValueColor(i)});
  } else {
    for (Integer k = 0; k < built; ++k) {
      TChartSeries* s = shown[size_t(k)];
      String t = s->Title().empty() ? s->Name() : s->Title();
      if (style == lsLastValues && s->Count() > 0) {
        Integer last = s->Count() - 1;
        String v = s->IsNull(last) ? String() : FormatValue(Value(s, last));
        t = lg->TextStyle() == ltsRightValue ? t + u" " + v : v + u" " + t;
      }
      items.push_back({ShortText(t), s->SeriesColor()});
    }
  }
  const Item more{u"\u2026", clNone, false};
  if (cut && room > 0) items.push_back(more);
  if (items.empty()) return;
  const Integer sym = 12, gap = 6;
  std::vector<Integer> widths;
  Integer maxW = 0;
  for (const Item& it : items) {
    widths.push_back(C->TextWidth(it.Text));
    maxW = std::max(maxW, widths.back());
  }
  // Entry texts get at most a third of the width, but not less than 20 pixels. Longer ones are
  // clipped when they are drawn.
  maxW = std::min(maxW, std::max<Integer>(20, inner.Width() / 3));
  // The width an entry takes in a row: symbol, gap, text, space to the next.
  auto across = [&](const Item& it, Integer w) { return (it.Symbol ? sym + gap : 0) + std::min(w, maxW) + 12; };
  TRect r;
  if (sideways) {
    Integer w = sym + gap + maxW + 12, h = Integer(items.size()) * lh + 8;
    Integer x = lg->Alignment() == laRight ? inner.Right - w : inner.Left;
    Integer y = inner.Top + std::max<Integer>(0, (inner.Height() - h) / 2);
    r = Bounds(x, y, w, h);
    // The plot gives up the width of the legend and a gap of 8 pixels.
    if (lg->Alignment() == laRight) inner.Right -= w + 8;
    else inner.Left += w + 8;
  } else {
    // Starts with the 4 pixels of padding at either end of the row.
    Integer total = 8;
    size_t n = 0;
    for (; n < items.size(); ++n) {
      Integer iw = across(items[n], widths[n]);
      // The first entry is accepted even if it is too wide, so the row does not start out empty.
      if (total + iw > inner.Width() && n > 0) break;
      total += iw;
    }
    if (n < items.size()) {
      // Entries are left out: the last ones that fit give way to the ellipsis.
      const Integer mw = across(more, C->TextWidth(more.Text));
      // Entries are taken back from the end until the ellipsis fits as well. This can remove all
      // of them and leave the ellipsis alone.
      while (n > 0 && total + mw > inner.Width()) {
        --n;
        total -= across(items[n], widths[n]);
      }
      // items and widths are indexed together and have to be cut and extended in step.
      items.resize(n);
      widths.resize(n);
      items.push_back(more);
      widths.push_back(C->TextWidth(more.Text));
      total += mw;
    }
    Integer h = lh + 8;
    Integer x = inner.Left + std::max<Integer>(0, (inner.Width() - total) / 2);
    Integer y = lg->Alignment() == laTop ? inner.Top : inner.Bottom - h;
    r = Bounds(x, y, total, h);
    if (lg->Alignment() == laTop) inner.Top += h + 6;
    else inner.Bottom -= h + 6;
  }
  lg->FRect = r;
  Box(r, lg->Color(), clGray);
  UseFont(lg->Font());
  Integer x = r.Left + 4, y = r.Top + 4;
  for (size_t k = 0; k < items.size(); ++k) {
    lg->FItems.push_back(items[k].Text);
    const Integer tx = items[k].Symbol ? x + sym + gap : x;
    if (items[k].Symbol) {
      Integer sy = y + (lh - 10) / 2;
      Box(Rect(x, sy, x + sym, sy + 10), items[k].Color, Darker(items[k].Color, 40));
    }
    // The clip keeps a long text inside its own row and inside the box. It is saved and restored
    // for each entry because clip rectangles can only be narrowed.
    C->SaveDC();
    C->IntersectClipRect(tx, y, r.Right - 2, y + lh);
    Text(tx, y, items[k].Text);
    C->RestoreDC(-1);
    if (sideways) y += lh;
    else x += across(items[k], widths[k]);
  }
}

// ---------------------------------------------------------------------------------------
// Axes

namespace {

// What the series on one axis need from it. NAN in Min and Max means that no finite value has been
// seen yet.
struct TAxisInfo {
  double Min = NAN, Max = NAN;
  bool DateTime = false;
  const TChartSeries* LabelSeries = nullptr;  // the series whose point labels it shows
};

void Widen(TAxisInfo& a, double lo, double hi) {
  for (double v : {lo, hi}) {
    // Extents that a series left at plus or minus infinity, because it had no usable points, are
    // ignored here.
    if (!std::isfinite(v)) continue;
    // The isnan test is needed because every comparison with NAN is false, so the first value
    // would not be taken.
    if (std::isnan(a.Min) || v < a.Min) a.Min = v;
    if (std::isnan(a.Max) || v > a.Max) a.Max = v;
  }
}

}  // namespace

// The default for series drawn at their X and Y values. The arguments already hold a range and are
// only widened; a NaN value changes nothing, since it compares false in min and max.
void TChartSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter&) const {
  for (Integer i = 0; i < Count(); ++i) {
    if (FNulls[size_t(i)]) continue;
    double x = FXValues->Values()[size_t(i)], y = FYValues->Values()[size_t(i)];
    XMin = std::min(XMin, x), XMax = std::max(XMax, x);
    YMin = std::min(YMin, y), YMax = std::max(YMax, y);
  }
}

// Works in passes because sizes and ranges depend on each other. Provisional ranges give the
// widths of the vertical labels, these give the plot, the depth is then taken off, and the final
// ranges, tick texts and depth slots follow from the finished plot.
void TChartPainter::LayoutAxes(TRect& inner) {
  TChartAxis* axes[4] = {Chart->LeftAxis(), Chart->RightAxis(), Chart->TopAxis(), Chart->BottomAxis()};
  std::map<TChartAxis*, TAxisInfo> info;
  for (TChartAxis* a : axes) {
    // Marks and texts from an earlier drawing are dropped for all four axes, including those no
    // series uses now.
    a->FUsed = false;
    a->FLabelTexts.clear();
  }
  for (TChartSeries* s : AxisSeries) {
    TChartAxis* h = HAxis(s);
    TChartAxis* v = VAxis(s);
    h->FUsed = v->FUsed = true;
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    // Stacked series look up their group here, so their extents cover the stacked sums and not
    // just their own values.
    s->CalcExtents(xmin, xmax, ymin, ymax, *this);
    Widen(info[h], xmin, xmax);
    Widen(info[v], ymin, ymax);
    if (s->XValues()->DateTime()) info[h].DateTime = true;
    if (s->YValues()->DateTime()) info[v].DateTime = true;
    TChartAxis* labelAxis = LabelsOnVerticalAxis(s) ? v : h;
    // The first series with a non-empty label supplies the texts for the whole axis; DrawAxis
    // searches in the same order and finds the same series.
    if (!info[labelAxis].LabelSeries)
      for (Integer i = 0; i < s->Count(); ++i)
        if (!s->XLabel(i).empty()) {
          info[labelAxis].LabelSeries = s;
          break;
        }
  }
  bool show = Chart->AxisVisible();
  // An axis set to text, mark or automatic labels uses point labels when there are any and falls
  // back to numbers otherwise.
  auto textLabels = [&](TChartAxis* a) {
    TAxisLabelStyle st = a->LabelStyle();
    if (st == talText || st == talMark) return info[a].LabelSeries != nullptr;
    return st == talAuto && info[a].LabelSeries != nullptr;
  };
  auto computeRange = [&](TChartAxis* a, Integer length) {
    TAxisInfo& in = info[a];
    Integer lh = LineHeight(a->LabelsFont());
    // Allows one tick per five line heights along a horizontal axis and one per two on a vertical
    // one. With lines of 13 pixels, a width of 400 gives 6 ticks and a height of 300 gives 11.
    Integer maxTicks = a->Horizontal() ? std::max<Integer>(1, length / std::max<Integer>(lh * 5, 40))
                                       : std::max<Integer>(1, length / std::max<Integer>(lh * 2, 10));
    TAxisRange r = in.DateTime ? NiceDateTimeRange(in.Min, in.Max, maxTicks) : NiceAxisRange(in.Min, in.Max, maxTicks);
    // Fixed ends count only when both are finite and in order. They are used unrounded, so the
    // first tick can lie inside the axis and not at its end.
    if (!a->Automatic() && std::isfinite(a->Minimum()) && std::isfinite(a->Maximum()) &&
        a->Maximum() > a->Minimum()) {
      r.Min = a->Minimum();
      r.Max = a->Maximum();
      r.Increment = NiceStep(((long double)r.Max - r.Min) / maxTicks);
    }
    // An increment set on the axis replaces the computed one only while it keeps the number of
    // steps within kMaxTicks.
    if (a->Increment() > 0 && std::isfinite(a->Increment()) &&
        ((long double)r.Max - r.Min) / a->Increment() <= kMaxTicks)
      r.Increment = a->Increment();
    a->FRange = r;
  };
  auto labelWidth = [&](TChartAxis* a) -> Integer {
    if (!a->Visible() || !show || a->LabelStyle() == talNone) return 0;
    UseFont(a->LabelsFont());
    Integer w = 0;
    if (textLabels(a)) {
      const TChartSeries* s = info[a].LabelSeries;
      // Measuring stops after 2000 labels to bound the time for long series.
      for (Integer i = 0; i < s->Count() && i < 2000; ++i) w = std::max(w, C->TextWidth(ShortText(s->XLabel(i))));
      return w;
    }
    const TAxisRange& r = a->FRange;
    // The texts of the two ends and of the value one step in stand for all the labels, which saves
    // building every tick at this stage.
    for (double v : {r.Min, r.Max, r.Min + r.Increment})
      w = std::max(w, C->TextWidth(info[a].DateTime ? FormatDate(v, r.Increment) : FormatTick(v, r.Increment)));
    return w;
  };
  auto titleSpace = [&](TChartAxis* a) -> Integer {
    if (!a->Visible() || !show || a->Title()->Caption().empty()) return 0;
    return LineHeight(a->Title()->Font()) + 4;
  };
  // Vertical axes first (their label widths narrow the plot), then horizontal ones.
  Integer left = 0, right = 0, top = 0, bottom = 0;
  // The heights of the horizontal axes come first because the vertical axes need them to know
  // their length.
  for (TChartAxis* a : {Chart->TopAxis(), Chart->BottomAxis()}) {
    if (!a->FUsed || !a->Visible() || !show) continue;
    // The 8 pixels hold the tick marks and the gaps around the labels.
    Integer h = (a->LabelStyle() == talNone ? 0 : LineHeight(a->LabelsFont())) + 8 + titleSpace(a);
    (a->OtherSide() ? top : bottom) = h;
  }
  for (TChartAxis* a : {Chart->LeftAxis(), Chart->RightAxis()}) {
    if (!a->FUsed) continue;
    // Needed before labelWidth, which formats the ends and the step of this range. The same call
    // is repeated once the plot is final.
    computeRange(a, inner.Height() - top - bottom);
    if (!a->Visible() || !show) continue;
    Integer w = labelWidth(a) + 8 + titleSpace(a);
    (a->OtherSide() ? right : left) = w;
  }
  // Vertical labels are centred on their ticks, so half a line is kept free for the topmost one
  // when no axis takes space there.
  Integer pad = LineHeight(Chart->LeftAxis()->LabelsFont()) / 2 + 1;
  if (top == 0) top = pad;
  if (right == 0) right = pad;
  Plot = Rect(inner.Left + left, inner.Top + top, inner.Right - right, inner.Bottom - bottom);
  // The 3D view: the back plane is shifted by the depth; the front plane makes room for it.
  Is3D = Chart->View3D();
  Dx = Dy = Persp = 0;
  if (Is3D) {
    TView3DOptions* o = Chart->View3DOptions();
    Integer zoom = std::clamp<Integer>(o->Zoom(), 10, 1000);
    if (zoom != 100) {
      // The plot is scaled about its centre: a zoom of 50 makes a width of 400 into 200 at the
      // same place.
      double cx = (Plot.Left + Plot.Right) / 2.0, cy = (Plot.Top + Plot.Bottom) / 2.0;
      double hw = Plot.Width() / 2.0 * zoom / 100, hh = Plot.Height() / 2.0 * zoom / 100;
      Plot = Rect(Px(cx - hw), Px(cy - hh), Px(cx + hw), Px(cy + hh));
    }
    // The depth is a share of the shorter side of the plot; 15 percent of 300 gives 45 pixels.
    double depth = std::clamp<Integer>(Chart->Chart3DPercent(), 0, 100) / 100.0 *
                   std::max<Integer>(0, std::min(Plot.Width(), Plot.Height()));
    if (o->Orthogonal()) {
      Dx = Dy = depth;
    } else {
      const double rad = M_PI / 180;
      // Adding 360 before the second remainder brings negative angles and those above 360 into 0
      // to 359, because % keeps the sign of its left side. A rotation of 345 becomes 15, and a
      // depth of 100 then shifts the back plane by 97 pixels.
      double rot = ((360 - o->Rotation()) % 360 + 360) % 360, elev = ((360 - o->Elevation()) % 360 + 360) % 360;
      Dx = depth * std::cos(rot * rad);
      // The added 0.15 keeps some height in the depth even at an elevation of zero, so the floor
      // stays visible.
      Dy = depth * std::max(0.15, std::fabs(std::sin(elev * rad)) + 0.15);
      // A perspective of 100 shrinks the back plane by a quarter.
      Persp = std::clamp<Integer>(o->Perspective(), 0, 100) / 400.0;
    }
    // Whole pixels make the casts below exact, so plot, walls and the published 3D sizes agree.
    Dx = std::round(Dx);
    Dy = std::round(Dy);
    // The front plane gives way on the side towards which the back plane is shifted. Dx is
    // negative in the other branch, so subtracting it moves the left edge inwards.
    if (Dx >= 0) Plot.Right -= Integer(Dx);
    else Plot.Left -= Integer(Dx);
    Plot.Top += Integer(Dy);
  }
  Chart->FChartRect = Plot;
  Chart->FWidth3D = Integer(Dx);
  Chart->FHeight3D = Integer(Dy);
  // The final ranges and positions.
  for (TChartAxis* a : axes) {
    if (a->Horizontal()) {
      a->FStart = Plot.Left;
      a->FEnd = Plot.Right - 1;
    } else {
      a->FStart = Plot.Top;
      a->FEnd = Plot.Bottom - 1;
    }
    // The plot has shrunk since the provisional ranges, so the number of ticks that fit is worked
    // out again.
    if (a->FUsed) computeRange(a, a->FEnd - a->FStart + 1);
  }
  // Texts of the labels (for drawing and for callers).
  for (TChartAxis* a : axes) {
    if (!a->FUsed || a->LabelStyle() == talNone) continue;
    if (textLabels(a)) continue;  // collected while drawing (they depend on spacing)
    const TAxisRange& r = a->FRange;
    // The first multiple of the step at or above the minimum: 3 with a step of 10 starts at 10.
    // The small tolerance keeps a minimum of 20 as its own first tick when the division comes out
    // slightly above 2.
    long double first = std::ceil((long double)r.Min / r.Increment - 1e-9L) * r.Increment;
    // Ticks are computed as first plus k steps and not by repeated addition, so errors do not pile
    // up. The limit on k also ends the loop when the step is too small to change the value.
    for (Integer k = 0; k <= kMaxTicks; ++k) {
      long double v = first + k * (long double)r.Increment;
      if (v > (long double)r.Max * (1 + 1e-12L) + 1e-300L) break;
      a->FLabelTexts.push_back(info[a].DateTime ? FormatDate(double(v), r.Increment)
                                                : FormatTick(double(v), r.Increment));
    }
  }
  // Remember for drawing.
  for (TChartAxis* a : axes) {
    // From here on FUsed means used and to be drawn. It has to come after the passes above, which
    // need the ranges of hidden axes too.
    a->FUsed = a->FUsed && show && a->Visible();
    a->FTextLabels = textLabels(a);
  }
  Slots.clear();
  // Depth slots: stacked groups share one.
  Integer n = 0;
  std::map<const TChartSeries*, Integer> slotOf;
  for (TChartSeries* s : AxisSeries) {
    const TChartSeries* leader = s;
    // Bars side by side also share one slot, as they stand next to each other and not behind each
    // other.
    bool stacked = (ObjectAs<TCustomBarSeries>(s) && BarMode(s) != 0) ||
                   (ObjectAs<TAreaSeries>(s) && AreaMode(s) != 0) ||
                   (ObjectAs<TCustomBarSeries>(s) && static_cast<TCustomBarSeries*>(s)->MultiBar() == TMultiBar::mbSide);
    if (stacked) leader = GroupOf(s).front();
    // The slot belongs to the leader, so later members of the group find it and add no new one.
    if (!slotOf.count(leader)) slotOf[leader] = n++;
    slotOf[s] = slotOf[leader];
  }
  for (TChartSeries* s : AxisSeries) {
    double z = slotOf[s];
    // With four slots, slot 1 covers 0.25 to 0.5 of the depth.
    Slots[s] = {z / std::max<Integer>(n, 1), (z + 1) / std::max<Integer>(n, 1)};
  }
}

void TChartPainter::DrawWalls() {
  TRect p = Plot;
  if (p.Width() <= 0 || p.Height() <= 0) return;
  // An invisible pen has to be selected as psClear; leaving the canvas alone would outline the
  // wall with whatever pen was used last.
  auto wallPen = [&](TChartWall* w) {
    if (w->Pen()->Visible()) SetPen(w->Pen()->Color(), w->Pen()->Width(), w->Pen()->Style());
    else SetPen(clBlack, 1, psClear);
  };
  if (Is3D && Chart->View3DWalls()) {
    TPoint fl = P(p.Left, p.Bottom - 1, 0), bl = P(p.Left, p.Bottom - 1, 1), tl = P(p.Left, p.Top, 1),
           ftl = P(p.Left, p.Top, 0), br = P(p.Right - 1, p.Bottom - 1, 1), fr = P(p.Right - 1, p.Bottom - 1, 0);
    C->Brush()->Assign(Chart->LeftWall()->Brush());
    wallPen(Chart->LeftWall());
    Poly({ftl, tl, bl, fl});
    C->Brush()->Assign(Chart->BottomWall()->Brush());
    wallPen(Chart->BottomWall());
    Poly({fl, bl, br, fr});
  }
  // The back wall: the plot itself in 2D, the shifted plane in 3D.
  TPoint a = P(p.Left, p.Top, 1), b = P(p.Right - 1, p.Bottom - 1, 1);
  TChartWall* back = Chart->BackWall();
  if (back->Brush()->Style() != bsClear) {
    C->Brush()->Assign(back->Brush());
    // The corners are the last pixels inside, so one is added to get the exclusive edge FillRect
    // expects.
    C->FillRect(Rect(a.X, a.Y, b.X + 1, b.Y + 1));
  }
  // In 2D the outline is the frame of the chart, in 3D the pen of the back wall.
  TChartPen* frame = Is3D ? back->Pen() : Chart->Frame();
  if (frame->Visible() && (!Is3D || Chart->View3DWalls())) {
    SetPen(frame->Color(), frame->Width(), frame->Style());
    // The clear brush keeps the outline from painting over the wall just filled.
    SetBrush(clWhite, bsClear);
    C->Rectangle(a.X, a.Y, b.X + 1, b.Y + 1);
  }
}

void TChartPainter::DrawAxis(TChartAxis* a) {
  if (!a->FUsed) return;
  const bool text = a->FTextLabels;
  const bool horiz = a->Horizontal(), other = a->OtherSide();
  // The axis line at the front plane.
  Integer edge = horiz ? (other ? Plot.Top : Plot.Bottom - 1) : (other ? Plot.Right - 1 : Plot.Left);
  // Ticks, grid lines and labels.
  std::vector<std::pair<double, String>> labels;
  if (text) {
    const TChartSeries* s = nullptr;
    for (TChartSeries* o : AxisSeries)
      if ((LabelsOnVerticalAxis(o) ? VAxis(o) : HAxis(o)) == a)
        for (Integer i = 0; i < o->Count() && !s; ++i)
          if (!o->XLabel(i).empty()) s = o;
    if (s) {
      const TChartValueList* pos = LabelsOnVerticalAxis(s) ? s->YValues() : s->XValues();
      if (ObjectAs<TGanttSeries>(const_cast<TChartSeries*>(s))) pos = s->YValues();
      UseFont(a->LabelsFont());
      // Holds the end of the last label along the direction of travel. On a normal vertical axis y
      // falls as values rise, so positions are negated. A label at 200 with lines of 13 sets -187;
      // the next at 190 gives -190 and is skipped, one at 180 gives -180 and is kept.
      double lastEnd = -INFINITY;
      Integer lh = C->TextHeight(u"Ag");
      for (Integer i = 0; i < s->Count(); ++i) {
        double v = pos->Value(i);
        if (!std::isfinite(v) || s->XLabel(i).empty()) continue;
        double at = a->CalcPosValueF(v);
        // Labels that would overlap the previous one are left out (measured only when shown).
        if (horiz ? at < lastEnd : (a->Inverted() ? at < lastEnd : -at < lastEnd)) continue;
        String t = ShortText(s->XLabel(i));
        double extent = horiz ? C->TextWidth(t) + 4 : lh;
        lastEnd = (horiz || a->Inverted() ? at : -at) + extent;
        // The axis value is stored, not the pixel, because grid lines and labels below each
        // compute the position themselves.
        labels.push_back({v, t});
      }
    }
  } else if (a->LabelStyle() != talNone) {
    const TAxisRange& r = a->FRange;
    // Must stay the same formula as in LayoutAxes, since the text at index k was made there for
    // tick k.
    long double first = std::ceil((long double)r.Min / r.Increment - 1e-9L) * r.Increment;
    for (size_t k = 0; k < a->FLabelTexts.size(); ++k)
      labels.push_back({double(first + (long double)k * r.Increment), a->FLabelTexts[k]});
  }
  // Point labels are published only now, because only the loop above knows which of them found
  // room.
  if (text)
    for (auto& l : labels) a->FLabelTexts.push_back(l.second);
  // Grid lines on the back plane (and across the floor or the left wall in 3D).
  TChartPen* grid = a->Grid();
  if (grid->Visible()) {
    SetPen(grid->Color(), grid->Width(), grid->Style());
    for (auto& l : labels) {
      double at = a->CalcPosValueF(l.first);
      if (horiz) {
        // With text labels or fixed ends a value can lie outside the axis; its grid line is left
        // out.
        if (at < Plot.Left || at > Plot.Right - 1) continue;
        // In 3D the line first runs across the floor to the back plane and then up the back wall.
        if (Is3D) Line(P(at, Plot.Bottom - 1, 0), P(at, Plot.Bottom - 1, 1));
        Line(P(at, Plot.Bottom - 1, 1), P(at, Plot.Top, 1));
      } else {
        if (at < Plot.Top || at > Plot.Bottom - 1) continue;
        if (Is3D) Line(P(Plot.Left, at, 0), P(Plot.Left, at, 1));
        Line(P(Plot.Left, at, 1), P(Plot.Right - 1, at, 1));
      }
    }
  }
  SetPen(clBlack);
  if (horiz) Line({Plot.Left, edge}, {Plot.Right, edge});
  else Line({edge, Plot.Top}, {edge, Plot.Bottom});
  UseFont(a->LabelsFont());
  C->Font()->SetOrientation(0);
  Integer lh = C->TextHeight(u"Ag");
  Integer extent = 0;
  for (auto& l : labels) {
    Integer at = a->CalcPosValue(l.first);
    if (horiz ? (at < Plot.Left || at > Plot.Right) : (at < Plot.Top || at > Plot.Bottom)) continue;
    Integer w = C->TextWidth(l.second);
    // The widest label drawn decides how far the title of a vertical axis has to stand off.
    extent = std::max(extent, w);
    SetPen(clBlack);
    if (horiz) {
      Integer dir = other ? -1 : 1;
      Line({at, edge}, {at, edge + dir * 5});
      Text(at - w / 2, other ? edge - 6 - lh : edge + 6, l.second);
    } else {
      Integer dir = other ? 1 : -1;
      Line({edge, at}, {edge + dir * 5, at});
      Text(other ? edge + 7 : edge - 7 - w, at - lh / 2, l.second);
    }
  }
  // The axis title.
  const String& caption = a->Title()->Caption();
  if (!caption.empty()) {
    UseFont(a->Title()->Font());
    Integer th = C->TextHeight(u"Ag"), tw = C->TextWidth(ShortText(caption));
    if (horiz) {
      Integer y = other ? edge - 8 - lh - th : edge + 8 + lh;
      Text((Plot.Left + Plot.Right - tw) / 2, y, caption);
    } else {
      // Font orientation is counted in tenths of a degree.
      C->Font()->SetOrientation(a->Title()->Angle() * 10);
      Integer x = other ? edge + 9 + extent : edge - 9 - extent - th;
      // Text turned by 90 degrees runs upwards from its starting point, so it starts half its
      // length below the centre. With a plot from 0 to 200 and a text of 60 pixels that is 130.
      Integer y = (Plot.Top + Plot.Bottom + tw) / 2;
      if (a->Title()->Angle() == 0) y = (Plot.Top + Plot.Bottom - th) / 2;
      Text(x, y, caption);
      // Reset, because the canvas font is shared and later texts have to be upright.
      C->Font()->SetOrientation(0);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Series

void TChartPainter::DrawPointer(double xd, double yd, TSeriesPointerStyle style, Integer hs, Integer vs,
                                TColor color) {
  Integer x = Px(xd), y = Px(yd);
  // hs and vs are half sizes. The limit keeps the sums with x and y within Integer for any size
  // set on the series.
  hs = std::clamp<Integer>(hs, 0, 1 << 20);
  vs = std::clamp<Integer>(vs, 0, 1 << 20);
  SetPen(Darker(color, 45));
  SetBrush(color);
  switch (style) {
    case psRectangle: Box(Rect(x - hs, y - vs, x + hs + 1, y + vs + 1), color, Darker(color, 45)); break;
    case psCircle: C->Ellipse(x - hs, y - vs, x + hs + 1, y + vs + 1); break;
    case psTriangle: Poly({{x, y - vs}, {x + hs, y + vs}, {x - hs, y + vs}}); break;
    case psDownTriangle: Poly({{x - hs, y - vs}, {x + hs, y - vs}, {x, y + vs}}); break;
    case psDiamond: Poly({{x, y - vs}, {x + hs, y}, {x, y + vs}, {x - hs, y}}); break;
    // Covers 2 by 2 pixels whatever the pointer size is.
    case psSmallDot: Fill(Rect(x - 1, y - 1, x + 1, y + 1), color); break;
    // The three crosses share this code: a star is drawn as both the upright and the diagonal
    // cross.
    case psCross:
    case psDiagCross:
    case psStar:
      SetPen(color);
      if (style != psDiagCross) {
        // The ends lie one pixel beyond the arm because LineTo leaves out its end point.
        Line({x - hs, y}, {x + hs + 1, y});
        Line({x, y - vs}, {x, y + vs + 1});
      }
      if (style != psCross) {
        Line({x - hs, y - vs}, {x + hs + 1, y + vs + 1});
        Line({x - hs, y + vs}, {x + hs + 1, y - vs - 1});
      }
      break;
  }
}

// The pen must be selected by the caller. Points for a ribbon have to be on the front plane, as
// they are shifted to both depths here; other points must already be projected.
void TChartPainter::DrawLine(std::vector<TPoint>& pts, bool stairs, bool ribbon, TColor color) {
  if (pts.empty()) return;
  // Runs inside one device pixel column keep their first, lowest, highest and last point:
  // the same pixels as all of them, whatever their number.
  std::vector<TPoint> thin;
  thin.reserve(std::min<size_t>(pts.size(), 4096));
  size_t k = 0;
  while (k < pts.size()) {
    size_t j = k;
    Integer lo = pts[k].Y, hi = pts[k].Y;
    size_t ilo = k, ihi = k;
    while (j + 1 < pts.size() && pts[j + 1].X == pts[k].X) {
      ++j;
      if (pts[j].Y < lo) lo = pts[j].Y, ilo = j;
      if (pts[j].Y > hi) hi = pts[j].Y, ihi = j;
    }
    thin.push_back(pts[k]);
    if (j > k) {
      // The lowest and highest points are added in their original order, so the path through the
      // column keeps its shape. The heights 5, 9, 3, 2, 7 become 5, 9, 2, 7.
      size_t a = std::min(ilo, ihi), b = std::max(ilo, ihi);
      if (a != k) thin.push_back(pts[a]);
      // Skips a point that would repeat the other extreme or the last point of the run.
      if (b != a && b != j) thin.push_back(pts[b]);
      thin.push_back(pts[j]);
    }
    k = j + 1;
  }
  if (stairs) {
    std::vector<TPoint> st;
    st.reserve(thin.size() * 2);
    for (size_t i = 0; i < thin.size(); ++i) {
      // A step first runs level to the new X at the old height and then changes height.
      if (i > 0) st.push_back({thin[i].X, thin[i - 1].Y});
      st.push_back(thin[i]);
    }
    thin.swap(st);
  }
  if (ribbon && Is3D && thin.size() > 1) {
    SetPen(Darker(color, 40));
    SetBrush(color);
    for (size_t i = 0; i + 1 < thin.size(); ++i) {
      const TPoint &a = thin[i], &b = thin[i + 1];
      Poly({P(a.X, a.Y, Z0), P(b.X, b.Y, Z0), P(b.X, b.Y, Z1), P(a.X, a.Y, Z1)});
    }
    return;
  }
  if (thin.size() == 1) {
    // A line needs two points, so a point alone between nulls is shown as a pixel.
    C->SetPixel(thin[0].X, thin[0].Y, C->Pen()->Color());
    return;
  }
  C->Polyline(thin);
}

// Null points split the line into runs that are drawn separately. The pointers come in a second
// loop and so lie on top of the line.
void TCustomSeries::DrawValues(TChartPainter& P) {
  double zMid = (P.Z0 + P.Z1) / 2;
  TLineSeries* line = ObjectAs<TLineSeries>(this);
  if (FLinePen->Visible() && FLinePen->Style() != psClear) {
    std::vector<TPoint> run;
    auto flush = [&] {
      P.SetPen(FSeriesColor, FLinePen->Width(), FLinePen->Style());
      // Ribbons are left on the front plane because DrawLine projects them itself; shifting them
      // here as well would move them twice.
      if (!P.Is3D || !line) {
        for (TPoint& p : run) p = P.P(p.X, p.Y, zMid);
      }
      P.DrawLine(run, FStairs, line != nullptr, FSeriesColor);
      run.clear();
    };
    for (Integer i = 0; i < Count(); ++i) {
      if (IsNull(i)) {
        flush();
        continue;
      }
      run.push_back({Px(P.X(this, FXValues->Values()[size_t(i)])), Px(P.Y(this, FYValues->Values()[size_t(i)]))});
    }
    flush();
  }
  if (FPointer->Visible()) {
    // Px cannot produce this position, so the first pointer is always drawn.
    TPoint last{INT32_MIN, INT32_MIN};
    for (Integer i = 0; i < Count(); ++i) {
      if (IsNull(i)) continue;
      TPoint p = P.P(P.X(this, FXValues->Values()[size_t(i)]), P.Y(this, FYValues->Values()[size_t(i)]), zMid);
      if (p == last) continue;  // one pointer per device position
      last = p;
      P.DrawPointer(p.X, p.Y, FPointer->Style(), FPointer->HorizSize(), FPointer->VertSize(), ValueColor(i));
    }
  }
}

// Draws a flat line in the middle of its depth slot, with no ribbon, stairs or pointers. The pen
// is set once, since DrawLine does not change it without a ribbon.
void TFastLineSeries::DrawValues(TChartPainter& P) {
  if (!FLinePen->Visible()) return;
  double z = (P.Z0 + P.Z1) / 2;
  std::vector<TPoint> run;
  P.SetPen(FSeriesColor, FLinePen->Width(), FLinePen->Style());
  auto flush = [&] {
    for (TPoint& p : run) p = P.P(p.X, p.Y, z);
    P.DrawLine(run, false, false, FSeriesColor);
    run.clear();
  };
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) {
      flush();
      continue;
    }
    run.push_back({Px(P.X(this, FXValues->Values()[size_t(i)])), Px(P.Y(this, FYValues->Values()[size_t(i)]))});
  }
  flush();
}

void TAreaSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const {
  int mode = P.AreaMode(this);
  // Zero is always part of the range, because the area is filled down to it.
  YMin = std::min(YMin, 0.0);
  YMax = std::max(YMax, 0.0);
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double b, t;
    P.Stacked(this, i, mode, b, t);
    XMin = std::min(XMin, FXValues->Values()[size_t(i)]);
    XMax = std::max(XMax, FXValues->Values()[size_t(i)]);
    YMin = std::min({YMin, b, t});
    YMax = std::max({YMax, b, t});
  }
}

// Each run of points without nulls becomes one polygon: along the tops from left to right, then
// back along the bases. The points stay on the front plane until the outline is complete, so equal
// columns can be recognised.
void TAreaSeries::DrawValues(TChartPainter& P) {
  int mode = P.AreaMode(this);
  TColor color = FSeriesColor;
  std::vector<std::pair<TPoint, TPoint>> run;  // top and base of each point
  auto flush = [&] {
    if (run.empty()) return;
    std::vector<TPoint> tops, poly;
    for (auto& tb : run) tops.push_back(tb.first);
    // Thin the top line per pixel column, then close the polygon along the base.
    P.SetPen(Darker(color, 40));
    P.SetBrush(color);
    if (P.Is3D)
      for (size_t i = 0; i + 1 < tops.size() && tops.size() <= 8192; ++i)
        P.Poly({P.P(tops[i].X, tops[i].Y, P.Z0), P.P(tops[i + 1].X, tops[i + 1].Y, P.Z0),
                P.P(tops[i + 1].X, tops[i + 1].Y, P.Z1), P.P(tops[i].X, tops[i].Y, P.Z1)});
    size_t k = 0;
    while (k < run.size()) {
      size_t j = k;
      Integer lo = run[k].first.Y, hi = lo;
      while (j + 1 < run.size() && run[j + 1].first.X == run[k].first.X) {
        ++j;
        lo = std::min(lo, run[j].first.Y);
        hi = std::max(hi, run[j].first.Y);
      }
      poly.push_back(run[k].first);
      if (j > k) {
        // Only the filled shape matters here, so the lowest and highest points may come in a fixed
        // order.
        poly.push_back({run[k].first.X, lo});
        poly.push_back({run[k].first.X, hi});
        poly.push_back(run[j].first);
      }
      k = j + 1;
    }
    for (size_t i = run.size(); i-- > 0;) {
      // Where top and base meet in one point it is added only once.
      if (!poly.empty() && poly.back() == run[i].second) continue;
      // Of several points in one pixel column only the last one gives a base point.
      if (i + 1 < run.size() && run[i].second.X == run[i + 1].second.X) continue;
      poly.push_back(run[i].second);
    }
    for (TPoint& p : poly) p = P.P(p.X, p.Y, P.Z0);
    P.SetPen(Darker(color, 40));
    P.SetBrush(color);
    // Fewer than three corners enclose nothing, as with a single point.
    if (poly.size() >= 3) P.C->Polygon(poly);
    if (FLinePen->Visible()) {
      std::vector<TPoint> line;
      for (auto& tb : run) line.push_back(P.P(tb.first.X, tb.first.Y, P.Z0));
      P.SetPen(Darker(color, 40), FLinePen->Width(), FLinePen->Style());
      P.DrawLine(line, FStairs, false, color);
    }
    run.clear();
  };
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) {
      flush();
      continue;
    }
    double b, t;
    P.Stacked(this, i, mode, b, t);
    double x = P.X(this, FXValues->Values()[size_t(i)]);
    // The unstacked base is zero, moved to the nearer end of the axis when zero is not visible. On
    // an axis from 20 to 50 the area stands on 20.
    if (mode == 0) b = std::clamp(0.0, P.VAxis(this)->CalcMinimum(), P.VAxis(this)->CalcMaximum());
    run.push_back({{Px(x), Px(P.Y(this, t))}, {Px(x), Px(P.Y(this, b))}});
  }
  flush();
  if (FPointer->Visible())
    for (Integer i = 0; i < Count(); ++i)
      if (!IsNull(i)) {
        double b, t;
        P.Stacked(this, i, mode, b, t);
        P.DrawPointer(P.X(this, FXValues->Values()[size_t(i)]), P.Y(this, t), FPointer->Style(),
                      FPointer->HorizSize(), FPointer->VertSize(), ValueColor(i));
      }
}

// Widens the category range by half the spacing on both sides, so the outer bars fit: positions 1,
// 2 and 3 give 0.5 to 3.5. The value range starts from zero, so the foot of the bars stays in
// view.
void TCustomBarSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter& P) const {
  int mode = P.BarMode(this);
  double half = TChartPainter::Spacing(this) / 2;
  const bool hv = HorizontalValues();
  double pmin = INFINITY, pmax = -INFINITY, vmin = 0, vmax = 0;
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double b, t;
    P.Stacked(this, i, mode, b, t);
    double pos = (hv ? FYValues : FXValues)->Values()[size_t(i)];
    pmin = std::min(pmin, pos - half);
    pmax = std::max(pmax, pos + half);
    vmin = std::min({vmin, b, t});
    vmax = std::max({vmax, b, t});
  }
  // With null points only, the extents are left untouched and the axis does not take the zeros
  // from above.
  if (!std::isfinite(pmin)) return;
  if (hv) {
    XMin = std::min(XMin, vmin), XMax = std::max(XMax, vmax);
    YMin = std::min(YMin, pmin), YMax = std::max(YMax, pmax);
  } else {
    XMin = std::min(XMin, pmin), XMax = std::max(XMax, pmax);
    YMin = std::min(YMin, vmin), YMax = std::max(YMax, vmax);
  }
}

void TCustomBarSeries::DrawValues(TChartPainter& P) {
  int mode = P.BarMode(this);
  auto group = P.GroupOf(this);
  // The series being drawn is itself in AxisSeries, so its group is not empty. Its first member
  // decides the layout for all, as in BarMode.
  auto* lead = static_cast<TCustomBarSeries*>(group.front());
  const bool side = lead->MultiBar() == TMultiBar::mbSide;
  Integer index = Integer(std::find(group.begin(), group.end(), this) - group.begin());
  Integer members = Integer(group.size());
  const bool hv = HorizontalValues();
  TChartAxis* catAxis = hv ? P.VAxis(this) : P.HAxis(this);
  TChartAxis* valAxis = hv ? P.HAxis(this) : P.VAxis(this);
  double spacing = TChartPainter::Spacing(this);
  double widthPct = std::clamp<Integer>(FBarWidthPercent, 1, 100) / 100.0;
  TPoint lastRect[2] = {{INT32_MIN, 0}, {0, 0}};
  // Collects neighbouring thin bars into one rectangle that has not been painted yet. It is empty
  // while Right equals Left.
  struct {
    Integer Left, Top, Right, Bottom;
    TColor Color;
  } thin{0, 0, 0, 0, clBlack};
  auto flushThin = [&] {
    if (thin.Right > thin.Left) P.Fill(Rect(thin.Left, thin.Top, thin.Right, thin.Bottom), thin.Color);
    thin.Right = thin.Left;
  };
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double b, t;
    P.Stacked(this, i, mode, b, t);
    double pos = (hv ? FYValues : FXValues)->Values()[size_t(i)];
    double c = catAxis->CalcPosValueF(pos);
    // The pixels between two neighbouring positions. The absolute value is needed because a
    // vertical or inverted axis runs the other way.
    double slot = std::fabs(catAxis->CalcPosValueF(pos + spacing) - c);
    // At least one pixel, so that dense series do not vanish.
    double w = std::max(1.0, slot * widthPct);
    double a0 = c - w / 2, a1 = c + w / 2;
    if (side && members > 1) {
      // The width is shared equally by the group. With a width of 30 and three series, the second
      // one covers 5 pixels either side of the centre.
      double each = w / members;
      a0 = c - w / 2 + index * each;
      a1 = a0 + each;
    }
    double v0 = valAxis->CalcPosValueF(b), v1 = valAxis->CalcPosValueF(t);
    // Device rectangle: the value end's pixel and the base's pixel both belong to the bar.
    TRect r;
    if (hv) r = Rect(Px(std::min(v0, v1)), Px(a0), Px(std::max(v0, v1)) + 1, std::max(Px(a1), Px(a0) + 1));
    else r = Rect(Px(a0), Px(std::min(v0, v1)), std::max(Px(a1), Px(a0) + 1), Px(std::max(v0, v1)) + 1);
    // Bars that fall on the same pixels as the previous one are drawn once.
    if (lastRect[0] == r.TopLeft() && lastRect[1] == r.BottomRight()) continue;
    lastRect[0] = r.TopLeft();
    lastRect[1] = r.BottomRight();
    TColor color = ValueColor(i);
    bool positive = t >= b;
    // Bars a few pixels thin are their colour alone; bars on the same pixel column (or row)
    // in the same colour are filled as one.
    if (!P.Is3D && (hv ? r.Height() : r.Width()) < 4) {
      // Rectangles that touch count as well as those that overlap; an empty pending rectangle
      // never matches.
      bool same = thin.Right > thin.Left && thin.Color == color &&
                  (hv ? (r.Top == thin.Top && r.Bottom == thin.Bottom && r.Left <= thin.Right && r.Right >= thin.Left)
                      : (r.Left == thin.Left && r.Right == thin.Right && r.Top <= thin.Bottom && r.Bottom >= thin.Top));
      if (same) {
        thin.Left = std::min(thin.Left, r.Left);
        thin.Top = std::min(thin.Top, r.Top);
        thin.Right = std::max(thin.Right, r.Right);
        thin.Bottom = std::max(thin.Bottom, r.Bottom);
        continue;
      }
      flushThin();
      thin = {r.Left, r.Top, r.Right, r.Bottom, color};
      continue;
    }
    if (P.Is3D) {
      // The top (or right) and the side faces of the box.
      P.SetPen(Darker(color, 55));
      P.SetBrush(Darker(color, 15));
      P.Poly({P.P(r.Left, r.Top, P.Z0), P.P(r.Right - 1, r.Top, P.Z0), P.P(r.Right - 1, r.Top, P.Z1),
              P.P(r.Left, r.Top, P.Z1)});
      P.SetBrush(Darker(color, 30));
      P.Poly({P.P(r.Right - 1, r.Top, P.Z0), P.P(r.Right - 1, r.Bottom - 1, P.Z0), P.P(r.Right - 1, r.Bottom - 1, P.Z1),
              P.P(r.Right - 1, r.Top, P.Z1)});
    }
    TPoint o = P.P(r.Left, r.Top, P.Z0);
    // The front face is moved to the start of the depth slot. The corner positions used below must
    // be taken after this line.
    r = Rect(o.X, o.Y, o.X + r.Width(), o.Y + r.Height());
    P.SetPen(Darker(color, 45));
    P.SetBrush(color);
    // The value end of the bar: top for positive vertical bars, right for positive horizontal ones.
    Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Keeps the bar styles free of direction tests: for a negative bar the value end is the bottom
    // or the left side.
    auto tip = [&](bool end) -> std::pair<TPoint, TPoint> {
      // The two corners of the value end (end) or of the base end (!end).
      bool atTopOrRight = end == positive;
      if (hv) {
        Integer x = atTopOrRight ? r.Right - 1 : r.Left;
        return {{x, r.Top}, {x, r.Bottom - 1}};
      }
      Integer y = atTopOrRight ? r.Top : r.Bottom - 1;
      return {{r.Left, y}, {r.Right - 1, y}};
    };
    switch (FBarStyle) {
      case bsRectangle: P.Box(r, color, Darker(color, 45)); break;
      case bsPyramid:
      case bsInvPyramid: {
        // The pyramid has its point at the value end, the inverted one at the base.
        auto apexEnd = tip(FBarStyle == bsPyramid), baseEnd = tip(FBarStyle != bsPyramid);
        TPoint apex = hv ? TPoint{apexEnd.first.X, cy} : TPoint{cx, apexEnd.first.Y};
        P.Poly({baseEnd.first, baseEnd.second, apex});
        break;
      }
      case bsEllipse: P.C->Ellipse(r); break;
      case bsCilinder: {
        P.C->Rectangle(r);
        // The cap is an ellipse centred on the value end and a quarter as thick as the bar is
        // wide.
        Integer e = std::max<Integer>(2, (hv ? r.Height() : r.Width()) / 4);
        auto end = tip(true);
        P.SetBrush(Blend(color, clWhite, 0.35));
        if (hv) P.C->Ellipse(end.first.X - e / 2, r.Top, end.first.X + e / 2 + 1, r.Bottom);
        else P.C->Ellipse(r.Left, end.first.Y - e / 2, r.Right, end.first.Y + e / 2 + 1);
        break;
      }
      case bsArrow: {
        auto end = tip(true), base = tip(false);
        // The head is half as long as the bar is wide. Where it is applied below it is limited to
        // the length of the bar, so the neck does not pass the base.
        Integer head = std::max<Integer>(2, (hv ? r.Height() : r.Width()) / 2);
        if (hv) {
          // Points from the tip back to the base: to the left for a positive horizontal bar. The
          // vertical case below goes down, which is +1 in device coordinates.
          Integer dir = positive ? -1 : 1;
          Integer neck = end.first.X + dir * std::min<Integer>(head, r.Width());
          // A quarter is left free on each side, so the shaft takes the middle half.
          Integer q = r.Height() / 4;
          P.Poly({{base.first.X, r.Top + q}, {neck, r.Top + q}, {neck, r.Top}, {end.first.X, cy}, {neck, r.Bottom - 1},
                  {neck, r.Bottom - 1 - q}, {base.first.X, r.Bottom - 1 - q}});
        } else {
          Integer dir = positive ? 1 : -1;
          Integer neck = end.first.Y + dir * std::min<Integer>(head, r.Height());
          Integer q = r.Width() / 4;
          P.Poly({{r.Left + q, base.first.Y}, {r.Left + q, neck}, {r.Left, neck}, {cx, end.first.Y},
                  {r.Right - 1, neck}, {r.Right - 1 - q, neck}, {r.Right - 1 - q, base.first.Y}});
        }
        break;
      }
      case bsRectGradient: {
        Integer extent = hv ? r.Width() : r.Height();
        Integer bands = std::clamp<Integer>(extent, 1, 64);
        for (Integer k = 0; k < bands; ++k) {
          double f = bands > 1 ? double(k) / (bands - 1) : 0;
          // Runs from white at the base to the full colour at the value end. The rectangles below
          // are mirrored according to the sign of the bar to keep that direction.
          TColor bc = Blend(clWhite, color, f);
          if (hv) {
            Integer x0 = r.Left + Integer(Int64(extent) * k / bands), x1 = r.Left + Integer(Int64(extent) * (k + 1) / bands);
            P.Fill(Rect(positive ? x0 : r.Right - (x1 - r.Left), r.Top, positive ? x1 : r.Right - (x0 - r.Left), r.Bottom), bc);
          } else {
            Integer y0 = r.Top + Integer(Int64(extent) * k / bands), y1 = r.Top + Integer(Int64(extent) * (k + 1) / bands);
            P.Fill(Rect(r.Left, positive ? r.Bottom - (y1 - r.Top) : y0, r.Right, positive ? r.Bottom - (y0 - r.Top) : y1), bc);
          }
        }
        P.SetPen(Darker(color, 45));
        P.SetBrush(color, bsClear);
        P.C->Rectangle(r);
        break;
      }
    }
  }
  // The last run of thin bars is still waiting here and would be missing without this call.
  flushThin();
}

void TPieSeries::DrawValues(TChartPainter& P) {
  // Drawn by the painter into the pie's own area (see TChartPainter::DrawSeries).
}

// A task may be stored with its end before its start, so both values widen both limits. Half a
// unit above and below leaves room for the row.
void TGanttSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter&) const {
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double s = FXValues->Values()[size_t(i)], e = FEndValues->Values()[size_t(i)], y = FYValues->Values()[size_t(i)];
    XMin = std::min({XMin, s, e});
    XMax = std::max({XMax, s, e});
    YMin = std::min(YMin, y - 0.5);
    YMax = std::max(YMax, y + 0.5);
  }
}

void TGanttSeries::DrawValues(TChartPainter& P) {
  // Half the height of a bar in pixels; it does not follow the scale of the axis.
  Integer h = std::clamp<Integer>(FPointer->VertSize(), 1, 1 << 16);
  auto barOf = [&](Integer i) {
    double x0 = P.X(this, FXValues->Values()[size_t(i)]), x1 = P.X(this, FEndValues->Values()[size_t(i)]);
    double y = P.Y(this, FYValues->Values()[size_t(i)]);
    return Rect(Px(std::min(x0, x1)), Px(y) - h, Px(std::max(x0, x1)) + 1, Px(y) + h + 1);
  };
  // Connectors from each task's end to its next task's start.
  P.SetPen(clGray);
  for (Integer i = 0; i < Count(); ++i) {
    double next = FNextTask->Values()[size_t(i)];
    // The index is stored as a double, so it is tested for being finite and in range before the
    // conversion. Anything else means that the task has no connector.
    if (IsNull(i) || !std::isfinite(next) || next < 0 || next >= Count()) continue;
    Integer j = Integer(next);
    if (j == i || IsNull(j)) continue;
    TRect a = barOf(i), b = barOf(j);
    Integer ya = (a.Top + a.Bottom) / 2, yb = (b.Top + b.Bottom) / 2, xm = a.Right + 4;
    double z = (P.Z0 + P.Z1) / 2;
    // Leaves the task to the right, turns 4 pixels after its end, and runs level into the start of
    // the next. The bars are drawn afterwards and cover what crosses them.
    std::vector<TPoint> line = {P.P(a.Right, ya, z), P.P(xm, ya, z), P.P(xm, yb, z), P.P(b.Left, yb, z)};
    P.C->Polyline(line);
    P.DrawPointer(line.back().X - 2, line.back().Y, psTriangle, 0, 0, clGray);
  }
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    TRect r = barOf(i);
    TColor color = ValueColor(i);
    if (P.Is3D) {
      P.SetPen(Darker(color, 55));
      P.SetBrush(Darker(color, 15));
      P.Poly({P.P(r.Left, r.Top, P.Z0), P.P(r.Right - 1, r.Top, P.Z0), P.P(r.Right - 1, r.Top, P.Z1),
              P.P(r.Left, r.Top, P.Z1)});
    }
    TPoint o = P.P(r.Left, r.Top, P.Z0);
    P.Box(Rect(o.X, o.Y, o.X + r.Width(), o.Y + r.Height()), color, Darker(color, 45));
  }
}

void TArrowSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter&) const {
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    XMin = std::min({XMin, FXValues->Values()[size_t(i)], FEndX->Values()[size_t(i)]});
    XMax = std::max({XMax, FXValues->Values()[size_t(i)], FEndX->Values()[size_t(i)]});
    YMin = std::min({YMin, FYValues->Values()[size_t(i)], FEndY->Values()[size_t(i)]});
    YMax = std::max({YMax, FYValues->Values()[size_t(i)], FEndY->Values()[size_t(i)]});
  }
}

void TArrowSeries::DrawValues(TChartPainter& P) {
  double z = (P.Z0 + P.Z1) / 2;
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    TPoint a = P.P(P.X(this, FXValues->Values()[size_t(i)]), P.Y(this, FYValues->Values()[size_t(i)]), z);
    TPoint b = P.P(P.X(this, FEndX->Values()[size_t(i)]), P.Y(this, FEndY->Values()[size_t(i)]), z);
    TColor color = ValueColor(i);
    P.SetPen(color, std::clamp<Integer>(FLinePen->Width(), 1, 64), FLinePen->Style());
    double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
    // The head is limited to the length of the arrow, so it does not reach back past the tail.
    double head = std::min<double>(std::max<Integer>(6, FPointer->VertSize() * 2), len);
    double half = std::max<Integer>(3, FPointer->HorizSize());
    // Shorter than a pixel there is no direction to draw, and the division below needs a length
    // above zero.
    if (len < 1) continue;
    double ux = dx / len, uy = dy / len;
    TPoint neck{Px(b.X - ux * head), Px(b.Y - uy * head)};
    P.Line(a, neck);
    P.SetPen(Darker(color, 40));
    P.SetBrush(color);
    // The corners lie at right angles to the shaft. From (0, 0) to (30, 40) with a head of 10 and
    // a half width of 5, the neck is (24, 32) and the corners are (20, 35) and (28, 29).
    P.Poly({b, {Px(neck.X - uy * half), Px(neck.Y + ux * half)}, {Px(neck.X + uy * half), Px(neck.Y - ux * half)}});
  }
}

// The radius is measured in units of the Y axis, so only the Y range is widened by it.
void TBubbleSeries::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter&) const {
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double x = FXValues->Values()[size_t(i)], y = FYValues->Values()[size_t(i)], r = std::fabs(FRadius->Values()[size_t(i)]);
    XMin = std::min(XMin, x), XMax = std::max(XMax, x);
    YMin = std::min(YMin, y - r), YMax = std::max(YMax, y + r);
  }
}

void TBubbleSeries::DrawValues(TChartPainter& P) {
  double z = (P.Z0 + P.Z1) / 2;
  for (Integer i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double y = FYValues->Values()[size_t(i)], r = std::fabs(FRadius->Values()[size_t(i)]);
    // Converts the radius to pixels along the vertical axis and uses it in both directions, so
    // circles stay round. The absolute value covers the reversed direction of y.
    double ry = std::fabs(P.Y(this, y + r) - P.Y(this, y));
    TPoint c = P.P(P.X(this, FXValues->Values()[size_t(i)]), P.Y(this, y), z);
    Integer rp = Px(std::min(ry, double(1 << 20)));
    P.DrawPointer(c.X, c.Y, FPointer->Style(), rp, rp, ValueColor(i));
  }
}

void TChartShape::CalcExtents(double& XMin, double& XMax, double& YMin, double& YMax, TChartPainter&) const {
  // The first two points are opposite corners; without both there is no shape.
  if (Count() < 2) return;
  for (Integer i = 0; i < 2; ++i) {
    XMin = std::min(XMin, FXValues->Values()[size_t(i)]), XMax = std::max(XMax, FXValues->Values()[size_t(i)]);
    YMin = std::min(YMin, FYValues->Values()[size_t(i)]), YMax = std::max(YMax, FYValues->Values()[size_t(i)]);
  }
}

void TChartShape::DrawValues(TChartPainter& P) {
  if (Count() < 2) return;
  double z = (P.Z0 + P.Z1) / 2;
  TPoint a = P.P(P.X(this, X0()), P.Y(this, Y0()), z), b = P.P(P.X(this, X1()), P.Y(this, Y1()), z);
  // The corners may be given in any order and the axes may be inverted, so they are sorted here.
  TRect r = Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1);
  Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  TColor color = FSeriesColor == clTeeColor ? ChartPaletteColor(0) : FSeriesColor;
  P.SetPen(Darker(color, 50));
  P.SetBrush(color);
  switch (FStyle) {
    case cssRectangle: P.C->Rectangle(r); break;
    case cssEllipse: P.C->Ellipse(r); break;
    case cssTriangle: P.Poly({{cx, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}}); break;
    case cssInvTriangle: P.Poly({{r.Left, r.Top}, {r.Right - 1, r.Top}, {cx, r.Bottom - 1}}); break;
    case cssDiamond: P.Poly({{cx, r.Top}, {r.Right - 1, cy}, {cx, r.Bottom - 1}, {r.Left, cy}}); break;
    // Uses the unsorted points, because the sorted rectangle no longer tells which way the line
    // slopes.
    case cssLine: P.SetPen(color, 2); P.Line(a, b); break;
    case cssCross:
      P.SetPen(color, 2);
      P.Line({cx, r.Top}, {cx, r.Bottom});
      P.Line({r.Left, cy}, {r.Right, cy});
      break;
  }
  if (FText->Count() > 0) {
    Integer lh = P.LineHeight(FFont.get());
    // Only the lines that fit are shown, at least one, and the clip below cuts whatever stands out
    // of the shape.
    Integer n = std::min<Integer>(FText->Count(), std::max<Integer>(1, r.Height() / lh));
    Integer y = cy - n * lh / 2;
    P.C->SaveDC();
    P.C->IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
    for (Integer k = 0; k < n; ++k, y += lh) {
      String s = ShortText(FText->Strings(k));
      P.Text(cx - P.C->TextWidth(s) / 2, y, s);
    }
    P.C->RestoreDC(-1);
  }
}

void TChartPainter::DrawMarks(TChartSeries* s) {
  if (!s->Marks()->Visible()) return;
  UseFont(s->Marks()->Font());
  Integer lh = C->TextHeight(u"Ag");
  // Left and right are equal, so this first rectangle overlaps nothing.
  TRect last{INT32_MIN, 0, INT32_MIN, 0};
  double z = (Z0 + Z1) / 2;
  // -1 stands for series that are never stacked, whose marks sit at the point's own value. For
  // bars and areas the mark is moved to the top of the stacked value.
  int barMode = ObjectAs<TCustomBarSeries>(s) ? BarMode(s) : ObjectAs<TAreaSeries>(s) ? AreaMode(s) : -1;
  for (Integer i = 0; i < s->Count(); ++i) {
    if (s->IsNull(i)) continue;
    double xv = s->XValues()->Value(i), yv = s->YValues()->Value(i);
    if (barMode >= 0) {
      double b, t;
      Stacked(s, i, barMode, b, t);
      (s->HorizontalValues() ? xv : yv) = t;
    }
    TPoint p = P(X(s, xv), Y(s, yv), z);
    // Marks that would cover the previous one are left out (measured only when near).
    if (p.X >= last.Left && p.X < last.Right && p.Y > last.Top - lh && p.Y < last.Bottom + lh) continue;
    String t = ShortText(MarkText(s, i));
    if (t.empty()) continue;
    Integer w = C->TextWidth(t);
    // Marks of horizontal series stand to the right of the point, the others above it.
    TRect box = s->HorizontalValues() ? Rect(p.X + 6, p.Y - lh / 2 - 2, p.X + 10 + w, p.Y + lh / 2 + 2)
                                      : Rect(p.X - w / 2 - 3, p.Y - lh - 10, p.X + w / 2 + 3, p.Y - 6);
    // The exact test, now that the width is known. Only the last mark drawn is compared, so the
    // cost does not grow with the number of marks.
    if (box.Left < last.Right && box.Right > last.Left && box.Top < last.Bottom && box.Bottom > last.Top) continue;
    last = box;
    SetPen(clGray);
    Line(p, s->HorizontalValues() ? TPoint{box.Left, p.Y} : TPoint{p.X, box.Bottom});
    SetBrush(0xE0FFFF);
    C->Rectangle(box);
    UseFont(s->Marks()->Font());
    Text(box.Left + 3, box.Top + 2, t);
  }
}

namespace {

// Draws one pie centred in area. Angles are in degrees and run anticlockwise from the right, so
// sines are subtracted from the y coordinate.
void DrawPie(TChartPainter& P, TPieSeries* s, TRect area) {
  TCanvas* C = P.C;
  std::vector<double> start, sweep;
  s->SliceAngles(start, sweep);
  bool marks = s->Marks()->Visible();
  Integer lh = marks ? P.LineHeight(s->Marks()->Font()) : 0;
  double cx = (area.Left + area.Right) / 2.0, cy = (area.Top + area.Bottom) / 2.0;
  double rx = std::min(area.Width(), area.Height()) / 2.0 - 4;
  // The marks stand outside the rim, and the radius shrinks to make room for them.
  if (marks) rx -= lh + 14;
  if (rx < 2) return;
  double ry = rx;
  Integer thick = 0;
  if (P.Is3D) {
    ry = rx * 0.6;
    // The thickness is the 3D percentage of half the radius: 15 percent of a radius of 100 gives 7
    // pixels. The centre moves up by half of it, so the pie and its rim stay centred together.
    thick = Integer(std::clamp<Integer>(P.Chart->Chart3DPercent(), 0, 100) / 100.0 * rx * 0.5);
    cy -= thick / 2.0;
  }
  // Many slices go without outlines: their edges would merge into a dark mass anyway.
  Integer shown = 0;
  for (double sw : sweep) shown += sw > 0 ? 1 : 0;
  const bool outline = shown <= 32;
  auto drawSlices = [&](double offsetY, bool side) {
    TRect box = Rect(Px(cx - rx), Px(cy - ry + offsetY), Px(cx + rx) + 1, Px(cy + ry + offsetY) + 1);
    for (Integer i = 0; i < s->Count(); ++i) {
      double sw = sweep[size_t(i)];
      if (!(sw > 0)) continue;
      TColor color = s->ValueColor(i);
      P.SetPen(side ? Darker(color, 35) : Darker(color, 45), 1, outline ? psSolid : psClear);
      P.SetBrush(side ? Darker(color, 30) : color);
      // A slice that is the whole circle has both radials in one place, so it is drawn as an
      // ellipse.
      if (sw >= 359.999) {
        C->Ellipse(box);
        continue;
      }
      // Radials far beyond the rim, so that their direction is exact in device pixels.
      const double rad = M_PI / 180, far = 1000;
      double a0 = start[size_t(i)] * rad, a1 = (start[size_t(i)] + sw) * rad;
      TPoint p0{Px(cx + far * std::cos(a0)), Px(cy + offsetY - far * std::sin(a0))};
      TPoint p1{Px(cx + far * std::cos(a1)), Px(cy + offsetY - far * std::sin(a1))};
      // Pie treats equal end points as a full turn, so a slice too thin for two directions is
      // skipped.
      if (p0 == p1) continue;
      C->Pie(box.Left, box.Top, box.Right, box.Bottom, p0.X, p0.Y, p1.X, p1.Y);
    }
  };
  if (thick > 0) {
    Integer layers = std::min<Integer>(thick, 24);
    // The rim is built from copies of the pie, from the lowest up to just below the face, so each
    // covers the one beneath. At most 24 are drawn; with a thickness of 60 they lie 2.5 pixels
    // apart.
    for (Integer k = layers; k >= 1; --k) drawSlices(double(thick) * k / layers, true);
  }
  drawSlices(0, false);
  if (!marks) return;
  P.UseFont(s->Marks()->Font());
  for (Integer i = 0; i < s->Count(); ++i) {
    if (!(sweep[size_t(i)] > 0)) continue;
    double mid = (start[size_t(i)] + sweep[size_t(i)] / 2) * M_PI / 180;
    double ex = cx + rx * std::cos(mid), ey = cy - ry * std::sin(mid);
    double tx = cx + (rx + 10) * std::cos(mid), ty = cy - (ry + 10) * std::sin(mid);
    String t = ShortText(P.MarkText(s, i));
    Integer w = C->TextWidth(t);
    P.SetPen(clGray);
    P.Line({Px(ex), Px(ey)}, {Px(tx), Px(ty)});
    // The box grows away from the pie: to the right on the right half, to the left on the left
    // half.
    Integer bx = std::cos(mid) >= 0 ? Px(tx) : Px(tx) - w - 6;
    TRect box = Rect(bx, Px(ty) - lh / 2 - 2, bx + w + 6, Px(ty) + lh / 2 + 2);
    P.SetBrush(0xE0FFFF);
    C->Rectangle(box);
    P.Text(box.Left + 3, box.Top + 2, t);
  }
}

}  // namespace

void TChartPainter::DrawSeries() {
  for (TChartSeries* s : AxisSeries) {
    auto slot = Slots[s];
    Z0 = Is3D ? slot.first : 0;
    Z1 = Is3D ? slot.second : 0;
    // Saved for each series, so the clip ends with it and changes of one series to the canvas do
    // not reach the next.
    C->SaveDC();
    // Series stay inside the plot (and its 3D depth).
    C->IntersectClipRect(Plot.Left, Plot.Top - Integer(Dy), Plot.Right + std::max(0, Integer(Dx)), Plot.Bottom);
    s->DrawValues(*this);
    C->RestoreDC(-1);
  }
  // Marks come in a second pass, after every series and without the clip to the plot, so no series
  // covers them and they may stand out over the edge.
  for (TChartSeries* s : AxisSeries) {
    auto slot = Slots[s];
    Z0 = Is3D ? slot.first : 0;
    Z1 = Is3D ? slot.second : 0;
    DrawMarks(s);
  }
}

// Draws from back to front while inner shrinks: background and bevels, margins, title, foot and
// legend, then either the pies or axes with series in what remains. All canvas changes lie between
// SaveDC and RestoreDC, and every return comes before the save.
void TChartPainter::Run(const TRect& Rin) {
  // The rectangle: nothing for an empty or inverted one, clipped when huge.
  if (Int64(Rin.Right) <= Int64(Rin.Left) || Int64(Rin.Bottom) <= Int64(Rin.Top)) {
    Chart->FChartRect = TRect{};
    return;
  }
  // A quarter of the limit for coordinates leaves room for the sums and shifts made later.
  const Integer lim = Integer(kCoordLimit) / 4;
  TRect R = Rect(std::clamp(Rin.Left, -lim, lim), std::clamp(Rin.Top, -lim, lim), std::clamp(Rin.Right, -lim, lim),
                 std::clamp(Rin.Bottom, -lim, lim));
  // A rectangle lying wholly beyond the limit collapses when clamped.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  C->SaveDC();
  C->IntersectClipRect(R.Left, R.Top, R.Right, R.Bottom);
  C->SetTextAlign(TA_LEFT | TA_TOP);
  C->Pen()->SetMode(pmCopy);
  DrawBackground(R);
  TRect inner = R;
  DrawBevel(inner, Chart->BevelOuter(), Chart->BevelWidth());
  DrawBevel(inner, Chart->BevelInner(), Chart->BevelWidth());
  // Int64 keeps the product from overflowing: 3 percent of 500 is 15. All four margins are taken
  // from the size before any of them is applied, as inner is assigned only afterwards.
  auto pct = [](Integer size, Integer p) { return Integer(Int64(size) * std::clamp<Integer>(p, 0, 100) / 100); };
  inner = Rect(inner.Left + pct(inner.Width(), Chart->MarginLeft()), inner.Top + pct(inner.Height(), Chart->MarginTop()),
               inner.Right - pct(inner.Width(), Chart->MarginRight()),
               inner.Bottom - pct(inner.Height(), Chart->MarginBottom()));
  if (inner.Width() > 0 && inner.Height() > 0) {
    DrawTitle(Chart->Title(), inner, true);
    DrawTitle(Chart->Foot(), inner, false);
    DrawLegend(inner);
  }
  AxisSeries.clear();
  std::vector<TPieSeries*> pies;
  for (Integer i = 0; i < Chart->SeriesCount(); ++i) {
    TChartSeries* s = Chart->Series(i);
    if (!s->Active()) continue;
    if (s->UsesAxes()) AxisSeries.push_back(s);
    else if (auto* pie = ObjectAs<TPieSeries>(s)) pies.push_back(pie);
  }
  if (inner.Width() > 0 && inner.Height() > 0) {
    // Pies are drawn only when no active series uses axes. A chart without any active series goes
    // the other way and shows empty axes.
    if (AxisSeries.empty() && !pies.empty()) {
      // Pies share the area side by side.
      Is3D = Chart->View3D();
      Plot = inner;
      Chart->FChartRect = inner;
      Chart->FWidth3D = Chart->FHeight3D = 0;
      Integer n = Integer(pies.size());
      for (Integer k = 0; k < n; ++k) {
        // Neighbouring parts share their edge, so rounding leaves no pixels unused between them.
        TRect part = Rect(inner.Left + Integer(Int64(inner.Width()) * k / n), inner.Top,
                          inner.Left + Integer(Int64(inner.Width()) * (k + 1) / n), inner.Bottom);
        DrawPie(*this, pies[size_t(k)], part);
      }
    } else {
      LayoutAxes(inner);
      // Labels, titles and depth can use up a small chart completely, and then nothing more is
      // drawn.
      if (Plot.Width() > 0 && Plot.Height() > 0) {
        DrawWalls();
        // The axes come before the series, so bars and areas cover the grid lines.
        for (TChartAxis* a : {Chart->LeftAxis(), Chart->RightAxis(), Chart->TopAxis(), Chart->BottomAxis()})
          DrawAxis(a);
        DrawSeries();
      }
    }
  }
  C->RestoreDC(-1);
}

// Without a canvas nothing happens. What the layout found, such as the plot rectangle, legend
// entries and tick texts, is stored in the chart, its legend and its axes and can be read after
// the call.
void TCustomChart::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  TChartPainter p(Canvas, this);
  p.Run(Rect);
}
