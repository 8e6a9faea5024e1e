// The schema catalogue: CREATE TABLE statements, the schema lists and the look-ups over them.
#include <gtest/gtest.h>

#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "platform/data/SqlExpr.h"
#include "tests/app/TestFolder.h"

namespace {

// Small ini texts go through the schema code, and the results are compared with exact text: first
// the CREATE TABLE statements and the errors for text that cannot go into SQL, then the schema
// lists with the look-ups over them, and last the counters read from a table. Some statements are
// also run in an in-memory SQLite database, so that the engine and not only the text is checked.
// LoadSchema fills lists that are global, as is the application folder, so the tests that load
// them end with FreeSchemaLists, and those that set the folder set it back to an empty string.
std::string Sql(const TStringList& l, Integer i) { return StringToUtf8(l[i]); }

// Expected is the whole statement, including the blank after the closing semicolon, because the
// comparison is for equality.
struct TCreateCase {
  const char* Ini;
  const char* Expected;
};

// The first character of a key decides the column: "-" gives NOT NULL, "_" allows NULL, "^" gives
// INTEGER NOT NULL with a foreign key, ">" and "+" give an INTEGER without one (nullable and NOT
// NULL), and "*" gives a plain INTEGER. "%" and "#" keys and isdictionary give no column. A
// companion [x_filename] takes over the NOT NULL of its field, as [doc_filename] does for
// "-doc=FILE".
TEST(CreateTablesSQL, OneStatementPerSection) {
  const TCreateCase cases[] = {
      // The worked example: NOT NULL text, date as text, a picture with its companion, a
      // foreign key after all columns and a calculated field without a column.
      {"[person]\n-name=TEXT\n_born=DATE\n_photo=IMAGE\n^id_city=city\n%age=1+1\n",
       "CREATE TABLE [person] (id INTEGER PRIMARY KEY ASC, [name] TEXT NOT NULL, [born] TEXT, "
       "[photo] BLOB, [photo_filename] TEXT, [id_city] INTEGER NOT NULL, "
       "FOREIGN KEY([id_city]) REFERENCES [city](id) ON DELETE CASCADE); "},
      {"[t]\n", "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC); "},
      {"[t]\n-doc=FILE\n",
       "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [doc] BLOB NOT NULL, [doc_filename] TEXT NOT NULL); "},
      // Type words match in any case: "date" is a DATE; a word the run-time does not know
      // stays the column type as written.
      {"[t]\n_raw=BLOB\n_b=BOOLEAN\n_t=TIME\n_dt=DATETIME\n_d=date\n_r=REAL\n_img=image\n_v=VARCHAR(9)\n",
       "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [raw] BLOB, [raw_filename] TEXT, [b] INTEGER, "
       "[t] TEXT, [dt] TEXT, [d] TEXT, [r] REAL, [img] BLOB, [img_filename] TEXT, [v] VARCHAR(9)); "},
      {"[t]\nisdictionary=1\n>id_a=a\n+id_b=b\n*record_count=100\n#odd=x\n",
       "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [id_a] INTEGER, [id_b] INTEGER NOT NULL, "
       "[record_count] INTEGER); "},
      {"[t]\n^id_b=b\n_x=TEXT\n^id_a=a\n",
       "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [id_b] INTEGER NOT NULL, [x] TEXT, "
       "[id_a] INTEGER NOT NULL, FOREIGN KEY([id_b]) REFERENCES [b](id) ON DELETE CASCADE, "
       "FOREIGN KEY([id_a]) REFERENCES [a](id) ON DELETE CASCADE); "},
      {"[t]\n^id_x=\n", "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [id_x] INTEGER NOT NULL, "
                        "FOREIGN KEY([id_x]) REFERENCES [](id) ON DELETE CASCADE); "},
  };
  for (const auto& c : cases) {
    TTestFolder dir;
    dir.Write("tables.ini", c.Ini);
    auto list = CreateTablesSQL(dir.File("tables.ini"));
    // ASSERT and not EXPECT, because the next line reads entry 0 and an empty list has none. A
    // failure here leaves the test, so later cases do not run.
    ASSERT_EQ(list->Count(), 1) << c.Ini;
    EXPECT_EQ(Sql(*list, 0), c.Expected) << c.Ini;
  }
}

TEST(CreateTablesSQL, SectionsInFileOrderAndMissingFile) {
  TTestFolder dir;
  // The sections are out of alphabetical order on purpose: b, a, c would come back as a, b, c if
  // the list were sorted.
  dir.Write("tables.ini", "[b]\n_x=TEXT\n[a]\n[c]\n");
  auto list = CreateTablesSQL(dir.File("tables.ini"));
  ASSERT_EQ(list->Count(), 3);
  // Sixteen characters are just "CREATE TABLE " (13) plus "[b]" (3), so the columns play no part
  // in this check.
  EXPECT_EQ(Sql(*list, 0).substr(0, 16), "CREATE TABLE [b]");
  EXPECT_EQ(Sql(*list, 1).substr(0, 16), "CREATE TABLE [a]");
  EXPECT_EQ(Sql(*list, 2).substr(0, 16), "CREATE TABLE [c]");
  // A missing file counts as a schema without tables: the list is empty and nothing is thrown.
  EXPECT_EQ(CreateTablesSQL(dir.File("missing.ini"))->Count(), 0);
}

// A table named like an SQL keyword is referenced by a foreign key that SQLite accepts and
// enforces: deleting the parent deletes the child.
TEST(CreateTablesSQL, KeywordTableNamesWorkInForeignKeys) {
  TTestFolder dir;
  dir.Write("tables.ini", "[group]\n-name=TEXT\n[order]\n^id_group=group\n_note=TEXT\n");
  auto list = CreateTablesSQL(dir.File("tables.ini"));
  TSQLConnection db;
  db.Params()->Add(u"Database=:memory:");
  // SQLite enforces foreign keys only when a connection asks for it. Without this line the insert
  // with id_group 9 would succeed and the delete would leave the child row behind.
  db.ExecuteDirect(u"PRAGMA foreign_keys=ON;");
  for (Integer i = 0; i < list->Count(); ++i) db.ExecuteDirect((*list)[i]);
  db.ExecuteDirect(u"INSERT INTO [group] (name) VALUES ('g')");
  // The id_group of 1 relies on the group inserted just before being the first row of a new table,
  // which SQLite numbers 1.
  db.ExecuteDirect(u"INSERT INTO [order] (id_group, note) VALUES (1, 'n')");
  EXPECT_THROW(db.ExecuteDirect(u"INSERT INTO [order] (id_group) VALUES (9)"), EDatabaseError);
  // The only group goes, and ON DELETE CASCADE has to take the order that points to it along.
  db.ExecuteDirect(u"DELETE FROM [group]");
  EXPECT_TRUE(db.Query(u"SELECT * FROM [order]")->IsEmpty());
}

// A type word is a type name that column constraints with literal values may follow: the name
// is mapped, the constraints follow it into the column, and the schema list keeps the name.
TEST(CreateTablesSQL, TypeWordsWithColumnConstraints) {
  TTestFolder dir;
  dir.Write("tables.ini",
            "[t]\n_qty=INTEGER DEFAULT 0\n_s=TEXT DEFAULT 'x'\n-d=date default '2026-01-31'\n"
            "_price=DECIMAL(10,2) NOT NULL DEFAULT -1.5\n_q=TEXT DEFAULT 'it''s' COLLATE NOCASE\n"
            "_pic=IMAGE DEFAULT NULL\n_w=DOUBLE PRECISION\n");
  auto list = CreateTablesSQL(dir.File("tables.ini"));
  ASSERT_EQ(list->Count(), 1);
  // NOT NULL from the "-" prefix goes between the mapped type and the constraints, so "-d=date
  // default ..." becomes "TEXT NOT NULL default ...", with the constraint's own spelling kept. The
  // companion [pic_filename] is plain TEXT and does not take over DEFAULT NULL.
  EXPECT_EQ(Sql(*list, 0),
            "CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [qty] INTEGER DEFAULT 0, [s] TEXT DEFAULT 'x', "
            "[d] TEXT NOT NULL default '2026-01-31', [price] DECIMAL(10,2) NOT NULL DEFAULT -1.5, "
            "[q] TEXT DEFAULT 'it''s' COLLATE NOCASE, [pic] BLOB DEFAULT NULL, [pic_filename] TEXT, "
            "[w] DOUBLE PRECISION); ");
  TSQLConnection db;
  db.Params()->Add(u"Database=:memory:");
  // Set before the generated statement runs, so that the CREATE TABLE text has to be accepted with
  // this rule in force.
  db.SetStatementRule(srFolderText);
  db.ExecuteDirect((*list)[0]);
  // Only price is given, so the columns read back below can hold nothing but their defaults.
  db.ExecuteDirect(u"INSERT INTO t (price) VALUES (2)");
  auto row = db.Query(u"SELECT qty, s, d, q FROM t");
  EXPECT_EQ(StringToUtf8(row->Fields(0)->AsString() + u"|" + row->Fields(1)->AsString() + u"|" +
                         row->Fields(2)->AsString() + u"|" + row->Fields(3)->AsString()),
            "0|x|2026-01-31|it's");
  // The same ini file now feeds the schema lists. They keep the type name without its constraints
  // and before its mapping to an SQL type: "date default ..." is found as DATE, and pic as IMAGE
  // although its column is BLOB.
  LoadSchema(dir.File("tables.ini"));
  EXPECT_EQ(SchemaFieldType(u"t", u"qty"), u"INTEGER");
  EXPECT_EQ(SchemaFieldType(u"t", u"d"), u"DATE");
  EXPECT_EQ(SchemaFieldType(u"t", u"pic"), u"IMAGE");
  EXPECT_EQ(SchemaFieldType(u"t", u"w"), u"DOUBLE PRECISION");
  FreeSchemaLists();
}

// Anything else in a type word, and a name that brackets cannot hold, makes no statement at
// all: the error names the file, the table and the key.
TEST(CreateTablesSQL, WhatCannotGoIntoSQLMakesNoStatement) {
  // Each pair holds one key line and the full message expected for it. In the last pair the text
  // at fault is the referenced table after "=", yet the message still names the key, ^id_x.
  const std::pair<const char*, const char*> cases[] = {
      {"_x=TEXT); ATTACH DATABASE 'x.db' AS x; CREATE TABLE y (a TEXT",
       "tables.ini: [t] _x: the type word \"TEXT); ATTACH DATABASE 'x.db' AS x; CREATE TABLE y (a TEXT\" cannot go "
       "into SQL: a \")\" closes no \"(\"; no table was created"},
      {"_x=INTEGER; VACUUM INTO 'copy.db'",
       "tables.ini: [t] _x: the type word \"INTEGER; VACUUM INTO 'copy.db'\" cannot go into SQL: \";\" is no part of "
       "a type name or of a column constraint with literal values; no table was created"},
      {"-x=TEXT DEFAULT 'a;b'", "tables.ini: [t] -x: the type word \"TEXT DEFAULT 'a;b'\" cannot go into SQL: a text in "
                                "single quotes holds \";\"; no table was created"},
      {"_x=TEXT DEFAULT 'open", "tables.ini: [t] _x: the type word \"TEXT DEFAULT 'open\" cannot go into SQL: a text "
                                "in single quotes is not closed; no table was created"},
      {"_x=TEXT DEFAULT \"x\"", "tables.ini: [t] _x: the type word \"TEXT DEFAULT \"x\"\" cannot go into SQL: \"\"\" "
                                "is no part of a type name or of a column constraint with literal values; no table "
                                "was created"},
      {"_x=INTEGER -- note", "tables.ini: [t] _x: the type word \"INTEGER -- note\" cannot go into SQL: \"--\" starts "
                             "a comment; no table was created"},
      {"_x=DECIMAL(10,2", "tables.ini: [t] _x: the type word \"DECIMAL(10,2\" cannot go into SQL: a \"(\" is not "
                          "closed; no table was created"},
      {"_x=INTEGER CHECK (x >= 0)", "tables.ini: [t] _x: the type word \"INTEGER CHECK (x >= 0)\" cannot go into SQL: "
                                    "\">\" is no part of a type name or of a column constraint with literal values; "
                                    "no table was created"},
      {"_a] TEXT, [b=TEXT", "tables.ini: [t] _a] TEXT, [b: the name holds \"]\", which ends a name in brackets; no table "
                            "was created"},
      {"^id_x=x] (id)); DROP TABLE t; --", "tables.ini: [t] ^id_x: the name holds \"]\", which ends a name in "
                                            "brackets; no table was created"},
  };
  for (const auto& [key, message] : cases) {
    TTestFolder dir;
    // The valid table [s] comes first, so the error must also hold back the statements of sections
    // before the faulty one: the call throws and returns no list.
    dir.Write("tables.ini", std::string("[s]\n-name=TEXT\n[t]\n") + key + "\n");
    try {
      CreateTablesSQL(dir.File("tables.ini"));
      // Reached only when the call above did not throw; without it, a bad key that was accepted
      // would pass unnoticed.
      ADD_FAILURE() << key << ": no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), message) << key;
    }
  }
}

// Gives each test a newly loaded schema. The tables cover the cases the look-ups must tell apart:
// several kinds of field, two calculated fields, a dictionary, a table whose IsDictionary is 0,
// and a table without fields.
class SchemaLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The doubled backslashes put the four characters \r\n into the ini file as text, not as a
    // line break, which would end the key. They and ^equally^ are turned into SQL only in
    // ReplaceCalcFields.
    Dir.Write("tables.ini",
              "[person]\n-name=TEXT\n_born=DATE\n_photo=IMAGE\n_doc=FILE\n_raw=BLOB\n"
              "^id_city=city\n>id_city2=city\n*record_count=1\n"
              "%age=date('now') - born\\r\\n + 0\n%adult=age^equally^18\n"
              "[city]\nisdictionary=1\n-name=TEXT\n"
              "[country]\nIsDictionary=0\n_name=TEXT\n"
              "[empty]\n");
    SetAppFolder(Dir.Dir());
    LoadSchema(Dir.File("tables.ini"));
  }
  // Runs even when an ASSERT has ended the test body early, so the global lists and the folder do
  // not carry over into the next test.
  void TearDown() override {
    FreeSchemaLists();
    SetAppFolder(String());
  }
  TTestFolder Dir;
};

// An entry reads table=field=type. The id_ fields are entered as INTEGER instead of the table they
// point to, while record_count and the calculated fields keep the text after "=". The isdictionary
// keys and the section [empty] leave no entry.
TEST_F(SchemaLists, EntriesInFileOrder) {
  const char* schema[] = {"person=name=TEXT", "person=born=DATE", "person=photo=IMAGE",
                          "person=doc=FILE", "person=raw=BLOB", "person=id_city=INTEGER",
                          "person=id_city2=INTEGER", "person=record_count=1",
                          "person=age=date('now') - born\\r\\n + 0",
                          "person=adult=age^equally^18", "city=name=TEXT", "country=name=TEXT"};
  // Must stop the test on a mismatch, since the loop below uses the list's count as index into the
  // array.
  ASSERT_EQ(SchemaList->Count(), Integer(std::size(schema)));
  for (Integer i = 0; i < SchemaList->Count(); ++i) EXPECT_EQ(Sql(*SchemaList, i), schema[i]);
  ASSERT_EQ(CalcFieldList->Count(), 2);
  // Here table and field are joined by a dot, not by "=", which is the form HasCalcField is asked
  // with.
  EXPECT_EQ(Sql(*CalcFieldList, 0), "person.age=date('now') - born\\r\\n + 0");
  EXPECT_EQ(Sql(*CalcFieldList, 1), "person.adult=age^equally^18");
  // Loading again replaces the lists instead of adding to them.
  LoadSchema(Dir.File("tables.ini"));
  EXPECT_EQ(SchemaList->Count(), Integer(std::size(schema)));
  EXPECT_EQ(CalcFieldList->Count(), 2);
}

TEST_F(SchemaLists, LookUps) {
  EXPECT_TRUE(FieldExists(u"person", u"born"));
  // Names match as SQLite matches them: ASCII letters without regard to case.
  EXPECT_TRUE(FieldExists(u"Person", u"BORN"));
  EXPECT_FALSE(FieldExists(u"person", u"isdictionary"));
  EXPECT_EQ(SchemaFieldType(u"person", u"born"), u"DATE");
  EXPECT_EQ(SchemaFieldType(u"PERSON", u"Born"), u"DATE");
  EXPECT_EQ(SchemaFieldType(u"person", u"id_city"), u"INTEGER");
  // An unknown field gives an empty type, not an error.
  EXPECT_EQ(SchemaFieldType(u"person", u"nothing"), u"");
  EXPECT_TRUE(HasCalcField(u"person.age"));
  EXPECT_TRUE(HasCalcField(u"Person.AGE"));
  EXPECT_FALSE(HasCalcField(u"person.born"));
  EXPECT_TRUE(IsDictionary(u"city"));
  // The value counts and not the mere presence of the key: [country] has IsDictionary=0.
  EXPECT_FALSE(IsDictionary(u"country"));
  EXPECT_FALSE(IsDictionary(u"person"));
}

// Photo and doc bring their _filename companions along, while raw, a BLOB, stands alone here.
// Calculated fields are listed like columns, for ReplaceCalcFields to exchange later, and id is
// not listed.
TEST_F(SchemaLists, TableFieldList) {
  EXPECT_EQ(StringToUtf8(GetTableFieldList(u"person")),
            "[person].[name],[person].[born],[person].[photo],[person].[photo_filename],"
            "[person].[doc],[person].[doc_filename],[person].[raw],[person].[id_city],"
            "[person].[id_city2],[person].[record_count],[person].[age],[person].[adult]");
  // A table without fields and an unknown table cannot be told apart by the result.
  EXPECT_EQ(GetTableFieldList(u"empty"), u"");
  EXPECT_EQ(GetTableFieldList(u"nowhere"), u"");
}

// An item between commas is replaced only when it matches as a whole, apart from letter case. In
// the third case the blank after [person].[age] keeps the first item as it is, while
// [Person].[AGE] is replaced and gets its alias in the schema's spelling. Empty items, as in
// "a,,b", are kept.
TEST_F(SchemaLists, ReplaceCalcFields) {
  struct {
    const char* Columns;
    // Chooses the alias: 'person.age' when true, 'age' when false.
    bool WithTable;
    const char* Expected;
  } cases[] = {
      {"[person].[name],[person].[age]", true,
       "[person].[name],date('now') - born  + 0 AS 'person.age'"},
      {"[person].[adult]", false, "age=18 AS 'adult'"},
      {"[person].[age] ,[Person].[AGE]", false, "[person].[age] ,date('now') - born  + 0 AS 'age'"},
      {"", true, ""},
      {"a,,b", true, "a,,b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(ReplaceCalcFields(Utf8ToString(c.Columns), c.WithTable)), c.Expected)
        << c.Columns;
}

TEST_F(SchemaLists, FieldTablesPutDictionariesLast) {
  // The table passed first is left out of the result, and City.x adds nothing because city is
  // already there. That leaves three names from six items.
  auto l = GetFieldTables(u"person", u"person.name,country.name,city.name,City.x,abc.q,person.age");
  ASSERT_EQ(l->Count(), 3);
  // Sorted abc, city, country; city (a dictionary) is exchanged with the last entry.
  EXPECT_EQ((*l)[0], u"abc");
  EXPECT_EQ((*l)[1], u"country");
  EXPECT_EQ((*l)[2], u"city");
  // A field without a dot still makes an entry, with an empty table name, so a caller cannot take
  // each entry for a real table.
  auto noDot = GetFieldTables(u"person", u"name");
  ASSERT_EQ(noDot->Count(), 1);
  EXPECT_EQ((*noDot)[0], u"");
}

TEST(SchemaListsMissing, MissingFilesGiveEmptyLists) {
  TTestFolder dir;
  SetAppFolder(dir.Dir());
  LoadSchema(dir.File("tables.ini"));
  LoadDisableUpperCase();
  // After loading from missing files the lists exist and are empty, so they can be used without a
  // null check.
  EXPECT_EQ(SchemaList->Count(), 0);
  EXPECT_EQ(CalcFieldList->Count(), 0);
  EXPECT_EQ(DisableUpperCaseList->Count(), 0);
  EXPECT_FALSE(IsDictionary(u"x"));
  FreeSchemaLists();
  // Asked after FreeSchemaLists on purpose: the look-up has to answer false when the lists have
  // been freed.
  EXPECT_FALSE(FieldExists(u"x", u"y"));
  SetAppFolder(String());
}

// The table name is what remains of the field after three characters, normally "id_". In
// "a.b.id_c" the field starts after the first dot, so "b.id_c" loses "b.i" and gives "d_c". A
// closing number may go too: city2 gives city and x99 gives x, but x999 loses only two digits and
// x10 stays whole. Without a dot the name comes back unchanged.
TEST(ForeignKeyTable, Names) {
  const std::pair<const char*, const char*> cases[] = {
      {"person.id_city", "city"}, {"person.id_city2", "city"}, {"t.id_x10", "x10"},
      {"t.id_x99", "x"},          {"t.id_x999", "x9"},         {"city", "city"},
      {"a.b.id_c", "d_c"},       {"t.id", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(StringToUtf8(ForeignKeyTable(Utf8ToString(in))), out) << in;
  EXPECT_EQ(FieldOfQualifiedName(u"person.name"), u"name");
  EXPECT_EQ(FieldOfQualifiedName(u"a.b.c"), u"b.c");
  EXPECT_EQ(FieldOfQualifiedName(u"name"), u"name");
}

// Every test gets its own in-memory database with an empty table t, so row ids start at 1 and no
// counter values are left from another test.
class Counters : public ::testing::Test {
 protected:
  void SetUp() override {
    Db.Params()->Add(u"Database=:memory:");
    Db.ExecuteDirect(u"CREATE TABLE [t] (id INTEGER PRIMARY KEY ASC, [record_count] INTEGER)");
  }
  TSQLConnection Db;
};

// The last argument is the lowest number to hand out; the result is the larger of it and the
// maximum plus one. With 98 stored and 100 asked for, 99 is too low and 100 is returned; with 150
// stored, the result is 151.
TEST_F(Counters, NextRecordCount) {
  EXPECT_EQ(GetNextRecordCount(&Db, u"t", 100), 100);  // empty table: max is NULL
  EXPECT_EQ(GetNextRecordCount(&Db, u"t", 0), 1);
  Db.ExecuteDirect(u"INSERT INTO t (record_count) VALUES (98)");
  EXPECT_EQ(GetNextRecordCount(&Db, u"t", 100), 100);
  Db.ExecuteDirect(u"INSERT INTO t (record_count) VALUES (150)");
  EXPECT_EQ(GetNextRecordCount(&Db, u"t", 100), 151);
  // SQLite keeps 'abc' as text even in an INTEGER column and sorts text above numbers, so it
  // becomes the maximum although 150 is still there.
  Db.ExecuteDirect(u"INSERT INTO t (record_count) VALUES ('abc')");
  EXPECT_EQ(GetNextRecordCount(&Db, u"t", 100), -1);  // max is the text
  EXPECT_THROW(GetNextRecordCount(&Db, u"nowhere", 1), EDatabaseError);
  // A maximum whose successor does not fit 32 bits gives -1 rather than a wrapped-around
  // value that would restart the numbering.
  const std::pair<const char16_t*, Integer> large[] = {
      {u"2147483646", 2147483647}, {u"2147483647", -1}, {u"4294967296", -1}, {u"-4294967296", -1}};
  for (const auto& [max, next] : large) {
    // Emptied on each round, as a larger value from the round before would otherwise remain the
    // maximum.
    Db.ExecuteDirect(u"DELETE FROM t");
    // The value is joined in without quotes, so SQLite reads it as a number; 4294967296 is stored
    // in full, as its integers have 64 bits.
    Db.ExecuteDirect(String(u"INSERT INTO t (record_count) VALUES (") + max + u")");
    EXPECT_EQ(GetNextRecordCount(&Db, u"t", 1), next) << StringToUtf8(max);
  }
}

// On an empty table the answer is -1, which is no id SQLite hands out by itself here; after two
// inserts it is the second row's id, 2. A table that does not exist is an error and not -1.
TEST_F(Counters, LastInsertId) {
  EXPECT_EQ(GetLastInsertId(&Db, u"t"), -1);  // no row to select from
  Db.ExecuteDirect(u"INSERT INTO t (record_count) VALUES (1)");
  Db.ExecuteDirect(u"INSERT INTO t (record_count) VALUES (2)");
  EXPECT_EQ(GetLastInsertId(&Db, u"t"), 2);
  EXPECT_THROW(GetLastInsertId(&Db, u"nowhere"), EDatabaseError);
}

}  // namespace
