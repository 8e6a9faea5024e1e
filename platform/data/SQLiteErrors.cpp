// The kinds of SQLite's errors for the user: one classification for every message the
// program gives about its database.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/data/DB.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// What can be seen of the database file and its folder.
struct TFileLook {
  bool FileThere = false, FolderThere = false;
  bool FileWritable = false, FolderWritable = false;
  Int64 Size = -1;
};

// Writable for this user, and by its permissions at all: a file or folder that nobody may write
// counts as read-only also for the administrator, whom the system lets write it all the same.
bool Writable(const std::string& Path, const struct stat& St) {
  return (St.st_mode & 0222) != 0 && ::access(Path.c_str(), W_OK) == 0;
}

TFileLook LookAt(const String& File) {
  TFileLook l;
  const std::string file = StringToUtf8(File);
  struct stat st{};
  if (::stat(file.c_str(), &st) == 0) {
    l.FileThere = true;
    l.FileWritable = Writable(file, st);
    l.Size = static_cast<Int64>(st.st_size);
  }
  std::string folder = StringToUtf8(ExtractFileDir(ExpandFileName(File)));
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    l.FolderThere = true;
    l.FolderWritable = Writable(folder, st);
  }
  return l;
}

// A database of its own file (not one in memory, nor a temporary one without a name).
bool HasFile(const String& File) {
  return !File.empty() && File != u":memory:" && File.compare(0, 5, u"file:") != 0;
}

bool DiskFullAt(const String& File) {
  struct statvfs vfs{};
  const std::string folder = StringToUtf8(ExtractFileDir(ExpandFileName(File)));
  return ::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

// True when the file holds no table at all: it was emptied, or replaced by a new database.
bool HoldsNoTables(const String& File, const TFileLook& Look) {
  if (!Look.FileThere || Look.Size == 0) return true;
  sqlite3* db = nullptr;
  bool none = false;
  if (sqlite3_open_v2(StringToUtf8(File).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      none = sqlite3_column_int64(st, 0) == 0;
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return none;
}

// A failure to open, read or write the file: what its state tells.
TSQLiteErrorKind ByFileState(const String& File, TSQLiteErrorKind Otherwise) {
  const TFileLook l = LookAt(File);
  if (!l.FileThere || !l.FolderThere) return TSQLiteErrorKind::FileGone;
  if (!l.FileWritable) return TSQLiteErrorKind::ReadOnlyFile;
  if (!l.FolderWritable) return TSQLiteErrorKind::ReadOnlyFolder;
  if (DiskFullAt(File)) return TSQLiteErrorKind::DiskFull;
  return Otherwise;
}

}  // namespace

TSQLiteErrorKind ClassifySQLiteError(Integer ErrorCode, const String& Message, const String& DatabaseFile) {
  const bool file = HasFile(DatabaseFile);
  // A folder removed while the file was open makes every statement fail, each with another
  // code (a read-only database, one that cannot be opened): what happened is that it is gone.
  if (file && (ErrorCode & 0xFF) != SQLITE_OK && !LookAt(DatabaseFile).FolderThere) return TSQLiteErrorKind::FileGone;
  switch (ErrorCode & 0xFF) {
    case SQLITE_BUSY: return TSQLiteErrorKind::Busy;
    case SQLITE_LOCKED: return TSQLiteErrorKind::Locked;
    case SQLITE_INTERRUPT: return TSQLiteErrorKind::Interrupted;
    case SQLITE_FULL: return TSQLiteErrorKind::DiskFull;
    case SQLITE_CONSTRAINT:
      // A trigger's RAISE carries the words of whoever wrote the table's rules.
      if (ErrorCode == SQLITE_CONSTRAINT_TRIGGER) return TSQLiteErrorKind::Other;
      return TSQLiteErrorKind::Constraint;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      // A file that went away reads as no database at all.
      if (file && !LookAt(DatabaseFile).FileThere) return TSQLiteErrorKind::FileGone;
      return TSQLiteErrorKind::NotADatabase;
    case SQLITE_READONLY:
      if (ErrorCode == SQLITE_READONLY_DBMOVED) return TSQLiteErrorKind::FileGone;
#ifdef SQLITE_READONLY_DIRECTORY
      if (ErrorCode == SQLITE_READONLY_DIRECTORY) {
        if (file && !LookAt(DatabaseFile).FolderThere) return TSQLiteErrorKind::FileGone;
        return TSQLiteErrorKind::ReadOnlyFolder;
      }
#endif
      return file ? ByFileState(DatabaseFile, TSQLiteErrorKind::ReadOnlyFile) : TSQLiteErrorKind::ReadOnlyFile;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
      return file ? ByFileState(DatabaseFile, TSQLiteErrorKind::Other) : TSQLiteErrorKind::Other;
    case SQLITE_ERROR:
      if (file && Message.compare(0, 13, u"no such table") == 0) {
        const TFileLook l = LookAt(DatabaseFile);
        if (!l.FileThere) return TSQLiteErrorKind::FileGone;
        if (HoldsNoTables(DatabaseFile, l)) return TSQLiteErrorKind::TablesGone;
      }
      return TSQLiteErrorKind::Other;
    default: return TSQLiteErrorKind::Other;
  }
}

TSQLiteErrorKind ESQLiteError::Kind() const {
  if (FKind < 0) FKind = static_cast<int>(ClassifySQLiteError(FErrorCode, RawMessage(), FDatabaseFile));
  return static_cast<TSQLiteErrorKind>(FKind);
}

TSQLiteConstraintKind ESQLiteError::ConstraintKind() const {
  if (Kind() != TSQLiteErrorKind::Constraint) return TSQLiteConstraintKind::None;
  return FErrorCode == SQLITE_CONSTRAINT_NOTNULL ? TSQLiteConstraintKind::NotNull : TSQLiteConstraintKind::Other;
}
