// The mission system's switches of thrown objects: the lead suppression (throws at a target aim at where it
// is, not where it will be) and the spin of throws during escape and pursuit missions. Minimal for now (the
// mission flags that carry them are not built): each reads a value a mission (or a test) sets.
#pragma once

#include <cstdint>

inline int32_t ThrowLeadSuppressedStandIn = 0;
inline int32_t ThrowSpinEnabledStandIn = 0;

inline int32_t IsThrowLeadSuppressed() { return ThrowLeadSuppressedStandIn; }
inline int32_t IsThrowSpinEnabled() { return ThrowSpinEnabledStandIn; }
