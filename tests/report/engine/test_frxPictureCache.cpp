// The picture cache: numbering, memory and file segments, the hexadecimal text of the
// prepared report file, and the size override of the segment streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"

namespace {

class PictureCacheFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frxClassStartup();
    frxEngineStartup();
    Dir = std::filesystem::temp_directory_path() / ("fenwic-piccache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  size_t TempFiles() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(Dir))
      n += e.path().filename().string().rfind("frPic", 0) == 0;
    return n;
  }
  // A view holding a W x 3 bitmap of one colour.
  std::unique_ptr<TfrxPictureView> View(Integer W, TColor C) {
    auto v = std::make_unique<TfrxPictureView>(nullptr);
    TBitmap bmp;
    bmp.SetSize(W, 3);
    bmp.Canvas()->Brush()->SetColor(C);
    bmp.Canvas()->FillRect(Rect(0, 0, W, 3));
    v->Picture()->Assign(&bmp);
    return v;
  }
  static std::string Saved(TfrxPictureView* V) {
    TMemoryStream ms;
    V->Picture()->Graphic()->SaveToStream(&ms);
    return ms.Bytes();
  }
  std::filesystem::path Dir;
};

TEST_F(PictureCacheFixture, PicturesAreNumberedAndComeBackByteForByte) {
  for (bool inFile : {false, true}) {
    SCOPED_TRACE(inFile ? "file segments" : "memory segments");
    TfrxPictureCache cache;
    cache.SetUseFileCache(inFile);
    cache.SetTempDir(Utf8ToString(Dir.string()));
    auto a = View(2, clRed), b = View(5, clBlue), c = View(7, clGreen);
    auto none = std::make_unique<TfrxPictureView>(nullptr);
    for (auto* v : {a.get(), b.get(), c.get(), none.get()}) cache.AddPicture(v);
    EXPECT_EQ(a->ImageIndex(), 1);
    EXPECT_EQ(b->ImageIndex(), 2);
    EXPECT_EQ(c->ImageIndex(), 3);
    EXPECT_EQ(none->ImageIndex(), 0);
    EXPECT_EQ(TempFiles(), inFile ? 1u : 0u);
    for (auto* v : {a.get(), b.get(), c.get()}) {
      TfrxPictureView back(nullptr);
      back.SetImageIndex(v->ImageIndex());
      cache.GetPicture(&back);
      ASSERT_NE(back.Picture()->Graphic(), nullptr);
      EXPECT_EQ(Saved(&back), Saved(v));
    }
    // Numbers outside the cache clear the picture.
    for (Integer bad : {0, 4, -1}) {
      auto v = View(3, clBlack);
      v->SetImageIndex(bad);
      cache.GetPicture(v.get());
      EXPECT_EQ(v->Picture()->Graphic(), nullptr) << bad;
    }
    // Through the prepared report file's text.
    TfrxXMLItem item;
    cache.SaveToXML(&item);
    ASSERT_EQ(item.Count(), 3);
    TfrxPictureCache loaded;
    loaded.LoadFromXML(&item);
    EXPECT_EQ(loaded.Count(), 3);
    TfrxPictureView back(nullptr);
    back.SetImageIndex(2);
    loaded.GetPicture(&back);
    EXPECT_EQ(Saved(&back), Saved(b.get()));
    cache.Clear();
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(cache.Count(), 0);
  }
}

// Pictures read again (every page of an export reads its pictures) come back equal from
// the decoded copies the cache keeps, also when more pictures are read than it keeps; a view
// changed after reading leaves the cache's copy alone; after Clear a number names the new
// picture, not the old one decoded before.
TEST_F(PictureCacheFixture, PicturesReadAgainComeBackEqualAndClearForgetsThem) {
  TfrxPictureCache cache;
  std::vector<std::unique_ptr<TfrxPictureView>> views;
  for (Integer i = 0; i < 12; ++i) {
    views.push_back(View(2 + i, TColor(RGB(Byte(20 * i), 0, 255))));
    cache.AddPicture(views.back().get());
  }
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < views.size(); k += size_t(1 + round)) {
      TfrxPictureView back(nullptr);
      back.SetImageIndex(views[k]->ImageIndex());
      cache.GetPicture(&back);
      ASSERT_NE(back.Picture()->Graphic(), nullptr) << round << " " << k;
      EXPECT_EQ(Saved(&back), Saved(views[k].get())) << round << " " << k;
      // Drawing on the picture read changes that view's copy only.
      back.Picture()->Bitmap()->Canvas()->SetPixel(0, 0, clWhite);
    }
  cache.Clear();
  auto other = View(4, clYellow);
  cache.AddPicture(other.get());
  ASSERT_EQ(other->ImageIndex(), 1);
  TfrxPictureView back(nullptr);
  back.SetImageIndex(1);
  cache.GetPicture(&back);
  ASSERT_NE(back.Picture()->Graphic(), nullptr);
  EXPECT_EQ(Saved(&back), Saved(other.get()));
}

TEST_F(PictureCacheFixture, HexTextIsUpperCaseWrittenAndEitherCaseRead) {
  TfrxXMLItem item;
  item.Add(u"item")->SetText(u"stream=\"0af3\"");
  item.Add(u"item")->SetText(u"stream=\"0AF\"");   // odd length: an empty picture
  item.Add(u"item")->SetText(u"stream=\"0AXY\"");  // not hexadecimal: an empty picture
  item.Add(u"item")->SetText(u"stream=\"FF00\"");
  TfrxPictureCache cache;
  cache.LoadFromXML(&item);
  ASSERT_EQ(cache.Count(), 4);
  TfrxXMLItem out;
  cache.SaveToXML(&out);
  const char16_t* expected[] = {u"0AF3", u"", u"", u"FF00"};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(out.Items(i)->GetProp(u"stream"), expected[i]) << i;
  // Bytes no picture reader takes give an empty picture, not an error.
  auto v = View(2, clRed);
  v->SetImageIndex(1);
  cache.GetPicture(v.get());
  EXPECT_EQ(v->Picture()->Graphic(), nullptr);
  v->SetImageIndex(2);
  cache.GetPicture(v.get());
  EXPECT_EQ(v->Picture()->Graphic(), nullptr);
}

TEST_F(PictureCacheFixture, SettingsAreFixedByTheFirstSegment) {
  TfrxPictureCache cache;
  auto a = View(2, clRed);
  cache.AddPicture(a.get());
  cache.SetUseFileCache(true);
  cache.SetTempDir(Utf8ToString(Dir.string()));
  auto b = View(2, clRed);
  cache.AddPicture(b.get());
  EXPECT_FALSE(cache.UseFileCache());
  EXPECT_EQ(TempFiles(), 0u);
  cache.Clear();
  cache.SetUseFileCache(true);
  cache.SetTempDir(Utf8ToString(Dir.string()));
  cache.AddPicture(b.get());
  EXPECT_EQ(TempFiles(), 1u);
  EXPECT_EQ(cache.TempFiles()->Count(), 1);
}

TEST_F(PictureCacheFixture, TheSizeOverrideAnswersOnlyTheSizeQuestion) {
  TfrxMemoryStream ms;
  ms.WriteBytes("0123456789");
  ms.SetPosition(2);
  ms.FSz = 6;
  EXPECT_EQ(ms.Seek(0, soFromEnd), 6);
  EXPECT_EQ(ms.Position(), 2);  // the size question leaves the position alone
  EXPECT_EQ(ms.Size(), 6);
  char buf[10] = {};
  EXPECT_EQ(ms.Read(buf, 10), 4);  // reading stops at the override
  EXPECT_EQ(std::string(buf, 4), "2345");
  EXPECT_EQ(ms.Seek(1, soFromBeginning), 1);
  ms.FSz = 0;
  EXPECT_EQ(ms.Seek(0, soFromEnd), 10);
  const String name = Utf8ToString((Dir / "seg").string());
  {
    TFileStream create(name, fmCreate);
    create.WriteBytes("abcdefgh");
  }
  TfrxFileStream fs(name, fmOpenReadWrite);
  fs.SetPosition(3);
  fs.FSz = 5;
  EXPECT_EQ(fs.Seek(0, soFromEnd), 5);
  EXPECT_EQ(fs.Position(), 3);
  EXPECT_EQ(fs.Read(buf, 10), 2);
  EXPECT_EQ(std::string(buf, 2), "de");
}

}  // namespace
