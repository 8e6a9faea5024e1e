/*
 * Deletes folder trees and looks up media types for file extensions. A folder path is first
 * normalised and checked, then walked depth first, and files and links go through one replaceable
 * delete routine shared by the whole process. The media type lookup keeps no state of its own: it
 * tries a fixed table and then the registry.
 */
#include "report/export/frxFileUtils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::function<bool(const String&)>& DeleteRoutine() {
  static std::function<bool(const String&)> routine;
  return routine;
}

bool DeleteEntry(const std::string& Path) {
  if (const auto& r = DeleteRoutine()) return r(Utf8ToString(Path));
  return ::unlink(Path.c_str()) == 0;
}

void RemoveTree(const std::string& Path) {
  if (DIR* d = ::opendir(Path.c_str())) {
    // The names are collected and the handle closed before anything is deleted, so deletions
    // cannot disturb the listing and deep recursion does not hold a descriptor per level.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
      const std::string full = Path + "/" + n;
      struct stat st {};
      if (::lstat(full.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        RemoveTree(full);  // a real folder (a link to a folder is not S_ISDIR under lstat)
      else
        DeleteEntry(full);
    }
  }
  ::rmdir(Path.c_str());
}

}  // namespace

void frxSetFileDeleteRoutine(std::function<bool(const String&)> Routine) { DeleteRoutine() = std::move(Routine); }

void RemoveFolderTree(const String& Path) {
  std::string p = StringToUtf8(Path);
  // Trailing separators are dropped because lstat follows a link whose path ends in a slash;
  // "a\b\" becomes "a/b".
  for (char& c : p)
    if (c == '\\') c = '/';
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return;
  struct stat st {};
  // A missing folder, or a link standing where the folder should be, is left alone.
  if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  RemoveTree(p);
}

String MediaTypeOfExtension(const String& Key) {
  static const struct {
    const char16_t* Ext;
    const char16_t* Type;
  } kTable[] = {
      {u".png", u"image/png"},   {u".jpg", u"image/jpeg"},  {u".jpeg", u"image/jpeg"}, {u".gif", u"image/gif"},
      {u".bmp", u"image/bmp"},   {u".emf", u"image/x-emf"}, {u".wmf", u"image/x-wmf"}, {u".tif", u"image/tiff"},
      {u".tiff", u"image/tiff"},
  };
  if (Key.empty()) return String();
  const String lower = LowerCase(Key);
  for (const auto& e : kTable)
    if (lower == e.Ext) return e.Type;
  // A backslash would make the extension address a deeper registry key, so such a key counts as
  // unknown.
  if (Key.find(u'\\') != String::npos) return String();
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  const String path = u"\\Software\\Classes\\" + Key;
  if (!reg.KeyExists(path) || !reg.OpenKeyReadOnly(path)) return String();
  String result;
  if (reg.ValueExists(u"Content Type")) result = reg.ReadString(u"Content Type");
  // PerceivedType is used just when Content Type is missing or empty.
  if (result.empty() && reg.ValueExists(u"PerceivedType")) result = reg.ReadString(u"PerceivedType");
  reg.CloseKey();
  return result;
}
