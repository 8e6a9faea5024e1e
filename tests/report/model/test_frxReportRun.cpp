// The report run against stand-ins of the engine, the preview window and the designer:
// preparing (missing datasets, the script's main block, the reload that discards what the
// script changed, the collected errors and how they are reported), showing the preview,
// designing and the progress notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxRunHooks.h"
#include "report/model/frxUtils.h"
#include "script/fs_iinterpreter.h"
#include "tests/TestText.h"
#include "tests/report/model/StandInEngine.h"

namespace {

using modeltest::TStandInEngine;

// The report's windows stand in as components without a window: the report reaches them
// through its interfaces only.
class TStandInPreview : public TComponent, public IfrxPreview {
 public:
  explicit TStandInPreview(TComponent* AOwner) : TComponent(AOwner) {}
  Integer Inits = 0;
  // The notifications in order of arrival: -100 for a start, -200 for a stop, and the reported
  // number itself for a step in between.
  std::vector<Integer> Steps;
  TComponent* LinkComponent() override { return this; }
  // Returns null since there is no real control behind this object. This is why the report's
  // Preview() is null in the tests while PreviewLink() is not.
  TfrxCustomPreview* PreviewControl() override { return nullptr; }
  void SetReport(TfrxReport* Value) override { FReport = Value; }
  void SetPreviewPages(TfrxCustomPreviewPages* Value) override { FPages = Value; }
  TfrxReport* Report() const { return FReport; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPages; }
  void Init() override { ++Inits; }
  void InternalOnProgressStart(TfrxReport*, TfrxProgressType, Integer) override { Steps.push_back(-100); }
  void InternalOnProgress(TfrxReport*, TfrxProgressType, Integer Progress) override { Steps.push_back(Progress); }
  void InternalOnProgressStop(TfrxReport*, TfrxProgressType, Integer) override { Steps.push_back(-200); }

 private:
  TfrxReport* FReport = nullptr;
  TfrxCustomPreviewPages* FPages = nullptr;
};

// Kept outside the forms because a form may already be freed when the test looks at the numbers.
// TClassScope resets them.
struct TFormCounters {
  Integer Made = 0, Closes = 0, Modals = 0, Freed = 0, Inits = 0;
  String Message;
};
TFormCounters gForms;

// Windows closed with their free-on-close flag set, freed by FreeReleased as a window's
// deferred release would be.
std::vector<TComponent*> gReleased;
// The list is swapped out before anything is deleted, so a window closed by one of the destructors
// goes into a fresh list and does not disturb the loop.
void FreeReleased() {
  std::vector<TComponent*> released;
  released.swap(gReleased);
  for (TComponent* c : released) delete c;
}

class TStandInPreviewForm : public TComponent, public IfrxPreviewForm {
 public:
  explicit TStandInPreviewForm(TComponent* AOwner) : TComponent(AOwner) {
    // Owned by the form and freed with it, so a pointer to the inner preview is valid only as long
    // as the form lives.
    Inner = new TStandInPreview(this);
    ++gForms.Made;
  }
  ~TStandInPreviewForm() override { ++gForms.Freed; }
  TStandInPreview* Inner;
  bool Shown = false;
  TComponent* LinkComponent() override { return this; }
  TfrxCustomPreviewForm* PreviewWindow() override { return nullptr; }
  IfrxPreview* PreviewLink() override { return Inner; }
  void Init() override { ++gForms.Inits; }
  void SetMessageText(const String& Value, bool) override { gForms.Message = Value; }
  bool FreeOnClose() const { return FFreeOnClose; }
  void SetFreeOnClose(bool Value) override { FFreeOnClose = Value; }
  void SetWindowPosition(TPosition) override {}
  void ShowWindow() override { Shown = true; }
  void ShowWindowModal() override { ++gForms.Modals; }
  // Closing does not delete at once: the caller may still be using the window. With the flag set
  // the form waits for FreeReleased, otherwise the close is just counted and the form stays with
  // whoever made it.
  void CloseWindow() override {
    ++gForms.Closes;
    if (FFreeOnClose) gReleased.push_back(this);
  }

 private:
  bool FFreeOnClose = false;
};

// Global for the same reason as the form counters: a modal designer is gone by the time the test
// reads them.
struct TDesignerCounters {
  Integer Made = 0, Modals = 0, Drained = 0, StartUps = 0, Shows = 0, Fronts = 0, Freed = 0;
  bool PreviewMode = false;
  TFormStyle Style = fsNormal;
  TComponent* Panel = nullptr;
};
TDesignerCounters gDesigners;

class TStandInDesigner : public TComponent, public IfrxDesigner {
 public:
  TStandInDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreview)
      : TComponent(AOwner), FReport(AReport), FIsPreviewDesigner(APreview) {
    ++gDesigners.Made;
    gDesigners.PreviewMode = APreview;
  }
  ~TStandInDesigner() override { ++gDesigners.Freed; }
  TComponent* LinkComponent() override { return this; }
  TfrxCustomDesigner* DesignerWindow() override { return nullptr; }
  void UpdateDataTree() override {}
  void QueueStartUp() override { ++gDesigners.StartUps; }
  void SetWindowStyle(TFormStyle Value) override { gDesigners.Style = Value; }
  void BringWindowToFront() override { ++gDesigners.Fronts; }
  void ShowWindow() override { ++gDesigners.Shows; }
  void ShowWindowModal(bool Drain) override {
    ++gDesigners.Modals;
    if (Drain) ++gDesigners.Drained;
    if (FIsPreviewDesigner) FReport->SetModified(true);
  }
  void EmbedIn(TComponent* Panel) override { gDesigners.Panel = Panel; }

 private:
  TfrxReport* FReport;
  bool FIsPreviewDesigner;
};

// The progress window: its message and the user's cancel.
class TStandInProgress : public TfrxProgressIndicator {
 public:
  TStandInProgress() { ++Shown; }
  ~TStandInProgress() override { ++Closed; }
  const String& Message() const override { return FMessage; }
  void SetMessage(const String& Value) override { FMessage = Value; }
  bool Terminated() const override { return FTerminated; }
  void SetTerminated(bool Value) override { FTerminated = Value; }
  // Static, so the numbers outlast the windows. Comparing the two shows whether each window shown
  // was also closed.
  static inline Integer Shown = 0, Closed = 0;

 private:
  String FMessage;
  bool FTerminated = false;
};

// A timer that fires only when the test calls Fire.
class TStandInTimer : public TfrxReportTimer {
 public:
  TStandInTimer(Cardinal Interval, std::function<void()> OnTimer) : FInterval(Interval), FOnTimer(std::move(OnTimer)) {}
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool Value) override { FEnabled = Value; }
  Cardinal Interval() const override { return FInterval; }
  // A disabled timer does nothing here, so a test that fires it also depends on the report having
  // enabled it.
  void Fire() {
    if (FEnabled) FOnTimer();
  }

 private:
  bool FEnabled = false;
  Cardinal FInterval;
  std::function<void()> FOnTimer;
};

// Installs the stand-ins' class references for the life of a test.
struct TClassScope {
  TfrxEngineClass SavedEngine = frxEngineClass;
  TfrxPreviewFormClass SavedForm = frxPreviewFormClass;
  TfrxDesignerClass SavedDesigner = frxDesignerClass;
  decltype(frxShowProgressWindow) SavedProgress = frxShowProgressWindow;
  decltype(frxMakeReportTimer) SavedTimer = frxMakeReportTimer;
  TClassScope() {
    frxClassStartup();
    // The counters start from zero in each scope, so tests that open a new rig in every round of a
    // loop can compare plain numbers.
    gForms = {};
    gDesigners = {};
    TStandInProgress::Shown = TStandInProgress::Closed = 0;
    frxShowProgressWindow = [] { return std::unique_ptr<TfrxProgressIndicator>(new TStandInProgress); };
    frxMakeReportTimer = [](Cardinal Interval, std::function<void()> OnTimer) {
      return std::unique_ptr<TfrxReportTimer>(new TStandInTimer(Interval, std::move(OnTimer)));
    };
    frxEngineClass = [](TfrxReport* R) -> TfrxCustomEngine* { return new TStandInEngine(R); };
    frxPreviewFormClass = []() -> IfrxPreviewForm* { return new TStandInPreviewForm(nullptr); };
    frxDesignerClass = [](TComponent* O, TfrxReport* R, bool P) -> IfrxDesigner* {
      return new TStandInDesigner(O, R, P);
    };
  }
  ~TClassScope() {
    // Windows still waiting for release are freed here. Otherwise they would leak or be freed, and
    // counted, during a later test.
    FreeReleased();
    frxEngineClass = SavedEngine;
    frxPreviewFormClass = SavedForm;
    frxDesignerClass = SavedDesigner;
    frxShowProgressWindow = SavedProgress;
    frxMakeReportTimer = SavedTimer;
  }
};

// The order of the members matters. The scope comes first, so the hooks are in place when the
// report is built and until it is destroyed; the dataset comes before the report and therefore
// outlives it.
struct RunRig {
  TClassScope scope;
  TfrxUserDataSet people{nullptr};
  TfrxReport report{nullptr};
  std::vector<std::string> trace;
  RunRig() {
    report.EngineOptions()->SetNewSilentMode(simSilent);
    // Keeps the copy used for the reload off the disk. The test that looks at work files turns
    // this on itself.
    report.EngineOptions()->SetUseFileCache(false);
    people.SetUserName(u"People");
    report.DataSets()->Add(&people);
    auto* page = new TfrxReportPage(&report);
    page->SetName(u"Page1");
    auto* memo = new TfrxMemoView(page);
    memo->SetName(u"Memo1");
    memo->SetText(u"original");
    report.OnBeginDoc = [this](TObject*) { trace.push_back("begin"); };
    report.OnAfterScriptCompile = [this](TObject*) { trace.push_back("compiled"); };
    report.OnEndDoc = [this](TObject*) { trace.push_back("end"); };
    // The default engine run: it leaves a mark in the trace and reports success. Tests replace it
    // to look into the report in the middle of a run.
    Engine()->OnRun = [this] {
      trace.push_back("run");
      return true;
    };
  }
  // The cast is valid because the scope's engine hook was installed before the report was built.
  TStandInEngine* Engine() { return static_cast<TStandInEngine*>(report.Engine()); }
  // Found by name on each call, not kept as a pointer, because a run may reload the template and
  // with it the memo.
  TfrxMemoView* Memo() { return static_cast<TfrxMemoView*>(report.FindObject(u"Memo1")); }
  // The memo's text may end in a line break, which is cut off so that it compares with a plain
  // word.
  std::string MemoText() { return U8(TrimRight(Memo()->Text())); }
};

// The same small script in two languages must give the same sequence: the begin event, compiling,
// the main block, the engine and the end event.
TEST(ReportRun, PrepareRunsTheScriptThenTheEngine) {
  const std::vector<std::pair<String, String>> scripts = {
      {u"PascalScript", u"begin\r\n  Memo1.Text := 'from script';\r\nend."},
      {u"C++Script", u"{\r\n  Memo1.Text = \"from script\";\r\n}"},
  };
  for (const auto& [lang, text] : scripts) {
    RunRig r;
    r.report.SetScriptLanguage(lang);
    r.report.ScriptText()->SetText(text);
    // The memo is read while the engine runs. Finding the script's text there proves that the main
    // block has already been executed.
    r.Engine()->OnRun = [&] {
      r.trace.push_back("run:" + r.MemoText());
      return true;
    };
    EXPECT_TRUE(r.report.PrepareReport()) << U8(lang) << U8(r.report.Errors()->Text());
    EXPECT_EQ(r.trace, (std::vector<std::string>{"begin", "compiled", "run:from script", "end"})) << U8(lang);
    // The reload put the template back, language included.
    EXPECT_EQ(r.MemoText(), "original");
    // The language is part of the template, so a reload that lost it would leave a script that no
    // longer matches its language.
    EXPECT_EQ(r.report.ScriptLanguage(), lang);
  }
}

// Covers the four combinations of DestroyForms and the file cache. The first decides whether the
// script's change survives, the second must make no visible difference apart from the work file.
TEST(ReportRun, DestroyFormsDiscardsWhatTheScriptChanged) {
  for (bool destroyForms : {true, false}) {
    for (bool fileCache : {false, true}) {
      RunRig r;
      // A new folder for each combination, so anything found in it later can only come from this
      // report.
      const String folder = IncludeTrailingPathDelimiter(CreateTempFileName() + u".d");
      ASSERT_TRUE(ForceDirectories(folder));
      r.report.EngineOptions()->SetDestroyForms(destroyForms);
      r.report.EngineOptions()->SetUseFileCache(fileCache);
      r.report.EngineOptions()->SetTempDir(folder);
      // The password and the splicing line are set to see that they come through a run unchanged,
      // including when the report has been saved and loaded again.
      r.report.ReportOptions()->SetPassword(u"secret");
      r.report.PrintOptions()->FSplicingLine = 7;
      r.report.ScriptText()->SetText(u"begin\r\n  Memo1.Text := 'changed';\r\nend.");
      bool reloadingSeen = false;
      r.Engine()->OnRun = [&] { return true; };
      EXPECT_TRUE(r.report.PrepareReport()) << U8(r.report.Errors()->Text());
      // With DestroyForms the template is put back after the run and the memo reads original.
      // Without it there is no reload to undo the script, so changed stays.
      EXPECT_EQ(r.MemoText(), destroyForms ? "original" : "changed");
      EXPECT_FALSE(r.report.Reloading());
      EXPECT_FALSE(reloadingSeen);
      EXPECT_EQ(U8(r.report.ReportOptions()->Password()), "secret");
      EXPECT_EQ(r.report.PrintOptions()->FSplicingLine, 7);
      // The dataset list came back with the template.
      EXPECT_EQ(r.report.GetDataset(u"People"), &r.people);
      // The work file is gone, also when the run fails with an exception.
      TSearchRec sr;
      // A non-zero result means that no file matched, so the folder is expected to be empty.
      EXPECT_NE(FindFirst(folder + u"*", faAnyFile, sr), 0) << "left behind in " << U8(folder);
      // The exception must not leave PrepareReport: it becomes one error line and a false result,
      // and the work file has to be removed on this path too.
      r.Engine()->OnRun = [&]() -> bool { throw Exception(u"engine broke"); };
      EXPECT_FALSE(r.report.PrepareReport());
      EXPECT_EQ(U8(r.report.Errors()->Text()), "engine broke\r\n");
      EXPECT_NE(FindFirst(folder + u"*", faAnyFile, sr), 0) << "left behind in " << U8(folder);
      // Removes just the folder itself, which by now has to be empty.
      RemoveDir(folder);
    }
  }
}

// Two missing names are used to show that the check goes through the whole list and reports both,
// not just the first.
TEST(ReportRun, MissingDatasetsFailBeforeCompiling) {
  RunRig r;
  for (const char16_t* name : {u"Ghost", u"Phantom"}) {
    // Creating the item with the list as its collection adds it there, so the pointer need not be
    // kept.
    auto* item = new TfrxDataSetItem(r.report.DataSets());
    item->SetDataSetName(name);
  }
  // If this text were compiled it would add an error line of its own. The exact comparison of the
  // errors below thus proves that the datasets are checked first.
  r.report.ScriptText()->SetText(u"this does not compile");
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_EQ(U8(r.report.Errors()->Text()),
            "Dataset \"Ghost\" does not exist\r\nDataset \"Phantom\" does not exist\r\n");
  // Not even the begin event has fired, so a host sees no sign of a run that could not start.
  EXPECT_TRUE(r.trace.empty());
  EXPECT_EQ(r.Engine()->Runs, 0);
}

// The first run collects its errors in silence, the second raises them. In both, an expression
// that fails does not stop the engine's own run.
TEST(ReportRun, ErrorsAreCollectedOnceAndReportedByTheSilentMode) {
  RunRig r;
  r.Engine()->OnRun = [&] {
    r.report.SetCurObject(u"Memo1");
    // The same failing expression is evaluated twice but leaves one line: a repeated message is
    // not added again.
    for (int i = 0; i < 2; ++i) r.report.Calc(u"<Nowhere>");
    return true;
  };
  // The engine returned true, yet the result is false, because a collected error alone makes the
  // preparation fail.
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_EQ(U8(r.report.Errors()->Text()), "Unknown variable or datafield: Nowhere\r\n");
  // simReThrow raises after the reload, with the heading and the lines.
  r.report.EngineOptions()->SetNewSilentMode(simReThrow);
  r.report.EngineOptions()->SetDestroyForms(true);
  r.Memo()->SetText(u"before");
  r.Engine()->OnRun = [&] {
    // Changed in the middle of the run. Finding the earlier text after the exception shows that
    // the reload happens before the error is raised.
    r.Memo()->SetText(u"during");
    r.report.Calc(u"<Nowhere>");
    return true;
  };
  try {
    // Expected to throw, so the line after it is reached only when the mode had no effect.
    r.report.PrepareReport();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "The following error(s) have occured:\r\nUnknown variable or datafield: Nowhere\r\n");
  }
  EXPECT_EQ(r.MemoText(), "before");
  EXPECT_FALSE(r.report.Reloading());
}

TEST(ReportRun, MainBlockAndTermination) {
  RunRig r;
  // A main block with statements runs before the engine; an empty one is not run at all.
  r.report.ScriptText()->SetText(u"var N: Integer;\r\nbegin\r\n  N := 5;\r\nend.");
  Integer seen = -1;
  r.Engine()->OnRun = [&] {
    // Read from the engine's run, when the main block must have assigned 5 already. The initial -1
    // would show that the run was not reached.
    seen = r.report.Script()->Variables(u"N").AsInteger();
    return true;
  };
  EXPECT_TRUE(r.report.PrepareReport());
  EXPECT_EQ(seen, 5);
  // Terminated before the engine starts (a script or a cancel): no engine run, a failure
  // without an error line.
  r.report.OnAfterScriptCompile = [&](TObject*) { r.report.SetTerminated(true); };
  // The count is taken after the first successful preparation, so an unchanged number means that
  // the second one did not reach the engine.
  const Integer runs = r.Engine()->Runs;
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_EQ(r.Engine()->Runs, runs);
  EXPECT_EQ(r.report.Errors()->Count(), 0);
}

TEST(ReportRun, PreviewClosedOnFailureButNotOnCompileError) {
  // One row per outcome: the script, the engine's answer, how many closes the preview should see
  // and the expected result. Just the two failures of the engine itself close it.
  struct Case {
    const char* what;
    const char16_t* script;
    std::function<bool()> run;
    Integer closes;
    bool result;
  };
  const std::vector<Case> cases = {
      {"success", u"begin\r\nend.", [] { return true; }, 0, true},
      {"engine false", u"begin\r\nend.", [] { return false; }, 1, false},
      {"engine raises", u"begin\r\nend.", []() -> bool { throw Exception(u"x"); }, 1, false},
      {"compile error", u"begin\r\n  x := ;\r\nend.", [] { return true; }, 0, false},
  };
  for (const auto& c : cases) {
    RunRig r;
    r.report.ScriptText()->SetText(c.script);
    r.Engine()->OnRun = c.run;
    // Its free-on-close flag stays off, so a close is counted without queuing the form and the
    // test can delete it itself.
    auto* form = new TStandInPreviewForm(nullptr);
    r.report.SetPreviewForm(form);
    EXPECT_EQ(r.report.PrepareReport(), c.result) << c.what;
    EXPECT_EQ(gForms.Closes, c.closes) << c.what;
    // Detached before it is deleted, so that the report keeps no pointer to it.
    r.report.SetPreviewForm(nullptr);
    delete form;
  }
}

// Three ways to show a prepared report: in a control supplied by the host, in a modal window and
// in a modeless one. They differ in who frees the window and when the report lets go of it.
TEST(ReportRun, ShowPreparedReportThroughABoundControlOrTheWindow) {
  {
    // A bound control is initialised and nothing else opens.
    RunRig r;
    TStandInPreview preview(nullptr);
    r.report.SetPreview(&preview);
    // Binding the control may already have initialised it, so the test counts from here and
    // expects exactly one more.
    const Integer inits = preview.Inits;
    r.report.ShowPreparedReport();
    EXPECT_EQ(preview.Inits, inits + 1);
    EXPECT_EQ(gForms.Made, 0);
    EXPECT_EQ(preview.Report(), &r.report);
    // The preview is declared after the rig and is destroyed first, so it is unbound while both
    // still exist.
    r.report.SetPreview(nullptr);
  }
  {
    // Modal: shown, freed, forgotten.
    RunRig r;
    Integer previews = 0;
    r.report.OnPreview = [&](TObject*) { ++previews; };
    r.report.ShowPreparedReport();
    EXPECT_EQ(gForms.Made, 1);
    EXPECT_EQ(gForms.Inits, 1);
    EXPECT_EQ(gForms.Modals, 1);
    EXPECT_EQ(gForms.Freed, 1);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(r.report.PreviewFormLink(), nullptr);
    EXPECT_EQ(r.report.PreviewLink(), nullptr);
  }
  {
    // Modeless, closed by the user: the window frees itself and the report forgets it.
    RunRig r;
    r.report.PreviewOptions()->FModal = false;
    r.report.ShowPreparedReport();
    // The cast from the interface is valid because the scope's form hook creates this class.
    auto* form = static_cast<TStandInPreviewForm*>(r.report.PreviewFormLink());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->FreeOnClose());
    EXPECT_TRUE(form->Shown);
    EXPECT_EQ(r.report.PreviewLink(), form->Inner);
    EXPECT_EQ(form->Inner->Report(), &r.report);
    // The report hands out the windows themselves; these stand-ins are none.
    EXPECT_EQ(r.report.PreviewForm(), nullptr);
    EXPECT_EQ(r.report.Preview(), nullptr);
    // The close queues the form and FreeReleased then destroys it. The report is not told
    // directly: it has to notice the destruction and clear both of its links.
    form->CloseWindow();
    FreeReleased();
    EXPECT_EQ(gForms.Freed, 1);
    EXPECT_EQ(r.report.PreviewFormLink(), nullptr);
    EXPECT_EQ(r.report.PreviewLink(), nullptr);
  }
}

// Here the report goes first and its window later, the reverse of the usual order. The window must
// be told to close and must lose its pointers to the report and its pages.
TEST(ReportRun, ReportFreedWhileItsModelessPreviewIsOpen) {
  // The scope is used without the rig because this test deletes its report itself.
  TClassScope scope;
  auto* report = new TfrxReport(nullptr);
  report->PreviewOptions()->FModal = false;
  report->ShowPreparedReport();
  auto* form = static_cast<TStandInPreviewForm*>(report->PreviewFormLink());
  ASSERT_NE(form, nullptr);
  // Remembered now, since the form can no longer be reached through the report once that is
  // deleted. The preview stays valid until FreeReleased.
  TStandInPreview* inner = form->Inner;
  delete report;
  EXPECT_EQ(gForms.Closes, 1);
  // Until its release frees the window, its preview no longer points at the report.
  EXPECT_EQ(gForms.Freed, 0);
  EXPECT_EQ(inner->Report(), nullptr);
  EXPECT_EQ(inner->PreviewPages(), nullptr);
  FreeReleased();
  EXPECT_EQ(gForms.Freed, 1);
}

// With a timer the preview appears first and the preparation follows from the event loop.
// Old-style progress reverses this order.
TEST(ReportRun, ShowReportOpensThePreviewAndPreparesOnTheTimer) {
  RunRig r;
  TStandInPreview preview(nullptr);
  r.report.SetPreview(&preview);
  r.report.ShowReport();
  // The preview is open before any page exists; the timer prepares.
  EXPECT_TRUE(r.trace.empty());
  ASSERT_NE(r.report.Timer(), nullptr);
  EXPECT_TRUE(r.report.Timer()->Enabled());
  EXPECT_EQ(r.report.Timer()->Interval(), 50u);
  // Stands for the event loop reaching the interval. The handler switches the timer off, so one
  // ShowReport leads to one preparation.
  static_cast<TStandInTimer*>(r.report.Timer())->Fire();
  EXPECT_FALSE(r.report.Timer()->Enabled());
  EXPECT_EQ(r.trace, (std::vector<std::string>{"begin", "compiled", "run", "end"}));
  // Old-style progress prepares first and shows only a prepared report.
  r.trace.clear();
  r.report.SetOldStyleProgress(true);
  const Integer inits = preview.Inits;
  // A failed run must not open the preview, so Inits stays at the number taken just before.
  r.Engine()->OnRun = [] { return false; };
  r.report.ShowReport();
  EXPECT_EQ(preview.Inits, inits);
  r.Engine()->OnRun = [] { return true; };
  r.report.ShowReport();
  EXPECT_EQ(preview.Inits, inits + 1);
  r.report.SetPreview(nullptr);
}

TEST(ReportRun, WithoutAnEventLoopTimerShowReportPreparesFirst) {
  RunRig r;
  // The hook is cleared after the rig has installed it, and the scope puts the earlier one back at
  // the end.
  frxMakeReportTimer = nullptr;
  TStandInPreview preview(nullptr);
  r.report.SetPreview(&preview);
  const Integer inits = preview.Inits;
  r.Engine()->OnRun = [&] {
    // Compares the number of initialisations at the moment the engine runs with the one at the
    // start, which tells whether the preview was opened before or after the preparation.
    r.trace.push_back(preview.Inits == inits ? "run, not shown" : "run, shown");
    return true;
  };
  r.report.ShowReport();
  EXPECT_EQ(r.report.Timer(), nullptr);
  EXPECT_EQ(r.trace, (std::vector<std::string>{"begin", "compiled", "run, not shown", "end"}));
  EXPECT_EQ(preview.Inits, inits + 1);
  // A failed run shows nothing.
  r.Engine()->OnRun = [] { return false; };
  r.report.ShowReport();
  EXPECT_EQ(preview.Inits, inits + 1);
  r.report.SetPreview(nullptr);
}

// Walks through the designer's life: modeless, asked for again while open, modal, for a preview
// page, and without a designer class. The counters add up across these steps.
TEST(ReportRun, DesignReportOnceAtATime) {
  RunRig r;
  r.report.SetModified(true);
  // Opening the designer also resets the report's Modified flag, which was set just before.
  r.report.DesignReport(false);
  ASSERT_NE(r.report.DesignerLink(), nullptr);
  EXPECT_EQ(r.report.Designer(), nullptr);  // the stand-in is no designer window
  EXPECT_FALSE(r.report.Modified());
  EXPECT_EQ(gDesigners.Shows, 1);
  // While a designer is open, further requests of either kind create nothing, and a preview page
  // is refused with false. The count of designers made stays at 1.
  r.report.DesignReport(false);
  r.report.DesignReport(true);
  EXPECT_EQ(gDesigners.Made, 1);
  EXPECT_FALSE(r.report.DesignPreviewPage());
  EXPECT_EQ(gDesigners.StartUps, 1);
  // The host's component editor only brings the open designer to the front.
  r.report.DesignReport(nullptr, nullptr);
  EXPECT_EQ(gDesigners.Fronts, 1);
  // A modeless designer is not freed by the report here, so the test deletes it and clears the
  // link before opening the next one.
  delete static_cast<TStandInDesigner*>(r.report.DesignerLink());
  r.report.SetDesigner(nullptr);
  // Modal: shown (the queued messages handled after), freed and forgotten; as a child
  // window of the host it has that style.
  r.report.DesignReport(true, true);
  EXPECT_EQ(gDesigners.Modals, 1);
  EXPECT_EQ(gDesigners.Drained, 1);
  EXPECT_EQ(gDesigners.Style, fsMDIChild);
  // One was deleted by the test above, the other by DesignReport after its modal loop ended.
  EXPECT_EQ(gDesigners.Freed, 2);
  EXPECT_EQ(r.report.DesignerLink(), nullptr);
  // A preview page: its designer's Modified is the answer.
  r.report.SetModified(false);
  EXPECT_TRUE(r.report.DesignPreviewPage());
  EXPECT_TRUE(gDesigners.PreviewMode);
  // Still 1 from the modal call before: the designer of a preview page is shown without handling
  // the queued messages.
  EXPECT_EQ(gDesigners.Drained, 1);
  EXPECT_EQ(r.report.DesignerLink(), nullptr);
  // Without a designer class nothing happens.
  frxDesignerClass = nullptr;
  r.report.DesignReport(true);
  // The modeless, the modal and the preview designer make three, and the call without a class adds
  // none.
  EXPECT_EQ(gDesigners.Made, 3);
}

TEST(ReportRun, DesignReportInPanelEmbedsTheDesigner) {
  RunRig r;
  // Without a panel there is nowhere to embed the designer, so none is created.
  r.report.DesignReportInPanel(nullptr);
  EXPECT_EQ(gDesigners.Made, 0);
  TComponent panel(nullptr);
  r.report.DesignReportInPanel(&panel);
  ASSERT_NE(r.report.DesignerLink(), nullptr);
  EXPECT_EQ(gDesigners.Panel, &panel);
  EXPECT_EQ(gDesigners.StartUps, 1);
  // An embedded designer gets its start-up queued like a modeless one, but is not shown as a
  // window of its own.
  EXPECT_EQ(gDesigners.Shows, 0);
  delete static_cast<TStandInDesigner*>(r.report.DesignerLink());
  r.report.SetDesigner(nullptr);
}

// Follows the notifications through exporting, printing and running, with and without a progress
// window, a bound preview, old-style progress and thread-safe mode. Each part changes a setting
// that the next one builds on.
TEST(ReportRun, ProgressWindowAndPreviewNotifications) {
  RunRig r;
  std::vector<std::string> events;
  // The handlers write down the kind as its number, which the expected lists show as 1 for
  // exporting and 2 for printing. The stop handler leaves out the page.
  r.report.OnProgressStart = [&](TfrxReport*, TfrxProgressType T, Integer P) {
    events.push_back("start " + std::to_string(T) + " " + std::to_string(P));
  };
  r.report.OnProgress = [&](TfrxReport*, TfrxProgressType T, Integer P) {
    events.push_back("step " + std::to_string(T) + " " + std::to_string(P));
  };
  r.report.OnProgressStop = [&](TfrxReport*, TfrxProgressType T, Integer) {
    events.push_back("stop " + std::to_string(T));
  };
  // Exporting shows the progress window with the page texts; its cancel sets Terminated.
  r.report.InternalOnProgressStart(ptExporting);
  ASSERT_NE(r.report.Progress(), nullptr);
  r.report.InternalOnProgress(ptExporting, 3);
  EXPECT_EQ(U8(r.report.Progress()->Message()), "Exporting page 3");
  r.report.InternalOnProgress(ptPrinting, 4);
  EXPECT_EQ(U8(r.report.Progress()->Message()), "Printing page 4");
  // The cancel is noticed at the next step: the report then sets Terminated itself. That step
  // still reaches the handler, so step 1 5 is in the list.
  r.report.Progress()->SetTerminated(true);
  r.report.InternalOnProgress(ptExporting, 5);
  EXPECT_TRUE(r.report.Terminated());
  r.report.InternalOnProgressStop(ptExporting);
  EXPECT_EQ(r.report.Progress(), nullptr);
  EXPECT_EQ(TStandInProgress::Shown, 1);
  EXPECT_EQ(TStandInProgress::Closed, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"start 1 0", "step 1 3", "step 2 4", "step 1 5", "stop 1"}));
  // Without a progress window (no engine library) the events fire all the same.
  events.clear();
  r.report.SetTerminated(false);
  frxShowProgressWindow = nullptr;
  r.report.InternalOnProgressStart(ptPrinting);
  r.report.InternalOnProgress(ptPrinting, 1);
  // With no window to write to, the message is dropped without an error.
  r.report.SetProgressMessage(u"no window");
  r.report.InternalOnProgressStop(ptPrinting);
  EXPECT_EQ(r.report.Progress(), nullptr);
  EXPECT_FALSE(r.report.Terminated());
  EXPECT_EQ(events, (std::vector<std::string>{"start 2 0", "step 2 1", "stop 2"}));
  // Put back because the old-style part below expects a window again.
  frxShowProgressWindow = [] { return std::unique_ptr<TfrxProgressIndicator>(new TStandInProgress); };
  // Running goes to a bound preview (one page behind) and needs no window.
  TStandInPreview preview(nullptr);
  r.report.SetPreview(&preview);
  r.report.InternalOnProgressStart(ptRunning);
  EXPECT_EQ(r.report.Progress(), nullptr);
  r.report.InternalOnProgress(ptRunning, 2);
  r.report.InternalOnProgressStop(ptRunning);
  // The report passed page 2 and the preview received 1, between the marks for start and stop.
  EXPECT_EQ(preview.Steps, (std::vector<Integer>{-100, 1, -200}));
  // With old-style progress running shows the window, with the first-pass text.
  r.report.SetOldStyleProgress(true);
  r.report.InternalOnProgressStart(ptRunning);
  r.report.InternalOnProgress(ptRunning, 1);
  ASSERT_NE(r.report.Progress(), nullptr);
  EXPECT_EQ(U8(r.report.Progress()->Message()), "First pass: page 1");
  // The text depends on the engine's pass: before this it reads First pass, from here on
  // Preparing.
  r.Engine()->SetFinalPass(true);
  r.report.InternalOnProgress(ptRunning, 2);
  EXPECT_EQ(U8(r.report.Progress()->Message()), "Preparing page 2");
  r.report.InternalOnProgressStop(ptRunning);
  r.report.SetPreview(nullptr);
  // Thread-safe reports stay silent.
  events.clear();
  // The handlers and the window hook are still set, so the empty list and the missing window come
  // from this option alone.
  r.report.EngineOptions()->SetEnableThreadSafe(true);
  r.report.InternalOnProgressStart(ptExporting);
  r.report.InternalOnProgress(ptExporting, 1);
  r.report.SetProgressMessage(u"quiet");
  r.report.InternalOnProgressStop(ptExporting);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(r.report.Progress(), nullptr);
}

// A message set on the report is passed on to the preview window bound to it, with no progress
// window and no run in progress.
TEST(ReportRun, ProgressMessageReachesThePreviewWindow) {
  RunRig r;
  auto* form = new TStandInPreviewForm(nullptr);
  r.report.SetPreviewForm(form);
  r.report.SetProgressMessage(u"Page 2 of 9");
  EXPECT_EQ(U8(gForms.Message), "Page 2 of 9");
  r.report.SetPreviewForm(nullptr);
  delete form;
}

class TStandInPages : public TfrxInertPreviewPages {
 public:
  explicit TStandInPages(TfrxReport* R) : TfrxInertPreviewPages(R) {}
  Integer Prints = 0;
  TfrxCustomExportFilter* Exported = nullptr;
  bool Print() override {
    ++Prints;
    return true;
  }
  // Returns false where Print returns true. The test can thus see that the report hands back the
  // document's own answer in both cases.
  bool Export(TfrxCustomExportFilter* Filter) override {
    Exported = Filter;
    return false;
  }
};

// The report should pass both requests to its prepared pages, with the filter unchanged.
TEST(ReportRun, PrintAndExportGoToThePreparedDocument) {
  TClassScope scope;
  const TfrxPreviewPagesClass saved = frxPreviewPagesClass;
  // Installed before the report is created and taken back right after, since the report makes its
  // pages while it is being constructed.
  frxPreviewPagesClass = [](TfrxReport* R) -> TfrxCustomPreviewPages* { return new TStandInPages(R); };
  TfrxReport report(nullptr);
  frxPreviewPagesClass = saved;
  auto* pages = static_cast<TStandInPages*>(report.PreviewPages());
  EXPECT_TRUE(report.Print());
  EXPECT_EQ(pages->Prints, 1);
  TfrxCustomExportFilter filter{TfrxCustomExportFilter::NoRegister{}};
  EXPECT_FALSE(report.Export(&filter));
  EXPECT_EQ(pages->Exported, &filter);
}

// Setting Terminated must reach a script that is already running, not just be looked at between
// the steps of a preparation.
TEST(ReportRun, TerminatedStopsTheRunningScript) {
  RunRig r;
  Integer calls = 0;
  r.report.OnUserFunction = [&](const String&, Variant&) {
    // The third call sets the flag from inside the script's loop. A final count of exactly 3 shows
    // that the loop did not get round to a further call.
    if (++calls == 3) r.report.SetTerminated(true);
    return Variant();
  };
  // Declares the procedure to the script, so the text below compiles and its calls arrive in
  // OnUserFunction.
  r.report.AddFunction(u"procedure Tick");
  // The main block would loop for ever; the cancel ends it and the engine does not run.
  r.report.ScriptText()->SetText(u"begin\r\n  while True do\r\n    Tick;\r\nend.");
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(r.Engine()->Runs, 0);
  EXPECT_TRUE(r.report.Terminated());
}

}  // namespace
