#pragma once
// The SQLite connection component.
//
// Params holds "Name=Value" lines: "Database" is the path of the database file (or
// ":memory:"), "FailIfMissing" is "True" to refuse a file that does not exist (by default a
// missing file is created), "ReadOnly" is "True" to open an existing file read-only (never
// creating one). The connection opens read-write on the first statement (or
// Open / SetConnected), switches foreign keys on and accepts double-quoted string literals,
// as the applications' stored SQL expects.
//
// Statements:
//  - ExecuteDirect runs SQL text without parameters (several statements separated by ";"
//    run in order);
//  - Execute runs one statement with parameters (":name" in the SQL, see TParam);
//  - Query runs one statement and returns all its rows as a dataset that the caller owns.
// Failures raise ESQLiteError (an EDatabaseError) carrying SQLite's message and the text of the
// statement that failed.
//
// Several programs may share one database file (a network folder). A statement that finds the
// file locked by another connection waits for the lock, up to BusyTimeout milliseconds for
// the statement (10 seconds unless changed), before it fails with SQLITE_BUSY; OnBusyWait
// is told when such a wait begins and when it ends, so a program can show that it is waiting.
// Prepared statements are kept in a small cache keyed by their text, so a statement run many
// times with different parameters is compiled once.
#include <functional>
#include <memory>

#include "platform/data/DB.h"

struct sqlite3;
struct sqlite3_stmt;

class TSQLConnection : public TComponent {
  FENWIC_CLASS(TSQLConnection, TComponent)
 public:
  explicit TSQLConnection(TComponent* AOwner = nullptr);
  ~TSQLConnection() override;

  TStringList* Params() const { return FParams.get(); }

  bool Connected() const { return FDb != nullptr; }
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // Runs every statement of the text; returns the rows changed by the last one (0 when it
  // changed none).
  Integer ExecuteDirect(const String& SQL);
  // Runs one statement with the parameters (nullptr for none); returns the rows it changed.
  Integer Execute(const String& SQL, const TParams* AParams);
  // Runs one statement and returns its result (a dataset with no fields for a statement
  // that returns no columns).
  std::unique_ptr<TDataSet> Query(const String& SQL, const TParams* AParams = nullptr);
  // Compiles every statement of the text in order and runs none of them; raises as running
  // would for a statement that does not compile (a syntax error, a table or column the
  // database lacks).
  void Prepare(const String& SQL);

  // Transactions. StartTransaction begins one with BEGIN IMMEDIATE (the write lock is taken at
  // once, so two programs on one database file never interleave their writes); a second start
  // while one is open raises EDatabaseError. Commit and Rollback end it (both raise when none
  // is open).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // How long one statement waits for another connection's lock, in milliseconds, before it
  // fails (0: it fails at once).
  static constexpr Integer DefaultBusyTimeout = 10000;
  Integer BusyTimeout() const { return FBusyTimeout; }
  void SetBusyTimeout(Integer Value) { FBusyTimeout = Value < 0 ? 0 : Value; }
  // Called with true when a statement starts to wait for a lock, with false when that wait
  // is over (the statement went on, or failed). Unset: nothing is told.
  std::function<void(bool Waiting)> OnBusyWait;
  // Gives the message of a failure raised by a statement, from SQLite's extended result code
  // and its message (the database's own text); the error raised carries the text it returns
  // and the same code. Unset: SQLite's message.
  std::function<String(Integer ErrorCode, const String& Message)> OnErrorMessage;

  // Called with the text of every statement as it starts to run (parameters as written, e.g.
  // ":p1"); statements that triggers run come with a "-- " prefix. Unset: nothing is traced.
  std::function<void(const String&)> OnTrace;

  // The rowid of the last row inserted through this connection (0 when none).
  Int64 LastInsertRowId() const;
  // The rows changed by the most recent INSERT, UPDATE or DELETE.
  Integer ChangeCount() const;
  // The SQLite library's version text, e.g. "3.40.1".
  static String LibraryVersion();

 private:
  struct TStatementCache;
  void CheckOpen();
  Integer Run(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result);
  // Runs (or, with Compile, only compiles) every statement of the text; a failure carries the
  // statement it happened in.
  Integer RunStatements(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result,
                        bool Compile = false);
  Integer Step(sqlite3_stmt* Stmt, const TParams* AParams, std::unique_ptr<TDataSet>* Result);
  void Release(sqlite3_stmt* Stmt, const String* CacheKey);
  // The busy handler installed on the connection (see BusyTimeout).
  static int BusyHandler(void* Self, int Count);
  void EndBusyWait();

  std::unique_ptr<TStringList> FParams;
  Integer FBusyTimeout = DefaultBusyTimeout;
  // When the running statement first found the file locked (steady clock, milliseconds);
  // -1 while it has not waited.
  Int64 FBusySince = -1;
  sqlite3* FDb = nullptr;
  std::unique_ptr<TStatementCache> FCache;
};

// A transaction for the lifetime of a scope: started by the constructor, rolled back by the
// destructor unless Commit was called.
class TSQLTransaction {
 public:
  explicit TSQLTransaction(TSQLConnection* Connection) : FConnection(Connection) { FConnection->StartTransaction(); }
  ~TSQLTransaction() {
    if (FOpen) try {
        FConnection->Rollback();
      } catch (...) {
      }
  }
  TSQLTransaction(const TSQLTransaction&) = delete;
  TSQLTransaction& operator=(const TSQLTransaction&) = delete;
  void Commit() {
    FConnection->Commit();
    FOpen = false;
  }

 private:
  TSQLConnection* FConnection;
  bool FOpen = true;
};
