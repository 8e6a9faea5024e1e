// The script page around the code window: the script language, script files, the caret
// position in the status bar, field names from the data tree, and code completion.
#include <cstdint>
#include <memory>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnMessages.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_itools.h"
#include "script/fs_xml.h"

namespace {

// The filter (1-based) and default extension of the script dialogs for a script language.
struct TScriptFileKind {
  const char16_t* Language;
  Integer FilterIndex;
  const char16_t* Ext;
};
constexpr TScriptFileKind kScriptFileKinds[] = {
    {u"PascalScript", 1, u"pas"},
    {u"C++Script", 2, u"cpp"},
    {u"JScript", 3, u"js"},
    {u"BasicScript", 4, u"vb"},
};

void ScriptFileKind(const String& Language, Integer& FilterIndex, String& Ext) {
  for (const TScriptFileKind& k : kScriptFileKinds)
    if (SameText(Language, k.Language)) {
      FilterIndex = k.FilterIndex;
      Ext = k.Ext;
      return;
    }
  // "All files".
  FilterIndex = 5;
  Ext.clear();
}

TObject* KindObject(Integer Kind) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(Kind)); }

// A member text of the members tree without its leading kind word, and its kind in the
// completion list: 1 a property, 2 a procedure, 3 a function, 0 anything else.
String MemberEntry(const String& Text, Integer& Kind) {
  struct TPrefix {
    const char16_t* Word;
    Integer Kind;
  };
  static constexpr TPrefix prefixes[] = {
      {u"property ", 1}, {u"index property ", 1}, {u"procedure ", 2}, {u"function ", 3}};
  for (const TPrefix& p : prefixes) {
    const StringView w(p.Word);
    if (Text.size() >= w.size() && StringView(Text).substr(0, w.size()) == w) {
      Kind = p.Kind;
      return Text.substr(w.size());
    }
  }
  Kind = 0;
  return Text;
}

// The text split at the dots, each part trimmed; the place being completed after the last dot
// (blank or nothing) opens no further part.
std::vector<String> DottedParts(const String& Text) {
  std::vector<String> parts;
  if (Trim(Text).empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = Text.find(u'.', start);
    if (dot == String::npos) {
      String last = Trim(StringView(Text).substr(start));
      if (!last.empty()) parts.push_back(std::move(last));
      break;
    }
    parts.push_back(Trim(StringView(Text).substr(start, dot - start)));
    start = dot + 1;
  }
  return parts;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void TfrxDesignerForm::ConnectScriptPage() {
  auto click = [this](TToolButton* B, void (TfrxDesignerForm::*Handler)(TObject*)) {
    if (B) B->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
  };
  click(OpenScriptB, &TfrxDesignerForm::OpenScriptBClick);
  click(SaveScriptB, &TfrxDesignerForm::SaveScriptBClick);
  if (LangCB) LangCB->OnSelect = [this](TObject* S) { LangCBClick(S); };
  if (FCodeWindow) {
    FCodeWindow->SetOnCodeCompletion([this](const String& Name, TStrings* List) { CodeCompletion(Name, List); });
    FCodeWindow->OnDragOver = [this](TObject* S, TObject* Src, Integer X, Integer Y, TDragState St, bool& Accept) {
      CodeWindowDragOver(S, Src, X, Y, St, Accept);
    };
    FCodeWindow->OnDragDrop = [this](TObject* S, TObject* Src, Integer X, Integer Y) {
      CodeWindowDragDrop(S, Src, X, Y);
    };
  }
}

// ---------------------------------------------------------------------------------------
// The script language

void TfrxDesignerForm::UpdateSyntaxType() {
  if (!FReport) return;
  const String lang = FReport->ScriptLanguage();
  if (FCodeWindow) FCodeWindow->SetSyntax(lang);
  Integer index = 5;
  String ext;
  ScriptFileKind(lang, index, ext);
  for (TOpenDialog* d : {OpenScriptDialog, static_cast<TOpenDialog*>(SaveScriptDialog)}) {
    if (!d) continue;
    d->SetFilterIndex(index);
    d->SetDefaultExt(ext);
  }
  // The box names the report's language, or none when it is no registered one.
  if (LangCB) LangCB->SetItemIndex(LangCB->Items()->IndexOf(lang));
}

void TfrxDesignerForm::LangCBClick(TObject*) {
  if (!LangCB || !FReport) return;
  const Integer i = LangCB->ItemIndex();
  // During a debugger run the paused script keeps the language it was compiled in.
  if (i < 0 || !CanChangeReport()) {
    UpdateSyntaxType();
    return;
  }
  const String lang = LangCB->Items()->Strings(i);
  if (ShowConfirmBox(GetResourceTable()->Get(u"dsClearScript"), MB_YESNO) != IDYES) {
    LangCB->SetItemIndex(LangCB->Items()->IndexOf(FReport->ScriptLanguage()));
    return;
  }
  FReport->SetScriptLanguage(lang);
  if (FCodeWindow) {
    EmptyScript(FCodeWindow->Lines(), lang);
    // The breakpoints were set on lines of the old script.
    FCodeWindow->BreakPoints()->Clear();
    FCodeWindow->UpdateView();
  }
  // No procedure of the old script is left for an event to name.
  ClearEventHandlerNames(FReport);
  UpdateSyntaxType();
  SetModified(true);
  if (FCodeWindow && FCodeWindow->CanFocus()) FCodeWindow->SetFocus();
}

// ---------------------------------------------------------------------------------------
// Script files

void TfrxDesignerForm::OpenScriptBClick(TObject*) {
  if (!OpenScriptDialog || !FCodeWindow || !CanChangeReport()) return;
  if (!OpenScriptDialog->Execute()) return;
  // Any bytes load: a byte-order mark decides the encoding, else UTF-8 when the bytes are
  // valid UTF-8, else the ANSI code page. A file that cannot be read says why.
  auto lines = std::make_unique<TStringList>();
  try {
    lines->LoadFromFile(OpenScriptDialog->FileName());
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
    return;
  }
  FCodeWindow->Lines()->Assign(lines.get());
  SetModified(true);
}

void TfrxDesignerForm::SaveScriptBClick(TObject*) {
  if (!SaveScriptDialog || !FCodeWindow) return;
  if (!SaveScriptDialog->Execute()) return;
  try {
    FCodeWindow->Lines()->SaveToFile(SaveScriptDialog->FileName(), TTextEncoding::UTF8NoBOM);
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
  }
}

// ---------------------------------------------------------------------------------------
// The caret and the data tree

void TfrxDesignerForm::CodeWindowChangePos(TObject*) {
  if (FPage || !FCodeWindow || !CodePanel || !CodePanel->Visible()) return;
  const TPoint p = FCodeWindow->GetPos();
  FCoord1 = Format(u"%d; %d", {p.Y, p.X});
  FCoord2.clear();
  FCoord3.clear();
  if (StatusBar) StatusBar->Invalidate();
}

void TfrxDesignerForm::CodeWindowDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  auto* tree = ObjectAs<TTreeView>(Source);
  Accept = FDataTree && tree && tree->Owner() == FDataTree && !FDataTree->GetFieldName().empty();
}

void TfrxDesignerForm::CodeWindowDragDrop(TObject*, TObject* Source, Integer, Integer) {
  auto* tree = ObjectAs<TTreeView>(Source);
  if (!FDataTree || !FCodeWindow || !tree || tree->Owner() != FDataTree) return;
  const String name = FDataTree->GetFieldName();
  if (name.empty()) return;
  FCodeWindow->SetSelText(name);
  if (FCodeWindow->CanFocus()) FCodeWindow->SetFocus();
}

void TfrxDesignerForm::DataTreeDblClick(TObject*) {
  if (!FDataTree || !FReport) return;
  if (!FPage) {
    if (!FCodeWindow) return;
    // Nothing to insert (a category, a class) leaves a selected text alone.
    const String name = FDataTree->GetFieldName();
    if (name.empty()) return;
    FCodeWindow->SetSelText(name);
    if (FCodeWindow->CanFocus()) FCodeWindow->SetFocus();
  } else if (FDataTree->GetActivePage() == 0 && FReport->DataSets()->Count() == 0) {
    ReportDataCmdExecute(this);
  }
}

// ---------------------------------------------------------------------------------------
// Code completion

void TfrxDesignerForm::CodeCompletion(const String& Name, TStrings* List) {
  if (!FReport || !List) return;
  const std::vector<String> parts = DottedParts(Name);
  // No name: every object of the report.
  if (parts.empty()) {
    List->BeginUpdate();
    List->Clear();
    TList* all = FReport->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(all->Items(i))))
        List->Add(c->Name() + u" : " + String(c->ClassName()));
    List->EndUpdate();
    return;
  }
  // The object the name starts with.
  TObject* start = nullptr;
  const String& first = parts[0];
  if (SameText(first, u"Report")) start = FReport;
  else if (SameText(first, u"Engine")) start = FReport->Engine();
  else if (SameText(first, u"Outline")) start = FReport->PreviewPages() ? FReport->PreviewPages()->Outline() : nullptr;
  else start = FReport->FindObject(first);
  String type = start ? String(start->ClassName()) : String();
  // Each further part is a member of the type so far; its type is the next.
  TfsScript* script = FReport->Script();
  for (size_t i = 1; i < parts.size() && !type.empty(); ++i) {
    TfsClassVariable* cls = script->FindClass(type);
    type.clear();
    if (!cls) break;
    if (TfsCustomHelper* member = cls->Find(parts[i])) type = member->TypeName();
  }
  if (type.empty()) return;
  TfsClassVariable* cls = script->FindClass(type);
  if (!cls) return;
  // The members of the class and its registered ancestors, without their kind words, sorted.
  auto doc = std::make_unique<TfsXMLDocument>();
  BuildMembersXML(script, cls->ClassRef(), doc->Root());
  TStringList entries;
  entries.SetSorted(true);
  entries.SetDuplicates(dupIgnore);
  for (Integer i = 0; i < doc->Root()->Count(); ++i) {
    Integer kind = 0;
    const String text = MemberEntry(doc->Root()->Items(i)->Prop(u"text"), kind);
    entries.AddObject(text, KindObject(kind));
  }
  List->Assign(&entries);
}
