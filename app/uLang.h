#pragma once
// The language texts of the application core: every message box takes its text and caption
// from the process-wide record TLang, which LoadLanguage fills once at start-up in English or,
// for users of the languages listed in IsRussianLangID, in Russian. The Russian choice also
// puts Russian captions on the main form's menu and on the options form.
#include "platform/data/DB.h"
#include "platform/rtl/Types.h"
#include "platform/ui/Windows.h"

struct TLangTexts {
  String Your_computer_does_not_have_Excel;
  String Entry_to_edit_is_no_selected;
  String Unable_to_determine_the_record_ID;
  // A save of a record that is no longer in the database (deleted behind the open form).
  String The_record_no_longer_exists;
  // Put before the error of a list that could not be read for a lock held past the wait: the
  // list then shows no rows.
  String The_list_shows_no_rows_it_could_not_be_read;
  String Please_select_record_in_grid;
  String Report_file_not_found;
  String Entry_to_be_deleted_is_not_selected;
  String Are_you_sure_you_want_to_delete_the_record;
  String The_database_file_is_not_found;
  String Not_a_number;
  String Are_you_sure_you_want_to_delete_the_image_from_the_database;
  String There_is_no_file_to_save;
  String Do_you_really_want_to_delete_the_file_from_the_database;
  String Restart_the_program_to_apply_the_settings;
  String No_data_to_add;
  // Another user's program held the database locked for longer than a statement waits.
  String The_database_is_busy;
  // A save committed, and refreshing the lists after it failed (the failure follows).
  String The_record_was_saved_but_the_list_could_not_be_refreshed;
  // The question of a save whose record another user changed after the form was filled: the
  // first text, one line per changed field, then the choices; the captions of its buttons.
  String Another_user_changed_the_record;
  String Reload_Overwrite_or_Cancel;
  String Reload;
  String Overwrite;
  String Cancel;
  // A line of that question per field both users changed: a Format text of the field's
  // caption, the stored value and the value typed into the form.
  String Field_stored_yours;
  // A field that must hold a value was left empty (a Format text of its caption).
  String Must_be_filled_in;
  // A new record's counter was drawn by another user while the form showed it: a Format text
  // of the counter's caption, the number stored and the number the form showed.
  String Saved_as_counter_taken;
  // The delete question naming the record (a Format text of the record's name).
  String Are_you_sure_you_want_to_delete_the_record_named;
  // The question when an edited form is closed, and the captions of its Save and Discard
  // buttons.
  String Save_the_changes;
  String Save;
  String Discard;
  // One line of the delete question per table whose rows go with the record (ON DELETE
  // CASCADE): a Format text of the table's name and the number of rows.
  String This_also_deletes;
  // A Format text of the folder's path: the database's folder was removed while it was open.
  String The_database_folder_no_longer_exists;
  // Closing could not write settings.ini (the failure follows).
  String The_settings_could_not_be_saved;
  String Confirm;
  String Error;
  String Info;
  String Yes;
  String No;
  // A text of an INTEGER field's control that is no whole number (the field, the text).
  String The_field_takes_a_whole_number;
  // A text typed into a date box that is not a date in its format (the text, the format).
  String Not_a_date_type_it_as;
  // A show-record button whose list shows the records of another table than the form it opens
  // edits: a Format text of the button, the list's table, the form and the form's table.
  String The_button_opens_another_tables_record;
  // The record a form shows, or the record a new line of it belongs to, was deleted by another
  // user: a Format text of the form's caption and the record's name. The first is said when a
  // save of a line of it wrote nothing, the second when its own form is activated or acted on
  // (only Close is left).
  String The_record_was_deleted_nothing_saved;
  String The_record_was_deleted_only_close;
  // What a database error means and what to do (DatabaseErrorText); the Format texts take the
  // database file's path.
  String The_database_file_is_read_only;
  String The_database_folder_is_read_only;
  String The_database_file_no_longer_exists;
  String The_disk_of_the_database_is_full;
  String The_file_is_not_a_database;
  String The_values_break_a_rule_of_the_database;
  String The_database_no_longer_holds_the_tables;
  String The_database_work_was_stopped;
  // settings.ini may not be written (a Format text of its path): told once, at the start.
  String The_settings_will_not_be_kept;
  // A text typed into a number field or filter that is a number in no reading (the field's
  // caption, the text).
  String Is_not_a_number;
};

// The texts of this run (empty until LoadLanguage runs).
extern TLangTexts TLang;

// The example path of a database file in a network folder that the options form shows.
extern const String NetworkPathExample;

// The English and the Russian texts.
TLangTexts EnglishTexts();
TLangTexts RussianTexts();

// Whether a language id chooses the Russian texts: Russian, Ukrainian, Belarusian, Kazakh,
// Armenian, Azeri (Cyrillic), Kyrgyz and Tajik.
bool IsRussianLangID(LANGID Id);

// The message of a database error in TLang's words: what happened and what to do, for the kind
// of the error (ClassifySQLiteError), with SQLite's own text in brackets for whoever supports
// the user; Path is the database file. An error of no kind of its own keeps SQLite's text.
String DatabaseErrorText(TSQLiteErrorKind Kind, const String& Raw, const String& Path);

// Fills TLang by the user's default language id and, for the Russian choice, puts the Russian
// captions on the main form's menu and the options form (those that exist).
void LoadLanguage();
