#include "report/export/frxPostScriptClass.h"

void PostScriptClass::Load(TTF_File& font) {
  CheckRange(font);
  NeedLength(32);
  const Byte* p = font.data + entry.offset;
  PostScript& s = post_script;
  s.Version = TTF_GetU32(p);
  s.ItalicAngle = static_cast<std::int32_t>(TTF_GetU32(p + 4));
  s.underlinePosition = static_cast<std::int16_t>(TTF_GetU16(p + 8));
  s.underlineThickness = static_cast<std::int16_t>(TTF_GetU16(p + 10));
  s.isFixedPitch = TTF_GetU32(p + 12);
  s.minMemType42 = TTF_GetU32(p + 16);
  s.maxMemType42 = TTF_GetU32(p + 20);
  s.minMemType1 = TTF_GetU32(p + 24);
  s.maxMemType1 = TTF_GetU32(p + 28);
}

std::uint32_t PostScriptClass::Save(const TTF_File&, TBytes& out, std::uint32_t offset) {
  Byte* p = Room(out, offset, 32);
  const PostScript& s = post_script;
  TTF_PutU32(p, 0x00030000);
  TTF_PutU32(p + 4, static_cast<std::uint32_t>(s.ItalicAngle));
  TTF_PutU16(p + 8, static_cast<std::uint16_t>(s.underlinePosition));
  TTF_PutU16(p + 10, static_cast<std::uint16_t>(s.underlineThickness));
  TTF_PutU32(p + 12, s.isFixedPitch);
  TTF_PutU32(p + 16, s.minMemType42);
  TTF_PutU32(p + 20, s.maxMemType42);
  TTF_PutU32(p + 24, s.minMemType1);
  TTF_PutU32(p + 28, s.maxMemType1);
  entry.offset = offset;
  entry.length = 32;
  return offset + 32;
}
