#include "platform/ui/Docking.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

constexpr char kMagic[4] = {'F', 'W', 'D', 'K'};

void PutLE(std::string& Out, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
}

// Reads from a stream without ever asking for more than is left, so a hostile length cannot
// make the reader allocate or wait for data that is not there.
class Cursor {
 public:
  explicit Cursor(TStream* S) : FStream(S) {}
  bool Bytes(void* Buffer, Int64 Count) {
    return Count >= 0 && FStream->Read(Buffer, Count) == Count;
  }
  bool LE(uint32_t& Value, int Count) {
    unsigned char b[4] = {};
    if (!Bytes(b, Count)) return false;
    Value = 0;
    for (int i = 0; i < Count; ++i) Value |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
  }

 private:
  TStream* FStream;
};

}  // namespace

Integer TDockLayout::IndexOf(const String& Name) const {
  for (size_t i = 0; i < Zones.size(); ++i)
    if (Zones[i].Name == Name) return static_cast<Integer>(i);
  return -1;
}

void TDockLayout::Place(const String& Name, Integer Index, Integer Size, bool Visible) {
  Remove(Name);
  Index = std::clamp<Integer>(Index, 0, static_cast<Integer>(Zones.size()));
  Zones.insert(Zones.begin() + Index, TDockZoneInfo{Name, Size, Visible});
}

bool TDockLayout::Remove(const String& Name) {
  const Integer i = IndexOf(Name);
  if (i < 0) return false;
  Zones.erase(Zones.begin() + i);
  return true;
}

void TDockLayout::SaveToStream(TStream* Stream) const {
  if (static_cast<Integer>(Zones.size()) > MaxZones)
    throw EDockLayoutError("Too many docked controls to save the layout");
  std::string out(kMagic, sizeof kMagic);
  PutLE(out, StreamVersion, 2);
  PutLE(out, Orientation, 1);
  PutLE(out, static_cast<uint32_t>(Zones.size()), 2);
  for (const TDockZoneInfo& z : Zones) {
    const std::string name = StringToUtf8(z.Name);
    if (name.empty() || static_cast<Integer>(name.size()) > MaxNameBytes)
      throw EDockLayoutError("Invalid docked control name in the layout");
    if (z.Size < 0 || z.Size > MaxZoneSize)
      throw EDockLayoutError("Invalid docked control size in the layout");
    PutLE(out, static_cast<uint32_t>(name.size()), 2);
    out += name;
    PutLE(out, static_cast<uint32_t>(z.Size), 4);
    PutLE(out, z.Visible ? 1u : 0u, 1);
  }
  Stream->WriteBytes(out);
}

bool TDockLayout::LoadFromStream(TStream* Stream) {
  if (!Stream) return false;
  Cursor in(Stream);
  char magic[4];
  uint32_t version = 0, orient = 0, count = 0;
  if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!in.LE(version, 2) || version != StreamVersion) return false;
  if (!in.LE(orient, 1) || orient > doVertical) return false;
  if (!in.LE(count, 2) || count > static_cast<uint32_t>(MaxZones)) return false;
  std::vector<TDockZoneInfo> zones;
  zones.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len = 0, size = 0, flags = 0;
    if (!in.LE(len, 2) || len == 0 || len > static_cast<uint32_t>(MaxNameBytes)) return false;
    std::string name(len, '\0');
    if (!in.Bytes(name.data(), len)) return false;
    if (!in.LE(size, 4) || size > static_cast<uint32_t>(MaxZoneSize)) return false;
    if (!in.LE(flags, 1) || (flags & ~1u) != 0) return false;
    TDockZoneInfo z{Utf8ToString(name), static_cast<Integer>(size), (flags & 1u) != 0};
    // A client sits in one zone only; a name twice is a damaged stream, not a layout.
    for (const TDockZoneInfo& seen : zones)
      if (seen.Name == z.Name) return false;
    zones.push_back(std::move(z));
  }
  Orientation = static_cast<TDockOrientation>(orient);
  Zones = std::move(zones);
  return true;
}

TComponent* FindGlobalComponent(const String& Name) {
  if (Name.empty()) return nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f && SameText(f->Name(), Name)) return f;
  }
  return Application ? Application->FindComponent(Name) : nullptr;
}

TRect FitIntoWorkArea(Integer Left, Integer Top, Integer Width, Integer Height,
                      const TRect& WorkArea, Integer DefaultWidth, Integer DefaultHeight) {
  const Int64 areaW = std::max<Int64>(WorkArea.Width(), 0);
  const Int64 areaH = std::max<Int64>(WorkArea.Height(), 0);
  const Int64 w = std::min<Int64>(Width > 0 ? Width : std::max<Integer>(DefaultWidth, 0), areaW);
  const Int64 h = std::min<Int64>(Height > 0 ? Height : std::max<Integer>(DefaultHeight, 0), areaH);
  const Int64 l = std::clamp<Int64>(Left, WorkArea.Left, WorkArea.Left + areaW - w);
  const Int64 t = std::clamp<Int64>(Top, WorkArea.Top, WorkArea.Top + areaH - h);
  return Bounds(static_cast<Integer>(l), static_cast<Integer>(t), static_cast<Integer>(w),
                static_cast<Integer>(h));
}
