// The text helpers: case rules, quoting for the authors' SQL and for composed statements,
// and dates.
#include <gtest/gtest.h>

#include "app/dbModul.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "tests/app/TestFolder.h"

namespace {

class CaseRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir.Write("settings.ini", "[DisableUpperCase]\nperson.Note=1\nperson.code\n");
    SetAppFolder(Dir.Dir());
    LoadDisableUpperCase();
  }
  void TearDown() override {
    FreeSchemaLists();
    SetAppFolder(String());
  }
  TTestFolder Dir;
};

struct TCaseRow {
  const char* Text;
  const char* Name;
  const char* Display;
  const char* Store;
  const char* Search;
};

TEST_F(CaseRules, DisplayStoreSearch) {
  const TCaseRow rows[] = {
      // Latin text: stored and shown as typed, searched upper-cased.
      {"Ann Lee", "person.name", "Ann Lee", "Ann Lee", "ANN LEE"},
      // Cyrillic text: stored upper-cased, shown with only its first letter capital.
      {"иВАН петров", "person.name", "Иван петров", "ИВАН ПЕТРОВ", "ИВАН ПЕТРОВ"},
      // Double quotes are doubled for storing only.
      {"Ann \"Jr\"", "person.name", "Ann \"Jr\"", "Ann \"\"Jr\"\"", "ANN \"JR\""},
      // Exempt fields: names compare as SQLite compares them, ASCII letters without regard to
      // case, for searching as for storing.
      {"иван \"x\"", "person.note", "иван \"x\"", "иван \"\"x\"\"", "иван \"x\""},
      {"иван", "PERSON.CODE", "иван", "иван", "иван"},
      {"иван", "person.Note", "иван", "иван", "иван"},
      {"abc", "person.code", "abc", "abc", "abc"},
      // A letter with case from code 247 on makes a text fall under the rule (ø is 248, ö 246);
      // the symbol 247 (÷), emoji and letters without case do not. A text outside the rule is
      // searched with a to z upper-cased only, as it is stored as typed.
      {"Ann \xc3\xb8", "t.f", "Ann \xc3\xb8", "ANN \xc3\x98", "ANN \xc3\x98"},
      {"Ann \xc3\xb6", "t.f", "Ann \xc3\xb6", "Ann \xc3\xb6", "ANN \xc3\xb6"},
      {"a\xc3\xb7", "t.f", "a\xc3\xb7", "a\xc3\xb7", "A\xc3\xb7"},
      {"Ann Lee \xf0\x9f\x98\x80", "t.f", "Ann Lee \xf0\x9f\x98\x80", "Ann Lee \xf0\x9f\x98\x80", "ANN LEE \xf0\x9f\x98\x80"},
      {"Ann \xe2\x82\xac", "t.f", "Ann \xe2\x82\xac", "Ann \xe2\x82\xac", "ANN \xe2\x82\xac"},
      {"Ali \xd8\xb9\xd9\x84\xd9\x8a", "t.f", "Ali \xd8\xb9\xd9\x84\xd9\x8a", "Ali \xd8\xb9\xd9\x84\xd9\x8a", "ALI \xd8\xb9\xd9\x84\xd9\x8a"},
      // A Greek word's final sigma comes back as it was.
      {"\xce\x9f\xce\xb4\xcf\x8c\xcf\x82", "t.f", "\xce\x9f\xce\xb4\xcf\x8c\xcf\x82", "\xce\x9f\xce\x94\xce\x8c\xce\xa3", "\xce\x9f\xce\x94\xce\x8c\xce\xa3"},
      {"", "t.f", "", "", ""},
  };
  for (const auto& r : rows) {
    const String text = Utf8ToString(r.Text), name = Utf8ToString(r.Name);
    EXPECT_EQ(StringToUtf8(TextForDisplay(text, name)), r.Display) << r.Text << " " << r.Name;
    EXPECT_EQ(StringToUtf8(TextForStore(text, name)), r.Store) << r.Text << " " << r.Name;
    EXPECT_EQ(StringToUtf8(TextForSearch(text, name)), r.Search) << r.Text << " " << r.Name;
  }
}

// Casing follows the user's locale both ways: under Turkish settings the dotless ı and the dotted
// İ come back as typed, under other settings they are the plain i's case pairs. A text outside
// the rule is searched without the Turkish İ, as it is stored as typed.
TEST_F(CaseRules, CasingFollowsTheLocale) {
  const TFormatSettings saved = FormatSettings;
  const struct {
    const char* Locale;
    const char16_t* Text;
    const char16_t* Store;    // also the text searched
    const char16_t* Display;  // of the stored text
  } rows[] = {
      {"tr_TR.UTF-8", u"Ilık şu", u"ILIK ŞU", u"Ilık şu"},
      {"tr_TR.UTF-8", u"İzmir kıyısı", u"İZMİR KIYISI", u"İzmir kıyısı"},
      {"en_US.UTF-8", u"Ilık şu", u"ILIK ŞU", u"Ilik şu"},
      {"en_US.UTF-8", u"İzmir kıyısı", u"İZMIR KIYISI", u"Izmir kiyisi"},
      // Without another letter of the rule, the capitals of ı are plain I's: the text is kept
      // in capitals, as one with ü is (their capitals lie below 247).
      {"tr_TR.UTF-8", u"Ilık", u"ILIK", u"ILIK"},
      {"de_DE.UTF-8", u"Müller", u"MÜLLER", u"MÜLLER"},
      {"ru_RU.UTF-8", u"иВАН", u"ИВАН", u"Иван"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.Locale) + " " + StringToUtf8(r.Text));
    FormatSettings = GetLocaleFormatSettings(r.Locale);
    const String stored = TextForStore(r.Text, u"t.f");
    EXPECT_EQ(StringToUtf8(stored), StringToUtf8(r.Store));
    EXPECT_EQ(StringToUtf8(TextForDisplay(stored, u"t.f")), StringToUtf8(r.Display));
    EXPECT_EQ(StringToUtf8(TextForSearch(r.Text, u"t.f")), StringToUtf8(r.Store));
  }
  FormatSettings = GetLocaleFormatSettings("tr_TR.UTF-8");
  EXPECT_EQ(StringToUtf8(TextForSearch(u"kiraz", u"t.f")), "KIRAZ");
  EXPECT_EQ(StringToUtf8(TextForSearch(u"Café", u"t.f")), "CAFé");
  EXPECT_EQ(StringToUtf8(TextForStore(u"kiraz", u"t.f")), "kiraz");
  FormatSettings = saved;
}

TEST(SqlTextLiteral, QuotesAndNul) {
  const std::pair<String, const char*> cases[] = {
      {u"abc", "'abc'"},
      {u"", "''"},
      {u"O'Brien", "'O''Brien'"},
      {u"say \"hi\"", "'say \"hi\"'"},
      {u"''", "''''''"},
      {String(u"a") + Char(0) + u"b", "'a'||char(0)||'b'"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StringToUtf8(SqlTextLiteral(in)), out);
}

TEST_F(CaseRules, StoreAndSearchLiterals) {
  EXPECT_EQ(StringToUtf8(StoreTextLiteral(u"иван's \"x\"", u"person.name")), "'ИВАН''S \"X\"'");
  EXPECT_EQ(StringToUtf8(StoreTextLiteral(u"иван", u"person.note")), "'иван'");
  EXPECT_EQ(StringToUtf8(SearchTextLiteral(u"ab'", u"person.name")), "'AB'''");
  EXPECT_EQ(StringToUtf8(SearchTextLiteral(u"ab", u"person.name", true)), "'%AB%'");
  EXPECT_EQ(StringToUtf8(SearchTextLiteral(u"ab", u"person.code", true)), "'%ab%'");
}

// Composed statements keep user texts as values: a text equal to a column's name, texts
// with quotes, statement ends and comments are stored and searched as typed.
TEST(SqlTextLiteral, UserTextsCannotChangeStatements) {
  TSQLConnection db;
  db.Params()->Add(u"Database=:memory:");
  db.ExecuteDirect(u"CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [name] TEXT, [note] TEXT)");
  const String texts[] = {u"name", u"note", u"x'); DROP TABLE t; --", u"a\"b", u"' OR 1=1 --",
                          u"it's", String(u"nul") + Char(0) + u"byte"};
  for (const String& s : texts)
    db.ExecuteDirect(u"INSERT INTO [t] ([name],[note]) VALUES (" + SqlTextLiteral(s) + u"," +
                     SqlTextLiteral(u"n") + u")");
  auto all = db.Query(u"SELECT [name] FROM [t] ORDER BY id");
  ASSERT_EQ(all->RecordCount(), Integer(std::size(texts)));
  Integer i = 0;
  for (all->First(); !all->Eof(); all->Next(), ++i) EXPECT_EQ(all->Fields(0)->AsString(), texts[i]);
  for (const String& s : texts) {
    auto q = db.Query(u"SELECT id FROM [t] WHERE [t].[name] = " + SqlTextLiteral(s));
    EXPECT_EQ(q->RecordCount(), 1) << StringToUtf8(s);
  }
  // A search text that would close a double-quoted text matches nothing here.
  auto q = db.Query(u"SELECT id FROM [t] WHERE [t].[note] LIKE " + SqlTextLiteral(u"%\" OR \"\"=\"%"));
  EXPECT_EQ(q->RecordCount(), 0);
  // The double-quoted form of the authors' SQL reads a text equal to a column's name as that
  // column; this is why composed statements use the single-quoted literal.
  auto wrong = db.Query(u"SELECT id FROM [t] WHERE [t].[note] = \"note\"");
  EXPECT_EQ(wrong->RecordCount(), Integer(std::size(texts)));
}

TEST(FormatDbDateTime, StoredTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-05 14:07:09.000", "05.03.2024 14:07"},
      {"2024-03-05", "05.03.2024 00:00"},
      {"", ""},
      {"garbage", ""},
      {"2024-13-45 10:00:00.000", ""},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(StringToUtf8(FormatDbDateTime(Utf8ToString(in), u"dd.mm.yyyy hh:nn")), out) << in;
}

}  // namespace
