// designer-views design: the design surface's tools, guides and drags.
//
//   --geometry        after the window shows, prints where things are on the screen:
//                       origin=X,Y             the design surface's client origin
//                       top-ruler=X,Y,W,H      the rulers
//                       left-ruler=X,Y,W,H
//                       data-tree=X,Y,W,H      the data tree's tree on its Data tab
//                     then, after the actions, keeps the window open until Ctrl+Q (caught
//                     before the designer's own keys) and prints "scale=S", the designer's
//                     zoom, when it closes.
//   actions:
//     tool=select|hand|zoom|text|format   the surface's tool
//     guides=0|1                          the designer's Show Guides
//     drag=SOURCE@X,Y                     a drag from SOURCE over the surface and its drop at
//                                         the surface's client point (X, Y); SOURCE is
//                                         top-ruler, left-ruler or a data-tree path TAB/NODE/...
//                                         (Data/Report/Name: the field Name of the dataset
//                                         Report on the Data tab). Prints "drag<TAB>1" when the
//                                         surface took it, "drag<TAB>0" when it refused it.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "tests/tools/designer-views/design_tools.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

namespace {

bool GGeometry = false;

void PrintRect(const char* Name, TControl* C) {
  if (!C) {
    std::printf("%s=none\n", Name);
    return;
  }
  const TPoint p = C->ClientToScreen(Point(0, 0));
  std::printf("%s=%d,%d,%d,%d\n", Name, static_cast<int>(p.X), static_cast<int>(p.Y), static_cast<int>(C->Width()),
              static_cast<int>(C->Height()));
}

// The tree node of a data-tree path: the tab's name, then the node texts from a top node down
// (a node whose parents' texts end with the path's earlier parts).
TTreeView* TreeNodeOfPath(TfrxDataTreeForm* Tree, const std::string& Path, std::string& Error) {
  const std::vector<std::string> parts = Split(Path, '/');
  if (parts.size() < 2) {
    Error = "a data-tree path is TAB/NODE...";
    return nullptr;
  }
  static const char* const tabs[] = {"data", "variables", "functions", "classes"};
  Integer tab = -1;
  for (Integer i = 0; i < 4; ++i)
    if (SameText(Utf8ToString(parts[0]), Utf8ToString(tabs[i]))) tab = i;
  if (tab < 0) {
    Error = "no data-tree tab " + parts[0];
    return nullptr;
  }
  Tree->ShowTab(tab);
  TTreeView* view = Tree->TreeOfTab(tab);
  if (!view) {
    Error = "no tree on tab " + parts[0];
    return nullptr;
  }
  for (TTreeNode* n = view->Items()->GetFirstNode(); n; n = n->GetNext()) {
    TTreeNode* k = n;
    size_t i = parts.size();
    while (k && i > 1 && U8(k->Text()) == parts[i - 1]) {
      k = k->Parent();
      --i;
    }
    if (i == 1) {
      view->SetSelected(n);
      return view;
    }
  }
  Error = "no data-tree node " + Path;
  return nullptr;
}

}  // namespace

bool DesignToolsOption(const std::string& Arg) {
  if (Arg != "--geometry") return false;
  GGeometry = true;
  return true;
}

void DesignToolsShown(TfrxDesignerForm* Form) {
  if (!GGeometry) return;
  Application->ProcessMessages();
  const TPoint o = Form->Workspace()->ClientToScreen(Point(0, 0));
  std::printf("origin=%d,%d\n", static_cast<int>(o.X), static_cast<int>(o.Y));
  PrintRect("top-ruler", Form->TopRuler);
  PrintRect("left-ruler", Form->LeftRuler);
  PrintRect("data-tree", Form->DataTree() ? Form->DataTree()->DataTree : nullptr);
  std::fflush(stdout);
}

bool DesignToolsAction(TfrxDesignerForm* Form, const std::string& Act, std::string& Error) {
  TDesignerWorkspace* ws = Form->Workspace();
  auto startsWith = [&](const char* P) { return Act.rfind(P, 0) == 0; };
  if (startsWith("tool=")) {
    const std::string t = Act.substr(5);
    const struct {
      const char* Name;
      TfrxDesignTool Tool;
    } tools[] = {{"select", dtSelect}, {"hand", dtHand}, {"zoom", dtZoom}, {"text", dtText}, {"format", dtFormat}};
    for (const auto& k : tools)
      if (t == k.Name) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        ws->SetTool(k.Tool);
        return true;
      }
    Error = "tool takes select, hand, zoom, text or format";
    return true;
  }
  if (startsWith("guides=")) {
    const std::string v = Act.substr(7);
    if (v != "0" && v != "1") Error = "guides takes 0 or 1";
    else Form->SetShowGuides(v == "1");
    return true;
  }
  if (startsWith("drag=")) {
    const std::string arg = Act.substr(5);
    const size_t at = arg.rfind('@');
    const size_t comma = arg.find(',', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || comma == std::string::npos) {
      Error = "drag takes SOURCE@X,Y";
      return true;
    }
    const std::string source = arg.substr(0, at);
    const Integer x = StrToIntDef(Utf8ToString(arg.substr(at + 1, comma - at - 1)), INT32_MIN);
    const Integer y = StrToIntDef(Utf8ToString(arg.substr(comma + 1)), INT32_MIN);
    if (x == INT32_MIN || y == INT32_MIN) {
      Error = "drag takes SOURCE@X,Y";
      return true;
    }
    TObject* src = nullptr;
    if (source == "top-ruler") src = Form->TopRuler;
    else if (source == "left-ruler") src = Form->LeftRuler;
    else if (Form->DataTree()) src = TreeNodeOfPath(Form->DataTree(), source, Error);
    else Error = "no data tree";
    if (!src) return true;
    bool accept = false;
    ws->DragOver(src, x, y, dsDragMove, accept);
    if (accept) ws->DragDrop(src, x, y);
    std::printf("drag\t%d\n", accept ? 1 : 0);
    return true;
  }
  return false;
}

void DesignToolsFinish(TfrxDesignerForm* Form) {
  if (!GGeometry) return;
  bool quit = false;
  // Ctrl+Q ends the session before the designer sees the key.
  auto previous = Form->OnKeyDown;
  Form->SetKeyPreview(true);
  Form->OnKeyDown = [&quit, previous](TObject* S, Word& Key, TShiftState Shift) {
    if ((Key == 'Q' || Key == 'q') && Shift.Contains(ssCtrl)) {
      quit = true;
      Key = 0;
      return;
    }
    if (previous) previous(S, Key, Shift);
  };
  while (!quit && Form->Visible()) Application->HandleMessage();
  Form->OnKeyDown = previous;
  std::printf("scale=%s\n", U8(FloatToStr(Form->Scale())).c_str());
  std::fflush(stdout);
}
