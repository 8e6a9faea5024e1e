#pragma once
// The window asked when a report made a child of a template has objects named like the
// template's: delete the report's duplicates or rename them; Cancel abandons.
#include "platform/graphics/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TfrxInheritErrorForm : public TForm {
  FENWIC_CLASS(TfrxInheritErrorForm, TForm)
 public:
  // Captions from the numbered string table (6000 to 6003, 1, 2); DeleteRB selected;
  // mirrored when the window reads right to left.
  explicit TfrxInheritErrorForm(TComponent* AOwner);

  TLabel* MessageL;
  TRadioButton* DeleteRB;
  TRadioButton* RenameRB;
  TButton* OkB;
  TButton* CancelB;
  TPaintBox* PaintBox1;
  TImageList* ImageList1;

 private:
  void PaintBoxPaint(TObject* Sender);
};
