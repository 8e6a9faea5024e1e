#include "app/uSaveSettings.h"

#include "app/dbModul.h"
#include "app/frm_Options.h"
#include "app/main.h"
#include "app/uLang.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

String SettingsFileName() { return AppFolder() + u"settings.ini"; }

void LoadOptions(String& Path) {
  TMemIniFile ini(SettingsFileName());
  Path = ini.ValueExists(u"Options", u"server") ? ini.ReadString(u"Options", u"server", String())
                                                 : String();
  if (ini.ValueExists(u"Options", u"mniReport") && frmMainFenwic)
    frmMainFenwic->mniReport->SetVisible(ini.ReadInteger(u"Options", u"mniReport", 1) != 0);
}

void SaveOptions() {
  TfrmOptionsFenwic* f = frmOptionsFenwic;
  if (f) {
    TIniFile ini(SettingsFileName());
    if (f->rbAppFolder->Checked()) ini.DeleteKey(u"Options", u"server");
    if (f->rbDBFilename->Checked() && !f->edFileName->Text().empty())
      ini.WriteString(u"Options", u"server", f->edFileName->Text());
    ini.UpdateFile();
  }
  MessageBoxFlags(TLang.Restart_the_program_to_apply_the_settings, TLang.Info, MB_ICONINFORMATION);
}
