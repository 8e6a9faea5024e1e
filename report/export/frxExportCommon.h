#pragma once
// What every export filter and its options dialog share:
//  - the page-range group (All, Current page, Pages with an edit that takes only digits, ","
//    and "-" and selects its radio button when typed into) and its mapping to the filter's
//    PageNumbers and CurPage when the dialog is confirmed;
//  - the dialog frame: fixed border, centred, captions from the string table by number, F1
//    opening the help, children mirrored for a right-to-left interface;
//  - the save dialog: the filter's FilterDesc and DefaultExt, the overwrite prompt, the first
//    folder DefaultPath, the first name FileName or the report file's name with DefaultExt;
//  - the output rule: a file is written under a temporary name in its folder and renamed over
//    the final name when complete; a caller's Stream is written directly and never freed;
//  - the file name of a slave export and the join of DefaultPath with a bare file name;
//  - the reporting of an error while writing through the report's NewSilentMode.
#include <functional>
#include <memory>

#include "platform/rtl/WholeFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxClass.h"
#include "report/engine/frxMirror.h"

// The keys the page edit lets through: "0" to "9", ",", "-" and Backspace.
bool frxPageNumbersKeyAllowed(Char Key);

// The frame of an export dialog: frxSetUpDialog's frame, keys previewed by the form, F1
// opening the help topic of the form's class, and the right-to-left reading of the user
// interface taken over (mirror the controls with frxMirrorControls once they exist).
void frxSetUpExportDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, const String& Caption);

// The page-range group of the export dialogs: GroupPageRange ("Page range", 7) holding AllRB
// ("All", 3, checked), CurPageRB ("Current page", 4), PageNumbersRB ("Pages:", 5),
// PageNumbersE and DescrL (the hint, 9).
class TfrxPageRangeGroup {
 public:
  // Creates the group on Form at (Left, Top), Width wide. Extra controls of a dialog may be
  // put in the group below Height (the group's height is then raised by the caller).
  void Create(TForm* Form, Integer Left, Integer Top, Integer Width);
  // The filter's PageNumbers into the edit (selecting PageNumbersRB when there are some).
  void Load(TfrxCustomExportFilter* Filter);
  // OK: PageNumbers emptied and CurPage cleared, then CurPage set for CurPageRB, or
  // PageNumbers taken from the edit for PageNumbersRB.
  void Store(TfrxCustomExportFilter* Filter);

  TGroupBox* GroupPageRange = nullptr;
  TRadioButton* AllRB = nullptr;
  TRadioButton* CurPageRB = nullptr;
  TRadioButton* PageNumbersRB = nullptr;
  TEdit* PageNumbersE = nullptr;
  TLabel* DescrL = nullptr;
};

// The save dialog of an export: hide read-only, no folder change, sizable; Filter and
// DefaultExt from the filter; the overwrite prompt with OverwritePrompt; the file name the
// filter's FileName, or, without one, the name part of the report's file name with
// DefaultExt.
void frxPrepareExportSaveDialog(TSaveDialog* Dialog, TfrxCustomExportFilter* Filter);
// Runs the save dialog (first folder DefaultPath when set); a chosen name becomes the filter's
// FileName. False when the user cancels.
bool frxExecuteExportSaveDialog(TSaveDialog* Dialog, TfrxCustomExportFilter* Filter);
// Shows Filter's options dialog (a TDialog: SetFilter, ShowModal, Store and SaveDialog1); on
// OK its choices are stored and, unless Filter is a slave export, the file name is asked for:
// cancelling that cancels the export.
template <class TDialog, class TFilter>
TModalResult frxShowExportDialog(TFilter* Filter) {
  TDialog dialog(nullptr);
  dialog.SetFilter(Filter);
  TModalResult result = dialog.ShowModal();
  if (result == mrOk) {
    dialog.Store();
    if (!Filter->SlaveExport() && !frxExecuteExportSaveDialog(dialog.SaveDialog1, Filter)) result = mrCancel;
  }
  return result;
}

// The output name of a slave export: the temporary folder with the report file's name and
// DefaultExt, or, when the report has no file name, a new temporary name with DefaultExt.
String frxSlaveExportFileName(TfrxReport* Report, const String& DefaultExt);
// FileName itself when it names a folder or DefaultPath is empty; otherwise DefaultPath and
// FileName joined by one delimiter.
String frxJoinDefaultPath(const String& DefaultPath, const String& FileName);

// Writes one output of an export: into Stream directly when it is set (left open), otherwise
// into FileName through a temporary file of its folder that replaces FileName only when Write
// completed. A failure leaves the old file (if any) as it was and no temporary file.
void frxWriteExportOutput(TStream* Stream, const String& FileName, const std::function<void(TStream*)>& Write);

// The files of an export run that writes more than one (a page with its folder of pictures, a
// picture per page): each is written whole under a temporary name, and they all take their
// names when the run ends well. The first file that cannot be written (a full disk, a folder
// without write permission) ends the writing: later files are skipped, and at the end the
// run's files and the folders it made are removed, and that one error is reported.
class TfrxExportFiles {
 public:
  // Starts a run: whatever an earlier run left is dropped. Outside a run (before Begin, after
  // End) files and folders are written and made at once, to stay.
  void Begin();
  // Writes one file of the run; false when it was skipped after an earlier failure or could
  // not be written (the failure is kept for End). Other errors of Write are raised as they are.
  bool Write(const String& FileName, const std::function<void(TStream*)>& Write);
  // Makes a folder of the run (removed again when the run fails); false as for Write.
  bool MakeFolder(const String& Dir);
  bool Failed() const { return FFailure != nullptr; }
  // Ends the run: with Keep and no failure the files take their names (a failure to rename is
  // reported); otherwise they and the folders made go, and a failure is reported
  // (frxHandleExportError). Answers whether the files were kept.
  bool End(TfrxCustomExportFilter* Filter, bool Keep = true);

 private:
  std::unique_ptr<TWholeFileSet> FSet;
  std::unique_ptr<Exception> FFailure;
};

// True while the export driver calls a filter's Finish as it handles an error of the pages
// (the output is then dropped); a user's cancel is no error: the pages written so far stand.
bool frxExportRunAborted();

// An error met while an export writes: the filter is marked as failed (the export driver then
// answers false), and the error is handled by the report's NewSilentMode: the error box, the
// report's Errors, or raised again (as it is). Without a report the error is raised.
void frxHandleExportError(TfrxCustomExportFilter* Filter, const Exception& E);
// A problem that leaves the output written (a picture cut at its size limit, a part that
// could not be drawn): reported as frxHandleExportError reports it, the filter not marked.
void frxReportExportProblem(TfrxCustomExportFilter* Filter, const Exception& E);

// How a numeric display format shows its numbers, found by formatting sample numbers with it
// (so printf-like formats, pictures and the currency format all come out as they print):
// the decimal and thousands separators, whether the whole part is grouped, the decimals (at
// most Decimals, at least MinDecimals), a leading zero before the decimal separator, the
// texts around a positive number (a currency sign, a unit) and, when a negative number is not
// just "-" before the positive form, the texts around its absolute value ("(" and ")").
struct TfrxNumberLook {
  Char Decimal = u'.';
  Char Thousand = 0;  // 0: the whole part is not grouped
  Integer Decimals = 0, MinDecimals = 0;
  bool LeadingZero = true;
  String Prefix, Suffix;
  bool OwnNegative = false;
  String NegativePrefix, NegativeSuffix;
};

// The look of a numeric format; false for any other kind and for a format whose numbers are
// not digits with separators (an exponent, texts between the digits).
bool frxNumberLookOf(const TfrxFormat* Format, TfrxNumberLook& Look);

// A language whose numbers a spreadsheet reader writes with these separators (Thousand 0: any
// grouping character of the language), so a number format set in that language shows the
// report's separators whatever the reader's own locale: Language and Country for OpenDocument
// ("fr", "FR"), Lcid for the workbook's format codes (0x40C). False when no language has both;
// the language with the same decimal separator is given then.
bool frxNumberLanguage(Char Decimal, Char Thousand, String& Language, String& Country, Integer& Lcid);

// Reads the text a numeric display format shows as the number it stands for. The text,
// trimmed of blanks and line breaks, must be the format's texts around an optional "-", digits
// and at most one decimal separator, with the format's own separators (its thousands separator
// between digits of the whole part only), and the format must show that number exactly as the
// text is: a number inside a longer text ("Sum: 799.10"), a text the format did not make, or
// any other kind of format is no number. On success Value is the number and Plain (when given)
// its digits with "." as the decimal point and no thousands separators ("1 234,50" gives
// "1234.50", "(1,234.50)" "-1234.50").
bool frxReadShownNumber(const String& Text, const TfrxFormat* Format, Extended& Value, String* Plain = nullptr);

// The number a text object shows from its value: true when its display format is numeric,
// its value is a number and its text (trimmed of blanks and line breaks) is exactly what the
// format makes of that value. Number is then the value itself as it reads with 15
// significant digits, not a reading of the text (a value of 0.125 shown as "0.13" gives
// 0.125). A text with other words besides, a text that an event or a script changed, or a value
// that is no number gives false.
bool frxShownValueNumber(TfrxCustomMemoView* Memo, double& Number);

// A number as the file formats write it: with a point and no grouping whatever the locale,
// the shortest text that reads back as the same double ("1234.5", "0.125", "1e+21").
String frxPointNumberText(double Value);
