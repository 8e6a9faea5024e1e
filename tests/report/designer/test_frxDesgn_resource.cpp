// The designer window's controls as CreateControls builds them on a plain form: the 45
// commands, the menus and pop-ups, the tool bars with their tags, kinds, images and items,
// the band menu, the frame of the window, the captions ApplyCaptions gives by number (again
// after a language change) and Alt+X closing the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Docking.h"
#include "platform/ui/UITest.h"
#include "report/designer/frxDesgnControls.h"
#include "report/designer/frxDesgnCtrls.h"
#include "report/engine/frxCtrls.h"
#include "report/engine/frxDock.h"
#include "report/model/frxRes.h"
#include "tests/TestText.h"

namespace {

// Expected captions are read from the same table that the controls use, so a reworded text doesn't
// break the tests.
String Txt(Integer Id) { return GetResourceTable()->GetTextById(Id); }

// A plain form carrying the controls, as the designer window does.
class TResourceForm : public TForm, public TfrxDesignerFormControls {
 public:
  // The form passes itself to CreateControls, which fills the fields inherited from
  // TfrxDesignerFormControls. Tests can therefore write Form->CutCmd directly.
  TResourceForm() : TForm(nullptr) {
    SetName(u"DesignerResourceForm");
    CreateControls(this);
  }
};

// A new form is made for each test, so clicks, checked commands and changed captions on it don't
// carry over to the next one.
class DesignerResource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application has to be initialised before the first form is made.
    Application->Initialize();
    Form = std::make_unique<TResourceForm>();
  }
  void TearDown() override {
    // The order matters: destroying the form can leave events and released widgets behind, so the
    // events are handled first and the widgets deleted after that.
    Form.reset();
    ProcessPendingEvents();
    DeleteReleasedWidgets();
  }
  std::unique_ptr<TResourceForm> Form;
};

// The entries of a menu: the names of its items ("-" for a separator line).
std::vector<std::string> Entries(TMenuItem* Menu) {
  std::vector<std::string> r;
  for (Integer i = 0; i < Menu->Count(); ++i) {
    TMenuItem* it = Menu->Items(i);
    // A linked item is listed under its command, so CutMI appears as CutCmd. Items without a
    // command, such as FileMenu, give their own name. Hidden items are listed too, which is why
    // two separators can stand side by side in the expected lists.
    r.push_back(it->IsLine() ? "-" : U8(it->Action() ? it->Action()->Name() : it->Name()));
  }
  return r;
}

// The controls of a tool bar in their order: the command's name for a linked button, the
// control's name otherwise, "|" for a separator.
std::vector<std::string> BarEntries(TToolBar* Bar) {
  // Only the bar's direct children are walked. A combo box inside a panel doesn't appear; its
  // panel does, as frTBPanel1 on the standard bar.
  std::vector<std::string> r;
  for (Integer i = 0; i < Bar->ControlCount(); ++i) {
    TControl* c = Bar->Controls(i);
    // The cast gives null for controls that aren't tool buttons, such as panels, so the style
    // below is read only after testing the pointer.
    auto* b = ObjectAs<TToolButton>(c);
    if (b && b->Style() == tbsSeparator)
      r.push_back("|");
    else
      r.push_back(U8(c->Action() ? c->Action()->Name() : c->Name()));
  }
  return r;
}

// One expected command. An empty ShortCut means no key and an Image of -1 means no picture.
struct ActionRow {
  const char* Name;
  const char* Category;
  const char* Caption;
  const char* ShortCut;
  Integer Image;
  bool Enabled;
};

// The rows stand in the order of the action list and are matched by position, not by name. The
// table of caption numbers in a later test follows the same order, so a command added or moved
// here has to be added or moved there as well. Two commands start disabled: PasteCmd and
// FindNextCmd.
const ActionRow kActions[] = {
    {"UndoCmd", "Edit", "Undo", "Ctrl+Z", 8, true},
    {"RedoCmd", "Edit", "Redo", "", 9, true},
    {"CutCmd", "Edit", "Cut", "Ctrl+X", 5, true},
    {"CopyCmd", "Edit", "Copy", "Ctrl+C", 6, true},
    {"PasteCmd", "Edit", "Paste", "Ctrl+V", 7, false},
    {"DeleteCmd", "Edit", "Delete", "", 51, true},
    {"DeletePageCmd", "Edit", "Delete Page", "", 12, true},
    {"SelectAllCmd", "Edit", "Select All", "Ctrl+A", -1, true},
    {"EditCmd", "Edit", "Edit...", "", -1, true},
    {"BringToFrontCmd", "Edit", "Bring to Front", "", 14, true},
    {"SendToBackCmd", "Edit", "Send to Back", "", 15, true},
    {"NewItemCmd", "File", "New...", "", -1, true},
    {"NewReportCmd", "File", "New Report", "", 0, true},
    {"NewPageCmd", "File", "New Page", "", 10, true},
    {"NewDialogCmd", "File", "New Dialog", "", 11, true},
    {"OpenCmd", "File", "Open...", "Ctrl+O", 1, true},
    {"SaveCmd", "File", "Save", "Ctrl+S", 2, true},
    {"SaveAsCmd", "File", "Save As...", "", -1, true},
    {"PageSettingsCmd", "File", "Page Settings...", "", 13, true},
    {"PreviewCmd", "File", "Preview", "Ctrl+P", 3, true},
    {"ExitCmd", "File", "Exit", "Alt+X", -1, true},
    {"GroupCmd", "Edit", "Group", "", 94, true},
    {"UngroupCmd", "Edit", "Ungroup", "", 16, true},
    {"FindCmd", "Edit", "Find...", "Ctrl+F", -1, true},
    {"ReplaceCmd", "Edit", "Replace...", "Ctrl+R", -1, true},
    {"FindNextCmd", "Edit", "Find Next", "F3", -1, false},
    {"ReportDataCmd", "Report", "Data...", "", 53, true},
    {"VariablesCmd", "Report", "Variables...", "", 52, true},
    {"ReportStylesCmd", "Report", "Styles...", "", 87, true},
    {"ReportOptionsCmd", "Report", "Options...", "", -1, true},
    {"ShowRulersCmd", "View", "Rulers", "", -1, true},
    {"ShowGuidesCmd", "View", "Guides", "", -1, true},
    {"DeleteGuidesCmd", "View", "Delete Guides", "", -1, true},
    {"OptionsCmd", "View", "Options...", "", -1, true},
    {"HelpContentsCmd", "Help", "Help Contents...", "F1", -1, true},
    {"AboutCmd", "Help", "About DiraZezari...", "", -1, true},
    {"StandardTBCmd", "Toolbars", "Standard", "", -1, true},
    {"TextTBCmd", "Toolbars", "Text", "", -1, true},
    {"FrameTBCmd", "Toolbars", "Frame", "", -1, true},
    {"AlignTBCmd", "Toolbars", "Alignment Palette", "", -1, true},
    {"ExtraTBCmd", "Toolbars", "Extra Tools", "", -1, true},
    {"InspectorTBCmd", "Toolbars", "Object Inspector", "F11", -1, true},
    {"DataTreeTBCmd", "Toolbars", "Data Tree", "", -1, true},
    {"ReportTreeTBCmd", "Toolbars", "Report Tree", "", -1, true},
    {"ToolbarsCmd", "Toolbars", "Toolbars", "", -1, true},
};

}  // namespace

TEST_F(DesignerResource, TheFortyFiveCommands) {
  TActionList* list = Form->ActionList;
  // A wrong count stops the test here, since the loop below takes one action from the list for
  // each of the 45 rows.
  ASSERT_EQ(list->ActionCount(), 45);
  Integer i = 0;
  for (const ActionRow& row : kActions) {
    SCOPED_TRACE(row.Name);
    auto* a = ObjectAs<TAction>(list->Actions(i++));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(U8(a->Name()), row.Name);
    // The form has to find the same object by name, which shows that it owns the action and that
    // the name isn't taken by another component.
    EXPECT_EQ(Form->FindComponent(a->Name()), a);
    EXPECT_EQ(U8(a->Category()), row.Category);
    EXPECT_EQ(U8(a->Caption()), row.Caption);
    // Comparing the key as text keeps the table readable; a command without a key gives an empty
    // string.
    EXPECT_EQ(U8(ShortCutToText(a->ShortCut())), row.ShortCut);
    EXPECT_EQ(a->ImageIndex(), row.Image);
    EXPECT_EQ(a->Enabled(), row.Enabled);
  }
  // The fields name the same actions.
  EXPECT_EQ(Form->CutCmd->Name(), u"CutCmd");
  // The last command in the list, at index 44 of 45.
  EXPECT_EQ(Form->ToolbarsCmd, list->Actions(44));
  // The tool bar and tool window toggles carry their number 0 to 7; checking several of them
  // leaves the others checked (several tool bars show at once).
  std::vector<TAction*> toggles = {Form->StandardTBCmd, Form->TextTBCmd, Form->FrameTBCmd, Form->AlignTBCmd,
                                   Form->ExtraTBCmd, Form->InspectorTBCmd, Form->DataTreeTBCmd,
                                   Form->ReportTreeTBCmd};
  // The position in the vector is the expected tag, from StandardTBCmd with 0 to ReportTreeTBCmd
  // with 7, so the vector's order has to be kept.
  for (std::size_t k = 0; k < toggles.size(); ++k) {
    EXPECT_EQ(toggles[k]->Tag(), static_cast<Integer>(k));
    toggles[k]->SetChecked(true);
  }
  // This needs a loop of its own: if checking one toggle cleared another, that would show only
  // after the last one had been set.
  for (TAction* a : toggles) EXPECT_TRUE(a->Checked()) << U8(a->Name());
  // The menu items take their state from their commands. Nothing above touched StandardMI itself,
  // yet it has to show the check mark that was set on StandardTBCmd.
  EXPECT_EQ(Form->StandardMI->GroupIndex(), 1);
  EXPECT_EQ(Form->ReportTreeMI->Tag(), 7);
  EXPECT_TRUE(Form->StandardMI->Checked());
}

TEST_F(DesignerResource, MenusAndPopUps) {
  using V = std::vector<std::string>;
  // The menu has to be attached to the form, not just created.
  ASSERT_EQ(Form->Menu(), Form->MainMenu);
  EXPECT_EQ(Entries(Form->MainMenu->Items()), (V{"FileMenu", "EditMenu", "ReportMenu", "ViewMenu", "HelpMenu"}));
  EXPECT_EQ(Entries(Form->FileMenu),
            (V{"NewItemCmd", "NewReportCmd", "NewPageCmd", "NewDialogCmd", "-", "OpenCmd", "SaveCmd", "SaveAsCmd", "-",
               "PreviewCmd", "PageSettingsCmd", "-", "-", "ExitCmd"}));
  // Entries shows separators as the same dash, so the two neighbours at 11 and 12 are told apart
  // by comparing the objects. SepMI11 is the one that starts hidden.
  EXPECT_EQ(Form->FileMenu->Items(11), Form->SepMI11);
  EXPECT_FALSE(Form->SepMI11->Visible());  // no recent files yet
  EXPECT_EQ(Form->FileMenu->Items(12), Form->SepMI4);
  EXPECT_EQ(Entries(Form->EditMenu),
            (V{"UndoCmd", "RedoCmd", "-", "CutCmd", "CopyCmd", "PasteCmd", "DeleteCmd", "DeletePageCmd", "SelectAllCmd",
               "GroupCmd", "UngroupCmd", "EditCmd", "-", "FindCmd", "ReplaceCmd", "FindNextCmd", "-",
               "BringToFrontCmd", "SendToBackCmd"}));
  EXPECT_EQ(Entries(Form->ReportMenu), (V{"ReportDataCmd", "VariablesCmd", "ReportStylesCmd", "ReportOptionsCmd"}));
  // ConnectionsMI is listed by its own name because it has no command; the other entries that
  // aren't separators show their command's name.
  EXPECT_EQ(Entries(Form->ViewMenu), (V{"ToolbarsCmd", "-", "ShowRulersCmd", "ShowGuidesCmd", "DeleteGuidesCmd", "-",
                                        "OptionsCmd", "ConnectionsMI"}));
  EXPECT_EQ(Entries(Form->ToolbarsMI), (V{"StandardTBCmd", "TextTBCmd", "FrameTBCmd", "AlignTBCmd", "ExtraTBCmd",
                                          "InspectorTBCmd", "DataTreeTBCmd", "ReportTreeTBCmd"}));
  // The field's name differs from its command's here: ToolsMI is the item that shows and hides the
  // extra tools.
  EXPECT_EQ(Form->ToolsMI->Action(), Form->ExtraTBCmd);
  EXPECT_EQ(Entries(Form->HelpMenu), (V{"HelpContentsCmd", "-", "AboutCmd"}));
  EXPECT_EQ(Entries(Form->PagePopup->Items()),
            (V{"EditCmd", "AddChildMI", "-", "-", "CutCmd", "CopyCmd", "PasteCmd", "DeleteCmd", "SelectAllCmd", "-",
               "BringToFrontCmd", "SendToBackCmd", "TabOrderMI"}));
  // Positions are checked by object because two separators stand next to each other again, at 2
  // and 3.
  EXPECT_EQ(Form->PagePopup->Items()->Items(0), Form->EditMI1);
  EXPECT_EQ(Form->PagePopup->Items()->Items(2), Form->SepMI12);
  EXPECT_EQ(Form->PagePopup->Items()->Items(3), Form->SepMI8);
  // With AutoPopup off, a right click doesn't open the menu by itself; code has to open it.
  EXPECT_FALSE(Form->PagePopup->AutoPopup());
  EXPECT_EQ(Entries(Form->TabPopup->Items()), (V{"NewPageCmd", "NewDialogCmd", "DeletePageCmd", "PageSettingsCmd"}));
  // Items show their command's caption, image and key; a disabled command greys its items.
  EXPECT_EQ(Form->ExitMI->Caption(), u"Exit");
  EXPECT_EQ(ShortCutToText(Form->ExitMI->ShortCut()), u"Alt+X");
  EXPECT_EQ(Form->CutMI1->ImageIndex(), 5);
  // One command feeds three places: the main menu, the page's pop-up and the tool bar. Paste
  // starts disabled, so its items and its button have to be grey from the beginning.
  EXPECT_FALSE(Form->PasteMI->Enabled());
  EXPECT_FALSE(Form->PasteMI1->Enabled());
  EXPECT_FALSE(Form->PasteB->Enabled());
  // Only the command is changed. The menu item and the button have to follow without being
  // touched.
  Form->PasteCmd->SetEnabled(true);
  EXPECT_TRUE(Form->PasteMI->Enabled());
  EXPECT_TRUE(Form->PasteB->Enabled());
}

TEST_F(DesignerResource, StandardAndAlignmentToolBars) {
  using V = std::vector<std::string>;
  // The three grid buttons are listed by their own names, as they have no command. The last entry
  // is the panel that holds the scale box.
  EXPECT_EQ(BarEntries(Form->StandardTB),
            (V{"NewReportCmd", "OpenCmd", "SaveCmd", "PreviewCmd", "|", "NewPageCmd", "NewDialogCmd", "DeletePageCmd",
               "PageSettingsCmd", "|", "VariablesCmd", "|", "CutCmd", "CopyCmd", "PasteCmd", "|", "UndoCmd",
               "RedoCmd", "|", "GroupCmd", "UngroupCmd", "|", "ShowGridB", "AlignToGridB", "SetToGridB",
               "frTBPanel1"}));
  // Command buttons show their command's picture.
  for (TToolButton* b : {Form->NewB, Form->CutB, Form->GroupB, Form->VariablesB})
    EXPECT_EQ(b->ImageIndex(), b->Action() ? static_cast<TCustomAction*>(b->Action())->ImageIndex() : -2);
  // The button named NewB makes a new report directly; it isn't linked to NewItemCmd.
  EXPECT_EQ(Form->NewB->Action(), Form->NewReportCmd);
  EXPECT_EQ(Form->ShowGridB->Style(), tbsCheck);
  EXPECT_EQ(Form->ShowGridB->ImageIndex(), 18);
  EXPECT_EQ(Form->AlignToGridB->Style(), tbsCheck);
  EXPECT_EQ(Form->AlignToGridB->ImageIndex(), 19);
  EXPECT_EQ(Form->SetToGridB->ImageIndex(), 57);
  // Tag 31 fits into the numbering shared with the text and frame bars: their controls use 0 to
  // 13, 20 to 29, 32, 33 and 43, the rotation items 30 and the dot-matrix styles 34 to 42. A new
  // control needs a number outside these.
  EXPECT_EQ(Form->SetToGridB->Tag(), 31);
  EXPECT_EQ(Form->ScaleCB->Parent(), Form->frTBPanel1);
  EXPECT_EQ(Form->ScaleCB->Text(), u"100%");

  EXPECT_EQ(BarEntries(Form->AlignTB),
            (V{"AlignLeftsB", "AlignHorzCentersB", "AlignRightsB", "|", "AlignTopsB", "AlignVertCentersB",
               "AlignBottomsB", "|", "SpaceHorzB", "SpaceVertB", "|", "CenterHorzB", "CenterVertB", "|", "SameWidthB",
               "SameHeightB"}));
  // The images follow the order of the buttons on the bar, with separators left out. They don't
  // rise evenly, so the number can't be worked out from the position.
  const std::vector<Integer> images = {41, 42, 45, 46, 47, 50, 44, 49, 43, 48, 83, 84};
  std::vector<Integer> got;
  for (TToolButton* b : {Form->AlignLeftsB, Form->AlignHorzCentersB, Form->AlignRightsB, Form->AlignTopsB,
                         Form->AlignVertCentersB, Form->AlignBottomsB, Form->SpaceHorzB, Form->SpaceVertB,
                         Form->CenterHorzB, Form->CenterVertB, Form->SameWidthB, Form->SameHeightB})
    got.push_back(b->ImageIndex());
  // Comparing whole vectors prints both lists on failure, which shows at once whether two pictures
  // were swapped.
  EXPECT_EQ(got, images);
}

TEST_F(DesignerResource, TextAndFrameToolBarsTagsKindsImagesAndItems) {
  // One expected control. Style has a meaning for buttons only; combo box rows hold a filler value
  // that isn't compared.
  struct Row {
    TControl* Control;
    const char* Name;
    Integer Tag;
    TToolButtonStyle Style;  // for buttons
    Integer Image;           // -1 for combo boxes
  };
  // The table is built inside the test because it holds pointers into the form made for this test.
  // RotateB has tag 0 just like FontNameCB, so a tag alone doesn't identify a control here; the
  // rotation command number 30 sits on the items of its menu.
  const Row rows[] = {
      {Form->FontNameCB, "FontNameCB", 0, tbsButton, -1},
      {Form->FontSizeCB, "FontSizeCB", 1, tbsButton, -1},
      {Form->BoldB, "BoldB", 2, tbsCheck, 20},
      {Form->ItalicB, "ItalicB", 3, tbsCheck, 21},
      {Form->UnderlineB, "UnderlineB", 4, tbsCheck, 22},
      {Form->FontColorB, "FontColorB", 5, tbsButton, 23},
      {Form->HighlightB, "HighlightB", 6, tbsButton, 24},
      {Form->RotateB, "RotateB", 0, tbsDropDown, 64},
      {Form->TextAlignLeftB, "TextAlignLeftB", 7, tbsCheck, 25},
      {Form->TextAlignCenterB, "TextAlignCenterB", 8, tbsCheck, 26},
      {Form->TextAlignRightB, "TextAlignRightB", 9, tbsCheck, 27},
      {Form->TextAlignBlockB, "TextAlignBlockB", 10, tbsCheck, 28},
      {Form->TextAlignTopB, "TextAlignTopB", 11, tbsCheck, 29},
      {Form->TextAlignMiddleB, "TextAlignMiddleB", 12, tbsCheck, 30},
      {Form->TextAlignBottomB, "TextAlignBottomB", 13, tbsCheck, 31},
      {Form->StyleCB, "StyleCB", 33, tbsButton, -1},
      {Form->FontB, "FontB", 43, tbsButton, 59},
      {Form->FrameTopB, "FrameTopB", 20, tbsCheck, 32},
      {Form->FrameBottomB, "FrameBottomB", 21, tbsCheck, 33},
      {Form->FrameLeftB, "FrameLeftB", 22, tbsCheck, 34},
      {Form->FrameRightB, "FrameRightB", 23, tbsCheck, 35},
      {Form->FrameAllB, "FrameAllB", 24, tbsButton, 36},
      {Form->FrameNoB, "FrameNoB", 25, tbsButton, 37},
      {Form->ShadowB, "ShadowB", 32, tbsCheck, 60},
      {Form->FillColorB, "FillColorB", 26, tbsButton, 38},
      {Form->FrameColorB, "FrameColorB", 27, tbsButton, 39},
      {Form->FrameStyleB, "FrameStyleB", 28, tbsButton, 40},
      {Form->FrameWidthCB, "FrameWidthCB", 29, tbsButton, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    ASSERT_NE(r.Control, nullptr);
    EXPECT_EQ(U8(r.Control->Name()), r.Name);
    EXPECT_EQ(r.Control->Tag(), r.Tag);
    // Each control sits on its tool bar (a combo box inside the bar's panel).
    TWinControl* bar = r.Image < 0 ? r.Control->Parent()->Parent() : r.Control->Parent();
    // The expected bar follows from the name: FrameWidthCB begins with Frame and belongs to the
    // frame bar, FontB doesn't and belongs to the text bar. ShadowB and FillColorB are on the
    // frame bar without the prefix, so they are named here.
    const bool frame = std::string(r.Name).rfind("Frame", 0) == 0 || r.Control == Form->ShadowB ||
                       r.Control == Form->FillColorB;
    EXPECT_EQ(bar, frame ? static_cast<TWinControl*>(Form->FrameTB) : Form->TextTB);
    // Combo boxes give null and skip the button checks.
    if (auto* b = ObjectAs<TToolButton>(r.Control)) {
      EXPECT_EQ(b->Style(), r.Style);
      EXPECT_EQ(b->ImageIndex(), r.Image);
    }
  }
  // The small arrow of this button opens the same menu whose items are checked below.
  EXPECT_EQ(Form->RotateB->DropdownMenu(), Form->RotationPopup);
  EXPECT_TRUE(Form->TextAlignLeftB->Grouped());

  // The two alignment groups are radio groups of their own, and the refresh can release them.
  Form->TextAlignRightB->Click();
  // The vertical button is pressed between two horizontal ones on purpose. If both sets were one
  // group, the next click on centre would release middle, and the check on TextAlignMiddleB would
  // fail.
  Form->TextAlignMiddleB->Click();
  Form->TextAlignCenterB->Click();
  EXPECT_TRUE(Form->TextAlignCenterB->Down());
  EXPECT_FALSE(Form->TextAlignRightB->Down());
  EXPECT_TRUE(Form->TextAlignMiddleB->Down());
  Form->TextAlignCenterB->SetDown(false);
  EXPECT_FALSE(Form->TextAlignCenterB->Down());

  // The lists are copied out as text, so their order and exact spelling are checked together.
  std::vector<std::string> sizes, widths;
  for (Integer i = 0; i < Form->FontSizeCB->Items()->Count(); ++i) sizes.push_back(U8((*Form->FontSizeCB->Items())[i]));
  for (Integer i = 0; i < Form->FrameWidthCB->Items()->Count(); ++i)
    widths.push_back(U8((*Form->FrameWidthCB->Items())[i]));
  EXPECT_EQ(sizes, (std::vector<std::string>{"5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                             "24", "26", "28", "36", "48", "72"}));
  // The widths are compared as text, so 0.1 and 0.5 have to be written with a decimal point.
  EXPECT_EQ(widths,
            (std::vector<std::string>{"0.1", "0.5", "1", "1.5", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  // The key under which the font box keeps its recently used fonts. Changing it would leave a
  // user's stored list behind.
  EXPECT_EQ(Form->FontNameCB->MRURegKey(), u"\\Software\\Diva Rirazez\\MRUFont");
  EXPECT_EQ(Form->FontNameCB->DropDownCount(), 12);

  // Rotation items: tag 30 and the angle as help context.
  const Integer angles[] = {0, 45, 90, 180, 270};
  // The five items share one tag, so the angle is what tells them apart: the item at index 3
  // carries 180 and the one at index 4 carries 270.
  for (Integer i = 0; i < 5; ++i) {
    TMenuItem* it = Form->RotationPopup->Items()->Items(i);
    EXPECT_EQ(it->Tag(), 30);
    EXPECT_EQ(it->HelpContext(), angles[i]);
  }
  // The field R270MI carries the same angle as the last item of the menu.
  EXPECT_EQ(Form->R270MI->HelpContext(), 270);
  // Dot-matrix styles: tags 34 to 42.
  ASSERT_EQ(Form->DMPPopup->Items()->Count(), 9);
  // The tags run on from the position: the first item has 34 and the ninth 34 + 8 = 42. Moving an
  // item without changing its tag breaks this.
  for (Integer i = 0; i < 9; ++i) EXPECT_EQ(Form->DMPPopup->Items()->Items(i)->Tag(), 34 + i);
  EXPECT_EQ(Form->N15cpiMI->Caption(), u"15 cpi");
}

TEST_F(DesignerResource, BandMenuAndPalette) {
  TMenuItem* root = Form->BandsPopup->Items();
  // Twenty entries: 18 kinds of band, a separator and the submenu for vertical bands.
  ASSERT_EQ(root->Count(), 20);
  const char* names[] = {"ReportTitleMI", "ReportSummaryMI", "PageHeaderMI", "PageFooterMI", "HeaderMI",
                         "FooterMI", "MasterDataMI", "DetailDataMI", "SubdetailDataMI", "Data4levelMI",
                         "Data5levelMI", "Data6levelMI", "GroupHeaderMI", "GroupFooterMI", "ChildMI",
                         "ColumnHeaderMI", "ColumnFooterMI", "OverlayMI"};
  // Tag and position are the same number, 0 for ReportTitleMI up to 17 for OverlayMI. A new kind
  // of band put in the middle would shift the tags after it and the vertical ones derived from
  // them.
  for (Integer i = 0; i < 18; ++i) {
    EXPECT_EQ(U8(root->Items(i)->Name()), names[i]);
    EXPECT_EQ(root->Items(i)->Tag(), i);
  }
  EXPECT_TRUE(root->Items(18)->IsLine());
  TMenuItem* vertical = root->Items(19);
  EXPECT_EQ(vertical, Form->VerticalbandsMI);
  std::vector<Integer> tags;
  for (Integer i = 0; i < vertical->Count(); ++i) tags.push_back(vertical->Items(i)->Tag());
  // A vertical tag is 100 plus the position in the main list: ChildMI is at 14, and ChildMI1 has
  // 114. The numbers left out belong to kinds that have no vertical entry, such as 109 to 111 for
  // the fourth to sixth data levels.
  EXPECT_EQ(tags, (std::vector<Integer>{104, 105, 106, 107, 108, 112, 113, 114}));
  EXPECT_EQ(Form->ChildMI1->Tag(), 114);

  // The palette: the select button down, the fixed buttons tagged 1000, one per row.
  TToolButton* select = Form->ObjectSelectB;
  // The palette starts with nothing to insert, so the select button is the one pressed.
  EXPECT_TRUE(select->Down());
  EXPECT_EQ(select->ImageIndex(), 0);
  // The five buttons share one tag, so the image is what tells them apart in this table.
  const std::vector<std::pair<TToolButton*, Integer>> fixed = {
      {Form->HandToolB, 27}, {Form->ZoomToolB, 28}, {Form->TextToolB, 29}, {Form->FormatToolB, 30},
      {Form->ObjectBandB, 1}};
  for (const auto& [b, image] : fixed) {
    EXPECT_EQ(b->Tag(), 1000);
    EXPECT_EQ(b->ImageIndex(), image);
    EXPECT_EQ(b->Style(), tbsCheck);
    // Being grouped makes the buttons release one another; the wrap flag ends the row after each
    // button.
    EXPECT_TRUE(b->Grouped() && b->Wrap());
    EXPECT_EQ(b->Parent(), Form->ObjectsTB1);
  }
  // The select button isn't in the table above, so this click shows that it belongs to the same
  // group: pressing another tool has to release it.
  Form->HandToolB->Click();
  EXPECT_FALSE(select->Down());
  EXPECT_TRUE(Form->HandToolB->Down());
}

TEST_F(DesignerResource, TheWindowsFrame) {
  EXPECT_EQ(Form->Caption(), u"Designer");
  EXPECT_EQ(Form->Width(), 1057);
  EXPECT_EQ(Form->Height(), 610);
  EXPECT_EQ(Form->Font()->Name(), u"Tahoma");
  // A negative height gives the size of the characters without the leading above them. At 96 dpi,
  // 11 pixels are 11 * 72 / 96 = 8.25, which is about 8 points.
  EXPECT_EQ(Form->Font()->Height(), -11);
  // With key preview on, the form sees a key before the focused control does.
  EXPECT_TRUE(Form->KeyPreview());
  EXPECT_TRUE(Form->ShowHint());

  TStatusBar* sb = Form->StatusBar;
  EXPECT_EQ(sb->Align(), alBottom);
  EXPECT_EQ(sb->Height(), 19);
  ASSERT_EQ(sb->PanelCount(), 3);
  EXPECT_EQ(sb->Panels(0)->Width(), 75);
  EXPECT_EQ(sb->Panels(1)->Width(), 230);
  // The middle panel is drawn by code, so text set on it isn't painted by the status bar itself.
  EXPECT_EQ(sb->Panels(1)->Style(), psOwnerDraw);
  EXPECT_EQ(sb->Panels(2)->Width(), 50);
  EXPECT_EQ(sb->Panels(0)->Style(), psText);

  // Both bars share these settings; they differ in the edge they are aligned to, checked after the
  // loop.
  for (TControlBar* bar : {Form->DockTop, Form->DockBottom}) {
    EXPECT_TRUE(bar->AutoSize());
    EXPECT_EQ(bar->RowSize(), 27);
    EXPECT_TRUE(bar->DockSite());
  }
  EXPECT_EQ(Form->DockTop->Align(), alTop);
  EXPECT_EQ(Form->DockBottom->Align(), alBottom);
  // These are the captions set by CreateControls. ApplyCaptions isn't called in this test, and it
  // may replace them with texts from the resource table.
  const std::vector<std::pair<TToolBar*, const char16_t*>> bars = {{Form->StandardTB, u"Standard"},
                                                                   {Form->TextTB, u"Text"},
                                                                   {Form->FrameTB, u"Frame"},
                                                                   {Form->AlignTB, u"Align"},
                                                                   {Form->ExtraToolsTB, u"Extra Tools"}};
  for (const auto& [tb, caption] : bars) {
    SCOPED_TRACE(U8(tb->Name()));
    EXPECT_EQ(tb->Parent(), Form->DockTop);
    EXPECT_EQ(tb->Caption(), caption);
    EXPECT_TRUE(tb->Flat());
    EXPECT_TRUE(tb->AutoSize());
    EXPECT_EQ(tb->ButtonHeight(), 23);
    // The dock drag kind lets the user pull a bar off and drop it on another dock site.
    EXPECT_EQ(tb->DragKind(), dkDock);
  }
  // The five bars lie in two rows of the top bar, none over another.
  EXPECT_EQ(Form->DockTop->RowCount(), 2);

  // The parents decide the layout. Both left sites are aligned to the left, but the first lies on
  // the form itself, outside BackPanel, and the second inside that panel, so the two can't be
  // exchanged.
  const std::vector<std::pair<TfrxDockSite*, TWinControl*>> sites = {{Form->LeftDockSite1, Form.get()},
                                                                     {Form->LeftDockSite2, Form->BackPanel},
                                                                     {Form->RightDockSite, Form->BackPanel},
                                                                     {Form->CodeDockSite, Form->CodePanel}};
  for (const auto& [site, parent] : sites) {
    EXPECT_EQ(site->Parent(), parent) << U8(site->Name());
    EXPECT_TRUE(site->DockSite());
  }
  EXPECT_EQ(Form->LeftDockSite1->Align(), alLeft);
  EXPECT_EQ(Form->LeftDockSite2->Align(), alLeft);
  EXPECT_EQ(Form->RightDockSite->Align(), alRight);
  EXPECT_EQ(Form->CodeDockSite->Align(), alBottom);
  // The limit keeps the site under the code from growing past 350 pixels.
  EXPECT_EQ(Form->CodeDockSite->Constraints()->MaxHeight(), 350);
  // BackPanel takes what the aligned controls on the form leave free.
  EXPECT_EQ(Form->BackPanel->Align(), alClient);
  EXPECT_EQ(Form->ObjectsTB1->Align(), alLeft);
  EXPECT_EQ(Form->TabPanel->Parent(), Form->BackPanel);
  EXPECT_EQ(Form->TabPanel->Align(), alTop);
  EXPECT_TRUE(Form->TabPanel->AutoSize());
  EXPECT_EQ(Form->Panel1->Parent(), Form->TabPanel);

  EXPECT_EQ(Form->TopRuler->Parent(), Form->ScrollBoxPanel);
  // The height of the top ruler and the width of the left one push the page down by 22 and right
  // by 21. The surface test counts on the same two numbers in its expected origin.
  EXPECT_EQ(Form->TopRuler->Height(), 22);
  EXPECT_EQ(Form->LeftRuler->Width(), 21);
  EXPECT_TRUE(Form->LeftRuler->Vertical());
  EXPECT_FALSE(Form->TopRuler->Vertical());
  TfrxScrollBox* box = Form->ScrollBox;
  EXPECT_EQ(box->Parent(), Form->ScrollBoxPanel);
  EXPECT_EQ(box->Align(), alClient);
  EXPECT_EQ(box->BorderStyle(), bsNone);
  EXPECT_EQ(box->Color(), clGray);
  for (TControlScrollBar* b : {box->HorzScrollBar(), box->VertScrollBar()}) {
    EXPECT_EQ(b->Margin(), 10);
    // With tracking on, the content moves while the thumb is being dragged and not just when it is
    // let go.
    EXPECT_TRUE(b->Tracking());
  }

  using V = std::vector<std::string>;
  EXPECT_EQ(Form->CodeTB->Parent(), Form->CodePanel);
  // The language label and its box sit together in LangPanel, so the bar lists the panel and not
  // the two controls.
  EXPECT_EQ(BarEntries(Form->CodeTB), (V{"LangPanel", "|", "OpenScriptB", "SaveScriptB", "|", "RunScriptB",
                                         "RunToCursorB", "StepScriptB", "StopScriptB", "EvaluateB", "BreakPointB"}));
  EXPECT_EQ(Form->LangL->Caption(), u"Language:");
  EXPECT_EQ(Form->LangCB->Parent(), Form->LangL->Parent());
  EXPECT_EQ(Form->OpenScriptB->ImageIndex(), 100);
  EXPECT_EQ(Form->BreakPointB->ImageIndex(), 107);

  // The timer starts switched off, so nothing fires until other code enables it; from then on the
  // interval is one second.
  EXPECT_FALSE(Form->Timer->Enabled());
  EXPECT_EQ(Form->Timer->Interval(), 1000u);
  // The casts give the four dialogs one common type for the list. The option keeps the current
  // directory unchanged when the user browses elsewhere, so relative paths go on working.
  for (TOpenDialog* d : {Form->OpenDialog, static_cast<TOpenDialog*>(Form->SaveDialog), Form->OpenScriptDialog,
                         static_cast<TOpenDialog*>(Form->SaveScriptDialog)})
    EXPECT_TRUE(d->Options().Contains(ofNoChangeDir)) << U8(d->Name());
  // The loop above sees this dialog as an open dialog, so its real type is checked separately.
  EXPECT_NE(ObjectAs<TSaveDialog>(Form->SaveScriptDialog), nullptr);
  // Everything belongs to the form.
  for (TComponent* c : std::initializer_list<TComponent*>{Form->Timer, Form->MainMenu, Form->BandsPopup, Form->CutMI1,
                                                           Form->ScaleCB, Form->LangL})
    EXPECT_EQ(c->Owner(), Form.get());
}

TEST_F(DesignerResource, CaptionsByNumberAndAgainAfterALanguageChange) {
  // This has to come before the table below, because the rows copy the texts at the moment the
  // table is built.
  Form->ApplyCaptions();
  // A sample from every kind of target.
  struct Row {
    Integer Id;
    String Text;
  };
  // Number 2428 appears twice: once for the command and once for the menu item that takes its
  // caption from it.
  const std::vector<Row> rows = {
      {2300, Form->OpenScriptB->Hint()},     {2305, Form->EvaluateB->Hint()},   {2306, Form->LangL->Caption()},
      {2307, Form->AlignTB->Caption()},      {2308, Form->AlignLeftsB->Hint()}, {2319, Form->SameHeightB->Hint()},
      {2320, Form->TextTB->Caption()},       {2321, Form->StyleCB->Hint()},     {2329, Form->RotateB->Hint()},
      {2336, Form->TextAlignBottomB->Hint()}, {2337, Form->FrameTB->Caption()}, {2348, Form->FrameWidthCB->Hint()},
      {2349, Form->StandardTB->Caption()},   {2350, Form->NewB->Hint()},        {2361, Form->PasteB->Hint()},
      {2363, Form->UndoB->Hint()},           {2370, Form->ScaleCB->Hint()},     {2371, Form->ExtraToolsTB->Caption()},
      {2372, Form->ObjectSelectB->Hint()},   {2377, Form->ObjectBandB->Hint()}, {2378, Form->FileMenu->Caption()},
      {2380, Form->FindCmd->Caption()},      {2383, Form->ReportMenu->Caption()}, {2388, Form->ToolbarsCmd->Caption()},
      {2400, Form->OptionsCmd->Caption()},   {2401, Form->HelpMenu->Caption()}, {2404, Form->TabOrderMI->Caption()},
      {2405, Form->UndoCmd->Caption()},      {2428, Form->ExitCmd->Caption()},  {2428, Form->ExitMI->Caption()},
      {2429, Form->ReportTitleMI->Caption()}, {2446, Form->OverlayMI->Caption()}, {2447, Form->VerticalbandsMI->Caption()},
      {2455, Form->ChildMI1->Caption()},     {2456, Form->R0MI->Caption()},     {2460, Form->R270MI->Caption()},
      {2461, Form->FontB->Hint()},           {2462, Form->BoldMI->Caption()},   {2470, Form->N15cpiMI->Caption()},
      {2471, Form->OpenDialog->Filter()},    {2472, Form->OpenScriptDialog->Filter()},
      {2473, Form->SaveScriptDialog->Filter()}, {2474, Form->ConnectionsMI->Caption()},
      {2476, Form->BreakPointB->Hint()},     {2477, Form->RunToCursorB->Hint()}, {2478, Form->AddChildMI->Caption()},
  };
  // The number is printed on failure, since the texts alone don't say which entry was wrong.
  for (const Row& r : rows) EXPECT_EQ(U8(r.Text), U8(Txt(r.Id))) << r.Id;
  // The rows compare the controls with the table, which would also pass if both held the same
  // wrong text. These two literals tie the result to real words.
  EXPECT_EQ(Form->AddChildMI->Caption(), u"Add child band");
  EXPECT_EQ(Form->AboutCmd->Caption(), u"About DiraZezari...");

  // Every command's caption by its number.
  const Integer ids[] = {2405, 2406, 2407, 2408, 2409, 2412, 2413, 2414, 2415, 2416, 2417, 2418, 2419, 2420, 2421,
                         2422, 2423, 2424, 2426, 2427, 2428, 2410, 2411, 2380, 2382, 2381, 2384, 2425, 2386, 2385,
                         2397, 2398, 2399, 2400, 2402, 2403, 2389, 2390, 2391, 2392, 2393, 2394, 2395, 2396, 2388};
  for (Integer i = 0; i < 45; ++i)
    EXPECT_EQ(U8(ObjectAs<TCustomAction>(Form->ActionList->Actions(i))->Caption()), U8(Txt(ids[i]))) << ids[i];

  // A command button keeps its hint when its command changes state (the toolbar refresh
  // enables and disables commands all the time).
  Form->CutCmd->SetEnabled(false);
  Form->CutCmd->SetEnabled(true);
  // The button has a hint text of its own, number 2359, while the command's caption is 2407. A
  // state change that copied the command's texts to the button would overwrite this hint.
  EXPECT_EQ(Form->CutB->Hint(), Txt(2359));

  // A language file replaces texts: ApplyCaptions again takes them, commands pass theirs to
  // their menu items.
  TfrxResources* res = GetResourceTable();
  // The old texts have to be read before the first Add, which replaces them.
  const String oldCut = res->GetTextById(2407), oldHint = res->GetTextById(2359), oldBand = res->GetTextById(2429);
  // Add takes the number as text, while the lookup takes it as an integer; both reach the same
  // entry.
  res->Add(u"2407", u"Ausschneiden");
  res->Add(u"2359", u"Ausschneiden (Knopf)");
  res->Add(u"2429", u"Berichtstitel");
  Form->ApplyCaptions();
  // The table is restored before the checks, so a failing check can't leave German texts in it. It
  // also shows that the controls keep the captions they were given and don't read the table again.
  res->Add(u"2407", oldCut);
  res->Add(u"2359", oldHint);
  res->Add(u"2429", oldBand);
  // One number feeds three places: the command takes the text, and the items in the main menu and
  // the page's pop-up follow it. The button's hint comes from its own number.
  EXPECT_EQ(Form->CutCmd->Caption(), u"Ausschneiden");
  EXPECT_EQ(Form->CutMI->Caption(), u"Ausschneiden");
  EXPECT_EQ(Form->CutMI1->Caption(), u"Ausschneiden");
  EXPECT_EQ(Form->CutB->Hint(), u"Ausschneiden (Knopf)");
  EXPECT_EQ(Form->ReportTitleMI->Caption(), u"Berichtstitel");
}

TEST_F(DesignerResource, AltXClosesTheWindowAndNothingElseHasAHandler) {
  bool closed = false;
  // The handler is set before the form is shown, and it only notes that closing was asked for; it
  // leaves the close action as it is.
  Form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  // The form has to be visible before a control on it can take the focus for the key press below.
  Form->Show();
  ProcessPendingEvents();
  ASSERT_TRUE(Form->Visible());
  // Every other command is left to the window that owns the controls.
  for (Integer i = 0; i < Form->ActionList->ActionCount(); ++i) {
    TContainedAction* a = Form->ActionList->Actions(i);
    // The handler is turned into a bool that says whether one is set. The comparison works both
    // ways: ExitCmd must have one and the other 44 must not.
    EXPECT_EQ(static_cast<bool>(a->OnExecute), a == Form->ExitCmd) << U8(a->Name());
  }
  // The focus goes to a control inside the form, so the key has to find its way from there to the
  // form's command.
  Form->ScrollBox->SetFocus();
  SimulateKey(Form->ScrollBox, 'X', {ssAlt});
  // Pending events are handled first, so that a close still waiting in the queue is finished
  // before the checks.
  ProcessPendingEvents();
  // The two checks differ: the first shows that the close went through the form's OnClose, the
  // second that the window really went away.
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Form->Visible());
}
