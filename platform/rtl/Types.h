#pragma once
// Basic types of the run-time library: the UTF-16 String, fixed-width integers under the
// names the application code uses, and points, rectangles and sizes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using String = std::u16string;
using StringView = std::u16string_view;
using Char = char16_t;
using WideChar = char16_t;
using AnsiChar = char;
// An 8-bit string in some code page (or raw bytes); conversions live in CodePages.h.
using AnsiString = std::string;
using RawByteString = std::string;

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongInt = std::int32_t;
using LongWord = std::uint32_t;
using ShortInt = std::int8_t;
using SmallInt = std::int16_t;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Extended = long double;
using Single = float;
using Double = double;
using Currency = double;
using TDateTime = double;  // days since 1899-12-30, time as the fraction
using TBytes = std::vector<Byte>;

// UTF-8 <-> UTF-16. Malformed UTF-8 sequences become U+FFFD; lone surrogates in UTF-16
// are written as U+FFFD.
String Utf8ToString(std::string_view s);
std::string StringToUtf8(StringView s);
// Short form for literals and std::string in code that builds messages.
inline String S(std::string_view s) { return Utf8ToString(s); }

struct TPoint {
  Integer X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  Integer cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom edges are excluded, as the drawing code expects.
struct TRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(Integer x, Integer y) { return {x, y}; }
inline TRect Rect(Integer l, Integer t, Integer r, Integer b) { return {l, t, r, b}; }
inline TRect Bounds(Integer l, Integer t, Integer w, Integer h) { return {l, t, l + w, t + h}; }
