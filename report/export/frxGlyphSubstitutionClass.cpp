/*
 * Reads the first 10 bytes of the 'GSUB' table, big-endian, into the version and three offsets.
 */
#include "report/export/frxGlyphSubstitutionClass.h"

void GlyphSubstitutionClass::Load(TTF_File& font) {
  TTF_Record<false>(Data(font, 10))
      .BE(header.Version)
      .BE(header.ScriptList)
      .BE(header.FeatureList)
      .BE(header.LookupList);
}
