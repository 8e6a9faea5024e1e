// designer-views: a test tool that drives the report designer's building blocks from outside.
//
//   designer-views copy TEMPLATE [--page NAME] --select A,B,...
//     Selects the named objects of the page and writes the text the designer's Copy puts on
//     the clipboard to stdout, byte for byte (UTF-8).
//
//   designer-views paste TEMPLATE [--page NAME] --clipboard FILE [--dump OUT] [--save OUT.do3]
//     Puts FILE's text (UTF-8) on the clipboard, writes "paste-available=1" or "=0" and, when
//     available, pastes onto the page. --dump writes the page's objects as the designer holds
//     them: "#page CLASS NAME", then one line per object (class, name, parent, Left, Top,
//     Width, Height; tab-separated, numbers with "." and 8 decimals), then
//     "#selection NAME,...". --save writes the template. Both are written also after a paste
//     error.
//
//   designer-views pickers [--open color|line]
//     Opens the colour (default) or line-style picker under a button of a small window and
//     waits for a choice: "color=<TColor as decimal>" or "style=N", exit 1 without one.
//
//   designer-views inspector TEMPLATE --select A,B [--page NAME] [--tab props|events] [--rows]
//                   [--describe ROW]... [--set ROW=TEXT]... [--shot PNG] [--save OUT.do3]
//     Shows the selected objects in the object inspector. ROW is a dotted path of visible rows
//     ("Font.Color" expands Font). --set writes TEXT through the row's editor and prints
//     "error=MESSAGE" when the editor refuses it; --describe prints "ROW<TAB>name<TAB>
//     description" as the inspector shows them below its grid; both run in the order given.
//     --rows then prints "LEVEL<TAB>NAME<TAB>VALUE" per visible row. Without --rows,
//     --describe or --set a 300 x 600 inspector window stays open (Ctrl+Q closes it, saving
//     with --save). --shot saves a picture of the window, --save the template.
//
// The page is the first report page unless --page names one. The designer is a stand-in
// that holds the page's objects as the designer window does. Every message box is written to
// stderr as "message: TEXT" and takes its default button.
// Exit codes: 0 done; 1 no choice (pickers); 2 load or paste error (message on stderr);
// 3 bad arguments.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxPopupForm.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/tools/designer-views/code.h"
#include "tests/tools/designer-views/design.h"
#include "tests/tools/designer-views/rows.h"
#include "tests/tools/designer-views/window.h"
#include "tests/tools/designer-views/surface.h"
#include "tests/tools/designer-views/trees.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

namespace {

// Message boxes go to stderr and take their default button; other dialogs are the desktop's.
class TStderrMessages : public TDialogService {
 public:
  explicit TStderrMessages(TDialogService* Next) : FNext(Next) {}
  TDialogResponse Execute(const TDialogRequest& Request) override {
    if (Request.Kind != TDialogKind::Message && FNext) return FNext->Execute(Request);
    std::fprintf(stderr, "message: %s\n", U8(Request.Text).c_str());
    LastMessage = Request.Text;
    TDialogResponse r;
    r.Result = ModalResultOfButton(Request.DefaultButton);
    return r;
  }

 String LastMessage;

 private:
  TDialogService* FNext;
};

struct TArgs {
  std::string Mode, Template, Page, Select, ClipboardFile, Dump, Save, Open = "color";
  // inspector: the tab, --rows, the --describe and --set actions in order ('d'/'s', text),
  // the picture.
  std::string Tab = "props", Shot;
  bool Rows = false;
  std::vector<std::pair<char, std::string>> Actions;
};

std::string DumpOf(TTestDesigner& D) {
  std::string out = "#page " + U8(D.Page()->ClassName()) + " " + U8(D.Page()->Name()) + "\n";
  for (Integer i = 0; i < D.Objects()->Count(); ++i) {
    auto* c = D.Objects()->ItemAs<TfrxComponent>(i);
    out += U8(c->ClassName()) + "\t" + U8(c->Name()) + "\t" + (c->Parent() ? U8(c->Parent()->Name()) : "") + "\t" +
           Num(c->Left()) + "\t" + Num(c->Top()) + "\t" + Num(c->Width()) + "\t" + Num(c->Height()) + "\n";
  }
  out += "#selection ";
  for (Integer i = 0; i < D.SelectedObjects()->Count(); ++i) {
    if (i) out += ",";
    out += U8(D.SelectedObjects()->ItemAs<TfrxComponent>(i)->Name());
  }
  return out + "\n";
}

bool ReadFile(const std::string& Name, std::string& Bytes) {
  std::ifstream in(Name, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  Bytes = ss.str();
  return true;
}

int Pickers(const TArgs& A) {
  TForm form(nullptr);
  form.SetCaption(u"designer-views");
  form.SetBounds(200, 200, 220, 120);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 10, 60, 24);
  button->SetCaption(A.Open == "line" ? u"Line" : u"Colour");
  form.Show();
  Application->ProcessMessages();
  std::string result;
  TfrxCustomSelector* selector;
  if (A.Open == "line") {
    auto* s = new TfrxLineSelector(button);
    s->OnStyleChanged = [&](TObject*) { result = "style=" + std::to_string(s->Style()); };
    selector = s;
  } else {
    auto* s = new TfrxColorSelector(button);
    s->OnColorChanged = [&](TObject*) { result = "color=" + std::to_string(static_cast<long long>(s->Color())); };
    selector = s;
  }
  const THandle32 popup = selector->PopupForm()->Handle();
  while (TObject::FromHandle(popup) && !Application->Terminated()) Application->HandleMessage();
  if (result.empty()) return 1;
  std::printf("%s\n", result.c_str());
  return 0;
}

int Inspector(const TArgs& A, TfrxReport& Report, TfrxPage* Page, TStderrMessages& Messages) {
  TTestDesigner designer(&Report, Page);
  std::stringstream names(A.Select);
  std::string name;
  while (std::getline(names, name, ',')) {
    TfrxComponent* c = Page->FindObject(Utf8ToString(name));
    if (!c && SameText(Page->Name(), Utf8ToString(name))) c = Page;
    if (!c) {
      std::fprintf(stderr, "designer-views: no object %s on the page\n", name.c_str());
      return 3;
    }
    designer.SelectedObjects()->Add(c);
  }
  auto* insp = new TfrxObjectInspector(&designer);
  insp->SetBounds(100, 100, 300, 600);
  insp->SetClientWidth(300);
  insp->SetClientHeight(600);
  insp->SetObjects(designer.Objects());
  insp->Show();
  insp->SetSelectedObjects(designer.SelectedObjects());
  if (A.Tab == "events") insp->Tabs()->SetTabIndex(1);
  int rc = 0;
  for (const auto& [kind, text] : A.Actions) {
    const std::string path = kind == 's' ? text.substr(0, text.find('=')) : text;
    const Integer row = InspectorRow(insp, path);
    if (row < 0) {
      std::fprintf(stderr, "designer-views: no row %s\n", path.c_str());
      return 3;
    }
    insp->SetItemIndex(row);
    if (kind == 'd') {
      std::printf("%s\t%s\t%s\n", path.c_str(), U8(insp->PropL->Caption()).c_str(), U8(insp->DescrL->Caption()).c_str());
    } else {
      Messages.LastMessage.clear();
      if (!insp->SetRowValue(row, Utf8ToString(text.substr(text.find('=') + 1))))
        std::printf("error=%s\n", U8(Messages.LastMessage).c_str());
    }
  }
  if (A.Rows)
    for (Integer i = 0; i < insp->GetCount(); ++i)
      std::printf("%d\t%s\t%s\n", static_cast<int>(insp->GetOffset(i)), U8(insp->GetName(i)).c_str(),
                  U8(insp->GetValue(i)).c_str());
  std::fflush(stdout);
  Application->ProcessMessages();
  if (!A.Shot.empty()) {
    insp->FormResize(insp);
    Application->ProcessMessages();
    SaveControlScreenshot(insp, Utf8ToString(A.Shot));
  }
  if (!A.Rows && A.Actions.empty()) {
    WaitForCtrlQ(insp);
    insp->FormDeactivate(insp);
  }
  if (!A.Save.empty()) {
    try {
      Report.SaveToFile(Utf8ToString(A.Save));
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      rc = 2;
    }
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  TArgs a;
  if (argc < 2) Usage("usage: designer-views copy|paste|pickers|trees|watch ...");
  a.Mode = argv[1];
  // trees and watch: see trees.cpp.
  if (a.Mode == "trees" || a.Mode == "watch") return DesignerViewsTrees(argc, argv);
  // surface: see surface.cpp.
  if (a.Mode == "surface") return DesignerViewsSurface(argc, argv);
  // code: see code.cpp.
  if (a.Mode == "code") return DesignerViewsCode(argc, argv);
  // design: see design.cpp.
  if (a.Mode == "design") return DesignerViewsDesign(argc, argv);
  int i = 2;
  if (a.Mode == "copy" || a.Mode == "paste" || a.Mode == "inspector") {
    if (argc < 3 || argv[2][0] == '-') Usage("a template is needed");
    a.Template = argv[2];
    i = 3;
  } else if (a.Mode != "pickers") {
    Usage("unknown mode " + a.Mode);
  }
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--page") a.Page = value();
    else if (arg == "--select" && (a.Mode == "copy" || a.Mode == "inspector")) a.Select = value();
    else if (arg == "--tab" && a.Mode == "inspector") a.Tab = value();
    else if (arg == "--rows" && a.Mode == "inspector") a.Rows = true;
    else if (arg == "--describe" && a.Mode == "inspector") a.Actions.emplace_back('d', value());
    else if (arg == "--set" && a.Mode == "inspector") a.Actions.emplace_back('s', value());
    else if (arg == "--shot" && a.Mode == "inspector") a.Shot = value();
    else if (arg == "--save" && a.Mode == "inspector") a.Save = value();
    else if (arg == "--clipboard" && a.Mode == "paste") a.ClipboardFile = value();
    else if (arg == "--dump" && a.Mode == "paste") a.Dump = value();
    else if (arg == "--save" && a.Mode == "paste") a.Save = value();
    else if (arg == "--open" && a.Mode == "pickers") a.Open = value();
    else Usage("unknown argument " + arg);
  }
  if (a.Mode == "copy" && a.Select.empty()) Usage("copy needs --select");
  if (a.Mode == "inspector" && a.Select.empty()) Usage("inspector needs --select");
  if (a.Mode == "inspector" && a.Tab != "props" && a.Tab != "events") Usage("--tab takes props or events");
  for (const auto& [kind, text] : a.Actions)
    if (kind == 's' && text.find('=') == std::string::npos) Usage("--set takes ROW=TEXT");
  if (a.Mode == "paste" && a.ClipboardFile.empty()) Usage("paste needs --clipboard");
  if (a.Mode == "pickers" && a.Open != "color" && a.Open != "line") Usage("--open takes color or line");

  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  if (a.Mode == "inspector") frxDesignerStartup();
  TStderrMessages messages(DialogService());
  TDialogService* previous = SetDialogService(&messages);
  int rc = 0;
  if (a.Mode == "pickers") {
    rc = Pickers(a);
    SetDialogService(previous);
    return rc;
  }

  std::string clipboardText;
  if (a.Mode == "paste" && !ReadFile(a.ClipboardFile, clipboardText)) Usage("cannot read " + a.ClipboardFile);
  TfrxReport report(nullptr);
  report.EngineOptions()->SetNewSilentMode(simSilent);
  try {
    report.LoadFromFile(Utf8ToString(a.Template), true);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
    SetDialogService(previous);
    return 2;
  }
  TfrxPage* page = FindPage(report, a.Page);
  if (!page) {
    std::fprintf(stderr, "designer-views: no page %s\n", a.Page.empty() ? "(report page)" : a.Page.c_str());
    SetDialogService(previous);
    return 3;
  }
  if (a.Mode == "inspector") {
    rc = Inspector(a, report, page, messages);
    SetDialogService(previous);
    return rc;
  }
  TTestDesigner designer(&report, page);
  TfrxClipboard clip(&designer);

  if (a.Mode == "copy") {
    std::stringstream names(a.Select);
    std::string name;
    while (std::getline(names, name, ',')) {
      TfrxComponent* c = page->FindObject(Utf8ToString(name));
      if (!c) {
        std::fprintf(stderr, "designer-views: no object %s on the page\n", name.c_str());
        SetDialogService(previous);
        return 3;
      }
      designer.SelectedObjects()->Add(c);
    }
    try {
      clip.Copy();
      const std::string text = U8(Clipboard()->AsText());
      std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      rc = 2;
    }
  } else {
    Clipboard()->SetAsText(Utf8ToString(clipboardText));
    const bool available = clip.PasteAvailable();
    std::printf("paste-available=%d\n", available ? 1 : 0);
    std::fflush(stdout);
    if (available) {
      try {
        clip.Paste();
      } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
        rc = 2;
      }
    }
    if (!a.Dump.empty()) {
      std::ofstream out(a.Dump, std::ios::binary);
      out << DumpOf(designer);
      if (!out) {
        std::fprintf(stderr, "designer-views: cannot write %s\n", a.Dump.c_str());
        rc = rc ? rc : 2;
      }
    }
    if (!a.Save.empty()) {
      try {
        report.SaveToFile(Utf8ToString(a.Save));
      } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
        rc = rc ? rc : 2;
      }
    }
  }
  SetDialogService(previous);
  return rc;
}
