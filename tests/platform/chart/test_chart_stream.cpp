// The chart stream: every kind with non-default settings, byte-stable rewriting, and damaged
// or hostile streams.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/chart/ChartKinds.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Returns the whole contents whatever the position was, and leaves the stream at its end. An empty
// stream is not read at all.
std::string Bytes(TMemoryStream& ms) {
  std::string s(size_t(ms.Size()), '\0');
  ms.SetPosition(0);
  if (!s.empty()) ms.ReadBuffer(s.data(), Int64(s.size()));
  return s;
}

std::string Write(TCustomChart& chart) {
  TMemoryStream ms;
  WriteChartStream(&chart, &ms);
  return Bytes(ms);
}

void Read(TCustomChart& chart, const std::string& bytes) {
  TMemoryStream ms;
  if (!bytes.empty()) ms.WriteBuffer(bytes.data(), Int64(bytes.size()));
  // Writing leaves the position at the end, so it goes back to 0 for the reader to start at the
  // signature. An empty string gives an empty stream, which the reader must reject itself.
  ms.SetPosition(0);
  ReadChartStream(&chart, &ms);
}

// Settings of one series that differ from a new series of its kind.
void Customise(TChartSeries* s, int seed) {
  // The seed goes into the title and the colour and decides by its parity whether the series is
  // active, so series with different seeds can be told apart after reading.
  s->SetTitle(u"Title " + IntToStr(seed));
  s->SetSeriesColor(0x102030 + seed);
  s->SetActive(seed % 2 == 0);
  s->SetShowInLegend(false);
  s->SetColorEachPoint(true);
  s->SetHorizAxis(aTopAxis);
  s->SetVertAxis(aRightAxis);
  s->Marks()->SetVisible(true);
  s->Marks()->SetStyle(smsLabelPercentTotal);
  s->Marks()->Font()->SetName(u"Courier New");
  s->XValues()->SetDateTime(true);
  s->YValues()->SetOrder(loDescending);
  // ObjectAs gives a null pointer for an object of another class, so each block below runs just
  // for the kinds that have these settings.
  if (auto* c = ObjectAs<TCustomSeries>(s)) {
    c->LinePen()->SetWidth(3);
    c->LinePen()->SetStyle(psDash);
    c->LinePen()->SetVisible(false);
    c->Pointer()->SetStyle(psStar);
    c->Pointer()->SetHorizSize(7);
    // The pointer's visibility is toggled instead of set, so the value differs from the default
    // whichever default the kind has.
    c->Pointer()->SetVisible(!c->Pointer()->Visible());
    c->SetStairs(true);
  }
  if (auto* a = ObjectAs<TAreaSeries>(s)) a->SetMultiArea(maStacked100);
  if (auto* b = ObjectAs<TCustomBarSeries>(s)) {
    b->SetBarStyle(bsRectGradient);
    b->SetMultiBar(TMultiBar::mbStacked100);
    b->SetBarWidthPercent(45);
  }
  if (auto* f = ObjectAs<TFastLineSeries>(s)) f->LinePen()->SetColor(clTeal);
  if (auto* g = ObjectAs<TGanttSeries>(s)) {
    g->StartValues()->SetDateTime(true);
    g->EndValues()->SetDateTime(true);
  }
  if (auto* a = ObjectAs<TArrowSeries>(s)) a->EndYValues()->SetDateTime(true);
  if (auto* b = ObjectAs<TBubbleSeries>(s)) b->RadiusValues()->SetOrder(loAscending);
  // The corners have four different values, one negative and two with fractions, so swapped or
  // rounded coordinates would show.
  if (auto* sh = ObjectAs<TChartShape>(s)) {
    sh->SetStyle(cssDiamond);
    sh->SetX0(1.5);
    sh->SetY0(-2);
    sh->SetX1(10.25);
    sh->SetY1(7);
    sh->Text()->Add(u"inside");
    sh->Font()->SetStyle({fsItalic});
  }
}

// The values differ from those of a new chart on purpose: a setting left at its default could get
// lost in the stream without any difference after reading.
void CustomiseChart(TCustomChart& c) {
  c.SetColor(clCream);
  c.Title()->Text()->SetText(u"First line\r\nSecond line");
  c.Title()->SetAlignment(taLeftJustify);
  c.Foot()->Text()->Add(u"Foot");
  c.Foot()->SetVisible(false);
  c.Legend()->SetAlignment(laBottom);
  c.Legend()->SetLegendStyle(lsLastValues);
  c.Legend()->SetTextStyle(ltsRightPercent);
  c.Legend()->SetColor(clInfoBk);
  c.LeftAxis()->SetAutomatic(false);
  c.LeftAxis()->SetMinimum(-5);
  c.LeftAxis()->SetMaximum(125.5);
  c.LeftAxis()->SetIncrement(25);
  c.LeftAxis()->SetInverted(true);
  c.LeftAxis()->Title()->SetCaption(u"Amount");
  c.BottomAxis()->SetLabelStyle(talText);
  c.BottomAxis()->Grid()->SetVisible(false);
  c.TopAxis()->LabelsFont()->SetSize(12);
  c.RightAxis()->SetVisible(false);
  c.SetAxisVisible(false);
  c.SetView3D(false);
  c.View3DOptions()->SetElevation(300);
  c.View3DOptions()->SetRotation(10);
  c.View3DOptions()->SetOrthogonal(false);
  c.View3DOptions()->SetPerspective(40);
  c.View3DOptions()->SetZoom(80);
  c.SetView3DWalls(false);
  c.SetChart3DPercent(33);
  c.BackWall()->Brush()->SetColor(clSilver);
  c.BackWall()->Brush()->SetStyle(bsDiagCross);
  c.LeftWall()->Pen()->SetVisible(false);
  c.BottomWall()->Pen()->SetWidth(2);
  c.Gradient()->SetVisible(true);
  c.Gradient()->SetDirection(gdRightLeft);
  c.Gradient()->SetStartColor(clAqua);
  c.SetBevelInner(bvLowered);
  c.SetBevelOuter(bvNone);
  c.SetBevelWidth(3);
  c.Frame()->SetVisible(false);
  c.SetBufferedDisplay(false);
  // Four different margins show it if two sides are exchanged.
  c.SetMarginLeft(7);
  c.SetMarginTop(8);
  c.SetMarginRight(9);
  c.SetMarginBottom(10);
  c.SetAllowZoom(false);
  c.SetAllowPanning(pmVertical);
  c.SetBackImageMode(pbmTile);
  // The width and height differ, so the image that is read back can be recognised by its width of
  // 4.
  auto bmp = CreateWhiteBitmap(4, 3);
  c.BackImage()->SetGraphic(bmp.get());
}

TEST(ChartStreaming, EveryKindRoundTripsWithItsSettingsNameAndOrder) {
  const auto& classes = RegisteredSeriesClasses();
  // The choice of neighbours below counts modulo 11, so the number of kinds is asserted first.
  ASSERT_EQ(classes.size(), 11u);
  for (size_t k = 0; k < classes.size(); ++k) {
    SCOPED_TRACE(StringToUtf8(GetSeriesDescription(classes[k])));
    TChart chart(nullptr);
    chart.SetName(u"Chart");
    CustomiseChart(chart);
    // Three series: this kind between two others.
    TChartSeries* kinds[3] = {CreateNewSeries(&chart, classes[(k + 1) % 11]),
                              CreateNewSeries(&chart, classes[k]),
                              CreateNewSeries(&chart, classes[(k + 5) % 11])};
    // The seeds are k * 3 + i, for example 6, 7 and 8 for the third kind, so no two series in the
    // whole test share a title or colour.
    for (int i = 0; i < 3; ++i) Customise(kinds[i], int(k) * 3 + i);
    // The series were created as Series1, Series2 and Series3; renaming the middle one checks that
    // names are read from the stream and not numbered anew.
    kinds[1]->SetName(u"Renamed");
    chart.SeriesUp(kinds[1]);  // order: Renamed, Series1, Series3
    std::string first = Write(chart);

    TChart back(nullptr);
    Read(back, first);
    ASSERT_EQ(back.SeriesCount(), 3);
    const char16_t* names[] = {u"Renamed", u"Series1", u"Series3"};
    // The pointers are listed in the order after the move, so that index i matches the series read
    // at place i.
    TChartSeries* expected[] = {kinds[1], kinds[0], kinds[2]};
    for (Integer i = 0; i < 3; ++i) {
      TChartSeries* s = back.Series(i);
      EXPECT_EQ(s->ClassType(), expected[i]->ClassType());
      EXPECT_EQ(s->Name(), names[i]);
      // Reading must make the new chart the owner as well as the parent, since the chart frees
      // what it owns.
      EXPECT_EQ(s->Owner(), &back);
      EXPECT_EQ(s->ParentChart(), &back);
      EXPECT_EQ(s->Title(), expected[i]->Title());
      EXPECT_EQ(s->SeriesColor(), expected[i]->SeriesColor());
      EXPECT_EQ(s->Active(), expected[i]->Active());
      EXPECT_EQ(s->Marks()->Style(), smsLabelPercentTotal);
      EXPECT_TRUE(s->XValues()->DateTime());
      EXPECT_EQ(s->HorizAxis(), aTopAxis);
    }
    EXPECT_EQ(back.Title()->Text()->Count(), 2);
    EXPECT_EQ(back.LeftAxis()->Maximum(), 125.5);
    EXPECT_FALSE(back.LeftAxis()->Automatic());
    EXPECT_EQ(back.View3DOptions()->Perspective(), 40);
    EXPECT_EQ(back.AllowPanning(), pmVertical);
    EXPECT_EQ(back.Color(), clCream);
    EXPECT_EQ(back.BackImage()->Width(), 4);
    // The tested kind was moved to the front, so its own settings are looked for at index 0.
    if (auto* sh = ObjectAs<TChartShape>(back.Series(0))) {
      EXPECT_EQ(sh->X1(), 10.25);
      EXPECT_EQ(sh->Text()->Strings(0), u"inside");
    }
    if (auto* b = ObjectAs<TCustomBarSeries>(back.Series(0))) {
      EXPECT_EQ(b->BarStyle(), bsRectGradient);
      EXPECT_EQ(b->MultiBar(), TMultiBar::mbStacked100);
    }
    // Write -> read -> write gives the same bytes: nothing is lost or added.
    EXPECT_EQ(Write(back), first);
  }
}

TEST(ChartStreaming, ANewChartRoundTripsAndReadingReplacesSeries) {
  TChart chart(nullptr);
  std::string bytes = Write(chart);
  TChart other(nullptr);
  // The pie series and the emptied title are there to be overwritten: reading replaces the chart's
  // contents and does not add to them.
  CreateNewSeries(&other, TPieSeries::StaticClass());
  other.Title()->Text()->Clear();
  Read(other, bytes);
  EXPECT_EQ(other.SeriesCount(), 0);
  EXPECT_EQ(other.Title()->Text()->Strings(0), u"TChart");
  EXPECT_EQ(Write(other), bytes);
}

// The chart after a failed read: empty and with a new chart's settings.
void ExpectEmpty(TChart& chart) {
  EXPECT_EQ(chart.SeriesCount(), 0);
  // A series that was created but never listed would not show in SeriesCount but would still be
  // one of the chart's components.
  EXPECT_EQ(chart.ComponentCount(), 0);
  TChart fresh(nullptr);
  // The name is part of the stream, and a failed read may have set it already; clearing it on both
  // sides leaves the settings as the one thing compared.
  chart.SetName(String());
  fresh.SetName(String());
  // Comparing the written bytes covers all streamed settings at once, without naming them.
  EXPECT_EQ(Write(chart), Write(fresh));
}

TEST(ChartStreaming, TruncatedStreamsRaiseReadErrorsAndLeaveAnEmptyChart) {
  TChart source(nullptr);
  CustomiseChart(source);
  // Indexes 0, 4 and 8 pick a line, a horizontal bar and an arrow series, so different sets of
  // properties get cut.
  for (int i = 0; i < 3; ++i) Customise(CreateNewSeries(&source, RegisteredSeriesClasses()[size_t(i) * 4]), i);
  std::string bytes = Write(source);
  // The first 64 lengths are tried one by one, where signature, class and name are, and then every
  // seventh. The cut stays below the full size, so at least the last byte is missing.
  for (size_t cut = 0; cut < bytes.size(); cut += (cut < 64 ? 1 : 7)) {
    SCOPED_TRACE(cut);
    TChart chart(nullptr);
    // The chart starts with a series of its own, so a failed read has to remove the old contents
    // as well as the half-read ones.
    CreateNewSeries(&chart, TLineSeries::StaticClass());
    EXPECT_THROW(Read(chart, bytes.substr(0, cut)), EReadError);
    ExpectEmpty(chart);
  }
}

// The settings a chart keeps from the forms it was placed on come first, in the order and
// with the values stored charts (report templates) hold, so that they read and write the
// same bytes.
TEST(ChartStreaming, SettingsKeptFromFormsStreamAsStoredChartsHoldThem) {
  // Builds a text as the stream stores it, with one byte for the length in front; this works for
  // up to 255 characters.
  auto str = [](const std::string& s) { return std::string(1, char(s.size())) + s; };
  // Just the height differs between the two expected streams, so it is the parameter.
  auto font = [&](char height) {
    return str("Font.Charset") + "\x02\x01" + str("Font.Color") + "\x07" + str("clWindowText") + str("Font.Height") +
           "\x02" + height + str("Font.Name") + "\x06" + str("MS Sans Serif") + str("Font.Style") + "\x0b" +
           std::string(1, '\0');
  };
  const std::string head = "TPF0" + str("TChart") + str("Chart");
  // Literals that contain a zero byte are given with their length, because a plain C string would
  // end at that byte.
  const std::string place = str("Left") + std::string("\x02\x00", 2) + str("Top") + std::string("\x02\x00", 2) +
                            str("Width") + "\x03\x90\x01" + str("Height") + std::string("\x03\xfa\x00", 3);
  const std::string tail = str("TabOrder") + "\x02\xff" + str("TabStop") + "\x08";
  struct Case {
    const char* Name;
    std::function<void(TChart&)> Change;
    std::string Expected;
  };
  const Case cases[] = {
      {"a new chart", [](TChart&) {},
       head + place + str("Color") + "\x07" + str("clWhite") + font('\xf5') + str("ParentColor") + "\x08" + tail},
      {"every kept setting changed",
       [](TChart& c) {
         c.SetTag(5);
         c.SetCaption(u"cap");
         c.SetColor(clCream);
         c.SetEnabled(false);
         // The changed size shows in the font's height byte: ef instead of f5, which as signed
         // bytes are -17 and -11. Setting the font also brings ParentFont into the expected
         // stream.
         c.Font()->SetSize(13);
         c.SetHint(u"h");
         // Setting this also adds ParentShowHint to the expected stream, which a new chart does
         // not write.
         c.SetShowHint(true);
         c.SetVisible(false);
       },
       head + str("Tag") + "\x02\x05" + place + str("Caption") + "\x06" + str("cap") + str("Color") + "\x07" +
           str("clCream") + str("Enabled") + "\x08" + font('\xef') + str("Hint") + "\x06" + str("h") +
           str("ParentColor") + "\x08" + str("ParentFont") + "\x08" + str("ParentShowHint") + "\x08" +
           str("ShowHint") + "\x09" + str("Visible") + "\x08" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TChart chart(nullptr);
    // The name is stored right after the class name, so it has to be the one used in head.
    chart.SetName(u"Chart");
    c.Change(chart);
    const std::string bytes = Write(chart);
    // The chart's own settings follow them.
    EXPECT_EQ(bytes.substr(0, c.Expected.size()), c.Expected);
    TChart back(nullptr);
    Read(back, bytes);
    EXPECT_EQ(Write(back), bytes);
  }
}

// A window's alignment, anchors, cursor and pop-up menu, which a stored chart may hold, are
// read and dropped: the chart reads as if they were not there.
TEST(ChartStreaming, WindowLayoutSettingsAreReadAndDropped) {
  auto str = [](const std::string& s) { return std::string(1, char(s.size())) + s; };
  // One zero byte closes a component's list of properties and another its list of children, so a
  // component without children ends with two.
  const std::string end(1, '\0');
  // View3D comes after the dropped settings on purpose. It is read correctly only if the reader
  // skipped each of them, the set of anchors included, by exactly its length.
  const std::string bytes = "TPF0" + str("TChart") + str("Chart") + str("Align") + "\x07" + str("alClient") +
                            str("Anchors") + "\x0b" + str("akLeft") + str("akBottom") + end + str("Cursor") + "\x07" +
                            str("crHandPoint") + str("PopupMenu") + "\x07" + str("Menu1") + str("View3D") + "\x08" +
                            end + end;
  TChart chart(nullptr);
  ASSERT_NO_THROW(Read(chart, bytes));
  EXPECT_FALSE(chart.View3D());
  // This chart gets the same name and View3D through its setters; equal streams then show that
  // nothing of the dropped settings was kept.
  TChart expected(nullptr);
  expected.SetName(u"Chart");
  expected.SetView3D(false);
  EXPECT_EQ(Write(chart), Write(expected));
  // A damaged value among them is still an error.
  const std::string damaged = "TPF0" + str("TChart") + str("Chart") + str("Align") + "\x07";
  TChart other(nullptr);
  // Here the stream ends where the value of Align should follow. A setting that is dropped is
  // still read in full, so this has to raise.
  EXPECT_THROW(Read(other, damaged), EReadError);
}

TEST(ChartStreaming, HostileStreamsRaiseReadErrors) {
  // A hand-made stream: signature, class, name, properties, children.
  auto str = [](const std::string& s) { return std::string(1, char(s.size())) + s; };
  const std::string sig = "TPF0";
  const std::string end(1, '\0');
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // Each stream is well formed except for the one fault it is named after. In the child case, for
  // instance, the first end closes the outer chart's properties, the next two close the inner
  // chart and the last closes the outer list of children.
  const Case cases[] = {
      {"not a chart", sig + str("TLineSeries") + str("S") + end + end},
      {"unknown class", sig + str("TNoSuchChart") + str("C") + end + end},
      {"a child that is no series", sig + str("TChart") + str("C") + end + str("TChart") + str("D") + end + end + end},
      {"a series with children",
       sig + str("TChart") + str("C") + end + str("TBarSeries") + str("S") + end + str("TBarSeries") + str("T") +
           end + end + end + end},
      {"unknown property", sig + str("TChart") + str("C") + str("Bogus") + "\x02\x05" + end + end},
      {"wrong value kind", sig + str("TChart") + str("C") + str("View3D") + "\x06\x01x" + end + end},
      {"bad enumeration", sig + str("TChart") + str("C") + str("BevelOuter") + "\x07" + str("bvWavy") + end + end},
      {"the chart as its own parent", sig + str("TChart") + str("C") + str("Parent") + "\x07" + str("C") + end + end},
      {"no signature", "TPF1" + str("TChart") + str("C") + end + end},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TChart chart(nullptr);
    EXPECT_THROW(Read(chart, c.Bytes), EReadError);
    // The fault may lie in the signature, in a property or in a child already begun, and the chart
    // must end up in the same empty state each time.
    ExpectEmpty(chart);
  }
}

// The seed corpus of the fuzz target holds valid streams of every kind.
TEST(ChartStreaming, FuzzCorpusSeedsAreValidStreams) {
  // The path starts from the source directory set by the build, so the test does not depend on
  // where it is run.
  std::filesystem::path dir = std::filesystem::path(FENWIC_SOURCE_DIR) / "tests/fuzz/corpus/chart_stream";
  // Iterating over a missing directory would throw, so this stops the test with a clear failure
  // first.
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int valid = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    // Binary mode keeps line-end bytes in the stream from being translated.
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match just at the start, so this skips files whose names do not
    // begin with seed-; they need not be valid streams.
    if (e.path().filename().string().rfind("seed-", 0) != 0) continue;
    TChart chart(nullptr);
    EXPECT_NO_THROW(Read(chart, bytes)) << e.path();
    ++valid;
  }
  // Without this check the test would pass on a directory that holds no seeds.
  EXPECT_GT(valid, 0);
}

}  // namespace
