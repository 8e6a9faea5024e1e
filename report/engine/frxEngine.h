#pragma once
// The report engine: builds the prepared report from a template and its data. It runs the
// template's dialog pages, walks its report pages once or twice (the first of two passes
// only counts pages), arranges each page's bands into a tree (data bands with their details,
// headers, footers and group chains), iterates the datasets, places bands on prepared pages,
// breaks pages and columns, keeps blocks together and hands every placed band to the
// prepared document.
//
// The implementation is split by topic: frxEngine.cpp (run, passes, dialog pages, report
// pages, page and column breaks, space), frxEngine_bands.cpp (the band tree, detail records,
// the data-band loop, groups and drill-down, multi-column rows, keep-together, header lists,
// outline entries), frxEngine_output.cpp (showing a band: preparing it, its shift tree and
// the shifting of grown objects, placing it, finishing it), frxEngine_split.cpp (a band
// output in parts across columns and pages), frxEngine_subreport.cpp (subreports) and
// frxEngine_vertical.cpp (vertical bands: a horizontal band output as a row of cells, one per
// vertical band record, over as many pages as the cells need).
//
// Positions are report units (pixels at 96 dpi); CurY is measured from the top of the
// printable area of the current prepared page, CurX from its left edge.
//
// What a run needs to keep of a band (its line, its prepared height, the tree of objects
// that move below grown ones ...) is the engine's own (TBandRun), made on the band's first
// use in the run and dropped with the run; the template keeps only the band tree and the
// counters that the aggregate list and the chart read while the report is prepared.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "report/model/frxAggregate.h"
#include "report/model/frxClass.h"

class TfrxPreviewPages;

// A band repeated at the top of each new page or column, with the X offset of the area it
// was first output in.
class TfrxHeaderListItem {
 public:
  TfrxBand* Band = nullptr;
  Extended Left = 0;
  bool IsInKeepList = false;
};

class TfrxHeaderList {
 public:
  TfrxHeaderList() = default;
  TfrxHeaderList(const TfrxHeaderList&) = delete;
  TfrxHeaderList& operator=(const TfrxHeaderList&) = delete;
  // Appends an item (a nil band is accepted).
  void AddItem(TfrxBand* ABand, Extended ALeft, bool AInKeepList);
  // Frees and removes the first item whose band is ABand.
  void RemoveItem(TfrxBand* ABand);
  void Clear() { FList.clear(); }
  Integer Count() const { return static_cast<Integer>(FList.size()); }
  TfrxHeaderListItem* Items(Integer Index) const { return FList[static_cast<size_t>(Index)].get(); }

 private:
  std::vector<std::unique_ptr<TfrxHeaderListItem>> FList;
};

class TfrxEngine : public TfrxCustomEngine {
  FENWIC_CLASS(TfrxEngine, TfrxCustomEngine)
 public:
  explicit TfrxEngine(TfrxReport* AReport);
  ~TfrxEngine() override;

  // FooterHeight + CurY on an endless-height page, else the printable height.
  Extended GetPageHeight() override;
  void EndPage() override;
  void BreakAllKeep() override;
  void NewColumn() override;
  void NewPage() override;
  void ShowBand(TfrxBand* Band) override;
  void ShowBand(TClass Band) override;
  Extended HeaderHeight() override;
  Extended FooterHeight() override;
  Extended FreeSpace() override;
  Variant GetAggregateValue(const String& Name, const String& Expression, TfrxBand* Band, Integer Flags) override;
  bool Run() override;

  // Resets the run state, arranges the band trees of every report page and checks the
  // template; false (with the messages in the report's Errors) when it cannot be run.
  bool Initialize();
  // Closes the datasets and the prepared document (also when closing a dataset raises).
  void Finalize();

  TfrxAggregateList* Aggregates() const { return FAggregates.get(); }
  TfrxHeaderList* HeaderList() const { return FHeaderList.get(); }
  TfrxReportPage* Page() const { return FPage; }
  TfrxBand* CurBand() const { return FCurBand; }

  // The run state (fields the Parts of the engine share).
  std::unique_ptr<TfrxAggregateList> FAggregates;
  std::unique_ptr<TfrxHeaderList> FHeaderList;
  std::unique_ptr<TList> FVHeaderList;
  std::vector<Integer> FVPageList;
  // Stack of (band, line number) of the open data band levels (drill-down names are made of
  // their names).
  std::vector<std::pair<TfrxBand*, Integer>> FHBandNamesTree;
  TfrxReportPage* FPage = nullptr;
  TfrxBand* FCurBand = nullptr;
  TfrxBand* FLastBandOnPage = nullptr;
  TfrxBand* FStartNewPageBand = nullptr;
  TfrxBand* FKeepBand = nullptr;
  TfrxBand* FVMasterBand = nullptr;
  TfrxNullBand* FOutputTo = nullptr;
  Extended FFirstColumnY = 0;
  Extended FPageCurX = 0;
  Extended FPrevFooterHeight = 0;
  Extended FKeepCurY = 0;
  Integer FKeepPosition = 0;
  TfrxXMLItem* FKeepOutline = nullptr;
  Integer FKeepAnchor = 0;
  bool FKeeping = false, FKeepHeader = false, FKeepFooter = false;
  bool FCallFromAddPage = false;
  bool FCallFromPHeader = false;
  bool FCallFromEndPage = false;
  bool FDontShowHeaders = false;
  bool FFirstReportPage = false;
  bool FIsFirstBand = false;
  bool FIsFirstPage = false, FIsLastPage = false;
  bool FTitlePrinted = false;

 private:
  // --- run and pages (frxEngine.cpp)
  bool RunDialogs();
  void RunReportPages();
  void RunReportPage(TfrxReportPage* Page);
  void DoBuildReportPage();
  void ShowPageObjects();
  void StartReportPage();
  void AddPageWithHeaders();
  void OutputColumnFooter();
  void OutputPageEdgeBand(TfrxBand* Band);
  // EndPage's work, with the datasets where EndPage put them.
  void EndPageBands();
  void StartNextColumn();
  void AddPageOutline();
  // Checks the geometry that would make a run endless or meaningless; messages go to Errors.
  void CheckPage(TfrxReportPage* Page);
  bool IsEndlessHeight() const;
  Extended ColumnPosition(Integer Index) const;

  // --- band tree, data bands and groups (frxEngine_bands.cpp)
  void PrepareBandLists(bool Vertical);
  bool HasDetailRecords(TfrxComponent* Owner, bool PrintIfEmpty);
  void RunDataBands(TfrxComponent* Owner);
  void ShowGroupHeaders(TfrxDataBand* Band, Integer Index, bool Initial);
  void CheckGroups(TfrxDataBand* Band, Integer RowStart, Extended RowTop);
  void ShowGroupFooters(TfrxDataBand* Band, Integer Index);
  void CheckDrill(TfrxDataBand* Band);
  void AdvanceColumns(TfrxDataBand* Band, Integer RowStart, Extended RowTop);
  void StartKeep(TfrxBand* Band, Integer Position = 0);
  void EndKeep(TfrxBand* Band);
  void AddToHeaderList(TfrxBand* Band);
  void RemoveFromHeaderList(TfrxBand* Band);
  void AddBandOutline(TfrxBand* Band);
  void OutlineUp(TfrxBand* Band);
  void ResetSuppressValues(TfrxBand* Band);
  void NotifyObjects(TfrxBand* Band);

  // --- the records a page's footers show (frxEngine_bands.cpp)
  // A data-band loop that is running: its dataset, the record its band printed last and the
  // prepared page it printed it on (-1: nothing printed yet), and the same as they stood when
  // the open keep-together block began (the block's records move on with it).
  struct TRunningLoop {
    TfrxDataSet* DataSet = nullptr;
    Integer RecNo = -1, Page = -1;
    Integer KeepRecNo = -1, KeepPage = -1;
  };
  std::vector<TRunningLoop> FRunningLoops;
  // Notes the record a data band has just been placed with (in the running loop of its dataset).
  void NotePrintedRecord(TfrxBand* Band);
  // A dataset moved back by Steps records.
  struct TSteppedBack {
    TfrxDataSet* DataSet;
    Integer Steps;
  };
  // Moves the dataset of every running loop back to the record its band printed last on the
  // current prepared page (the one before the keep-together block when BlockCut: the block
  // moves to the next page), so that the footers of a page or column that ends show that
  // page's data, not the record that goes on to the next one. A dataset at its end, one that
  // cannot move back and a loop that printed nothing on the page stay where they are.
  std::vector<TSteppedBack> StepBackToPrintedRecords(bool BlockCut);
  void StepForward(const std::vector<TSteppedBack>& Steps);
  // Runs Output with the datasets on the page's last printed records (StepBackToPrintedRecords).
  template <class F>
  void WithPrintedRecords(bool BlockCut, F&& Output);
  // Lets the application handle its events (a cancel button, the preview): on the first
  // call of a run, then at most every kMessagesInterval milliseconds, since the engine
  // asks for every record and handling events costs more than a small record.
  void ProcessMessages();
  static constexpr Int64 kMessagesInterval = 20;
  Int64 FMessagesAt = -1;  // when the events were handled last (steady clock, ms); -1: not in this run

  // --- vertical bands (frxEngine_vertical.cpp)
  // Hands each vertical band of the page the objects of Band that lie within its horizontal
  // extent (the cells of the crossing); Band then has vertical bands.
  void GiveAwayToVerticalBands(TfrxBand* Band);
  // Runs the page's vertical data bands for the master band: its cells are copied into it,
  // and FVPageList divides them into pages.
  void RunVBands(TfrxBand* Band);
  void RunVDataBands(TfrxComponent* Owner);
  // Shows one vertical band: copies its cells of FVMasterBand at CurX, going to the next
  // prepared page (or growing an endless-width page) when the band does not fit.
  void ShowVBand(TfrxBand* Band);
  // Adds the master band once per vertical page, each time with that page's cells.
  void OutputVPages(TfrxBand* Band, Extended SavedX);
  // Adds a vertical band to the vertical header list when it is repeated on new pages.
  void AddToVHeaderList(TfrxBand* Band);

  // --- what a run keeps of each band (frxEngine_output.cpp)
  // The objects of a band that move down when objects above them grow: node 0 stands for
  // the band's top, node k > 0 for object Objs[k]; Children[k] are the nodes right below k.
  struct TShiftTree {
    std::vector<TfrxReportComponent*> Objs;
    std::vector<std::vector<Integer>> Children;
    bool Empty() const { return Children.empty() || Children[0].empty(); }
  };
  // The run's state of a band, made on its first use in the run (the defaults hold for a
  // band the run has not touched yet) and dropped with the run.
  struct TBandRun {
    // The band's line within its data band loop or group level.
    Integer LineN = 0;
    // The number of the band's own objects while copies made for one output are appended
    // to them (cells of vertical bands, views of print-on-parent subreports); -1: none.
    Integer OriginalObjectsCount = -1;
    // The band gave cells to vertical bands and is output as a row of them.
    bool HasVBands = false;
    // The band's height after its objects were prepared, before it was placed.
    Extended StretchedHeight = 0;
    // A data band with columns: the lowest bottom the columns of the row have reached.
    Extended MaxY = 0;
    // A group header: when LastKeyHeld, the stored value of the field its condition reads,
    // as it was when the group began (TfrxDBDataset::StoredValueKey).
    std::string LastKey;
    bool LastKeyHeld = false;
    TShiftTree Shift;
  };
  TBandRun& RunOf(const TfrxBand* Band) {
    if (Band != FLastRunBand) {
      FLastRun = &FBandRuns[Band];
      FLastRunBand = Band;
    }
    return *FLastRun;
  }
  // Drops the state of every band (at the start and the end of a run).
  void ClearBandRuns() {
    FBandRuns.clear();
    FLastRunBand = nullptr;
    FLastRun = nullptr;
  }
  // Moves a data band to a column (the model's SetCurColumn); column 1 starts a new row.
  void SetColumn(TfrxDataBand* Band, Integer Value) {
    Band->SetCurColumn(Value);
    if (Band->CurColumn() == 1) RunOf(Band).MaxY = 0;
  }
  // Node-stable: references into it stay valid while other bands are added.
  std::unordered_map<const TfrxBand*, TBandRun> FBandRuns;
  // The band RunOf found last, and its state.
  const TfrxBand* FLastRunBand = nullptr;
  TBandRun* FLastRun = nullptr;

  // --- band output (frxEngine_output.cpp)
  void OutputBand(TfrxBand* Band);
  void PrepareBand(TfrxBand* Band);
  void FinishBand(TfrxBand* Band);
  // Finishes a band while an exception passes: CurObject keeps naming the object that failed
  // and a second failure is dropped.
  void FinishBandOnError(TfrxBand* Band);
  void BuildShiftTree(TfrxBand* Band);
  // Moves the objects of the band below the grown ones (Grown: each grown object with the
  // height it gained) down, following the band's shift tree.
  void ShiftObjects(TfrxBand* Band, const std::unordered_map<const TfrxReportComponent*, Extended>& Grown);
  void RefreshSuppressed(TfrxBand* Band);

  // --- splitting (frxEngine_split.cpp)
  // Outputs the band in parts across columns and pages (its objects are restored after).
  void SplitBand(TfrxBand* Band);

  // --- subreports (frxEngine_subreport.cpp)
  // Runs the band's subreports side by side below its top; output goes on at the furthest
  // point any of them reached.
  void RunSubreports(TfrxBand* Band);
  // Runs the band's print-on-parent subreports into FOutputTo and moves their views onto the
  // band (freed when the band is finished).
  void RunPrintOnParent(TfrxBand* Band);
  // The host's and the script's before/after-print events of an object.
  void DoBeforePrint(TfrxReportComponent* C);
  void DoAfterPrint(TfrxReportComponent* C);
  // The script handler named Handler (nothing for a blank name), with Obj as sender.
  void Notify(TObject* Obj, const String& Handler);

  // --- the first of two passes (frxEngine_passes.cpp)
  // Finds the text objects the first of two passes need not prepare (FFirstPassNoData), and
  // whether that pass reads no aggregate at all (FFirstPassNoAggregates).
  void FindFirstPassNoData();
  // Whether the report's script holds nothing but comments, blanks and an empty main block.
  static bool ScriptHasNoCode(TfrxReport* Report);
  // Prepares the objects of Band that the first pass left out (before it is split, since the
  // parts depend on the texts); they are finished with the band.
  void FetchFirstPassData(TfrxBand* Band);
  // Whether the first pass leaves the object alone (not prepared, not finished).
  bool LeftOutOfFirstPass(const TfrxComponent* C) const {
    return !FFinalPass && FFirstPassNoData.count(C) && (FFirstPassFetched.empty() || !FFirstPassFetched.count(C));
  }
  // What showing a band needs to know of its objects, found once per band and run instead of
  // for every record: which of them the first of two passes leaves out (by index) and whether
  // one is a subreport. It holds for the objects it was found for; a band whose objects
  // changed (cells of vertical bands, views of print-on-parent subreports) gets it afresh.
  struct TBandObjects {
    std::vector<void*> Objects;
    // Each object as a report component and as a stretchable view (nil when it is not one).
    std::vector<TfrxReportComponent*> Components;
    std::vector<TfrxStretcheable*> Stretcheables;
    std::vector<char> LeftOut;
    bool HasSubreports = false;
    // The band has objects and the first pass leaves out every one of them.
    bool AllLeftOut = false;
  };
  // Nil for a band that holds copies for one output (cells of vertical bands, print-on-parent
  // views).
  const TBandObjects* BandObjects(TfrxBand* Band);
  // Object Index of Objs as a report component / a stretchable view, through Plan while no
  // handler can have changed the band's objects since Plan was found (PlanHolds: Plan was
  // found for that very object).
  bool PlanHolds(const TBandObjects* Plan, TList* Objs, Integer Index) const;
  TfrxReportComponent* ComponentOf(const TBandObjects* Plan, TList* Objs, Integer Index) const;
  TfrxStretcheable* StretcheableOf(const TBandObjects* Plan, TList* Objs, Integer Index) const;
  // Whether the first pass has nothing to do with Band's objects (Plan): it leaves out every
  // one, no handler can run and the band does not take its height from them.
  bool FirstPassIdle(TfrxBand* Band, const TBandObjects* Plan) const {
    return !FFinalPass && FNoHandlers && Plan && Plan->AllLeftOut && FFirstPassFetched.empty() && !Band->Stretched() &&
           Band->OnAfterCalcHeight().empty();
  }
  // The band BandObjects found last, and what it found.
  const TfrxBand* FLastPlanBand = nullptr;
  TBandObjects* FLastPlan = nullptr;
  // No host print event and no script code: nothing but the engine changes a band's objects
  // while it is shown (then the objects BandObjects found are the band's for all of it).
  bool FNoHandlers = false;
  // LeftOutOfFirstPass for object Index of a band, C, through the band's Plan when it has one.
  bool LeftOutOfFirstPass(const TBandObjects* Plan, Integer Index, const TfrxComponent* C) const {
    if (FFinalPass) return false;
    const size_t i = static_cast<size_t>(Index);
    if (!Plan || i >= Plan->Objects.size() || Plan->Objects[i] != static_cast<const void*>(C)) return LeftOutOfFirstPass(C);
    return Plan->LeftOut[i] && (FFirstPassFetched.empty() || !FFirstPassFetched.count(C));
  }
  std::unordered_map<const TfrxBand*, TBandObjects> FBandObjects;
  // The page's column footer and page footer as FooterHeight last found them, with the page
  // and its number of objects then.
  struct TFooterBands {
    TfrxReportPage* Page = nullptr;
    Integer Count = -1;
    TfrxBand* ColumnFooter = nullptr;
    TfrxBand* PageFooter = nullptr;
  };
  TFooterBands FFooterBands;
  // Text objects whose texts cannot change what the first pass counts: a fixed size, plain
  // field references, no script and no reference to them from any expression.
  std::unordered_set<const TfrxComponent*> FFirstPassNoData;
  // Nothing the first pass prepares or evaluates reads an aggregate: the aggregates' texts
  // are all left out of it and no split fetches them, so the pass records no values.
  bool FFirstPassNoAggregates = false;
  // Those of them prepared after all for a band being split (finished with it).
  std::unordered_set<const TfrxComponent*> FFirstPassFetched;

  // Bands whose outline entry was added (so that leaving their level is balanced).
  std::vector<TfrxBand*> FOutlinedBands;
  // Depth of NewPage/NewColumn (a break while the repeated headers of a new page are shown
  // is refused instead of recursing).
  Integer FBreakDepth = 0;
  // Master bands whose vertical pages are being added (a band is not shown again on a
  // continuation page it is itself writing).
  std::vector<TfrxBand*> FVOutputStack;
  // Set while a vertical page is closed: no column footer goes into the middle of a page,
  // the page the rows flow down (FVFlowPage) gets its page footer at its own end, and page
  // footer totals are not reset.
  bool FVPageBreak = false;
  Integer FVFlowPage = -1;
};

// Makes reports create this engine (called by the engine library's start-up).
TfrxCustomEngine* frxCreateEngine(TfrxReport* AReport);
