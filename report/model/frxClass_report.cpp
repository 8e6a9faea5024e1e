// The report as the root of the template tree, with what the model needs of it now; the
// template format, the run, showing, printing and designing complete it.
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRes.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxReport, TfrxComponent)
FENWIC_IMPLEMENT_CREATABLE(TfrxEngineOptions, TPersistent)

TfrxReport::TfrxReport(TComponent* AOwner) : TfrxComponent(AOwner) {
  FEngineOptions = std::make_unique<TfrxEngineOptions>();
  FDataSets = std::make_unique<TfrxReportDataSets>(this);
  FErrors = std::make_unique<TStringList>();
  FErrors->SetSorted(true);
  FErrors->SetDuplicates(dupIgnore);
  TfrxCustomEngine* engine = frxEngineClass ? frxEngineClass(this) : nullptr;
  FEngine.reset(engine ? engine : new TfrxInertEngine(this));
  TfrxCustomPreviewPages* pages = frxPreviewPagesClass ? frxPreviewPagesClass(this) : nullptr;
  FPreviewPages.reset(pages ? pages : new TfrxInertPreviewPages(this));
  FEngine->SetPreviewPages(FPreviewPages.get());
  FPreviewPages->SetEngine(FEngine.get());
}

TfrxReport::~TfrxReport() {
  Destroying();
  // The pages and every object of the template go first, while the report is whole.
  TfrxComponent::Clear();
  if (FPreviewForm) {
    TfrxCustomPreviewForm* form = FPreviewForm;
    FPreviewForm = nullptr;
    form->Close();
  }
  SetPreview(nullptr);
  FDataSets.reset();
  FPreviewPages.reset();
  FEngine.reset();
}

String TfrxReport::GetDescription() const { return GetResourceTable()->Get(u"obReport"); }

TfrxPage* TfrxReport::Pages(Integer Index) const {
  return ObjectAs<TfrxPage>(static_cast<TObject*>(Objects()->Items(Index)));
}

void TfrxReport::SetPreview(TfrxCustomPreview* Value) {
  if (FPreview) {
    FPreview->SetReport(nullptr);
    FPreview->SetPreviewPages(nullptr);
    FPreview->RemoveFreeNotification(this);
    FPreviewForm = nullptr;
  }
  FPreview = Value;
  if (FPreview) {
    FPreview->SetReport(this);
    FPreview->SetPreviewPages(FPreviewPages.get());
    FPreview->FreeNotification(this);
    FPreview->Init();
  }
}

void TfrxReport::Notification(TComponent* AComponent, TOperation Operation) {
  // The report owns every object of its template. Report objects react to removals only, and
  // while the report itself is being destroyed every object goes: the framework's call of
  // each owned component is then skipped, which keeps building and freeing a report linear
  // in its number of objects instead of quadratic.
  if (Operation == opRemove && !ComponentState().Contains(csDestroying)) {
    TfrxComponent::Notification(AComponent, Operation);
  } else if (Operation == opRemove && AComponent) {
    RemoveFreeNotification(AComponent);
  }
  if (Operation != opRemove) return;
  // A component is told of its removal from the framework destructor, where it no longer
  // shows its own class: datasets are recognised by identity.
  TfrxDataSetItem* item = nullptr;
  if (FDataSets)
    for (Integer i = 0; i < FDataSets->Count() && !item; ++i)
      if (static_cast<TComponent*>(FDataSets->Items(i)->DataSet()) == AComponent) item = FDataSets->Items(i);
  if (item) {
    delete item;
    if (FDesigner) FDesigner->UpdateDataTree();
  } else if (AComponent == FPreview) {
    FPreview = nullptr;
  }
}

Variant TfrxReport::Calc(const String& Expr, TObject*) {
  throw EInvalidOperation(u"Report expressions need the report script, which is not available: " + Expr);
}

Variant TfrxReport::DoNotifyEvent(TObject*, const String& EventName, bool) {
  if (EventName.empty()) return Variant();
  throw EInvalidOperation(u"Report script events need the report script, which is not available: " + EventName);
}

void TfrxReport::DoParamEvent(const String& EventName, Variant&, bool) {
  if (EventName.empty()) return;
  throw EInvalidOperation(u"Report script events need the report script, which is not available: " + EventName);
}

void TfrxReport::SetProgressMessage(const String&, bool) {}
