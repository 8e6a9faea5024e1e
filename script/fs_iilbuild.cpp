// The back end of the compiler: turns the intermediate code (an XML tree) into program
// objects: declarations, statements, expressions and access paths, with the static checks
// (declarations, types, parameter counts, assignability).
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "script/fs_iconst.h"
#include "script/fs_iexpression.h"
#include "script/fs_ihost.h"
#include "script/fs_iilparser.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"
#include "script/fs_xml.h"

namespace {

String Lower(const TfsXMLItem* x) { return LowerCase(x->Name()); }
String TextOf(const TfsXMLItem* x) { return x->Prop(u"text"); }
String Quoted(const String& s) { return u"'" + s + u"'"; }

[[noreturn]] void Fail(const String& Msg) { throw Exception(Msg); }

// Keeps the parse from exhausting the stack on a hostile intermediate-code document.
struct TDepthGuard {
  Integer& Depth;
  explicit TDepthGuard(Integer& d) : Depth(d) {
    if (++Depth > TfsILParser::MaxNesting) {
      --Depth;
      Fail(u"Program nested too deeply");
    }
  }
  ~TDepthGuard() { --Depth; }
};

TfsXMLItem* ChildAt(TfsXMLItem* x, Integer i) {
  if (i < 0 || i >= x->Count()) Fail(u"Invalid intermediate code: element '" + x->Name() + u"' is incomplete");
  return x->Items(i);
}

}  // namespace

void TfsILParser::SetErrorPosFrom(TfsXMLItem* Xml) {
  if (Xml && Xml->PropExists(u"pos")) FErrorPos = Xml->Prop(u"pos");
}

void TfsILParser::ParseILScript() {
  FWithList.clear();
  FProgram->SetErrorUnit(String());
  FUnitName.clear();
  FErrorPos.clear();
  try {
    ParseProgramNode(FILScript->Root(), FProgram);
    FProgram->SetErrorPos(String());
  } catch (const Exception& e) {
    FProgram->SetErrorMsg(e.Message().empty() ? String(u"Error") : e.Message());
    FProgram->SetErrorPos(FErrorPos);
    FProgram->SetErrorUnit(FUnitName);
  }
  FWithList.clear();
}

void TfsILParser::ParseProgramNode(TfsXMLItem* Xml, TfsScript* Prog) {
  TDepthGuard guard(FBuildDepth);
  TfsXMLItem* saved = FProgRoot;
  FProgRoot = Xml;
  try {
    DeclareRoutines(Xml, Prog);
    BuildStatementList(Xml, Prog, Prog->Statement());
  } catch (...) {
    FProgRoot = saved;
    throw;
  }
  FProgRoot = saved;
}

void TfsILParser::DeclareRoutines(TfsXMLItem* Xml, TfsScript* Prog) {
  TDepthGuard guard(FBuildDepth);
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"compoundstmt")
      DeclareRoutines(c, Prog);
    else if (n == u"procedure")
      DeclareProcedure(c, Prog, false);
    else if (n == u"function")
      DeclareProcedure(c, Prog, true);
  }
}

void TfsILParser::BuildStatementList(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  for (Integer i = 0; i < Xml->Count(); ++i) BuildStatement(Xml->Items(i), Prog, List);
}

void TfsILParser::BuildStatement(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  TDepthGuard guard(FBuildDepth);
  SetErrorPosFrom(Xml);
  const String n = Lower(Xml);
  const String pos = Xml->Prop(u"pos");
  if (n == u"assignstmt") {
    BuildAssign(Xml, Prog, List);
  } else if (n == u"callstmt") {
    BuildCall(Xml, Prog, List, emNone);
  } else if (n == u"ifstmt") {
    BuildIf(Xml, Prog, List);
  } else if (n == u"casestmt") {
    BuildCase(Xml, Prog, List);
  } else if (n == u"forstmt") {
    BuildFor(Xml, Prog, List);
  } else if (n == u"vbforstmt") {
    BuildVbFor(Xml, Prog, List);
  } else if (n == u"cppforstmt") {
    BuildCppFor(Xml, Prog, List);
  } else if (n == u"whilestmt") {
    BuildWhile(Xml, Prog, List);
  } else if (n == u"repeatstmt") {
    BuildRepeat(Xml, Prog, List);
  } else if (n == u"trystmt") {
    BuildTry(Xml, Prog, List);
  } else if (n == u"break" || n == u"continue" || n == u"exit") {
    TfsStatement* s;
    if (n == u"break")
      s = new TfsBreakStmt(Prog, FUnitName, pos);
    else if (n == u"continue")
      s = new TfsContinueStmt(Prog, FUnitName, pos);
    else
      s = new TfsExitStmt(Prog, FUnitName, pos);
    List->Add(s);
    FProgram->AddCodeLine(FUnitName, pos);
  } else if (n == u"return") {
    BuildReturn(Xml, Prog, List);
  } else if (n == u"with") {
    BuildWith(Xml, Prog, List);
  } else if (n == u"delete") {
    BuildCall(Xml, Prog, List, emFree);
  } else if (n == u"compoundstmt") {
    BuildStatementList(Xml, Prog, List);
  } else if (n == u"uses") {
    BuildUses(Xml, Prog);
  } else if (n == u"var") {
    BuildVarDecl(Xml, Prog, List);
  } else if (n == u"const") {
    BuildConstDecl(Xml, Prog);
  } else if (n == u"procedure" || n == u"function") {
    BuildRoutineBody(Xml, Prog);
  }
}

void TfsILParser::BuildAssign(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsDesignator> d(DoDesignator(ChildAt(Xml, 0), Prog, emNone));
  String op = u" ";
  Integer ei = 1;
  if (Xml->Count() > 2 && Lower(Xml->Items(1)) == u"modificator") {
    op = TextOf(Xml->Items(1));
    ei = 2;
  }
  std::unique_ptr<TfsExpression> e(BuildExpression(ChildAt(Xml, ei), Prog));
  if (d->IsReadOnly()) {
    FErrorPos = pos;
    Fail(SLeftCantAssigned);
  }
  CheckAssignable(d.get(), e.get());
  if (op == u" ") op = e->Optimize(d.get());
  std::unique_ptr<TfsAssignmentStmt> s;
  const Char c = op.empty() ? u' ' : op[0];
  if (c == u'+')
    s.reset(new TfsAssignPlusStmt(Prog, FUnitName, pos));
  else if (c == u'-')
    s.reset(new TfsAssignMinusStmt(Prog, FUnitName, pos));
  else if (c == u'*')
    s.reset(new TfsAssignMulStmt(Prog, FUnitName, pos));
  else if (c == u'/')
    s.reset(new TfsAssignDivStmt(Prog, FUnitName, pos));
  else if (c == u'&')
    s.reset(new TfsAssignCatStmt(Prog, FUnitName, pos));
  else
    s.reset(new TfsAssignmentStmt(Prog, FUnitName, pos));
  s->SetDesignator(d.release());
  s->SetExpression(e.release());
  s->Optimize();
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildCall(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List, TfsEmitOp EmitOp) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsCallStmt> s(new TfsCallStmt(Prog, FUnitName, pos));
  s->SetDesignator(DoDesignator(ChildAt(Xml, 0), Prog, EmitOp));
  if (EmitOp == emNone && Xml->Count() > 1) {
    s->SetModificator(TextOf(Xml->Items(1)));
    if (s->Designator()->IsReadOnly()) {
      FErrorPos = pos;
      Fail(SLeftCantAssigned);
    }
  }
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildIf(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsIfStmt> s(new TfsIfStmt(Prog, FUnitName, pos));
  s->SetCondition(BuildExpression(ChildAt(Xml, 0), Prog));
  for (Integer i = 1; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"thenstmt")
      BuildStatementList(c, Prog, s.get());
    else if (n == u"elsestmt")
      BuildStatementList(c, Prog, s->ElseStmt());
  }
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildCase(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsCaseStmt> s(new TfsCaseStmt(Prog, FUnitName, pos));
  s->SetCondition(BuildExpression(ChildAt(Xml, 0), Prog));
  for (Integer i = 1; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    if (Lower(c) == u"caseselector") {
      if (c->Count() != 2) continue;
      SetErrorPosFrom(c);
      std::unique_ptr<TfsCaseSelector> sel(new TfsCaseSelector(Prog, FUnitName, c->Prop(u"pos")));
      sel->SetSetExpression(BuildSet(c->Items(0), Prog));
      BuildStatement(c->Items(1), Prog, sel.get());
      s->Add(sel.release());
    } else if (i == Xml->Count() - 1) {
      BuildStatement(c, Prog, s->ElseStmt());
    }
  }
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

namespace {
bool IsLoopVariable(TfsCustomVariable* v) {
  if (!dynamic_cast<TfsVariable*>(v) || v->IsReadOnly()) return false;
  const TfsVarType t = v->Typ();
  return t == fvtInt || t == fvtFloat || t == fvtVariant || t == fvtInt64;
}
}  // namespace

void TfsILParser::BuildFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsForStmt> s(new TfsForStmt(Prog, FUnitName, pos));
  TfsXMLItem* id = ChildAt(Xml, 0);
  SetErrorPosFrom(id);
  TfsCustomVariable* v = LookUpVariable(Prog, TextOf(id));
  if (!IsLoopVariable(v)) Fail(SForError);
  s->SetVariable(v);
  s->SetBeginValue(BuildExpression(ChildAt(Xml, 1), Prog));
  CheckAssignable(v, s->BeginValue());
  Integer ei = 2;
  if (Lower(ChildAt(Xml, 2)) == u"downto") {
    s->SetDown(true);
    ei = 3;
  }
  s->SetEndValue(BuildExpression(ChildAt(Xml, ei), Prog));
  CheckAssignable(v, s->EndValue());
  if (ei + 1 < Xml->Count()) BuildStatement(Xml->Items(ei + 1), Prog, s.get());
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildVbFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsVbForStmt> s(new TfsVbForStmt(Prog, FUnitName, pos));
  TfsXMLItem* id = ChildAt(Xml, 0);
  SetErrorPosFrom(id);
  TfsCustomVariable* v = LookUpVariable(Prog, TextOf(id));
  if (!IsLoopVariable(v)) Fail(SForError);
  s->SetVariable(v);
  std::unique_ptr<TfsExpression> b(BuildExpression(ChildAt(Xml, 1), Prog));
  CheckAssignable(v, b.get());
  s->SetBeginValue(b.release());
  std::unique_ptr<TfsExpression> e(BuildExpression(ChildAt(Xml, 2), Prog));
  CheckAssignable(v, e.get());
  s->SetEndValue(e.release());
  Integer body = 3;
  if (Xml->Count() >= 4 && Lower(Xml->Items(3)) == u"expr") {
    std::unique_ptr<TfsExpression> st(BuildExpression(Xml->Items(3), Prog));
    CheckAssignable(v, st.get());
    s->SetStep(st.release());
    body = 4;
  }
  if (body < Xml->Count()) BuildStatement(Xml->Items(body), Prog, s.get());
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildCppFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsCppForStmt> s(new TfsCppForStmt(Prog, FUnitName, pos));
  BuildStatement(ChildAt(Xml, 0), Prog, s->FirstStmt());
  s->SetExpression(BuildExpression(ChildAt(Xml, 1), Prog));
  BuildStatement(ChildAt(Xml, 2), Prog, s->SecondStmt());
  if (Xml->Count() > 3) BuildStatement(Xml->Items(3), Prog, s.get());
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildWhile(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsWhileStmt> s(new TfsWhileStmt(Prog, FUnitName, pos));
  s->SetCondition(BuildExpression(ChildAt(Xml, 0), Prog));
  if (Xml->Count() > 1) BuildStatement(Xml->Items(1), Prog, s.get());
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildRepeat(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsRepeatStmt> s(new TfsRepeatStmt(Prog, FUnitName, pos));
  Integer cond = Xml->Count() - 1;
  if (cond >= 0 && Lower(Xml->Items(cond)) == u"inverse") {
    s->SetInverseCondition(true);
    --cond;
  }
  TfsXMLItem* c = ChildAt(Xml, cond);
  for (Integer i = 0; i < cond; ++i) BuildStatement(Xml->Items(i), Prog, s.get());
  s->SetCondition(BuildExpression(c, Prog));
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildTry(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  std::unique_ptr<TfsTryStmt> s(new TfsTryStmt(Prog, FUnitName, pos));
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"exceptstmt") {
      s->SetIsExcept(true);
      BuildStatementList(c, Prog, s->ExceptStmt());
    } else if (n == u"finallystmt") {
      BuildStatementList(c, Prog, s->ExceptStmt());
    } else {
      BuildStatement(c, Prog, s.get());
    }
  }
  List->Add(s.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildReturn(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const String pos = Xml->Prop(u"pos");
  if (Xml->Count() == 1) {
    TfsXMLItem* value = Xml->Items(0);
    auto* d = new TfsXMLItem;
    d->SetName(u"dsgn");
    d->SetProp(u"pos", value->Prop(u"pos"));
    TfsXMLItem* n = d->Add();
    n->SetName(u"node");
    n->SetProp(u"text", u"Result");
    n->SetProp(u"pos", value->Prop(u"pos"));
    Xml->InsertItem(0, d);
    BuildAssign(Xml, Prog, List);
  }
  List->Add(new TfsExitStmt(Prog, FUnitName, pos));
  FProgram->AddCodeLine(FUnitName, pos);
}

void TfsILParser::BuildWith(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  const size_t mark = FWithList.size();
  try {
    for (Integer i = 0; i + 1 < Xml->Count(); ++i) {
      TfsXMLItem* c = Xml->Items(i);
      SetErrorPosFrom(c);
      std::unique_ptr<TfsDesignator> d(DoDesignator(c, Prog, emNone));
      if (d->Typ() != fvtClass && d->Typ() != fvtVariant) Fail(SClassRequired);
      String name;
      for (Integer k = 0;; ++k) {
        name = u"_WithList_" + IntToStr(k);
        bool used = Prog->FindLocal(name) != nullptr;
        for (const auto& w : FWithList)
          if (SameText(w.first, name)) used = true;
        if (!used) break;
      }
      auto* v = new TfsVariable(name, d->Typ(), d->TypeName());
      Prog->Add(name, v);
      auto* s = new TfsWithStmt(Prog, FUnitName, c->Prop(u"pos"));
      s->SetVariable(v);
      s->SetDesignator(d.release());
      List->Add(s);
      FWithList.emplace_back(name, s);
    }
    if (Xml->Count() > 0) BuildStatement(Xml->Items(Xml->Count() - 1), Prog, List);
  } catch (...) {
    FWithList.resize(mark);
    throw;
  }
  FWithList.resize(mark);
}

void TfsILParser::BuildVarDecl(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List) {
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    if (Lower(c) != u"ident") continue;
    SetErrorPosFrom(c);
    const String name = TextOf(c);
    CheckNotDeclared(Prog, name);
    TfsCustomVariable* v = MakeVariable(Xml, Prog, false, false, List, name);
    Prog->Add(name, v);
  }
}

TfsCustomVariable* TfsILParser::MakeVariable(TfsXMLItem* Xml, TfsScript* Prog, bool IsVarParam, bool AsParam,
                                             TfsStatement* List, const String& Name) {
  const String sourcePos = FErrorPos;
  String typeName = u"Variant";
  Integer typeIndex = -1;
  for (Integer i = 0; i < Xml->Count(); ++i)
    if (Lower(Xml->Items(i)) == u"type") {
      typeIndex = i;
      typeName = TextOf(Xml->Items(i));
      SetErrorPosFrom(Xml->Items(i));
      break;
    }
  const bool pascalOrder = typeIndex != 0;
  const TfsTypeRec t = ResolveTypeName(typeName);
  Variant init;
  switch (t.Typ) {
    case fvtBool: init = Variant(false); break;
    case fvtChar: case fvtString: init = Variant(String()); break;
    case fvtInt: case fvtFloat: case fvtClass: case fvtInt64: init = Variant(0); break;
    default: init = NullVariant; break;
  }
  Integer own = -1;
  for (Integer i = 0; i < Xml->Count(); ++i)
    if (Lower(Xml->Items(i)) == u"ident" && SameText(TextOf(Xml->Items(i)), Name)) {
      own = i;
      break;
    }
  TfsXMLItem* arrayElem = nullptr;
  TfsXMLItem* initElem = nullptr;
  bool initFound = false;
  for (Integer i = own + 1; own >= 0 && i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (!pascalOrder && n == u"ident") break;
    if (n == u"array") arrayElem = c;
    if (n == u"init") {
      initElem = c;
      initFound = true;
    }
  }
  if (initElem && !List) {
    SetErrorPosFrom(initElem);
    std::unique_ptr<TfsExpression> e(BuildExpression(ChildAt(initElem, 0), Prog));
    TfsVariable temp(String(), t.Typ, t.TypeName);
    CheckAssignable(&temp, e.get());
    temp.SetValue(e->Value());
    init = temp.Value();
  }
  std::unique_ptr<TfsCustomVariable> v;
  if (AsParam)
    v.reset(new TfsParamItem(Name, t.Typ, t.TypeName, initFound, IsVarParam));
  else if (t.Typ == fvtChar || t.Typ == fvtString)
    v.reset(new TfsStringVariable(Name, t.Typ, t.TypeName));
  else
    v.reset(new TfsVariable(Name, t.Typ, t.TypeName));
  if (arrayElem) {
    SetErrorPosFrom(arrayElem);
    std::vector<Integer> bounds;
    for (Integer i = 0; i < arrayElem->Count(); ++i) {
      TfsXMLItem* dim = arrayElem->Items(i);
      if (Lower(dim) != u"dim") continue;
      std::vector<Integer> values;
      for (Integer k = 0; k < dim->Count(); ++k)
        if (Lower(dim->Items(k)) == u"expr") {
          std::unique_ptr<TfsExpression> e(BuildExpression(dim->Items(k), Prog));
          values.push_back(e->Value().AsInteger());
        }
      if (values.size() >= 2) {
        bounds.push_back(values[0]);
        bounds.push_back(values[1]);
      } else if (values.size() == 1) {
        bounds.push_back(0);
        bounds.push_back(values[0] - 1);
      }
    }
    if (bounds.empty()) bounds = {0, 0};
    if (bounds.size() > 6) Fail(u"Arrays have at most three dimensions");
    Int64 total = 1;
    for (size_t k = 0; k < bounds.size(); k += 2) {
      const Int64 n = Int64(bounds[k + 1]) - bounds[k] + 1;
      if (n < 0) Fail(u"Invalid array bounds");
      total *= std::max<Int64>(n, 1);
      if (total > 16 * 1024 * 1024) Fail(u"Array too large");
    }
    auto* helper = new TfsArrayHelper(String(), static_cast<Integer>(bounds.size() / 2), t.Typ, t.TypeName);
    Prog->Add(String(), helper);
    v->SetTyp(fvtArray);
    v->SetRefItem(helper);
    init = VarArrayCreate(bounds, varVariant);
  }
  *v->PValue() = init;
  v->SetSourcePos(sourcePos);
  v->SetSourceUnit(FUnitName);
  v->SetOnGetVarValue(FProgram->OnGetVarValue());
  if (initElem && List) {
    SetErrorPosFrom(initElem);
    std::unique_ptr<TfsExpression> e(BuildExpression(ChildAt(initElem, 0), Prog));
    CheckAssignable(v.get(), e.get());
    auto* d = new TfsVariableDesignator(Prog);
    auto* item = new TfsDesignatorItem;
    item->Ref = v.get();
    d->Add(item);
    d->Finalize();
    auto* s = new TfsAssignmentStmt(Prog, FUnitName, Xml->Prop(u"pos"));
    s->SetDesignator(d);
    s->SetExpression(e.release());
    s->Optimize();
    List->Add(s);
  }
  return v.release();
}

void TfsILParser::BuildConstDecl(TfsXMLItem* Xml, TfsScript* Prog) {
  TfsXMLItem* id = ChildAt(Xml, 0);
  SetErrorPosFrom(id);
  const String name = TextOf(id);
  CheckNotDeclared(Prog, name);
  std::unique_ptr<TfsExpression> e(BuildExpression(ChildAt(Xml, 1), Prog));
  std::unique_ptr<TfsVariable> v((e->Typ() == fvtString || e->Typ() == fvtChar)
                                     ? new TfsStringVariable(name, e->Typ(), e->TypeName())
                                     : new TfsVariable(name, e->Typ(), e->TypeName()));
  v->SetValue(e->Value());
  v->SetIsReadOnly(true);
  v->SetSourcePos(id->Prop(u"pos"));
  v->SetSourceUnit(FUnitName);
  Prog->Add(name, v.release());
}

void TfsILParser::DeclareProcedure(TfsXMLItem* Xml, TfsScript* Prog, bool IsFunction) {
  String name, typeName;
  TfsXMLItem* nameElem = nullptr;
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"name" && !nameElem) nameElem = c;
    if (n == u"type" && IsFunction && typeName.empty()) {
      SetErrorPosFrom(c);
      typeName = TextOf(c);
    }
  }
  if (!nameElem) Fail(SIdUndeclared);
  SetErrorPosFrom(nameElem);
  name = TextOf(nameElem);
  TfsTypeRec t{fvtInt, String()};
  bool isFunc = false;
  if (IsFunction) {
    isFunc = !SameText(typeName, u"void");
    if (typeName.empty()) typeName = u"Variant";
    if (isFunc) t = ResolveTypeName(typeName);
  }
  SetErrorPosFrom(nameElem);
  CheckNotDeclared(Prog, name);
  auto* p = new TfsProcVariable(name, t.Typ, t.TypeName, Prog, isFunc);
  p->SetSourcePos(Xml->Prop(u"pos"));
  p->SetSourceUnit(FUnitName);
  Prog->Add(name, p);
  for (Integer i = 0; i < Xml->Count(); ++i)
    if (Lower(Xml->Items(i)) == u"parameters") BuildParameters(Xml->Items(i), p);
}

void TfsILParser::BuildParameters(TfsXMLItem* Xml, TfsProcVariable* Proc) {
  bool varParams = false;
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"varparams") {
      varParams = true;
      continue;
    }
    if (n != u"var") continue;
    bool nextByRef = false;
    for (Integer k = 0; k < c->Count(); ++k) {
      TfsXMLItem* p = c->Items(k);
      const String pn = Lower(p);
      if (pn == u"varparam") {
        nextByRef = true;
      } else if (pn == u"ident") {
        SetErrorPosFrom(p);
        const String name = TextOf(p);
        CheckNotDeclared(Proc->Prog(), name);
        auto* item = static_cast<TfsParamItem*>(MakeVariable(c, Proc->Prog(), varParams || nextByRef, true, nullptr, name));
        item->SetDefValue(item->Value());
        Proc->AddParam(item);
        nextByRef = false;
      }
    }
    varParams = false;
  }
}

void TfsILParser::BuildRoutineBody(TfsXMLItem* Xml, TfsScript* Prog) {
  for (Integer i = 0; i < Xml->Count(); ++i)
    if (Lower(Xml->Items(i)) == u"name") {
      SetErrorPosFrom(Xml->Items(i));
      auto* p = dynamic_cast<TfsProcVariable*>(LookUpVariable(Prog, TextOf(Xml->Items(i))));
      if (!p) Fail(SIdRedeclared + Quoted(TextOf(Xml->Items(i))));
      ParseProgramNode(Xml, p->Prog());
      return;
    }
}

void TfsILParser::BuildUses(TfsXMLItem* Xml, TfsScript* Prog) {
  const String saved = FUnitName;
  FUnitName = Xml->Prop(u"unit");
  String ilText;
  if (FProgram->OnGetILUnit()) FProgram->OnGetILUnit()(FProgram, FUnitName, ilText);
  if (!ilText.empty()) {
    TfsXMLDocument doc;
    TStringStream stream{StringToUtf8(ilText)};
    doc.LoadFromStream(&stream);
    ParseProgramNode(doc.Root(), Prog);
  } else {
    for (Integer i = 0; i < Xml->Count(); ++i) ParseProgramNode(Xml->Items(i), Prog);
  }
  FUnitName = saved;
}

TfsTypeRec TfsILParser::ResolveTypeName(const String& Name) {
  String name = Name;
  bool found = false;
  if (FProgRoot) {
    const Integer ti = FProgRoot->Find(u"types");
    if (ti >= 0) {
      TfsXMLItem* types = FProgRoot->Items(ti);
      const Integer k = types->Find(name);
      if (k >= 0) {
        name = types->Items(k)->Prop(u"type");
        found = true;
      }
    }
  }
  if (!found && FLanguage) {
    const TfsXMLItem* root = Grammar()->Root();
    const Integer ti = root->Find(u"types");
    if (ti >= 0) {
      const TfsXMLItem* types = root->Items(ti);
      const Integer k = types->Find(name);
      if (k >= 0) name = types->Items(k)->Prop(u"type");
    }
  }
  TfsTypeRec r;
  r.Typ = VarTypeOfTypeName(name, FProgram);
  r.TypeName = name;
  if (r.Typ == fvtClass) RequireClass(name);
  return r;
}

TfsCustomVariable* TfsILParser::LookUpVariable(TfsScript* Prog, const String& Name) {
  if (TfsCustomVariable* v = Prog->Find(Name)) return v;
  if (FNeedDeclareVars) Fail(SIdUndeclared + Quoted(Name));
  auto* v = new TfsVariable(Name, fvtVariant, String());
  v->SetOnGetVarValue(FProgram->OnGetVarValue());
  FProgram->Add(Name, v);
  return v;
}

TfsClassVariable* TfsILParser::RequireClass(const String& Name) {
  TfsClassVariable* c = FProgram->FindClass(Name);
  if (!c) Fail(SUnknownType + Quoted(Name));
  return c;
}

void TfsILParser::CheckNotDeclared(TfsScript* Prog, const String& Name) {
  if (Prog->FindLocal(Name)) Fail(SIdRedeclared + Quoted(Name));
}

void TfsILParser::CheckAssignable(TfsCustomVariable* Target, TfsCustomVariable* Value) {
  if (!VariableAcceptsValue(Target, Value, FProgram))
    Fail(SIncompatibleTypes + u": '" + Target->GetFullTypeName() + u"', '" + Value->GetFullTypeName() + u"'");
  // A set constructor given to an item of an enumeration or set type: every element must be
  // a value of that type (or a number or Variant), so that [fsBold, taCenter] does not
  // become a style.
  auto* e = dynamic_cast<TfsExpression*>(Value);
  if (!e || Target->Typ() != fvtEnum) return;
  auto* set = dynamic_cast<TfsSetNode*>(e->Root());
  if (!set) return;
  const TfsTypeRec expected{Target->Typ(), Target->TypeName()};
  TfsSetExpression* items = set->SetExpression();
  for (Integer i = 0; i < items->Count(); ++i) {
    TfsCustomExpression* item = items->Items(i);
    if (!item || TypeAcceptsValue(expected, TfsTypeRec{item->Typ(), item->TypeName()}, FProgram)) continue;
    if (!item->SourcePos().empty()) FErrorPos = item->SourcePos();
    Fail(SIncompatibleTypes + u": '" + Target->GetFullTypeName() + u"', '" + item->GetFullTypeName() + u"'");
  }
}

// ---------------------------------------------------------------------------------------
// Expressions and sets.

void TfsILParser::AddExpressionChildren(TfsXMLItem* Xml, TfsExpression* E, TfsScript* Prog) {
  TDepthGuard guard(FBuildDepth);
  const Integer n = Xml->Count();
  for (Integer i = 0; i < n; ++i) {
    TfsXMLItem* c = Xml->Items(i);
    SetErrorPosFrom(c);
    E->SetSourcePos(c->Prop(u"pos"));
    const String name = Lower(c);
    if (name == u"op") {
      const String op = LowerCase(TextOf(c));
      if (op != u")" && i == n - 1) continue;
      E->AddOperator(op);
    } else if (name == u"number" || name == u"string") {
      E->AddConst(LiteralToVariant(TextOf(c)));
    } else if (name == u"dsgn") {
      E->AddDesignator(DoDesignator(c, Prog, emNone));
    } else if (name == u"set") {
      std::unique_ptr<TfsSetExpression> s(BuildSet(c, Prog));
      E->AddSet(s.get());
      s.release();
    } else if (name == u"new") {
      E->AddDesignator(DoDesignator(ChildAt(c, 0), Prog, emCreate));
    } else if (name == u"expr") {
      AddExpressionChildren(c, E, Prog);
    }
  }
}

TfsExpression* TfsILParser::BuildExpression(TfsXMLItem* Xml, TfsScript* Prog) {
  SetErrorPosFrom(Xml);
  std::unique_ptr<TfsExpression> e(new TfsExpression(Prog));
  e->SetSourcePos(Xml->Prop(u"pos"));
  AddExpressionChildren(Xml, e.get(), Prog);
  const String p0 = Xml->Prop(u"pos"), p1 = Xml->Prop(u"pos1");
  if (!p0.empty() && !p1.empty() && FUnitName.empty() && !FParser->Text().empty()) {
    try {
      const Integer a = FParser->GetPlainPosition(ParseLineColumn(p0));
      const Integer b = FParser->GetPlainPosition(ParseLineColumn(p1));
      const Integer len = static_cast<Integer>(FParser->Text().size());
      if (a >= 1 && b >= a && b - 1 <= len) e->SetSource(Trim(FParser->Text().substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a))));
    } catch (const Exception&) {
    }
  }
  const String err = e->Finalize();
  if (!err.empty()) {
    FErrorPos = err;
    Fail(SIncompatibleTypes);
  }
  return e.release();
}

TfsSetExpression* TfsILParser::BuildSet(TfsXMLItem* Xml, TfsScript* Prog) {
  std::unique_ptr<TfsSetExpression> s(new TfsSetExpression);
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    const String n = Lower(c);
    if (n == u"expr")
      s->Add(BuildExpression(c, Prog));
    else if (n == u"range")
      s->Add(nullptr);
  }
  return s.release();
}

// ---------------------------------------------------------------------------------------
// Access paths.

namespace {

// The value an item holds while the script is compiled (nothing is run to find it).
Variant CompileTimeValue(TfsCustomVariable* v) {
  if (dynamic_cast<TfsVariable*>(v) || dynamic_cast<TfsParamItem*>(v)) return *v->PValue();
  return NullVariant;
}

TfsXMLItem* CopyOf(TfsXMLItem* x) {
  auto* c = new TfsXMLItem;
  c->Assign(x);
  return c;
}

void RemoveLastStep(TfsDesignator* d) {
  TObject* last = d->RawItem(d->Count() - 1);
  d->Remove(last);
  delete last;
}

}  // namespace

bool TfsILParser::ResolveThroughWith(TfsXMLItem* Xml, TfsScript* Prog, TfsDesignator* D, const String& Name,
                                     bool& LateBound) {
  LateBound = false;
  for (size_t k = FWithList.size(); k > 0; --k) {
    const auto& w = FWithList[k - 1];
    TfsCustomVariable* wv = w.second->Variable();
    if (Prog->FindLocal(w.first) != wv) continue;
    TfsDesignatorItem* step = D->Items(D->Count() - 1);
    if (wv->Typ() == fvtVariant) {
      if (Prog->Find(Name)) return false;
      step->Ref = wv;
      D->Finalize();
      TfsXMLItem* copy = CopyOf(Xml);
      auto* node = new TfsXMLItem;
      node->SetName(u"node");
      node->SetProp(u"text", w.first);
      node->SetProp(u"pos", Xml->Prop(u"pos"));
      copy->InsertItem(0, node);
      D->SetLateBindingXmlSource(copy);
      LateBound = true;
      return true;
    }
    TfsClassVariable* cls = RequireClass(wv->TypeName());
    if (TfsCustomHelper* m = cls->Find(Name)) {
      auto* front = new TfsDesignatorItem;
      front->Ref = wv;
      front->SourcePos = step->SourcePos;
      D->Remove(step);
      D->Add(front);
      D->Add(step);
      step->Ref = m;
      return true;
    }
  }
  return false;
}

void TfsILParser::AttachOLEHelpers(TfsXMLItem* Xml, Integer From, TfsDesignator* D, TfsScript* Prog) {
  for (Integer i = From; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    SetErrorPosFrom(c);
    const String n = Lower(c);
    if (n == u"node") {
      if (TextOf(c) == u"[") continue;
      TfsLateBoundHelper* (*make)(const String&) = fsHostHooks().MakeLateBoundMember;
      TfsLateBoundHelper* h = make ? make(TextOf(c)) : new TfsLateBoundHelper(TextOf(c));
      Prog->Add(String(), h);
      auto* step = new TfsDesignatorItem;
      step->Ref = h;
      step->SourcePos = c->Prop(u"pos");
      D->Add(step);
    } else if (n == u"expr") {
      if (D->Count() == 0) continue;
      TfsDesignatorItem* step = D->Items(D->Count() - 1);
      step->Add(BuildExpression(c, Prog));
      if (dynamic_cast<TfsLateBoundHelper*>(step->Ref))
        step->Ref->Add(new TfsParamItem(String(), fvtVariant, String(), false, false));
    }
  }
}

TfsDesignator* TfsILParser::Specialize(TfsDesignator* D) {
  TfsDesignator* s = nullptr;
  switch (D->Kind()) {
    case dkVariable: s = new TfsVariableDesignator(D->Prog()); break;
    case dkStringArray: s = new TfsStringDesignator(D->Prog()); break;
    case dkArray: s = new TfsArrayDesignator(D->Prog()); break;
    default: return D;
  }
  s->Borrow(D);
  delete D;
  return s;
}

void TfsILParser::CheckParams(TfsDesignator* D, TfsScript* Prog) {
  for (Integer i = 0; i < D->Count(); ++i) {
    TfsDesignatorItem* step = D->Items(i);
    TfsCustomVariable* r = step->Ref;
    if (!r || dynamic_cast<TfsDesignator*>(r)) continue;
    FErrorPos = step->SourcePos;
    const Integer n = step->Count();
    if (n < r->GetNumberOfRequiredParams()) Fail(SNotEnoughParams);
    if (n > r->Count()) Fail(STooManyParams);
    for (Integer j = n; j < r->Count(); ++j) {
      auto* e = new TfsExpression(Prog);
      step->Add(e);
      e->AddConst(r->Params(j)->DefValue());
      e->Finalize();
    }
    for (Integer j = 0; j < n; ++j) {
      auto* arg = step->Items(j);
      if (!arg->SourcePos().empty()) FErrorPos = arg->SourcePos();
      CheckAssignable(r->Params(j), arg);
    }
  }
}

TfsDesignator* TfsILParser::DoDesignator(TfsXMLItem* Xml, TfsScript* Prog, TfsEmitOp EmitOp) {
  TDepthGuard guard(FBuildDepth);
  SetErrorPosFrom(Xml);
  std::unique_ptr<TfsDesignator> d(new TfsDesignator(Prog));
  auto finish = [&]() -> TfsDesignator* {
    d->Finalize();
    return d.release();
  };
  for (Integer i = 0; i < Xml->Count(); ++i) {
    TfsXMLItem* c = Xml->Items(i);
    SetErrorPosFrom(c);
    const String n = Lower(c);
    if (n == u"expr") {
      if (d->Count() == 0) Fail(SIdUndeclared);
      d->Items(d->Count() - 1)->Add(BuildExpression(c, Prog));
      continue;
    }
    if (n == u"addr") {
      if (Xml->Count() != 2) Fail(SVarRequired);
      auto* k = new TfsVariable(String(), fvtString, String());
      k->SetValue(Variant(TextOf(Xml->Items(1))));
      k->SetIsReadOnly(true);
      Prog->Add(String(), k);
      auto* step = new TfsDesignatorItem;
      step->Ref = k;
      step->SourcePos = c->Prop(u"pos");
      d->Add(step);
      break;
    }
    if (n != u"node") continue;
    const String text = TextOf(c);
    auto* step = new TfsDesignatorItem;
    step->SourcePos = c->Prop(u"pos");
    d->Add(step);
    if (d->Count() == 1) {
      bool late = false;
      if (ResolveThroughWith(Xml, Prog, d.get(), text, late)) {
        if (late) return d.release();
      } else {
        step->Ref = LookUpVariable(Prog, text);
      }
      if (EmitOp == emCreate) {
        auto* cls = dynamic_cast<TfsClassVariable*>(d->Items(d->Count() - 1)->Ref);
        if (!cls) Fail(SClassRequired);
        TfsCustomHelper* ctor = cls->Find(u"Create");
        if (!ctor) Fail(SIdUndeclared + Quoted(u"Create"));
        auto* cs = new TfsDesignatorItem;
        cs->Ref = ctor;
        cs->SourcePos = step->SourcePos;
        d->Add(cs);
      }
      continue;
    }
    TfsDesignatorItem* P = d->Items(d->Count() - 2);
    auto* pm = dynamic_cast<TfsMethodHelper*>(P->Ref);
    const bool indexMethod = pm && pm->IndexMethod() && !P->Flag;
    TfsVarType prevTyp = P->Ref->Typ();
    String prevTypeName = P->Ref->TypeName();
    if (prevTyp == fvtConstructor) {
      prevTyp = fvtClass;
      prevTypeName = d->Count() >= 3 && d->Items(d->Count() - 3)->Ref ? d->Items(d->Count() - 3)->Ref->TypeName() : String();
    }
    const Variant pv = CompileTimeValue(P->Ref);
    if (prevTyp == fvtVariant && !indexMethod) {
      const TVarType vt = pv.VarType() & varTypeMask;
      TObject* obj = nullptr;
      if (!pv.IsArray() && !pv.IsString() && vt != varDispatch && !pv.IsNull() && !pv.IsEmpty() && pv.IsOrdinal()) {
        const Int64 h = pv.AsInt64();
        if (h > 0 && h <= 0xFFFFFFFFLL) obj = TObject::FromHandle(static_cast<THandle32>(h));
      }
      if (vt == varDispatch) {
        RemoveLastStep(d.get());
        AttachOLEHelpers(Xml, i, d.get(), Prog);
        d->Finalize();
        CheckParams(d.get(), Prog);
        return d.release();
      }
      if (pv.IsString()) {
        prevTyp = fvtString;
      } else if (pv.IsArray()) {
        if (text != u"[") Fail(SIndexRequired);
        step->Ref = FProgram->Find(u"__ArrayHelper");
        if (!step->Ref) Fail(SArrayRequired);
        continue;
      } else if (obj) {
        prevTyp = fvtClass;
        prevTypeName = String(obj->ClassType()->Name);
        if (!FProgram->FindClass(prevTypeName)) {
          for (TClass c2 = obj->ClassType()->Parent; c2; c2 = c2->Parent)
            if (FProgram->FindClass(String(c2->Name))) {
              prevTypeName = String(c2->Name);
              break;
            }
        }
      } else {
        // Null, or a value that references no object: bound when the path first runs.
        RemoveLastStep(d.get());
        TfsDesignator* r = finish();
        r->SetLateBindingXmlSource(CopyOf(Xml));
        return r;
      }
    }
    if (indexMethod) {
      P->Flag = true;
      RemoveLastStep(d.get());
      FErrorPos = P->SourcePos;
      if (text != u"[") Fail(SIndexRequired);
      continue;
    }
    if (prevTyp == fvtString || prevTyp == fvtChar) {
      if (text != u"[") Fail(SStringError);
      step->Ref = FProgram->Find(u"__StringHelper");
      if (!step->Ref) Fail(SStringError);
    } else if (prevTyp == fvtClass) {
      TfsClassVariable* cls = RequireClass(prevTypeName);
      if (text != u"[") {
        TfsCustomHelper* m = cls->Find(text);
        if (m) {
          step->Ref = m;
          continue;
        }
        TComponent* comp = nullptr;
        const bool nullish = pv.IsNull() || pv.IsEmpty() || (pv.IsOrdinal() && pv.AsInt64() == 0);
        TfsScript* main = FProgram;
        while (main->Parent() && !main->MainProg()) main = main->Parent();
        if (nullish && !main->IsRunning() && FProgram->UseClassLateBinding()) {
          while (d->Count() > 1) RemoveLastStep(d.get());
          TfsDesignator* r = finish();
          r->SetTyp(fvtVariant);
          r->SetLateBindingXmlSource(CopyOf(Xml));
          return r;
        }
        if (!nullish && pv.IsOrdinal()) {
          const Int64 h = pv.AsInt64();
          if (h > 0 && h <= 0xFFFFFFFFLL)
            if (auto* owner = dynamic_cast<TComponent*>(TObject::FromHandle(static_cast<THandle32>(h))))
              comp = owner->FindComponent(text);
        }
        if (!comp) Fail(SIdUndeclared + Quoted(text));
        auto* holder = new TfsVariable(String(), fvtClass, String(comp->ClassType()->Name));
        holder->SetValue(ObjectToVar(comp));
        Prog->Add(String(), holder);
        step->Ref = holder;
      } else {
        step->Flag = true;
        if (!cls->DefProperty()) Fail(Format(SClassError, {cls->Name()}));
        step->Ref = cls->DefProperty();
      }
    } else if (prevTyp == fvtArray) {
      if (text != u"[") Fail(SIndexRequired);
      step->Ref = P->Ref->RefItem();
      if (!step->Ref) Fail(SArrayRequired);
    } else {
      Fail(SArrayRequired);
    }
  }
  if (d->Count() == 0 || !d->Items(d->Count() - 1)->Ref) Fail(SIdUndeclared);
  if (EmitOp == emFree) {
    const TfsVarType t = d->Items(d->Count() - 1)->Ref->Typ();
    if (t != fvtClass && t != fvtVariant && t != fvtConstructor) Fail(SClassRequired);
    TfsClassVariable* obj = FProgram->FindClass(u"TObject");
    TfsCustomHelper* fr = obj ? obj->Find(u"Free") : nullptr;
    if (!fr) Fail(SIdUndeclared + Quoted(u"Free"));
    auto* fs = new TfsDesignatorItem;
    fs->Ref = fr;
    fs->SourcePos = d->Items(d->Count() - 1)->SourcePos;
    d->Add(fs);
  }
  d->Finalize();
  TfsDesignator* r = Specialize(d.release());
  std::unique_ptr<TfsDesignator> guardResult(r);
  CheckParams(r, Prog);
  return guardResult.release();
}
