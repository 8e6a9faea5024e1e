// The about box of the report library.
#include "report/designer/frxAbout.h"

#include <initializer_list>
#include <utility>

#include "platform/rtl/ProductInfo.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxAboutForm, TForm)

namespace {
// Colours hold blue in the high byte, so 0x800000 is a dark blue and not a dark red.
constexpr TColor kNavy = TColor(0x800000);
}  // namespace

TfrxAboutForm::TfrxAboutForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  // The positions below are fixed pixels laid out for 96 pixels per inch, so scaling is turned off
  // to keep the controls inside the 261 x 265 client area.
  SetPixelsPerInch(96);
  SetScaled(false);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  SetColor(clWindow);
  SetClientWidth(261);
  SetClientHeight(265);
  // Lets the form see Esc in FormKeyDown before the focused button gets the key.
  SetKeyPreview(true);

  auto label = [&](Integer X, Integer Y, Integer W, const String& Caption) {
    TLabel* l = frxMakeControl<TLabel>(this, this, X, Y, W, 13);
    l->SetCaption(Caption);
    l->SetTransparent(true);
    return l;
  };

  // The frame first, so that it lies below the links and takes none of their clicks.
  Bevel1 = frxMakeControl<TBevel>(this, this, 0, 0, 261, 265);
  Bevel1->SetShape(bsFrame);
  Bevel1->SetStyle(bsRaised);

  Image1 = frxMakeControl<TImage>(this, this, 12, 12, 62, 62);
  DrawPicture(Image1->Canvas());

  Label1 = label(82, 18, 150, u"DiraZezari");
  Label1->Font()->SetName(u"Verdana");
  // A negative height gives the character height in pixels, here 24, instead of the height of the
  // whole line cell.
  Label1->Font()->SetHeight(-24);
  Label1->Font()->SetStyle({fsBold});
  Label10 = label(82, 50, 150, u"report library");
  Label10->Font()->SetColor(clGray);

  Label2 = label(12, 84, 237, u"Version " + FenwicVersion);
  // An auto-sized label would shrink to its caption; with the fixed width of 237 the centring
  // works against the whole box.
  Label2->SetAutoSize(false);
  Label2->SetBounds(12, 84, 237, 14);
  Label2->SetAlignment(taCenter);
  Label2->Font()->SetStyle({fsBold});
  Label3 = label(12, 102, 237,
                 u"The report library of " + FenwicProductName +
                     u", the run-time of form-based database applications. Copyright 2025-2026 the " +
                     FenwicProductName + u" developers.");
  Label3->SetAutoSize(false);
  Label3->SetWordWrap(true);
  Label3->SetAlignment(taCenter);
  Label3->SetBounds(12, 104, 237, 54);

  Shape1 = frxMakeControl<TShape>(this, this, 12, 162, 237, 1);
  Shape1->Pen()->SetColor(clGray);

  Label4 = label(12, 172, 60, u"Web:");
  Label5 = label(76, 172, 173, FenwicWebPage);
  Label6 = label(12, 190, 60, u"Sales:");
  Label7 = label(76, 190, 173, FenwicSalesMail);
  Label8 = label(12, 208, 60, u"Support:");
  Label9 = label(76, 208, 173, FenwicSupportMail);
  // The tag selects the action in LabelClick, and the caption is itself the address that gets
  // opened, so these three captions must hold the bare address with no added words.
  Label5->SetTag(1);
  Label7->SetTag(2);
  Label9->SetTag(2);
  for (TLabel* l : {Label5, Label7, Label9}) {
    l->Font()->SetColor(kNavy);
    l->Font()->SetStyle({fsUnderline});
    l->SetCursor(crHandPoint);
    l->OnClick = [this](TObject* S) { LabelClick(S); };
  }

  Button1 = frxMakeControl<TButton>(this, this, 93, 232, 75, 25);
  Button1->SetCaption(u"OK");
  Button1->SetDefault(true);
  // A modal result on the button closes the box without a click handler; FormKeyDown does the same
  // for Esc with mrCancel.
  Button1->SetModalResult(mrOk);

  // Named as their fields, so that a dialog built in code finds its controls by name.
  frxNameControls({{Image1, u"Image1"}, {Label1, u"Label1"}, {Label10, u"Label10"}, {Label2, u"Label2"}, {Label3, u"Label3"}, {Shape1, u"Shape1"}, {Label4, u"Label4"}, {Label5, u"Label5"}, {Label6, u"Label6"}, {Label7, u"Label7"}, {Label8, u"Label8"}, {Label9, u"Label9"}, {Button1, u"Button1"}, {Bevel1, u"Bevel1"}});
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
}

void TfrxAboutForm::DrawPicture(TCanvas* C) {
  // A page of a report: a header band, lines of text and a small bar chart.
  C->Brush()->SetColor(clWindow);
  C->Pen()->SetColor(clWindow);
  C->Rectangle(0, 0, 62, 62);
  C->Pen()->SetColor(TColor(0x808080));
  C->Brush()->SetColor(clWhite);
  C->Rectangle(8, 2, 54, 60);
  C->Pen()->SetColor(TColor(0xA05A1E));
  C->Brush()->SetColor(TColor(0xD08C3C));
  C->Rectangle(12, 6, 50, 14);
  C->Pen()->SetColor(TColor(0xA0A0A0));
  // The lines stand at y = 19, 23, 27 and 31; the last one stops at x = 36 instead of 50, like the
  // end of a paragraph.
  for (Integer y = 19; y <= 31; y += 4) {
    C->MoveTo(12, y);
    C->LineTo(y == 31 ? 36 : 50, y);
  }
  const TColor bars[] = {TColor(0x3C8CD0), TColor(0x50B45A), TColor(0x2D8CE6), TColor(0x3C8CD0)};
  const Integer heights[] = {10, 18, 14, 22};
  // The bars stand on the common base y = 56, 9 pixels apart. For i = 2 the bar runs from x = 32
  // to 38 and from y = 56 - 14 = 42 down to 56.
  for (Integer i = 0; i < 4; ++i) {
    C->Pen()->SetColor(bars[i]);
    C->Brush()->SetColor(bars[i]);
    C->Rectangle(14 + i * 9, 56 - heights[i], 20 + i * 9, 56);
  }
}

void TfrxAboutForm::LabelClick(TObject* Sender) {
  // A sender that is not a label gives null and is ignored, and so is a label with another tag.
  auto* l = ObjectAs<TLabel>(Sender);
  if (!l) return;
  switch (l->Tag()) {
    case 1: ShellExecute(nullptr, u"open", l->Caption(), String(), String(), SW_SHOWNORMAL); break;
    case 2: ShellExecute(nullptr, u"open", u"mailto:" + l->Caption(), String(), String(), SW_SHOWNORMAL); break;
    default: break;
  }
}

void TfrxAboutForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}
