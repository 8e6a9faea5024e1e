/*
 * Checks how colours convert to and from text and RGB values, and how fonts, pens and brushes keep
 * their properties. Colours go through the text functions both ways and then through a component
 * stream, where the written bytes are searched before a reader rebuilds the component. The font
 * tests run as sequences on one object, so each expected height or change count depends on the
 * setters called before it.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"

TEST(Colors, NamesAndValues) {
  EXPECT_EQ(clBtnFace, -16777201);
  EXPECT_EQ(ColorToString(clRed), u"clRed");
  EXPECT_EQ(StringToColor(u"clbtnface"), clBtnFace);
  EXPECT_EQ(ColorToString(0x123456), u"$00123456");
  EXPECT_EQ(StringToColor(u"$00123456"), 0x123456);
  EXPECT_EQ(StringToColor(u"255"), 255);
  EXPECT_THROW(StringToColor(u"clNoSuch"), EConvertError);
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  int n = 0;
  GetColorValues([&](const String&) { ++n; });
  EXPECT_EQ(n, 52);
}

#include "platform/classes/TypInfo.h"

// Height is minus size * resolution / 72, rounded: size 8 at 96 gives -10.67, so -11. Size is
// worked back from the height: 16 * 72 / 600 = 1.92 reads as 2.
TEST(Font, SizeHeightAndResolution) {
  TFont f;
  EXPECT_EQ(f.Name(), u"MS Sans Serif");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  f.SetPixelsPerInch(600);
  EXPECT_EQ(f.Height(), -16);  // the height stays; the size follows
  EXPECT_EQ(f.Size(), 2);
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -83);
  // Assign converts the height between resolutions so that the size stays.
  TFont screen;
  screen.SetSize(10);
  // The rounded height is scaled, not the size: 13 * 600 / 96 = 81.25 gives -81, where SetSize(10)
  // gave -83. Reading back, 81 * 72 / 600 = 9.72 still rounds to 10.
  f.Assign(&screen);
  EXPECT_EQ(f.Size(), 10);
  EXPECT_EQ(f.Height(), -81);  // -13 at 96 pixels per inch
  TPen pen;
  EXPECT_THROW(f.Assign(&pen), EConvertError);
}

TEST(Font, ChangeEventsAndPublishedProperties) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetName(u"Arial");
  f.SetName(u"Arial");  // no change
  f.SetStyle({fsBold, fsItalic});
  f.SetColor(clRed);
  EXPECT_EQ(changes, 3);
  std::vector<String> names;
  for (PPropInfo p : GetPropList(&f)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<String>{u"Charset", u"Color", u"Height", u"Name", u"Orientation", u"Pitch", u"Size", u"Style"}));
  SetOrdProp(&f, u"Size", 20);
  EXPECT_EQ(f.Height(), -27);
  // A set reads as a bit mask: fsBold is 1 and fsItalic 2, together 3.
  EXPECT_EQ(GetOrdProp(&f, u"Style"), 3);
  TPen p;
  EXPECT_TRUE(IsDefaultPropValue(&p, GetPropInfo(&p, u"Width")));
  TBrush b;
  b.SetStyle(bsClear);
  b.SetColor(clRed);  // a colour makes a clear brush solid
  EXPECT_EQ(b.Style(), bsSolid);
}

#include "platform/rtl/Streams.h"

TEST(Colors, ColourPropertiesStreamByName) {
  RegisterClass(TImageList::StaticClass());
  auto streamed = [](TColor color) {
    TImageList list(16, 16);
    list.SetName(u"Images");
    list.SetBkColor(color);
    TMemoryStream ms;
    TWriter w(&ms);
    w.WriteRootComponent(&list);
    return ms.Bytes();
  };
  for (TColor color : {TColor(clRed), TColor(clBtnFace), TColor(0x123456)}) {
    std::string bytes = streamed(color);
    String name;
    // The text must be in the stream exactly when the colour has a name; 0x123456 has none, so
    // "$00123456" must be absent.
    EXPECT_EQ(bytes.find(StringToUtf8(ColorToString(color))) != std::string::npos,
              ColorToIdent(color, name));
    TMemoryStream in;
    in.WriteBytes(bytes);
    // Writing leaves the position at the end, so the reader needs it moved back.
    in.SetPosition(0);
    TReader r(&in);
    std::unique_ptr<TComponent> back(r.ReadRootComponent(nullptr));
    EXPECT_EQ(static_cast<TImageList*>(back.get())->BkColor(), color);
  }
}

TEST(Colors, NumbersInColourTexts) {
  struct Row {
    const char16_t* text;
    TColor color;
  } rows[] = {{u"$FF000000", TColor(0xFF000000)}, {u" 255 ", 255}, {u"-1", -1},
              {u"$00FFFFFF", 0xFFFFFF}, {u"0x10", 16}, {u"clred", clRed}};
  for (const Row& r : rows) EXPECT_EQ(StringToColor(r.text), r.color) << StringToUtf8(r.text);
  // Hex may fill all 32 bits, as $FF000000 does above, but $1FFFFFFFF needs 33; decimal stops at
  // 2147483647.
  for (const char16_t* bad : {u"", u"$", u"12a", u"$1FFFFFFFF", u"2147483648"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << StringToUtf8(bad);
}
