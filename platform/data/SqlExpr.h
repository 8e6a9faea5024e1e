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
//    run in order, unless the statement rule says otherwise);
//  - Execute runs one statement with parameters (":name" in the SQL, see TParam);
//  - Query runs one statement and returns all its rows as a dataset that the caller owns.
// Failures raise ESQLiteError (an EDatabaseError) carrying SQLite's message and the text of the
// statement that failed.
//
// The statement rule (SetStatementRule, or TStatementRuleScope for a while) holds the texts of
// a program's own files to what they are for: srOne refuses a text that holds a statement
// after its first before anything of it runs; srFolderText also refuses, through SQLite's
// authorizer, a statement that attaches or detaches a database file (VACUUM INTO attaches the
// file it writes) or loads an extension. No connection loads extensions.
//
// Several programs may share one database file (a network folder). A statement that finds the
// file locked by another connection waits for the lock, up to BusyTimeout milliseconds for
// the statement (10 seconds unless changed), before it fails with SQLITE_BUSY; OnBusyWait
// is told when such a wait begins and when it ends, so a program can show that it is waiting.
// Prepared statements are kept in a small cache keyed by their text, so a statement run many
// times with different parameters is compiled once.
//
// A connection is used by one thread at a time. A program that reads on another thread opens
// a connection of its own there (the same Params, "ReadOnly=True"); Interrupt may be called
// from any thread.
#include <functional>
#include <memory>

#include "platform/data/DB.h"

struct sqlite3;
struct sqlite3_stmt;
class TSQLCursor;

// What the statements of a text may be and do (TSQLConnection::SetStatementRule):
//  - srAny: any statements; a text of several runs them in order;
//  - srOne: one statement; blanks, line breaks, ";" and comments may follow it, anything else
//    is refused before any of the text runs (ESQLiteError, "... holds more than one
//    statement ...");
//  - srFolderText: one statement that neither attaches nor detaches a database file, writes
//    none (VACUUM INTO) and loads no extension; SQLite refuses such a statement when it is
//    compiled or run ("not authorized"), with what it may not do in the message.
enum TStatementRule : Byte { srAny, srOne, srFolderText };

// The text that follows the first complete statement of SQL, as SQLite's tokenizer ends a
// statement (a CREATE TRIGGER's body keeps its own semicolons; a ";" inside quotes or a comment
// ends nothing), without the blanks, line breaks, ";" and comments around it; empty when the
// text holds at most one statement; a long text is cut after 80 characters, with "...". Reads
// the text only: nothing is compiled or run.
String TextAfterFirstStatement(const String& SQL);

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
  // Compiles the first statement of the text, whose rows are then read one at a time (see
  // TSQLCursor); the cursor must go before the connection closes.
  std::unique_ptr<TSQLCursor> OpenCursor(const String& SQL);

  // The rule the texts of this connection's statements are held to (srAny unless set).
  TStatementRule StatementRule() const { return FRule; }
  void SetStatementRule(TStatementRule Value) { FRule = Value; }

  // Makes the statement running on this connection stop as soon as it can, from any thread:
  // it fails with SQLITE_INTERRUPT (a statement not running is not touched).
  void Interrupt();
  // Called every ProgressSteps steps of SQLite's virtual machine while a statement runs, and
  // at every retry while one waits for a lock: a true answer stops the statement, which
  // fails with SQLITE_INTERRUPT (SQLITE_BUSY while waiting). Unset: it runs to its end.
  std::function<bool()> OnProgress;
  void SetProgressSteps(Integer Steps);

  // Transactions. StartTransaction begins one with BEGIN IMMEDIATE (the write lock is taken at
  // once, so two programs on one database file never interleave their writes); a second start
  // while one is open raises EDatabaseError. Commit and Rollback end it (both raise when none
  // is open).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // How long one statement waits for another connection's lock, in milliseconds, before it
  // fails (0: it fails at once, without a word to OnBusyWait).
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

  // Whether the database has the table (Column empty) or the table's column, names compared as
  // SQLite compares them. Reads the schema only: no statement runs.
  bool SchemaHas(const String& Table, const String& Column = String());

  // The rowid of the last row inserted through this connection (0 when none).
  Int64 LastInsertRowId() const;
  // The rows changed by the most recent INSERT, UPDATE or DELETE.
  Integer ChangeCount() const;
  // The SQLite library's version text, e.g. "3.40.1".
  static String LibraryVersion();

 private:
  friend class TSQLCursor;
  struct TStatementCache;
  // Raises the error of a failed call of Statement, with the text of OnErrorMessage.
  [[noreturn]] void RaiseError(const String& Statement);
  // Refuses, under srOne and srFolderText, a text in which another statement follows the
  // first (Rest: what SQLite left of the text after the first statement).
  void CheckOneStatement(const char16_t* Rest, const char16_t* End, const String& SQL) const;
  // Adds to an error of SQLite's authorizer what the rule refused.
  void TellRefusal(ESQLiteError& Error) const;
  // SQLite's authorizer: under srFolderText no ATTACH, DETACH or load_extension.
  static int Authorize(void* Self, int Action, const char* A, const char* B, const char* C, const char* D);
  // Raises E again with the text of OnErrorMessage, SQLite's own text and the database's file.
  [[noreturn]] void RaiseWithSource(const ESQLiteError& E);
  void InstallProgressHandler();
  void CheckOpen();
  Integer Run(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result);
  // Runs (or, with Compile, only compiles) every statement of the text; a failure carries the
  // statement it happened in.
  Integer RunStatements(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result,
                        bool Compile = false);
  Integer Step(sqlite3_stmt* Stmt, const TParams* AParams, std::unique_ptr<TDataSet>* Result);
  void Release(sqlite3_stmt* Stmt, const String* CacheKey, TStatementRule Rule);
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
  Integer FProgressSteps = 1000;
  TStatementRule FRule = srAny;
  // What the authorizer refused last, for the message of the error that follows.
  const char16_t* FRefused = nullptr;
};

// A statement whose rows are read one at a time, as SQLite makes them: a reader that takes
// each row as it comes (a result grid filling itself) holds no copy of the rows it has
// passed on. Used on the thread of its connection; the statement goes with the cursor.
class TSQLCursor {
 public:
  ~TSQLCursor();
  TSQLCursor(const TSQLCursor&) = delete;
  TSQLCursor& operator=(const TSQLCursor&) = delete;

  Integer FieldCount() const { return FFieldCount; }
  String FieldName(Integer Index) const;
  // The declared type of the column the field reads (empty for expressions).
  String DeclaredType(Integer Index) const;
  // Whether the statement writes nothing.
  bool ReadOnly() const;
  // Whether the text held further statements after this one (the cursor runs only this one).
  bool MoreStatements() const { return FMore; }
  // Steps to the next row: true on a row, false after the last one. A failure raises
  // ESQLiteError as the connection's statements do (SQLITE_INTERRUPT after Interrupt or a
  // stop asked by OnProgress; SQLITE_BUSY when a lock was not had in time).
  bool Next();

  // The values of the current row.
  TFieldValueKind Kind(Integer Index) const;
  Int64 AsInt64(Integer Index) const;
  double AsFloat(Integer Index) const;
  // The bytes of a text (UTF-8) or BLOB, valid until the next Next.
  std::string_view Bytes(Integer Index) const;
  // The value's text as a dataset's field gives it (TField::AsString).
  String AsString(Integer Index) const;

 private:
  friend class TSQLConnection;
  TSQLCursor(TSQLConnection* Connection, sqlite3_stmt* Stmt, bool More, String Sql);
  TSQLConnection* FConnection;
  String FSql;
  sqlite3_stmt* FStmt;
  Integer FFieldCount;
  bool FMore;
  bool FDone = false;
};

// A connection's statement rule for the lifetime of a scope; the rule it had comes back after.
class TStatementRuleScope {
 public:
  TStatementRuleScope(TSQLConnection* Connection, TStatementRule Rule)
      : FConnection(Connection), FPrevious(Connection->StatementRule()) {
    FConnection->SetStatementRule(Rule);
  }
  ~TStatementRuleScope() { FConnection->SetStatementRule(FPrevious); }
  TStatementRuleScope(const TStatementRuleScope&) = delete;
  TStatementRuleScope& operator=(const TStatementRuleScope&) = delete;

 private:
  TSQLConnection* FConnection;
  TStatementRule FPrevious;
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
