// designer-views design: the designer window on a template, driven by actions.
//
//   designer-views design TEMPLATE [--database DB --sql-file F] [--units cm|in|px|chr]
//                   [--standalone] [--page N] [--select A,B] [--action X]... [--save OUT.do3]
//                   [--dump OUT]
//     Opens the designer window (offscreen) on TEMPLATE; with --database the query of F runs
//     on the database file DB and is bound as the dataset "Report"; --standalone puts a
//     designer component with Standalone set beside it; --page shows page N (0 based, over
//     every page of the report); --select selects the named objects. The actions run in order:
//       edit            the component editor's dialog of the one selected object (as a
//                       double click on it opens it)
//       exec=TAG[:0|1]  runs the component editor's context-menu item TAG of the selected
//                       object, checked or not (without :0|1 the item's check mark turns over)
//       cmd=NAME        executes the window's action NAME or clicks its menu item NAME
//       get=PROP        prints "prop<TAB>PROP<TAB>text" of the selection's inspector row
//       set=PROP=TEXT   writes TEXT through the inspector's row PROP
//       values=PROP     prints "value<TAB>text" for each entry of the row's value list
//       dialog=PROP     opens the row's dialog (the inspector's "..." button)
//                       (PROP is a dotted path of rows: Font.Name expands Font)
//       menu            prints "menu<TAB>tag<TAB>caption<TAB>0|1" per item of the page's
//                       context menu (after its OnPopup)
//       ui=STEPS        steps for the dialogs the next action opens, separated by ";", each
//                       acting on the active modal form: click C, dblclick C [ITEM],
//                       type C TEXT, select C ITEM|#N (list and combo boxes; a click on a list
//                       view's item), check C [ITEM] 0|1, tab C N, spin C N,
//                       label C ITEM TEXT, key C KEYS, close, shot FILE; and the answers
//                       ok, yes, no, cancel, file P, folder P, color N, font NAME SIZE, each
//                       answering the dialog that the step before it opens (at the start of
//                       the steps: the dialog the action itself opens). An ITEM or NAME with
//                       blanks is quoted. A step that opens another form modally (a button
//                       whose dialog has dialogs of its own) hands the steps after it to that
//                       form; once a step closes it, the next steps act on the dialog below.
//     Every message box prints "dialog<TAB>kind<TAB>text" (kind: warning, error, information,
//     confirmation or message); a step whose control or item is missing, an answer that meets
//     another kind of dialog or none at all, an object without a component editor and the like
//     print "error<TAB>message", and the tool exits with 3. Then --save writes the template,
//     --dump the page's objects as the paste mode does, and "modified=0|1" ends the output.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/designer/frxInsp.h"
#include "report/engine/frxEngineStartup.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxDsgnIntf.h"
#include "tests/tools/designer-views/design.h"
#include "tests/tools/designer-views/design_checks.h"
#include "tests/tools/designer-views/design_tools.h"
#include "tests/tools/designer-views/rows.h"
#include "tests/TestText.h"
#include "tests/tools/designer-views/support.h"

namespace {

String W(const std::string& s) { return Utf8ToString(s); }

int GError = 0;
void Error(const std::string& Text) {
  std::printf("error\t%s\n", Text.c_str());
  std::fflush(stdout);
  GError = 3;
}

const char* MessageKind(TMsgDlgType T) {
  switch (T) {
    case mtWarning: return "warning";
    case mtError: return "error";
    case mtInformation: return "information";
    case mtConfirmation: return "confirmation";
    default: return "message";
  }
}

// An answer queued for a coming dialog: a button of any dialog (ok, yes, no, cancel) or the
// choice of one kind of common dialog.
struct TAnswer {
  enum TKind { kAny, kFile, kFolder, kColor, kFont } Kind = kAny;
  TModalResult Result = mrOk;
  String Value;  // file or folder
  Integer Color = 0;
  String FontName;
  Integer FontSize = 0;
  std::string Step;  // as written, for the errors
};

const char* AnswerKindName(TAnswer::TKind K) {
  switch (K) {
    case TAnswer::kFile: return "file";
    case TAnswer::kFolder: return "folder";
    case TAnswer::kColor: return "colour";
    case TAnswer::kFont: return "font";
    default: return "any";
  }
}

bool AnswerFits(TAnswer::TKind K, TDialogKind D) {
  switch (K) {
    case TAnswer::kAny: return true;
    case TAnswer::kFile: return D == TDialogKind::OpenFile || D == TDialogKind::SaveFile;
    case TAnswer::kFolder: return D == TDialogKind::Folder;
    case TAnswer::kColor: return D == TDialogKind::Color;
    case TAnswer::kFont: return D == TDialogKind::Font;
  }
  return false;
}

// Message boxes are printed; a queued answer answers the next dialog, else a message box
// takes its default button and other dialogs are cancelled. An answer meant for another kind
// of dialog is an error (and the dialog is cancelled).
class TDesignDialogs : public TDialogService {
 public:
  TDialogResponse Execute(const TDialogRequest& Request) override {
    if (Request.Kind == TDialogKind::Message) {
      std::string text = U8(Request.Text);
      for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      std::printf("dialog\t%s\t%s\n", MessageKind(Request.DlgType), text.c_str());
      std::fflush(stdout);
    }
    TDialogResponse r;
    if (!Answers.empty()) {
      const TAnswer a = Answers.front();
      Answers.pop_front();
      if (!AnswerFits(a.Kind, Request.Kind)) {
        Error("the answer \"" + a.Step + "\" meets no " + AnswerKindName(a.Kind) + " dialog");
        r.Result = Request.Kind == TDialogKind::Message ? ModalResultOfButton(Request.DefaultButton) : mrCancel;
        return r;
      }
      r.Result = a.Result;
      switch (a.Kind) {
        case TAnswer::kFile:
          r.Value = a.Value;
          r.Files = {a.Value};
          break;
        case TAnswer::kFolder: r.Value = a.Value; break;
        case TAnswer::kColor: r.Color = a.Color; break;
        case TAnswer::kFont:
          r.Font = Request.Font;
          r.Font.Name = a.FontName;
          r.Font.Size = a.FontSize;
          break;
        default: break;
      }
      return r;
    }
    r.Result = Request.Kind == TDialogKind::Message ? ModalResultOfButton(Request.DefaultButton) : mrCancel;
    return r;
  }
  std::deque<TAnswer> Answers;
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

// The text after the first N words of a step (a quoted word counts as one).
std::string RestAfter(const std::string& S, int N) {
  size_t i = 0;
  for (int k = 0; k < N; ++k) {
    while (i < S.size() && S[i] == ' ') ++i;
    if (i < S.size() && S[i] == '"') {
      const size_t close = S.find('"', i + 1);
      i = close == std::string::npos ? S.size() : close + 1;
    }
    while (i < S.size() && S[i] != ' ') ++i;
  }
  if (i < S.size() && S[i] == ' ') ++i;
  return S.substr(std::min(i, S.size()));
}

// The modal form on top: the screen lists the most recently active form first.
TCustomForm* ActiveModal() {
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Visible() && f->FormState().Contains(fsModal)) return f;
  }
  return nullptr;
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

// The node of a tree view by its text ("#N": the N-th node in depth-first order).
TTreeNode* NodeOf(TCustomTreeView* T, const std::string& Item) {
  Integer n = -1;
  if (Item.size() > 1 && Item[0] == '#') n = StrToIntDef(W(Item.substr(1)), -1);
  Integer i = 0;
  for (TTreeNode* node = T->Items()->GetFirstNode(); node; node = node->GetNext(), ++i)
    if (n >= 0 ? i == n : SameText(node->Text(), W(Item))) return node;
  return nullptr;
}

// The item of a list view by its caption or "#N".
TListItem* ListItemOf(TCustomListView* V, const std::string& Item) {
  if (Item.size() > 1 && Item[0] == '#') {
    const Integer n = StrToIntDef(W(Item.substr(1)), -1);
    return n >= 0 && n < V->Items()->Count() ? V->Items()->Item(n) : nullptr;
  }
  for (Integer i = 0; i < V->Items()->Count(); ++i)
    if (SameText(V->Items()->Item(i)->Caption(), W(Item))) return V->Items()->Item(i);
  return nullptr;
}

// A point of the list view's client area on Item (found by probing; false when the item is
// not in view).
bool PointOnListItem(TCustomListView* V, TListItem* Item, TPoint& P) {
  Item->MakeVisible(false);
  Application->ProcessMessages();
  for (Integer y = 1; y < V->ClientHeight(); y += 2)
    for (Integer x : {8, 24, V->ClientWidth() / 2})
      if (V->GetItemAt(x, y) == Item) {
        P = Point(x, y);
        return true;
      }
  return false;
}

// The entries of a list or combo box, nil for other controls.
TStrings* ListItems(TControl* C) {
  if (auto* cb = ObjectAs<TCustomComboBox>(C)) return cb->Items();
  if (auto* lb = ObjectAs<TCustomListBox>(C)) return lb->Items();
  return nullptr;
}

// Chooses entry Index of a list or combo box with the arrow keys, as the user does, each entry
// on the way in turn.
void ChooseEntry(TCustomListControl* L, Integer Index) {
  L->SetFocus();
  if (L->ItemIndex() < 0) SimulateKey(L, VK_HOME);
  for (Integer i = std::max<Integer>(L->ItemIndex(), 0), n = 0; i < Index && n < 100000; ++i, ++n) SimulateKey(L, VK_DOWN);
  for (Integer i = L->ItemIndex(), n = 0; i > Index && n < 100000; --i, ++n) SimulateKey(L, VK_UP);
  if (L->ItemIndex() != Index) L->SetItemIndex(Index);
}

bool IsAnswer(const std::string& Step) {
  const std::vector<std::string> w = Words(Step);
  if (w.empty()) return false;
  for (const char* v : {"ok", "yes", "no", "cancel", "file", "folder", "color", "font"})
    if (w[0] == v) return true;
  return false;
}

// Queues an answer step for the coming dialog; false (with an error) when it is malformed.
bool QueueAnswer(const std::string& Step) {
  const std::vector<std::string> w = Words(Step);
  TAnswer a;
  a.Step = Step;
  const std::string& verb = w[0];
  if (verb == "ok") a.Result = mrOk;
  else if (verb == "yes") a.Result = mrYes;
  else if (verb == "no") a.Result = mrNo;
  else if (verb == "cancel") a.Result = mrCancel;
  else if ((verb == "file" || verb == "folder") && w.size() >= 2) {
    a.Kind = verb == "file" ? TAnswer::kFile : TAnswer::kFolder;
    a.Value = W(w.size() == 2 ? w[1] : RestAfter(Step, 1));
  } else if (verb == "color" && w.size() == 2) {
    a.Kind = TAnswer::kColor;
    try {
      a.Color = StrToInt(W(w[1]));
    } catch (const Exception&) {
      Error("bad colour " + w[1]);
      return false;
    }
  } else if (verb == "font" && w.size() == 3) {
    a.Kind = TAnswer::kFont;
    a.FontName = W(w[1]);
    a.FontSize = StrToIntDef(W(w[2]), 0);
    if (a.FontName.empty() || a.FontSize <= 0) {
      Error("bad font step " + Step);
      return false;
    }
  } else {
    Error("bad step " + Step);
    return false;
  }
  GDialogs->Answers.push_back(a);
  return true;
}

// Runs one step on the active modal form; false after an error (the form is cancelled).
bool RunStep(const std::string& Step) {
  const std::vector<std::string> w = Words(Step);
  if (w.empty()) return true;
  const std::string& verb = w[0];
  TCustomForm* form = ActiveModal();
  if (!form) {
    Error("no dialog is open for step " + Step);
    return false;
  }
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
  auto noItem = [&](const std::string& Item) {
    Error("no item " + Item + " in " + w[1]);
    return false;
  };
  if (verb == "click") {
    const bool box = ObjectAs<TCustomCheckBox>(c) || ObjectAs<TRadioButton>(c);
    SimulateClick(c, box ? 6 : c->Width() / 2, c->Height() / 2);
  } else if (verb == "dblclick") {
    // Without ITEM the middle of the control; with it, the entry of a list, tree or list view.
    if (w.size() < 3) {
      SimulateDblClick(c, c->Width() / 2, c->Height() / 2);
      return true;
    }
    const std::string item = w.size() == 3 ? w[2] : RestAfter(Step, 2);
    if (auto* lb = ObjectAs<TCustomListBox>(c)) {
      const Integer idx = ItemOf(lb->Items(), item);
      if (idx < 0) return noItem(item);
      ChooseEntry(lb, idx);
      const TRect r = lb->ItemRect(idx);
      SimulateDblClick(lb, r.Left + 4, (r.Top + r.Bottom) / 2);
    } else if (auto* tv = ObjectAs<TCustomTreeView>(c)) {
      TTreeNode* node = NodeOf(tv, item);
      if (!node) return noItem(item);
      node->MakeVisible();
      node->SetSelected(true);
      Application->ProcessMessages();
      const TRect r = node->DisplayRect(true);
      SimulateDblClick(tv, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    } else if (auto* lv = ObjectAs<TCustomListView>(c)) {
      TListItem* it = ListItemOf(lv, item);
      TPoint p;
      if (!it || !PointOnListItem(lv, it, p)) return noItem(item);
      it->SetSelected(true);
      SimulateDblClick(lv, p.X, p.Y);
    } else {
      Error(w[1] + " has no items");
      return false;
    }
  } else if (verb == "type" && wc) {
    const String text = W(RestAfter(Step, 2));
    wc->SetFocus();
    if (auto* e = ObjectAs<TCustomEdit>(c)) e->SelectAll();
    else if (auto* cb = ObjectAs<TCustomComboBox>(c)) cb->SelectAll();
    if (text.empty()) SimulateKey(wc, VK_DELETE);
    for (Char ch : text) SimulateChar(wc, ch);
  } else if (verb == "select" && w.size() >= 3 && ObjectAs<TCustomListView>(c)) {
    // An item of a list view, chosen as by a click on it (the simulated click reaches the
    // control, not the rows of its view, so the item is selected as the click would).
    auto* lv = ObjectAs<TCustomListView>(c);
    const std::string item = w.size() == 3 ? w[2] : RestAfter(Step, 2);
    TListItem* it = ListItemOf(lv, item);
    TPoint p;
    if (!it || !PointOnListItem(lv, it, p)) return noItem(item);
    lv->SetFocus();
    SimulateClick(lv, p.X, p.Y);
    if (lv->Selected() != it) it->SetSelected(true);
  } else if (verb == "select" && w.size() >= 3) {
    auto* lc = ObjectAs<TCustomListControl>(c);
    TStrings* items = ListItems(c);
    const std::string item = w.size() == 3 ? w[2] : RestAfter(Step, 2);
    const Integer idx = items ? ItemOf(items, item) : -1;
    if (!lc || idx < 0) return noItem(item);
    ChooseEntry(lc, idx);
  } else if (verb == "check" && w.size() >= 3) {
    const std::string& state = w.back();
    if (state != "0" && state != "1") {
      Error("check takes 0 or 1: " + Step);
      return false;
    }
    const bool want = state == "1";
    if (auto* clb = ObjectAs<TCheckListBox>(c)) {
      // An entry of a check list box: a click on its box.
      if (w.size() < 4) {
        Error("check " + w[1] + " needs an item");
        return false;
      }
      std::string item = w[2];
      for (size_t i = 3; i + 1 < w.size(); ++i) item += " " + w[i];
      const Integer idx = ItemOf(clb->Items(), item);
      if (idx < 0) return noItem(item);
      if (clb->Checked(idx) != want) {
        const TRect r = clb->ItemRect(idx);
        SimulateClick(clb, r.Left + 7, (r.Top + r.Bottom) / 2);
        if (clb->Checked(idx) != want) {
          clb->SetItemIndex(idx);
          SimulateKey(clb, VK_SPACE);
        }
      }
      return true;
    }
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
  } else if (verb == "spin" && w.size() == 3) {
    // The arrows clicked until the value is N (an up-down control or a spin edit).
    const Integer n = StrToIntDef(W(w[2]), INT32_MIN);
    if (n == INT32_MIN) {
      Error("spin takes a number: " + Step);
      return false;
    }
    if (auto* ud = ObjectAs<TUpDown>(c)) {
      if (n < ud->Min() || n > ud->Max()) {
        Error(w[2] + " lies outside " + w[1] + "'s range");
        return false;
      }
      for (Integer k = 0; ud->Position() != n && k < 100000; ++k) {
        const Integer before = ud->Position();
        ud->DoClick(ud->Position() < n ? btNext : btPrev);
        if (ud->Position() == before) break;
      }
      if (ud->Position() != n) {
        Error(w[1] + " does not reach " + w[2]);
        return false;
      }
    } else if (auto* se = ObjectAs<TSpinEdit>(c)) {
      se->SetFocus();
      for (Integer k = 0; se->Value() != n && k < 100000; ++k) {
        const Integer before = se->Value();
        SimulateKey(se, se->Value() < n ? VK_UP : VK_DOWN);
        if (se->Value() == before) break;
      }
      if (se->Value() != n) {
        Error(w[1] + " does not reach " + w[2]);
        return false;
      }
    } else {
      Error(w[1] + " is no up-down control");
      return false;
    }
  } else if (verb == "label" && w.size() >= 4) {
    // Renames an entry of a tree or list view in place: TEXT is the rest of the step.
    const std::string item = w[2];
    const String text = W(RestAfter(Step, 3));
    bool editing = false;
    if (auto* tv = ObjectAs<TCustomTreeView>(c)) {
      TTreeNode* node = NodeOf(tv, item);
      if (!node) return noItem(item);
      tv->SetFocus();
      node->SetSelected(true);
      editing = node->EditText();
    } else if (auto* lv = ObjectAs<TCustomListView>(c)) {
      TListItem* it = ListItemOf(lv, item);
      if (!it) return noItem(item);
      lv->SetFocus();
      it->SetSelected(true);
      editing = it->EditCaption();
    } else {
      Error(w[1] + " has no labels");
      return false;
    }
    if (!editing) {
      Error(item + " of " + w[1] + " cannot be renamed");
      return false;
    }
    SimulateInPlaceEdit(text);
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
  bool Queued = false;  // the next step is queued (or ran in a dialog the step opened)
};

// Steps run one after the other on the dialog's event loop, each queued once the one before
// has returned (a step that processes events cannot run the next one early). The answers
// that follow a step are queued before it runs: they answer the dialogs it opens.
void RunNext(const std::shared_ptr<TScript>& S) {
  if (S->Done) return;
  S->Queued = false;
  if (S->Next >= S->Steps.size()) {
    S->Done = true;
    return;
  }
  const std::string step = S->Steps[S->Next++];
  bool ok = true;
  while (ok && S->Next < S->Steps.size() && IsAnswer(S->Steps[S->Next])) ok = QueueAnswer(S->Steps[S->Next++]);
  // A form the step opens modally takes the steps after it.
  std::unique_ptr<TNestedDialogWatch> watch;
  if (ok && S->Next < S->Steps.size())
    watch = std::make_unique<TNestedDialogWatch>(ActiveModal(), ActiveModal, [S] { RunNext(S); });
  if (ok) ok = RunStep(step);
  watch.reset();
  if (!ok) {
    S->Done = true;
    CancelOpenDialogs();
    return;
  }
  if (S->Done) return;
  if (S->Next >= S->Steps.size()) {
    S->Done = true;
    return;
  }
  if (S->Queued) return;
  S->Queued = true;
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

// The selected object as the component editors see it: exactly one report component.
TfrxComponent* SelectedOne(TfrxDesignerForm* Form, const std::string& Action) {
  TList* sel = Form->SelectedObjects();
  auto* c = sel && sel->Count() == 1 ? ObjectAs<TfrxComponent>(static_cast<TObject*>(sel->Items(0))) : nullptr;
  if (!c) Error(Action + " needs one selected object");
  return c;
}

// The component editor of C (owned by the caller), nil with an error line when no editor is
// registered for its class.
std::unique_ptr<TfrxComponentEditor> EditorOf(TfrxDesignerForm* Form, TfrxComponent* C, TMenu* Menu) {
  std::unique_ptr<TfrxComponentEditor> e(GetComponentEditorRegistry()->GetComponentEditor(C, Form, Menu));
  if (!e) Error("no component editor for " + U8(C->Name()) + " (" + U8(C->ClassName()) + ")");
  return e;
}

void RunAction(TfrxDesignerForm* Form, const std::string& Act) {
  auto startsWith = [&](const char* P) { return Act.rfind(P, 0) == 0; };
  if (startsWith("cmd=")) {
    const String name = W(Act.substr(4));
    TComponent* c = Form->FindComponent(name);
    if (auto* a = ObjectAs<TBasicAction>(c)) {
      if (auto* ca = ObjectAs<TCustomAction>(c); ca && !ca->Enabled()) Error(Act.substr(4) + " is disabled");
      else a->Execute();
    } else if (auto* mi = ObjectAs<TMenuItem>(c)) {
      if (!mi->Enabled()) Error(Act.substr(4) + " is disabled");
      else mi->Click();
    } else {
      Error("no command " + Act.substr(4));
    }
  } else if (Act == "edit") {
    TfrxComponent* c = SelectedOne(Form, "edit");
    if (!c) return;
    std::unique_ptr<TfrxComponentEditor> e = EditorOf(Form, c, nullptr);
    if (!e) return;
    if (!e->HasEditor()) {
      Error(U8(c->Name()) + " (" + U8(c->ClassName()) + ") has no editor dialog");
      return;
    }
    if (e->Edit()) Form->SetModified(true);
  } else if (startsWith("exec=")) {
    // exec=TAG or exec=TAG:0|1.
    const std::string arg = Act.substr(5);
    const size_t colon = arg.find(':');
    const Integer tag = StrToIntDef(W(arg.substr(0, colon)), INT32_MIN);
    const std::string check = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
    if (tag == INT32_MIN || (colon != std::string::npos && check != "0" && check != "1")) {
      Error("exec takes TAG or TAG:0|1");
      return;
    }
    TfrxComponent* c = SelectedOne(Form, "exec");
    if (!c) return;
    TPopupMenu menu(nullptr);
    std::unique_ptr<TfrxComponentEditor> e = EditorOf(Form, c, &menu);
    if (!e) return;
    e->GetMenuItems();
    TMenuItem* item = nullptr;
    for (Integer i = 0; i < menu.Items()->Count() && !item; ++i)
      if (menu.Items()->Items(i)->Tag() == tag) item = menu.Items()->Items(i);
    if (!item) {
      Error("no item " + std::to_string(tag) + " in the editor's menu of " + U8(c->Name()));
      return;
    }
    const bool checked = check.empty() ? !item->Checked() : check == "1";
    if (e->Execute(tag, checked)) Form->SetModified(true);
  } else if (startsWith("get=") || startsWith("set=") || startsWith("values=") || startsWith("dialog=")) {
    TfrxObjectInspector* insp = Form->Inspector();
    const std::string verb = Act.substr(0, Act.find('='));
    const std::string rest = Act.substr(verb.size() + 1);
    const std::string prop = verb == "set" ? rest.substr(0, rest.find('=')) : rest;
    const Integer row = insp ? InspectorRow(insp, prop) : -1;
    if (row < 0) {
      Error("no property " + prop);
      return;
    }
    if (verb == "get") {
      std::printf("prop\t%s\t%s\n", prop.c_str(), U8(insp->GetValue(row)).c_str());
      return;
    }
    if (verb == "set") {
      if (rest.find('=') == std::string::npos) Error("set takes PROP=TEXT");
      else insp->SetRowValue(row, W(rest.substr(rest.find('=') + 1)));
      return;
    }
    TfrxPropertyEditor* editor = insp->GetType(row);
    const TfrxPropertyAttributes attrs = editor ? editor->GetAttributes() : TfrxPropertyAttributes{};
    if (verb == "values") {
      if (!attrs.Contains(paValueList)) {
        Error(prop + " has no value list");
        return;
      }
      try {
        editor->GetValues();
      } catch (const Exception& e) {
        Error(U8(e.Message()));
        return;
      }
      for (Integer i = 0; i < editor->Values()->Count(); ++i)
        std::printf("value\t%s\n", U8(editor->Values()->Strings(i)).c_str());
      return;
    }
    // Colour rows open the colour dialog on a double click on the value.
    if (!attrs.Contains(paDialog) && !ObjectAs<TfrxColorProperty>(editor)) {
      Error(prop + " has no dialog");
      return;
    }
    // As the row's "..." button (or the double click) does.
    insp->SetItemIndex(row);
    insp->EditBtnClick(insp);
  } else if (Act == "menu") {
    TPopupMenu* m = Form->PagePopup;
    if (!m) {
      Error("no context menu");
      return;
    }
    if (m->OnPopup) m->OnPopup(m);
    for (Integer i = 0; i < m->Items()->Count(); ++i) {
      TMenuItem* it = m->Items()->Items(i);
      if (!it->Visible()) continue;
      std::printf("menu\t%d\t%s\t%d\n", static_cast<int>(it->Tag()), U8(it->Caption()).c_str(), it->Enabled() ? 1 : 0);
    }
  } else if (std::string error; DesignToolsAction(Form, Act, error)) {
    if (!error.empty()) Error(error);
  } else {
    Error("unknown action " + Act);
  }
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
    else if (DesignToolsOption(arg)) continue;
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
        if (!in) throw EFOpenError(u"Cannot open file \"" + W(sqlFile) + u"\"");
        std::ostringstream ss;
        ss << in.rdbuf();
        conn.Params()->Add(u"Database=" + W(database));
        conn.Open();
        data = conn.Query(W(ss.str()));
        dataset.SetDataSet(data.get());
        dataset.SetName(u"frxDBDataset");
        dataset.SetUserName(u"Report");
        report.DataSets()->Add(&dataset);
      }
      report.LoadFromFile(W(templ), true);
      if (!database.empty()) {
        // The template brings its own list of datasets: the query joins it, and the objects
        // that name a dataset look it up again now that it is there.
        if (!report.DataSets()->Find(&dataset)) report.DataSets()->Add(&dataset);
        std::vector<TObject*> objects{&report};
        for (Integer i = 0; i < report.AllObjects()->Count(); ++i)
          objects.push_back(static_cast<TObject*>(report.AllObjects()->Items(i)));
        for (TObject* o : objects)
          if (PPropInfo p = GetPropInfo(o, u"DataSetName"); p && p->SetStr) {
            const String name = GetStrProp(o, p);
            if (!name.empty()) SetStrProp(o, p, name);
          }
      }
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
    if (!GError) DesignToolsShown(form);
    std::vector<std::string> pendingSteps;
    for (const std::string& act : actions) {
      if (GError) break;
      Application->ProcessMessages();
      if (act.rfind("ui=", 0) == 0) {
        for (const std::string& s : SplitSteps(act.substr(3))) pendingSteps.push_back(s);
        continue;
      }
      // The steps collected so far act on the dialogs this action opens; answers in front of
      // the first step answer the dialog the action opens itself.
      auto script = std::make_shared<TScript>();
      size_t first = 0;
      while (first < pendingSteps.size() && IsAnswer(pendingSteps[first]) && QueueAnswer(pendingSteps[first])) ++first;
      if (GError) break;
      script->Steps.assign(pendingSteps.begin() + static_cast<std::ptrdiff_t>(first), pendingSteps.end());
      pendingSteps.clear();
      script->Done = script->Steps.empty();
      if (!script->Done) Application->QueueCall([script] { RunNext(script); });
      RunAction(form, act);
      if (GError) script->Done = true;
      Application->ProcessMessages();
      // Steps no dialog took, answers no dialog took.
      if (!script->Done && !GError) Error("no dialog is open for step " + script->Steps[script->Next]);
      script->Done = true;
      if (!dialogs.Answers.empty() && !GError) Error("no dialog took the answer \"" + dialogs.Answers.front().Step + "\"");
      dialogs.Answers.clear();
      std::fflush(stdout);
    }
    if (!pendingSteps.empty() && !GError) Error("no action follows the steps " + pendingSteps.front());
    Application->ProcessMessages();
    if (!GError) DesignToolsFinish(form);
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
