// Format: the printf-like formatter with the classic directives.
#include <cstdint>

#include "platform/rtl/SysUtils_internal.h"

using namespace rtl_detail;

namespace {

// Widths and precisions beyond this are taken for a broken format rather than padding a
// string to gigabytes.
constexpr Int64 kMaxWidth = 1 << 20;

// Builds the message by cutting the pattern at its "%s" and putting the offending format text
// between the halves. The pattern must contain "%s", since its position decides where both halves
// begin and end.
[[noreturn]] void FormatError(const char16_t* pattern, StringView format) {
  // Built by hand: formatting the message must not go through a failing Format again.
  String msg;
  StringView p(pattern);
  size_t at = p.find(u"%s");
  msg.append(p.substr(0, at));
  msg.append(format);
  msg.append(p.substr(at + 2));
  throw EConvertError(msg);
}

// Collects digits lowest nibble first and then appends them in reverse. Sixteen places hold a full
// 64-bit value, and the do-while makes zero come out as "0" rather than as nothing.
void AppendHex(String& out, UInt64 v) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  char16_t buf[16];
  int n = 0;
  do {
    buf[n++] = hex[v & 15];
    v >>= 4;
  } while (v);
  while (n) out.push_back(buf[--n]);
}

// A vtUInt64 above the signed range comes back as a negative v, so the D directive goes back to
// a.VUInt64 for its value. On false v is left unset, and callers must test the result before
// reading it.
bool GetInteger(const TVarRec& a, Int64& v) {
  switch (a.VType) {
    case TVarRec::vtInteger: v = a.VInteger; return true;
    case TVarRec::vtInt64: v = a.VInt64; return true;
    case TVarRec::vtUInt64: v = static_cast<Int64>(a.VUInt64); return true;
    default: return false;
  }
}

}  // namespace

TVarRec TVarRec::FromCurrency(Currency v) {
  TVarRec r(static_cast<long double>(v));
  // The tag is changed after the long double constructor has run, so Format can read VExtended for
  // both vtExtended and vtCurrency.
  r.VType = vtCurrency;
  return r;
}

// Reads the parts of a directive in a fixed order: index, '-', width, '.' with precision, type
// letter. Most types build their text in piece and share the padding step at the end. Arguments
// that no directive asks for are ignored.
String Format(StringView format, TVarRecs args, const TFormatSettings& fs) {
  String out;
  out.reserve(format.size() + 8 * args.size());
  const size_t n = format.size();
  size_t argIndex = 0;
  size_t i = 0;
  String piece;
  while (i < n) {
    // Copy the literal run up to the next '%'.
    size_t pct = format.find(u'%', i);
    if (pct == StringView::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    i = pct + 1;
    if (i >= n) FormatError(SInvalidFormat, format);
    if (format[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // An explicit index moves argIndex, and later directives carry on from there: "%1:s %s" takes
    // arguments 1 and 2.
    auto nextArg = [&]() -> const TVarRec& {
      if (argIndex >= args.size()) FormatError(SArgumentMissing, format);
      return args[argIndex++];
    };
    // A number, or '*' taking the number from the arguments; -1 when absent.
    auto readNumber = [&]() -> Int64 {
      if (i < n && format[i] == u'*') {
        ++i;
        Int64 v;
        // The order of the tests matters: v is set only when GetInteger succeeds, so the range
        // checks must come after it.
        if (!GetInteger(nextArg(), v) || v > kMaxWidth || v < -kMaxWidth) FormatError(SInvalidFormat, format);
        return v;
      }
      if (i >= n || format[i] < u'0' || format[i] > u'9') return -1;
      Int64 v = 0;
      while (i < n && format[i] >= u'0' && format[i] <= u'9') {
        v = v * 10 + (format[i] - u'0');
        // Checked after each digit, so v is at most 1048576 before the next multiplication and
        // cannot overflow however long the digit run is.
        if (v > kMaxWidth) FormatError(SInvalidFormat, format);
        ++i;
      }
      return v;
    };
    bool leftAlign = false;
    Int64 width = -1, prec = -1;
    // Index: digits or '*' followed by ':'.
    {
      // Digits here may be an index or a width, which is known only at the ':'. For "%5d" the 5 is
      // read, no ':' follows, and the position goes back so that the width reading sees it again.
      // The argument index is saved too, because '*' uses up an argument.
      size_t save = i;
      size_t argSave = argIndex;
      Int64 v = readNumber();
      if (v >= 0 && i < n && format[i] == u':') {
        // The index is not checked here: nextArg compares it with the argument count when the
        // directive asks for its value.
        argIndex = static_cast<size_t>(v);
        ++i;
      } else {
        i = save;
        argIndex = argSave;
      }
    }
    if (i < n && format[i] == u'-') {
      leftAlign = true;
      ++i;
    }
    width = readNumber();
    if (width < 0) width = -1;  // a negative width from '*' is ignored
    if (i < n && format[i] == u'.') {
      ++i;
      // A '.' without digits gives -1, the same as no precision, so "%.f" takes the default of
      // "%f".
      prec = readNumber();
      if (prec < 0) prec = -1;
    }
    if (i >= n) FormatError(SInvalidFormat, format);
    Char type = format[i++];
    if (type >= u'a' && type <= u'z') type -= 32;
    piece.clear();
    switch (type) {
      case u'D':
      case u'U':
      case u'X': {
        const TVarRec& a = nextArg();
        Int64 v;
        if (!GetInteger(a, v)) FormatError(SInvalidFormat, format);
        UInt64 magnitude;
        bool negative = false;
        // An unsigned argument bypasses the signed v, so the largest UInt64 prints as
        // 18446744073709551615 and not as -1. For signed ones the magnitude is negated in unsigned
        // arithmetic, because the lowest Int64 has no positive counterpart.
        if (type == u'D') {
          if (a.VType == TVarRec::vtUInt64) {
            magnitude = a.VUInt64;
          } else {
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<UInt64>(v) : static_cast<UInt64>(v);
          }
        } else {
          // A 32-bit argument is narrowed to Cardinal before widening, so -1 under X gives
          // FFFFFFFF instead of sixteen F digits.
          magnitude = a.VType == TVarRec::vtInteger ? static_cast<UInt64>(static_cast<Cardinal>(v))
                                                    : static_cast<UInt64>(v);
        }
        String digits;
        if (type == u'X') AppendHex(digits, magnitude);
        else AppendUInt(digits, magnitude);
        if (negative) piece.push_back(u'-');
        // Precision is a minimum digit count that leaves out the sign: "%.5d" with -42 gives
        // "-00042".
        if (prec > 0 && static_cast<Int64>(digits.size()) < prec)
          piece.append(static_cast<size_t>(prec - digits.size()), u'0');
        piece += digits;
        break;
      }
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        const TVarRec& a = nextArg();
        if (a.VType != TVarRec::vtExtended && a.VType != TVarRec::vtCurrency)
          FormatError(SInvalidFormat, format);
        // For E and G the precision means significant digits, 15 by default; for F, N and M it
        // means decimals, by default 2 or, for M, the count in the settings.
        Extended v = a.VExtended;
        switch (type) {
          case u'E':
            piece = FloatToText(v, ffExponent, prec < 0 ? 15 : static_cast<int>(prec), 3, fs);
            break;
          case u'G':
            piece = FloatToText(v, ffGeneral, prec < 0 ? 15 : static_cast<int>(prec), 3, fs);
            break;
          case u'F':
            piece = FloatToText(v, ffFixed, 18, prec < 0 ? 2 : static_cast<int>(prec), fs);
            break;
          case u'N':
            piece = FloatToText(v, ffNumber, 18, prec < 0 ? 2 : static_cast<int>(prec), fs);
            break;
          default:
            piece = FloatToText(v, ffCurrency, 18,
                                prec < 0 ? fs.CurrencyDecimals : static_cast<int>(prec), fs);
            break;
        }
        break;
      }
      case u'P': {
        const TVarRec& a = nextArg();
        if (a.VType != TVarRec::vtPointer) FormatError(SInvalidFormat, format);
        String digits;
        AppendHex(digits, reinterpret_cast<std::uintptr_t>(a.VPointer));
        // Pads to the full pointer width, so on a 64-bit platform nil prints as sixteen zeros.
        piece.assign(sizeof(void*) * 2 - digits.size(), u'0');
        piece += digits;
        break;
      }
      case u'S': {
        const TVarRec& a = nextArg();
        StringView sv;
        // Declared outside the switch because sv points at it and is read after the switch has
        // ended.
        Char ch;
        switch (a.VType) {
          case TVarRec::vtString: sv = a.VString; break;
          case TVarRec::vtChar:
            ch = a.VChar;
            sv = StringView(&ch, 1);
            break;
          case TVarRec::vtBoolean: sv = a.VBoolean ? StringView(u"True") : StringView(u"False"); break;
          default: FormatError(SInvalidFormat, format);
        }
        // For strings the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
        if (prec >= 0 && static_cast<Int64>(sv.size()) > prec) sv = sv.substr(0, static_cast<size_t>(prec));
        // With nothing to pad, the text goes straight to out without a copy through piece. The
        // continue moves on to the next directive and skips the shared padding below.
        if (width <= static_cast<Int64>(sv.size())) {
          out.append(sv);
          continue;
        }
        piece.assign(sv);
        break;
      }
      default:
        FormatError(SInvalidFormat, format);
    }
    // The width is a minimum and does not shorten a longer text. It counts the whole piece, sign
    // and separators included, so "%5d" with -42 gets two spaces.
    if (width > static_cast<Int64>(piece.size())) {
      size_t pad = static_cast<size_t>(width - piece.size());
      if (leftAlign) {
        out += piece;
        out.append(pad, u' ');
      } else {
        out.append(pad, u' ');
        out += piece;
      }
    } else {
      out += piece;
    }
  }
  return out;
}

String Format(StringView format, std::initializer_list<TVarRec> args) {
  return Format(format, TVarRecs(args.begin(), args.size()), FormatSettings);
}
String Format(StringView format, TVarRecs args) { return Format(format, args, FormatSettings); }
String Format(StringView format, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
  return Format(format, TVarRecs(args.begin(), args.size()), fs);
}

// Takes the message as it stands: a '%' in it has no special meaning, unlike in ConvertErrorFmt.
void ConvertError(StringView message) { throw EConvertError(String(message)); }
void ConvertErrorFmt(StringView format, std::initializer_list<TVarRec> args) {
  throw EConvertError(Format(format, args));
}
