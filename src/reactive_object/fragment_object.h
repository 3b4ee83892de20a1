// The fragment a broken reactive object leaves: the broken pieces, thrown apart, that can never be taken and
// fade out after their lifetime. Made by the factory when a fragment is asked for. Minimal for now (physics
// pieces): the piece bodies wait on the object's body and palettes, which are not built; the fragment is
// awake, flagged a fragment and bounded in its lifetime.
#pragma once

#include <cstdint>

#include "src/reactive_object/functional_objects.h"

// The kind (16-byte key) whose fragments live at most 45 frames; every other fragment lives at least 120.
// A setting of the data set: empty (all zeros) matches no kind.
inline uint8_t g_ShortFragmentKindKey[16] = {};

class fragment_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "fragment_object";
    static constexpr float kShortLifetime = 45.0f;
    static constexpr float kLeastLifetime = 120.0f;
    explicit fragment_object(ROBJ_CONSTRUCTOR_ARGS);

    int32_t IsAllowedFor(int32_t, int32_t) override { return 0; }
    int32_t IsFreeToTake() override { return 0; }
    int32_t GetPickupReach(float*, const float*, int32_t, int32_t) override { return 0; }
};
