#pragma once
// The masked edit: typing follows an edit mask (the notation of platform/rtl/MaskUtils.h).
// Text is the stored value (with or without the literals, as the mask says); EditText is what
// the control shows. Leaving the control with an incomplete text raises the mask's error.
#include <memory>

#include "platform/rtl/MaskUtils.h"
#include "platform/ui/StdCtrls.h"

class TCustomMaskEdit : public TCustomEdit {
  FENWIC_CLASS(TCustomMaskEdit, TCustomEdit)
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  ~TCustomMaskEdit() override;
  String EditMask() const { return FEditMask; }
  void SetEditMask(const String& V);
  bool IsMasked() const { return FMask && !FMask->Empty(); }
  String EditText() const;
  void SetEditText(const String& V);
  String GetText() const override;
  // Raises (EDBEditError) when a required position is empty; the focus stays.
  virtual void ValidateEdit();
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void DoExit() override;
  void DoEnter() override;

 protected:
  void SetTextInWidget(const String& Value) override;
  // The first editable position at or after Pos (or before it with !Forward); -1 when none.
  Integer NextEditable(Integer Pos, bool Forward) const;
  void SetShown(const String& Shown, Integer Cursor);
  String FEditMask;
  std::unique_ptr<TEditMask> FMask;
};

class TMaskEdit : public TCustomMaskEdit {
  FENWIC_CLASS(TMaskEdit, TCustomMaskEdit)
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
