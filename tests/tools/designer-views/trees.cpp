// designer-views trees and watch: the data tree, the report tree and the watch list of the
// designer, driven from the command line.
//
//   designer-views trees TEMPLATE [--dataset NAME=F1,F2,...]... [--collapse NAME]...
//       [--print data|variables|functions|classes|report]... [--expand CLASS]...
//       [--field-name PATH]... [--select NAME] [--shot PNG]
//     --dataset adds a user dataset with those fields to the report; --collapse collapses its
//     node before anything is printed. Each --print writes a tree: per node two blanks per
//     level, the text, " [image=N]" and, on bold nodes, " [bold]". --expand expands the class
//     node named CLASS first. --field-name writes the text a drop of the node at PATH inserts
//     (node texts joined by "/", e.g. Data/Customers/Name). --select selects the report object
//     NAME in the designer (the report tree and the data tree follow). --shot saves the data
//     tree, the report tree and the watch list side by side as a PNG picture.
//
//   designer-views watch TEMPLATE --line N [--watch EXPR]... [--disabled EXPR]... [--before]
//     Prepares the report's script, writes the watch list once before running with --before,
//     runs the script and at its first stop on line N writes the watch list, then stops it.
//
// Exit codes: 0 done; 2 load or compile error (message on stderr); 3 bad arguments; 4 line N
// never reached.
#include "tests/tools/designer-views/trees.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

namespace {

void PrintTree(TTreeView* Tree) {
  for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
    TFont f;
    Tree->GetItemFont(n, &f);
    std::string line(static_cast<size_t>(2 * n->Level()), ' ');
    line += U8(n->Text()) + " [image=" + std::to_string(n->ImageIndex()) + "]";
    if (f.Style().Contains(fsBold)) line += " [bold]";
    std::printf("%s\n", line.c_str());
  }
}

TTreeNode* FindPath(TTreeView* Tree, const std::vector<std::string>& Path) {
  TTreeNode* n = Tree->Items()->GetFirstNode();
  for (size_t i = 0; i < Path.size(); ++i) {
    while (n && U8(n->Text()) != Path[i]) n = n->GetNextSibling();
    if (!n) return nullptr;
    if (i + 1 < Path.size()) {
      // A class node's members come on its first expansion.
      n->Expand(false);
      n = n->GetFirstChild();
    }
  }
  return n;
}

bool LoadTemplate(TfrxReport& R, const std::string& Name) {
  R.EngineOptions()->SetNewSilentMode(simSilent);
  try {
    R.LoadFromFile(Utf8ToString(Name), true);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
    return false;
  }
  return true;
}

TfrxPage* FirstReportPage(TfrxReport& R) {
  for (Integer i = 0; i < R.PagesCount(); ++i)
    if (R.Pages(i)->Is<TfrxReportPage>()) return R.Pages(i);
  return R.PagesCount() > 0 ? R.Pages(0) : nullptr;
}

void Start() {
  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
}

int Trees(int argc, char** argv) {
  if (argc < 3 || argv[2][0] == '-') Usage("a template is needed");
  std::vector<std::pair<std::string, std::string>> steps;  // in the order given
  std::vector<std::string> datasets;
  std::string select, shot;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(arg + " needs a value");
    const std::string v = argv[++i];
    if (arg == "--dataset") datasets.push_back(v);
    else if (arg == "--print") {
      if (v != "data" && v != "variables" && v != "functions" && v != "classes" && v != "report")
        Usage("--print takes data, variables, functions, classes or report");
      steps.emplace_back(arg, v);
    } else if (arg == "--expand" || arg == "--field-name" || arg == "--collapse") steps.emplace_back(arg, v);
    else if (arg == "--select") select = v;
    else if (arg == "--shot") shot = v;
    else Usage("unknown argument " + arg);
  }
  Start();
  TfrxReport report(nullptr);
  if (!LoadTemplate(report, argv[2])) return 2;
  std::vector<std::unique_ptr<TfrxUserDataSet>> owned;
  for (const std::string& d : datasets) {
    const size_t eq = d.find('=');
    if (eq == std::string::npos || eq == 0) Usage("--dataset takes NAME=F1,F2,...");
    auto ds = std::make_unique<TfrxUserDataSet>(nullptr);
    ds->SetUserName(Utf8ToString(d.substr(0, eq)));
    for (const std::string& f : Split(d.substr(eq + 1), ',')) ds->Fields()->Add(Utf8ToString(f));
    report.DataSets()->Add(ds.get());
    owned.push_back(std::move(ds));
  }
  int rc = 0;
  {
    TTestDesigner designer(&report, FirstReportPage(report));
    report.SetDesigner(&designer);
    auto* data = new TfrxDataTreeForm(&designer);
    auto* tree = new TfrxReportTreeForm(&designer);
    auto* watch = new TfrxWatchForm(&designer);
    watch->SetScript(report.Script());
    data->UpdateItems();
    if (!select.empty()) {
      TfrxComponent* c = report.FindObject(Utf8ToString(select));
      if (!c) {
        std::fprintf(stderr, "designer-views: no object %s\n", select.c_str());
        report.SetDesigner(nullptr);
        return 3;
      }
      designer.Select({c});
    }
    tree->UpdateItems();
    data->UpdateSelection();
    for (const auto& [arg, v] : steps) {
      if (arg == "--collapse") {
        TTreeNode* root = data->DataTree->Items()->GetFirstNode();
        for (TTreeNode* n = root ? root->GetFirstChild() : nullptr; n; n = n->GetNextSibling())
          if (U8(n->Text()) == v) n->SetExpanded(false);
      } else if (arg == "--expand") {
        data->ShowTab(3);
        TTreeNode* top = data->ClassesTree->Items()->GetFirstNode();
        for (TTreeNode* n = top ? top->GetFirstChild() : nullptr; n; n = n->GetNextSibling())
          if (U8(n->Text()).rfind(v + " = class(", 0) == 0) n->Expand(false);
      } else if (arg == "--print") {
        if (v == "report") PrintTree(tree->Tree);
        else {
          const Integer tab = v == "data" ? 0 : v == "variables" ? 1 : v == "functions" ? 2 : 3;
          data->ShowTab(tab);
          PrintTree(data->TreeOfTab(tab));
        }
      } else if (arg == "--field-name") {
        const std::vector<std::string> path = Split(v, '/');
        bool found = false;
        for (Integer tab = 0; tab < 4 && !found; ++tab) {
          data->ShowTab(tab);
          if (TTreeNode* n = FindPath(data->TreeOfTab(tab), path)) {
            data->TreeOfTab(tab)->SetSelected(n);
            std::printf("%s\n", U8(data->GetFieldName()).c_str());
            found = true;
          }
        }
        if (!found) {
          std::fprintf(stderr, "designer-views: no node %s\n", v.c_str());
          rc = 3;
        }
      }
    }
    if (!shot.empty()) {
      TForm host(nullptr);
      host.SetCaption(u"designer-views trees");
      host.SetBounds(40, 40, 720, 420);
      host.SetClientWidth(720);
      host.SetClientHeight(400);
      auto part = [&](Integer Left, Integer Width) {
        auto* p = new TPanel(&host);
        p->SetParent(&host);
        p->SetBevelOuter(bvNone);
        p->SetBounds(Left, 0, Width, 400);
        return p;
      };
      TPanel* left = part(0, 300);
      TPanel* middle = part(304, 200);
      TPanel* right = part(508, 212);
      data->SetControlsParent(left);
      data->UpdateSize();
      data->ShowTab(0);
      tree->Tree->SetParent(middle);
      tree->Tree->SetAlign(alClient);
      watch->ToolBar1->SetImages(GetResourceTable()->MainButtonImages());
      watch->ToolBar1->SetParent(right);
      watch->WatchLB->SetParent(right);
      watch->WatchLB->SetAlign(alClient);
      watch->Watches()->AddObject(u"s", reinterpret_cast<TObject*>(1));
      watch->Watches()->AddObject(u"i * 2", reinterpret_cast<TObject*>(1));
      watch->Watches()->AddObject(u"b", nullptr);
      watch->UpdateWatches();
      host.Show();
      for (int k = 0; k < 5; ++k) ProcessPendingEvents();
      try {
        SaveControlScreenshot(&host, Utf8ToString(shot));
      } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
        rc = 2;
      }
      // The controls go back to their forms before the host goes.
      data->SetControlsParent(data);
      tree->Tree->SetParent(tree);
      watch->ToolBar1->SetParent(watch);
      watch->WatchLB->SetParent(watch);
    }
    report.SetDesigner(nullptr);
  }
  return rc;
}

int Watch(int argc, char** argv) {
  if (argc < 3 || argv[2][0] == '-') Usage("a template is needed");
  Integer line = -1;
  bool before = false;
  std::vector<std::pair<std::string, bool>> watches;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--before") {
      before = true;
      continue;
    }
    if (i + 1 >= argc) Usage(arg + " needs a value");
    const std::string v = argv[++i];
    if (arg == "--line") {
      if (!TryStrToInt(Utf8ToString(v), line) || line < 1) Usage("--line takes a line number");
    } else if (arg == "--watch") watches.emplace_back(v, true);
    else if (arg == "--disabled") watches.emplace_back(v, false);
    else Usage("unknown argument " + arg);
  }
  if (line < 1) Usage("watch needs --line");
  Start();
  TfrxReport report(nullptr);
  if (!LoadTemplate(report, argv[2])) return 2;
  if (!report.PrepareScript()) {
    std::fprintf(stderr, "%s: %s\n", U8(report.Script()->ErrorPos()).c_str(), U8(report.Script()->ErrorMsg()).c_str());
    return 2;
  }
  TForm owner(nullptr);
  auto* w = new TfrxWatchForm(&owner);
  TfsScript* script = report.Script();
  w->SetScript(script);
  for (const auto& [expr, enabled] : watches)
    w->Watches()->AddObject(Utf8ToString(expr), reinterpret_cast<TObject*>(static_cast<std::intptr_t>(enabled ? 1 : 0)));
  auto print = [&] {
    w->UpdateWatches();
    for (Integer i = 0; i < w->WatchLB->Items()->Count(); ++i)
      std::printf("%s\n", U8(w->WatchLB->Items()->Strings(i)).c_str());
  };
  if (before) print();
  bool reached = false;
  script->SetOnRunLine([&](TfsScript* Sender, const String&, const String& Pos) {
    if (reached || ParseLineColumn(Pos).Y != line) return;
    reached = true;
    w->SetScriptRunning(true);
    print();
    w->SetScriptRunning(false);
    Sender->Terminate();
  });
  try {
    script->Execute();
  } catch (const Exception& e) {
    if (!reached) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      return 2;
    }
  }
  script->SetOnRunLine(nullptr);
  return reached ? 0 : 4;
}

}  // namespace

int DesignerViewsTrees(int argc, char** argv) {
  const std::string mode = argv[1];
  return mode == "trees" ? Trees(argc, argv) : Watch(argc, argv);
}
