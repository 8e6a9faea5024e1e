#pragma once
// The display-format dialog of the designer: a category (text, number, date/time, Boolean), a
// list of example formats of the category, the format string and the decimal separator. The
// dialog works on a format of its own (Format); the opener copies it back on OK. The memo
// dialog borrows the three groups for its Format tab (HostControls, UnhostControls).
#include <memory>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxFormatEditorForm : public TForm {
  FENWIC_CLASS(TfrxFormatEditorForm, TForm)
 public:
  explicit TfrxFormatEditorForm(TComponent* AOwner);
  ~TfrxFormatEditorForm() override;

  // The dialog's own format; SetFormat copies Value into it.
  TfrxFormat* Format() const { return FFormat.get(); }
  void SetFormat(TfrxFormat* Value) { FFormat->Assign(Value); }

  TGroupBox* CategoryGB = nullptr;
  TListBox* CategoryLB = nullptr;
  TGroupBox* FormatGB = nullptr;
  TListBox* FormatLB = nullptr;
  TGroupBox* StringGB = nullptr;
  TLabel* FormatL = nullptr;
  TEdit* FormatE = nullptr;
  TLabel* SeparatorL = nullptr;
  TEdit* SeparatorE = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

  void FormShow(TObject* Sender);
  // Writes the controls into Format, whatever the modal result.
  void FormHide(TObject* Sender);
  void CategoryLBClick(TObject* Sender);
  void FormatLBClick(TObject* Sender);
  void FormatLBDrawItem(TWinControl* Control, Integer Index, const TRect& ARect, TOwnerDrawState State);

  // Moves the three groups onto Host and fills them from Format.
  void HostControls(TWinControl* Host);
  // Writes the controls into Format.
  void UnhostControls();

  // An entry of the format list: the example shown (before the first ";") and the format
  // string (after it, at most 255 characters; empty for an entry without ";").
  static String EntryCaption(const String& Entry);
  static String EntryFormat(const String& Entry);

 private:
  std::unique_ptr<TfrxFormat> FFormat;
};
