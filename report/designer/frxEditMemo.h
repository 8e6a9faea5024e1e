#pragma once
// The memo dialog of the designer: a text object's text with buttons that insert an
// expression, an aggregate and a display format, and a word-wrap toggle; its display format and
// its highlight on two more tabs (the display-format and highlight dialogs' groups, borrowed).
// The opener sets MemoView and shows the dialog; on OK it reads Text, the display format and
// highlight have then been written into the view. Window placement and the word-wrap setting
// are kept in the settings store whatever the result.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/model/frxClass.h"

class TfrxFormatEditorForm;
class TfrxHighlightEditorForm;

class TfrxMemoEditorForm : public TForm {
  FENWIC_CLASS(TfrxMemoEditorForm, TForm)
 public:
  explicit TfrxMemoEditorForm(TComponent* AOwner);
  ~TfrxMemoEditorForm() override;

  TfrxCustomMemoView* MemoView() const { return FMemoView; }
  void SetMemoView(TfrxCustomMemoView* Value) { FMemoView = Value; }
  // The text of the edit control when the dialog closed. It is read from the control when
  // first asked (the control stays until the dialog is shown again or freed): a closing
  // dialog copies no text that nobody reads.
  const String& Text() const;
  // Whether the edit control is the Unicode memo (the view's charset is the default one or
  // the view uses the default charset) rather than the plain one.
  bool IsUnicode() const { return FIsUnicode; }
  // The borrowed dialogs while the dialog is shown.
  TfrxFormatEditorForm* FormatDialog() const { return FFormat; }
  TfrxHighlightEditorForm* HighlightDialog() const { return FHighlight; }

  TPageControl* PageControl = nullptr;
  TTabSheet* TextTS = nullptr;
  TTabSheet* FormatTS = nullptr;
  TTabSheet* HighlightTS = nullptr;
  TToolBar* ToolBar = nullptr;
  TToolButton* ExprB = nullptr;
  TToolButton* AggregateB = nullptr;
  TToolButton* LocalFormatB = nullptr;
  TToolButton* SepB = nullptr;
  TToolButton* WordWrapB = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;
  // The edit control, made when the dialog is shown.
  TCustomMemo* Memo = nullptr;

  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void ExprBClick(TObject* Sender);
  void AggregateBClick(TObject* Sender);
  void LocalFormatBClick(TObject* Sender);
  void WordWrapBClick(TObject* Sender);
  void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // The dialog's Enter: OK on the Format and Highlight tabs (a push button with the focus takes
  // Enter itself), Ctrl+Enter OK on every tab; on the Text tab Enter belongs to the text.
  void FormKeyDown(Word& Key, TShiftState Shift);

  // What "Insert Expression" puts in for the expression editor's result Expr with the
  // view's delimiters Delimiters ("open,close").
  static String BracketExpression(const String& Expr, const String& Delimiters);
  // What "Insert Formatting" puts in for a format (empty for the text kind); Separator is
  // the locale's decimal separator, used when the format has none.
  static String FormatSuffix(const TfrxFormat* Format, Char LocaleSeparator);

 private:
  // Replaces the edit control's selection with Text.
  void InsertText(const String& Text);
  TfrxCustomMemoView* FMemoView = nullptr;
  TfrxFormatEditorForm* FFormat = nullptr;
  TfrxHighlightEditorForm* FHighlight = nullptr;
  bool FIsUnicode = true;
  // Set when the dialog closed and FText is still to be read from the edit control.
  mutable bool FTextInMemo = false;
  mutable String FText;
};

// Registers (and unregisters) the memo, system memo, display-format and highlight dialogs and
// the expression editor by class name.
void frxRegisterMemoDialogs();
void frxUnregisterMemoDialogs();
