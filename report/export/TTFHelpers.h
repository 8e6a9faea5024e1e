#pragma once
// Byte-order helpers shared by the TrueType classes, the bounded view of a font file they
// read from, and the log that takes the subsetter's warnings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// The font file (or collection file) the table offsets count from. Every read is checked
// against Size; a read outside raises "TrueType font format error" naming what was read.
struct TTF_File {
  Byte* data = nullptr;
  std::size_t size = 0;

  // Raises unless [offset, offset + length) lies inside the file.
  void Need(std::uint64_t offset, std::uint64_t length, const char* what) const;
  std::uint16_t U16(std::uint64_t offset) const;
  std::int16_t I16(std::uint64_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::uint64_t offset) const;
};

class TTF_Helpers {
 public:
  virtual ~TTF_Helpers() = default;

  static const Byte* Increment(const Byte* ptr, std::size_t cbSize) { return ptr + cbSize; }
  static Byte* Increment(Byte* ptr, std::size_t cbSize) { return ptr + cbSize; }
  static std::int16_t SwapInt16(std::int16_t v) {
    return static_cast<std::int16_t>(SwapUInt16(static_cast<std::uint16_t>(v)));
  }
  static std::uint16_t SwapUInt16(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
  }
  static std::int32_t SwapInt32(std::int32_t v) {
    return static_cast<std::int32_t>(SwapUInt32(static_cast<std::uint32_t>(v)));
  }
  static std::uint32_t SwapUInt32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  }
};

// Big-endian stores into an output buffer (the caller made room).
void TTF_PutU16(Byte* p, std::uint16_t v);
void TTF_PutU32(Byte* p, std::uint32_t v);
std::uint16_t TTF_GetU16(const Byte* p);
std::uint32_t TTF_GetU32(const Byte* p);

// Reads (Write = false) or writes (Write = true) a fixed record field by field in file
// order, so that one list of fields describes both directions. The caller has made sure the
// record's bytes are there.
template <bool Write>
class TTF_Record {
 public:
  using Pointer = std::conditional_t<Write, Byte*, const Byte*>;
  explicit TTF_Record(Pointer p) : p_(p) {}

  // A 16- or 32-bit integer, big-endian in the file.
  template <class T>
  TTF_Record& BE(T& v) {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
    if constexpr (sizeof(T) == 2) {
      if constexpr (Write)
        TTF_PutU16(p_ + at_, static_cast<std::uint16_t>(v));
      else
        v = static_cast<T>(TTF_GetU16(p_ + at_));
    } else {
      if constexpr (Write)
        TTF_PutU32(p_ + at_, static_cast<std::uint32_t>(v));
      else
        v = static_cast<T>(TTF_GetU32(p_ + at_));
    }
    at_ += sizeof(T);
    return *this;
  }
  // A field (or byte array) kept in file byte order.
  template <class T>
  TTF_Record& Raw(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (Write)
      std::memcpy(p_ + at_, &v, sizeof v);
    else
      std::memcpy(&v, p_ + at_, sizeof v);
    at_ += sizeof v;
    return *this;
  }
  // The bytes walked so far.
  std::size_t Size() const { return at_; }

 private:
  Pointer p_;
  std::size_t at_ = 0;
};

// Raises "TrueType font format error: <detail>".
[[noreturn]] void TTF_FormatError(const std::string& detail);

// The subsetter's warnings (a bad table checksum, a repeated table) go to the program's log
// (standard error) and never stop an export. Tests may route them elsewhere; returns the
// previous sink (an empty function means standard error).
using TTF_LogSink = std::function<void(const String&)>;
TTF_LogSink TTF_SetLogSink(TTF_LogSink sink);
void TTF_Log(const String& message);
