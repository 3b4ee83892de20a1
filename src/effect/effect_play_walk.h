// The two walks over a cut-scene's scene tree that request, and then test, the data files of the elements
// of one type (particle archives, introduction captions) whose start time is within a limit.
// Minimal for now: the effect-play elements and their file requests are not built yet (effect-play
// elements); nothing is requested and every element counts as ready.
#pragma once

#include <cstddef>
#include <cstdint>

// The scene tree as the walks see it: the node records lie in one buffer of size bytes.
struct EffectSceneData {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline void RequestElementResources(const EffectSceneData& /*scene*/, const uint8_t* /*node*/, int32_t /*type*/,
                                    float /*limit*/) {}
inline bool AreElementResourcesReady(const EffectSceneData& /*scene*/, const uint8_t* /*node*/, int32_t /*type*/,
                                     float /*limit*/) {
    return true;
}
