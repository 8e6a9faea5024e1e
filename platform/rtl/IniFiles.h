#pragma once
// Ini files: sections of key=value lines. Section and key names ignore case; sections and keys
// keep their file order, and comments, blank lines and lines we cannot parse survive a rewrite.
//
// Syntax read: "[Section]" starts a section; "key=value" (the first '=' splits; blanks around
// key and value are dropped); a name without '=' is a key with an empty value; lines starting
// with ';' are comments; blank lines, lines starting with '=' and lines before the first
// section are kept as they are but have no meaning, except that lines starting with '=' right
// after a "key=value" line carry the further lines of a value that holds line breaks (the text
// after the '=' as it stands; the lines are joined by CR LF, and the first line keeps its blanks
// at the end). A file without such a line reads as it always did. A name that occurs twice
// answers with its first occurrence. Files are read as UTF-8, UTF-16 or the system
// ANSI code page (by BOM, else UTF-8 when valid, else ANSI) and written back in the encoding
// they were read in (UTF-8 for new files).
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/System.h"

class TCustomIniFile : public TObject {
  FENWIC_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const String& AFileName) : FFileName(AFileName) {}
  ~TCustomIniFile() override = default;

  const String& FileName() const { return FFileName; }

  // --- the storage operations every ini class implements ---
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  // A name that is empty once trimmed writes nothing (its line could not be read back).
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Clears Strings and fills it with the key names of Section, in file order.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  // Clears Strings and fills it with the section names, in file order.
  virtual void ReadSections(TStrings* Strings) = 0;
  // Clears Strings and fills it with "key=value" lines of Section.
  virtual void ReadSectionValues(const String& Section, TStrings* Strings);
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  // Writes pending changes to the file (ini files that write through do nothing).
  virtual void UpdateFile() = 0;

  // --- typed values built on ReadString / WriteString ---
  // Decimal, "$hex" or "0xhex"; Default when absent or not a number.
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  // Read as an integer, non-zero = true; written as "1" / "0".
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  // Locale text (FormatSettings); Default when absent or not convertible.
  virtual double ReadFloat(const String& Section, const String& Name, double Default);
  virtual void WriteFloat(const String& Section, const String& Name, double Value);
  virtual TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default);
  virtual void WriteDate(const String& Section, const String& Name, TDateTime Value);
  virtual TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default);
  virtual void WriteDateTime(const String& Section, const String& Name, TDateTime Value);
  virtual TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default);
  virtual void WriteTime(const String& Section, const String& Name, TDateTime Value);
  // Binary data as hexadecimal text (two upper-case digits per byte). Read decodes into Value
  // at its position and returns the number of bytes written to it (decoding stops at the first
  // character pair that is not hexadecimal). Write encodes Value from its position to its end.
  virtual Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value);
  virtual void WriteBinaryStream(const String& Section, const String& Name, TStream* Value);

  // True when the section has at least one key.
  virtual bool SectionExists(const String& Section);
  virtual bool ValueExists(const String& Section, const String& Ident);

 protected:
  String FFileName;
};

// The parsed contents of an ini text (shared by the file classes; usable on its own).
class TIniData {
 public:
  struct TLine {
    enum Kind { Key, Other } FKind = Other;
    String FKey;    // Key lines: the key as written (trimmed)
    String FValue;  // Key lines: the value as written (trimmed)
    String FText;   // Other lines: the line as read
    bool FBare = false;  // Key lines: written without '=' (a name alone)
  };
  struct TSection {
    String FName;  // empty for the lines before the first section header
    bool FHeader = false;
    std::vector<TLine> FLines;
  };

  void Clear();
  void Parse(const String& Text);
  // The contents as lines (each section header and line; new sections are separated from the
  // previous ones by a blank line).
  void GetLines(std::vector<String>& Lines) const;
  String ToText(const String& LineBreak) const;

  // Index of the first key line named Ident in the first section named Section that has it;
  // returns false when absent.
  bool Find(const String& Section, const String& Ident, std::size_t& SectionIndex,
            std::size_t& LineIndex) const;
  bool ReadValue(const String& Section, const String& Ident, String& Value) const;
  // Returns true when the contents changed.
  bool WriteValue(const String& Section, const String& Ident, const String& Value);
  bool DeleteKey(const String& Section, const String& Ident);
  bool EraseSection(const String& Section);
  std::vector<String> SectionNames() const;
  std::vector<String> KeyNames(const String& Section) const;
  // "key=value" lines of every key of the section(s), in order.
  std::vector<std::pair<String, String>> KeyValues(const String& Section) const;

 private:
  std::vector<TSection> FSections;
};

// An ini file held in memory: changes reach the file only through UpdateFile (or the
// destructor when AutoSave is set).
class TMemIniFile : public TCustomIniFile {
  FENWIC_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // Loads the file when it exists; an unreadable or missing file gives empty contents.
  explicit TMemIniFile(const String& AFileName);
  ~TMemIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes the contents to FileName (raises EIniFileException naming the file and the cause).
  void UpdateFile() override;

  void Clear();
  // The contents as ini text lines.
  void GetStrings(TStrings* List) const;
  // Replaces the contents with the ini text lines of List.
  void SetStrings(const TStrings* List);
  // Gives the object another file name; with Reload the contents are read from it.
  void Rename(const String& AFileName, bool Reload);
  bool AutoSave() const { return FAutoSave; }
  void SetAutoSave(bool Value) { FAutoSave = Value; }
  bool Modified() const { return FModified; }

 private:
  void LoadFile();
  TIniData FData;
  TTextEncoding FEncoding = TTextEncoding::UTF8NoBOM;
  String FLineBreak = u"\r\n";
  bool FAutoSave = false;
  bool FModified = false;
  bool FUnreadable = false;  // the file exists but could not be read: never overwrite it
};

// An ini file read from and written to its file at every operation, as the platform's ini
// service does: each write persists at once. Values written in matching quotes ("..." or
// '...') are read without them. A missing file reads as empty and is created by the first
// write; a write that fails raises EIniFileException naming the file and the cause, and so does
// a write to a file that exists but cannot be read (rather than replacing it).
class TIniFile : public TCustomIniFile {
  FENWIC_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const String& AFileName);
  ~TIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}

 private:
  // Re-reads the file when it changed on disk since the last read.
  void Refresh();
  void Save();
  TIniData FData;
  TTextEncoding FEncoding = TTextEncoding::UTF8NoBOM;
  String FLineBreak = u"\r\n";
  // What the file looked like when last read (to notice changes by others).
  Int64 FStamp = -1;
  Int64 FSize = -1;
  bool FUnreadable = false;  // the file exists but could not be read: never overwrite it
};

// Reads an ini text file's bytes and decodes them; Encoding and LineBreak receive what was found.
// Returns false (and empty text) when the file is missing or cannot be read.
bool ReadIniText(const String& FileName, String& Text, TTextEncoding& Encoding, String& LineBreak);
// Writes text in the encoding, replacing the file in one step (a temporary file renamed over
// it). Raises EIniFileException on failure, whose message names the file and the cause in
// words ("Cannot write "<file>": the disk is full.").
void WriteIniText(const String& FileName, const String& Text, TTextEncoding Encoding);
