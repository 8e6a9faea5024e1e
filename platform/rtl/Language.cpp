// The user's language id from the locale.
#include "platform/rtl/Language.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {
struct LangEntry {
  const char* Code;
  LANGID Id;
};
// The platform's ids of the languages' main country variants.
const LangEntry kLangs[] = {
    {"ru", 1049}, {"uk", 1058}, {"be", 1059}, {"kk", 1087}, {"hy", 1067}, {"az", 2092},
    {"ky", 1088}, {"tg", 1064}, {"en", 1033}, {"de", 1031}, {"fr", 1036}, {"es", 3082},
    {"it", 1040}, {"pt", 2070}, {"pl", 1045}, {"cs", 1029}, {"sk", 1051}, {"hu", 1038},
    {"ro", 1048}, {"bg", 1026}, {"sr", 2074}, {"hr", 1050}, {"sl", 1060}, {"lt", 1063},
    {"lv", 1062}, {"et", 1061}, {"fi", 1035}, {"sv", 1053}, {"nb", 1044}, {"no", 1044},
    {"nn", 2068}, {"da", 1030}, {"nl", 1043}, {"el", 1032}, {"tr", 1055}, {"he", 1037},
    {"ar", 1025}, {"fa", 1065}, {"ka", 1079}, {"uz", 1091}, {"tk", 1090}, {"mn", 1104},
    {"zh", 2052}, {"ja", 1041}, {"ko", 1042}, {"vi", 1066}, {"th", 1054}, {"id", 1057},
    {"hi", 1081}, {"tt", 1092}, {"ba", 1133}, {"ca", 1027}, {"eu", 1069}, {"gl", 1110},
    {"is", 1039}, {"ga", 2108}, {"mk", 1071}, {"sq", 1052}, {"ms", 1086},
};
LANGID GOverride = 0;
// Constant-initialized, so a source installed by another unit's static constructor is not
// overwritten when this unit's globals are set up.
TSystemLocaleNameSource GLocaleSource = nullptr;
}  // namespace

LANGID LangIDFromLocaleName(const String& LocaleName) {
  std::string s = StringToUtf8(LocaleName);
  std::string code;
  // The language code is the part before the first separator, in lower case: "ru_RU.UTF-8" gives
  // "ru". The cast to unsigned char is needed because std::tolower is undefined for negative
  // values.
  for (char c : s) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Modifiers are looked up in the whole name, as the loop stopped before them: "az_AZ@latin" has
  // the code "az" and gives 1068.
  bool latin = s.find("@latin") != std::string::npos;
  // Country variants the platform numbers differently.
  if (code == "az") return latin ? 1068 : 2092;
  if (code == "uz") return latin ? 1091 : 2115;
  if (code == "en") {
    if (s.find("_GB") != std::string::npos) return 2057;
    return 1033;
  }
  // Only the named country is caught here: "pt_BR.UTF-8" gives 1046, while "pt" and "pt_PT" go on
  // to the table and give 2070.
  if (code == "pt" && s.find("_BR") != std::string::npos) return 1046;
  if (code == "zh" && s.find("_TW") != std::string::npos) return 1028;
  if (code == "sr" && s.find("@cyrillic") != std::string::npos) return 3098;
  for (const LangEntry& e : kLangs)
    if (code == e.Code) return e.Id;
  // An empty name ends here too, since its empty code equals no table entry.
  return LANG_ENGLISH_US;
}

LANGID GetUserDefaultLangID() {
  if (GOverride) return GOverride;
  // A variable that is set but empty counts as unset, so an empty LC_ALL with LANG "de_DE.UTF-8"
  // gives 1031.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return LangIDFromLocaleName(Utf8ToString(v));
  }
  return GLocaleSource ? LangIDFromLocaleName(GLocaleSource()) : LANG_ENGLISH_US;
}

void SetUserDefaultLangIDForTesting(LANGID Id) { GOverride = Id; }

TSystemLocaleNameSource SetSystemLocaleNameSource(TSystemLocaleNameSource Source) {
  TSystemLocaleNameSource previous = GLocaleSource;
  GLocaleSource = Source;
  return previous;
}
