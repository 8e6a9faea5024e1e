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
// Failures raise ESQLiteError (an EDatabaseError) carrying SQLite's message.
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

  // Transactions. StartTransaction begins one with BEGIN IMMEDIATE (the write lock is taken at
  // once, so two programs on one database file never interleave their writes); a second start
  // while one is open raises EDatabaseError. Commit and Rollback end it (both raise when none
  // is open).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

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
  Integer Step(sqlite3_stmt* Stmt, const TParams* AParams, std::unique_ptr<TDataSet>* Result);
  void Release(sqlite3_stmt* Stmt, const String* CacheKey);

  std::unique_ptr<TStringList> FParams;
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
