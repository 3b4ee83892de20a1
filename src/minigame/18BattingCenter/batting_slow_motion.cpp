/*
 * Slows the action manager's time groups while requests are pending. Push and Update both end in
 * Apply, which sets the scales from the newest request or back to 1 when none is left.
 */
#include "src/minigame/18BattingCenter/batting_slow_motion.h"

#include <algorithm>

#include "src/action/action_manager.h"

namespace {
void BattingSetTimeScales(float scale, float cameraScale) {
    if (g_pActionManager == nullptr) return;
    for (int32_t group = 0; group < 3; ++group) g_pActionManager->SetTimeScale(group, scale);
    g_pActionManager->SetTimeScale(3, cameraScale);
}
}  // namespace

MGBattingSlowMotion::~MGBattingSlowMotion() {
    m_requests.clear();
    // Without this, a request still running would leave the groups slowed.
    BattingSetTimeScales(1.0f, 1.0f);
}

void MGBattingSlowMotion::Push(float frames, float scale) {
    m_requests.push_back({frames, scale});
    Apply();
}

void MGBattingSlowMotion::Update(float frameMultiplier) {
    // Hidden requests run down too: 60 frames at 0.5 followed by 20 at 0.2 returns to 0.5 for the
    // last 40.
    for (Request& r : m_requests) r.frames -= frameMultiplier;
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), [](const Request& r) { return r.frames <= 0.0f; }),
                     m_requests.end());
    Apply();
}

void MGBattingSlowMotion::Apply() const {
    if (m_requests.empty()) {
        BattingSetTimeScales(1.0f, 1.0f);
        return;
    }
    const float x = m_requests.back().scale;
    // A scale of 0.3 gives the cameras 0.6; 0.7 would give 1.4 and is held at 1.
    BattingSetTimeScales(x, std::clamp(2.0f * x, 0.0f, 1.0f));
}
