/*
 * Turns the gauge band into a beating heart: each Step advances the beat at the band's pace, adds
 * a short wobble after a band change and writes the stretch to the layout nodes. The fade runs
 * apart from the beat through FadeStep, which applies the alpha that Start and FadeOut reset.
 */
#include "src/minigame/03Massage/mssg_heart.h"

#include "engine/base/angle.h"
#include "src/cse/layout.h"
#include "src/minigame/03Massage/mssg_widget_base.h"

namespace {
constexpr CMssgHeart::BandPace kMssgPaces[5] = {{1.1f, 2.5f}, {1.05f, 1.5f}, {1.0f, 1.0f}, {0.95f, 0.7f}, {0.9f, 0.3f}};
constexpr int32_t kMssgHeartItem = 22;
constexpr uint32_t kMssgCueBandDown = 0x410000B;
constexpr uint32_t kMssgCueBandUp = 0x410000A;
}  // namespace

CMssgHeart::CMssgHeart() : m_paces(new BandPace[5]) {
    for (int32_t i = 0; i < 5; ++i) m_paces[i] = kMssgPaces[i];
}

CMssgHeart::~CMssgHeart() { delete[] m_paces; }

void CMssgHeart::Start() {
    mssg::Show(mssg::Item(0, kMssgHeartItem), 0);
    m_alpha = 1.0f;
    m_fadeMode = 0;
}

void CMssgHeart::Step(int32_t band, bool withSound) {
    if (band < 0) band = 0;
    if (band >= m_paceCount) band = m_paceCount - 1;
    // While m_lastBand is negative there is no earlier band to compare with, so the step brings
    // neither cue nor wobble.
    const bool known = m_lastBand >= 0;
    if (withSound && known && band != m_lastBand) mssg::PlayCue(band < m_lastBand ? kMssgCueBandDown : kMssgCueBandUp);
    const BandPace& pace = m_paces[band];
    m_prevPhase = m_phase;
    // At speed 1.0 the step is 910, so the phase reaches half a turn (0x8000) and restarts on the
    // 37th step; only the non-negative half of the sine is used.
    m_phase += int32_t(pace.speed * 10.0f * 0.5f * 182.04445f);
    if (m_phase >= 0x8000) m_phase = 0;
    const float s = vqd::angle16_sin(m_phase);
    if (known && band != m_lastBand) m_wobbleFrames = 30;
    float k = 0.0f;
    if (m_wobbleFrames > 0) {
        m_wobblePhase += 0x471C;
        if (m_wobblePhase >= 0x10000) m_wobblePhase = 0;
        k = vqd::angle16_sin(m_wobblePhase);
        --m_wobbleFrames;
    }
    // At the top of a beat with scale 1 and no wobble, base is 1.2, giving 0.96 across and 1.32
    // up.
    const float base = pace.scale * (1.0f + 0.2f * s);
    m_scaleX = base * (1.0f - 0.2f * s * s + 0.09f * k);
    m_scaleY = base * (1.0f + 0.1f * s * s * s + 0.04f * k);
    if (CSEObj* heart = mssg::Item(0, kMssgHeartItem))
        for (uint32_t node = 0x160001; node <= 0x160004; ++node) heart->SetNodeScale(node, m_scaleX, m_scaleY);
    m_lastBand = band;
}

void CMssgHeart::FadeOut() {
    m_alpha = 1.0f;
    m_fadeMode = 2;
}

void CMssgHeart::FadeStep() {
    m_alpha = mssg::FadeAlpha(m_alpha, m_fadeMode, 1.0f / 30.0f);
    if (CSEObj* heart = mssg::Item(0, kMssgHeartItem)) heart->SetAlpha(m_alpha);
}
