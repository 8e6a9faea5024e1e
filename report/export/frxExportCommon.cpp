/*
 * Gives export filters their shared dialog parts, file naming, output writing and number reading.
 * The page range group moves its choice between the controls and the filter, and the save helpers
 * propose a name and take back the user's. TfrxExportFiles gathers the files of a run between
 * Begin and End, keeps the first write failure and reports it at the end. The number functions
 * learn a format's look by formatting sample values, then read shown text back and accept it only
 * if formatting the result gives the same text.
 */
#include "report/export/frxExportCommon.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"
#include "report/engine/frxPreviewPages.h"
#include "report/engine/frxWindowUtils.h"
#include "report/model/frxRightToLeft.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

bool frxPageNumbersKeyAllowed(Char Key) {
  return (Key >= u'0' && Key <= u'9') || Key == u',' || Key == u'-' || Key == Char(VK_BACK);
}

void frxSetUpExportDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, const String& Caption) {
  frxSetUpDialog(Form, ClientWidth, ClientHeight, Caption);
  // Key preview lets the form see F1 before the focused control does, so help also opens while an
  // edit has the focus.
  Form->SetKeyPreview(true);
  Form->OnKeyDown = [Form](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) GetResourceTable()->Help(Form);
  };
  if (frxRightToLeftUI()) Form->SetBiDiMode(bdRightToLeft);
}

// Form owns the controls, but the edit's change handler keeps a pointer to this group, so the
// group must live as long as the edit can raise the event.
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
    // A zero key drops the character before the edit takes it.
    if (!frxPageNumbersKeyAllowed(Key)) Key = 0;
  };

  DescrL = new TLabel(Form);
  DescrL->SetParent(GroupPageRange);
  DescrL->SetBounds(12, 92, Width - 24, 28);
  DescrL->SetWordWrap(true);
  DescrL->SetCaption(res->GetTextById(9));
}

void TfrxPageRangeGroup::Load(TfrxCustomExportFilter* Filter) {
  // With no page list in the filter the group keeps the choice it already shows.
  if (Filter->PageNumbers().empty()) return;
  PageNumbersE->SetText(Filter->PageNumbers());
  PageNumbersRB->SetChecked(true);
}

void TfrxPageRangeGroup::Store(TfrxCustomExportFilter* Filter) {
  // Clearing both settings first keeps a choice of an earlier export from lingering. "All" has no
  // setting of its own: it is the empty list with CurPage false.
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
  // A slave export keeps the filter's name even when that is empty. Otherwise the report's name is
  // offered: "C:\Reports\Sales.fr3" with the extension ".pdf" becomes "Sales.pdf".
  if (!Filter->FileName().empty() || Filter->SlaveExport()) {
    Dialog->SetFileName(Filter->FileName());
  } else {
    String reportFile = Filter->Report() ? Filter->Report()->FileName() : String();
    reportFile = StringReplace(reportFile, u"\\", u"/", rfReplaceAll);
    String name = ExtractFileName(reportFile);
    // An empty name must skip ChangeFileExt, or the dialog would propose a bare extension.
    Dialog->SetFileName(name.empty() ? String() : ChangeFileExt(name, Filter->DefaultExt()));
  }
}

// False means the user cancelled; the filter's file name is then unchanged.
bool frxExecuteExportSaveDialog(TSaveDialog* Dialog, TfrxCustomExportFilter* Filter) {
  if (!Filter->DefaultPath().empty()) Dialog->SetInitialDir(Filter->DefaultPath());
  if (!Dialog->Execute()) return false;
  Filter->SetFileName(Dialog->FileName());
  return true;
}

String frxSlaveExportFileName(TfrxReport* Report, const String& DefaultExt) {
  String reportFile = Report ? StringReplace(Report->FileName(), u"\\", u"/", rfReplaceAll) : String();
  String name = ExtractFileName(reportFile);
  // The same report name and extension lead to the same temporary path again, so a later export
  // targets the same file.
  if (!name.empty()) return ChangeFileExt(QueryTempFolder() + name, DefaultExt);
  // A new temporary name; the empty file that reserved it is not needed under its own name.
  String reserved = CreateTempFileName();
  DeleteFile(reserved);
  return ChangeFileExt(reserved, DefaultExt);
}

String frxJoinDefaultPath(const String& DefaultPath, const String& FileName) {
  if (DefaultPath.empty() || FileName.empty()) return FileName;
  // Only a bare name is joined: with the default path "out", "a.pdf" goes into "out", while
  // "sub/a.pdf" stays as it is.
  if (!ExtractFilePath(StringReplace(FileName, u"\\", u"/", rfReplaceAll)).empty()) return FileName;
  return IncludeTrailingPathDelimiter(DefaultPath) + FileName;
}

// A given stream takes precedence, and FileName is then ignored.
void frxWriteExportOutput(TStream* Stream, const String& FileName, const std::function<void(TStream*)>& Write) {
  if (Stream) {
    Write(Stream);
    return;
  }
  frxSaveThroughTempFile(FileName, Write);
}

bool frxExportRunAborted() {
  // Meaningful only while an exception is being handled; elsewhere current_exception is null and
  // the answer is false. The pointer does not show its type, so it is rethrown and sorted by the
  // handlers: EExportTerminated counts as an orderly end, anything else as an abort.
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const EExportTerminated&) {
      return false;
    } catch (...) {
      return true;
    }
  }
  return false;
}

void TfrxExportFiles::Begin() {
  FSet = std::make_unique<TWholeFileSet>();
  FFailure.reset();
}

bool TfrxExportFiles::Write(const String& FileName, const std::function<void(TStream*)>& Write) {
  // After the first failure later files are skipped, so the exporter can run on to its end and the
  // user gets one error instead of one for each file.
  if (FFailure) return false;
  // Outside a run the file is written on its own.
  if (!FSet) {
    // Nothing is recorded here: a write error goes straight to the caller.
    WriteWholeFile(FileName, Write);
    return true;
  }
  try {
    FSet->Write(FileName, Write);
    return true;
  } catch (const EFileWriteError& e) {
    // E lasts only as long as this handler, so a copy is kept for End. Other exception types pass
    // to the caller.
    FFailure = e.Clone();
    return false;
  }
}

bool TfrxExportFiles::MakeFolder(const String& Dir) {
  if (FFailure) return false;
  // Outside a run the folder is made to stay.
  if (!FSet) return CreateDir(Dir);
  try {
    FSet->MakeFolder(Dir);
    return true;
  } catch (const EFileWriteError& e) {
    FFailure = e.Clone();
    return false;
  }
}

bool TfrxExportFiles::End(TfrxCustomExportFilter* Filter, bool Keep) {
  // Both members are emptied first, so the run is over even if reporting the failure raises.
  std::unique_ptr<TWholeFileSet> set = std::move(FSet);
  std::unique_ptr<Exception> failure = std::move(FFailure);
  if (Keep && !failure && set) {
    try {
      set->Commit();
      return true;
    } catch (const EFileWriteError& e) {
      failure = e.Clone();
    }
  }
  // Reached when the run is not kept, a write failed or Commit failed. Abandoning comes before the
  // report, which may raise and would leave the set behind.
  if (set) set->Abandon();
  if (failure) frxHandleExportError(Filter, *failure);
  return false;
}

void frxHandleExportError(TfrxCustomExportFilter* Filter, const Exception& E) {
  // Marked before reporting, since that may raise.
  if (Filter) Filter->SetOutputFailed(true);
  frxReportExportProblem(Filter, E);
}

void frxReportExportProblem(TfrxCustomExportFilter* Filter, const Exception& E) {
  TfrxReport* report = Filter ? Filter->Report() : nullptr;
  // Without a report there is no silent mode to consult, so the error goes to the caller; the code
  // below relies on Raise not returning.
  if (!report) E.Raise();
  switch (report->EngineOptions()->NewSilentMode()) {
    case simMessageBoxes:
      ShowErrorBox(E.Message());
      break;
    case simSilent:
      report->Errors()->Add(E.Message());
      break;
    case simReThrow:
      E.Raise();
  }
}

namespace {

bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// Splits a formatted sample number into the texts before its first and after its last digit
// and the digits with their separators between.
bool SplitAroundDigits(const String& S, String& Before, String& Digits, String& After) {
  // "$1,234.50 net" splits into "$", "1,234.50" and " net". Text without a digit gives false,
  // which also guarantees that the backward search stops.
  size_t first = 0;
  while (first < S.size() && !IsDigit(S[first])) ++first;
  if (first == S.size()) return false;
  size_t last = S.size();
  while (!IsDigit(S[last - 1])) --last;
  Before = S.substr(0, first);
  Digits = S.substr(first, last - first);
  After = S.substr(last);
  return true;
}

// The separators of the digits of a sample whose whole part is "1234567": the character after
// the first digit groups when it is no digit, the one after the seventh is the decimal point.
bool ReadSampleDigits(const String& Digits, Char& Thousand, Char& Decimal, Integer& Fraction) {
  Thousand = 0;
  Decimal = 0;
  Fraction = 0;
  Integer whole = 0;
  size_t i = 0;
  // In "1,234,567.01" the loop ends after the 7 with Thousand as ","; then "." becomes Decimal and
  // Fraction counts 2. A second, different separator within the seven digits refuses the sample.
  for (; i < Digits.size() && whole < 7; ++i) {
    const Char c = Digits[i];
    if (IsDigit(c)) {
      ++whole;
    } else if (Thousand == 0 || c == Thousand) {
      Thousand = c;
    } else {
      return false;
    }
  }
  if (whole != 7) return false;
  if (i == Digits.size()) return true;
  Decimal = Digits[i++];
  // A decimal point equal to the thousands separator, as in "1,234,567,01", could not be told
  // apart when reading, and an eighth whole digit means another number was shown.
  if (IsDigit(Decimal) || Decimal == Thousand) return false;
  for (; i < Digits.size(); ++i) {
    if (!IsDigit(Digits[i])) return false;
    ++Fraction;
  }
  return Fraction > 0;
}

// The whole part of a sample must come out as 1234567: no exponent, no rounding to thousands.
bool WholeIs1234567(const String& Digits, Char Thousand) {
  // Counting seven digits is not enough: a format that rounds to thousands may give "1,235,000",
  // which passes the count but not this comparison.
  String whole;
  for (Char c : Digits) {
    if (IsDigit(c)) whole.push_back(c);
    else if (c != Thousand) break;
  }
  return whole == u"1234567";
}

}  // namespace

// The look is found from what the formatter writes, not from the format string. On false Look may
// be partly filled and must not be used.
bool frxNumberLookOf(const TfrxFormat* Format, TfrxNumberLook& Look) {
  if (!Format || Format->Kind() != fkNumeric) return false;
  Look = TfrxNumberLook();
  // Many decimals and whole digits that are all different show where each separator stands.
  const String full = frxFormatData(Variant(1234567.0123456789), Format);
  const String round = frxFormatData(Variant(1234567.0), Format);
  const String half = frxFormatData(Variant(0.5), Format);
  const String negative = frxFormatData(Variant(-1234567.0123456789), Format);
  String before, digits, after;
  if (!SplitAroundDigits(full, before, digits, after)) return false;
  Char thousand = 0, decimal = 0;
  Integer fraction = 0;
  if (!ReadSampleDigits(digits, thousand, decimal, fraction) || !WholeIs1234567(digits, thousand)) return false;
  // The texts around the number hold no digits or separators of their own.
  for (Char c : before + after)
    if (c == thousand || (decimal && c == decimal)) return false;
  Look.Prefix = before;
  Look.Suffix = after;
  Look.Thousand = thousand;
  Look.Decimals = fraction;
  String b2, d2, a2;
  // The whole number must carry the same texts around it as the first sample; otherwise no single
  // prefix and suffix describe the format.
  if (!SplitAroundDigits(round, b2, d2, a2) || b2 != before || a2 != after) return false;
  Char t2 = 0, dec2 = 0;
  Integer minimum = 0;
  if (!ReadSampleDigits(d2, t2, dec2, minimum) || t2 != thousand) return false;
  // With one required and one optional decimal the samples read "1,234,567.01" and "1,234,567.0",
  // which gives Decimals 2 and MinDecimals 1.
  Look.MinDecimals = std::min(minimum, fraction);
  if (decimal == 0) decimal = dec2;
  if (decimal == 0) {
    // No decimals shown: the separator the format would write.
    const String& ds = Format->DecimalSeparator();
    decimal = ds.size() == 1 ? ds[0] : FormatSettings.DecimalSeparator;
  }
  Look.Decimal = decimal;
  if (Look.Decimal == Look.Thousand) return false;
  // "0.50" or ".50": whether a zero stands before the decimal separator.
  if (half.size() > before.size() && half.compare(0, before.size(), before) == 0)
    Look.LeadingZero = IsDigit(half[before.size()]);
  // The negative form.
  if (negative != u"-" + full) {
    // Anything but a "-" before the whole positive form is kept as a form of its own:
    // "(1,234,567.01)" gives the prefix "(" and the suffix ")". The digits must match the positive
    // sample.
    String nb, nd, na;
    if (!SplitAroundDigits(negative, nb, nd, na) || nd != digits) return false;
    Look.OwnNegative = true;
    Look.NegativePrefix = nb;
    Look.NegativeSuffix = na;
  }
  return true;
}

bool frxNumberLanguage(Char Decimal, Char Thousand, String& Language, String& Country, Integer& Lcid) {
  static const struct {
    Char Decimal, Thousand;
    const char16_t *Language, *Country;
    Integer Lcid;
  } languages[] = {
      {u'.', u',', u"en", u"US", 0x409},   {u',', u'.', u"de", u"DE", 0x407},
      {u',', u' ', u"fr", u"FR", 0x40C},   {u',', 0xA0, u"fr", u"FR", 0x40C},
      {u',', 0x202F, u"fr", u"FR", 0x40C}, {u'.', u'\'', u"de", u"CH", 0x807},
      {u'.', 0x2019, u"de", u"CH", 0x807},
  };
  // Order matters when Thousand is 0, because the first entry with the decimal separator wins: ","
  // gives German, "." US English.
  for (const auto& l : languages)
    if (l.Decimal == Decimal && (Thousand == 0 || l.Thousand == Thousand)) {
      Language = l.Language;
      Country = l.Country;
      Lcid = l.Lcid;
      return true;
    }
  // No entry has this pair of separators. The outputs still get a language with the right decimal
  // separator when that is "," or ".", and false tells the caller that the grouping differs.
  const bool comma = Decimal == u',';
  Language = comma ? u"de" : u"en";
  Country = comma ? u"DE" : u"US";
  Lcid = comma ? 0x407 : 0x409;
  return false;
}

namespace {

bool IsNumberBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == 0xA0; }

// Digits with the separators of Look: an optional "-" (when Sign), digits, Look's thousands
// separator between digits of the whole part, at most one decimal separator; Number gets the
// digits with "." as the decimal point.
bool ReadDigits(StringView Text, const TfrxNumberLook& Look, bool Sign, std::string& Number) {
  size_t i = 0;
  const size_t to = Text.size();
  std::string whole, fraction;
  bool negative = false, point = false;
  if (Sign && i < to && Text[i] == u'-') {
    negative = true;
    ++i;
  }
  for (; i < to; ++i) {
    const Char c = Text[i];
    // A thousands separator needs a digit on both sides, so "1,234.50" gives "1234.50" while ",5"
    // and "5," are refused. The group lengths are not checked here.
    const bool digitNext = i + 1 < to && IsDigit(Text[i + 1]);
    if (IsDigit(c)) (point ? fraction : whole).push_back(char(c));
    else if (c == Look.Decimal && !point) point = true;
    else if (Look.Thousand == 0 || c != Look.Thousand || point || whole.empty() || !digitNext) return false;
  }
  // Digits, at a length a floating-point number holds.
  if (whole.size() + fraction.size() == 0 || whole.size() + fraction.size() > 40) return false;
  // A missing whole part becomes "0", so ".5" is stored as "0.5".
  Number = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole);
  if (!fraction.empty()) Number += "." + fraction;
  return true;
}

bool Surrounds(StringView Text, const String& Before, const String& After) {
  // The length test comes first, so that prefix and suffix cannot overlap and the second substr
  // stays in range.
  return Text.size() >= Before.size() + After.size() && Text.substr(0, Before.size()) == StringView(Before) &&
         Text.substr(Text.size() - After.size()) == StringView(After);
}

}  // namespace

// Value and Plain are written only on success. In a German look "1.234,50" gives 1234.5 and the
// plain text "1234.50".
bool frxReadShownNumber(const String& Text, const TfrxFormat* Format, Extended& Value, String* Plain) {
  TfrxNumberLook look;
  if (!frxNumberLookOf(Format, look)) return false;
  size_t from = 0, to = Text.size();
  while (from < to && IsNumberBlank(Text[from])) ++from;
  while (to > from && IsNumberBlank(Text[to - 1])) --to;
  const StringView shown = StringView(Text).substr(from, to - from);
  std::string number;
  bool read = false;
  // The format's own negative form is tried first; the strict length test demands something
  // between its prefix and suffix.
  if (look.OwnNegative && Surrounds(shown, look.NegativePrefix, look.NegativeSuffix) &&
      shown.size() > look.NegativePrefix.size() + look.NegativeSuffix.size()) {
    const StringView core = shown.substr(look.NegativePrefix.size(),
                                         shown.size() - look.NegativePrefix.size() - look.NegativeSuffix.size());
    read = ReadDigits(core, look, false, number);
    if (read) number.insert(0, "-");
  }
  if (!read) {
    // "-" before the whole positive form, or (with an own negative form) only a positive number.
    StringView rest = shown;
    bool negative = false;
    if (!look.OwnNegative && !rest.empty() && rest[0] == u'-') {
      negative = true;
      rest.remove_prefix(1);
    }
    if (!Surrounds(rest, look.Prefix, look.Suffix)) return false;
    const StringView core = rest.substr(look.Prefix.size(), rest.size() - look.Prefix.size() - look.Suffix.size());
    // A "-" among the digits is allowed only without a prefix and when none was removed above, so
    // "--5" fails.
    if (!ReadDigits(core, look, look.Prefix.empty() && !negative, number)) return false;
    if (negative) {
      if (number[0] == '-') return false;
      number.insert(0, "-");
    }
  }
  // Read with "." whatever the locale (the C library's conversion would stop at the "." under
  // German settings and make 1.5 of "1,50" a 1).
  long double v = 0;
  if (!ReadPointNumber(number, v) || !std::isfinite(double(v))) return false;
  // Formatting the value again catches what the digit reader lets through: "12,34" reads as 1234,
  // which a format with groups of three shows as "1,234", so it is refused.
  if (frxFormatData(Variant(double(v)), Format) != shown) return false;
  Value = v;
  if (Plain) *Plain = Utf8ToString(number);
  return true;
}

namespace {

// Strings, dates and Booleans are not numbers here, even if they could be converted.
bool IsNumberValue(const Variant& V) {
  switch (V.BaseType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varSingle: case varDouble: case varCurrency:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool frxShownValueNumber(TfrxCustomMemoView* Memo, double& Number) {
  if (!Memo || !Memo->DisplayFormat() || Memo->DisplayFormat()->Kind() != fkNumeric) return false;
  const Variant& value = Memo->Value();
  if (!IsNumberValue(value)) return false;
  const double d = value.AsDouble();
  if (!std::isfinite(d)) return false;
  auto trimmed = [](const String& T) {
    size_t from = 0, to = T.size();
    while (from < to && IsNumberBlank(T[from])) ++from;
    while (to > from && IsNumberBlank(T[to - 1])) --to;
    return StringView(T).substr(from, to - from);
  };
  const String text = Memo->Text();
  // The memo's text must be the formatted value and nothing more, apart from blanks at the ends. A
  // memo with words beside the number is refused, since a bare number would lose them.
  const String shown = Memo->FormatData(value);
  const StringView a = trimmed(text);
  if (a.empty() || a != trimmed(shown)) return false;
  // The value as it reads when written with 15 significant digits, as the report reads and
  // rounds it: a sum that lies a few units of the last binary digit below 923.855 is 923.855,
  // which a spreadsheet shows as "923.86" as the report does.
  char buf[40];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  double written = d;
  // A failed conversion leaves d in place. The largest double rounds up beyond the range at 15
  // digits; from_chars then reports an error and does not change written.
  if (r.ec == std::errc()) std::from_chars(buf, r.ptr, written);
  Number = std::isfinite(written) ? written : d;
  return true;
}

String frxPointNumberText(double Value) {
  char buf[40];
  // Without a precision to_chars writes the shortest text that reads back as the same double, with
  // "." in any locale. It may choose an exponent: 100000 becomes "1e+05".
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, Value);
  String out;
  if (r.ec != std::errc()) return out;
  for (const char* p = buf; p != r.ptr; ++p) out.push_back(Char(*p));
  return out;
}
