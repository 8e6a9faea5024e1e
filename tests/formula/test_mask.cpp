// Wildcard masks.
#include <gtest/gtest.h>

#include "formula/AMask.h"

namespace {

struct MaskCase {
  const char16_t* text;
  const char16_t* mask;
  bool matches;
};

// Building the mask is enough to have it checked; no text is matched. The message carries the
// position of the error, and "(valid)" stands for none.
String InvalidAt(const String& mask) {
  try {
    TMask m(mask);
  } catch (const EMaskException& ex) {
    return ex.Message();
  }
  return u"(valid)";
}

}  // namespace

TEST(Mask, Matching) {
  // In "[a-]b]" the first "]" ends the range and the second closes the set. The range from "a"
  // down to "]" is empty, so b matches and "]" does not.
  const MaskCase cases[] = {
      {u"abc", u"a*c", true},     {u"abc", u"a?c", true},      {u"abc", u"[a-c]bc", true},
      {u"abc", u"*", true},       {u"ABC", u"a*c", false},     {u"abc", u"a?", false},
      {u"ab", u"a?", true},       {u"a", u"a*", true},         {u"a", u"a?", false},
      {u"a.txt", u"*.txt", true}, {u"a.txt", u"*.TXT", false}, {u"x", u"[!a-c]", true},
      {u"b", u"[!a-c]", false},   {u"", u"*", true},           {u"", u"?", false},
      {u"", u"", true},           {u"a", u"", false},          {u"ab", u"a*?b", true},
      {u"axb", u"a*?b", true},    {u"abcabd", u"*ab?", true},  {u"abcab", u"*ab?", false},
      {u"mississippi", u"m*iss*ppi", true}, {u"mississippi", u"m*iss*pi?", false},
      {u"aXbXc", u"a*b*c", true}, {u"abc", u"ab*c*", true},    {u"[", u"[[]", true},
      {u"b", u"[a-]b]", true},    {u"]", u"[a-]b]", false},     {u"\u0100", u"[!a]", true},
      {u"\u0100", u"[\u0100]", false},  // characters above U+00FF are members of no set
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(MatchWildcard(c.text, c.mask), c.matches)
        << StringToUtf8(c.text) << " vs " << StringToUtf8(c.mask);
  // The explicit length keeps U+0000 in the string; built from the literal alone, it would end
  // there.
  EXPECT_TRUE(MatchWildcard(String(u"a\0b", 3), u"a?b"));  // U+0000 is a character too
  EXPECT_FALSE(MatchWildcard(String(u"a\0", 2), u"a"));
}

TEST(Mask, InvalidMasks) {
  // Positions count from 1. In "[]" the error is at the "]", while an unclosed set such as "[a" is
  // reported one past its end.
  EXPECT_EQ(InvalidAt(u"[]"), u"'[]' is an invalid mask at (2)");
  EXPECT_EQ(InvalidAt(u"[a"), u"'[a' is an invalid mask at (3)");
  EXPECT_EQ(InvalidAt(u"x[-a]"), u"'x[-a]' is an invalid mask at (3)");
  EXPECT_EQ(InvalidAt(u"[a-"), u"'[a-' is an invalid mask at (4)");
  EXPECT_EQ(InvalidAt(u"[!]"), u"'[!]' is an invalid mask at (3)");
  EXPECT_EQ(InvalidAt(u"[a-]"), u"'[a-]' is an invalid mask at (5)");  // the set stays open
  // At most 30 states may follow a star.
  String ok, bad;
  for (int i = 0; i < 30; ++i) ok += u"*a";
  bad = ok + u"*a";
  EXPECT_EQ(InvalidAt(ok), u"(valid)");
  // Thirty pairs fill 60 characters and the extra star is character 61, so the state over the
  // limit is at 62.
  EXPECT_EQ(InvalidAt(bad), u"'" + bad + u"' is an invalid mask at (62)");
  EXPECT_EQ(InvalidAt(ok + u"*"), u"'" + ok + u"*' is an invalid mask at (62)");  // the end state
}

TEST(Mask, ManyStarsOnALongTextStayFast) {
  // Thirty stars against a text that nearly matches: trying every earlier star again would
  // take astronomically long.
  String mask, text(4000, u'a');
  // Together with the final "*b" this makes thirty states, exactly the number allowed. The text
  // has no b, so the match fails just at the last part.
  for (int i = 0; i < 29; ++i) mask += u"*a";
  mask += u"*b";
  EXPECT_FALSE(MatchWildcard(text, mask));
  EXPECT_TRUE(MatchWildcard(text + u"b", mask));
}
