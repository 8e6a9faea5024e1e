// Column widths of the result grids in settings.ini: the placeholder columns the start-up gives
// a grid and the widths written when the program closes.
#include <gtest/gtest.h>

#include "app/uSaveSettings.h"
#include "grid/NxColumns.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Checks how LoadGridColumns and SaveGridColumns carry column widths between an ini file held in
// memory and a TNxColumns collection. Keys in the Grids section are made of form name, grid name
// and either ColCount or a zero-based column index. A test fills Ini through SetIni, runs a load
// or save, then compares Widths or the stored strings. GoogleTest builds a new fixture for each
// test, so columns and settings do not leak from one to another.
struct GridSettings : ::testing::Test {
  TComponent* Grid = new TComponent(nullptr);
  // Built from Grid, so Grid must stay declared before it: members are initialised in declaration
  // order.
  TNxColumns* Columns = new TNxColumns(Grid);
  TMemIniFile Ini{String()};

  ~GridSettings() override { delete Grid; }

  void SetIni(const char16_t* text) {
    TStringList lines;
    lines.SetText(text);
    Ini.SetStrings(&lines);
  }
  // Joins the widths in column order, such as 50,80,120; no columns give an empty string.
  String Widths() const {
    String s;
    for (Integer i = 0; i < Columns->Count(); ++i)
      s += (i ? u"," : u"") + IntToStr(Columns->Item(i)->Width());
    return s;
  }
};

TEST_F(GridSettings, LoadAppendsPlaceholderColumnsWithStoredWidths) {
  // A width key that is absent leaves the default 80, but one that is present and not a number
  // gives 100. A count that is not a number gives five columns, while zero or a negative count
  // gives none.
  struct Case {
    const char16_t* ini;
    const char16_t* widths;  // of the grid's columns afterwards, 80 being a column's default
  } cases[] = {
      {u"", u""},
      {u"[Grids]\nfrmMain.Grid1.0=50", u""},  // widths without a count add no columns
      {u"[Grids]\nfrmMain.Grid1.ColCount=3\nfrmMain.Grid1.0=50\nfrmMain.Grid1.2=120", u"50,80,120"},
      {u"[Grids]\nfrmMain.Grid1.ColCount=2\nfrmMain.Grid1.0=wide\nfrmMain.Grid1.1=", u"100,100"},
      {u"[Grids]\nfrmMain.Grid1.ColCount=many", u"80,80,80,80,80"},
      {u"[Grids]\nfrmMain.Grid1.ColCount=0", u""},
      {u"[Grids]\nfrmMain.Grid1.ColCount=-3", u""},
      {u"[grids]\nFRMMAIN.grid1.colcount=1\nfrmmain.GRID1.0=33", u"33"},  // keys ignore case
      {u"[Grids]\nfrmOther.Grid1.ColCount=2\nfrmMain.Grid2.ColCount=2", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.ini));
    // Loading appends to what is there, so columns of the previous case would otherwise be counted
    // in this one.
    Columns->Clear();
    SetIni(c.ini);
    LoadGridColumns(&Ini, u"frmMain", u"Grid1", Columns);
    EXPECT_EQ(StringToUtf8(Widths()), StringToUtf8(c.widths));
    for (Integer i = 0; i < Columns->Count(); ++i)
      EXPECT_TRUE(Columns->Item(i)->InheritsFrom(TNxTextColumn::StaticClass()));
  }
}

TEST_F(GridSettings, LoadGivesExistingColumnsTheirWidthsToo) {
  Columns->Add<TNxTextColumn>(u"Name")->SetWidth(60);
  // The count of 1 adds one column after the existing one. Key 0 then changes Name from 60 to 140,
  // and key 1 sets the added column to 90.
  SetIni(u"[Grids]\nfrmMain.Grid1.ColCount=1\nfrmMain.Grid1.0=140\nfrmMain.Grid1.1=90");
  LoadGridColumns(&Ini, u"frmMain", u"Grid1", Columns);
  EXPECT_EQ(StringToUtf8(Widths()), "140,90");
}

TEST_F(GridSettings, DamagedCountCannotExhaustMemory) {
  SetIni(u"[Grids]\nfrmMain.Grid1.ColCount=2000000000");
  LoadGridColumns(&Ini, u"frmMain", u"Grid1", Columns);
  // The exact number is left open: a huge count may be cut to anything from 1 to 4096.
  EXPECT_LE(Columns->Count(), 4096);
  EXPECT_GT(Columns->Count(), 0);
}

TEST_F(GridSettings, SaveWritesCountAndWidthsAndKeepsStaleKeys) {
  SetIni(u"[Grids]\nfrmMain.Grid1.ColCount=4\nfrmMain.Grid1.3=77\nfrmMain.Other.0=5");
  Columns->Add<TNxTextColumn>(u"A")->SetWidth(45);
  Columns->Add<TNxTextColumn>(u"B")->SetWidth(210);
  SaveGridColumns(&Ini, u"frmMain", u"Grid1", Columns);
  EXPECT_EQ(Ini.ReadString(u"Grids", u"frmMain.Grid1.ColCount", String()), u"2");
  EXPECT_EQ(Ini.ReadString(u"Grids", u"frmMain.Grid1.0", String()), u"45");
  EXPECT_EQ(Ini.ReadString(u"Grids", u"frmMain.Grid1.1", String()), u"210");
  // Column 3 no longer exists, yet its old width stays in the file; only the count drops from 4 to
  // 2.
  EXPECT_EQ(Ini.ReadString(u"Grids", u"frmMain.Grid1.3", String()), u"77");
  EXPECT_EQ(Ini.ReadString(u"Grids", u"frmMain.Other.0", String()), u"5");

  // What is saved comes back on the next start.
  TComponent grid2(nullptr);
  auto* columns2 = new TNxColumns(&grid2);
  LoadGridColumns(&Ini, u"frmMain", u"Grid1", columns2);
  // Two columns also show that the leftover key for column 3 adds none on loading.
  ASSERT_EQ(columns2->Count(), 2);
  EXPECT_EQ(columns2->Item(0)->Width(), 45);
  EXPECT_EQ(columns2->Item(1)->Width(), 210);
}

}  // namespace
