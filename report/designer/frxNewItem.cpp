// The designer's New... gallery of wizards and templates.
#include "report/designer/frxNewItem.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Windows.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDialogCommon.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CREATABLE(TfrxNewItemForm, TForm)

namespace {
// The picture of a template file in the wizard images.
constexpr Integer kTemplateImage = 5;

String NewItemText(Integer Id) { return GetResourceTable()->GetTextById(Id); }

TTabSheet* MakeTab(TPageControl* Pages, TComponent* Owner) {
  auto* t = new TTabSheet(Owner);
  t->SetPageControl(Pages);
  return t;
}

TListView* MakeIconList(TWinControl* Parent, TComponent* Owner, Integer Height) {
  auto* lv = frxMakeControl<TListView>(Parent, Owner, 4, 4, 428, Height);
  lv->SetViewStyle(vsIcon);
  lv->SetReadOnly(true);
  lv->SetHideSelection(false);
  return lv;
}
}  // namespace

// With /app/ as the application folder, "/app/tpl/a.fr3" is cut to "tpl/a.fr3" and returned as
// "tpl\a.fr3"; a relative FileName is first completed against the current folder.
String frxTemplateParentName(TfrxReport* Report, const String& FileName) {
  // Stored names separate folders with "\" whatever the system does.
  String name = ExtractRelativePath(Report->GetApplicationFolder(), ExpandFileName(ToUnixPath(FileName)));
  for (Char& c : name)
    if (c == u'/') c = u'\\';
  return name;
}

// FWindow stays null when AOwner is not the designer window: the dialog then lists no templates,
// and OK does nothing.
TfrxNewItemForm::TfrxNewItemForm(TComponent* AOwner)
    : TForm(AOwner), FWindow(ObjectAs<TfrxDesignerForm>(AOwner)), FTemplates(std::make_unique<TStringList>()) {
  // Duplicates are dropped only in a sorted list, so these settings work together: of two paths
  // that differ only in letter case, the first added stays.
  FTemplates->SetCaseSensitive(false);
  FTemplates->SetDuplicates(dupIgnore);
  FTemplates->SetSorted(true);

  frxSetUpDesignerDialog(this, 452, 330, 5300);
  TComponent* const O = this;
  Pages = frxMakeControl<TPageControl>(this, O, 4, 4, 444, 288);
  ItemsTab = MakeTab(Pages, O);
  TemplateTab = MakeTab(Pages, O);
  ItemsLV = MakeIconList(ItemsTab, O, 254);
  // Lower than the other list to leave room for the check box: it ends at 4 + 228 = 232, and
  // InheritCB starts at 238.
  TemplateLV = MakeIconList(TemplateTab, O, 228);
  InheritCB = frxMakeControl<TCheckBox>(TemplateTab, O, 8, 238, 300, 17);
  frxAddOkCancelButtons(this, 292, 300, OkB, CancelB);
  OkB->SetDefault(true);
  OkB->SetModalResult(mrOk);
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);

  // One handler serves both lists, since FormDestroy finds the chosen entry through the active
  // tab.
  ItemsLV->OnDblClick = [this](TObject* S) { ItemsLVDblClick(S); };
  TemplateLV->OnDblClick = [this](TObject* S) { ItemsLVDblClick(S); };
  frxChainKeyDown(this, [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
  OnShow = [this](TObject* S) { FormShow(S); };
  frxNameControls({{Pages, u"Pages"},
                   {ItemsTab, u"ItemsTab"},
                   {ItemsLV, u"ItemsLV"},
                   {TemplateTab, u"TemplateTab"},
                   {TemplateLV, u"TemplateLV"},
                   {InheritCB, u"InheritCB"},
                   {OkB, u"OkB"},
                   {CancelB, u"CancelB"}});
  // Comes last because it sets captions and images on the controls made above.
  FormCreate(this);
}

TfrxNewItemForm::~TfrxNewItemForm() {
  try {
    // The controls are owned by the form and freed by the base destructors, so the selection and
    // the check box can still be read here.
    FormDestroy(this);
  } catch (const Exception& E) {
    // Nothing may leave a destructor: the error goes to the application's default handler.
    if (Application) Application->HandleException(this, E);
  } catch (const std::exception& e) {
    if (Application) Application->HandleException(this, Exception(Utf8ToString(e.what())));
  }
}

void TfrxNewItemForm::FormCreate(TObject*) {
  SetCaption(NewItemText(5300));
  ItemsTab->SetCaption(NewItemText(5301));
  TemplateTab->SetCaption(NewItemText(5302));
  InheritCB->SetCaption(NewItemText(5303));
  OkB->SetCaption(NewItemText(1));
  CancelB->SetCaption(NewItemText(2));
  ItemsLV->SetLargeImages(GetResourceTable()->WizardImages());
  TemplateLV->SetLargeImages(GetResourceTable()->WizardImages());
  Pages->SetActivePage(ItemsTab);
  frxFinishDesignerDialog(this);
}

// Both lists are built anew at each show, so the wizard pointers and template indexes kept in the
// items match the registry and FTemplates as they are then.
void TfrxNewItemForm::FormShow(TObject*) {
  TfrxResources* res = GetResourceTable();
  TfrxWizardCollection* wizards = GetWizardRegistry();
  ItemsLV->Items()->BeginUpdate();
  ItemsLV->Items()->Clear();
  for (Integer i = 0; i < wizards->Count(); ++i) {
    TfrxWizardItem* item = wizards->Items(i);
    if (!item->ClassRef) continue;
    if (item->ButtonBmp && item->ButtonImageIndex == -1) {
      // The registry keeps the index, so the picture is added once whatever the openings.
      res->SetWizardImages(item->ButtonBmp, false);
      // The picture just added is taken to be the last one: if the list now holds 13, index 12 is
      // kept.
      item->ButtonImageIndex = res->WizardImages()->Count() - 1;
    }
    String caption;
    // A wizard is made without an owner just to ask for its description and is freed at the end of
    // this if; a class that is no TfrxCustomWizard gets an empty caption.
    if (std::unique_ptr<TObject> w{item->ClassRef->Create(nullptr)}; auto* wizard = ObjectAs<TfrxCustomWizard>(w.get()))
      caption = wizard->GetDescription();
    TListItem* li = ItemsLV->Items()->Add();
    li->SetCaption(caption);
    li->SetData(item);
    li->SetImageIndex(item->ButtonImageIndex);
  }
  ItemsLV->Items()->EndUpdate();

  FTemplates->Clear();
  if (FWindow) {
    TStringList list;
    FWindow->GetTemplateList(&list);
    FTemplates->AddStrings(&list);
  }
  TemplateLV->Items()->BeginUpdate();
  TemplateLV->Items()->Clear();
  for (Integer i = 0; i < FTemplates->Count(); ++i) {
    TListItem* li = TemplateLV->Items()->Add();
    li->SetCaption(ExtractFileName(ToUnixPath(FTemplates->Strings(i))));
    // The index itself is stored, not an address, so the first template's data is a null pointer,
    // and null cannot mean "no template" when it is read back.
    li->SetData(reinterpret_cast<void*>(intptr_t(i)));
    li->SetImageIndex(kTemplateImage);
  }
  TemplateLV->Items()->EndUpdate();
}

// Setting the result ends the modal dialog as OK does; with nothing selected, FormDestroy then
// returns without doing anything.
void TfrxNewItemForm::ItemsLVDblClick(TObject*) { SetModalResult(mrOk); }

void TfrxNewItemForm::FormKeyDown(TObject*, Word&, TShiftState) {
  // F1 (the help topic) is taken by the dialog's frame; no other key is the dialog's own.
}

void TfrxNewItemForm::FormDestroy(TObject*) {
  if (ModalResult() != mrOk || !FWindow || !FWindow->Report()) return;
  TTabSheet* active = Pages->ActivePage();
  if (active == ItemsTab) {
    TListItem* li = ItemsLV->Selected();
    if (!li) return;
    auto* item = static_cast<TfrxWizardItem*>(li->Data());
    if (!item || !item->ClassRef) return;
    RunWizard(FWindow, item->ClassRef);
  } else if (active == TemplateTab) {
    TListItem* li = TemplateLV->Selected();
    if (!li) return;
    const Integer i = static_cast<Integer>(reinterpret_cast<intptr_t>(li->Data()));
    if (i < 0 || i >= FTemplates->Count()) return;
    LoadTemplate(FWindow, FTemplates->Strings(i));
  }
}

void TfrxNewItemForm::RunWizard(TfrxDesignerForm* Window, TClass WizardClass) {
  // A changed report is not replaced without the New Report command's question.
  if (!Window->AskSaveChanges(true)) return;
  // Made only once the save question is settled, and freed by obj on return although Window is its
  // owner.
  std::unique_ptr<TObject> obj(WizardClass->Create(Window));
  auto* wizard = ObjectAs<TfrxCustomWizard>(obj.get());
  if (!wizard) return;
  if (wizard->Execute()) Window->SetModified(true);
}

void TfrxNewItemForm::LoadTemplate(TfrxDesignerForm* Window, const String& FileName) {
  if (!Window->AskSaveChanges(true)) return;
  TfrxReport* report = Window->Report();
  Window->Lock();
  // The page shown is freed below; a template holding no report page (or a damaged one)
  // would leave the window showing it, so the window lets go of it first.
  Window->SetPage(nullptr);
  // Runs after success and failure alike: it drops any file name the loading set, so the report is
  // not tied to the template file, and has the window take up the report again after
  // SetPage(nullptr).
  auto finish = [&] {
    report->SetFileName(String());
    Window->ReloadReport();
  };
  try {
    report->Clear();
    // Emptied at once: a parent named relative to the old report's folder must not be found
    // there.
    report->SetFileName(String());
    // The check box wins over an OnLoadTemplate handler, which in turn replaces the plain file
    // load.
    if (InheritCB->Checked())
      report->SetParentReport(frxTemplateParentName(report, FileName));
    else if (report->OnLoadTemplate)
      report->OnLoadTemplate(report, FileName);
    else
      report->LoadFromFile(FileName, false);
  } catch (...) {
    // The old report is already cleared, so the window is reloaded even now, before the error goes
    // on to the destructor's handler.
    finish();
    throw;
  }
  finish();
}

void frxRegisterNewItemForm() { RegisterClass(TfrxNewItemForm::StaticClass()); }

void frxUnregisterNewItemForm() { UnRegisterClass(TfrxNewItemForm::StaticClass()); }
