#include "script/fs_iexpression.h"

#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "script/fs_iconst.h"
#include "script/fs_itools.h"
#include "script/fs_ivalues.h"

FENWIC_IMPLEMENT_CLASS(TfsExpressionNode, TfsCustomVariable)
FENWIC_IMPLEMENT_CLASS(TfsOperandNode, TfsExpressionNode)
FENWIC_IMPLEMENT_CLASS(TfsDesignatorNode, TfsOperandNode)
FENWIC_IMPLEMENT_CLASS(TfsSetNode, TfsOperandNode)
FENWIC_IMPLEMENT_CLASS(TfsOperatorNode, TfsExpressionNode)
FENWIC_IMPLEMENT_CLASS(TfsExpression, TfsCustomExpression)

namespace {

inline Variant Val(TfsExpressionNode* n) {
  if (!n) return NullVariant;
  if (const Variant* v = n->DirectValue()) return fs_values::Copy(*v);
  return n->GetValue();
}

// An operator applied to its two operands, read in order: the left one first (a copy, as the
// value it had then), the right one last. An operand that is a constant or a plain variable
// is used in place instead of copied: the right one always, the left one when the right one
// is such an operand too (reading it then runs no code that could change the left one).
template <class TOp>
inline Variant Binary(TfsExpressionNode* L, TfsExpressionNode* R, TOp Op) {
  if (const Variant* rd = R ? R->DirectValue() : nullptr) {
    if (const Variant* ld = L ? L->DirectValue() : nullptr) return Op(*ld, *rd);
    const Variant l = Val(L);
    return Op(l, *rd);
  }
  const Variant l = Val(L);
  const Variant r = Val(R);
  return Op(l, r);
}

TfsVarType KindOfVariant(const Variant& v) {
  switch (v.VarType() & varTypeMask) {
    case varBoolean: return fvtBool;
    case varSingle: case varDouble: case varCurrency: return fvtFloat;
    case varInt64: return fvtInt64;
    case varOleStr: case varString: case varUString: return fvtString;
    default: return fvtInt;
  }
}

// Operator nodes, one class per operator.
#define FS_OPNODE(Name, OpT, Prio, ...)                               \
  class Name : public TfsOperatorNode {                               \
   public:                                                            \
    Name() : TfsOperatorNode(OpT) {}                                  \
    Integer Priority() const override { return Prio; }                \
    Variant GetValue() override { __VA_ARGS__ }                            \
  };

FS_OPNODE(TNoneNode, opNone, 7, return Val(FLeft);)
// Comparisons: integers and numbers compared inline, everything else by the Variant rules.
#define FS_CMPNODE(Name, OpT, Test, General)                            \
  FS_OPNODE(Name, OpT, 4, {                                            \
    return Binary(FLeft, FRight, [](const Variant& l, const Variant& r) { \
      int c;                                                           \
      if (fs_values::QuickCompare(l, r, c)) return Variant(Test);      \
      return Variant(General);                                         \
    });                                                                \
  })
FS_CMPNODE(TGreatNode, opGreat, c > 0, l > r)
FS_CMPNODE(TLessNode, opLess, c < 0, l < r)
FS_CMPNODE(TLessEqNode, opLessEq, c <= 0, l <= r)
FS_CMPNODE(TGreatEqNode, opGreatEq, c >= 0, l >= r)
FS_CMPNODE(TNonEqNode, opNonEq, c != 0, l != r)
FS_CMPNODE(TEqNode, opEq, c == 0, l == r)
#undef FS_CMPNODE
// Arithmetic through Binary.
#define FS_ARITH(Op) return Binary(FLeft, FRight, [](const Variant& l, const Variant& r) { return Op(l, r); });
FS_OPNODE(TPlusNode, opPlus, 3, {
  if (FStrCat) {
    Variant l = Val(FLeft);
    if (l.IsString()) return Variant(l.AsString() + VarToStr(Val(FRight)));
    return fs_values::Add(l, Val(FRight));
  }
  FS_ARITH(fs_values::Add)
})
FS_OPNODE(TMinusNode, opMinus, 3, { FS_ARITH(fs_values::Sub) })
FS_OPNODE(TOrNode, opOr, 3, {
  Variant l = Val(FLeft);
  if (FOptimizeBool) return l.AsBoolean() ? l : Val(FRight);
  return VarOr(l, Val(FRight));
})
FS_OPNODE(TXorNode, opXor, 3, { Variant l = Val(FLeft); return VarXor(l, Val(FRight)); })
FS_OPNODE(TMulNode, opMul, 2, { FS_ARITH(fs_values::Mul) })
FS_OPNODE(TDivFloatNode, opDivFloat, 2, { Variant l = Val(FLeft); return VarDiv(l, Val(FRight)); })
FS_OPNODE(TDivIntNode, opDivInt, 2, { FS_ARITH(fs_values::IntDiv) })
FS_OPNODE(TModNode, opMod, 2, { FS_ARITH(fs_values::Mod) })
FS_OPNODE(TAndNode, opAnd, 2, {
  Variant l = Val(FLeft);
  if (FOptimizeBool) return l.AsBoolean() ? Val(FRight) : l;
  return VarAnd(l, Val(FRight));
})
FS_OPNODE(TShlNode, opShl, 2, { Variant l = Val(FLeft); return VarShl(l, Val(FRight)); })
FS_OPNODE(TShrNode, opShr, 2, { Variant l = Val(FLeft); return VarShr(l, Val(FRight)); })
FS_OPNODE(TLeftBracketNode, opLeftBracket, 6, return Val(FLeft);)
FS_OPNODE(TRightBracketNode, opRightBracket, 5, return Val(FLeft);)
FS_OPNODE(TNotNode, opNot, 1, return VarNot(Val(FLeft));)
FS_OPNODE(TUnMinusNode, opUnMinus, 1, return VarNeg(Val(FLeft));)
FS_OPNODE(TInNode, opIn, 4, {
  if (auto* s = dynamic_cast<TfsSetNode*>(FRight)) return Variant(s->SetExpression()->Check(Val(FLeft)));
  const Variant a = Val(FRight);
  const Variant x = Val(FLeft);
  if (!a.IsArray()) {
    if (FSetBits) {
      const Integer e = x.AsInteger();
      return Variant(e != 0 && (a.AsInteger() & e) == e);
    }
    return Variant(x == a);
  }
  const Integer lo = a.ArrayLowBound(1), h = a.ArrayHighBound(1);
  for (Integer i = lo; i <= h; ++i) {
    if (x == a.GetElement({i})) return Variant(true);
    if (i < h - 1 && a.GetElement({i + 1}).IsNull()) {
      if (x >= a.GetElement({i}) && x <= a.GetElement({i + 2})) return Variant(true);
      i += 2;
    }
  }
  return Variant(false);
})
FS_OPNODE(TIsNode, opIs, 4, {
  const Variant l = Val(FLeft);
  TObject* obj = VarToObject(l);
  if (!obj) return Variant(false);
  auto* d = dynamic_cast<TfsDesignatorNode*>(FRight);
  TfsClassVariable* cls = nullptr;
  if (d && d->Designator()->Count() > 0) cls = dynamic_cast<TfsClassVariable*>(d->Designator()->Items(0)->Ref);
  if (!cls) return Variant(false);
  return Variant(obj->ClassType()->InheritsFrom(cls->ClassRef()));
})

#undef FS_ARITH
#undef FS_OPNODE

TfsOperatorNode* MakeOperatorNode(const String& Op) {
  const String u = UpperCase(Op);
  if (u == u" ") return new TNoneNode;
  if (u == u">") return new TGreatNode;
  if (u == u"<") return new TLessNode;
  if (u == u"<=") return new TLessEqNode;
  if (u == u">=") return new TGreatEqNode;
  if (u == u"<>") return new TNonEqNode;
  if (u == u"=") return new TEqNode;
  if (u == u"+") return new TPlusNode;
  if (u == u"STRCAT") {
    auto* n = new TPlusNode;
    n->FStrCat = true;
    return n;
  }
  if (u == u"-") return new TMinusNode;
  if (u == u"OR") return new TOrNode;
  if (u == u"XOR") return new TXorNode;
  if (u == u"*") return new TMulNode;
  if (u == u"/") return new TDivFloatNode;
  if (u == u"DIV") return new TDivIntNode;
  if (u == u"MOD") return new TModNode;
  if (u == u"AND") return new TAndNode;
  if (u == u"SHL") return new TShlNode;
  if (u == u"SHR") return new TShrNode;
  if (u == u"(") return new TLeftBracketNode;
  if (u == u")") return new TRightBracketNode;
  if (u == u"NOT") return new TNotNode;
  if (u == u"UNMINUS") return new TUnMinusNode;
  if (u == u"IN") return new TInNode;
  if (u == u"IS") return new TIsNode;
  throw Exception(u"Unknown operator: '" + Op + u"'");
}

bool IsComparison(TfsOperatorType op) {
  return op == opGreat || op == opLess || op == opLessEq || op == opGreatEq || op == opNonEq || op == opEq;
}

}  // namespace

TfsExpressionNode::~TfsExpressionNode() {
  delete FLeft;
  delete FRight;
}

void TfsExpressionNode::AttachChild(TfsExpressionNode* Node) {
  if (!Node) return;
  if (!FLeft)
    FLeft = Node;
  else if (!FRight)
    FRight = Node;
  else
    return;
  Node->FParent = this;
}

void TfsExpressionNode::DetachChild(TfsExpressionNode* Node) {
  if (FLeft == Node)
    FLeft = nullptr;
  else if (FRight == Node)
    FRight = nullptr;
}

TfsOperandNode::TfsOperandNode(const Variant& AValue) {
  FValue = AValue;
  FTyp = KindOfVariant(AValue);
  FConstValue = &FValue;
}

TfsDesignatorNode::TfsDesignatorNode(TfsDesignator* ADesignator) : TfsOperandNode(NullVariant), FDesignator(ADesignator) {
  FConstValue = nullptr;
  FVar = ADesignator;
  if (TfsCustomVariable* v = ADesignator->PlainItem()) FVar = v;
  // Variables and parameters whose reading is their value itself (their value handler is
  // checked at each read) are read in place.
  const std::type_info& t = typeid(*FVar);
  if (t == typeid(TfsVariable) || t == typeid(TfsStringVariable) || t == typeid(TfsParamItem)) FDirectVar = FVar;
  FTyp = ADesignator->Typ();
  FTypeName = ADesignator->TypeName();
}

TfsDesignatorNode::~TfsDesignatorNode() { delete FDesignator; }

TfsSetNode::TfsSetNode(TfsSetExpression* ASet) : TfsOperandNode(NullVariant), FSetExpression(ASet) {
  FTyp = fvtVariant;
  FConstValue = nullptr;
}
TfsSetNode::~TfsSetNode() { delete FSetExpression; }
Variant TfsSetNode::GetValue() { return FSetExpression->GetValue(); }

TfsExpression::TfsExpression(TfsScript* Script)
    : TfsCustomExpression(String(), fvtVariant, String()), FScript(Script) {
  FNode = new TNoneNode;
  FCurNode = FNode;
}

TfsExpression::~TfsExpression() { delete FNode; }

void TfsExpression::AttachOperand(TfsExpressionNode* Node) {
  Node->SetSourcePos(FSourcePos);
  FCurNode->AttachChild(Node);
  if (Node->FParent != FCurNode) {
    delete Node;
    throw Exception(SIncompatibleTypes);
  }
  FCurNode = Node;
}

void TfsExpression::AddConst(const Variant& AValue) { AttachOperand(new TfsOperandNode(AValue)); }

void TfsExpression::AddDesignator(TfsDesignator* ADesignator) { AttachOperand(new TfsDesignatorNode(ADesignator)); }

void TfsExpression::AddSet(TfsSetExpression* ASet) { AttachOperand(new TfsSetNode(ASet)); }

void TfsExpression::AddOperator(const String& Op) {
  TfsExpressionNode* N = MakeOperatorNode(Op);
  N->SetSourcePos(FSourcePos);
  if (Op == u"(" || Op == u"unminus" || Op == u"not") {
    AttachOperand(N);
    return;
  }
  if (Op == u")") {
    TfsExpressionNode* C = FCurNode;
    while (C && C->Priority() <= N->Priority()) C = C->FParent;
    delete N;
    if (!C || C->Priority() != 6) return;  // no open bracket: nothing to close
    TfsExpressionNode* P = C->FParent;
    TfsExpressionNode* contents = C->FLeft;
    C->FLeft = nullptr;
    P->DetachChild(C);
    delete C;
    if (contents) {
      contents->FParent = nullptr;
      P->AttachChild(contents);
      FCurNode = contents;
    } else {
      FCurNode = P;
    }
    return;
  }
  if (FCurNode == FNode) {
    FNode->AttachChild(N);
    if (N->FParent != FNode) {
      delete N;
      return;
    }
    FCurNode = N;
    return;
  }
  TfsExpressionNode* C = FCurNode;
  TfsExpressionNode* L = nullptr;
  if (C->Priority() != 6 || C->FLeft) {
    L = C;
    C = C->FParent;
  }
  while (C->FParent && N->Priority() >= C->Priority()) {
    L = C;
    C = C->FParent;
  }
  C->DetachChild(L);
  C->AttachChild(N);
  N->AttachChild(L);
  FCurNode = N;
}

TfsTypeRec TfsExpression::InferNodeType(TfsExpressionNode* Node, String& ErrorPos) {
  TfsTypeRec r;
  if (!Node) return r;
  auto* op = dynamic_cast<TfsOperatorNode*>(Node);
  if (!op) {
    r.Typ = Node->Typ();
    r.TypeName = Node->TypeName();
    return r;
  }
  const TfsTypeRec L = InferNodeType(Node->FLeft, ErrorPos);
  const TfsTypeRec R = InferNodeType(Node->FRight, ErrorPos);
  const TfsOperatorType o = op->Op();
  if (L.Typ == fvtBool && R.Typ == fvtBool) op->FOptimizeBool = true;
  if (o == opIn) op->FSetBits = R.Typ == fvtEnum && IsSetTypeName(R.TypeName, FScript);
  bool fits;
  if (o == opIs && L.Typ == fvtClass && R.Typ == fvtClass) {
    fits = true;
  } else {
    fits = TypeAcceptsValue(L, R, FScript);
    if (fits) {
      switch (L.Typ) {
        case fvtBool:
          fits = o == opNonEq || o == opEq || o == opOr || o == opXor || o == opAnd || o == opNot;
          break;
        case fvtChar:
        case fvtString:
          fits = IsComparison(o) || o == opPlus || o == opIn;
          break;
        case fvtClass:
        case fvtArray:
          fits = o == opNonEq || o == opEq;
          break;
        default:
          break;
      }
    }
  }
  if (fits) {
    r = L;
    auto isInt = [](TfsVarType t) { return t == fvtInt || t == fvtInt64; };
    if ((L.Typ == fvtInt && R.Typ == fvtFloat) || (L.Typ == fvtFloat && R.Typ == fvtInt)) r.Typ = fvtFloat;
    if ((L.Typ == fvtFloat && R.Typ == fvtInt64) || (L.Typ == fvtInt64 && R.Typ == fvtFloat)) r.Typ = fvtFloat;
    if (o == opDivFloat && isInt(L.Typ) && isInt(R.Typ)) r.Typ = fvtFloat;
    if (IsComparison(o) || o == opIn || o == opIs) {
      r.Typ = fvtBool;
      r.TypeName.clear();
    }
  } else if (ErrorPos.empty()) {
    ErrorPos = Node->SourcePos();
    if (ErrorPos.empty()) ErrorPos = u"0:0";
  }
  Node->SetTyp(r.Typ);
  return r;
}

String TfsExpression::Finalize() {
  TfsExpressionNode* root = FNode->FLeft;
  FNode->FLeft = nullptr;
  delete FNode;
  if (!root) root = new TfsOperandNode(NullVariant);
  root->FParent = nullptr;
  FNode = root;
  FCurNode = root;
  String errorPos;
  const TfsTypeRec t = InferNodeType(FNode, errorPos);
  FTyp = t.Typ;
  FTypeName = t.TypeName;
  auto* d = dynamic_cast<TfsDesignatorNode*>(FNode);
  FIsReadOnly = !(d && !d->Designator()->IsReadOnly());
  return errorPos;
}

String TfsExpression::Optimize(TfsDesignator* Designator) {
  String result = u" ";
  auto* vd = dynamic_cast<TfsVariableDesignator*>(Designator);
  auto* op = dynamic_cast<TfsOperatorNode*>(FNode);
  if (!vd || !op) return result;
  const TfsOperatorType o = op->Op();
  if (o == opPlus && op->FStrCat) {
    // x := x & e: the concatenation statement reads x, then e.
    auto* dn = dynamic_cast<TfsDesignatorNode*>(op->FLeft);
    auto* v = dn ? dynamic_cast<TfsVariableDesignator*>(dn->Designator()) : nullptr;
    if (!v || v->RefItem() != vd->RefItem() || !op->FRight) return result;
    TfsExpressionNode* keep = op->FRight;
    op->FRight = nullptr;
    keep->FParent = nullptr;
    delete FNode;
    FNode = FCurNode = keep;
    return u"&";
  }
  if (!((o == opPlus && !op->FStrCat) || o == opMinus || o == opMul || o == opDivFloat)) return result;
  auto sameVar = [&](TfsExpressionNode* n) {
    auto* dn = dynamic_cast<TfsDesignatorNode*>(n);
    if (!dn) return false;
    auto* v = dynamic_cast<TfsVariableDesignator*>(dn->Designator());
    return v && v->RefItem() == vd->RefItem();
  };
  const char16_t* texts[] = {u"+", u"-", u"*", u"/"};
  const Integer idx = o == opPlus ? 0 : o == opMinus ? 1 : o == opMul ? 2 : 3;
  if (sameVar(op->FLeft) && op->FRight) {
    TfsExpressionNode* keep = op->FRight;
    op->FRight = nullptr;
    keep->FParent = nullptr;
    delete FNode;
    FNode = FCurNode = keep;
    return texts[idx];
  }
  const TfsVarType vt = vd->RefItem() ? vd->RefItem()->Typ() : fvtVariant;
  if (sameVar(op->FRight) && op->FLeft && (o == opPlus || o == opMul) && vt != fvtString && vt != fvtVariant) {
    TfsExpressionNode* keep = op->FLeft;
    op->FLeft = nullptr;
    keep->FParent = nullptr;
    delete FNode;
    FNode = FCurNode = keep;
    return texts[idx];
  }
  return result;
}

TfsCustomVariable* TfsExpression::SingleItem() {
  if (auto* d = dynamic_cast<TfsDesignatorNode*>(FNode)) return d->Var();
  if (dynamic_cast<TfsOperandNode*>(FNode)) return FNode;
  return nullptr;
}

void TfsExpression::DoSetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  if (auto* d = dynamic_cast<TfsDesignatorNode*>(FNode)) d->Designator()->SetValue(Value);
}
