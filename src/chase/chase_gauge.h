// The horizontal bar gauge of the chase screen: a dark backing rectangle and a textured bar whose length
// follows the shown value against the maximum. The shown value closes a tenth of the gap to the target each
// frame; a maximum below one hides the gauge.
#pragma once

#include <cstdint>

#include "src/cse/sprite.h"
#include "src/hud/gauge.h"

class CFileTexture;

constexpr const char* kChaseGaugeTexture0 = "data/2d/cse/chase/2d_cf_chase_gauge00.dds";
constexpr const char* kChaseGaugeTexture1 = "data/2d/cse/chase/2d_cf_chase_gauge01.dds";
constexpr float kChaseGaugeSpeed = 0.1f;
constexpr uint8_t kChaseGaugeBackingGrey = 0x46;
constexpr int32_t kChaseGaugeBlend = 6;

class CChaseGauge : public CGaugeBase {
public:
    // Flag 1 takes the first bar picture, 0 the second.
    explicit CChaseGauge(int32_t flag);
    ~CChaseGauge() override;
    CChaseGauge(const CChaseGauge&) = delete;
    CChaseGauge& operator=(const CChaseGauge&) = delete;

    // The gauge disappears until a maximum is set again.
    void Snap() override;
    // Only once the bar texture has loaded and the maximum rounds to at least 1.
    void Draw() override;
    float GetTarget() const override { return m_target; }
    float GetSpeed() const override { return kChaseGaugeSpeed; }

    void SetValue(float value, float maximum) {
        m_target = value;
        m_maximum = maximum;
        m_extra = 0.0f;
    }
    bool IsTextureLoaded() const;

    CFileTexture* m_texture = nullptr;
    CSprite m_backing;
    CSprite m_barSprite;
    float m_width = 400.0f;
    float m_height = 12.0f;
    uint32_t m_gaugeColour = 0xFF40FF40u;
};
