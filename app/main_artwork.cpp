// The pictures of the main form's image lists, compiled in from resources/app.
#include <cstddef>
#include <cstring>

#include "app/main.h"
#include "platform/rtl/Streams.h"

struct TAppEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
extern const TAppEmbeddedResource AppEmbeddedResources[];
extern const std::size_t AppEmbeddedResourceCount;

Integer LoadArtwork(TImageList* List, const char* Prefix) {
  const std::size_t prefixLength = std::strlen(Prefix);
  Integer added = 0;
  // The table is sorted by name, and the names number the pictures in list order.
  for (std::size_t i = 0; i < AppEmbeddedResourceCount; ++i) {
    const TAppEmbeddedResource& r = AppEmbeddedResources[i];
    if (std::strncmp(r.Name, Prefix, prefixLength) != 0 || r.Name[prefixLength] != '-') continue;
    TBytes bytes(r.Data, r.Data + r.Size);
    TBytesStream s(bytes);
    TPngImage png;
    png.LoadFromStream(&s);
    List->Add(png.Bitmap(), nullptr);
    ++added;
  }
  return added;
}
