#pragma once
// Cutting a line that is too wide for its box so that it ends in "...", for DrawText's
// ellipses: the plain loop, kept as the reference, and the same cut found in time linear in
// the line.
#include <functional>
#include <optional>

#include "platform/graphics/FontService.h"

// How a line is shortened: one character at a time, or back to its last blank while it has
// one and then one character at a time. A surrogate pair goes as one character: a cut between
// its halves would leave half a character, drawn as the face's missing-glyph box.
enum class TEllipsisStep { Characters, Words };

// The width of a text in pixels as the canvas measures it.
using TTextWidth = std::function<Integer(StringView)>;

// The plain cut: from the whole Text down, one step shorter each time, the first prefix t for
// which Width(t + Suffix) <= BoxWidth; returns its length (0 when none fits). Every step
// measures the whole prefix again: time quadratic in the text.
size_t EllipsisCutPlain(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step,
                        const TTextWidth& width);

// The same length as EllipsisCutPlain, where Width measures in Font, with CharExtra pixels
// after every character, through the installed font service (as TCanvas::GetTextExtentPoint
// does): the text's advances are measured once and every prefix's width follows from them.
// Empty where Width disagrees with those advances, or Suffix does not start with a character
// measured on its own (the plain cut is then the answer).
std::optional<size_t> EllipsisCutFast(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step,
                                      const TFontDesc& font, Integer charExtra, const TTextWidth& width);

// EllipsisCutFast where it has an answer, else EllipsisCutPlain.
size_t EllipsisCut(StringView text, StringView suffix, Integer boxWidth, TEllipsisStep step, const TFontDesc& font,
                   Integer charExtra, const TTextWidth& width);
