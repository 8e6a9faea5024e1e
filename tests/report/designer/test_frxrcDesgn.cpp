// The designer's string table: its keys against the lists it must hold, its texts as the
// designer reads them through the report library's string table, the order of tables and
// language files, and language files that are not well formed.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "report/designer/frxrcDesgn.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace {

// The numbered runs, each with its first text.
struct KeyRun {
  // Both bounds are inclusive: 2000 to 2000 is one key, 2100 to 2106 is seven.
  Integer First, Last;
  // The text expected for the key First. The other texts of a run are only checked for not being
  // empty here.
  const char* FirstText;
};
// Kept in table order, since the keys are compared by position. A hole in the numbering needs a
// new run: 4100 to 4109, 4114 to 4117 and 4126 are three runs because the table has no keys
// between them. The widths add up to 542, so adding a key to a run also changes the total asserted
// in the first test.
const KeyRun kRuns[] = {
    {2000, 2000, "Object Inspector"}, {2100, 2106, "Data Tree"},     {2200, 2200, "Report Tree"},
    {2300, 2478, "Open Script File"}, {2600, 2603, "About DiraZezari"}, {2700, 2727, "Page Options"},
    {2800, 2800, "Select Report Datasets"}, {2900, 2910, "Edit Variables"}, {3000, 3032, "Designer Options"},
    {3100, 3101, "Select DataSet"},   {3200, 3207, "Group"},          {3300, 3310, "System Memo"},
    {3400, 3403, "OLE object"},       {3500, 3511, "Barcode Editor"}, {3600, 3605, "Edit Aliases"},
    {3700, 3700, "Parameters Editor"}, {3800, 3805, "Master-Detail Link"}, {3900, 3907, "Memo"},
    {4000, 4004, "Picture"},          {4100, 4109, "Chart Editor"},   {4114, 4117, "Other options"},
    {4126, 4126, "X Axis"},           {4200, 4213, "Rich Editor"},    {4300, 4331, "Cross-tab Editor"},
    {4400, 4401, "Expression Editor"}, {4500, 4504, "Display Format"}, {4600, 4610, "Highlight"},
    {4700, 4729, "Report Settings"},  {4800, 4800, "Lines"},          {4900, 4901, "SQL"},
    {5000, 5001, "Password"},         {5100, 5108, "Style Editor"},   {5200, 5215, "Frame Editor"},
    {5300, 5303, "New Item"},         {5400, 5403, "Tab Order"},      {5500, 5502, "Evaluate"},
    {5600, 5636, "Report Wizard"},    {5700, 5714, "Connection Wizard"}, {5800, 5802, "Connections"},
    {5900, 5903, "Watches"},          {6000, 6004, "Inherit error"},
};

// The named keys, in table order.
const char16_t* const kNamedKeys[] = {
    u"oiProp", u"oiEvent", u"dtNoData", u"dtNoData1", u"dtData", u"dtSysVar", u"dtVar", u"dtFunc", u"dsCm",
    u"dsInch", u"dsPix", u"dsChars", u"dsCode", u"dsData", u"dsPage", u"dsRepFilter", u"dsComprRepFilter",
    u"dsSavePreviewChanges", u"dsSaveChangesTo", u"dsCantLoad", u"dsStyleFile", u"dsCantFindProc",
    u"dsClearScript", u"dsNoStyle", u"dsStyleSample", u"dsTextNotFound", u"dsReplace", u"vaNoVar", u"vaVar",
    u"vaDupName", u"dbNotAssigned", u"agAggregate", u"vt1", u"vt2", u"vt3", u"vt4", u"vt5", u"vt6",
    u"vt7", u"vt8", u"vt9", u"vtPageNote",
    u"olStretched", u"bcCalcChecksum", u"bcShowText", u"alUserName", u"alOriginal", u"qpName", u"qpDataType",
    u"qpValue", u"piEmpty", u"ch3D", u"chAxis", u"chsoNone", u"chsoAscending", u"chsoDescending", u"chxtText",
    u"chxtNumber", u"chxtDate", u"chGroupSource", u"crStName", u"crResize", u"crSubtotal", u"crNone", u"crSum", u"crMin",
    u"crMax", u"crAvg", u"crCount", u"crAsc", u"crDesc", u"fkText", u"fkNumber", u"fkDateTime", u"fkBoolean",
    u"fkNumber1", u"fkNumber2", u"fkNumber3", u"fkNumber4", u"fkDateTime1", u"fkDateTime2", u"fkDateTime3",
    u"fkDateTime4", u"fkDateTime5", u"fkDateTime6", u"fkDateTime7", u"fkBoolean1", u"fkBoolean2",
    u"fkBoolean3", u"fkBoolean4", u"rePrnOnPort", u"riNotInherited", u"riInherited", u"wzStd", u"wzDMP",
    u"wzStdEmpty", u"wzDMPEmpty", u"ftAllFiles", u"ftPictures", u"ftDB", u"ftRichFile", u"ftTextFile",
    u"prNotAssigned", u"prInvProp", u"prDupl", u"prPict", u"mvExpr", u"mvStretch", u"mvStretchToMax",
    u"mvShift", u"mvShiftOver", u"mvVisible", u"mvPrintable", u"mvFont", u"mvFormat", u"mvClear",
    u"mvAutoWidth", u"mvWWrap", u"mvSuppress", u"mvHideZ", u"mvHTML", u"lvDiagonal", u"pvAutoSize",
    u"pvCenter", u"pvAspect", u"bvSplit", u"bvKeepChild", u"bvPrintChild", u"bvStartPage", u"bvPrintIfEmpty",
    u"bvKeepDetail", u"bvKeepFooter", u"bvReprint", u"bvOnFirst", u"bvOnLast", u"bvKeepGroup",
    u"bvFooterAfterEach", u"bvDrillDown", u"bvResetPageNo", u"srParent", u"bvKeepHeader", u"obCatDraw",
    u"obCatOther", u"obCatOtherControls", u"obDiagLine", u"obRect", u"obRoundRect", u"obEllipse", u"obTrian",
    u"obDiamond", u"obLabel", u"obEdit", u"obMemoC", u"obButton", u"obChBoxC", u"obRButton", u"obLBox",
    u"obCBox", u"obDateEdit", u"obImageC", u"obPanel", u"obGrBox", u"obBBtn", u"obSBtn", u"obMEdit",
    u"obChLB", u"obDBLookup", u"obBevel", u"obShape", u"obText", u"obSysText", u"obLine", u"obPicture",
    u"obBand", u"obDataBand", u"obSubRep", u"obDlgPage", u"obRepPage", u"obReport", u"obRich", u"obOLE",
    u"obChBox", u"obChart", u"obBarC", u"obCross", u"obDBCross", u"obGrad", u"obDMPText", u"obDMPLine",
    u"obDMPCmd", u"obBDEDB", u"obBDETb", u"obBDEQ", u"obBDEComps", u"obIBXDB", u"obIBXTb", u"obIBXQ",
    u"obIBXComps", u"obADODB", u"obADOTb", u"obADOQ", u"obADOComps", u"obDBXDB", u"obDBXTb", u"obDBXQ",
    u"obDBXComps", u"obFIBDB", u"obFIBTb", u"obFIBQ", u"obFIBComps", u"obDataBases", u"obTables",
    u"obQueries", u"ctString", u"ctDate", u"ctConv", u"ctFormat", u"ctMath", u"ctOther", u"IntToStr",
    u"FloatToStr", u"DateToStr", u"TimeToStr", u"DateTimeToStr", u"VarToStr", u"StrToInt", u"StrToInt64",
    u"StrToFloat", u"StrToDate", u"StrToTime", u"StrToDateTime", u"Format", u"FormatFloat", u"FormatDateTime",
    u"FormatMaskText", u"EncodeDate", u"DecodeDate", u"EncodeTime", u"DecodeTime", u"Date", u"Time", u"Now",
    u"DayOfWeek", u"IsLeapYear", u"DaysInMonth", u"Length", u"Copy", u"Pos", u"Delete", u"Insert",
    u"Uppercase", u"Lowercase", u"Trim", u"NameCase", u"CompareText", u"Chr", u"Ord", u"SetLength", u"Round",
    u"Trunc", u"Int", u"Frac", u"Sqrt", u"Abs", u"Sin", u"Cos", u"ArcTan", u"Tan", u"Exp", u"Ln", u"Pi",
    u"Inc", u"Dec", u"RaiseException", u"ShowMessage", u"Randomize", u"Random", u"ValidInt", u"ValidFloat",
    u"ValidDate", u"IIF", u"Get", u"Set", u"InputBox", u"InputQuery", u"MessageDlg", u"CreateOleObject",
    u"VarArrayCreate", u"VarType", u"DayOf", u"MonthOf", u"YearOf", u"ctAggregate", u"Sum", u"Avg", u"Min",
    u"Max", u"Count", u"wzDBConn", u"wzDBTable", u"wzDBQuery", u"cpName", u"cpConnStr", u"startCreateNew",
    u"startCreateBlank", u"startOpenReport", u"startOpenLast", u"startEditAliases", u"startHelp", u"crGroup",
};

// Every key of the table in order: the runs, the named keys, then the colour picker's
// "Other colors..." button, the picture dialog's paste refusal and the wizard's question
// about rows not ordered by a grouping field.
std::vector<String> ExpectedKeys() {
  // The result serves two purposes: its size is the number of entries the table must have, and the
  // index of a key in it is the index of that key's entry.
  std::vector<String> keys;
  // Numbers become decimal text because the table names all its entries by strings: the run 2100
  // to 2106 yields "2100", "2101" and so on to "2106".
  for (const KeyRun& r : kRuns)
    for (Integer k = r.First; k <= r.Last; ++k) keys.push_back(IntToStr(k));
  for (const char16_t* n : kNamedKeys) keys.emplace_back(n);
  // These three close the table, so a key added to kNamedKeys lands before them and the XML file
  // has to place it there too.
  keys.emplace_back(u"dsColorOth");
  keys.emplace_back(u"erInvalidImg");
  keys.emplace_back(u"wzGroupOrder");
  return keys;
}

// The second level of the texts' escaping, decoded on its own: pugixml (platform/xml) has
// undone the first.
String DecodeSecondLevel(String s) {
  // The file writes a quote as &#38;#34; which the XML reader turns into &#34; and this loop into
  // a plain quote. Searching from the start each time is enough, since five characters shrink to
  // one that can't begin a new match. Only this one reference is decoded; any other is left as it
  // stands.
  for (size_t at; (at = s.find(u"&#34;")) != String::npos;) s.replace(at, 5, u"\"");
  return s;
}

// One element of the table, with both levels of escaping removed from Text. A leading exclamation
// mark is still there.
struct Entry {
  String Name, Text;
};

// Reads the XML from the source tree instead of through TfrxResources, so the tests have a second
// opinion on the contents. The root's name and code page come back through the two reference
// parameters, the entries in document order.
std::vector<Entry> ReadWithPlatformXml(String& root, String& codePage) {
  TXMLDocument doc;
  doc.LoadFromFile(Utf8ToString(FENWIC_SOURCE_DIR "/resources/report/frxrcDesgn.xml"));
  TXMLNode r = doc.DocumentElement();
  root = r.NodeName();
  codePage = r.GetAttribute(u"CodePage");
  std::vector<Entry> entries;
  // Child nodes that aren't elements are passed over, so they can't shift the positions that the
  // first test compares.
  for (TXMLNode n : r.ChildNodes())
    if (n.NodeType() == ntElement) entries.push_back({n.GetAttribute(u"Name"), DecodeSecondLevel(n.GetAttribute(u"Text"))});
  return entries;
}

// A table of our own, filled the way the designer's start-up fills the process-wide one.
void FillLikeStartup(TfrxResources& r) {
  // The library's table goes in first and the designer's on top of it, because a later AddXML
  // replaces the text of a key that is already there.
  r.AddXML(AnsiString(FindReportResource("frxrcClass")));
  r.AddXML(AnsiString(frxDesignerStringTable()));
}

}  // namespace

TEST(DesignerStrings, HoldsEveryKeyOnceInOrderAsAnotherReaderSeesIt) {
  String root, codePage;
  const std::vector<Entry> entries = ReadWithPlatformXml(root, codePage);
  EXPECT_EQ(U8(root), "Resources");
  EXPECT_EQ(U8(codePage), "1252");
  const std::vector<String> expected = ExpectedKeys();
  // Fatal on purpose, like the next check: the loops below index both vectors with the same
  // position and would run past the end of the shorter one.
  ASSERT_EQ(expected.size(), 855u);  // 542 numbered, 310 named, "dsColorOth", "erInvalidImg", "wzGroupOrder"
  ASSERT_EQ(entries.size(), expected.size());
  std::set<String> seen;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(U8(entries[i].Name), U8(expected[i])) << "at " << i;
    // Upper-cased first because the table looks keys up without regard to case, so two names
    // differing only in case would be one key. The second member of the insert result is false
    // when the name was already in the set.
    EXPECT_TRUE(seen.insert(AnsiUpperCase(entries[i].Name)).second) << U8(entries[i].Name) << " twice";
    EXPECT_FALSE(entries[i].Text.empty()) << U8(entries[i].Name);
  }
  // The first text of each run.
  for (const KeyRun& r : kRuns) {
    // The position in the expected list is used for the entries as well, which holds as long as
    // the names matched above. With the runs as given, 2000 is at 0, 2100 at 1, 2200 at 8 and 2300
    // at 9. The search can't fail, since each First was put into the list.
    const size_t at = static_cast<size_t>(std::find(expected.begin(), expected.end(), IntToStr(r.First)) - expected.begin());
    EXPECT_EQ(U8(entries[at].Text), r.FirstText) << r.First;
  }
}

TEST(DesignerStrings, TextsThroughTheLibraryTableAfterStartup) {
  // The process-wide table. Nothing is added to it here, so the test relies on start-up having
  // loaded both the library's and the designer's strings.
  TfrxResources* table = GetResourceTable();
  struct Case {
    const char16_t* Key;
    const char* Text;
  };
  // Chosen for what can go wrong on the way: quotes needing both levels of decoding, ampersands,
  // angle brackets, format placeholders, a trailing space and the degree sign outside ASCII.
  const Case cases[] = {
      {u"2350", "New Report"},
      {u"dsCantLoad", "Couldn't load file"},
      {u"2378", "&File"},
      {u"dtNoData1",
       "Go to the \"Report|Data...\" menu to add existing datasets to your report, or switch to the \"Data\" tab "
       "and create new datasets."},
      {u"2478", "Add child band"},
      {u"crStName", "Show names"},
      {u"2456", "0\u00b0"},
      {u"2460", "270\u00b0"},
      {u"2471", "Report (*.do3)|*.do3"},
      {u"dsSaveChangesTo", "Save changes to "},
      {u"dsReplace", "Replace this occurence of '%s'?"},
      {u"fkNumber4", "$1,234.50;%2.2m"},
      {u"5613", "< Remove"},
      {u"5628", "Next >>"},
      {u"dsColorOth", "Other colors..."},
      {u"DSCANTLOAD", "Couldn't load file"},  // keys ignore case
  };
  for (const Case& c : cases) EXPECT_EQ(U8(table->Get(c.Key)), c.Text) << U8(c.Key);
  // Looking up by number must reach the same entry as the string key "2350" in the list above.
  EXPECT_EQ(U8(table->GetTextById(2350)), "New Report");
  // Keys the designer asks for that come from the library's own table.
  TfrxResources library;
  // Holds the library's strings alone, so agreement with it below shows that the designer's table
  // has not replaced these keys.
  library.AddXML(AnsiString(FindReportResource("frxrcClass")));
  for (const char16_t* key : {u"zmPageWidth", u"zmWholePage", u"mbConfirm"}) {
    // Reading back the key itself would mean it was not found, as the empty key does in the
    // malformed files test. Hence the text must differ from the key before it is compared.
    EXPECT_NE(U8(table->Get(key)), U8(key));
    EXPECT_EQ(U8(table->Get(key)), U8(library.Get(key)));
  }
}

TEST(DesignerStrings, EveryTextReadsBackAsWritten) {
  // Both levels of escaping undone by the string table give what another reader sees.
  String root, codePage;
  TfrxResources* table = GetResourceTable();
  for (const Entry& e : ReadWithPlatformXml(root, codePage)) {
    String want = e.Text;
    // The table drops one leading exclamation mark when it reads a text, while the plain XML
    // reader keeps it: "!Abc" in the file must read as "Abc". The test for empty comes first
    // because the next one looks at the first character.
    if (!want.empty() && want[0] == u'!') want.erase(0, 1);
    EXPECT_EQ(U8(table->Get(e.Name)), U8(want)) << U8(e.Name);
  }
}

TEST(DesignerStrings, LibraryTableLoadedAgainChangesNoDesignerText) {
  TfrxResources r;
  FillLikeStartup(r);
  String root, codePage;
  const std::vector<Entry> entries = ReadWithPlatformXml(root, codePage);
  std::vector<String> before;
  // Taken after the start-up order of loading, so this is what the designer shows before the
  // library's table comes in a second time.
  for (const Entry& e : entries) before.push_back(r.Get(e.Name));
  // Now the library's strings are the later ones and would win for any key both tables hold, so a
  // shared key with differing texts would show up in the loop below.
  r.AddXML(AnsiString(FindReportResource("frxrcClass")));
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(U8(r.Get(entries[i].Name)), U8(before[i])) << U8(entries[i].Name);
}

TEST(DesignerStrings, LanguageFileReplacesOnlyItsKeys) {
  TfrxResources r;
  FillLikeStartup(r);
  // A folder of its own: the name of a fresh temporary file, taken over as a folder.
  const String dir = GetTempFileName(String(), u"fenwic-lang", u"");
  // The temporary name is taken by a file, which has to go before a folder can be made under the
  // same name.
  DeleteFile(dir);
  ASSERT_TRUE(ForceDirectories(dir));
  const String file = IncludeTrailingPathDelimiter(dir) + u"GERMAN.FRC";
  {
    // The inner block ends the stream's life, closing the file before the table opens it.
    TFileStream f(file, fmCreate);
    // Covers both depths of escaping. In 2350 the sequence &#38;#34; becomes &#34; in the XML
    // reader and a quote in the table, around a UTF-8 a-umlaut; in 2378 &amp; is finished after
    // the first level and gives "&Datei".
    const std::string xml =
        "<?xml version=\"1.1\" encoding=\"utf-8\"?>\n<Resources CodePage=\"1252\">\n"
        "  <StrRes Name=\"2350\" Text=\"Neuer Bericht &#38;#34;\xc3\xa4&#38;#34;\"/>\n"
        "  <StrRes Name=\"2378\" Text=\"&amp;Datei\"/>\n</Resources>\n";
    f.WriteBuffer(xml.data(), static_cast<Int64>(xml.size()));
  }
  r.LoadFromFile(file);
  EXPECT_EQ(U8(r.Get(u"2350")), "Neuer Bericht \"\xc3\xa4\"");
  EXPECT_EQ(U8(r.Get(u"2378")), "&Datei");
  // Not in the language file, so the designer's text from start-up has to remain.
  EXPECT_EQ(U8(r.Get(u"2351")), "Open Report");
  EXPECT_EQ(U8(r.Get(u"dsCantLoad")), "Couldn't load file");
  // The language list offers it under its name.
  r.BuildLanguages(dir);
  // Fatal because the next line reads entry 0. The name offered is the file's name without its
  // extension and in mixed case: GERMAN.FRC becomes "German".
  ASSERT_EQ(r.Languages()->Count(), 1);
  EXPECT_EQ(U8(r.Languages()->Strings(0)), "German");
  // The file goes first, as RemoveDir only removes an empty folder.
  DeleteFile(file);
  RemoveDir(dir);
}

TEST(DesignerStrings, BadLanguageFilesLeaveTheTableOrAddWhatIsWellFormed) {
  struct Case {
    const char* What;
    std::string Xml;
    // Null stands for the case whose text is too long to print in a failure message; there only
    // the length is compared.
    const char* Text2350;  // what 2350 reads afterwards
  };
  const std::string head = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\n<Resources CodePage=\"1252\">";
  const std::string bigText(3 * 1024 * 1024, 'x');
  // A file that breaks off is refused as a whole: the complete entry before the break must not
  // take effect either. In a file that is well formed, an entry without a name or an element of
  // another kind is passed over and the rest still counts.
  const std::vector<Case> cases = {
      {"empty", "", "New Report"},
      {"not XML", "\x01\x02garbage\xff\xfe", "New Report"},
      {"truncated inside an entry", head + "<StrRes Name=\"2350\" Te", "New Report"},
      {"truncated after an entry", head + "<StrRes Name=\"2350\" Text=\"Neu\"/>", "New Report"},
      {"another root", "<Other CodePage=\"1252\"><StrRes Name=\"2350\" Text=\"Neu\"/></Other>", "New Report"},
      {"entry without a name", head + "<StrRes Text=\"Namenlos\"/><StrRes Name=\"2350\" Text=\"Neu\"/></Resources>", "Neu"},
      {"other elements", head + "<Junk Name=\"2350\" Text=\"Neu\"/></Resources>", "New Report"},
      {"a text of megabytes", head + "<StrRes Name=\"2350\" Text=\"" + bigText + "\"/></Resources>", nullptr},
      {"a bad character reference", head + "<StrRes Name=\"2350\" Text=\"&#99999999999999;\"/></Resources>", "New Report"},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, so that a text one of them replaces can't hide the outcome of
    // the next.
    TfrxResources r;
    FillLikeStartup(r);
    try {
      // Both ways of refusing are accepted, throwing or quietly adding nothing. The checks after
      // the handler run in either case, so throwing on input that should give "Neu" still fails.
      r.AddXML(AnsiString(c.Xml));
    } catch (const Exception&) {
      // A clear error is a correct answer; the table must be as it was.
      EXPECT_EQ(U8(r.Get(u"2350")), "New Report") << c.What;
    }
    if (c.Text2350) EXPECT_EQ(U8(r.Get(u"2350")), c.Text2350) << c.What;
    else EXPECT_EQ(r.Get(u"2350").size(), bigText.size()) << c.What;
    EXPECT_EQ(U8(r.Get(u"dsCantLoad")), "Couldn't load file") << c.What;
    EXPECT_EQ(U8(r.Get(u"")), "") << c.What;  // the empty key still yields itself
  }
}

TEST(DesignerStrings, FiftyMegabyteLanguageFile) {
  // 50 MB of well-formed entries: they are all added, the designer's other texts stay.
  std::string xml = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\n<Resources CodePage=\"1252\">";
  const std::string filler(1000, 'y');
  Integer n = 0;
  // Each entry is a little over a thousand bytes, so this makes roughly fifty thousand of them.
  // The names start with k to stay clear of the designer's own keys.
  while (xml.size() < 50u * 1024 * 1024) {
    xml += "<StrRes Name=\"k" + std::to_string(n++) + "\" Text=\"" + filler + "\"/>";
  }
  // Placed after all the filler, so finding "Last" shows that the reader got to the end of the
  // text.
  xml += "<StrRes Name=\"2350\" Text=\"Last\"/></Resources>";
  TfrxResources r;
  FillLikeStartup(r);
  r.AddXML(AnsiString(xml));
  EXPECT_EQ(U8(r.Get(u"2350")), "Last");
  // After the loop n is the number of filler entries, so n - 1 names the last one. Comparing
  // lengths also catches a missing key, whose short name would come back in place of a thousand
  // characters.
  EXPECT_EQ(r.Get(u"k" + IntToStr(n - 1)).size(), filler.size());
  EXPECT_EQ(U8(r.Get(u"2351")), "Open Report");
}
