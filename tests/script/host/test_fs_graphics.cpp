// The graphics module: colour constants and enumerations, drawing on bitmaps through their
// canvases (checked by pixels), stretching, metafiles recorded through a metafile canvas, and
// pictures loaded from files.
#include <filesystem>

#include <unistd.h>

#include "platform/graphics/Graphics.h"
#include "platform/ui/Forms.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// Red sits in the lowest byte and blue in the third, so Rgb(255, 0, 0) is 255 and Rgb(0, 0, 255)
// is 16711680. The arguments must lie in 0..255, since a larger one would spill into the next
// component.
Integer Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
// System colours carry 0xFF in the top byte and an index below it. The value is built unsigned and
// then converted, so it comes out negative: Sys(15) is 0xFF00000F, or -16777201.
Integer Sys(int index) { return static_cast<Integer>(0xFF000000u | static_cast<unsigned>(index)); }

// One expected colour. The table's order counts as well as its contents, because the test compares
// names position by position.
struct TColorCase {
  const char16_t* Name;
  Integer Value;
};

// The colour names in the platform's order with their values.
const TColorCase kColors[] = {
    {u"clBlack", Rgb(0, 0, 0)},          {u"clMaroon", Rgb(128, 0, 0)},       {u"clGreen", Rgb(0, 128, 0)},
    {u"clOlive", Rgb(128, 128, 0)},      {u"clNavy", Rgb(0, 0, 128)},         {u"clPurple", Rgb(128, 0, 128)},
    {u"clTeal", Rgb(0, 128, 128)},       {u"clGray", Rgb(128, 128, 128)},     {u"clSilver", Rgb(192, 192, 192)},
    {u"clRed", Rgb(255, 0, 0)},          {u"clLime", Rgb(0, 255, 0)},         {u"clYellow", Rgb(255, 255, 0)},
    {u"clBlue", Rgb(0, 0, 255)},         {u"clFuchsia", Rgb(255, 0, 255)},    {u"clAqua", Rgb(0, 255, 255)},
    {u"clWhite", Rgb(255, 255, 255)},    {u"clMoneyGreen", Rgb(192, 220, 192)}, {u"clSkyBlue", Rgb(166, 202, 240)},
    {u"clCream", Rgb(255, 251, 240)},    {u"clMedGray", Rgb(160, 160, 164)},
    {u"clActiveBorder", Sys(10)},        {u"clActiveCaption", Sys(2)},        {u"clAppWorkSpace", Sys(12)},
    {u"clBackground", Sys(1)},           {u"clBtnFace", Sys(15)},             {u"clBtnHighlight", Sys(20)},
    {u"clBtnShadow", Sys(16)},           {u"clBtnText", Sys(18)},             {u"clCaptionText", Sys(9)},
    {u"clDefault", 536870912},           {u"clGradientActiveCaption", Sys(27)}, {u"clGradientInactiveCaption", Sys(28)},
    {u"clGrayText", Sys(17)},            {u"clHighlight", Sys(13)},           {u"clHighlightText", Sys(14)},
    {u"clHotLight", Sys(26)},            {u"clInactiveBorder", Sys(11)},      {u"clInactiveCaption", Sys(3)},
    {u"clInactiveCaptionText", Sys(19)}, {u"clInfoBk", Sys(24)},              {u"clInfoText", Sys(23)},
    {u"clMenu", Sys(4)},                 {u"clMenuBar", Sys(30)},             {u"clMenuHighlight", Sys(29)},
    {u"clMenuText", Sys(7)},             {u"clNone", 536870911},              {u"clScrollBar", Sys(0)},
    {u"cl3DDkShadow", Sys(21)},          {u"cl3DLight", Sys(22)},             {u"clWindow", Sys(5)},
    {u"clWindowFrame", Sys(6)},          {u"clWindowText", Sys(8)},
};

// The process id in the name keeps test processes running at the same time from overwriting each
// other's files. The caller removes the file.
std::string GraphicsTempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("fenwic_gfx_" + std::to_string(::getpid()) + name)).string();
}

struct GraphicsFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

}  // namespace

TEST(ScriptGraphics, ThePlatformColourListAndTheConstants) {
  std::vector<String> names;
  // GetColorValues reports the names one at a time through the callback, and they are collected to
  // check both number and order.
  GetColorValues([&](const String& n) { names.push_back(n); });
  // The loop below uses one index for both lists, so a difference in length has to stop the test
  // here.
  ASSERT_EQ(names.size(), std::size(kColors));
  Script s;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(U8(names[i]), U8(kColors[i].Name)) << i;
    ASSERT_NE(s.S.Find(kColors[i].Name), nullptr) << U8(kColors[i].Name);
    EXPECT_EQ(s.S.Find(kColors[i].Name)->Value().AsInteger(), kColors[i].Value) << U8(kColors[i].Name);
  }
  struct TConst {
    const char16_t* Name;
    Integer Value;
  };
  // clRed and clBtnFace appear again as plain numbers, which checks the Rgb and Sys helpers
  // independently of the table. The font styles are bits (1, 2, 8), while values such as fpFixed
  // and psInsideFrame are ordinals.
  for (const TConst& c : {TConst{u"clRed", 255}, TConst{u"clBtnFace", -16777201}, TConst{u"fsBold", 1},
                          TConst{u"fsItalic", 2}, TConst{u"fsStrikeout", 8}, TConst{u"fpFixed", 2},
                          TConst{u"psInsideFrame", 6}, TConst{u"pmNotXor", 15}, TConst{u"bsDiagCross", 7}}) {
    ASSERT_NE(s.S.Find(c.Name), nullptr) << U8(c.Name);
    EXPECT_EQ(s.S.Find(c.Name)->Value().AsInteger(), c.Value) << U8(c.Name);
  }
  ASSERT_EQ(s.Run(Text({"var st: Integer;", "begin st := fsBold or fsItalic; end."})), "");
  // Bold is 1 and italic is 2, so combining them with "or" gives 3.
  EXPECT_EQ(s.Var(u"st").AsInteger(), 3);
}

TEST_F(GraphicsFixture, DrawingOnABitmapCanvasStretchingAndPixels) {
  Script s;
  // The background rectangle runs from -1 to one past the 40 by 30 bitmap, so its outline falls
  // outside and only the white fill shows. The first four pixels are read before the text is
  // drawn. The stretched pixel (37, 25) corresponds to about (15, 15) in B, inside the blue
  // square. After Draw at (60, 0), pixel (62, 25) is B's lime pixel (2, 25).
  ASSERT_EQ(s.Run(Text({"var B, G: TBitmap; r: String; w, h: Integer;", "begin",
                        "  B := TBitmap.Create; B.Width := 40; B.Height := 30;",
                        "  B.Canvas.Brush.Color := clWhite; B.Canvas.Rectangle(-1, -1, 41, 31);",
                        "  B.Canvas.Pen.Color := clRed; B.Canvas.MoveTo(0, 5); B.Canvas.LineTo(40, 5);",
                        "  B.Canvas.Brush.Color := clBlue; B.Canvas.Pen.Color := clBlue; B.Canvas.Rectangle(10, 10, 20, 20);",
                        "  B.Canvas.Pixels[2, 25] := clLime;",
                        "  r := IntToStr(B.Canvas.Pixels[3, 5]) + '/' + IntToStr(B.Canvas.Pixels[15, 15]) + '/' +",
                        "       IntToStr(B.Canvas.Pixels[2, 25]) + '/' + IntToStr(B.Canvas.Pixels[30, 25]);",
                        "  B.Canvas.Font.Color := clBlack; w := B.Canvas.TextWidth('Hello'); h := B.Canvas.TextHeight('Hello');",
                        "  B.Canvas.TextOut(1, 1, 'Hi');",
                        "  G := TBitmap.Create; G.Width := 100; G.Height := 50;",
                        "  G.Canvas.StretchDraw(0, 0, 100, 50, B);",
                        "  r := r + '|' + IntToStr(G.Canvas.Pixels[37, 25]) + '/' + IntToStr(G.Canvas.Pixels[99, 49]) + '/' +",
                        "       IntToStr(G.Width) + 'x' + IntToStr(G.Height);",
                        "  G.Canvas.Draw(60, 0, B);",
                        "  r := r + '|' + IntToStr(G.Canvas.Pixels[62, 25]);",
                        "  B.Free; G.Free;",
                        "end."})),
            "");
  // Red line, blue square, lime pixel, white background; the stretch doubles x (40 -> 100
  // is 2.5, y 5/3) and the blue square lands at 25..50 x 16..33; Draw copies unscaled.
  EXPECT_EQ(s.Str(u"r"), "255/16711680/65280/16777215|16711680/16777215/100x50|65280");
  // Text sizes depend on the fonts available, so the test only asks that they be positive.
  EXPECT_GT(s.Var(u"w").AsInteger(), 0);
  EXPECT_GT(s.Var(u"h").AsInteger(), 0);
}

TEST_F(GraphicsFixture, MetafileRecordedThroughItsCanvasAndReplayed) {
  Script s;
  // The script frees C before it draws M, so the recording is finished by the time it is replayed.
  // M must stay alive until after StretchDraw.
  ASSERT_EQ(s.Run(Text({"var M: TMetafile; C: TMetafileCanvas; B: TBitmap; r: String;", "begin",
                        "  M := TMetafile.Create; M.Width := 20; M.Height := 20;",
                        "  C := TMetafileCanvas.Create(M, 0);",
                        "  C.Brush.Color := clRed; C.Pen.Color := clRed; C.Rectangle(0, 0, 10, 10);",
                        "  C.Free;",
                        "  B := TBitmap.Create; B.Width := 40; B.Height := 40;",
                        "  B.Canvas.Brush.Color := clWhite; B.Canvas.Rectangle(-1, -1, 41, 41);",
                        "  B.Canvas.StretchDraw(0, 0, 40, 40, M);",
                        "  r := IntToStr(B.Canvas.Pixels[5, 5]) + '/' + IntToStr(B.Canvas.Pixels[15, 15]) + '/' + IntToStr(B.Canvas.Pixels[30, 30]);",
                        "  B.Free; M.Free;",
                        "end."})),
            "");
  // Replaying 20 by 20 onto 40 by 40 doubles everything, so the red square covers 0 to 20. Pixel
  // (15, 15) is the telling one: it would be white if the recording were drawn unscaled. Pixel
  // (30, 30) lies outside the square and stays white.
  EXPECT_EQ(s.Str(u"r"), "255/255/16777215");
}

TEST_F(GraphicsFixture, PicturesFilesAndHostileInput) {
  const std::string png = GraphicsTempPath("pic.png");
  {
    // The unequal sides, 7 by 5, would reveal a swap of width and height.
    TPngImage img;
    img.CreateBlank(COLOR_RGB, 8, 7, 5);
    img.SaveToFile(Utf8ToString(png));
  }
  Script s;
  // The path is handed over as a script variable, so it needs no quoting inside the script source.
  s.Tagged([&](TfsScript& x) { x.AddVariable(u"png", u"String", Variant(Utf8ToString(png))); });
  ASSERT_EQ(s.Run(Text({"var P: TPicture; r: String;", "begin",
                        "  P := TPicture.Create; r := IntToStr(P.Width) + 'x' + IntToStr(P.Height);",
                        "  P.LoadFromFile(png); r := r + '/' + IntToStr(P.Width) + 'x' + IntToStr(P.Height);",
                        "  P.Free;", "end."})),
            "");
  // A new picture holds no image and reports 0x0; loading the file gives it the size of the PNG.
  EXPECT_EQ(s.Str(u"r"), "0x0/7x5");
  std::remove(png.c_str());

  struct TBad {
    const char* Body;
    const char* Error;
  };
  // Most of these cases must fail only when the script runs, hence the "run: " prefix. The Variant
  // x carries a canvas, or a number that is no live object, past the compile-time type check to
  // the argument check of Draw and StretchDraw. The missing file has a known extension, so it gets
  // beyond the extension test that stops .xyz. The large bitmap would need ten thousand million
  // pixels.
  const TBad bad[] = {
      {"C := TCanvas.Create; try C.Rectangle(0, 0, 5, 5); finally C.Free; end;", "run: "},
      {"P := TPicture.Create; try P.LoadFromFile('/tmp/picture.xyz'); finally P.Free; end;",
       "run: Unknown picture file extension (.xyz)"},
      {"P := TPicture.Create; try P.LoadFromFile('/nonexistent-dir/a.png'); finally P.Free; end;", "run: "},
      {"G := TGraphic.Create;", "run: Cannot create an instance of the class TGraphic"},
      {"B := TBitmap.Create; try B.Width := 100000; B.Height := 100000; finally B.Free; end;", "run: Bitmap is too large"},
      {"B := TBitmap.Create; C := TCanvas.Create; x := C; try C.Draw(0, 0, x); finally B.Free; C.Free; end;",
       "run: Graphic must be a TGraphic, not a TCanvas"},
      {"B := TBitmap.Create; x := 123456; try B.Canvas.StretchDraw(0, 0, 5, 5, x); finally B.Free; end;",
       "run: Graphic must be a TGraphic: object reference 123456 is no longer valid"},
      {"C := TMetafileCanvas.Create(nil, 0);", "run: AMetafile must be a TMetafile, not nil"},
  };
  for (const TBad& b : bad) {
    // Each case gets its own Script, so no state passes from a failed run to the next.
    Script t;
    const std::string got = t.Run(Utf8ToString(
        std::string("var B: TBitmap; C: TCanvas; P: TPicture; G: TGraphic; x: Variant;\nbegin\n") + b.Body + "\nend.\n"));
    // Only the start of the message is compared, so the entries with just "run: " accept any
    // run-time error but not a compile error or a success.
    EXPECT_EQ(got.rfind(b.Error, 0), 0u) << b.Body << "\n -> " << got;
  }
}
