/*
 * Holds a script's names and runs its statements. A sorted table maps upper-case names to
 * variables, procedures, classes and event adapters, and a lookup climbs from a procedure's own
 * script to its parents. Compile hands the source text to the parser, after which Execute runs the
 * statement tree. Expressions reach names through designators, which put arguments into a target's
 * parameters and then read or write its value. Break, continue, exit and termination travel as
 * flags on the script that bodies and loops poll. A procedure owns one set of locals, which a
 * recursive call must preserve for its caller.
 */
#include "script/fs_iinterpreter.h"

#include <typeinfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/classes/VariantAppend.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_icall.h"
#include "script/fs_icode.h"
#include "script/fs_iconst.h"
#include "script/fs_iexpression.h"
#include "script/fs_iilparser.h"
#include "script/fs_isysrtti.h"
#include "script/fs_itools.h"
#include "script/fs_ivalues.h"
#include "script/fs_xml.h"

// Counts the scripts that have a running-line handler, plus one while plain mode is on. Statements
// can thus test a single number before they climb the parent chain, so whatever sets or clears a
// handler must keep the count in step.
std::atomic<Integer> TfsScript::FRunLineHandlers{0};
std::atomic<bool> TfsScript::FPlainMode{false};

FENWIC_IMPLEMENT_CLASS(TfsItemList, TObject)
FENWIC_IMPLEMENT_CLASS(TfsCustomVariable, TfsItemList)
FENWIC_IMPLEMENT_CLASS(TfsVariable, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsStringVariable, TfsVariable)
FENWIC_IMPLEMENT_CLASS(TfsTypeVariable, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsParamItem, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsProcVariable, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsCustomExpression, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsCustomHelper, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsArrayHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsStringHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsPropertyHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsMethodHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsComponentHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsEventHelper, TfsCustomHelper)
FENWIC_IMPLEMENT_CLASS(TfsClassVariable, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsCustomEvent, TObject)
FENWIC_IMPLEMENT_CLASS(TfsStatement, TfsItemList)
FENWIC_IMPLEMENT_CLASS(TfsAssignmentStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsAssignPlusStmt, TfsAssignmentStmt)
FENWIC_IMPLEMENT_CLASS(TfsAssignCatStmt, TfsAssignmentStmt)
FENWIC_IMPLEMENT_CLASS(TfsAssignMinusStmt, TfsAssignmentStmt)
FENWIC_IMPLEMENT_CLASS(TfsAssignMulStmt, TfsAssignmentStmt)
FENWIC_IMPLEMENT_CLASS(TfsAssignDivStmt, TfsAssignmentStmt)
FENWIC_IMPLEMENT_CLASS(TfsCallStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsIfStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsCaseSelector, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsCaseStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsRepeatStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsWhileStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsForStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsVbForStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsCppForStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsTryStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsBreakStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsContinueStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsExitStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsWithStmt, TfsStatement)
FENWIC_IMPLEMENT_CLASS(TfsDesignatorItem, TfsItemList)
FENWIC_IMPLEMENT_CLASS(TfsDesignator, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsVariableDesignator, TfsDesignator)
FENWIC_IMPLEMENT_CLASS(TfsStringDesignator, TfsDesignator)
FENWIC_IMPLEMENT_CLASS(TfsArrayDesignator, TfsDesignator)
FENWIC_IMPLEMENT_CLASS(TfsSetExpression, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsRTTIModule, TObject)
FENWIC_IMPLEMENT_CLASS(TfsScript, TComponent)

// ---------------------------------------------------------------------------------------
// Item lists and variables.

TfsItemList::~TfsItemList() { TfsItemList::FreeItems(); }

// Takes the item out of the list without freeing it, so the caller becomes responsible for it. An
// item that is not in the list changes nothing and sends no change notice.
void TfsItemList::Remove(TObject* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  ItemsChanged();
}

void TfsItemList::FreeItems() {
  // The items are moved to a local vector first, so a destructor that reaches back into this list
  // finds it empty instead of changing the vector the loop is walking.
  std::vector<TObject*> items;
  items.swap(FItems);
  for (TObject* o : items) delete o;
  // The destructor frees the items too: this list's own call (its override is gone by then).
  ItemsChanged();
}

TfsCustomVariable::TfsCustomVariable(const String& AName, TfsVarType ATyp, const String& ATypeName)
    : FName(AName), FUppercaseName(AnsiUpperCase(AName)), FTyp(ATyp), FTypeName(ATypeName), FValue(NullVariant) {}

void TfsCustomVariable::ParamIndexError(Integer Index) {
  throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

Integer TfsCustomVariable::GetNumberOfRequiredParams() const {
  Integer n = 0;
  for (TObject* o : FItems)
    if (!static_cast<TfsParamItem*>(o)->IsOptional()) ++n;
  return n;
}

String TfsCustomVariable::GetFullTypeName() const {
  switch (FTyp) {
    case fvtInt: return u"Integer";
    case fvtBool: return u"Boolean";
    case fvtFloat: return u"Extended";
    case fvtChar: return u"Char";
    case fvtString: return u"String";
    case fvtClass: return FTypeName;
    case fvtArray: return u"Array";
    case fvtVariant: return u"Variant";
    case fvtEnum: return FTypeName;
    case fvtConstructor: return u"Variant";
    case fvtInt64: return u"Int64";
  }
  return u"Variant";
}

void TfsCustomVariable::DoSetValue(const Variant& Value) {
  if (!FIsReadOnly) fs_values::Assign(FValue, Value);
}

// Hands out a copy made by fs_values rather than the storage itself; code that must work on the
// stored value in place goes through PValue.
Variant TfsCustomVariable::GetValue() { return fs_values::Copy(FValue); }

// Converts the value to the declared type before storing it, so later readers can rely on the type
// of what is held. A value that already has the right base type skips the conversion. A failed
// conversion raises before the swap, which leaves the old value in place.
void TfsVariable::DoSetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  // Converted values are swapped in (no out-of-line assignment for a scalar).
  switch (FTyp) {
    case fvtInt:
      if (Value.BaseType() == varInteger) {
        fs_values::Assign(FValue, Value);
      } else {
        Variant t(Value.AsInteger());
        FValue.Swap(t);
      }
      break;
    case fvtBool: {
      Variant t(Value.AsBoolean());
      FValue.Swap(t);
      break;
    }
    case fvtFloat:
      if (Value.BaseType() == varDouble) {
        fs_values::Assign(FValue, Value);
      } else {
        Variant t(Value.AsDouble());
        FValue.Swap(t);
      }
      break;
    case fvtString: FValue = Variant(Value.AsString()); break;
    case fvtInt64: FValue = Variant(Value.AsInt64()); break;
    default: fs_values::Assign(FValue, Value); break;
  }
}

Variant TfsVariable::GetValue() {
  // A value handler is asked first, and a Null answer means that it has nothing to say, so the
  // stored value is used. A handler therefore cannot make a variable read as Null unless the
  // stored value is Null too.
  if (FOnGetVarValue) {
    Variant r = FOnGetVarValue(FName, FTyp, FValue);
    if (!r.IsNull()) return r;
  }
  return fs_values::Copy(FValue);
}

void TfsStringVariable::DoSetValue(const Variant& Value) {
  // Null and Unassigned become the empty string here, where the general conversion would have to
  // decide what they mean as text. Whatever is stored through this method is therefore a string.
  if (Value.IsString())
    FValue = Value;
  else
    FValue = Variant(Value.IsNull() || Value.IsEmpty() ? String() : Value.AsString());
}

Variant TfsStringVariable::GetValue() {
  if (FOnGetVarValue) {
    Variant r = FOnGetVarValue(FName, FTyp, FValue);
    if (!r.IsNull()) return r;
  }
  return FValue;
}

TfsParamItem::TfsParamItem(const String& AName, TfsVarType ATyp, const String& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TfsCustomVariable(AName, ATyp, ATypeName), FIsOptional(AIsOptional), FIsVarParam(AIsVarParam) {}

// ---------------------------------------------------------------------------------------
// Script procedures.


TfsProcVariable::TfsProcVariable(const String& AName, TfsVarType ATyp, const String& ATypeName, TfsScript* AParent,
                                 bool AIsFunc)
    : TfsCustomVariable(AName, ATyp, ATypeName), FIsFunc(AIsFunc) {
  // The procedure's name cannot be assigned like a variable: the store it inherits ignores a
  // read-only item. A function returns its value through the separate Result variable below.
  FIsReadOnly = true;
  FProgram = new TfsScript(nullptr);
  // The parent link lets the body see the names of the enclosing script, while its own names are
  // looked up first and hide outer ones.
  FProgram->SetParent(AParent);
  if (AParent) FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
  if (AIsFunc) {
    TfsVariable* r = (ATyp == fvtString || ATyp == fvtChar) ? new TfsStringVariable(u"Result", ATyp, ATypeName)
                                                          : new TfsVariable(u"Result", ATyp, ATypeName);
    FProgram->Add(u"Result", r);
    FRefItem = r;
    FResult = r;
    // The value Result has at the start of a call is worked out once: Unassigned is stored in a
    // throwaway variable of the same type and what it became is kept. For a String function that
    // is the empty string. The variable kind must match the one chosen for Result above, or the
    // conversion would differ.
    if (ATyp == fvtString || ATyp == fvtChar) {
      TfsStringVariable start(u"Result", ATyp, ATypeName);
      start.SetValue(Unassigned);
      FResultStart = *start.PValue();
    } else {
      TfsVariable start(u"Result", ATyp, ATypeName);
      start.SetValue(Unassigned);
      FResultStart = *start.PValue();
    }
  }
}

TfsProcVariable::~TfsProcVariable() {
  // Parameters are listed twice, as items of this variable and by name in its script. They are
  // taken out of the script before it is deleted, so that they are freed once, by the item list.
  // Result is listed in the script alone and goes with it.
  for (TObject* p : FItems) FProgram->Remove(p);
  delete FProgram;
}

void TfsProcVariable::AddParam(TfsParamItem* Param) {
  // A new parameter makes the planned pointers incomplete, so both flags are dropped and Plan has
  // to run again before they are used.
  FPlanned = false;
  FLeafResult = false;
  Add(Param);
  FProgram->Add(Param->Name(), Param);
}

// Collects direct pointers to the parameter values and to the result, so that a call can fill them
// without virtual calls. A read-only parameter gets a null pointer, which keeps the list aligned
// with the parameter numbers.
void TfsProcVariable::Plan() {
  FPlanned = true;
  FParamValues.clear();
  for (Integer j = 0; j < Count(); ++j) {
    auto* param = static_cast<TfsCustomVariable*>(RawItem(j));
    FParamValues.push_back(param->IsReadOnly() ? nullptr : param->PValue());
  }
  TfsCustomVariable* r = FRefItem;
  // The result may be handled as a bare value when Result is still the variable the constructor
  // made, can be written, has no value handler and starts with a value that holds nothing shared.
  // When one of these fails, the pointer is null and a function loses its FLeafResult mark; a
  // procedure without a result keeps it.
  FPlainResult = FIsFunc && r && r == FResult && !r->IsReadOnly() && !r->OnGetVarValue() &&
                         !VariantAccess::Holds(FResultStart)
                     ? r->PValue()
                     : nullptr;
  FLeafResult = !FIsFunc || FPlainResult;
}

// Lists the values a recursive call has to preserve: the variables and parameters of the
// procedure's own script, Result among them. Nested procedures, classes and adapters are passed
// over. The entry count is remembered so that a later addition to the script can be noticed.
void TfsProcVariable::ListLocals() {
  FLocals.clear();
  for (Integer i = 0; i < FProgram->Count(); ++i) {
    TfsCustomVariable* v = FProgram->Items(i);
    if (dynamic_cast<TfsVariable*>(v) || dynamic_cast<TfsParamItem*>(v)) FLocals.push_back(v->PValue());
  }
  FLocalsListed = FProgram->Count();
}

void TfsProcVariable::TooDeep() {
  throw Exception(Format(u"Stack overflow: script calls nested deeper than %d levels", {MaxCallDepth}));
}

// Prepares a call that comes from the host. If a script in the chain is running, a termination
// belongs to that run and must stay in force. Otherwise a mark left by an earlier Terminate is
// cleared, since it would stop the new call at its first statement.
void TfsProcVariable::BeginHostRun() {
  for (TfsScript* s = FProgram; s; s = s->Parent())
    if (s->IsRunning()) return;
  for (TfsScript* s = FProgram; s; s = s->Parent())
    if (s->FTerminationKept) s->ForgetTermination();
}

// Finds and remembers the nearest script in the parent chain that is marked as a main program, a
// mark Execute sets. The answer is null when no script in the chain has been executed yet.
TfsScript* TfsProcVariable::FindMain() {
  TfsScript* main = FProgram;
  while (main && !main->MainProg()) main = main->Parent();
  FMain = main;
  return main;
}

Variant TfsProcVariable::GetValue() {
  Variant r;
  InvokeTo(&r);
  return r;
}

// ---------------------------------------------------------------------------------------
// Helpers.

TObject* TfsCustomHelper::ParentObject() const {
  // Null, Unassigned and a dispatch interface are answered with null before the conversion,
  // because none of them carries an object of the script.
  if (FParentValue.IsNull() || FParentValue.IsEmpty()) return nullptr;
  if ((FParentValue.VarType() & varTypeMask) == varDispatch) return nullptr;
  return VarToObject(FParentValue);
}

TfsArrayHelper::TfsArrayHelper(const String& AName, Integer DimCount, TfsVarType Typ, const String& TypeName)
    : TfsCustomHelper(AName, Typ, TypeName) {
  // A dimension count of -1 stands for an array whose shape is unknown at this point: three index
  // parameters are made, the first required and the other two optional. A known count gives
  // exactly that many required indices, so a count of 2 accepts a[i, j] but not a[i].
  if (DimCount == -1) {
    for (Integer i = 0; i < 3; ++i) Add(new TfsParamItem(String(), fvtInt, String(), i > 0, false));
  } else {
    for (Integer i = 0; i < DimCount; ++i) Add(new TfsParamItem(String(), fvtInt, String(), false, false));
  }
}

namespace {
Integer IndexArg(TfsCustomVariable* item, Integer i) { return item->Params(i)->Value().AsInteger(); }

// Prefers the variable's own storage, so that reading an element does not copy the array. The
// fallback serves an array that came out of an earlier step of the path, such as a function
// result, and has no variable behind it.
Variant* ArrayOf(TfsCustomVariable* ref, Variant& fallback) {
  if (ref && ref->PValue()->IsArray()) return ref->PValue();
  return &fallback;
}
}  // namespace

Variant TfsArrayHelper::GetValue() {
  Variant fallback = FParentValue;
  Variant* a = ArrayOf(FParentRef, fallback);
  // The array's real dimension count decides how many indices are read, not the number written in
  // the script. An array of more than three dimensions, or a value that is no array, reads as
  // Null.
  switch (VarArrayDimCount(*a)) {
    case 1: return a->GetElement({IndexArg(this, 0)});
    case 2: return a->GetElement({IndexArg(this, 0), IndexArg(this, 1)});
    case 3: return a->GetElement({IndexArg(this, 0), IndexArg(this, 1), IndexArg(this, 2)});
    default: return NullVariant;
  }
}

void TfsArrayHelper::DoSetValue(const Variant& Value) {
  // Writing needs a variable that holds the array. An element put into the parent value would
  // change a temporary copy and be lost, so that case raises an error instead.
  if (!FParentRef || !FParentRef->PValue()->IsArray()) throw EVariantNotAnArrayError(SArrayRequired);
  Variant* a = FParentRef->PValue();
  switch (VarArrayDimCount(*a)) {
    case 1: a->PutElement({IndexArg(this, 0)}, Value); break;
    case 2: a->PutElement({IndexArg(this, 0), IndexArg(this, 1)}, Value); break;
    case 3: a->PutElement({IndexArg(this, 0), IndexArg(this, 1), IndexArg(this, 2)}, Value); break;
    default: break;
  }
}

namespace {
void CheckStringIndex(const String& s, Integer i) {
  if (i < 1 || i > static_cast<Integer>(s.size()))
    throw ERangeError(Format(u"String index out of range: %d (length %d)", {i, static_cast<Integer>(s.size())}));
}
}  // namespace

TfsStringHelper::TfsStringHelper() : TfsCustomHelper(u"__StringHelper", fvtChar, String()) {
  Add(new TfsParamItem(String(), fvtInt, String(), false, false));
}

Variant TfsStringHelper::GetValue() {
  const String s = VarToStr(FParentValue);
  const Integer i = IndexArg(this, 0);
  CheckStringIndex(s, i);
  // Script strings count from 1 and the C++ string from 0: in "abc" index 1 reads s[0], which is
  // "a", and index 3 reads "c". Index 0 and index 4 have been refused by the check above.
  return Variant(String(1, s[static_cast<size_t>(i - 1)]));
}

void TfsStringHelper::DoSetValue(const Variant& Value) {
  String s = VarToStr(FParentValue);
  const Integer i = IndexArg(this, 0);
  CheckStringIndex(s, i);
  const String v = VarToStr(Value);
  // One character is replaced and the length stays the same. A longer value gives its first
  // character, so storing "xyz" at index 2 of "abc" makes "axc"; an empty value stores a zero
  // character. The whole string then goes back through SetValue, so the variable's own conversion
  // rules apply.
  s[static_cast<size_t>(i - 1)] = v.empty() ? u'\0' : v[0];
  if (FParentRef) FParentRef->SetValue(Variant(s));
}

namespace {
// A published floating-point property of an object that VarToObject found of the helper's
// class: the class registered the property, so the object is one its accessors take, and they
// are called directly (what GetFloatProp and SetFloatProp do after that check).
inline bool DirectFloat(bool Published, PPropInfo Prop, TClass Cls) {
  return Published && Prop && Cls && Prop->Kind() == tkFloat && Prop->GetFloat;
}
inline double NumberOf(const Variant& v) {
  const TVarType t = v.BaseType();
  if (t == varDouble) return v.RawDouble();
  if (t == varInteger) return static_cast<double>(v.RawInt());
  return v.AsDouble();
}
}  // namespace

Variant TfsPropertyHelper::GetValue() {
  // The short way for floating-point properties leaves out those declared Boolean, because they
  // need the conversion at the end of this method. If no object is found, the general way below
  // runs and gives Null.
  if (DirectFloat(FIsPublished, FPropInfo, FClassRef) && FTyp != fvtBool)
    if (TObject* o = VarToObject(FParentValue, FClassRef)) return Variant(static_cast<double>(FPropInfo->GetFloat(o)));
  Variant r = NullVariant;
  if (FIsPublished) {
    TObject* o = VarToObject(FParentValue, FClassRef);
    if (o && FPropInfo) {
      switch (FPropInfo->Kind()) {
        case tkInteger: case tkEnumeration: case tkSet:
          r = Variant(static_cast<Integer>(GetOrdProp(o, FPropInfo)));
          break;
        case tkClass: r = Variant(static_cast<Integer>(GetOrdProp(o, FPropInfo))); break;
        case tkChar: case tkWChar:
          r = Variant(String(1, static_cast<Char>(GetOrdProp(o, FPropInfo))));
          break;
        case tkFloat: r = Variant(static_cast<double>(GetFloatProp(o, FPropInfo))); break;
        case tkString: case tkLString: case tkWString: case tkUString:
          r = Variant(GetStrProp(o, FPropInfo));
          break;
        case tkVariant: r = GetVariantProp(o, FPropInfo); break;
        case tkInt64: r = Variant(static_cast<Int64>(GetOrdProp(o, FPropInfo))); break;
        default: break;
      }
    }
  } else if (OnGetValue) {
    r = OnGetValue(VarToObject(FParentValue, FClassRef), FClassRef, FUppercaseName);
  } else if (OnGetValueNew) {
    r = OnGetValueNew(VarToObject(FParentValue, FClassRef), FClassRef, FUppercaseName, this);
  }
  // A Boolean property must read as a real Boolean whatever its getter delivered: Null, Unassigned
  // and 0 become False, and other values such as 1 become True.
  if (FTyp == fvtBool && !r.IsBoolean()) r = Variant(!r.IsNull() && !r.IsEmpty() && r != Variant(0));
  return r;
}

namespace {
// A set constructor reaching a set-typed item (property, parameter) becomes the set's bits:
// set properties and host routines take sets as bit masks, one bit per element.
bool TakesSetBits(const Variant& Value, TfsVarType Typ, const String& TypeName, const TfsScript* Prog) {
  return Value.IsArray() && Typ == fvtEnum && IsSetTypeName(TypeName, Prog);
}
}  // namespace

void TfsPropertyHelper::DoSetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  if (DirectFloat(FIsPublished, FPropInfo, FClassRef) && FPropInfo->SetFloat && !Value.IsArray()) {
    TObject* o = VarToObject(FParentValue, FClassRef);
    if (o) FPropInfo->SetFloat(o, NumberOf(Value));
    return;
  }
  if (Value.IsArray()) {
    const bool set = FIsPublished && FPropInfo ? FPropInfo->Kind() == tkSet
                                               : TakesSetBits(Value, FTyp, FTypeName, FProgram);
    if (set) {
      // The call repeats itself with the bits as one Integer. That value is no array, so this
      // branch is not entered again.
      DoSetValue(Variant(VariantToSetBits(Value)));
      return;
    }
  }
  if (FIsPublished) {
    TObject* o = VarToObject(FParentValue, FClassRef);
    if (!o || !FPropInfo) return;
    switch (FPropInfo->Kind()) {
      case tkInteger: case tkEnumeration: case tkSet:
        if (FTyp == fvtBool)
          SetOrdProp(o, FPropInfo, Value == Variant(true) ? 1 : 0);
        else
          SetOrdProp(o, FPropInfo, Value.AsInteger());
        break;
      case tkInt64: SetOrdProp(o, FPropInfo, Value.AsInt64()); break;
      case tkClass: SetObjectProp(o, FPropInfo, VarToObject(Value)); break;
      case tkChar: case tkWChar: {
        // Character properties take the first character of the text and store 0 for an empty one.
        const String s = VarToStr(Value);
        SetOrdProp(o, FPropInfo, s.empty() ? 0 : s[0]);
        break;
      }
      case tkFloat: SetFloatProp(o, FPropInfo, Value.AsDouble()); break;
      case tkString: case tkLString: case tkWString: case tkUString: SetStrProp(o, FPropInfo, VarToStr(Value)); break;
      case tkVariant: SetVariantProp(o, FPropInfo, Value); break;
      default: break;
    }
  } else if (OnSetValue) {
    OnSetValue(VarToObject(FParentValue, FClassRef), FClassRef, FUppercaseName, Value);
  } else if (OnSetValueNew) {
    OnSetValueNew(VarToObject(FParentValue, FClassRef), FClassRef, FUppercaseName, Value, this);
  }
}

TfsMethodHelper::TfsMethodHelper(const String& Syntax, TfsScript* Script)
    : TfsCustomHelper(String(), fvtVariant, String()), FSyntax(Syntax) {
  // The declaration text is parsed into a temporary variable whose name, type and parameters are
  // then taken over. TakeItems moves the parameters, so deleting the temporary does not free them.
  std::unique_ptr<TfsCustomVariable> d(ParseDeclarationString(Syntax, Script));
  FName = d->Name();
  FUppercaseName = AnsiUpperCase(FName);
  FTyp = d->Typ();
  FTypeName = d->TypeName();
  FIsMacro = d->IsMacro();
  FItems = d->TakeItems();
  // A method cannot be assigned to by default. AddIndexProperty clears the flag afterwards for
  // index properties that may be written.
  FIsReadOnly = true;
  if (Count() > 0) FVarArray = VarArrayCreate({0, Count() - 1}, varVariant);
}

String TfsMethodHelper::CallName(const char16_t* Suffix) const {
  return FIndexMethod ? FUppercaseName + Suffix : FUppercaseName;
}

// One position past the last parameter stands for the value being assigned. For an index property
// with two indices, positions 0 and 1 are the indices and position 2 is the new value, which is
// set just while a write is in progress.
Variant TfsMethodHelper::GetVParam(Integer Index) const {
  if (Index == Count()) return FSetValue;
  return Params(Index)->Value();
}

void TfsMethodHelper::SetVParam(Integer Index, const Variant& Value) { Params(Index)->SetValue(Value); }

namespace {
TObject* InstanceOf(const Variant& v, TClass cls, TfsScript* prog) {
  if (v.IsNull() || v.IsEmpty()) return nullptr;
  if ((v.VarType() & varTypeMask) == varDispatch) return nullptr;
  TObject* o = VarToObject(v);
  // A script-defined class may descend from cls although the object's C++ class does not, so the
  // script's classes are asked too. If both say no, the second conversion is made for its check
  // against cls alone and its result is dropped.
  if (o && cls && !o->InheritsFrom(cls) && !ScriptClassDescends(prog, o->ClassType(), cls)) VarToObject(v, cls);
  return o;
}
}  // namespace

// Runs before the host routine sees the arguments, because host routines expect a set as a bit
// mask while a set constructor in a script delivers an array.
void TfsMethodHelper::SetArgumentsToBits() {
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    TfsCustomVariable* p = Params(i);
    if (TakesSetBits(*p->PValue(), p->Typ(), p->TypeName(), FProgram))
      p->SetValue(Variant(VariantToSetBits(*p->PValue())));
  }
}

Variant TfsMethodHelper::GetValue() {
  // A constructor called on a class has no instance to test yet, so the class check is left out
  // when a class to create is set.
  TObject* inst = InstanceOf(FParentValue, FCreateClass ? nullptr : FClassRef, FProgram);
  SetArgumentsToBits();
  if (OnCall) {
    const Integer n = Count();
    // This handler kind sees its arguments as one array, so they are copied in before the call.
    // Afterwards the elements of var parameters are copied back into the parameters, from where
    // CalcPath hands them on to the caller's variables.
    for (Integer i = 0; i < n; ++i) FVarArray.ElementRef({i}) = Params(i)->Value();
    Variant r = OnCall(inst, FClassRef, CallName(u".GET"), FVarArray);
    for (Integer i = 0; i < n; ++i)
      if (Params(i)->IsVarParam()) Params(i)->SetValue(FVarArray.GetElement({i}));
    return r;
  }
  if (OnCallNew) return OnCallNew(inst, FClassRef, CallName(u".GET"), this);
  return Variant(0);
}

void TfsMethodHelper::DoSetValue(const Variant& AValue) {
  if (!FIndexMethod) return;
  TObject* inst = InstanceOf(FParentValue, FClassRef, FProgram);
  SetArgumentsToBits();
  const Variant Value = TakesSetBits(AValue, FTyp, FTypeName, FProgram) ? Variant(VariantToSetBits(AValue)) : AValue;
  if (OnCall) {
    const Integer n = Count();
    // The array gets one element more than there are indices, and the last holds the value to
    // store. With two indices the bounds are 0 to 2 and the value sits at 2. FVarArray has room
    // for the indices alone, hence the separate array.
    Variant arr = VarArrayCreate({0, n}, varVariant);
    for (Integer i = 0; i < n; ++i) arr.ElementRef({i}) = Params(i)->Value();
    arr.ElementRef({n}) = Value;
    OnCall(inst, FClassRef, FUppercaseName + u".SET", arr);
  } else if (OnCallNew) {
    FSetValue = Value;
    try {
      OnCallNew(inst, FClassRef, FUppercaseName + u".SET", this);
    } catch (...) {
      // The pending value is cleared on failure as well as on success, so GetVParam cannot return
      // it in a later call and a large value is not kept alive.
      FSetValue = NullVariant;
      throw;
    }
    FSetValue = NullVariant;
  }
}

// The handle of the component is kept, not its pointer, and reading the member gives that number,
// the form in which objects travel through script values.
TfsComponentHelper::TfsComponentHelper(TComponent* Component)
    : TfsCustomHelper(Component->Name(), fvtClass, String(Component->ClassType()->Name)),
      FComponent(Component->Handle()) {}

Variant TfsComponentHelper::GetValue() { return Variant(static_cast<Integer>(FComponent)); }

TfsEventHelper::TfsEventHelper(const String& Name, TfsEventClass AEvent)
    : TfsCustomHelper(Name, fvtString, String()), FEvent(std::move(AEvent)) {}

// Connects an object's event to a script procedure. The value is the procedure's name, and the
// text "0" disconnects the event. A name that is not a procedure, a nil object and an object
// without such an event each raise an error before anything is changed.
void TfsEventHelper::DoSetValue(const Variant& Value) {
  TObject* obj = VarToObject(FParentValue, FClassRef);
  if (!obj) throw EInvalidCast(u"Event property of a nil object");
  PPropInfo prop = GetPropInfo(obj, FName, TTypeKinds{tkMethod});
  if (!prop) throw EPropertyError(Format(u"Property %s does not exist", {FName}));
  const String name = VarToStr(Value);
  if (name != u"0") {
    auto* proc = dynamic_cast<TfsProcVariable*>(FProgram ? FProgram->Find(name) : nullptr);
    if (!proc) throw Exception(SEventError);
    TfsCustomEvent* ev = FEvent(obj, proc);
    // The adapter is added to the script without a name, which gives the script ownership.
    // RemoveItems finds it there and frees it together with the procedure it calls.
    FProgram->Add(String(), ev);
    SetMethodProp(obj, prop, ev->GetMethod());
  } else {
    SetMethodProp(obj, prop, TMethod());
  }
}

// ---------------------------------------------------------------------------------------
// Classes.

TfsClassVariable::TfsClassVariable(TClass AClass, const String& Ancestor)
    : TfsCustomVariable(String(AClass->Name), fvtClass, String(AClass->Name)), FAncestor(Ancestor), FClassRef(AClass) {
  RegisterPublishedProperties();
  // The single optional parameter takes the operand of a cast written as TName(x); GetValue
  // returns it.
  Add(new TfsParamItem(String(), fvtVariant, String(), true, false));
}

TfsClassVariable::~TfsClassVariable() {
  for (TfsCustomHelper* m : FMembers) delete m;
}

void TfsClassVariable::RegisterPublishedProperties() {
  for (PPropInfo p : GetSortedPropList(FClassRef)) {
    const TTypeKind k = p->Kind();
    // Events are skipped: a property of method kind needs an adapter that only the class's
    // registration can supply, through AddEvent.
    if (k == tkMethod) continue;
    TfsVarType t = fvtInt;
    String tn;
    switch (k) {
      case tkChar: case tkWChar: t = fvtChar; break;
      case tkEnumeration:
        // A Boolean is an enumeration to the run-time information, so it is told apart here, both
        // by its kind and by the C++ name "bool". Other enumerations and sets keep their type
        // name, because fvtEnum alone does not say which type is meant.
        t = p->PropType->IsBoolean() || SameText(p->PropType->Name, u"bool") ? fvtBool : fvtEnum;
        tn = p->PropType->Name;
        break;
      case tkFloat: t = fvtFloat; break;
      case tkString: case tkLString: case tkWString: case tkUString: t = fvtString; break;
      case tkSet: t = fvtEnum; tn = p->PropType->Name; break;
      case tkClass:
        t = fvtClass;
        tn = p->PropType->ClassType ? String(p->PropType->ClassType->Name) : p->PropType->Name;
        break;
      case tkVariant: t = fvtVariant; break;
      case tkInt64: t = fvtInt64; break;
      default: t = fvtInt; break;
    }
    auto* h = new TfsPropertyHelper(p->Name, t, tn);
    h->SetIsPublished(true);
    h->SetClassRef(FClassRef);
    h->SetPropInfo(p);
    // A property without a setter becomes a read-only helper, whose store returns without doing
    // anything.
    h->SetIsReadOnly(!p->IsWritable());
    FMembers.push_back(h);
  }
}

TfsMethodHelper* TfsClassVariable::NewMethod(const String& Syntax) {
  auto* m = new TfsMethodHelper(Syntax, FProgram);
  m->SetClassRef(FClassRef);
  FMembers.push_back(m);
  return m;
}

namespace {
// Rewrites a constructor declaration as a function by dropping its first word and naming a special
// return type. "constructor Create(AOwner: TComponent)" becomes "function Create(AOwner:
// TComponent): Constructor", so one declaration parser serves both.
String ConstructorSyntax(const String& Syntax) {
  const size_t blank = Syntax.find(u' ');
  const String rest = blank == String::npos ? String() : Syntax.substr(blank);
  return u"function" + rest + u": Constructor";
}
}  // namespace

void TfsClassVariable::AddConstructor(const String& Syntax, TfsCallMethodNewEvent CallEvent) {
  AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
}
void TfsClassVariable::AddConstructor(const String& Syntax, TfsCallMethodEvent CallEvent) {
  AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
}
void TfsClassVariable::AddMethod(const String& Syntax, TfsCallMethodNewEvent CallEvent) {
  NewMethod(Syntax)->OnCallNew = std::move(CallEvent);
}
void TfsClassVariable::AddMethod(const String& Syntax, TfsCallMethodEvent CallEvent) {
  NewMethod(Syntax)->OnCall = std::move(CallEvent);
}

void TfsClassVariable::AddEvent(const String& Name, TfsEventClass AEvent) {
  auto* e = new TfsEventHelper(Name, std::move(AEvent));
  e->SetClassRef(FClassRef);
  FMembers.push_back(e);
}

void TfsClassVariable::AddProperty(const String& Name, const String& Typ, TfsGetValueEvent GetEvent,
                                   TfsSetValueEvent SetEvent) {
  auto* p = new TfsPropertyHelper(Name, VarTypeOfTypeName(Typ, FProgram), Typ);
  p->SetClassRef(FClassRef);
  // Without a set handler the property is read-only. The test must come before the handler is
  // moved into the helper, since a moved-from handler no longer tells whether one was given.
  p->SetIsReadOnly(!SetEvent);
  p->OnGetValue = std::move(GetEvent);
  p->OnSetValue = std::move(SetEvent);
  FMembers.push_back(p);
}

void TfsClassVariable::AddPropertyEx(const String& Name, const String& Typ, TfsGetValueNewEvent GetEvent,
                                     TfsSetValueNewEvent SetEvent) {
  auto* p = new TfsPropertyHelper(Name, VarTypeOfTypeName(Typ, FProgram), Typ);
  p->SetClassRef(FClassRef);
  p->SetIsReadOnly(!SetEvent);
  p->OnGetValueNew = std::move(GetEvent);
  p->OnSetValueNew = std::move(SetEvent);
  FMembers.push_back(p);
}

// Builds the declaration of the function behind an index property. Name Cells, parameters
// "Integer,Integer" and type String give "function Cells(p0: Integer; p1: Integer): String"; the
// parameter names are invented and serve the syntax alone.
String TfsClassVariable::IndexSyntax(const String& Name, const String& Params, const String& Typ) {
  String s = u"function " + Name + u"(";
  TStringList parts;
  parts.SetCommaText(Params);
  for (Integer i = 0; i < parts.Count(); ++i) {
    if (i) s += u"; ";
    s += u"p" + IntToStr(i) + u": " + Trim(parts.Strings(i));
  }
  return s + u"): " + Typ;
}

void TfsClassVariable::AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                                        TfsCallMethodNewEvent CallEvent, bool AReadOnly) {
  AddMethod(IndexSyntax(Name, Params, Typ), std::move(CallEvent));
  // AddMethod has just appended its helper, so the last member is the one to mark. Nothing that
  // adds members may come between the two lines.
  auto* m = static_cast<TfsMethodHelper*>(FMembers.back());
  m->SetIndexMethod(true);
  m->SetIsReadOnly(AReadOnly);
}

void TfsClassVariable::AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                                        TfsCallMethodEvent CallEvent, bool AReadOnly) {
  AddMethod(IndexSyntax(Name, Params, Typ), std::move(CallEvent));
  auto* m = static_cast<TfsMethodHelper*>(FMembers.back());
  m->SetIndexMethod(true);
  m->SetIsReadOnly(AReadOnly);
}

void TfsClassVariable::AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                          TfsCallMethodNewEvent CallEvent, bool AReadOnly) {
  AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
  FDefProperty = FMembers.back();
}

void TfsClassVariable::AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                          TfsCallMethodEvent CallEvent, bool AReadOnly) {
  AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly);
  FDefProperty = FMembers.back();
}

void TfsClassVariable::AddComponentMember(TComponent* Component) {
  FMembers.push_back(new TfsComponentHelper(Component));
}

// Searches the class itself before its ancestors, so a member hides one of the same name further
// up. The ancestor is looked up by name in the script at each step, which lets it be registered
// later than its descendant. The depth limit and the test for a class that names itself end a
// search through a circular chain.
TfsCustomHelper* TfsClassVariable::Find(const String& Name) const {
  const TfsClassVariable* c = this;
  for (Integer depth = 0; c && depth < 256; ++depth) {
    for (TfsCustomHelper* m : c->FMembers)
      if (AnsiSameText(m->Name(), Name)) return m;
    if (c->FAncestor.empty() || !c->FProgram) return nullptr;
    TfsClassVariable* a = c->FProgram->FindClass(c->FAncestor);
    if (a == c) return nullptr;
    c = a;
  }
  return nullptr;
}

// Serves a cast: the operand is returned as it came, without a class check here. The parameter is
// then emptied, so that the next use of the class name without an operand, as before a
// constructor, does not see the old object.
Variant TfsClassVariable::GetValue() {
  TfsParamItem* p = Params(0);
  Variant v = p->Value();
  p->SetValue(NullVariant);
  return v;
}

// ---------------------------------------------------------------------------------------
// Event adapters.

TfsCustomEvent::TfsCustomEvent(TObject* AObject, TfsProcVariable* AHandler)
    : FHandler(AHandler), FInstance(AObject), FLink(std::make_shared<TLink>(TLink{this})) {}

// Holders of the shared link outlive the adapter. Clearing the pointer tells them that the adapter
// is gone, so they need not touch its memory.
TfsCustomEvent::~TfsCustomEvent() { FLink->Adapter = nullptr; }

void TfsCustomEvent::InvokeHandler(const std::vector<Variant>& Args) {
  // An event raised while its handler is still running is dropped, because the handler has one set
  // of parameters and they are in use.
  if (!FHandler || FHandler->Executing()) return;
  const Integer n = FHandler->Count();
  for (Integer i = 0; i < n; ++i) {
    TfsParamItem* p = FHandler->Params(i);
    // Arguments the event does not supply take the parameter's default, and surplus ones are
    // ignored. With two arguments and a handler of three parameters, the third gets its default
    // value.
    p->SetValue(i < static_cast<Integer>(Args.size()) ? Args[static_cast<size_t>(i)] : p->DefValue());
  }
  FHandler->Value();
}


// ---------------------------------------------------------------------------------------
// Statements.

TfsStatement::TfsStatement(TfsScript* AProgram, const String& UnitName, const String& SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName) {}

TfsStatement::~TfsStatement() = default;

// The body is turned into runnable code at its first execution and kept for later ones.
void TfsStatement::ExecuteBody() {
  // Made again when a statement list of the script changed since (a script compiled twice
  // without clearing, a statement replaced).
  if (!FCode || !FCode->Current()) FCode = TfsCode::Compile(this);
  FCode->Run();
}

void TfsStatement::ItemsChanged() {
  if (FProgram) FProgram->StatementsChanged();
}

void TfsStatement::FreeItems() {
  // The code was made from these statements, so it is let go before they are deleted.
  FCode.reset();
  TfsItemList::FreeItems();
}

// Runs the child statements one by one and stops as soon as a flag is raised. The flags are left
// standing here: the enclosing loop clears break and continue, while exit and termination pass on
// outwards.
void TfsStatement::WalkBody() {
  TfsScript* p = FProgram;
  const size_t n = FItems.size();
  for (size_t i = 0; i < n; ++i) {
    if (p->FTerminated) return;
    static_cast<TfsStatement*>(FItems[i])->Execute();
    if (p->FBreakCalled || p->FContinueCalled || p->FExitCalled) return;
  }
}

void TfsStatement::Execute() { ExecuteBody(); }

void TfsStatement::NotifyHandler() {
  // RunLine written out, so that a statement without a handler up the chain makes no call.
  TfsScript* p = FProgram;
  // The nearest script with a handler decides. If that handler is muted the search still ends
  // there, so a handler further up is not called in its place.
  for (TfsScript* s = p; s; s = s->Parent())
    if (s->OnRunLine()) {
      if (!s->RunLineMuted()) s->OnRunLine()(p, FUnitName, FSourcePos);
      break;
    }
}

TfsAssignmentStmt::~TfsAssignmentStmt() {
  delete FDesignator;
  delete FExpression;
}

// Chooses the shortest way to the target and the source before the statement runs. A target that
// is a plain variable or parameter is written directly instead of through its designator, and an
// expression made of a single item is read from that item. Execute relies on FVar and FExpr, so
// this has to come first.
void TfsAssignmentStmt::Optimize() {
  FVar = FDesignator;
  if (TfsCustomVariable* v = FDesignator->PlainItem()) FVar = v;
  FExpr = FExpression;
  // The tree's root is read directly (the expression would only pass the reading on).
  if (auto* e = dynamic_cast<TfsExpression*>(FExpression)) {
    FRoot = e->Root();
    if (TfsCustomVariable* s = e->SingleItem())
      FExpr = s;
    else
      FExpr = e->Root();
  }
  // Exact types are compared, not ancestry, because a derived variable may store its value
  // differently and must keep its virtual call.
  const std::type_info& t = typeid(*FVar);
  FPlainVar = t == typeid(TfsVariable) || t == typeid(TfsStringVariable) || t == typeid(TfsParamItem);
  FExactVar = t == typeid(TfsVariable);
}

void TfsAssignmentStmt::Store(const Variant& Value) {
  if (!FExactVar) {
    FVar->SetValue(Value);
    return;
  }
  auto* v = static_cast<TfsVariable*>(FVar);
  // An Integer or Double going to a variable of its own type or a Variant is stored here as
  // it is, which is what the variable's store does with it.
  if (!v->IsReadOnly()) {
    const TVarType t = Value.BaseType();
    const TfsVarType typ = v->Typ();
    if (t == varInteger && (typ == fvtInt || typ == fvtVariant)) {
      // The value is built first and then swapped in; the old value dies with the local. This
      // spares a conversion and an assignment in the most common stores.
      Variant n(static_cast<Integer>(Value.RawInt()));
      v->PValue()->Swap(n);
      return;
    }
    if (t == varDouble && (typ == fvtFloat || typ == fvtVariant)) {
      Variant n(Value.RawDouble());
      v->PValue()->Swap(n);
      return;
    }
  }
  v->TfsVariable::DoSetValue(Value);
}

void TfsAssignmentStmt::Execute() {
  if (!Notify()) return;
  Store(FExpr->Value());
}

// Tries to extend a string in its own storage, so that building a long text in a loop does not
// copy it at each step. False means nothing was appended and the caller must do the ordinary
// addition. Read-only variables and those with a value handler are refused, since both need the
// regular path.
bool TfsAssignmentStmt::AppendInPlace() {
  if (!FPlainVar || !FRoot || FVar->IsReadOnly() || FVar->OnGetVarValue()) return false;
  const TfsVarType t = FVar->Typ();
  if (t != fvtString && t != fvtChar && t != fvtVariant) return false;
  const Variant* tail = FRoot->DirectValue();
  return tail && VarAppendString(*FVar->PValue(), *tail);
}

void TfsAssignPlusStmt::Execute() {
  if (!Notify()) return;
  if (FPlainVar && FVar->PValue()->BaseType() == varUString && AppendInPlace()) return;
  // The old value is read before the right side is evaluated. If x is 1 and the right side is a
  // function that sets x to 10 and returns 2, the result is 3 and not 12.
  Variant old = OldValue();
  Store(fs_values::Add(old, FExpr->Value()));
}

void TfsAssignCatStmt::Execute() {
  if (!Notify()) return;
  if (FPlainVar && FVar->PValue()->BaseType() == varUString && AppendInPlace()) return;
  Variant old = OldValue();
  if (old.IsString())
    Store(Variant(old.AsString() + VarToStr(FExpr->Value())));
  else
    Store(fs_values::Add(old, FExpr->Value()));
}

void TfsAssignMinusStmt::Execute() {
  if (!Notify()) return;
  Variant old = OldValue();
  Store(fs_values::Sub(old, FExpr->Value()));
}

void TfsAssignMulStmt::Execute() {
  if (!Notify()) return;
  Variant old = OldValue();
  Store(fs_values::Mul(old, FExpr->Value()));
}

void TfsAssignDivStmt::Execute() {
  if (!Notify()) return;
  Variant old = OldValue();
  Store(VarDiv(old, FExpr->Value()));
}

TfsCallStmt::~TfsCallStmt() { delete FDesignator; }

// Finds out once whether the statement just steps a plain Integer or Variant variable by one, and
// remembers the variable and the step. Whether that variable is read-only or has a value handler
// can change later, so Perform tests it at each run.
void TfsCallStmt::CheckCounter() {
  FCounterChecked = true;
  FCounter = nullptr;
  if (FModificator.size() != 1 || (FModificator[0] != u'+' && FModificator[0] != u'-')) return;
  // A one-step path of a variable reads and writes the variable itself.
  if (FDesignator->Kind() != dkVariable || FDesignator->LateBindingXmlSource()) return;
  TfsCustomVariable* v = FDesignator->RefItem();
  if (!v || typeid(*v) != typeid(TfsVariable) || (v->Typ() != fvtInt && v->Typ() != fvtVariant)) return;
  FCounter = v;
  FStep = FModificator[0] == u'+' ? 1 : -1;
}

void TfsCallStmt::Execute() {
  if (Notify()) Perform();
}

void TfsCallStmt::Perform() {
  if (!FCounterChecked) CheckCounter();
  if (FCounter && !FCounter->IsReadOnly() && !FCounter->OnGetVarValue()) {
    // What reading, adding one and storing give for an Integer that stays one.
    Variant* v = FCounter->PValue();
    if (v->BaseType() == varInteger) {
      const Int64 r = v->RawInt() + FStep;
      // A sum outside the Integer range is not stored here. Stepping 2147483647 up by one falls
      // through to the general addition below, which decides the type of the result.
      if (r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max()) {
        Variant n(static_cast<Integer>(r));
        v->Swap(n);
        return;
      }
    }
  }
  if (FModificator.empty()) {
    // A call that stands as a statement discards its result, and the designator passes this on to
    // the routine it calls.
    FDesignator->SetNeedResult(false);
    FDesignator->Value();
    return;
  }
  if (FModificator.size() != 1) return;
  if (FModificator[0] == u'+') {
    Variant v = FDesignator->Value();
    FDesignator->SetValue(fs_values::Add(v, Variant(1)));
  } else if (FModificator[0] == u'-') {
    Variant v = FDesignator->Value();
    FDesignator->SetValue(fs_values::Sub(v, Variant(1)));
  }
}

TfsIfStmt::TfsIfStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos), FElseStmt(new TfsStatement(AProgram, UnitName, SourcePos)) {}

TfsIfStmt::~TfsIfStmt() {
  delete FCondition;
  delete FElseStmt;
}

void TfsIfStmt::Execute() {
  if (!Notify()) return;
  if (fs_values::Truth(FCondition->Value()))
    ExecuteBody();
  else if (FElseStmt->Count() > 0)
    FElseStmt->Execute();
}

TfsCaseSelector::~TfsCaseSelector() { delete FSetExpression; }

bool TfsCaseSelector::Check(const Variant& Value) { return FSetExpression->Check(Value); }

TfsCaseStmt::TfsCaseStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos), FElseStmt(new TfsStatement(AProgram, UnitName, SourcePos)) {}

TfsCaseStmt::~TfsCaseStmt() {
  delete FCondition;
  delete FElseStmt;
}

void TfsCaseStmt::Execute() {
  const Variant v = FCondition->Value();
  if (!Notify()) return;
  // The first selector that matches runs alone; later ones are not checked and there is no falling
  // through. The else part runs when none matched.
  for (TObject* o : FItems) {
    auto* sel = static_cast<TfsCaseSelector*>(o);
    if (sel->Check(v)) {
      sel->Execute();
      return;
    }
  }
  FElseStmt->Execute();
}

TfsRepeatStmt::~TfsRepeatStmt() { delete FCondition; }

void TfsRepeatStmt::Execute() {
  if (!Notify()) return;
  TfsScript* p = FProgram;
  for (;;) {
    ExecuteBody();
    if (p->FBreakCalled || p->FExitCalled || p->FTerminated) break;
    p->FContinueCalled = false;
    const bool c = fs_values::Truth(FCondition->Value());
    // A plain loop ends when the condition becomes true, as in repeat ... until. With the inverse
    // flag it ends when the condition becomes false, as in do ... while.
    if (FInverseCondition ? !c : c) break;
  }
  p->FBreakCalled = false;
  p->FContinueCalled = false;
}

TfsWhileStmt::~TfsWhileStmt() { delete FCondition; }

void TfsWhileStmt::Execute() {
  if (!Notify()) return;
  TfsScript* p = FProgram;
  while (fs_values::Truth(FCondition->Value())) {
    ExecuteBody();
    if (p->FBreakCalled || p->FExitCalled || p->FTerminated) break;
    // The continue flag has done its work once the body has stopped. Left standing, it would end
    // the next pass after its first statement.
    p->FContinueCalled = false;
  }
  // Break and continue concern this loop alone, so they are cleared before control returns to the
  // enclosing body. The exit and termination flags stay set, because the enclosing statements must
  // stop too.
  p->FBreakCalled = false;
  p->FContinueCalled = false;
}

TfsForStmt::~TfsForStmt() {
  delete FBeginValue;
  delete FEndValue;
}

void TfsForStmt::Execute() {
  const Integer b = FBeginValue->Value().AsInteger();
  const Integer e = FEndValue->Value().AsInteger();
  if (!Notify()) return;
  TfsScript* p = FProgram;
  Variant* var = FVariable->PValue();
  const Int64 step = FDown ? -1 : 1;
  // The number of passes is fixed before the first one and computed in 64 bits, so a loop up to
  // the largest Integer ends. From 1 to 3 gives 3 passes, from 3 down to 1 also 3, and from 5 up
  // to 3 gives -1, which means none.
  const Int64 count = FDown ? Int64(b) - e + 1 : Int64(e) - b + 1;
  Int64 cur = b;
  for (Int64 n = 0; n < count; ++n, cur += step) {
    // The loop variable is written afresh from the counter at each pass, so an assignment to it
    // inside the body does not change how often the loop runs.
    Variant v(static_cast<Integer>(cur));
    var->Swap(v);
    ExecuteBody();
    if (p->FBreakCalled || p->FExitCalled || p->FTerminated) break;
    p->FContinueCalled = false;
  }
  p->FBreakCalled = false;
  p->FContinueCalled = false;
}

TfsVbForStmt::~TfsVbForStmt() {
  delete FBeginValue;
  delete FEndValue;
  delete FStep;
}

void TfsVbForStmt::Execute() {
  Variant cur = FBeginValue->Value();
  const Variant e = FEndValue->Value();
  const Variant step = FStep ? FStep->Value() : Variant(1);
  // The sign of the step chooses the comparison. From 1 to 10 by 3 the passes see 1, 4, 7 and 10,
  // and 13 ends the loop; from 5 to 1 by -2 they see 5, 3 and 1. Start, end and step are evaluated
  // once, before the first pass.
  const bool down = step < Variant(0);
  if (!Notify()) return;
  TfsScript* p = FProgram;
  Variant* var = FVariable->PValue();
  // Integers and numbers compare inline; other values by the Variant rules.
  auto more = [&] {
    int c;
    if (fs_values::QuickCompare(cur, e, c)) return down ? c >= 0 : c <= 0;
    return down ? cur >= e : cur <= e;
  };
  while (more()) {
    fs_values::Assign(*var, cur);
    ExecuteBody();
    if (p->FBreakCalled || p->FExitCalled || p->FTerminated) break;
    p->FContinueCalled = false;
    Variant next = fs_values::Add(cur, step);
    cur.Swap(next);
  }
  p->FBreakCalled = false;
  p->FContinueCalled = false;
}

TfsCppForStmt::TfsCppForStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(new TfsStatement(AProgram, UnitName, SourcePos)),
      FSecondStmt(new TfsStatement(AProgram, UnitName, SourcePos)) {}

TfsCppForStmt::~TfsCppForStmt() {
  delete FFirstStmt;
  delete FSecondStmt;
  delete FExpression;
}

void TfsCppForStmt::Execute() {
  if (!Notify()) return;
  TfsScript* p = FProgram;
  FFirstStmt->Execute();
  if (p->FTerminated) return;
  // A missing condition counts as true, so such a loop ends by break, exit, termination or an
  // error.
  while (!FExpression || fs_values::Truth(FExpression->Value())) {
    ExecuteBody();
    if (p->FBreakCalled || p->FExitCalled || p->FTerminated) break;
    p->FContinueCalled = false;
    // The step statement runs after a continue as well, and the flag must be cleared before it: a
    // body stops after a statement that finds the flag set, which would cut a step of several
    // statements short.
    FSecondStmt->Execute();
  }
  p->FBreakCalled = false;
  p->FContinueCalled = false;
}

TfsTryStmt::TfsTryStmt(TfsScript* AProgram, const String& UnitName, const String& SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos), FExceptStmt(new TfsStatement(AProgram, UnitName, SourcePos)) {}

TfsTryStmt::~TfsTryStmt() { delete FExceptStmt; }

void TfsTryStmt::Execute() {
  if (!Notify()) return;
  TfsScript* p = FProgram;
  if (FIsExcept) {
    try {
      ExecuteBody();
    } catch (const Exception& e) {
      // The error is offered to the except block in two script variables. SetVariables creates
      // them as Variants if no script in the chain has them yet. C++ exceptions that do not
      // descend from Exception are not caught here.
      p->SetVariables(u"ExceptionClassName", Variant(e.ClassName()));
      p->SetVariables(u"ExceptionMessage", Variant(e.Message()));
      FExceptStmt->Execute();
    }
    return;
  }
  // try/finally: the finally block runs in full whatever flags the body left, and the
  // body's exit, break or continue take effect after it.
  auto runFinally = [&] {
    const bool exitCalled = p->FExitCalled, breakCalled = p->FBreakCalled, continueCalled = p->FContinueCalled;
    // With a flag still raised, the finally block would stop after its first statement. For a body
    // that ended by exit, the flag is lowered, the block runs, and the flag is raised again. A
    // flag the block raises itself is kept as well. The termination flag is not touched.
    p->FExitCalled = p->FBreakCalled = p->FContinueCalled = false;
    FExceptStmt->Execute();
    p->FExitCalled = exitCalled || p->FExitCalled;
    p->FBreakCalled = breakCalled || p->FBreakCalled;
    p->FContinueCalled = continueCalled || p->FContinueCalled;
  };
  try {
    ExecuteBody();
  } catch (...) {
    // The block runs before the error travels on. If the block raises an error of its own, that
    // one takes the place of the first.
    runFinally();
    throw;
  }
  runFinally();
}

void TfsBreakStmt::Execute() { FProgram->FBreakCalled = true; }
void TfsContinueStmt::Execute() { FProgram->FContinueCalled = true; }
void TfsExitStmt::Execute() {
  // The count is tested first so that, without a handler anywhere, the parent chain is not
  // climbed.
  if (TfsScript::RunLineHandlerCount() != 0) FProgram->RunLine(FUnitName, FSourcePos);
  FProgram->FExitCalled = true;
}

TfsWithStmt::~TfsWithStmt() { delete FDesignator; }

void TfsWithStmt::Execute() {
  ExecuteBody();
  FVariable->SetValue(FDesignator->Value());
}

// ---------------------------------------------------------------------------------------
// Designators.

TfsDesignator::TfsDesignator(TfsScript* AProgram)
    : TfsCustomVariable(String(), fvtVariant, String()), FProgram(AProgram) {
  TfsScript* s = AProgram;
  while (s && !s->MainProg()) s = s->Parent();
  // While a script is still being built no main program may be marked yet; the designator's own
  // script then stands in.
  FMainProg = s ? s : AProgram;
  if (FMainProg && AProgram) AProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TfsDesignator::~TfsDesignator() { delete FLateBindingXmlSource; }

void TfsDesignator::SetLateBindingXmlSource(TfsXMLItem* Value) {
  if (Value == FLateBindingXmlSource) return;
  delete FLateBindingXmlSource;
  FLateBindingXmlSource = Value;
}

// Derives the designator's type and access from its last step, so the steps must be complete by
// then. A constructor has no useful type of its own: for TName.Create the type is taken from the
// step before it, the class TName.
void TfsDesignator::Finalize() {
  if (Count() == 0) return;
  TfsDesignatorItem* last = Items(Count() - 1);
  TfsCustomVariable* r = last->Ref;
  if (!r) return;
  if (r->Typ() == fvtConstructor) {
    FTyp = fvtClass;
    FTypeName = Count() > 1 && Items(Count() - 2)->Ref ? Items(Count() - 2)->Ref->TypeName() : String();
  } else {
    FTyp = r->Typ();
    FTypeName = r->TypeName();
  }
  FIsReadOnly = r->IsReadOnly();
  // Classifies the short paths that have a quicker designator: a lone variable, a character of a
  // string variable, and an element of an array variable whose helper is the second step. FRef1
  // and FRef2 are set to what that designator needs; other paths stay dkOther.
  FKind = dkOther;
  TfsCustomVariable* first = Items(0)->Ref;
  if (Count() == 1 && dynamic_cast<TfsVariable*>(first)) {
    FKind = dkVariable;
    FRefItem = first;
  } else if (Count() == 2 && dynamic_cast<TfsStringVariable*>(first) && Items(1)->Count() > 0 &&
             dynamic_cast<TfsStringHelper*>(Items(1)->Ref)) {
    FKind = dkStringArray;
    FRefItem = first;
    FRef1 = Items(1)->Items(0);
  } else if (Count() == 2 && dynamic_cast<TfsVariable*>(first) && first->Typ() == fvtArray &&
             Items(1)->Ref == first->RefItem() && first->RefItem()) {
    FKind = dkArray;
    FRefItem = first;
    FRef1 = first->RefItem();
    FRef2 = Items(1);
  }
}

TfsCustomVariable* TfsDesignator::PlainItem() const {
  if (dynamic_cast<const TfsVariableDesignator*>(this)) return FRefItem;
  if (Count() != 1 || FLateBindingXmlSource) return nullptr;
  TfsDesignatorItem* item = Items(0);
  if (!item->Ref || item->Count() != 0 || typeid(*item->Ref) != typeid(TfsParamItem)) return nullptr;
  return item->Ref;
}

// Takes over another designator's steps and everything derived from them. The call information
// remembered for the old steps is dropped, because it points at items this designator no longer
// has.
void TfsDesignator::Borrow(TfsDesignator* ADesignator) {
  SwapItems(ADesignator);
  FCallChecked = false;
  FCallProc = nullptr;
  FProp = nullptr;
  FCallArg = FCallParam = nullptr;
  FCallArgs = 0;
  FKind = ADesignator->FKind;
  FRef1 = ADesignator->FRef1;
  FRef2 = ADesignator->FRef2;
  FTyp = ADesignator->FTyp;
  FTypeName = ADesignator->FTypeName;
  FIsReadOnly = ADesignator->FIsReadOnly;
  FRefItem = ADesignator->FRefItem;
}

// Parses a path whose names were unknown at compile time, at its first use. The source is detached
// before parsing, so the work is done once and the XML item is freed when the method ends.
void TfsDesignator::ResolveLateBinding() {
  std::unique_ptr<TfsXMLItem> src(FLateBindingXmlSource);
  FLateBindingXmlSource = nullptr;
  TfsILParser parser(FProgram);
  std::unique_ptr<TfsDesignator> d(parser.DoDesignator(src.get(), FProgram, TfsILParser::emNone));
  FreeItems();
  Borrow(d.get());
}

namespace {

// Saves the values of the variables and parameters of a running procedure's local script and
// puts them back when the recursive call returns; up to eight on the stack, more on the heap.
// The call starts with the same values (a copy); a value that shares nothing is saved as its
// bytes, and going back the bytes are taken as they are.
class TLocalsSnapshot {
 public:
  [[gnu::always_inline]] explicit TLocalsSnapshot(TfsProcVariable* Proc) {
    const std::vector<Variant*>& locals = Proc->Locals();
    const size_t n = locals.size();
    FSlots = n <= Small ? FSmall : new TSlot[n];
    FEnd = FSlots + n;
    Variant* const* var = locals.data();
    TSlot* s = FSlots;
    try {
      for (; s != FEnd; ++s, ++var) {
        Variant* v = *var;
        s->Var = v;
        // A value that holds nothing shared is copied as raw bytes and needs no destructor
        // afterwards; a string, array or similar value needs a true copy, or the call would change
        // the saved one too.
        if (!VariantAccess::Holds(*v))
          std::memcpy(s->Saved.Bytes, static_cast<const void*>(v), sizeof(Variant));
        else
          new (s->Saved.Bytes) Variant(fs_values::Copy(*v));
      }
    } catch (...) {
      // The variables still have their values: the copies made so far are let go.
      for (TSlot* t = FSlots; t != s; ++t) std::launder(reinterpret_cast<Variant*>(t->Saved.Bytes))->~Variant();
      if (FSlots != FSmall) delete[] FSlots;
      throw;
    }
  }
  TLocalsSnapshot(const TLocalsSnapshot&) = delete;
  TLocalsSnapshot& operator=(const TLocalsSnapshot&) = delete;
  // Each variable gets its saved value back; the value it had is let go.
  [[gnu::always_inline]] ~TLocalsSnapshot() {
    // Taking the bits back hands ownership of each saved copy to its variable, so the slots must
    // not be destroyed afterwards. The pointers in the slots have to stay valid for the whole
    // call.
    for (TSlot* s = FSlots; s != FEnd; ++s) VariantAccess::TakeBits(*s->Var, s->Saved.Bytes);
    if (FSlots != FSmall) delete[] FSlots;
  }

 private:
  struct TSlot {
    Variant* Var;
    VariantBytes Saved;
  };
  static constexpr size_t Small = 8;
  TSlot* FSlots;
  TSlot* FEnd;
  TSlot FSmall[Small];
};

}  // namespace

Variant TfsDesignator::GetValue() {
  if (FLateBindingXmlSource) ResolveLateBinding();
  if (!FCallChecked) CheckCall();
  if (FProp) return PropertyValue();
  if (FCallProc) {
    // A recursive call uses the same variables as the running one. In a factorial, the call for 2
    // overwrites the parameter that held 3; the snapshot puts the 3 back, so the caller can still
    // multiply by it.
    if (!FCallProc->Executing()) return CallProc();
    // Kept out of this function, whose other paths need no room for the saved values.
    return [this]() __attribute__((noinline)) {
      TLocalsSnapshot snapshot(FCallProc);
      return CallProc();
    }();
  }
  return CalcPath(false, NullVariant);
}

// Recognises two frequent paths once and remembers them: a variable followed by a property without
// indices, and a procedure call with value parameters only. Paths that fit neither leave both
// pointers null and go through CalcPath. Borrow resets the check when the steps change.
void TfsDesignator::CheckCall() {
  FCallChecked = true;
  FCallProc = nullptr;
  FProp = nullptr;
  if (Count() == 2) {
    TfsDesignatorItem* first = Items(0);
    TfsDesignatorItem* second = Items(1);
    if (!first->Ref || !second->Ref || first->Count() != 0 || second->Count() != 0) return;
    const std::type_info& t = typeid(*first->Ref);
    if ((t == typeid(TfsVariable) || t == typeid(TfsStringVariable) || t == typeid(TfsParamItem)) &&
        typeid(*second->Ref) == typeid(TfsPropertyHelper) && second->Ref->Count() == 0)
      FProp = static_cast<TfsPropertyHelper*>(second->Ref);
    return;
  }
  if (Count() != 1) return;
  TfsDesignatorItem* item = Items(0);
  auto* R = dynamic_cast<TfsProcVariable*>(item->Ref);
  if (!R || R->IsMacro()) return;
  const Integer n = std::min(item->Count(), R->Count());
  for (Integer j = 0; j < n; ++j)
    if (R->Params(j)->IsVarParam() || typeid(*R->Params(j)) != typeid(TfsParamItem)) return;
  item->RefKind = 2;
  FCallProc = R;
  FCallArgs = n;
  FCallArg = n == 1 ? item->Items(0) : nullptr;
  FCallParam = n == 1 ? R->Params(0) : nullptr;
}

namespace {

// Room for the values of a call's n arguments: on the stack for up to eight, else on the heap.
class TArgValues {
 public:
  explicit TArgValues(Integer N) {
    if (N > 8) {
      FBig.resize(static_cast<size_t>(N));
      FData = FBig.data();
    }
  }
  Variant& operator[](Integer J) { return FData[J]; }

 private:
  Variant FSmall[8];
  std::vector<Variant> FBig;
  Variant* FData = FSmall;
};

}  // namespace

// What CalcPath does for such a path (a recursive call is made with the running call's
// locals saved, as there).
Variant TfsDesignator::CallProc() {
  TfsProcVariable* R = FCallProc;
  const Integer n = FCallArgs;
  if (n == 1) {
    FCallParam->TfsCustomVariable::DoSetValue(FCallArg->Value());
  } else if (n > 0) {
    TfsDesignatorItem* item = Items(0);
    TArgValues args(n);
    // The arguments are evaluated completely before the first parameter is stored, because an
    // argument may call the same procedure. In f(1, f(2, 3)) the inner call sets the parameters to
    // 2 and 3; storing the 1 early would lose it.
    for (Integer j = 0; j < n; ++j) {
      Variant v = item->Items(j)->Value();
      args[j].Swap(v);
    }
    for (Integer j = 0; j < n; ++j) R->Params(j)->TfsCustomVariable::DoSetValue(args[j]);
  }
  R->SetNeedResult(FNeedResult);
  return R->TfsProcVariable::GetValue();
}

// For a procedure that is not running at the moment, so its variables hold nothing a caller still
// needs.
void TfsProcVariable::CallFreshTo(const Variant* const* Args, Integer N, bool NeedResult, Variant* Dst) {
  SetArguments(Args, N);
  SetNeedResult(NeedResult);
  InvokeTo(Dst);
}

void TfsProcVariable::CallAgainTo(const Variant* const* Args, Integer N, bool NeedResult, Variant* Dst) {
  // The snapshot has to exist before the arguments are stored. It restores the locals after the
  // result has been written, so Dst must lie outside the procedure's own variables or the result
  // would be overwritten.
  TLocalsSnapshot snapshot(this);
  SetArguments(Args, N);
  SetNeedResult(NeedResult);
  InvokeTo(Dst);
}

// A call the running body makes to its own procedure. If the code can supply a copy for one level
// deeper, that copy runs; otherwise, or when the procedure is not marked as executing, the call
// takes the slower way that saves the locals.
void TfsProcVariable::CallSelfTo(TfsCode* Code, const TfsCodeOp* Op) {
  TfsCode* next;
  if (__builtin_expect(!FExecuting, 0) || !(next = Code->Deeper(this))) {
    CallSelfKept(Code, Op);
    return;
  }
  RunDeeper(Code, next, Op);
}

void TfsProcVariable::CallSelfKept(TfsCode* Code, const TfsCodeOp* Op) {
  const Variant* const* args = Code->ArgsOf(Op);
  // Code runs (it makes this call), so it is what the body runs: running it again runs the
  // same statements as a call from elsewhere would.
  if (!FExecuting) {
    // In a self-call operation Kind holds the number of arguments, Flag tells whether the result
    // is wanted, and A is where it goes.
    CallFreshTo(args, Op->Kind, Op->Flag, Op->A);
    return;
  }
  if (Code->IsDeeper()) {
    CallSelfInFrame(Code, Op);
    return;
  }
  TLocalsSnapshot snapshot(this);
  SetArguments(args, Op->Kind);
  SetNeedResult(Op->Flag);
  // The order matters from here on: arguments first, then the call is entered, Result gets its
  // starting value, the body runs, and the result is taken before the snapshot restores the
  // variables, Result among them.
  TSelfCall call(this);
  StartResult();
  StartRun();
  Code->RunAgain(Op->Live);
  TakeResult(Op->A);
}

// A call from a copy of the body that cannot go one depth further (a running-line handler
// came while the copy ran): the call runs the body's own code on the procedure's own
// variables, which a handler sees, as a call from elsewhere while the procedure runs. They
// take the calling copy's values first (the call starts from its caller's locals), and get
// back their own when it returns, however it returns.
void TfsProcVariable::CallSelfInFrame(TfsCode* Code, const TfsCodeOp* Op) {
  TLocalsSnapshot snapshot(this);
  const std::vector<Variant*>& own = Code->OriginFrameValues();
  const std::vector<Variant*>& copy = Code->FrameValues();
  // Both lists name the same variables in the same order, so position k of the copy belongs to
  // position k of the procedure's own frame.
  for (size_t k = 0; k < own.size(); ++k) fs_values::Assign(*own[k], *copy[k]);
  SetArguments(Code->ArgsOf(Op), Op->Kind);
  SetNeedResult(Op->Flag);
  InvokeTo(Op->A);
}

void TfsDesignator::DoSetValue(const Variant& Value) {
  if (FLateBindingXmlSource) ResolveLateBinding();
  if (!FCallChecked) CheckCall();
  if (FProp)
    SetPropertyValue(Value);
  else
    CalcPath(true, Value);
}

// What CalcPath does for a variable followed by a property: the variable's value becomes the
// property's parent value, then the property is read or written.
// The variable's value is read in place when no value handler reads it.
static void SetPropertyParent(TfsPropertyHelper* Prop, TfsCustomVariable* Object, TfsScript* Program) {
  Object->SetNeedResult(true);
  // A value handler may answer with something other than the stored value, so it has to be asked;
  // without one the copy that Value would make is spared.
  if (Object->OnGetVarValue()) {
    const Variant parent = Object->Value();
    Prop->SetParentValue(parent);
  } else {
    Prop->SetParentValue(*Object->PValue());
  }
  Prop->SetParentRef(Object);
  Prop->SetProg(Program);
}

Variant TfsDesignator::PropertyValue() {
  SetPropertyParent(FProp, Items(0)->Ref, FProgram);
  FProp->SetNeedResult(FNeedResult);
  return FProp->TfsPropertyHelper::GetValue();
}

void TfsDesignator::SetPropertyValue(const Variant& Value) {
  SetPropertyParent(FProp, Items(0)->Ref, FProgram);
  FProp->TfsPropertyHelper::DoSetValue(Value);
}


// Follows a path step by step, as in a.b[1].c: the value of one step becomes the parent value of
// the next. When writing, the steps before the last are read and the last one is assigned. The
// early return and the loop's end both copy var parameters back to the caller's arguments.
Variant TfsDesignator::CalcPath(bool ForWrite, const Variant& WriteValue) {
  Variant cur = Variant::Null();
  TfsCustomVariable* prev = nullptr;
  const Integer steps = Count();
  for (Integer i = 0; i < steps; ++i) {
    TfsDesignatorItem* item = Items(i);
    TfsCustomVariable* R = item->Ref;
    if (!R) throw Exception(SIdUndeclared);
    if (item->RefKind < 0) {
      // The kind of step is found once and kept with the item: 1 is a nested designator, 2 a
      // procedure, 4 a method, 3 another helper and 0 the rest. Methods are tested before helpers
      // because they are helpers too.
      if (dynamic_cast<TfsDesignator*>(R))
        item->RefKind = 1;
      else if (dynamic_cast<TfsProcVariable*>(R))
        item->RefKind = 2;
      else if (dynamic_cast<TfsMethodHelper*>(R))
        item->RefKind = 4;
      else if (dynamic_cast<TfsCustomHelper*>(R))
        item->RefKind = 3;
      else
        item->RefKind = 0;
    }
    if (item->RefKind == 1) {
      cur = R->Value();
      prev = R;
      continue;
    }
    std::unique_ptr<TLocalsSnapshot> snapshot;
    // Taken before the arguments are evaluated and held until this step is finished, so the
    // running call finds its locals as they were.
    if (item->RefKind == 2 && static_cast<TfsProcVariable*>(R)->Executing())
      snapshot = std::make_unique<TLocalsSnapshot>(static_cast<TfsProcVariable*>(R));
    const Integer n = std::min(item->Count(), R->Count());
    if (n == 1 && !R->IsMacro()) {
      R->Params(0)->SetValue(item->Items(0)->Value());
    } else if (n > 0) {
      TArgValues args(n);
      if (R->IsMacro()) {
        for (Integer j = 0; j < n; ++j) {
          auto* e = dynamic_cast<TfsExpression*>(item->Items(j));
          // A macro receives the source text of its arguments instead of their values: for a + 1
          // it gets the text, and the expression is not evaluated.
          args[j] = Variant(e ? e->Source() : String());
        }
      } else {
        for (Integer j = 0; j < n; ++j) args[j] = item->Items(j)->Value();
      }
      for (Integer j = 0; j < n; ++j) R->Params(j)->SetValue(args[j]);
    }
    if (item->RefKind >= 3) {
      auto* h = static_cast<TfsCustomHelper*>(R);
      // A helper serves many paths, so its parent and script are set just before use. Both the
      // variable and its value are passed: reading can do with the value, but storing an array
      // element or a character needs the variable.
      h->SetParentRef(prev);
      h->SetParentValue(cur);
      h->SetProg(FProgram);
      if (item->RefKind == 4) {
        auto* m = static_cast<TfsMethodHelper*>(h);
        // For a constructor called on a class name, the class in front tells what to create, which
        // may be a descendant of the class that registered the constructor. In other cases null is
        // set, which also clears what an earlier call left.
        auto* cls = m->Typ() == fvtConstructor ? dynamic_cast<TfsClassVariable*>(prev) : nullptr;
        m->SetCreateClass(cls ? cls->ClassRef() : nullptr);
      }
    }
    prev = R;
    const bool last = i == steps - 1;
    if (last && !ForWrite) {
      // The last step's value is the result itself.
      R->SetNeedResult(FNeedResult);
      Variant result = R->Value();
      for (Integer j = 0; j < n; ++j)
        if (R->Params(j)->IsVarParam()) item->Items(j)->SetValue(R->Params(j)->Value());
      return result;
    }
    if (ForWrite && last) {
      R->SetValue(WriteValue);
    } else {
      R->SetNeedResult(last ? FNeedResult : true);
      cur = R->Value();
    }
    for (Integer j = 0; j < n; ++j)
      if (R->Params(j)->IsVarParam()) item->Items(j)->SetValue(R->Params(j)->Value());
  }
  return cur;
}

Variant TfsVariableDesignator::GetValue() { return FRefItem->GetValue(); }
void TfsVariableDesignator::DoSetValue(const Variant& Value) { FRefItem->SetValue(Value); }

Integer TfsStringDesignator::Index(const String& s) {
  const Integer i = FRef1->Value().AsInteger();
  CheckStringIndex(s, i);
  return i;
}

Variant TfsStringDesignator::GetValue() {
  const String s = VarToStr(*FRefItem->PValue());
  return Variant(String(1, s[static_cast<size_t>(Index(s) - 1)]));
}

void TfsStringDesignator::DoSetValue(const Variant& Value) {
  String s = VarToStr(*FRefItem->PValue());
  const Integer i = Index(s);
  const String v = VarToStr(Value);
  s[static_cast<size_t>(i - 1)] = v.empty() ? u'\0' : v[0];
  *FRefItem->PValue() = Variant(std::move(s));
}

void TfsArrayDesignator::Prepare() {
  auto* h = static_cast<TfsCustomHelper*>(FRef1);
  h->SetParentRef(FRefItem);
  h->SetParentValue(NullVariant);
  const Integer n = std::min(FRef2->Count(), h->Count());
  for (Integer j = 0; j < n; ++j) h->Params(j)->SetValue(FRef2->Items(j)->Value());
}

// Evaluates the indices into Values and returns their number, or -1 before evaluating anything
// when the short way does not apply. A helper made for an unknown shape has three parameters, so
// a[i] on it gives 1 against 3 and takes the way through Prepare.
Integer TfsArrayDesignator::ReadIndices(Variant* Values) {
  const Integer n = FRef2->Count();
  if (n < 1 || n > 3 || n != FRef1->Count()) return -1;
  for (Integer j = 0; j < n; ++j) {
    Variant v = FRef2->Items(j)->Value();
    Values[j].Swap(v);
  }
  return n;
}

namespace {
// An index as the helper converts it.
inline Integer IndexOf(const Variant& v) {
  return v.BaseType() == varInteger ? static_cast<Integer>(v.RawInt()) : v.AsInteger();
}
}  // namespace

// Asked after the indices were evaluated, since an index expression may itself replace the array.
// Null means the variable holds no array of that many dimensions, and the helper then decides what
// happens.
Variant* TfsArrayDesignator::ArrayOfDims(Integer Count) {
  Variant* a = FRefItem->PValue();
  return a->IsArray() && a->ArrayDimCount() == Count ? a : nullptr;
}

// Passes on indices that are already evaluated, so that expressions with side effects do not run
// twice.
void TfsArrayDesignator::PrepareFrom(const Variant* Values, Integer Count) {
  auto* h = static_cast<TfsCustomHelper*>(FRef1);
  h->SetParentRef(FRefItem);
  h->SetParentValue(NullVariant);
  for (Integer j = 0; j < Count; ++j) h->Params(j)->SetValue(Values[j]);
}

// The element read and written here directly when the indices fit the array, as the helper
// would (the same conversions and errors); else through the helper.
Variant TfsArrayDesignator::GetValue() {
  Variant idx[3];
  const Integer n = ReadIndices(idx);
  if (n < 0) {
    Prepare();
    return FRef1->GetValue();
  }
  return ReadAt(idx, n);
}

Variant TfsArrayDesignator::ReadAt(const Variant* idx, Integer n) {
  if (const Variant* a = ArrayOfDims(n)) {
    switch (n) {
      case 1: return a->GetElement({IndexOf(idx[0])});
      case 2: return a->GetElement({IndexOf(idx[0]), IndexOf(idx[1])});
      default: return a->GetElement({IndexOf(idx[0]), IndexOf(idx[1]), IndexOf(idx[2])});
    }
  }
  PrepareFrom(idx, n);
  return FRef1->GetValue();
}

void TfsArrayDesignator::DoSetValue(const Variant& Value) {
  Variant idx[3];
  const Integer n = ReadIndices(idx);
  if (n < 0) {
    Prepare();
    FRef1->SetValue(Value);
    return;
  }
  WriteAt(idx, n, Value);
}

void TfsArrayDesignator::WriteAt(const Variant* idx, Integer n, const Variant& Value) {
  if (Variant* a = ArrayOfDims(n)) {
    switch (n) {
      case 1: a->PutElement({IndexOf(idx[0])}, Value); break;
      case 2: a->PutElement({IndexOf(idx[0]), IndexOf(idx[1])}, Value); break;
      default: a->PutElement({IndexOf(idx[0]), IndexOf(idx[1]), IndexOf(idx[2])}, Value); break;
    }
    return;
  }
  PrepareFrom(idx, n);
  FRef1->SetValue(Value);
}

bool TfsSetExpression::Check(const Variant& Value) {
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    TfsCustomExpression* e = Items(i);
    if (!e) continue;
    // A null item between two others marks a range. The items 1, null, 5, 9 stand for 1..5 and 9:
    // the value 3 matches the range at the first item, and after a miss the index moves past the
    // 5, so 9 is compared next.
    if (i + 1 < n && !Items(i + 1)) {
      if (Value >= e->Value() && i + 2 < n && Items(i + 2) && Value <= Items(i + 2)->Value()) return true;
      i += 2;
      continue;
    }
    if (Value == e->Value()) return true;
  }
  return false;
}

Variant TfsSetExpression::GetValue() {
  const Integer n = Count();
  if (n == 0) return VarArrayCreate({0, -1}, varVariant);
  Variant a = VarArrayCreate({0, n - 1}, varVariant);
  // Range marks stay visible in the array as Null elements, so 1..5 becomes three elements: 1,
  // Null and 5.
  for (Integer i = 0; i < n; ++i) a.ElementRef({i}) = Items(i) ? Items(i)->Value() : NullVariant;
  return a;
}

// ---------------------------------------------------------------------------------------
// The script.

TfsScript::TfsScript(TComponent* AOwner)
    : TComponent(AOwner), FLines(new TStringList), FStatement(nullptr), FIncludePath(new TStringList) {
  ReadPlainMode();
  FStatement = new TfsStatement(this, String(), String());
  FIncludePath->Add(String());
}

TfsScript::~TfsScript() {
  // Clearing the handler first takes this script out of the shared handler count. Clear keeps the
  // registered classes and modules, ClearRTTI then removes those, and the loop frees what remains.
  SetOnRunLine(nullptr);
  Clear();
  ClearRTTI();
  for (size_t i = FItems.size(); i > 0; --i) FreeEntry(i - 1);
  delete FStatement;
  delete FIncludePath;
  delete FLines;
}

size_t TfsScript::LowerBound(const String& Upper) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), Upper,
                             [](const TEntry& e, const String& key) { return e.Upper < key; });
  return static_cast<size_t>(it - FItems.begin());
}

// Inserts at the first position for the name, so the table stays sorted and an item comes before
// older ones of the same name. FindLocal returns the first, so the newest wins. The current owner
// mark is noted on variables, which lets RemoveItems and Clear tell groups apart.
void TfsScript::Add(const String& Name, TObject* Item) {
  String upper = AnsiUpperCase(Name);
  const size_t pos = LowerBound(upper);
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(pos), TEntry{std::move(upper), Item});
  if (auto* v = dynamic_cast<TfsCustomVariable*>(Item)) v->SetAddedBy(FAddedBy);
}

// Gives null for entries that are not variables, such as event adapters and modules, so callers
// must expect gaps. The index has to be within the table.
TfsCustomVariable* TfsScript::Items(Integer Index) const {
  return dynamic_cast<TfsCustomVariable*>(FItems[static_cast<size_t>(Index)].Obj);
}

void TfsScript::Remove(TObject* Item) {
  for (size_t i = FItems.size(); i > 0; --i)
    if (FItems[i - 1].Obj == Item) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return;
    }
}

void TfsScript::FreeEntry(size_t Index) {
  TObject* o = FItems[Index].Obj;
  // The entry leaves the table before the object is deleted, so a lookup made from the destructor
  // cannot find it.
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
  delete o;
}

TfsCustomVariable* TfsScript::FindLocal(const String& Name) const {
  const String upper = AnsiUpperCase(Name);
  const size_t pos = LowerBound(upper);
  if (pos < FItems.size() && FItems[pos].Upper == upper) return dynamic_cast<TfsCustomVariable*>(FItems[pos].Obj);
  return nullptr;
}

TfsCustomVariable* TfsScript::Find(const String& Name) const {
  for (const TfsScript* s = this; s; s = s->FParent)
    if (TfsCustomVariable* v = s->FindLocal(Name)) return v;
  return nullptr;
}

TfsClassVariable* TfsScript::FindClass(const String& Name) const {
  return dynamic_cast<TfsClassVariable*>(Find(Name));
}

Variant TfsScript::Variables(const String& Name) const {
  TfsCustomVariable* v = Find(Name);
  return v ? v->Value() : NullVariant;
}

void TfsScript::SetVariables(const String& Name, const Variant& Value) {
  if (TfsCustomVariable* v = Find(Name))
    v->SetValue(Value);
  else
    AddVariable(Name, u"Variant", Value);
}

void TfsScript::ClearStatements() {
  FStatement->FreeItems();
  FUnitLines.clear();
}

void TfsScript::Clear() {
  for (size_t i = FItems.size(); i > 0; --i) {
    TObject* o = FItems[i - 1].Obj;
    // Modules and whatever AddRTTI registered stay, so the script can be compiled again without
    // registering the classes anew. Going backwards keeps the remaining positions valid while
    // entries are erased.
    if (dynamic_cast<TfsRTTIModule*>(o)) continue;
    if (auto* v = dynamic_cast<TfsCustomVariable*>(o))
      if (v->AddedBy() == fsRTTIMarker) continue;
    FreeEntry(i - 1);
  }
  ClearStatements();
  FErrorPos.clear();
  FErrorMsg.clear();
  FErrorUnit.clear();
}

void TfsScript::ClearItems(const void* Owner) {
  RemoveItems(Owner);
  ClearStatements();
}

void TfsScript::RemoveItems(const void* Owner) {
  // Event adapters go with their procedures, so a host that raises the event later reaches
  // a cleared link instead of a freed procedure.
  for (size_t i = FItems.size(); i > 0; --i) {
    auto* e = dynamic_cast<TfsCustomEvent*>(FItems[i - 1].Obj);
    // This pass must come before the one that frees variables: it reads the owner mark of the
    // handler procedure, which has to be alive for that.
    if (e && e->Handler() && e->Handler()->AddedBy() == Owner) FreeEntry(i - 1);
  }
  for (size_t i = FItems.size(); i > 0; --i) {
    auto* v = dynamic_cast<TfsCustomVariable*>(FItems[i - 1].Obj);
    if (v && v->AddedBy() == Owner) FreeEntry(i - 1);
  }
}

void TfsScript::ClearRTTI() {
  if (!FRTTIAdded) return;
  for (size_t i = FItems.size(); i > 0; --i) {
    TObject* o = FItems[i - 1].Obj;
    auto* v = dynamic_cast<TfsCustomVariable*>(o);
    if (dynamic_cast<TfsRTTIModule*>(o) || (v && v->AddedBy() == fsRTTIMarker)) FreeEntry(i - 1);
  }
  FRTTIAdded = false;
}

bool TfsScript::Compile() {
  FErrorMsg.clear();
  TfsILParser parser(this);
  parser.SelectLanguage(FSyntaxType);
  if (parser.MakeILScript(FLines->Text())) parser.ParseILScript();
  // The parser reports problems through the script's error text, so an empty text after parsing
  // means success. Compile does not empty the script first; names from an earlier compile stay
  // unless Clear was called.
  if (FErrorMsg.empty()) {
    FErrorPos.clear();
    return true;
  }
  return false;
}

void TfsScript::Execute() {
  struct TReset {
    TfsScript* S;
    // The flags are lowered when the run ends, also by an exception, so that a later call into one
    // of the procedures does not start out stopped.
    ~TReset() {
      S->FExitCalled = S->FTerminated = S->FBreakCalled = S->FContinueCalled = false;
      S->FIsRunning = false;
    }
  } reset{this};
  if (FTerminationKept) ForgetTermination();
  FExitCalled = FTerminated = false;
  FIsRunning = true;
  FMainProg = true;
  FStatement->Execute();
}

bool TfsScript::Run() {
  const bool ok = Compile();
  if (ok) Execute();
  return ok;
}

bool TfsScript::GetILCode(TStream* Stream) {
  FErrorMsg.clear();
  TfsILParser parser(this);
  parser.SelectLanguage(FSyntaxType);
  if (parser.MakeILScript(FLines->Text())) parser.ILScript()->SaveToStream(Stream);
  if (FErrorMsg.empty()) {
    FErrorPos.clear();
    return true;
  }
  return false;
}

bool TfsScript::SetILCode(TStream* Stream) {
  FErrorMsg.clear();
  TfsILParser parser(this);
  parser.SelectLanguage(FSyntaxType);
  try {
    parser.ILScript()->LoadFromStream(Stream);
  } catch (const Exception& e) {
    FErrorMsg = e.Message();
    FErrorPos.clear();
    return false;
  }
  parser.ParseILScript();
  if (FErrorMsg.empty()) {
    FErrorPos.clear();
    return true;
  }
  return false;
}

void TfsScript::Terminate() {
  FTerminated = true;
  FExitCalled = true;
  // Makes the mark outlast the run, until ForgetTermination clears it at the next start from
  // outside. The procedures' scripts have flags of their own, so the stop is passed down to them,
  // and nested procedures are reached by the recursion.
  FTerminationKept = true;
  for (const TEntry& e : FItems)
    if (auto* p = dynamic_cast<TfsProcVariable*>(e.Obj)) p->Prog()->Terminate();
}

void TfsScript::ForgetTermination() {
  FTerminationKept = false;
  FTerminated = false;
  FExitCalled = false;
  for (const TEntry& e : FItems)
    if (auto* p = dynamic_cast<TfsProcVariable*>(e.Obj)) p->Prog()->ForgetTermination();
}

Variant TfsScript::CallFunction(const String& Name, const Variant& Params) {
  // Only a procedure of this script itself is found, not one of a parent. An unknown name leads to
  // a Null result, not to an error.
  return CallFunction2(dynamic_cast<TfsProcVariable*>(FindLocal(Name)), Params);
}

Variant TfsScript::CallFunction1(const String& Name, Variant& Params) {
  auto* p = dynamic_cast<TfsProcVariable*>(FindLocal(Name));
  if (!p) return NullVariant;
  Variant r = CallFunction2(p, Params);
  if (Params.IsArray() && Params.ArrayDimCount() == 1) {
    const Integer lo = Params.ArrayLowBound(1), hi = Params.ArrayHighBound(1);
    // After the call the parameters' final values go back into the caller's array, whether or not
    // they are var parameters.
    for (Integer i = std::max(0, lo); i <= hi && i < p->Count(); ++i) Params.PutElement({i}, p->Params(i)->Value());
  }
  return r;
}

Variant TfsScript::CallFunction2(TfsProcVariable* Func, const Variant& Params) {
  if (!Func) return NullVariant;
  if (Params.IsArray() && Params.ArrayDimCount() == 1) {
    const Integer lo = Params.ArrayLowBound(1), hi = Params.ArrayHighBound(1);
    // Array position i feeds parameter i. With bounds 0 to 4 and two parameters, positions 0 and 1
    // are used and the rest ignored; with bounds 1 to 2, parameter 0 keeps the value it had.
    for (Integer i = std::max(0, lo); i <= hi && i < Func->Count(); ++i)
      Func->Params(i)->SetValue(Params.GetElement({i}));
  }
  return Func->Value();
}

Variant TfsScript::Evaluate(const String& Expression) {
  FEvaluteRiseError = false;
  Variant result = NullVariant;
  // If a procedure is running, its script is the scope, so the expression can use the procedure's
  // locals as well as outer names.
  TfsScript* scope = FProgRunning ? FProgRunning : this;
  TfsScript child(nullptr);
  bool rttiAdded = false;
  // The registered classes are looked up through the parent chain, so the child registers its own
  // set only when no script in the chain has one.
  for (TfsScript* s = scope; s; s = s->FParent)
    if (s->FRTTIAdded) rttiAdded = true;
  if (!rttiAdded) child.AddRTTI();
  child.SetParent(scope);
  child.SetOnGetVarValue(scope->FOnGetVarValue);
  // The expression's statements must not stop in this script's line handler. The handler is
  // muted rather than cleared: Evaluate is called from inside that very handler (a debugger
  // paused at a line), and clearing it would destroy the handler while it runs.
  ++FRunLineMuted;
  struct TRestore {
    TfsScript* S;
    ~TRestore() { --S->FRunLineMuted; }
  } restore{this};
  child.SetSyntaxType(FSyntaxType);
  const String lang = LowerCase(FSyntaxType);
  String text;
  // The expression is wrapped as a function in the script's own language, whose value is then
  // read. In PascalScript a + 1 becomes "function fsEvaluateFUNC: Variant; begin Result := a + 1
  // end; begin end."
  if (lang == u"pascalscript")
    text = u"function fsEvaluateFUNC: Variant; begin Result := " + Expression + u" end; begin end.";
  else if (lang == u"c++script")
    text = u"Variant fsEvaluateFUNC() { return " + Expression + u"; } {}";
  else if (lang == u"basicscript")
    text = u"function fsEvaluateFUNC\r\nreturn " + Expression + u"\r\nend function";
  else if (lang == u"jscript")
    text = u"function fsEvaluateFUNC() { return (" + Expression + u"); }";
  child.Lines()->SetText(text);
  if (child.Compile()) {
    if (auto* f = dynamic_cast<TfsProcVariable*>(child.FindLocal(u"fsEvaluateFUNC"))) result = f->Value();
  } else {
    // A compile error is returned as the text of the message, so the caller must look at
    // FEvaluteRiseError to tell it from a string result. An error while the expression runs is
    // raised, not returned.
    result = Variant(child.ErrorMsg());
    FEvaluteRiseError = true;
  }
  return result;
}

void TfsScript::AddCodeLine(const String& UnitName, const String& APos) {
  const size_t colon = APos.find(u':');
  Integer line = 0;
  if (!TryStrToInt(APos.substr(0, colon), line)) return;
  for (auto& u : FUnitLines)
    if (u.first == UnitName) {
      u.second.insert(line);
      return;
    }
  FUnitLines.emplace_back(UnitName, std::set<Integer>{line});
}

bool TfsScript::IsExecutableLine(Integer LineN, const String& UnitName) const {
  for (const auto& u : FUnitLines)
    if (u.first == UnitName) return u.second.count(LineN) > 0;
  return false;
}

void TfsScript::ReadPlainMode() {
  // The static variable makes the environment be read once in the process, even with several
  // threads. The exchange tells whether plain mode was off before, so the handler count rises once
  // for it.
  static const bool read = [] {
    const char* v = std::getenv("FENWIC_SCRIPT_PLAIN");
    if (v && *v && std::strcmp(v, "0") != 0 && !FPlainMode.exchange(true))
      FRunLineHandlers.fetch_add(1, std::memory_order_relaxed);
    return true;
  }();
  (void)read;
}

bool TfsScript::PlainMode() {
  ReadPlainMode();
  return FPlainMode.load(std::memory_order_relaxed);
}

void TfsScript::SetPlainMode(bool On) {
  // The environment is read first; otherwise a later first read could switch the mode on again
  // after it was set here.
  ReadPlainMode();
  if (FPlainMode.exchange(On) != On) FRunLineHandlers.fetch_add(On ? 1 : -1, std::memory_order_relaxed);
}

void TfsScript::SetOnRunLine(TfsRunLineEvent Value) {
  const bool had = static_cast<bool>(FOnRunLine);
  FOnRunLine = std::move(Value);
  const bool has = static_cast<bool>(FOnRunLine);
  // The count changes only when a handler appears or disappears. Replacing one handler by another
  // leaves it alone.
  if (has != had) FRunLineHandlers.fetch_add(has ? 1 : -1, std::memory_order_relaxed);
}

void TfsScript::RunLine(const String& UnitName, const String& SourcePos) {
  for (TfsScript* s = this; s; s = s->FParent)
    if (s->FOnRunLine) {
      if (s->FRunLineMuted == 0) s->FOnRunLine(this, UnitName, SourcePos);
      return;
    }
}

void TfsScript::AddType(const String& TypeName, TfsVarType ParentType) {
  // An existing name, here or in a parent, is kept and the new type is ignored, so registering a
  // type twice is harmless.
  if (Find(TypeName)) return;
  Add(TypeName, new TfsTypeVariable(TypeName, ParentType, TypeName));
}

TfsClassVariable* TfsScript::AddClass(TClass AClass, const String& Ancestor) {
  const String name(AClass->Name);
  // Null is returned when the name is taken by anything, not just by a class, so callers that go
  // on adding members must test for it.
  if (Find(name)) return nullptr;
  auto* c = new TfsClassVariable(AClass, Ancestor);
  c->SetProg(this);
  Add(name, c);
  if (TfsClassVariable* a = FindClass(Ancestor))
    if (a != c) c->SetDefProperty(a->DefProperty());
  return c;
}

void TfsScript::AddConst(const String& Name, const String& Typ, const Variant& Value) {
  if (Find(Name)) return;
  const TfsVarType t = VarTypeOfTypeName(Typ, this);
  auto* v = (t == fvtString || t == fvtChar) ? new TfsStringVariable(Name, t, Typ) : new TfsVariable(Name, t, Typ);
  std::unique_ptr<TfsVariable> guard(v);
  // The value goes in before the read-only mark, because a variable ignores a store once it is
  // marked. The guard frees the variable if the conversion raises.
  v->SetValue(Value);
  v->SetIsReadOnly(true);
  Add(Name, guard.release());
}

namespace {
std::vector<String> SplitNames(const String& Names) {
  std::vector<String> r;
  String cur;
  // The added comma closes the last name. Separators in a row yield no empty names, so "a, b"
  // gives a and b.
  for (Char c : Names + u",") {
    if (c == u',' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return r;
}
}  // namespace

void TfsScript::AddEnum(const String& Typ, const String& Names) {
  Add(Typ, new TfsTypeVariable(Typ, fvtEnum, Typ));
  Integer i = 0;
  for (const String& n : SplitNames(Names)) {
    auto* v = new TfsVariable(n, fvtEnum, Typ);
    // The names are numbered from 0 in the order given: "a, b, c" gives 0, 1 and 2.
    v->SetValue(Variant(i++));
    v->SetIsReadOnly(true);
    Add(n, v);
  }
}

void TfsScript::AddEnumSet(const String& Typ, const String& Names) {
  auto* t = new TfsTypeVariable(Typ, fvtEnum, Typ);
  t->SetIsSet(true);
  Add(Typ, t);
  Integer bit = 0;
  for (const String& n : SplitNames(Names)) {
    auto* v = new TfsVariable(n, fvtEnum, Typ);
    // Each name gets a bit of its own, so that values can be combined: "a, b, c" gives 1, 2 and 4.
    // The 31st name has the highest bit used; from the 32nd on the value is 0, which keeps clear
    // of the sign bit.
    v->SetValue(Variant(bit < 31 ? Integer(1) << bit : Integer(0)));
    ++bit;
    v->SetIsReadOnly(true);
    Add(n, v);
  }
}

TfsMethodHelper* TfsScript::AddMethod(const String& Syntax, TfsCallMethodNewEvent CallEvent, const String& Category,
                                      const String& Description) {
  auto* m = new TfsMethodHelper(Syntax, this);
  m->OnCallNew = std::move(CallEvent);
  m->SetCategory(Category);
  m->SetDescription(Description.empty() ? m->Name() : Description);
  Add(m->Name(), m);
  return m;
}

TfsMethodHelper* TfsScript::AddMethod(const String& Syntax, TfsCallMethodEvent CallEvent, const String& Category,
                                      const String& Description) {
  auto* m = new TfsMethodHelper(Syntax, this);
  m->OnCall = std::move(CallEvent);
  m->SetCategory(Category);
  m->SetDescription(Description.empty() ? m->Name() : Description);
  Add(m->Name(), m);
  return m;
}

void TfsScript::AddObject(const String& Name, TObject* Obj) {
  AddVariable(Name, Obj ? String(Obj->ClassType()->Name) : String(u"TObject"), ObjectToVar(Obj));
}

void TfsScript::AddVariable(const String& Name, const String& Typ, const Variant& Value) {
  if (Find(Name)) return;
  const TfsVarType t = VarTypeOfTypeName(Typ, this);
  std::unique_ptr<TfsVariable> v((t == fvtString || t == fvtChar) ? new TfsStringVariable(Name, t, Typ)
                                                                  : new TfsVariable(Name, t, Typ));
  v->SetValue(Value);
  v->SetOnGetVarValue(FOnGetVarValue);
  Add(Name, v.release());
}

void TfsScript::AddComponent(TComponent* Form) {
  if (!Form) return;
  TClass cls = Form->ClassType();
  if (!FindClass(String(cls->Name))) {
    String ancestor;
    // Looks for the nearest ancestor that is a form, data module or frame, since the class itself
    // is usually not registered. If there is none, nothing is added, neither the class nor the
    // object.
    for (TClass c = cls; c && ancestor.empty(); c = c->Parent) {
      const String n(c->Name);
      if (n == u"TForm" || n == u"TDataModule" || n == u"TFrame") ancestor = n;
    }
    if (ancestor.empty()) return;
    AddClass(cls, ancestor);
  }
  TfsClassVariable* c = FindClass(String(cls->Name));
  if (!c) return;
  // The owned components become members of the class, so a script can write Form1.Button1, or
  // whatever the form and component are called.
  for (Integer i = 0; i < Form->ComponentCount(); ++i) c->AddComponentMember(Form->Components(i));
  AddObject(Form->Name(), Form);
}

void TfsScript::AddRTTI() {
  if (FRTTIAdded) return;
  std::vector<TfsRTTIModuleClass>* modules = GetRegisteredModules();
  // While the modules are created, whatever they add carries this mark, which Clear uses to keep
  // it and ClearRTTI to remove it. The reset object takes the mark off again even if a module
  // raises an error.
  FAddedBy = fsRTTIMarker;
  struct TReset {
    TfsScript* S;
    ~TReset() { S->FAddedBy = nullptr; }
  } reset{this};
  if (modules)
    for (TfsRTTIModuleClass make : *modules) Add(String(), make(this));
  FRTTIAdded = true;
}
