/*
 * Gives the font classes bounds-checked big-endian reads from a file held in memory, unchecked
 * big-endian loads and stores on raw pointers, and a log with a replaceable sink. The sink and its
 * mutex are shared by the whole process.
 */
#include "report/export/TTFHelpers.h"

#include <cstdio>
#include <mutex>
#include <string>

void TTF_FormatError(const std::string& detail) {
  throw Exception("TrueType font format error: " + detail);
}

void TTF_File::Need(std::uint64_t offset, std::uint64_t length, const char* what) const {
  // The second test subtracts because offset + length could wrap; the first keeps size - offset
  // from wrapping. With size 10 and offset 8, length 2 passes and length 3 raises.
  if (offset > size || length > size - offset)
    TTF_FormatError(std::string(what) + " lies outside the file (offset " +
                    std::to_string(offset) + ", length " + std::to_string(length) +
                    ", file size " + std::to_string(size) + ")");
}

std::uint16_t TTF_File::U16(std::uint64_t offset) const {
  Need(offset, 2, "a 16-bit value");
  return TTF_GetU16(data + offset);
}

std::uint32_t TTF_File::U32(std::uint64_t offset) const {
  Need(offset, 4, "a 32-bit value");
  return TTF_GetU32(data + offset);
}

void TTF_PutU16(Byte* p, std::uint16_t v) {
  p[0] = static_cast<Byte>(v >> 8);
  p[1] = static_cast<Byte>(v);
}

void TTF_PutU32(Byte* p, std::uint32_t v) {
  p[0] = static_cast<Byte>(v >> 24);
  p[1] = static_cast<Byte>(v >> 16);
  p[2] = static_cast<Byte>(v >> 8);
  p[3] = static_cast<Byte>(v);
}

std::uint16_t TTF_GetU16(const Byte* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t TTF_GetU32(const Byte* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

namespace {
std::mutex& LogLock() {
  static std::mutex m;
  return m;
}
TTF_LogSink& Sink() {
  static TTF_LogSink sink;
  return sink;
}
}  // namespace

TTF_LogSink TTF_SetLogSink(TTF_LogSink sink) {
  std::lock_guard<std::mutex> lock(LogLock());
  TTF_LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void TTF_Log(const String& message) {
  // The lock is held while the sink runs, so messages reach it one at a time. A sink must not call
  // TTF_Log or TTF_SetLogSink, as the mutex is not recursive.
  std::lock_guard<std::mutex> lock(LogLock());
  if (Sink()) {
    Sink()(message);
    return;
  }
  std::string text = StringToUtf8(message);
  std::fprintf(stderr, "fenwic: %s\n", text.c_str());
}
