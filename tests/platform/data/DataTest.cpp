/*
 * Runs the connection, query, dataset, parameter and bookmark classes against real SQLite files in
 * a temporary directory that belongs to one test. A typical test connects, creates tables and rows
 * through ExecuteDirect or Execute, then reads them back through the dataset that Query returns
 * and compares texts, kinds and error messages. The connection opens on first use, so parameters
 * can still be added after Connect. Number formats and the ANSI code page are process-wide state
 * shared by the tests, and the fixture sets them before a test and puts them back after it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <array>
#include <random>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own directory and a fixed locale. The database objects are locals of the test
// bodies, so they are destroyed, and their files closed, before TearDown deletes the directory.
class Data : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run at the same time out of each
    // other's files.
    FDir = fs::temp_directory_path() /
           ("fenwic_data_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a directory left by an aborted run may already exist.
    // With its old sqlite.db in place, tests that expect a missing file or create tables would
    // fail.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    FPath = (FDir / "sqlite.db").string();
    // The expected texts contain numbers such as 1.75, and BLOB bytes are read as ANSI text, so
    // both the format settings and the code page are pinned. The old values are kept for TearDown.
    FSaved = FormatSettings;
    FormatSettings = TFormatSettings::Invariant();
    FSavedACP = GetACP();
    SetACP(1252);
  }
  void TearDown() override {
    FormatSettings = FSaved;
    SetACP(FSavedACP);
    fs::remove_all(FDir);
  }
  // A connection with the parameters the application sets.
  std::unique_ptr<TSQLConnection> Connect(const std::string& path, const char16_t* failIfMissing = u"False") {
    // Nothing is opened here. A test may add further parameters, such as ReadOnly, until the first
    // statement or Open.
    auto c = std::make_unique<TSQLConnection>(nullptr);
    c->Params()->Add(u"Database=" + Utf8ToString(path));
    c->Params()->SetValues(u"FailIfMissing", failIfMissing);
    return c;
  }
  // Rows of a query as "v1|v2|..." lines of AsString texts, NULL shown as <null>.
  static std::vector<String> Rows(TDataSet* ds) {
    // Starts from First whatever the current record is and leaves the dataset at its end, so a
    // caller that reads fields afterwards has to call First again.
    std::vector<String> rows;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      String line;
      for (Integer i = 0; i < ds->FieldCount(); ++i) {
        if (i) line += u"|";
        line += ds->Fields(i)->IsNull() ? String(u"<null>") : ds->Fields(i)->AsString();
      }
      rows.push_back(line);
    }
    return rows;
  }
  // Turns the error of a call into a text that can be compared. Exceptions outside EDatabaseError
  // pass through and fail the test, and a call that raises nothing gives a marker that no expected
  // message equals.
  static String Message(const std::function<void()>& f) {
    try {
      f();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return u"<no error>";
  }

  fs::path FDir;
  std::string FPath;
  TFormatSettings FSaved;
  Word FSavedACP = 0;
};

// Two statements in one text, so running it also needs ExecuteDirect to go on past the first. The
// NOT NULL and foreign key rules are what the error tests break on purpose, and the cascade is
// checked by deleting a city.
const char16_t* kSchema =
    u"CREATE TABLE [city] (id INTEGER PRIMARY KEY ASC, [name] TEXT NOT NULL); "
    u"CREATE TABLE [person] (id INTEGER PRIMARY KEY ASC, [name] TEXT NOT NULL, [born] TEXT, [height] REAL, "
    u"[photo] BLOB, [photo_filename] TEXT, [id_city] INTEGER NOT NULL, "
    u"FOREIGN KEY(id_city) REFERENCES city(id) ON DELETE CASCADE); ";

TEST_F(Data, CreatesTheFileAndRoundTripsValuesIncludingBlobs) {
  ASSERT_FALSE(fs::exists(FPath));
  auto db = Connect(FPath);
  // The first statement opens the connection, and with FailIfMissing=False that creates the file,
  // as the next two checks confirm.
  db->ExecuteDirect(u"PRAGMA foreign_keys=ON;");
  EXPECT_TRUE(db->Connected());
  EXPECT_TRUE(fs::exists(FPath));
  db->ExecuteDirect(kSchema);
  // Double-quoted text literals, as the application writes them.
  EXPECT_EQ(db->ExecuteDirect(u"INSERT INTO [city] ([name]) VALUES (\"\u041C\u0438\u043D\u0441\u043A\");"), 1);
  // This row id is the id_city value that the person rows below refer to.
  EXPECT_EQ(db->LastInsertRowId(), 1);

  // The zero bytes and 0xFF would expose a path that treats the BLOB as zero-terminated text or
  // converts its characters.
  TBytes photo = {0x89, 'P', 'N', 'G', 0, 0xFF, 0, 1};
  TParams params;
  params.CreateParam(ftBlob, u"photo", ptInput)->SetAsBlob(photo);
  // Mixes literals with one bound value. Inside the double-quoted literal a doubled quote stands
  // for one, so the stored name is Ann "Jr". The result is the number of rows changed.
  EXPECT_EQ(db->Execute(u"INSERT INTO [person] ([name],[born],[height],[photo],[photo_filename],id_city) "
                        u"VALUES (\"Ann \"\"Jr\"\"\",\"2014-04-17 09:30:15.000\",1.75,:photo,\"a.png\",1);",
                        &params),
            1);
  EXPECT_EQ(db->ChangeCount(), 1);
  // The columns left out here become NULL and show up as <null> in the second line below.
  db->ExecuteDirect(u"INSERT INTO [person] ([name],id_city) VALUES (\"Bob\",1)");

  // The alias makes "city.name", with its dot, the whole field name. The product 7*6 is a column
  // that comes from no table.
  auto ds = db->Query(u"SELECT [person].id, [person].[name], born, height, photo, photo_filename, "
                      u"[city].[name] AS \"city.name\", 7*6 AS answer "
                      u"FROM [person] LEFT OUTER JOIN [city] ON [person].[id_city]=[city].id ORDER BY [person].id");
  ASSERT_EQ(ds->FieldCount(), 8);
  EXPECT_EQ(ds->RecordCount(), 2);
  // A BLOB read as a string gives its bytes in the system ANSI code page.
  const char16_t photoText[] = {0x2030, u'P', u'N', u'G', 0, 0xFF, 0, 1};
  // In code page 1252 the byte 0x89 is U+2030 and 0xFF is U+00FF. The length 8 is passed to String
  // because the text has a zero at index 4, where a length taken from the pointer alone would end.
  EXPECT_EQ(Rows(ds.get()), (std::vector<String>{
                                u"1|Ann \"Jr\"|2014-04-17 09:30:15.000|1.75|" + String(photoText, 8) +
                                    u"|a.png|\u041C\u0438\u043D\u0441\u043A|42",
                                u"2|Bob|<null>|<null>|<null>|<null>|\u041C\u0438\u043D\u0441\u043A|42"}));
  // Rows has moved the dataset to its end, so it must return to Ann's record before the single
  // fields are read.
  ds->First();
  // The column is called photo, so this lookup also shows that field names are matched without
  // regard to case.
  EXPECT_EQ(ds->FieldByName(u"PHOTO")->AsBytes(), photo);
  EXPECT_TRUE(ds->FieldByName(u"photo")->IsBlob());
  EXPECT_EQ(ds->FieldByName(u"photo")->BlobSize(), 8);
  EXPECT_EQ(ds->FieldByName(u"city.name")->AsString(), u"\u041C\u0438\u043D\u0441\u043A");
  EXPECT_EQ(ds->FieldByName(u"born")->AsDateTime(), EncodeDate(2014, 4, 17) + EncodeTime(9, 30, 15, 0));
  EXPECT_DOUBLE_EQ(ds->FieldByName(u"height")->AsFloat(), 1.75);
  EXPECT_EQ(ds->FindField(u"nope"), nullptr);
  EXPECT_EQ(Message([&] { ds->FieldByName(u"nope"); }), u"Field 'nope' not found");

  // The file is a real SQLite database another program can read.
  sqlite3* raw = nullptr;
  // A second handle, opened through SQLite's own interface, checks what is in the file without
  // help from the classes under test. It sees the rows because the inserts ran outside an explicit
  // transaction and are already committed.
  ASSERT_EQ(sqlite3_open_v2(FPath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT length(photo), typeof(photo) FROM person WHERE id=1", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "blob");
  // The statement has to be finalized first, since sqlite3_close refuses to close a handle that
  // still has one.
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST_F(Data, FieldsDescribeTheirColumns) {
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (i INTEGER, s VARCHAR(40), r REAL, b BLOB, d DATETIME, f BOOLEAN, x)");
  db->ExecuteDirect(u"INSERT INTO t VALUES (5, 'five', 5.5, x'00', '2020-01-02', 1, 'text')");
  auto ds = db->Query(u"SELECT i, s, r, b, d, f, x, i + 1 AS e, NULL AS n FROM t");
  // Keeps apart what the column says (declared, type) and what the cell holds (kind), since the
  // two may differ.
  struct Expect {
    const char16_t* name;
    const char16_t* declared;
    TFieldType type;
    TFieldValueKind kind;
  };
  // DATETIME and BOOLEAN columns keep their declared type although the cells hold text and an
  // integer. Columns without a declaration agree with their value: i + 1 gives ftLargeint, 'text'
  // gives ftWideString, and a NULL also ends as ftWideString.
  const Expect expected[] = {
      {u"i", u"INTEGER", ftLargeint, fvkInteger},  {u"s", u"VARCHAR(40)", ftWideString, fvkText},
      {u"r", u"REAL", ftFloat, fvkFloat},          {u"b", u"BLOB", ftBlob, fvkBlob},
      {u"d", u"DATETIME", ftDateTime, fvkText},    {u"f", u"BOOLEAN", ftBoolean, fvkInteger},
      {u"x", u"", ftWideString, fvkText},          {u"e", u"", ftLargeint, fvkInteger},
      {u"n", u"", ftWideString, fvkNull},
  };
  // Stops the test if the count differs, because the loop uses the field index to read the nine
  // entries of expected.
  ASSERT_EQ(ds->FieldCount(), 9);
  for (Integer i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields(i);
    SCOPED_TRACE(StringToUtf8(f->FieldName()));
    EXPECT_EQ(f->FieldName(), expected[i].name);
    EXPECT_EQ(f->DeclaredType(), expected[i].declared);
    EXPECT_EQ(f->DataType(), expected[i].type);
    EXPECT_EQ(f->ValueKind(), expected[i].kind);
    EXPECT_EQ(f->Index(), i);
  }
  // The size is the 40 written in VARCHAR(40). The stored text 'five' has only four characters.
  EXPECT_EQ(ds->FieldByName(u"s")->Size(), 40);
  EXPECT_EQ(ds->FieldByName(u"b")->DisplayText(), u"(BLOB)");
  // Values as variants: by the cell's kind, refined by date and Boolean fields.
  EXPECT_EQ(VarType(ds->FieldByName(u"i")->AsVariant()), varInt64);
  EXPECT_EQ(VarType(ds->FieldByName(u"r")->AsVariant()), varDouble);
  EXPECT_EQ(VarType(ds->FieldByName(u"s")->AsVariant()), varUString);
  EXPECT_EQ(VarType(ds->FieldByName(u"d")->AsVariant()), varDate);
  EXPECT_EQ(ds->FieldByName(u"d")->AsVariant().AsDate(), EncodeDate(2020, 1, 2));
  EXPECT_EQ(VarType(ds->FieldByName(u"f")->AsVariant()), varBoolean);
  // BLOB bytes come as varString, the byte string, where the text column above gives varUString.
  EXPECT_EQ(VarType(ds->FieldByName(u"b")->AsVariant()), varString);
  EXPECT_TRUE(VarIsNull(ds->FieldByName(u"n")->AsVariant()));
  std::vector<TFieldDef> defs = ds->FieldDefs();
  ASSERT_EQ(defs.size(), 9u);
  EXPECT_EQ(defs[1].Size, 40);
  EXPECT_EQ(ds->FindFieldDef(u"R"), 2);
}

// Texts that repeat down a column share one stored copy; every text still reads back as it
// was, also texts of equal length and ends that differ only inside, long texts, empty texts,
// texts beside BLOBs of the same bytes, and texts of different columns.
TEST_F(Data, RepeatedTextsShareTheirCopyAndReadBackExactly) {
  auto c = Connect(FPath);
  c->ExecuteDirect(u"CREATE TABLE t (a TEXT, b TEXT, c BLOB)");
  // A fixed seed gives the same rows on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::string> many, few;
  // The digit and the number of x's vary separately, so i = 8 gives "head-8x-tail" and i = 16
  // gives "head-6xx-tail". The pattern starts again after 70 steps, which puts repeats in the list
  // as well.
  for (int i = 0; i < 300; ++i) many.push_back("head-" + std::to_string(i % 10) + std::string(i % 7, 'x') + "-tail");
  many.push_back("aaaaaaaa1bbbbbbbb");  // same length, first and last eight bytes as the next
  many.push_back("aaaaaaaa2bbbbbbbb");
  // One long text is the whole beginning of the next, so a comparison that stops at the shorter
  // length would take them for the same.
  many.push_back(std::string(65, 'L'));
  many.push_back(std::string(65, 'L') + "M");
  many.push_back("");
  for (const char* name : {"Alfreds", "Berglunds", "Centro", "Ernst", "Folk och fa", "Hanari", "Lonesome", "Wolski"})
    few.push_back(name);
  std::vector<std::array<std::string, 2>> want;
  {
    // One transaction around the 3,000 inserts spares SQLite a commit for each row.
    TSQLTransaction t(c.get());
    TParams params;
    TParam* a = params.CreateParam(ftString, u"a");
    TParam* b = params.CreateParam(ftString, u"b");
    TParam* blob = params.CreateParam(ftBlob, u"c");
    for (int r = 0; r < 3000; ++r) {
      std::array<std::string, 2> row{many[rng() % many.size()], few[rng() % few.size()]};
      a->SetAsString(Utf8ToString(row[0]));
      b->SetAsString(Utf8ToString(row[1]));
      // The BLOB gets the same bytes as the text in column a, so sharing that ignored the column
      // or the kind of value would be put to the test here.
      blob->SetAsBlob(TBytes(row[0].begin(), row[0].end()));
      c->Execute(u"INSERT INTO t VALUES (:a, :b, :c)", &params);
      want.push_back(row);
    }
    t.Commit();
  }
  // Row ids grow in insertion order, so row r of the result belongs to want[r].
  auto ds = c->Query(u"SELECT a, b, c FROM t ORDER BY rowid");
  size_t r = 0;
  // A set of const char* compares addresses and not characters, so its size counts the stored
  // copies of the texts and not the different texts.
  std::set<const char*> copiesOfFew;
  for (ds->First(); !ds->Eof(); ds->Next(), ++r) {
    // Guards the access to want[r] should the query return too many rows. The check after the loop
    // catches too few.
    ASSERT_LT(r, want.size());
    for (int k = 0; k < 2; ++k) ASSERT_EQ(ds->Fields(k)->RawBytes(), want[r][k]) << "row " << r << " column " << k;
    EXPECT_EQ(ds->Fields(2)->RawBytes(), want[r][0]);
    copiesOfFew.insert(ds->Fields(1)->RawBytes().data());
  }
  EXPECT_EQ(r, want.size());
  // The eight texts of column b were stored about once each, not 3,000 times.
  EXPECT_LE(copiesOfFew.size(), 16u);
}

TEST_F(Data, DateColumnTextsReadAsDatesOnlyInTheIsoForms) {
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (k INTEGER, d DATETIME)");
  // Value counts only where IsDate is true. For the other cases the variant must be the stored
  // text, unchanged.
  struct Case {
    const char16_t* Text;
    bool IsDate;
    TDateTime Value;
  };
  // Covers missing leading zeros, outer spaces, a fraction of a second, a T separator with a
  // closing Z, and a time alone, which is just the fraction of a day. The refused texts are a day
  // that does not exist and characters that do not belong to the form.
  const Case cases[] = {
      {u"2020-01-02", true, EncodeDate(2020, 1, 2)},
      {u" 2020-1-2 ", true, EncodeDate(2020, 1, 2)},
      {u"2020-01-02 03:04:05.250", true, EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 250)},
      {u"2020-01-02T03:04Z", true, EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 0, 0)},
      {u"12:30", true, EncodeTime(12, 30, 0, 0)},
      {u"2020-02-30", false, 0},
      {u"2020-01-02x", false, 0},
      {u"\uFF12\uFF10\uFF12\uFF10-01-02", false, 0},  // full-width digits are no digits
      {u"2020-01-02 \u00E9", false, 0},
  };
  // k holds the index of the case, so ORDER BY k lets the dataset and the array be walked in step.
  for (size_t i = 0; i < std::size(cases); ++i) {
    TParams params;
    params.CreateParam(ftInteger, u"k", ptInput)->SetAsInteger(static_cast<Integer>(i));
    params.CreateParam(ftWideString, u"d", ptInput)->SetAsString(cases[i].Text);
    db->Execute(u"INSERT INTO t VALUES (:k, :d)", &params);
  }
  auto ds = db->Query(u"SELECT d FROM t ORDER BY k");
  // A fresh query result already stands on its first record, so First is not needed before the
  // loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Text)));
    const Variant v = ds->FieldByName(u"d")->AsVariant();
    if (c.IsDate) {
      ASSERT_EQ(VarType(v), varDate);
      EXPECT_DOUBLE_EQ(v.AsDate(), c.Value);
    } else {
      ASSERT_EQ(VarType(v), varUString);
      EXPECT_EQ(v.AsString(), String(c.Text));
    }
    ds->Next();
  }
}

// Every day of years around the calendar's edges (leap rules of 4, 100 and 400, the first
// and the last year) read from a date column: the value EncodeDate gives, and each day that
// does not exist (the 29th of February of a common year, the 31st of a short month, month 13,
// year 0) stays text.
TEST_F(Data, DateColumnDaysMatchEncodeDate) {
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (k INTEGER, d DATETIME)");
  std::vector<String> texts;
  for (int y : {0, 1, 4, 100, 1600, 1899, 1900, 2000, 2023, 2024, 2100, 9999})
    for (int m = 0; m <= 13; ++m)
      for (int d = 0; d <= 32; ++d) {
        // Ten characters and the closing zero fit in the 16 bytes. The widths are fixed, which the
        // substr positions further down rely on.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        texts.push_back(Utf8ToString(buf));
      }
  // The loops yield 12 * 14 * 33 = 5,544 texts, and a single transaction keeps their inserts from
  // being committed one by one.
  db->ExecuteDirect(u"BEGIN");
  for (size_t i = 0; i < texts.size(); ++i)
    db->ExecuteDirect(u"INSERT INTO t VALUES (" + IntToStr(static_cast<Integer>(i)) + u", '" + texts[i] + u"')");
  db->ExecuteDirect(u"COMMIT");
  auto ds = db->Query(u"SELECT d FROM t ORDER BY k");
  int dates = 0;
  for (const String& text : texts) {
    SCOPED_TRACE(StringToUtf8(text));
    const Variant v = ds->FieldByName(u"d")->AsVariant();
    TDateTime expected;
    // TryEncodeDate decides whether the day exists, and the cell must agree with it. expected is
    // read only in the branch where the call succeeded.
    if (TryEncodeDate(static_cast<Word>(StrToInt(text.substr(0, 4))), static_cast<Word>(StrToInt(text.substr(5, 2))),
                      static_cast<Word>(StrToInt(text.substr(8, 2))), expected)) {
      ++dates;
      ASSERT_EQ(VarType(v), varDate);
      EXPECT_EQ(v.AsDate(), expected);
    } else {
      ASSERT_EQ(VarType(v), varUString);
      EXPECT_EQ(v.AsString(), text);
    }
    ds->Next();
  }
  // Without this count the test would also pass if both sides refused all the texts. The sum is
  // 4,019 days.
  EXPECT_EQ(dates, 11 * 365 + 4);  // eleven years from 1 on, four of them (4, 1600, 2000, 2024) leap years
}

TEST_F(Data, ConversionsFollowTheStoredValue) {
  auto db = Connect(FPath);
  // These columns come from expressions and have no declared type, so the conversions can go only
  // by the value in the cell.
  auto ds = db->Query(
      u"SELECT 42 AS i, 2.5 AS f, '17' AS s, ' 3.25 ' AS sf, 'abc' AS t, NULL AS n, 'yes' AS y, "
      u"'2014-04-17T09:30' AS iso, '12:05:30.250' AS tm, 1e300 AS big, 5000000000 AS wide, 3.5 AS half");
  ASSERT_EQ(ds->RecordCount(), 1);
  auto F = [&](const char16_t* n) { return ds->FieldByName(n); };
  EXPECT_EQ(F(u"i")->AsString(), u"42");
  EXPECT_EQ(F(u"f")->AsString(), u"2.5");
  EXPECT_EQ(F(u"f")->AsInteger(), 2);      // rounds half to even
  EXPECT_EQ(F(u"half")->AsInteger(), 4);
  EXPECT_EQ(F(u"s")->AsInteger(), 17);
  EXPECT_DOUBLE_EQ(F(u"sf")->AsFloat(), 3.25);
  // A nonzero number and 'yes' are true. 'abc' is false as a Boolean without an error, although
  // the same text raises one as a number or a date.
  EXPECT_TRUE(F(u"i")->AsBoolean());
  EXPECT_TRUE(F(u"y")->AsBoolean());
  EXPECT_FALSE(F(u"t")->AsBoolean());
  // A NULL converts to the empty value of the type asked for and raises nothing, so code that must
  // tell NULL from 0 or an empty text has to ask IsNull.
  EXPECT_EQ(F(u"n")->AsString(), u"");
  EXPECT_EQ(F(u"n")->AsInteger(), 0);
  EXPECT_FALSE(F(u"n")->AsBoolean());
  EXPECT_EQ(F(u"iso")->AsDateTime(), EncodeDate(2014, 4, 17) + EncodeTime(9, 30, 0, 0));
  EXPECT_EQ(F(u"tm")->AsDateTime(), EncodeTime(12, 5, 30, 250));
  EXPECT_EQ(F(u"wide")->AsInt64(), 5000000000LL);
  // 5000000000 is above 2147483647, the largest 32-bit value. It is refused and not cut down to
  // its low bits, and 1e300 is refused by AsInt64 in the same way.
  EXPECT_THROW(F(u"wide")->AsInteger(), EConvertError);
  EXPECT_THROW(F(u"t")->AsInteger(), EConvertError);
  EXPECT_THROW(F(u"t")->AsFloat(), EConvertError);
  EXPECT_THROW(F(u"t")->AsDateTime(), EConvertError);
  EXPECT_THROW(F(u"big")->AsInt64(), EConvertError);
  // Floats are shown with the user's decimal separator.
  FormatSettings.DecimalSeparator = u',';
  // The same cell gives a new text at once, so the separator is looked up when the value is read.
  // The text ' 3.25 ' still converts with its point while the comma is set.
  EXPECT_EQ(F(u"f")->AsString(), u"2,5");
  EXPECT_DOUBLE_EQ(F(u"sf")->AsFloat(), 3.25);
}

// Float cells are shown as FloatToStr shows the value, whichever way the text is made:
// amounts with a few places, long fractions, integers, the limits of 15 digits and of the
// double range, under either decimal separator.
TEST_F(Data, FloatCellTextsAreFloatToStrTexts) {
  std::vector<double> values = {0.1, 0.2 + 0.1, 2.5, -3.75, 24999.75, 1e15, 1e15 - 1, 999999999999999.9,
                                123456789012345.0, 12345678901234.5, 1234567.1234567, 0.12345678, 1e-7, 1.5e-4,
                                123e20, 1e22, 1e23, 5e-324, 2.2250738585072014e-308,
                                std::numeric_limits<double>::max(), 1.0 / 3, 2.0 / 3, 100.0, 1e7, 0.001};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 2000; ++i) {
    // Decimals of one to 17 digits with up to 9 places, and doubles of any bits.
    const uint64_t digits = rng() % 100000000000000000ULL;
    const int places = static_cast<int>(rng() % 10);
    // The remainder by a random power of two spreads the size of the number, and the division then
    // places the point. With a shift of 10 and two places the values run from 0 to 10.23, and odd
    // i makes them negative.
    values.push_back((i % 2 ? -1.0 : 1.0) * static_cast<double>(digits % (1ULL << (rng() % 57))) / std::pow(10.0, places));
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Infinities and NaNs are left out because they are no ordinary numbers to store: SQLite turns
    // a NaN into NULL.
    if (std::isfinite(d)) values.push_back(d);
  }
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (k INTEGER, f REAL)");
  db->ExecuteDirect(u"BEGIN");
  for (size_t i = 0; i < values.size(); ++i) {
    TParams params;
    params.CreateParam(ftLargeint, u"k")->SetAsInt64(static_cast<Int64>(i));
    // Binding the double hands it over as it is. A decimal literal in the statement would bring in
    // a second conversion from text.
    params.CreateParam(ftFloat, u"f")->SetAsFloat(values[i]);
    db->Execute(u"INSERT INTO t VALUES (:k, :f)", &params);
  }
  db->ExecuteDirect(u"COMMIT");
  auto ds = db->Query(u"SELECT f FROM t ORDER BY k");
  TField* f = ds->Fields(0);
  for (const Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    ds->First();
    for (const double v : values) {
      // Both sides use the separator set above, so a difference can come only from how the cell
      // makes its text.
      ASSERT_EQ(StringToUtf8(f->AsString()), StringToUtf8(FloatToStr(v))) << "separator " << char(sep);
      ds->Next();
    }
  }
}

TEST_F(Data, NavigationAndBookmarks) {
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (v INTEGER)");
  for (int i = 1; i <= 4; ++i) db->ExecuteDirect(u"INSERT INTO t VALUES (" + IntToStr(i) + u")");
  auto ds = db->Query(u"SELECT v FROM t ORDER BY v");
  // One field object serves the whole test, since it gives the value of whichever record is
  // current.
  TField* v = ds->Fields(0);
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Next();
  ds->Next();
  EXPECT_EQ(v->AsInteger(), 3);
  TBookmark third = ds->GetBookmark();
  ds->Last();
  // Last reports Eof at once, while the last record stays current and readable. Prior below leaves
  // that state again.
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(v->AsInteger(), 4);
  ds->Next();  // stays on the last record
  EXPECT_EQ(ds->RecNo(), 4);
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(v->AsInteger(), 3);
  ds->First();
  ds->Prior();
  // Prior on the first record does not move and leaves Bof true.
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(v->AsInteger(), 1);
  EXPECT_EQ(ds->CompareBookmarks(ds->GetBookmark(), third), -1);
  EXPECT_EQ(ds->CompareBookmarks(third, third), 0);
  ds->GotoBookmark(third);
  EXPECT_EQ(v->AsInteger(), 3);
  // From record 3 of 4 there is just one step left, and MoveBy returns the steps really taken, not
  // the 5 asked for.
  EXPECT_EQ(ds->MoveBy(5), 1);
  EXPECT_TRUE(ds->Eof());
  ds->SetRecNo(2);
  EXPECT_EQ(v->AsInteger(), 2);
  EXPECT_THROW(ds->SetRecNo(5), EDatabaseError);

  // Bookmarks of another dataset or of no record are refused.
  auto other = db->Query(u"SELECT v FROM t");
  // The other dataset holds the same rows, so the bookmark is refused for where it comes from and
  // not for its position.
  EXPECT_FALSE(ds->BookmarkValid(other->GetBookmark()));
  EXPECT_EQ(Message([&] { ds->GotoBookmark(other->GetBookmark()); }), u"Record not found");
  EXPECT_EQ(Message([&] { ds->GotoBookmark(TBookmark()); }), u"Record not found");

  // Closing keeps the rows; opening again starts at the first record.
  int opened = 0, closing = 0;
  // The dataset is already open when the handlers are set, so opened counts only the Open below.
  ds->AfterOpen = [&](TDataSet*) { ++opened; };
  ds->BeforeClose = [&](TDataSet*) { ++closing; };
  ds->Close();
  EXPECT_EQ(closing, 1);
  // The field object outlives Close, but reading it while the dataset is closed raises an error.
  EXPECT_EQ(Message([&] { v->AsInteger(); }), u"Cannot perform this operation on a closed dataset");
  EXPECT_THROW(ds->Next(), EDatabaseError);
  ds->Open();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(v->AsInteger(), 1);
  EXPECT_EQ(ds->RecordCount(), 4);

  // An empty result is at both ends at once.
  auto empty = db->Query(u"SELECT v FROM t WHERE v > 10");
  EXPECT_TRUE(empty->Bof());
  EXPECT_TRUE(empty->Eof());
  EXPECT_EQ(empty->RecordCount(), 0);
  // Record numbers start at 1, so 0 means that there is no current record. The fields still exist
  // and read as NULL.
  EXPECT_EQ(empty->RecNo(), 0);
  EXPECT_TRUE(empty->Fields(0)->IsNull());
  EXPECT_TRUE(empty->GetBookmark().empty());
  empty->Last();
  EXPECT_TRUE(empty->Bof() && empty->Eof());
  // A statement without columns gives a dataset without fields.
  auto none = db->Query(u"UPDATE t SET v = v");
  EXPECT_EQ(none->FieldCount(), 0);
  EXPECT_TRUE(none->Eof());
}

TEST_F(Data, ErrorsCarrySQLiteMessages) {
  auto db = Connect(FPath);
  db->ExecuteDirect(kSchema);
  struct Case {
    std::function<void()> run;
    const char16_t* message;
  };
  // An empty list, so :name has no entry at all and the statement fails. A parameter that is
  // listed but was never set is bound as NULL instead.
  TParams missing;
  const Case cases[] = {
      {[&] { db->ExecuteDirect(u"SELEC 1"); }, u"near \"SELEC\": syntax error"},
      {[&] { db->Query(u"SELECT * FROM nowhere"); }, u"no such table: nowhere"},
      {[&] { db->ExecuteDirect(u"INSERT INTO [person] ([name],id_city) VALUES (\"x\",99)"); },
       u"FOREIGN KEY constraint failed"},
      {[&] { db->ExecuteDirect(u"INSERT INTO [city] (id) VALUES (1)"); }, u"NOT NULL constraint failed: city.name"},
      {[&] { db->Execute(u"INSERT INTO [city] ([name]) VALUES (:name)", &missing); },
       u"No value for parameter ':name'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.run), c.message);
  try {
    db->ExecuteDirect(u"INSERT INTO [person] ([name],id_city) VALUES (\"x\",99)");
  } catch (const ESQLiteError& e) {
    // The code is SQLite's extended one, which tells a foreign key failure from other constraint
    // failures. Its low byte is the plain SQLITE_CONSTRAINT.
    EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
  }
  // Nothing half-done stays behind, and the connection still works.
  auto ds = db->Query(u"SELECT count(*) FROM person");
  EXPECT_EQ(ds->Fields(0)->AsInteger(), 0);

  // The statements before a failing one in a text stay executed (no implicit transaction).
  EXPECT_THROW(db->ExecuteDirect(u"INSERT INTO city (name) VALUES ('a'); INSERT INTO nowhere VALUES (1);"),
               EDatabaseError);
  // The inserts before this all failed, so 'a' is the only city and has id 1, which the cascade
  // check below uses.
  EXPECT_EQ(db->Query(u"SELECT count(*) FROM city")->Fields(0)->AsInteger(), 1);

  // Deleting a referenced row cascades, since foreign keys are on.
  db->ExecuteDirect(u"INSERT INTO person (name, id_city) VALUES ('p', 1)");
  db->ExecuteDirect(u"DELETE FROM [city] WHERE id=1");
  EXPECT_EQ(db->Query(u"SELECT count(*) FROM person")->Fields(0)->AsInteger(), 0);
}

// An error carries the statement of the text that failed; Prepare compiles every statement of a
// text and runs none.
TEST_F(Data, ErrorsNameTheirStatementAndPrepareRunsNothing) {
  auto db = Connect(FPath);
  db->ExecuteDirect(kSchema);
  // Returns the statement text carried by the error, so that the checks can tell which part of a
  // longer text failed.
  auto failed = [&](const std::function<void()>& Run) {
    try {
      Run();
    } catch (const ESQLiteError& e) {
      return StringToUtf8(e.Statement());
    }
    return std::string("<no error>");
  };
  const char16_t* two = u"INSERT INTO city (name) VALUES ('a');\n  INSERT INTO [city] (id) VALUES (7) ;";
  // The line break and spaces before the second statement are dropped, while its semicolon and the
  // space before it stay.
  EXPECT_EQ(failed([&] { db->ExecuteDirect(two); }), "INSERT INTO [city] (id) VALUES (7) ;");
  EXPECT_EQ(failed([&] { db->Query(u"SELECT * FROM nowhere WHERE 1"); }), "SELECT * FROM nowhere WHERE 1");
  // A cached statement that fails the second time names its text as well.
  db->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (100, 'x')");
  // The first run of this text worked, so it is the second that meets the primary key 100 already
  // in use.
  EXPECT_EQ(failed([&] { db->ExecuteDirect(u"INSERT INTO city (id, name) VALUES (100, 'x')"); }),
            "INSERT INTO city (id, name) VALUES (100, 'x')");

  const Integer cities = db->Query(u"SELECT count(*) FROM city")->Fields(0)->AsInteger();
  db->Prepare(u"INSERT INTO city (name) VALUES ('b'); DELETE FROM city; -- nothing runs");
  EXPECT_EQ(db->Query(u"SELECT count(*) FROM city")->Fields(0)->AsInteger(), cities);
  // The DELETE compiles, so the error names the second statement. The count that follows shows
  // that the DELETE was not run on the way.
  EXPECT_EQ(failed([&] { db->Prepare(u"DELETE FROM city; SELECT nope FROM city"); }), "SELECT nope FROM city");
  EXPECT_EQ(Message([&] { db->Prepare(u"SELECT * FROM nowhere"); }), u"no such table: nowhere");
  EXPECT_EQ(db->Query(u"SELECT count(*) FROM city")->Fields(0)->AsInteger(), cities);
}

TEST_F(Data, StatementTextWithNulIsRefusedBeforeAnythingRuns) {
  // SQLite stops reading at a NUL; the text used to make the statement loop spin for ever.
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (v TEXT)");
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length. Built from a plain pointer, the strings would end before
  // the NUL and the test would check nothing. The third text begins with a valid INSERT, which
  // must not run either.
  const String texts[] = {
      String(u"SELECT 1\0"sv),
      String(u"\0"sv),
      String(u"INSERT INTO t VALUES ('a'); INSERT INTO t VALUES ('b\0c')"sv),
      String(u"CREATE TABLE x (_a TEXT)\0x"sv),
  };
  for (const String& sql : texts) {
    // Tries the same text through ExecuteDirect, Execute and Query, so none of the three may start
    // it.
    for (int kind = 0; kind < 3; ++kind) {
      try {
        if (kind == 0) db->ExecuteDirect(sql);
        else if (kind == 1) db->Execute(sql, nullptr);
        else db->Query(sql);
        ADD_FAILURE() << "no error for kind " << kind;
      } catch (const ESQLiteError& e) {
        EXPECT_EQ(e.Message(), u"The statement text contains a NUL character (U+0000)");
      }
    }
  }
  // Nothing of a refused text ran, and the connection still works.
  EXPECT_EQ(db->Query(u"SELECT count(*) FROM t")->Fields(0)->AsInteger(), 0);
  EXPECT_EQ(db->ExecuteDirect(u"INSERT INTO t VALUES ('ok')"), 1);
}

TEST_F(Data, OpeningHonoursFailIfMissingAndReportsBadFiles) {
  const std::string missing = (FDir / "missing.db").string();
  auto db = Connect(missing, u"True");
  // Connect opened nothing yet, so the error comes from the first statement. It has to carry both
  // SQLite's reason and the path of the file.
  String msg = Message([&] { db->ExecuteDirect(u"PRAGMA foreign_keys=ON;"); });
  EXPECT_NE(msg.find(u"unable to open database file"), String::npos) << StringToUtf8(msg);
  EXPECT_NE(msg.find(Utf8ToString(missing)), String::npos);
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(fs::exists(missing));

  // Without the parameter a missing file is created.
  auto created = std::make_unique<TSQLConnection>(nullptr);
  created->Params()->Add(u"Database=" + Utf8ToString(missing));
  created->Open();
  EXPECT_TRUE(fs::exists(missing));

  const std::string junk = (FDir / "junk.db").string();
  {
    // The stream lives in its own block, so the file is closed before SQLite opens it.
    TFileStream f(Utf8ToString(junk), fmCreate);
    std::string bytes(4096, 'x');
    f.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  }
  // SQLite does not read a file's contents when it opens the handle. The error from Open therefore
  // means that Open also reads the file, and a bad one is not left to be found by a later query.
  EXPECT_NE(Message([&] { Connect(junk)->Open(); }).find(u"file is not a database"), String::npos);

  auto noName = std::make_unique<TSQLConnection>(nullptr);
  EXPECT_THROW(noName->Open(), EDatabaseError);
}

// "ReadOnly": an existing file is read and never written; a missing one is not created.
TEST_F(Data, ReadOnlyReadsAndNeverWrites) {
  // The writing connection is a temporary that ends with this statement, so the read-only one
  // starts on a closed file.
  Connect(FPath)->ExecuteDirect(u"CREATE TABLE t (a); INSERT INTO t VALUES (1)");
  auto db = Connect(FPath);
  db->Params()->SetValues(u"ReadOnly", u"True");
  EXPECT_EQ(Rows(db->Query(u"SELECT a FROM t").get()), std::vector<String>{u"1"});
  EXPECT_NE(Message([&] { db->ExecuteDirect(u"INSERT INTO t VALUES (2)"); }).find(u"readonly"), String::npos);
  const std::string missing = (FDir / "missing.db").string();
  // Connect sets FailIfMissing to False, which would allow creating the file. ReadOnly takes
  // precedence over it.
  auto none = Connect(missing);
  none->Params()->SetValues(u"ReadOnly", u"True");
  EXPECT_NE(Message([&] { none->Open(); }), u"");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Data, ParametersBindByNameAndKind) {
  auto db = Connect(FPath);
  // Columns without a type convert nothing, so typeof below shows the kind each value was bound
  // as.
  db->ExecuteDirect(u"CREATE TABLE t (a, b, c, d, e)");
  TParams p;
  p.CreateParam(ftInteger, u"A")->SetAsInteger(-7);
  p.CreateParam(ftFloat, u"b")->SetAsFloat(0.5);
  p.CreateParam(ftWideString, u"c")->SetAsString(u"\u00E9t\u00E9 \"q\" ''");
  // An empty BLOB must stay a BLOB of length 0 and not turn into NULL, which the columns typeof(d)
  // and length(d) check.
  p.CreateParam(ftBlob, u"d")->SetAsBlob(TBytes());
  p.CreateParam(ftWideString, u"e");  // never set: NULL
  // Statement text reused: the second run takes the compiled statement from the cache.
  for (int run = 0; run < 2; ++run)
    db->Execute(u"INSERT INTO t VALUES (:a, @B, $c, :d, :e)", &p);
  // The same parameter changes from integer to text, so the reused statement has to take the new
  // kind.
  p.ParamByName(u"a")->SetAsVariant(Variant(u"text"));
  db->Execute(u"INSERT INTO t VALUES (:a, @B, $c, :d, :e)", &p);
  auto ds = db->Query(u"SELECT a, typeof(a), b, c, typeof(d), length(d), typeof(e) FROM t");
  EXPECT_EQ(Rows(ds.get()), (std::vector<String>{u"-7|integer|0.5|\u00E9t\u00E9 \"q\" ''|blob|0|null",
                                                 u"-7|integer|0.5|\u00E9t\u00E9 \"q\" ''|blob|0|null",
                                                 u"text|text|0.5|\u00E9t\u00E9 \"q\" ''|blob|0|null"}));
  // Positional parameters take the list in order.
  TParams pos;
  pos.CreateParam(ftInteger, u"x")->SetAsInteger(1);
  pos.CreateParam(ftInteger, u"y")->SetAsInteger(2);
  // The plain ? takes the first entry and ?2 the second, whatever their names, which gives 1 + 2 =
  // 3.
  EXPECT_EQ(db->Query(u"SELECT ? + ?2", &pos)->Fields(0)->AsInteger(), 3);
  EXPECT_EQ(Message([&] { p.ParamByName(u"zz"); }), u"Parameter 'zz' not found");

  // A picture written to a memory stream: the whole stream is taken, wherever its position.
  TMemoryStream picture;
  // After the write the stream stands at its end, so loading from the current position would give
  // no bytes.
  picture.WriteBuffer("GIF89a", 6);
  TParams blob;
  blob.CreateParam(ftBlob, u"img", ptInput)->LoadFromStream(&picture, ftBlob);
  db->ExecuteDirect(u"CREATE TABLE pics (img BLOB)");
  db->Execute(u"INSERT INTO pics (img) VALUES (:img)", &blob);
  auto pics = db->Query(u"SELECT img FROM pics");
  TMemoryStream out;
  pics->Fields(0)->SaveToStream(&out);
  EXPECT_EQ(out.Bytes(), "GIF89a");
  EXPECT_THROW(blob.Items(0)->LoadFromFile(Utf8ToString((FDir / "nofile.bin").string())), EFOpenError);
}

TEST_F(Data, LibraryVersionAndLargeResults) {
  EXPECT_EQ(TSQLConnection::LibraryVersion(), Utf8ToString(sqlite3_libversion()));
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB)");
  db->ExecuteDirect(u"BEGIN");
  TParams p;
  TParam* s = p.CreateParam(ftWideString, u"s");
  TParam* b = p.CreateParam(ftBlob, u"b");
  for (int i = 0; i < 3000; ++i) {
    s->SetAsString(u"row " + IntToStr(i));
    // The sizes are 70,000 bytes for row 0 and i % 7 for the rest, so one large BLOB sits among
    // small and empty ones.
    b->SetAsBlob(TBytes(static_cast<size_t>(i % 50000 == 0 ? 70000 : i % 7), static_cast<Byte>(i)));
    db->Execute(u"INSERT INTO t (s, b) VALUES (:s, :b)", &p);
  }
  db->ExecuteDirect(u"COMMIT");
  auto ds = db->Query(u"SELECT id, s, b FROM t ORDER BY id");
  ASSERT_EQ(ds->RecordCount(), 3000);
  int i = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
    ASSERT_EQ(ds->Fields(1)->AsString(), u"row " + IntToStr(i));
    ASSERT_EQ(ds->Fields(2)->BlobSize(), i == 0 ? 70000 : i % 7);
  }
  EXPECT_EQ(i, 3000);
}

TEST_F(Data, ReusedStatementsFollowSchemaChangesAndReconnects) {
  auto db = Connect(FPath);
  db->ExecuteDirect(u"CREATE TABLE t (a INTEGER)");
  db->ExecuteDirect(u"INSERT INTO t VALUES (1)");
  const String select = u"SELECT * FROM t";
  EXPECT_EQ(db->Query(select)->FieldCount(), 1);
  db->ExecuteDirect(u"ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'x'");
  auto ds = db->Query(select);
  // The text of the SELECT is unchanged, but its * now covers two columns. The column count of the
  // earlier compiled statement would still be 1.
  ASSERT_EQ(ds->FieldCount(), 2);
  EXPECT_EQ(ds->FieldByName(u"b")->AsString(), u"x");
  // More distinct texts than the cache keeps, then the first again.
  for (int i = 0; i < 40; ++i) db->Query(u"SELECT a + " + IntToStr(i) + u" FROM t");
  EXPECT_EQ(db->Query(select)->RecordCount(), 1);
  // A query run from inside a running statement's data (nested use of the same text).
  auto outer = db->Query(select);
  // The inner query uses the same text while the outer result is being walked. Neither may disturb
  // the other's position or rows.
  for (outer->First(); !outer->Eof(); outer->Next()) EXPECT_EQ(db->Query(select)->RecordCount(), 1);
  db->Close();
  EXPECT_FALSE(db->Connected());
  // Compiled statements belong to the handle they were made with, so after Close the cached one
  // cannot serve and the text must be compiled again on the new handle.
  EXPECT_EQ(db->Query(select)->RecordCount(), 1);  // reopens on use
  EXPECT_TRUE(db->Connected());
}

TEST_F(Data, DataSourceForgetsAFreedDataSet) {
  auto db = Connect(FPath);
  auto ds = db->Query(u"SELECT 1");
  TDataSource src(nullptr);
  src.SetDataSet(ds.get());
  EXPECT_EQ(src.DataSet(), ds.get());
  // The dataset goes first while the data source lives on. The source must drop its pointer, or it
  // would point at freed memory.
  ds.reset();
  EXPECT_EQ(src.DataSet(), nullptr);
}

}  // namespace
