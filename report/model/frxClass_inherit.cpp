// Template inheritance: a report that names a parent template loads the parent first and
// marks what came from it; saving writes only the differences; an existing report can be
// made a child of a template afterwards, with its clashing objects deleted or renamed.
#include <map>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxInheritHook.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXMLSerializer.h"

namespace {

// The canonical names of the templates whose loading is in progress on this thread, the
// first being the template whose load began the chain: a parent already among them would
// load itself without end.
thread_local std::vector<String> gTemplateChain;
constexpr size_t kMaxParentDepth = 64;

// A stored parent name is absolute when it starts with "/" or, written on another system,
// with a drive letter or "\\".
bool IsAbsoluteStoredName(const String& V) {
  return (!V.empty() && V[0] == u'/') || (V.size() > 1 && V[1] == u':') || V.rfind(u"\\\\", 0) == 0;
}

String CanonicalName(const String& FileName) { return ExpandFileName(ToUnixPath(FileName)); }

// Stored names separate folders with "\".
String StoredName(String S) {
  for (Char& c : S)
    if (c == u'/') c = u'\\';
  return S;
}

void MarkInherited(TfrxReport* Report, bool Value) {
  TList* all = Report->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i) static_cast<TfrxComponent*>(all->Items(i))->SetIsAncestor(Value);
  Report->SetIsAncestor(Value);
}

}  // namespace

// A parent template read from a file, waiting to be copied: the file's bytes as they were
// read, where they came from, the engine options and the chain of templates being loaded at
// that moment (so the copy finds the same cycles).
struct TfrxReport::TPendingParent {
  String Path;
  std::string Bytes;
  TfrxEngineOptions Options;
  std::vector<String> Chain;
};

TfrxReport* TfrxReport::ParentReportObject() const {
  if (FParentReportObject || !FPendingParent) return FParentReportObject.get();
  const std::shared_ptr<TPendingParent> pending = std::move(FPendingParent);
  FPendingParent.reset();
  auto copy = std::make_unique<TfrxReport>(nullptr);
  copy->OnLoadTemplate = OnLoadTemplate;
  copy->EngineOptions()->Assign(&pending->Options);
  std::vector<String> keptChain;
  keptChain.swap(gTemplateChain);
  gTemplateChain = pending->Chain;
  struct TRestoreChain {
    std::vector<String>& Kept;
    ~TRestoreChain() { gTemplateChain.swap(Kept); }
  } restoreChain{keptChain};
  // As LoadFromFile reads it, from the bytes read then.
  copy->Clear();
  copy->FFileName = pending->Path;
  TMemoryStream s;
  s.WriteBuffer(pending->Bytes.data(), static_cast<Int64>(pending->Bytes.size()));
  s.SetPosition(0);
  copy->LoadFromStream(&s);
  for (Integer i = 0; i < copy->PagesCount(); ++i)
    if (auto* page = ObjectAs<TfrxReportPage>(copy->Pages(i))) page->SetPaperSize(256);
  FParentReportObject = std::move(copy);
  return FParentReportObject.get();
}

void TfrxReport::SetParentReport(const String& Value) {
  FParentReport = Value;
  FParentReportObject.reset();
  FPendingParent.reset();
  if (Value.empty()) {
    MarkInherited(this, false);
    return;
  }
  const String keptFileName = FFileName;
  TfrxXMLSerializer* keptSerializer = FXMLSerializer;
  const bool top = gTemplateChain.empty();
  if (top) gTemplateChain.push_back(keptFileName.empty() ? String() : CanonicalName(keptFileName));
  struct TPopTop {
    bool Top;
    ~TPopTop() {
      if (Top) gTemplateChain.clear();
    }
  } popTop{top};

  String error;
  String loadedPath;  // the parent's file, when it was read from one
  if (gTemplateChain.size() > kMaxParentDepth) {
    error = u"Parent templates nested deeper than " + IntToStr(static_cast<Integer>(kMaxParentDepth)) +
            u" levels are not loaded: " + Value;
  } else if (OnLoadTemplate) {
    gTemplateChain.push_back(Value);
    try {
      OnLoadTemplate(this, Value);
    } catch (...) {
      gTemplateChain.pop_back();
      throw;
    }
    gTemplateChain.pop_back();
  } else {
    String path = ToUnixPath(Value);
    if (!IsAbsoluteStoredName(Value)) {
      path = ExtractFilePath(keptFileName) + ToUnixPath(Value);
      if (!FileExists(path)) path = GetApplicationFolder() + ToUnixPath(Value);
    }
    const String canon = CanonicalName(path);
    bool cyclic = false;
    for (const String& s : gTemplateChain) cyclic = cyclic || (!s.empty() && s == canon);
    if (cyclic) {
      String chain;
      for (const String& s : gTemplateChain)
        if (!s.empty()) chain += s + u" -> ";
      error = u"Parent templates form a cycle: " + chain + canon;
    } else {
      gTemplateChain.push_back(canon);
      bool exists;
      try {
        exists = LoadFromFile(path, false);
      } catch (...) {
        gTemplateChain.pop_back();
        throw;
      }
      gTemplateChain.pop_back();
      if (!exists) error = u"Parent template not found: " + path;
      else loadedPath = path;
    }
  }

  // Nothing loaded over the name (a load handler that adds to the report, a parent cut off by
  // a cycle): the copy must not load the same parent again, without end.
  if (FParentReport == Value) FParentReport.clear();
  // The parent copy, the ancestor of every inherited object when the report is written. A
  // parent read from a file is read once more into the copy (the same objects as copying the
  // report through a stream with every value written, in half the time), from its bytes as
  // they are now, when the copy is first needed.
  std::shared_ptr<TPendingParent> pending;
  if (!loadedPath.empty() && error.empty() && FileExists(loadedPath)) {
    pending = std::make_shared<TPendingParent>();
    {
      TFileStream f(loadedPath, fmOpenRead | fmShareDenyWrite);
      pending->Bytes = f.ReadAllBytes();
    }
    pending->Path = loadedPath;
    pending->Options.Assign(FEngineOptions.get());
    pending->Chain = gTemplateChain;
  }
  std::unique_ptr<TfrxReport> copy;
  if (!pending) {
    copy = std::make_unique<TfrxReport>(nullptr);
    copy->SetFileName(FFileName);
    copy->OnLoadTemplate = OnLoadTemplate;
    copy->EngineOptions()->Assign(FEngineOptions.get());
    copy->AssignAll(this);
    for (Integer i = 0; i < copy->PagesCount(); ++i)
      if (auto* page = ObjectAs<TfrxReportPage>(copy->Pages(i))) page->SetPaperSize(256);
  }
  FFileName = keptFileName;
  MarkInherited(this, true);
  FParentReport = Value;
  FXMLSerializer = keptSerializer;
  FParentReportObject = std::move(copy);
  FPendingParent = std::move(pending);
  // Added after the parent's own load, which empties the list first.
  if (!error.empty()) FErrors->Add(error);
}

// ---------------------------------------------------------------------------------------
// Making a report the child of a template

namespace {

class TfrxInheritMerge {
 public:
  TfrxInheritMerge(TfrxReport* Report, TfrxReport* Copy, bool DeleteMode)
      : FReport(Report), FCopy(Copy), FDeleteMode(DeleteMode) {}
  ~TfrxInheritMerge() {
    for (TfrxFixupItem* f : FPending) delete f;
  }

  void Merge(TfrxComponent* S, TfrxComponent* D) {
    ApplyProperties(S, D);
    MergeChildren(S, D);
  }

  // Every pending reference set to the report's object of its (possibly renamed) name, or to
  // a component found by the global name lookup.
  void ResolvePending() {
    std::vector<TfrxFixupItem*> pending;
    pending.swap(FPending);
    for (TfrxFixupItem* f : pending) {
      std::unique_ptr<TfrxFixupItem> own(f);
      if (TObject::FromHandle(f->ObjHandle) != f->Obj) continue;
      String name = f->Value;
      if (auto it = FRenamed.find(name); it != FRenamed.end()) name = it->second;
      if (name == u"nil") {
        SetObjectProp(f->Obj, f->PropInfo, nullptr);
        continue;
      }
      TComponent* c = FReport->FindObject(name);
      if (!c) {
        try {
          c = LocateComponentByPath(FReport, name);
        } catch (const Exception&) {
          c = nullptr;
        }
      }
      if (!c) continue;
      const TClass cls = GetObjectPropClass(f->PropInfo);
      if (cls && !c->InheritsFrom(cls)) continue;
      try {
        SetObjectProp(f->Obj, f->PropInfo, c);
      } catch (const Exception&) {
      }
    }
  }

 private:
  void ApplyProperties(TfrxComponent* S, TfrxComponent* D) {
    TfrxXMLSerializer writer(nullptr);
    writer.SetOwner(FCopy);
    const bool isReport = S == FCopy;
    // The report's own settings override the template's: for objects every value is
    // written, defaults included; for the report only what differs from the defaults.
    writer.SerializeDefaultValues = !isReport;
    TfrxXMLItem attrs;
    attrs.SetText(writer.ObjToXML(S));
    // The report already names its new parent; its old one is not loaded again.
    if (isReport) attrs.DeleteProp(u"ParentReport");
    attrs.DeleteProp(u"Name");
    TfrxXMLSerializer reader(nullptr);
    reader.SetOwner(FReport);
    reader.XMLToObj(attrs.Text(), D);
    TList fixups;
    reader.CopyFixupList(&fixups);
    for (Integer i = 0; i < fixups.Count(); ++i) FPending.push_back(static_cast<TfrxFixupItem*>(fixups.Items(i)));
  }

  void MergeChildren(TfrxComponent* S, TfrxComponent* D) {
    // Subreport pages leave the copy's list while it is walked.
    for (Integer i = 0; i < S->Objects()->Count(); ++i) {
      auto* C = static_cast<TfrxComponent*>(S->Objects()->Items(i));
      TfrxComponent* found = C->Name().empty() ? nullptr : FReport->FindObject(C->Name());
      TfrxComponent* target = nullptr;
      String oldName;
      if (found && ObjectAs<TfrxPage>(found)) {
        target = found;
      } else {
        if (found) {
          if (FDeleteMode) continue;  // the template's object wins
          oldName = C->Name();
          C->SetName(String());
        }
        target = static_cast<TfrxComponent*>(C->ClassType()->Create(D));
        if (!C->Name().empty()) {
          target->SetName(C->Name());
        } else {
          target->CreateUniqueName();
          const String newName = target->Name();
          if (TfrxComponent* other = FCopy->FindObject(newName)) other->CreateUniqueName();
          C->SetName(newName);
          if (!oldName.empty()) FRenamed[oldName] = newName;
          for (TfrxFixupItem* f : FPending)
            if (f->Value == oldName) f->Value = newName;
          if (auto* ds = ObjectAs<TfrxDataSet>(C)) {
            ds->SetUserName(newName);
            FReport->DataSets()->Add(static_cast<TfrxDataSet*>(target));
          }
        }
        if (auto* sub = ObjectAs<TfrxSubreport>(C); sub && sub->Page()) {
          TfrxReportPage* cpage = sub->Page();
          auto* page = new TfrxReportPage(FReport);
          ApplyProperties(cpage, page);
          page->CreateUniqueName();
          if (!cpage->Name().empty()) FRenamed[cpage->Name()] = page->Name();
          MergeChildren(cpage, page);
          FCopy->Objects()->Remove(cpage);
          static_cast<TfrxSubreport*>(target)->SetPage(page);
        }
      }
      Merge(C, target);
    }
  }

  TfrxReport* FReport;
  TfrxReport* FCopy;
  bool FDeleteMode;
  std::vector<TfrxFixupItem*> FPending;
  std::map<String, String> FRenamed;
};

}  // namespace

std::function<TfrxInheriteMode()> frxAskInheritClash;

bool TfrxReport::InheritFromTemplate(const String& templName, TfrxInheriteMode InheriteMode) {
  if (templName.empty()) return false;
  const String templFull = CanonicalName(templName);
  if (!FFileName.empty() && CanonicalName(FFileName) == templFull) return false;

  auto copy = std::make_unique<TfrxReport>(nullptr);
  copy->EngineOptions()->Assign(FEngineOptions.get());
  copy->AssignAll(this);

  String parentName = templFull;
  if (!FFileName.empty()) parentName = StoredName(ExtractRelativePath(CanonicalName(FFileName), templFull));
  SetParentReport(parentName);

  bool clash = false;
  TList* copied = copy->AllObjects();
  for (Integer i = 0; i < copied->Count() && !clash; ++i) {
    auto* c = static_cast<TfrxComponent*>(copied->Items(i));
    if (ObjectAs<TfrxPage>(c) || c->Name().empty()) continue;
    clash = FindObject(c->Name()) != nullptr;
  }

  bool deleteMode = InheriteMode == imDelete;
  bool cancelled = false;
  if (clash && InheriteMode == imDefault) {
    const TfrxInheriteMode answer = frxAskInheritClash ? frxAskInheritClash() : imDefault;
    if (answer == imDefault)
      cancelled = true;
    else
      deleteMode = answer == imDelete;
  }
  if (cancelled) {
    const String fileName = FFileName;
    AssignAll(copy.get());
    FFileName = fileName;
    return false;
  }

  const String templateScript = FScriptText->Text();
  TfrxInheritMerge merge(this, copy.get(), deleteMode);
  merge.Merge(copy.get(), this);

  // The template's script stays readable as a comment after the report's own.
  String open, close;
  if (FScriptLanguage == u"C++Script" || FScriptLanguage == u"JScript") {
    open = u"/*";
    close = u"*/";
  } else if (FScriptLanguage == u"BasicScript") {
    open = close = u"/\\";
  } else if (FScriptLanguage == u"PascalScript") {
    open = u"{";
    close = u"}";
  }
  TStringList parentScript;
  parentScript.SetText(templateScript);
  FScriptText->Add(open);
  FScriptText->Add(u"**********Script from parent report**********");
  FScriptText->AddStrings(&parentScript);
  FScriptText->Add(close);

  for (Integer i = 0; i < FDataSets->Count(); ++i) {
    TfrxDataSetItem* item = FDataSets->Items(i);
    const String name = item->DataSetName();
    item->SetDataSet(nullptr);
    item->SetDataSetName(name);
  }
  merge.ResolvePending();
  return true;
}
