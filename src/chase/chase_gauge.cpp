/*
 * Owns the bar texture and draws the gauge as two sprites that share position, height and alpha.
 * Drawing waits for a loaded texture and a maximum set through SetValue. Draw only reads the shown
 * value and the fade, so both have to be advanced before it.
 */
#include "src/chase/chase_gauge.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_texture.h"

CChaseGauge::CChaseGauge(int32_t flag) {
    m_target = m_shown = m_maximum = m_extra = 0.0f;
    m_alpha = 1.0f;
    // The owner feeds the gauge every frame; it fades in as soon as it exists.
    m_visible = true;
    // A failed allocation leaves null, which IsTextureLoaded reports as not loaded, so nothing is
    // drawn.
    m_texture = new (std::nothrow)
        CFileTexture(flag == 1 ? kChaseGaugeTexture0 : kChaseGaugeTexture1, 10, 7, true, 0, 0, 0, false);
}

CChaseGauge::~CChaseGauge() {
    delete m_texture;
    m_texture = nullptr;
}

bool CChaseGauge::IsTextureLoaded() const {
    return m_texture != nullptr && m_texture->IsLoaded() && m_texture->texture >= 0;
}

// The target and shown values stay as they are; the zero maximum alone stops Draw.
void CChaseGauge::Snap() {
    m_maximum = 0.0f;
    m_extra = 0.0f;
}

void CChaseGauge::Draw() {
    // Past this line the maximum is at least 0.5, so the division for share never meets zero.
    if (!IsTextureLoaded() || std::lround(m_maximum) < 1) return;
    const uint8_t alpha = uint8_t(std::lround((m_alpha < 0.0f ? 0.0f : m_alpha > 1.0f ? 1.0f : m_alpha) * 255.0f));
    m_backing.SetUvMode(0);
    m_backing.SetPosition(m_x, m_y, m_priority);
    m_backing.SetSize(m_width, m_height);
    m_backing.SetBlendMode(kChaseGaugeBlend);
    m_backing.SetColor4(uint8_t(m_gaugeColour >> 24), kChaseGaugeBackingGrey, kChaseGaugeBackingGrey, kChaseGaugeBackingGrey);
    m_backing.SetAlpha(alpha);
    m_backing.Draw();
    // The bar never runs past the backing nor backwards, whatever the shown value is.
    float share = m_shown / m_maximum;
    share = share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share;
    m_barSprite.SetUvMode(0);
    m_barSprite.SetPosition(m_x, m_y, uint32_t(uint16_t(m_priority - 2)));
    // 30 shown of 120 gives a share of 0.25, a bar 100 wide at the default width of 400.
    m_barSprite.SetSize(m_width * share, m_height);
    m_barSprite.SetBlendMode(kChaseGaugeBlend);
    m_barSprite.SetTextureHandle(m_texture->texture);
    m_barSprite.SetAlpha(alpha);
    m_barSprite.Draw();
}
