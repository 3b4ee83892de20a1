// The rain effects as the stage's rain area starts and stops them: front rain (action 50), rain particles
// (action 48), the reflection's rain mode, the rain screen filter with its covered count (range slot 17) and
// the stage's rain-streak groups. Minimal for now: each effect is an on/off state with its calls counted;
// the effects themselves are not built.
#pragma once

#include <cstdint>

namespace stage {
struct SStageRangeItem;
class StageRainView;
}

struct EffectRainState {
    int32_t frontRain = 0;
    int32_t rainParticles = 0;
    int32_t reflectionRainMode = 0;
    int32_t reflection = 0;
    int32_t filter = 0;
    int32_t filterCovered = 0;
    int32_t filterPending = 0;
    // Streak groups by id (at most 8 here); the view each group was added with.
    static constexpr int32_t kGroups = 8;
    int32_t groupIds[kGroups] = {};
    const stage::StageRainView* groupViews[kGroups] = {};
    int32_t groupCount = 0;
    // The order of the start and stop calls, one letter each (F front rain, P particles, R reflection mode,
    // E end reflection, S filter on, X filter end, f/p stops), for tests of the call order.
    char log[64] = {};
    int32_t logLength = 0;
    void Log(char c) {
        if (logLength < 63) log[logLength++] = c;
        log[logLength] = '\0';
    }
};
inline EffectRainState g_EffectRain;

inline void StartFrontRain() {
    g_EffectRain.frontRain = 1;
    g_EffectRain.Log('F');
}
inline void StopFrontRain() {
    g_EffectRain.frontRain = 0;
    g_EffectRain.Log('f');
}
inline void StartRainParticles() {
    g_EffectRain.rainParticles = 1;
    g_EffectRain.Log('P');
}
inline void StopRainParticles() {
    g_EffectRain.rainParticles = 0;
    g_EffectRain.Log('p');
}
inline void SetReflectionRainMode() {
    g_EffectRain.reflection = 1;
    g_EffectRain.reflectionRainMode = 1;
    g_EffectRain.Log('R');
}
inline void EndReflection() {
    g_EffectRain.reflection = 0;
    g_EffectRain.reflectionRainMode = 0;
    g_EffectRain.Log('E');
}
inline void EnsureRainFilter() {
    if (g_EffectRain.filter == 0) {
        g_EffectRain.filter = 1;
        g_EffectRain.filterCovered = g_EffectRain.filterPending;
        g_EffectRain.filterPending = 0;
    }
    g_EffectRain.Log('S');
}
inline void EndRainFilter() {
    g_EffectRain.filter = 0;
    g_EffectRain.filterCovered = 0;
    g_EffectRain.Log('X');
}

// Adds the view's streak groups under the id unless a group with that id exists; 1 when added.
inline int32_t AddStageRainLineGroup(int32_t id, const stage::StageRainView* view) {
    for (int32_t i = 0; i < g_EffectRain.groupCount; ++i)
        if (g_EffectRain.groupIds[i] == id) return 0;
    if (g_EffectRain.groupCount >= EffectRainState::kGroups) return 0;
    g_EffectRain.groupIds[g_EffectRain.groupCount] = id;
    g_EffectRain.groupViews[g_EffectRain.groupCount++] = view;
    return 1;
}
inline void RemoveStageRainLineGroups(int32_t id) {
    int32_t n = 0;
    for (int32_t i = 0; i < g_EffectRain.groupCount; ++i) {
        if (g_EffectRain.groupIds[i] == id) continue;
        g_EffectRain.groupIds[n] = g_EffectRain.groupIds[i];
        g_EffectRain.groupViews[n++] = g_EffectRain.groupViews[i];
    }
    g_EffectRain.groupCount = n;
}

class EffectRainFilter {
public:
    // Range slot 17, the camera under cover: raises the filter's covered count, or the pending count while
    // the filter does not exist.
    static void OnEnterCoveredRange(const stage::SStageRangeItem*, int32_t) {
        if (g_EffectRain.filter != 0)
            ++g_EffectRain.filterCovered;
        else
            ++g_EffectRain.filterPending;
    }
    static void OnLeaveCoveredRange(const stage::SStageRangeItem*, int32_t, int32_t) {
        if (g_EffectRain.filter != 0) {
            if (g_EffectRain.filterCovered > 0) --g_EffectRain.filterCovered;
        } else if (g_EffectRain.filterPending > 0) {
            --g_EffectRain.filterPending;
        }
    }
};
