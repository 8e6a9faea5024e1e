#pragma once
// A script procedure's call, written once for the procedure's own reading and for the calls of
// the compiled code, which run it without a function call in between.
#include "platform/classes/VariantAccess.h"
#include "script/fs_icode.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_ivalues.h"

[[gnu::always_inline]] inline void TfsProcVariable::SetArguments(const Variant* const* Args, Integer N) {
  if (!FPlanned) Plan();
  Variant* const* values = FParamValues.data();
  for (Integer j = 0; j < N; ++j) {
    Variant* const param = values[j];
    if (!param) continue;
    const Variant& a = *Args[j];
    if (VariantAccess::RawType(a) == varInteger)
      VariantAccess::SetInteger(*param, static_cast<Integer>(VariantAccess::Int(a)));
    else
      fs_values::Assign(*param, a);
  }
}

[[gnu::always_inline]] inline void TfsProcVariable::InvokeTo(Variant* Dst) {
  if (FCallDepth >= MaxCallDepth) TooDeep();
  TfsScript* main = FMain;
  if (!main || !main->MainProg()) main = FindMain();
  // A call from the host while no script code runs here begins a run of its own.
  if (__builtin_expect(FCallDepth == 0, 0) && !(main && main->IsRunning())) BeginHostRun();
  // Whatever way the call ends, the procedure's script forgets its exit, break and continue,
  // the main script runs what it ran before and the procedure is as running as it was.
  struct TRestore {
    TfsProcVariable* Self;
    TfsScript* Main;
    TfsScript* SavedRunning;
    bool SavedExecuting;
    [[gnu::always_inline]] ~TRestore() {
      Self->EndRun();
      if (Main) Main->SetProgRunning(SavedRunning);
      Self->FExecuting = SavedExecuting;
      --FCallDepth;
    }
  } restore{this, main, main ? main->ProgRunning() : nullptr, FExecuting};
  ++FCallDepth;
  FExecuting = true;
  StartResult();
  if (main) main->SetProgRunning(FProgram);
  StartRun();
  TfsStatement* body = FProgram->Statement();
  if (body->FCode && body->FCode->Current())
    body->FCode->Run();
  else
    body->ExecuteBody();
  TakeResult(Dst);
}

inline TfsCode* TfsProcVariable::LeafBody() const {
  if (!FLeafResult) return nullptr;
  TfsStatement* body = FProgram->Statement();
  TfsCode* code = body->FCode.get();
  if (!code || !code->IsLeaf() || !code->Current()) return nullptr;
  return code;
}

// The same order as a call through InvokeTo: the arguments first, then the depth. The
// procedure is planned (LeafBody asks for it).
[[gnu::always_inline]] inline void TfsProcVariable::EnterLeaf(const Variant* const* Args, Integer N,
                                                              bool NeedResult) {
  Variant* const* values = FParamValues.data();
  for (Integer j = 0; j < N; ++j)
    if (Variant* const param = values[j]) fs_values::Store(*param, *Args[j]);
  SetNeedResult(NeedResult);
  if (__builtin_expect(FCallDepth >= MaxCallDepth, 0)) TooDeep();
  if (Variant* const r = FPlainResult) VariantAccess::SetPlain(*r, FResultStart);
}

// A function's Result gets its starting value.
[[gnu::always_inline]] inline void TfsProcVariable::StartResult() {
  if (!FPlanned) Plan();
  if (Variant* const r = FPlainResult) {
    VariantAccess::SetPlain(*r, FResultStart);
    return;
  }
  if (!FIsFunc || !FRefItem) return;
  if (FRefItem == FResult && !FRefItem->IsReadOnly()) {
    if (!VariantAccess::Holds(FResultStart))
      VariantAccess::SetPlain(*FRefItem->PValue(), FResultStart);
    else
      fs_values::Assign(*FRefItem->PValue(), FResultStart);
  } else {
    FRefItem->SetValue(Unassigned);
  }
}

// The procedure's script starts a run with no exit asked for. Its terminated flag stays: the
// termination of a run holds until the run ends, so a call made after it (or a call in which
// the termination came, returning to a call of the same procedure) runs nothing more.
[[gnu::always_inline]] inline void TfsProcVariable::StartRun() {
  TfsScript* p = FProgram;
  p->FExitCalled = false;
  p->SetIsRunning(true);
}

// However the run ended, the procedure's script forgets its exit, break and continue.
[[gnu::always_inline]] inline void TfsProcVariable::EndRun() {
  TfsScript* p = FProgram;
  p->FExitCalled = false;
  p->FBreakCalled = p->FContinueCalled = false;
  p->SetIsRunning(false);
}

// The call's result (Null for a procedure) goes to *Dst when Dst is not null.
[[gnu::always_inline]] inline void TfsProcVariable::TakeResult(Variant* Dst) {
  if (const Variant* const r = FPlainResult) {
    if (Dst) fs_values::Store(*Dst, *r);
    return;
  }
  if (FIsFunc && FRefItem) {
    if (FRefItem == FResult && !FRefItem->OnGetVarValue()) {
      if (Dst) fs_values::Store(*Dst, *FRefItem->PValue());
      return;
    }
    // A result read through its value handler is read even when nobody wants it.
    Variant r = FRefItem->Value();
    if (Dst) Dst->Swap(r);
    return;
  }
  if (Dst) {
    Variant r = Variant::Null();
    Dst->Swap(r);
  }
}

// A call of the procedure from its own run is one level deeper while it lasts (a call past the
// deepest level raises); however it ends, the procedure's script forgets its exit, break and
// continue.
struct TfsProcVariable::TSelfCall {
  TfsProcVariable* Self;
  [[gnu::always_inline]] explicit TSelfCall(TfsProcVariable* Proc) : Self(Proc) {
    if (FCallDepth >= MaxCallDepth) TooDeep();
    ++FCallDepth;
  }
  TSelfCall(const TSelfCall&) = delete;
  TSelfCall& operator=(const TSelfCall&) = delete;
  [[gnu::always_inline]] ~TSelfCall() {
    Self->EndRun();
    --FCallDepth;
  }
};

// A call of the procedure from Code, its body's code for one depth of its recursion, that
// runs Next, the copy for one depth further: Next starts from the values the call gives and
// those of the calling depth, and the calling depth's locals and temporaries are not
// touched. The flags, the depth and the result are as for any call.
[[gnu::always_inline]] inline void TfsProcVariable::RunDeeper(TfsCode* Code, TfsCode* Next, const TfsCodeOp* Op) {
  Next->EnterFrom(Code, Code->ArgsOf(Op), Op->Kind, FResultStart);
  SetNeedResult(Op->Flag);
  TSelfCall call(this);
  StartRun();
  Next->RunFresh();
  if (Variant* const dst = Op->A) {
    if (const Variant* const r = Next->FrameResult()) {
      fs_values::Store(*dst, *r);
    } else {
      Variant null = Variant::Null();
      dst->Swap(null);
    }
  }
}
