// The designer window's Find, Replace and Find Next: on a page the text objects are searched
// in the order of the page's object list, in the code window the script text from the caret;
// a replacement is confirmed with Yes, No, Cancel or All. Also the wiring of the find, the
// alignment palette's and the undo commands.
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxSearchDialog.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

void TfrxDesignerForm::ConnectFindAlignUndo() {
  if (FindCmd) FindCmd->OnExecute = [this](TObject* S) { FindCmdClick(S); };
  if (ReplaceCmd) ReplaceCmd->OnExecute = [this](TObject* S) { ReplaceCmdClick(S); };
  if (FindNextCmd) FindNextCmd->OnExecute = [this](TObject* S) { FindNextCmdClick(S); };
  if (UndoCmd) UndoCmd->OnExecute = [this](TObject* S) { UndoCmdClick(S); };
  if (RedoCmd) RedoCmd->OnExecute = [this](TObject* S) { RedoCmdClick(S); };
  const std::pair<TToolButton*, void (TfrxDesignerForm::*)(TObject*)> buttons[] = {
      {AlignLeftsB, &TfrxDesignerForm::AlignLeftsBClick},
      {AlignHorzCentersB, &TfrxDesignerForm::AlignHorzCentersBClick},
      {AlignRightsB, &TfrxDesignerForm::AlignRightsBClick},
      {AlignTopsB, &TfrxDesignerForm::AlignTopsBClick},
      {AlignVertCentersB, &TfrxDesignerForm::AlignVertCentersBClick},
      {AlignBottomsB, &TfrxDesignerForm::AlignBottomsBClick},
      {SpaceHorzB, &TfrxDesignerForm::SpaceHorzBClick},
      {SpaceVertB, &TfrxDesignerForm::SpaceVertBClick},
      {CenterHorzB, &TfrxDesignerForm::CenterHorzBClick},
      {CenterVertB, &TfrxDesignerForm::CenterVertBClick},
      {SameWidthB, &TfrxDesignerForm::SameWidthBClick},
      {SameHeightB, &TfrxDesignerForm::SameHeightBClick},
  };
  for (const auto& [button, handler] : buttons)
    if (button) button->OnClick = [this, h = handler](TObject* S) { (this->*h)(S); };
}

namespace {

// A message of the string table with the user's text as its one argument. The text is only
// an argument, so "%s" or "*" in it stay as typed; a table text that takes no such argument
// (a broken language file) is shown followed by the text.
String SearchMessage(const char16_t* Key, const String& Text) {
  const String fmt = GetResourceTable()->Get(Key);
  try {
    return Format(fmt, {Text});
  } catch (const Exception&) {
    return fmt + u" " + Text;
  }
}

// What the search dialog answered.
struct TSearchAnswer {
  bool Ok = false;
  String Text, ReplaceText;
  bool CaseSensitive = false, FromTop = false;
};

// The search dialog (owned by the application), with its replace panel for a replace; on a
// page "Search from top" is disabled, the page being always searched from its first object.
TSearchAnswer AskSearch(bool Replace, bool PageShown) {
  TfrxSearchDialog dialog(Application);
  if (Replace) dialog.ReplacePanel->SetVisible(true);
  if (PageShown) dialog.TopCB->SetEnabled(false);
  TSearchAnswer a;
  if (dialog.ShowModal() != mrOk) return a;
  a.Ok = true;
  a.Text = dialog.TextE->Text();
  a.ReplaceText = dialog.ReplaceE->Text();
  a.CaseSensitive = dialog.CaseCB->Checked();
  a.FromTop = dialog.TopCB->Checked();
  return a;
}

// Whether Text holds Pattern, case by the locale's rules unless CaseSensitive; UpperPattern
// is the pattern already upper-cased. An empty pattern is never found.
bool HoldsText(const String& Text, const String& Pattern, const String& UpperPattern, bool CaseSensitive) {
  if (Pattern.empty() || Text.size() < Pattern.size()) return false;
  if (CaseSensitive) return Text.find(Pattern) != String::npos;
  return AnsiUpperCase(Text).find(UpperPattern) != String::npos;
}

// The caret point (column, line; 1-based) of a 0-based offset into the code window's plain
// text (every line followed by CR LF).
TPoint PlainOffsetToPoint(TStrings* Lines, size_t Offset) {
  size_t lineStart = 0;
  const Integer n = Lines->Count();
  for (Integer i = 0; i < n; ++i) {
    const size_t len = Lines->Strings(i).size();
    if (Offset <= lineStart + len) return Point(static_cast<Integer>(Offset - lineStart) + 1, i + 1);
    lineStart += len + 2;
  }
  return Point(1, n + 1);
}

// The text with every line break (CR LF, a lone CR or a lone LF) written as CR LF, as the code
// window holds it.
String CrLfBreaks(const String& Text) {
  String r;
  r.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c == u'\r' || c == u'\n') {
      r += u"\r\n";
      if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    } else {
      r += c;
    }
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Find and Replace

void TfrxDesignerForm::FindCmdClick(TObject*) {
  const TSearchAnswer a = AskSearch(false, FPage != nullptr);
  if (!a.Ok) return;
  FSearchText = a.Text;
  FSearchReplaceText = a.ReplaceText;
  FSearchCase = a.CaseSensitive;
  FSearchReplace = false;
  FSearchIndex = (!FPage && FCodeWindow && !a.FromTop) ? FCodeWindow->GetPlainPos() : 0;
  if (FindNextCmd) FindNextCmd->SetEnabled(true);
  FindNextCmdClick(this);
}

void TfrxDesignerForm::ReplaceCmdClick(TObject*) {
  const TSearchAnswer a = AskSearch(true, FPage != nullptr);
  if (!a.Ok) return;
  FSearchText = a.Text;
  FSearchReplaceText = a.ReplaceText;
  FSearchCase = a.CaseSensitive;
  FSearchReplace = true;
  FSearchIndex = (!FPage && FCodeWindow && !a.FromTop) ? FCodeWindow->GetPlainPos() : 0;
  if (FindNextCmd) FindNextCmd->SetEnabled(true);
  FindNextCmdClick(this);
}

// ---------------------------------------------------------------------------------------
// Find Next

void TfrxDesignerForm::FindNextCmdClick(TObject*) {
  // A replacement changes the report: not while the debugger runs the script.
  if (FSearchReplace && FScriptRunning) return;
  const String upper = FSearchCase ? String() : AnsiUpperCase(FSearchText);
  const TModalResult allAnswer = mrAll;
  bool replaceAll = false;
  bool found = false;

  for (;;) {
    bool hit = false;
    TfrxCustomMemoView* memo = nullptr;
    size_t codeStart = 0;  // 0-based offset of the match in the code window's text

    if (FPage) {
      // The page's objects from the search index on; after a miss the index stays past the
      // last object (the search does not wrap).
      TList* objs = Objects();
      const Integer count = objs->Count();
      Integer i = FSearchIndex < 0 ? 0 : FSearchIndex;
      for (; i < count; ++i) {
        auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(objs->Items(i)));
        if (m && HoldsText(m->Text(), FSearchText, upper, FSearchCase)) {
          memo = m;
          break;
        }
      }
      if (memo) {
        hit = true;
        FSearchIndex = i + 1;
        SelectedObjects()->Clear();
        SelectedObjects()->Add(memo);
        OnSelectionChanged(this);
      } else if (FSearchIndex < count) {
        FSearchIndex = count;
      }
    } else if (FCodeWindow) {
      Integer from = FSearchIndex;
      if (FCodeWindow->Find(FSearchText, FSearchCase, from)) {
        hit = true;
        FSearchIndex = from;
        codeStart = static_cast<size_t>(from - 1) - FSearchText.size();
        // The whole match is selected, also one that spans line breaks.
        TStrings* lines = FCodeWindow->Lines();
        FCodeWindow->Model()->SetSelection(PlainOffsetToPoint(lines, codeStart),
                                           PlainOffsetToPoint(lines, codeStart + FSearchText.size()));
      }
    }
    if (!hit) break;
    found = true;
    if (!FSearchReplace) break;

    // The confirmation, unless All was answered in this run.
    if (!replaceAll) {
      const TModalResult answer = MessageDlg(SearchMessage(u"dsReplace", FSearchText), mtConfirmation,
                                             TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll}, 0);
      if (answer == allAnswer) replaceAll = true;
      else if (answer != mrYes) break;  // No and Cancel end the run; the hit stays selected
    }

    if (memo) {
      memo->SetText(StringReplace(memo->Text(), FSearchText, FSearchReplaceText,
                                  FSearchCase ? rfReplaceAll : (rfReplaceAll | rfIgnoreCase)));
    } else {
      // Exactly the match is replaced; the next search starts right after the replacement
      // (so that a replacement holding the searched text is not found again).
      TfrxSynMemoModel* model = FCodeWindow->Model();
      const String replacement = CrLfBreaks(FSearchReplaceText);
      const String before = model->PlainText();
      String expected = before.substr(0, codeStart);
      expected += replacement;
      expected.append(before, codeStart + FSearchText.size(), String::npos);
      FCodeWindow->SetSelText(replacement);
      // The editor leaves blanks right of a line's text in place; the text is then put
      // together here.
      if (model->PlainText() != expected) FCodeWindow->Lines()->SetText(expected);
      FSearchIndex = static_cast<Integer>(codeStart + replacement.size()) + 1;
    }
    SetModified(true);
    if (!replaceAll) break;
  }

  if (!found) ShowInfoBox(SearchMessage(u"dsTextNotFound", FSearchText));
}
