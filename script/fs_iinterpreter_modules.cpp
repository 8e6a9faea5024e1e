// The module registry (see GetRegisteredModules in fs_iinterpreter.h).
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "script/fs_iclassesrtti.h"
#include "script/fs_iinirtti.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_isysrtti.h"

namespace {

struct TModuleEntry {
  String Name;
  String After;
  TfsRTTIModuleClass Make;
  bool Engine;
};

struct TModuleRegistry {
  std::vector<TModuleEntry> Entries;   // in registration order
  std::vector<TfsRTTIModuleClass> List;  // in placement order
  std::vector<String> Names;           // the names of List
  bool Made = false;
  bool Gone = false;
  ~TModuleRegistry() { Gone = true; }

  void MakeEngineModules() {
    if (Made) return;
    Made = true;
    // The graphics, forms and dialogs modules belong to the host bindings (script/host): their
    // places are kept here, empty until the host's start-up registers them.
    const TModuleEntry engine[] = {
        {u"fs_isysrtti", String(), [](TfsScript* s) -> TfsRTTIModule* { return new TfsSysFunctions(s); }, true},
        {u"fs_iclassesrtti", String(),
         [](TfsScript* s) -> TfsRTTIModule* { return new fs_iclassesrtti::TFunctions(s); }, true},
        {u"fs_igraphicsrtti", String(), nullptr, true},
        {u"fs_iformsrtti", String(), nullptr, true},
        {u"fs_idialogsrtti", String(), nullptr, true},
        {u"fs_iinirtti", String(),
         [](TfsScript* s) -> TfsRTTIModule* { return new fs_iinirtti::TFunctions(s); }, true},
    };
    Entries.insert(Entries.begin(), std::begin(engine), std::end(engine));
    Place();
  }

  // Lays the entries out: the engine's modules in their order (without the host's places not
  // yet filled), then every module after the one it names (those naming the same predecessor
  // in registration order), then the modules whose predecessor is missing, then those that
  // name none.
  void Place() {
    std::vector<const TModuleEntry*> placed;
    for (const TModuleEntry& e : Entries)
      if (e.Engine && e.Make) placed.push_back(&e);
    std::vector<const TModuleEntry*> pending;
    for (const TModuleEntry& e : Entries)
      if (!e.Engine && !e.After.empty()) pending.push_back(&e);
    for (bool progress = true; progress && !pending.empty();) {
      progress = false;
      for (auto it = pending.begin(); it != pending.end();) {
        auto target = std::find_if(placed.begin(), placed.end(),
                                   [&](const TModuleEntry* p) { return SameText(p->Name, (*it)->After); });
        if (target == placed.end()) {
          ++it;
          continue;
        }
        // Behind the target and behind the modules already placed after that target.
        auto pos = target + 1;
        while (pos != placed.end() && !(*pos)->Engine && SameText((*pos)->After, (*it)->After)) ++pos;
        placed.insert(pos, *it);
        it = pending.erase(it);
        progress = true;
      }
    }
    for (const TModuleEntry* e : pending) placed.push_back(e);
    for (const TModuleEntry& e : Entries)
      if (!e.Engine && e.After.empty()) placed.push_back(&e);
    List.clear();
    Names.clear();
    for (const TModuleEntry* e : placed) {
      List.push_back(e->Make);
      Names.push_back(e->Name);
    }
  }
};

TModuleRegistry& Registry() {
  static TModuleRegistry r;
  return r;
}

}  // namespace

std::vector<TfsRTTIModuleClass>* GetRegisteredModules() {
  TModuleRegistry& r = Registry();
  if (r.Gone) return nullptr;
  r.MakeEngineModules();
  return &r.List;
}

void fsRegisterModule(const String& Name, TfsRTTIModuleClass Make, const String& After) {
  TModuleRegistry& r = Registry();
  if (r.Gone || !Make) return;
  r.MakeEngineModules();
  auto it = std::find_if(r.Entries.begin(), r.Entries.end(), [&](const TModuleEntry& e) { return SameText(e.Name, Name); });
  if (it != r.Entries.end()) {
    it->Make = Make;
    if (!it->Engine) it->After = After;
  } else {
    r.Entries.push_back({Name, After, Make, false});
  }
  r.Place();
}

void fsUnregisterModule(const String& Name) {
  TModuleRegistry& r = Registry();
  if (r.Gone) return;
  auto it = std::find_if(r.Entries.begin(), r.Entries.end(), [&](const TModuleEntry& e) { return SameText(e.Name, Name); });
  if (it == r.Entries.end()) return;
  r.Entries.erase(it);
  r.Place();
}

std::vector<String> fsRegisteredModuleNames() {
  TModuleRegistry& r = Registry();
  if (r.Gone) return {};
  r.MakeEngineModules();
  return r.Names;
}
