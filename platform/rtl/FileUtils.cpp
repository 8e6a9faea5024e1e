/*
 * Splits, joins and normalises file names as plain text, and wraps the POSIX calls for files,
 * folders and the process environment. Names are UTF-16 inside and become UTF-8 just before a
 * system call. Most failures come back as false, -1 or an empty string, while whole-file access
 * and temporary file creation raise exceptions. A search runs from FindFirst through FindNext to
 * FindClose, with its whole state held in the caller's TSearchRec. The recorded arguments and the
 * random generator are shared by the process, and a mutex guards each of them.
 */
#include "platform/rtl/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/WholeFile.h"

namespace {
bool IsDelim(Char c) { return c == u'/' || c == u'\\'; }

// Index of the last path delimiter ('/' or '\'), or npos.
std::size_t LastDelim(const String& s) {
  // The index is tested before it is decremented, so the unsigned counter stops cleanly at zero
  // and an empty string gives npos.
  for (std::size_t i = s.size(); i-- > 0;)
    if (IsDelim(s[i])) return i;
  return String::npos;
}

// Index of the dot that starts the extension, or npos.
std::size_t ExtDot(const String& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == u'.') return i;
    // A dot in a folder name is no extension: "/a.b/c" stops at the last delimiter and gives npos.
    if (IsDelim(s[i])) break;
  }
  return String::npos;
}

std::string U8(const String& s) { return StringToUtf8(s); }

// Folds to upper case by fixed offsets for ASCII, Cyrillic and Latin-1 letters, independent of the
// locale. 0xF7 is the division sign, not a letter, and 0xFF is left alone because its capital lies
// outside Latin-1.
Char FoldCase(Char c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;  // Cyrillic а..я
  if (c >= 0x450 && c <= 0x45F) return c - 80;  // ѐ..џ
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

TDateTime UnixTimeToLocalDateTime(time_t t) {
  struct tm lt{};
  localtime_r(&t, &lt);
  // Days from 1899-12-30 to the local calendar date, plus the time of day.
  auto daysFromCivil = [](int y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01 this gives year 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
  };
  // 25569 is the number of days from 1899-12-30 to 1970-01-01, which moves the Unix day count to
  // the TDateTime epoch.
  int days = daysFromCivil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) + 25569;
  return days + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

// Held by SetCommandLine, ParamCount and ParamStr whenever they touch gArgs.
std::mutex gArgsLock;
std::vector<String> gArgs;
}  // namespace

// --- names ---------------------------------------------------------------------------------

String ExtractFilePath(const String& FileName) {
  std::size_t i = LastDelim(FileName);
  return i == String::npos ? String() : FileName.substr(0, i + 1);
}

String ExtractFileDir(const String& FileName) {
  std::size_t i = LastDelim(FileName);
  if (i == String::npos) return String();
  // Keep a root delimiter and the second of two leading delimiters.
  if (i > 0 && !IsDelim(FileName[i - 1])) return FileName.substr(0, i);
  // "/a" gives "/", whereas "/a/b" has already returned "/a" above.
  return FileName.substr(0, i + 1);
}

String ExtractFileName(const String& FileName) {
  std::size_t i = LastDelim(FileName);
  return i == String::npos ? FileName : FileName.substr(i + 1);
}

String ExtractFileExt(const String& FileName) {
  std::size_t i = ExtDot(FileName);
  return i == String::npos ? String() : FileName.substr(i);
}

String ExtractFileDrive(const String& FileName) {
  if (FileName.size() >= 2 && FileName[1] == u':' &&
      ((FileName[0] >= u'A' && FileName[0] <= u'Z') || (FileName[0] >= u'a' && FileName[0] <= u'z')))
    return FileName.substr(0, 2);
  if (FileName.size() >= 2 && FileName[0] == u'\\' && FileName[1] == u'\\') {
    // \\server\share
    std::size_t p = FileName.find(u'\\', 2);
    // A server without a share is not a drive, so "\\server" gives an empty string.
    if (p == String::npos) return String();
    std::size_t q = FileName.find(u'\\', p + 1);
    return FileName.substr(0, q == String::npos ? FileName.size() : q);
  }
  return String();
}

String ChangeFileExt(const String& FileName, const String& Extension) {
  std::size_t i = ExtDot(FileName);
  // Extension is appended as it stands, so it must bring its own dot: "a.txt" with ".bak" gives
  // "a.bak".
  return (i == String::npos ? FileName : FileName.substr(0, i)) + Extension;
}

String ChangeFilePath(const String& FileName, const String& Path) {
  return IncludeTrailingPathDelimiter(Path) + ExtractFileName(FileName);
}

bool IsPathDelimiter(const String& S, Integer Index) {
  // Both bounds are checked before the character is read, so an index out of range gives false.
  return Index >= 1 && static_cast<std::size_t>(Index) <= S.size() && IsDelim(S[Index - 1]);
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && IsDelim(S.back())) return S;
  // An empty string becomes "/", the root, not the current folder.
  return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && IsDelim(S.back())) return S.substr(0, S.size() - 1);
  return S;
}

String ToUnixPath(const String& FileName) {
  String r = FileName;
  std::replace(r.begin(), r.end(), u'\\', u'/');
  return r;
}

String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return String();
  String name = ToUnixPath(FileName);
  // From here on the name is absolute. The rest works on the text alone, so the file need not
  // exist and symbolic links are not resolved.
  if (name[0] != u'/') name = IncludeTrailingPathDelimiter(GetCurrentDir()) + name;
  std::vector<String> parts;
  std::size_t p = 0;
  while (p <= name.size()) {
    std::size_t q = name.find(u'/', p);
    if (q == String::npos) q = name.size();
    String part = name.substr(p, q - p);
    if (part == u"..") {
      // ".." at the root has nothing to remove and is dropped: "/../a" gives "/a", and
      // "/a/./b/../c" gives "/a/c".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    p = q + 1;
  }
  String r;
  for (auto& s : parts) r += u"/" + s;
  if (r.empty()) r = u"/";
  // A trailing delimiter names a folder: keep it.
  if (IsDelim(FileName.back()) && r.back() != u'/') r += u'/';
  return r;
}

String ExtractRelativePath(const String& BaseName, const String& DestName) {
  String basePath = ExpandFileName(ExtractFilePath(ToUnixPath(BaseName)).empty()
                                       ? GetCurrentDir() + u"/"
                                       : ExtractFilePath(ToUnixPath(BaseName)));
  String dest = ToUnixPath(DestName);
  String destPath = ExtractFilePath(dest);
  destPath = destPath.empty() ? IncludeTrailingPathDelimiter(GetCurrentDir()) : ExpandFileName(destPath);
  auto split = [](const String& s) {
    std::vector<String> v;
    std::size_t p = 0;
    while (p < s.size()) {
      std::size_t q = s.find(u'/', p);
      if (q == String::npos) q = s.size();
      if (q > p) v.push_back(s.substr(p, q - p));
      p = q + 1;
    }
    return v;
  };
  auto b = split(basePath), d = split(destPath);
  // Folders are compared exactly, including case. With base "/a/b/x.txt" and destination
  // "/a/c/y.txt" one part is common, so the result is "../" for b, then "c/", then "y.txt".
  std::size_t common = 0;
  while (common < b.size() && common < d.size() && b[common] == d[common]) ++common;
  String r;
  for (std::size_t i = common; i < b.size(); ++i) r += u"../";
  for (std::size_t i = common; i < d.size(); ++i) r += d[i] + u"/";
  return r + ExtractFileName(dest);
}

// --- files and folders ------------------------------------------------------------------------

bool FileExists(const String& FileName) {
  struct stat st{};
  // stat follows symbolic links, so a link whose target is missing counts as absent, and one that
  // leads to a folder is not a file.
  return !FileName.empty() && ::stat(U8(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Directory) {
  struct stat st{};
  return !Directory.empty() && ::stat(U8(Directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Dir) { return !Dir.empty() && ::mkdir(U8(Dir).c_str(), 0777) == 0; }

bool ForceDirectories(const String& Dir) {
  if (Dir.empty()) return false;
  String d = ExcludeTrailingPathDelimiter(ToUnixPath(Dir));
  // The root loses its delimiter above and arrives here empty, which counts as existing.
  if (d.empty() || DirectoryExists(d)) return true;
  String parent = ExtractFileDir(d);
  // Parents are made first, by recursion. It ends at an existing folder or when no parent is left,
  // as for the relative name "a".
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  // mkdir fails when another process has just created the folder, so the second check still
  // reports success.
  return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(const String& Dir) { return !Dir.empty() && ::rmdir(U8(Dir).c_str()) == 0; }

bool DeleteFile(const String& FileName) {
  // The folder check follows links, so a symbolic link to a folder is refused too.
  if (FileName.empty() || DirectoryExists(FileName)) return false;
  return ::unlink(U8(FileName).c_str()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
  // As on the platform the names come from, an existing target is not replaced.
  if (OldName.empty() || NewName.empty()) return false;
  struct stat st{};
  // lstat looks at the link itself, so even a dangling symbolic link at the new name blocks the
  // rename.
  if (::lstat(U8(NewName).c_str(), &st) == 0) return false;
  return ::rename(U8(OldName).c_str(), U8(NewName).c_str()) == 0;
}

bool CopyFile(const String& Source, const String& Dest, bool FailIfExists) {
  if (FailIfExists && FileExists(Dest)) return false;
  try {
    // The source is read completely into memory before the destination is opened, so an unreadable
    // source leaves Dest untouched.
    WriteFileBytes(Dest, ReadFileBytes(Source));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

Int64 FileSizeByName(const String& FileName) {
  struct stat st{};
  if (FileName.empty() || ::stat(U8(FileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<Int64>(st.st_size);
}

TDateTime FileAgeDateTime(const String& FileName) {
  struct stat st{};
  // Unlike FileSizeByName, this accepts folders as well as files.
  if (FileName.empty() || ::stat(U8(FileName).c_str(), &st) != 0) return -1;
  return UnixTimeToLocalDateTime(st.st_mtime);
}

bool FileAge(const String& FileName, TDateTime& FileDateTime) {
  struct stat st{};
  if (FileName.empty() || ::stat(U8(FileName).c_str(), &st) != 0) return false;
  FileDateTime = UnixTimeToLocalDateTime(st.st_mtime);
  return true;
}

std::string ReadFileBytes(const String& FileName) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  return fs.ReadAllBytes();
}

void WriteFileBytes(const String& FileName, const std::string& Bytes) { WriteWholeFileBytes(FileName, Bytes); }

// --- enumeration ------------------------------------------------------------------------------

bool MatchesMask(const String& FileName, const String& Mask) {
  // Without this shortcut the dot in "*.*" would be literal and a name such as "README" would not
  // match.
  if (Mask == u"*" || Mask == u"*.*") return true;
  // Iterative wildcard match with backtracking to the last '*'.
  std::size_t n = 0, m = 0, starM = String::npos, starN = 0;
  while (n < FileName.size()) {
    if (m < Mask.size() && (Mask[m] == u'?' || FoldCase(Mask[m]) == FoldCase(FileName[n]))) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == u'*') {
      // The star first matches nothing; its place and the current name position are kept for a
      // retry.
      starM = m++;
      starN = n;
    } else if (starM != String::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it. For
      // "abcb" against "*b", the b at index 1 fits but leaves text over, so the star grows until
      // the final b matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == u'*') ++m;
  // A match needs the whole mask used up; stars left at the end stand for nothing.
  return m == Mask.size();
}

namespace {
constexpr Integer kErrorFileNotFound = 2;
constexpr Integer kErrorNoMoreFiles = 18;

bool FillEntry(TSearchRec& F, const String& name) {
  std::string full = U8(F.FPath + name);
  struct stat st{}, lst{};
  if (::stat(full.c_str(), &st) != 0) {
    if (::lstat(full.c_str(), &lst) != 0) return false;  // vanished meanwhile
    // A link with a missing target is still listed, described by the link's own data.
    st = lst;
  }
  Integer attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  if (!name.empty() && name[0] == u'.') attr |= faHidden;
  // Read-only means that this process may not write to the entry, not that a particular permission
  // bit is clear.
  if (::access(full.c_str(), W_OK) != 0) attr |= faReadOnly;
  if (::lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) attr |= faSymLink;
  if (!(attr & faDirectory)) attr |= faArchive;
  // Directories and hidden names only when asked for, as the platform's search does.
  if ((attr & faDirectory) && !(F.FAttr & faDirectory)) return false;
  if ((attr & faHidden) && !(F.FAttr & faHidden)) return false;
  // The result fields are set after the filters, so a rejected entry leaves the previous result in
  // F unchanged.
  F.Name = name;
  F.Attr = attr;
  F.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<Int64>(st.st_size);
  F.TimeStamp = UnixTimeToLocalDateTime(st.st_mtime);
  return true;
}
}  // namespace

Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F) {
  F = TSearchRec();
  String p = ToUnixPath(Path);
  F.FPath = ExtractFilePath(p);
  F.FMask = ExtractFileName(p);
  F.FAttr = Attr;
  // A path that ends in a delimiter has no mask, so it lists the whole folder.
  if (F.FMask.empty()) F.FMask = u"*";
  std::string dir = F.FPath.empty() ? std::string(".") : U8(F.FPath);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return kErrorFileNotFound;
  // All matching names are collected now and the directory is closed before any is returned, so
  // later steps need no open handle. Attributes are read later, one entry at a time.
  while (dirent* e = ::readdir(d)) {
    String name = Utf8ToString(e->d_name);
    if (name == u"." || name == u"..") continue;
    if (MatchesMask(name, F.FMask)) F.FEntries.push_back(name);
  }
  ::closedir(d);
  // readdir gives no particular order; sorting by character code makes the results repeatable.
  std::sort(F.FEntries.begin(), F.FEntries.end());
  F.FNext = 0;
  // FindNext skips names that the attributes exclude, so a folder with matching names can still
  // report not found.
  return FindNext(F) == 0 ? 0 : kErrorFileNotFound;
}

Integer FindNext(TSearchRec& F) {
  while (F.FNext < F.FEntries.size()) {
    // The position moves on before the entry is examined, so a rejected or vanished name is not
    // tried again.
    const String& name = F.FEntries[F.FNext++];
    if (FillEntry(F, name)) return 0;
  }
  return kErrorNoMoreFiles;
}

void FindClose(TSearchRec& F) {
  // With the list empty, a later FindNext reports no more files.
  F.FEntries.clear();
  F.FNext = 0;
}

std::vector<String> ListFiles(const String& Dir, const String& Mask, bool IncludeDirs) {
  std::vector<String> r;
  TSearchRec sr;
  // Clearing faHidden and faDirectory turns 0x1FF into 0x1ED; with IncludeDirs it becomes 0x1FD. A
  // folder that cannot be opened gives an empty list.
  if (FindFirst(IncludeTrailingPathDelimiter(Dir) + Mask, faAnyFile & ~faHidden & ~(IncludeDirs ? 0 : faDirectory), sr) == 0) {
    do r.push_back(sr.Name);
    while (FindNext(sr) == 0);
  }
  FindClose(sr);
  return r;
}

// --- special folders and names ----------------------------------------------------------------

String GetTempPath() {
  const char* t = std::getenv("TMPDIR");
  String p = (t && *t) ? Utf8ToString(t) : String(u"/tmp");
  return IncludeTrailingPathDelimiter(p);
}

String GetTempFileName(const String& Dir, const String& Prefix, const String& Extension) {
  // A folder that does not exist is not created; the temporary folder is used instead.
  String dir = Dir.empty() || !DirectoryExists(Dir) ? GetTempPath() : IncludeTrailingPathDelimiter(Dir);
  static std::mutex lock;
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<unsigned long long>(::getpid()));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned long long r;
    {
      // The generator is shared by all calls and changes with each draw, so threads must take
      // turns.
      std::lock_guard<std::mutex> g(lock);
      r = rng();
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08llX", r & 0xFFFFFFFFull);
    String name = dir + Prefix + Utf8ToString(buf) + Extension;
    // O_EXCL makes open fail if the name exists, so checking and claiming the name are one step.
    // Mode 0600 keeps the file to its owner.
    int fd = ::open(U8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a name collision is worth another draw; other errors, such as a missing permission, end
    // the loop.
    if (errno != EEXIST) break;
  }
  throw EInOutError(u"Cannot create a temporary file in \"" + dir + u"\". " + Utf8ToString(std::strerror(errno)));
}

String GetCurrentDir() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return Utf8ToString(buf.data());
    // ERANGE means the buffer was too small and is doubled; another failure gives an empty string.
    if (errno != ERANGE) return String();
    buf.resize(buf.size() * 2);
  }
}

bool SetCurrentDir(const String& Dir) { return !Dir.empty() && ::chdir(U8(Dir).c_str()) == 0; }

String GetHomePath() {
  const char* h = std::getenv("HOME");
  return IncludeTrailingPathDelimiter((h && *h) ? Utf8ToString(h) : String(u"/tmp"));
}

String GetConfigPath() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  // A relative value is ignored, and the folder under the home path is used.
  if (x && *x == '/') return IncludeTrailingPathDelimiter(Utf8ToString(x));
  return GetHomePath() + u".config/";
}

// --- program name and arguments ----------------------------------------------------------------

void SetCommandLine(int argc, char** argv) {
  std::lock_guard<std::mutex> g(gArgsLock);
  gArgs.clear();
  // The program name at index 0 is skipped, so gArgs[0] holds what ParamStr(1) returns.
  for (int i = 1; i < argc; ++i) gArgs.push_back(Utf8ToString(argv[i] ? argv[i] : ""));
}

Integer ParamCount() {
  std::lock_guard<std::mutex> g(gArgsLock);
  return static_cast<Integer>(gArgs.size());
}

String ParamStr(Integer Index) {
  if (Index == 0) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // readlink adds no terminating zero, so the length it returns must be passed along.
    if (n > 0) return Utf8ToString(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    return String();
  }
  std::lock_guard<std::mutex> g(gArgsLock);
  if (Index < 0 || static_cast<std::size_t>(Index) > gArgs.size()) return String();
  return gArgs[Index - 1];
}

String GetExePath() { return ExtractFilePath(ParamStr(0)); }
