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
  const String word = NormalTypeWord(TypeNameOfWord(TypeWord));
  if (word == u"DATE" || word == u"TIME" || word == u"DATETIME") return u"TEXT";
  if (word == u"BOOLEAN") return u"INTEGER";
  if (word == u"IMAGE" || word == u"FILE" || word == u"BLOB") return u"BLOB";
  return word;
}

namespace {

bool IsTypeWordChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 128;
}

// Where the column constraints of a type word begin: at its first word (outside quotes) that
// starts one; the word's length when none does.
size_t ConstraintsStart(const String& Word) {
  static const char16_t* const starts[] = {u"CONSTRAINT", u"PRIMARY", u"NOT",     u"NULL",      u"UNIQUE", u"CHECK",
                                           u"DEFAULT",    u"COLLATE", u"REFERENCES", u"GENERATED", u"AS"};
  bool quoted = false;
  for (size_t i = 0; i < Word.size();) {
    const Char c = Word[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || !IsTypeWordChar(c) || (i > 0 && IsTypeWordChar(Word[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < Word.size() && IsTypeWordChar(Word[end])) ++end;
    const String w = Word.substr(i, end - i);
    for (const char16_t* s : starts)
      if (SameText(w, s)) return i;
    i = end;
  }
  return Word.size();
}

}  // namespace

String TypeNameOfWord(const String& TypeWord) { return Trim(TypeWord.substr(0, ConstraintsStart(TypeWord))); }

String ConstraintsOfTypeWord(const String& TypeWord) { return Trim(TypeWord.substr(ConstraintsStart(TypeWord))); }

String TypeWordProblem(const String& TypeWord) {
  Integer depth = 0;
  for (size_t i = 0; i < TypeWord.size(); ++i) {
    const Char c = TypeWord[i];
    if (c == u'\'') {
      // A text: '' stands for one quote; no ";" in it, and it ends.
      for (++i;; ++i) {
        if (i >= TypeWord.size()) return u"a text in single quotes is not closed";
        if (TypeWord[i] == u';') return u"a text in single quotes holds \";\"";
        if (TypeWord[i] != u'\'') continue;
        if (i + 1 < TypeWord.size() && TypeWord[i + 1] == u'\'') {
          ++i;
          continue;
        }
        break;
      }
      continue;
    }
    if (c == u'-' && i + 1 < TypeWord.size() && TypeWord[i + 1] == u'-') return u"\"--\" starts a comment";
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (--depth < 0) return u"a \")\" closes no \"(\"";
    } else if (!IsTypeWordChar(c) && c != u' ' && c != u'\t' && c != u',' && c != u'+' && c != u'-' && c != u'.') {
      return (c < 32 ? u"a control character" : u"\"" + String(1, c) + u"\"") +
             String(u" is no part of a type name or of a column constraint with literal values");
    }
  }
  if (depth > 0) return u"a \"(\" is not closed";
  return String();
}

String BracketNameProblem(const String& Name) {
  if (Name.find(u']') != String::npos) return u"the name holds \"]\", which ends a name in brackets";
  if (Name.find(u'\0') != String::npos) return u"the name holds a NUL character";
  return String();
}

String CreateTableSQL(TCustomIniFile* Ini, const String& Table) {
  const auto refuse = [&Table](const String& Key, const String& What) {
    throw EDatabaseError(u"tables.ini: [" + Table + u"]" + (Key.empty() ? String() : u" " + Key) + u": " + What +
                         u"; no table was created");
  };
  TStringList keys;
  Ini->ReadSection(Table, &keys);
  if (const String problem = BracketNameProblem(Table); !problem.empty()) refuse(String(), problem);
  String sql = u"CREATE TABLE [" + Table + u"] (id INTEGER PRIMARY KEY ASC";
  for (Integer k = 0; k < keys.Count(); ++k) {
    const String key = keys[k];
    if (key.empty()) continue;
    const String name = key.substr(1);
    if (String(u"_-+^>*").find(key[0]) != String::npos)
      if (const String problem = BracketNameProblem(name); !problem.empty()) refuse(key, problem);
    switch (key[0]) {
      case u'_':
      case u'-': {
        const String notNull = key[0] == u'-' ? String(u" NOT NULL") : String();
        const String word = Ini->ReadString(Table, key, u"INTEGER");
        if (const String problem = TypeWordProblem(word); !problem.empty())
          refuse(key, u"the type word \"" + word + u"\" cannot go into SQL: " + problem);
        const String type = MapFieldType(word);
        const String constraints = ConstraintsOfTypeWord(word);
        sql += u", [" + name + u"] " + type + notNull + (constraints.empty() ? String() : u" " + constraints);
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
  // Constraints follow all columns. Both names are bracketed, so that a table named like an
  // SQL keyword ("order", "group") still gets its constraint.
  for (Integer k = 0; k < keys.Count(); ++k) {
    const String key = keys[k];
    if (key.empty() || key[0] != u'^') continue;
    const String target = Ini->ReadString(Table, key, u"ERROR");
    if (const String problem = BracketNameProblem(target); !problem.empty()) refuse(key, problem);
    sql += u", FOREIGN KEY([" + key.substr(1) + u"]) REFERENCES [" + target + u"](id) ON DELETE CASCADE";
  }
  return sql + u"); ";
}

std::unique_ptr<TStringList> CreateTablesSQL(const String& TablesIniPath) {
  auto result = std::make_unique<TStringList>();
  TMemIniFile ini(TablesIniPath);
  TStringList sections;
  ini.ReadSections(&sections);
  for (Integer s = 0; s < sections.Count(); ++s) result->Add(CreateTableSQL(&ini, sections[s]));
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
