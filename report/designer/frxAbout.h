#pragma once
// The about box of the report library: a borderless box with the library's picture, name and
// version, a notice, the product's web page and two mail addresses. A link opens its text
// with the desktop's application (a web link as it is, a mail address after "mailto:"); Esc
// and OK close the box.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrxAboutForm : public TForm {
  FENWIC_CLASS(TfrxAboutForm, TForm)
 public:
  explicit TfrxAboutForm(TComponent* AOwner);

  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;   // the library's name
  TLabel* Label10 = nullptr;  // beside the name
  TLabel* Label2 = nullptr;   // the version
  TLabel* Label3 = nullptr;   // the notice
  TShape* Shape1 = nullptr;   // the grey rule
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;  // the web link (tag 1)
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;  // the sales address (tag 2)
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;  // the support address (tag 2)
  TButton* Button1 = nullptr;
  TBevel* Bevel1 = nullptr;

  // A link label's click: tag 1 opens the label's text, tag 2 "mailto:" and the text.
  void LabelClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // Draws the library's 62 x 62 picture on Canvas at (0, 0).
  static void DrawPicture(TCanvas* Canvas);
};
