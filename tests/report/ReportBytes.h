#pragma once
// Shared by the report tests: a report saved to the bytes of its template and loaded back.
#include <string>

#include "platform/rtl/Streams.h"
#include "report/model/frxClass.h"

namespace reporttest {

inline std::string Save(TfrxReport& r) {
  TMemoryStream s;
  r.SaveToStream(&s);
  return s.Bytes();
}

inline void Load(TfrxReport& r, const std::string& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  s.SetPosition(0);
  r.LoadFromStream(&s);
}

}  // namespace reporttest
