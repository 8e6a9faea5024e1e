// The standard and dot-matrix report wizards and the two empty-report wizards.
#include "report/designer/frxStdWizard.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Registers and runs four report wizards: two empty the report and give it bare pages, two show a
// dialog of steps that builds a whole report from a dataset. The choices live in the dialog's
// controls: fields picked on one page feed the groups page, and whatever is not grouped becomes a
// column. Finish first checks the row order against the groups, then locks the designer, empties
// the report, builds the bands and reloads the designer. The column arithmetic and the row order
// check are free functions that need no dialog.
FENWIC_IMPLEMENT_CREATABLE(TfrxStdWizard, TfrxCustomWizard)
FENWIC_IMPLEMENT_CREATABLE(TfrxDotMatrixWizard, TfrxCustomWizard)
FENWIC_IMPLEMENT_CREATABLE(TfrxStdEmptyWizard, TfrxCustomWizard)
FENWIC_IMPLEMENT_CREATABLE(TfrxDMPEmptyWizard, TfrxCustomWizard)
FENWIC_IMPLEMENT_CREATABLE(TfrxStdWizardForm, TForm)

namespace {

// Captions are looked up by number in the resource table, so the numbers used in FormCreate have
// to agree with that table.
String WizardTxt(Integer Id) { return GetResourceTable()->GetTextById(Id); }

// Sizes in report units, with fr01cm taken as one millimetre. Header rows are k6mm high and data
// rows k5mm; BuildReport steps its rows by these same values, so a change here moves texts and
// band heights together.
constexpr Extended k5mm = fr01cm * 5;
constexpr Extended k6mm = fr01cm * 6;
constexpr Extended k7mm = fr01cm * 7;
constexpr Extended k2cm = fr01cm * 20;

// Runs Work and then Last, also when Work raises (the exception goes on afterwards).
template <class W, class L>
void Guarded(W&& Work, L&& Last) {
  // Last is called outside the try block on the normal path, so a Last that raises there is not
  // run a second time by the handler.
  try {
    Work();
  } catch (...) {
    Last();
    throw;
  }
  Last();
}

// The report emptied and given a data page "Data" and a report page "Page1" (a dot-matrix
// page for dot-matrix reports) with its defaults.
TfrxReportPage* MakeEmptyPages(TfrxReport* Report, bool DotMatrix) {
  // The order matters: the report is emptied before anything is added, and the data page is made
  // before the report page, because BuildReport looks for the report page at index 1.
  Report->Clear();
  Report->SetFileName(String());
  Report->SetDotMatrixReport(DotMatrix);
  auto* data = new TfrxDataPage(Report);
  data->SetName(u"Data");
  TfrxReportPage* page = DotMatrix ? new TfrxDMPPage(Report) : new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetDefaults();
  return page;
}

// Returns false and touches nothing without a designer or a report. Otherwise the designer is
// locked while the pages are replaced, and it reloads the report even when making them raised, so
// that it does not go on showing objects that Clear removed.
bool ExecuteEmpty(TfrxCustomDesigner* Designer, TfrxReport* Report, bool DotMatrix) {
  if (!Designer || !Report) return false;
  Designer->Lock();
  Guarded([&] { MakeEmptyPages(Report, DotMatrix); }, [&] { Designer->ReloadReport(); });
  return true;
}

// The designer and the dot-matrix flag are set before ShowModal because FormShow reads both: it
// fills the dataset list from the report and drops the style page for dot-matrix reports. The
// result is true only when the dialog ended with Finish.
bool ExecuteWizardForm(TfrxCustomWizard* Wizard, bool DotMatrix) {
  if (!Wizard->Designer() || !Wizard->Report()) return false;
  std::unique_ptr<TfrxStdWizardForm> form(new TfrxStdWizardForm(Wizard->Owner()));
  form->SetDesigner(Wizard->Designer());
  form->SetDotMatrix(DotMatrix);
  return form->ShowModal() == mrOk;
}

void LoadReportFromResource(TfrxReport* Report, const char* Name) {
  std::string_view data = FindReportResource(Name);
  TMemoryStream ms;
  ms.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  // Writing leaves the stream at its end; without going back to the start the load would find
  // nothing to read.
  ms.SetPosition(0);
  Report->LoadFromStream(&ms);
}

// The style sheet a user may put beside the program.
String WizardStyleFile() { return IncludeTrailingPathDelimiter(GetExePath()) + u"wizstyle.xml"; }

// The damaged style files reported already: each is named once, until it changes.
std::set<std::string>& ReportedStyleFiles() {
  // The set lives as long as the program, so opening the wizard again does not report the same
  // damaged file again.
  static std::set<std::string> files;
  return files;
}

// Name, size and write time together identify one state of the file: saving it again gives a new
// key, and LoadStyleSheet may then report it once more. The error_code overloads do not raise on a
// file system error but return fixed values, so a key is made in that case too.
std::string StyleFileKey(const String& FileName) {
  const std::string name = StringToUtf8(FileName);
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  const auto time = std::filesystem::last_write_time(name, ec).time_since_epoch().count();
  return name + "|" + std::to_string(size) + "|" + std::to_string(time);
}

// In a multi-select list the item index and the selected flags are separate things, and
// MoveSelected reads both, so both are set here. An Index of -1 leaves nothing selected.
void SelectOnly(TListBox* LB, Integer Index) {
  LB->ClearSelection();
  LB->SetItemIndex(Index);
  if (Index >= 0 && LB->MultiSelect()) LB->SetSelected(Index, true);
}

// An up or down arrow for the move buttons, on the transparent colour of the bottom-left pixel.
void DrawArrow(TBitBtn* B, bool Up) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(16, 16);
  TCanvas* c = bmp->Canvas();
  // The background fills the bitmap right into its corners and neither arrow reaches the
  // bottom-left pixel, so that pixel keeps the colour that is to be transparent.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect{0, 0, 16, 16});
  c->Brush()->SetColor(clBlack);
  c->Pen()->SetColor(clBlack);
  if (Up)
    c->Polygon(std::vector<TPoint>{TPoint{8, 4}, TPoint{3, 10}, TPoint{13, 10}});
  else
    c->Polygon(std::vector<TPoint>{TPoint{3, 5}, TPoint{13, 5}, TPoint{8, 11}});
  B->SetGlyph(bmp.get());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Wizards

String TfrxStdWizard::GetDescription() const { return GetResourceTable()->Get(u"wzStd"); }
bool TfrxStdWizard::Execute() { return ExecuteWizardForm(this, false); }

String TfrxDotMatrixWizard::GetDescription() const { return GetResourceTable()->Get(u"wzDMP"); }
bool TfrxDotMatrixWizard::Execute() { return ExecuteWizardForm(this, true); }

String TfrxStdEmptyWizard::GetDescription() const { return GetResourceTable()->Get(u"wzStdEmpty"); }
bool TfrxStdEmptyWizard::Execute() { return ExecuteEmpty(FDesigner, FReport, false); }

String TfrxDMPEmptyWizard::GetDescription() const { return GetResourceTable()->Get(u"wzDMPEmpty"); }
bool TfrxDMPEmptyWizard::Execute() { return ExecuteEmpty(FDesigner, FReport, true); }

// ---------------------------------------------------------------------------------------
// Column widths

std::vector<Extended> frxWizardColumnWidths(const std::vector<Extended>& HW, const std::vector<Extended>& DW,
                                            Extended PageWidth, bool Fit) {
  // Worked example: captions 50 and 50, data 100 and 30, page 120. The wider of each pair gives
  // 100 and 50, so SW is 150, SH is 100 and E, the width data needs beyond captions, is 50. The 30
  // too many are taken from the first column alone, giving 70 and 50, exactly the page.
  const size_t n = std::min(HW.size(), DW.size());
  std::vector<Extended> W(n);
  Extended SW = 0, SH = 0, E = 0;
  for (size_t i = 0; i < n; ++i) {
    if (DW[i] >= HW[i]) {
      W[i] = DW[i];
      E += DW[i] - HW[i];
    } else {
      W[i] = HW[i];
    }
    SW += W[i];
    SH += HW[i];
  }
  if (Fit && SW > PageWidth) {
    // When the captions alone are too wide, data widths no longer count and the captions are
    // scaled down: captions 100 and 100 on a page of 150 give 75 and 75. In the other branch SW
    // equals SH + E, so the part taken away is at most E and no column gets narrower than its
    // caption.
    if (SH > PageWidth) {
      for (size_t i = 0; i < n; ++i) W[i] = HW[i] * PageWidth / SH;
    } else if (E > 0) {
      // SH <= PageWidth < SW means some data is wider than its caption, so E > 0 here.
      for (size_t i = 0; i < n; ++i)
        if (DW[i] > HW[i]) W[i] -= (DW[i] - HW[i]) / E * (SW - PageWidth);
    }
  }
  return W;
}

// ---------------------------------------------------------------------------------------
// The order of the rows

Integer frxWizardUnorderedGroup(TfrxDataSet* DataSet, const std::vector<String>& Groups) {
  // Returns the index of the outermost group whose values come back after their run has ended, or
  // -1 when there is none. Rows A, B, A with one group: B ends the run of A, then the second A is
  // found among the ended runs and the result is 0.
  if (!DataSet || Groups.empty()) return -1;
  const size_t n = Groups.size();
  // Per level: the key of the run being read (the values of this group and those before
  // it) and the keys of the runs already ended.
  std::vector<String> current(n);
  // Each level remembers every run that ended, so memory grows with the number of different keys
  // and not with the number of rows.
  std::vector<std::unordered_set<String>> ended(n);
  Integer found = -1;
  bool first = true;
  try {
    // Initialize stands outside Guarded: Finalize is only called for a dataset whose Initialize
    // came through, and then also when reading a row raises.
    DataSet->Initialize();
    Guarded(
        [&] {
          // Only a dataset that counts its rows is read: one whose end only its host knows
          // may never end without the report's run around it.
          const Integer count = DataSet->RecordCount();
          // The loop ends at the row count, at the end of the data or at the first break,
          // whichever comes first. A count of zero or less reads no row and so reports no break.
          DataSet->First();
          for (Integer row = 0; row < count && found < 0 && !DataSet->Eof(); ++row) {
            String key;
            // The key grows from level to level, so an inner value is compared only within its
            // outer ones: the same city under two countries makes two different keys and is no
            // break.
            for (size_t i = 0; i < n && found < 0; ++i) {
              // A separator no value holds keeps "a"+"bc" apart from "ab"+"c".
              key += VarToStr(DataSet->GetValue(Groups[i]));
              key += u'\x1F';
              // The first row has no run before it; without this test the empty starting keys
              // would be put down as ended runs.
              if (!first && key != current[i]) {
                ended[i].insert(current[i]);
                if (ended[i].count(key) > 0) found = Integer(i);
              }
              current[i] = key;
            }
            first = false;
            DataSet->Next();
          }
        },
        [&] { DataSet->Finalize(); });
  } catch (const Exception&) {
    // Rows that cannot be read say nothing about their order.
    return -1;
  }
  return found;
}

// ---------------------------------------------------------------------------------------
// The dialog

TfrxStdWizardForm::TfrxStdWizardForm(TComponent* AOwner)
    : TForm(AOwner),
      FLayoutReport(std::make_unique<TfrxReport>(nullptr)),
      FStyleReport(std::make_unique<TfrxReport>(nullptr)),
      FStyleSheet(std::make_unique<TfrxStyleSheet>()) {
  // The style sample is loaded once and only its styles change later, in StyleLBClick. The layout
  // sample is loaded by TabularRBClick, since it depends on the chosen layout.
  LoadReportFromResource(FStyleReport.get(), "frxWizardStyleSample");
  LoadStyleSheet();
  // Takes the designer from the owner when there is one, so the form has its report even if
  // SetDesigner is not called afterwards.
  if (TfrxCustomDesigner* d = frxDesignerOf(AOwner)) SetDesigner(d);

  frxSetUpDesignerDialog(this, 528, 378, 5600);
  // The form owns the controls, while the parent passed to the helpers decides on which tab or in
  // which box they appear.
  TComponent* const O = this;
  auto label = [&](TWinControl* Parent, Integer Left, Integer Top, Integer Width) {
    return frxMakeControl<TLabel>(Parent, O, Left, Top, Width, 16);
  };
  auto button = [&](TWinControl* Parent, Integer Left, Integer Top, Integer Width) {
    return frxMakeControl<TButton>(Parent, O, Left, Top, Width, 25);
  };
  // The arrows that move a field up and down are buttons the keyboard reaches too.
  auto arrow = [&](TWinControl* Parent, Integer Left, Integer Top, bool Up) {
    auto* b = frxMakeControl<TBitBtn>(Parent, O, Left, Top, 24, 24);
    DrawArrow(b, Up);
    return b;
  };
  auto tab = [&]() {
    auto* t = new TTabSheet(O);
    t->SetPageControl(Pages);
    return t;
  };

  Pages = frxMakeControl<TPageControl>(this, O, 4, 4, 520, 334);
  // The tabs are created in the order of the steps, and Next and Back walk through them in that
  // order. PagesChange relies on DataTab being first and on StyleTab, or LayoutTab without it,
  // being last.
  DataTab = tab();
  FieldsTab = tab();
  GroupsTab = tab();
  LayoutTab = tab();
  StyleTab = tab();

  // Data
  Step1L = label(DataTab, 12, 12, 480);
  DatasetsCB = frxMakeControl<TComboBox>(DataTab, O, 12, 44, 300, 21);
  DatasetsCB->SetStyle(csDropDownList);
  DatasetsCB->SetDropDownCount(16);
  NewTableB = button(DataTab, 12, 80, 120);
  NewQueryB = button(DataTab, 140, 80, 120);

  // Fields
  Step2L = label(FieldsTab, 12, 12, 480);
  AvailableFieldsL1 = label(FieldsTab, 12, 36, 180);
  FieldsLB = frxMakeControl<TListBox>(FieldsTab, O, 12, 54, 170, 240);
  FieldsLB->SetMultiSelect(true);
  AddFieldB = button(FieldsTab, 190, 80, 110);
  AddAllFieldsB = button(FieldsTab, 190, 112, 110);
  RemoveFieldB = button(FieldsTab, 190, 160, 110);
  RemoveAllFieldsB = button(FieldsTab, 190, 192, 110);
  SelectedFieldsL = label(FieldsTab, 308, 36, 170);
  SelectedFieldsLB = frxMakeControl<TListBox>(FieldsTab, O, 308, 54, 170, 240);
  SelectedFieldsLB->SetMultiSelect(true);
  FieldUpB = arrow(FieldsTab, 484, 130, true);
  FieldDownB = arrow(FieldsTab, 484, 160, false);

  // Groups
  Step3L = label(GroupsTab, 12, 12, 480);
  AvailableFieldsL = label(GroupsTab, 12, 36, 180);
  // Unlike the two lists of the fields page, the group lists take one item at a time, which is why
  // their handlers work with the item index alone.
  AvailableFieldsLB = frxMakeControl<TListBox>(GroupsTab, O, 12, 54, 170, 240);
  AddGroupB = button(GroupsTab, 190, 112, 110);
  RemoveGroupB = button(GroupsTab, 190, 144, 110);
  GroupsL = label(GroupsTab, 308, 36, 170);
  GroupsLB = frxMakeControl<TListBox>(GroupsTab, O, 308, 54, 170, 240);
  GroupUpB = arrow(GroupsTab, 484, 130, true);
  GroupDownB = arrow(GroupsTab, 484, 160, false);

  // Layout
  Step4L = label(LayoutTab, 12, 12, 480);
  OrientationL = frxMakeControl<TGroupBox>(LayoutTab, O, 12, 36, 170, 96);
  PortraitRB = frxMakeControl<TRadioButton>(OrientationL, O, 10, 26, 96, 17);
  PortraitRB->SetChecked(true);
  LandscapeRB = frxMakeControl<TRadioButton>(OrientationL, O, 10, 56, 96, 17);
  // Both pictures have the same place in the box; PortraitRBClick shows one and hides the other,
  // and the start state below fits the checked Portrait button.
  PortraitImg = frxMakeControl<TImage>(OrientationL, O, 112, 22, 48, 64);
  LandscapeImg = frxMakeControl<TImage>(OrientationL, O, 112, 22, 48, 64);
  for (TImage* img : {PortraitImg, LandscapeImg}) {
    img->SetCenter(true);
    img->SetTransparent(true);
  }
  frxLoadResourcePicture("frxPortrait", PortraitImg->Picture()->Bitmap());
  frxLoadResourcePicture("frxLandscape", LandscapeImg->Picture()->Bitmap());
  LandscapeImg->SetVisible(false);
  LayoutL = frxMakeControl<TGroupBox>(LayoutTab, O, 12, 140, 170, 72);
  TabularRB = frxMakeControl<TRadioButton>(LayoutL, O, 10, 22, 150, 17);
  TabularRB->SetChecked(true);
  ColumnarRB = frxMakeControl<TRadioButton>(LayoutL, O, 10, 46, 150, 17);
  FitWidthCB = frxMakeControl<TCheckBox>(LayoutTab, O, 12, 222, 176, 17);
  FitWidthCB->SetChecked(true);
  ScrollBox2 = frxMakeControl<TScrollBox>(LayoutTab, O, 190, 36, 314, 262);
  // The paint boxes are wider than the scroll boxes around them (360 in 314 here, 460 in 334 for
  // the styles), so a sample can be scrolled sideways instead of being cut off.
  LayoutPB = frxMakeControl<TPaintBox>(ScrollBox2, O, 0, 0, 360, 200);

  // Style
  Step5L = label(StyleTab, 12, 12, 480);
  StyleLB = frxMakeControl<TListBox>(StyleTab, O, 12, 36, 150, 262);
  ScrollBox1 = frxMakeControl<TScrollBox>(StyleTab, O, 170, 36, 334, 262);
  StylePB = frxMakeControl<TPaintBox>(ScrollBox1, O, 0, 0, 460, 200);

  BackB = button(this, 192, 346, 80);
  BackB->SetEnabled(false);
  NextB = button(this, 276, 346, 80);
  FinishB = button(this, 360, 346, 80);
  // The modal result closes the dialog once the click handler is through. FinishBClick makes use
  // of this and puts mrNone in its place when the user wants to go back.
  FinishB->SetModalResult(mrOk);
  CancelB = button(this, 444, 346, 80);
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  // No data wizard of this program makes tables or queries: the buttons that would run one
  // are not shown.
  NewTableB->SetVisible(false);
  NewQueryB->SetVisible(false);

  // The handlers are connected after the controls exist and have their first states, so setting a
  // radio button above cannot run a handler that needs a control not yet made.
  DatasetsCB->OnSelect = [this](TObject* S) { DatasetsCBClick(S); };
  NewTableB->OnClick = [this](TObject* S) { NewTableBClick(S); };
  NewQueryB->OnClick = [this](TObject* S) { NewQueryBClick(S); };
  AddFieldB->OnClick = [this](TObject* S) { AddFieldBClick(S); };
  AddAllFieldsB->OnClick = [this](TObject* S) { AddAllFieldsBClick(S); };
  RemoveFieldB->OnClick = [this](TObject* S) { RemoveFieldBClick(S); };
  RemoveAllFieldsB->OnClick = [this](TObject* S) { RemoveAllFieldsBClick(S); };
  FieldUpB->OnClick = [this](TObject* S) { FieldUpBClick(S); };
  FieldDownB->OnClick = [this](TObject* S) { FieldDownBClick(S); };
  AddGroupB->OnClick = [this](TObject* S) { AddGroupBClick(S); };
  RemoveGroupB->OnClick = [this](TObject* S) { RemoveGroupBClick(S); };
  GroupUpB->OnClick = [this](TObject* S) { GroupUpBClick(S); };
  GroupDownB->OnClick = [this](TObject* S) { GroupDownBClick(S); };
  NextB->OnClick = [this](TObject* S) { NextBClick(S); };
  BackB->OnClick = [this](TObject* S) { BackBClick(S); };
  FinishB->OnClick = [this](TObject* S) { FinishBClick(S); };
  Pages->OnChange = [this](TObject* S) { PagesChange(S); };
  GroupsTab->OnShow = [this](TObject* S) { GroupsTabShow(S); };
  StylePB->OnPaint = [this](TObject* S) { StylePBPaint(S); };
  LayoutPB->OnPaint = [this](TObject* S) { LayoutPBPaint(S); };
  // Both buttons of a pair share one handler, which reads the checked states and does not care
  // which button was pressed.
  PortraitRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  LandscapeRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  TabularRB->OnClick = [this](TObject* S) { TabularRBClick(S); };
  ColumnarRB->OnClick = [this](TObject* S) { TabularRBClick(S); };
  StyleLB->OnClick = [this](TObject* S) { StyleLBClick(S); };
  frxChainKeyDown(this, [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
  OnShow = [this](TObject* S) { FormShow(S); };

  frxNameControls({{Pages, u"Pages"},
                   {DataTab, u"DataTab"},
                   {Step1L, u"Step1L"},
                   {DatasetsCB, u"DatasetsCB"},
                   {NewTableB, u"NewTableB"},
                   {NewQueryB, u"NewQueryB"},
                   {FieldsTab, u"FieldsTab"},
                   {Step2L, u"Step2L"},
                   {AvailableFieldsL1, u"AvailableFieldsL1"},
                   {SelectedFieldsL, u"SelectedFieldsL"},
                   {FieldsLB, u"FieldsLB"},
                   {SelectedFieldsLB, u"SelectedFieldsLB"},
                   {AddFieldB, u"AddFieldB"},
                   {AddAllFieldsB, u"AddAllFieldsB"},
                   {RemoveFieldB, u"RemoveFieldB"},
                   {RemoveAllFieldsB, u"RemoveAllFieldsB"},
                   {FieldUpB, u"FieldUpB"},
                   {FieldDownB, u"FieldDownB"},
                   {GroupsTab, u"GroupsTab"},
                   {Step3L, u"Step3L"},
                   {AvailableFieldsL, u"AvailableFieldsL"},
                   {GroupsL, u"GroupsL"},
                   {AvailableFieldsLB, u"AvailableFieldsLB"},
                   {GroupsLB, u"GroupsLB"},
                   {AddGroupB, u"AddGroupB"},
                   {RemoveGroupB, u"RemoveGroupB"},
                   {GroupUpB, u"GroupUpB"},
                   {GroupDownB, u"GroupDownB"},
                   {LayoutTab, u"LayoutTab"},
                   {Step4L, u"Step4L"},
                   {OrientationL, u"OrientationL"},
                   {PortraitRB, u"PortraitRB"},
                   {LandscapeRB, u"LandscapeRB"},
                   {PortraitImg, u"PortraitImg"},
                   {LandscapeImg, u"LandscapeImg"},
                   {LayoutL, u"LayoutL"},
                   {TabularRB, u"TabularRB"},
                   {ColumnarRB, u"ColumnarRB"},
                   {FitWidthCB, u"FitWidthCB"},
                   {ScrollBox2, u"ScrollBox2"},
                   {LayoutPB, u"LayoutPB"},
                   {StyleTab, u"StyleTab"},
                   {Step5L, u"Step5L"},
                   {StyleLB, u"StyleLB"},
                   {ScrollBox1, u"ScrollBox1"},
                   {StylePB, u"StylePB"},
                   {BackB, u"BackB"},
                   {NextB, u"NextB"},
                   {FinishB, u"FinishB"},
                   {CancelB, u"CancelB"}});
  // Called directly and last, because it writes captions to the controls made above.
  FormCreate(this);
}

TfrxStdWizardForm::~TfrxStdWizardForm() = default;

// The report is read from the designer at this moment and kept. Without a designer it is null, and
// the methods that need it test for that.
void TfrxStdWizardForm::SetDesigner(TfrxCustomDesigner* Designer) {
  FDesigner = Designer;
  FReport = Designer ? Designer->Report() : nullptr;
}

// Fills the sheet from the user's file if that gives at least one style set, otherwise from the
// built-in resource. A file that fails to load does not keep the wizard from opening.
void TfrxStdWizardForm::LoadStyleSheet() {
  const String file = WizardStyleFile();
  if (FileExists(file)) {
    try {
      FStyleSheet->LoadFromFile(file);
    } catch (const Exception& E) {
      // Whatever was read before the error is dropped, so the count below is zero and the built-in
      // sheet is loaded rather than half of the user's.
      FStyleSheet->Clear();
      // A damaged sheet is named once; the built-in sheet takes its place.
      if (ReportedStyleFiles().insert(StyleFileKey(file)).second) ShowErrorBox(file + u"\r\n" + E.Message());
    }
    // A sheet without any style set would leave nothing to choose: the built-in one is used.
    if (FStyleSheet->Count() > 0) return;
  }
  std::string_view data = FindReportResource("frxWizardStyles");
  TMemoryStream ms;
  ms.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  ms.SetPosition(0);
  FStyleSheet->LoadFromStream(&ms);
}

// Each control is paired with the number of its text in the resource table. The two labels above
// the available fields, on the fields and the groups page, share text 5618.
void TfrxStdWizardForm::FormCreate(TObject*) {
  SetCaption(WizardTxt(5600));
  const std::pair<TTabSheet*, Integer> tabs[] = {
      {DataTab, 5601}, {FieldsTab, 5602}, {GroupsTab, 5603}, {LayoutTab, 5604}, {StyleTab, 5605}};
  for (const auto& [t, id] : tabs) t->SetCaption(WizardTxt(id));
  const std::pair<TLabel*, Integer> labels[] = {{Step1L, 5606},           {Step2L, 5607},
                                                {Step3L, 5608},           {Step4L, 5609},
                                                {Step5L, 5610},           {SelectedFieldsL, 5617},
                                                {AvailableFieldsL, 5618}, {AvailableFieldsL1, 5618},
                                                {GroupsL, 5619}};
  for (const auto& [l, id] : labels) l->SetCaption(WizardTxt(id));
  const std::pair<TButton*, Integer> buttons[] = {
      {AddFieldB, 5611}, {AddAllFieldsB, 5612}, {RemoveFieldB, 5613}, {RemoveAllFieldsB, 5614},
      {AddGroupB, 5615}, {RemoveGroupB, 5616},  {BackB, 5627},        {NextB, 5628},
      {FinishB, 5629},   {NewTableB, 5630},     {NewQueryB, 5631},       {CancelB, 2}};
  for (const auto& [b, id] : buttons) b->SetCaption(WizardTxt(id));
  OrientationL->SetCaption(WizardTxt(5620));
  LayoutL->SetCaption(WizardTxt(5621));
  PortraitRB->SetCaption(WizardTxt(5622));
  LandscapeRB->SetCaption(WizardTxt(5623));
  TabularRB->SetCaption(WizardTxt(5624));
  ColumnarRB->SetCaption(WizardTxt(5625));
  FitWidthCB->SetCaption(WizardTxt(5626));
  frxFinishDesignerDialog(this);
}

void TfrxStdWizardForm::FormShow(TObject*) {
  // The designer's report stays as it is until Finish: only the lists are filled here.
  FillDatasetList();
  // The first dataset is chosen at once and its fields are listed, so the dialog opens ready for
  // the next step; -1 stands for an empty list.
  DatasetsCB->SetItemIndex(DatasetsCB->Items()->Count() > 0 ? 0 : -1);
  DatasetsCBClick(nullptr);
  FStyleSheet->GetList(StyleLB->Items());
  StyleLB->SetItemIndex(StyleLB->Items()->Count() > 0 ? 0 : -1);
  StyleLBClick(nullptr);
  // Loads the layout sample for the start state, as no click has happened yet to do it.
  TabularRBClick(nullptr);
  if (FDotMatrix && StyleTab) {
    // Four pages: the style page and everything on it go.
    TTabSheet* t = StyleTab;
    // The pointers are cleared before the page is deleted, so that code running during or after
    // the deletion finds null. StyleLBClick, ChosenStyles and PagesChange test for it.
    StyleTab = nullptr;
    Step5L = nullptr;
    StyleLB = nullptr;
    ScrollBox1 = nullptr;
    StylePB = nullptr;
    delete t;
  }
  Pages->SetActivePage(DataTab);
  PagesChange(nullptr);
}

void TfrxStdWizardForm::FormKeyDown(TObject*, Word&, TShiftState) {
  // F1 is the only key the dialog itself takes (set up with the dialog's frame).
}

// --- data and fields

void TfrxStdWizardForm::FillDatasetList() {
  DatasetsCB->Items()->Clear();
  if (!FReport) return;
  // The list as the report will have it once Finish has emptied it: emptying resets the
  // engine options, and with them the choice between the process-wide list and the report's
  // enabled datasets (which emptying keeps).
  TfrxEngineOptions cleared;
  cleared.Clear();
  TfrxEngineOptions* opts = FReport->EngineOptions();
  const bool useGlobal = opts->UseGlobalDataSetList();
  TStringList list;
  // The report's own option is changed only for the length of this one call, and Guarded puts it
  // back even if the listing raises.
  opts->SetUseGlobalDataSetList(cleared.UseGlobalDataSetList());
  Guarded([&] { FReport->GetActiveDataSetList(&list); }, [&] { opts->SetUseGlobalDataSetList(useGlobal); });
  list.Sort();
  // Only database datasets are offered. The dataset itself is attached to its line, and the later
  // steps take it from there instead of searching by name.
  for (Integer i = 0; i < list.Count(); ++i)
    if (auto* ds = ObjectAs<TfrxCustomDBDataSet>(list.Objects(i))) DatasetsCB->Items()->AddObject(ds->UserName(), ds);
}

void TfrxStdWizardForm::DatasetsCBClick(TObject*) { FillFieldLists(); }

// Starts the choice of fields afresh: the available list gets the dataset's fields in its order,
// and the selected fields and groups are emptied. It serves a change of dataset as well as Add all
// and Remove all.
void TfrxStdWizardForm::FillFieldLists() {
  FieldsLB->Items()->Clear();
  SelectedFieldsLB->Items()->Clear();
  SyncGroupFields();
  const Integer i = DatasetsCB->ItemIndex();
  if (i >= 0 && i < DatasetsCB->Items()->Count())
    if (auto* ds = ObjectAs<TfrxDataSet>(DatasetsCB->Items()->Objects(i))) {
      TStringList fields;
      try {
        ds->GetFieldList(&fields);
      } catch (const Exception& E) {
        // A dataset that cannot list its fields offers none.
        fields.Clear();
        ShowErrorBox(E.Message());
      }
      FieldsLB->Items()->Assign(&fields);
    }
  if (FieldsLB->Items()->Count() > 0) SelectOnly(FieldsLB, 0);
}

// The groups page starts from the selected fields, so a change to them, even of their order alone,
// drops the groups chosen so far. Otherwise a group could name a field that is no longer selected.
void TfrxStdWizardForm::SyncGroupFields() {
  AvailableFieldsLB->Items()->Assign(SelectedFieldsLB->Items());
  GroupsLB->Items()->Clear();
}

// Moves the selected lines to the end of the other list, keeping their order, and selects the line
// that took the place of the first one moved.
void TfrxStdWizardForm::MoveSelected(TListBox* From, TListBox* To) {
  if (From->ItemIndex() < 0) return;
  // The selection is read first: changing the items rebuilds the list and its selection.
  TStrings* items = From->Items();
  TStringList kept, moved;
  Integer first = -1;
  for (Integer i = 0; i < items->Count(); ++i) {
    if (From->Selected(i)) {
      moved.Add(items->Strings(i));
      // The first moved item's place is its index: everything before it stays.
      if (first < 0) first = i;
    } else {
      kept.Add(items->Strings(i));
    }
  }
  items->Assign(&kept);
  To->Items()->AddStrings(&moved);
  if (first == items->Count()) --first;
  if (first != -1) SelectOnly(From, first);
  SyncGroupFields();
}

void TfrxStdWizardForm::AddFieldBClick(TObject*) { MoveSelected(FieldsLB, SelectedFieldsLB); }

void TfrxStdWizardForm::RemoveFieldBClick(TObject*) { MoveSelected(SelectedFieldsLB, FieldsLB); }

void TfrxStdWizardForm::AddAllFieldsBClick(TObject*) {
  if (FieldsLB->Items()->Count() == 0) return;
  // The refill brings back fields already selected, in the dataset's order. Copying the available
  // list as it stood would lose them, because the selected list is replaced and not added to.
  FillFieldLists();
  SelectedFieldsLB->Items()->Assign(FieldsLB->Items());
  FieldsLB->Items()->Clear();
  SyncGroupFields();
}

void TfrxStdWizardForm::RemoveAllFieldsBClick(TObject*) { FillFieldLists(); }

void TfrxStdWizardForm::FieldUpBClick(TObject*) {
  const Integer i = SelectedFieldsLB->ItemIndex();
  // Covers both the top line, which cannot go higher, and -1, when no line is current.
  if (i <= 0) return;
  SelectedFieldsLB->Items()->Exchange(i, i - 1);
  // The selection follows the moved field, so pressing the button again moves the same field
  // further.
  SelectOnly(SelectedFieldsLB, i - 1);
  SyncGroupFields();
}

void TfrxStdWizardForm::FieldDownBClick(TObject*) {
  const Integer i = SelectedFieldsLB->ItemIndex();
  const Integer n = SelectedFieldsLB->Items()->Count();
  if (i == -1 || n == 0 || i == n - 1) return;
  SelectedFieldsLB->Items()->Exchange(i, i + 1);
  SelectOnly(SelectedFieldsLB, i + 1);
  SyncGroupFields();
}

// --- groups

void TfrxStdWizardForm::GroupsTabShow(TObject*) {
  if (AvailableFieldsLB->Items()->Count() > 0) AvailableFieldsLB->SetItemIndex(0);
}

// Moves the field out of the available list, and since BuildReport makes its columns from that
// list, a grouped field appears in its group header and not among the columns. The order of adding
// is the nesting, outermost first.
void TfrxStdWizardForm::AddGroupBClick(TObject*) {
  const Integer i = AvailableFieldsLB->ItemIndex();
  if (i < 0) return;
  GroupsLB->Items()->Add(AvailableFieldsLB->Items()->Strings(i));
  AvailableFieldsLB->Items()->Delete(i);
  // The next field moves up into the free place and becomes current, so several can be added in a
  // row; after the last line nothing is current.
  AvailableFieldsLB->SetItemIndex(i < AvailableFieldsLB->Items()->Count() ? i : -1);
}

void TfrxStdWizardForm::RemoveGroupBClick(TObject*) {
  const Integer i = GroupsLB->ItemIndex();
  if (i < 0) return;
  // The field returns at the end of the list, so it becomes the last column of the report whatever
  // its place was before.
  AvailableFieldsLB->Items()->Add(GroupsLB->Items()->Strings(i));
  GroupsLB->Items()->Delete(i);
  GroupsLB->SetItemIndex(i < GroupsLB->Items()->Count() ? i : -1);
}

void TfrxStdWizardForm::GroupUpBClick(TObject*) {
  const Integer i = GroupsLB->ItemIndex();
  if (i <= 0) return;
  GroupsLB->Items()->Exchange(i, i - 1);
  GroupsLB->SetItemIndex(i - 1);
}

void TfrxStdWizardForm::GroupDownBClick(TObject*) {
  const Integer i = GroupsLB->ItemIndex();
  const Integer n = GroupsLB->Items()->Count();
  if (i == -1 || n == 0 || i == n - 1) return;
  GroupsLB->Items()->Exchange(i, i + 1);
  GroupsLB->SetItemIndex(i + 1);
}

// --- pages

void TfrxStdWizardForm::NextBClick(TObject*) {
  Pages->SelectNextPage(true, true);
  // The buttons are derived from the active page alone, so it does no harm if PagesChange also
  // runs through the page control's own event.
  PagesChange(nullptr);
}

void TfrxStdWizardForm::BackBClick(TObject*) {
  Pages->SelectNextPage(false, true);
  PagesChange(nullptr);
}

void TfrxStdWizardForm::PagesChange(TObject*) {
  // The style page is missing for dot-matrix reports, and then the layout page is the one where
  // Next goes off and Finish becomes the default button.
  TTabSheet* last = FDotMatrix || !StyleTab ? LayoutTab : StyleTab;
  NextB->SetEnabled(Pages->ActivePage() != last);
  BackB->SetEnabled(Pages->ActivePage() != DataTab);
  // Enter goes on to the next step, and finishes on the last one.
  NextB->SetDefault(NextB->Enabled());
  FinishB->SetDefault(!NextB->Enabled());
  // The keyboard left on a page that went out of sight goes to the first control of the page
  // that shows (a button pressed below the pages keeps it, to be pressed again).
  TTabSheet* page = Pages->ActivePage();
  // The focus moves only if nothing has it or if it is on a control of the pages that can no
  // longer take it. Focus on the page control itself stays, so the keyboard can go on from tab to
  // tab.
  TWinControl* focus = FindControlWithFocus();
  if (page && Visible() && (!focus || (Pages->ContainsControl(focus) && focus != Pages && !focus->CanFocus())))
    if (TWinControl* first = page->FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// --- layout and style samples

void TfrxStdWizardForm::PortraitRBClick(TObject*) {
  PortraitImg->SetVisible(PortraitRB->Checked());
  LandscapeImg->SetVisible(LandscapeRB->Checked());
}

void TfrxStdWizardForm::TabularRBClick(TObject*) {
  // The sample is loaded anew at each change of layout, and the styles are given after the load,
  // since it replaces the report's content.
  LoadReportFromResource(FLayoutReport.get(),
                         TabularRB->Checked() ? "frxWizardTabularSample" : "frxWizardColumnarSample");
  // The layout sample always shows the sheet's first set, whatever the Style page chooses.
  FLayoutReport->SetStyles(FStyleSheet->Count() > 0 ? FStyleSheet->Items(0) : nullptr);
  LayoutPB->Repaint();
}

void TfrxStdWizardForm::StyleLBClick(TObject*) {
  if (!StyleLB) return;
  const Integer i = StyleLB->ItemIndex();
  // The set is found by the name in the list; without a current line the sample is shown with no
  // set.
  FStyleReport->SetStyles(i >= 0 ? FStyleSheet->Find(StyleLB->Items()->Strings(i)) : nullptr);
  StylePB->Repaint();
}

void TfrxStdWizardForm::PaintPreview(TPaintBox* PaintBox, TfrxReport* Report) {
  TCanvas* c = PaintBox->Canvas();
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWindow);
  // The background is painted over first, so nothing of the sample shown before remains. Only text
  // objects are drawn after it; a sample with other objects would show without them.
  c->Rectangle(0, 0, PaintBox->Width(), PaintBox->Height());
  TList* all = Report->AllObjects();
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* m = ObjectAs<TfrxCustomMemoView>(static_cast<TObject*>(all->Items(i)))) m->Draw(c, 1, 1, 10, 10);
}

void TfrxStdWizardForm::StylePBPaint(TObject*) { PaintPreview(StylePB, FStyleReport.get()); }

void TfrxStdWizardForm::LayoutPBPaint(TObject*) { PaintPreview(LayoutPB, FLayoutReport.get()); }

// --- data wizards

void TfrxStdWizardForm::NewTableBClick(TObject*) { RunDataWizard(u"TfrxDBTableWizard"); }

void TfrxStdWizardForm::NewQueryBClick(TObject*) { RunDataWizard(u"TfrxDBQueryWizard"); }

// The wizard is looked up by class name in the registry, so this code needs no link to the
// wizard's class. If none is registered under the name, nothing happens.
void TfrxStdWizardForm::RunDataWizard(const String& ClassName) {
  TfrxWizardCollection* wizards = GetWizardRegistry();
  TfrxWizardItem* item = nullptr;
  for (Integer i = 0; i < wizards->Count() && !item; ++i)
    if (TfrxWizardItem* w = wizards->Items(i); w->ClassRef && ClassName == w->ClassRef->Name) item = w;
  if (!item || !FReport || !FDesigner) return;
  std::unique_ptr<TfrxCustomWizard> wizard(ObjectAs<TfrxCustomWizard>(item->ClassRef->Create(Owner())));
  if (!wizard) return;
  FReport->DataSets()->Clear();
  if (!wizard->Execute()) return;
  FillDatasetList();
  TfrxDataSet* made = FReport->DataSets()->Count() > 0 ? FReport->DataSets()->Items(0)->DataSet() : nullptr;
  // The list was just refilled, so the new dataset is looked up by its user name, the text the
  // list shows.
  DatasetsCB->SetItemIndex(made ? DatasetsCB->Items()->IndexOf(made->UserName()) : -1);
  DatasetsCBClick(nullptr);
  FReport->DataSets()->Clear();
  FDesigner->ReloadReport();
}

// --- Finish

TfrxStyles* TfrxStdWizardForm::ChosenStyles() const {
  if (FDotMatrix || !StyleLB) return nullptr;
  const Integer i = StyleLB->ItemIndex();
  return i >= 0 ? FStyleSheet->Find(StyleLB->Items()->Strings(i)) : nullptr;
}

void TfrxStdWizardForm::MakeEmptyReport() {
  // The defaults of the designer window are applied after the pages exist, and only if the
  // designer is that window; another designer keeps the plain pages.
  MakeEmptyPages(FReport, FDotMatrix);
  if (auto* window = ObjectAs<TfrxDesignerForm>(FDesigner)) window->SetReportDefaults();
}

void TfrxStdWizardForm::FinishBClick(TObject*) {
  if (!FDesigner || !FReport) return;
  // Rows out of the groups' order: the user may go back (the dialog stays open).
  if (!GroupOrderAccepted()) {
    SetModalResult(mrNone);
    return;
  }
  // The order check comes before the lock and before anything is emptied, so after a No the report
  // is still as it was. From here on the old content is given up, and the designer reloads even if
  // building raises.
  FDesigner->Lock();
  Guarded(
      [&] {
        MakeEmptyReport();
        BuildReport();
      },
      [&] { FDesigner->ReloadReport(); });
}

bool TfrxStdWizardForm::GroupOrderAccepted() {
  const Integer dsIndex = DatasetsCB->ItemIndex();
  TfrxDataSet* D = dsIndex >= 0 && dsIndex < DatasetsCB->Items()->Count()
                       ? ObjectAs<TfrxDataSet>(DatasetsCB->Items()->Objects(dsIndex))
                       : nullptr;
  TStrings* groups = GroupsLB->Items();
  // Without a dataset or without groups there is no order to check, and the rows are not read.
  if (!D || groups->Count() == 0) return true;
  std::vector<String> names;
  for (Integer i = 0; i < groups->Count(); ++i) names.push_back(groups->Strings(i));
  const Integer g = frxWizardUnorderedGroup(D, names);
  if (g < 0) return true;
  // The message names the outermost group out of order. Yes builds the report all the same; No
  // brings the user back to the dialog.
  const String text = Format(GetResourceTable()->Get(u"wzGroupOrder"), {D->UserName(), names[size_t(g)]});
  return ShowConfirmBox(text, MB_YESNO) == IDYES;
}

void TfrxStdWizardForm::BuildReport() {
  FReport->SetFileName(String());
  FReport->SetDotMatrixReport(FDotMatrix);
  FReport->DataSets()->Clear();
  TfrxDataSet* D = nullptr;
  const Integer dsIndex = DatasetsCB->ItemIndex();
  if (dsIndex >= 0 && dsIndex < DatasetsCB->Items()->Count()) {
    D = ObjectAs<TfrxDataSet>(DatasetsCB->Items()->Objects(dsIndex));
    // The chosen dataset becomes the only one enabled in the report, as the collection was emptied
    // just before.
    if (D) FReport->DataSets()->Add(D);
  }

  // Index 1 is the report page that MakeEmptyPages adds after the data page. Without it there is
  // nowhere to put bands, and the report stays without them.
  auto* P = FReport->PagesCount() > 1 ? ObjectAs<TfrxReportPage>(FReport->Pages(1)) : nullptr;
  if (!P) return;
  P->SetOrientation(PortraitRB->Checked() ? poPortrait : poLandscape);
  // Millimetres to pixels at 96 to the inch: paper 210 wide with margins of 10 gives 190 * 96 /
  // 25.4, about 718. The orientation is set first, so the width is that of the page as turned.
  const Extended PW = (P->PaperWidth() - P->LeftMargin() - P->RightMargin()) * 96 / 25.4;

  // These are the selected fields less those moved to the groups, in the order of the columns.
  TStrings* fields = AvailableFieldsLB->Items();
  const Integer n = fields->Count();
  TfrxStyles* styles = ChosenStyles();

  // Column widths, measured with the chosen set's header and data looks.
  std::vector<Extended> HW(static_cast<size_t>(n)), DW(static_cast<size_t>(n));
  // The widest caption; the columnar layout starts its data to the right of it, so the values line
  // up under each other.
  Extended MH = 0;
  {
    // These two text objects have no parent and serve for measuring only; they never become part
    // of the report and are gone at the end of the block.
    std::unique_ptr<TfrxCustomMemoView> head, data;
    if (FDotMatrix) {
      head.reset(new TfrxDMPMemoView(nullptr));
      data.reset(new TfrxDMPMemoView(nullptr));
    } else {
      head.reset(new TfrxMemoView(nullptr));
      data.reset(new TfrxMemoView(nullptr));
      if (styles) {
        head->ApplyStyle(styles->Find(u"Header"));
        data->ApplyStyle(styles->Find(u"Data"));
      }
    }
    for (Integer i = 0; i < n; ++i) {
      const String field = fields->Strings(i);
      head->SetText(field);
      Integer chars = 0;
      if (D) {
        try {
          chars = D->GetDisplayWidth(field);
        } catch (const Exception&) {
          chars = 0;  // a field the dataset cannot size is measured by its caption alone
        }
      }
      // A text or BLOB column may report a huge width: no page is wider than 255 characters.
      chars = std::clamp(chars, 0, frxWizardMaxMeasureChars);
      // The data width is that of a row of zeros as long as the field's display width: 10
      // characters are measured as ten zeros. A field of unknown size gives an empty text.
      data->SetText(String(size_t(chars), u'0'));
      HW[size_t(i)] = head->CalcWidth();
      DW[size_t(i)] = data->CalcWidth();
      MH = std::max(MH, HW[size_t(i)]);
    }
  }
  const std::vector<Extended> W = frxWizardColumnWidths(HW, DW, PW, FitWidthCB->Checked());

  // Text objects must fit the kind of page, so all of them, except those used for measuring, are
  // made here, where dot-matrix reports get their own class.
  auto newMemo = [&](TfrxComponent* Parent) -> TfrxCustomMemoView* {
    TfrxCustomMemoView* m =
        FDotMatrix ? static_cast<TfrxCustomMemoView*>(new TfrxDMPMemoView(Parent)) : new TfrxMemoView(Parent);
    m->CreateUniqueName();
    return m;
  };
  auto newBand = [&](TfrxBand* B, Extended Top, Extended Height) {
    B->CreateUniqueName();
    B->SetBounds(0, Top, 0, Height);
    return B;
  };

  // Title.
  TfrxBand* band = newBand(new TfrxReportTitle(P), 0, k7mm);
  // Y is the top of the next band. It grows with each band made, so the bands lie below one
  // another in the order of their making.
  Extended Y = 30;
  TfrxCustomMemoView* memo = newMemo(band);
  memo->SetBounds(0, 0, 0, k6mm);
  memo->SetAlign(baWidth);
  memo->SetHAlign(haCenter);
  memo->SetVAlign(vaCenter);
  memo->SetText(u"Report");
  // Only the style's name is set here and below; the looks come from the set given to the report
  // at the end, so these names have to match those in the style sheets.
  memo->SetStyle(u"Title");

  // Column headers.
  if (TabularRB->Checked()) {
    band = newBand(new TfrxPageHeader(P), Y, k7mm);
    TfrxCustomMemoView* underline = newMemo(band);
    underline->SetBounds(0, 0, PW, 0);
    underline->SetStyle(u"Header line");
    Extended x = 0, y = 0;
    for (Integer i = 0; i < n; ++i) {
      // A column that does not fit starts a new row: with a page of 718 and widths 300, 300 and
      // 200 the third would end at 800 and goes to the second row. The extra 1 absorbs rounding,
      // so that widths fitted exactly to the page stay in one row.
      if (x + W[size_t(i)] > PW + 1) {
        x = 0;
        y += k6mm;
      }
      memo = newMemo(band);
      memo->SetBounds(x, y, W[size_t(i)], k6mm);
      memo->SetText(fields->Strings(i));
      memo->SetStyle(u"Header");
      x += W[size_t(i)];
    }
    band->SetHeight(y + k6mm);
    // The object behind the captions covers all their rows, so its height is known only after the
    // last one is placed. Dot-matrix reports do without it.
    underline->SetHeight(band->Height());
    if (FDotMatrix) delete underline;
    Y += band->Height();
  }

  // Group headers, outermost first.
  TStrings* groups = GroupsLB->Items();
  for (Integer i = 0; i < groups->Count(); ++i) {
    auto* gh = static_cast<TfrxGroupHeader*>(newBand(new TfrxGroupHeader(P), Y, k7mm));
    // The condition is the dataset's user name, a dot and the quoted field: dataset Orders and
    // field City give Orders."City". The quotes keep a field name with spaces in one piece.
    gh->SetCondition((D ? D->UserName() : String()) + u".\"" + groups->Strings(i) + u"\"");
    Y += 30;
    memo = newMemo(gh);
    memo->SetBounds(0, 0, 0, k6mm);
    memo->SetAlign(baWidth);
    memo->SetVAlign(vaCenter);
    memo->SetDataSet(D);
    memo->SetDataField(groups->Strings(i));
    memo->SetStyle(u"Group header");
  }

  // The data band.
  auto* md = static_cast<TfrxMasterData*>(newBand(new TfrxMasterData(P), Y, 0));
  md->SetDataSet(D);
  Y += 30;
  {
    Extended x = 0, y = 0;
    for (Integer i = 0; i < n; ++i) {
      const String field = fields->Strings(i);
      if (ColumnarRB->Checked()) {
        memo = newMemo(md);
        memo->SetBounds(0, y, MH, k5mm);
        memo->SetText(field);
        memo->SetStyle(u"Header");
        memo = newMemo(md);
        // The columnar layout uses the measured data width as it is; the fitted widths in W are
        // for the tabular layout only.
        memo->SetBounds(MH + k5mm, y, DW[size_t(i)], k5mm);
        memo->SetDataSet(D);
        memo->SetDataField(field);
        memo->SetStyle(u"Data");
        y += k5mm;
      } else {
        // The same test with the same widths as for the captions, so the values break into rows at
        // the same fields and stand under their captions.
        if (x + W[size_t(i)] > PW + 1) {
          x = 0;
          y += k5mm;
        }
        memo = newMemo(md);
        memo->SetBounds(x, y, W[size_t(i)], k5mm);
        memo->SetDataSet(D);
        memo->SetDataField(field);
        memo->SetStyle(u"Data");
        x += W[size_t(i)];
      }
    }
    // In the tabular layout y is the top of the last row, so adding one row gives the full height.
    // In the columnar layout y is already below the last field, which leaves one free row between
    // records: three fields make a band four rows high.
    md->SetHeight(y + k5mm);
    Y += md->Height();
  }

  // Group footers (placed low; the designer stacks them under the data band), each a line
  // high, so that they show on the page and take the user's objects.
  Extended t = 1000;
  for (Integer i = 0; i < groups->Count(); ++i) {
    newBand(new TfrxGroupFooter(P), t, k5mm);
    t -= 30;
  }

  // Page footer: a rule, the date and time, the page number.
  band = newBand(new TfrxPageFooter(P), 1000, k7mm);
  // This text object stays empty; its top frame line, two wide and stretched over the band, is the
  // rule.
  memo = newMemo(band);
  memo->SetAlign(baWidth);
  memo->Frame()->SetTyp(TfrxFrameTypes{ftTop});
  memo->Frame()->SetWidth(2);
  memo = newMemo(band);
  // One unit down, so that the text does not cover the rule at the top of the band.
  memo->SetBounds(0, 1, 0, k6mm);
  memo->SetAutoWidth(true);
  memo->SetText(u"[Date] [Time]");
  memo = newMemo(band);
  memo->SetBounds(100, 1, k2cm, k6mm);
  memo->SetAlign(baRight);
  memo->SetHAlign(haRight);
  memo->SetText(u"Page [Page#]");

  // Given last, when the text objects already carry their style names. The set may be null if no
  // style was chosen.
  if (!FDotMatrix) FReport->SetStyles(styles);
}

// ---------------------------------------------------------------------------------------
// Registration

void frxRegisterStdWizards() {
  TfrxWizardCollection* wizards = GetWizardRegistry();
  wizards->Register1(TfrxStdWizard::StaticClass(), 1);
  wizards->Register1(TfrxStdEmptyWizard::StaticClass(), 0);
  wizards->Register1(TfrxDotMatrixWizard::StaticClass(), 1);
  wizards->Register1(TfrxDMPEmptyWizard::StaticClass(), 0);
  RegisterClass(TfrxStdWizardForm::StaticClass());
}

void frxUnregisterStdWizards() {
  TfrxWizardCollection* wizards = GetWizardRegistry();
  // The same four classes as were registered; one left out here would stay in the registry, which
  // RunDataWizard also searches.
  for (TClass c : {TfrxStdWizard::StaticClass(), TfrxStdEmptyWizard::StaticClass(), TfrxDotMatrixWizard::StaticClass(),
                   TfrxDMPEmptyWizard::StaticClass()})
    wizards->Unregister(c);
  UnRegisterClass(TfrxStdWizardForm::StaticClass());
}
