// The script code helpers on a 20,000-line PascalScript of 2,000 procedures of mixed event
// types (with comments and a main block): listing the handlers of one event, finding the last
// procedure, the place of a new handler and adding one; the peer is a PCRE2 JIT pattern (16-bit
// code units, case-insensitive) finding the same procedure heads in the same lines of the same
// list. Also the text object editor's menu and its Word Wrap over 2,000 selected text objects.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgnEditors.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

constexpr int kProcedures = 2000;

// Event types in turn, with a procedure body of six lines, so that the script has 20,000
// lines before its main block.
struct TScript {
  TStringList Lines;
  String LastName;
  TScript() {
    AddCodeDialects();
    const PTypeInfo events[] = {TypeInfo_TfrxNotifyEvent(), TypeInfo_TfrxKeyEvent(), TypeInfo_TfrxMouseEvent(),
                                TypeInfo_TfrxCloseQueryEvent()};
    for (int i = 0; i < kProcedures; ++i) {
      const String name = u"Handler" + IntToStr(i);
      Lines.Add(u"procedure " + name + GetEventParams(events[i % 4], u"PascalScript"));
      Lines.Add(u"begin");
      Lines.Add(u"  { a note about " + name + u" }");
      Lines.Add(u"  Memo1.Text := 'value ' + IntToStr(" + IntToStr(i) + u");");
      Lines.Add(u"  if Memo1.Visible then");
      Lines.Add(u"  begin");
      Lines.Add(u"    Memo1.Lines.BeginUpdate;");
      Lines.Add(u"  end;");
      Lines.Add(u"end;");
      Lines.Add(String());
      LastName = name;
    }
    Lines.Add(u"begin");
    Lines.Add(u"  Report.Variables['Start'] := Now;");
    Lines.Add(u"end.");
  }
};

TScript& Script() {
  static TScript s;
  return s;
}

void BM_CodeUtils_ListEventHandlers(benchmark::State& state) {
  TScript& s = Script();
  TStringList list;
  for (auto _ : state) {
    ListEventHandlers(&s.Lines, u"PascalScript", TypeInfo_TfrxNotifyEvent(), &list);
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["found"] = list.Count();
}
BENCHMARK(BM_CodeUtils_ListEventHandlers)->Unit(benchmark::kMillisecond);

// The same heads found by a compiled JIT pattern, line by line through the same list.
void Peer_PCRE2_ListEventHandlers(benchmark::State& state) {
  TScript& s = Script();
  const String params = GetEventParams(TypeInfo_TfrxNotifyEvent(), u"PascalScript");
  String pattern = u"^[ \\t]*procedure[ \\t]*([^(]*?)[ \\t]*\\Q" + params + u"\\E[ \\t]*$";
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), PCRE2_CASELESS,
                                 &error, &offset, nullptr);
  if (!re || pcre2_jit_compile(re, PCRE2_JIT_COMPLETE) != 0) {
    state.SkipWithError("the pattern does not compile");
    if (re) pcre2_code_free(re);
    return;
  }
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  TStringList list;
  for (auto _ : state) {
    list.Clear();
    const Integer n = s.Lines.Count();
    for (Integer i = 0; i < n; ++i) {
      const String& line = s.Lines.StringRef(i);
      if (pcre2_jit_match(re, reinterpret_cast<PCRE2_SPTR>(line.c_str()), line.size(), 0, 0, md, nullptr) > 1) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        list.Add(line.substr(ov[2], ov[3] - ov[2]));
      }
    }
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["found"] = list.Count();
  pcre2_match_data_free(md);
  pcre2_code_free(re);
}
BENCHMARK(Peer_PCRE2_ListEventHandlers)->Unit(benchmark::kMillisecond);

void BM_CodeUtils_FindEventHandlerOfTheLast(benchmark::State& state) {
  TScript& s = Script();
  for (auto _ : state) benchmark::DoNotOptimize(FindEventHandler(&s.Lines, u"PascalScript", s.LastName));
}
BENCHMARK(BM_CodeUtils_FindEventHandlerOfTheLast)->Unit(benchmark::kMillisecond);

void BM_CodeUtils_FindHandlerPlace(benchmark::State& state) {
  TScript& s = Script();
  for (auto _ : state) benchmark::DoNotOptimize(FindHandlerPlace(&s.Lines, u"PascalScript"));
}
BENCHMARK(BM_CodeUtils_FindHandlerPlace)->Unit(benchmark::kMillisecond);

// Each run adds one handler to a copy of the script and then takes its five lines out again
// (not timed), so every run meets the same script without copying it each time.
void BM_CodeUtils_AddEventHandler(benchmark::State& state) {
  TScript& s = Script();
  TStringList copy;
  copy.Assign(&s.Lines);
  for (auto _ : state) {
    const Integer body =
        AddEventHandler(&copy, u"PascalScript", TypeInfo_TfrxNotifyEvent(), u"Memo1OnBeforePrint");
    state.PauseTiming();
    if (body < 3) {
      state.SkipWithError("no place for the handler");
      break;
    }
    for (int k = 0; k < 5; ++k) copy.Delete(body - 3);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CodeUtils_AddEventHandler)->Unit(benchmark::kMillisecond);

// --- the text object editor over 2,000 selected text objects

struct TMemoPage {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  std::unique_ptr<TTestDesigner> Designer;
  TfrxMemoView* First = nullptr;
  TMemoPage() {
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    frxDesignerStartup();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    auto* band = new TfrxMasterData(Page);
    band->SetName(u"MasterData1");
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    for (int i = 0; i < 2000; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetBounds((i % 20) * 30, (i / 20) * 20, 30, 20);
      m->SetText(u"text");
      Designer->SelectedObjects()->Add(m);
      if (!First) First = m;
    }
  }
};

TMemoPage& Memos() {
  static TMemoPage p;
  return p;
}

void BM_MemoEditor_GetMenuItems_2000Selected(benchmark::State& state) {
  TMemoPage& p = Memos();
  for (auto _ : state) {
    TPopupMenu menu(nullptr);
    std::unique_ptr<TfrxComponentEditor> e(
        GetComponentEditorRegistry()->GetComponentEditor(p.First, p.Designer.get(), &menu));
    e->GetMenuItems();
    benchmark::DoNotOptimize(menu.Items()->Count());
  }
}
BENCHMARK(BM_MemoEditor_GetMenuItems_2000Selected)->Unit(benchmark::kMillisecond);

void BM_MemoEditor_ExecuteWordWrap_2000Selected(benchmark::State& state) {
  TMemoPage& p = Memos();
  bool on = true;
  for (auto _ : state) {
    std::unique_ptr<TfrxComponentEditor> e(
        GetComponentEditorRegistry()->GetComponentEditor(p.First, p.Designer.get(), nullptr));
    benchmark::DoNotOptimize(e->Execute(4, on));
    on = !on;
  }
}
BENCHMARK(BM_MemoEditor_ExecuteWordWrap_2000Selected)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
