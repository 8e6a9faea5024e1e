// The system memo dialog of the designer.
#include "report/designer/frxEditSysMemo.h"

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Composes one piece of text, FText, from one of three sources: a system variable, an aggregate
// call or free text. Three radio buttons choose the source, and RadioClick keeps just one of them
// checked. FormShow fills the lists and picks the source from the present FText, or shows the
// aggregate group alone when FAggregateOnly is set. Changes to band, dataset, field or expression
// flow through the handlers into UpdateSample, which displays what AggregateText builds; FormHide
// stores the same text on mrOk.
FENWIC_IMPLEMENT_CREATABLE(TfrxSysMemoEditorForm, TForm)

namespace {
// A radio button that heads a group box in place of its caption.
TRadioButton* HeadingRadio(TGroupBox* Group, TComponent* Owner, const String& Caption) {
  // The radio's parent is the group but its owner is the form. Having different parents, the three
  // do not exclude each other by themselves, which is why RadioClick does it.
  auto* rb = frxMakeControl<TRadioButton>(Group, Owner, 8, 0, 150, 17);
  rb->SetCaption(Caption);
  return rb;
}
}  // namespace

TfrxSysMemoEditorForm::TfrxSysMemoEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  // The page-number note below the list takes kNote more pixels than the list alone.
  constexpr Integer kNote = 72;
  // With kNote = 72 the client height is 507: the variable group spans 4 to 128, the aggregate
  // group 134 to 420, the text group 426 to 472, and the buttons start at 476. A change of kNote
  // moves everything below the note together.
  frxSetUpDesignerDialog(this, 290, 435 + kNote, 3300);

  VariableGB = frxMakeControl<TGroupBox>(this, this, 4, 4, 282, 52 + kNote);
  SysVariableRB = HeadingRadio(VariableGB, this, res->GetTextById(3301));
  SysVariableCB = frxMakeControl<TComboBox>(VariableGB, this, 12, 22, 258, 21);
  SysVariableCB->SetDropDownCount(12);
  // The entries come from the resources "vt1" to "vt9", so the list follows the language of the
  // resource table.
  for (Integer i = 1; i <= 9; ++i) SysVariableCB->Items()->Add(res->Get(u"vt" + IntToStr(i)));
  PageNoteL = frxMakeControl<TLabel>(VariableGB, this, 12, 48, 258, kNote - 4);
  PageNoteL->SetAutoSize(false);
  PageNoteL->SetWordWrap(true);
  PageNoteL->SetCaption(res->Get(u"vtPageNote"));

  AggregateGB = frxMakeControl<TGroupBox>(this, this, 4, 62 + kNote, 282, 286);
  AggregateRB = HeadingRadio(AggregateGB, this, res->GetTextById(3302));
  auto row = [&](Integer Id, Integer Y, TLabel*& L) {
    // The label is 13 high beside a field 21 high, so an offset of 4 centres it on its row.
    L = frxMakeControl<TLabel>(AggregateGB, this, 12, Y + 4, 86, 13);
    L->SetCaption(res->GetTextById(Id));
  };
  row(3303, 22, FunctionL);
  FunctionCB = frxMakeControl<TComboBox>(AggregateGB, this, 100, 22, 170, 21);
  FunctionCB->SetStyle(csDropDownList);
  for (const char16_t* f : {u"SUM", u"MIN", u"MAX", u"AVG", u"COUNT"}) FunctionCB->Items()->Add(f);
  // The style allows no typing, so selecting the first entry makes sure that a function is set
  // from the start.
  FunctionCB->SetItemIndex(0);
  row(3304, 50, DataBandL);
  DataBandCB = frxMakeControl<TComboBox>(AggregateGB, this, 100, 50, 170, 21);
  DataBandCB->SetDropDownCount(12);
  row(3305, 78, DataSetL);
  DataSetCB = frxMakeControl<TComboBox>(AggregateGB, this, 100, 78, 170, 21);
  DataSetCB->SetDropDownCount(12);
  row(3306, 106, DataFieldL);
  DataFieldCB = frxMakeControl<TComboBox>(AggregateGB, this, 100, 106, 170, 21);
  DataFieldCB->SetDropDownCount(12);
  row(3307, 134, ExpressionL);
  ExpressionE = frxMakeControl<TfrxComboEdit>(AggregateGB, this, 100, 134, 170, 21);
  CountInvisibleCB = frxMakeControl<TCheckBox>(AggregateGB, this, 12, 164, 258, 17);
  CountInvisibleCB->SetCaption(res->GetTextById(3309));
  RunningTotalCB = frxMakeControl<TCheckBox>(AggregateGB, this, 12, 184, 258, 17);
  RunningTotalCB->SetCaption(res->GetTextById(3310));
  SampleL = frxMakeControl<TLabel>(AggregateGB, this, 12, 208, 258, 66);
  SampleL->SetAutoSize(false);
  SampleL->SetWordWrap(true);
  SampleL->SetTransparent(false);
  SampleL->SetColor(clInfoBk);

  TextGB = frxMakeControl<TGroupBox>(this, this, 4, 354 + kNote, 282, 46);
  TextRB = HeadingRadio(TextGB, this, res->GetTextById(3308));
  TextE = frxMakeControl<TEdit>(TextGB, this, 12, 18, 258, 21);

  frxAddOkCancelButtons(this, 130, 404 + kNote, OkB, CancelB);

  for (TRadioButton* rb : {SysVariableRB, AggregateRB, TextRB}) rb->OnClick = [this](TObject* S) { RadioClick(S); };
  // Both events lead to the same handler, so that a typed name and one picked from the list are
  // treated alike.
  DataBandCB->OnChange = [this](TObject* S) { DataBandCBChange(S); };
  DataBandCB->OnSelect = [this](TObject* S) { DataBandCBChange(S); };
  DataSetCB->OnChange = [this](TObject* S) { DataSetCBChange(S); };
  DataSetCB->OnSelect = [this](TObject* S) { DataSetCBChange(S); };
  DataFieldCB->OnChange = [this](TObject* S) { DataFieldCBChange(S); };
  DataFieldCB->OnSelect = [this](TObject* S) { DataFieldCBChange(S); };
  ExpressionE->OnChange = [this](TObject*) { UpdateSample(); };
  ExpressionE->OnButtonClick = [this](TObject* S) { ExpressionEButtonClick(S); };
  FunctionCB->OnChange = [this](TObject*) { UpdateSample(); };
  FunctionCB->OnSelect = [this](TObject*) { UpdateSample(); };
  CountInvisibleCB->OnClick = [this](TObject*) { UpdateSample(); };
  RunningTotalCB->OnClick = [this](TObject*) { UpdateSample(); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Named as their fields, so that they are found by name.
  frxNameControls({{VariableGB, u"VariableGB"}, {SysVariableRB, u"SysVariableRB"}, {SysVariableCB, u"SysVariableCB"},
                   {PageNoteL, u"PageNoteL"},
                   {AggregateGB, u"AggregateGB"}, {AggregateRB, u"AggregateRB"}, {FunctionCB, u"FunctionCB"},
                   {DataBandCB, u"DataBandCB"}, {DataSetCB, u"DataSetCB"}, {DataFieldCB, u"DataFieldCB"},
                   {ExpressionE, u"ExpressionE"}, {CountInvisibleCB, u"CountInvisibleCB"},
                   {RunningTotalCB, u"RunningTotalCB"}, {SampleL, u"SampleL"}, {TextGB, u"TextGB"},
                   {TextRB, u"TextRB"}, {TextE, u"TextE"}, {OkB, u"OkB"}, {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

TfrxSysMemoEditorForm::~TfrxSysMemoEditorForm() {
  // Freeing the combo boxes must not run the handlers on a half-destroyed form.
  for (TCustomComboBox* c : std::initializer_list<TCustomComboBox*>{DataBandCB, DataSetCB, DataFieldCB, ExpressionE,
                                                                    FunctionCB}) {
    c->OnChange = nullptr;
    c->OnSelect = nullptr;
  }
}

void TfrxSysMemoEditorForm::RadioClick(TObject* Sender) {
  // The radios head different groups, so they exclude each other here.
  for (TRadioButton* rb : {SysVariableRB, AggregateRB, TextRB})
    if (rb != Sender) rb->SetChecked(false);
  // FormShow calls this method directly with the radio it wants, so the check is set here and not
  // left to a mouse click.
  if (auto* rb = ObjectAs<TRadioButton>(Sender)) rb->SetChecked(true);
  // Each heads a group of its own: Tab stops at all three (a radio button alone in its group
  // would otherwise be a stop only while it is checked).
  for (TRadioButton* rb : {SysVariableRB, AggregateRB, TextRB}) rb->SetTabStop(true);
  UpdateSample();
}

void TfrxSysMemoEditorForm::FormShow(TObject*) {
  // While FFilling is set the band, dataset and field handlers return at once, so filling the
  // lists does not clear the expression or look up datasets.
  FFilling = true;
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  FReport = d ? d->Report() : nullptr;
  DataBandCB->Items()->Clear();
  if (d)
    for (Integer i = 0; i < d->Objects()->Count(); ++i)
      if (auto* band = ObjectAs<TfrxDataBand>(static_cast<TObject*>(d->Objects()->Items(i))))
        DataBandCB->Items()->Add(band->Name());
  DataSetCB->Items()->Clear();
  if (FReport) FReport->GetDataSetList(DataSetCB->Items());
  // The text without the line break that ends an object's last line.
  String t = FText;
  // Only one line break is removed: "abc\r\n" becomes "abc", while "abc\n\n" keeps its first "\n".
  // Without this, a variable's name with a break after it would not be found in the list below.
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, u"\r\n") == 0)
    t.resize(t.size() - 2);
  else if (!t.empty() && (t.back() == u'\n' || t.back() == u'\r'))
    t.pop_back();
  FFilling = false;

  if (FAggregateOnly) {
    SetCaption(GetResourceTable()->Get(u"agAggregate"));
    RadioClick(AggregateRB);
    // The other two sources are hidden after AggregateRB is checked, so FormHide can only take the
    // aggregate branch.
    for (TControl* c : std::initializer_list<TControl*>{SysVariableRB, TextRB, SysVariableCB, TextE, VariableGB, TextGB})
      c->SetVisible(false);
    AggregateGB->SetTop(4);
    // The window closes up around the group: at a group height of 286 the buttons move to 304 and
    // the client height becomes 337.
    OkB->SetTop(AggregateGB->Height() + 18);
    CancelB->SetTop(AggregateGB->Height() + 18);
    SetClientHeight(CancelB->Top() + 33);
  } else if (!t.empty() && SysVariableCB->Items()->IndexOf(t) < 0) {
    // A text that is not in the variable list counts as free text; an empty one goes to the
    // variable branch with an empty box.
    RadioClick(TextRB);
    TextE->SetText(t);
    SetActiveControl(TextE);
  } else {
    RadioClick(SysVariableRB);
    SysVariableCB->SetText(t);
  }
  UpdateSample();
}

void TfrxSysMemoEditorForm::FormHide(TObject*) {
  // Any result but mrOk leaves FText as it was.
  if (ModalResult() != mrOk) return;
  if (SysVariableRB->Checked())
    FText = SysVariableCB->Text();
  else if (AggregateRB->Checked())
    FText = u"[" + AggregateText() + u"]";
  else
    FText = TextE->Text();
}

String TfrxSysMemoEditorForm::AggregateText() const {
  const String f = FunctionCB->Text();
  // The two ticks are added up as bits: 1 for CountInvisibleCB and 2 for RunningTotalCB, so both
  // together give 3.
  const Integer flags = (CountInvisibleCB->Checked() ? 1 : 0) + (RunningTotalCB->Checked() ? 2 : 0);
  const String band = DataBandCB->Text();
  String s = f + u"(";
  // COUNT takes no value, only the band: band "Band1" with both ticks gives COUNT(Band1,3).
  // Expression, dataset and field are ignored.
  if (f == u"COUNT") {
    s += band;
    if (flags != 0) s += u"," + IntToStr(flags);
  } else {
    // A written expression wins over dataset and field. With none, dataset "Orders", field
    // "Price", band "Band1" and flag 1 give SUM(<Orders."Price">,Band1,1).
    const String expr = ExpressionE->Text();
    if (!expr.empty())
      s += expr;
    else
      s += u"<" + DataSetCB->Text() + u"." + u"\"" + DataFieldCB->Text() + u"\"" + u">";
    if (!band.empty()) s += u"," + band;
    if (flags != 0) s += u"," + IntToStr(flags);
  }
  return s + u")";
}

void TfrxSysMemoEditorForm::UpdateSample() {
  // The sample is blank unless the aggregate is the chosen source.
  SampleL->SetCaption(AggregateRB->Checked() ? AggregateText() : String());
}

void TfrxSysMemoEditorForm::DataBandCBChange(TObject*) {
  if (FFilling) return;
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  TfrxPage* page = d ? d->Page() : nullptr;
  const String name = DataBandCB->Text();
  // Only a data band of the page brings its dataset; a name of any other object (or of
  // nothing) leaves the dataset as it is.
  auto* band = page && !name.empty() ? ObjectAs<TfrxDataBand>(page->FindObject(name)) : nullptr;
  TfrxDataSet* ds = band ? band->DataSet() : nullptr;
  // User datasets are left out here, so a band that uses one leaves the dataset box unchanged.
  if (ds && !ObjectAs<TfrxUserDataSet>(ds) && FReport) {
    const String alias = FReport->GetAlias(ds);
    const Integer i = DataSetCB->Items()->IndexOf(alias);
    if (i >= 0)
      DataSetCB->SetItemIndex(i);
    else
      DataSetCB->SetText(alias);
    // Called directly, so that the field list belongs to the new dataset whether or not setting
    // the box raised its event.
    DataSetCBChange(nullptr);
  }
  UpdateSample();
}

void TfrxSysMemoEditorForm::DataSetCBChange(TObject*) {
  if (FFilling) return;
  // Emptied before the lookup, so a name that matches no dataset leaves no fields of the previous
  // one on offer.
  DataFieldCB->Items()->Clear();
  if (TfrxDataSet* ds = FReport ? FReport->GetDataset(DataSetCB->Text()) : nullptr)
    ds->GetFieldList(DataFieldCB->Items());
  // AggregateText prefers the expression, so an old one would hide the dataset just chosen.
  ExpressionE->SetText(String());
  UpdateSample();
}

void TfrxSysMemoEditorForm::DataFieldCBChange(TObject*) {
  if (FFilling) return;
  // Cleared for the same reason: the picked field counts only while the expression is empty.
  ExpressionE->SetText(String());
  UpdateSample();
}

void TfrxSysMemoEditorForm::ExpressionEButtonClick(TObject*) {
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  if (!d) return;
  const String s = d->InsertExpression(ExpressionE->Text());
  // An empty result changes nothing, so the expression already there is kept.
  if (!s.empty()) ExpressionE->SetText(s);
  UpdateSample();
}
