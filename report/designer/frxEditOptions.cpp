// The designer's options dialog.
#include "report/designer/frxEditOptions.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Builds a modal form in code and moves a designer window's working options into its controls and
// back. The constructor creates the controls and ties the form's events to the methods: FormShow
// fills the controls through FillControls, OnCloseQuery runs CheckNumbers when the result is OK,
// and FormHide writes the values to the designer. CheckNumbers and FormHide parse the same texts
// with the same ranges, so the two must change together. The two colours live in FWColor and
// FTColor between filling and write-back. Restoring the defaults refills the controls and then
// leaves by the same OK path.
FENWIC_IMPLEMENT_CREATABLE(TfrxOptionsEditor, TForm)

namespace {
// A whole number of Text between Min and Max; EConvertError otherwise.
Integer ReadWholeNumber(const String& Text, Integer Min, Integer Max) {
  Integer v = 0;
  // Blanks around the number are dropped, so " 12 " reads as 12, while an empty text, 12.5 or a
  // value too large for Integer fails here.
  if (!TryStrToInt(Trim(Text), v)) throw EConvertError(Format(SInvalidInteger, {Text}));
  if (v < Min || v > Max)
    throw EConvertError(Format(u"'%s' is not between %d and %d", {Text, Min, Max}));
  return v;
}
}  // namespace

TfrxOptionsEditor::TfrxOptionsEditor(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 349, 536, 3000);
  SetBorderIcons({biSystemMenu});

  auto label = [&](Integer X, Integer Y, Integer Id, bool Header = false) {
    TLabel* l = frxMakeControl<TLabel>(this, this, X, Y, 60, 13);
    l->SetCaption(res->GetTextById(Id));
    if (Header) l->Font()->SetStyle({fsBold});
    return l;
  };
  auto check = [&](Integer X, Integer Y, Integer W, Integer Id) {
    TCheckBox* c = frxMakeControl<TCheckBox>(this, this, X, Y, W, 17);
    c->SetCaption(res->GetTextById(Id));
    return c;
  };
  // The three buttons have the form itself as parent, which makes them one group: checking one
  // clears the others. Another radio button placed straight on the form would join them.
  auto radio = [&](Integer Y, Integer Id) {
    TRadioButton* r = frxMakeControl<TRadioButton>(this, this, 24, Y, 140, 17);
    r->SetCaption(res->GetTextById(Id));
    return r;
  };
  auto edit = [&](Integer X, Integer Y, Integer W) { return frxMakeControl<TEdit>(this, this, X, Y, W, 21); };
  // csDropDown lets the user type a text that is not in the list, so a size such as 13 can be
  // entered and CheckNumbers has to parse the size boxes like the plain edits.
  auto combo = [&](Integer X, Integer Y, Integer W) {
    TComboBox* c = frxMakeControl<TComboBox>(this, this, X, Y, W, 21);
    c->SetStyle(csDropDown);
    c->SetDropDownCount(12);
    return c;
  };

  // Grid.
  Label1 = label(8, 8, 3001, true);
  Label2 = label(24, 28, 3002);
  Label3 = label(176, 28, 3003);
  CMRB = radio(48, 3018);
  CME = edit(176, 46, 64);
  Label13 = label(246, 50, 3013);
  InchesRB = radio(72, 3019);
  InchesE = edit(176, 70, 64);
  Label14 = label(246, 74, 3014);
  PixelsRB = radio(96, 3020);
  PixelsE = edit(176, 94, 64);
  Label15 = label(246, 98, 3015);
  Label4 = label(24, 124, 3004);
  DialogFormE = edit(176, 120, 64);
  Label16 = label(246, 124, 3016);
  ShowGridCB = check(24, 148, 148, 3021);
  AlignGridCB = check(176, 148, 160, 3022);

  // Fonts.
  Label6 = label(8, 176, 3006, true);
  // A row per editor, a column for the font's name and one for its size.
  Label9 = label(112, 196, 3009);
  Label10 = label(276, 196, 3010);
  Label7 = label(24, 216, 3007);
  CodeWindowFontCB = combo(112, 212, 156);
  CodeWindowSizeCB = combo(276, 212, 60);
  Label8 = label(24, 244, 3008);
  MemoEditorFontCB = combo(112, 240, 156);
  MemoEditorSizeCB = combo(276, 240, 60);
  for (TComboBox* c : {CodeWindowSizeCB, MemoEditorSizeCB})
    for (const char16_t* s : {u"8", u"9", u"10", u"11", u"12", u"14"}) c->Items()->Add(s);
  ObjectFontCB = check(24, 272, 312, 3024);

  // Colors.
  Label11 = label(8, 312, 3011, true);
  WorkspaceB = frxMakeControl<TButton>(this, this, 24, 330, 120, 25);
  WorkspaceB->SetCaption(res->GetTextById(3025));
  WorkspacePB = frxMakeControl<TPaintBox>(this, this, 164, 332, 161, 21);
  ToolB = frxMakeControl<TButton>(this, this, 24, 360, 120, 25);
  ToolB->SetCaption(res->GetTextById(3026));
  ToolPB = frxMakeControl<TPaintBox>(this, this, 164, 362, 161, 21);
  LCDCB = check(24, 390, 312, 3027);

  // Other.
  Label5 = label(8, 416, 3005, true);
  EditAfterInsCB = check(24, 436, 166, 3023);
  BandsCaptionsCB = check(194, 436, 150, 3032);
  DropFieldsCB = check(24, 456, 166, 3029);
  FreeBandsCB = check(194, 456, 150, 3028);
  StartupCB = check(24, 476, 166, 3030);
  Label12 = label(194, 478, 3012);
  GapE = edit(298, 474, 32);
  Label17 = label(334, 478, 3017);

  RestoreDefaultsB = frxMakeControl<TButton>(this, this, 8, 503, 110, 25);
  RestoreDefaultsB->SetCaption(res->GetTextById(3031));
  frxAddOkCancelButtons(this, 186, 503, OkB, CancelB);

  // Named as their fields, so that a dialog built in code finds its controls by name.
  frxNameControls({{Label1, u"Label1"}, {Label2, u"Label2"}, {Label3, u"Label3"}, {Label4, u"Label4"}, {CMRB, u"CMRB"}, {InchesRB, u"InchesRB"}, {PixelsRB, u"PixelsRB"}, {CME, u"CME"}, {InchesE, u"InchesE"}, {PixelsE, u"PixelsE"}, {DialogFormE, u"DialogFormE"}, {Label13, u"Label13"}, {Label14, u"Label14"}, {Label15, u"Label15"}, {Label16, u"Label16"}, {ShowGridCB, u"ShowGridCB"}, {AlignGridCB, u"AlignGridCB"}, {Label6, u"Label6"}, {Label7, u"Label7"}, {Label8, u"Label8"}, {Label9, u"Label9"}, {Label10, u"Label10"}, {CodeWindowFontCB, u"CodeWindowFontCB"}, {CodeWindowSizeCB, u"CodeWindowSizeCB"}, {MemoEditorFontCB, u"MemoEditorFontCB"}, {MemoEditorSizeCB, u"MemoEditorSizeCB"}, {ObjectFontCB, u"ObjectFontCB"}, {Label11, u"Label11"}, {WorkspaceB, u"WorkspaceB"}, {WorkspacePB, u"WorkspacePB"}, {ToolB, u"ToolB"}, {ToolPB, u"ToolPB"}, {LCDCB, u"LCDCB"}, {Label5, u"Label5"}, {EditAfterInsCB, u"EditAfterInsCB"}, {BandsCaptionsCB, u"BandsCaptionsCB"}, {DropFieldsCB, u"DropFieldsCB"}, {FreeBandsCB, u"FreeBandsCB"}, {StartupCB, u"StartupCB"}, {Label12, u"Label12"}, {GapE, u"GapE"}, {Label17, u"Label17"}, {RestoreDefaultsB, u"RestoreDefaultsB"}, {OkB, u"OkB"}, {CancelB, u"CancelB"}});
  // One dialog, owned by the form, serves both colour buttons; each click handler loads its own
  // colour before executing it.
  ColorDialog = new TColorDialog(this);
  ColorDialog->SetOptions({cdFullOpen});

  WorkspacePB->OnPaint = [this](TObject* S) { WorkspacePBPaint(S); };
  ToolPB->OnPaint = [this](TObject* S) { ToolPBPaint(S); };
  WorkspaceB->OnClick = [this](TObject* S) { WorkspaceBClick(S); };
  ToolB->OnClick = [this](TObject* S) { ToolBClick(S); };
  RestoreDefaultsB->OnClick = [this](TObject* S) { RestoreDefaultsBClick(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // A result other than OK closes without a check, so a half-typed number cannot hold back Cancel.
  // FormHide relies on this check having passed.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() == mrOk) CanClose = CheckNumbers();
  };
  frxFinishDesignerDialog(this);
}

TfrxDesignerForm* TfrxOptionsEditor::Designer() const { return ObjectAs<TfrxDesignerForm>(Owner()); }

void TfrxOptionsEditor::EnableControls(std::initializer_list<TControl*> Controls, bool Enabled) {
  for (TControl* c : Controls) c->SetEnabled(Enabled);
}

void TfrxOptionsEditor::FormShow(TObject*) {
  // One custom colour, the dialogs' face colour, added afresh at every opening.
  ColorDialog->CustomColors()->Clear();
  // clBtnFace is a system colour constant and not an RGB value, so ColorToRGB resolves it before
  // it is written as six hex digits.
  ColorDialog->CustomColors()->Add(u"ColorA=" + IntToHex(Integer(ColorToRGB(clBtnFace)), 6));
  TStrings* fonts = Screen->Fonts();
  CodeWindowFontCB->Items()->Assign(fonts);
  MemoEditorFontCB->Items()->Assign(fonts);
  FillControls();
}

void TfrxOptionsEditor::FillControls() {
  TfrxDesignerForm* d = Designer();
  if (!d) return;
  TDesignerWorkspace* ws = d->Workspace();
  const TfrxGridType grid = ws ? ws->GridType() : gt1cm;
  // On a dialog or character grid the units and their three sizes are locked. The six controls are
  // switched together, so CheckNumbers and FormHide test CME alone to learn the state of them all.
  EnableControls({CMRB, InchesRB, PixelsRB, CME, InchesE, PixelsE}, grid != gtDialog && grid != gtChar);

  CMRB->SetChecked(d->Units() == duCM);
  InchesRB->SetChecked(d->Units() == duInches);
  PixelsRB->SetChecked(d->Units() == duPixels);
  if (d->Units() == duChars)
    for (TRadioButton* r : {CMRB, InchesRB, PixelsRB}) r->SetChecked(false);
  CME->SetText(FloatToStr(d->GridSize1()));
  InchesE->SetText(FloatToStr(d->GridSize2()));
  PixelsE->SetText(FloatToStr(d->GridSize3()));
  DialogFormE->SetText(FloatToStr(d->GridSize4()));
  ShowGridCB->SetChecked(d->ShowGrid());
  AlignGridCB->SetChecked(d->GridAlign());
  EditAfterInsCB->SetChecked(d->EditAfterInsert());
  BandsCaptionsCB->SetChecked(ws && ws->ShowBandCaptions());
  DropFieldsCB->SetChecked(d->DropFields());
  StartupCB->SetChecked(d->ShowStartup());
  // Even when hidden, the box holds the value set above, and FormHide writes that value back
  // unchanged.
  StartupCB->SetVisible(d->ConnectionsMI && d->ConnectionsMI->Visible());
  FreeBandsCB->SetChecked(ws && ws->FreeBandsPlacement());
  // The 0 used without a workspace lies within the gap's range, so it passes CheckNumbers, and
  // FormHide then leaves it unwritten.
  GapE->SetText(IntToStr(ws ? ws->GapBetweenBands() : 0));
  if (TfrxSyntaxMemo* code = d->CodeWindow()) {
    CodeWindowFontCB->SetText(code->Font()->Name());
    CodeWindowSizeCB->SetText(IntToStr(code->Font()->Size()));
  }
  MemoEditorFontCB->SetText(d->MemoFontName());
  MemoEditorSizeCB->SetText(IntToStr(d->MemoFontSize()));
  ObjectFontCB->SetChecked(d->UseObjectFont());
  // Working copies: the colour buttons change these and not the designer's own colours, so Cancel
  // drops the choice.
  FWColor = d->WorkspaceColor();
  FTColor = d->ToolsColor();
  LCDCB->SetChecked(ws && ws->GridLCD());
  WorkspacePB->Invalidate();
  ToolPB->Invalidate();
}

bool TfrxOptionsEditor::CheckNumbers() {
  struct Field {
    TWinControl* Control;
    TLabel* Label;
    int Kind;  // 0 a grid size, 1 a gap, 2 a font size
  };
  // The rows are checked in this order and the first bad one ends the loop, so the user meets one
  // error at a time. DialogFormE is listed whatever the grid type, because FormHide writes it
  // regardless.
  std::vector<Field> fields = {{DialogFormE, Label4, 0}};
  // Locked sizes are left out because FormHide does not write them; a text the user cannot edit
  // must not block OK.
  if (CME->Enabled()) {
    fields.push_back({CME, Label13, 0});
    fields.push_back({InchesE, Label14, 0});
    fields.push_back({PixelsE, Label15, 0});
  }
  fields.push_back({GapE, Label12, 1});
  fields.push_back({CodeWindowSizeCB, Label9, 2});
  fields.push_back({MemoEditorSizeCB, Label10, 2});
  for (const Field& f : fields) {
    try {
      // Only the exception matters here: the parsed values are dropped and FormHide parses the
      // texts again. A size of 0 passes for the memo editor, but for the code window it fails with
      // '0' is not between 1 and 200.
      switch (f.Kind) {
        case 0: frxReadNumber(f.Control->Text()); break;
        case 1: ReadWholeNumber(f.Control->Text(), 0, MaxGap); break;
        default: ReadWholeNumber(f.Control->Text(), f.Control == CodeWindowSizeCB ? 1 : 0, MaxFontSize); break;
      }
    } catch (const EConvertError& e) {
      // The unit labels of the grid sizes say little: the radio button names the field.
      String name = f.Label->Caption();
      // The column headings are shared by both editors, so for a font size the row's label tells
      // which one is meant.
      if (f.Control == CME) name = CMRB->Caption();
      else if (f.Control == InchesE) name = InchesRB->Caption();
      else if (f.Control == PixelsE) name = PixelsRB->Caption();
      else if (f.Control == CodeWindowSizeCB) name = Label7->Caption();
      else if (f.Control == MemoEditorSizeCB) name = Label8->Caption();
      while (!name.empty() && name.back() == u':') name.pop_back();
      ShowErrorBox(name + u": " + e.Message());
      // SetFocus raises an exception on a control that cannot take the focus, so this is asked
      // first.
      if (f.Control->CanFocus()) f.Control->SetFocus();
      return false;
    }
  }
  return true;
}

// Writes nothing unless the result is OK and the owner is a designer window. The number readers
// below throw on a bad text, which would leave the designer half changed, so CheckNumbers must
// have accepted the same texts with the same bounds before.
void TfrxOptionsEditor::FormHide(TObject*) {
  TfrxDesignerForm* d = Designer();
  if (ModalResult() != mrOk || !d) return;
  TDesignerWorkspace* ws = d->Workspace();
  d->SetGridSize4(frxReadNumber(DialogFormE->Text()));
  // The same test as in CheckNumbers: locked sizes were not checked there, so they are not parsed
  // here, and the designer keeps its units and first three sizes.
  if (CME->Enabled()) {
    d->SetGridSize1(frxReadNumber(CME->Text()));
    d->SetGridSize2(frxReadNumber(InchesE->Text()));
    d->SetGridSize3(frxReadNumber(PixelsE->Text()));
    d->SetUnits(CMRB->Checked() ? duCM : InchesRB->Checked() ? duInches : duPixels);
  }
  d->SetShowGrid(ShowGridCB->Checked());
  d->SetGridAlign(AlignGridCB->Checked());
  d->SetEditAfterInsert(EditAfterInsCB->Checked());
  // Band captions, band placement, the gap and the LCD grid belong to the workspace, so they are
  // skipped when there is none.
  if (ws) ws->SetShowBandCaptions(BandsCaptionsCB->Checked());
  d->SetDropFields(DropFieldsCB->Checked());
  d->SetShowStartup(StartupCB->Checked());
  if (ws) {
    ws->SetFreeBandsPlacement(FreeBandsCB->Checked());
    ws->SetGapBetweenBands(ReadWholeNumber(GapE->Text(), 0, MaxGap));
  }
  if (TfrxSyntaxMemo* code = d->CodeWindow()) {
    code->Font()->SetName(CodeWindowFontCB->Text());
    code->Font()->SetSize(ReadWholeNumber(CodeWindowSizeCB->Text(), 1, MaxFontSize));
  }
  d->SetMemoFontName(MemoEditorFontCB->Text());
  d->SetMemoFontSize(ReadWholeNumber(MemoEditorSizeCB->Text(), 0, MaxFontSize));
  d->SetUseObjectFont(ObjectFontCB->Checked());
  d->SetWorkspaceColor(FWColor);
  d->SetToolsColor(FTColor);
  if (ws) ws->SetGridLCD(LCDCB->Checked());
}

// Outlines the box with the pen and fills it with the brush. The rectangle repeats the 161 by 21
// size the constructor gives both boxes, so a new size has to be set in both places.
void TfrxOptionsEditor::PaintSwatch(TPaintBox* Box, TColor Color) {
  TCanvas* c = Box->Canvas();
  c->Pen()->SetColor(TColor(8421504));
  c->Brush()->SetColor(Color);
  c->Rectangle(0, 0, 161, 21);
}

void TfrxOptionsEditor::WorkspacePBPaint(TObject*) { PaintSwatch(WorkspacePB, FWColor); }
void TfrxOptionsEditor::ToolPBPaint(TObject*) { PaintSwatch(ToolPB, FTColor); }

// The colour dialog starts from the colour being edited, and cancelling it leaves both the field
// and the swatch alone.
void TfrxOptionsEditor::WorkspaceBClick(TObject*) {
  ColorDialog->SetColor(FWColor);
  if (!ColorDialog->Execute()) return;
  FWColor = ColorDialog->Color();
  WorkspacePB->Invalidate();
}

void TfrxOptionsEditor::ToolBClick(TObject*) {
  ColorDialog->SetColor(FTColor);
  if (!ColorDialog->Execute()) return;
  FTColor = ColorDialog->Color();
  ToolPB->Invalidate();
}

void TfrxOptionsEditor::RestoreDefaultsBClick(TObject*) {
  // The typed values are checked first, so that a bad one does not leave the designer with
  // its defaults restored and the dialog open.
  if (!CheckNumbers()) return;
  TfrxDesignerForm* d = Designer();
  if (d) {
    d->RestoreState(true, false);
    // The write-back then writes the defaults the controls now show.
    FillControls();
  }
  // Closes by the OK path, so OnCloseQuery checks the refilled texts once more and FormHide writes
  // them.
  SetModalResult(mrOk);
}
