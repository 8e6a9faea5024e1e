// The designer window's options and window state: the settings store, saving and restoring
// the options and the placements of the tool windows, tool bars and dock sites, and the
// language menu.
#include <cmath>
#include <memory>
#include <utility>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "report/designer/frxDataTree.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnMessages.h"
#include "report/designer/frxDesgnWorkspace1.h"
#include "report/designer/frxInsp.h"
#include "report/designer/frxReportTree.h"
#include "report/designer/frxSynMemo.h"
#include "report/designer/frxWatchForm.h"
#include "report/engine/frxDock.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

namespace {

const char16_t* const kInspectorSection = u"Form4.TfrxObjectInspector";
const char16_t* const kDesignerSection = u"Form4.TfrxDesignerForm";
const char16_t* const kLanguageKey = u"\\Software\\Diva Rirazez\\Resources";
constexpr Integer kLanguageItemTag = 2475;

// The built-in layout: the inspector and the report tree share the left dock site, the data
// tree sits in the right one, the watch list under the code window, the alignment and
// extra-tools tool bars are hidden and the window is maximized. ";" separates the lines.
const char16_t* const kDefaultLayout =
    u"[Form4.TfrxObjectInspector];Width=159;SplitPos=75;Split1Pos=65;Dock4=LeftDockSite2;"
    u"[Form4.TfrxDesignerForm];EditAfterInsert=1;Maximized=1;"
    u"[Form4.TfrxDataTreeForm];Width=143;Dock4=RightDockSite;"
    u"[Form4.TfrxReportTreeForm];Width=159;Dock4=LeftDockSite2;"
    u"[Form4.TfrxWatchForm];Height=100;Dock4=CodeDockSite;"
    u"[ToolBar4.StandardTB];Float=0;Visible=1;Left=0;Top=0;Width=576;Height=27;Dock4=DockTop;"
    u"[ToolBar4.TextTB];Float=0;Visible=1;Left=0;Top=27;Width=651;Height=27;Dock4=DockTop;"
    u"[ToolBar4.FrameTB];Float=0;Visible=1;Left=651;Top=27;Width=305;Height=27;Dock4=DockTop;"
    u"[ToolBar4.AlignTB];Visible=0;"
    u"[ToolBar4.ExtraToolsTB];Visible=0;"
    u"[Dock4.LeftDockSite2];Width=160;"
    u"[Dock4.RightDockSite];Width=160";

std::unique_ptr<TCustomIniFile> DefaultLayout() {
  auto ini = std::make_unique<TMemIniFile>(String());
  TStringList lines;
  lines.SetDelimiter(u';');
  lines.SetStrictDelimiter(true);
  lines.SetDelimitedText(kDefaultLayout);
  ini->SetStrings(&lines);
  return ini;
}

// A stored length: the default when it is no number, at or below 0, or beyond Max.
Extended ReadLength(TCustomIniFile* Ini, const String& Ident, Extended Default, Extended Max) {
  const Extended v = Ini->ReadFloat(kDesignerSection, Ident, Default);
  if (!std::isfinite(static_cast<double>(v)) || v <= 0 || v > Max) return Default;
  return v;
}

// A stored font size: the default outside 1..400.
Integer ReadFontSize(TCustomIniFile* Ini, const String& Ident, Integer Default) {
  const Integer v = Ini->ReadInteger(kDesignerSection, Ident, Default);
  return v >= 1 && v <= 400 ? v : Default;
}

String ReadFontName(TCustomIniFile* Ini, const String& Ident, const String& Default) {
  const String v = Trim(Ini->ReadString(kDesignerSection, Ident, Default));
  return v.empty() ? Default : v;
}

}  // namespace

TCustomIniFile* TfrxDesignerForm::GetIniFile() const { return FReport ? FReport->GetIniFile() : nullptr; }

String TfrxDesignerForm::LanguageFolder() const { return GetExePath(); }

// ---------------------------------------------------------------------------------------
// Saving

void TfrxDesignerForm::SaveState() {
  // 1. A preview designer's options are the temporary ones of a prepared page.
  if (IsPreviewDesigner() || !FReport) return;
  // An error of the store is said, and the window closes all the same.
  try {
    // 2.
    std::unique_ptr<TCustomIniFile> ini(GetIniFile());
    if (!ini) return;
    if (ini->ClassType() == TIniFile::StaticClass() || ini->ClassType() == TMemIniFile::StaticClass()) {
      const String dir = ExtractFilePath(ini->FileName());
      if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir)) return;
    }
    // The user's unit, not one forced by the page shown.
    SetUnits(FOldUnits);
    // 3.
    if (FInspector) {
      ini->WriteInteger(kInspectorSection, u"SplitPos", FInspector->SplitterPos());
      ini->WriteInteger(kInspectorSection, u"Split1Pos", FInspector->Splitter1Pos());
    }
    const String S = kDesignerSection;
    ini->WriteFloat(S, u"Scale", FScale);
    ini->WriteBool(S, u"ShowGrid", FShowGrid);
    ini->WriteBool(S, u"GridAlign", FGridAlign);
    ini->WriteBool(S, u"ShowRulers", FShowRulers);
    ini->WriteBool(S, u"ShowGuides", FShowGuides);
    ini->WriteFloat(S, u"Grid1", FGridSize1);
    ini->WriteFloat(S, u"Grid2", FGridSize2);
    ini->WriteFloat(S, u"Grid3", FGridSize3);
    ini->WriteFloat(S, u"Grid4", FGridSize4);
    ini->WriteInteger(S, u"Units", static_cast<Integer>(FOldUnits));
    if (FCodeWindow) {
      ini->WriteString(S, u"ScriptFontName", FCodeWindow->Font()->Name());
      ini->WriteInteger(S, u"ScriptFontSize", FCodeWindow->Font()->Size());
    }
    ini->WriteString(S, u"MemoFontName", MemoFontName());
    ini->WriteInteger(S, u"MemoFontSize", MemoFontSize());
    ini->WriteBool(S, u"UseObjectFont", UseObjectFont());
    ini->WriteInteger(S, u"WorkspaceColor", static_cast<Integer>(FWorkspaceColor));
    ini->WriteInteger(S, u"ToolsColor", static_cast<Integer>(FToolsColor));
    if (FWorkspace) ini->WriteBool(S, u"GridLCD", FWorkspace->GridLCD());
    ini->WriteBool(S, u"EditAfterInsert", FEditAfterInsert);
    ini->WriteBool(S, u"LocalizedOI", false);
    {
      String recent = FRecentFiles ? FRecentFiles->CommaText() : String();
      // An ini file drops one pair of enclosing quotes when it is read.
      if (ini->ClassType() == TIniFile::StaticClass()) recent = u"\"" + recent + u"\"";
      ini->WriteString(S, u"RecentFiles", recent);
    }
    if (FWorkspace) {
      ini->WriteBool(S, u"FreeBands", FWorkspace->FreeBandsPlacement());
      ini->WriteInteger(S, u"BandsGap", FWorkspace->GapBetweenBands());
      ini->WriteBool(S, u"ShowBandCaptions", FWorkspace->ShowBandCaptions());
    }
    ini->WriteBool(S, u"DropFields", FDropFields);
    ini->WriteBool(S, u"ShowStartup", FShowStartup);
    if (FWatchList) {
      TStringList w;
      w.Assign(FWatchList->Watches());
      w.SetLineBreak(u"\r\n");
      String text = w.Text();
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
      ini->WriteString(S, u"WatchList", text);
    }
    // 4.
    SaveFormState(ini.get(), this);
    for (TCustomForm* f : std::initializer_list<TCustomForm*>{FInspector, FDataTree, FReportTree, FWatchList})
      if (f) SaveFormState(ini.get(), f);
    for (TWinControl* tb : std::initializer_list<TWinControl*>{StandardTB, TextTB, FrameTB, AlignTB, ExtraToolsTB})
      if (tb) SaveToolbarState(ini.get(), tb);
    // 5. The arrangement names the windows: renamed ones would not be found again.
    const bool defaultNames = FInspector && FInspector->Name() == u"frxObjectInspector" && FDataTree &&
                              FDataTree->Name() == u"frxDataTreeForm" && FReportTree &&
                              FReportTree->Name() == u"frxReportTreeForm" && FWatchList &&
                              FWatchList->Name() == u"frxWatchForm";
    if (defaultNames)
      for (TfrxDockSite* site : {LeftDockSite1, LeftDockSite2, RightDockSite, CodeDockSite})
        if (site) SaveDockSiteState(ini.get(), site);
    // 6.
    ini->UpdateFile();
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
  }
}

// ---------------------------------------------------------------------------------------
// Restoring

void TfrxDesignerForm::RestoreState(bool RestoreDefault, bool RestoreMainForm) {
  // The stored dock arrangement names the tool windows: they carry their default names.
  const std::pair<TComponent*, const char16_t*> names[] = {{FInspector, u"frxObjectInspector"},
                                                           {FDataTree, u"frxDataTreeForm"},
                                                           {FReportTree, u"frxReportTreeForm"},
                                                           {FWatchList, u"frxWatchForm"}};
  for (const auto& [c, name] : names)
    if (c && c->Name().empty()) c->SetName(name);
  // 1. A store that cannot even be made gives the built-in layout.
  std::unique_ptr<TCustomIniFile> ini;
  try {
    ini.reset(GetIniFile());
  } catch (const std::exception&) {
    ini.reset();
  }
  // 2. Only a missing "Scale" means a first start; any stored colour, black too, is a colour.
  bool useDefault = RestoreDefault || !ini;
  if (!useDefault) {
    try {
      useDefault = !ini->ValueExists(kDesignerSection, u"Scale");
    } catch (const std::exception&) {
      useDefault = true;
    }
  }
  if (useDefault) ini = DefaultLayout();
  // 3. A store that raises while it is read gives way to the built-in layout, read once more.
  try {
    ReadState(ini.get(), RestoreMainForm);
  } catch (const std::exception&) {
    ini = DefaultLayout();
    ReadState(ini.get(), RestoreMainForm);
  }
}

void TfrxDesignerForm::ReadState(TCustomIniFile* Ini, bool RestoreMainForm) {
  // 1.
  if (RestoreMainForm) {
    RestoreFormState(Ini, this);
    return;
  }
  // 2. The inspector's splitters.
  if (FInspector) {
    const Integer w = FInspector->Width();
    Integer split = Ini->ReadInteger(kInspectorSection, u"SplitPos", w / 2);
    if (split > w - 10 || split < 0) split = w / 2;
    FInspector->SetSplitterPos(split);
    Integer split1 = Ini->ReadInteger(kInspectorSection, u"Split1Pos", 65);
    if (split1 < 10 || split1 > 10000) split1 = 65;
    FInspector->SetSplitter1Pos(split1);
  }
  const String S = kDesignerSection;
  SetScale(Ini->ReadFloat(S, u"Scale", 1));
  SetShowGrid(Ini->ReadBool(S, u"ShowGrid", true));
  SetGridAlign(Ini->ReadBool(S, u"GridAlign", true));
  SetShowRulers(Ini->ReadBool(S, u"ShowRulers", true));
  SetShowGuides(Ini->ReadBool(S, u"ShowGuides", true));
  FGridSize1 = ReadLength(Ini, u"Grid1", 0.1, 100);
  FGridSize2 = ReadLength(Ini, u"Grid2", 0.1, 100);
  FGridSize3 = ReadLength(Ini, u"Grid3", 4, 1000);
  FGridSize4 = ReadLength(Ini, u"Grid4", 4, 1000);
  {
    const Integer u = Ini->ReadInteger(S, u"Units", 0);
    const TfrxDesignerUnits units = u >= duCM && u <= duChars ? static_cast<TfrxDesignerUnits>(u) : duCM;
    SetUnits(units);
    FOldUnits = units;
  }
  if (FCodeWindow) {
    FCodeWindow->Font()->SetName(ReadFontName(Ini, u"ScriptFontName", u"Courier New"));
    FCodeWindow->Font()->SetSize(ReadFontSize(Ini, u"ScriptFontSize", 10));
  }
  SetMemoFontName(ReadFontName(Ini, u"MemoFontName", u"Arial"));
  SetMemoFontSize(ReadFontSize(Ini, u"MemoFontSize", 10));
  SetUseObjectFont(Ini->ReadBool(S, u"UseObjectFont", true));
  SetWorkspaceColor(static_cast<TColor>(Ini->ReadInteger(S, u"WorkspaceColor", static_cast<Integer>(clWindow))));
  SetToolsColor(static_cast<TColor>(Ini->ReadInteger(S, u"ToolsColor", static_cast<Integer>(clWindow))));
  if (FWorkspace) FWorkspace->SetGridLCD(Ini->ReadBool(S, u"GridLCD", false));
  FEditAfterInsert = Ini->ReadBool(S, u"EditAfterInsert", false);
  if (FRecentFiles) {
    FRecentFiles->SetCommaText(Ini->ReadString(S, u"RecentFiles", String()));
    // Empty names and names beyond the newest eight are dropped; the menu follows the list.
    for (Integer i = FRecentFiles->Count() - 1; i >= 0; --i)
      if (Trim(FRecentFiles->Strings(i)).empty()) FRecentFiles->Delete(i);
    UpdateRecentFiles(String());
  }
  if (FWorkspace) {
    FWorkspace->SetFreeBandsPlacement(Ini->ReadBool(S, u"FreeBands", false));
    Integer gap = Ini->ReadInteger(S, u"BandsGap", 4);
    if (gap < 0 || gap > 1000) gap = 4;
    FWorkspace->SetGapBetweenBands(gap);
    FWorkspace->SetShowBandCaptions(Ini->ReadBool(S, u"ShowBandCaptions", true));
  }
  FDropFields = Ini->ReadBool(S, u"DropFields", true);
  FShowStartup = Ini->ReadBool(S, u"ShowStartup", true);
  if (FWatchList) {
    TStringList w;
    w.SetText(Ini->ReadString(S, u"WatchList", String()));
    FWatchList->Watches()->Assign(&w);
    FWatchList->UpdateWatches();
  }
  // Placements: a preview designer keeps its data tree, report tree, watch list and dock
  // sites where they are.
  if (FInspector) RestoreFormState(Ini, FInspector);
  if (!IsPreviewDesigner())
    for (TCustomForm* f : std::initializer_list<TCustomForm*>{FDataTree, FReportTree, FWatchList})
      if (f) RestoreFormState(Ini, f);
  for (TWinControl* tb : std::initializer_list<TWinControl*>{StandardTB, TextTB, FrameTB, AlignTB, ExtraToolsTB})
    if (tb) RestoreToolbarState(Ini, tb);
  if (!IsPreviewDesigner())
    for (TfrxDockSite* site : {LeftDockSite1, LeftDockSite2, RightDockSite, CodeDockSite})
      if (site) RestoreDockSiteState(Ini, site);
  // 3. The watch list stays under the code window.
  if (FWatchList) {
    FWatchList->SetVisible(true);
    FWatchList->SetDragMode(dmManual);
    if (FWatchList->Floating() && CodeDockSite) FWatchList->ManualDock(CodeDockSite);
  }
}

// ---------------------------------------------------------------------------------------
// Languages

void TfrxDesignerForm::CreateLangMenu() {
  if (!ViewMenu) return;
  // 1.
  String stored;
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(kLanguageKey)) {
      if (reg.ValueExists(u"Language")) stored = reg.ReadString(u"Language");
      reg.CloseKey();
    }
  } catch (const std::exception&) {
    stored.clear();
  }
  // 2.
  TStrings* langs = GetResourceTable()->Languages();
  if (!langs || langs->Count() == 0) return;
  // 3.
  auto* sep = new TMenuItem(ViewMenu);
  sep->SetName(u"LangSepMI");
  sep->SetCaption(u"-");
  ViewMenu->Add(sep);
  auto* sub = new TMenuItem(ViewMenu);
  sub->SetName(u"LangMI");
  sub->SetCaption(GetResourceTable()->GetTextById(kLanguageItemTag));
  sub->SetTag(kLanguageItemTag);
  ViewMenu->Add(sub);
  for (Integer i = 0; i < langs->Count(); ++i) {
    auto* item = new TMenuItem(sub);
    item->SetCaption(langs->Strings(i));
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetChecked(SameText(langs->Strings(i), stored));
    item->OnClick = [this](TObject* S) { LangItemClick(S); };
    sub->Add(item);
  }
}

void TfrxDesignerForm::LangItemClick(TObject* Sender) {
  auto* item = ObjectAs<TMenuItem>(Sender);
  if (!item) return;
  const String name = item->Caption();
  // The file of that name: on a file system that tells case apart, "GERMAN.FRC" is listed
  // as "German".
  String file;
  const String folder = IncludeTrailingPathDelimiter(LanguageFolder());
  for (const String& f : ListFiles(folder, u"*", false))
    if (SameText(ExtractFileExt(f), u".frc") && SameText(ChangeFileExt(f, String()), name)) {
      file = folder + f;
      break;
    }
  if (file.empty()) file = folder + name + u".frc";
  try {
    if (!FileExists(file)) throw EFOpenError(u"Cannot open file \"" + file + u"\"");
    GetResourceTable()->LoadFromFile(file);
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
    return;
  }
  item->SetChecked(true);
  SetupCaptions();
  if (TMenuItem* sub = item->Parent()) sub->SetCaption(GetResourceTable()->GetTextById(kLanguageItemTag));
  UpdateCaption();
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.KeyExists(kLanguageKey) && reg.OpenKey(kLanguageKey, false)) {
      reg.WriteString(u"Language", name);
      reg.CloseKey();
    }
  } catch (const std::exception& e) {
    ShowErrorBox(frxExceptionMessage(e));
  }
}
