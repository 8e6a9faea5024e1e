// The prepared document's picture cache: segment streams in memory or in "frPic" files.
#include "report/engine/frxPictureCache.h"

#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"
#include "report/model/frxUtils.h"

FENWIC_IMPLEMENT_CLASS(TfrxMemoryStream, TMemoryStream)
FENWIC_IMPLEMENT_CLASS(TfrxFileStream, TFileStream)
FENWIC_IMPLEMENT_CLASS(TfrxPictureCache, TObject)

// ---------------------------------------------------------------------------------------
// Segment streams

namespace {
// Reading through a size override stops at the overriding size.
Int64 ClampRead(Int64 Sz, Int64 Pos, Int64 Count) {
  // Without an override the count passes unchanged and the base stream stops at its real end. With
  // Sz 1000, Pos 990 and Count 64 the result is 10; a position past Sz gives 0, not a negative
  // count.
  if (Sz <= 0) return Count;
  return std::max<Int64>(0, std::min<Int64>(Count, Sz - Pos));
}
}  // namespace

// A seek with another offset or origin works on the real segment, so one counted from the end
// starts at the segment's end and not at FSz.
Int64 TfrxMemoryStream::Seek(Int64 Offset, Word Origin) {
  if (FSz != 0 && Offset == 0 && Origin == soFromEnd) return FSz;
  return TMemoryStream::Seek(Offset, Origin);
}

Int64 TfrxMemoryStream::Size() { return FSz != 0 ? FSz : TMemoryStream::Size(); }

Int64 TfrxMemoryStream::Read(void* Buffer, Int64 Count) {
  return TMemoryStream::Read(Buffer, ClampRead(FSz, FPosition, Count));
}

Int64 TfrxFileStream::Seek(Int64 Offset, Word Origin) {
  if (FSz != 0 && Offset == 0 && Origin == soFromEnd) return FSz;
  return TFileStream::Seek(Offset, Origin);
}

Int64 TfrxFileStream::Size() {
  if (FSz != 0) return FSz;
  // The length is found by going to the end; the old position is put back so that asking the size
  // between two reads does no harm.
  const Int64 pos = TFileStream::Seek(0, soFromCurrent);
  const Int64 size = TFileStream::Seek(0, soFromEnd);
  TFileStream::Seek(pos, soFromBeginning);
  return size;
}

Int64 TfrxFileStream::Read(void* Buffer, Int64 Count) {
  if (FSz != 0) Count = ClampRead(FSz, TFileStream::Seek(0, soFromCurrent), Count);
  return TFileStream::Read(Buffer, Count);
}

// ---------------------------------------------------------------------------------------
// Items

TfrxCacheItem* TfrxCacheList::Add() {
  // The pointer leads into a vector: it holds only until the next Add or Clear.
  FItems.emplace_back();
  return &FItems.back();
}

// ---------------------------------------------------------------------------------------
// The cache

TfrxPictureCache::TfrxPictureCache() : FTempFile(std::make_unique<TStringList>()) {}

TfrxPictureCache::~TfrxPictureCache() { Clear(); }

void TfrxPictureCache::SetTempDir(const String& Value) {
  if (FCacheStreamList.empty()) FTempDir = Value;
}

void TfrxPictureCache::SetUseFileCache(bool Value) {
  if (FCacheStreamList.empty()) FUseFileCache = Value;
}

void TfrxPictureCache::SetSz(TStream* s, Int64 Sz) {
  if (auto* m = ObjectAs<TfrxMemoryStream>(s))
    m->FSz = Sz;
  else if (auto* f = ObjectAs<TfrxFileStream>(s))
    f->FSz = Sz;
}

void TfrxPictureCache::AddSegment() {
  if (FUseFileCache) {
    String dir = FTempDir.empty() ? GetTempPath() : IncludeTrailingPathDelimiter(FTempDir);
    String name = GetTempFileName(dir, u"frPic");
    // The name is listed before the file is opened, so Clear can delete it later; when opening
    // fails, the entry just added is the last one and is taken out again.
    FTempFile->Add(name);
    try {
      FCacheStreamList.push_back(std::make_unique<TfrxFileStream>(name, fmOpenReadWrite));
    } catch (...) {
      DeleteFile(name);
      FTempFile->Delete(FTempFile->Count() - 1);
      throw;
    }
  } else {
    FCacheStreamList.push_back(std::make_unique<TfrxMemoryStream>());
  }
}

TfrxCacheItem* TfrxPictureCache::NewItem() {
  // The limit is tested before a picture is added, so a picture is not split over two segments and
  // a segment may exceed the limit by its last picture.
  if (FCacheStreamList.empty() || FCacheStreamList.back()->Size() > MaxSegmentSize) AddSegment();
  TStream* seg = FCacheStreamList.back().get();
  TfrxCacheItem* item = FItems.Add();
  item->Segment = static_cast<Integer>(FCacheStreamList.size()) - 1;
  item->Offset = seg->Size();
  seg->SetPosition(item->Offset);
  return item;
}

Int64 TfrxPictureCache::ItemSize(Integer Index) {
  TfrxCacheItem* item = FItems.Get(Index);
  TStream* seg = Segment(item->Segment);
  // An override left on would give a false end for the last picture of the segment.
  SetSz(seg, 0);
  if (Index + 1 < FItems.Count()) {
    TfrxCacheItem* next = FItems.Get(Index + 1);
    // Sizes are not stored but follow from the next offset or the segment's end. Offsets 0, 500
    // and 500 in a segment of 900 bytes give the sizes 500, 0 and 400.
    if (next->Segment == item->Segment) return next->Offset - item->Offset;
  }
  return seg->Size() - item->Offset;
}

void TfrxPictureCache::AddPicture(TfrxPictureView* Picture) {
  TGraphic* g = Picture->Picture()->Graphic();
  if (!g) {
    Picture->SetImageIndex(0);
    return;
  }
  // Numbers start at 1 because 0 means no picture; the number is taken before NewItem raises the
  // count.
  Picture->SetImageIndex(FItems.Count() + 1);
  TfrxCacheItem* item = NewItem();
  TStream* seg = Segment(item->Segment);
  try {
    g->SaveToStream(seg);
  } catch (...) {
    // The picture's bytes are cut off: the item stays, empty, so the numbers stay in step.
    seg->SetSize(item->Offset);
    throw;
  }
}

void TfrxPictureCache::GetPicture(TfrxPictureView* Picture) {
  const Integer index = Picture->ImageIndex();
  if (index <= 0 || index > FItems.Count() || FCacheStreamList.empty()) {
    Picture->Picture()->SetGraphic(nullptr);
    return;
  }
  for (size_t k = 0; k < FDecoded.size(); ++k)
    if (FDecoded[k].Index == index) {
      // The hit moves to the front and the others keep their order: A, B, C with a hit on C
      // becomes C, A, B. The last entry is therefore the one unused for longest.
      std::rotate(FDecoded.begin(), FDecoded.begin() + Integer(k), FDecoded.begin() + Integer(k) + 1);
      Picture->Picture()->SetGraphic(FDecoded[0].Graphic.get());
      return;
    }
  const Integer i = index - 1;
  // ItemSize switches the override off, so it has to run before the override for this picture is
  // set.
  const Int64 size = ItemSize(i);
  TfrxCacheItem* item = FItems.Get(i);
  TStream* seg = Segment(item->Segment);
  if (size <= 0) {
    Picture->Picture()->SetGraphic(nullptr);
    return;
  }
  seg->SetPosition(item->Offset);
  // The override is an end position in the segment, not a length: offset 500 and size 400 give
  // 900.
  SetSz(seg, item->Offset + size);
  try {
    Picture->LoadPictureFromStream(seg, false);
  } catch (...) {
    SetSz(seg, 0);
    Picture->Picture()->SetGraphic(nullptr);
    throw;
  }
  // NewItem asks the segment's size without resetting the override. Left on, it would place the
  // next picture at this one's end, over the pictures stored behind it.
  SetSz(seg, 0);
  // A copy of what was decoded is kept (bitmaps share their pixels with the copy).
  const TGraphic* g = Picture->Picture()->Graphic();
  if (!g || g->Empty()) return;
  // Each of the 8 places may take 2 MB at 4 bytes a pixel, which bounds the whole list to 16 MB: a
  // picture of 800 by 600 is kept, one of 1024 by 768 is decoded at each use.
  if (Int64(g->Width()) * g->Height() * 4 > MaxDecodedBytes / Int64(MaxDecoded)) return;
  std::unique_ptr<TGraphic> copy(CreateGraphic(g->ClassType()));
  copy->Assign(g);
  if (FDecoded.size() >= MaxDecoded) FDecoded.pop_back();
  FDecoded.insert(FDecoded.begin(), TDecoded{index, std::move(copy)});
}

void TfrxPictureCache::Clear() {
  FDecoded.clear();
  // The streams are closed before their files are deleted, since they hold those files open.
  FCacheStreamList.clear();
  for (Integer i = 0; i < FTempFile->Count(); ++i) DeleteFile(FTempFile->Strings(i));
  FTempFile->Clear();
  FItems.Clear();
}

void TfrxPictureCache::SaveToXML(TfrxXMLItem* Item) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  Item->Clear();
  for (auto& s : FCacheStreamList) s->SetPosition(0);
  std::string bytes;
  for (Integer i = 0; i < FItems.Count(); ++i) {
    const Int64 size = std::max<Int64>(0, ItemSize(i));
    TfrxCacheItem* item = FItems.Get(i);
    TStream* seg = Segment(item->Segment);
    seg->SetPosition(item->Offset);
    bytes.resize(static_cast<size_t>(size));
    const Int64 got = size ? seg->Read(bytes.data(), size) : 0;
    // A short read cuts the text to the bytes that really came.
    bytes.resize(static_cast<size_t>(std::max<Int64>(0, got)));
    String hex;
    hex.resize(bytes.size() * 2);
    for (size_t k = 0; k < bytes.size(); ++k) {
      const auto b = static_cast<unsigned char>(bytes[k]);
      // The high half of the byte comes first: 74 is written as 4A, the order DecodeHex expects.
      hex[2 * k] = kDigits[b >> 4];
      hex[2 * k + 1] = kDigits[b & 15];
    }
    TfrxXMLItem* x = Item->Add(u"item");
    // Hexadecimal digits need no escaping: the attribute text is built directly.
    x->SetText(u"stream=\"" + hex + u"\"");
  }
}

namespace {
int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The bytes of a hexadecimal text; false (and nothing) when the text is not one.
bool DecodeHex(const String& Hex, std::string& Bytes) {
  Bytes.clear();
  if (Hex.size() % 2) return false;
  Bytes.resize(Hex.size() / 2);
  for (size_t k = 0; k < Bytes.size(); ++k) {
    const int hi = HexValue(Hex[2 * k]), lo = HexValue(Hex[2 * k + 1]);
    if (hi < 0 || lo < 0) {
      Bytes.clear();
      return false;
    }
    Bytes[k] = static_cast<char>((hi << 4) | lo);
  }
  return true;
}
}  // namespace

void TfrxPictureCache::LoadFromXML(TfrxXMLItem* Item) {
  Clear();
  std::string bytes;
  for (Integer i = 0; i < Item->Count(); ++i) {
    TfrxXMLItem* x = Item->Items(i);
    TfrxCacheItem* item = NewItem();
    if (!DecodeHex(x->GetProp(u"stream"), bytes) || bytes.empty()) continue;
    // NewItem left the segment positioned at its end, which is this item's offset, so the bytes
    // land where the item points.
    Segment(item->Segment)->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  }
}
