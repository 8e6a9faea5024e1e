// The floor of the report benchmarks: a query run over an open SQLite database with every
// column of every row read, as a report's dataset reads them.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <string>

// Runs Sql over Db and reads every column of every row.
inline void WalkQuery(sqlite3* Db, const std::string& Sql) {
  size_t bytes = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_TEXT)
        bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
      else
        benchmark::DoNotOptimize(sqlite3_column_double(st, c));
    }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(bytes);
}
