#pragma once
// A ZIP archive writer for files on disk. Every file becomes one entry: stored when it has up to
// 128 bytes, raw deflate (zlib's default level) above; single disk, 32-bit sizes and offsets, no
// extra fields, comments, data descriptors or encryption. An entry named "mimetype" is written
// first (the OpenDocument package rule); the others follow in the order they were added
// (AddDir adds the entries of a folder sorted by name, so the output does not depend on the
// order the file system lists them). Names are written as they stand when they are ASCII and
// as UTF-8 with general-purpose flag bit 11 otherwise. Archives that would need more than 65,535
// entries or an offset or size beyond 4 GiB raise EZipError before anything wrong is written.
#include <map>
#include <memory>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"

FENWIC_EXCEPTION(EZipError, EStreamError);

class TfrxZipLocalFileHeader : public TObject {
  FENWIC_CLASS(TfrxZipLocalFileHeader, TObject)
 public:
  Cardinal LocalFileHeaderSignature() const { return FLocalFileHeaderSignature; }
  Word Version() const { return FVersion; }
  void SetVersion(Word V) { FVersion = V; }
  Word GeneralPurpose() const { return FGeneralPurpose; }
  void SetGeneralPurpose(Word V) { FGeneralPurpose = V; }
  Word CompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(Word V) { FCompressionMethod = V; }
  Cardinal Crc32() const { return FCrc32; }
  void SetCrc32(Cardinal V) { FCrc32 = V; }
  Word LastModFileDate() const { return FLastModFileDate; }
  void SetLastModFileDate(Word V) { FLastModFileDate = V; }
  Word LastModFileTime() const { return FLastModFileTime; }
  void SetLastModFileTime(Word V) { FLastModFileTime = V; }
  Cardinal CompressedSize() const { return FCompressedSize; }
  void SetCompressedSize(Cardinal V) { FCompressedSize = V; }
  Cardinal UnCompressedSize() const { return FUnCompressedSize; }
  void SetUnCompressedSize(Cardinal V) { FUnCompressedSize = V; }
  const std::string& ExtraField() const { return FExtraField; }
  void SetExtraField(const std::string& V);
  // The entry name as written (8-bit); every "\" becomes "/".
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& V);
  Word FileNameLength() const { return FFileNameLength; }
  Word ExtraFieldLength() const { return FExtraFieldLength; }
  // 30 bytes, the name and the extra field.
  void SaveToStream(TStream* Stream) const;

 private:
  Cardinal FLocalFileHeaderSignature = 0x04034B50;
  Word FVersion = 20;
  Word FGeneralPurpose = 0;
  Word FCompressionMethod = 0;
  Cardinal FCrc32 = 0;
  Word FLastModFileDate = 0;
  Word FLastModFileTime = 0;
  Cardinal FCompressedSize = 0;
  Cardinal FUnCompressedSize = 0;
  std::string FExtraField;
  std::string FFileName;
  Word FFileNameLength = 0;
  Word FExtraFieldLength = 0;
};

class TfrxZipLocalFile : public TObject {
  FENWIC_CLASS(TfrxZipLocalFile, TObject)
 public:
  TfrxZipLocalFile();
  ~TfrxZipLocalFile() override;
  TfrxZipLocalFileHeader* LocalFileHeader() const { return FLocalFileHeader.get(); }
  // The entry data as written (stored or deflated); nil once written and released.
  TMemoryStream* FileData() const { return FFileData.get(); }
  void FreeFileData() { FFileData.reset(); }
  Cardinal Offset() const { return FOffset; }
  void SetOffset(Cardinal V) { FOffset = V; }
  // The local header followed by the whole FileData.
  void SaveToStream(TStream* Stream) const;

 private:
  std::unique_ptr<TfrxZipLocalFileHeader> FLocalFileHeader;
  std::unique_ptr<TMemoryStream> FFileData;
  Cardinal FOffset = 0;
};

// A central directory entry.
class TfrxZipFileHeader : public TObject {
  FENWIC_CLASS(TfrxZipFileHeader, TObject)
 public:
  Cardinal CentralFileHeaderSignature() const { return FCentralFileHeaderSignature; }
  Cardinal RelativeOffsetLocalHeader() const { return FRelativeOffsetLocalHeader; }
  void SetRelativeOffsetLocalHeader(Cardinal V) { FRelativeOffsetLocalHeader = V; }
  Cardinal UnCompressedSize() const { return FUnCompressedSize; }
  void SetUnCompressedSize(Cardinal V) { FUnCompressedSize = V; }
  Cardinal CompressedSize() const { return FCompressedSize; }
  void SetCompressedSize(Cardinal V) { FCompressedSize = V; }
  Cardinal Crc32() const { return FCrc32; }
  void SetCrc32(Cardinal V) { FCrc32 = V; }
  Cardinal ExternalFileAttribute() const { return FExternalFileAttribute; }
  void SetExternalFileAttribute(Cardinal V) { FExternalFileAttribute = V; }
  const std::string& ExtraField() const { return FExtraField; }
  void SetExtraField(const std::string& V);
  const std::string& FileComment() const { return FFileComment; }
  void SetFileComment(const std::string& V);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& V);
  Word CompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(Word V) { FCompressionMethod = V; }
  Word DiskNumberStart() const { return FDiskNumberStart; }
  void SetDiskNumberStart(Word V) { FDiskNumberStart = V; }
  Word LastModFileDate() const { return FLastModFileDate; }
  void SetLastModFileDate(Word V) { FLastModFileDate = V; }
  Word LastModFileTime() const { return FLastModFileTime; }
  void SetLastModFileTime(Word V) { FLastModFileTime = V; }
  Word VersionMadeBy() const { return FVersionMadeBy; }
  void SetVersionMadeBy(Word V) { FVersionMadeBy = V; }
  Word GeneralPurpose() const { return FGeneralPurpose; }
  void SetGeneralPurpose(Word V) { FGeneralPurpose = V; }
  Word FileNameLength() const { return FFileNameLength; }
  Word InternalFileAttribute() const { return FInternalFileAttribute; }
  void SetInternalFileAttribute(Word V) { FInternalFileAttribute = V; }
  Word ExtraFieldLength() const { return FExtraFieldLength; }
  Word VersionNeeded() const { return FVersionNeeded; }
  void SetVersionNeeded(Word V) { FVersionNeeded = V; }
  Word FileCommentLength() const { return FFileCommentLength; }
  // 46 bytes, the name, the extra field and the comment.
  void SaveToStream(TStream* Stream) const;

 private:
  Cardinal FCentralFileHeaderSignature = 0x02014B50;
  Cardinal FRelativeOffsetLocalHeader = 0;
  Cardinal FUnCompressedSize = 0;
  Cardinal FCompressedSize = 0;
  Cardinal FCrc32 = 0;
  Cardinal FExternalFileAttribute = 0;
  std::string FExtraField, FFileComment, FFileName;
  Word FCompressionMethod = 0;
  Word FDiskNumberStart = 0;
  Word FLastModFileDate = 0;
  Word FLastModFileTime = 0;
  Word FVersionMadeBy = 20;
  Word FGeneralPurpose = 0;
  Word FFileNameLength = 0;
  Word FInternalFileAttribute = 0;
  Word FExtraFieldLength = 0;
  Word FVersionNeeded = 20;
  Word FFileCommentLength = 0;
};

// The end-of-central-directory record.
class TfrxZipCentralDirectory : public TObject {
  FENWIC_CLASS(TfrxZipCentralDirectory, TObject)
 public:
  Cardinal EndOfChentralDirSignature() const { return FEndOfChentralDirSignature; }
  Word NumberOfTheDisk() const { return FNumberOfTheDisk; }
  void SetNumberOfTheDisk(Word V) { FNumberOfTheDisk = V; }
  Word TotalOfEntriesCentralDirOnDisk() const { return FTotalOfEntriesCentralDirOnDisk; }
  void SetTotalOfEntriesCentralDirOnDisk(Word V) { FTotalOfEntriesCentralDirOnDisk = V; }
  Word NumberOfTheDiskStartCentralDir() const { return FNumberOfTheDiskStartCentralDir; }
  void SetNumberOfTheDiskStartCentralDir(Word V) { FNumberOfTheDiskStartCentralDir = V; }
  Word TotalOfEntriesCentralDir() const { return FTotalOfEntriesCentralDir; }
  void SetTotalOfEntriesCentralDir(Word V) { FTotalOfEntriesCentralDir = V; }
  Cardinal SizeOfCentralDir() const { return FSizeOfCentralDir; }
  void SetSizeOfCentralDir(Cardinal V) { FSizeOfCentralDir = V; }
  Cardinal OffsetStartingDiskDir() const { return FOffsetStartingDiskDir; }
  void SetOffsetStartingDiskDir(Cardinal V) { FOffsetStartingDiskDir = V; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& V);
  Word CommentLength() const { return FCommentLength; }
  // 22 bytes and the comment.
  void SaveToStream(TStream* Stream) const;

 private:
  Cardinal FEndOfChentralDirSignature = 0x06054B50;
  Word FNumberOfTheDisk = 0;
  Word FTotalOfEntriesCentralDirOnDisk = 0;
  Word FNumberOfTheDiskStartCentralDir = 0;
  Word FTotalOfEntriesCentralDir = 0;
  Cardinal FSizeOfCentralDir = 0;
  Cardinal FOffsetStartingDiskDir = 0;
  std::string FComment;
  Word FCommentLength = 0;
};

class TfrxZipArchive : public TObject {
  FENWIC_CLASS(TfrxZipArchive, TObject)
 public:
  TfrxZipArchive();
  ~TfrxZipArchive() override;

  // Empties Errors and the file list and clears RootFolder and Comment.
  void Clear();
  // Appends an existing file (the first one sets RootFolder to its folder, with its trailing
  // delimiter); a missing one puts "File <name> not found!" into Errors.
  void AddFile(const String& FileName);
  // Adds every file of the folder and, recursively, of its sub-folders, sorted by name; hidden
  // entries (names starting with ".") are skipped. Nothing happens for a missing folder.
  // Files given with SetFileData in the folder are listed with its files.
  void AddDir(const String& DirName);
  // Gives the bytes of the file FileName, which need not exist on disk: AddFile and AddDir take
  // it as a file of that path, and SaveToStream writes these bytes, dated when they were given,
  // instead of reading the file. A large part just built in memory is then not written to disk
  // and read back.
  void SetFileData(const String& FileName, std::string Data);
  // Creates (or truncates) the file and writes the archive into it.
  void SaveToFile(const String& FileName);
  // Writes the archive at the stream's position. A file that cannot be read raises its stream
  // error; too many entries or too large an archive raise EZipError.
  void SaveToStream(TStream* Stream);

  const String& RootFolder() const { return FRootFolder; }
  void SetRootFolder(const String& V) { FRootFolder = V; }
  TStringList* Errors() const { return FErrors.get(); }
  const String& Comment() const { return FComment; }
  void SetComment(const String& V) { FComment = V; }
  Integer FileCount() const { return FFileList->Count(); }
  TStrings* FileList() const { return FFileList.get(); }
  // Called with the archive as sender after each entry has been written.
  TNotifyEvent OnProgress;

  // The entry name of a file: RootFolder's first occurrence removed, "\" turned into "/".
  String EntryName(const String& FileName) const;

 private:
  String FRootFolder;
  std::unique_ptr<TStringList> FErrors;
  std::unique_ptr<TStringList> FFileList;
  String FComment;
  struct TFileData {
    std::string Bytes;
    Word Date = 0, Time = 0;
  };
  std::map<String, TFileData> FFileData;
};

// The DOS date and time of a moment given as the parts of a local time; a moment before 1980
// gives 1980-01-01 00:00:00, one after 2107 the last moment DOS dates can hold.
void frxZipDosDateTime(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Minute, Integer Second,
                       Word& Date, Word& Time);
