/*
 * Turns a prepared report into a workbook by driving the spreadsheet program through automation.
 * Between Start and Finish the filter collects the objects and pages in an export matrix. Finish
 * then starts the program, prepares the matrix, fills one worksheet and saves it. Filling takes
 * one of two routes: FillSheet gathers cell addresses by style, frame and merge and formats many
 * cells per call, while FillSheetByCells formats object by object. TfrxExcel holds the automation
 * objects, among them the current Range, which SetRange sets and MergeCells, SetCellFrame and the
 * picture paste then work on.
 */
#include "report/export/frxExportXLS.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/automation/ComObj.h"
#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxClassHooks.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxExcel, TObject)

FENWIC_PUBLISHED(TfrxXLSExport, TfrxCustomExportFilter) {
  P.Prop(u"ExportEMF", &TfrxXLSExport::ExportEMF, &TfrxXLSExport::SetExportEMF);
  P.Prop(u"ExportStyles", &TfrxXLSExport::ExportStyles, &TfrxXLSExport::SetExportStyles).Default(true);
  P.Prop(u"ExportPictures", &TfrxXLSExport::ExportPictures, &TfrxXLSExport::SetExportPictures).Default(true);
  P.Prop(u"MergeCells", &TfrxXLSExport::MergeCells, &TfrxXLSExport::SetMergeCells).Default(true);
  P.Prop(u"OpenExcelAfterExport", &TfrxXLSExport::OpenExcelAfterExport, &TfrxXLSExport::SetOpenExcelAfterExport)
      .Default(false);
  P.Prop(u"Wysiwyg", &TfrxXLSExport::Wysiwyg, &TfrxXLSExport::SetWysiwyg).Default(true);
  P.Prop(u"AsText", &TfrxXLSExport::AsText, &TfrxXLSExport::SetAsText);
  P.Prop(u"Background", &TfrxXLSExport::Background, &TfrxXLSExport::SetBackground);
  P.Prop(u"FastExport", &TfrxXLSExport::FastExport, &TfrxXLSExport::SetFastExport);
  P.Prop(u"PageBreaks", &TfrxXLSExport::PageBreaks, &TfrxXLSExport::SetPageBreaks);
  P.Prop(u"EmptyLines", &TfrxXLSExport::EmptyLines, &TfrxXLSExport::SetEmptyLines);
  P.Prop(u"SuppressPageHeadersFooters", &TfrxXLSExport::SuppressPageHeadersFooters,
         &TfrxXLSExport::SetSuppressPageHeadersFooters);
  P.Prop(u"OverwritePrompt", &TfrxXLSExport::OverwritePrompt, &TfrxXLSExport::SetOverwritePrompt);
  P.Prop(u"TruncateLongTexts", &TfrxXLSExport::TruncateLongTexts, &TfrxXLSExport::SetTruncateLongTexts).Default(true);
  P.Prop(u"GridLines", &TfrxXLSExport::GridLines, &TfrxXLSExport::SetGridLines).Default(true);
}
FENWIC_PUBLISHED(TfrxXLSExportDialog, TForm) {}

namespace {

// A view with this name is kept out of the matrix by ExportObject.
constexpr const char16_t* kPageBackground = u"_pagebackground";
// The spreadsheet's classic workbook format code, passed to SaveAs.
constexpr SmallInt xlWorkbookNormal = -4143;
// Assigned to the PageBreak property of a worksheet row to start a new printed page at that row.
constexpr SmallInt xlPageBreakManualCode = -4135;
// The longest address text one automation Range call takes.
constexpr size_t kMaxAddressLength = 255;
// The last column the export writes to.
constexpr Integer kMaxColumn = 255;

// An optional argument left out.
Variant EmptyParam() { return Variant::FromError(DISP_E_PARAMNOTFOUND); }

// Late-bound access by member name: Args are the index arguments of the property, as in
// WorkSheets(1). An error raised by the call passes to the caller, so a step that may fail without
// ending the export has to stand inside Guarded.
Variant Get(const Variant& Obj, const char16_t* Name, const TVariantArgs& Args = {}) {
  return VarDispGet(Obj, Name, Args);
}
void Put(const Variant& Obj, const char16_t* Name, const Variant& Value, const TVariantArgs& Args = {}) {
  VarDispPut(Obj, Name, Args, Value);
}
Variant Call(const Variant& Obj, const char16_t* Name, const TVariantArgs& Args = {}) {
  return VarDispInvoke(Obj, Name, Args);
}

// Automation errors of a guarded step are ignored and the export goes on.
template <class F>
void Guarded(F&& f) {
  // An error skips the rest of the step, not just the failing call, so how much goes into one
  // Guarded decides how much is lost with it.
  try {
    f();
  } catch (const Exception&) {
  }
}


// Packs the sides into one integer: left 1, right 2, top 4, bottom 8, so left and top give 5 and a
// full box gives 15. The integer is the grouping key of the frame ranges, and SetRangeFrame takes
// it apart with its own table, so the two must change together.
Integer FrameBits(const TfrxFrameTypes& F) {
  return (F.Contains(ftLeft) ? 1 : 0) | (F.Contains(ftRight) ? 2 : 0) | (F.Contains(ftTop) ? 4 : 0) |
         (F.Contains(ftBottom) ? 8 : 0);
}

// Joins the memo lines with CR LF between them and none after the last; an object without a memo
// gives an empty text. CleanText later drops the CR, so a cell ends up with bare LF breaks.
String XLSMemoText(TfrxIEMObject* Obj) {
  TfrxWideStrings* memo = Obj->Memo();
  String text;
  if (!memo) return text;
  for (Integer i = 0; i < memo->Count(); ++i) {
    if (i) text += u"\r\n";
    text += memo->Strings(i);
  }
  return text;
}

// The colour the spreadsheet gets: the RGB value, clNone kept as it is (outside the RGB
// range, which the program takes as no colour).
Integer SheetColor(TColor C) { return C == clNone ? Integer(clNone) : Integer(ColorToRGB(C)); }

String ProgressText(const char16_t* Key, const String& Suffix = String()) {
  String s = GetResourceTable()->Get(Key);
  if (!Suffix.empty()) s += u" - " + Suffix;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TfrxRangeList
// ---------------------------------------------------------------------------------------------

void TfrxRangeList::Insert(String Address, Integer Object) {
  // Appending and sorting once, stably, before the first read gives the order of inserting
  // each item after the ones whose integer is not greater, without moving the list each time.
  if (!FItems.empty() && FItems.back().Object > Object) FSorted = false;
  // The comparison with the last item has to come before this line, since afterwards the last item
  // would be the new one.
  FItems.push_back({std::move(Address), Object});
}

// Sorts on the first read after an insertion out of order, so this const method may reorder the
// items. The returned reference points into the list and does not outlive the next Insert. An
// index outside the list throws.
const TfrxRangeItem& TfrxRangeList::Item(Integer Index) const {
  if (!FSorted) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TfrxRangeItem& a, const TfrxRangeItem& b) { return a.Object < b.Object; });
    FSorted = true;
  }
  return FItems.at(size_t(Index));
}

// ---------------------------------------------------------------------------------------------
// TfrxExcel
// ---------------------------------------------------------------------------------------------

TfrxExcel::TfrxExcel() = default;
TfrxExcel::~TfrxExcel() = default;

// Starts the program, silences it and adds one workbook whose first sheet is the target of the
// later calls. When a step fails the error goes on to the caller, and Excel may by then hold a
// running program, which Finish quits because the variant is no longer clear.
void TfrxExcel::OpenExcel() {
  try {
    Excel = CreateOleObject(SpreadsheetProgID);
    Put(Get(Excel, u"Application"), u"ScreenUpdating", false);
    // With the alerts off the program asks nothing during the unattended run, such as whether
    // SaveAs may replace an existing file. Finish switches them on again.
    Put(Get(Excel, u"Application"), u"DisplayAlerts", false);
    WorkBook = Call(Get(Excel, u"WorkBooks"), u"Add");
    WorkSheet = Get(WorkBook, u"WorkSheets", {Variant(1)});
    FIsOpened = true;
  } catch (...) {
    FIsOpened = false;
    throw;
  }
}

// Does nothing until OpenExcel has gone through, as there is no program to show before that.
void TfrxExcel::SetVisible(bool Value) {
  if (FIsOpened) Put(Excel, u"Visible", Value);
}

// The margins come in the order bottom, top, right, left, all of one type, so a mixed-up call
// still compiles. They share one guarded step with the orientation: if one assignment fails, the
// ones after it are left out too.
void TfrxExcel::SetPageMargin(TPrinterOrientation Orientation, Extended Bottom, Extended Top, Extended Right,
                              Extended Left) {
  Guarded([&] {
    Put(Get(Get(Excel, u"ActiveSheet"), u"PageSetup"), u"LeftMargin", double(Left));
    Put(Get(Get(Excel, u"ActiveSheet"), u"PageSetup"), u"RightMargin", double(Right));
    Put(Get(Get(Excel, u"ActiveSheet"), u"PageSetup"), u"TopMargin", double(Top));
    Put(Get(Get(Excel, u"ActiveSheet"), u"PageSetup"), u"BottomMargin", double(Bottom));
    Variant o(Integer(Orientation == poLandscape ? 2 : 1));
    Put(Get(WorkSheet, u"PageSetup"), u"Orientation", Variant::ByRef(&o));
  });
}

void TfrxExcel::SetPaperSize(Integer PaperSize) {
  // SheetPaperSize gives 0 when no paper matches; the sheet then keeps the program's own default
  // paper.
  if (PaperSize < 1 || PaperSize > 41) return;
  Guarded([&] { Put(Get(WorkSheet, u"PageSetup"), u"PaperSize", PaperSize); });
}

void TfrxExcel::FitToPageWidth() {
  // The columns are as wide as the report's page holds in the workbook's default face; a
  // reader whose face is a little wider would spread each page over two pages across.
  Guarded([&] {
    Variant setup = Get(WorkSheet, u"PageSetup");
    // The fit-to-pages settings take effect only while Zoom is false. One page wide with the
    // height left false lets the program use as many pages downwards as the rows need.
    Put(setup, u"Zoom", Variant(false));
    Put(setup, u"FitToPagesWide", Variant(1));
    Put(setup, u"FitToPagesTall", Variant(false));
  });
}

String TfrxExcel::GetColumnName(Integer Num) {
  if (Num < 1) return String();
  if (Num < 27) return String(1, Char(64 + Num));
  if (Num <= 702) {
    // A multiple of 26 ends in Z and belongs to the previous first letter, hence 63 instead of 64.
    // Column 52 gives 63 + 2 = "A" and then "Z", so AZ; column 53 gives 64 + 2 = "B" and then 64 +
    // 1 = "A", so BA; 702 gives ZZ.
    String s(1, Char(Num % 26 == 0 ? 63 + Num / 26 : 64 + Num / 26));
    s += Num % 26 == 0 ? u'Z' : Char(64 + Num % 26);
    return s;
  }
  // Past the two-letter names the workbook format's own names follow.
  String s;
  // Base 26 without a zero digit, built from the last letter forwards; taking 1 off before the
  // division makes it work. 703 gives A and leaves 27, 27 gives A and leaves 1, 1 gives A and
  // leaves 0: AAA.
  for (Integer n = Num; n > 0; n = (n - 1) / 26) s.insert(s.begin(), Char(u'A' + (n - 1) % 26));
  return s;
}

String TfrxExcel::GetCellName(Integer Col, Integer Row) { return GetColumnName(Col) + IntToStr(Row); }

// Makes a block of DX by DY cells, with its top left at column X and row Y (both from 1), the
// current Range. A block reaching too far right is narrowed: X 250 with DX 10 becomes DX 5,
// columns 250 to 254.
void TfrxExcel::SetRange(Integer X, Integer Y, Integer DX, Integer DY) {
  if (X > kMaxColumn) X = kMaxColumn;
  if (X + DX > kMaxColumn) DX = kMaxColumn - X;
  if (DX > 0 && DY > 0)
    Guarded([&] {
      Range = Get(WorkSheet, u"Range", {GetCellName(X, Y), GetCellName(X + DX - 1, Y + DY - 1)});
    });
}

// Size is in characters, as SheetColumnWidth gives it. A width of zero or less, one from 256 up,
// or a column past 255 is passed over and the column keeps its default width.
void TfrxExcel::SetColSize(Integer Col, Extended Size) {
  if (Size > 0 && Size < 256 && Col < 256)
    Guarded([&] { Put(Get(Call(WorkSheet, u"Columns"), u"Columns", {Variant(Col)}), u"ColumnWidth", double(Size)); });
}

// Size is in points and is capped at the 409 a worksheet row can have. Unlike SetColSize this call
// is not guarded, so an error here ends the filling and Finish drops the workbook.
void TfrxExcel::SetRowSize(Integer Row, Extended Size) {
  if (Size > 0)
    Put(Get(Call(WorkSheet, u"Rows"), u"Rows", {Variant(Row)}), u"RowHeight",
        double(std::min<Extended>(Size, 409)));
}

void TfrxExcel::MergeCells() { Put(Range, u"MergeCells", true); }

// Draws the named sides of the current Range with a continuous line; the border items are 7 left,
// 8 top, 9 bottom and 10 right. Sides that are not in Frame are left as they are, not cleared.
void TfrxExcel::SetCellFrame(TfrxFrameTypes Frame) {
  if (Frame.Contains(ftLeft)) Put(Get(Get(Get(Range, u"Cells"), u"Borders"), u"Item", {Variant(7)}), u"Linestyle", 1);
  if (Frame.Contains(ftRight)) Put(Get(Get(Get(Range, u"Cells"), u"Borders"), u"Item", {Variant(10)}), u"Linestyle", 1);
  if (Frame.Contains(ftTop)) Put(Get(Get(Range, u"Borders"), u"Item", {Variant(8)}), u"Linestyle", 1);
  if (Frame.Contains(ftBottom)) Put(Get(Get(Range, u"Borders"), u"Item", {Variant(9)}), u"Linestyle", 1);
}

// Gives all rows the most frequent height in one call and then corrects the others group by group.
// The integers in List are positions in Heights. With heights 12.75 and 20 and the runs A1:A3 to
// 0, A4 to 1, A5:A9 to 0, rows 1 to 9 first get 12.75 and then A4 alone gets 20.
void TfrxExcel::SetRowHeights(const TfrxRangeList& List, const std::vector<Currency>& Heights, TfrxProgress* Progress,
                              Integer Height, Integer MostFrequent) {
  if (List.Count() == 0 || Heights.empty()) return;
  if (Progress) Progress->Execute(List.Count(), ProgressText(u"ProgressRows", u"2"), true, true);
  auto heightOf = [&](Integer Index) {
    Currency h = Heights.at(size_t(Index));
    return Variant::FromCurrency(h);
  };
  {
    Variant h = heightOf(MostFrequent);
    Put(Get(WorkSheet, u"Range", {u"A1:A" + IntToStr(Height)}), u"RowHeight", Variant::ByRef(&h));
  }
  auto flush = [&](const String& Rows, Integer Index, bool Last) {
    if (Rows.empty()) return;
    Guarded([&] {
      Variant h = heightOf(Index);
      Variant range = Get(WorkSheet, u"Range", {Rows});
      if (Last) Put(Get(range, u"Rows"), u"RowHeight", Variant::ByRef(&h));
      else Put(range, u"RowHeight", Variant::ByRef(&h));
    });
  };
  String current = List.Item(0).Address;
  Integer index = List.Item(0).Object;
  for (Integer i = 1; i < List.Count(); ++i) {
    if (Progress) {
      if (Progress->Terminated()) break;
      Progress->Tick();
    }
    const Integer k = List.Item(i).Object;
    const String& item = List.Item(i).Address;
    // These rows already have their height from the call over the whole column.
    if (k == MostFrequent) continue;
    if (k == index) {
      if (current.size() + 1 + item.size() > kMaxAddressLength) {
        flush(current, index, false);
        current = item;
      } else {
        current += u";" + item;
      }
    } else {
      // The first group may be the most frequent height itself, since the loop starts from item 0
      // without testing it; it needs no call of its own.
      if (index != MostFrequent) flush(current, index, false);
      current = item;
      index = k;
    }
  }
  flush(current, index, true);
}

// The name is "S" and the style's index in the matrix, the same name WriteNamedStyles gives it, so
// the styles have to be written before a range refers to them.
void TfrxExcel::SetRangeStyle(const String& R, Integer Style) {
  if (R.empty()) return;
  Guarded([&] { Put(Get(WorkSheet, u"Range", {R}), u"Style", u"S" + IntToStr(Style)); });
}

void TfrxExcel::SetRangeFrame(const String& R, Integer Frame) {
  if (R.empty() || Frame == 0) return;
  Guarded([&] {
    // Each pair is a bit of FrameBits and the border item of that side: left 1 and 7, right 2 and
    // 10, top 4 and 8, bottom 8 and 9.
    const Integer edges[4][2] = {{1, 7}, {2, 10}, {4, 8}, {8, 9}};
    for (const auto& e : edges)
      if (Frame & e[0])
        Put(Get(Get(Get(Get(WorkSheet, u"Range", {R}), u"Cells"), u"Borders"), u"Item", {Variant(e[1])}),
            u"Linestyle", 1);
  });
}

void TfrxExcel::FlushMerge(const String& R) {
  if (R.empty()) return;
  Guarded([&] { Put(Get(WorkSheet, u"Range", {R}), u"MergeCells", true); });
}

void TfrxExcel::SetRangeNumberFormat(const String& R, const String& Format) {
  if (R.empty()) return;
  Guarded([&] { Put(Get(WorkSheet, u"Range", {R}), u"NumberFormat", Format); });
}

// Joins the addresses that share an integer into one multiple-area address and formats it with a
// single call; Kind 0 sets styles, 1 frames, anything else merges. It depends on List handing out
// its items sorted by integer. For merges the integer has to be the same throughout, because a
// change of it starts a new address without writing out the old one.
void TfrxExcel::ApplyRangeGroups(const TfrxRangeList& List, Integer Kind, TfrxProgress* Progress) {
  if (List.Count() == 0) return;
  if (Progress) Progress->Execute(List.Count(), ProgressText(u"ProgressStyles", IntToStr(Kind + 1)), true, true);
  const String sep(1, FormatSettings.ListSeparator);
  auto flush = [&](const String& R, Integer Object) {
    switch (Kind) {
      case 0: SetRangeStyle(R, Object); break;
      case 1: SetRangeFrame(R, Object); break;
      default: FlushMerge(R); break;
    }
  };
  String current = List.Item(0).Address;
  Integer object = List.Item(0).Object;
  for (Integer i = 1; i < List.Count(); ++i) {
    if (Progress) {
      if (Progress->Terminated()) break;
      Progress->Tick();
    }
    const String& item = List.Item(i).Address;
    const Integer o = List.Item(i).Object;
    if (o == object) {
      // The separator counts too. An address of 250 characters and an item of 5 would make 256,
      // one more than a Range call takes, so the 250 are written out and the item starts the next
      // address; an item of 4 would still fit.
      if (current.size() + sep.size() + item.size() > kMaxAddressLength) {
        flush(current, object);
        current = item;
      } else {
        current += sep + item;
      }
    } else {
      if (Kind == 0 || Kind == 1) flush(current, object);
      current = item;
      object = o;
    }
  }
  // The loop writes a group when the next one begins, so the last group is still pending here.
  // After a cancellation this writes what had been gathered up to then.
  flush(current, object);
}

// Joins neighbouring lines with the same format and does not sort, so a format that comes back
// after another one takes a further call. The result is the same, just with more calls.
void TfrxExcel::ApplyNumberFormats(TStringList* List, TfrxProgress* Progress) {
  if (List->Count() == 0) return;
  if (Progress) Progress->Execute(List->Count(), u"Data formats", true, true);
  const String sep(1, FormatSettings.ListSeparator);
  // A line is a format, "=" and an address; an address holds no "=".
  auto split = [](const String& Line, String& Format, String& Address) {
    const size_t p = Line.rfind(u'=');
    Format = p == String::npos ? Line : Line.substr(0, p);
    Address = p == String::npos ? String() : Line.substr(p + 1);
  };
  String format, current;
  split(List->Strings(0), format, current);
  for (Integer i = 1; i < List->Count(); ++i) {
    if (Progress) {
      if (Progress->Terminated()) break;
      Progress->Tick();
    }
    String f, a;
    split(List->Strings(i), f, a);
    if (f != format) {
      SetRangeNumberFormat(current, format);
      format = f;
      current = a;
    } else if (current.size() + sep.size() + a.size() > kMaxAddressLength) {
      SetRangeNumberFormat(current, format);
      current = a;
    } else {
      current += sep + a;
    }
  }
  SetRangeNumberFormat(current, format);
}

// ---------------------------------------------------------------------------------------------
// The filter
// ---------------------------------------------------------------------------------------------

TfrxXLSExport::TfrxXLSExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {
  frxrcExportsStartup();
  SetFilterDesc(GetResourceTable()->GetTextById(8009));
  SetDefaultExt(GetResourceTable()->GetTextById(8010));
}

TfrxXLSExport::~TfrxXLSExport() = default;

String TfrxXLSExport::GetDescription() const { return GetResourceTable()->Get(u"XlsOLEexport"); }

// A cell breaks its lines at LF alone, so each CR goes, and the LFs at the end go too, as they
// would add empty lines to the cell. "a", CR LF, "b", CR LF becomes "a", LF, "b"; empty lines
// between texts stay.
String TfrxXLSExport::CleanText(const String& Text) {
  String s;
  s.reserve(Text.size());
  for (Char c : Text)
    if (c != u'\r') s.push_back(c);
  while (!s.empty() && s.back() == u'\n') s.pop_back();
  return s;
}

// Translates to the spreadsheet's own alignment codes. Whatever is not right, centred or justified
// goes to the left, and whatever is not at the bottom or centred goes to the top.
void TfrxXLSExport::GetExcelAlignment(TfrxHAlign HAlign, TfrxVAlign VAlign, Integer& Horizontal, Integer& Vertical) {
  switch (HAlign) {
    case haRight: Horizontal = -4152; break;
    case haCenter: Horizontal = -4108; break;
    case haBlock: Horizontal = -4130; break;
    default: Horizontal = -4131; break;
  }
  switch (VAlign) {
    case vaBottom: Vertical = -4107; break;
    case vaCenter: Vertical = -4108; break;
    default: Vertical = -4160; break;
  }
}

// Reads the number of decimals between the first "." and the closing letter, and the kind of
// number from that letter. "%2.2f" with a decimal comma has "2" between them and gives "0,00".
// Without a "." there are no decimals, and an unknown letter gives an empty format.
String TfrxXLSExport::GetNumberFormat(const String& FormatStr, const String& DecimalSep, const String& ThousandSep) {
  if (FormatStr.empty()) return String();
  Integer digits = 0;
  const size_t dot = FormatStr.find(u'.');
  if (dot != String::npos && FormatStr.size() >= 1 && dot + 1 < FormatStr.size())
    digits = StrToIntDef(FormatStr.substr(dot + 1, FormatStr.size() - 1 - (dot + 1)), 0);
  // A format asks for a sane number of decimals.
  digits = std::clamp<Integer>(digits, 0, 30);
  const auto decimals = [&](Char Placeholder) {
    return digits > 0 ? DecimalSep + String(size_t(digits), Placeholder) : String();
  };
  switch (FormatStr.back()) {
    case u'd': return u"#" + decimals(u'#');
    case u'f': return u"0" + decimals(u'0');
    case u'm':
    case u'n': return (ThousandSep.empty() ? String(u"# # #0") : u"#" + ThousandSep + u"# #0") + decimals(u'0');
    default: return String();
  }
}

// Report pixels are 96 to the inch and points 72, so 20 pixels make a row of 15 points.
Extended TfrxXLSExport::SheetRowHeight(Extended Pixels) { return Pixels * 0.75L; }

Extended TfrxXLSExport::SheetColumnWidth(Extended Pixels) {
  // The readers draw a width of n characters n * 7 + 5 pixels wide (less than one character:
  // n * 12), 7 pixels being the digit width of the workbook's default face.
  if (Pixels <= 0) return 0;
  if (Pixels < 12) return Pixels / 12;
  // The inverse of n * 7 + 5: 75 pixels give 10 characters. At 12 pixels both formulas give 1, so
  // the width does not jump between them; 6 pixels give 0.5.
  return (Pixels - 5) / 7;
}

// Builds the cell's format code so that a true number looks as it does in the report. The code is
// written with "," for thousands and "." for decimals whatever the report uses, and a language
// mark makes the program show other separators. An empty result means that the format has no
// number look, and the caller then sets no code.
String TfrxXLSExport::SheetNumberFormat(const TfrxFormat* Format) {
  TfrxNumberLook look;
  if (!frxNumberLookOf(Format, look)) return String();
  // Texts stand in the code character by character, each escaped.
  const auto literal = [](const String& S) {
    String out;
    for (Char c : S) {
      out.push_back(u'\\');
      out.push_back(c);
    }
    return out;
  };
  // Decimals beyond the guaranteed ones are "#" and vanish when they are zero. With thousands, a
  // leading zero, 3 decimals of which 1 is guaranteed and the prefix "$", the code is \$#,##0.0##.
  // MinDecimals must not exceed Decimals, as the difference becomes a string length.
  String number = look.Thousand ? (look.LeadingZero ? u"#,##0" : u"#,###") : (look.LeadingZero ? u"0" : u"#");
  if (look.Decimals > 0)
    number += u"." + String(size_t(look.MinDecimals), u'0') + String(size_t(look.Decimals - look.MinDecimals), u'#');
  String code = literal(look.Prefix) + number + literal(look.Suffix);
  // A second section after ";" is used for negative numbers and shows no minus sign of its own, so
  // the sign has to come from the negative prefix or suffix.
  if (look.OwnNegative) code += u";" + literal(look.NegativePrefix) + number + literal(look.NegativeSuffix);
  String language, country;
  Integer lcid = 0x409;
  frxNumberLanguage(look.Decimal, look.Thousand, language, country, lcid);
  // 0x409 is US English, whose separators the code is written in, so it needs no mark. Any other
  // language goes in front in hexadecimal, as in [$-407] for German.
  if (lcid != 0x409) code = u"[$-" + IntToHex(lcid, 3) + u"]" + code;
  return code;
}

// Characters other than digits, "-", "," and "." are dropped, so "$12,50" gives 12.5 and "3 000"
// gives 3000. "1.234,5" has two separators and "5-" has its sign after a digit, so both raise
// EConvertError, as does a text without a digit. One "." at the very end is taken off first, as in
// "12.".
Extended TfrxXLSExport::NumberTextToFloat(const String& Text) {
  String s = Text;
  if (!s.empty() && s.back() == u'.') s.pop_back();
  // Every "," and "." becomes the decimal point; the conversion then takes an optional
  // leading "-", digits and at most one decimal point, as the system conversion of such a
  // text does.
  std::string out;
  out.reserve(s.size());
  bool digits = false, point = false, valid = true;
  for (Char c : s) {
    // The 8-bit copy of the text: characters past Latin-1 become "?", which is dropped.
    if (c >= u'0' && c <= u'9') {
      out.push_back(char(c));
      digits = true;
    } else if (c == u'-') {
      valid = valid && out.empty();
      out.push_back('-');
    } else if (c == u',' || c == u'.') {
      valid = valid && !point;
      point = true;
      out.push_back('.');
    }
  }
  long double value = 0;
  if (!valid || !digits || !ReadPointNumber(out, value))
    throw EConvertError(u"'" + Text + u"' is not a valid floating point value");
  return value;
}

TModalResult TfrxXLSExport::ShowModal() {
  return frxShowExportDialog<TfrxXLSExportDialog>(this);
}

bool TfrxXLSExport::Start() {
  if (SlaveExport()) SetFileName(frxSlaveExportFileName(Report(), GetResourceTable()->GetTextById(8010)));
  // Without a file name there is no matrix, and ExportObject, FinishPage and Finish test for that
  // and do nothing.
  if (FileName().empty()) return false;
  SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  // Lets StartPage take the page setup anew for each run of the same filter.
  FFirstPage = true;
  String tempDir;
  if (Report() && Report()->EngineOptions()) tempDir = Report()->EngineOptions()->TempDir();
  FMatrix = std::make_unique<TfrxIEMatrix>(UseFileCache(), tempDir);
  FMatrix->SetReport(Report());
  FMatrix->SetDotMatrix(Report() && Report()->DotMatrixReport());
  FMatrix->SetShowProgress(ShowProgress());
  // 409 points, the highest row of a worksheet, in report units.
  FMatrix->SetMaxCellHeight(537.835L);
  FMatrix->SetBackgroundImage(false);
  FMatrix->SetBackground(FBackground && FEmptyLines);
  FMatrix->SetRichText(!FExportEMF);
  FMatrix->SetPlainRich(!FExportEMF);
  FMatrix->SetInaccuracy(FWysiwyg ? 0.5L : 10.0L);
  FMatrix->SetRotatedAsImage(false);
  FMatrix->SetDeleteHTMLTags(true);
  FMatrix->SetPrintable(ExportNotPrintable());
  FMatrix->SetEmptyLines(FEmptyLines);
  FMatrix->SetEMFPictures(FExportEMF);
  return true;
}

namespace {

// The paper of a page among the spreadsheet program's papers (1 to 41, the numbers the report's
// pages use too): the page's own number when it is one of them, otherwise the one of the same
// size (a custom page of A4's size prints on A4); 0 when none is.
Integer SheetPaperSize(TfrxReportPage* Page) {
  const Integer own = Page->PaperSize();
  if (own >= 1 && own <= 41) return own;
  // Comparing the shorter side with the shorter and the longer with the longer leaves the
  // orientation out: a page of 297 by 210 matches a paper of 210 by 297. Each side may differ by
  // less than half a unit.
  const Extended w = std::min(Page->PaperWidth(), Page->PaperHeight());
  const Extended h = std::max(Page->PaperWidth(), Page->PaperHeight());
  for (Integer n = 1; n <= 41; ++n) {
    Extended pw = 0, ph = 0;
    if (frxFindStandardPaper(n, pw, ph) && std::fabs(double(std::min(pw, ph) - w)) < 0.5 &&
        std::fabs(double(std::max(pw, ph) - h)) < 0.5)
      return n;
  }
  return 0;
}

// A failure in the words the user reads: an error raised inside the spreadsheet program carries
// them as its description, which the automation's wrapping ("OLE error ...") would bury.
[[noreturn]] void RaiseInPlainWords(const Exception& E) {
  if (const auto* ole = dynamic_cast<const EOleException*>(&E); ole && !ole->Description().empty())
    throw EOleError(ole->Description());
  E.Raise();
}

}  // namespace

void TfrxXLSExport::StartPage(TfrxReportPage* Page, Integer Index) {
  // The report goes into one worksheet, which has a single page setup, so the first page's
  // margins, orientation and paper stand for all pages. They are kept in fields because the
  // worksheet does not exist before Finish.
  if (!FFirstPage || !Page) return;
  FFirstPage = false;
  FPageLeft = Page->LeftMargin() * 2.6L;
  FPageTop = Page->TopMargin() * 2.6L;
  FPageBottom = Page->BottomMargin() * 2.6L;
  FPageRight = Page->RightMargin() * 2.6L;
  FPageOrientation = Page->Orientation();
  FPagePaperSize = SheetPaperSize(Page);
}

void TfrxXLSExport::ExportObject(TfrxComponent* Obj) {
  if (!Obj || !FMatrix) return;
  if (TfrxPage* page = Obj->Page()) page->SetTop(FMatrix->Inaccuracy());
  // Components that are not views are passed over. Memo views go into the matrix whatever
  // ExportPictures says, the other views only when it is on, and objects not meant for printing
  // only when the filter asks for them.
  auto* v = ObjectAs<TfrxView>(Obj);
  if (!v || v->Name() == kPageBackground) return;
  if ((ExportNotPrintable() || v->Printable()) && (ObjectAs<TfrxCustomMemoView>(v) || FExportPictures))
    FMatrix->AddObject(v);
}

void TfrxXLSExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  if (!FMatrix || !Page) return;
  // Records the page after its objects; the page count and the break positions read back during
  // filling come from the matrix.
  FMatrix->AddPage(Page->Orientation(), Page->Width(), Page->Height(), Page->LeftMargin(), Page->TopMargin(),
                   Page->RightMargin(), Page->BottomMargin(), Page->MirrorMargins(), Index);
}

// FProgress is null when no progress is to be shown. This method, Cancelled and Tick allow for
// that, so the filling code calls them without a test of its own.
void TfrxXLSExport::StartProgress(Integer Max, const String& Text) {
  if (FProgress) FProgress->Execute(Max, Text, true, true);
}

bool TfrxXLSExport::Cancelled() const { return FProgress && FProgress->Terminated(); }

void TfrxXLSExport::Tick() {
  if (FProgress) FProgress->Tick();
}

void TfrxXLSExport::Finish() {
  if (!FMatrix) return;
  // An error that ended the pages leaves no workbook (the export driver reports it).
  if (frxExportRunAborted()) {
    FMatrix.reset();
    return;
  }
  // Whatever happens, the matrix, the wrapper and the progress window go at the end.
  struct TRelease {
    // Runs on each way out below, exceptions included. After a failure nothing of this run stays
    // in the filter, and the next Start begins with a new matrix.
    TfrxXLSExport* F;
    ~TRelease() {
      F->FProgress.reset();
      F->FMatrix.reset();
      F->FExcel.reset();
    }
  } release{this};

  FExcel = std::make_unique<TfrxExcel>();
  try {
    FExcel->OpenExcel();
    Put(Get(FExcel->Excel, u"ActiveWindow"), u"DisplayGridlines", FGridLines);
    // Settles the grid, so it comes before the filling, which reads sizes, positions and styles
    // from the matrix.
    FMatrix->Prepare();
    if (FFastExport) FillSheet();
    else FillSheetByCells();
    // Leaves the top left cell selected, in place of whichever range or picture was worked on
    // last.
    FExcel->SetRange(1, 1, 1, 1);
    Call(FExcel->Range, u"Select");
    if (FOpenExcelAfterExport) FExcel->SetVisible(true);
  } catch (const Exception& e) {
    // The program drops the unsaved workbook and shows nothing.
    if (!VarIsClear(FExcel->Excel)) Guarded([&] { Call(FExcel->Excel, u"Quit"); });
    RaiseInPlainWords(e);
  } catch (...) {
    if (!VarIsClear(FExcel->Excel)) Guarded([&] { Call(FExcel->Excel, u"Quit"); });
    throw;
  }

  String file = FileName();
  // The spreadsheet program is a process with its own current directory, so a bare file name would
  // land there and not in this program's directory. The backslashes are replaced just for this
  // test of whether the name has a path.
  if (ExtractFilePath(StringReplace(file, u"\\", u"/", rfReplaceAll)).empty())
    file = IncludeTrailingPathDelimiter(GetCurrentDir()) + file;
  std::unique_ptr<Exception> saveError;
  try {
    Call(FExcel->WorkBook, u"SaveAs",
         {file, Variant(xlWorkbookNormal), EmptyParam(), EmptyParam(), EmptyParam(), EmptyParam(), Variant(1),
          EmptyParam(), EmptyParam(), EmptyParam()});
  } catch (const Exception& e) {
    // The error is kept as a copy and not reported at once, so that the program is restored and
    // closed before the user is told.
    saveError = e.Clone();
  }
  Guarded([&] {
    Put(Get(FExcel->Excel, u"Application"), u"DisplayAlerts", true);
    Put(Get(FExcel->Excel, u"Application"), u"ScreenUpdating", true);
  });
  // A workbook that could not be saved is dropped, even when it was to stay open.
  if (!FOpenExcelAfterExport || saveError) Guarded([&] { Call(FExcel->Excel, u"Quit"); });
  FExcel->Excel = Variant::Null();
  FExcel->Excel.Clear();
  if (saveError) {
    try {
      // Raised and caught on the spot to get the error in its plain wording. A failed save thus
      // goes to the error handler and does not leave Finish as an exception, while a failure
      // during filling does.
      RaiseInPlainWords(*saveError);
    } catch (const Exception& e) {
      frxHandleExportError(this, e);
    }
  }
}

// Creates one workbook style per matrix style, named "S" and its index, which the ranges refer to
// later. Fast is true for FillSheet and adds the text rotation; it also leaves white and
// colourless fills unset, as a filled cell hides the grid lines.
void TfrxXLSExport::WriteNamedStyles(bool Fast) {
  const Integer count = FMatrix->GetStylesCount();
  StartProgress(Fast ? count : count - 1, ProgressText(u"ProgressStyles"));
  for (Integer i = 0; i < count; ++i) {
    if (Cancelled()) break;
    Tick();
    TfrxIEMStyle* s = FMatrix->GetStyleById(i);
    if (!s) continue;
    Variant style = Call(Get(Get(FExcel->Excel, u"ActiveWorkbook"), u"Styles"), u"Add", {u"S" + IntToStr(i)});
    const TFontStyles fs = s->Font->Style();
    Put(Get(style, u"Font"), u"Bold", fs.Contains(fsBold));
    Put(Get(style, u"Font"), u"Italic", fs.Contains(fsItalic));
    Put(Get(style, u"Font"), u"Underline", fs.Contains(fsUnderline));
    Put(Get(style, u"Font"), u"Name", s->Font->Name());
    Put(Get(style, u"Font"), u"Size", Variant(Integer(s->Font->Size())));
    Put(Get(style, u"Font"), u"Color", Variant(SheetColor(s->Font->Color())));
    if (!Fast || (s->Color != clWhite && s->Color != clNone))
      Put(Get(style, u"Interior"), u"Color", Variant(SheetColor(s->Color)));
    if (Fast) {
      // A sheet turns text between -90 and 90 degrees. 1 to 90 goes in as it is and 270 to 359
      // less 360, so 270 becomes -90 and 350 becomes -10; a style with any other angle stays
      // horizontal.
      const Integer r = s->Rotation;
      if (r >= 1 && r <= 90) Put(style, u"Orientation", Variant(r));
      else if (r >= 270 && r <= 359) Put(style, u"Orientation", Variant(r - 360));
    }
    Integer h, v;
    GetExcelAlignment(s->HAlign, s->VAlign, h, v);
    Variant vertical(v), horizontal(h);
    Put(style, u"VerticalAlignment", Variant::ByRef(&vertical));
    Put(style, u"HorizontalAlignment", Variant::ByRef(&horizontal));
    if (Application) Application->ProcessMessages();
  }
}

// Pastes the object's picture into its block of cells and gives it the object's size. The bitmap
// is preferred, the metafile when ExportEMF is on, and each stands in for the other when that is
// missing. An object with neither is left out and not counted.
void TfrxXLSExport::PastePicture(TfrxIEMObject* Obj, Integer X, Integer Y, Integer DX, Integer DY, Integer& PicCount,
                                 bool Nudge) {
  TBitmap* image = Obj->Image();
  const bool hasImage = image && !image->Empty();
  TMetafile* mf = hasImage ? nullptr : Obj->Metafile();
  if (!hasImage && !(mf && mf->Width() >= 1)) return;
  FExcel->SetRange(X, Y, DX, DY);
  // The picture just pasted is addressed by its number in the sheet, so the count has to rise
  // exactly once per paste. Raising it for an object that pastes nothing would make the later
  // sizes go to the wrong picture.
  ++PicCount;
  if (FExportEMF) {
    TMetafile* m = Obj->Metafile();
    if (m && m->Width() >= 1) SetSpreadsheetPicture(m);
    else SetSpreadsheetPicture(image);
  } else if (hasImage) {
    SetSpreadsheetPicture(image);
  } else {
    SetSpreadsheetPicture(mf);
  }
  Call(FExcel->Range, u"PasteSpecial", {EmptyParam(), EmptyParam(), EmptyParam(), EmptyParam()});
  const Variant n(PicCount);
  if (Nudge) {
    // Moves the picture one point right and down from the corner of its cell.
    Put(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Left",
        Variant(Get(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Left").AsDouble() + 1));
    Put(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Top",
        Variant(Get(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Top").AsDouble() + 1));
  }
  Put(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Width", Variant(double(Obj->Width() / 1.38L)));
  Put(Get(FExcel->WorkSheet, u"Pictures", {n}), u"Height", Variant(double(Obj->Height() / 1.38L)));
}

// Visits each object once although its number stands in each cell it covers: going row by row, the
// first cell met is its top left one, and the counter set there makes the others pass it over.
// Visit gets positions from 1, the matrix counts from 0. The counters are not set back, so a
// second walk over the same matrix would visit nothing.
template <class TVisit>
void TfrxXLSExport::ForEachMatrixObject(Integer Width, Integer Height, TVisit Visit) {
  for (Integer y = 1; y <= Height; ++y) {
    if (Cancelled()) break;
    Tick();
    for (Integer x = 1; x <= Width; ++x) {
      const Integer id = FMatrix->GetCell(x - 1, y - 1);
      if (id < 0) continue;
      TfrxIEMObject* obj = FMatrix->GetObjectById(id);
      if (!obj || obj->Counter() != 0) continue;
      obj->SetCounter(1);
      Integer ox, oy, dx, dy;
      FMatrix->GetObjectPos(id, ox, oy, dx, dy);
      Visit(obj, x, y, dx, dy);
    }
  }
}

// A text within the limit is left alone. A longer one is cut and the cut is noted in the report's
// error list with the cell and both lengths; the export goes on.
void TfrxXLSExport::CutLongText(String& Text, Integer X, Integer Y) {
  if (Text.size() <= size_t(ssMaxTextLength)) return;
  // A character that needs two code units is not cut in half.
  size_t keep = size_t(ssMaxTextLength);
  if (Text[keep - 1] >= 0xD800 && Text[keep - 1] <= 0xDBFF) --keep;
  if (Report())
    Report()->Errors()->Add(u"The text of cell " + TfrxExcel::GetCellName(X, Y) + u" was cut to " +
                            IntToStr(Integer(keep)) + u" of its " + IntToStr(Integer(Text.size())) +
                            u" characters, the most a cell holds");
  Text.resize(keep);
}

void TfrxXLSExport::NoteDirectionAndLink(TfrxIEMObject* Obj, Integer X, Integer Y, const String& Text,
                                         std::vector<String>& RTL,
                                         std::vector<std::pair<String, std::pair<String, String>>>& Links) {
  const String cell = TfrxExcel::GetCellName(X, Y);
  // Directions and links are just collected during the walk, because the cell values are written
  // in one block after it.
  if (Obj->RTL()) RTL.push_back(cell);
  // Links to other places of the report itself ("#", "@") have no place in the workbook; a
  // number keeps its value rather than become the text of a link.
  const String& url = Obj->URL();
  if (!url.empty() && url[0] != u'#' && url[0] != u'@' && !Text.empty()) Links.push_back({cell, {url, Text}});
}

void TfrxXLSExport::ApplyDirectionsAndLinks(
    const std::vector<String>& RTL, const std::vector<std::pair<String, std::pair<String, String>>>& Links) {
  // Each cell has a guarded step of its own, so a link the program refuses costs that link and no
  // other.
  for (const String& cell : RTL)
    Guarded([&] { Put(Get(FExcel->WorkSheet, u"Range", {cell}), u"ReadingOrder", Variant(xlRTL)); });
  for (const auto& entry : Links)
    Guarded([&] {
      // Only the address is passed, not the text, so the cell keeps the value already written to
      // it.
      Call(Get(FExcel->WorkSheet, u"Hyperlinks"), u"Add",
           {Get(FExcel->WorkSheet, u"Range", {entry.first}), Variant(entry.second.first)});
    });
}

// The fast route: rows, columns and styles first, then one walk over the objects that collects the
// values in an array and the addresses in lists, then a few calls that apply them all. Pictures
// are the exception and are pasted during the walk.
void TfrxXLSExport::FillSheet() {
  FExcel->SetPageMargin(FPageOrientation, FPageBottom, FPageTop, FPageRight, FPageLeft);
  FExcel->SetPaperSize(FPagePaperSize);
  FExcel->FitToPageWidth();
  const Integer width = FMatrix->Width(), height = FMatrix->Height();
  if (ShowProgress()) {
    FProgress = std::make_unique<TfrxProgress>(nullptr);
    FProgress->Execute(height, ProgressText(u"ProgressRows", u"1"), true, true);
  }

  // Rows: heights rounded to 0.25 point, the table of distinct heights and the row ranges.
  TfrxRangeList rows;
  std::vector<Currency> heights;
  std::vector<Integer> uses;
  Integer most = 0, previous = -1, runStart = 1, breaks = 0;
  auto insertRun = [&](Integer First, Integer Last, Integer Index) {
    // A height belongs to a whole row, so the cells of column A are enough to address the rows.
    const String a = First == Last ? u"A" + IntToStr(First) : u"A" + IntToStr(First) + u":A" + IntToStr(Last);
    rows.Insert(a, Index);
  };
  // The matrix positions are grid lines, so a height of n has n - 1 rows between them; row y lies
  // between lines y - 1 and y.
  for (Integer y = 1; y <= height - 1; ++y) {
    if (Cancelled()) break;
    Tick();
    if (FpageBreaks && breaks < FMatrix->GetPagesCount() - 1 &&
        FMatrix->GetPageBreak(breaks) <= FMatrix->GetCellYPos(y)) {
      // Matrix row y starts worksheet row y + 1: the new page begins there. The end of the
      // last page starts no page.
      ++breaks;
      Put(Get(FExcel->WorkSheet, u"Rows", {Variant(y + 1)}), u"PageBreak", Variant(xlPageBreakManualCode));
    }
    const Extended raw = SheetRowHeight(FMatrix->GetCellYPos(y) - FMatrix->GetCellYPos(y - 1));
    // Rounding makes nearly equal rows share a height and so a group: 17.1 pixels are 12.825
    // points, times 4 is 51.3, rounded 51, which gives 12.75.
    const Currency h = std::nearbyint(double(raw) * 4) / 4;
    Integer i = Integer(std::find(heights.begin(), heights.end(), h) - heights.begin());
    if (size_t(i) == heights.size()) {
      heights.push_back(h);
      uses.push_back(1);
    } else {
      ++uses[size_t(i)];
    }
    // Only a strictly larger count takes over, so on a tie the height that led first stays the
    // most frequent.
    if (uses[size_t(i)] > uses[size_t(most)]) most = i;
    if (y == 1) {
      previous = i;
      runStart = 1;
    } else if (i != previous) {
      // A change of height closes the run before this row. Rows of 10, 10 and 20 points give A1:A2
      // for the first height here, and the last row then closes its own run as A3:A3 below.
      insertRun(runStart, y - 1, previous);
      runStart = y;
      previous = i;
    }
    if (y == height - 1) rows.Insert(u"A" + IntToStr(runStart) + u":A" + IntToStr(y), i);
  }
  FExcel->SetRowHeights(rows, heights, FProgress.get(), height, most);

  StartProgress(width, ProgressText(u"ProgressColumns"));
  for (Integer x = 1; x <= width - 1; ++x) {
    Tick();
    FExcel->SetColSize(x, SheetColumnWidth(FMatrix->GetCellXPos(x) - FMatrix->GetCellXPos(x - 1)));
  }

  WriteNamedStyles(true);

  // Values, with the style, frame and merge ranges and the number formats met on the way.
  const Integer arrayWidth = std::min(width, kMaxColumn - 1);
  Variant values;
  if (height > 0 && arrayWidth > 0) values = VarArrayCreate({1, height, 1, arrayWidth}, varVariant);
  StartProgress(height, ProgressText(u"ProgressObjects"));
  TfrxRangeList styles, frames, merges;
  TStringList formats;
  std::vector<String> rtl;
  std::vector<std::pair<String, std::pair<String, String>>> links;
  Integer pictures = 0;
  ForEachMatrixObject(width, height, [&](TfrxIEMObject* obj, Integer x, Integer y, Integer dx, Integer dy) {
    String address = TfrxExcel::GetCellName(x, y);
    if (dx > 1 || dy > 1) address += u":" + TfrxExcel::GetCellName(x + dx - 1, y + dy - 1);
    TfrxIEMStyle* style = obj->Style();
    if (FExportStyles) styles.Insert(address, obj->StyleIndex());
    if (FMergeCells && (dx > 1 || dy > 1)) merges.Add(address);
    if (FExportStyles && style && FrameBits(style->FrameTyp) != 0)
      frames.Insert(address, FrameBits(style->FrameTyp));
    String text = CleanText(XLSMemoText(obj));
    if (FTruncateLongTexts) CutLongText(text, x, y);
    Variant value(text);
    TfrxFormat* format = style ? style->DisplayFormat() : nullptr;
    const TfrxFormatKind kind = format ? format->Kind() : fkText;
    // The leading apostrophe makes the program take the text literally: "007" does not turn into 7
    // and a text starting with "=" does not become a formula. Kinds other than text and numeric go
    // in without it, and the program reads them in its own way.
    if (FAsText || kind == fkText) {
      value = Variant(u"'" + text);
    } else if (kind == fkNumeric && !text.empty()) {
      // A number when the text shows the object's value (the cell holds the value, the format
      // code shows it as the report does), or, for a text without a value, when the text is
      // exactly what the format makes of a number (read with the format's own separators); any
      // other text, a number inside a sentence included, goes in as the text it is.
      Extended number = 0;
      if (obj->HasNumber()) number = obj->Number();
      if (obj->HasNumber() || frxReadShownNumber(text, format, number)) {
        value = Variant(double(number));
        const String code = SheetNumberFormat(format);
        // Only the top left cell is listed, as it holds the value of the block.
        if (!code.empty()) formats.Add(code + u"=" + TfrxExcel::GetCellName(x, y));
      } else {
        value = Variant(u"'" + text);
      }
    }
    // Objects starting to the right of the array have no place in it, and their values are left
    // out.
    if (x <= arrayWidth) values.PutElement({y, x}, value);
    if (obj->IsText()) NoteDirectionAndLink(obj, x, y, text, rtl, links);
    if (!obj->IsText()) PastePicture(obj, x, y, dx, dy, pictures, true);
  });
  if (FExportStyles) {
    // The styles go first, because assigning a style also replaces the borders and the number
    // format of its cells; frames and formats set earlier would be lost.
    FExcel->ApplyRangeGroups(styles, 0, FProgress.get());
    FExcel->ApplyRangeGroups(frames, 1, FProgress.get());
    FExcel->ApplyNumberFormats(&formats, FProgress.get());
  }
  if (FMergeCells) FExcel->ApplyRangeGroups(merges, 2, FProgress.get());
  if (!values.IsEmpty()) {
    FExcel->SetRange(1, 1, width, height);
    // One assignment of the whole array in place of a call per cell, which is where this route
    // gains most of its time.
    Put(FExcel->Range, u"Value", Variant::ByRef(&values));
  }
  ApplyDirectionsAndLinks(rtl, links);
  // Set last and for the whole sheet: a style assigned later would bring its own setting back, and
  // without wrapping the LF breaks in the texts would not show as lines.
  Put(Get(FExcel->WorkSheet, u"Cells"), u"WrapText", true);
  FProgress.reset();
}

// The slower route: each text object gets its style, merge and frame in calls of its own, and each
// row its own unrounded height. The values still go in as one array of strings, so the program
// itself decides what is a number; AsText and the display formats play no part here.
void TfrxXLSExport::FillSheetByCells() {
  FExcel->SetPageMargin(FPageOrientation, FPageBottom, FPageTop, FPageRight, FPageLeft);
  FExcel->SetPaperSize(FPagePaperSize);
  FExcel->FitToPageWidth();
  const Integer width = FMatrix->Width(), height = FMatrix->Height();
  if (ShowProgress()) FProgress = std::make_unique<TfrxProgress>(nullptr);

  StartProgress(height - 1, ProgressText(u"ProgressRows"));
  Integer breaks = 0;
  for (Integer y = 1; y <= height - 1; ++y) {
    if (Cancelled()) break;
    Tick();
    FExcel->SetRowSize(y, SheetRowHeight(FMatrix->GetCellYPos(y) - FMatrix->GetCellYPos(y - 1)));
    if (FpageBreaks && breaks < FMatrix->GetPagesCount() - 1 &&
        FMatrix->GetPageBreak(breaks) <= FMatrix->GetCellYPos(y)) {
      ++breaks;
      Put(Get(FExcel->WorkSheet, u"Rows", {Variant(y + 1)}), u"PageBreak", Variant(xlPageBreakManualCode));
    }
  }
  StartProgress(width - 1, ProgressText(u"ProgressColumns"));
  for (Integer x = 1; x <= width - 1; ++x) {
    Tick();
    FExcel->SetColSize(x, SheetColumnWidth(FMatrix->GetCellXPos(x) - FMatrix->GetCellXPos(x - 1)));
  }

  WriteNamedStyles(false);

  const Integer arrayWidth = std::min(width, kMaxColumn);
  Variant values;
  // This array counts from 0, unlike the one in FillSheet, hence the y - 1 and x - 1 when it is
  // filled.
  if (height > 0 && arrayWidth > 0) values = VarArrayCreate({0, height - 1, 0, arrayWidth - 1}, varOleStr);
  StartProgress(height, ProgressText(u"ProgressObjects"));
  Integer pictures = 0;
  std::vector<String> rtl;
  std::vector<std::pair<String, std::pair<String, String>>> links;
  ForEachMatrixObject(width, height, [&](TfrxIEMObject* obj, Integer x, Integer y, Integer dx, Integer dy) {
    FExcel->SetRange(x, y, dx, dy);
    if (obj->IsText()) {
      if (FExportStyles) Put(FExcel->Range, u"Style", u"S" + IntToStr(obj->StyleIndex()));
      if (FMergeCells && (dx > 1 || dy > 1)) {
        FExcel->SetRange(x, y, dx, dy);
        FExcel->MergeCells();
      }
      // Comes after the style, whose assignment would replace the borders.
      if (FExportStyles && obj->Style()) FExcel->SetCellFrame(obj->Style()->FrameTyp);
      String text = CleanText(XLSMemoText(obj));
      if (FTruncateLongTexts) CutLongText(text, x, y);
      if (x <= arrayWidth) values.PutElement({y - 1, x - 1}, Variant(text));
      NoteDirectionAndLink(obj, x, y, text, rtl, links);
    } else {
      PastePicture(obj, x, y, dx, dy, pictures, false);
    }
  });
  if (!values.IsEmpty()) {
    // One row and one column less than the matrix, whose last grid lines have no cell behind them.
    FExcel->SetRange(1, 1, width - 1, height - 1);
    if (!VarIsClear(FExcel->Range)) Put(FExcel->Range, u"Value", Variant::ByRef(&values));
  }
  ApplyDirectionsAndLinks(rtl, links);
  Put(Get(FExcel->WorkSheet, u"Cells"), u"WrapText", true);
  FProgress.reset();
}

// ---------------------------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------------------------

TfrxXLSExportDialog::TfrxXLSExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 277, 320, res->GetTextById(8000));
  Range.Create(this, 4, 4, 269);
  GroupQuality = new TGroupBox(this);
  GroupQuality->SetParent(this);
  GroupQuality->SetBounds(4, 136, 269, 116);
  GroupQuality->SetCaption(res->GetTextById(8));
  // The dialog is the owner of each box and so frees it; Parent only decides where it appears and
  // what X and Y count from.
  auto check = [&](TWinControl* Parent, Integer X, Integer Y, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(Parent);
    cb->SetBounds(X, Y, 124, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  ContinuousCB = check(GroupQuality, 12, 20, 8950);
  PicturesCB = check(GroupQuality, 12, 38, 8002);
  MergeCB = check(GroupQuality, 12, 56, 8003);
  PageBreaksCB = check(GroupQuality, 12, 74, 6);
  FastExpCB = check(GroupQuality, 12, 92, 8004);
  WCB = check(GroupQuality, 140, 20, 8005);
  AsTextCB = check(GroupQuality, 140, 38, 8006);
  BackgrCB = check(GroupQuality, 140, 56, 8007);
  cbGrid = check(GroupQuality, 140, 74, 9155);
  OpenExcelCB = check(this, 16, 260, 8008);
  OpenExcelCB->SetWidth(245);
  frxAddOkCancelButtons(this, 115, 288, OkB, CancelB);
  OkB->SetCaption(res->GetTextById(1));
  CancelB->SetCaption(res->GetTextById(2));
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetFilter(res->GetTextById(8009));
  SaveDialog1->SetDefaultExt(res->GetTextById(8010));
  // Mirrors the positions set above, so it has to stay after the last control is placed.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

// Keeps the pointer for Store, so the filter has to live until the dialog is done with.
void TfrxXLSExportDialog::SetFilter(TfrxXLSExport* Filter) {
  FFilter = Filter;
  frxPrepareExportSaveDialog(SaveDialog1, Filter);
  if (Filter->SlaveExport()) {
    // The option is switched off in the filter itself and not just hidden, so it stays off even
    // when the dialog is cancelled.
    Filter->SetOpenExcelAfterExport(false);
    OpenExcelCB->SetVisible(false);
  }
  // One box stands for two properties and is checked when either asks for it. Store sets both from
  // it, so a filter with both EmptyLines and SuppressPageHeadersFooters on comes back with
  // EmptyLines off.
  ContinuousCB->SetChecked(!Filter->EmptyLines() || Filter->SuppressPageHeadersFooters());
  PicturesCB->SetChecked(Filter->ExportPictures());
  MergeCB->SetChecked(Filter->MergeCells());
  WCB->SetChecked(Filter->Wysiwyg());
  OpenExcelCB->SetChecked(Filter->OpenExcelAfterExport());
  AsTextCB->SetChecked(Filter->AsText());
  BackgrCB->SetChecked(Filter->Background());
  FastExpCB->SetChecked(Filter->FastExport());
  PageBreaksCB->SetChecked(Filter->PageBreaks());
  cbGrid->SetChecked(Filter->GridLines());
  Range.Load(Filter);
}

void TfrxXLSExportDialog::Store() {
  // Nothing to write to before SetFilter. ExportStyles, ExportEMF and TruncateLongTexts have no
  // box in this dialog and are not set here.
  if (!FFilter) return;
  Range.Store(FFilter);
  FFilter->SetMergeCells(MergeCB->Checked());
  FFilter->SetPageBreaks(PageBreaksCB->Checked());
  FFilter->SetExportPictures(PicturesCB->Checked());
  FFilter->SetEmptyLines(!ContinuousCB->Checked());
  FFilter->SetSuppressPageHeadersFooters(ContinuousCB->Checked());
  FFilter->SetWysiwyg(WCB->Checked());
  FFilter->SetOpenExcelAfterExport(OpenExcelCB->Checked() && !FFilter->SlaveExport());
  FFilter->SetAsText(AsTextCB->Checked());
  FFilter->SetBackground(BackgrCB->Checked());
  FFilter->SetFastExport(FastExpCB->Checked());
  FFilter->SetGridLines(cbGrid->Checked());
}
