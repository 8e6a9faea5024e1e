#include "platform/rtl/IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WholeFile.h"

FENWIC_IMPLEMENT_CLASS(TCustomIniFile, TObject)
FENWIC_IMPLEMENT_CLASS(TMemIniFile, TCustomIniFile)
FENWIC_IMPLEMENT_CLASS(TIniFile, TCustomIniFile)

namespace {
bool SameName(const String& a, const String& b) { return AnsiSameText(a, b); }

// A value's line breaks (CR LF, CR or LF) all as CR LF.
String NormalizeLineBreaks(const String& v) {
  if (v.find_first_of(u"\r\n") == String::npos) return v;
  String r;
  r.reserve(v.size() + 8);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\r' || v[i] == u'\n') {
      if (v[i] == u'\r' && i + 1 < v.size() && v[i + 1] == u'\n') ++i;
      r += u"\r\n";
    } else {
      r += v[i];
    }
  }
  return r;
}

// A file that is there but could not be read is never replaced by what little was read of it.
[[noreturn]] void RaiseWriteError(const String& FileName) {
  throw EIniFileException(u"Cannot write \"" + FileName + u"\": it could not be read, so it is kept as it is.");
}

// A value in matching quotes loses them, as the platform's ini service reads it.
String Dequote(const String& v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

int HexDigit(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// A stamp of the file's identity and modification time (a rewrite through rename gives a new
// inode, so coarse timestamps cannot hide it); -1 when it does not exist.
bool FileStamp(const String& FileName, Int64& Stamp, Int64& Size) {
  struct stat st{};
  if (FileName.empty() || ::stat(StringToUtf8(FileName).c_str(), &st) != 0) {
    Stamp = -1;
    Size = -1;
    return false;
  }
  Stamp = (static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
             static_cast<Int64>(static_cast<UInt64>(st.st_ino) * 0x9E3779B97F4A7C15ULL);
  Size = static_cast<Int64>(st.st_size);
  return true;
}
}  // namespace

// =============================================================================================
// Reading and writing the text
// =============================================================================================

bool ReadIniText(const String& FileName, String& Text, TTextEncoding& Encoding, String& LineBreak) {
  Text.clear();
  Encoding = TTextEncoding::UTF8NoBOM;
  LineBreak = u"\r\n";
  if (!FileExists(FileName)) return false;
  std::string bytes;
  try {
    bytes = ReadFileBytes(FileName);
  } catch (const Exception&) {
    return false;
  }
  TTextEncoding bomEnc;
  if (DetectBOM(bytes, bomEnc)) {
    Encoding = bomEnc;
    Text = DecodeText(bytes, bomEnc);
  } else {
    Text = DecodeText(bytes, TTextEncoding::Default);
    // Remember whether the file was 8-bit so it is written back the same way.
    Encoding = StringToUtf8(Text) == bytes ? TTextEncoding::UTF8NoBOM : TTextEncoding::Ansi;
  }
  auto lf = Text.find(u'\n');
  if (lf != String::npos && (lf == 0 || Text[lf - 1] != u'\r')) LineBreak = u"\n";
  return true;
}

void WriteIniText(const String& FileName, const String& Text, TTextEncoding Encoding) {
  if (Encoding == TTextEncoding::Ansi && !CanEncode(Text, CP_ACP)) Encoding = TTextEncoding::UTF8NoBOM;
  if (Encoding == TTextEncoding::Default) Encoding = TTextEncoding::UTF8NoBOM;
  // A sibling file renamed over the old one, so a failure never leaves half a file; the new
  // file keeps the old one's permissions.
  try {
    WriteWholeFileBytes(FileName, EncodeText(Text, Encoding), TWholeFileMode::Durable);
  } catch (const EFileWriteError& e) {
    throw EIniFileException(e.Message());
  }
}

// =============================================================================================
// TIniData
// =============================================================================================

void TIniData::Clear() { FSections.clear(); }

void TIniData::Parse(const String& Text) {
  FSections.clear();
  FSections.push_back(TSection{});  // lines before the first header
  const std::size_t n = Text.size();
  std::size_t p = 0;
  // The value text of the last key line without blanks dropped at its end, and whether lines
  // of that value follow it.
  String firstLine;
  bool continued = false;
  while (p < n) {
    std::size_t start = p;
    while (p < n && Text[p] != u'\r' && Text[p] != u'\n') ++p;
    String raw = Text.substr(start, p - start);
    if (p < n && Text[p] == u'\r') ++p;
    if (p < n && Text[p] == u'\n') ++p;

    String line = Trim(raw);
    // A line starting with '=' right after a key line carries the next line of that key's
    // value: the text after the '=' as it stands.
    if (!line.empty() && line[0] == u'=' && FSections.back().FHeader && !FSections.back().FLines.empty()) {
      TLine& last = FSections.back().FLines.back();
      if (last.FKind == TLine::Key && !last.FBare) {
        if (!continued) last.FValue = firstLine;  // its own blanks at the end belong to the value
        last.FValue += u"\r\n";
        last.FValue += raw.substr(raw.find(u'=') + 1);
        continued = true;
        continue;
      }
    }
    continued = false;
    if (!line.empty() && line[0] == u'[') {
      std::size_t close = line.find(u']');
      TSection s;
      s.FName = Trim(line.substr(1, close == String::npos ? String::npos : close - 1));
      s.FHeader = true;
      FSections.push_back(std::move(s));
      continue;
    }
    TLine l;
    std::size_t eq = line.find(u'=');
    if (line.empty() || line[0] == u';' || eq == 0 || !FSections.back().FHeader) {
      l.FText = raw;  // blank, comment, no name, or before the first section
    } else if (eq == String::npos) {
      // A name without '=' is a key without a value, as the platform's ini service reads it.
      l.FKind = TLine::Key;
      l.FKey = line;
      l.FBare = true;
    } else {
      l.FKind = TLine::Key;
      l.FKey = TrimRight(line.substr(0, eq));
      l.FValue = TrimLeft(line.substr(eq + 1));
      firstLine = TrimLeft(raw.substr(raw.find(u'=') + 1));
    }
    FSections.back().FLines.push_back(std::move(l));
  }
  if (FSections.front().FLines.empty()) FSections.erase(FSections.begin());
}

void TIniData::GetLines(std::vector<String>& Lines) const {
  Lines.clear();
  for (const TSection& s : FSections) {
    if (s.FHeader) Lines.push_back(u"[" + s.FName + u"]");
    for (const TLine& l : s.FLines) {
      if (l.FKind != TLine::Key) {
        Lines.push_back(l.FText);
      } else if (l.FBare) {
        Lines.push_back(l.FKey);
      } else {
        // The value's first line goes on the key line, each further line on a line of its own
        // after a '=' (line breaks are held as CR LF).
        std::size_t from = 0, to = l.FValue.find(u"\r\n");
        Lines.push_back(l.FKey + u"=" + l.FValue.substr(0, to));
        while (to != String::npos) {
          from = to + 2;
          to = l.FValue.find(u"\r\n", from);
          Lines.push_back(u"=" + l.FValue.substr(from, to == String::npos ? String::npos : to - from));
        }
      }
    }
  }
}

String TIniData::ToText(const String& LineBreak) const {
  std::vector<String> lines;
  GetLines(lines);
  String r;
  for (auto& l : lines) {
    r += l;
    r += LineBreak;
  }
  return r;
}

bool TIniData::Find(const String& Section, const String& Ident, std::size_t& SectionIndex,
                    std::size_t& LineIndex) const {
  for (std::size_t s = 0; s < FSections.size(); ++s) {
    const TSection& sec = FSections[s];
    if (!sec.FHeader || !SameName(sec.FName, Section)) continue;
    for (std::size_t i = 0; i < sec.FLines.size(); ++i) {
      const TLine& l = sec.FLines[i];
      if (l.FKind == TLine::Key && SameName(l.FKey, Ident)) {
        SectionIndex = s;
        LineIndex = i;
        return true;
      }
    }
  }
  return false;
}

bool TIniData::ReadValue(const String& Section, const String& Ident, String& Value) const {
  std::size_t s, i;
  if (!Find(Section, Ident, s, i)) return false;
  Value = FSections[s].FLines[i].FValue;
  return true;
}

bool TIniData::WriteValue(const String& Section, const String& Ident, const String& Value) {
  // A value's further lines are written on lines of their own after a '=', so they never
  // break the file apart; they read back with CR LF between them whatever break they had.
  const String v = NormalizeLineBreaks(Value);
  String key = Trim(Ident);
  // A key without a name could not be read back, and its line would read as a further line
  // of the value before it.
  if (key.empty()) return false;
  std::size_t s, i;
  if (Find(Section, key, s, i)) {
    TLine& l = FSections[s].FLines[i];
    if (l.FValue == v && !l.FBare) return false;
    l.FValue = v;
    l.FBare = false;
    return true;
  }
  TLine nl;
  nl.FKind = TLine::Key;
  nl.FKey = key;
  nl.FValue = v;
  for (TSection& sec : FSections) {
    if (!sec.FHeader || !SameName(sec.FName, Section)) continue;
    // After the last key line, so trailing blank lines and comments stay at the end.
    std::size_t pos = 0;
    for (std::size_t k = 0; k < sec.FLines.size(); ++k)
      if (sec.FLines[k].FKind == TLine::Key) pos = k + 1;
    if (pos == 0) {
      pos = sec.FLines.size();
      while (pos > 0 && Trim(sec.FLines[pos - 1].FText).empty()) --pos;
    }
    sec.FLines.insert(sec.FLines.begin() + pos, std::move(nl));
    return true;
  }
  // A new section goes at the end, after a blank line.
  if (!FSections.empty()) {
    TSection& last = FSections.back();
    bool endsBlank = !last.FLines.empty() && last.FLines.back().FKind == TLine::Other &&
                     Trim(last.FLines.back().FText).empty();
    if (!endsBlank && (last.FHeader || !last.FLines.empty())) last.FLines.push_back(TLine{});
  }
  TSection ns;
  ns.FName = Trim(Section);
  ns.FHeader = true;
  ns.FLines.push_back(std::move(nl));
  FSections.push_back(std::move(ns));
  return true;
}

bool TIniData::DeleteKey(const String& Section, const String& Ident) {
  std::size_t s, i;
  if (!Find(Section, Ident, s, i)) return false;
  FSections[s].FLines.erase(FSections[s].FLines.begin() + i);
  return true;
}

bool TIniData::EraseSection(const String& Section) {
  bool changed = false;
  for (std::size_t s = FSections.size(); s-- > 0;) {
    if (FSections[s].FHeader && SameName(FSections[s].FName, Section)) {
      FSections.erase(FSections.begin() + s);
      changed = true;
    }
  }
  return changed;
}

std::vector<String> TIniData::SectionNames() const {
  std::vector<String> r;
  for (const TSection& s : FSections) {
    if (!s.FHeader) continue;
    bool dup = false;
    for (auto& n : r)
      if (SameName(n, s.FName)) dup = true;
    if (!dup) r.push_back(s.FName);
  }
  return r;
}

std::vector<String> TIniData::KeyNames(const String& Section) const {
  std::vector<String> r;
  for (auto& kv : KeyValues(Section)) r.push_back(kv.first);
  return r;
}

std::vector<std::pair<String, String>> TIniData::KeyValues(const String& Section) const {
  std::vector<std::pair<String, String>> r;
  for (const TSection& s : FSections) {
    if (!s.FHeader || !SameName(s.FName, Section)) continue;
    for (const TLine& l : s.FLines)
      if (l.FKind == TLine::Key) r.emplace_back(l.FKey, l.FValue);
  }
  return r;
}

// =============================================================================================
// TCustomIniFile
// =============================================================================================

void TCustomIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  TStringList keys;
  ReadSection(Section, &keys);
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (Integer i = 0; i < keys.Count(); ++i)
      Strings->Add(keys[i] + u"=" + ReadString(Section, keys[i], String()));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  String s = ReadString(Section, Ident, String());
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u"$" + s.substr(2);
  return StrToIntDef(s, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

namespace {
// A value converted from its text; Default when the key is missing, empty or does not convert.
template <class T, class TryConvert>
T ReadConverted(TCustomIniFile& Ini, const String& Section, const String& Name, T Default, TryConvert Convert) {
  String s = Ini.ReadString(Section, Name, String());
  T v;
  return !s.empty() && Convert(StringView(s), v) ? v : Default;
}
}  // namespace

double TCustomIniFile::ReadFloat(const String& Section, const String& Name, double Default) {
  return ReadConverted<double>(*this, Section, Name, Default, [](StringView t, double& v) { return TryStrToFloat(t, v); });
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Name, double Value) {
  WriteString(Section, Name, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted<TDateTime>(*this, Section, Name, Default,
                                  [](StringView t, TDateTime& v) { return TryStrToDate(t, v); });
}

void TCustomIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted<TDateTime>(*this, Section, Name, Default,
                                  [](StringView t, TDateTime& v) { return TryStrToDateTime(t, v); });
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted<TDateTime>(*this, Section, Name, Default,
                                  [](StringView t, TDateTime& v) { return TryStrToTime(t, v); });
}

void TCustomIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, TimeToStr(Value));
}

Integer TCustomIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
  String s = ReadString(Section, Name, String());
  std::string bytes;
  bytes.reserve(s.size() / 2);
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes.push_back(static_cast<char>(hi << 4 | lo));
  }
  if (Value && !bytes.empty()) Value->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  return static_cast<Integer>(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String text;
  if (Value) {
    std::string bytes = Value->ReadAllBytes();
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
      text.push_back(kHex[b >> 4]);
      text.push_back(kHex[b & 15]);
    }
  }
  WriteString(Section, Name, text);
}

bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

namespace {
void FillStrings(TStrings* Strings, const std::vector<String>& Items) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (auto& s : Items) Strings->Add(s);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}
}  // namespace

// =============================================================================================
// TMemIniFile
// =============================================================================================

TMemIniFile::TMemIniFile(const String& AFileName) : TCustomIniFile(AFileName) { LoadFile(); }

TMemIniFile::~TMemIniFile() {
  if (FAutoSave && FModified) {
    try {
      UpdateFile();
    } catch (...) {
      // A destructor must not throw; the caller asked for a best-effort save.
    }
  }
}

void TMemIniFile::LoadFile() {
  String text;
  // A file that exists but cannot be read must not be replaced by what little we know.
  FUnreadable = !ReadIniText(FFileName, text, FEncoding, FLineBreak) && FileExists(FFileName);
  FData.Parse(text);
  FModified = false;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  String v;
  return FData.ReadValue(Section, Ident, v) ? v : Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (FData.WriteValue(Section, Ident, Value)) FModified = true;
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
  FillStrings(Strings, FData.KeyNames(Section));
}

void TMemIniFile::ReadSections(TStrings* Strings) { FillStrings(Strings, FData.SectionNames()); }

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  std::vector<String> lines;
  for (auto& kv : FData.KeyValues(Section)) lines.push_back(kv.first + u"=" + kv.second);
  FillStrings(Strings, lines);
}

void TMemIniFile::EraseSection(const String& Section) {
  if (FData.EraseSection(Section)) FModified = true;
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
  if (FData.DeleteKey(Section, Ident)) FModified = true;
}

void TMemIniFile::UpdateFile() {
  if (FUnreadable && FileExists(FFileName)) RaiseWriteError(FFileName);
  WriteIniText(FFileName, FData.ToText(FLineBreak), FEncoding);
  FModified = false;
}

void TMemIniFile::Clear() {
  FData.Clear();
  FModified = true;
}

void TMemIniFile::GetStrings(TStrings* List) const {
  std::vector<String> lines;
  FData.GetLines(lines);
  FillStrings(List, lines);
}

void TMemIniFile::SetStrings(const TStrings* List) {
  String text;
  if (List) text = List->Text();
  FData.Parse(text);
  FModified = true;
}

void TMemIniFile::Rename(const String& AFileName, bool Reload) {
  FFileName = AFileName;
  if (Reload) LoadFile();
  else FUnreadable = false;
}

// =============================================================================================
// TIniFile
// =============================================================================================

TIniFile::TIniFile(const String& AFileName) : TCustomIniFile(AFileName) {}

TIniFile::~TIniFile() = default;

void TIniFile::Refresh() {
  Int64 stamp, size;
  FileStamp(FFileName, stamp, size);
  if (stamp == FStamp && size == FSize) return;
  String text;
  FUnreadable = !ReadIniText(FFileName, text, FEncoding, FLineBreak) && stamp != -1;
  FData.Parse(text);
  FStamp = FUnreadable ? -2 : stamp;  // an unreadable file is tried again next time
  FSize = size;
}

void TIniFile::Save() {
  if (FUnreadable) RaiseWriteError(FFileName);
  WriteIniText(FFileName, FData.ToText(FLineBreak), FEncoding);
  FileStamp(FFileName, FStamp, FSize);
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  Refresh();
  String v;
  return FData.ReadValue(Section, Ident, v) ? Dequote(v) : Default;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  Refresh();
  if (FData.WriteValue(Section, Ident, Value) || !FileExists(FFileName)) Save();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Refresh();
  FillStrings(Strings, FData.KeyNames(Section));
}

void TIniFile::ReadSections(TStrings* Strings) {
  Refresh();
  FillStrings(Strings, FData.SectionNames());
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  Refresh();
  std::vector<String> lines;
  for (auto& kv : FData.KeyValues(Section)) lines.push_back(kv.first + u"=" + Dequote(kv.second));
  FillStrings(Strings, lines);
}

void TIniFile::EraseSection(const String& Section) {
  Refresh();
  if (FData.EraseSection(Section)) Save();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  Refresh();
  if (FData.DeleteKey(Section, Ident)) Save();
}
