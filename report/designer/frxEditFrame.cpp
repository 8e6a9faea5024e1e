// The frame dialog of the designer.
#include "report/designer/frxEditFrame.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits a private TfrxFrame: which sides are drawn, each line's colour, style and width, and the
// shadow. Nearly every control reports to FrameClick, which tells them apart by Tag, changes
// FFrame and ends with Refresh, which sets the controls from FFrame again. Colour and style take
// two passes: the button opens a picker, and the picker's choice comes back to FrameClick under a
// tag of its own. FrameLineCB decides which line the colour, style and width controls act on.
FENWIC_IMPLEMENT_CREATABLE(TfrxFrameEditorForm, TForm)

TfrxFrameEditorForm::TfrxFrameEditorForm(TComponent* AOwner) : TForm(AOwner), FFrame(std::make_unique<TfrxFrame>()) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 223, 159, 5200);
  auto click = [this](TObject* S) { FrameClick(S); };
  auto label = [&](Integer Id, Integer X, Integer Y) {
    TLabel* l = frxMakeControl<TLabel>(this, this, X, Y, 100, 13);
    l->SetCaption(res->GetTextById(Id));
    return l;
  };
  // The tag given here selects the case in FrameClick, so a new button needs a number not used
  // there, the picker tags 70, 80 and 110 included.
  auto button = [&](TToolBar* Bar, Integer Image, Integer Hint, Integer Tag, TToolButtonStyle Style = tbsButton) {
    TToolButton* b = frxAddToolButton(Bar, this, Image, Hint, Style);
    b->SetTag(Tag);
    b->OnClick = click;
    return b;
  };
  auto widthBox = [&](Integer X, Integer Y, Integer W, Integer Hint, Integer Tag,
                      std::initializer_list<const char16_t*> Items) {
    auto* cb = frxMakeControl<TComboBox>(this, this, X, Y, W, 21);
    for (const char16_t* s : Items) cb->Items()->Add(s);
    cb->SetHint(res->GetTextById(Hint));
    cb->SetShowHint(true);
    cb->SetTag(Tag);
    cb->SetDropDownCount(13);
    // Reacts to a choice from the list only; typed text waits for OnCloseQuery.
    cb->OnSelect = click;
    return cb;
  };

  FrameL = label(5201, 4, 4);
  FrameTB = frxMakeToolBar(this, this, 4, 18, 215);
  FrameTopB = button(FrameTB, 32, 5204, 1, tbsCheck);
  FrameBottomB = button(FrameTB, 33, 5205, 2, tbsCheck);
  FrameLeftB = button(FrameTB, 34, 5206, 3, tbsCheck);
  FrameRightB = button(FrameTB, 35, 5207, 4, tbsCheck);
  frxAddToolButton(FrameTB, this, -1, 0, tbsSeparator);
  FrameAllB = button(FrameTB, 36, 5208, 5);
  FrameNoB = button(FrameTB, 37, 5209, 6);

  LineL = label(5202, 4, 50);
  FrameLineCB = frxMakeControl<TComboBox>(this, this, 70, 46, 149, 21);
  FrameLineCB->SetStyle(csDropDownList);
  // The order is fixed by CurrentLine and Refresh: 0 all lines, 1 left, 2 right, 3 top, 4 bottom.
  for (Integer id : {5208, 5206, 5207, 5204, 5205}) FrameLineCB->Items()->Add(res->GetTextById(id));
  // Starts on the left line. Starting on item 0 would make the Refresh at OnShow copy the left
  // line over the whole frame before the user has done anything.
  FrameLineCB->SetItemIndex(1);
  // Tag 0 has no case in FrameClick, so a change of line only leads to Refresh, which shows the
  // width of the line now chosen.
  FrameLineCB->SetTag(0);
  FrameLineCB->OnSelect = click;

  StyleL = label(2321, 4, 74);
  StyleTB = frxMakeToolBar(this, this, 4, 90, 48);
  FrameColorB = button(StyleTB, 39, 5210, 7);
  FrameStyleB = button(StyleTB, 40, 5211, 8);
  FrameWidthCB = widthBox(54, 91, 56, 5212, 9,
                          {u"0,1", u"0,5", u"1", u"1,5", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"});

  ShadowL = label(5203, 120, 74);
  ShadowTB = frxMakeToolBar(this, this, 120, 90, 48);
  ShadowB = button(ShadowTB, 60, 5213, 10, tbsCheck);
  ShadowColorB = button(ShadowTB, 39, 5214, 11);
  ShadowWidthCB = widthBox(170, 91, 49, 5215, 12, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"});

  frxAddOkCancelButtons(this, 62, 128, OkB, CancelB);
  // A width chosen from a list applies at once; a typed one is taken by OK (Enter included),
  // and one that is no width keeps the dialog open.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() != mrOk) return;
    // Only text that differs from what Refresh last showed is read again, so an untouched width is
    // never parsed or rewritten. The shadow width gets its turn once the line width is unchanged
    // or accepted, so at most one error box appears per attempt.
    if (FrameWidthCB->Text() != FShownWidth && !ApplyWidth(FrameWidthCB, false)) CanClose = false;
    else if (ShadowWidthCB->Text() != FShownShadowWidth && !ApplyWidth(ShadowWidthCB, true)) CanClose = false;
  };
  OnShow = [this](TObject*) { Refresh(); };
  frxNameControls({{FrameTopB, u"FrameTopB"},
                   {FrameBottomB, u"FrameBottomB"},
                   {FrameLeftB, u"FrameLeftB"},
                   {FrameRightB, u"FrameRightB"},
                   {FrameAllB, u"FrameAllB"},
                   {FrameNoB, u"FrameNoB"},
                   {FrameColorB, u"FrameColorB"},
                   {FrameStyleB, u"FrameStyleB"},
                   {FrameWidthCB, u"FrameWidthCB"},
                   {ShadowB, u"ShadowB"},
                   {ShadowColorB, u"ShadowColorB"},
                   {ShadowWidthCB, u"ShadowWidthCB"},
                   {FrameLineCB, u"FrameLineCB"},
                   {OkB, u"OkB"},
                   {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

TfrxFrameEditorForm::~TfrxFrameEditorForm() {
  // A picker still open would report to a dialog that is gone.
  if (auto* s = ObjectAs<TfrxCustomSelector>(Selector())) {
    // The selector is of one kind or the other, so at most one of these two casts succeeds.
    if (auto* c = ObjectAs<TfrxColorSelector>(s)) c->OnColorChanged = nullptr;
    if (auto* l = ObjectAs<TfrxLineSelector>(s)) l->OnStyleChanged = nullptr;
  }
}

TControl* TfrxFrameEditorForm::Selector() const {
  // The picker is kept by handle and looked up on each call, so no pointer to it is stored. A zero
  // handle means none has been opened yet.
  return FSelectorHandle ? ObjectAs<TControl>(TObject::FromHandle(FSelectorHandle)) : nullptr;
}

TfrxFrameLine* TfrxFrameEditorForm::CurrentLine() const {
  switch (FrameLineCB->ItemIndex()) {
    case 2: return FFrame->RightLine();
    case 3: return FFrame->TopLine();
    case 4: return FFrame->BottomLine();
    // Covers left (1), all lines (0) and no selection (-1). For all lines the left one serves as
    // the model that Refresh copies.
    default: return FFrame->LeftLine();
  }
}

void TfrxFrameEditorForm::Refresh() {
  const TfrxFrameTypes typ = FFrame->Typ();
  FrameTopB->SetDown(typ.Contains(ftTop));
  FrameBottomB->SetDown(typ.Contains(ftBottom));
  FrameLeftB->SetDown(typ.Contains(ftLeft));
  FrameRightB->SetDown(typ.Contains(ftRight));
  ShadowB->SetDown(FFrame->DropShadow());
  // Kept as the exact text put into the box, for OnCloseQuery to compare with.
  FShownWidth = FloatToStr(CurrentLine()->Width());
  FShownShadowWidth = FloatToStr(FFrame->ShadowWidth());
  FrameWidthCB->SetText(FShownWidth);
  ShadowWidthCB->SetText(FShownShadowWidth);
  // With "all lines" chosen, the left line's look goes to the whole frame. This runs at each
  // Refresh, so picking that item is enough to make the lines alike, and a colour set on the left
  // line spreads right after.
  if (FrameLineCB->ItemIndex() == 0) {
    TfrxFrameLine* left = FFrame->LeftLine();
    // The three values are read before any frame-wide setter runs, so what is applied is the left
    // line as it stood.
    const TfrxFrameStyle style = left->Style();
    const TColor color = left->Color();
    const Extended width = left->Width();
    FFrame->SetStyle(style);
    FFrame->SetColor(color);
    FFrame->SetWidth(width);
  }
}

// Reads the box and stores the number in the shadow or the current line. On text that does not
// convert, it shows the message, returns the focus to the box and answers false with FFrame
// unchanged.
bool TfrxFrameEditorForm::ApplyWidth(TComboBox* Box, bool Shadow) {
  Extended w = 0;
  try {
    w = frxReadNumber(Box->Text(), ncNonNegative);
  } catch (const EConvertError& E) {
    ShowErrorBox(E.Message());
    if (Box->CanFocus()) Box->SetFocus();
    return false;
  }
  if (Shadow) FFrame->SetShadowWidth(w);
  else CurrentLine()->SetWidth(w);
  return true;
}

void TfrxFrameEditorForm::FrameClick(TObject* Sender) {
  auto* c = ObjectAs<TComponent>(Sender);
  if (!c) return;
  auto side = [&](TfrxFrameType T, bool On) {
    // The set is read, changed by one side and written back whole, so the other sides keep their
    // state.
    TfrxFrameTypes typ = FFrame->Typ();
    if (On) typ.Include(T);
    else typ.Exclude(T);
    FFrame->SetTyp(typ);
  };
  auto openColor = [&](TToolButton* Opener, Integer Tag) {
    auto* s = new TfrxColorSelector(Opener);
    // The picker carries ten times its button's tag: 7 leads to 70, 11 to 110, and the line
    // picker's 8 to 80.
    s->SetTag(Tag);
    s->OnColorChanged = [this](TObject* S) { FrameClick(S); };
    // Remembered so that the destructor can detach the picker's handler if it is still open.
    FSelectorHandle = s->Handle();
  };
  switch (c->Tag()) {
    case 1: side(ftTop, FrameTopB->Down()); break;
    case 2: side(ftBottom, FrameBottomB->Down()); break;
    case 3: side(ftLeft, FrameLeftB->Down()); break;
    case 4: side(ftRight, FrameRightB->Down()); break;
    case 5: FFrame->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}); break;
    case 6: FFrame->SetTyp(TfrxFrameTypes{}); break;
    case 7: openColor(FrameColorB, 70); break;
    case 11: openColor(ShadowColorB, 110); break;
    case 8: {
      auto* s = new TfrxLineSelector(FrameStyleB);
      s->SetTag(80);
      s->OnStyleChanged = [this](TObject* S) { FrameClick(S); };
      FSelectorHandle = s->Handle();
      break;
    }
    // The unchecked casts in these picker cases rest on the tags: 70 and 110 are given only to
    // colour selectors and 80 only to the line selector.
    case 70: CurrentLine()->SetColor(static_cast<TfrxColorSelector*>(c)->Color()); break;
    case 110: FFrame->SetShadowColor(static_cast<TfrxColorSelector*>(c)->Color()); break;
    case 80: CurrentLine()->SetStyle(static_cast<TfrxFrameStyle>(static_cast<TfrxLineSelector*>(c)->Style())); break;
    // The result can be ignored here: after a failure the Refresh below puts the stored width back
    // into the box.
    case 9: ApplyWidth(FrameWidthCB, false); break;
    case 12: ApplyWidth(ShadowWidthCB, true); break;
    case 10: FFrame->SetDropShadow(ShadowB->Down()); break;
    default: break;
  }
  Refresh();
}
