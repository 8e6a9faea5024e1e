// Statements read one row at a time (TSQLCursor), and statements stopped before their end: by
// Interrupt from another thread, by OnProgress, and while waiting for another program's lock.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point T) { return std::chrono::duration<double, std::milli>(TClock::now() - T).count(); }

// A statement that runs for minutes unless it is stopped.
const char16_t* kEndless = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n";

class Cursors : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic_cursor_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db = std::make_unique<TSQLConnection>(nullptr);
    Db->Params()->Add(u"Database=" + Utf8ToString((Dir / "sqlite.db").string()));
    Db->ExecuteDirect(
        u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB, n INTEGER);"
        u"INSERT INTO t VALUES (1, 'Ann', 2.5, x'414243', 7), (2, 'Žofie ✓', NULL, NULL, -3), (3, '', 1e300, x'', NULL)");
  }
  void TearDown() override {
    Db.reset();
    fs::remove_all(Dir);
  }
  fs::path Dir;
  std::unique_ptr<TSQLConnection> Db;
};

// Rows come one at a time with the values a dataset's fields give; the fields are named as the
// dataset names them.
TEST_F(Cursors, RowsAndValuesAsTheDatasetGivesThem) {
  std::unique_ptr<TDataSet> q = Db->Query(u"SELECT id, name AS who, score, data, n, n * 2 FROM t ORDER BY id");
  std::unique_ptr<TSQLCursor> c = Db->OpenCursor(u"SELECT id, name AS who, score, data, n, n * 2 FROM t ORDER BY id");
  ASSERT_EQ(c->FieldCount(), q->FieldCount());
  for (Integer i = 0; i < c->FieldCount(); ++i) EXPECT_EQ(c->FieldName(i), q->Fields(i)->FieldName()) << i;
  EXPECT_EQ(c->DeclaredType(2), u"REAL");
  EXPECT_EQ(c->DeclaredType(5), u"");
  EXPECT_TRUE(c->ReadOnly());
  EXPECT_FALSE(c->MoreStatements());
  Integer rows = 0;
  for (q->First(); c->Next(); q->Next(), ++rows) {
    ASSERT_FALSE(q->Eof());
    for (Integer i = 0; i < c->FieldCount(); ++i) {
      EXPECT_EQ(c->Kind(i), q->Fields(i)->ValueKind()) << rows << "," << i;
      EXPECT_EQ(c->AsString(i), q->Fields(i)->AsString()) << rows << "," << i;
    }
  }
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(c->Next());  // past the end it stays there
  // The raw values.
  c = Db->OpenCursor(u"SELECT n, score, data, name FROM t WHERE id = 1");
  ASSERT_TRUE(c->Next());
  EXPECT_EQ(c->AsInt64(0), 7);
  EXPECT_EQ(c->AsFloat(1), 2.5);
  EXPECT_EQ(c->Bytes(2), "ABC");
  EXPECT_EQ(c->Bytes(3), "Ann");
}

// The first statement of a text is read; whether more follow and whether it writes are told.
// Compile errors are raised at once, as the connection raises them; a text of comments only
// reads as no fields and no rows.
TEST_F(Cursors, StatementsOfATextAndErrors) {
  std::unique_ptr<TSQLCursor> c = Db->OpenCursor(u"SELECT 1; SELECT 2");
  EXPECT_TRUE(c->MoreStatements());
  c = Db->OpenCursor(u"UPDATE t SET n = 0 WHERE id = 1");
  EXPECT_FALSE(c->ReadOnly());
  c.reset();
  EXPECT_THROW(Db->OpenCursor(u"SELECT nothing FROM nowhere"), ESQLiteError);
  c = Db->OpenCursor(u"-- nothing to do");
  EXPECT_EQ(c->FieldCount(), 0);
  EXPECT_FALSE(c->Next());
  // An error while stepping is raised by Next, in OnErrorMessage's words.
  Db->OnErrorMessage = [](Integer, const String& Message) { return u"said: " + Message; };
  c = Db->OpenCursor(u"SELECT abs(-9223372036854775807 - 1)");
  try {
    c->Next();
    ADD_FAILURE() << "no error";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.Message(), u"said: integer overflow");
  }
}

// Interrupt, called from another thread, stops the running statement within milliseconds;
// the connection goes on working.
TEST_F(Cursors, InterruptFromAnotherThreadStopsTheStatement) {
  std::unique_ptr<TSQLCursor> c = Db->OpenCursor(kEndless);
  // Interrupt leaves a statement that does not run yet alone, so the other thread calls it once
  // SQLite's virtual machine runs the statement (its progress calls have begun), not after a
  // fixed time, which a busy machine can pass before Next starts it.
  std::atomic<bool> running{false};
  Db->OnProgress = [&] {
    running = true;
    return false;
  };
  TClock::time_point asked;
  std::thread stopper([&] {
    while (!running) std::this_thread::yield();
    asked = TClock::now();
    Db->Interrupt();
  });
  try {
    c->Next();
    ADD_FAILURE() << "the statement ran to its end";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.ErrorCode() & 0xff, SQLITE_INTERRUPT);
  }
  stopper.join();
  EXPECT_LT(MsSince(asked), 1000);
  c.reset();
  EXPECT_EQ(Db->Query(u"SELECT count(*) FROM t")->Fields(0)->AsInteger(), 3);
}

// OnProgress stops a statement when it answers true; a statement waiting for another
// program's lock stops waiting as well. A wait of 0 fails at once and tells OnBusyWait
// nothing.
TEST_F(Cursors, OnProgressStopsRunningAndWaitingStatements) {
  std::atomic<bool> stop{false};
  Db->OnProgress = [&] { return stop.load(); };
  Db->SetProgressSteps(100);
  TClock::time_point start = TClock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  EXPECT_THROW(Db->Query(kEndless), ESQLiteError);
  stopper.join();
  EXPECT_LT(MsSince(start), 2000);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Dir / "sqlite.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<bool> waits;
  Db->OnBusyWait = [&](bool Waiting) { waits.push_back(Waiting); };
  stop = false;
  // Timed from before the other thread starts, which a busy machine may run long before this
  // thread goes on.
  start = TClock::now();
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  try {
    std::unique_ptr<TSQLCursor> c = Db->OpenCursor(u"SELECT count(*) FROM t");
    c->Next();
    ADD_FAILURE() << "the locked file was read";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.ErrorCode() & 0xff, SQLITE_BUSY);
  }
  later.join();
  EXPECT_GE(MsSince(start), 150);
  EXPECT_LT(MsSince(start), 5000);  // the wait is 10 seconds
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));

  Db->OnProgress = nullptr;
  Db->SetBusyTimeout(0);
  waits.clear();
  start = TClock::now();
  EXPECT_THROW(Db->OpenCursor(u"SELECT count(*) FROM t")->Next(), ESQLiteError);
  EXPECT_LT(MsSince(start), 1000);  // no wait (a wait would last 10 seconds)
  EXPECT_TRUE(waits.empty());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Db->Query(u"SELECT count(*) FROM t")->Fields(0)->AsInteger(), 3);
}

}  // namespace
