// TdbFileToDatabase: a file stored in a BLOB column of the record, or a link to a file or a
// folder, with its menu.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/dbControls.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShellAPI.h"

namespace {

// Lets the user pick a file or folder, then open, save or clear it from a popup menu whose wording
// follows dbType. In tflStore mode the bytes come from the database through LoadFileStream;
// opening first writes them to a private temporary folder, saving writes them where the user
// chooses. In the link modes only the path in dbFileName is used, without a query. Picking or
// deleting changes just the control's fields and sets dbFileIsChanged; nothing here writes to the
// database. The last picked folder is shared by all controls.
String& RememberedFolderValue() {
  static String folder;
  return folder;
}

// Writes the bytes to a new or replaced file readable and writable by the user only (never
// executable); a link in its place is not followed.
void WritePrivateFile(const String& Path, TMemoryStream& Data) {
  const std::string name = StringToUtf8(Path);
  ::unlink(name.c_str());
  // O_EXCL refuses a name that already exists, so the unlink must come first; without it, opening
  // the same stored file a second time would fail.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw EFCreateError(u"Cannot create file \"" + Path + u"\"");
  const char* p = static_cast<const char*>(Data.Memory());
  std::size_t left = static_cast<std::size_t>(Data.Size());
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ::close(fd);
      throw EWriteError(u"Cannot write file \"" + Path + u"\"");
    }
    // A write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts 4 bytes
    // further with 6 left.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

TSQLConnection* MainConnection() { return frmMainFenwic ? frmMainFenwic->SQLConnection : nullptr; }

}  // namespace

String RememberedFolder() { return RememberedFolderValue(); }
void SetRememberedFolder(const String& Folder) { RememberedFolderValue() = Folder; }

// Both separators count, whatever the platform: "C:\docs\a.pdf" gives "a.pdf". "docs/" leaves an
// empty name and so gives "file", as do "." and "..", which would otherwise name a folder.
String StoredFileBaseName(const String& StoredName) {
  const std::size_t cut = StoredName.find_last_of(u"/\\");
  String name = cut == String::npos ? StoredName : StoredName.substr(cut + 1);
  if (name.empty() || name == u"." || name == u"..") name = u"file";
  return name;
}

String RunTempFolder() {
  static String folder;
  // The folder is made on first use and kept for later calls; if it has been removed meanwhile, a
  // new one is created.
  if (!folder.empty() && DirectoryExists(folder)) return folder;
  std::string pattern = StringToUtf8(GetTempPath()) + "fenwic-XXXXXX";
  // mkdtemp replaces the six X characters inside pattern itself, so the real folder name is read
  // back from pattern afterwards.
  if (!::mkdtemp(pattern.data())) throw EFCreateError(u"Cannot create a temporary folder");
  folder = IncludeTrailingPathDelimiter(Utf8ToString(pattern));
  return folder;
}

TdbFileToDatabase::TdbFileToDatabase(TComponent* AOwner) : TButtonedEdit(AOwner) {
  SetReadOnly(true);
  BuildPopupMenu();
  OnLeftButtonClick = [this](TObject* s) { SelectFileClick(s); };
  OnRightButtonClick = [this](TObject* s) { MenuButtonClick(s); };
}

TdbFileToDatabase::~TdbFileToDatabase() {
  // The menu belongs to this control's owner, which may delete it first; Notification has then set
  // the pointer to null and nothing is deleted twice.
  if (FPopupMenu) {
    FPopupMenu->RemoveFreeNotification(this);
    delete FPopupMenu;
  }
}

void TdbFileToDatabase::Notification(TComponent* AComponent, TOperation Operation) {
  TButtonedEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) {
    FPopupMenu = nullptr;
    mniRunFile = mniSaveFile = mniDeleteFile = nullptr;
  }
}

void TdbFileToDatabase::BuildPopupMenu() {
  FPopupMenu = new TPopupMenu(Owner());
  FPopupMenu->FreeNotification(this);
  auto add = [this](const String& name, const String& caption, void (TdbFileToDatabase::*handler)(TObject*)) {
    auto* item = new TMenuItem(FPopupMenu);
    item->SetName(name);
    item->SetCaption(caption);
    // The handler is captured by value because it is a parameter of add, which has returned long
    // before a click.
    if (handler) item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    FPopupMenu->Items()->Add(item);
    return item;
  };
  mniRunFile = add(u"mniRunFile", u"Open file", &TdbFileToDatabase::OpenFileClick);
  mniSaveFile = add(u"mniSaveFile", u"Save file", &TdbFileToDatabase::SaveFileClick);
  add(String(), u"-", nullptr);
  mniDeleteFile = add(u"mniDeleteFile", u"Delete file", &TdbFileToDatabase::DeleteFileClick);
  FPopupMenu->OnPopup = [this](TObject* s) { PopupMenuPopup(s); };
}

void TdbFileToDatabase::PopupMenuPopup(TObject*) {
  if (!FPopupMenu) return;
  // Set again at every popup, because dbType may have changed since the last one; the file cases
  // also show the save item that the folder case hides.
  switch (dbType) {
    case tflStore:
      mniRunFile->SetCaption(u"Open file");
      mniSaveFile->SetCaption(u"Save file");
      mniSaveFile->SetVisible(true);
      mniDeleteFile->SetCaption(u"Delete file");
      break;
    case tflLinkFile:
      mniRunFile->SetCaption(u"Open file");
      mniSaveFile->SetCaption(u"Open folder with file");
      mniSaveFile->SetVisible(true);
      mniDeleteFile->SetCaption(u"Clear");
      break;
    case tflLinkFolder:
      mniRunFile->SetCaption(u"Open");
      mniSaveFile->SetVisible(false);
      mniDeleteFile->SetCaption(u"Clear");
      break;
  }
}

void TdbFileToDatabase::SelectFileClick(TObject*) {
  if (dbType == tflLinkFolder) {
    // The dialog starts from the remembered folder and returns the choice in the same variable.
    // Cancelling, or choosing a folder that doesn't exist, leaves the control and the remembered
    // folder as they were.
    String folder = RememberedFolder();
    if (!SelectDirectory(u"Select Folder", String(), folder)) return;
    if (!DirectoryExists(folder)) return;
    SetRememberedFolder(folder);
    dbFileName = folder;
    SetText(folder);
    dbFileIsChanged = true;
    return;
  }
  if (!frmMainFenwic) return;
  TOpenDialog* dialog = frmMainFenwic->OpenDialog;
  dialog->SetFileName(String());
  if (!dialog->Execute(GetParentForm())) return;
  const String path = dialog->FileName();
  if (!FileExists(path)) return;
  dbFileName = path;
  // Only the name is shown; the full path stays in dbFileName.
  SetText(ExtractFileName(path));
  dbFileIsChanged = true;
}

void TdbFileToDatabase::MenuButtonClick(TObject*) {
  if (!FPopupMenu) return;
  const TPoint p = Mouse_CursorPos();
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(p.X, p.Y);
}

void TdbFileToDatabase::OpenFileClick(TObject*) {
  if (dbType != tflStore) {
    ShellExecute(nullptr, u"open", dbFileName, String(), String(), SW_SHOWMAXIMIZED);
    return;
  }
  std::unique_ptr<TMemoryStream> data = LoadFileStream();
  if (!data) {
    MessageBoxFlags(TLang.There_is_no_file_to_save, TLang.Error, MB_ICONINFORMATION);
    return;
  }
  // The name comes from the database: only its last part is used, inside this run's own
  // temporary folder.
  const String folder = RunTempFolder();
  // LoadFileStream has just refreshed dbFileName from the record, so the name must be taken after
  // that call.
  const String path = folder + StoredFileBaseName(dbFileName);
  WritePrivateFile(path, *data);
  ShellExecute(nullptr, u"open", path, String(), folder, SW_SHOWNORMAL);
}

void TdbFileToDatabase::SaveFileClick(TObject*) {
  switch (dbType) {
    case tflStore: {
      std::unique_ptr<TMemoryStream> data = LoadFileStream();
      if (!data) {
        MessageBoxFlags(TLang.There_is_no_file_to_save, TLang.Error, MB_ICONINFORMATION);
        return;
      }
      if (!frmMainFenwic) return;
      TSaveDialog* dialog = frmMainFenwic->SaveDialog;
      // The dialog belongs to the main form and is shared, so the proposed name replaces whatever
      // an earlier use left.
      dialog->SetFileName(StoredFileBaseName(dbFileName));
      if (!dialog->Execute(GetParentForm())) return;
      data->SaveToFile(dialog->FileName());
      return;
    }
    case tflLinkFile:
      ShowFileInFolder(dbFileName);
      return;
    case tflLinkFolder:
      return;
  }
}

void TdbFileToDatabase::DeleteFileClick(TObject*) {
  if (MessageBoxFlags(TLang.Do_you_really_want_to_delete_the_file_from_the_database, TLang.Confirm,
                      MB_ICONQUESTION | MB_YESNO) != IDYES)
    return;
  ClearEx();
  // Must follow ClearEx, which resets this flag; in the other order the deletion would not be
  // marked as a change.
  dbFileIsChanged = true;
}

void TdbFileToDatabase::ClearEx() {
  SetText(String());
  dbFileName.clear();
  // LoadFileStream takes -1 as no record and returns null without a query.
  dbID = -1;
  dbFileIsChanged = false;
  RightButton()->SetEnabled(false);
}

// Returns null when there is no record, connection, single matching row or BLOB value; an empty
// but non-NULL BLOB gives an empty stream. On success it also overwrites dbFileName with the
// stored name, which its callers rely on.
std::unique_ptr<TMemoryStream> TdbFileToDatabase::LoadFileStream() {
  if (dbID == -1) return nullptr;
  TSQLConnection* connection = MainConnection();
  if (!connection) return nullptr;
  auto q = connection->Query(u"SELECT [" + dbField + u"],[" + dbField + u"_filename] FROM [" + dbTable +
                             u"] WHERE id=" + IntToStr(dbID));
  if (q->RecordCount() != 1) return nullptr;
  q->First();
  TField* data = q->Fields(0);
  // A NULL stored file is no file: nothing to open or save (never an empty file).
  if (data->IsNull()) return nullptr;
  if (!data->IsBlob() && data->ValueKind() != fvkBlob) return nullptr;
  auto stream = std::make_unique<TMemoryStream>();
  const std::string_view bytes = data->RawBytes();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  // Writing left the position at the end; readers start from the first byte.
  stream->SetPosition(0);
  dbFileName = q->Fields(1)->AsString();
  return stream;
}
