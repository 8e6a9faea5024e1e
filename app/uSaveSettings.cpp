/*
 * Keeps the program's options and grid column widths in one ini file that several running programs
 * may share. Loading reads the file directly, while both savers pass a callback to UpdateSettings,
 * which applies it to a freshly read copy so that keys written by others survive. A read-only file
 * is checked for before either saver gets that far.
 */
#include "app/uSaveSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/dbControls.h"
#include "app/dbModul.h"
#include "app/frm_Options.h"
#include "app/main.h"
#include "app/uLang.h"
#include "grid/NxColumns.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

String SettingsFileName() { return AppFolder() + u"settings.ini"; }

void LoadOptions(String& Path) {
  TMemIniFile ini(SettingsFileName());
  Path = ini.ValueExists(u"Options", u"server") ? ini.ReadString(u"Options", u"server", String())
                                                 : String();
  // Without a main form the stored value is skipped, so the form must exist before this call. The
  // default of 1 keeps the item visible when the value is not a number.
  if (ini.ValueExists(u"Options", u"mniReport") && frmMainFenwic)
    frmMainFenwic->mniReport->SetVisible(ini.ReadInteger(u"Options", u"mniReport", 1) != 0);
}

void UpdateSettings(const std::function<void(TCustomIniFile*)>& Change) {
  const String file = SettingsFileName();
  // Held from the reading to the renaming, so that another program's save in between
  // cannot write its older copy of the file over this one's keys.
  TFileLock lock(file + u".lock", SettingsLockTimeout);
  TMemIniFile ini(file);
  // If Change throws, UpdateFile is not reached and its edits are not written.
  Change(&ini);
  ini.UpdateFile();
}

// A missing file or one that is not a regular file counts as writable, so a first save can create
// it. The mode bits are tested apart from access because root passes access even on a file of mode
// 0444, where 0444 & 0222 is 0.
bool SettingsFileReadOnly() {
  const std::string file = StringToUtf8(SettingsFileName());
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

void TellIfSettingsAreNotKept() {
  if (SettingsFileReadOnly())
    MessageBoxFlags(Format(TLang.The_settings_will_not_be_kept, {SettingsFileName()}), TLang.Info, MB_ICONINFORMATION);
}

void SaveOptions() {
  TfrmOptionsFenwic* f = frmOptionsFenwic;
  if (SettingsFileReadOnly()) {
    MessageBoxFlags(Format(TLang.The_settings_will_not_be_kept, {SettingsFileName()}), TLang.Info, MB_ICONINFORMATION);
    return;
  }
  if (f) {
    UpdateSettings([f](TCustomIniFile* ini) {
      if (f->rbAppFolder->Checked()) ini->DeleteKey(u"Options", u"server");
      // An empty name leaves the stored key as it was.
      if (f->rbDBFilename->Checked() && !f->edFileName->Text().empty())
        ini->WriteString(u"Options", u"server", f->edFileName->Text());
    });
  }
  MessageBoxFlags(TLang.Restart_the_program_to_apply_the_settings, TLang.Info, MB_ICONINFORMATION);
}

namespace {
const String GridsSection = u"Grids";
// More placeholder columns than any result grid has: a damaged count stops here.
constexpr Integer MaxStoredGridColumns = 4096;
}

void LoadGridColumns(TCustomIniFile* Ini, const String& FormName, const String& GridName,
                     TNxColumns* Columns) {
  const String prefix = FormName + u"." + GridName + u".";
  if (Ini->ValueExists(GridsSection, prefix + u"ColCount")) {
    Integer count = Ini->ReadInteger(GridsSection, prefix + u"ColCount", 5);
    // AddColumns appends, so loading the same grid twice would double its placeholders. A stored
    // 5000 is cut to 4096, and zero or a negative count adds none.
    if (count > 0) Columns->AddColumns(TNxTextColumn::StaticClass(), std::min(count, MaxStoredGridColumns));
  }
  for (Integer i = 0; i < Columns->Count(); ++i) {
    const String key = prefix + IntToStr(i);
    if (Ini->ValueExists(GridsSection, key))
      Columns->Item(i)->SetWidth(Ini->ReadInteger(GridsSection, key, 100));
  }
}

void SaveGridColumns(TCustomIniFile* Ini, const String& FormName, const String& GridName,
                     TNxColumns* Columns) {
  const String prefix = FormName + u"." + GridName + u".";
  Ini->WriteInteger(GridsSection, prefix + u"ColCount", Columns->Count());
  for (Integer i = 0; i < Columns->Count(); ++i)
    Ini->WriteInteger(GridsSection, prefix + IntToStr(i), Columns->Item(i)->Width());
}

void LoadGridSettings() {
  TMemIniFile ini(SettingsFileName());
  for (Integer f = 0; f < Screen->FormCount(); ++f) {
    TCustomForm* form = Screen->Forms(f);
    for (Integer i = 0; i < form->ComponentCount(); ++i)
      if (auto* g = dynamic_cast<TdbStringGridEx*>(form->Components(i)))
        LoadGridColumns(&ini, form->Name(), g->Name(), g->Columns());
  }
}

void SaveGridSettings() {
  std::vector<std::pair<TCustomForm*, TdbStringGridEx*>> grids;
  for (Integer f = 0; f < Screen->FormCount(); ++f) {
    TCustomForm* form = Screen->Forms(f);
    for (Integer i = 0; i < form->ComponentCount(); ++i) {
      auto* g = dynamic_cast<TdbStringGridEx*>(form->Components(i));
      // Unfilled grids are passed over, so their stored widths stay in the file.
      if (g && g->dbIfUsed) grids.emplace_back(form, g);
    }
  }
  // Nothing filled, nothing written: the file stays as it is; a read-only one too (the user was
  // told at the start).
  if (grids.empty() || SettingsFileReadOnly()) return;
  // The callback runs before UpdateSettings returns, so capturing the local list by reference is
  // sound.
  UpdateSettings([&grids](TCustomIniFile* ini) {
    for (const auto& [form, g] : grids) SaveGridColumns(ini, form->Name(), g->Name(), g->Columns());
  });
}
