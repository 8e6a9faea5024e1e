#pragma once
// The about form: the product's picture, a text, and a link to the product's web page.
#include "platform/rtl/ProductInfo.h"  // the name, version and web page shown
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrmFenwicAbout : public TForm {
  FENWIC_CLASS(TfrmFenwicAbout, TForm)
 public:
  explicit TfrmFenwicAbout(TComponent* AOwner);

  TImage* Image1;
  TLabel* Label1;
  TBevel* Bevel1;
  // "Designed By " followed by a link that shows the product's name and version.
  TLinkLabel* LinkLabel1;
  TButton* Button1;

  void Button1Click(TObject* Sender);
  // Opens the product's web page, whichever link of the label was clicked.
  void LinkLabel1LinkClick(TObject* Sender, const String& Link, TSysLinkType LinkType);
};

extern TfrmFenwicAbout* frmFenwicAbout;
