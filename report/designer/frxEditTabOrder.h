#pragma once
// The tab order dialog of the designer: on a dialog page the keyboard order of the windowed
// controls is their order in their parent's child list. The dialog lists the dialog controls
// of one parent (the first selected object, else the designer's page) whose live control is
// windowed, moves them up and down (exchanging the two in the child list, where each stands,
// so the other children keep their places) and renumbers the live tab order at once. Any
// result but OK puts the child list back as it was when the dialog opened.
#include <memory>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxTabOrderEditorForm : public TForm {
  FENWIC_CLASS(TfrxTabOrderEditorForm, TForm)
 public:
  explicit TfrxTabOrderEditorForm(TComponent* AOwner);

  TLabel* Label1 = nullptr;
  TListBox* ControlsLB = nullptr;
  TButton* UpB = nullptr;
  TButton* DownB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  // The whole child list of the parent as it was when the dialog opened.
  TList* OldOrder() const { return FOldOrder.get(); }
  // The component whose children are ordered.
  TfrxComponent* ParentComponent() const { return FParent; }

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void UpBClick(TObject* Sender);
  void DownBClick(TObject* Sender);

 private:
  // Exchanges the controls of lines I and J in the child list and in the list box; line J
  // becomes the current one.
  void MoveLine(Integer I, Integer J);
  void RenumberTabOrder();
  std::unique_ptr<TList> FOldOrder;
  TfrxComponent* FParent = nullptr;
};
