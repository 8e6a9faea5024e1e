#pragma once
// The prepared document: the pages the engine builds, kept as one XML tree in which every
// placed object is stored only as its differences from a source object (a copy of its
// template object taken when the run began). Pages are rebuilt as report objects on demand
// through a small cache, unloaded to a temporary file past a memory limit, drawn on any
// canvas, and saved and loaded as prepared report files (".fp3"). The tree also holds the
// outline and the anchors.
//
// The ".fp3" file: root "preparedreport" with the children "previewpages" (one element per
// page: "page" + source page index with alias elements, or a whole "TfrxReportPage" /
// "TfrxDMPPage"), "outline", "anchors", "logicalpagenumbers", "report" (the report's class
// with DotMatrixReport, PreviewOptions.OutlineVisible, PreviewOptions.OutlineWidth and
// ReportOptions.Name), "sourcepages", "dictionary" (alias elements with name="Page<n>.<object>")
// and "picturecache". Damaged files raise TfrxInvalidXMLException or the platform's
// conversion and class errors with a message naming what is wrong.
//
// The implementation is split: frxPreviewPages.cpp (dictionary, outline, run, source pages,
// adding pages and objects, numbering, anchors), frxPreviewPages_page.cpp (rebuilding,
// cache, page edits, appending another report, drawing), frxPreviewPages_file.cpp
// (saving and loading) and frxPreviewPages_export.cpp (the export driver and the preview's
// object links).
#include <map>
#include <memory>
#include <vector>

#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"

// Aliases of source objects: alias -> source name ("Page<n>.<object name>") and object.
class TfrxDictionary : public TObject {
  FENWIC_CLASS(TfrxDictionary, TObject)
 public:
  TfrxDictionary() = default;
  ~TfrxDictionary() override = default;
  void Clear();
  void Add(const String& Name, const String& SourceName, TObject* Obj);
  // Adds under CreateUniqueName(Base) and returns that alias.
  String AddUnique(const String& Base, const String& SourceName, TObject* Obj);
  // Base + a number not yet used: the number halves from 10000 while Base + number is free
  // (stopping at 1), then counts up from there to the first free one.
  String CreateUniqueName(const String& Base) const;
  // Nil (empty) for a name that is not in the dictionary; names compare ignoring case.
  TObject* GetObject(const String& Name) const;
  String GetSourceName(const String& Name) const;
  Integer Count() const { return static_cast<Integer>(FNames.size()); }
  // Calls F(alias, source name) in alias order (ignoring case).
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [key, e] : FNames) f(e.Alias, FSourceNames[static_cast<size_t>(e.Index)].Name);
  }

 private:
  struct TCaseLess {
    bool operator()(const String& A, const String& B) const;
  };
  struct TEntry {
    String Alias;
    Integer Index;
  };
  struct TSource {
    String Name;
    TObject* Obj;
  };
  const TSource* Find(const String& Name) const;
  std::map<String, TEntry, TCaseLess> FNames;
  std::vector<TSource> FSourceNames;
};

class TfrxPreviewPages;
class TfrxPreparedObjectTemplates;

// The outline: "item" elements (text, page, top) below the document's "outline" element.
class TfrxOutline : public TfrxCustomOutline {
  FENWIC_CLASS(TfrxOutline, TfrxCustomOutline)
 public:
  explicit TfrxOutline(TfrxCustomPreviewPages* APreviewPages);
  Integer GetCount() override;
  void AddItem(const String& Text, Integer Top) override;
  void LevelDown(Integer Index) override;
  void LevelRoot() override;
  void LevelUp() override;
  void GetItem(Integer Index, String& Text, Integer& Page, Integer& Top) override;
  // Moves the next sibling of From and its subtree to the next page at NewTop.
  void ShiftItems(TfrxXMLItem* From, Integer NewTop) override;
  TfrxXMLItem* GetCurPosition() override;
  // The document's "outline" element (created when missing).
  TfrxXMLItem* Root();
};

class TfrxPreviewPages : public TfrxCustomPreviewPages {
  FENWIC_CLASS(TfrxPreviewPages, TfrxCustomPreviewPages)
  // The outline lives in the same tree and needs no element text written.
  friend class TfrxOutline;

 public:
  explicit TfrxPreviewPages(TfrxReport* AReport);
  ~TfrxPreviewPages() override;

  Integer GetCount() override;
  // The page rebuilt as report objects (nil without pages). An index out of range raises
  // EListError. The page cache owns it: it lives until the cache lets it go, which printing,
  // exporting, page edits and rebuilding other pages all do. Code that handles events, draws
  // or runs report handlers while it uses the page holds it with HoldPage instead.
  TfrxReportPage* GetPage(Integer Index) override;
  // The same page, shared with the cache: it stays alive as long as the caller holds it,
  // also when the cache lets it go meanwhile.
  std::shared_ptr<TfrxReportPage> HoldPage(Integer Index);
  // Counts the changes of the document's pages (cleared, loaded, appended to, a page added,
  // deleted or replaced): a page held across other work may be written back only while the
  // count is the one it was taken at.
  Int64 EditCount() const { return FEditCount; }
  TPoint GetPageSize(Integer Index) override;
  void Clear() override;
  void Initialize() override;
  void AddObject(TfrxComponent* Obj) override;
  void AddPage(TfrxReportPage* Page) override;
  void AddSourcePage(TfrxReportPage* Page) override;
  void AddToSourcePage(TfrxComponent* Obj) override;
  void BeginPass() override;
  void ClearFirstPassPages() override;
  void CutObjects(Integer APosition) override;
  void Finish() override;
  void IncLogicalPageNumber() override;
  void ResetLogicalPageNumber() override;
  void PasteObjects(Extended X, Extended Y) override;
  void ShiftAnchors(Integer From, Integer NewTop) override;
  void AddPicture(TfrxComponent* Picture) override;
  bool BandExists(TfrxBand* Band) override;
  Integer GetCurPosition() override;
  Integer GetAnchorCurPosition() override;
  Extended GetLastY(Extended ColumnPosition = 0) override;
  Integer GetLogicalPageNo() override;
  Integer GetLogicalTotalPages() override;
  void AddEmptyPage(Integer Index) override;
  void DeletePage(Integer Index) override;
  void ModifyPage(Integer Index, TfrxReportPage* Page) override;
  void DrawPage(Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                Extended OffsetY) override;
  void AddFrom(TfrxReport* Report) override;
  // Clear, then reads a prepared report. With AllowPartialLoading the unloadable pages stay
  // in Stream until they are needed, and the document takes Stream over (it frees it, also
  // when loading fails).
  void LoadFromStream(TStream* Stream, bool AllowPartialLoading = false) override;
  void SaveToStream(TStream* Stream) override;
  bool LoadFromFile(const String& FileName, bool ExceptionIfNotFound = false) override;
  // Writes FileName + ".tmp" and renames it, so a failed save keeps the old file.
  void SaveToFile(const String& FileName) override;
  void AddAnchor(const String& Text) override;
  Integer GetAnchorPage(const String& Text) override;
  // Hands the selected pages to Filter, each page background first, then every band and its
  // objects (frxPreviewPages_export.cpp). False when there is no filter, its dialog was not
  // confirmed, its Start refused, or an error was raised (then added to the report's Errors
  // and reported by the silent mode); a user's cancel still answers true.
  bool Export(TfrxCustomExportFilter* Filter) override;
  // Prints on the printer list's current printer (frxPreviewPages_print.cpp): the print
  // dialog when PrintOptions.ShowDialog, then the selected pages in the print mode. False
  // without a physical printer, with an uninitialized printer or when the dialog was not
  // confirmed. PrintOptions is put back as it was on every way out; an error of the printer
  // or the drawing aborts the job and passes on.
  bool Print() override;
  // The preview's mouse over page Index: cursor, status texts, hints, links, clicks and
  // drill-down headers of the view under (X, Y). Links open only within the document or,
  // for http:, https: and mailto:, through the desktop; malformed links do nothing.
  void ObjectOver(Integer Index, Integer X, Integer Y, TMouseButton Button, TShiftState Shift, Extended Scale,
                  Extended OffsetX, Extended OffsetY, bool Click, TCursor& Cursor, bool DBClick = false) override;

  void UpdatePageDimensions(TfrxReportPage* Page, Extended Width, Extended Height);
  // The last anchor whose text equals Text ignoring case; nil when none.
  TfrxXMLItem* FindAnchor(const String& Text);

  // The document's tree, every element's text written (see WritePendingBounds).
  TfrxXMLDocument* XMLDoc() {
    WritePendingBounds();
    return FXMLDoc.get();
  }
  TfrxDictionary* Dictionary() const { return FDictionary.get(); }
  TfrxPictureCache* PictureCache() const { return FPictureCache.get(); }
  Integer SourcePageCount() const { return static_cast<Integer>(FSourcePages.size()); }
  TfrxReportPage* SourcePages(Integer Index) const { return FSourcePages[static_cast<size_t>(Index)].get(); }
  // Number of rebuilt pages held by the page cache.
  Integer PageCacheCount() const { return static_cast<Integer>(FPageCache.size()); }
  Int64 XMLSize() const { return FXMLSize; }

  Integer FCopyNo = 0;
  Extended FPrintScale = 1;

 private:
  struct TCacheEntry {
    Integer Index;
    std::shared_ptr<TfrxReportPage> Page;
    // The page's element when it was read back from its stored copy (the file cache or the
    // file the document was loaded from) to build this page: nothing changes it while the
    // page is cached, so when the page leaves the cache the element lets its children go
    // again and is read back once more when needed. Nil when the element was in memory.
    TfrxXMLItem* ReadBack = nullptr;
  };
  // The root's child of that name (created when missing).
  TfrxXMLItem* RootChild(const String& Name);
  TfrxXMLItem* PagesItem();
  TfrxXMLItem* CurPageItem();
  // Empties the page cache; the elements read back for its pages let their children go.
  void ClearPageCache();
  // Drops the least recently used page: its element lets its children go when they were read
  // back for it, or is unloaded again when allowed.
  void DropCachedPage();
  static void LetGoReadBack(TCacheEntry& Entry);
  TfrxReportPage* RebuildPage(Integer Index);
  void RebuildObjects(TfrxXMLItem* Item, TfrxComponent* Parent, class TfrxXMLSerializer& xs, Integer Depth);
  // The source page whose template is Page, -1 when none.
  Integer SourcePageIndexOf(TfrxComponent* Page) const;
  // The source page numbered by a "page" + N element name; nil when the name is not one.
  TfrxReportPage* SourcePageOfElement(const String& Name, Integer& N) const;
  void DoAdd(TfrxComponent* c, TfrxXMLItem* Parent, bool WholePage);
  void CopySourceObject(TfrxComponent* Template, TfrxComponent* Copy);
  // One export's state (frxPreviewPages_export.cpp).
  struct TExportRun;
  // False when the filter's Start refused.
  bool RunExport(TExportRun& Run);
  void ExportPage(Integer Index, TExportRun& Run);
  void ExportOneObject(TfrxComponent* Obj, TExportRun& Run);
  // One print job's state and its steps (frxPreviewPages_print.cpp).
  struct TPrintRun;
  void PrintPages(TPrintRun& Run);
  void PrintOnce(TPrintRun& Run);
  // False when the job was cancelled (Terminated).
  bool PrintPageByPage(TPrintRun& Run, Integer Index);
  bool PrintSplitPage(TPrintRun& Run, Integer Index);
  void PrintJoined(TPrintRun& Run);
  void ProgressStart();
  void Progress(Integer Value);
  void ProgressStop();
  bool EngineRunning() const;
  bool FinalPass() const;
  void RebuildSourcePagesAndDictionary(bool OldFormat);

  std::unique_ptr<TfrxXMLDocument> FXMLDoc;
  TfrxXMLItem* FPagesItem = nullptr;
  std::vector<std::unique_ptr<TfrxReportPage>> FSourcePages;
  std::unique_ptr<TfrxDictionary> FDictionary;
  std::unique_ptr<TfrxPictureCache> FPictureCache;
  std::vector<TCacheEntry> FPageCache;
  Int64 FXMLSize = 0;
  Int64 FEditCount = 0;
  Integer FFirstPageIndex = 0, FFirstObjectIndex = 0, FFirstOutlineIndex = 0;
  Integer FLogicalPageN = 0;
  Extended FLastY = 0;
  TStream* FTempStream = nullptr;
  bool FAllowPartialLoading = false;
  bool FOldFormat = false;
  // While an export runs: the templates its pages' objects are built from.
  TfrxPreparedObjectTemplates* FTemplates = nullptr;

  // The first of two passes writes where it placed a band into the band's element only when
  // something reads or keeps the page (most of that pass's pages are dropped unread): until
  // then the element has its name and the numbers wait here. Not used with the file cache,
  // whose unloading goes by the size of the texts written.
  struct TPendingBounds {
    TfrxXMLItem* Item;
    const TfrxComponent* Source;
    Extended Left, Top, Width, Height;
    bool TopAlways, NoWidth;
    String State;
  };
  std::vector<TPendingBounds> FPendingBounds;
  // Writes the waiting texts (before anything reads, moves, saves or frees elements).
  void WritePendingBounds();
};

// Raised by the export driver when the user cancels an export (the report's Terminated
// set); deliberately not an Exception, so that no handler but the driver's own catches it.
struct EExportTerminated {};

// The name of the picture view that stands for a page's background in an export.
inline constexpr const char16_t* frxPageBackgroundName = u"_pagebackground";

// The outline entries ("item" elements) are nested at most this deep when copied or
// shifted; deeper subtrees of a damaged file are left out.
constexpr Integer frxMaxOutlineDepth = 256;
