// The compiled code's quick paths (the operations without the running-line ones, a function's
// body run inside its caller's loop, the copies of a recursive function's body for each
// depth) against the plain interpretation, which the engine runs while a running-line
// handler is set or in the plain mode: programs made at random in the four languages run
// both ways and leave the same values of the same types, or stop with the same error.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/script/fs_run_util.h"

namespace {

enum TLang { kPascal, kCpp, kBasic, kJScript };

const char16_t* const kLanguageNames[] = {u"PascalScript", u"C++Script", u"BasicScript", u"JScript"};

// A program of global variables (a, b, c: integers; d: a number; s: a string; v: a Variant;
// arr: eight integers; i0, i1, i2: loop counters), a function G(x, y) whose body is a leaf
// (it calls nothing), a recursive function R(n) with a local variable, a procedure P(n) with
// a loop that it may leave by exit, and a main block of random statements: assignments,
// compound assignments, increments, ifs, every loop form of the language with break and
// continue, calls, and try statements. Loops run a few rounds; divisions by zero, indexes out
// of range and values too large for an integer end some programs in errors.
class TProgramMaker {
 public:
  TProgramMaker(TLang Lang, uint32_t Seed) : L(Lang), R(Seed) {}

  std::string Make() {
    std::string out;
    switch (L) {
      case kPascal:
        out += "var a, b, c, i0, i1, i2: Integer; d: Double; s: String; v: Variant;\n";
        out += "  arr: array[0..7] of Integer;\n";
        break;
      case kCpp:
        out += "int a, b, c, i0, i1, i2; double d; string s; Variant v; int arr[8];\n";
        break;
      case kBasic:
        out += "Dim a, b, c, i0, i1, i2, d, s, v\nDim arr[8]\n";
        break;
      case kJScript:
        out += "var a, b, c, i0, i1, i2, d, s, v;\nvar arr[8];\n";
        break;
    }
    out += FunctionG();
    out += FunctionR();
    out += ProcedureP();
    Scope = kMain;
    std::string body = Assign("a", "1") + Assign("b", "2") + Assign("c", "3") + Assign("d", "0.5") +
                       Assign("s", Quote("x")) + Assign("v", "0") + Assign("i1", "0") + Assign("i2", "0");
    body += ForLoop("i0", "0", "7", 1, Assign("arr[i0]", "i0"));
    const int n = 6 + Pick(10);
    for (int i = 0; i < n; ++i) body += Statement(3);
    switch (L) {
      case kPascal: out += "begin\n" + body + "end.\n"; break;
      case kCpp: out += "{\n" + body + "}\n"; break;
      case kBasic:
      case kJScript: out += body; break;
    }
    return out;
  }

 private:
  enum TScope { kMain, kG, kR, kP };

  int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); }
  bool Chance(int Percent) { return Pick(100) < Percent; }

  std::string Quote(const char* Text) const {
    return L == kPascal ? "'" + std::string(Text) + "'" : "\"" + std::string(Text) + "\"";
  }
  const char* Div() const { return L == kBasic ? "\\" : "div"; }
  const char* Mod() const { return L == kCpp || L == kJScript ? "%" : "mod"; }
  const char* Eq() const { return L == kCpp || L == kJScript ? "==" : "="; }
  const char* Ne() const { return L == kCpp || L == kJScript ? "!=" : "<>"; }
  const char* And() const { return L == kPascal ? "and" : L == kBasic ? "And" : "&&"; }
  const char* Or() const { return L == kPascal ? "or" : L == kBasic ? "Or" : "||"; }
  const char* Not() const { return L == kPascal ? "not " : L == kBasic ? "Not " : "!"; }
  const char* Cat() const { return L == kBasic ? "&" : "+"; }

  // Expressions.
  std::string Literal() {
    if (Chance(5)) return "2147483000";
    return std::to_string(Pick(10));
  }
  std::string IntAtom() {
    switch (Scope) {
      case kG: return Chance(40) ? Literal() : Pick(2) ? "x" : "y";
      case kR: {
        // The local t starts as the calling level's t; in the languages without types the
        // outermost level's t is Null, which is left out there.
        const char* names[] = {"n", "a", "t"};
        return Chance(30) ? Literal() : names[Pick(L == kPascal || L == kCpp ? 3 : 2)];
      }
      case kP: {
        const char* names[] = {"n", "k", "a", "b"};
        return Chance(30) ? Literal() : names[Pick(4)];
      }
      case kMain: break;
    }
    std::vector<std::string> names = {"a", "b", "c"};
    for (int i = 0; i < Loops; ++i) names.push_back("i" + std::to_string(i));
    return Chance(25) ? Literal() : names[static_cast<size_t>(Pick(static_cast<int>(names.size())))];
  }
  // A divisor: mostly one that is never 0, sometimes any value.
  std::string Divisor(int D) {
    if (Chance(15)) return "(" + Int(D) + ")";
    return "((" + Int(D) + ") " + Mod() + " 4 + 5)";
  }
  std::string Index(int D) {
    if (Chance(10)) return std::to_string(Pick(10));
    return "((" + Int(D) + ") " + Mod() + " 8 + 8) " + Mod() + " 8";
  }
  std::string Int(int D) {
    if (D <= 0) return IntAtom();
    switch (Pick(11)) {
      case 0:
      case 1: return IntAtom();
      case 2: return "(" + Int(D - 1) + " + " + Int(D - 1) + ")";
      case 3: return "(" + Int(D - 1) + " - " + Int(D - 1) + ")";
      case 4: return "(" + Int(D - 1) + " * " + Int(D - 1) + ")";
      case 5: return "(" + Int(D - 1) + " " + Div() + " " + Divisor(D - 1) + ")";
      case 6: return "(" + Int(D - 1) + " " + Mod() + " " + Divisor(D - 1) + ")";
      case 7:
        if (Scope == kMain || Scope == kP) return "G(" + Int(D - 1) + ", " + Int(D - 1) + ")";
        return IntAtom();
      case 8:
        if (Scope == kMain) return "R((" + Int(D - 1) + ") " + Mod() + " 6)";
        return IntAtom();
      case 9:
        if (Scope == kMain || Scope == kP) return "arr[" + Index(D - 1) + "]";
        return IntAtom();
      default: return IntAtom();
    }
  }
  std::string Float(int D) {
    switch (D <= 0 ? Pick(2) : Pick(6)) {
      case 0: return Scope == kMain ? "d" : "0.25";
      case 1: return "1.5";
      case 2: return "(" + Int(D - 1) + " * 0.5)";
      case 3: return "(" + Float(D - 1) + " + " + Float(D - 1) + ")";
      case 4: return "(" + Float(D - 1) + " - " + Int(D - 1) + ")";
      default: return "(" + Int(D - 1) + " / " + Divisor(D - 1) + ")";
    }
  }
  // A text with s at most once, so that a loop lengthens s by a few characters a round.
  std::string Str(int D) {
    switch (D <= 0 ? Pick(2) : Pick(4)) {
      case 0: return "s";
      case 1: return Quote("ab");
      case 2: return "(" + Str(D - 1) + " " + Cat() + " IntToStr(" + Int(D - 1) + "))";
      default: return "(" + Quote("c") + " " + Cat() + " " + Str(D - 1) + ")";
    }
  }
  std::string Compare(int D) {
    const char* ops[] = {"<", ">", "<=", ">=", Eq(), Ne()};
    const char* op = ops[Pick(6)];
    if (Scope == kMain && Chance(15)) return "(" + Float(D) + " " + op + " " + Float(D) + ")";
    return "(" + Int(D) + " " + op + " " + Int(D) + ")";
  }
  std::string Bool(int D) {
    if (D <= 0) return Compare(0);
    switch (Pick(5)) {
      case 0: return "(" + Bool(D - 1) + " " + And() + " " + Bool(D - 1) + ")";
      case 1: return "(" + Bool(D - 1) + " " + Or() + " " + Bool(D - 1) + ")";
      case 2: return "(" + std::string(Not()) + Bool(D - 1) + ")";
      default: return Compare(D - 1);
    }
  }

  // Statements.
  std::string Indent() const { return std::string(static_cast<size_t>(2 * Depth + 2), ' '); }
  std::string Assign(const std::string& Target, const std::string& Value) {
    const char* op = L == kPascal ? " := " : " = ";
    const char* end = L == kBasic ? "\n" : ";\n";
    return Indent() + Target + op + Value + end;
  }
  std::string Line(const std::string& Text) const { return Indent() + Text + (L == kBasic ? "\n" : ";\n"); }
  std::string Block(int D) {
    ++Depth;
    std::string r;
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) r += Statement(D);
    --Depth;
    return r;
  }
  std::string If(const std::string& Condition, const std::string& Then, const std::string& Else) {
    const std::string in = Indent();
    switch (L) {
      case kPascal:
        return in + "if " + Condition + " then\n" + in + "begin\n" + Then + in + "end" +
               (Else.empty() ? "" : "\n" + in + "else\n" + in + "begin\n" + Else + in + "end") + ";\n";
      case kBasic:
        return in + "If " + Condition + " Then\n" + Then + (Else.empty() ? "" : in + "Else\n" + Else) + in +
               "End If\n";
      default:
        return in + "if " + Condition + " {\n" + Then + in + "}" +
               (Else.empty() ? "" : " else {\n" + Else + in + "}") + "\n";
    }
  }
  // A loop from First to Last by Step (1, 2 or -1) with the counter Var.
  std::string ForLoop(const std::string& Var, const std::string& First, const std::string& Last, int Step,
                      const std::string& Body) {
    const std::string in = Indent();
    switch (L) {
      case kPascal:
        return in + "for " + Var + " := " + First + (Step < 0 ? " downto " : " to ") + Last + " do\n" + in +
               "begin\n" + Body + in + "end;\n";
      case kBasic:
        return in + "For " + Var + " = " + First + " To " + Last +
               (Step == 1 && Chance(50) ? "" : " Step " + std::to_string(Step)) + "\n" + Body + in + "Next\n";
      default: {
        std::string step;
        switch (Step < 0 ? 3 : Step == 2 ? 1 : Pick(3) == 0 ? 2 : 0) {
          case 0: step = Var + "++"; break;
          case 1: step = Var + " += 2"; break;
          case 2: step = Var + " = " + Var + " + 1"; break;
          default: step = Var + "--"; break;
        }
        return in + "for (" + Var + " = " + First + "; " + Var + (Step < 0 ? " >= " : " <= ") + Last + "; " +
               step + ") {\n" + Body + in + "}\n";
      }
    }
  }
  std::string Loop(int D) {
    const std::string var = "i" + std::to_string(Loops);
    const std::string limit = std::to_string(1 + Pick(5));
    const std::string in = Indent();
    ++Loops;
    std::string r;
    switch (Pick(3)) {
      case 0: {
        const int step = Pick(4) == 0 ? -1 : (L != kPascal && Pick(3) == 0) ? 2 : 1;
        const std::string lo = Chance(30) ? "(" + Int(1) + ") " + Mod() + " 3" : std::to_string(Pick(3));
        const std::string hi = std::to_string(Pick(6));
        r = step < 0 ? ForLoop(var, hi, lo, -1, Block(D - 1)) : ForLoop(var, lo, hi, step, Block(D - 1));
        break;
      }
      case 1: {
        // The counter counts first, so that continue cannot skip it.
        const std::string cond = Bool(1);
        ++Depth;
        const std::string count = Assign(var, var + " + 1");
        --Depth;
        const std::string body = count + Block(D - 1);
        r = Assign(var, "0");
        switch (L) {
          case kPascal:
            r += in + "while (" + var + " < " + limit + ") and " + cond + " do\n" + in + "begin\n" + body + in +
                 "end;\n";
            break;
          case kBasic: r += in + "While (" + var + " < " + limit + ") And " + cond + "\n" + body + in + "Wend\n"; break;
          default: r += in + "while ((" + var + " < " + limit + ") && " + cond + ") {\n" + body + in + "}\n"; break;
        }
        break;
      }
      default: {
        const std::string cond = Bool(1);
        ++Depth;
        const std::string count = Assign(var, var + " + 1");
        --Depth;
        const std::string body = count + Block(D - 1);
        r = Assign(var, "0");
        switch (L) {
          case kPascal:
            r += in + "repeat\n" + body + in + "until (" + var + " >= " + limit + ") or " + cond + ";\n";
            break;
          case kBasic:
            if (Pick(2))
              r += in + "Do\n" + body + in + "Loop Until (" + var + " >= " + limit + ") Or " + cond + "\n";
            else
              r += in + "Do\n" + body + in + "Loop While (" + var + " < " + limit + ") And " + cond + "\n";
            break;
          default:
            r += in + "do {\n" + body + in + "} while ((" + var + " < " + limit + ") && " + cond + ");\n";
            break;
        }
        break;
      }
    }
    --Loops;
    return r;
  }
  std::string Statement(int D) {
    const int kind = Pick(D > 0 ? 14 : 8);
    switch (kind) {
      case 0: {
        const char* names[] = {"a", "b", "c"};
        return Assign(names[Pick(3)], Int(2));
      }
      case 1: return Assign("d", Chance(30) ? Int(2) : Float(2));
      case 2: return Assign("s", Str(2));
      case 3: {
        switch (Pick(3)) {
          case 0: return Assign("v", Int(2));
          case 1: return Assign("v", Float(2));
          default: return Assign("v", Str(1));
        }
      }
      case 4: return Assign("arr[" + Index(1) + "]", Int(2));
      case 5: {
        const char* names[] = {"a", "b", "c"};
        const std::string name = names[Pick(3)];
        if (L == kPascal) return Assign(name, name + " + " + Int(1));
        const char* ops[] = {" += ", " -= ", " *= "};
        if ((L == kCpp || L == kJScript) && Chance(40)) return Line(name + (Pick(2) ? "++" : "--"));
        return Line(name + ops[Pick(L == kBasic ? 2 : 3)] + (Pick(3) == 0 ? Int(1) : std::to_string(Pick(4))));
      }
      case 6:
        if (Loops > 0) {
          const bool leave = Pick(2) != 0;
          const char* word = L == kBasic ? (leave ? "Break" : "Continue") : (leave ? "break" : "continue");
          if (L == kBasic) return Indent() + "If " + Bool(1) + " Then " + word + "\n";
          if (L == kPascal) return Indent() + "if " + Bool(1) + " then " + word + ";\n";
          return Indent() + "if " + Bool(1) + " " + word + ";\n";
        }
        return Line(L == kBasic ? "P(" + Int(1) + " mod 5)" : "P((" + Int(1) + ") " + Mod() + " 5)");
      case 7: return Line("P((" + Int(1) + ") " + Mod() + " 5)");
      case 8:
      case 9: {
        const std::string cond = Bool(2);
        const std::string then = Block(D - 1);
        return If(cond, then, Chance(50) ? Block(D - 1) : std::string());
      }
      case 10:
      case 11:
      case 12:
        if (Loops < 3) return Loop(D);
        return Assign("c", Int(2));
      default: {
        const std::string in = Indent();
        const std::string body = Block(D - 1);
        ++Depth;
        const std::string handler = Assign("v", "ExceptionMessage");
        --Depth;
        switch (L) {
          case kPascal: return in + "try\n" + body + in + "except\n" + handler + in + "end;\n";
          case kBasic: return in + "Try\n" + body + in + "Catch\n" + handler + in + "End Try\n";
          default: return in + "try {\n" + body + in + "} except {\n" + handler + in + "}\n";
        }
      }
    }
  }

  // The functions.
  // A Pascal statement followed by else.
  static std::string WithoutSemicolon(std::string Line) {
    if (Line.size() >= 2 && Line.compare(Line.size() - 2, 2, ";\n") == 0) Line.erase(Line.size() - 2, 1);
    return Line;
  }
  std::string Return(const std::string& Value) {
    if (L == kPascal) return Assign("Result", Value);
    return Line("return " + Value);
  }
  std::string FunctionG() {
    Scope = kG;
    Depth = 0;
    const std::string cond = Bool(1);
    const std::string first = Return(Int(3)), second = Return(Int(3));
    switch (L) {
      case kPascal:
        return "function G(x, y: Integer): Integer;\nbegin\n  if " + cond + " then\n  " + WithoutSemicolon(first) +
               "  else\n  " + second + "end;\n";
      case kCpp: return "int G(int x, int y) {\n  if " + cond + "\n  " + first + second + "}\n";
      case kBasic: return "Function G(x, y)\n  If " + cond + " Then\n  " + first + "  End If\n" + second + "End Function\n";
      default: return "function G(x, y) {\n  if " + cond + "\n  " + first + second + "}\n";
    }
  }
  std::string FunctionR() {
    Scope = kR;
    Depth = 0;
    const std::string bottom = Return(Int(2));
    const std::string local = Assign("t", Int(2));
    const std::string call = Chance(30) ? "R(n - 1) + R(n - 2) + t" : "R(n - 1) + t";
    const std::string back = Return(call);
    switch (L) {
      case kPascal:
        return "function R(n: Integer): Integer;\nvar t: Integer;\nbegin\n  if n <= 0 then\n  " +
               WithoutSemicolon(bottom) + "  else\n  begin\n  " + local + "  " + back + "  end;\nend;\n";
      case kCpp: return "int R(int n) {\n  int t;\n  if (n <= 0)\n  " + bottom + local + back + "}\n";
      case kBasic:
        return "Function R(n)\n  Dim t\n  If n <= 0 Then\n  " + bottom + "  End If\n" + local + back + "End Function\n";
      default: return "function R(n) {\n  var t;\n  if (n <= 0)\n  " + bottom + local + back + "}\n";
    }
  }
  std::string ProcedureP() {
    Scope = kP;
    Depth = 1;
    const std::string step = Assign("a", "a + " + Int(2));
    const std::string cond = Bool(1);
    Depth = 0;
    switch (L) {
      case kPascal:
        return "procedure P(n: Integer);\nvar k: Integer;\nbegin\n  for k := 1 to n do\n  begin\n" + step +
               "    if " + cond + " then exit;\n  end;\nend;\n";
      case kCpp:
        return "void P(int n) {\n  int k;\n  for (k = 1; k <= n; k++) {\n" + step + "    if " + cond +
               " return;\n  }\n}\n";
      case kBasic:
        return "Sub P(n)\n  Dim k\n  For k = 1 To n\n" + step + "    If " + cond + " Then Exit\n  Next\nEnd Sub\n";
      default:
        return "function P(n) {\n  var k;\n  for (k = 1; k <= n; k++) {\n" + step + "    if " + cond +
               " return;\n  }\n}\n";
    }
  }

  TLang L;
  std::mt19937 R;
  TScope Scope = kMain;
  int Depth = 0;
  int Loops = 0;
};

// What a run left: the globals' types and values, or the error that ended it. A run that
// lasts far longer than any of these programs should is terminated and marked.
std::string Outcome(fsrun::Script& S) {
  std::string r;
  std::mutex m;
  std::condition_variable cv;
  bool done = false, late = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
      late = true;
      S.S.Terminate();
    }
  });
  try {
    S.S.Execute();
  } catch (const Exception& e) {
    r = "error: " + U8(e.Message()) + "\n";
  }
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  if (late) r = "endless: " + r;
  for (const char16_t* name : {u"a", u"b", u"c", u"d", u"s", u"v", u"i0", u"i1", u"i2"}) {
    const Variant x = S.Var(name);
    r += U8(name) + " " + std::to_string(x.VarType()) + " " + U8(VarToStr(x)) + "\n";
  }
  const Variant arr = S.Var(u"arr");
  if (arr.IsArray() && arr.ArrayDimCount() == 1)
    for (Integer i = arr.ArrayLowBound(1); i <= arr.ArrayHighBound(1); ++i) {
      const Variant e = arr.GetElement({i});
      r += "arr " + std::to_string(e.VarType()) + " " + U8(VarToStr(e)) + "\n";
    }
  return r;
}

// Switches the plain mode for the scope of a test.
struct TPlainModeScope {
  bool Saved = TfsScript::PlainMode();
  explicit TPlainModeScope(bool On) { TfsScript::SetPlainMode(On); }
  ~TPlainModeScope() { TfsScript::SetPlainMode(Saved); }
  TPlainModeScope(const TPlainModeScope&) = delete;
  TPlainModeScope& operator=(const TPlainModeScope&) = delete;
};

// The values of the procedures' own variables, which a run leaves to the next one (a local
// is read before it is set; a recursive call's local starts as its caller's).
std::vector<std::pair<Variant*, Variant>> ProcedureLocals(TfsScript& S) {
  std::vector<std::pair<Variant*, Variant>> r;
  for (const char16_t* name : {u"G", u"R", u"P"})
    if (auto* proc = dynamic_cast<TfsProcVariable*>(S.FindLocal(name)))
      for (Integer i = 0; i < proc->Prog()->Count(); ++i) {
        Variant* v = proc->Prog()->Items(i)->PValue();
        r.emplace_back(v, *v);
      }
  return r;
}

TEST(ScriptQuickPaths, RandomProgramsGiveTheSameOutcomeAsThePlainMode) {
  constexpr int kProgramsPerLanguage = 200;
  for (TLang lang : {kPascal, kCpp, kBasic, kJScript}) {
    fsrun::Script s(kLanguageNames[lang]);
    int errors = 0;
    for (int i = 0; i < kProgramsPerLanguage; ++i) {
      const std::string program = TProgramMaker(lang, static_cast<uint32_t>(1000 * lang + i)).Make();
      ASSERT_EQ(s.Compile(Utf8ToString(program)), "") << program;
      // Both runs start alike: the main block sets every global first, and the procedures'
      // own variables get back what they held before the first run. Every other program
      // runs the plain way first.
      const auto locals = ProcedureLocals(s.S);
      std::string outcome[2];
      for (int run = 0; run < 2; ++run) {
        const bool plain = (run + i) % 2 != 0;
        TPlainModeScope mode(plain);
        for (const auto& l : locals) *l.first = l.second;
        outcome[plain ? 1 : 0] = Outcome(s);
      }
      ASSERT_EQ(outcome[0].rfind("endless: ", 0), std::string::npos) << program;
      if (outcome[0].rfind("error: ", 0) == 0) ++errors;
      ASSERT_EQ(outcome[0], outcome[1]) << program;
    }
    // Most programs run to their end; some end in an error, whose path is compared too.
    EXPECT_GT(errors, 0) << U8(kLanguageNames[lang]);
    EXPECT_LT(errors, kProgramsPerLanguage / 2) << U8(kLanguageNames[lang]);
  }
}

TEST(ScriptPlainModeSwitch, FollowsTheEnvironmentAndCountsAsAHandler) {
  // CTest runs the script tests a second time with FENWIC_SCRIPT_PLAIN=1.
  const char* env = std::getenv("FENWIC_SCRIPT_PLAIN");
  EXPECT_EQ(TfsScript::PlainMode(), env && *env && std::string(env) != "0");
  const Integer before = TfsScript::RunLineHandlerCount();
  {
    TPlainModeScope flipped(!TfsScript::PlainMode());
    EXPECT_EQ(TfsScript::RunLineHandlerCount(), before + (TfsScript::PlainMode() ? 1 : -1));
  }
  EXPECT_EQ(TfsScript::RunLineHandlerCount(), before);
}

}  // namespace
