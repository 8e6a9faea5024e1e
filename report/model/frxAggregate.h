#pragma once
// Aggregate functions of report expressions (SUM, AVG, MIN, MAX, COUNT). Before a run the
// engine lets the list find every aggregate call written in the text objects of footer-like
// bands; each call becomes an item that accumulates while data bands are output and is reset
// when the band that shows it has been output. The report's aggregate functions read the
// current value through the engine, which asks GetValue.
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"

class TfrxReport;
class TfrxReportPage;
class TfrxBand;
class TfrxDataBand;
class TfrxCustomMemoView;

enum TfrxAggregateFunction { agSum, agAvg, agMin, agMax, agCount };

class TfrxAggregateItem {
 public:
  explicit TfrxAggregateItem(TfrxReport* AReport) : FReport(AReport) {}

  // Accumulates the expression's current value (see the class comment of the list).
  void Calc();
  // Takes back the last accumulation outside vertical columns and keep-together blocks.
  void DeleteValue();
  // Forgets the accumulated values, unless the item is a running total that holds values.
  void Reset();
  // Keep-together blocks: only items of page footers take part.
  void StartKeep();
  void EndKeep();
  // The current value: the average for AVG, the count for COUNT; Null becomes 0.
  Variant Value() const;

  TfrxAggregateFunction FAggregateFunction = agSum;
  TfrxDataBand* FBand = nullptr;
  bool FCountInvisibleBands = false;
  bool FDontReset = false;
  String FExpression;
  bool FIsPageFooter = false;
  // Per vertical column: values and counts. Empty while no vertical column was used; once
  // used they hold entries 0..1000 and grow for columns beyond that.
  std::vector<Variant> FItemsArray;
  std::vector<Integer> FItemsCountArray;
  Integer FItemsCount = 0;
  Variant FItemsValue = Variant::Null();
  bool FKeeping = false;
  Integer FLastCount = 0;
  Variant FLastValue = Variant::Null();
  String FMemoName;
  String FOriginalName;
  TfrxBand* FParentBand = nullptr;
  TfrxReport* FReport = nullptr;
  Integer FTempItemsCount = 0;
  Variant FTempItemsValue = Variant::Null();
  Integer FVColumn = 0;

 private:
  // Adds Value to the pair (Count, Acc) by the rules of the item's function.
  void Accumulate(Integer& Count, Variant& Acc, const Variant& Value) const;
};

class TfrxAggregateList {
 public:
  explicit TfrxAggregateList(TfrxReport* AReport) : FReport(AReport) {}
  ~TfrxAggregateList() { Clear(); }
  TfrxAggregateList(const TfrxAggregateList&) = delete;
  TfrxAggregateList& operator=(const TfrxAggregateList&) = delete;

  void Clear();
  Integer Count() const { return static_cast<Integer>(FList.size()); }
  TfrxAggregateItem* GetItem(Integer Index) const;
  TfrxAggregateItem* Items(Integer Index) const { return GetItem(Index); }

  // Finds and registers the aggregate calls written in the text objects of the page's
  // footers, group footers, vertical data bands, page footer, column footer and report
  // summary. Flags that are not integers raise the conversion error.
  void AddItems(TfrxReportPage* Page);
  // Scans one text object as the run does, with DefaultBand for calls that name no band.
  void AddItemsOfMemo(TfrxCustomMemoView* Memo, TfrxDataBand* DefaultBand);

  // While paused, records add nothing and take nothing back (a pass that reads no aggregate).
  void SetPaused(bool Value) { FPaused = Value; }
  bool Paused() const { return FPaused; }
  void AddValue(TfrxBand* Band, Integer VColumn = 0);
  void DeleteValue(TfrxBand* Band);
  void Reset(TfrxBand* ParentBand);
  void StartKeep();
  void EndKeep();
  // Resets every item, running totals included.
  void ClearValues();
  // The value of the first item shown by ParentBand with this function (by name), expression,
  // band (any when nil) and flags; Null when none matches.
  Variant GetValue(TfrxBand* ParentBand, Integer VColumn, const String& Name, const String& Expression,
                   TfrxBand* Band, Integer Flags);
  // The value of the first item shown by ParentBand whose call text is ComplexName; Null when
  // none.
  Variant GetValue(TfrxBand* ParentBand, const String& ComplexName, Integer VColumn);

 private:
  class TScanner;
  std::vector<std::unique_ptr<TfrxAggregateItem>> FList;
  TfrxReport* FReport = nullptr;
  bool FPaused = false;
};
