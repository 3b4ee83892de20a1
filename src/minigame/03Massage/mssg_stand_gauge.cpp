/*
 * Moves a level between 0 and kMssgLevelMax by a tilt angle and shows it on the play layout. Step
 * first fires due pushes, then moves the level by the current tilt, then lets the buttons or the
 * drift change the tilt, so input acts on the level one Step later. Strength scales the level's
 * movement, step the turn by button and drift the turn without one. Prime sets these three at
 * once, while QueuePush delays them. Start reads the anchors from the layout, and PlaceIndicator
 * depends on them.
 */
#include "src/minigame/03Massage/mssg_stand_gauge.h"

#include <algorithm>
#include <cmath>

#include "engine/base/angle.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/minigame/03Massage/mssg_widget_base.h"
#include "src/util/pad_vibration.h"

namespace {
// The bounds are inclusive and leave no gap from 0 to 100000, so a level in that range has exactly
// one band: 27000 is in band 1, 27001 in band 2.
constexpr CMssgStandGauge::Band kMssgBands[5] = {
    {0, 12000}, {12001, 27000}, {27001, 45000}, {45001, 70000}, {70001, 100000}};
constexpr int32_t kMssgGaugeItems[3] = {8, 11, 10};
constexpr uint32_t kMssgPushCue = 0x410000C;

int32_t MssgClamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }
}  // namespace

CMssgStandGauge::CMssgStandGauge() : m_bands(new Band[5]) {
    for (int32_t i = 0; i < 5; ++i) m_bands[i] = kMssgBands[i];
}

CMssgStandGauge::~CMssgStandGauge() { delete[] m_bands; }

void CMssgStandGauge::Prime(float strength, int32_t step, int32_t drift) {
    m_strength = strength;
    m_step = step;
    m_drift = drift;
}

bool CMssgStandGauge::QueuePush(float strength, int32_t step, int32_t drift) {
    Push* slot = nullptr;
    for (Push& p : m_pending) {
        if (p.delay < 0) {
            slot = &p;
            break;
        }
    }
    // All four busy: the push is dropped before anything is shown for it.
    if (slot == nullptr) return false;
    *slot = Push{kMssgPushDelay, strength, step, drift};
    if (CActionPtcMan* ptc = GetPtcManager()) {
        for (PtcLink& link : m_particles) {
            // The search ends at the first free link even if no particle could be played; with all
            // four links taken the push is still queued.
            if (link.get() != nullptr) continue;
            if (CPtcInstance* p = ptc->PlayCutin(kMssgPushParticle, 128, 128, 36.0f, 0)) {
                static constexpr float kEasing[4] = {0.392157f, 0.392157f, 1.0f, 0.0f};
                static constexpr float kPressing[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                p->SetColour(drift < 0 ? kEasing : kPressing);
                link.reset(p);
            }
            break;
        }
    }
    const int32_t anim = drift >= 0 ? 3 : 4;
    for (int32_t item : {8, 11}) {
        if (CSEObj* obj = mssg::Item(0, item)) {
            mssg::Show(obj, anim);
            obj->m_speed = 0.5f;
        }
    }
    return true;
}

void CMssgStandGauge::Start() {
    m_level = 50000;
    m_alpha = 1.0f;
    m_fadeMode = 0;
    struct Anchor {
        int32_t item;
        uint32_t node;
        float* out;
    };
    const Anchor anchors[4] = {{11, 1, &m_anchorIndicator}, {9, 0, &m_anchorLow}, {9, 256, &m_anchorHigh},
                               {10, 1, &m_anchorArrow}};
    for (const Anchor& a : anchors) {
        CSEObj* obj = mssg::Item(0, a.item);
        if (obj == nullptr) continue;
        float position[2] = {0.0f, 0.0f};
        obj->AttachNodePosition(a.node, position, 1);
        // The y is read after Evaluate. A missing item leaves its anchor as it was.
        obj->Evaluate();
        *a.out = position[1];
    }
    for (int32_t item : kMssgGaugeItems) mssg::Show(mssg::Item(0, item), 1);
    PlaceIndicator();
}

void CMssgStandGauge::Step(CSIXAXISListener* listener) {
    for (Push& p : m_pending) {
        if (p.delay < 0) continue;
        // A negative delay marks a free slot, so counting below 0 both fires the push and frees
        // it: queued at 30, it fires on the 31st Step.
        if (--p.delay < 0) {
            m_strength = p.strength;
            m_step = p.step;
            m_drift = p.drift;
            mssg::PlayCue(kMssgPushCue);
            RequestPadVibration(0, 2, 1, 0, 0);
        }
    }
    // The quarter turn added makes this a cosine: tilt 0 gives the full positive strength, 0x4000
    // gives 0 and 0x8000 the full negative one. With strength 400 and tilt 0, m_delta is 400 and
    // the level rises by 200.
    m_delta = int32_t(std::lround(vqd::angle16_sin(m_tilt + 0x4000) * m_strength));
    m_level = MssgClamp(m_level + m_delta / 2, 0, kMssgLevelMax);
    if (listener != nullptr) {
        const uint32_t pressed = mssg::Pressed(listener, 3u);
        if ((pressed & 2u) != 0) {
            // Raising the tilt lowers the cosine, so with positive strength and step this button
            // pulls the level down and bit 0 pushes it up. Bit 1 wins when both are pressed.
            m_tilt += m_step / 2;
            m_pressUp = std::min(m_pressUp + 8, 30);
            m_pressDown = 0;
        } else if ((pressed & 1u) != 0) {
            m_tilt -= m_step / 2;
            m_pressDown = std::min(m_pressDown + 8, 30);
            m_pressUp = 0;
        } else {
            m_tilt += m_drift / 2;
            m_pressUp = std::max(m_pressUp - 1, 0);
            m_pressDown = std::max(m_pressDown - 1, 0);
        }
        // Beyond these ends the cosine would turn back, so more tilt would weaken the pull.
        m_tilt = MssgClamp(m_tilt, 0, 0x8000);
    }
    PlaceIndicator();
    if (CSEObj* arrow = mssg::Item(0, 10)) {
        if (m_pressUp >= 1 || m_pressDown >= 1) {
            const int32_t anim = m_pressUp >= 1 ? 3 : 4;
            const int32_t counter = m_pressUp >= 1 ? m_pressUp : m_pressDown;
            if (arrow->m_animIndex != anim) arrow->SetAnim(anim, 4);
            // The speed runs from 0.1 to 0.5: a first press sets the counter to 8 and gives about
            // 0.21, the cap of 30 gives 0.5.
            arrow->m_speed = float(counter) / 30.0f * 0.4f + 0.1f;
        } else {
            arrow->m_speed = 0.1f;
        }
    }
    for (int32_t b = 0; b < m_bandCount; ++b)
        if (m_level >= m_bands[b].low && m_level <= m_bands[b].high) m_band = b;
}

void CMssgStandGauge::PlaceIndicator() {
    // Level 0 sits at the low anchor and the maximum at the high one. With anchors 600 and 100,
    // level 75000 gives 0.25 * 500 + 100 = 225.
    const float y = float(kMssgLevelMax - m_level) / float(kMssgLevelMax) * (m_anchorLow - m_anchorHigh) + m_anchorHigh;
    if (CSEObj* indicator = mssg::Item(0, 11)) indicator->SetPosition(0.0f, y - m_anchorIndicator);
    if (CSEObj* arrow = mssg::Item(0, 10)) arrow->SetPosition(0.0f, y - m_anchorArrow);
}

void CMssgStandGauge::FadeOut() {
    m_alpha = 1.0f;
    m_fadeMode = 2;
}

void CMssgStandGauge::FadeStep() {
    m_alpha = mssg::FadeAlpha(m_alpha, m_fadeMode, 0.2f);
    for (int32_t item : kMssgGaugeItems)
        if (CSEObj* obj = mssg::Item(0, item)) obj->SetAlpha(m_alpha);
}

void CMssgStandGauge::Reset() {
    for (Push& p : m_pending) p = Push{};
    for (PtcLink& link : m_particles) link.reset(nullptr);
}

float CMssgStandGauge::GetOverRatio() const {
    // Zero up to level 80000, then linear: 90000 gives 0.5 and 100000 gives 1.
    const float r = float(m_level - 80000) / 20000.0f;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

void CMssgStandGauge::DrawPushes() {
    CSEObj* indicator = mssg::Item(0, 11);
    if (indicator == nullptr) return;
    for (PtcLink& link : m_particles) {
        const CPtcInstance* p = link.get();
        if (p == nullptr) continue;
        float at[2] = {0.0f, 0.0f};
        indicator->AttachNodePosition(1, at, 1);
        indicator->Evaluate();
        // The particle draws into its own picture; without one the attached texture stands in.
        const CRenderTexture* picture = p->GetCutinTexture();
        CSprite sprite;
        sprite.SetPosition(at[0], at[1], 0x8000);
        sprite.SetSize(128.0f, 128.0f);
        sprite.SetBlendMode(1);
        sprite.SetUvMode(5);
        sprite.SetColor4(uint8_t(std::clamp(255.0f * m_alpha, 0.0f, 255.0f)), 255, 255, 255);
        sprite.SetTextureHandle(picture != nullptr && picture->m_colourId >= 0 ? picture->m_colourId : p->GetAttachId());
        sprite.Draw();
    }
}
