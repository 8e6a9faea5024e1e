#pragma once
// Byte streams: the abstract TStream with 64-bit positions, file streams, memory streams
// and streams over strings and byte arrays.
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// Origins of TStream::Seek (the two naming schemes have the same values).
enum TSeekOrigin : Word { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;

// Open modes of TFileStream: an access value plus a sharing value, or fmCreate.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

// Text encodings for loading and saving string lists.
enum class TTextEncoding {
  Default,   // on load: detect by BOM, else UTF-8 when valid, else the system ANSI code page;
             // on save: UTF-8 without BOM
  Ansi,      // the system ANSI code page, no BOM
  UTF8,      // UTF-8 with BOM on save
  UTF8NoBOM, // UTF-8 without BOM
  Unicode,   // UTF-16 LE with BOM
  BigEndianUnicode  // UTF-16 BE with BOM
};

// Decodes text bytes: a BOM (UTF-8, UTF-16 LE/BE) decides and is dropped; without one,
// Default takes UTF-8 when the bytes are valid UTF-8 and the system ANSI code page otherwise.
String DecodeText(std::string_view Bytes, TTextEncoding Encoding = TTextEncoding::Default);
// Encodes text with the encoding's BOM, if it has one.
std::string EncodeText(StringView Text, TTextEncoding Encoding = TTextEncoding::Default);
// Byte length of the BOM at the start of Bytes (0 when none) and the encoding it names.
std::size_t DetectBOM(std::string_view Bytes, TTextEncoding& Encoding);

class TStream : public TObject {
  FENWIC_CLASS(TStream, TObject)
 public:
  TStream() = default;
  ~TStream() override = default;

  // Reads up to Count bytes; returns the number read (0 at the end).
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  // Writes up to Count bytes; returns the number written.
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  // Moves the position by Offset from Origin (soFromBeginning, soFromCurrent, soFromEnd);
  // returns the new position.
  virtual Int64 Seek(Int64 Offset, Word Origin) = 0;

  // Read exactly Count bytes or raise EReadError "Stream read error".
  void ReadBuffer(void* Buffer, Int64 Count);
  // Write exactly Count bytes or raise EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source's position; Count <= 0 copies all of Source from its
  // beginning. Returns the number of bytes copied.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  Int64 Position() { return Seek(0, soFromCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soFromBeginning); }
  virtual Int64 Size();
  // Streams that cannot change their size raise EStreamError.
  virtual void SetSize(Int64 NewSize);

  // Convenience: read a trivially copyable value (raises EReadError when short).
  template <class T>
  T ReadValue() {
    T v{};
    ReadBuffer(&v, sizeof(T));
    return v;
  }
  template <class T>
  void WriteValue(const T& v) { WriteBuffer(&v, sizeof(T)); }
  // Raw bytes written as is.
  void WriteBytes(const std::string& Bytes) { WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size())); }
  // Everything from the position to the end, as raw bytes.
  std::string ReadAllBytes();
};

// A stream over an open file descriptor (not closed by this class).
class THandleStream : public TStream {
  FENWIC_CLASS(THandleStream, TStream)
 public:
  explicit THandleStream(int AHandle) : FHandle(AHandle) {}
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, Word Origin) override;
  void SetSize(Int64 NewSize) override;
  int Handle() const { return FHandle; }

 protected:
  int FHandle;
};

// A stream over a named file. Mode is fmCreate (create or truncate; with an access value it is
// still created) or an access value plus a sharing value. Errors: EFCreateError
// "Cannot create file \"%s\". %s" and EFOpenError "Cannot open file \"%s\". %s".
// Sharing: fmShareExclusive and fmShareDenyWrite/DenyRead take an advisory lock on the file,
// so two streams of this program that exclude each other fail to open as they would elsewhere.
class TFileStream : public THandleStream {
  FENWIC_CLASS(TFileStream, THandleStream)
 public:
  TFileStream(const String& AFileName, Word Mode);
  ~TFileStream() override;
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
  int FLockHandle = -1;  // a readable descriptor for the sharing locks of a write-only stream
};

// A stream over a block of memory it does not own (see TMemoryStream for one that does).
class TCustomMemoryStream : public TStream {
  FENWIC_CLASS(TCustomMemoryStream, TStream)
 public:
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;  // raises: fixed block
  Int64 Seek(Int64 Offset, Word Origin) override;
  Int64 Size() override { return FSize; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const String& FileName);
  void* Memory() const { return FMemory; }

 protected:
  void SetPointer(void* Ptr, Int64 ASize) {
    FMemory = Ptr;
    FSize = ASize;
  }
  void* FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

// A growing stream in memory.
class TMemoryStream : public TCustomMemoryStream {
  FENWIC_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override = default;
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Clear();
  // Replace the contents with all of Stream (from its beginning) or the file; position 0.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  Int64 Capacity() const { return static_cast<Int64>(FData.capacity()); }
  void SetCapacity(Int64 NewCapacity);
  // The contents as raw bytes.
  std::string Bytes() const { return std::string(FData.begin(), FData.end()); }

 private:
  void Sync() { SetPointer(FData.data(), static_cast<Int64>(FData.size())); }
  std::vector<char> FData;
};

// A memory stream over a byte array.
class TBytesStream : public TMemoryStream {
  FENWIC_CLASS(TBytesStream, TMemoryStream)
 public:
  TBytesStream() = default;
  explicit TBytesStream(const TBytes& ABytes);
  // The contents (a copy).
  TBytes Bytes() const;
};

// A memory stream over the bytes of a string. A String is kept as UTF-8; DataString decodes the
// contents as UTF-8 again. The AnsiString form keeps the bytes as they are.
class TStringStream : public TMemoryStream {
  FENWIC_CLASS(TStringStream, TMemoryStream)
 public:
  TStringStream() = default;
  explicit TStringStream(const String& AString);
  explicit TStringStream(const AnsiString& ABytes);
  explicit TStringStream(const char* AUtf8) : TStringStream(AnsiString(AUtf8)) {}
  String DataString() const;
  AnsiString DataBytes() const { return Bytes(); }
  // Reads Count bytes (or the rest) from the position as UTF-8 text.
  String ReadString(Int64 Count);
  // Writes the text as UTF-8 at the position.
  void WriteString(const String& AString);
};
