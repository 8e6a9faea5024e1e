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
  // How many statements the list had when the code was made.
  size_t StatementCount() const { return FStatementCount; }

  using TOp = TfsCodeOp;

 private:
  friend class TfsCodeBuilder;
  TfsCode() = default;
  static constexpr Integer SmallSave = 16;
  void RunNestedLarge(Integer Keep);
  void RunOps();

  TfsStatement* FBlock = nullptr;
  TfsScript* FProgram = nullptr;
  std::vector<TOp> FOps;
  std::unique_ptr<Variant[]> FRegs;
  Integer FRegCount = 0;
  // The registers a nested run keeps for the outer one: those that may hold a value across
  // an operation that can run script code (a call, a statement or a path run as an object).
  Integer FSaveCount = 0;
  // The argument values of the calls, in runs of each call's count.
  std::vector<const Variant*> FArgs;
  size_t FStatementCount = 0;
  Integer FActive = 0;
  // The list is walked as objects (its statements belong to different scripts).
  bool FWalk = false;
};
