#pragma once
// The formatting sample of the designer window: the format of the text object formatted last
// through the tool bars, which every text object inserted afterwards takes, so that a new
// object looks like the last one formatted.
#include <memory>

#include "report/model/frxClass.h"

class TSampleFormat : public TObject {
  FENWIC_CLASS(TSampleFormat, TObject)
 public:
  // Makes the sample memo as Clear does.
  TSampleFormat();
  ~TSampleFormat() override;

  // A new sample memo without owner; with a current designer component its font is the
  // component's DefaultFont, RTLReading its RTLLanguage and ParentFont its MemoParentFont.
  void Clear();
  // Gives Memo the sample's colour, font (not to a dot-matrix text object, whose font is
  // fixed), frame, alignments, reading order and ParentFont.
  void ApplySample(TfrxCustomMemoView* Memo) const;
  // Takes the same parts of Memo's format into the sample.
  void SetAsSample(TfrxCustomMemoView* Memo);

  TfrxCustomMemoView* Memo() const { return FMemo.get(); }

 private:
  std::unique_ptr<TfrxCustomMemoView> FMemo;
};
