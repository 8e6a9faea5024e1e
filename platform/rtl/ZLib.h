#pragma once
// Deflate and inflate over buffers and streams, in the zlib (RFC 1950), raw deflate (RFC 1951)
// and gzip (RFC 1952) formats. Inflating stops exactly at the end of the compressed data and
// leaves a seekable source positioned right after it, so data that follows a compressed block
// can be read next. Truncated or damaged input raises EZDecompressionError.
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

FENWIC_EXCEPTION(EZLibError, EStreamError);
FENWIC_EXCEPTION(EZCompressionError, EZLibError);
FENWIC_EXCEPTION(EZDecompressionError, EZLibError);

enum TZStreamFormat {
  zfZlib,  // two-byte header, deflate data, Adler-32
  zfRaw,   // deflate data only
  zfGZip,  // gzip member
  zfAuto   // inflate only: zlib or gzip, by the header
};

// Compression levels: 0 (store) to 9 (best); -1 the library's default (6).
constexpr int zcDefault = -1;
constexpr int zcNone = 0;
constexpr int zcFastest = 1;
constexpr int zcMax = 9;

std::string ZCompressBytes(std::string_view Data, int Level = zcDefault, TZStreamFormat Format = zfZlib);
// Inflates one compressed block; bytes after its end are ignored. MaxSize >= 0 limits the
// output (more raises EZDecompressionError).
std::string ZDecompressBytes(std::string_view Data, TZStreamFormat Format = zfZlib, Int64 MaxSize = -1);

// Compresses In from its position to its end and writes the result to Out at its position.
void ZCompressStream(TStream* In, TStream* Out, int Level = zcDefault, TZStreamFormat Format = zfZlib);
// Inflates one compressed block from In's position into Out and returns the number of bytes
// produced; In is left right after the block. With ExpectedSize >= 0 the inflated length
// must be exactly that, else EZDecompressionError is raised.
Int64 ZDecompressStream(TStream* In, TStream* Out, TZStreamFormat Format = zfZlib, Int64 ExpectedSize = -1);

// A write-only stream that compresses what is written to it into Dest. The compressed data
// is completed by Finish (called by the destructor when not called before).
class TCompressionStream : public TStream {
  FENWIC_CLASS(TCompressionStream, TStream)
 public:
  TCompressionStream(TStream* Dest, int Level = zcDefault, TZStreamFormat Format = zfZlib);
  ~TCompressionStream() override;
  Int64 Read(void* Buffer, Int64 Count) override;  // raises EZCompressionError
  Int64 Write(const void* Buffer, Int64 Count) override;
  // Only Seek(0, soFromCurrent) is allowed: it returns the number of bytes written so far.
  Int64 Seek(Int64 Offset, Word Origin) override;
  void Finish();
  // Bytes written to Dest so far.
  Int64 CompressedSize() const;

 private:
  struct TState;
  TState* FState;
  TStream* FDest;
};

// A read-only stream that inflates from Source. When the compressed block ends, Read returns
// 0 and Source is positioned right after the block (if Source can seek).
class TDecompressionStream : public TStream {
  FENWIC_CLASS(TDecompressionStream, TStream)
 public:
  explicit TDecompressionStream(TStream* Source, TZStreamFormat Format = zfZlib);
  ~TDecompressionStream() override;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;  // raises EZDecompressionError
  // Forward seeks (from the current position or the beginning) read and drop data; seeking to
  // 0 from the beginning restarts at the block's start; soFromEnd raises.
  Int64 Seek(Int64 Offset, Word Origin) override;
  Int64 Size() override;  // raises EZDecompressionError: the size is unknown
  // True once the end of the compressed block was reached.
  bool Finished() const;

 private:
  void Restart();
  struct TState;
  TState* FState;
  TStream* FSource;
  TZStreamFormat FFormat;
};
