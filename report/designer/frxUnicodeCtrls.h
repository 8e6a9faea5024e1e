#pragma once
// The multi-line text control of the designer's text editors: the platform memo, which
// already holds Unicode text.
#include "platform/ui/StdCtrls.h"

class TUnicodeMemo : public TMemo {
  FENWIC_CLASS(TUnicodeMemo, TMemo)
 public:
  explicit TUnicodeMemo(TComponent* AOwner) : TMemo(AOwner) {}
};
