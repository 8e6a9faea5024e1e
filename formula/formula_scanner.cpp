// The scanner: reads the formula or program text one token at a time.
#include <algorithm>
#include <cmath>

#include "formula/formula.h"
#include "formula/formula_internal.h"
#include "platform/rtl/SysUtils.h"

using namespace formula_detail;

namespace {

// Limits that keep malformed or hostile texts from exhausting the machine.
constexpr Integer kMaxScanDepth = 32;         // nested look-aheads ("+ + + + ...")
// Counted over the whole text since SetInput, not per constant. Ten levels of constants that each
// name the next one four times would need over a million substitutions, and this stops them early.
constexpr Integer kMaxSubstitutions = 50000;  // constant substitutions per text
// Measured in characters with the closing zero included, 4194304 in all. It is checked when a
// constant is put in, not when SetInput takes the text.
constexpr std::size_t kMaxInputLength = 1 << 22;

inline bool IsBlank(Char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
inline bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
inline bool IsHexDigit(Char c) {
  return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Keys are upper case because ScanToken folds the name before the lookup. It looks here before
// constants and functions, so a constant named LOOP would never be substituted.
const std::unordered_map<String, Char>& Keywords() {
  static const std::unordered_map<String, Char> k = {
      {u"GLOBAL", fcGlobalVar}, {u"CONST", fcConst},   {u"SUB", fcSub},
      {u"XOR", fcXor},          {u"BXOR", fcBXor},     {u"LIKE", fcLike},
      {u"PI", fcNumber},        {u"CONDITION", fcCondition}, {u"LOOP", fcLoop},
      {u"TILL", fcTill},        {u"SERIES", fcSeries}, {u"RETURN", fcReturn},
  };
  return k;
}

// Maps a name to its row in BuiltinFunctions, and that row number is what the fcBuiltin token
// carries in data. The map is built on first use and never refreshed; of two rows with the same
// name the first wins, since emplace keeps an existing key.
const std::unordered_map<String, Integer>& BuiltinIndex() {
  static const std::unordered_map<String, Integer> m = [] {
    std::unordered_map<String, Integer> r;
    for (Integer i = 0; i < BuiltinFunctionCount; ++i) r.emplace(BuiltinFunctions[i].name, i);
    return r;
  }();
  return m;
}

}  // namespace

// The added zero is the end mark that the scanning loops stop at, so a zero inside the text ends
// it there. Expansions and counters belong to one text and restart here; pos, spos and lines are
// not touched.
void TFormulaEngine::SetInput(const String& text) {
  input = text;
  input.push_back(0);
  fexpansions.clear();
  fsubstitutions = 0;
  fscantoodeep = false;
}

// A peek puts back pos, spos and lines only. Constants it expanded stay in the input, which keeps
// the saved position valid because they are replaced at or after it. tmp, data and ferror are left
// as the peeked token set them.
Char TFormulaEngine::NextToken(bool peek, bool asstring, bool nolookup) {
  // Done only at the outermost level: inside a look-ahead pos runs ahead and will be put back, so
  // an expansion dropped there could still be needed.
  if (fscandepth == 0 && !fexpansions.empty()) {
    // Scanning never goes back before the current position, so expansions that end
    // before it can no longer hold the identifier being read.
    const Integer p = pos;
    std::erase_if(fexpansions, [p](const TExpansion& e) { return e.end <= p; });
  }
  if (!peek) {
    Char t = ScanToken(asstring, nolookup);
    if (fscandepth == 0 && fscantoodeep) {
      // A run of operators deeper than the look-ahead allows: the text is refused as a
      // whole rather than read one way or the other.
      fscantoodeep = false;
      ferror = ER_SYNTAX;
      return fcError;
    }
    return t;
  }
  Integer p = pos, sp = spos, l = lines;
  ++fpeeking;
  Char t;
  try {
    t = ScanToken(asstring, nolookup);
  } catch (...) {
    // The counter must also go down when a scan throws, or later reads would behave as look-aheads
    // and leave the second character of pairs such as ++ unconsumed.
    --fpeeking;
    throw;
  }
  --fpeeking;
  pos = p;
  spos = sp;
  lines = l;
  return t;
}

// Positions are 1-based and each expansion covers start up to, but not including, end. With A
// defined as B+1 and B as A, reading A gives B+1, then A+1 with the chain A, B; the next A is
// found in the chain and refused. False makes ScanToken report ER_SYNTAX.
bool TFormulaEngine::SubstituteConstant(Integer ci, Integer start, Integer len,
                                        const String& value) {
  // A constant met again inside text that its own expansion produced would expand forever.
  std::vector<Integer> chain;
  // Every expansion around the identifier adds its constants, so the chain holds all constants
  // that led to this place, each once.
  for (const TExpansion& e : fexpansions) {
    if (e.start <= start && start < e.end) {
      for (Integer c : e.consts) {
        if (c == ci) return false;
        if (std::find(chain.begin(), chain.end(), c) == chain.end()) chain.push_back(c);
      }
    }
  }
  if (++fsubstitutions > kMaxSubstitutions) return false;
  if (input.size() - len + value.size() > kMaxInputLength) return false;
  const Integer vlen = Integer(value.size());
  const Integer delta = vlen - len;
  // Keeps the recorded ranges in step with the text. Replacing 3 characters at 5 by 7 gives a
  // delta of 4: a range 10 to 12 moves to 14 to 16, and an enclosing range 1 to 9 grows to 1 to
  // 13.
  for (TExpansion& e : fexpansions) {
    if (e.start >= start + len) {
      e.start += delta;
      e.end += delta;
    } else if (e.end > start) {
      // An identifier may run past the end of an expansion. The range is then stretched over the
      // whole new value, so the recursion check still sees it.
      e.end = std::max(e.end, start + len) + delta;
      if (e.start > start) e.start = start;
    }
  }
  chain.push_back(ci);
  // Added after the loop above, because this range is already given in positions of the new text
  // and must not be shifted.
  fexpansions.push_back({start, start + vlen, std::move(chain)});
  input.replace(start - 1, len, value);
  return true;
}

// Looks at raw text and expands no constants, so a letter only means that a constant might stand
// there. It must skip the same things as ScanToken; otherwise an operator and its partner would be
// missed or wrongly joined.
Char TFormulaEngine::SignificantCharAhead() const {
  // Skips blanks and comments the way ScanToken does, without moving.
  Integer p = pos;
  auto at = [this](Integer q) { return At(q); };
  for (;;) {
    while (IsBlank(at(p))) ++p;
    if (at(p) == u'{') {
      ++p;
      while (at(p) != u'}' && at(p) != 0) ++p;
      while (at(p) == u'}' || IsBlank(at(p))) ++p;
    }
    if (at(p) == u'/' && at(p + 1) == u'/') {
      while (at(p) != 10 && at(p) != 0) ++p;
      continue;
    }
    return at(p);
  }
}

// Reads one token from pos: the result is its code, tmp its text, data its number or index, and
// ferror the reason for an fcError. For operators that can form pairs it calls NextToken, which
// comes back here one level deeper.
Char TFormulaEngine::ScanToken(bool asstring, bool nolookup) {
  // The destructor lowers the depth on each return and on exceptions, which NextToken needs to
  // recognise the outermost call.
  struct Depth {
    Integer& d;
    explicit Depth(Integer& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(fscandepth);

// Entered again after a line comment and after a constant was put in, so the inserted text is
// scanned like typed text and an empty constant simply gives way to the next token.
restart:
  ferror = ER_Ok;
  tmp.clear();
  if (fscandepth > kMaxScanDepth) {
    // The operators waiting above take this fcError merely as "not my partner" and would return
    // normally. The flag survives them, and NextToken turns it into an error at the outermost
    // level.
    fscantoodeep = true;
    ferror = ER_SYNTAX;
    return fcError;
  }

  // blanks
  while (IsBlank(Cur())) {
    if (Cur() == 10) {
      spos = 1;
      ++lines;
      soffset = 0;
    }
    Advance();
  }
  // one brace comment
  if (Cur() == u'{') {
    Advance();
    while (Cur() != u'}' && Cur() != 0) {
      Advance();
      if (Cur() == 10) {
        spos = 1;
        ++lines;
      }
    }
    // Takes a whole run of closing braces and blanks, so "{a}} x" goes on at x.
    while (Cur() == u'}' || IsBlank(Cur())) {
      if (Cur() == 10) {
        spos = 1;
        ++lines;
      }
      Advance();
    }
  }
  // line comment
  if (Cur() == u'/' && At(pos + 1) == u'/') {
    while (Cur() != 10 && Cur() != 0) ++pos;
    if (Cur() == 10) {
      spos = 1;
      ++lines;
      ++pos;
    }
    // Starting over lets blanks, a brace comment or more line comments follow.
    goto restart;
  }

  const Char c = Cur();
  // The position stays on the end mark, so further reads give fcEnd again.
  if (c == 0) return fcEnd;

  // string literals
  if (c == u'"' || c == u'\'' || c == u'#') {
    // Pieces that touch form one string: 'ab'#33"c" gives ab!c. A blank between them ends the
    // string.
    while (Cur() == u'"' || Cur() == u'\'' || Cur() == u'#') {
      const Char q = Cur();
      if (q == u'#') {
        Advance();
        if (!IsDigit(Cur())) {
          ferror = ER_SYNTAX;
          return fcError;
        }
        String digits;
        while (IsDigit(Cur())) {
          digits.push_back(Cur());
          Advance();
        }
        Integer v = 0;
        if (!TryStrToInt(digits, v)) {  // the character code must fit an Integer
          ferror = ER_SYNTAX;
          return fcError;
        }
        // Only the low 16 bits are kept, so #65601 gives the same character as #65, an A.
        tmp.push_back(Char(v & 0xFFFF));
      } else {
        Advance();
        while (Cur() != q) {
          if (Cur() == 0) {  // the quoted piece is not closed before the end of the text
            ferror = ER_SYNTAX;
            return fcError;
          }
          tmp.push_back(Cur());
          Advance();
          // A doubled quote after a copied character stands for one quote: 'it''s' reads as it's.
          if (Cur() == q && At(pos + 1) == q) {
            tmp.push_back(q);
            Advance();
            Advance();
          }
        }
        Advance();
      }
    }
    return fcString;
  }

  // identifiers
  if (IsLetter(c)) {
    const Integer start = pos;
    while (IsLetter(Cur()) || IsDigit(Cur())) {
      tmp.push_back(Cur());
      Advance();
    }
    const String up = AsciiUpper(tmp);
    const auto& kw = Keywords();
    auto k = kw.find(up);
    if (k != kw.end()) {
      // LookupIdentifier returns fcSub and fcGlobalVar too, but with an index from 0 up. The -1 is
      // what tells the bare keyword from a name.
      if (k->second == fcNumber)
        data = 3.141592653589793;
      else if (k->second == fcSub || k->second == fcGlobalVar)
        data = -1;  // the keyword, not a name: no index
      return k->second;
    }
    if (!fexsyntax) {
      auto ci = fconstindex.find(up);
      if (ci != fconstindex.end()) {
        const Integer len = Integer(tmp.size());
        const String value = ConstTable[ci->second].value;
        if (!SubstituteConstant(ci->second, start, len, value)) {
          ferror = ER_SYNTAX;
          return fcError;
        }
        // Steps back to where the identifier began, which is now the first character of the value.
        // offset and soffset collect the difference in length: 2 characters replaced by 5 add -3.
        pos -= len;
        spos -= len;
        offset += len - Integer(value.size());
        soffset += len - Integer(value.size());
        goto restart;
      }
    }
    // The caller gets the plain name in tmp. Keywords and constants have already been handled, so
    // those are not suppressed by nolookup.
    if (nolookup) return fcIdent;
    Char t = LookupIdentifier(tmp);
    if (t != fcIdent) return t;
    if (fexgetvar) return fcExtern;
    if (funquotedstring || asstring) return fcString;
    ferror = ER_UNKNOWN;
    // Leaves the position on the last character of the unknown name rather than behind it.
    --pos;
    --spos;
    return fcError;
  }

  // "$": hexadecimal number or the indirect variable form
  if (c == u'$') {
    Advance();
    tmp = u"$";
    // The first character after the sign must be a decimal digit: $0FF is 255, while $FF returns
    // the bare sign and leaves FF to be read as a name.
    if (IsDigit(Cur())) {
      tmp.push_back(Cur());
      Advance();
      while (IsHexDigit(Cur())) {
        tmp.push_back(Cur());
        Advance();
      }
    }
    if (tmp.size() == 1) return u'$';
    Integer v = 0;
    if (!TryStrToInt(tmp, v)) {  // more than 32 bits
      ferror = ER_SYNTAX;
      return fcError;
    }
    data = v;
    return fcNumber;
  }

  // numbers
  if (IsDigit(c) || (c == u'.' && fnozero)) {
    tmp.push_back(c);
    Advance();
    while (IsDigit(Cur())) {
      tmp.push_back(Cur());
      Advance();
    }
    if (Cur() == u'.') {
      tmp.push_back(Cur());
      Advance();
      while (IsDigit(Cur())) {
        tmp.push_back(Cur());
        Advance();
      }
    }
    // An E directly behind the digits is always taken as an exponent, never as the start of a
    // name.
    if (Cur() == u'E' || Cur() == u'e') {
      tmp.push_back(Cur());
      Advance();
      if (Cur() == u'+' || Cur() == u'-') {
        tmp.push_back(Cur());
        Advance();
      }
      while (IsDigit(Cur())) {
        tmp.push_back(Cur());
        Advance();
      }
    }
    // Fixed separators make 1.5 read the same under any regional setting.
    static const TFormatSettings fs = [] {
      TFormatSettings f = TFormatSettings::Invariant();
      f.DecimalSeparator = u'.';
      f.ThousandSeparator = 0;
      return f;
    }();
    double v = 0;
    if (!TryStrToFloat(tmp, v, fs) || !std::isfinite(v)) {
      ferror = ER_SYNTAX;
      return fcError;
    }
    data = v;
    return fcNumber;
  }

  switch (c) {
    case u'!': case u'%': case u'&': case u'(': case u')': case u'*': case u'+': case u',':
    case u'-': case u'.': case u'/': case u';': case u'@': case u'[': case u'\\': case u']':
    case u'^': case u'|': {
      Advance();
      // Only these characters combine with the token that follows (blanks and comments
      // may stand between the two).
      Char pair = 0;
      switch (c) {
        case u';': pair = u')'; break;
        case u'+': pair = u'+'; break;
        case u'-': pair = u'-'; break;
        case u'|': pair = u'|'; break;
        case u'&': pair = u'&'; break;
        case u'!': pair = u'!'; break;
        default: return c;
      }
      // Look at the following token only when it can be the partner: its first character
      // is the partner, or it is a name that a constant may turn into the partner.
      const Char ahead = SignificantCharAhead();
      // A semicolon without its partner is returned as a comma, so both separate arguments. With a
      // closing parenthesis next the two become one token, and (a;b;) reads like (a,b).
      if (ahead != pair && !IsLetter(ahead)) return c == u';' ? Char(u',') : c;
      Char next = NextToken(true, false, false);
      // In +++ the look-ahead from the first plus already sees fcInc, which is not a plain plus,
      // so the result is + followed by fcInc. With ++++ it sees a plain plus, and the result is
      // fcInc twice.
      if (next != pair) return c == u';' ? Char(u',') : c;
      // Inside a look-ahead the position is put back anyway: only the code matters, and
      // not consuming the second character keeps runs of operators linear.
      if (fpeeking == 0) NextToken(false, false, false);
      switch (c) {
        case u';': return u')';
        case u'+': return fcInc;
        case u'-': return fcDec;
        case u'|': return fcBOr;
        case u'&': return fcBAnd;
        default: return fcBNot;
      }
    }
    case u':':
      if (At(pos + 1) == u'=') {
        Advance();
        Advance();
        return fcAssign;
      }
      ferror = ER_SYNTAX;
      return fcError;
    case u'=':
      Advance();
      if (Cur() == u'=') {
        Advance();
        return fcLike;
      }
      return u'=';
    case u'>':
      Advance();
      if (Cur() == u'=') {
        Advance();
        return fcGE;
      }
      if (Cur() == u'>') {
        Advance();
        return fcShr;
      }
      return u'>';
    case u'<':
      Advance();
      if (Cur() == u'=') {
        Advance();
        return fcLE;
      }
      if (Cur() == u'<') {
        Advance();
        return fcShl;
      }
      if (Cur() == u'>') {
        Advance();
        return fcNE;
      }
      return u'<';
    default:
      break;
  }
  // The character is not consumed, so a caller that went on reading would meet it again.
  ferror = ER_ILLEGAL;
  return fcError;
}

// The order decides which meaning wins: built-in functions, user functions, variables of the
// current formula, those of the main formula, then sub-formulas. A variable called SIN can
// therefore not be reached by name. data receives the index within the list that matched.
Char TFormulaEngine::LookupIdentifier(const String& name) {
  const String up = AsciiUpper(name);
  const auto& bi = BuiltinIndex();
  auto b = bi.find(up);
  if (b != bi.end()) {
    data = b->second;
    return fcBuiltin;
  }
  for (std::size_t i = 0; i < userfunc.size(); ++i)
    if (userfunc[i]->name == up) {
      data = Double(i);
      return fcUserFunc;
    }
  Integer i = FindInFormula(*pformula, name, pformula->paramcount);
  if (i >= 0) {
    data = i;
    if (i < Integer(usedvars.size())) usedvars[i] = true;
    return fcVar;
  }
  // When the main formula is the current one, its variables were searched just above and count as
  // fcVar.
  if (pformula != &formula) {
    i = FindInFormula(formula, name, formula.paramcount);
    if (i >= 0) {
      data = i;
      return fcGlobalVar;
    }
  }
  for (std::size_t k = 0; k < fsubformula.size(); ++k)
    if (SameName(fsubformula[k]->name, name)) {
      data = Double(k);
      return fcSub;
    }
  return fcIdent;
}
