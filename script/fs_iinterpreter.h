#pragma once
// The script program and its run-time objects: program items (variables, constants, types,
// parameters, script procedures, registered functions, classes and their members), the
// statements, the access paths (designators) and the script object itself, which is both a
// program and a scope (every script procedure owns a local script whose Parent is the
// declaring script; name lookup climbs the Parent chain).
//
// Values are Variants; objects travel as integer handles (0 is nil), so a stale reference
// raises instead of reaching freed memory.
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "script/fs_ivalues.h"

class TfsScript;
class TfsXMLItem;
class TfsParamItem;
class TfsProcVariable;
class TfsMethodHelper;
class TfsPropertyHelper;
class TfsClassVariable;
class TfsCustomEvent;
class TfsStatement;
class TfsCode;
struct TfsCodeOp;

enum TfsVarType {
  fvtInt, fvtBool, fvtFloat, fvtChar, fvtString, fvtClass, fvtArray, fvtVariant, fvtEnum,
  fvtConstructor, fvtInt64
};

struct TfsTypeRec {
  TfsVarType Typ = fvtVariant;
  String TypeName;
};

// Handler types of the host and the adapter modules. Instance is the object the member is
// reached through (nullptr for free functions and Null parent values); ClassType is the class
// on which the member was registered; names arrive upper-cased (".GET"/".SET" appended for
// index properties).
using TfsCallMethodEvent =
    std::function<Variant(TObject* Instance, TClass ClassType, const String& MethodName, Variant& Params)>;
using TfsCallMethodNewEvent =
    std::function<Variant(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller)>;
using TfsGetValueEvent = std::function<Variant(TObject* Instance, TClass ClassType, const String& PropName)>;
using TfsSetValueEvent =
    std::function<void(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value)>;
using TfsGetValueNewEvent =
    std::function<Variant(TObject* Instance, TClass ClassType, const String& PropName, TfsPropertyHelper* Caller)>;
using TfsSetValueNewEvent = std::function<void(TObject* Instance, TClass ClassType, const String& PropName,
                                               const Variant& Value, TfsPropertyHelper* Caller)>;
using TfsRunLineEvent = std::function<void(TfsScript* Sender, const String& UnitName, const String& SourcePos)>;
using TfsGetUnitEvent = std::function<void(TfsScript* Sender, const String& UnitName, String& UnitText)>;
using TfsGetVariableValueEvent = std::function<Variant(const String& VarName, TfsVarType VarTyp, const Variant& OldValue)>;

// The owner tag of the items that AddRTTI registers (an integer that is no object).
inline const void* const fsRTTIMarker = reinterpret_cast<const void*>(1);

// An ordered list of owned objects.
class TfsItemList : public TObject {
  FENWIC_CLASS(TfsItemList, TObject)
 public:
  TfsItemList() = default;
  ~TfsItemList() override;
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  void Add(TObject* Item) {
    FItems.push_back(Item);
    ItemsChanged();
  }
  void Remove(TObject* Item);
  // Frees the items from the first to the last, emptying the list.
  virtual void FreeItems();
  TObject* RawItem(Integer Index) const { return FItems[static_cast<size_t>(Index)]; }
  // Hands the items over to the caller (the list becomes empty).
  std::vector<TObject*> TakeItems() {
    std::vector<TObject*> r = std::exchange(FItems, {});
    ItemsChanged();
    return r;
  }
  void SwapItems(TfsItemList* Other) {
    FItems.swap(Other->FItems);
    ItemsChanged();
    Other->ItemsChanged();
  }

 protected:
  // Called after every change of the items (not while the list is destroyed).
  virtual void ItemsChanged() {}
  std::vector<TObject*> FItems;
};

// The base of every program item: a name, a type and a Variant value reached through the
// virtual accessors. Its own item list holds its parameters.
class TfsCustomVariable : public TfsItemList {
  FENWIC_CLASS(TfsCustomVariable, TfsItemList)
 public:
  TfsCustomVariable(const String& AName, TfsVarType ATyp, const String& ATypeName);

  const String& Name() const { return FName; }
  const String& UppercaseName() const { return FUppercaseName; }
  TfsVarType Typ() const { return FTyp; }
  void SetTyp(TfsVarType Value) { FTyp = Value; }
  const String& TypeName() const { return FTypeName; }
  void SetTypeName(const String& Value) { FTypeName = Value; }
  Variant Value() { return GetValue(); }
  void SetValue(const Variant& Value) { DoSetValue(Value); }
  // The stored Variant itself (read and written in place by the array helper).
  Variant* PValue() { return &FValue; }
  bool IsReadOnly() const { return FIsReadOnly; }
  void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
  bool IsMacro() const { return FIsMacro; }
  void SetIsMacro(bool Value) { FIsMacro = Value; }
  bool NeedResult() const { return FNeedResult; }
  void SetNeedResult(bool Value) { FNeedResult = Value; }
  TfsCustomVariable* RefItem() const { return FRefItem; }
  void SetRefItem(TfsCustomVariable* Value) { FRefItem = Value; }
  const void* AddedBy() const { return FAddedBy; }
  void SetAddedBy(const void* Value) { FAddedBy = Value; }
  const String& SourcePos() const { return FSourcePos; }
  void SetSourcePos(const String& Value) { FSourcePos = Value; }
  const String& SourceUnit() const { return FSourceUnit; }
  void SetSourceUnit(const String& Value) { FSourceUnit = Value; }
  const TfsGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(TfsGetVariableValueEvent Value) { FOnGetVarValue = std::move(Value); }

  // The parameter at Index; raises EListError for an index outside the list.
  inline TfsParamItem* Params(Integer Index) const;
  [[noreturn]] static void ParamIndexError(Integer Index);
  Integer GetNumberOfRequiredParams() const;
  String GetFullTypeName() const;

  virtual void DoSetValue(const Variant& Value);
  virtual Variant GetValue();

 protected:
  String FName, FUppercaseName;
  TfsVarType FTyp;
  String FTypeName;
  Variant FValue;
  bool FIsReadOnly = false;
  bool FIsMacro = false;
  bool FNeedResult = true;
  TfsCustomVariable* FRefItem = nullptr;
  const void* FAddedBy = nullptr;
  String FSourcePos, FSourceUnit;
  TfsGetVariableValueEvent FOnGetVarValue;
};

// A variable or constant: typed writes and the read hook.
class TfsVariable : public TfsCustomVariable {
  FENWIC_CLASS(TfsVariable, TfsCustomVariable)
 public:
  using TfsCustomVariable::TfsCustomVariable;
  void DoSetValue(const Variant& Value) override;
  Variant GetValue() override;
  // Stores a value without conversion or read-only test (loop counters).
  void SetRawValue(const Variant& Value) { FValue = Value; }
};

// A string (or character) variable kept as a plain string.
class TfsStringVariable : public TfsVariable {
  FENWIC_CLASS(TfsStringVariable, TfsVariable)
 public:
  using TfsVariable::TfsVariable;
  void DoSetValue(const Variant& Value) override;
  Variant GetValue() override;
};

class TfsTypeVariable : public TfsCustomVariable {
  FENWIC_CLASS(TfsTypeVariable, TfsCustomVariable)
 public:
  using TfsCustomVariable::TfsCustomVariable;
  // A set type (AddEnumSet): its values are bit masks, one bit per element.
  bool IsSet() const { return FIsSet; }
  void SetIsSet(bool Value) { FIsSet = Value; }

 private:
  bool FIsSet = false;
};

class TfsParamItem : public TfsCustomVariable {
  FENWIC_CLASS(TfsParamItem, TfsCustomVariable)
 public:
  TfsParamItem(const String& AName, TfsVarType ATyp, const String& ATypeName, bool AIsOptional, bool AIsVarParam);
  const Variant& DefValue() const { return FDefValue; }
  void SetDefValue(const Variant& Value) { FDefValue = Value; }
  bool IsOptional() const { return FIsOptional; }
  void SetIsOptional(bool Value) { FIsOptional = Value; }
  bool IsVarParam() const { return FIsVarParam; }
  void SetIsVarParam(bool Value) { FIsVarParam = Value; }

 private:
  Variant FDefValue = NullVariant;
  bool FIsOptional;
  bool FIsVarParam;
};

inline TfsParamItem* TfsCustomVariable::Params(Integer Index) const {
  if (Index < 0 || Index >= Count()) ParamIndexError(Index);
  return static_cast<TfsParamItem*>(RawItem(Index));
}

// A script procedure or function; reading it runs it (the caller assigned the parameters).
class TfsProcVariable : public TfsCustomVariable {
  FENWIC_CLASS(TfsProcVariable, TfsCustomVariable)
  friend class TfsCode;

 public:
  TfsProcVariable(const String& AName, TfsVarType ATyp, const String& ATypeName, TfsScript* AParent,
                  bool AIsFunc = true);
  ~TfsProcVariable() override;
  bool Executing() const { return FExecuting; }
  bool IsFunc() const { return FIsFunc; }
  TfsScript* Prog() const { return FProgram; }
  Variant GetValue() override;
  void AddParam(TfsParamItem* Param);
  // The values of the variables and parameters of its local script, which a recursive call
  // saves and puts back (listed on first use, and again when the script has gained items).
  inline const std::vector<Variant*>& Locals();

  // Calls the procedure, which is not running, with its first N parameters (value parameters)
  // set to the values Args point to, as a call in the script does; its result (when Dst is
  // not null) stored in *Dst. Kept out of line: the compiled code's loop calls it, and its
  // registers are not crowded by it.
  [[gnu::noinline]] void CallFreshTo(const Variant* const* Args, Integer N, bool NeedResult, Variant* Dst);
  // The same call while the procedure runs already: the running call's variables and
  // parameters are kept and given back when the call returns.
  void CallAgainTo(const Variant* const* Args, Integer N, bool NeedResult, Variant* Dst);
  // The call itself, the parameters set (what reading the procedure does), its result (Null
  // for a procedure) stored in *Dst when Dst is not null; defined in fs_icall.h, for the
  // callers that run it without a call in between.
  inline void InvokeTo(Variant* Dst);
  // Sets the first N parameters (value parameters) to the values Args point to.
  inline void SetArguments(const Variant* const* Args, Integer N);
  // A call made by Code, the compiled code of the procedure's own body, while it runs it
  // (a procedure calling itself): as CallAgainTo, without setting again what the running
  // call set already (the procedure runs, and its script is the one its main script runs).
  void CallSelfTo(TfsCode* Code, const TfsCodeOp* Op);

  // The code of the procedure's body when a call from compiled code can run it inside the
  // caller's loop (see TfsCode::IsLeaf): the body's code made for its present statements,
  // the procedure planned, and a function's Result the variable made for it. Null otherwise.
  inline TfsCode* LeafBody() const;
  // What a call run inside its caller's loop does before the body: the parameters and Result
  // get their values, and a call past the deepest level raises.
  inline void EnterLeaf(const Variant* const* Args, Integer N, bool NeedResult);

  // Deepest nesting of script procedure calls; a deeper call raises instead of exhausting
  // the stack.
  static constexpr Integer MaxCallDepth = 400;

 private:
  bool FExecuting = false;
  bool FIsFunc;
  TfsScript* FProgram;
  // The Result variable made for a function and the value it gets before each call (what
  // setting Unassigned gives for its type), stored in place while Result is that variable.
  TfsCustomVariable* FResult = nullptr;
  Variant FResultStart;
  inline void StartResult();
  inline void StartRun();
  inline void EndRun();
  inline void TakeResult(Variant* Dst);
  // What the first call finds out for the calls after it: where the parameters' values are
  // (null for a parameter that cannot be written), and, for a function whose Result is the
  // variable made for it (written in place, read without a value handler, starting from a
  // value that shares nothing), where Result's value is (null otherwise).
  void Plan();
  bool FPlanned = false;
  // Planned, and a function's Result is the plain variable made for it (FPlainResult).
  bool FLeafResult = false;
  std::vector<Variant*> FParamValues;
  Variant* FPlainResult = nullptr;
  void ListLocals();
  // CallSelfTo where no copy of the body's code for the next depth can run: with the
  // procedure's own variables kept around a run of the body's own code.
  [[gnu::noinline]] void CallSelfKept(TfsCode* Code, const TfsCodeOp* Op);
  inline void RunDeeper(TfsCode* Code, TfsCode* Next, const TfsCodeOp* Op);
  struct TSelfCall;
  void CallSelfInFrame(TfsCode* Code, const TfsCodeOp* Op);
  TfsScript* FindMain();
  // A call while no code of the procedure's scripts runs: a termination that the scripts up
  // its Parent chain kept from an earlier run is forgotten.
  [[gnu::noinline]] void BeginHostRun();
  [[noreturn]] static void TooDeep();
  // How deep script procedure calls are nested on this thread.
  static inline constinit thread_local Integer FCallDepth = 0;
  std::vector<Variant*> FLocals;
  Integer FLocalsListed = -1;
  // The main script above this procedure's own, found on the first call that has one.
  TfsScript* FMain = nullptr;
};

class TfsCustomExpression : public TfsCustomVariable {
  FENWIC_CLASS(TfsCustomExpression, TfsCustomVariable)
 public:
  using TfsCustomVariable::TfsCustomVariable;
};

// Base of the items reached through a value: the access path hands them what precedes them
// (the previous item and its value) before each use.
class TfsCustomHelper : public TfsCustomVariable {
  FENWIC_CLASS(TfsCustomHelper, TfsCustomVariable)
 public:
  using TfsCustomVariable::TfsCustomVariable;
  TfsCustomVariable* ParentRef() const { return FParentRef; }
  void SetParentRef(TfsCustomVariable* Value) { FParentRef = Value; }
  const Variant& ParentValue() const { return FParentValue; }
  void SetParentValue(const Variant& Value) { FParentValue = Value; }
  TfsScript* Prog() const { return FProgram; }
  void SetProg(TfsScript* Value) { FProgram = Value; }

 protected:
  // The object of the parent value (nullptr for Null, Empty and 0).
  TObject* ParentObject() const;
  TfsCustomVariable* FParentRef = nullptr;
  Variant FParentValue;
  TfsScript* FProgram = nullptr;
};

// Element access of a Variant array (1 to 3 dimensions), in place.
class TfsArrayHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsArrayHelper, TfsCustomHelper)
 public:
  TfsArrayHelper(const String& AName, Integer DimCount, TfsVarType Typ, const String& TypeName);
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;
};

// Character access of a string value (1-based).
class TfsStringHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsStringHelper, TfsCustomHelper)
 public:
  TfsStringHelper();
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;
};

class TfsPropertyHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsPropertyHelper, TfsCustomHelper)
 public:
  using TfsCustomHelper::TfsCustomHelper;
  TClass ClassRef() const { return FClassRef; }
  void SetClassRef(TClass Value) { FClassRef = Value; }
  bool IsPublished() const { return FIsPublished; }
  void SetIsPublished(bool Value) { FIsPublished = Value; }
  PPropInfo PropInfo() const { return FPropInfo; }
  void SetPropInfo(PPropInfo Value) { FPropInfo = Value; }
  TfsGetValueEvent OnGetValue;
  TfsSetValueEvent OnSetValue;
  TfsGetValueNewEvent OnGetValueNew;
  TfsSetValueNewEvent OnSetValueNew;
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;

 private:
  TClass FClassRef = nullptr;
  bool FIsPublished = false;
  PPropInfo FPropInfo = nullptr;
};

// A registered function, method, constructor or indexed property.
class TfsMethodHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsMethodHelper, TfsCustomHelper)
 public:
  TfsMethodHelper(const String& Syntax, TfsScript* Script);
  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value) { FCategory = Value; }
  TClass ClassRef() const { return FClassRef; }
  void SetClassRef(TClass Value) { FClassRef = Value; }
  const String& Description() const { return FDescription; }
  void SetDescription(const String& Value) { FDescription = Value; }
  bool IndexMethod() const { return FIndexMethod; }
  void SetIndexMethod(bool Value) { FIndexMethod = Value; }
  const String& Syntax() const { return FSyntax; }
  TfsCallMethodEvent OnCall;
  TfsCallMethodNewEvent OnCallNew;
  // For a constructor call: the class the script named (the handler creates an object of
  // it); nullptr otherwise.
  TClass CreateClass() const { return FCreateClass; }
  void SetCreateClass(TClass Value) { FCreateClass = Value; }

  // Parameter values for new-style handlers; Index = the parameter count gives the value
  // being assigned by an index-property write.
  Variant GetVParam(Integer Index) const;
  void SetVParam(Integer Index, const Variant& Value);
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;

 private:
  String CallName(const char16_t* Suffix) const;
  // Set constructors passed to set-typed parameters become the sets' bits.
  void SetArgumentsToBits();
  String FCategory, FDescription, FSyntax;
  TClass FClassRef = nullptr;
  TClass FCreateClass = nullptr;
  bool FIndexMethod = false;
  Variant FSetValue = NullVariant;
  Variant FVarArray;
};

// A child component of a registered form, data module or frame.
class TfsComponentHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsComponentHelper, TfsCustomHelper)
 public:
  explicit TfsComponentHelper(TComponent* Component);
  Variant GetValue() override;
  void DoSetValue(const Variant&) override {}

 private:
  THandle32 FComponent;
};

using TfsEventClass = std::function<TfsCustomEvent*(TObject* AObject, TfsProcVariable* AHandler)>;

// An event property of a registered class: assigning a procedure name installs an adapter.
class TfsEventHelper : public TfsCustomHelper {
  FENWIC_CLASS(TfsEventHelper, TfsCustomHelper)
 public:
  TfsEventHelper(const String& Name, TfsEventClass AEvent);
  TClass ClassRef() const { return FClassRef; }
  void SetClassRef(TClass Value) { FClassRef = Value; }
  Variant GetValue() override { return Variant(String()); }
  void DoSetValue(const Variant& Value) override;

 private:
  TClass FClassRef = nullptr;
  TfsEventClass FEvent;
};

// A registered host class with its members.
class TfsClassVariable : public TfsCustomVariable {
  FENWIC_CLASS(TfsClassVariable, TfsCustomVariable)
 public:
  TfsClassVariable(TClass AClass, const String& Ancestor);
  ~TfsClassVariable() override;

  const String& Ancestor() const { return FAncestor; }
  TClass ClassRef() const { return FClassRef; }
  TfsCustomHelper* DefProperty() const { return FDefProperty; }
  void SetDefProperty(TfsCustomHelper* Value) { FDefProperty = Value; }
  TfsScript* Prog() const { return FProgram; }
  void SetProg(TfsScript* Value) { FProgram = Value; }
  Integer MembersCount() const { return static_cast<Integer>(FMembers.size()); }
  TfsCustomHelper* Members(Integer Index) const { return FMembers[static_cast<size_t>(Index)]; }

  void AddConstructor(const String& Syntax, TfsCallMethodNewEvent CallEvent);
  void AddConstructor(const String& Syntax, TfsCallMethodEvent CallEvent);
  void AddMethod(const String& Syntax, TfsCallMethodNewEvent CallEvent);
  void AddMethod(const String& Syntax, TfsCallMethodEvent CallEvent);
  void AddEvent(const String& Name, TfsEventClass AEvent);
  void AddProperty(const String& Name, const String& Typ, TfsGetValueEvent GetEvent,
                   TfsSetValueEvent SetEvent = nullptr);
  void AddPropertyEx(const String& Name, const String& Typ, TfsGetValueNewEvent GetEvent,
                     TfsSetValueNewEvent SetEvent = nullptr);
  void AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                        TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
  void AddIndexProperty(const String& Name, const String& Params, const String& Typ, TfsCallMethodEvent CallEvent,
                        bool AReadOnly = false);
  void AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                          TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
  void AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                          TfsCallMethodEvent CallEvent, bool AReadOnly = false);
  void AddComponentMember(TComponent* Component);
  // The member of that name, here or up the registered ancestors; nullptr when none.
  TfsCustomHelper* Find(const String& Name) const;

  Variant GetValue() override;

 private:
  TfsMethodHelper* NewMethod(const String& Syntax);
  static String IndexSyntax(const String& Name, const String& Params, const String& Typ);
  void RegisterPublishedProperties();
  std::vector<TfsCustomHelper*> FMembers;
  String FAncestor;
  TClass FClassRef;
  TfsCustomHelper* FDefProperty = nullptr;
  TfsScript* FProgram = nullptr;
};

// An event adapter: stands between a host object's event and a script procedure. The native
// handler that GetMethod returns holds only a link that the adapter clears when it is freed,
// so a host that raises the event after the script is gone reaches nothing.
class TfsCustomEvent : public TObject {
  FENWIC_CLASS(TfsCustomEvent, TObject)
 public:
  struct TLink {
    TfsCustomEvent* Adapter;
  };
  TfsCustomEvent(TObject* AObject, TfsProcVariable* AHandler);
  ~TfsCustomEvent() override;
  TfsProcVariable* Handler() const { return FHandler; }
  TObject* Instance() const { return FInstance; }
  // The native handler to store in the host's event property.
  virtual TMethod GetMethod() = 0;
  // Assigns the arguments to the handler's parameters and runs it, unless it runs already.
  // Parameters beyond the arguments take their default value (Null when they have none).
  void InvokeHandler(const std::vector<Variant>& Args);

 protected:
  std::shared_ptr<TLink> Link() const { return FLink; }

 private:
  TfsProcVariable* FHandler;
  TObject* FInstance;
  std::shared_ptr<TLink> FLink;
};

// ---------------------------------------------------------------------------------------
// Statements.

class TfsStatement : public TfsItemList {
  FENWIC_CLASS(TfsStatement, TfsItemList)
  friend class TfsCode;
  friend class TfsProcVariable;
  friend class TfsCodeBuilder;

 public:
  TfsStatement(TfsScript* AProgram, const String& UnitName, const String& SourcePos);
  ~TfsStatement() override;
  TfsStatement* Items(Integer Index) const { return static_cast<TfsStatement*>(FItems[static_cast<size_t>(Index)]); }
  // Freeing the statements drops their compiled code too.
  void FreeItems() override;
  TfsScript* Prog() const { return FProgram; }
  const String& SourcePos() const { return FSourcePos; }
  const String& UnitName() const { return FUnitName; }
  virtual void Execute();

 protected:
  // Runs the children of this list (the block or body): through their compiled code, made on
  // the first run.
  void ExecuteBody();
  // Runs the children one by one as objects (what the compiled code does where it cannot
  // express a statement itself).
  void WalkBody();
  // A statement added, removed or handed over: the script's statement lists are of a new
  // generation, and compiled code made before is made again.
  void ItemsChanged() override;
  // The running-line notification; false when the script is terminated.
  inline bool Notify();
  // Calls the first running-line handler up the Parent chain.
  void NotifyHandler();
  TfsScript* FProgram;
  String FSourcePos;
  String FUnitName;
  std::unique_ptr<TfsCode> FCode;
};

class TfsDesignator;
class TfsSetExpression;
class TfsExpressionNode;

class TfsAssignmentStmt : public TfsStatement {
  FENWIC_CLASS(TfsAssignmentStmt, TfsStatement)
  friend class TfsCode;
  friend class TfsCodeBuilder;

 public:
  using TfsStatement::TfsStatement;
  ~TfsAssignmentStmt() override;
  TfsDesignator* Designator() const { return FDesignator; }
  void SetDesignator(TfsDesignator* Value) { FDesignator = Value; }
  TfsCustomExpression* Expression() const { return FExpression; }
  void SetExpression(TfsCustomExpression* Value) { FExpression = Value; }
  void Optimize();
  void Execute() override;

 protected:
  TfsDesignator* FDesignator = nullptr;
  TfsCustomExpression* FExpression = nullptr;
  TfsCustomVariable* FVar = nullptr;
  TfsCustomVariable* FExpr = nullptr;
  // FVar is a plain variable whose value is read in place when no value handler reads it;
  // FExactVar: it is a TfsVariable itself, whose store is called without the virtual call.
  bool FPlainVar = false;
  bool FExactVar = false;
  // The root of the right-hand tree (for x := x op e: of e).
  TfsExpressionNode* FRoot = nullptr;
  void Store(const Variant& Value);
  // x := x + t for a string variable x read and written in place and a constant or plain
  // variable t: t is appended to x's own string when no other value shares it (see
  // VarAppendString); false, with nothing done, in every other case.
  bool AppendInPlace();
  Variant OldValue() {
    if (FPlainVar && !FVar->OnGetVarValue()) return fs_values::Copy(*FVar->PValue());
    return FVar->Value();
  }
};

class TfsAssignPlusStmt : public TfsAssignmentStmt {
  FENWIC_CLASS(TfsAssignPlusStmt, TfsAssignmentStmt)
 public:
  using TfsAssignmentStmt::TfsAssignmentStmt;
  void Execute() override;
};
// x := x & e of the string concatenation operator.
class TfsAssignCatStmt : public TfsAssignmentStmt {
  FENWIC_CLASS(TfsAssignCatStmt, TfsAssignmentStmt)
 public:
  using TfsAssignmentStmt::TfsAssignmentStmt;
  void Execute() override;
};
class TfsAssignMinusStmt : public TfsAssignmentStmt {
  FENWIC_CLASS(TfsAssignMinusStmt, TfsAssignmentStmt)
 public:
  using TfsAssignmentStmt::TfsAssignmentStmt;
  void Execute() override;
};
class TfsAssignMulStmt : public TfsAssignmentStmt {
  FENWIC_CLASS(TfsAssignMulStmt, TfsAssignmentStmt)
 public:
  using TfsAssignmentStmt::TfsAssignmentStmt;
  void Execute() override;
};
class TfsAssignDivStmt : public TfsAssignmentStmt {
  FENWIC_CLASS(TfsAssignDivStmt, TfsAssignmentStmt)
 public:
  using TfsAssignmentStmt::TfsAssignmentStmt;
  void Execute() override;
};

class TfsCallStmt : public TfsStatement {
  FENWIC_CLASS(TfsCallStmt, TfsStatement)
  friend class TfsCode;
  friend class TfsCodeBuilder;

 public:
  using TfsStatement::TfsStatement;
  ~TfsCallStmt() override;
  TfsDesignator* Designator() const { return FDesignator; }
  void SetDesignator(TfsDesignator* Value) { FDesignator = Value; }
  const String& Modificator() const { return FModificator; }
  void SetModificator(const String& Value) { FModificator = Value; }
  void Execute() override;
  // What Execute does after the running-line notification.
  void Perform();

 private:
  // x++ or x-- of a plain Integer or Variant variable: its value is changed in place when it
  // holds an Integer; FCounter is that variable (nullptr for other statements) and FStep
  // +1 or -1, found on the first run.
  void CheckCounter();
  TfsDesignator* FDesignator = nullptr;
  String FModificator;
  TfsCustomVariable* FCounter = nullptr;
  Integer FStep = 0;
  bool FCounterChecked = false;
};

class TfsIfStmt : public TfsStatement {
  FENWIC_CLASS(TfsIfStmt, TfsStatement)
 public:
  TfsIfStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos);
  ~TfsIfStmt() override;
  TfsCustomExpression* Condition() const { return FCondition; }
  void SetCondition(TfsCustomExpression* Value) { FCondition = Value; }
  TfsStatement* ElseStmt() const { return FElseStmt; }
  void Execute() override;

 private:
  TfsCustomExpression* FCondition = nullptr;
  TfsStatement* FElseStmt;
};

class TfsCaseSelector : public TfsStatement {
  FENWIC_CLASS(TfsCaseSelector, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  ~TfsCaseSelector() override;
  TfsSetExpression* SetExpression() const { return FSetExpression; }
  void SetSetExpression(TfsSetExpression* Value) { FSetExpression = Value; }
  bool Check(const Variant& Value);

 private:
  TfsSetExpression* FSetExpression = nullptr;
};

class TfsCaseStmt : public TfsStatement {
  FENWIC_CLASS(TfsCaseStmt, TfsStatement)
 public:
  TfsCaseStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos);
  ~TfsCaseStmt() override;
  TfsCustomExpression* Condition() const { return FCondition; }
  void SetCondition(TfsCustomExpression* Value) { FCondition = Value; }
  TfsStatement* ElseStmt() const { return FElseStmt; }
  void Execute() override;

 private:
  TfsCustomExpression* FCondition = nullptr;
  TfsStatement* FElseStmt;
};

class TfsRepeatStmt : public TfsStatement {
  FENWIC_CLASS(TfsRepeatStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  ~TfsRepeatStmt() override;
  TfsCustomExpression* Condition() const { return FCondition; }
  void SetCondition(TfsCustomExpression* Value) { FCondition = Value; }
  bool InverseCondition() const { return FInverseCondition; }
  void SetInverseCondition(bool Value) { FInverseCondition = Value; }
  void Execute() override;

 private:
  TfsCustomExpression* FCondition = nullptr;
  bool FInverseCondition = false;
};

class TfsWhileStmt : public TfsStatement {
  FENWIC_CLASS(TfsWhileStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  ~TfsWhileStmt() override;
  TfsCustomExpression* Condition() const { return FCondition; }
  void SetCondition(TfsCustomExpression* Value) { FCondition = Value; }
  void Execute() override;

 private:
  TfsCustomExpression* FCondition = nullptr;
};

class TfsForStmt : public TfsStatement {
  FENWIC_CLASS(TfsForStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  ~TfsForStmt() override;
  TfsCustomExpression* BeginValue() const { return FBeginValue; }
  void SetBeginValue(TfsCustomExpression* Value) { FBeginValue = Value; }
  TfsCustomExpression* EndValue() const { return FEndValue; }
  void SetEndValue(TfsCustomExpression* Value) { FEndValue = Value; }
  bool Down() const { return FDown; }
  void SetDown(bool Value) { FDown = Value; }
  TfsCustomVariable* Variable() const { return FVariable; }
  void SetVariable(TfsCustomVariable* Value) { FVariable = Value; }
  void Execute() override;

 private:
  TfsCustomExpression* FBeginValue = nullptr;
  TfsCustomExpression* FEndValue = nullptr;
  bool FDown = false;
  TfsCustomVariable* FVariable = nullptr;
};

class TfsVbForStmt : public TfsStatement {
  FENWIC_CLASS(TfsVbForStmt, TfsStatement)
  friend class TfsCode;
  friend class TfsCodeBuilder;

 public:
  using TfsStatement::TfsStatement;
  ~TfsVbForStmt() override;
  void SetBeginValue(TfsCustomExpression* Value) { FBeginValue = Value; }
  void SetEndValue(TfsCustomExpression* Value) { FEndValue = Value; }
  void SetStep(TfsCustomExpression* Value) { FStep = Value; }
  void SetVariable(TfsCustomVariable* Value) { FVariable = Value; }
  TfsCustomVariable* Variable() const { return FVariable; }
  void Execute() override;

 private:
  TfsCustomExpression* FBeginValue = nullptr;
  TfsCustomExpression* FEndValue = nullptr;
  TfsCustomExpression* FStep = nullptr;
  TfsCustomVariable* FVariable = nullptr;
};

class TfsCppForStmt : public TfsStatement {
  FENWIC_CLASS(TfsCppForStmt, TfsStatement)
  friend class TfsCode;
  friend class TfsCodeBuilder;

 public:
  TfsCppForStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos);
  ~TfsCppForStmt() override;
  TfsStatement* FirstStmt() const { return FFirstStmt; }
  TfsStatement* SecondStmt() const { return FSecondStmt; }
  void SetExpression(TfsCustomExpression* Value) { FExpression = Value; }
  void Execute() override;

 private:
  TfsStatement* FFirstStmt;
  TfsStatement* FSecondStmt;
  TfsCustomExpression* FExpression = nullptr;
};

class TfsTryStmt : public TfsStatement {
  FENWIC_CLASS(TfsTryStmt, TfsStatement)
 public:
  TfsTryStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos);
  ~TfsTryStmt() override;
  bool IsExcept() const { return FIsExcept; }
  void SetIsExcept(bool Value) { FIsExcept = Value; }
  TfsStatement* ExceptStmt() const { return FExceptStmt; }
  void Execute() override;

 private:
  bool FIsExcept = false;
  TfsStatement* FExceptStmt;
};

class TfsBreakStmt : public TfsStatement {
  FENWIC_CLASS(TfsBreakStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  void Execute() override;
};
class TfsContinueStmt : public TfsStatement {
  FENWIC_CLASS(TfsContinueStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  void Execute() override;
};
class TfsExitStmt : public TfsStatement {
  FENWIC_CLASS(TfsExitStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  void Execute() override;
};

class TfsWithStmt : public TfsStatement {
  FENWIC_CLASS(TfsWithStmt, TfsStatement)
 public:
  using TfsStatement::TfsStatement;
  ~TfsWithStmt() override;
  TfsDesignator* Designator() const { return FDesignator; }
  void SetDesignator(TfsDesignator* Value) { FDesignator = Value; }
  TfsCustomVariable* Variable() const { return FVariable; }
  void SetVariable(TfsCustomVariable* Value) { FVariable = Value; }
  void Execute() override;

 private:
  TfsDesignator* FDesignator = nullptr;
  TfsCustomVariable* FVariable = nullptr;
};

// ---------------------------------------------------------------------------------------
// Access paths.

enum TfsDesignatorKind { dkOther, dkVariable, dkStringArray, dkArray };

// One step of a path: the item it reaches and its argument expressions.
class TfsDesignatorItem : public TfsItemList {
  FENWIC_CLASS(TfsDesignatorItem, TfsItemList)
 public:
  TfsDesignatorItem() = default;
  TfsCustomExpression* Items(Integer Index) const {
    return static_cast<TfsCustomExpression*>(FItems[static_cast<size_t>(Index)]);
  }
  TfsCustomVariable* Ref = nullptr;
  bool Flag = false;
  String SourcePos;
  // What Ref is, found on first use: 0 other, 1 designator, 2 script procedure, 3 helper,
  // 4 method helper.
  Integer RefKind = -1;
};

class TfsDesignator : public TfsCustomVariable {
  FENWIC_CLASS(TfsDesignator, TfsCustomVariable)
 public:
  explicit TfsDesignator(TfsScript* AProgram);
  ~TfsDesignator() override;
  TfsDesignatorItem* Items(Integer Index) const {
    return static_cast<TfsDesignatorItem*>(FItems[static_cast<size_t>(Index)]);
  }
  TfsDesignatorKind Kind() const { return FKind; }
  TfsScript* Prog() const { return FProgram; }
  TfsXMLItem* LateBindingXmlSource() const { return FLateBindingXmlSource; }
  void SetLateBindingXmlSource(TfsXMLItem* Value);
  void Finalize();
  void Borrow(TfsDesignator* ADesignator);
  // The variable or parameter this path is, when reading and writing it is reading and
  // writing that item itself (a one-step path without arguments or late binding); nullptr
  // for every other path.
  TfsCustomVariable* PlainItem() const;
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;

 protected:
  void ResolveLateBinding();
  Variant CalcPath(bool ForWrite, const Variant& WriteValue);
  // A path that is one call of a script procedure whose arguments all go to value
  // parameters is read by CallProc, without the general walk; FCallProc is that procedure
  // (nullptr for other paths) once FCallChecked is set on the first read. For a call with
  // one argument, FCallArg is its expression and FCallParam the parameter it goes to.
  void CheckCall();
  Variant CallProc();
  // A path of two steps, a variable or parameter and then a property without arguments, is
  // read and written by PropertyValue and SetPropertyValue, without the general walk; FProp
  // is that property (nullptr for other paths) once FCallChecked is set.
  Variant PropertyValue();
  void SetPropertyValue(const Variant& Value);
  TfsPropertyHelper* FProp = nullptr;
  TfsProcVariable* FCallProc = nullptr;
  TfsCustomVariable* FCallArg = nullptr;
  TfsCustomVariable* FCallParam = nullptr;
  Integer FCallArgs = 0;
  bool FCallChecked = false;
  TfsDesignatorKind FKind = dkOther;
  TfsScript* FProgram;
  TfsScript* FMainProg;
  TfsCustomVariable* FRef1 = nullptr;
  TfsDesignatorItem* FRef2 = nullptr;
  TfsXMLItem* FLateBindingXmlSource = nullptr;
};

class TfsVariableDesignator : public TfsDesignator {
  FENWIC_CLASS(TfsVariableDesignator, TfsDesignator)
 public:
  using TfsDesignator::TfsDesignator;
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;
};

class TfsStringDesignator : public TfsDesignator {
  FENWIC_CLASS(TfsStringDesignator, TfsDesignator)
 public:
  using TfsDesignator::TfsDesignator;
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;

 private:
  Integer Index(const String& s);
};

class TfsArrayDesignator : public TfsDesignator {
  FENWIC_CLASS(TfsArrayDesignator, TfsDesignator)
 public:
  using TfsDesignator::TfsDesignator;
  Variant GetValue() override;
  void DoSetValue(const Variant& Value) override;
  // The element at indices already read (Count of them, as many as the array helper takes),
  // read or written as GetValue and SetValue do after reading them.
  Variant ReadAt(const Variant* Values, Integer Count);
  void WriteAt(const Variant* Values, Integer Count, const Variant& Value);

 private:
  void Prepare();
  // Reads the index expressions, in order, into Values (at most three) and returns their
  // count when the path has as many as the array helper takes; -1, with nothing read, for
  // other paths.
  Integer ReadIndices(Variant* Values);
  // The array itself when it has Count dimensions; nullptr when the helper must decide.
  Variant* ArrayOfDims(Integer Count);
  // The helper's parameters set from indices already read (what Prepare does with them).
  void PrepareFrom(const Variant* Values, Integer Count);
};

// A set constructor [1, 3..5, x]: a range is lower bound, nil, upper bound.
class TfsSetExpression : public TfsCustomVariable {
  FENWIC_CLASS(TfsSetExpression, TfsCustomVariable)
 public:
  TfsSetExpression() : TfsCustomVariable(String(), fvtVariant, String()) {}
  TfsCustomExpression* Items(Integer Index) const {
    return static_cast<TfsCustomExpression*>(FItems[static_cast<size_t>(Index)]);
  }
  bool Check(const Variant& Value);
  Variant GetValue() override;
};

// ---------------------------------------------------------------------------------------
// The script.

class TfsScript;

// An adapter module: registers names with a script and answers the calls to them.
class TfsRTTIModule : public TObject {
  FENWIC_CLASS(TfsRTTIModule, TObject)
 public:
  explicit TfsRTTIModule(TfsScript* AScript) : FScript(AScript) {}
  TfsScript* Script() const { return FScript; }

 private:
  TfsScript* FScript;
};

using TfsRTTIModuleClass = TfsRTTIModule* (*)(TfsScript* AScript);

// The module registry: the process-wide ordered list of module classes (constructors) that
// AddRTTI creates for a script, in list order. It is made on first use with the engine's own
// modules, in this order: "fs_isysrtti" (built-in functions), "fs_iclassesrtti" (class
// library), "fs_igraphicsrtti", "fs_iformsrtti", "fs_idialogsrtti", "fs_iinirtti". The
// graphics, forms and dialogs modules belong to the host bindings (script/host): their places
// stay empty, and out of the list, until the host's start-up (fsHostStartup) registers them.
//
// Other libraries add theirs with fsRegisterModule from a static object of their unit
// (its constructor) and take them out again with fsUnregisterModule (its destructor). A
// module names the module it follows, so its place does not depend on which unit the linker
// initialises first; a module whose predecessor is not registered (yet) waits at the end until
// that one arrives, and a module that names no predecessor stays behind all others. The report
// library registers this way:
//   fsRegisterModule(u"frxClassRTTI", Make, u"fs_iformsrtti");   // report classes
//   fsRegisterModule(u"frxChBoxRTTI", Make, u"fs_iinirtti");     // check box object
//   fsRegisterModule(u"fs_ichartrtti", Make, u"frxChBoxRTTI");   // chart library
//   fsRegisterModule(u"frxChartRTTI", Make);                     // chart object, last
// which gives the order sys, classes, graphics, forms, report classes, dialogs, ini, check
// box, chart library, chart object.
//
// The registry lives until static destruction; from then on GetRegisteredModules returns
// nullptr and fsUnregisterModule does nothing, so units may unregister in any order at exit.
std::vector<TfsRTTIModuleClass>* GetRegisteredModules();
// Registers (or, for a name already registered, replaces) a module placed after the module
// named After; an empty After places it behind all modules.
void fsRegisterModule(const String& Name, TfsRTTIModuleClass Make, const String& After = String());
void fsUnregisterModule(const String& Name);
// The names of the registered modules in list order (for tests and diagnostics).
std::vector<String> fsRegisteredModuleNames();

class TfsScript : public TComponent {
  FENWIC_CLASS(TfsScript, TComponent)
 public:
  explicit TfsScript(TComponent* AOwner = nullptr);
  ~TfsScript() override;

  // The item table.
  void Add(const String& Name, TObject* Item);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfsCustomVariable* Items(Integer Index) const;
  TObject* ItemObject(Integer Index) const { return FItems[static_cast<size_t>(Index)].Obj; }
  void Remove(TObject* Item);
  TfsCustomVariable* Find(const String& Name) const;
  TfsCustomVariable* FindLocal(const String& Name) const;
  TfsClassVariable* FindClass(const String& Name) const;
  Variant Variables(const String& Name) const;
  void SetVariables(const String& Name, const Variant& Value);

  void Clear();
  void ClearItems(const void* Owner);
  void RemoveItems(const void* Owner);
  void ClearRTTI();

  bool Compile();
  void Execute();
  bool Run();
  bool GetILCode(TStream* Stream);
  bool SetILCode(TStream* Stream);
  // Stops the running code of this script and of its procedures (also when called from
  // another thread): every statement list stops before its next statement, every loop at its
  // next round, and a procedure called from the stopped code returns at once. The termination
  // holds until the next run begins (Execute, or a call of a procedure from the host while no
  // code of the script runs).
  void Terminate();

  Variant CallFunction(const String& Name, const Variant& Params);
  Variant CallFunction1(const String& Name, Variant& Params);
  Variant CallFunction2(TfsProcVariable* Func, const Variant& Params);
  Variant Evaluate(const String& Expression);

  void AddCodeLine(const String& UnitName, const String& APos);
  bool IsExecutableLine(Integer LineN, const String& UnitName = String()) const;
  // Calls the first OnRunLine handler up the Parent chain (Sender = this script).
  void RunLine(const String& UnitName, const String& SourcePos);

  // Registration.
  virtual void AddType(const String& TypeName, TfsVarType ParentType);
  virtual TfsClassVariable* AddClass(TClass AClass, const String& Ancestor);
  virtual void AddConst(const String& Name, const String& Typ, const Variant& Value);
  virtual void AddEnum(const String& Typ, const String& Names);
  virtual void AddEnumSet(const String& Typ, const String& Names);
  virtual TfsMethodHelper* AddMethod(const String& Syntax, TfsCallMethodNewEvent CallEvent,
                                     const String& Category = String(), const String& Description = String());
  virtual TfsMethodHelper* AddMethod(const String& Syntax, TfsCallMethodEvent CallEvent,
                                     const String& Category = String(), const String& Description = String());
  virtual void AddObject(const String& Name, TObject* Obj);
  virtual void AddVariable(const String& Name, const String& Typ, const Variant& Value);
  virtual void AddComponent(TComponent* Form);
  virtual void AddForm(TComponent* Form) { AddComponent(Form); }
  virtual void AddRTTI();

  // Properties.
  TStringList* Lines() const { return FLines; }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  const String& SyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const String& Value) { FSyntaxType = Value; }
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool Value) { FExtendedCharset = Value; }
  TStringList* IncludePath() const { return FIncludePath; }
  TfsScript* Parent() const { return FParent; }
  void SetParent(TfsScript* Value) { FParent = Value; }
  TfsStatement* Statement() const { return FStatement; }
  bool UseClassLateBinding() const { return FUseClassLateBinding; }
  void SetUseClassLateBinding(bool Value) { FUseClassLateBinding = Value; }
  const void* AddedBy() const { return FAddedBy; }
  void SetAddedBy(const void* Value) { FAddedBy = Value; }
  bool MainProg() const { return FMainProg; }
  void SetMainProg(bool Value) { FMainProg = Value; }
  TfsScript* ProgRunning() const { return FProgRunning; }
  void SetProgRunning(TfsScript* Value) { FProgRunning = Value; }
  bool IsRunning() const { return FIsRunning; }
  void SetIsRunning(bool Value) { FIsRunning = Value; }
  bool EvaluteRiseError() const { return FEvaluteRiseError; }

  const String& ErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(const String& Value) { FErrorMsg = Value; }
  const String& ErrorPos() const { return FErrorPos; }
  void SetErrorPos(const String& Value) { FErrorPos = Value; }
  const String& ErrorUnit() const { return FErrorUnit; }
  void SetErrorUnit(const String& Value) { FErrorUnit = Value; }

  const TfsRunLineEvent& OnRunLine() const { return FOnRunLine; }
  void SetOnRunLine(TfsRunLineEvent Value);
  // While an expression is evaluated in this script, its line handler is not called.
  bool RunLineMuted() const { return FRunLineMuted > 0; }
  const TfsGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
  void SetOnGetUnit(TfsGetUnitEvent Value) { FOnGetUnit = std::move(Value); }
  const TfsGetUnitEvent& OnGetILUnit() const { return FOnGetILUnit; }
  void SetOnGetILUnit(TfsGetUnitEvent Value) { FOnGetILUnit = std::move(Value); }
  const TfsGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(TfsGetVariableValueEvent Value) { FOnGetVarValue = std::move(Value); }

  // Run-time control flags. Terminate may come from another thread (a watchdog or a cancel
  // that cannot wait for the next running-line notification), so the two flags it sets are
  // atomic; every loop checks them at each iteration. Their loads and stores are relaxed:
  // a flag only has to become visible, it orders nothing else, and a sequentially
  // consistent store is a full barrier on every procedure call.
  class TRunFlag {
   public:
    operator bool() const { return FValue.load(std::memory_order_relaxed); }
    TRunFlag& operator=(bool Value) {
      FValue.store(Value, std::memory_order_relaxed);
      return *this;
    }
    TRunFlag& operator=(const TRunFlag& Other) { return *this = static_cast<bool>(Other); }

   private:
    std::atomic<bool> FValue{false};
  };
  bool FBreakCalled = false;
  bool FContinueCalled = false;
  TRunFlag FExitCalled;
  TRunFlag FTerminated;
  // Terminate set the flags of this script and its procedures' scripts, which a procedure's
  // call does not clear; the next run clears them (ForgetTermination).
  TRunFlag FTerminationKept;
  void ForgetTermination();

  // How many scripts have a running-line handler. While none has, a statement does not look
  // for one up its script's Parent chain. A handler may be set from another thread than the
  // one running a script, so the count is atomic (relaxed: it orders nothing else).
  static Integer RunLineHandlerCount() { return FRunLineHandlers.load(std::memory_order_relaxed); }

  // The generation of the script's statement lists, counted on every change of one of them:
  // the compiled code of a list is made for one generation (TfsCode), and made again when the
  // statements of the script changed since, also when their number stayed.
  uint64_t StatementsGeneration() const { return FStatementsGeneration; }
  void StatementsChanged() { ++FStatementsGeneration; }

  // The plain mode: every script runs as while a running-line handler is set (it counts as
  // one), without the compiled code's quick paths: the operations without the running-line
  // ones, a function's body run inside its caller's loop, the copies of a recursive
  // function's body for each depth. On when the environment variable FENWIC_SCRIPT_PLAIN is
  // set, to anything but 0, as the first script is made; tests switch it between runs.
  static bool PlainMode();
  static void SetPlainMode(bool On);

 private:
  struct TEntry {
    String Upper;
    TObject* Obj;
  };
  size_t LowerBound(const String& Upper) const;
  void FreeEntry(size_t Index);
  void ClearStatements();
  void ExecuteStatements();

  std::vector<TEntry> FItems;
  TStringList* FLines;
  String FSyntaxType = u"PascalScript";
  TfsScript* FParent = nullptr;
  TfsStatement* FStatement;
  std::vector<std::pair<String, std::set<Integer>>> FUnitLines;
  TStringList* FIncludePath;
  bool FExtendedCharset = false;
  bool FUseClassLateBinding = false;
  const void* FAddedBy = nullptr;
  bool FRTTIAdded = false;
  bool FMainProg = false;
  TfsScript* FProgRunning = nullptr;
  bool FIsRunning = false;
  bool FEvaluteRiseError = false;
  String FErrorMsg, FErrorPos, FErrorUnit;
  TfsRunLineEvent FOnRunLine;
  Integer FRunLineMuted = 0;
  TfsGetUnitEvent FOnGetUnit, FOnGetILUnit;
  TfsGetVariableValueEvent FOnGetVarValue;
  uint64_t FStatementsGeneration = 0;
  static std::atomic<Integer> FRunLineHandlers;
  static std::atomic<bool> FPlainMode;
  // Reads the environment's switch of the plain mode, once.
  static void ReadPlainMode();
};

inline const std::vector<Variant*>& TfsProcVariable::Locals() {
  if (FLocalsListed != FProgram->Count()) ListLocals();
  return FLocals;
}

inline bool TfsStatement::Notify() {
  if (TfsScript::RunLineHandlerCount() != 0) NotifyHandler();
  return !FProgram->FTerminated;
}
