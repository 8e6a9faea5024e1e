// The cell store growing one row at a time: values, reused slots and the memory reserved.
#include <gtest/gtest.h>

#include "tests/grid/GridFixture.h"

namespace {

struct CellsGrowthTest : ::testing::Test, TGridFixture {
  TFormatScope Format;
  CellsGrowthTest() {
    AddTyped(ctString);
    AddTyped(ctInteger);
    AddTyped(ctFloat);
  }
};

TEST_F(CellsGrowthTest, RowsAddedOneByOneStayWithinTheReservedRoom) {
  const Integer n = 10000;
  Cells->ReserveRows(n);
  const std::size_t reserved = Cells->MemoryUsage();
  for (Integer r = 0; r < n; ++r) {
    Cells->AddRow(1);
    Cells->SetCellAsString(0, r, IntToStr(r));
    Cells->SetCellAsInteger(1, r, r * 3);
  }
  // The arrays grow within the room reserved (the rows' own chunks aside).
  EXPECT_LE(Cells->MemoryUsage(), reserved + (n / 4096 + 1) * 4096 * 64);
  EXPECT_EQ(Cells->CellAsString(0, n - 1), IntToStr(n - 1));
  EXPECT_EQ(Cells->CellAsInteger(1, 4097), 4097 * 3);
  EXPECT_EQ(Cells->CellAsFloat(2, n - 1), 0.0);  // a new float cell starts at 0
}

TEST_F(CellsGrowthTest, NewRowsStartEmptyAfterDeletesAndWithoutReserving) {
  // No reservation: the arrays grow as rows come; deleted rows' slots are reused.
  for (Integer r = 0; r < 5000; ++r) {
    Cells->AddRow(1);
    Cells->SetCellAsString(0, r, u"x" + IntToStr(r));
    Cells->SetCellAsFloat(2, r, r + 0.5);
  }
  for (Integer r = 0; r < 100; ++r) Cells->DeleteRow(0);
  Cells->AddRow(200);
  ASSERT_EQ(Cells->RowCount(), 5100);
  for (Integer r = 4900; r < 5100; ++r) {
    EXPECT_EQ(Cells->CellAsString(0, r), u"") << r;
    EXPECT_EQ(Cells->CellAsInteger(1, r), 0) << r;
    EXPECT_EQ(Cells->CellAsFloat(2, r), 0.0) << r;
  }
  EXPECT_EQ(Cells->CellAsString(0, 0), u"x100");
  EXPECT_EQ(Cells->CellAsFloat(2, 4899), 4999.5);
  // A column added later covers every row.
  Columns->Add<TNxTextColumn>();
  EXPECT_EQ(Cells->CellAsString(3, 5099), u"");
  Cells->SetCellAsString(3, 5099, u"last");
  EXPECT_EQ(Cells->CellAsString(3, 5099), u"last");
}

}  // namespace
