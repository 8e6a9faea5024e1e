#include "app/dbSQL.h"

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

const std::vector<String>& KnownTypeWords() {
  static const std::vector<String> words{u"TEXT", u"INTEGER", u"REAL",  u"NUMERIC", u"DATE", u"TIME",
                                         u"DATETIME", u"BOOLEAN", u"IMAGE", u"FILE", u"BLOB"};
  return words;
}

String NormalTypeWord(const String& TypeWord) {
  for (const String& w : KnownTypeWords())
    if (SameText(TypeWord, w)) return w;
  return TypeWord;
}

String MapFieldType(const String& TypeWord) {
  const String word = NormalTypeWord(TypeWord);
  if (word == u"DATE" || word == u"TIME" || word == u"DATETIME") return u"TEXT";
  if (word == u"BOOLEAN") return u"INTEGER";
  if (word == u"IMAGE" || word == u"FILE" || word == u"BLOB") return u"BLOB";
  return word;
}

std::unique_ptr<TStringList> CreateTablesSQL(const String& TablesIniPath) {
  auto result = std::make_unique<TStringList>();
  TMemIniFile ini(TablesIniPath);
  TStringList sections, keys;
  ini.ReadSections(&sections);
  for (Integer s = 0; s < sections.Count(); ++s) {
    const String table = sections[s];
    ini.ReadSection(table, &keys);
    String sql = u"CREATE TABLE [" + table + u"] (id INTEGER PRIMARY KEY ASC";
    for (Integer k = 0; k < keys.Count(); ++k) {
      const String key = keys[k];
      if (key.empty()) continue;
      const String name = key.substr(1);
      switch (key[0]) {
        case u'_':
        case u'-': {
          const String notNull = key[0] == u'-' ? String(u" NOT NULL") : String();
          const String type = MapFieldType(ini.ReadString(table, key, u"INTEGER"));
          sql += u", [" + name + u"] " + type + notNull;
          if (type == u"BLOB") sql += u", [" + name + u"_filename] TEXT" + notNull;
          break;
        }
        case u'+':
        case u'^':
          sql += u", [" + name + u"] INTEGER NOT NULL";
          break;
        case u'>':
        case u'*':
          sql += u", [" + name + u"] INTEGER";
          break;
        default:
          break;  // calculated fields, "isdictionary" and unknown prefixes make no column
      }
    }
    // Constraints follow all columns. Both names are bracketed, so that a table named like
    // an SQL keyword ("order", "group") still gets its constraint.
    for (Integer k = 0; k < keys.Count(); ++k) {
      const String key = keys[k];
      if (key.empty() || key[0] != u'^') continue;
      const String target = ini.ReadString(table, key, u"ERROR");
      sql += u", FOREIGN KEY([" + key.substr(1) + u"]) REFERENCES [" + target +
             u"](id) ON DELETE CASCADE";
    }
    sql += u"); ";
    result->Add(sql);
  }
  return result;
}
