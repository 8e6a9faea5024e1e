/*
 * Evaluates expression texts by wrapping each in a small script function, compiling it once and
 * running the stored function afterwards. A request tries the exact text first, then the key that
 * may be case-folded, and compiles only when both miss. Both indexes hold positions in the same
 * entry list, which only grows until it is cleared as a whole, so the positions stay valid.
 */
#include "report/model/frxClass_exprcache.h"

#include "platform/rtl/SysUtils.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"

TfrxExpressionCache::TfrxExpressionCache(TfsScript* AScript)
    : FMainScript(AScript), FScript(std::make_unique<TfsScript>(nullptr)) {
  FScript->SetExtendedCharset(true);
}

// Defined here because the header only forward-declares the script class, and the owning pointer
// needs the complete type to delete it.
TfrxExpressionCache::~TfrxExpressionCache() = default;

void TfrxExpressionCache::Clear() {
  FEntries.clear();
  FIndex.clear();
  FExactIndex.clear();
  FScript->Clear();
}

String TfrxExpressionCache::KeyOf(const String& Expression) const {
  return FCaseSensitive ? Expression : AnsiUpperCase(Expression);
}

// Exact texts are dropped too: with case ignored, "abc" and "ABC" may share entry 0, which must
// end once case counts. If two entries fold to one key, emplace keeps the earlier.
void TfrxExpressionCache::Rebuild() {
  FIndex.clear();
  FExactIndex.clear();
  for (size_t i = 0; i < FEntries.size(); ++i) FIndex.emplace(KeyOf(FEntries[i].Expression), i);
}

void TfrxExpressionCache::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  Rebuild();
}

Variant TfrxExpressionCache::Calc(const String& Expression, String& ErrorMsg, TfsScript* AScript) {
  ErrorMsg.clear();
  // Set on hits as well, since the calling script can differ between requests.
  FScript->SetParent(AScript);
  TfsCustomVariable* Function = nullptr;
  auto Exact = FExactIndex.find(Expression);
  if (Exact != FExactIndex.end()) {
    Function = FEntries[Exact->second].Function;
  } else if (auto Found = FIndex.find(KeyOf(Expression)); Found != FIndex.end()) {
    Function = FEntries[Found->second].Function;
    FExactIndex.emplace(Expression, Found->second);
  } else {
    const String Key = KeyOf(Expression);
    // Names follow the entry count: do3f0, then do3f1. A failed compile adds no entry, so the next
    // attempt reuses its name.
    const String N = IntToStr(static_cast<Int64>(FEntries.size()));
    const String Name = u"do3f" + N;
    const String Lang = FScriptLanguage;
    String Program;
    if (SameText(Lang, u"PascalScript"))
      Program = u"function " + Name + u": Variant; begin Result := " + Expression + u" end; begin end.";
    else if (SameText(Lang, u"C++Script"))
      Program = u"Variant " + Name + u"() { return " + Expression + u"; } {}";
    else if (SameText(Lang, u"BasicScript"))
      Program = u"function " + Name + u"\r\nreturn " + Expression + u"\r\nend function";
    else if (SameText(Lang, u"JScript"))
      Program = u"function " + Name + u"() { return " + Expression + u"; }";
    const String Prefix = GetResourceTable()->Get(u"clExprError") + u" '" + Expression + u"': ";
    // An unknown language would run whatever program the second script held before.
    if (Program.empty()) {
      ErrorMsg = Prefix + u"Language '" + Lang + u"' not found";
      return Variant::Null();
    }
    FScript->SetSyntaxType(Lang);
    FScript->Lines()->SetText(Program);
    if (!FScript->Compile()) {
      // A leftover function would otherwise be found under that reused name.
      if (TfsCustomVariable* Partial = FScript->FindLocal(Name)) {
        FScript->Remove(Partial);
        delete Partial;
      }
      ErrorMsg = Prefix + FScript->ErrorMsg();
      return Variant::Null();
    }
    Function = FScript->FindLocal(Name);
    if (!Function) {
      ErrorMsg = Prefix + u"Unknown function " + Name;
      return Variant::Null();
    }
    FEntries.push_back({Expression, Function});
    FIndex.emplace(Key, FEntries.size() - 1);
    FExactIndex.emplace(Expression, FEntries.size() - 1);
  }

  // Restores the flag on return and on exceptions alike.
  struct TRestoreMainProg {
    TfsScript* S;
    bool Saved;
    ~TRestoreMainProg() {
      if (S) S->SetMainProg(Saved);
    }
  } restore{FMainScript, FMainScript ? FMainScript->MainProg() : false};
  if (FMainScript) FMainScript->SetMainProg(false);
  try {
    return Function->Value();
  } catch (const Exception& E) {
    ErrorMsg = E.Message();
    return Variant::Null();
  }
}
