#pragma once
// The ini-file module: TCustomIniFile, TMemIniFile and TIniFile with their members, and the
// module's own operations: a string list stored under numbered keys (WriteTStrings,
// ReadTStrings), the values of a section without their names (ReadSectionValuesEx), and a
// whole ini file copied to and from a stream (SaveIniFileToStream, LoadIniFileFromStream).
//
// A string list is kept in one section as "Items0" ... "ItemsN-1" followed by "Count".
// ReadTStrings is declared to return a string: it returns the empty string. A script's
// TMemIniFile works on its memory copy and never writes it back (no member does, and it does
// not save when freed); a TIniFile reads and writes its file at every operation. Binary values
// are hexadecimal text; a text of odd length or with other characters raises EConvertError.
// Lists written to streams are UTF-8 and read with byte-order-mark detection.
#include "script/fs_iinterpreter.h"

namespace fs_iinirtti {

class TFunctions : public TfsRTTIModule {
  FENWIC_CLASS(TFunctions, TfsRTTIModule)
 public:
  explicit TFunctions(TfsScript* AScript);

 private:
  Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TfsMethodHelper* Caller);
  Variant GetProp(TObject* Instance, TClass ClassType, const String& PropName);
};

}  // namespace fs_iinirtti
