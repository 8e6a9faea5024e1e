// The people sample with a filled database: its look-up lists and a person shown in its form
// with country, city and photo. With FENWIC_SCREENSHOT_DIR set (e.g. to docs/ under Xvfb) the
// shown person form is saved there as app-person-form.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/UITest.h"
#include "tests/app/StartUpFixture.h"

namespace {

std::string U8(const String& s) { return StringToUtf8(s); }

// A portrait: a head and shoulders on a soft background, as PNG bytes.
std::string Portrait() {
  TBitmap b(120, 150, pf24bit);
  TCanvas* c = b.Canvas();
  for (Integer y = 0; y < 150; ++y) {
    c->Pen()->SetColor(RGB(200 - y / 3, 214 - y / 4, 230));
    c->MoveTo(0, y);
    c->LineTo(120, y);
  }
  c->Pen()->SetColor(RGB(60, 70, 90));
  c->Brush()->SetColor(RGB(60, 70, 90));
  c->Ellipse(14, 104, 106, 190);  // shoulders
  c->Pen()->SetColor(RGB(233, 196, 160));
  c->Brush()->SetColor(RGB(233, 196, 160));
  c->Ellipse(36, 30, 84, 92);  // face
  c->Pen()->SetColor(RGB(90, 60, 40));
  c->Brush()->SetColor(RGB(90, 60, 40));
  c->Chord(34, 24, 86, 70, 86, 48, 34, 48);  // hair
  TPngImage png;
  png.Assign(&b);
  TMemoryStream out;
  png.SaveToStream(&out);
  return out.Bytes();
}

class SampleRecord : public TStartUpTest {};

TEST_F(SampleRecord, PersonShownWithCountryCityAndPhoto) {
  ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
  Start();
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  TSQLConnection* db = frmMainFenwic->SQLConnection;
  db->ExecuteDirect(
      u"INSERT INTO country (id, name) VALUES (1, 'Norway'), (2, 'Italy');"
      u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Bergen', 1), (3, 'Rome', 2),"
      u" (4, 'Milan', 2), (5, 'Turin', 2);"
      u"INSERT INTO person (record_count, name, born, phone, is_member, id_city) VALUES"
      u" (1, 'Ann Lee', '1980-04-17 00:00:00.000', '555-0101', 1, 2)");
  const std::string photo = Portrait();
  TParams params;
  params.CreateParam(ftBlob, u"photo", ptInput)->SetAsBytes(TBytes(photo.begin(), photo.end()));
  db->Execute(
      u"INSERT INTO person (record_count, name, born, phone, is_member, id_city, photo, photo_filename, notes)"
      u" VALUES (2, 'Marco Bellini', '1984-09-03 00:00:00.000', '+39 06 5550 1234', 1, 4, :photo, 'marco.png',"
      u" 'Joined in spring.')",
      &params);
  frmMainFenwic->FillDictionaries(String());
  frmMainFenwic->FillDictionaries(u"person");

  auto* show = dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bShow"));
  ASSERT_NE(show, nullptr);
  TCustomForm* person = nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Name() == u"frmPerson") person = Screen->Forms(i);
  ASSERT_NE(person, nullptr);
  auto text = [person](const char16_t* name) {
    auto* c = dynamic_cast<TControl*>(person->FindComponent(name));
    return c ? U8(c->Text()) : std::string("<missing>");
  };
  const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
  const String file = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) + u"app-person-form.png"
                                        : Dir.File("app-person-form.png");
  bool inspected = false;
  Application->QueueCall([&] {
    inspected = true;
    EXPECT_EQ(text(u"edName"), "Marco Bellini");
    EXPECT_EQ(text(u"edCard"), "2");
    EXPECT_EQ(text(u"edPhone"), "+39 06 5550 1234");
    EXPECT_EQ(text(u"cbCountry"), "Italy");
    EXPECT_EQ(text(u"cbCity"), "Milan");
    EXPECT_EQ(text(u"mmNotes"), "Joined in spring.");
    auto* city = dynamic_cast<TdbComboBox*>(person->FindComponent(u"cbCity"));
    EXPECT_EQ(city->Items()->Count(), 3);  // the cities of Italy
    auto* picture = dynamic_cast<TdbImageDataBase*>(person->FindComponent(u"imPhoto"));
    EXPECT_EQ(U8(picture->dbFileName), "marco.png");
    EXPECT_EQ(picture->Picture()->Width(), 120);
    auto* born = dynamic_cast<TdbDateTimePicker*>(person->FindComponent(u"dtBorn"));
    EXPECT_TRUE(born->Checked());
    person->Repaint();
    Application->ProcessMessages();
    SaveControlScreenshot(person, file);
    person->SetModalResult(mrCancel);
  });
  frmMainFenwic->FillForm(2, show);
  EXPECT_TRUE(inspected);
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

}  // namespace
