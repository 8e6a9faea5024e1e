#pragma once
// The PDF export's standard security handler, revision 3 (RC4 with a 128-bit file key derived
// through MD5): the file identifier, the password padding, the permission value, the owner
// and user strings, the file key, the per-object keys and the encryption of strings and
// streams. TfrxPDFExport's methods of the same names wrap these functions.
#include <array>
#include <cstddef>

#include "platform/rtl/Guid.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

enum TfrxPDFEncBit { ePrint, eModify, eCopy, eAnnot };
using TfrxPDFEncBits = TSet<TfrxPDFEncBit>;

// The 32 bytes that pad a password (they begin 28 BF 4E 5E).
extern const std::array<Byte, 32> frxPDFPasswordPadding;

// The file identifier: MD5 of a GUID's 38-character registry text (braces, upper-case
// digits, hyphens) as 32 lower-case hexadecimal digits.
AnsiString frxPDFFileIDOfGUID(const TGUID& Guid);
// The same for a new GUID.
AnsiString frxPDFMakeFileID();

// A password as the bytes of the system ANSI code page. A character that code page cannot
// hold would turn into "?", so that different passwords would open the same file: such a
// password raises Exception "The password contains characters that cannot be used in a PDF
// password".
AnsiString frxPDFPasswordToAnsi(StringView Password);

// The first 32 bytes of the password, or the password followed by the first 32 - n bytes of
// the padding.
AnsiString frxPDFPadPassword(const AnsiString& Password);

// P: the flags as a 4-bit number (print 1, modify 2, copy 4, annotate 8) x 4 - 64.
Integer frxPDFPermissionValue(TfrxPDFEncBits Flags);

// O, U and the file key of a protected document.
struct TfrxPDFEncryptionState {
  AnsiString OPass;   // 32 bytes
  AnsiString UPass;   // 32 bytes, the last 16 zero
  AnsiString EncKey;  // 16 bytes
};

// Computes O, the file key and U from the passwords, P and the file identifier (32
// hexadecimal digits). An empty OwnerPassword takes the value of UserPassword first.
// A file identifier that is not 32 hexadecimal digits raises Exception.
TfrxPDFEncryptionState frxPDFPrepareEncryption(AnsiString& OwnerPassword,
                                               const AnsiString& UserPassword, Integer EncBits,
                                               const AnsiString& FileID);

// The RC4 key of object N (generation 0): MD5 of the file key, the three low bytes of N and
// two zero bytes.
std::array<Byte, 16> frxPDFObjectKey(const AnsiString& EncKey, Integer ObjNo);

// A literal string's bytes with LF, CR, "(", ")" and "\" escaped; every other byte as is.
AnsiString frxPDFEscapeString(const AnsiString& s);
// The bytes of s encrypted with object ObjNo's key, then escaped (without the parentheses).
AnsiString frxPDFEncryptString(const AnsiString& EncKey, Integer ObjNo, const AnsiString& s);
// Encrypts Size bytes in place with object ObjNo's key.
void frxPDFEncryptBuffer(const AnsiString& EncKey, Integer ObjNo, Byte* Data, std::size_t Size);
// Reads all of Source (from position 0) into memory and writes it, encrypted with object
// ObjNo's key, to Target at its position; the result has the same length.
void frxPDFEncryptStream(const AnsiString& EncKey, Integer ObjNo, TStream* Source,
                         TStream* Target);
