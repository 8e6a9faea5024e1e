#pragma once
// Expressions: a binary tree of operand and operator nodes that the compiler builds by
// feeding operands and operator texts in source order; the tree is ordered by operator
// priority as the pieces arrive, type-checked by Finalize and evaluated by reading the root.
#include "script/fs_iinterpreter.h"
#include "script/fs_ivalues.h"

enum TfsOperatorType {
  opNone, opGreat, opLess, opLessEq, opGreatEq, opNonEq, opEq, opPlus, opMinus, opOr, opXor, opMul,
  opDivFloat, opDivInt, opMod, opAnd, opShl, opShr, opLeftBracket, opRightBracket, opNot, opUnMinus,
  opIn, opIs
};

class TfsExpressionNode : public TfsCustomVariable {
  FENWIC_CLASS(TfsExpressionNode, TfsCustomVariable)
 public:
  TfsExpressionNode() : TfsCustomVariable(String(), fvtVariant, String()) {}
  ~TfsExpressionNode() override;
  void AttachChild(TfsExpressionNode* Node);
  void DetachChild(TfsExpressionNode* Node);
  virtual Integer Priority() const = 0;
  // The node's value in place, for reading without a call and a copy: a constant's value, or
  // the value of a plain variable that no value handler reads; nullptr for every other node.
  const Variant* DirectValue() const {
    if (FConstValue) return FConstValue;
    if (FDirectVar && !FDirectVar->OnGetVarValue()) return FDirectVar->PValue();
    return nullptr;
  }
  TfsExpressionNode* FLeft = nullptr;
  TfsExpressionNode* FRight = nullptr;
  TfsExpressionNode* FParent = nullptr;

 protected:
  const Variant* FConstValue = nullptr;
  TfsCustomVariable* FDirectVar = nullptr;
};

class TfsOperandNode : public TfsExpressionNode {
  FENWIC_CLASS(TfsOperandNode, TfsExpressionNode)
 public:
  explicit TfsOperandNode(const Variant& AValue);
  Integer Priority() const override { return 0; }
  Variant GetValue() override { return fs_values::Copy(FValue); }
};

class TfsDesignatorNode : public TfsOperandNode {
  FENWIC_CLASS(TfsDesignatorNode, TfsOperandNode)
 public:
  explicit TfsDesignatorNode(TfsDesignator* ADesignator);
  ~TfsDesignatorNode() override;
  TfsDesignator* Designator() const { return FDesignator; }
  TfsCustomVariable* Var() const { return FVar; }
  Variant GetValue() override { return FVar->GetValue(); }

 private:
  TfsDesignator* FDesignator;
  TfsCustomVariable* FVar;
};

class TfsSetNode : public TfsOperandNode {
  FENWIC_CLASS(TfsSetNode, TfsOperandNode)
 public:
  explicit TfsSetNode(TfsSetExpression* ASet);
  ~TfsSetNode() override;
  TfsSetExpression* SetExpression() const { return FSetExpression; }
  Variant GetValue() override;

 private:
  TfsSetExpression* FSetExpression;
};

class TfsOperatorNode : public TfsExpressionNode {
  FENWIC_CLASS(TfsOperatorNode, TfsExpressionNode)
 public:
  explicit TfsOperatorNode(TfsOperatorType Op) : FOp(Op) {}
  TfsOperatorType Op() const { return FOp; }
  bool FOptimizeBool = false;
  bool FStrCat = false;
  // "in" whose right operand is of a set type: a value that is no set constructor's array
  // is the set's bits (a set property reads so).
  bool FSetBits = false;

 protected:
  TfsOperatorType FOp;
};

class TfsExpression : public TfsCustomExpression {
  FENWIC_CLASS(TfsExpression, TfsCustomExpression)
 public:
  explicit TfsExpression(TfsScript* Script);
  ~TfsExpression() override;

  void AddConst(const Variant& AValue);
  void AddDesignator(TfsDesignator* ADesignator);
  void AddSet(TfsSetExpression* ASet);
  void AddOperator(const String& Op);
  // Ends the building and checks the operand types; the position of the first operator
  // whose operands do not fit, or "".
  String Finalize();
  // For an assignment to Designator: "+", "-", "*", "/" or "&" (string concatenation) when
  // the tree was rewritten to the right-hand operand (x := x op e), else " ".
  String Optimize(TfsDesignator* Designator);
  // A lone constant, set or variable the assignment can read directly; nullptr otherwise.
  TfsCustomVariable* SingleItem();
  // The root of the tree: reading it gives the expression's value.
  TfsExpressionNode* Root() const { return FNode; }
  const String& Source() const { return FSource; }
  void SetSource(const String& Value) { FSource = Value; }

  Variant GetValue() override {
    if (const Variant* v = FNode->DirectValue()) return fs_values::Copy(*v);
    return FNode->GetValue();
  }
  void DoSetValue(const Variant& Value) override;

 private:
  void AttachOperand(TfsExpressionNode* Node);
  TfsTypeRec InferNodeType(TfsExpressionNode* Node, String& ErrorPos);
  TfsExpressionNode* FNode;
  TfsExpressionNode* FCurNode;
  TfsScript* FScript;
  String FSource;
};
