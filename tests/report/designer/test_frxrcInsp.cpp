// The inspector's property descriptions: the built-in table's form and keys against the list
// it must hold, its texts as the string table gives them out, and a language file laid over
// it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "report/designer/frxrcInsp.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace {

// Every key, in table order.
const char16_t* const kKeys[] = {
    u"propActive", u"propActive.TfrxHighlight", u"propAliasName", u"propAlign", u"propAlignment",
    u"propAllowAllUp", u"propAllowEdit", u"propAllowExpressions", u"propAllowGrayed",
    u"propAllowHTMLTags", u"propAllowSplit", u"propAuthor", u"propAutoSize.TfrxPictureView",
    u"propAutoWidth", u"propBackPicture", u"propBarType", u"propBevelInner", u"propBevelOuter",
    u"propBevelWidth", u"propBorder", u"propBorderStyle", u"propBottomMargin", u"propBrushStyle",
    u"propCalcCheckSum", u"propCancel", u"propCaption", u"propCellFields", u"propCellLevels",
    u"propCenter", u"propCharset", u"propCharSpacing", u"propCheckColor", u"propChecked",
    u"propCheckStyle", u"propChild", u"propClipped", u"propCollate", u"propColor.TFont",
    u"propColor", u"propColor.TfrxFrame", u"propColor.TfrxHighlight", u"propColumnFields",
    u"propColumnGap", u"propColumnLevels", u"propColumns", u"propColumnWidth", u"propCondition",
    u"propCondition.TfrxHighlight", u"propConnected", u"propConvertNulls", u"propCopies",
    u"propCursor", u"propDatabaseName", u"propDataField", u"propDataSet", u"propDate",
    u"propDateFormat", u"propDecimalSeparator", u"propDefault", u"propDefHeight",
    u"propDescription.TfrxReportOptions", u"propDescription", u"propDiagonal", u"propDisplayFormat",
    u"propDoublePass", u"propDown", u"propDownThenAcross", u"propDriverName", u"propDropShadow",
    u"propDuplex", u"propEditMask", u"propEnabled", u"propEngineOptions", u"propExpression",
    u"propExpressionDelimiters", u"propFieldAliases", u"propFilter", u"propFiltered", u"propFlowTo",
    u"propFont", u"propFooterAfterEach", u"propFormatStr", u"propFrame", u"propGapX", u"propGapY",
    u"propGlyph", u"propGroupIndex", u"propHAlign", u"propHeight", u"propHideZeros",
    u"propHighlight", u"propIndexName", u"propInitString", u"propItems", u"propKeepAspectRatio",
    u"propKeepChild", u"propKeepFooter", u"propKeepHeader", u"propKeepTogether",
    u"propKind.TfrxFormat", u"propKind", u"propLargeDesignHeight", u"propLayout", u"propLeft",
    u"propLeftMargin", u"propLines", u"propLineSpacing", u"propLoginPrompt", u"propMargin",
    u"propMaster", u"propMasterFields", u"propMaxLength", u"propMaxWidth", u"propMemo",
    u"propMinWidth", u"propMirrorMargins", u"propModalResult", u"propName.TFont",
    u"propName.TfrxReportOptions", u"propName", u"propNumGlyphs", u"propOpenDataSource",
    u"propOrientation", u"propOutlineText", u"propOutlineVisible", u"propOutlineWidth",
    u"propPageNumbers.TfrxPrintOptions", u"propPaperHeight", u"propPaperWidth", u"propParagraphGap",
    u"propParams.TfrxBDEDatabase", u"propParams", u"propParentFont", u"propPassword",
    u"propPasswordChar", u"propPicture", u"propPicture.TfrxReportOptions", u"propPosition",
    u"propPreviewOptions", u"propPrintable", u"propPrintChildIfInvisible", u"propPrinter",
    u"propPrintIfDetailEmpty", u"propPrintIfEmpty", u"propPrintOnFirstPage", u"propPrintOnLastPage",
    u"propPrintOnParent", u"propPrintOnPreviousPage", u"propPrintOptions", u"propPrintPages",
    u"propRangeBegin", u"propRangeEnd", u"propRangeEndCount", u"propReadOnly", u"propRepeatHeaders",
    u"propReportOptions", u"propReprintOnNewPage", u"propRestrictions", u"propRightMargin",
    u"propRotation.TfrxBarCodeView", u"propRotation", u"propRowCount", u"propRowFields",
    u"propRowLevels", u"propRTLReading", u"propSessionName", u"propShadowColor", u"propShadowWidth",
    u"propShape", u"propShiftMode", u"propShowColumnHeader", u"propShowColumnTotal",
    u"propShowRowHeader", u"propShowRowTotal", u"propShowDialog", u"propShowText", u"propSize",
    u"propSorted", u"propSpacing", u"propSQL", u"propStartNewPage", u"propStretch",
    u"propStretched", u"propStretchMode", u"propStyle.TFont", u"propStyle", u"propStyle.TfrxFrame",
    u"propSuppressRepeated", u"propTableName", u"propTag", u"propTagStr", u"propText",
    u"propTitleBeforeHeader", u"propTop", u"propTopMargin", u"propTyp", u"propUnderlines",
    u"propURL", u"propUserName", u"propVAlign", u"propVersionBuild", u"propVersionMajor",
    u"propVersionMinor", u"propVersionRelease", u"propVisible", u"propWidth",
    u"propWidth.TfrxFrame", u"propWindowState", u"propWordBreak", u"propWordWrap",
    u"propZoom.TfrxBarCodeView", u"propConnectionName", u"propCurve", u"propDrillDown",
    u"propFontStyle", u"propHideIfSingleDataRecord", u"propOutlineExpand", u"propPlainCells",
    u"propPrintMode", u"propPrintOnSheet", u"propResetPageNumbers", u"propReverse",
    u"propShowFooterIfDrillDown", u"propSizeMode", u"propVersion", u"propWideBarRatio",
    u"propWysiwyg", u"propArrowEnd", u"propArrowLength", u"propArrowSolid", u"propArrowStart",
    u"propArrowWidth", u"propCloseDataSource", u"propDatabase", u"propIndexFieldNames",
    u"propCommandTimeOut", u"propExpandDrillDown", u"propWysiwyg.TfrxMemoView", u"propLeftLine",
    u"propTopLine", u"propRightLine", u"propBottomLine", u"propColor.TfrxFrameLine",
    u"propStyle.TfrxFrameLine", u"propWidth.TfrxFrameLine", u"propFileLink", u"propEndlessWidth",
    u"propEndlessHeight", u"propAddHeight", u"propAddWidth", u"propAllowDuplicates",
    u"propJoinEqualCells", u"propNextCross", u"propNextCrossGap", u"propShowCorner",
    u"propSuppressNullRecords", u"propShowTitle", u"propAutoSize", u"propShowHint", u"propHint",
    u"propPaperSize", u"propPageCount", u"propBackPictureVisible", u"propBackPicturePrintable",
    u"propHightQuality", u"propLockType", u"propIgnoreDupParams",
};

// Texts given verbatim: the class-specific rows and the plain rows beside them, and the texts
// whose first or last character matters.
struct GivenText {
  // Property key in the string table's form: "prop" and the property name, with a dot and a class
  // name after it when the text holds for that class alone.
  const char16_t* Key;
  // Expected raw text as stored in the table, so a leading "!" and a trailing blank are part of
  // it; the string table's own lookups drop the "!".
  const char* Text;
};
// Class-specific rows stand next to their plain partner where the table has one, so a swapped pair
// of texts shows up as two failures. A row such as propZoom.TfrxBarCodeView has no plain partner
// in the table.
const GivenText kGiven[] = {
    {u"propActive", "Specifies if a dataset is open"},
    {u"propActive.TfrxHighlight", "Specifies if a highlight is active"},
    {u"propAutoSize.TfrxPictureView", "Determines if the picture should handle its size automatically"},
    {u"propAutoSize", "!Determines if the crosstab should handle its size automatically"},
    {u"propColor.TFont", "The color of the text"},
    {u"propColor", "The color of the object"},
    {u"propColor.TfrxFrame", "The color of the frame"},
    {u"propColor.TfrxHighlight", "Determines the color of the object if highlight is active"},
    {u"propCondition.TfrxHighlight", "Expression string. If this expression is True, the highlight will be active"},
    {u"propCondition", "The grouping condition. The group will break if value of this expression changed"},
    {u"propDescription.TfrxReportOptions", "The report description"},
    {u"propDescription", "Object's description"},
    {u"propKind.TfrxFormat", "The kind of formatting"},
    {u"propKind", "The kind of the button"},
    {u"propName.TFont", "The name of the font"},
    {u"propName.TfrxReportOptions", "The name of the report"},
    {u"propName", "The name of the object"},
    {u"propPageNumbers.TfrxPrintOptions", "The numbers of the pages to be printed"},
    {u"propParams.TfrxBDEDatabase", "The parameters of the connection"},
    {u"propParams", "The parameters of the query"},
    {u"propPicture.TfrxReportOptions", "The description picture of the report"},
    {u"propPicture", "The picture"},
    {u"propRotation.TfrxBarCodeView", "The orientation of the barcode"},
    {u"propRotation", "The text rotation"},
    {u"propStyle.TFont", "The style of the font"},
    {u"propStyle.TfrxFrame", "The style of the object's frame"},
    {u"propStyle", "The style of the control"},
    {u"propWidth.TfrxFrame", "The width of the frame"},
    {u"propWidth", "Width of the object"},
    {u"propZoom.TfrxBarCodeView", "Zooms the barcode"},
    {u"propWysiwyg.TfrxMemoView", "Determines if text is displayed in WYSIWYG mode"},
    {u"propWysiwyg",
     "Determines if the object should use the printer canvas to format the text. A printer should be installed and "
     "ready."},
    {u"propColor.TfrxFrameLine", "The color of the frame line"},
    {u"propStyle.TfrxFrameLine", "The style of the frame line"},
    {u"propWidth.TfrxFrameLine", "The width of the frame line"},
    {u"propShowTitle", "!Determines if the crosstab should display a title"},
    {u"propArrowSolid", "Determines if arrow has solid-fill "},
};

// The entries of the compiled-in table, read by the platform's own XML reader.
std::vector<std::pair<String, String>> ReadTable(String* Root = nullptr, String* CodePage = nullptr) {
  // Parses the document anew at each call, straight from the bytes the designer library holds, so
  // these tests see the raw entries and not what the resource table makes of them. Both out
  // parameters are optional; a null pointer skips that value.
  TXMLDocument doc;
  doc.LoadFromBytes(frxInspectorStringTable());
  TXMLNode root = doc.DocumentElement();
  if (Root) *Root = root.NodeName();
  if (CodePage) *CodePage = root.GetAttribute(u"CodePage");
  std::vector<std::pair<String, String>> entries;
  for (TXMLNode n : root.ChildNodes()) {
    // Nodes that are not elements, such as text or comments, are passed over without a failure;
    // the blank or comment they may stand for is checked on the raw bytes elsewhere.
    if (n.NodeType() != ntElement) continue;
    // A wrong element name is recorded but does not end the loop, so one run reports each odd
    // entry and the entry still goes on to the attribute checks.
    EXPECT_EQ(U8(n.NodeName()), "StrRes");
    auto attrs = n.Attributes();
    EXPECT_EQ(attrs.size(), 2u);
    // Guards the two index accesses below, since the EXPECT above does not stop the function. An
    // entry with another number of attributes is left out of the result, and the key comparison
    // then fails on it as well.
    if (attrs.size() == 2) {
      // Attributes are checked by position, so an entry with Text before Name fails even though
      // XML itself gives attribute order no meaning.
      EXPECT_EQ(U8(attrs[0].first), "Name");
      EXPECT_EQ(U8(attrs[1].first), "Text");
      entries.emplace_back(attrs[0].second, attrs[1].second);
    }
  }
  return entries;
}

// Linear search that returns the first entry with exactly this key, letter case included; this is
// stricter than the resource table, whose lookup also finds PROPCOLOR.TFONT.
String Text(const std::vector<std::pair<String, String>>& Entries, const String& Key) {
  for (const auto& e : Entries)
    if (e.first == Key) return e.second;
  // A marker instead of an empty string, so that a missing key and an empty text look different in
  // the failure message. It cannot equal a valid text, because the texts may not contain angle
  // brackets.
  return u"<missing>";
}

// Compares the whole key sequence with kKeys, so a key that is added, dropped, renamed or moved
// makes it fail. A change to the table's keys therefore needs the same change in kKeys and in the
// two counts below.
TEST(PropertyHints, TheTableHoldsEveryKeyOnceInOrder) {
  String root, codePage;
  auto entries = ReadTable(&root, &codePage);
  EXPECT_EQ(U8(root), "Resources");
  EXPECT_EQ(U8(codePage), "1252");
  std::vector<std::string> keys, expected;
  // Keys are turned into UTF-8 before comparing, so that a failure prints readable names.
  for (const auto& e : entries) keys.push_back(U8(e.first));
  for (const char16_t* k : kKeys) expected.push_back(U8(k));
  // Checks the expected list itself first: an accidental edit of kKeys stops the test here rather
  // than passing when the table has the same slip.
  ASSERT_EQ(expected.size(), 267u);
  EXPECT_EQ(keys, expected);
  // A set drops duplicates, so its size equals the number of keys only if no key occurs twice.
  std::set<std::string> distinct(keys.begin(), keys.end());
  EXPECT_EQ(distinct.size(), keys.size());
  Integer classSpecific = 0;
  // The comparison gives true or false, which adds 1 or 0: "propColor.TFont" counts, "propColor"
  // does not.
  for (const auto& k : keys) classSpecific += k.find('.') != std::string::npos;
  EXPECT_EQ(classSpecific, 22);
}

// Two levels of checking: the texts in kGiven must match to the character, while the remaining
// ones only have to keep the form rules in the loop below.
TEST(PropertyHints, TextsAreGivenVerbatimAndOthersAreShortPhrases) {
  auto entries = ReadTable();
  for (const GivenText& g : kGiven) EXPECT_EQ(U8(Text(entries, g.Key)), g.Text) << U8(g.Key);
  // Collects the keys whose raw text starts with "!", to be compared as a whole after the loop.
  std::set<std::string> bang;
  for (const auto& [key, text] : entries) {
    std::string t = U8(text);
    EXPECT_FALSE(t.empty()) << U8(key);
    // EXPECT_FALSE lets the test run on, and t.back() further down is undefined on an empty
    // string, so an empty text has to leave the round here.
    if (t.empty()) continue;
    // None of the characters that XML would need escaped, and no line breaks, may occur in a text.
    EXPECT_EQ(t.find_first_of("&<>\"\r\n"), std::string::npos) << U8(key);
    // The unsigned type matters: where plain char is signed, a byte of 0x80 or above would be
    // negative and would pass the comparison.
    for (unsigned char c : t) EXPECT_LT(c, 0x80) << U8(key);
    if (t[0] == '!') bang.insert(U8(key));
    // Only the one long description given with its full stop ends with one.
    if (U8(key) != "propWysiwyg") EXPECT_NE(t.back(), '.') << U8(key);
  }
  // Sets compare in sorted order, so the position of these three entries in the table plays no
  // part. A fourth text with the mark fails just as a lost mark does.
  EXPECT_EQ(bang, (std::set<std::string>{"propAutoSize", "propShowTitle", "propSuppressNullRecords"}));
}

// Works on the raw bytes, since a parser would hide the layout: blanks between elements, the
// closing blank and the form of the declaration do not show in the parsed tree.
TEST(PropertyHints, TheDocumentIsOneLineWithTheDeclarationAndAFinalBlank) {
  std::string_view xml = frxInspectorStringTable();
  ASSERT_FALSE(xml.empty());
  // The two literals join into one string with nothing between them, so the first entry has to
  // follow the root's opening tag directly. The declared XML version is 1.1, not 1.0.
  const std::string_view head = "<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1252\">"
                                "<StrRes Name=\"propActive\" Text=\"Specifies if a dataset is open\"/>";
  EXPECT_EQ(xml.substr(0, head.size()), head);
  // The document's very last byte is the blank after the closing root tag; trimming the string
  // would break this.
  EXPECT_TRUE(xml.ends_with("\"/></Resources> "));
  EXPECT_EQ(xml.find_first_of("\r\n\t"), std::string_view::npos);
  // With no ampersand there is no entity, so the text in the bytes is the same as the text the
  // reader returns.
  EXPECT_EQ(xml.find("&"), std::string_view::npos);
  // ASSERT ends the test at the first byte outside ASCII, where EXPECT would report each one in
  // the whole document.
  for (unsigned char c : xml) ASSERT_LT(c, 0x80);
}

// The designer library's start-up has added the table: lookups drop one leading "!" and keep
// the trailing blank; class-specific keys sit beside the plain ones; a key the table lacks
// answers with itself.
TEST(PropertyHints, TheStringTableGivesTheTextsOut) {
  // The table is shared by the whole process, so a test that changes a text has to put it back
  // before it ends.
  TfrxResources* res = GetResourceTable();
  struct Case {
    const char16_t* Key;
    const char* Text;
  };
  // The upper-case row shows that lookups ignore letter case. propZoom and propPageNumbers exist
  // only with a class name, so the plain keys come back as their own text; a lookup does not fall
  // back to a class-specific row.
  const Case cases[] = {
      {u"propAutoSize", "Determines if the crosstab should handle its size automatically"},
      {u"propShowTitle", "Determines if the crosstab should display a title"},
      {u"propArrowSolid", "Determines if arrow has solid-fill "},
      {u"propColor.TFont", "The color of the text"},
      {u"PROPCOLOR.TFONT", "The color of the text"},
      {u"propColor", "The color of the object"},
      {u"propZoom", "propZoom"},
      {u"propPageNumbers", "propPageNumbers"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(res->Get(c.Key)), c.Text) << U8(c.Key);
  // The raw text starts with "!", so a first letter "D" proves that the mark was dropped here too.
  EXPECT_EQ(res->Get(u"propSuppressNullRecords").substr(0, 1), u"D");
}

// A language file holding "propColor" but not "propColor.TFont" changes only the plain text.
TEST(PropertyHints, ALanguageFileReplacesOnlyTheKeysItHolds) {
  TfrxResources* res = GetResourceTable();
  // Added after the built-in texts, so its entry takes the place of the English one; a key it does
  // not mention keeps the text it had. Its CodePage differs from the built-in table's 1252.
  res->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\"?><Resources CodePage=\"1251\">"
              "<StrRes Name=\"propColor\" Text=\"Die Farbe des Objekts\"/></Resources>");
  EXPECT_EQ(U8(res->Get(u"propColor")), "Die Farbe des Objekts");
  // The class-specific key is an entry of its own and does not follow the plain one, so it stays
  // English.
  EXPECT_EQ(U8(res->Get(u"propColor.TFont")), "The color of the text");
  frxAddInspectorStrings();  // the English texts again, for the other tests
  // Proves that the shared table is back in its first state: adding the English texts again
  // overwrites the German one, as the last addition wins.
  EXPECT_EQ(U8(res->Get(u"propColor")), "The color of the object");
}

}  // namespace
