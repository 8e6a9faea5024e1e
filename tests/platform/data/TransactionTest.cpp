// Transactions on the connection, the scoped guard, and the statement trace.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic_tx_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db = Connect();
    Db->ExecuteDirect(u"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  }
  void TearDown() override {
    Db.reset();
    fs::remove_all(Dir);
  }
  std::unique_ptr<TSQLConnection> Connect() {
    auto c = std::make_unique<TSQLConnection>(nullptr);
    c->Params()->Add(u"Database=" + Utf8ToString((Dir / "sqlite.db").string()));
    return c;
  }
  Integer Rows(TSQLConnection* c) { return c->Query(u"SELECT id FROM t")->RecordCount(); }
  fs::path Dir;
  std::unique_ptr<TSQLConnection> Db;
};

TEST_F(Transactions, CommitKeepsRollbackUndoes) {
  Db->StartTransaction();
  EXPECT_TRUE(Db->InTransaction());
  Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('a')");
  Db->Commit();
  EXPECT_FALSE(Db->InTransaction());
  Db->StartTransaction();
  Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('b')");
  Db->Rollback();
  EXPECT_EQ(Rows(Db.get()), 1);
  // Nesting and ending what is not open are refused.
  Db->StartTransaction();
  EXPECT_THROW(Db->StartTransaction(), EDatabaseError);
  Db->Rollback();
  EXPECT_THROW(Db->Commit(), EDatabaseError);
  EXPECT_THROW(Db->Rollback(), EDatabaseError);
}

// The guard rolls back when its scope ends by an exception, and commits only when told.
TEST_F(Transactions, GuardRollsBackUnlessCommitted) {
  try {
    TSQLTransaction tx(Db.get());
    Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('kept only with commit')");
    Db->ExecuteDirect(u"INSERT INTO t (v) VALUES (NULL)");  // NOT NULL fails
    tx.Commit();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError&) {
  }
  EXPECT_FALSE(Db->InTransaction());
  EXPECT_EQ(Rows(Db.get()), 0);
  {
    TSQLTransaction tx(Db.get());
    Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('x')");
    tx.Commit();
  }
  EXPECT_EQ(Rows(Db.get()), 1);
}

// BEGIN IMMEDIATE takes the write lock: a second program cannot start writing meanwhile, and
// does not see the uncommitted row.
TEST_F(Transactions, SecondConnectionWaitsForTheLock) {
  auto other = Connect();
  other->ExecuteDirect(u"PRAGMA busy_timeout=0");
  TSQLTransaction tx(Db.get());
  Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('a')");
  EXPECT_THROW(other->StartTransaction(), EDatabaseError);
  EXPECT_FALSE(other->InTransaction());
  EXPECT_EQ(Rows(other.get()), 0);
  tx.Commit();
  EXPECT_EQ(Rows(other.get()), 1);
}

// Another program's write lock is waited for, up to the connection's bound (10 seconds unless
// changed): a lock released meanwhile lets the statement through; one held past the bound
// fails with SQLITE_BUSY, in the text OnErrorMessage gives. OnBusyWait hears each wait's start
// and end.
TEST_F(Transactions, LocksAreWaitedForUpToTheBound) {
  using TClock = std::chrono::steady_clock;
  auto ms = [](TClock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - since).count();
  };
  EXPECT_EQ(Db->BusyTimeout(), 10000);
  Db->ExecuteDirect(u"SELECT 1");  // connected before the other program locks the file
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Dir / "sqlite.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<bool> waits;
  Db->OnBusyWait = [&](bool Waiting) { waits.push_back(Waiting); };
  // Timed from before the other thread starts: a busy machine may run it long before this
  // thread goes on, and the wait then starts later than the 300 ms.
  TClock::time_point start = TClock::now();
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('a')");
  EXPECT_GE(ms(start), 250);
  release.join();
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));

  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Db->SetBusyTimeout(200);
  Db->OnErrorMessage = [](Integer Code, const String& Message) {
    return (Code & 0xff) == SQLITE_BUSY ? u"busy: " + Message : Message;
  };
  start = TClock::now();
  try {
    Db->ExecuteDirect(u"INSERT INTO t (v) VALUES ('b')");
    ADD_FAILURE() << "no error";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.ErrorCode() & 0xff, SQLITE_BUSY);
    EXPECT_EQ(StringToUtf8(e.Message()), "busy: database is locked");
  }
  EXPECT_GE(ms(start), 190);
  EXPECT_LT(ms(start), 5000);
  EXPECT_EQ(waits, (std::vector<bool>{true, false, true, false}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Rows(Db.get()), 1);
}

TEST_F(Transactions, TraceSeesStatementsAsSent) {
  std::vector<std::string> seen;
  Db->OnTrace = [&](const String& s) { seen.push_back(StringToUtf8(s)); };
  TParams params;
  params.CreateParam(ftString, u"p1", ptInput)->SetAsString(u"text");
  Db->Execute(u"INSERT INTO t (v) VALUES (:p1)", &params);
  Db->Query(u"SELECT v FROM t");
  Db->OnTrace = nullptr;
  Db->ExecuteDirect(u"DELETE FROM t");
  EXPECT_EQ(seen, (std::vector<std::string>{"INSERT INTO t (v) VALUES (:p1)", "SELECT v FROM t"}));
}

}  // namespace
