/*
 * Emulates a registry tree of keys and typed values, kept in memory and mirrored in one text file.
 * A single RegStore serves the process: the TRegistry methods that use it take its lock, call
 * Refresh to pick up a changed file, turn the caller's key into a full path and then work on the
 * map, and changes are written back by Save as a whole file. Only HKEY_CURRENT_USER has content;
 * other roots show just an empty, read-only root. TRegistryIniFile lays the ini interface over
 * this, with sections as subkeys of one base key and OpenSection called before values are touched.
 */
#include "platform/rtl/Registry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

FENWIC_IMPLEMENT_CLASS(TRegistry, TObject)
FENWIC_IMPLEMENT_CLASS(TRegistryIniFile, TCustomIniFile)

namespace {
// Must match the first line of the file exactly, or Parse treats the store as damaged and loads
// nothing.
const char* const kHeader = "FenwicRegistry 1";

struct RegValue {
  String Name;
  TRegDataType Type = rdUnknown;
  std::string Data;  // strings as UTF-8, integers as 4 little-endian bytes, binary as is
};

// The map's key is the upper-cased path; Path keeps the spelling that listings and the file show.
struct RegKey {
  String Path;  // as first written
  std::vector<RegValue> Values;
};

// Makes key lookup ignore case. Every access to the map by path has to go through it, or one key
// could be stored twice under different spellings.
String KeyId(const String& Path) { return AnsiUpperCase(Path); }

// Removes leading, trailing and doubled backslashes.
String NormalisePath(const String& Path) {
  // For example "\Soft\\App\" becomes "Soft\App", and a lone backslash becomes the empty path,
  // which stands for the root.
  String r;
  for (Char c : Path) {
    if (c == u'\\' && (r.empty() || r.back() == u'\\')) continue;
    r.push_back(c);
  }
  while (!r.empty() && r.back() == u'\\') r.pop_back();
  return r;
}

// Tabs separate fields and line feeds end records, so neither may appear raw in a name or value.
// Carriage returns are escaped because Parse strips one at a line's end, and the backslash so that
// Unescape can reverse it all.
std::string Escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\t': r += "\\t"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\0': r += "\\0"; break;
      default: r += c;
    }
  }
  return r;
}

// Fails on an unknown escape or a backslash at the very end; out then holds only the part decoded
// so far and must not be used.
bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: return false;
    }
  }
  return true;
}

// Empty fields are kept, so a V line with an empty name and an empty string still splits into the
// four parts Parse asks for.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t p = 0;
  for (;;) {
    std::size_t q = line.find('\t', p);
    parts.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return parts;
}

String DefaultStoreFile() {
  // A non-empty environment variable wins over the default location. It is read at each call, so a
  // change takes effect at the next Refresh.
  const char* env = std::getenv("FENWIC_REGISTRY_FILE");
  if (env && *env) return Utf8ToString(env);
  return GetConfigPath() + u"fenwic/registry.txt";
}

// The one store of the process, shared by every TRegistry object.
class RegStore {
 public:
  // Recursive because callers hold it across a whole operation while Refresh and Save take it
  // again through FileName. Find, Create, Delete and SubKeys do not lock, so the caller must
  // already hold it.
  std::recursive_mutex Lock;

  void SetFileName(const String& name) {
    std::lock_guard<std::recursive_mutex> g(Lock);
    FFileName = name;
    // Marks the loaded state as stale, so that the next Refresh reads the newly named file.
    FStamp = -2;
  }
  String FileName() {
    std::lock_guard<std::recursive_mutex> g(Lock);
    return FFileName.empty() ? DefaultStoreFile() : FFileName;
  }

  // Reloads the file when it changed since it was last read.
  void Refresh() {
    String file = FileName();
    // A missing file keeps -1 for both, which differs from the -2 used for "not loaded yet".
    Int64 stamp = -1, size = -1;
    struct stat st{};
    bool exists = ::stat(StringToUtf8(file).c_str(), &st) == 0;
    if (exists) {
      // The inode is mixed into the time so that a file replaced by another of the same time and
      // size is still noticed.
      stamp = (static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
             static_cast<Int64>(static_cast<UInt64>(st.st_ino) * 0x9E3779B97F4A7C15ULL);
      size = static_cast<Int64>(st.st_size);
    }
    if (file == FLoadedFile && stamp == FStamp && size == FSize) return;
    FLoadedFile = file;
    // The stamp was taken before the file is read, so a write that lands in between shows up as a
    // difference at the next Refresh.
    FStamp = stamp;
    FSize = size;
    // Pointers and references from Find or Create die here. Fetch them after Refresh, never keep
    // them across it.
    FKeys.clear();
    FUnreadable = false;
    FDamaged = false;
    // No file is a normal state and reads as an empty store; the first Save creates it.
    if (!exists) return;
    std::string bytes;
    try {
      bytes = ReadFileBytes(file);
    } catch (const Exception&) {
      FUnreadable = true;  // reads as empty, but is never overwritten
      FStamp = -2;         // and is read again next time
      return;
    }
    Parse(bytes);
  }

  // Writes every key and value anew. Each K line is followed by the V lines of its values, which
  // is how Parse knows the key they belong to.
  void Save() {
    std::string out = std::string(kHeader) + "\n";
    for (auto& [id, key] : FKeys) {
      out += "K\t" + Escape(StringToUtf8(key.Path)) + "\n";
      for (auto& v : key.Values) {
        out += "V\t" + Escape(StringToUtf8(v.Name)) + "\t";
        switch (v.Type) {
          case rdString: out += "S\t" + Escape(v.Data); break;
          case rdExpandString: out += "E\t" + Escape(v.Data); break;
          case rdInteger: {
            Integer n = 0;
            // Starts from zero and copies at most four bytes, so data shorter than an integer is
            // not read past its end.
            std::memcpy(&n, v.Data.data(), std::min<std::size_t>(4, v.Data.size()));
            out += "D\t" + std::to_string(n);
            break;
          }
          default: {
            static const char hex[] = "0123456789ABCDEF";
            out += v.Type == rdBinary ? "B\t" : "U\t";
            // The unsigned type keeps the shift in 0..15 for bytes above 127: the byte 171 is
            // written as "AB".
            for (unsigned char c : v.Data) {
              out += hex[c >> 4];
              out += hex[c & 15];
            }
          }
        }
        out += "\n";
      }
    }
    String file = FileName();
    // Checked before anything on disk is touched: the memory copy is empty because reading failed,
    // and writing it would wipe out the real content.
    if (FUnreadable) throw ERegistryException(u"Unable to write the registry store " + file);
    String dir = ExtractFileDir(file);
    if (!dir.empty()) ForceDirectories(dir);
    if (FDamaged) {
      // Keep the damaged store beside the new one for whoever wants to look at it.
      DeleteFile(file + u".damaged");
      RenameFile(file, file + u".damaged");
      FDamaged = false;
    }
    try {
      WriteIniText(file, Utf8ToString(out), TTextEncoding::UTF8NoBOM);
    } catch (const Exception& e) {
      // Whatever the file code raised, callers see an ERegistryException.
      throw ERegistryException(u"Unable to write the registry store: " + e.Message());
    }
    ::chmod(StringToUtf8(file).c_str(), 0600);  // the user's own settings
    // Records the stamp of the file just written, so the next Refresh does not load our own change
    // again.
    struct stat st{};
    if (::stat(StringToUtf8(file).c_str(), &st) == 0) {
      FStamp = (static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
             static_cast<Int64>(static_cast<UInt64>(st.st_ino) * 0x9E3779B97F4A7C15ULL);
      FSize = static_cast<Int64>(st.st_size);
    }
  }

  // Null when the key is absent. The pointer stays valid while other keys are added, as map nodes
  // do not move, but not after Refresh or a deletion of the key.
  RegKey* Find(const String& path) {
    auto it = FKeys.find(KeyId(path));
    return it == FKeys.end() ? nullptr : &it->second;
  }
  // The root has no entry in the map, so the empty path is answered separately.
  bool Exists(const String& path) { return path.empty() || Find(path); }

  // Creates the key and its missing parents.
  RegKey& Create(const String& path) {
    // Walks the prefixes of the path: "A\B\C" ensures A, then A\B, then A\B\C. Keys already there
    // keep their spelling and values. The path must be normalised and not empty, as the root is
    // not stored.
    std::size_t p = 0;
    for (;;) {
      std::size_t q = path.find(u'\\', p);
      String part = path.substr(0, q);
      String id = KeyId(part);
      if (!FKeys.count(id)) FKeys[id].Path = part;
      if (q == String::npos) break;
      p = q + 1;
    }
    return FKeys[KeyId(path)];
  }

  std::size_t KeyCount() const { return FKeys.size(); }
  // Takes back the keys a Create of path made (the store held Count keys before it): path
  // and those of its parents that have no values and no other subkeys.
  void RemoveCreated(const String& path, std::size_t Count) {
    String p = path;
    // Works from the leaf upwards. With only A there before, a still empty "A\B\C" loses A\B\C and
    // then A\B, and the count stops the loop before A.
    while (!p.empty() && FKeys.size() > Count) {
      auto it = FKeys.find(KeyId(p));
      if (it == FKeys.end() || !it->second.Values.empty() || !SubKeys(p).empty()) break;
      FKeys.erase(it);
      const std::size_t q = p.rfind(u'\\');
      p = q == String::npos ? String() : p.substr(0, q);
    }
  }

  bool Delete(const String& path) {
    if (path.empty()) return false;
    String id = KeyId(path);
    if (!FKeys.count(id)) return false;
    // The trailing backslash limits the match to real subkeys: deleting APP takes APP\X along but
    // leaves APPLE.
    String prefix = id + u"\\";
    for (auto it = FKeys.begin(); it != FKeys.end();) {
      if (it->first == id || it->first.compare(0, prefix.size(), prefix) == 0)
        it = FKeys.erase(it);
      else
        ++it;
    }
    return true;
  }

  std::vector<String> SubKeys(const String& path) {
    std::vector<String> r;
    String prefix = path.empty() ? String() : KeyId(path) + u"\\";
    for (auto& [id, key] : FKeys) {
      if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) continue;
      // A further backslash means a deeper level; only direct children are listed.
      if (id.find(u'\\', prefix.size()) != String::npos) continue;
      // Takes the last part in its stored spelling: with prefix "SOFTWARE\" (9 characters) and a
      // 12-character id, the last 3 characters of "Software\App" give "App".
      r.push_back(key.Path.substr(key.Path.size() - (id.size() - prefix.size())));
    }
    return r;
  }

 private:
  void Parse(const std::string& bytes) {
    std::size_t p = 0;
    bool first = true;
    RegKey* cur = nullptr;
    while (p < bytes.size()) {
      std::size_t q = bytes.find('\n', p);
      std::string line = bytes.substr(p, q == std::string::npos ? std::string::npos : q - p);
      p = q == std::string::npos ? bytes.size() : q + 1;
      // Accepts files whose lines end in CR LF, for instance after editing by hand.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first) {
        first = false;
        // Marking it damaged makes Save move the file aside before it writes a new one. An empty
        // file never gets here and simply reads as an empty store.
        if (line != kHeader) {
          FKeys.clear();  // not a store of ours: read as empty
          FDamaged = true;
          return;
        }
        continue;
      }
      auto parts = SplitTabs(line);
      std::string a, b;
      if (parts.size() == 2 && parts[0] == "K" && Unescape(parts[1], a)) {
        String path = NormalisePath(Utf8ToString(a));
        // The root cannot hold values, so a K line naming it leaves no current key, and the V
        // lines after it are dropped.
        cur = path.empty() ? nullptr : &Create(path);
        continue;
      }
      if (parts.size() == 4 && parts[0] == "V" && cur && Unescape(parts[1], a)) {
        RegValue v;
        v.Name = Utf8ToString(a);
        const std::string& t = parts[2];
        bool ok = true;
        if (t == "S" || t == "E") {
          v.Type = t == "S" ? rdString : rdExpandString;
          ok = Unescape(parts[3], b);
          v.Data = b;
        } else if (t == "D") {
          v.Type = rdInteger;
          char* end = nullptr;
          long long n = std::strtoll(parts[3].c_str(), &end, 10);
          // The whole field must be a number within the Integer range, so "12x", an empty field
          // and 3000000000 are all refused.
          ok = end && *end == 0 && !parts[3].empty() && n >= INT32_MIN && n <= INT32_MAX;
          Integer i = static_cast<Integer>(n);
          // The same four raw bytes WriteInteger stores, so ReadInteger handles loaded and fresh
          // values alike.
          v.Data.assign(reinterpret_cast<const char*>(&i), 4);
        } else if (t == "B" || t == "U") {
          v.Type = t == "B" ? rdBinary : rdUnknown;
          const std::string& h = parts[3];
          ok = h.size() % 2 == 0;
          for (std::size_t i = 0; ok && i < h.size(); i += 2) {
            // Gives -1 for anything but a hex digit. Lower case is accepted although Save writes
            // upper case.
            auto d = [](char c) {
              return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            };
            int hi = d(h[i]), lo = d(h[i + 1]);
            if (hi < 0 || lo < 0) ok = false;
            else v.Data.push_back(static_cast<char>(hi << 4 | lo));
          }
        } else {
          ok = false;
        }
        if (!ok) continue;  // a damaged line is dropped
        bool replaced = false;
        // Value names are unique within a key regardless of case; a repeated name overwrites the
        // earlier entry in its place.
        for (auto& old : cur->Values)
          if (AnsiSameText(old.Name, v.Name)) {
            old = v;
            replaced = true;
          }
        if (!replaced) cur->Values.push_back(std::move(v));
      }
      // Anything else is damage: skip the line.
    }
  }

  std::map<String, RegKey> FKeys;
  // Empty means the default location.
  String FFileName;
  String FLoadedFile;
  // Set when the file exists but could not be read; Save refuses to write until a later Refresh
  // succeeds.
  bool FUnreadable = false;
  bool FDamaged = false;
  // These start at a value that makes the first Refresh load the file.
  Int64 FStamp = -2;
  Int64 FSize = -2;
};

RegStore& Store() {
  static RegStore* s = new RegStore;  // never destroyed: registry objects may outlive statics
  return *s;
}

[[noreturn]] void SetDataError(const String& Name) {
  throw ERegistryException(u"Failed to set data for '" + Name + u"'");
}
[[noreturn]] void GetDataError(const String& Name) {
  throw ERegistryException(u"Failed to get data for '" + Name + u"'");
}
[[noreturn]] void TypeError(const String& Name) {
  throw ERegistryException(u"Invalid data type for '" + Name + u"'");
}
}  // namespace

void SetRegistryStoreFileName(const String& FileName) { Store().SetFileName(FileName); }
String RegistryStoreFileName() { return Store().FileName(); }

// =============================================================================================
// TRegistry
// =============================================================================================

void TRegistry::SetRootKey(HKEY Value) {
  // The current path belongs to the old root and would otherwise be looked up under the new one.
  CloseKey();
  FRootKey = Value;
}

// With "Software" open, "App" gives "Software\App" and "\App" gives "App". An empty Key names the
// open key itself, or the root when none is open.
String TRegistry::Resolve(const String& Key) const {
  if ((!Key.empty() && Key[0] == u'\\') || !FOpen) return NormalisePath(Key);
  return NormalisePath(FCurrentPath + u"\\" + Key);
}

// PutValue and DeleteValue depend on this, so a key opened read-only refuses changes even if the
// object has write access.
bool TRegistry::Writable() const {
  return FOpen && !FReadOnly && FRootKey == HKEY_CURRENT_USER;
}

// Returns false without touching the key that is already open; the object's state changes only at
// the end, after the lookup or creation has succeeded.
bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  String path = Resolve(Key);
  bool user = FRootKey == HKEY_CURRENT_USER;
  if (!s.Exists(path) || !user) {
    // Other roots are empty: only their root exists.
    if (!user && !path.empty()) return false;
    if (user) {
      // The bits KEY_WRITE shares with KEY_READ are masked out, so read access alone does not
      // count as permission to write.
      if (!CanCreate || (FAccess & KEY_WRITE & ~KEY_READ) == 0) return false;
      s.Create(path);
      s.Save();
    }
  }
  FCurrentPath = path;
  FOpen = true;
  // An existing key still opens without write access, but only for reading.
  FReadOnly = !user || (FAccess & KEY_WRITE & ~KEY_READ) == 0;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& Key) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  String path = Resolve(Key);
  // Under other roots just the root itself can be opened; under the user's root the key must
  // exist, since this call never creates one.
  if (FRootKey != HKEY_CURRENT_USER ? !path.empty() : !s.Exists(path)) return false;
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
}

bool TRegistry::CreateKey(const String& Key) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  String path = Resolve(Key);
  // Raises instead of returning false, unlike OpenKey. The new key is not opened, and an existing
  // one is left alone without writing the file.
  if (FRootKey != HKEY_CURRENT_USER || path.empty())
    throw ERegistryException(u"Failed to create key " + Key);
  if (!s.Find(path)) {
    s.Create(path);
    s.Save();
  }
  return true;
}

bool TRegistry::DeleteKey(const String& Key) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  if (FRootKey != HKEY_CURRENT_USER) return false;
  s.Refresh();
  String path = Resolve(Key);
  // Takes all subkeys along. False means the key was missing or is the root, and the file is not
  // rewritten.
  if (!s.Delete(path)) return false;
  s.Save();
  // The open key may have been deleted with it.
  if (FOpen && !s.Exists(FCurrentPath)) CloseKey();
  return true;
}

bool TRegistry::KeyExists(const String& Key) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  String path = Resolve(Key);
  if (FRootKey != HKEY_CURRENT_USER) return path.empty();
  return s.Exists(path);
}

bool TRegistry::HasSubKeys() {
  TStringList l;
  GetKeyNames(&l);
  return l.Count() > 0;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  // Cleared first, so a closed key or a foreign root yields an empty list and not the caller's old
  // content.
  Strings->Clear();
  if (!FOpen || FRootKey != HKEY_CURRENT_USER) return;
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  for (auto& n : s.SubKeys(FCurrentPath)) Strings->Add(n);
}

void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->Clear();
  if (!FOpen || FRootKey != HKEY_CURRENT_USER) return;
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  if (RegKey* k = s.Find(FCurrentPath))
    for (auto& v : k->Values) Strings->Add(v.Name);
}

// The lookup behind all typed reads. Type and Data are set only when it returns true, so callers
// must not look at them otherwise. Names match regardless of case.
bool TRegistry::GetValue(const String& Name, TRegDataType& Type, std::string& Data) {
  if (!FOpen || FRootKey != HKEY_CURRENT_USER) return false;
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  RegKey* k = s.Find(FCurrentPath);
  if (!k) return false;
  for (auto& v : k->Values)
    if (AnsiSameText(v.Name, Name)) {
      Type = v.Type;
      Data = v.Data;
      return true;
    }
  return false;
}

void TRegistry::PutValue(const String& Name, TRegDataType Type, const std::string& Data) {
  if (!Writable()) SetDataError(Name);
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  // Refreshing under the same lock as the change keeps what others have written since the last
  // read, because Save replaces the whole file.
  s.Refresh();
  if (FCurrentPath.empty()) SetDataError(Name);  // no values at the root
  // Brings the key back if it was removed from the store after this object opened it.
  RegKey& k = s.Create(FCurrentPath);
  bool found = false;
  for (auto& v : k.Values)
    if (AnsiSameText(v.Name, Name)) {
      v.Type = Type;
      v.Data = Data;
      found = true;
      break;
    }
  // New values go to the end, existing ones change in place, so GetValueNames keeps the order of
  // first writing.
  if (!found) k.Values.push_back(RegValue{Name, Type, Data});
  s.Save();
}

bool TRegistry::ValueExists(const String& Name) {
  TRegDataType t;
  std::string d;
  return GetValue(Name, t, d);
}

bool TRegistry::DeleteValue(const String& Name) {
  if (!Writable()) return false;
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  RegKey* k = s.Find(FCurrentPath);
  if (!k) return false;
  for (auto it = k->Values.begin(); it != k->Values.end(); ++it)
    if (AnsiSameText(it->Name, Name)) {
      // The erase invalidates the iterator, so the loop has to be left at once.
      k->Values.erase(it);
      s.Save();
      return true;
    }
  return false;
}

// Reads all text values under one lock and one Refresh, so they come from the same state of the
// file. Values of other types are skipped.
std::vector<TRegistry::TStringValue> TRegistry::ReadStringValues() {
  std::vector<TStringValue> r;
  if (!FOpen || FRootKey != HKEY_CURRENT_USER) return r;
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  s.Refresh();
  RegKey* k = s.Find(FCurrentPath);
  if (!k) return r;
  r.reserve(k->Values.size());
  for (auto& v : k->Values)
    if (v.Type == rdString || v.Type == rdExpandString) r.push_back({v.Name, Utf8ToString(v.Data)});
  return r;
}

void TRegistry::ReplaceStringValues(const String& Key, const std::vector<TStringValue>& Values) {
  RegStore& s = Store();
  std::lock_guard<std::recursive_mutex> g(s.Lock);
  const String path = Resolve(Key);
  if (FRootKey != HKEY_CURRENT_USER || path.empty()) throw ERegistryException(u"Failed to create key " + Key);
  s.Refresh();
  // The new values, a later one of a name in the place of the first.
  std::vector<RegValue> values;
  values.reserve(Values.size());
  std::map<String, std::size_t> byName;
  for (const TStringValue& v : Values) {
    RegValue rv{v.Name, rdString, StringToUtf8(v.Value)};
    // Maps the upper-cased name to its index in the new list: a=1, B=2, A=3 becomes A=3, B=2.
    auto [it, added] = byName.emplace(AnsiUpperCase(v.Name), values.size());
    if (added) values.push_back(std::move(rv));
    else values[it->second] = std::move(rv);
  }
  // Kept whole until the file is written: a failed write puts it back.
  const bool existed = s.Find(path) != nullptr;
  std::vector<RegValue> old;
  if (existed) old = s.Find(path)->Values;
  const std::size_t keysBefore = s.KeyCount();
  RegKey& k = s.Create(path);
  // Replaces the key's entire value list, so values of other types that were there go as well.
  k.Values.swap(values);
  try {
    s.Save();
  } catch (...) {
    if (existed) s.Find(path)->Values.swap(old);
    else if (s.KeyCount() != keysBefore) s.RemoveCreated(path, keysBefore);
    throw;
  }
}

TRegDataType TRegistry::GetDataType(const String& Name) {
  TRegDataType t;
  std::string d;
  // rdUnknown covers both a missing value and one stored as unknown; ValueExists tells them apart.
  return GetValue(Name, t, d) ? t : rdUnknown;
}

Integer TRegistry::GetDataSize(const String& Name) {
  TRegDataInfo info;
  return GetDataInfo(Name, info) ? info.DataSize : -1;
}

// The text "abc" is reported as 8 bytes, (3 + 1) * 2, however many UTF-8 bytes are stored, and an
// integer as 4. For a missing value the result is reset and false returned.
bool TRegistry::GetDataInfo(const String& Name, TRegDataInfo& Value) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) {
    Value = TRegDataInfo();
    return false;
  }
  Value.RegData = t;
  // Strings count their UTF-16 characters and terminator, as the platform reports them.
  Value.DataSize = (t == rdString || t == rdExpandString)
                       ? static_cast<Integer>((Utf8ToString(d).size() + 1) * 2)
                       : static_cast<Integer>(d.size());
  return true;
}

// A missing value gives an empty string here, whereas the numeric and binary reads raise.
// Expandable strings come back as stored, with no variables replaced.
String TRegistry::ReadString(const String& Name) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) return String();
  if (t != rdString && t != rdExpandString) TypeError(Name);
  return Utf8ToString(d);
}

Integer TRegistry::ReadInteger(const String& Name) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) GetDataError(Name);
  // The length check guards the copy of four bytes below.
  if (t != rdInteger || d.size() != 4) TypeError(Name);
  Integer n;
  std::memcpy(&n, d.data(), 4);
  return n;
}

bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }

double TRegistry::ReadFloat(const String& Name) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) GetDataError(Name);
  // Floats have no type of their own: they are the raw bytes of a double under rdBinary, so the
  // size is the only sign that the data fits.
  if ((t != rdBinary && t != rdUnknown) || d.size() != sizeof(double)) TypeError(Name);
  double v;
  std::memcpy(&v, d.data(), sizeof v);
  return v;
}

TDateTime TRegistry::ReadDateTime(const String& Name) { return ReadFloat(Name); }

Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) GetDataError(Name);
  if (t != rdBinary && t != rdUnknown) TypeError(Name);
  // A buffer that is too small raises an error instead of receiving part of the data.
  if (static_cast<Integer>(d.size()) > BufSize) TypeError(Name);
  if (!d.empty()) std::memcpy(Buffer, d.data(), d.size());
  return static_cast<Integer>(d.size());
}

TBytes TRegistry::ReadBinary(const String& Name) {
  TRegDataType t;
  std::string d;
  if (!GetValue(Name, t, d)) GetDataError(Name);
  if (t != rdBinary && t != rdUnknown) TypeError(Name);
  return TBytes(d.begin(), d.end());
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  PutValue(Name, rdString, StringToUtf8(Value));
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
  PutValue(Name, rdExpandString, StringToUtf8(Value));
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
  PutValue(Name, rdInteger, std::string(reinterpret_cast<const char*>(&Value), 4));
}

void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

void TRegistry::WriteFloat(const String& Name, double Value) {
  PutValue(Name, rdBinary, std::string(reinterpret_cast<const char*>(&Value), sizeof Value));
}

void TRegistry::WriteDateTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
  // Rejected before the size is converted to an unsigned one, where a negative number would become
  // huge.
  if (BufSize < 0 || (BufSize > 0 && !Buffer)) SetDataError(Name);
  PutValue(Name, rdBinary, std::string(static_cast<const char*>(Buffer), static_cast<std::size_t>(BufSize)));
}

// =============================================================================================
// TRegistryIniFile
// =============================================================================================

TRegistryIniFile::TRegistryIniFile(const String& AFileName, Cardinal AAccess)
    : TCustomIniFile(AFileName), FReg(AAccess) {
  // The leading backslash makes the path absolute, so Resolve ignores whatever key is open at the
  // time.
  FKeyPath = u"\\" + NormalisePath(AFileName);
  // Make the key exist when we may write, as the platform's adapter does.
  if ((AAccess & KEY_WRITE & ~KEY_READ) != 0) FReg.OpenKey(FKeyPath, true);
  // No key stays open between calls; each method opens the section it needs.
  FReg.CloseKey();
}

TRegistryIniFile::~TRegistryIniFile() = default;

// Mode 0 opens for reading, 1 opens an existing key for changes and 2 also creates it. An empty
// section means the base key itself. On success the section stays open in FReg for the value calls
// that follow.
bool TRegistryIniFile::OpenSection(const String& Section, int Mode) {
  FReg.CloseKey();
  String path = NormalisePath(Section).empty() ? FKeyPath : FKeyPath + u"\\" + NormalisePath(Section);
  return Mode == 0 ? FReg.OpenKeyReadOnly(path) : FReg.OpenKey(path, Mode == 2);
}

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  if (!OpenSection(Section, 0) || !FReg.ValueExists(Ident)) return Default;
  switch (FReg.GetDataType(Ident)) {
    case rdString:
    case rdExpandString:
      return FReg.ReadString(Ident);
    case rdInteger:
      // Integers are readable as text; binary data has no text form here and gives the default.
      return IntToStr(FReg.ReadInteger(Ident));
    default:
      return Default;
  }
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (!OpenSection(Section, 2)) throw ERegistryException(u"Failed to create key " + Section);
  FReg.WriteString(Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  if (!OpenSection(Section, 0) || !FReg.ValueExists(Ident)) return Default;
  switch (FReg.GetDataType(Ident)) {
    case rdInteger:
      return FReg.ReadInteger(Ident);
    case rdString:
    case rdExpandString:
      // Text is left to the base class to convert, so numbers stored as strings are accepted too.
      return TCustomIniFile::ReadInteger(Section, Ident, Default);
    default:
      return Default;
  }
}

void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  if (!OpenSection(Section, 2)) throw ERegistryException(u"Failed to create key " + Section);
  // A value kept as text stays text.
  if (FReg.GetDataType(Ident) == rdString)
    FReg.WriteString(Ident, IntToStr(Value));
  else
    FReg.WriteInteger(Ident, Value);
}

// Shared by the float, date and time reads. Eight binary bytes are taken as the double itself;
// text goes to the base class's reader chosen by Kind: 0 float, 1 date, 2 date and time, otherwise
// time. Any other type or size gives the default.
TDateTime TRegistryIniFile::ReadDouble(const String& Section, const String& Name, TDateTime Default, int Kind) {
  if (!OpenSection(Section, 0) || !FReg.ValueExists(Name)) return Default;
  TRegDataType t = FReg.GetDataType(Name);
  if ((t == rdBinary || t == rdUnknown) && FReg.GetDataSize(Name) == sizeof(double)) return FReg.ReadFloat(Name);
  if (t == rdString || t == rdExpandString) {
    switch (Kind) {
      case 0: return TCustomIniFile::ReadFloat(Section, Name, Default);
      case 1: return TCustomIniFile::ReadDate(Section, Name, Default);
      case 2: return TCustomIniFile::ReadDateTime(Section, Name, Default);
      default: return TCustomIniFile::ReadTime(Section, Name, Default);
    }
  }
  return Default;
}

void TRegistryIniFile::WriteDouble(const String& Section, const String& Name, double Value) {
  if (!OpenSection(Section, 2)) throw ERegistryException(u"Failed to create key " + Section);
  FReg.WriteFloat(Name, Value);
}

double TRegistryIniFile::ReadFloat(const String& Section, const String& Name, double Default) {
  return ReadDouble(Section, Name, Default, 0);
}
void TRegistryIniFile::WriteFloat(const String& Section, const String& Name, double Value) {
  WriteDouble(Section, Name, Value);
}
TDateTime TRegistryIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
  return ReadDouble(Section, Name, Default, 1);
}
void TRegistryIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
  WriteDouble(Section, Name, Value);
}
TDateTime TRegistryIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadDouble(Section, Name, Default, 2);
}
void TRegistryIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
  WriteDouble(Section, Name, Value);
}
TDateTime TRegistryIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadDouble(Section, Name, Default, 3);
}
void TRegistryIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
  WriteDouble(Section, Name, Value);
}

Integer TRegistryIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
  if (!OpenSection(Section, 0) || !FReg.ValueExists(Name)) return 0;
  TRegDataType t = FReg.GetDataType(Name);
  // Text is left to the base class's own decoding.
  if (t == rdString || t == rdExpandString) return TCustomIniFile::ReadBinaryStream(Section, Name, Value);
  if (t != rdBinary && t != rdUnknown) return 0;
  TBytes b = FReg.ReadBinary(Name);
  // With a null stream nothing is copied, yet the size is still returned.
  if (Value && !b.empty()) Value->WriteBuffer(b.data(), static_cast<Int64>(b.size()));
  return static_cast<Integer>(b.size());
}

void TRegistryIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
  if (!OpenSection(Section, 2)) throw ERegistryException(u"Failed to create key " + Section);
  // A null stream stores an empty value.
  std::string bytes = Value ? Value->ReadAllBytes() : std::string();
  FReg.WriteBinaryData(Name, bytes.data(), static_cast<Integer>(bytes.size()));
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    if (OpenSection(Section, 0)) FReg.GetValueNames(Strings);
  } catch (...) {
    // The update must be closed on failure as well, or the list would stay in its updating state.
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TRegistryIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    // The empty section opens the base key, whose direct subkeys are the sections; deeper keys are
    // not listed.
    if (OpenSection(String(), 0)) FReg.GetKeyNames(Strings);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TRegistryIniFile::EraseSection(const String& Section) {
  FReg.CloseKey();
  // Without this an empty name would resolve to the base key and delete every section.
  if (NormalisePath(Section).empty()) return;
  FReg.DeleteKey(FKeyPath + u"\\" + NormalisePath(Section));
}

void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) {
  // Mode 1, so removing a value from a section that does not exist does not create the section.
  if (OpenSection(Section, 1)) FReg.DeleteValue(Ident);
}
