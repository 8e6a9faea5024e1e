#pragma once
// The highlight dialog of the designer: the condition under which a text object changes its
// look, the font style and colour it then takes and its background (transparent or a colour).
// The opener sets MemoView; on OK the dialog writes the view's Highlight. The memo dialog
// borrows the three groups for its Highlight tab (HostControls, UnhostControls).
#include <memory>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/model/frxClass.h"

class TfrxHighlightEditorForm : public TForm {
  FENWIC_CLASS(TfrxHighlightEditorForm, TForm)
 public:
  explicit TfrxHighlightEditorForm(TComponent* AOwner);
  ~TfrxHighlightEditorForm() override;

  TfrxCustomMemoView* MemoView() const { return FMemoView; }
  void SetMemoView(TfrxCustomMemoView* Value) { FMemoView = Value; }
  TColor FontColor() const { return FFontColor; }
  TColor BackColor() const { return FBackColor; }

  TGroupBox* ConditionGB = nullptr;
  TfrxComboEdit* ConditionE = nullptr;
  TGroupBox* FontGB = nullptr;
  TCheckBox* BoldCB = nullptr;
  TCheckBox* ItalicCB = nullptr;
  TCheckBox* UnderlineCB = nullptr;
  TBitBtn* FontColorB = nullptr;
  TGroupBox* BackgroundGB = nullptr;
  TRadioButton* TransparentRB = nullptr;
  TRadioButton* OtherRB = nullptr;
  TBitBtn* BackColorB = nullptr;
  TColorDialog* ColorDialog = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  void FormShow(TObject* Sender);
  // On OK: writes the condition, the font and the background into the view's Highlight.
  void FormHide(TObject* Sender);
  void FontColorBClick(TObject* Sender);
  void BackColorBClick(TObject* Sender);
  void TransparentRBClick(TObject* Sender);
  void ConditionEButtonClick(TObject* Sender);

  // Moves the three groups onto Host and fills them from the view.
  void HostControls(TWinControl* Host);
  // Takes Result as the dialog's result and writes as on hiding.
  void UnhostControls(TModalResult Result);

  // The 14 x 15 sample of Color on a colour button: the button face with a grey-outlined
  // square of the colour (no fill for "none" or transparent).
  static void DrawColorGlyph(TBitmap* Glyph, TColor Color);

 private:
  void UpdateGlyphs();
  TfrxCustomMemoView* FMemoView = nullptr;
  TfrxHighlight* FHighlight = nullptr;
  TColor FFontColor = clBlack;
  TColor FBackColor = clNone;  // clNone: transparent
};
