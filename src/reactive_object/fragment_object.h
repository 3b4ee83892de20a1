// The fragment a broken reactive object leaves: the broken pieces, each a node of the model with a body of
// its own, thrown apart within an upward cone; they can never be taken and fade out after their lifetime.
// Made by the factory when a fragment is asked for.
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
    static constexpr uint32_t kPieceGroup = 6;
    static constexpr uint32_t kPieceMask = 0xFDAC;
    explicit fragment_object(ROBJ_CONSTRUCTOR_ARGS);

    int32_t IsAllowedFor(int32_t, int32_t) override { return 0; }
    int32_t IsFreeToTake() override { return 0; }
    int32_t GetPickupReach(float*, const float*, int32_t, int32_t) override { return 0; }

    // Steps the piece bodies, then counts the lifetime down.
    void Update() override;
    // Copies the piece bodies' poses into the node palette and the bounds.
    void PostUpdate() override;
    // Two palettes, the piece offsets and one actor slot per model node.
    void CreatePalettesFromModel(vqd::cgs_model* model) override;
    // One body per rigid-body shape when the shapes match the model's parts, else one box (or sphere) per
    // part; each thrown apart at random.
    void CreateBodyFromModel(vqd::cgs_model* model) override;

    // The launch of one piece: the speed and the two tilt angles from three draws of the shared generator,
    // the velocity = speed along the tilted up axis plus the fragment's own velocity.
    static void PieceLaunchVelocity(const float base[3], float out[3]);
};
