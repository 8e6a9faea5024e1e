// The chart editor: the dialog on a chart without series, the binding panel per series kind,
// pending changes when selecting and deleting, moving and renaming series, adding through the
// gallery, the field lists, a TopN text that is no number, OK and Cancel through the
// component editor, the context items, and the inspector it borrows from the designer (a
// recording stand-in here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/gallery/ChartGallery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxChartEditor.h"
#include "report/model/frxChart.h"
#include "report/model/frxClass.h"
#include "tests/TestText.h"

namespace {

// The designer as the chart editor sees it: its report, its page's objects, the selection.
class TChartTestDesigner : public TfrxCustomDesigner {
 public:
  explicit TChartTestDesigner(TfrxReport* R) : TfrxCustomDesigner(nullptr, R) {}
};

// Records what the dialog asks of the inspector.
class TRecordingInspector : public TfrxCustomObjectInspector {
 public:
  explicit TRecordingInspector(TComponent* AOwner) : TfrxCustomObjectInspector(AOwner) {
    FBox = new TPanel(this);
    FBox->SetCaption(u"inspector");
  }
  Integer SplitterPos() const override { return FSplitter; }
  void SetSplitterPos(Integer Value) override { FSplitter = Value; }
  TWinControl* Box() const override { return FBox; }
  void Inspect(const std::vector<TObject*>& Objects) override { Inspected.push_back(Objects); }
  void FormDeactivate(TObject*) override { ++Deactivated; }
  void FormMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) override {
    ++WheelDown;
    Handled = true;
  }
  void FormMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) override {
    ++WheelUp;
    Handled = true;
  }
  std::vector<std::vector<TObject*>> Inspected;
  Integer Deactivated = 0, WheelDown = 0, WheelUp = 0;
  TPanel* FBox;
  Integer FSplitter = 0;
};

TRecordingInspector* gInspector = nullptr;

class TPeople : public TfrxUserDataSet {
 public:
  explicit TPeople(TComponent* AOwner) : TfrxUserDataSet(AOwner) {
    SetUserName(u"People");
    Fields()->SetText(u"Name\r\nAge");
  }
};

// A report with a dataset, a page with two data bands and a chart view; the designer shows
// the page; a recording inspector is installed.
struct Rig {
  Rig() {
    frxClassStartup();
    oldFactory = frxSetObjectInspectorFactory([](TfrxCustomDesigner* Owner) {
      gInspector = new TRecordingInspector(Owner);
      return gInspector;
    });
    report = std::make_unique<TfrxReport>(nullptr);
    people = std::make_unique<TPeople>(nullptr);
    report->DataSets()->Add(people.get());
    page = new TfrxReportPage(report.get());
    page->SetName(u"Page1");
    master = new TfrxMasterData(page);
    master->SetName(u"MasterData1");
    master->SetDataSet(people.get());
    detail = new TfrxDetailData(page);
    detail->SetName(u"DetailData1");
    chart = new TfrxChartView(page);
    chart->SetName(u"Chart1");
    designer = std::make_unique<TChartTestDesigner>(report.get());
    for (TfrxComponent* c : {static_cast<TfrxComponent*>(master), static_cast<TfrxComponent*>(detail),
                             static_cast<TfrxComponent*>(chart), static_cast<TfrxComponent*>(report.get()),
                             static_cast<TfrxComponent*>(page)})
      designer->Objects()->Add(c);
  }
  ~Rig() {
    form.reset();
    designer.reset();
    report.reset();
    frxSetObjectInspectorFactory(oldFactory);
    gInspector = nullptr;
  }
  // The dialog on a copy of the chart, shown (without a modal loop).
  TfrxChartEditorForm* Open() {
    form = std::make_unique<TfrxChartEditorForm>(designer.get());
    form->Chart()->Assign(chart);
    form->FormShow();
    return form.get();
  }
  TTreeNode* Node(Integer AbsoluteIndex) { return form->ChartTree->Items()->Item(AbsoluteIndex); }
  // The user selecting a node: the selection, then the dialog's handler (called here
  // directly, so that its errors reach the test instead of the application's handler).
  void Click(Integer AbsoluteIndex) {
    TTVChangedEvent handler = std::move(form->ChartTree->OnChange);
    form->ChartTree->OnChange = nullptr;
    form->ChartTree->SetSelected(Node(AbsoluteIndex));
    form->ChartTree->OnChange = std::move(handler);
    form->ChartTreeClick();
  }
  std::vector<std::string> TreeTexts() {
    std::vector<std::string> r;
    for (Integer i = 0; i < form->ChartTree->Items()->Count(); ++i) r.push_back(U8(Node(i)->Text()));
    return r;
  }
  // The user typing into a value combo.
  void Type(TComboBox* Combo, const String& Text) {
    Combo->SetText(Text);
    Combo->Change();
  }
  TfrxObjectInspectorFactory oldFactory;
  std::unique_ptr<TfrxReport> report;
  std::unique_ptr<TPeople> people;
  TfrxReportPage* page;
  TfrxMasterData* master;
  TfrxDetailData* detail;
  TfrxChartView* chart;
  std::unique_ptr<TChartTestDesigner> designer;
  std::unique_ptr<TfrxChartEditorForm> form;
};

// The designed height of the values group: what a kind with six slots shows.
Integer DesignedValuesHeight(Rig& r) {
  TfrxChartEditorForm* f = r.form.get();
  return f->ValuesGB->Height() + [&] {
    Integer hidden = 0;
    for (Integer k = 1; k < 6; ++k)
      if (!f->ValuesCB[k]->Visible()) hidden += f->ValuesCB[k]->Height() + 4;
    return hidden;
  }();
}

}  // namespace

TEST(ChartEditor, AChartWithoutSeriesShowsTheRootAndTheHint) {
  Rig r;
  TfrxChartEditorForm* f = r.Open();
  EXPECT_EQ(f->ClientWidth(), 527);
  EXPECT_EQ(f->ClientHeight(), 470);
  EXPECT_EQ(U8(f->Caption()), "Chart Editor");
  EXPECT_EQ(r.TreeTexts(), std::vector<std::string>{"Chart"});
  EXPECT_FALSE(f->SourcePanel->Visible());
  EXPECT_TRUE(f->HintL->Visible());
  EXPECT_EQ(U8(f->HintL->Caption()), "Select the chart series or add a new one.");
  EXPECT_FALSE(f->DeleteB->Visible());
  EXPECT_FALSE(f->UPB->Visible());
  EXPECT_FALSE(f->EditB->Visible());
  EXPECT_TRUE(f->AddB->Visible());
  EXPECT_EQ(U8(f->AddB->Hint()), "Add Series");
  EXPECT_EQ(U8(f->UPB->Hint()), "Move Series Up");
  // The inspector sits in its site, split in half, and shows the chart control.
  ASSERT_NE(gInspector, nullptr);
  EXPECT_EQ(gInspector->Box()->Parent(), f->InspSite);
  EXPECT_EQ(gInspector->SplitterPos(), f->InspSite->Width() / 2);
  ASSERT_FALSE(gInspector->Inspected.empty());
  EXPECT_EQ(gInspector->Inspected.back(), std::vector<TObject*>{f->Chart()->Chart()});
  // The dialog can be widened but not made taller.
  EXPECT_EQ(f->Constraints()->MinWidth(), f->Width());
  EXPECT_EQ(f->Constraints()->MaxHeight(), f->Height());
  EXPECT_EQ(f->Constraints()->MaxWidth(), 0);
  // Texts by number and key; the combos' items are the enumerations in order.
  EXPECT_EQ(U8(f->DataSourceGB->Caption()), "Data Source");
  EXPECT_EQ(U8(f->XLbl->Caption()), "X Axis");
  EXPECT_EQ(U8(f->SortCB->Items()->Text()), "None\r\nAscending\r\nDescending\r\n");
  EXPECT_EQ(U8(f->XTypeCB->Items()->Text()), "Text\r\nNumeric\r\nDate\r\n");
  EXPECT_EQ(U8(f->TopNE->GetText()), "0");
  // The datasets of the report and the data bands of the designed page.
  EXPECT_EQ(U8(f->DatasetsCB->Items()->Text()), "People\r\n");
  EXPECT_EQ(U8(f->DatabandsCB->Items()->Text()), "MasterData1\r\nDetailData1\r\n");
  // The wheel goes to the inspector.
  bool handled = false;
  f->OnMouseWheelDown(f, {}, TPoint{}, handled);
  f->OnMouseWheelUp(f, {}, TPoint{}, handled);
  EXPECT_EQ(gInspector->WheelDown, 1);
  EXPECT_EQ(gInspector->WheelUp, 1);
  EXPECT_FALSE(f->Modified());
}

TEST(ChartEditor, TheValuesPanelShowsTheKindsSlots) {
  const struct {
    TfrxChartSeries Kind;
    Integer Shown;
    std::vector<std::string> Labels;
  } cases[] = {
      {csPie, 3, {"Label", "Pie", "Color (optional)"}},
      {csGantt, 5, {"Label", "Start", "End", "Y", "Next task"}},
      {csArrow, 6, {"Label", "X0", "Y0", "X1", "Y1", "Color (optional)"}},
      {csBar, 4, {"Label", "Y", "X (optional)", "Color (optional)"}},
  };
  Integer designed = -1;
  for (const auto& c : cases) {
    Rig r;
    r.chart->AddSeries(c.Kind);
    TfrxChartEditorForm* f = r.Open();
    r.Click(1);
    ASSERT_EQ(f->CurSeries(), f->Chart()->SeriesData()->Items(0));
    EXPECT_TRUE(f->SourcePanel->Visible());
    EXPECT_FALSE(f->HintL->Visible());
    Integer shown = 0;
    Integer hiddenHeights = 0;
    for (Integer k = 0; k < 6; ++k) {
      EXPECT_EQ(f->ValuesCB[k]->Visible(), f->ValuesL[k]->Visible());
      if (f->ValuesCB[k]->Visible()) {
        ++shown;
        EXPECT_EQ(U8(f->ValuesL[k]->Caption()), c.Labels[size_t(k)]);
      } else {
        hiddenHeights += f->ValuesCB[k]->Height() + 4;
      }
    }
    EXPECT_EQ(shown, c.Shown) << int(c.Kind);
    const Integer d = DesignedValuesHeight(r);
    if (designed < 0) designed = d;
    EXPECT_EQ(d, designed);
    EXPECT_EQ(f->ValuesGB->Height(), designed - hiddenHeights);
    if (c.Kind == csPie) EXPECT_EQ(f->ValuesGB->Height(), designed - 3 * f->ValuesCB[5]->Height() - 12);
    EXPECT_EQ(f->OptionsGB->Top(), f->ValuesGB->Top() + f->ValuesGB->Height() + 8);
    // The inspector shows the series.
    EXPECT_EQ(gInspector->Inspected.back(), std::vector<TObject*>{f->Chart()->Chart()->Series(0)});
    EXPECT_FALSE(f->Modified());
  }
}

TEST(ChartEditor, ThePanelShowsTheBindingAndItsFieldLists) {
  Rig r;
  r.chart->AddSeries(csBar);
  TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
  item->SetDataType(dtBandData);
  item->SetDataBand(r.master);
  item->SetSource(2, u"<People.\"Age\">");
  item->SetSortOrder(soDescending);
  item->SetTopN(4);
  item->SetTopNCaption(u"Rest");
  item->SetXType(xtDate);
  TfrxChartEditorForm* f = r.Open();
  r.Click(1);
  EXPECT_TRUE(f->BandSourceRB->Checked());
  EXPECT_EQ(f->DatabandsCB->ItemIndex(), 0);
  EXPECT_EQ(f->DatasetsCB->ItemIndex(), -1);
  EXPECT_EQ(U8(f->ValuesCB[1]->GetText()), "<People.\"Age\">");
  EXPECT_EQ(U8(f->ValuesCB[0]->Items()->Text()), "People.\"Name\"\r\nPeople.\"Age\"\r\n");
  EXPECT_EQ(U8(f->TopNE->GetText()), "4");
  EXPECT_EQ(U8(f->TopNCaptionE->GetText()), "Rest");
  EXPECT_EQ(f->SortCB->ItemIndex(), soDescending);
  EXPECT_EQ(f->XTypeCB->ItemIndex(), xtDate);
  EXPECT_FALSE(f->Modified());
  // A radio button clears both lists' selection and the field lists, and marks a change.
  f->DBSourceRB->SetChecked(true);
  f->SourceRBClick();
  EXPECT_EQ(f->DatabandsCB->ItemIndex(), -1);
  EXPECT_EQ(f->ValuesCB[0]->Items()->Count(), 0);
  EXPECT_EQ(U8(f->ValuesCB[1]->GetText()), "<People.\"Age\">");
  EXPECT_TRUE(f->Modified());
  // Choosing the dataset fills the lists.
  f->DatasetsCB->SetItemIndex(0);
  f->DatasetsCBClick();
  EXPECT_EQ(f->ValuesCB[5]->Items()->Count(), 2);
  f->OkBClick();
  EXPECT_EQ(f->ModalResult(), mrOk);
  TfrxSeriesItem* copy = f->Chart()->SeriesData()->Items(0);
  EXPECT_EQ(copy->DataType(), dtDBData);
  EXPECT_EQ(copy->DataSet(), r.people.get());
  EXPECT_EQ(copy->DataBand(), nullptr);
  EXPECT_EQ(copy->TopN(), 4);
  EXPECT_EQ(copy->XType(), xtDate);
  EXPECT_EQ(gInspector->Deactivated, 1);
  // The edited view itself is untouched until the component editor copies the result back.
  EXPECT_EQ(item->DataType(), dtBandData);
}

// The group source: the page's group headers to choose from, the fields of the data band the
// group heads in the value lists, the label taken from the group (its box disabled), and the
// binding stored and shown again.
TEST(ChartEditor, AGroupsValuesAreChosenAsTheSource) {
  Rig r;
  auto* group = new TfrxGroupHeader(r.page);
  group->SetName(u"GroupHeader1");
  group->SetCondition(u"<People.\"Age\">");
  group->SetTop(10);
  r.master->SetTop(40);
  r.detail->SetTop(80);
  r.designer->Objects()->Add(group);
  r.chart->AddSeries(csBar);
  TfrxChartEditorForm* f = r.Open();
  EXPECT_EQ(U8(f->GroupSourceRB->Caption()), "Group totals");
  EXPECT_EQ(U8(f->GroupsCB->Items()->Text()), "GroupHeader1\r\n");
  r.Click(1);
  EXPECT_TRUE(f->ValuesCB[0]->Enabled());
  f->GroupSourceRB->SetChecked(true);
  f->SourceRBClick();
  EXPECT_FALSE(f->ValuesCB[0]->Enabled());
  f->GroupsCB->SetItemIndex(0);
  f->GroupsCBClick();
  EXPECT_EQ(U8(f->ValuesCB[1]->Items()->Text()), "People.\"Name\"\r\nPeople.\"Age\"\r\n");
  r.Type(f->ValuesCB[1], u"<People.\"Age\">");
  EXPECT_TRUE(f->Modified());
  r.Click(0);
  TfrxSeriesItem* item = f->Chart()->SeriesData()->Items(0);
  EXPECT_EQ(item->DataType(), dtGroupData);
  EXPECT_EQ(item->GroupHeader(), group);
  EXPECT_EQ(item->DataBand(), nullptr);
  EXPECT_EQ(item->DataSet(), nullptr);
  EXPECT_EQ(U8(item->Source(2)), "<People.\"Age\">");
  // Shown again as stored.
  r.Click(1);
  EXPECT_TRUE(f->GroupSourceRB->Checked());
  EXPECT_EQ(f->GroupsCB->ItemIndex(), 0);
  EXPECT_FALSE(f->ValuesCB[0]->Enabled());
  EXPECT_EQ(f->ValuesCB[1]->Items()->Count(), 2);
  EXPECT_FALSE(f->Modified());
  // Another source gives the label box back and forgets the group.
  f->BandSourceRB->SetChecked(true);
  f->SourceRBClick();
  EXPECT_TRUE(f->ValuesCB[0]->Enabled());
  EXPECT_EQ(f->GroupsCB->ItemIndex(), -1);
  r.Click(0);
  EXPECT_EQ(item->DataType(), dtBandData);
  EXPECT_EQ(item->GroupHeader(), nullptr);
}

TEST(ChartEditor, PendingChangesAreStoredOnSelectionAndDroppedOnDelete) {
  Rig r;
  r.chart->AddSeries(csBar);
  r.chart->AddSeries(csLine);
  r.chart->AddSeries(csPie);
  TfrxChartEditorForm* f = r.Open();
  TfrxSeriesData* data = f->Chart()->SeriesData();
  r.Click(1);
  r.Type(f->ValuesCB[0], u"<People.\"Name\">");
  EXPECT_TRUE(f->Modified());
  r.Click(2);  // the first binding is stored
  EXPECT_EQ(U8(data->Items(0)->Source(1)), "<People.\"Name\">");
  EXPECT_FALSE(f->Modified());
  EXPECT_EQ(U8(f->ValuesCB[0]->GetText()), "");
  // Editing the second, then deleting it: nothing of it is stored anywhere.
  r.Type(f->ValuesCB[0], u"lost");
  TfrxSeriesItem* third = data->Items(2);
  f->DeleteBClick();
  ASSERT_EQ(data->Count(), 2);
  ASSERT_EQ(f->Chart()->Chart()->SeriesCount(), 2);
  EXPECT_EQ(data->Items(1), third);
  EXPECT_EQ(f->Chart()->Chart()->Series(1)->ClassType(), TPieSeries::StaticClass());
  EXPECT_EQ(U8(data->Items(0)->Source(1)), "<People.\"Name\">");
  EXPECT_EQ(U8(third->Source(1)), "");
  EXPECT_EQ(f->CurSeries(), nullptr);
  EXPECT_EQ(f->ChartTree->Selected(), r.Node(0));
  EXPECT_EQ(r.TreeTexts(), (std::vector<std::string>{"Chart", "Bar - ", "Pie - "}));
  EXPECT_FALSE(f->SourcePanel->Visible());
}

TEST(ChartEditor, MovingSeriesKeepsSeriesItemsAndNodesParallel) {
  Rig r;
  for (TfrxChartSeries k : {csBar, csLine, csPie}) r.chart->AddSeries(k);
  TfrxChartEditorForm* f = r.Open();
  TCustomChart* c = f->Chart()->Chart();
  for (Integer i = 0; i < 3; ++i) c->Series(i)->SetName(u"S" + IntToStr(i));
  f->FormShow();
  TfrxSeriesData* data = f->Chart()->SeriesData();
  std::vector<TfrxSeriesItem*> items = {data->Items(0), data->Items(1), data->Items(2)};
  // Moves at the ends are not offered.
  r.Click(1);
  EXPECT_FALSE(f->UPB->Enabled());
  EXPECT_TRUE(f->DownB->Enabled());
  r.Click(3);
  EXPECT_TRUE(f->UPB->Enabled());
  EXPECT_FALSE(f->DownB->Enabled());
  // The second-last down: its node becomes the root's last child.
  r.Click(2);
  r.Type(f->ValuesCB[0], u"moved");
  f->DownBClick();
  EXPECT_EQ(r.TreeTexts(), (std::vector<std::string>{"Chart", "Bar - S0", "Pie - S2", "Line - S1"}));
  EXPECT_EQ(r.Node(3), r.Node(0)->GetLastChild());
  EXPECT_EQ(f->ChartTree->Selected(), r.Node(3));
  EXPECT_EQ(U8(c->Series(2)->Name()), "S1");
  EXPECT_EQ(data->Items(2), items[1]);
  EXPECT_EQ(f->CurSeries(), items[1]);
  EXPECT_EQ(U8(items[1]->Source(1)), "moved");
  EXPECT_FALSE(f->DownB->Enabled());
  // And up twice to the top.
  f->UPBClick();
  f->UPBClick();
  EXPECT_EQ(r.TreeTexts(), (std::vector<std::string>{"Chart", "Line - S1", "Bar - S0", "Pie - S2"}));
  EXPECT_EQ(data->Items(0), items[1]);
  EXPECT_EQ(U8(c->Series(0)->Name()), "S1");
  EXPECT_FALSE(f->UPB->Enabled());
  EXPECT_EQ(f->ChartTree->Selected(), r.Node(1));
}

TEST(ChartEditor, AddingThroughTheGalleryAndRenamingInTheTree) {
  Rig r;
  r.chart->AddSeries(csBar);
  TfrxChartEditorForm* f = r.Open();
  TChartSeriesClass answer = TPieSeries::StaticClass();
  TSeriesGalleryChooser old = SetSeriesGalleryChooser([&](TChartSeriesClass& S, TClass& F) {
    if (!answer) return false;
    S = answer;
    F = nullptr;
    return true;
  });
  r.Click(1);
  r.Type(f->ValuesCB[1], u"stored on add");
  f->AddBClick();
  TCustomChart* c = f->Chart()->Chart();
  ASSERT_EQ(c->SeriesCount(), 2);
  ASSERT_EQ(f->Chart()->SeriesData()->Count(), 2);
  EXPECT_EQ(U8(f->Chart()->SeriesData()->Items(0)->Source(2)), "stored on add");
  EXPECT_EQ(r.TreeTexts(), (std::vector<std::string>{"Chart", "Bar - ", "Pie - Series1"}));
  EXPECT_EQ(f->CurSeries(), f->Chart()->SeriesData()->Items(1));
  EXPECT_FALSE(c->AxisVisible());
  answer = nullptr;
  f->AddBClick();
  EXPECT_EQ(c->SeriesCount(), 2);
  SetSeriesGalleryChooser(old);

  // Renaming: the root cannot be edited; the text after the kind becomes the name.
  bool allow = true;
  f->ChartTree->OnEditing(f->ChartTree, r.Node(0), allow);
  EXPECT_FALSE(allow);
  allow = false;
  f->ChartTree->OnEditing(f->ChartTree, r.Node(2), allow);
  EXPECT_TRUE(allow);
  String s = u"Pie - Cities";
  f->ChartTree->OnEdited(f->ChartTree, r.Node(2), s);
  EXPECT_EQ(U8(c->Series(1)->Name()), "Cities");
  EXPECT_EQ(U8(s), "Pie - Cities");
  s = u"Towns";
  f->ChartTree->OnEdited(f->ChartTree, r.Node(2), s);
  EXPECT_EQ(U8(c->Series(1)->Name()), "Towns");
  EXPECT_EQ(U8(s), "Pie - Towns");
  // A name the component refuses: the error is reported, the old name stays.
  std::vector<std::string> errors;
  TExceptionEvent oldHandler = Application->OnException;
  Application->OnException = [&](TObject*, const Exception& E) { errors.push_back(U8(E.Message())); };
  s = u"Pie - 9 bad name";
  f->ChartTree->OnEdited(f->ChartTree, r.Node(2), s);
  Application->OnException = oldHandler;
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(U8(c->Series(1)->Name()), "Towns");
  EXPECT_EQ(U8(s), "Pie - Towns");
}

TEST(ChartEditor, ABadTopNIsRejectedWithNothingStored) {
  Rig r;
  r.chart->AddSeries(csBar);
  TfrxChartEditorForm* f = r.Open();
  r.Click(1);
  TfrxSeriesItem* item = f->Chart()->SeriesData()->Items(0);
  f->FixedDataRB->SetChecked(true);
  f->SourceRBClick();
  r.Type(f->ValuesCB[0], u"a;b");
  f->TopNE->SetText(u"5a");
  EXPECT_THROW(f->OkBClick(), EConvertError);
  EXPECT_EQ(f->ModalResult(), mrNone);
  EXPECT_EQ(item->DataType(), dtDBData);
  EXPECT_EQ(U8(item->Source(1)), "");
  EXPECT_EQ(item->TopN(), 0);
  EXPECT_TRUE(f->Modified());
  // Also when another node is selected; fixed, OK stores everything.
  EXPECT_THROW(r.Click(0), EConvertError);
  EXPECT_EQ(U8(item->Source(1)), "");
  f->TopNE->SetText(u" 12 ");
  f->OkBClick();
  EXPECT_EQ(f->ModalResult(), mrOk);
  EXPECT_EQ(item->TopN(), 12);
  EXPECT_EQ(item->DataType(), dtFixedData);
  EXPECT_EQ(U8(item->Source(1)), "a;b");
}

TEST(ChartEditor, EditCopiesBackOnOkOnly) {
  for (bool ok : {true, false}) {
    Rig r;
    r.chart->AddSeries(csBar);
    r.chart->SeriesData()->Items(0)->SetSource(1, u"before");
    TfrxChartEditor editor;
    editor.Setup(r.chart, r.designer.get(), nullptr);
    EXPECT_TRUE(editor.HasEditor());
    Application->QueueCall([&] {
      TfrxChartEditorForm* f = nullptr;
      for (Integer i = 0; i < r.designer->ComponentCount(); ++i)
        if (auto* x = ObjectAs<TfrxChartEditorForm>(r.designer->Components(i))) f = x;
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->Chart()->Report(), r.report.get());
      f->ChartTree->SetSelected(f->ChartTree->Items()->Item(1));
      f->ChartTreeClick();
      f->ValuesCB[0]->SetText(u"after");
      f->ValuesCB[0]->Change();
      f->Chart()->Chart()->SetView3D(false);
      if (ok)
        f->OkBClick();
      else
        SimulateKey(f->ChartTree, VK_ESCAPE);
    });
    EXPECT_EQ(editor.Edit(), ok);
    EXPECT_EQ(U8(r.chart->SeriesData()->Items(0)->Source(1)), ok ? "after" : "before");
    EXPECT_EQ(r.chart->Chart()->View3D(), !ok);
    EXPECT_EQ(U8(r.chart->Name()), "Chart1");
    // The working copy left the report with the dialog.
    EXPECT_EQ(r.report->Objects()->Count(), 1);
  }
}

TEST(ChartEditor, ContextItemsSwitchTheSelectedChartsThatMayBeModified) {
  Rig r;
  auto* second = new TfrxChartView(r.page);
  auto* locked = new TfrxChartView(r.page);
  locked->SetRestrictions({rfDontModify});
  for (TfrxChartView* v : {r.chart, second, locked}) r.designer->SelectedObjects()->Add(v);
  TPopupMenu menu(nullptr);
  TfrxChartEditor editor;
  editor.Setup(r.chart, r.designer.get(), &menu);
  r.chart->Chart()->SetAxisVisible(false);
  editor.GetMenuItems();
  ASSERT_GE(menu.Items()->Count(), 6);
  EXPECT_EQ(U8(menu.Items()->Items(0)->Caption()), "3D View");
  EXPECT_TRUE(menu.Items()->Items(0)->Checked());
  EXPECT_EQ(menu.Items()->Items(0)->Tag(), 1);
  EXPECT_EQ(U8(menu.Items()->Items(1)->Caption()), "Show Axis");
  EXPECT_FALSE(menu.Items()->Items(1)->Checked());
  EXPECT_EQ(menu.Items()->Items(2)->Tag(), 50);
  EXPECT_TRUE(editor.Execute(1, false));
  EXPECT_FALSE(r.chart->Chart()->View3D());
  EXPECT_FALSE(second->Chart()->View3D());
  EXPECT_TRUE(locked->Chart()->View3D());
  EXPECT_TRUE(editor.Execute(2, true));
  EXPECT_TRUE(second->Chart()->AxisVisible());
  EXPECT_TRUE(locked->Chart()->AxisVisible());  // untouched (on from its creation)
  EXPECT_TRUE(editor.Execute(77, true));        // a chart view is selected: true whatever the tag
  r.designer->SelectedObjects()->Clear();
  r.designer->SelectedObjects()->Add(locked);
  EXPECT_FALSE(editor.Execute(1, false));
  EXPECT_TRUE(locked->Chart()->View3D());
  // The registry gives this editor for chart views.
  std::unique_ptr<TfrxComponentEditor> fromRegistry(
      GetComponentEditorRegistry()->GetComponentEditor(r.chart, r.designer.get(), nullptr));
  ASSERT_NE(fromRegistry, nullptr);
  EXPECT_EQ(fromRegistry->ClassType(), TfrxChartEditor::StaticClass());
}

TEST(ChartEditor, TheInspectorBelongsToTheDesigner) {
  frxClassStartup();
  TPanel notADesigner(nullptr);
  try {
    TRecordingInspector i(&notADesigner);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(U8(e.Message()), "The Owner of the object inspector should be TfrxCustomDesigner");
  }
  // Without an inspector the dialog works with an empty site.
  TfrxReport report(nullptr);
  TChartTestDesigner designer(&report);
  TfrxObjectInspectorFactory old = frxSetObjectInspectorFactory(nullptr);
  {
    TfrxChartEditorForm f(&designer);
    f.Chart()->AddSeries(csPie);
    f.FormShow();
    f.ChartTree->SetSelected(f.ChartTree->Items()->Item(1));
    f.ChartTreeClick();
    EXPECT_EQ(f.Inspector(), nullptr);
    EXPECT_EQ(f.InspSite->ControlCount(), 0);
    f.OkBClick();
    EXPECT_EQ(f.ModalResult(), mrOk);
  }
  frxSetObjectInspectorFactory(old);
}

TEST(ChartEditor, MirroredForRightToLeftLanguages) {
  Rig r;
  SetUserDefaultLangIDForTesting(1037);  // Hebrew
  TfrxChartEditorForm* f = r.Open();
  SetUserDefaultLangIDForTesting(0);
  EXPECT_EQ(f->ChartTree->Left(), 527 - 4 - 190);
  EXPECT_EQ(f->OkB->Left(), 527 - 369 - 75);
  EXPECT_LT(f->SourcePanel->Left(), f->ChartTree->Left());
  // Inside the groups too: the combos stand left of their radio buttons.
  EXPECT_LT(f->DatasetsCB->Left(), f->DBSourceRB->Left());
  EXPECT_LT(f->ValuesCB[0]->Left(), f->ValuesL[0]->Left());
  EXPECT_TRUE(f->KeyPreview());
}

TEST(ChartEditor, RegistrationsOfTheChartUnits) {
  frxClassStartup();
  bool found = false;
  TfrxObjectCollection* reg = GetObjectRegistry();
  for (Integer i = 0; i < reg->Count(); ++i)
    if (reg->Items(i)->ClassRef == TfrxChartView::StaticClass()) {
      found = true;
      EXPECT_EQ(reg->Items(i)->ButtonImageIndex, 25);
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(GetClass(u"TfrxChartObject"), TfrxChartObject::StaticClass());
  EXPECT_EQ(GetClass(u"TfrxChartView"), TfrxChartView::StaticClass());
  // The inspector's model leaves out the hidden properties.
  auto names = [](TObject* Obj) {
    std::vector<std::string> r;
    TfrxPropertyList list;
    list.SetComponent(Obj);
    for (Integer i = 0; i < list.Count(); ++i) r.push_back(U8(list.Items(i)->Editor()->GetName()));
    return r;
  };
  auto has = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  TfrxChartView view(nullptr);
  view.AddSeries(csBar);
  const auto chartProps = names(view.Chart());
  EXPECT_FALSE(has(chartProps, "Color"));
  EXPECT_FALSE(has(chartProps, "BevelOuter"));
  EXPECT_TRUE(has(chartProps, "Legend"));
  EXPECT_TRUE(has(chartProps, "View3D"));
  const auto seriesProps = names(view.Chart()->Series(0));
  EXPECT_FALSE(has(seriesProps, "ParentChart"));
  EXPECT_TRUE(has(seriesProps, "Marks"));
  const auto viewProps = names(&view);
  EXPECT_FALSE(has(viewProps, "BrushStyle"));
  EXPECT_TRUE(has(viewProps, "IgnoreNulls"));
}

// For the screenshot: an inspector that lists the inspected object's properties and values
// through the inspector's model (the designer's grid is not part of this library).
class TListInspector : public TRecordingInspector {
 public:
  explicit TListInspector(TComponent* AOwner) : TRecordingInspector(AOwner) {
    FList = new TListBox(this);
  }
  TWinControl* Box() const override { return FList; }
  void Inspect(const std::vector<TObject*>& Objects) override {
    TRecordingInspector::Inspect(Objects);
    FList->Items()->Clear();
    if (Objects.empty()) return;
    TfrxPropertyList list(ObjectAs<TfrxCustomDesigner>(Owner()));
    list.SetComponent(Objects[0]);
    for (Integer i = 0; i < list.Count(); ++i) {
      TfrxPropertyEditor* e = list.Items(i)->Editor();
      String value;
      try {
        value = e->GetValue();
      } catch (const Exception&) {
      }
      FList->Items()->Add(e->GetName() + u" = " + value);
    }
  }
  TListBox* FList;
};

TEST(ChartEditor, Screenshot) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  Rig r;
  frxSetObjectInspectorFactory([](TfrxCustomDesigner* Owner) -> TfrxCustomObjectInspector* {
    auto* i = new TListInspector(Owner);
    gInspector = i;
    return i;
  });
  r.chart->AddSeries(csPie);
  r.chart->AddSeries(csBar);
  r.chart->Chart()->Series(0)->SetName(u"Cities");
  r.chart->Chart()->Series(1)->SetName(u"Ages");
  TfrxSeriesItem* item = r.chart->SeriesData()->Items(0);
  item->SetDataSet(r.people.get());
  item->SetSource(1, u"<People.\"Name\">");
  item->SetSource(2, u"<People.\"Age\">");
  item->SetTopN(5);
  item->SetTopNCaption(u"Other");
  r.form = std::make_unique<TfrxChartEditorForm>(r.designer.get());
  TfrxChartEditorForm* f = r.form.get();
  f->Chart()->Assign(r.chart);
  f->Show();
  r.Click(1);
  ProcessPendingEvents();
  SaveControlScreenshot(f, Utf8ToString(std::string(dir) + "/chart-editor.png"));
  f->Hide();
}
