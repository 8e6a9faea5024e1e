// The display-format dialog of the designer.
#include "report/designer/frxEditFormat.h"

#include "platform/rtl/SysUtils.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Edits a private TfrxFormat through a category list, a list of ready-made formats and two edit
// fields. FormShow loads the format into the controls and FormHide stores them back; both run from
// the form's own show and hide, or directly through HostControls and UnhostControls when the
// groups sit on another window. The category's index doubles as the TfrxFormatKind value, so the
// order of CategoryKeys must match that enum. Choosing a category refills the format list, and
// choosing an entry there copies its format string into the edit.
FENWIC_IMPLEMENT_CREATABLE(TfrxFormatEditorForm, TForm)

namespace {
// The category keys of the string table, in the order of TfrxFormatKind.
const char16_t* const CategoryKeys[] = {u"fkText", u"fkNumber", u"fkDateTime", u"fkBoolean"};
constexpr Integer MaxFormatLength = 255;
}  // namespace

TfrxFormatEditorForm::TfrxFormatEditorForm(TComponent* AOwner)
    : TForm(AOwner), FFormat(std::make_unique<TfrxFormat>()) {
  TfrxResources* res = GetResourceTable();
  frxSetUpDesignerDialog(this, 316, 264, 4500);
  CategoryGB = frxMakeControl<TGroupBox>(this, this, 4, 4, 149, 153);
  CategoryGB->SetCaption(res->GetTextById(4501));
  CategoryLB = frxMakeControl<TListBox>(CategoryGB, this, 8, 18, 133, 125);
  CategoryLB->OnClick = [this](TObject* S) { CategoryLBClick(S); };

  FormatGB = frxMakeControl<TGroupBox>(this, this, 161, 4, 151, 153);
  FormatGB->SetCaption(res->GetTextById(4502));
  FormatLB = frxMakeControl<TListBox>(FormatGB, this, 8, 18, 135, 125);
  // Owner drawn because each item holds caption and format string together, while only the caption
  // is to be seen.
  FormatLB->SetStyle(lbOwnerDrawFixed);
  // The list's rows follow the screen's text size.
  if (Screen && Screen->PixelsPerInch() == 120) FormatLB->SetItemHeight(17);
  FormatLB->OnDrawItem = [this](TWinControl* C, Integer I, TRect R, TOwnerDrawState S) { FormatLBDrawItem(C, I, R, S); };
  FormatLB->OnClick = [this](TObject* S) { FormatLBClick(S); };

  StringGB = frxMakeControl<TGroupBox>(this, this, 4, 161, 308, 65);
  FormatL = frxMakeControl<TLabel>(StringGB, this, 8, 18, 130, 13);
  FormatL->SetCaption(res->GetTextById(4503));
  FormatE = frxMakeControl<TEdit>(StringGB, this, 140, 14, 160, 21);
  SeparatorL = frxMakeControl<TLabel>(StringGB, this, 8, 42, 130, 13);
  SeparatorL->SetCaption(res->GetTextById(4504));
  SeparatorE = frxMakeControl<TEdit>(StringGB, this, 140, 38, 33, 21);
  SeparatorE->SetText(u",");

  frxAddOkCancelButtons(this, 156, 233, OkB, CancelB);
  OnShow = [this](TObject* S) { FormShow(S); };
  OnHide = [this](TObject* S) { FormHide(S); };
  frxFinishDesignerDialog(this);
}

TfrxFormatEditorForm::~TfrxFormatEditorForm() {
  // The groups may sit on a host that outlives this form for a moment: no event of theirs
  // may reach it any more.
  CategoryLB->OnClick = nullptr;
  FormatLB->OnClick = nullptr;
  FormatLB->OnDrawItem = nullptr;
}

// Splits at the first semicolon: "1,234;%g" gives "1,234", and an entry without one is its own
// caption.
String TfrxFormatEditorForm::EntryCaption(const String& Entry) {
  const size_t p = Entry.find(u';');
  return p == String::npos ? Entry : Entry.substr(0, p);
}

// Later semicolons stay in the format, so "a;b;c" gives "b;c".
String TfrxFormatEditorForm::EntryFormat(const String& Entry) {
  const size_t p = Entry.find(u';');
  return p == String::npos ? String() : Entry.substr(p + 1, MaxFormatLength);
}

void TfrxFormatEditorForm::FormShow(TObject*) {
  TfrxResources* res = GetResourceTable();
  CategoryLB->Items()->Clear();
  for (const char16_t* key : CategoryKeys) CategoryLB->Items()->Add(res->Get(key));
  const Integer kind = Integer(FFormat->Kind());
  CategoryLB->SetItemIndex(kind >= 0 && kind < 4 ? kind : 0);
  // Has to run after the category is selected and before the search below, because it fills
  // FormatLB from that selection.
  CategoryLBClick(nullptr);
  // The last entry with the format's string is the one selected.
  Integer found = -1;
  for (Integer i = 0; i < FormatLB->Items()->Count(); ++i)
    if (EntryFormat(FormatLB->Items()->Strings(i)) == FFormat->FormatStr()) found = i;
  // With no match this is -1 and no row is selected; the edit below still shows the format's own
  // string, so a custom format is not lost.
  FormatLB->SetItemIndex(found);
  FormatE->SetText(FFormat->FormatStr());
  SeparatorE->SetText(FFormat->DecimalSeparator());
}

void TfrxFormatEditorForm::FormHide(TObject*) {
  const Integer i = CategoryLB->ItemIndex();
  // No selection (-1) is stored as kind 0, which is fkText.
  const auto kind = static_cast<TfrxFormatKind>(i >= 0 && i < 4 ? i : 0);
  FFormat->SetKind(kind);
  FFormat->SetFormatStr(kind == fkText ? String() : FormatE->Text());
  const String sep = SeparatorE->Text();
  // Only the first character counts: ",." is stored as ",". An empty edit stores an empty
  // separator.
  FFormat->SetDecimalSeparator(sep.empty() ? String() : sep.substr(0, 1));
  // Plain text carries no separators, so both are emptied here. For the other kinds the thousand
  // separator is left as it was, as no control edits it.
  if (kind == fkText) {
    FFormat->SetDecimalSeparator(String());
    FFormat->SetThousandSeparator(String());
  }
}

// Leaves FormatE alone: the old format string stays until an entry is clicked or the user edits
// it.
void TfrxFormatEditorForm::CategoryLBClick(TObject*) {
  TfrxResources* res = GetResourceTable();
  FormatLB->Items()->Clear();
  const Integer i = CategoryLB->ItemIndex();
  const bool number = i == 1;
  SeparatorE->SetEnabled(number);
  SeparatorL->SetEnabled(number);
  // Text has no example formats, so its list stays empty.
  if (i < 1 || i > 3) return;
  // A missing key answers the key itself, which holds "fk".
  for (Integer n = 1; n <= 10; ++n) {
    // For category 1 the keys run from fkNumber1 to fkNumber10. A missing number is skipped rather
    // than ending the loop, so gaps in the string table do no harm.
    const String text = res->Get(String(CategoryKeys[i]) + IntToStr(n));
    if (text.find(u"fk") == String::npos) FormatLB->Items()->Add(text);
  }
}

void TfrxFormatEditorForm::FormatLBClick(TObject*) {
  const Integer i = FormatLB->ItemIndex();
  if (i < 0 || i >= FormatLB->Items()->Count()) return;
  FormatE->SetText(EntryFormat(FormatLB->Items()->Strings(i)));
}

void TfrxFormatEditorForm::FormatLBDrawItem(TWinControl*, Integer Index, const TRect& ARect, TOwnerDrawState) {
  TCanvas* c = FormatLB->Canvas();
  c->FillRect(ARect);
  if (Index < 0 || Index >= FormatLB->Items()->Count()) return;
  c->TextOut(ARect.Left + 2, ARect.Top + 1, EntryCaption(FormatLB->Items()->Strings(Index)));
}

void TfrxFormatEditorForm::HostControls(TWinControl* Host) {
  CategoryGB->SetParent(Host);
  FormatGB->SetParent(Host);
  StringGB->SetParent(Host);
  // Called directly because the groups now show on Host, not through this form's OnShow. Format
  // must therefore be set before HostControls is called.
  FormShow(this);
}

// Only the values are taken back; the groups stay on Host.
void TfrxFormatEditorForm::UnhostControls() { FormHide(this); }
