// The statement rules of a connection: one statement and nothing after it, and a program's own
// files' statements kept from other database files and from extensions; where a text's first
// statement ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

class StatementRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic_rules_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db.Params()->Add(u"Database=" + File("sqlite.db"));
    Db.ExecuteDirect(u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t (name) VALUES ('a'), ('b')");
  }
  void TearDown() override {
    Db.Close();
    fs::remove_all(Dir);
  }
  String File(const char* Name) const { return Utf8ToString((Dir / Name).string()); }
  Int64 Rows() { return Db.Query(u"SELECT count(*) FROM t")->Fields(0)->AsInt64(); }
  // The message of the error a call raises; empty when it raises none.
  template <class F>
  static std::string ErrorOf(F&& Call) {
    try {
      Call();
    } catch (const ESQLiteError& e) {
      return StringToUtf8(e.Message());
    }
    return std::string();
  }

  fs::path Dir;
  TSQLConnection Db;
};

// Under srOne a text whose first statement has another after it is refused before anything of
// it runs, by every way a statement is run or compiled; blanks, semicolons and comments after
// it are nothing, and a trigger's body is part of its one statement.
TEST_F(StatementRules, OneStatementAndNothingAfterIt) {
  Db.SetStatementRule(srOne);
  const String twice = u"SELECT * FROM t WHERE (1) ; DELETE FROM t; SELECT * FROM t WHERE (1)";
  const std::string refused = "The text holds more than one statement, and only one may run, so none of it ran "
                              "(after the first statement comes \"DELETE FROM t; SELECT * FROM t WHERE (1)\")";
  EXPECT_EQ(ErrorOf([&] { Db.ExecuteDirect(twice); }), refused);
  EXPECT_EQ(ErrorOf([&] { Db.Query(twice); }), refused);
  EXPECT_EQ(ErrorOf([&] { Db.Prepare(twice); }), refused);
  EXPECT_EQ(ErrorOf([&] { Db.OpenCursor(twice); }), refused);
  EXPECT_EQ(ErrorOf([&] { Db.Execute(u"DELETE FROM t WHERE id = 1; DELETE FROM t", nullptr); }).rfind("The text holds", 0), 0u);
  EXPECT_EQ(Rows(), 2);

  for (const char16_t* one : {u"SELECT name FROM t ;; ", u"SELECT name FROM t; -- the names\n/* all */ ;",
                              u"SELECT ';DELETE FROM t' FROM t", u"SELECT [name] FROM t -- ; DELETE FROM t"}) {
    SCOPED_TRACE(StringToUtf8(one));
    EXPECT_EQ(Db.Query(one)->RecordCount(), 2);
  }
  Db.ExecuteDirect(u"CREATE TRIGGER keep AFTER INSERT ON t BEGIN UPDATE t SET name = upper(name); DELETE FROM t "
                   u"WHERE name IS NULL; END");
  Db.ExecuteDirect(u"INSERT INTO t (name) VALUES ('c')");
  EXPECT_EQ(Rows(), 3);
  // A first statement that does not compile says so, as without the rule.
  EXPECT_EQ(ErrorOf([&] { Db.Query(u"SELEC 1; DELETE FROM t"); }), "near \"SELEC\": syntax error");

  // The rule of a scope ends with it.
  {
    TStatementRuleScope any(&Db, srAny);
    Db.ExecuteDirect(u"DELETE FROM t WHERE id = 3; DELETE FROM t WHERE id = 2");
  }
  EXPECT_EQ(Db.StatementRule(), srOne);
  EXPECT_EQ(Rows(), 1);
}

// Under srFolderText no statement opens, detaches or writes another database file, whether
// compiled or run, and none loads an extension; what the statement may not do is said. Under
// the other rules ATTACH and VACUUM INTO work as ever, and no rule loads an extension.
TEST_F(StatementRules, FolderTextKeepsToItsDatabase) {
  const String other = File("other.db"), copy = File("copy.db");
  {
    TStatementRuleScope folder(&Db, srFolderText);
    const std::string noFile = "not authorized: this statement may not attach, detach or write another database "
                               "file (ATTACH, DETACH, VACUUM INTO)";
    EXPECT_EQ(ErrorOf([&] { Db.ExecuteDirect(u"ATTACH DATABASE '" + other + u"' AS o"); }), noFile);
    EXPECT_EQ(ErrorOf([&] { Db.Prepare(u"ATTACH DATABASE '" + other + u"' AS o"); }), noFile);
    EXPECT_EQ(ErrorOf([&] { Db.ExecuteDirect(u"DETACH DATABASE o"); }), noFile);
    EXPECT_EQ(ErrorOf([&] { Db.ExecuteDirect(u"VACUUM INTO '" + copy + u"'"); }).rfind("authorization denied: this statement may not attach", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { Db.Query(u"SELECT load_extension('" + File("nothing.so") + u"')"); }),
              "not authorized to use function: load_extension: this statement may not load an extension");
    EXPECT_EQ(ErrorOf([&] { Db.OpenCursor(u"SELECT 1; ATTACH DATABASE '" + other + u"' AS o"); }).rfind("The text holds", 0), 0u);
    // What the rule is for runs as before.
    Db.ExecuteDirect(u"CREATE TABLE u (id INTEGER PRIMARY KEY, [order] TEXT DEFAULT 'x')");
    EXPECT_EQ(Db.Query(u"SELECT name FROM t WHERE name IN (SELECT [order] FROM u) ORDER BY 1")->RecordCount(), 0);
  }
  EXPECT_FALSE(fs::exists(Dir / "other.db"));
  EXPECT_FALSE(fs::exists(Dir / "copy.db"));

  // The same texts, compiled before under another rule, are not taken from the statement cache.
  Db.ExecuteDirect(u"ATTACH DATABASE '" + other + u"' AS o");
  Db.ExecuteDirect(u"DETACH DATABASE o");
  Db.ExecuteDirect(u"VACUUM INTO '" + copy + u"'");
  EXPECT_TRUE(fs::exists(Dir / "other.db"));
  EXPECT_TRUE(fs::exists(Dir / "copy.db"));
  fs::remove(Dir / "other.db");
  {
    TStatementRuleScope folder(&Db, srFolderText);
    EXPECT_NE(ErrorOf([&] { Db.ExecuteDirect(u"ATTACH DATABASE '" + other + u"' AS o"); }), "");
  }
  EXPECT_FALSE(fs::exists(Dir / "other.db"));
  EXPECT_EQ(ErrorOf([&] { Db.Query(u"SELECT load_extension('" + File("nothing.so") + u"')"); }), "not authorized");
}

// Where SQLite ends a text's first statement: at a ";" outside quotes, names and comments, and
// after a trigger's END; what follows, without blanks and comments, is the second.
TEST(TextAfterFirstStatement, WhatFollowsTheFirstStatement) {
  const std::vector<std::pair<const char16_t*, const char*>> cases{
      {u"SELECT 1", ""},
      {u"SELECT 1;", ""},
      {u"SELECT 1 ;  ;\r\n -- note\n /* more */", ""},
      {u"SELECT 'a;b', \"c;d\", [e;f], `g;h` FROM t", ""},
      {u"SELECT 1 -- ; DELETE FROM t", ""},
      {u"SELECT 1 /* ; DELETE FROM t */", ""},
      {u"SELECT 1; DELETE FROM t", "DELETE FROM t"},
      {u"SELECT * FROM t WHERE (1) ; DELETE FROM person; SELECT * FROM t WHERE (1)",
       "DELETE FROM person; SELECT * FROM t WHERE (1)"},
      {u"SELECT 1;\n-- then\nDELETE FROM t;", "DELETE FROM t;"},
      {u"CREATE TRIGGER r AFTER INSERT ON t BEGIN DELETE FROM t; END", ""},
      {u"CREATE TRIGGER r AFTER INSERT ON t BEGIN DELETE FROM t; END; SELECT 2", "SELECT 2"},
      {u"SELECT 1; SELECT 'a long second statement that goes on and on, longer than a message shows it' AS tail",
       "SELECT 'a long second statement that goes on and on, longer than a message shows..."},
  };
  for (const auto& c : cases) EXPECT_EQ(StringToUtf8(TextAfterFirstStatement(c.first)), c.second) << StringToUtf8(c.first);
}

}  // namespace
