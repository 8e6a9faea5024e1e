#include "app/main.h"

#include <cstdio>

#include "app/dbCheckFolder.h"
#include "app/dbControls.h"
#include "app/dbLoadForm.h"
#include "app/dbModul.h"
#include "app/dbSQL.h"
#include "app/frm_FenwicAbout.h"
#include "app/frm_Options.h"
#include "app/uLang.h"
#include "app/uSaveSettings.h"
#include "platform/rtl/FileUtils.h"
#include "platform/ui/Dialogs.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesignerStartup.h"
#include "report/engine/frxEngineStartup.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxChart.h"
#include "report/model/frxClass.h"
#include "report/model/frxDBSet.h"

TfrmMainFenwic* frmMainFenwic = nullptr;

FENWIC_IMPLEMENT_CLASS(TfrmMainFenwic, TForm)

const String PictureDialogFilter =
    u"All (*.gif;*.png;*.jpg;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpeg;*.bmp|GIF Image (*.gif)|*.gif"
    u"|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg"
    u"|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";

namespace {

TMenuItem* NewMenuItem(TComponent* Owner, const String& Name, const String& Caption) {
  auto* item = new TMenuItem(Owner);
  item->SetName(Name);
  item->SetCaption(Caption);
  return item;
}

TMemo* NewHiddenMemo(TfrmMainFenwic* Form, const String& Name) {
  auto* memo = new TMemo(Form);
  memo->SetName(Name);
  memo->SetVisible(false);
  memo->SetParent(Form);
  return memo;
}

TButton* NewHiddenButton(TfrmMainFenwic* Form, const String& Name, const String& Caption) {
  auto* button = new TButton(Form);
  button->SetName(Name);
  button->SetCaption(Caption);
  button->SetVisible(false);
  button->SetParent(Form);
  return button;
}

TImageList* NewImageList(TComponent* Owner, const String& Name, Integer Size) {
  auto* list = new TImageList(Owner);
  list->SetName(Name);
  if (Size > 0) list->SetSize(Size, Size);
  return list;
}

// The settings every export of the main form shares: a file cache, a progress window, no
// question before overwriting, the whole report rather than its data only.
template <class T>
T* NewExport(TComponent* Owner, const String& Name) {
  auto* e = new T(Owner);
  e->SetName(Name);
  e->SetUseFileCache(true);
  e->SetShowProgress(true);
  e->SetOverwritePrompt(false);
  e->SetDataOnly(false);
  return e;
}

}  // namespace

void ReportLibraryStartup() {
  frxClassStartup();
  frxEngineStartup();
  frxrcExportsStartup();
  frxDesignerStartup();
}

TfrmMainFenwic::TfrmMainFenwic(TComponent* AOwner) : TForm(AOwner) {
  // The report classes, the engine and the export texts must be in place before the report
  // components below exist and before any template is read.
  ReportLibraryStartup();
  SetName(u"frmMainFenwic");
  SetCaption(u"fenwic");
  SetBorderIcons({biSystemMenu, biMinimize});
  SetPosition(poScreenCenter);
  SetClientWidth(719);
  SetClientHeight(426);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);

  MemoInput264325 = NewHiddenMemo(this, u"MemoInput264325");
  MemoInput264325->SetTabStop(false);
  MemoInput264325->SetScrollBars(ssVertical);
  Button111545 = NewHiddenButton(this, u"Button111545", u"Create Tables");

  SQLConnection = new TSQLConnection(this);
  SQLConnection->SetName(u"SQLConnection");
  // Every text the run-time runs is one statement: one that carries another after it (a
  // filter, a sort, a button's SQL) runs none of it.
  SQLConnection->SetStatementRule(srOne);

  MemoOut236235 = NewHiddenMemo(this, u"MemoOut236235");
  bSQL234235 = NewHiddenButton(this, u"bSQL234235", u"Execute");

  DateTimePicker23623523 = new TDateTimePicker(this);
  DateTimePicker23623523->SetName(u"DateTimePicker23623523");
  DateTimePicker23623523->SetKind(dtkTime);
  DateTimePicker23623523->SetVisible(false);
  DateTimePicker23623523->SetParent(this);

  ImageListImageDataBase = NewImageList(this, u"ImageListImageDataBase", 24);
  OpenPictureDialog = new TOpenPictureDialog(this);
  OpenPictureDialog->SetName(u"OpenPictureDialog");
  OpenPictureDialog->SetFilter(PictureDialogFilter);
  SavePictureDialog = new TSavePictureDialog(this);
  SavePictureDialog->SetName(u"SavePictureDialog");
  SavePictureDialog->SetFilter(PictureDialogFilter);
  ImageListButtonEdit = NewImageList(this, u"ImageListButtonEdit", 0);
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName(u"OpenDialog");
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName(u"SaveDialog");

  MainMenu = new TMainMenu(this);
  MainMenu->SetName(u"MainMenu");
  mniFile = NewMenuItem(this, u"mniFile", u"File");
  mniOptions = NewMenuItem(this, u"mniOptions", u"Options");
  mniClose = NewMenuItem(this, u"mniClose", u"Close");
  frxReport = new TfrxReport(this);
  frxReport->SetName(u"frxReport");
  frxDBDataset = new TfrxDBDataset(this);
  frxDBDataset->SetName(u"frxDBDataset");
  // A preview from the designer reads the report's query anew.
  frxDBDataset->OnRefresh = [this](TObject*) {
    if (!FReportSQL.empty()) BindReportData(FReportSQL);
  };
  frxDesigner = new TfrxDesigner(this);
  frxDesigner->SetName(u"frxDesigner");
  mniAbout = NewMenuItem(this, u"mniAbout", u"About");
  ImageListButtonIcons = NewImageList(this, u"ImageListButtonIcons", 0);
  // The pictures of the three image lists.
  LoadArtwork(ImageListImageDataBase, "ImageDataBase");
  LoadArtwork(ImageListButtonEdit, "ButtonEdit");
  LoadArtwork(ImageListButtonIcons, "ButtonIcons");
  mniDBLocation = NewMenuItem(this, u"mniDBLocation", u"Database location");
  mniReport = NewMenuItem(this, u"mniReport", u"Report designer");
  mniFile->Add(mniClose);
  mniOptions->Add(mniDBLocation);
  mniOptions->Add(mniReport);
  MainMenu->Items()->Add(mniFile);
  MainMenu->Items()->Add(mniOptions);
  MainMenu->Items()->Add(mniAbout);
  SetMenu(MainMenu);

  frxPDFExport1 = NewExport<TfrxPDFExport>(this, u"frxPDFExport1");
  frxPDFExport1->SetOpenAfterExport(true);
  frxHTMLExport1 = NewExport<TfrxHTMLExport>(this, u"frxHTMLExport1");
  frxHTMLExport1->SetOpenAfterExport(true);
  frxRTFExport1 = NewExport<TfrxRTFExport>(this, u"frxRTFExport1");
  frxRTFExport1->SetOpenAfterExport(true);
  frxJPEGExport1 = NewExport<TfrxJPEGExport>(this, u"frxJPEGExport1");
  frxTIFFExport1 = NewExport<TfrxTIFFExport>(this, u"frxTIFFExport1");
  frxXLSExport1 = NewExport<TfrxXLSExport>(this, u"frxXLSExport1");
  frxXLSExport1->SetOpenExcelAfterExport(true);
  frxODSExport1 = NewExport<TfrxODSExport>(this, u"frxODSExport1");
  frxODSExport1->SetOpenAfterExport(true);
  frxODTExport1 = NewExport<TfrxODTExport>(this, u"frxODTExport1");
  frxODTExport1->SetOpenAfterExport(true);

  FormulaEngine = new TFormulaEngine(this);
  FormulaEngine->SetName(u"FormulaEngine");
  // Formulas ask and tell the user through the application's dialogs, and a formula run in
  // step mode keeps the windows responsive.
  FormulaInputQuery = [](const String& Caption, const String& Prompt, String& Value) {
    return InputQuery(Caption, Prompt, Value);
  };
  FormulaMessageBox = [](const String& Text, const String& Caption, Integer Flags) {
    return MessageBoxFlags(Text, Caption, Flags);
  };
  FormulaProcessMessages = [] { Application->ProcessMessages(); };
  frxChartObject1 = new TfrxChartObject(this);
  frxChartObject1->SetName(u"frxChartObject1");

  mniClose->OnClick = [this](TObject* s) { mniCloseClick(s); };
  mniDBLocation->OnClick = [this](TObject* s) { mniDBLocationClick(s); };
  mniAbout->OnClick = [this](TObject* s) { mniAboutClick(s); };
  mniReport->OnClick = [this](TObject* s) { mniReportClick(s); };
  Button111545->OnClick = [this](TObject* s) { Button111545Click(s); };
  bSQL234235->OnClick = [this](TObject* s) { bSQL234235Click(s); };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [](TObject* s) { FormDestroy(s); };
}

TfrmMainFenwic::~TfrmMainFenwic() {
  // The report action's result set goes before the components that refer to it.
  if (frxDBDataset) frxDBDataset->SetDataSet(nullptr);
  FReportData.reset();
}

const String FolderFindingsCaption = u"Faults in the application folder";
bool CheckFolderAtStart = true;

String CreateTableErrorText(const String& Message) {
  return u"Exception raised with message: " + Message;
}

bool TfrmMainFenwic::OpenDatabase() {
  const String dir = AppFolder();
  String path = dir + u"sqlite.db";
  String configured;
  LoadOptions(configured);
  if (!configured.empty()) {
    if (FileExists(configured)) {
      path = configured;
    } else {
      LoadLanguage();
      MessageBoxFlags(TLang.The_database_file_is_not_found + u"\r" + configured, TLang.Error,
                      MB_ICONINFORMATION);
      if (frmOptionsFenwic) frmOptionsFenwic->Show();
      return false;
    }
  }
  // The texts of the connection's own messages are needed from its first statement on.
  LoadLanguage();
  ShareDatabase(path);
  SQLConnection->Params()->Add(u"Database=" + path);
  SQLConnection->Params()->SetValues(u"FailIfMissing", u"False");
  SQLConnection->ExecuteDirect(u"PRAGMA foreign_keys=ON;");
  // A new (or empty) file gets every table; an existing one the tables it lacks.
  CreateTables();
  return true;
}

void TfrmMainFenwic::ShareDatabase(const String& Path) {
  // While another user's program holds the file locked, a statement waits with the busy
  // cursor; the previous cursor comes back when the wait is over.
  auto previous = std::make_shared<TCursor>(crDefault);
  SQLConnection->OnBusyWait = [previous](bool Waiting) {
    if (Waiting) {
      *previous = Screen->Cursor();
      Screen->SetCursor(crHourGlass);
    } else {
      Screen->SetCursor(*previous);
    }
  };
  // Every database error is told in words: what happened and what to do, SQLite's own text in
  // brackets (a file whose folder was removed while it was open reads as a read-only database:
  // the user is told what happened instead).
  SQLConnection->OnErrorMessage = [Path](Integer Code, const String& Message) -> String {
    return DatabaseErrorText(ClassifySQLiteError(Code, Message, Path), Message, Path);
  };
}

namespace {
// The table a statement of CreateTablesSQL creates ("CREATE TABLE [name] (id ...").
String CreatedTableName(const String& Statement) {
  static const String head = u"CREATE TABLE [";
  if (Statement.compare(0, head.size(), head) != 0) return String();
  const size_t end = Statement.find(u"] (id ", head.size());
  return end == String::npos ? String() : Statement.substr(head.size(), end - head.size());
}

// The tables of the statements that the database lacks, in the statements' order (indexes).
std::vector<Integer> MissingTables(TSQLConnection* Db, TStringList* Statements) {
  TStringList existing;
  existing.SetCaseSensitive(false);
  existing.SetSorted(true);
  std::unique_ptr<TDataSet> q = Db->Query(u"SELECT name FROM sqlite_master WHERE type = 'table'");
  for (q->First(); !q->Eof(); q->Next()) existing.Add(q->Fields(0)->AsString());
  std::vector<Integer> missing;
  for (Integer i = 0; i < Statements->Count(); ++i) {
    const String table = CreatedTableName((*Statements)[i]);
    if (table.empty() || existing.IndexOf(table) < 0) missing.push_back(i);
  }
  return missing;
}
}  // namespace

void TfrmMainFenwic::CreateTables() {
  try {
    // A type word or name that cannot go into SQL makes no statement at all.
    auto statements = CreateTablesSQL(AppFolder() + u"tables.ini");
    // Looked at first without a lock, so that a complete database is not locked at each start.
    if (MissingTables(SQLConnection, statements.get()).empty()) return;
    // All or nothing: a start killed half-way, or a failing statement, leaves no table of
    // them; two programs starting at once on a new file create them once.
    TSQLTransaction tx(SQLConnection);
    {
      // Each statement is the one CREATE TABLE of its section, kept to this database.
      TStatementRuleScope rule(SQLConnection, srFolderText);
      for (Integer i : MissingTables(SQLConnection, statements.get())) SQLConnection->ExecuteDirect((*statements)[i]);
    }
    tx.Commit();
  } catch (const Exception& e) {
    ShowMessage(CreateTableErrorText(e.Message()));
  }
}

void TfrmMainFenwic::Button111545Click(TObject*) { CreateTables(); }

void TfrmMainFenwic::bSQL234235Click(TObject*) {
  std::unique_ptr<TDataSet> q = SQLConnection->Query(MemoInput264325->Text());
  TStrings* out = MemoOut236235->Lines();
  out->BeginUpdate();
  out->Clear();
  out->Add(u"No:" + IntToStr(q->RecordCount()));
  for (Integer f = 0; f < q->FieldCount(); ++f) out->Add(q->Fields(f)->FieldName());
  if (q->IsEmpty()) {
    out->Add(u"NO RESULT");
  } else {
    for (q->First(); !q->Eof(); q->Next()) {
      String line;
      for (Integer f = 0; f < q->FieldCount(); ++f) line += q->Fields(f)->AsString() + u"|";
      out->Add(line);
    }
  }
  out->EndUpdate();
}

void TfrmMainFenwic::ReportFolderFindings() {
  if (!CheckFolderAtStart) return;
  const std::vector<String> findings = CheckAppFolder(AppFolder());
  if (findings.empty()) return;
  String text;
  for (const String& line : findings) {
    std::fprintf(stderr, "%s\n", StringToUtf8(line).c_str());
    text += (text.empty() ? u"" : u"\n") + line;
  }
  std::fflush(stderr);
  MessageBoxFlags(text, FolderFindingsCaption, MB_ICONWARNING);
}

void TfrmMainFenwic::LoadApplication() {
  LoadLanguage();
  LoadDisableUpperCase();
  LoadSchema(AppFolder() + u"tables.ini");
}

void TfrmMainFenwic::FormShow(TObject*) {
  if (FStartUpDone) return;
  FStartUpDone = true;
  // Any failure ends the start-up; the default handler reports it and the main form is
  // shown all the same, with its menu.
  try {
    ReportFolderFindings();
    if (!OpenDatabase()) return;
    LoadApplication();
    LoadForms(this, AppFolder() + u"forms.xml");
    LoadGridSettings();
    TellIfSettingsAreNotKept();
    {
      // The look-up lists the start fills by itself keep to the database.
      TStatementRuleScope rule(SQLConnection, srFolderText);
      FillDictionaries(String());
    }
    // The main form's self-loading grids; those of other forms run when their form opens.
    std::vector<TdbStringGridEx*> grids;
    for (Integer i = 0; i < ComponentCount(); ++i)
      if (auto* g = dynamic_cast<TdbStringGridEx*>(Components(i)); g && g->dbAutoExecute) grids.push_back(g);
    for (TdbStringGridEx* g : grids) g->dbExecute();
    // The pictures of the static picture controls.
    const String graphics = AppFolder() + u"graphics.dll";
    if (FileExists(graphics)) LoadGraphics(graphics, String());
  } catch (...) {
    Application->HandleException(this);
  }
}

// Closing the main form stores the result grids' column widths and ends the application.
// Settings that cannot be written (a read-only application folder) are reported once; the
// program closes all the same.
void TfrmMainFenwic::FormClose(TObject*, TCloseAction&) {
  try {
    SaveGridSettings();
  } catch (const Exception& e) {
    MessageBoxFlags(TLang.The_settings_could_not_be_saved + e.Message(), TLang.Error, MB_ICONINFORMATION);
  }
}

void TfrmMainFenwic::FormDestroy(TObject*) { FreeSchemaLists(); }

// --- handlers of the generated controls --------------------------------------------------------

void ClickIncrementalSearch(TComponent* Control, const String& ButtonName) {
  if (!Control || ButtonName.empty() || !Control->Owner()) return;
  auto* b = dynamic_cast<TdbButton*>(Control->Owner()->FindComponent(ButtonName));
  if (b && (b->dbActionType == adbSearch || b->dbActionType == adbSQL)) b->Click();
}

void TfrmMainFenwic::OnEditChange(TObject* Sender) {
  auto* e = dynamic_cast<TdbEdit*>(Sender);
  if (!e) return;
  e->SetModified(false);
  if (e->Text().compare(0, 7, u"http://") == 0) {
    e->SetCursor(crHandPoint);
    e->Font()->SetColor(clHotLight);
    e->Font()->SetStyle({fsUnderline});
  } else {
    e->SetCursor(crDefault);
    e->Font()->SetColor(clWindowText);
    e->Font()->SetStyle({});
  }
  ClickIncrementalSearch(e, e->dbIncremSearch);
}

void TfrmMainFenwic::OnCheckBoxClick(TObject* Sender) {
  if (auto* c = dynamic_cast<TdbCheckBox*>(Sender)) ClickIncrementalSearch(c, c->dbIncremSearch);
}

void TfrmMainFenwic::OnDateTimePickerChange(TObject* Sender) {
  auto* c = dynamic_cast<TdbDateTimePicker*>(Sender);
  if (!c) return;
  // A value set by the user replaces a stored text that did not load.
  c->dbKeepStoredValue = false;
  ClickIncrementalSearch(c, c->dbIncremSearch);
}

void TfrmMainFenwic::OnMonthCalendarOnClick(TObject* Sender) {
  if (auto* c = dynamic_cast<TdbMonthCalendar*>(Sender)) ClickIncrementalSearch(c, c->dbIncremSearch);
}

void TfrmMainFenwic::OnStringGridOnClick(TObject* Sender) {
  if (auto* c = dynamic_cast<TdbStringGridEx*>(Sender)) ClickIncrementalSearch(c, c->dbIncremSearch);
}

void TfrmMainFenwic::OnAllFormShow(TObject* Sender) {
  auto* form = dynamic_cast<TCustomForm*>(Sender);
  if (!form) return;
  std::vector<TWinControl*> order;
  form->GetTabOrderList(order);
  if (!order.empty() && order.front()->CanFocus()) order.front()->SetFocus();
}

void TfrmMainFenwic::mniCloseClick(TObject*) { Close(); }

void TfrmMainFenwic::mniDBLocationClick(TObject*) {
  if (frmOptionsFenwic) frmOptionsFenwic->ShowModal();
}

void TfrmMainFenwic::mniAboutClick(TObject*) {
  if (frmFenwicAbout) frmFenwicAbout->ShowModal();
}

void CreateFixedForms() {
  Application->CreateForm(frmMainFenwic);
  Application->CreateForm(frmFenwicImageViewer);
  Application->CreateForm(frmOptionsFenwic);
  Application->CreateForm(frmFenwicAbout);
}

void FreeFixedForms() {
  FreeLoadedForms();
  delete frmFenwicAbout;
  frmFenwicAbout = nullptr;
  delete frmOptionsFenwic;
  frmOptionsFenwic = nullptr;
  delete frmFenwicImageViewer;
  frmFenwicImageViewer = nullptr;
  if (Application->MainForm() == frmMainFenwic) Application->SetMainForm(nullptr);
  delete frmMainFenwic;
  frmMainFenwic = nullptr;
}
