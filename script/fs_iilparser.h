#pragma once
// The compiler front end: walks a language's grammar over the source text (a backtracking
// recursive descent that pulls tokens from the scanner on demand) and writes the intermediate
// code, an XML document whose elements the grammar's node and add attributes name.
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "script/fs_iparser.h"
#include "script/fs_xml.h"

class TfsScript;
class TfsDesignator;
class TfsExpression;
class TfsSetExpression;
class TfsStatement;
class TfsCustomVariable;
class TfsClassVariable;
class TfsProcVariable;
class TfsWithStmt;
struct TfsTypeRec;

class TfsILParser : public TObject {
  FENWIC_CLASS(TfsILParser, TObject)
 public:
  explicit TfsILParser(TfsScript* AProgram);
  ~TfsILParser() override;

  // Takes the grammar of the named language and configures the scanner from it. An unknown
  // name raises SLangNotFound. A language's grammar is read and prepared once per process
  // (again only after RegisterGrammar replaces it); every parser shares that read-only copy.
  void SelectLanguage(const String& LangName);
  // Compiles Text into ILScript; true on success. Syntax errors do not raise: the first one
  // recorded goes to the script's ErrorMsg and ErrorPos ("line:col"); both are empty on
  // success.
  bool MakeILScript(const String& Text);

  TfsXMLDocument* ILScript() const { return FILScript; }
  // The selected language's grammar document (shared, read-only); null before SelectLanguage.
  const TfsXMLDocument* Grammar() const;
  TfsParser* Parser() const { return FParser; }
  const String& LangName() const { return FLangName; }
  bool NeedDeclareVars() const { return FNeedDeclareVars; }
  const String& UnitName() const { return FUnitName; }
  void SetUnitName(const String& Value) { FUnitName = Value; }
  TStringList* UsesList() const { return FUsesList; }
  TfsScript* Program() const { return FProgram; }

  // Builds the program objects of ILScript into the script: declarations into its item
  // table (and the local scripts of its routines), statements into its statement lists.
  // Compile errors do not raise: the message goes to the script's ErrorMsg with the position
  // of the element being processed in ErrorPos.
  void ParseILScript();

  enum TfsEmitOp { emNone, emCreate, emFree };
  // An access path from a dsgn element (see the .cpp); raises on errors.
  TfsDesignator* DoDesignator(TfsXMLItem* Xml, TfsScript* Prog, TfsEmitOp EmitOp = emNone);
  TfsExpression* BuildExpression(TfsXMLItem* Xml, TfsScript* Prog);
  TfsSetExpression* BuildSet(TfsXMLItem* Xml, TfsScript* Prog);

  // Most grammar elements that may be open at once; a deeper program is refused with a
  // compile error instead of exhausting the stack.
  static constexpr Integer MaxNesting = 3000;

 private:
  struct TRule;
  struct TLanguage;
  static std::shared_ptr<const TLanguage> LoadLanguage(const String& LangName);
  static void CompileGrammar(TLanguage& L);
  bool MatchGrammarRule(Integer Index);
  [[gnu::noinline]] bool WalkLoop(const TRule& E, Integer Start);
  [[gnu::noinline]] bool ReadToken(const TRule& E, String& Token);
  [[gnu::noinline]] void EmitAdd(const TRule& E, const String& Token);
  [[gnu::noinline]] void AbortTooDeep();
  [[noreturn, gnu::noinline]] void RaiseInvalidLanguage();
  [[gnu::noinline]] void CloseRuleNode(const TRule& E, Integer Start, size_t Mark, bool Success);
  [[gnu::noinline]] void RecordRuleError(const TRule& E, Integer Start);
  void IncludeUnitSource(const String& UnitName, size_t& InsertAt);
  bool TokenMatches(const TRule& E, const String& Token) const;

  // Building program objects (fs_iilbuild.cpp).
  void ParseProgramNode(TfsXMLItem* Xml, TfsScript* Prog);
  void DeclareRoutines(TfsXMLItem* Xml, TfsScript* Prog);
  void BuildStatementList(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildStatement(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildAssign(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildCall(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List, TfsEmitOp EmitOp);
  void BuildIf(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildCase(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildVbFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildCppFor(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildWhile(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildRepeat(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildTry(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildReturn(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildWith(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  void BuildVarDecl(TfsXMLItem* Xml, TfsScript* Prog, TfsStatement* List);
  TfsCustomVariable* MakeVariable(TfsXMLItem* Xml, TfsScript* Prog, bool IsVarParam, bool AsParam,
                                  TfsStatement* List, const String& Name);
  void BuildConstDecl(TfsXMLItem* Xml, TfsScript* Prog);
  void DeclareProcedure(TfsXMLItem* Xml, TfsScript* Prog, bool IsFunction);
  void BuildParameters(TfsXMLItem* Xml, TfsProcVariable* Proc);
  void BuildRoutineBody(TfsXMLItem* Xml, TfsScript* Prog);
  void BuildUses(TfsXMLItem* Xml, TfsScript* Prog);
  TfsTypeRec ResolveTypeName(const String& Name);
  TfsCustomVariable* LookUpVariable(TfsScript* Prog, const String& Name);
  TfsClassVariable* RequireClass(const String& Name);
  void CheckNotDeclared(TfsScript* Prog, const String& Name);
  void CheckAssignable(TfsCustomVariable* Target, TfsCustomVariable* Value);
  bool ResolveThroughWith(TfsXMLItem* Xml, TfsScript* Prog, TfsDesignator* D, const String& Name, bool& LateBound);
  void AttachOLEHelpers(TfsXMLItem* Xml, Integer From, TfsDesignator* D, TfsScript* Prog);
  TfsDesignator* Specialize(TfsDesignator* D);
  void CheckParams(TfsDesignator* D, TfsScript* Prog);
  void AddExpressionChildren(TfsXMLItem* Xml, TfsExpression* E, TfsScript* Prog);
  void SetErrorPosFrom(TfsXMLItem* Xml);
  Integer FBuildDepth = 0;

  TfsXMLItem* FProgRoot = nullptr;
  std::vector<std::pair<String, TfsWithStmt*>> FWithList;

  TfsScript* FProgram;
  // The selected language: its grammar document and the rules prepared from it.
  std::shared_ptr<const TLanguage> FLanguage;
  TfsXMLDocument* FILScript;
  TfsParser* FParser;
  String FLangName;
  bool FNeedDeclareVars = true;
  String FUnitName;
  TStringList* FUsesList;

  // The grammar's rules as the walker uses them (those of FLanguage).
  const TRule* FRules = nullptr;
  Integer FProgramRule = -1;

  // State of one MakeILScript run.
  std::vector<String> FLines;
  String FErrorMsg, FErrorPos;
  bool FFinalError = false;
  bool FAborted = false;
  Integer FDepth = 0;
  Integer FDepthBase = 0;
};
