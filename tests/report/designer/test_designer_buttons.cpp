// The designer's button pictures: every picture the designer window, its toolbars and the
// object palette show has visible pixels in the normal and the disabled list, and cells left
// for later stay transparent. With FENWIC_SCREENSHOT_DIR set the contact sheet (each picture
// at twice its size with its index under it) is saved there as designer-buttons.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxRes.h"

namespace {

std::vector<Integer> MainIndexes() {
  std::vector<Integer> v;
  auto range = [&](Integer a, Integer b) {
    for (Integer i = a; i <= b; ++i) v.push_back(i);
  };
  range(0, 3);
  range(5, 16);
  range(18, 53);
  for (Integer i : {54, 55, 56, 57, 59, 60, 62, 63, 64, 66, 68, 72, 73, 74, 78, 79, 80, 82, 83, 84, 87, 94, 97, 98}) v.push_back(i);
  range(100, 107);  // the code toolbar
  return v;
}
const Integer kObjectIndexes[] = {0, 1, 27, 28, 29, 30, 34, 35, 36, 37, 40};

constexpr TColor kBackground = 0x00FFFF00;  // a colour no picture uses (aqua)

// The pixels of a picture drawn over the background that differ from it.
Integer VisiblePixels(TImageList* List, Integer Index) {
  TBitmap b(16, 16, pf24bit);
  b.Canvas()->Brush()->SetColor(kBackground);
  b.Canvas()->FillRect(Rect(0, 0, 16, 16));
  List->Draw(b.Canvas(), 0, 0, Index);
  Integer n = 0;
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x)
      if (b.Canvas()->Pixel(x, y) != kBackground) ++n;
  return n;
}

}  // namespace

TEST(DesignerButtons, EveryListedPictureIsVisibleNormalAndDisabled) {
  TfrxResources* res = GetResourceTable();
  TImageList* main = res->MainButtonImages();
  TImageList* disabled = res->DisabledButtonImages();
  ASSERT_GE(main->Count(), 108);
  ASSERT_EQ(disabled->Count(), main->Count());
  for (Integer i : MainIndexes()) {
    EXPECT_GE(VisiblePixels(main, i), 12) << "main " << i;
    EXPECT_GE(VisiblePixels(disabled, i), 12) << "disabled " << i;
  }
  // The design surface's mark of objects from an ancestor report.
  EXPECT_GE(VisiblePixels(main, 99), 12);
  EXPECT_GE(VisiblePixels(disabled, 99), 12);
  // The disabled picture is not the normal one.
  TBitmap a, b;
  main->GetBitmap(2, &a);
  disabled->GetBitmap(2, &b);
  bool differ = false;
  for (Integer y = 0; y < 16 && !differ; ++y)
    for (Integer x = 0; x < 16 && !differ; ++x) differ = a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y);
  EXPECT_TRUE(differ);

  TImageList* objects = res->ObjectImages();
  ASSERT_GE(objects->Count(), 31);
  for (Integer i : kObjectIndexes) EXPECT_GE(VisiblePixels(objects, i), 12) << "object " << i;
  // The pictures the strip held before stay (the chart object's picture).
  EXPECT_GT(VisiblePixels(objects, 25), 0);
}

TEST(DesignerButtons, ContactSheet) {
  TfrxResources* res = GetResourceTable();
  struct Item {
    TImageList* List;
    Integer Index;
    bool Disabled;
  };
  std::vector<Item> items;
  for (Integer i : MainIndexes()) {
    items.push_back({res->MainButtonImages(), i, false});
    items.push_back({res->DisabledButtonImages(), i, true});
  }
  for (Integer i : kObjectIndexes) items.push_back({res->ObjectImages(), i, false});

  // Cells of 48 x 52: the picture at twice its size, its index below ("o" for the object
  // palette, "d" for a disabled picture).
  const Integer perRow = 16, cw = 48, ch = 52;
  const Integer rows = (static_cast<Integer>(items.size()) + perRow - 1) / perRow;
  TBitmap sheet(perRow * cw, rows * ch, pf24bit);
  TCanvas* c = sheet.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, sheet.Width(), sheet.Height()));
  c->Font()->SetName(u"DejaVu Sans");
  c->Font()->SetSize(7);
  for (size_t n = 0; n < items.size(); ++n) {
    const Integer x = static_cast<Integer>(n % perRow) * cw, y = static_cast<Integer>(n / perRow) * ch;
    TBitmap pic(16, 16, pf24bit);
    pic.Canvas()->Brush()->SetColor(clBtnFace);
    pic.Canvas()->FillRect(Rect(0, 0, 16, 16));
    items[n].List->Draw(pic.Canvas(), 0, 0, items[n].Index);
    c->StretchDraw(Bounds(x + 8, y + 4, 32, 32), &pic);
    String label = (items[n].List == res->ObjectImages() ? u"o" : u"") + IntToStr(items[n].Index) +
                   (items[n].Disabled ? u"d" : u"");
    c->Brush()->SetStyle(bsClear);
    c->TextOut(x + (cw - c->TextWidth(label)) / 2, y + 37, label);
    c->Brush()->SetStyle(bsSolid);
  }
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String dir = target && *target ? Utf8ToString(target) : GetTempPath();
  // In the temporary folder, a name of this process's own: other runs of the program may
  // write theirs at the same time.
  const String file = IncludeTrailingPathDelimiter(dir) +
                      (target && *target ? String(u"designer-buttons.png")
                                         : u"designer-buttons-" + IntToStr(Integer(::getpid())) + u".png");
  TPngImage png;
  png.Assign(&sheet);
  png.SaveToFile(file);
  TPngImage back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Width(), perRow * cw);
  EXPECT_EQ(back.Height(), rows * ch);
  if (!(target && *target)) DeleteFile(file);
}
