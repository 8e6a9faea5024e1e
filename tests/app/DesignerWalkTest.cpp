// The report designer of the sample application tried as a new user would, each walk from the
// sample's "Design report" button (or the Options menu's "Report designer") over a settings
// store of the test's own that starts empty, as on a first start:
// - the designer opens maximised with its built-in layout; a title typed into a new report is
//   saved with Ctrl+S, the saved template runs through report-run, and the next opening lists
//   it among the recent files and opens it from there;
// - File > New... > the standard report wizard over the sample's data > Finish > Preview;
// - View > Options... and Help > About open their dialogs, which close again;
// - a report script paused at a breakpoint shows the active line and the watch list docked
//   under the code window, and Stop ends the run.
// With FENWIC_SCREENSHOT_DIR set (scripts/designer-walks.sh runs them under Xvfb) the windows
// are saved there: designer.png, designer-debugger.png and designer/walk-*.png.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxAbout.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnControls.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditOptions.h"
#include "report/designer/frxEvaluateForm.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxNewItem.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxStdWizard.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxUndoBuffer.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxPreview.h"
#include "report/model/frxClass.h"
#include "report/model/frxDsgnIntf.h"
#include "tests/app/DesignerWalk.h"
#include "tests/app/StartUpFixture.h"
#include "tests/report/designer/DialogDriving.h"
#include "tests/CommandOutput.h"
#include "tests/TestText.h"

namespace {

using dialogtest::Click;
using dialogtest::OpenForm;

// The query the sample's "Design report" button binds as the report's data "Report".
const char* const kPeopleSql =
    "SELECT p.name, strftime('%d.%m.%Y', p.born) AS born, p.phone, c.name AS city FROM person p LEFT JOIN city "
    "c ON c.id = p.id_city ORDER BY p.name";

class DesignerWalkTest : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CopySampleApplication());
    // The designer's options and window state go to a store of the test's own, empty at
    // first: the designer starts as it does the first time a user opens it.
    SetRegistryStoreFileName(Dir.File("registry.txt"));
    Start();
    // The close question of a changed report (and any other question) is answered No.
    AddSamplePeopleAnsweringNo(3);
    const char* target = std::getenv("FENWIC_SCREENSHOT_DIR");
    Shots = target && *target ? IncludeTrailingPathDelimiter(Utf8ToString(target)) : String();
  }
  void TearDown() override {
    TStartUpTest::TearDown();
    SetRegistryStoreFileName(String());
  }

  TfrxReport* Report() const { return frmMainFenwic->frxReport; }
  TfrxDesignerForm* Designer() const { return ObjectAs<TfrxDesignerForm>(Report()->Designer()); }
  TdbButton* DesignButton() const { return dynamic_cast<TdbButton*>(frmMainFenwic->FindComponent(u"bDesign")); }

  // The visible modal window on top: the one that takes the user's input.
  static TCustomForm* TopModal() {
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (f && f->Visible() && f->FormState().Contains(fsModal) && !IsInputBlockedByModal(f)) return f;
    }
    return nullptr;
  }
  // The designer on screen with nothing over it.
  bool DesignerOnTop() const {
    TfrxDesignerForm* d = Designer();
    return d && d->Visible() && TopModal() == d;
  }
  template <class T>
  static bool OnTop() {
    T* f = OpenForm<T>();
    return f && TopModal() == f;
  }
  // The preview window with its report built.
  bool PreviewBuilt() const {
    auto* f = ObjectAs<TfrxPreviewForm>(Report()->PreviewForm());
    if (!f || !f->Visible() || TopModal() != f) return false;
    if (Report()->Timer() && Report()->Timer()->Enabled()) return false;
    return !Report()->Engine()->Running() && f->PreviewControl()->PageCount() > 0;
  }

  void Shot(TControl* C, const std::string& Name) {
    if (Shots.empty()) return;
    if (Name.find('/') != std::string::npos) ForceDirectories(ExtractFilePath(Shots + Utf8ToString(Name)));
    ProcessPendingEvents();
    SaveControlScreenshot(C, Shots + Utf8ToString(Name));
  }

  // The user pressing a key in the design surface (in the code window on the code page).
  static void KeyInDesigner(TfrxDesignerForm* D, Word Key, TShiftState Shift) {
    TWinControl* target = D->Page() ? static_cast<TWinControl*>(D->ScrollBox) : D->CodeWindow();
    target->SetFocus();
    SimulateKey(target, Key, Shift);
  }
  // The user pressing Esc in a dialog: the key goes to the control with the focus.
  static void Escape(TForm* F) {
    TWinControl* target = Screen->ActiveControl();
    if (!target || GetParentForm(target) != F) target = F->ActiveControl();
    if (!target) target = F;
    SimulateKey(target, VK_ESCAPE);
    ProcessPendingEvents();
  }
  // Alt+X: the designer closes (a changed report's question is answered No).
  static void Leave(TfrxDesignerForm* D) { KeyInDesigner(D, 'X', {ssAlt}); }

  // The object palette's button of a class.
  static TToolButton* PaletteButton(TfrxDesignerForm* D, TClass Class) {
    TfrxObjectCollection* reg = GetObjectRegistry();
    for (Integer i = 0; i < D->ObjectsTB1->ButtonCount(); ++i) {
      TToolButton* b = D->ObjectsTB1->Buttons(i);
      if (b == D->ObjectSelectB || b->Tag() < 0 || b->Tag() >= reg->Count()) continue;
      const TfrxObjectItem* item = reg->Items(b->Tag());
      if (item && item->ClassRef == Class) return b;
    }
    return nullptr;
  }
  // A drag on the design surface from a point of the page to another (in page units).
  static void DragOnSurface(TfrxDesignerForm* D, Extended Left, Extended Top, Extended Right, Extended Bottom) {
    TDesignerWorkspace* w = D->Workspace();
    auto at = [w](Extended V) { return static_cast<Integer>(V * w->Scale()); };
    SimulateMouseMove(w, {}, at(Left), at(Top));
    SimulateMouseDown(w, mbLeft, {}, at(Left), at(Top));
    SimulateMouseMove(w, {ssLeft}, at((Left + Right) / 2), at((Top + Bottom) / 2));
    SimulateMouseMove(w, {ssLeft}, at(Right), at(Bottom));
    SimulateMouseUp(w, mbLeft, {}, at(Right), at(Bottom));
  }
  // The user typing into the focused edit control.
  static void TypeText(TWinControl* Edit, const String& Text) {
    Edit->SetFocus();
    for (Char c : Text) SimulateChar(Edit, c);
  }

  // The File menu's recent-file items (tag 100), as they stand.
  static std::vector<TMenuItem*> RecentItems(TfrxDesignerForm* D) {
    std::vector<TMenuItem*> r;
    for (Integer i = 0; i < D->FileMenu->Count(); ++i)
      if (D->FileMenu->Items(i)->Tag() == 100) r.push_back(D->FileMenu->Items(i));
    return r;
  }

  String Shots;
};

template <class T>
T* FirstOf(TfrxComponent* Parent) {
  TList* all = Parent->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* o = ObjectAs<T>(static_cast<TObject*>(all->Items(i)))) return o;
  return nullptr;
}

TEST_F(DesignerWalkTest, FirstOpeningSaveWithCtrlSRunTheTemplateAndReopenItFromTheRecentFiles) {
  ASSERT_NE(DesignButton(), nullptr);
  const String saved = Dir.File("people-list.do3");
  const String title = u"People of the sample";

  struct TFirst {
    bool Maximized = false;
    std::string InspectorSite, ReportTreeSite, DataTreeSite, WatchSite;
    bool AlignTBShown = true, ExtraTBShown = true, StandardTBShown = false;
    bool TitleTyped = false;
    std::string CaptionAfterSave;
    bool ModifiedAfterSave = true;
    std::vector<std::string> Recent;
  } first;
  auto siteName = [](TControl* C) {
    TWinControl* site = C ? C->HostDockSite() : nullptr;
    return site ? U8(site->Name()) : std::string("(floating)");
  };

  TDesignerWalk walk;
  walk.Then("the designer as it first opens", [&] { return DesignerOnTop(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              first.Maximized = d->WindowState() == wsMaximized;
              first.InspectorSite = siteName(d->Inspector());
              first.ReportTreeSite = siteName(d->ReportTree());
              first.DataTreeSite = siteName(d->DataTree());
              first.WatchSite = siteName(d->WatchList());
              first.AlignTBShown = d->AlignTB->Visible();
              first.ExtraTBShown = d->ExtraToolsTB->Visible();
              first.StandardTBShown = d->StandardTB->Visible();
              if (!Shots.empty()) {
                // Without a window manager (a bare X server) nothing sizes a maximised
                // window: for the picture it gets the screen's work area, as one would give it.
                const TRect area = Screen->WorkAreaRect();
                if (d->Width() < area.Width() && d->Height() < area.Height())
                  d->SetBounds(area.Left, area.Top, area.Width(), area.Height());
              }
              // New Report: the title, data and footer bands, the page number.
              SimulateClick(d->NewB, 5, 5);
              ProcessPendingEvents();
            })
      .ThenOpen("a text object drawn on the title band opens its editor",
                [&] { return DesignerOnTop() && FirstOf<TfrxReportTitle>(Designer()->Page()) != nullptr; },
                [&] {
                  TfrxDesignerForm* d = Designer();
                  TfrxReportTitle* band = FirstOf<TfrxReportTitle>(d->Page());
                  TToolButton* memo = PaletteButton(d, TfrxMemoView::StaticClass());
                  ASSERT_NE(memo, nullptr);
                  SimulateClick(memo, 5, 5);
                  // Drawn across the band, wide enough for the title.
                  DragOnSurface(d, band->AbsLeft() + 40, band->AbsTop() + 4, band->AbsLeft() + 400,
                                band->AbsTop() + 28);
                })
      .Then("the title typed into the text editor", [&] { return OnTop<TfrxMemoEditorForm>(); },
            [&] {
              TfrxMemoEditorForm* f = OpenForm<TfrxMemoEditorForm>();
              ASSERT_NE(f->Memo, nullptr);
              TypeText(f->Memo, title);
              first.TitleTyped = true;
              Click(f->OkB);
            })
      .Then("the new report in the designer's first layout", [&] { return DesignerOnTop(); },
            [&] { Shot(Designer(), "designer.png"); })
      .Then("Ctrl+S asks where to save and saves", [&] { return DesignerOnTop(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              Dialogs.AnswerFile(saved);
              KeyInDesigner(d, 'S', {ssCtrl});
              ProcessPendingEvents();
              first.CaptionAfterSave = U8(d->Caption());
              first.ModifiedAfterSave = d->Modified();
              for (TMenuItem* m : RecentItems(d)) first.Recent.push_back(U8(m->Caption()));
              Leave(d);
            });
  EXPECT_TRUE(walk.Run([&] { DesignButton()->Click(); }));
  EXPECT_EQ(Designer(), nullptr);

  EXPECT_TRUE(first.Maximized);
  EXPECT_EQ(first.InspectorSite, "LeftDockSite2");
  EXPECT_EQ(first.ReportTreeSite, "LeftDockSite2");
  EXPECT_EQ(first.DataTreeSite, "RightDockSite");
  EXPECT_EQ(first.WatchSite, "CodeDockSite");
  EXPECT_FALSE(first.AlignTBShown);
  EXPECT_FALSE(first.ExtraTBShown);
  EXPECT_TRUE(first.StandardTBShown);
  EXPECT_TRUE(first.TitleTyped);
  ASSERT_TRUE(FileExists(saved));
  EXPECT_FALSE(first.ModifiedAfterSave);
  EXPECT_NE(first.CaptionAfterSave.find("people-list.do3"), std::string::npos) << first.CaptionAfterSave;
  EXPECT_EQ(first.Recent, std::vector<std::string>{U8(saved)});

#ifdef REPORT_RUN
  // The saved template runs over the application's database with the button's query.
  const std::string run = CommandOutput(std::string("'") + REPORT_RUN + "' '" + U8(saved) + "' --database '" +
                                Dir.Path("sqlite.db") + "' --sql \"" + kPeopleSql + "\" --text - 2>&1; echo rc=$?");
  EXPECT_NE(run.find("rc=0"), std::string::npos) << run;
  EXPECT_NE(run.find("#pages 1"), std::string::npos) << run;
  EXPECT_NE(run.find(U8(title)), std::string::npos) << run;
#endif

  // The next opening (Options, "Report designer") lists the file and opens it from there.
  Report()->Clear();
  struct TSecond {
    std::vector<std::string> Recent;
    bool SeparatorShown = false;
    bool RecentAboveSepMI4 = false;
    std::string Loaded;
    bool TitleThere = false;
  } second;
  TDesignerWalk again;
  again.Then("the recent files of the next opening", [&] { return DesignerOnTop(); },
             [&] {
               TfrxDesignerForm* d = Designer();
               std::vector<TMenuItem*> recent = RecentItems(d);
               for (TMenuItem* m : recent) second.Recent.push_back(U8(m->Caption()));
               second.SeparatorShown = d->SepMI11->Visible();
               if (!recent.empty())
                 second.RecentAboveSepMI4 = d->FileMenu->IndexOf(recent.back()) + 1 == d->FileMenu->IndexOf(d->SepMI4);
               if (!recent.empty()) recent.front()->Click();
               ProcessPendingEvents();
               second.Loaded = U8(Report()->FileName());
               TList* all = Report()->AllObjects();
               for (Integer i = 0; i < all->Count(); ++i)
                 if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i))))
                   if (TrimRight(m->Text()) == title) second.TitleThere = true;
               Leave(d);
             });
  EXPECT_TRUE(again.Run([&] { frmMainFenwic->mniReport->Click(); }));
  EXPECT_EQ(second.Recent, std::vector<std::string>{U8(saved)});
  EXPECT_TRUE(second.SeparatorShown);
  EXPECT_TRUE(second.RecentAboveSepMI4);
  EXPECT_EQ(second.Loaded, U8(saved));
  EXPECT_TRUE(second.TitleThere);
}

TEST_F(DesignerWalkTest, NewThroughTheStandardWizardToThePreviewOfTheList) {
  struct TSeen {
    bool WizardListed = false;
    bool DatasetOffered = false;
    Integer Fields = 0;
    bool ListBuilt = false;
    Integer Pages = 0;
    bool RowsFound = false;
    bool AsDesignedAfter = false;
  } seen;
  TDesignerWalk walk;
  walk.ThenOpen("File > New...", [&] { return DesignerOnTop(); }, [&] { Designer()->NewItemMI->Click(); })
      .ThenOpen("the gallery: Standard Report Wizard, OK", [&] { return OnTop<TfrxNewItemForm>(); },
                [&] {
                  TfrxNewItemForm* f = OpenForm<TfrxNewItemForm>();
                  Shot(f, "designer/walk-gallery.png");
                  TListItem* wizard = nullptr;
                  for (Integer i = 0; i < f->ItemsLV->Items()->Count(); ++i)
                    if (U8(f->ItemsLV->Items()->Item(i)->Caption()) == "Standard Report Wizard")
                      wizard = f->ItemsLV->Items()->Item(i);
                  seen.WizardListed = wizard != nullptr;
                  ASSERT_NE(wizard, nullptr);
                  // The item chosen as a click chooses it (simulated clicks do not reach the
                  // items of a list view), then OK.
                  f->ItemsLV->SetSelected(wizard);
                  Click(f->OkB);
                })
      .Then("the wizard: the sample's data, every field, Finish", [&] { return OnTop<TfrxStdWizardForm>(); },
            [&] {
              TfrxStdWizardForm* w = OpenForm<TfrxStdWizardForm>();
              const Integer report = w->DatasetsCB->Items()->IndexOf(u"Report");
              seen.DatasetOffered = report >= 0;
              ASSERT_GE(report, 0);
              dialogtest::ChooseByKeys(w->DatasetsCB, report);
              Click(w->AddAllFieldsB);
              seen.Fields = w->SelectedFieldsLB->Items()->Count();
              Shot(w, "designer/walk-wizard-fields.png");
              Click(w->FinishB);
            })
      .ThenOpen("the list report made: Preview",
                [&] { return DesignerOnTop() && Report()->FindObject(u"MasterData1") != nullptr; },
                [&] {
                  TfrxDesignerForm* d = Designer();
                  seen.ListBuilt = true;
                  Shot(d, "designer/walk-wizard-result.png");
                  const Integer undo = d->UndoBuffer()->UndoCount();
                  const Integer objects = Report()->AllObjects()->Count();
                  SimulateClick(d->PreviewB, 5, 5);
                  ProcessPendingEvents();
                  // The preview leaves the made report as it was.
                  seen.AsDesignedAfter = Report()->FindObject(u"MasterData1") != nullptr &&
                                         d->UndoBuffer()->UndoCount() == undo &&
                                         Report()->AllObjects()->Count() == objects;
                })
      .Then("the preview shows the list and closes", [&] { return PreviewBuilt(); },
            [&] {
              auto* f = ObjectAs<TfrxPreviewForm>(Report()->PreviewForm());
              seen.Pages = f->PreviewControl()->PageCount();
              seen.RowsFound = f->PreviewControl()->FindText(u"Bo Chen", true, false);
              Shot(f, "designer/walk-wizard-preview.png");
              f->Close();
            })
      .Then("back in the designer", [&] { return DesignerOnTop() && !Report()->PreviewForm(); },
            [&] { Leave(Designer()); });
  EXPECT_TRUE(walk.Run([&] { DesignButton()->Click(); }));
  EXPECT_TRUE(seen.WizardListed);
  EXPECT_TRUE(seen.DatasetOffered);
  EXPECT_EQ(seen.Fields, 4);
  EXPECT_TRUE(seen.ListBuilt);
  EXPECT_EQ(seen.Pages, 1);
  EXPECT_TRUE(seen.RowsFound);
  EXPECT_TRUE(seen.AsDesignedAfter);
  EXPECT_EQ(Designer(), nullptr);
}

// The persons-by-city list of a user: the wizard says that the button's query is not ordered
// by the city before it makes the groups, and each preview reads the database anew (a phone
// changed meanwhile shows).
TEST_F(DesignerWalkTest, TheWizardNamesAnUnorderedGroupAndEachPreviewReadsTheDatabaseAgain) {
  struct TSeen {
    std::string Question;
    bool StayedOpen = false;
    bool ListBuilt = false;
    double FooterHeight = 0;
    bool OldPhone = true, NewPhone = false, NewPhoneFirst = true;
  } seen;
  auto previewHas = [&](const char16_t* Text) {
    auto* f = ObjectAs<TfrxPreviewForm>(Report()->PreviewForm());
    return f->PreviewControl()->FindText(Text, true, false);
  };
  TDesignerWalk walk;
  walk.ThenOpen("File > New...", [&] { return DesignerOnTop(); }, [&] { Designer()->NewItemMI->Click(); })
      .ThenOpen("the gallery: Standard Report Wizard, OK", [&] { return OnTop<TfrxNewItemForm>(); },
                [&] {
                  TfrxNewItemForm* f = OpenForm<TfrxNewItemForm>();
                  for (Integer i = 0; i < f->ItemsLV->Items()->Count(); ++i)
                    if (U8(f->ItemsLV->Items()->Item(i)->Caption()) == "Standard Report Wizard")
                      f->ItemsLV->SetSelected(f->ItemsLV->Items()->Item(i));
                  Click(f->OkB);
                })
      .Then("the wizard: every field, grouped by city, Finish answered No, then Yes",
            [&] { return OnTop<TfrxStdWizardForm>(); },
            [&] {
              TfrxStdWizardForm* w = OpenForm<TfrxStdWizardForm>();
              dialogtest::ChooseByKeys(w->DatasetsCB, w->DatasetsCB->Items()->IndexOf(u"Report"));
              Click(w->AddAllFieldsB);
              Click(w->NextB);
              Click(w->NextB);
              ASSERT_EQ(w->Pages->ActivePage(), w->GroupsTab);
              w->AvailableFieldsLB->SetItemIndex(w->AvailableFieldsLB->Items()->IndexOf(u"city"));
              Click(w->AddGroupB);
              Dialogs.ClearShown();
              Dialogs.Answer(mrNo);
              Click(w->FinishB);
              if (!Dialogs.Shown().empty()) seen.Question = U8(Dialogs.LastShown().Text);
              seen.StayedOpen = w->Visible() && w->ModalResult() == mrNone;
              Dialogs.Answer(mrYes);
              Click(w->FinishB);
            })
      .ThenOpen("the grouped list: Preview",
                [&] { return DesignerOnTop() && Report()->FindObject(u"GroupFooter1") != nullptr; },
                [&] {
                  seen.ListBuilt = true;
                  seen.FooterHeight = double(Report()->FindObject(u"GroupFooter1")->Height());
                  SimulateClick(Designer()->PreviewB, 5, 5);
                })
      .Then("the first preview, then a phone changed in the database", [&] { return PreviewBuilt(); },
            [&] {
              seen.OldPhone = previewHas(u"Ann Lee");
              seen.NewPhoneFirst = previewHas(u"555-0199");
              frmMainFenwic->SQLConnection->ExecuteDirect(u"UPDATE person SET phone = '555-0199' WHERE name = 'Ann Lee'");
              Report()->PreviewForm()->Close();
            })
      .ThenOpen("Preview again", [&] { return DesignerOnTop() && !Report()->PreviewForm(); },
                [&] { SimulateClick(Designer()->PreviewB, 5, 5); })
      .Then("the second preview shows the new phone", [&] { return PreviewBuilt(); },
            [&] {
              seen.NewPhone = previewHas(u"555-0199");
              Report()->PreviewForm()->Close();
            })
      .Then("back in the designer", [&] { return DesignerOnTop() && !Report()->PreviewForm(); },
            [&] { Leave(Designer()); });
  EXPECT_TRUE(walk.Run([&] { DesignButton()->Click(); }));
  EXPECT_NE(seen.Question.find("\"city\""), std::string::npos) << seen.Question;
  EXPECT_NE(seen.Question.find("\"Report\""), std::string::npos) << seen.Question;
  EXPECT_TRUE(seen.StayedOpen);
  EXPECT_TRUE(seen.ListBuilt);
  EXPECT_NEAR(seen.FooterHeight, 5 * double(fr01cm), 1e-6);
  EXPECT_TRUE(seen.OldPhone);
  EXPECT_FALSE(seen.NewPhoneFirst);
  EXPECT_TRUE(seen.NewPhone);
  EXPECT_EQ(Designer(), nullptr);
}

TEST_F(DesignerWalkTest, OptionsAndAboutOpenFromTheMenusAndClose) {
  struct TSeen {
    bool OptionsShown = false, OptionsClosedByEsc = false;
    bool AboutShown = false, AboutClosedByEsc = false;
  } seen;
  TDesignerWalk walk;
  walk.ThenOpen("View > Options...", [&] { return DesignerOnTop(); }, [&] { Designer()->OptionsMI->Click(); })
      .Then("the options dialog, Esc", [&] { return OnTop<TfrxOptionsEditor>(); },
            [&] {
              TfrxOptionsEditor* f = OpenForm<TfrxOptionsEditor>();
              seen.OptionsShown = true;
              Shot(f, "designer/walk-options.png");
              Escape(f);
              // The key answers the dialog; its modal loop closes it when the step returns.
              seen.OptionsClosedByEsc = f->ModalResult() == mrCancel;
              // What Esc left open closes with Cancel.
              if (!seen.OptionsClosedByEsc) Click(f->CancelB);
            })
      .ThenOpen("Help > About", [&] { return DesignerOnTop() && !OpenForm<TfrxOptionsEditor>(); },
                [&] { Designer()->AboutMI->Click(); })
      .Then("the about box, Esc", [&] { return OnTop<TfrxAboutForm>(); },
            [&] {
              TfrxAboutForm* f = OpenForm<TfrxAboutForm>();
              seen.AboutShown = true;
              Shot(f, "designer/walk-about.png");
              Escape(f);
              seen.AboutClosedByEsc = f->ModalResult() == mrCancel;
              if (!seen.AboutClosedByEsc) Click(f->Button1);
            })
      .Then("back in the designer", [&] { return DesignerOnTop() && !OpenForm<TfrxAboutForm>(); },
            [&] { Leave(Designer()); });
  EXPECT_TRUE(walk.Run([&] { DesignButton()->Click(); }));
  EXPECT_TRUE(seen.OptionsShown);
  EXPECT_TRUE(seen.AboutShown);
  EXPECT_EQ(Designer(), nullptr);
  EXPECT_TRUE(seen.OptionsClosedByEsc);
  EXPECT_TRUE(seen.AboutClosedByEsc);
}

// 1  var
// 2    i, s: Integer;
// 3  begin
// 4    s := 0;
// 5    for i := 1 to 3 do
// 6      s := s + i;
// 7    Memo1.Text := IntToStr(s);
// 8  end.
TEST_F(DesignerWalkTest, AScriptPausedAtABreakpointShowsTheWatchUnderTheCode) {
  struct TSeen {
    Integer PausedLine = -1;
    std::string Watch;
    std::string WatchSite;
    bool WatchShown = false;
    bool Stopped = false;
  } seen;
  TDesignerWalk walk;
  walk.Then("a new report, the code page, the script and a breakpoint", [&] { return DesignerOnTop(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              SimulateClick(d->NewB, 5, 5);
              ProcessPendingEvents();
              d->Tabs()->SetTabIndex(0);
              ProcessPendingEvents();
              ASSERT_EQ(d->Page(), nullptr) << "the first tab is the code page";
              d->CodeWindow()->Lines()->SetText(
                  u"var\r\n  i, s: Integer;\r\nbegin\r\n  s := 0;\r\n  for i := 1 to 3 do\r\n    s := s + i;\r\n"
                  u"  Memo1.Text := IntToStr(s);\r\nend.");
              // F5 on line 7 toggles its breakpoint.
              d->CodeWindow()->SetPos(3, 7);
              SimulateClick(d->BreakPointB, 5, 5);
            })
      .ThenOpen("the watch list's Add", [&] { return DesignerOnTop(); },
                [&] { SimulateClick(Designer()->WatchList()->AddB, 5, 5); })
      .Then("the watch typed", [&] { return OnTop<TfrxEvaluateForm>(); },
            [&] {
              TfrxEvaluateForm* f = OpenForm<TfrxEvaluateForm>();
              TypeText(f->ExpressionE, u"s");
              Click(f->OkB);
            })
      .ThenOpen("Run", [&] { return DesignerOnTop() && Designer()->WatchList()->Watches()->Count() == 1; },
                [&] {
                  TfrxDesignerForm* d = Designer();
                  SimulateClick(d->RunScriptB, 5, 5);
                  seen.Stopped = !d->ScriptRunning();
                })
      .Then("paused at the breakpoint: the picture, Stop", [&] { return Designer() && Designer()->ScriptStopped(); },
            [&] {
              TfrxDesignerForm* d = Designer();
              seen.PausedLine = d->CodeWindow()->ActiveLine();
              TfrxWatchForm* w = d->WatchList();
              seen.WatchShown = w->Visible();
              seen.WatchSite = w->HostDockSite() ? U8(w->HostDockSite()->Name()) : "(floating)";
              if (w->WatchLB->Items()->Count() > 0) seen.Watch = U8(w->WatchLB->Items()->Strings(0));
              Shot(d, "designer-debugger.png");
              SimulateClick(d->StopScriptB, 5, 5);
            })
      .Then("the run ended", [&] { return DesignerOnTop() && !Designer()->ScriptRunning() && !Report()->PreviewForm(); },
            [&] { Leave(Designer()); });
  EXPECT_TRUE(walk.Run([&] { DesignButton()->Click(); }));
  EXPECT_EQ(seen.PausedLine, 7);
  EXPECT_EQ(seen.Watch, "s: 6");
  EXPECT_TRUE(seen.WatchShown);
  EXPECT_EQ(seen.WatchSite, "CodeDockSite");
  EXPECT_TRUE(seen.Stopped);
  EXPECT_EQ(Designer(), nullptr);
}

}  // namespace
