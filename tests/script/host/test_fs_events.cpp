// Event adapters: host events of real controls (offscreen) run script procedures, and the
// values the procedures leave in their by-reference parameters reach the host.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"
#include "script/host/fs_ievents.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// The event properties the forms module makes available; registered here for scripts whose
// registry lacks that module.
void RegisterEventClasses(TfsScript& s) {
  // Classes are added from ancestor to descendant, each naming its parent. The events are added
  // when AddClass returns a class; a null result skips them. Each Make is the factory that wraps a
  // script procedure for that event's signature.
  if (TfsClassVariable* c = s.AddClass(TControl::StaticClass(), u"TComponent")) {
    c->AddEvent(u"OnClick", TfsNotifyEvent::Make);
    c->AddEvent(u"OnMouseDown", TfsMouseEvent::Make);
    c->AddEvent(u"OnMouseMove", TfsMouseMoveEvent::Make);
    c->AddEvent(u"OnCanResize", TfsCanResizeEvent::Make);
  }
  if (TfsClassVariable* c = s.AddClass(TWinControl::StaticClass(), u"TControl")) {
    c->AddEvent(u"OnKeyDown", TfsKeyEvent::Make);
    c->AddEvent(u"OnKeyPress", TfsKeyPressEvent::Make);
  }
  // TEdit adds no events of its own: the tests assign OnKeyDown and OnMouseDown to an edit, and
  // these are found on the ancestors registered above.
  s.AddClass(TEdit::StaticClass(), u"TWinControl");
  if (TfsClassVariable* c = s.AddClass(TCustomForm::StaticClass(), u"TWinControl")) {
    c->AddEvent(u"OnClose", TfsCloseEvent::Make);
    c->AddEvent(u"OnCloseQuery", TfsCloseQueryEvent::Make);
  }
  s.AddClass(TForm::StaticClass(), u"TCustomForm");
  // The enumeration is added just when caFree is still unknown, so that names a script already has
  // are not declared twice. The close handlers below use it.
  if (!s.Find(u"caFree")) s.AddEnum(u"TCloseAction", u"caNone, caHide, caFree, caMinimize");
}

// The tests create real controls, so the application object is initialised before each of them.
struct EventsFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

// One program per language. Both sources use the same handler names and the same globals allow,
// shifts, buttons and moves, so one test body can drive and read either.
struct TLangCase {
  const char16_t* Lang;
  const char* Source;
};

// Each handler does what one host behaviour needs; `allow` decides the close query.
const TLangCase kHandlers[] = {
    {u"PascalScript", R"(var allow: Boolean; shifts, buttons, moves: String;
procedure KD(Sender: TObject; var Key: Integer; Shift: Integer);
begin
  if Key = 65 then Key := 0;
end;
procedure KP(Sender: TObject; var Key: String);
begin
  if Key = 'b' then Key := 'z';
  if Key = 'q' then Key := '';
end;
procedure MD(Sender: TObject; Button, Shift, X, Y: Integer);
begin
  buttons := buttons + IntToStr(Button) + '@' + IntToStr(X) + ',' + IntToStr(Y) + ';';
  shifts := IntToStr(Shift);
end;
procedure MM(Sender: TObject; Shift, X, Y: Integer);
begin
  moves := moves + IntToStr(X) + ',' + IntToStr(Y) + ';';
end;
procedure CR(Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean);
begin
  NewWidth := 123; NewHeight := NewHeight + 1;
end;
procedure CQ(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := allow;
end;
procedure CL(Sender: TObject; var Action: Integer);
begin
  Action := caFree;
end;
begin
  Edit1.OnKeyDown := @KD; Edit1.OnKeyPress := @KP;
  Edit1.OnMouseDown := @MD; Edit1.OnMouseMove := @MM; Edit1.OnCanResize := @CR;
  Form1.OnCloseQuery := @CQ; Form1.OnClose := @CL;
end.
)"},
    {u"JScript", R"(function KD(Sender, Key, Shift) { if (Key == 65) Key = 0; }
function KP(Sender, Key) { if (Key == "b") Key = "z"; if (Key == "q") Key = ""; }
function MD(Sender, Button, Shift, X, Y) {
  buttons = buttons + IntToStr(Button) + "@" + IntToStr(X) + "," + IntToStr(Y) + ";";
  shifts = IntToStr(Shift);
}
function MM(Sender, Shift, X, Y) { moves = moves + IntToStr(X) + "," + IntToStr(Y) + ";"; }
function CR(Sender, NewWidth, NewHeight, Resize) { NewWidth = 123; NewHeight = NewHeight + 1; }
function CQ(Sender, CanClose) { CanClose = allow; }
function CL(Sender, Action) { Action = caFree; }
allow = false; shifts = ""; buttons = ""; moves = "";
Edit1.OnKeyDown = &KD; Edit1.OnKeyPress = &KP;
Edit1.OnMouseDown = &MD; Edit1.OnMouseMove = &MM; Edit1.OnCanResize = &CR;
Form1.OnCloseQuery = &CQ; Form1.OnClose = &CL;
)"},
};

}  // namespace

// The script's main part just hooks the handlers; the host then raises each event and checks both
// what the handler recorded and what the host did with the changed parameters.
TEST_F(EventsFixture, AdaptersPassValuesAndCopyBackWhatTheHostUses) {
  for (const TLangCase& l : kHandlers) {
    SCOPED_TRACE(U8(l.Lang));
    // The form lives on the heap because the close action caFree makes the host delete it. It owns
    // the edit, which goes with it.
    auto* form = new TForm(nullptr);
    form->SetName(u"Form1");
    auto* edit = new TEdit(form);
    edit->SetName(u"Edit1");
    edit->SetParent(form);
    edit->SetBounds(5, 5, 80, 20);
    Script s(l.Lang);
    s.Tagged(RegisterEventClasses);
    // The objects must be known under these names before Run, since the sources refer to Form1 and
    // Edit1.
    s.Tagged([&](TfsScript& x) {
      x.AddObject(u"Form1", form);
      x.AddObject(u"Edit1", edit);
    });
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "");
    form->Show();
    edit->SetFocus();

    // Key-down Key := 0 suppresses the key; key-press replaces or (empty) suppresses it.
    SimulateKey(edit, 'A');
    // C passes the key-down handler unchanged and types a lower-case c.
    SimulateKey(edit, 'C');
    SimulateChar(edit, u'b');
    SimulateChar(edit, u'q');
    // A was stopped by Key := 0, C gave c, b was replaced by z, and q was dropped because its
    // handler left an empty string.
    EXPECT_EQ(U8(edit->Text()), "cz");

    // Mouse: the button number and the shift bits (Shift 1 and Ctrl 4 held).
    SimulateMouseDown(edit, mbRight, {ssShift, ssCtrl}, 3, 4);
    SimulateMouseUp(edit, mbRight, {ssShift, ssCtrl}, 3, 4);
    SimulateMouseMove(edit, {}, 7, 8);
    // The right button has number 1, followed by the position 3,4. A single entry also shows that
    // releasing the button did not call the handler again.
    EXPECT_EQ(s.Str(u"buttons"), "1@3,4;");
    const Integer shift = StrToInt(Utf8ToString(s.Str(u"shifts")));
    // The mask 7 keeps the three lowest bits: Shift 1 plus Ctrl 4 is 5, with bit 2 clear. Higher
    // bits may be set as well, so they are left out of this comparison.
    EXPECT_EQ(shift & 7, 5) << shift;
    EXPECT_EQ(shift & 128, 0);
    // A search rather than an equality, so further recorded moves do not fail the test.
    EXPECT_NE(s.Str(u"moves").find("7,8;"), std::string::npos) << s.Str(u"moves");

    // Can-resize: the host takes the handler's sizes.
    edit->SetBounds(5, 5, 50, 30);
    // The handler replaces the requested width 50 with 123 and adds 1 to the requested height 30.
    EXPECT_EQ(edit->Width(), 123);
    EXPECT_EQ(edit->Height(), 31);

    // Close query keeps the form; the close action frees it, so its handle then raises.
    s.S.SetVariables(u"allow", Variant(false));
    form->Close();
    EXPECT_TRUE(form->Visible());
    s.S.SetVariables(u"allow", Variant(true));
    // Taken while the form still exists; after the second Close the pointer must not be used, and
    // the handle is the way to ask whether the object is gone.
    const THandle32 h = form->Handle();
    form->Close();
    // Freeing on close may wait for the event queue, so the queue is emptied before the handle is
    // looked up.
    ProcessPendingEvents();
    EXPECT_EQ(TObject::FromHandle(h), nullptr);
    // This Run replaces the handler program, so it has to come after the event checks. The script
    // still knows Form1, and reading it must end in an error text instead of reaching the freed
    // form.
    const std::string r = s.Run(l.Lang == String(u"JScript") ? u"var c = Form1.Caption;" : u"var c: String; begin c := Form1.Caption; end.");
    EXPECT_NE(r.find("no longer valid"), std::string::npos) << r;
  }
}

TEST_F(EventsFixture, ReentrantEventCopiesBackWithoutRunningAgain) {
  // The handler raises its own event; the nested call does not run the procedure, but the
  // host's variable receives what the parameter holds at that moment (41, set before).
  TEdit edit(nullptr);
  // Declared before the script, like the edit, because the native method below captures both by
  // reference.
  Word nested = 0;
  Script s;
  s.Tagged(RegisterEventClasses);
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Edit1", &edit); });
  s.Tagged([&](TfsScript& x) {
    // Native code the handler can call in the middle of its own run. It raises the same event
    // again with 7, a value that would remain if nothing were copied back.
    x.AddMethod(u"procedure RaiseNested", [&](TObject*, TClass, const String&, TfsMethodHelper*) {
      Word k = 7;
      edit.KeyDown(k, {});
      nested = k;
      return Variant(0);
    });
  });
  // Key is set on both sides of the nested call, 41 before and 42 after, so the two host variables
  // show at which moment each was filled.
  ASSERT_EQ(s.Run(Text({"var runs: Integer;", "procedure KD(Sender: TObject; var Key: Integer; Shift: Integer);",
                        "begin runs := runs + 1; Key := 41; RaiseNested; Key := 42; end;",
                        "begin Edit1.OnKeyDown := @KD; end."})),
            "");
  Word key = 1;
  edit.KeyDown(key, {});
  // One run proves that the nested event did not enter the procedure. It also did not put its 7
  // into Key, or nested would not be 41; the outer call then returns the final 42.
  EXPECT_EQ(s.Str(u"runs"), "1");
  EXPECT_EQ(nested, 41);
  EXPECT_EQ(key, 42);
}

// Assigning a procedure with the wrong number of parameters succeeds; the mismatch shows when the
// event fires and the adapter reaches for a parameter that is not there.
TEST_F(EventsFixture, TooFewParametersRaiseTheListErrorAndExtraOnesKeepTheirDefaults) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  Script s;
  s.Tagged(RegisterEventClasses);
  s.Tagged([&](TfsScript& x) {
    x.AddObject(u"Edit1", edit);
    x.AddObject(u"Form1", &form);
  });
  ASSERT_EQ(s.Run(Text({"var extra: Variant;", "procedure KD(Sender: TObject); begin end;",
                        "procedure CR(Sender: TObject; var W, H: Integer); begin end;",
                        "procedure Clicked(Sender: TObject; More: Integer = 5); begin extra := More; end;",
                        "begin Edit1.OnKeyDown := @KD; Edit1.OnCanResize := @CR; Edit1.OnClick := @Clicked; end."})),
            "");
  Word key = 65;
  try {
    // KD declares Sender alone, at index 0, so the first missing parameter is Key at index 1.
    edit->KeyDown(key, {});
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(U8(e.Message()), "List index out of bounds (1)");
  }
  Integer w = 10, h = 10;
  bool resize = true;
  try {
    // CR has Sender, W and H at indexes 0 to 2, so the access to Resize fails at index 3.
    edit->OnCanResize(edit, w, h, resize);
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(U8(e.Message()), "List index out of bounds (3)");
  }
  // The event supplies Sender and nothing else, so More keeps its declared default 5.
  edit->OnClick(edit);
  EXPECT_EQ(s.Str(u"extra"), "5");
}

// Copies of the handlers are kept outside the script's scope, so they can be called while the
// script lives, after it is compiled again and after it is destroyed.
TEST_F(EventsFixture, AdaptersAfterTheirScriptCallNothingAndReassignmentKeepsTheOldOne) {
  // The form and its edit are declared outside the inner block so that they, and the handlers
  // stored in them, outlive the script.
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  TKeyEvent oldKeyDown;
  TNotifyEvent oldClick;
  {
    Script s;
    s.Tagged(RegisterEventClasses);
    s.Tagged([&](TfsScript& x) {
      x.AddObject(u"Edit1", edit);
      x.AddObject(u"Form1", &form);
      // Called by the script between its two assignments to OnKeyDown, so the copy holds the
      // adapter for A before B takes its place.
      x.AddMethod(u"procedure SaveOld", [&](TObject*, TClass, const String&, TfsMethodHelper*) {
        oldKeyDown = edit->OnKeyDown;
        return Variant(0);
      });
    });
    // Each procedure leaves its own trace: A, B and Nt add 1, 10 and 100 to n, and the others
    // change a parameter or add 1000, so a handler that runs when it should not can be recognised.
    ASSERT_EQ(s.Run(Text({"var n: Integer;",
                          "procedure A(Sender: TObject; var Key: Integer; Shift: Integer); begin n := n + 1; Key := 0; end;",
                          "procedure B(Sender: TObject; var Key: Integer; Shift: Integer); begin n := n + 10; end;",
                          "procedure P(Sender: TObject; var Key: String); begin Key := 'p'; end;",
                          "procedure M(Sender: TObject; Button, Shift, X, Y: Integer); begin n := n + 1000; end;",
                          "procedure MM(Sender: TObject; Shift, X, Y: Integer); begin n := n + 1000; end;",
                          "procedure C(Sender: TObject; var Action: Integer); begin Action := 0; end;",
                          "procedure Q(Sender: TObject; var CanClose: Boolean); begin CanClose := False; end;",
                          "procedure R(Sender: TObject; var W, H: Integer; var Resize: Boolean); begin W := 1; end;",
                          "procedure Nt(Sender: TObject); begin n := n + 100; end;",
                          "procedure ClearClick; begin Edit1.OnClick := nil; end;",
                          "procedure ClearClickByText; begin Edit1.OnClick := '0'; end;",
                          "begin",
                          "  Edit1.OnKeyDown := @A; SaveOld; Edit1.OnKeyDown := @B; Edit1.OnKeyPress := @P;",
                          "  Edit1.OnMouseDown := @M; Edit1.OnMouseMove := @MM; Edit1.OnCanResize := @R; Edit1.OnClick := @Nt;",
                          "  Form1.OnClose := @C; Form1.OnCloseQuery := @Q;",
                          "end."})),
              "");
    // Reassigning left the first adapter with the script: both still run.
    Word k = 65;
    // A adds 1 to n and clears the key; the current handler B then adds 10 and leaves the key
    // alone, which gives 11.
    oldKeyDown(edit, k, {});
    EXPECT_EQ(k, 0);
    k = 65;
    edit->OnKeyDown(edit, k, {});
    EXPECT_EQ(k, 65);
    EXPECT_EQ(s.Str(u"n"), "11");
    // nil and the text "0" store an empty handler.
    oldClick = edit->OnClick;
    s.S.CallFunction(u"ClearClick", Variant());
    EXPECT_FALSE(static_cast<bool>(edit->OnClick));
    // Put back so that the second way of clearing also starts from a handler that is set.
    edit->OnClick = oldClick;
    s.S.CallFunction(u"ClearClickByText", Variant());
    EXPECT_FALSE(static_cast<bool>(edit->OnClick));
    // Clearing the property did not disable the copied handler: it still reaches Nt, and n goes
    // from 11 to 111.
    oldClick(edit);
    EXPECT_EQ(s.Str(u"n"), "111");
    // Compiling again frees the procedures and with them their adapters.
    ASSERT_EQ(s.Compile(Text({"begin end."})), "");
    k = 65;
    // A would have set the key to 0, so an unchanged 65 shows that it no longer runs.
    oldKeyDown(edit, k, {});
    EXPECT_EQ(k, 65);
  }
  // The script is gone: every adapter's native handler does nothing and leaves the values.
  Word k = 65;
  oldKeyDown(edit, k, {});
  edit->OnKeyDown(edit, k, {});
  EXPECT_EQ(k, 65);
  Char ch = u'x';
  // P would have turned the character into p.
  edit->OnKeyPress(edit, ch);
  EXPECT_EQ(ch, u'x');
  // The mouse and click handlers return no value, so the requirement here is that the calls come
  // back without reaching the destroyed script.
  edit->OnMouseDown(edit, mbLeft, {}, 1, 1);
  edit->OnMouseMove(edit, {}, 1, 1);
  oldClick(edit);
  Integer w = 10, h = 10;
  bool resize = true;
  // R would have set the width to 1.
  edit->OnCanResize(edit, w, h, resize);
  EXPECT_EQ(w, 10);
  TCloseAction action = caHide;
  // C would have set the action to 0, which is caNone, so starting from caHide makes a change
  // visible.
  form.OnClose(&form, action);
  EXPECT_EQ(action, caHide);
  bool canClose = true;
  // Q would have set the flag to False, so it starts as true.
  form.OnCloseQuery(&form, canClose);
  EXPECT_TRUE(canClose);
}
