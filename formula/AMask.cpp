#include "formula/AMask.h"

#include <string>

FENWIC_IMPLEMENT_CLASS(TMask, TObject)

namespace {

constexpr int MaxSkipStates = 30;

[[noreturn]] void InvalidMask(const String& mask, std::size_t position) {
  std::string text = "'" + StringToUtf8(mask) + "' is an invalid mask at (" +
                     std::to_string(position) + ")";
  throw EMaskException(text);
}

void AddMember(std::array<std::uint64_t, 4>& set, unsigned code) {
  code &= 0xFF;
  set[code >> 6] |= std::uint64_t(1) << (code & 63);
}

bool HasMember(const std::array<std::uint64_t, 4>& set, Char c) {
  if (c > 0xFF) return false;
  return (set[c >> 6] >> (c & 63)) & 1;
}

}  // namespace

TMask::TMask(const String& MaskValue) {
  // One pass writes the states; the list is then exactly as long as the mask needs.
  bool skip = false;
  int skipStates = 0;
  const std::size_t len = MaskValue.size();
  auto write = [&](TMaskState st, std::size_t position) {
    st.SkipTo = skip;
    if (skip && ++skipStates > MaxSkipStates) InvalidMask(MaskValue, position);
    skip = false;
    FMask.push_back(st);
  };
  std::size_t i = 0;  // 0-based index of the character being read
  while (i < len) {
    Char c = MaskValue[i];
    if (c == u'*') {
      skip = true;
      ++i;
    } else if (c == u'?') {
      if (!skip) {
        TMaskState st;
        st.Kind = msAnyChar;
        write(st, i + 1);
      }
      ++i;
    } else if (c == u'[') {
      ++i;
      TMaskState st;
      st.Kind = msSet;
      std::array<std::uint64_t, 4> set{};
      bool empty = true;
      if (i < len && MaskValue[i] == u'!') {
        st.Negate = true;
        ++i;
      }
      bool havePrev = false;
      Char prev = 0;
      while (i < len && MaskValue[i] != u']') {
        Char m = MaskValue[i];
        if (m == u'-') {
          if (!havePrev) InvalidMask(MaskValue, i + 1);
          ++i;
          if (i >= len) InvalidMask(MaskValue, i + 1);
          unsigned lo = prev & 0xFF, hi = MaskValue[i] & 0xFF;
          for (unsigned k = lo; k <= hi; ++k) {
            AddMember(set, k);
            empty = false;
          }
          ++i;
        } else {
          AddMember(set, m);
          empty = false;
          prev = m;
          havePrev = true;
          ++i;
        }
      }
      if (i >= len || empty) InvalidMask(MaskValue, i + 1);
      ++i;  // past "]"
      st.SetIndex = Integer(FSets.size());
      FSets.push_back(set);
      write(st, i);
    } else {
      TMaskState st;
      st.Kind = msLiteral;
      st.Literal = c;
      write(st, i + 1);
      ++i;
    }
  }
  TMaskState end;
  end.Kind = msLiteral;
  end.Literal = 0;
  write(end, len + 1);
  FSize = Integer(FMask.size());
}

TMask::~TMask() = default;

bool TMask::Accepts(const TMaskState& st, const String& text, std::size_t p) const {
  const bool atEnd = p >= text.size();
  if (&st == &FMask.back()) return atEnd;  // the end state accepts only the end of the text
  if (atEnd) return false;
  Char c = text[p];
  switch (st.Kind) {
    case msLiteral:
      return c == st.Literal;
    case msAnyChar:
      return true;
    case msSet:
      return HasMember(FSets[st.SetIndex], c) != st.Negate;
  }
  return false;
}

bool TMask::Matches(const String& Filename) const {
  // Every element between two stars takes exactly one character, so when a try fails it
  // is enough to let the most recent star swallow one more character: going back to an
  // earlier star can only leave less text for the rest of the mask. This gives the same
  // answers as trying every earlier star again, in time proportional to text times mask.
  const std::size_t n = Filename.size();
  std::size_t i = 0, p = 0;
  bool haveBack = false;
  std::size_t backState = 0, backPos = 0;
  for (;;) {
    const TMaskState& st = FMask[i];
    bool ok = true;
    if (st.SkipTo) {
      while (p < n && !Accepts(st, Filename, p)) ++p;
      if (p < n) {
        haveBack = true;
        backState = i;
        backPos = p + 1;
      }
    }
    if (!Accepts(st, Filename, p)) ok = false;
    if (ok) {
      if (i + 1 == FMask.size()) return true;
      ++p;
      ++i;
      continue;
    }
    if (!haveBack) return false;
    haveBack = false;
    i = backState;
    p = backPos;
  }
}

bool MatchWildcard(const String& Text, const String& Mask) {
  TMask mask(Mask);
  return mask.Matches(Text);
}
