#pragma once
// Helpers of the script run-time tests: a script with the built-ins, compiled from lines.
#include <string>

#include <gtest/gtest.h>

#include "platform/classes/Variants.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iinterpreter.h"
#include "tests/TestText.h"

namespace fsrun {

using ::U8;

inline String Text(std::initializer_list<const char*> lines) {
  String r;
  for (const char* l : lines) r += Utf8ToString(l) + u"\r\n";
  return r;
}

// A script of the given language with the built-ins registered.
struct Script {
  TfsScript S;
  explicit Script(const char16_t* lang = u"PascalScript") {
    S.AddRTTI();
    S.SetSyntaxType(lang);
  }
  // Compiles (after removing what an earlier compile declared: the items without an owner
  // tag; register host items with Tagged so that they stay); the compile error (message at
  // position) or "" on success.
  std::string Compile(const String& text) {
    S.ClearItems(nullptr);
    S.SetErrorMsg(String());
    S.SetErrorPos(String());
    S.Lines()->SetText(text);
    if (S.Compile()) return std::string();
    return U8(S.ErrorMsg()) + " at " + U8(S.ErrorPos());
  }
  // Compiles and runs; "" on success, the compile error or "run: <message>" otherwise.
  std::string Run(const String& text) {
    std::string e = Compile(text);
    if (!e.empty()) return e;
    try {
      S.Execute();
    } catch (const Exception& ex) {
      return "run: " + U8(ex.Message());
    }
    return std::string();
  }
  // Runs f with the script's owner tag set, so that what f registers survives Compile.
  template <class F>
  void Tagged(F&& f) {
    static const int tag = 0;
    S.SetAddedBy(&tag);
    f(S);
    S.SetAddedBy(nullptr);
  }
  std::string Str(const char16_t* name) { return U8(VarToStr(S.Variables(name))); }
  Variant Var(const char16_t* name) { return S.Variables(name); }
};

}  // namespace fsrun
