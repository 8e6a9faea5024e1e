#pragma once
// The report settings dialog of the designer: printer, copies and collation, double pass,
// print-if-empty and the password (General); keeping, detaching or choosing the template the
// report inherits from (Inheritance); the report's name, author, description, picture and
// version (Description). Nothing reaches the report before OK, and OK writes nothing while
// the copies text is not a whole number of at least 1. The template folder chosen here
// becomes the designer window's at once.
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxReportEditorForm : public TForm {
  FENWIC_CLASS(TfrxReportEditorForm, TForm)
 public:
  // The owner must be a designer; the report is the designer's.
  explicit TfrxReportEditorForm(TComponent* AOwner);
  ~TfrxReportEditorForm() override;

  TPageControl* PageControl = nullptr;
  TTabSheet* GeneralTS = nullptr;
  TGroupBox* ReportSettingsL = nullptr;
  TListBox* PrintersLB = nullptr;
  TLabel* CopiesL = nullptr;
  TEdit* CopiesE = nullptr;
  TCheckBox* CollateCB = nullptr;
  TGroupBox* GeneralL = nullptr;
  TCheckBox* DoublePassCB = nullptr;
  TCheckBox* PrintIfEmptyCB = nullptr;
  TLabel* PasswordL = nullptr;
  TEdit* PasswordE = nullptr;
  TTabSheet* InheritTS = nullptr;
  TGroupBox* InheritGB = nullptr;
  TLabel* InheritStateL = nullptr;
  TLabel* SelectL = nullptr;
  TRadioButton* DontChangeRB = nullptr;
  TRadioButton* DetachRB = nullptr;
  TRadioButton* InheritRB = nullptr;
  TListView* InheritLV = nullptr;
  TLabel* PathLB = nullptr;
  TEdit* PathE = nullptr;
  TButton* BrowseB = nullptr;
  TTabSheet* DescriptionTS = nullptr;
  TGroupBox* DescriptionL = nullptr;
  TLabel* NameL = nullptr;
  TEdit* NameE = nullptr;
  TLabel* AuthorL = nullptr;
  TEdit* AuthorE = nullptr;
  TLabel* Description1L = nullptr;
  TMemo* DescriptionE = nullptr;
  TLabel* PictureL = nullptr;
  TImage* PictureImg = nullptr;
  TButton* PictureB = nullptr;
  TGroupBox* VersionL = nullptr;
  TLabel* MajorL = nullptr;
  TEdit* MajorE = nullptr;
  TLabel* MinorL = nullptr;
  TEdit* MinorE = nullptr;
  TLabel* ReleaseL = nullptr;
  TEdit* ReleaseE = nullptr;
  TLabel* BuildL = nullptr;
  TEdit* BuildE = nullptr;
  TLabel* CreatedL = nullptr;
  TLabel* Created1L = nullptr;
  TLabel* ModifiedL = nullptr;
  TLabel* Modified1L = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  // The template paths the Inheritance tab lists, sorted.
  TStringList* Templates() const { return FTemplates.get(); }

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void OkBClick(TObject* Sender);
  void PictureBClick(TObject* Sender);
  void PrintersLBDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  void BrowseBClick(TObject* Sender);
  void FillTemplatelist();
  void PathEKeyPress(TObject* Sender, Char& Key);
  void PageControlChange(TObject* Sender);

  // The template files of folder Path (the current designer component's template-list event
  // instead, when it has one): folder + name of every file with extension Ext; an empty
  // folder or "." is the executable's folder.
  static void GetTemplateList(const String& Path, const String& Ext, TStrings* List);

 private:
  String TemplatePath() const;
  void SetTemplatePath(const String& Path);
  void UpdatePictureStretch();

  TfrxReport* FReport = nullptr;
  std::unique_ptr<TStringList> FTemplates;
  // The template folder when the owner is not the designer window.
  String FTemplatePath;
};

// Registers (and unregisters) by class name the dialogs of the designer's Report menu: the
// variables editor, the style editor, the report settings and the report datasets dialogs.
void frxRegisterReportDialogs();
void frxUnregisterReportDialogs();
