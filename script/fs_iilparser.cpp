/*
 * Compiles script text into an XML intermediate document by walking a grammar that is itself XML.
 * SelectLanguage takes the shared, prepared grammar and configures the scanner; MakeILScript then
 * starts the walker at the program rule. The walker appends XML lines to FLines, which are finally
 * parsed into FILScript. The scanner position and the length of FLines are the backtracking state:
 * a failed rule rewinds the first, and a failed rule with a node cuts back the second. Used units
 * go through a nested parser whose output is spliced into FLines. A language has to be selected
 * beforehand or by a #language line, otherwise no rule is walked.
 */
#include "script/fs_iilparser.h"

#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iconst.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"

FENWIC_IMPLEMENT_CLASS(TfsILParser, TObject)

namespace {

const char16_t* const SNestingTooDeep = u"Program nesting is too deep";

// Case-insensitive comparison that folds ASCII letters by arithmetic, so 'a' (97) becomes 65 and
// equals 'A'. AnsiUpperChar is called only for differing pairs in which at least one character is
// 128 or above.
bool SameTextFast(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    Char x = a[i], y = b[i];
    if (x == y) continue;
    if (x < 128 && y < 128) {
      if (x >= u'a' && x <= u'z') x -= 32;
      if (y >= u'a' && y <= u'z') y -= 32;
      if (x != y) return false;
    } else if (AnsiUpperChar(x) != AnsiUpperChar(y)) {
      return false;
    }
  }
  return true;
}

String Lower(const String& s) { return AnsiLowerCase(s); }

}  // namespace

// One element of the grammar, prepared for the walker: its kind, its lower-cased text and node,
// its add attributes, its error text and its children.
struct TfsILParser::TRule {
  enum TKind : Byte {
    kRule, kChar, kKeyword, kIdent, kNumber, kString, kFRString, kEOL,
    kSequence, kSwitch, kOptionalSwitch, kLoop, kOptionalLoop, kOptional, kRef
  };
  TKind Kind = kRule;
  // Decides when the node is closed: a definition closes it after its children, a nested element
  // before them.
  bool TopLevel = false;
  String Name;
  String Text;
  String Node;
  // This flag and the next are worked out once here, so that the walker need not compare strings
  // for each element it closes.
  bool NodeIsUses = false;
  bool NodeIsExpr = false;
  // Name of the empty element written once this element has matched. Its text is AddText, or the
  // token read when AddText is empty.
  String Add;
  String AddText;
  // Set whenever the element has an err attribute, even if the grammar's errors element has no
  // entry of that name; ErrMsg is then empty.
  bool HasErr = false;
  String ErrMsg;
  // Copied to FFinalError together with this element's error. It lets an enclosing loop drop the
  // error once the loop has completed a pass.
  bool Term = false;
  bool SkipBlanks = true;  // char: skip="0" clears it
  bool LoopSkip = false;   // loops: skip="1"
  Integer Target = -1;     // rule references: the definition, -1 when the grammar lacks it
  std::vector<Integer> Children;
};

// A language's grammar as read from the registry and prepared for the walker. Built once under
// the cache's lock and never changed afterwards, so parsers on any thread may read it at once.
struct TfsILParser::TLanguage {
  TfsXMLDocument Grammar;
  std::vector<TRule> Rules;
  // Index into Rules, or -1 when the grammar defines no program rule.
  Integer ProgramRule = -1;
  // The grammar's types element (added empty when the grammar has none), copied into every
  // intermediate code.
  TfsXMLItem* Types = nullptr;
  // The scanner settings: the keywords, and the other children of the parser element as
  // (lower-cased name, text) in document order.
  std::vector<String> Keywords;
  std::vector<std::pair<String, String>> Settings;
};

TfsILParser::TfsILParser(TfsScript* AProgram)
    : FProgram(AProgram),
      FILScript(new TfsXMLDocument),
      FParser(new TfsParser),
      FUsesList(new TStringList) {}

// The script in FProgram is not owned and stays; the shared grammar is released by its own
// pointer.
TfsILParser::~TfsILParser() {
  delete FUsesList;
  delete FParser;
  delete FILScript;
}

const TfsXMLDocument* TfsILParser::Grammar() const { return FLanguage ? &FLanguage->Grammar : nullptr; }

// ---------------------------------------------------------------------------------------------
// Language selection
// ---------------------------------------------------------------------------------------------

// The prepared grammar of the named language. Reading and preparing a grammar costs far more
// than compiling a short expression, so each language is prepared on its first use only and
// kept for the life of the process; a grammar that RegisterGrammar replaced is prepared anew.
std::shared_ptr<const TfsILParser::TLanguage> TfsILParser::LoadLanguage(const String& LangName) {
  // Version is the number of the whole registry at the time of preparation, so a change of that
  // number makes the entries of all languages stale, and each is prepared again on its next use.
  struct TEntry {
    unsigned Version;
    std::shared_ptr<const TLanguage> Language;
  };
  // Function-local, so that it is ready whenever the first compile runs; never destroyed, so
  // that a compile during the shutdown of another static still finds it.
  static std::mutex* const lock = new std::mutex;
  static auto* const cache = new std::unordered_map<String, TEntry>;

  // Upper-cased so that spellings differing only in case share one entry.
  const String key = AnsiUpperCase(LangName);
  // Held during the whole preparation, so a second thread asking for the same language waits and
  // then finds the entry.
  std::lock_guard<std::mutex> guard(*lock);
  // Read before the grammar text is fetched. If a grammar is registered in between, the entry
  // carries the older number and is rebuilt next time; read afterwards, it could pass old text off
  // as current.
  const unsigned version = GrammarRegistryVersion();
  auto it = cache->find(key);
  if (it != cache->end() && it->second.Version == version) return it->second.Language;

  const String text = FindGrammar(LangName);
  auto language = std::make_shared<TLanguage>();
  {
    TStringStream stream(text);
    language->Grammar.LoadFromStream(&stream);
  }
  TfsXMLItem* root = language->Grammar.Root();
  TfsXMLItem* parser = root->FindItem(u"parser");
  TfsXMLItem* keywords = parser->FindItem(u"keywords");
  language->Keywords.reserve(keywords->Count());
  // A keyword is the name of its element, not a text attribute.
  for (Integer i = 0; i < keywords->Count(); ++i) language->Keywords.push_back(keywords->Items(i)->Name());
  language->Settings.reserve(parser->Count());
  for (Integer i = 0; i < parser->Count(); ++i) {
    TfsXMLItem* item = parser->Items(i);
    language->Settings.emplace_back(Lower(item->Name()), item->Prop(u"text"));
  }
  CompileGrammar(*language);
  // Looked up after the rules are built, so that an added empty types element is no rule.
  language->Types = root->FindItem(u"types");

  // From here the language is reachable only as const. Replacing a stale entry does not disturb
  // parsers still using the old one, since their shared pointers keep it alive.
  std::shared_ptr<const TLanguage> result = std::move(language);
  (*cache)[key] = TEntry{version, result};
  return result;
}

void TfsILParser::SelectLanguage(const String& LangName) {
  // Comes first because the flag settings below react to one value only, such as "1" for
  // casesensitive; with any other value the scanner stays as Clear left it.
  FParser->Clear();
  FLangName = LangName;
  FLanguage = LoadLanguage(LangName);
  // A bare pointer into the vector owned by FLanguage, so both must change together.
  FRules = FLanguage->Rules.data();
  FProgramRule = FLanguage->ProgramRule;

  FParser->Keywords()->BeginUpdate();
  for (const String& keyword : FLanguage->Keywords) FParser->Keywords()->Add(keyword);
  FParser->Keywords()->EndUpdate();

  for (const auto& [name, value] : FLanguage->Settings) {
    if (name == u"commentline1")
      FParser->SetCommentLine1(value);
    else if (name == u"commentline2")
      FParser->SetCommentLine2(value);
    else if (name == u"commentblock1")
      FParser->SetCommentBlock1(value);
    else if (name == u"commentblock2")
      FParser->SetCommentBlock2(value);
    else if (name == u"stringquotes")
      FParser->SetStringQuotes(value);
    else if (name == u"hexsequence")
      FParser->SetHexSequence(value);
    else if (name == u"identchars")
      FParser->ConstructCharset(value);
    else if (name == u"specstrchar") {
      if (value == u"1") FParser->SetSpecStrChar(true);
    } else if (name == u"casesensitive") {
      if (value == u"1") FParser->SetCaseSensitive(true);
    } else if (name == u"skipeol") {
      if (value == u"0") FParser->SetSkipEOL(false);
    } else if (name == u"skipchar")
      FParser->SetSkiPChar(value);
    else if (name == u"declarevars") {
      if (value == u"0") FNeedDeclareVars = false;
    }
  }

  // Adds characters 128 to 255 to the identifier set. It must follow the loop, because an
  // identchars setting builds the set that is extended here.
  if (FProgram && FProgram->ExtendedCharset()) {
    TfsIdentifierCharset set = FParser->IdentifierCharset();
    for (int c = 128; c < 256; ++c) set.set(c);
    FParser->SetIdentifierCharset(set);
  }
}

// Works in two passes. Definitions first reserve slots 0 to ruleCount - 1, so a reference can be
// resolved to a definition that comes later; then build fills each slot and appends the
// descendants. With three definitions, the first having two children, those children get indexes 3
// and 4.
void TfsILParser::CompileGrammar(TLanguage& L) {
  std::vector<TRule>& rules = L.Rules;
  TfsXMLItem* const root = L.Grammar.Root();
  rules.clear();
  L.ProgramRule = -1;
  TfsXMLItem* errors = nullptr;
  {
    const Integer p = root->Find(u"parser");
    if (p >= 0) {
      const Integer e = root->Items(p)->Find(u"errors");
      if (e >= 0) errors = root->Items(p)->Items(e);
    }
  }
  // Rule definitions first, so that their index equals their place among the root's children.
  std::unordered_map<String, Integer> byName;
  const Integer ruleCount = root->Count();
  rules.resize(ruleCount);
  for (Integer i = 0; i < ruleCount; ++i) {
    const String key = Lower(root->Items(i)->Name());
    byName.emplace(key, i);  // the first definition of a name counts
  }
  auto it = byName.find(u"program");
  if (it != byName.end()) L.ProgramRule = it->second;

  // Fills rule Index from item X (recursively for the children).
  std::function<void(Integer, TfsXMLItem*, bool)> build = [&](Integer index, TfsXMLItem* x, bool top) {
    // Filled as a local because the emplace_back calls below may move the vector's storage, which
    // would leave a reference to rules[index] dangling.
    TRule r;
    r.TopLevel = top;
    r.Name = x->Name();
    const String name = Lower(x->Name());
    // A definition is a plain rule whatever its name. Inside a rule the built-in names win, so a
    // definition called loop could not be reached by reference.
    if (top) r.Kind = TRule::kRule;
    else if (name == u"char") r.Kind = TRule::kChar;
    else if (name == u"keyword") r.Kind = TRule::kKeyword;
    else if (name == u"ident") r.Kind = TRule::kIdent;
    else if (name == u"number") r.Kind = TRule::kNumber;
    else if (name == u"string") r.Kind = TRule::kString;
    else if (name == u"frstring") r.Kind = TRule::kFRString;
    else if (name == u"eol") r.Kind = TRule::kEOL;
    else if (name == u"sequence") r.Kind = TRule::kSequence;
    else if (name == u"switch") r.Kind = TRule::kSwitch;
    else if (name == u"optionalswitch") r.Kind = TRule::kOptionalSwitch;
    else if (name == u"loop") r.Kind = TRule::kLoop;
    else if (name == u"optionalloop") r.Kind = TRule::kOptionalLoop;
    else if (name == u"optional") r.Kind = TRule::kOptional;
    else {
      // An unknown name is not an error yet; Target stays -1 and the walker raises only if it gets
      // there. The children of the parser element pass through here too and do no harm unless
      // walked.
      r.Kind = TRule::kRef;
      auto found = byName.find(name);
      if (found != byName.end()) r.Target = found->second;
    }
    if (!x->Text().empty()) {
      r.Text = Lower(x->Prop(u"text"));
      r.Node = Lower(x->Prop(u"node"));
      r.NodeIsUses = r.Node == u"uses";
      r.NodeIsExpr = r.Node == u"expr";
      r.Add = x->Prop(u"add");
      r.AddText = x->Prop(u"addtext");
      const String err = x->Prop(u"err");
      if (!err.empty()) {
        r.HasErr = true;
        if (errors) {
          const Integer e = errors->Find(err);
          if (e >= 0) r.ErrMsg = errors->Items(e)->Prop(u"text");
        }
      }
      r.Term = x->Prop(u"term") == u"1";
      const String skip = x->Prop(u"skip");
      // One attribute serves two kinds: "0" matters to char elements and "1" to loops.
      r.SkipBlanks = skip != u"0";
      r.LoopSkip = skip == u"1";
    }
    // Slots for all direct children are taken before any recursion, so siblings are adjacent and
    // grandchildren follow them.
    std::vector<Integer> children;
    for (Integer i = 0; i < x->Count(); ++i) {
      const Integer child = static_cast<Integer>(rules.size());
      rules.emplace_back();
      children.push_back(child);
    }
    // Copied, not moved, since the recursion below still needs the indexes after r has been moved
    // away.
    r.Children = children;
    rules[index] = std::move(r);
    for (Integer i = 0; i < x->Count(); ++i) build(children[i], x->Items(i), false);
  };
  for (Integer i = 0; i < ruleCount; ++i) build(i, root->Items(i), true);
}

// ---------------------------------------------------------------------------------------------
// Compiling
// ---------------------------------------------------------------------------------------------

bool TfsILParser::MakeILScript(const String& Text) {
  FLines.clear();
  FErrorMsg.clear();
  FErrorPos.clear();
  FFinalError = false;
  FAborted = false;
  // A nested unit parser starts at the depth of its includer, so the limit covers the whole chain
  // of units and not each unit alone.
  FDepth = FDepthBase;
  // The unit of an earlier compile error must not be taken for the unit of a new one.
  if (FProgram && FUnitName.empty()) FProgram->SetErrorUnit(String());

  FParser->SetText(Text);
  Integer start = 1;
  if (!Text.empty() && Text[0] == u'#') {
    FParser->SetPosition(2);
    const String word = FParser->GetWord();
    if (SameTextFast(word, u"language")) {
      // Scanner positions count from 1 and string indexes from 0. For "#language Foo" ended by CR
      // LF, the word ends at position 10, the CR has index 13, the name is cut from indexes 9 to
      // 12 and trimmed, and start becomes 16, the first character of the next line.
      const Integer from = FParser->Position();
      size_t cr = Text.find(u'\r', static_cast<size_t>(from - 1));
      if (cr == String::npos) cr = Text.size();
      const String name = Trim(StringView(Text).substr(from - 1, cr - (from - 1)));
      SelectLanguage(name);
      start = static_cast<Integer>(cr) + 1 + 2;
    }
  }

  FParser->SetPosition(start);
  bool ok = true;
  if (FProgramRule >= 0) ok = MatchGrammarRule(FProgramRule);

  // Both tests are needed: an optional element or a loop reports success even when something
  // inside it failed and left an error recorded.
  if (ok && FErrorMsg.empty()) {
    std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<program>\r\n";
    size_t total = text.size();
    // Only an estimate, two bytes being added per line for CR LF; characters beyond ASCII take
    // more bytes in UTF-8 and simply make the string grow.
    for (const String& line : FLines) total += line.size() + 2;
    text.reserve(total + 16);
    for (const String& line : FLines) {
      text += StringToUtf8(line);
      text += "\r\n";
    }
    text += "</program>\r\n";
    FLines.clear();
    TStringStream stream{AnsiString(std::move(text))};
    // Steps over the three bytes of the UTF-8 byte order mark.
    stream.SetPosition(3);
    FILScript->LoadFromStream(&stream);
    const TfsXMLItem* types = FLanguage ? FLanguage->Types : nullptr;
    // Copied into a new child, because the original belongs to the grammar that all parsers share.
    if (types) FILScript->Root()->Add()->Assign(types);
  } else {
    ok = false;
  }
  // Written on success too, so that empty strings replace the error of an earlier compile. After a
  // failed unit, the outer parser writes the values it took over from the nested one.
  if (FProgram) {
    FProgram->SetErrorPos(FErrorPos);
    FProgram->SetErrorMsg(FErrorMsg);
  }
  return ok;
}

bool TfsILParser::TokenMatches(const TRule& E, const String& Token) const {
  // An empty token means that nothing was read and never matches. A rule without text accepts any
  // other token, for example any identifier.
  if (Token.empty()) return false;
  if (E.Text.empty()) return true;
  if (FParser->CaseSensitive()) return Token == E.Text;
  return SameTextFast(Token, E.Text);
}

namespace {
// Restores the depth on every way out of the walker, including the exception for an invalid
// grammar.
struct DepthGuard {
  Integer& depth;
  explicit DepthGuard(Integer& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};
}  // namespace

// The walker recurses once per grammar element; the work that needs temporaries lives in the
// helpers below, kept out of line so that each level of the recursion takes little stack.
bool TfsILParser::MatchGrammarRule(Integer Index) {
  // After an abort no further element is tried, so the open levels unwind quickly.
  if (FAborted) return false;
  DepthGuard guard(FDepth);
  // FDepth includes the levels of the including units: a unit included at depth 1200 may open 1800
  // more. A reference takes two levels, one for itself and one for its definition.
  if (FDepth > MaxNesting) {
    AbortTooDeep();
    return false;
  }
  const TRule& E = FRules[Index];
  const Integer start = FParser->Position();
  const size_t mark = FLines.size();
  bool completed = false;
  String token;

  switch (E.Kind) {
    case TRule::kRule:
    case TRule::kSequence:
      completed = true;
      break;
    case TRule::kSwitch:
    case TRule::kOptionalSwitch:
      // The first matching alternative wins and is not reconsidered when something after the
      // switch fails, so the order in the grammar matters. Switches, loops and optionals return
      // from inside this statement, so add and node attributes on them have no effect.
      for (Integer child : E.Children)
        if (MatchGrammarRule(child)) return true;
      if (E.Kind == TRule::kOptionalSwitch) return true;
      RecordRuleError(E, start);
      return false;
    case TRule::kLoop:
    case TRule::kOptionalLoop:
      return WalkLoop(E, start);
    case TRule::kOptional:
      for (Integer child : E.Children)
        if (!MatchGrammarRule(child)) {
          FParser->SetPosition(start);
          break;
        }
      return true;
    case TRule::kRef:
      if (E.Target < 0) RaiseInvalidLanguage();
      completed = MatchGrammarRule(E.Target);
      break;
    default:
      completed = ReadToken(E, token);
      break;
  }

  bool result;
  if (!completed) {
    // Reached only when the element itself did not match; a failing child has recorded its own
    // error by then.
    RecordRuleError(E, start);
    result = false;
  } else {
    // A nested element's node wraps only what the element itself produced, such as the lines of
    // the rule it refers to. Its children are matched afterwards and become siblings of that node.
    if (!E.TopLevel) CloseRuleNode(E, start, mark, true);
    if (!E.Add.empty()) EmitAdd(E, token);
    result = true;
    for (Integer child : E.Children)
      if (!MatchGrammarRule(child)) {
        result = false;
        break;
      }
  }
  if (!result) FParser->SetPosition(start);
  if (E.TopLevel) CloseRuleNode(E, start, mark, result);
  return result;
}

void TfsILParser::AbortTooDeep() {
  // Too deep for the stack: this error replaces any other and ends the walk.
  FParser->SkipSpaces();
  FErrorMsg = SNestingTooDeep;
  FErrorPos = FParser->GetXYPosition();
  FFinalError = false;
  FAborted = true;
}

void TfsILParser::RaiseInvalidLanguage() { throw Exception(SInvalidLanguage); }

// Takes one token from the scanner. On a mismatch the position has already moved and
// MatchGrammarRule rewinds it. EOL yields no token, so its result bypasses TokenMatches.
bool TfsILParser::ReadToken(const TRule& E, String& Token) {
  switch (E.Kind) {
    case TRule::kChar:
      if (E.SkipBlanks) FParser->SkipSpaces();
      Token = FParser->GetChar();
      break;
    case TRule::kKeyword:
      Token = FParser->GetWord();
      break;
    case TRule::kIdent:
      Token = FParser->GetIdent();
      break;
    case TRule::kNumber:
      Token = FParser->GetNumber();
      break;
    case TRule::kString:
      Token = FParser->GetString();
      break;
    case TRule::kFRString: {
      // A report expression becomes a call of Get with its text as a string argument.
      Token = FParser->GetFRString();
      const String p = FParser->GetXYPosition();
      FLines.push_back(u"<dsgn pos=\"" + p + u"\">");
      FLines.push_back(u"<node text=\"Get\" pos=\"" + p + u"\"/>");
      FLines.push_back(u"<expr pos=\"" + p + u"\">");
      FLines.push_back(u"<string text=\"'" + EncodeXMLValue(Token) + u"'\" pos=\"" + p + u"\"/>");
      FLines.push_back(u"</expr>");
      FLines.push_back(u"</dsgn>");
      break;
    }
    case TRule::kEOL:
      return FParser->GetEOL();
    default:
      return false;
  }
  return TokenMatches(E, Token);
}

void TfsILParser::EmitAdd(const TRule& E, const String& Token) {
  const String& text = E.AddText.empty() ? Token : E.AddText;
  // CloseRuleNode reads unit names back from such lines by searching for the text attribute and
  // for a quote followed by a space, so pos has to stay behind text.
  FLines.push_back(u"<" + E.Add + u" text=\"" + EncodeXMLValue(text) + u"\" pos=\"" + FParser->GetXYPosition() +
                   u"\"/>");
}

// Repeats the children as a sequence. With a text such as "," that separator must follow each
// pass: for "a, b" the first pass takes a, the comma is consumed, the second takes b, and the
// missing comma rewinds to just after b and ends the loop.
bool TfsILParser::WalkLoop(const TRule& E, Integer Start) {
  Integer iterations = 0;
  bool result = false;
  Integer after = FParser->Position();
  for (;;) {
    ++iterations;
    const Integer iterationStart = FParser->Position();
    result = true;
    for (Integer child : E.Children)
      if (!MatchGrammarRule(child)) {
        result = false;
        break;
      }
    after = FParser->Position();
    bool stop = false;
    if (result && !E.Text.empty()) {
      FParser->SkipSpaces();
      if (FParser->GetChar() != E.Text) {
        FParser->SetPosition(after);
        stop = true;
      }
    }
    // A pass that consumed nothing would repeat forever.
    if (FParser->Position() == iterationStart) stop = true;
    if (!result || stop || FAborted) break;
  }
  // More than one pass means that the first one matched completely, so the loop succeeds. An error
  // left by the last pass still fails the compile unless skip="1" or a final error clears it here.
  if (iterations > 1) {
    // The failure only ended the list.
    if ((E.LoopSkip || FFinalError) && !FAborted) {
      FErrorMsg.clear();
      FErrorPos.clear();
    }
    FParser->SetPosition(after);
    result = true;
  }
  if (E.Kind == TRule::kOptionalLoop) {
    // A false result at this point can only come from the first pass.
    if (!result) FParser->SetPosition(Start);
    result = true;
  }
  return result;
}

void TfsILParser::RecordRuleError(const TRule& E, Integer Start) {
  // The first error wins; later ones are ignored until a loop clears it.
  if (!E.HasErr || !FErrorMsg.empty() || FAborted) return;
  const Integer saved = FParser->Position();
  // Moves the scanner only to report the first non-blank place of the element, then puts it back.
  FParser->SetPosition(Start);
  FParser->SkipSpaces();
  FErrorMsg = E.ErrMsg;
  FErrorPos = FParser->GetXYPosition();
  FParser->SetPosition(saved);
  FFinalError = E.Term;
}

void TfsILParser::CloseRuleNode(const TRule& E, Integer Start, size_t Mark, bool Success) {
  if (E.Node.empty()) return;
  if (E.NodeIsUses) {
    // Each line emitted inside names a unit: <file text="'name'" pos="..."/>.
    std::vector<String> names;
    // Runs backwards, so for units A and B the name B is collected first and its block ends up
    // before that of A.
    for (size_t i = FLines.size(); i > Mark; --i) {
      const String& line = FLines[i - 1];
      const size_t open = line.find(u"text=\"");
      if (open == String::npos) continue;
      const size_t from = open + 6;
      size_t to = line.find(u"\" ", from);
      if (to == String::npos) to = line.size();
      String name = line.substr(from, to - from);
      // Strips the quotes of the string literal: 'Unit1' with seven characters becomes Unit1 with
      // five.
      if (name.size() >= 2)
        name = name.substr(1, name.size() - 2);
      else
        name.clear();
      names.push_back(name);
    }
    FLines.resize(Mark);
    size_t insertAt = Mark;
    for (const String& name : names) {
      if (FAborted) break;
      IncludeUnitSource(name, insertAt);
    }
    return;
  }
  if (Success) {
    const Integer saved = FParser->Position();
    String tag = u"<" + E.Node + u" pos=\"";
    String pos1;
    // Taken before the rewind, because pos1 is where the expression ends while pos is where it
    // begins.
    if (E.NodeIsExpr) pos1 = FParser->GetXYPosition();
    FParser->SetPosition(Start);
    FParser->SkipSpaces();
    tag += FParser->GetXYPosition() + u"\"";
    if (E.NodeIsExpr) tag += u" pos1=\"" + pos1 + u"\"";
    tag += u">";
    FParser->SetPosition(saved);
    // The opening tag goes in afterwards, in front of everything emitted since Mark. Marks held by
    // outer levels are not larger than this one, so they stay valid.
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(Mark), tag);
    FLines.push_back(u"</" + E.Node + u">");
  } else {
    FLines.resize(Mark);
  }
}

void TfsILParser::IncludeUnitSource(const String& UnitName, size_t& InsertAt) {
  if (FUsesList->IndexOf(UnitName) >= 0) return;
  // Listed before it is compiled, so that units using each other in a circle end at the check
  // above.
  FUsesList->Add(UnitName);

  TStringList source;
  if (FProgram && FProgram->OnGetUnit()) {
    String text;
    FProgram->OnGetUnit()(FProgram, UnitName, text);
    source.SetText(text);
  } else {
    String fileName = UnitName;
    TStringList* path = FProgram ? FProgram->IncludePath() : nullptr;
    // The first folder holding the file wins. If none does, the name built from the last folder
    // goes to LoadFromFile.
    if (path && path->Count() > 0) {
      for (Integer i = 0; i < path->Count(); ++i) {
        String folder = path->Strings(i);
        if (!folder.empty() && folder.back() != u'/') folder += u'/';
        fileName = folder + UnitName;
        if (FileExists(fileName)) break;
      }
    }
    source.LoadFromFile(fileName);
  }

  String code;
  if (source.Count() > 0) {
    TfsILParser nested(FProgram);
    // A non-empty unit name also keeps the nested MakeILScript from resetting the script's error
    // unit.
    nested.FUnitName = UnitName;
    nested.FDepthBase = FDepth;
    nested.SelectLanguage(FLangName);
    // The list goes in so that units already included are skipped, and comes back on success with
    // those the nested parser added.
    nested.FUsesList->Assign(FUsesList);
    if (nested.MakeILScript(source.Text())) {
      FUsesList->Assign(nested.FUsesList);
      TMemoryStream stream;
      nested.FILScript->SaveToStream(&stream);
      String all = Utf8ToString(stream.Bytes());
      const size_t header = all.find(u"?>");
      // Drops the XML declaration, which may not stand in the middle of the enclosing document.
      code = header == String::npos ? all : all.substr(header + 2);
    } else {
      FErrorMsg = nested.FErrorMsg;
      FErrorPos = nested.FErrorPos;
      FFinalError = false;
      if (nested.FAborted) FAborted = true;
      // Set only while empty, so with nested units the innermost failing one is named.
      if (FProgram && !FErrorMsg.empty() && FProgram->ErrorUnit().empty()) FProgram->SetErrorUnit(UnitName);
    }
  }
  // Always three entries, even when code is empty after an empty source or an error; the step of
  // InsertAt below relies on that.
  const std::vector<String> block = {u"<uses unit=\"" + EncodeXMLValue(UnitName) + u"\">", code, u"</uses>"};
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(InsertAt), block.begin(), block.end());
  InsertAt += 3;
}
