// The process-wide format settings and their reading from the user's locale.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "platform/rtl/SysUtils_internal.h"

namespace {

std::string EnvLocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

bool IsPosixLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

String Info(locale_t loc, nl_item item) {
  const char* v = nl_langinfo_l(item, loc);
  return v ? Utf8ToString(v) : String();
}

int InfoByte(locale_t loc, nl_item item) {
  const char* v = nl_langinfo_l(item, loc);
  return v ? static_cast<signed char>(v[0]) : -1;
}

String Capitalized(String s) {
  if (!s.empty()) s[0] = AnsiUpperChar(s[0]);
  return s;
}

// strftime date and time patterns to the run-time's format tokens.
String ConvertStrftime(StringView f, bool* twelveHour) {
  String out;
  for (size_t i = 0; i < f.size(); ++i) {
    Char c = f[i];
    if (c != u'%') {
      if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
        // Literal letters are quoted so they are not read as tokens.
        out += u'"';
        out.push_back(c);
        out += u'"';
      } else {
        out.push_back(c);
      }
      continue;
    }
    if (++i >= f.size()) break;
    c = f[i];
    // Flags and widths of the GNU extensions ("%-d", "%_H", "%Ey", "%Od").
    while ((c == u'-' || c == u'_' || c == u'0' || c == u'^' || c == u'#' || c == u'E' || c == u'O') &&
           i + 1 < f.size())
      c = f[++i];
    switch (c) {
      case u'd': out += u"dd"; break;
      case u'e': out += u"d"; break;
      case u'm': out += u"MM"; break;
      case u'y': out += u"yy"; break;
      case u'Y': out += u"yyyy"; break;
      case u'b':
      case u'h': out += u"MMM"; break;
      case u'B': out += u"MMMM"; break;
      case u'a': out += u"ddd"; break;
      case u'A': out += u"dddd"; break;
      case u'H': out += u"hh"; break;
      case u'k': out += u"h"; break;
      case u'I':
        out += u"hh";
        if (twelveHour) *twelveHour = true;
        break;
      case u'l':
        out += u"h";
        if (twelveHour) *twelveHour = true;
        break;
      case u'M': out += u"nn"; break;
      case u'S': out += u"ss"; break;
      case u'p':
      case u'P': out += u"AMPM"; break;
      case u'T': out += u"hh:nn:ss"; break;
      case u'R': out += u"hh:nn"; break;
      case u'r':
        out += u"hh:nn:ss AMPM";
        if (twelveHour) *twelveHour = true;
        break;
      case u'D': out += u"MM/dd/yy"; break;
      case u'F': out += u"yyyy-MM-dd"; break;
      case u'n':
      case u't': out += u" "; break;
      case u'%': out += u"%"; break;
      case u'Z':
      case u'z': break;  // time zones are not part of the run-time's formats
      default: break;
    }
  }
  return Trim(out);
}

// The first character of a converted pattern that is not a letter, quote or blank.
Char FirstSeparator(StringView f, Char fallback) {
  bool quoted = false;
  for (Char c : f) {
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ') continue;
    return c;
  }
  return fallback;
}

// Drops the seconds from a long time pattern ("hh:nn:ss AMPM" -> "hh:nn AMPM").
String WithoutSeconds(StringView f) {
  String s(f);
  size_t p = s.find(u"ss");
  if (p == String::npos) return s;
  size_t start = p;
  while (start > 0 && s[start - 1] != u'n' && s[start - 1] != u'm' && s[start - 1] != u'M') --start;
  s.erase(start, p + 2 - start);
  return s;
}

}  // namespace

TFormatSettings TFormatSettings::Invariant() { return TFormatSettings(); }

const TFormatSettings& InvariantFormatSettings() {
  static const TFormatSettings* invariant = new TFormatSettings();  // never destroyed
  return *invariant;
}

std::string GetUserLocaleName() { return EnvLocaleName("LC_TIME"); }

TFormatSettings GetLocaleFormatSettings(const std::string& localeName) {
  TFormatSettings fs;
  const bool fromEnv = localeName.empty();
  const std::string timeName = fromEnv ? EnvLocaleName("LC_TIME") : localeName;
  const std::string numName = fromEnv ? EnvLocaleName("LC_NUMERIC") : localeName;
  const std::string monName = fromEnv ? EnvLocaleName("LC_MONETARY") : localeName;
  const std::string caseName = fromEnv ? EnvLocaleName("LC_CTYPE") : localeName;
  // English (US) and the POSIX locale keep the invariant settings.
  auto english = [](const std::string& n) { return IsPosixLocale(n) || n.rfind("en_US", 0) == 0; };

  // The language code before the territory, code set or modifier ("tr" of "tr_TR.UTF-8").
  const std::string caseLanguage = caseName.substr(0, caseName.find_first_of("_.@"));
  fs.TurkicCase = caseLanguage == "tr" || caseLanguage == "az";

  if (!english(numName)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, numName.c_str(), static_cast<locale_t>(nullptr))) {
      String dec = Info(loc, RADIXCHAR);
      String thou = Info(loc, THOUSEP);
      if (dec.size() == 1) fs.DecimalSeparator = dec[0];
      if (thou.size() == 1) fs.ThousandSeparator = thou[0];
      else if (thou.empty()) fs.ThousandSeparator = fs.DecimalSeparator == u',' ? u'.' : u',';
      if (fs.DecimalSeparator == u',') fs.ListSeparator = u';';
      freelocale(loc);
    }
  }

  if (!english(timeName)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, timeName.c_str(), static_cast<locale_t>(nullptr))) {
      for (int m = 0; m < 12; ++m) {
        String abbr = Info(loc, static_cast<nl_item>(ABMON_1 + m));
        String full;
#ifdef ALTMON_1
        // The nominative month names ("январь"), where the locale has both forms.
        full = Info(loc, static_cast<nl_item>(ALTMON_1 + m));
#endif
        if (full.empty()) full = Info(loc, static_cast<nl_item>(MON_1 + m));
        if (!abbr.empty()) fs.ShortMonthNames[m] = abbr;
        if (!full.empty()) fs.LongMonthNames[m] = Capitalized(full);
      }
      for (int d = 0; d < 7; ++d) {
        String abbr = Info(loc, static_cast<nl_item>(ABDAY_1 + d));
        String full = Info(loc, static_cast<nl_item>(DAY_1 + d));
        if (!abbr.empty()) fs.ShortDayNames[d] = abbr;
        if (!full.empty()) fs.LongDayNames[d] = full;
      }
      fs.TimeAMString = Info(loc, AM_STR);
      fs.TimePMString = Info(loc, PM_STR);
      String dfmt = ConvertStrftime(Info(loc, D_FMT), nullptr);
      // Four-digit years, so that dates written with the short format read back exactly.
      if (dfmt.find(u"yyyy") == String::npos) {
        size_t p = dfmt.find(u"yy");
        if (p != String::npos) dfmt.insert(p, u"yy");
      }
      if (!dfmt.empty()) {
        fs.ShortDateFormat = dfmt;
        fs.DateSeparator = FirstSeparator(dfmt, u'/');
      }
      bool twelve = false;
      String tfmt = ConvertStrftime(Info(loc, T_FMT), &twelve);
      if (!tfmt.empty()) {
        if (!twelve) {
          // A 24-hour clock without leading zero on the hour, as desktop locales show it.
          size_t p = tfmt.find(u"hh");
          if (p == 0) tfmt.erase(0, 1);
        }
        fs.LongTimeFormat = tfmt;
        fs.ShortTimeFormat = WithoutSeconds(tfmt);
        fs.TimeSeparator = FirstSeparator(tfmt, u':');
      }
      // Long date: day, month name and year in the order of the short date.
      size_t dp = dfmt.find(u'd'), yp = dfmt.find(u'y');
      if (dp != String::npos && yp != String::npos && yp < dp)
        fs.LongDateFormat = u"yyyy MMMM d";
      else
        fs.LongDateFormat = u"d MMMM yyyy";
      freelocale(loc);
    }
  }

  if (!english(monName)) {
    if (locale_t loc = newlocale(LC_MONETARY_MASK, monName.c_str(), static_cast<locale_t>(nullptr))) {
      String sym = Info(loc, CURRENCY_SYMBOL);
      if (!sym.empty()) fs.CurrencyString = sym;
      int frac = InfoByte(loc, FRAC_DIGITS);
      if (frac >= 0 && frac <= 4) fs.CurrencyDecimals = static_cast<Byte>(frac);
      int precedes = InfoByte(loc, P_CS_PRECEDES);
      int space = InfoByte(loc, P_SEP_BY_SPACE);
      if (precedes >= 0) fs.CurrencyFormat = static_cast<Byte>((precedes ? 0 : 1) + (space > 0 ? 2 : 0));
      int nPrecedes = InfoByte(loc, N_CS_PRECEDES);
      int nSpace = InfoByte(loc, N_SEP_BY_SPACE);
      int nSign = InfoByte(loc, N_SIGN_POSN);
      if (nPrecedes >= 0) {
        bool sp = nSpace > 0;
        if (nSign == 0) fs.NegCurrFormat = nPrecedes ? (sp ? 14 : 0) : (sp ? 15 : 4);
        else if (nPrecedes) fs.NegCurrFormat = sp ? 9 : 1;
        else fs.NegCurrFormat = sp ? 8 : 5;
      }
      freelocale(loc);
    }
  }
  return fs;
}

// Initialised before the other static objects of the program, so that their constructors
// may format.
__attribute__((init_priority(101))) TFormatSettings FormatSettings = GetLocaleFormatSettings();
