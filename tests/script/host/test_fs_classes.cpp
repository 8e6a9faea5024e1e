// Classes registered from C++: published properties, registered properties, index and default
// properties, methods of both handler styles, constructors, events; stale handles and
// adapters that outlive their script.
#include <vector>

#include "platform/automation/ComObj.h"
#include "platform/classes/TypInfo.h"
#include "script/host/fs_ievents.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

// Runs short scripts against C++ objects and compares what the script variables, the host fields
// and the call log hold afterwards. Scripts reach the thing in two ways: the published list below
// gives them its fields, and RegisterTestClasses adds the members that need handler code.
// Registration goes through Tagged before Run or Compile, because Compile removes items that carry
// no owner tag. Handlers and tests share the global gCalls, so a test that compares it has to
// clear it first.
class TTestThing : public TComponent {
  FENWIC_CLASS(TTestThing, TComponent)
 public:
  explicit TTestThing(TComponent* AOwner) : TComponent(AOwner) {}
  // The thing passes itself as Sender, so a script handler sees the object that fired.
  void Fire() { CallEvent(FOnChange, this); }
  Integer FCount = 0;
  String FCaption;
  bool FActive = false;
  double FRatio = 0;
  TNotifyEvent FOnChange;
  // Four empty strings from the start. The Items handler accepts indexes 0 to 3 with a literal 4,
  // so the two numbers have to change together.
  std::vector<String> FItems = std::vector<String>(4);
};

// These names are what scripts use: t.Count reads and writes FCount with no handler in between.
// FItems is left out, so scripts reach it through the Items handler alone.
FENWIC_PUBLISHED(TTestThing, TComponent) {
  P.Field(u"Count", &TTestThing::FCount);
  P.Field(u"Caption", &TTestThing::FCaption);
  P.Field(u"Active", &TTestThing::FActive);
  P.Field(u"Ratio", &TTestThing::FRatio);
  P.Field(u"OnChange", &TTestThing::FOnChange);
}

namespace {

// Names in the order the handlers of Doubled, Items and Twice received them. It lives as long as
// the process and other tests add to it too, for instance by reading Doubled in a with block.
std::vector<std::string> gCalls;

// Registers base classes before derived ones, since each class names its parent by text. Pass it
// to Tagged, not directly to the script, or the next Compile drops the classes again.
void RegisterTestClasses(TfsScript& s) {
  // The class-library module registers TObject and TComponent for every script already;
  // these stand-ins only matter for a script without it.
  if (TfsClassVariable* obj = s.AddClass(TObject::StaticClass(), String())) {
    // CreateClass supplies the class to instantiate, so one constructor handler can serve derived
    // classes as well. The new object goes back to the script as a Variant made by ObjectToVar.
    obj->AddConstructor(u"constructor Create", [](TObject*, TClass, const String&, TfsMethodHelper* c) {
      return ObjectToVar(c->CreateClass()->Create(nullptr));
    });
    // Handlers return a Variant even for a procedure, hence the 0 that carries no meaning.
    obj->AddMethod(u"procedure Free", [](TObject* inst, TClass, const String&, TfsMethodHelper*) {
      delete inst;
      return Variant(0);
    });
    obj->AddMethod(u"function ClassName: String", [](TObject* inst, TClass, const String&, TfsMethodHelper*) {
      return Variant(String(inst->ClassType()->Name));
    });
  }
  if (TfsClassVariable* comp = s.AddClass(TComponent::StaticClass(), u"TObject")) {
    // The first script argument becomes the owner of the new component.
    comp->AddConstructor(u"constructor Create(AOwner: TComponent)",
                         [](TObject*, TClass, const String&, TfsMethodHelper* c) {
                           return ObjectToVar(c->CreateClass()->Create(VarToObjectAs<TComponent>(c->GetVParam(0))));
                         });
  }
  TfsClassVariable* t = s.AddClass(TTestThing::StaticClass(), u"TComponent");
  // Only a getter is given, which makes the property read-only: assigning to t.Doubled is a
  // compile error, as IndexPropertyErrors checks. With FCount 21 it yields 42.
  t->AddProperty(u"Doubled", u"Integer", [](TObject* inst, TClass, const String& name) {
    gCalls.push_back(U8(name));
    return Variant(static_cast<TTestThing*>(inst)->FCount * 2);
  });
  // One handler serves both directions and tells them apart by the name: ITEMS.SET for a write,
  // ITEMS.GET for a read. Parameter 0 is the index and, for a write, parameter 1 is the new value.
  // The range check comes before both uses, so index 4 or -1 raises EListError and leaves the
  // vector untouched.
  auto items = [](TObject* inst, TClass, const String& name, TfsMethodHelper* c) -> Variant {
    gCalls.push_back(U8(name));
    auto* th = static_cast<TTestThing*>(inst);
    const Integer i = c->GetVParam(0).AsInteger();
    if (i < 0 || i >= 4) throw EListError(u"List index out of bounds");
    if (name == u"ITEMS.SET") th->FItems[static_cast<size_t>(i)] = VarToStr(c->GetVParam(1));
    return Variant(th->FItems[static_cast<size_t>(i)]);
  };
  // Being the default property lets a script write t[1] for t.Items[1]; both forms arrive in the
  // same handler under the same name.
  t->AddDefaultProperty(u"Items", u"Integer", u"String", items);
  // The declared signature is what the compiler checks calls against, so the handler can read both
  // parameters without counting them.
  t->AddMethod(u"function Sum(a, b: Integer): Integer", [](TObject*, TClass, const String&, TfsMethodHelper* c) {
    return VarAdd(c->GetVParam(0), c->GetVParam(1));
  });
  // Both names after var are var parameters, so both values go back to the caller. The first value
  // has to be saved before it is overwritten: 1 and 2 become 2 and 1, while without the copy both
  // would end up as 2.
  t->AddMethod(u"procedure Swap(var a, b: Integer)", [](TObject*, TClass, const String&, TfsMethodHelper* c) {
    const Variant a = c->GetVParam(0);
    c->SetVParam(0, c->GetVParam(1));
    c->SetVParam(1, a);
    return Variant(0);
  });
  // Old-style handler: arguments in an array, var parameters written back from it.
  t->AddMethod(u"function Twice(var x: Integer; y: Integer): Integer",
               [](TObject*, TClass, const String& name, Variant& params) {
                 gCalls.push_back(U8(name));
                 // The new x is stored in the array, from where it returns to the script's
                 // variable: 21 becomes 42.
                 params.ElementRef({0}) = VarMul(params.GetElement({0}), Variant(2));
                 // y is a value parameter, so this 999 must not reach the script. The tests pass y
                 // = 5 and expect to find 5 afterwards.
                 params.ElementRef({1}) = Variant(999);
                 return params.GetElement({0});
               });
  // The call goes script to host and back to script: the assigned handler runs before this
  // returns, so hits has its new value in the next statement.
  t->AddMethod(u"procedure Fire", [](TObject* inst, TClass, const String&, TfsMethodHelper*) {
    static_cast<TTestThing*>(inst)->Fire();
    return Variant(0);
  });
  // Make is the factory of the adapter that lets a script procedure be called as a TNotifyEvent.
  t->AddEvent(u"OnChange", TfsNotifyEvent::Make);
}

// The test reads c1 to c9 by name. The other three sources repeat these steps in the same order,
// because the call log is compared with a single expected list; a step added here has to be added
// to each of them. Reading t.Items[1] + t[0] gives 'onezero', which shows that the indexed and the
// default form reach the same strings.
const char* const PascalClasses = R"(var hits, c1, c2, c3, c4, c5, c6, c7, c8, c9, a, b, y: Variant;
procedure Changed(Sender: TObject);
begin
  hits := hits + 1;
end;
var t: TTestThing;
begin
  hits := 0;
  t := TTestThing.Create(nil);
  t.Count := 21; t.Caption := 'cap'; t.Active := True; t.Ratio := 0.5;
  c1 := t.Doubled;
  t.Items[0] := 'zero'; t[1] := 'one';
  c2 := t.Items[1] + t[0];
  c3 := t.Sum(2, 3);
  a := 1; b := 2; t.Swap(a, b); c4 := IntToStr(a) + IntToStr(b);
  a := 21; y := 5; c5 := t.Twice(a, y); c9 := IntToStr(a) + '/' + IntToStr(y);
  t.OnChange := @Changed;
  t.Fire; t.Fire;
  c6 := hits;
  c7 := t.ClassName;
  c8 := t.Active and (t.Ratio = 0.5) and (t.Caption = 'cap');
  t.Free;
end.
)";

// Same steps in C++ syntax: the handler is taken with &Changed, and the delete statement takes the
// place of t.Free.
const char* const CppClasses = R"(Variant hits, c1, c2, c3, c4, c5, c6, c7, c8, c9, a, b, y;
void Changed(TObject Sender) { hits = hits + 1; }
TTestThing t;
{
  hits = 0;
  t = new TTestThing(nil);
  t.Count = 21; t.Caption = "cap"; t.Active = true; t.Ratio = 0.5;
  c1 = t.Doubled;
  t.Items[0] = "zero"; t[1] = "one";
  c2 = t.Items[1] + t[0];
  c3 = t.Sum(2, 3);
  a = 1; b = 2; t.Swap(a, b); c4 = IntToStr(a) + IntToStr(b);
  a = 21; y = 5; c5 = t.Twice(a, y); c9 = IntToStr(a) + "/" + IntToStr(y);
  t.OnChange = &Changed;
  t.Fire; t.Fire;
  c6 = hits;
  c7 = t.ClassName;
  c8 = t.Active && (t.Ratio == 0.5) && (t.Caption == "cap");
  delete t;
}
)";

// Nothing is declared here, so variables come from their first use. The hits inside the Sub has to
// be the main program's variable, or c6 would not become 2. Strings are joined with & instead of
// +.
const char* const BasicClasses = R"(Sub Changed(Sender)
  hits = hits + 1
End Sub
hits = 0
t = New TTestThing(nil)
t.Count = 21
t.Caption = "cap"
t.Active = True
t.Ratio = 0.5
c1 = t.Doubled
t.Items[0] = "zero"
t[1] = "one"
c2 = t.Items[1] & t[0]
c3 = t.Sum(2, 3)
a = 1
b = 2
t.Swap(a, b)
c4 = IntToStr(a) & IntToStr(b)
a = 21
y = 5
c5 = t.Twice(a, y)
c9 = IntToStr(a) & "/" & IntToStr(y)
t.OnChange = AddressOf Changed
t.Fire
t.Fire
c6 = hits
c7 = t.ClassName
c8 = t.Active And (t.Ratio = 0.5) And (t.Caption = "cap")
Delete t
)";

// The variables are undeclared here too, and Sender has no type, yet the function still has to be
// accepted as a notify handler.
const char* const JScriptClasses = R"(function Changed(Sender) { hits = hits + 1; }
hits = 0;
t = new TTestThing(nil);
t.Count = 21; t.Caption = "cap"; t.Active = true; t.Ratio = 0.5;
c1 = t.Doubled;
t.Items[0] = "zero"; t[1] = "one";
c2 = t.Items[1] + t[0];
c3 = t.Sum(2, 3);
a = 1; b = 2; t.Swap(a, b); c4 = IntToStr(a) + IntToStr(b);
a = 21; y = 5; c5 = t.Twice(a, y); c9 = IntToStr(a) + "/" + IntToStr(y);
t.OnChange = &Changed;
t.Fire; t.Fire;
c6 = hits;
c7 = t.ClassName;
c8 = t.Active && (t.Ratio == 0.5) && (t.Caption == "cap");
delete t;
)";

}  // namespace

// Each language gets its own script object, and the name streamed after each check tells which of
// them failed.
TEST(ScriptClasses, SameProgramInFourLanguages) {
  struct Lang {
    const char16_t* Name;
    const char* Source;
  };
  for (const Lang& l : {Lang{u"PascalScript", PascalClasses}, Lang{u"C++Script", CppClasses},
                        Lang{u"BasicScript", BasicClasses}, Lang{u"JScript", JScriptClasses}}) {
    // Without this the second language would find the first one's six names still in the list.
    gCalls.clear();
    Script s(l.Name);
    s.Tagged(RegisterTestClasses);
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c1"), "42") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c2"), "onezero") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c3"), "5") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c4"), "21") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c5"), "42") << U8(l.Name);
    // The var parameter took the handler's value back; the value parameter did not.
    EXPECT_EQ(s.Str(u"c9"), "42/5") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c6"), "2") << U8(l.Name);
    EXPECT_EQ(s.Str(u"c7"), "TTestThing") << U8(l.Name);
    EXPECT_TRUE(s.Var(u"c8").AsBoolean()) << U8(l.Name);
    // Two writes come from t.Items[0] and t[1], two reads from the c2 expression. Sum, Swap and
    // Fire do not log, so they are missing from the list although they were called.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"DOUBLED", "ITEMS.SET", "ITEMS.SET", "ITEMS.GET", "ITEMS.GET", "TWICE"}))
        << U8(l.Name);
  }
}

TEST(ScriptClasses, HostObjectsPublishedBooleansAndEnumerations) {
  Script s;
  s.Tagged(RegisterTestClasses);
  // The thing lives on the stack and the script only knows it by name, so the script text must not
  // free it.
  TTestThing thing(nullptr);
  thing.FActive = true;
  thing.FCount = 7;
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Thing", &thing); });
  ASSERT_EQ(s.Run(Text({"var b, n: Variant;", "begin b := Thing.Active; n := Thing.Count; Thing.Caption := 'set'; end."})),
            "");
  // The published bool has to arrive as a Boolean Variant, not as the number 1.
  EXPECT_TRUE(s.Var(u"b").IsBoolean());
  EXPECT_EQ(s.Str(u"n"), "7");
  EXPECT_EQ(U8(thing.FCaption), "set");
}

// After t.Free the variable still holds the old object reference. Its next use must fail as a
// script exception, which Run turns into text with the prefix "run: ".
TEST(ScriptClasses, FreedObjectRaisesInsteadOfCrashing) {
  Script s;
  s.Tagged(RegisterTestClasses);
  const std::string r = s.Run(Text({"var t: TTestThing;", "begin", "  t := TTestThing.Create(nil);", "  t.Free;",
                                    "  t.Count := 1;", "end."}));
  // rfind with start position 0 matches at the beginning only, so this is a prefix test.
  EXPECT_EQ(r.rfind("run: ", 0), 0u) << r;
  EXPECT_NE(r.find("no longer valid"), std::string::npos) << r;
}

TEST(ScriptClasses, EventAdapterOutlivingItsScriptCallsNothing) {
  // Declared outside the block so that it outlives the script, and with it whatever OnChange still
  // holds.
  TTestThing thing(nullptr);
  {
    Script s;
    s.Tagged(RegisterTestClasses);
    s.Tagged([&](TfsScript& x) { x.AddObject(u"Thing", &thing); });
    ASSERT_EQ(s.Run(Text({"var hits: Integer;", "procedure P(Sender: TObject); begin hits := hits + 1; end;",
                          "begin Thing.OnChange := @P; Thing.Fire; end."})),
              "");
    EXPECT_EQ(s.Str(u"hits"), "1");
    // Clear empties the script while the script object itself still exists; the end of the block
    // then covers its destruction. These are two separate ways for an event to lose its handler.
    s.S.Clear();
    thing.Fire();  // the adapter is gone: nothing runs
  }
  thing.Fire();  // the script is gone
  SUCCEED();
}

// A wrong handler value is found when the assignment runs, not when it compiles, hence the "run: "
// prefix. Assigning nil has to leave the host's event empty, not bound to an adapter that does
// nothing.
TEST(ScriptClasses, EventErrorsAndRemoval) {
  Script s;
  s.Tagged(RegisterTestClasses);
  TTestThing thing(nullptr);
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Thing", &thing); });
  EXPECT_EQ(s.Run(Text({"var x: Integer;", "begin Thing.OnChange := 'x'; end."})),
            "run: Event handler must be a procedure");
  EXPECT_EQ(s.Run(Text({"procedure P(Sender: TObject); begin end;",
                        "begin Thing.OnChange := @P; Thing.OnChange := nil; end."})),
            "");
  EXPECT_FALSE(static_cast<bool>(thing.FOnChange));
}

// These cases only compile, so t never needs an object. Each Compile drops the t of the one
// before, which is why one script can serve them all. Positions are line:column, both counted from
// 1.
TEST(ScriptClasses, IndexPropertyErrors) {
  Script s;
  s.Tagged(RegisterTestClasses);
  // Column 19 is the dot after Items, where an opening bracket was needed.
  EXPECT_EQ(s.Compile(Text({"var t: TTestThing; x: Variant;", "begin x := t.Items.Count; end."})),
            "Index required at 2:19");
  EXPECT_EQ(s.Compile(Text({"var t: TComponent; x: Variant;", "begin x := t[0]; end."})),
            "Class TComponent does not have a default property at 2:14");
  // Too few and too many arguments are both reported at the opening parenthesis, column 12.
  EXPECT_EQ(s.Compile(Text({"var t: TTestThing;", "begin t.Sum(1); end."})), "Not enough actual parameters at 2:12");
  EXPECT_EQ(s.Compile(Text({"var t: TTestThing;", "begin t.Sum(1, 2, 3); end."})), "Too many actual parameters at 2:12");
  // The position lies just behind the unknown name, which fills columns 9 to 15.
  EXPECT_EQ(s.Compile(Text({"var t: TTestThing;", "begin t.Nothing := 1; end."})),
            "Undeclared identifier: 'Nothing' at 2:16");
  // Here the start of the whole left side is reported: t stands in column 7.
  EXPECT_EQ(s.Compile(Text({"var t: TTestThing;", "begin t.Doubled := 1; end."})),
            "Left side cannot be assigned to at 2:7");
}

TEST(ScriptClasses, LateBindingOfVariantsAndWith) {
  Script s;
  s.Tagged(RegisterTestClasses);
  TTestThing thing(nullptr);
  thing.FCount = 9;
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Thing", &thing); });
  // v is Null while compiled: the path v.Count is compiled again when it first runs.
  ASSERT_EQ(s.Run(Text({"var v: Variant; n, m: Integer;", "begin", "  v := Thing;", "  n := v.Count;",
                        "  with Thing do begin Count := 11; m := Doubled; end;", "end."})),
            "");
  EXPECT_EQ(s.Str(u"n"), "9");
  EXPECT_EQ(s.Str(u"m"), "22");
  // The assignment inside with went to the host object, and Doubled then saw the new count: 11 * 2
  // = 22.
  EXPECT_EQ(thing.FCount, 11);
  // A with over a Variant: names the script does not know are bound to the object late.
  Script b(u"BasicScript");
  b.Tagged(RegisterTestClasses);
  b.Tagged([&](TfsScript& x) { x.AddObject(u"Thing", &thing); });
  ASSERT_EQ(b.Run(u"o = Thing\r\nWith o\r\n  Count = 3\r\nEnd With\r\n"), "");
  // Had Count become a new script variable, the field would still be 11.
  EXPECT_EQ(thing.FCount, 3);
}

namespace {

// An automation object whose members are found by name at run time. The property handlers capture
// this, so they are tied to this one instance and its FValue.
class TTestCalc : public TAutomationObject {
 public:
  TTestCalc() : TAutomationObject(u"Test.Calc") {
    DefineMethod(u"Add", [](const TVariantArgs& a) { return VarAdd(a[0], a[1]); }, 2, 2);
    DefineProperty(
        u"Value", [this](const TVariantArgs&) { return FValue; }, [this](const TVariantArgs&, const Variant& v) { FValue = v; });
  }
  Variant FValue = Variant(0);
};

}  // namespace

TEST(ScriptClasses, AutomationObjectsAreCalledLateBound) {
  // The registry is global, so the name stays known until it is unregistered at the end. The
  // function makes a new object for each request.
  RegisterAutomationServer(u"Test.Calc", [] { return new TTestCalc; });
  for (const char16_t* lang : {u"PascalScript", u"BasicScript"}) {
    Script s(lang);
    const String src = String(lang) == u"PascalScript"
                           ? u"var o: Variant; r, v: Variant;\r\nbegin\r\n  o := CreateOleObject('Test.Calc');\r\n"
                             u"  r := o.Add(2, 3);\r\n  o.Value := 7;\r\n  v := o.Value;\r\nend.\r\n"
                           : u"o = CreateOleObject(\"Test.Calc\")\r\nr = o.Add(2, 3)\r\no.Value = 7\r\nv = o.Value\r\n";
    ASSERT_EQ(s.Run(src), "") << U8(lang);
    EXPECT_EQ(s.Str(u"r"), "5");
    EXPECT_EQ(s.Str(u"v"), "7");
    // This program is Pascal in both rounds, so its result is checked only in the PascalScript
    // round.
    const std::string err =
        s.Run(u"var o: Variant;\r\nbegin\r\n  o := CreateOleObject('Test.Calc');\r\n  o.Missing(1);\r\nend.\r\n");
    if (String(lang) == u"PascalScript") {
      // Only the beginning of the error code is compared; the name of the absent member must
      // appear in the message too.
      EXPECT_EQ(err.rfind("run: OLE error 8002", 0), 0u) << err;
      EXPECT_NE(err.find("Missing"), std::string::npos) << err;
    }
  }
  Script s;
  const std::string err = s.Run(u"var o: Variant;\r\nbegin\r\n  o := CreateOleObject('No.Such');\r\nend.\r\n");
  EXPECT_EQ(err.rfind("run: ", 0), 0u);
  UnregisterAutomationServer(u"Test.Calc");
}

TEST(ScriptClasses, ComponentsOfAForm) {
  // A component of a class that is neither registered nor a form class is ignored.
  Script s;
  TTestThing owner(nullptr);
  owner.SetName(u"Owner1");
  // This has to come before RegisterTestClasses: the thing's class is still unknown to the script,
  // so no item named Owner1 may appear.
  s.Tagged([&](TfsScript& x) { x.AddComponent(&owner); });
  EXPECT_EQ(s.S.Find(u"Owner1"), nullptr);
  s.Tagged(RegisterTestClasses);
  // The owner frees the child, so the test does not delete it.
  auto* child = new TTestThing(&owner);
  child->SetName(u"Child1");
  child->FCount = 4;
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Owner1", &owner); });
  // A member that the class lacks is looked up among the components the object owns.
  ASSERT_EQ(s.Run(Text({"var n: Integer;", "begin n := Owner1.Child1.Count; end."})), "");
  EXPECT_EQ(s.Str(u"n"), "4");
}
