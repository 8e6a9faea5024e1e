// The class-library module: lists, string lists, streams, components and the XML tree as
// scripts use them, hostile arguments, and the order of the module registry.
#include <cstdio>
#include <filesystem>

#include "platform/classes/Classes.h"
#include "platform/ui/Forms.h"
#include "script/fs_iclassesrtti.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// Feeds scripts that use the built-in class library and compares one answer string, or one error,
// for each. Cases hold only statements; RunCase wraps them in a program with ready-made variables
// and hands back r or the error text. The later tests cover collections and files, the same
// program in four languages, and the module registry that AddRTTI draws on. That registry is
// shared by the whole process, so the test that changes it has to restore it.
struct TCase {
  const char* Body;      // statements; they leave their answer in r
  const char* Expected;  // r, or "run: ..." (a prefix) for an error
};

// A body may use only the variables declared here, so a case that needs another one has to extend
// this header. A compile error comes back without the "run: " prefix, which keeps it apart from an
// error raised while running.
std::string RunCase(Script& s, const char* body) {
  const String src = Utf8ToString(
      std::string("var r, x, y: Variant; i: Integer; L: TList; SL, SL2: TStringList; M, M2: TMemoryStream;\n"
                  "  X1: TfsXMLItem; D: TfsXMLDocument; F: TComponent; buf: String;\nbegin\n") +
      body + "\nend.\n");
  std::string e = s.Run(src);
  if (!e.empty()) return e;
  return s.Str(u"r");
}

// The check avoids registering TForm a second time in a script that already has it. TComponent has
// to be there first, as it is named as the parent.
void RegisterFormClass(TfsScript& s) {
  if (!s.FindClass(u"TForm")) s.AddClass(TForm::StaticClass(), u"TComponent");
}

// The process id in the name keeps test processes that run at the same time from sharing a file.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("fenwic_classlib_" + std::to_string(::getpid()) + name)).string();
}

}  // namespace

TEST(ScriptClassLibrary, EdgeCases) {
  Application->Initialize();
  // Answers are packed without separators. In "5527" CopyFrom with count 0 copies the whole source
  // although its position is 3, giving 5 copied and size 5; then two bytes from position 1 give 2
  // and size 7. In "22200x000" a count of 100 is cut to the 2 characters present, the read also
  // gives 2, then follow code 200 and 'x'; the negative counts move nothing, so 0, an empty buffer
  // and 0 close it. "False1True1" shows Find setting the insertion place, 1, even when it finds
  // nothing.
  const TCase cases[] = {
      // Lists keep the script's integers: nil, plain numbers and object handles alike.
      {"L := TList.Create; x := 5; r := IntToStr(L.Add(nil)) + IntToStr(L.Add(x)) + IntToStr(L.Add(L)); "
       "r := r + '/' + VarToStr(L[1]) + '/' + IntToStr(L.IndexOf(x)); L.Free;",
       "012/5/1"},
      {"L := TList.Create; x := 1; L.Add(x); x := 7; r := IntToStr(L.Remove(x)) + '/' + IntToStr(L.Count); x := 9; "
       "L.Insert(0, x); x := 4; L.Items[1] := x; r := r + '/' + VarToStr(L[0]) + VarToStr(L[1]); L.Delete(0); L.Clear; "
       "r := r + IntToStr(L.Count); L.Free;",
       "-1/1/940"},
      {"SL := TStringList.Create; r := SL.ClassName; SL.Free;", "TStringList"},
      {"x := TObject.Create; r := x.ClassName; x.Free;", "TObject"},
      {"SL := TStringList.Create; SL.Sorted := True; SL.Add('c'); SL.Add('a'); i := -5; "
       "r := VarToStr(SL.Find('b', i)) + IntToStr(i); r := r + VarToStr(SL.Find('c', i)) + IntToStr(i); SL.Free;",
       "False1True1"},
      {"SL := TStringList.Create; SL.Add('b'); SL.Add('a'); SL.Add('a'); SL.Duplicates := dupIgnore; r := SL.CommaText; "
       "SL.Sorted := True; r := r + '|' + SL.CommaText + '|' + IntToStr(SL.Duplicates); SL.Free;",
       "b,a,a|a,a,b|0"},
      {"SL := TStringList.Create; SL.Sorted := True; SL.Duplicates := dupError; SL.Add('a'); SL.Add('a'); SL.Free;",
       "run: "},
      {"M := TMemoryStream.Create; M.Write('abc', 3); r := IntToStr(M.Seek(0, soFromEnd)) + IntToStr(M.Seek(-1, soFromCurrent)); "
       "M.Free;",
       "32"},
      {"M := TMemoryStream.Create; M2 := TMemoryStream.Create; M.Write('hello', 5); M.Position := 3; "
       "r := IntToStr(M2.CopyFrom(M, 0)) + IntToStr(M2.Size); M.Position := 1; r := r + IntToStr(M2.CopyFrom(M, 2)) + "
       "IntToStr(M2.Size); M.Free; M2.Free;",
       "5527"},
      // One character per byte, both ways; Count is bounded by the string and by the stream.
      {"M := TMemoryStream.Create; r := IntToStr(M.Write(Chr(200) + 'x', 100)); M.Position := 0; "
       "r := r + IntToStr(M.Read(buf, 2000000000)) + IntToStr(Ord(buf[1])) + Copy(buf, 2, 1); "
       "r := r + IntToStr(M.Read(buf, -5)) + IntToStr(Length(buf)) + IntToStr(M.Write('abc', -1)); M.Free;",
       "22200x000"},
      {"M := TMemoryStream.Create; try M.Write(Chr(300), 1); finally M.Free; end;", "run: Character 1 of the buffer"},
      {"M := TMemoryStream.Create; try M.Seek(0, 3); finally M.Free; end;", "run: Invalid seek origin 3"},
      {"X1 := TfsXMLItem.Create; X1.FindItem('a'); X1.FindItem('A'); X1.FindItem('b').Prop['k'] := 'v'; "
       "r := IntToStr(X1.Count) + X1[1].Name + X1.Items[1].Prop['k'] + IntToStr(X1.Find('b')) + IntToStr(X1.Find('z')); "
       "X1.Add.Name := 'c'; X1.InsertItem(0, X1[2]); r := r + X1[0].Name + X1[0].Parent.Root.Name; "
       "X1.Data := 77; r := r + IntToStr(X1.Data); X1.Free;",
       "2bv1-1c77"},
      {"X1 := TfsXMLItem.Create; try X1.Add.AddItem(X1); finally X1.Free; end;", "run: An XML item cannot be added"},
      {"D := TfsXMLDocument.Create; D.Root.Name := 'top'; D.Root.Add.Name := 'kid'; M := TMemoryStream.Create; "
       "D.SaveToStream(M); D.Free; D := TfsXMLDocument.Create; M.Position := 0; D.LoadFromStream(M); "
       "r := D.Root.Name + D.Root[0].Name; D.Free; M.Free;",
       "topkid"},
      {"x := TForm.Create(nil); r := x.ClassName + IntToStr(x.BorderStyle) + VarToStr(x.Owner); x.Free;", "TForm20"},
      {"F := TComponent.Create(nil); x := TComponent.Create(F); r := VarToStr(x.Owner = F); F.Free;", "True"},
      {"SL := TStringList.Create; SL2 := TStringList.Create; SL.Text := 'a=1' + #13#10 + 'b=2'; SL2.Assign(SL); "
       "r := SL2.Values['b'] + SL2.Names[0] + IntToStr(SL2.IndexOfName('b')); SL2.Values['c'] := '3'; "
       "SL2.AddObject('o', SL); x := 12; SL2.Objects[0] := x; SL2.Move(3, 0); "
       "r := r + SL2.CommaText + IntToStr(SL2.IndexOfObject(SL)) + VarToStr(SL2.Objects[1]); "
       "SL2.InsertObject(0, 'z', nil); SL2.Insert(0, 'y'); SL2.Delete(1); SL2[0] := 'w'; r := r + SL2.Strings[0] + IntToStr(SL2.IndexOf('o')); "
       "SL.Free; SL2.Free;",
       "2a1o,a=1,b=2,c=3012w1"},
      {"SL := TStringList.Create; M := TMemoryStream.Create; SL.Add('x'); SL.Add('y'); SL.SaveToStream(M); "
       "M.Position := 0; SL.Clear; SL.LoadFromStream(M); M2 := TMemoryStream.Create; M2.LoadFromStream(M); "
       "r := SL.CommaText + IntToStr(M2.Size); M2.Clear; r := r + IntToStr(M2.Size); SL.Free; M.Free; M2.Free;",
       "x,y60"},
      // Hostile arguments get clear errors, never a crash.
      {"L := TList.Create; try r := L[-1]; finally L.Free; end;", "run: List index out of bounds (-1)"},
      {"SL := TStringList.Create; try r := SL.Names[5]; finally SL.Free; end;", "run: List index out of bounds (5)"},
      {"SL := TStringList.Create; try SL.LoadFromStream(nil); finally SL.Free; end;",
       "run: Stream must be a TStream, not nil"},
      {"SL := TStringList.Create; x := SL; try SL.SaveToStream(x); finally SL.Free; end;",
       "run: Stream must be a TStream, not a TStringList"},
      {"SL := TStringList.Create; M := TMemoryStream.Create; M.Free; try SL.SaveToStream(M); finally SL.Free; end;",
       "run: Stream must be a TStream: object reference"},
      {"SL := TStringList.Create; x := 987654; try SL.SaveToStream(x); finally SL.Free; end;",
       "run: Stream must be a TStream: object reference 987654 is no longer valid"},
      {"M := TMemoryStream.Create; try M.CopyFrom(nil, 0); finally M.Free; end;", "run: Source must be a TStream, not nil"},
      {"SL := TStringList.Create; try SL.Assign(nil); finally SL.Free; end;", "run: Source must be a TObject, not nil"},
      {"SL := TStringList.Create; x := TMemoryStream.Create; try SL.Assign(x); finally SL.Free; x.Free; end;",
       "run: Source must be a TPersistent, not a TMemoryStream"},
      {"SL := TStringList.Create; try SL.Duplicates := 7; finally SL.Free; end;", "run: Invalid TDuplicates value 7"},
      {"x := TStrings.Create;", "run: Cannot create an instance of the class TStrings"},
      {"L.Add(nil);", "run: TList.ADD called on nil"},
      {"x := TFileStream.Create('/nonexistent-dir/none.txt', fmOpenRead);", "run: Cannot open file"},
      {"x := TFileStream.Create('/tmp', fmOpenRead);", "run: Cannot open file"},
      {"M := TMemoryStream.Create; try M.LoadFromFile('/nonexistent-dir/none.bin'); finally M.Free; end;",
       "run: Cannot open file"},
      {"SL := TStringList.Create; try SL.LoadFromFile('/tmp'); finally SL.Free; end;", "run: Cannot open file"},
      {"x := TFileStream.Create('/tmp/x', 70000);", "run: Invalid file mode 70000"},
  };
  for (const TCase& c : cases) {
    // A new script for each case, so that no variable or error text carries over to the next one.
    Script s;
    s.Tagged(RegisterFormClass);
    const std::string got = RunCase(s, c.Body);
    // An expected error is compared as a prefix, because messages may continue with details such
    // as a handle number. A bare "run: " accepts any run-time error but still rejects a compile
    // error. Other answers must match in full.
    if (std::string(c.Expected).rfind("run: ", 0) == 0)
      EXPECT_EQ(got.rfind(c.Expected, 0), 0u) << c.Body << "\n -> " << got;
    else
      EXPECT_EQ(got, c.Expected) << c.Body;
  }
}

// The first half works on a collection owned by the test, the second on a real file. Both objects
// and values given to the script are registered through Tagged, since several programs are
// compiled in turn.
TEST(ScriptClassLibrary, CollectionItemsAreReadOnlyAndFilesRoundTrip) {
  TCollection col(TCollectionItem::StaticClass());
  TCollectionItem* item = col.Add();
  Script s;
  s.Tagged([&](TfsScript& x) { x.AddObject(u"Col", &col); });
  ASSERT_EQ(s.Run(Text({"var r: Variant;", "begin r := Col.Items[0]; r := IntToStr(r) + '/' + IntToStr(Col.Count); end."})),
            "");
  // The script sees the item as its handle number, so the text is that number, a slash and the
  // count of 1.
  EXPECT_EQ(s.Str(u"r"), std::to_string(item->Handle()) + "/1");
  // Items can be read but not assigned, and this is refused at compile time, before anything could
  // change.
  EXPECT_EQ(s.Compile(Text({"begin Col.Items[0] := nil; end."})).rfind("Left side cannot be assigned to", 0), 0u);
  // The script empties the host's own collection. The item pointer from above must not be used
  // after this.
  ASSERT_EQ(s.Run(Text({"begin Col.Clear; end."})), "");
  EXPECT_EQ(col.Count(), 0);

  const std::string path = TempPath("list.txt");
  // Passing the path as a script variable avoids having to quote it inside the program text.
  s.Tagged([&](TfsScript& x) { x.AddVariable(u"p", u"String", Variant(Utf8ToString(path))); });
  // Each stream is freed before the file is used again, so that what was written is complete. r is
  // set before the file is rewritten, so it describes the first contents.
  ASSERT_EQ(s.Run(Text({"var SL: TStringList; F: TFileStream; buf: String; n: Integer; r: Variant;", "begin",
                        "  SL := TStringList.Create; SL.Add('one'); SL.Add('two'); SL.SaveToFile(p); SL.Clear;",
                        "  SL.LoadFromFile(p); F := TFileStream.Create(p, fmOpenRead);",
                        "  n := F.Read(buf, 3); r := buf + IntToStr(n) + IntToStr(SL.Count) + IntToStr(F.Size); F.Free; SL.Free;",
                        "  F := TFileStream.Create(p, fmCreate); F.Write('xy', 2); F.Free;",
                        "end."})),
            "");
  // Made of 'one', 3 characters read, 2 lines and size 10: each line takes 3 characters plus CR
  // LF, which is 5 bytes.
  EXPECT_EQ(s.Str(u"r"), "one3210");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Zero-filled, so the two bytes read are followed by a terminator and can be compared as a
  // string.
  char data[8] = {};
  // Eight bytes are asked for and two arrive, which shows that fmCreate cut the old ten-byte file
  // instead of writing over its beginning.
  EXPECT_EQ(std::fread(data, 1, sizeof data, f), 2u);
  std::fclose(f);
  EXPECT_STREQ(data, "xy");
  std::remove(path.c_str());
}

TEST(ScriptClassLibrary, SameProgramInFourLanguages) {
  struct Lang {
    const char16_t* Name;
    const char* Source;
  };
  // The four programs follow the same steps and must give one and the same answer. Each declares i
  // before the call, because Find hands its index back through that variable. In the last three,
  // new is written without parentheses.
  const Lang langs[] = {
      {u"PascalScript", R"(var SL: TStringList; M: TMemoryStream; i: Integer; r: String; found: Boolean;
begin
  SL := TStringList.Create;
  SL.Add('pear'); SL.Add('apple'); SL.Add('fig');
  SL.Sort;
  found := SL.Find('fig', i);
  M := TMemoryStream.Create;
  SL.SaveToStream(M);
  r := SL.ClassName + ':' + SL.CommaText + ':' + IntToStr(i) + ':' + IntToStr(M.Size);
  M.Free; SL.Free;
end.)"},
      {u"C++Script", R"(Variant SL, M, i, r, found;
{
  SL = new TStringList;
  SL.Add("pear"); SL.Add("apple"); SL.Add("fig");
  SL.Sort;
  found = SL.Find("fig", i);
  M = new TMemoryStream;
  SL.SaveToStream(M);
  r = SL.ClassName + ":" + SL.CommaText + ":" + IntToStr(i) + ":" + IntToStr(M.Size);
  delete M; delete SL;
})"},
      {u"BasicScript", R"(Dim i
SL = New TStringList
SL.Add("pear")
SL.Add("apple")
SL.Add("fig")
SL.Sort
found = SL.Find("fig", i)
M = New TMemoryStream
SL.SaveToStream(M)
r = SL.ClassName & ":" & SL.CommaText & ":" & IntToStr(i) & ":" & IntToStr(M.Size)
Delete M
Delete SL
)"},
      {u"JScript", R"(var i = 0;
SL = new TStringList;
SL.Add("pear"); SL.Add("apple"); SL.Add("fig");
SL.Sort;
found = SL.Find("fig", i);
M = new TMemoryStream;
SL.SaveToStream(M);
r = SL.ClassName + ":" + SL.CommaText + ":" + IntToStr(i) + ":" + IntToStr(M.Size);
delete M; delete SL;
)"},
  };
  for (const Lang& l : langs) {
    Script s(l.Name);
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "") << U8(l.Name);
    // After sorting, fig stands at index 1. The stream holds each word plus CR LF: 7 for apple, 5
    // for fig and 6 for pear, together 18.
    EXPECT_EQ(s.Str(u"r"), "TStringList:apple,fig,pear:1:18") << U8(l.Name);
    EXPECT_TRUE(s.Var(u"found").AsBoolean()) << U8(l.Name);
    // The script freed what it made.
    for (const char16_t* v : {u"SL", u"M"}) {
      // Freeing an object does not reset the variable, so the old handle can still be read here
      // after the run.
      const Integer h = s.Var(v).AsInteger();
      // A zero would mean that the variable held no object at all, and the failed lookup that
      // follows would then prove nothing.
      EXPECT_NE(h, 0) << U8(l.Name);
      EXPECT_EQ(TObject::FromHandle(static_cast<THandle32>(h)), nullptr) << U8(l.Name);
    }
  }
}

namespace {
// Both functions make a plain TfsRTTIModule for the given script. That is enough here, as the test
// looks only at names, order and the number of module objects. One function may be registered
// under several names.
TfsRTTIModule* StandIn(TfsScript* s) { return new TfsRTTIModule(s); }
TfsRTTIModule* StandIn2(TfsScript* s) { return new TfsRTTIModule(s); }
}  // namespace

TEST(ScriptClassLibrary, RegistryPlacesModulesAfterTheNamedOnesWhateverTheOrder) {
  // Taken before anything is added. The expected order is built from this copy, so the test does
  // not depend on how many modules are already registered, and it also serves to check the
  // clean-up at the end.
  const std::vector<String> engine = fsRegisteredModuleNames();
  // Stops the test before the two index accesses if the registry is too short.
  ASSERT_GE(engine.size(), 2u);
  EXPECT_EQ(engine[0], u"fs_isysrtti");
  EXPECT_EQ(engine[1], u"fs_iclassesrtti");
  // Registered in an order unlike the wanted one: the last one first, a follower before the
  // module it follows.
  fsRegisterModule(u"Last", StandIn);
  // Second is not registered yet, so the registry has to remember the wish and settle the place
  // once Second arrives.
  fsRegisterModule(u"Third", StandIn, u"Second");
  fsRegisterModule(u"First", StandIn, u"fs_isysrtti");
  // This closes the chain: First follows fs_isysrtti, Second follows First and Third follows
  // Second.
  fsRegisterModule(u"Second", StandIn2, u"First");
  std::vector<String> want = engine;
  // The chain lands directly behind the first engine module, ahead of fs_iclassesrtti. Last names
  // no module to follow and therefore stays behind all the others.
  want.insert(want.begin() + 1, {u"First", u"Second", u"Third"});
  want.push_back(u"Last");
  EXPECT_EQ(fsRegisteredModuleNames(), want);
  // AddRTTI makes one object per module, in this order.
  {
    // The block ends the script, and with it its use of the modules, before they are unregistered.
    TfsScript script;
    script.AddRTTI();
    Integer modules = 0;
    // The script's items include more than modules; the cast gives null for the rest, so only
    // module objects are counted.
    for (Integer i = 0; i < script.Count(); ++i)
      if (dynamic_cast<TfsRTTIModule*>(script.ItemObject(i))) ++modules;
    EXPECT_EQ(modules, static_cast<Integer>(want.size()));
  }
  // Scripts made by later tests would otherwise get these modules from AddRTTI as well. The
  // comparison that follows proves that the original order is back.
  for (const char16_t* n : {u"First", u"Second", u"Third", u"Last"}) fsUnregisterModule(n);
  EXPECT_EQ(fsRegisteredModuleNames(), engine);
}
