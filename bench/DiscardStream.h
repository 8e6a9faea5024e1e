#pragma once
// An output stream that keeps nothing but its size, so that what a benchmark measures of an
// export (its time, its heap) is the export's own and not the file's.
#include <algorithm>

#include "platform/rtl/Streams.h"

class TDiscardStream : public TStream {
 public:
  Int64 Read(void*, Int64) override { return 0; }
  Int64 Write(const void*, Int64 Count) override {
    FPos += Count;
    FSize = std::max(FSize, FPos);
    return Count;
  }
  Int64 Seek(Int64 Offset, Word Origin) override {
    FPos = Origin == soFromBeginning ? Offset : Origin == soFromCurrent ? FPos + Offset : FSize + Offset;
    return FPos;
  }

 private:
  Int64 FPos = 0, FSize = 0;
};
