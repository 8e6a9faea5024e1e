// The designer's property editors, offscreen: the registry's choice for every published
// property of 100 selected memos with every entry of the program registered; the shown text of
// the four unit editors over 1,000 objects in centimetres; 1,000 rows of each owner-drawn
// editor (check box, brush sample, frame-style sample) drawn into a bitmap; the event row's
// value list over a 20,000-line script.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditors.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"

namespace {

// Each TMemos calls this, so the flag makes the startup and the registration of the editor entries
// run once per process.
void Start() {
  static bool started = false;
  if (started) return;
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
  frxRegisterPropertyEditorEntries();
  AddCodeDialects();
  started = true;
}

// One report with a page, a band and N memos, named Memo1 to MemoN. Memos holds plain pointers and
// deletes nothing.
struct TMemos {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page;
  std::vector<TfrxMemoView*> Memos;
  explicit TMemos(int N) {
    Start();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Page->SetDefaults();
    auto* band = new TfrxMasterData(Page);
    band->SetName(u"Band1");
    for (int i = 0; i < N; ++i) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Memo" + IntToStr(i + 1));
      // Geometry differs from memo to memo: index 10 gets left 15, top 3 * 3.25 = 9.75 and width
      // 96 + 10 = 106. The height is the same for all.
      m->SetBounds(i * 1.5L, i % 7 * 3.25L, 96 + i % 11, 18.9L);
      Memos.push_back(m);
    }
  }
};

// The lookup the inspector makes for every row of every selected object.
void BM_RegistryLookupOf100Memos(benchmark::State& State) {
  TMemos memos(100);
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  const std::vector<PPropInfo> props = GetSortedPropList(TfrxMemoView::StaticClass());
  Integer found = 0;
  for (auto _ : State) {
    for (TfrxMemoView* m : memos.Memos)
      for (PPropInfo p : props) found += reg->GetPropertyEditor(p->PropType, m, p->Name) >= 0;
    benchmark::DoNotOptimize(found);
  }
  // Lookups in one iteration: 100 times the number of properties. found keeps growing over the
  // iterations and serves to keep the calls from being optimised away, so it isn't reported.
  State.counters["lookups"] = static_cast<double>(memos.Memos.size() * props.size());
  State.counters["entries"] = reg->Count();
}
BENCHMARK(BM_RegistryLookupOf100Memos)->Unit(benchmark::kMillisecond);

// Left, Top (pixels) of 1,000 memos and paper width and height (millimetres) of 1,000 pages,
// each through its own editor, shown in centimetres.
void BM_UnitEditorsGetValue1000(benchmark::State& State) {
  TMemos memos(1000);
  TfrxDesignerForm window(nullptr, &memos.Report);
  window.SetUnits(duCM);
  // The window and the memos are declared before the editors that point to them, so they are still
  // there when the editors are destroyed.
  std::vector<std::unique_ptr<TfrxPropertyEditor>> editors;
  std::vector<std::unique_ptr<TfrxReportPage>> pages;
  PPropInfo left = GetPropInfo(TfrxMemoView::StaticClass(), u"Left");
  PPropInfo top = GetPropInfo(TfrxMemoView::StaticClass(), u"Top");
  PPropInfo pw = GetPropInfo(TfrxReportPage::StaticClass(), u"PaperWidth");
  PPropInfo ph = GetPropInfo(TfrxReportPage::StaticClass(), u"PaperHeight");
  // Takes ownership of the editor. The designer is set before the object is added, as in the other
  // benchmarks here.
  auto add = [&](TfrxPropertyEditor* E, TObject* O, PPropInfo P) {
    E->SetDesigner(&window);
    E->AddObject(O, P);
    editors.emplace_back(E);
  };
  for (int i = 0; i < 1000; ++i) {
    add(new TfrxLocSizeXProperty, memos.Memos[i], left);
    add(new TfrxLocSizeYProperty, memos.Memos[i], top);
    pages.push_back(std::make_unique<TfrxReportPage>(nullptr));
    // Widths cycle through 210, 210.5 and 211: index 5 gives 210 + 2 * 0.5 = 211. The height stays
    // as the constructor left it.
    pages.back()->SetPaperWidth(210 + i % 3 * 0.5L);
    add(new TfrxPaperXProperty, pages.back().get(), pw);
    add(new TfrxPaperYProperty, pages.back().get(), ph);
  }
  size_t chars = 0;
  for (auto _ : State) {
    // Four editors for each of the 1,000 indexes make 4,000 values an iteration; summing the
    // lengths uses every result.
    for (auto& e : editors) chars += e->GetValue().size();
    benchmark::DoNotOptimize(chars);
  }
  State.counters["values"] = static_cast<double>(editors.size());
}
BENCHMARK(BM_UnitEditorsGetValue1000)->Unit(benchmark::kMillisecond);

// 1,000 rows of one owner-drawn editor, 17 pixels high, into one bitmap.
void DrawRows(benchmark::State& State, const char* Prop, const std::function<void(TfrxMemoView*, int)>& Vary) {
  TMemos memos(1000);
  TTestDesigner designer(&memos.Report, memos.Page);
  std::vector<std::unique_ptr<TfrxPropertyEditor>> editors;
  TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
  for (int i = 0; i < 1000; ++i) {
    TfrxMemoView* m = memos.Memos[i];
    // The value is set before the editor is created and given its object.
    Vary(m, i);
    TObject* owner = m;
    String name = Utf8ToString(Prop);
    // Style is looked up on the memo's frame, the other names on the memo itself. The property
    // info, the registry lookup and AddObject below all have to get this same owner.
    if (name == u"Style") owner = m->Frame();
    PPropInfo p = GetPropInfo(owner, name);
    // The registry answers with an index that goes straight into GetPropertyEditorItem, so Prop
    // must name a property with a registered editor.
    TClass cls = reg->GetPropertyEditorItem(reg->GetPropertyEditor(p->PropType, owner, name))->EditorClass;
    auto* e = ObjectAs<TfrxPropertyEditor>(cls->Create(nullptr));
    e->SetDesigner(&designer);
    e->AddObject(owner, p);
    e->SetItemHeight(17);
    editors.emplace_back(e);
  }
  TBitmap bmp;
  bmp.SetSize(200, 17 * 50);
  TCanvas* c = bmp.Canvas();
  for (auto _ : State) {
    for (int i = 0; i < 1000; ++i) {
      // The bitmap holds 50 rows, so positions wrap: row 73 is drawn at 23 * 17 = 391. One
      // iteration goes over the bitmap 20 times.
      const int y = i % 50 * 17;
      editors[i]->OnDrawItem(c, Rect(0, y, 200, y + 17));
    }
    benchmark::DoNotOptimize(c->Pixel(5, 5));
  }
  State.counters["rows"] = 1000;
}
void BM_DrawBooleanRows1000(benchmark::State& State) {
  // AutoWidth is off for even rows and on for odd ones.
  DrawRows(State, "AutoWidth", [](TfrxMemoView* M, int I) { M->SetAutoWidth(I % 2); });
}
void BM_DrawBrushRows1000(benchmark::State& State) {
  // Values 0 to 7 in turn, so each gets 125 of the 1,000 rows.
  DrawRows(State, "BrushStyle", [](TfrxMemoView* M, int I) { M->SetBrushStyle(static_cast<TBrushStyle>(I % 8)); });
}
void BM_DrawFrameStyleRows1000(benchmark::State& State) {
  DrawRows(State, "Style", [](TfrxMemoView* M, int I) { M->Frame()->SetStyle(static_cast<TfrxFrameStyle>(I % 8)); });
}
BENCHMARK(BM_DrawBooleanRows1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBrushRows1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameStyleRows1000)->Unit(benchmark::kMillisecond);

// The event row's value list over a 20,000-line script of 5,000 procedures, a third of which
// fit the event.
void BM_EventValueList20000Lines(benchmark::State& State) {
  TMemos memos(1);
  TStringList script;
  for (int i = 0; i < 5000; ++i) {
    // Multiples of 3 get the Sender signature: P0, P3, P6 and so on, 1,667 of the 5,000. The
    // others take a var Result instead.
    script.Add(u"procedure P" + IntToStr(i) + (i % 3 ? u"(var Result: Boolean);" : u"(Sender: TfrxComponent);"));
    script.Add(u"begin");
    script.Add(u"  Memo1.Text := '" + IntToStr(i) + u"';");
    script.Add(u"end;");
  }
  script.Add(u"begin");
  script.Add(u"end.");
  memos.Report.SetScriptText(&script);
  TTestDesigner designer(&memos.Report, memos.Page);
  TfrxEventProperty e;
  e.SetDesigner(&designer);
  e.AddObject(memos.Memos[0], GetPropInfo(memos.Memos[0], u"OnBeforePrint"));
  for (auto _ : State) {
    e.GetValues();
    benchmark::DoNotOptimize(e.Values()->Count());
  }
  // 5,000 procedures of four lines plus the closing begin and end make 20,002.
  State.counters["lines"] = script.Count();
  State.counters["handlers"] = e.Values()->Count();
}
BENCHMARK(BM_EventValueList20000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
