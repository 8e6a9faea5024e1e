// A form with one of every control: all of them live together on a shown form and go away
// with it. With FENWIC_UI_SCREENSHOT set to a file name, the form's pixels are saved there
// (docs/ui-controls.png is taken this way under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/Buttons.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/UITest.h"

namespace {

// Builds one control of any type whose constructor takes an owner: parent first, then bounds,
// which are in the parent's own client coordinates. The new control is not freed by the caller,
// since its owner deletes it.
template <class T>
T* Make(TWinControl* parent, Integer l, Integer t, Integer w, Integer h) {
  // The owner is the form even for a control nested in a group box or a page, so the form's
  // component list holds nested controls too. The parent itself becomes the owner only while it
  // sits on no form.
  auto* c = new T(parent->GetParentForm() ? static_cast<TComponent*>(parent->GetParentForm()) : parent);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  return c;
}

// The constructor builds the whole form and keeps no pointers in fields: what it creates with new
// is owned by the form and goes when the form is destroyed. Positions are fixed for the 760 x 520
// client area.
struct TShowcaseForm : TForm {
  explicit TShowcaseForm(TComponent* Owner) : TForm(Owner) {
    SetCaption(u"Controls");
    SetClientWidth(760);
    SetClientHeight(520);
    auto* menu = new TMainMenu(this);
    auto* file = NewSubMenu(u"&File", 0, u"", {NewItem(u"&Open...", TextToShortCut(u"Ctrl+O"), false, true, nullptr, 0, u""),
                                               NewLine(), NewItem(u"E&xit", 0, false, true, nullptr, 0, u"")});
    // The first flag is the check mark and the second enables the item, so Toolbar appears checked
    // while Open and Exit do not.
    auto* view = NewSubMenu(u"&View", 0, u"", {NewItem(u"&Toolbar", 0, true, true, nullptr, 0, u"")});
    menu->Items()->Add({file, view});
    auto* images = new TImageList(this);
    images->SetSize(16, 16);
    // Fuchsia is the mask colour: the square is filled with it first, then the green circle goes
    // on top, so only the corners and the 2 pixel margin turn transparent. As the first picture in
    // the list it has index 0, which the menu, the tool buttons and the bit button use below.
    TBitmap glyph(16, 16, pf24bit);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
    glyph.Canvas()->Brush()->SetColor(clGreen);
    glyph.Canvas()->Ellipse(2, 2, 14, 14);
    images->AddMasked(&glyph, clFuchsia);
    menu->SetImages(images);
    file->Items(0)->SetImageIndex(0);
    SetMenu(menu);

    auto* tb = Make<TToolBar>(this, 0, 0, 760, 26);
    tb->SetAlign(alTop);
    const char16_t* captions[] = {u"New", u"Open", u"", u"Bold", u"Print"};
    // Index 2 is the divider, so it has an empty caption and gets no image; index 3 is a check
    // button shown pressed, and index 4 has a drop-down arrow.
    for (int i = 0; i < 5; ++i) {
      auto* b = new TToolButton(this);
      b->SetParent(tb);
      b->SetCaption(captions[i]);
      if (i == 2) b->SetStyle(tbsDivider);
      if (i == 3) { b->SetStyle(tbsCheck); b->SetDown(true); }
      if (i == 4) b->SetStyle(tbsDropDown);
      if (i != 2) b->SetImageIndex(0);
    }
    tb->SetImages(images);
    auto* sb = Make<TStatusBar>(this, 0, 0, 760, 20);
    sb->AddPanel()->SetText(u"Ready");
    sb->Panels(0)->SetWidth(120);
    sb->AddPanel()->SetText(u"Record 1 of 10");

    auto* lbl = Make<TLabel>(this, 10, 40, 60, 17);
    lbl->SetCaption(u"&Name:");
    auto* edit = Make<TEdit>(this, 80, 36, 150, 21);
    edit->SetText(u"Ivanov");
    lbl->SetFocusControl(edit);
    auto* mask = Make<TMaskEdit>(this, 240, 36, 100, 21);
    // The mask goes in before the text, so the text is fitted to it. The 1 after the first
    // semicolon keeps the slashes as part of the text, and the underscore marks unfilled places.
    mask->SetEditMask(u"!99/99/0000;1;_");
    mask->SetText(u"12/05/2024");
    auto* spin = Make<TSpinEdit>(this, 350, 36, 70, 22);
    spin->SetValue(42);
    auto* ud = Make<TUpDown>(this, 430, 36, 17, 22);
    ud->SetPosition(3);
    auto* dtp = Make<TDateTimePicker>(this, 460, 36, 130, 22);
    // The whole part counts days and the fraction is the time of day, so .5 is noon. The month
    // calendar below is set to the same day.
    dtp->SetDateTime(45500.5);
    auto* dtpTime = Make<TDateTimePicker>(this, 600, 36, 100, 22);
    dtpTime->SetKind(dtkTime);
    dtpTime->SetShowCheckbox(true);

    auto* memo = Make<TMemo>(this, 10, 66, 220, 70);
    memo->Lines()->Add(u"A memo with");
    memo->Lines()->Add(u"two lines");
    auto* combo = Make<TComboBox>(this, 240, 66, 150, 21);
    combo->Items()->Add(u"Drop-down");
    combo->Items()->Add(u"Second");
    combo->SetItemIndex(0);
    auto* comboList = Make<TComboBox>(this, 240, 94, 150, 21);
    comboList->SetStyle(csDropDownList);
    comboList->Items()->Add(u"Drop-down list");
    comboList->SetItemIndex(0);
    auto* btn = Make<TButton>(this, 400, 66, 75, 25);
    btn->SetCaption(u"Button");
    btn->SetDefault(true);
    auto* bit = Make<TBitBtn>(this, 400, 96, 75, 25);
    bit->SetKind(bkOK);
    bit->SetImages(images);
    bit->SetImageIndex(0);
    auto* sp1 = Make<TSpeedButton>(this, 485, 66, 23, 22);
    sp1->SetCaption(u"A");
    // Sharing a non-zero group index makes the two speed buttons exclusive: with A down, B is up,
    // and pressing B would release A.
    sp1->SetGroupIndex(1);
    sp1->SetDown(true);
    auto* sp2 = Make<TSpeedButton>(this, 510, 66, 23, 22);
    sp2->SetCaption(u"B");
    sp2->SetGroupIndex(1);
    sp2->SetFlat(true);
    auto* cb = Make<TCheckBox>(this, 545, 66, 100, 17);
    cb->SetCaption(u"Check box");
    cb->SetChecked(true);
    auto* cb3 = Make<TCheckBox>(this, 545, 86, 100, 17);
    cb3->SetCaption(u"Grayed");
    cb3->SetAllowGrayed(true);
    cb3->SetState(cbGrayed);
    auto* rb = Make<TRadioButton>(this, 650, 66, 100, 17);
    rb->SetCaption(u"Radio");
    rb->SetChecked(true);

    auto* gb = Make<TGroupBox>(this, 10, 145, 220, 110);
    gb->SetCaption(u"Group box");
    // The parent is the group box, so 10, 20 is measured from its corner and leaves room for the
    // caption. The list ends at 105 and the check list starts at 112.
    auto* list = Make<TListBox>(gb, 10, 20, 95, 80);
    for (const char16_t* s : {u"List box", u"apple", u"pear"}) list->Items()->Add(s);
    list->SetItemIndex(0);
    auto* check = Make<TCheckListBox>(gb, 112, 20, 100, 80);
    for (const char16_t* s : {u"Check list", u"second"}) check->Items()->Add(s);
    check->SetChecked(0, true);

    auto* rg = Make<TRadioGroup>(this, 240, 125, 150, 80);
    rg->SetCaption(u"Radio group");
    rg->Items()->Add(u"First");
    rg->Items()->Add(u"Second");
    // The index refers to an item already added, so this follows the Add calls; 1 picks Second.
    rg->SetItemIndex(1);
    auto* panel = Make<TPanel>(this, 400, 130, 150, 40);
    panel->SetCaption(u"Panel");
    auto* bevel = Make<TBevel>(this, 400, 178, 150, 30);
    bevel->SetShape(bsFrame);
    auto* shape = Make<TShape>(this, 560, 130, 60, 40);
    shape->SetShape(stEllipse);
    shape->Brush()->SetColor(clYellow);
    auto* rect = Make<TShape>(this, 630, 130, 60, 40);
    rect->SetShape(stRoundRect);
    rect->Brush()->SetColor(clSkyBlue);
    auto* image = Make<TImage>(this, 700, 130, 50, 40);
    image->Canvas()->Brush()->SetColor(clNavy);
    image->Canvas()->FillRect(Rect(0, 0, 50, 40));
    image->Canvas()->Brush()->SetColor(clWhite);
    image->Canvas()->Ellipse(10, 5, 40, 35);
    auto* pb = Make<TPaintBox>(this, 560, 178, 190, 30);
    // The pointer is captured by value because painting happens after the constructor has
    // returned, when a reference to the local variable would dangle.
    pb->OnPaint = [pb](TObject*) {
      TCanvas* c = pb->Canvas();
      c->Brush()->SetColor(clWhite);
      c->FillRect(Rect(0, 0, pb->Width(), pb->Height()));
      c->Pen()->SetColor(clRed);
      c->MoveTo(0, pb->Height() - 1);
      // With a height of 30 the points run 0, 10, 20 and back to 0 at x = 30, which gives a
      // sawtooth. The remainder needs a non-zero height.
      for (int x = 0; x < pb->Width(); x += 10) c->LineTo(x, (x * 7) % pb->Height());
      // A clear brush keeps the text from filling its background, so the lines stay visible behind
      // it.
      c->Brush()->SetStyle(bsClear);
      c->TextOut(4, 4, u"Paint box");
    };

    auto* progress = Make<TProgressBar>(this, 400, 215, 150, 17);
    progress->SetPosition(60);
    auto* track = Make<TTrackBar>(this, 560, 212, 190, 30);
    track->SetPosition(4);
    auto* scroll = Make<TScrollBar>(this, 10, 262, 220, 17);
    scroll->SetPageSize(10);
    scroll->SetPosition(30);

    auto* pc = Make<TPageControl>(this, 10, 285, 300, 180);
    auto* tab1 = new TTabSheet(this);
    // The sheet joins the page control before the tree is made: only then can Make find the form
    // through the sheet and let the form own the tree.
    tab1->SetPageControl(pc);
    tab1->SetCaption(u"Tree view");
    auto* tree = Make<TTreeView>(tab1, 0, 0, 290, 145);
    tree->SetAlign(alClient);
    TTreeNode* root = tree->Items()->Add(nullptr, u"Tables");
    tree->Items()->AddChild(root, u"Customers");
    tree->Items()->AddChild(root, u"Orders");
    // Expanding comes after the children exist, and false opens this node alone, not its
    // descendants.
    root->Expand(false);
    auto* tab2 = new TTabSheet(this);
    tab2->SetPageControl(pc);
    tab2->SetCaption(u"Second page");

    auto* lv = Make<TListView>(this, 320, 250, 250, 120);
    lv->SetViewStyle(vsReport);
    lv->Columns()->Add()->SetCaption(u"List view");
    lv->Columns()->Items(0)->SetWidth(120);
    lv->Columns()->Add()->SetCaption(u"Size");
    for (const char16_t* s : {u"report.do3", u"forms.xml"}) {
      TListItem* it = lv->Items()->Add();
      it->SetCaption(s);
      // The caption fills the first column and the first sub-item fills the second, Size.
      it->SubItems()->Add(u"12 KB");
    }
    auto* cal = Make<TMonthCalendar>(this, 580, 250, 175, 160);
    cal->SetDate(45500);
    auto* tabs = Make<TTabSet>(this, 320, 378, 250, 22);
    for (const char16_t* s : {u"Tab set", u"Two", u"Three"}) tabs->Tabs()->Add(s);
    tabs->SetTabIndex(0);
    auto* tc = Make<TTabControl>(this, 320, 410, 250, 25);
    tc->Tabs()->Add(u"Tab control");
    tc->Tabs()->Add(u"Other");
    auto* st = Make<TStaticText>(this, 320, 445, 120, 17);
    st->SetCaption(u"Static text");
    auto* box = Make<TScrollBox>(this, 450, 420, 120, 50);
    // The label reaches 205 pixels inside a box 120 wide, so the box has something to scroll.
    auto* inner = Make<TLabel>(box, 5, 5, 200, 17);
    inner->SetCaption(u"Scroll box content that is wide");
    auto* split = Make<TSplitter>(this, 0, 0, 3, 100);
    split->SetAlign(alLeft);
  }
};

// Two forms are built in turn: the first warms up the library, the second is checked, and the live
// object count must return to its value between them.
TEST(Showcase, EveryControlOnOneFormShowsAndGoesAwayWithIt) {
  TTestDialogResponder dialogs;
  Application->Initialize();
  // What the library makes once for all forms (on the first form that needs it) stays: the
  // count is taken after a first form came and went.
  {
    TShowcaseForm first(nullptr);
    first.Show();
    ProcessPendingEvents();
  }
  ProcessPendingEvents();
  std::size_t before = TObject::LiveObjectCount();
  {
    TShowcaseForm form(nullptr);
    form.Show();
    ProcessPendingEvents();
    // The constructor alone gives the form 51 components: 42 through Make, 5 tool buttons, 2 tab
    // sheets, the menu and the image list. The bound leaves room for removing a few.
    EXPECT_GT(form.ComponentCount(), 40);
    // The picture is taken while the form is still shown and its pending events, painting
    // included, have been processed.
    if (const char* file = std::getenv("FENWIC_UI_SCREENSHOT")) SaveControlScreenshot(&form, Utf8ToString(file));
    form.Hide();
  }
  // The form was destroyed at the closing brace; work still queued by then runs here, before the
  // objects are counted.
  ProcessPendingEvents();
  EXPECT_EQ(TObject::LiveObjectCount(), before);
}

}  // namespace
