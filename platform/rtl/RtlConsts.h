/*
 * Holds the wording of run-time errors as UTF-16 string literals, each behind a constexpr pointer.
 * A text without a placeholder can be raised as it stands. The others must first go through Format
 * with arguments that match their placeholders in number, order and kind. The literals live for
 * the whole run, so the pointers can be kept without copying the text.
 */
#pragma once
// The run-time library's message texts, in one place so every unit raises the same words.
// Texts with %s / %d are Format patterns.

inline constexpr const char16_t* SInvalidInteger = u"'%s' is not a valid integer value";
inline constexpr const char16_t* SInvalidFloat = u"'%s' is not a valid floating point value";
// Same wording as SInvalidFloat, so a message alone does not tell a currency failure from a
// floating point one.
inline constexpr const char16_t* SInvalidCurrency = u"'%s' is not a valid floating point value";
inline constexpr const char16_t* SInvalidDate = u"'%s' is not a valid date";
inline constexpr const char16_t* SInvalidTime = u"'%s' is not a valid time";
inline constexpr const char16_t* SInvalidDateTime = u"'%s' is not a valid date and time";
inline constexpr const char16_t* SInvalidBoolean = u"'%s' is not a valid boolean value";
// The argument is itself a format pattern. It has to be passed in through %s, because its own
// percent signs would be read as placeholders if it were pasted into the text.
inline constexpr const char16_t* SInvalidFormat = u"Format '%s' invalid or incompatible with argument";
inline constexpr const char16_t* SArgumentMissing = u"No argument for format '%s'";
inline constexpr const char16_t* SDateEncodeError = u"Invalid argument to date encode";
inline constexpr const char16_t* STimeEncodeError = u"Invalid argument to time encode";

// Integer and floating point faults have separate texts: this one and SIntOverflow on the integer
// side, SZeroDivide and SOverflow on the other.
inline constexpr const char16_t* SDivByZero = u"Division by zero";
inline constexpr const char16_t* SRangeError = u"Range check error";
inline constexpr const char16_t* SIntOverflow = u"Integer overflow";
inline constexpr const char16_t* SInvalidOp = u"Invalid floating point operation";
inline constexpr const char16_t* SZeroDivide = u"Floating point division by zero";
inline constexpr const char16_t* SOverflow = u"Floating point overflow";
inline constexpr const char16_t* SUnderflow = u"Floating point underflow";

inline constexpr const char16_t* SOperationAborted = u"Operation aborted";
inline constexpr const char16_t* SInvalidCast = u"Invalid class typecast";
inline constexpr const char16_t* SInvalidVarCast = u"Invalid variant type conversion";
inline constexpr const char16_t* SOutOfMemory = u"Out of memory";
inline constexpr const char16_t* SInvalidPropertyValue = u"Invalid property value";
inline constexpr const char16_t* SClassNotFound = u"Class %s not found";
inline constexpr const char16_t* SDuplicateName = u"A component named %s already exists";

// Lists and string lists.
inline constexpr const char16_t* SListIndexError = u"List index out of bounds (%d)";
inline constexpr const char16_t* SListCapacityError = u"List capacity out of bounds (%d)";
inline constexpr const char16_t* SListCountError = u"List count out of bounds (%d)";
inline constexpr const char16_t* SDuplicateString = u"String list does not allow duplicates";
// Besides %s and %d, this one uses %x, with a literal $0 in front of the hexadecimal digits: the
// value 16 shows as ($010).
inline constexpr const char16_t* SDuplicateItem = u"List does not allow duplicates ($0%x)";
inline constexpr const char16_t* SSortedListError = u"Operation not allowed on sorted list";

// Files and streams.
inline constexpr const char16_t* SFCreateError = u"Cannot create file %s";
inline constexpr const char16_t* SFOpenError = u"Cannot open file %s";
// Streams.cpp keeps its own copy of this text and of the write and memory stream ones, so a change
// of wording has to be made in both places.
inline constexpr const char16_t* SReadError = u"Stream read error";
inline constexpr const char16_t* SWriteError = u"Stream write error";
inline constexpr const char16_t* SMemoryStreamError = u"Out of memory while expanding memory stream";
inline constexpr const char16_t* SInvalidImage = u"Invalid stream format";
inline constexpr const char16_t* SSeekNotImplemented = u"Stream does not support seeking";
inline constexpr const char16_t* SFileNotFound = u"File not found";
inline constexpr const char16_t* SInOutError = u"I/O error %d";
inline constexpr const char16_t* SIniFileWriteError = u"Unable to write to %s";

// Code pages.
inline constexpr const char16_t* SInvalidCodePage = u"Code page %d is not supported";

// Edit masks.
inline constexpr const char16_t* SMaskErr = u"Invalid input value";
// The two spaces after the full stop are part of the text.
inline constexpr const char16_t* SMaskEditErr = u"Invalid input value.  Use escape key to abandon changes";
