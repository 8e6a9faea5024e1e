#include "app/dbSQL.h"

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <cctype>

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

// --- an author's SQL text ------------------------------------------------------------------------

namespace {

// Where a left-to-right reading of the author's text stands: outside quotes or inside one kind.
struct TSqlScanner {
  TSqlQuote State = TSqlQuote::None;

  // Reads the author's text at Text[i]; answers the index of the next unread character.
  size_t Step(const String& Text, size_t i) {
    const Char c = Text[i];
    switch (State) {
      case TSqlQuote::None:
        if (c == u'\'') State = TSqlQuote::Single;
        else if (c == u'"') State = TSqlQuote::Double;
        else if (c == u'`') State = TSqlQuote::Back;
        else if (c == u'[') State = TSqlQuote::Bracket;
        return i + 1;
      case TSqlQuote::Single: return Close(Text, i, u'\'');
      case TSqlQuote::Double: return Close(Text, i, u'"');
      case TSqlQuote::Back: return Close(Text, i, u'`');
      case TSqlQuote::Bracket:
        // A bracketed name has no escape: its first "]" ends it. A doubled "]" in a value
        // therefore makes the statement fail to prepare instead of going on as SQL.
        if (c == u']') State = TSqlQuote::None;
        return i + 1;
    }
    return i + 1;
  }

 private:
  // Inside a quoted text a doubled quote stands for one and the text goes on.
  size_t Close(const String& Text, size_t i, Char Quote) {
    if (Text[i] != Quote) return i + 1;
    if (i + 1 < Text.size() && Text[i + 1] == Quote) return i + 2;
    State = TSqlQuote::None;
    return i + 1;
  }
};

// The length of the comment starting at Text[i] outside any quotes (0: none there).
size_t CommentLength(const String& Text, size_t i) {
  if (i + 1 >= Text.size()) return 0;
  if (Text[i] == u'-' && Text[i + 1] == u'-') {
    const size_t end = Text.find(u'\n', i);
    return (end == String::npos ? Text.size() : end) - i;
  }
  if (Text[i] == u'/' && Text[i + 1] == u'*') {
    const size_t end = Text.find(u"*/", i + 2);
    return (end == String::npos ? Text.size() : end + 2) - i;
  }
  return 0;
}

}  // namespace

String FillPlaceholders(const String& Text,
                        const std::function<bool(const String& Name, TSqlQuote Where, String& Value)>& ValueOf) {
  if (Text.find(u'{') == String::npos) return Text;
  String out;
  out.reserve(Text.size());
  TSqlScanner scan;
  size_t i = 0;
  while (i < Text.size()) {
    if (scan.State == TSqlQuote::None) {
      if (const size_t n = CommentLength(Text, i)) {
        out.append(Text, i, n);
        i += n;
        continue;
      }
    }
    if (Text[i] == u'{') {
      const size_t close = Text.find(u'}', i + 1);
      String value;
      if (close != String::npos && ValueOf(Text.substr(i + 1, close - i - 1), scan.State, value)) {
        out += value;
        i = close + 1;
        continue;
      }
    }
    const size_t next = scan.Step(Text, i);
    out.append(Text, i, next - i);
    i = next;
  }
  return out;
}

namespace {

bool IsNameChar(Char c) { return (c < 128 && (std::isalnum(static_cast<int>(c)) || c == u'_')) || c >= 128; }

// The words of a statement outside quotes and comments, upper-cased, each with the name written
// right after it (a bracketed, quoted or bare name, without its brackets or quotes).
struct TStatementWords {
  std::vector<String> Words, NextNames;
};

TStatementWords ReadStatementWords(const String& S) {
  TStatementWords r;
  size_t i = 0;
  auto name = [&](size_t& p) {
    for (;;) {
      while (p < S.size() && (S[p] == u' ' || S[p] == u'\t' || S[p] == u'\r' || S[p] == u'\n')) ++p;
      const size_t comment = p < S.size() ? CommentLength(S, p) : 0;
      if (comment == 0) break;
      p += comment;
    }
    if (p >= S.size()) return String();
    const Char open = S[p];
    const Char close = open == u'[' ? u']' : open == u'"' || open == u'`' || open == u'\'' ? open : 0;
    if (close) {
      const size_t end = S.find(close, p + 1);
      const String n = S.substr(p + 1, end == String::npos ? String::npos : end - p - 1);
      p = end == String::npos ? S.size() : end + 1;
      return n;
    }
    const size_t start = p;
    while (p < S.size() && IsNameChar(S[p])) ++p;
    return S.substr(start, p - start);
  };
  while (i < S.size()) {
    if (const size_t n = CommentLength(S, i)) {
      i += n;
      continue;
    }
    const Char c = S[i];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      name(i);  // a quoted text or name, skipped as a whole
      continue;
    }
    if (!IsNameChar(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < S.size() && IsNameChar(S[i])) ++i;
    r.Words.push_back(UpperCase(S.substr(start, i - start)));
    size_t p = i;
    String next = name(p);
    // A name with its schema ("main.t") is the name after the dot.
    while (p < S.size() && S[p] == u'.') {
      ++p;
      next = name(p);
    }
    r.NextNames.push_back(next);
  }
  return r;
}

}  // namespace

String StatementTable(const String& Statement) {
  const TStatementWords w = ReadStatementWords(Statement);
  const size_t n = w.Words.size();
  auto after = [&](const char16_t* Word) -> String {
    for (size_t i = 0; i < n; ++i)
      if (w.Words[i] == Word) return w.NextNames[i];
    return String();
  };
  // The statement's own verb: the first of these words (a WITH clause may come before it).
  for (size_t i = 0; i < n; ++i) {
    const String& v = w.Words[i];
    if (v == u"INSERT" || v == u"REPLACE") return after(u"INTO");
    if (v == u"UPDATE") {
      // UPDATE OR ROLLBACK t
      if (i + 1 < n && w.Words[i + 1] == u"OR") return i + 2 < n ? w.NextNames[i + 2] : String();
      return w.NextNames[i];
    }
    if (v == u"DELETE") return after(u"FROM");
    if (v == u"SELECT") break;
  }
  return after(u"FROM");
}
