#pragma once
// The report's expression cache: every distinct expression text is compiled once, as a
// function of a second script whose parent is the calling script, and run on each request.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/rtl/Types.h"

class TfsScript;
class TfsCustomVariable;

class TfrxExpressionCache {
 public:
  // AScript is the report script (its main-program flag is cleared while an expression runs).
  explicit TfrxExpressionCache(TfsScript* AScript);
  ~TfrxExpressionCache();
  TfrxExpressionCache(const TfrxExpressionCache&) = delete;
  TfrxExpressionCache& operator=(const TfrxExpressionCache&) = delete;

  // Forgets every compiled expression and clears the second script.
  void Clear();
  // The value of Expression, compiled on first use in the expression language. A failed
  // compile or run leaves Null and the message in ErrorMsg; nothing raises.
  Variant Calc(const String& Expression, String& ErrorMsg, TfsScript* AScript);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  const String& ScriptLanguage() const { return FScriptLanguage; }
  void SetScriptLanguage(const String& Value) { FScriptLanguage = Value; }
  // Number of compiled expressions.
  Integer Count() const { return static_cast<Integer>(FEntries.size()); }
  TfsScript* Script() const { return FScript.get(); }

 private:
  struct TEntry {
    String Expression;
    TfsCustomVariable* Function;
  };
  String KeyOf(const String& Expression) const;
  void Rebuild();

  std::vector<TEntry> FEntries;
  std::unordered_map<String, size_t> FIndex;
  // The same entries by their exact text: a repeated text is found without folding its case.
  std::unordered_map<String, size_t> FExactIndex;
  TfsScript* FMainScript;
  std::unique_ptr<TfsScript> FScript;
  String FScriptLanguage = u"PascalScript";
  bool FCaseSensitive = false;
};
