// Ini files: loaded from a file, every section and value read, typed readers tried.
// fuzz-libs: platform_rtl
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Lists.h"
#include "tests/fuzz/FuzzSupport.h"

// Writes the input to a scratch file, loads it as an ini file and asks for each listed value as
// integer, float, boolean and date, whatever its text, before fetching all lines back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFile f("ini", fuzz::Bytes(data, size));
  fuzz::Guard([&] {
    TMemIniFile ini(f.Name());
    TStringList sections, values;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
      ini.ReadSectionValues(sections[i], &values);
      for (Integer j = 0; j < values.Count(); ++j) {
        // The typed readers look values up by name, so the name is taken from the listed line.
        const String key = values.Names(j);
        ini.ReadInteger(sections[i], key, 0);
        ini.ReadFloat(sections[i], key, 0);
        ini.ReadBool(sections[i], key, false);
        ini.ReadDateTime(sections[i], key, 0);
      }
    }
    TStringList lines;
    ini.GetStrings(&lines);
  });
  return 0;
}
