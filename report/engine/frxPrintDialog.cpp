// The print dialog: its controls, the lists and their stored values, showing the report's
// print options, changing the printer, the print mode's sheet, the printer's own properties,
// the copies picture, the owner-drawn lists and writing the choices back.
#include "report/engine/frxPrintDialog.h"

#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/engine/frxMirror.h"
#include "report/model/frxUtils.h"

// Builds the print dialog in code, shows a report's print options in it and writes the choices
// back when it closes with OK. The constructor creates the controls, wires the handlers and fills
// the lists that depend on the printer; ShowModal then loads the options from AReport, and
// FormHide stores them as the form goes away. Choosing a printer changes the shared printer list
// at once, so OldIndex keeps the printer to return to on Cancel. The duplex choice travels through
// ADuplexMode instead of the report's options. Sheets and duplex modes are stored as numbers in
// the list entries' objects, because their positions vary from printer to printer.
FENWIC_IMPLEMENT_CLASS(TfrxPrintDialog, TForm)

TfrxPrintDialog::TfrxPrintDialog(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDialog(this, 557, 333, res->GetTextById(200));
  // Lets the form see key presses before the focused control does, which FormKeyDown needs to
  // catch F1 anywhere in the dialog.
  SetKeyPreview(true);

  // Owned by the form, like PrintModeIL below, so the destructor has nothing to free.
  FileDlg = new TSaveDialog(this);
  FileDlg->SetTitle(res->GetTextById(507));
  FileDlg->SetFilter(res->GetTextById(510));
  FileDlg->SetDefaultExt(u"prn");

  // Printer.
  Label12 = frxMakeControl<TGroupBox>(this, this, 8, 4, 541, 80);
  Label12->SetCaption(res->GetTextById(201));
  NameL = frxMakeControl<TLabel>(Label12, this, 12, 22, 60, 13);
  NameL->SetCaption(res->GetTextById(212));
  PrintersCB = frxMakeControl<TComboBox>(Label12, this, 76, 18, 300, 22);
  PrintersCB->SetStyle(csOwnerDrawFixed);
  PrintersCB->SetItemHeight(16);
  WhereL = frxMakeControl<TLabel>(Label12, this, 12, 52, 60, 13);
  WhereL->SetCaption(res->GetTextById(208));
  WhereL1 = frxMakeControl<TLabel>(Label12, this, 76, 52, 300, 13);
  PropButton = frxMakeControl<TButton>(Label12, this, 420, 17, 109, 25);
  PropButton->SetCaption(res->GetTextById(209));
  FileCB = frxMakeControl<TCheckBox>(Label12, this, 420, 50, 109, 17);
  FileCB->SetCaption(res->GetTextById(210));

  // Pages.
  Label1 = frxMakeControl<TGroupBox>(this, this, 8, 88, 265, 116);
  Label1->SetCaption(res->GetTextById(202));
  AllRB = frxMakeControl<TRadioButton>(Label1, this, 12, 18, 150, 17);
  AllRB->SetCaption(res->GetTextById(3));
  AllRB->SetChecked(true);
  CurPageRB = frxMakeControl<TRadioButton>(Label1, this, 12, 38, 150, 17);
  CurPageRB->SetCaption(res->GetTextById(4));
  PageNumbersRB = frxMakeControl<TRadioButton>(Label1, this, 12, 60, 70, 17);
  PageNumbersRB->SetCaption(res->GetTextById(5));
  PageNumbersE = frxMakeControl<TEdit>(Label1, this, 84, 58, 169, 21);
  DescrL = frxMakeControl<TLabel>(Label1, this, 12, 84, 241, 28);
  DescrL->SetWordWrap(true);
  DescrL->SetCaption(res->GetTextById(9));

  // Copies.
  Label2 = frxMakeControl<TGroupBox>(this, this, 280, 88, 269, 116);
  Label2->SetCaption(res->GetTextById(205));
  CopiesL = frxMakeControl<TLabel>(Label2, this, 12, 22, 120, 13);
  CopiesL->SetCaption(res->GetTextById(203));
  // This image and NonCollateImg stay hidden and only hold their bitmaps; CopiesPBPaint draws the
  // one that fits the collate box.
  CollateImg = frxMakeControl<TImage>(Label2, this, 12, 44, 110, 52);
  CollateImg->SetVisible(false);
  frxLoadResourcePicture("frxCollate", CollateImg->Picture()->Bitmap());
  NonCollateImg = frxMakeControl<TImage>(Label2, this, 12, 44, 110, 52);
  NonCollateImg->SetVisible(false);
  frxLoadResourcePicture("frxNonCollate", NonCollateImg->Picture()->Bitmap());
  CopiesPB = frxMakeControl<TPaintBox>(Label2, this, 12, 48, 110, 52);
  CopiesE = frxMakeControl<TEdit>(Label2, this, 140, 18, 96, 21);
  CopiesE->SetText(u"1");
  CollateCB = frxMakeControl<TCheckBox>(Label2, this, 140, 64, 120, 17);
  CollateCB->SetCaption(res->GetTextById(204));
  CollateCB->SetChecked(true);
  UpDown1 = frxMakeControl<TUpDown>(Label2, this, 236, 18, 17, 21);
  UpDown1->SetMin(1);
  UpDown1->SetMax(1000);
  UpDown1->SetAssociate(CopiesE);
  UpDown1->SetPosition(1);

  // Print mode.
  ScaleGB = frxMakeControl<TGroupBox>(this, this, 8, 208, 265, 92);
  ScaleGB->SetCaption(res->GetTextById(213));
  PrintModeCB = frxMakeControl<TComboBox>(ScaleGB, this, 12, 18, 241, 40);
  PrintModeCB->SetStyle(csOwnerDrawFixed);
  // Leaves room for a 32-pixel picture with one pixel above and one below, as PrintModeCBDrawItem
  // places it.
  PrintModeCB->SetItemHeight(34);
  PagSizeL = frxMakeControl<TLabel>(ScaleGB, this, 12, 66, 90, 13);
  PagSizeL->SetCaption(res->GetTextById(214));
  PagPageSizeCB = frxMakeControl<TComboBox>(ScaleGB, this, 104, 62, 149, 21);
  PagPageSizeCB->SetStyle(csDropDownList);
  PrintModeIL = new TImageList(this);
  PrintModeIL->SetSize(64, 32);
  {
    // The strip is needed only until its pictures are in the image list. Their order must follow
    // the entries of PrintModeCB, since entry i is drawn with picture i.
    TBitmap strip;
    frxLoadResourcePicture("frxPrintModes", &strip);
    if (!strip.Empty()) PrintModeIL->AddMasked(&strip, clDefault);
  }

  // Other.
  OtherGB = frxMakeControl<TGroupBox>(this, this, 280, 208, 269, 92);
  OtherGB->SetCaption(res->GetTextById(207));
  PrintL = frxMakeControl<TLabel>(OtherGB, this, 12, 20, 80, 13);
  PrintL->SetCaption(res->GetTextById(206));
  PrintPagesCB = frxMakeControl<TComboBox>(OtherGB, this, 100, 16, 157, 21);
  PrintPagesCB->SetStyle(csDropDownList);
  DuplexL = frxMakeControl<TLabel>(OtherGB, this, 12, 44, 80, 13);
  DuplexL->SetCaption(res->GetTextById(216));
  DuplexCB = frxMakeControl<TComboBox>(OtherGB, this, 100, 40, 157, 21);
  DuplexCB->SetStyle(csDropDownList);
  OrderL = frxMakeControl<TLabel>(OtherGB, this, 12, 68, 80, 13);
  OrderL->SetCaption(res->GetTextById(211));
  OrderCB = frxMakeControl<TComboBox>(OtherGB, this, 100, 64, 157, 21);
  OrderCB->SetStyle(csDropDownList);

  frxAddOkCancelButtons(this, 393, 304, OkB, CancelB);

  // The lists; the item index is the stored value.
  for (const char16_t* k : {u"poDirect", u"poReverse"}) OrderCB->Items()->Add(res->Get(k));
  // These entries and the print modes below must keep the order of their enums: ShowModal and
  // FormHide cast between the enum value and the item index.
  for (const char16_t* k : {u"ppAll", u"ppOdd", u"ppEven"}) PrintPagesCB->Items()->Add(res->Get(k));
  for (const char16_t* k : {u"pmDefault", u"pmSplit", u"pmJoin", u"pmScale"}) PrintModeCB->Items()->Add(res->Get(k));
  PrintPagesCB->SetItemIndex(0);
  OrderCB->SetItemIndex(0);
  PrintModeCB->SetItemIndex(0);

  // The copies box takes digits only.
  CopiesE->OnKeyPress = [](TObject*, Char& Key) {
    // Codes below the space, such as Backspace, pass through; any other non-digit is swallowed by
    // zeroing the key. Pasted text doesn't come through here as single characters, so CheckCopies
    // still has to test the whole text.
    if (Key >= u' ' && (Key < u'0' || Key > u'9')) Key = 0;
  };
  if (Screen && Screen->PixelsPerInch() > 96) PrintersCB->SetItemHeight(19);

  PrintersCB->OnClick = [this](TObject* S) { PrintersCBClick(S); };
  PrintModeCB->OnClick = [this](TObject* S) { PrintModeCBClick(S); };
  PropButton->OnClick = [this](TObject* S) { PropButtonClick(S); };
  PageNumbersE->OnEnter = [this](TObject* S) { PageNumbersEEnter(S); };
  PageNumbersRB->OnClick = [this](TObject* S) { PageNumbersRBClick(S); };
  CollateCB->OnClick = [this](TObject* S) { CollateCBClick(S); };
  CopiesPB->OnPaint = [this](TObject* S) { CopiesPBPaint(S); };
  PrintersCB->OnDrawItem = [this](TWinControl* C, Integer I, TRect R, TOwnerDrawState St) {
    PrintersCBDrawItem(C, I, R, St);
  };
  PrintModeCB->OnDrawItem = [this](TWinControl* C, Integer I, TRect R, TOwnerDrawState St) {
    PrintModeCBDrawItem(C, I, R, St);
  };
  OnHide = [this](TObject* S) { FormHide(S); };
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
  // Only OK is held back by a bad copies text; Cancel closes whatever the box contains.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() == mrOk) CanClose = CheckCopies();
  };

  // The printers, the current one selected.
  TfrxPrinters* printers = GetPrinterList();
  PrintersCB->Items()->Assign(printers->Printers());
  PrintersCB->SetItemIndex(printers->PrinterIndex());
  // Called directly to fill the sheet and duplex lists for the current printer. Both lists are
  // still empty here, so there is no sheet to keep and the duplex choice comes from ADuplexMode.
  PrintersCBClick(nullptr);
  OldIndex = printers->PrinterIndex();
  CopiesPB->Invalidate();

  if (frxRightToLeftUI()) SetBiDiMode(bdRightToLeft);
  // Comes last because mirroring has to find all the controls already created and placed.
  if (UseRightToLeftAlignment()) Mirror();
}

TfrxPrintDialog::~TfrxPrintDialog() = default;

// Finds a sheet by its paper number. The search starts at 1 because entry 0 is "Default";
// DMPAPER_USER and papers the printer lacks both give -1.
Integer TfrxPrintDialog::SheetIndexOf(Integer Paper) const {
  if (Paper == DMPAPER_USER) return -1;
  TStrings* items = PagPageSizeCB->Items();
  for (Integer i = 1; i < items->Count(); ++i)
    if (ObjectToNumber(items->Objects(i)) == Paper) return i;
  return -1;
}

// The reverse of SheetIndexOf: the paper number of the selected entry, with no selection read as
// "Default".
Integer TfrxPrintDialog::SheetPaper() const {
  const Integer i = PagPageSizeCB->ItemIndex();
  if (i < 0 || i >= PagPageSizeCB->Items()->Count()) return DMPAPER_USER;
  return ObjectToNumber(PagPageSizeCB->Items()->Objects(i));
}

// Rebuilds the list for the current printer and then selects Mode. Each entry carries its mode as
// the object because the index isn't reliable: if vertical duplex is unsupported, dupHorz moves up
// to index 1.
void TfrxPrintDialog::FillDuplexList(TfrxDuplexMode Mode) {
  TfrxCustomPrinter* p = GetPrinterList()->Printer();
  TStrings* items = DuplexCB->Items();
  items->Clear();
  // The two-sided modes only where the printer has them.
  const struct {
    const char16_t* Text;
    TfrxDuplexMode Mode;
    Integer PrinterDuplex;
  } modes[] = {{u"dupDefault", dmNone, 0},
               {u"dupVert", dmVertical, DMDUP_VERTICAL},
               {u"dupHorz", dmHorizontal, DMDUP_HORIZONTAL},
               {u"dupSimpl", dmSimplex, DMDUP_SIMPLEX}};
  // The default entry, with PrinterDuplex 0, is listed for every printer, so index 0 always
  // exists. With no printer at all, all four modes are listed.
  for (const auto& m : modes)
    if (!m.PrinterDuplex || !p || p->SupportsDuplex(m.PrinterDuplex))
      items->AddObject(GetResourceTable()->Get(m.Text), NumberToObject(static_cast<Integer>(m.Mode)));
  SelectDuplex(Mode);
}

// A mode the list doesn't have leaves index at 0, the default entry.
void TfrxPrintDialog::SelectDuplex(TfrxDuplexMode Mode) {
  TStrings* items = DuplexCB->Items();
  Integer index = 0;
  for (Integer i = 0; i < items->Count(); ++i)
    if (ObjectToNumber(items->Objects(i)) == static_cast<Integer>(Mode)) index = i;
  DuplexCB->SetItemIndex(index);
}

TfrxDuplexMode TfrxPrintDialog::ChosenDuplex() const {
  const Integer i = DuplexCB->ItemIndex();
  if (i < 0 || i >= DuplexCB->Items()->Count()) return dmNone;
  return static_cast<TfrxDuplexMode>(ObjectToNumber(DuplexCB->Items()->Objects(i)));
}

// Loads the report's options before showing the form. Without a report, the dialog opens with the
// constructor's defaults.
TModalResult TfrxPrintDialog::ShowModal() {
  if (AReport) {
    TfrxPrintOptions* o = AReport->PrintOptions();
    UpDown1->SetPosition(o->FCopies);
    // The text is taken from the up-down control, not from FCopies, so the box shows the number
    // the control actually holds within its range.
    CopiesE->SetText(IntToStr(UpDown1->Position()));
    CollateCB->SetChecked(o->FCollate);
    PageNumbersE->SetText(o->FPageNumbers);
    if (!o->FPageNumbers.empty()) PageNumbersRB->SetChecked(true);
    PrintPagesCB->SetItemIndex(static_cast<Integer>(o->FPrintPages));
    OrderCB->SetItemIndex(o->FReverse ? 1 : 0);
    PrintModeCB->SetItemIndex(static_cast<Integer>(o->FPrintMode));
    SelectDuplex(ADuplexMode);
    // Must run before the stored sheet is selected: it enables or disables the sheet list and may
    // pick A4, which the stored sheet then replaces.
    PrintModeCBClick(nullptr);
    if (o->FPrintMode != pmDefault) {
      const Integer i = SheetIndexOf(o->FPrintOnSheet);
      if (i >= 0 && i < PagPageSizeCB->Items()->Count()) PagPageSizeCB->SetItemIndex(i);
    }
  }
  // FormHide runs while the form closes, so the options are already stored when this call returns.
  TForm::ShowModal();
  // Closing may have turned OK into Cancel (the print-to-file dialog cancelled).
  return ModalResult();
}

// Makes the chosen printer current and rebuilds everything that depends on it: the port, the
// sheets and the duplex modes.
void TfrxPrintDialog::PrintersCBClick(TObject*) {
  TfrxPrinters* printers = GetPrinterList();
  // The old choices must be read before the lists are cleared. The sheet is remembered by paper
  // number, since the same paper can have another index on the new printer; -1 means there was
  // nothing but "Default" to keep.
  const Integer paper = PagPageSizeCB->ItemIndex() > 0 ? SheetPaper() : -1;
  const TfrxDuplexMode duplex = DuplexCB->Items()->Count() > 0 ? ChosenDuplex() : ADuplexMode;
  if (PrintersCB->ItemIndex() >= 0) printers->SetPrinterIndex(PrintersCB->ItemIndex());
  TfrxCustomPrinter* p = printers->Printer();
  WhereL1->SetCaption(p ? p->Port() : String());
  // The sheets: each paper's name and its size ("A4 (210 x 297 mm)"), the paper's number as
  // the entry's object; "Default" stands for the printer's current size (256).
  TStrings* items = PagPageSizeCB->Items();
  items->Clear();
  items->AddObject(GetResourceTable()->Get(u"pgDefault"), NumberToObject(DMPAPER_USER));
  if (p) {
    for (Integer i = 0; i < p->Papers()->Count(); ++i) {
      const Integer number = ObjectToNumber(p->Papers()->Objects(i));
      // The "Default" entry added above already uses this number, and a second one would make it
      // ambiguous.
      if (number == DMPAPER_USER) continue;
      String caption = p->Papers()->Strings(i);
      Extended w = 0, h = 0;
      if (p->PaperDimensions(number, w, h)) {
        const String size = PaperSizeText(double(w), double(h));
        // A paper without a name is shown by its size alone, and a name that is already the size
        // text isn't repeated.
        if (caption != size) caption = caption.empty() ? size : caption + u" (" + size + u")";
      }
      items->AddObject(caption, NumberToObject(number));
    }
  }
  // The list is as wide as its longest entry.
  Integer widest = 0;
  TCanvas* c = PagPageSizeCB->Canvas();
  // The canvas needs the list's own font, or the widths would be measured for different text.
  c->Font()->Assign(PagPageSizeCB->Font());
  for (Integer i = 0; i < items->Count(); ++i) widest = std::max(widest, c->TextWidth(items->Strings(i)));
  PagPageSizeCB->SetDropDownWidth(widest + 32);
  const Integer i = paper >= 0 ? SheetIndexOf(paper) : -1;
  // Falls back to "Default" when the new printer doesn't have the remembered sheet.
  PagPageSizeCB->SetItemIndex(i > 0 && i < items->Count() ? i : 0);
  FillDuplexList(duplex);
}

// Keeps the sheet list in step with the print mode: the default mode takes no sheet, so the list
// goes back to "Default" and is disabled.
void TfrxPrintDialog::PrintModeCBClick(TObject*) {
  if (PrintModeCB->ItemIndex() <= 0) {
    PagPageSizeCB->SetItemIndex(0);
    PagPageSizeCB->SetEnabled(false);
    return;
  }
  PagPageSizeCB->SetEnabled(true);
  // A sheet already chosen survives a switch between the other modes. Only "Default" is replaced
  // by A4, and it stays if the printer has no A4.
  if (PagPageSizeCB->ItemIndex() <= 0) {
    const Integer a4 = SheetIndexOf(DMPAPER_A4);
    if (a4 > 0 && a4 < PagPageSizeCB->Items()->Count()) PagPageSizeCB->SetItemIndex(a4);
  }
}

void TfrxPrintDialog::PropButtonClick(TObject*) {
  TfrxCustomPrinter* p = GetPrinterList()->Printer();
  if (!p) return;
  p->PropertiesDlg();
  const Integer d = p->Duplex();
  // The printer's numbers are 1 simplex, 2 vertical and 3 horizontal, while the dialog's modes run
  // vertical 1, horizontal 2, simplex 3. So 2 becomes 1, 3 becomes 2 and 1 becomes 3; a value of 0
  // gives -1 and is ignored below.
  const Integer mode = d == DMDUP_SIMPLEX ? 3 : d - 1;
  if (mode > 0 && mode <= 3) {
    ADuplexMode = static_cast<TfrxDuplexMode>(mode);
    SelectDuplex(ADuplexMode);
  }
}

void TfrxPrintDialog::PageNumbersEEnter(TObject*) { PageNumbersRB->SetChecked(true); }

void TfrxPrintDialog::PageNumbersRBClick(TObject*) {
  // ShowModal can check this button before the form is visible, when a control can't take the
  // focus.
  if (Visible() && PageNumbersE->CanFocus()) PageNumbersE->SetFocus();
}

void TfrxPrintDialog::CollateCBClick(TObject*) { CopiesPB->Repaint(); }

void TfrxPrintDialog::CopiesPBPaint(TObject*) {
  TCanvas* c = CopiesPB->Canvas();
  c->Brush()->SetColor(Color());
  // Cleared first because the masked bitmap leaves its transparent parts undrawn, and the previous
  // picture would show through.
  c->FillRect(Rect(0, 0, CopiesPB->Width(), CopiesPB->Height()));
  TBitmap* bmp = (CollateCB->Checked() ? CollateImg : NonCollateImg)->Picture()->Bitmap();
  if (bmp && !bmp->Empty()) DrawBitmapMasked(c, 0, 0, bmp);
}

void TfrxPrintDialog::PrintersCBDrawItem(TWinControl*, Integer Index, const TRect& ARect, TOwnerDrawState) {
  TCanvas* c = PrintersCB->Canvas();
  c->FillRect(ARect);
  TImageList* images = GetResourceTable()->PreviewButtonImages();
  // Picture 2 is the one drawn, so the list must hold at least three.
  if (images && images->Count() > 2) images->Draw(c, ARect.Left + 2, ARect.Top, 2);
  if (Index >= 0 && Index < PrintersCB->Items()->Count())
    c->TextOut(ARect.Left + 24, ARect.Top + 1, PrintersCB->Items()->Strings(Index));
}

void TfrxPrintDialog::PrintModeCBDrawItem(TWinControl*, Integer Index, const TRect& ARect, TOwnerDrawState) {
  TCanvas* c = PrintModeCB->Canvas();
  c->FillRect(ARect);
  // The picture is 64 wide and starts at 2, so it ends at 66 and the text at 74 clears it by 8
  // pixels.
  if (Index >= 0 && Index < PrintModeIL->Count()) PrintModeIL->Draw(c, ARect.Left + 2, ARect.Top + 1, Index);
  if (Index >= 0 && Index < PrintModeCB->Items()->Count())
    c->TextOut(ARect.Left + 74, ARect.Top + 10, PrintModeCB->Items()->Strings(Index));
}

// Tests that the copies text converts to a number, so that FormHide can convert it again without
// an exception. An empty box fails too; the user gets the message and the focus returns to the
// box.
bool TfrxPrintDialog::CheckCopies() {
  try {
    StrToInt(CopiesE->Text());
    return true;
  } catch (const EConvertError& e) {
    ShowErrorBox(e.Message());
    if (CopiesE->CanFocus()) CopiesE->SetFocus();
    return false;
  }
}

// Settles the print-to-file question first, since that can still turn OK into Cancel, and only
// then restores the printer or stores the options.
void TfrxPrintDialog::FormHide(TObject*) {
  TfrxPrinters* printers = GetPrinterList();
  if (ModalResult() == mrOk) {
    if (TfrxCustomPrinter* p = printers->Printer()) {
      // Cleared on every OK, so a file name from an earlier print doesn't carry over when the box
      // is unchecked.
      p->SetFileName(String());
      if (FileCB->Checked()) {
        // The extension is replaced whatever was typed: "out.txt" becomes "out.prn".
        if (FileDlg->Execute())
          p->SetFileName(ChangeFileExt(FileDlg->FileName(), u".prn"));
        else
          SetModalResult(mrCancel);
      }
    }
  }
  // Tested again because the file dialog above may have changed the result. Either kind of cancel
  // brings back the printer that was current when the dialog was created.
  if (ModalResult() != mrOk) {
    printers->SetPrinterIndex(OldIndex);
    return;
  }
  if (!AReport) return;
  TfrxPrintOptions* o = AReport->PrintOptions();
  o->FCopies = StrToInt(CopiesE->Text());
  o->FCollate = CollateCB->Checked();
  // Everything is stored as page number text: empty for all pages, and the page's own number for
  // the current page, such as "3". The next ShowModal therefore shows a current-page choice as a
  // typed number.
  if (AllRB->Checked())
    o->FPageNumbers = String();
  else if (CurPageRB->Checked())
    o->FPageNumbers = IntToStr(AReport->PreviewPages()->CurPreviewPage());
  else
    o->FPageNumbers = PageNumbersE->Text();
  // With nothing selected the index is -1, which std::max turns into 0, the first enum value.
  o->FPrintPages = static_cast<TfrxPrintPages>(std::max<Integer>(0, PrintPagesCB->ItemIndex()));
  ADuplexMode = ChosenDuplex();
  o->FReverse = OrderCB->ItemIndex() == 1;
  o->FPrintMode = static_cast<TfrxPrintMode>(std::max<Integer>(0, PrintModeCB->ItemIndex()));
  // "Default" is stored as DMPAPER_USER, for which SheetIndexOf gives -1 when the options are
  // loaded again.
  o->FPrintOnSheet = SheetPaper();
}

void TfrxPrintDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_F1) GetResourceTable()->Help(this);
}

void TfrxPrintDialog::Mirror() { frxMirrorControls(this); }
