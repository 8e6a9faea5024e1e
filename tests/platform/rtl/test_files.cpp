/*
 * Checks the file-name helpers against tables of fixed strings, and the file and folder calls
 * against the real disk. Most name checks touch no files, though expanding a relative name reads
 * the current folder. The disk tests work under names made by GetTempFileName and delete what they
 * made, contents before folders. The last test changes the process-wide argument list and current
 * folder, so it reads the real program name first, and ends with an empty list and the old folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"

// The path keeps its closing delimiter and the folder drops it, except at the root, where both are
// "/". An extension starts at the last dot after the last delimiter: "/a.b/c" has none, while
// ".hidden" is all extension.
TEST(FileNamesTest, SplittingTable) {
  struct Case {
    String name, path, dir, file, ext;
  } cases[] = {
      {u"/a/b/c.txt", u"/a/b/", u"/a/b", u"c.txt", u".txt"},
      {u"c.tar.gz", u"", u"", u"c.tar.gz", u".gz"},
      {u"/c", u"/", u"/", u"c", u""},
      {u"/a.b/c", u"/a.b/", u"/a.b", u"c", u""},
      {u"dir/", u"dir/", u"dir", u"", u""},
      {u".hidden", u"", u"", u".hidden", u".hidden"},
      // Names written by the other platform split at '\' too.
      {u"C:\\Reports\\list.do3", u"C:\\Reports\\", u"C:\\Reports", u"list.do3", u".do3"},
      {u"Report\\a.b\\x", u"Report\\a.b\\", u"Report\\a.b", u"x", u""},
      {u"", u"", u"", u"", u""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
  EXPECT_EQ(ExtractFileDrive(u"C:\\x"), u"C:");
  // For a network name the server and share together count as the drive.
  EXPECT_EQ(ExtractFileDrive(u"\\\\srv\\share\\f.txt"), u"\\\\srv\\share");
  EXPECT_EQ(ExtractFileDrive(u"/home/x"), u"");
}

TEST(FileNamesTest, ChangingAndDelimiters) {
  // Only the last component is searched for a dot, so the one in "b.c" stays; a name without an
  // extension gets the new one appended.
  EXPECT_EQ(ChangeFileExt(u"/a/b.c/d.txt", u".xls"), u"/a/b.c/d.xls");
  EXPECT_EQ(ChangeFileExt(u"/a/b.c/d", u".xls"), u"/a/b.c/d.xls");
  EXPECT_EQ(ChangeFileExt(u"d.txt", u""), u"d");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\x\\"), u"C:\\x\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp/"), u"/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp"), u"/tmp");
  // Positions count from 1: 2 is the slash, and 4 lies past the three characters and gives false.
  EXPECT_TRUE(IsPathDelimiter(u"a/b", 2));
  EXPECT_FALSE(IsPathDelimiter(u"a/b", 4));
}

TEST(FileNamesTest, ExpandAndRelative) {
  EXPECT_EQ(ExpandFileName(u"/a/b/../c/./d"), u"/a/c/d");
  EXPECT_EQ(ExpandFileName(u"/a//b/"), u"/a/b/");
  EXPECT_EQ(ExpandFileName(u"/.."), u"/");
  EXPECT_EQ(ExpandFileName(u"x.txt"), IncludeTrailingPathDelimiter(GetCurrentDir()) + u"x.txt");
  EXPECT_EQ(ExpandFileName(u"/a\\b"), u"/a/b");
  // The base is the folder part of the first argument, "/a/b/". The common part is "/a/", so one
  // step up leaves "b" and "d/e.txt" follows.
  EXPECT_EQ(ExtractRelativePath(u"/a/b/c.txt", u"/a/d/e.txt"), u"../d/e.txt");
  EXPECT_EQ(ExtractRelativePath(u"/a/b/", u"/a/b/x/y.txt"), u"x/y.txt");
  EXPECT_EQ(ExtractRelativePath(u"/a/b/c.txt", u"/a/b/c.txt"), u"c.txt");
  EXPECT_EQ(ExtractRelativePath(u"/x/y/z/", u"/q.txt"), u"../../../q.txt");
}

// A mask must cover the whole name and ignores case, for Cyrillic too. "*.*" also takes names
// without a dot, and an empty mask does not match "a".
TEST(FileMasksTest, MatchingTable) {
  struct Case {
    String name, mask;
    bool match;
  } cases[] = {
      {u"a.txt", u"*.txt", true},   {u"a.TXT", u"*.txt", true},     {u"a.txt.bak", u"*.txt", false},
      {u"ab.do3", u"?b.*", true},   {u"b.do3", u"?b.*", false},     {u"noext", u"*.*", true},
      {u"x", u"*", true},           {u"German.frc", u"*.frc", true}, {u"abc", u"a*c", true},
      {u"abd", u"a*c", false},      {u"aXbXc", u"a*b*c", true},     {u"отчёт.do3", u"ОТЧЁТ.*", true},
      {u"", u"*", true},            {u"a", u"", false},
  };
  for (auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << StringToUtf8(c.name + u" ~ " + c.mask);
}

TEST(FilesTest, CreateRenameDeleteAndEnumerate) {
  String base = GetTempFileName(String(), u"fu");
  ASSERT_TRUE(FileExists(base));
  // GetTempFileName has created a file of this name, which must go before a folder can take its
  // place.
  DeleteFile(base);
  String root = IncludeTrailingPathDelimiter(base);
  EXPECT_FALSE(DirectoryExists(root));
  ASSERT_TRUE(ForceDirectories(root + u"x/y/z"));
  EXPECT_TRUE(DirectoryExists(root + u"x/y/z"));
  EXPECT_TRUE(ForceDirectories(root + u"x/y/z/"));  // already there

  WriteFileBytes(root + u"a.txt", "1");
  WriteFileBytes(root + u"b.TXT", "22");
  WriteFileBytes(root + u"c.log", "333");
  WriteFileBytes(root + u".hidden.txt", "");
  EXPECT_TRUE(FileExists(root + u"a.txt"));
  EXPECT_FALSE(FileExists(root + u"x"));  // a folder is not a file
  EXPECT_EQ(FileSizeByName(root + u"c.log"), 3);
  TDateTime age;
  EXPECT_TRUE(FileAge(root + u"a.txt", age));
  EXPECT_GT(age, 40000.0);

  // The vectors compare in order, so the listing order is checked too. The third argument adds
  // folders; names with a leading dot are left out either way.
  EXPECT_EQ(ListFiles(root, u"*.txt"), (std::vector<String>{u"a.txt", u"b.TXT"}));
  EXPECT_EQ(ListFiles(root, u"*", true), (std::vector<String>{u"a.txt", u"b.TXT", u"c.log", u"x"}));

  TSearchRec sr;
  std::set<String> seen;
  ASSERT_EQ(FindFirst(root + u"*.*", faAnyFile, sr), 0);
  // FindFirst has already filled sr with the first match, so the body runs before FindNext. The
  // set makes the order irrelevant and shows that "." and ".." are not reported, while the dotted
  // name is.
  do {
    seen.insert(sr.Name);
    if (sr.Name == u"x") {
      EXPECT_TRUE(sr.Attr & faDirectory);
    }
    if (sr.Name == u"c.log") {
      EXPECT_EQ(sr.Size, 3);
    }
  } while (FindNext(sr) == 0);
  FindClose(sr);
  EXPECT_EQ(seen, (std::set<String>{u".hidden.txt", u"a.txt", u"b.TXT", u"c.log", u"x"}));
  EXPECT_NE(FindFirst(root + u"*.none", faAnyFile, sr), 0);
  EXPECT_NE(FindFirst(root + u"missing/*", faAnyFile, sr), 0);

  // Renaming never replaces an existing file.
  EXPECT_FALSE(RenameFile(root + u"a.txt", root + u"c.log"));
  EXPECT_TRUE(RenameFile(root + u"a.txt", root + u"d.txt"));
  // With true as the last argument an existing target is refused: the first copy creates e.txt,
  // the second fails.
  EXPECT_TRUE(CopyFile(root + u"d.txt", root + u"e.txt", true));
  EXPECT_FALSE(CopyFile(root + u"d.txt", root + u"e.txt", true));
  EXPECT_EQ(ReadFileBytes(root + u"e.txt"), "1");

  EXPECT_FALSE(RemoveDir(root + u"x"));  // not empty
  EXPECT_FALSE(DeleteFile(root + u"x"));  // a folder
  // This listing skips the folder x and the dotted name, so both are removed separately, folders
  // from the deepest up because RemoveDir refuses one with contents.
  for (auto& n : ListFiles(root, u"*")) EXPECT_TRUE(DeleteFile(root + n));
  EXPECT_TRUE(DeleteFile(root + u".hidden.txt"));
  EXPECT_TRUE(RemoveDir(root + u"x/y/z"));
  EXPECT_TRUE(RemoveDir(root + u"x/y"));
  EXPECT_TRUE(RemoveDir(root + u"x"));
  EXPECT_TRUE(RemoveDir(root));
}

TEST(FilesTest, TemporaryNamesAreUniqueAndCreated) {
  EXPECT_EQ(GetTempPath().back(), u'/');
  std::set<String> names;
  for (int i = 0; i < 50; ++i) {
    String n = GetTempFileName(String(), u"fr");
    EXPECT_TRUE(FileExists(n));
    // rfind with position 0 tests only the start of the name, so 0 means it begins with the
    // prefix.
    EXPECT_EQ(ExtractFileName(n).rfind(u"fr", 0), 0u);
    EXPECT_EQ(ExtractFileExt(n), u".tmp");
    EXPECT_EQ(FileSizeByName(n), 0);
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 50u);
  for (auto& n : names) DeleteFile(n);
  // A folder that does not exist falls back to the temporary folder.
  String n = GetTempFileName(u"/no/such/folder", u"frPic");
  EXPECT_EQ(ExtractFilePath(n), GetTempPath());
  DeleteFile(n);
}

TEST(FilesTest, ProgramNameArgumentsAndFolders) {
  String exe = ParamStr(0);
  EXPECT_TRUE(FileExists(exe));
  EXPECT_EQ(GetExePath(), ExtractFilePath(exe));
  char a0[] = "prog", a1[] = "--first", a2[] = "второй";
  char* argv[] = {a0, a1, a2};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), u"--first");
  EXPECT_EQ(ParamStr(2), u"второй");
  EXPECT_EQ(ParamStr(3), u"");
  // A count of 0 with a null array is accepted and gives 0 arguments, not -1.
  SetCommandLine(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);

  String cwd = GetCurrentDir();
  EXPECT_TRUE(SetCurrentDir(u"/"));
  EXPECT_EQ(GetCurrentDir(), u"/");
  EXPECT_TRUE(SetCurrentDir(cwd));
  EXPECT_FALSE(SetCurrentDir(u"/no/such/folder"));
  EXPECT_EQ(GetConfigPath().back(), u'/');
}
