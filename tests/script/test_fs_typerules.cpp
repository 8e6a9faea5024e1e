// Type rules, literals, declaration strings and the designer's scope and member lists.
#include "platform/rtl/Streams.h"
#include "script/fs_itools.h"
#include "script/fs_xml.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

// The first type in each pair is the receiver and the second the value offered to it. Type names
// go in beside the base types because enums and classes are matched by name, classes through the
// script's own list.
TEST(ScriptTypeRules, AcceptanceTable) {
  Script s;
  auto accepts = [&](TfsVarType e, const char16_t* en, TfsVarType g, const char16_t* gn) {
    return TypeAcceptsValue(TfsTypeRec{e, en}, TfsTypeRec{g, gn}, &s.S);
  };
  // TPersistent goes in without an ancestor and TComponent below it, which gives the class checks
  // a chain to walk.
  s.S.AddClass(TPersistent::StaticClass(), String());
  s.S.AddClass(TComponent::StaticClass(), u"TPersistent");
  EXPECT_TRUE(accepts(fvtInt, u"", fvtFloat, u""));
  EXPECT_TRUE(accepts(fvtInt, u"", fvtEnum, u"TX"));
  EXPECT_FALSE(accepts(fvtInt, u"", fvtString, u""));
  EXPECT_FALSE(accepts(fvtBool, u"", fvtInt, u""));
  // Enum names are compared without regard to case, so talign fits TAlign.
  EXPECT_TRUE(accepts(fvtEnum, u"TAlign", fvtEnum, u"talign"));
  EXPECT_FALSE(accepts(fvtEnum, u"TAlign", fvtEnum, u"TOther"));
  // A descendant fits a variable of its ancestor but not the reverse, and a class name that nobody
  // registered is refused, not raised as an error.
  EXPECT_TRUE(accepts(fvtClass, u"TPersistent", fvtClass, u"TComponent"));
  EXPECT_FALSE(accepts(fvtClass, u"TComponent", fvtClass, u"TPersistent"));
  EXPECT_FALSE(accepts(fvtClass, u"TComponent", fvtClass, u"TUnregistered"));
  EXPECT_TRUE(accepts(fvtVariant, u"", fvtArray, u""));
  EXPECT_FALSE(accepts(fvtConstructor, u"", fvtVariant, u""));
  // Between variables the rule is stricter than between bare types: fvtInt took fvtFloat above,
  // yet the integer variable refuses the float one. Only the widening direction passes.
  TfsVariable i(u"i", fvtInt, u""), f(u"f", fvtFloat, u"");
  EXPECT_FALSE(VariableAcceptsValue(&i, &f, &s.S));
  EXPECT_TRUE(VariableAcceptsValue(&f, &i, &s.S));
}

TEST(ScriptTypeRules, Literals) {
  // 2147483647 is the largest signed 32-bit value, so one more has to move to varInt64 instead of
  // wrapping to a negative number.
  EXPECT_EQ(LiteralToVariant(u"2147483648").VarType(), varInt64);
  EXPECT_EQ(LiteralToVariant(u"2147483647").VarType(), varInteger);
  EXPECT_EQ(LiteralToVariant(u"$FF").AsInteger(), 255);
  EXPECT_EQ(LiteralToVariant(u"1.5").AsDouble(), 1.5);
  EXPECT_EQ(U8(LiteralToVariant(u"'ab'").AsString()), "ab");
  // Empty text gives Null, not an empty string.
  EXPECT_TRUE(LiteralToVariant(u"").IsNull());
  EXPECT_THROW(LiteralToVariant(u"1.2.3x"), Exception);
  // FormatSettings is shared by the whole process. A literal uses the dot whatever separator is
  // set, and the old value must go back or later tests would format numbers with a comma.
  // EXPECT_EQ carries on after a mismatch, so a wrong value does not skip the restore.
  const Char saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = u',';
  EXPECT_EQ(LiteralToVariant(u"1.5").AsDouble(), 1.5);
  FormatSettings.DecimalSeparator = saved;
}

TEST(ScriptTypeRules, DeclarationStrings) {
  Script s;
  // The parser returns a new object that belongs to the caller, hence the unique_ptr around each
  // result.
  std::unique_ptr<TfsCustomVariable> inc(ParseDeclarationString(u"procedure Inc(var i: Integer; incr: Integer = 1)", &s.S));
  EXPECT_EQ(U8(inc->Name()), "Inc");
  EXPECT_EQ(U8(inc->TypeName()), "");
  // Stops the test here on a wrong count, before Params(0) and Params(1) are reached.
  ASSERT_EQ(inc->Count(), 2);
  EXPECT_TRUE(inc->Params(0)->IsVarParam());
  EXPECT_FALSE(inc->Params(0)->IsOptional());
  EXPECT_TRUE(inc->Params(1)->IsOptional());
  EXPECT_EQ(inc->Params(1)->DefValue().AsInteger(), 1);
  std::unique_ptr<TfsCustomVariable> copy(ParseDeclarationString(u"function Copy(s: String; from, count: Integer): String", &s.S));
  // The group "from, count" becomes two parameters, so with s there are three, and without
  // defaults all three are required.
  EXPECT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->GetNumberOfRequiredParams(), 3);
  EXPECT_EQ(copy->Typ(), fvtString);
  std::unique_ptr<TfsCustomVariable> date(ParseDeclarationString(u"function Date: TDateTime", &s.S));
  EXPECT_EQ(date->Count(), 0);
  // The declared name is kept while the base type becomes fvtFloat, so a date follows the rules
  // for floats.
  EXPECT_EQ(U8(date->TypeName()), "TDateTime");
  EXPECT_EQ(date->Typ(), fvtFloat);
  std::unique_ptr<TfsCustomVariable> sum(
      ParseDeclarationString(u"macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", &s.S));
  EXPECT_TRUE(sum->IsMacro());
  EXPECT_EQ(sum->Count(), 3);
  // Two of the three parameters have defaults, which leaves 3 - 2 = 1 required.
  EXPECT_EQ(sum->GetNumberOfRequiredParams(), 1);
  std::unique_ptr<TfsCustomVariable> group(ParseDeclarationString(u"function G(a, b: Integer = -2): Integer", &s.S));
  // A default behind a group belongs to its last name only: a stays required and b gets -2, sign
  // included.
  EXPECT_FALSE(group->Params(0)->IsOptional());
  EXPECT_TRUE(group->Params(1)->IsOptional());
  EXPECT_EQ(group->Params(1)->DefValue().AsInteger(), -2);
  // A list that is never closed ends at the end of the text.
  std::unique_ptr<TfsCustomVariable> open(ParseDeclarationString(u"procedure P(a: Integer; b: String", &s.S));
  EXPECT_EQ(open->Count(), 2);
}

TEST(ScriptTypeRules, MacroFunctionsReceiveTheSourceText) {
  Script s;
  // Declared outside the handler, which writes to it by reference while the script runs.
  String seen;
  s.Tagged([&](TfsScript& x) {
    x.AddMethod(u"macrofunction M(Expr: Variant): Variant", [&](TObject*, TClass, const String&, TfsMethodHelper* c) {
      // Parameter 0 holds the argument as it was written, although it is declared as Variant. An
      // evaluated argument would arrive as a number here.
      seen = VarToStr(c->GetVParam(0));
      return Variant(1);
    });
  });
  ASSERT_EQ(s.Run(Text({"var x, r: Integer;", "begin r := M(x + 1); end."})), "");
  EXPECT_EQ(U8(seen), "x + 1");
}

TEST(ScriptDesigner, ParseLineColumn) {
  // The text is line first, column second, while the point holds the column in X and the line in
  // Y: "12:5" becomes (5, 12).
  EXPECT_EQ(ParseLineColumn(u"12:5"), (TPoint{5, 12}));
  EXPECT_EQ(ParseLineColumn(u""), (TPoint{0, 0}));
  EXPECT_THROW(ParseLineColumn(u"12"), Exception);
  EXPECT_THROW(ParseLineColumn(u"a:b"), Exception);
}

TEST(ScriptDesigner, ScopeAndMembers) {
  TfsScript empty;
  TfsXMLItem root;
  BuildScopeXML(&empty, &root);
  // The groups are there even when the script has nothing registered, and their order is fixed at
  // both ends.
  ASSERT_EQ(root.Count(), 5);
  EXPECT_EQ(U8(root.Items(0)->Name()), "Functions");
  EXPECT_EQ(U8(root.Items(4)->Name()), "Constants");

  Script s;
  s.S.AddEnum(u"TMyEnum", u"a, b, c");
  // The empty event is enough because the lists are built from the declaration, the category and
  // the description, and the method is not called.
  s.S.AddMethod(u"function MyFunc(x: Integer): Integer", TfsCallMethodNewEvent(), u"ctg", u"my description");
  // The class-library module registered TPersistent and TComponent already; members added to
  // their entries show in the designer's lists like the module's own.
  TfsClassVariable* p = s.S.FindClass(u"TPersistent");
  TfsClassVariable* c = s.S.FindClass(u"TComponent");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(c, nullptr);
  c->AddIndexProperty(u"Items", u"Integer", u"String", TfsCallMethodNewEvent());
  c->AddMethod(u"procedure Clear", TfsCallMethodNewEvent());
  TfsXMLItem scope;
  BuildScopeXML(&s.S, &scope);
  // FindItem adds a child it cannot find, so a missing group shows up as an empty item and not as
  // null. The count checks below are what catch it.
  TfsXMLItem* functions = scope.FindItem(u"Functions");
  TfsXMLItem* ctg = functions->FindItem(u"ctg");
  EXPECT_EQ(U8(ctg->Prop(u"text")), "ctg");
  ASSERT_EQ(ctg->Count(), 1);
  EXPECT_EQ(U8(ctg->Items(0)->Prop(u"text")), "function MyFunc(x: Integer): Integer");
  EXPECT_EQ(U8(ctg->Items(0)->Prop(u"description")), "my description");
  EXPECT_GE(functions->FindItem(u"ctConv")->Count(), 14);
  TfsXMLItem* types = scope.FindItem(u"Types");
  bool enumFound = false;
  // The values were registered as "a, b, c" but are listed without the blanks.
  for (Integer i = 0; i < types->Count(); ++i)
    if (types->Items(i)->Prop(u"text") == u"TMyEnum: (a,b,c)") enumFound = true;
  EXPECT_TRUE(enumFound);
  TfsXMLItem* classes = scope.FindItem(u"Classes");
  bool classFound = false;
  for (Integer i = 0; i < classes->Count(); ++i)
    if (classes->Items(i)->Prop(u"text") == u"TComponent = class(TPersistent)") {
      classFound = true;
      std::vector<std::string> members;
      for (Integer k = 0; k < classes->Items(i)->Count(); ++k) members.push_back(U8(classes->Items(i)->Items(k)->Prop(u"text")));
      // The index parameter was registered by type alone; the list names it p0.
      EXPECT_NE(std::find(members.begin(), members.end(), "index property Items(p0: Integer): String"), members.end());
      EXPECT_NE(std::find(members.begin(), members.end(), "procedure Clear"), members.end());
      EXPECT_NE(std::find(members.begin(), members.end(), "property Name: String"), members.end());
    }
  EXPECT_TRUE(classFound);
  bool constFound = false;
  TfsXMLItem* constants = scope.FindItem(u"Constants");
  for (Integer i = 0; i < constants->Count(); ++i)
    if (constants->Items(i)->Prop(u"text") == u"varArray: Integer = 8192") constFound = true;
  EXPECT_TRUE(constFound);

  TfsXMLItem onlyFunctions;
  // With the third argument true the class and constant groups stay empty.
  BuildScopeXML(&s.S, &onlyFunctions, true);
  EXPECT_EQ(onlyFunctions.FindItem(u"Classes")->Count(), 0);
  EXPECT_EQ(onlyFunctions.FindItem(u"Constants")->Count(), 0);

  TfsXMLItem members;
  // The members sit directly below the item passed in, with no group level between, and those
  // added by the test stand beside the module's own.
  BuildMembersXML(&s.S, TComponent::StaticClass(), &members);
  std::vector<std::string> texts;
  for (Integer i = 0; i < members.Count(); ++i) texts.push_back(U8(members.Items(i)->Prop(u"text")));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "procedure Assign(Source: TPersistent)"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "procedure Clear"), texts.end());
}

TEST(ScriptDesigner, IntermediateCodeRoundTrip) {
  Script a;
  a.S.Lines()->SetText(u"var x: Integer;\r\nbegin x := 6 * 7; end.\r\n");
  TMemoryStream il;
  ASSERT_TRUE(a.S.GetILCode(&il));
  // Writing left the position at the end of the stream, so it must go back to 0 before the code is
  // read.
  il.SetPosition(0);
  Script b;
  // The second script never gets the source text, so x = 6 * 7 = 42 can only come from the stored
  // code.
  ASSERT_TRUE(b.S.SetILCode(&il));
  b.S.Execute();
  EXPECT_EQ(b.Str(u"x"), "42");
}
