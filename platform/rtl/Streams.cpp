/*
 * Implements streams over descriptors, named files and memory, together with the text encoding
 * routines. The base class builds its exact reads and writes, copying and size query on the
 * virtual Read, Write and Seek, so a new stream type gets them by supplying those three. File
 * streams settle access and sharing with advisory locks in the constructor, before any truncation.
 * Memory streams keep a pointer and size that mirror a vector, and these must be refreshed
 * whenever the vector grows, shrinks or moves.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CLASS(TStream, TObject)
FENWIC_IMPLEMENT_CLASS(THandleStream, TStream)
FENWIC_IMPLEMENT_CLASS(TFileStream, THandleStream)
FENWIC_IMPLEMENT_CLASS(TCustomMemoryStream, TStream)
FENWIC_IMPLEMENT_CREATABLE(TMemoryStream, TCustomMemoryStream)
FENWIC_IMPLEMENT_CREATABLE(TBytesStream, TMemoryStream)
FENWIC_IMPLEMENT_CREATABLE(TStringStream, TMemoryStream)

namespace {
const char16_t* const kReadError = u"Stream read error";
const char16_t* const kWriteError = u"Stream write error";

String SysErrorMessage(int err) { return Utf8ToString(std::strerror(err)); }

// Builds each unit from two bytes by shifting, so the result does not depend on the byte order of
// the machine. Surrogates pass through unchecked, and a BOM must already have been removed, as
// DecodeText does.
String DecodeUtf16(std::string_view b, bool bigEndian) {
  String r;
  r.resize(b.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned lo = p[2 * i], hi = p[2 * i + 1];
    // lo and hi are named for little endian. In big endian data the first byte is the high one: 20
    // AC gives 0x20 << 8 | 0xAC = 0x20AC.
    r[i] = static_cast<Char>(bigEndian ? (lo << 8 | hi) : (hi << 8 | lo));
  }
  // An odd trailing byte cannot be a whole character.
  if (b.size() % 2) r.push_back(0xFFFD);
  return r;
}

// The reverse of DecodeUtf16, without a BOM; EncodeText puts that in front. The unit 0x20AC
// becomes AC 20, or 20 AC in big endian.
std::string EncodeUtf16(StringView s, bool bigEndian) {
  std::string r;
  r.resize(s.size() * 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned c = s[i];
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    r[2 * i] = bigEndian ? hi : lo;
    r[2 * i + 1] = bigEndian ? lo : hi;
  }
  return r;
}

// Windows-style sharing between streams of this program (and of other instances), built on
// open-file-description locks on four bytes far beyond any real data: a stream holds a shared
// lock on the byte of each access it has (read, write) and of each access it denies to others.
// Opening fails when an existing stream denies an access the new one wants, or when the new
// one denies an access an existing stream has. Locks are advisory: other programs ignore them.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum : int { kHasRead = 0, kHasWrite = 1, kDenyRead = 2, kDenyWrite = 3 };

// Asks whether a write lock could be placed, since that conflicts even with the shared locks
// TakeLock sets. The kernel changes l_type to F_UNLCK when nothing is in the way. Locks of this
// kind belong to the open file description and not to the process, so two streams of one program
// do see each other.
bool LockHeld(int fd, int slot) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + slot;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no lock support: nothing is held
  return fl.l_type != F_UNLCK;
}

void TakeLock(int fd, int slot) {
  struct flock fl{};
  // Shared, so that several streams can hold the same slot, such as two readers. No unlock is
  // needed: the lock goes when the last descriptor of its open file description is closed.
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + slot;
  fl.l_len = 1;
  fcntl(fd, F_OFD_SETLK, &fl);  // failure only means no lock support
}

// Returns false when the sharing rules refuse the open.
bool ApplySharing(int fd, bool wantRead, bool wantWrite, bool denyRead, bool denyWrite) {
  // All four tests precede the first TakeLock, so a refused open leaves no lock behind. Suppose a
  // reader with fmShareDenyWrite holds kHasRead and kDenyWrite: a newcomer that wants to write
  // finds kDenyWrite held and is refused, while a second reader of the same mode finds neither
  // kDenyRead nor kHasWrite and gets in.
  if ((wantRead && LockHeld(fd, kDenyRead)) || (wantWrite && LockHeld(fd, kDenyWrite)) ||
      (denyRead && LockHeld(fd, kHasRead)) || (denyWrite && LockHeld(fd, kHasWrite)))
    return false;
  if (wantRead) TakeLock(fd, kHasRead);
  if (wantWrite) TakeLock(fd, kHasWrite);
  if (denyRead) TakeLock(fd, kDenyRead);
  if (denyWrite) TakeLock(fd, kDenyWrite);
  return true;
}
}  // namespace

// Accepts only well-formed UTF-8, as DecodeText relies on a failure here to choose the ANSI code
// page. Empty input is valid.
bool IsValidUtf8(std::string_view Bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  const std::size_t n = Bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      // Copied rather than read through a cast pointer, because p + i need not be aligned for a
      // 64-bit value. The mask then tests the top bit of all eight bytes at once.
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t need;
    char32_t cp;
    // The lead byte gives the number of continuation bytes and the first bits of the code point.
    // For C3 A9, need is 1 and cp starts as 3; the next byte makes it 3 << 6 | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; }
    else return false;
    // i + need is the index of the sequence's last byte, so this rejects a character cut off at
    // the end before the loop reads past it.
    if (i + need >= n) return false;
    for (std::size_t j = 1; j <= need; ++j) {
      if ((p[i + j] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    // Rejects values written in more bytes than they need, surrogates and anything above 10FFFF.
    // C0 80, for example, decodes to 0, which one byte can hold.
    if ((need == 1 && cp < 0x80) || (need == 2 && cp < 0x800) || (need == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += need + 1;
  }
  return true;
}


// =============================================================================================
// Text encodings
// =============================================================================================

std::size_t DetectBOM(std::string_view b, TTextEncoding& Encoding) {
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Encoding = TTextEncoding::UTF8;
    return 3;
  }
  if (b.size() >= 2 && b.compare(0, 2, "\xFF\xFE") == 0) {
    Encoding = TTextEncoding::Unicode;
    return 2;
  }
  if (b.size() >= 2 && b.compare(0, 2, "\xFE\xFF") == 0) {
    Encoding = TTextEncoding::BigEndianUnicode;
    return 2;
  }
  // Encoding is left untouched here, so callers may look at it only when the result is not 0.
  return 0;
}

String DecodeText(std::string_view Bytes, TTextEncoding Encoding) {
  TTextEncoding bomEnc;
  std::size_t bom = DetectBOM(Bytes, bomEnc);
  if (bom) {
    // A BOM decides, whatever was asked for.
    Bytes.remove_prefix(bom);
    Encoding = bomEnc;
  }
  switch (Encoding) {
    case TTextEncoding::Default:
      // A lone byte E9 is not valid UTF-8 and is read in the ANSI code page, whereas C3 A9 is
      // taken as one UTF-8 character. Pure ASCII always takes the UTF-8 path.
      return IsValidUtf8(Bytes) ? Utf8ToString(Bytes) : AnsiToString(Bytes, CP_ACP);
    case TTextEncoding::Ansi:
      return AnsiToString(Bytes, CP_ACP);
    case TTextEncoding::UTF8:
    case TTextEncoding::UTF8NoBOM:
      return Utf8ToString(Bytes);
    case TTextEncoding::Unicode:
      return DecodeUtf16(Bytes, false);
    case TTextEncoding::BigEndianUnicode:
      return DecodeUtf16(Bytes, true);
  }
  return Utf8ToString(Bytes);
}

// Only UTF8 and the two UTF-16 forms write a BOM, even for empty text. Ansi output carries no
// mark, so a later load with Default has to tell it from UTF-8 by its bytes alone.
std::string EncodeText(StringView Text, TTextEncoding Encoding) {
  switch (Encoding) {
    case TTextEncoding::Default:
    case TTextEncoding::UTF8NoBOM:
      return StringToUtf8(Text);
    case TTextEncoding::Ansi:
      return StringToAnsi(Text, CP_ACP);
    case TTextEncoding::UTF8:
      return "\xEF\xBB\xBF" + StringToUtf8(Text);
    case TTextEncoding::Unicode:
      return "\xFF\xFE" + EncodeUtf16(Text, false);
    case TTextEncoding::BigEndianUnicode:
      return "\xFE\xFF" + EncodeUtf16(Text, true);
  }
  return StringToUtf8(Text);
}

// =============================================================================================
// TStream
// =============================================================================================

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count <= 0) return;
  Int64 done = 0;
  auto* p = static_cast<char*>(Buffer);
  // Read may deliver fewer bytes than asked, so the loop goes on until Count is reached. When it
  // raises, the bytes read so far are already in Buffer and the position has moved.
  while (done < Count) {
    Int64 n = Read(p + done, Count - done);
    if (n <= 0) throw EReadError(kReadError);
    done += n;
  }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count <= 0) return;
  Int64 done = 0;
  const auto* p = static_cast<const char*>(Buffer);
  while (done < Count) {
    Int64 n = Write(p + done, Count - done);
    if (n <= 0) throw EWriteError(kWriteError);
    done += n;
  }
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (!Source) throw EReadError(kReadError);
  if (Count <= 0) {
    // This branch needs a source that can seek, whereas a positive Count just reads on from where
    // Source stands.
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 total = Count;
  constexpr Int64 kChunk = 64 * 1024;
  // One chunk is reused for the whole copy: 150000 bytes go as 65536, 65536 and 18928. The extra
  // byte keeps the vector from being empty when there is nothing to copy.
  std::vector<char> buf(static_cast<std::size_t>(std::min(Count, kChunk)) + 1);
  while (Count > 0) {
    Int64 n = std::min(Count, kChunk);
    Source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    Count -= n;
  }
  return total;
}

Int64 TStream::Size() {
  // Measures by seeking to the end and back, so the position is the same afterwards.
  Int64 pos = Seek(0, soFromCurrent);
  Int64 size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

void TStream::SetSize(Int64 NewSize) {}

std::string TStream::ReadAllBytes() {
  std::string out;
  Int64 pos = Position();
  Int64 size = Size();
  // The size serves only to reserve memory. The loop below runs until Read returns nothing, so it
  // also works where seeking fails and Size gives -1.
  if (size > pos) out.reserve(static_cast<std::size_t>(size - pos));
  char buf[64 * 1024];
  for (;;) {
    Int64 n = Read(buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// =============================================================================================
// THandleStream, TFileStream
// =============================================================================================

Int64 THandleStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  for (;;) {
    ssize_t n = ::read(FHandle, Buffer, static_cast<std::size_t>(Count));
    // A signal can interrupt the call before any byte has moved, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // An error comes back as 0, like the end of the data; ReadBuffer turns either into EReadError.
    return n < 0 ? 0 : n;
  }
}

Int64 THandleStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  for (;;) {
    ssize_t n = ::write(FHandle, Buffer, static_cast<std::size_t>(Count));
    if (n < 0 && errno == EINTR) continue;
    // A named file the system refuses to write (a full disk) says which file and why, rather
    // than leaving the caller a short count and a "Stream write error". A stream opened for
    // reading only writes nothing, as ever.
    if (n < 0 && errno != EBADF)
      if (const auto* file = dynamic_cast<const TFileStream*>(this)) throw EFileWriteError(file->FileName(), errno);
    return n < 0 ? 0 : n;
  }
}

Int64 THandleStream::Seek(Int64 Offset, Word Origin) {
  // An origin other than soFromCurrent and soFromEnd counts as the beginning.
  int whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  return r < 0 ? -1 : static_cast<Int64>(r);
}

void THandleStream::SetSize(Int64 NewSize) {
  Int64 pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError(u"Stream write error: " + SysErrorMessage(errno));
  // ftruncate does not move the file position. Without this step, a write after shrinking would
  // start beyond the new end and leave a gap of zeros.
  if (pos > NewSize) Seek(NewSize, soFromBeginning);
}

TFileStream::TFileStream(const String& AFileName, Word Mode) : THandleStream(-1), FFileName(AFileName) {
  const std::string name = StringToUtf8(AFileName);
  // All the bits of fmCreate must be set. Access bits added to it are ignored: a created file is
  // opened for reading and writing.
  const bool create = (Mode & fmCreate) == fmCreate;
  // No sharing value means 0, which is fmShareCompat: plain fmOpenRead, or fmCreate alone (0xFF00
  // & 0xF0 = 0), therefore denies both reading and writing to others.
  const Word share = Mode & 0xF0;
  int flags = O_CLOEXEC;
  bool wantRead = true, wantWrite = true;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (Mode & 0x03) {
      case fmOpenWrite: flags |= O_WRONLY; wantRead = false; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; wantWrite = false; break;
    }
  }
  // fmShareCompat and fmShareExclusive deny both; DenyWrite denies writing; DenyRead reading.
  bool denyRead = share == fmShareCompat || share == fmShareExclusive || share == fmShareDenyRead;
  bool denyWrite = share == fmShareCompat || share == fmShareExclusive || share == fmShareDenyWrite;

  // Always throws, and the code after each call depends on that. The destructor does not run when
  // a constructor throws, so descriptors have to be closed before calling it.
  auto fail = [&](int err) {
    String msg = u"\"" + ExpandFileName(AFileName) + u"\". " + SysErrorMessage(err);
    if (create) throw EFCreateError(u"Cannot create file " + msg);
    throw EFOpenError(u"Cannot open file " + msg);
  };
  if (name.empty()) fail(ENOENT);
  // Truncation waits until the sharing check passed, so a refused create destroys nothing.
  int fd = ::open(name.c_str(), flags & ~O_TRUNC, 0666);
  if (fd < 0) fail(errno);
  struct stat st{};
  // Opening a directory for reading succeeds on Linux, so it has to be turned away here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(EISDIR);
  }
  // Shared locks need a readable descriptor: a write-only stream keeps a second one for them.
  int lockFd = fd;
  if (!wantRead) {
    FLockHandle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    lockFd = FLockHandle;
  }
  // For a write-only stream the locks sit on the second descriptor, which must stay open as long
  // as the stream does.
  if (lockFd >= 0 && !ApplySharing(lockFd, wantRead, wantWrite, denyRead, denyWrite)) {
    ::close(fd);
    if (FLockHandle >= 0) ::close(FLockHandle);
    FLockHandle = -1;
    fail(EBUSY);
  }
  if (create && ::ftruncate(fd, 0) != 0) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    if (FLockHandle >= 0) ::close(FLockHandle);
    FLockHandle = -1;
    fail(err);
  }
  FHandle = fd;
}

// Closing the descriptors also gives up the sharing locks, which lets streams that were refused
// open the file.
TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
  if (FLockHandle >= 0) ::close(FLockHandle);
}

// =============================================================================================
// Memory streams
// =============================================================================================

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  // The position may lie beyond the end after a seek, which makes n negative and reads as the end
  // of the data.
  Int64 n = FSize - FPosition;
  if (n <= 0) return 0;
  n = std::min(n, Count);
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Int64 TCustomMemoryStream::Write(const void* Buffer, Int64 Count) { return 0; }

// Does not clamp the result. A position past the end is allowed and reads nothing, and a later
// TMemoryStream::Write fills the gap; at a negative position both Read and Write return 0.
Int64 TCustomMemoryStream::Seek(Int64 Offset, Word Origin) {
  switch (Origin) {
    case soFromCurrent: FPosition += Offset; break;
    case soFromEnd: FPosition = FSize + Offset; break;
    default: FPosition = Offset; break;
  }
  return FPosition;
}

// Writes the whole block whatever the position is, and leaves the position alone.
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (FSize > 0) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  WriteWholeFile(FileName, [this](TStream* S) { SaveToStream(S); });
}

namespace {
[[noreturn]] void RaiseExpandError() {
  throw EStreamError(u"Out of memory while expanding memory stream");
}

// No process can address more than this (47 bits of user address space).
constexpr Int64 kMaxMemory = Int64(1) << 47;

void Resize(std::vector<char>& data, Int64 size) {
  // Checked before the cast, since a negative size would turn into a huge unsigned one.
  if (size < 0 || size > kMaxMemory) RaiseExpandError();
  try {
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    RaiseExpandError();
  }
}
}  // namespace

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  // Compares by subtraction because FPosition + Count itself could overflow.
  if (Count > INT64_MAX - FPosition) RaiseExpandError();
  const Int64 end = FPosition + Count;
  const Int64 size = static_cast<Int64>(FData.size());
  // Overwriting inside the existing data changes neither address nor size, so this path needs no
  // Sync.
  if (end <= size) {
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    FPosition = end;
    return Count;
  }
  // Growing: the bytes past the end are appended as they are (the storage grows
  // geometrically and is not cleared first); only a gap left by a seek past the end is zeroed.
  if (end > kMaxMemory) RaiseExpandError();
  const char* p = static_cast<const char*>(Buffer);
  try {
    if (FPosition > size) FData.resize(static_cast<std::size_t>(FPosition));
    // Bytes that overlap the old contents are copied and the rest appended. With size 10, position
    // 8 and Count 5, two bytes overwrite and three are added, giving size 13. From position 12 the
    // vector is first padded to 12 and inside is 0.
    const Int64 inside = std::max<Int64>(size - FPosition, 0);
    if (inside > 0) std::memcpy(FData.data() + FPosition, p, static_cast<std::size_t>(inside));
    FData.insert(FData.end(), p + inside, p + Count);
  } catch (const std::exception&) {
    RaiseExpandError();
  }
  Sync();
  FPosition = end;
  return Count;
}

// Growing adds zero bytes; shrinking pulls the position back to the new end. A negative size
// counts as 0.
void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  Resize(FData, NewSize);
  Sync();
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  // Only ever grows the storage; a smaller value is ignored and the contents stay as they are.
  if (NewCapacity > static_cast<Int64>(FData.capacity())) {
    if (NewCapacity > kMaxMemory) RaiseExpandError();
    try {
      FData.reserve(static_cast<std::size_t>(NewCapacity));
    } catch (const std::exception&) {
      RaiseExpandError();
    }
    // reserve may have moved the data, which would leave FMemory pointing at freed storage.
    Sync();
  }
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<char>().swap(FData);
  Sync();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  Int64 count = Stream->Size();
  // Reads into a separate vector, so the old contents and position survive if the read raises. It
  // also means a stream can be loaded from itself.
  std::vector<char> data;
  Resize(data, std::max<Int64>(count, 0));
  if (count > 0) Stream->ReadBuffer(data.data(), count);
  FData.swap(data);
  Sync();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&fs);
}

TBytesStream::TBytesStream(const TBytes& ABytes) {
  if (!ABytes.empty()) WriteBuffer(ABytes.data(), static_cast<Int64>(ABytes.size()));
  // Writing left the position at the end; readers expect to start at the first byte.
  SetPosition(0);
}

TBytes TBytesStream::Bytes() const {
  const auto* p = static_cast<const Byte*>(Memory());
  return TBytes(p, p + FSize);
}

// Converts to UTF-8 bytes and hands them to the AnsiString constructor, which stores them.
TStringStream::TStringStream(const String& AString) : TStringStream(StringToUtf8(AString)) {}

TStringStream::TStringStream(const AnsiString& ABytes) {
  if (!ABytes.empty()) WriteBuffer(ABytes.data(), static_cast<Int64>(ABytes.size()));
  SetPosition(0);
}

String TStringStream::DataString() const { return Utf8ToString(Bytes()); }

String TStringStream::ReadString(Int64 Count) {
  Int64 avail = std::max<Int64>(0, FSize - FPosition);
  // Count is in bytes, not characters, so it can cut a multi-byte character in two. A negative or
  // too large value means the rest, which keeps ReadBuffer from raising at the end.
  if (Count < 0 || Count > avail) Count = avail;
  std::string s(static_cast<std::size_t>(Count), '\0');
  if (Count > 0) ReadBuffer(s.data(), Count);
  return Utf8ToString(s);
}

// Overwrites what is at the position and does not insert; the stream grows only when the text runs
// past the end.
void TStringStream::WriteString(const String& AString) {
  std::string s = StringToUtf8(AString);
  WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}
