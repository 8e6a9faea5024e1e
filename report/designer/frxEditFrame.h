#pragma once
// The frame dialog of the designer: three tool bars and two width boxes edit a frame of its
// own (Frame); the opener assigns the edited frame to it before showing the dialog and reads
// it back on OK. Every control carries a tag that the one click handler dispatches on; the
// line box chooses which line colour, style and width go to ("All Frame Lines" and "Left
// Line" edit the left line; with "All Frame Lines" the refresh gives every line the left
// line's look).
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxFrameEditorForm : public TForm {
  FENWIC_CLASS(TfrxFrameEditorForm, TForm)
 public:
  explicit TfrxFrameEditorForm(TComponent* AOwner);
  ~TfrxFrameEditorForm() override;

  TfrxFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TfrxFrame* Value) { FFrame->Assign(Value); }

  TLabel* FrameL = nullptr;      // 5201
  TLabel* LineL = nullptr;       // 5202
  TLabel* StyleL = nullptr;      // 2321
  TLabel* ShadowL = nullptr;     // 5203
  TToolBar* FrameTB = nullptr;   // the sides, all and none
  TToolBar* StyleTB = nullptr;   // colour and style
  TToolBar* ShadowTB = nullptr;  // shadow and its colour
  TToolButton* FrameTopB = nullptr;
  TToolButton* FrameBottomB = nullptr;
  TToolButton* FrameLeftB = nullptr;
  TToolButton* FrameRightB = nullptr;
  TToolButton* FrameAllB = nullptr;
  TToolButton* FrameNoB = nullptr;
  TToolButton* FrameColorB = nullptr;
  TToolButton* FrameStyleB = nullptr;
  TComboBox* FrameWidthCB = nullptr;
  TToolButton* ShadowB = nullptr;
  TToolButton* ShadowColorB = nullptr;
  TComboBox* ShadowWidthCB = nullptr;
  TComboBox* FrameLineCB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  // The line that colour, style and width apply to.
  TfrxFrameLine* CurrentLine() const;
  // The controls from the frame (and, with "All Frame Lines", the frame from the left line).
  void Refresh();
  // The one handler of every control, by the sender's tag.
  void FrameClick(TObject* Sender);
  // The open colour or line-style picker (nil when none).
  TControl* Selector() const;

 private:
  // Reads a width box: false (after the conversion error box) when it holds no width.
  bool ApplyWidth(TComboBox* Box, bool Shadow);
  std::unique_ptr<TfrxFrame> FFrame;
  THandle32 FSelectorHandle = 0;
  String FShownWidth, FShownShadowWidth;
};
