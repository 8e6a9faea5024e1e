// The report's script binding and expression evaluation: the objects and functions the
// report gives its script before a run, the value lookup behind every name, Calc over the
// expression cache, the functions Get, Set, IIF and the aggregates, user functions and the
// events that reach script procedures.

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_exprcache.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"

namespace {

bool ContainsLineBreak(const String& s) { return s.find(u"\r\n") != String::npos; }

// Whether s can name a script item (letters, digits, "_", and characters beyond ASCII of
// the extended character set): expression texts never can, so their look-up is skipped.
bool IsIdentifierText(const String& s) {
  if (s.empty()) return false;
  for (Char c : s)
    if (!(c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 128))
      return false;
  return true;
}

// Whether Name may be one of the system variables Clear puts in SysVariables (Date, Time,
// Page, Page#, TotalPages, TotalPages#, Line, Line#, CopyName#): most names are not, and
// they skip the list's locale-aware comparisons.
bool MayBeSysVariable(const String& Name) {
  if (Name.size() < 4 || Name.size() > 11) return false;
  switch (Name[0] | 0x20) {
    case u'd': case u't': case u'p': case u'l': case u'c': return true;
    default: return false;
  }
}

// The position of ".\"" in Name, String::npos when none.
inline size_t FindFieldDot(const String& Name) {
  const Char* p = Name.data();
  for (size_t i = 0, n = Name.size(); i + 1 < n; ++i)
    if (p[i] == u'.' && p[i + 1] == u'"') return i;
  return String::npos;
}

// "<Name>" with no other angle bracket, square bracket or quotation mark inside.
inline bool IsAngleName(const String& Expr) {
  const size_t n = Expr.size();
  if (n <= 2 || Expr[0] != u'<' || Expr[n - 1] != u'>') return false;
  for (size_t i = 1; i + 1 < n; ++i)
    switch (Expr[i]) {
      case u'<': case u'>': case u'[': case u']': case u'\'': return false;
      default: break;
    }
  return true;
}

// Text equality ignoring case, without allocating for ASCII texts.
bool SameName(const Char* A, size_t N, const String& B) {
  if (N != B.size()) return false;
  // Names are usually spelt alike.
  if (SameStr(StringView(A, N), B)) return true;
  for (size_t i = 0; i < N; ++i) {
    Char a = A[i], b = B[i];
    if (a >= 128 || b >= 128) return SameText(String(A, N), B);
    if (a >= u'A' && a <= u'Z') a = static_cast<Char>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<Char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The system variables in the order of TfrxReport::SysVariables.
enum TSysVariable { svDate, svTime, svPage, svPageNo, svTotalPages, svTotalPagesNo, svLine, svLineNo, svCopyName };

}  // namespace

bool TfrxReport::CaseSensitiveExpressions() const { return FExpressionCache->CaseSensitive(); }

void TfrxReport::SetCaseSensitiveExpressions(bool Value) { FExpressionCache->SetCaseSensitive(Value); }

void TfrxReport::SetTerminated(bool Value) {
  FTerminated = Value;
  if (Value && FScript) FScript->Terminate();
}

// ---------------------------------------------------------------------------------------
// Preparing the script

TfsScript* TfrxReport::Script() const {
  FScript->AddRTTI();
  return FScript.get();
}

bool TfrxReport::PrepareScript() {
  FScript->AddRTTI();
  FExpressionCache->Clear();
  FExpressionCache->SetScriptLanguage(FScriptLanguage);
  if (TList* notify = FEngine->NotifyList()) notify->Clear();
  FScript->ClearItems(this);
  FLocalValue = nullptr;
  FSelfValue = nullptr;

  // Everything added from here on, the compile's own items included, carries the report's
  // mark, so the next preparation replaces it and leaves user functions alone.
  FScript->SetAddedBy(this);
  FScript->SetMainProg(true);
  struct TClearMark {
    TfsScript* S;
    ~TClearMark() { S->SetAddedBy(nullptr); }
  } clearMark{FScript.get()};

  TList* all = AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(all->Items(i)));
    if (!c) continue;
    c->SetIsDesigning(false);
    c->BeforeStartReport();
    if (auto* pic = ObjectAs<TfrxPictureView>(c)) pic->FPictureChanged = true;
    if (!c->Name().empty()) FScript->AddObject(c->Name(), c);
  }
  FScript->AddObject(u"Report", this);
  FScript->AddObject(u"Engine", FEngine.get());
  if (FPreviewPages && FPreviewPages->Outline()) FScript->AddObject(u"Outline", FPreviewPages->Outline());
  FScript->AddVariable(u"Value", u"Variant", Variant::Null());
  FScript->AddVariable(u"Self", u"TfrxView", Variant::Null());

  auto macro = [this](TObject*, TClass, const String& MethodName, TfsMethodHelper* Caller) {
    return CallMacroFunction(MethodName, Caller);
  };
  FScript->AddMethod(
      u"function Get(Name: String): Variant",
      [this](TObject*, TClass, const String&, TfsMethodHelper* Caller) {
        return CallGetFunction(VarToStr(Caller->GetVParam(0)));
      },
      String(), String());
  FScript->AddMethod(
      u"procedure Set(Name: String; Value: Variant)",
      [this](TObject*, TClass, const String&, TfsMethodHelper* Caller) {
        return CallSetFunction(VarToStr(Caller->GetVParam(0)), Caller->GetVParam(1));
      },
      String(), String());
  FScript->AddMethod(u"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", macro, String(),
                     String());
  FScript->AddMethod(u"macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", macro,
                     String(), String());
  FScript->AddMethod(u"macrofunction AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", macro,
                     String(), String());
  FScript->AddMethod(u"macrofunction MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", macro,
                     String(), String());
  FScript->AddMethod(u"macrofunction MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", macro,
                     String(), String());
  FScript->AddMethod(u"macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", macro, String(),
                     String());

  if (frxFR2Events && frxFR2Events->OnPrepareScript) frxFR2Events->OnPrepareScript(this);

  FLocalValue = FScript->FindLocal(u"Value");
  FSelfValue = FScript->FindLocal(u"Self");

  FScript->SetLines(FScriptText.get());
  FScript->SetSyntaxType(FScriptLanguage);
  if (FScript->Compile()) return true;
  FErrors->Add(Format(GetResourceTable()->Get(u"clScrError"), {FScript->ErrorPos(), FScript->ErrorMsg()}));
  return false;
}

// ---------------------------------------------------------------------------------------
// Values and expressions

const String& TfrxReport::FieldOfName(const String& Name, size_t Dot) {
  const size_t n = Name.size();
  TFieldOfName& e = FFieldsOfNames[(n * 7 + Name[n - 1] + Name[n > 2 ? n - 2 : 0] * 3) % FFieldsOfNames.size()];
  if (!SameStr(e.Name, Name)) {
    e.Field = n > Dot + 2 ? Name.substr(Dot + 2, n - Dot - 3) : String();
    e.Name = Name;
  }
  return e.Field;
}

bool TfrxReport::DoGetValue(const String& Name, Variant& Value) {
  Value = Variant::Null();
  if (frxFR2Events && frxFR2Events->OnGetValue) {
    Variant v;
    frxFR2Events->OnGetValue(Name, v);
    if (!v.IsEmpty()) {
      Value = v;
      return true;
    }
  }

  // A data field: Dataset."Field" (split as GetDatasetAndField does, the alias compared in
  // place).
  if (const size_t at = FindFieldDot(Name); at != String::npos) {
    TfrxDataSet* ds = nullptr;
    for (Integer i = 0; i < FDataSets->Count() && !ds; ++i) {
      TfrxDataSet* d = FDataSets->Items(i)->DataSet();
      if (d && SameName(Name.data(), at, d->UserName())) ds = d;
    }
    if (ds) {
      // A dataset whose values come from the report again (a user dataset's handler) takes
      // its own copy of the field name: the kept ones are in use.
      String own;
      const bool kept = !FFieldsOfNamesInUse;
      if (!kept) own = Name.size() > at + 2 ? Name.substr(at + 2, Name.size() - at - 3) : String();
      const String& field = kept ? FieldOfName(Name, at) : own;
      struct TInUse {
        bool& Flag;
        bool Set;
        ~TInUse() {
          if (Set) Flag = false;
        }
      } inUse{FFieldsOfNamesInUse, kept};
      FFieldsOfNamesInUse = true;
      Value = ds->GetValue(field);
      if (FEngineOptions->ConvertNulls() && Value.IsNull()) {
        switch (ds->GetFieldType(field)) {
          case fftNumeric: Value = Variant(0); break;
          case fftString: Value = Variant(String()); break;
          case fftBoolean: Value = Variant(false); break;
        }
      }
      return true;
    }
  }

  const Integer sys = MayBeSysVariable(Name) ? FSysVariables->IndexOf(Name) : -1;
  if (sys != -1) {
    switch (sys) {
      case svDate: Value = Variant::FromDate(FEngine->StartDate()); break;
      case svTime: Value = Variant::FromDate(FEngine->StartTime()); break;
      case svPage: Value = Variant(FPreviewPages->GetLogicalPageNo()); break;
      case svPageNo: Value = Variant(FPreviewPages->CurPage() + 1); break;
      case svTotalPages: Value = Variant(FPreviewPages->GetLogicalTotalPages()); break;
      case svTotalPagesNo: Value = Variant(FEngine->TotalPages()); break;
      case svLine: Value = Variant(FEngine->CurLine()); break;
      case svLineNo: Value = Variant(FEngine->CurLineThrough()); break;
      case svCopyName:
        Value = frxGlobalVariables ? frxGlobalVariables->Variables(u"CopyName0") : Variant::Null();
        break;
      default: break;
    }
    return true;
  }

  if (OnGetValue || OnNewGetValue) {
    Variant v;
    if (OnGetValue) OnGetValue(Name, v);
    if (OnNewGetValue) OnNewGetValue(this, Name, v);
    if (!v.IsEmpty()) {
      Value = v;
      return true;
    }
  }

  const Integer var = FVariables->IndexOf(Name);
  if (var != -1) {
    const Variant& v = FVariables->Items(var)->Value();
    // A variable holds an expression, unless its text spans lines.
    if (v.IsString() && !ContainsLineBreak(v.AsString()))
      Value = Calc(v.AsString());
    else
      Value = v;
    return true;
  }

  if (frxGlobalVariables) {
    const Integer g = frxGlobalVariables->IndexOf(Name);
    if (g != -1) {
      Value = frxGlobalVariables->Items(g)->Value();
      return true;
    }
  }

  if (frxFR2Events && frxFR2Events->OnGetScriptValue) return false;

  FScript->AddRTTI();
  if (TfsCustomVariable* v = IsIdentifierText(Name) ? FScript->FindLocal(Name) : nullptr) {
    if (!ObjectAs<TfsProcVariable>(v) && !ObjectAs<TfsMethodHelper>(v)) {
      Value = v->Value();
      return true;
    }
  }
  return false;
}

void TfrxReport::BeginSharedFieldValues() {
  FSharingFieldValues = true;
  FSharedValueHeld = false;
}

void TfrxReport::EndSharedFieldValues() {
  FSharingFieldValues = false;
  FSharedValueHeld = false;
  FSharedValue = Variant();
}

bool TfrxReport::IsPlainFieldValue(const String& Expr) const {
  size_t dot;
  bool angle;
  return PlainFieldDataSet(Expr, dot, angle) != nullptr;
}

TfrxDBDataset* TfrxReport::PlainFieldDataSet(const String& Expr, size_t& Dot, bool& Angle) const {
  Angle = false;
  if (frxFR2Events && frxFR2Events->OnGetValue) return nullptr;
  // The dataset DoGetValue reads Name from (Found), the result when of the report's own class.
  auto fieldOf = [this, &Dot](const Char* Name, size_t N, bool& Found) -> TfrxDBDataset* {
    Found = false;
    Dot = String::npos;
    for (size_t i = 0; i + 1 < N; ++i)
      if (Name[i] == u'.' && Name[i + 1] == u'"') {
        Dot = i;
        break;
      }
    if (Dot == String::npos) return nullptr;
    for (Integer i = 0; i < FDataSets->Count(); ++i) {
      TfrxDataSet* d = FDataSets->Items(i)->DataSet();
      if (d && SameName(Name, Dot, d->UserName())) {
        Found = true;
        return d->ClassType() == TfrxDBDataset::StaticClass() ? static_cast<TfrxDBDataset*>(d) : nullptr;
      }
    }
    return nullptr;
  };
  bool found;
  if (TfrxDBDataset* direct = fieldOf(Expr.data(), Expr.size(), found); found) return direct;
  // "<Name>": the whole text must be unknown to the lookup before the name inside is asked.
  if (!IsAngleName(Expr) || OnGetValue || OnNewGetValue || FVariables->IndexOf(Expr) != -1) return nullptr;
  if (frxGlobalVariables && frxGlobalVariables->IndexOf(Expr) != -1) return nullptr;
  Angle = true;
  return fieldOf(Expr.data() + 1, Expr.size() - 2, found);
}

const String& TfrxReport::AngleNameOf(const String& Expr) {
  TFieldOfName& e = FAngleNames[(Expr.size() * 7 + Expr[Expr.size() - 2] * 3) % FAngleNames.size()];
  if (!SameStr(e.Name, Expr)) {
    e.Field = Expr.substr(1, Expr.size() - 2);
    e.Name = Expr;
  }
  return e.Field;
}

TfrxDBDataset* TfrxReport::PlainFieldOf(const String& Expr, const String*& Field) {
  size_t dot;
  bool angle;
  TfrxDBDataset* ds = PlainFieldDataSet(Expr, dot, angle);
  // The kept names in use: a dataset's handler is reading a value.
  if (!ds || FFieldsOfNamesInUse || (angle && FAngleNamesInUse)) return nullptr;
  Field = &FieldOfName(angle ? AngleNameOf(Expr) : Expr, dot);
  return ds;
}

Variant TfrxReport::Calc(const String& Expr, TObject* AScript) {
  if (FSharingFieldValues) {
    // Anything but a plain field is evaluated as usual, outside the sharing, and may have
    // moved the data: the value held is given up.
    // The text held was a plain field when it was read.
    if (!AScript && FSharedValueHeld && SameStr(FSharedExpr, Expr)) return FSharedValue;
    const bool plain = !AScript && IsPlainFieldValue(Expr);
    FSharedValueHeld = false;
    const Integer errors = FErrors->Count();
    FSharingFieldValues = false;
    Variant v;
    try {
      v = TfrxReport::Calc(Expr, AScript);
    } catch (...) {
      FSharingFieldValues = true;
      throw;
    }
    FSharingFieldValues = true;
    if (plain && FErrors->Count() == errors) {
      FSharedExpr = Expr;
      FSharedValue = v;
      FSharedValueHeld = true;
    }
    return v;
  }
  FScript->AddRTTI();
  const bool fromScript = AScript == frxCalcFromScript;
  TfsScript* script = (!AScript || fromScript) ? FScript.get() : ObjectAs<TfsScript>(AScript);
  if (!script) script = FScript.get();
  // The expressions' own script as the parent of itself would make a cycle of parents.
  for (TfsScript* s = script; s; s = s->Parent())
    if (s == FExpressionCache->Script()) {
      script = FScript.get();
      break;
    }

  auto fail = [&](String ErrorMsg) -> Variant {
    if (fromScript) {
      ErrorMsg = GetResourceTable()->Get(u"clErrorInExp") + ErrorMsg;
    } else {
      // A failure of a nested evaluation (a variable's expression) already names the object.
      const String prefix = FCurObject + u": ";
      if (!FCurObject.empty() && ErrorMsg.compare(0, prefix.size(), prefix) != 0) ErrorMsg = prefix + ErrorMsg;
      FErrors->Add(ErrorMsg);
    }
    throw Exception(ErrorMsg);
  };

  // Report variables may name each other; a cycle would otherwise recurse until the stack
  // is exhausted.
  if (FCalcDepth >= frxMaxCalcDepth)
    return fail(GetResourceTable()->Get(u"clExprError") + u" '" + Expr + u"': " +
                Format(u"expressions nested deeper than %d levels (a variable that refers to itself?)",
                       {frxMaxCalcDepth}));
  struct TDepth {
    Integer& D;
    explicit TDepth(Integer& d) : D(d) { ++D; }
    ~TDepth() { --D; }
  } depth{FCalcDepth};

  Variant result;
  if (DoGetValue(Expr, result)) return result;
  // "<Name>" alone (an aggregate's "<Dataset."field">", say) is the script's Get(Name): when
  // the name is one the lookup knows, its value is the result without running a script.
  if (IsAngleName(Expr)) {
    if (FAngleNamesInUse) {
      // A handler of the lookup below came back here: the kept names are in use.
      if (DoGetValue(Expr.substr(1, Expr.size() - 2), result)) return result;
    } else {
      const String& inside = AngleNameOf(Expr);
      FAngleNamesInUse = true;
      struct TInUse {
        bool& Flag;
        ~TInUse() { Flag = false; }
      } inUse{FAngleNamesInUse};
      if (DoGetValue(inside, result)) return result;
    }
  }
  String err;
  result = FExpressionCache->Calc(Expr, err, script);
  if (err.empty()) return result;
  if (FEngineOptions->IgnoreDevByZero() && err == SZeroDivide) return Variant::Null();
  return fail(err);
}

Variant TfrxReport::CallGetFunction(const String& Name) {
  Variant v;
  if (DoGetValue(Name, v)) return v;
  const size_t paren = Name.find(u'(');
  if (paren != String::npos) {
    const String fn = UpperCase(Trim(Name.substr(0, paren)));
    if (fn == u"SUM" || fn == u"MIN" || fn == u"MAX" || fn == u"AVG" || fn == u"COUNT") return Calc(Name);
  }
  if (frxFR2Events && frxFR2Events->OnGetScriptValue) {
    Variant params = VarArrayOf({Variant(Name)});
    return frxFR2Events->OnGetScriptValue(params);
  }
  FErrors->Add(GetResourceTable()->Get(u"clUnknownVar") + u" " + Name);
  return Variant::Null();
}

Variant TfrxReport::CallSetFunction(const String& Name, const Variant& Value) {
  FVariables->SetVariable(Name, Value);
  return Variant();
}

Variant TfrxReport::CallMacroFunction(const String& MethodName, TfsMethodHelper* Caller) {
  TfsScript* running = FScript->ProgRunning() ? FScript->ProgRunning() : FScript.get();
  auto arg = [&](Integer i) { return VarToStr(Caller->GetVParam(i)); };
  Variant result = Variant::Null();
  if (MethodName == u"IIF") {
    // Only the chosen branch is evaluated; a failure keeps the value assigned so far (the
    // error Calc collected stays in Errors).
    try {
      const Variant cond = Calc(arg(0), running);
      const bool yes = !VarIsClear(cond) && cond.AsBoolean();
      result = Calc(arg(yes ? 1 : 2), running);
    } catch (const Exception&) {
    }
    return result;
  }
  const bool isCount = MethodName == u"COUNT";
  if (!isCount && MethodName != u"SUM" && MethodName != u"AVG" && MethodName != u"MIN" && MethodName != u"MAX")
    return result;
  auto evalInt = [&](const String& text) -> Variant {
    const String t = Trim(text);
    if (t.empty()) return Variant(0);
    return Calc(t, running);
  };
  const Integer bandArg = isCount ? 0 : 1;
  const Variant bandValue = evalInt(arg(bandArg));
  const Integer flags = evalInt(arg(bandArg + 1)).AsInteger();
  TfrxBand* band = nullptr;
  if (!VarIsClear(bandValue) && !(bandValue.IsNumeric() && bandValue.AsInteger() == 0))
    band = ObjectAs<TfrxBand>(VarToObject(bandValue));
  return FEngine->GetAggregateValue(MethodName, isCount ? String() : arg(0), band, flags);
}

// ---------------------------------------------------------------------------------------
// User functions and events

void TfrxReport::AddFunction(const String& FuncName, const String& Category, const String& Description) {
  // Added without the report's mark: the function outlives PrepareScript.
  FScript->AddRTTI();
  const void* mark = FScript->AddedBy();
  FScript->SetAddedBy(nullptr);
  struct TRestore {
    TfsScript* S;
    const void* M;
    ~TRestore() { S->SetAddedBy(M); }
  } restore{FScript.get(), mark};
  FScript->AddMethod(
      FuncName,
      [this](TObject*, TClass, const String& MethodName, Variant& Params) -> Variant {
        if (OnUserFunction) return OnUserFunction(MethodName, Params);
        return Variant::Null();
      },
      Category, Description);
}

Variant TfrxReport::DoNotifyEvent(TObject* Obj, const String& EventName, bool RunAlways) {
  if (EventName.empty() || !(RunAlways || FEngine->Running())) return Variant();
  FScript->AddRTTI();
  return FScript->CallFunction(EventName, VarArrayOf({ObjectToVar(Obj)}));
}

void TfrxReport::DoParamEvent(const String& EventName, Variant& Params, bool RunAlways) {
  if (EventName.empty() || !(RunAlways || FEngine->Running())) return;
  FScript->AddRTTI();
  FScript->CallFunction1(EventName, Params);
}

void TfrxReport::DoBeforePrint(TfrxReportComponent* c) {
  if (OnBeforePrint) OnBeforePrint(c);
  DoNotifyEvent(c, c->OnBeforePrint(), false);
}

void TfrxReport::DoAfterPrint(TfrxReportComponent* c) {
  if (OnAfterPrint) OnAfterPrint(c);
  DoNotifyEvent(c, c->OnAfterPrint(), false);
}

void TfrxReport::DoPreviewClick(TfrxView* v, TMouseButton Button, TShiftState Shift, bool& Modified, bool DblClick) {
  Variant params = VarArrayOf({ObjectToVar(v), Variant(static_cast<Integer>(Button)),
                               Variant(static_cast<Integer>(Shift.Bits() & 0xFF)), Variant(Modified)});
  DoParamEvent(DblClick ? v->OnPreviewDblClick() : v->OnPreviewClick(), params, true);
  Modified = params.GetElement({3}).AsBoolean();
  if (DblClick) {
    if (OnDblClickObject) OnDblClickObject(v, Button, Shift, Modified);
  } else if (OnClickObject) {
    OnClickObject(v, Button, Shift, Modified);
  }
}
