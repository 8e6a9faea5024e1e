#pragma once
// Helpers of the script front-end tests: compiling a text and describing the intermediate code
// compactly.
#include <string>

#include "platform/rtl/Streams.h"
#include "script/fs_iilparser.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_xml.h"
#include "tests/TestText.h"

namespace fstest {

using ::U8;

// The lines joined, each followed by CR LF (as a script's Lines give them to the compiler).
inline String ScriptText(std::initializer_list<const char*> lines) {
  String r;
  for (const char* l : lines) r += Utf8ToString(l) + u"\r\n";
  return r;
}

// name[text](children...), without positions; the types element is left out.
inline std::string Describe(const TfsXMLItem* item) {
  std::string r = U8(item->Name());
  if (item->PropExists(u"text")) r += "[" + U8(item->Prop(u"text")) + "]";
  if (item->PropExists(u"unit")) r += "{" + U8(item->Prop(u"unit")) + "}";
  if (item->Count() > 0) {
    r += "(";
    for (Integer i = 0; i < item->Count(); ++i) {
      if (i) r += " ";
      r += Describe(item->Items(i));
    }
    r += ")";
  }
  return r;
}

// The program's statements and declarations (the children of the root without the types copy).
inline std::string DescribeProgram(const TfsXMLDocument* il) {
  std::string r;
  const TfsXMLItem* root = il->Root();
  for (Integer i = 0; i < root->Count(); ++i) {
    if (root->Items(i)->Name() == u"types" && i == root->Count() - 1) break;
    if (!r.empty()) r += " ";
    r += Describe(root->Items(i));
  }
  return r;
}

inline std::string SaveXML(const TfsXMLDocument* doc) {
  TMemoryStream m;
  doc->SaveToStream(&m);
  return m.Bytes();
}

struct CompileResult {
  bool Ok = false;
  std::string Code;      // DescribeProgram of the intermediate code
  std::string ErrorMsg;
  std::string ErrorPos;
  std::string ErrorUnit;
};

inline CompileResult Compile(const String& language, const String& text, TfsScript* script = nullptr) {
  TfsScript local;
  TfsScript* s = script ? script : &local;
  TfsILParser parser(s);
  parser.SelectLanguage(language);
  CompileResult r;
  r.Ok = parser.MakeILScript(text);
  if (r.Ok) r.Code = DescribeProgram(parser.ILScript());
  r.ErrorMsg = U8(s->ErrorMsg());
  r.ErrorPos = U8(s->ErrorPos());
  r.ErrorUnit = U8(s->ErrorUnit());
  return r;
}

inline CompileResult Compile(const char* language, std::initializer_list<const char*> lines,
                             TfsScript* script = nullptr) {
  return Compile(Utf8ToString(language), ScriptText(lines), script);
}

}  // namespace fstest
