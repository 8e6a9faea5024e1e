/*
 * Builds a fixed-size dialog wholly in its constructor: each control is created with the form as
 * owner, placed at fixed pixel positions, and its events are forwarded to the two click methods.
 * main.cpp creates one instance at start-up, shows it modally from the menu and deletes it when
 * the fixed forms are freed.
 */
#include "app/frm_FenwicAbout.h"

#include "app/AppResources.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ShellAPI.h"

TfrmFenwicAbout* frmFenwicAbout = nullptr;

namespace {

// Loads the product's picture (resources/app/FenwicAbout.png) into Picture.
void LoadAboutPicture(TPicture* Picture) {
  const std::string_view data = FindAppResource("FenwicAbout");
  // Without the resource the picture stays empty and the form is still built.
  if (data.empty()) return;
  // The stream reads from a TBytes, so the resource's bytes are copied into one, which must
  // outlive the load below.
  TBytes bytes(data.begin(), data.end());
  TBytesStream s(bytes);
  Picture->LoadFromStream(&s);
}

}  // namespace

FENWIC_IMPLEMENT_CLASS(TfrmFenwicAbout, TForm)

TfrmFenwicAbout::TfrmFenwicAbout(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"frmFenwicAbout");
  SetCaption(u"About");
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(591);
  SetClientHeight(408);

  Image1 = new TImage(this);
  Image1->SetName(u"Image1");
  Image1->SetParent(this);
  Image1->SetBounds(16, 16, 128, 128);
  Image1->SetAutoSize(true);  // takes the size of its picture
  LoadAboutPicture(Image1->Picture());

  Label1 = new TLabel(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetAutoSize(false);
  Label1->SetWordWrap(true);
  // The picture's initial box ends at 16 + 128 = 144, so the text starts 16 pixels to its right
  // and, ending at 160 + 415 = 575, leaves 16 of the 591 pixels free.
  Label1->SetBounds(160, 16, 415, 300);
  Label1->SetCaption(FenwicProductName + u" " + FenwicVersion +
                     u"\r\n\r\nThe run-time of form-based database applications: it builds the "
                     u"forms of forms.xml over the tables of tables.ini and keeps the records "
                     u"in an SQLite database.");

  Bevel1 = new TBevel(this);
  Bevel1->SetName(u"Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetShape(bsTopLine);
  Bevel1->SetBounds(8, 330, 575, 2);

  LinkLabel1 = new TLinkLabel(this);
  LinkLabel1->SetName(u"LinkLabel1");
  LinkLabel1->SetParent(this);
  LinkLabel1->SetBounds(16, 350, 400, 17);
  LinkLabel1->SetCaption(u"Designed By <a href=\"" + FenwicWebPage + u"\">" + FenwicProductName + u" " +
                         FenwicVersion + u"</a>");
  LinkLabel1->OnLinkClick = [this](TObject* s, const String& link, TSysLinkType type) {
    LinkLabel1LinkClick(s, link, type);
  };

  Button1 = new TButton(this);
  Button1->SetName(u"Button1");
  Button1->SetParent(this);
  Button1->SetCaption(u"OK");
  Button1->SetBounds(500, 370, 75, 25);
  Button1->SetDefault(true);
  // With both settings Enter and Escape each press this button.
  Button1->SetCancel(true);
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}

void TfrmFenwicAbout::Button1Click(TObject*) { Close(); }

void TfrmFenwicAbout::LinkLabel1LinkClick(TObject*, const String&, TSysLinkType) {
  // The address comes from the constant and not from the clicked link's text, so a change to the
  // caption's markup does not change what is opened.
  ShellExecute(nullptr, u"Open", FenwicWebPage, String(), String(), SW_SHOWMAXIMIZED);
}
