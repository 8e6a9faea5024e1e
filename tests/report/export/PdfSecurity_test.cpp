// The PDF standard security handler: its values against qpdf's for the same inputs, a file
// protected by it opened by qpdf, and the permission, padding, key and escaping rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/Streams.h"
#include "report/export/frxExportPDF_security.h"
#include "report/export/frxRC4.h"
#include "report/export/frxmd5.h"
#include "tests/report/export/HexText.h"

namespace fs = std::filesystem;

namespace {
std::string UnhexText(const std::string& h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

bool HaveQpdf() { return std::system("qpdf --version > /dev/null 2>&1") == 0; }

// Runs a shell command; returns its exit status and standard output.
int Shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int rc = pclose(p);
  if (out) *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A PDF of the given objects (numbered from 1) with a correct cross-reference table.
std::string MakePdf(const std::vector<std::string>& objects, const std::string& trailerExtra) {
  std::string pdf = "%PDF-1.4\r\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\r\n" + objects[i] + "\r\nendobj\r\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\r\n0 " + std::to_string(objects.size() + 1) + "\r\n0000000000 65535 f\r\n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", off);
    pdf += line;
  }
  pdf += "trailer\r\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
         trailerExtra + " >>\r\nstartxref\r\n" + std::to_string(xref) + "\r\n%%EOF\r\n";
  return pdf;
}

struct TTempDir {
  fs::path path;
  TTempDir() {
    char tmpl[] = "/tmp/fenwic-pdfsec-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TTempDir() { fs::remove_all(path); }
};

void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f << data;
}

// The text after "key": in qpdf's JSON, up to the next comma, bracket or line end.
std::string JsonValue(const std::string& json, const std::string& key) {
  const std::string tag = "\"" + key + "\": ";
  const std::size_t at = json.find(tag);
  if (at == std::string::npos) return {};
  const std::size_t from = at + tag.size();
  return json.substr(from, json.find_first_of(",}\n", from) - from);
}
// A string value without its quotes.
std::string JsonString(const std::string& json, const std::string& key) {
  const std::string v = JsonValue(json, key);
  return v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : std::string();
}
// The first element of the trailer's "/ID": [ "b:<32 digits>", ... ], as qpdf's JSON writes
// it ("b:" hex, or "u:" text in the rare file whose identifier happens to be valid text).
std::string FirstFileID(const std::string& json) {
  const std::size_t list = json.find("\"/ID\": [");
  if (list == std::string::npos) return std::string();
  const std::size_t open = json.find('"', list + 9), close = json.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return std::string();
  return json.substr(open + 1, close - open - 1);
}
bool IsHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

// qpdf protects a file with the same passwords; its /ID, /O, /U, /P and file key must be
// what this code computes from the same identifier, passwords and P.
TEST(PdfSecurity, SameValuesAsQpdf) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed (scripts/install-deps.sh installs it)";
  TTempDir dir;
  const fs::path plain = dir.path / "plain.pdf", enc = dir.path / "enc.pdf";
  WriteFile(plain, MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"},
                           ""));
  struct Case {
    std::string user, owner, perms;
  } cases[] = {
      {"user", "owner", "--print=full --modify=none --extract=y --annotate=n"},
      {"", "owner", "--print=none --modify=none --extract=n --annotate=n"},
      {"onlyuser", "", ""},  // qpdf, like this code, then takes the user password as owner's
      {"a password of forty characters, no less.", "another one that is longer than 32 bytes",
       "--extract=n"},
      {"(\\)\r\n", "x", "--print=low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + " / " + c.owner);
    std::string json;
    // /O and /U are read from qpdf's hex form; in the rare file where one of them happens to
    // be valid text qpdf writes it as text, and the file is made again with a new identifier.
    for (int attempt = 0; attempt < 5; ++attempt) {
      fs::remove(enc);
      const int rc = Shell("qpdf --allow-weak-crypto --encrypt " + Quote(c.user) + " " +
                           Quote(c.owner) + " 128 --use-aes=n " + c.perms + " -- " +
                           plain.string() + " " + enc.string() + " 2>/dev/null");
      ASSERT_TRUE(rc == 0 || rc == 3) << rc;
      const std::string pw = c.owner.empty() ? c.user : c.owner;
      ASSERT_TRUE(
          Shell("qpdf --json --show-encryption-key --password=" + Quote(pw) + " " + enc.string(),
                &json) == 0 ||
          !json.empty());
      if (JsonString(json, "/O").rfind("b:", 0) == 0 && JsonString(json, "/U").rfind("b:", 0) == 0 &&
          FirstFileID(json).rfind("b:", 0) == 0)
        break;
    }
    const std::string fileID = FirstFileID(json).substr(2);
    ASSERT_TRUE(IsHex32(fileID)) << fileID;
    const Integer P = std::stoi(JsonValue(json, "/P"));
    const std::string key = JsonString(json, "key");
    const std::string O = JsonString(json, "/O").substr(2), U = JsonString(json, "/U").substr(2);
    ASSERT_EQ(key.size(), 32u) << json;

    AnsiString owner = c.owner;
    const TfrxPDFEncryptionState st = frxPDFPrepareEncryption(owner, c.user, P, fileID);
    EXPECT_EQ(Hex(st.OPass), O);
    EXPECT_EQ(Hex(st.EncKey), key);
    EXPECT_EQ(Hex(st.UPass.substr(0, 16)), U.substr(0, 32));
    EXPECT_EQ(st.UPass.substr(16), std::string(16, '\0'));
    EXPECT_EQ(owner, c.owner.empty() ? c.user : c.owner);
  }
}

// A file protected by this code: qpdf refuses it without a password, opens it with either
// password, and reads back the encrypted string and stream.
TEST(PdfSecurity, QpdfOpensAProtectedFile) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed (scripts/install-deps.sh installs it)";
  TTempDir dir;
  const AnsiString fileID =
      frxPDFFileIDOfGUID(StringToGUID(u"{01234567-89AB-CDEF-0123-456789ABCDEF}"));
  AnsiString owner = "owner";
  const Integer P = frxPDFPermissionValue({ePrint, eCopy});
  const TfrxPDFEncryptionState st = frxPDFPrepareEncryption(owner, "user", P, fileID);

  std::string title;
  for (int i = 0; i < 40; ++i) title += "Report title number " + std::to_string(i) + " ";
  const std::string content = "0 0 m 50 50 l S\n10 10 80 80 re f\n";
  TMemoryStream src, dst;
  src.WriteBuffer(content.data(), static_cast<Int64>(content.size()));
  frxPDFEncryptStream(st.EncKey, 5, &src, &dst);
  EXPECT_EQ(dst.Size(), static_cast<Int64>(content.size()));
  const std::string encTitle = frxPDFEncryptString(st.EncKey, 4, title);

  const std::string pdf =
      MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
               "<< /Title (" + encTitle + ") >>",
               "<< /Length " + std::to_string(content.size()) + " >>\r\nstream\r\n" + dst.Bytes() +
                   "\r\nendstream"},
              "/Info 4 0 R /ID [<" + fileID + "><" + fileID +
                  ">] /Encrypt << /Filter /Standard /V 2 /R 3 /Length 128 /P " + std::to_string(P) +
                  " /O (" + frxPDFEscapeString(st.OPass) + ") /U (" + frxPDFEscapeString(st.UPass) +
                  ") >>");
  const fs::path file = dir.path / "protected.pdf";
  WriteFile(file, pdf);

  std::string out;
  EXPECT_EQ(Shell("qpdf --requires-password " + file.string()), 0);
  EXPECT_NE(Shell("qpdf --check " + file.string() + " 2>&1", &out), 0) << out;
  for (const char* pw : {"user", "owner"}) {
    SCOPED_TRACE(pw);
    EXPECT_EQ(
        Shell("qpdf --password=" + std::string(pw) + " --check " + file.string() + " 2>&1", &out),
        0)
        << out;
    EXPECT_EQ(
        Shell("qpdf --password=" + std::string(pw) + " --show-object=4 " + file.string(), &out), 0);
    EXPECT_NE(out.find("(" + title + ")"), std::string::npos) << out;
    EXPECT_EQ(Shell("qpdf --password=" + std::string(pw) +
                        " --show-object=5 --filtered-stream-data " + file.string(),
                    &out),
              0);
    EXPECT_EQ(out, content);
  }
  EXPECT_EQ(Shell("qpdf --password=owner --show-encryption " + file.string(), &out), 0);
  EXPECT_NE(out.find("P = -44"), std::string::npos) << out;
  EXPECT_NE(out.find("R = 3"), std::string::npos) << out;
  EXPECT_NE(Shell("qpdf --password=wrong --check " + file.string() + " > /dev/null 2>&1"), 0);
}

TEST(PdfSecurity, PermissionValue) {
  const std::pair<TfrxPDFEncBits, Integer> cases[] = {
      {{}, -64},
      {{ePrint, eModify, eCopy, eAnnot}, -4},
      {{ePrint, eCopy}, -44},
      {{ePrint}, -60},
      {{eModify}, -56},
      {{eCopy}, -48},
      {{eAnnot}, -32},
  };
  for (const auto& [flags, p] : cases) EXPECT_EQ(frxPDFPermissionValue(flags), p) << flags.Bits();
}

TEST(PdfSecurity, PasswordPaddingAndCodePage) {
  const std::string pad(reinterpret_cast<const char*>(frxPDFPasswordPadding.data()), 32);
  EXPECT_EQ(Hex(pad.substr(0, 4)), "28bf4e5e");
  EXPECT_EQ(frxPDFPadPassword(""), pad);
  EXPECT_EQ(frxPDFPadPassword("abc"), "abc" + pad.substr(0, 29));
  const std::string forty = "0123456789012345678901234567890123456789";
  EXPECT_EQ(frxPDFPadPassword(forty), forty.substr(0, 32));
  // A 40-character password gives the same keys as its first 32 bytes.
  AnsiString o1 = forty, o2 = forty.substr(0, 32);
  const AnsiString id = "00112233445566778899aabbccddeeff";
  EXPECT_EQ(frxPDFPrepareEncryption(o1, forty, -4, id).EncKey,
            frxPDFPrepareEncryption(o2, forty.substr(0, 32), -4, id).EncKey);

  // Passwords are the bytes of the ANSI code page; a character it cannot hold is refused.
  const Word acp = GetACP();
  SetACP(1252);
  EXPECT_EQ(frxPDFPasswordToAnsi(u"p\u00E4ss"), "p\xE4ss");
  try {
    frxPDFPasswordToAnsi(u"\u043F\u0430\u0440\u043E\u043B\u044C");
    ADD_FAILURE() << "a Cyrillic password was taken in cp1252";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              u"The password contains characters that cannot be used in a PDF password");
  }
  // "?" itself is an ordinary character.
  EXPECT_EQ(frxPDFPasswordToAnsi(u"a?b"), "a?b");
  SetACP(1251);
  EXPECT_EQ(frxPDFPasswordToAnsi(u"\u043F\u0430\u0440\u043E\u043B\u044C"),
            "\xEF\xE0\xF0\xEE\xEB\xFC");
  SetACP(acp);
}

TEST(PdfSecurity, OnlyUserPasswordAndBadIdentifier) {
  AnsiString owner;
  const TfrxPDFEncryptionState a =
      frxPDFPrepareEncryption(owner, "secret", -4, "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(owner, "secret");
  AnsiString same = "secret";
  EXPECT_EQ(frxPDFPrepareEncryption(same, "secret", -4, "0123456789abcdef0123456789ABCDEF").OPass,
            a.OPass);
  EXPECT_EQ(a.UPass.size(), 32u);
  EXPECT_EQ(a.UPass.substr(16), std::string(16, '\0'));
  for (const char* bad : {"", "0123456789abcdef", "0123456789abcdef0123456789abcdeg"}) {
    AnsiString o = "x";
    EXPECT_THROW(frxPDFPrepareEncryption(o, "u", -4, bad), Exception) << bad;
  }
}

TEST(PdfSecurity, FileIdentifier) {
  EXPECT_EQ(frxPDFFileIDOfGUID(StringToGUID(u"{01234567-89ab-cdef-0123-456789abcdef}")),
            "786932c4045f4318522621407930c90f");  // MD5 of the upper-case braced text
  const AnsiString a = frxPDFMakeFileID(), b = frxPDFMakeFileID();
  EXPECT_TRUE(IsHex32(a)) << a;
  EXPECT_NE(a, b);
}

TEST(PdfSecurity, ObjectKeyAndEscapedStrings) {
  const AnsiString key = UnhexText("000102030405060708090a0b0c0d0e0f");
  // Object 1: MD5 of the file key and 01 00 00 00 00.
  Byte digest[16];
  const std::string buf = key + std::string("\x01\x00\x00\x00\x00", 5);
  ComputeMD5Digest(reinterpret_cast<const Byte*>(buf.data()), buf.size(), digest);
  const std::array<Byte, 16> k1 = frxPDFObjectKey(key, 1);
  EXPECT_EQ(Hex(std::string(k1.begin(), k1.end())), Hex(std::string(digest, digest + 16)));
  // Only the three low bytes of the number count.
  EXPECT_EQ(frxPDFObjectKey(key, 0x01123456), frxPDFObjectKey(key, 0x123456));
  EXPECT_NE(frxPDFObjectKey(key, 0x123456), frxPDFObjectKey(key, 0x123457));

  // A string whose encrypted bytes are 0D 0A 28 29 5C 00 41 comes out with those escaped.
  std::string stream(7, '\0');
  TfrxRC4 rc4;
  const std::array<Byte, 16> k7 = frxPDFObjectKey(key, 7);
  rc4.Start(k7.data(), 16);
  rc4.Crypt(reinterpret_cast<const Byte*>(stream.data()), reinterpret_cast<Byte*>(stream.data()),
            7);
  const std::string wanted("\x0D\x0A\x28\x29\x5C\x00\x41", 7);
  std::string plain(7, '\0');
  for (int i = 0; i < 7; ++i) plain[i] = static_cast<char>(stream[i] ^ wanted[i]);
  EXPECT_EQ(frxPDFEncryptString(key, 7, plain), std::string("\\r\\n\\(\\)\\\\\x00"
                                                            "A",
                                                            12));

  // Streams: same length, and encrypting again gives the plain bytes back.
  TMemoryStream src, once, twice;
  const std::string data(1000, 'z');
  src.WriteBuffer(data.data(), 1000);
  frxPDFEncryptStream(key, 9, &src, &once);
  EXPECT_EQ(once.Size(), 1000);
  EXPECT_NE(once.Bytes(), data);
  frxPDFEncryptStream(key, 9, &once, &twice);
  EXPECT_EQ(twice.Bytes(), data);
}
