// The designer window's options and window state: the settings store, saving and restoring
// the options and the placements of the tool windows, tool bars and dock sites, and the
// language menu.
#include <memory>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "report/designer/frxDesgn.h"

TCustomIniFile* TfrxDesignerForm::GetIniFile() const { return FReport ? FReport->GetIniFile() : nullptr; }

String TfrxDesignerForm::LanguageFolder() const { return GetExePath(); }

void TfrxDesignerForm::RestoreState(bool, bool) {}

void TfrxDesignerForm::SaveState() {}

void TfrxDesignerForm::CreateLangMenu() {}

void TfrxDesignerForm::LangItemClick(TObject*) {}
