#pragma once
// The registry store: a file-backed stand-in for the current user's registry keys.
//
// HKEY_CURRENT_USER keys live in one text file under the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, in "fenwic/registry.txt"; SetRegistryStoreFileName or the
// environment variable FENWIC_REGISTRY_FILE choose another file). HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT and the other roots are read-only and empty. Key and value names ignore
// case; keys are paths separated by '\'. Every change is written to the file at once; a
// damaged file reads as an empty store.
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/System.h"

using HKEY = Cardinal;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// Access rights (only the read/write distinction matters here).
constexpr Cardinal KEY_READ = 0x20019;
constexpr Cardinal KEY_WRITE = 0x20006;
constexpr Cardinal KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;
};

// The file of the store (for tests and settings); an empty name restores the default.
void SetRegistryStoreFileName(const String& FileName);
String RegistryStoreFileName();

class TRegistry : public TObject {
  FENWIC_CLASS(TRegistry, TObject)
 public:
  TRegistry() = default;
  explicit TRegistry(Cardinal AAccess) : FAccess(AAccess) {}
  ~TRegistry() override = default;

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key.
  void SetRootKey(HKEY Value);
  Cardinal Access() const { return FAccess; }
  void SetAccess(Cardinal Value) { FAccess = Value; }
  // The open key's path ("" when none is open), without a leading '\'.
  const String& CurrentPath() const { return FCurrentPath; }
  // Non-zero while a key is open.
  HKEY CurrentKey() const { return FOpen ? 1 : 0; }

  // Key names starting with '\' are taken from the root, others from the open key.
  bool OpenKey(const String& Key, bool CanCreate);
  bool OpenKeyReadOnly(const String& Key);
  void CloseKey();
  // Raises ERegistryException "Failed to create key %s" when it cannot be created.
  bool CreateKey(const String& Key);
  // Deletes the key with all its subkeys and values.
  bool DeleteKey(const String& Key);
  bool KeyExists(const String& Key);
  bool HasSubKeys();
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  bool ValueExists(const String& Name);
  bool DeleteValue(const String& Name);
  TRegDataType GetDataType(const String& Name);
  // -1 when the value does not exist.
  Integer GetDataSize(const String& Name);
  bool GetDataInfo(const String& Name, TRegDataInfo& Value);

  // A missing value reads as ""; a value of another type raises ERegistryException
  // "Invalid data type for '%s'".
  String ReadString(const String& Name);
  // A missing value or another type raises ERegistryException.
  Integer ReadInteger(const String& Name);
  bool ReadBool(const String& Name);
  double ReadFloat(const String& Name);
  TDateTime ReadDateTime(const String& Name);
  TDateTime ReadDate(const String& Name) { return ReadDateTime(Name); }
  TDateTime ReadTime(const String& Name) { return ReadDateTime(Name); }
  // Copies up to BufSize bytes of a binary value; returns its size. A value larger than
  // BufSize or of another type raises ERegistryException.
  Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);
  TBytes ReadBinary(const String& Name);

  // Writing without an open writable key raises ERegistryException "Failed to set data for '%s'".
  void WriteString(const String& Name, const String& Value);
  void WriteExpandString(const String& Name, const String& Value);
  void WriteInteger(const String& Name, Integer Value);
  void WriteBool(const String& Name, bool Value);
  void WriteFloat(const String& Name, double Value);
  void WriteDateTime(const String& Name, TDateTime Value);
  void WriteDate(const String& Name, TDateTime Value) { WriteDateTime(Name, Value); }
  void WriteTime(const String& Name, TDateTime Value) { WriteDateTime(Name, Value); }
  void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);

  // A name and a string of a key's values.
  struct TStringValue {
    String Name;
    String Value;
  };
  // The string values of the open key in the order the store lists them (values of other
  // types are left out); nothing when no key is open or it has none.
  std::vector<TStringValue> ReadStringValues();
  // Replaces every value of the key Key (from the root when it starts with '\', else from the
  // open key; created with its parents when absent, its subkeys kept) with the given string
  // values, in one write of the store file: a later value of a name replaces an earlier one
  // (names ignore case), an empty name is the key's default value. Raises ERegistryException
  // when the root cannot be written or the store file cannot be written; the store then
  // keeps every value it had.
  void ReplaceStringValues(const String& Key, const std::vector<TStringValue>& Values);
  // Whether keys of the root can be written (only the current user's can).
  static bool CanWriteRoot(HKEY Root) { return Root == HKEY_CURRENT_USER; }

 private:
  String Resolve(const String& Key) const;
  bool Writable() const;
  void PutValue(const String& Name, TRegDataType Type, const std::string& Data);
  bool GetValue(const String& Name, TRegDataType& Type, std::string& Data);
  HKEY FRootKey = HKEY_CURRENT_USER;
  Cardinal FAccess = KEY_ALL_ACCESS;
  String FCurrentPath;
  bool FOpen = false;
  bool FReadOnly = false;
};

// An ini file over a registry key: sections are subkeys of the key, idents are values.
// FileName is the key's path under HKEY_CURRENT_USER (a leading '\' is allowed, as in
// "\Software\Maker\Product").
class TRegistryIniFile : public TCustomIniFile {
  FENWIC_CLASS(TRegistryIniFile, TCustomIniFile)
 public:
  explicit TRegistryIniFile(const String& AFileName, Cardinal AAccess = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  // Integer values are stored as integers; a value stored as text is read as a number.
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  // Dates and floats are stored as 8-byte binary values; text values are parsed.
  double ReadFloat(const String& Section, const String& Name, double Default) override;
  void WriteFloat(const String& Section, const String& Name, double Value) override;
  TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default) override;
  void WriteDate(const String& Section, const String& Name, TDateTime Value) override;
  TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default) override;
  void WriteDateTime(const String& Section, const String& Name, TDateTime Value) override;
  TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default) override;
  void WriteTime(const String& Section, const String& Name, TDateTime Value) override;
  Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value) override;
  void WriteBinaryStream(const String& Section, const String& Name, TStream* Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}

  TRegistry* RegIniFile() { return &FReg; }

 private:
  // Opens the section's key: Mode 0 read-only, 1 for writing, 2 for writing and created when
  // absent. False when it is absent (or cannot be created).
  bool OpenSection(const String& Section, int Mode);
  TDateTime ReadDouble(const String& Section, const String& Name, TDateTime Default, int Kind);
  void WriteDouble(const String& Section, const String& Name, double Value);
  TRegistry FReg;
  String FKeyPath;
};
