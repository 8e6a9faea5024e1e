// The ZIP writer and the export file helpers: the records byte by byte, stored and deflated
// entries checked by inflating them again, and whole archives read by unzip and Python's
// zipfile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ExportTestKit.h"
#include "platform/rtl/Registry.h"
#include "report/export/frxFileUtils.h"
#include "report/export/frxZip.h"

using namespace exporttest;

namespace {

// Joins two bytes, low byte first, as ZIP records store numbers: 50 4B at P gives 0x4B50. The Byte
// cast matters because a plain char may be signed, and a byte of 0x80 or more would then spread
// ones over the upper bits. P + 1 must lie inside B.
Cardinal U16At(const std::string& B, size_t P) { return Byte(B[P]) | (Byte(B[P + 1]) << 8); }
// The low half comes first here too: 50 4B 05 06 gives 0x4B50 | 0x0605 << 16 = 0x06054B50, the
// signature Entries looks for at the end of an archive.
Cardinal U32At(const std::string& B, size_t P) { return U16At(B, P) | (U16At(B, P + 2) << 16); }

void WriteBytes(const std::filesystem::path& P, const std::string& Bytes) {
  // An output stream does not create missing folders, so the parents are made first.
  std::filesystem::create_directories(P.parent_path());
  // The stream is a temporary that is closed at the end of the statement, so the bytes are on disk
  // before the archive reads them.
  std::ofstream(P, std::ios::binary) << Bytes;
}

// Saves the archive from position 0 of a fresh memory stream. The string is built with an explicit
// length because the records contain zero bytes.
std::string Zip(TfrxZipArchive& Z) {
  TMemoryStream m;
  Z.SaveToStream(&m);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

// One entry as the central directory describes it. Data is cut from behind the local header and is
// still in its packed form, so a deflated entry has to pass through Inflate before it can be
// compared.
struct TEntry {
  std::string Name;
  Cardinal Method, Crc, CSize, USize, Flags, Offset;
  std::string Data;
};

// Walks the central directory of an archive and checks each local header against it.
std::vector<TEntry> Entries(const std::string& A) {
  std::vector<TEntry> r;
  EXPECT_GE(A.size(), 22u);
  // The end record is 22 bytes when the archive has no comment, so it is looked for at exactly
  // that distance from the end.
  const size_t end = A.size() - 22;
  EXPECT_EQ(U32At(A, end), 0x06054B50u);
  const Cardinal n = U16At(A, end + 10);
  // The count for this disk and the total count must agree, which holds for an archive in one
  // piece.
  EXPECT_EQ(U16At(A, end + 8), n);
  size_t p = U32At(A, end + 16);
  // The directory's stated size must reach exactly to the end record, with no gap and no overlap.
  EXPECT_EQ(U32At(A, end + 12), end - p);
  for (Cardinal i = 0; i < n; ++i) {
    EXPECT_EQ(U32At(A, p), 0x02014B50u);
    TEntry e;
    e.Flags = U16At(A, p + 8);
    e.Method = U16At(A, p + 10);
    e.Crc = U32At(A, p + 16);
    e.CSize = U32At(A, p + 20);
    e.USize = U32At(A, p + 24);
    const Cardinal nl = U16At(A, p + 28);
    e.Offset = U32At(A, p + 42);
    e.Name = A.substr(p + 46, nl);
    const size_t l = e.Offset;
    EXPECT_EQ(U32At(A, l), 0x04034B50u);
    EXPECT_EQ(U16At(A, l + 8), e.Method);
    EXPECT_EQ(U32At(A, l + 14), e.Crc);
    EXPECT_EQ(U32At(A, l + 18), e.CSize);
    EXPECT_EQ(A.substr(l + 30, nl), e.Name);
    // The data is taken right behind the 30 fixed bytes and the name, which relies on the writer
    // putting no extra field in the local header.
    e.Data = A.substr(l + 30 + nl, e.CSize);
    r.push_back(e);
    // A directory record is 46 fixed bytes plus its name, so "a128" moves p by 50. An extra field
    // or an entry comment would throw the next signature check off.
    p += 46 + nl;
  }
  return r;
}

// Unpacks one deflated entry into exactly Size bytes. If Size is smaller than the real content,
// inflate cannot report the end of the stream and the check fails; if it is larger, the result
// keeps trailing zeros and the caller's comparison fails.
std::string Inflate(const std::string& Raw, size_t Size) {
  std::string out(Size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate data without the zlib header and checksum, which is
  // how ZIP stores it.
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Raw.data()));
  z.avail_in = uInt(Raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(Size);
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

// CRC-32 by zlib, started from 0, to be compared with what the writer stored. An empty string
// gives 0.
Cardinal Crc(const std::string& S) { return Cardinal(crc32(0, reinterpret_cast<const Bytef*>(S.data()), uInt(S.size()))); }

}  // namespace

TEST(frxZip, StoresUpTo128BytesAndDeflatesAbove) {
  TempDir t;
  // 128 and 129 bytes sit on either side of the limit between storing and deflating; the third
  // text is 5004 bytes long.
  const std::string small(128, 'a'), big(129, 'b'), text = std::string(5000, 'x') + "tail";
  WriteBytes(t.Path / "a128", small);
  WriteBytes(t.Path / "b129", big);
  WriteBytes(t.Path / "c", text);
  WriteBytes(t.Path / "empty", "");
  TfrxZipArchive z;
  z.AddDir(t.File(""));
  ASSERT_EQ(z.FileCount(), 4);
  // No root folder was set, so the added folder became the root, with a slash at its end. The
  // entry names below are therefore bare file names.
  EXPECT_EQ(U8(z.RootFolder()), t.Path.string() + "/");
  const auto e = Entries(Zip(z));
  ASSERT_EQ(e.size(), 4u);
  const struct {
    const char* Name;
    Cardinal Method;
    const std::string* Data;
  } cases[] = {{"a128", 0, &small}, {"b129", 8, &big}, {"c", 8, &text}};
  // The entries come in name order, so the first three match the table by index; the empty file is
  // checked separately.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(e[i].Name, cases[i].Name);
    EXPECT_EQ(e[i].Method, cases[i].Method);
    EXPECT_EQ(e[i].USize, cases[i].Data->size());
    EXPECT_EQ(e[i].Crc, Crc(*cases[i].Data));
    const std::string back = e[i].Method == 0 ? e[i].Data : Inflate(e[i].Data, e[i].USize);
    EXPECT_EQ(back, *cases[i].Data);
  }
  // 5004 bytes that are nearly all one letter must shrink below 100, which shows that the data was
  // really compressed and not just labelled as method 8.
  EXPECT_LT(e[2].CSize, 100u);
  EXPECT_EQ(e[3].Name, "empty");
  // An empty file falls under the 128-byte limit, so it is stored, with both sizes and the CRC at
  // zero.
  EXPECT_EQ(e[3].Method, 0u);
  EXPECT_EQ(e[3].CSize, 0u);
  EXPECT_EQ(e[3].USize, 0u);
  EXPECT_EQ(e[3].Crc, 0u);
}

TEST(frxZip, EmptyArchiveIsTheEndRecordAtTheStreamPosition) {
  TfrxZipArchive z;
  TMemoryStream m;
  // Moves the stream to position 6, so the archive does not begin at the start of the stream.
  m.WriteBuffer("PREFIX", 6);
  z.SaveToStream(&m);
  // 6 bytes of prefix plus a 22-byte end record, with no other record written.
  ASSERT_EQ(m.Size(), 28);
  const std::string a(static_cast<const char*>(m.Memory()) + 6, 22);
  EXPECT_EQ(U32At(a, 0), 0x06054B50u);
  EXPECT_EQ(U16At(a, 8), 0u);
  EXPECT_EQ(U16At(a, 10), 0u);
  EXPECT_EQ(U32At(a, 12), 0u);
  // The directory offset counts from the start of the stream, not from where the archive begins,
  // hence 6 and not 0.
  EXPECT_EQ(U32At(a, 16), 6u);
}

TEST(frxZip, NamesSubFoldersMimetypeFirstAndHiddenSkipped) {
  TempDir t;
  WriteBytes(t.Path / "pkg" / "sub" / "name", "inner");
  WriteBytes(t.Path / "pkg" / "content.xml", "<x/>");
  WriteBytes(t.Path / "pkg" / "mimetype", "application/vnd.oasis.opendocument.text");
  WriteBytes(t.Path / "pkg" / ".hidden", "no");
  WriteBytes(t.Path / "pkg" / "Пример.txt", "utf");
  TfrxZipArchive z;
  // Entry names are the paths with this root cut off, so "pkg/sub/name" is listed as "sub/name".
  z.SetRootFolder(t.File("pkg/"));
  z.AddDir(t.File("pkg"));
  // A file that is missing when it is added does not throw. It leaves a message in Errors and gets
  // no entry.
  z.AddFile(t.File("pkg/missing"));
  ASSERT_EQ(z.Errors()->Count(), 1);
  EXPECT_EQ(U8(z.Errors()->Strings(0)), "File " + t.Str("pkg/missing") + " not found!");
  int progress = 0;
  z.OnProgress = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &z);
    ++progress;
  };
  const auto e = Entries(Zip(z));
  // The handler runs once for each entry written; the hidden and the missing file do not count.
  EXPECT_EQ(progress, 4);
  ASSERT_EQ(e.size(), 4u);
  // By name "content.xml" would come first, but OpenDocument packages need "mimetype" at the very
  // start and uncompressed. Its 39 bytes stay below the deflate limit, so it is stored.
  EXPECT_EQ(e[0].Name, "mimetype");
  EXPECT_EQ(e[0].Method, 0u);
  EXPECT_EQ(e[0].Offset, 0u);
  EXPECT_EQ(e[1].Name, "content.xml");
  EXPECT_EQ(e[2].Name, "sub/name");
  EXPECT_EQ(e[3].Name, "Пример.txt");
  // Bit 11 of the flags says that the name is UTF-8. It is set for the Cyrillic name and left
  // clear for the ASCII name checked next.
  EXPECT_EQ(e[3].Flags, 0x0800u);
  EXPECT_EQ(e[2].Flags, 0u);
}

// Bytes given for a path stand for the file: listed in their place among the folder's files
// (once, when a file of that name also exists, with the given bytes), deflated whole however
// many output chunks they take, and kept for a second save.
TEST(frxZip, GivenBytesStandForTheFileInTheirPlace) {
  TempDir t;
  WriteBytes(t.Path / "pkg" / "b.txt", "from disk");
  WriteBytes(t.Path / "pkg" / "c.txt", "from disk too");
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(700000, '\0');
  // Random bytes hardly compress, which keeps the packed entry large enough for the size check
  // below.
  for (char& c : noise) c = char(rng());
  TfrxZipArchive z;
  z.SetRootFolder(t.File("pkg/"));
  z.SetFileData(t.File("pkg/a.bin"), noise);
  z.SetFileData(t.File("pkg/c.txt"), "given");
  z.SetFileData(t.File("pkg/.hidden"), "skipped");
  // This path lies outside the added folder, so AddDir does not pick it up; it needs the AddFile
  // call below.
  z.SetFileData(t.File("loose.txt"), "added by name");
  z.AddDir(t.File("pkg"));
  z.AddFile(t.File("loose.txt"));
  // Neither "a.bin" nor "loose.txt" exists on disk, yet neither is reported as missing.
  EXPECT_EQ(z.Errors()->Count(), 0);
  const std::string first = Zip(z);
  const auto e = Entries(first);
  // Four entries: three from the folder and the loose one. The hidden name is skipped even though
  // bytes were given for it.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].Name, "a.bin");
  EXPECT_EQ(e[0].Method, 8u);
  EXPECT_GT(e[0].CSize, 256u * 1024);
  EXPECT_EQ(Inflate(e[0].Data, e[0].USize), noise);
  EXPECT_EQ(e[0].Crc, Crc(noise));
  EXPECT_EQ(e[1].Name, "b.txt");
  EXPECT_EQ(e[1].Data, "from disk");
  EXPECT_EQ(e[2].Name, "c.txt");
  EXPECT_EQ(e[2].Data, "given");
  EXPECT_EQ(e[3].Data, "added by name");
  // The given bytes go straight into the archive and are not written out as a file.
  EXPECT_FALSE(std::filesystem::exists(t.Path / "pkg" / "a.bin"));
  // Saving must not use up the given bytes, so a second save yields the same archive byte for
  // byte.
  EXPECT_EQ(Zip(z), first);
}

TEST(frxZip, RecordsByteLayoutAndBackslashNames) {
  TfrxZipLocalFileHeader h;
  h.SetFileName("a\\b.txt");
  // ZIP names use forward slashes, so the backslash is replaced. The length stays 7.
  EXPECT_EQ(h.FileName(), "a/b.txt");
  EXPECT_EQ(h.FileNameLength(), 7);
  h.SetCompressionMethod(8);
  h.SetLastModFileTime(0x1234);
  h.SetLastModFileDate(0x5678);
  h.SetCrc32(0xAABBCCDD);
  TMemoryStream m;
  h.SaveToStream(&m);
  const std::string b(static_cast<const char*>(m.Memory()), size_t(m.Size()));
  // 30 fixed bytes plus the 7 of the name.
  ASSERT_EQ(b.size(), 37u);
  EXPECT_EQ(U16At(b, 4), 20u);
  EXPECT_EQ(U16At(b, 8), 8u);
  EXPECT_EQ(U16At(b, 10), 0x1234u);
  EXPECT_EQ(U16At(b, 12), 0x5678u);
  EXPECT_EQ(U32At(b, 14), 0xAABBCCDDu);

  Word date = 0, time = 0;
  // DOS dates count years from 1980 and cannot hold 1975. The result is the first day of 1980 at
  // midnight, and the given time of 12:00 is dropped as well.
  frxZipDosDateTime(1975, 6, 1, 12, 0, 0, date, time);
  EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(time, 0);
  // The year is stored as 2014 - 1980 = 34. Seconds are stored in steps of two, so 31 becomes 15
  // and reads back as 30.
  frxZipDosDateTime(2014, 4, 17, 9, 5, 31, date, time);
  EXPECT_EQ(date, (34 << 9) | (4 << 5) | 17);
  EXPECT_EQ(time, (9 << 11) | (5 << 5) | 15);
}

TEST(frxZip, TooManyEntriesIsAnError) {
  TempDir t;
  WriteBytes(t.Path / "f", "x");
  TfrxZipArchive z;
  // The end record counts entries in 16 bits, at most 65535, and this is one more. The list is
  // filled directly with the same path again and again.
  for (int i = 0; i < 65536; ++i) z.FileList()->Add(t.File("f"));
  TMemoryStream m;
  EXPECT_THROW(z.SaveToStream(&m), EZipError);
  // The count is checked before anything is written, so the stream stays empty.
  EXPECT_EQ(m.Size(), 0);
}

TEST(frxZip, VanishedFileRaisesItsStreamError) {
  TempDir t;
  WriteBytes(t.Path / "f", "x");
  TfrxZipArchive z;
  z.AddFile(t.File("f"));
  // AddFile has only noted the path; the content is read on saving. A file lost in between
  // therefore raises the stream's own error, unlike one that is missing when it is added.
  std::filesystem::remove(t.Path / "f");
  TMemoryStream m;
  EXPECT_THROW(z.SaveToStream(&m), EStreamError);
}

TEST(frxZip, RandomFoldersPassUnzipAndPythonZipfile) {
  TempDir t;
  std::mt19937 rng(62);
  for (int round = 0; round < 3; ++round) {
    const auto root = t.Path / ("r" + std::to_string(round));
    // Between 5 and 24 files a round, spread over the three folders d0 to d2.
    const int files = 5 + int(rng() % 20);
    for (int i = 0; i < files; ++i) {
      std::string data;
      // About a third of the files are shorter than 200 bytes and so fall around the 128-byte
      // limit; the others reach up to 69999 bytes.
      const size_t size = rng() % 3 == 0 ? rng() % 200 : rng() % 70000;
      // About a quarter of the bytes are fully random and the rest are one of six letters, so the
      // data compresses, but not trivially.
      for (size_t k = 0; k < size; ++k) data += char(rng() % 4 == 0 ? rng() % 256 : 'a' + rng() % 6);
      WriteBytes(root / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i) + ".bin"), data);
    }
    TfrxZipArchive z;
    z.SetRootFolder(Utf8ToString(root.string() + "/"));
    z.AddDir(Utf8ToString(root.string()));
    const std::string zip = t.Str("r" + std::to_string(round) + ".zip");
    z.SaveToFile(Utf8ToString(zip));
    // The -t switch makes unzip unpack each entry in memory and check its CRC.
    const ReaderResult u = RunReader("unzip", "-t '" + zip + "'", "unzip");
    EXPECT_EQ(u.ExitCode, 0) << u.Output;
    // Python checks the CRCs, then compares each entry with the file of that name under the root,
    // so wrong names and wrong contents both fail. It prints the number of entries, which is
    // compared with the number of files written.
    const ReaderResult py = RunReader(
        "python3",
        "-c 'import zipfile,sys,os; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
        "[sys.exit(1) for i in z.infolist() if z.read(i)!=open(os.path.join(sys.argv[2],i.filename),\"rb\").read()]; "
        "print(len(z.infolist()))' '" +
            zip + "' '" + root.string() + "'",
        "python3");
    EXPECT_EQ(py.ExitCode, 0) << py.Output;
    EXPECT_EQ(std::stoi(py.Output), files);
  }
}

// ---- file helpers

TEST(frxFileUtils, RemovesATreeButNeverALinkTarget) {
  TempDir t;
  WriteBytes(t.Path / "tree" / "a.txt", "a");
  WriteBytes(t.Path / "tree" / "sub" / "b.txt", "b");
  WriteBytes(t.Path / "outside" / "keep.txt", "keep");
  // A removal that followed this link would delete "keep.txt" outside the tree. The link itself
  // has to go and its target has to stay.
  std::filesystem::create_directory_symlink(t.Path / "outside", t.Path / "tree" / "link");
  std::filesystem::create_symlink(t.Path / "outside" / "keep.txt", t.Path / "tree" / "filelink");
  RemoveFolderTree(t.File("tree"));
  EXPECT_FALSE(std::filesystem::exists(t.Path / "tree"));
  EXPECT_TRUE(std::filesystem::exists(t.Path / "outside" / "keep.txt"));
  RemoveFolderTree(t.File("nothing-here"));  // a missing folder is no error
}

TEST(frxFileUtils, AFileThatCannotBeDeletedLeavesTheFolderQuietly) {
  TempDir t;
  WriteBytes(t.Path / "tree" / "locked.txt", "l");
  WriteBytes(t.Path / "tree" / "free.txt", "f");
  // Stands in for the real delete and refuses one file by returning false; other files are really
  // unlinked.
  frxSetFileDeleteRoutine([](const String& Name) {
    if (Name.ends_with(u"locked.txt")) return false;
    return ::unlink(StringToUtf8(Name).c_str()) == 0;
  });
  EXPECT_NO_THROW(RemoveFolderTree(t.File("tree")));
  // The routine is not tied to an object and would outlast this test, so it is taken out again.
  frxSetFileDeleteRoutine(nullptr);
  EXPECT_TRUE(std::filesystem::exists(t.Path / "tree" / "locked.txt"));
  // The refusal of one file does not stop the removal of the others in the folder.
  EXPECT_FALSE(std::filesystem::exists(t.Path / "tree" / "free.txt"));
}

TEST(frxFileUtils, MediaTypesFromTheTableTheUserStoreOrNone) {
  TempDir t;
  // Points the registry at a file of this test, so the keys written below stay apart from the
  // user's own.
  SetRegistryStoreFileName(t.File("registry.txt"));
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Classes\\.fwx", true));
    reg.WriteString(u"Content Type", u"application/x-fenwic");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Classes\\.fwp", true));
    // This key has no "Content Type"; the lookup then answers with the perceived type, here
    // "text".
    reg.WriteString(u"PerceivedType", u"text");
    reg.CloseKey();
  }
  // ".JPG" shows that case does not matter. The ".fw" extensions come from the keys written above,
  // and an extension known nowhere gives an empty type.
  const struct {
    const char16_t* Ext;
    const char16_t* Type;
  } cases[] = {{u".png", u"image/png"},       {u".JPG", u"image/jpeg"},          {u".jpeg", u"image/jpeg"},
               {u".gif", u"image/gif"},       {u".bmp", u"image/bmp"},           {u".emf", u"image/x-emf"},
               {u".wmf", u"image/x-wmf"},     {u".tiff", u"image/tiff"},         {u".fwx", u"application/x-fenwic"},
               {u".fwp", u"text"},            {u".unknown", u""},                {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(U8(MediaTypeOfExtension(c.Ext)), U8(c.Type)) << U8(c.Ext);
  EXPECT_EQ(U8(GetFileMimeType(u".png")), "image/png");
  // Takes the registry off this test's file, so later tests do not read its keys.
  SetRegistryStoreFileName(String());
}
