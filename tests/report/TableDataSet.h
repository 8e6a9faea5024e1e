#pragma once
// Shared by the report tests: a dataset of rows held in memory.
#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

// A dataset of rows held in memory; Where (when set) picks the rows at each First, so a
// detail dataset follows its master.
class TTableDataSet : public TfrxUserDataSet {
 public:
  TTableDataSet(const String& Name, std::vector<String> Columns, std::vector<std::vector<Variant>> Rows)
      : TfrxUserDataSet(nullptr), FColumns(std::move(Columns)), FAll(std::move(Rows)) {
    SetName(Name);
    SetUserName(Name);
    for (const String& c : FColumns) Fields()->Add(c);
    SetRangeEnd(reCount);
    Select();
    OnGetValue = [this](const String& VarName, Variant& Value) {
      for (size_t i = 0; i < FColumns.size(); ++i)
        if (CompareText(FColumns[i], VarName) == 0 && RecNo() >= 0 && RecNo() < static_cast<Integer>(FRows.size()))
          Value = FRows[static_cast<size_t>(RecNo())][i];
    };
    OnFirst = [this](TObject*) { Select(); };
  }
  // The rows a First selects (all when unset).
  std::function<bool(const std::vector<Variant>& Row)> Where;
  Integer FirstCalls = 0;
  // Whether Prior raises (a dataset that cannot move back).
  bool ForwardOnly = false;
  void Prior() override {
    if (ForwardOnly) throw Exception(u"forward only");
    TfrxUserDataSet::Prior();
  }

 private:
  void Select() {
    ++FirstCalls;
    FRows.clear();
    for (const auto& r : FAll)
      if (!Where || Where(r)) FRows.push_back(r);
    SetRangeEndCount(static_cast<Integer>(FRows.size()));
  }
  std::vector<String> FColumns;
  std::vector<std::vector<Variant>> FAll, FRows;
};
