// designer-views design: the designer window on a template, driven by actions.
//
//   designer-views design TEMPLATE [--database DB --sql-file F] [--units cm|in|px|chr]
//                   [--standalone] [--page N] [--select A,B] [--action X]... [--save OUT.do3]
//                   [--dump OUT]
//     Opens the designer window (offscreen) on TEMPLATE; with --database the query of F runs
//     on the database file DB and is bound as the dataset "Report"; --standalone puts a
//     designer component with Standalone set beside it; --page shows page N (0 based, over
//     every page of the report); --select selects the named objects. The actions run in order:
//       cmd=NAME        executes the window's action NAME or clicks its menu item NAME
//       get=PROP        prints "prop<TAB>PROP<TAB>text" of the selection's inspector row
//       set=PROP=TEXT   writes TEXT through the inspector's row PROP
//       menu            prints "menu<TAB>tag<TAB>caption<TAB>0|1" per item of the page's
//                       context menu (after its OnPopup)
//       ui=STEPS        steps for the dialogs the next action opens, separated by ";", each
//                       acting on the active modal form: click C, type C TEXT,
//                       select C ITEM|#N, check C [ITEM] 0|1, tab C N, key C KEYS, close,
//                       shot FILE, and answers to the next common dialog: ok, yes, no,
//                       cancel, file P
//     Every message box prints "dialog<TAB>kind<TAB>text"; a step whose control or item is
//     missing prints "error<TAB>message" and the tool exits with 3. Then --save writes the
//     template, --dump the page's objects as the paste mode does, and "modified=0|1" ends the
//     output.
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxInsp.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "tests/tools/designer-views/design.h"

namespace {

std::string U8(const String& s) { return StringToUtf8(s); }
String W(const std::string& s) { return Utf8ToString(s); }

int GError = 0;
void Error(const std::string& Text) {
  std::printf("error\t%s\n", Text.c_str());
  std::fflush(stdout);
  GError = 3;
}

const char* KindName(TDialogKind K) {
  switch (K) {
    case TDialogKind::Message: return "message";
    default: return "dialog";
  }
}

// Message boxes are printed; a queued answer (ok, yes, no, cancel, file P) answers the next
// dialog, else a message box takes its default button and other dialogs are cancelled.
class TDesignDialogs : public TDialogService {
 public:
  TDialogResponse Execute(const TDialogRequest& Request) override {
    if (Request.Kind == TDialogKind::Message) {
      std::string text = U8(Request.Text);
      for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      std::printf("dialog\t%s\t%s\n", KindName(Request.Kind), text.c_str());
      std::fflush(stdout);
    }
    TDialogResponse r;
    if (!Answers.empty()) {
      r = Answers.front();
      Answers.pop_front();
      return r;
    }
    r.Result = Request.Kind == TDialogKind::Message ? ModalResultOfButton(Request.DefaultButton) : mrCancel;
    return r;
  }
  std::deque<TDialogResponse> Answers;
};

TDesignDialogs* GDialogs = nullptr;

// The words of a step: blank-separated, "quoted" words may hold blanks.
std::vector<std::string> Words(const std::string& S) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == ' ') ++i;
    if (i >= S.size()) break;
    std::string cur;
    if (S[i] == '"') {
      ++i;
      while (i < S.size() && S[i] != '"') cur += S[i++];
      ++i;
    } else {
      while (i < S.size() && S[i] != ' ') cur += S[i++];
    }
    w.push_back(cur);
  }
  return w;
}

// The text after the first N words of a step.
std::string RestAfter(const std::string& S, int N) {
  size_t i = 0;
  for (int k = 0; k < N; ++k) {
    while (i < S.size() && S[i] == ' ') ++i;
    while (i < S.size() && S[i] != ' ') ++i;
  }
  if (i < S.size() && S[i] == ' ') ++i;
  return S.substr(std::min(i, S.size()));
}

TCustomForm* ActiveModal() {
  for (Integer i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Visible() && f->FormState().Contains(fsModal)) return f;
  }
  return nullptr;
}

// The page options dialog keeps its controls in fields without component names: the steps
// find them by their field names.
void NameFields(TCustomForm* F) {
  auto* p = ObjectAs<TfrxPageEditorForm>(F);
  if (!p) return;
  const std::pair<TComponent*, const char16_t*> fields[] = {
      {p->PageControl1, u"PageControl1"},
      {p->TabSheet1, u"TabSheet1"},
      {p->TabSheet2, u"TabSheet2"},
      {p->OkB, u"OkB"},
      {p->CancelB, u"CancelB"},
      {p->SizeCB, u"SizeCB"},
      {p->WidthE, u"WidthE"},
      {p->HeightE, u"HeightE"},
      {p->PortraitRB, u"PortraitRB"},
      {p->LandscapeRB, u"LandscapeRB"},
      {p->MarginLeftE, u"MarginLeftE"},
      {p->MarginTopE, u"MarginTopE"},
      {p->MarginRightE, u"MarginRightE"},
      {p->MarginBottomE, u"MarginBottomE"},
      {p->Tray1CB, u"Tray1CB"},
      {p->Tray2CB, u"Tray2CB"},
      {p->ColumnsNumberE, u"ColumnsNumberE"},
      {p->ColumnWidthE, u"ColumnWidthE"},
      {p->ColumnPositionsM, u"ColumnPositionsM"},
      {p->PrintOnPrevCB, u"PrintOnPrevCB"},
      {p->MirrorMarginsCB, u"MirrorMarginsCB"},
      {p->LargeHeightCB, u"LargeHeightCB"},
      {p->EndlessWidthCB, u"EndlessWidthCB"},
      {p->EndlessHeightCB, u"EndlessHeightCB"},
      {p->DuplexCB, u"DuplexCB"},
  };
  for (const auto& [c, n] : fields)
    if (c && c->Name().empty()) c->SetName(n);
}

bool KeyOf(const std::string& Name, Word& Key, TShiftState& Shift) {
  std::string k = Name;
  Shift = {};
  for (;;) {
    const size_t plus = k.find('+');
    if (plus == std::string::npos || plus + 1 >= k.size()) break;
    const std::string mod = k.substr(0, plus);
    if (SameText(W(mod), u"Ctrl")) Shift = Shift + TShiftState{ssCtrl};
    else if (SameText(W(mod), u"Shift")) Shift = Shift + TShiftState{ssShift};
    else if (SameText(W(mod), u"Alt")) Shift = Shift + TShiftState{ssAlt};
    else return false;
    k = k.substr(plus + 1);
  }
  static const std::pair<const char16_t*, Word> names[] = {
      {u"Enter", VK_RETURN}, {u"Esc", VK_ESCAPE}, {u"Tab", VK_TAB},   {u"Up", VK_UP},
      {u"Down", VK_DOWN},    {u"Left", VK_LEFT},  {u"Right", VK_RIGHT}, {u"Home", VK_HOME},
      {u"End", VK_END},      {u"Delete", VK_DELETE}, {u"Backspace", VK_BACK}, {u"Space", VK_SPACE},
      {u"F1", VK_F1},        {u"F2", VK_F2},      {u"F4", VK_F4}};
  for (const auto& [n, v] : names)
    if (SameText(W(k), n)) {
      Key = v;
      return true;
    }
  if (k.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      Key = static_cast<Word>(c);
      return true;
    }
  }
  return false;
}

// Index of ITEM ("#N" or an entry's text) in Items, -1 when there is none.
Integer ItemOf(TStrings* Items, const std::string& Item) {
  if (Item.size() > 1 && Item[0] == '#') {
    const Integer n = StrToIntDef(W(Item.substr(1)), -1);
    return n >= 0 && n < Items->Count() ? n : -1;
  }
  for (Integer i = 0; i < Items->Count(); ++i)
    if (SameText(Items->Strings(i), W(Item))) return i;
  return -1;
}

// Runs one step on the active modal form; false after an error (the form is cancelled).
bool RunStep(const std::string& Step) {
  const std::vector<std::string> w = Words(Step);
  if (w.empty()) return true;
  const std::string& verb = w[0];
  // Answers to the next common dialog.
  auto answer = [](TModalResult R, const String& File = String()) {
    TDialogResponse r;
    r.Result = R;
    if (!File.empty()) r.Value = File;
    GDialogs->Answers.push_back(r);
  };
  if (verb == "ok") return answer(mrOk), true;
  if (verb == "yes") return answer(mrYes), true;
  if (verb == "no") return answer(mrNo), true;
  if (verb == "cancel") return answer(mrCancel), true;
  if (verb == "file" && w.size() >= 2) return answer(mrOk, W(RestAfter(Step, 1))), true;
  TCustomForm* form = ActiveModal();
  if (!form) {
    Error("no dialog is open for step " + Step);
    return false;
  }
  NameFields(form);
  if (verb == "close") {
    SimulateWindowClose(form);
    return true;
  }
  if (verb == "shot" && w.size() >= 2) {
    SaveControlScreenshot(form, W(RestAfter(Step, 1)));
    return true;
  }
  if (w.size() < 2) {
    Error("bad step " + Step);
    return false;
  }
  auto* c = ObjectAs<TControl>(form->FindComponent(W(w[1])));
  if (!c) {
    Error("no control " + w[1] + " in " + U8(form->Name()));
    return false;
  }
  auto* wc = ObjectAs<TWinControl>(c);
  if (verb == "click") {
    const bool box = ObjectAs<TCustomCheckBox>(c) || ObjectAs<TRadioButton>(c);
    SimulateClick(c, box ? 6 : c->Width() / 2, c->Height() / 2);
  } else if (verb == "type" && wc) {
    const String text = W(RestAfter(Step, 2));
    wc->SetFocus();
    if (auto* e = ObjectAs<TCustomEdit>(c)) e->SelectAll();
    else if (auto* cb = ObjectAs<TCustomComboBox>(c)) cb->SelectAll();
    if (text.empty()) SimulateKey(wc, VK_DELETE);
    for (Char ch : text) SimulateChar(wc, ch);
  } else if (verb == "select" && w.size() >= 3) {
    auto* lc = ObjectAs<TCustomListControl>(c);
    TStrings* items = nullptr;
    if (auto* cb = ObjectAs<TCustomComboBox>(c)) items = cb->Items();
    else if (auto* lb = ObjectAs<TCustomListBox>(c)) items = lb->Items();
    const std::string item = w.size() == 3 ? w[2] : RestAfter(Step, 2);
    const Integer idx = items ? ItemOf(items, item) : -1;
    if (!lc || idx < 0) {
      Error("no item " + item + " in " + w[1]);
      return false;
    }
    // The arrow keys choose as the user does, each entry on the way in turn.
    lc->SetFocus();
    if (lc->ItemIndex() < 0) SimulateKey(lc, VK_HOME);
    for (Integer i = std::max<Integer>(lc->ItemIndex(), 0), n = 0; i < idx && n < 100000; ++i, ++n) SimulateKey(lc, VK_DOWN);
    for (Integer i = lc->ItemIndex(), n = 0; i > idx && n < 100000; --i, ++n) SimulateKey(lc, VK_UP);
    if (lc->ItemIndex() != idx) lc->SetItemIndex(idx);
  } else if (verb == "check" && w.size() >= 3) {
    const bool want = w.back() == "1";
    bool now = false;
    if (auto* cb = ObjectAs<TCustomCheckBox>(c)) now = cb->Checked();
    else if (auto* rb = ObjectAs<TRadioButton>(c)) now = rb->Checked();
    else {
      Error(w[1] + " is no check box");
      return false;
    }
    if (now != want) SimulateClick(c, 6, c->Height() / 2);
  } else if (verb == "tab" && w.size() >= 3) {
    auto* pc = ObjectAs<TPageControl>(c);
    const Integer n = StrToIntDef(W(w[2]), -1);
    if (!pc || n < 0 || n >= pc->PageCount()) {
      Error("no tab " + w[2] + " in " + w[1]);
      return false;
    }
    pc->SetActivePageIndex(n);
  } else if (verb == "key" && wc && w.size() >= 3) {
    wc->SetFocus();
    for (size_t i = 2; i < w.size(); ++i) {
      Word key = 0;
      TShiftState shift;
      if (!KeyOf(w[i], key, shift)) {
        Error("unknown key " + w[i]);
        return false;
      }
      SimulateKey(wc, key, shift);
    }
  } else {
    Error("bad step " + Step);
    return false;
  }
  return true;
}

struct TScript {
  std::vector<std::string> Steps;
  size_t Next = 0;
  bool Done = false;
};

// Steps run one after the other on the dialog's event loop, each queued once the one before
// has returned (a step that processes events cannot run the next one early).
void RunNext(const std::shared_ptr<TScript>& S) {
  if (S->Done) return;
  if (S->Next >= S->Steps.size()) return;
  if (!RunStep(S->Steps[S->Next++])) {
    S->Done = true;
    if (TCustomForm* f = ActiveModal()) f->SetModalResult(mrCancel);
    return;
  }
  Application->QueueCall([S] { RunNext(S); });
}

std::vector<std::string> SplitSteps(const std::string& S) {
  std::vector<std::string> r;
  std::string cur;
  bool quoted = false;
  for (char c : S) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  r.push_back(cur);
  return r;
}

std::string Num(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(v));
  return buf;
}

Integer InspectorRow(TfrxObjectInspector* I, const std::string& Name) {
  for (Integer i = 0; i < I->GetCount(); ++i)
    if (I->GetOffset(i) == 0 && SameText(I->GetName(i), W(Name))) return i;
  return -1;
}

[[noreturn]] void Usage(const std::string& Why) {
  std::fprintf(stderr, "designer-views: %s\n", Why.c_str());
  std::exit(3);
}

}  // namespace

int DesignerViewsDesign(int argc, char** argv) {
  if (argc < 3 || argv[2][0] == '-') Usage("a template is needed");
  const std::string templ = argv[2];
  std::string database, sqlFile, units, select, save, dump;
  int pageIndex = -1;
  bool standalone = false;
  std::vector<std::string> actions;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--database") database = value();
    else if (arg == "--sql-file") sqlFile = value();
    else if (arg == "--units") units = value();
    else if (arg == "--standalone") standalone = true;
    else if (arg == "--page") pageIndex = StrToIntDef(W(value()), -2);
    else if (arg == "--select") select = value();
    else if (arg == "--action") actions.push_back(value());
    else if (arg == "--save") save = value();
    else if (arg == "--dump") dump = value();
    else Usage("unknown argument " + arg);
  }
  if (database.empty() != sqlFile.empty()) Usage("--database and --sql-file go together");
  if (pageIndex == -2) Usage("--page takes a number");
  TfrxDesignerUnits u = duCM;
  if (units == "in") u = duInches;
  else if (units == "px") u = duPixels;
  else if (units == "chr") u = duChars;
  else if (!units.empty() && units != "cm") Usage("--units takes cm, in, px or chr");

  Application->Initialize();
  frxClassStartup();
  frxEngineStartup();
  frxDesignerStartup();
  TDesignDialogs dialogs;
  GDialogs = &dialogs;
  TDialogService* previous = SetDialogService(&dialogs);
  int rc = 0;
  {
    std::unique_ptr<TfrxDesigner> comp;
    if (standalone) {
      comp = std::make_unique<TfrxDesigner>(nullptr);
      comp->SetStandalone(true);
    }
    // The query bound as "Report", as the application's report button binds it.
    TSQLConnection conn(nullptr);
    TfrxDBDataset dataset(nullptr);
    std::unique_ptr<TDataSet> data;
    TfrxReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    try {
      if (!database.empty()) {
        std::ifstream in(sqlFile, std::ios::binary);
        if (!in) Usage("cannot read " + sqlFile);
        std::ostringstream ss;
        ss << in.rdbuf();
        conn.Params()->Add(u"Database=" + W(database));
        conn.Open();
        data = conn.Query(W(ss.str()));
        dataset.SetDataSet(data.get());
        dataset.SetUserName(u"Report");
        report.DataSets()->Add(&dataset);
      }
      report.LoadFromFile(W(templ), true);
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", U8(e.Message()).c_str());
      SetDialogService(previous);
      return 2;
    }
    auto* form = new TfrxDesignerForm(nullptr, &report);
    report.SetDesigner(form);
    form->SetBounds(0, 0, 1000, 700);
    form->Show();
    Application->ProcessMessages();
    form->SetUnits(u);
    if (pageIndex >= 0) {
      if (pageIndex >= report.PagesCount()) {
        Error("no page " + std::to_string(pageIndex));
      } else {
        form->SetPage(report.Pages(pageIndex));
      }
    }
    if (!GError && !select.empty() && form->Page()) {
      std::stringstream names(select);
      std::string name;
      form->SelectedObjects()->Clear();
      while (std::getline(names, name, ',')) {
        TfrxComponent* c = form->Page()->FindObject(W(name));
        if (!c && SameText(form->Page()->Name(), W(name))) c = form->Page();
        if (!c) {
          Error("no object " + name + " on the page");
          break;
        }
        form->SelectedObjects()->Add(c);
      }
      if (!GError) form->OnSelectionChanged(form);
    }
    std::vector<std::string> pendingSteps;
    for (const std::string& act : actions) {
      if (GError) break;
      Application->ProcessMessages();
      if (act.rfind("ui=", 0) == 0) {
        for (const std::string& s : SplitSteps(act.substr(3))) pendingSteps.push_back(s);
        continue;
      }
      // The steps collected so far act on the dialogs this action opens.
      if (!pendingSteps.empty()) {
        auto s = std::make_shared<TScript>();
        s->Steps = std::move(pendingSteps);
        pendingSteps.clear();
        Application->QueueCall([s] { RunNext(s); });
      }
      if (act.rfind("cmd=", 0) == 0) {
        const String name = W(act.substr(4));
        TComponent* c = form->FindComponent(name);
        if (auto* a = ObjectAs<TBasicAction>(c)) {
          if (auto* ca = ObjectAs<TCustomAction>(c); ca && !ca->Enabled()) Error(act.substr(4) + " is disabled");
          else a->Execute();
        } else if (auto* mi = ObjectAs<TMenuItem>(c)) {
          if (!mi->Enabled()) Error(act.substr(4) + " is disabled");
          else mi->Click();
        } else {
          Error("no command " + act.substr(4));
        }
      } else if (act.rfind("get=", 0) == 0 || act.rfind("set=", 0) == 0) {
        TfrxObjectInspector* insp = form->Inspector();
        const bool set = act[0] == 's';
        const std::string rest = act.substr(4);
        const std::string prop = set ? rest.substr(0, rest.find('=')) : rest;
        const Integer row = insp ? InspectorRow(insp, prop) : -1;
        if (row < 0) {
          Error("no property " + prop);
        } else if (set) {
          if (rest.find('=') == std::string::npos) Error("set takes PROP=TEXT");
          else insp->SetRowValue(row, W(rest.substr(rest.find('=') + 1)));
        } else {
          std::printf("prop\t%s\t%s\n", prop.c_str(), U8(insp->GetValue(row)).c_str());
        }
      } else if (act == "menu") {
        TPopupMenu* m = form->PagePopup;
        if (!m) {
          Error("no context menu");
        } else {
          if (m->OnPopup) m->OnPopup(m);
          for (Integer i = 0; i < m->Items()->Count(); ++i) {
            TMenuItem* it = m->Items()->Items(i);
            if (!it->Visible()) continue;
            std::printf("menu\t%d\t%s\t%d\n", static_cast<int>(it->Tag()), U8(it->Caption()).c_str(),
                        it->Enabled() ? 1 : 0);
          }
        }
      } else {
        Error("unknown action " + act);
      }
      std::fflush(stdout);
    }
    Application->ProcessMessages();
    const bool modified = form->Modified();
    if (!save.empty()) {
      try {
        report.SaveToFile(W(save));
      } catch (const Exception& e) {
        std::printf("error\t%s\n", U8(e.Message()).c_str());
        rc = 2;
      }
    }
    if (!dump.empty() && form->Page()) {
      std::ofstream out(dump, std::ios::binary);
      TfrxPage* page = form->Page();
      out << "#page " << U8(page->ClassName()) << " " << U8(page->Name()) << "\n";
      for (Integer i = 0; i < form->Objects()->Count(); ++i) {
        auto* c = form->Objects()->ItemAs<TfrxComponent>(i);
        out << U8(c->ClassName()) << "\t" << U8(c->Name()) << "\t" << (c->Parent() ? U8(c->Parent()->Name()) : "")
            << "\t" << Num(c->Left()) << "\t" << Num(c->Top()) << "\t" << Num(c->Width()) << "\t"
            << Num(c->Height()) << "\n";
      }
      out << "#selection ";
      for (Integer i = 0; i < form->SelectedObjects()->Count(); ++i)
        out << (i ? "," : "") << U8(form->SelectedObjects()->ItemAs<TfrxComponent>(i)->Name());
      out << "\n";
    }
    std::printf("modified=%d\n", modified ? 1 : 0);
    std::fflush(stdout);
    form->SetModified(false);
    form->Close();
    Application->ProcessMessages();
  }
  SetDialogService(previous);
  return GError ? GError : rc;
}
