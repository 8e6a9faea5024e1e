// The designer window's file commands: New Report, Open (a file, the host's event or the open
// dialog), Save and Save As, the recent-file list in the File menu, the caption, the template
// list of the new-item gallery, and the preview run from inside the designer.
#include <algorithm>
#include <memory>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnMessages.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/designer/frxWatchForm.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "report/model/frxVariables.h"
#include "report/model/frxXMLSerializer.h"
#include "script/fs_iinterpreter.h"

namespace {

constexpr Integer kRecentFileTag = 100;
constexpr Integer kMaxRecentFiles = 8;

// Whether the recent-file items of Menu are what UpdateRecentFiles makes for List: top to
// bottom the names newest first, each knowing its index in List, one after the other just
// above Sep4; none when the list is not Shown.
bool RecentItemsShowList(TMenuItem* Menu, TMenuItem* Sep4, TStrings* List, bool Shown) {
  const Integer count = Shown ? List->Count() : 0;
  Integer k = 0, next = -1;
  for (Integer i = 0; i < Menu->Count(); ++i) {
    TMenuItem* item = Menu->Items(i);
    if (item->Tag() != kRecentFileTag) continue;
    const Integer index = count - 1 - k;
    if (k >= count || (next >= 0 && i != next) || item->HelpContext() != index || item->Caption() != List->Strings(index))
      return false;
    ++k;
    next = i + 1;
  }
  return k == count && (count == 0 || (next < Menu->Count() && Menu->Items(next) == Sep4));
}

// Puts the report's silent mode back on every way out of a load.
class TSilentModeGuard {
 public:
  explicit TSilentModeGuard(TfrxReport* Report) : FReport(Report) {
    FSaved = Report->EngineOptions()->NewSilentMode();
    Report->EngineOptions()->SetSilentMode(false);
  }
  ~TSilentModeGuard() { Restore(); }
  void Restore() {
    if (FDone) return;
    FDone = true;
    FReport->EngineOptions()->SetNewSilentMode(FSaved);
  }

 private:
  TfrxReport* FReport;
  TfrxSilentMode FSaved;
  bool FDone = false;
};

// Empties the report to a data page "Data" and a report page "Page1".
void MakeBlankReport(TfrxReport* Report) {
  Report->Clear();
  auto* data = new TfrxDataPage(Report);
  data->SetParent(Report);
  data->SetName(u"Data");
  auto* page = new TfrxReportPage(Report);
  page->SetParent(Report);
  page->SetDefaults();
  page->SetName(u"Page1");
}

// "line:column" of the script's error position; 0 for a part that is missing or no number.
void ParseErrorPos(const String& Pos, Integer& Line, Integer& Column) {
  Line = 0;
  Column = 0;
  const auto colon = Pos.find(u':');
  Line = StrToIntDef(Trim(Pos.substr(0, colon)), 0);
  if (colon != String::npos) Column = StrToIntDef(Trim(Pos.substr(colon + 1)), 0);
}

}  // namespace

// Lock, and the page pointer let go too: whatever follows frees the report's pages, and a
// report that then holds only data pages shows none of them (the code window is shown).
void TfrxDesignerForm::LockForReplace() {
  Lock();
  TfrxCustomDesigner::SetPage(nullptr);
}

void TfrxDesignerForm::ReloadReplaced(bool WholeReport) {
  if (WholeReport)
    ReloadReport();
  else
    ReloadPages(-2);
  if (!FPage) SetPage(nullptr);
}

// ---------------------------------------------------------------------------------------
// Wiring

void TfrxDesignerForm::ConnectFileCommands() {
  auto on = [this](TAction* A, void (TfrxDesignerForm::*Handler)(TObject*)) {
    if (A) A->OnExecute = [this, Handler](TObject* S) { (this->*Handler)(S); };
  };
  on(NewReportCmd, &TfrxDesignerForm::NewReportCmdExecute);
  on(OpenCmd, &TfrxDesignerForm::OpenCmdExecute);
  on(SaveCmd, &TfrxDesignerForm::SaveCmdExecute);
  on(SaveAsCmd, &TfrxDesignerForm::SaveAsCmdExecute);
  on(PreviewCmd, &TfrxDesignerForm::PreviewCmdExecute);
}

// ---------------------------------------------------------------------------------------
// The save question

String TfrxDesignerForm::TitleName() const {
  String title = FReport ? ExtractFileName(FReport->FileName()) : String();
  if (title.empty()) title = u"Untitled." + FTemplateExt;
  return title;
}

bool TfrxDesignerForm::AskSaveChanges(bool UseOnSaveEvent) {
  if (!FModified) return true;
  TfrxResources* res = GetResourceTable();
  const String question = res->Get(u"dsSaveChangesTo") + u" " + TitleName() + u"?";
  const Integer answer = ShowConfirmBox(question, MB_YESNOCANCEL);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  // A save that did not happen (cancelled dialog, host's refusal, write error) keeps the
  // report: replacing it would lose the changes the user wanted to keep.
  try {
    return SaveFile(false, UseOnSaveEvent);
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// New Report

void TfrxDesignerForm::NewReportCmdExecute(TObject*) {
  if (!FReport || !CheckOp(drDontCreateReport) || FScriptRunning) return;
  // 1.
  if (!AskSaveChanges(true)) return;
  // 2.
  Extended h = 20;
  switch (FUnits) {
    case duCM: h = fr01cm * 6; break;
    case duInches: h = fr1CharX * 3; break;
    case duPixels: h = 20; break;
    case duChars: h = fr1CharY; break;
  }
  const Extended B = FWorkspace ? FWorkspace->BandHeader() : fr01cm * 5;
  // 3.
  if (ObjectSelectB) {
    ObjectSelectB->SetDown(true);
    if (ObjectSelectB->OnClick) ObjectSelectB->OnClick(ObjectSelectB);
  }
  if (FWorkspace) FWorkspace->SetTool(dtSelect);
  LockForReplace();
  FReport->Clear();
  FReport->SetFileName(String());
  // 4.
  auto* data = new TfrxDataPage(FReport);
  data->SetParent(FReport);
  data->SetName(u"Data");
  auto* page = new TfrxReportPage(FReport);
  page->SetParent(FReport);
  page->SetDefaults();
  page->SetName(u"Page1");
  SetReportDefaults();
  // 5.
  auto* title = new TfrxReportTitle(page);
  title->SetName(u"ReportTitle1");
  title->SetTop(B);
  title->SetHeight(h);
  auto* master = new TfrxMasterData(page);
  master->SetName(u"MasterData1");
  master->SetHeight(h);
  master->SetTop(B * 2 + h * 2);
  auto* footer = new TfrxPageFooter(page);
  footer->SetName(u"PageFooter1");
  footer->SetHeight(h);
  footer->SetTop(B * 3 + h * 4);
  // 6.
  auto* memo = new TfrxMemoView(footer);
  memo->SetName(u"Memo1");
  memo->SetBounds((page->PaperWidth() - page->LeftMargin() - page->RightMargin() - 20) * fr01cm, 0, fr01cm * 10 * 2,
                  fr01cm * 5);
  memo->SetHAlign(haRight);
  memo->SetText(u"[Page#]");
  // 7. The code window shows the new report's (empty) script.
  if (FCodeWindow) FCodeWindow->Lines()->Assign(FReport->ScriptText());
  ReloadPages(-2);
  UpdateRecentFiles(String());
  UpdateCaption();
  SetModified(false);
}

// ---------------------------------------------------------------------------------------
// Loading

void TfrxDesignerForm::OpenCmdExecute(TObject* Sender) {
  if (!CheckOp(drDontLoadReport) || FScriptRunning) return;
  LoadFile(String(), Sender == OpenCmd);
}

void TfrxDesignerForm::RecentFileClick(TObject* Sender) {
  auto* item = ObjectAs<TMenuItem>(Sender);
  if (!item || !CheckOp(drDontLoadReport) || FScriptRunning) return;
  const Integer i = item->HelpContext();
  if (!FRecentFiles || i < 0 || i >= FRecentFiles->Count()) return;
  // The name is taken before the load, which rebuilds the items.
  const String name = FRecentFiles->Strings(i);
  LoadFile(name, true);
}

bool TfrxDesignerForm::LoadFile(const String& FileName, bool UseOnLoadEvent) {
  if (!FReport) return false;
  // 1.
  TSilentModeGuard silent(FReport);
  TfrxDesigner* comp = frxDesignerComp();
  TfrxResources* res = GetResourceTable();

  // Loads Name into the report after Lock. A missing file or one that raises gives a blank
  // report; either is said in an error box.
  auto load = [&](const String& Name) {
    String error;
    try {
      if (!FReport->LoadFromFile(Name, false)) error = res->Get(u"dsCantLoad");
    } catch (const EAbort&) {
      error = res->Get(u"dsCantLoad");
    } catch (const std::exception& e) {
      error = res->Get(u"dsCantLoad") + u"\r\n" + Name + u"\r\n" + frxExceptionMessage(e);
    }
    if (!error.empty()) {
      MakeBlankReport(FReport);
      ShowErrorBox(error);
    }
  };

  if (!FileName.empty()) {
    // 2.
    if (!AskSaveChanges(UseOnLoadEvent)) return false;
    LockForReplace();
    if (UseOnLoadEvent && comp && comp->OnLoadRecentReport) {
      bool result = false;
      try {
        comp->OnLoadRecentReport(FReport, FileName, result);
      } catch (...) {
        silent.Restore();
        ReloadReplaced(true);
        throw;
      }
    } else {
      load(FileName);
    }
    silent.Restore();
    ReloadReplaced(true);
    return true;
  }

  // 3.1
  if (UseOnLoadEvent && comp && comp->OnLoadReport) {
    LockForReplace();
    bool result = false;
    try {
      comp->OnLoadReport(FReport, result);
    } catch (...) {
      silent.Restore();
      ReloadReplaced(false);
      throw;
    }
    silent.Restore();
    if (result)
      ReloadReplaced(true);
    else
      ReloadReplaced(false);
    return result;
  }
  // 3.2
  if (!OpenDialog) return false;
  OpenDialog->SetFilter(res->Get(u"dsRepFilter"));
  TOpenOptions o = OpenDialog->Options();
  o.Include(ofNoChangeDir);
  OpenDialog->SetOptions(o);
  if (comp) OpenDialog->SetInitialDir(comp->OpenDir());
  if (!OpenDialog->Execute()) return false;
  // 3.3
  const String name = OpenDialog->FileName();
  if (!AskSaveChanges(UseOnLoadEvent)) return false;
  LockForReplace();
  load(name);
  silent.Restore();
  ReloadReplaced(true);
  return true;
}

// ---------------------------------------------------------------------------------------
// Saving

void TfrxDesignerForm::SaveCmdExecute(TObject* Sender) {
  if (FInspector) FInspector->SetItemIndex(FInspector->ItemIndex());
  if (!CheckOp(drDontSaveReport)) return;
  try {
    SaveFile(false, Sender == SaveCmd);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
  }
}

void TfrxDesignerForm::SaveAsCmdExecute(TObject* Sender) {
  if (FInspector) FInspector->SetItemIndex(FInspector->ItemIndex());
  if (!CheckOp(drDontSaveReport)) return;
  try {
    SaveFile(true, Sender == SaveAsCmd);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
  }
}

bool TfrxDesignerForm::SaveFile(bool SaveAs, bool UseOnSaveEvent) {
  if (!FReport) return false;
  // 1.
  if (FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  FReport->ReportOptions()->FLastChange = Now();
  // 2. The host's event replaces the dialog; its answer is the result.
  TfrxDesigner* comp = frxDesignerComp();
  if (UseOnSaveEvent && comp && comp->OnSaveReport) {
    bool saved = false;
    comp->OnSaveReport(FReport, SaveAs, saved);
    if (saved) {
      UpdateRecentFiles(FReport->FileName());
      UpdateCaption();
      SetModified(false);
    }
    return saved;
  }
  // Marking the report saved (below) takes an undo snapshot of it: the snapshot is made while
  // the file is written (the same text, pictures by their number), so the report is written
  // once. The undo list is given the document as written and the pictures' pieces, and the
  // storage of the document before goes back to the writer.
  TfrxUndoBuffer* undo = FUndoBuffer && !IsPreviewDesigner() ? FUndoBuffer.get() : nullptr;
  std::string document = undo ? undo->TakeSpare() : std::string();
  std::vector<TfrxWrittenDocument::TPiece> pieces;
  bool taken = false;
  auto saveToFile = [&](const String& Name) {
    if (!undo) {
      FReport->SaveToFile(Name);
      return;
    }
    TfrxWrittenDocument capture(document, &TfrxUndoBuffer::SnapshotForm, TfrxUndoBuffer::SnapshotFormClass(),
                                TfrxUndoBuffer::SnapshotFormProps(), &pieces);
    FReport->SaveToFile(Name);
    taken = capture.Taken();
  };
  if (SaveAs || FReport->FileName().empty()) {
    // 3.
    if (!SaveDialog) return false;
    TOpenOptions o = SaveDialog->Options();
    o.Include(ofOverwritePrompt);
    o.Include(ofHideReadOnly);
    o.Include(ofEnableSizing);
    o.Include(ofNoChangeDir);
    SaveDialog->SetOptions(o);
    SaveDialog->SetDefaultExt(FTemplateExt);
    SaveDialog->SetFilter(GetResourceTable()->Get(u"dsRepFilter"));
    SaveDialog->SetFilterIndex(1);
    if (comp) SaveDialog->SetInitialDir(comp->SaveDir());
    if (!SaveDialog->Execute()) return false;
    FReport->ReportOptions()->FCompressed = SaveDialog->FilterIndex() == 2;
    String name = SaveDialog->FileName();
    // A name typed without extension gets the template's.
    if (ExtractFileExt(name).empty() && !FTemplateExt.empty()) name += u"." + FTemplateExt;
    // The report names the new file only once it is written: a failed write keeps the old name.
    const String oldName = FReport->FileName();
    FReport->SetFileName(name);
    try {
      saveToFile(name);
    } catch (...) {
      FReport->SetFileName(oldName);
      throw;
    }
  } else {
    // 4. A file that cannot be written raises to the caller.
    saveToFile(FReport->FileName());
  }
  // 5.
  struct TDropSaved {
    TfrxUndoBuffer* Undo;
    ~TDropSaved() {
      if (Undo) Undo->DropSaved();
    }
  } dropSaved{taken ? undo : nullptr};
  if (taken) undo->UseSaved(FReport, std::move(document), std::move(pieces));
  UpdateRecentFiles(FReport->FileName());
  UpdateCaption();
  SetModified(false);
  return true;
}

// ---------------------------------------------------------------------------------------
// Recent files and caption

void TfrxDesignerForm::UpdateRecentFiles(const String& FileName) {
  if (!FRecentFiles) return;
  // 1.
  // Names are compared exactly: on this file system "a.do3" and "A.do3" are two files.
  if (!FileName.empty()) {
    for (Integer i = FRecentFiles->Count() - 1; i >= 0; --i)
      if (FRecentFiles->Strings(i) == FileName) FRecentFiles->Delete(i);
    FRecentFiles->Add(FileName);
  }
  while (FRecentFiles->Count() > kMaxRecentFiles) FRecentFiles->Delete(0);
  if (!FileMenu) return;
  // 2.
  if (SepMI11) SepMI11->SetVisible(FRecentFiles->Count() > 0);
  // Every save comes here with the name the list has on top already: a menu that shows the
  // list as steps 3 and 4 would make it stays as it is.
  const bool show = CheckOp(drDontShowRecentFiles) && SepMI4;
  if (RecentItemsShowList(FileMenu, SepMI4, FRecentFiles.get(), show)) return;
  // 3.
  for (Integer i = FileMenu->Count() - 1; i >= 0; --i)
    if (FileMenu->Items(i)->Tag() == kRecentFileTag) FileMenu->Delete(i);
  // 4. The newest name ends at the top, just below SepMI11.
  if (!show) return;
  for (Integer i = FRecentFiles->Count() - 1; i >= 0; --i) {
    auto* item = new TMenuItem(FileMenu);
    item->SetCaption(FRecentFiles->Strings(i));
    item->SetTag(kRecentFileTag);
    item->SetHelpContext(i);
    item->OnClick = [this](TObject* S) { RecentFileClick(S); };
    FileMenu->Insert(FileMenu->IndexOf(SepMI4), item);
  }
}

void TfrxDesignerForm::UpdateCaption() { SetCaption(u"DiraZezari - " + TitleName()); }

// ---------------------------------------------------------------------------------------
// Templates

void TfrxDesignerForm::GetTemplateList(TStrings* List) {
  if (!List) return;
  // 1.
  List->Clear();
  // 2.
  TfrxDesigner* comp = frxDesignerComp();
  if (comp && comp->OnGetTemplateList) {
    comp->OnGetTemplateList(List);
    return;
  }
  // 3.
  String folder = Trim(FTemplatePath);
  if (folder.empty() || folder == u".") {
    if (ComponentState().Contains(csDesigning) || (FReport && FReport->ComponentState().Contains(csDesigning)))
      folder = GetCurrentDir();
    else
      folder = GetExePath();
  }
  // 4. Folders written with backslashes name the same folders here.
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  // 5. Template files copied from other systems may carry the extension in capitals.
  const String ext = u"." + FTemplateExt;
  for (const String& name : ListFiles(folder, u"*", false)) {
    const String e = ExtractFileExt(name);
    if (!e.empty() && SameText(e, ext)) List->Add(folder + name);
  }
}

// ---------------------------------------------------------------------------------------
// Preview

bool TfrxDesignerForm::RefreshDataSets() {
  TStringList list;
  FReport->GetActiveDataSetList(&list);
  try {
    for (Integer i = 0; i < list.Count(); ++i)
      if (auto* ds = ObjectAs<TfrxDataSet>(list.Objects(i))) ds->Refresh();
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
    return false;
  }
  return true;
}

void TfrxDesignerForm::PreviewCmdExecute(TObject*) {
  if (!FReport) return;
  // 1.
  EndInspectorEdit();
  if (FInspector) FInspector->SetItemIndex(FInspector->ItemIndex());
  if (!CheckOp(drDontPreviewReport)) return;
  if (FScriptStopped) {
    // A run paused at a line goes on as Run does.
    RunScriptBClick(RunScriptB);
    return;
  }
  // 2.
  if (FTabs) StorePagePosition(FTabs->TabIndex());
  if (FCodeWindow) FReport->ScriptText()->Assign(FCodeWindow->Lines());
  // 3.
  if (!FReport->PrepareScript()) {
    Integer line = 0, column = 0;
    ParseErrorPos(FReport->Script()->ErrorPos(), line, column);
    SetPage(nullptr);
    if (FCodeWindow) {
      FCodeWindow->SetPos(std::max<Integer>(column, 1), std::max<Integer>(line, 1));
      FCodeWindow->ShowMessage(FReport->Script()->ErrorMsg());
    }
    return;
  }
  // The datasets run their queries again: a preview shows the data as it is now, not as
  // it was when the designer (or an earlier preview) first read it. A query that fails
  // says why, and nothing is previewed.
  if (!RefreshDataSets()) return;
  // 4.
  DetachDialogForm();
  const Integer P = FPage ? FReport->Objects()->IndexOf(FPage) : -1;
  // 5.
  TfrxPreviewOptions* po = FReport->PreviewOptions();
  const bool savedModal = po->FModal;
  const bool savedDestroyForms = FReport->EngineOptions()->DestroyForms();
  const bool savedMDIChild = po->FMDIChild;
  auto savedVariables = std::make_unique<TfrxVariables>();
  savedVariables->Assign(FReport->Variables());
  TfrxCustomPreview* savedPreview = FReport->Preview();
  // 6.
  if (FUndoBuffer) FUndoBuffer->AddUndo(FReport);
  // 7. Whatever building or showing raises, the report comes back as designed.
  try {
    FReport->SetPreview(nullptr);
    po->FModal = true;
    FReport->EngineOptions()->SetDestroyForms(false);
    po->FMDIChild = false;
    if (FWatchList) FWatchList->SetScriptRunning(true);
    FReport->ShowReport(true);
  } catch (...) {
  }
  // 8.
  if (FWatchList) FWatchList->SetScriptRunning(false);
  LockForReplace();
  if (FUndoBuffer && FUndoBuffer->UndoCount() >= 2) {
    try {
      FUndoBuffer->GetUndo(FReport);
    } catch (const std::exception& e) {
      ShowErrorBox(frxExceptionMessage(e));
    }
  }
  FReport->Script()->ClearItems(FReport);
  FReport->SetPreview(savedPreview);
  po->FModal = savedModal;
  FReport->EngineOptions()->SetDestroyForms(savedDestroyForms);
  po->FMDIChild = savedMDIChild;
  FReport->Variables()->Assign(savedVariables.get());
  savedVariables.reset();
  // 9.
  if (P == -1) {
    ReloadPages(-2);
    SetPage(nullptr);
  } else {
    ReloadPages(P);
  }
  // 10.
  // The error list is sorted: what the refresh added is found by text, not by position.
  TStringList before;
  before.Assign(FReport->Errors());
  if (FWatchList) FWatchList->UpdateWatches();
  TStringList* errors = FReport->Errors();
  for (Integer i = errors->Count() - 1; i >= 0; --i)
    if (before.IndexOf(errors->Strings(i)) < 0) errors->Delete(i);
}
