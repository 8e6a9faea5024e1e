// The packed pictures file (graphics.dll): the pictures of the static picture controls, one
// zlib stream per entry, read once at the end of the start-up.
//
//   count:        int32, little-endian; 0 or less: no entry
//   per entry:    name length (int32), name (8-bit code page, no terminator),
//                 inflated size (int32), one zlib stream holding exactly that many bytes
//
// The compressed length is not stored: the inflater stops at the end of the zlib stream and
// leaves the file right after it, where the next entry starts.
#include <functional>
#include <memory>
#include <vector>

#include "app/dbControls.h"
#include "app/main.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"
#include "platform/ui/Forms.h"

namespace {

// No picture of an application is this big; a larger size is damage, refused before inflating.
constexpr Int64 kMaxPackedPicture = Int64(256) << 20;
// Deflate cannot shrink data by more than about 1032 to 1; a size beyond that for the bytes
// left in the file cannot be backed by them.
constexpr Int64 kMaxDeflateRatio = 1032;

Integer ReadInt32(TStream* S) {
  unsigned char b[4];
  S->ReadBuffer(b, 4);
  const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return static_cast<Integer>(static_cast<int32_t>(v));
}

[[noreturn]] void EntryError(Integer Index, const String& Name, const String& What) {
  String where = u"graphics.dll: entry " + IntToStr(Index + 1);
  if (!Name.empty()) where += u" (\"" + Name + u"\")";
  throw EReadError(where + u": " + What);
}

}  // namespace

void TfrmMainFenwic::LoadGraphics(const String& Path, const String& Prefix) {
  TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
  LoadGraphics(&file, Prefix);
}

void ReadPackedPictures(TStream* Source, const std::function<void(const String& Name, TStream* Picture)>& Picture) {
  Integer count = 0;
  try {
    count = ReadInt32(Source);
  } catch (const EReadError&) {
    throw EReadError(u"graphics.dll: the file is shorter than its entry count");
  }
  for (Integer i = 0; i < count; ++i) {
    String name;
    try {
      const Integer nameLength = ReadInt32(Source);
      if (nameLength < 0 || nameLength > Source->Size() - Source->Position())
        EntryError(i, String(), u"the name length " + IntToStr(nameLength) + u" does not fit the file");
      std::string raw(static_cast<std::size_t>(nameLength), '\0');
      if (nameLength > 0) Source->ReadBuffer(raw.data(), nameLength);
      name = AnsiToString(raw);
      const Integer size = ReadInt32(Source);
      const Int64 left = Source->Size() - Source->Position();
      if (size < 0 || size > kMaxPackedPicture || size > left * kMaxDeflateRatio)
        EntryError(i, name, u"the picture size " + IntToStr(size) + u" does not fit the file");
      TMemoryStream picture;
      picture.SetSize(size);  // one allocation, known to be backed by the file
      picture.SetPosition(0);
      ZDecompressStream(Source, &picture, zfZlib, size);
      picture.SetPosition(0);
      Picture(name, &picture);
    } catch (const EReadError& e) {
      if (e.Message().rfind(u"graphics.dll:", 0) == 0) throw;
      EntryError(i, name, e.Message());
    } catch (const Exception& e) {
      EntryError(i, name, e.Message());
    }
  }
}

bool SplitPictureName(const String& Name, String& Form, String& Control, String& Extension) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = Name.find(u'.', start);
    parts.push_back(Name.substr(start, dot == String::npos ? String::npos : dot - start));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return false;
  Form = parts[1];
  Control = parts[2];
  Extension = LowerCase(parts[3]);
  return true;
}

std::unique_ptr<TGraphic> NewPictureOfExtension(const String& Extension) {
  if (Extension == u"bmp") return std::make_unique<TBitmap>();
  if (Extension == u"png") return std::make_unique<TPngImage>();
  if (Extension == u"jpg" || Extension == u"jpeg") return std::make_unique<TJPEGImage>();
  if (Extension == u"gif") return std::make_unique<TGIFImage>();
  return nullptr;
}

void TfrmMainFenwic::LoadGraphics(TStream* Source, const String& Prefix) {
  ReadPackedPictures(Source, [&](const String& Name, TStream* Picture) { LoadPicture(Picture, Prefix + PathDelim + Name); });
}

void TfrmMainFenwic::LoadPicture(TStream* Stream, const String& Name) {
  String formName, controlName, ext;
  if (!SplitPictureName(Name, formName, controlName, ext)) return;

  TdbImage* target = nullptr;
  for (Integer f = 0; f < Screen->FormCount(); ++f) {
    TCustomForm* form = Screen->Forms(f);
    if (!form || form->Name() != formName) continue;
    for (Integer c = 0; c < form->ComponentCount(); ++c)
      if (auto* image = dynamic_cast<TdbImage*>(form->Components(c)); image && image->Name() == controlName)
        target = image;
  }
  if (!target) return;

  std::unique_ptr<TGraphic> graphic = NewPictureOfExtension(ext);
  if (!graphic) return;
  graphic->LoadFromStream(Stream);
  if (graphic->Empty()) throw EInvalidGraphic(u"The picture is empty");
  target->Picture()->Assign(graphic.get());
}
