#pragma once
// The designer's New... gallery: every registered report wizard (Items) and every template
// file of the designer's template list (Templates). The dialog acts when it is freed after an
// OK close: it runs the chosen wizard on the designer's report (the report then counts as
// changed) or replaces the report by the chosen template, or makes the report inherit from
// it. Only the active tab counts. A modified report is first put to the save question of the
// New Report command; Cancel there, or a save that does not happen, leaves everything as it
// was.
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxDesignerForm;

class TfrxNewItemForm : public TForm {
  FENWIC_CLASS(TfrxNewItemForm, TForm)
 public:
  // AOwner is the designer window.
  explicit TfrxNewItemForm(TComponent* AOwner);
  // Runs FormDestroy (the work of an OK close) while the template list is still there.
  ~TfrxNewItemForm() override;

  TPageControl* Pages = nullptr;
  TTabSheet* ItemsTab = nullptr;
  TListView* ItemsLV = nullptr;
  TTabSheet* TemplateTab = nullptr;
  TListView* TemplateLV = nullptr;
  TCheckBox* InheritCB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  // The full paths of the template files, sorted (letter case ignored, no duplicates).
  TStringList* Templates() const { return FTemplates.get(); }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ItemsLVDblClick(TObject* Sender);

 private:
  void RunWizard(TfrxDesignerForm* Window, TClass WizardClass);
  void LoadTemplate(TfrxDesignerForm* Window, const String& FileName);

  TfrxDesignerForm* FWindow = nullptr;
  std::unique_ptr<TStringList> FTemplates;
};

// A template's path as a report stores it for its parent: relative to the application folder
// when it lies below it (folders separated by "\"), else as it stands.
String frxTemplateParentName(TfrxReport* Report, const String& FileName);

// Registers (and unregisters) the gallery by class name for the New... command.
void frxRegisterNewItemForm();
void frxUnregisterNewItemForm();
