// The tables.ini schema path: the CREATE TABLE statements built from the file are run on an
// in-memory database, and the schema lists are loaded from it.
// fuzz-libs: app
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "platform/data/SqlExpr.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile f("tables.ini", fuzz::Bytes(data, size));
  fuzz::Guard([&] {
    TSQLConnection db(nullptr);
    db.Params()->Add(u"Database=:memory:");
    auto statements = CreateTablesSQL(f.Name());
    for (Integer i = 0; i < statements->Count(); ++i)
      fuzz::Guard([&] { db.ExecuteDirect((*statements)[i]); });
  });
  fuzz::Guard([&] { LoadSchema(f.Name()); });
  FreeSchemaLists();
  return 0;
}
