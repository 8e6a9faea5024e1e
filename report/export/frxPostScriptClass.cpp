#include "report/export/frxPostScriptClass.h"

namespace {
// The 32-byte header in file order.
template <bool Write>
void Fields(TTF_Record<Write> r, PostScript& s) {
  r.BE(s.Version).BE(s.ItalicAngle).BE(s.underlinePosition).BE(s.underlineThickness);
  r.BE(s.isFixedPitch).BE(s.minMemType42).BE(s.maxMemType42).BE(s.minMemType1);
  r.BE(s.maxMemType1);
}
}  // namespace

void PostScriptClass::Load(TTF_File& font) {
  Fields(TTF_Record<false>(Data(font, 32)), post_script);
}

std::uint32_t PostScriptClass::Save(const TTF_File&, TBytes& out, std::uint32_t offset) {
  // Written as format 3.0: the header without glyph names.
  PostScript s = post_script;
  s.Version = 0x00030000;
  Fields(TTF_Record<true>(Room(out, offset, 32)), s);
  entry.offset = offset;
  entry.length = 32;
  return offset + 32;
}
