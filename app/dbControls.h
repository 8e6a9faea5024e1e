#pragma once
// The data-aware controls of the application's forms. Each adds binding properties to a
// standard control: which table and field it shows and edits, how it filters a search, which
// action a button performs. The controls hold data; the main form's handlers read and write
// them. A few conversions live here: dates to and from their stored text, a combo box's record
// ids, a button's icon, and the picture and file controls' own commands.
//
// Plain binding properties are public fields; properties with behaviour have a getter and a
// setter. Every class and its published properties are declared in the reflection registry
// (dbControls_published.cpp), where scripts and the object inspector find them.
#include <memory>
#include <vector>

#include "grid/NxGrid.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The action of a button.
FENWIC_ENUM(TActionDbType, adbNone, adbSearch, adbNewRecord, adbSaveRecord, adbShowRecord, adbDelete,
            adbSQL, adbReport, adbShowForm, adbCloseForm, adbGridToExcel);
// Where a report button sends its report.
FENWIC_ENUM(TReportOpenIn, rpoPreview, rpoPrint, rpoExcel, rpoWord, rpoPDF, rpoHTML, rpoODT, rpoODS,
            rpoJPEG, rpoTIFF);
// How a file control keeps its file: its bytes in the record, or a link to a file or folder.
FENWIC_ENUM(TTypeFileDatabase, tflStore, tflLinkFile, tflLinkFolder);

// The names of the button icons in the order of the main form's ImageListButtonIcons.
extern const std::vector<String> ButtonIconNames;

struct TGridFill;
struct TFillLayout;

// --- buttons, edits, memos, check boxes, panels ---------------------------------------------

class TdbButton : public TButton {
  FENWIC_CLASS(TdbButton, TButton)
 public:
  explicit TdbButton(TComponent* AOwner);

  TActionDbType dbActionType = adbSearch;
  String dbListControls;
  String dbListFields;
  String dbListFieldsNames;
  String dbListFooters;
  String dbResultControl;
  String dbGeneralTable;
  String dbFormName;
  Integer dbGeneralTableId = 0;
  String dbSortField;
  bool dbSortAsc = true;
  String dbParentTable;
  Integer dbParentTableId = -1;
  bool dbDoCloseForm = true;
  bool dbConfirmDelete = false;
  String dbSQL;
  String dbReportFile;
  TReportOpenIn dbReportOpenIn = rpoPreview;

  // The icon's name; writing an exact name of ButtonIconNames selects that image ("none": no
  // image), any other name keeps the image index.
  String dbIconName() const { return FdbIconName; }
  void SetdbIconName(const String& Value);

 private:
  String FdbIconName = u"none";
};

class TdbEdit : public TMaskEdit {
  FENWIC_CLASS(TdbEdit, TMaskEdit)
 public:
  explicit TdbEdit(TComponent* AOwner);
  String dbTable;
  String dbField;
  String dbFilter;
  String dbDefaultValue;
  String dbIncremSearch;
  // Opens a text that begins with "http://" with the desktop's browser, maximised.
  void EditDblClick(TObject* Sender);
};

class TdbEditCount : public TEdit {
  FENWIC_CLASS(TdbEditCount, TEdit)
 public:
  explicit TdbEditCount(TComponent* AOwner);
  String dbTable;
  Integer dbBeginValue = 0;
};

class TdbMemo : public TMemo {
  FENWIC_CLASS(TdbMemo, TMemo)
 public:
  explicit TdbMemo(TComponent* AOwner) : TMemo(AOwner) {}
  String dbTable;
  String dbField;
  String dbDefaultValue;
};

class TdbCheckBox : public TCheckBox {
  FENWIC_CLASS(TdbCheckBox, TCheckBox)
 public:
  explicit TdbCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {}
  String dbTable;
  String dbField;
  TCheckBoxState dbDefaultState = cbUnchecked;
  String dbIncremSearch;
};

class TdbPanel : public TPanel {
  FENWIC_CLASS(TdbPanel, TPanel)
 public:
  explicit TdbPanel(TComponent* AOwner);
};

// --- dates ----------------------------------------------------------------------------------

// The stored date-time text: "yyyy-mm-dd hh:nn:ss.000" with "-" and ":" whatever the locale.
String DbDateTimeText(TDateTime Value);
// Parses a stored text ("yyyy-mm-dd", optionally followed by "hh:nn:ss" and ".zzz"); raises
// EConvertError when it does not parse.
TDateTime DbTextToDateTime(const String& Text);

class TdbDateTimePicker : public TDateTimePicker {
  FENWIC_CLASS(TdbDateTimePicker, TDateTimePicker)
 public:
  explicit TdbDateTimePicker(TComponent* AOwner);
  String dbTable;
  String dbField;
  String dbFilter;
  String dbIncremSearch;
  bool dbDefaultChecked = false;
  String dbCalendarControl;
  // Set when the record's stored text did not parse as a date: the picker shows no value and
  // a save leaves the column as stored until the user sets a value.
  bool dbKeepStoredValue = false;
  // The picker's date and time as the stored text; writing parses a stored text (raises
  // EConvertError for a text that does not parse).
  String dbStringDateTime() const;
  void SetdbStringDateTime(const String& Value);
  // The date part at midnight, and the time part on 30 December 1899, as stored texts.
  String dbGetDate() const;
  String dbGetTime() const;

  // Typing into a date box: the characters are collected and the box takes the date once the
  // text is a whole date in the format it shows (as "11/20/1950" for "M/d/yyyy") or that
  // format's digits alone, two for the day and the month ("11201950"). A text that cannot
  // become one, a day that does not exist, or leaving the box with a date half typed is
  // refused with a message that names the format; the box keeps its date. Backspace takes
  // back a character, Esc the whole text. A time box takes typing as every time box does
  // (TDateTimePicker).
  void KeyPress(Char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  // The date format a typed date is read in (the box's own format, else the user's short date
  // format), as the message names it.
  String TypedDateFormat() const;
  // The text typed so far.
  const String& TypedDate() const { return FTyped; }

 private:
  void RefuseTypedDate();
  String FTyped;
};

class TdbMonthCalendar : public TMonthCalendar {
  FENWIC_CLASS(TdbMonthCalendar, TMonthCalendar)
 public:
  explicit TdbMonthCalendar(TComponent* AOwner) : TMonthCalendar(AOwner) {}
  String dbTable;
  String dbField;
  String dbFilter;
  String dbIncremSearch;
  // The calendar's date as "yyyy-mm-dd 00:00:00.000"; writing a text that does not parse
  // shows 30 December 1899.
  String dbStringDateTime() const;
  void SetdbStringDateTime(const String& Value);
  String dbGetDate() const;
};

// --- look-up combo box ----------------------------------------------------------------------

class TdbComboBox : public TComboBox {
  FENWIC_CLASS(TdbComboBox, TComboBox)
 public:
  explicit TdbComboBox(TComponent* AOwner);
  String dbForeignKey;
  String dbField;
  Integer dbDefaultID = 0;
  bool dbSort = false;
  String dbParentCombo;
  String dbIncremSearch;

  // Appends a text with its record id.
  void AddRecord(Integer Id, const String& Text);
  // Empties the items and their ids.
  void Clear() override;
  // The id of the selected item (-1: none selected). Writing selects the first item of that
  // id; an unknown id keeps the selection.
  Integer dbItemID() const;
  void SetdbItemID(Integer Value);
  // The looked-up table ("person.id_city2" gives "city") and the reference field's own name
  // ("id_city2").
  String dbGetTableName() const;
  String dbForeignKeyShort() const;
  // The ids beside the items, in item order.
  const std::vector<Integer>& ItemIds() const { return FIds; }
  // The database's data version when the list was last filled from it (-1: not yet); a list
  // dropped down after another program changed the database is filled again.
  Int64 ListVersion = -1;

 private:
  std::vector<Integer> FIds;
};

// --- pictures -------------------------------------------------------------------------------

// A static picture; its picture comes from the packed pictures file.
class TdbImage : public TImage {
  FENWIC_CLASS(TdbImage, TImage)
 public:
  explicit TdbImage(TComponent* AOwner) : TImage(AOwner) {}
  // The name from the form description (stored only).
  String dbFileName;
};

// A picture kept in a BLOB column, with a tool bar shown while the mouse is over it (open a
// picture file, save the picture to a file, delete it).
class TdbImageDataBase : public TImage {
  FENWIC_CLASS(TdbImageDataBase, TImage)
 public:
  explicit TdbImageDataBase(TComponent* AOwner);
  ~TdbImageDataBase() override;

  String dbTable;
  String dbField;
  String dbFileName;
  bool dbImageIsChanged = false;

  TToolBar* ToolBar = nullptr;
  TToolButton* ToolButtonOpen = nullptr;
  TToolButton* ToolButtonSave = nullptr;
  TToolButton* ToolButtonDelete = nullptr;

  // Loads a picture file by its extension when the file exists (dbFileName unchanged).
  void LoadPictureFromFile(const String& Path);
  // Loads the picture from the stream's position to its end by the extension of FileName
  // (".bmp", ".png", ".gif", ".jpg", ".jpeg", compared in lower case; any other loads
  // nothing). Data that does not decode raises EInvalidGraphic and leaves the picture as it
  // was. dbFileName is not changed.
  void LoadPictureFromStream(TStream* Stream, const String& FileName);
  // Writes the picture in its own format: the bytes it was loaded from, unchanged.
  void SavePictureToStream(TStream* Stream);
  // Removes the picture, empties dbFileName and draws the placeholder.
  void Clear();
  // Whether a picture was loaded (the placeholder is none).
  bool HasPictureData() const { return !FPictureData.empty(); }

  void ImageResize(TObject* Sender);
  void ImageMouseEnter(TObject* Sender);
  void ImageMouseLeave(TObject* Sender);
  void ImageClick(TObject* Sender);
  void OpenImageClick(TObject* Sender);
  void SaveImageClick(TObject* Sender);
  void DeleteImageClick(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DrawPlaceholder();
  TBytes FPictureData;  // the bytes the picture was loaded from
};

// --- files ----------------------------------------------------------------------------------

// The folder a folder choice starts in: the last folder chosen in any file control of this
// run (empty at start).
String RememberedFolder();
void SetRememberedFolder(const String& Folder);

// The safe name under which a stored file is written for opening: the part after the last
// "/" or "\"; an empty name, "." or ".." becomes "file".
String StoredFileBaseName(const String& StoredName);
// The folder of this run under the temporary folder (created on first use, private to the
// user), with a trailing delimiter.
String RunTempFolder();

// A file kept in a BLOB column of the record, or a link to a file or a folder: an edit with a
// button to choose the file and one that opens a menu.
class TdbFileToDatabase : public TButtonedEdit {
  FENWIC_CLASS(TdbFileToDatabase, TButtonedEdit)
 public:
  explicit TdbFileToDatabase(TComponent* AOwner);
  ~TdbFileToDatabase() override;

  TTypeFileDatabase dbType = tflStore;
  String dbTable;
  String dbField;
  String dbFileName;
  Integer dbID = -1;
  bool dbFileIsChanged = false;

  TPopupMenu* Menu() const { return FPopupMenu; }
  TMenuItem* mniRunFile = nullptr;
  TMenuItem* mniSaveFile = nullptr;
  TMenuItem* mniDeleteFile = nullptr;

  void BuildPopupMenu();
  void PopupMenuPopup(TObject* Sender);
  void SelectFileClick(TObject* Sender);
  void MenuButtonClick(TObject* Sender);
  void OpenFileClick(TObject* Sender);
  void SaveFileClick(TObject* Sender);
  void DeleteFileClick(TObject* Sender);
  // Empties the text, dbFileName and dbID, clears the change flag and disables the menu
  // button.
  void ClearEx();
  // The stored file of record dbID (nullptr when dbID is -1, there is no such record or the
  // stored file is NULL); sets dbFileName to the stored name. The caller owns the stream.
  std::unique_ptr<TMemoryStream> LoadFileStream();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TPopupMenu* FPopupMenu = nullptr;
};

// --- result grid ----------------------------------------------------------------------------

class TSQLConnection;

// What the filter controls of a search give a list: the "table.field" of each control that
// holds a value (the tables the statement joins) and the condition each makes of what is typed
// in it, in the order of the list of filter controls.
struct TSearchFilter {
  std::vector<String> Fields;
  std::vector<String> Conditions;
};

// The record list of a form: a data grid that composes its own SELECT from its binding
// properties and the values of the filter controls on its form (or runs a free SQL text),
// and fills itself with one row per record: the listed columns, then a hidden last column
// with the record's id. Its popup menu and keys open, copy and find records
// (dbControls_gridcmd.cpp).
class TdbStringGridEx : public TDataGrid {
  FENWIC_CLASS(TdbStringGridEx, TDataGrid)
 public:
  explicit TdbStringGridEx(TComponent* AOwner);
  ~TdbStringGridEx() override;

  // The listed table, or a reference field "a.id_b" (the grid lists b; a grid that filters
  // on this one uses the field a.id_b).
  String dbGeneralTable;
  // Comma lists: the shown columns ("table.field", "#" for a row number), their captions,
  // their footers ("Kind:Before^After") and the names of the filter controls.
  String dbListFields;
  String dbListFieldsNames;
  String dbListFooters;
  String dbListControls;
  // An extra condition and the ORDER BY expression, written as they stand.
  String dbFilter;
  String dbSortField;
  bool dbSortAsc = true;
  // The parent record: with an id of 0 or more only the records that reference it are listed.
  // A parent table with the id -1 is a record not saved yet: when the listed table references
  // it, the grid lists nothing (its rows are those of a record that has no id so far).
  String dbParentTable;
  Integer dbParentTableId = -1;
  bool dbAutoExecute = false;
  // A free SQL text; refreshes then use dbSQLExecute.
  String dbSQL;
  // Set by the first fill; only such grids keep their column widths.
  bool dbIfUsed = false;
  String dbIncremSearch;

  TSQLConnection* dbSQLConnection() const { return FConnection; }
  void SetdbSQLConnection(TSQLConnection* Value);
  // The id in the hidden last column of the selected row (-1: no row selected, or not a
  // number). Writing selects the first row of that id; an unknown id keeps the selection
  // (while the grid fills: once the row comes, see dbSelectWhenFilled).
  Integer dbItemID() const;
  void SetdbItemID(Integer Value);
  // The parts of dbGeneralTable before and after its first "." (empty without a ".").
  String dbGetFKTable() const;
  String dbGetFKName() const;

  // Removes all rows and columns.
  void dbClear();
  // dbClear, then one text column per caption of dbListFieldsNames.
  void dbFillColumnsName();
  // Composes the statement of dbExecute from the bindings, the schema lists and a search's
  // filter; without one (a refresh) from the filter controls of dbListControls as they are now
  // (CollectSearchFilter: a filter edit whose text is not a number is reported and emptied;
  // pickers and calendars filtering a date are cut to midnight). A list of a parent record's
  // rows takes no filter. ColumnTypes receives the schema type of each
  // listed column (empty for row numbers), ColumnFields its table and field as listed (empty
  // for row numbers and unqualified items).
  String dbComposeSelect(std::vector<String>* ColumnTypes = nullptr, std::vector<std::pair<String, String>>* ColumnFields = nullptr,
                         const TSearchFilter* Filter = nullptr);
  // Runs the composed statement and fills the grid; the statement's errors propagate and
  // leave the grid empty (a database locked past the wait: its columns stay, without rows).
  // Numbers of REAL fields show in the user's format ("1234,5" under German settings), a
  // field none of whose values has more than two decimals (money) with two decimals ("45,50"),
  // decided from the field's values before the first row shows; the decision is remembered for
  // the connection until the database changes (a write through it or another connection, or a
  // change of the schema), so later lists' first rows do not wait for it.
  //
  // A list that the database gives at once is filled before the call returns. A longer one is
  // read on a thread of its own, with a connection of its own, while the window goes on: the
  // list shown stays until the new one's first rows come (its first screen first, when the
  // statement sorts), the rest follow in steps that keep the window answering, and the
  // footers are computed once the last row is in. A new fill of the grid abandons the one
  // running (its statement is interrupted). A database locked by another program past the
  // wait leaves the list without rows (its columns stay, its footers empty) and raises the
  // error. Searching (the search action, as the user types or clicks) never makes the window
  // wait for such a lock: the wait happens beside it.
  //
  // The selection is a record: the new list selects the row of the record selected before
  // (as soon as that row comes), and no row when that record is not in it. Searching starts a
  // new list, which selects nothing until the user selects a row.
  // A search hands over the filter its controls gave (Filter); a refresh leaves it out.
  void dbExecute(bool Searching = false, const TSearchFilter* Filter = nullptr);
  // Runs dbSQL and fills the grid with every field of its result, as dbExecute fills.
  void dbSQLExecute(bool Searching = false);
  // Whether rows of a fill are still to come.
  bool dbFilling() const;
  // Waits until the running fill has put its last row in (what needs every row: copying all,
  // finding, the spreadsheet); its error, if it fails, is raised here.
  void dbWaitFilled();
  // A header click while the grid fills sorts once the last row is in.
  void SortColumn(TNxCustomColumn* AColumn, bool Asending) override;
  // The row of record Id is to be selected once a fill brings it: the fill under way or the
  // next one selects it in place of the row remembered from before, then forgets the wish
  // (also when no row of that id came). -1 wishes nothing.
  void dbSelectWhenFilled(Integer Id);
  // Where the running fill was started (a button's action), put before the text of its error,
  // which comes after the action has returned.
  void SetFillErrorPlace(const String& Place);
  // Holds the list as it is shown while an action asks about one of its rows: the rows (or the
  // end, or the failure) of a fill that come meanwhile wait, and are taken once the last hold
  // is released. Holds nest.
  void dbHoldList();
  void dbReleaseList();
  bool dbListHeld() const { return FHolds > 0; }
  // Whether column Index (by index) shows the running number of a table (record_count) or a
  // row number: it names no record.
  bool dbCounterColumn(Integer Index) const;

  // -- commands
  TPopupMenu* GridPopupMenu() const { return FPopupMenu; }
  TMenuItem* mniShowRecord = nullptr;
  TMenuItem* mniSep22 = nullptr;
  TMenuItem* mniCopy = nullptr;
  TMenuItem* mniCopyAll = nullptr;
  TMenuItem* mniSep23 = nullptr;
  TMenuItem* mniFind = nullptr;

  void GridCellDblClick(TObject* Sender, Integer ACol, Integer ARow);
  void GridKeyPress(TObject* Sender, Char& Key);
  void GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Clicks every show-record button of the form whose result control is this grid.
  void ShowRecordClick(TObject* Sender);
  // The selected row, one "Caption: value" line per column, to the clipboard.
  void CopyClick(TObject* Sender);
  // Every row, the visible columns tab-separated, to the clipboard.
  void CopyAllClick(TObject* Sender);
  String CopyAllText();
  void CopyAllToClipboard();
  // Opens the grid's find dialog (one per grid; opening it again shows it again).
  void FindClick(TObject* Sender);
  void FindDialogFind(TObject* Sender);
  void FindDialogClose(TObject* Sender);
  TFindDialog* FindDialog() const { return FFindDialog; }
  // The column and row of the last hit; column -1 in row 0 before the first search.
  TPoint FindPosition() const { return FFindPosition; }

  // The popup menu's shortcuts work while the grid has the focus.
  void KeyDown(Word& Key, TShiftState Shift) override;

  // The grid's footers, with a database NULL (filled as an empty cell) as no value: sums,
  // minimum, maximum and average leave empty cells out, the average being over the rows
  // that hold a number (0 when none does). Cells are read as numbers the user types are
  // (TryTypedTextToFloat), and the value is shown in the user's format, with two decimals
  // under a money column. Counts and the other kinds are the grid's own; any other text that
  // is no number raises EConvertError as there.
  void CalculateFooter(bool VisibleOnly = false) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The component that holds the grid's filter controls and buttons (its owner).
  TComponent* GridForm() const;
  void BuildPopupMenu();
  // Remembers the column widths and the record selected (none when Fresh: a new search).
  void RememberView(bool Fresh);
  void RestoreWidths();
  // Selects the row of the record wished for (dbSelectWhenFilled) or else the row of the
  // record remembered, once the fill has delivered it; Final: the list is complete (a wish
  // ends, and a record that did not come leaves no row selected).
  void RestoreSelection(bool Final);
  // The rows from FScanFrom on are to be looked through again (they were written over), and
  // the record Id, selected until then, is to be selected again where its row is now.
  void SelectRecordAgain(Integer Id);
  // The rows of a fill that failed, for a database locked past the wait: none, the columns
  // kept and the footers empty.
  void ShowNoRows();
  // The footers' formulas and texts, and the footer row when one has a formula (answered).
  bool SetUpFooters();
  // Marks the current row, and no other, as the selected row that the grid paints while it
  // selects whole rows (a cell selection moves the current row but leaves the marks alone).
  void MatchPaintedSelection();

  TSQLConnection* FConnection = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
  TFindDialog* FFindDialog = nullptr;
  TPoint FFindPosition{-1, 0};
  // The options before a hit switched to single-cell selection (restored when the find
  // dialog closes).
  TGridOptions FOptionsBeforeFind;
  bool FFindChangedOptions = false;
  // Kept across a refill: the selected record and the column widths by position.
  Integer FRememberedId = -1;
  std::vector<Integer> FRememberedWidths;
  // The columns (by index) that name no record: row numbers and running numbers.
  std::vector<bool> FCounterColumns;
  // Holds of the list shown (dbHoldList).
  Integer FHolds = 0;

  // --- the fill (dbControls_gridfill.cpp) ---
  friend struct TGridFill;
  static std::shared_ptr<TGridFill> NewFill(bool Search, const String& Sql, std::vector<String> Types,
                                            const String& Table, const String& CaptionList,
                                            std::vector<std::pair<String, String>> MoneyFields = {});
  // The statement as the fill beside the window runs it, sorted by the id last.
  static void SetSortedStatement(TGridFill& Fill, const String& Sql);
  // Runs the fill's statement: in place when it is short, else beside the window.
  void RunFill(std::shared_ptr<TGridFill> Fill, bool Searching);
  void StartFillAside(std::shared_ptr<TGridFill> Fill);
  // The old list replaced by the columns of the new one (its rows follow).
  void ShowNewList(const TGridFill& Fill);
  // Takes what the reading thread has made, for at most Budget milliseconds (below 0: all).
  void TakeFillRows(double Budget);
  // Ends the fill: the list is whole (Failure nullptr) or shows none of its old rows, and the
  // failure is raised in the words of the connection's OnErrorMessage.
  void EndFill(const Exception* Failure);
  // Abandons the running fill (its statement is interrupted; its thread ends by itself).
  void CancelFill();
  void ShowFillWait(bool Waiting);
  std::shared_ptr<TGridFill> FFill;
  // The last fill was long: the next one goes beside the window at once.
  bool FFillsAside = false;
  bool FFillWaitShown = false;
  // Where the next rows of the fill go: rows before it were written by this fill.
  Integer FFillRow = 0;
  bool FFillSelected = false;
  // A header click while filling: the column's index and the direction (-1: none).
  Integer FPendingSortColumn = -1;
  bool FPendingSortAscending = true;
  // The record whose row is to be selected once it is in, the first row not yet looked at for
  // it and for the remembered record, and the row of the remembered record (-1: not seen).
  Integer FWantedId = -1;
  Integer FScanFrom = 0;
  Integer FRememberedAt = -1;
  // Per column of the list shown: whether it shows money (two decimals, footers too).
  std::vector<bool> FMoneyColumns;
};

// Waits for the reading threads of the result grids' abandoned and finished fills.
void JoinGridFills();
