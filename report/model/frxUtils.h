#pragma once
// Small routines the report library shares: number text in both decimal conventions, page
// ranges, temporary files, checksums and hexadecimal stream text, colours as HTML text,
// component names and lookup, bracketed expressions, message boxes, rectangles in report
// units and the drawing of pictures with a transparent colour.
#include <functional>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/WholeFile.h"

class TComponent;

// A rectangle and a point in report units.
struct TfrxRect {
  Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TfrxPoint {
  Extended X = 0, Y = 0;
};

TfrxRect MakeFloatRect(Extended Left, Extended Top, Extended Right, Extended Bottom);
TfrxPoint MakeFloatPoint(Extended X, Extended Y);

// A rectangle in report units with overlap tests (tolerance 0.0001).
class TfrxRectArea {
 public:
  TfrxRectArea(Extended Left, Extended Top, Extended Right, Extended Bottom)
      : X(Left), Y(Top), X1(Right), Y1(Bottom) {}
  // The absolute area of a report component (anything with AbsLeft, AbsTop, Width, Height).
  template <class TComponentLike>
  explicit TfrxRectArea(const TComponentLike* c)
      : TfrxRectArea(c->AbsLeft(), c->AbsTop(), c->AbsLeft() + c->Width(), c->AbsTop() + c->Height()) {}
  // Whether the horizontal (vertical) extents overlap by more than 0.0001.
  bool InterceptsX(const TfrxRectArea* a) const;
  bool InterceptsY(const TfrxRectArea* a) const;
  // The overlap of the extents as a new area (owned by the caller), nil when none.
  TfrxRectArea* InterceptX(const TfrxRectArea* a) const;
  TfrxRectArea* InterceptY(const TfrxRectArea* a) const;
  Extended X, Y, X1, Y1;
};

// --- numbers ---
// "." and "," both read as the decimal separator, blanks are ignored; bad text raises
// EConvertError.
Extended TextToNumber(const String& Text);
bool IsNumberText(const String& Text);
// Whole values as plain number text, others with two decimals in the locale's convention.
String NumberToText(Extended Value);
// Fixed-point text with Digits decimals and the given separator, no thousands separators.
String FormatFixedPoint(Integer Digits, Char DecimalSeparator, Extended Value);

// --- page ranges ---
// Fills List with the page numbers of a text such as "1,3,5-12" ("8-" runs to Total). A range
// stops at Total, the last page (a range wholly behind it keeps its first number); a single
// number is taken as written. A part that is not a number raises EConvertError.
void ExpandPageRanges(const String& Text, TStrings* List, Integer Total);

// --- files and folders ---
// The temporary folder with its trailing delimiter.
String QueryTempFolder();
// Creates an empty file named "fr..." in the temporary folder and returns its full name.
String CreateTempFileName();
// The same in Folder (the temporary folder when empty). A file that cannot be created (the
// folder does not exist, no permission) raises EInOutError naming the folder.
String CreateTempFileInFolder(const String& Folder);
// Saves a file whole or not at all (WriteWholeFile): Write fills a temporary file in FileName's
// folder, which then replaces FileName in one step, so a failed save leaves the old file as it
// was and no temporary file behind. A failure to write raises EFileWriteError, whose message
// names the file and the cause ("Cannot write "<name>": the disk is full.").
void frxSaveThroughTempFile(const String& FileName, const std::function<void(TStream*)>& Write,
                            TWholeFileMode Mode = TWholeFileMode::Normal);
String QueryExeFileName();
String QueryExeFolder();
String ToBackslashPath(const String& Text);

// --- streams and texts ---
// CRC-32 of all bytes of the stream from position 0; the position is restored.
Cardinal ComputeStreamChecksum(TStream* Stream);
// All bytes from position 0 as upper-case hexadecimal.
String EncodeStreamHex(TStream* Stream);
// Writes Length(Text) / 2 bytes at position 0; conversion stops at the first pair that is not
// hexadecimal (the bytes behind it are written as 0).
void DecodeStreamHex(const String& Text, TStream* Stream);
// Parts of Text between separators, empty parts included (none after a final separator).
void SplitToStrings(const String& Text, TStrings* List, Char Separator);
// "#RRGGBB" (system colours resolved first).
String ColorToHtmlHex(TColor Color);

// --- components ---
// A copy of the items of List as T*, to walk a list (such as a component's AllObjects) while
// the walk changes what the list holds.
template <class T>
std::vector<T*> frxListCopy(const TList* List) {
  std::vector<T*> out;
  out.reserve(static_cast<size_t>(List->Count()));
  for (Integer i = 0; i < List->Count(); ++i) out.push_back(static_cast<T*>(List->Items(i)));
  return out;
}
String QualifiedComponentName(TComponent* Owner, TComponent* Component);
// The component a qualified name denotes, nil when none; an error during the lookup raises
// EClassNotFound "Missing <name>". The first part of a name with dots is a form or data module
// of the application (frxFindGlobalModule).
TComponent* LocateComponentByPath(TComponent* Owner, const String& Name);
// The application's form or data module with this name (case-insensitive), nil when none: the
// screen's forms first, then the forms and data modules the application owns. The engine
// library installs the lookup at its start-up; unset, no form or data module is known.
extern std::function<TComponent*(const String& Name)> frxFindGlobalModule;
// The text between OpenDelim at Start (1-based) and its matching CloseDelim, with nesting and
// ignoring delimiters inside quotes; End becomes the last character of the closing delimiter.
void FindBracketedExpression(const String& Text, const String& OpenDelim, const String& CloseDelim,
                             String& Result, Integer& End, Integer& Start);

// --- messages ---
// Message boxes through the dialog service, captioned with the string table's "mbError",
// "mbConfirm" (with the MB_* buttons given) and "mbInfo"; ShowConfirmBox answers IDOK ... IDNO.
void ShowErrorBox(const String& Text);
Integer ShowConfirmBox(const String& Text, Integer Buttons);
void ShowInfoBox(const String& Text);

// How a report passes on the errors it collected while loading or running.
FENWIC_ENUM(TfrxSilentMode, simMessageBoxes, simSilent, simReThrow);
// simMessageBoxes shows an error box, simSilent does nothing (the texts stay in the report's
// error list), simReThrow raises an Exception with the message.
void ReportErrorBySilentMode(TfrxSilentMode Mode, const String& Message);
// The same by a report's EngineOptions()->NewSilentMode().
template <class TReportLike>
void ReportErrorBySilentMode(const TReportLike* Report, const String& Message) {
  ReportErrorBySilentMode(Report->EngineOptions()->NewSilentMode(), Message);
}

// --- pictures ---
// Draws the bitmap unscaled, leaving the pixels of its bottom-left pixel's colour untouched.
void DrawBitmapMasked(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap);
// Draws a picture stretched into Rect, with TransparentColor left out when Transparent.
void DrawGraphicStretched(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic, TColor TransparentColor,
                          bool Transparent, bool HighQuality, bool Printing);
// Cuts a strip into CellWidth x CellHeight images row by row; with DisabledList every second
// cell is the disabled copy of the cell before it.
void SplitStripToImageList(TBitmap* Strip, Integer CellWidth, Integer CellHeight, TImageList* DisabledList,
                           TImageList* List);
