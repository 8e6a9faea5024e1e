// The memo dialog of the designer.
#include "report/designer/frxEditMemo.h"

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDialogCommon.h"
#include "report/designer/frxEditExpr.h"
#include "report/designer/frxEditFormat.h"
#include "report/designer/frxEditHighlight.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/designer/frxUnicodeCtrls.h"
#include "report/engine/frxDock.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits a text object's text, display format and highlight on three tabs. The constructor builds
// the lasting controls; each FormShow makes a new edit control and two borrowed dialogs, applies
// the settings and loads the text. FormHide saves the settings, writes format and highlight on OK,
// deletes the borrowed dialogs and leaves the text in the control for Text() to fetch. SetMemoView
// has to come before showing, since both return at once without a view. The insert buttons end in
// InsertText, while MemoKeyDown and FormKeyDown divide the keys between the text and the dialog.
FENWIC_IMPLEMENT_CREATABLE(TfrxMemoEditorForm, TForm)

namespace {
// FormShow reads the word-wrap setting from the section FormHide writes it to; under another name
// here, a stored setting would no longer be found.
const char16_t* const SettingsSection = u"Form4.TfrxMemoEditorForm";
// Limits the opening and the closing delimiter separately, each to 255 characters.
constexpr size_t MaxDelimiterLength = 255;
}  // namespace

TfrxMemoEditorForm::TfrxMemoEditorForm(TComponent* AOwner) : TForm(AOwner) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 432, 340, 3900);
  SetBorderStyle(bsSizeable);
  SetBorderIcons({biSystemMenu, biMaximize});

  PageControl = frxMakeControl<TPageControl>(this, this, 0, 0, 432, 307);
  // The window can be resized, so the pages get a minimum size and anchors on all four sides.
  PageControl->Constraints()->SetMinWidth(324);
  PageControl->Constraints()->SetMinHeight(252);
  PageControl->SetAnchors({akLeft, akTop, akRight, akBottom});
  // Pages are numbered in the order they are made, so the text page, made first, is the index 0
  // activated below.
  auto tab = [&](const String& Caption) {
    auto* ts = new TTabSheet(this);
    ts->SetPageControl(PageControl);
    ts->SetCaption(Caption);
    return ts;
  };
  // The two borrowed dialogs' tabs carry those dialogs' own names.
  TextTS = tab(res->GetTextById(3905));
  FormatTS = tab(res->GetTextById(4502));
  HighlightTS = tab(res->GetTextById(4600));
  PageControl->SetActivePageIndex(0);

  ToolBar = frxMakeToolBar(TextTS, this, 0, 0, 424);
  ToolBar->SetAlign(alTop);
  ExprB = frxAddToolButton(ToolBar, this, 70, 3901);
  AggregateB = frxAddToolButton(ToolBar, this, 85, 3902);
  LocalFormatB = frxAddToolButton(ToolBar, this, 86, 3903);
  SepB = frxAddToolButton(ToolBar, this, -1, 0, tbsSeparator);
  WordWrapB = frxAddToolButton(ToolBar, this, 25, 3904, tbsCheck);
  ExprB->OnClick = [this](TObject* S) { ExprBClick(S); };
  AggregateB->OnClick = [this](TObject* S) { AggregateBClick(S); };
  LocalFormatB->OnClick = [this](TObject* S) { LocalFormatBClick(S); };
  WordWrapB->OnClick = [this](TObject* S) { WordWrapBClick(S); };

  frxAddOkCancelButtons(this, 270, 311, OkB, CancelB);
  // Keeps the buttons in the lower right corner while the window is resized.
  for (TButton* b : {OkB, CancelB}) b->SetAnchors({akRight, akBottom});
  // Enter belongs to the text; Ctrl+Enter closes with OK (the edit control's keys). On the other
  // tabs Enter closes with OK as well (FormKeyDown).
  OkB->SetDefault(false);
  frxChainKeyDown(this, [this](TObject*, Word& Key, TShiftState Shift) { FormKeyDown(Key, Shift); });

  // An owner that is not a form leaves the icon alone.
  if (auto* owner = ObjectAs<TCustomForm>(AOwner)) Icon()->Assign(owner->Icon());
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  // Named as their fields, so that they are found by name.
  frxNameControls({{PageControl, u"PageControl"}, {TextTS, u"TextTS"}, {FormatTS, u"FormatTS"},
                   {HighlightTS, u"HighlightTS"}, {ToolBar, u"ToolBar"}, {ExprB, u"ExprB"},
                   {AggregateB, u"AggregateB"}, {LocalFormatB, u"LocalFormatB"}, {WordWrapB, u"WordWrapB"},
                   {OkB, u"OkB"}, {CancelB, u"CancelB"}});
  frxFinishDesignerDialog(this);
}

TfrxMemoEditorForm::~TfrxMemoEditorForm() {
  // Left over only when the dialog was not hidden after its show.
  delete FFormat;
  delete FHighlight;
  // Memo is null when the dialog was not shown. Otherwise its handler captures this and is cleared
  // before the control is torn down with the form.
  if (Memo) Memo->OnKeyDown = nullptr;
}

// With the delimiters "[,]" the expression <Total> becomes [Total]. <A> + <B> also starts and ends
// with angle brackets but has two opening ones, so it stays whole and gives [<A> + <B>]; stripping
// its ends would break both names.
String TfrxMemoEditorForm::BracketExpression(const String& Expr, const String& Delimiters) {
  // The part before the first comma opens, the part after it closes the expression.
  const size_t comma = Delimiters.find(u',');
  // Without a comma find returns npos, the largest size_t, so min gives 255: the whole string up
  // to that length opens the expression and nothing closes it.
  const String open = Delimiters.substr(0, std::min(comma, MaxDelimiterLength));
  const String close = comma == String::npos ? String() : Delimiters.substr(comma + 1, MaxDelimiterLength);
  String e = Expr;
  // A single <name> is a name the delimiters already mark as an expression.
  if (e.size() >= 2 && e.front() == u'<' && e.back() == u'>' && std::count(e.begin(), e.end(), u'<') == 1)
    e = e.substr(1, e.size() - 2);
  return open + e + close;
}

String TfrxMemoEditorForm::FormatSuffix(const TfrxFormat* Format, Char LocaleSeparator) {
  switch (Format->Kind()) {
    case fkNumeric: {
      // Only the first character of the format's own separator is used.
      const Char sep = Format->DecimalSeparator().empty() ? LocaleSeparator : Format->DecimalSeparator()[0];
      String s = Format->FormatStr();
      // Works on a copy, so the format object stays unchanged. With a comma as separator, %2.2f
      // becomes %2,2f and the result is " #n%2,2f".
      for (Char& c : s)
        if (c == u',' || c == u'-' || c == u'.') c = sep;
      return u" #n" + s;
    }
    case fkDateTime: return u" #d" + Format->FormatStr();
    case fkBoolean: return u" #b" + Format->FormatStr();
    // The empty result makes LocalFormatBClick insert nothing.
    default: return String();
  }
}

// Reads the control at most once per closing: the flag is cleared first, and later calls return
// FText. Without a control the earlier text stays.
const String& TfrxMemoEditorForm::Text() const {
  if (FTextInMemo) {
    FTextInMemo = false;
    if (Memo) FText = Memo->Text();
  }
  return FText;
}

// Sets up what lasts for one showing. The order matters: the old text is fetched before its
// control is deleted, the window placement is restored before the layout is computed, and word
// wrap is set before the new text goes in.
void TfrxMemoEditorForm::FormShow(TObject*) {
  if (!FMemoView) return;
  // The last closing's text stays the result until this showing closes.
  Text();
  // Null when no designer is found for the owner; the view's own report then supplies the settings
  // and the edit control keeps its font.
  TfrxCustomDesigner* designer = frxDesignerOf(Owner());
  TComponent* dialogOwner = Owner();
  // 1. The edit control.
  FIsUnicode = FMemoView->Font()->Charset() == DEFAULT_CHARSET || FMemoView->UseDefaultCharset();
  // The kind of control depends on the view's charset, which may differ from the last showing, so
  // the old one is not reused. Text() above has already saved its content.
  delete Memo;
  if (FIsUnicode)
    Memo = new TUnicodeMemo(this);
  else
    Memo = new TMemo(this);
  Memo->SetParent(TextTS);
  Memo->SetAlign(alClient);
  Memo->SetScrollBars(ssBoth);
  Memo->SetWordWrap(false);
  Memo->SetTabOrder(1);
  // Keeps the selection visible while the focus is elsewhere, so the user still sees what an
  // insert would replace.
  Memo->SetHideSelection(false);
  Memo->OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { MemoKeyDown(S, Key, Shift); };
  frxNameControls({{Memo, u"Memo"}});

  // 2. The borrowed dialogs.
  FFormat = new TfrxFormatEditorForm(dialogOwner);
  FFormat->SetFormat(FMemoView->DisplayFormat());
  FFormat->HostControls(FormatTS);
  FHighlight = new TfrxHighlightEditorForm(dialogOwner);
  // Has to come before HostControls, which fills the groups from the view at once.
  FHighlight->SetMemoView(FMemoView);
  FHighlight->HostControls(HighlightTS);

  // 4. Settings.
  TfrxReport* report = designer ? designer->Report() : FMemoView->Report();
  if (report) {
    // The settings object is owned here and freed at the end of the block.
    std::unique_ptr<TCustomIniFile> ini(report->GetIniFile());
    ini->WriteBool(SettingsSection, u"Visible", true);
    WordWrapB->SetDown(ini->ReadBool(SettingsSection, u"WordWrap", false));
    RestoreFormState(ini.get(), this);
  }
  // Called directly so that the button's state reaches the new control, also when there is no
  // report to read it from. The control is still empty, so no text can be disturbed.
  WordWrapBClick(nullptr);

  // 5. The font of the text.
  if (designer) {
    if (designer->UseObjectFont()) {
      Memo->Font()->Assign(FMemoView->Font());
      // Replaces the object's colour, so that pale text stays readable while it is edited.
      Memo->Font()->SetColor(clBlack);
      Memo->Font()->SetHeight(FMemoView->Font()->Height());
    } else {
      // A designer without these options keeps the dialog's font rather than one of size 0.
      if (!designer->MemoFontName().empty()) Memo->Font()->SetName(designer->MemoFontName());
      if (designer->MemoFontSize() > 0) Memo->Font()->SetSize(designer->MemoFontSize());
    }
  }

  // 7. The page control over all but a strip for the buttons at the bottom.
  const Integer cw = ClientWidth(), ch = ClientHeight();
  // Computed from the current client size, which RestoreFormState may have changed. For a client
  // height of 340 and buttons 25 high, the pages end at 307 and the buttons start at 311.
  PageControl->SetBounds(0, 0, cw, ch - OkB->Height() - 8);
  CancelB->SetBounds(cw - 4 - CancelB->Width(), ch - 4 - CancelB->Height(), CancelB->Width(), CancelB->Height());
  // Leaves 4 pixels between the two buttons: OkB ends at cw - 8 less the width of CancelB, which
  // itself starts at cw - 4 less that width.
  OkB->SetBounds(cw - CancelB->Width() - 8 - OkB->Width(), ch - 4 - OkB->Height(), OkB->Width(), OkB->Height());

  // 6. The text, with the caret at its start: the view's lines go into the control one by one
  // (no copy of the whole text is made on the way).
  Memo->Lines()->Assign(FMemoView->Lines());
  SetActiveControl(Memo);
  Memo->SetCaretPos(Point(0, 0));
}

// Runs for every result: the settings are saved even after Cancel, while format and highlight are
// written only on OK.
void TfrxMemoEditorForm::FormHide(TObject*) {
  if (!FMemoView || !Memo) return;
  TfrxCustomDesigner* designer = frxDesignerOf(Owner());
  TfrxReport* report = designer ? designer->Report() : FMemoView->Report();
  if (report) {
    std::unique_ptr<TCustomIniFile> ini(report->GetIniFile());
    SaveFormState(ini.get(), this);
    ini->WriteBool(SettingsSection, u"WordWrap", WordWrapB->Down());
  }
  // Only marks the text as unread, so the control has to outlive this method; the next FormShow or
  // the destructor deals with it.
  FTextInMemo = true;
  if (FFormat) {
    FFormat->UnhostControls();
    if (ModalResult() == mrOk) FMemoView->DisplayFormat()->Assign(FFormat->Format());
  }
  // The result is passed on because the highlight dialog decides by it whether to write.
  if (FHighlight) FHighlight->UnhostControls(ModalResult());
  delete FFormat;
  // Nulled so that the destructor does not delete it again and FormatDialog() gives null once the
  // dialog is closed.
  FFormat = nullptr;
  delete FHighlight;
  FHighlight = nullptr;
}

void TfrxMemoEditorForm::InsertText(const String& Text) {
  if (!Memo) return;
  Memo->SetSelText(Text);
  // A control that cannot take the focus raises an error in SetFocus, hence the test. With the
  // focus back, typing goes on after the inserted text.
  if (Memo->CanFocus()) Memo->SetFocus();
}

void TfrxMemoEditorForm::ExprBClick(TObject*) {
  TfrxCustomDesigner* d = frxDesignerOf(Owner());
  if (!d || !FMemoView) return;
  // The expression editor starts empty, because its result is added to the text and replaces no
  // earlier expression. An empty return inserts nothing.
  const String e = d->InsertExpression(String());
  if (e.empty()) return;
  InsertText(BracketExpression(e, FMemoView->ExpressionDelimiters()));
}

// The aggregate dialog's text goes in as it comes, without the view's delimiters being added here.
void TfrxMemoEditorForm::AggregateBClick(TObject*) {
  TfrxSysMemoEditorForm d(Owner());
  d.SetAggregateOnly(true);
  if (d.ShowModal() == mrOk) InsertText(d.Text());
}

// Uses a format dialog of its own, not FFormat: the chosen format becomes part of the text and the
// view's display format stays as it is.
void TfrxMemoEditorForm::LocalFormatBClick(TObject*) {
  TfrxFormatEditorForm d(Owner());
  if (d.ShowModal() != mrOk || !Memo) return;
  const String suffix = FormatSuffix(d.Format(), FormatSettings.DecimalSeparator);
  if (suffix.empty()) return;
  // Right after a bracketed expression the format goes inside the bracket.
  const String text = Memo->Text();
  const Integer caret = Memo->SelStart();
  // With the text [Total] and the caret at 7, text[6] is the closing bracket, so the caret moves
  // to 6 and the result is like [Total #n%2.2f]. The range test keeps the index inside the text.
  if (caret > 0 && caret <= Integer(text.size()) && text[caret - 1] == u']') {
    Memo->SetSelStart(caret - 1);
    // An empty selection, since InsertText would otherwise replace what is selected.
    Memo->SetSelLength(0);
  }
  InsertText(suffix);
}

// Changing the wrap mode can alter what the control holds, so the text is compared afterwards and
// put back if it differs. The caret then returns to the old start; a selection's length is not
// kept.
void TfrxMemoEditorForm::WordWrapBClick(TObject*) {
  if (!Memo) return;
  const bool wrap = WordWrapB->Down();
  const String text = Memo->Text();
  const Integer start = Memo->SelStart();
  Memo->SetWordWrap(wrap);
  // Wrapped lines fit the width, so only the vertical bar is needed.
  Memo->SetScrollBars(wrap ? ssVertical : ssBoth);
  if (Memo->Text() != text) {
    Memo->SetText(text);
    Memo->SetSelStart(start);
  }
}

// Setting Key to 0 marks the key as used, so the control does not act on it as well. The Ctrl
// combinations need Ctrl alone, so Ctrl+Shift+Enter passes through, while Escape cancels with any
// shift state.
void TfrxMemoEditorForm::MemoKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    SetModalResult(mrOk);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    SetModalResult(mrCancel);
  } else if (Key == u'A' && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    Memo->SelectAll();
  }
}

void TfrxMemoEditorForm::FormKeyDown(Word& Key, TShiftState Shift) {
  // A result that is already set means the dialog is closing, and a second Enter must not change
  // Cancel into OK.
  if (Key != VK_RETURN || ModalResult() != mrNone) return;
  const bool ctrl = Shift == TShiftState{ssCtrl};
  // Plain Enter and Ctrl+Enter go on from here; Shift or Alt in the combination leaves the key
  // alone.
  if (!ctrl && !Shift.Empty()) return;
  TWinControl* focus = ActiveControl();
  // The edit control's own keys (MemoKeyDown): Ctrl+Enter closes, Enter breaks the line.
  if (Memo && focus == Memo) return;
  // Plain Enter on a focused Cancel button has to cancel, so push buttons keep it. Ctrl+Enter
  // skips this test and closes with OK even there.
  if (!ctrl && (PageControl->ActivePage() == TextTS || ObjectAs<TButton>(focus))) return;
  Key = 0;
  SetModalResult(mrOk);
}

// The class list has to match the one in frxUnregisterMemoDialogs; a class added only here would
// stay registered afterwards.
void frxRegisterMemoDialogs() {
  for (TClass c : {TfrxMemoEditorForm::StaticClass(), TfrxSysMemoEditorForm::StaticClass(),
                   TfrxFormatEditorForm::StaticClass(), TfrxHighlightEditorForm::StaticClass(),
                   TfrxExprEditorForm::StaticClass()})
    RegisterClass(c);
}

void frxUnregisterMemoDialogs() {
  for (TClass c : {TfrxMemoEditorForm::StaticClass(), TfrxSysMemoEditorForm::StaticClass(),
                   TfrxFormatEditorForm::StaticClass(), TfrxHighlightEditorForm::StaticClass(),
                   TfrxExprEditorForm::StaticClass()})
    UnRegisterClass(c);
}
