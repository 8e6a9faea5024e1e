/*
 * Builds a ZIP archive from files on disk or from bytes handed over in memory. AddFile and AddDir
 * only collect paths; the contents are read when SaveToStream runs, so a file on disk must still
 * exist then. SaveToStream builds each entry in memory, writes it at the stream's current position
 * and keeps its header, then repeats those headers as the central directory and closes with the
 * end record. The record classes serialize themselves through a small little-endian writer, and
 * their setters keep the length fields in step with the strings.
 */
#include "report/export/frxZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CLASS(TfrxZipLocalFileHeader, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxZipLocalFile, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxZipFileHeader, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxZipCentralDirectory, TObject)
FENWIC_IMPLEMENT_CLASS(TfrxZipArchive, TObject)

namespace {

// Compared with <=, so 128 bytes are stored and 129 are deflated.
constexpr Int64 kStoredLimit = 128;
constexpr Word kUtf8NameFlag = 0x0800;
// The largest value that the 32-bit offset and size fields can hold.
constexpr Int64 kMaxOffset = 0xFFFFFFFFLL;
// The end record counts entries in 16-bit fields.
constexpr Integer kMaxEntries = 0xFFFF;

// Writes integers low byte first and moves P past them, so 0x04034B50 becomes 50 4B 03 04. There
// is no bounds check: the buffer must already have room for every field. P points into the
// caller's vector, so all fixed fields must be written before anything is appended, since growth
// may move the storage.
struct TLE {
  Byte* P;
  void U16(Word V) {
    P[0] = Byte(V);
    P[1] = Byte(V >> 8);
    P += 2;
  }
  void U32(Cardinal V) {
    for (int i = 0; i < 4; ++i) P[i] = Byte(V >> (8 * i));
    P += 4;
  }
};

// Raises instead of cutting the length to 16 bits. The setters call it before they assign the
// string, so a name that is too long leaves the record as it was.
Word CheckedLength(size_t N, const char* What) {
  if (N > 0xFFFF) throw EZipError(std::string("ZIP ") + What + " longer than 65,535 bytes");
  return Word(N);
}

std::string Slashed(std::string V) {
  std::replace(V.begin(), V.end(), '\\', '/');
  return V;
}

// The unsigned char matters: with a signed char, bytes from 0x80 up would be negative and pass as
// ASCII.
bool IsAscii(const std::string& S) {
  for (unsigned char c : S)
    if (c >= 0x80) return false;
  return true;
}

// The whole content of a file; open and read failures raise the stream errors.
std::string ReadWholeFile(const String& FileName) {
  const std::string path = StringToUtf8(FileName);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + Utf8ToString(std::strerror(errno)));
  std::string data;
  struct stat st {};
  // The size is only a hint for reserving memory. The loop below reads until end of file, so a
  // file that reports size 0 or changes its length is still read as far as it goes.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(size_t(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      throw EReadError(u"Stream read error in \"" + FileName + u"\"");
    }
    if (n == 0) break;
    data.append(buf, size_t(n));
  }
  ::close(fd);
  return data;
}

// The creation moment of a file (its birth time where the file system keeps one, else its
// modification time) as DOS date and time in local time.
void FileDosDateTime(const String& FileName, Word& Date, Word& Time) {
  const std::string path = StringToUtf8(FileName);
  // If both calls below fail, t stays 0, a moment around 1970, which frxZipDosDateTime raises to
  // 1980-01-01 00:00:00. A missing date therefore never stops the archive.
  time_t t = 0;
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // The mask tells whether the file system really supplied a birth time; without the bit that
    // field cannot be used.
    t = (sx.stx_mask & STATX_BTIME) ? time_t(sx.stx_btime.tv_sec) : time_t(sx.stx_mtime.tv_sec);
  } else {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) t = st.st_mtime;
  }
  struct tm lt {};
  localtime_r(&t, &lt);
  frxZipDosDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, Date, Time);
}

// Raw deflate at zlib's default level.
void Deflate(std::string_view In, TMemoryStream* Out) {
  // Negative window bits make zlib leave out its own header and checksum trailer, as ZIP method 8
  // requires. All input is handed over at once with Z_FINISH, and the loop only drains output:
  // Z_OK means the chunk filled up and more is to come, Z_STREAM_END that the data is complete.
  // The size must fit uInt, which SaveToStream checks beforehand.
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EZipError("The compressor could not be started");
  // The output goes through a chunk: sizing the stream to the worst case first would clear
  // (and fault in) as many bytes as the input has, for an output usually a tenth of it.
  const uLong bound = deflateBound(&z, uLong(In.size()));
  const size_t chunkSize = size_t(std::min<uLong>(bound, 256 * 1024));
  std::unique_ptr<Bytef[]> chunk(new Bytef[chunkSize]);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  z.avail_in = uInt(In.size());
  int rc;
  do {
    z.next_out = chunk.get();
    z.avail_out = uInt(chunkSize);
    rc = deflate(&z, Z_FINISH);
    const size_t produced = chunkSize - z.avail_out;
    // Leaves on an error code, and also on Z_OK without output, which would otherwise loop
    // forever.
    if ((rc != Z_OK && rc != Z_STREAM_END) || (rc == Z_OK && produced == 0)) break;
    try {
      Out->WriteBuffer(chunk.get(), Int64(produced));
    } catch (...) {
      // zlib's state is plain C memory that no destructor frees, so it is released before the
      // exception goes on.
      deflateEnd(&z);
      throw;
    }
  } while (rc != Z_STREAM_END);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw EZipError("The compressor failed");
}

}  // namespace

// Packs the year since 1980, month and day into 7, 4 and 5 bits, and hour, minute and half seconds
// into 5, 6 and 5 bits. 2024-03-15 13:45:30 gives Date 44*512 + 3*32 + 15 = 22639 and Time 13*2048
// + 45*32 + 15 = 28079. Odd seconds round down, and a leap second 60 is treated as 59, giving 58.
void frxZipDosDateTime(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Minute, Integer Second,
                       Word& Date, Word& Time) {
  if (Year < 1980) {
    Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  } else if (Year > 2107) {
    Year = 2107, Month = 12, Day = 31, Hour = 23, Minute = 59, Second = 58;
  }
  Date = Word((Year - 1980) * 512 + Month * 32 + Day);
  Time = Word(Hour * 2048 + Minute * 32 + std::min(Second, 59) / 2);
}

// ---- records

void TfrxZipLocalFileHeader::SetExtraField(const std::string& V) {
  FExtraFieldLength = CheckedLength(V.size(), "extra field");
  FExtraField = V;
}

// Slashed swaps characters one for one, so the length taken before it still holds.
void TfrxZipLocalFileHeader::SetFileName(const std::string& V) {
  FFileNameLength = CheckedLength(V.size(), "entry name");
  FFileName = Slashed(V);
}

void TfrxZipLocalFileHeader::SaveToStream(TStream* Stream) const {
  // The fixed part is 4 + 5*2 + 3*4 + 2*2 = 30 bytes; adding a field means changing this size too.
  std::vector<Byte> b(30);
  TLE w{b.data()};
  w.U32(FLocalFileHeaderSignature);
  w.U16(FVersion);
  w.U16(FGeneralPurpose);
  w.U16(FCompressionMethod);
  w.U16(FLastModFileTime);
  w.U16(FLastModFileDate);
  w.U32(FCrc32);
  w.U32(FCompressedSize);
  w.U32(FUnCompressedSize);
  w.U16(FFileNameLength);
  w.U16(FExtraFieldLength);
  b.insert(b.end(), FFileName.begin(), FFileName.end());
  b.insert(b.end(), FExtraField.begin(), FExtraField.end());
  Stream->WriteBuffer(b.data(), Int64(b.size()));
}

TfrxZipLocalFile::TfrxZipLocalFile()
    : FLocalFileHeader(std::make_unique<TfrxZipLocalFileHeader>()), FFileData(std::make_unique<TMemoryStream>()) {}

TfrxZipLocalFile::~TfrxZipLocalFile() = default;

void TfrxZipLocalFile::SaveToStream(TStream* Stream) const {
  FLocalFileHeader->SaveToStream(Stream);
  // An empty file has no data to write, and after FreeFileData only the header would be written.
  if (FFileData && FFileData->Size() > 0) Stream->WriteBuffer(FFileData->Memory(), FFileData->Size());
}

void TfrxZipFileHeader::SetExtraField(const std::string& V) {
  FExtraFieldLength = CheckedLength(V.size(), "extra field");
  FExtraField = V;
}

void TfrxZipFileHeader::SetFileComment(const std::string& V) {
  FFileCommentLength = CheckedLength(V.size(), "file comment");
  FFileComment = V;
}

void TfrxZipFileHeader::SetFileName(const std::string& V) {
  FFileNameLength = CheckedLength(V.size(), "entry name");
  FFileName = Slashed(V);
}

void TfrxZipFileHeader::SaveToStream(TStream* Stream) const {
  // The fixed part is 4 + 6*2 + 3*4 + 5*2 + 2*4 = 46 bytes, in the order the format prescribes.
  std::vector<Byte> b(46);
  TLE w{b.data()};
  w.U32(FCentralFileHeaderSignature);
  w.U16(FVersionMadeBy);
  w.U16(FVersionNeeded);
  w.U16(FGeneralPurpose);
  w.U16(FCompressionMethod);
  w.U16(FLastModFileTime);
  w.U16(FLastModFileDate);
  w.U32(FCrc32);
  w.U32(FCompressedSize);
  w.U32(FUnCompressedSize);
  w.U16(FFileNameLength);
  w.U16(FExtraFieldLength);
  w.U16(FFileCommentLength);
  w.U16(FDiskNumberStart);
  w.U16(FInternalFileAttribute);
  w.U32(FExternalFileAttribute);
  w.U32(FRelativeOffsetLocalHeader);
  b.insert(b.end(), FFileName.begin(), FFileName.end());
  b.insert(b.end(), FExtraField.begin(), FExtraField.end());
  b.insert(b.end(), FFileComment.begin(), FFileComment.end());
  Stream->WriteBuffer(b.data(), Int64(b.size()));
}

void TfrxZipCentralDirectory::SetComment(const std::string& V) {
  FCommentLength = CheckedLength(V.size(), "archive comment");
  FComment = V;
}

void TfrxZipCentralDirectory::SaveToStream(TStream* Stream) const {
  // The fixed part is 4 + 4*2 + 2*4 + 2 = 22 bytes.
  std::vector<Byte> b(22);
  TLE w{b.data()};
  w.U32(FEndOfChentralDirSignature);
  w.U16(FNumberOfTheDisk);
  w.U16(FNumberOfTheDiskStartCentralDir);
  w.U16(FTotalOfEntriesCentralDirOnDisk);
  w.U16(FTotalOfEntriesCentralDir);
  w.U32(FSizeOfCentralDir);
  w.U32(FOffsetStartingDiskDir);
  w.U16(FCommentLength);
  b.insert(b.end(), FComment.begin(), FComment.end());
  Stream->WriteBuffer(b.data(), Int64(b.size()));
}

// ---- the archive

TfrxZipArchive::TfrxZipArchive() : FErrors(std::make_unique<TStringList>()), FFileList(std::make_unique<TStringList>()) {
  Clear();
}

TfrxZipArchive::~TfrxZipArchive() = default;

// Also drops the bytes given with SetFileData, so they must be given again before the files are
// added anew. OnProgress stays set.
void TfrxZipArchive::Clear() {
  FErrors->Clear();
  FFileList->Clear();
  FFileData.clear();
  FRootFolder.clear();
  FComment.clear();
}

// The path is the key exactly as spelled, so AddFile must be called with the same string to find
// these bytes. A second call for the same path replaces both bytes and date.
void TfrxZipArchive::SetFileData(const String& FileName, std::string Data) {
  TFileData& d = FFileData[FileName];
  d.Bytes = std::move(Data);
  const time_t t = std::time(nullptr);
  struct tm lt {};
  localtime_r(&t, &lt);
  frxZipDosDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, d.Date, d.Time);
}

void TfrxZipArchive::AddFile(const String& FileName) {
  if (FFileData.count(FileName) || FileExists(FileName)) {
    FFileList->Add(FileName);
    // "/t/pkg/a.xml" sets the root to "/t/pkg/". A root set beforehand is kept, and a name without
    // a delimiter leaves it empty for a later file to set.
    if (FRootFolder.empty()) {
      const size_t p = FileName.find_last_of(u"/\\:");
      if (p != String::npos) FRootFolder = FileName.substr(0, p + 1);
    }
  } else {
    FErrors->Add(u"File " + FileName + u" not found!");
  }
}

void TfrxZipArchive::AddDir(const String& DirName) {
  if (!DirectoryExists(DirName)) return;
  String dir = DirName;
  if (dir.back() != u'/' && dir.back() != u'\\') dir += u'/';
  struct TItem {
    std::string Name;
    bool Dir;
  };
  std::vector<TItem> items;
  std::error_code ec;
  // Errors go to ec instead of being thrown: a folder that cannot be opened yields no items, and a
  // failure midway ends the listing with what was found so far.
  for (std::filesystem::directory_iterator it(std::filesystem::path(StringToUtf8(dir)), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden entries
    std::error_code e2;
    items.push_back({std::move(name), it->is_directory(e2)});
  }
  // Adds the in-memory files lying directly in this folder. For "/t/", the path "/t/a.xml" counts,
  // while "/t/sub/b.xml" is left to the call for "/t/sub". The path must be longer than the
  // folder, so rest[0] exists.
  for (const auto& [path, data] : FFileData) {
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) continue;
    const String rest = path.substr(dir.size());
    if (rest.find_first_of(u"/\\") != String::npos || rest[0] == u'.') continue;
    std::string name = StringToUtf8(rest);
    // A file that is both on disk and in memory is listed once; SaveToStream then prefers the
    // bytes in memory.
    if (std::none_of(items.begin(), items.end(), [&](const TItem& I) { return I.Name == name; }))
      items.push_back({std::move(name), false});
  }
  // Compares bytes, so "B" sorts before "a", and files and sub-folders are mixed in one order.
  std::sort(items.begin(), items.end(), [](const TItem& A, const TItem& B) { return A.Name < B.Name; });
  for (const TItem& item : items) {
    const String full = dir + Utf8ToString(item.Name);
    if (item.Dir)
      AddDir(full);
    else
      AddFile(full);
  }
}

String TfrxZipArchive::EntryName(const String& FileName) const {
  String name = FileName;
  if (!FRootFolder.empty()) {
    // The root is looked for before the slashes are unified, so it must match the path with its
    // original separators.
    const size_t p = name.find(FRootFolder);
    if (p != String::npos) name.erase(p, FRootFolder.size());
  }
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

void TfrxZipArchive::SaveToFile(const String& FileName) {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); });
}

// A local header precedes its data but holds the CRC and compressed size, so each entry is
// completed in memory first and the stream never has to seek back. An empty list yields just the
// 22-byte end record.
void TfrxZipArchive::SaveToStream(TStream* Stream) {
  const Integer count = FFileList->Count();
  if (count > kMaxEntries) throw EZipError(u"A ZIP archive holds at most 65,535 files, not " + IntToStr(count));

  // "mimetype" first, then the files in the order of the list.
  std::vector<Integer> order;
  order.reserve(size_t(count));
  for (Integer i = 0; i < count; ++i)
    if (EntryName(FFileList->Strings(i)) == u"mimetype") order.push_back(i);
  // Without a "mimetype" entry the first pass leaves order empty; index 0 is then pushed and
  // becomes the front, which no later index equals.
  for (Integer i = 0; i < count; ++i)
    if (order.empty() || order.front() != i) order.push_back(i);

  std::vector<std::unique_ptr<TfrxZipLocalFile>> written;
  written.reserve(order.size());
  auto checkPosition = [&](Int64 Pos) {
    if (Pos > kMaxOffset) throw EZipError("A ZIP archive cannot be larger than 4 GiB");
  };
  for (Integer i : order) {
    const String fileName = FFileList->Strings(i);
    auto local = std::make_unique<TfrxZipLocalFile>();
    TfrxZipLocalFileHeader* h = local->LocalFileHeader();
    const std::string entry = StringToUtf8(EntryName(fileName));
    h->SetFileName(entry);
    if (!IsAscii(entry)) h->SetGeneralPurpose(kUtf8NameFlag);

    const auto given = FFileData.find(fileName);
    std::string read;
    if (given == FFileData.end()) read = ReadWholeFile(fileName);
    // A view avoids copying a large part. It points into FFileData or into read, so read must keep
    // its content until the CRC has been computed.
    const std::string_view data = given != FFileData.end() ? std::string_view(given->second.Bytes) : std::string_view(read);
    // Must come before compression and CRC, which both narrow the size to 32 bits.
    if (Int64(data.size()) > kMaxOffset)
      throw EZipError(u"The file \"" + fileName + u"\" is larger than 4 GiB");
    if (Int64(data.size()) <= kStoredLimit || entry == "mimetype") {
      local->FileData()->WriteBuffer(data.data(), Int64(data.size()));
      h->SetCompressionMethod(0);
    } else {
      Deflate(data, local->FileData());
      h->SetCompressionMethod(8);
    }
    h->SetCompressedSize(Cardinal(local->FileData()->Size()));
    h->SetUnCompressedSize(Cardinal(data.size()));
    // The CRC covers the original bytes, not the deflated ones.
    h->SetCrc32(Cardinal(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
    // Swapping with an empty string gives the memory back before the entry is written.
    std::string().swap(read);

    // This is the stream's absolute position, so bytes already in front of the archive count
    // toward the offsets and the limit.
    const Int64 offset = Stream->Position();
    checkPosition(offset);
    // Checks the end of the entry before any of it is written: at offset 0, a name of 8 bytes with
    // 39 bytes of data ends at 77.
    checkPosition(offset + 30 + h->FileNameLength() + local->FileData()->Size());
    local->SetOffset(Cardinal(offset));
    Word date = 0, time = 0;
    if (given != FFileData.end()) {
      date = given->second.Date, time = given->second.Time;
    } else {
      FileDosDateTime(fileName, date, time);
    }
    h->SetLastModFileDate(date);
    h->SetLastModFileTime(time);
    local->SaveToStream(Stream);
    // Only the header and offset are needed for the central directory, so memory does not grow
    // with the total of the contents.
    local->FreeFileData();
    written.push_back(std::move(local));
    if (OnProgress) OnProgress(this);
  }

  const Int64 dirStart = Stream->Position();
  checkPosition(dirStart);
  for (const auto& local : written) {
    const TfrxZipLocalFileHeader* l = local->LocalFileHeader();
    // Fields not set here keep their defaults: version 20, disk 0, no attributes, no comment.
    TfrxZipFileHeader c;
    c.SetCompressionMethod(l->CompressionMethod());
    c.SetLastModFileTime(l->LastModFileTime());
    c.SetLastModFileDate(l->LastModFileDate());
    c.SetGeneralPurpose(l->GeneralPurpose());
    c.SetCrc32(l->Crc32());
    c.SetCompressedSize(l->CompressedSize());
    c.SetUnCompressedSize(l->UnCompressedSize());
    c.SetFileName(l->FileName());
    c.SetRelativeOffsetLocalHeader(local->Offset());
    c.SaveToStream(Stream);
  }
  const Int64 dirEnd = Stream->Position();
  // With the end within 32 bits, the directory's size and start fit their fields too.
  checkPosition(dirEnd);
  TfrxZipCentralDirectory end;
  end.SetTotalOfEntriesCentralDirOnDisk(Word(count));
  end.SetTotalOfEntriesCentralDir(Word(count));
  end.SetSizeOfCentralDir(Cardinal(dirEnd - dirStart));
  end.SetOffsetStartingDiskDir(Cardinal(dirStart));
  end.SaveToStream(Stream);
}
