#pragma once
// The main form of the run-time. It owns the database connection and the components every
// form of the application uses; its show handler runs the start-up: it finds the database
// from settings.ini, opens or creates it with foreign keys switched on, creates the tables of
// a new database from tables.ini, loads the language texts and the schema lists, builds the
// forms of forms.xml, restores the grids' column widths, fills the look-up lists, runs the
// main form's self-loading grids and unpacks graphics.dll into the picture controls.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frm_FenwicImageViewer.h"
#include "formula/formula.h"
#include "platform/data/SqlExpr.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TdbButton;
class TdbComboBox;
class TdbStringGridEx;
class TStream;
class TfrxReport;
class TfrxDBDataset;
class TfrxDesigner;
class TfrxPDFExport;
class TfrxHTMLExport;
class TfrxRTFExport;
class TfrxJPEGExport;
class TfrxTIFFExport;
class TfrxXLSExport;
class TfrxODSExport;
class TfrxODTExport;
class TfrxChartObject;
class TDataSet;

class TfrmMainFenwic : public TForm {
  FENWIC_CLASS(TfrmMainFenwic, TForm)
 public:
  explicit TfrmMainFenwic(TComponent* AOwner);

  // Components, in declaration order.
  TMemo* MemoInput264325;
  TButton* Button111545;
  TSQLConnection* SQLConnection;
  TMemo* MemoOut236235;
  TButton* bSQL234235;
  TDateTimePicker* DateTimePicker23623523;
  TImageList* ImageListImageDataBase;
  TOpenPictureDialog* OpenPictureDialog;
  TSavePictureDialog* SavePictureDialog;
  TImageList* ImageListButtonEdit;
  TOpenDialog* OpenDialog;
  TSaveDialog* SaveDialog;
  TMainMenu* MainMenu;
  TMenuItem* mniFile;
  TMenuItem* mniOptions;
  TMenuItem* mniClose;
  // The one report object and the binding of the report action's query result (Report
  // name "Report").
  TfrxReport* frxReport;
  TfrxDBDataset* frxDBDataset;
  // The settings of every designer window (defaults; the folders set by OpenReportDesigner).
  TfrxDesigner* frxDesigner;
  TMenuItem* mniAbout;
  TImageList* ImageListButtonIcons;
  TMenuItem* mniDBLocation;
  TMenuItem* mniReport;
  // One export per output of the report action; each registers as an export filter.
  TfrxPDFExport* frxPDFExport1;
  TfrxHTMLExport* frxHTMLExport1;
  TfrxRTFExport* frxRTFExport1;
  TfrxJPEGExport* frxJPEGExport1;
  TfrxTIFFExport* frxTIFFExport1;
  TfrxXLSExport* frxXLSExport1;
  TfrxODSExport* frxODSExport1;
  TfrxODTExport* frxODTExport1;
  TFormulaEngine* FormulaEngine;
  TfrxChartObject* frxChartObject1;
  ~TfrmMainFenwic() override;

  // Events of the form.
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Frees the schema lists. It runs while the form is being destroyed, so it touches no
  // member of the form.
  static void FormDestroy(TObject* Sender);
  // The handlers of the controls built from forms.xml. OnButtonClick receives every button's
  // click; the record actions run from there.
  void OnButtonClick(TObject* Sender);
  // The action of a button on its form (the dispatch of OnButtonClick).
  void RunButtonAction(TdbButton* Button, TComponent* Form);
  // Text, state or selection changes: each clicks the control's dbIncremSearch button on the
  // same form when that button searches or runs SQL. An edit also shows a text starting with
  // "http://" as a link.
  void OnEditChange(TObject* Sender);
  void OnCheckBoxClick(TObject* Sender);
  void OnDateTimePickerChange(TObject* Sender);
  void OnMonthCalendarOnClick(TObject* Sender);
  void OnStringGridOnClick(TObject* Sender);
  void OnComboChange(TObject* Sender);
  // A look-up list dropped down: when another program changed the database since the list was
  // filled (the database's data version tells), it is filled again, keeping its selected
  // record while that record exists; its dependent lists follow a selection that changed.
  void OnComboDropDown(TObject* Sender);
  // The close question of the forms from forms.xml but the main one: when the user changed a
  // control that the form's first save button writes, closing (its Close button, Esc, the
  // title bar's close box) asks to save, discard or cancel; Save saves through that button and
  // the form closes only when the save wrote the record.
  void OnFormCloseQuery(TObject* Sender, bool& CanClose);
  // The activation of those forms: a form whose record another user deleted says so (once,
  // after the activation) and offers only Close.
  void OnFormActivate(TObject* Sender);
  // Whether the user changed a control that the form's first save button writes since the form
  // was filled, prepared for a new record or saved (false for a form without a save button).
  bool FormChangedByUser(TComponent* Form);
  // The show handler of every form from forms.xml: the first control in tab order gets the
  // focus.
  void OnAllFormShow(TObject* Sender);

  // The hidden developer tools: "Create Tables" runs the table statements of tables.ini in the
  // application folder; "Execute" runs the SQL console's text and lists the record count, the
  // field names and one "value|...|" line per row ("NO RESULT" without rows).
  void Button111545Click(TObject* Sender);
  void bSQL234235Click(TObject* Sender);
  // Creates the tables of tables.ini that the database lacks, all in one transaction: a
  // failing statement rolls them all back and is shown.
  void CreateTables();
  // Sets the connection up for a database file that other users' programs share: statements
  // wait for their locks with the busy cursor, and failures are told in the user's language
  // (a lock held too long; the database's folder removed).
  void ShareDatabase(const String& Path);

  // Menu handlers.
  void mniCloseClick(TObject* Sender);
  void mniDBLocationClick(TObject* Sender);
  void mniAboutClick(TObject* Sender);
  // The designer from the main menu, on the report as it stands (not cleared).
  void mniReportClick(TObject* Sender);
  // Both designer paths: the designer component's OpenDir and SaveDir set to the application
  // folder's "Report" folder (when the form has a designer component), then the designer
  // opened modally on frxReport. Without a registered designer it returns at once.
  void OpenReportDesigner();

  // --- record loading and look-up lists (main_record.cpp) ---
  // Loads record Id of the button's dbGeneralTable, with the columns of the tables it
  // references, into the form named by the button's dbFormName, shows that form modally and
  // answers its Hint when it closes (empty when no form has that name). A picture or a date
  // that does not load leaves its control empty, the rest of the record loads, and one
  // message reports them before the form shows. A record that is no longer there (another
  // user deleted it) is said at once, no form is shown and the table's name is answered, so
  // the opener reloads its list. Without Show the form is filled and not shown (the reload
  // of a form that is open).
  String FillForm(Integer Id, TdbButton* Button, bool Show = true);
  // Refills the look-up combos of the table (of every table when Table is empty) on every
  // form, an empty entry with id -1 first, and reruns the self-loading grids of the table.
  // A list keeps its selected record while that record exists (else it selects its
  // dbDefaultID position). Dependent combos (those with a parent combo) of the table are
  // refilled from their parent's selection; with an empty table they are left alone.
  void FillDictionaries(const String& Table);
  // Refills every look-up list of the form, keeping the selected records that still exist:
  // lists of their own first, then the dependent ones from their parent's selection.
  void RefreshFormLookups(TComponent* Form);
  // The database's data version: it changes when another connection commits a change.
  Int64 DataVersion();
  // The first look-up combo of Combo's form whose dbParentCombo is Combo's name.
  static TdbComboBox* FindChildCombo(TdbComboBox* Combo);
  // Selects Id in a dependent combo: walks up its parent chain, refilling each level with the
  // rows of the level above and selecting them, the top of the chain last.
  void SetLinkedComboBoxValue(TdbComboBox* Combo, Integer Id);

  // --- record actions (main_actions.cpp) ---
  // What a save wrote: Written when its statement was committed, Inserted for an INSERT, and
  // the id of the record written.
  struct TSaveResult {
    bool Written = false;
    bool Inserted = false;
    Int64 Id = -1;
  };
  // The save action of a save button: one INSERT (the button holds id -1) or UPDATE of the
  // controls the button lists, in one transaction with the counter's next number; after the
  // commit the look-up lists of the table are refilled, the form's Hint names the table and
  // the form closes (an insert only with dbDoCloseForm); a failure of that refill is told and
  // the form closes all the same, since the record is saved. A message ends it with nothing
  // written and the form as it was; a database failure is rolled back and raised. An update
  // first compares, in its transaction, the stored values of the columns it writes with those
  // read when the form was filled: when another user changed them, nothing is written and the
  // user chooses to reload the form, to overwrite them or to cancel.
  TSaveResult SaveRecord(TdbButton* Button);
  // The new-record action: an implicit save of the working form when needed, the target form
  // prepared for a new record and shown modally, the opener's grids reloaded when it saved.
  void NewRecord(TdbButton* Button);
  // Reloads the grids of Form that list Table; grids that do not load themselves take the
  // button's parent record. With SelectId the grids select that record's row once it is
  // listed.
  void ReloadOpenerGrids(TComponent* Form, const String& Table, TdbButton* Button, Integer SelectId = -1);
  // The grids of Form that list the rows of the form's record (their table references Table)
  // get that record as parent; Id -1 (a new record) makes them list nothing. Run reruns them
  // (a grid that does not load itself shows its captions only when the record is new).
  void LinkDetailGrids(TComponent* Form, const String& Table, Integer Id, bool Run);
  // Whether the record Id of a grid's list is one of the rows of the record its form shows
  // (always, for a grid not linked to its form's record).
  bool RowOfShownRecord(TdbStringGridEx* Grid, Integer Id);
  // Saves the form through its first save button, keeping it open; answers whether a record
  // was inserted (true as well when the form has no save button), and hands the new id to the
  // form's buttons (FillForm2).
  bool SaveWorkingFormFirst(TComponent* Form);
  void FillForm2(Integer Id, TComponent* Form, const String& Table);
  // The search action: the button's bindings copied to its result grid, which runs its query.
  void SearchRecords(TdbButton* Button);
  // The show action on a result grid or a look-up combo: the selected record loaded into the
  // button's form and shown; what the form saved is reloaded afterwards.
  void ShowRecord(TdbButton* Button);
  // The delete action: the result grid's selected record deleted (after the question when the
  // button asks it, which names the tables whose rows go with it and how many), the grid
  // rerun and the look-up lists of its table refilled.
  void DeleteRecord(TdbButton* Button);
  // The SQL action (main_sql.cpp): the button's SQL with the form's values put in, shown in
  // its result grid or executed.
  void RunSQLAction(TdbButton* Button);
  // The report action (main_report.cpp): the implicit save of a new record, the record of the
  // result grid, the query bound to frxDBDataset as "Report", then the template of the button
  // shown, printed or exported by its dbReportOpenIn (the designer when it names none).
  void ReportAction(TdbButton* Button);
  // Runs SQL and binds its result to frxDBDataset under the name "Report", in place of the
  // previous one.
  void BindReportData(const String& SQL);
  // The spreadsheet action: the button's result grid (without its id column) copied into a
  // new workbook of the spreadsheet program, which is left open and visible.
  void GridToExcel(TdbButton* Button);

  // --- packed pictures (main_graphics.cpp) ---
  // Reads the packed pictures file and hands every entry to LoadPicture, its name behind
  // Prefix and a path delimiter. Truncated or damaged data, or a length the file cannot back,
  // raises an error naming the entry; the pictures of the earlier entries stay.
  void LoadGraphics(const String& Path, const String& Prefix);
  void LoadGraphics(TStream* Source, const String& Prefix);
  // Puts one picture ("free.form.control.ext") into the last TdbImage of that name on the
  // forms of that name; other names, controls and extensions are skipped.
  void LoadPicture(TStream* Stream, const String& Name);

  // The start-up, first half: locates and opens the database and creates the tables it lacks. Answers
  // false when the configured database file is missing (the options form is then shown and
  // the start-up ends there).
  bool OpenDatabase();
  // The start-up's folder check: the findings of CheckAppFolder, when there are any, shown
  // once in one message (and written to standard error); the start goes on.
  void ReportFolderFindings();
  // The start-up, second half: language texts, exemption list and schema lists.
  void LoadApplication();

  // Whether the start-up has run (it runs at the first show only).
  bool StartUpDone() const { return FStartUpDone; }

 private:
  bool FStartUpDone = false;
  // The values of a record as read from the database when a form was filled with it (or
  // when a save that keeps the form open wrote it): per column, the kind of the value and its
  // bytes. A save compares them with what is stored when it writes.
  struct TLoadedRecord {
    String Table;
    Int64 Id = -1;
    TdbButton* Opener = nullptr;  // the button whose action filled the form
    std::map<String, std::pair<Integer, std::string>> Values;
  };
  std::map<const TComponent*, TLoadedRecord> FLoadedRecords;
  // Remembers the values of the record of Q's current row for Form (columns named without a
  // table, as the form's own table gives them).
  void RememberRecord(const TComponent* Form, const String& Table, Int64 Id, TdbButton* Opener, TDataSet* Q);
  // The columns among Columns whose stored value differs from the one remembered for Form's
  // record; empty when nothing is remembered for this record.
  // Stored receives the stored text of every column compared (lower-case names; NULL empty).
  std::vector<String> ChangedColumns(const TComponent* Form, const String& Table, Int64 Id,
                                     const std::vector<String>& Columns, std::map<String, String>& Stored);
  // The answer of the question after such a difference, which names each field by its
  // caption with the stored and the typed value: mrRetry reload, mrIgnore overwrite, mrCancel
  // nothing.
  TModalResult AskAboutChangedRecord(const std::vector<String>& Lines);
  // What the data controls of a form held when it was filled with record Id of Table, prepared
  // for a new record (Id -1) or saved: a save writes only what changed since, and closing asks
  // about what changed.
  struct TFormValues {
    String Table;
    Int64 Id = -1;
    std::map<const TComponent*, String> Values;  // ControlValueText
  };
  std::map<const TComponent*, TFormValues> FFormValues;
  void RememberFormValues(TComponent* Form, const String& Table, Int64 Id);
  // Whether the values remembered for Form are those of record Id of Table.
  bool HasFormValues(const TComponent* Form, const String& Table, Int64 Id) const;
  // Whether Control holds another value than the one remembered (true when none is).
  bool ControlChanged(const TComponent* Form, TComponent* Control) const;
  bool FAskingToClose = false;
  // The forms whose record another user deleted, with the controls disabled on them: such a
  // form says so once and offers only Close, which asks nothing. Filling the form again
  // (RememberFormValues) enables them again.
  std::map<const TComponent*, std::vector<std::pair<TControl*, THandle32>>> FDeletedRecordForms;
  // Whether Form shows a record (filled or saved) that is no longer in the database; the first
  // time, the user reads so and every control but the Close buttons is disabled. A database
  // that cannot be read now (a lock) answers false: the action itself then tells.
  bool RecordOfFormGone(TCustomForm* Form);
  void EnableDeletedRecordForm(const TComponent* Form);
  // How a message names the record Id of Table: the caption of the form that shows it and the
  // text of that form's first filled field of the table, in double quotes (the table and the
  // id when no form shows it).
  std::pair<String, String> RecordNamed(const String& Table, Int64 Id);
  // The id of the record each form's save wrote last (the opener selects its row).
  std::map<const TComponent*, Int64> FSavedIds;
  // Fills one look-up list from the database (a dependent one from its parent's selection),
  // keeping its selected record while it exists; Version is the data version read before.
  void FillLookupList(TdbComboBox* Combo, Int64 Version);
  // Refills the dependent lists below Combo from its selection, down the chain.
  void FillDependentCombos(TdbComboBox* Combo);
  // Set while a save writes over another user's changes the user chose to overwrite.
  bool FOverwriteChanges = false;
  // The result set bound to frxDBDataset by the last report action (owned here until the next
  // report action binds another, or the form goes).
  std::unique_ptr<TDataSet> FReportData;
  // The query that made FReportData: run again when the designer previews the report.
  String FReportSQL;
};

// The four fixed forms, created in this order by CreateFixedForms.
extern TfrmMainFenwic* frmMainFenwic;

// Adds the compiled-in pictures whose names start with Prefix and "-" to the list, in name
// order; answers how many were added.
Integer LoadArtwork(TImageList* List, const char* Prefix);

// Clicks the button that a control's dbIncremSearch names on the control's form when that
// button runs a search or an SQL text; other buttons, and names that find no button, are left
// alone.
void ClickIncrementalSearch(TComponent* Control, const String& ButtonName);

// How SubstitutePlaceholders takes typed texts: the SQL action applies the storing case rule,
// the report action leaves them as typed.
enum class TPlaceholderMode { Sql, Report };
// Puts the values of Form's components into Text: "{name}" (name ignoring case, every
// occurrence) becomes the value of the first component of that name, escaped for where the
// placeholder stands (inside '...', "...", `...` or [...] its quote is doubled; standing bare a
// typed number is written as its value and other text as a single-quoted literal). Combos give
// their id, check boxes 1, 0 or NULL, pickers and calendars a double-quoted date or time (NULL
// for an unchecked picker). Other classes, unknown names and placeholders inside comments stay.
String SubstitutePlaceholders(const String& Text, TComponent* Form, TPlaceholderMode Mode);
// Text with every "$id" (ignoring case) replaced by Id; unchanged for Id -1.
String ReplaceRecordId(const String& Text, Integer Id);
// An action's SQL text with the placeholders and the record id put in: the SQL action replaces
// the placeholders first, the report action the id first.
String ComposeActionSQL(const String& Text, TComponent* Form, Integer Id, TPlaceholderMode Mode);

// The caption a form shows for a control: the label nearest to its left on its row, else the
// label directly above it (over its width), without a hot key mark or a trailing ":"; a check
// box's own caption; empty when there is none.
String ControlCaption(TComponent* Control);
class TdbDateTimePicker;
// The value a save writes for a picker's field (false: NULL). A date box and a time box bound
// to the same field on Form give one value: the day the date box shows at the time the time
// box shows (midnight when the time box is not ticked); with the date box not ticked, the time
// box alone. A time box alone takes the day of the month calendar or date box its
// dbCalendarControl names, else the day it holds (that of the field as loaded, or of the new
// record). A date box alone keeps the time of day of its value. A DATE field keeps whole days,
// a TIME field the time of day (on 30 December 1899).
bool PickerFieldValue(TdbDateTimePicker* Picker, TComponent* Form, TDateTime& Value);
// The same value, or the picker's own when the field gets NULL.
TDateTime AdjustedPickerValue(TdbDateTimePicker* Picker, TComponent* Form);
// Whether a picker can show its field: a date box shows no TIME field and a time box no DATE
// field, and such a box writes nothing when its form is saved.
bool PickerShowsField(TdbDateTimePicker* Picker);
// The value of a data control as a text that is equal for equal values (a picture or a file:
// whether the user loaded or removed one, and its name).
String ControlValueText(TComponent* Control);
// The columns a data control writes when it is saved (none for other components).
std::vector<String> SavedColumns(TComponent* Control);
// A data control's value as the form shows it, and the value of its stored columns (Stored:
// lower-case column names) as the form would show it.
String ControlShownValue(TComponent* Control);
String StoredShownValue(TComponent* Control, const std::map<String, String>& Stored);
// The first save button of a form (nullptr: none).
TdbButton* FirstSaveButton(TComponent* Form);

// A message box of the record actions: the text, the caption, the information icon.
void Message(const String& Text, const String& Caption);
// The component of the form with this name, ignoring case (an empty name names nothing).
TComponent* ComponentNamed(TComponent* Form, const String& Name);

// Where a database error of a button's action happened, as its message begins:
// Form "f", button "b", table "t": (the table of the statement that failed, StatementTable;
// without one the table of the button, else of its result grid; left out when none is known).
String ActionErrorPlace(TdbButton* Button, const String& StatementTable = String());

// Reads the entries of a packed pictures file (graphics.dll) in order, giving each entry's name
// and its inflated picture to Picture; a damaged entry, or an exception of Picture, raises
// EReadError naming the entry ("graphics.dll: entry 2 ("a.frmMain.imgLogo.png"): ...").
void ReadPackedPictures(TStream* Source, const std::function<void(const String& Name, TStream* Picture)>& Picture);
// The form, control and lower-cased extension of a picture's name "anything.form.control.ext";
// false for a name of another shape.
bool SplitPictureName(const String& Name, String& Form, String& Control, String& Extension);
// An empty picture of the class that reads the extension (bmp, png, jpg, jpeg, gif); nullptr
// for any other.
std::unique_ptr<TGraphic> NewPictureOfExtension(const String& Extension);

// A new, empty file in the temporary folder with this extension (".pdf"), for an export.
String NewReportFileName(const String& Extension);
// The texts that GridToExcel puts into the workbook: a [1..Rows, 1..Cols] array, the header
// captions first, then the cells; the last (id) column is left out. A text starting with "=",
// "+" or "@" gets a "'" in front so it stays text. Empty when Rows or Cols is below 1.
Variant GridToSheetArray(TdbStringGridEx* Grid, Integer& Rows, Integer& Cols);

// The rows that deleting record Id of Table deletes with it through ON DELETE CASCADE,
// following the chain of references: per table (in the order they are reached) the number of
// rows, for tables that lose at least one.
std::vector<std::pair<String, Int64>> CascadeCounts(TSQLConnection* Db, const String& Table, Int64 Id);

// The filter of the main form's picture dialogs (the picture controls' formats).
extern const String PictureDialogFilter;

// The report library's start-up routines (report model, engine, export texts, designer), run
// before the main form creates its report components and before any template is read. Runs
// once.
void ReportLibraryStartup();

// Creates the four fixed forms (main form, picture viewer, options form, about form) owned by
// the application object; the first becomes the application's main form.
void CreateFixedForms();
// Frees the forms built from forms.xml and the four fixed forms, and clears their references
// (tests create them again).
void FreeFixedForms();
// Whether the start runs the folder check (true). Tests of other behaviour start folders that
// are incomplete on purpose and switch it off.
extern bool CheckFolderAtStart;
// The caption of the start's message with the folder check's findings.
extern const String FolderFindingsCaption;
// The text shown when a table statement of a new database fails.
String CreateTableErrorText(const String& Message);
