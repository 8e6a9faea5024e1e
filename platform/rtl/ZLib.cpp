/*
 * Wraps zlib's deflate and inflate as two stream classes, plus helpers that convert whole buffers
 * or streams through them. Compressing passes caller bytes through a 64 KB output buffer to the
 * destination, and Finish must run to flush the tail and trailer. Decompressing pulls 64 KB blocks
 * from the source and inflates straight into the caller's buffer until zlib reports the end of the
 * block. Neither class owns the stream it is given, so that stream must outlive it. Failures from
 * zlib surface as the EZLibError family of exceptions.
 */
#include "platform/rtl/ZLib.h"

#include <zlib.h>

#include <cstring>
#include <vector>

FENWIC_IMPLEMENT_CLASS(TCompressionStream, TStream)
FENWIC_IMPLEMENT_CLASS(TDecompressionStream, TStream)

namespace {
// Also the size of the stack buffers in the functions at the end, so raising it costs stack there.
constexpr std::size_t kChunk = 64 * 1024;

// zlib selects the format through the window size: with MAX_WBITS at 15, raw is -15, gzip 31 and
// header detection 47. Detection exists only for inflating, so zfAuto falls back to the plain zlib
// value when deflating.
int WindowBits(TZStreamFormat f, bool inflating) {
  switch (f) {
    case zfRaw: return -MAX_WBITS;
    case zfGZip: return MAX_WBITS + 16;
    case zfAuto: return inflating ? MAX_WBITS + 32 : MAX_WBITS;
    case zfZlib: break;
  }
  return MAX_WBITS;
}

// zlib leaves msg null for some errors; the generic text for the code is used then.
String ZMessage(const z_stream& z, int code) {
  if (z.msg) return Utf8ToString(z.msg);
  return Utf8ToString(zError(code));
}

[[noreturn]] void RaiseCorrupt(const z_stream& z, int code) {
  throw EZDecompressionError(u"Compressed data is corrupt (" + ZMessage(z, code) + u")");
}
[[noreturn]] void RaiseTruncated() {
  throw EZDecompressionError(u"Compressed data is truncated");
}
}  // namespace

// =============================================================================================
// Compression
// =============================================================================================

struct TCompressionStream::TState {
  z_stream z{};
  // Set when Finish starts, not when it succeeds, so a failed Finish is not tried again.
  bool finished = false;
  Int64 written = 0;
  // Uncompressed bytes accepted by completed Write calls; this is the stream's position.
  Int64 consumed = 0;
  std::vector<unsigned char> out = std::vector<unsigned char>(kChunk);
};

TCompressionStream::TCompressionStream(TStream* Dest, int Level, TZStreamFormat Format)
    : FState(new TState), FDest(Dest) {
  if (Format == zfAuto) Format = zfZlib;
  // A level outside -1..9 is replaced by the default instead of raising: 12 becomes -1.
  if (Level < -1 || Level > 9) Level = Z_DEFAULT_COMPRESSION;
  if (deflateInit2(&FState->z, Level, Z_DEFLATED, WindowBits(Format, false), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    // The destructor does not run when a constructor throws, so the state is freed here.
    delete FState;
    throw EZCompressionError(u"Cannot start compression");
  }
}

// Finish can still write to the destination here, so the destination must be alive. Errors are
// swallowed because a destructor must not throw; call Finish explicitly to learn about them.
TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // The destination failed; nothing more can be done here.
  }
  deflateEnd(&FState->z);
  delete FState;
}

Int64 TCompressionStream::Read(void*, Int64) { throw EZCompressionError(u"Invalid stream operation"); }

// Returns with the input consumed, but zlib may hold back output until a later Write or Finish, so
// CompressedSize can lag behind.
Int64 TCompressionStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  if (FState->finished) throw EZCompressionError(u"Compression already finished");
  z_stream& z = FState->z;
  const auto* p = static_cast<const unsigned char*>(Buffer);
  Int64 left = Count;
  while (left > 0) {
    // avail_in is a 32-bit count, so larger input goes in pieces of at most 1 GB: 2.5 GB takes
    // three rounds.
    uInt piece = static_cast<uInt>(std::min<Int64>(left, 1 << 30));
    z.next_in = const_cast<unsigned char*>(p);
    z.avail_in = piece;
    while (z.avail_in > 0) {
      z.next_out = FState->out.data();
      z.avail_out = static_cast<uInt>(FState->out.size());
      int rc = deflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only means that no progress was possible with the present buffers; it is not
      // fatal.
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw EZCompressionError(u"Compression failed (" + ZMessage(z, rc) + u")");
      Int64 n = static_cast<Int64>(FState->out.size() - z.avail_out);
      if (n) FDest->WriteBuffer(FState->out.data(), n);
      FState->written += n;
    }
    p += piece;
    left -= piece;
  }
  FState->consumed += Count;
  return Count;
}

Int64 TCompressionStream::Seek(Int64 Offset, Word Origin) {
  if (Offset == 0 && Origin == soFromCurrent) return FState->consumed;
  throw EZCompressionError(u"Invalid stream operation");
}

void TCompressionStream::Finish() {
  if (FState->finished) return;
  // Marked before any output, so that if the destination throws, the destructor's call returns at
  // once.
  FState->finished = true;
  z_stream& z = FState->z;
  // A Write that threw may have left these pointing into the caller's buffer, which must not be
  // read any more.
  z.next_in = nullptr;
  z.avail_in = 0;
  // One pass may not hold the remaining output, so Z_FINISH is repeated with an emptied buffer
  // until Z_STREAM_END.
  for (;;) {
    z.next_out = FState->out.data();
    z.avail_out = static_cast<uInt>(FState->out.size());
    int rc = deflate(&z, Z_FINISH);
    Int64 n = static_cast<Int64>(FState->out.size() - z.avail_out);
    if (n) FDest->WriteBuffer(FState->out.data(), n);
    FState->written += n;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw EZCompressionError(u"Compression failed (" + ZMessage(z, rc) + u")");
  }
}

Int64 TCompressionStream::CompressedSize() const { return FState->written; }

// =============================================================================================
// Decompression
// =============================================================================================

struct TDecompressionStream::TState {
  z_stream z{};
  bool ended = false;
  // Once the source returns nothing it is not asked again until Restart.
  bool sourceEnd = false;
  bool initialised = false;
  Int64 produced = 0;
  Int64 start = 0;  // position of the block in the source
  std::vector<unsigned char> in = std::vector<unsigned char>(kChunk);
};

TDecompressionStream::TDecompressionStream(TStream* Source, TZStreamFormat Format)
    : FState(new TState), FSource(Source), FFormat(Format) {
  if (!Source) {
    delete FState;
    throw EZDecompressionError(u"No source stream");
  }
  // The block begins wherever the source stands now, not at 0; Restart returns to this position.
  FState->start = Source->Position();
  if (inflateInit2(&FState->z, WindowBits(Format, true)) != Z_OK) {
    delete FState;
    throw EZDecompressionError(u"Cannot start decompression");
  }
  FState->initialised = true;
}

TDecompressionStream::~TDecompressionStream() {
  if (FState->initialised) inflateEnd(&FState->z);
  delete FState;
}

void TDecompressionStream::Restart() {
  inflateReset(&FState->z);
  // Buffered input belongs to the old source position and must be dropped before inflating again
  // from the start.
  FState->z.avail_in = 0;
  FState->z.next_in = nullptr;
  FState->ended = false;
  FState->sourceEnd = false;
  FState->produced = 0;
  FSource->SetPosition(FState->start);
}

// Fills Buffer completely unless the block ends first, so a short count means the end was reached.
// A count that is exactly met can leave the trailer unread, with Finished still false until the
// next Read.
Int64 TDecompressionStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FState->ended) return 0;
  z_stream& z = FState->z;
  auto* out = static_cast<unsigned char*>(Buffer);
  Int64 done = 0;
  while (done < Count && !FState->ended) {
    if (z.avail_in == 0 && !FState->sourceEnd) {
      Int64 n = FSource->Read(FState->in.data(), static_cast<Int64>(FState->in.size()));
      if (n <= 0) {
        FState->sourceEnd = true;
      } else {
        z.next_in = FState->in.data();
        z.avail_in = static_cast<uInt>(n);
      }
    }
    uInt want = static_cast<uInt>(std::min<Int64>(Count - done, 1 << 30));
    z.next_out = out + done;
    z.avail_out = want;
    // Called even when the source is exhausted, since zlib may still hold output that did not fit
    // earlier.
    int rc = inflate(&z, Z_NO_FLUSH);
    Int64 got = static_cast<Int64>(want - z.avail_out);
    done += got;
    FState->produced += got;
    if (rc == Z_STREAM_END) {
      FState->ended = true;
      // Give back what was read past the end of the block.
      if (z.avail_in > 0) FSource->Seek(-static_cast<Int64>(z.avail_in), soFromCurrent);
      z.avail_in = 0;
      break;
    }
    // No preset dictionary can be supplied, so a block that asks for one is reported as a data
    // error.
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
      RaiseCorrupt(z, rc == Z_NEED_DICT ? Z_DATA_ERROR : rc);
    // Only a round with no output, no input and no more source proves truncation; Z_BUF_ERROR
    // alone does not.
    if (got == 0 && z.avail_in == 0 && FState->sourceEnd) RaiseTruncated();
  }
  return done;
}

Int64 TDecompressionStream::Write(const void*, Int64) {
  throw EZDecompressionError(u"Invalid stream operation");
}

Int64 TDecompressionStream::Seek(Int64 Offset, Word Origin) {
  Int64 target;
  if (Origin == soFromBeginning) target = Offset;
  else if (Origin == soFromCurrent) target = FState->produced + Offset;
  else throw EZDecompressionError(u"Invalid stream operation");
  // Going back means inflating again from the start: at 100, Seek(-30, soFromCurrent) restarts and
  // drops 70 bytes. A target past the end stops there, and the position actually reached is
  // returned.
  if (target < FState->produced) {
    if (target < 0) throw EZDecompressionError(u"Invalid stream operation");
    Restart();
  }
  char buf[8192];
  while (FState->produced < target) {
    Int64 n = Read(buf, std::min<Int64>(sizeof buf, target - FState->produced));
    if (n <= 0) break;
  }
  return FState->produced;
}

Int64 TDecompressionStream::Size() { throw EZDecompressionError(u"Invalid stream operation"); }

bool TDecompressionStream::Finished() const { return FState->ended; }

// =============================================================================================
// Functions
// =============================================================================================

std::string ZCompressBytes(std::string_view Data, int Level, TZStreamFormat Format) {
  TMemoryStream out;
  {
    TCompressionStream c(&out, Level, Format);
    c.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    // Called explicitly so that a failure raises; the destructor would hide it.
    c.Finish();
  }
  return out.Bytes();
}

std::string ZDecompressBytes(std::string_view Data, TZStreamFormat Format, Int64 MaxSize) {
  TMemoryStream in;
  in.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  // Writing left the position at the end, and the decompressor takes its start from the current
  // position.
  in.SetPosition(0);
  TDecompressionStream d(&in, Format);
  std::string out;
  char buf[kChunk];
  for (;;) {
    Int64 n = d.Read(buf, sizeof buf);
    if (n <= 0) break;
    // Checked before appending: with a limit of 100, 90 bytes held and 20 more read, it raises and
    // out stays at 90. Exactly 100 passes.
    if (MaxSize >= 0 && static_cast<Int64>(out.size()) + n > MaxSize)
      throw EZDecompressionError(u"Inflated data is longer than expected");
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (!d.Finished()) RaiseTruncated();
  return out;
}

void ZCompressStream(TStream* In, TStream* Out, int Level, TZStreamFormat Format) {
  TCompressionStream c(Out, Level, Format);
  char buf[kChunk];
  for (;;) {
    Int64 n = In->Read(buf, sizeof buf);
    if (n <= 0) break;
    c.WriteBuffer(buf, n);
  }
  c.Finish();
}

Int64 ZDecompressStream(TStream* In, TStream* Out, TZStreamFormat Format, Int64 ExpectedSize) {
  TDecompressionStream d(In, Format);
  char buf[kChunk];
  Int64 total = 0;
  for (;;) {
    Int64 want = sizeof buf;
    // Never produce more than one byte past the expected size: enough to notice the excess
    // without inflating a huge block into memory.
    if (ExpectedSize >= 0) want = std::min<Int64>(want, ExpectedSize - total + 1);
    Int64 n = d.Read(buf, want);
    if (n <= 0) break;
    total += n;
    if (ExpectedSize >= 0 && total > ExpectedSize)
      throw EZDecompressionError(u"Inflated data is longer than expected");
    // Written after the check, so an excess piece never reaches Out, though earlier pieces already
    // have.
    Out->WriteBuffer(buf, n);
  }
  if (!d.Finished()) RaiseTruncated();
  if (ExpectedSize >= 0 && total != ExpectedSize)
    throw EZDecompressionError(u"Inflated data is shorter than expected");
  return total;
}
