/*
 * Collects the report's pages into a cell matrix and writes that matrix out as an OpenDocument
 * package, a spreadsheet or a text document. Start creates the matrix, ExportObject and FinishPage
 * fill it page by page, and Finish prepares it and has BuildPackage write the parts to a temporary
 * folder and zip them. The parts depend on order: styles.xml settles the page layouts that the
 * content names, and the content counts the pictures that the manifest lists. Table markup is
 * built as raw UTF-8 text while its row and span styles go into the XML tree, and the two are
 * joined at the end.
 */
#include "report/export/frxExportODF.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxFileUtils.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxGraphicUtils.h"
#include "report/engine/frxProgress.h"
#include "report/model/frxRes.h"
#include "report/model/frxUnicodeUtils.h"
#include "report/model/frxUtils.h"
#include "report/model/frxXML.h"

FENWIC_IMPLEMENT_CLASS(TSpanStyle, TObject)

FENWIC_PUBLISHED(TfrxODFExport, TfrxCustomExportFilter) {
  P.Prop(u"ExportStyles", &TfrxODFExport::ExportStyles, &TfrxODFExport::SetExportStyles).Default(true);
  P.Prop(u"ExportPageBreaks", &TfrxODFExport::ExportPageBreaks, &TfrxODFExport::SetExportPageBreaks).Default(true);
  P.Prop(u"OpenAfterExport", &TfrxODFExport::OpenAfterExport, &TfrxODFExport::SetOpenAfterExport).Default(false);
  // Start turns this into the matrix's inaccuracy: 0.5 when set, 10 when not.
  P.Prop(u"Wysiwyg", &TfrxODFExport::Wysiwyg, &TfrxODFExport::SetWysiwyg).Default(true);
  // Decides whether the page background view is exported. The matrix's own background setting
  // needs EmptyLines as well, see Start.
  P.Prop(u"Background", &TfrxODFExport::Background, &TfrxODFExport::SetBackground).Default(false);
  P.Prop(u"Creator", &TfrxODFExport::Creator, &TfrxODFExport::SetCreator);
  P.Prop(u"EmptyLines", &TfrxODFExport::EmptyLines, &TfrxODFExport::SetEmptyLines).Default(true);
  // With a single sheet the whole matrix becomes one table, and page breaks are then carried by
  // row styles instead of by paragraphs between tables.
  P.Prop(u"SingleSheet", &TfrxODFExport::SingleSheet, &TfrxODFExport::SetSingleSheet).Default(false);
  // One value serves twice in styles.xml: in lower case as the language and in upper case as the
  // country, so "de" gives "de" and "DE".
  P.Prop(u"Language", &TfrxODFExport::Language, &TfrxODFExport::SetLanguage);
  P.Prop(u"SuppressPageHeadersFooters", &TfrxODFExport::SuppressPageHeadersFooters,
         &TfrxODFExport::SetSuppressPageHeadersFooters)
      .Default(false);
  P.Prop(u"OverwritePrompt", &TfrxODFExport::OverwritePrompt, &TfrxODFExport::SetOverwritePrompt).Default(false);
}
FENWIC_PUBLISHED(TfrxODSExport, TfrxODFExport) {}
FENWIC_PUBLISHED(TfrxODTExport, TfrxODFExport) {}
FENWIC_PUBLISHED(TfrxODFExportDialog, TForm) {}

// The order of the rows matters: WriteMeta takes the office, xlink, dc and meta entries by their
// indexes 0, 6, 7 and 8. SetNamespaces puts the whole table on the root element of styles.xml and
// content.xml.
const TfrxODFNamespace frxODFNamespaces[20] = {
    {u"xmlns:office", u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {u"xmlns:style", u"urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {u"xmlns:text", u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {u"xmlns:table", u"urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {u"xmlns:draw", u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {u"xmlns:fo", u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {u"xmlns:xlink", u"http://www.w3.org/1999/xlink"},
    {u"xmlns:dc", u"http://purl.org/dc/elements/1.1/"},
    {u"xmlns:meta", u"urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {u"xmlns:number", u"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {u"xmlns:svg", u"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {u"xmlns:chart", u"urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {u"xmlns:dr3d", u"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {u"xmlns:math", u"http://www.w3.org/1998/Math/MathML"},
    {u"xmlns:form", u"urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {u"xmlns:script", u"urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {u"xmlns:dom", u"http://www.w3.org/2001/xml-events"},
    {u"xmlns:xforms", u"http://www.w3.org/2002/xforms"},
    {u"xmlns:xsd", u"http://www.w3.org/2001/XMLSchema"},
    {u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance"},
};

namespace {

// The view name by which ExportObject recognises a page's background.
constexpr const char16_t* kODFPageBackground = u"_pagebackground";
// Stands for content.xml's body in the document written around it (control characters never
// reach the document's own texts).
constexpr const char* kBodyMarker = "\x01body\x01";
// The product's web address, as the About form shows it, and the generator's build.
constexpr const char16_t* kGenerator = u"https://fenwic.org/Dira Zezari/build:4.15";

// Formats with a "." whatever the system's separator is, since the results go into XML attributes
// and style names. A value that is infinite or not a number becomes 0, so one broken measure
// cannot put a word like "inf" into the document.
String Fixed(Integer Digits, Extended V) {
  if (!std::isfinite(double(V))) V = 0;
  return FormatFixedPoint(Digits, u'.', V);
}
// Converts report units to centimetres at 38.5 units each, the scale that column widths and row
// heights use too: 77 gives "2.000cm". Pictures and margins must keep to the same figure to fit
// their cells.
String Cm(Extended V) { return Fixed(3, V / 38.5L) + u"cm"; }

TfrxXMLItem* AddEl(TfrxXMLItem* Parent, const char16_t* Name) { return Parent->Add(Name); }

void SetNamespaces(TfrxXMLItem* Root) {
  for (const auto& ns : frxODFNamespaces) Root->SetProp(ns.Attribute, ns.Name);
}

// Written straight into the package folder: the document's own SaveToFile also reads the file
// back, which nothing here needs.
void SaveXML(TfrxXMLDocument& Doc, const String& FileName, bool Indent) {
  Doc.AutoIndent = Indent;
  WriteWholeFile(FileName, [&](TStream* S) { Doc.SaveToStream(S); });
}

// The character ranges that XML 1.0 allows. Tab, LF and CR are the control characters it admits;
// surrogates and U+FFFE and U+FFFF fall outside the ranges.
bool IsXMLChar(char32_t C) {
  return C == 9 || C == 10 || C == 13 || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
         (C >= 0x10000 && C <= 0x10FFFF);
}

// The characters of S that XML can carry (surrogate pairs kept whole); with Controls false,
// the ones below U+0020 go too.
String KeepXMLChars(const String& S, bool Controls) {
  String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    // A high surrogate is copied only together with the low one after it. The inner ++i steps over
    // that low half, which the next round would otherwise take for a stray and drop.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
        out.push_back(c);
        out.push_back(S[++i]);
      }
      continue;
    }
    // A low surrogate that gets here has no high one before it and is dropped, as it would make
    // the output malformed.
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    if (!IsXMLChar(c)) continue;
    // Tab, LF and CR pass IsXMLChar, so without this test they would stay in the text even with
    // Controls false.
    if (!Controls && c < 0x20) continue;
    out.push_back(c);
  }
  return out;
}

// A run of spaces as one element, because readers of the format collapse plain repeated spaces: 1
// gives <text:s/>, 3 gives <text:s text:c="3"/>.
String SpaceElement(size_t N) {
  return N == 1 ? String(u"<text:s/>") : u"<text:s text:c=\"" + IntToStr(Integer(N)) + u"\"/>";
}

// The lines of a text, split at CR LF, LF and CR.
std::vector<String> SplitLines(const String& S) {
  std::vector<String> lines;
  // An empty text has no lines at all, not one empty line, so a cell without text gets no
  // paragraph.
  if (S.empty()) return lines;
  String cur;
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(cur);
      cur.clear();
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
      // an empty line.
      if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  // What follows the last break is a line too, even when empty: "a" with a line break after it
  // gives "a" and "".
  lines.push_back(cur);
  return lines;
}

// Joins an object's lines with CR LF between them and none at the end. The views from
// PeekMemoLines are used when the object offers them; otherwise the lines are read from its Memo.
String MemoText(TfrxIEMObject* Obj) {
  String text;
  std::vector<StringView> lines;
  if (Obj->PeekMemoLines(lines)) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) text += u"\r\n";
      text += lines[i];
    }
    return text;
  }
  TfrxWideStrings* memo = Obj->Memo();
  for (Integer i = 0; i < memo->Count(); ++i) {
    if (i) text += u"\r\n";
    text += memo->Strings(i);
  }
  return text;
}

// Whether Prepared leaves Run as it is: printable ASCII without markup characters, and spaces
// only single, between other characters.
bool PreparedAsIs(StringView Run) {
  const size_t n = Run.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = Run[i];
    if (c == u' ') {
      // Leading, trailing and doubled spaces are what ProcessSpaces turns into elements, so a text
      // holding one of them has to take the long way. "a b" passes; " a", "a " and "a  b" do not.
      if (i == 0 || i + 1 == n || Run[i + 1] == u' ') return false;
    } else if (c < 0x21 || c > 0x7E || c == u'&' || c == u'"' || c == u'<' || c == u'>') {
      return false;
    }
  }
  return true;
}

// The order of the steps matters. Escaping comes first, or it would escape the angle brackets and
// quotes of the elements that the next two steps insert. Control characters go last, because that
// step also drops tabs, which ProcessTabs must have replaced by then. The result is markup and
// must not be escaped again.
String Prepared(const String& Run) {
  if (PreparedAsIs(Run)) return Run;
  return TfrxODFExport::ProcessControlSymbols(
      TfrxODFExport::ProcessTabs(TfrxODFExport::ProcessSpaces(TfrxODFExport::EscapeODFText(Run))));
}

// A font attribute, with its Asian and complex-script variants of the same value: the reader
// sets Chinese, Japanese and Korean text (and Arabic, Hebrew ...) by the variants, and without
// them takes its own default face and size for such text.
void AddFontAttribute(TfrxXMLItem* Props, const String& Prefix, const String& Name, const String& Value) {
  // Prefix applies to the plain attribute only, "fo:" or "style:". The two variants are in the
  // style namespace in either case, so font-size gives fo:font-size, style:font-size-asian and
  // style:font-size-complex.
  Props->SetProp(Prefix + Name, Value);
  Props->SetProp(u"style:" + Name + u"-asian", Value);
  Props->SetProp(u"style:" + Name + u"-complex", Value);
}

void AddFontAttributes(TfrxXMLItem* Props, TFont* Font, bool WithName) {
  if (WithName) AddFontAttribute(Props, u"style:", u"font-name", TfrxODFExport::XMLSafe(Font->Name()));
  AddFontAttribute(Props, u"fo:", u"font-size", IntToStr(Font->Size()) + u"pt");
  const TFontStyles st = Font->Style();
  // Underline has no Asian or complex variants here, unlike italic and bold, so it is set directly
  // and not through AddFontAttribute.
  if (st.Contains(fsUnderline)) {
    Props->SetProp(u"style:text-underline-style", u"solid");
    Props->SetProp(u"style:text-underline-width", u"auto");
    Props->SetProp(u"style:text-underline-color", u"font-color");
  }
  if (st.Contains(fsItalic)) AddFontAttribute(Props, u"fo:", u"font-style", u"italic");
  if (st.Contains(fsBold)) AddFontAttribute(Props, u"fo:", u"font-weight", u"bold");
  Props->SetProp(u"fo:color", ColorToHtmlHex(Font->Color()));
}

// The paragraph properties of a style; a right-to-left text is written right to left, on the
// side the report aligns it to (the reader places "start" on the left and "end" on the right
// whatever the direction).
TfrxXMLItem* AddParagraphAttributes(TfrxXMLItem* Parent, TfrxIEMStyle* S, bool RTL) {
  TfrxXMLItem* p = AddEl(Parent, u"style:paragraph-properties");
  switch (S->HAlign) {
    case haLeft: p->SetProp(u"fo:text-align", u"start"); break;
    case haCenter: p->SetProp(u"fo:text-align", u"center"); break;
    case haRight: p->SetProp(u"fo:text-align", u"end"); break;
    // An alignment other than left, centre and right writes no attribute, which leaves the text to
    // the alignment it inherits.
    default: break;
  }
  if (RTL) p->SetProp(u"style:writing-mode", u"rl-tb");
  if (S->GapX != 0) {
    p->SetProp(u"fo:margin-left", Cm(S->GapX));
    p->SetProp(u"fo:margin-right", Cm(S->GapX));
  }
  return p;
}

// The decimals a number format shows: for a printf-like format ("%2.2f", "%.10n") the number
// between its first "." and the conversion letter; for a picture ("#,##0.00") the run of "0"
// and "#" after its first "."; none without a ".".
Integer DecimalPlaces(const String& Format) {
  const size_t dot = Format.find(u'.');
  // Without a point there are no decimals, as in "%d" or "#,##0".
  if (dot == String::npos) return 0;
  Integer places = 0;
  // The digits after the point are read as a number, "%.10n" giving 10, while a picture is counted
  // place by place, "#,##0.00" giving 2. The cap of 1000 inside the loop keeps a long row of
  // digits from overflowing the Integer.
  if (!Format.empty() && Format[0] == u'%') {
    for (size_t k = dot + 1; k < Format.size() && Format[k] >= u'0' && Format[k] <= u'9'; ++k)
      places = std::min<Integer>(places * 10 + (Format[k] - u'0'), 1000);
  } else {
    for (size_t k = dot + 1; k < Format.size() && (Format[k] == u'0' || Format[k] == u'#'); ++k) ++places;
  }
  // As many as a number can show.
  return std::min<Integer>(places, 30);
}

// A number style that shows numbers as Format does: its decimals, grouping and texts around
// the number, in the language whose separators are the format's; a format whose negative
// numbers have a form of their own ("(1,234.50)") gets it for values below zero, the positive
// form under Name + "P0". A format whose look is unknown shows its decimals only.
void AddNumberStyle(TfrxXMLItem* Parent, const String& Name, const TfrxFormat* Format) {
  TfrxNumberLook look;
  // When the look cannot be told from the format, a plain style with the format's decimals and at
  // least one integer digit is written, without language, grouping or surrounding texts.
  if (!frxNumberLookOf(Format, look)) {
    TfrxXMLItem* ns = AddEl(Parent, u"number:number-style");
    ns->SetProp(u"style:name", Name);
    TfrxXMLItem* n = AddEl(ns, u"number:number");
    n->SetProp(u"number:decimal-places", IntToStr(DecimalPlaces(Format->FormatStr())));
    n->SetProp(u"number:min-integer-digits", u"1");
    return;
  }
  String language, country;
  Integer lcid = 0;
  // The separators select the language and country, since a number style cannot name separator
  // characters itself. The numeric code returned in lcid is not needed here.
  frxNumberLanguage(look.Decimal, look.Thousand, language, country, lcid);
  // Adds one number style to Parent: the text before the number, the number itself, the text after
  // it. The children are added in the order in which they are shown.
  auto style = [&](const String& StyleName, const String& Before, const String& After) {
    TfrxXMLItem* ns = AddEl(Parent, u"number:number-style");
    ns->SetProp(u"style:name", StyleName);
    ns->SetProp(u"number:language", language);
    ns->SetProp(u"number:country", country);
    if (!Before.empty()) AddEl(ns, u"number:text")->SetValue(EscapeXMLText(TfrxODFExport::XMLSafe(Before)));
    TfrxXMLItem* n = AddEl(ns, u"number:number");
    n->SetProp(u"number:decimal-places", IntToStr(look.Decimals));
    // Written only when the look lets some decimals vanish; where both counts agree,
    // decimal-places says it all.
    if (look.MinDecimals != look.Decimals) n->SetProp(u"number:min-decimal-places", IntToStr(look.MinDecimals));
    n->SetProp(u"number:min-integer-digits", look.LeadingZero ? u"1" : u"0");
    if (look.Thousand) n->SetProp(u"number:grouping", u"true");
    if (!After.empty()) AddEl(ns, u"number:text")->SetValue(EscapeXMLText(TfrxODFExport::XMLSafe(After)));
    return ns;
  };
  if (!look.OwnNegative) {
    style(Name, look.Prefix, look.Suffix);
    return;
  }
  // Cells name the style Name, so that one holds the negative form, and its map sends values of
  // zero and above to the "P0" style. For style N3 the value -5 is shown by N3 itself and 5 by
  // N3P0. The applied style is written ahead of the one that refers to it.
  style(Name + u"P0", look.Prefix, look.Suffix);
  TfrxXMLItem* negative = style(Name, look.NegativePrefix, look.NegativeSuffix);
  TfrxXMLItem* map = AddEl(negative, u"style:map");
  map->SetProp(u"style:condition", u"value()>=0");
  map->SetProp(u"style:apply-style-name", Name + u"P0");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The body markup

namespace {

// Narrows an ASCII name (element and attribute names are literals).
void AppendAscii(std::string& To, const char16_t* S) {
  for (; *S; ++S) To.push_back(char(*S));
}

// The characters EscapeXMLText replaces.
bool NeedsXMLEscape(Char C) { return C == 10 || C == 13 || C == 34 || C == 38 || C == 60 || C == 62; }

}  // namespace

// Plain ASCII, the usual case, is copied unit by unit, and only the rest from the first other
// character on goes through the converter. In "Größe" the "Gr" is copied and "öße" converted. The
// cut cannot split a surrogate pair, because the unit before it is ASCII.
void TfrxODFMarkup::AppendUtf8(std::string& To, StringView S) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n && S[i] < 0x80) ++i;
  const size_t at = To.size();
  To.resize(at + i);
  for (size_t k = 0; k < i; ++k) To[at + k] = char(S[k]);
  if (i < n) To += StringToUtf8(S.substr(i));
}

// Leaves the start tag without its ">" so that Attr can still add to it; the next Open or Close
// completes it. The name is kept as a pointer until the matching Close, so it has to outlive the
// element, as a literal does.
void TfrxODFMarkup::Open(const char16_t* Name) {
  // A child completes its parent's start tag. A value set on the parent before that is discarded,
  // so an element here holds either a text or children.
  if (FStartOpen) {
    Out += '>';
    FValue.clear();
  }
  Out += '<';
  AppendAscii(Out, Name);
  FNames.push_back(Name);
  FStartOpen = true;
}

// Valid only between an Open and the next Open or Close, while the start tag is unfinished;
// nothing checks this. The value is copied and escaped only when it holds a character that needs
// it.
void TfrxODFMarkup::Attr(const char16_t* Name, StringView Value) {
  Out += ' ';
  AppendAscii(Out, Name);
  Out += "=\"";
  if (std::any_of(Value.begin(), Value.end(), NeedsXMLEscape)) AppendUtf8(Out, EscapeXMLText(String(Value)));
  else AppendUtf8(Out, Value);
  Out += '"';
}

// Writes a prefix and a number without building a String, for the style name that nearly every
// cell carries: "ce" and 12 give "ce12". Prefix is not escaped, so it must be free of markup
// characters.
void TfrxODFMarkup::Attr(const char16_t* Name, const char* Prefix, Integer N) {
  Out += ' ';
  AppendAscii(Out, Name);
  Out += "=\"";
  Out += Prefix;
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, N);
  Out.append(digits, r.ptr);
  Out += '"';
}

// Ends the innermost open element. If its start tag is still unfinished it had no children: with
// no value it shrinks to "/>", otherwise the value is written as it stands, so it must already be
// escaped. Opening a, opening b and closing twice gives <a><b/></a>.
void TfrxODFMarkup::Close() {
  const char16_t* name = FNames.back();
  FNames.pop_back();
  if (FStartOpen) {
    FStartOpen = false;
    if (FValue.empty()) {
      Out += "/>";
      return;
    }
    Out += '>';
    Out += FValue;
    FValue.clear();
  }
  Out += "</";
  AppendAscii(Out, name);
  Out += '>';
}

// ---------------------------------------------------------------------------------------
// Text transformations

String TfrxODFExport::EscapeODFText(const String& S) {
  StringView v(S);
  // Only one CR LF at the very end is cut. Other line feeds are dropped in the loop below, and a
  // CR left over is removed later by ProcessControlSymbols, so callers that want lines must split
  // the text first.
  if (v.size() >= 2 && v.substr(v.size() - 2) == u"\r\n") v.remove_suffix(2);
  String out;
  out.reserve(v.size() + 8);
  for (Char c : v) switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'"': out += u"&quot;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'\n': break;
      default: out.push_back(c);
    }
  return out;
}

// Keeps runs of spaces that a reader would collapse. Works on escaped text and returns markup: "a
// b" becomes a, a plain space, <text:s/>, b.
String TfrxODFExport::ProcessSpaces(const String& S) {
  String out;
  out.reserve(S.size() + 8);
  const size_t n = S.size();
  for (size_t i = 0; i < n;) {
    if (S[i] != u' ') {
      out.push_back(S[i++]);
      continue;
    }
    size_t j = i;
    while (j < n && S[j] == u' ') ++j;
    const size_t run = j - i;
    // At the start of a paragraph a plain space would be ignored, so the whole run becomes an
    // element: two leading spaces give <text:s text:c="2"/>.
    if (i == 0) {
      out += SpaceElement(run);
    } else if (run == 1) {
      // A single space at the end would be lost in the same way and becomes an element; between
      // other characters it stays a plain space.
      if (j == n) out += SpaceElement(1);
      else out.push_back(u' ');
    } else {
      // One plain space leaves the reader a place to break the line, and the element carries the
      // others, hence run - 1.
      out.push_back(u' ');
      out += SpaceElement(run - 1);
    }
    i = j;
  }
  return out;
}

String TfrxODFExport::ProcessTabs(const String& S) {
  if (S.find(u'\t') == String::npos) return S;
  String out;
  for (Char c : S)
    if (c == u'\t') out += u"<text:tab/>";
    else out.push_back(c);
  return out;
}

String TfrxODFExport::ProcessControlSymbols(const String& S) { return KeepXMLChars(S, false); }

String TfrxODFExport::XMLSafe(const String& S) { return KeepXMLChars(S, false); }

// ---------------------------------------------------------------------------------------
// The filter

TfrxODFExport::TfrxODFExport(TComponent* AOwner)
    : TfrxCustomExportFilter(AOwner), FThumbImage(std::make_unique<TBitmap>()), FRowStyleNames(std::make_unique<TStringList>()) {
  frxrcExportsStartup();
  // GetRowStyleName looks names up with Find, which relies on the list being sorted.
  FRowStyleNames->SetSorted(true);
}

TfrxODFExport::~TfrxODFExport() = default;

String TfrxODFExport::GetDescription() const { return String(); }

TModalResult TfrxODFExport::ShowModal() {
  // With an output stream given there is no file name to ask for, so the export goes ahead without
  // the dialog.
  if (Stream()) return mrOk;
  return frxShowExportDialog<TfrxODFExportDialog>(this);
}

bool TfrxODFExport::Start() {
  // An export run on behalf of another one gets its own file name, made from the report and the
  // default extension. This precedes the check for an empty name below.
  if (SlaveExport()) SetFileName(frxSlaveExportFileName(Report(), DefaultExt()));
  // Clears the thumbnail of an earlier run; StartPage gives it the size of the new first page.
  FThumbImage->SetSize(0, 0);
  // Without a file name and without a stream there is nowhere to write, and the export does not
  // start.
  if (FileName().empty() && !Stream()) return false;
  if (!FileName().empty()) SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  FFirstPage = true;
  String tempDir;
  if (Report() && Report()->EngineOptions()) tempDir = Report()->EngineOptions()->TempDir();
  FMatrix = std::make_unique<TfrxIEMatrix>(UseFileCache(), tempDir);
  FMatrix->SetReport(Report());
  FMatrix->SetRotatedAsImage(false);
  FMatrix->SetShowProgress(ShowProgress());
  // The two settings are combined: a background is asked for only when empty lines are kept as
  // well.
  FMatrix->SetBackground(FBackground && FEmptyLines);
  FMatrix->SetBackgroundImage(false);
  FMatrix->SetPrintable(ExportNotPrintable());
  FMatrix->SetRichText(FPictureType != gpEMF);
  FMatrix->SetPlainRich(FPictureType != gpEMF);
  FMatrix->SetEmptyLines(FEmptyLines);
  FMatrix->SetWrapText(false);
  FMatrix->SetEMFPictures(true);
  FMatrix->SetInaccuracy(FWysiwyg ? 0.5L : 10.0L);
  FMatrix->SetDeleteHTMLTags(false);
  return true;
}

void TfrxODFExport::StartPage(TfrxReportPage* Page, Integer Index) {
  // Only the first page passes. Its size and margins become the first page layout, and it is the
  // page the thumbnail shows.
  if (!FFirstPage || !Page) return;
  FPageLeft = Page->LeftMargin();
  FPageTop = Page->TopMargin();
  FPageRight = Page->RightMargin();
  FPageBottom = Page->BottomMargin();
  FPageOrientation = Page->Orientation();
  FPageWidth = Page->Width();
  FPageHeight = Page->Height();
  // One side of the thumbnail, a fifth of the page: 794 units give 159 pixels. A size that is
  // zero, negative or not finite gives 0, and the cap of 4000 bounds the memory a huge page could
  // claim.
  auto side = [](Extended V) {
    if (!std::isfinite(double(V)) || V <= 0) return 0;
    return Integer(std::min<Extended>(std::round(V / 5), 4000));
  };
  FThumbImage->SetSize(side(FPageWidth), side(FPageHeight));
  if (!FThumbImage->Empty()) {
    FThumbImage->Canvas()->Brush()->SetColor(clWhite);
    FThumbImage->Canvas()->FillRect(Rect(0, 0, FThumbImage->Width(), FThumbImage->Height()));
  }
}

void TfrxODFExport::ExportObject(TfrxComponent* Obj) {
  auto* v = ObjectAs<TfrxView>(Obj);
  // Objects that are not views have nothing to put in a cell, and without a matrix there is
  // nowhere to put them.
  if (!v || !FMatrix) return;
  if (v->Name() == kODFPageBackground) {
    if (!FBackground) return;
    if (auto* pic = ObjectAs<TfrxPictureView>(v)) {
      TGraphic* g = pic->Picture() ? pic->Picture()->Graphic() : nullptr;
      // Multiplied as Int64, since the product of two large sides could overflow a 32-bit integer.
      // A background with neither picture area nor colour would add only an empty object, so it is
      // skipped.
      const Int64 area = g ? Int64(g->Width()) * g->Height() : 0;
      if (area == 0 && pic->Color() == clNone) return;
    }
  }
  if (!v->Printable() && !ExportNotPrintable()) return;
  FMatrix->AddObject(v);
  if (FFirstPage && !FThumbImage->Empty()) {
    TCanvas* c = FThumbImage->Canvas();
    c->Lock();
    try {
      // The scale of 0.2 matches the fifth to which StartPage reduced the page, so the page fills
      // the thumbnail exactly. Change both together.
      v->Draw(c, 0.2L, 0.2L, 0, 0);
    } catch (...) {
      c->Unlock();
      throw;
    }
    c->Unlock();
  }
}

void TfrxODFExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  // Cleared ahead of the checks below, so the thumbnail stops growing after the first page in any
  // case.
  FFirstPage = false;
  if (!FMatrix || !Page) return;
  // Hands the page's set-up and its break to the matrix. CollectPageLayouts reads the set-ups
  // back, and WriteBody and WriteTable split the rows at the breaks.
  FMatrix->AddPage(Page->Orientation(), Page->Width(), Page->Height(), Page->LeftMargin(), Page->TopMargin(),
                   Page->RightMargin(), Page->BottomMargin(), Page->MirrorMargins(), Index);
}

void TfrxODFExport::ProgressTick() {
  if (!FProgress) return;
  FProgress->Tick();
  // Once set, the flag stays until the next Finish. WriteBody tests it between pages, so a
  // cancelled run stops at the end of a table and not within one.
  if (FProgress->Terminated()) FCancelled = true;
}

void TfrxODFExport::Finish() {
  // An error that ended the pages leaves no file (the export driver reports it).
  if (frxExportRunAborted()) {
    FMatrix.reset();
    return;
  }
  std::unique_ptr<TfrxProgress> progress;
  FCancelled = false;
  try {
    if (ShowProgress()) {
      progress = std::make_unique<TfrxProgress>(nullptr);
      FProgress = progress.get();
    }
    if (FMatrix) {
      // The cell grid has to be prepared before BuildPackage reads rows, columns and styles from
      // it.
      FMatrix->Prepare();
      frxWriteExportOutput(Stream(), FileName(), [this](TStream* S) { BuildPackage(S); });
    }
  } catch (const Exception& e) {
    // The plain pointer is cleared before the window it points to is destroyed, so that no tick
    // can reach a window that is gone. The matrix is released before the error is reported, as
    // that may not return here.
    FProgress = nullptr;
    progress.reset();
    FMatrix.reset();
    frxHandleExportError(this, e);
    return;
  }
  FProgress = nullptr;
  progress.reset();
  FMatrix.reset();
  // Opens only what was written to a named file; output to a stream leaves nothing to open.
  if (FOpenAfterExport && !Stream() && !FileName().empty()) ShellExecute(nullptr, u"open", FileName(), u"", u"", 5);
}

// ---------------------------------------------------------------------------------------
// The package

void TfrxODFExport::BuildPackage(TStream* Stream) {
  if (!FMatrix) return;
  if (FProgress) FProgress->Execute(std::max<Integer>(FMatrix->Height() - 1, 0), GetResourceTable()->Get(u"ProgressWait"), true, true);
  String temp = GetTempFileName(String(), u"odf");
  // The name is wanted for a folder, and a file of that name would stand in the way of creating
  // it.
  DeleteFile(temp);
  FTempFolder = IncludeTrailingPathDelimiter(temp);
  if (!ForceDirectories(FTempFolder + u"Pictures") || !ForceDirectories(FTempFolder + u"Thumbnails")) {
    // The guard that removes the folder is declared further down, so this path has to clean up by
    // itself.
    RemoveFolderTree(FTempFolder);
    throw EInOutError(u"Cannot create the folder " + FTempFolder);
  }
  // Removes the folder on every way out from here on, exceptions included. The archive below is
  // declared later and so is destroyed first, before the files it was made from disappear.
  struct TRemove {
    String Folder;
    ~TRemove() { RemoveFolderTree(Folder); }
  } remove{FTempFolder};
  // Pictures are numbered from zero in each package; WritePicture counts on from here.
  FPicCount = 0;

  {
    TJPEGImage jpg;
    if (FThumbImage->Empty()) {
      // A page without a usable size has no thumbnail, so a single white pixel stands in and the
      // package still has its picture file.
      TBitmap one(1, 1, pf24bit);
      one.Canvas()->Brush()->SetColor(clWhite);
      one.Canvas()->FillRect(Rect(0, 0, 1, 1));
      jpg.Assign(&one);
    } else {
      jpg.Assign(FThumbImage.get());
    }
    jpg.SaveToFile(FTempFolder + u"Thumbnails/thumbnail.jpg");
  }
  WriteStylesXML(FTempFolder + u"styles.xml");
  // content.xml, the part that grows with the report, goes to the archive from memory.
  std::string content = WriteContent();
  if (!ForceDirectories(FTempFolder + u"META-INF")) throw EInOutError(u"Cannot create the folder META-INF");
  WriteManifest(FTempFolder + u"META-INF/manifest.xml");
  WriteMimeType(FTempFolder + u"mimetype");
  WriteMeta(FTempFolder + u"meta.xml");

  TfrxZipArchive zip;
  zip.SetRootFolder(FTempFolder);
  // Registered under the path the file would have in the folder, so it takes its place in the
  // archive without being written to disk. The string is moved, because it can be large.
  zip.SetFileData(FTempFolder + u"content.xml", std::move(content));
  zip.AddDir(FTempFolder);
  if (FProgress) {
    FProgress->Execute(zip.FileCount(), GetResourceTable()->Get(u"ProgressWait"), true, true);
    zip.OnProgress = [this](TObject*) { FProgress->Tick(); };
  }
  zip.SaveToStream(Stream);
}

void TfrxODFExport::WriteMimeType(const String& FileName) {
  // FExportType is the last part of the media type, "spreadsheet" or "text". The manifest's entry
  // for "/" is built from the same value, so the two agree.
  WriteFileBytes(FileName, "application/vnd.oasis.opendocument." + StringToUtf8(FExportType));
}

void TfrxODFExport::WriteMeta(const String& FileName) {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetName(u"office:document-meta");
  root->SetProp(u"xmlns:office", frxODFNamespaces[0].Name);
  root->SetProp(u"xmlns:xlink", frxODFNamespaces[6].Name);
  root->SetProp(u"xmlns:dc", frxODFNamespaces[7].Name);
  root->SetProp(u"xmlns:meta", frxODFNamespaces[8].Name);
  TfrxXMLItem* meta = AddEl(root, u"office:meta");
  AddEl(meta, u"meta:generator")->SetValue(kGenerator);
  // The creator is free text: characters that XML cannot carry are removed first, then the markup
  // characters are escaped, because SetValue takes finished markup.
  AddEl(meta, u"meta:initial-creator")->SetValue(EscapeXMLText(XMLSafe(FCreator)));
  // Gives the form 2024-03-09T14:05:00. In this format language "nn" stands for minutes, "mm"
  // being the month. The dialog sets the time in Store.
  AddEl(meta, u"meta:creation-date")
      ->SetValue(FormatDateTime(u"yyyy'-'mm'-'dd'T'hh':'nn':'ss", CreationTime()));
  SaveXML(doc, FileName, true);
}

void TfrxODFExport::WriteManifest(const String& FileName) {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetName(u"manifest:manifest");
  root->SetProp(u"xmlns:manifest", u"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
  auto entry = [&](const String& Type, const String& Path) {
    TfrxXMLItem* e = AddEl(root, u"manifest:file-entry");
    e->SetProp(u"manifest:media-type", Type);
    e->SetProp(u"manifest:full-path", Path);
  };
  entry(u"application/vnd.oasis.opendocument." + FExportType, u"/");
  entry(u"text/xml", u"content.xml");
  entry(u"text/xml", u"styles.xml");
  entry(u"text/xml", u"meta.xml");
  const String ext = GetPictureExtension(FPictureType);
  const String type = MediaTypeOfExtension(u"." + ext);
  // Rebuilds the names that WritePicture gave the files, Pic0 up to FPicCount - 1 with the same
  // extension. A change to the naming has to be made in both places.
  for (Integer i = 0; i < FPicCount; ++i) entry(type, u"Pictures/Pic" + IntToStr(i) + u"." + ext);
  SaveXML(doc, FileName, true);
}

void TfrxODFExport::WriteStylesXML(const String& FileName) {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetName(u"office:document-styles");
  SetNamespaces(root);
  const String lang = LowerCase(XMLSafe(FLanguage)), country = UpperCase(XMLSafe(FLanguage));

  TfrxXMLItem* styles = AddEl(root, u"office:styles");
  TfrxXMLItem* def = AddEl(styles, u"style:default-style");
  def->SetProp(u"style:family", u"paragraph");
  TfrxXMLItem* pp = AddEl(def, u"style:paragraph-properties");
  pp->SetProp(u"style:text-autospace", u"ideograph-alpha");
  pp->SetProp(u"style:punctuation-wrap", u"hanging");
  pp->SetProp(u"style:line-break", u"strict");
  pp->SetProp(u"style:writing-mode", u"page");
  TfrxXMLItem* tp = AddEl(def, u"style:text-properties");
  tp->SetProp(u"fo:color", u"#000000");
  tp->SetProp(u"style:font-name", u"Times New Roman");
  tp->SetProp(u"fo:font-size", u"12pt");
  tp->SetProp(u"fo:language", lang);
  tp->SetProp(u"fo:country", country);
  tp->SetProp(u"style:font-name-asian", u"Arial Unicode MS");
  tp->SetProp(u"style:font-size-asian", u"12pt");
  tp->SetProp(u"style:language-asian", lang);
  tp->SetProp(u"style:country-asian", country);
  tp->SetProp(u"style:font-name-complex", u"Tahoma1");
  tp->SetProp(u"style:font-size-complex", u"12pt");
  tp->SetProp(u"style:language-complex", lang);
  tp->SetProp(u"style:country-complex", country);
  // The parent style that every cell and paragraph style of the content names.
  for (const char16_t* family : {u"table-cell", u"paragraph"}) {
    TfrxXMLItem* s = AddEl(styles, u"style:style");
    s->SetProp(u"style:name", u"Default");
    s->SetProp(u"style:family", family);
  }

  // One page layout and master page per distinct page set-up, so a landscape page or a page
  // of its own size prints as such.
  CollectPageLayouts();
  TfrxXMLItem* automatic = AddEl(root, u"office:automatic-styles");
  // Layout k is "pm" with k + 1 here, and its master page below is "PageDef" for the first and
  // "PageDef2", "PageDef3" and so on for the others. The table styles in WriteContent build the
  // same master page names.
  for (size_t k = 0; k < FLayouts.size(); ++k) {
    const TPageLayout& l = FLayouts[k];
    TfrxXMLItem* layout = AddEl(automatic, u"style:page-layout");
    layout->SetProp(u"style:name", u"pm" + IntToStr(Integer(k) + 1));
    TfrxXMLItem* lp = AddEl(layout, u"style:page-layout-properties");
    // Page sizes are in report units at 37.8 a centimetre, margins in millimetres: a width of
    // 793.8 gives "21.0cm", a margin of 10 gives "1.000cm". Table cells use 38.5 units a
    // centimetre instead.
    lp->SetProp(u"fo:page-width", Fixed(1, l.Width / 37.8L) + u"cm");
    lp->SetProp(u"fo:page-height", Fixed(1, l.Height / 37.8L) + u"cm");
    lp->SetProp(u"fo:margin-top", Fixed(3, l.Top / 10) + u"cm");
    lp->SetProp(u"fo:margin-bottom", Fixed(3, l.Bottom / 10) + u"cm");
    lp->SetProp(u"fo:margin-left", Fixed(3, l.Left / 10) + u"cm");
    lp->SetProp(u"fo:margin-right", Fixed(3, l.Right / 10) + u"cm");
    // A portrait first layout goes without the attribute; later layouts state their orientation
    // either way.
    if (k > 0 || l.Orientation == poLandscape)
      lp->SetProp(u"style:print-orientation", l.Orientation == poLandscape ? u"landscape" : u"portrait");
  }

  String header, footer;
  // Texts marked as header or footer are gathered from the whole matrix, and every master page
  // gets the same result. They end up in a single paragraph, since Prepared removes line breaks.
  for (Integer i = 0; i < FMatrix->GetObjectsCount(); ++i) {
    TfrxIEMObject* o = FMatrix->GetObjectById(i);
    if (!o) continue;
    if (o->Header()) header += MemoText(o);
    if (o->Footer()) footer += MemoText(o);
  }
  TfrxXMLItem* masters = AddEl(root, u"office:master-styles");
  for (size_t k = 0; k < FLayouts.size(); ++k) {
    TfrxXMLItem* master = AddEl(masters, u"style:master-page");
    master->SetProp(u"style:name", k == 0 ? String(u"PageDef") : u"PageDef" + IntToStr(Integer(k) + 1));
    master->SetProp(u"style:page-layout-name", u"pm" + IntToStr(Integer(k) + 1));
    if (!header.empty()) AddEl(AddEl(master, u"style:header"), u"text:p")->SetValue(Prepared(header));
    if (!footer.empty()) AddEl(AddEl(master, u"style:footer"), u"text:p")->SetValue(Prepared(footer));
  }
  SaveXML(doc, FileName, true);
}

// Reduces the pages' set-ups to distinct ones and notes which one each page uses. With pages set
// up as A, B, A and a first page of A, FLayouts holds A and B and FPageLayout holds 0, 1, 0.
void TfrxODFExport::CollectPageLayouts() {
  FLayouts.clear();
  FPageLayout.clear();
  // The first page's set-up, as the first page gave it, is always the first layout.
  FLayouts.push_back({FPageWidth, FPageHeight, FPageLeft, FPageTop, FPageRight, FPageBottom, FPageOrientation});
  for (Integer p = 0; p < FMatrix->GetPagesCount(); ++p) {
    const TPageLayout l{FMatrix->GetPageWidth(p),   FMatrix->GetPageHeight(p),  FMatrix->GetPageLMargin(p),
                        FMatrix->GetPageTMargin(p), FMatrix->GetPageRMargin(p), FMatrix->GetPageBMargin(p),
                        FMatrix->GetPageOrientation(p)};
    auto it = std::find(FLayouts.begin(), FLayouts.end(), l);
    // Insert returns an iterator to the new element, which keeps "it" valid even when the vector
    // moves its storage.
    if (it == FLayouts.end()) it = FLayouts.insert(FLayouts.end(), l);
    FPageLayout.push_back(Integer(it - FLayouts.begin()));
  }
}

String TfrxODFExport::TableStyleName(Integer Page) const {
  // A page without a recorded layout falls back to the first one, whose style "ta1" exists in each
  // document.
  const Integer k = Page >= 0 && size_t(Page) < FPageLayout.size() ? FPageLayout[size_t(Page)] : 0;
  return u"ta" + IntToStr(k + 1);
}

std::string TfrxODFExport::WriteContent() {
  // Forgets the styles of the previous run. The remembered row style matters most: a name left
  // over from another document would be handed out without its style being in this one.
  FRowStyleNames->Clear();
  FLastRowStyle = {};
  FStyles.clear();
  const bool text = FExportType == u"text";
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetName(u"office:document-content");
  SetNamespaces(root);
  AddEl(root, u"office:scripts");

  // Font faces.
  TfrxXMLItem* faces = AddEl(root, u"office:font-face-decls");
  {
    // Sorted and without duplicates, so a font shared by many styles is declared once.
    TStringList names;
    names.SetSorted(true);
    names.SetDuplicates(dupIgnore);
    for (Integer i = 0; i < FMatrix->GetStylesCount(); ++i)
      if (TfrxIEMStyle* s = FMatrix->GetStyleById(i)) names.Add(XMLSafe(s->Font->Name()));
    for (Integer i = 0; i < names.Count(); ++i) {
      TfrxXMLItem* f = AddEl(faces, u"style:font-face");
      f->SetProp(u"style:name", names.Strings(i));
      f->SetProp(u"svg:font-family", u"'" + names.Strings(i) + u"'");
      f->SetProp(u"style:font-pitch", u"variable");
    }
  }

  // Kept in a member because GetRowStyleName and GetSpanStyleName add further styles to it while
  // the body is being written.
  FStyleNode = AddEl(root, u"office:automatic-styles");
  TfrxXMLItem* pb = AddEl(FStyleNode, u"style:style");
  pb->SetProp(u"style:name", u"pagebreak");
  pb->SetProp(u"style:family", u"paragraph");
  pb->SetProp(u"style:parent-style-name", u"Default");
  AddEl(pb, u"style:paragraph-properties")->SetProp(u"fo:break-after", u"page");

  {
    // Widths are compared after rounding to three decimals, so columns that differ by less share
    // one style. The rounded text is part of the name: 77 units give "co2.000". WriteBody computes
    // the names again with the same formula.
    std::set<String> widths;
    for (Integer x = 1; x < FMatrix->Width(); ++x)
      widths.insert(Fixed(3, (FMatrix->GetCellXPos(x) - FMatrix->GetCellXPos(x - 1)) / 38.5L));
    for (const String& w : widths) {
      TfrxXMLItem* s = AddEl(FStyleNode, u"style:style");
      s->SetProp(u"style:name", u"co" + w);
      s->SetProp(u"style:family", u"table-column");
      TfrxXMLItem* p = AddEl(s, u"style:table-column-properties");
      p->SetProp(u"fo:break-before", u"auto");
      p->SetProp(u"style:column-width", w + u"cm");
    }
  }
  // At least one table style is written, as "ta1" is the name that WriteTable and TableStyleName
  // fall back on.
  for (size_t k = 0; k < std::max<size_t>(FLayouts.size(), 1); ++k) {
    TfrxXMLItem* ta = AddEl(FStyleNode, u"style:style");
    ta->SetProp(u"style:name", u"ta" + IntToStr(Integer(k) + 1));
    ta->SetProp(u"style:family", u"table");
    ta->SetProp(u"style:master-page-name", k == 0 ? String(u"PageDef") : u"PageDef" + IntToStr(Integer(k) + 1));
    TfrxXMLItem* tap = AddEl(ta, u"style:table-properties");
    tap->SetProp(u"table:display", u"true");
    tap->SetProp(u"style:writing-mode", u"lr-tb");
  }
  // The style of covered cells, the places that lie under a spanning cell; WriteRow names it.
  TfrxXMLItem* ceb = AddEl(FStyleNode, u"style:style");
  ceb->SetProp(u"style:name", u"ceb");
  ceb->SetProp(u"style:family", u"table-cell");
  ceb->SetProp(u"style:display", u"false");

  const Integer styleCount = FMatrix->GetStylesCount();
  auto numeric = [](TfrxIEMStyle* S) { return S && S->DisplayFormat() && S->DisplayFormat()->Kind() == fkNumeric; };
  for (Integer i = 0; i < styleCount; ++i) {
    TfrxIEMStyle* s = FMatrix->GetStyleById(i);
    // A text document has no number cells, see WriteCell, so it needs no number styles. The
    // style's index is in the name, which lets the cell style below refer to it.
    if (text || !numeric(s)) continue;
    AddNumberStyle(FStyleNode, u"N" + IntToStr(i), s->DisplayFormat());
  }
  // A style of the cells or paragraphs, under the document's default style.
  const auto AddDefaultChildStyle = [this](const String& Name, const char16_t* Family) {
    TfrxXMLItem* st = AddEl(FStyleNode, u"style:style");
    st->SetProp(u"style:name", Name);
    st->SetProp(u"style:family", Family);
    st->SetProp(u"style:parent-style-name", u"Default");
    return st;
  };
  // Right-to-left texts get variants of their styles.
  FRTLStyles.clear();
  // Notes the styles used by at least one right-to-left text. Only these get the extra "r"
  // variant, and WriteCell asks the same set before it names one.
  for (Integer i = 0; i < FMatrix->GetObjectsCount(); ++i)
    if (TfrxIEMObject* o = FMatrix->GetObjectById(i); o && o->IsText() && o->RTL()) FRTLStyles.insert(o->StyleIndex());
  for (Integer i = 0; i < styleCount; ++i) {
    TfrxIEMStyle* s = FMatrix->GetStyleById(i);
    if (!s) continue;
    for (const bool rtl : {false, true}) {
      if (rtl && !FRTLStyles.count(i)) continue;
      TfrxXMLItem* st = AddDefaultChildStyle(u"ce" + IntToStr(i) + (rtl ? u"r" : u""), u"table-cell");
      if (!text && numeric(s)) st->SetProp(u"style:data-style-name", u"N" + IntToStr(i));
      // In a spreadsheet the font and alignment belong to the cell style. A text document carries
      // them in the paragraph styles "p" further down, and its cell style keeps background,
      // borders and vertical placement.
      if (!text) {
        AddFontAttributes(AddEl(st, u"style:text-properties"), s->Font.get(), true);
        AddParagraphAttributes(st, s, rtl);
      }
      TfrxXMLItem* cp = AddEl(st, u"style:table-cell-properties");
      cp->SetProp(u"fo:background-color", s->Color == clNone ? String(u"transparent") : ColorToHtmlHex(s->Color));
      cp->SetProp(u"style:repeat-content", u"false");
      if (s->Rotation > 0) {
        cp->SetProp(u"style:rotation-angle", IntToStr(s->Rotation));
        cp->SetProp(u"style:rotation-align", u"none");
      }
      cp->SetProp(u"style:vertical-align", s->VAlign == vaTop ? u"top" : s->VAlign == vaBottom ? u"bottom" : u"middle");
      // A text document's cell holds its text from edge to edge, as the report's object does.
      if (text) cp->SetProp(u"fo:padding", u"0cm");
      // One description serves all four sides: a solid black frame of width 1 gives "0.026cm solid
      // #000000". Sides the frame does not have get no attribute.
      const String border = Fixed(3, Extended(s->FrameWidth) / 38.5L) + u"cm " +
                            (s->FrameStyle == fsDouble ? u"double" : u"solid") + u" " + ColorToHtmlHex(s->FrameColor);
      if (s->FrameTyp.Contains(ftLeft)) cp->SetProp(u"fo:border-left", border);
      if (s->FrameTyp.Contains(ftRight)) cp->SetProp(u"fo:border-right", border);
      if (s->FrameTyp.Contains(ftTop)) cp->SetProp(u"fo:border-top", border);
      if (s->FrameTyp.Contains(ftBottom)) cp->SetProp(u"fo:border-bottom", border);
      if (s->WordWrap) cp->SetProp(u"fo:wrap-option", u"wrap");
    }
  }
  if (text) {
    TfrxXMLItem* pbs = AddEl(FStyleNode, u"style:style");
    pbs->SetProp(u"style:name", u"pb");
    pbs->SetProp(u"style:family", u"paragraph");
    pbs->SetProp(u"style:display", u"false");
    for (Integer i = 0; i < styleCount; ++i) {
      TfrxIEMStyle* s = FMatrix->GetStyleById(i);
      if (!s) continue;
      for (const bool rtl : {false, true}) {
        if (rtl && !FRTLStyles.count(i)) continue;
        TfrxXMLItem* st = AddDefaultChildStyle(u"p" + IntToStr(i) + (rtl ? u"r" : u""), u"paragraph");
        TfrxXMLItem* tp = AddEl(st, u"style:text-properties");
        tp->SetProp(u"fo:letter-spacing", Fixed(4, s->CharSpacing / 96) + u"in");
        AddFontAttributes(tp, s->Font.get(), true);
        // A turned text keeps its turn (the reader turns text by quarter turns).
        if (s->Rotation == 90 || s->Rotation == 270) tp->SetProp(u"style:text-rotation-angle", IntToStr(s->Rotation));
        TfrxXMLItem* pp = AddParagraphAttributes(st, s, rtl);
        // Lines as far apart as the report sets them and as wide, at the scale of the
        // document's cells (38.5 units a centimetre), so a cell holds the lines its object
        // holds: the reader's own spacing of some faces is taller and would push the last
        // line of a full cell out of sight.
        const Extended pitch = (Extended(s->Font->Size()) * 96 / 72 + s->LineSpacing) * 72 / 2.54L / 38.5L;
        if (s->Rotation == 0 && pitch > 0) {
          pp->SetProp(u"fo:line-height", Fixed(2, pitch) + u"pt");
          tp->SetProp(u"style:text-scale", u"98%");
        }
      }
    }
  }
  TfrxXMLItem* gr = AddEl(FStyleNode, u"style:style");
  gr->SetProp(u"style:name", u"gr1");
  gr->SetProp(u"style:family", u"graphic");
  TfrxXMLItem* gp = AddEl(gr, u"style:graphic-properties");
  const char16_t* graphic[][2] = {{u"draw:stroke", u"none"},
                                  {u"draw:fill", u"none"},
                                  {u"draw:textarea-horizontal-align", u"left"},
                                  {u"draw:textarea-vertical-align", u"top"},
                                  {u"draw:color-mode", u"standard"},
                                  {u"draw:luminance", u"0%"},
                                  {u"draw:contrast", u"0%"},
                                  {u"draw:gamma", u"100%"},
                                  {u"draw:red", u"0%"},
                                  {u"draw:green", u"0%"},
                                  {u"draw:blue", u"0%"},
                                  {u"fo:clip", u"rect(0cm 0cm 0cm 0cm)"},
                                  {u"draw:image-opacity", u"100%"},
                                  {u"style:mirror", u"none"}};
  for (const auto& a : graphic) gp->SetProp(a[0], a[1]);

  // The body has to be written before the tree is saved: it adds row and span styles to
  // FStyleNode, which stands ahead of the body in the document. Saved earlier, the file would name
  // styles it does not define.
  WriteBody(AddEl(root, u"office:body"));
  // The document is written around its body, which keeps the bytes it was built with (the
  // body's part is the last element opened, so the last marker is the one in it).
  doc.AutoIndent = false;
  TMemoryStream around;
  doc.SaveToStream(&around);
  const std::string_view all(static_cast<const char*>(around.Memory()), size_t(around.Size()));
  std::string content;
  if (FBodyMarkup.empty()) {
    content.assign(all);
  } else {
    const size_t at = all.rfind(kBodyMarker);
    // Without the marker there is no place for the tables, and an error is better than a document
    // without its content.
    if (at == std::string_view::npos) throw EInOutError(u"Cannot write content.xml");
    content = std::move(FBodyMarkup);
    // The body's buffer is kept, with the text before the marker put in front and the text after
    // it appended. This avoids a second full copy of what may be a very large string.
    content.insert(0, all.data(), at);
    const size_t rest = at + std::char_traits<char>::length(kBodyMarker);
    content.append(all.data() + rest, all.size() - rest);
  }
  // Swapping with an empty string gives the memory back, which clear would keep.
  std::string().swap(FBodyMarkup);
  // The node belongs to the local document and dies with it, so the pointer must not stay behind.
  FStyleNode = nullptr;
  FStyles.clear();
  return content;
}

void TfrxODFExport::WriteBody(TfrxXMLItem* Body) {
  TfrxXMLItem* part;
  if (FExportType == u"text") {
    part = AddEl(Body, u"office:text");
    part->SetProp(u"text:use-soft-page-breaks", u"true");
  } else {
    part = AddEl(Body, u"office:spreadsheet");
  }
  // The tables go into the part as its value, written as it stands.
  TfrxODFMarkup m;
  // Room for the usual cell and row markup (a text cell of a list takes about 130 bytes), so
  // the text is not copied as it grows; pages never written are never touched.
  m.Out.reserve(size_t(FMatrix->GetObjectsCount()) * 160 + size_t(std::max<Integer>(FMatrix->Height(), 0)) * 96 + 4096);
  // Worked out once for all tables, as each table lists the same columns from the left.
  FColumnStyles.clear();
  for (Integer x = 0; x <= FMatrix->Width() - 2; ++x)
    FColumnStyles.push_back(u"co" + Fixed(3, (FMatrix->GetCellXPos(x + 1) - FMatrix->GetCellXPos(x)) / 38.5L));
  const Integer pages = FMatrix->GetPagesCount();
  Integer p = 0, f = 0;
  if (!FSingleSheet) {
    // The matrix stores edges, so Height edges enclose Height - 1 rows and the last row is Height
    // - 2. The same holds for columns.
    for (Integer y = 0; y <= FMatrix->Height() - 2; ++y) {
      // Row y is the first of the next page when its top reaches the break of page p, so the
      // finished page has rows f to y - 1. With rows at 0, 400 and 1000 and a break at 1000, y = 2
      // writes rows 0 and 1, and f becomes 2.
      if (p < pages && FMatrix->GetCellYPos(y) >= FMatrix->GetPageBreak(p)) {
        WriteTable(m, f, y - 1, p);
        if (FExportPageBreaks) {
          m.Open(u"text:p");
          m.Attr(u"text:style-name", u"pagebreak");
          m.Close();
        }
        ProgressTick();
        ++p;
        f = y;
        if (FCancelled) break;
      }
    }
  }
  if (!FCancelled) {
    // The last page has no following row to close it, so it is written here; with a single sheet
    // this call writes everything. A cancelled run skips it but still passes on the tables
    // finished so far.
    WriteTable(m, f, FMatrix->Height() - 2, FSingleSheet ? 0 : p);
    ProgressTick();
  }
  FBodyMarkup = std::move(m.Out);
  // The marker is set only when there is markup to take its place, which is the case WriteContent
  // searches for.
  if (!FBodyMarkup.empty()) part->SetValue(Utf8ToString(kBodyMarker));
}

void TfrxODFExport::WriteTable(TfrxODFMarkup& M, Integer First, Integer Last, Integer Page) {
  // A row is empty when no object covers any of its cells. Such rows are trimmed at both ends of
  // the table only; those between objects stay, as they hold the distance.
  auto isEmpty = [this](Integer y) {
    for (Integer x = 0; x < FMatrix->Width(); ++x)
      if (FMatrix->GetCell(x, y) >= 0) return false;
    return true;
  };
  while (Last >= First && isEmpty(Last)) --Last;
  while (First <= Last && isEmpty(First)) ++First;
  // A text document's table ends with its last column that holds an object: columns of the
  // other pages' objects past it would make it wider than its own page, which the reader
  // shrinks it to.
  FTableColumns = FMatrix->Width() - 1;
  if (FExportType == u"text") {
    // Scans from the right and only down to the widest column found so far, so later rows cost
    // little. Objects reaching column 2 in one row and column 5 in another give a last of 5 and
    // six columns.
    Integer last = -1;
    for (Integer y = First; y <= Last; ++y)
      for (Integer x = FTableColumns - 1; x > last; --x)
        if (FMatrix->GetCell(x, y) >= 0) {
          last = x;
          break;
        }
    FTableColumns = last + 1;
  }
  M.Open(u"table:table");
  M.Attr(u"table:name", GetResourceTable()->GetTextById(8322) + u" " + IntToStr(Page + 1));
  M.Attr(u"table:style-name", FSingleSheet ? String(u"ta1") : TableStyleName(Page));
  M.Attr(u"table:print", u"false");
  for (Integer x = 0; x < FTableColumns && size_t(x) < FColumnStyles.size(); ++x) {
    M.Open(u"table:table-column");
    M.Attr(u"table:style-name", FColumnStyles[size_t(x)]);
    M.Close();
  }
  const Integer pages = FMatrix->GetPagesCount();
  for (Integer y = First; y <= Last; ++y) {
    // Matters when one table runs over several pages, as with a single sheet: the first row at or
    // past a break gets a style that starts a new page, and Page moves on to the next break.
    const bool brk = FExportPageBreaks && Page < pages && FMatrix->GetCellYPos(y) >= FMatrix->GetPageBreak(Page);
    WriteRow(M, y, brk);
    if (brk) ++Page;
  }
  M.Close();
}

// Returns the name of a row style and creates the style at its first use. Only valid while
// WriteContent runs, since it adds to FStyleNode. Row y needs the edge y + 1, so y may be at most
// Height - 2.
String TfrxODFExport::GetRowStyleName(Integer y, bool PageBreak) {
  const Extended height = FMatrix->GetCellYPos(y + 1) - FMatrix->GetCellYPos(y);
  // Rows of a list mostly share their height: the last name found is asked for again.
  if (FLastRowStyle.Valid && FLastRowStyle.Height == height && FLastRowStyle.Break == PageBreak)
    return FLastRowStyle.Name;
  const String h = Fixed(3, height / 38.5L);
  // The name holds all that sets the styles apart: 38.5 units give "ro1.000", and "ro1.000b" when
  // the row begins a page. Heights equal to three decimals share a style.
  String name = u"ro" + h + (PageBreak ? u"b" : u"");
  Integer index;
  if (!FRowStyleNames->Find(name, index)) {
    FRowStyleNames->Add(name);
    TfrxXMLItem* s = AddEl(FStyleNode, u"style:style");
    s->SetProp(u"style:name", name);
    s->SetProp(u"style:family", u"table-row");
    TfrxXMLItem* p = AddEl(s, u"style:table-row-properties");
    p->SetProp(u"fo:break-before", PageBreak ? u"page" : u"auto");
    p->SetProp(u"style:row-height", h + u"cm");
  }
  FLastRowStyle = {true, height, PageBreak, name};
  return name;
}

// Writes one row from left to right. An object's Counter tells whether its cell has been written:
// 0 means not yet. An object three columns wide and two rows high gives a cell and two covered
// cells in its first row and three covered cells in the second. Counters have to be zero when a
// document begins.
void TfrxODFExport::WriteRow(TfrxODFMarkup& M, Integer y, bool PageBreak) {
  M.Open(u"table:table-row");
  M.Attr(u"table:style-name", GetRowStyleName(y, PageBreak));
  Integer pending = 0;
  // Writes the covered cells gathered so far as one repeated element. It has to run before any
  // other cell and at the end of the row, or the cells after them would move to the wrong columns.
  auto flush = [&]() {
    if (pending <= 0) return;
    M.Open(u"table:covered-table-cell");
    M.Attr(u"table:style-name", u"ceb");
    if (pending > 1) M.Attr(u"table:number-columns-repeated", IntToStr(pending));
    M.Close();
    pending = 0;
  };
  for (Integer x = 0; x < FTableColumns; ++x) {
    const Integer id = FMatrix->GetCell(x, y);
    TfrxIEMObject* obj = id >= 0 ? FMatrix->GetObjectById(id) : nullptr;
    if (!obj) {
      flush();
      M.Open(u"table:table-cell");
      M.Close();
    } else if (obj->Counter() != 0) {
      ++pending;
    } else {
      flush();
      // Rows are visited top down and columns left to right, so the first visit is the object's
      // top left cell, where the spanning cell belongs. Later visits find the counter set and
      // count as covered.
      obj->SetCounter(1);
      Integer ox, oy, dx, dy;
      FMatrix->GetObjectPos(id, ox, oy, dx, dy);
      WriteCell(M, obj, dx, dy);
    }
  }
  flush();
  M.Close();
}

void TfrxODFExport::WriteCell(TfrxODFMarkup& M, TfrxIEMObject* Obj, Integer DX, Integer DY) {
  const bool text = FExportType == u"text";
  M.Open(u"table:table-cell");
  // The "r" style is named only if WriteContent created it, so a cell does not refer to a missing
  // style.
  const bool rtl = Obj->IsText() && Obj->RTL() && FRTLStyles.count(Obj->StyleIndex());
  if (rtl) M.Attr(u"table:style-name", u"ce" + IntToStr(Obj->StyleIndex()) + u"r");
  else M.Attr(u"table:style-name", "ce", Obj->StyleIndex());
  if (DX > 1 || DY > 1) {
    M.Attr(u"table:number-columns-spanned", IntToStr(DX));
    M.Attr(u"table:number-rows-spanned", IntToStr(DY));
  }
  if (!Obj->IsText()) {
    const bool hasMeta = Obj->HasMetafile() && Obj->Metafile() && Obj->Metafile()->Width() > 0;
    if (Obj->Image() || hasMeta) {
      // In a text document a frame needs a paragraph around it; in a spreadsheet it sits directly
      // in the cell.
      if (text) M.Open(u"text:p");
      WritePicture(M, Obj);
      if (text) M.Close();
    }
    M.Close();
    return;
  }
  TfrxIEMStyle* style = Obj->Style();
  const String pStyle = text ? u"p" + IntToStr(Obj->StyleIndex()) + (rtl ? u"r" : u"") : String();
  // The lines, split at every break; a single line without breaks is its own only line and is
  // read from the object's text as it stands.
  std::vector<StringView>& lines = FCellLines;
  std::vector<String>& split = FCellSplit;
  split.clear();
  const bool peeked = Obj->PeekMemoLines(lines);
  // An empty single line is left to SplitLines, which returns no lines for it, so the cell gets no
  // paragraph.
  const bool single = peeked && lines.size() == 1 && !lines[0].empty() && lines[0].find_first_of(u"\r\n") == StringView::npos;
  if (!single) {
    split = SplitLines(MemoText(Obj));
    lines.assign(split.begin(), split.end());
  }
  auto setValue = [&M](StringView Line) {
    if (PreparedAsIs(Line)) M.SetValue(Line);
    else M.SetValue(Prepared(String(Line)));
  };

  // A text document shows every text as the report does: its table cells are no number
  // cells, which the reader would show in its own way.
  if (!text && style && style->DisplayFormat() && style->DisplayFormat()->Kind() == fkNumeric) {
    // A number when the text shows the object's value (the cell's value is that value, its
    // style shows it as the report does), or, for a text without a value, when the text is
    // exactly what the format makes of a number; a text that holds other words besides
    // ("Sum: 799.10") is a text as shown.
    String shown;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) shown += u'\n';
      shown += lines[i];
    }
    // The object's own number is preferred. Only without one is the shown text read back through
    // its format, and if that fails too, the cell falls through to the string form below.
    Extended value = 0;
    String number;
    if (Obj->HasNumber()) number = frxPointNumberText(Obj->Number());
    if (!number.empty() || frxReadShownNumber(shown, style->DisplayFormat(), value, &number)) {
      // Type and value are attributes of the cell, so they must come before the paragraph is
      // opened.
      M.Attr(u"office:value-type", u"float");
      M.Attr(u"office:value", number);
      M.Open(u"text:p");
      if (text) M.Attr(u"text:style-name", pStyle);
      setValue(shown);
      M.Close();
      M.Close();
      return;
    }
  }
  M.Attr(u"office:value-type", u"string");
  const String& url = Obj->URL();
  // A URL that begins with "#" or "@" gets no link, and its text is written plainly.
  const bool link = !url.empty() && url[0] != u'#' && url[0] != u'@';
  for (const StringView line : lines) {
    M.Open(u"text:p");
    if (text) M.Attr(u"text:style-name", pStyle);
    if (link) {
      M.Open(u"text:a");
      M.Attr(u"xlink:href", XMLSafe(url));
    }
    // Each line is parsed by itself and starts with the style's own font, so a tag opened on one
    // line does not reach into the next.
    if (Obj->HTMLTags()) WriteHTMLSpans(M, String(line), style);
    else setValue(line);
    if (link) M.Close();
    M.Close();
  }
  M.Close();
}

// Writes a line with HTML tags as spans of equal colour and font style. ExpandHTMLTags takes the
// tags out of the text and leaves one entry for each remaining character, which the loop groups
// into runs: a<b>bc</b>d gives the spans "a", "bc" and "d".
void TfrxODFExport::WriteHTMLSpans(TfrxODFMarkup& M, const String& Line, TfrxIEMStyle* Style) {
  if (Line.empty()) return;
  TfrxHTMLTagsList tags;
  tags.SetAllowTags(true);
  TFont* font = Style ? Style->Font.get() : nullptr;
  tags.SetDefaults(font ? font->Color() : clBlack, font ? font->Size() : 10, font ? font->Style() : TFontStyles{});
  String plain = Line;
  tags.ExpandHTMLTags(plain);
  TfrxHTMLTags* line = tags.Count() > 0 ? tags[tags.Count() - 1] : nullptr;
  const Integer n = Integer(plain.size());
  // With fewer entries than characters the loop would read past the end of the list, so the text
  // is written without spans.
  if (!line || line->Count() < n) {
    M.SetValue(Prepared(plain));
    return;
  }
  Integer start = 0;
  while (start < n) {
    const TfrxHTMLTag* t = line->GetItems(start);
    Integer end = start + 1;
    while (end < n) {
      const TfrxHTMLTag* u = line->GetItems(end);
      if (u->Color != t->Color || !(u->Style == t->Style)) break;
      ++end;
    }
    M.Open(u"text:span");
    M.Attr(u"text:style-name", GetSpanStyleName(t->Color, t->Style));
    // Prepared sees one run at a time, so a space at the edge of a run is turned into an element
    // and is not lost between spans.
    M.SetValue(Prepared(plain.substr(size_t(start), size_t(end - start))));
    M.Close();
    start = end;
  }
}

// Returns the text style for a colour and font style, adding it to the document at its first use.
// The search is linear, as a report has few such combinations. Names count up as "ss-1", "ss-2",
// and WriteContent clears the list for each document.
String TfrxODFExport::GetSpanStyleName(TColor Color, TFontStyles Style) {
  for (const auto& s : FStyles)
    if (s->Color == Color && s->Style == Style) return s->Name;
  auto s = std::make_unique<TSpanStyle>();
  s->Color = Color;
  s->Style = Style;
  s->Name = u"ss-" + IntToStr(Integer(FStyles.size()) + 1);
  TfrxXMLItem* st = AddEl(FStyleNode, u"style:style");
  st->SetProp(u"style:name", s->Name);
  st->SetProp(u"style:family", u"text");
  // One text-properties element with every attribute: readers keep only one such element.
  TfrxXMLItem* tp = AddEl(st, u"style:text-properties");
  tp->SetProp(u"fo:color", ColorToHtmlHex(Color));
  if (Style.Contains(fsItalic))
    for (const char16_t* a : {u"fo:font-style", u"style:font-style-asian", u"style:font-style-complex"})
      tp->SetProp(a, u"italic");
  if (Style.Contains(fsBold))
    for (const char16_t* a : {u"fo:font-weight", u"style:font-weight-asian", u"style:font-weight-complex"})
      tp->SetProp(a, u"bold");
  if (Style.Contains(fsUnderline)) {
    tp->SetProp(u"style:text-underline-style", u"solid");
    tp->SetProp(u"style:text-underline-width", u"auto");
    tp->SetProp(u"style:text-underline-color", u"font-color");
  }
  String name = s->Name;
  FStyles.push_back(std::move(s));
  return name;
}

// Saves the object's picture in the package folder and writes the frame that refers to it. The
// call opens and closes its own elements, so the caller's cell or paragraph stays open.
void TfrxODFExport::WritePicture(TfrxODFMarkup& M, TfrxIEMObject* Obj) {
  const Integer n = FPicCount;
  const String name = u"Pic" + IntToStr(n) + u"." + GetPictureExtension(FPictureType);
  TMetafile* mf = Obj->HasMetafile() ? Obj->Metafile() : nullptr;
  // A metafile with an area takes precedence over the image.
  if (mf && mf->Width() > 0 && mf->Height() > 0)
    SaveGraphicToFile(mf, FTempFolder + u"Pictures/" + name, FPictureType);
  else if (Obj->Image())
    SaveGraphicToFile(Obj->Image(), FTempFolder + u"Pictures/" + name, FPictureType);
  const TfrxRect r = FMatrix->GetObjectBounds(Obj);
  M.Open(u"draw:frame");
  M.Attr(u"draw:z-index", u"0");
  M.Attr(u"draw:name", u"Picture" + IntToStr(n));
  M.Attr(u"draw:style-name", u"gr1");
  // The frame gets the object's size at the scale of the cells and starts at their top left
  // corner, so it covers the cells the object spans.
  M.Attr(u"svg:width", Cm(r.Right - r.Left));
  M.Attr(u"svg:height", Cm(r.Bottom - r.Top));
  M.Attr(u"svg:x", u"0cm");
  M.Attr(u"svg:y", u"0cm");
  M.Open(u"draw:image");
  M.Attr(u"xlink:href", u"Pictures/" + name);
  M.Attr(u"xlink:type", u"simple");
  M.Attr(u"xlink:show", u"embed");
  M.Attr(u"text:anchor-type", u"frame");
  M.Attr(u"xlink:actuate", u"onLoad");
  M.Close();
  M.Close();
  // Counted up last, so the file, the frame and the link share the number n, and FPicCount ends as
  // the count the manifest needs.
  FPicCount = n + 1;
}

// ---------------------------------------------------------------------------------------

TfrxODSExport::TfrxODSExport(TComponent* AOwner) : TfrxODFExport(AOwner) {
  // Completes the media type in the mimetype file and the manifest. The writing code tests for
  // "text" alone, and any other value takes the spreadsheet path.
  FExportType = u"spreadsheet";
  SetFilterDesc(GetResourceTable()->Get(u"ODSExportFilter"));
  SetDefaultExt(GetResourceTable()->GetTextById(8960));
  SetExportTitle(GetResourceTable()->Get(u"ODSExport"));
}

String TfrxODSExport::GetDescription() const { return GetResourceTable()->Get(u"ODSExport"); }

TfrxODTExport::TfrxODTExport(TComponent* AOwner) : TfrxODFExport(AOwner) {
  // The value the writing code tests for: it selects the text body, paragraph styles in place of
  // cell fonts, and cells without number values.
  FExportType = u"text";
  SetFilterDesc(GetResourceTable()->Get(u"ODTExportFilter"));
  SetDefaultExt(GetResourceTable()->GetTextById(8961));
  SetExportTitle(GetResourceTable()->Get(u"ODTExport"));
}

String TfrxODTExport::GetDescription() const { return GetResourceTable()->Get(u"ODTExport"); }

// ---------------------------------------------------------------------------------------
// The dialog

TfrxODFExportDialog::TfrxODFExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 277, 288, u"Export to Open Document Spreadsheet");
  Range.Create(this, 4, 4, 269);
  GroupQuality = new TGroupBox(this);
  GroupQuality->SetParent(this);
  GroupQuality->SetBounds(4, 136, 269, 97);
  GroupQuality->SetCaption(res->GetTextById(8));
  // Makes a check box owned by the dialog, which frees it, and shown in Parent, to which X and Y
  // are relative. Id selects the caption from the resources.
  auto check = [&](TWinControl* Parent, Integer X, Integer Y, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(Parent);
    cb->SetBounds(X, Y, 245, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  WCB = check(GroupQuality, 12, 20, 8102);
  ContinuousCB = check(GroupQuality, 12, 38, 8950);
  PageBreaksCB = check(GroupQuality, 12, 56, 6);
  BackgrCB = check(GroupQuality, 12, 74, 8103);
  // "Open after export" on a row of its own above the buttons: beside them its caption would
  // run under OK.
  OpenCB = check(this, 16, 237, 8706);
  frxAddOkCancelButtons(this, 115, 258, OkB, CancelB);
  OkB->SetCaption(res->GetTextById(1));
  CancelB->SetCaption(res->GetTextById(2));
  SaveDialog1 = new TSaveDialog(this);
  // Comes last, since mirroring has to find the controls already in place.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

// Loads the dialog from the filter's settings and keeps the filter for Store, which writes them
// back. The filter is not owned here.
void TfrxODFExportDialog::SetFilter(TfrxODFExport* Filter) {
  FFilter = Filter;
  SetCaption(Filter->ExportTitle());
  frxPrepareExportSaveDialog(SaveDialog1, Filter);
  if (Filter->SlaveExport()) {
    // Switched off in the filter before the check boxes are filled, so the hidden box also starts
    // unchecked.
    Filter->SetOpenAfterExport(false);
    OpenCB->SetVisible(false);
  }
  ContinuousCB->SetChecked(Filter->SingleSheet());
  PageBreaksCB->SetChecked(Filter->ExportPageBreaks());
  WCB->SetChecked(Filter->Wysiwyg());
  OpenCB->SetChecked(Filter->OpenAfterExport());
  BackgrCB->SetChecked(Filter->Background());
  Range.Load(Filter);
}

void TfrxODFExportDialog::Store() {
  // Without a filter from SetFilter there is nothing to write to.
  if (!FFilter) return;
  Range.Store(FFilter);
  FFilter->SetExportPageBreaks(PageBreaksCB->Checked());
  FFilter->SetSingleSheet(ContinuousCB->Checked());
  FFilter->SetWysiwyg(WCB->Checked());
  // Tested again for a slave export, whose file is not opened whatever the hidden box says.
  FFilter->SetOpenAfterExport(OpenCB->Checked() && !FFilter->SlaveExport());
  FFilter->SetBackground(BackgrCB->Checked());
  // The moment the settings are accepted becomes the creation date that WriteMeta puts into
  // meta.xml.
  FFilter->SetCreationTime(Now());
}
