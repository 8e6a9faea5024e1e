// Files written whole or not at all: the complete file replaces the old one, and a failure at
// any step (a full disk, a folder without write permission, a missing folder, a read-only file)
// leaves the old file as it was, no temporary file, and a message naming the file and the cause.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

namespace fs = std::filesystem;

namespace {

struct TFolder {
  TFolder() {
    static int serial = 0;
    Path = fs::temp_directory_path() / ("fenwic-wholefile-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  ~TFolder() {
    std::error_code ec;
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Path, ec);
  }
  std::string Str(const std::string& Name) const { return (Path / Name).string(); }
  String File(const std::string& Name) const { return Utf8ToString(Str(Name)); }
  // The names in the folder, hidden ones (temporary files) included.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(Path)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  fs::path Path;
};

std::string Read(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void Put(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

// The message of the EFileWriteError that Write raises ("<none>" when it raises none).
std::string FailureOf(const std::function<void()>& Write) {
  try {
    Write();
  } catch (const EFileWriteError& e) {
    return StringToUtf8(e.Message());
  }
  return "<none>";
}

struct TFaultScope {
  TFaultScope(TFileWriteStage Stage, int Errno) { SetFileWriteFault(Stage, Errno); }
  ~TFaultScope() { SetFileWriteFault(TFileWriteStage::Create, 0); }
};

}  // namespace

TEST(WholeFile, ReplacesTheOldFileAndKeepsItsPermissions) {
  TFolder dir;
  const std::string name = dir.Str("list.txt");
  Put(name, "old");
  ::chmod(name.c_str(), 0640);
  // More than the stream's buffer, written in pieces, with a look back at the size.
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = char('a' + i % 26);
  WriteWholeFile(Utf8ToString(name), [&](TStream* S) {
    S->WriteBuffer(big.data(), 100000);
    EXPECT_EQ(S->Position(), 100000);
    S->WriteBuffer(big.data() + 100000, Int64(big.size()) - 100000);
    EXPECT_EQ(S->Size(), Int64(big.size()));
  });
  EXPECT_EQ(Read(name), big);
  struct stat st{};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"list.txt"});
}

// Each way a write can fail: the message says which file and why, the old file is as it was,
// and nothing else is left in the folder.
TEST(WholeFile, AFailureLeavesTheOldFileAndSaysWhy) {
  const struct {
    const char* What;
    TFileWriteStage Stage;
    int Errno;
    const char* Cause;
  } cases[] = {
      {"no room for the file", TFileWriteStage::Create, ENOSPC, "the disk is full"},
      {"the disk fills while writing", TFileWriteStage::Write, ENOSPC, "the disk is full"},
      {"a quota is used up", TFileWriteStage::Write, EDQUOT, "the disk is full"},
      {"a folder without write permission", TFileWriteStage::Create, EACCES, "you may not write in this folder"},
      {"a read-only disk", TFileWriteStage::Create, EROFS, "the disk is read-only"},
      {"a delayed write error found at the close", TFileWriteStage::Close, EIO, "the disk reported an error"},
      {"the old file may not be replaced", TFileWriteStage::Rename, EPERM, "you may not replace the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TFolder dir;
    const std::string name = dir.Str("report.pdf");
    Put(name, "old contents");
    {
      TFaultScope fault(c.Stage, c.Errno);
      EXPECT_EQ(FailureOf([&] { WriteWholeFileBytes(Utf8ToString(name), std::string(100000, 'n')); }),
                "Cannot write \"" + name + "\": " + c.Cause + ".");
    }
    EXPECT_EQ(Read(name), "old contents");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.pdf"});
  }
}

TEST(WholeFile, ReadOnlyFilesFoldersAndMissingFoldersAreRefusedInWords) {
  TFolder dir;
  const std::string kept = dir.Str("kept.ini");
  Put(kept, "[Options]\n");
  ::chmod(kept.c_str(), 0444);
  fs::create_directory(dir.Str("a folder"));
  const struct {
    std::string Name, Cause;
  } cases[] = {
      // Nobody may write it: refused whoever runs the program.
      {kept, "the file is read-only"},
      {dir.Str("missing/out.ods"), "the folder does not exist"},
      {dir.Str("a folder"), "a folder of that name is in the way"},
      {dir.Str("kept.ini/x"), "the folder does not exist (a part of its path is a file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FailureOf([&] { WriteWholeFileBytes(Utf8ToString(c.Name), "new"); }),
              "Cannot write \"" + c.Name + "\": " + c.Cause + ".");
  }
  EXPECT_EQ(Read(kept), "[Options]\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a folder", "kept.ini"}));
  // A folder this user may not write (the administrator may write in any).
  if (::geteuid() != 0) {
    fs::permissions(dir.Path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(FailureOf([&] { WriteWholeFileBytes(dir.File("new.txt"), "new"); }),
              "Cannot write \"" + dir.Str("new.txt") + "\": you may not write in this folder.");
  }
}

TEST(WholeFile, AnErrorOfTheWriterLeavesNothing) {
  TFolder dir;
  const std::string name = dir.Str("t.rtf");
  Put(name, "old");
  EXPECT_THROW(WriteWholeFile(Utf8ToString(name),
                              [](TStream* S) {
                                S->WriteBuffer("half", 4);
                                throw EConvertError(u"a value that cannot be written");
                              }),
               EConvertError);
  EXPECT_EQ(Read(name), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"t.rtf"});
}

// A link is followed (the file it points to is replaced, the link stays); a device is written
// as it is and never replaced by a file.
TEST(WholeFile, LinksAndDevices) {
  TFolder dir;
  Put(dir.Str("real.html"), "old");
  fs::create_symlink(dir.Path / "real.html", dir.Path / "link.html");
  WriteWholeFileBytes(dir.File("link.html"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.Path / "link.html"));
  EXPECT_EQ(Read(dir.Str("real.html")), "new");
  WriteWholeFileBytes(u"/dev/null", "into nothing");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (fs::is_character_file("/dev/full")) {
    fs::create_symlink("/dev/full", dir.Path / "full.png");
    EXPECT_EQ(FailureOf([&] { WriteWholeFileBytes(dir.File("full.png"), std::string(70000, 'p')); }),
              "Cannot write \"" + dir.Str("full.png") + "\": the disk is full.");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

// A page with its folder of pictures: all of them take their names, or none, and a folder the
// set made goes again.
TEST(WholeFile, ASetOfFilesIsWrittenAsOne) {
  TFolder dir;
  {
    TWholeFileSet set;
    set.MakeFolder(dir.File("page.files"));
    set.MakeFolder(dir.File("page.files/deep"));
    set.WriteBytes(dir.File("page.files/deep/img0.png"), "png");
    set.WriteBytes(dir.File("page.html"), "html");
    // Nothing has its name yet.
    EXPECT_FALSE(fs::exists(dir.Path / "page.html"));
    set.Commit();
  }
  EXPECT_EQ(Read(dir.Str("page.html")), "html");
  EXPECT_EQ(Read(dir.Str("page.files/deep/img0.png")), "png");

  TFolder other;
  Put(other.Str("page.html"), "old page");
  {
    TWholeFileSet set;
    set.MakeFolder(other.File("page.files"));
    set.WriteBytes(other.File("page.files/img0.png"), "png");
    TFaultScope fault(TFileWriteStage::Write, ENOSPC);
    EXPECT_EQ(FailureOf([&] { set.WriteBytes(other.File("page.html"), "new page"); }),
              "Cannot write \"" + other.Str("page.html") + "\": the disk is full.");
  }
  EXPECT_EQ(other.Names(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(Read(other.Str("page.html")), "old page");
}

// A real full disk: a small file system in memory, where the system allows mounting one.
TEST(WholeFile, ARealFullDisk) {
  TFolder dir;
  if (::mount("tmpfs", dir.Path.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no file system can be mounted here (" << std::strerror(errno)
                 << "); the full disk is checked through the injected failure instead";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{dir.Path.string()};
  const std::string name = dir.Str("book.xlsx");
  Put(name, "old book");
  EXPECT_EQ(FailureOf([&] { WriteWholeFileBytes(Utf8ToString(name), std::string(400 * 1024, 'b')); }),
            "Cannot write \"" + name + "\": the disk is full.");
  EXPECT_EQ(Read(name), "old book");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"book.xlsx"});
}
