#pragma once
// The about form: the product's picture, a text, and a link to the product's web page.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The product's name and version as the about form shows them.
extern const String FenwicProductName;
extern const String FenwicVersion;
// The product's web page, opened by the about form's link.
extern const String FenwicWebPage;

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
