// The packed pictures file: entries into the static picture controls of the forms, names of
// every shape, and damaged files that raise a clear error with the earlier pictures kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/Forms.h"
#include "tests/app/PackedPicturesWriter.h"
#include "tests/app/StartUpFixture.h"
#include "tests/TestText.h"

namespace {

using packed::Entry;
using packed::PngBytes;
using packed::PutInt32;

std::string Count(int32_t n) {
  std::string s;
  PutInt32(s, n);
  return s;
}

class PackedPictures : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("forms.xml", R"(<main>
      <frmMain><TdbImage Name="imgLogo" Width="40" Height="20"/>
        <TdbImageDataBase Name="imRecord" dbTable="t" dbField="f"/></frmMain>
      <frmOther><TdbImage Name="imgLogo"/></frmOther>
    </main>)");
    StartWithoutDialogs();
    Logo = dynamic_cast<TdbImage*>(frmMainFenwic->FindComponent(u"imgLogo"));
    ASSERT_NE(Logo, nullptr);
  }
  // Loads the bytes as a packed pictures file.
  void Load(const std::string& Bytes, const String& Prefix = String()) {
    Dir.Write("packed.dll", Bytes);
    frmMainFenwic->LoadGraphics(Dir.File("packed.dll"), Prefix);
  }
  Integer LogoWidth() const { return Logo->Picture()->Graphic() ? Logo->Picture()->Width() : 0; }
  TdbImage* Logo = nullptr;
};

TEST_F(PackedPictures, NoEntries) {
  for (int32_t n : {0, -1, INT32_MIN}) {
    Load(Count(n) + "trailing bytes are not read");
    EXPECT_EQ(LogoWidth(), 0);
  }
}

// The extension is compared in lower case; the form and control names with case; the prefix
// and its delimiter land in the free first part.
TEST_F(PackedPictures, NamesChooseTheControl) {
  struct {
    const char16_t* Name;
    Integer Width;  // of the logo afterwards (0: not loaded)
  } cases[] = {
      {u"logo.frmMain.imgLogo.PNG", 7},    {u"logo.frmMain.imgLogo.png", 7}, {u".frmMain.imgLogo.png", 7},
      {u"logo.frmmain.imgLogo.png", 0},    {u"logo.frmMain.imglogo.png", 0}, {u"logo.frmMain.imgLogo.tif", 0},
      {u"logo.png", 0},                    {u"a.b.frmMain.imgLogo.png", 0},  {u"logo.frmMain.imRecord.png", 0},
      {u"logo.frmNone.imgLogo.png", 0},    {u"logo.frmMain.imgLogo.", 0},    {u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    Logo->Picture()->SetGraphic(nullptr);
    Load(Count(1) + Entry(c.Name, PngBytes(7, 5, clBlue)));
    EXPECT_EQ(LogoWidth(), c.Width);
  }
  // The record picture control takes no packed picture.
  auto* record = dynamic_cast<TdbImageDataBase*>(frmMainFenwic->FindComponent(u"imRecord"));
  EXPECT_TRUE(record->dbFileName.empty());
  // A prefix with a "." makes five parts.
  Logo->Picture()->SetGraphic(nullptr);
  Load(Count(1) + Entry(u"logo.frmMain.imgLogo.png", PngBytes(7, 5, clBlue)), u"pre");
  EXPECT_EQ(LogoWidth(), 7);
  Logo->Picture()->SetGraphic(nullptr);
  Load(Count(1) + Entry(u"logo.frmMain.imgLogo.png", PngBytes(7, 5, clBlue)), u"a.b");
  EXPECT_EQ(LogoWidth(), 0);
}

// Skipped entries are still read past, and a later entry for a control wins; the picture of
// the other form's control of the same name comes from its own entry.
TEST_F(PackedPictures, SkippedEntriesAndLaterEntries) {
  Load(Count(5) + Entry(u"logo.png", PngBytes(3, 3, clRed)) + Entry(u"a.b.frmMain.imgLogo.png", PngBytes(4, 4, clRed)) +
       Entry(u"x.frmMain.imgLogo.png", PngBytes(9, 2, clRed)) + Entry(u"y.frmMain.imgLogo.png", PngBytes(11, 2, clRed)) +
       Entry(u"z.frmOther.imgLogo.png", PngBytes(13, 2, clRed)));
  EXPECT_EQ(LogoWidth(), 11);
  TCustomForm* other = FormNamed(u"frmOther");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(dynamic_cast<TdbImage*>(other->FindComponent(u"imgLogo"))->Picture()->Width(), 13);
}

// Names are in the configured 8-bit code page.
TEST_F(PackedPictures, NamesInTheCodePage) {
  const Word acp = GetACP();
  SetACP(1251);
  std::string file = Count(1);
  const AnsiString name = StringToAnsi(u"логотип.frmMain.imgLogo.png", 1251);
  const std::string png = PngBytes(6, 6, clGreen);
  PutInt32(file, static_cast<int32_t>(name.size()));
  file += name;
  PutInt32(file, static_cast<int32_t>(png.size()));
  file += ZCompressBytes(png, zcMax);
  Load(file);
  SetACP(acp);
  EXPECT_EQ(LogoWidth(), 6);
}

// Damaged files raise an error that names the entry; the pictures of the entries before it
// stay.
TEST_F(PackedPictures, DamagedFilesRaiseAndKeepEarlierPictures) {
  const std::string good = Entry(u"a.frmMain.imgLogo.png", PngBytes(5, 5, clRed));
  const std::string png = PngBytes(8, 8, clRed);
  const std::string next = Entry(u"b.frmMain.imgLogo.png", png);
  auto withName = [](int32_t nameLength, const std::string& rest) {
    std::string s;
    PutInt32(s, nameLength);
    return s + rest;
  };
  auto withSize = [&](int32_t size) {
    std::string s;
    const std::string name = "b.frmMain.imgLogo.png";
    PutInt32(s, static_cast<int32_t>(name.size()));
    s += name;
    PutInt32(s, size);
    return s + ZCompressBytes(png);
  };
  std::string damaged = next;
  for (size_t i = 33; i + 4 < damaged.size(); ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  struct {
    const char* What;
    std::string Second;
  } cases[] = {
      {"truncated stream", next.substr(0, next.size() - 7)},
      {"truncated name", next.substr(0, 8)},
      {"missing entry", std::string()},
      {"damaged stream", damaged},
      {"size larger than content", Entry(u"b.frmMain.imgLogo.png", png, int32_t(png.size() + 1))},
      {"size smaller than content", Entry(u"b.frmMain.imgLogo.png", png, int32_t(png.size() - 1))},
      {"negative name length", withName(-5, "abc")},
      {"name longer than the file", withName(1 << 30, "abc")},
      {"negative size", withSize(-1)},
      {"size above 256 MB", withSize((256 << 20) + 1)},
      {"size the file cannot back", withSize(100 << 20)},
      {"not a picture", Entry(u"b.frmMain.imgLogo.png", "this is no PNG")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Logo->Picture()->SetGraphic(nullptr);
    try {
      Load(Count(3) + good + c.Second);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(U8(e.Message()).rfind("graphics.dll: entry 2", 0), 0u) << U8(e.Message());
    }
    EXPECT_EQ(LogoWidth(), 5);
  }
  try {
    Load("ab");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(U8(e.Message()).find("graphics.dll"), std::string::npos);
  }
}

// Ten thousand entries are read one after another; only the last one fits a control.
TEST_F(PackedPictures, ManyEntries) {
  std::string file = Count(10000);
  const std::string tiny = Entry(u"x.y", "");
  for (int i = 0; i < 9999; ++i) file += tiny;
  file += Entry(u"last.frmMain.imgLogo.png", PngBytes(12, 4, clRed));
  Load(file);
  EXPECT_EQ(LogoWidth(), 12);
}

// The start-up unpacks graphics.dll of the application folder; without one nothing is
// reported.
TEST_F(PackedPictures, StartUp) {
  Dialogs.ClearShown();
  Start();
  Logo = dynamic_cast<TdbImage*>(frmMainFenwic->FindComponent(u"imgLogo"));
  EXPECT_EQ(LogoWidth(), 0);
  EXPECT_TRUE(Dialogs.Shown().empty());

  Dir.Write("graphics.dll", Count(1) + Entry(u"logo.frmMain.imgLogo.gif", "GIF89a broken"));
  Start();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_NE(U8(Dialogs.Shown()[0].Text).find("logo.frmMain.imgLogo.gif"), std::string::npos);

  Dialogs.ClearShown();
  Dir.Write("graphics.dll", Count(1) + Entry(u"logo.frmMain.imgLogo.png", PngBytes(10, 10, clRed)));
  Start();
  Logo = dynamic_cast<TdbImage*>(frmMainFenwic->FindComponent(u"imgLogo"));
  EXPECT_EQ(LogoWidth(), 10);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// The sample application's file holds its logo.
TEST_F(PackedPictures, TheSampleApplication) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  std::filesystem::remove(Dir.Path("sqlite.db"));  // the sample creates its own tables
  Dialogs.ClearShown();
  StartWithoutDialogs();
  auto* logo = dynamic_cast<TdbImage*>(frmMainFenwic->FindComponent(u"imgLogo"));
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(logo->Picture()->Graphic(), nullptr);
  EXPECT_GT(logo->Picture()->Width(), 0);
}

}  // namespace
