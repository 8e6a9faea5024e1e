#pragma once
// File names, folders and files. PathDelim is '/'; the name-splitting helpers also treat '\'
// as a separator, because stored files may hold names written with it.
#include <vector>

#include "platform/rtl/Types.h"

constexpr Char PathDelim = u'/';
constexpr Char DriveDelim = u':';
constexpr Char PathSep = u':';

// --- names ---
// The folder part with its trailing delimiter ("/a/b/c.txt" -> "/a/b/").
String ExtractFilePath(const String& FileName);
// The folder part without its trailing delimiter (except for the root).
String ExtractFileDir(const String& FileName);
// The name after the last delimiter.
String ExtractFileName(const String& FileName);
// The extension with its dot (".txt"), "" when the name has none.
String ExtractFileExt(const String& FileName);
// "C:" of "C:\x" or "\\server\share" of a UNC name; "" for Linux paths.
String ExtractFileDrive(const String& FileName);
// Replaces (or adds, or with "" removes) the extension.
String ChangeFileExt(const String& FileName, const String& Extension);
String ChangeFilePath(const String& FileName, const String& Path);
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
bool IsPathDelimiter(const String& S, Integer Index);  // 1-based, '/' or '\'
// Absolute, normalised name ("." and ".." resolved) relative to the current folder.
String ExpandFileName(const String& FileName);
// DestName relative to the folder BaseName (BaseName is a file name: its folder part counts).
String ExtractRelativePath(const String& BaseName, const String& DestName);
// Converts '\' separators to '/'.
String ToUnixPath(const String& FileName);

// --- files and folders ---
bool FileExists(const String& FileName);
bool DirectoryExists(const String& Directory);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const String& Dir);
bool CreateDir(const String& Dir);
bool RemoveDir(const String& Dir);
bool DeleteFile(const String& FileName);
bool RenameFile(const String& OldName, const String& NewName);
bool CopyFile(const String& Source, const String& Dest, bool FailIfExists);
// Size in bytes, -1 when the file does not exist.
Int64 FileSizeByName(const String& FileName);
// Modification time as a TDateTime in local time; -1 when the file does not exist.
TDateTime FileAgeDateTime(const String& FileName);
bool FileAge(const String& FileName, TDateTime& FileDateTime);
// Reads and writes whole files as raw bytes. Read raises EFOpenError when the file cannot be
// opened; write raises EFCreateError.
std::string ReadFileBytes(const String& FileName);
void WriteFileBytes(const String& FileName, const std::string& Bytes);

// --- enumeration ---
// '*' matches any run of characters, '?' one character; case is ignored; a mask "*.*"
// matches every name (also names without a dot).
bool MatchesMask(const String& FileName, const String& Mask);

constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;
constexpr Integer faSysFile = 0x04;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faNormal = 0x80;
constexpr Integer faSymLink = 0x400;
constexpr Integer faAnyFile = 0x1FF;

struct TSearchRec {
  String Name;         // the name without the folder
  Int64 Size = 0;
  Integer Attr = 0;    // fa... flags
  TDateTime TimeStamp = 0;
  // Internal state of the search.
  std::vector<String> FEntries;
  std::size_t FNext = 0;
  String FPath;
  String FMask;
  Integer FAttr = 0;
};
// Path is a folder plus a mask ("/dir/*.txt"). Returns 0 when a first match was found,
// otherwise a non-zero error code. Directories are returned only when Attr includes
// faDirectory; "." and ".." are never returned.
Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

// Names (without the folder) of the files in Dir matching Mask, sorted by name; hidden names
// (starting with '.') are left out.
std::vector<String> ListFiles(const String& Dir, const String& Mask = u"*", bool IncludeDirs = false);

// --- special folders and names ---
// The temporary folder with a trailing delimiter ($TMPDIR or /tmp).
String GetTempPath();
// Creates a new empty file in Dir (the temporary folder when empty) whose name starts with
// Prefix, and returns its full name. Names are unique because the file is created.
String GetTempFileName(const String& Dir = String(), const String& Prefix = u"tmp",
                       const String& Extension = u".tmp");
String GetCurrentDir();
bool SetCurrentDir(const String& Dir);
// The user's home folder.
String GetHomePath();
// The user's configuration folder ($XDG_CONFIG_HOME or ~/.config) with a trailing delimiter.
String GetConfigPath();

// --- program name and arguments ---
// Records the program's arguments; call from main. Before that, ParamStr(0) is still the
// executable's path (read from the system) and ParamCount is 0.
void SetCommandLine(int argc, char** argv);
Integer ParamCount();
// 0 is the executable's full name; 1..ParamCount the arguments; others "".
String ParamStr(Integer Index);
// The executable's folder with a trailing delimiter.
String GetExePath();
