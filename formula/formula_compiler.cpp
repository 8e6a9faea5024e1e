// The expression compiler (operator precedence, to postfix byte code), the control forms
// of the block language and the program compiler.
#include <cstring>

#include "formula/formula.h"
#include "formula/formula_internal.h"
#include "platform/rtl/SysUtils.h"

using namespace formula_detail;

namespace {

// Nesting of parentheses, calls and control forms; deeper texts are rejected as syntax
// errors instead of exhausting the machine stack.
constexpr Integer kMaxNest = 256;

// Ranks operator codes by binding strength, a smaller number binding tighter. Infix codes rank 2
// to 7, so "(" at 8 and the "," sentinel or empty-stack 0 at 100 stop the popping loop in
// CompileExpression. An infix code added to IsInfix needs a rank here as well: at 100 it would pop
// past the sentinels and keep looping on the empty stack.
int Level(Char c) {
  switch (c) {
    case fcBuiltin: case fcUserFunc: case opMember:
      return 1;
    case u'^':
      return 2;
    case u'!': case fcBNot: case opNeg:
      return 3;
    case u'%': case u'&': case u'*': case u'/': case u'\\': case fcBAnd: case fcShr: case fcShl:
      return 4;
    case u'+': case u'-': case u'@':
      return 5;
    case u'|': case fcBOr: case fcBXor: case fcXor:
      return 6;
    case u'<': case u'=': case u'>': case fcLike: case fcLE: case fcGE: case fcNE:
      return 7;
    case u'(': case u')':
      return 8;
    default:
      return 100;
  }
}

// True when the stacked operator must be emitted before the new one is pushed. Equal ranks count
// as true, which makes operators group from the left: 2^3^2 compiles as (2^3)^2.
inline bool OperatorPrecedes(Char newop, Char top) { return Level(top) <= Level(newop); }

// Decides whether the token after an operand continues the expression. The prefix codes are
// absent, so a "!" after an operand ends the expression and goes back to the caller.
bool IsInfix(Char c) {
  switch (c) {
    case u'%': case u'&': case u'*': case u'+': case u'-': case u'/': case u'<': case u'=':
    case u'>': case u'@': case u'\\': case u'^': case u'|': case fcLike: case fcBAnd:
    case fcBOr: case fcBXor: case fcShr: case fcShl: case fcXor: case fcLE: case fcGE:
    case fcNE:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Counts one level of compiler recursion for as long as it lives. The destructor takes the level
// back on failure and exception paths too, also when ok is false. A nested call uses two levels,
// one for its argument list and one for the argument expression, while a plain parenthesis uses
// one.
struct TFormulaEngine::CompileNest {
  TFormulaEngine& e;
  bool ok;
  explicit CompileNest(TFormulaEngine& eng) : e(eng) { ok = ++e.fnest <= kMaxNest; }
  ~CompileNest() { --e.fnest; }
};

// ---- emitting ----------------------------------------------------------------------------

void TFormulaEngine::EmitInt32(Integer v) {
  // Goes through unsigned so that the shift is well defined for negative values. The low half
  // comes first, and PatchInt32 must keep the same order.
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  temp.push_back(Char(u & 0xFFFF));
  temp.push_back(Char(u >> 16));
}

// Overwrites an operand that EmitInt32 has already written; at is the 0-based index in temp of its
// low half. The code length does not change, so jump targets recorded earlier stay valid.
void TFormulaEngine::PatchInt32(Integer at, Integer v) {
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  temp[at] = Char(u & 0xFFFF);
  temp[at + 1] = Char(u >> 16);
}

// A number takes five code units: the opcode, then the 64 bits of the double, lowest 16 first.
// Copying the bits keeps the exact value, with no rounding through text.
void TFormulaEngine::EmitNumber(Double v) {
  temp.push_back(Char(fcNumber));
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 4; ++i) temp.push_back(Char((bits >> (16 * i)) & 0xFFFF));
}

// The length precedes the text, so the text may hold characters whose values equal opcodes.
void TFormulaEngine::EmitText(Char code, const String& s) {
  temp.push_back(code);
  EmitInt32(Integer(s.size()));
  temp += s;
}

void TFormulaEngine::EmitLineNumber() {
  if (!flines) return;
  temp.push_back(Char(opLine));
  EmitInt32(ErrLine());
}

// Ends a sub-expression: emits the operators still waiting above the sentinel, then removes the
// sentinel itself. Each caller pushes its sentinel before compiling the part, which keeps the
// operators of the surrounding expression untouched.
void TFormulaEngine::PopTo(Char sentinel) {
  while (S->Num() > 0 && S->Top() != sentinel) temp += S->PopEx();
  S->Pop();
}

// Compiles the default of an omitted argument as a literal at the place of the call. Here i counts
// from 0. False means that there is no default, which callers report as too few arguments.
bool TFormulaEngine::EmitDefault(PDefArray defaults, Integer i) {
  if (!defaults || i < 0 || i >= 256) return false;
  const TCalcItem& d = (*defaults)[i];
  if (d.typ == fdtgetvar) return false;
  if (d.typ == fdtnumber)
    EmitNumber(d.data);
  else
    EmitText(fcString, d.str);
  EmitLineNumber();
  return true;
}

// ---- Test --------------------------------------------------------------------------------

bool TFormulaEngine::Test(const String& instr, Integer num, PStringArray vars) {
  // Compiling clears the byte code of the current formula and reuses the scanner state, so it is
  // refused while a run is in progress.
  if (frundepth > 0) RaiseFormula(u"The formula engine is running a formula");
  pformula->fcompiled.clear();
  // A variable's index travels in a single 16-bit code unit, hence the upper limit.
  if (num < 0 || num > 65535 || (num > 0 && (!vars || Integer(vars->size()) < num))) {
    ferror = ER_NOTENOUGH;
    return false;
  }
  if (num > 0) {
    usedvars.assign(num, false);
    // The names are copied before varnames is replaced, so vars may point at that very array.
    StringArray names(vars->begin(), vars->begin() + num);
    pformula->varnames = std::move(names);
    pformula->values.resize(num);
  }
  SetInput(instr);
  pos = spos = lines = 1;
  soffset = offset = 0;
  pformula->paramcount = num;
  temp.clear();
  ferror = ER_Ok;
  fnest = 0;
  EmitLineNumber();

  // The flag is off while the expression is compiled and is put back on both the normal and the
  // exception path. Its old value tells whether CompileProgram is the caller.
  const bool program = fexsyntax;
  fexsyntax = false;
  Char t;
  try {
    t = CompileExpression();
  } catch (...) {
    fexsyntax = program;
    throw;
  }
  fexsyntax = program;

  if (t != fcEnd) {
    // In a program, the text handed over runs on to the end of the program, so a body may also
    // stop at a comma or at the keyword that opens the next definition. Anything else, including
    // the 0 of a failure, is an error; a more specific code set earlier is kept.
    const bool bodyEnd = t == u',' || t == fcSub || t == fcConst || t == fcGlobalVar;
    if (!(program && bodyEnd)) {
      if (ferror == ER_Ok) ferror = ER_SYNTAX;
      return false;
    }
  }
  while (S->Num() > 0) temp += S->PopEx();
  if (!program && ftestused) {
    for (Integer i = 0; i < num; ++i)
      if (!usedvars[i]) {
        ferror = ER_VARS;
        return false;
      }
  }
  // The token that ended the body is kept for CompileProgram, which carries on from it. The byte
  // code itself stays in temp, and the caller has to store it.
  tc = t;
  return !temp.empty();
}

// ---- expressions -------------------------------------------------------------------------

Char TFormulaEngine::CompileExpression() {
  CompileNest nest(*this);
  if (!nest.ok) return Fail(ER_SYNTAX);
  for (;;) {
    Char t = NextToken();
    if (t == fcEnd) return 0;
    // A leading plus changes nothing and emits nothing.
    if (t == u'+') t = NextToken();
    switch (t) {
      case u'!':
      case fcBNot:
      case u'-':
        // A prefix operator: the operand and what binds tighter follow; the prefix is
        // taken off the stack when an operator of its level or looser comes.
        S->Push(t == u'-' ? Char(opNeg) : t);
        continue;
      case u'(': {
        S->Push(u'(');
        t = CompileExpression();
        if (t == 0) return 0;
        if (t != u')') return Fail(ER_RIGHT);
        PopTo(u'(');
        t = NextToken();
        break;
      }
      case fcNumber:
        EmitNumber(data);
        EmitLineNumber();
        t = NextToken();
        break;
      case fcString:
      case fcExtern:
        EmitText(t, tmp);
        EmitLineNumber();
        t = NextToken();
        break;
      case fcVar:
      case fcGlobalVar:
        if (data < 0 || data > 65535) return Fail(ER_SYNTAX);  // the keyword GLOBAL
        temp.push_back(t);
        temp.push_back(Char(Integer(data)));
        EmitLineNumber();
        t = NextToken();
        break;
      case fcBuiltin:
      case fcUserFunc: {
        EmitLineNumber();
        const Integer idx = Integer(data);
        const FTableItem* f = t == fcBuiltin ? &BuiltinFunctions[idx] : userfunc[idx].get();
        if (idx > 65535) return Fail(ER_SYNTAX);
        // The descriptor goes in with its code last, so Top() shows the code and PopEx can tell
        // how many entries belong to it.
        S->Push(Char(f->paramcount));  // -1 travels as 65535
        S->Push(Char(idx));
        S->Push(t);
        t = CompileFunctionArgs(f, f->paramcount, f->defvalues, t == fcBuiltin ? 0 : idx,
                                String());
        if (t == 0) return 0;
        break;
      }
      case fcSub: {
        // The index is checked against the list because the keyword arrives with the same token
        // code.
        if (data < 0 || data >= Double(fsubformula.size()) || data > 65535)
          return 0;  // the keyword SUB where an operand belongs
        EmitLineNumber();
        const Integer idx = Integer(data);
        TFormulaSub* sub = fsubformula[idx].get();
        S->Push(Char(sub->paramcount));
        S->Push(Char(idx));
        S->Push(Char(fcSub));
        t = CompileFunctionArgs(nullptr, sub->paramcount, sub->defvalues.get(), 0, String());
        if (t == 0) return 0;
        break;
      }
      case u'$':
        t = CompileIndirect();
        if (t == 0) return 0;
        break;
      case fcReturn:
      case fcSeries:
      case fcTill:
      case fcLoop:
      case fcCondition:
        t = CompileControl(t);
        if (t == 0) return 0;
        break;
      default:
        return 0;
    }
    if (t == fcEnd) return fcEnd;
    // A token that is not infix belongs to the caller, for example ")", "," or "]".
    if (!IsInfix(t)) return t;
    while (OperatorPrecedes(t, S->Top())) temp += S->PopEx();
    S->Push(t);
  }
}

// Compiles the arguments of a call whose descriptor already lies on top of S, then emits prefix
// and descriptor. n is the declared count: 0 makes the parentheses optional, a negative value
// accepts any number. prefix holds the module path and is empty for a plain call. Returns the
// token after the call, or 0.
Char TFormulaEngine::CompileFunctionArgs(const FTableItem* callee, Integer n, PDefArray defaults,
                                         Integer index, String prefix) {
  CompileNest nest(*this);
  if (!nest.ok) return Fail(ER_SYNTAX);
  Char t = NextToken();
  if (callee && callee->module && t == u'.') {
    S->PopEx();  // the module itself is not called
    return CompileMember(callee, index, prefix, false);
  }
  if (n == 0) {
    if (t == u'(') {
      t = NextToken();
      if (t != u')') return Fail(ER_RIGHT);
      t = NextToken();
    }
    temp += prefix;
    temp += S->PopEx();
    if (t == u'.') return CompileMember(callee, index, prefix, true);
    return t;
  }
  if (t != u'(') return Fail(ER_LEFT);
  S->Push(u'(');
  if (n > 0) {
    // True while the closing ")" has only been looked at and must still be consumed. In F(1,) the
    // second argument is omitted: the peek finds ")", the default is emitted and the ")" is read
    // after the loop. In F(1) with two parameters, the expression has already consumed the ")", so
    // the flag is false.
    bool consumeClose = true;
    for (Integer i = 1; i <= n; ++i) {
      // Every argument gets its own sentinel, so its operators are emitted before the next
      // argument begins.
      S->Push(u',');
      if (t == u',' && NextToken(true) == u')') consumeClose = true;
      if (t != u')') t = NextToken(true);
      if (t == u',' || t == u')') {
        if (!EmitDefault(defaults, i - 1)) return Fail(ER_NOTENOUGH);
        if (t != u')') t = NextToken();
      } else {
        t = CompileExpression();
        consumeClose = false;
      }
      if (t == 0) return 0;
      PopTo(u',');
      // The last argument is exempt: a wrong token after it is reported below as a missing ")".
      if (t != u',' && t != u')' && i < n) return Fail(ER_NOTENOUGH);
    }
    if (consumeClose) t = NextToken();
  } else {
    // Any number of arguments: their count follows them on the value stack.
    t = NextToken(true);
    Integer count = 0;
    bool pendingClose = false;
    while (t != u')') {
      ++count;
      S->Push(u',');
      t = NextToken(true);
      pendingClose = false;
      if (t == u',' || t == u')') {
        if (!EmitDefault(defaults, count - 1)) return Fail(ER_NOTENOUGH);
        if (t != u')')
          t = NextToken();
        else
          pendingClose = true;  // the ")" was only looked at
      } else {
        t = CompileExpression();
      }
      if (t == 0) return 0;
      PopTo(u',');
      if (t != u',' && t != u')') return 0;
    }
    // For F(4,7) the code is 4, 7, 2 and then the call, whose count field holds 65535.
    EmitNumber(count);
    EmitLineNumber();
    if (count == 0 || pendingClose) t = NextToken();
  }
  if (t != u')') return Fail(ER_RIGHT);
  // Removing the parenthesis uncovers the call descriptor, which PopEx then emits after the
  // arguments.
  PopTo(u'(');
  temp += prefix;
  temp += S->PopEx();
  t = NextToken();
  if (t == u'.') return CompileMember(callee, index, prefix, true);
  return t;
}

// Compiles what follows the dot after a module. For A.B.C it is entered once for B and once for C,
// and prefix grows by one step each time. called tells whether code that calls the module has
// already been emitted; if not, its descriptor was dropped.
Char TFormulaEngine::CompileMember(const FTableItem* module, Integer index, String prefix,
                                   bool called) {
  Char t = NextToken(false, false, true);
  if (t != fcIdent) return Fail(ER_SYNTAX);
  if (!module || module->funs.empty()) return Fail(ER_UNKNOWN);
  // Looking ahead can overwrite tmp, so the name is saved and put back; ErrorMessage uses tmp as
  // well.
  const String name = tmp;
  const Char peeked = NextToken(true);
  tmp = name;
  // An assignment to a member is a call of a different member: assigning to Width looks up
  // SETWIDTH, which must take exactly one parameter.
  const String sought = AsciiUpper(peeked == fcAssign ? u"set" + name : name);
  Integer m = -1;
  for (std::size_t i = 0; i < module->funs.size(); ++i)
    if (module->funs[i]->name == sought) {
      m = Integer(i);
      break;
    }
  if (m < 0 || m > 65535 || index > 65535) return Fail(ER_UNKNOWN);
  const FTableItem* member = module->funs[m].get();
  const Integer n = member->paramcount;
  // A called module leaves its one result on the stack; the member's result replaces it.
  S->Push(Char(n));
  S->Push(Char(called ? 1 : 0));
  S->Push(Char(m));
  S->Push(Char(opMember));
  // The first step of a path has its own opcode, the later ones continue it.
  prefix.push_back(prefix.empty() ? Char(opModStart) : Char(opModPath));
  prefix.push_back(Char(index));
  // The token was only peeked, so CompileFunctionArgs reads it again as its first token.
  if (peeked == u'(' || peeked == u'.')
    return CompileFunctionArgs(member, n, member->defvalues, m, prefix);
  if (peeked == fcAssign) {
    NextToken();
    if (n != 1) return Fail(ER_SYNTAX);
    S->Push(u'(');
    t = CompileExpression();
    if (t == 0) return 0;
    PopTo(u'(');
    temp += prefix;
    temp += S->PopEx();
    return t;
  }
  if (n != 0) return Fail(ER_SYNTAX);
  temp += prefix;
  temp += S->PopEx();
  return NextToken();
}

// Compiles access to a variable whose name is computed at run time. The code first leaves the name
// on the value stack, then calls a built-in by its fixed table index to read, set, increment or
// decrement it. Reordering BuiltinFunctions would therefore break these calls.
Char TFormulaEngine::CompileIndirect() {
  CompileNest nest(*this);
  if (!nest.ok) return Fail(ER_SYNTAX);
  Char t = NextToken(false, true, false);
  if (t == fcVar || t == fcString || t == fcExtern || t == fcGlobalVar) {
    EmitText(fcString, tmp);
    EmitLineNumber();
    if (NextToken(true) == u'[') {
      NextToken();
      S->Push(u'(');
      t = CompileExpression();
      if (t == 0) return 0;
      PopTo(u'(');
      // Further subscripts are joined with an underscore: $a[1,2] builds the name a1_2.
      while (t != u']') {
        if (t != u',') return Fail(ER_SYNTAX);
        temp.push_back(u'@');
        EmitText(fcString, u"_");
        temp.push_back(u'@');
        EmitLineNumber();
        S->Push(u'(');
        t = CompileExpression();
        if (t == 0) return 0;
        PopTo(u'(');
      }
      temp.push_back(u'@');
      EmitLineNumber();
    }
  } else if (t == u'(') {
    S->Push(u'(');
    t = CompileExpression();
    if (t == 0) return 0;
    PopTo(u'(');
    if (t != u')') return Fail(ER_RIGHT);
  } else {
    return Fail(ER_SYNTAX);
  }
  auto call = [this](Char index, Char count) {
    temp.push_back(Char(fcBuiltin));
    temp.push_back(index);
    temp.push_back(count);
    EmitLineNumber();
  };
  t = NextToken();
  if (t == fcDec) {
    call(6, 1);  // DEC
    t = NextToken();
  } else if (t == fcInc) {
    call(5, 1);  // INC
    t = NextToken();
  } else if (t == fcAssign) {
    S->Push(u'(');
    // The value is compiled after the name, so both lie on the stack in argument order. The
    // expression has already read the following token, so no NextToken is needed here.
    t = CompileExpression();
    if (t == 0) return 0;
    PopTo(u'(');
    call(0, 2);  // SET
  } else {
    call(1, 1);  // VAL
  }
  return t;
}

// ---- control forms -----------------------------------------------------------------------

Char TFormulaEngine::CompilePart(Char expected, TFormulaError err) {
  S->Push(u',');
  Char t = CompileExpression();
  if (t == 0) return 0;
  PopTo(u',');
  if (t != expected) return Fail(err);
  return t;
}

// Lays out a control form as straight code with jumps. Targets are absolute positions in temp, and
// forward ones are written as 0 and patched once known. Each looping form leaves its pass counter
// on the value stack as the result, which is why the values of its parts are dropped.
Char TFormulaEngine::CompileControl(Char kind) {
  CompileNest nest(*this);
  if (!nest.ok) return Fail(ER_SYNTAX);
  if (NextToken() != u'(') return Fail(ER_LEFT);
  auto len = [this] { return Integer(temp.size()); };
  auto jump = [this](Char code) {
    temp.push_back(code);
    Integer at = Integer(temp.size());
    EmitInt32(0);
    return at;
  };
  switch (kind) {
    case fcCondition: {
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      // A zero condition skips to the third part, and the jump after the second part skips the
      // third, so one of the two values is left.
      Integer j1 = jump(opJumpZero);
      EmitLineNumber();
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      Integer j2 = jump(opJump);
      PatchInt32(j1, len());
      EmitLineNumber();
      if (!CompilePart(u')', ER_RIGHT)) return 0;
      PatchInt32(j2, len());
      break;
    }
    case fcLoop: {
      // The counter starts at -1 because it is raised before each test. With a condition that
      // fails at once the result is 0; after three passes it is 3.
      EmitNumber(-1);
      Integer l0 = len();
      EmitNumber(1);
      temp.push_back(u'+');
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      Integer j1 = jump(opJumpZero);
      EmitLineNumber();
      if (!CompilePart(u')', ER_RIGHT)) return 0;
      // Without this drop the value of the body would lie on top of the counter when the next pass
      // adds 1.
      temp.push_back(Char(opDrop));
      PatchInt32(jump(opJump), l0);
      PatchInt32(j1, len());
      EmitLineNumber();
      break;
    }
    case fcTill: {
      // The condition is tested after the body, so the counter starts at 0 and the result is at
      // least 1. The loop repeats while the condition is zero.
      EmitNumber(0);
      Integer l0 = len();
      EmitNumber(1);
      temp.push_back(u'+');
      EmitLineNumber();
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      temp.push_back(Char(opDrop));
      EmitLineNumber();
      if (!CompilePart(u')', ER_RIGHT)) return 0;
      PatchInt32(jump(opJumpZero), l0);
      EmitLineNumber();
      break;
    }
    case fcSeries: {
      // The parts come as start, condition, step and body, but the step has to run after the body.
      // The code keeps the source order and uses jumps: a true condition jumps over the step to
      // the body, the body jumps back to the step, and the step jumps to the counter.
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      temp.push_back(Char(opDrop));
      EmitNumber(-1);
      Integer l0 = len();
      EmitNumber(1);
      temp.push_back(u'+');
      EmitLineNumber();
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      Integer j1 = jump(opJumpZero);
      Integer j2 = jump(opJump);
      Integer ls = len();
      EmitLineNumber();
      if (!CompilePart(u',', ER_NOTENOUGH)) return 0;
      temp.push_back(Char(opDrop));
      PatchInt32(jump(opJump), l0);
      PatchInt32(j2, len());
      EmitLineNumber();
      if (!CompilePart(u')', ER_RIGHT)) return 0;
      temp.push_back(Char(opDrop));
      PatchInt32(jump(opJump), ls);
      PatchInt32(j1, len());
      EmitLineNumber();
      break;
    }
    default: {  // RETURN
      if (!CompilePart(u')', ER_RIGHT)) return 0;
      temp.push_back(Char(fcReturn));
      break;
    }
  }
  // Reads past the ")", since CompileExpression expects the token that follows an operand.
  return NextToken();
}

// ---- programs ----------------------------------------------------------------------------

void TFormulaEngine::CompileProgram(const String& instr) {
  if (frundepth > 0) RaiseFormula(u"The formula engine is running a formula");
  // Restores the normal syntax and the global formula on every way out, including the exceptions
  // that fail raises.
  struct Leave {
    TFormulaEngine& e;
    ~Leave() {
      e.fexsyntax = false;
      e.pformula = &e.formula;
    }
  } leave{*this};
  auto fail = [this](TFormulaError code) {
    ferror = code;
    RaiseFormula(ErrorMessage());
  };

  xoffset = xsoffset = xlines = 0;
  pos = spos = lines = 1;
  soffset = offset = 0;
  ferror = ER_Ok;
  SetInput(instr);
  Char t = NextToken();

  ClearSubFormulas();
  formula.paramcount = 0;
  formula.varnames.clear();
  formula.values.clear();
  formula.defvalues.reset();
  pformula = &formula;

  // Takes a single number or text token; a default or initial value cannot be an expression.
  auto readLiteral = [&](TCalcItem& v) {
    Char d = NextToken();
    if (d == fcNumber)
      MakeNumberItem(v, data);
    else if (d == fcString)
      MakeStringItem(v, tmp);
    else
      fail(ER_SYNTAX);
  };

  while (t != fcEnd) {
    if (t == fcSub) {
      t = NextToken(false, false, true);
      if (t != fcIdent) fail(ER_SYNTAX);
      // The name must still be free: any result but fcIdent means that it already stands for
      // something else.
      if (LookupIdentifier(tmp) != fcIdent) fail(ER_IDENT);
      // The entry joins the list before its body is compiled, so the body can refer to its own
      // index and call itself.
      fsubformula.push_back(std::make_unique<TFormulaSub>());
      TFormulaSub* sub = fsubformula.back().get();
      sub->name = tmp;
      pformula = sub;
      if (NextToken(true) == u'(') {
        NextToken();
        t = NextToken(false, false, true);
        while (t != u')') {
          if (t != fcIdent) fail(ER_SYNTAX);
          if (LookupIdentifier(tmp) != fcIdent) fail(ER_IDENT);
          if (sub->paramcount >= 256) fail(ER_SYNTAX);  // the default table has 256 entries
          if (!sub->defvalues) {
            sub->defvalues = std::make_unique<TDefArray>();
            for (TCalcItem& d : *sub->defvalues) d.typ = fdtgetvar;
          }
          TCalcItem& def = (*sub->defvalues)[sub->paramcount];
          ++sub->paramcount;
          // The name is stored before the look-ahead below, which can overwrite tmp.
          sub->varnames.push_back(tmp);
          sub->values.resize(sub->varnames.size());
          def.typ = fdtgetvar;
          if (NextToken(true) == u'=') {
            NextToken();
            readLiteral(def);
          }
          if (NextToken(true) == u',') NextToken();
          t = NextToken(false, false, true);
        }
      }
      // Test emits whatever is on the operator stack at its end, so leftovers would become part of
      // this body.
      S->Clear();
      C->Clear();
      fexsyntax = true;
      const Integer bodyStart = ErrStrPos();
      const Integer bodyCol = ErrPos();
      xoffset = bodyStart - 1;
      xsoffset = bodyCol - 1;
      xlines = lines - 1;
      // The body is the rest of the scanned text, which already holds the constants a
      // look-ahead past the header replaced.
      String body = input.substr(pos - 1, input.size() - pos);
      StringArray names = sub->varnames;
      if (!Test(body, sub->paramcount, &names)) RaiseFormula(ErrorMessage());
      // Turns the line count back into one for the whole program. The column offsets stay, because
      // the input is still the body text.
      lines += xlines;
      xlines = 0;
      fexsyntax = false;
      sub->fcompiled = temp;
      // Test adds no final instruction, so the return that ends the body is appended here.
      sub->fcompiled.push_back(Char(fcReturn));
      // Scanning goes on in the text given to Test, right after the token that ended the body.
      t = tc;
      pformula = &formula;
      if (t == u',') t = NextToken();
    } else if (t == fcConst) {
      pformula = &formula;
      fexsyntax = true;
      t = NextToken(false, false, true);
      while (t == fcIdent) {
        if (LookupIdentifier(tmp) != fcIdent) fail(ER_IDENT);
        const String name = tmp;
        if (NextToken() != u'=') fail(ER_SYNTAX);
        String value;
        // The value is taken as raw characters, not tokens, up to a tab, a line end or the end of
        // the text. Spaces are therefore part of it.
        while (Cur() != 9 && Cur() != 13 && Cur() != 10 && Cur() != 0) {
          value.push_back(Cur());
          ++pos;
        }
        if (value.empty()) fail(ER_SYNTAX);
        AddUserConstant(name, value, false);
        t = NextToken(false, false, true);
      }
      fexsyntax = false;
    } else if (t == fcGlobalVar) {
      pformula = &formula;
      t = NextToken(false, false, true);
      while (t == fcIdent) {
        if (LookupIdentifier(tmp) != fcIdent) fail(ER_IDENT);
        const String name = tmp;
        // Without an initial value the variable starts as the number 0.
        TCalcItem v;
        if (NextToken(true) == u'=') {
          NextToken();
          readLiteral(v);
        }
        AddVar(name, v);
        ++formula.paramcount;
        t = NextToken();
        // The token that ends the list opens the next definition, so it goes back to the main loop
        // unread.
        if (t != u',') break;
        t = NextToken(false, false, true);
      }
    } else {
      fail(ER_SYNTAX);
    }
  }
}
