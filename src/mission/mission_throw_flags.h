// The mission system's switches of thrown objects: the lead suppression (throws at a target aim at where it
// is, not where it will be) and the spin of throws during escape and pursuit missions. Which mission flags carry
// them the text does not say: each reads a value a mission (or a test) sets.
#pragma once

#include <cstdint>

inline int32_t ThrowLeadSuppressedStandIn = 0;
inline int32_t ThrowSpinEnabledStandIn = 0;

inline int32_t IsThrowLeadSuppressed() { return ThrowLeadSuppressedStandIn; }
inline int32_t IsThrowSpinEnabled() { return ThrowSpinEnabledStandIn; }
