/*
 * Implements the class plumbing for a memo that adds nothing to its base.
 */
#include "report/designer/frxUnicodeCtrls.h"

FENWIC_IMPLEMENT_CREATABLE(TUnicodeMemo, TMemo)
