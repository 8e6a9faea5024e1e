#include "report/export/frxExportCommon.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"
#include "report/model/frxPassword.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

bool frxPageNumbersKeyAllowed(Char Key) {
  return (Key >= u'0' && Key <= u'9') || Key == u',' || Key == u'-' || Key == Char(VK_BACK);
}

void frxSetUpExportDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, const String& Caption) {
  frxSetUpDialog(Form, ClientWidth, ClientHeight, Caption);
  Form->SetKeyPreview(true);
  Form->OnKeyDown = [Form](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) GetResourceTable()->Help(Form);
  };
  if (frxRightToLeftUI()) Form->SetBiDiMode(bdRightToLeft);
}

void TfrxPageRangeGroup::Create(TForm* Form, Integer Left, Integer Top, Integer Width) {
  TfrxResources* res = GetResourceTable();
  GroupPageRange = new TGroupBox(Form);
  GroupPageRange->SetParent(Form);
  GroupPageRange->SetBounds(Left, Top, Width, 129);
  GroupPageRange->SetCaption(res->GetTextById(7));

  auto radio = [&](Integer Y, Integer Id) {
    auto* rb = new TRadioButton(Form);
    rb->SetParent(GroupPageRange);
    rb->SetBounds(12, Y, Width - 24, 17);
    rb->SetCaption(res->GetTextById(Id));
    return rb;
  };
  AllRB = radio(20, 3);
  CurPageRB = radio(44, 4);
  PageNumbersRB = radio(68, 5);
  // Up to the page numbers' edit beside it.
  PageNumbersRB->SetWidth(72);
  AllRB->SetChecked(true);

  PageNumbersE = new TEdit(Form);
  PageNumbersE->SetParent(GroupPageRange);
  PageNumbersE->SetBounds(88, 66, Width - 100, 21);
  PageNumbersE->OnChange = [this](TObject*) { PageNumbersRB->SetChecked(true); };
  PageNumbersE->OnKeyPress = [](TObject*, Char& Key) {
    if (!frxPageNumbersKeyAllowed(Key)) Key = 0;
  };

  DescrL = new TLabel(Form);
  DescrL->SetParent(GroupPageRange);
  DescrL->SetBounds(12, 92, Width - 24, 28);
  DescrL->SetWordWrap(true);
  DescrL->SetCaption(res->GetTextById(9));
}

void TfrxPageRangeGroup::Load(TfrxCustomExportFilter* Filter) {
  if (Filter->PageNumbers().empty()) return;
  PageNumbersE->SetText(Filter->PageNumbers());
  PageNumbersRB->SetChecked(true);
}

void TfrxPageRangeGroup::Store(TfrxCustomExportFilter* Filter) {
  Filter->SetPageNumbers(String());
  Filter->SetCurPage(false);
  if (CurPageRB->Checked()) Filter->SetCurPage(true);
  else if (PageNumbersRB->Checked()) Filter->SetPageNumbers(PageNumbersE->Text());
}

void frxPrepareExportSaveDialog(TSaveDialog* Dialog, TfrxCustomExportFilter* Filter) {
  TOpenOptions options = {ofHideReadOnly, ofNoChangeDir, ofEnableSizing};
  if (Filter->OverwritePrompt()) options.Include(ofOverwritePrompt);
  Dialog->SetOptions(options);
  Dialog->SetFilter(Filter->FilterDesc());
  Dialog->SetDefaultExt(Filter->DefaultExt());
  if (!Filter->FileName().empty() || Filter->SlaveExport()) {
    Dialog->SetFileName(Filter->FileName());
  } else {
    String reportFile = Filter->Report() ? Filter->Report()->FileName() : String();
    reportFile = StringReplace(reportFile, u"\\", u"/", rfReplaceAll);
    String name = ExtractFileName(reportFile);
    Dialog->SetFileName(name.empty() ? String() : ChangeFileExt(name, Filter->DefaultExt()));
  }
}

bool frxExecuteExportSaveDialog(TSaveDialog* Dialog, TfrxCustomExportFilter* Filter) {
  if (!Filter->DefaultPath().empty()) Dialog->SetInitialDir(Filter->DefaultPath());
  if (!Dialog->Execute()) return false;
  Filter->SetFileName(Dialog->FileName());
  return true;
}

String frxSlaveExportFileName(TfrxReport* Report, const String& DefaultExt) {
  String reportFile = Report ? StringReplace(Report->FileName(), u"\\", u"/", rfReplaceAll) : String();
  String name = ExtractFileName(reportFile);
  if (!name.empty()) return ChangeFileExt(QueryTempFolder() + name, DefaultExt);
  // A new temporary name; the empty file that reserved it is not needed under its own name.
  String reserved = CreateTempFileName();
  DeleteFile(reserved);
  return ChangeFileExt(reserved, DefaultExt);
}

String frxJoinDefaultPath(const String& DefaultPath, const String& FileName) {
  if (DefaultPath.empty() || FileName.empty()) return FileName;
  if (!ExtractFilePath(StringReplace(FileName, u"\\", u"/", rfReplaceAll)).empty()) return FileName;
  return IncludeTrailingPathDelimiter(DefaultPath) + FileName;
}

void frxWriteExportOutput(TStream* Stream, const String& FileName, const std::function<void(TStream*)>& Write) {
  if (Stream) {
    Write(Stream);
    return;
  }
  frxSaveThroughTempFile(FileName, Write);
}

void frxHandleExportError(TfrxReport* Report, const Exception& E) {
  if (!Report) throw;
  switch (Report->EngineOptions()->NewSilentMode()) {
    case simMessageBoxes:
      ShowErrorBox(E.Message());
      break;
    case simSilent:
      Report->Errors()->Add(E.Message());
      break;
    case simReThrow:
      throw;
  }
}

namespace {

bool IsNumberBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == 0xA0; }

}  // namespace

void frxShownNumberSeparators(const TfrxFormat* Format, Char& Decimal, Char& Thousand) {
  // The separators frxFormatData writes.
  const String& ds = Format->DecimalSeparator();
  const String& ts = Format->ThousandSeparator();
  Decimal = ds.size() == 1 ? ds[0] : FormatSettings.DecimalSeparator;
  Thousand = ts.size() == 1 && ts[0] != Decimal ? ts[0] : Char(0);
}

bool frxReadShownNumber(const String& Text, const TfrxFormat* Format, Extended& Value, String* Plain) {
  if (!Format || Format->Kind() != fkNumeric) return false;
  size_t from = 0, to = Text.size();
  while (from < to && IsNumberBlank(Text[from])) ++from;
  while (to > from && IsNumberBlank(Text[to - 1])) --to;
  Char decimal = 0, thousand = 0;
  frxShownNumberSeparators(Format, decimal, thousand);
  bool negative = false, point = false;
  std::string whole, fraction;
  size_t i = from;
  if (i < to && Text[i] == u'-') {
    negative = true;
    ++i;
  }
  for (; i < to; ++i) {
    const Char c = Text[i];
    const bool digitNext = i + 1 < to && Text[i + 1] >= u'0' && Text[i + 1] <= u'9';
    if (c >= u'0' && c <= u'9') (point ? fraction : whole).push_back(char(c));
    else if (c == decimal && !point) point = true;
    else if (thousand == 0 || c != thousand || point || whole.empty() || !digitNext) return false;
  }
  // Digits, at a length a floating-point number holds.
  if (whole.size() + fraction.size() == 0 || whole.size() + fraction.size() > 40) return false;
  std::string number = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole);
  if (!fraction.empty()) number += "." + fraction;
  const Extended v = std::strtold(number.c_str(), nullptr);
  if (!std::isfinite(double(v))) return false;
  if (frxFormatData(Variant(double(v)), Format) != StringView(Text).substr(from, to - from)) return false;
  Value = v;
  if (Plain) *Plain = Utf8ToString(number);
  return true;
}
