#pragma once
// CRC-32 as in ISO 3309 / zlib / ZIP: reflected polynomial 0xEDB88320, initial value all ones,
// final inversion.
#include <cstddef>

#include "platform/rtl/Types.h"

class TStream;

// Continues a CRC: pass 0 to start, then the previous result for each further piece
// (CRC32Update(CRC32Update(0, a), b) equals the CRC of a followed by b).
Cardinal CRC32Update(Cardinal Crc, const void* Buffer, std::size_t Count);
inline Cardinal CRC32(const void* Buffer, std::size_t Count) { return CRC32Update(0, Buffer, Count); }
inline Cardinal CRC32(std::string_view Bytes) { return CRC32Update(0, Bytes.data(), Bytes.size()); }
// CRC of all bytes of the stream from position 0; the stream's position is restored.
Cardinal CRC32Stream(TStream* Stream);
