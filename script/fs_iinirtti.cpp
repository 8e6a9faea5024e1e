/*
 * Makes the ini file classes usable from scripts. The constructor registers three classes, the
 * base first because the other two name it as their ancestor, and ties their members to CallMethod
 * and their property to GetProp. CallMethod picks a group of branches by class and then compares
 * the upper-case method name, reading arguments by position through the short helpers. Operations
 * that both file classes offer are shared in CallFileMember. A declaration and its branch must
 * agree in name and argument order, since a name without a branch does nothing and returns 0.
 */
#include "script/fs_iinirtti.h"

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_iclassesrtti.h"

namespace fs_iinirtti {

FENWIC_IMPLEMENT_CLASS(TFunctions, TfsRTTIModule)

namespace {
// This helper and the next three read the argument at zero-based position i, so i must follow the
// parameter order of the registered declaration.
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }
String S(TfsMethodHelper* c, Integer i) { return VarToStr(c->GetVParam(i)); }
bool B(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsBoolean(); }
TDateTime D(TfsMethodHelper* c, Integer i) { return static_cast<TDateTime>(c->GetVParam(i).AsDouble()); }

bool IsHex(Char ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// The members both file classes have: the storage operations and the module's own ones.
bool CallFileMember(TCustomIniFile* ini, const String& m, TfsMethodHelper* c, Variant& Result) {
  // Handles a member only if its name is known here and reports that through the return value.
  // Result is assigned just by functions; for procedures the caller's initial 0 remains.
  if (m == u"WRITESTRING") ini->WriteString(S(c, 0), S(c, 1), S(c, 2));
  else if (m == u"READSTRING") Result = Variant(ini->ReadString(S(c, 0), S(c, 1), S(c, 2)));
  else if (m == u"READSECTIONVALUESEX") {
    // Delivers the values without their names: a section holding a=1 and b=2 gives a list of 1 and
    // 2. The section is read into a temporary list first, because the names are needed to look up
    // the values.
    TStrings* list = fsObjectArgAs<TStrings>(c, 1);
    TStringList temp;
    ini->ReadSectionValues(S(c, 0), &temp);
    list->Clear();
    for (Integer i = 0; i < temp.Count(); ++i) list->Add(temp.Values(temp.Names(i)));
  } else if (m == u"DELETEKEY") ini->DeleteKey(S(c, 0), S(c, 1));
  else if (m == u"READSECTION") ini->ReadSection(S(c, 0), fsObjectArgAs<TStrings>(c, 1));
  else if (m == u"READSECTIONS") ini->ReadSections(fsObjectArgAs<TStrings>(c, 0));
  else if (m == u"READSECTIONVALUES") ini->ReadSectionValues(S(c, 0), fsObjectArgAs<TStrings>(c, 1));
  else if (m == u"ERASESECTION") ini->EraseSection(S(c, 0));
  else if (m == u"SAVEINIFILETOSTREAM") {
    TStream* stream = fsObjectArgAs<TStream>(c, 0, false);
    // A missing stream turns the call into a no-op that still counts as handled.
    if (!stream) return true;
    TStringList lines;
    // The in-memory class hands over the lines it holds, while TIniFile has its file read from
    // disk again under FileName.
    if (auto* mem = dynamic_cast<TMemIniFile*>(ini)) mem->GetStrings(&lines);
    else if (dynamic_cast<TIniFile*>(ini)) lines.LoadFromFile(ini->FileName());
    else return true;
    lines.SaveToStream(stream, TTextEncoding::UTF8NoBOM);
  } else if (m == u"LOADINIFILEFROMSTREAM") {
    TStream* stream = fsObjectArgAs<TStream>(c, 0, false);
    if (!stream) return true;
    TStringList lines;
    lines.LoadFromStream(stream);
    // Loading replaces the whole content. For the in-memory class only the object changes; for
    // TIniFile the file on disk is overwritten at once.
    if (auto* mem = dynamic_cast<TMemIniFile*>(ini)) mem->SetStrings(&lines);
    else if (dynamic_cast<TIniFile*>(ini)) lines.SaveToFile(ini->FileName(), TTextEncoding::UTF8NoBOM);
  } else {
    // Both callers ignore this value, so an unknown name leaves their Result at 0.
    return false;
  }
  return true;
}
}  // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // Both handlers capture this module by pointer, so it has to stay alive as long as the script
  // can call a registered member.
  auto call = [this](TObject* i, TClass c, const String& n, TfsMethodHelper* h) { return CallMethod(i, c, n, h); };
  auto get = [this](TObject* i, TClass c, const String& n) { return GetProp(i, c, n); };
  TfsScript* s = AScript;

  // Members are added only when AddClass returns a class variable; otherwise this class is passed
  // over and the next one is tried.
  if (TfsClassVariable* c = s->AddClass(TCustomIniFile::StaticClass(), u"TObject")) {
    c->AddConstructor(u"constructor Create(const FileName: String)", call);
    c->AddMethod(u"function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt", call);
    c->AddMethod(u"procedure WriteInteger(const Section, Ident: String; Value: LongInt)", call);
    c->AddMethod(u"function ReadBool(const Section, Ident: String; Default: Boolean): Boolean", call);
    c->AddMethod(u"procedure WriteBool(const Section, Ident: String; Value: Boolean)", call);
    c->AddMethod(u"function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime", call);
    c->AddMethod(u"procedure WriteDate(const Section, Name: String; Value: TDateTime)", call);
    c->AddMethod(u"function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime", call);
    c->AddMethod(u"procedure WriteDateTime(const Section, Name: String; Value: TDateTime)", call);
    c->AddMethod(u"function ReadFloat(const Section, Name: String; Default: Double): Double", call);
    c->AddMethod(u"procedure WriteFloat(const Section, Name: String; Value: Double)", call);
    c->AddMethod(u"function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime", call);
    c->AddMethod(u"procedure WriteTime(const Section, Name: String; Value: TDateTime);", call);
    c->AddMethod(u"function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer", call);
    c->AddMethod(u"procedure WriteBinaryStream(const Section, Name: String; Value: TStream)", call);
    c->AddMethod(u"function SectionExists(const Section: String): Boolean", call);
    c->AddMethod(u"function ValueExists(const Section, Ident: String): Boolean", call);
    // The default belongs to the declaration alone; the branch in CallMethod simply reads the
    // third argument.
    c->AddMethod(u"procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)", call);
    c->AddMethod(u"function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
                 call);
    // Only a getter is given, and GetProp answers it for the two derived classes as well, because
    // they have this class as ancestor.
    c->AddProperty(u"FileName", u"String", get);
  }
  if (TfsClassVariable* c = s->AddClass(TMemIniFile::StaticClass(), u"TCustomIniFile")) {
    c->AddConstructor(u"constructor Create(const FileName: String)", call);
    c->AddMethod(u"procedure WriteString(const Section, Ident, Value: String)", call);
    c->AddMethod(u"function ReadString(const Section, Ident, Default: String): String;", call);
    c->AddMethod(u"procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure DeleteKey(const Section, Ident: String)", call);
    c->AddMethod(u"procedure ReadSection(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure ReadSections(Strings: TStrings)", call);
    c->AddMethod(u"procedure ReadSectionValues(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure EraseSection(const Section: String)", call);
    // Clear, GetStrings and SetStrings are declared for the in-memory class only and have their
    // own branches in CallMethod; the remaining methods of this block go through CallFileMember.
    c->AddMethod(u"procedure Clear", call);
    c->AddMethod(u"procedure GetStrings(List: TStrings)", call);
    c->AddMethod(u"procedure SetStrings(List: TStrings)", call);
    c->AddMethod(u"procedure SaveIniFileToStream(oStream: TStream)", call);
    c->AddMethod(u"procedure LoadIniFileFromStream(oStream: TStream)", call);
  }
  // Declares no constructor of its own. Create therefore relies on the one of TCustomIniFile,
  // whose branch in CallMethod picks the concrete class.
  if (TfsClassVariable* c = s->AddClass(TIniFile::StaticClass(), u"TCustomIniFile")) {
    c->AddMethod(u"procedure WriteString(const Section, Ident, Value: String)", call);
    c->AddMethod(u"function ReadString(const Section, Ident, Default: String): String;", call);
    c->AddMethod(u"procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure DeleteKey(const Section, Ident: String)", call);
    c->AddMethod(u"procedure ReadSection(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure ReadSections(Strings: TStrings)", call);
    c->AddMethod(u"procedure ReadSectionValues(const Section: String; Strings: TStrings)", call);
    c->AddMethod(u"procedure EraseSection(const Section: String)", call);
    c->AddMethod(u"procedure SaveIniFileToStream(oStream: TStream)", call);
    c->AddMethod(u"procedure LoadIniFileFromStream(oStream: TStream)", call);
  }
}

// ClassType selects the group of branches, and a member is searched for in that group only. A new
// method thus needs its branch under the class on which it is declared.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName,
                               TfsMethodHelper* Caller) {
  TfsMethodHelper* c = Caller;
  const String& m = MethodName;
  Variant Result(0);
  // A lambda and not a value, because the instance may be checked only after the CREATE case,
  // where no object exists yet.
  auto self = [&]() { return static_cast<TCustomIniFile*>(fsCheckInstance(Instance, ClassType, m)); };

  if (ClassType == TCustomIniFile::StaticClass()) {
    if (m == u"CREATE") {
      // The base constructor records the file name; the class the script named decides.
      TClass cls = c->CreateClass() ? c->CreateClass() : ClassType;
      if (cls->InheritsFrom(TMemIniFile::StaticClass())) return fsConstructed(new TMemIniFile(S(c, 0)));
      if (cls->InheritsFrom(TIniFile::StaticClass())) return fsConstructed(new TIniFile(S(c, 0)));
      // Reached when the script names the abstract base itself or a class derived from neither
      // file class.
      throw EInvalidOperation(u"Cannot create an instance of the class " + String(cls->Name));
    }
    // Every branch from here on works on an existing object, so the check is made once for all of
    // them.
    TCustomIniFile* ini = self();
    if (m == u"READINTEGER") Result = Variant(ini->ReadInteger(S(c, 0), S(c, 1), I(c, 2)));
    else if (m == u"WRITEINTEGER") ini->WriteInteger(S(c, 0), S(c, 1), I(c, 2));
    else if (m == u"READBOOL") Result = Variant(ini->ReadBool(S(c, 0), S(c, 1), B(c, 2)));
    else if (m == u"WRITEBOOL") ini->WriteBool(S(c, 0), S(c, 1), B(c, 2));
    else if (m == u"READDATE") Result = Variant::FromDate(ini->ReadDate(S(c, 0), S(c, 1), D(c, 2)));
    else if (m == u"WRITEDATE") ini->WriteDate(S(c, 0), S(c, 1), D(c, 2));
    else if (m == u"READDATETIME") Result = Variant::FromDate(ini->ReadDateTime(S(c, 0), S(c, 1), D(c, 2)));
    else if (m == u"WRITEDATETIME") ini->WriteDateTime(S(c, 0), S(c, 1), D(c, 2));
    else if (m == u"READFLOAT") Result = Variant(ini->ReadFloat(S(c, 0), S(c, 1), c->GetVParam(2).AsDouble()));
    else if (m == u"WRITEFLOAT") ini->WriteFloat(S(c, 0), S(c, 1), c->GetVParam(2).AsDouble());
    else if (m == u"READTIME") Result = Variant::FromDate(ini->ReadTime(S(c, 0), S(c, 1), D(c, 2)));
    else if (m == u"WRITETIME") ini->WriteTime(S(c, 0), S(c, 1), D(c, 2));
    else if (m == u"READBINARYSTREAM") {
      TStream* value = fsObjectArgAs<TStream>(c, 2);
      // The stored text is checked before it is decoded, so that bad data raises an error naming
      // the key. Two digits make one byte: "4A6F" passes as two bytes, "4A6" fails on its odd
      // length. A missing key reads as empty text and passes both checks.
      const String text = ini->ReadString(S(c, 0), S(c, 1), String());
      if (text.size() % 2 != 0)
        throw EConvertError(u"Invalid binary value of " + S(c, 1) + u": odd number of hexadecimal digits");
      for (Char ch : text)
        if (!IsHex(ch)) throw EConvertError(u"Invalid binary value of " + S(c, 1) + u": not hexadecimal text");
      Result = Variant(ini->ReadBinaryStream(S(c, 0), S(c, 1), value));
    } else if (m == u"WRITEBINARYSTREAM") ini->WriteBinaryStream(S(c, 0), S(c, 1), fsObjectArgAs<TStream>(c, 2));
    else if (m == u"SECTIONEXISTS") Result = Variant(ini->SectionExists(S(c, 0)));
    else if (m == u"VALUEEXISTS") Result = Variant(ini->ValueExists(S(c, 0), S(c, 1)));
    else if (m == u"WRITETSTRINGS") {
      const String section = S(c, 0);
      TStrings* list = fsObjectArgAs<TStrings>(c, 1);
      // Without clearing, entries of a longer earlier list survive. If three lines were stored and
      // two are written now, Items2 remains, but Count becomes 2, so READTSTRINGS does not read
      // it.
      if (B(c, 2)) ini->EraseSection(section);
      for (Integer i = 0; i < list->Count(); ++i) ini->WriteString(section, u"Items" + IntToStr(i), list->Strings(i));
      ini->WriteInteger(section, u"Count", list->Count());
    } else if (m == u"READTSTRINGS") {
      const String section = S(c, 0);
      TStrings* list = fsObjectArgAs<TStrings>(c, 1);
      // A section without Count gives 0 and adds nothing; the list is still cleared if the third
      // argument asks for it.
      const Integer n = ini->ReadInteger(section, u"Count", 0);
      if (B(c, 2)) list->Clear();
      // Counts from Items0 up, as WRITETSTRINGS stores them. A missing entry adds an empty line,
      // so the later ones keep their index.
      for (Integer i = 0; i < n; ++i) list->Add(ini->ReadString(section, u"Items" + IntToStr(i), String()));
      Result = Variant(String());
    }
  } else if (ClassType == TMemIniFile::StaticClass()) {
    // This class declares its own constructor, so no choice by CreateClass is needed as in the
    // base branch.
    if (m == u"CREATE") return fsConstructed(new TMemIniFile(S(c, 0)));
    auto* ini = static_cast<TMemIniFile*>(self());
    if (m == u"CLEAR") ini->Clear();
    else if (m == u"GETSTRINGS") ini->GetStrings(fsObjectArgAs<TStrings>(c, 0));
    else if (m == u"SETSTRINGS") ini->SetStrings(fsObjectArgAs<TStrings>(c, 0));
    else CallFileMember(ini, m, c, Result);
  } else if (ClassType == TIniFile::StaticClass()) {
    CallFileMember(self(), m, c, Result);
  }
  return Result;
}

Variant TFunctions::GetProp(TObject* Instance, TClass ClassType, const String& PropName) {
  // The property is registered on the base class, so only that ClassType is answered; any other
  // request yields 0.
  if (ClassType == TCustomIniFile::StaticClass() && PropName == u"FILENAME")
    return Variant(static_cast<TCustomIniFile*>(fsCheckInstance(Instance, ClassType, PropName))->FileName());
  return Variant(0);
}

}  // namespace fs_iinirtti
