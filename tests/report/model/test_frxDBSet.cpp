// The report dataset over SQLite results: aliases, ranges, values per column kind, display
// texts and widths, BLOBs, a foreign close, the error lines and the unbound dataset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxUnicodeUtils.h"

namespace {

// Runs the report dataset over a SQLite file holding five customers, so each test reads real query
// results. SetUp creates the table and binds the ordered query to set_; a test then sets its
// options, calls Initialize, moves with First and Next, reads by field name and ends with
// Finalize. The one set_ serves all phases of a test, so an option set in one phase still holds in
// the next until it is changed.
class DBDataset : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test creates a table of the same name, so the process id keeps parallel runs apart and
    // the test name keeps one test's file from another's.
    path_ = std::filesystem::temp_directory_path() /
            ("frxdbset_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    // A leftover file would make CREATE TABLE fail; removing a path that does not exist is not an
    // error.
    std::filesystem::remove(path_);
    conn_.Params()->Add(u"Database=" + Utf8ToString(path_.string()));
    // CUST_ID equals the record number, so ids collected by Walk can be compared with RecNo. The
    // declared length 40 of CUST_NAME comes back as its display width in the alias test.
    conn_.ExecuteDirect(
        u"CREATE TABLE cust (CUST_ID INTEGER, CUST_NAME VARCHAR(40), BALANCE REAL, BORN DATETIME, "
        u"PHOTO BLOB, NOTE TEXT);"
        u"INSERT INTO cust VALUES (1, 'Ann', 1.5, '2024-01-02', x'0102', 'one');"
        u"INSERT INTO cust VALUES (2, 'Bob', 2.5, '2024-02-03', NULL, 'two');"
        u"INSERT INTO cust VALUES (3, 'Cid', 3.5, '2024-03-04', NULL, 'three');"
        u"INSERT INTO cust VALUES (4, 'Dan', 4.5, '2024-04-05', NULL, 'four');"
        u"INSERT INTO cust VALUES (5, 'Eve', 5.5, '2024-05-06', NULL, 'five');");
    ds_ = conn_.Query(u"SELECT * FROM cust ORDER BY CUST_ID");
    set_.SetName(u"frxDBDataset1");
    set_.SetUserName(u"Report");
    set_.SetDataSet(ds_.get());
  }
  void TearDown() override {
    // The order matters: set_ lets go of the dataset before it is freed, the dataset goes before
    // its connection closes, and the file is deleted last.
    set_.SetDataSet(nullptr);
    ds_.reset();
    conn_.Close();
    std::filesystem::remove(path_);
  }
  // Walks the report dataset from First to Eof and gives the CUST_ID values seen.
  std::vector<Int64> Walk() {
    std::vector<Int64> ids;
    set_.First();
    // The cap of 100 ends the loop if Eof never comes, so a broken range fails the comparison and
    // does not hang.
    while (!set_.Eof() && ids.size() < 100) {
      ids.push_back(set_.GetValue(u"CUST_ID").AsInt64());
      set_.Next();
    }
    return ids;
  }

  std::filesystem::path path_;
  TSQLConnection conn_;
  std::unique_ptr<TDataSet> ds_;
  TfrxDBDataset set_{nullptr};
};

TEST_F(DBDataset, AliasesListOnlyVisibleFieldsAndMapBack) {
  // Each line maps a column to the name the report uses, and a leading minus hides the column. Of
  // the two lines here only Customer is listed; columns without a line are not listed either.
  set_.FieldAliases()->SetText(u"CUST_NAME=Customer\r\n-CUST_ID=Id");
  TStringList list;
  set_.GetFieldList(&list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], u"Customer");
  set_.Initialize();
  set_.First();
  EXPECT_EQ(set_.GetValue(u"Customer").AsString(), u"Ann");
  EXPECT_EQ(set_.GetValue(u"customer").AsString(), u"Ann");
  EXPECT_EQ(set_.GetFieldType(u"Customer"), fftString);
  EXPECT_EQ(set_.GetDisplayWidth(u"Customer"), 40);
  EXPECT_TRUE(set_.HasField(u"CUSTOMER"));
  // Once a column has an alias, its own name no longer finds it.
  EXPECT_FALSE(set_.HasField(u"CUST_NAME"));
  EXPECT_EQ(set_.FieldsCount(), 1);
  set_.Finalize();
}

TEST_F(DBDataset, WholeRangeAndCurrentRanges) {
  set_.Initialize();
  EXPECT_EQ(Walk(), (std::vector<Int64>{1, 2, 3, 4, 5}));
  EXPECT_EQ(set_.RecordCount(), 5);
  set_.Finalize();

  // Range to the current record: the dataset stands on its third record when opened.
  ds_->First();
  ds_->MoveBy(2);
  set_.SetRangeEnd(reCurrent);
  set_.Initialize();
  EXPECT_EQ(Walk(), (std::vector<Int64>{1, 2, 3}));
  EXPECT_EQ(ds_->RecNo(), 3) << "the end of the range does not move past the bookmarked record";
  set_.Finalize();
  EXPECT_EQ(ds_->RecNo(), 3);

  // Range from the current record.
  set_.SetRangeEnd(reLast);
  // The previous Finalize left ds_ on record 3, so the range starts there without another move.
  // The end had to go back to reLast first, because reCurrent was still set.
  set_.SetRangeBegin(rbCurrent);
  set_.Initialize();
  EXPECT_EQ(Walk(), (std::vector<Int64>{3, 4, 5}));
  set_.Finalize();
  EXPECT_EQ(ds_->RecNo(), 3) << "Finalize returns to the record current when the run began";

  // Counted range.
  ds_->First();
  set_.SetRangeBegin(rbFirst);
  set_.SetRangeEnd(reCount);
  set_.SetRangeEndCount(2);
  set_.Initialize();
  EXPECT_EQ(Walk(), (std::vector<Int64>{1, 2}));
  set_.Finalize();
}

TEST_F(DBDataset, ForeignCloseReopensAndHandlersComeBack) {
  int opened = 0, closing = 0;
  // Set before Initialize, so that these are the handlers the report dataset finds, calls during
  // the run and puts back in Finalize.
  ds_->AfterOpen = [&](TDataSet*) { ++opened; };
  ds_->BeforeClose = [&](TDataSet*) { ++closing; };
  set_.SetCloseDataSource(true);
  set_.Initialize();
  set_.First();
  set_.Next();
  EXPECT_EQ(set_.GetValue(u"CUST_NAME").AsString(), u"Bob");
  ds_->Close();  // someone else closes it
  EXPECT_EQ(closing, 1) << "the dataset's own before-close handler still runs";
  // The next access opens it again (on its first record).
  EXPECT_EQ(set_.GetValue(u"CUST_NAME").AsString(), u"Ann");
  EXPECT_EQ(opened, 0) << "opened by the report: its own after-open handler is not called";
  ds_->Close();
  ds_->Open();  // opened by someone else while the report holds it
  EXPECT_EQ(opened, 1);
  set_.Finalize();  // CloseDataSource: closed
  EXPECT_FALSE(ds_->Active());
  // Two closes from outside plus the one Finalize makes because CloseDataSource is set.
  EXPECT_EQ(closing, 3);
  // Handlers restored: the report no longer sees open and close.
  ds_->Open();
  EXPECT_EQ(opened, 2);
  ds_->Close();
  EXPECT_EQ(closing, 4);
}

TEST_F(DBDataset, ValuesPerKindAndHostileContent) {
  // SQLite stores a value of any kind in these columns whatever type they declare, which is how
  // the third row gets text into BIG and D.
  conn_.ExecuteDirect(
      u"CREATE TABLE odd (BIG INTEGER, F REAL, T TEXT, D DATETIME, B BLOB, M MEMO);"
      u"INSERT INTO odd VALUES (1099511627776, 0.25, 'x', '2024-01-02 10:30', x'00FF10', 'm');"
      u"INSERT INTO odd VALUES (NULL, NULL, NULL, NULL, NULL, NULL);"
      u"INSERT INTO odd VALUES ('not a number', 'nan text', 7, 'no date', 'text in blob', x'C3A9');");
  auto odd = conn_.Query(u"SELECT * FROM odd");
  set_.SetDataSet(odd.get());
  set_.Initialize();
  set_.First();
  EXPECT_EQ(set_.GetValue(u"BIG").VarType(), varInt64);
  EXPECT_EQ(set_.GetValue(u"BIG").AsInt64(), 1099511627776LL);
  EXPECT_DOUBLE_EQ(set_.GetValue(u"F").AsDouble(), 0.25);
  EXPECT_EQ(set_.GetValue(u"T").AsString(), u"x");
  EXPECT_EQ(set_.GetValue(u"D").VarType(), varDate);
  // A date-time counts days, with the time as a fraction: 10:30 adds 10.5 / 24 = 0.4375.
  EXPECT_DOUBLE_EQ(set_.GetValue(u"D").AsDouble(), EncodeDate(2024, 1, 2) + EncodeTime(10, 30, 0, 0));
  // The explicit length 3 is needed because the first byte is zero and would end a plain C string.
  // The byte FF cannot occur in UTF-8, so the ANSI reading is expected.
  EXPECT_EQ(set_.GetValue(u"B").AsString(), AnsiToString(std::string_view("\0\xFF\x10", 3)));
  EXPECT_EQ(set_.GetDisplayText(u"B"), u"(BLOB)");
  EXPECT_EQ(set_.GetDisplayWidth(u"D"), 20);
  EXPECT_EQ(set_.GetDisplayWidth(u"BIG"), 15);
  EXPECT_EQ(set_.GetDisplayWidth(u"F"), 10);
  EXPECT_EQ(set_.GetDisplayWidth(u"nope"), 10);
  EXPECT_TRUE(set_.IsBlobField(u"B"));
  EXPECT_FALSE(set_.IsBlobField(u"T"));
  set_.Next();
  // B is left out of this loop: a NULL BLOB reads as an empty string, not as Null.
  for (const char16_t* name : {u"BIG", u"F", u"T", u"D"}) EXPECT_TRUE(set_.GetValue(name).IsNull()) << StringToUtf8(name);
  EXPECT_EQ(set_.GetValue(u"B").AsString(), u"");
  EXPECT_EQ(set_.GetDisplayText(u"T"), u"");
  set_.Next();
  // Values of another kind than the column's: kept as they are, never an exception.
  EXPECT_EQ(set_.GetValue(u"BIG").AsString(), u"not a number");
  EXPECT_EQ(set_.GetValue(u"D").AsString(), u"no date");
  EXPECT_NO_THROW(set_.GetValue(u"M"));
  EXPECT_NO_THROW(set_.GetDisplayText(u"BIG"));
  set_.Finalize();
  // The local query is destroyed when the test body ends, before TearDown, so set_ must be bound
  // to ds_ again first.
  set_.SetDataSet(ds_.get());
}

TEST_F(DBDataset, EightBitBlobTextIsUtf8WhenValidElseAnsi) {
  // The code page outlives this test, so it is saved here and restored at the end. A failed EXPECT
  // goes on to that line, while a failed ASSERT would skip it.
  const Word oldAcp = GetACP();
  SetACP(1251);
  // Both rows spell the same three letters. In the second, CF would start a two-byte UTF-8
  // character, but F0 cannot continue it, so the bytes are read in code page 1251.
  conn_.ExecuteDirect(u"CREATE TABLE b (B BLOB); INSERT INTO b VALUES (x'D09FD180D0B8'); INSERT INTO b VALUES (x'CFF0E8');");
  auto b = conn_.Query(u"SELECT * FROM b");
  set_.SetDataSet(b.get());
  set_.Initialize();
  set_.First();
  EXPECT_EQ(set_.GetValue(u"B").AsString(), u"\u041f\u0440\u0438");  // UTF-8 text
  set_.Next();
  EXPECT_EQ(set_.GetValue(u"B").AsString(), u"\u041f\u0440\u0438");  // cp1251 bytes
  set_.Finalize();
  set_.SetDataSet(ds_.get());
  SetACP(oldAcp);
}

TEST_F(DBDataset, BlobsIntoLinesAndStreams) {
  // The cast stores the text as a BLOB: 5 + 2 + 6 = 13 bytes with the line break.
  conn_.ExecuteDirect(u"CREATE TABLE m (B BLOB); INSERT INTO m VALUES (CAST('first\r\nsecond' AS BLOB));");
  auto m = conn_.Query(u"SELECT * FROM m");
  set_.SetDataSet(m.get());
  set_.Initialize();
  set_.First();
  TfrxWideStrings lines;
  set_.AssignBlobTo(u"B", &lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], u"first");
  EXPECT_EQ(lines[1], u"second");
  TMemoryStream stream;
  stream.WriteBytes("old");
  set_.AssignBlobTo(u"B", &stream);
  // The stream is rewound after the append, so ReadBuffer below starts at "old" and not at the
  // end.
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Size(), 16);  // "old" + 13 bytes
  std::string all(static_cast<size_t>(stream.Size()), '\0');
  stream.ReadBuffer(all.data(), stream.Size());
  EXPECT_EQ(all, "oldfirst\r\nsecond");
  set_.Finalize();
  set_.SetDataSet(ds_.get());
}

TEST_F(DBDataset, InactiveTextMissingFieldsAndUnbound) {
  // Not opened for the report: the reference text stands in for data.
  ds_->Close();
  set_.SetOpenDataSource(false);
  set_.Initialize();
  // The text is built from the user name and the requested name alone; cust has no column called
  // Name, and none is needed.
  EXPECT_EQ(set_.GetDisplayText(u"Name"), u"Report.\"Name\"");
  set_.Finalize();
  set_.SetOpenDataSource(true);

  TfrxReport report(nullptr);
  report.SetCurObject(u"Memo1");
  set_.SetReportRef(&report);
  set_.Initialize();
  set_.First();
  EXPECT_TRUE(set_.GetValue(u"Nope").IsNull());
  EXPECT_EQ(set_.GetDisplayText(u"Nope"), u"Field not found: Report.\"Nope\"");
  ASSERT_EQ(report.Errors()->Count(), 1);  // sorted, duplicates ignored
  EXPECT_EQ(report.Errors()->Strings(0), u"Memo1: Field not found: Report.\"Nope\"");
  set_.Finalize();
  // The report is local and set_ outlives it, so the pointer is cleared before the report goes.
  set_.SetReportRef(nullptr);

  set_.SetDataSet(nullptr);
  // The exception is caught by hand to check its message, which carries the component name and not
  // the user name Report.
  try {
    set_.Initialize();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"DataSet frxDBDataset1 is not connected to data");
  }
}

TEST_F(DBDataset, FreedDatasetAndDataSourceUnbind) {
  TDataSource source;
  source.SetDataSet(ds_.get());
  set_.SetDataSource(&source);
  // Binding a data source drops the direct link; GetDataSet then reaches the dataset through the
  // source.
  EXPECT_EQ(set_.DataSet(), nullptr);
  EXPECT_EQ(set_.GetDataSet(), ds_.get());
  set_.Initialize();
  set_.First();
  EXPECT_EQ(set_.GetValue(u"CUST_ID").AsInt64(), 1);
  // The dataset is freed while the report holds it.
  source.SetDataSet(nullptr);
  ds_.reset();
  // Finalize has to work with no dataset left to restore or close.
  set_.Finalize();
  EXPECT_EQ(set_.GetDataSet(), nullptr);
  set_.SetDataSet(nullptr);
  // Clearing the direct link leaves the data source bound.
  EXPECT_EQ(set_.DataSource(), &source);
}

}  // namespace
