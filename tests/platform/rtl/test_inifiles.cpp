/*
 * Checks TMemIniFile and TIniFile against real files on disk. Each test gets its own temporary
 * file filled from one shared text, then compares the values the classes return and often the
 * exact bytes they leave behind. The two classes differ in when they touch the disk: edits to a
 * TMemIniFile stay in memory until UpdateFile, while a TIniFile writes at once and sees what
 * another object wrote. Several tests overwrite or delete the temporary file to set up their own
 * case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace {
// The exact bytes matter: the rewrite test edits a copy of this text and compares it with the
// file, so a change here may need a change in its replace calls. The text mixes a repeated
// section, a repeated key, a line without '=', a line with an empty name, blanks around '=' and a
// section without keys.
const char* const kFixture =
    "; application tables\r\n"
    "[person]\r\n"
    "-name=TEXT\r\n"
    "_born = DATE\r\n"
    ">id_city=city\r\n"
    "%label=name || ' (' || born || ')'\r\n"
    "name2=a=b=c\r\n"
    "broken line without equals\r\n"
    "=nokey\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[city]\r\n"
    "isdictionary=1\r\n"
    "-name=TEXT\r\n"
    "[Grids]\r\n"
    "frmMain.grd.ColCount=3\r\n"
    "frmMain.grd.0=120\r\n"
    "[Options]\r\n"
    "server=\"/data/my db.sqlite\"\r\n"
    "hex=$1F\r\n"
    "hex2=0x10\r\n"
    "bad=12abc\r\n"
    "[empty]\r\n"
    "[person]\r\n"
    "extra=1\r\n";

// SetUp and TearDown run around every test, so a test may overwrite, lock or delete its file
// without affecting the next one.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FName = GetTempFileName(String(), u"ini", u".ini");
    WriteFileBytes(FName, kFixture);
  }
  void TearDown() override { DeleteFile(FName); }
  // Returns the key names as a vector, so that EXPECT_EQ compares names, order and count in one
  // step and prints both sides on a mismatch.
  std::vector<String> Section(TCustomIniFile& ini, const String& s) {
    TStringList l;
    ini.ReadSection(s, &l);
    return l.ToVector();
  }
  // The path, not an open file: tests build as many ini objects on it as they need, also several
  // at once.
  String FName;
};

// Returns the message of the EIniFileException that f raises. If nothing is raised, the marker
// text makes the caller's comparison fail readably; an exception of another type passes through to
// the test.
String MessageOfIniError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EIniFileException& e) {
    return e.Message();
  }
  return u"<no exception>";
}
}  // namespace

TEST_F(IniTest, ReadsSectionsAndKeysIgnoringCaseInFileOrder) {
  // The same expectations run through the common base class, first for TMemIniFile and then for
  // TIniFile, so both must agree on everything in this loop.
  for (int kind = 0; kind < 2; ++kind) {
    std::unique_ptr<TCustomIniFile> ini;
    if (kind == 0) ini = std::make_unique<TMemIniFile>(FName);
    else ini = std::make_unique<TIniFile>(FName);
    SCOPED_TRACE(kind);
    EXPECT_EQ(ini->ReadString(u"PERSON", u"-NAME", u"x"), u"TEXT");
    EXPECT_EQ(ini->ReadString(u"person", u"_born", u"x"), u"DATE");
    EXPECT_EQ(ini->ReadString(u"person", u">id_city", u"x"), u"city");
    EXPECT_EQ(ini->ReadString(u"person", u"%label", u"x"), u"name || ' (' || born || ')'");
    EXPECT_EQ(ini->ReadString(u"person", u"name2", u"x"), u"a=b=c");
    // A lookup stops at the first of two equal keys, although ReadSection below lists "dup" twice.
    EXPECT_EQ(ini->ReadString(u"person", u"dup", u"x"), u"first");
    EXPECT_EQ(ini->ReadString(u"person", u"extra", u"x"), u"1");  // from the repeated section
    // A name alone is a key without a value.
    EXPECT_EQ(ini->ReadString(u"person", u"broken line without equals", u"x"), u"");
    // A line with an empty name is not reachable as a key, so the default comes back.
    EXPECT_EQ(ini->ReadString(u"person", u"=nokey", u"x"), u"x");
    EXPECT_EQ(ini->ReadString(u"nosuch", u"a", u"dflt"), u"dflt");
    EXPECT_EQ(ini->ReadString(u"grids", u"FRMMAIN.GRD.0", u""), u"120");

    // The two [person] sections read as one: "extra" from the second follows the keys of the
    // first. The line "=nokey" adds no entry.
    EXPECT_EQ(Section(*ini, u"Person"),
              (std::vector<String>{u"-name", u"_born", u">id_city", u"%label", u"name2",
                                   u"broken line without equals", u"dup", u"dup", u"extra"}));
    TStringList secs;
    ini->ReadSections(&secs);
    // A repeated section is listed once, at its first place, and names keep the spelling of the
    // file.
    EXPECT_EQ(secs.ToVector(), (std::vector<String>{u"person", u"city", u"Grids", u"Options", u"empty"}));

    EXPECT_TRUE(ini->SectionExists(u"CITY"));
    EXPECT_FALSE(ini->SectionExists(u"empty"));  // no keys
    EXPECT_FALSE(ini->SectionExists(u"nosuch"));
    EXPECT_TRUE(ini->ValueExists(u"city", u"IsDictionary"));
    EXPECT_FALSE(ini->ValueExists(u"city", u"nokey"));

    TStringList values;
    // Asking in lower case still gives the lines with the file's own spelling.
    ini->ReadSectionValues(u"grids", &values);
    EXPECT_EQ(values.ToVector(), (std::vector<String>{u"frmMain.grd.ColCount=3", u"frmMain.grd.0=120"}));
  }
}

TEST_F(IniTest, TypedReads) {
  TMemIniFile ini(FName);
  // Both hexadecimal notations are understood: $1F is 1 * 16 + 15 = 31, and 0x10 is 16.
  EXPECT_EQ(ini.ReadInteger(u"Options", u"hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger(u"Options", u"hex2", 0), 16);
  // The text must be a number as a whole. "12abc" gives the default -7, not the leading 12.
  EXPECT_EQ(ini.ReadInteger(u"Options", u"bad", -7), -7);
  EXPECT_EQ(ini.ReadInteger(u"Options", u"missing", 5), 5);
  EXPECT_EQ(ini.ReadInteger(u"Grids", u"frmMain.grd.0", 0), 120);
  EXPECT_TRUE(ini.ReadBool(u"city", u"isdictionary", false));
  // [person] has no such key, so this call and the next return whatever default they are given.
  EXPECT_FALSE(ini.ReadBool(u"person", u"isdictionary", false));
  EXPECT_TRUE(ini.ReadBool(u"person", u"isdictionary", true));
  EXPECT_EQ(ini.ReadFloat(u"Options", u"bad", 2.5), 2.5);
  EXPECT_EQ(ini.ReadDate(u"Options", u"bad", 3), 3);

  ini.WriteBool(u"t", u"b", true);
  EXPECT_EQ(ini.ReadString(u"t", u"b", u""), u"1");
  ini.WriteInteger(u"t", u"i", -42);
  EXPECT_EQ(ini.ReadInteger(u"t", u"i", 0), -42);
  ini.WriteFloat(u"t", u"f", 1234.5);
  EXPECT_EQ(ini.ReadFloat(u"t", u"f", 0), 1234.5);
  TDateTime dt = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0);
  ini.WriteDateTime(u"t", u"dt", dt);
  // A TDateTime counts days, so 1e-6 is about 0.09 seconds. The seconds must survive the trip
  // through text, while tiny rounding differences are accepted.
  EXPECT_NEAR(ini.ReadDateTime(u"t", u"dt", 0), dt, 1e-6);
  // The value still carries 13:45:10, but reading it back gives the bare date, so the time part is
  // dropped on the way.
  ini.WriteDate(u"t", u"d", dt);
  EXPECT_EQ(ini.ReadDate(u"t", u"d", 0), EncodeDate(2024, 2, 29));
  ini.WriteTime(u"t", u"tm", dt);
  EXPECT_NEAR(ini.ReadTime(u"t", u"tm", 0), EncodeTime(13, 45, 10, 0), 1e-6);

  TMemoryStream in;
  // The length is given because the literal begins with a NUL, which would otherwise end the
  // string before its first byte.
  in.WriteBytes(std::string("\x00\x7F\xFF\x10", 4));
  in.SetPosition(1);  // from the position to the end
  ini.WriteBinaryStream(u"t", u"bin", &in);
  // Each byte becomes two upper-case hex digits; the leading 00 is missing because the stream
  // stood at position 1.
  EXPECT_EQ(ini.ReadString(u"t", u"bin", u""), u"7FFF10");
  TMemoryStream out;
  EXPECT_EQ(ini.ReadBinaryStream(u"t", u"bin", &out), 3);
  EXPECT_EQ(out.Bytes(), "\x7F\xFF\x10");
  ini.WriteString(u"t", u"badhex", u"0AZZ11");
  TMemoryStream out2;
  // "0A" decodes to one byte, "ZZ" is no hex pair, and the valid "11" after it is not reached.
  EXPECT_EQ(ini.ReadBinaryStream(u"t", u"badhex", &out2), 1);  // stops at the first bad pair
}

// Both classes read the same line of the same file; only TIniFile takes off the surrounding
// quotes.
TEST_F(IniTest, QuotedValuesLoseTheirQuotesOnlyThroughTheFileService) {
  TIniFile file(FName);
  EXPECT_EQ(file.ReadString(u"Options", u"server", u""), u"/data/my db.sqlite");
  TMemIniFile mem(FName);
  EXPECT_EQ(mem.ReadString(u"Options", u"server", u""), u"\"/data/my db.sqlite\"");
}

TEST_F(IniTest, RewriteKeepsOrderCommentsAndOddLines) {
  {
    TMemIniFile ini(FName);
    ini.WriteString(u"CITY", u"-code", u"TEXT");       // new key after the section's last key
    ini.WriteString(u"person", u"DUP", u"changed");     // the first occurrence changes
    ini.WriteString(u"new section", u"k", u"v");        // new section at the end
    ini.DeleteKey(u"Options", u"HEX2");
    ini.UpdateFile();
  }
  // Starting from the original text means that whatever the replacements below don't touch must
  // survive byte for byte, including the comment, the odd lines and the second [person].
  std::string expected = kFixture;
  // Changes the first match only. ASSERT_NE leaves just this lambda, not the test, but it keeps
  // std::string::replace from being called with npos, which would throw.
  auto replace = [&](const std::string& a, const std::string& b) {
    auto p = expected.find(a);
    ASSERT_NE(p, std::string::npos) << a;
    expected.replace(p, a.size(), b);
  };
  // The pattern includes "[Grids]" because "-name=TEXT" also stands in [person], and the first
  // match would be the wrong one.
  replace("-name=TEXT\r\n[Grids]", "-name=TEXT\r\n-code=TEXT\r\n[Grids]");
  replace("dup=first", "dup=changed");
  replace("hex2=0x10\r\n", "");
  // A section added behind existing content is set off by a blank line.
  expected += "\r\n[new section]\r\nk=v\r\n";
  // Blanks around '=' are not kept on rewritten files.
  replace("_born = DATE", "_born=DATE");
  EXPECT_EQ(ReadFileBytes(FName), expected);

  // A fresh object parses the rewritten file, which shows that the edits are readable again and
  // not only present as bytes.
  TMemIniFile again(FName);
  EXPECT_EQ(again.ReadString(u"city", u"-CODE", u""), u"TEXT");
  EXPECT_EQ(again.ReadString(u"person", u"dup", u""), u"changed");
  EXPECT_EQ(again.ReadString(u"new section", u"k", u""), u"v");
}

TEST_F(IniTest, EraseAndDelete) {
  TMemIniFile ini(FName);
  ini.EraseSection(u"PERSON");  // both sections of that name
  EXPECT_FALSE(ini.SectionExists(u"person"));
  EXPECT_EQ(ini.ReadString(u"person", u"extra", u"gone"), u"gone");
  ini.DeleteKey(u"city", u"-NAME");
  EXPECT_EQ(Section(ini, u"city"), (std::vector<String>{u"isdictionary"}));
  ini.DeleteKey(u"nosuch", u"x");  // nothing to do
  // The flag stems from the erase and the delete above; nothing has been written to the disk yet.
  EXPECT_TRUE(ini.Modified());
  ini.Clear();
  TStringList secs;
  ini.ReadSections(&secs);
  EXPECT_EQ(secs.Count(), 0);
}

TEST_F(IniTest, IniFileWritesThroughAtOnce) {
  TIniFile a(FName);
  TIniFile b(FName);
  // b reads before a writes. If b went on answering from what it read here, the next read would
  // return the old path.
  EXPECT_EQ(b.ReadString(u"Options", u"server", u""), u"/data/my db.sqlite");
  a.WriteString(u"Options", u"server", u"/elsewhere/db.sqlite");
  EXPECT_EQ(b.ReadString(u"OPTIONS", u"SERVER", u""), u"/elsewhere/db.sqlite");
  TMemIniFile m(FName);
  EXPECT_EQ(m.ReadString(u"Options", u"server", u""), u"/elsewhere/db.sqlite");
  // Now the other way round: b changes the file and a must notice.
  b.DeleteKey(u"Options", u"server");
  EXPECT_EQ(a.ReadString(u"Options", u"server", u"none"), u"none");
  b.EraseSection(u"Grids");
  EXPECT_FALSE(a.SectionExists(u"Grids"));

  // A missing file reads as empty and is created by the first write.
  String fresh = GetTempFileName(String(), u"ini", u".ini");
  // Only the name is wanted here, so the test makes sure that no file stands under it.
  DeleteFile(fresh);
  TIniFile n(fresh);
  EXPECT_EQ(n.ReadString(u"Options", u"server", u"d"), u"d");
  n.WriteString(u"Options", u"mniReport", u"0");
  // The first section of a new file has no blank line in front, unlike one appended to existing
  // content.
  EXPECT_EQ(ReadFileBytes(fresh), "[Options]\r\nmniReport=0\r\n");
  DeleteFile(fresh);
}

TEST_F(IniTest, WriteFailuresRaise) {
  String bad = u"/no/such/folder/settings.ini";
  TIniFile f(bad);
  // Reading from a path that cannot exist is no error and gives the default; only writing raises.
  EXPECT_EQ(f.ReadString(u"a", u"b", u"d"), u"d");
  const String why = u"Cannot write \"" + bad + u"\": the folder does not exist.";
  EXPECT_EQ(MessageOfIniError([&] { f.WriteString(u"a", u"b", u"c"); }), why);
  TMemIniFile m(bad);
  // The edit itself succeeds because it stays in memory. The same message as for TIniFile appears
  // only when UpdateFile goes to the disk.
  m.WriteString(u"a", u"b", u"c");
  EXPECT_EQ(MessageOfIniError([&] { m.UpdateFile(); }), why);
}

TEST_F(IniTest, EncodingsAreDetectedAndKept) {
  // The code page is a global setting, so the old one is kept and put back below. The checks in
  // between use EXPECT, which continues after a failure; an ASSERT would return early and leave
  // 1251 set for later tests.
  Word oldAcp = GetACP();
  SetACP(1251);
  // An 8-bit file stays 8-bit.
  WriteFileBytes(FName, "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xEA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n");
  {
    TMemIniFile ini(FName);
    // The file holds "Раздел" and "ключ", so the lookup must ignore case for Cyrillic letters as
    // well as for Latin ones.
    EXPECT_EQ(ini.ReadString(u"раздел", u"КЛЮЧ", u""), u"значение");
    ini.WriteString(u"Раздел", u"второй", u"да");
    ini.UpdateFile();
  }
  // The six letters of "второй" take six bytes, so new text is written in the file's 8-bit
  // encoding and not as UTF-8.
  EXPECT_EQ(ReadFileBytes(FName), "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xEA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"
                                  "\xE2\xF2\xEE\xF0\xEE\xE9=\xE4\xE0\r\n");
  SetACP(oldAcp);

  // UTF-8 with BOM keeps its BOM; LF line ends stay LF.
  WriteFileBytes(FName, "\xEF\xBB\xBF[s]\nk=\xD0\xB4\n");
  {
    TMemIniFile ini(FName);
    EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"д");
    ini.WriteString(u"s", u"k2", u"ё");
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadFileBytes(FName), "\xEF\xBB\xBF[s]\nk=\xD0\xB4\nk2=\xD1\x91\n");

  // UTF-16 little endian.
  std::u16string text = u"\uFEFF[s]\r\nk=привет\r\n";
  // Copies the code units as they lie in memory, two bytes each, so the result is little endian on
  // a little endian machine. The leading U+FEFF then becomes the byte order mark FF FE.
  WriteFileBytes(FName, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  TIniFile ini(FName);
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"привет");
}

TEST_F(IniTest, StringsInAndOutAndLineBreaksInValues) {
  TMemIniFile a(FName);
  TStringList lines;
  a.GetStrings(&lines);
  EXPECT_EQ(lines[0], u"; application tables");
  EXPECT_EQ(lines[1], u"[person]");
  // The path is only a name here: b gets its content from SetStrings, and UpdateFile is not called
  // on it.
  TMemIniFile b(String(u"/nonexistent/x.ini"));
  b.SetStrings(&lines);
  EXPECT_EQ(b.ReadString(u"person", u"%label", u""), a.ReadString(u"person", u"%label", u""));
  TStringList s1, s2;
  a.ReadSections(&s1);
  b.ReadSections(&s2);
  EXPECT_TRUE(s1.Equals(&s2));
  // A value with line breaks cannot split the file into new lines, and comes back whole.
  b.WriteString(u"x", u"multi", u"one\r\n[evil]\r\ntwo");
  TStringList out;
  // Passing the lines of b to a new object forces the multi-line value through its text form and
  // back without a file.
  b.GetStrings(&out);
  TMemIniFile c(String(u"/nonexistent/y.ini"));
  c.SetStrings(&out);
  EXPECT_FALSE(c.SectionExists(u"evil"));
  EXPECT_EQ(c.ReadString(u"x", u"multi", u""), u"one\r\n[evil]\r\ntwo");

  // With true as second argument the content of the named file replaces what is in memory, so the
  // unsaved "multi" is gone and the default comes back.
  b.Rename(FName, true);
  EXPECT_EQ(b.FileName(), FName);
  EXPECT_EQ(b.ReadString(u"x", u"multi", u"reloaded"), u"reloaded");
}

TEST_F(IniTest, GarbageFilesReadWithoutCrashing) {
  // A fixed seed gives the same junk in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::string junk;
    for (int i = 0; i < 2000; ++i) {
      static const char alphabet[] = "[]=;\r\n \"'ab\xFF\xFE\xEF\xBB\xBF\x00";
      // The size minus one leaves out the terminating NUL of the literal, while the NUL written
      // explicitly before it stays a possible choice.
      junk += alphabet[rng() % (sizeof alphabet - 1)];
    }
    WriteFileBytes(FName, junk);
    TMemIniFile ini(FName);
    TStringList secs, keys;
    ini.ReadSections(&secs);
    // Whatever names the parser made out of the junk must be accepted as arguments again.
    for (Integer i = 0; i < secs.Count(); ++i) ini.ReadSection(secs[i], &keys);
    ini.WriteString(u"after", u"k", u"v");
    ini.UpdateFile();
    // However broken the text before it, a key added to a new section must be found after a
    // rewrite and a second parse.
    TMemIniFile back(FName);
    EXPECT_EQ(back.ReadString(u"after", u"k", u""), u"v");
  }
}

TEST_F(IniTest, NamesWithoutValues) {
  // The first line has no '=' at all, the second has one with nothing behind it. Both count as
  // keys with an empty value, yet the file keeps them apart.
  WriteFileBytes(FName, "[DisableUpperCase]\r\nperson.name\r\ncity.Title=\r\n");
  TMemIniFile ini(FName);
  EXPECT_EQ(Section(ini, u"disableuppercase"), (std::vector<String>{u"person.name", u"city.Title"}));
  EXPECT_TRUE(ini.ValueExists(u"DisableUpperCase", u"PERSON.NAME"));
  ini.WriteString(u"DisableUpperCase", u"city.title", u"");  // unchanged: nothing to write
  EXPECT_FALSE(ini.Modified());
  ini.WriteString(u"DisableUpperCase", u"person.name", u"");  // now with '='
  ini.UpdateFile();
  EXPECT_EQ(ReadFileBytes(FName), "[DisableUpperCase]\r\nperson.name=\r\ncity.Title=\r\n");
}

TEST_F(IniTest, AFileThatCannotBeReadIsNeverReplaced) {
  {
    // Another stream holds the file exclusively, so it cannot be read now.
    TFileStream lock(FName, fmOpenReadWrite | fmShareExclusive);
    TIniFile f(FName);
    EXPECT_EQ(f.ReadString(u"city", u"isdictionary", u"?"), u"?");
    // The read above gave the default although the file holds the key, so a write now would
    // replace content that was not loaded. It has to raise instead.
    EXPECT_THROW(f.WriteString(u"city", u"x", u"1"), EIniFileException);
    TMemIniFile m(FName);
    // The edit in memory is accepted; the refusal comes when UpdateFile would replace the file.
    m.WriteString(u"city", u"x", u"1");
    EXPECT_THROW(m.UpdateFile(), EIniFileException);
  }
  // The lock ended with the block, so the file can be read again and must still hold the original
  // bytes.
  EXPECT_EQ(ReadFileBytes(FName), kFixture);
  TIniFile f(FName);
  EXPECT_EQ(f.ReadString(u"city", u"isdictionary", u"?"), u"1");
}

// Values that hold line breaks (a list of lines stored under one key) come back as they were
// written, in memory, through the file of either class and after the file is rewritten; their
// further lines never read as sections, comments or keys of their own.
TEST_F(IniTest, MultiLineValuesComeBackWhole) {
  struct Case {
    const char16_t* Written;
    // nullptr means that the text comes back exactly as Written.
    const char16_t* Read;  // line breaks come back as CR LF
  };
  const Case cases[] = {
      {u"Page#\r\n[Date] + 1", u"Page#\r\n[Date] + 1"},
      {u"one\r\n[evil]\r\n;not a comment\r\nkey=not a key\r\n=starts with '='", nullptr},
      {u"a\nb\rc\r\n", u"a\r\nb\r\nc\r\n"},
      {u"\r\nafter an empty first line", nullptr},
      {u"x\r\n\r\n\r\ny", nullptr},
      // Blanks at either end of every line stay.
      {u"first  \r\n  second  \r\n  ", nullptr},
      {u"\"quoted\r\nacross lines\"", nullptr},
  };
  for (const Case& c : cases) {
    const String read = c.Read ? String(c.Read) : String(c.Written);
    SCOPED_TRACE(std::string(StringToUtf8(c.Written)));
    DeleteFile(FName);
    {
      TMemIniFile mem(FName);
      mem.WriteString(u"s", u"before", u"1");
      mem.WriteString(u"s", u"Multi", c.Written);
      mem.WriteString(u"s", u"after", u"2");
      // Line breaks are already unified in memory, before any file exists: "a\nb\rc\r\n" reads as
      // three lines that each end in CR LF.
      EXPECT_EQ(mem.ReadString(u"s", u"multi", u"?"), read);
      mem.UpdateFile();
    }
    TMemIniFile mem(FName);
    EXPECT_EQ(mem.ReadString(u"s", u"multi", u"?"), read);
    // Lines such as "[evil]" or "key=not a key" inside the value must not appear as keys, nor cut
    // off "after", which follows the value.
    EXPECT_EQ(Section(mem, u"s"), (std::vector<String>{u"before", u"Multi", u"after"}));
    TStringList sections;
    mem.ReadSections(&sections);
    EXPECT_EQ(sections.ToVector(), std::vector<String>{u"s"});
    // A rewrite keeps the value; a changed value replaces every line of the old one.
    mem.WriteString(u"s", u"before", u"changed");
    mem.UpdateFile();
    EXPECT_EQ(TMemIniFile(FName).ReadString(u"s", u"multi", u"?"), read);
    mem.WriteString(u"s", u"multi", u"single");
    mem.UpdateFile();
    TMemIniFile single(FName);
    EXPECT_EQ(single.ReadString(u"s", u"multi", u"?"), u"single");
    // The key behind the value must survive when the further lines of the old value are removed.
    EXPECT_EQ(single.ReadString(u"s", u"after", u"?"), u"2");

    // The file service writes through and strips one pair of quotes around the whole value.
    DeleteFile(FName);
    TIniFile file(FName);
    file.WriteString(u"s", u"multi", c.Written);
    file.WriteString(u"s", u"after", u"2");
    // Only the case that begins and ends with a quote changes here. The size check keeps a lone
    // quote character from counting as both the first and the last.
    const String dequoted = read.size() >= 2 && read.front() == u'"' && read.back() == u'"'
                                ? read.substr(1, read.size() - 2)
                                : read;
    EXPECT_EQ(TIniFile(FName).ReadString(u"s", u"multi", u"?"), dequoted);
    EXPECT_EQ(TIniFile(FName).ReadString(u"s", u"after", u"?"), u"2");
  }
  // The lines as they stand in the file.
  DeleteFile(FName);
  {
    TIniFile file(FName);
    file.WriteString(u"Designer", u"WatchList", u"Page#\r\n[Date] + 1");
  }
  // Each further line is stored behind a '='. Without it "[Date] + 1" would begin with '[' like a
  // section header.
  EXPECT_EQ(ReadFileBytes(FName), "[Designer]\r\nWatchList=Page#\r\n=[Date] + 1\r\n");
}

// Lines starting with '=' meant nothing before; they carry a value's further lines only right
// after a "key=value" line, so every other file reads as it did. A key without a name is not
// written: its line would read as a further line of the key before it.
TEST_F(IniTest, LinesStartingWithEqualsOutsideAValueKeepTheirOldMeaning) {
  struct Case {
    const char* Text;
    const char16_t* Key;
    const char16_t* Value;
  };
  // In the case with "k = v ", the blanks around the first '=' go, but the one after v stays
  // because a further line follows. That line loses the blanks before its '=' and keeps those
  // behind it, giving "v \r\n x ". A '=' alone adds an empty line, so a, b and '=' read as
  // "a\r\nb\r\n".
  const Case cases[] = {
      {"[s]\r\nk=v\r\n\r\n=x\r\n", u"k", u"v"},               // a blank line between
      {"[s]\r\nbare\r\n=x\r\n", u"bare", u""},                   // after a name without '='
      {"=x\r\n[s]\r\nk=v\r\n", u"k", u"v"},                       // before the first section
      {"[s]\r\n=x\r\nk=v\r\n", u"k", u"v"},                       // right after the header
      {"[s]\r\nk=v  \r\nnext=1\r\n", u"k", u"v"},                  // blanks at the end dropped
      {"[s]\r\nk = v \r\n  = x \r\n", u"k", u"v \r\n x "},       // a further line as it stands
      {"[s]\nk=a\n=b\n=\n", u"k", u"a\r\nb\r\n"},                  // LF files
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    WriteFileBytes(FName, c.Text);
    EXPECT_EQ(TMemIniFile(FName).ReadString(u"s", c.Key, u"?"), String(c.Value));
    EXPECT_EQ(TIniFile(FName).ReadString(u"s", c.Key, u"?"), String(c.Value));
    // Rewritten unchanged.
    TMemIniFile ini(FName);
    // A key in another section makes UpdateFile rewrite the file, and the value under test must
    // read the same afterwards.
    ini.WriteString(u"other", u"k", u"1");
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(FName).ReadString(u"s", c.Key, u"?"), String(c.Value));
  }
  WriteFileBytes(FName, "[s]\r\nk=v\r\n");
  // A name made of blanks counts as empty too. Both classes drop such a write silently: the bytes
  // stay the same and Modified stays false.
  for (const char16_t* name : {u"", u"   "}) {
    TIniFile file(FName);
    file.WriteString(u"s", name, u"x");
    EXPECT_EQ(ReadFileBytes(FName), "[s]\r\nk=v\r\n");
    TMemIniFile mem(FName);
    mem.WriteString(u"s", name, u"x");
    EXPECT_FALSE(mem.Modified());
  }
}
