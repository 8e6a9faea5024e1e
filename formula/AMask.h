#pragma once
// Wildcard masks: "*" any run of characters, "?" one character, "[...]" a set of characters
// ("!" after "[" negates it, "a-z" ranges by the low 8 bits of the characters). Matching is
// exact: case matters.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

FENWIC_EXCEPTION(EMaskException, Exception);

class TMask : public TObject {
  FENWIC_CLASS(TMask, TObject)
 public:
  // Compiles the mask; raises EMaskException when it is invalid.
  explicit TMask(const String& MaskValue);
  ~TMask() override;

  bool Matches(const String& Filename) const;

 private:
  enum TMaskStateKind : std::uint8_t { msLiteral, msAnyChar, msSet };
  struct TMaskState {
    bool SkipTo = false;
    TMaskStateKind Kind = msLiteral;
    bool Negate = false;
    Char Literal = 0;
    // Set states: the members by their low 8 bits (index into FSets).
    Integer SetIndex = -1;
  };
  // The state list; FSize is the number of states, the last one the end state.
  std::vector<TMaskState> FMask;
  std::vector<std::array<std::uint64_t, 4>> FSets;
  Integer FSize = 0;

  bool Accepts(const TMaskState& st, const String& text, std::size_t p) const;
};

// Builds a mask for one match: True when Text matches Mask.
bool MatchWildcard(const String& Text, const String& Mask);
