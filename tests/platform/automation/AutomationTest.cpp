/*
 * Builds a small automation server from C++ objects and drives it by member name through late
 * binding, checking registration, values, error texts and object lifetime. Calls lead from the
 * application through workbook and sheets to a range, and each step returns a new object holding
 * the same shared TBook, so what one range writes another can read. The fixture registers the
 * server before each test, then unregisters it and expects gLiveObjects to be back at zero. A test
 * must therefore have released its variants by the time its body returns.
 */
#include "platform/automation/ComObj.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A small spreadsheet server: an application with workbooks, sheets and cell ranges. Every
// object made by a call is a new automation object over shared data, as real servers hand
// out new references.
int gLiveObjects = 0;

struct TBook {
  // Keyed by {row, column}. Reads use operator[] too, so reading a cell that was never written
  // inserts an empty Variant.
  std::map<std::pair<int, int>, Variant> Cells;
  bool Visible = false;
};

// Base of all the server's objects: the leak check sees only what is constructed and destroyed
// through it.
class TCounted : public TAutomationObject {
 public:
  explicit TCounted(String name) : TAutomationObject(std::move(name)) { ++gLiveObjects; }
  ~TCounted() override { --gLiveObjects; }
};

// A block of cells given by its first and last corner, both inclusive. The loops count upward, so
// the first corner must not lie below or to the right of the last.
class TRange : public TCounted {
 public:
  TRange(std::shared_ptr<TBook> book, int r1, int c1, int r2, int c2)
      : TCounted(u"Range"), FBook(std::move(book)), FR1(r1), FC1(c1), FR2(r2), FC2(c2) {
    DefineProperty(u"Value", [this](const TVariantArgs&) { return GetValue(); },
                   [this](const TVariantArgs&, const Variant& v) { PutValue(v); });
    DefineProperty(u"Row", [this](const TVariantArgs&) { return Variant(FR1); });
    DefineProperty(u"Column", [this](const TVariantArgs&) { return Variant(FC1); });
    DefineMethod(u"Select", [](const TVariantArgs&) { return Variant(); });
  }

 private:
  // A single cell yields its bare value; a larger block yields a two-dimensional array whose
  // bounds start at 1 wherever the block lies. For rows 2 to 3 and columns 4 to 6 the bounds are
  // {1, 2, 1, 3}, and cell {3, 5} becomes element {2, 2}.
  Variant GetValue() {
    if (FR1 == FR2 && FC1 == FC2) return FBook->Cells[{FR1, FC1}];
    Variant a = VarArrayCreate({1, FR2 - FR1 + 1, 1, FC2 - FC1 + 1}, varVariant);
    for (int r = FR1; r <= FR2; ++r)
      for (int c = FC1; c <= FC2; ++c) a.PutElement({r - FR1 + 1, c - FC1 + 1}, FBook->Cells[{r, c}]);
    return a;
  }
  // A plain value fills the whole block. An array is laid down from the first corner, and its own
  // bounds, not the block's, decide how many cells are written.
  void PutValue(const Variant& v) {
    if (!v.IsArray()) {
      for (int r = FR1; r <= FR2; ++r)
        for (int c = FC1; c <= FC2; ++c) FBook->Cells[{r, c}] = v;
      return;
    }
    // Subtracting the low bounds lets arrays start at any index: with low bounds of 0 and a first
    // corner of {5, 3}, element {1, 2} goes to cell {6, 5}.
    const int lr = v.ArrayLowBound(1), lc = v.ArrayLowBound(2);
    for (int r = lr; r <= v.ArrayHighBound(1); ++r)
      for (int c = lc; c <= v.ArrayHighBound(2); ++c)
        FBook->Cells[{FR1 + r - lr, FC1 + c - lc}] = v.GetElement({r, c});
  }
  std::shared_ptr<TBook> FBook;
  int FR1, FC1, FR2, FC2;
};

class TSheet : public TCounted {
 public:
  explicit TSheet(std::shared_ptr<TBook> book) : TCounted(u"Worksheet"), FBook(std::move(book)) {
    // No setter, and exactly two indexes; the failure test passes one and expects
    // DISP_E_BADPARAMCOUNT.
    DefineProperty(u"Cells", [this](const TVariantArgs& a) {
      return (new TRange(FBook, a[0].AsInteger(), a[1].AsInteger(), a[0].AsInteger(), a[1].AsInteger()))->AsVariant();
    }, nullptr, 2, 2);
    // Range(first cell, last cell): two range objects.
    DefineProperty(u"Range", [this](const TVariantArgs& a) {
      // With one argument the same object supplies both corners. Only its Row and Column are read,
      // so the result is a single cell even if the argument is a larger block.
      Variant first = a[0], last = a.size() > 1 ? a[1] : a[0];
      return (new TRange(FBook, VarDispGet(first, u"Row").AsInteger(), VarDispGet(first, u"Column").AsInteger(),
                         VarDispGet(last, u"Row").AsInteger(), VarDispGet(last, u"Column").AsInteger()))
          ->AsVariant();
    }, nullptr, 1, 2);
    DefineMethod(u"Activate", [](const TVariantArgs&) { return Variant(); });
  }

 private:
  std::shared_ptr<TBook> FBook;
};

class TSheets : public TCounted {
 public:
  explicit TSheets(std::shared_ptr<TBook> book) : TCounted(u"Sheets"), FBook(std::move(book)) {
    DefineProperty(u"Count", [](const TVariantArgs&) { return Variant(1); });
    DefineProperty(u"Item", [this](const TVariantArgs& a) {
      // The caller gets this as DISP_E_EXCEPTION, with this text as the description and the
      // object's name, Sheets, as the source.
      if (a[0].AsInteger() != 1) throw EListError(u"No such sheet");
      return (new TSheet(FBook))->AsVariant();
    }, nullptr, 1, 1);
    SetDefaultMember(u"Item");
  }

 private:
  std::shared_ptr<TBook> FBook;
};

class TWorkbook : public TCounted {
 public:
  explicit TWorkbook(std::shared_ptr<TBook> book) : TCounted(u"Workbook"), FBook(std::move(book)) {
    DefineProperty(u"Sheets", [this](const TVariantArgs&) { return (new TSheets(FBook))->AsVariant(); });
    // The return type is spelled out because a lambda that only throws would otherwise deduce
    // void.
    DefineMethod(u"SaveAs", [](const TVariantArgs&) -> Variant { throw EInOutError(u"disk full"); }, 1, 10);
  }

 private:
  std::shared_ptr<TBook> FBook;
};

class TWorkbooks : public TCounted {
 public:
  explicit TWorkbooks(std::shared_ptr<TBook> book) : TCounted(u"Workbooks"), FBook(std::move(book)) {
    // Adds no second book: the new object refers to the same TBook that ActiveWorkbook hands out.
    DefineMethod(u"Add", [this](const TVariantArgs&) { return (new TWorkbook(FBook))->AsVariant(); });
  }

 private:
  std::shared_ptr<TBook> FBook;
};

class TApplication : public TCounted {
 public:
  TApplication() : TCounted(u"Test.Application"), FBook(std::make_shared<TBook>()) {
    DefineProperty(u"Workbooks", [this](const TVariantArgs&) { return (new TWorkbooks(FBook))->AsVariant(); });
    DefineProperty(u"ActiveWorkbook", [this](const TVariantArgs&) { return (new TWorkbook(FBook))->AsVariant(); });
    DefineProperty(u"Visible", [this](const TVariantArgs&) { return Variant(FBook->Visible); },
                   [this](const TVariantArgs&, const Variant& v) { FBook->Visible = v.AsBoolean(); });
    // Has no setter, which the failure test relies on: assigning Name must report a missing
    // member.
    DefineProperty(u"Name", [](const TVariantArgs&) { return Variant(u"Test"); });
  }

 private:
  std::shared_ptr<TBook> FBook;
};

class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAutomationServer(u"Test.Application", [] { return new TApplication; });
  }
  // The registry test has already removed the name when this runs, so unregistering an absent name
  // has to be harmless.
  void TearDown() override {
    UnregisterAutomationServer(u"Test.Application");
    // The counter is not reset between tests, so a leak in one also fails those that follow in the
    // same run.
    EXPECT_EQ(gLiveObjects, 0) << "automation objects leaked";
  }
};

TEST_F(Automation, RegistryResolvesProgIDsIgnoringCase) {
  EXPECT_TRUE(IsProgIDRegistered(u"Test.Application"));
  EXPECT_TRUE(IsProgIDRegistered(u"test.APPLICATION"));
  EXPECT_FALSE(IsProgIDRegistered(u"Missing.Application"));
  try {
    CreateOleObject(u"Missing.Application");
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), u"Invalid class string");
    EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING);
  }
  Variant app = CreateOleObject(u"test.application");
  EXPECT_EQ(VarType(app), varDispatch);
  EXPECT_EQ(VarToStr(VarDispGet(app, u"Name")), u"Test");
  // Removes only the name; the object in app lives on until the test body ends.
  UnregisterAutomationServer(u"TEST.Application");
  EXPECT_FALSE(IsProgIDRegistered(u"Test.Application"));
}

TEST_F(Automation, SpreadsheetCallSequenceWorksThroughLateBinding) {
  Variant app = CreateOleObject(u"Test.Application");
  // The case differs from the defined Workbooks on purpose of the check: member names, like
  // ProgIDs, must match regardless of case.
  VarDispInvoke(VarDispGet(app, u"WorkBooks"), u"Add");
  // Sheets[1]: the property takes no index, so its value's default member (Item) gets it.
  Variant sheet = VarDispGet(VarDispGet(app, u"ActiveWorkBook"), u"Sheets", {Variant(1)});
  VarDispInvoke(sheet, u"activate");

  Variant data = VarArrayCreate({1, 2, 1, 3}, varVariant);
  // Each element names its own position, {2, 3} holding "r23", so swapped or shifted indexes would
  // show up below.
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) data.PutElement({r, c}, Variant(String(u"r") + char16_t(u'0' + r) + char16_t(u'0' + c)));
  Variant range = VarDispGet(sheet, u"Range", {VarDispGet(sheet, u"Cells", {Variant(1), Variant(1)}),
                                                VarDispGet(sheet, u"Cells", {Variant(2), Variant(3)})});
  VarDispPut(range, u"Value", {}, data);

  // Reads through a new range object, so the value must have come from the shared book.
  EXPECT_EQ(VarToStr(VarDispGet(VarDispGet(sheet, u"Cells", {Variant(2), Variant(3)}), u"Value")), u"r23");
  Variant back = VarDispGet(range, u"VALUE");
  ASSERT_TRUE(back.IsArray());
  EXPECT_EQ(VarToStr(back.GetElement({1, 2})), u"r12");

  VarDispPut(app, u"Visible", {}, Variant(true));
  EXPECT_TRUE(VarDispGet(app, u"visible").AsBoolean());
}

TEST_F(Automation, FailuresUseTheAutomationErrorForm) {
  Variant app = CreateOleObject(u"Test.Application");
  Variant sheet = VarDispGet(VarDispGet(app, u"ActiveWorkbook"), u"Sheets", {Variant(1)});
  struct Case {
    std::function<void()> call;
    Integer code;
    String message;
  };
  // The lambdas capture app and sheet by reference and run only in the loop below, while both are
  // still alive.
  const Case cases[] = {
      {[&] { VarDispGet(app, u"Colour"); }, DISP_E_MEMBERNOTFOUND, u"OLE error 80020003: Colour: Member not found"},
      {[&] { VarDispInvoke(app, u"Quit"); }, DISP_E_MEMBERNOTFOUND, u"OLE error 80020003: Quit: Member not found"},
      {[&] { VarDispPut(app, u"Name", {}, Variant(u"x")); }, DISP_E_MEMBERNOTFOUND,
       u"OLE error 80020003: Name: Member not found"},
      {[&] { VarDispGet(sheet, u"Cells", {Variant(1)}); }, DISP_E_BADPARAMCOUNT,
       u"OLE error 8002000E: Cells: Invalid number of parameters"},
      {[&] { VarDispGet(VarDispGet(app, u"ActiveWorkbook"), u"Sheets", {Variant(2)}); }, DISP_E_EXCEPTION,
       u"OLE error 80020009: Sheets: Exception occurred\r\nSource        ::  Sheets\r\nDescription ::  No such sheet"},
      {[&] { VarDispInvoke(VarDispGet(app, u"ActiveWorkbook"), u"SaveAs", {Variant(u"/x.xls"), Variant(-4143)}); },
       DISP_E_EXCEPTION,
       u"OLE error 80020009: SaveAs: Exception occurred\r\nSource        ::  Workbook\r\nDescription ::  disk full"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error: " << StringToUtf8(c.message);
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
  // Calls the formatter directly to cover the help file line, which none of the cases above
  // produces.
  EXPECT_EQ(OleErrorMessage(DISP_E_EXCEPTION, u"Open", u"App", u"", u"app.hlp"),
            u"OLE error 80020009: Open: Exception occurred\r\nSource        ::  App\r\nHelp File     ::  app.hlp");
}

TEST_F(Automation, ObjectsLiveAsLongAsAVariantRefersToThem) {
  // Declared outside the block so that it outlives app and sheet.
  Variant cell;
  {
    Variant app = CreateOleObject(u"Test.Application");
    Variant sheet = VarDispGet(VarDispGet(app, u"ActiveWorkbook"), u"Sheets", {Variant(1)});
    cell = VarDispGet(sheet, u"Cells", {Variant(3), Variant(4)});
  }
  EXPECT_EQ(gLiveObjects, 1);  // only the range survives its application
  // Still works because the range holds its own shared_ptr to the TBook.
  VarDispPut(cell, u"Value", {}, Variant(42));
  EXPECT_EQ(VarDispGet(cell, u"Value").AsInteger(), 42);
  cell.Clear();
  EXPECT_EQ(gLiveObjects, 0);
}

}  // namespace
