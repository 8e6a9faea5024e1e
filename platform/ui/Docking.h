#pragma once
// Docking support shared by the forms that hold tool bars and tool windows.
//
// TDockLayout is the arrangement a dock site's manager keeps of its clients: the order in
// which they are stacked, the size of each along the stacking direction and whether each is
// shown. It is written to a stream in a versioned binary format of our own and read back by
// LoadFromStream, which checks every field before it changes anything: a damaged, truncated
// or foreign stream leaves the layout as it was and reports false.
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

FENWIC_EXCEPTION(EDockLayoutError, Exception);

enum TDockOrientation : Byte { doNoOrient = 0, doHorizontal = 1, doVertical = 2 };

struct TDockZoneInfo {
  String Name;          // the docked control's component name
  Integer Size = 0;     // extent along the stacking direction, pixels
  bool Visible = true;
  bool operator==(const TDockZoneInfo&) const = default;
};

class TDockLayout {
 public:
  // Stream format: "FWDK", version (2 bytes), orientation (1 byte), zone count (2 bytes),
  // then per zone the name's UTF-8 length (2 bytes) and bytes, the size (4 bytes) and a flag
  // byte (bit 0: visible). Integers are little-endian.
  static constexpr Word StreamVersion = 1;
  static constexpr Integer MaxZones = 1024;
  static constexpr Integer MaxNameBytes = 255;
  static constexpr Integer MaxZoneSize = 100000;

  TDockOrientation Orientation = doVertical;
  std::vector<TDockZoneInfo> Zones;

  void Clear() { Zones.clear(); Orientation = doVertical; }
  Integer IndexOf(const String& Name) const;
  // Adds or moves Name to Index (clamped), with the given size.
  void Place(const String& Name, Integer Index, Integer Size, bool Visible = true);
  bool Remove(const String& Name);

  // Raises EDockLayoutError for a layout that cannot be written (an empty or overlong name,
  // a size outside 0..MaxZoneSize, too many zones): what is written always reads back.
  void SaveToStream(TStream* Stream) const;
  // Reads a layout from the stream's position; on any fault the layout is unchanged, the
  // stream's position is unspecified and the answer is false.
  bool LoadFromStream(TStream* Stream);

  bool operator==(const TDockLayout&) const = default;
};

class TComponent;

// The application-wide lookup by component name (case-insensitive): the screen's forms
// first, then the components the application owns. nullptr when none has the name.
TComponent* FindGlobalComponent(const String& Name);

// Where a window saved at Left, Top with the given size goes now: the size is kept (a
// non-positive one becomes the default, one larger than the work area is cut to it) and the
// window is moved so that it lies wholly inside WorkArea. Saved values may be anything a
// settings file holds, out-of-range values included.
TRect FitIntoWorkArea(Integer Left, Integer Top, Integer Width, Integer Height,
                      const TRect& WorkArea, Integer DefaultWidth, Integer DefaultHeight);
