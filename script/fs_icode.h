#pragma once
// The compiled code of a statement list. On its first run a list (a script's main block, a
// procedure's body, the body of a statement run as an object) is turned into a flat list of
// operations over the Variants themselves: the variables' and parameters' own values, the
// constants', and temporaries of the code ("registers"). One loop runs them, so a statement or
// an operator costs a jump through a table instead of a walk of the statement and expression
// objects, each handing its value back through virtual calls.
//
// The code does exactly what the objects do, in the same order: the same conversions, the
// same Variant operations once a value is no integer or number, the same running-line
// notifications at the same statements, and stops where a terminated script stops. What it
// does not express itself (a try statement, a case statement, a property, a method or a
// path with late binding, ...) it runs as the object it is, and then reacts to the break,
// continue and exit flags as the statement list would.
//
// A variable whose reading goes through a value handler is read through it: whether it has
// one is decided when the code is made, which is after the script was built (handlers are
// given to the variables as the script builds them).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes/VariantAccess.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/System.h"
#include "script/fs_iinterpreter.h"

// One operation of the code.
struct TfsCodeOp {
  uint8_t Code = 0;
  uint8_t Kind = 0;      // comparison, jump sense, operator of an assignment, ...
  bool Flag = false;     // the result of a call is wanted; ...
  Integer Target = -1;   // jump target; the break target of a statement run as an object
  Integer Aux = -1;      // continue target; first argument; ...
  Integer Live = 0;      // a call: the registers that hold values across it
  Variant* A = nullptr;  // destination
  const Variant* B = nullptr;
  const Variant* C = nullptr;
  void* X = nullptr;     // the statement, variable, expression node or procedure
};

class TfsCode {
 public:
  // The code of Block's children (the statements of the list it is).
  static std::unique_ptr<TfsCode> Compile(TfsStatement* Block);
  ~TfsCode();
  TfsCode(const TfsCode&) = delete;
  TfsCode& operator=(const TfsCode&) = delete;

  // Runs the statements as TfsStatement::WalkBody would. A run inside a run of the same code
  // (a procedure calling itself) keeps the outer run's temporaries and gives them back.
  [[gnu::always_inline]] void Run() {
    if (FWalk)
      FBlock->WalkBody();
    else if (FActive > 0 && FSaveCount > 0)
      RunNested(FSaveCount);
    else
      RunOps();
  }
  // A run of the code from its own run, at an operation where its first Keep registers may
  // hold values the outer run still needs.
  [[gnu::always_inline]] void RunAgain(Integer Keep) {
    if (Keep > 0)
      RunNested(Keep);
    else
      RunOps();
  }
  // The outer run's registers that live across the call wait on the stack (on the heap when
  // there are many), moved as their bytes: the nested run starts with them Empty, and they
  // come back when it ends however it ends. The others the outer run no longer needs.
  [[gnu::always_inline]] void RunNested(Integer Keep) {
    if (Keep > SmallSave) {
      RunNestedLarge(Keep);
      return;
    }
    VariantBytes saved[SmallSave];
    RunNestedWith(saved, Keep);
  }
  [[gnu::always_inline]] void RunNestedWith(VariantBytes* Saved, Integer Keep) {
    struct TDone {
      Variant* Regs;
      VariantBytes* Saved;
      Integer N;
      [[gnu::always_inline]] ~TDone() {
        for (Integer i = 0; i < N; ++i) VariantAccess::TakeBits(Regs[i], Saved[i].Bytes);
      }
    };
    Variant* const regs = FRegs.get();
    for (Integer i = 0; i < Keep; ++i) VariantAccess::GiveBits(regs[i], Saved[i].Bytes);
    TDone done{regs, Saved, Keep};
    RunOps();
  }
  // The values of a call's arguments.
  const Variant* const* ArgsOf(const TfsCodeOp* Op) const { return FArgs.data() + Op->Aux; }

  // A procedure calling itself from its body's code runs, one call deeper, a copy of that
  // code made for the next depth of its recursion (on first use, kept with the code): the
  // copy's locals (parameters, Result and variables) and temporaries are its own, so the
  // call sets the copy's parameters and runs it, and nothing of the running call is saved
  // and put back. Null when the body cannot run so (its code hands a local to an object that
  // reads the procedure's own variables: a statement or path run as an object, a local array,
  // a nested procedure, ...), when the copy runs already (the procedure was called again from
  // a deeper call through another procedure), or while a running-line handler (a debugger)
  // may look at the procedure's own variables: the call is then made as before, with the
  // running call's locals kept around it.
  [[gnu::always_inline]] TfsCode* Deeper(TfsProcVariable* Proc) {
    if (TfsScript::RunLineHandlerCount() != 0) return nullptr;
    TfsCode* d = FDeeper.get();
    if (__builtin_expect(!d, 0)) {
      if (FNoDeeper) return nullptr;
      d = MakeDeeper(Proc);
      if (!d) return nullptr;
    }
    return __builtin_expect(d->FActive == 0, 1) ? d : nullptr;
  }
  // This code's run begins the call one deeper than Caller's run: the parameters the call
  // sets get the values Args point to (the first N), every other local the value it has in
  // Caller's run (as the procedure's variables have when it calls itself), and Result its
  // starting value Start.
  [[gnu::always_inline]] void EnterFrom(const TfsCode* Caller, const Variant* const* Args, Integer N,
                                         const Variant& Start) {
    Variant* const* mine = FFrameValues.data();
    Variant* const* theirs = Caller->FFrameValues.data();
    Integer k = 0;
    if (__builtin_expect(FFrameSetsAll, 1)) {
      // One argument, the most common call, without a loop.
      if (N == 1) {
        CopyLocal(*mine[0], *Args[0]);
        k = 1;
      } else {
        for (; k < N; ++k) CopyLocal(*mine[k], *Args[k]);
      }
    } else {
      const uint8_t* set = FFrameParamSet.data();
      for (; k < N; ++k) CopyLocal(*mine[k], set[k] ? *Args[k] : *theirs[k]);
    }
    for (const Integer n = FFrameCopied; k < n; ++k) CopyLocal(*mine[k], *theirs[k]);
    if (Variant* const r = FFrameResult) VariantAccess::SetPlain(*r, Start);
  }
  // Runs the code from its start (it does not run already).
  void RunFresh() { RunOps(); }
  // Whether this is the copy of a procedure's body for a depth of its recursion.
  bool IsDeeper() const { return FOrigin != nullptr; }
  // The values of this depth's locals (parameters first, in their order; Result last when
  // the procedure has a plain one), and where its Result's value is (null for none).
  const std::vector<Variant*>& FrameValues() const { return FFrameValues; }
  Variant* FrameResult() const { return FFrameResult; }
  // The same of the procedure's own variables (those of the body's own code).
  const std::vector<Variant*>& OriginFrameValues() const { return (FOrigin ? FOrigin : this)->FFrameValues; }
  // Whether the code was made for the present statements: no statement list of its script
  // changed since (TfsScript::StatementsGeneration). A list walked as objects needs nothing
  // made for it.
  bool Current() const { return FWalk || FGeneration == FProgram->StatementsGeneration(); }
  // A procedure body's code that its callers run inside their own loop: see FLeaf.
  bool IsLeaf() const { return !FLeaf.empty(); }

  using TOp = TfsCodeOp;

 private:
  friend class TfsCodeBuilder;
  TfsCode() = default;
  static constexpr Integer SmallSave = 16;
  void RunNestedLarge(Integer Keep);
  void RunOps();
  // A value that holds nothing is copied as its type and its data, each read whole as it was
  // written (one wide read of both would wait for the two writes that made them).
  [[gnu::always_inline]] static void CopyLocal(Variant& Dst, const Variant& Src) {
    if (!VariantAccess::Holds(Src))
      VariantAccess::SetPlain(Dst, Src);
    else
      CopyHeld(Dst, Src);
  }
  static void CopyHeld(Variant& Dst, const Variant& Src);
  // The temporaries let their strings and arrays go.
  void ReleaseTemporaries() {
    Variant* r = FRegs.get();
    for (Variant* const end = r + FRegCount; r != end; ++r)
      if (VariantAccess::Holds(*r)) r->Clear();
  }
  [[gnu::noinline]] TfsCode* MakeDeeper(TfsProcVariable* Proc);
  bool PlanFrames(TfsProcVariable* Proc);

  TfsStatement* FBlock = nullptr;
  TfsScript* FProgram = nullptr;
  std::vector<TOp> FOps;
  // The same operations without the running-line ones, which a run takes while no script
  // has a running-line handler and the script is not terminated: a statement then needs no
  // operation of its own. Wherever code of the script or of the host may have run (which may
  // terminate the script or set a handler), the run looks again and, when either happened,
  // goes on in FOps as that operation of FOps (FFullOp: each one's place there). Empty when
  // FOps has no running-line operation.
  std::vector<TOp> FLean;
  std::vector<Integer> FFullOp;
  // The operations as a call runs them inside its caller's loop, when they cannot run code of
  // the script or of the host (no call, no statement or path run as an object, no value read
  // through a handler) and go only forward, to an exit or their end: nothing but such code
  // could see that the call was made without the procedure's bookkeeping (its running and
  // exit flags, the main script's running procedure, the depth), and nothing but a loop could
  // wait for a termination asked from elsewhere. The list without running-line operations
  // (taken while no script has a running-line handler), its exits and end returning to the
  // caller. Empty for any other code.
  std::vector<TOp> FLeaf;
  // While a call runs this code's FLeaf in its caller's loop: the call's operation and the
  // list the caller goes on in after it. A leaf runs nothing, so only the innermost run on
  // a thread can be running one: FLeafRunning is that leaf's code (null when none runs).
  const TOp* FLeafCall = nullptr;
  const TOp* FLeafBase = nullptr;
  static inline constinit thread_local TfsCode* FLeafRunning = nullptr;
  // A call from an operation Op of a run in list Base: when Proc's body is such a leaf and
  // the run (of script P) has no running-line handler to tell and is not terminated, the
  // call's start (arguments, Result, depth) and the leaf's list to go on in; else null.
  [[gnu::noinline]] static const TOp* EnterLeafCall(TfsProcVariable* Proc, const Variant* const* Args,
                                                    const TOp* Op, const TOp* Base, const TfsScript* P);
  // The end of the leaf whose end or exit End is: its temporaries let go, the result taken;
  // the call's operation and the list the caller goes on in.
  struct TResume {
    const TOp* Op;
    const TOp* Base;
  };
  [[gnu::noinline]] static TResume LeaveLeafCall(const TOp* End);
  std::unique_ptr<Variant[]> FRegs;
  Integer FRegCount = 0;
  // The registers a nested run keeps for the outer one: those that may hold a value across
  // an operation that can run script code (a call, a statement or a path run as an object).
  Integer FSaveCount = 0;
  // The argument values of the calls, in runs of each call's count.
  std::vector<const Variant*> FArgs;
  uint64_t FGeneration = 0;
  Integer FActive = 0;
  // The list is walked as objects (its statements belong to different scripts).
  bool FWalk = false;

  // A procedure body's code for the depths of its recursion: the code of depth 0 (null for
  // that code itself), the copy for the next depth, and the copy's own variables.
  TfsCode* FOrigin = nullptr;
  std::unique_ptr<TfsCode> FDeeper;
  std::vector<std::unique_ptr<TfsCustomVariable>> FOwnLocals;
  bool FNoDeeper = false;
  // Depth 0 only: the body was looked at (FFrameItems lists the procedure's variables and
  // parameters in the order of FFrameValues).
  bool FFramesPlanned = false;
  bool FFramesOk = false;
  std::vector<TfsCustomVariable*> FFrameItems;
  // The values of the locals at this depth: the parameters, the other variables, then
  // Result; a call copies the first FFrameCopied from the caller's depth (those it does not
  // set). FFrameParamSet: the call sets the parameter (it can be written).
  std::vector<Variant*> FFrameValues;
  std::vector<uint8_t> FFrameParamSet;
  bool FFrameSetsAll = true;
  Integer FFrameCopied = 0;
  Variant* FFrameResult = nullptr;
};
