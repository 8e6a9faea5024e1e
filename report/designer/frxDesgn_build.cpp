// The designer window's controls as its form resource gives them, built in code, and the
// captions, hints and filters they take from the string table.
#include <initializer_list>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Docking.h"
#include "platform/ui/UITypes.h"
#include "report/designer/frxDesgn.h"
#include "report/designer/frxDesgnControls.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/model/frxRes.h"

namespace {

using Self = TfrxDesignerFormControls;

// Builds the designer window's commands, menus, panels, tool bars and dialogs in code, then swaps
// their built-in texts for those of the string table. CreateControls has to run first: it fills
// the fields of TfrxDesignerFormControls, and ApplyCaptions reads them back. Both walk kActions,
// so a command is created and captioned from the same row. Inside CreateControls the order
// matters: actions come before the menu items and buttons linked to them, parents before their
// contents, and the window's own handlers last. Texts are fetched by number through Txt, and Hints
// and Captions count upwards from a first number, so a control's place in a list decides which
// text it gets.
String Txt(Integer Id) { return GetResourceTable()->GetTextById(Id); }

// Constructs a component with Owner as its owner and then names it. The owner frees it, so the raw
// pointers kept in fields and lambdas are not deleted here. Component names have to be unique
// within one owner, which is why a second menu item for the same command gets a name of its own,
// such as EditMI1 beside EditMI.
template <class T>
T* Make(TComponent* Owner, const char16_t* Name) {
  auto* c = new T(Owner);
  c->SetName(Name);
  return c;
}

// The commands: category, built-in caption, shortcut, image, enabled at start, and the
// string-table number of the caption ApplyCaptions gives them.
struct TActionDef {
  // A pointer to the member that holds the action. CreateControls stores the new action through it
  // and ApplyCaptions finds the same action again, so neither needs a list of its own that could
  // drift from this table.
  TAction* Self::*Field;
  const char16_t* Name;
  const char16_t* Category;
  const char16_t* Caption;
  // Text such as Ctrl+Z, converted by TextToShortCut. An empty string means no shortcut; the loop
  // tests the first character, so this must not be null.
  const char16_t* ShortCut;
  // Index into the command images, -1 for none. Tool bar buttons made by the command lambda copy
  // it from the action.
  Integer Image;
  // The state at creation only. Paste and Find Next start disabled.
  bool Enabled;
  // These numbers share one range with the lists in ApplyCaptions and fill the gaps between them:
  // the Edit menu is 2379, Find, Find Next and Replace are 2380 to 2382, and the Report menu is
  // 2383.
  Integer CaptionId;
};

// A row is enough to create a command and caption it, but its menu items and buttons are made
// separately in CreateControls. Rows need not follow the caption numbers, since each carries its
// own: Find is 2380, Replace 2382 and Find Next, the row after them, 2381. A new row also needs a
// TAction member in TfrxDesignerFormControls for its Field.
const TActionDef kActions[] = {
    {&Self::UndoCmd, u"UndoCmd", u"Edit", u"Undo", u"Ctrl+Z", 8, true, 2405},
    {&Self::RedoCmd, u"RedoCmd", u"Edit", u"Redo", u"", 9, true, 2406},
    {&Self::CutCmd, u"CutCmd", u"Edit", u"Cut", u"Ctrl+X", 5, true, 2407},
    {&Self::CopyCmd, u"CopyCmd", u"Edit", u"Copy", u"Ctrl+C", 6, true, 2408},
    {&Self::PasteCmd, u"PasteCmd", u"Edit", u"Paste", u"Ctrl+V", 7, false, 2409},
    {&Self::DeleteCmd, u"DeleteCmd", u"Edit", u"Delete", u"", 51, true, 2412},
    {&Self::DeletePageCmd, u"DeletePageCmd", u"Edit", u"Delete Page", u"", 12, true, 2413},
    {&Self::SelectAllCmd, u"SelectAllCmd", u"Edit", u"Select All", u"Ctrl+A", -1, true, 2414},
    {&Self::EditCmd, u"EditCmd", u"Edit", u"Edit...", u"", -1, true, 2415},
    {&Self::BringToFrontCmd, u"BringToFrontCmd", u"Edit", u"Bring to Front", u"", 14, true, 2416},
    {&Self::SendToBackCmd, u"SendToBackCmd", u"Edit", u"Send to Back", u"", 15, true, 2417},
    {&Self::NewItemCmd, u"NewItemCmd", u"File", u"New...", u"", -1, true, 2418},
    {&Self::NewReportCmd, u"NewReportCmd", u"File", u"New Report", u"", 0, true, 2419},
    {&Self::NewPageCmd, u"NewPageCmd", u"File", u"New Page", u"", 10, true, 2420},
    {&Self::NewDialogCmd, u"NewDialogCmd", u"File", u"New Dialog", u"", 11, true, 2421},
    {&Self::OpenCmd, u"OpenCmd", u"File", u"Open...", u"Ctrl+O", 1, true, 2422},
    {&Self::SaveCmd, u"SaveCmd", u"File", u"Save", u"Ctrl+S", 2, true, 2423},
    {&Self::SaveAsCmd, u"SaveAsCmd", u"File", u"Save As...", u"", -1, true, 2424},
    {&Self::PageSettingsCmd, u"PageSettingsCmd", u"File", u"Page Settings...", u"", 13, true, 2426},
    {&Self::PreviewCmd, u"PreviewCmd", u"File", u"Preview", u"Ctrl+P", 3, true, 2427},
    {&Self::ExitCmd, u"ExitCmd", u"File", u"Exit", u"Alt+X", -1, true, 2428},
    {&Self::GroupCmd, u"GroupCmd", u"Edit", u"Group", u"", 94, true, 2410},
    {&Self::UngroupCmd, u"UngroupCmd", u"Edit", u"Ungroup", u"", 16, true, 2411},
    {&Self::FindCmd, u"FindCmd", u"Edit", u"Find...", u"Ctrl+F", -1, true, 2380},
    {&Self::ReplaceCmd, u"ReplaceCmd", u"Edit", u"Replace...", u"Ctrl+R", -1, true, 2382},
    {&Self::FindNextCmd, u"FindNextCmd", u"Edit", u"Find Next", u"F3", -1, false, 2381},
    {&Self::ReportDataCmd, u"ReportDataCmd", u"Report", u"Data...", u"", 53, true, 2384},
    {&Self::VariablesCmd, u"VariablesCmd", u"Report", u"Variables...", u"", 52, true, 2425},
    {&Self::ReportStylesCmd, u"ReportStylesCmd", u"Report", u"Styles...", u"", 87, true, 2386},
    {&Self::ReportOptionsCmd, u"ReportOptionsCmd", u"Report", u"Options...", u"", -1, true, 2385},
    {&Self::ShowRulersCmd, u"ShowRulersCmd", u"View", u"Rulers", u"", -1, true, 2397},
    {&Self::ShowGuidesCmd, u"ShowGuidesCmd", u"View", u"Guides", u"", -1, true, 2398},
    {&Self::DeleteGuidesCmd, u"DeleteGuidesCmd", u"View", u"Delete Guides", u"", -1, true, 2399},
    {&Self::OptionsCmd, u"OptionsCmd", u"View", u"Options...", u"", -1, true, 2400},
    {&Self::HelpContentsCmd, u"HelpContentsCmd", u"Help", u"Help Contents...", u"F1", -1, true, 2402},
    {&Self::AboutCmd, u"AboutCmd", u"Help", u"About DiraZezari...", u"", -1, true, 2403},
    {&Self::StandardTBCmd, u"StandardTBCmd", u"Toolbars", u"Standard", u"", -1, true, 2389},
    {&Self::TextTBCmd, u"TextTBCmd", u"Toolbars", u"Text", u"", -1, true, 2390},
    {&Self::FrameTBCmd, u"FrameTBCmd", u"Toolbars", u"Frame", u"", -1, true, 2391},
    {&Self::AlignTBCmd, u"AlignTBCmd", u"Toolbars", u"Alignment Palette", u"", -1, true, 2392},
    {&Self::ExtraTBCmd, u"ExtraTBCmd", u"Toolbars", u"Extra Tools", u"", -1, true, 2393},
    {&Self::InspectorTBCmd, u"InspectorTBCmd", u"Toolbars", u"Object Inspector", u"F11", -1, true, 2394},
    {&Self::DataTreeTBCmd, u"DataTreeTBCmd", u"Toolbars", u"Data Tree", u"", -1, true, 2395},
    {&Self::ReportTreeTBCmd, u"ReportTreeTBCmd", u"Toolbars", u"Report Tree", u"", -1, true, 2396},
    {&Self::ToolbarsCmd, u"ToolbarsCmd", u"Toolbars", u"Toolbars", u"", -1, true, 2388},
};

// A text target of ApplyCaptions: a control's text, a menu item's or an action's caption.
struct TCaptionTarget {
  // One of these three pointers is set by the constructor that was chosen; the other two stay
  // null.
  TControl* Control = nullptr;
  TMenuItem* Item = nullptr;
  TCustomAction* Action = nullptr;
  // The constructors are deliberately usable as implicit conversions: they let a braced list mix
  // controls and menu items, which share no base class with a caption setter that Captions could
  // call directly.
  TCaptionTarget(TControl* C) : Control(C) {}
  TCaptionTarget(TMenuItem* M) : Item(M) {}
  TCaptionTarget(TCustomAction* A) : Action(A) {}
  // Writes to whichever pointer is set. A target built from a null pointer has nothing to write to
  // and is passed over quietly.
  void Set(const String& Text) const {
    if (Control) Control->SetCaption(Text);
    if (Item) Item->SetCaption(Text);
    if (Action) Action->SetCaption(Text);
  }
};

// Consecutive string-table numbers from First, one per control.
void Hints(Integer First, std::initializer_list<TControl*> Controls) {
  // The number advances for a null control too, because it is taken before the null test. With
  // Hints(2338, ...) FrameTopB gets 2338 and FrameWidthCB, the eleventh, 2348, whether or not one
  // between them is null. Inserting or removing a list entry shifts the text of all that follow
  // it.
  Integer id = First;
  for (TControl* c : Controls) {
    const String text = Txt(id++);
    if (!c) continue;
    // A button linked to an action takes its hint from the action whenever the action
    // changes (enabled, caption), so the action carries the same hint.
    if (c->Action()) c->Action()->SetHint(text);
    // Set on the control as well, since many of the listed controls, such as the combo boxes, are
    // linked to no action and would otherwise get no hint.
    c->SetHint(text);
  }
}

// The caption counterpart of Hints, with the same rule: one number per entry, in list order, and a
// null entry still uses its number up. Menu items linked to an action are not listed, because
// their caption comes from the action.
void Captions(Integer First, std::initializer_list<TCaptionTarget> Targets) {
  Integer id = First;
  for (const TCaptionTarget& t : Targets) t.Set(Txt(id++));
}

}  // namespace

// Meant to run once per form, before ApplyCaptions. The components are owned by Form and
// remembered in this object's fields, which hold plain pointers and so must not be used after the
// form is gone. Form need not be a TfrxDesignerForm; for another form the controls are still
// built, but the two connecting calls at the end are skipped.
void TfrxDesignerFormControls::CreateControls(TCustomForm* Form) {
  TComponent* const O = Form;

  // The form itself.
  Form->SetCaption(u"Designer");
  Form->SetWidth(1057);
  Form->SetHeight(610);
  Form->Font()->SetName(u"Tahoma");
  // A negative height measures the characters without internal leading: 11 pixels is about 8
  // points at 96 dots per inch (11 * 72 / 96 = 8.25).
  Form->Font()->SetHeight(-11);
  // Lets the form see keystrokes before the focused control does.
  Form->SetKeyPreview(true);
  // Controls follow their parent's setting by default, so this one call makes the hints given by
  // ApplyCaptions appear throughout the window.
  Form->SetShowHint(true);

  // Actions, in the order of the list.
  ActionList = Make<TActionList>(O, u"ActionList");
  for (const TActionDef& d : kActions) {
    auto* a = Make<TAction>(O, d.Name);
    a->SetActionList(ActionList);
    a->SetCategory(d.Category);
    // The built-in caption stands until ApplyCaptions replaces it.
    a->SetCaption(d.Caption);
    if (d.ShortCut[0]) a->SetShortCut(TextToShortCut(d.ShortCut));
    a->SetImageIndex(d.Image);
    a->SetEnabled(d.Enabled);
    // From here on the code below can use the named fields, such as UndoCmd. Menu items and
    // buttons take these pointers when they are made, so the loop has to finish before the first
    // of them.
    this->*d.Field = a;
  }
  // The tool bar and tool window toggles carry their number in the Toolbars menu (0 to 7).
  {
    // The menu items of the Toolbars submenu are numbered the same way further down. Both lists
    // must keep the same order: InspectorTBCmd and InspectorMI, for example, are both 5.
    Integer tag = 0;
    for (TAction* a : {StandardTBCmd, TextTBCmd, FrameTBCmd, AlignTBCmd, ExtraTBCmd, InspectorTBCmd, DataTreeTBCmd,
                       ReportTreeTBCmd})
      a->SetTag(tag++);
  }
  // The one command whose handler is written out here. Capturing the bare Form pointer is sound
  // because the action belongs to that form and goes with it.
  ExitCmd->OnExecute = [Form](TObject*) { Form->Close(); };

  // --- menus --------------------------------------------------------------------------------
  auto item = [O](const char16_t* Name, TAction* Action) {
    auto* it = Make<TMenuItem>(O, Name);
    // No caption, shortcut or image is set on the item: it takes them from the action and follows
    // later changes, so disabling PasteCmd greys both PasteMI and PasteMI1.
    it->SetAction(Action);
    return it;
  };
  // For items without an action. These keep the text given here until ApplyCaptions, which has to
  // list them by name, and the tag is what a shared handler can tell them apart by.
  auto text = [O](const char16_t* Name, const char16_t* Caption, Integer Tag = 0) {
    auto* it = Make<TMenuItem>(O, Name);
    it->SetCaption(Caption);
    it->SetTag(Tag);
    return it;
  };
  auto line = [O](const char16_t* Name) {
    auto* it = Make<TMenuItem>(O, Name);
    // A caption of a single hyphen makes the item a dividing line.
    it->SetCaption(u"-");
    return it;
  };

  MainMenu = Make<TMainMenu>(O, u"MainMenu");
  FileMenu = text(u"FileMenu", u"&File");
  NewItemMI = item(u"NewItemMI", NewItemCmd);
  NewReportMI = item(u"NewReportMI", NewReportCmd);
  NewPageMI = item(u"NewPageMI", NewPageCmd);
  NewDialogMI = item(u"NewDialogMI", NewDialogCmd);
  OpenMI = item(u"OpenMI", OpenCmd);
  SaveMI = item(u"SaveMI", SaveCmd);
  SaveAsMI = item(u"SaveAsMI", SaveAsCmd);
  PreviewMI = item(u"PreviewMI", PreviewCmd);
  PageSettingsMI = item(u"PageSettingsMI", PageSettingsCmd);
  // This line sits directly before SepMI4. While it is hidden the menu shows one line between Page
  // Settings and Exit rather than two.
  SepMI11 = line(u"SepMI11");
  SepMI11->SetVisible(false);  // shown once there are recent files
  SepMI4 = line(u"SepMI4");
  ExitMI = item(u"ExitMI", ExitCmd);
  FileMenu->Add({NewItemMI, NewReportMI, NewPageMI, NewDialogMI, line(u"SepMI1"), OpenMI, SaveMI, SaveAsMI,
                 line(u"SepMI2"), PreviewMI, PageSettingsMI, SepMI11, SepMI4, ExitMI});

  EditMenu = text(u"EditMenu", u"&Edit");
  UndoMI = item(u"UndoMI", UndoCmd);
  RedoMI = item(u"RedoMI", RedoCmd);
  CutMI = item(u"CutMI", CutCmd);
  CopyMI = item(u"CopyMI", CopyCmd);
  PasteMI = item(u"PasteMI", PasteCmd);
  DeleteMI = item(u"DeleteMI", DeleteCmd);
  DeletePageMI = item(u"DeletePageMI", DeletePageCmd);
  SelectAllMI = item(u"SelectAllMI", SelectAllCmd);
  GroupMI = item(u"GroupMI", GroupCmd);
  UngroupMI = item(u"UngroupMI", UngroupCmd);
  EditMI = item(u"EditMI", EditCmd);
  FindMI = item(u"FindMI", FindCmd);
  ReplaceMI = item(u"ReplaceMI", ReplaceCmd);
  FindNextMI = item(u"FindNextMI", FindNextCmd);
  BringToFrontMI = item(u"BringToFrontMI", BringToFrontCmd);
  SendToBackMI = item(u"SendToBackMI", SendToBackCmd);
  EditMenu->Add({UndoMI, RedoMI, line(u"SepMI3"), CutMI, CopyMI, PasteMI, DeleteMI, DeletePageMI, SelectAllMI,
                 GroupMI, UngroupMI, EditMI, line(u"SepMI5"), FindMI, ReplaceMI, FindNextMI, line(u"SepMI6"),
                 BringToFrontMI, SendToBackMI});

  ReportMenu = text(u"ReportMenu", u"&Report");
  ReportDataMI = item(u"ReportDataMI", ReportDataCmd);
  VariablesMI = item(u"VariablesMI", VariablesCmd);
  ReportStylesMI = item(u"ReportStylesMI", ReportStylesCmd);
  ReportOptionsMI = item(u"ReportOptionsMI", ReportOptionsCmd);
  ReportMenu->Add({ReportDataMI, VariablesMI, ReportStylesMI, ReportOptionsMI});

  ViewMenu = text(u"ViewMenu", u"&View");
  // An item of a command that also serves as the parent of the submenu filled below.
  ToolbarsMI = item(u"ToolbarsMI", ToolbarsCmd);
  StandardMI = item(u"StandardMI", StandardTBCmd);
  TextMI = item(u"TextMI", TextTBCmd);
  FrameMI = item(u"FrameMI", FrameTBCmd);
  AlignMI = item(u"AlignMI", AlignTBCmd);
  ToolsMI = item(u"ToolsMI", ExtraTBCmd);
  InspectorMI = item(u"InspectorMI", InspectorTBCmd);
  DataTreeMI = item(u"DataTreeMI", DataTreeTBCmd);
  ReportTreeMI = item(u"ReportTreeMI", ReportTreeTBCmd);
  {
    // Group index 1 on the items, not the actions: checked actions of one group would
    // uncheck each other, and several tool bars are shown at once.
    Integer tag = 0;
    for (TMenuItem* it : {StandardMI, TextMI, FrameMI, AlignMI, ToolsMI, InspectorMI, DataTreeMI, ReportTreeMI}) {
      it->SetGroupIndex(1);
      it->SetTag(tag++);
    }
  }
  ToolbarsMI->Add({StandardMI, TextMI, FrameMI, AlignMI, ToolsMI, InspectorMI, DataTreeMI, ReportTreeMI});
  ShowRulersMI = item(u"ShowRulersMI", ShowRulersCmd);
  ShowGuidesMI = item(u"ShowGuidesMI", ShowGuidesCmd);
  DeleteGuidesMI = item(u"DeleteGuidesMI", DeleteGuidesCmd);
  OptionsMI = item(u"OptionsMI", OptionsCmd);
  // A plain item with no command behind it, so ApplyCaptions names it separately, with number
  // 2474.
  ConnectionsMI = text(u"ConnectionsMI", u"Connections...");
  ViewMenu->Add({ToolbarsMI, line(u"SepMI7"), ShowRulersMI, ShowGuidesMI, DeleteGuidesMI, line(u"SepMI9"), OptionsMI,
                 ConnectionsMI});

  HelpMenu = text(u"HelpMenu", u"&Help");
  HelpContentsMI = item(u"HelpContentsMI", HelpContentsCmd);
  AboutMI = item(u"AboutMI", AboutCmd);
  HelpMenu->Add({HelpContentsMI, line(u"SepMI10"), AboutMI});
  MainMenu->Items()->Add({FileMenu, EditMenu, ReportMenu, ViewMenu, HelpMenu});

  // The design surface's context menu; the window opens it itself.
  PagePopup = Make<TPopupMenu>(O, u"PagePopup");
  PagePopup->SetAutoPopup(false);
  // Items of the pop-up menus reuse the main menu's commands, so the state and the caption of a
  // command stay the same in both places.
  EditMI1 = item(u"EditMI1", EditCmd);
  AddChildMI = text(u"AddChildMI", u"Add child band");
  SepMI12 = line(u"SepMI12");
  SepMI8 = line(u"SepMI8");
  CutMI1 = item(u"CutMI1", CutCmd);
  CopyMI1 = item(u"CopyMI1", CopyCmd);
  PasteMI1 = item(u"PasteMI1", PasteCmd);
  DeleteMI1 = item(u"DeleteMI1", DeleteCmd);
  SelectAllMI1 = item(u"SelectAllMI1", SelectAllCmd);
  BringToFrontMI1 = item(u"BringToFrontMI1", BringToFrontCmd);
  SendToBackMI1 = item(u"SendToBackMI1", SendToBackCmd);
  TabOrderMI = text(u"TabOrderMI", u"Tab Order...");
  PagePopup->Items()->Add({EditMI1, AddChildMI, SepMI12, SepMI8, CutMI1, CopyMI1, PasteMI1, DeleteMI1, SelectAllMI1,
                           line(u"SepMI13"), BringToFrontMI1, SendToBackMI1, TabOrderMI});

  TabPopup = Make<TPopupMenu>(O, u"TabPopup");
  NewPageMI1 = item(u"NewPageMI1", NewPageCmd);
  NewDialogMI1 = item(u"NewDialogMI1", NewDialogCmd);
  DeletePageMI1 = item(u"DeletePageMI1", DeletePageCmd);
  PageSettingsMI1 = item(u"PageSettingsMI1", PageSettingsCmd);
  TabPopup->Items()->Add({NewPageMI1, NewDialogMI1, DeletePageMI1, PageSettingsMI1});

  // The band menu: the tag modulo 100 is the band's class number, 100 and more vertical.
  BandsPopup = Make<TPopupMenu>(O, u"BandsPopup");
  // The tag decides which band is meant, not the position in the menu, so the items may be
  // reordered but not renumbered. The tags run from 0 for Report Title to 17 for Overlay.
  ReportTitleMI = text(u"ReportTitleMI", u"Report Title", 0);
  ReportSummaryMI = text(u"ReportSummaryMI", u"Report Summary", 1);
  PageHeaderMI = text(u"PageHeaderMI", u"Page Header", 2);
  PageFooterMI = text(u"PageFooterMI", u"Page Footer", 3);
  HeaderMI = text(u"HeaderMI", u"Header", 4);
  FooterMI = text(u"FooterMI", u"Footer", 5);
  MasterDataMI = text(u"MasterDataMI", u"Master Data", 6);
  DetailDataMI = text(u"DetailDataMI", u"Detail Data", 7);
  SubdetailDataMI = text(u"SubdetailDataMI", u"Subdetail Data", 8);
  Data4levelMI = text(u"Data4levelMI", u"Data 4th level", 9);
  Data5levelMI = text(u"Data5levelMI", u"Data 5th level", 10);
  Data6levelMI = text(u"Data6levelMI", u"Data 6th level", 11);
  GroupHeaderMI = text(u"GroupHeaderMI", u"Group Header", 12);
  GroupFooterMI = text(u"GroupFooterMI", u"Group Footer", 13);
  ChildMI = text(u"ChildMI", u"Child", 14);
  ColumnHeaderMI = text(u"ColumnHeaderMI", u"Column Header", 15);
  ColumnFooterMI = text(u"ColumnFooterMI", u"Column Footer", 16);
  OverlayMI = text(u"OverlayMI", u"Overlay", 17);
  // Only opens the submenu. It keeps the default tag 0, which is also the tag of Report Title, so
  // the tag alone does not tell the two apart.
  VerticalbandsMI = text(u"VerticalbandsMI", u"Vertical bands");
  // Each vertical band has the number of its horizontal namesake plus 100: Master Data is 6 above
  // and 106 here, and 106 modulo 100 gives 6 again. The kinds offered vertically are 4 to 8 and 12
  // to 14.
  HeaderMI1 = text(u"HeaderMI1", u"Header", 104);
  FooterMI1 = text(u"FooterMI1", u"Footer", 105);
  MasterDataMI1 = text(u"MasterDataMI1", u"Master Data", 106);
  DetailDataMI1 = text(u"DetailDataMI1", u"Detail Data", 107);
  SubdetailDataMI1 = text(u"SubdetailDataMI1", u"Subdetail Data", 108);
  GroupHeaderMI1 = text(u"GroupHeaderMI1", u"Group Header", 112);
  GroupFooterMI1 = text(u"GroupFooterMI1", u"Group Footer", 113);
  ChildMI1 = text(u"ChildMI1", u"Child", 114);
  VerticalbandsMI->Add(
      {HeaderMI1, FooterMI1, MasterDataMI1, DetailDataMI1, SubdetailDataMI1, GroupHeaderMI1, GroupFooterMI1, ChildMI1});
  BandsPopup->Items()->Add({ReportTitleMI, ReportSummaryMI, PageHeaderMI, PageFooterMI, HeaderMI, FooterMI,
                            MasterDataMI, DetailDataMI, SubdetailDataMI, Data4levelMI, Data5levelMI, Data6levelMI,
                            GroupHeaderMI, GroupFooterMI, ChildMI, ColumnHeaderMI, ColumnFooterMI, OverlayMI,
                            line(u"SepMI14"), VerticalbandsMI});

  // Text rotation: tag 30 for the formatting handler, the angle as the help context.
  RotationPopup = Make<TPopupMenu>(O, u"RotationPopup");
  R0MI = text(u"R0MI", u"0\u00B0", 30);
  R45MI = text(u"R45MI", u"45\u00B0", 30);
  R90MI = text(u"R90MI", u"90\u00B0", 30);
  R180MI = text(u"R180MI", u"180\u00B0", 30);
  R270MI = text(u"R270MI", u"270\u00B0", 30);
  // The five items share tag 30, so the help context is what tells the angles apart. R0MI needs no
  // call, since a help context starts at 0, which is its angle.
  R45MI->SetHelpContext(45);
  R90MI->SetHelpContext(90);
  R180MI->SetHelpContext(180);
  R270MI->SetHelpContext(270);
  RotationPopup->Items()->Add({R0MI, R45MI, R90MI, R180MI, R270MI});

  ObjectsPopup = Make<TPopupMenu>(O, u"ObjectsPopup");

  // Dot-matrix font styles, tags 34 to 42.
  DMPPopup = Make<TPopupMenu>(O, u"DMPPopup");
  BoldMI = text(u"BoldMI", u"Bold", 34);
  ItalicMI = text(u"ItalicMI", u"Italic", 35);
  UnderlineMI = text(u"UnderlineMI", u"Underline", 36);
  SuperScriptMI = text(u"SuperScriptMI", u"SuperScript", 37);
  SubScriptMI = text(u"SubScriptMI", u"SubScript", 38);
  CondensedMI = text(u"CondensedMI", u"Condensed", 39);
  WideMI = text(u"WideMI", u"Wide", 40);
  N12cpiMI = text(u"N12cpiMI", u"12 cpi", 41);
  N15cpiMI = text(u"N15cpiMI", u"15 cpi", 42);
  DMPPopup->Items()->Add(
      {BoldMI, ItalicMI, UnderlineMI, SuperScriptMI, SubScriptMI, CondensedMI, WideMI, N12cpiMI, N15cpiMI});

  // --- the frame of the window --------------------------------------------------------------
  StatusBar = Make<TStatusBar>(O, u"StatusBar");
  StatusBar->SetParent(Form);
  StatusBar->SetAlign(alBottom);
  StatusBar->SetHeight(19);
  // Three panels, 75, 230 and 50 pixels wide. They must exist before the style is set on panel 1,
  // the middle one, which is drawn by a handler instead of showing plain text.
  for (Integer w : {75, 230, 50}) StatusBar->AddPanel()->SetWidth(w);
  StatusBar->Panels(1)->SetStyle(psOwnerDraw);

  auto controlBar = [&](const char16_t* Name, TAlign Align) {
    auto* bar = Make<TControlBar>(O, Name);
    bar->SetParent(Form);
    bar->SetAlign(Align);
    // Two rows of 27 pixels fit the tool bars below: each bar is 23 high and starts 2 pixels into
    // its row. AutoSize lets the bar's height follow what is docked in it.
    bar->SetRowSize(27);
    bar->SetAutoSize(true);
    return bar;
  };
  DockTop = controlBar(u"DockTop", alTop);
  DockBottom = controlBar(u"DockBottom", alBottom);

  auto dockSite = [&](const char16_t* Name, TWinControl* Parent, TAlign Align, Integer Left) {
    auto* site = Make<TfrxDockSite>(O, Name);
    site->SetParent(Parent);
    // Set before the alignment because controls aligned to the same side line up by their
    // position. LeftDockSite1 at 0 therefore lies outside the object palette, which is at 20.
    site->SetLeft(Left);
    site->SetAlign(Align);
    // Lets windows dragged with docking enabled be dropped here.
    site->SetDockSite(true);
    return site;
  };
  LeftDockSite1 = dockSite(u"LeftDockSite1", Form, alLeft, 0);

  // The object palette: one column of check buttons.
  ObjectsTB1 = Make<TToolBar>(O, u"ObjectsTB1");
  ObjectsTB1->SetParent(Form);
  ObjectsTB1->SetLeft(20);
  ObjectsTB1->SetAlign(alLeft);
  ObjectsTB1->SetWidth(27);
  ObjectsTB1->SetFlat(true);
  ObjectsTB1->SetButtonHeight(23);
  auto paletteButton = [&](const char16_t* Name, Integer Image, Integer Tag) {
    auto* b = Make<TToolButton>(O, Name);
    b->SetParent(ObjectsTB1);
    // Check style and Grouped together make neighbouring buttons exclude each other: pressing one
    // releases the others, and since AllowAllUp is not set, one tool stays pressed.
    b->SetStyle(tbsCheck);
    b->SetGrouped(true);
    // Ends the row after each button, which turns the bar into a single column.
    b->SetWrap(true);
    b->SetImageIndex(Image);
    b->SetTag(Tag);
    return b;
  };
  ObjectSelectB = paletteButton(u"ObjectSelectB", 0, 0);
  // Gives the group a pressed button from the start; the selection tool is the initial one.
  ObjectSelectB->SetDown(true);
  HandToolB = paletteButton(u"HandToolB", 27, 1000);
  ZoomToolB = paletteButton(u"ZoomToolB", 28, 1000);
  TextToolB = paletteButton(u"TextToolB", 29, 1000);
  FormatToolB = paletteButton(u"FormatToolB", 30, 1000);
  ObjectBandB = paletteButton(u"ObjectBandB", 1, 1000);

  BackPanel = Make<TPanel>(O, u"BackPanel");
  BackPanel->SetParent(Form);
  BackPanel->SetAlign(alClient);
  BackPanel->SetBevelOuter(bvNone);
  // A panel takes its component name as its caption when it is named, so the caption is cleared
  // after Make. The same holds for the other panels below.
  BackPanel->SetCaption(String());
  LeftDockSite2 = dockSite(u"LeftDockSite2", BackPanel, alLeft, 0);
  // The starting position lies near the right edge of BackPanel, 10 pixels in from it, to match
  // the side it is aligned to.
  RightDockSite = dockSite(u"RightDockSite", BackPanel, alRight, BackPanel->Width() - 10);

  TabPanel = Make<TPanel>(O, u"TabPanel");
  TabPanel->SetParent(BackPanel);
  TabPanel->SetAlign(alTop);
  TabPanel->SetBevelOuter(bvNone);
  TabPanel->SetCaption(String());
  // With AutoSize the height follows the panel's children. Panel1, 2 by 2 pixels, is the only
  // child made here.
  TabPanel->SetAutoSize(true);
  Panel1 = Make<TPanel>(O, u"Panel1");
  Panel1->SetParent(TabPanel);
  Panel1->SetBounds(0, 0, 2, 2);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption(String());

  // The page area: rulers around the scroll box that holds the design surface.
  ScrollBoxPanel = Make<TPanel>(O, u"ScrollBoxPanel");
  ScrollBoxPanel->SetParent(BackPanel);
  // ScrollBoxPanel and CodePanel share BackPanel and overlap as built: 20 to 620 across and 30 to
  // 430 down for this one, against 40 to 640 and 60 to 460 for the other. This method neither
  // aligns nor hides them.
  ScrollBoxPanel->SetBounds(20, 30, 600, 400);
  ScrollBoxPanel->SetBevelOuter(bvNone);
  ScrollBoxPanel->SetCaption(String());
  TopRuler = Make<TfrxRuler>(O, u"TopRuler");
  TopRuler->SetParent(ScrollBoxPanel);
  // Top alignment is resolved before left, so this ruler spans the full width and LeftRuler starts
  // below it. ScrollBox, aligned to the client area, takes what the rulers leave.
  TopRuler->SetAlign(alTop);
  TopRuler->SetHeight(22);
  LeftRuler = Make<TfrxRuler>(O, u"LeftRuler");
  LeftRuler->SetParent(ScrollBoxPanel);
  LeftRuler->SetAlign(alLeft);
  LeftRuler->SetWidth(21);
  ScrollBox = Make<TfrxScrollBox>(O, u"ScrollBox");
  ScrollBox->SetParent(ScrollBoxPanel);
  ScrollBox->SetAlign(alClient);
  ScrollBox->SetBorderStyle(bsNone);
  ScrollBox->SetColor(clGray);
  for (TControlScrollBar* bar : {ScrollBox->HorzScrollBar(), ScrollBox->VertScrollBar()}) {
    bar->SetMargin(10);
    // Tracking scrolls the surface while the thumb is being dragged, not only on its release.
    bar->SetTracking(true);
  }

  // The script page: its tool bar, the code window (made by the window) and a dock site.
  CodePanel = Make<TPanel>(O, u"CodePanel");
  CodePanel->SetParent(BackPanel);
  CodePanel->SetBounds(40, 60, 600, 400);
  CodePanel->SetBevelOuter(bvNone);
  CodePanel->SetCaption(String());
  CodeTB = Make<TToolBar>(O, u"CodeTB");
  CodeTB->SetParent(CodePanel);
  CodeTB->SetAlign(alTop);
  CodeTB->SetFlat(true);
  CodeTB->SetButtonHeight(23);
  CodeDockSite = dockSite(u"CodeDockSite", CodePanel, alBottom, 0);
  // Keeps windows docked under the script from growing over all of the code: in the panel's
  // initial height of 400 at least 50 pixels remain for the tool bar and the code.
  CodeDockSite->Constraints()->SetMaxHeight(350);

  // --- tool bars ----------------------------------------------------------------------------
  auto toolBar = [&](const char16_t* Name, const char16_t* Caption, Integer Left, Integer Top) {
    auto* tb = Make<TToolBar>(O, Name);
    tb->SetParent(DockTop);
    tb->SetCaption(Caption);
    tb->SetFlat(true);
    tb->SetButtonHeight(23);
    // Makes the bar draggable between dock sites. CodeTB is built without this lambda and stays
    // fixed at the top of CodePanel.
    tb->SetDragKind(dkDock);
    tb->SetBounds(Left, Top, tb->Width(), 23);
    return tb;
  };
  // Top is 2 for the first row of DockTop and 29 for the second, which is 2 plus the row size of
  // 27.
  StandardTB = toolBar(u"StandardTB", u"Standard", 11, 2);
  AlignTB = toolBar(u"AlignTB", u"Align", 600, 2);
  TextTB = toolBar(u"TextTB", u"Text", 11, 29);
  FrameTB = toolBar(u"FrameTB", u"Frame", 650, 29);
  ExtraToolsTB = toolBar(u"ExtraToolsTB", u"Extra Tools", 950, 29);

  // Counts across all the bars, since the separators share one owner and need distinct names. The
  // Standard bar uses ToolButtonSep1 to ToolButtonSep6, so the first one on the Text bar is
  // ToolButtonSep7.
  Integer sepNo = 0;
  auto separator = [&](TToolBar* Bar) {
    const String name = u"ToolButtonSep" + IntToStr(++sepNo);
    auto* b = Make<TToolButton>(O, name.c_str());
    b->SetParent(Bar);
    b->SetStyle(tbsSeparator);
    return b;
  };
  auto button = [&](TToolBar* Bar, const char16_t* Name, Integer Image, Integer Tag = 0,
                    TToolButtonStyle Style = tbsButton) {
    // Buttons appear in the order they are made, so the sequence of calls below is the layout of
    // each bar.
    auto* b = Make<TToolButton>(O, Name);
    b->SetParent(Bar);
    b->SetStyle(Style);
    b->SetImageIndex(Image);
    b->SetTag(Tag);
    return b;
  };
  // A button of a command: the command runs on its click and gives it its state.
  auto command = [&](TToolBar* Bar, const char16_t* Name, TAction* Action) {
    // The image is read from the action at this moment, so the action must already exist with its
    // image set, which the loop over kActions has done.
    TToolButton* b = button(Bar, Name, Action->ImageIndex());
    b->SetAction(Action);
    return b;
  };
  // A panel on a tool bar holding one or two combo boxes.
  auto comboPanel = [&](TToolBar* Bar, const char16_t* Name, Integer Width) {
    auto* p = Make<TfrxTBPanel>(O, Name);
    p->SetParent(Bar);
    p->SetAlign(alNone);
    // The boxes inside are 21 high and placed at 1, which centres them in the bar's 23 pixels.
    // Width includes a small gap at the right: in the font panel the name box covers 0 to 128 and
    // the size box 130 to 174 of 176.
    p->SetBounds(0, 0, Width, 23);
    return p;
  };

  // Standard.
  NewB = command(StandardTB, u"NewB", NewReportCmd);
  OpenB = command(StandardTB, u"OpenB", OpenCmd);
  SaveB = command(StandardTB, u"SaveB", SaveCmd);
  PreviewB = command(StandardTB, u"PreviewB", PreviewCmd);
  separator(StandardTB);
  NewPageB = command(StandardTB, u"NewPageB", NewPageCmd);
  NewDialogB = command(StandardTB, u"NewDialogB", NewDialogCmd);
  DeletePageB = command(StandardTB, u"DeletePageB", DeletePageCmd);
  PageSettingsB = command(StandardTB, u"PageSettingsB", PageSettingsCmd);
  separator(StandardTB);
  VariablesB = command(StandardTB, u"VariablesB", VariablesCmd);
  separator(StandardTB);
  CutB = command(StandardTB, u"CutB", CutCmd);
  CopyB = command(StandardTB, u"CopyB", CopyCmd);
  PasteB = command(StandardTB, u"PasteB", PasteCmd);
  separator(StandardTB);
  UndoB = command(StandardTB, u"UndoB", UndoCmd);
  RedoB = command(StandardTB, u"RedoB", RedoCmd);
  separator(StandardTB);
  GroupB = command(StandardTB, u"GroupB", GroupCmd);
  UngroupB = command(StandardTB, u"UngroupB", UngroupCmd);
  separator(StandardTB);
  // The two grid toggles belong to no command: they are check buttons, and ApplyCaptions gives
  // them only a hint.
  ShowGridB = button(StandardTB, u"ShowGridB", 18, 0, tbsCheck);
  AlignToGridB = button(StandardTB, u"AlignToGridB", 19, 0, tbsCheck);
  SetToGridB = button(StandardTB, u"SetToGridB", 57, 31);
  frTBPanel1 = comboPanel(StandardTB, u"frTBPanel1", 64);
  ScaleCB = Make<TfrxComboBox>(O, u"ScaleCB");
  ScaleCB->SetParent(frTBPanel1);
  ScaleCB->SetBounds(0, 1, 62, 21);
  // The dropped-down list is wider than the 62 pixels of the box itself.
  ScaleCB->SetListWidth(100);
  ScaleCB->SetText(u"100%");

  // Text.
  PanelTB1 = comboPanel(TextTB, u"PanelTB1", 104);
  StyleCB = Make<TfrxComboBox>(O, u"StyleCB");
  StyleCB->SetParent(PanelTB1);
  StyleCB->SetBounds(0, 1, 100, 21);
  // A drop-down list accepts only entries from the list, while the font size box below is left
  // without this style.
  StyleCB->SetStyle(csDropDownList);
  StyleCB->SetTag(33);
  PanelTB2 = comboPanel(TextTB, u"PanelTB2", 176);
  FontNameCB = Make<TfrxFontComboBox>(O, u"FontNameCB");
  FontNameCB->SetParent(PanelTB2);
  FontNameCB->SetBounds(0, 1, 128, 21);
  FontNameCB->SetMRURegKey(u"\\Software\\Diva Rirazez\\MRUFont");
  FontNameCB->SetDropDownCount(12);
  FontNameCB->SetTag(0);
  FontSizeCB = Make<TfrxComboBox>(O, u"FontSizeCB");
  FontSizeCB->SetParent(PanelTB2);
  FontSizeCB->SetBounds(130, 1, 44, 21);
  FontSizeCB->SetTag(1);
  for (const char16_t* s : {u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22",
                            u"24", u"26", u"28", u"36", u"48", u"72"})
    FontSizeCB->Items()->Add(s);
  separator(TextTB);
  // Formatting controls share one range of tags across bars and menus: 1 to 13 on this bar, 20 to
  // 29 on the Frame bar, 30 for the rotation items, 32 for Shadow, 33 for the style box, 34 to 42
  // in DMPPopup and 43 for FontB. A new control needs a number outside these, or a handler going
  // by the tag would take it for another one.
  BoldB = button(TextTB, u"BoldB", 20, 2, tbsCheck);
  ItalicB = button(TextTB, u"ItalicB", 21, 3, tbsCheck);
  UnderlineB = button(TextTB, u"UnderlineB", 22, 4, tbsCheck);
  separator(TextTB);
  FontColorB = button(TextTB, u"FontColorB", 23, 5);
  HighlightB = button(TextTB, u"HighlightB", 24, 6);
  RotateB = button(TextTB, u"RotateB", 64, 0, tbsDropDown);
  // The arrow part of the button opens this menu, whose items carry the rotation commands;
  // RotationPopup must therefore have been made earlier.
  RotateB->SetDropdownMenu(RotationPopup);
  FontB = button(TextTB, u"FontB", 59, 43);
  separator(TextTB);
  // The alignment buttons act as two radio groups. The refresh releases them all when the
  // selection has no single text object; the user never can (the click handler presses a
  // released button down again).
  auto alignButton = [&](const char16_t* Name, Integer Image, Integer Tag) {
    TToolButton* b = button(TextTB, Name, Image, Tag, tbsCheck);
    b->SetGrouped(true);
    b->SetAllowAllUp(true);
    return b;
  };
  TextAlignLeftB = alignButton(u"TextAlignLeftB", 25, 7);
  TextAlignCenterB = alignButton(u"TextAlignCenterB", 26, 8);
  TextAlignRightB = alignButton(u"TextAlignRightB", 27, 9);
  TextAlignBlockB = alignButton(u"TextAlignBlockB", 28, 10);
  // This separator is what splits the alignment buttons into two groups, as a group is a run of
  // adjacent grouped buttons. Without it, choosing a vertical alignment would release the
  // horizontal one.
  separator(TextTB);
  TextAlignTopB = alignButton(u"TextAlignTopB", 29, 11);
  TextAlignMiddleB = alignButton(u"TextAlignMiddleB", 30, 12);
  TextAlignBottomB = alignButton(u"TextAlignBottomB", 31, 13);

  // Frame.
  FrameTopB = button(FrameTB, u"FrameTopB", 32, 20, tbsCheck);
  FrameBottomB = button(FrameTB, u"FrameBottomB", 33, 21, tbsCheck);
  FrameLeftB = button(FrameTB, u"FrameLeftB", 34, 22, tbsCheck);
  FrameRightB = button(FrameTB, u"FrameRightB", 35, 23, tbsCheck);
  separator(FrameTB);
  // Plain push buttons, unlike the four side buttons before them, which stay down as check
  // buttons.
  FrameAllB = button(FrameTB, u"FrameAllB", 36, 24);
  FrameNoB = button(FrameTB, u"FrameNoB", 37, 25);
  separator(FrameTB);
  ShadowB = button(FrameTB, u"ShadowB", 60, 32, tbsCheck);
  separator(FrameTB);
  FillColorB = button(FrameTB, u"FillColorB", 38, 26);
  FrameColorB = button(FrameTB, u"FrameColorB", 39, 27);
  FrameStyleB = button(FrameTB, u"FrameStyleB", 40, 28);
  PanelTB3 = comboPanel(FrameTB, u"PanelTB3", 50);
  FrameWidthCB = Make<TfrxComboBox>(O, u"FrameWidthCB");
  FrameWidthCB->SetParent(PanelTB3);
  FrameWidthCB->SetBounds(0, 1, 48, 21);
  FrameWidthCB->SetTag(29);
  for (const char16_t* s : {u"0.1", u"0.5", u"1", u"1.5", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"})
    FrameWidthCB->Items()->Add(s);

  // Alignment palette.
  AlignLeftsB = button(AlignTB, u"AlignLeftsB", 41);
  AlignHorzCentersB = button(AlignTB, u"AlignHorzCentersB", 42);
  AlignRightsB = button(AlignTB, u"AlignRightsB", 45);
  separator(AlignTB);
  AlignTopsB = button(AlignTB, u"AlignTopsB", 46);
  AlignVertCentersB = button(AlignTB, u"AlignVertCentersB", 47);
  AlignBottomsB = button(AlignTB, u"AlignBottomsB", 50);
  separator(AlignTB);
  SpaceHorzB = button(AlignTB, u"SpaceHorzB", 44);
  SpaceVertB = button(AlignTB, u"SpaceVertB", 49);
  separator(AlignTB);
  CenterHorzB = button(AlignTB, u"CenterHorzB", 43);
  CenterVertB = button(AlignTB, u"CenterVertB", 48);
  separator(AlignTB);
  SameWidthB = button(AlignTB, u"SameWidthB", 83);
  SameHeightB = button(AlignTB, u"SameHeightB", 84);

  // The code tool bar: the language box, then the script and debugger buttons.
  auto* langPanel = comboPanel(CodeTB, u"LangPanel", 172);
  LangL = Make<TLabel>(O, u"LangL");
  LangL->SetParent(langPanel);
  LangL->SetBounds(4, 5, 60, 13);
  LangL->SetCaption(u"Language:");
  LangCB = Make<TfrxComboBox>(O, u"LangCB");
  LangCB->SetParent(langPanel);
  LangCB->SetBounds(66, 1, 102, 21);
  LangCB->SetStyle(csDropDownList);
  separator(CodeTB);
  OpenScriptB = button(CodeTB, u"OpenScriptB", 100);
  SaveScriptB = button(CodeTB, u"SaveScriptB", 101);
  separator(CodeTB);
  RunScriptB = button(CodeTB, u"RunScriptB", 102);
  RunToCursorB = button(CodeTB, u"RunToCursorB", 103);
  StepScriptB = button(CodeTB, u"StepScriptB", 104);
  StopScriptB = button(CodeTB, u"StopScriptB", 105);
  EvaluateB = button(CodeTB, u"EvaluateB", 106);
  BreakPointB = button(CodeTB, u"BreakPointB", 107);

  for (TToolBar* tb : {StandardTB, TextTB, FrameTB, AlignTB, ExtraToolsTB}) {
    // Done only once the bars are filled, so that each is laid out and sized with all its buttons
    // and panels in place.
    tb->SetAutoSize(true);
    tb->ArrangeButtons();
  }
  // The code bar and the object palette are arranged but not sized to their contents, because they
  // are aligned to an edge of their parent.
  CodeTB->ArrangeButtons();
  ObjectsTB1->ArrangeButtons();

  // --- dialogs and the clipboard poll -------------------------------------------------------
  OpenDialog = Make<TOpenDialog>(O, u"OpenDialog");
  SaveDialog = Make<TSaveDialog>(O, u"SaveDialog");
  OpenScriptDialog = Make<TOpenDialog>(O, u"OpenScriptDialog");
  SaveScriptDialog = Make<TSaveDialog>(O, u"SaveScriptDialog");
  // The casts are needed because a braced list in a range-based for must have elements of one
  // type, and the save dialogs have a derived one.
  for (TOpenDialog* d : {OpenDialog, static_cast<TOpenDialog*>(SaveDialog), OpenScriptDialog,
                          static_cast<TOpenDialog*>(SaveScriptDialog)}) {
    // The options are a set copied out of the dialog, so the changed copy has to be written back.
    // ofNoChangeDir keeps browsing in a dialog from changing the process's current directory, on
    // which relative file names depend.
    TOpenOptions o = d->Options();
    o.Include(ofNoChangeDir);
    d->SetOptions(o);
  }
  Timer = Make<TTimer>(O, u"Timer");
  // Created stopped, so it does not tick while the window is still being built; once enabled it
  // fires every second.
  Timer->SetEnabled(false);
  Timer->SetInterval(1000);

  // These last steps come when the commands, menus and buttons are all in place, because the
  // handlers attached below belong to objects made above.
  Form->SetMenu(MainMenu);

  // Find, Replace, Find Next, Undo, Redo and the alignment palette run the designer window's
  // own handlers.
  if (auto* designer = ObjectAs<TfrxDesignerForm>(Form)) designer->ConnectFindAlignUndo();
  // New Report, Open, Save, Save As and Preview.
  if (auto* designer = ObjectAs<TfrxDesignerForm>(Form)) designer->ConnectFileCommands();
}

// Needs the controls made by CreateControls: the command loop and the two list helpers tolerate a
// null field, but the dialogs at the end are used unchecked. It only assigns texts and dialog
// options, so it can run again to take up changed string-table texts.
void TfrxDesignerFormControls::ApplyCaptions() {
  // Commands first: a command's change refreshes the buttons linked to it.
  for (const TActionDef& d : kActions)
    if (TAction* a = this->*d.Field) a->SetCaption(Txt(d.CaptionId));

  // The lists here and in the captions below interleave in one number range. This one uses 2300 to
  // 2305, LangL and AlignTB take 2306 and 2307, and the alignment hints go from 2308 to 2319.
  // RunToCursorB and BreakPointB are left out here because their texts lie apart, at 2477 and
  // 2476.
  Hints(2300, {OpenScriptB, SaveScriptB, RunScriptB, StepScriptB, StopScriptB, EvaluateB});
  Hints(2308, {AlignLeftsB, AlignHorzCentersB, AlignRightsB, AlignTopsB, AlignVertCentersB, AlignBottomsB, SpaceHorzB,
               SpaceVertB, CenterHorzB, CenterVertB, SameWidthB, SameHeightB});
  Hints(2321, {StyleCB, FontNameCB, FontSizeCB, BoldB, ItalicB, UnderlineB, FontColorB, HighlightB, RotateB,
               TextAlignLeftB, TextAlignCenterB, TextAlignRightB, TextAlignBlockB, TextAlignTopB, TextAlignMiddleB,
               TextAlignBottomB});
  Hints(2338, {FrameTopB, FrameBottomB, FrameLeftB, FrameRightB, FrameAllB, FrameNoB, ShadowB, FillColorB, FrameColorB,
               FrameStyleB, FrameWidthCB});
  // These buttons are linked to commands, so Hints also writes the text to the action: 2350
  // reaches NewReportCmd through NewB.
  Hints(2350, {NewB, OpenB, SaveB, PreviewB, NewPageB, NewDialogB, DeletePageB, PageSettingsB, VariablesB, CutB, CopyB,
               PasteB});
  Hints(2363, {UndoB, RedoB, GroupB, UngroupB, ShowGridB, AlignToGridB, SetToGridB, ScaleCB});
  Hints(2372, {ObjectSelectB, HandToolB, ZoomToolB, TextToolB, FormatToolB, ObjectBandB});
  Hints(2461, {FontB});
  Hints(2476, {BreakPointB, RunToCursorB});

  // The caption of a tool bar is the title it shows when it floats.
  Captions(2306, {LangL, AlignTB});
  Captions(2320, {TextTB});
  Captions(2337, {FrameTB});
  Captions(2349, {StandardTB});
  Captions(2371, {ExtraToolsTB});
  Captions(2378, {FileMenu, EditMenu});
  Captions(2383, {ReportMenu});
  Captions(2387, {ViewMenu});
  Captions(2401, {HelpMenu});
  Captions(2404, {TabOrderMI});
  // The 32 entries run without a gap from 2429 for ReportTitleMI to 2460 for R270MI: the
  // horizontal bands end at 2446, VerticalbandsMI is 2447, the vertical bands are 2448 to 2455 and
  // the angles begin at 2456. The next number, 2461, is the hint of FontB.
  Captions(2429, {ReportTitleMI, ReportSummaryMI, PageHeaderMI, PageFooterMI, HeaderMI, FooterMI, MasterDataMI,
                  DetailDataMI, SubdetailDataMI, Data4levelMI, Data5levelMI, Data6levelMI, GroupHeaderMI,
                  GroupFooterMI, ChildMI, ColumnHeaderMI, ColumnFooterMI, OverlayMI, VerticalbandsMI, HeaderMI1,
                  FooterMI1, MasterDataMI1, DetailDataMI1, SubdetailDataMI1, GroupHeaderMI1, GroupFooterMI1, ChildMI1,
                  R0MI, R45MI, R90MI, R180MI, R270MI});
  Captions(2462, {BoldMI, ItalicMI, UnderlineMI, SuperScriptMI, SubScriptMI, CondensedMI, WideMI, N12cpiMI,
                  N15cpiMI});
  Captions(2474, {ConnectionsMI});
  Captions(2478, {AddChildMI});

  OpenDialog->SetFilter(Txt(2471));
  OpenScriptDialog->SetFilter(Txt(2472));
  SaveScriptDialog->SetFilter(Txt(2473));
  for (TOpenDialog* d : {OpenDialog, static_cast<TOpenDialog*>(SaveDialog), OpenScriptDialog,
                          static_cast<TOpenDialog*>(SaveScriptDialog)}) {
    // Repeats the step from CreateControls. Including a member that is already in the set changes
    // nothing, so running it again does no harm.
    TOpenOptions o = d->Options();
    o.Include(ofNoChangeDir);
    d->SetOptions(o);
  }
}
