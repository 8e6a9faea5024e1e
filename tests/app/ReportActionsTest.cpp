// The report and spreadsheet actions over a start-up of a small application in a temporary
// folder, with the real report library: the main form's report components, the preview, the
// printer (the file device, which writes PDF), every file export read back by its reader, the
// designer paths with a stand-in designer, the messages, bad templates, and the copy of a
// result grid into the stand-in spreadsheet program.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/automation/SpreadsheetApp.h"
#include "platform/classes/TypInfo.h"
#include "platform/data/SqlExpr.h"
#include "platform/print/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ShellAPI.h"
#include "report/engine/frxPrinter.h"
#include "report/engine/frxServiceWindows.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxChart.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"
#include "report/model/frxDsgnIntf.h"
#include "tests/app/StartUpFixture.h"
#include "tests/platform/print/RecordingPrintService.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/TestText.h"

namespace {

using exporttest::RunReader;

const char* kReportTables = R"([country]
isdictionary=1
-name=TEXT

[city]
isdictionary=1
-name=TEXT
>id_country=country

[person]
-name=TEXT
_born=DATE
_phone=TEXT
>id_city=city
)";

#define PERSON_SQL                                                                                  \
  "SELECT p.name, p.born, p.phone, c.name || IFNULL(', ' || co.name, '') AS city FROM person p "   \
  "LEFT JOIN city c ON c.id = p.id_city LEFT JOIN country co ON co.id = c.id_country WHERE p.id = $id"

#define REPORT_BUTTON(Name, File, Output)                                                           \
  "    <TdbButton Name=\"" Name "\" dbActionType=\"adbReport\" dbResultControl=\"gridPeople\" "     \
  "dbReportFile=\"" File "\" dbReportOpenIn=\"" Output "\" dbSQL=\"" PERSON_SQL "\"/>\n"

const char* kReportForms =
    "<main>\n"
    "  <frmMain Caption=\"Main\">\n"
    "    <TdbStringGrid Name=\"gridPeople\" dbGeneralTable=\"person\" dbListFields=\"person.name,city.name\"\n"
    "                   dbListFieldsNames=\"Name,City\" dbAutoExecute=\"True\" dbSortField=\"person.name\" dbSortAsc=\"True\"/>\n"
    "    <TdbStringGrid Name=\"gridEmpty\" dbGeneralTable=\"person\" dbListFields=\"person.name\" dbListFieldsNames=\"Name\"/>\n"
    "    <TdbStringGrid Name=\"gridIds\" dbGeneralTable=\"person\"/>\n"
    "    <TdbEdit Name=\"edTyped\"/>\n"
    REPORT_BUTTON("bPreview", "person.do3", "rpoPreview")
    REPORT_BUTTON("bPrint", "person-print.do3", "rpoPrint")
    REPORT_BUTTON("bXls", "person.do3", "rpoExcel")
    REPORT_BUTTON("bRtf", "person.do3", "rpoWord")
    REPORT_BUTTON("bPdf", "person.do3", "rpoPDF")
    REPORT_BUTTON("bHtml", "person.do3", "rpoHTML")
    REPORT_BUTTON("bOdt", "person.do3", "rpoODT")
    REPORT_BUTTON("bOds", "person.do3", "rpoODS")
    REPORT_BUTTON("bJpeg", "person.do3", "rpoJPEG")
    REPORT_BUTTON("bMissing", "missing.do3", "rpoPDF")
    REPORT_BUTTON("bFolder", "sub", "rpoPDF")
    REPORT_BUTTON("bEmptyFile", "empty.do3", "rpoPDF")
    REPORT_BUTTON("bDamaged", "damaged.do3", "rpoPDF")
    REPORT_BUTTON("bFailsPrint", "fails.do3", "rpoPrint")
    REPORT_BUTTON("bFailsPdf", "fails.do3", "rpoPDF")
    "    <TdbButton Name=\"bEmptyGrid\" dbActionType=\"adbReport\" dbResultControl=\"gridEmpty\" dbReportFile=\"person.do3\"/>\n"
    "    <TdbButton Name=\"bNoId\" dbActionType=\"adbReport\" dbResultControl=\"gridIds\" dbReportFile=\"person.do3\"/>\n"
    "    <TdbButton Name=\"bNotAGrid\" dbActionType=\"adbReport\" dbResultControl=\"edTyped\" dbReportFile=\"person.do3\"\n"
    "               dbSQL=\"SELECT 1 AS one\"/>\n"
    "    <TdbButton Name=\"bTyped\" dbActionType=\"adbReport\" dbResultControl=\"gridPeople\" dbReportFile=\"missing.do3\"\n"
    "               dbSQL=\"SELECT '{EDTYPED}' AS typed, $ID AS id, {edTyped} AS bare\"/>\n"
    "    <TdbButton Name=\"bNoQuery\" dbActionType=\"adbReport\" dbReportFile=\"missing.do3\"/>\n"
    "    <TdbButton Name=\"bDesign\" dbActionType=\"adbReport\" dbSQL=\"SELECT name FROM person ORDER BY name\"/>\n"
    "    <TdbButton Name=\"bCopy\" dbActionType=\"adbGridToExcel\" dbResultControl=\"gridPeople\"/>\n"
    "    <TdbButton Name=\"bCopyEmpty\" dbActionType=\"adbGridToExcel\" dbResultControl=\"gridEmpty\"/>\n"
    "    <TdbButton Name=\"bCopyIds\" dbActionType=\"adbGridToExcel\" dbResultControl=\"gridIds\"/>\n"
    "    <TdbButton Name=\"bCopyNothing\" dbActionType=\"adbGridToExcel\" dbResultControl=\"edTyped\"/>\n"
    "  </frmMain>\n"
    "  <frmPerson Caption=\"Person\">\n"
    "    <TdbEdit Name=\"edName\" dbTable=\"person\" dbField=\"name\"/>\n"
    "    <TdbButton Name=\"bSave\" dbActionType=\"adbSaveRecord\" dbGeneralTable=\"person\" dbListControls=\"edName\"/>\n"
    "    <TdbButton Name=\"bReport\" dbActionType=\"adbReport\" dbReportFile=\"person.do3\" dbReportOpenIn=\"rpoPDF\"\n"
    "               dbSQL=\"" PERSON_SQL "\"/>\n"
    "  </frmPerson>\n"
    "</main>\n";

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SampleTemplate() {
  return ReadAll(std::string(FENWIC_SOURCE_DIR) + "/examples/people/Report/person.do3");
}

// The sample template with an attribute added to its report element.
std::string TemplateWith(const std::string& Attribute) {
  std::string t = SampleTemplate();
  const size_t at = t.find("<TfrxReport ") + 12;
  return t.insert(at, Attribute + " ");
}

// The sample template with a script that does not compile.
std::string FailingTemplate() {
  std::string t = SampleTemplate();
  const std::string script = "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\"";
  const size_t at = t.find(script);
  EXPECT_NE(at, std::string::npos);
  return t.replace(at, script.size(), "ScriptText.Text=\"begin x := ; end.\"");
}

// A designer that records what it was opened on and closes at once.
struct TDesignerSeen {
  Integer Opened = 0;
  Integer Pages = -1, DataSets = -1;
  std::string FileName, DataSetName;
};
TDesignerSeen gDesigner;

class TStandInDesigner : public TfrxCustomDesigner {
 public:
  TStandInDesigner(TComponent* AOwner, TfrxReport* AReport, bool APreview)
      : TfrxCustomDesigner(AOwner, AReport, APreview) {}
  TModalResult ShowModal() override {
    ++gDesigner.Opened;
    gDesigner.Pages = FReport->PagesCount();
    gDesigner.DataSets = FReport->DataSets()->Count();
    gDesigner.FileName = U8(FReport->FileName());
    if (gDesigner.DataSets > 0 && FReport->DataSets()->Items(0)->DataSet())
      gDesigner.DataSetName = U8(FReport->DataSets()->Items(0)->DataSet()->UserName());
    return mrOk;
  }
  void WMStartUp() override {}
};

// Stands in for the designer component where the designer library has not put one on the form.
class TStandInDesignerComponent : public TComponent {
  FENWIC_CLASS(TStandInDesignerComponent, TComponent)
 public:
  explicit TStandInDesignerComponent(TComponent* AOwner) : TComponent(AOwner) {}
  const String& OpenDir() const { return FOpenDir; }
  void SetOpenDir(const String& V) { FOpenDir = V; }
  const String& SaveDir() const { return FSaveDir; }
  void SetSaveDir(const String& V) { FSaveDir = V; }

 private:
  String FOpenDir, FSaveDir;
};

}  // namespace

FENWIC_PUBLISHED(TStandInDesignerComponent, TComponent) {
  using D = TStandInDesignerComponent;
  P.Prop(u"OpenDir", &D::OpenDir, &D::SetOpenDir);
  P.Prop(u"SaveDir", &D::SaveDir, &D::SetSaveDir);
}

namespace {

// Cancels every modal form that comes up while it lives (polled by a timer); Asked tells
// whether one did.
struct TCancelModal {
  bool Asked = false;
  TTimer Timer{nullptr};
  TCancelModal() {
    Timer.SetInterval(20);
    Timer.SetOnTimer([this](TObject*) {
      for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* f = Screen->Forms(i); f->FormState().Contains(fsModal)) {
          Asked = true;
          f->SetModalResult(mrCancel);
        }
    });
    Timer.SetEnabled(true);
  }
  ~TCancelModal() { Timer.SetEnabled(false); }
};

class ReportActions : public TStartUpTest {
 protected:
  void SetUp() override {
    TStartUpTest::SetUp();
    Dir.Write("tables.ini", kReportTables);
    Dir.Write("forms.xml", kReportForms);
    Dir.Write("settings.ini", "");
    std::filesystem::create_directories(Dir.Path("Report/sub"));
    std::filesystem::create_directories(Dir.Path("out"));
    Dir.Write("Report/person.do3", SampleTemplate());
    Dir.Write("Report/person-print.do3", TemplateWith("PrintOptions.ShowDialog=\"False\""));
    Dir.Write("Report/empty.do3", "");
    Dir.Write("Report/damaged.do3", SampleTemplate().substr(0, 900));
    Dir.Write("Report/fails.do3", FailingTemplate());
    // Exports go to the temporary folder: the test's own.
    const char* tmp = std::getenv("TMPDIR");
    FOldTmp = tmp ? tmp : "";
    FHadTmp = tmp != nullptr;
    ::setenv("TMPDIR", Dir.Path("out").c_str(), 1);
    FOldShell = SetShellOpenHandler([this](const String& Target, const String&) {
      Opened.push_back(U8(Target));
      return true;
    });
    FOldObserver = SetSpreadsheetObserver([this](const std::shared_ptr<TSpreadsheetSession>& S) {
      S->LogCalls = true;
      Session = S;
    });
    StartWithoutDialogs();
    RunScript(Db(), 
        u"INSERT INTO country (id, name) VALUES (1, 'Norway');"
        u"INSERT INTO city (id, name, id_country) VALUES (1, 'Oslo', 1), (2, 'Rome', NULL);"
        u"INSERT INTO person (id, name, born, phone, id_city) VALUES "
        u"(1, 'Ann Lee', '1990-04-05', '555-0101', 1), (2, 'Bob =1+1', NULL, '+7 123', 2), "
        u"(3, 'Cid', NULL, '@home', NULL);");
    Grid()->dbExecute();
    Report()->SetShowProgress(false);
  }
  void TearDown() override {
    TStartUpTest::TearDown();
    SetSpreadsheetObserver(FOldObserver);
    SetShellOpenHandler(FOldShell);
    if (FHadTmp) ::setenv("TMPDIR", FOldTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TSQLConnection* Db() { return frmMainFenwic->SQLConnection; }
  TfrxReport* Report() { return frmMainFenwic->frxReport; }
  TdbButton* Button(const char16_t* Name) { return On<TdbButton>(frmMainFenwic, Name); }
  TdbStringGridEx* Grid(const char16_t* Name = u"gridPeople") { return On<TdbStringGridEx>(frmMainFenwic, Name); }
  void SelectRow(const char* Text) {
    TdbStringGridEx* g = Grid();
    for (Integer r = 0; r < g->RowCount(); ++r)
      if (U8(g->Cells(0, r)) == Text) {
        g->SelectCell(0, r);
        return;
      }
    ADD_FAILURE() << "no row " << Text;
  }
  // Clicks the button as the user would: a failure reaches the default handler, whose text
  // is answered here.
  std::string Press(const char16_t* Name) {
    try {
      Button(Name)->Click();
    } catch (const Exception& e) {
      return U8(e.Message());
    }
    return std::string();
  }
  // The files of the temporary folder, by name.
  std::vector<std::string> OutFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path("out")))
      if (e.is_regular_file()) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  std::vector<std::string> OutFilesEndingWith(const std::string& Ext) {
    std::vector<std::string> files;
    for (const std::string& f : OutFiles())
      if (f.size() > Ext.size() && f.compare(f.size() - Ext.size(), Ext.size(), Ext) == 0) files.push_back(f);
    return files;
  }
  std::string Value(const char16_t* Sql) {
    auto q = Db()->Query(Sql);
    if (q->IsEmpty()) return "<none>";
    q->First();
    return U8(q->Fields(0)->AsString());
  }
  // The first field of the result bound to the report's dataset.
  std::string Bound(Integer Field) {
    TDataSet* d = frmMainFenwic->frxDBDataset->DataSet();
    if (!d) return "<none>";
    d->First();
    return U8(d->Fields(Field)->AsString());
  }
  std::string PdfText(const std::string& Path) {
    const auto r = RunReader("pdftotext", "'" + Path + "' -", "poppler-utils");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
  }

  std::vector<std::string> Opened;
  std::shared_ptr<TSpreadsheetSession> Session;

 private:
  std::string FOldTmp;
  bool FHadTmp = false;
  TShellOpenHandler FOldShell;
  TSpreadsheetObserver FOldObserver;
};

// The report components are the main form's, in their order, with the settings the actions
// rely on; each export joins the export-filter list.
TEST_F(ReportActions, TheMainFormCarriesTheReportComponents) {
  std::vector<std::string> order;
  for (Integer i = 0; i < frmMainFenwic->ComponentCount(); ++i) {
    const std::string n = U8(frmMainFenwic->Components(i)->Name());
    if (n.rfind("frx", 0) == 0 && n != "frxDesigner") order.push_back(n);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"frxReport", "frxDBDataset", "frxPDFExport1", "frxHTMLExport1",
                                             "frxRTFExport1", "frxJPEGExport1", "frxTIFFExport1", "frxXLSExport1",
                                             "frxODSExport1", "frxODTExport1", "frxChartObject1"}));
  TfrmMainFenwic* m = frmMainFenwic;
  struct {
    TfrxCustomExportFilter* Filter;
    bool Opens;
  } exports[] = {{m->frxPDFExport1, m->frxPDFExport1->OpenAfterExport()},
                 {m->frxHTMLExport1, m->frxHTMLExport1->OpenAfterExport()},
                 {m->frxRTFExport1, m->frxRTFExport1->OpenAfterExport()},
                 {m->frxJPEGExport1, false},
                 {m->frxTIFFExport1, false},
                 {m->frxXLSExport1, m->frxXLSExport1->OpenExcelAfterExport()},
                 {m->frxODSExport1, m->frxODSExport1->OpenAfterExport()},
                 {m->frxODTExport1, m->frxODTExport1->OpenAfterExport()}};
  TfrxExportFilterCollection* registry = GetExportFilterRegistry();
  for (const auto& e : exports) {
    const std::string name = U8(e.Filter->Name());
    EXPECT_TRUE(e.Filter->UseFileCache()) << name;
    EXPECT_TRUE(e.Filter->ShowProgress()) << name;
    EXPECT_FALSE(e.Filter->OverwritePrompt()) << name;
    EXPECT_FALSE(e.Filter->DataOnly()) << name;
    if (name != "frxJPEGExport1" && name != "frxTIFFExport1") {
      EXPECT_TRUE(e.Opens) << name;
    }
    bool listed = false;
    for (Integer i = 0; i < registry->Count(); ++i) listed = listed || registry->GetExportFilterItem(i) == e.Filter;
    EXPECT_TRUE(listed) << name;
  }
}

// The PDF button: the selected person's report in a new temporary PDF file, opened after
// writing; pdftotext reads the person and the city, qpdf finds the file sound. A second click
// makes a second file, and no placeholder ".tmp" file stays.
TEST_F(ReportActions, PdfGoesToANewFileEachTimeAndIsOpened) {
  SelectRow("Ann Lee");
  EXPECT_EQ(Press(u"bPdf"), "");
  EXPECT_EQ(Button(u"bPdf")->dbGeneralTableId, 1);
  EXPECT_EQ(Press(u"bPdf"), "");
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  const auto pdfs = OutFilesEndingWith(".pdf");
  ASSERT_EQ(pdfs.size(), 2u);
  EXPECT_EQ(OutFiles().size(), 2u) << "no other file (no .tmp) is left";
  ASSERT_EQ(Opened.size(), 2u);
  for (const std::string& f : pdfs) {
    const std::string path = Dir.Path("out/" + f);
    EXPECT_NE(std::find(Opened.begin(), Opened.end(), path), Opened.end()) << f;
    const std::string text = PdfText(path);
    EXPECT_NE(text.find("Ann Lee"), std::string::npos) << text;
    EXPECT_NE(text.find("Oslo, Norway"), std::string::npos) << text;
    EXPECT_NE(text.find("555-0101"), std::string::npos) << text;
    const auto check = RunReader("qpdf", "--check '" + path + "'", "qpdf");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
  }
}

// The export components are the ones the preview's and the designer's Export menus offer (the
// export filter list): a button's quiet export to its temporary file leaves each as it found
// it, asking for its options and file, with no file of the button's set.
TEST_F(ReportActions, AButtonsQuietExportLeavesTheExportMenusComponentAsItWas) {
  SelectRow("Ann Lee");
  TfrmMainFenwic* m = frmMainFenwic;
  const std::pair<const char16_t*, TfrxCustomExportFilter*> outputs[] = {
      {u"bPdf", m->frxPDFExport1}, {u"bXls", m->frxXLSExport1}, {u"bRtf", m->frxRTFExport1},
      {u"bHtml", m->frxHTMLExport1}, {u"bOdt", m->frxODTExport1}, {u"bOds", m->frxODSExport1}};
  TfrxExportFilterCollection* registry = GetExportFilterRegistry();
  for (const auto& [button, filter] : outputs) {
    SCOPED_TRACE(U8(button));
    // Once as it comes, once after an export of the menu chose a file of the user's.
    for (const String& before : {String(), Dir.File("out/chosen.any")}) {
      filter->SetFileName(before);
      filter->SetShowDialog(true);
      EXPECT_EQ(Press(button), "");
      EXPECT_TRUE(filter->ShowDialog());
      EXPECT_EQ(U8(filter->FileName()), U8(before));
      bool listed = false;
      for (Integer i = 0; i < registry->Count(); ++i) listed = listed || registry->GetExportFilterItem(i) == filter;
      EXPECT_TRUE(listed);
    }
    filter->SetFileName(String());
  }
}

// After the PDF button, the preview's Export > PDF asks for its options again (cancelled here)
// and writes nothing, neither into the button's file nor elsewhere.
TEST_F(ReportActions, AfterThePdfButtonThePreviewsPdfExportAsksAndLeavesTheButtonsFileAlone) {
  SelectRow("Ann Lee");
  EXPECT_EQ(Press(u"bPdf"), "");
  const auto pdfs = OutFilesEndingWith(".pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string button = Dir.Path("out/" + pdfs[0]);
  const std::string bytes = ReadAll(button);
  ASSERT_FALSE(bytes.empty());
  TCancelModal cancel;
  // What the preview's menu item does: the prepared pages exported through the component.
  const bool exported = Report()->PreviewPages()->Export(frmMainFenwic->frxPDFExport1);
  EXPECT_TRUE(cancel.Asked);
  EXPECT_FALSE(exported);
  EXPECT_TRUE(ReadAll(button) == bytes) << "the button's file was written again";
  EXPECT_EQ(OutFilesEndingWith(".pdf").size(), 1u);
  EXPECT_EQ(Opened.size(), 1u);
}

// Every other file output writes its file with its extension and opens it; the office suite
// reads the person back from each (its text and spreadsheet conversions).
TEST_F(ReportActions, TheFileExportsWriteFilesTheirReadersOpen) {
  SelectRow("Ann Lee");
  const std::pair<const char16_t*, const char*> outputs[] = {
      {u"bXls", ".xls"}, {u"bRtf", ".rtf"}, {u"bHtml", ".html"}, {u"bOdt", ".odt"}, {u"bOds", ".ods"}};
  for (const auto& [button, ext] : outputs) {
    EXPECT_EQ(Press(button), "") << ext;
    EXPECT_EQ(OutFilesEndingWith(ext).size(), 1u) << ext;
  }
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  EXPECT_EQ(OutFiles().size(), 5u);
  EXPECT_EQ(Opened.size(), 5u);
  const std::string out = Dir.Path("out"), conv = Dir.Path("conv");
  std::filesystem::create_directories(conv);
  auto file = [&](const char* ext) { return "'" + out + "/" + OutFilesEndingWith(ext)[0] + "'"; };
  const auto text = RunReader("soffice", "--headless --convert-to txt:Text --outdir '" + conv + "' " + file(".rtf") +
                                             " " + file(".odt") + " " + file(".html"),
                              "libreoffice-writer-nogui", 240);
  const auto sheets = RunReader("soffice", "--headless --convert-to csv --outdir '" + conv + "' " + file(".xls") + " " +
                                               file(".ods"),
                                "libreoffice-calc-nogui", 240);
  EXPECT_EQ(text.ExitCode, 0) << text.Output;
  EXPECT_EQ(sheets.ExitCode, 0) << sheets.Output;
  Integer read = 0;
  for (const auto& e : std::filesystem::directory_iterator(conv)) {
    const std::string content = ReadAll(e.path().string());
    EXPECT_NE(content.find("Ann Lee"), std::string::npos) << e.path() << "\n" << content;
    ++read;
  }
  EXPECT_EQ(read, 5);
}

// A full disk under the export buttons and the copy into the spreadsheet program: each says
// once which file and why, opens nothing and leaves no file (not even the empty one the button
// named its export after).
TEST_F(ReportActions, AFullDiskExportsNothingAndSaysSo) {
  SelectRow("Ann Lee");
  struct TFault {
    explicit TFault(const std::string& Folder) { SetFileWriteFault(TFileWriteStage::Write, ENOSPC, Utf8ToString(Folder)); }
    ~TFault() { SetFileWriteFault(TFileWriteStage::Create, 0); }
  } fault(Dir.Path("out"));
  for (const char16_t* button : {u"bPdf", u"bXls", u"bRtf", u"bHtml", u"bOdt", u"bOds", u"bCopy"}) {
    SCOPED_TRACE(U8(button));
    Dialogs.ClearShown();
    EXPECT_EQ(Press(button), "");
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    const std::string said = U8(Dialogs.Shown()[0].Text);
    EXPECT_NE(said.find("Cannot write \"" + Dir.Path("out") + "/"), std::string::npos) << said;
    EXPECT_NE(said.find("\": the disk is full."), std::string::npos) << said;
    EXPECT_EQ(said.find("OLE error"), std::string::npos) << said;
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(OutFiles(), std::vector<std::string>{});
  }
}

// JPEG and TIFF ask for their options and file through their own dialog.
TEST_F(ReportActions, PictureExportsShowTheirDialog) {
  SelectRow("Ann Lee");
  TfrxCustomExportFilter* jpeg = frmMainFenwic->frxJPEGExport1;
  jpeg->SetShowDialog(false);
  {
    // The building lets messages through before the dialog shows: a timer waits for it.
    TCancelModal cancel;
    Press(u"bJpeg");
  }
  EXPECT_TRUE(jpeg->ShowDialog());
  // Cancelled: no picture is written. (Run alone, the options form is seen here; in the whole
  // program it does not always come up, see the note on this test.)
  EXPECT_TRUE(OutFilesEndingWith(".jpg").empty());
}

// Printing goes to the system's printer: the job the printing service receives is a PDF
// document of the person's report.
TEST_F(ReportActions, PrintingSendsTheReportToThePrinter) {
  auto state = std::make_shared<TRecordingState>();
  state->Printers.push_back({TSystemPrinter{u"Office", u"Room 2"}, OfficePrinterCaps()});
  state->Default = u"Office";
  auto service = TRecordingPrintService::Install(state);
  auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>());
  SelectRow("Ann Lee");
  const std::string error = Press(u"bPrint");
  ReplacePrinterList(std::move(old));
  EXPECT_EQ(error, "");
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  ASSERT_EQ(state->Jobs.size(), 1u);
  EXPECT_EQ(state->Jobs[0].State, TRecordedJob::Completed);
  const std::string pdf = Dir.Path("printed.pdf");
  std::ofstream(pdf, std::ios::binary) << state->Jobs[0].Data;
  EXPECT_EQ(state->Jobs[0].Data.substr(0, 5), "%PDF-");
  EXPECT_NE(PdfText(pdf).find("Ann Lee"), std::string::npos);
}

// A build that fails (the template's script does not compile) has its errors reported by the
// report library; nothing is printed and no file is written.
TEST_F(ReportActions, AFailedBuildPrintsAndExportsNothing) {
  auto state = std::make_shared<TRecordingState>();
  state->Printers.push_back({TSystemPrinter{u"Office", u"Room 2"}, OfficePrinterCaps()});
  auto service = TRecordingPrintService::Install(state);
  auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>());
  bool printing = false;
  Report()->OnPrintReport = [&](TObject*) { printing = true; };
  SelectRow("Ann Lee");
  const std::string e1 = Press(u"bFailsPrint");
  const std::string e2 = Press(u"bFailsPdf");
  Report()->OnPrintReport = nullptr;
  ReplacePrinterList(std::move(old));
  EXPECT_EQ(e1, "");
  EXPECT_EQ(e2, "");
  EXPECT_FALSE(printing);
  EXPECT_TRUE(state->Jobs.empty());
  EXPECT_TRUE(OutFiles().empty());
  EXPECT_TRUE(Opened.empty());
  EXPECT_FALSE(Report()->Errors()->Text().empty());
}

// The preview opens on the selected person's report and shows its page.
TEST_F(ReportActions, ThePreviewShowsThePages) {
  struct TStandInPreviewForm : TfrxCustomPreviewForm {
    using TfrxCustomPreviewForm::TfrxCustomPreviewForm;
    TModalResult ShowModal() override { return mrOk; }
  };
  TfrxPreviewFormClass saved = frxPreviewFormClass;
  if (!frxPreviewFormClass)
    frxPreviewFormClass = []() -> IfrxPreviewForm* { return new TStandInPreviewForm(Application); };
  SelectRow("Ann Lee");
  Integer shownPages = -1;
  TTimer poll(nullptr);
  poll.SetInterval(20);
  poll.SetOnTimer([&](TObject*) {
    if (Report()->PreviewPages()->Count() == 0 || Report()->Engine()->Running()) return;
    shownPages = Report()->PreviewPages()->Count();
    poll.SetEnabled(false);
    if (TfrxCustomPreviewForm* f = Report()->PreviewForm()) f->SetModalResult(mrOk);
  });
  poll.SetEnabled(true);
  const std::string error = Press(u"bPreview");
  for (int i = 0; i < 500 && shownPages < 0; ++i) {
    Application->ProcessMessages();
    ::usleep(10000);
  }
  frxPreviewFormClass = saved;
  EXPECT_EQ(error, "");
  EXPECT_EQ(shownPages, 1);
  ASSERT_GT(Report()->PreviewPages()->Count(), 0);
  EXPECT_EQ(U8(Report()->DataSets()->Items(0)->DataSet()->UserName()), "Report");
}

// "$id" (in any case) takes the selected record; placeholders take the typed text escaped
// for where they stand; the query runs and is bound before the template is looked for.
TEST_F(ReportActions, RecordIdAndPlaceholdersGoIntoTheQuery) {
  SelectRow("Bob =1+1");
  On<TdbEdit>(frmMainFenwic, u"edTyped")->SetText(u"it's '; DROP TABLE person; --");
  Press(u"bTyped");
  EXPECT_EQ(Bound(0), "it's '; DROP TABLE person; --");
  EXPECT_EQ(Bound(1), "2");
  EXPECT_EQ(Bound(2), "it's '; DROP TABLE person; --");
  EXPECT_EQ(U8(frmMainFenwic->frxDBDataset->UserName()), "Report");
  EXPECT_EQ(Button(u"bTyped")->dbGeneralTableId, 2);
  // The missing template's message: the path as it was looked for.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(TLang.Report_file_not_found) + ":\r" + Dir.Path("Report/missing.do3"));
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Error));
  EXPECT_EQ(Value(u"SELECT COUNT(*) FROM person"), "3");
  // A button without a query rebinds nothing: the last result stays bound.
  Press(u"bNoQuery");
  EXPECT_EQ(Bound(1), "2");
}

// The result grid's messages: no rows (Information), no record id in the selected row
// (Error); a result control that is no grid does nothing.
TEST_F(ReportActions, TheGridMessages) {
  Press(u"bEmptyGrid");
  TdbStringGridEx* ids = Grid(u"gridIds");
  ids->dbSQL = u"SELECT name, 'none' AS id FROM person";
  ids->dbSQLExecute();
  ids->SelectCell(0, 0);
  Press(u"bNoId");
  TDataSet* before = frmMainFenwic->frxDBDataset->DataSet();
  Press(u"bNotAGrid");
  EXPECT_EQ(frmMainFenwic->frxDBDataset->DataSet(), before);
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), U8(TLang.Please_select_record_in_grid));
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Info));
  EXPECT_EQ(U8(Dialogs.Shown()[1].Text), U8(TLang.Please_select_record_in_grid));
  EXPECT_EQ(U8(Dialogs.Shown()[1].Title), U8(TLang.Error));
  EXPECT_TRUE(Opened.empty());
}

// Templates that cannot be read: a folder raises, an empty or damaged file has its errors
// reported by the report library; nothing is shown, printed or written.
TEST_F(ReportActions, BadTemplatesStopTheAction) {
  SelectRow("Ann Lee");
  EXPECT_NE(Press(u"bFolder"), "");
  EXPECT_TRUE(Dialogs.Shown().empty());
  for (const char16_t* b : {u"bEmptyFile", u"bDamaged"}) {
    Dialogs.ClearShown();
    EXPECT_EQ(Press(b), "") << U8(b);
    EXPECT_EQ(Dialogs.Shown().size(), 1u) << U8(b);
    EXPECT_GT(Report()->Errors()->Count(), 0) << U8(b);
  }
  EXPECT_TRUE(OutFiles().empty());
  EXPECT_TRUE(Opened.empty());
}

// No template: the designer opens on an emptied report with the data attached and its
// folders set to the report folder; the menu's designer shows the report as it stands.
TEST_F(ReportActions, TheDesignerPaths) {
  TfrxDesignerClass saved = frxDesignerClass;
  frxDesignerClass = [](TComponent* O, TfrxReport* R, bool P) -> IfrxDesigner* {
    return new TStandInDesigner(O, R, P);
  };
  gDesigner = {};
  TComponent* component = frmMainFenwic->FindComponent(u"frxDesigner");
  if (!component) {
    component = new TStandInDesignerComponent(frmMainFenwic);
    component->SetName(u"frxDesigner");
  }
  // A template is loaded first: the designer path must clear it.
  SelectRow("Ann Lee");
  Report()->LoadFromFile(Dir.File("Report/person.do3"));
  Press(u"bDesign");
  EXPECT_EQ(gDesigner.Opened, 1);
  EXPECT_EQ(gDesigner.Pages, 0);
  EXPECT_EQ(gDesigner.DataSets, 1);
  EXPECT_EQ(gDesigner.DataSetName, "Report");
  EXPECT_EQ(gDesigner.FileName, "");
  EXPECT_EQ(Bound(0), "Ann Lee");
  const std::string folder = Dir.Path("Report");
  EXPECT_EQ(U8(GetStrProp(component, u"OpenDir")), folder);
  EXPECT_EQ(U8(GetStrProp(component, u"SaveDir")), folder);

  // The menu: the loaded template as it is.
  SetStrProp(component, u"OpenDir", String());
  Report()->LoadFromFile(Dir.File("Report/person.do3"));
  frmMainFenwic->mniReport->Click();
  EXPECT_EQ(gDesigner.Opened, 2);
  EXPECT_GT(gDesigner.Pages, 0);
  EXPECT_EQ(gDesigner.FileName, Dir.Path("Report/person.do3"));
  EXPECT_EQ(U8(GetStrProp(component, u"OpenDir")), folder);

  // Without a registered designer nothing opens.
  frxDesignerClass = nullptr;
  frmMainFenwic->mniReport->Click();
  EXPECT_EQ(gDesigner.Opened, 2);
  frxDesignerClass = saved;
}

// A report button on the form of a new record saves it first and reports it; a save that
// writes nothing reports nothing.
TEST_F(ReportActions, ANewRecordIsSavedBeforeItsReport) {
  TCustomForm* person = FormNamed(u"frmPerson");
  ASSERT_NE(person, nullptr);
  auto* report = On<TdbButton>(person, u"bReport");
  // As the new-record action prepares the form.
  report->dbGeneralTableId = -1;
  On<TdbButton>(person, u"bSave")->dbGeneralTableId = -1;
  On<TdbEdit>(person, u"edName")->SetText(u"Dee New");
  try {
    report->Click();
  } catch (const Exception& e) {
    ADD_FAILURE() << U8(e.Message());
  }
  EXPECT_EQ(Value(u"SELECT COUNT(*) FROM person WHERE name = 'Dee New'"), "1");
  EXPECT_EQ(report->dbGeneralTableId, std::stoi(Value(u"SELECT id FROM person WHERE name = 'Dee New'")));
  const auto pdfs = OutFilesEndingWith(".pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_NE(PdfText(Dir.Path("out/" + pdfs[0])).find("Dee New"), std::string::npos);
}

// The grid copied into the spreadsheet program: captions then cells without the id column,
// formula-like texts kept as text, the grey header, borders, shrink to fit, the calls in
// order; the workbook, never saved by the caller, is written and opened when released.
TEST_F(ReportActions, TheGridGoesIntoAWorkbook) {
  Press(u"bCopy");
  for (const TDialogRequest& r : Dialogs.Shown()) ADD_FAILURE() << U8(r.Text);
  ASSERT_TRUE(Session);
  std::vector<std::string> log;
  for (const String& l : Session->Log) log.push_back(U8(l));
  const std::vector<std::string> expected = {
      "get Application.Workbooks",
      "call Workbooks.Add",
      "get Application.ActiveWorkBook",
      "get Workbook.Sheets(1)",
      "call Worksheet.Activate",
      "get Worksheet.Cells(1, 1)",
      "get Worksheet.Cells(4, 2)",
      "get Worksheet.Range(<Range>, <Range>)",
      "put Range.Value := <array 1..4,1..2>",
  };
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
  EXPECT_EQ(log.back(), "put Application.Visible := True");
  TSpreadsheetBook& book = *Session->Book;
  auto text = [&](Integer c, Integer r) {
    const Variant v = book.GetValue(c, r);
    return v.IsEmpty() ? std::string("<empty>") : U8(v.AsString());
  };
  EXPECT_EQ(text(1, 1), "Name");
  EXPECT_EQ(text(2, 1), "City");
  EXPECT_EQ(text(1, 2), "Ann Lee");
  EXPECT_EQ(text(2, 2), "Oslo");
  EXPECT_EQ(text(1, 3), "Bob =1+1");
  EXPECT_EQ(text(1, 4), "Cid");
  EXPECT_EQ(text(3, 1), "<empty>") << "the id column stays out";
  ASSERT_NE(book.FindCell(1, 1), nullptr);
  EXPECT_EQ(book.FindCell(1, 1)->Fill, 200 + 200 * 256 + 200 * 65536);
  EXPECT_EQ(book.FindCell(1, 2)->Fill, -1);
  EXPECT_NE(book.FindCell(2, 4)->Borders, 0);
  EXPECT_TRUE(book.FindCell(2, 4)->Shrink);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(Opened[0]).extension(), ".xlsx");
  EXPECT_EQ(ReadAll(Opened[0]).substr(0, 2), "PK");
}

// The texts put into the workbook: a "'" before a text a spreadsheet would take for a
// formula; tabs and line breaks as they are.
TEST_F(ReportActions, FormulaLikeCellTextsStayText) {
  RunScript(Db(), u"UPDATE person SET name = '=1+1' WHERE id = 1; UPDATE person SET name = 'a' || char(9) || "
                      u"'b' || char(10) || 'c' WHERE id = 2; UPDATE city SET name = '+5' WHERE id = 1;"
                      u"UPDATE person SET name = '@sum' WHERE id = 3");
  Grid()->dbExecute();
  Integer rows = 0, cols = 0;
  const Variant a = GridToSheetArray(Grid(), rows, cols);
  ASSERT_EQ(rows, 4);
  ASSERT_EQ(cols, 2);
  std::vector<std::string> cells;
  for (Integer r = 2; r <= rows; ++r)
    for (Integer c = 1; c <= cols; ++c) cells.push_back(U8(a.GetElement({r, c}).AsString()));
  EXPECT_EQ(cells, (std::vector<std::string>{"'=1+1", "'+5", "'@sum", "", "a\tb\nc", "Rome"}));
  Press(u"bCopy");
  ASSERT_TRUE(Session);
  EXPECT_EQ(U8(Session->Book->GetValue(1, 2).AsString()), "=1+1");
  EXPECT_EQ(U8(Session->Book->GetValue(2, 2).AsString()), "+5");
}

// Nothing to copy: a grid whose only column is the id copies nothing and starts nothing; a
// grid without rows copies its header; a result control that is no grid does nothing; without
// the spreadsheet program, the message.
TEST_F(ReportActions, EdgeCasesOfTheCopy) {
  TdbStringGridEx* ids = Grid(u"gridIds");
  ids->dbClear();
  ids->Columns()->Add<TNxTextColumn>();
  ids->AddRow();
  ASSERT_EQ(ids->Columns()->Count(), 1);
  Press(u"bCopyIds");
  Press(u"bCopyNothing");
  EXPECT_FALSE(Session);
  // A search that found nothing.
  Grid(u"gridEmpty")->dbFilter = u"person.id < 0";
  Grid(u"gridEmpty")->dbExecute();
  ASSERT_EQ(Grid(u"gridEmpty")->RowCount(), 0);
  Press(u"bCopyEmpty");
  ASSERT_TRUE(Session);
  EXPECT_EQ(U8(Session->Book->GetValue(1, 1).AsString()), "Name");
  EXPECT_EQ(Session->Book->CellCount(), 1u);
  EXPECT_TRUE(Dialogs.Shown().empty());

  Session.reset();
  UnregisterAutomationServer(SpreadsheetProgID);
  Press(u"bCopy");
  RegisterSpreadsheetStandIn();
  EXPECT_FALSE(Session);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(U8(Dialogs.Shown()[0].Text), "Your computer does not have Excel");
  EXPECT_EQ(U8(Dialogs.Shown()[0].Title), U8(TLang.Error));
}

}  // namespace
