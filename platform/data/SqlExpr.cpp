#include "platform/data/SqlExpr.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>

#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TSQLConnection, TComponent)

namespace {

constexpr size_t kCacheSize = 16;

// True when the rest of a statement text holds only blanks, line breaks and semicolons.
bool OnlyBlanks(const char16_t* p, const char16_t* end) {
  for (; p < end; ++p)
    if (*p != u' ' && *p != u'\t' && *p != u'\r' && *p != u'\n' && *p != u';') return false;
  return true;
}

// The first character of a statement text that is not a blank, a line break, a ";" or part of
// a comment ("--" to the end of the line, "/* */"); End when there is none.
const char16_t* SkipBlanksAndComments(const char16_t* p, const char16_t* end) {
  while (p < end) {
    if (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n' || *p == u'\f' || *p == u'\v' || *p == u';') {
      ++p;
    } else if (*p == u'-' && p + 1 < end && p[1] == u'-') {
      while (p < end && *p != u'\n') ++p;
    } else if (*p == u'/' && p + 1 < end && p[1] == u'*') {
      p += 2;
      while (p < end && !(*p == u'*' && p + 1 < end && p[1] == u'/')) ++p;
      p = p < end ? p + 2 : end;
    } else {
      break;
    }
  }
  return p;
}

// What follows the first statement, trimmed and cut to a length a message can show.
String SecondStatementForMessage(const char16_t* p, const char16_t* end) {
  const char16_t* from = SkipBlanksAndComments(p, end);
  String rest = TrimRight(String(from, static_cast<size_t>(end - from)));
  constexpr size_t kShown = 80;
  if (rest.size() > kShown) rest = rest.substr(0, kShown) + u"...";
  return rest;
}

String MoreStatementsMessage(const char16_t* Rest, const char16_t* End) {
  return u"The text holds more than one statement, and only one may run, so none of it ran (after the first "
         u"statement comes \"" +
         SecondStatementForMessage(Rest, End) + u"\")";
}

}  // namespace

String TextAfterFirstStatement(const String& SQL) {
  // SQLite ends a statement at a ";" token that completes it: each ";" in turn is asked
  // whether the text up to it is complete (one outside quotes and comments, and not inside a
  // CREATE TRIGGER's body).
  String prefix;
  for (size_t at = SQL.find(u';'); at != String::npos; at = SQL.find(u';', at + 1)) {
    prefix.assign(SQL, 0, at + 1);
    if (!sqlite3_complete16(prefix.c_str())) continue;
    const char16_t* rest = SQL.data() + at + 1;
    const char16_t* end = SQL.data() + SQL.size();
    return SkipBlanksAndComments(rest, end) >= end ? String() : SecondStatementForMessage(rest, end);
  }
  return String();
}

// The prepared statements of single-statement texts, most recently used first. A statement
// stays listed while it runs (marked in use), so running a text again costs no copy of it.
struct TSQLConnection::TStatementCache {
  // A statement is compiled under a rule (the authorizer looks at it then), so it is taken
  // again only under the same rule.
  struct TEntry {
    String Sql;
    sqlite3_stmt* Stmt;
    bool InUse;
    TStatementRule Rule;
  };
  std::vector<TEntry> Entries;

  sqlite3_stmt* Take(const String& sql, TStatementRule rule) {
    for (size_t i = 0; i < Entries.size(); ++i) {
      TEntry& e = Entries[i];
      if (!e.InUse && e.Rule == rule && e.Sql.size() == sql.size() &&
          std::memcmp(e.Sql.data(), sql.data(), sql.size() * sizeof(char16_t)) == 0) {
        e.InUse = true;
        sqlite3_stmt* stmt = e.Stmt;
        if (i > 0) std::rotate(Entries.begin(), Entries.begin() + static_cast<std::ptrdiff_t>(i),
                               Entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return stmt;
      }
    }
    return nullptr;
  }
  // A listed statement is free again; false when it is not listed.
  bool Return(sqlite3_stmt* stmt) {
    for (TEntry& e : Entries)
      if (e.Stmt == stmt) {
        e.InUse = false;
        return true;
      }
    return false;
  }
  // Lists a new statement, dropping the least recently used free one when the list is full.
  void Add(const String& sql, sqlite3_stmt* stmt, TStatementRule rule) {
    if (Entries.size() >= kCacheSize) {
      auto victim = std::find_if(Entries.rbegin(), Entries.rend(), [](const TEntry& e) { return !e.InUse; });
      if (victim == Entries.rend()) {
        sqlite3_finalize(stmt);
        return;
      }
      sqlite3_finalize(victim->Stmt);
      Entries.erase(std::next(victim).base());
    }
    Entries.insert(Entries.begin(), TEntry{sql, stmt, false, rule});
  }
  // Statements still running are finalized by their own release.
  void Clear() {
    for (auto& e : Entries)
      if (!e.InUse) sqlite3_finalize(e.Stmt);
    Entries.clear();
  }
  ~TStatementCache() { Clear(); }
};

namespace {

// Runs a function when the scope ends, also when an exception leaves it.
template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : FFunc(std::move(f)) {}
  TScopeExit(const TScopeExit&) = delete;
  ~TScopeExit() { FFunc(); }

 private:
  F FFunc;
};

}  // namespace

TSQLConnection::TSQLConnection(TComponent* AOwner)
    : TComponent(AOwner), FParams(std::make_unique<TStringList>()), FCache(std::make_unique<TStatementCache>()) {}

TSQLConnection::~TSQLConnection() { SetConnected(false); }


void TSQLConnection::SetConnected(bool Value) {
  if (Value == Connected()) return;
  if (!Value) {
    FCache->Clear();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    return;
  }
  const String path = FParams->Values(u"Database");
  if (Trim(path).empty()) throw EDatabaseError(u"No database file is given (parameter Database)");
  const bool failIfMissing = StrToBoolDef(Trim(FParams->Values(u"FailIfMissing")), false);
  int flags = SQLITE_OPEN_READWRITE | (failIfMissing ? 0 : SQLITE_OPEN_CREATE);
  if (StrToBoolDef(Trim(FParams->Values(u"ReadOnly")), false)) flags = SQLITE_OPEN_READONLY;
  // One thread at a time uses a connection: SQLite need not lock it at every call.
  flags |= SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const std::string path8 = StringToUtf8(path);
  int rc = sqlite3_open_v2(path8.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    String msg = db ? Utf8ToString(sqlite3_errmsg(db)) : Utf8ToString(sqlite3_errstr(rc));
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    ESQLiteError e(msg + u": " + path, ext);
    e.SetSource(msg, path);
    throw e;
  }
  sqlite3_extended_result_codes(db, 1);
  // No statement loads an extension: not the C call, nor the SQL function load_extension().
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_enable_load_extension(db, 0);
  // Another program's lock is waited for (the schema read below waits as well).
  sqlite3_busy_handler(db, &TSQLConnection::BusyHandler, this);
  FBusySince = -1;
  // Stored application SQL writes text literals in double quotes; builds that switch this
  // legacy form off by default get it back here.
#ifdef SQLITE_DBCONFIG_DQS_DML
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
#endif
  // Reading the schema is the first access to the file: a file that is not a database fails
  // here, with its path in the message.
  char* err = nullptr;
  rc = sqlite3_exec(db, "PRAGMA foreign_keys=ON; SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
  EndBusyWait();
  if (rc != SQLITE_OK) {
    const String raw = Utf8ToString(err ? err : sqlite3_errstr(rc));
    int ext = sqlite3_extended_errcode(db);
    sqlite3_free(err);
    sqlite3_close_v2(db);
    // SQLite's text names no file: the path follows it; OnErrorMessage's own text is given as it is.
    ESQLiteError e(OnErrorMessage ? OnErrorMessage(ext, raw) : raw + u": " + path, ext);
    e.SetSource(raw, path);
    throw e;
  }
  FDb = db;
  sqlite3_set_authorizer(db, &TSQLConnection::Authorize, this);
  InstallProgressHandler();
  sqlite3_trace_v2(
      db, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* text) -> int {
        auto* self = static_cast<TSQLConnection*>(context);
        if (self->OnTrace && text) self->OnTrace(Utf8ToString(static_cast<const char*>(text)));
        return 0;
      },
      this);
}

bool TSQLConnection::InTransaction() const { return FDb && sqlite3_get_autocommit(FDb) == 0; }

void TSQLConnection::StartTransaction() {
  CheckOpen();
  if (InTransaction()) throw EDatabaseError(u"A transaction is already open on this connection");
  ExecuteDirect(u"BEGIN IMMEDIATE");
}

void TSQLConnection::Commit() {
  if (!InTransaction()) throw EDatabaseError(u"No transaction is open on this connection");
  ExecuteDirect(u"COMMIT");
}

void TSQLConnection::Rollback() {
  if (!InTransaction()) throw EDatabaseError(u"No transaction is open on this connection");
  ExecuteDirect(u"ROLLBACK");
}

void TSQLConnection::CheckOpen() {
  if (!FDb) SetConnected(true);
}

int TSQLConnection::Authorize(void* Self, int Action, const char*, const char* B, const char*, const char*) {
  auto* self = static_cast<TSQLConnection*>(Self);
  if (self->FRule != srFolderText) return SQLITE_OK;
  // VACUUM INTO attaches the file it writes, and is refused here as well.
  if (Action == SQLITE_ATTACH || Action == SQLITE_DETACH) {
    self->FRefused = u"this statement may not attach, detach or write another database file (ATTACH, DETACH, "
                     u"VACUUM INTO)";
    return SQLITE_DENY;
  }
  if (Action == SQLITE_FUNCTION && B && sqlite3_stricmp(B, "load_extension") == 0) {
    self->FRefused = u"this statement may not load an extension";
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

void TSQLConnection::TellRefusal(ESQLiteError& Error) const {
  // Set only by a refusal of the call that failed (each call starts without one).
  if (FRefused) Error.SetMessage(Error.Message() + u": " + FRefused);
}

void TSQLConnection::CheckOneStatement(const char16_t* Rest, const char16_t* End, const String& SQL) const {
  if (FRule == srAny || SkipBlanksAndComments(Rest, End) >= End) return;
  throw ESQLiteError(MoreStatementsMessage(Rest, End), SQLITE_ERROR, Trim(SQL));
}

namespace {
Int64 SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void TSQLConnection::InstallProgressHandler() {
  if (!FDb) return;
  sqlite3_progress_handler(
      FDb, FProgressSteps,
      [](void* Self) -> int {
        auto* self = static_cast<TSQLConnection*>(Self);
        return self->OnProgress && self->OnProgress() ? 1 : 0;
      },
      this);
}

void TSQLConnection::SetProgressSteps(Integer Steps) {
  FProgressSteps = Steps < 1 ? 1 : Steps;
  InstallProgressHandler();
}

void TSQLConnection::Interrupt() {
  if (FDb) sqlite3_interrupt(FDb);
}

int TSQLConnection::BusyHandler(void* Self, int Count) {
  // Short sleeps first (most locks are held for a few milliseconds), then 100 ms steps.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  auto* self = static_cast<TSQLConnection*>(Self);
  if (self->FBusyTimeout <= 0) return 0;
  if (self->OnProgress && self->OnProgress()) return 0;
  const Int64 now = SteadyMilliseconds();
  if (self->FBusySince < 0) {
    self->FBusySince = now;
    if (self->OnBusyWait) self->OnBusyWait(true);
  }
  const Int64 left = self->FBusySince + self->FBusyTimeout - now;
  if (left <= 0) return 0;
  const int n = static_cast<int>(std::size(kDelays));
  const Int64 delay = std::min<Int64>(Count < n ? kDelays[Count] : kDelays[n - 1], left);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return 1;
}

void TSQLConnection::EndBusyWait() {
  if (FBusySince < 0) return;
  FBusySince = -1;
  if (OnBusyWait) OnBusyWait(false);
}

namespace {

[[noreturn]] void RaiseDb(sqlite3* db) {
  throw ESQLiteError(Utf8ToString(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// Whether a parameter name of the statement (UTF-8) names the parameter, ignoring case; ASCII
// names are compared without converting them.
bool SameParamName(const char* utf8, const String& name) {
  size_t i = 0;
  for (; utf8[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) return AnsiSameText(Utf8ToString(utf8), name);
    if (i >= name.size()) return false;
    char16_t a = c, b = name[i];
    if (a >= u'a' && a <= u'z') a -= 32;
    if (b >= u'a' && b <= u'z') b -= 32;
    if (a != b) return false;
  }
  return i == name.size();
}

void BindParams(sqlite3* db, sqlite3_stmt* st, const TParams* params) {
  const int n = sqlite3_bind_parameter_count(st);
  int positional = 0;
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(st, i);
    const TParam* p = nullptr;
    if (!name) {
      if (params && positional < params->Count()) p = params->Items(positional);
      ++positional;
    } else if (name[0] == '?') {
      int idx = std::atoi(name + 1);
      if (params && idx >= 1 && idx <= params->Count()) p = params->Items(idx - 1);
    } else if (params) {
      // Parameters are usually listed in the order the statement uses them.
      const char* bare = name + 1;
      if (i - 1 < params->Count() && SameParamName(bare, params->Items(i - 1)->Name()))
        p = params->Items(i - 1);
      for (Integer k = 0; !p && k < params->Count(); ++k)
        if (SameParamName(bare, params->Items(k)->Name())) p = params->Items(k);
    }
    if (!p) throw EDatabaseError(u"No value for parameter '" + Utf8ToString(name ? name : "?") + u"'");
    int rc = SQLITE_OK;
    switch (p->Kind()) {
      case fvkNull: rc = sqlite3_bind_null(st, i); break;
      case fvkInteger: rc = sqlite3_bind_int64(st, i, p->AsInt64()); break;
      case fvkFloat: rc = sqlite3_bind_double(st, i, p->AsFloat()); break;
      case fvkText: {
        const String& s = p->AsString();
        rc = sqlite3_bind_text16(st, i, s.empty() ? u"" : s.data(), static_cast<int>(s.size() * 2), SQLITE_STATIC);
        break;
      }
      case fvkBlob: {
        const TBytes& b = p->AsBlob();
        rc = b.empty() ? sqlite3_bind_zeroblob(st, i, 0)
                       : sqlite3_bind_blob64(st, i, b.data(), b.size(), SQLITE_STATIC);
        break;
      }
    }
    if (rc != SQLITE_OK) RaiseDb(db);
  }
}

void FillDataSet(sqlite3* db, sqlite3_stmt* st, TDataSet* ds, int firstStep) {
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    ds->AddField(Utf8ToString(name ? name : ""), Utf8ToString(decl ? decl : ""));
  }
  int rc = firstStep;
  {
    // The connection's mutex is held for the whole walk, so each cell is read through one
    // column call and the value functions, which do not lock again.
    sqlite3_mutex* mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    struct TLeave {
      sqlite3_mutex* M;
      ~TLeave() { sqlite3_mutex_leave(M); }
    } leave{mutex};
    while (rc == SQLITE_ROW) {
      TDataSet::TRowWriter row = ds->AppendRow();
      for (int i = 0; i < n; ++i) {
        sqlite3_value* v = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(v)) {
          case SQLITE_INTEGER: row.SetInteger(i, sqlite3_value_int64(v)); break;
          case SQLITE_FLOAT: row.SetFloat(i, sqlite3_value_double(v)); break;
          case SQLITE_TEXT: {
            const unsigned char* p = sqlite3_value_text(v);
            row.SetText(i, p, static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
          }
          case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            row.SetBlob(i, p, static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
          }
          default: row.SetNull(i); break;
        }
      }
      rc = sqlite3_step(st);
    }
  }
  if (rc != SQLITE_DONE) RaiseDb(db);
}

}  // namespace

Integer TSQLConnection::ExecuteDirect(const String& SQL) { return Execute(SQL, nullptr); }

Integer TSQLConnection::Execute(const String& SQL, const TParams* AParams) {
  return Run(SQL, AParams, nullptr);
}

std::unique_ptr<TDataSet> TSQLConnection::Query(const String& SQL, const TParams* AParams) {
  std::unique_ptr<TDataSet> result;
  Run(SQL, AParams, &result);
  if (!result) {
    result = std::make_unique<TDataSet>(nullptr);
    result->EndFill();
  }
  return result;
}

Integer TSQLConnection::Run(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result) {
  CheckOpen();
  // Each statement text has its own wait for locks; a wait ends with the statement.
  FBusySince = -1;
  FRefused = nullptr;
  TScopeExit waited([this] { EndBusyWait(); });
  try {
    return RunStatements(SQL, AParams, Result);
  } catch (ESQLiteError& e) {
    TellRefusal(e);
    RaiseWithSource(e);
  }
}

void TSQLConnection::Prepare(const String& SQL) {
  CheckOpen();
  FRefused = nullptr;
  try {
    RunStatements(SQL, nullptr, nullptr, true);
  } catch (ESQLiteError& e) {
    TellRefusal(e);
    RaiseWithSource(e);
  }
}

Integer TSQLConnection::RunStatements(const String& SQL, const TParams* AParams, std::unique_ptr<TDataSet>* Result,
                                     bool Compile) {
  sqlite3* db = FDb;
  Integer changed = 0;

  // A text seen before as a single statement comes from the cache.
  if (sqlite3_stmt* cached = Compile ? nullptr : FCache->Take(SQL, FRule)) {
    TScopeExit done([&] { Release(cached, &SQL, FRule); });
    try {
      return Step(cached, AParams, Result);
    } catch (ESQLiteError& e) {
      e.SetStatement(SQL);
      throw;
    }
  }

  if (SQL.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
    throw EDatabaseError(u"The statement text is too long");
  // SQLite ends a statement text at a NUL: what follows would be dropped silently (and the
  // loop below would not get past it). Refused before anything runs.
  if (SQL.find(u'\0') != String::npos)
    throw ESQLiteError(u"The statement text contains a NUL character (U+0000)", SQLITE_ERROR);
  const char16_t* p = SQL.data();
  const char16_t* end = p + SQL.size();
  bool first = true;
  while (p < end && !OnlyBlanks(p, end)) {
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    const int bytes = static_cast<int>((end - p) * sizeof(char16_t));
    int rc = sqlite3_prepare16_v3(db, p, bytes, Compile ? 0 : SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    const char16_t* next = rc == SQLITE_OK && tail ? static_cast<const char16_t*>(tail) : end;
    // The failing statement as far as SQLite read it (the rest of the text when it did not
    // compile); made only for an error.
    const auto statement = [&] { return Trim(String(p, static_cast<size_t>(std::max<ptrdiff_t>(next - p, 0)))); };
    if (rc != SQLITE_OK) {
      sqlite3_finalize(raw);
      try {
        RaiseDb(db);
      } catch (ESQLiteError& e) {
        e.SetStatement(statement());
        throw;
      }
    }
    if (next <= p || next > end) {  // no progress: never loop on the same text
      sqlite3_finalize(raw);
      throw ESQLiteError(u"The statement text cannot be read past character " + IntToStr(Integer(p - SQL.data()) + 1),
                         SQLITE_ERROR, statement());
    }
    if (!raw) {  // a comment or an empty statement
      p = next;
      continue;
    }
    if (first) {
      try {
        CheckOneStatement(next, end, SQL);
      } catch (...) {
        sqlite3_finalize(raw);
        throw;
      }
    }
    if (Compile) {
      first = false;
      sqlite3_finalize(raw);
      p = next;
      continue;
    }
    // Only a text that is exactly one statement is cached.
    const bool single = first && OnlyBlanks(next, end);
    {
      TScopeExit done([&] { Release(raw, single ? &SQL : nullptr, FRule); });
      try {
        changed = Step(raw, AParams, Result);
      } catch (ESQLiteError& e) {
        e.SetStatement(statement());
        throw;
      }
    }
    first = false;
    p = next;
  }
  return changed;
}

void TSQLConnection::Release(sqlite3_stmt* Stmt, const String* CacheKey, TStatementRule Rule) {
  sqlite3_reset(Stmt);
  sqlite3_clear_bindings(Stmt);
  // A statement of a connection closed (and maybe reopened) meanwhile is not kept.
  if (!FDb || sqlite3_db_handle(Stmt) != FDb) {
    sqlite3_finalize(Stmt);
    return;
  }
  if (FCache->Return(Stmt)) return;
  if (CacheKey)
    FCache->Add(*CacheKey, Stmt, Rule);
  else
    sqlite3_finalize(Stmt);
}

Integer TSQLConnection::Step(sqlite3_stmt* st, const TParams* AParams, std::unique_ptr<TDataSet>* Result) {
  sqlite3* db = FDb;
  BindParams(db, st, AParams);
  const int before = sqlite3_total_changes(db);
  int rc = sqlite3_step(st);
  if (Result && sqlite3_column_count(st) > 0) {
    auto ds = std::make_unique<TDataSet>(nullptr);
    FillDataSet(db, st, ds.get(), rc);
    ds->EndFill();
    *Result = std::move(ds);
  } else {
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) RaiseDb(db);
  }
  return sqlite3_total_changes(db) != before ? sqlite3_changes(db) : 0;
}

void TSQLConnection::RaiseError(const String& Statement) {
  ESQLiteError error(Utf8ToString(sqlite3_errmsg(FDb)), sqlite3_extended_errcode(FDb), Statement);
  TellRefusal(error);
  RaiseWithSource(error);
}

void TSQLConnection::RaiseWithSource(const ESQLiteError& E) {
  const String raw = E.RawMessage();
  ESQLiteError e(OnErrorMessage ? OnErrorMessage(E.ErrorCode(), raw) : raw, E.ErrorCode(), E.Statement());
  e.SetSource(raw, FParams->Values(u"Database"));
  throw e;
}

std::unique_ptr<TSQLCursor> TSQLConnection::OpenCursor(const String& SQL) {
  CheckOpen();
  if (SQL.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
    throw EDatabaseError(u"The statement text is too long");
  if (SQL.find(u'\0') != String::npos)
    throw ESQLiteError(u"The statement text contains a NUL character (U+0000)", SQLITE_ERROR);
  sqlite3_stmt* st = nullptr;
  const void* tail = nullptr;
  FBusySince = -1;
  FRefused = nullptr;
  TScopeExit waited([this] { EndBusyWait(); });
  if (sqlite3_prepare16_v3(FDb, SQL.data(), static_cast<int>(SQL.size() * sizeof(char16_t)), 0, &st, &tail) != SQLITE_OK) {
    sqlite3_finalize(st);
    RaiseError(Trim(SQL));
  }
  const char16_t* rest = tail ? static_cast<const char16_t*>(tail) : SQL.data() + SQL.size();
  try {
    CheckOneStatement(rest, SQL.data() + SQL.size(), SQL);
  } catch (ESQLiteError& e) {
    sqlite3_finalize(st);
    if (OnErrorMessage) e.SetMessage(OnErrorMessage(e.ErrorCode(), e.Message()));
    throw;
  }
  // A text of comments only gives a cursor without fields or rows.
  const bool more = !OnlyBlanks(rest, SQL.data() + SQL.size());
  return std::unique_ptr<TSQLCursor>(
      new TSQLCursor(this, st, more, Trim(String(SQL.data(), static_cast<size_t>(rest - SQL.data())))));
}

// --- TSQLCursor ------------------------------------------------------------------------------

TSQLCursor::TSQLCursor(TSQLConnection* Connection, sqlite3_stmt* Stmt, bool More, String Sql)
    : FConnection(Connection),
      FSql(std::move(Sql)),
      FStmt(Stmt),
      FFieldCount(Stmt ? sqlite3_column_count(Stmt) : 0),
      FMore(More) {}

TSQLCursor::~TSQLCursor() { sqlite3_finalize(FStmt); }

String TSQLCursor::FieldName(Integer Index) const {
  const char* name = Index >= 0 && Index < FFieldCount ? sqlite3_column_name(FStmt, Index) : nullptr;
  return Utf8ToString(name ? name : "");
}

String TSQLCursor::DeclaredType(Integer Index) const {
  const char* decl = Index >= 0 && Index < FFieldCount ? sqlite3_column_decltype(FStmt, Index) : nullptr;
  return Utf8ToString(decl ? decl : "");
}

bool TSQLCursor::ReadOnly() const { return !FStmt || sqlite3_stmt_readonly(FStmt) != 0; }

bool TSQLCursor::Next() {
  if (FDone || !FStmt) return false;
  FConnection->FBusySince = -1;
  int rc;
  {
    TScopeExit waited([this] { FConnection->EndBusyWait(); });
    rc = sqlite3_step(FStmt);
  }
  if (rc == SQLITE_ROW) return true;
  FDone = true;
  if (rc == SQLITE_DONE) return false;
  FConnection->RaiseError(FSql);
}

TFieldValueKind TSQLCursor::Kind(Integer Index) const {
  switch (sqlite3_column_type(FStmt, Index)) {
    case SQLITE_INTEGER: return fvkInteger;
    case SQLITE_FLOAT: return fvkFloat;
    case SQLITE_TEXT: return fvkText;
    case SQLITE_BLOB: return fvkBlob;
    default: return fvkNull;
  }
}

Int64 TSQLCursor::AsInt64(Integer Index) const { return sqlite3_column_int64(FStmt, Index); }

double TSQLCursor::AsFloat(Integer Index) const { return sqlite3_column_double(FStmt, Index); }

std::string_view TSQLCursor::Bytes(Integer Index) const {
  const void* p = sqlite3_column_type(FStmt, Index) == SQLITE_BLOB
                      ? sqlite3_column_blob(FStmt, Index)
                      : static_cast<const void*>(sqlite3_column_text(FStmt, Index));
  const int n = sqlite3_column_bytes(FStmt, Index);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

String TSQLCursor::AsString(Integer Index) const {
  const TFieldValueKind kind = Kind(Index);
  switch (kind) {
    case fvkInteger: return ValueText(kind, AsInt64(Index), 0, nullptr, 0);
    case fvkFloat: return ValueText(kind, 0, AsFloat(Index), nullptr, 0);
    case fvkText:
    case fvkBlob: {
      const std::string_view b = Bytes(Index);
      return ValueText(kind, 0, 0, b.data(), b.size());
    }
    default: return String();
  }
}

bool TSQLConnection::SchemaHas(const String& Table, const String& Column) {
  CheckOpen();
  const std::string table = StringToUtf8(Table), column = StringToUtf8(Column);
  return sqlite3_table_column_metadata(FDb, "main", table.c_str(), Column.empty() ? nullptr : column.c_str(), nullptr,
                                       nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Int64 TSQLConnection::LastInsertRowId() const { return FDb ? sqlite3_last_insert_rowid(FDb) : 0; }

Integer TSQLConnection::ChangeCount() const { return FDb ? sqlite3_changes(FDb) : 0; }

String TSQLConnection::LibraryVersion() { return Utf8ToString(sqlite3_libversion()); }
