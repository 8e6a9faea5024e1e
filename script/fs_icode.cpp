#include "script/fs_icode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <typeinfo>

#include "platform/classes/VariantAccess.h"
#include "platform/classes/VariantAppend.h"
#include "platform/classes/VariantElements.h"
#include "script/fs_icall.h"
#include "script/fs_iexpression.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_ivalues.h"

namespace {

// What a list of operations made from the code's own list does with an operation:
// - the list without running-line operations (TfsCode::FLean) keeps it, drops it, or keeps it
//   with its Aux a place in the list too (Target always is one, when it is not -1);
// - a procedure body's list run inside its caller's loop (TfsCode::FLeaf) may hold it, may
//   hold it while its target lies ahead, makes it the end of that list, or is not made;
// - the copies of a procedure's body for the depths of its recursion (PlanFrames) may hold
//   it, are not made, or may hold it while its array (C, or A) is no local of the procedure,
//   while its variable is a plain one, or while its counter is the copy's own.
enum TLeanUse : uint8_t { kLeanKeep, kLeanDrop, kLeanPlaces };
enum TLeafUse : uint8_t { kLeafYes, kLeafAhead, kLeafEnds, kLeafNo };
enum TDepthUse : uint8_t { kDepthYes, kDepthNo, kDepthArrayRead, kDepthArrayWrite, kDepthStore, kDepthCounter };

// The operations, one line each: its name (cName, and L_Name in the loop that runs them), what
// the lists above do with it, the operation that does the same as a jump back to an earlier
// operation (OpCount: none), and whether it stops a terminated script itself (so that it may
// jump back). A, B and C are where the destination and the operands are; X is the object an
// operation works on. Comparisons come in the order of TCmp, each as a value and as a jump.
#define FS_CODE_OPS(X)                                                   \
  /* name        lean    leaf   depth        back        stops */       \
  X(End,         Keep,   Ends,  Yes,         OpCount,    false)         \
  X(Term,        Keep,   No,    Yes,         OpCount,    true)          \
  X(Line,        Drop,   No,    Yes,         OpCount,    false)         \
  X(Stmt,        Places, No,    No,          OpCount,    true)          \
  X(Eval,        Keep,   No,    No,          OpCount,    false)         \
  X(Move,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Add,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Sub,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Mul,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(DivF,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(IntDiv,      Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Mod,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(StrCat,      Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Xor,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Shl,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Shr,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(And,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Or,          Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Not,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(Neg,         Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpGt,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpLt,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpLe,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpGe,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpNe,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CmpEq,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(JGt,         Keep,   Ahead, Yes,         JGtBack,    false)         \
  X(JLt,         Keep,   Ahead, Yes,         JLtBack,    false)         \
  X(JLe,         Keep,   Ahead, Yes,         JLeBack,    false)         \
  X(JGe,         Keep,   Ahead, Yes,         JGeBack,    false)         \
  X(JNe,         Keep,   Ahead, Yes,         JNeBack,    false)         \
  X(JEq,         Keep,   Ahead, Yes,         JEqBack,    false)         \
  X(JTruth,      Keep,   Ahead, Yes,         JTruthBack, false)         \
  X(JBool,       Keep,   Ahead, Yes,         OpCount,    false)         \
  X(Jump,        Keep,   Ahead, Yes,         JumpBack,   false)         \
  X(Store,       Keep,   Yes,   Yes,         OpCount,    false)         \
  X(StoreAny,    Keep,   No,    Store,       OpCount,    false)         \
  X(Append,      Keep,   Ahead, Yes,         OpCount,    false)         \
  X(Call,        Keep,   No,    Yes,         OpCount,    false)         \
  X(AGet,        Keep,   No,    ArrayRead,   OpCount,    false)         \
  X(ASet,        Keep,   No,    ArrayWrite,  OpCount,    false)         \
  X(Incr,        Keep,   No,    Counter,     OpCount,    false)         \
  X(ToInt,       Keep,   No,    Yes,         OpCount,    false)         \
  X(ForEnter,    Keep,   No,    Yes,         OpCount,    false)         \
  X(ForNext,     Keep,   No,    Yes,         OpCount,    true)          \
  X(VbPrep,      Keep,   No,    Yes,         OpCount,    false)         \
  X(VbTest,      Keep,   No,    Yes,         OpCount,    false)         \
  X(VbNext,      Keep,   No,    Yes,         OpCount,    true)          \
  X(Exit,        Keep,   Ends,  Yes,         OpCount,    true)          \
  X(Leap,        Keep,   No,    Yes,         OpCount,    true)          \
  X(AddTo,       Keep,   Ahead, Yes,         OpCount,    false)         \
  X(ArSt,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(CallSelf,    Keep,   No,    Yes,         OpCount,    false)         \
  X(AddK,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(SubK,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(MulK,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(IntDivK,     Keep,   Yes,   Yes,         OpCount,    false)         \
  X(ModK,        Keep,   Yes,   Yes,         OpCount,    false)         \
  X(LeafEnd,     Keep,   No,    No,          OpCount,    false)         \
  /* The jumps back to an earlier operation (each loop's jump to its next round): the jumps */ \
  /* above, which first stop a terminated script. */                   \
  X(JGtBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JLtBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JLeBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JGeBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JNeBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JEqBack,     Keep,   No,    Yes,         OpCount,    true)          \
  X(JTruthBack,  Keep,   No,    Yes,         OpCount,    true)          \
  X(JumpBack,    Keep,   No,    Yes,         OpCount,    true)

#define FS_OP_ENUM(Name, Lean, Leaf, Depth, Back, Stops) c##Name,
enum TCodeOp : uint8_t { FS_CODE_OPS(FS_OP_ENUM) cOpCount };
#undef FS_OP_ENUM

struct TOpUse {
  uint8_t Code;
  TLeanUse Lean;
  TLeafUse Leaf;
  TDepthUse Depth;
  uint8_t Back;
  bool Stops;
};
#define FS_OP_USE(Name, Lean, Leaf, Depth, Back, Stops) \
  {c##Name, kLean##Lean, kLeaf##Leaf, kDepth##Depth, c##Back, Stops},
constexpr TOpUse OpUses[] = {FS_CODE_OPS(FS_OP_USE)};
#undef FS_OP_USE
constexpr const TOpUse& UseOf(uint8_t Code) { return OpUses[Code]; }

// The table lists every operation once, in the order of their codes; an operation that has a
// jump back is a jump that a leaf may hold only forward, and a jump back needs none of its own.
constexpr bool OpUsesInOrder() {
  if (sizeof(OpUses) / sizeof(OpUses[0]) != cOpCount) return false;
  for (size_t i = 0; i < cOpCount; ++i) {
    const TOpUse& u = OpUses[i];
    if (u.Code != i) return false;
    if (u.Back == cOpCount) continue;
    const TOpUse& back = UseOf(u.Back);
    if (u.Stops || u.Leaf != kLeafAhead || !back.Stops || back.Back != cOpCount) return false;
  }
  return true;
}
static_assert(OpUsesInOrder(), "the table of operations is out of order");
// The code relies on these orders: the operations with an Integer constant are told by their
// range, and ArSt tells add, sub and mul from div and mod by their order.
static_assert(cSubK == cAddK + 1 && cMulK == cAddK + 2 && cIntDivK == cAddK + 3 && cModK == cAddK + 4,
              "the operations with an Integer constant are one run");
static_assert(cAdd < cIntDiv && cSub < cIntDiv && cMul < cIntDiv && cMod > cIntDiv,
              "ArSt tells add, sub and mul from div and mod by their order");

enum TCmp : uint8_t { kGt, kLt, kLe, kGe, kNe, kEq };

// The relation K between A and B (Integers, the result of a three-way comparison against 0,
// or Variants with their own operators).
template <TCmp K, class T>
[[gnu::always_inline]] inline bool Relation(const T& A, const T& B) {
  switch (K) {
    case kGt: return A > B;
    case kLt: return A < B;
    case kLe: return A <= B;
    case kGe: return A >= B;
    case kNe: return A != B;
    case kEq: return A == B;
  }
  return false;
}

// A comparison as the comparison operators compute it: integers and numbers inline, every
// other pair by the Variant rules.
template <TCmp K>
inline bool Compare(const Variant& l, const Variant& r) {
  int c;
  if (fs_values::QuickCompare(l, r, c)) return Relation<K>(c, 0);
  return Relation<K>(l, r);
}

using VA = VariantAccess;

inline void Put(Variant* Dest, Variant Value) { Dest->Swap(Value); }

// An integer result as the integer operators give it: Integer when it fits, else Int64.
[[gnu::always_inline]] inline void PutInt(Variant* Dest, Int64 Value) {
  if (Value == static_cast<Integer>(Value))
    VA::SetInteger(*Dest, static_cast<Integer>(Value));
  else
    Put(Dest, Variant(Value));
}

// Both operands Integers or Doubles held directly, at least one a Double: their values.
[[gnu::always_inline]] inline bool RawFloats(const Variant& L, const Variant& R, double& X, double& Y) {
  const TVarType tl = VA::RawType(L), tr = VA::RawType(R);
  if (!((tl == varDouble || tl == varInteger) && (tr == varDouble || tr == varInteger))) return false;
  X = tl == varDouble ? VA::Double(L) : static_cast<double>(VA::Int(L));
  Y = tr == varDouble ? VA::Double(R) : static_cast<double>(VA::Int(R));
  return true;
}
[[gnu::always_inline]] inline bool RawInts(const Variant& L, const Variant& R) {
  return VA::RawType(L) == varInteger && VA::RawType(R) == varInteger;
}
// A comparison's outcome: Integers held directly compared here, every other pair by Compare.
template <TCmp K>
[[gnu::always_inline]] inline bool Test(const Variant& L, const Variant& R) {
  if (!RawInts(L, R)) return Compare<K>(L, R);
  return Relation<K>(VA::Int(L), VA::Int(R));
}
// An Integer operation of the arithmetic operators (Kind) on Integers; the divisor of div
// and mod is not 0.
[[gnu::always_inline]] inline Int64 IntArith(uint8_t Kind, Int64 A, Int64 B) {
  switch (Kind) {
    case cAdd: return A + B;
    case cSub: return A - B;
    case cMul: return A * B;
    case cIntDiv: return A / B;
    default: return A % B;
  }
}
// Whether the store puts an Integer into V as it is: V is an Integer or Variant variable that
// can be written.
[[gnu::always_inline]] inline bool TakesIntegerAsIs(TfsVariable* V) {
  const TfsVarType typ = V->Typ();
  return (typ == fvtInt || typ == fvtVariant) && !V->IsReadOnly();
}

// A temporary lets its value go once stored, so a stored string is not shared with it (a
// string that is not shared is appended to in place).
inline void Release(const Variant* Temp) {
  Variant empty;
  const_cast<Variant*>(Temp)->Swap(empty);
}

// Registers are named while the code is made by odd numbers standing for their index (no
// Variant lies at an odd address); they become addresses once their count is known.
inline Variant* RegisterName(Integer Index) {
  return reinterpret_cast<Variant*>((static_cast<uintptr_t>(Index) << 1) | 1u);
}
inline bool IsRegisterName(const Variant* P) { return (reinterpret_cast<uintptr_t>(P) & 1u) != 0; }
inline Integer RegisterIndex(const Variant* P) { return static_cast<Integer>(reinterpret_cast<uintptr_t>(P) >> 1); }

const Variant OneVariant(static_cast<Integer>(1));

// The arithmetic operations whose right operand is an Integer constant (not 0 for div and
// mod), in the order of their general operations, and the general operation of each.
constexpr uint8_t GeneralOf(uint8_t KCode) {
  return KCode == cAddK ? cAdd : KCode == cSubK ? cSub : KCode == cMulK ? cMul : KCode == cIntDivK ? cIntDiv : cMod;
}

// Whether P is terminated or some script has a running-line handler (one test of the two
// values or'ed as integers).
[[gnu::always_inline]] inline bool Attention(const TfsScript* P) {
  return (static_cast<Integer>(static_cast<bool>(P->FTerminated)) | TfsScript::RunLineHandlerCount()) != 0;
}

// A counter that holds no Integer (or leaves the Integer range) counted as its statement
// counts it; in a copy of a procedure's body (Kind 1) the copy's own variable X, as the
// statement would count the procedure's.
[[gnu::noinline]] void CountSlowly(const TfsCodeOp* Op) {
  if (Op->Kind == 0) {
    static_cast<TfsCallStmt*>(Op->X)->Perform();
    return;
  }
  const Variant cur = fs_values::Copy(*Op->A);
  static_cast<TfsCustomVariable*>(Op->X)->SetValue(Op->Aux > 0 ? fs_values::Add(cur, OneVariant)
                                                               : fs_values::Sub(cur, OneVariant));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the code.

class TfsCodeBuilder {
 public:
  TfsCodeBuilder(TfsCode& C, TfsScript* P) : FC(C), FP(P) {}

  void Block(TfsStatement* S) {
    for (Integer i = 0; i < S->Count(); ++i) Statement(S->Items(i));
  }
  // The code's end and its registers; false when a jump back would not stop a terminated
  // script (the list is then walked as objects).
  bool Finish();
  void MakeLean();
  void MakeLeaf();

 private:
  using TOp = TfsCode::TOp;
  // A loop's statements run as objects, whose break and continue flags jump to its end and
  // to its next round. A barrier stands for statements whose flags leave the code instead.
  struct TLoop {
    bool Barrier = false;
    std::vector<Integer> Stmts, Breaks, Continues;
  };

  Integer Here() const { return static_cast<Integer>(FC.FOps.size()); }
  Integer Emit(uint8_t Code, Variant* A = nullptr, const Variant* B = nullptr, const Variant* C = nullptr,
               void* X = nullptr) {
    TOp op;
    op.Code = Code;
    op.A = A;
    op.B = B;
    op.C = C;
    op.X = X;
    FC.FOps.push_back(op);
    return Here() - 1;
  }
  // An operation that may run script code, and so this code again, comes next: the registers
  // taken so far are kept across it by a nested run.
  void MayReenter() { FSaveTop = std::max(FSaveTop, FTempTop); }
  Variant* Temp() {
    const Integer i = FTempTop++;
    FMax = std::max(FMax, FTempTop);
    return RegisterName(i);
  }
  // A register that lives across statements (a loop's state); taken before the statement's
  // temporaries and given back when the loop ends.
  Variant* Perm() {
    const Integer i = FPermTop++;
    FTempTop = std::max(FTempTop, FPermTop);
    FMax = std::max(FMax, FTempTop);
    return RegisterName(i);
  }

  void Statement(TfsStatement* S);
  void RunAsObject(TfsStatement* S);
  void Line(TfsStatement* S) {
    MayReenter();
    Emit(cLine, nullptr, nullptr, nullptr, S);
  }
  bool Assignment(TfsAssignmentStmt* S);
  bool AssignOp(TfsAssignmentStmt* S, uint8_t Code, bool CanAppend);
  bool CallStatement(TfsCallStmt* S);
  void If(TfsIfStmt* S);
  void While(TfsWhileStmt* S);
  void Repeat(TfsRepeatStmt* S);
  void For(TfsForStmt* S);
  void VbFor(TfsVbForStmt* S);
  bool CppFor(TfsCppForStmt* S);
  void Body(TfsStatement* S, TLoop* Loop);
  void EndLoop(TLoop& Loop, Integer Break, Integer Continue);
  // A break or continue of a loop of this code: a jump (false outside such a loop).
  bool Leap(bool Break) {
    if (FLoops.empty() || FLoops.back()->Barrier) return false;
    const Integer at = Emit(cLeap);
    (Break ? FLoops.back()->Breaks : FLoops.back()->Continues).push_back(at);
    return true;
  }

  // Expressions: where the value will be; Pure: reading it runs no code of the script.
  static TfsExpressionNode* RootOf(TfsCustomVariable* E) {
    auto* e = dynamic_cast<TfsExpression*>(E);
    return e ? e->Root() : nullptr;
  }
  bool Pure(TfsExpressionNode* N);
  bool PureExpression(TfsCustomVariable* E) {
    TfsExpressionNode* r = RootOf(E);
    return r && Pure(r);
  }
  const Variant* Value(TfsCustomVariable* E);
  const Variant* Expr(TfsExpressionNode* N);
  const Variant* Binary(uint8_t Code, TfsExpressionNode* L, TfsExpressionNode* R);
  // Code, or its form for a right operand that is an Integer constant R.
  static uint8_t WithIntegerConstant(uint8_t Code, TfsExpressionNode* R);
  const Variant* Eval(TfsCustomVariable* N) {
    MayReenter();
    Variant* d = Temp();
    Emit(cEval, d, nullptr, nullptr, N);
    return d;
  }
  // The variable or parameter a value is (read in place); nullptr for temporaries, constants
  // and everything else.
  static bool IsVariableNode(TfsExpressionNode* N) {
    return N && N->DirectValue() && typeid(*N) != typeid(TfsOperandNode);
  }
  // Jumps to Target (patched later when -1) when the condition's truth is Sense.
  Integer CondJump(TfsCustomVariable* E, bool Sense);
  // A call of a script procedure with value parameters whose arguments run no code.
  TfsProcVariable* CallOf(TfsDesignator* D, Integer& N);
  const Variant* Call(TfsDesignator* D, TfsProcVariable* R, Integer N, bool NeedResult, bool Discard);
  // An element of a one-dimensional array variable.
  bool IsArrayElement(TfsDesignator* D) const;

  TfsCode& FC;
  TfsScript* FP;
  Integer FPermTop = 0, FTempTop = 0, FMax = 0, FSaveTop = 0;
  std::vector<TLoop*> FLoops;
};

bool TfsCodeBuilder::Finish() {
  Emit(cEnd);
  FC.FRegCount = FMax;
  FC.FSaveCount = std::min(FSaveTop, FMax);
  if (FMax > 0) FC.FRegs.reset(new Variant[static_cast<size_t>(FMax)]);
  auto fix = [&](const Variant*& p) {
    if (p && IsRegisterName(p)) p = &FC.FRegs[static_cast<size_t>(RegisterIndex(p))];
  };
  for (TOp& op : FC.FOps) {
    const Variant* a = op.A;
    fix(a);
    op.A = const_cast<Variant*>(a);
    fix(op.B);
    fix(op.C);
  }
  for (const Variant*& p : FC.FArgs) fix(p);
  // A jump goes straight to where a chain of jumps leads; a jump to the end is the end.
  const Integer count = static_cast<Integer>(FC.FOps.size());
  for (TOp& op : FC.FOps) {
    if (op.Code != cJump) continue;
    Integer t = op.Target;
    for (Integer n = 0; n < count && t >= 0 && t < count && FC.FOps[static_cast<size_t>(t)].Code == cJump; ++n)
      t = FC.FOps[static_cast<size_t>(t)].Target;
    if (t >= 0 && t < count && FC.FOps[static_cast<size_t>(t)].Code == cEnd)
      op.Code = cEnd;
    else
      op.Target = t;
  }
  // Every jump back (to the next round of a loop) stops a terminated script: a loop whose
  // round has no running-line operation (or runs without them) checks nothing else.
  for (Integer i = 0; i < count; ++i) {
    TOp& op = FC.FOps[static_cast<size_t>(i)];
    if (op.Target < 0 || op.Target > i) continue;
    const TOpUse& use = UseOf(op.Code);
    if (use.Back != cOpCount)
      op.Code = use.Back;
    else if (!use.Stops)
      return false;
  }
  return true;
}

void TfsCodeBuilder::MakeLean() {
  const std::vector<TOp>& full = FC.FOps;
  const size_t count = full.size();
  // Where each operation of FOps is in the lean list: at itself, or for a running-line
  // operation at the first operation after it that is none (the list ends in one that is
  // none).
  std::vector<Integer> at(count, -1);
  Integer lean = 0;
  for (size_t i = 0; i < count; ++i)
    if (UseOf(full[i].Code).Lean != kLeanDrop) at[i] = lean++;
  if (static_cast<size_t>(lean) == count) return;
  for (size_t i = count; i-- > 0;)
    if (at[i] < 0) at[i] = at[i + 1];
  FC.FLean.reserve(static_cast<size_t>(lean));
  FC.FFullOp.reserve(static_cast<size_t>(lean));
  for (size_t i = 0; i < count; ++i) {
    const TLeanUse use = UseOf(full[i].Code).Lean;
    if (use == kLeanDrop) continue;
    TOp op = full[i];
    // Targets are places in the list; a call's argument index or a count's step is none.
    if (op.Target >= 0) op.Target = at[static_cast<size_t>(op.Target)];
    if (use == kLeanPlaces && op.Aux >= 0) op.Aux = at[static_cast<size_t>(op.Aux)];
    FC.FLean.push_back(op);
    FC.FFullOp.push_back(static_cast<Integer>(i));
  }
}

void TfsCodeBuilder::MakeLeaf() {
  const std::vector<TOp>& list = FC.FLean.empty() ? FC.FOps : FC.FLean;
  for (size_t i = 0; i < list.size(); ++i) {
    const TOp& op = list[i];
    switch (UseOf(op.Code).Leaf) {
      case kLeafYes:
      case kLeafEnds: break;
      case kLeafAhead:
        if (op.Target <= static_cast<Integer>(i)) return;
        break;
      case kLeafNo: return;
    }
  }
  FC.FLeaf = list;
  for (TOp& op : FC.FLeaf) {
    if (UseOf(op.Code).Leaf != kLeafEnds) continue;
    op.Code = cLeafEnd;
    op.X = &FC;
  }
}

void TfsCodeBuilder::RunAsObject(TfsStatement* S) {
  MayReenter();
  const Integer at = Emit(cStmt, nullptr, nullptr, nullptr, S);
  if (!FLoops.empty() && !FLoops.back()->Barrier) FLoops.back()->Stmts.push_back(at);
}

void TfsCodeBuilder::Statement(TfsStatement* S) {
  FTempTop = FPermTop;
  if (S->Prog() != FP) {
    RunAsObject(S);
    return;
  }
  const std::type_info& t = typeid(*S);
  bool done = true;
  if (t == typeid(TfsAssignmentStmt))
    done = Assignment(static_cast<TfsAssignmentStmt*>(S));
  else if (t == typeid(TfsAssignPlusStmt))
    done = AssignOp(static_cast<TfsAssignmentStmt*>(S), cAdd, true);
  else if (t == typeid(TfsAssignCatStmt))
    done = AssignOp(static_cast<TfsAssignmentStmt*>(S), cStrCat, true);
  else if (t == typeid(TfsAssignMinusStmt))
    done = AssignOp(static_cast<TfsAssignmentStmt*>(S), cSub, false);
  else if (t == typeid(TfsAssignMulStmt))
    done = AssignOp(static_cast<TfsAssignmentStmt*>(S), cMul, false);
  else if (t == typeid(TfsAssignDivStmt))
    done = AssignOp(static_cast<TfsAssignmentStmt*>(S), cDivF, false);
  else if (t == typeid(TfsCallStmt))
    done = CallStatement(static_cast<TfsCallStmt*>(S));
  else if (t == typeid(TfsIfStmt))
    If(static_cast<TfsIfStmt*>(S));
  else if (t == typeid(TfsWhileStmt))
    While(static_cast<TfsWhileStmt*>(S));
  else if (t == typeid(TfsRepeatStmt))
    Repeat(static_cast<TfsRepeatStmt*>(S));
  else if (t == typeid(TfsForStmt))
    For(static_cast<TfsForStmt*>(S));
  else if (t == typeid(TfsVbForStmt))
    VbFor(static_cast<TfsVbForStmt*>(S));
  else if (t == typeid(TfsCppForStmt))
    done = CppFor(static_cast<TfsCppForStmt*>(S));
  else if (t == typeid(TfsExitStmt))
    Emit(cExit, nullptr, nullptr, nullptr, S);
  else if (t == typeid(TfsBreakStmt) || t == typeid(TfsContinueStmt))
    done = Leap(t == typeid(TfsBreakStmt));
  else
    done = false;
  if (!done) RunAsObject(S);
}

bool TfsCodeBuilder::Assignment(TfsAssignmentStmt* S) {
  TfsCustomVariable* V = S->FVar;
  if (!V || !S->FExpression) return false;
  auto* arr = typeid(*V) == typeid(TfsArrayDesignator) ? static_cast<TfsArrayDesignator*>(V) : nullptr;
  if (arr && !IsArrayElement(arr)) arr = nullptr;
  TfsCustomExpression* index = arr ? arr->Items(1)->Items(0) : nullptr;
  if (arr && !PureExpression(index)) arr = nullptr;
  Line(S);
  const Variant* value = Value(S->FExpression);
  if (arr) {
    const Variant* i = Value(index);
    Emit(cASet, arr->Items(0)->Ref->PValue(), value, i, arr);
  } else if (S->FExactVar) {
    // An arithmetic operation or a call whose result the store takes first stores an Integer
    // result itself, and then leaps over the store (which comes right after it).
    if (!FC.FOps.empty() && FC.FOps.back().A == value) {
      TOp& op = FC.FOps.back();
      if (op.Code >= cAddK && op.Code <= cModK) op.Code = GeneralOf(op.Code);
      if (op.Code == cAdd || op.Code == cSub || op.Code == cMul || op.Code == cIntDiv || op.Code == cMod) {
        op.Kind = op.Code;
        op.Code = cArSt;
        op.X = V;
      } else if (op.Code == cCall || op.Code == cCallSelf) {
        op.Target = Here();
      }
    }
    FC.FOps[static_cast<size_t>(Emit(cStore, nullptr, value, nullptr, V))].Flag = IsRegisterName(value);
  } else {
    // A path is written after the value was read (a copy of a variable's value, as the
    // path may run code that changes it).
    if (!S->FPlainVar && !IsRegisterName(value)) {
      Variant* t = Temp();
      Emit(cMove, t, value);
      value = t;
    }
    MayReenter();
    FC.FOps[static_cast<size_t>(Emit(cStoreAny, nullptr, value, nullptr, V))].Flag = IsRegisterName(value);
  }
  return true;
}

bool TfsCodeBuilder::AssignOp(TfsAssignmentStmt* S, uint8_t Code, bool CanAppend) {
  TfsCustomVariable* V = S->FVar;
  TfsExpressionNode* e = S->FRoot;
  if (!V || !e || !S->FPlainVar || V->OnGetVarValue()) return false;
  Line(S);
  Integer append = -1;
  const TfsVarType typ = V->Typ();
  if (CanAppend && !V->IsReadOnly() && (typ == fvtString || typ == fvtChar || typ == fvtVariant)) {
    if (const Variant* tail = e->DirectValue()) append = Emit(cAppend, nullptr, tail, nullptr, V);
  }
  // An Integer or number variable changed by an Integer or number in place, when it stays
  // one; else the general steps below.
  Integer inPlace = -1;
  if (S->FExactVar && !V->IsReadOnly() && Pure(e) && (Code == cAdd || Code == cSub || Code == cMul)) {
    inPlace = Emit(cAddTo, nullptr, Expr(e), nullptr, V);
    FC.FOps[static_cast<size_t>(inPlace)].Kind = Code;
  }
  // The old value is read before the right-hand side: copied when that may change it.
  const Variant* old = V->PValue();
  if (!Pure(e)) {
    Variant* t = Temp();
    Emit(cMove, t, old);
    old = t;
  }
  const Variant* r = inPlace >= 0 ? FC.FOps[static_cast<size_t>(inPlace)].B : Expr(e);
  Variant* d = Temp();
  Emit(Code, d, old, r);
  if (!S->FExactVar) MayReenter();
  FC.FOps[static_cast<size_t>(Emit(S->FExactVar ? cStore : cStoreAny, nullptr, d, nullptr, V))].Flag = true;
  if (append >= 0) FC.FOps[static_cast<size_t>(append)].Target = Here();
  if (inPlace >= 0) FC.FOps[static_cast<size_t>(inPlace)].Target = Here();
  return true;
}

bool TfsCodeBuilder::CallStatement(TfsCallStmt* S) {
  if (!S->FCounterChecked) S->CheckCounter();
  if (S->FCounter) {
    // A counter that is read-only or read through a value handler is counted by the
    // statement itself.
    TfsCustomVariable* c = S->FCounter;
    if (c->IsReadOnly() || c->OnGetVarValue()) return false;
    Line(S);
    MayReenter();
    FC.FOps[static_cast<size_t>(Emit(cIncr, c->PValue(), nullptr, nullptr, S))].Aux = S->FStep;
    return true;
  }
  if (!S->Modificator().empty()) return false;
  TfsDesignator* D = S->Designator();
  Integer n = 0;
  TfsProcVariable* R = D ? CallOf(D, n) : nullptr;
  if (!R) return false;
  Line(S);
  Call(D, R, n, false, true);
  return true;
}

void TfsCodeBuilder::Body(TfsStatement* S, TLoop* Loop) {
  if (Loop) FLoops.push_back(Loop);
  for (Integer i = 0; i < S->Count(); ++i) Statement(S->Items(i));
  if (Loop) FLoops.pop_back();
}

void TfsCodeBuilder::EndLoop(TLoop& Loop, Integer Break, Integer Continue) {
  for (Integer at : Loop.Stmts) {
    FC.FOps[static_cast<size_t>(at)].Target = Break;
    FC.FOps[static_cast<size_t>(at)].Aux = Continue;
  }
  for (Integer at : Loop.Breaks) FC.FOps[static_cast<size_t>(at)].Target = Break;
  for (Integer at : Loop.Continues) FC.FOps[static_cast<size_t>(at)].Target = Continue;
}

void TfsCodeBuilder::If(TfsIfStmt* S) {
  Line(S);
  const Integer toElse = CondJump(S->Condition(), false);
  Body(S, nullptr);
  if (S->ElseStmt()->Count() > 0) {
    const Integer toEnd = Emit(cJump);
    FC.FOps[static_cast<size_t>(toElse)].Target = Here();
    Body(S->ElseStmt(), nullptr);
    FC.FOps[static_cast<size_t>(toEnd)].Target = Here();
  } else {
    FC.FOps[static_cast<size_t>(toElse)].Target = Here();
  }
}

void TfsCodeBuilder::While(TfsWhileStmt* S) {
  Line(S);
  // The condition is tested before the first round and again at the end of each round.
  FTempTop = FPermTop;
  const Integer toEnd = CondJump(S->Condition(), false);
  const Integer body = Here();
  TLoop loop;
  Body(S, &loop);
  const Integer next = Here();
  Emit(cTerm);
  FTempTop = FPermTop;
  FC.FOps[static_cast<size_t>(CondJump(S->Condition(), true))].Target = body;
  FC.FOps[static_cast<size_t>(toEnd)].Target = Here();
  EndLoop(loop, Here(), next);
}

void TfsCodeBuilder::Repeat(TfsRepeatStmt* S) {
  Line(S);
  const Integer body = Here();
  TLoop loop;
  Body(S, &loop);
  const Integer next = Here();
  Emit(cTerm);
  FTempTop = FPermTop;
  // Until the condition holds (or, inverted, while it holds).
  FC.FOps[static_cast<size_t>(CondJump(S->Condition(), S->InverseCondition()))].Target = body;
  EndLoop(loop, Here(), next);
}

void TfsCodeBuilder::For(TfsForStmt* S) {
  Emit(cTerm);
  const Integer perm = FPermTop;
  Variant* cur = Perm();
  Variant* last = Perm();
  const Variant* b = Value(S->BeginValue());
  // The bounds are read and converted in order, the first before the second is read.
  Emit(cToInt, cur, b);
  const Variant* e = Value(S->EndValue());
  Emit(cToInt, last, e);
  Line(S);
  Variant* var = S->Variable()->PValue();
  const Integer enter = Emit(cForEnter, var, cur, last);
  FC.FOps[static_cast<size_t>(enter)].Flag = S->Down();
  const Integer body = Here();
  TLoop loop;
  Body(S, &loop);
  const Integer next = Emit(cForNext, var, cur, last);
  FC.FOps[static_cast<size_t>(next)].Flag = S->Down();
  FC.FOps[static_cast<size_t>(next)].Target = body;
  FC.FOps[static_cast<size_t>(enter)].Target = Here();
  EndLoop(loop, Here(), next);
  FPermTop = perm;
}

void TfsCodeBuilder::VbFor(TfsVbForStmt* S) {
  Emit(cTerm);
  const Integer perm = FPermTop;
  Variant* cur = Perm();
  Variant* end = Perm();
  Variant* step = Perm();
  Variant* down = Perm();
  Emit(cMove, cur, Value(S->FBeginValue));
  Emit(cMove, end, Value(S->FEndValue));
  Emit(cMove, step, S->FStep ? Value(S->FStep) : &OneVariant);
  Emit(cVbPrep, down, step);
  Line(S);
  const Integer test = Emit(cVbTest, cur, end, down, S->FVariable->PValue());
  TLoop loop;
  Body(S, &loop);
  const Integer next = Emit(cVbNext, cur, step);
  FC.FOps[static_cast<size_t>(next)].Target = test;
  FC.FOps[static_cast<size_t>(test)].Target = Here();
  EndLoop(loop, Here(), next);
  FPermTop = perm;
}

bool TfsCodeBuilder::CppFor(TfsCppForStmt* S) {
  // The first and the step statements are written in: assignments and calls only (their
  // flags would act on the loop in ways only the objects reproduce).
  auto simple = [](TfsStatement* L) {
    for (Integer i = 0; i < L->Count(); ++i) {
      const std::type_info& t = typeid(*L->Items(i));
      if (!(t == typeid(TfsAssignmentStmt) || t == typeid(TfsAssignPlusStmt) || t == typeid(TfsAssignMinusStmt) ||
            t == typeid(TfsAssignMulStmt) || t == typeid(TfsAssignDivStmt) || t == typeid(TfsAssignCatStmt) ||
            t == typeid(TfsCallStmt)))
        return false;
    }
    return true;
  };
  if (!simple(S->FirstStmt()) || !simple(S->SecondStmt())) return false;
  Line(S);
  TLoop barrier;
  barrier.Barrier = true;
  Body(S->FirstStmt(), &barrier);
  Emit(cTerm);
  // The condition is tested before the first round and again at the end of each round.
  FTempTop = FPermTop;
  const Integer toEnd = S->FExpression ? CondJump(S->FExpression, false) : -1;
  const Integer body = Here();
  TLoop loop;
  Body(S, &loop);
  const Integer next = Here();
  // Without a step a terminated script stops here, before the condition, as the statement
  // does; in any case the jump back to the next round stops it (the step's running-line
  // operations are not in the list without them).
  if (S->SecondStmt()->Count() == 0) Emit(cTerm);
  Body(S->SecondStmt(), &barrier);
  FTempTop = FPermTop;
  if (S->FExpression)
    FC.FOps[static_cast<size_t>(CondJump(S->FExpression, true))].Target = body;
  else
    FC.FOps[static_cast<size_t>(Emit(cJump))].Target = body;
  if (toEnd >= 0) FC.FOps[static_cast<size_t>(toEnd)].Target = Here();
  EndLoop(loop, Here(), next);
  return true;
}

bool TfsCodeBuilder::IsArrayElement(TfsDesignator* D) const {
  if (typeid(*D) != typeid(TfsArrayDesignator) || D->Kind() != dkArray || D->LateBindingXmlSource() ||
      D->Count() != 2)
    return false;
  TfsDesignatorItem* index = D->Items(1);
  return index->Ref && index->Count() == 1 && index->Ref->Count() == 1 && D->Items(0)->Ref &&
         RootOf(index->Items(0));
}

TfsProcVariable* TfsCodeBuilder::CallOf(TfsDesignator* D, Integer& N) {
  if (typeid(*D) != typeid(TfsDesignator) || D->LateBindingXmlSource() || D->Count() != 1) return nullptr;
  TfsDesignatorItem* item = D->Items(0);
  auto* R = dynamic_cast<TfsProcVariable*>(item->Ref);
  if (!R || R->IsMacro()) return nullptr;
  N = std::min(item->Count(), R->Count());
  if (N > 255) return nullptr;
  for (Integer j = 0; j < N; ++j) {
    if (R->Params(j)->IsVarParam() || typeid(*R->Params(j)) != typeid(TfsParamItem)) return nullptr;
    if (!PureExpression(item->Items(j))) return nullptr;
  }
  return R;
}

const Variant* TfsCodeBuilder::Call(TfsDesignator* D, TfsProcVariable* R, Integer N, bool NeedResult,
                                    bool Discard) {
  MayReenter();
  const Integer mark = FTempTop;
  TfsDesignatorItem* item = D->Items(0);
  std::vector<const Variant*> args;
  for (Integer j = 0; j < N; ++j) {
    const Variant* a = Value(item->Items(j));
    // With several arguments all are read before the first parameter is set (an argument
    // may be a parameter of the running call of the same procedure).
    if (N > 1 && !IsRegisterName(a)) {
      Variant* t = Temp();
      Emit(cMove, t, a);
      a = t;
    }
    args.push_back(a);
  }
  // The arguments' registers are read before the call writes its result: the result may
  // take the first of them (and a recursive call has fewer registers to keep).
  FTempTop = mark;
  Variant* d = Discard ? nullptr : Temp();
  const Integer at = Emit(cCall, d, nullptr, nullptr, R);
  TOp& op = FC.FOps[static_cast<size_t>(at)];
  op.Aux = static_cast<Integer>(FC.FArgs.size());
  op.Kind = static_cast<uint8_t>(N);
  op.Flag = NeedResult;
  op.Live = mark;
  // A procedure calling itself from its body runs this code again.
  if (R->Prog() && R->Prog()->Statement() == FC.FBlock) op.Code = cCallSelf;
  FC.FArgs.insert(FC.FArgs.end(), args.begin(), args.end());
  return d;
}

bool TfsCodeBuilder::Pure(TfsExpressionNode* N) {
  if (!N || N->DirectValue()) return true;
  if (auto* o = dynamic_cast<TfsOperatorNode*>(N)) {
    if (o->Op() == opIn || o->Op() == opIs) return false;
    return Pure(o->FLeft) && Pure(o->FRight);
  }
  if (auto* dn = dynamic_cast<TfsDesignatorNode*>(N)) {
    TfsDesignator* D = dn->Designator();
    return IsArrayElement(D) && PureExpression(D->Items(1)->Items(0));
  }
  return false;
}

const Variant* TfsCodeBuilder::Value(TfsCustomVariable* E) {
  if (TfsExpressionNode* r = RootOf(E)) return Expr(r);
  return Eval(E);
}

uint8_t TfsCodeBuilder::WithIntegerConstant(uint8_t Code, TfsExpressionNode* R) {
  const Variant* k = R && typeid(*R) == typeid(TfsOperandNode) ? R->DirectValue() : nullptr;
  if (!k || VA::RawType(*k) != varInteger) return Code;
  switch (Code) {
    case cAdd: return cAddK;
    case cSub: return cSubK;
    case cMul: return cMulK;
    case cIntDiv: return VA::Int(*k) != 0 ? static_cast<uint8_t>(cIntDivK) : Code;
    case cMod: return VA::Int(*k) != 0 ? static_cast<uint8_t>(cModK) : Code;
    default: return Code;
  }
}

const Variant* TfsCodeBuilder::Binary(uint8_t Code, TfsExpressionNode* L, TfsExpressionNode* R) {
  // The left operand is read first: copied when reading the right one may change it.
  const Variant* l = Expr(L);
  if (IsVariableNode(L) && !Pure(R)) {
    Variant* t = Temp();
    Emit(cMove, t, l);
    l = t;
  }
  const Variant* r = Expr(R);
  Variant* d = Temp();
  Emit(WithIntegerConstant(Code, R), d, l, r);
  return d;
}

const Variant* TfsCodeBuilder::Expr(TfsExpressionNode* N) {
  if (!N) return &NullVariant;
  if (const Variant* v = N->DirectValue()) return v;
  if (auto* o = dynamic_cast<TfsOperatorNode*>(N)) {
    switch (o->Op()) {
      case opNone:
      case opLeftBracket:
      case opRightBracket: return Expr(o->FLeft);
      case opPlus: return Binary(o->FStrCat ? cStrCat : cAdd, o->FLeft, o->FRight);
      case opMinus: return Binary(cSub, o->FLeft, o->FRight);
      case opMul: return Binary(cMul, o->FLeft, o->FRight);
      case opDivFloat: return Binary(cDivF, o->FLeft, o->FRight);
      case opDivInt: return Binary(cIntDiv, o->FLeft, o->FRight);
      case opMod: return Binary(cMod, o->FLeft, o->FRight);
      case opXor: return Binary(cXor, o->FLeft, o->FRight);
      case opShl: return Binary(cShl, o->FLeft, o->FRight);
      case opShr: return Binary(cShr, o->FLeft, o->FRight);
      case opGreat: return Binary(cCmpGt, o->FLeft, o->FRight);
      case opLess: return Binary(cCmpLt, o->FLeft, o->FRight);
      case opLessEq: return Binary(cCmpLe, o->FLeft, o->FRight);
      case opGreatEq: return Binary(cCmpGe, o->FLeft, o->FRight);
      case opNonEq: return Binary(cCmpNe, o->FLeft, o->FRight);
      case opEq: return Binary(cCmpEq, o->FLeft, o->FRight);
      case opAnd:
      case opOr: {
        if (!o->FOptimizeBool) return Binary(o->Op() == opAnd ? cAnd : cOr, o->FLeft, o->FRight);
        // "a or b" is a when a is true, else b; "a and b" is b when a is true, else a.
        Variant* d = Temp();
        Emit(cMove, d, Expr(o->FLeft));
        const Integer skip = Emit(cJBool, nullptr, d);
        FC.FOps[static_cast<size_t>(skip)].Flag = o->Op() == opOr;
        Emit(cMove, d, Expr(o->FRight));
        FC.FOps[static_cast<size_t>(skip)].Target = Here();
        return d;
      }
      case opNot:
      case opUnMinus: {
        const Variant* l = Expr(o->FLeft);
        Variant* d = Temp();
        Emit(o->Op() == opNot ? cNot : cNeg, d, l);
        return d;
      }
      default: return Eval(N);
    }
  }
  if (auto* dn = dynamic_cast<TfsDesignatorNode*>(N)) {
    TfsDesignator* D = dn->Designator();
    if (IsArrayElement(D)) {
      const Variant* i = Value(D->Items(1)->Items(0));
      Variant* d = Temp();
      Emit(cAGet, d, i, D->Items(0)->Ref->PValue(), D);
      return d;
    }
    Integer n = 0;
    if (TfsProcVariable* R = CallOf(D, n)) return Call(D, R, n, D->NeedResult(), false);
  }
  return Eval(N);
}

Integer TfsCodeBuilder::CondJump(TfsCustomVariable* E, bool Sense) {
  TfsExpressionNode* r = RootOf(E);
  while (auto* o = dynamic_cast<TfsOperatorNode*>(r)) {
    if (o->Op() != opNone && o->Op() != opLeftBracket && o->Op() != opRightBracket) break;
    r = o->FLeft;
  }
  if (auto* o = dynamic_cast<TfsOperatorNode*>(r)) {
    uint8_t code = cOpCount;
    switch (o->Op()) {
      case opGreat: code = cJGt; break;
      case opLess: code = cJLt; break;
      case opLessEq: code = cJLe; break;
      case opGreatEq: code = cJGe; break;
      case opNonEq: code = cJNe; break;
      case opEq: code = cJEq; break;
      default: break;
    }
    if (code != cOpCount) {
      const Variant* l = Expr(o->FLeft);
      if (IsVariableNode(o->FLeft) && !Pure(o->FRight)) {
        Variant* t = Temp();
        Emit(cMove, t, l);
        l = t;
      }
      const Variant* rv = Expr(o->FRight);
      const Integer at = Emit(code, nullptr, l, rv);
      FC.FOps[static_cast<size_t>(at)].Flag = Sense;
      return at;
    }
  }
  const Variant* v = r ? Expr(r) : Eval(E);
  const Integer at = Emit(cJTruth, nullptr, v);
  FC.FOps[static_cast<size_t>(at)].Flag = Sense;
  return at;
}

// ---------------------------------------------------------------------------------------
// The code.

std::unique_ptr<TfsCode> TfsCode::Compile(TfsStatement* Block) {
  std::unique_ptr<TfsCode> code(new TfsCode);
  code->FBlock = Block;
  code->FProgram = Block->Prog();
  if (code->FProgram) code->FGeneration = code->FProgram->StatementsGeneration();
  for (Integer i = 0; i < Block->Count(); ++i)
    if (Block->Items(i)->Prog() != code->FProgram) code->FWalk = true;
  if (code->FWalk || !code->FProgram) {
    code->FWalk = true;
    return code;
  }
  TfsCodeBuilder b(*code, code->FProgram);
  b.Block(Block);
  if (!b.Finish()) {
    code = std::unique_ptr<TfsCode>(new TfsCode);
    code->FBlock = Block;
    code->FProgram = Block->Prog();
    code->FWalk = true;
    return code;
  }
  b.MakeLean();
  if (Block == code->FProgram->Statement()) b.MakeLeaf();
  return code;
}

TfsCode::~TfsCode() = default;

void TfsCode::RunNestedLarge(Integer Keep) {
  std::unique_ptr<VariantBytes[]> saved(new VariantBytes[static_cast<size_t>(Keep)]);
  RunNestedWith(saved.get(), Keep);
}

static_assert(sizeof(TfsCode::TOp) == 48, "an operation fills 48 bytes");

// The loop starts at a cache line, so the layout of the operations' code does not shift with
// whatever code comes before it, and the places jumped to start at 16 bytes, so that code
// added to one operation does not move the others off their fetch boundaries (timings moved
// by up to 7 % with such changes, at equal instruction counts); and every operation keeps
// its own jump to the next one (merged into one shared jump, as the compiler would otherwise
// do, they are predicted worse).
[[gnu::aligned(64), gnu::optimize("no-crossjumping", "align-labels=16")]] void TfsCode::RunOps() {
#define FS_OP_LABEL(Name, Lean, Leaf, Depth, Back, Stops) &&L_##Name,
  static void* const Labels[] = {FS_CODE_OPS(FS_OP_LABEL)};
#undef FS_OP_LABEL
  static_assert(sizeof(Labels) / sizeof(Labels[0]) == cOpCount, "one label per operation");
  TfsScript* const p = FProgram;
  const TOp* const full = FOps.data();
  const TOp* base = full;
  if (!Attention(p)) {
    if (!FLean.empty()) base = FLean.data();
  } else if (p->FTerminated) {
    // A terminated script runs nothing more: a procedure called from its stopped code
    // returns at once.
    return;
  }
  // The run counts as active while it lasts; when the outermost run ends the temporaries keep
  // no strings or arrays alive. A nested run leaves its temporaries to the run it is nested
  // in: that one writes a temporary before it reads it, and every write lets the old value go.
  // The copies of a procedure's body for the depths of its recursion run only inside a run
  // of the body's own code: their temporaries are let go when that run ends.
  // A call's body run in this loop (below) lets its temporaries go when it ends, however it
  // ends, as its own run would.
  struct TDone {
    TfsCode* C;
    ~TDone() {
      if (TfsCode* const leaf = FLeafRunning) {
        FLeafRunning = nullptr;
        leaf->ReleaseTemporaries();
      }
      if (--C->FActive != 0 || C->FOrigin) return;
      for (TfsCode* c = C; c; c = c->FDeeper.get()) c->ReleaseTemporaries();
    }
  } done{this};
  ++FActive;
  const TOp* op = base;
#define FS_NEXT()            \
  do {                       \
    ++op;                    \
    goto* Labels[op->Code];  \
  } while (0)
#define FS_JUMP(T)                \
  do {                            \
    op = base + (T);              \
    goto* Labels[op->Code];       \
  } while (0)
  // After an operation that may have run code of the script or of the host, which may have
  // terminated the script or set a running-line handler: a lean run goes on as the same
  // operation of the list with the running-line operations.
#define FS_LOOK_AGAIN()                                                                          \
  do {                                                                                          \
    if (__builtin_expect(Attention(p), 0) && base != full && !FLeafRunning) {                   \
      op = full + FFullOp[static_cast<size_t>(op - base)];                                      \
      base = full;                                                                              \
    }                                                                                           \
  } while (0)
#define FS_BINARY(Label, Expression)             \
  Label : {                                      \
    const Variant& l = *op->B;                   \
    const Variant& r = *op->C;                   \
    Put(op->A, Expression);                      \
    FS_NEXT();                                   \
  }
#define FS_ARITH(Label, IntExpression, FloatExpression, General) \
  Label : {                                                       \
    const Variant& l = *op->B;                                    \
    const Variant& r = *op->C;                                    \
    if (RawInts(l, r)) {                                          \
      const Int64 a = VA::Int(l), b = VA::Int(r);                 \
      PutInt(op->A, IntExpression);                               \
      FS_NEXT();                                                  \
    }                                                             \
    double x, y;                                                  \
    if (RawFloats(l, r, x, y)) {                                  \
      VA::SetDouble(*op->A, FloatExpression);                     \
      FS_NEXT();                                                  \
    }                                                             \
    Put(op->A, General);                                          \
    FS_NEXT();                                                    \
  }
  // A jump back to the next round of a loop: a terminated script stops there.
#define FS_JUMP_BACK(T)            \
  do {                            \
    if (p->FTerminated) return;   \
    FS_JUMP(T);                   \
  } while (0)
#define FS_COMPARE(ValueLabel, JumpLabel, BackLabel, K)              \
  ValueLabel:                                                        \
  VA::SetBoolean(*op->A, Test<K>(*op->B, *op->C));                   \
  FS_NEXT();                                                         \
  JumpLabel:                                                         \
  if (Test<K>(*op->B, *op->C) == op->Flag) FS_JUMP(op->Target);      \
  FS_NEXT();                                                         \
  BackLabel:                                                         \
  if (Test<K>(*op->B, *op->C) == op->Flag) FS_JUMP_BACK(op->Target); \
  FS_NEXT();
#define FS_ARITH_K(Label, General, IntExpression)   \
  Label : {                                         \
    if (VA::RawType(*op->B) == varInteger) {        \
      const Int64 a = VA::Int(*op->B), b = VA::Int(*op->C); \
      PutInt(op->A, IntExpression);                 \
      FS_NEXT();                                    \
    }                                               \
    goto General;                                   \
  }
#define FS_INTDIV(Label, Kind, General)                       \
  Label : {                                                   \
    const Variant& l = *op->B;                                \
    const Variant& r = *op->C;                                \
    if (RawInts(l, r) && VA::Int(r) != 0) {                   \
      PutInt(op->A, IntArith(Kind, VA::Int(l), VA::Int(r)));  \
      FS_NEXT();                                              \
    }                                                         \
    Put(op->A, General);                                      \
    FS_NEXT();                                                \
  }

  goto* Labels[op->Code];

L_End:
  return;

L_Term:
  if (p->FTerminated) return;
  FS_NEXT();
L_Line:
  if (__builtin_expect(Attention(p), 0)) {
    if (p->FTerminated) return;
    static_cast<TfsStatement*>(op->X)->NotifyHandler();
    if (p->FTerminated) return;
  }
  FS_NEXT();
L_Stmt:
  if (p->FTerminated) return;
  static_cast<TfsStatement*>(op->X)->Execute();
  if (p->FTerminated || p->FExitCalled) return;
  FS_LOOK_AGAIN();
  if (p->FBreakCalled) {
    if (op->Target < 0) return;
    p->FBreakCalled = false;
    p->FContinueCalled = false;
    FS_JUMP(op->Target);
  }
  if (p->FContinueCalled) {
    if (op->Aux < 0) return;
    p->FContinueCalled = false;
    FS_JUMP(op->Aux);
  }
  FS_NEXT();
L_Eval:
  Put(op->A, static_cast<TfsCustomVariable*>(op->X)->Value());
  FS_LOOK_AGAIN();
  FS_NEXT();
L_Move:
  if (VA::RawType(*op->B) == varInteger)
    VA::SetInteger(*op->A, static_cast<Integer>(VA::Int(*op->B)));
  else
    Put(op->A, fs_values::Copy(*op->B));
  FS_NEXT();
  // Integers and numbers held directly are computed here, as the operators compute them;
  // every other pair by the operators themselves.
  FS_ARITH(L_Add, a + b, x + y, fs_values::Add(l, r))
  FS_ARITH(L_Sub, a - b, x - y, fs_values::Sub(l, r))
  FS_ARITH(L_Mul, a * b, x * y, fs_values::Mul(l, r))
  FS_BINARY(L_DivF, VarDiv(l, r))
  FS_INTDIV(L_IntDiv, cIntDiv, fs_values::IntDiv(l, r))
  FS_INTDIV(L_Mod, cMod, fs_values::Mod(l, r))
  // The same with an Integer constant on the right (not 0 for div and mod): only the left
  // operand's type is looked at; any other left operand goes the general way.
  FS_ARITH_K(L_AddK, L_Add, a + b)
  FS_ARITH_K(L_SubK, L_Sub, a - b)
  FS_ARITH_K(L_MulK, L_Mul, a * b)
  FS_ARITH_K(L_IntDivK, L_IntDiv, a / b)
  FS_ARITH_K(L_ModK, L_Mod, a % b)
  FS_BINARY(L_StrCat, l.IsString() ? Variant(l.AsString() + VarToStr(r)) : fs_values::Add(l, r))
  FS_BINARY(L_Xor, VarXor(l, r))
  FS_BINARY(L_Shl, VarShl(l, r))
  FS_BINARY(L_Shr, VarShr(l, r))
  FS_BINARY(L_And, VarAnd(l, r))
  FS_BINARY(L_Or, VarOr(l, r))
L_Not:
  Put(op->A, VarNot(*op->B));
  FS_NEXT();
L_Neg:
  Put(op->A, VarNeg(*op->B));
  FS_NEXT();
  FS_COMPARE(L_CmpGt, L_JGt, L_JGtBack, kGt)
  FS_COMPARE(L_CmpLt, L_JLt, L_JLtBack, kLt)
  FS_COMPARE(L_CmpLe, L_JLe, L_JLeBack, kLe)
  FS_COMPARE(L_CmpGe, L_JGe, L_JGeBack, kGe)
  FS_COMPARE(L_CmpNe, L_JNe, L_JNeBack, kNe)
  FS_COMPARE(L_CmpEq, L_JEq, L_JEqBack, kEq)
L_JTruth:
  if ((VA::RawType(*op->B) == varBoolean ? VA::Int(*op->B) != 0 : fs_values::Truth(*op->B)) == op->Flag)
    FS_JUMP(op->Target);
  FS_NEXT();
L_JTruthBack:
  if ((VA::RawType(*op->B) == varBoolean ? VA::Int(*op->B) != 0 : fs_values::Truth(*op->B)) == op->Flag)
    FS_JUMP_BACK(op->Target);
  FS_NEXT();
L_JBool:
  if (op->B->AsBoolean() == op->Flag) FS_JUMP(op->Target);
  FS_NEXT();
L_Jump:
  FS_JUMP(op->Target);
L_JumpBack:
  FS_JUMP_BACK(op->Target);
L_Store: {
  // What the assignment's store does: an Integer or Double going to a variable of its own
  // type or a Variant is stored as it is; every other value through the variable's store.
  auto* v = static_cast<TfsVariable*>(op->X);
  const Variant& value = *op->B;
  const TVarType t = VA::RawType(value);
  if (t == varInteger && TakesIntegerAsIs(v)) {
    VA::SetInteger(*v->PValue(), static_cast<Integer>(VA::Int(value)));
    FS_NEXT();
  }
  if (t == varDouble && (v->Typ() == fvtFloat || v->Typ() == fvtVariant) && !v->IsReadOnly()) {
    VA::SetDouble(*v->PValue(), VA::Double(value));
    FS_NEXT();
  }
  v->TfsVariable::DoSetValue(value);
  FS_LOOK_AGAIN();
  if (op->Flag) Release(op->B);
  FS_NEXT();
}
L_StoreAny:
  static_cast<TfsCustomVariable*>(op->X)->SetValue(*op->B);
  FS_LOOK_AGAIN();
  if (op->Flag) Release(op->B);
  FS_NEXT();
L_Append: {
  Variant* x = static_cast<TfsCustomVariable*>(op->X)->PValue();
  if (x->BaseType() == varUString && VarAppendString(*x, *op->B)) FS_JUMP(op->Target);
  FS_NEXT();
}
L_Call: {
  auto* proc = static_cast<TfsProcVariable*>(op->X);
  const Variant* const* args = FArgs.data() + op->Aux;
  if (proc->Executing()) {
    proc->CallAgainTo(args, op->Kind, op->Flag, op->A);
    goto L_Called;
  }
  // A body that runs no code of the script or of the host runs here, while no running-line
  // handler is to be told of its lines and the script goes on: its operations in place of
  // this code's until its end or exit. It is its own lists: it goes only forward, and a
  // handler or a termination it might come upon is its caller's to see after it.
  if (const TOp* const body = EnterLeafCall(proc, args, op, base, p)) {
    base = body;
    op = body;
    goto* Labels[op->Code];
  }
  proc->CallFreshTo(args, op->Kind, op->Flag, op->A);
  goto L_Called;
}
L_LeafEnd: {
  const TResume back = LeaveLeafCall(op);
  op = back.Op;
  base = back.Base;
  goto L_Called;
}
L_CallSelf:
  static_cast<TfsProcVariable*>(op->X)->CallSelfTo(this, op);
L_Called: {
  FS_LOOK_AGAIN();
  // A store of the result comes next: an Integer going to an Integer or Variant variable is
  // stored here, as the store would.
  if (op->Target >= 0 && VA::RawType(*op->A) == varInteger) {
    auto* v = static_cast<TfsVariable*>(op[1].X);
    if (TakesIntegerAsIs(v)) {
      VA::SetInteger(*v->PValue(), static_cast<Integer>(VA::Int(*op->A)));
      op += 2;
      goto* Labels[op->Code];
    }
  }
  FS_NEXT();
}
L_AGet:
  // An Integer index within the bounds of a one-dimensional array reads the element in
  // place; everything else as the path reads it (with its conversions and errors).
  if (op->B->BaseType() == varInteger) {
    if (const Variant* e = VarArrayElementAt(*op->C, static_cast<Integer>(op->B->RawInt()))) {
      fs_values::Store(*op->A, *e);
      FS_NEXT();
    }
  }
  Put(op->A, static_cast<TfsArrayDesignator*>(op->X)->ReadAt(op->B, 1));
  FS_LOOK_AGAIN();
  FS_NEXT();
L_ASet:
  if (op->C->BaseType() == varInteger) {
    if (Variant* e = VarArrayElementToWrite(*op->A, static_cast<Integer>(op->C->RawInt()))) {
      fs_values::Store(*e, *op->B);
      FS_NEXT();
    }
  }
  static_cast<TfsArrayDesignator*>(op->X)->WriteAt(op->C, 1, *op->B);
  FS_LOOK_AGAIN();
  FS_NEXT();
L_Incr: {
  // An Integer counter that stays one is counted in place; every other value as the
  // statement counts it.
  Variant* v = op->A;
  if (VA::RawType(*v) == varInteger) {
    const Int64 r = VA::Int(*v) + op->Aux;
    if (r == static_cast<Integer>(r)) {
      VA::SetInteger(*v, static_cast<Integer>(r));
      FS_NEXT();
    }
  }
  CountSlowly(op);
  FS_LOOK_AGAIN();
  FS_NEXT();
}
L_ToInt:
  Put(op->A, Variant(op->B->AsInteger()));
  FS_LOOK_AGAIN();
  FS_NEXT();
L_ForEnter: {
  // The loop runs from the first bound to the last, both Integers (none when the first is
  // past the last); the counter holds each value in turn.
  const Int64 b = op->B->RawInt(), e = op->C->RawInt();
  if (op->Flag ? b < e : b > e) FS_JUMP(op->Target);
  VA::SetInteger(*op->A, static_cast<Integer>(b));
  FS_NEXT();
}
L_ForNext: {
  // The loop's own registers hold Integers (the bounds converted on entry): the current value
  // changes in place.
  if (p->FTerminated) return;
  Variant& cur = *const_cast<Variant*>(op->B);
  const Int64 at = VA::Int(cur);
  if (at == VA::Int(*op->C)) FS_NEXT();
  const Integer next = static_cast<Integer>(op->Flag ? at - 1 : at + 1);
  VA::SetIntegerValue(cur, next);
  VA::SetInteger(*op->A, next);
  FS_JUMP(op->Target);
}
L_VbPrep:
  Put(op->A, Variant(*op->B < Variant(0)));
  FS_NEXT();
L_VbTest: {
  const Variant& cur = *op->A;
  const Variant& e = *op->B;
  const bool down = op->C->RawInt() != 0;
  if (RawInts(cur, e)) {
    const Int64 a = VA::Int(cur), b = VA::Int(e);
    if (down ? a < b : a > b) FS_JUMP(op->Target);
    VA::SetInteger(*static_cast<Variant*>(op->X), static_cast<Integer>(a));
    FS_NEXT();
  }
  int c;
  bool more;
  if (fs_values::QuickCompare(cur, e, c))
    more = down ? c >= 0 : c <= 0;
  else
    more = down ? cur >= e : cur <= e;
  if (!more) FS_JUMP(op->Target);
  fs_values::Assign(*static_cast<Variant*>(op->X), cur);
  FS_NEXT();
}
L_VbNext: {
  if (p->FTerminated) return;
  if (RawInts(*op->A, *op->B)) {
    const Int64 n = VA::Int(*op->A) + VA::Int(*op->B);
    // The test this jumps back to, made here while the counter and the end are Integers.
    const TOp* t = base + op->Target;
    if (n == static_cast<Integer>(n) && VA::RawType(*t->B) == varInteger) {
      // The counter, an Integer, changes in place; the direction is the Boolean the loop's
      // entry made.
      VA::SetIntegerValue(*op->A, static_cast<Integer>(n));
      const Int64 b = VA::Int(*t->B);
      if (VA::Int(*t->C) != 0 ? n < b : n > b) FS_JUMP(t->Target);
      VA::SetInteger(*static_cast<Variant*>(t->X), static_cast<Integer>(n));
      op = t;
      FS_NEXT();
    }
    PutInt(op->A, n);
    FS_JUMP(op->Target);
  }
  Put(op->A, fs_values::Add(*op->A, *op->B));
  FS_JUMP(op->Target);
}
L_AddTo: {
  auto* v = static_cast<TfsVariable*>(op->X);
  Variant& x = *v->PValue();
  const Variant& e = *op->B;
  const TfsVarType typ = v->Typ();
  if (RawInts(x, e)) {
    if (typ == fvtInt || typ == fvtVariant) {
      const Int64 a = VA::Int(x), b = VA::Int(e);
      const Int64 r = IntArith(op->Kind, a, b);
      if (r == static_cast<Integer>(r)) {
        VA::SetInteger(x, static_cast<Integer>(r));
        FS_JUMP(op->Target);
      }
    }
  } else if (typ == fvtFloat || typ == fvtVariant) {
    double a, b;
    if (RawFloats(x, e, a, b)) {
      VA::SetDouble(x, op->Kind == cAdd ? a + b : op->Kind == cSub ? a - b : a * b);
      FS_JUMP(op->Target);
    }
  }
  FS_NEXT();
}
L_ArSt: {
  // An Integer result of Integers going to an Integer or Variant variable: stored as the
  // store after this operation would store it. Every other case runs the operation itself
  // (its Kind), then the store.
  const Variant& l = *op->B;
  const Variant& r = *op->C;
  if (RawInts(l, r)) {
    auto* v = static_cast<TfsVariable*>(op->X);
    const Int64 a = VA::Int(l), b = VA::Int(r);
    if (TakesIntegerAsIs(v) && (b != 0 || op->Kind < cIntDiv)) {
      const Int64 res = IntArith(op->Kind, a, b);
      if (res == static_cast<Integer>(res)) {
        VA::SetInteger(*v->PValue(), static_cast<Integer>(res));
        op += 2;
        goto* Labels[op->Code];
      }
    }
  }
  goto* Labels[op->Kind];
}
L_Exit:
  // What the exit statement does: the line handlers hear of it, then the list is left.
  if (p->FTerminated) return;
  if (TfsScript::RunLineHandlerCount() != 0) {
    auto* e = static_cast<TfsStatement*>(op->X);
    e->Prog()->RunLine(e->UnitName(), e->SourcePos());
  }
  p->FExitCalled = true;
  return;
L_Leap:
  // break or continue of the loop around: its end, or its next round.
  if (p->FTerminated) return;
  FS_JUMP(op->Target);
#undef FS_NEXT
#undef FS_JUMP
#undef FS_JUMP_BACK
#undef FS_LOOK_AGAIN
#undef FS_BINARY
#undef FS_ARITH
#undef FS_COMPARE
#undef FS_INTDIV
#undef FS_ARITH_K
}

// Kept out of the loop, whose code they would crowd.
const TfsCode::TOp* TfsCode::EnterLeafCall(TfsProcVariable* Proc, const Variant* const* Args, const TOp* Op,
                                           const TOp* Base, const TfsScript* P) {
  TfsCode* const leaf = Proc->LeafBody();
  if (!leaf || Attention(P)) return nullptr;
  Proc->EnterLeaf(Args, Op->Kind, Op->Flag);
  leaf->FLeafCall = Op;
  leaf->FLeafBase = Base;
  FLeafRunning = leaf;
  return leaf->FLeaf.data();
}

TfsCode::TResume TfsCode::LeaveLeafCall(const TOp* End) {
  auto* const leaf = static_cast<TfsCode*>(End->X);
  FLeafRunning = nullptr;
  const TOp* const call = leaf->FLeafCall;
  leaf->ReleaseTemporaries();
  static_cast<TfsProcVariable*>(call->X)->TakeResult(call->A);
  return {call, leaf->FLeafBase};
}

// ---------------------------------------------------------------------------------------
// The copies of a procedure's body for the depths of its recursion.

void TfsCode::CopyHeld(Variant& Dst, const Variant& Src) { fs_values::Assign(Dst, Src); }

// Whether the body can run as copies whose locals are their own: every local is a plain
// variable or parameter that only the operations read and write (none handed to an object
// that would reach the procedure's own variables), and a function's Result is the plain
// variable made for it. Lists the locals for the copies.
bool TfsCode::PlanFrames(TfsProcVariable* Proc) {
  FFramesPlanned = true;
  if (FWalk || Proc->Prog() != FProgram || FProgram->Statement() != FBlock) return false;
  if (!Proc->FPlanned) Proc->Plan();
  if (Proc->FIsFunc && !Proc->FPlainResult) return false;
  std::vector<TfsCustomVariable*> params, others;
  TfsCustomVariable* result = nullptr;
  size_t paramItems = 0;
  for (Integer i = 0; i < FProgram->Count(); ++i) {
    TfsCustomVariable* v = FProgram->Items(i);
    const std::type_info& t = typeid(*v);
    if (t == typeid(TfsTypeVariable)) continue;
    if (t != typeid(TfsVariable) && t != typeid(TfsStringVariable) && t != typeid(TfsParamItem)) return false;
    if (v->OnGetVarValue() || v->RefItem()) return false;
    if (t == typeid(TfsParamItem))
      ++paramItems;
    else if (Proc->FIsFunc && v == Proc->FResult)
      result = v;
    else
      others.push_back(v);
  }
  if (Proc->FIsFunc && !result) return false;
  // The parameters in their order; each is an item of the procedure's script, and no other
  // parameter item is.
  for (Integer j = 0; j < Proc->Count(); ++j) {
    auto* param = static_cast<TfsCustomVariable*>(Proc->RawItem(j));
    bool found = false;
    for (Integer i = 0; i < FProgram->Count() && !found; ++i) found = FProgram->Items(i) == param;
    if (!found || typeid(*param) != typeid(TfsParamItem)) return false;
    params.push_back(param);
  }
  if (paramItems != params.size()) return false;
  std::vector<const Variant*> values;
  for (TfsCustomVariable* v : params) values.push_back(v->PValue());
  for (TfsCustomVariable* v : others) values.push_back(v->PValue());
  if (result) values.push_back(result->PValue());
  auto local = [&](const void* p) { return p && std::find(values.begin(), values.end(), p) != values.end(); };
  for (const TOp& op : FOps) {
    switch (UseOf(op.Code).Depth) {
      case kDepthYes: break;
      // These reach the array or the counter through the path or statement object, on the
      // variable itself, when their own quick way does not apply.
      case kDepthArrayRead:
        if (local(op.C)) return false;
        break;
      case kDepthArrayWrite:
        if (local(op.A)) return false;
        break;
      // A store through the variable's own store: the copy's variable, or a variable that is
      // no local; a path is an object.
      case kDepthStore: {
        const std::type_info& t = typeid(*static_cast<TfsCustomVariable*>(op.X));
        if (t != typeid(TfsVariable) && t != typeid(TfsStringVariable) && t != typeid(TfsParamItem)) return false;
        break;
      }
      case kDepthCounter:
        // A copy counts its own variable itself when the value is no Integer.
        if (local(op.A) && static_cast<TfsCallStmt*>(op.X)->FCounter->PValue() != op.A) return false;
        break;
      case kDepthNo:
        // Statements, paths and expressions run as objects read the variables themselves.
        return false;
    }
  }
  FFrameItems = params;
  FFrameItems.insert(FFrameItems.end(), others.begin(), others.end());
  if (result) FFrameItems.push_back(result);
  FFrameValues.clear();
  for (TfsCustomVariable* v : FFrameItems) FFrameValues.push_back(v->PValue());
  FFrameParamSet.clear();
  for (TfsCustomVariable* v : params) FFrameParamSet.push_back(v->IsReadOnly() ? 0 : 1);
  FFrameSetsAll = std::find(FFrameParamSet.begin(), FFrameParamSet.end(), 0) == FFrameParamSet.end();
  FFrameCopied = static_cast<Integer>(params.size() + others.size());
  FFrameResult = result ? result->PValue() : nullptr;
  FFramesOk = true;
  return true;
}

namespace {

// A variable of the same kind, type and flags as V, holding a copy of its value.
std::unique_ptr<TfsCustomVariable> CopyOfLocal(TfsCustomVariable* V) {
  std::unique_ptr<TfsCustomVariable> c;
  const std::type_info& t = typeid(*V);
  if (t == typeid(TfsParamItem)) {
    auto* p = static_cast<TfsParamItem*>(V);
    auto* q = new TfsParamItem(p->Name(), p->Typ(), p->TypeName(), p->IsOptional(), p->IsVarParam());
    q->SetDefValue(p->DefValue());
    c.reset(q);
  } else if (t == typeid(TfsStringVariable)) {
    c = std::make_unique<TfsStringVariable>(V->Name(), V->Typ(), V->TypeName());
  } else {
    c = std::make_unique<TfsVariable>(V->Name(), V->Typ(), V->TypeName());
  }
  *c->PValue() = *V->PValue();
  c->SetIsReadOnly(V->IsReadOnly());
  c->SetIsMacro(V->IsMacro());
  c->SetNeedResult(V->NeedResult());
  c->SetAddedBy(V->AddedBy());
  c->SetSourcePos(V->SourcePos());
  c->SetSourceUnit(V->SourceUnit());
  return c;
}

}  // namespace

TfsCode* TfsCode::MakeDeeper(TfsProcVariable* Proc) {
  TfsCode* origin = FOrigin ? FOrigin : this;
  if (!origin->FFramesPlanned) origin->PlanFrames(Proc);
  if (!origin->FFramesOk) {
    FNoDeeper = true;
    return nullptr;
  }
  std::unique_ptr<TfsCode> c(new TfsCode);
  c->FOrigin = origin;
  c->FBlock = origin->FBlock;
  c->FProgram = origin->FProgram;
  c->FOps = origin->FOps;
  c->FLean = origin->FLean;
  c->FFullOp = origin->FFullOp;
  c->FRegCount = origin->FRegCount;
  c->FSaveCount = origin->FSaveCount;
  c->FArgs = origin->FArgs;
  c->FGeneration = origin->FGeneration;
  if (c->FRegCount > 0) c->FRegs.reset(new Variant[static_cast<size_t>(c->FRegCount)]);
  // The copy's locals, and where the operations find them and the temporaries.
  std::vector<std::pair<const void*, void*>> moved;
  for (TfsCustomVariable* v : origin->FFrameItems) {
    c->FOwnLocals.push_back(CopyOfLocal(v));
    TfsCustomVariable* mine = c->FOwnLocals.back().get();
    moved.emplace_back(v, mine);
    moved.emplace_back(v->PValue(), mine->PValue());
    c->FFrameValues.push_back(mine->PValue());
  }
  c->FFrameParamSet = origin->FFrameParamSet;
  c->FFrameSetsAll = origin->FFrameSetsAll;
  c->FFrameCopied = origin->FFrameCopied;
  c->FFrameResult = origin->FFrameResult ? c->FFrameValues.back() : nullptr;
  const Variant* const regs = origin->FRegs.get();
  const Integer regCount = origin->FRegCount;
  auto to = [&](const void* p) -> void* {
    if (!p) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p), first = reinterpret_cast<uintptr_t>(regs);
    if (regs && at >= first && at < first + static_cast<uintptr_t>(regCount) * sizeof(Variant))
      return &c->FRegs[(at - first) / sizeof(Variant)];
    for (const auto& m : moved)
      if (m.first == p) return m.second;
    return const_cast<void*>(p);
  };
  for (std::vector<TOp>* list : {&c->FOps, &c->FLean}) {
    for (TOp& op : *list) {
      if (UseOf(op.Code).Depth == kDepthCounter && to(op.A) != op.A) {
        op.X = static_cast<TfsCallStmt*>(op.X)->FCounter;
        op.Kind = 1;
      }
      op.A = static_cast<Variant*>(to(op.A));
      op.B = static_cast<const Variant*>(to(op.B));
      op.C = static_cast<const Variant*>(to(op.C));
      op.X = to(op.X);
    }
  }
  for (const Variant*& a : c->FArgs) a = static_cast<const Variant*>(to(a));
  FDeeper = std::move(c);
  return FDeeper.get();
}

#undef FS_CODE_OPS
