// A list read on a thread of its own (TSQLListReader): batches come in the order delivered and
// the reader pauses while its owner has many rows to take; one call of the owner is on its way
// at a time; a stop ends the reading, also while it waits for the owner or runs a long
// statement; another program's lock is waited for (and said so), and one held too long ends
// the list with a failure of its kind.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/data/ListReader.h"
#include "platform/rtl/SysUtils.h"

namespace {
namespace list_reader {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;
using TBatch = std::vector<Int64>;
using TReader = TSQLListReader<TBatch>;

double MsSince(TClock::time_point T) { return std::chrono::duration<double, std::milli>(TClock::now() - T).count(); }

constexpr Int64 kRows = 10000;

class ListReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("fenwic_listreader_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db = std::make_unique<TSQLConnection>(nullptr);
    Db->Params()->Add(u"Database=" + Utf8ToString((Dir / "sqlite.db").string()));
    Db->ExecuteDirect(u"CREATE TABLE t (i INTEGER PRIMARY KEY);"
                      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
                      u" INSERT INTO t SELECT i FROM n");
    Connection.Params = Db->Params()->Text();
    Connection.BusyTimeout = 10000;
  }
  void TearDown() override {
    JoinListReaders();
    Db.reset();
    fs::remove_all(Dir);
  }

  // The owner's side: counts the calls OnReady makes and lets the test wait for the next one.
  struct TOwner {
    std::mutex Lock;
    std::condition_variable Called;
    int Calls = 0;
    void Listen(TReader& R) {
      R.SetOnReady([this](bool) {
        std::lock_guard<std::mutex> lock(Lock);
        ++Calls;
        Called.notify_all();
      });
    }
    int CallsNow() {
      std::lock_guard<std::mutex> lock(Lock);
      return Calls;
    }
    // Waits (at most 20 s) until OnReady was called more than Seen times.
    bool WaitForCall(int Seen) {
      std::unique_lock<std::mutex> lock(Lock);
      return Called.wait_for(lock, std::chrono::seconds(20), [&] { return Calls > Seen; });
    }
  };

  // Reads Sql in batches of BatchRows rows (Delivered counts the batches handed over).
  static std::function<void(TSQLConnection&, TReader::TSink&)> ReadInBatches(const String& Sql, size_t BatchRows,
                                                                             std::atomic<int>* Delivered = nullptr) {
    return [Sql, BatchRows, Delivered](TSQLConnection& Db, TReader::TSink& Sink) {
      std::unique_ptr<TSQLCursor> c = Db.OpenCursor(Sql);
      TBatch batch;
      while (c->Next()) {
        batch.push_back(c->AsInt64(0));
        if (batch.size() == BatchRows) {
          if (Delivered) ++*Delivered;
          Sink.Deliver(std::move(batch), BatchRows, false);
          batch.clear();
        }
      }
      const size_t n = batch.size();
      Sink.Deliver(std::move(batch), n, true);
    };
  }

  fs::path Dir;
  std::unique_ptr<TSQLConnection> Db;
  TListReaderConnection Connection;
};

// Every row arrives once and in order; while the owner takes nothing the reader stops after the
// batch that fills its room, and OnReady is called once until the owner has taken all there was.
TEST_F(ListReaders, BatchesArriveInOrderWhileTheOwnerKeepsUp) {
  TReader reader;
  TOwner owner;
  owner.Listen(reader);
  reader.SetRoomRows(2500);
  std::atomic<int> delivered{0};
  reader.Start(Connection, ReadInBatches(u"SELECT i FROM t ORDER BY i", 1000, &delivered));

  // 1000, 2000 and 3000 rows waiting: the third batch fills the room.
  const TClock::time_point start = TClock::now();
  while (delivered < 3 && MsSince(start) < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(owner.CallsNow(), 1);

  std::vector<Int64> rows;
  TBatch batch;
  bool waiting = true;
  for (;;) {
    const int seen = owner.CallsNow();
    const TListTake took = reader.Take(batch, waiting);
    EXPECT_FALSE(waiting);
    if (took == lrEnd) break;
    if (took == lrBatch) {
      rows.insert(rows.end(), batch.begin(), batch.end());
      continue;
    }
    // Nothing there: the next delivery calls again.
    ASSERT_TRUE(owner.WaitForCall(seen));
  }
  EXPECT_EQ(reader.Failure(), nullptr);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] != static_cast<Int64>(i) + 1) FAIL() << "row " << i << " holds " << rows[i];

  // A second reader reads alike; the owner's Notify calls at once, also with a call on its way.
  TReader again;
  TOwner second;
  second.Listen(again);
  again.Start(Connection, ReadInBatches(u"SELECT i FROM t WHERE i <= 10", 4));
  again.WaitForBatch();
  ASSERT_TRUE(second.WaitForCall(0));
  again.Notify();
  EXPECT_EQ(second.CallsNow(), 2);
  again.Stop();
}

// A stop ends the reading whatever it is doing: a statement that would run for minutes is
// interrupted, a reader waiting for its owner to take rows wakes; nothing is handed over after
// the stop and no failure is reported.
TEST_F(ListReaders, AStopEndsTheReading) {
  const String endless = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";
  const struct {
    const char* What;
    String Sql;
    size_t BatchRows;
  } cases[] = {
      {"a statement that runs long before its first row",
       u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n", 1},
      {"a reader waiting for its owner", endless, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TListTake took = lrNone;
    std::atomic<bool> stopped{false};
    TSQLiteErrorKind kind = TSQLiteErrorKind::Other;
    {
      TReader reader;
      reader.SetRoomRows(300);
      std::atomic<bool> reading{false};
      auto read = ReadInBatches(c.Sql, c.BatchRows);
      reader.Start(Connection, [&](TSQLConnection& Db, TReader::TSink& Sink) {
        reading = true;
        try {
          read(Db, Sink);
        } catch (const ESQLiteError& e) {
          kind = e.Kind();
          stopped = Sink.Stopped();
          throw;
        }
      });
      while (!reading) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      reader.Stop();
      const TClock::time_point asked = TClock::now();
      JoinListReaders();
      EXPECT_LT(MsSince(asked), 5000);
      TBatch batch;
      bool waiting = false;
      while ((took = reader.Take(batch, waiting)) == lrBatch) {
      }
      EXPECT_EQ(reader.Failure(), nullptr);
    }
    EXPECT_EQ(took, lrNone);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(kind, TSQLiteErrorKind::Interrupted);
  }
}

// Another program's lock: the reader waits for it and says so (the owner is called, Take tells
// the wait), reads the whole list once the lock goes, and fails with a failure of the kind Busy
// when the lock outlasts its wait. A failure that is no database error ends the list too.
TEST_F(ListReaders, LocksAreWaitedForThenReportedAsTheirKind) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Dir / "sqlite.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  TBatch batch;
  bool waiting = false;
  {
    TReader reader;
    TOwner owner;
    owner.Listen(reader);
    reader.Start(Connection, ReadInBatches(u"SELECT i FROM t ORDER BY i", 100000));
    ASSERT_TRUE(owner.WaitForCall(0));
    EXPECT_EQ(reader.Take(batch, waiting), lrNone);
    EXPECT_TRUE(waiting);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    reader.WaitForBatch();
    EXPECT_EQ(reader.Take(batch, waiting), lrBatch);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(batch.size(), static_cast<size_t>(kRows));
    reader.WaitForBatch();
    EXPECT_EQ(reader.Take(batch, waiting), lrEnd);
    EXPECT_EQ(reader.Failure(), nullptr);
  }

  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    TReader reader;
    Connection.BusyTimeout = 200;
    const TClock::time_point start = TClock::now();
    reader.Start(Connection, ReadInBatches(u"SELECT i FROM t ORDER BY i", 100));
    reader.WaitForBatch();
    EXPECT_GE(MsSince(start), 150);
    EXPECT_EQ(reader.Take(batch, waiting), lrEnd);
    EXPECT_FALSE(waiting);
    const auto* failure = dynamic_cast<const ESQLiteError*>(reader.Failure());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Kind(), TSQLiteErrorKind::Busy);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  {
    TReader reader;
    reader.Start(Connection, [](TSQLConnection&, TReader::TSink&) { throw std::runtime_error("out of memory"); });
    reader.WaitForBatch();
    EXPECT_EQ(reader.Take(batch, waiting), lrEnd);
    ASSERT_NE(reader.Failure(), nullptr);
    EXPECT_EQ(StringToUtf8(reader.Failure()->Message()), "out of memory");
  }
}

}  // namespace list_reader
}  // namespace
