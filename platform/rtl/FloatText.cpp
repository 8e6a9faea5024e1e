/*
 * Reads a whole text as one finite floating-point number, independent of locale; both overloads
 * share one template.
 */
#include "platform/rtl/FloatText.h"

#include <charconv>
#include <cmath>

namespace {
template <class T>
bool ReadPoint(std::string_view Text, T& Value) {
  const char* p = Text.data();
  const char* end = p + Text.size();
  // from_chars takes a "-" but no "+"; neither takes blanks, which the callers have removed.
  if (p < end && *p == '+') {
    ++p;
    // Without this test "+-5" would pass, since from_chars takes the "-" itself.
    if (p < end && (*p == '-' || *p == '+')) return false;
  }
  if (p == end) return false;
  T v{};
  const auto r = std::from_chars(p, end, v, std::chars_format::general);
  // from_chars also accepts "inf" and "nan"; Value stays untouched on failure.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  Value = v;
  return true;
}
}  // namespace

bool ReadPointNumber(std::string_view Text, long double& Value) { return ReadPoint(Text, Value); }
bool ReadPointNumber(std::string_view Text, double& Value) { return ReadPoint(Text, Value); }
