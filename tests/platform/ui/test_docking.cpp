// The dock layout stream: round trip, and every kind of damaged input leaving the layout alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Docking.h"
#include "platform/ui/Forms.h"

namespace {

// Checks the dock layout as a list of zones and as a byte stream, then the helpers that fit saved
// bounds into a work area and find components by name. Sample, Bytes and Load carry the stream
// tests: a layout is turned into bytes, the bytes are perhaps damaged, and Load reads them into
// another layout. Loading is all or nothing, so the failure tests copy the target first and expect
// it to equal that copy afterwards.
TDockLayout Sample() {
  TDockLayout l;
  l.Orientation = doHorizontal;
  l.Place(S("ObjectInspector"), 0, 180);
  // The one zone stored with false, so a round trip covers both values of the flag.
  l.Place(S("DataTree"), 1, 240, false);
  // Inserting at 1 pushes DataTree to 2; the order is now ObjectInspector, ReportTree, DataTree.
  l.Place(S("ReportTree"), 1, 0);
  return l;
}

std::string Bytes(const TDockLayout& l) {
  TMemoryStream m;
  l.SaveToStream(&m);
  m.SetPosition(0);
  return m.ReadAllBytes();
}

bool Load(TDockLayout& l, const std::string& b) {
  TMemoryStream m;
  m.WriteBytes(b);
  // Writing leaves the position at the end, where a load would find nothing to read.
  m.SetPosition(0);
  return l.LoadFromStream(&m);
}

}  // namespace

TEST(DockLayout, PlaceMovesAnExistingClientInsteadOfDuplicatingIt) {
  TDockLayout l = Sample();
  ASSERT_EQ(l.Zones.size(), 3u);
  EXPECT_EQ(l.Zones[1].Name, S("ReportTree"));
  // An index past the end means last. The old entry goes and the size is replaced, leaving
  // ReportTree, DataTree, ObjectInspector.
  l.Place(S("ObjectInspector"), 99, 50);
  ASSERT_EQ(l.Zones.size(), 3u);
  EXPECT_EQ(l.Zones[2].Name, S("ObjectInspector"));
  EXPECT_EQ(l.Zones[2].Size, 50);
  EXPECT_TRUE(l.Remove(S("DataTree")));
  EXPECT_FALSE(l.Remove(S("DataTree")));
  EXPECT_EQ(l.IndexOf(S("ObjectInspector")), 1);
}

TEST(DockLayout, RoundTripsThroughAStreamIntoAFreshLayout) {
  const TDockLayout saved = Sample();
  TDockLayout fresh;
  ASSERT_TRUE(Load(fresh, Bytes(saved)));
  EXPECT_EQ(fresh, saved);
  // Non-ASCII names and the extremes of the size range survive.
  TDockLayout wide;
  wide.Place(S("Übersicht"), 0, 0);
  wide.Place(S("x"), 1, TDockLayout::MaxZoneSize);
  // fresh still holds the three sample zones, so equality also proves that loading replaces zones
  // and does not add to them.
  ASSERT_TRUE(Load(fresh, Bytes(wide)));
  EXPECT_EQ(fresh, wide);
  // An empty layout is a layout too.
  ASSERT_TRUE(Load(fresh, Bytes(TDockLayout())));
  EXPECT_TRUE(fresh.Zones.empty());
}

TEST(DockLayout, DamagedOrForeignStreamsLeaveTheLayoutUnchanged) {
  const std::string good = Bytes(Sample());
  // Works on a copy, so good stays intact for the next case. Numbers are stored low byte first:
  // patched(10, 1) turns the name length 15 into 15 + 256 = 271, and patched(8, 0x7F) turns the
  // zone count 3 into 32515.
  auto patched = [&](size_t at, char v) { std::string b = good; b[at] = v; return b; };
  // Offsets: magic 0..3, version 4..5, orientation 6, count 7..8, first name length 9..10,
  // name 11.. (15 bytes), size 26..29, flags 30.
  const struct { const char* what; std::string bytes; } cases[] = {
      {"empty", ""},
      {"foreign magic", patched(0, 'X')},
      {"newer version", patched(4, 2)},
      {"unknown orientation", patched(6, 3)},
      {"more zones than present", patched(7, 4)},
      {"zone count over the limit", patched(8, 0x7F)},
      {"zero-length name", patched(9, 0) .substr(0, 11)},
      {"name longer than the limit", patched(10, 1)},
      {"size over the limit", patched(29, 0x7F)},
      {"unknown flag bits", patched(30, 2)},
      {"truncated in a name", good.substr(0, 20)},
      {"truncated in a size", good.substr(0, 28)},
      {"truncated before the last flag", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    TDockLayout l;
    // Orientation and zone both differ from the sample's, so even a partly applied load would
    // show.
    l.Orientation = doVertical;
    l.Place(S("Kept"), 0, 77);
    const TDockLayout before = l;
    EXPECT_FALSE(Load(l, c.bytes)) << c.what;
    EXPECT_EQ(l, before) << c.what;
  }
}

TEST(DockLayout, AClientNamedTwiceIsRejected) {
  // Two zones with the same name cannot be written through Place; forge them.
  TDockLayout twice;
  twice.Zones = {{S("A"), 10, true}, {S("A"), 20, true}};
  TDockLayout l = Sample();
  const TDockLayout before = l;
  // Saving does not object to the repeated name, so the refusal has to come from the reader.
  EXPECT_FALSE(Load(l, Bytes(twice)));
  EXPECT_EQ(l, before);
}

TEST(DockLayout, WhatCannotBeReadBackIsNotWritten) {
  TDockLayout l;
  l.Zones = {{String(), 10, true}};
  TMemoryStream m;
  EXPECT_THROW(l.SaveToStream(&m), EDockLayoutError);
  l.Zones = {{S("A"), -1, true}};
  EXPECT_THROW(l.SaveToStream(&m), EDockLayoutError);
  l.Zones = {{String(300, u'a'), 1, true}};
  EXPECT_THROW(l.SaveToStream(&m), EDockLayoutError);
  // All three attempts share this stream. Size 0 means the zones are checked before the first byte
  // goes out, so a refused save leaves no header behind.
  EXPECT_EQ(m.Size(), 0);
}

TEST(DockPlacement, SavedBoundsAreMovedIntoTheWorkAreaKeepingTheirSize) {
  // With this area a 300 by 200 window can start no further than 1280 - 300 = 980 across and 1000
  // - 200 = 800 down; positions beyond that are pulled back to those values, and negative ones to
  // 0.
  const TRect area = Rect(0, 0, 1280, 1000);
  const struct { const char* what; Integer l, t, w, h; TRect want; } cases[] = {
      {"inside stays", 100, 50, 300, 200, Bounds(100, 50, 300, 200)},
      {"on a monitor to the right", 2000, 100, 300, 200, Bounds(980, 100, 300, 200)},
      {"above and left of the screen", -900, -40, 300, 200, Bounds(0, 0, 300, 200)},
      {"partly off the bottom", 100, 900, 300, 200, Bounds(100, 800, 300, 200)},
      {"absurd position", 1000000000, -1000000000, 300, 200, Bounds(980, 0, 300, 200)},
      {"absurd size is cut to the area", 10, 10, 1000000000, 1000000000, Bounds(0, 0, 1280, 1000)},
      {"negative size takes the default", 10, 10, -5, 0, Bounds(10, 10, 150, 80)},
  };
  // The size is settled before the position: a width or height of zero or less becomes 150 or 80,
  // and one larger than the area is cut to it, which leaves 0, 0 as the only place that fits.
  for (const auto& c : cases)
    EXPECT_EQ(FitIntoWorkArea(c.l, c.t, c.w, c.h, area, 150, 80), c.want) << c.what;
  // A work area that does not start at the origin.
  EXPECT_EQ(FitIntoWorkArea(0, 0, 100, 100, Rect(1920, 24, 3840, 1080), 1, 1),
            Bounds(1920, 24, 100, 100));
}

TEST(DockPlacement, FindGlobalComponentSearchesTheFormsAndTheApplication) {
  // Has no owner, so it can't be found among the components Application owns, only as a form.
  TForm form(nullptr);
  form.SetName(u"DesignerForm");
  auto* owned = new TComponent(Application);
  owned->SetName(u"SharedActions");
  // The lower-case spelling still matches: names are compared without regard to case.
  EXPECT_EQ(FindGlobalComponent(u"designerform"), &form);
  EXPECT_EQ(FindGlobalComponent(u"SharedActions"), owned);
  EXPECT_EQ(FindGlobalComponent(u"Nowhere"), nullptr);
  EXPECT_EQ(FindGlobalComponent(String()), nullptr);
  // Application outlives the test, so the component is deleted here; that also takes it out of the
  // search.
  delete owned;
  EXPECT_EQ(FindGlobalComponent(u"SharedActions"), nullptr);
}
