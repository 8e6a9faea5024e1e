/*
 * Exercises a registry whose keys and values live in a text file, and an ini-style class layered
 * over it. The fixture points the process at a store path of its own before each test, and several
 * tests write through one object and read through another, so the data has to survive outside the
 * object. Further tests cover roots that hold nothing, stores with damaged lines and a store
 * locked by someone else, where existing data must not be lost.
 */
#include <gtest/gtest.h>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Gives each test its own store, which must be set before the test body creates its first
// TRegistry.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    String f = GetTempFileName(String(), u"reg");
    // The temporary name is reused as a folder name, so no file may remain under it.
    DeleteFile(f);
    FDir = IncludeTrailingPathDelimiter(f);
    FFile = FDir + u"sub/registry.txt";  // the folder is created on the first write
    SetRegistryStoreFileName(FFile);
  }
  void TearDown() override {
    SetRegistryStoreFileName(String());
    // File first, then the inner folder, then the outer: a folder has to be empty to be removed. A
    // test that leaves other files here must delete them itself.
    DeleteFile(FFile);
    RemoveDir(FDir + u"sub");
    RemoveDir(FDir);
  }
  // Collects the names a callback puts in a list and sorts them, so that expectations don't depend
  // on the order in which the store returns them.
  std::vector<String> Names(const std::function<void(TStrings*)>& f) {
    TStringList l;
    f(&l);
    l.Sort();
    return l.ToVector();
  }
  String FDir, FFile;
};
}  // namespace

TEST_F(RegistryTest, KeysValuesAndTypesPersist) {
  {
    TRegistry r;
    EXPECT_EQ(r.RootKey(), HKEY_CURRENT_USER);
    // The second argument says whether to create a missing key. The leading backslash makes the
    // path start at the root, and CurrentPath later reports it without that backslash.
    EXPECT_FALSE(r.OpenKey(u"\\Software\\Maker\\Product", false));
    ASSERT_TRUE(r.OpenKey(u"\\Software\\Maker\\Product", true));
    EXPECT_EQ(r.CurrentPath(), u"Software\\Maker\\Product");
    // Tab and line feed also separate fields and lines in the store file, so this text comes back
    // intact only if they are escaped.
    r.WriteString(u"Name", u"Отчёт \"one\"\ttab\nline");
    r.WriteInteger(u"Count", -5);
    r.WriteBool(u"Flag", true);
    r.WriteFloat(u"Ratio", 0.25);
    const unsigned char bin[] = {0, 1, 0xFE, 0xFF};
    r.WriteBinaryData(u"Blob", bin, 4);
    r.WriteInteger(u"count", 6);  // names ignore case: replaces
    ASSERT_TRUE(r.OpenKey(u"Sub", true));  // relative to the open key
    EXPECT_EQ(r.CurrentPath(), u"Software\\Maker\\Product\\Sub");
    r.WriteString(u"x", u"y");
  }
  TRegistry r;
  // Path and value names are given in another case than they were written in, and must still
  // match.
  ASSERT_TRUE(r.OpenKeyReadOnly(u"software\\MAKER\\product"));
  EXPECT_EQ(r.ReadString(u"name"), u"Отчёт \"one\"\ttab\nline");
  EXPECT_EQ(r.ReadInteger(u"COUNT"), 6);
  EXPECT_TRUE(r.ReadBool(u"Flag"));
  EXPECT_EQ(r.ReadFloat(u"Ratio"), 0.25);
  unsigned char buf[8] = {};
  // The result is the number of bytes stored, 4, not the size of the buffer.
  EXPECT_EQ(r.ReadBinaryData(u"Blob", buf, sizeof buf), 4);
  EXPECT_EQ(buf[2], 0xFE);
  EXPECT_THROW(r.ReadBinaryData(u"Blob", buf, 2), ERegistryException);  // buffer too small
  EXPECT_EQ(r.GetDataType(u"Name"), rdString);
  EXPECT_EQ(r.GetDataType(u"Count"), rdInteger);
  EXPECT_EQ(r.GetDataType(u"Blob"), rdBinary);
  EXPECT_EQ(r.GetDataType(u"missing"), rdUnknown);
  EXPECT_EQ(r.GetDataSize(u"Blob"), 4);
  EXPECT_EQ(r.GetDataSize(u"missing"), -1);
  // Count keeps the spelling it was first written with, although the later write used a lower-case
  // name.
  EXPECT_EQ(Names([&](TStrings* l) { r.GetValueNames(l); }),
            (std::vector<String>{u"Blob", u"Count", u"Flag", u"Name", u"Ratio"}));
  EXPECT_EQ(Names([&](TStrings* l) { r.GetKeyNames(l); }), (std::vector<String>{u"Sub"}));
  EXPECT_TRUE(r.HasSubKeys());

  // Reading: a missing string is empty, a missing integer or a wrong type raises.
  EXPECT_EQ(r.ReadString(u"missing"), u"");
  EXPECT_THROW(r.ReadInteger(u"missing"), ERegistryException);
  try {
    r.ReadString(u"Count");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Invalid data type for 'Count'");
  }
  // A key opened read-only refuses writes.
  try {
    r.WriteString(u"Name", u"z");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Failed to set data for 'Name'");
  }
  // Deleting reports refusal through its result, where writing raises.
  EXPECT_FALSE(r.DeleteValue(u"Name"));
}

TEST_F(RegistryTest, CreateDeleteAndExistence) {
  TRegistry r;
  // Creates the missing parents as well, as the check on A\B shows.
  EXPECT_TRUE(r.CreateKey(u"Software\\A\\B\\C"));
  EXPECT_TRUE(r.KeyExists(u"Software\\A\\B"));
  EXPECT_TRUE(r.KeyExists(u"\\software\\a\\b\\c\\"));
  EXPECT_FALSE(r.KeyExists(u"Software\\A\\X"));
  ASSERT_TRUE(r.OpenKey(u"Software\\A", false));
  r.WriteString(u"v", u"1");
  EXPECT_TRUE(r.ValueExists(u"V"));
  EXPECT_TRUE(r.DeleteValue(u"v"));
  EXPECT_FALSE(r.ValueExists(u"v"));
  // Paths without a leading backslash are relative to the open key, so with Software\A still open
  // the DeleteKey below would look for Software\A underneath it.
  r.CloseKey();
  EXPECT_EQ(r.CurrentKey(), 0u);
  EXPECT_TRUE(r.DeleteKey(u"Software\\A"));  // with its subkeys
  EXPECT_FALSE(r.KeyExists(u"Software\\A\\B\\C"));
  EXPECT_TRUE(r.KeyExists(u"Software"));
  EXPECT_FALSE(r.DeleteKey(u"Software\\A"));
  // Writing without an open key fails.
  EXPECT_THROW(r.WriteInteger(u"x", 1), ERegistryException);
}

// The key is first written under the default root, HKEY_CURRENT_USER, which shows that the other
// roots don't share its contents. On those, OpenKey returns false even when asked to create, while
// CreateKey and writes raise.
TEST_F(RegistryTest, OtherRootsAreReadOnlyAndEmpty) {
  TRegistry w;
  w.OpenKey(u"Software\\Same", true);
  w.WriteString(u"v", u"1");
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS}) {
    TRegistry r;
    r.SetRootKey(root);
    EXPECT_FALSE(r.OpenKey(u"Software\\Same", true));
    EXPECT_FALSE(r.OpenKeyReadOnly(u".png"));
    EXPECT_FALSE(r.KeyExists(u"Software"));
    EXPECT_THROW(r.CreateKey(u"Software\\New"), ERegistryException);
    EXPECT_FALSE(r.DeleteKey(u"Software"));
    ASSERT_TRUE(r.OpenKey(u"", false));  // the root itself
    EXPECT_EQ(r.ReadString(u"Content Type"), u"");
    EXPECT_THROW(r.WriteString(u"x", u"y"), ERegistryException);
    TStringList keys;
    r.GetKeyNames(&keys);
    EXPECT_EQ(keys.Count(), 0);
  }
}

TEST_F(RegistryTest, DamagedStoresReadAsEmptyOrLoseOnlyDamagedLines) {
  ForceDirectories(ExtractFilePath(FFile));
  // The length is passed because the data begins with a NUL, which would end a C string at once.
  WriteFileBytes(FFile, std::string("\x00\xFF garbage \n K\tSoftware\n", 20));
  {
    TRegistry r;
    EXPECT_FALSE(r.KeyExists(u"Software"));
    // Writing replaces the damaged store with a sound one.
    ASSERT_TRUE(r.OpenKey(u"Software\\Ok", true));
    r.WriteInteger(u"n", 1);
  }
  // The damaged store was kept aside.
  EXPECT_EQ(ReadFileBytes(FFile + u".damaged").substr(0, 4), std::string("\x00\xFF g", 4));
  // TearDown doesn't know this file, and the folder could not be removed while it is there.
  DeleteFile(FFile + u".damaged");
  std::string good = ReadFileBytes(FFile);
  // Value lines belong to the key line above them, so these land in Software\Ok. Each bad line is
  // dropped by itself: text where a number belongs, digits that aren't hexadecimal, an unknown
  // escape, missing fields, an unknown kind of line. The sound line at the end proves that reading
  // goes on past them.
  good += "V\tbroken\tD\tnot-a-number\n";
  good += "V\thex\tB\tXYZ\n";
  good += "V\tesc\tS\tbad\\q\n";
  good += "V\tshort\n";
  good += "nonsense line\n";
  good += "V\tlast\tS\tkept\n";
  WriteFileBytes(FFile, good);
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u"Software\\Ok"));
  EXPECT_EQ(r.ReadInteger(u"n"), 1);
  EXPECT_FALSE(r.ValueExists(u"broken"));
  EXPECT_FALSE(r.ValueExists(u"hex"));
  EXPECT_FALSE(r.ValueExists(u"esc"));
  EXPECT_EQ(r.ReadString(u"last"), u"kept");
}

// Sections are subkeys of the given key and identifiers are values in them, so the same data can
// be reached through TRegistry, as the end of the test does.
TEST_F(RegistryTest, IniFileOverARegistryKey) {
  {
    TRegistryIniFile ini(u"\\Software\\Maker\\Report");
    EXPECT_EQ(ini.FileName(), u"\\Software\\Maker\\Report");
    ini.WriteString(u"Form1", u"Caption", u"Hello");
    ini.WriteInteger(u"Form1", u"Left", 100);
    ini.WriteBool(u"Form1", u"Visible", true);
    ini.WriteFloat(u"Form1", u"Zoom", 1.5);
    ini.WriteDate(u"Form2", u"When", 45000.0);
    TMemoryStream ms;
    ms.WriteBytes("\x01\x02");
    // Writing left the position at the end; rewinding lets the copy start from the first byte.
    ms.SetPosition(0);
    ini.WriteBinaryStream(u"Form2", u"Data", &ms);
  }
  TRegistryIniFile ini(u"Software\\Maker\\Report");
  EXPECT_EQ(ini.ReadString(u"FORM1", u"caption", u""), u"Hello");
  EXPECT_EQ(ini.ReadInteger(u"Form1", u"Left", 0), 100);
  EXPECT_EQ(ini.ReadString(u"Form1", u"Left", u""), u"100");  // integers read as text too
  EXPECT_TRUE(ini.ReadBool(u"Form1", u"Visible", false));
  EXPECT_EQ(ini.ReadFloat(u"Form1", u"Zoom", 0), 1.5);
  EXPECT_EQ(ini.ReadDate(u"Form2", u"When", 0), 45000.0);
  TMemoryStream out;
  EXPECT_EQ(ini.ReadBinaryStream(u"Form2", u"Data", &out), 2);
  // The default stands in for unusable text here, whereas TRegistry raises on a wrong type.
  EXPECT_EQ(ini.ReadInteger(u"Form1", u"Caption", 7), 7);  // text that is not a number
  EXPECT_EQ(ini.ReadString(u"None", u"x", u"dflt"), u"dflt");

  TStringList l;
  ini.ReadSections(&l);
  l.Sort();
  EXPECT_EQ(l.CommaText(), u"Form1,Form2");
  // The list still holds the section names from before; the expected text shows that it is
  // replaced, not extended.
  ini.ReadSection(u"Form1", &l);
  l.Sort();
  EXPECT_EQ(l.CommaText(), u"Caption,Left,Visible,Zoom");
  EXPECT_TRUE(ini.ValueExists(u"Form1", u"Zoom"));
  ini.ReadSectionValues(u"Form1", &l);
  EXPECT_GE(l.IndexOf(u"Caption=Hello"), 0);

  ini.DeleteKey(u"Form1", u"Zoom");
  EXPECT_FALSE(ini.ValueExists(u"Form1", u"Zoom"));
  // Deleting from a section that doesn't exist must not create its key as a side effect.
  ini.DeleteKey(u"Missing", u"Zoom");
  EXPECT_FALSE(TRegistry().KeyExists(u"Software\\Maker\\Report\\Missing"));
  ini.EraseSection(u"Form2");
  EXPECT_FALSE(ini.SectionExists(u"Form2"));

  // A value kept as text stays text when an integer is written.
  TRegistry r;
  r.OpenKey(u"Software\\Maker\\Report\\Form1", false);
  // A dollar sign marks hexadecimal in Pascal, so $10 reads as 16.
  r.WriteString(u"Top", u"$10");
  EXPECT_EQ(ini.ReadInteger(u"Form1", u"Top", 0), 16);
  ini.WriteInteger(u"Form1", u"Top", 20);
  EXPECT_EQ(r.GetDataType(u"Top"), rdString);
  EXPECT_EQ(r.ReadString(u"Top"), u"20");
}

// A locked store looks empty to a reader, so writing from that view would wipe out the real
// contents. CreateKey therefore has to raise, and the file must match byte for byte afterwards.
TEST_F(RegistryTest, AStoreThatCannotBeReadIsNeverReplaced) {
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(u"Software\\Kept", true));
    r.WriteString(u"v", u"1");
  }
  // What the file should hold at the end: the present contents plus the line the other program
  // appends, which falls under Software\Kept.
  std::string expected = ReadFileBytes(FFile) + "V\tw\tS\t2\n";
  {
    // Another program changes the store and holds it exclusively meanwhile.
    TFileStream lock(FFile, fmOpenReadWrite | fmShareExclusive);
    lock.Seek(0, soFromEnd);
    lock.WriteBytes("V\tw\tS\t2\n");
    TRegistry r;
    EXPECT_FALSE(r.KeyExists(u"Software\\Kept"));
    EXPECT_THROW(r.CreateKey(u"Software\\Other"), ERegistryException);
  }
  EXPECT_EQ(ReadFileBytes(FFile), expected);
  // Once the lock's scope has ended, a new object sees the other program's value.
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u"Software\\Kept"));
  EXPECT_EQ(r.ReadString(u"w"), u"2");
}
