/*
 * Holds the wording of the messages in two complete sets and decides at run time which one the
 * process uses. Each builder function returns a whole record by value, and LoadLanguage copies one
 * of them into the global that message code reads. DatabaseErrorText draws on that same global to
 * turn a classified SQLite failure into advice, so it gives sensible text only after LoadLanguage
 * has run. Many texts are Format patterns, so both languages must accept the same arguments in the
 * same order, whatever their word order.
 */
#include "app/uLang.h"

#include "app/frm_Options.h"
#include "app/main.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

TLangTexts TLang;

// The extern declaration in the header gives this constant external linkage. Without it a const at
// namespace scope would be private to this source file, and other users of the name would not
// link.
const String NetworkPathExample = u"/mnt/server/share/sqlite.db";

// Assigns every field of the record. A field added to TLangTexts needs a line here first:
// RussianTexts starts from this result, so a text left out here and there is an empty string in
// both languages.
TLangTexts EnglishTexts() {
  TLangTexts t;
  t.Your_computer_does_not_have_Excel = u"Your computer does not have Excel";
  t.Entry_to_edit_is_no_selected = u"Entry to edit is no selected";
  t.Unable_to_determine_the_record_ID = u"Unable to determine the record ID";
  t.The_record_no_longer_exists = u"The record no longer exists. It may have been deleted by another user.";
  // The trailing space matters because the error text is joined directly behind it. The two other
  // texts that end in a colon and a space, for the failed refresh and the unsaved settings, work
  // the same way.
  t.The_list_shows_no_rows_it_could_not_be_read = u"The list shows no rows: it could not be read. ";
  t.Please_select_record_in_grid = u"Please, select record in grid.";
  t.Report_file_not_found = u"Report file not found";
  t.Entry_to_be_deleted_is_not_selected = u"Entry to be deleted is not selected.";
  t.Are_you_sure_you_want_to_delete_the_record = u"Are you sure you want to delete the record?";
  t.The_database_file_is_not_found = u"The database file is not found.";
  t.Not_a_number = u"Not a number.";
  t.Are_you_sure_you_want_to_delete_the_image_from_the_database =
      u"Are you sure you want to delete the image from the database?";
  t.There_is_no_file_to_save = u"There is no file to save.";
  t.Do_you_really_want_to_delete_the_file_from_the_database =
      u"Do you really want to delete the file from the database?";
  t.Restart_the_program_to_apply_the_settings = u"Restart the program to apply the settings.";
  t.No_data_to_add = u"No data to add.";
  t.The_database_is_busy =
      u"The database is busy with another user. Nothing was changed; please try again in a moment.";
  t.The_record_was_saved_but_the_list_could_not_be_refreshed =
      u"The record was saved, but the list could not be refreshed: ";
  t.Another_user_changed_the_record =
      u"Another user has changed this record since you opened it. Changed fields:";
  t.Reload_Overwrite_or_Cancel =
      u"Reload: show the stored values. Overwrite: save your values over them. Cancel: change nothing.";
  t.Reload = u"Reload";
  t.Overwrite = u"Overwrite";
  t.Cancel = u"Cancel";
  // The arguments are taken by position: caption, stored value, typed value. A Price stored as 10
  // and typed as 12 gives: Price: stored "10", yours "12".
  t.Field_stored_yours = u"%s: stored \"%s\", yours \"%s\"";
  t.Must_be_filled_in = u"%s must be filled in";
  // Numbered placeholders let three arguments fill four places, since the caption is used twice.
  // With the caption No, 12 stored and 11 shown, the result is: Saved as No 12; No 11 was taken by
  // another user meanwhile.
  t.Saved_as_counter_taken = u"Saved as %0:s %1:s; %0:s %2:s was taken by another user meanwhile";
  t.Are_you_sure_you_want_to_delete_the_record_named = u"Are you sure you want to delete the record %s?";
  t.Save_the_changes = u"The record has been changed. Save the changes?";
  t.Save = u"Save";
  t.Discard = u"Discard";
  // The second argument must be an integer because of %d; the first is a string. Orders and 3
  // give: This also deletes: Orders: 3.
  t.This_also_deletes = u"This also deletes: %s: %d";
  t.The_database_folder_no_longer_exists = u"The folder of the database no longer exists: %s";
  t.The_settings_could_not_be_saved = u"The settings could not be saved: ";
  t.Confirm = u"Confirm";
  t.Error = u"Error";
  t.Info = u"Information";
  t.Yes = u"Yes";
  t.No = u"No";
  t.The_field_takes_a_whole_number = u"The field %s takes a whole number: \"%s\" is not one.";
  // The typed text comes first here and the expected format second, while the whole-number text
  // above takes the field first and the typed text second. Both places are %s, so swapped
  // arguments would go unnoticed by Format.
  t.Not_a_date_type_it_as = u"\"%s\" is not a date. Type the date as %s, or its digits alone.";
  t.The_button_opens_another_tables_record =
      u"The button \"%s\" opens nothing: its list shows records of the table \"%s\", but the form \"%s\" edits "
      u"records of the table \"%s\".";
  t.The_record_was_deleted_nothing_saved = u"The %s %s was deleted by another user. Nothing was saved.";
  t.The_record_was_deleted_only_close = u"The %s %s was deleted by another user. The form can only be closed.";
  t.The_database_file_is_read_only =
      u"The database file %s is read-only, so nothing can be saved. Ask whoever looks after the file to allow "
      u"writing to it.";
  // Takes the folder, not the database file: DatabaseErrorText passes the directory part of the
  // path here, and does the same for the text about a folder that no longer exists.
  t.The_database_folder_is_read_only =
      u"The folder of the database %s may not be written, and the database keeps a journal beside its file while "
      u"it saves, so nothing can be saved. Ask whoever looks after the folder to allow writing in it.";
  t.The_database_file_no_longer_exists =
      u"The database file %s no longer exists: it was deleted or moved while the program was open. Nothing was "
      u"saved; put the file back, or close the program and start it again.";
  t.The_disk_of_the_database_is_full =
      u"The disk of the database is full, so nothing was saved. Make room on the disk and try again.";
  // The menu path named in this sentence must agree with the captions the main form already has,
  // because LoadLanguage sets no captions when English is chosen.
  t.The_file_is_not_a_database =
      u"The file %s is not a database, or it is damaged. Put back a copy of it, or choose another file under "
      u"Options, Database location.";
  t.The_values_break_a_rule_of_the_database =
      u"The values break a rule of the database: a field that must be filled in or must be unique, or a link to "
      u"a record that does not exist. Nothing was saved; correct the values and try again.";
  t.The_database_no_longer_holds_the_tables =
      u"The database %s no longer holds the application's tables: someone may have emptied or replaced the file. "
      u"Close the program and put back a copy of the file.";
  t.The_database_work_was_stopped = u"The work with the database was stopped before it ended; nothing was changed.";
  t.The_settings_will_not_be_kept =
      u"The settings file %s is read-only: the settings you change (column widths, the database location) will "
      u"not be kept.";
  t.Is_not_a_number = u"%s: \"%s\" is not a number";
  return t;
}

// Translates by overwriting an English record, so a field without an assignment below shows
// English instead of an empty message. Each pattern has to keep the argument types and meaning of
// its English counterpart, because callers pass the same arguments whichever language is loaded.
TLangTexts RussianTexts() {
  TLangTexts t = EnglishTexts();  // "No data to add." has no Russian text
  t.Your_computer_does_not_have_Excel = u"На вашем компьютере не установлен Excel.";
  t.Entry_to_edit_is_no_selected = u"Невыбрана запись для редактирования.";
  t.Unable_to_determine_the_record_ID = u"Не удалось определить идентификатор записи.";
  t.The_record_no_longer_exists = u"Запись больше не существует. Возможно, её удалил другой пользователь.";
  t.The_list_shows_no_rows_it_could_not_be_read = u"Список пуст: его не удалось прочитать. ";
  t.Please_select_record_in_grid = u"Пожалуйста, выберите запись в таблице.";
  t.Report_file_not_found = u"Файл отчета не найден";
  t.Entry_to_be_deleted_is_not_selected = u"Запись для удаления не выбрана.";
  t.Are_you_sure_you_want_to_delete_the_record = u"Вы действительно желаете удалить запись?";
  t.The_database_file_is_not_found = u"Файл базы не найден.";
  t.Not_a_number = u"Не является числом.";
  t.Are_you_sure_you_want_to_delete_the_image_from_the_database =
      u"Вы действительно желаете удалить изображение из базы данных?";
  t.There_is_no_file_to_save = u"Нет файла для сохранения.";
  t.Do_you_really_want_to_delete_the_file_from_the_database =
      u"Вы действительно желаете удалить файл из базы данных?";
  t.Restart_the_program_to_apply_the_settings =
      u"Для применения настроек, необходимо перезапустить приложение.";
  t.The_database_is_busy =
      u"База данных занята другим пользователем. Ничего не изменено; повторите попытку немного позже.";
  t.The_record_was_saved_but_the_list_could_not_be_refreshed = u"Запись сохранена, но список не удалось обновить: ";
  t.Another_user_changed_the_record =
      u"Другой пользователь изменил эту запись после того, как вы её открыли. Изменённые поля:";
  t.Reload_Overwrite_or_Cancel =
      u"Обновить: показать сохранённые значения. Перезаписать: сохранить ваши значения поверх них. "
      u"Отмена: ничего не менять.";
  t.Reload = u"Обновить";
  t.Overwrite = u"Перезаписать";
  t.Cancel = u"Отмена";
  t.Field_stored_yours = u"%s: сохранено \"%s\", у вас \"%s\"";
  t.Must_be_filled_in = u"Поле \"%s\" должно быть заполнено";
  // The Russian sentence puts the number before the caption, so the indexes appear as 1, 0, 2.
  // Callers still pass caption, stored number, shown number; plain %s places would put the caption
  // where the number belongs.
  t.Saved_as_counter_taken =
      u"Запись сохранена с номером %1:s (%0:s); номер %2:s тем временем занял другой пользователь";
  t.Are_you_sure_you_want_to_delete_the_record_named = u"Вы действительно желаете удалить запись %s?";
  t.Save_the_changes = u"Запись изменена. Сохранить изменения?";
  t.Save = u"Сохранить";
  t.Discard = u"Не сохранять";
  t.This_also_deletes = u"Также будет удалено: %s: %d";
  t.The_database_folder_no_longer_exists = u"Папка базы данных больше не существует: %s";
  t.The_settings_could_not_be_saved = u"Не удалось сохранить настройки: ";
  t.Confirm = u"Подтверждение";
  t.Error = u"Ошибка";
  t.Info = u"Информация";
  t.Yes = u"Да";
  t.No = u"Нет";
  t.The_field_takes_a_whole_number = u"Поле %s принимает целое число: \"%s\" им не является.";
  t.Not_a_date_type_it_as = u"\"%s\" не является датой. Введите дату в виде %s или только её цифры.";
  t.The_button_opens_another_tables_record =
      u"Кнопка \"%s\" ничего не открывает: её список показывает записи таблицы \"%s\", а форма \"%s\" изменяет "
      u"записи таблицы \"%s\".";
  t.The_record_was_deleted_nothing_saved = u"Запись %s %s удалена другим пользователем. Ничего не сохранено.";
  t.The_record_was_deleted_only_close = u"Запись %s %s удалена другим пользователем. Форму можно только закрыть.";
  t.The_database_file_is_read_only =
      u"Файл базы данных %s доступен только для чтения, поэтому ничего нельзя сохранить. Попросите того, кто "
      u"отвечает за файл, разрешить запись в него.";
  t.The_database_folder_is_read_only =
      u"В папку базы данных %s нельзя записывать, а при сохранении база ведёт журнал рядом со своим файлом, "
      u"поэтому ничего нельзя сохранить. Попросите того, кто отвечает за папку, разрешить запись в неё.";
  t.The_database_file_no_longer_exists =
      u"Файл базы данных %s больше не существует: его удалили или переместили, пока программа была открыта. "
      u"Ничего не сохранено; верните файл на место или закройте программу и запустите её снова.";
  t.The_disk_of_the_database_is_full =
      u"Диск базы данных заполнен, поэтому ничего не сохранено. Освободите место на диске и повторите попытку.";
  // Quotes the Russian menu captions that LoadLanguage gives mniOptions and mniDBLocation. Change
  // the wording in both places together, or the message sends the user to a menu item that has
  // another name.
  t.The_file_is_not_a_database =
      u"Файл %s не является базой данных или повреждён. Верните его копию или выберите другой файл в меню "
      u"Инструменты, Расположение файла базы данных.";
  t.The_values_break_a_rule_of_the_database =
      u"Значения нарушают правило базы данных: поле должно быть заполнено или уникально, или ссылка ведёт на "
      u"несуществующую запись. Ничего не сохранено; исправьте значения и повторите попытку.";
  t.The_database_no_longer_holds_the_tables =
      u"База данных %s больше не содержит таблиц приложения: возможно, кто-то очистил или заменил файл. "
      u"Закройте программу и верните копию файла.";
  t.The_database_work_was_stopped = u"Работа с базой данных остановлена до завершения; ничего не изменено.";
  t.The_settings_will_not_be_kept =
      u"Файл настроек %s доступен только для чтения: изменённые настройки (ширина столбцов, расположение базы "
      u"данных) не будут сохранены.";
  t.Is_not_a_number = u"%s: \"%s\" не является числом";
  return t;
}

// Chooses the text by Kind alone; Raw is only appended or returned, never examined. The language
// is whatever TLang holds at the moment of the call.
String DatabaseErrorText(TSQLiteErrorKind Kind, const String& Raw, const String& Path) {
  // The path is made absolute first, because a bare name such as sqlite.db has no directory part
  // to extract. For /data/sqlite.db the folder is /data.
  const String folder = ExtractFileDir(ExpandFileName(Path));
  // Adds SQLite's text in brackets, and leaves the brackets out when Raw is empty. It captures the
  // parameters by reference, so it must not outlive this call.
  const auto withRaw = [&](const String& Text) { return Raw.empty() ? Text : Text + u" (" + Raw + u")"; };
  switch (Kind) {
    case TSQLiteErrorKind::Busy:
    // Both kinds of lock conflict share one message, and Raw is left out of it.
    case TSQLiteErrorKind::Locked: return TLang.The_database_is_busy;
    case TSQLiteErrorKind::Interrupted: return withRaw(TLang.The_database_work_was_stopped);
    case TSQLiteErrorKind::ReadOnlyFile: return withRaw(Format(TLang.The_database_file_is_read_only, {Path}));
    case TSQLiteErrorKind::ReadOnlyFolder: return withRaw(Format(TLang.The_database_folder_is_read_only, {folder}));
    // The folder is tested before the file is blamed, since a vanished folder takes the file with
    // it and putting back the file alone would not help. This is checked when the message is
    // built, so the answer reflects the disk at that moment.
    case TSQLiteErrorKind::FileGone:
      // The folder that went with it, or the file alone.
      if (!folder.empty() && !DirectoryExists(folder)) return Format(TLang.The_database_folder_no_longer_exists, {folder});
      return withRaw(Format(TLang.The_database_file_no_longer_exists, {Path}));
    case TSQLiteErrorKind::DiskFull: return withRaw(TLang.The_disk_of_the_database_is_full);
    case TSQLiteErrorKind::NotADatabase: return withRaw(Format(TLang.The_file_is_not_a_database, {Path}));
    case TSQLiteErrorKind::Constraint: return withRaw(TLang.The_values_break_a_rule_of_the_database);
    case TSQLiteErrorKind::TablesGone: return withRaw(Format(TLang.The_database_no_longer_holds_the_tables, {Path}));
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later. Until it gets a case, such a kind falls through to the return of Raw below.
    case TSQLiteErrorKind::Other: break;
  }
  return Raw;
}

// Compares whole ids, not just the primary language part. Azeri shows why: 2092 (Cyrillic) is
// accepted, while 1068 (Latin) shares its primary language and gets English.
bool IsRussianLangID(LANGID Id) {
  switch (Id) {
    case 1049: case 1058: case 1059: case 1087: case 1067: case 2092: case 1088: case 1064:
      return true;
    default:
      return false;
  }
}

// Forms are captioned only if they exist at the time of the call, so it has to run after the main
// and options forms are created. It does not put English captions back, so it cannot switch a
// running program from Russian to English completely.
void LoadLanguage() {
  // English is loaded before the language test, so the early return below leaves a complete record
  // behind.
  TLang = EnglishTexts();
  if (!IsRussianLangID(GetUserDefaultLangID())) return;
  if (TfrmMainFenwic* m = frmMainFenwic) {
    m->mniFile->SetCaption(u"Файл");
    m->mniClose->SetCaption(u"Закрыть");
    m->mniOptions->SetCaption(u"Инструменты");
    m->mniDBLocation->SetCaption(u"Расположение файла базы данных");
    m->mniReport->SetCaption(u"Открыть дизайнер отчетов");
    m->mniAbout->SetCaption(u"О программе");
  }
  // Checked apart from the main form, so either form may be missing without costing the other its
  // captions.
  if (TfrmOptionsFenwic* o = frmOptionsFenwic) {
    o->SetCaption(u"Настройка");
    o->gbDatabase->SetCaption(u" Файл базы данных ");
    o->rbAppFolder->SetCaption(u"Сохранять файл базы данных в папке с программой.");
    o->rbDBFilename->SetCaption(u"Выбрать местоположение файла базы данных.");
    // The word is spelled out because TLang still holds the English texts at this point;
    // TLang.Cancel would give the English caption.
    o->bCancel->SetCaption(u"Отмена");
    o->lbPath->SetCaption(u"Допустимо использовать базу данных в сети (пример: " + NetworkPathExample + u")");
  }
  // Replaces the whole record, including the English texts loaded at the top.
  TLang = RussianTexts();
}
