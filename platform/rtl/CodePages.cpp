/*
 * Converts between UTF-16 and 8-bit text and keeps the process-wide ANSI and OEM code pages. A
 * conversion first resolves the pseudo numbers CP_ACP and CP_OEMCP, then picks a route: UTF-8,
 * plain limits for ASCII and Latin-1, a built-in table, or iconv for pages without a table.
 * Reverse tables and iconv descriptors are made on first need and kept for later calls. Iconv work
 * runs under one lock, while the two default code pages are atomics that can be changed at run
 * time.
 */
#include "platform/rtl/CodePages.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <map>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rtl/CodePages_tables.h"
#include "platform/rtl/RtlConsts.h"

namespace {

using rtl_detail::kCodePageTableCount;
using rtl_detail::kCodePageTables;

// Takes the first of the three variables that is set and not empty, in POSIX order of precedence.
// The fallback "C" leads CodePageFromLocale to 1252.
std::string EnvLocaleName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

// The environment is read once, on first use; later changes to it have no effect, and SetACP is
// the way to change the value.
std::atomic<Word>& AcpValue() {
  static std::atomic<Word> v{CodePageFromLocale(EnvLocaleName())};
  return v;
}
std::atomic<Word>& OemValue() {
  static std::atomic<Word> v{866};
  return v;
}

const char16_t* FindTable(Word cp) {
  for (unsigned i = 0; i < kCodePageTableCount; ++i)
    if (kCodePageTables[i].CodePage == cp) return kCodePageTables[i].High;
  return nullptr;
}

// Gives the position instead of the table, because Reverse caches by position. The result -1 sends
// StringToAnsi to iconv.
int TableIndex(Word cp) {
  for (unsigned i = 0; i < kCodePageTableCount; ++i)
    if (kCodePageTables[i].CodePage == cp) return static_cast<int>(i);
  return -1;
}

// Reverse table of one code page: UTF-16 code unit -> byte, 0 for "not in the code page"
// (U+0000 is handled before the lookup).
struct TReverse {
  // One entry for each possible char16_t value, so a lookup needs no range check.
  std::array<unsigned char, 65536> Bytes{};
};

// Builds the reverse table on first use; call_once makes concurrent callers wait until it is
// complete. The index must come from TableIndex, not be -1, and stay below 16, the size of both
// arrays.
const TReverse& Reverse(int index) {
  static std::once_flag flags[16];
  static std::unique_ptr<TReverse> tables[16];
  std::call_once(flags[index], [index] {
    auto r = std::make_unique<TReverse>();
    for (unsigned b = 1; b < 0x80; ++b) r->Bytes[b] = static_cast<unsigned char>(b);
    const char16_t* high = kCodePageTables[index].High;
    // If two bytes stand for the same character, the higher byte overwrites the lower one and is
    // used for encoding.
    for (unsigned b = 0; b < 128; ++b) r->Bytes[high[b]] = static_cast<unsigned char>(0x80 + b);
    tables[index] = std::move(r);
  });
  return *tables[index];
}

// The message must contain "%d": without it, replace would throw std::out_of_range in place of
// EConvertError. The digits are ASCII, so widening them one by one is enough.
[[noreturn]] void Unsupported(Word cp) {
  std::u16string msg = SInvalidCodePage;
  auto at = msg.find(u"%d");
  std::string num = std::to_string(cp);
  msg.replace(at, 2, std::u16string(num.begin(), num.end()));
  throw EConvertError(msg);
}

bool IsCyrillicLanguage(const std::string& lang) {
  for (const char* l : {"ru", "uk", "be", "bg", "sr", "mk", "kk", "ky", "tg", "mn", "tt", "ba", "cv",
                        "sah", "os", "ab", "ce"})
    if (lang == l) return true;
  return false;
}

// Code pages without a table of ours are converted by the C library's iconv: the
// multi-byte East Asian pages, the Macintosh page, KOI8 and the ISO-8859 and DOS families.
const char* IconvName(Word cp) {
  switch (cp) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case 437: return "CP437";
    case 737: return "CP737";
    case 775: return "CP775";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 860: return "CP860";
    case 861: return "CP861";
    case 862: return "CP862";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 869: return "CP869";
    default: return nullptr;
  }
}

// Naming the byte order matches char16_t in memory and avoids the byte order mark that plain
// "UTF-16" may bring.
const char* Utf16Name() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Open conversion descriptors, one per code page and direction, used under one lock
// (a descriptor keeps state between calls).
struct TIconvCache {
  std::mutex Lock;
  std::map<std::pair<Word, bool>, iconv_t> Open;  // (code page, to 8-bit)
};

TIconvCache& IconvCache() {
  static TIconvCache* cache = new TIconvCache;  // kept to the end of the process
  return *cache;
}

// The descriptor for a code page, or (iconv_t)-1 when the C library lacks it. Call with the
// cache locked.
iconv_t IconvFor(Word cp, bool toBytes) {
  // Failed opens are stored too, so iconv_open is tried once per page and direction and later
  // calls get the stored -1.
  TIconvCache& cache = IconvCache();
  auto key = std::make_pair(cp, toBytes);
  auto it = cache.Open.find(key);
  if (it != cache.Open.end()) return it->second;
  const char* name = IconvName(cp);
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  if (name) cd = toBytes ? iconv_open(name, Utf16Name()) : iconv_open(Utf16Name(), name);
  cache.Open.emplace(key, cd);
  return cd;
}

// Pages without an iconv name are refused before the lock is taken. For the others the decoding
// descriptor is opened and stays cached for IconvDecode.
bool IconvSupported(Word cp) {
  if (!IconvName(cp)) return false;
  std::lock_guard<std::mutex> g(IconvCache().Lock);
  return IconvFor(cp, false) != reinterpret_cast<iconv_t>(-1);
}

// Bytes to UTF-16; invalid or incomplete sequences become U+FFFD.
String IconvDecode(std::string_view bytes, Word cp) {
  std::lock_guard<std::mutex> g(IconvCache().Lock);
  iconv_t cd = IconvFor(cp, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) Unsupported(cp);
  // Clears shift state that an earlier conversion may have left in the shared descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // A first guess of one unit per byte; E2BIG below enlarges it when needed.
  String out(bytes.size() + 4, u'\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t produced = 0;
  while (true) {
    // Worked out afresh on each pass, since a resize may move the buffer.
    char* dst = reinterpret_cast<char*>(out.data() + produced);
    size_t outLeft = (out.size() - produced) * sizeof(char16_t);
    size_t r = inLeft ? iconv(cd, &in, &inLeft, &dst, &outLeft) : iconv(cd, nullptr, nullptr, &dst, &outLeft);
    // iconv counts the remaining space in bytes, whereas produced counts UTF-16 units.
    produced = out.size() - outLeft / sizeof(char16_t);
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // EILSEQ or EINVAL: one byte cannot start a character here.
    if (produced + 1 > out.size()) out.resize(out.size() * 2 + 16);
    // Only one byte is skipped, so the next byte gets its own chance to start a character. In page
    // 932 the bytes 0x82 0x20 give U+FFFD and then a space; a lead byte cut off at the end gives
    // one U+FFFD.
    out[produced++] = 0xFFFD;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (inLeft == 0) break;
  }
  out.resize(produced);
  return out;
}

// UTF-16 to bytes; characters the code page lacks become '?'.
AnsiString IconvEncode(StringView s, Word cp) {
  std::lock_guard<std::mutex> g(IconvCache().Lock);
  iconv_t cd = IconvFor(cp, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) Unsupported(cp);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Two bytes per unit is a starting guess; longer encodings such as GB18030 can exceed it and
  // grow the buffer through E2BIG.
  AnsiString out(s.size() * 2 + 8, '\0');
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(s.data()));
  size_t inLeft = s.size() * sizeof(char16_t);
  size_t produced = 0;
  bool flushed = false;
  // Consuming the input is not enough to leave the loop: the closing reset sequence must have been
  // written as well.
  while (!flushed) {
    char* dst = out.data() + produced;
    size_t outLeft = out.size() - produced;
    size_t r = inLeft ? iconv(cd, &in, &inLeft, &dst, &outLeft) : iconv(cd, nullptr, nullptr, &dst, &outLeft);
    produced = out.size() - outLeft;
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) {
        // Return a stateful encoding to its initial state.
        dst = out.data() + produced;
        outLeft = out.size() - produced;
        if (iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<size_t>(-1)) {
          produced = out.size() - outLeft;
          flushed = true;
        } else {
          // No room for the reset sequence. The next pass has no input left and asks for it again
          // with a larger buffer.
          out.resize(out.size() * 2 + 16);
        }
      }
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // A character the code page lacks (a whole surrogate pair counts as one), or a lone
    // surrogate.
    if (produced + 1 > out.size()) out.resize(out.size() * 2 + 16);
    out[produced++] = '?';
    const char16_t* cur = reinterpret_cast<const char16_t*>(in);
    size_t units = 1;
    // inLeft counts bytes, so 4 means two units are present and cur[1] may be read. For D83D DE00
    // one '?' is written and both units are skipped; a lone surrogate skips one unit.
    if (inLeft >= 4 && cur[0] >= 0xD800 && cur[0] <= 0xDBFF && cur[1] >= 0xDC00 && cur[1] <= 0xDFFF)
      units = 2;
    in += units * sizeof(char16_t);
    inLeft -= units * sizeof(char16_t);
    if (inLeft == 0) {
      dst = out.data() + produced;
      size_t outLeft2 = out.size() - produced;
      iconv(cd, nullptr, nullptr, &dst, &outLeft2);
      produced = out.size() - outLeft2;
      flushed = true;
    }
  }
  out.resize(produced);
  return out;
}

}  // namespace

// The language is the text before the first separator, lowered by hand so that the C locale plays
// no part. The encoding suffix is ignored: "pl_PL.UTF-8" gives "pl" and therefore 1250. Unlisted
// languages, "C" and "POSIX" end at 1252.
Word CodePageFromLocale(const std::string& localeName) {
  std::string lang;
  for (char c : localeName) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    lang.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  // "sr_RS@latin" and "uz" are written in Latin letters.
  if (lang == "sr" && localeName.find("@latin") != std::string::npos) return 1250;
  // This list also holds "sr", so the "@latin" test has to come before it.
  if (IsCyrillicLanguage(lang)) return 1251;
  for (const char* l : {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"})
    if (lang == l) return 1250;
  if (lang == "el") return 1253;
  if (lang == "tr" || lang == "az") return 1254;
  if (lang == "he" || lang == "iw" || lang == "yi") return 1255;
  if (lang == "ar" || lang == "fa" || lang == "ur") return 1256;
  if (lang == "et" || lang == "lv" || lang == "lt") return 1257;
  if (lang == "vi") return 1258;
  return 1252;
}

// Relaxed order is enough, as the number stands alone and no other data is published with it.
Word GetACP() { return AcpValue().load(std::memory_order_relaxed); }
Word GetOEMCP() { return OemValue().load(std::memory_order_relaxed); }

// The pseudo numbers are refused explicitly because IsSupportedCodePage would resolve and accept
// them; once stored, ResolveCodePage would return a number that is no real page. The check
// precedes the store, so a refused call leaves the old value in place.
void SetACP(Word codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || !IsSupportedCodePage(codePage))
    Unsupported(codePage);
  AcpValue().store(codePage);
}

// Follows the same rules as SetACP, for the OEM value.
void SetOEMCP(Word codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || !IsSupportedCodePage(codePage))
    Unsupported(codePage);
  OemValue().store(codePage);
}

// One step is enough, since neither stored value can itself be CP_ACP or CP_OEMCP.
Word ResolveCodePage(Word codePage) {
  if (codePage == CP_ACP) return GetACP();
  if (codePage == CP_OEMCP) return GetOEMCP();
  return codePage;
}

// The iconv test comes last because it takes the lock and may open a descriptor.
bool IsSupportedCodePage(Word codePage) {
  codePage = ResolveCodePage(codePage);
  return codePage == CP_UTF8 || codePage == CP_ASCII || codePage == CP_LATIN1 ||
         FindTable(codePage) != nullptr || IconvSupported(codePage);
}

// Outside UTF-8 and the iconv pages one byte gives exactly one UTF-16 unit, so the output is sized
// up front and filled by position.
String AnsiToString(std::string_view bytes, Word codePage) {
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8) return Utf8ToString(bytes);
  String out(bytes.size(), u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (codePage == CP_LATIN1) {
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = p[i];
    return out;
  }
  if (codePage == CP_ASCII) {
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = p[i] < 0x80 ? p[i] : u'?';
    return out;
  }
  const char16_t* high = FindTable(codePage);
  if (!high) return IconvDecode(bytes, codePage);
  // The table starts at byte 0x80: byte 0xC0 reads high[0x40].
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = p[i] < 0x80 ? char16_t(p[i]) : high[p[i] - 0x80];
  return out;
}

// Works in two passes for the limit and table pages: first one byte per UTF-16 unit, then a
// compaction that merges surrogate pairs. UTF-8 and iconv pages return early, as their output does
// not line up with the input units.
AnsiString StringToAnsi(StringView s, Word codePage) {
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8) return StringToUtf8(s);
  AnsiString out(s.size(), '\0');
  if (codePage == CP_LATIN1 || codePage == CP_ASCII) {
    const char16_t limit = codePage == CP_LATIN1 ? 0x100 : 0x80;
    for (size_t i = 0; i < s.size(); ++i)
      out[i] = s[i] < limit ? static_cast<char>(s[i]) : '?';
  } else {
    int index = TableIndex(codePage);
    if (index < 0) return IconvEncode(s, codePage);
    const TReverse& r = Reverse(index);
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      // Zero means "missing" in the reverse table, so a real U+0000 must not reach the lookup or
      // it would turn into '?'.
      if (c == 0) continue;  // already '\0'
      unsigned char b = r.Bytes[c];
      out[i] = b ? static_cast<char>(b) : '?';
    }
  }
  // A surrogate pair is one character: it becomes a single '?'.
  size_t w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      out[w++] = '?';
      ++i;
      continue;
    }
    out[w++] = out[i];
  }
  out.resize(w);
  return out;
}

// The byte is decoded as a complete text, so a lone lead byte of a multi-byte page gives U+FFFD.
Char AnsiCharToChar(AnsiChar c, Word codePage) {
  String s = AnsiToString(std::string_view(&c, 1), codePage);
  return s.empty() ? u'?' : s[0];
}

// UTF-8 is handled apart because a character from U+0080 up takes several bytes, and the first
// alone would be a fragment: U+00E9 is C3 A9, so it gives '?' here.
AnsiChar CharToAnsiChar(Char c, Word codePage) {
  if (ResolveCodePage(codePage) == CP_UTF8) return c < 0x80 ? static_cast<AnsiChar>(c) : '?';
  AnsiString s = StringToAnsi(StringView(&c, 1), codePage);
  return s.empty() ? '?' : s[0];
}

// Encodes and decodes again, then compares. A missing character comes back as '?' and differs,
// while a genuine '?' matches itself. Resolving the page once keeps both conversions on the same
// page even if SetACP runs in between.
bool CanEncode(StringView s, Word codePage) {
  Word cp = ResolveCodePage(codePage);
  if (cp == CP_UTF8) return true;
  AnsiString a = StringToAnsi(s, cp);
  return AnsiToString(a, cp) == s;
}

// Charsets 1 and 255 follow the current process settings, so their answer can change. The 0 for an
// unknown charset equals CP_ACP: a caller must test for it before converting, or the system ANSI
// page would be used.
Word CharsetToCodePage(Integer charset) {
  switch (charset) {
    case 0: return 1252;    // ANSI
    case 1: return GetACP();  // DEFAULT
    case 2: return 1252;    // SYMBOL: glyph codes, read byte for byte
    case 77: return 10000;  // MAC
    case 128: return 932;   // SHIFTJIS
    case 129: return 949;   // HANGEUL
    case 130: return 1361;  // JOHAB
    case 134: return 936;   // GB2312
    case 136: return 950;   // CHINESEBIG5
    case 161: return 1253;  // GREEK
    case 162: return 1254;  // TURKISH
    case 163: return 1258;  // VIETNAMESE
    case 177: return 1255;  // HEBREW
    case 178: return 1256;  // ARABIC
    case 186: return 1257;  // BALTIC
    case 204: return 1251;  // RUSSIAN
    case 222: return 874;   // THAI
    case 238: return 1250;  // EASTEUROPE
    case 255: return GetOEMCP();  // OEM
    default: return 0;
  }
}
