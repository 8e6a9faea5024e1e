#pragma once
// Gzip members (the packed pictures among the report library's resources) and zlib
// compression of whole streams (used by the exports).
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/ZLib.h"

// Writes the uncompressed content of the gzip member that starts at Source's position to Dest
// and returns the member's stored file name (empty when it has none). The content is checked
// either against the zlib checksum the resources keep in the header's modification-time field
// or against the member's own CRC-32 trailer. A stream that is not a gzip member, or whose data
// is damaged, raises EZDecompressionError.
String UnpackGzipStream(TStream* Source, TStream* Dest);

// Compresses the whole of Source, from its start, into Dest at its position as a zlib stream.
// Level is a compression level index: 0 none, 1 fastest, 2 the library's default, 3 best; any
// other index raises EZCompressionError.
void DeflateToStream(TStream* Source, TStream* Dest, Integer Level = 2);
