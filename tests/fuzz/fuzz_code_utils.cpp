// The script code helpers on any script: the first line names the dialect (known or not), the
// rest is the script. Every routine runs; results must be -1 or a line of the script, and
// adding a handler adds exactly five lines at the place found, or none.
// fuzz-libs: report_designer report_model
#include <cstdlib>

#include "platform/rtl/Lists.h"
#include "report/designer/frxCodeUtils.h"
#include "report/model/frxClass.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

bool LineOrNone(Integer Result, const TStrings& Code) { return Result == -1 || (Result >= 0 && Result < Code.Count()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    AddCodeDialects();
    return true;
  }();
  (void)started;
  const String text = fuzz::Text(data, size);
  const size_t eol = text.find(u'\n');
  String language = text.substr(0, eol);
  if (!language.empty() && language.back() == u'\r') language.pop_back();
  TStringList code;
  if (eol != String::npos) code.SetText(text.substr(eol + 1));

  const PTypeInfo events[] = {TypeInfo_TfrxNotifyEvent(), TypeInfo_TfrxKeyEvent(), TypeInfo_TfrxRunDialogsEvent()};
  TStringList list;
  for (PTypeInfo e : events) {
    ListEventHandlers(&code, language, e, &list);
    // Looking a listed name up again answers a line or none (a name with odd characters may not match).
    for (Integer i = 0; i < list.Count(); ++i) Check(LineOrNone(FindEventHandler(&code, language, list[i]), code));
  }
  Check(LineOrNone(FindEventHandler(&code, language, u"Memo1OnBeforePrint"), code));
  const Integer place = FindHandlerPlace(&code, language);
  Check(LineOrNone(place, code));

  const Integer before = code.Count();
  const Integer caret = AddEventHandler(&code, language, TypeInfo_TfrxNotifyEvent(), u"Memo1OnBeforePrint");
  if (caret < 0) {
    Check(code.Count() == before);
  } else {
    Check(place >= 0 && caret == place + 3 && code.Count() == before + 5);
  }

  TStringList empty;
  empty.Add(u"old");
  EmptyScript(&empty, language);
  Check(empty.Count() == 0 || empty.Count() == 3);
  return 0;
}
