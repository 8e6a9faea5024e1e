/*
 * Checks the table of texts looked up by key, its built-in English entries and the language files
 * laid over them, and the help and image functions of its class. Texts go in through Add, AddW,
 * AddStrings, AddXML or LoadFromFile and come out through Get or GetTextById; a later entry
 * replaces an earlier one, and an unknown key is answered with the key itself. Tests that add
 * texts use a table of their own, because the process-wide one is shared. The ANSI code page and
 * the help opener are process-wide, so tests that change them put the old value back.
 */
#include <gtest/gtest.h>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"
#include "report/model/frxChm.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "script/fs_iconst.h"

namespace {
// A fresh table with the built-in texts, so tests do not change the process-wide one.
std::unique_ptr<TfrxResources> BuiltInTable() {
  auto t = std::make_unique<TfrxResources>();
  // The built-in entries take the same AddXML path as a language file, so a test can lay its own
  // entries over them afterwards.
  t->AddXML(AnsiString(FindReportResource("frxrcClass")));
  return t;
}

// Both pointers refer to string literals, which live as long as the program, so the struct owns
// nothing.
struct KeyText {
  const char16_t* key;
  const char16_t* text;
};

// Every entry of the built-in English table, as Get returns it (a leading "!" dropped, the
// doubly escaped quotation marks of clDSNotExist decoded).
const KeyText kBuiltInTexts[] = {
    {u"1", u"OK"},
    {u"2", u"Cancel"},
    {u"3", u"All"},
    {u"4", u"Current page"},
    {u"5", u"Pages:"},
    {u"6", u"Page breaks"},
    {u"7", u"Page range"},
    {u"8", u"Export settings"},
    {u"9", u"Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"},
    {u"100", u"Preview"},
    {u"101", u"Print"},
    {u"102", u"Print"},
    {u"103", u"Open"},
    {u"104", u"Open"},
    {u"105", u"Save"},
    {u"106", u"Save"},
    {u"107", u"Export"},
    {u"108", u"Export"},
    {u"109", u"Find"},
    {u"110", u"Find"},
    {u"111", u"Whole Page"},
    {u"112", u"Whole Page"},
    {u"113", u"Page Width"},
    {u"114", u"Page Width"},
    {u"115", u"100%"},
    {u"116", u"100%"},
    {u"117", u"Two Pages"},
    {u"118", u"Two Pages"},
    {u"119", u"Zoom"},
    {u"120", u"Page Settings"},
    {u"121", u"Page Settings"},
    {u"122", u"Outline"},
    {u"123", u"Outline"},
    {u"124", u"Zoom In"},
    {u"125", u"Zoom In"},
    {u"126", u"Zoom Out"},
    {u"127", u"Zoom Out"},
    {u"128", u"Outline"},
    {u"129", u"Report outline"},
    {u"130", u"Thumbnails"},
    {u"131", u"Thumbnails"},
    {u"132", u"Edit"},
    {u"133", u"Edit Page"},
    {u"134", u"First"},
    {u"135", u"First Page"},
    {u"136", u"Prior"},
    {u"137", u"Prior Page"},
    {u"138", u"Next"},
    {u"139", u"Next Page"},
    {u"140", u"Last"},
    {u"141", u"Last Page"},
    {u"142", u"Page Number"},
    {u"150", u"Full Screen"},
    {u"151", u"Export to PDF"},
    {u"152", u"Send by E-mail"},
    {u"zmPageWidth", u"Page width"},
    {u"zmWholePage", u"Whole page"},
    {u"600", u"Expand all"},
    {u"601", u"Collapse all"},
    {u"clStrNotFound", u"Text not found"},
    {u"200", u"Print"},
    {u"201", u"Printer"},
    {u"202", u"Pages"},
    {u"203", u"Number of copies"},
    {u"204", u"Collate"},
    {u"205", u"Copies"},
    {u"206", u"Print"},
    {u"207", u"Other"},
    {u"208", u"Where:"},
    {u"209", u"Properties..."},
    {u"210", u"Print to file"},
    {u"211", u"Order"},
    {u"212", u"Name:"},
    {u"213", u"Print mode"},
    {u"214", u"Print on sheet"},
    {u"216", u"Duplex"},
    {u"ppAll", u"All pages"},
    {u"ppOdd", u"Odd pages"},
    {u"ppEven", u"Even pages"},
    {u"pgDefault", u"Default"},
    {u"pmDefault", u"Default"},
    {u"pmSplit", u"Split big pages"},
    {u"pmJoin", u"Join small pages"},
    {u"pmScale", u"Scale"},
    {u"poDirect", u"Direct (1-9)"},
    {u"poReverse", u"Reverse (9-1)"},
    {u"dupDefault", u"Default"},
    {u"dupVert", u"Vertical"},
    {u"dupHorz", u"Horizontal"},
    {u"dupSimpl", u"Simplex"},
    {u"prVirtual", u"Virtual"},
    {u"prDefault", u"Default"},
    {u"prCustom", u"Custom"},
    {u"300", u"Find Text"},
    {u"301", u"Text to find:"},
    {u"302", u"Search options"},
    {u"303", u"Replace with"},
    {u"304", u"Search from beginning"},
    {u"305", u"Case sensitive"},
    {u"400", u"Page Settings"},
    {u"401", u"Width"},
    {u"402", u"Height"},
    {u"403", u"Size"},
    {u"404", u"Orientation"},
    {u"405", u"Left"},
    {u"406", u"Top"},
    {u"407", u"Right"},
    {u"408", u"Bottom"},
    {u"409", u"Margins"},
    {u"410", u"Portrait"},
    {u"411", u"Landscape"},
    {u"412", u"Other"},
    {u"413", u"Apply to the current page"},
    {u"414", u"Apply to all pages"},
    {u"500", u"Print"},
    {u"501", u"Printer"},
    {u"502", u"Pages"},
    {u"503", u"Copies"},
    {u"504", u"Number of copies"},
    {u"505", u"Options"},
    {u"506", u"Escape commands"},
    {u"507", u"Print to file"},
    {u"508", u"OEM codepage"},
    {u"509", u"Pseudographic"},
    {u"510", u"Printer file (*.prn)|*.prn"},
    {u"mbConfirm", u"Confirm"},
    {u"mbError", u"Error"},
    {u"mbInfo", u"Information"},
    {u"xrCantFindClass", u"Cannot find class"},
    {u"enUnconnHeader", u"Unconnected header/footer"},
    {u"enUnconnGroup", u"No data band for the group"},
    {u"enUnconnGFooter", u"No group header for"},
    {u"enBandPos", u"Incorrect band position:"},
    {u"dbNotConn", u"DataSet %s is not connected to data"},
    {u"dbFldNotFound", u"Field not found:"},
    {u"clDSNotIncl", u"(dataset is not included in Report.DataSets)"},
    {u"clUnknownVar", u"Unknown variable or datafield:"},
    {u"clScrError", u"Script error at %s: %s"},
    {u"clErrors", u"The following error(s) have occured:"},
    {u"clExprError", u"Error in expression"},
    {u"clDecompressError", u"Stream decompress error"},
    {u"clNoPrinters", u"No printers installed on your system"},
    {u"clFP3files", u"Prepared Report"},
    {u"clSaving", u"Saving file..."},
    {u"clCancel", u"Cancel"},
    {u"clClose", u"Close"},
    {u"clPrinting", u"Printing page"},
    {u"clLoading", u"Loading file..."},
    {u"clPageOf", u"Page %d of %d"},
    {u"clFirstPass", u"First pass: page "},
    {u"crFillMx", u"Filling the cross-tab..."},
    {u"crBuildMx", u"Building the cross-tab..."},
    {u"prRunningFirst", u"First pass: page %d"},
    {u"prRunning", u"Preparing page %d"},
    {u"prPrinting", u"Printing page %d"},
    {u"prExporting", u"Exporting page %d"},
    {u"uCm", u"cm"},
    {u"uInch", u"in"},
    {u"uPix", u"px"},
    {u"uChar", u"chr"},
    {u"SLangNotFound", u"Language '%s' not found"},
    {u"SInvalidLanguage", u"Invalid language definition"},
    {u"SIdRedeclared", u"Identifier redeclared: "},
    {u"SUnknownType", u"Unknown type: "},
    {u"SIncompatibleTypes", u"Incompatible types"},
    {u"SIdUndeclared", u"Undeclared identifier: "},
    {u"SClassRequired", u"Class type required"},
    {u"SIndexRequired", u"Index required"},
    {u"SStringError", u"Strings do not have properties or methods"},
    {u"SClassError", u"Class %s does not have a default property"},
    {u"SArrayRequired", u"Array type required"},
    {u"SVarRequired", u"Variable required"},
    {u"SNotEnoughParams", u"Not enough actual parameters"},
    {u"STooManyParams", u"Too many actual parameters"},
    {u"SLeftCantAssigned", u"Left side cannot be assigned to"},
    {u"SForError", u"For loop variable must be numeric variable"},
    {u"SEventError", u"Event handler must be a procedure"},
    {u"clDSNotExist", u"Dataset \"%s\" does not exist"},
};
}  // namespace

TEST(frxRes, BuiltInTableLookups) {
  TfrxResources* r = GetResourceTable();
  // The key is printed with a failure, since the text alone would not tell entries such as 101 and
  // 102 apart; both are "Print".
  for (const KeyText& c : kBuiltInTexts) EXPECT_EQ(r->Get(c.key), c.text) << StringToUtf8(c.key);
  // These pick out the rules of Get. The key is matched without regard to case (clerrors finds
  // clErrors), a key with no entry comes back as the answer (NoSuchKey, clDupName), and a leading
  // exclamation mark is dropped from that answer too (!Missing gives Missing). Commas, bars and a
  // trailing space inside a text are kept.
  const KeyText cases[] = {
      {u"clerrors", u"The following error(s) have occured:"},
      {u"NoSuchKey", u"NoSuchKey"},
      {u"207", u"Other"},
      {u"poReverse", u"Reverse (9-1)"},
      {u"!Missing", u"Missing"},
      {u"clDSNotExist", u"Dataset \"%s\" does not exist"},
      {u"clFirstPass", u"First pass: page "},
      {u"SIdRedeclared", u"Identifier redeclared: "},
      {u"9", u"Enter page numbers and/or page ranges, separated by commas. For example, 1,3,5-12"},
      {u"510", u"Printer file (*.prn)|*.prn"},
      {u"clDupName", u"clDupName"},
  };
  for (const auto& c : cases) EXPECT_EQ(r->Get(c.key), c.text) << StringToUtf8(c.key);
  // A numeric id is looked up as its decimal digits: 600 finds the entry with the key "600".
  EXPECT_EQ(r->GetTextById(1), u"OK");
  EXPECT_EQ(r->GetTextById(2), u"Cancel");
  EXPECT_EQ(r->GetTextById(600), u"Expand all");
  // The script engine's messages come from the table.
  EXPECT_EQ(SStringError, u"Strings do not have properties or methods");
}

// Adding a key again overwrites its text even when the case differs: Key holds "one", KEY then
// sets "two", and key reads "two".
TEST(frxRes, AddReplacesAndAddStringsTakesOnlyCompleteLines) {
  TfrxResources r;
  r.Add(u"Key", u"one");
  r.AddW(u"KEY", u"two");
  EXPECT_EQ(r.Get(u"key"), u"two");
  // A line is cut at its first equals sign, so d=x=y stores x=y. The lines b= and c store nothing,
  // which shows in Get falling back to the key, and the line without a key does not disturb its
  // neighbours.
  r.AddStrings(u"a=1\r\n=2\r\nb=\r\nc\r\nd=x=y");
  EXPECT_EQ(r.Get(u"a"), u"1");
  EXPECT_EQ(r.Get(u"b"), u"b");
  EXPECT_EQ(r.Get(u"c"), u"c");
  EXPECT_EQ(r.Get(u"d"), u"x=y");
  // After Clear the key a has no entry, so it answers with itself and no longer with 1.
  r.Clear();
  EXPECT_EQ(r.Get(u"a"), u"a");
}

TEST(frxRes, LanguageFileOverridesTexts) {
  auto r = BuiltInTable();
  // The process id keeps test processes that run at the same time from writing and deleting each
  // other's file.
  String file = GetTempPath() + u"frxres_test_" + IntToStr(static_cast<Int64>(::getpid())) + u".frc";
  // The entry New is decoded twice. The XML reader turns the reference to character 38 into an
  // ampersand, which leaves a second reference, to character 34, and the table decodes that one
  // into a quotation mark. The Other element uses the key 1 but is not a StrRes, so the text OK
  // must survive.
  WriteFileBytes(file,
                 "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                 "<Resources CodePage=\"1251\">\r\n"
                 "  <StrRes Name=\"clErrors\" Text=\"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB8:\"/>\r\n"
                 "  <StrRes Name=\"New\" Text=\"a &#38;#34;q&#38;#34; &#38;amp; b\"/>\r\n"
                 "  <Other Name=\"1\" Text=\"ignored\"/>\r\n"
                 "</Resources>\r\n");
  r->LoadFromFile(file);
  EXPECT_EQ(r->Get(u"clErrors"), u"Ошибки:");
  EXPECT_EQ(r->Get(u"New"), u"a \"q\" & b");
  EXPECT_EQ(r->GetTextById(1), u"OK");
  DeleteFile(file);
  r->LoadFromFile(file);  // missing: ignored
  EXPECT_EQ(r->Get(u"clErrors"), u"Ошибки:");
}

TEST(frxRes, OldFormatFileHoldsUtf8InEightBitText) {
  Word oldAcp = GetACP();
  // The code page has to be fixed because the result depends on it. The bytes C3 A9 read in 1252
  // become two characters, Ã and ©; turned back into the same two bytes and read as UTF-8, they
  // give the single character é.
  SetACP(1252);
  auto r = BuiltInTable();
  // Header version 1.0 without standalone: attribute text is read in the ANSI code page,
  // then the text is taken as UTF-8 again.
  r->AddXML("<?xml version=\"1.0\"?><Resources CodePage=\"1252\">"
            "<StrRes Name=\"k\" Text=\"\xC3\xA9t\xC3\xA9\"/></Resources>");
  EXPECT_EQ(r->Get(u"k"), u"été");
  // Tests that run later in this process read 8-bit text through the same setting.
  SetACP(oldAcp);
}

// Entry 1 starts as OK, and the documents below that contain a StrRes try to change it, so reading
// it back shows whether a rejected load left a trace.
TEST(frxRes, DamagedTables) {
  auto r = BuiltInTable();
  // Another root adds nothing, silently.
  r->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><Strings CodePage=\"1\">"
            "<StrRes Name=\"1\" Text=\"X\"/></Strings>");
  EXPECT_EQ(r->GetTextById(1), u"OK");
  // A missing or non-numeric CodePage raises the conversion error and takes no entry.
  EXPECT_THROW(r->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><Resources>"
                         "<StrRes Name=\"1\" Text=\"X\"/></Resources>"),
               EConvertError);
  EXPECT_THROW(r->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><Resources CodePage=\"x\">"
                         "<StrRes Name=\"1\" Text=\"X\"/></Resources>"),
               EConvertError);
  // Here CodePage is a number and the entry itself is at fault: after the XML reader the text is
  // still a character reference, and its digits zz cannot be converted.
  EXPECT_THROW(r->AddXML("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><Resources CodePage=\"1\">"
                         "<StrRes Name=\"1\" Text=\"&#38;#zz;\"/></Resources>"),
               EConvertError);
  EXPECT_EQ(r->GetTextById(1), u"OK");
  // For input that is not XML the test asks for no more than some Exception, whichever class the
  // reader picks.
  EXPECT_THROW(r->AddXML("not xml"), Exception);
}

TEST(frxRes, LanguageList) {
  String dir = GetTempPath() + u"frxlang_" + IntToStr(static_cast<Int64>(::getpid())) + u"/";
  ForceDirectories(dir);
  // Empty files are enough, as the list comes from the file names. GERMAN.FRC gives German and
  // russian.frc gives Russian, so the extension matches in either case and the name gets one
  // capital followed by small letters; notes.txt is left out.
  WriteFileBytes(dir + u"GERMAN.FRC", "");
  WriteFileBytes(dir + u"russian.frc", "");
  WriteFileBytes(dir + u"notes.txt", "");
  TfrxResources r;
  r.BuildLanguages(dir);
  EXPECT_EQ(r.Languages()->ToVector(), (std::vector<String>{u"German", u"Russian"}));
  // The folder has to be empty before RemoveDir can remove it.
  DeleteFile(dir + u"GERMAN.FRC");
  DeleteFile(dir + u"russian.frc");
  DeleteFile(dir + u"notes.txt");
  RemoveDir(dir);
}

namespace {
// HelpPath cannot know this local type, so it finds the topic through the class name that
// FENWIC_CLASS records; renaming the class would lose the topic.
class TfrxMemoEditorForm : public TObject {
  FENWIC_CLASS(TfrxMemoEditorForm, TObject)
};
FENWIC_IMPLEMENT_CLASS(TfrxMemoEditorForm, TObject)
}  // namespace

TEST(frxRes, HelpOpensTheHelpFileWhenItExists) {
  std::vector<String> opened;
  auto previous = frxOpenHelpFile;
  // The lambda holds opened by reference, so it must not stay installed after this test returns.
  frxOpenHelpFile = [&](const String& File) { opened.push_back(File); };
  TfrxResources r;
  TfrxMemoEditorForm editor;
  // The topic follows the file name after "::/" when the object's class has one. Null and a plain
  // TObject get the bare file path.
  EXPECT_EQ(r.HelpPath(&editor), QueryExeFolder() + u"ZOZavu.chm::/Text_object.htm");
  EXPECT_EQ(r.HelpPath(nullptr), QueryExeFolder() + u"ZOZavu.chm");
  TObject other;
  EXPECT_EQ(r.HelpPath(&other), QueryExeFolder() + u"ZOZavu.chm");

  // No help file beside the executable: nothing happens.
  r.HelpFile = u"frx-no-such-help.chm";
  EXPECT_NO_THROW(r.Help(&editor));
  EXPECT_TRUE(opened.empty());

  // A help file beside the executable is opened, with a topic and without one.
  r.HelpFile = u"frxhelp_" + IntToStr(static_cast<Int64>(::getpid())) + u".chm";
  String help = QueryExeFolder() + r.HelpFile;
  WriteFileBytes(help, "help");
  r.Help(&editor);
  r.Help(nullptr);
  DeleteFile(help);
  // Both calls hand the opener the plain path: the topic that HelpPath adds for the editor is not
  // passed on.
  EXPECT_EQ(opened, (std::vector<String>{help, help}));
  // A desktop that cannot open it is not an error either, nor a program without an opener.
  WriteFileBytes(help, "help");
  // The file had to be written again first, because Help stops before the opener when the file is
  // missing and the exception would then not be tested.
  frxOpenHelpFile = [](const String&) { throw EOSError(u"no opener"); };
  EXPECT_NO_THROW(r.Help(&editor));
  frxOpenHelpFile = nullptr;
  EXPECT_NO_THROW(r.Help(&editor));
  DeleteFile(help);
  frxOpenHelpFile = previous;
}

TEST(frxRes, ImageListsCutStrips) {
  TfrxResources r;
  // Strips are cut into square cells, and the expected counts follow from the sizes. A strip of
  // 320 x 160 holds 20 x 10 = 200 cells of 16 pixels, shared out as 100 normal and 100 disabled
  // images.
  TBitmap strip(320, 160, pf24bit);
  r.SetButtonImages(&strip);
  EXPECT_EQ(r.MainButtonImages()->Count(), 100);
  EXPECT_EQ(r.DisabledButtonImages()->Count(), 100);
  TBitmap wizard(192, 32, pf24bit);
  r.SetWizardImages(&wizard);
  // The second call must not add to this list: 192 / 32 = 6 images are expected, not 12.
  r.SetWizardImages(&wizard, true);
  EXPECT_EQ(r.WizardImages()->Count(), 6);
  // One row of 16-pixel cells: 400 / 16 = 25.
  TBitmap preview(400, 16, pf24bit);
  r.SetPreviewButtonImages(&preview);
  EXPECT_EQ(r.PreviewButtonImages()->Count(), 25);
}

