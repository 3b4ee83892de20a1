// The local offsets (and radii) of a fighter's 15 body points by character model: one default set, and
// per-model replacements for a few points of some models of the cast.
#pragma once

#include <cstdint>

class Human;

constexpr int32_t kBodyPointCount = 15;

// A body point's offset from its bone (x, y, z) and its radius (w).
struct BodyPointOffset {
    float x;
    float y;
    float z;
    float radius;
};

// The default offsets, one per body point.
extern const BodyPointOffset kDefaultBodyPointOffsets[kBodyPointCount];

// Fills out[0..14] with the default offsets, then replaces those points that the model (after its costume
// aliases are resolved) has its own offsets for. A null or unknown model keeps the defaults. The human is
// not read; it is passed for the callers' symmetry with the other body-point steps.
void GetBodyPointOffsets(const Human* human, BodyPointOffset out[kBodyPointCount], const char* modelName);

// The model name a costume model resolves to through the alias table (the name itself when none applies).
const char* ResolveBodyPointModel(const char* modelName);

// The names of the models with overrides (11) and of the aliased costume models (2), for tests and tools.
int32_t GetBodyPointModelCount();
const char* GetBodyPointModelName(int32_t row);
int32_t GetBodyPointAliasCount();
const char* GetBodyPointAliasName(int32_t row);
