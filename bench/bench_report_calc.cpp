// Report expressions: 100,000 records of a user dataset, five expressions per record through
// TfrxReport::Calc (field arithmetic, IIF on a comparison, a string with a formatted number,
// a report variable that holds an expression, and a SUM fed through the aggregate list), a
// cached evaluation of one field expression and the first compile of an expression. The peer
// is embedded Lua 5.4 compiling the same five expressions once, as functions over a record
// table, and calling them per record.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxAggregate.h"
#include "report/model/frxClass.h"
#include "report/model/frxClass_exprcache.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Both sides walk the same index range 0 to 99,999, and the per-record benchmarks start again at 0
// when they run longer.
constexpr int kRecords = 100000;

struct TRecord {
  int A;
  double B;
  std::string Name;
};

// The data is built once, on the first call, and then shared, so the report side and the Lua side
// evaluate identical values.
const std::vector<TRecord>& Records() {
  static const std::vector<TRecord> records = [] {
    std::vector<TRecord> r;
    r.reserve(kRecords);
    // Record 1 gets A = 37, B = 13 / 7.0 (about 1.857) and the name "Person 1". A stays within
    // 0..999, and dividing by 7.0 rather than 7 keeps a fraction for the formatted string to
    // round.
    for (int i = 0; i < kRecords; ++i)
      r.push_back({(i * 37) % 1000, ((i * 13) % 10000) / 7.0, "Person " + std::to_string(i % 977)});
    return r;
  }();
  return records;
}

// The engine's part of the aggregates: the list accumulates per record and answers SUM.
class TBenchEngine : public TfrxCustomEngine {
 public:
  explicit TBenchEngine(TfrxReport* R) : TfrxCustomEngine(R) {}
  // Neither pointer is owned. TReportRig sets both at the end of its constructor, and
  // GetAggregateValue uses List without a null check, so no aggregate may be evaluated before
  // that.
  TfrxAggregateList* List = nullptr;
  TfrxBand* Footer = nullptr;
  Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) override {
    return List->GetValue(Footer, 0, Name, Expression, Band, Flags);
  }
  bool Run() override { return true; }
};

// The names must match what TReportRig sets up: dataset D, variable Net and band MasterData1. With
// records 0 and 1 accumulated, record 1 gives about 75.857, 'small', 'Person 1: ' with 1.857 to
// two decimals, about 36.07 for Net (37 - 1.857 / 2) and 37 for the sum (0 + 37).
const String kExpressions[5] = {
    u"<D.\"A\"> * 2 + <D.\"B\">",
    u"IIF(<D.\"A\"> > 500, 'big', 'small')",
    u"<D.\"Name\"> + ': ' + FormatFloat('0.00', <D.\"B\">)",
    u"Net",
    u"SUM(<D.\"A\">, MasterData1)",
};

// Members are destroyed in reverse order, so the aggregate list goes before the report it was
// built on, and the report before the dataset registered with it. The OnGetValue lambda captures
// this, so a rig must stay at the address where it was constructed.
struct TReportRig {
  std::unique_ptr<TfrxUserDataSet> ds;
  std::unique_ptr<TfrxReport> report;
  std::unique_ptr<TfrxAggregateList> list;
  TfrxMasterData* master = nullptr;
  TfrxFooter* footer = nullptr;
  size_t current = 0;
  // The column values are converted to Variant ahead of time, so a field read inside the timed
  // loop does not include the UTF-8 conversion of the name.
  std::vector<Variant> a, b, name;

  TReportRig() {
    frxClassStartup();
    // The engine factory is a global, so it is replaced only while the report is constructed and
    // then put back. The static_cast to TBenchEngine further down relies on the engine having come
    // from this factory.
    const TfrxEngineClass saved = frxEngineClass;
    frxEngineClass = [](TfrxReport* R) -> TfrxCustomEngine* { return new TBenchEngine(R); };
    report = std::make_unique<TfrxReport>(nullptr);
    frxEngineClass = saved;
    report->EngineOptions()->SetNewSilentMode(simSilent);
    for (const TRecord& r : Records()) {
      a.push_back(Variant(r.A));
      b.push_back(Variant(r.B));
      name.push_back(Variant(Utf8ToString(r.Name)));
    }
    ds = std::make_unique<TfrxUserDataSet>(nullptr);
    ds->SetUserName(u"D");
    // Fields are read from whichever record current points at, so it must be set before
    // evaluating. A field name other than A or B yields the name column.
    ds->OnGetValue = [this](const String& Field, Variant& Value) {
      if (Field == u"A") Value = a[current];
      else if (Field == u"B") Value = b[current];
      else Value = name[current];
    };
    report->DataSets()->Add(ds.get());
    TfrxVariable* net = report->Variables()->Add();
    net->SetName(u"Net");
    net->SetValue(Variant(u"<D.\"A\"> - <D.\"B\"> / 2"));
    auto* page = new TfrxReportPage(report.get());
    page->SetName(u"Page1");
    master = new TfrxMasterData(page);
    master->SetName(u"MasterData1");
    footer = new TfrxFooter(page);
    footer->SetName(u"Footer1");
    page->FSubBands->Add(master);
    master->FFooter = footer;
    auto* memo = new TfrxMemoView(footer);
    memo->SetName(u"Total");
    // This is the one text on the page that mentions the aggregate, so it must be in place before
    // AddItems is given the page. It names the same function, expression and band as the last
    // entry of kExpressions.
    memo->SetText(u"[SUM(<D.\"A\">, MasterData1)]");
    report->PrepareScript();
    list = std::make_unique<TfrxAggregateList>(report.get());
    list->AddItems(page);
    auto* engine = static_cast<TBenchEngine*>(report->Engine());
    engine->List = list.get();
    engine->Footer = footer;
  }
  // One record: the aggregate accumulates, then the five expressions are evaluated.
  void Record(size_t i, benchmark::State& state) {
    // The index comes first because both the accumulation and the expressions read their fields
    // through it. AddValue precedes Calc so that SUM already includes this record, as the Lua
    // function adds before it returns.
    current = i;
    list->AddValue(master);
    for (const String& e : kExpressions) benchmark::DoNotOptimize(report->Calc(e));
    (void)state;
  }
};

void BM_Calc_FiveExpressionsPerRecord(benchmark::State& state) {
  TReportRig rig;
  size_t i = 0;
  for (auto _ : state) {
    rig.Record(i, state);
    // After record 99,999 the totals are cleared together with the index, so SUM never exceeds the
    // 49,950,000 of one full pass.
    if (++i == static_cast<size_t>(kRecords)) {
      i = 0;
      rig.list->ClearValues();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per record");
}
BENCHMARK(BM_Calc_FiveExpressionsPerRecord);

void BM_Calc_AllRecords(benchmark::State& state) {
  TReportRig rig;
  for (auto _ : state) {
    // Clearing first makes each iteration a complete pass that starts from an empty sum.
    rig.list->ClearValues();
    for (size_t i = 0; i < static_cast<size_t>(kRecords); ++i) rig.Record(i, state);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Calc_AllRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Calc_CachedFieldExpression(benchmark::State& state) {
  TReportRig rig;
  const String e = u"<D.\"A\"> + 1";
  // This call compiles the expression before timing starts, so the loop measures evaluation from
  // the cache. The loop sets current directly and leaves the aggregates alone.
  rig.report->Calc(e);
  size_t i = 0;
  for (auto _ : state) {
    rig.current = i;
    benchmark::DoNotOptimize(rig.report->Calc(e));
    if (++i == static_cast<size_t>(kRecords)) i = 0;
  }
}
BENCHMARK(BM_Calc_CachedFieldExpression);

void BM_Calc_FirstCompile(benchmark::State& state) {
  TReportRig rig;
  Integer n = 0;
  for (auto _ : state) {
    // Each iteration uses a new constant and therefore a new text, which fills the cache. Emptying
    // it every 1,000 expressions, with the clock stopped, bounds its size without counting the
    // clearing.
    if (n % 1000 == 0) {
      state.PauseTiming();
      rig.report->ExpressionCache()->Clear();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(rig.report->Calc(u"<D.\"A\"> * 2 + " + IntToStr(++n)));
  }
}
BENCHMARK(BM_Calc_FirstCompile);

// --- the peer: Lua 5.4 -------------------------------------------------------------------

const char* const kLuaExpressions[5] = {
    "return function(r) return r.A * 2 + r.B end",
    "return function(r) if r.A > 500 then return 'big' else return 'small' end end",
    "return function(r) return r.Name .. ': ' .. string.format('%.2f', r.B) end",
    "local net = function(r) return r.A - r.B / 2 end return function(r) return net(r) end",
    "local sum = 0 return function(r) sum = sum + r.A return sum end",
};

struct TLuaRig {
  lua_State* L = luaL_newstate();
  int fns[5] = {};
  int record = 0;
  TLuaRig() {
    luaL_openlibs(L);
    for (int k = 0; k < 5; ++k) {
      // Running the loaded chunk leaves the function it returns on the stack, and luaL_ref pops it
      // into the registry. Locals of the chunk such as sum live on as upvalues, which is how the
      // total survives between calls.
      if (luaL_loadstring(L, kLuaExpressions[k]) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) abort();
      fns[k] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_newtable(L);
    // One table serves all records; Record overwrites its three fields instead of allocating a new
    // table each time.
    record = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~TLuaRig() { lua_close(L); }
  void Record(size_t i) {
    const TRecord& r = Records()[i];
    lua_rawgeti(L, LUA_REGISTRYINDEX, record);
    lua_pushinteger(L, r.A);
    lua_setfield(L, -2, "A");
    lua_pushnumber(L, r.B);
    lua_setfield(L, -2, "B");
    lua_pushlstring(L, r.Name.data(), r.Name.size());
    lua_setfield(L, -2, "Name");
    for (int k = 0; k < 5; ++k) {
      // The function is pushed above the record table, so index -2 is the table to pass as the
      // argument. lua_call consumes both and leaves one result, and popping that brings the table
      // back to the top for the next function.
      lua_rawgeti(L, LUA_REGISTRYINDEX, fns[k]);
      lua_pushvalue(L, -2);
      lua_call(L, 1, 1);
      benchmark::DoNotOptimize(lua_type(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
};

void Peer_Lua_FiveExpressionsPerRecord(benchmark::State& state) {
  TLuaRig rig;
  size_t i = 0;
  for (auto _ : state) {
    rig.Record(i);
    if (++i == static_cast<size_t>(kRecords)) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per record");
}
BENCHMARK(Peer_Lua_FiveExpressionsPerRecord);

void Peer_Lua_AllRecords(benchmark::State& state) {
  TLuaRig rig;
  for (auto _ : state)
    for (size_t i = 0; i < static_cast<size_t>(kRecords); ++i) rig.Record(i);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(Peer_Lua_AllRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void Peer_Lua_FirstCompile(benchmark::State& state) {
  TLuaRig rig;
  long n = 0;
  for (auto _ : state) {
    const std::string text = "return function(r) return r.A * 2 + " + std::to_string(++n) + " end";
    // The pcall only creates the function, and the pop drops it so that the stack does not grow
    // with the iterations.
    if (luaL_loadstring(rig.L, text.c_str()) != LUA_OK || lua_pcall(rig.L, 0, 1, 0) != LUA_OK) abort();
    lua_pop(rig.L, 1);
  }
}
BENCHMARK(Peer_Lua_FirstCompile);

}  // namespace

BENCHMARK_MAIN();
