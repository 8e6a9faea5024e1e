#pragma once
// The result grid over a database of its own: the test's tables.ini loaded as the
// application's schema in a temporary application folder, its tables made in a new database in
// memory, and a form with the grid "Grid" bound to that database. The format settings a test
// changes are put back afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "tests/app/TestFolder.h"

class TResultGridTest : public ::testing::Test {
 public:
  void SetUp() override {
    Application->Initialize();
    TLang = EnglishTexts();
    SavedSettings = FormatSettings;
  }
  void TearDown() override {
    Form.reset();
    Db.reset();
    FreeSchemaLists();
    SetAppFolder(String());
    FormatSettings = SavedSettings;
  }
  // Tables (a tables.ini) as the schema and as the tables of a new database; the form and the
  // grid on it.
  void Open(const char* Tables) {
    Dir.Write("tables.ini", Tables);
    SetAppFolder(Dir.Dir());
    LoadSchema(Dir.File("tables.ini"));
    Db = std::make_unique<TSQLConnection>(nullptr);
    Db->Params()->Add(u"Database=:memory:");
    auto create = CreateTablesSQL(Dir.File("tables.ini"));
    for (Integer i = 0; i < create->Count(); ++i) Db->ExecuteDirect((*create)[i]);
    Form = std::make_unique<TForm>(nullptr);
    Grid = Make<TdbStringGridEx>(u"Grid");
    Grid->SetdbSQLConnection(Db.get());
  }
  // A control (or component) named Name on the form.
  template <class T>
  T* Make(const String& Name) {
    auto* c = new T(Form.get());
    c->SetName(Name);
    if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(Form.get());
    return c;
  }

  TFormatSettings SavedSettings;
  TTestFolder Dir;
  std::unique_ptr<TSQLConnection> Db;
  std::unique_ptr<TForm> Form;
  TdbStringGridEx* Grid = nullptr;
};
