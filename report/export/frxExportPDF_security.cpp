/*
 * Derives the PDF standard security handler's values from two passwords, a permission value and a
 * file identifier, and encrypts strings and streams with RC4. Preparation computes the O entry
 * first, hashes it into the file key, and encrypts the U entry under that key. The caller keeps
 * the resulting state and passes its file key with an object number to the encryption functions,
 * which derive a separate key for each object.
 */
#include "report/export/frxExportPDF_security.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "report/export/frxRC4.h"
#include "report/export/frxmd5.h"

const std::array<Byte, 32> frxPDFPasswordPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {
const Byte* Bytes(const AnsiString& s) { return reinterpret_cast<const Byte*>(s.data()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The identifier's 16 bytes: its hexadecimal pairs decoded.
std::array<Byte, 16> FileIDBytes(const AnsiString& FileID) {
  std::array<Byte, 16> id{};
  // The length is checked before the loop indexes the string; a bad digit stops the loop and the
  // partly filled result is thrown away.
  bool ok = FileID.size() == 32;
  for (std::size_t i = 0; ok && i < 16; ++i) {
    const int hi = HexDigit(FileID[2 * i]), lo = HexDigit(FileID[2 * i + 1]);
    ok = hi >= 0 && lo >= 0;
    id[i] = static_cast<Byte>(hi << 4 | lo);
  }
  if (!ok) throw Exception("The PDF file identifier must be 32 hexadecimal digits");
  return id;
}

// MD5 of the digest, 50 times.
void Rehash50(Byte Digest[16]) {
  for (int i = 0; i < 50; ++i) ComputeMD5Digest(Digest, 16, Digest);
}

// RC4 with Key, then 19 passes with the key's bytes XORed with 1 .. 19, each pass from a
// fresh key schedule.
void Rc4Twenty(const Byte Key[16], Byte* Data, std::size_t Size) {
  TfrxRC4 rc4;
  Byte k[16];
  for (int i = 0; i <= 19; ++i) {
    for (int j = 0; j < 16; ++j) k[j] = static_cast<Byte>(Key[j] ^ i);
    rc4.Start(k, 16);
    rc4.Crypt(Data, Data, Size);
  }
}
}  // namespace

AnsiString frxPDFFileIDOfGUID(const TGUID& Guid) {
  return MD5HexString(StringToUtf8(GUIDToString(Guid)));
}

AnsiString frxPDFMakeFileID() { return frxPDFFileIDOfGUID(CreateGUID()); }

AnsiString frxPDFPasswordToAnsi(StringView Password) {
  if (!CanEncode(Password, CP_ACP))
    throw Exception("The password contains characters that cannot be used in a PDF password");
  return StringToAnsi(Password, CP_ACP);
}

// Always gives 32 bytes: a 5-byte password takes the first 27 padding bytes, an empty one takes
// all 32, and bytes past the 32nd are ignored.
AnsiString frxPDFPadPassword(const AnsiString& Password) {
  if (Password.size() >= 32) return Password.substr(0, 32);
  AnsiString padded = Password;
  padded.append(reinterpret_cast<const char*>(frxPDFPasswordPadding.data()), 32 - Password.size());
  return padded;
}

Integer frxPDFPermissionValue(TfrxPDFEncBits Flags) {
  Integer flags = 0;
  if (Flags.Contains(ePrint)) flags |= 1;
  if (Flags.Contains(eModify)) flags |= 2;
  if (Flags.Contains(eCopy)) flags |= 4;
  if (Flags.Contains(eAnnot)) flags |= 8;
  // The flags move to bits 2 to 5, with bits 0 and 1 clear and all higher bits set: print and copy
  // give 5 * 4 - 64 = -44, or 0xFFFFFFD4.
  return flags * 4 - 64;
}

TfrxPDFEncryptionState frxPDFPrepareEncryption(AnsiString& OwnerPassword,
                                               const AnsiString& UserPassword, Integer EncBits,
                                               const AnsiString& FileID) {
  const std::array<Byte, 16> id = FileIDBytes(FileID);
  // The caller's string changes too. A bad identifier throws before this point and leaves it
  // untouched.
  if (OwnerPassword.empty()) OwnerPassword = UserPassword;
  const AnsiString owner = frxPDFPadPassword(OwnerPassword);
  const AnsiString user = frxPDFPadPassword(UserPassword);
  TfrxPDFEncryptionState st;

  // O: the padded user password under the owner key.
  Byte ownerKey[16];
  ComputeMD5Digest(Bytes(owner), 32, ownerKey);
  Rehash50(ownerKey);
  Byte o[32];
  std::memcpy(o, user.data(), 32);
  Rc4Twenty(ownerKey, o, 32);
  st.OPass.assign(reinterpret_cast<const char*>(o), 32);

  // The file key.
  TfrxMD5 md5;
  // A reader rebuilds the key from the file's own entries, so the order is fixed and EncBits and
  // FileID must equal what the file states.
  md5.Update(Bytes(user), 32);
  md5.Update(o, 32);
  Byte p[4];
  // Low byte first: -44 is hashed as D4 FF FF FF.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<Byte>(static_cast<std::uint32_t>(EncBits) >> (8 * i));
  md5.Update(p, 4);
  md5.Update(id.data(), 16);
  md5.Finalize();
  Byte key[16];
  std::memcpy(key, md5.Digest(), 16);
  Rehash50(key);
  st.EncKey.assign(reinterpret_cast<const char*>(key), 16);

  // U: MD5 of the padding and the identifier under the file key, then 16 zero bytes.
  md5.Init();
  md5.Update(frxPDFPasswordPadding.data(), 32);
  md5.Update(id.data(), 16);
  md5.Finalize();
  Byte u[16];
  std::memcpy(u, md5.Digest(), 16);
  Rc4Twenty(key, u, 16);
  st.UPass.assign(reinterpret_cast<const char*>(u), 16);
  st.UPass.append(16, '\0');
  return st;
}

std::array<Byte, 16> frxPDFObjectKey(const AnsiString& EncKey, Integer ObjNo) {
  // Key, three low bytes of the object number, then two bytes left zero for generation 0; object
  // 300 adds 2C 01 00.
  Byte buf[21] = {};
  std::memcpy(buf, EncKey.data(), std::min<std::size_t>(EncKey.size(), 16));
  const std::uint32_t n = static_cast<std::uint32_t>(ObjNo);
  buf[16] = static_cast<Byte>(n);
  buf[17] = static_cast<Byte>(n >> 8);
  buf[18] = static_cast<Byte>(n >> 16);
  std::array<Byte, 16> key{};
  ComputeMD5Digest(buf, 21, key.data());
  return key;
}

AnsiString frxPDFEscapeString(const AnsiString& s) {
  AnsiString out;
  out.reserve(s.size() + s.size() / 8 + 4);
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Works in place and keeps the size. The keystream restarts on every call, so an object's string
// or stream must be passed whole.
void frxPDFEncryptBuffer(const AnsiString& EncKey, Integer ObjNo, Byte* Data, std::size_t Size) {
  const std::array<Byte, 16> key = frxPDFObjectKey(EncKey, ObjNo);
  TfrxRC4 rc4;
  rc4.Start(key.data(), key.size());
  rc4.Crypt(Data, Data, Size);
}

AnsiString frxPDFEncryptString(const AnsiString& EncKey, Integer ObjNo, const AnsiString& s) {
  AnsiString enc = s;
  frxPDFEncryptBuffer(EncKey, ObjNo, reinterpret_cast<Byte*>(enc.data()), enc.size());
  // Escaping comes last because the encrypted bytes may themselves contain parentheses,
  // backslashes or line ends; readers unescape before decrypting.
  return frxPDFEscapeString(enc);
}

void frxPDFEncryptStream(const AnsiString& EncKey, Integer ObjNo, TStream* Source,
                         TStream* Target) {
  // The source is read whole from its start, wherever it stood.
  Source->SetPosition(0);
  std::string data = Source->ReadAllBytes();
  frxPDFEncryptBuffer(EncKey, ObjNo, reinterpret_cast<Byte*>(data.data()), data.size());
  Target->WriteBuffer(data.data(), static_cast<Int64>(data.size()));
}
