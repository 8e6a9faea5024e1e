// The grid's column layout in ini files and its cells as one separated text and stream.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "grid/NxGrid.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"

namespace fs = std::filesystem;

namespace {

// Saves grids and reads them back: column layouts through ini files and the registry store, cells
// through separated text, streams and delimited files, and XML and HTML exports compared as bytes
// and through outside readers. The fixture gives a test a four-column grid and a temporary
// directory, with helpers to fill a grid, copy its cells and list its column order. The usual path
// is to fill one grid, save it, load the result into a second grid with as many columns, and
// compare Contents or Order. Loading replaces the old rows, so many tests put some in first. The
// XML and HTML fixtures add a prepared grid of their own to this one. The code page and the
// registry file name outlive a grid, so tests that change them put them back.
struct PersistTest : ::testing::Test {
  TDataGrid* G = nullptr;
  fs::path Dir;
  void SetUp() override {
    G = NewGrid(4);
    // The process id keeps test programs running at the same time out of each other's directory.
    Dir = fs::temp_directory_path() / ("fenwic_persist_" + std::to_string(getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    delete G;
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up cannot hide the result
    // of the test.
    fs::remove_all(Dir, ec);
  }
  // The grid has no owner, so the caller deletes it. Captions are C0, C1 and so on, which the XML
  // tests later meet as element names.
  static TDataGrid* NewGrid(Integer Cols) {
    auto* g = new TDataGrid(nullptr);
    g->SetBounds(0, 0, 600, 300);
    for (Integer i = 0; i < Cols; ++i) g->Columns()->Add<TNxTextColumn>(u"C" + IntToStr(i));
    return g;
  }
  // Replaces all rows. A row may list fewer cells than there are columns: {{u"old"}} makes one row
  // with a text in column 0 alone.
  static void Fill(TDataGrid* g, const std::vector<std::vector<String>>& rows) {
    g->ClearRows();
    for (const auto& r : rows) {
      g->AddRow(1);
      for (size_t c = 0; c < r.size(); ++c) g->SetCells(Integer(c), g->RowCount() - 1, r[c]);
    }
  }
  // Reads by column index, not by position, and takes hidden rows and columns too, so moving or
  // hiding a column does not change the result.
  static std::vector<std::vector<String>> Contents(TDataGrid* g) {
    std::vector<std::vector<String>> out;
    for (Integer r = 0; r < g->RowCount(); ++r) {
      out.emplace_back();
      for (Integer c = 0; c < g->Columns()->Count(); ++c) out.back().push_back(g->Cells(c, r));
    }
    return out;
  }
  String Path(const char* name) const { return Utf8ToString((Dir / name).string()); }
  // Binary mode keeps CR LF and zero bytes as they are in the file. A file that cannot be opened
  // gives an empty string.
  static std::string ReadFile(const String& name) {
    std::ifstream f(StringToUtf8(name), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static void WriteFile(const String& name, const std::string& bytes) {
    std::ofstream f(StringToUtf8(name), std::ios::binary);
    f << bytes;
  }
  // The columns in position order, by index.
  static std::vector<Integer> Order(TDataGrid* g) {
    // Element p is the index of the column shown at position p, the reverse of what Position()
    // tells.
    std::vector<Integer> out;
    for (Integer p = 0; p < g->Columns()->Count(); ++p)
      out.push_back(g->Columns()->IndexOf(g->Columns()->PositionItem(p)));
    return out;
  }
};

// --- layout ----------------------------------------------------------------------------------------

TEST_F(PersistTest, LayoutRoundTripThroughIniFile) {
  TNxColumns* cols = G->Columns();
  cols->Item(0)->SetWidth(120);
  cols->Item(1)->SetSortKind(skDescending);
  cols->Item(1)->SetSorted(true);
  cols->Item(2)->SetVisible(false);
  cols->Item(3)->SetWidth(33);
  cols->ChangePosition(0, 3);  // order by index: 1 2 3 0
  String file = Path("layout.ini");
  G->SaveToIni(file, u"Main");

  std::string text = ReadFile(file);
  // A section name is a fixed text directly followed by the ID, so one file can hold several
  // layouts. The keys go by column index: Column0=3 among the positions says that column 0 stands
  // at position 3. The sort kind is written for unsorted columns as well, as Column0 shows.
  for (const char* line :
       {"[CommonMain]", "ColumnsCount=4", "[Columns Sort KindMain]", "Column0=Ascending", "Column1=Descending",
        "[Visible ColumnsMain]", "Column2=0", "[SortedMain]", "[PositionsMain]", "Column0=3",
        "[Columns SizesMain]", "Column0=120", "Column3=33"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // A fresh grid has default widths and order, so the values that match the changed ones must have
  // come from the file.
  TDataGrid* h = NewGrid(4);
  h->LoadFromIni(file, u"Main");
  EXPECT_EQ(Order(h), (std::vector<Integer>{1, 2, 3, 0}));
  for (Integer i = 0; i < 4; ++i) {
    TNxCustomColumn* a = cols->Item(i);
    TNxCustomColumn* b = h->Columns()->Item(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(b->Width(), a->Width());
    EXPECT_EQ(b->Visible(), a->Visible());
    EXPECT_EQ(b->Sorted(), a->Sorted());
    EXPECT_EQ(b->SortKind(), a->SortKind());
    EXPECT_EQ(b->Position(), a->Position());
  }
  // Another ID in the same file leaves the first layout alone.
  G->SaveToIni(file, u"Other");
  EXPECT_NE(ReadFile(file).find("[CommonMain]"), std::string::npos);
  EXPECT_NE(ReadFile(file).find("[CommonOther]"), std::string::npos);
  delete h;
}

TEST_F(PersistTest, EmptyStoreResetsSortingVisibilityAndPositionsButKeepsWidths) {
  TNxColumns* cols = G->Columns();
  cols->Item(0)->SetWidth(140);
  cols->Item(1)->SetSortKind(skDescending);
  cols->Item(1)->SetSorted(true);
  cols->Item(2)->SetVisible(false);
  cols->ChangePosition(3, 0);
  String file = Path("missing.ini");
  // A file that does not exist is read as an empty store and raises no error.
  G->LoadFromIni(file, u"Main");
  EXPECT_EQ(Order(G), (std::vector<Integer>{0, 1, 2, 3}));
  for (Integer i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(cols->Item(i)->Visible());
    EXPECT_FALSE(cols->Item(i)->Sorted());
    EXPECT_EQ(cols->Item(i)->SortKind(), skAscending);
    EXPECT_EQ(cols->Item(i)->Position(), i);
  }
  EXPECT_EQ(cols->Item(0)->Width(), 140);
  // The columns are laid out again as well: column 1 starts where the 140 pixels of column 0 end.
  EXPECT_EQ(cols->Item(1)->Left(), cols->Item(0)->Left() + 140);
  EXPECT_FALSE(fs::exists(StringToUtf8(file)));  // reading never creates the file
}

TEST_F(PersistTest, BadLayoutValuesAreIgnoredAndNoColumnIsLost) {
  TNxColumns* cols = G->Columns();
  std::vector<Integer> widths;
  for (Integer i = 0; i < 4; ++i) widths.push_back(cols->Item(i)->Width());
  String file = Path("bad.ini");
  // The positions hold a duplicate, a negative and one past the last column; the sizes hold zero,
  // a negative, a huge number and a word.
  WriteFile(file,
            "[PositionsX]\r\nColumn0=2\r\nColumn1=2\r\nColumn2=-1\r\nColumn3=99\r\n"
            "[Columns SizesX]\r\nColumn0=0\r\nColumn1=-7\r\nColumn2=200000\r\nColumn3=abc\r\n"
            "[Columns Sort KindX]\r\nColumn0=Sideways\r\nColumn1=ascending\r\n"
            "[Visible ColumnsX]\r\nColumn0=True\r\nColumn1=0\r\n"
            "[SortedX]\r\nColumn0=junk\r\n");
  G->LoadFromIni(file, u"X");
  std::vector<Integer> order = Order(G);
  // Four entries that form the set 0 to 3 mean that each column appears exactly once, whatever the
  // file asked for.
  EXPECT_EQ(std::set<Integer>(order.begin(), order.end()), (std::set<Integer>{0, 1, 2, 3}));
  // Looking a column up by position and asking the column for its position must agree after the
  // repair.
  for (Integer p = 0; p < 4; ++p) EXPECT_EQ(cols->PositionItem(p)->Position(), p);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(cols->Item(i)->Width(), widths[i]) << i;
  // Any word other than "Ascending" sorts descending; Booleans other than digits keep the default.
  EXPECT_EQ(cols->Item(0)->SortKind(), skDescending);
  // The word is compared with its case, so "ascending" does not count as "Ascending".
  EXPECT_EQ(cols->Item(1)->SortKind(), skDescending);
  EXPECT_TRUE(cols->Item(0)->Visible());
  EXPECT_FALSE(cols->Item(1)->Visible());
  EXPECT_FALSE(cols->Item(0)->Sorted());
}

// --- cell text and stream -----------------------------------------------------------------------------

TEST_F(PersistTest, CellTextAndStreamBytes) {
  TDataGrid* g = NewGrid(2);
  Fill(g, {{u"a", u"b"}, {u"c", u"d"}});
  // The text starts with the separator itself, which tells a reader which one is in use. A row
  // followed by another ends with the separator and CR LF; the last row ends with its last cell.
  EXPECT_EQ(g->GetCellsText(u';'), u";a;b;\r\nc;d");

  TMemoryStream ms;
  ms.WriteBytes("xy");  // written at the stream's position
  g->SaveToStream(&ms, u';');
  std::string bytes(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
  // The stream holds the same text as UTF-16, low byte first and without a mark: 2 bytes of "xy"
  // and 10 characters of 2 bytes make 22. The length is given because the literal contains zero
  // bytes.
  EXPECT_EQ(bytes, std::string("xy;\0a\0;\0b\0;\0\r\0\n\0c\0;\0d\0", 22));

  TDataGrid* h = NewGrid(2);
  Fill(h, {{u"old", u"old"}, {u"old", u"old"}, {u"old", u"old"}});
  // Loading starts at the stream's position, so the two foreign bytes have to be skipped here. The
  // three old rows must give way to the two loaded.
  ms.SetPosition(2);
  h->LoadFromStream(&ms);
  EXPECT_EQ(Contents(h), Contents(g));
  delete g;
  delete h;
}

TEST_F(PersistTest, CellTextTakesHiddenRowsAndColumnsAndEscapesLineBreaks) {
  Fill(G, {{u"1", u"x\r\ny", u"", u"50%"}, {u"%\r\n", u"", u"z", u""}});
  G->Columns()->Item(1)->SetVisible(false);
  G->SetRowVisible(0, false);
  // A percent sign is put before a CR LF inside a cell, to tell it from the end of a row. The cell
  // "%\r\n" therefore becomes "%%\r\n", while the percent sign of "50%" stays single because no
  // line break follows it.
  EXPECT_EQ(G->GetCellsText(u'|'), u"|1|x%\r\ny||50%|\r\n%%\r\n||z|");
  TMemoryStream ms;
  G->SaveToStream(&ms, u'|');
  ms.SetPosition(0);
  TDataGrid* h = NewGrid(4);
  h->LoadFromStream(&ms);
  EXPECT_EQ(Contents(h), Contents(G));
  delete h;
}

TEST_F(PersistTest, SetTextStrCases) {
  // The expected rows have four cells because G has four columns; cells the text does not mention
  // are empty.
  struct Case {
    String Text;
    std::vector<std::vector<String>> Rows;
  } cases[] = {
      {u"", {}},
      {u"a", {{u"a", u"", u"", u""}}},
      {u"a;b;\r\nc;d", {{u"a", u"b", u"", u""}, {u"c", u"d", u"", u""}}},
      {u"x%\r\ny;%", {{u"x\r\ny", u"%", u"", u""}}},
      {u";;;", {{u"", u"", u"", u""}}},
      // A text ending with the separator and CR LF ends with an empty row.
      {u";\r\n;\r\n", {{u"", u"", u"", u""}, {u"", u"", u"", u""}, {u"", u"", u"", u""}}},
      // A row end needs the separator right before CR LF; a bare CR LF stays in the cell.
      {u"a\r\nb;c", {{u"a\r\nb", u"c", u"", u""}}},
      // Cells beyond the last column are dropped by the data grid.
      {u"1;2;3;4;5;6;\r\n7", {{u"1", u"2", u"3", u"4"}, {u"7", u"", u"", u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    // The old row must disappear even for the empty text, which leaves no rows at all.
    Fill(G, {{u"old"}});
    G->SetTextStr(c.Text, u';');
    EXPECT_EQ(Contents(G), c.Rows);
    // Loading must close each update it opens; a grid left updating would show up here.
    EXPECT_FALSE(G->IsUpdating());
  }
}

TEST_F(PersistTest, StreamsThatLoadNothingOrLittle) {
  Fill(G, {{u"keep"}});
  {
    TMemoryStream one;
    // One byte is only half of a UTF-16 separator, so nothing is loaded and the row stays.
    one.WriteBytes(";");
    one.SetPosition(0);
    G->LoadFromStream(&one);
    EXPECT_EQ(G->RowCount(), 1);
  }
  {
    TMemoryStream atEnd;
    atEnd.WriteBytes(std::string(";\0a\0", 4));
    // The stream is not rewound after writing, so there is nothing left to read and the grid keeps
    // its content.
    G->LoadFromStream(&atEnd);
    EXPECT_EQ(G->RowCount(), 1);
    EXPECT_EQ(G->Cells(0, 0), u"keep");
  }
  {
    // Only the separator: the grid is emptied.
    TMemoryStream sepOnly;
    sepOnly.WriteBytes(std::string(";\0", 2));
    sepOnly.SetPosition(0);
    G->LoadFromStream(&sepOnly);
    EXPECT_EQ(G->RowCount(), 0);
  }
  {
    // A truncated last unit is ignored; a file of only separators gives one empty row.
    TMemoryStream odd;
    // Eleven bytes are five whole characters and half of a sixth. The first one names the
    // separator and the remaining "a;;;" gives four cells.
    odd.WriteBytes(std::string(";\0a\0;\0;\0;\0b", 11));
    odd.SetPosition(0);
    G->LoadFromStream(&odd);
    EXPECT_EQ(Contents(G), (std::vector<std::vector<String>>{{u"a", u"", u"", u""}}));
  }
  EXPECT_FALSE(G->IsUpdating());
}

TEST_F(PersistTest, RandomGridsRoundTripThroughStreamAndText) {
  const std::vector<String> pieces = {u"a", u"Z", u" ", u"\"", u"\r", u"\n", u"\r\n", u"%", u"%\r\n",
                                      u"Жук", u"ё", u"\U0001F600", u"\U00010348", u"\t", u"0", u","};
  const Char separators[] = {u';', u'\t', u'\u2016', u'\u00A7'};
  std::mt19937 rng(27);
  for (int round = 0; round < 60; ++round) {
    // The four separators take turns, so each gets 15 of the 60 rounds.
    Char sep = separators[round % 4];
    Integer ncols = 1 + Integer(rng() % 5);
    // Zero rows are possible too; a grid without rows must come back without any.
    Integer nrows = Integer(rng() % 6);
    TDataGrid* g = NewGrid(ncols);
    std::vector<std::vector<String>> rows(nrows);
    for (auto& r : rows)
      for (Integer c = 0; c < ncols; ++c) {
        // Up to four pieces are joined, so a percent sign can land before a line break, or a CR
        // before an LF, and form the very sequences that the escaping has to keep apart.
        String s;
        for (unsigned k = rng() % 5; k > 0; --k) {
          const String& piece = pieces[rng() % pieces.size()];
          if (piece.find(sep) == String::npos) s += piece;  // the separator itself splits a cell
        }
        r.push_back(s);
      }
    Fill(g, rows);
    TMemoryStream ms;
    g->SaveToStream(&ms, sep);
    ms.SetPosition(0);
    TDataGrid* h = NewGrid(ncols);
    h->LoadFromStream(&ms);
    EXPECT_EQ(Contents(h), rows) << round;
    TDataGrid* k = NewGrid(ncols);
    // GetCellsText begins with the separator, while SetTextStr takes it as an argument and expects
    // the cells alone, so the first character is cut off. substr(1) throws on an empty string, so
    // even a grid without rows has to return the separator.
    k->SetTextStr(g->GetCellsText(sep).substr(1), sep);
    EXPECT_EQ(Contents(k), rows) << round;
    delete g;
    delete h;
    delete k;
  }
}

// --- delimited text --------------------------------------------------------------------------------

struct TAcpScope {
  // Initialised before the constructor body sets the new code page, so it holds the previous one.
  Word Saved = GetACP();
  explicit TAcpScope(Word cp) { SetACP(cp); }
  // Restoring in the destructor also covers a test left early by a failed ASSERT.
  ~TAcpScope() { SetACP(Saved); }
};

TEST_F(PersistTest, TextFileBytesInEachEncoding) {
  TAcpScope acp(1251);
  TDataGrid* g = NewGrid(3);
  Fill(g, {{u"a;b", u"q\"t", u"l1\r\nl2"}, {u"Ж", u"", u" x "}});
  // A field with the separator or a quote is put in quotes and its quotes are doubled; blanks
  // alone need none. The line break inside a cell becomes the given character '|', and \xC6 is the
  // letter Ж in code page 1251. No mark is written for the ANSI kind.
  const std::string line = "\"a;b\";\"q\"\"t\";l1|l2\r\n\xC6;; x \r\n";
  String file = Path("t.txt");
  g->SaveToTextFile(file, u';', u'|', ekAnsi);
  EXPECT_EQ(ReadFile(file), line);

  String text = u"\"a;b\";\"q\"\"t\";l1|l2\r\nЖ;; x \r\n";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  // Both files are built from the same 16-bit units, after the marks FF FE and FE FF: low byte
  // first in one, high byte first in the other.
  for (Char c : text) {
    le += char(c & 0xFF), le += char(c >> 8);
    be += char(c >> 8), be += char(c & 0xFF);
  }
  g->SaveToTextFile(file, u';', u'|', ekUnicode);
  EXPECT_EQ(ReadFile(file), le);
  g->SaveToTextFile(file, u';', u'|', ekUnicodeBigEndian);
  EXPECT_EQ(ReadFile(file), be);
  delete g;
}

TEST_F(PersistTest, TextFileRoundTripInEachEncodingAppliesTheLineBreakRules) {
  TAcpScope acp(1251);
  // The character '|' is left out on purpose: in the file it stands for a line break and would
  // come back as CR LF.
  const std::vector<String> pieces = {u"a", u" ", u"\"", u"\"\"", u";", u"\r", u"\n", u"\r\n", u"%",
                                      u"Жук", u"ё", u"\t", u","};
  // Code page 1251 has neither character, so they are added for the two Unicode kinds alone.
  const std::vector<String> wide = {u"\U0001F600", u"\u4E2D"};
  std::mt19937 rng(123);
  for (TEncodingKind kind : {ekAnsi, ekUnicode, ekUnicodeBigEndian}) {
    for (int round = 0; round < 15; ++round) {
      Integer ncols = 1 + Integer(rng() % 4);
      TDataGrid* g = NewGrid(ncols);
      std::vector<std::vector<String>> rows(1 + rng() % 5), expected;
      for (auto& r : rows) {
        expected.emplace_back();
        for (Integer c = 0; c < ncols; ++c) {
          String s;
          for (unsigned k = rng() % 5; k > 0; --k) {
            s += pieces[rng() % pieces.size()];
            if (kind != ekAnsi && rng() % 4 == 0) s += wide[rng() % wide.size()];
          }
          r.push_back(s);
          // LF is dropped and CR comes back as CR LF.
          String e;
          // Works out what survives the trip. "\r\n" comes back unchanged, a single "\n" vanishes,
          // and "\n\r" becomes "\r\n".
          for (Char ch : s)
            if (ch == u'\r') e += u"\r\n";
            else if (ch != u'\n') e.push_back(ch);
          expected.back().push_back(e);
        }
      }
      Fill(g, rows);
      String file = Path("rt.txt");
      g->SaveToTextFile(file, u';', u'|', kind);
      TDataGrid* h = NewGrid(ncols);
      // The load is not told the encoding; it has to find it from the file's bytes. The last
      // argument is the number of lines to skip.
      h->LoadFromTextFile(file, u';', u'|', 0);
      EXPECT_EQ(Contents(h), expected) << int(kind) << " " << round;
      delete g;
      delete h;
    }
  }
}

// Files larger than the reader's blocks: characters of two and four UTF-8 bytes and surrogate
// pairs across every block edge, quoted fields, in UTF-16 of both orders and UTF-8 with and
// without its mark; a trailing odd byte of UTF-16 ignored.
TEST_F(PersistTest, LargeTextFilesReadAcrossBlocks) {
  // No piece contains CR, LF or '|', so the rows read must equal the rows written without any
  // adjustment.
  const std::vector<String> pieces = {u"a", u"Жук", u"\U0001F600", u"é", u"x;y", u"q\"t", u"\u4E2D", u"  "};
  std::mt19937 rng(99);
  TDataGrid* g = NewGrid(3);
  std::vector<std::vector<String>> rows(20000);
  for (auto& r : rows)
    for (int c = 0; c < 3; ++c) {
      String s;
      for (unsigned k = 1 + rng() % 6; k > 0; --k) s += pieces[rng() % pieces.size()];
      r.push_back(s);
    }
  Fill(g, rows);
  String file = Path("big.txt");
  TDataGrid* h = NewGrid(3);
  for (TEncodingKind kind : {ekUnicode, ekUnicodeBigEndian}) {
    g->SaveToTextFile(file, u';', u'|', kind);
    h->LoadFromTextFile(file, u';', u'|', 0);
    // Compared as a plain truth value, so a failure does not print 20000 rows.
    EXPECT_TRUE(Contents(h) == rows) << int(kind);
  }
  // The same text as UTF-8, and little-endian UTF-16 with one byte too many.
  std::string le = ReadFile(file);
  // Protects the premise of the test: with fewer rows or shorter texts the file might no longer
  // span several blocks.
  ASSERT_GT(le.size(), 1u << 20);
  String text;
  // The loop above wrote the big-endian file last, so the first byte of each pair is the high one.
  // Decoding starts at 2, behind the mark.
  for (size_t i = 2; i + 1 < le.size(); i += 2) text.push_back(Char((static_cast<unsigned char>(le[i]) << 8) | static_cast<unsigned char>(le[i + 1])));
  for (const std::string& bytes : {StringToUtf8(text), "\xEF\xBB\xBF" + StringToUtf8(text)}) {
    WriteFile(file, bytes);
    h->LoadFromTextFile(file, u';', u'|', 0);
    EXPECT_TRUE(Contents(h) == rows);
  }
  std::string odd = "\xFF\xFE";
  for (Char c : text) odd += char(c & 0xFF), odd += char(c >> 8);
  // The added byte is half a character and must neither change the last cell nor add a row.
  WriteFile(file, odd + "x");
  h->LoadFromTextFile(file, u';', u'|', 0);
  EXPECT_TRUE(Contents(h) == rows);
  delete g;
  delete h;
}

TEST_F(PersistTest, TextFileReading) {
  // Bytes without a mark that are not valid UTF-8 are read in the system code page. It is fixed
  // here because "\xC6;\xE9" gives Ж and й only in a code page such as 1251.
  TAcpScope acp(1251);
  struct Case {
    std::string Bytes;
    // Lines to skip at the start of the file: with 2, the text "t1\nt2\n5\n" leaves the single row
    // "5".
    Integer StartRow;
    std::vector<std::vector<String>> Rows;
  } cases[] = {
      {"a;\"b;c\";\"x\"\"y\"\r\n", 0, {{u"a", u"b;c", u"x\"y", u""}}},
      // The last line without a line break, a title line skipped.
      {"title\r\n1;2\r\n3", 1, {{u"1", u"2", u"", u""}, {u"3", u"", u"", u""}}},
      {"t1\nt2\n5\n", 2, {{u"5", u"", u"", u""}}},
      {"a|b;\"\"\"\"\r\n;\r\n", 0, {{u"a\r\nb", u"\"", u"", u""}, {u"", u"", u"", u""}}},
      // A lone quote opens a field that never closes: separators stay in it to the line end.
      {"\"a;b\nc;d", 0, {{u"a;b", u"", u"", u""}, {u"c", u"d", u"", u""}}},
      {";;;;;;", 0, {{u"", u"", u"", u""}}},
      {"", 0, {}},
      // Without a mark: UTF-8, the ANSI code page, UTF-16 LE.
      {"\xD0\x96;\xC3\xA9", 0, {{u"Ж", u"é", u"", u""}}},
      {"\xC6;\xE9", 0, {{u"Ж", u"й", u"", u""}}},
      {std::string("a\0;\0\x16\x04", 6), 0, {{u"a", u"Ж", u"", u""}}},
      // Marks, and a truncated last unit.
      {std::string("\xFE\xFF\0a\0;\0b\0", 9), 0, {{u"a", u"b", u"", u""}}},
  };
  String file = Path("in.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    WriteFile(file, c.Bytes);
    Fill(G, {{u"old"}});
    G->LoadFromTextFile(file, u';', u'|', c.StartRow);
    EXPECT_EQ(Contents(G), c.Rows);
  }
}

TEST_F(PersistTest, TextFileProgressAndMissingFile) {
  String file = Path("p.txt");
  WriteFile(file, "h\r\na;b\r\nc\r\n");
  std::vector<std::pair<Integer, Integer>> progress;
  G->OnLoadProgress = [&](TObject*, Integer c, Integer r) { progress.emplace_back(c, r); };
  G->LoadFromTextFile(file, u';', u'|', 1);
  // One call for each cell read, column first and then row. Rows are counted in the grid and not
  // in the file, so the line after the skipped title is row 0.
  EXPECT_EQ(progress, (std::vector<std::pair<Integer, Integer>>{{0, 0}, {1, 0}, {0, 1}}));

  Fill(G, {{u"keep"}});
  EXPECT_THROW(G->LoadFromTextFile(Path("none.txt"), u';', u'|', 0), Exception);
  // The missing file is noticed before the old rows are cleared.
  EXPECT_EQ(G->Cells(0, 0), u"keep");
  EXPECT_THROW(G->SaveToTextFile(Path("no/such/dir.txt"), u';', u'|', ekAnsi), Exception);

  // A file that fails half way (an integer column refusing a text) keeps the rows read so far.
  G->Columns()->Item(1)->SetColumnType(ctInteger);
  G->ClearRows();
  WriteFile(file, "a;1\r\nb;2\r\nc;x\r\nd;4\r\n");
  // In the third line "c" is stored before column 1 refuses "x". The fourth line is never reached,
  // so three rows remain, the last one half filled.
  EXPECT_THROW(G->LoadFromTextFile(file, u';', u'|', 0), EConvertError);
  ASSERT_EQ(G->RowCount(), 3);
  EXPECT_EQ(G->Cells(0, 1), u"b");
  EXPECT_EQ(G->Cells(1, 1), u"2");
  EXPECT_EQ(G->Cells(0, 2), u"c");
  // The exception must not leave the grid in its updating state.
  EXPECT_FALSE(G->IsUpdating());
}

// The delimited file as a common CSV reader sees it (semicolon, double quotes doubled).
TEST_F(PersistTest, TextFileReadByPythonCsv) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TDataGrid* g = NewGrid(3);
  Fill(g, {{u"a;b", u"q\"t", u"Жук"}, {u"", u"\"", u"x\r\ny"}, {u"\U0001F600", u" sp ", u"%"}});
  String file = Path("py.txt");
  g->SaveToTextFile(file, u';', u'|', ekUnicode);
  fs::path out = Dir / "py.out";
  // Python finds the byte order from the file's mark. The empty newline argument passes CR LF
  // through untouched, so the csv module itself splits the lines.
  std::string cmd = "python3 -c \"import csv,sys\n"
                    "rows=list(csv.reader(open(sys.argv[1],encoding='utf-16',newline=''),delimiter=';'))\n"
                    "open(sys.argv[2],'w',encoding='utf-8').write(repr(rows))\" '" +
                    (Dir / "py.txt").string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The line break inside a cell stays '|' here, because turning it back is the grid's own
  // convention and no part of CSV.
  EXPECT_EQ(ReadFile(Utf8ToString(out.string())),
            "[['a;b', 'q\"t', 'Жук'], ['', '\"', 'x|y'], ['\U0001F600', ' sp ', '%']]");
  delete g;
}

// --- bad input ---------------------------------------------------------------------------------------

// Flips, inserts, deletes, duplicates and truncates bytes of a valid input.
std::string Mutate(std::string s, std::mt19937& rng) {
  // Bytes that carry structure in the formats under test: line ends, quotes, separators, the
  // escape sign, the brackets and equals sign of ini files, and the bytes of the UTF-16 marks.
  const char interesting[] = {'\0', '\r', '\n', '"', ';', '%', '=', '[', ']', '\xFF', '\xFE', '-', '9'};
  for (unsigned n = 1 + rng() % 6; n > 0; --n) {
    // The place may equal the length, which lets insertions append at the end. The cases that need
    // an existing byte therefore check for it first.
    size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0: if (at < s.size()) s[at] = char(rng()); break;
      case 1: s.insert(at, 1, interesting[rng() % sizeof interesting]); break;
      case 2: if (at < s.size()) s.erase(at, 1 + rng() % 4); break;
      case 3: if (at < s.size()) s.insert(at, s.substr(at, 1 + rng() % 16)); break;
      // The place is never beyond the end, so this cuts the text and never extends it.
      case 4: s.resize(at); break;
      // Inserts a number that may be negative or just outside 32 bits, down to -2147483648 -
      // 2000000 = -2149483648. The sum is made in long long so that it does not overflow here.
      case 5: s.insert(at, std::to_string((long long)(int(rng())) - (long long)(rng() % 3) * 1000000)); break;
    }
  }
  return s;
}

TEST_F(PersistTest, MutatedInputsNeverBreakTheReaders) {
  TDataGrid* g = NewGrid(3);
  Fill(g, {{u"a;b", u"q\"t", u"x\r\ny"}, {u"Жук", u"", u"\U0001F600"}});
  // A moved and a hidden column give the seed layout values that differ from the defaults.
  g->Columns()->ChangePosition(0, 2);
  g->Columns()->Item(1)->SetVisible(false);
  String ini = Path("m.ini"), txt = Path("m.txt");
  g->SaveToIni(ini, u"M");
  const std::string iniSeed = ReadFile(ini);
  g->SaveToTextFile(txt, u';', u'|', ekUnicode);
  // Both seeds come from the same file name. The elements are initialised from left to right, so
  // the Unicode text is read before the ANSI save replaces it; the comma operator puts that save
  // before its own read.
  const std::string textSeeds[] = {ReadFile(txt), (g->SaveToTextFile(txt, u';', u'|', ekAnsi), ReadFile(txt))};
  TMemoryStream ms;
  g->SaveToStream(&ms, u';');
  const std::string streamSeed(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));

  std::mt19937 rng(2027);
  // The same grid takes all 1500 rounds, so a state damaged by one input would also meet the next
  // ones.
  TDataGrid* h = NewGrid(3);
  for (int i = 0; i < 1500; ++i) {
    // The layout reader over the ini store's own parsing of the mutated text (kept in memory;
    // the ini file itself is the store's concern).
    std::string m = Mutate(iniSeed, rng);
    TStringList lines;
    lines.SetText(DecodeText(m));
    TMemIniFile store(u"");
    store.SetStrings(&lines);
    h->ReadLayout(&store, u"M");
    std::vector<Integer> order = Order(h);
    ASSERT_EQ(std::set<Integer>(order.begin(), order.end()), (std::set<Integer>{0, 1, 2})) << m;

    WriteFile(txt, Mutate(textSeeds[i % 2], rng));
    // Nothing is caught here: an exception from one of the readers ends the test as a failure.
    h->LoadFromTextFile(txt, u';', u'|', Integer(rng() % 3));

    std::string sm = Mutate(streamSeed, rng);
    TMemoryStream in;
    in.WriteBytes(sm);
    in.SetPosition(0);
    h->LoadFromStream(&in);
    ASSERT_FALSE(h->IsUpdating());
  }
  // A 50 MB single field and a file of only separators.
  WriteFile(txt, "\"" + std::string(50 << 20, 'x'));
  h->LoadFromTextFile(txt, u';', u'|', 0);
  EXPECT_EQ(h->Cells(0, 0).size(), size_t(50 << 20));
  WriteFile(txt, std::string(1 << 20, ';'));
  h->LoadFromTextFile(txt, u';', u'|', 0);
  // More than a million empty fields still form one line, and those beyond the third column are
  // dropped.
  EXPECT_EQ(h->RowCount(), 1);
  delete g;
  delete h;
}

// --- XML ------------------------------------------------------------------------------------------------

struct XmlTest : PersistTest {
  TComponent* Owner = nullptr;
  TDataGrid* X = nullptr;
  void SetUp() override {
    PersistTest::SetUp();
    Owner = new TComponent(nullptr);
    // The names of the owner and of the grid form the document's namespace, urn:Form1.Grid1.
    Owner->SetName(u"Form1");
    X = new TDataGrid(Owner);
    X->SetName(u"Grid1");
    X->Columns()->Add<TNxTextColumn>(u"Name");
    // The caption is chosen for its tag: the leading "xml" and the blank have to go, which leaves
    // OrderDate. The caption "12" of the next column leaves nothing usable and falls back to
    // Column2, by its index.
    X->Columns()->Add<TNxTextColumn>(u"xmlOrder Date")->SetColumnType(ctDate);
    X->Columns()->Add<TNxTextColumn>(u"12");
    X->Columns()->Item(2)->SetVisible(false);
    X->AddRow(2);
    X->SetCells(0, 0, u"<a & \"b\" 'c'>");
    // A date with a time is written as 2024-02-29T13:05:09. The second row holds a time without a
    // date and is written as 07:08:09 alone.
    X->Cell(1, 0)->SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0));
    X->SetCells(2, 0, u"Жук \U0001F600 é");
    X->SetCells(0, 1, String(u"ctl\x01\x1F" u"x\tz"));
    X->Cell(1, 1)->SetAsDateTime(EncodeTime(7, 8, 9, 0));
    X->SetRowVisible(1, false);
  }
  void TearDown() override {
    // The owner frees X as well.
    delete Owner;
    PersistTest::TearDown();
  }
  // The document's text with the creation time replaced by a fixed mark.
  static std::string WithoutDate(std::string s) {
    size_t p = s.find("createdDate=\"");
    // The search text createdDate=" is 13 characters long and a stamp such as 2024-02-29T13:05:09
    // has 19.
    if (p != std::string::npos) s.replace(p + 13, 19, "@");
    return s;
  }
};

TEST_F(XmlTest, DocumentLinesInUtf8) {
  String file = Path("g.xml");
  X->SaveToXMLFile(file, enUTF_8);
  std::string doc = ReadFile(file);
  // The hidden column and the hidden row are written too. The two control characters become
  // U+FFFD, while the tab stays.
  EXPECT_EQ(WithoutDate(doc),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
            "<NxGrid xmlns=\"urn:Form1.Grid1\" createdDate=\"@\" totalRows=\"2\">\r\n"
            "<Row>\r\n"
            "  <Name>&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;</Name>\r\n"
            "  <OrderDate>2024-02-29T13:05:09</OrderDate>\r\n"
            "  <Column2>Жук \xF0\x9F\x98\x80 é</Column2>\r\n"
            "</Row>\r\n"
            "<Row>\r\n"
            "  <Name>ctl\xEF\xBF\xBD\xEF\xBF\xBDx\tz</Name>\r\n"
            "  <OrderDate>07:08:09</OrderDate>\r\n"
            "  <Column2></Column2>\r\n"
            "</Row>\r\n"
            "</NxGrid>\r\n");
  size_t p = doc.find("createdDate=\"");
  ASSERT_NE(p, std::string::npos);
  std::string stamp = doc.substr(p + 13, 19);
  // The time of saving changes from run to run, so just the form of the stamp is checked.
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp[13], ':');
}

TEST_F(XmlTest, TagsFromCaptions) {
  const std::pair<String, String> cases[] = {
      {u"xmlOrder Date", u"OrderDate"}, {u"XmL", u"Column0"},       {u"123", u"Column0"},
      {u"ns:Name", u"ns:Name"},         {u":1abc", u":1abc"},        {u" 9 _a-b.c!", u"_a-b.c"},
      {u"ab:c", u"ab:c"},               {u"1:x", u":x"},
      {u"Цена", u"Column0"},            {u"Price (€) 2", u"Price2"},
  };
  // A leading "xml" in any case, characters outside the permitted ASCII ones, and leading digits
  // are dropped: " 9 _a-b.c!" becomes "_a-b.c" and "1:x" becomes ":x". When nothing is left, as
  // with "123", the tag is Column and the index.
  for (const auto& [caption, tag] : cases) {
    TDataGrid* g = NewGrid(1);
    g->Columns()->Item(0)->Header()->SetCaption(caption);
    g->AddRow(1);
    String file = Path("t.xml");
    g->SaveToXMLFile(file, enUnspecified);
    std::string doc = ReadFile(file);
    EXPECT_NE(doc.find("  <" + StringToUtf8(tag) + "></" + StringToUtf8(tag) + ">\r\n"), std::string::npos)
        << StringToUtf8(caption) << "\n" << doc;
    EXPECT_NE(doc.find("xmlns=\"urn:\""), std::string::npos);  // no names: an empty path
    // Colons are name characters of XML 1.0: the file stays well-formed.
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(doc.c_str())) << doc;
    // By default pugixml leaves out texts made only of blanks, so the first child of the row is
    // the cell's element and not the line break before it.
    EXPECT_EQ(parsed.child("NxGrid").child("Row").first_child().name(), StringToUtf8(tag));
    delete g;
  }
}

TEST_F(XmlTest, EveryEncodingIsReadByXmllint) {
  // Code page 1251 has no é and uses the byte E9 for another letter, so finding é as E9 below
  // shows that real Latin-1 was written.
  TAcpScope acp(1251);
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  for (TUniEncoding e : {enUnspecified, enISO_8859_1, enUTF_16, enUTF_8}) {
    SCOPED_TRACE(int(e));
    String file = Path("e.xml");
    X->SaveToXMLFile(file, e);
    std::string bytes = ReadFile(file);
    if (e == enUTF_16) {
      // The little-endian mark, followed by the '<' of the declaration as a 16-bit character.
      EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    }
    if (e == enISO_8859_1) {
      // Latin-1 bytes; other characters as references, never the system code page.
      EXPECT_NE(bytes.find("&#1046;&#1091;&#1082; &#128512; \xE9"), std::string::npos);
    }
    std::string path = (Dir / "e.xml").string(), out = (Dir / "e.out").string();
    ASSERT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    // The values as a reader sees them, in UTF-8.
    ASSERT_EQ(std::system(("xmllint --xpath 'concat((//*[local-name()=\"Name\"])[1], \"|\", "
                           "(//*[local-name()=\"Column2\"])[1], \"|\", (//*[local-name()=\"OrderDate\"])[2])' '" +
                           path + "' > '" + out + "'").c_str()), 0);
    // The values come from both rows: the date column is taken from the second one. The final line
    // break is added by xmllint.
    EXPECT_EQ(ReadFile(Utf8ToString(out)), "<a & \"b\" 'c'>|Жук \xF0\x9F\x98\x80 é|07:08:09\n");
  }
}

// Random grids read back by pugixml in every encoding: the root's attributes, one Row per grid
// row and one element per column in index order (hidden ones included), each holding the cell
// as the grid has it, with the characters XML forbids as U+FFFD and line ends as a reader
// normalises them (CR LF and CR to LF).
TEST_F(XmlTest, RandomGridsReadBackByPugixml) {
  TAcpScope acp(1251);
  const std::vector<String> pieces = {u"a",  u" ",  u"<",   u">",   u"&",   u"\"",          u"'",  u"&amp;",
                                      u"\t", u"\r", u"\n",  u"\r\n", u"Жук", u"\U0001F600", u"é", u"\u4E2D",
                                      u"]]>", String(1, Char(0x01)), String(1, Char(0x1F)), String(1, Char(0xFFFE))};
  auto expected = [](const String& s) {
    String r;
    for (size_t i = 0; i < s.size(); ++i) {
      Char c = s[i];
      // Handled first, so the test for control characters below never sees a CR. A following LF is
      // skipped, which makes one line end of the pair, while a single CR also gives one LF.
      if (c == u'\r') {
        r.push_back(u'\n');
        if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      } else if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF) {
        r.push_back(u'\uFFFD');
      } else {
        r.push_back(c);
      }
    }
    return StringToUtf8(r);
  };
  std::mt19937 rng(2723);
  for (TUniEncoding e : {enUnspecified, enISO_8859_1, enUTF_16, enUTF_8}) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::to_string(int(e)) + "/" + std::to_string(round));
      Integer ncols = 1 + Integer(rng() % 4);
      TDataGrid* g = NewGrid(ncols);
      g->SetName(u"G");
      // The last column and the odd rows are hidden, and all of them are still expected in the
      // document.
      g->Columns()->Item(ncols - 1)->SetVisible(false);
      Integer nrows = 1 + Integer(rng() % 5);
      g->AddRow(nrows);
      std::vector<std::vector<std::string>> want(nrows);
      for (Integer r = 0; r < nrows; ++r) {
        if (r % 2) g->SetRowVisible(r, false);
        for (Integer c = 0; c < ncols; ++c) {
          String s;
          for (unsigned k = rng() % 6; k > 0; --k) s += pieces[rng() % pieces.size()];
          g->SetCells(c, r, s);
          want[r].push_back("C" + std::to_string(c) + "=" + expected(s));
        }
      }
      String file = Path("r.xml");
      g->SaveToXMLFile(file, e);
      pugi::xml_document doc;
      // Texts made only of blanks are kept, because a cell holding a single space would otherwise
      // read back as empty.
      pugi::xml_parse_result res = doc.load_file((Dir / "r.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
      ASSERT_TRUE(res) << res.description() << " at " << res.offset;
      pugi::xml_node root = doc.child("NxGrid");
      ASSERT_TRUE(root);
      // This grid has a name but no owner, so the path is the name alone.
      EXPECT_STREQ(root.attribute("xmlns").value(), "urn:G");
      EXPECT_EQ(root.attribute("totalRows").as_int(), nrows);
      std::vector<std::vector<std::string>> got;
      // With blanks kept in texts, the line breaks between elements are text nodes too.
      for (pugi::xml_node row : root.children()) {
        if (row.type() != pugi::node_element) continue;
        EXPECT_STREQ(row.name(), "Row");
        got.emplace_back();
        for (pugi::xml_node cell : row.children())
          if (cell.type() == pugi::node_element)
            got.back().push_back(std::string(cell.name()) + "=" + cell.child_value());
      }
      EXPECT_EQ(got, want);
      delete g;
    }
  }
  // The fixture's grid: dates in their two forms, the owner's name in the path, the stamp's form.
  X->SaveToXMLFile(Path("x.xml"), enUTF_16);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Dir / "x.xml").c_str()));
  pugi::xml_node root = doc.child("NxGrid");
  EXPECT_STREQ(root.attribute("xmlns").value(), "urn:Form1.Grid1");
  std::string stamp = root.attribute("createdDate").value();
  ASSERT_EQ(stamp.size(), 19u);
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_STREQ(root.child("Row").child("OrderDate").child_value(), "2024-02-29T13:05:09");
  EXPECT_STREQ(root.child("Row").next_sibling("Row").child("OrderDate").child_value(), "07:08:09");
}

TEST_F(XmlTest, EmptyGridWarnsAndWritesNothing) {
  // Takes the place of the message box while in scope and records what would have been shown.
  TTestDialogResponder dialogs;
  X->ClearRows();
  String file = Path("none.xml");
  X->SaveToXMLFile(file, enUTF_8);
  // Not even an empty file may be left behind.
  EXPECT_FALSE(fs::exists(StringToUtf8(file)));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.LastShown().Text, u"Nothing to save");
  EXPECT_EQ(dialogs.LastShown().Title, u"Save to XML");
}

// --- HTML -----------------------------------------------------------------------------------------------

class TExportGrid : public TDataGrid {
 public:
  using TDataGrid::TDataGrid;
  std::vector<Integer> Prepared;
  // Records the rows the export asks for, in order, so that a test can see which were passed over.
  void PrepareRowExport(Integer Index) override { Prepared.push_back(Index); }
};

struct HtmlTest : PersistTest {
  TExportGrid* H = nullptr;
  void SetUp() override {
    PersistTest::SetUp();
    H = new TExportGrid(nullptr);
    for (const char16_t* c : {u"Name", u"Hidden", u"Sum <€>"}) H->Columns()->Add<TNxTextColumn>(c);
    H->Columns()->Item(1)->SetVisible(false);
    H->Columns()->Item(2)->SetStyleClass(u"num");
    // HTML follows the order on screen, unlike the XML export, which follows the column index, so
    // Sum comes before Name in the table.
    H->Columns()->ChangePosition(2, 0);  // shown: Sum, Name
    H->AddRow(3);
    H->SetCells(0, 0, u"  <b>Tom & \"Jo\"  ");
    H->SetCells(2, 0, u"12");
    H->SetCells(0, 1, u"hidden row");
    H->SetCells(0, 2, u"Жук");
    // This text belongs to the hidden column and must not turn up in the table.
    H->SetCells(1, 2, u"never");
    H->SetRowVisible(1, false);
    H->SetCaption(u"People & <more>");
    H->Columns()->Item(2)->Footer()->SetCaption(u"12.5");
    H->Columns()->Item(2)->Footer()->SetFormatMaskKind(mkFloat);
    H->Columns()->Item(2)->Footer()->SetFormatMask(u"0.00");
    H->Columns()->Item(2)->Footer()->SetTextBefore(u"Σ ");
  }
  void TearDown() override {
    delete H;
    PersistTest::TearDown();
  }
};

TEST_F(HtmlTest, TableOnlyWithoutSettings) {
  String file = Path("p.html");
  H->SaveToHtml(file, {});
  // Without settings there is only the table, with the visible rows and columns. Blanks around a
  // text are trimmed, markup is escaped, an empty cell becomes &nbsp; and the column's style class
  // is set on its cells but not on its heading.
  EXPECT_EQ(ReadFile(file),
            "\t\t<table>\r\n"
            "\t\t\t<tr>\r\n\t\t\t\t<th>Sum &lt;€&gt;</th>\r\n\t\t\t\t<th>Name</th>\r\n\t\t\t</tr>\r\n"
            "\t\t\t<tr>\r\n\t\t\t\t<td class=\"num\">12</td>\r\n"
            "\t\t\t\t<td>&lt;b&gt;Tom &amp; &quot;Jo&quot;</td>\r\n\t\t\t</tr>\r\n"
            "\t\t\t<tr>\r\n\t\t\t\t<td class=\"num\">&nbsp;</td>\r\n\t\t\t\t<td>Жук</td>\r\n\t\t\t</tr>\r\n"
            "\t\t</table>\r\n\r\n");
  EXPECT_EQ(H->Prepared, (std::vector<Integer>{0, 2}));
  EXPECT_FALSE(fs::exists(Dir / "p_styles.css"));
}

TEST_F(HtmlTest, FullPageWithStyleSheet) {
  String file = Path("page.html");
  H->SaveToHtml(file, {hsAllRows, hsCreateStyleSheet, hsSaveHeaders, hsSaveFooter, hsSaveCaption});
  std::string page = ReadFile(file);
  // Both sides are cut to 300 characters: this checks the start of the page, and the end is
  // checked separately below.
  EXPECT_EQ(page.substr(0, 300),
            std::string("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\r\n"
                        "\t\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                        "<html>\r\n\t<head>\r\n\t\t<title>Report</title>\r\n"
                        "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                        "\t\t<link href=\"page_styles.css\" rel=\"stylesheet\" type=\"text/css\" />\r\n"
                        "\t</head>\r\n\t<body>\r\n\t\t<table>\r\n"
                        "\t\t\t<caption>People &amp; &lt;more&gt;</caption>\r\n")
                .substr(0, 300));
  EXPECT_NE(page.find("<td>hidden row</td>"), std::string::npos);
  // With hsAllRows the hidden row 1 is exported as well.
  EXPECT_EQ(H->Prepared, (std::vector<Integer>{0, 1, 2}));
  // The footer text is formatted like a number, 12.5 by the mask 0.00 to 12.50, behind the text
  // set before it. The Name column has no footer caption and gets &nbsp;.
  const std::string tail = "\t\t\t<tr class=\"footer\">\r\n\t\t\t\t<td>Σ 12.50</td>\r\n\t\t\t\t<td>&nbsp;</td>\r\n"
                           "\t\t\t</tr>\r\n\t\t</table>\r\n\t</body>\r\n</html>\r\n\r\n";
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

  // The style sheet lies beside the page and takes its name from it: page.html gives
  // page_styles.css.
  std::string css = ReadFile(Utf8ToString((Dir / "page_styles.css").string()));
  EXPECT_EQ(css.substr(0, 45), "body, table {\r\n\tfont-family: Verdana, Arial, ");
  // The column's style class gets an empty rule, td.num, at the end of the sheet.
  const std::string cssTail = "tr.footer { border-top: 2px solid black; }\r\n\r\ntd.num { }\r\n\r\n";
  ASSERT_GE(css.size(), cssTail.size());
  EXPECT_EQ(css.substr(css.size() - cssTail.size()), cssTail);

  if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
    std::string path = (Dir / "page.html").string(), out = (Dir / "page.out").string();
    ASSERT_EQ(std::system(("xmllint --html --noout '" + path + "' 2>/dev/null").c_str()), 0);
    // The first table row is the heading, so tr[2] is grid row 0 and tr[4] is grid row 2, with the
    // hidden row between them. The second cell is Name, because Sum is shown first.
    ASSERT_EQ(std::system(("xmllint --html --xpath 'concat(//caption, \"|\", //tr[2]/td[2], \"|\", //tr[4]/td[2])' '" +
                           path + "' > '" + out + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadFile(Utf8ToString(out)), "People & <more>|<b>Tom & \"Jo\"|Жук\n");
  }
}

TEST_F(PersistTest, LayoutThroughTheRegistryStore) {
  String saved = RegistryStoreFileName();
  // Points the store at a file in the test's directory; the previous name is put back at the end.
  SetRegistryStoreFileName(Path("registry.txt"));
  TNxColumns* cols = G->Columns();
  cols->Item(0)->SetWidth(99);
  cols->Item(2)->SetVisible(false);
  cols->Item(3)->SetSortKind(skDescending);
  cols->ChangePosition(1, 3);
  G->SaveToRegistry(u"\\Software\\Test\\Grid", u"Main");
  TDataGrid* h = NewGrid(4);
  h->LoadFromRegistry(u"\\Software\\Test\\Grid", u"Main");
  EXPECT_EQ(Order(h), Order(G));
  EXPECT_EQ(h->Columns()->Item(0)->Width(), 99);
  EXPECT_FALSE(h->Columns()->Item(2)->Visible());
  EXPECT_EQ(h->Columns()->Item(3)->SortKind(), skDescending);
  {
    TRegistry reg;
    // What is a section in an ini file is a subkey here, again named by a fixed text and the ID.
    EXPECT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Test\\Grid\\CommonMain"));
    EXPECT_EQ(reg.ReadInteger(u"ColumnsCount"), 4);
  }
  // An empty store: every column shown, unsorted and in index order; widths kept.
  TDataGrid* k = NewGrid(4);
  k->Columns()->Item(1)->SetWidth(55);
  k->Columns()->ChangePosition(0, 2);
  // A key that does not exist counts as an empty store, just as a missing ini file does.
  k->LoadFromRegistry(u"\\Software\\Nothing", u"Main");
  EXPECT_EQ(Order(k), (std::vector<Integer>{0, 1, 2, 3}));
  EXPECT_EQ(k->Columns()->Item(1)->Width(), 55);
  // The local machine's keys are read-only: saving there fails loudly.
  EXPECT_THROW(G->SaveToRegistry(u"\\Software\\Test\\Grid", u"Main", HKEY_LOCAL_MACHINE), Exception);
  delete h;
  delete k;
  SetRegistryStoreFileName(saved);
}

}  // namespace
