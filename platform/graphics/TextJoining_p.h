#pragma once
// The letters the desktop font service shapes together with their neighbours: those of the
// scripts whose letters join (Arabic, Syriac, N'Ko and their presentation forms, not their
// digits) and the joiners between them. A stretch of them is measured as the shaper sets it;
// every other character is measured on its own. DrawText's ellipsis cut relies on the same rule
// to know which prefixes keep the advances of the whole line.

inline bool IsJoiningLetter(char16_t c) {
  return (c >= 0x0600 && c <= 0x08FF && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9)) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) || c == 0x200C || c == 0x200D;
}
