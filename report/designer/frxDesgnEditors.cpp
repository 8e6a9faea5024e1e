// The designer's component editors and the registrations of its objects and editors.
#include "report/designer/frxDesgnEditors.h"

#include <memory>

#include "platform/rtl/Lists.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxCodeUtils.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxEditDataBand.h"
#include "report/designer/frxEditGroup.h"
#include "report/designer/frxEditMemo.h"
#include "report/designer/frxEditPage.h"
#include "report/designer/frxEditPicture.h"
#include "report/designer/frxEditSysMemo.h"
#include "report/designer/frxEditors.h"
#include "report/designer/frxSynMemo.h"
#include "report/engine/frxPictureCache.h"
#include "report/model/frxClass.h"
#include "report/model/frxDMPClass.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

// Each class listed here appears again in frxRegisterDesignerEditors, where it is tied as a class
// reference to the object type it edits.
FENWIC_IMPLEMENT_CREATABLE(TfrxMemoEditor, TfrxCustomMemoEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxSysMemoEditor, TfrxCustomMemoEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxLineEditor, TfrxViewEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxPictureEditor, TfrxViewEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxBandEditor, TfrxContextMenuEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxDataBandEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxHeaderEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxPageHeaderEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxPageFooterEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxGroupHeaderEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxColumnHeaderEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxColumnFooterEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxOverlayEditor, TfrxBandEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxPageEditor, TfrxContextMenuEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxSubreportEditor, TfrxContextMenuEditor)
FENWIC_IMPLEMENT_CREATABLE(TfrxDialogControlEditor, TfrxContextMenuEditor)

namespace {

String Res(const char16_t* Key) { return GetResourceTable()->Get(Key); }

// Null counts as not modifiable, so callers can pass the result of a failed cast without a test of
// their own.
bool Modifiable(const TfrxComponent* C) { return C && !C->Restrictions().Contains(rfDontModify); }

// Band kinds by their band number.
constexpr Integer kPageHeader = 2, kPageFooter = 3, kFooter = 5, kGroupFooter = 13, kColumnHeader = 15,
                  kColumnFooter = 16;

}  // namespace

// ---------------------------------------------------------------------------------------
// Text objects

bool TfrxMemoEditor::Edit() {
  auto* m = ObjectAs<TfrxCustomMemoView>(Component());
  if (!m) return false;
  TfrxMemoEditorForm dialog(Designer());
  dialog.SetMemoView(m);
  // Nothing is written to the view before OK, so cancelling leaves both text and field link as
  // they were.
  if (dialog.ShowModal() != mrOk) return false;
  m->SetText(dialog.Text());
  // The field link is dropped along with the new text. This happens on OK even if the text was not
  // altered, because the two are not compared.
  m->SetDataField(String());
  return true;
}

bool TfrxSysMemoEditor::Edit() {
  auto* m = ObjectAs<TfrxCustomMemoView>(Component());
  if (!m) return false;
  TfrxSysMemoEditorForm dialog(Designer());
  // This dialog gets only the text, not the view, and the view's data field is left alone.
  dialog.SetText(m->Text());
  if (dialog.ShowModal() != mrOk) return false;
  m->SetText(dialog.Text());
  return true;
}

// ---------------------------------------------------------------------------------------
// Lines

void TfrxLineEditor::GetMenuItems() {
  if (auto* l = ObjectAs<TfrxCustomLineView>(Component())) {
    // The tags given here are what Execute receives back, so the numbers must match in both
    // methods. Diagonal is offered for TfrxLineView only; other line views start with Stretch.
    if (ObjectAs<TfrxLineView>(l)) AddMenuItem(Res(u"lvDiagonal"), 0, l->Diagonal());
    AddMenuItem(Res(u"mvStretch"), 1, l->StretchMode() == smMaxHeight);
  }
  TfrxViewEditor::GetMenuItems();
}

bool TfrxLineEditor::Execute(Integer Tag, bool Checked) {
  // The inherited command runs first and sees the same tag; its result is kept and merged at the
  // end, so a change made there is still reported when no line was changed here.
  const bool viewChanged = TfrxViewEditor::Execute(Tag, Checked);
  if (!Designer()) return viewChanged;
  bool walked = false;
  TList* sel = Designer()->SelectedObjects();
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* l = ObjectAs<TfrxCustomLineView>(static_cast<TObject*>(sel->Items(i)));
    // Works on the whole selection, not just on Component(). Objects of another type come out of
    // the cast as null and are skipped together with the protected ones: with two free lines and a
    // memo selected, only the lines change.
    if (!Modifiable(l)) continue;
    if (Tag == 0) l->SetDiagonal(Checked);
    else if (Tag == 1) l->SetStretchMode(Checked ? smMaxHeight : smDontStretch);
    // Set for each modifiable line whatever the tag is, so an inherited command on a selection
    // with such a line also counts as a change.
    walked = true;
  }
  return viewChanged || walked;
}

// ---------------------------------------------------------------------------------------
// Pictures

bool TfrxPictureEditor::Edit() {
  auto* p = ObjectAs<TfrxPictureView>(Component());
  if (!p) return false;
  TfrxPictureEditorForm dialog(Designer());
  // The dialog works on its own copy, which is assigned back only after OK.
  dialog.Image->Picture()->Assign(p->Picture());
  if (dialog.ShowModal() != mrOk) return false;
  p->Picture()->Assign(dialog.Image->Picture());
  // Undo snapshots and the clipboard carry pictures as their number in the window's cache.
  if (auto* d = ObjectAs<TfrxDesignerForm>(Designer()))
    if (d->PictureCache()) d->PictureCache()->AddPicture(p);
  return true;
}

void TfrxPictureEditor::GetMenuItems() {
  if (auto* p = ObjectAs<TfrxPictureView>(Component())) {
    AddMenuItem(Res(u"pvAutoSize"), 0, p->AutoSize());
    AddMenuItem(Res(u"mvStretch"), 1, p->Stretched());
    AddMenuItem(Res(u"pvCenter"), 2, p->Center());
    AddMenuItem(Res(u"pvAspect"), 3, p->KeepAspectRatio());
    // The separator's tag of -1 matches no case in Execute. It divides the picture items from the
    // inherited ones that follow.
    AddMenuItem(u"-", -1, false);
  }
  TfrxViewEditor::GetMenuItems();
}

bool TfrxPictureEditor::Execute(Integer Tag, bool Checked) {
  // Same scheme as in TfrxLineEditor: inherited command first, then each modifiable picture of the
  // selection, and the two results merged.
  const bool viewChanged = TfrxViewEditor::Execute(Tag, Checked);
  if (!Designer()) return viewChanged;
  bool walked = false;
  TList* sel = Designer()->SelectedObjects();
  for (Integer i = 0; sel && i < sel->Count(); ++i) {
    auto* p = ObjectAs<TfrxPictureView>(static_cast<TObject*>(sel->Items(i)));
    if (!Modifiable(p)) continue;
    switch (Tag) {
      case 0: p->SetAutoSize(Checked); break;
      case 1: p->SetStretched(Checked); break;
      case 2: p->SetCenter(Checked); break;
      case 3: p->SetKeepAspectRatio(Checked); break;
      // Tags of inherited items end here without effect on the picture, but the picture still
      // counts as walked.
      default: break;
    }
    walked = true;
  }
  return viewChanged || walked;
}

// ---------------------------------------------------------------------------------------
// Bands

TfrxComponent* TfrxBandEditor::Target() const {
  TList* sel = Designer() ? Designer()->SelectedObjects() : nullptr;
  // Only the first selected object is the target. If it is not a TfrxComponent the result is null,
  // with no fallback to Component(); that is used only without a designer, without a list or with
  // an empty selection.
  if (sel && sel->Count() > 0) return ObjectAs<TfrxComponent>(static_cast<TObject*>(sel->Items(0)));
  return Component();
}

bool TfrxBandEditor::SingleSelection() const {
  TList* sel = Designer() ? Designer()->SelectedObjects() : nullptr;
  // No designer or no selection list counts as single, so the menu is built from Component() in
  // that case.
  return !sel || sel->Count() <= 1;
}

// Looks the target up anew on each call, so it judges the same object that the following Target()
// call returns as long as the selection stays the same.
bool TfrxBandEditor::TargetModifiable() const { return Modifiable(Target()); }

void TfrxBandEditor::GetMenuItems() {
  auto* b = ObjectAs<TfrxBand>(Component());
  // With several objects selected the band items are left out, since Execute would change the
  // first one only.
  if (!b || !SingleSelection()) return;
  const Integer n = b->BandNumber();
  if (!b->Vertical()) {
    // The common items use tags from 10 up and leave the low numbers to the derived editors, which
    // add their own items to the same menu.
    AddMenuItem(Res(u"mvStretch"), 10, b->Stretched());
    // What is offered depends on the band kind. A horizontal page header (2) gets Stretch and
    // Print child only; a group footer (13) gets Stretch, Split, Keep child and Print child but
    // not Start new page.
    if (n != kPageHeader && n != kPageFooter && n != kColumnHeader && n != kColumnFooter)
      AddMenuItem(Res(u"bvSplit"), 11, b->AllowSplit());
    if (n != kPageHeader && n != kColumnHeader) AddMenuItem(Res(u"bvKeepChild"), 12, b->KeepChild());
  }
  // Outside the block above, so vertical bands get this item as well, whatever their kind.
  AddMenuItem(Res(u"bvPrintChild"), 13, b->PrintChildIfInvisible());
  if (n != kPageHeader && n != kPageFooter && n != kFooter && n != kGroupFooter && n != kColumnHeader &&
      n != kColumnFooter)
    AddMenuItem(Res(u"bvStartPage"), 14, b->StartNewPage());
}

bool TfrxBandEditor::Execute(Integer Tag, bool Checked) {
  TfrxComponent* c = Target();
  // The gate for protected objects. After it the result is true even for a tag without a case, so
  // true means the target could be changed, not that it was.
  if (!Modifiable(c)) return false;
  if (auto* b = ObjectAs<TfrxBand>(c)) {
    switch (Tag) {
      case 10: b->SetStretched(Checked); break;
      case 11: b->SetAllowSplit(Checked); break;
      case 12: b->SetKeepChild(Checked); break;
      case 13: b->SetPrintChildIfInvisible(Checked); break;
      case 14: b->SetStartNewPage(Checked); break;
      default: break;
    }
  }
  return true;
}

bool TfrxDataBandEditor::Edit() {
  auto* b = ObjectAs<TfrxDataBand>(Component());
  if (!b) return false;
  TfrxDataBandEditorForm dialog(Designer());
  // The dialog receives the band itself, and nothing is copied back here; the result only tells
  // whether it was closed with OK.
  dialog.SetDataBand(b);
  return dialog.ShowModal() == mrOk;
}

void TfrxDataBandEditor::GetMenuItems() {
  // The inherited items come first, so the band's own options stand below the common ones.
  TfrxBandEditor::GetMenuItems();
  auto* b = ObjectAs<TfrxDataBand>(Component());
  if (!b || !SingleSelection()) return;
  AddMenuItem(Res(u"bvPrintIfEmpty"), 0, b->PrintIfDetailEmpty());
  AddMenuItem(Res(u"bvFooterAfterEach"), 1, b->FooterAfterEach());
  // The three keep options are for horizontal bands only; a vertical data band ends with the item
  // for the footer.
  if (!b->Vertical()) {
    AddMenuItem(Res(u"bvKeepDetail"), 2, b->KeepTogether());
    AddMenuItem(Res(u"bvKeepFooter"), 3, b->KeepFooter());
    AddMenuItem(Res(u"bvKeepHeader"), 4, b->KeepHeader());
  }
}

bool TfrxDataBandEditor::Execute(Integer Tag, bool Checked) {
  // Both switches see the same tag, but their numbers do not overlap (10 to 14 there, 0 to 4
  // here), so at most one of them acts. A new item must keep to its own range. The inherited
  // result can be dropped because the next line makes the same test on the target.
  TfrxBandEditor::Execute(Tag, Checked);
  if (!TargetModifiable()) return false;
  if (auto* b = ObjectAs<TfrxDataBand>(Target())) {
    switch (Tag) {
      case 0: b->SetPrintIfDetailEmpty(Checked); break;
      case 1: b->SetFooterAfterEach(Checked); break;
      case 2: b->SetKeepTogether(Checked); break;
      case 3: b->SetKeepFooter(Checked); break;
      case 4: b->SetKeepHeader(Checked); break;
      default: break;
    }
  }
  return true;
}

void TfrxHeaderEditor::GetMenuItems() {
  TfrxBandEditor::GetMenuItems();
  auto* b = ObjectAs<TfrxHeader>(Component());
  // The menu state is read from Component(), while Execute writes to Target(); the
  // single-selection test keeps the two from drifting apart over several selected objects.
  if (b && SingleSelection()) AddMenuItem(Res(u"bvReprint"), 0, b->ReprintOnNewPage());
}

bool TfrxHeaderEditor::Execute(Integer Tag, bool Checked) {
  TfrxBandEditor::Execute(Tag, Checked);
  if (!TargetModifiable()) return false;
  // The cast and the tag are tested together: an inherited tag such as 13 was already served by
  // the call above and passes by here.
  if (auto* b = ObjectAs<TfrxHeader>(Target()); b && Tag == 0) b->SetReprintOnNewPage(Checked);
  return true;
}

void TfrxPageHeaderEditor::GetMenuItems() {
  TfrxBandEditor::GetMenuItems();
  auto* b = ObjectAs<TfrxPageHeader>(Component());
  if (b && SingleSelection()) AddMenuItem(Res(u"bvOnFirst"), 0, b->PrintOnFirstPage());
}

bool TfrxPageHeaderEditor::Execute(Integer Tag, bool Checked) {
  // Tag 0 means the first-page option here but reprinting in TfrxHeaderEditor. The low tags have a
  // meaning only within one editor class.
  TfrxBandEditor::Execute(Tag, Checked);
  if (!TargetModifiable()) return false;
  if (auto* b = ObjectAs<TfrxPageHeader>(Target()); b && Tag == 0) b->SetPrintOnFirstPage(Checked);
  return true;
}

void TfrxPageFooterEditor::GetMenuItems() {
  // Unlike the neighbouring editors this one does not call the inherited method, so a page
  // footer's menu holds the two page options and none of the common band items.
  auto* b = ObjectAs<TfrxPageFooter>(Component());
  if (!b || !SingleSelection()) return;
  AddMenuItem(Res(u"bvOnFirst"), 0, b->PrintOnFirstPage());
  AddMenuItem(Res(u"bvOnLast"), 1, b->PrintOnLastPage());
}

bool TfrxPageFooterEditor::Execute(Integer Tag, bool Checked) {
  // Matches the menu: the inherited Execute is not called either, so the common tags 10 to 14 do
  // nothing for a page footer.
  if (!TargetModifiable()) return false;
  if (auto* b = ObjectAs<TfrxPageFooter>(Target())) {
    if (Tag == 0) b->SetPrintOnFirstPage(Checked);
    else if (Tag == 1) b->SetPrintOnLastPage(Checked);
  }
  return true;
}

bool TfrxGroupHeaderEditor::Edit() {
  auto* b = ObjectAs<TfrxGroupHeader>(Component());
  if (!b) return false;
  TfrxGroupEditorForm dialog(Designer());
  // As with the data band, the dialog gets the band itself and no value is copied back in this
  // method.
  dialog.SetGroupHeader(b);
  return dialog.ShowModal() == mrOk;
}

void TfrxGroupHeaderEditor::GetMenuItems() {
  TfrxBandEditor::GetMenuItems();
  auto* b = ObjectAs<TfrxGroupHeader>(Component());
  if (!b || !SingleSelection()) return;
  // These four items are added for vertical group headers too; only the inherited part makes a
  // difference by direction.
  AddMenuItem(Res(u"bvKeepGroup"), 0, b->KeepTogether());
  AddMenuItem(Res(u"bvReprint"), 1, b->ReprintOnNewPage());
  AddMenuItem(Res(u"bvDrillDown"), 2, b->DrillDown());
  AddMenuItem(Res(u"bvResetPageNo"), 3, b->ResetPageNumbers());
}

bool TfrxGroupHeaderEditor::Execute(Integer Tag, bool Checked) {
  // Runs the common band commands first; its result is dropped, as the test below gives the same
  // answer for the target.
  TfrxBandEditor::Execute(Tag, Checked);
  if (!TargetModifiable()) return false;
  if (auto* b = ObjectAs<TfrxGroupHeader>(Target())) {
    switch (Tag) {
      case 0: b->SetKeepTogether(Checked); break;
      case 1: b->SetReprintOnNewPage(Checked); break;
      case 2: b->SetDrillDown(Checked); break;
      case 3:
        // Numbering starts over on a new page only.
        b->SetResetPageNumbers(Checked);
        // Only switching on drags the other option along. Switching off leaves the new-page
        // setting as it is, so it stays on until the user clears it through tag 14.
        if (Checked) b->SetStartNewPage(true);
        break;
      default: break;
    }
  }
  return true;
}

void TfrxColumnHeaderEditor::GetMenuItems() {
  // Column headers offer Stretch alone, under the common tag 10 and without the inherited items.
  // Any other common tag is ignored in Execute below.
  auto* b = ObjectAs<TfrxBand>(Component());
  if (b && SingleSelection()) AddMenuItem(Res(u"mvStretch"), 10, b->Stretched());
}

bool TfrxColumnHeaderEditor::Execute(Integer Tag, bool Checked) {
  // Handles tag 10 itself because the inherited Execute is skipped; the test for protected objects
  // therefore has to be made here.
  if (!TargetModifiable()) return false;
  if (auto* b = ObjectAs<TfrxBand>(Target()); b && Tag == 10) b->SetStretched(Checked);
  return true;
}

// ---------------------------------------------------------------------------------------
// Pages and subreports

bool TfrxPageEditor::Edit() {
  auto* page = ObjectAs<TfrxReportPage>(Component());
  // A page that belongs to a subreport has no page dialog, and without a designer there is nothing
  // to pass to it.
  if (!page || page->SubReport() || !Designer()) return false;
  // The dialog is given the designer, not the page, so this method does not hand over the page it
  // has just checked.
  TfrxPageEditorForm dialog(Designer());
  if (dialog.ShowModal() != mrOk) return false;
  // Only after OK: the designer then brings its view of the page up to date.
  Designer()->UpdatePage();
  return true;
}

bool TfrxSubreportEditor::Edit() {
  auto* s = ObjectAs<TfrxSubreport>(Component());
  // Editing a subreport means going to its page. The result stays false even after the switch,
  // because the subreport itself was not changed.
  if (s && s->Page() && Designer()) Designer()->SetPage(s->Page());
  return false;
}

void TfrxSubreportEditor::GetMenuItems() {
  // The menu has this single item and does not depend on the selection.
  if (auto* s = ObjectAs<TfrxSubreport>(Component())) AddMenuItem(Res(u"srParent"), 0, s->PrintOnParent());
}

bool TfrxSubreportEditor::Execute(Integer Tag, bool Checked) {
  // Works on Component() alone, unlike the line and picture editors, so other selected subreports
  // keep their setting. A failed cast gives null, which Modifiable refuses.
  auto* s = ObjectAs<TfrxSubreport>(Component());
  if (!Modifiable(s)) return false;
  if (Tag == 0) s->SetPrintOnParent(Checked);
  return true;
}

// ---------------------------------------------------------------------------------------
// Dialog controls

bool TfrxDialogControlEditor::Edit() {
  // Opens the click handler of a dialog control, creating it if the control names none. The result
  // is true only when the control was given a new handler name; showing an existing handler
  // changes nothing.
  auto* control = ObjectAs<TfrxDialogControl>(Component());
  TfrxReport* report = control ? control->Report() : nullptr;
  if (!control || !report) return false;
  // The designer may be of another type. form and codeWindow are then null, the handler is still
  // written to the report's script, and only showing it is skipped.
  auto* form = ObjectAs<TfrxDesignerForm>(Designer());
  TfrxSyntaxMemo* codeWindow = form ? form->CodeWindow() : nullptr;
  // The script being edited: the code window's lines, else the report's script.
  TStrings* script = codeWindow ? codeWindow->Lines() : report->ScriptText();
  const String language = report->ScriptLanguage();
  auto showCode = [&](Integer X, Integer Y) {
    // Switching to the code window comes before the caret is placed and the focus is set, as a
    // window that is not shown cannot take the focus.
    if (!form || !codeWindow) return;
    form->SwitchToCodeWindow();
    codeWindow->UpdateView();
    codeWindow->SetPos(X, Y);
    if (codeWindow->CanFocus()) codeWindow->SetFocus();
  };

  // The control already names a handler, so nothing is created, even if the script no longer
  // contains it.
  if (!control->FOnClick.empty()) {
    const Integer head = FindEventHandler(script, language, control->FOnClick);
    showCode(1, head >= 0 ? head + 3 : 1);
    return false;
  }

  // Derived from the control's name: Button1 gets Button1OnClick.
  const String name = control->Name() + u"OnClick";
  // The event's type information goes along with the name and the script language. The result is
  // the line for the caret, or negative on failure.
  const Integer caretLine = EnsureEventHandler(script, language, TypeInfo_TfrxNotifyEvent(), name);
  if (caretLine < 0) {
    // The script has no place for the handler: the control keeps no name of a procedure
    // that does not exist, which would stop the report when it runs.
    showCode(1, 1);
    ShowErrorBox(Res(u"dsCantFindProc"));
    return false;
  }
  // Assigned only now, after the script is known to have the handler.
  control->FOnClick = name;
  showCode(3, caretLine);
  return true;
}

// ---------------------------------------------------------------------------------------
// Registrations

void frxRegisterDesignerEditors() {
  // Fills two registries: the objects that can be inserted, with their categories and variants,
  // and then the editor class for each object type.
  TfrxObjectCollection* objects = GetObjectRegistry();
  const TfrxObjectCategories none;
  objects->RegisterObject1(TfrxMemoView::StaticClass(), nullptr, String(), String(), 0, 2, {ctData, ctReport});
  objects->RegisterObject1(TfrxPictureView::StaticClass(), nullptr, String(), String(), 0, 3, none);
  objects->RegisterObject1(TfrxSubreport::StaticClass(), nullptr, String(), String(), 0, 4, {ctReport, ctDMP});
  objects->RegisterObject1(TfrxSysMemoView::StaticClass(), nullptr, String(), String(), 0, 32, none);
  // The registry keeps every category entry it is given: a second start-up adds none again.
  auto category = [objects](const char16_t* Name, const char16_t* Hint, Integer ImageIndex) {
    for (Integer i = 0; i < objects->Count(); ++i) {
      const TfrxObjectItem* item = objects->Items(i);
      // Objects filed under a category have a class and are passed over, so only a category entry
      // of the same name stops the registration.
      if (!item->ClassRef && item->CategoryName == Name) return;
    }
    objects->RegisterCategory(Name, nullptr, Hint, ImageIndex);
  };
  // Comes before the entries below that name Draw as their category.
  category(u"Draw", u"obCatDraw", 6);
  category(u"Other", u"obCatOther", 66);
  TClass line = TfrxLineView::StaticClass();
  objects->RegisterObject1(line, nullptr, String(), u"Draw", 0, 5, {ctData, ctReport});
  // The four diagonals share class and caption; the number 1 to 4 and the argument after it tell
  // them apart. The plain line above is number 0.
  objects->RegisterObject1(line, nullptr, u"obDiagLine", u"Draw", 1, 7, none);
  objects->RegisterObject1(line, nullptr, u"obDiagLine", u"Draw", 2, 63, none);
  objects->RegisterObject1(line, nullptr, u"obDiagLine", u"Draw", 3, 64, none);
  objects->RegisterObject1(line, nullptr, u"obDiagLine", u"Draw", 4, 65, none);
  TClass shape = TfrxShapeView::StaticClass();
  // One class serves five shapes, again told apart by the number from 0 to 4.
  objects->RegisterObject1(shape, nullptr, u"obRect", u"Draw", 0, 8, none);
  objects->RegisterObject1(shape, nullptr, u"obRoundRect", u"Draw", 1, 9, none);
  objects->RegisterObject1(shape, nullptr, u"obEllipse", u"Draw", 2, 10, none);
  objects->RegisterObject1(shape, nullptr, u"obTrian", u"Draw", 3, 11, none);
  objects->RegisterObject1(shape, nullptr, u"obDiamond", u"Draw", 4, 31, none);

  TfrxComponentEditorCollection* editors = GetComponentEditorRegistry();
  // Ties object classes to editor classes. A new editor takes effect only with an entry here, next
  // to its line at the top.
  editors->Register(TfrxReportPage::StaticClass(), TfrxPageEditor::StaticClass());
  editors->Register(TfrxView::StaticClass(), TfrxViewEditor::StaticClass());
  editors->Register(TfrxMemoView::StaticClass(), TfrxMemoEditor::StaticClass());
  editors->Register(TfrxSysMemoView::StaticClass(), TfrxSysMemoEditor::StaticClass());
  // The DMP memo and line views use the same editors as the ordinary ones, so a change to
  // TfrxMemoEditor or TfrxLineEditor affects both kinds.
  editors->Register(TfrxDMPMemoView::StaticClass(), TfrxMemoEditor::StaticClass());
  editors->Register(TfrxLineView::StaticClass(), TfrxLineEditor::StaticClass());
  editors->Register(TfrxDMPLineView::StaticClass(), TfrxLineEditor::StaticClass());
  editors->Register(TfrxPictureView::StaticClass(), TfrxPictureEditor::StaticClass());
  // Footers and group footers get no editor of their own here, yet TfrxBandEditor tests their band
  // numbers; keep those tests when changing its menu.
  editors->Register(TfrxBand::StaticClass(), TfrxBandEditor::StaticClass());
  editors->Register(TfrxDataBand::StaticClass(), TfrxDataBandEditor::StaticClass());
  editors->Register(TfrxHeader::StaticClass(), TfrxHeaderEditor::StaticClass());
  editors->Register(TfrxPageHeader::StaticClass(), TfrxPageHeaderEditor::StaticClass());
  editors->Register(TfrxPageFooter::StaticClass(), TfrxPageFooterEditor::StaticClass());
  editors->Register(TfrxGroupHeader::StaticClass(), TfrxGroupHeaderEditor::StaticClass());
  editors->Register(TfrxColumnHeader::StaticClass(), TfrxColumnHeaderEditor::StaticClass());
  editors->Register(TfrxColumnFooter::StaticClass(), TfrxColumnFooterEditor::StaticClass());
  editors->Register(TfrxOverlay::StaticClass(), TfrxOverlayEditor::StaticClass());
  editors->Register(TfrxDialogControl::StaticClass(), TfrxDialogControlEditor::StaticClass());
  editors->Register(TfrxSubreport::StaticClass(), TfrxSubreportEditor::StaticClass());
  // Then the property editors and the properties the inspector hides.
  frxRegisterPropertyEditorEntries();
}

// The window's hook: the dialect and event tables of the script helpers.
void TfrxDesignerForm::AddCodeDialects() { ::AddCodeDialects(); }
