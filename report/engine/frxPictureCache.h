#pragma once
// The picture cache of a prepared document: every picture of the prepared pages is stored
// once, as the bytes its graphic saves, appended to segment streams held in memory or in
// temporary "frPic" files; a prepared picture object keeps only its number (ImageIndex).
// Saved into a prepared report file as one "item" element per picture whose "stream"
// attribute holds the bytes as hexadecimal text.
#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "report/model/frxXML.h"

class TfrxPictureView;
class TGraphic;

// A memory stream whose size can be overridden: with FSz not 0, asking the size (a seek of 0
// from the end) answers FSz and leaves the position alone, and reading stops at FSz, so a
// picture reader sees the end of one picture inside a segment.
class TfrxMemoryStream : public TMemoryStream {
  FENWIC_CLASS(TfrxMemoryStream, TMemoryStream)
 public:
  TfrxMemoryStream() = default;
  Int64 Seek(Int64 Offset, Word Origin) override;
  Int64 Size() override;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 FSz = 0;
};

// The same over a file.
class TfrxFileStream : public TFileStream {
  FENWIC_CLASS(TfrxFileStream, TFileStream)
 public:
  TfrxFileStream(const String& AFileName, Word Mode) : TFileStream(AFileName, Mode) {}
  Int64 Seek(Int64 Offset, Word Origin) override;
  Int64 Size() override;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 FSz = 0;
};

// Where one picture lies: the segment's index and the byte position in it.
struct TfrxCacheItem {
  Integer Segment = 0;
  Int64 Offset = 0;
};

class TfrxCacheList {
 public:
  // A new record appended at the end.
  TfrxCacheItem* Add();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TfrxCacheItem* Get(Integer Index) { return &FItems[static_cast<size_t>(Index)]; }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TfrxCacheItem> FItems;
};

class TfrxPictureCache : public TObject {
  FENWIC_CLASS(TfrxPictureCache, TObject)
 public:
  TfrxPictureCache();
  ~TfrxPictureCache() override;

  // Stores the view's picture and gives the view its number (0 when it has no graphic).
  void AddPicture(TfrxPictureView* Picture);
  // Loads the picture numbered by the view's ImageIndex; an unknown number clears it.
  void GetPicture(TfrxPictureView* Picture);
  // Frees the segments (deleting their temporary files) and the items.
  void Clear();
  void SaveToXML(TfrxXMLItem* Item);
  // Clear, then one picture per child element. A "stream" text of odd length or with a
  // character that is no hexadecimal digit gives an empty picture under its number (the
  // numbers of the pictures behind it stay right).
  void LoadFromXML(TfrxXMLItem* Item);
  void AddSegment();

  // Ignored once a segment exists.
  void SetTempDir(const String& Value);
  void SetUseFileCache(bool Value);
  const String& TempDir() const { return FTempDir; }
  bool UseFileCache() const { return FUseFileCache; }
  Integer Count() const { return FItems.Count(); }
  Integer SegmentCount() const { return static_cast<Integer>(FCacheStreamList.size()); }
  TStrings* TempFiles() const { return FTempFile.get(); }
  // A segment is closed once it holds more than this many bytes.
  static constexpr Int64 MaxSegmentSize = 0x6AAAAAA9;

 private:
  // The new item's record: a new segment when needed, the segment positioned at its end.
  TfrxCacheItem* NewItem();
  // Size in bytes of picture Index (0-based).
  Int64 ItemSize(Integer Index);
  TStream* Segment(Integer Index) const { return FCacheStreamList[static_cast<size_t>(Index)].get(); }
  void SetSz(TStream* s, Int64 Sz);

  // The last pictures decoded, so that a picture drawn on every page is decoded once: a
  // few small ones, newest first (a picture's bytes never change under its number).
  struct TDecoded {
    Integer Index;
    std::unique_ptr<TGraphic> Graphic;
  };
  static constexpr size_t MaxDecoded = 8;
  static constexpr Int64 MaxDecodedBytes = Int64(16) << 20;
  std::vector<TDecoded> FDecoded;

  TfrxCacheList FItems;
  std::vector<std::unique_ptr<TStream>> FCacheStreamList;
  std::unique_ptr<TStringList> FTempFile;
  String FTempDir;
  bool FUseFileCache = false;
};
