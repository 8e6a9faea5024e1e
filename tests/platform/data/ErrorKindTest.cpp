// The kinds of database errors the program tells its user about: each from a real failure of
// SQLite where one can be made here (a file deleted or emptied while open, a file that is no
// database, a rule of a table, a full disk on a small file system, read-only files and folders
// for a user the system holds to its permissions), and the codes whose meaning depends on the
// file and its folder from a table of the two.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

class ErrorKind : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic_errorkind_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    File = (Dir / "sqlite.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
  }
  std::unique_ptr<TSQLConnection> Connect() {
    auto c = std::make_unique<TSQLConnection>(nullptr);
    c->Params()->Add(u"Database=" + Utf8ToString(File));
    c->Params()->SetValues(u"FailIfMissing", u"False");
    return c;
  }
  // A database with one table and a row; the connection stays open.
  std::unique_ptr<TSQLConnection> Made() {
    auto c = Connect();
    c->ExecuteDirect(u"CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
                     u"INSERT INTO person (name) VALUES ('Ann')");
    return c;
  }
  // The kind of the error F raises, its texts and which rule of a table it broke.
  static TSQLiteErrorKind KindOf(const std::function<void()>& F, std::string* Raw = nullptr,
                                 TSQLiteConstraintKind* Rule = nullptr) {
    try {
      F();
    } catch (const ESQLiteError& e) {
      if (Raw) *Raw = StringToUtf8(e.RawMessage());
      if (Rule) *Rule = e.ConstraintKind();
      return e.Kind();
    }
    ADD_FAILURE() << "no database error";
    return TSQLiteErrorKind::Other;
  }
  fs::path Dir;
  std::string File;
};

TEST_F(ErrorKind, FailuresMadeHere) {
  {
    auto c = Made();
    c->ExecuteDirect(u"CREATE TABLE visit (id INTEGER PRIMARY KEY, person INTEGER REFERENCES person (id),"
                     u" hours INTEGER CHECK (hours > 0));"
                     u"CREATE TRIGGER no_ann BEFORE DELETE ON person BEGIN SELECT RAISE(ABORT, 'Ann stays'); END");
    std::string raw;
    TSQLiteConstraintKind rule = TSQLiteConstraintKind::None;
    EXPECT_EQ(KindOf([&] { c->ExecuteDirect(u"INSERT INTO person (name) VALUES (NULL)"); }, &raw, &rule),
              TSQLiteErrorKind::Constraint);
    EXPECT_EQ(raw, "NOT NULL constraint failed: person.name");
    EXPECT_EQ(rule, TSQLiteConstraintKind::NotNull);
    // The other rules of a table are one kind to the program; a trigger's RAISE is none of them.
    const struct {
      const char16_t* Sql;
      TSQLiteErrorKind Kind;
      TSQLiteConstraintKind Rule;
    } broken[] = {
        {u"INSERT INTO person (name) VALUES ('Ann')", TSQLiteErrorKind::Constraint, TSQLiteConstraintKind::Other},
        {u"INSERT INTO person (id, name) VALUES (1, 'Bo')", TSQLiteErrorKind::Constraint, TSQLiteConstraintKind::Other},
        {u"INSERT INTO visit (person, hours) VALUES (7, 1)", TSQLiteErrorKind::Constraint, TSQLiteConstraintKind::Other},
        {u"INSERT INTO visit (person, hours) VALUES (1, 0)", TSQLiteErrorKind::Constraint, TSQLiteConstraintKind::Other},
        {u"DELETE FROM person", TSQLiteErrorKind::Other, TSQLiteConstraintKind::None},
    };
    for (const auto& b : broken) {
      SCOPED_TRACE(StringToUtf8(b.Sql));
      rule = TSQLiteConstraintKind::NotNull;
      EXPECT_EQ(KindOf([&] { c->ExecuteDirect(b.Sql); }, nullptr, &rule), b.Kind);
      EXPECT_EQ(rule, b.Rule);
    }
    // A table the statement names wrongly, in a database that holds its tables: no kind.
    EXPECT_EQ(KindOf([&] { c->Query(u"SELECT * FROM persons"); }, nullptr, &rule), TSQLiteErrorKind::Other);
    EXPECT_EQ(rule, TSQLiteConstraintKind::None);
  }
  // Someone empties the file while the program has it open: the tables are gone.
  {
    fs::remove(File);
    auto c = Made();
    c->Query(u"SELECT * FROM person");
    { std::ofstream(File, std::ios::trunc); }
    std::string raw;
    EXPECT_EQ(KindOf([&] { c->Query(u"SELECT * FROM person"); }, &raw), TSQLiteErrorKind::TablesGone);
    EXPECT_EQ(raw, "no such table: person");
  }
  // The file is deleted while open: a write finds it gone.
  {
    fs::remove(File);
    auto c = Made();
    fs::remove(File);
    EXPECT_EQ(KindOf([&] { c->ExecuteDirect(u"INSERT INTO person (name) VALUES ('Bo')"); }),
              TSQLiteErrorKind::FileGone);
  }
  // A file that is no database.
  {
    { std::ofstream(File, std::ios::trunc) << std::string(4096, 'x'); }
    auto c = Connect();
    std::string raw;
    EXPECT_EQ(KindOf([&] { c->Open(); }, &raw), TSQLiteErrorKind::NotADatabase);
    EXPECT_EQ(raw, "file is not a database");
  }
  // The folder removed with the file: also a value left empty is first of all a file gone.
  {
    fs::remove(File);
    auto c = Made();
    fs::remove_all(Dir);
    EXPECT_EQ(KindOf([&] { c->ExecuteDirect(u"INSERT INTO person (name) VALUES ('Cy')"); }),
              TSQLiteErrorKind::FileGone);
    TSQLiteConstraintKind rule = TSQLiteConstraintKind::NotNull;
    EXPECT_EQ(KindOf([&] { c->ExecuteDirect(u"INSERT INTO person (name) VALUES (NULL)"); }, nullptr, &rule),
              TSQLiteErrorKind::FileGone);
    EXPECT_EQ(rule, TSQLiteConstraintKind::None);
    fs::create_directories(Dir);
  }
}

// The codes that say what happened without a look at the file, and those whose meaning the
// file and its folder give: a file or folder without any write permission is read-only for
// whoever runs the program.
TEST_F(ErrorKind, CodesAndWhatTheFileAndFolderTell) {
  { std::ofstream(File) << "x"; }
  const std::string file = File;
  const struct {
    const char* What;
    Integer Code;
    mode_t FileMode, FolderMode;  // 0: the file is not there
    TSQLiteErrorKind Kind;
  } cases[] = {
      {"busy", SQLITE_BUSY, 0644, 0755, TSQLiteErrorKind::Busy},
      {"busy while recovering", SQLITE_BUSY_RECOVERY, 0644, 0755, TSQLiteErrorKind::Busy},
      {"locked by this program", SQLITE_LOCKED, 0644, 0755, TSQLiteErrorKind::Locked},
      {"stopped", SQLITE_INTERRUPT, 0644, 0755, TSQLiteErrorKind::Interrupted},
      {"full", SQLITE_FULL, 0644, 0755, TSQLiteErrorKind::DiskFull},
      {"damaged", SQLITE_CORRUPT, 0644, 0755, TSQLiteErrorKind::NotADatabase},
      {"a foreign key", SQLITE_CONSTRAINT_FOREIGNKEY, 0644, 0755, TSQLiteErrorKind::Constraint},
      {"a trigger's own words", SQLITE_CONSTRAINT_TRIGGER, 0644, 0755, TSQLiteErrorKind::Other},
      {"moved away", SQLITE_READONLY_DBMOVED, 0644, 0755, TSQLiteErrorKind::FileGone},
      {"no journal in the folder", SQLITE_READONLY_DIRECTORY, 0644, 0555, TSQLiteErrorKind::ReadOnlyFolder},
      {"read-only, the file", SQLITE_READONLY, 0444, 0755, TSQLiteErrorKind::ReadOnlyFile},
      {"read-only, the folder", SQLITE_READONLY, 0644, 0555, TSQLiteErrorKind::ReadOnlyFolder},
      {"read-only, the file gone", SQLITE_READONLY, 0, 0755, TSQLiteErrorKind::FileGone},
      {"cannot open, the folder", SQLITE_CANTOPEN, 0644, 0555, TSQLiteErrorKind::ReadOnlyFolder},
      {"cannot open, the file gone", SQLITE_CANTOPEN, 0, 0755, TSQLiteErrorKind::FileGone},
      {"a write error, the file read-only", SQLITE_IOERR_WRITE, 0444, 0755, TSQLiteErrorKind::ReadOnlyFile},
      {"a write error of no visible cause", SQLITE_IOERR_WRITE, 0644, 0755, TSQLiteErrorKind::Other},
      {"a syntax error", SQLITE_ERROR, 0644, 0755, TSQLiteErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.FileMode) {
      { std::ofstream(file) << "x"; }
      ::chmod(file.c_str(), c.FileMode);
    } else {
      fs::remove(file);
    }
    ::chmod(Dir.c_str(), c.FolderMode);
    EXPECT_EQ(ClassifySQLiteError(c.Code, u"some text", Utf8ToString(file)), c.Kind);
    ::chmod(Dir.c_str(), 0755);
  }
  // A database in memory has no file to look at.
  EXPECT_EQ(ClassifySQLiteError(SQLITE_READONLY, u"attempt to write a readonly database", u":memory:"),
            TSQLiteErrorKind::ReadOnlyFile);
  EXPECT_EQ(ClassifySQLiteError(SQLITE_CANTOPEN, u"unable to open database file", String()), TSQLiteErrorKind::Other);
}

// Read-only files and folders as the system holds a user to them: a child process that runs
// as nobody (the administrator, who writes anywhere, cannot see these).
TEST_F(ErrorKind, ReadOnlyForAUserWithoutWritePermission) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* What;
    mode_t FileMode, FolderMode;
    TSQLiteErrorKind Kind;
  } cases[] = {
      {"the file may not be written", 0444, 0777, TSQLiteErrorKind::ReadOnlyFile},
      {"the folder may not be written", 0666, 0555, TSQLiteErrorKind::ReadOnlyFolder},
  };
  // The folder of the test's folder must let the user through.
  ::chmod(Dir.c_str(), 0777);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(File);
    Made();
    ::chmod(File.c_str(), c.FileMode);
    ::chmod(Dir.c_str(), c.FolderMode);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
      int kind = 99;
      try {
        auto c = Connect();
        c->ExecuteDirect(u"INSERT INTO person (name) VALUES ('Bo')");
      } catch (const ESQLiteError& e) {
        kind = static_cast<int>(e.Kind());
      } catch (...) {
        kind = 98;
      }
      ::_exit(kind);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(Dir.c_str(), 0777);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "the user nobody cannot be taken here";
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.Kind));
  }
}

// A full disk: the database on a small file system in memory, where one can be mounted.
TEST_F(ErrorKind, AFullDisk) {
  if (::mount("tmpfs", Dir.c_str(), "tmpfs", 0, "size=200k") != 0)
    GTEST_SKIP() << "no file system can be mounted here (" << std::strerror(errno)
                 << "); the code of a full disk is classified in CodesAndWhatTheFileAndFolderTell";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{Dir.string()};
  auto c = Made();
  std::string raw;
  EXPECT_EQ(KindOf([&] { c->ExecuteDirect(u"INSERT INTO person (name) SELECT hex(zeroblob(400000))"); }, &raw),
            TSQLiteErrorKind::DiskFull);
  EXPECT_EQ(raw, "database or disk is full");
}

}  // namespace
