// The page options dialog of the designer.
#include "report/designer/frxEditPage.h"

#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Shows the designer's current report page on two tabs and writes the edited values back on OK.
// The page holds its measures in millimetres while the edits show the designer's units; ShowMm
// keeps each shown text with its exact value and ReadMm returns that value while the text is
// unchanged, so confirming an untouched field does not shift it by rounding. FormShow fills the
// controls, OnCloseQuery runs CheckNumbers, and FormHide calls WritePage for the page and its
// subreports' pages. FUpdating is raised while code sets controls, so that the change handlers
// ignore it.
FENWIC_IMPLEMENT_CREATABLE(TfrxPageEditorForm, TForm)

TfrxPageEditorForm::TfrxPageEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 307, 410, 2700);
  PageControl1 = frxMakeControl<TPageControl>(this, this, 4, 4, 299, 368);
  TabSheet1 = new TTabSheet(this);
  TabSheet1->SetPageControl(PageControl1);
  TabSheet1->SetCaption(res->GetTextById(2701));
  TabSheet2 = new TTabSheet(this);
  TabSheet2->SetPageControl(PageControl1);
  TabSheet2->SetCaption(res->GetTextById(2716));
  PageControl1->SetActivePageIndex(0);

  auto label = [&](TWinControl* Parent, Integer X, Integer Y, Integer W, const String& Caption) {
    TLabel* l = frxMakeControl<TLabel>(Parent, this, X, Y, W, 13);
    l->SetCaption(Caption);
    return l;
  };
  auto edit = [&](TWinControl* Parent, Integer X, Integer Y, Integer W) {
    return frxMakeControl<TEdit>(Parent, this, X, Y, W, 21);
  };
  auto group = [&](TWinControl* Parent, Integer Y, Integer H, Integer Id) {
    TGroupBox* g = frxMakeControl<TGroupBox>(Parent, this, 8, Y, 275, H);
    g->SetCaption(res->GetTextById(Id));
    return g;
  };

  // Paper.
  SizeL = group(TabSheet1, 4, 104, 2704);
  SizeCB = frxMakeControl<TComboBox>(SizeL, this, 12, 20, 251, 21);
  SizeCB->SetStyle(csDropDownList);
  SizeCB->SetDropDownCount(12);
  WidthL = label(SizeL, 12, 52, 64, res->GetTextById(2702));
  WidthE = edit(SizeL, 80, 48, 60);
  // The unit labels start empty; FormShow captions them at each opening, since the units are the
  // designer's at that moment.
  UnitL[0] = label(SizeL, 146, 52, 30, String());
  HeightL = label(SizeL, 12, 78, 64, res->GetTextById(2703));
  HeightE = edit(SizeL, 80, 74, 60);
  UnitL[1] = label(SizeL, 146, 78, 30, String());

  OrientationL = group(TabSheet1, 112, 64, 2705);
  PortraitImg = frxMakeControl<TImage>(OrientationL, this, 12, 20, 32, 32);
  // Both pictures lie at the same place, and PortraitRBClick makes one of them visible.
  LandscapeImg = frxMakeControl<TImage>(OrientationL, this, 12, 20, 32, 32);
  frxLoadResourcePicture("frxPortrait", PortraitImg->Picture()->Bitmap());
  frxLoadResourcePicture("frxLandscape", LandscapeImg->Picture()->Bitmap());
  PortraitImg->SetTransparent(true);
  LandscapeImg->SetTransparent(true);
  PortraitRB = frxMakeControl<TRadioButton>(OrientationL, this, 60, 18, 200, 17);
  PortraitRB->SetCaption(res->GetTextById(2714));
  PortraitRB->SetChecked(true);
  LandscapeRB = frxMakeControl<TRadioButton>(OrientationL, this, 60, 38, 200, 17);
  LandscapeRB->SetCaption(res->GetTextById(2715));

  MarginsL = group(TabSheet1, 180, 78, 2710);
  LeftL = label(MarginsL, 12, 24, 44, res->GetTextById(2706));
  MarginLeftE = edit(MarginsL, 58, 20, 48);
  UnitL[2] = label(MarginsL, 110, 24, 24, String());
  TopL = label(MarginsL, 12, 50, 44, res->GetTextById(2707));
  MarginTopE = edit(MarginsL, 58, 46, 48);
  UnitL[3] = label(MarginsL, 110, 50, 24, String());
  RightL = label(MarginsL, 140, 24, 44, res->GetTextById(2708));
  MarginRightE = edit(MarginsL, 186, 20, 48);
  UnitL[4] = label(MarginsL, 238, 24, 24, String());
  BottomL = label(MarginsL, 140, 50, 44, res->GetTextById(2709));
  MarginBottomE = edit(MarginsL, 186, 46, 48);
  UnitL[5] = label(MarginsL, 238, 50, 24, String());

  TraysL = group(TabSheet1, 262, 76, 2711);
  Tray1L = label(TraysL, 12, 24, 84, res->GetTextById(2712));
  Tray1CB = frxMakeControl<TComboBox>(TraysL, this, 100, 20, 163, 21);
  Tray1CB->SetStyle(csDropDownList);
  Tray2L = label(TraysL, 12, 50, 84, res->GetTextById(2713));
  Tray2CB = frxMakeControl<TComboBox>(TraysL, this, 100, 46, 163, 21);
  Tray2CB->SetStyle(csDropDownList);

  // Other options.
  ColumnsL = group(TabSheet2, 4, 160, 2717);
  ColumnsNumberL = label(ColumnsL, 12, 24, 84, res->GetTextById(2718));
  ColumnsNumberE = edit(ColumnsL, 100, 20, 40);
  // The count changes through the arrows and cannot be typed, so UpDown1Click sees each change by
  // the user and CheckNumbers has no need to check this box.
  ColumnsNumberE->SetReadOnly(true);
  ColumnsNumberE->SetText(u"0");
  UpDown1 = frxMakeControl<TUpDown>(ColumnsL, this, 140, 20, 16, 21);
  UpDown1->SetMin(0);
  UpDown1->SetThousands(false);
  UpDown1->SetAssociate(ColumnsNumberE);
  ColumnWidthL = label(ColumnsL, 12, 50, 84, res->GetTextById(2719));
  ColumnWidthE = edit(ColumnsL, 100, 46, 56);
  UnitL[6] = label(ColumnsL, 160, 50, 30, String());
  ColumnPositionsL = label(ColumnsL, 12, 76, 84, res->GetTextById(2720));
  ColumnPositionsM = frxMakeControl<TMemo>(ColumnsL, this, 100, 72, 163, 78);
  ColumnPositionsM->SetScrollBars(ssVertical);
  // Each memo line is one column position. With wrapping on, a long line could be read back as
  // two.
  ColumnPositionsM->SetWordWrap(false);

  OtherL = group(TabSheet2, 168, 150, 2721);
  auto check = [&](Integer Y, Integer Id) {
    TCheckBox* cb = frxMakeControl<TCheckBox>(OtherL, this, 12, Y, 251, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  PrintOnPrevCB = check(20, 2723);
  MirrorMarginsCB = check(40, 2724);
  LargeHeightCB = check(60, 2725);
  EndlessWidthCB = check(80, 2726);
  EndlessHeightCB = check(100, 2727);
  DuplexL = label(OtherL, 12, 124, 84, res->GetTextById(2722));
  DuplexCB = frxMakeControl<TComboBox>(OtherL, this, 100, 120, 163, 21);
  DuplexCB->SetStyle(csDropDownList);
  // The order must match the values of TfrxDuplexMode: FormShow turns the mode into an item index
  // and WritePage casts the index back.
  for (const char16_t* k : {u"dupDefault", u"dupVert", u"dupHorz", u"dupSimpl"}) DuplexCB->Items()->Add(res->Get(k));

  frxAddOkCancelButtons(this, 147, 379, OkB, CancelB);

  PortraitRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  // Both buttons share one handler, which looks at PortraitRB's state and not at the sender.
  LandscapeRB->OnClick = [this](TObject* S) { PortraitRBClick(S); };
  SizeCB->OnClick = [this](TObject* S) { SizeCBClick(S); };
  WidthE->OnChange = [this](TObject* S) { WidthEChange(S); };
  HeightE->OnChange = [this](TObject* S) { WidthEChange(S); };
  UpDown1->OnClick = [this](TObject* S, TUDBtnType) { UpDown1Click(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Numbers are checked for OK alone, so Cancel can leave with bad texts. WritePage depends on
  // this check, as its readers throw on a bad number.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() == mrOk) CanClose = CheckNumbers();
  };
  frxNameControls({{PageControl1, u"PageControl1"},
                   {TabSheet1, u"TabSheet1"},
                   {TabSheet2, u"TabSheet2"},
                   {SizeCB, u"SizeCB"},
                   {WidthE, u"WidthE"},
                   {HeightE, u"HeightE"},
                   {PortraitRB, u"PortraitRB"},
                   {LandscapeRB, u"LandscapeRB"},
                   {MarginLeftE, u"MarginLeftE"},
                   {MarginTopE, u"MarginTopE"},
                   {MarginRightE, u"MarginRightE"},
                   {MarginBottomE, u"MarginBottomE"},
                   {Tray1CB, u"Tray1CB"},
                   {Tray2CB, u"Tray2CB"},
                   {ColumnsNumberE, u"ColumnsNumberE"},
                   {UpDown1, u"UpDown1"},
                   {ColumnWidthE, u"ColumnWidthE"},
                   {ColumnPositionsM, u"ColumnPositionsM"},
                   {PrintOnPrevCB, u"PrintOnPrevCB"},
                   {MirrorMarginsCB, u"MirrorMarginsCB"},
                   {LargeHeightCB, u"LargeHeightCB"},
                   {EndlessWidthCB, u"EndlessWidthCB"},
                   {EndlessHeightCB, u"EndlessHeightCB"},
                   {DuplexCB, u"DuplexCB"},
                   {OkB, u"OkB"},
                   {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

// Through the designer window's conversions when the dialog belongs to one.
Extended TfrxPageEditorForm::ToUnits(Extended Mm, bool X) const {
  // X tells a horizontal measure from a vertical one. Callers pass true for widths, left and right
  // margins and column positions, and false for heights, top and bottom margins; a value must be
  // read with the same flag it was shown with.
  if (auto* window = ObjectAs<TfrxDesignerForm>(Owner())) return window->mmToUnits(X, Mm);
  return frxMmToUnits(FUnits, Mm, X);
}

Extended TfrxPageEditorForm::ToMm(const String& Text, bool X) const {
  const Extended v = frxReadNumber(Text);
  if (auto* window = ObjectAs<TfrxDesignerForm>(Owner())) return window->UnitsTomm(X, v);
  return frxUnitsToMm(FUnits, v, X);
}

void TfrxPageEditorForm::ShowMm(TCustomEdit* Edit, Extended Mm, bool X) {
  Edit->SetText(NumberToText(ToUnits(Mm, X)));
  // The text is read back from the control, so that ReadMm later compares with what the edit
  // really holds.
  FShown[Edit] = {Edit->Text(), Mm};
}

Extended TfrxPageEditorForm::ReadMm(TCustomEdit* Edit, bool X) const {
  const auto it = FShown.find(Edit);
  // An unchanged text gives the remembered millimetres. If 210 mm is shown as 8.27 inches, for
  // example, converting the text back would give 210.058. An edited text is converted and throws
  // EConvertError when it is no number.
  if (it != FShown.end() && it->second.Text == Edit->Text()) return it->second.Mm;
  return ToMm(Edit->Text(), X);
}

void TfrxPageEditorForm::FormShow(TObject*) {
  TfrxCustomDesigner* designer = frxDesignerOf(Owner());
  // FPage stays null when there is no designer or its current page is not a report page; FormHide
  // then writes nothing.
  FPage = designer ? ObjectAs<TfrxReportPage>(designer->Page()) : nullptr;
  FUnits = frxDesignerUnitsOf(Owner());
  const String unit = frxUnitsText(FUnits);
  for (TLabel* l : UnitL) l->SetCaption(unit);
  if (!FPage) return;

  // Setting texts and buttons below can raise the same events as the user's input. Without the
  // flag, WidthEChange could replace the paper just selected.
  FUpdating = true;
  TfrxCustomPrinter* printer = GetPrinterList()->Printer();
  SizeCB->Items()->Clear();
  Tray1CB->Items()->Clear();
  Tray2CB->Items()->Clear();
  if (printer) {
    SizeCB->Items()->Assign(printer->Papers());
    Tray1CB->Items()->Assign(printer->Bins());
    Tray2CB->Items()->Assign(printer->Bins());
    // A paper number the printer does not list falls back to the custom entry, and to the first
    // entry when that is missing too: -1 from both lookups gives 0.
    auto paper = [&](Integer N) {
      const Integer i = printer->PaperIndex(N);
      return i >= 0 ? i : std::max<Integer>(0, printer->PaperIndex(DMPAPER_USER));
    };
    // The trays fall back in the same way, to the automatic bin and then to the first entry.
    auto bin = [&](Integer N) {
      const Integer i = printer->BinIndex(N);
      return i >= 0 ? i : std::max<Integer>(0, printer->BinIndex(DMBIN_AUTO));
    };
    SizeCB->SetItemIndex(paper(FPage->PaperSize()));
    Tray1CB->SetItemIndex(bin(FPage->Bin()));
    Tray2CB->SetItemIndex(bin(FPage->BinOtherPages()));
  }
  // Pairs left from an earlier opening must go, or an equal text could bring back another page's
  // value.
  FShown.clear();
  ShowMm(WidthE, FPage->PaperWidth(), true);
  ShowMm(HeightE, FPage->PaperHeight(), false);
  PortraitRB->SetChecked(FPage->Orientation() == poPortrait);
  LandscapeRB->SetChecked(FPage->Orientation() == poLandscape);
  ShowMm(MarginLeftE, FPage->LeftMargin(), true);
  ShowMm(MarginRightE, FPage->RightMargin(), true);
  ShowMm(MarginTopE, FPage->TopMargin(), false);
  ShowMm(MarginBottomE, FPage->BottomMargin(), false);
  UpDown1->SetPosition(FPage->Columns());
  ShowMm(ColumnWidthE, FPage->ColumnWidth(), true);
  ColumnPositionsM->Lines()->Clear();
  TStrings* positions = FPage->ColumnPositions();
  FPagePositions.clear();
  for (Integer i = 0; i < positions->Count(); ++i) {
    // A stored line that is no number is shown as it is.
    const String s = positions->Strings(i);
    // The line is kept in the page's own form, in millimetres, beside the converted one in the
    // memo, so WritePage can put it back exactly.
    FPagePositions.push_back(s);
    ColumnPositionsM->Lines()->Add(IsNumberText(s) ? NumberToText(ToUnits(TextToNumber(s), true)) : s);
  }
  // Taken from the memo once it is filled, so that WritePage can tell by one comparison whether
  // the user changed the positions.
  FShownPositions = ColumnPositionsM->Lines()->Text();
  PrintOnPrevCB->SetChecked(FPage->PrintOnPreviousPage());
  MirrorMarginsCB->SetChecked(FPage->MirrorMargins());
  LargeHeightCB->SetChecked(FPage->LargeDesignHeight());
  EndlessWidthCB->SetChecked(FPage->EndlessWidth());
  EndlessHeightCB->SetChecked(FPage->EndlessHeight());
  DuplexCB->SetItemIndex(Integer(FPage->Duplex()));
  // Called while FUpdating is still set: it switches the picture, and SizeCBClick returns at once
  // without recomputing the page's stored size.
  PortraitRBClick(nullptr);
  FUpdating = false;
}

void TfrxPageEditorForm::PortraitRBClick(TObject*) {
  PortraitImg->SetVisible(PortraitRB->Checked());
  LandscapeImg->SetVisible(!PortraitRB->Checked());
  SizeCBClick(nullptr);
}

void TfrxPageEditorForm::SizeCBClick(TObject*) {
  if (FUpdating) return;
  TfrxCustomPrinter* printer = GetPrinterList()->Printer();
  if (!printer) return;
  const Integer paper = printer->PaperNameToNumber(SizeCB->Text());
  // For a standard paper with an unreadable side, the sides not yet read go in as 0, which is
  // harmless to the result only because that paper brings its own size.
  Extended w = 0, h = 0;
  try {
    w = ReadMm(WidthE, true);
    h = ReadMm(HeightE, false);
  } catch (const EConvertError&) {
    // The custom size needs both sides; a standard paper brings its own.
    if (paper == DMPAPER_USER) return;
  }
  const TPrinterOrientation o = PortraitRB->Checked() ? poPortrait : poLandscape;
  // ShowMm changes the edits below, and their OnChange would otherwise move the selection to the
  // first paper.
  FUpdating = true;
  try {
    // The custom size goes in turned, so that a change of orientation exchanges the sides.
    if (paper == DMPAPER_USER) printer->SetViewParams(paper, h, w, o);
    else printer->SetViewParams(paper, w, h, o);
    // The sides are taken from the printer after SetViewParams, since it settles them from paper
    // and orientation. A custom size of 100 by 200 mm was handed over as width 200 and height 100.
    ShowMm(WidthE, printer->PaperWidth(), true);
    ShowMm(HeightE, printer->PaperHeight(), false);
  } catch (...) {
    // A flag left set would make the handlers ignore the user's input from then on.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TfrxPageEditorForm::WidthEChange(TObject*) {
  if (FUpdating) return;
  // A size typed by hand no longer belongs to the chosen paper, so the first entry of the list is
  // selected.
  SizeCB->SetItemIndex(0);
}

void TfrxPageEditorForm::UpDown1Click(TObject*) {
  if (FUpdating) return;
  // A count of 0 is laid out as one column, which also avoids a division by zero; WritePage still
  // stores the 0.
  const Integer n = std::max<Integer>(1, UpDown1->Position());
  Extended w = 0;
  try {
    // The columns share the width between the side margins evenly. With a width of 210, margins of
    // 10 and 10 and two columns, each is (210 - 10 - 10) / 2 = 95 mm, and the positions become 0
    // and 95.
    w = (ReadMm(WidthE, true) - ReadMm(MarginLeftE, true) - ReadMm(MarginRightE, true)) / n;
  } catch (const EConvertError&) {
    return;  // OK names the field
  }
  FUpdating = true;
  // The computed width and positions are kept exact behind their rounded texts.
  ShowMm(ColumnWidthE, w, true);
  ColumnPositionsM->Lines()->BeginUpdate();
  ColumnPositionsM->Lines()->Clear();
  FPagePositions.clear();
  for (Integer i = 0; i < n; ++i) {
    ColumnPositionsM->Lines()->Add(NumberToText(ToUnits(i * w, true)));
    // Stored in millimetres beside the line in units, as FormShow does, so WritePage takes these
    // when the memo is left alone.
    FPagePositions.push_back(NumberToText(i * w));
  }
  ColumnPositionsM->Lines()->EndUpdate();
  FShownPositions = ColumnPositionsM->Lines()->Text();
  FUpdating = false;
}

bool TfrxPageEditorForm::CheckNumbers() {
  // Text is kept apart from the control because the memo adds one row for each of its lines that
  // is not blank.
  struct Field {
    TWinControl* Control;
    TLabel* Label;
    String Text;
    TfrxNumberCheck Check;
  };
  std::vector<Field> fields = {
      {WidthE, WidthL, WidthE->Text(), ncPositive},          {HeightE, HeightL, HeightE->Text(), ncPositive},
      {MarginLeftE, LeftL, MarginLeftE->Text(), ncAny},      {MarginTopE, TopL, MarginTopE->Text(), ncAny},
      {MarginRightE, RightL, MarginRightE->Text(), ncAny},   {MarginBottomE, BottomL, MarginBottomE->Text(), ncAny},
      {ColumnWidthE, ColumnWidthL, ColumnWidthE->Text(), ncNonNegative},
  };
  TStrings* lines = ColumnPositionsM->Lines();
  for (Integer i = 0; i < lines->Count(); ++i)
    if (!Trim(lines->Strings(i)).empty()) fields.push_back({ColumnPositionsM, ColumnPositionsL, lines->Strings(i), ncAny});
  for (const Field& f : fields) {
    try {
      frxReadNumber(f.Text, f.Check);
    } catch (const EConvertError& e) {
      ShowErrorBox(f.Label->Caption() + u": " + e.Message());
      // The fields sit in a group box on a tab sheet, so the sheet is two parents up. It must be
      // made active first, since a control on a hidden tab cannot take the focus.
      PageControl1->SetActivePage(ObjectAs<TTabSheet>(f.Control->Parent()->Parent()));
      if (f.Control->CanFocus()) f.Control->SetFocus();
      return false;
    }
  }
  return true;
}

// Copies the whole dialog into APage, margins, columns and options included. FormHide also calls
// it for subreport pages, which so receive the same values as the main page.
void TfrxPageEditorForm::WritePage(TfrxReportPage* APage) {
  TfrxCustomPrinter* printer = GetPrinterList()->Printer();
  APage->SetOrientation(PortraitRB->Checked() ? poPortrait : poLandscape);
  // Without a printer there are no paper names to look up, and the sides in the edits are stored
  // as a custom size.
  const Integer paper = printer ? printer->PaperNameToNumber(SizeCB->Text()) : DMPAPER_USER;
  APage->SetSizeAndDimensions(paper, ReadMm(WidthE, true), ReadMm(HeightE, false));
  APage->SetLeftMargin(ReadMm(MarginLeftE, true));
  APage->SetRightMargin(ReadMm(MarginRightE, true));
  APage->SetTopMargin(ReadMm(MarginTopE, false));
  APage->SetBottomMargin(ReadMm(MarginBottomE, false));
  // Tray names can be turned into numbers only through the printer; without one the page keeps its
  // bins.
  if (printer) {
    APage->SetBin(printer->BinNameToNumber(Tray1CB->Text()));
    APage->SetBinOtherPages(printer->BinNameToNumber(Tray2CB->Text()));
  }
  APage->SetColumns(UpDown1->Position());
  APage->SetColumnWidth(ReadMm(ColumnWidthE, true));
  APage->ColumnPositions()->Clear();
  TStrings* lines = ColumnPositionsM->Lines();
  // The whole text is compared, so changing one line sends every line through the conversion
  // below. Blank lines are dropped there, just as CheckNumbers passes over them.
  if (lines->Text() == FShownPositions) {
    // Untouched: the positions as the page held them (or as the column count computed them).
    for (const String& p : FPagePositions) APage->ColumnPositions()->Add(p);
  } else {
    for (Integer i = 0; i < lines->Count(); ++i)
      if (!Trim(lines->Strings(i)).empty()) APage->ColumnPositions()->Add(NumberToText(ToMm(lines->Strings(i), true)));
  }
  APage->SetPrintOnPreviousPage(PrintOnPrevCB->Checked());
  APage->SetMirrorMargins(MirrorMarginsCB->Checked());
  APage->SetLargeDesignHeight(LargeHeightCB->Checked());
  APage->SetEndlessWidth(EndlessWidthCB->Checked());
  APage->SetEndlessHeight(EndlessHeightCB->Checked());
  // With nothing selected the index is -1, which becomes 0, the first mode.
  APage->SetDuplex(static_cast<TfrxDuplexMode>(std::max<Integer>(0, DuplexCB->ItemIndex())));
}

void TfrxPageEditorForm::FormHide(TObject*) {
  if (ModalResult() != mrOk || !FPage) return;
  WritePage(FPage);
  // Subreport pages share the paper of the page they are printed on.
  TList* all = FPage->AllObjects();
  // The pages are collected before the first one is written. A subreport without a page, or one
  // pointing to FPage itself, is passed over; a page shared by two subreports is written twice
  // with the same values.
  std::vector<TfrxReportPage*> pages;
  for (Integer i = 0; i < all->Count(); ++i)
    if (auto* s = ObjectAs<TfrxSubreport>(static_cast<TObject*>(all->Items(i))))
      if (s->Page() && s->Page() != FPage) pages.push_back(s->Page());
  for (TfrxReportPage* p : pages) WritePage(p);
}
