/*
 * Exercises published properties end to end: descriptors are found by name, values pass through
 * them by kind, as text or as a Variant, and classes are created from their registered names. Many
 * tests write through the generic functions and then read the field directly, or the reverse, so a
 * fault on one side cannot hide one on the other. TTstFrame is declared here for properties built
 * on accessors, while the other classes come from the fixtures. The class registry outlives a
 * single test, so the test that removes a class from it registers the classes again at its end.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"

// Properties through index-style accessors, a date and an extended value.
class TTstFrame : public TPersistent {
  FENWIC_CLASS(TTstFrame, TPersistent)
 public:
  // Both widths start at the value declared as the properties' default, so an untouched frame
  // counts as default.
  Integer FWidths[2] = {1, 1};
  // The side is used directly as an array index, so only 0 and 1 are valid.
  Integer GetWidth(int side) const { return FWidths[side]; }
  void SetWidth(int side, Integer v) { FWidths[side] = v; }
  TDateTime FStamp = 0;
  Extended FShadow = 4;
};

// Each lambda fixes the side passed to the shared accessors, which turns one indexed pair into two
// separately named properties.
FENWIC_PUBLISHED(TTstFrame, TPersistent) {
  P.Computed<Integer>(u"LeftWidth", [](const TTstFrame* f) { return f->GetWidth(0); },
                      [](TTstFrame* f, Integer v) { f->SetWidth(0, v); })
      .Default(1);
  P.Computed<Integer>(u"RightWidth", [](const TTstFrame* f) { return f->GetWidth(1); },
                      [](TTstFrame* f, Integer v) { f->SetWidth(1, v); })
      .Default(1);
  // Given no setter, this entry is read-only, and its value is worked out at each read.
  P.Computed<Integer>(u"Total", [](const TTstFrame* f) { return f->FWidths[0] + f->FWidths[1]; });
  // The date descriptor is attached explicitly; the test below relies on it to get varDate back
  // when the value is read as a Variant.
  P.Field(u"Stamp", &TTstFrame::FStamp).Type(TypeInfo_TDateTime());
  P.Field(u"Shadow", &TTstFrame::FShadow);
}

namespace {

TEST(TypInfo, ComputedDateAndExtendedProperties) {
  TTstFrame f;
  SetOrdProp(&f, u"RightWidth", 3);
  EXPECT_EQ(f.FWidths[1], 3);
  // The left width is still 1 and the right one is now 3, so the sum is 4.
  EXPECT_EQ(GetOrdProp(&f, u"Total"), 4);
  EXPECT_FALSE(GetPropInfo(&f, u"Total")->IsWritable());
  EXPECT_TRUE(IsDefaultPropValue(&f, GetPropInfo(&f, u"LeftWidth")));
  SetPropValue(&f, u"Stamp", Variant::FromDate(45000.25));
  // A quarter is exact in binary floating point, so plain equality is enough here and for 1.25
  // below.
  EXPECT_EQ(f.FStamp, 45000.25);
  EXPECT_EQ(GetPropValue(&f, u"Stamp").VarType(), varDate);
  EXPECT_EQ(GetPropInfo(&f, u"Shadow")->PropType->FloatType, ftExtended);
  SetFloatProp(&f, u"Shadow", 1.25L);
  EXPECT_EQ(f.FShadow, 1.25L);
  // 32-bit integer properties keep the low 32 bits of a wider ordinal.
  SetOrdProp(&f, u"LeftWidth", (Int64(1) << 32) + 7);
  // The value written was 2^32 + 7; dropping the bits above the low 32 leaves 7.
  EXPECT_EQ(f.FWidths[0], 7);
}

// Keeps the order of the list, so comparing the result checks order as well as content.
std::vector<String> Names(const std::vector<PPropInfo>& list) {
  std::vector<String> out;
  for (PPropInfo p : list) out.push_back(p->Name);
  return out;
}

// TTstRect publishes Visible again, yet its list is the parent's with Corner appended: a
// republished property stays at its inherited position instead of moving to the end.
TEST(TypInfo, DeclarationOrderInheritedFirstAndRepublishedKeepsPlace) {
  // These are 19 names, at indexes 0 to 18, which is why Corner has NameIndex 19 below.
  std::vector<String> expected = {u"Name",  u"Tag",   u"Left",    u"Visible", u"Align",  u"Styles",
                                  u"Ratio", u"Color", u"Caption", u"Font",    u"Buddy",  u"OnClick",
                                  u"Data",  u"Big",   u"HotKey",  u"Kind",    u"OnBeforePrint",
                                  u"Lines", u"Items"};
  EXPECT_EQ(Names(GetPropList(TTstShape::StaticClass())), expected);
  expected.push_back(u"Corner");
  EXPECT_EQ(Names(GetPropList(TTstRect::StaticClass())), expected);
  // A subclass without declarations of its own sees its parent's list.
  EXPECT_EQ(GetPropList(TTstPanel::StaticClass()).size(), GetPropList(TTstShape::StaticClass()).size());
  // NameIndex follows the declaration order.
  EXPECT_EQ(GetPropInfo(TTstRect::StaticClass(), u"Corner")->NameIndex, 19);

  std::vector<String> sorted = Names(GetSortedPropList(TTstRect::StaticClass()));
  EXPECT_EQ(sorted.front(), u"Align");
  EXPECT_EQ(sorted.back(), u"Visible");
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                             [](const String& a, const String& b) { return CompareText(a, b) < 0; }));
  // Without methods.
  for (PPropInfo p : GetPropList(TTstShape::StaticClass(), tkProperties, true)) EXPECT_NE(p->Kind(), tkMethod);
}

TEST(TypInfo, LookupIgnoresCase) {
  TTstShape s(nullptr);
  EXPECT_EQ(GetPropInfo(&s, u"caption"), GetPropInfo(&s, u"CAPTION"));
  // Two failed look-ups would also compare equal above, so this rules out null.
  EXPECT_NE(GetPropInfo(&s, u"Caption"), nullptr);
  EXPECT_EQ(GetPropInfo(&s, u"Nope"), nullptr);
  EXPECT_TRUE(IsPublishedProp(&s, u"onclick"));
  // The property exists but is a string, so the kind filter turns it away with null, just like an
  // unknown name.
  EXPECT_EQ(GetPropInfo(&s, u"Caption", tkOrdinal), nullptr);
  try {
    GetOrdProp(&s, u"Nope");
    // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Nope does not exist");
  }
}

// Kind and type name are checked together because they vary independently: a Boolean is of the
// enumeration kind, a colour is an integer under its own type name, and a script event is a plain
// string kind.
TEST(TypInfo, TypeDescriptors) {
  TClass c = TTstShape::StaticClass();
  struct Row {
    const char16_t* prop;
    TTypeKind kind;
    const char16_t* typeName;
  } rows[] = {
      {u"Left", tkInteger, u"Integer"},       {u"Visible", tkEnumeration, u"Boolean"},
      {u"Align", tkEnumeration, u"TTstAlign"}, {u"Styles", tkSet, u"TTstStyles"},
      {u"Ratio", tkFloat, u"Double"},          {u"Color", tkInteger, u"TTstColor"},
      {u"Caption", tkUString, u"string"},      {u"Font", tkClass, u"TTstFont"},
      {u"OnClick", tkMethod, u"TNotifyEvent"}, {u"Data", tkVariant, u"Variant"},
      {u"Big", tkInt64, u"Int64"},             {u"HotKey", tkWChar, u"Char"},
      {u"OnBeforePrint", tkUString, u"TTstScriptEvent"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(StringToUtf8(r.prop));
    PPropInfo p = GetPropInfo(c, r.prop);
    // Stops the test here on a failed look-up, since the next lines dereference the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), r.kind);
    EXPECT_EQ(p->PropType->Name, r.typeName);
  }
  EXPECT_TRUE(GetPropInfo(c, u"Visible")->PropType->IsBoolean());
  EXPECT_EQ(GetPropInfo(c, u"Ratio")->PropType->FloatType, ftDouble);
  EXPECT_EQ(GetObjectPropClass(GetPropInfo(c, u"Font")), TTstFont::StaticClass());
  PTypeInfo styles = GetPropInfo(c, u"Styles")->PropType;
  ASSERT_NE(styles->CompType, nullptr);
  // A set's component type is its element enumeration, with the names in ordinal order.
  EXPECT_EQ(styles->CompType->EnumNames, (std::vector<String>{u"tsBold", u"tsItalic", u"tsUnderline"}));
  EXPECT_EQ(GetEnumName(TypeInfo<TTstAlign>(), 3), u"taClient");
  // taClient, at 3, is the last value; an ordinal past it gives an empty name rather than an
  // exception.
  EXPECT_EQ(GetEnumName(TypeInfo<TTstAlign>(), 4), u"");
  EXPECT_EQ(GetEnumValue(TypeInfo<TTstAlign>(), u"TALEFT"), 1);
  // An unknown name gives -1, which cannot be mistaken for the first value, 0.
  EXPECT_EQ(GetEnumValue(TypeInfo<TTstAlign>(), u"taMiddle"), -1);
  EXPECT_EQ(FindTypeInfo(u"ttstalign"), TypeInfo<TTstAlign>());
}

TEST(TypInfo, DefaultsAndStoredRules) {
  TTstShape s(nullptr);
  TTstRect r(nullptr);
  PPropInfo shapeVisible = GetPropInfo(&s, u"Visible");
  PPropInfo rectVisible = GetPropInfo(&r, u"Visible");
  // Republishing makes a separate descriptor, so a subclass can change the default and stored
  // rules without touching its parent's.
  EXPECT_NE(shapeVisible, rectVisible);
  EXPECT_TRUE(shapeVisible->HasDefault);
  EXPECT_EQ(shapeVisible->Default, 1);
  EXPECT_FALSE(rectVisible->HasDefault);
  EXPECT_TRUE(IsDefaultPropValue(&s, shapeVisible));
  // Being at the default and being stored are separate questions: this property answers yes to
  // both.
  EXPECT_TRUE(IsStoredProp(&s, shapeVisible));
  EXPECT_FALSE(IsStoredProp(&r, rectVisible));  // predicate: stored only when hidden
  r.FVisible = false;
  EXPECT_TRUE(IsStoredProp(&r, rectVisible));
  // The same property has a different stored rule in each class: TTstRect never passes here, while
  // TTstShape does on the next line.
  EXPECT_FALSE(IsStoredProp(&r, GetPropInfo(&r, u"Ratio")));
  EXPECT_TRUE(IsStoredProp(&s, GetPropInfo(&s, u"Ratio")));
  EXPECT_FALSE(IsStoredProp(&s, GetPropInfo(&s, u"Name")));
  // The re-published entry still reads the inherited field.
  EXPECT_EQ(GetOrdProp(&r, rectVisible), 0);
  SetOrdProp(&r, rectVisible, 1);
  EXPECT_TRUE(r.FVisible);
  EXPECT_FALSE(IsDefaultPropValue(&s, GetPropInfo(&s, u"Ratio")));  // floats never count as default
  s.FCaption = u"x";
  EXPECT_FALSE(IsDefaultPropValue(&s, GetPropInfo(&s, u"Caption")));
}

TEST(TypInfo, GenericAccessByKind) {
  TTstShape s(nullptr);
  SetOrdProp(&s, u"Left", 12);
  EXPECT_EQ(s.FLeft, 12);
  EXPECT_EQ(s.SetLeftCalls, 1);  // through the setter
  EXPECT_EQ(GetOrdProp(&s, u"left"), 12);
  SetFloatProp(&s, u"Ratio", 2.5);
  EXPECT_EQ(GetFloatProp(&s, u"Ratio"), 2.5);
  SetStrProp(&s, u"Caption", u"Hello");
  EXPECT_EQ(GetStrProp(&s, u"Caption"), u"Hello");
  // 2^40 needs more than 32 bits, so a narrowing anywhere on the way would show.
  SetInt64Prop(&s, u"Big", Int64(1) << 40);
  EXPECT_EQ(GetInt64Prop(&s, u"Big"), Int64(1) << 40);
  SetVariantProp(&s, u"Data", Variant(u"v"));
  EXPECT_EQ(GetVariantProp(&s, u"Data").AsString(), u"v");
  SetOrdProp(&s, u"HotKey", u'K');
  EXPECT_EQ(s.FHotKey, u'K');
  // A character property becomes a one-character string in a Variant, not its ordinal code.
  EXPECT_EQ(GetPropValue(&s, u"HotKey").AsString(), u"K");

  EXPECT_THROW(GetFloatProp(&s, u"Caption"), EPropertyError);
  // Kind has no setter: writing raises, while reading still works.
  EXPECT_THROW(SetStrProp(&s, u"Kind", u"x"), EPropertyError);
  EXPECT_FALSE(GetPropInfo(&s, u"Kind")->IsWritable());
  EXPECT_EQ(GetStrProp(&s, u"Kind"), u"shape");
  // The highest TTstAlign ordinal is 3, so 9 is refused.
  EXPECT_THROW(SetOrdProp(&s, u"Align", 9), ERangeError);  // enumerations stay in range
}

TEST(TypInfo, EnumsAndSetsAsText) {
  TTstShape s(nullptr);
  SetEnumProp(&s, u"Align", u"taRight");
  EXPECT_EQ(s.FAlign, taRight);
  EXPECT_EQ(GetEnumProp(&s, u"Align"), u"taRight");
  // Setting by an unknown name raises, unlike GetEnumValue, which reports it as -1.
  EXPECT_THROW(SetEnumProp(&s, u"Align", u"taMiddle"), EPropertyConvertError);
  SetSetProp(&s, u"Styles", u"[tsBold, tsUnderline]");
  EXPECT_EQ(s.FStyles, (TTstStyles{tsBold, tsUnderline}));
  // The ordinal of a set is its bit mask: tsBold is bit 0 and tsUnderline bit 2, so 1 + 4 = 5.
  EXPECT_EQ(GetOrdProp(&s, u"Styles"), 5);
  // Spaces and brackets are accepted on input, but the output has no spaces and gets brackets only
  // on request.
  EXPECT_EQ(GetSetProp(&s, u"Styles"), u"tsBold,tsUnderline");
  EXPECT_EQ(GetSetProp(&s, u"Styles", true), u"[tsBold,tsUnderline]");
  SetSetProp(&s, u"Styles", u"[]");
  EXPECT_TRUE(s.FStyles.Empty());
  try {
    SetSetProp(&s, u"Styles", u"tsBold,tsWide");
    FAIL();
  } catch (const EPropertyConvertError& e) {
    // The message names just the element that failed, not the whole text.
    EXPECT_EQ(e.Message(), u"Invalid property element: tsWide");
  }
}

TEST(TypInfo, PropValueAsVariant) {
  TTstShape s(nullptr);
  s.FAlign = taLeft;
  s.FStyles = {tsItalic};
  EXPECT_EQ(GetPropValue(&s, u"Align").AsString(), u"taLeft");
  // Passing false asks for the ordinal instead of the name; taLeft is 1.
  EXPECT_EQ(GetPropValue(&s, u"Align", false).AsInteger(), 1);
  EXPECT_EQ(GetPropValue(&s, u"Styles").AsString(), u"tsItalic");
  // Booleans are of the enumeration kind but come back as a Boolean Variant, not as a name.
  EXPECT_EQ(GetPropValue(&s, u"Visible").VarType(), varBoolean);
  SetPropValue(&s, u"Align", Variant(u"taClient"));
  EXPECT_EQ(s.FAlign, taClient);
  // Text holding a number is taken as the ordinal, so "2" selects taRight.
  SetPropValue(&s, u"Align", Variant(u"2"));
  EXPECT_EQ(s.FAlign, taRight);
  SetPropValue(&s, u"Visible", Variant(u"False"));
  EXPECT_FALSE(s.FVisible);
  SetPropValue(&s, u"Left", Variant(u"33"));
  EXPECT_EQ(s.FLeft, 33);
  SetPropValue(&s, u"Styles", Variant(u"[tsBold]"));
  EXPECT_EQ(s.FStyles, TTstStyles{tsBold});
  EXPECT_THROW(SetPropValue(&s, u"Left", Variant(u"abc")), EVariantTypeCastError);
  EXPECT_THROW(GetPropValue(&s, u"OnClick"), EPropertyError);
}

TEST(TypInfo, ClassPropertiesTravelAsHandles) {
  TComponent owner(nullptr);
  auto* a = new TTstShape(&owner);
  auto* b = new TTstShape(&owner);
  TTstFont font;
  font.FName = u"Tahoma";
  EXPECT_EQ(GetObjectProp(a, u"Font"), a->FFont);
  // The font is not a TComponent, so asking for that class gives null rather than an exception.
  EXPECT_EQ(GetObjectProp(a, u"Font", TComponent::StaticClass()), nullptr);
  SetObjectProp(a, u"Font", &font);  // the setter assigns
  EXPECT_EQ(a->FFont->FName, u"Tahoma");
  // The property keeps its own font object and only takes over the contents, so the local font may
  // go out of scope.
  EXPECT_NE(a->FFont, &font);

  SetPropValue(a, u"Buddy", ObjectToVar(b));
  EXPECT_EQ(a->FBuddy, b);
  // As an ordinal, an object reference is its handle, not its address.
  EXPECT_EQ(GetOrdProp(a, u"Buddy"), static_cast<Int64>(b->Handle()));
  EXPECT_EQ(VarToObject(GetPropValue(a, u"Buddy")), b);
  EXPECT_THROW(SetObjectProp(a, u"Buddy", &font), EPropertyError);  // not a TTstShape
  EXPECT_THROW(SetOrdProp(a, u"Buddy", font.Handle()), EPropertyError);

  // The handle has to be read before the object is deleted.
  THandle32 stale = b->Handle();
  delete b;  // the free notification clears the reference
  EXPECT_EQ(a->FBuddy, nullptr);
  // A handle whose object is gone raises EInvalidCast, whereas a live object of the wrong class
  // raises EPropertyError above.
  EXPECT_THROW(SetOrdProp(a, u"Buddy", stale), EInvalidCast);
  EXPECT_THROW(SetPropValue(a, u"Buddy", Variant(static_cast<Integer>(stale))), EInvalidCast);
}

TEST(TypInfo, EventsAreMethodPropertiesThatCanBeBoundByName) {
  TTstShape s(nullptr);
  CallEvent(s.FOnClick, &s);  // unset: nothing happens
  EXPECT_FALSE(GetMethodProp(&s, u"OnClick").Assigned());
  int calls = 0;
  TObject* sender = nullptr;
  int adapter = 0;  // stands for the script engine's adapter object
  SetMethodProp(&s, u"onclick",
                MakeMethod(TNotifyEvent([&](TObject* o) {
                             ++calls;
                             sender = o;
                           }),
                           &adapter));
  CallEvent(s.FOnClick, &s);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &s);
  TMethod m = GetMethodProp(&s, u"OnClick");
  EXPECT_TRUE(m.Assigned());
  // The pointer form of any_cast gives null on a type mismatch, so this proves that the stored
  // event has exactly this signature.
  EXPECT_NE(std::any_cast<TNotifyEvent>(&m.Event), nullptr);
  // Another signature does not fit.
  EXPECT_THROW(SetMethodProp(&s, u"OnClick", MakeMethod(std::function<void(int)>([](int) {}))), EPropertyError);
  // An empty TMethod unbinds the handler, so the call below leaves the count at 1.
  SetMethodProp(&s, u"OnClick", TMethod{});
  EXPECT_FALSE(static_cast<bool>(s.FOnClick));
  CallEvent(s.FOnClick, &s);
  EXPECT_EQ(calls, 1);
}

TEST(TypInfo, VirtualConstructorCreatesExactlyTheNamedClass) {
  RegisterTestClasses();
  TComponent owner(nullptr);
  // The look-up ignores case, and creation goes through the class reference, so the static type
  // here is only TObject.
  TObject* o = FindClass(u"ttstrect")->Create(&owner);
  EXPECT_EQ(o->ClassType(), TTstRect::StaticClass());
  EXPECT_EQ(static_cast<TTstRect*>(o)->Owner(), &owner);
  EXPECT_EQ(static_cast<TTstRect*>(o)->FCorner, 3);
  EXPECT_EQ(CreateObjectByClassName(u"TTstPanel", &owner)->ClassType(), TTstPanel::StaticClass());
  // Both objects belong to the owner, which frees them at the end of the test.
  EXPECT_EQ(owner.ComponentCount(), 2);
  // GetClass answers an unknown name with null, FindClass with an exception.
  EXPECT_EQ(GetClass(u"TNoSuchClass"), nullptr);
  try {
    FindClass(u"TNoSuchClass");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TNoSuchClass not found");
  }
  EXPECT_THROW(TPersistent::StaticClass()->Create(nullptr), EInvalidOperation);
  // The alias is already the name of another registered class, so it is refused.
  EXPECT_THROW(RegisterClassAlias(TTstPanel::StaticClass(), u"TTstRect"), EFilerError);
  UnRegisterClass(TTstPanel::StaticClass());
  EXPECT_EQ(GetClass(u"TTstPanel"), nullptr);
  // Puts TTstPanel back, since tests that run later share the registry.
  RegisterTestClasses();
}

}  // namespace
