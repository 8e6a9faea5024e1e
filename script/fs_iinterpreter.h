#pragma once
// The script program. For now this holds only what the front end (the compiler to
// intermediate code) works with: the source text, the language name, the identifier and
// include settings, the unit event and the compile error fields. The item table, running,
// registration and the module registry are added to this class here as they are built.
#include <functional>

#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

class TfsScript;

// Supplies the text of an included unit.
using TfsGetUnitEvent = std::function<void(TfsScript* Sender, const String& UnitName, String& UnitText)>;

class TfsScript : public TObject {
  FENWIC_CLASS(TfsScript, TObject)
 public:
  TfsScript();
  ~TfsScript() override;

  // The script text (assigning copies the lines).
  TStringList* Lines() const { return FLines; }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  // The language name, one of the registered grammars; "PascalScript" initially.
  const String& SyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const String& Value) { FSyntaxType = Value; }
  // When set, the characters 128 to 255 are allowed in identifiers.
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool Value) { FExtendedCharset = Value; }
  // Folders searched for included units; one empty entry (the current folder) initially.
  TStringList* IncludePath() const { return FIncludePath; }

  // The last compile error: message, position ("line:col") and the unit it lies in (empty
  // for the script's own text).
  const String& ErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(const String& Value) { FErrorMsg = Value; }
  const String& ErrorPos() const { return FErrorPos; }
  void SetErrorPos(const String& Value) { FErrorPos = Value; }
  const String& ErrorUnit() const { return FErrorUnit; }
  void SetErrorUnit(const String& Value) { FErrorUnit = Value; }

  const TfsGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
  void SetOnGetUnit(TfsGetUnitEvent Value) { FOnGetUnit = std::move(Value); }

 private:
  TStringList* FLines;
  String FSyntaxType = u"PascalScript";
  bool FExtendedCharset = false;
  TStringList* FIncludePath;
  String FErrorMsg, FErrorPos, FErrorUnit;
  TfsGetUnitEvent FOnGetUnit;
};
