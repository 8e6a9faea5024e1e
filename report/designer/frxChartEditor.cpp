/*
 * Lets the user edit a chart object of a report in a modal dialog that works on a copy and writes
 * it back on OK. Three lists run in parallel and must keep the same order: the chart's series, the
 * binding items in SeriesData and the nodes under the tree's root. A click in the tree leads
 * through ChartTreeClick to SelectSeries, which stores the pending changes of the old binding and
 * then shows the new one. FModified marks pending changes, while FUpdating and FTreeUpdating hold
 * back events that the code itself causes. The object inspector comes from a replaceable factory
 * and may be absent.
 */
#include "report/designer/frxChartEditor.h"

#include <algorithm>

#include "platform/chart/gallery/ChartGallery.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxChartHelpers.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxCustomObjectInspector, TComponent)
FENWIC_IMPLEMENT_CREATABLE(TfrxChartEditor, TfrxViewEditor)
FENWIC_IMPLEMENT_CLASS(TfrxChartEditorForm, TForm)

// ---------------------------------------------------------------------------------------
// The inspector interface

namespace {

// A function-local static is built on first use, so a factory can be installed from start-up code
// whatever the order in which source files are initialised.
TfrxObjectInspectorFactory& InspectorFactory() {
  static TfrxObjectInspectorFactory factory;
  return factory;
}

// Called in the base-class initialiser, so a wrong owner raises before TComponent is constructed
// with it.
TComponent* CheckedInspectorOwner(TComponent* AOwner) {
  if (!ObjectAs<TfrxCustomDesigner>(AOwner))
    throw EInvalidOperation(u"The Owner of the object inspector should be TfrxCustomDesigner");
  return AOwner;
}

}  // namespace

TfrxCustomObjectInspector::TfrxCustomObjectInspector(TComponent* AOwner)
    : TComponent(CheckedInspectorOwner(AOwner)) {}

// Hands the previous factory back so that the caller can restore it later. An empty Factory is
// allowed: frxCreateObjectInspector then answers null and the dialog runs without an inspector.
TfrxObjectInspectorFactory frxSetObjectInspectorFactory(TfrxObjectInspectorFactory Factory) {
  TfrxObjectInspectorFactory old = std::move(InspectorFactory());
  InspectorFactory() = std::move(Factory);
  return old;
}

TfrxCustomObjectInspector* frxCreateObjectInspector(TfrxCustomDesigner* Owner) {
  return InspectorFactory() ? InspectorFactory()(Owner) : nullptr;
}

// ---------------------------------------------------------------------------------------
// TfrxChartEditor

bool TfrxChartEditor::Edit() {
  auto* view = ObjectAs<TfrxChartView>(Component());
  if (!view) return false;
  std::unique_ptr<TfrxChartEditorForm> form(new TfrxChartEditorForm(Designer()));
  // The copy must be filled before ShowModal, because FormShow builds the tree from its series.
  // The object in the report is written after mrOk alone, so Cancel discards the whole session,
  // including series that were added or deleted.
  form->Chart()->Assign(view);
  const bool ok = form->ShowModal() == mrOk;
  if (ok) view->Assign(form->Chart());
  return ok;
}

void TfrxChartEditor::GetMenuItems() {
  if (auto* view = ObjectAs<TfrxChartView>(Component())) {
    TfrxResources* res = GetResourceTable();
    AddMenuItem(res->Get(u"ch3D"), 1, view->Chart()->View3D());
    AddMenuItem(res->Get(u"chAxis"), 2, view->Chart()->AxisVisible());
  }
  TfrxViewEditor::GetMenuItems();
}

bool TfrxChartEditor::Execute(Integer Tag, bool Checked) {
  bool result = TfrxViewEditor::Execute(Tag, Checked);
  if (!Designer()) return result;
  TList* sel = Designer()->SelectedObjects();
  // The command goes to the selected charts, not just to the one whose menu was opened. Other
  // kinds of object and charts with rfDontModify are passed over.
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* v = ObjectAs<TfrxChartView>(static_cast<TObject*>(sel->Items(i)));
    if (!v || v->Restrictions().Contains(rfDontModify)) continue;
    if (Tag == 1) v->Chart()->SetView3D(Checked);
    if (Tag == 2) v->Chart()->SetAxisVisible(Checked);
    result = true;
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// The dialog

namespace {

constexpr Integer kComboHeight = 21;
// One row takes 21 + 4 = 25 pixels. ShowSeriesSettings subtracts the combo height plus the same 4
// for a hidden row, so the two places must change together.
constexpr Integer kComboStep = kComboHeight + 4;

// The button glyphs: a plus, a cross and two arrows, 16 x 16 on the transparent colour.
std::unique_ptr<TBitmap> Glyph(Integer Kind) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(16, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 0, 16, 16));
  c->Pen()->SetColor(clBlack);
  switch (Kind) {
    case 0:  // add
      c->Brush()->SetColor(0x00A000);
      c->FillRect(Rect(7, 3, 10, 14));
      c->FillRect(Rect(3, 7, 14, 10));
      break;
    case 1: {  // delete
      c->Pen()->SetColor(0x0000C0);
      c->Pen()->SetWidth(2);
      c->MoveTo(4, 4);
      c->LineTo(12, 12);
      c->MoveTo(12, 4);
      c->LineTo(4, 12);
      break;
    }
    case 2:  // edit
      c->Brush()->SetColor(clNavy);
      c->FillRect(Rect(3, 11, 13, 13));
      break;
    case 3:
    case 4: {  // up, down
      c->Brush()->SetColor(clNavy);
      c->Pen()->SetColor(clNavy);
      const bool up = Kind == 3;
      const TPoint p[] = {Point(8, up ? 3 : 12), Point(13, up ? 9 : 6), Point(3, up ? 9 : 6)};
      c->Polygon(p, 3);
      c->FillRect(Rect(6, up ? 9 : 3, 11, up ? 13 : 7));
      break;
    }
  }
  return b;
}

TSpeedButton* MakeSpeedButton(TWinControl* Parent, TComponent* Owner, const char16_t* Name, Integer Top,
                               Integer GlyphKind, const String& Hint) {
  auto* b = new TSpeedButton(Owner);
  b->SetName(Name);
  b->SetParent(Parent);
  b->SetBounds(2, Top, 24, 24);
  b->SetFlat(true);
  std::unique_ptr<TBitmap> g = Glyph(GlyphKind);
  b->SetGlyph(g.get());
  b->SetHint(Hint);
  b->SetShowHint(true);
  return b;
}

template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char16_t* Name, Integer L, Integer T_, Integer W, Integer H) {
  // Owner comes first in this helper, while frxMakeControl takes the parent first. In the calls
  // below both are controls, so swapped arguments would still compile.
  T* c = frxMakeControl<T>(Parent, Owner, L, T_, W, H);
  c->SetName(Name);
  return c;
}

// A decimal integer (optional sign, digits): the TopN field accepts nothing else.
bool IsDecimalInteger(const String& S) {
  size_t i = 0;
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) ++i;
  // Empty text and a lone sign stop here, since no digit follows. The size of the number is not
  // looked at.
  if (i == S.size()) return false;
  for (; i < S.size(); ++i)
    if (S[i] < u'0' || S[i] > u'9') return false;
  return true;
}

}  // namespace

// Build must run before the inspector is made, because the inspector's box is placed into InspSite
// and its splitter at half of that panel's width. An owner that is not a designer is accepted: the
// report and the inspector are then null, and the code that uses them checks for that.
TfrxChartEditorForm::TfrxChartEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxCustomDesigner* designer = Designer();
  FReport = designer ? designer->Report() : nullptr;
  FChart = new TfrxChartView(FReport);
  Build();
  if (designer) {
    FInspector = frxCreateObjectInspector(designer);
    if (FInspector) {
      FInspector->SetSplitterPos(InspSite->Width() / 2);
      if (TWinControl* box = FInspector->Box()) {
        box->SetParent(InspSite);
        box->SetAlign(alClient);
      }
    }
  }
  OnMouseWheelDown = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
    if (FInspector) FInspector->FormMouseWheelDown(Sender, Shift, MousePos, Handled);
  };
  OnMouseWheelUp = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
    if (FInspector) FInspector->FormMouseWheelUp(Sender, Shift, MousePos, Handled);
  };
  // The tree's image: the chart object's palette picture.
  ChartImages = new TImageList(this);
  ChartImages->SetSize(24, 24);
  {
    TBitmap bmp;
    bmp.SetSize(24, 24);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 24, 24));
    TImageList* objects = GetResourceTable()->ObjectImages();
    // Index 25 is drawn when the list holds at least 26 images; otherwise the picture stays a
    // white square.
    if (objects && objects->Count() > 25) objects->Draw(bmp.Canvas(), 0, 1, 25);
    SplitStripToImageList(&bmp, 24, 24, nullptr, ChartImages);
  }
  ChartTree->SetImages(ChartImages);
  // The height with all six rows. ShowSeriesSettings starts from this value whenever it lays out
  // the rows, so hiding some for one series does not shrink the group further for the next.
  FValuesGBHeight = ValuesGB->Height();
  FormCreate();
  // Filling the controls is no change of a binding.
  FModified = false;
}

TfrxChartEditorForm::~TfrxChartEditorForm() {
  // The controls go with the form's base, after this object's members: their events must
  // not reach it any more (the tree reports its selection changing while it empties).
  ChartTree->OnChange = nullptr;
  ChartTree->OnEditing = nullptr;
  ChartTree->OnEdited = nullptr;
  for (TComboBox* cb : ValuesCB) cb->OnChange = nullptr;
  for (TComboBox* cb : {DatasetsCB, DatabandsCB, GroupsCB, SortCB, XTypeCB}) cb->OnChange = nullptr;
  for (TRadioButton* rb : {DBSourceRB, BandSourceRB, FixedDataRB, GroupSourceRB}) rb->OnClick = nullptr;
  TopNE->OnChange = nullptr;
  TopNCaptionE->OnChange = nullptr;
  UpDown1->OnClick = nullptr;
  OnShow = nullptr;
  OnKeyDown = nullptr;
  OnMouseWheelDown = nullptr;
  OnMouseWheelUp = nullptr;
  // The inspector (and its box inside this dialog) goes before the dialog's controls; the
  // working copy leaves the report.
  delete FInspector;
  FInspector = nullptr;
  FCurSeries = nullptr;
  delete FChart;
  FChart = nullptr;
}

TfrxCustomDesigner* TfrxChartEditorForm::Designer() const { return ObjectAs<TfrxCustomDesigner>(Owner()); }

void TfrxChartEditorForm::Build() {
  SetBorderStyle(bsSizeable);
  SetBorderIcons({biSystemMenu});
  TForm::SetPosition(poScreenCenter);
  SetPixelsPerInch(96);
  SetScaled(false);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  SetClientWidth(527);
  SetClientHeight(470);
  SetKeyPreview(true);
  OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
  OnShow = [this](TObject*) { FormShow(); };

  // The left column: the tree with its buttons, the inspector below.
  ChartTree = Make<TTreeView>(this, this, u"ChartTree", 4, 4, 190, 150);
  ChartTree->SetHideSelection(false);
  ChartTree->OnChange = [this](TObject*, TTreeNode*) {
    if (!FTreeUpdating) ChartTreeClick();
  };
  ChartTree->OnEditing = [this](TObject*, TTreeNode* Node, bool& Allow) { TreeEditing(Node, Allow); };
  ChartTree->OnEdited = [this](TObject*, TTreeNode* Node, String& S) { TreeEdited(Node, S); };
  TreePanel = Make<TPanel>(this, this, u"TreePanel", 194, 4, 28, 150);
  TreePanel->SetBevelOuter(bvNone);
  TreePanel->SetCaption(String());
  AddB = MakeSpeedButton(TreePanel, this, u"AddB", 0, 0, String());
  DeleteB = MakeSpeedButton(TreePanel, this, u"DeleteB", 26, 1, String());
  EditB = MakeSpeedButton(TreePanel, this, u"EditB", 52, 2, String());
  // EditB stays hidden because UPB takes the same place at y = 52; showing it needs the two arrow
  // buttons moved down.
  EditB->SetVisible(false);
  UPB = MakeSpeedButton(TreePanel, this, u"UPB", 52, 3, String());
  DownB = MakeSpeedButton(TreePanel, this, u"DownB", 78, 4, String());
  AddB->OnClick = [this](TObject*) { AddBClick(); };
  DeleteB->OnClick = [this](TObject*) { DeleteBClick(); };
  UPB->OnClick = [this](TObject*) { UPBClick(); };
  DownB->OnClick = [this](TObject*) { DownBClick(); };
  InspSite = Make<TPanel>(this, this, u"InspSite", 4, 158, 218, 246);
  InspSite->SetBevelOuter(bvLowered);
  InspSite->SetCaption(String());

  // The right side: the hint, or the binding panel of the selected series.
  HintL = Make<TLabel>(this, this, u"HintL", 236, 12, 280, 40);
  HintL->SetWordWrap(true);
  // Lies over the same area as HintL; SelectSeries shows one of the two.
  SourcePanel = Make<TPanel>(this, this, u"SourcePanel", 226, 0, 301, 434);
  SourcePanel->SetBevelOuter(bvNone);
  SourcePanel->SetCaption(String());

  DataSourceGB = Make<TGroupBox>(this, SourcePanel, u"DataSourceGB", 4, 4, 293, 126);
  DBSourceRB = Make<TRadioButton>(this, DataSourceGB, u"DBSourceRB", 10, 20, 100, 17);
  BandSourceRB = Make<TRadioButton>(this, DataSourceGB, u"BandSourceRB", 10, 46, 100, 17);
  FixedDataRB = Make<TRadioButton>(this, DataSourceGB, u"FixedDataRB", 10, 72, 100, 17);
  GroupSourceRB = Make<TRadioButton>(this, DataSourceGB, u"GroupSourceRB", 10, 98, 100, 17);
  DatasetsCB = Make<TComboBox>(this, DataSourceGB, u"DatasetsCB", 114, 18, 170, kComboHeight);
  DatasetsCB->SetStyle(csDropDownList);
  DatabandsCB = Make<TComboBox>(this, DataSourceGB, u"DatabandsCB", 114, 44, 170, kComboHeight);
  DatabandsCB->SetStyle(csDropDownList);
  GroupsCB = Make<TComboBox>(this, DataSourceGB, u"GroupsCB", 114, 96, 170, kComboHeight);
  GroupsCB->SetStyle(csDropDownList);
  for (TRadioButton* rb : {DBSourceRB, BandSourceRB, FixedDataRB, GroupSourceRB})
    rb->OnClick = [this](TObject*) { SourceRBClick(); };
  DatasetsCB->OnChange = [this](TObject*) { DatasetsCBClick(); };
  DatabandsCB->OnChange = [this](TObject*) { DatabandsCBClick(); };
  GroupsCB->OnChange = [this](TObject*) { GroupsCBClick(); };

  ValuesGB = Make<TGroupBox>(this, SourcePanel, u"ValuesGB", 4, 136, 293, 20 + 6 * kComboStep);
  static const char16_t* const labelNames[6] = {u"Values1L", u"Values2L", u"Values3L",
                                                u"Values4L", u"Values5L", u"Values6L"};
  static const char16_t* const comboNames[6] = {u"Values1CB", u"Values2CB", u"Values3CB",
                                                u"Values4CB", u"Values5CB", u"Values6CB"};
  for (Integer k = 0; k < 6; ++k) {
    const Integer top = 18 + k * kComboStep;
    ValuesL[k] = Make<TLabel>(this, ValuesGB, labelNames[k], 10, top + 3, 100, 14);
    ValuesCB[k] = Make<TComboBox>(this, ValuesGB, comboNames[k], 114, top, 170, kComboHeight);
    ValuesCB[k]->OnChange = [this](TObject*) { MarkModified(); };
  }

  OptionsGB = Make<TGroupBox>(this, SourcePanel, u"OptionsGB", 4, ValuesGB->Top() + ValuesGB->Height() + 8, 293, 124);
  SortLbl = Make<TLabel>(this, OptionsGB, u"SortLbl", 10, 21, 100, 14);
  SortCB = Make<TComboBox>(this, OptionsGB, u"SortCB", 114, 18, 170, kComboHeight);
  SortCB->SetStyle(csDropDownList);
  SortCB->OnChange = [this](TObject*) { MarkModified(); };
  ShowTopLbl = Make<TLabel>(this, OptionsGB, u"ShowTopLbl", 10, 47, 100, 14);
  TopNE = Make<TEdit>(this, OptionsGB, u"TopNE", 114, 44, 60, kComboHeight);
  TopNE->SetText(u"0");
  TopNE->OnChange = [this](TObject*) { MarkModified(); };
  UpDown1 = Make<TUpDown>(this, OptionsGB, u"UpDown1", 174, 44, 16, kComboHeight);
  UpDown1->SetMax(1000000);
  // A thousands separator would put text such as "1,000" into TopNE, which IsDecimalInteger
  // refuses.
  UpDown1->SetThousands(false);
  UpDown1->SetAssociate(TopNE);
  UpDown1->OnClick = [this](TObject*, TUDBtnType) { MarkModified(); };
  CaptionLbl = Make<TLabel>(this, OptionsGB, u"CaptionLbl", 10, 73, 100, 14);
  TopNCaptionE = Make<TEdit>(this, OptionsGB, u"TopNCaptionE", 114, 70, 170, kComboHeight);
  TopNCaptionE->OnChange = [this](TObject*) { MarkModified(); };
  XLbl = Make<TLabel>(this, OptionsGB, u"XLbl", 10, 99, 100, 14);
  XTypeCB = Make<TComboBox>(this, OptionsGB, u"XTypeCB", 114, 96, 170, kComboHeight);
  XTypeCB->SetStyle(csDropDownList);
  XTypeCB->OnChange = [this](TObject*) { MarkModified(); };

  frxAddOkCancelButtons(this, 369, 440, OkB, CancelB);
  OkB->SetName(u"OkB");
  CancelB->SetName(u"CancelB");
  // OK closes only after the inspector and the panel were stored without an error.
  OkB->SetModalResult(mrNone);
  OkB->OnClick = [this](TObject*) { OkBClick(); };
}

void TfrxChartEditorForm::FormCreate() {
  TfrxResources* res = GetResourceTable();
  SetCaption(res->GetTextById(4100));
  AddB->SetHint(res->GetTextById(4101));
  DeleteB->SetHint(res->GetTextById(4102));
  EditB->SetHint(res->GetTextById(4103));
  UPB->SetHint(u"Move Series Up");
  DownB->SetHint(u"Move Series Down");
  BandSourceRB->SetCaption(res->GetTextById(4104));
  FixedDataRB->SetCaption(res->GetTextById(4105));
  DBSourceRB->SetCaption(res->GetTextById(4106));
  GroupSourceRB->SetCaption(res->Get(u"chGroupSource"));
  DataSourceGB->SetCaption(res->GetTextById(4107));
  ValuesGB->SetCaption(res->GetTextById(4108));
  HintL->SetCaption(res->GetTextById(4109));
  OptionsGB->SetCaption(res->GetTextById(4114));
  ShowTopLbl->SetCaption(res->GetTextById(4115));
  CaptionLbl->SetCaption(res->GetTextById(4116));
  SortLbl->SetCaption(res->GetTextById(4117));
  XLbl->SetCaption(res->GetTextById(4126));
  OkB->SetCaption(res->GetTextById(1));
  CancelB->SetCaption(res->GetTextById(2));
  // Item indexes are the enumeration values.
  XTypeCB->Items()->Clear();
  XTypeCB->Items()->Add(res->Get(u"chxtText"));
  XTypeCB->Items()->Add(res->Get(u"chxtNumber"));
  XTypeCB->Items()->Add(res->Get(u"chxtDate"));
  SortCB->Items()->Clear();
  SortCB->Items()->Add(res->Get(u"chsoNone"));
  SortCB->Items()->Add(res->Get(u"chsoAscending"));
  SortCB->Items()->Add(res->Get(u"chsoDescending"));
  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  // Mirroring comes after Build has placed the controls. ShowSeriesSettings later changes tops,
  // heights and visibility but no horizontal position, so it does not undo the mirroring.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

void TfrxChartEditorForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == 112) GetResourceTable()->Help(this);
}

TTreeNode* TfrxChartEditorForm::RootNode() const { return ChartTree->Items()->GetFirstNode(); }

// Joins the kind and the name, as in "Bar - Series1" for a series described as "Bar". TreeEdited
// cuts off the same prefix to get the name back, so the separator and the fallback to the class
// name must stay equal in both.
String TfrxChartEditorForm::NodeText(TChartSeries* Series) {
  String desc = GetSeriesDescription(Series->ClassType());
  if (desc.empty()) desc = Series->ClassName();
  return desc + u" - " + Series->Name();
}

// With Before, the node is inserted in front of it at the same level; without, it becomes the last
// child of the root. Callers must pick the place that matches the series index.
TTreeNode* TfrxChartEditorForm::AddSeriesNode(TChartSeries* Series, TTreeNode* Before) {
  TTreeNode* node = Before ? ChartTree->Items()->Insert(Before, NodeText(Series))
                           : ChartTree->Items()->AddChild(RootNode(), NodeText(Series));
  node->SetImageIndex(0);
  node->SetSelectedIndex(0);
  return node;
}

// The change event is held back and ChartTreeClick is called once by hand, so the panel is
// refreshed also when Node was selected already and no event would come. The flag is cleared even
// when the selection throws, since a flag left on would make the tree deaf to later selections.
void TfrxChartEditorForm::SelectNode(TTreeNode* Node) {
  FTreeUpdating = true;
  try {
    ChartTree->SetSelected(Node);
  } catch (...) {
    FTreeUpdating = false;
    throw;
  }
  FTreeUpdating = false;
  if (ChartTree->CanFocus()) ChartTree->SetFocus();
  ChartTreeClick();
}

void TfrxChartEditorForm::FormShow() {
  DatasetsCB->Items()->Clear();
  if (FReport) FReport->GetDataSetList(DatasetsCB->Items(), false);
  DatabandsCB->Items()->Clear();
  GroupsCB->Items()->Clear();
  if (TfrxCustomDesigner* d = Designer())
    if (TList* objs = d->Objects())
      for (Integer i = 0; i < objs->Count(); ++i) {
        auto* o = static_cast<TObject*>(objs->Items(i));
        if (auto* band = ObjectAs<TfrxDataBand>(o)) DatabandsCB->Items()->Add(band->Name());
        if (auto* group = ObjectAs<TfrxGroupHeader>(o)) GroupsCB->Items()->Add(group->Name());
      }

  // Clearing and filling the tree changes its selection; without the flag those events would run
  // ChartTreeClick on a half-built tree.
  FTreeUpdating = true;
  ChartTree->Items()->Clear();
  TTreeNode* root = ChartTree->Items()->AddChild(nullptr, u"Chart");
  root->SetImageIndex(0);
  root->SetSelectedIndex(0);
  for (Integer i = 0; i < ChartControl()->SeriesCount(); ++i) AddSeriesNode(ChartControl()->Series(i), nullptr);
  ChartTree->FullExpand();
  ChartTree->SetSelected(root);
  FTreeUpdating = false;
  SelectSeries(nullptr);

  // Equal minimum and maximum heights let the user widen the dialog but not change its height; the
  // width at showing is the narrowest allowed.
  Constraints()->SetMinWidth(Width());
  Constraints()->SetMinHeight(Height());
  Constraints()->SetMaxHeight(Height());
}

void TfrxChartEditorForm::ChartTreeClick() {
  TTreeNode* node = ChartTree->Selected();
  if (!node) return;
  // The absolute index counts the tree from the top, with the root as 0. Series nodes have no
  // children, so node 3 belongs to binding 2. A node without a binding item changes nothing.
  const Integer index = node->AbsoluteIndex();
  if (index <= 0) {
    SelectSeries(nullptr);
    return;
  }
  TfrxSeriesData* data = FChart->SeriesData();
  if (index - 1 < data->Count()) SelectSeries(data->Items(index - 1));
}

void TfrxChartEditorForm::SelectSeries(TfrxSeriesItem* Item) {
  // Pending edits are stored while FCurSeries and the controls still belong to the old item. A bad
  // TopN text raises here, before the current item is switched, and the edits stay pending.
  if (FModified) ApplySeriesSettings();
  FCurSeries = Item;
  // Without an item the inspector shows the whole chart; with one, it shows the series at the
  // item's index, which relies on both lists having the same order.
  TObject* inspected = ChartControl();
  if (Item) {
    const Integer index = Item->Index();
    inspected = ChartControl()->Series(index);
    UPB->SetEnabled(index > 0);
    DownB->SetEnabled(index < ChartControl()->SeriesCount() - 1);
  }
  if (FInspector) FInspector->Inspect({inspected});
  const bool selected = Item != nullptr;
  SourcePanel->SetVisible(selected);
  DeleteB->SetVisible(selected);
  UPB->SetVisible(selected);
  DownB->SetVisible(selected);
  HintL->SetVisible(!SourcePanel->Visible());
  ShowSeriesSettings();
}

void TfrxChartEditorForm::FillFieldLists(TfrxDataSet* DataSet) {
  TStringList fields;
  String alias;
  if (DataSet) {
    DataSet->GetFieldList(&fields);
    alias = FReport ? FReport->GetAlias(DataSet) : DataSet->UserName();
  }
  for (TComboBox* cb : ValuesCB) {
    // These combos also take free text, so what they held is put back after the list is replaced,
    // even when the new list does not contain it. With alias Orders and field Total the list entry
    // reads Orders."Total".
    const String text = cb->GetText();
    cb->Items()->Clear();
    for (Integer i = 0; i < fields.Count(); ++i) cb->Items()->Add(alias + u".\"" + fields[i] + u"\"");
    if (cb->GetText() != text) cb->SetText(text);
  }
}

void TfrxChartEditorForm::ShowSeriesSettings() {
  if (!FCurSeries) return;
  FUpdating = true;
  // Clears FUpdating on every way out, an exception included. If it stayed on, MarkModified would
  // ignore the user's later edits.
  struct TDone {
    bool& F;
    ~TDone() { F = false; }
  } done{FUpdating};
  TfrxSeriesItem* item = FCurSeries;
  switch (item->DataType()) {
    case dtDBData: DBSourceRB->SetChecked(true); break;
    case dtBandData: BandSourceRB->SetChecked(true); break;
    case dtFixedData: FixedDataRB->SetChecked(true); break;
    case dtGroupData: GroupSourceRB->SetChecked(true); break;
  }

  // The slots the series kind uses; the values group shrinks by every hidden combo.
  TStringList names;
  {
    // The helper names the value slots of this kind of series in one text, separated by
    // semicolons; the number of names decides how many rows are shown.
    std::unique_ptr<TfrxSeriesHelper> helper = CreateSeriesHelper(ChartControl()->Series(item->Index()));
    SplitToStrings(helper->GetParamNames(), &names, u';');
  }
  Integer height = FValuesGBHeight;
  for (Integer k = 2; k <= 6; ++k) {
    // The first row is not touched and stays visible. With two names, k = 2 is shown (2 > 1) and k
    // = 3 to 6 are hidden: for combos 21 high the group drops by 4 x 25 = 100 from 170 to 70, and
    // OptionsGB moves up to 136 + 70 + 8 = 214.
    const bool shown = names.Count() > k - 1;
    ValuesCB[k - 1]->SetVisible(shown);
    ValuesL[k - 1]->SetVisible(shown);
    if (!shown) height -= ValuesCB[k - 1]->Height() + 4;
  }
  ValuesGB->SetHeight(height);
  OptionsGB->SetTop(ValuesGB->Top() + ValuesGB->Height() + 8);
  for (Integer k = 0; k < std::min<Integer>(names.Count(), 6); ++k) ValuesL[k]->SetCaption(names[k]);

  // The lists start empty, then the data set, the band and the group may fill them in turn, so a
  // later one replaces what an earlier one offered. An object whose name is not in its combo gets
  // index -1, shown as no choice.
  FillFieldLists(nullptr);
  if (TfrxDataSet* ds = item->DataSet()) {
    const String alias = FReport ? FReport->GetAlias(ds) : ds->UserName();
    const Integer i = DatasetsCB->Items()->IndexOf(alias);
    DatasetsCB->SetItemIndex(i);
    if (i >= 0) FillFieldLists(ds);
  } else {
    DatasetsCB->SetItemIndex(-1);
  }
  if (TfrxDataBand* band = item->DataBand()) {
    const Integer i = DatabandsCB->Items()->IndexOf(band->Name());
    DatabandsCB->SetItemIndex(i);
    FillFieldLists(i >= 0 ? band->DataSet() : nullptr);
  } else {
    DatabandsCB->SetItemIndex(-1);
  }
  if (TfrxGroupHeader* group = item->GroupHeader()) {
    const Integer i = GroupsCB->Items()->IndexOf(group->Name());
    GroupsCB->SetItemIndex(i);
    if (i >= 0) FillFieldLists(GroupDataSet(group));
  } else {
    GroupsCB->SetItemIndex(-1);
  }
  // The texts come after the lists, because FillFieldLists puts back what the combos held for the
  // previous series. Sources count from 1, so combo 0 shows Source(1).
  for (Integer k = 0; k < 6; ++k) ValuesCB[k]->SetText(item->Source(k + 1));
  // A group's points take their label from its condition.
  ValuesCB[0]->SetEnabled(item->DataType() != dtGroupData);

  TopNE->SetText(IntToStr(item->TopN()));
  TopNCaptionE->SetText(item->TopNCaption());
  SortCB->SetItemIndex(item->SortOrder());
  XTypeCB->SetItemIndex(item->XType());
}

void TfrxChartEditorForm::ApplySeriesSettings() {
  TfrxSeriesItem* item = FCurSeries;
  if (!item) return;
  // The TopN text is checked first, so a bad one leaves the whole binding as it was.
  const String topText = Trim(TopNE->GetText());
  if (!IsDecimalInteger(topText)) throw EConvertError(u"'" + TopNE->GetText() + u"' is not a valid integer value");
  const Integer topN = StrToInt(topText);

  if (DBSourceRB->Checked())
    item->SetDataType(dtDBData);
  else if (BandSourceRB->Checked())
    item->SetDataType(dtBandData);
  else if (FixedDataRB->Checked())
    item->SetDataType(dtFixedData);
  else if (GroupSourceRB->Checked())
    item->SetDataType(dtGroupData);

  // The combos hold names, which are looked up in the report again. No choice, no report or an
  // object of another class gives null, and that null is stored too, so a cleared combo removes
  // the old link.
  TfrxDataBand* band = nullptr;
  if (DatabandsCB->ItemIndex() >= 0 && FReport)
    band = ObjectAs<TfrxDataBand>(FReport->FindObject(DatabandsCB->Items()->Strings(DatabandsCB->ItemIndex())));
  item->SetDataBand(band);
  TfrxDataSet* ds = nullptr;
  if (DatasetsCB->ItemIndex() >= 0 && FReport)
    ds = FReport->GetDataset(DatasetsCB->Items()->Strings(DatasetsCB->ItemIndex()));
  item->SetDataSet(ds);
  item->SetGroupHeader(ChosenGroup());

  for (Integer k = 0; k < 6; ++k) item->SetSource(k + 1, ValuesCB[k]->GetText());
  if (SortCB->ItemIndex() >= soNone && SortCB->ItemIndex() <= soDescending)
    item->SetSortOrder(static_cast<TfrxSeriesSortOrder>(SortCB->ItemIndex()));
  item->SetTopN(topN);
  item->SetTopNCaption(TopNCaptionE->GetText());
  if (XTypeCB->ItemIndex() >= xtText && XTypeCB->ItemIndex() <= xtDate)
    item->SetXType(static_cast<TfrxSeriesXType>(XTypeCB->ItemIndex()));
  // Cleared last, so that an exception above leaves the changes marked as pending.
  if (!FUpdating) FModified = false;
}

void TfrxChartEditorForm::MarkModified() {
  // Setting the controls from code can raise the same events as the user does; with FUpdating on
  // they are not taken for edits.
  if (!FUpdating) FModified = true;
}

void TfrxChartEditorForm::DatasetsCBClick() {
  if (FUpdating) return;
  TfrxDataSet* ds = nullptr;
  if (DatasetsCB->ItemIndex() >= 0 && FReport)
    ds = FReport->GetDataset(DatasetsCB->Items()->Strings(DatasetsCB->ItemIndex()));
  FillFieldLists(ds);
  MarkModified();
}

void TfrxChartEditorForm::DatabandsCBClick() {
  if (FUpdating) return;
  TfrxDataSet* ds = nullptr;
  if (DatabandsCB->ItemIndex() >= 0 && FReport)
    if (auto* band = ObjectAs<TfrxDataBand>(
            FReport->FindObject(DatabandsCB->Items()->Strings(DatabandsCB->ItemIndex()))))
      ds = band->DataSet();
  FillFieldLists(ds);
  MarkModified();
}

TfrxGroupHeader* TfrxChartEditorForm::ChosenGroup() const {
  if (GroupsCB->ItemIndex() < 0 || !FReport) return nullptr;
  return ObjectAs<TfrxGroupHeader>(FReport->FindObject(GroupsCB->Items()->Strings(GroupsCB->ItemIndex())));
}

TfrxDataSet* TfrxChartEditorForm::GroupDataSet(TfrxGroupHeader* Group) const {
  // Takes the data band nearest below the header among the children of the same parent: the
  // smallest Top that is greater than the group's. For a group at 100 and bands at 40, 160 and 220
  // it is the one at 160. A band at exactly 100 does not count, and without a match the result is
  // null.
  TfrxDataBand* below = nullptr;
  if (Group && Group->Parent())
    if (const TList* kids = Group->Parent()->ChildrenIfAny())
      for (Integer i = 0; i < kids->Count(); ++i)
        if (auto* band = ObjectAs<TfrxDataBand>(static_cast<TObject*>(kids->Items(i))))
          if (band->Top() > Group->Top() && (!below || band->Top() < below->Top())) below = band;
  return below ? below->DataSet() : nullptr;
}

void TfrxChartEditorForm::GroupsCBClick() {
  if (FUpdating) return;
  FillFieldLists(GroupDataSet(ChosenGroup()));
  MarkModified();
}

void TfrxChartEditorForm::SourceRBClick() {
  if (FUpdating) return;
  // The chosen data set, band or group belongs to the former kind of source and is dropped; the
  // value texts stay, so expressions need not be typed again.
  DatasetsCB->SetItemIndex(-1);
  DatabandsCB->SetItemIndex(-1);
  GroupsCB->SetItemIndex(-1);
  FillFieldLists(nullptr);
  ValuesCB[0]->SetEnabled(!GroupSourceRB->Checked());
  MarkModified();
}

void TfrxChartEditorForm::AddBClick() {
  TChartSeriesClass cls = nullptr;
  TClass function = nullptr;
  if (!ShowSeriesGallery(this, cls, function) || !cls) return;
  TChartSeries* s = CreateNewSeries(ChartControl(), cls, function);
  // The binding item is appended together with the series, so that both stand at the same index;
  // the tree node goes to the end for the same reason.
  FChart->SeriesData()->Add();
  // A pie is shown without axes and walls and with the orthogonal view off. These are settings of
  // the whole chart, so the kind added last decides for the series already there.
  const bool pie = s->InheritsFrom(TPieSeries::StaticClass());
  ChartControl()->View3DOptions()->SetOrthogonal(!pie);
  ChartControl()->SetAxisVisible(!pie);
  ChartControl()->SetView3DWalls(!pie);
  TTreeNode* node = AddSeriesNode(s, nullptr);
  if (TTreeNode* root = RootNode()) root->Expand(false);
  SelectNode(node);
}

void TfrxChartEditorForm::DeleteBClick() {
  TfrxSeriesItem* item = FCurSeries;
  if (!item) return;
  const Integer index = item->Index();
  // The deleted binding's pending changes go with it.
  FModified = false;
  FCurSeries = nullptr;
  // The inspector may still show the series, so it is moved to the chart before the series is
  // deleted.
  if (FInspector) FInspector->Inspect({ChartControl()});
  delete ChartControl()->Series(index);
  FChart->SeriesData()->Delete(index);
  FTreeUpdating = true;
  if (TTreeNode* root = RootNode())
    if (index < root->Count()) root->Item(index)->Delete();
  FTreeUpdating = false;
  SelectNode(RootNode());
}

void TfrxChartEditorForm::UPBClick() {
  TfrxSeriesItem* item = FCurSeries;
  if (!item) return;
  const Integer index = item->Index();
  if (index <= 0) return;
  TChartSeries* s = ChartControl()->Series(index);
  // Series, binding item and node move together. For index 2 the node at 2 is deleted and a new
  // one is inserted before the node at 1. The item stays the same object, so pending edits in the
  // panel are still stored to it when SelectNode runs.
  ChartControl()->SeriesUp(s);
  item->SetIndex(index - 1);
  TTreeNode* root = RootNode();
  FTreeUpdating = true;
  root->Item(index)->Delete();
  TTreeNode* node = AddSeriesNode(s, root->Item(index - 1));
  FTreeUpdating = false;
  SelectNode(node);
}

void TfrxChartEditorForm::DownBClick() {
  TfrxSeriesItem* item = FCurSeries;
  if (!item) return;
  const Integer index = item->Index();
  if (index >= ChartControl()->SeriesCount() - 1) return;
  TChartSeries* s = ChartControl()->Series(index);
  ChartControl()->SeriesDown(s);
  item->SetIndex(index + 1);
  TTreeNode* root = RootNode();
  FTreeUpdating = true;
  // After the deletion the node that followed sits at index, so the new node goes before index +
  // 1. With A, B, C, D and B moving, A, C, D remain and B goes before D; when C moves, index + 1 =
  // 3 equals the count and C is added at the end.
  root->Item(index)->Delete();
  // Before the node that followed the next one, or last.
  TTreeNode* node = AddSeriesNode(s, index + 1 < root->Count() ? root->Item(index + 1) : nullptr);
  FTreeUpdating = false;
  SelectNode(node);
}

void TfrxChartEditorForm::TreeEditing(TTreeNode* Node, bool& AllowEdit) {
  AllowEdit = Node && Node->Parent() != nullptr;
}

void TfrxChartEditorForm::TreeEdited(TTreeNode* Node, String& S) {
  if (!Node || !Node->Parent()) return;
  const Integer index = Node->Index();
  if (index < 0 || index >= ChartControl()->SeriesCount()) return;
  TChartSeries* s = ChartControl()->Series(index);
  // The name is what follows the kind's description, or the whole text when the user
  // replaced that too.
  String desc = GetSeriesDescription(s->ClassType());
  if (desc.empty()) desc = s->ClassName();
  const String prefix = desc + u" - ";
  String name = S.size() >= prefix.size() && S.compare(0, prefix.size(), prefix) == 0 ? S.substr(prefix.size()) : S;
  try {
    s->SetName(Trim(name));
  } catch (const Exception& e) {
    // A name the component refuses: the series and its node keep the old one.
    S = NodeText(s);
    if (Application) Application->HandleException(this, e);
    return;
  }
  // The node gets the text built from the name the series really has, so the kind is back in front
  // even if the user typed over it.
  S = NodeText(s);
}

void TfrxChartEditorForm::OkBClick() {
  if (FInspector) FInspector->FormDeactivate(this);
  // Deselecting stores the pending binding. If its TopN text is bad, the exception leaves before
  // the modal result is set, and the dialog stays open with the edits in place.
  SelectSeries(nullptr);
  SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------------------
// Registration

void frxChartEditorStartup() {
  GetComponentEditorRegistry()->Register(TfrxChartView::StaticClass(), TfrxChartEditor::StaticClass());
  // The lists name the properties, separated by semicolons, that the inspector is not to show for
  // these classes. The series' Name is among them; in this dialog it is changed through the tree.
  HideInspectorProperties(
      TChart::StaticClass(),
      u"Align;AllowPanning;AllowZoom;Anchors;AnimatedZoom;AnimatedZoomSteps;AutoSize;BackImage;BackImageInside;"
      u"BackImageMode;BevelInner;BevelOuter;BevelWidth;BorderStyle;BorderWidth;ClipPoints;Color;Constraints;Cursor;"
      u"DragCursor;DragKind;DragMode;DockSite;Enabled;Foot;Frame;Height;HelpContext;HelpType;HelpKeyword;Hint;Left;"
      u"Locked;MarginBottom;MarginLeft;MarginRight;MarginTop;MaxPointsPerPage;Name;Page;ParentColor;ParentShowHint;"
      u"PopupMenu;PrintProportional;ScaleLastPage;ScrollMouseButton;SeriesList;ShowHint;TabOrder;TabStop;Tag;Top;"
      u"UseDockManager;Visible;Width");
  HideInspectorProperties(TChartSeries::StaticClass(), u"ColorSource;Cursor;DataSource;Name;ParentChart;Tag;XLabelsSource");
  HideInspectorProperties(TfrxChartView::StaticClass(), u"SeriesData;BrushStyle");
}

void frxChartEditorShutdown() {
  if (TfrxComponentEditorCollection* reg = GetComponentEditorRegistry()) reg->UnRegister(TfrxChartEditor::StaticClass());
}
