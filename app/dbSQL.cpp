#include "app/dbSQL.h"

#include "platform/rtl/IniFiles.h"

String MapFieldType(const String& TypeWord) {
  if (TypeWord == u"DATE" || TypeWord == u"TIME" || TypeWord == u"DATETIME") return u"TEXT";
  if (TypeWord == u"BOOLEAN") return u"INTEGER";
  if (TypeWord == u"IMAGE" || TypeWord == u"FILE" || TypeWord == u"BLOB") return u"BLOB";
  return TypeWord;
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
