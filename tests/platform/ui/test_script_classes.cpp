// The classes scripts create and operate by name: registration, ancestry and the published
// properties and events they reach, with their kinds, types and defaults.
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

// One expected property of a class. A row that stops after Writable expects the property to
// declare no default at all, which is a different claim from a default of 0: Left stops there,
// while ItemIndex of the combo box spells out true and -1.
struct TPropCase {
  const char16_t* Name;
  TTypeKind Kind;
  const char16_t* TypeName;  // the type's name (the class name for an object property)
  bool Writable;
  bool HasDefault = false;
  // Holds an ordinal, so Boolean defaults are written as 1 or 0 and BorderStyle's as its
  // enumerator. It is compared only when HasDefault is true.
  Int64 Default = 0;
};

struct TClassCase {
  const char16_t* Name;
  // Any class further up the chain satisfies this, not just the direct parent, because Inherits
  // walks the whole chain.
  const char16_t* Ancestor;
  bool Creatable;  // a script creates it with Create(AOwner)
  std::vector<TPropCase> Props;
};

// Follows the Parent links and compares names. The walk starts at Cls itself, so a class counts as
// its own ancestor, and a null Cls gives false without entering the loop.
bool Inherits(TClass Cls, const String& Ancestor) {
  for (TClass c = Cls; c; c = c->Parent)
    if (Ancestor == c->Name) return true;
  return false;
}

// For an object property the name comes from the class behind the type, so Font gives "TFont". If
// the type carries no class the result is empty, which matches no row of the table, so the
// comparison fails instead of a null pointer being followed.
String TypeNameOf(PPropInfo P) {
  if (P->Kind() == tkClass) return P->PropType->ClassType ? String(P->PropType->ClassType->Name) : String();
  return P->PropType->Name;
}

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid for both tests that loop over it. A class with an empty property list is still
// checked for registration and ancestry.
const std::vector<TClassCase>& Cases() {
  static const std::vector<TClassCase> cases = {
      {u"TControl", u"TComponent", false,
       {{u"Parent", tkClass, u"TWinControl", true},
        {u"Left", tkInteger, u"Integer", true},
        {u"Top", tkInteger, u"Integer", true},
        {u"Width", tkInteger, u"Integer", true},
        {u"Height", tkInteger, u"Integer", true},
        {u"Caption", tkUString, u"string", true},
        {u"Visible", tkEnumeration, u"Boolean", true, true, 1},
        {u"Enabled", tkEnumeration, u"Boolean", true, true, 1},
        {u"Color", tkInteger, u"TColor", true},
        {u"Font", tkClass, u"TFont", true},
        {u"Cursor", tkInteger, u"TCursor", true, true, 0},
        {u"OnCanResize", tkMethod, u"TCanResizeEvent", true},
        {u"OnClick", tkMethod, u"TNotifyEvent", true},
        {u"OnDblClick", tkMethod, u"TNotifyEvent", true},
        {u"OnMouseDown", tkMethod, u"TMouseEvent", true},
        {u"OnMouseMove", tkMethod, u"TMouseMoveEvent", true},
        {u"OnMouseUp", tkMethod, u"TMouseEvent", true},
        {u"OnResize", tkMethod, u"TNotifyEvent", true}}},
      {u"TWinControl", u"TControl", false,
       {{u"OnEnter", tkMethod, u"TNotifyEvent", true},
        {u"OnExit", tkMethod, u"TNotifyEvent", true},
        {u"OnKeyDown", tkMethod, u"TKeyEvent", true},
        {u"OnKeyPress", tkMethod, u"TKeyPressEvent", true},
        {u"OnKeyUp", tkMethod, u"TKeyEvent", true}}},
      {u"TCustomControl", u"TWinControl", false, {}},
      {u"TGraphicControl", u"TControl", false, {}},
      {u"TGroupBox", u"TWinControl", true, {{u"Caption", tkUString, u"string", true}}},
      {u"TLabel", u"TControl", true,
       {{u"Caption", tkUString, u"string", true}, {u"OnClick", tkMethod, u"TNotifyEvent", true}}},
      {u"TEdit", u"TWinControl", true,
       {{u"Text", tkUString, u"string", true}, {u"OnKeyPress", tkMethod, u"TKeyPressEvent", true}}},
      {u"TMemo", u"TWinControl", true,
       {{u"Lines", tkClass, u"TStrings", true}, {u"Text", tkUString, u"string", true}}},
      {u"TCustomComboBox", u"TWinControl", false,
       {{u"DroppedDown", tkEnumeration, u"Boolean", true, true, 0},
        {u"ItemIndex", tkInteger, u"Integer", true, true, -1},
        {u"OnChange", tkMethod, u"TNotifyEvent", true},
        {u"OnDropDown", tkMethod, u"TNotifyEvent", true},
        {u"OnCloseUp", tkMethod, u"TNotifyEvent", true}}},
      {u"TComboBox", u"TCustomComboBox", true,
       {{u"Items", tkClass, u"TStrings", true}, {u"Text", tkUString, u"string", true}}},
      {u"TButton", u"TWinControl", true,
       {{u"ModalResult", tkInteger, u"TModalResult", true, true, 0},
        {u"Default", tkEnumeration, u"Boolean", true, true, 0},
        {u"Cancel", tkEnumeration, u"Boolean", true, true, 0}}},
      {u"TCheckBox", u"TWinControl", true,
       {{u"Checked", tkEnumeration, u"Boolean", true, true, 0},
        {u"State", tkEnumeration, u"TCheckBoxState", true, true, 0}}},
      {u"TRadioButton", u"TWinControl", true, {{u"Checked", tkEnumeration, u"Boolean", true, true, 0}}},
      {u"TCustomListBox", u"TWinControl", false,
       {{u"ItemIndex", tkInteger, u"Integer", true, true, -1}, {u"SelCount", tkInteger, u"Integer", false}}},
      {u"TListBox", u"TCustomListBox", true, {{u"Items", tkClass, u"TStrings", true}}},
      {u"TControlScrollBar", u"TPersistent", false, {}},
      {u"TScrollingWinControl", u"TWinControl", false, {}},
      {u"TScrollBox", u"TScrollingWinControl", true, {}},
      {u"TCustomForm", u"TScrollingWinControl", false,
       {{u"Canvas", tkClass, u"TCanvas", false},
        {u"ModalResult", tkInteger, u"TModalResult", true, true, 0},
        {u"BorderStyle", tkEnumeration, u"TFormBorderStyle", true, true, bsSizeable},
        {u"OnActivate", tkMethod, u"TNotifyEvent", true},
        {u"OnClose", tkMethod, u"TCloseEvent", true},
        {u"OnCloseQuery", tkMethod, u"TCloseQueryEvent", true},
        {u"OnCreate", tkMethod, u"TNotifyEvent", true},
        {u"OnDestroy", tkMethod, u"TNotifyEvent", true},
        {u"OnDeactivate", tkMethod, u"TNotifyEvent", true},
        {u"OnHide", tkMethod, u"TNotifyEvent", true},
        {u"OnPaint", tkMethod, u"TNotifyEvent", true},
        {u"OnShow", tkMethod, u"TNotifyEvent", true}}},
      {u"TForm", u"TCustomForm", true, {}},
      {u"TDataModule", u"TComponent", true, {}},
      {u"TApplication", u"TComponent", false, {{u"ExeName", tkUString, u"string", false}}},
  };
  return cases;
}

struct ScriptClassesFixture : ::testing::Test {
  // Owns the components the tests create by name. As a fixture member it outlives the test body,
  // so handlers that capture locals of a test must be detached before that test ends.
  std::unique_ptr<TForm> Owner;
  void SetUp() override {
    Application->Initialize();
    Owner = std::make_unique<TForm>(nullptr);
  }
};

TEST_F(ScriptClassesFixture, EveryClassIsRegisteredByNameWithItsAncestor) {
  for (const TClassCase& c : Cases()) {
    // The loop runs the same assertions for each row, so the trace is what tells which class a
    // failure belongs to.
    SCOPED_TRACE(StringToUtf8(c.Name));
    TClass cls = GetClass(c.Name);
    // A fatal check, since cls->Name is read next. The first unregistered class therefore ends the
    // test and later rows are not looked at.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(String(cls->Name), c.Name);
    EXPECT_TRUE(Inherits(cls, c.Ancestor));
    // Rows marked not creatable are only skipped here; the test does not claim that creating them
    // fails.
    if (!c.Creatable) continue;
    // Created by name into an owner, the object is of exactly that class and the owner frees it.
    TObject* obj = CreateObjectByClassName(c.Name, Owner.get());
    ASSERT_NE(obj, nullptr);
    // Comparing class references is stricter than Inherits: an object of a descendant class would
    // fail.
    EXPECT_EQ(obj->ClassType(), cls);
  }
}

TEST_F(ScriptClassesFixture, PublishedPropertiesAndEventsHaveTheirKindsTypesAndDefaults) {
  for (const TClassCase& c : Cases()) {
    TClass cls = GetClass(c.Name);
    ASSERT_NE(cls, nullptr) << StringToUtf8(c.Name);
    for (const TPropCase& p : c.Props) {
      SCOPED_TRACE(StringToUtf8(String(c.Name) + u"." + p.Name));
      PPropInfo info = GetPropInfo(cls, p.Name);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->Kind(), p.Kind);
      // The kind alone is not enough: Color, Cursor and Left are all tkInteger, and only the type
      // name tells TColor, TCursor and Integer apart.
      EXPECT_EQ(TypeNameOf(info), p.TypeName);
      EXPECT_EQ(info->IsWritable(), p.Writable);
      // Checked in both directions, so a property that gains a default without its row being
      // updated fails too.
      EXPECT_EQ(info->HasDefault, p.HasDefault);
      if (p.HasDefault) EXPECT_EQ(info->Default, p.Default);
    }
  }
}

// The members scripts use through the published properties act on the control.
TEST_F(ScriptClassesFixture, ScriptReachedPropertiesActOnTheControls) {
  auto* box = ObjectAs<TListBox>(CreateObjectByClassName(u"TListBox", Owner.get()));
  ASSERT_NE(box, nullptr);
  SetObjectProp(box, u"Parent", Owner.get());
  EXPECT_EQ(box->Parent(), Owner.get());
  EXPECT_EQ(GetObjectProp(box, u"Parent"), Owner.get());
  box->Items()->Add(u"one");
  box->Items()->Add(u"two");
  box->Items()->Add(u"three");
  // Multiple selection has to be on before two rows are marked. Rows 0 and 2 of the three are then
  // selected, so SelCount reads 2.
  box->SetMultiSelect(true);
  box->SetSelected(0, true);
  box->SetSelected(2, true);
  EXPECT_EQ(GetOrdProp(box, u"SelCount"), 2);
  EXPECT_THROW(SetOrdProp(box, u"SelCount", 1), EPropertyError);
  // A parent must be a windowed control; anything else is refused, not cast.
  auto* label = ObjectAs<TLabel>(CreateObjectByClassName(u"TLabel", Owner.get()));
  // TLabel makes a good wrong value because it is a control, but one that descends from TControl
  // without passing through TWinControl.
  EXPECT_THROW(SetObjectProp(box, u"Parent", label), EPropertyError);
  EXPECT_EQ(box->Parent(), Owner.get());
  // Null is accepted where the label was not: it takes the box out of its parent, while Owner
  // still owns it.
  SetObjectProp(box, u"Parent", nullptr);
  EXPECT_EQ(box->Parent(), nullptr);

  auto* combo = ObjectAs<TComboBox>(CreateObjectByClassName(u"TComboBox", Owner.get()));
  combo->SetParent(Owner.get());
  combo->Items()->Add(u"a");
  combo->Items()->Add(u"b");
  // With two items, index 1 is the last one, and it differs from the default of -1, so reading it
  // back shows that the write reached the control.
  SetOrdProp(combo, u"ItemIndex", 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(GetOrdProp(combo, u"DroppedDown"), 0);

  EXPECT_NE(GetObjectProp(Owner.get(), u"Canvas"), nullptr);
  // The property is listed under TCustomForm but reached here through a TForm, so the lookup has
  // to find inherited properties.
  SetOrdProp(Owner.get(), u"ModalResult", mrCancel);
  EXPECT_EQ(Owner->ModalResult(), mrCancel);
  // Compared with the accessor rather than a fixed text, since the name depends on the program
  // running the tests.
  EXPECT_EQ(GetStrProp(Application, u"ExeName"), Application->ExeName());

  // Script-only members are not written into form files.
  EXPECT_FALSE(IsStoredProp(box, GetPropInfo(box, u"Parent")));
  // SelCount and Canvas are read-only but Parent is writable, so being left out of form files does
  // not follow from being read-only alone.
  EXPECT_FALSE(IsStoredProp(box, GetPropInfo(box, u"SelCount")));
  EXPECT_FALSE(IsStoredProp(Owner.get(), GetPropInfo(Owner.get(), u"Canvas")));
}

// Scripts attach their procedures to the listed events through the published event properties.
TEST_F(ScriptClassesFixture, EventsAreAssignedAndClearedThroughTheirProperties) {
  auto* button = ObjectAs<TButton>(CreateObjectByClassName(u"TButton", Owner.get()));
  ASSERT_NE(button, nullptr);
  SetObjectProp(button, u"Parent", Owner.get());
  button->SetBounds(10, 10, 80, 25);
  // The form is shown and its pending events are handled before the first simulated click, so the
  // clicks go to a button that is already on screen.
  Owner->Show();
  ProcessPendingEvents();
  int clicks = 0;
  // The lambda is turned into a TNotifyEvent first, because the event type is what the property
  // checks on assignment. It captures clicks and button by reference, which is sound because the
  // handler is removed further down while both still exist.
  SetMethodProp(button, u"OnClick", MakeMethod(TNotifyEvent([&](TObject* Sender) {
                  EXPECT_EQ(Sender, button);
                  ++clicks;
                })));
  EXPECT_TRUE(GetMethodProp(button, u"OnClick").Assigned());
  // The point is relative to the button, and (20, 10) lies within its 80 by 25 area.
  SimulateClick(button, 20, 10);
  EXPECT_EQ(clicks, 1);
  // A handler of another event type is refused and the old one stays.
  TMouseEvent mouse = [](TObject*, TMouseButton, TShiftState, Integer, Integer) {};
  EXPECT_THROW(SetMethodProp(button, u"OnClick", MakeMethod(mouse)), EPropertyError);
  // The count going from 1 to 2 shows that the refused assignment left the first handler attached
  // and working.
  SimulateClick(button, 20, 10);
  EXPECT_EQ(clicks, 2);
  // An empty TMethod detaches the handler. The click after it leaves the count at 2.
  SetMethodProp(button, u"OnClick", TMethod());
  EXPECT_FALSE(GetMethodProp(button, u"OnClick").Assigned());
  SimulateClick(button, 20, 10);
  EXPECT_EQ(clicks, 2);
  // A form's close query reached the same way decides whether Close closes it.
  SetMethodProp(Owner.get(), u"OnCloseQuery",
                MakeMethod(TCloseQueryEvent([](TObject*, bool& CanClose) { CanClose = false; })));
  // The form was shown earlier in this test, so its still being visible after Close means that the
  // handler's false kept it open.
  Owner->Close();
  EXPECT_TRUE(Owner->Visible());
}

}  // namespace
