#include "platform/rtl/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TWholeFileStream, TStream)

namespace {

std::string U8(const String& S) { return StringToUtf8(S); }

// The test seam's fault: the stage (as its number), the error number (0 for none) and the
// folder it is limited to.
std::atomic<int> gFaultStage{0};
std::atomic<int> gFaultErrno{0};
std::mutex gFaultLock;
std::string gFaultFolder;

int InjectedFault(TFileWriteStage Stage, const std::string& Path) {
  const int e = gFaultErrno.load(std::memory_order_relaxed);
  if (e == 0 || gFaultStage.load(std::memory_order_relaxed) != static_cast<int>(Stage)) return 0;
  std::lock_guard<std::mutex> g(gFaultLock);
  if (!gFaultFolder.empty() && Path.compare(0, gFaultFolder.size(), gFaultFolder) != 0) return 0;
  return e;
}
int InjectedFault(TFileWriteStage Stage, const String& Path) { return InjectedFault(Stage, U8(Path)); }

// The cause texts that depend on what was being done when the error came.
const char16_t* const kReadOnlyFile = u"the file is read-only";
const char16_t* const kFolderInTheWay = u"a folder of that name is in the way";
const char16_t* const kMayNotReplace = u"you may not replace the file";

// Buffered bytes before they are handed to the system.
constexpr size_t kBufferSize = 64 * 1024;

// A name for the temporary file of Target in its folder: hidden, unique (created with O_EXCL),
// and short enough for the file system whatever the length of Target's own name.
std::string TemporaryNameFor(const std::string& Folder, const std::string& Base) {
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<unsigned long long>(::getpid()));
  static std::atomic<unsigned> serial{0};
  char tail[40];
  std::snprintf(tail, sizeof tail, ".%08llx%x.part", static_cast<unsigned long long>(rng() & 0xFFFFFFFFull),
                serial.fetch_add(1) & 0xFFF);
  // Cut at a character boundary of the UTF-8 name.
  size_t keep = std::min<size_t>(Base.size(), 180);
  while (keep > 0 && keep < Base.size() && (static_cast<unsigned char>(Base[keep]) & 0xC0) == 0x80) --keep;
  return Folder + "/." + Base.substr(0, keep) + tail;
}

// The file a name stands for: a symbolic link is followed (as far as it resolves), so that
// the link stays and the file it points to is replaced.
std::string FollowLinks(const std::string& Name) {
  struct stat st{};
  if (::lstat(Name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Name;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(Name), ec);
  return ec || p.empty() ? Name : p.string();
}

// Shown: the name the caller gave (a link is named as the link).
void RenameIntoPlace(const String& Temp, const String& Target, const String& Shown) {
  int err = InjectedFault(TFileWriteStage::Rename, Target);
  if (err == 0 && std::rename(U8(Temp).c_str(), U8(Target).c_str()) != 0) err = errno;
  if (err == 0) return;
  if (err == EACCES || err == EPERM) throw EFileWriteError(Shown, err, kMayNotReplace);
  if (err == EISDIR) throw EFileWriteError(Shown, err, kFolderInTheWay);
  throw EFileWriteError(Shown, err);
}

void RemoveMadeFolder(const String& Dir) {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(U8(Dir)), ec);
}

}  // namespace

String FileErrorCause(int ErrorNumber) {
  switch (ErrorNumber) {
    case ENOSPC:
    case EDQUOT: return u"the disk is full";
    case EFBIG: return u"the file is larger than the disk or the system allows";
    case EACCES:
    case EPERM: return u"you may not write in this folder";
    case EROFS: return u"the disk is read-only";
    case ENOENT: return u"the folder does not exist";
    case ENOTDIR: return u"the folder does not exist (a part of its path is a file)";
    case EISDIR: return kFolderInTheWay;
    case ENAMETOOLONG: return u"the name is too long";
    case EIO: return u"the disk reported an error";
    case EMFILE:
    case ENFILE: return u"too many files are open";
    case ENOMEM: return u"there is not enough memory";
    case EBUSY:
    case ETXTBSY: return u"the file is in use";
    case ELOOP: return u"its path holds a loop of links";
    default: break;
  }
  // Anything else in the system's words, lower-cased as part of the sentence.
  String text = Utf8ToString(std::strerror(ErrorNumber));
  if (!text.empty() && text[0] >= u'A' && text[0] <= u'Z' && !(text.size() > 1 && text[1] >= u'A' && text[1] <= u'Z'))
    text[0] = static_cast<Char>(text[0] + 32);
  return text;
}

EFileWriteError::EFileWriteError(const String& AFileName, int AErrorNumber, const String& Cause)
    : EWriteError(u"Cannot write \"" + (AFileName.empty() ? AFileName : ExpandFileName(AFileName)) + u"\": " + Cause +
                  u"."),
      FFileName(AFileName),
      FErrorNumber(AErrorNumber) {}

EFileWriteError::EFileWriteError(const String& AFileName, int AErrorNumber)
    : EFileWriteError(AFileName, AErrorNumber, FileErrorCause(AErrorNumber)) {}

// =============================================================================================
// TWholeFileStream
// =============================================================================================

TWholeFileStream::TWholeFileStream(const String& AFileName, TWholeFileMode Mode)
    : FFileName(AFileName), FShownName(AFileName), FMode(Mode) {
  if (Trim(AFileName).empty()) throw EFileWriteError(AFileName, ENOENT, u"the file has no name");
  std::string target = FollowLinks(U8(AFileName));
  FFileName = Utf8ToString(target);
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw EFileWriteError(FShownName, EISDIR, kFolderInTheWay);
  // A file nobody may write (whoever runs the program, the administrator included) is kept as
  // it is, as is one this user may not write.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    throw EFileWriteError(FShownName, EACCES, kReadOnlyFile);

  // A device or a pipe (/dev/null, a terminal) is written as it is: there is nothing to
  // replace, and a file renamed over it would take its place.
  if (exists && !S_ISREG(st.st_mode)) {
    int err = InjectedFault(TFileWriteStage::Create, target);
    const int fd = err ? -1 : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw EFileWriteError(FShownName, err ? err : errno);
    FHandle = fd;
    FDirect = true;
    FBuffer.reserve(kBufferSize);
    return;
  }
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string() : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) throw EFileWriteError(FShownName, EISDIR, kFolderInTheWay);
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  int fd = -1;
  int err = InjectedFault(TFileWriteStage::Create, target);
  std::string temp;
  for (int attempt = 0; err == 0 && attempt < 100; ++attempt) {
    temp = TemporaryNameFor(folder, base);
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode);
    if (fd >= 0) break;
    if (errno != EEXIST) err = errno;
  }
  if (fd < 0) throw EFileWriteError(FShownName, err ? err : EEXIST);
  FHandle = fd;
  FTempName = Utf8ToString(temp);
  FOwnsTemp = true;
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(fd, mode);
  FBuffer.reserve(kBufferSize);
}

TWholeFileStream::~TWholeFileStream() {
  if (FHandle >= 0) ::close(FHandle);
  if (FOwnsTemp) ::unlink(U8(FTempName).c_str());
}

void TWholeFileStream::Fail(int ErrorNumber) {
  FBuffer.clear();
  throw EFileWriteError(FShownName, ErrorNumber);
}

void TWholeFileStream::Flush() {
  if (FBuffer.empty()) return;
  if (FHandle < 0) Fail(EBADF);
  if (int e = InjectedFault(TFileWriteStage::Write, FFileName)) Fail(e);
  const char* p = FBuffer.data();
  size_t left = FBuffer.size();
  while (left > 0) {
    const ssize_t n = ::write(FHandle, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    p += n;
    left -= static_cast<size_t>(n);
  }
  FBuffer.clear();
}

Int64 TWholeFileStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  if (FHandle < 0) Fail(EBADF);
  const char* p = static_cast<const char*>(Buffer);
  Int64 left = Count;
  while (left > 0) {
    const size_t room = kBufferSize - FBuffer.size();
    const size_t n = static_cast<size_t>(std::min<Int64>(left, static_cast<Int64>(room)));
    FBuffer.insert(FBuffer.end(), p, p + n);
    p += n;
    left -= static_cast<Int64>(n);
    if (FBuffer.size() >= kBufferSize) Flush();
  }
  return Count;
}

Int64 TWholeFileStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  Flush();
  for (;;) {
    const ssize_t n = ::read(FHandle, Buffer, static_cast<size_t>(Count));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : n;
  }
}

Int64 TWholeFileStream::Seek(Int64 Offset, Word Origin) {
  if (FHandle < 0) return -1;
  if (Origin == soFromCurrent && Offset == 0) {
    // The position asked for: what the system has plus what waits in the buffer.
    const off_t at = ::lseek(FHandle, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<Int64>(at) + static_cast<Int64>(FBuffer.size());
  }
  Flush();
  const int whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  const off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  return r < 0 ? -1 : static_cast<Int64>(r);
}

void TWholeFileStream::SetSize(Int64 NewSize) {
  Flush();
  if (FHandle < 0) Fail(EBADF);
  const Int64 pos = Seek(0, soFromCurrent);
  if (::ftruncate(FHandle, static_cast<off_t>(std::max<Int64>(NewSize, 0))) != 0) Fail(errno);
  if (pos > NewSize) Seek(NewSize, soFromBeginning);
}

void TWholeFileStream::CloseFile() {
  Flush();
  if (FMode == TWholeFileMode::Durable && !FDirect && ::fdatasync(FHandle) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
  int err = InjectedFault(TFileWriteStage::Close, FFileName);
  const int fd = FHandle;
  FHandle = -1;
  // The close reports what a delayed write found (a network disk that filled up meanwhile).
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) Fail(err);
}

void TWholeFileStream::Commit() {
  CloseFile();
  if (FDirect) return;
  RenameIntoPlace(FTempName, FFileName, FShownName);
  FOwnsTemp = false;
}

String TWholeFileStream::CloseToTemporary() {
  if (FDirect) throw EFileWriteError(FShownName, EINVAL, u"it is not a file");
  CloseFile();
  FOwnsTemp = false;
  return FTempName;
}

void WriteWholeFile(const String& FileName, const std::function<void(TStream*)>& Write, TWholeFileMode Mode) {
  TWholeFileStream stream(FileName, Mode);
  Write(&stream);
  stream.Commit();
}

void WriteWholeFileBytes(const String& FileName, std::string_view Bytes, TWholeFileMode Mode) {
  TWholeFileStream stream(FileName, Mode);
  stream.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  stream.Commit();
}

// =============================================================================================
// TWholeFileSet
// =============================================================================================

void TWholeFileSet::Write(const String& FileName, const std::function<void(TStream*)>& Write) {
  String temp;
  String target;
  {
    TWholeFileStream stream(FileName);
    Write(&stream);
    // A device has no temporary file to keep: it is written now.
    if (stream.Direct()) {
      stream.Commit();
      return;
    }
    target = stream.FileName();
    temp = stream.CloseToTemporary();
  }
  for (TEntry& e : FFiles)
    if (e.Target == target) {
      ::unlink(U8(e.Temp).c_str());
      e.Temp = temp;
      return;
    }
  FFiles.push_back({target, temp, FileName});
}

void TWholeFileSet::WriteBytes(const String& FileName, std::string_view Bytes) {
  Write(FileName, [&](TStream* S) { S->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size())); });
}

void TWholeFileSet::MakeFolder(const String& Dir) {
  std::string d = U8(Dir);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  struct stat st{};
  if (::stat(d.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw EFileWriteError(Dir, ENOTDIR, u"a file of that name is in the way");
  }
  int err = InjectedFault(TFileWriteStage::Create, d);
  if (err == 0 && ::mkdir(d.c_str(), 0777) != 0 && errno != EEXIST) err = errno;
  if (err != 0) throw EFileWriteError(Dir, err);
  FMadeFolders.push_back(Utf8ToString(d));
}

void TWholeFileSet::Commit() {
  for (size_t i = 0; i < FFiles.size(); ++i) {
    try {
      RenameIntoPlace(FFiles[i].Temp, FFiles[i].Target, FFiles[i].Shown);
    } catch (...) {
      for (size_t k = 0; k < i; ++k) ::unlink(U8(FFiles[k].Target).c_str());
      FFiles.erase(FFiles.begin(), FFiles.begin() + static_cast<std::ptrdiff_t>(i));
      Abandon();
      throw;
    }
  }
  FFiles.clear();
  FMadeFolders.clear();
}

void TWholeFileSet::Abandon() {
  for (const TEntry& e : FFiles) ::unlink(U8(e.Temp).c_str());
  FFiles.clear();
  // The last made first (one may lie inside another).
  for (auto it = FMadeFolders.rbegin(); it != FMadeFolders.rend(); ++it) RemoveMadeFolder(*it);
  FMadeFolders.clear();
}

void SetFileWriteFault(TFileWriteStage Stage, int ErrorNumber, const String& Folder) {
  {
    std::lock_guard<std::mutex> g(gFaultLock);
    gFaultFolder = U8(Folder);
  }
  gFaultStage.store(static_cast<int>(Stage), std::memory_order_relaxed);
  gFaultErrno.store(ErrorNumber, std::memory_order_relaxed);
}
