#include "report/export/frxGlyphSubstitutionClass.h"

void GlyphSubstitutionClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(10);
  header.Version = font.U32(entry.offset);
  header.ScriptList = font.U16(entry.offset + 4);
  header.FeatureList = font.U16(entry.offset + 6);
  header.LookupList = font.U16(entry.offset + 8);
}
