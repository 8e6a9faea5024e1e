#include "script/fs_itools.h"

#include <memory>

#include "platform/rtl/SysUtils.h"
#include "script/fs_ibasic.h"
#include "script/fs_iconst.h"
#include "script/fs_icpp.h"
#include "script/fs_ijs.h"
#include "script/fs_ipascal.h"

namespace {

// Entries "name=grammar", in registration order.
TStringList* CreateLanguageList() {
  auto* list = new TStringList;
  list->Add(u"PascalScript=" + fsPascalScriptGrammar());
  list->Add(u"C++Script=" + fsCppScriptGrammar());
  list->Add(u"BasicScript=" + fsBasicScriptGrammar());
  list->Add(u"JScript=" + fsJScriptGrammar());
  return list;
}

TStringList* LanguageList() {
  static std::unique_ptr<TStringList> list(CreateLanguageList());
  return list.get();
}

Integer IndexOfLanguage(TStringList* list, const String& Name) {
  for (Integer i = 0; i < list->Count(); ++i) {
    const String& entry = list->StringRef(i);
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && AnsiSameText(StringView(entry).substr(0, eq), Name)) return i;
  }
  return -1;
}

}  // namespace

void RegisterGrammar(const String& Name, const String& Grammar) {
  TStringList* list = LanguageList();
  const Integer i = IndexOfLanguage(list, Name);
  if (i >= 0)
    list->SetStrings(i, Name + u"=" + Grammar);
  else
    list->Add(Name + u"=" + Grammar);
}

String FindGrammar(const String& Name) {
  TStringList* list = LanguageList();
  const Integer i = IndexOfLanguage(list, Name);
  if (i < 0) throw Exception(Format(SLangNotFound, {Name}));
  const String& entry = list->StringRef(i);
  return entry.substr(entry.find(u'=') + 1);
}

void ListGrammarNames(TStrings* List) {
  TStringList* list = LanguageList();
  List->Clear();
  for (Integer i = 0; i < list->Count(); ++i) {
    const String& entry = list->StringRef(i);
    const String name = entry.substr(0, entry.find(u'='));
    if (name.empty() || name[0] != u'@') List->Add(name);
  }
}
