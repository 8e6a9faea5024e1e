/*
 * Implements the substring, replace, search and reversal helpers on top of the SysUtils routines.
 * Exact tests compare code units directly, while the Text variants go through AnsiSameText,
 * AnsiUpperCase or rfIgnoreCase. The functions keep no state and build their String results
 * afresh, so the views passed in only have to last for the call.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>

String LeftStr(StringView s, Integer count) { return Copy(s, 1, count); }

String RightStr(StringView s, Integer count) {
  // Both guards must come before the subtraction below, which is unsigned and would wrap for a
  // count above the length. With "abcdef" and 2 the tail starts at index 6 - 2 = 4 and gives "ef".
  if (count <= 0) return String();
  if (count >= Length(s)) return String(s);
  return String(s.substr(s.size() - static_cast<size_t>(count)));
}

String MidStr(StringView s, Integer start, Integer count) { return Copy(s, start, count); }

String AnsiReplaceStr(StringView s, StringView from, StringView to) {
  return StringReplace(s, from, to, rfReplaceAll);
}

String AnsiReplaceText(StringView s, StringView from, StringView to) {
  return StringReplace(s, from, to, rfReplaceAll | rfIgnoreCase);
}

// An empty sub is found at index 0, so the answer is then true.
bool AnsiContainsStr(StringView text, StringView sub) { return text.find(sub) != StringView::npos; }

bool AnsiContainsText(StringView text, StringView sub) {
  return AnsiUpperCase(text).find(AnsiUpperCase(sub)) != String::npos;
}

bool AnsiStartsStr(StringView sub, StringView text) {
  return text.size() >= sub.size() && text.substr(0, sub.size()) == sub;
}

bool AnsiStartsText(StringView sub, StringView text) {
  return text.size() >= sub.size() && AnsiSameText(text.substr(0, sub.size()), sub);
}

bool AnsiEndsStr(StringView sub, StringView text) {
  // The size test comes first because the subtraction is unsigned; a sub longer than text must
  // never reach it.
  return text.size() >= sub.size() && text.substr(text.size() - sub.size()) == sub;
}

bool AnsiEndsText(StringView sub, StringView text) {
  return text.size() >= sub.size() && AnsiSameText(text.substr(text.size() - sub.size()), sub);
}

Integer AnsiIndexStr(StringView text, std::initializer_list<StringView> values) {
  Integer i = 0;
  for (StringView v : values) {
    // The first match wins when the list holds duplicates.
    if (v == text) return i;
    ++i;
  }
  return -1;
}

Integer AnsiIndexText(StringView text, std::initializer_list<StringView> values) {
  Integer i = 0;
  for (StringView v : values) {
    if (AnsiSameText(v, text)) return i;
    ++i;
  }
  return -1;
}

String DupeString(StringView s, Integer count) {
  String r;
  if (count <= 0 || s.empty()) return r;
  r.reserve(s.size() * static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) r.append(s);
  return r;
}

String ReverseString(StringView s) {
  String r(s.rbegin(), s.rend());
  // Keep surrogate pairs in their order.
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    // Plain reversal turns a pair high, low into low, high, and this looks for just that order.
    // For example a D83D DE00 b reverses to b DE00 D83D a, and the swap makes it b D83D DE00 a.
    if (r[i] >= 0xDC00 && r[i] <= 0xDFFF && r[i + 1] >= 0xD800 && r[i + 1] <= 0xDBFF) {
      std::swap(r[i], r[i + 1]);
      // Steps over the pair just mended, so its low half is not swapped again with a lone high
      // surrogate after it.
      ++i;
    }
  }
  return r;
}

String StuffString(StringView text, Integer start, Integer length, StringView sub) {
  String r = Copy(text, 1, start - 1);
  r.append(sub);
  // The huge count means "all the rest". StuffString of "abcdef" with start 3, length 2 and "XY"
  // joins "ab", "XY" and the text from position 5, "ef", into "abXYef".
  r += Copy(text, start + length, 0x7FFFFFFF);
  return r;
}

Integer PosText(StringView sub, StringView s, Integer offset) {
  return PosEx(AnsiUpperCase(sub), AnsiUpperCase(s), offset);
}
