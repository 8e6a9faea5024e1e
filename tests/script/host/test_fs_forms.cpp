// The forms module, offscreen: scripts in the four languages build a dialog, run it modally and
// handle its events; constants; a form of data-aware stand-in controls handed to a script.
#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "platform/classes/TypInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// SetUp runs before each test body, so the application object is initialized before any form or
// control is created. Several tests can share one process, so Initialize has to tolerate being
// called again.
struct FormsFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// A host procedure that clicks a control once the event loop runs (inside ShowModal).
void RegisterClickLater(TfsScript& s) {
  // ShowModal does not return to the script until the dialog closes, so a script cannot click its
  // own button while the dialog is open. The click is therefore queued first and runs from the
  // event loop that ShowModal starts. The script must call ClickLater before ShowModal; the other
  // way round, nothing would end the dialog.
  s.AddMethod(u"procedure ClickLater(C: TObject)", [](TObject*, TClass, const String&, TfsMethodHelper* c) {
    // An object reference reaches the host as a number. The queued call keeps this handle rather
    // than a pointer, because the control could be freed before the call runs.
    const THandle32 h = static_cast<THandle32>(c->GetVParam(0).AsInteger());
    Application->QueueCall([h] {
      // The handle is resolved only when the queued call runs. If the lookup yields no control,
      // the click is skipped.
      if (auto* ctl = ObjectAs<TControl>(TObject::FromHandle(h))) ctl->Click();
    });
    return Variant(0);
  });
}

// Lang selects the script language and Source holds the whole program. The test reads results by
// variable name, so each program must leave its results in r1, r2, par, bounds and texts, and its
// objects in F, E and B.
struct TFormsLangCase {
  const char16_t* Lang;
  const char* Source;
};

// The four programs perform the same steps in the same order, so one set of expectations serves
// them all; a change to one has to be made in the others. Each takes E out of the form and frees
// it before freeing F, because F owns E and would otherwise destroy it first.
const TFormsLangCase kDialog[] = {
    {u"PascalScript", R"(var F: TForm; E: TEdit; C: TCheckBox; CB: TComboBox; B, B2: TButton;
  r1, r2, par, bounds, texts: Variant;
procedure B2Click(Sender: TObject);
begin
  F.ModalResult := mrCancel;
end;
begin
  F := TForm.Create(nil);
  F.Caption := 'Script dialog'; F.BorderStyle := bsDialog;
  E := TEdit.Create(F); E.Parent := F; E.Text := 'hello';
  C := TCheckBox.Create(F); C.Parent := F; C.Checked := True; C.Caption := 'Check';
  CB := TComboBox.Create(F); CB.Parent := F; CB.Items.Add('one'); CB.Items.Add('two'); CB.ItemIndex := 1;
  B := TButton.Create(F); B.Parent := F; B.ModalResult := mrOk; B.Caption := 'OK';
  B2 := TButton.Create(F); B2.Parent := F; B2.OnClick := @B2Click;
  E.SetBounds(10, 20, 100, 24);
  bounds := IntToStr(E.Left) + ',' + IntToStr(E.Top) + ',' + IntToStr(E.Width) + ',' + IntToStr(E.Height);
  texts := E.Text + VarToStr(C.Checked) + CB.Text + IntToStr(CB.ItemIndex);
  ClickLater(B);
  r1 := F.ShowModal;
  ClickLater(B2);
  r2 := F.ShowModal;
  E.Parent := nil;
  par := VarToStr(E.Parent);
  E.Free;
  F.Free;
end.)"},
    {u"C++Script", R"(TForm F; TEdit E; TCheckBox C; TComboBox CB; TButton B, B2;
Variant r1, r2, par, bounds, texts;
void B2Click(TObject Sender) { F.ModalResult = mrCancel; }
{
  F = new TForm(nil);
  F.Caption = "Script dialog"; F.BorderStyle = bsDialog;
  E = new TEdit(F); E.Parent = F; E.Text = "hello";
  C = new TCheckBox(F); C.Parent = F; C.Checked = true; C.Caption = "Check";
  CB = new TComboBox(F); CB.Parent = F; CB.Items.Add("one"); CB.Items.Add("two"); CB.ItemIndex = 1;
  B = new TButton(F); B.Parent = F; B.ModalResult = mrOk; B.Caption = "OK";
  B2 = new TButton(F); B2.Parent = F; B2.OnClick = &B2Click;
  E.SetBounds(10, 20, 100, 24);
  bounds = IntToStr(E.Left) + "," + IntToStr(E.Top) + "," + IntToStr(E.Width) + "," + IntToStr(E.Height);
  texts = E.Text + VarToStr(C.Checked) + CB.Text + IntToStr(CB.ItemIndex);
  ClickLater(B);
  r1 = F.ShowModal;
  ClickLater(B2);
  r2 = F.ShowModal;
  E.Parent = nil;
  par = VarToStr(E.Parent);
  delete E;
  delete F;
})"},
    {u"BasicScript", R"(Sub B2Click(Sender)
  F.ModalResult = mrCancel
End Sub
F = New TForm(nil)
F.Caption = "Script dialog"
F.BorderStyle = bsDialog
E = New TEdit(F)
E.Parent = F
E.Text = "hello"
C = New TCheckBox(F)
C.Parent = F
C.Checked = True
C.Caption = "Check"
CB = New TComboBox(F)
CB.Parent = F
CB.Items.Add("one")
CB.Items.Add("two")
CB.ItemIndex = 1
B = New TButton(F)
B.Parent = F
B.ModalResult = mrOk
B.Caption = "OK"
B2 = New TButton(F)
B2.Parent = F
B2.OnClick = AddressOf B2Click
E.SetBounds(10, 20, 100, 24)
bounds = IntToStr(E.Left) & "," & IntToStr(E.Top) & "," & IntToStr(E.Width) & "," & IntToStr(E.Height)
texts = E.Text & VarToStr(C.Checked) & CB.Text & IntToStr(CB.ItemIndex)
ClickLater(B)
r1 = F.ShowModal
ClickLater(B2)
r2 = F.ShowModal
E.Parent = nil
par = VarToStr(E.Parent)
Delete E
Delete F
)"},
    {u"JScript", R"(function B2Click(Sender) { F.ModalResult = mrCancel; }
F = new TForm(nil);
F.Caption = "Script dialog"; F.BorderStyle = bsDialog;
E = new TEdit(F); E.Parent = F; E.Text = "hello";
C = new TCheckBox(F); C.Parent = F; C.Checked = true; C.Caption = "Check";
CB = new TComboBox(F); CB.Parent = F; CB.Items.Add("one"); CB.Items.Add("two"); CB.ItemIndex = 1;
B = new TButton(F); B.Parent = F; B.ModalResult = mrOk; B.Caption = "OK";
B2 = new TButton(F); B2.Parent = F; B2.OnClick = &B2Click;
E.SetBounds(10, 20, 100, 24);
bounds = IntToStr(E.Left) + "," + IntToStr(E.Top) + "," + IntToStr(E.Width) + "," + IntToStr(E.Height);
texts = E.Text + VarToStr(C.Checked) + CB.Text + IntToStr(CB.ItemIndex);
ClickLater(B);
r1 = F.ShowModal;
ClickLater(B2);
r2 = F.ShowModal;
E.Parent = nil;
par = VarToStr(E.Parent);
delete E;
delete F;
)"},
};

}  // namespace

TEST_F(FormsFixture, ScriptsBuildAndRunADialogInFourLanguages) {
  for (const TFormsLangCase& l : kDialog) {
    SCOPED_TRACE(U8(l.Lang));
    Script s(l.Lang);
    // The registration comes before Run because each source calls ClickLater.
    s.Tagged(RegisterClickLater);
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "");
    // B carries ModalResult mrOk, so clicking it closes the dialog with 1 and needs no handler.
    EXPECT_EQ(s.Str(u"r1"), "1");
    // B2 has no ModalResult of its own. Its handler sets the form's ModalResult to mrCancel, which
    // gives 2. As the same form is shown twice, this also proves that the 1 from the first run
    // does not carry over.
    EXPECT_EQ(s.Str(u"r2"), "2");
    // A nil object reference turns into the text 0, since references are held as numbers.
    EXPECT_EQ(s.Str(u"par"), "0");
    EXPECT_EQ(s.Str(u"bounds"), "10,20,100,24");
    // The pieces are the edit text hello, the checked state True, the combo text two and the item
    // index 1. Indexes start at zero, so 1 selects the second item.
    EXPECT_EQ(s.Str(u"texts"), "helloTruetwo1");
    // The script freed the form and the edit it took out of the form.
    for (const char16_t* v : {u"F", u"E", u"B"}) {
      // The variables keep their numbers after the objects are gone. A nonzero value shows that
      // the object was created, and the failed lookup shows that it was destroyed. No program
      // frees B itself; it goes with its owner F.
      const Integer h = s.Var(v).AsInteger();
      EXPECT_NE(h, 0);
      EXPECT_EQ(TObject::FromHandle(static_cast<THandle32>(h)), nullptr) << U8(v);
    }
  }
}

TEST_F(FormsFixture, ShowHideCloseSequenceAndListBoxes) {
  Script s;
  // The handlers append one letter each to log, so the string records the order of events. CL
  // picks caHide through its var parameter, which keeps the form alive for the second Show.
  // MultiSelect is set before the selections so that selecting item 2 does not clear item 0.
  ASSERT_EQ(s.Run(Text({"var F: TForm; L: TListBox; log, vis, sel: String;",
                        "procedure CQ(Sender: TObject; var CanClose: Boolean); begin log := log + 'q'; end;",
                        "procedure CL(Sender: TObject; var Action: Integer); begin log := log + 'c'; Action := caHide; end;",
                        "procedure SH(Sender: TObject); begin log := log + 's'; end;",
                        "begin",
                        "  F := TForm.Create(nil); F.OnCloseQuery := @CQ; F.OnClose := @CL; F.OnShow := @SH;",
                        "  L := TListBox.Create(F); L.Parent := F; L.MultiSelect := True;",
                        "  L.Items.Add('a'); L.Items.Add('b'); L.Items.Add('c');",
                        "  F.Show; vis := VarToStr(F.Visible);",
                        "  L.Selected[0] := True; L.Selected[2] := True;",
                        "  sel := IntToStr(L.SelCount) + VarToStr(L.Selected[1]) + VarToStr(L.Selected[2]);",
                        "  F.Close; vis := vis + VarToStr(F.Visible);",
                        "  F.Show; F.Hide; vis := vis + VarToStr(F.Visible);",
                        "  F.Free;",
                        "end."})),
            "");
  // The first Show gives s, Close asks the query handler (q) and then the close handler (c), and
  // the second Show gives s again. Hide adds nothing, because it bypasses both closing events.
  EXPECT_EQ(s.Str(u"log"), "sqcs");
  // Visible is read after Show, after Close and after Hide, in that order.
  EXPECT_EQ(s.Str(u"vis"), "TrueFalseFalse");
  // Items 0 and 2 are selected, so the count is 2, item 1 reads False and item 2 reads True.
  EXPECT_EQ(s.Str(u"sel"), "2FalseTrue");
}

TEST_F(FormsFixture, ConstantsUnlistedEventsAndHostileCalls) {
  Script s;
  struct TConst {
    const char16_t* Name;
    Integer Value;
  };
  // Members of set types have bit values here, so that they can be combined: ssCtrl is 4 (bit 2),
  // ssDouble is 64 (bit 6) and akBottom is 8 (bit 3). Plain enumerations such as bsSizeToolWin
  // keep their ordinals. crSize and crSizeAll are two names for one cursor value.
  for (const TConst& c : {TConst{u"mrOk", 1}, TConst{u"mrYesToAll", 14}, TConst{u"crHourGlass", -11},
                          TConst{u"crSize", -22}, TConst{u"crSizeAll", -22}, TConst{u"VK_F1", 112},
                          TConst{u"VK_F12", 123}, TConst{u"VK_NUMPAD9", 105}, TConst{u"VK_SCROLL", 145},
                          TConst{u"ssCtrl", 4}, TConst{u"ssDouble", 64}, TConst{u"bsSizeToolWin", 5},
                          TConst{u"taCenter", 2}, TConst{u"alClient", 5}, TConst{u"akBottom", 8},
                          TConst{u"biHelp", 8}, TConst{u"caMinimize", 3}, TConst{u"poDesktopCenter", 5},
                          TConst{u"csOwnerDrawVariable", 4}, TConst{u"fsStayOnTop", 3}}) {
    // This has to be an assertion, because the next line dereferences the result of Find.
    ASSERT_NE(s.S.Find(c.Name), nullptr) << U8(c.Name);
    EXPECT_EQ(s.S.Find(c.Name)->Value().AsInteger(), c.Value) << U8(c.Name);
  }
  // These two names must stay unknown to scripts; Find returns null for a name that is not
  // registered.
  EXPECT_EQ(s.S.Find(u"VK_LBUTTON"), nullptr);
  EXPECT_EQ(s.S.Find(u"mrClose"), nullptr);
  // An edit's change event is not available to scripts.
  const std::string e = s.Compile(Text({"procedure P(Sender: TObject); begin end;", "var E: TEdit;",
                                        "begin E := TEdit.Create(nil); E.OnChange := @P; end."}));
  // Calling rfind with position 0 matches only at the start of the string, so it works as a prefix
  // test and whatever follows the identifier is left open.
  EXPECT_EQ(e.rfind("Undeclared identifier: 'OnChange'", 0), 0u) << e;

  ASSERT_EQ(s.Run(Text({"var x: String;", "begin x := Application.ExeName; end."})), "");
  // readlink does not terminate what it writes. The zeroed buffer and the length of one less than
  // its size guarantee a terminator.
  char exe[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(s.Str(u"x"), std::string(exe));

  struct TBad {
    const char* Body;
    const char* Error;
  };
  // Body goes between begin and end of a small program. Errors raised while the script runs start
  // with "run: ", and where only that prefix is given, any such error passes. The font is assigned
  // to Parent through the Variant x, so the mismatch appears at run time rather than at compile
  // time. The last case expects extreme bounds to be accepted without an error.
  const TBad bad[] = {
      {"F := TForm.Create(nil); try F.Show; F.ShowModal; finally F.Free; end;",
       "run: Cannot make a visible window modal"},
      {"F := TForm.Create(nil); L := TListBox.Create(F); L.Parent := F; try x := L.Selected[3]; finally F.Free; end;",
       "run: List index out of bounds (3)"},
      {"F := TForm.Create(nil); E := TEdit.Create(F); x := E.Font; try E.Parent := x; finally F.Free; end;", "run: "},
      {"E := TEdit.Create(nil); try E.SetBounds(-5, -5, -100, 2000000000); x := IntToStr(E.Width); finally E.Free; end;",
       ""},
  };
  for (const TBad& b : bad) {
    // A new Script for each case keeps a failed run from affecting the next one.
    Script t;
    const std::string got = t.Run(Utf8ToString(std::string("var F: TForm; E: TEdit; L: TListBox; x: Variant;\nbegin\n") +
                                               b.Body + "\nend.\n"));
    // An entry without error text needs its own branch: a prefix test against an empty string
    // matches any result, so it would let every error pass.
    if (*b.Error) EXPECT_EQ(got.rfind(b.Error, 0), 0u) << b.Body << "\n -> " << got;
    else EXPECT_EQ(got, "") << b.Body;
  }
}

// ---------------------------------------------------------------------------------------
// A form of data-aware controls, built in code, handed to a script.

namespace {

// Behaves as an ordinary edit with one extra string, which scripts reach as dbField through the
// publishing line below. Text and the other inherited members come from TEdit.
class TStandInDbEdit : public TEdit {
  FENWIC_CLASS(TStandInDbEdit, TEdit)
 public:
  explicit TStandInDbEdit(TComponent* AOwner) : TEdit(AOwner) {}
  String FField;
};

class TStandInDbCombo : public TComboBox {
  FENWIC_CLASS(TStandInDbCombo, TComboBox)
 public:
  explicit TStandInDbCombo(TComponent* AOwner) : TComboBox(AOwner) {}
  String FTable;
};

class TStandInDbButton : public TButton {
  FENWIC_CLASS(TStandInDbButton, TButton)
 public:
  explicit TStandInDbButton(TComponent* AOwner) : TButton(AOwner) {}
  String FGeneralTable;
};

// The constructor passes the form as owner and also sets it as parent: the owner frees the
// controls, while the parent is where they are displayed. The three pointers below therefore must
// not be deleted separately.
class TStandInPersonForm : public TForm {
  FENWIC_CLASS(TStandInPersonForm, TForm)
 public:
  explicit TStandInPersonForm(TComponent* AOwner) : TForm(AOwner) {
    // Scripts address the form and its controls by these component names, as in frmPerson.edName,
    // so renaming one breaks the script sources in the test.
    SetName(u"frmPerson");
    edName = new TStandInDbEdit(this);
    edName->SetName(u"edName");
    edName->SetParent(this);
    edName->FField = u"name";
    cbCity = new TStandInDbCombo(this);
    cbCity->SetName(u"cbCity");
    cbCity->SetParent(this);
    // Two items make index 1 valid for the scripts. Nothing is selected here, so ItemIndex starts
    // at -1.
    cbCity->Items()->Add(u"Oslo");
    cbCity->Items()->Add(u"Riga");
    bSave = new TStandInDbButton(this);
    bSave->SetName(u"bSave");
    bSave->SetParent(this);
    bSave->FGeneralTable = u"person";
  }
  TStandInDbEdit* edName;
  TStandInDbCombo* cbCity;
  TStandInDbButton* bSave;
};

}  // namespace

// The quoted name is what scripts write, and the member pointer is the storage that is read and
// written. Both directions are used by the test on dbGeneralTable.
FENWIC_PUBLISHED(TStandInDbEdit, TEdit) { P.Field(u"dbField", &TStandInDbEdit::FField); }
FENWIC_PUBLISHED(TStandInDbCombo, TComboBox) { P.Field(u"dbTable", &TStandInDbCombo::FTable); }
FENWIC_PUBLISHED(TStandInDbButton, TButton) { P.Field(u"dbGeneralTable", &TStandInDbButton::FGeneralTable); }
FENWIC_IMPLEMENT_CLASS(TStandInPersonForm, TForm)

TEST_F(FormsFixture, AFormOfDataAwareControlsDrivenByAScript) {
  // The form is created outside the loop, so it outlives both Script objects and carries the
  // changes made by the first script into the second.
  TStandInPersonForm form(nullptr);
  form.edName->SetText(u"Ann");
  for (const char16_t* lang : {u"PascalScript", u"JScript"}) {
    Script s(lang);
    s.Tagged([&](TfsScript& x) {
      // Each class is registered with the name of its C++ base class, and the scripts use
      // inherited members such as Text beside the published ones such as dbField.
      x.AddClass(TStandInDbEdit::StaticClass(), u"TEdit");
      x.AddClass(TStandInDbCombo::StaticClass(), u"TComboBox");
      x.AddClass(TStandInDbButton::StaticClass(), u"TButton");
      x.AddForm(&form);
    });
    const bool pascal = String(lang) == u"PascalScript";
    ASSERT_EQ(s.Run(pascal ? Text({"var r: String;", "begin",
                                   "  r := frmPerson.edName.Text + '/' + frmPerson.edName.dbField + '/' +",
                                   "       IntToStr(frmPerson.cbCity.ItemIndex) + '/' + frmPerson.bSave.dbGeneralTable;",
                                   "  frmPerson.edName.Text := 'Bob'; frmPerson.cbCity.ItemIndex := 1;",
                                   "  frmPerson.bSave.dbGeneralTable := 'people';",
                                   "end."})
                           : Text({"r = frmPerson.edName.Text + \"/\" + frmPerson.edName.dbField + \"/\" +",
                                   "    IntToStr(frmPerson.cbCity.ItemIndex) + \"/\" + frmPerson.bSave.dbGeneralTable;",
                                   "frmPerson.edName.Text = \"Bob\"; frmPerson.cbCity.ItemIndex = 1;",
                                   "frmPerson.bSave.dbGeneralTable = \"people\";"})),
              "");
    // The order of the languages matters. PascalScript sees the initial state, with -1 for no
    // selection, and then writes Bob, 1 and people. JScript reads those values back. Neither
    // script writes dbField, so it stays name.
    EXPECT_EQ(s.Str(u"r"), pascal ? "Ann/name/-1/person" : "Bob/name/1/people");
    // Reading the C++ objects directly shows that the script changed the host's own controls.
    EXPECT_EQ(U8(form.edName->Text()), "Bob");
    EXPECT_EQ(form.cbCity->ItemIndex(), 1);
    EXPECT_EQ(U8(form.bSave->FGeneralTable), "people");
  }
}

TEST_F(FormsFixture, ADialogBuiltByAScriptShowsItsControls) {
  Script s;
  ASSERT_EQ(s.Run(Text({"var F: TForm; L: TLabel; E: TEdit; C: TCheckBox; CB: TComboBox; B, B2: TButton;", "begin",
                        "  F := TForm.Create(nil); F.Caption := 'New person'; F.BorderStyle := bsDialog;",
                        "  F.ClientWidth := 320; F.ClientHeight := 170; F.Color := clBtnFace;",
                        "  L := TLabel.Create(F); L.Parent := F; L.Caption := 'Name:'; L.SetBounds(16, 20, 60, 20);",
                        "  E := TEdit.Create(F); E.Parent := F; E.SetBounds(90, 16, 210, 24); E.Text := 'Ann Smith';",
                        "  C := TCheckBox.Create(F); C.Parent := F; C.SetBounds(90, 52, 210, 22); C.Caption := 'Regular customer';",
                        "  C.Checked := True;",
                        "  CB := TComboBox.Create(F); CB.Parent := F; CB.SetBounds(90, 84, 210, 24);",
                        "  CB.Items.Add('Oslo'); CB.Items.Add('Riga'); CB.ItemIndex := 1;",
                        "  B := TButton.Create(F); B.Parent := F; B.SetBounds(140, 126, 75, 28); B.Caption := 'OK';",
                        "  B.ModalResult := mrOk;",
                        "  B2 := TButton.Create(F); B2.Parent := F; B2.SetBounds(225, 126, 75, 28); B2.Caption := 'Cancel';",
                        "  B2.ModalResult := mrCancel;",
                        "  F.Show;",
                        "end."})),
            "");
  // The script leaves F shown and does not free it, so the test turns the handle back into a
  // pointer and takes over its destruction.
  auto* form = ObjectAs<TForm>(TObject::FromHandle(static_cast<THandle32>(s.Var(u"F").AsInteger())));
  ASSERT_NE(form, nullptr);
  // Queued events, painting among them, are handled before the form's image is taken.
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(form, &shot);
  // The script asked for a client area of 320 by 170. Only a lower bound is checked, so a larger
  // image also passes.
  EXPECT_GE(shot.Width(), 320);
  EXPECT_GE(shot.Height(), 170);
  // A picture file is written only when this environment variable is set; otherwise getenv returns
  // null and the step is skipped.
  if (const char* file = std::getenv("FENWIC_SCRIPT_FORM_SCREENSHOT")) SaveControlScreenshot(form, Utf8ToString(file));
  // The controls were created with F as owner, so deleting the form frees them too.
  delete form;
}
