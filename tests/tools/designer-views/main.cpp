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
#include "report/designer/frxClipboard.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxPopupForm.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "tests/report/designer/DesignerTestSupport.h"
#include "tests/tools/designer-views/trees.h"

namespace {

std::string U8(const String& s) { return StringToUtf8(s); }

// Message boxes go to stderr and take their default button; other dialogs are the desktop's.
class TStderrMessages : public TDialogService {
 public:
  explicit TStderrMessages(TDialogService* Next) : FNext(Next) {}
  TDialogResponse Execute(const TDialogRequest& Request) override {
    if (Request.Kind != TDialogKind::Message && FNext) return FNext->Execute(Request);
    std::fprintf(stderr, "message: %s\n", U8(Request.Text).c_str());
    TDialogResponse r;
    r.Result = ModalResultOfButton(Request.DefaultButton);
    return r;
  }

 private:
  TDialogService* FNext;
};

struct TArgs {
  std::string Mode, Template, Page, Select, ClipboardFile, Dump, Save, Open = "color";
};

[[noreturn]] void Usage(const std::string& Why) {
  std::fprintf(stderr, "designer-views: %s\n", Why.c_str());
  std::exit(3);
}

std::string Num(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(v));
  return buf;
}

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

TfrxPage* FindPage(TfrxReport& R, const std::string& Name) {
  for (Integer i = 0; i < R.PagesCount(); ++i) {
    TfrxPage* p = R.Pages(i);
    if (Name.empty() ? p->Is<TfrxReportPage>() : SameText(p->Name(), Utf8ToString(Name))) return p;
  }
  return nullptr;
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

}  // namespace

int main(int argc, char** argv) {
  TArgs a;
  if (argc < 2) Usage("usage: designer-views copy|paste|pickers|trees|watch ...");
  a.Mode = argv[1];
  // trees and watch: see trees.cpp.
  if (a.Mode == "trees" || a.Mode == "watch") return DesignerViewsTrees(argc, argv);
  int i = 2;
  if (a.Mode == "copy" || a.Mode == "paste") {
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
    else if (arg == "--select" && a.Mode == "copy") a.Select = value();
    else if (arg == "--clipboard" && a.Mode == "paste") a.ClipboardFile = value();
    else if (arg == "--dump" && a.Mode == "paste") a.Dump = value();
    else if (arg == "--save" && a.Mode == "paste") a.Save = value();
    else if (arg == "--open" && a.Mode == "pickers") a.Open = value();
    else Usage("unknown argument " + arg);
  }
  if (a.Mode == "copy" && a.Select.empty()) Usage("copy needs --select");
  if (a.Mode == "paste" && a.ClipboardFile.empty()) Usage("paste needs --clipboard");
  if (a.Mode == "pickers" && a.Open != "color" && a.Open != "line") Usage("--open takes color or line");

  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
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
