// The rain filter: a full-screen pass that lays the look of heavy rain over the scene (transmittance over
// distance, per channel, above or below a horizontal plane). One instance at most, drawn in draw group 9 of
// the effect update manager. Its eight parameter words come from the stage data, from a stage part, or,
// while a timeline plays a rain-filter element, from the newest such element; a suppression count fades it
// out (one second each way) while the camera is under cover.
//
// Parameter words: 0 reserved, 1 enable (int), 2 transmittance base b, 3-5 distance factors r, g, b,
// 6 plane height h, 7 (int) 0: h is a world height, else the plane distance in view space. Big-endian in the
// stage data, native in memory.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"

namespace vqd {
struct cgs_vertex_buffer;
}

constexpr int32_t kRainFilterDrawGroup = 9;

struct RainFilterParams {
    uint32_t words[8];
    float Float(int i) const;
};
extern const RainFilterParams kRainFilterDefaults;
// The program-wide parameter record the stage and the stage parts set.
RainFilterParams& GlobalRainFilterParams();

class EffectRainFilter : public Singleton<EffectRainFilter>, public EffectUpdater {
public:
    EffectRainFilter() = default;
    ~EffectRainFilter() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;
    // Makes the quad buffer, takes over the pending suppression and registers; false on failure.
    bool CreateQuad();

    vqd::cgs_vertex_buffer* m_quad = nullptr;
    int32_t m_suppression = 0;
    float m_fade = 0.0f;
    UpdaterLink m_drawLink{this};
};

// The record in force: the newest active timeline override, else the global record.
const RainFilterParams& EffectiveRainFilterParams();
// The constants the pass gives its shader for a record, a fade and a view matrix (row layout): the base
// after fading, the three scaled distance factors, the plane and whether the camera is above it. False when
// the base cannot be used (b' not in (0, 1): the logarithm has no finite value).
struct RainFilterConstants {
    float base;
    float factors[3];
    float plane[4];
};
bool ComputeRainFilterConstants(const RainFilterParams& p, float fade, const float* view, RainFilterConstants* out);

EffectRainFilter* CreateEffectRainFilter();
bool EnsureEffectRainFilter();
void ReleaseEffectRainFilter();
// The stage record (8 big-endian words; null or short data gives the defaults) becomes the global record;
// with word 1 set the filter is made. False when a record was given but too short.
bool SetRainFilterParamsFromStage(const void* record, uint32_t bytes);
void SetRainFilterParams(const uint32_t words[8]);
void SuppressRainFilter();
void UnsuppressRainFilter();
void GetRainFilterParams(uint32_t out[8]);
int32_t PendingRainFilterSuppression();
