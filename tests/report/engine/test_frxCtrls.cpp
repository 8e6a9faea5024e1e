// The report library's combo boxes: colour mixing, the flat look's geometry and colours in
// a bitmap, the list's size and direction, read-only edits, the recent fonts kept in the
// registry store, the edit with a button, and the tool-bar panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboSupport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"

namespace {

TEST(frxCtrls, MixColorsWeighsTheFirstColour) {
  struct {
    TColor C1, C2;
    Integer W;
    TColor Expected;
  } cases[] = {
      {clWhite, clBlack, 30, TColor(RGB(77, 77, 77))},       // (255 x 30 + 50) div 100
      {clWhite, clBlack, 0, clBlack},                        //
      {clRed, clBlue, 50, TColor(RGB(128, 0, 128))},         // halves round up
      {clWhite, clBlack, 300, TColor(RGB(77, 77, 77))},      // per mille from 100 on: 30 %
      {clWhite, clBlack, 1000, clWhite},                     //
  };
  for (const auto& c : cases) EXPECT_EQ(MixColors(c.C1, c.C2, c.W), c.Expected) << c.W;
  // System colours are resolved first.
  EXPECT_EQ(MixColors(clWindow, clWindow, 40), TColor(ColorToRGB(clWindow)));
}

class CtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Store = std::filesystem::temp_directory_path() / ("fenwic-ctrls-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(Store);
    SetRegistryStoreFileName(Utf8ToString(Store.string()));
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
  }
  void TearDown() override {
    Form.reset();
    SetRegistryStoreFileName(String());
    SetScreenSizeForTesting(0, 0);
    std::filesystem::remove(Store);
  }
  std::vector<String> Families() {
    std::vector<String> out;
    EnumScreenFontFamilies([&](const String& Name, Integer) { out.push_back(Name); });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  void Store5(const std::vector<std::pair<String, Integer>>& Slots) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Diva Rirazez\\MRUFont", true));
    for (size_t i = 0; i < Slots.size(); ++i) {
      reg.WriteString(u"Font" + IntToStr(Integer(i)), Slots[i].first);
      reg.WriteInteger(u"FontType" + IntToStr(Integer(i)), Slots[i].second);
    }
  }
  std::vector<std::pair<String, Integer>> Stored() {
    TRegistry reg;
    reg.OpenKey(u"\\Software\\Diva Rirazez\\MRUFont", true);
    std::vector<std::pair<String, Integer>> out;
    for (Integer i = 0; i < 5; ++i)
      out.emplace_back(reg.ReadString(u"Font" + IntToStr(i)), reg.ReadInteger(u"FontType" + IntToStr(i)));
    return out;
  }
  TfrxFontComboBox* NewFontBox() {
    auto* c = new TfrxFontComboBox(Form.get());
    c->SetParent(Form.get());
    return c;
  }
  void Choose(TfrxFontComboBox* C, const String& Name) {
    // The last occurrence: the entry in the full list below the recent ones.
    Integer at = -1;
    for (Integer i = 0; i < C->Items()->Count(); ++i)
      if (C->Items()->Strings(i) == Name) at = i;
    ASSERT_GE(at, 0);
    C->SetItemIndex(at);
    C->UpdateMRU();
  }

  std::filesystem::path Store;
  std::unique_ptr<TForm> Form;
};

TEST_F(CtrlsTest, TheFlatLookPaintsFrameButtonAndArrow) {
  auto* c = new TfrxComboBox(Form.get());
  c->SetParent(Form.get());
  c->SetBounds(10, 10, 100, 21);
  EXPECT_EQ(c->ButtonRect(), Rect(86, 1, 99, 20));
  EXPECT_EQ(c->EditRect(), Rect(3, 3, 84, 18));
  TBitmap bmp(100, 21, pf24bit);
  auto px = [&](Integer x, Integer y) { return bmp.Canvas()->Pixel(x, y); };
  const TColor window = TColor(ColorToRGB(clWindow)), face = TColor(ColorToRGB(clBtnFace));
  const TColor text = TColor(ColorToRGB(clBtnText)), hl = TColor(ColorToRGB(clHighlight));

  c->PaintFlat(bmp.Canvas(), false, false);  // cold
  EXPECT_EQ(px(0, 0), face);
  EXPECT_EQ(px(1, 1), window);
  EXPECT_EQ(px(90, 3), face);  // the button's inside
  EXPECT_EQ(px(85, 10), window);  // the separator
  // The arrow: x = round(11 / 2) + 100 - 11 - 4 = 91, y = round(17 / 2) + 1 = 9.
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(px(91 + i - 1, 9 + i), face) << i;
    for (Integer x = 91 + i; x < 96 - i; ++x) EXPECT_EQ(px(x, 9 + i), text) << x << "," << 9 + i;
    EXPECT_EQ(px(96 - i, 9 + i), face) << i;
  }

  c->PaintFlat(bmp.Canvas(), true, false);  // hot
  EXPECT_EQ(px(0, 0), hl);
  EXPECT_EQ(px(90, 3), MixColors(clHighlight, clWindow, 30));
  EXPECT_EQ(px(85, 10), hl);
  c->PaintFlat(bmp.Canvas(), true, true);  // dropped down
  EXPECT_EQ(px(90, 3), MixColors(clHighlight, clWindow, 50));
  EXPECT_EQ(px(92, 9), TColor(ColorToRGB(clCaptionText)));

  c->SetEnabled(false);
  c->PaintFlat(bmp.Canvas(), false, false);
  EXPECT_EQ(px(0, 0), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(px(40, 10), face);
  EXPECT_EQ(px(92, 9), TColor(ColorToRGB(clGrayText)));
  c->SetEnabled(true);

  // On the screen the look is painted over the toolkit's combo.
  Form->Show();
  ProcessPendingEvents();
  TBitmap shot;
  RenderComboBox(c, &shot);
  ASSERT_EQ(shot.Width(), 100);
  EXPECT_EQ(shot.Canvas()->Pixel(92, 9), text);
  EXPECT_EQ(shot.Canvas()->Pixel(90, 3), c->IsHot() ? MixColors(clHighlight, clWindow, 30) : face);
  // The edit part sits where the look leaves room for it.
  EXPECT_EQ(ComboEditRect(c), c->EditRect());
  Form->Hide();
}

TEST_F(CtrlsTest, TheListTakesItsWidthAndOpensUpwardsNearTheBottom) {
  auto* c = new TfrxComboBox(Form.get());
  c->SetParent(Form.get());
  c->SetBounds(0, 0, 80, 21);
  Integer w = 0, h = 0;
  bool up = true;
  c->GetListPlacement(w, h, up);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, c->ItemHeight() + 2);  // empty list
  for (int i = 0; i < 20; ++i) c->Items()->Add(u"item " + IntToStr(i));
  c->SetListWidth(150);
  c->GetListPlacement(w, h, up);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, c->ItemHeight() * 8 + 2);
  EXPECT_FALSE(up);
  // A screen that ends just below the control.
  const TPoint origin = c->ClientToScreen(Point(0, 0));
  SetScreenSizeForTesting(1000, origin.Y + 30);
  c->GetListPlacement(w, h, up);
  EXPECT_TRUE(up);
  EXPECT_TRUE(c->UpDropdown());
}

TEST_F(CtrlsTest, ReadOnlyIsAppliedAtOnceAndKeptWhenTheFontChanges) {
  auto* c = new TfrxComboBox(Form.get());
  c->SetParent(Form.get());
  EXPECT_FALSE(ComboEditReadOnly(c));
  c->SetReadOnly(true);
  EXPECT_TRUE(ComboEditReadOnly(c));
  c->Font()->SetSize(14);
  EXPECT_TRUE(ComboEditReadOnly(c));
  EXPECT_GT(c->ItemHeight(), 16);  // the item height follows the font
  EXPECT_TRUE(IsPublishedProp(c, u"ListWidth"));
  EXPECT_TRUE(IsPublishedProp(c, u"ReadOnly"));
}

TEST_F(CtrlsTest, RecentFontsHeadTheListAndFollowTheChoices) {
  std::vector<String> fams;

  // Nothing stored: no recent fonts, the five slots written empty; the list holds every
  // family once.
  {
    TfrxFontComboBox* c = NewFontBox();
    EXPECT_EQ(c->Numused(), -1);
    for (Integer i = 0; i < c->Items()->Count(); ++i) fams.push_back(c->Items()->Strings(i));
    EXPECT_EQ(fams.size(), Families().size());
    ASSERT_GE(fams.size(), 8u) << "the tests need eight font families";
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(Stored(), (std::vector<std::pair<String, Integer>>(5, {String(), 0})));
    EXPECT_EQ(c->MRURegKey(), u"\\Software\\Diva Rirazez\\MRUFont");
    c->SetMRURegKey(u"");
    EXPECT_EQ(c->MRURegKey(), u"\\Software\\Diva Rirazez\\MRUFont");
    delete c;
  }

  // A font that is not installed is dropped and its slot emptied; an unknown type is
  // repaired from the installed family; a duplicated slot counts once (the most recent).
  Store5({{fams[2], 4}, {u"No Such Font Family", 4}, {fams[3], 99}, {fams[2], 1}, {u"", 0}});
  TfrxFontComboBox* c = NewFontBox();
  EXPECT_EQ(c->Numused(), 1);
  EXPECT_EQ(c->Items()->Strings(0), fams[2]);
  EXPECT_EQ(c->Items()->Strings(1), fams[3]);
  EXPECT_EQ(c->Items()->Strings(2), fams[0]);
  EXPECT_TRUE(c->FontType(1) == RASTER_FONTTYPE || c->FontType(1) == TRUETYPE_FONTTYPE);
  auto stored = Stored();
  EXPECT_EQ(stored[0].first, fams[2]);
  EXPECT_EQ(stored[1].first, u"");
  EXPECT_EQ(stored[1].second, 0);
  EXPECT_EQ(stored[2].first, fams[3]);
  EXPECT_EQ(stored[3].first, u"");

  // Choosing new fonts puts them on top; a sixth drops the oldest.
  for (size_t k = 4; k <= 7; ++k) Choose(c, fams[k]);
  EXPECT_EQ(c->Numused(), 4);
  stored = Stored();
  EXPECT_EQ(stored[0].first, fams[7]);
  EXPECT_EQ(stored[4].first, fams[2]);  // fams[3] was the oldest and went
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(c->Items()->Strings(i), stored[i].first);
  EXPECT_EQ(c->Items()->Strings(5), fams[0]);

  // Choosing the third recent font moves it to the top without a copy.
  const String third = c->Items()->Strings(2);
  c->SetItemIndex(2);
  c->UpdateMRU();
  EXPECT_EQ(c->Items()->Strings(0), third);
  Integer copies = 0;
  for (Integer i = 0; i <= c->Numused(); ++i) copies += c->Items()->Strings(i) == third;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(Stored()[0].first, third);
  EXPECT_EQ(c->Numused(), 4);
  EXPECT_EQ(c->ItemIndex(), 0);

  // Choosing the first entry changes nothing; OnClick is not raised while the list is rebuilt.
  int clicks = 0;
  c->OnClick = [&](TObject*) { ++clicks; };
  c->FontsChanged();
  EXPECT_EQ(clicks, 0);
  c->Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(CtrlsTest, TheSampleWindowSitsBesideTheCombo) {
  TfrxFontComboBox* c = NewFontBox();
  ASSERT_NE(c->FontPreview(), nullptr);
  EXPECT_EQ(c->FontPreview()->Width(), 200);
  EXPECT_EQ(c->FontPreview()->Height(), 50);
  EXPECT_FALSE(c->FontPreview()->Visible());
  SetScreenSizeForTesting(1000, 800);
  EXPECT_EQ(c->SampleWindowPos(Rect(100, 100, 250, 121), false), Point(251, 122));
  // Past the right edge: left of the combo; opening upwards: bottom at the combo's top.
  EXPECT_EQ(c->SampleWindowPos(Rect(700, 100, 850, 121), false), Point(499, 122));
  EXPECT_EQ(c->SampleWindowPos(Rect(100, 700, 250, 721), true), Point(251, 650));
  EXPECT_TRUE(IsPublishedProp(c, u"MRURegKey"));
  EXPECT_TRUE(IsPublishedProp(c, u"ShowMRU"));
}

TEST_F(CtrlsTest, TheEditWithAButton) {
  auto* e = new TfrxComboEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(10, 10, 120, 21);
  EXPECT_EQ(e->Height(), 21);
  EXPECT_EQ(e->Panel()->Left(), 120 - 21 + 2);
  EXPECT_EQ(e->Panel()->Top(), 2);
  EXPECT_EQ(e->Panel()->Width(), 17);
  EXPECT_EQ(e->Panel()->Height(), 17);
  EXPECT_EQ(e->Button()->Align(), alClient);
  Form->Show();
  ProcessPendingEvents();
  int clicks = 0;
  bool focusedFirst = false;
  e->OnButtonClick = [&](TObject*) {
    ++clicks;
    focusedFirst = Form->ActiveControl() == e || e->Focused();
  };
  e->Button()->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(focusedFirst);
  e->SetButtonEnabled(false);
  EXPECT_FALSE(e->Button()->Enabled());
  e->SetButtonEnabled(true);
  e->SetEnabled(false);
  EXPECT_FALSE(e->Button()->Enabled());
  e->SetButtonHint(u"Pick");
  EXPECT_EQ(e->ButtonHint(), u"Pick");
  EXPECT_TRUE(IsPublishedProp(e, u"OnButtonClick"));
  Form->Hide();
}

TEST_F(CtrlsTest, TheToolBarPanelAlignsByItsBar) {
  auto* p = new TfrxTBPanel(Form.get());
  EXPECT_EQ(p->Align(), alLeft);
  EXPECT_EQ(p->Width(), 8);
  EXPECT_FALSE(p->ParentBackground());
  auto* vertical = new TPanel(Form.get());
  vertical->SetParent(Form.get());
  vertical->SetAlign(alLeft);
  auto* inner = new TPanel(Form.get());
  inner->SetParent(vertical);
  p->SetParent(inner);
  EXPECT_EQ(p->Align(), alTop);
  auto* horizontal = new TPanel(Form.get());
  horizontal->SetParent(Form.get());
  horizontal->SetAlign(alTop);
  auto* inner2 = new TPanel(Form.get());
  inner2->SetParent(horizontal);
  p->SetParent(inner2);
  EXPECT_EQ(p->Align(), alLeft);
}

// Shows a font box with its list open for FENWIC_FONT_COMBO_SHOT_MS milliseconds on a real
// display (scripts/preview-screenshots.sh takes docs/font-combo.png meanwhile); skipped
// otherwise.
TEST_F(CtrlsTest, FontComboWithItsListOpenOnTheScreen) {
  const char* ms = std::getenv("FENWIC_FONT_COMBO_SHOT_MS");
  if (!ms) GTEST_SKIP() << "for the screenshot only";
  Store5({{u"DejaVu Serif", 4}, {u"DejaVu Sans Mono", 4}, {u"Liberation Sans", 4}});
  Form->SetBounds(0, 0, 420, 320);
  Form->SetCaption(u"Font");
  TfrxFontComboBox* c = NewFontBox();
  c->SetBounds(12, 12, 170, 22);
  c->SetText(u"DejaVu Serif");
  Form->Show();
  ProcessPendingEvents();
  c->SetDroppedDown(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(ms));
  while (std::chrono::steady_clock::now() < until) {
    ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  c->SetDroppedDown(false);
  Form->Hide();
}

}  // namespace
