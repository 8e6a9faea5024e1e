// designer-views surface: a page of a template on the design surface.
//
//   designer-views surface TEMPLATE [--page NAME] [--scale S] [--grid pt|cm|in|char|dialog|none]
//                  [--captions] [--no-grid] [--free-bands] [--gap N] [--select A,B]
//                  [--shot PNG] [--dump OUT] [--save OUT.do3] [--dataset NAME=F1,F2,...]...
//                  [--insert CLASS[:FLAGS]]
//     A 1000 x 760 window at (0, 0) with the two rulers and the scroll box holding the paper
//     panel and the surface (origin (10, 10)) as the designer window lays them out; the scroll
//     box has the focus. After the first paint it prints "origin=X,Y scale=S" (the surface's
//     client origin on the screen). --shot saves the window's pixels and exits; otherwise
//     Ctrl+Q closes the window. --dump (the page's objects in the surface's order, as the copy
//     and paste modes write them) and --save are written on exit. --dataset makes a user
//     dataset of that name and fields before the template loads, and adds it to the report's
//     datasets when the template lacks it. --insert arms the insertion of a class (2.5 x 0.5 cm
//     by default; FLAGS 1 makes a line diagonal): a click or a drag creates the object on the
//     page, names and selects it; lines stay armed, other classes are inserted once. On exit
//     it prints "modified=N", the number of changes the surface reported.
#include "tests/tools/designer-views/surface.h"
#include "tests/tools/designer-views/window.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

// The toolkit's font configuration state lives until the process ends (the tool as a whole).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libQt6Core\nleak:libdbus-1\nleak:libxcb\n";
}

namespace {

struct TSurfaceArgs {
  std::string Template, Page, Grid = "cm", Select, Shot, Dump, Save, Insert;
  Extended Scale = 1;
  bool Captions = false, NoGrid = false, FreeBands = false;
  Integer Gap = 0;
  std::vector<std::pair<std::string, std::string>> DataSets;  // name, fields
};

// S cut at every Sep, empty parts left out.
std::vector<std::string> SplitNonEmpty(const std::string& S, char Sep) {
  std::vector<std::string> out;
  std::stringstream ss(S);
  std::string part;
  while (std::getline(ss, part, Sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

std::string DumpOf(TTestDesigner& D, TfrxDesignerWorkspace* W) {
  std::string out = "#page " + U8(D.Page()->ClassName()) + " " + U8(D.Page()->Name()) + "\n";
  for (Integer i = 0; i < W->Objects()->Count(); ++i) {
    auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(W->Objects()->Items(i)));
    if (!c) continue;
    out += U8(c->ClassName()) + "\t" + U8(c->Name()) + "\t" + (c->Parent() ? U8(c->Parent()->Name()) : "") + "\t" +
           Num(c->Left()) + "\t" + Num(c->Top()) + "\t" + Num(c->Width()) + "\t" + Num(c->Height()) + "\n";
  }
  out += "#selection ";
  for (Integer i = 0; i < D.SelectedObjects()->Count(); ++i) {
    if (i) out += ",";
    out += U8(static_cast<TfrxComponent*>(D.SelectedObjects()->Items(i))->Name());
  }
  return out + "\n";
}

// The page's size and margins as the designer window applies them (pixels at 96 dpi).
void ApplyPageDimensions(TfrxDesignerWorkspace* W, TfrxPage* Page) {
  auto px = [](Extended mm) { return frxRound(mm * 96 / 25.4L); };
  if (auto* rp = ObjectAs<TfrxReportPage>(Page)) {
    W->SetOrigin(Point(10, 10));
    const Extended h = rp->PaperHeight() * (rp->LargeDesignHeight() ? 5 : 1);
    W->SetPageDimensions(px(rp->PaperWidth()), px(h),
                         Rect(px(rp->LeftMargin()), px(rp->TopMargin()), px(rp->RightMargin()), px(rp->BottomMargin())));
  } else {
    W->SetOrigin(Point(Page->Is<TfrxDataPage>() ? 0 : 10, Page->Is<TfrxDataPage>() ? 0 : 10));
    W->SetPageDimensions(frxRound(Page->Width()), frxRound(Page->Height()), Rect(0, 0, 0, 0));
  }
}

}  // namespace

int DesignerViewsSurface(int argc, char** argv) {
  TSurfaceArgs a;
  if (argc < 3 || argv[2][0] == '-') Usage("a template is needed");
  a.Template = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--page") a.Page = value();
    else if (arg == "--scale") {
      const std::string v = value();
      char* end = nullptr;
      a.Scale = std::strtod(v.c_str(), &end);
      if (!end || *end || !(a.Scale > 0) || a.Scale > 20) Usage("--scale takes a number above 0, at most 20");
    } else if (arg == "--grid") a.Grid = value();
    else if (arg == "--captions") a.Captions = true;
    else if (arg == "--no-grid") a.NoGrid = true;
    else if (arg == "--free-bands") a.FreeBands = true;
    else if (arg == "--gap") {
      const std::string v = value();
      char* end = nullptr;
      const long g = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || g < 0 || g > 10000) Usage("--gap takes a whole number from 0 to 10000");
      a.Gap = Integer(g);
    } else if (arg == "--select") a.Select = value();
    else if (arg == "--shot") a.Shot = value();
    else if (arg == "--dump") a.Dump = value();
    else if (arg == "--save") a.Save = value();
    else if (arg == "--insert") a.Insert = value();
    else if (arg == "--dataset") {
      const std::string v = value();
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) Usage("--dataset takes NAME=F1,F2,...");
      a.DataSets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else Usage("unknown argument " + arg);
  }
  TfrxGridType grid;
  Extended gx, gy;
  if (a.Grid == "cm") grid = gt1cm, gx = gy = fr01cm;
  else if (a.Grid == "in") grid = gt1in, gx = gy = fr01in;
  else if (a.Grid == "pt") grid = gt1pt, gx = gy = 4;
  else if (a.Grid == "char") grid = gtChar, gx = fr1CharX, gy = fr1CharY;
  else if (a.Grid == "dialog") grid = gtDialog, gx = gy = 8;
  else if (a.Grid == "none") grid = gtNone, gx = gy = fr01cm;
  else Usage("--grid takes pt, cm, in, char, dialog or none");

  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();

  // Datasets first, so that bands naming them find them while the template loads.
  std::vector<std::unique_ptr<TfrxUserDataSet>> dataSets;
  for (const auto& [name, fields] : a.DataSets) {
    auto ds = std::make_unique<TfrxUserDataSet>(nullptr);
    ds->SetUserName(Utf8ToString(name));
    for (const std::string& f : SplitNonEmpty(fields, ',')) ds->Fields()->Add(Utf8ToString(f));
    dataSets.push_back(std::move(ds));
  }
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  try {
    report.LoadFromFile(Utf8ToString(a.Template), true);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
    return 2;
  }
  for (auto& ds : dataSets)
    if (!report.DataSets()->Find(ds.get())) report.DataSets()->Add(ds.get());
  TfrxPage* page = FindPage(report, a.Page);
  if (!page) {
    std::fprintf(stderr, "designer-views: no page %s\n", a.Page.empty() ? "(report page)" : a.Page.c_str());
    return 3;
  }
  TTestDesigner designer(&report, page);
  for (const std::string& name : SplitNonEmpty(a.Select, ',')) {
    TfrxComponent* c = page->FindObject(Utf8ToString(name));
    if (!c) {
      std::fprintf(stderr, "designer-views: no object %s on the page\n", name.c_str());
      return 3;
    }
    designer.SelectedObjects()->Add(c);
  }
  if (designer.SelectedObjects()->Count() == 0) designer.SelectedObjects()->Add(page);

  // The window: rulers around the scroll box that holds the paper and the surface.
  TForm form(nullptr);
  form.SetCaption(u"designer-views surface");
  form.SetBounds(0, 0, 1000, 760);
  auto* top = new TfrxRuler(&form);
  top->SetParent(&form);
  top->SetAlign(alTop);
  top->SetHeight(22);
  auto* left = new TfrxRuler(&form);
  left->SetParent(&form);
  left->SetAlign(alLeft);
  left->SetWidth(21);
  auto* box = new TfrxScrollBox(&form);
  box->SetParent(&form);
  box->SetAlign(alClient);
  box->SetBorderStyle(bsNone);
  box->SetColor(clGray);
  auto* w = new TfrxDesignerWorkspace(&form);
  w->SetParent(box);
  w->SetPage(page);
  w->SetObjects(designer.Objects());
  w->SetSelectedObjects(designer.SelectedObjects());
  w->SetColor(clWhite);
  w->SetGridX(gx);
  w->SetGridY(gy);
  w->SetShowGrid(!a.NoGrid);
  w->SetFreeBandsPlacement(a.FreeBands);
  w->SetGapBetweenBands(a.Gap);
  w->SetShowBandCaptions(a.Captions);
  w->SetGridType(grid);
  w->SetScale(a.Scale);
  top->SetScale(a.Scale);
  left->SetScale(a.Scale);
  // Rulers follow the surface's place in the scroll box.
  auto rulers = [&](TObject*) {
    const Integer l = w->Left(), t = w->Top();
    if (l < 0) top->SetOffset(box->Left() + 2), top->SetStart(-l);
    else top->SetOffset(box->Left() + l + 2), top->SetStart(0);
    if (t < 0) left->SetOffset(2), left->SetStart(-t);
    else left->SetOffset(t + 2), left->SetStart(0);
  };
  w->OnTopLeftChanged = rulers;
  ApplyPageDimensions(w, page);
  rulers(nullptr);
  int modified = 0;
  w->OnModify = [&](TObject*) { ++modified; };
  if (!a.Insert.empty()) {
    const size_t colon = a.Insert.find(':');
    const std::string cls = a.Insert.substr(0, colon);
    const Word flags = colon == std::string::npos ? 0 : Word(std::atoi(a.Insert.c_str() + colon + 1));
    TClass c = GetClass(Utf8ToString(cls));
    if (!c || !c->InheritsFrom(TfrxComponent::StaticClass())) {
      std::fprintf(stderr, "designer-views: no report object class %s\n", cls.c_str());
      return 3;
    }
    w->SetInsertion(c, 2.5L * fr1cm, 0.5L * fr1cm, flags);
    w->OnInsert = [&, c](TObject*) {
      auto* o = ObjectAs<TfrxComponent>(c->Create(page));
      if (!o) return;
      o->SetParent(page);
      const TfrxInsertion& ins = w->Insertion();
      o->SetBounds(ins.Left, ins.Top, ins.Width, ins.Height);
      if (auto* l = ObjectAs<TfrxCustomLineView>(o)) l->SetDiagonal(ins.Flags != 0);
      o->CreateUniqueName();
      designer.Objects()->Add(o);
      designer.SelectedObjects()->Clear();
      designer.SelectedObjects()->Add(o);
      if (!o->Is<TfrxCustomLineView>()) w->SetInsertion(nullptr, 0, 0, 0);
    };
  }
  w->SelectionChanged();
  form.Show();
  box->SetFocus();
  ProcessPendingEvents();
  const TPoint origin = w->ClientOrigin();
  std::printf("origin=%d,%d scale=%s\n", int(origin.X), int(origin.Y), U8(FloatToStr(a.Scale)).c_str());
  std::fflush(stdout);

  int rc = 0;
  if (!a.Shot.empty()) {
    try {
      SaveControlScreenshot(&form, Utf8ToString(a.Shot));
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      rc = 2;
    }
  } else {
    form.SetKeyPreview(true);
    WaitForCtrlQ(&form);
  }
  if (!a.Dump.empty()) {
    std::ofstream out(a.Dump, std::ios::binary);
    out << DumpOf(designer, w);
    if (!out) rc = 2;
  }
  if (!a.Save.empty()) {
    try {
      report.SaveToFile(Utf8ToString(a.Save));
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      rc = 2;
    }
  }
  if (!a.Insert.empty()) std::printf("modified=%d\n", modified);
  report.DataSets()->Clear();
  return rc;
}
