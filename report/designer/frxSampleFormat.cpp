// The formatting sample of the designer window.
#include "report/designer/frxSampleFormat.h"

#include "report/designer/frxDesgn.h"
#include "report/model/frxDMPClass.h"

FENWIC_IMPLEMENT_CLASS(TSampleFormat, TObject)

namespace {

// Copies the format the sample keeps from Source to Dest.
void CopyFormat(const TfrxCustomMemoView* Source, TfrxCustomMemoView* Dest) {
  Dest->SetColor(Source->Color());
  // A dot-matrix text object has the printer's fixed font: neither given nor taken.
  if (!ObjectAs<TfrxDMPMemoView>(const_cast<TfrxCustomMemoView*>(Source)) && !ObjectAs<TfrxDMPMemoView>(Dest))
    Dest->SetFont(Source->Font());
  Dest->Frame()->Assign(Source->Frame());
  Dest->SetHAlign(Source->HAlign());
  Dest->SetVAlign(Source->VAlign());
  Dest->SetRTLReading(Source->RTLReading());
  Dest->SetParentFont(Source->ParentFont());
}

}  // namespace

TSampleFormat::TSampleFormat() { Clear(); }

TSampleFormat::~TSampleFormat() = default;

void TSampleFormat::Clear() {
  FMemo.reset();
  FMemo = std::make_unique<TfrxMemoView>(nullptr);
  if (TfrxDesigner* comp = frxDesignerComp()) {
    if (comp->DefaultFont()) FMemo->SetFont(comp->DefaultFont());
    FMemo->SetRTLReading(comp->RTLLanguage());
    FMemo->SetParentFont(comp->MemoParentFont());
  }
}

void TSampleFormat::ApplySample(TfrxCustomMemoView* Memo) const {
  if (Memo && FMemo) CopyFormat(FMemo.get(), Memo);
}

void TSampleFormat::SetAsSample(TfrxCustomMemoView* Memo) {
  if (Memo && FMemo) CopyFormat(Memo, FMemo.get());
}
