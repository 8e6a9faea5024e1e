#pragma once
// The designer's options dialog: grid units and sizes, the code window's and memo editor's
// fonts, the workspace and tool window colours and the other working options of the designer
// window that owns it. It stores nothing itself; on OK it writes its values into the window
// (the window keeps them in its settings when it closes). OK first checks every number: a
// grid size that is no number, or a gap or font size that is no whole number in its range,
// is named in an error box, takes the focus and keeps the dialog open, and nothing is written.
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/designer/frxDesgn.h"

class TfrxOptionsEditor : public TForm {
  FENWIC_CLASS(TfrxOptionsEditor, TForm)
 public:
  explicit TfrxOptionsEditor(TComponent* AOwner);

  // Grid.
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TRadioButton* CMRB = nullptr;
  TRadioButton* InchesRB = nullptr;
  TRadioButton* PixelsRB = nullptr;
  TEdit* CME = nullptr;
  TEdit* InchesE = nullptr;
  TEdit* PixelsE = nullptr;
  TEdit* DialogFormE = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* Label14 = nullptr;
  TLabel* Label15 = nullptr;
  TLabel* Label16 = nullptr;
  TCheckBox* ShowGridCB = nullptr;
  TCheckBox* AlignGridCB = nullptr;
  // Fonts.
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TComboBox* CodeWindowFontCB = nullptr;
  TComboBox* CodeWindowSizeCB = nullptr;
  TComboBox* MemoEditorFontCB = nullptr;
  TComboBox* MemoEditorSizeCB = nullptr;
  TCheckBox* ObjectFontCB = nullptr;
  // Colors.
  TLabel* Label11 = nullptr;
  TButton* WorkspaceB = nullptr;
  TPaintBox* WorkspacePB = nullptr;
  TButton* ToolB = nullptr;
  TPaintBox* ToolPB = nullptr;
  TCheckBox* LCDCB = nullptr;
  // Other.
  TLabel* Label5 = nullptr;
  TCheckBox* EditAfterInsCB = nullptr;
  TCheckBox* BandsCaptionsCB = nullptr;
  TCheckBox* DropFieldsCB = nullptr;
  TCheckBox* FreeBandsCB = nullptr;
  TCheckBox* StartupCB = nullptr;
  TLabel* Label12 = nullptr;
  TEdit* GapE = nullptr;
  TLabel* Label17 = nullptr;

  TButton* RestoreDefaultsB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;
  TColorDialog* ColorDialog = nullptr;

  // The workspace and tool window colours being edited.
  TColor FWColor = clWindow;
  TColor FTColor = clWindow;

  // The designer window the dialog belongs to (its owner), or nil.
  TfrxDesignerForm* Designer() const;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void WorkspacePBPaint(TObject* Sender);
  void ToolPBPaint(TObject* Sender);
  void WorkspaceBClick(TObject* Sender);
  void ToolBClick(TObject* Sender);
  void RestoreDefaultsBClick(TObject* Sender);
  // Checks every number the write-back reads; false after the error box (the field focused)
  // when one is bad.
  bool CheckNumbers();

  // The largest font size and gap between bands the dialog takes. Font sizes start at 1; the
  // memo editor's may be 0 (the editor's own size, what a new designer holds).
  static constexpr Integer MaxFontSize = 200;
  static constexpr Integer MaxGap = 1000;

 private:
  // The controls from the designer window's values.
  void FillControls();
  // Sets Enabled of each control.
  void EnableControls(std::initializer_list<TControl*> Controls, bool Enabled);
  void PaintSwatch(TPaintBox* Box, TColor Color);
};
