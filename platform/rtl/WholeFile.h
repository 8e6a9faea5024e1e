#pragma once
// Writing a file whole or not at all. A file is written under a temporary name in its own
// folder; every write and the close are checked, and only a complete file is renamed over the
// final name. When anything fails the temporary file goes again and an old file of that name
// stays as it was. The error raised names the file and says the cause in words ("the disk is
// full", "you may not write in this folder", "the folder does not exist").
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Streams.h"

// The cause of a failed file operation in words, from the system's error number.
String FileErrorCause(int ErrorNumber);

// A file that could not be written. The message is "Cannot write "FILE": CAUSE."; FileName is
// the file as it would have been written, ErrorNumber the system's error number (0 when the
// cause was not the system's).
class EFileWriteError : public EWriteError {
 public:
  EFileWriteError(const String& AFileName, int AErrorNumber, const String& Cause);
  EFileWriteError(const String& AFileName, int AErrorNumber);
  String ClassName() const override { return u"EFileWriteError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EFileWriteError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  const String& FileName() const { return FFileName; }
  int ErrorNumber() const { return FErrorNumber; }

 private:
  String FFileName;
  int FErrorNumber;
};

// How a whole file is written: Durable files reach the disk (fdatasync) before they replace
// the old one, for the files a user keeps (settings, templates); exports are left to the
// system's own write-back.
enum class TWholeFileMode { Normal, Durable };

// A stream that writes a file whole: the constructor creates the temporary file beside
// FileName, the writes go there (buffered), and Commit renames the complete file into place.
// Without Commit (an exception on the way) the destructor removes the temporary file. A
// FileName that is a symbolic link writes the file it points to; one that is a device or a
// pipe is written directly. An existing file that is
// read-only (no write permission, for anyone) is refused, as is a folder of that name. Every
// failure raises EFileWriteError.
class TWholeFileStream : public TStream {
  FENWIC_CLASS(TWholeFileStream, TStream)
 public:
  explicit TWholeFileStream(const String& AFileName, TWholeFileMode Mode = TWholeFileMode::Normal);
  ~TWholeFileStream() override;
  TWholeFileStream(const TWholeFileStream&) = delete;
  TWholeFileStream& operator=(const TWholeFileStream&) = delete;

  Int64 Read(void* Buffer, Int64 Count) override;
  // Writes all Count bytes or raises EFileWriteError (never a short count).
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, Word Origin) override;
  void SetSize(Int64 NewSize) override;

  // Flushes, closes and renames the file into place.
  void Commit();
  // Flushes and closes the file but leaves it under its temporary name, which it returns; the
  // caller then owns that file (TWholeFileSet renames it later).
  String CloseToTemporary();

  // The final name (a link already followed; messages name the file as it was given) and the
  // temporary one.
  const String& FileName() const { return FFileName; }
  const String& TemporaryName() const { return FTempName; }
  // A device or a pipe, written as it is (Commit only closes it).
  bool Direct() const { return FDirect; }

 private:
  void Flush();
  void CloseFile();
  [[noreturn]] void Fail(int ErrorNumber);
  String FFileName, FShownName, FTempName;
  TWholeFileMode FMode;
  int FHandle = -1;
  bool FOwnsTemp = false;
  bool FDirect = false;  // a device or a pipe, written without a temporary file
  std::vector<char> FBuffer;
};

// Writes FileName whole through Write, which writes the contents into the stream it is given.
// An exception of Write leaves no file behind and is raised as it is.
void WriteWholeFile(const String& FileName, const std::function<void(TStream*)>& Write,
                    TWholeFileMode Mode = TWholeFileMode::Normal);
void WriteWholeFileBytes(const String& FileName, std::string_view Bytes, TWholeFileMode Mode = TWholeFileMode::Normal);

// Several files written as one output (a page with its side folder of pictures): each file is
// written whole to its temporary name, and Commit renames them all into place. Abandon (and the
// destructor, before Commit) removes the temporary files and every folder the set made, with
// what was put in it; a folder that was there before is left.
class TWholeFileSet {
 public:
  TWholeFileSet() = default;
  ~TWholeFileSet() { Abandon(); }
  TWholeFileSet(const TWholeFileSet&) = delete;
  TWholeFileSet& operator=(const TWholeFileSet&) = delete;

  // Writes one file of the set; a second file of the same name replaces the first.
  void Write(const String& FileName, const std::function<void(TStream*)>& Write);
  void WriteBytes(const String& FileName, std::string_view Bytes);
  // Makes the folder unless it is there (its parent must be); raises EFileWriteError.
  void MakeFolder(const String& Dir);
  // Renames every file into place in the order written. When a rename fails, the files of the
  // set already renamed are removed again and the error is raised.
  void Commit();
  void Abandon();
  bool Empty() const { return FFiles.empty(); }

 private:
  struct TEntry {
    String Target, Temp, Shown;
  };
  std::vector<TEntry> FFiles;
  std::vector<String> FMadeFolders;
};

// Test seam: makes the file writing of the process fail at Stage with the system error
// ErrorNumber, as a full disk or a folder without write permission would, until it is switched
// off again with ErrorNumber 0; with a Folder, only the files and folders written inside it.
// The stages: creating the temporary file (or a folder), writing, closing, renaming into place.
enum class TFileWriteStage { Create, Write, Close, Rename };
void SetFileWriteFault(TFileWriteStage Stage, int ErrorNumber, const String& Folder = String());
