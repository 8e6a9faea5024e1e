// A second connection to an application's database file, as another user's program has it.
#pragma once

#include <string>

#include "platform/data/SqlExpr.h"
#include "tests/TestText.h"

class TOtherUser {
 public:
  explicit TOtherUser(const String& File) : Db(nullptr) {
    Db.Params()->Add(u"Database=" + File);
    Db.Open();
  }
  // The first column of the first row of Sql, as text; "<none>" without a row.
  std::string Value(const String& Sql) {
    auto q = Db.Query(Sql);
    if (q->IsEmpty()) return "<none>";
    q->First();
    return U8(q->Fields(0)->AsString());
  }
  TSQLConnection Db;
};
