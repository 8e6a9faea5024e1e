#pragma once
// Text layout of the report library: every wrapped, measured or drawn report text goes
// through TfrxDrawText, which lays the text out once at 600 dots per inch on a measuring
// canvas and scales that layout to the destination, so that line breaks and line widths
// are the same on the screen, on the printer and in the exports. TfrxHTMLTagsList turns
// lines with HTML-like tags (bold, italic, underline, strike-out, sub- and superscript,
// font colour, no-wrap) into plain characters with one formatting record per character.
//
// Text is always measured and drawn as UTF-16 (every font the font service gives is a
// Unicode font); UseDefaultCharset is kept as a property for the text objects, which do the
// character set conversions of 8-bit texts themselves.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Types.h"
#include "report/model/frxUnicodeUtils.h"

enum TfrxHAlign : int { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign : int { vaTop, vaBottom, vaCenter };
FENWIC_ENUM_INFO(TfrxHAlign, haLeft, haRight, haCenter, haBlock);
FENWIC_ENUM_INFO(TfrxVAlign, vaTop, vaBottom, vaCenter);

struct TFontDesc;

// The formatting of one character of a text with tags.
class TfrxHTMLTag {
 public:
  Integer Position = 0;  // 1-based position in the source text, tags and line ends included
  Integer Size = 0;      // font size in points
  Integer AddY = 0;      // 1 for a subscript character, else 0
  TFontStyles Style;
  TColor Color = 0;
  bool Default = false;  // same formatting as the previous character (false: a change mark)
  bool Small = false;    // size differs from the default size (sub- or superscript)
  bool DontWRAP = false; // inside a no-wrap region
  // Copies every field except DontWRAP.
  void Assign(const TfrxHTMLTag* Tag);
};

// The tags of one line, in character order.
class TfrxHTMLTags {
 public:
  TfrxHTMLTags() = default;
  void Clear();
  Integer Count() const { return static_cast<Integer>(FItems.size() - FFirst); }
  // Raises EListError for an index out of range.
  TfrxHTMLTag* GetItems(Integer Index);
  const TfrxHTMLTag* GetItems(Integer Index) const;
  TfrxHTMLTag* operator[](Integer Index) { return GetItems(Index); }
  // Appends a copy of Tag; returns the stored tag (valid until the next Add).
  TfrxHTMLTag* Add(const TfrxHTMLTag& Tag);
  // The tag at Index, or nullptr when there is none.
  TfrxHTMLTag* Find(Integer Index) {
    return Index >= 0 && Index < Count() ? &FItems[FFirst + static_cast<size_t>(Index)] : nullptr;
  }
  TfrxHTMLTag* Last() { return Count() > 0 ? &FItems.back() : nullptr; }
  // Moves the tags from Index on to the empty line Dest (in constant time for the moved
  // part, so that cutting a long line into many lines stays linear).
  void MoveTail(Integer Index, TfrxHTMLTags& Dest);

 private:
  std::vector<TfrxHTMLTag> FItems;
  size_t FFirst = 0;  // tags before FFirst were moved to earlier lines
};

// The tag lines of one text and the parsing state.
class TfrxHTMLTagsList {
 public:
  TfrxHTMLTagsList();
  ~TfrxHTMLTagsList();
  TfrxHTMLTagsList(const TfrxHTMLTagsList&) = delete;
  TfrxHTMLTagsList& operator=(const TfrxHTMLTagsList&) = delete;

  void Clear();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError for an index out of range.
  TfrxHTMLTags* GetItems(Integer Index);
  TfrxHTMLTags* operator[](Integer Index) { return GetItems(Index); }

  bool AllowTags() const { return FAllowTags; }
  void SetAllowTags(bool Value) { FAllowTags = Value; }
  // Whether measured lines are kept process-wide for measuring them again (repainting);
  // a writer that meets every text once turns this off while it lays them out.
  bool KeepExtents() const { return FKeepExtents; }
  void SetKeepExtents(bool Value) { FKeepExtents = Value; }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value) { FPosition = Value; }

  // Stores the defaults, sets the state to them, sets Position to 1 and clears the lines.
  void SetDefaults(TColor DefColor, Integer DefSize, TFontStyles DefStyle);
  // Removes the tags from one line and appends one tag per remaining character to the last
  // line; a line that is empty afterwards becomes one blank with one tag. Anything that
  // begins with "<" and is not a recognised tag (a malformed colour included) stays text.
  void ExpandHTMLTags(String& s);
  // Appends a new, empty line (unless there is none yet).
  void StartLine();
  // Creates a tag at the end of the last line (creating the first line when there is none).
  TfrxHTMLTag* NewTag();
  // The tag before the last one, nullptr when there is none.
  TfrxHTMLTag* PreviousTag();
  // When the last line has more than Count tags, moves the tags from Count on into a new
  // line. AddBreak: a copy of the old line's last tag is appended for an added hyphen;
  // otherwise a new first tag without change mark takes the old line's last tag's values.
  void SplitLine(Integer Count, bool AddBreak);
  // Measures the characters of Line (see the layout): per character (Cumulative false) or
  // cumulative widths into Widths (resized to the line), with CharSpacing after every
  // character, in the styles of tag line LineIndex, on Canvas's font. Returns the total.
  // Change marks are read, never consumed; the canvas font keeps the last run's style.
  Int64 FillCharWidths(std::vector<Int64>& Widths, const String& Line, bool UseDefaultCharset, bool Cumulative,
                       Integer CharSpacing, Integer LineIndex, TCanvas* Canvas);

 private:
  void AddCharTag();
  // The length of the tag at s[Index] (a "<"), applying its effect; 0 when none.
  Integer ParseTag(const String& s, size_t Index);
  // Partial extents of Line in the canvas font with Style into Extents (the 32767 rule).
  void MeasureExtents(const TFontDesc& Font, const String& Line, std::vector<Int64>& Extents);

  bool FAllowTags = true;
  bool FKeepExtents = true;
  Integer FAddY = 0;
  TColor FColor = 0;
  Integer FSize = 0;
  TFontStyles FStyle;
  bool FDontWRAP = false;
  TColor FDefColor = 0;
  Integer FDefSize = 0;
  TFontStyles FDefStyle;
  std::vector<std::unique_ptr<TfrxHTMLTags>> FItems;
  Integer FPosition = 0;
  // Partial extents of the line being measured, one array per font style met in it.
  std::vector<Int64> FTempArray[16];
  std::vector<double> FAdvances;
  // Search positions of ExpandHTMLTags (next ">" and "=") in the line being expanded.
  size_t FNextGt = 0, FNextEq = 0;
};

// Text layout at 600 dots per inch.
class TfrxDrawText {
 public:
  TfrxDrawText();
  ~TfrxDrawText();
  TfrxDrawText(const TfrxDrawText&) = delete;
  TfrxDrawText& operator=(const TfrxDrawText&) = delete;

  // Enter and leave the process-wide layout lock (frxDrawTextLock).
  void Lock();
  void Unlock();

  void SetFont(TFont* Font);
  void SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak, bool Clipped, bool Wysiwyg,
                  Integer Rotation);
  void SetGaps(Extended ParagraphGap, Extended CharSpacing, Extended LineSpacing);
  void SetDimensions(Extended ScaleX, Extended ScaleY, Extended PrintScale, const TRect& OriginalRect,
                     const TRect& ScaledRect);
  void SetText(const TStrings* Text);
  void SetParaBreaks(bool FirstParaBreak, bool LastParaBreak);
  String DeleteTags(const String& Txt);
  void DrawText(TCanvas* C, TfrxHAlign HAlign, TfrxVAlign VAlign);
  Extended CalcHeight();
  Extended CalcWidth();
  Extended LineHeight();
  Extended TextHeight();
  Extended UnusedSpace();
  String GetOutBoundsText(bool& ParaBreak);
  String GetInBoundsText();
  String WrappedText() const;

  TCanvas* Canvas() const { return FCanvas; }
  Integer DefPPI() const { return FDefPPI; }
  Integer ScrPPI() const { return FScrPPI; }
  bool UseDefaultCharset() const { return FUseDefaultCharset; }
  void SetUseDefaultCharset(bool Value) { FUseDefaultCharset = Value; }
  // The wrapped lines; the object slot of each line holds its paragraph flags (bit 0: first
  // line of a paragraph, bit 1: last line).
  const TfrxWideStrings* Lines() const { return FText.get(); }
  Integer LineFlags(Integer Index) const;
  TfrxHTMLTagsList* HTMLTags() const { return FHTMLTags.get(); }
  Integer Rotation() const { return FRotation; }

 private:
  void WrapLine(String Line, Int64 MaxWidth, Integer CharSpacing, Int64 FirstLineWidth);
  void DrawLine(TCanvas* C, const String& Line, TfrxHAlign Align, Integer LineIndex, Int64 Wl, Int64 X, Int64 Y);
  bool IsPrinter(TCanvas* C) const;
  void SetLineFlags(Integer Index, Integer Flags);
  // Gives the destination font the size, style and colour of a tag.
  void ApplyTagFont(TCanvas* C, const TfrxHTMLTag& Tag, bool Printer, Integer Dpi) const;

  std::unique_ptr<TBitmap> FBMP;
  TCanvas* FCanvas = nullptr;
  Integer FDefPPI = 600;
  Integer FScrPPI = 96;
  std::vector<Int64> FTempArray;        // widths of the line being wrapped or measured
  std::vector<Integer> FAdvances;       // destination advances of the line being drawn
  std::vector<double> FNatural;         // the font's own advances of the line being drawn
  long double FDeviceEm = 0;            // the font's em on the destination, exact (printers)
  Integer FFontSize = 0;
  std::unique_ptr<TfrxHTMLTagsList> FHTMLTags;
  Extended FCharSpacing = 0;
  Extended FLineSpacing = 0;
  Integer FOptions = 0;
  TRect FOriginalRect;
  Extended FParagraphGap = 0;
  String FPlainText;
  Extended FPrintScale = 1;
  Integer FRotation = 0;
  bool FRTLReading = false;
  TRect FScaledRect;
  Extended FScaleX = 1, FScaleY = 1;
  std::unique_ptr<TfrxWideStrings> FText;
  bool FWordBreak = false;
  bool FWordWrap = false;
  bool FWysiwyg = true;
  bool FUseDefaultCharset = false;
};

// The shared instance, created on first use and freed at process exit.
TfrxDrawText* frxSharedDrawText();
// The process-wide layout lock (recursive); always taken before a canvas lock.
std::recursive_mutex& frxDrawTextLock();

// Russian hyphenation. Words are compared in upper case.
// True when S has at least 2 characters and one of them is a Russian vowel.
bool ContainsVowel(StringView S);
// Break positions of an upper-case word (k: a break after the k-th character).
std::vector<Integer> FindSyllableBreaks(StringView W);
// The leading part of the word that starts at WordStart (1-based) which may stand before a
// hyphen when character Overflow does not fit; empty when there is none.
String HyphenPrefix(const String& Line, Integer WordStart, Integer Overflow, Integer L);
// Adds Unit to Count entries of A[First..Last] as evenly as possible.
void SpreadIncrements(Integer* A, Integer First, Integer Last, Integer Unit, Integer Count);
