/*
 * Declares string helpers that mostly come in two forms, an exact one ending in Str and one ending
 * in Text that ignores case. Many also have a second name, with or without the Ansi prefix, which
 * is an inline forwarder, so behaviour is changed in one place for both. Arguments are taken as
 * views and results are returned as new strings.
 */
#pragma once
// String helpers beyond SysUtils: substrings by length, search and replace variants,
// case-insensitive tests, repetition and reversal. Positions are 1-based.
#include <initializer_list>

#include "platform/rtl/SysUtils.h"

String LeftStr(StringView s, Integer count);
String RightStr(StringView s, Integer count);
String MidStr(StringView s, Integer start, Integer count);
inline String AnsiLeftStr(StringView s, Integer count) { return LeftStr(s, count); }
inline String AnsiRightStr(StringView s, Integer count) { return RightStr(s, count); }
inline String AnsiMidStr(StringView s, Integer start, Integer count) { return MidStr(s, start, count); }

// Every occurrence replaced; the Text forms ignore case (Unicode letters included).
String AnsiReplaceStr(StringView s, StringView from, StringView to);
String AnsiReplaceText(StringView s, StringView from, StringView to);
inline String ReplaceStr(StringView s, StringView from, StringView to) { return AnsiReplaceStr(s, from, to); }
inline String ReplaceText(StringView s, StringView from, StringView to) { return AnsiReplaceText(s, from, to); }

// The Contains tests take the text first, but the Starts and Ends tests below take sub first. Both
// parameters have the same type, so the compiler does not notice swapped arguments.
bool AnsiContainsStr(StringView text, StringView sub);
bool AnsiContainsText(StringView text, StringView sub);
bool AnsiStartsStr(StringView sub, StringView text);
bool AnsiStartsText(StringView sub, StringView text);
bool AnsiEndsStr(StringView sub, StringView text);
bool AnsiEndsText(StringView sub, StringView text);
inline bool ContainsStr(StringView text, StringView sub) { return AnsiContainsStr(text, sub); }
inline bool ContainsText(StringView text, StringView sub) { return AnsiContainsText(text, sub); }
inline bool StartsStr(StringView sub, StringView text) { return AnsiStartsStr(sub, text); }
inline bool StartsText(StringView sub, StringView text) { return AnsiStartsText(sub, text); }
inline bool EndsStr(StringView sub, StringView text) { return AnsiEndsStr(sub, text); }
inline bool EndsText(StringView sub, StringView text) { return AnsiEndsText(sub, text); }

// Index of text in the list, -1 when absent.
Integer AnsiIndexStr(StringView text, std::initializer_list<StringView> values);
// The index counts from 0, unlike the 1-based text positions used elsewhere here.
Integer AnsiIndexText(StringView text, std::initializer_list<StringView> values);
inline bool AnsiMatchStr(StringView text, std::initializer_list<StringView> values) {
  // Index 0 is a match too, hence the comparison with 0 and not a plain truth test.
  return AnsiIndexStr(text, values) >= 0;
}
inline bool AnsiMatchText(StringView text, std::initializer_list<StringView> values) {
  return AnsiIndexText(text, values) >= 0;
}

// A count of zero or less, or an empty s, gives an empty string.
String DupeString(StringView s, Integer count);
// Reverses by UTF-16 code unit but keeps surrogate pairs readable. Combining marks are not treated
// specially, so they end up before their base letter.
String ReverseString(StringView s);
inline String AnsiReverseString(StringView s) { return ReverseString(s); }
// Replaces length characters from start (1-based) by sub.
String StuffString(StringView text, Integer start, Integer length, StringView sub);
// Case-insensitive PosEx.
Integer PosText(StringView sub, StringView s, Integer offset = 1);

// Both texts are evaluated before the call, whichever is chosen, so neither argument may depend on
// the condition for being valid. The chosen one is copied into the result.
inline String IfThen(bool value, StringView whenTrue, StringView whenFalse = StringView()) {
  return String(value ? whenTrue : whenFalse);
}
