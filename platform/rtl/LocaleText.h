#pragma once
// Texts as the user's locale reads and writes them: numbers typed with the locale's marks and
// shown so that the same locale reads them back, and upper- and lower-casing by the locale's
// rules. Each routine takes the settings it follows, so that a thread of its own can work with
// a copy of the process-wide FormatSettings.
#include "platform/rtl/SysUtils.h"

// --- numbers a user types ------------------------------------------------------------------

// Reads a number as a user types it. The group separator is the locale's (Settings'
// ThousandSeparator; where that is a blank of some kind, a blank, a no-break space and a narrow
// no-break space all stand for it). One to three leading digits, not beginning with 0,
// followed by one or more groups of a group separator and exactly three digits, are grouping;
// a decimal part may follow them ("1.234,5" under German settings), and nothing else: a text
// that begins so and goes on otherwise is no number. Any other text holds at most one mark, "." or "," (or the locale's own decimal separator), and that mark is the
// decimal mark, whatever the locale ("1,5" and "1.5"); it may end in an exponent ("1.5e3"). An
// optional sign leads, and blanks around are ignored. So under German settings "1.500" is 1500
// and "1,500" is 1.5, under English settings the other way round, and "0.125" is 0.125 under
// both. Number is the number written plainly: an optional "-", digits, optionally "." and
// digits, optionally "e" and a signed exponent. False for a text that is a number in no
// reading ("1.2.3", "1.500,25" under English settings, "12a", "", "inf").
bool TryReadTypedNumber(StringView Text, String& Number, const TFormatSettings& Settings);

// The same number as a double; false also for one beyond the double range.
bool TryTypedTextToFloat(StringView Text, double& Value, const TFormatSettings& Settings);

// The same number as a whole number: no decimals other than zeros, no exponent, and within 64
// bits. Reading tells why a text is refused: true when it is a number that is not whole or
// too large, false when it is no number at all.
bool TryTypedTextToInt64(StringView Text, Int64& Value, const TFormatSettings& Settings, bool* IsNumber = nullptr);

// A number as the locale writes it for a user to read and type back: its decimal separator and
// no grouping, at most 15 significant digits ("1234,5" under German settings). With Decimals of
// 0 or more the value is rounded as it reads when written (RoundAsWritten) and shown with
// exactly that many decimals ("45,50").
String TypedNumberText(double Value, const TFormatSettings& Settings, Integer Decimals = -1);

// --- case ----------------------------------------------------------------------------------

// Whether a character is a letter that has case: the Unicode case mappings turn it into
// another character one way or the other (letters of Latin, Greek, Cyrillic, Armenian and
// other cased scripts; not digits, symbols, emoji or the letters of scripts without case).
bool IsCasedLetter(Char C);

// Upper- and lower-casing by the locale's rules: the Unicode mappings of one character to one
// character, so that a text keeps its letters through both ways (ß stays ß), with the rules of
// the language: under Turkish and Azeri settings (Settings.TurkicCase) i and İ, ı and I are
// pairs, and in lower case a Greek capital sigma at the end of a word is ς.
String LocaleUpperCase(StringView Text, const TFormatSettings& Settings);
String LocaleLowerCase(StringView Text, const TFormatSettings& Settings);
