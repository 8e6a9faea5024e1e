#pragma once
// GUIDs: creation (random, version 4) and the text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "platform/rtl/Types.h"

struct TGUID {
  Cardinal D1 = 0;
  Word D2 = 0;
  Word D3 = 0;
  Byte D4[8] = {};
  friend bool operator==(const TGUID& a, const TGUID& b);
  friend bool operator!=(const TGUID& a, const TGUID& b) { return !(a == b); }
  bool IsEmpty() const;
};

// A new random GUID (RFC 4122 version 4).
TGUID CreateGUID();
// Upper-case hexadecimal digits in braces, 38 characters.
String GUIDToString(const TGUID& Guid);
// Parses the braced form (braces required, digits of either case); raises EConvertError
// "'%s' is not a valid GUID value" otherwise.
TGUID StringToGUID(const String& S);
bool TryStringToGUID(const String& S, TGUID& Guid);
