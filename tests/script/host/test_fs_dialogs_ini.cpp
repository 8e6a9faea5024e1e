// The dialogs and ini-file modules: message and input boxes and common dialogs answered by
// the test responder, ini files and their stream copies, the constants, and the place of both
// modules in the registry.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/script/fs_run_util.h"

using namespace fsrun;

namespace {

// The process id keeps test processes that run at the same time apart; inside one process each
// test must pass its own name. There is no separator, so process 812 and "lists.ini" end in
// fenwic_ini_812lists.ini.
std::string IniTempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("fenwic_ini_" + std::to_string(::getpid()) + name)).string();
}

// Binary mode keeps the \r\n pairs, which lets a test compare the text with the exact literal it
// wrote. A file that cannot be opened yields an empty string rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held. Binary mode stops the stream from translating the \r\n line
// ends, and the stream's destructor flushes before the caller goes on.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A script with the file name in p (and a second one in p2).
struct IniScript : Script {
  // The variables are added in the constructor, so they exist before Run compiles a source that
  // names them. p2 is present but empty when a test passes one path.
  explicit IniScript(const std::string& path, const std::string& path2 = std::string(),
                     const char16_t* lang = u"PascalScript")
      : Script(lang) {
    Tagged([&](TfsScript& x) {
      x.AddVariable(u"p", u"String", Variant(Utf8ToString(path)));
      x.AddVariable(u"p2", u"String", Variant(Utf8ToString(path2)));
    });
  }
};

// Tests that open dialogs derive from this so that the application object is set up before each of
// them; the pure ini tests use plain TEST.
struct DialogsFixture : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
};

}  // namespace

// Exercises list storage in a TMemIniFile: a list becomes Items0, Items1 and so on plus a Count
// key. Results are gathered in the script strings keys and r, joined by bars, and compared once
// the script has ended.
TEST(ScriptIni, StringListsUnderNumberedKeysAndSectionValues) {
  const std::string path = IniTempPath("lists.ini");
  // The sections are prepared for different reads: S has a key that the default write must remove,
  // V repeats the name a, and N has an item but no Count.
  WriteFile(path, "[S]\r\nold=1\r\n[V]\r\na=1\r\nb=2\r\na=3\r\n[N]\r\nItems0=x\r\n");
  IniScript s(path);
  // The optional last argument decides what is kept. WriteTStrings erases the section first unless
  // it gets False, and ReadTStrings likewise clears the list first unless it gets False.
  ASSERT_EQ(s.Run(Text({"var I: TMemIniFile; L, K: TStringList; r, keys, t: String;", "begin",
                        "  I := TMemIniFile.Create(p); L := TStringList.Create; K := TStringList.Create;",
                        "  L.Add('one'); L.Add('two');",
                        "  I.WriteTStrings('S', L); I.ReadSectionValues('S', K); keys := K.CommaText;",
                        "  I.WriteString('T', 'old', 'o'); I.WriteTStrings('T', L, False); I.ReadSection('T', K);",
                        "  keys := keys + '|' + K.CommaText;",
                        "  L.Clear; L.Add('first'); t := I.ReadTStrings('S', L, False); r := L.CommaText + '[' + t + ']';",
                        "  I.ReadTStrings('S', L); r := r + '|' + L.CommaText;",
                        "  I.ReadTStrings('N', L, False); r := r + '|' + IntToStr(L.Count);",
                        "  I.ReadSectionValuesEx('V', L); r := r + '|' + L.CommaText;",
                        "  I.ReadSections(K); r := r + '|' + K.CommaText;",
                        "  L.Free; K.Free; I.Free;", "end."})),
            "");
  // S lost old=1 because the default write erased the section, while T kept its old key in front
  // of the new ones because it was written with False.
  EXPECT_EQ(s.Str(u"keys"), "Items0=one,Items1=two,Count=2|old,Items0,Items1,Count");
  // The declared string result of ReadTStrings is the empty string; a section without
  // "Count" adds nothing; a name that occurs twice gives its first value twice.
  EXPECT_EQ(s.Str(u"r"), "first,one,two[]|one,two|2|1,2,1|V,N,S,T");  // erasing moved S to the end
  // The memory copy never reaches the file: no member writes it and freeing does not save.
  EXPECT_EQ(ReadFile(path), "[S]\r\nold=1\r\n[V]\r\na=1\r\nb=2\r\na=3\r\n[N]\r\nItems0=x\r\n");
  std::remove(path.c_str());
}

// Writes typed values through a TIniFile, carries them by stream through two memory copies into a
// second file, then runs short scripts that must fail with a known message.
TEST(ScriptIni, TypedValuesFilesStreamsAndBadInput) {
  const std::string path = IniTempPath("typed.ini");
  const std::string path2 = IniTempPath("copy.ini");
  // The file must not exist yet, because the exact line count checked later assumes that it holds
  // just the keys this script writes.
  std::remove(path.c_str());
  IniScript s(path, path2);
  // S is shared by the binary value and the stream copies, so the script clears it before each new
  // use and sets Position back to 0 before each load; a load from the end would find no text.
  ASSERT_EQ(s.Run(Text({"var I: TIniFile; M, M2: TMemIniFile; S: TMemoryStream; K: TStringList; r: String; d: TDateTime;",
                        "begin",
                        "  I := TIniFile.Create(p);",
                        "  I.WriteInteger('A', 'n', 42); I.WriteBool('A', 'b', True); I.WriteFloat('A', 'f', 2.5);",
                        "  I.WriteDate('A', 'd', EncodeDate(2024, 2, 29)); I.WriteString('A', 's', 'text');",
                        "  S := TMemoryStream.Create; S.Write('AB' + Chr(255), 3); S.Position := 0;",
                        "  I.WriteBinaryStream('A', 'bin', S); S.Clear;",
                        "  r := IntToStr(I.ReadInteger('A', 'n', 0)) + VarToStr(I.ReadBool('A', 'b', False)) +",
                        "       FloatToStr(I.ReadFloat('A', 'f', 0)) + I.ReadString('A', 's', '') + I.ReadString('A', 'x', 'def');",
                        "  d := I.ReadDate('A', 'd', 0); r := r + '/' + IntToStr(DayOfWeek(d));",
                        "  r := r + '/' + IntToStr(I.ReadBinaryStream('A', 'bin', S)) + IntToStr(S.Size);",
                        "  r := r + '/' + VarToStr(I.SectionExists('A')) + VarToStr(I.ValueExists('A', 'zz')) + I.FileName;",
                        "  S.Clear; I.SaveIniFileToStream(S);",
                        "  M := TMemIniFile.Create(''); S.Position := 0; M.LoadIniFileFromStream(S);",
                        "  r := r + '/' + M.ReadString('A', 's', '') + IntToStr(M.ReadInteger('A', 'n', 0));",
                        "  S.Clear; M.SaveIniFileToStream(S); M2 := TMemIniFile.Create(''); S.Position := 0;",
                        "  M2.LoadIniFileFromStream(S); K := TStringList.Create; M2.GetStrings(K);",
                        "  r := r + '/' + IntToStr(K.Count); M2.Clear; r := r + IntToStr(M2.ReadInteger('A', 'n', -1));",
                        "  M2.SetStrings(K); r := r + IntToStr(M2.ReadInteger('A', 'n', -1));",
                        "  M2.DeleteKey('A', 'n'); M2.EraseSection('Z'); r := r + IntToStr(M2.ReadInteger('A', 'n', -1));",
                        "  M.SaveIniFileToStream(nil); M.LoadIniFileFromStream(nil);",
                        "  I.Free; I := TIniFile.Create(p2); S.Position := 0; I.LoadIniFileFromStream(S);",
                        "  I.EraseSection('A'); r := r + '/' + VarToStr(I.SectionExists('A'));",
                        "  K.Free; S.Free; M.Free; M2.Free; I.Free;",
                        "end."})),
            "");
  // 2024-02-29 is a Thursday, day 5 when Sunday is 1. The 33 is three bytes read and a stream size
  // of 3. In 7-142-1, 7 is the [A] line plus six keys, -1 the default after Clear, 42 the value
  // after SetStrings, and -1 the default again after DeleteKey.
  EXPECT_EQ(s.Str(u"r"), "42True2.5textdef/5/33/TrueFalse" + std::string(path) + "/text42/7-142-1/False");
  // Binary values are stored as upper-case hexadecimal digits, two for each byte with nothing
  // between them: 'A', 'B' and 255 become 41, 42 and FF.
  EXPECT_NE(ReadFile(path).find("bin=4142FF"), std::string::npos) << ReadFile(path);
  // The TIniFile's stream copy replaced its file (and the erase went to it at once).
  EXPECT_EQ(ReadFile(path2).find("[A]"), std::string::npos);

  // Both values must fail to decode, for different reasons: ABC has three digits and so half a
  // byte left over, and 4G has an even length but G is no hexadecimal digit.
  WriteFile(path, "[A]\r\nodd=ABC\r\nbad=4G\r\n");
  // Body is a statement list for the script frame built in the loop below; Error is the beginning
  // of the message that Run must return.
  struct TBad {
    const char* Body;
    const char* Error;
  };
  // The row that passes nil reads the key odd, whose value is invalid too. Its expected message is
  // about the stream, which pins the order: the stream argument is checked before the value is
  // decoded.
  const TBad bad[] = {
      {"I := TIniFile.Create(p); try I.ReadBinaryStream('A', 'odd', S); finally I.Free; end;",
       "run: Invalid binary value of odd: odd number of hexadecimal digits"},
      {"I := TIniFile.Create(p); try I.ReadBinaryStream('A', 'bad', S); finally I.Free; end;",
       "run: Invalid binary value of bad: not hexadecimal text"},
      {"I := TIniFile.Create(p); try I.ReadBinaryStream('A', 'odd', nil); finally I.Free; end;",
       "run: Value must be a TStream, not nil"},
      {"I := TIniFile.Create('/nonexistent-dir/x.ini'); try I.SaveIniFileToStream(S); finally I.Free; end;",
       "run: Cannot open file"},
      {"I := TCustomIniFile.Create(p);", "run: Cannot create an instance of the class TCustomIniFile"},
      {"I := TIniFile.Create(p); try I.ReadSection('A', nil); finally I.Free; end;", "run: Strings must be a TStrings"},
  };
  for (const TBad& b : bad) {
    IniScript t(path);
    const std::string got = t.Run(Utf8ToString(
        std::string("var I: Variant; S: TMemoryStream;\nbegin\n S := TMemoryStream.Create;\n try\n") + b.Body +
        "\n finally S.Free; end;\nend.\n"));
    // A result of 0 from rfind with start 0 means that the message begins with the expected text,
    // so anything the message adds after it does not matter.
    EXPECT_EQ(got.rfind(b.Error, 0), 0u) << b.Body << "\n -> " << got;
  }
  // A missing file gives a TMemIniFile empty contents.
  IniScript m("/nonexistent-dir/none.ini");
  // The text 'empty' is the default handed to ReadString, so getting it back shows that creation
  // raised no error and the key was not found.
  ASSERT_EQ(m.Run(Text({"var M: TMemIniFile; r: String;", "begin M := TMemIniFile.Create(p);",
                        "r := M.ReadString('A', 'b', 'empty'); M.Free; end."})),
            "");
  EXPECT_EQ(m.Str(u"r"), "empty");
  std::remove(path.c_str());
  std::remove(path2.c_str());
}

// Answers are queued before the script runs and are used up in the order in which the dialogs
// open, so the queue and the calls in the script must be changed together.
TEST_F(DialogsFixture, MessageAndInputBoxesThroughTheResponder) {
  TTestDialogResponder responder;
  // In order: mrYes goes to a, mrNo to b, the first cancel to the query on v1, the typed text to
  // the query on v2, the second cancel to InputBox, and the two mrOk to the last two message
  // boxes.
  responder.Answer(mrYes);
  responder.Answer(mrNo);
  responder.AnswerCancel();
  responder.AnswerText(u"typed");
  responder.AnswerCancel();
  responder.Answer(mrOk);
  responder.Answer(mrOk);
  Script s;
  // The script passes button sets as sums of bit constants: mbYes + mbNo is 1 + 2 = 3. The call
  // with type 99 and buttons 0 checks how values outside the enumeration and an empty set are
  // handled.
  ASSERT_EQ(s.Run(Text({"var a, b: Integer; q1, q2: Boolean; v1, v2, box: String;", "begin",
                        "  a := MessageDlg('Save?', mtConfirmation, mbYes + mbNo, 0);",
                        "  b := MessageDlg('Save?', mtConfirmation, mbYes + mbNo, 0);",
                        "  v1 := 'keep'; q1 := InputQuery('Title', 'Name', v1);",
                        "  v2 := 'old'; q2 := InputQuery('Title', 'Name', v2);",
                        "  box := InputBox('Title', 'Prompt', 'dflt');",
                        "  MessageDlg('plain', 99, 0, 0);",
                        "  MessageDlg('warn', mtWarning, mbOK + mbCancel, 0);",
                        "end."})),
            "");
  // The modal results arrive as plain numbers: mrYes is 6 and mrNo is 7.
  EXPECT_EQ(s.Str(u"a"), "6");
  EXPECT_EQ(s.Str(u"b"), "7");
  EXPECT_FALSE(s.Var(u"q1").AsBoolean());
  // Cancelling leaves the by-reference text as it was, so v1 keeps its value although the query
  // returned False.
  EXPECT_EQ(s.Str(u"v1"), "keep");
  EXPECT_TRUE(s.Var(u"q2").AsBoolean());
  EXPECT_EQ(s.Str(u"v2"), "typed");
  // InputBox has no Boolean result, so a cancelled box returns its default text.
  EXPECT_EQ(s.Str(u"box"), "dflt");
  const auto& shown = responder.Shown();
  // This must be an ASSERT because the checks below index up to shown[6].
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].DlgType, mtConfirmation);
  EXPECT_TRUE(shown[0].Buttons == (TMsgDlgButtons{mbYes, mbNo}));
  // Value is the text the box offered before the user typed, so it is 'old' here although the
  // script later reads 'typed'.
  EXPECT_EQ(U8(shown[3].Value), "old");
  EXPECT_EQ(U8(shown[4].Value), "dflt");
  // An empty button set shows OK; an unknown type shows a plain box.
  EXPECT_EQ(shown[5].DlgType, mtCustom);
  EXPECT_TRUE(shown[5].Buttons == (TMsgDlgButtons{mbOK}));
  EXPECT_TRUE(shown[6].Buttons == (TMsgDlgButtons{mbOK, mbCancel}));
  // The designer's function list finds the three under "ctOther".
  for (const char16_t* f : {u"MessageDlg", u"InputBox", u"InputQuery"}) {
    // Find returns the general script item; the category belongs to the method helper, hence the
    // cast, which gives null if the name stands for another kind of item.
    auto* m = dynamic_cast<TfsMethodHelper*>(s.S.Find(f));
    ASSERT_NE(m, nullptr) << U8(f);
    EXPECT_EQ(U8(m->Category()), "ctOther");
  }
}

// Each dialog class gets values no default is likely to match, and the test looks at both
// directions: what the script reads after Execute and what the request carried to the responder.
TEST_F(DialogsFixture, CommonDialogsReturnWhatTheUserChose) {
  TTestDialogResponder responder;
  // The 2 is the filter index the user switched to; the script starts with 1, so the two sides can
  // be told apart later.
  responder.AnswerFile(u"/tmp/chosen.txt", 2);
  TDialogResponse font;
  font.Result = mrOk;
  font.Font.Name = u"DejaVu Serif";
  font.Font.Size = 14;
  font.Font.Style = 3;
  responder.Queue(font);
  TDialogResponse print;
  print.Result = mrOk;
  print.Copies = 3;
  print.Collate = true;
  print.PrintRange = 2;
  print.FromPage = 2;
  print.ToPage = 5;
  responder.Queue(print);
  TDialogResponse setup;
  setup.Result = mrOk;
  // The setup dialog is answered by a callback because the right printer index depends on the list
  // in the request. Returning false for the other kinds lets their queued answers apply.
  responder.OnDialog = [](const TDialogRequest& r, TDialogResponse& a) {
    if (r.Kind != TDialogKind::PrinterSetup) return false;
    a.Result = mrOk;
    // Index of the last entry: with three printers listed this is 2.
    a.PrinterIndex = static_cast<Integer>(r.Printers.size()) - 1;
    return true;
  };
  Script s;
  ASSERT_EQ(s.Run(Text({"var O: TOpenDialog; F: TFontDialog; P: TPrintDialog; PS: TPrinterSetupDialog;",
                        "  r: String; ok: Boolean;", "begin",
                        "  O := TOpenDialog.Create(nil); O.Filter := 'Text|*.txt|All|*.*'; O.FilterIndex := 1;",
                        "  O.Options := ofHideReadOnly + ofPathMustExist;",
                        "  ok := O.Execute; r := VarToStr(ok) + O.FileName + IntToStr(O.FilterIndex);",
                        "  F := TFontDialog.Create(nil); F.Font.Name := 'Arial';",
                        "  if F.Execute then r := r + '/' + F.Font.Name + IntToStr(F.Font.Size) + IntToStr(F.Font.Style);",
                        "  P := TPrintDialog.Create(nil); P.MinPage := 1; P.MaxPage := 9; P.Options := poPageNums;",
                        "  if P.Execute then r := r + '/' + IntToStr(P.Copies) + VarToStr(P.Collate) + IntToStr(P.PrintRange) +",
                        "    IntToStr(P.FromPage) + IntToStr(P.ToPage);",
                        "  PS := TPrinterSetupDialog.Create(nil); r := r + '/' + VarToStr(PS.Execute);",
                        "  O.Free; F.Free; P.Free; PS.Free;",
                        "end."})),
            "");
  // Read by part: True, the file name and filter index 2; font size 14 and style 3; then 3 copies,
  // collate True, range 2 and pages 2 to 5; last, the setup dialog's True.
  EXPECT_EQ(s.Str(u"r"), "True/tmp/chosen.txt2/DejaVu Serif143/3True225/True");
  const auto& shown = responder.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(U8(shown[0].Filter), "Text|*.txt|All|*.*");
  EXPECT_TRUE(shown[0].Options.Contains(ofPathMustExist));
  // The request keeps the script's starting index 1; the user's 2 went into the response.
  EXPECT_EQ(shown[0].FilterIndex, 1);
  EXPECT_EQ(shown[2].Kind, TDialogKind::Print);
  EXPECT_EQ(shown[2].MaxPage, 9);
  // The script set Options to poPageNums, which reaches the request as the bit value 2.
  EXPECT_EQ(shown[2].PrintOptions, 2u);
  // The dialogs list the service's printers and, last, the file device; the setup dialog
  // made the file device current.
  ASSERT_FALSE(shown[3].Printers.empty());
  EXPECT_EQ(U8(shown[3].Printers.back()), "Virtual");
  EXPECT_EQ(U8(CurrentPrinterName()), "Virtual");
}

// Option constants are powers of two because scripts add them to build a set, while enumerations
// such as fsEdit and mtCustom are plain ordinals. Changing a number here would change the meaning
// of scripts that store or pass it.
TEST(ScriptDialogs, ConstantsOfTheSetsAndEnumerations) {
  Script s;
  struct TConst {
    const char16_t* Name;
    Integer Value;
  };
  for (const TConst& c :
       {TConst{u"ofReadOnly", 1}, TConst{u"ofNoChangeDir", 8}, TConst{u"ofFileMustExist", 512},
        TConst{u"ofShareAware", 2048}, TConst{u"ofNoLongNames", 32768}, TConst{u"ofEnableSizing", 1 << 19},
        TConst{u"fsEdit", 0}, TConst{u"fsComboBox", 1}, TConst{u"cdSolidColor", 8}, TConst{u"cdAnyColor", 16},
        TConst{u"fdFixedPitchOnly", 8}, TConst{u"fdNoFaceSel", 32}, TConst{u"fdNoVectorFonts", 1024},
        TConst{u"fdApplyButton", 32768}, TConst{u"fdBoth", 2}, TConst{u"prPageNums", 2},
        TConst{u"poSelection", 4}, TConst{u"poDisablePrintToFile", 32}, TConst{u"mtConfirmation", 3},
        TConst{u"mtCustom", 4}, TConst{u"mbYes", 1}, TConst{u"mbNo", 2}, TConst{u"mbOK", 4}, TConst{u"mbCancel", 8},
        TConst{u"mbYesToAll", 512}, TConst{u"mbHelp", 1024}}) {
    // Checked first because the next line dereferences the result; a missing name then fails with
    // its name in the message.
    ASSERT_NE(s.S.Find(c.Name), nullptr) << U8(c.Name);
    EXPECT_EQ(s.S.Find(c.Name)->Value().AsInteger(), c.Value) << U8(c.Name);
  }
  // The host's option sets have the same bits.
  EXPECT_EQ(TOpenOptions{ofFileMustExist}.Bits(), 512u);
  // Bits gives the mask, not the ordinal: 32768 is 1 shifted left by 15. The script constant
  // fdApplyButton above must equal it for a script's sum to select the same option.
  EXPECT_EQ(TFontDialogOptions{fdApplyButton}.Bits(), 32768u);
  EXPECT_EQ(TPrintDialogOptions{poDisablePrintToFile}.Bits(), 32u);
  EXPECT_EQ(TMsgDlgButtons{mbHelp}.Bits(), 1024u);
}

// The same program runs in each language on one shared ini file, so every run after the first
// depends on what the previous language wrote.
TEST_F(DialogsFixture, OneIniAndInputScriptInFourLanguages) {
  struct TLang {
    const char16_t* Name;
    const char* Source;
  };
  // PascalScript declares v as String, C++Script as Variant, and the other two do not declare it,
  // so the by-reference text of InputQuery is written back into each kind of variable.
  const TLang langs[] = {
      {u"PascalScript", R"(var I: TIniFile; v: String; ok: Boolean;
begin
  I := TIniFile.Create(p);
  v := I.ReadString('User', 'Name', 'nobody');
  ok := InputQuery('User', 'Name', v);
  if ok then I.WriteString('User', 'Name', v);
  I.WriteInteger('User', 'Runs', I.ReadInteger('User', 'Runs', 0) + 1);
  I.Free;
end.)"},
      {u"C++Script", R"(TIniFile I; Variant v, ok;
{
  I = new TIniFile(p);
  v = I.ReadString("User", "Name", "nobody");
  ok = InputQuery("User", "Name", v);
  if (ok) I.WriteString("User", "Name", v);
  I.WriteInteger("User", "Runs", I.ReadInteger("User", "Runs", 0) + 1);
  delete I;
})"},
      {u"BasicScript", R"(I = New TIniFile(p)
v = I.ReadString("User", "Name", "nobody")
ok = InputQuery("User", "Name", v)
If ok Then
  I.WriteString("User", "Name", v)
End If
I.WriteInteger("User", "Runs", I.ReadInteger("User", "Runs", 0) + 1)
Delete I
)"},
      {u"JScript", R"(I = new TIniFile(p);
v = I.ReadString("User", "Name", "nobody");
ok = InputQuery("User", "Name", v);
if (ok) I.WriteString("User", "Name", v);
I.WriteInteger("User", "Runs", I.ReadInteger("User", "Runs", 0) + 1);
delete I;
)"},
  };
  const std::string path = IniTempPath("four.ini");
  // A leftover file would already hold a Name and a Runs value, and the first run expects neither.
  std::remove(path.c_str());
  Integer run = 0;
  for (const TLang& l : langs) {
    // A new responder for each language keeps the queue and the list of shown dialogs to one
    // entry, so index 0 is this run's query.
    TTestDialogResponder responder;
    responder.AnswerText(Utf8ToString("user" + std::to_string(++run)));
    IniScript s(path, std::string(), l.Name);
    ASSERT_EQ(s.Run(Utf8ToString(l.Source)), "") << U8(l.Name);
    ASSERT_EQ(responder.Shown().size(), 1u) << U8(l.Name);
    // The first run offers the default 'nobody'; run 3, for example, offers 'user2', which the
    // second language saved.
    EXPECT_EQ(U8(responder.Shown()[0].Value), run == 1 ? "nobody" : "user" + std::to_string(run - 1)) << U8(l.Name);
  }
  const std::string text = ReadFile(path);
  // Four runs each add 1 to Runs, starting from the default 0, and the last typed name wins.
  EXPECT_NE(text.find("Name=user4"), std::string::npos) << text;
  EXPECT_NE(text.find("Runs=4"), std::string::npos) << text;
  std::remove(path.c_str());
}

namespace {
// A bare module is enough, since the test below compares names and order and creates no script
// while these entries are registered.
TfsRTTIModule* ReportStandIn(TfsScript* s) { return new TfsRTTIModule(s); }
}  // namespace

// The optional third argument names the module an entry must follow. A new engine module has to be
// added to both expected lists here.
TEST(ScriptDialogs, RegistryOrderWithTheReportLibrarysModules) {
  // Kept so that the end of the test can prove the registry was put back.
  const std::vector<String> engine = fsRegisteredModuleNames();
  EXPECT_EQ(engine, (std::vector<String>{u"fs_isysrtti", u"fs_iclassesrtti", u"fs_igraphicsrtti", u"fs_iformsrtti",
                                         u"fs_idialogsrtti", u"fs_iinirtti"}));
  // Registered in the order a linker might initialise the units.
  fsRegisterModule(u"frxChartRTTI", ReportStandIn);
  // Its anchor frxChBoxRTTI is registered two calls later, so the order must be settled by the
  // names and not by the sequence of calls. frxChartRTTI, which names no anchor, ends up last
  // although it came first.
  fsRegisterModule(u"fs_ichartrtti", ReportStandIn, u"frxChBoxRTTI");
  fsRegisterModule(u"frxClassRTTI", ReportStandIn, u"fs_iformsrtti");
  fsRegisterModule(u"frxChBoxRTTI", ReportStandIn, u"fs_iinirtti");
  EXPECT_EQ(fsRegisteredModuleNames(),
            (std::vector<String>{u"fs_isysrtti", u"fs_iclassesrtti", u"fs_igraphicsrtti", u"fs_iformsrtti",
                                 u"frxClassRTTI", u"fs_idialogsrtti", u"fs_iinirtti", u"frxChBoxRTTI", u"fs_ichartrtti",
                                 u"frxChartRTTI"}));
  for (const char16_t* n : {u"frxChartRTTI", u"fs_ichartrtti", u"frxClassRTTI", u"frxChBoxRTTI"}) fsUnregisterModule(n);
  EXPECT_EQ(fsRegisteredModuleNames(), engine);
}
