// The designer's property editor registrations: which editor each kind of row gets and which
// rows stay hidden, on report components and on the classes that are not components; and the
// editors at work in the object inspector (a check box toggled, an event's list, a frame's
// dialog, the owner-drawn lists, a refused number).
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DesignerTestSupport.h"
#include "DialogDriving.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxEditFrame.h"
#include "report/designer/frxEditors.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxPopupForm.h"
#include "report/model/frxDMPClass.h"
#include "tests/TestText.h"

namespace {

// Fixture for tests that ask the registry or the row builder directly, without an inspector or a
// window. The registry is reached through a global function, so its entries outlive a single test.
class EditorRegistrations : public ::testing::Test {
 protected:
  // Runs before each test, so one process registers the entries many times. That works only
  // because a repeated registration adds nothing, which the end of the first test checks.
  void SetUp() override {
    StartReportLibrary();
    frxRegisterPropertyEditorEntries();
  }
  // The editor class name the registry chooses for a property of that type on that object
  // ("hidden" for a hiding entry, "" for none).
  static std::string Chosen(PTypeInfo Type, TObject* Obj, const char16_t* Name) {
    // Three outcomes: a negative index means no entry matched and gives "", an entry without an
    // editor class gives "hidden", and otherwise the name of the class is returned.
    TfrxPropertyEditorCollection* reg = GetPropertyEditorRegistry();
    const Integer i = reg->GetPropertyEditor(Type, Obj, Name);
    if (i < 0) return "";
    TClass c = reg->GetPropertyEditorItem(i)->EditorClass;
    return c ? U8(c->Name) : "hidden";
  }
  // The same for a published property of the object (its own type).
  static std::string ChosenFor(TObject* Obj, const char16_t* Name) {
    PPropInfo p = GetPropInfo(Obj, Name);
    if (!p) return "no such property";
    return Chosen(p->PropType, Obj, Name);
  }
};

// One table drives the test: each case names an object, a property of it and the expected answer
// of Chosen. Sub-objects such as memo->Frame() or report.PrintOptions() stand in the table
// themselves, because the lookup takes the object that holds the property, not the component above
// it.
TEST_F(EditorRegistrations, EveryKindOfRowGetsItsEditorOrStaysHidden) {
  TfrxReport report(nullptr);
  auto* page = new TfrxReportPage(&report);
  auto* band = new TfrxMasterData(page);
  auto* memo = new TfrxMemoView(band);
  auto* picture = new TfrxPictureView(band);
  auto* sys = new TfrxSysMemoView(band);
  auto* data = new TfrxDataPage(&report);
  auto* dmpPage = new TfrxDMPPage(&report);
  auto* dmpMemo = new TfrxDMPMemoView(dmpPage);
  auto* group = new TfrxGroupHeader(page);
  auto* sub = new TfrxSubreport(band);
  TfrxUserDataSet dataset(nullptr);
  TFont font;
  struct {
    TObject* Obj;
    const char16_t* Prop;
    const char* Editor;
  } cases[] = {
      {memo, u"Left", "TfrxLocSizeXProperty"},          {memo, u"Top", "TfrxLocSizeYProperty"},
      {memo, u"Width", "TfrxLocSizeXProperty"},         {band, u"Height", "TfrxLocSizeYProperty"},
      {page, u"PaperWidth", "TfrxPaperXProperty"},      {page, u"PaperHeight", "TfrxPaperYProperty"},
      {page, u"LeftMargin", "TfrxPaperXProperty"},      {page, u"RightMargin", "TfrxPaperXProperty"},
      {page, u"TopMargin", "TfrxPaperYProperty"},       {page, u"BottomMargin", "TfrxPaperYProperty"},
      {page, u"PaperSize", "TfrxPaperProperty"},        {memo, u"OnBeforePrint", "TfrxEventProperty"},
      {band, u"OnAfterCalcHeight", "TfrxEventProperty"}, {memo, u"AutoWidth", "TfrxBooleanProperty"},
      {memo, u"Frame", "TfrxFrameProperty"},            {picture, u"Picture", "TfrxPictureProperty"},
      {memo, u"DataSet", "TfrxDataSetProperty"},        {band, u"DataSet", "TfrxDataSetProperty"},
      {memo, u"DataField", "TfrxDataFieldProperty"},    {picture, u"DataField", "TfrxDataFieldProperty"},
      {&dataset, u"Fields", "TfrxStringsProperty"},     {memo, u"Memo", "TfrxMemoProperty"},
      {sys, u"Memo", "TfrxMemoProperty"},               {memo, u"BrushStyle", "TfrxBrushProperty"},
      {memo->Frame(), u"Style", "TfrxFrameStyleProperty"}, {memo, u"DisplayFormat", "TfrxDisplayFormatProperty"},
      {dmpMemo, u"DisplayFormat", "TfrxDisplayFormatProperty"}, {memo, u"Style", "TfrxStyleProperty"},
      {band, u"ColumnWidth", "TfrxLocSizeXProperty"},   {band, u"ColumnGap", "TfrxLocSizeXProperty"},
      {report.PrintOptions(), u"Printer", "TfrxPrinterProperty"},
      {report.PrintOptions(), u"PrintOnSheet", "TfrxPaperProperty"},
      // Names the model's own entries keep.
      {memo, u"Color", "TfrxColorProperty"},            {memo, u"Font", "TfrxFontProperty"},
      // Hidden rows, hidden Boolean rows included.
      {data, u"Left", "hidden"},                        {data, u"Top", "hidden"},
      {data, u"Visible", "hidden"},                     {data, u"Tag", "hidden"},
      {page, u"ColumnWidth", "hidden"},                 {page, u"Bin", "hidden"},
      {page, u"HGuides", "hidden"},                     {dmpPage, u"Frame", "hidden"},
      {dmpPage, u"Color", "hidden"},                    {memo, u"GroupIndex", "hidden"},
      {memo, u"DataSetName", "hidden"},                 {band, u"DataSetName", "hidden"},
      {band, u"Vertical", "hidden"},                    {group, u"DrillName", "hidden"},
      {picture, u"ImageIndex", "hidden"},               {sub, u"Page", "hidden"},
      {&report, u"ScriptLanguage", "hidden"},           {&report, u"Name", "hidden"},
      {&report, u"DotMatrixReport", "hidden"},          {&font, u"Height", "hidden"},
      {&font, u"Pitch", "hidden"},                      {memo->Highlight(), u"Active", "hidden"},
      {report.EngineOptions(), u"SilentMode", "hidden"}, {report.EngineOptions(), u"TempDir", "hidden"},
      {report.PreviewOptions(), u"Zoom", "hidden"},     {report.PreviewOptions(), u"Modal", "hidden"},
      {report.ReportOptions(), u"Password", "hidden"},  {report.ReportOptions(), u"CreateDate", "hidden"},
  };
  for (const auto& c : cases) {
    PPropInfo p = GetPropInfo(c.Obj, c.Prop);
    // A hidden name is hidden whatever its type; a property the class lacks is asked by name.
    const PTypeInfo type = p ? p->PropType : TypeInfo<bool>();
    // All cases share this line, so the message adds class and property, for without it a failure
    // would not tell which case broke.
    EXPECT_EQ(Chosen(type, c.Obj, c.Prop), c.Editor) << U8(c.Obj->ClassName()) << "." << U8(c.Prop);
  }
  // Names hidden on a class without such a property are hidden for its descendants by name.
  EXPECT_EQ(Chosen(TypeInfo<bool>(), sys, u"FirstParaBreak"), "hidden");
  EXPECT_EQ(Chosen(TypeInfo<bool>(), memo, u"LastParaBreak"), "hidden");
  // The counterpart to the two checks above: the same memo and the same bool type under an
  // ordinary name get the check box editor, so "hidden" came from the name and not from the type.
  EXPECT_EQ(Chosen(TypeInfo<bool>(), memo, u"Visible"), "TfrxBooleanProperty");
  // The three names of any class take the unit editors only as Extended values.
  EXPECT_EQ(Chosen(TypeInfo<Extended>(), &font, u"NextCrossGap"), "TfrxLocSizeXProperty");
  EXPECT_EQ(Chosen(TypeInfo<Extended>(), &dataset, u"AddWidth"), "TfrxLocSizeXProperty");
  EXPECT_EQ(Chosen(TypeInfo<Extended>(), memo, u"AddHeight"), "TfrxLocSizeYProperty");
  // Same object and name as the Extended check above, but as an Integer: the entry does not apply
  // and no other one steps in, hence "".
  EXPECT_EQ(Chosen(TypeInfo<Integer>(), &font, u"NextCrossGap"), "");
  // A double is not taken for an Extended either; the type information has to be that of Extended
  // itself.
  EXPECT_EQ(Chosen(TypeInfo<double>(), &font, u"AddHeight"), "");
  // Every event type takes the event editor.
  for (PTypeInfo t : {TypeInfo_TfrxNotifyEvent(), TypeInfo_TfrxPreviewClickEvent(), TypeInfo_TfrxKeyEvent(),
                      TypeInfo_TfrxMouseEvent(), TypeInfo_TfrxRunDialogsEvent(), TypeInfo_TfrxCloseQueryEvent()})
    EXPECT_EQ(Chosen(t, memo, u"Anything"), "TfrxEventProperty") << U8(t->Name);
  // A second registration leaves the registry as it was.
  const Integer count = GetPropertyEditorRegistry()->Count();
  frxRegisterPropertyEditorEntries();
  EXPECT_EQ(GetPropertyEditorRegistry()->Count(), count);
}

// Builds the rows as the inspector would get them and checks by name that hidden properties are
// missing, both at the top level and in the lists under Font, Highlight and the report's option
// objects.
TEST_F(EditorRegistrations, RowListsLeaveOutTheHiddenPropertiesOfSubObjects) {
  TfrxReport report(nullptr);
  auto* data = new TfrxDataPage(&report);
  auto* page = new TfrxReportPage(&report);
  auto* memo = new TfrxMemoView(page);
  // A null list gives an empty vector, so a sub-list that was not found makes every "is missing"
  // check pass. The checks for a visible neighbour, such as Name beside Height, show that the list
  // was really there.
  auto names = [](TfrxPropertyList* L) {
    std::vector<std::string> r;
    for (Integer i = 0; L && i < L->Count(); ++i) r.push_back(U8(L->Items(i)->Editor()->GetName()));
    return r;
  };
  auto has = [](const std::vector<std::string>& V, const char* S) {
    return std::find(V.begin(), V.end(), S) != V.end();
  };
  // Gives the sub-list of the first row with that name, or null if there is none. The pointer is
  // borrowed from the row, so only the outer lists are held in a unique_ptr. L itself must not be
  // null.
  auto sub = [](TfrxPropertyList* L, const char* Name) -> TfrxPropertyList* {
    for (Integer i = 0; i < L->Count(); ++i)
      if (U8(L->Items(i)->Editor()->GetName()) == Name) return L->Items(i)->SubProperty();
    return nullptr;
  };
  std::unique_ptr<TfrxPropertyList> dataRows(BuildCommonPropertyList({data}, nullptr));
  for (const char* n : {"Left", "Top", "Visible", "Tag"}) EXPECT_FALSE(has(names(dataRows.get()), n)) << n;
  EXPECT_TRUE(has(names(dataRows.get()), "Width"));

  std::unique_ptr<TfrxPropertyList> memoRows(BuildCommonPropertyList({memo}, nullptr));
  std::vector<std::string> fontRows = names(sub(memoRows.get(), "Font"));
  EXPECT_TRUE(has(fontRows, "Name"));
  EXPECT_FALSE(has(fontRows, "Height"));
  EXPECT_FALSE(has(fontRows, "Pitch"));
  std::vector<std::string> highlight = names(sub(memoRows.get(), "Highlight"));
  EXPECT_TRUE(has(highlight, "Condition"));
  EXPECT_FALSE(has(highlight, "Active"));

  std::unique_ptr<TfrxPropertyList> reportRows(BuildCommonPropertyList({&report}, nullptr));
  EXPECT_FALSE(has(names(reportRows.get()), "ScriptLanguage"));
  for (const char* n : {"SilentMode", "TempDir", "UseFileCache"})
    EXPECT_FALSE(has(names(sub(reportRows.get(), "EngineOptions")), n)) << n;
  EXPECT_TRUE(has(names(sub(reportRows.get(), "EngineOptions")), "DoublePass"));
  EXPECT_FALSE(has(names(sub(reportRows.get(), "PreviewOptions")), "Zoom"));
  EXPECT_FALSE(has(names(sub(reportRows.get(), "ReportOptions")), "Password"));
  EXPECT_TRUE(has(names(sub(reportRows.get(), "ReportOptions")), "Author"));
}

// --- in the object inspector -----------------------------------------------------------------

class EditorsInInspector : public ::testing::Test {
 protected:
  // The editors are registered before the inspector exists, and the page, band, memos and script
  // are ready before the designer is built on them. The inspector is filled last, from the
  // designer's objects.
  void SetUp() override {
    StartReportLibrary();
    frxRegisterPropertyEditorEntries();
    AddCodeDialects();
    Page = new TfrxReportPage(&Report);
    Page->SetName(u"Page1");
    Band = new TfrxMasterData(Page);
    Band->SetName(u"MasterData1");
    Band->SetBounds(0, 20, 700, 100);
    // Gives Memo1, Memo2 and Memo3 with left edges 10, 120 and 230. The test of refused numbers
    // relies on the 10 of the first one.
    for (Integer i = 0; i < 3; ++i) {
      Memo[i] = new TfrxMemoView(Band);
      Memo[i]->SetName(u"Memo" + IntToStr(i + 1));
      Memo[i]->SetBounds(10 + 110 * i, 5, 100, 20);
    }
    Report.SetScriptLanguage(u"PascalScript");
    // Two procedures with different parameters: Shown takes only a Sender and fits a notify event,
    // Other takes a var Boolean and does not. The event list can thus be seen to filter.
    TStringList script;
    for (const char16_t* l : {u"procedure Shown(Sender: TfrxComponent);", u"begin", u"end;", u"",
                              u"procedure Other(var Result: Boolean);", u"begin", u"end;", u"", u"begin", u"",
                              u"end."})
      script.Add(l);
    Report.SetScriptText(&script);
    Designer = std::make_unique<TTestDesigner>(&Report, Page);
    // The designer is passed as the owner and the fixture never deletes the inspector itself;
    // TearDown only resets the designer.
    Insp = new TfrxObjectInspector(Designer.get());
    Insp->SetBounds(100, 50, 320, 700);
    Insp->SetClientWidth(320);
    Insp->SetClientHeight(700);
    Insp->Show();
    Insp->SetObjects(Designer->Objects());
    // The popup's clock is replaced by Now, which moves only when a test closes a list, so the
    // outcome does not depend on how fast the machine runs. The lambda holds this, so the old
    // clock must be back before the fixture goes away.
    OldTicks = frxPopupTickCount;
    frxPopupTickCount = [this] { return Now; };
  }
  // The clock is restored first, then the designer goes while the report it works on is still
  // alive. Only after that are pending events handled and the released widgets deleted.
  void TearDown() override {
    frxPopupTickCount = OldTicks;
    Designer.reset();
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
  // Sets the designer's selection first and hands the resulting list to the inspector, so both
  // work on the same objects.
  void Select(std::initializer_list<TfrxComponent*> Objs) {
    Designer->Select(Objs);
    Insp->SetSelectedObjects(Designer->SelectedObjects());
  }
  // Index of the first row with that name, or -1. The rows depend on the selection and the tab, so
  // look an index up after changing either of them.
  Integer Row(const char* Name) {
    for (Integer i = 0; i < Insp->GetCount(); ++i)
      if (U8(Insp->GetName(i)) == Name) return i;
    return -1;
  }
  // Opens the value list of a row and grabs it.
  TListBox* OpenList(Integer R, TBitmap* Grab) {
    // The button acts on the current row, so the row is made current first. The result is null if
    // no list opened; callers assert on it before use.
    Insp->SetItemIndex(R);
    Insp->ComboBtnClick(nullptr);
    TListBox* lb = Insp->PopupLB();
    if (lb && Grab) {
      // Lets the list paint itself before it is grabbed.
      ProcessPendingEvents();
      GrabControl(lb, Grab);
    }
    return lb;
  }
  // Closes the list; the next one opens as if the user clicked a while later.
  void CloseList() {
    // Calls the popup's deactivation handler directly instead of moving the focus, which would
    // depend on the window system.
    if (Insp->PopupForm()) Insp->PopupForm()->FormDeactivate(nullptr);
    ProcessPendingEvents();
    Now += 1000;
  }

  // Declared before Designer and so destroyed after it, because the designer holds a pointer to
  // the report.
  TfrxReport Report{nullptr};
  TfrxReportPage* Page = nullptr;
  TfrxMasterData* Band = nullptr;
  TfrxMemoView* Memo[3] = {};
  std::unique_ptr<TTestDesigner> Designer;
  TfrxObjectInspector* Insp = nullptr;
  TTestDialogResponder Dialogs;
  Cardinal Now = 100000;
  std::function<Cardinal()> OldTicks;
};

TEST_F(EditorsInInspector, ACheckBoxRowIsToggledByAClickAndDrawnTicked) {
  Select({Memo[0], Memo[1]});
  const Integer row = Row("AutoWidth");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(ObjectAs<TfrxBooleanProperty>(Insp->GetType(row)));
  const Integer h = Insp->RowHeight();
  const Integer x = Insp->SplitterPos() + 2;  // the value's left edge
  // Repaints the inspector into its buffer and counts the pure black pixels inside the check box.
  // The list must not be scrolled, since the row's top is taken as row * h.
  auto tickPixels = [&] {
    Insp->PBPaint(nullptr);
    TCanvas* c = Insp->TempBMP()->Canvas();
    Integer n = 0;
    // The bounds leave out the edge of the box. With a row height of 16 and row 3, y runs from 49
    // to 59 and px from x + 1 to x + 9.
    for (Integer y = row * h + 1; y < row * h + h - 4; ++y)
      for (Integer px = x + 1; px < x + h - 6; ++px) n += ColorToRGB(c->Pixel(px, y)) == 0;
    return n;
  };
  EXPECT_EQ(tickPixels(), 0);
  // Five pixels right of the splitter and three below the row's top is inside the box. The press
  // alone toggles the value; no release is sent.
  Insp->PBMouseDown(nullptr, mbLeft, {}, Insp->SplitterPos() + 5, row * h + 3);
  EXPECT_TRUE(Memo[0]->AutoWidth());
  // With two memos selected, one click must change both.
  EXPECT_TRUE(Memo[1]->AutoWidth());
  EXPECT_GT(tickPixels(), 10);
}

TEST_F(EditorsInInspector, AnEventRowListsTheFittingHandlersAndItsButtonAddsOne) {
  Select({Memo[0]});
  // Switches to the events, so the row is looked up only afterwards.
  Insp->Tabs()->SetTabIndex(1);
  const Integer row = Row("OnBeforePrint");
  ASSERT_GE(row, 0);
  TListBox* lb = OpenList(row, nullptr);
  ASSERT_NE(lb, nullptr);
  // Other is left out because of its var Boolean parameter.
  EXPECT_EQ(dialogtest::Lines(lb->Items()), (std::vector<std::string>{"Shown"}));
  lb->SetItemIndex(0);
  Insp->ValueListClick(nullptr);
  EXPECT_EQ(U8(Memo[0]->OnBeforePrint()), "Shown");
  ProcessPendingEvents();
  // The button of an empty event row writes a new handler into the script.
  Select({Memo[1]});
  Insp->SetItemIndex(Row("OnBeforePrint"));
  Insp->EditBtnClick(nullptr);
  // The new handler's name is the component's name followed by the event's, here Memo2 and
  // OnBeforePrint.
  EXPECT_EQ(U8(Memo[1]->OnBeforePrint()), "Memo2OnBeforePrint");
  EXPECT_GE(Report.ScriptText()->IndexOf(u"procedure Memo2OnBeforePrint(Sender: TfrxComponent);"), 0);
}

TEST_F(EditorsInInspector, TheFrameRowsButtonOpensTheFrameDialogForTheWholeSelection) {
  Select({Memo[0], Memo[1], Memo[2]});
  Insp->SetItemIndex(Row("Frame"));
  EXPECT_TRUE(Insp->EditBtn->Visible());
  // The steps are queued before the button is clicked, because the dialog opens and closes within
  // that click. The first presses the top line's button, the second OK.
  dialogtest::WhenOpen<TfrxFrameEditorForm>({[](TfrxFrameEditorForm& d) { dialogtest::Click(d.FrameTopB); },
                                             [](TfrxFrameEditorForm& d) { dialogtest::Click(d.OkB); }});
  dialogtest::Click(Insp->EditBtn);
  // Compares the whole set: every selected memo must end up with the top line and no other.
  for (TfrxMemoView* m : Memo) EXPECT_EQ(m->Frame()->Typ(), TfrxFrameTypes{ftTop}) << U8(m->Name());
}

TEST_F(EditorsInInspector, OwnerDrawnListsShowTheirSamples) {
  Select({Memo[0]});
  const Integer h = Insp->RowHeight();
  TBitmap grab;
  // Boolean: "True" (the second entry) is ticked, "False" is not.
  TListBox* lb = OpenList(Row("AutoWidth"), &grab);
  ASSERT_NE(lb, nullptr);
  ASSERT_EQ(lb->Items()->Count(), 2);
  // Counts the pure black pixels of a rectangle whose right and bottom edges are excluded. It
  // reads grab by reference, so it always looks at the latest picture.
  auto black = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Integer n = 0;
    for (Integer y = Y1; y < Y2; ++y)
      for (Integer x = X1; x < X2; ++x) n += ColorToRGB(grab.Canvas()->Pixel(x, y)) == 0;
    return n;
  };
  const TRect first = lb->ItemRect(0), second = lb->ItemRect(1);
  // The sample is a square as wide as a row is high, at the left of the item; three pixels are cut
  // off on each side to skip its border.
  EXPECT_EQ(black(first.Left + 3, first.Top + 3, first.Left + h - 3, first.Bottom - 3), 0);
  EXPECT_GT(black(second.Left + 3, second.Top + 3, second.Left + h - 3, second.Bottom - 3), 8);
  CloseList();
  // Brush styles: the solid entry's square is black inside, the clear one's is not.
  lb = OpenList(Row("BrushStyle"), &grab);
  ASSERT_NE(lb, nullptr);
  // The style's enum value serves as the list index, so the list has to keep the order of the
  // enum.
  const TRect solid = lb->ItemRect(bsSolid), clear = lb->ItemRect(bsClear);
  // Every inner pixel must be black. With a row height and an item height of 20 that is 14 * 14 =
  // 196.
  EXPECT_EQ(black(solid.Left + 3, solid.Top + 3, solid.Left + h - 3, solid.Bottom - 3),
            (h - 6) * (solid.Height() - 6));
  EXPECT_EQ(black(clear.Left + 3, clear.Top + 3, clear.Left + h - 3, clear.Bottom - 3), 0);
  CloseList();
  // The model's colour list shows its swatches in the same list box.
  lb = OpenList(Row("Color"), &grab);
  ASSERT_NE(lb, nullptr);
  const Integer red = lb->Items()->IndexOf(u"clRed");
  ASSERT_GE(red, 0);
  // Red may lie below the visible part, so it is scrolled up and the list is grabbed again; the
  // picture from OpenList no longer matches. The item's rectangle is also read only after
  // scrolling.
  lb->SetTopIndex(red);
  ProcessPendingEvents();
  GrabControl(lb, &grab);
  const TRect r = lb->ItemRect(red);
  EXPECT_EQ(ColorToRGB(grab.Canvas()->Pixel(r.Left + 5, (r.Top + r.Bottom) / 2)), ColorToRGB(clRed));
  CloseList();
}

TEST_F(EditorsInInspector, ARefusedNumberShowsTheErrorAndKeepsTheValue) {
  Select({Memo[0]});
  const Integer row = Row("Left");
  ASSERT_GE(row, 0);
  Dialogs.ClearShown();
  // 1e400 is beyond the range of a double, "abc" is no number and the last text is empty. Each
  // must be refused and leave Left at 10.
  for (const char16_t* text : {u"1e400", u"abc", u""}) {
    EXPECT_FALSE(Insp->SetRowValue(row, text)) << U8(text);
    EXPECT_EQ(static_cast<double>(Memo[0]->Left()), 10.0);
  }
  // One message for each refused text, counted from ClearShown on.
  EXPECT_EQ(Dialogs.Shown().size(), 3u);
  // A comma is accepted as the decimal separator, so "12,5" is stored as 12.5.
  EXPECT_TRUE(Insp->SetRowValue(row, u"12,5"));
  EXPECT_EQ(static_cast<double>(Memo[0]->Left()), 12.5);
}

// --- pictures --------------------------------------------------------------------------------

// docs/designer/inspector-properties.png (Memo5 of the sample in centimetres: check boxes, the
// brush and frame-style samples, the brush list open) and docs/designer/inspector-events.png
// (the handler list of OnBeforePrint open), on a real X display (Xvfb) with
// FENWIC_SCREENSHOT_DIR set; ImageMagick's import takes the screen, lists included.
TEST(EditorScreenshots, InspectorPropertiesAndEvents) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  if (!dir || !*dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  // An unset platform passes, since only DISPLAY is needed then. A set one must start with "xcb";
  // "offscreen", for instance, skips the test.
  if (!display || !*display || (platform && std::string(platform).rfind("xcb", 0) != 0))
    GTEST_SKIP() << "no X display";
  if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's import is not installed";
  StartReportLibrary();
  frxRegisterPropertyEditorEntries();
  AddCodeDialects();
  Application->Initialize();
  TfrxReport report(nullptr);
  ASSERT_TRUE(report.LoadFromFile(Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/examples/reports/designer.do3")));
  auto* memo = ObjectAs<TfrxMemoView>(report.FindObject(u"Memo5"));
  ASSERT_NE(memo, nullptr);
  memo->SetWordWrap(true);
  memo->SetBrushStyle(bsFDiagonal);
  memo->Frame()->SetStyle(fsDashDot);
  auto* d = new TfrxDesignerForm(nullptr, &report);
  report.SetDesigner(d);
  d->SetBounds(0, 0, 1100, 990);
  d->Show();
  // Handles events for at least the given time with short sleeps in between, because a real X
  // server shows and resizes windows with some delay.
  auto pump = [](int Ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < end) {
      ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  pump(500);
  d->SetOldUnits(duCM);
  d->SetPage(memo->Page());
  d->SetUnits(duCM);
  // The list is changed directly, so the designer has to be told through OnSelectionChanged before
  // the inspector's rows are read.
  d->SelectedObjects()->Clear();
  d->SelectedObjects()->Add(memo);
  d->OnSelectionChanged(d);
  TfrxObjectInspector* insp = d->Inspector();
  ASSERT_NE(insp, nullptr);
  // Wide enough for the names and the lists.
  if (insp->Parent()) insp->Parent()->SetWidth(330);
  insp->SetWidth(330);
  insp->SetSplitterPos(130);
  pump(300);
  auto row = [&](const char* Name) {
    for (Integer i = 0; i < insp->GetCount(); ++i)
      if (U8(insp->GetName(i)) == Name) return i;
    // The cast gives both return statements the same type, which the deduced return type of a
    // lambda requires.
    return Integer(-1);
  };
  auto shoot = [&](const char* Name) {
    pump(500);
    TPoint o = insp->ClientToScreen(Point(0, 0));
    Integer w = insp->ClientWidth(), h = insp->ClientHeight();
    // An open list may reach beyond the inspector, so the area grows to include it. With the
    // inspector at x = 50 and 330 wide, a popup at 180 that is 250 wide gives 180 + 250 - 50 =
    // 380.
    if (TfrxPopupForm* f = insp->PopupForm()) {
      w = std::max<Integer>(w, f->Left() + f->Width() - o.X);
      h = std::max<Integer>(h, f->Top() + f->Height() - o.Y);
    }
    const std::string file = std::string(dir) + "/" + Name;
    const std::string cmd = "import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                            std::to_string(std::max<Integer>(0, o.X)) + "+" + std::to_string(std::max<Integer>(0, o.Y)) +
                            " +repage '" + file + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  };
  const Integer frame = row("Frame");
  ASSERT_GE(frame, 0);
  // Opens the sub-rows of Frame, which shifts the rows below, so BrushStyle and Style are looked
  // up only afterwards.
  insp->ToggleExpanded(frame);
  const Integer brush = row("BrushStyle");
  ASSERT_GE(brush, 0);
  // Shows that the switch to centimetres has reached the displayed values.
  EXPECT_EQ(U8(insp->GetValue(row("Height"))), "0.50");
  // The frame-style list open below the rows with check boxes and the brush sample.
  const Integer style = row("Style");
  ASSERT_GT(style, frame);
  insp->SetItemIndex(style);
  insp->Box->VertScrollBar()->SetPosition(insp->RowHeight() * 4);
  insp->ComboBtnClick(nullptr);
  ASSERT_NE(insp->PopupLB(), nullptr);
  shoot("inspector-properties.png");
  insp->PopupForm()->FormDeactivate(nullptr);
  pump(300);
  {
    bool alive = false;
    // Compares addresses only and never follows d, so the check holds even if the window has been
    // destroyed. The steps after it do use d.
    for (Integer i = 0; i < Screen->FormCount(); ++i) alive |= Screen->Forms(i) == d;
    ASSERT_TRUE(alive) << "the designer window went away";
  }

  // The third procedure has an extra var CanClose parameter, so the list for OnBeforePrint must
  // show only the first two.
  TStringList script;
  for (const char16_t* l : {u"procedure Memo5OnBeforePrint(Sender: TfrxComponent);", u"begin", u"end;", u"",
                            u"procedure HighlightTotals(Sender: TfrxComponent);", u"begin", u"end;", u"",
                            u"procedure DialogClosed(Sender: TfrxComponent; var CanClose: Boolean);", u"begin",
                            u"end;", u"", u"begin", u"", u"end."})
    script.Add(l);
  d->CodeWindow()->SetLines(&script);
  report.SetScriptLanguage(u"PascalScript");
  insp->Tabs()->SetTabIndex(1);
  pump(200);
  const Integer event = row("OnBeforePrint");
  ASSERT_GE(event, 0);
  insp->SetItemIndex(event);
  std::function<Cardinal()> oldTicks = frxPopupTickCount;
  // A fixed clock reading for this one click, so that opening does not depend on how long ago the
  // previous list closed. The real clock is put back straight after.
  frxPopupTickCount = [] { return Cardinal(900000); };
  insp->ComboBtnClick(nullptr);
  frxPopupTickCount = oldTicks;
  ASSERT_NE(insp->PopupLB(), nullptr);
  EXPECT_EQ(dialogtest::Lines(insp->PopupLB()->Items()),
            (std::vector<std::string>{"Memo5OnBeforePrint", "HighlightTotals"}));
  shoot("inspector-events.png");
  insp->PopupForm()->FormDeactivate(nullptr);
  // The report was changed only in memory for the pictures, so the modified mark is cleared before
  // the window closes.
  d->SetModified(false);
  d->Close();
  Application->ProcessMessages();
  // The report outlives the designer window, so it must not keep the pointer to it.
  report.SetDesigner(nullptr);
}

}  // namespace
