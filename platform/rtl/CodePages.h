#pragma once
// 8-bit code pages: the process-wide "system ANSI" and OEM code pages and conversions between
// String (UTF-16) and 8-bit text in cp1250-cp1258, cp866 and UTF-8 (65001) by tables of our
// own; the multi-byte East Asian code pages (874, 932, 936, 949, 950, 1361), the Macintosh
// page (10000), KOI8-R/U (20866, 21866), ISO-8859-x (2859x) and the DOS pages (437, 850 ...)
// through the C library's converters where it has them.
// Conversions to 8-bit text write '?' for characters the code page lacks; bytes a code page
// leaves undefined convert to the control character of the same value, so every byte string
// survives a round trip.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

inline constexpr Word CP_ACP = 0;     // the system ANSI code page
inline constexpr Word CP_OEMCP = 1;   // the OEM code page
inline constexpr Word CP_UTF8 = 65001;
inline constexpr Word CP_UTF16 = 1200;
inline constexpr Word CP_ASCII = 20127;
inline constexpr Word CP_LATIN1 = 28591;

// The system ANSI code page: by default 1251 when the user's locale is Cyrillic (ru, uk, be,
// bg, sr, mk, kk, ky, tg, mn), 1250 for Central European locales (pl, cs, sk, hu, sl, hr, ro),
// 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, else 1252.
Word GetACP();
// The OEM code page: 866 by default.
Word GetOEMCP();
// Sets the process-wide code pages (tests, settings); raises EConvertError for a code page
// that is not supported.
void SetACP(Word codePage);
void SetOEMCP(Word codePage);
// The default ANSI code page of a POSIX locale name ("ru_RU.UTF-8" -> 1251).
Word CodePageFromLocale(const std::string& localeName);

// Whether the conversions below handle the code page (CP_ACP and CP_OEMCP included).
bool IsSupportedCodePage(Word codePage);
// CP_ACP / CP_OEMCP resolved to the actual code page number.
Word ResolveCodePage(Word codePage);

// 8-bit text -> String. Raises EConvertError for an unsupported code page. Malformed UTF-8
// and invalid multi-byte sequences become U+FFFD.
String AnsiToString(std::string_view bytes, Word codePage = CP_ACP);
// String -> 8-bit text; characters missing from the code page become '?'.
AnsiString StringToAnsi(StringView s, Word codePage = CP_ACP);
// Single characters.
Char AnsiCharToChar(AnsiChar c, Word codePage = CP_ACP);
AnsiChar CharToAnsiChar(Char c, Word codePage = CP_ACP);
// Whether every character of s is representable in the code page.
bool CanEncode(StringView s, Word codePage = CP_ACP);

// Shorthands in the classic names.
inline AnsiString StringToOem(StringView s) { return StringToAnsi(s, CP_OEMCP); }
inline String OemToString(std::string_view bytes) { return AnsiToString(bytes, CP_OEMCP); }
// Code page of a charset number as fonts name it (RUSSIAN_CHARSET 204 -> 1251, ANSI 0 -> 1252,
// DEFAULT_CHARSET 1 -> the system ANSI code page ...); 0 when unknown.
Word CharsetToCodePage(Integer charset);
