// The boat chase's obstacle manager: the course's floating obstacles, their hits and their drawing. Minimal
// for now (course obstacles): it keeps the obstacle records it was given and answers every hit with the
// reaction it is set to (none by default).
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/32BoatChase/mgbc_types.h"

class CMgBcBlockMan {
public:
    virtual ~CMgBcBlockMan() = default;
    // Takes `count` 32-byte records (still big-endian) that the caller has checked fit its buffer.
    void Load(const void* records, int32_t count) {
        const auto* bytes = static_cast<const uint8_t*>(records);
        if (bytes == nullptr || count < 0) return;
        records_.assign(bytes, bytes + size_t(count) * kBcBlockRecordBytes);
        loadedCount = count;
    }
    void BindModels() {}
    void LoadHitFactors() {}
    void SetSeaLevel(float y) { seaLevel = y; }
    void Update() { ++updates; }
    // The hit of the boat's sphere on a collision primitive; fills the reaction.
    void HitTest(BcHitReaction* reaction, int32_t /*primitive*/, const float* /*point*/, float /*speed*/) {
        *reaction = answer;
        ++hits;
    }
    BcHitReaction answer;
    int32_t hits = 0;
    void UpdateVisibility() { ++visibilityTests; }
    void DrawShadowLayer0() { ++shadowDraws; }
    void DrawShadowLayer1() { ++shadowDraws; }
    void DrawShadowBrightness() { ++shadowDraws; }
    void DrawOpaque() { ++opaqueDraws; }
    void DrawSorted() { ++sortedDraws; }
    void DrawFading() {}

    int32_t loadedCount = -1;
    float seaLevel = 0.0f;
    int32_t updates = 0;
    int32_t visibilityTests = 0;
    int32_t shadowDraws = 0;
    int32_t opaqueDraws = 0;
    int32_t sortedDraws = 0;

private:
    std::vector<uint8_t> records_;
};
