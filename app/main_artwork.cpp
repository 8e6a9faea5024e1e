// The pictures compiled in from resources/app: found by name, and the main form's image lists.
#include <cstddef>
#include <cstring>

#include "app/AppResources.h"
#include "app/main.h"
#include "platform/rtl/Streams.h"

struct TAppEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
extern const TAppEmbeddedResource AppEmbeddedResources[];
extern const std::size_t AppEmbeddedResourceCount;

std::string_view FindAppResource(const char* Name) {
  for (std::size_t i = 0; i < AppEmbeddedResourceCount; ++i)
    if (std::strcmp(AppEmbeddedResources[i].Name, Name) == 0)
      return std::string_view(reinterpret_cast<const char*>(AppEmbeddedResources[i].Data), AppEmbeddedResources[i].Size);
  return std::string_view();
}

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
