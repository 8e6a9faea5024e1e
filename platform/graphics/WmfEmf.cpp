// Reading placeable WMF and EMF files into a display list.
#include "platform/graphics/Metafile_p.h"

void ReadWindowsMetafile(TMetafile& mf, const TBytes& data) {
  (void)mf;
  (void)data;
  throw EInvalidGraphic(u"Metafile is not valid");
}
