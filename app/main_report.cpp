// The report and spreadsheet actions of the main form: the designer paths, the report action
// (query, template, then preview, print or export) and the copy of a result grid into a
// workbook of the spreadsheet program.
#include <memory>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/automation/ComObj.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"

namespace {

// The folder in which report templates live, without a trailing delimiter.
String ReportFolder() { return AppFolder() + u"Report"; }

// Whether the export wrote nothing into File (the name was taken, the export failed).
bool IsEmptyFile(const String& File) { return FileSizeByName(File) == 0; }

}  // namespace

String NewReportFileName(const String& Extension) {
  // The name is created with its final extension, exclusively: two reports never share a
  // file and no placeholder file is left beside the export.
  return GetTempFileName(String(), u"tmp", Extension);
}

void TfrmMainFenwic::OpenReportDesigner() {
  // The designer component comes with the designer library; its folders are published
  // properties, so the form sets them without knowing the class.
  if (TComponent* designer = FindComponent(u"frxDesigner")) {
    const String dir = ReportFolder();
    for (const char16_t* prop : {u"OpenDir", u"SaveDir"})
      if (GetPropInfo(designer, prop)) SetStrProp(designer, prop, dir);
  }
  frxReport->DesignReport(true, false);
}

void TfrmMainFenwic::mniReportClick(TObject*) { OpenReportDesigner(); }

void TfrmMainFenwic::BindReportData(const String& SQL) {
  std::unique_ptr<TDataSet> data = SQLConnection->Query(SQL);
  frxDBDataset->SetDataSet(data.get());
  frxDBDataset->SetUserName(u"Report");
  // The previous result goes once nothing refers to it any more.
  FReportData = std::move(data);
  FReportSQL = SQL;
}

void TfrmMainFenwic::ReportAction(TdbButton* Button) {
  TComponent* form = Button->Owner();
  // 1. A record being created is saved first, so that "$id" names it; a save that inserted
  // nothing leaves nothing to report.
  const TCustomForm* mainForm = Application->MainForm();
  if ((!mainForm || form->Name() != mainForm->Name()) && Button->dbGeneralTableId == -1 &&
      Button->dbParentTable.empty()) {
    if (!SaveWorkingFormFirst(form)) return;
  }
  // 2. The record selected in the result grid.
  if (!Button->dbResultControl.empty()) {
    auto* g = dynamic_cast<TdbStringGridEx*>(ComponentNamed(form, Button->dbResultControl));
    if (!g) return;
    if (g->RowCount() == 0) {
      Message(TLang.Please_select_record_in_grid, TLang.Info);
      return;
    }
    const Integer id = g->dbItemID();
    if (id == -1) {
      Message(TLang.Please_select_record_in_grid, TLang.Error);
      return;
    }
    Button->dbGeneralTableId = id;
  }
  // 3, 4. The query, with the record id and the form's values, bound as "Report".
  const String q = ComposeActionSQL(Button->dbSQL, form, Button->dbGeneralTableId, TPlaceholderMode::Report);
  // The author's one statement runs; a text that holds another after it runs none of them.
  RequireOneStatement(q, FormsXmlPlace(Button) + u": dbSQL");
  if (!Trim(q).empty()) BindReportData(q);
  // 5. No template: the designer on an empty report with the data attached.
  if (Button->dbReportFile.empty()) {
    frxReport->Clear();
    frxReport->SetFileName(String());
    frxReport->DataSets()->Add(frxDBDataset);
    OpenReportDesigner();
    return;
  }
  // 6. The template, looked for in the report folder.
  const String path = ReportFolder() + u"/" + StringReplace(Button->dbReportFile, u"\\", u"/", rfReplaceAll);
  if (DirectoryExists(path))
    throw EFOpenError(u"Cannot open file \"" + path + u"\". It is a folder.");
  if (!FileExists(path)) {
    Message(TLang.Report_file_not_found + u":\r" + path, TLang.Error);
    return;
  }
  // 7. Loading replaces the report's content; the template finds its data by the user name.
  frxReport->DataSets()->Add(frxDBDataset);
  frxReport->LoadFromFile(path, false);
  // A template written without the dataset declaration (by hand, or by another tool) still
  // gets the query as "Report"; one that declares it keeps its own list.
  if (!frxReport->DataSets()->Find(u"Report")) frxReport->DataSets()->Add(frxDBDataset);
  // A template that did not read whole has been reported by the report library; a partial
  // template is neither shown, printed nor exported.
  if (frxReport->Errors()->Count() > 0) return;
  // 8. The output.
  TfrxCustomExportFilter* filter = nullptr;
  String ext;
  switch (Button->dbReportOpenIn) {
    case rpoPreview:
      frxReport->ShowReport(true);
      return;
    case rpoPrint:
      // A build that failed has reported its errors; nothing half-built goes to the printer.
      if (frxReport->PrepareReport(true)) frxReport->Print();
      return;
    case rpoExcel: filter = frxXLSExport1; ext = u".xls"; break;
    case rpoWord: filter = frxRTFExport1; ext = u".rtf"; break;
    case rpoPDF: filter = frxPDFExport1; ext = u".pdf"; break;
    case rpoHTML: filter = frxHTMLExport1; ext = u".html"; break;
    case rpoODT: filter = frxODTExport1; ext = u".odt"; break;
    case rpoODS: filter = frxODSExport1; ext = u".ods"; break;
    case rpoJPEG: filter = frxJPEGExport1; break;
    case rpoTIFF: filter = frxTIFFExport1; break;
  }
  if (!filter || !frxReport->PrepareReport(true)) return;
  if (ext.empty()) {
    // The picture exports ask for their options and the file name themselves.
    filter->SetShowDialog(true);
    frxReport->Export(filter);
    return;
  }
  const String file = NewReportFileName(ext);
  // The export component is the one the preview's and the designer's Export menus use: the
  // quiet export to the button's file leaves it as it found it, so that those exports still
  // ask for their options and file and never write into the button's file.
  struct TRestoreFilter {
    TfrxCustomExportFilter* Filter;
    String FileName;
    bool ShowDialog;
    ~TRestoreFilter() {
      Filter->SetFileName(FileName);
      Filter->SetShowDialog(ShowDialog);
    }
  } restore{filter, filter->FileName(), filter->ShowDialog()};
  filter->SetFileName(file);
  filter->SetShowDialog(false);
  bool done = false;
  try {
    done = frxReport->Export(filter);
  } catch (...) {
    if (IsEmptyFile(file)) DeleteFile(file);
    throw;
  }
  if (!done && IsEmptyFile(file)) DeleteFile(file);
}

// --- the grid in the spreadsheet program ---------------------------------------------------------

Variant GridToSheetArray(TdbStringGridEx* Grid, Integer& Rows, Integer& Cols) {
  Grid->dbWaitFilled();
  Rows = Grid->RowCount() + 1;
  // The last column holds the record id and stays out.
  Cols = Grid->Columns()->Count() - 1;
  if (Rows < 1 || Cols < 1) return Variant();
  // A text that a spreadsheet would take for a formula goes in as text.
  auto text = [](String s) {
    if (!s.empty() && (s[0] == u'=' || s[0] == u'+' || s[0] == u'@')) s.insert(0, 1, u'\'');
    return Variant(s);
  };
  Variant values = VarArrayCreate({1, Rows, 1, Cols}, varVariant);
  for (Integer c = 0; c < Cols; ++c) values.PutElement({1, c + 1}, text(Grid->Columns()->Item(c)->Header()->Caption()));
  for (Integer r = 2; r <= Rows; ++r)
    for (Integer c = 0; c < Cols; ++c) values.PutElement({r, c + 1}, text(Grid->Cells(c, r - 2)));
  return values;
}

void TfrmMainFenwic::GridToExcel(TdbButton* Button) {
  if (!IsProgIDRegistered(u"Excel.Application")) {
    Message(TLang.Your_computer_does_not_have_Excel, TLang.Error);
    return;
  }
  auto* g = dynamic_cast<TdbStringGridEx*>(ComponentNamed(Button->Owner(), Button->dbResultControl));
  if (!g) return;
  Integer rows = 0, cols = 0;
  Variant values = GridToSheetArray(g, rows, cols);
  if (rows < 1 || cols < 1) return;

  Variant app = CreateOleObject(u"Excel.Application");
  auto cell = [&](Integer r, Integer c) { return VarDispGet(app, u"Cells", {Variant(r), Variant(c)}); };
  auto range = [&](Integer r1, Integer c1, Integer r2, Integer c2) {
    return VarDispGet(app, u"Range", {cell(r1, c1), cell(r2, c2)});
  };
  VarDispInvoke(VarDispGet(app, u"Workbooks"), u"Add");
  Variant sheet = VarDispGet(VarDispGet(app, u"ActiveWorkBook"), u"Sheets", {Variant(1)});
  VarDispInvoke(sheet, u"Activate");
  {
    auto sheetCell = [&](Integer r, Integer c) { return VarDispGet(sheet, u"Cells", {Variant(r), Variant(c)}); };
    Variant all = VarDispGet(sheet, u"Range", {sheetCell(1, 1), sheetCell(rows, cols)});
    VarDispPut(all, u"Value", {}, values);
  }
  // The header row in light grey.
  VarDispInvoke(range(1, 1, 1, cols), u"Select");
  VarDispPut(VarDispGet(VarDispGet(app, u"Selection"), u"Interior"), u"Color", {}, Variant(200 + 200 * 256 + 200 * 65536));
  // Every cell with continuous borders, its text shrunk to fit.
  VarDispInvoke(range(1, 1, rows, cols), u"Select");
  VarDispPut(VarDispGet(VarDispGet(app, u"Selection"), u"Borders"), u"LineStyle", {}, Variant(1));
  VarDispPut(VarDispGet(app, u"Selection"), u"ShrinkToFit", {}, Variant(true));
  VarDispInvoke(range(1, 1, 1, 1), u"Select");
  VarDispPut(app, u"Visible", {}, Variant(true));
  // The program stays open for the user; this side lets go of it.
  sheet.Clear();
  app.Clear();
}
