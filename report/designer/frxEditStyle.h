#pragma once
// The style editor of the designer: the report's named styles in a list, each with its fill
// colour, font and frame, a sample of the selected style, adding, renaming and deleting
// styles, and loading and saving style files (".fs3"). It works on a copy of the styles and
// writes it back to the report when it is hidden with OK.
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxStyleEditorForm : public TForm {
  FENWIC_CLASS(TfrxStyleEditorForm, TForm)
 public:
  // The owner must be a designer: the styles are its report's.
  explicit TfrxStyleEditorForm(TComponent* AOwner);
  ~TfrxStyleEditorForm() override;

  TToolBar* ToolBar = nullptr;
  TToolButton* AddB = nullptr;
  TToolButton* DeleteB = nullptr;
  TToolButton* EditB = nullptr;
  TToolButton* LoadB = nullptr;
  TToolButton* SaveB = nullptr;
  TToolButton* CancelB = nullptr;
  TToolButton* OkB = nullptr;
  TTreeView* StylesTV = nullptr;
  TButton* ColorB = nullptr;  // tag 2
  TButton* FontB = nullptr;   // tag 3
  TButton* FrameB = nullptr;  // tag 4
  TCheckBox* DefCB = nullptr;
  TPaintBox* PaintBox = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  // The working copy.
  TfrxStyles* Styles() const { return FStyles.get(); }
  // The selected style, nil when none.
  TfrxStyleItem* SelectedStyle() const;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void StylesTVClick(TObject* Sender);
  void StylesTVEdited(TObject* Sender, TTreeNode* Node, String& S);
  // Color (tag 2), the colour selector's choice (tag 20), Font (3) and Frame (4).
  void BClick(TObject* Sender);
  void AddBClick(TObject* Sender);
  void DeleteBClick(TObject* Sender);
  void EditBClick(TObject* Sender);
  void LoadBClick(TObject* Sender);
  void SaveBClick(TObject* Sender);
  void OkBClick(TObject* Sender);
  void CancelBClick(TObject* Sender);
  void DefCBClick(TObject* Sender);
  void PaintBoxPaint(TObject* Sender);

  // Rebuilds the list and selects Index (the last style when beyond the list; -1: none).
  void FillStyleList(Integer Index);

 private:
  void UpdateStyleButtons();

  TfrxReport* FReport = nullptr;
  std::unique_ptr<TfrxStyles> FStyles;
};
