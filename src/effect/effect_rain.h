// The streak rain of the open street (action 47) and the rain effects as the stage's rain area starts and
// stops them: front rain (action 50), the streak rain of the camera eye's box (action 48), the reflection's
// rain mode, the rain screen filter suppressed under cover (range slot 17) and the stage's rain-streak
// groups. Each start and stop call is also noted in g_EffectRain (the order of the calls, and the state the
// reflection and the streak groups keep until they are built).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/rain_line_manager.h"
#include "src/effect/weather_common.h"

namespace stage {
struct SStageRangeItem;
class StageRainView;
}

struct EffectRainState {
    int32_t frontRain = 0;
    int32_t rainParticles = 0;
    int32_t reflectionRainMode = 0;
    int32_t reflection = 0;
    // 1 while the rain area holds a rain filter that exists (its suppression count is the filter's own).
    int32_t filter = 0;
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

void StartFrontRainFromStage();
void StopFrontRainFromStage();
void StartRain2FromStage();
void StopRain2FromStage();
bool EnsureEffectRainFilter();
void ReleaseEffectRainFilter();
void SuppressRainFilter();
void UnsuppressRainFilter();

inline void StartFrontRain() {
    StartFrontRainFromStage();
    g_EffectRain.frontRain = 1;
    g_EffectRain.Log('F');
}
inline void StopFrontRain() {
    StopFrontRainFromStage();
    g_EffectRain.frontRain = 0;
    g_EffectRain.Log('f');
}
inline void StartRainParticles() {
    StartRain2FromStage();
    g_EffectRain.rainParticles = 1;
    g_EffectRain.Log('P');
}
inline void StopRainParticles() {
    StopRain2FromStage();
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
    g_EffectRain.filter = EnsureEffectRainFilter() ? 1 : 0;
    g_EffectRain.Log('S');
}
inline void EndRainFilter() {
    ReleaseEffectRainFilter();
    g_EffectRain.filter = 0;
    g_EffectRain.Log('X');
}

// Adds the view's streak groups under the id unless a group with that id exists (the rain curtains are made
// from the view); 1 when added.
inline int32_t AddStageRainLineGroup(int32_t id, const stage::StageRainView* view) {
    CreateStageRainLines(id, view);
    for (int32_t i = 0; i < g_EffectRain.groupCount; ++i)
        if (g_EffectRain.groupIds[i] == id) return 0;
    if (g_EffectRain.groupCount >= EffectRainState::kGroups) return 0;
    g_EffectRain.groupIds[g_EffectRain.groupCount] = id;
    g_EffectRain.groupViews[g_EffectRain.groupCount++] = view;
    return 1;
}
inline void RemoveStageRainLineGroups(int32_t id) {
    DestroyStageRainLines(id);
    int32_t n = 0;
    for (int32_t i = 0; i < g_EffectRain.groupCount; ++i) {
        if (g_EffectRain.groupIds[i] == id) continue;
        g_EffectRain.groupIds[n] = g_EffectRain.groupIds[i];
        g_EffectRain.groupViews[n++] = g_EffectRain.groupViews[i];
    }
    g_EffectRain.groupCount = n;
}

// Range slot 17, the camera under cover: suppresses the rain filter while it stays there (the filter's count,
// or the pending count it takes over when it is made).
struct EffectRainFilterRange {
    static void OnEnterCoveredRange(const stage::SStageRangeItem*, int32_t) { SuppressRainFilter(); }
    static void OnLeaveCoveredRange(const stage::SStageRangeItem*, int32_t, int32_t) { UnsuppressRainFilter(); }
};

// ---- the streak rain of the open street (action 47)

constexpr int32_t kActionIdRainManager = 47;
constexpr int32_t kRainSettingsRow = 11;
constexpr int32_t kWeatherFileColumns = 24;
constexpr uint32_t kRainSettingsBytes = 80;
constexpr uint32_t kRainMaxDrops = 1024;
constexpr uint32_t kRainSplashSlots = 256;
constexpr uint32_t kRainGroundSplash = 77440012;
constexpr uint32_t kRainNearSplash = 77440017;
constexpr uint32_t kRainFarSplash = 77440018;

// The rain settings record: 20 words, big-endian in the files ("rain%d%d"), native in memory.
struct RainSettings {
    int32_t dropCount;
    float fallSpeed;
    float halfLength;
    float halfWidth;
    int32_t windLean;
    int32_t spread;
    int32_t splashSlots[3];  // ground, near, far
    float height;
    float offset;
    float halfExtents[3];
    int32_t colour[3];
    float splashOffset;
    float splashScale;
    int32_t seed;
};
static_assert(sizeof(RainSettings) == kRainSettingsBytes);
extern const RainSettings kRainDefaults;
// Reads a settings file over the defaults: at most 80 bytes, each whole word byte-swapped. False (and the
// defaults) for null data.
bool ReadRainSettings(RainSettings& out, const void* data, uint32_t bytes);

struct RainDrop {
    float position[4];
    float velocity[4];
    float orientation[16];
    float draw[16];
    uint8_t active;
};

class CActRainManager final : public CActionBase {
public:
    CActRainManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActRainManager() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    void SetRainType(int32_t type);
    void DrawStreaks();
    bool IsSheltered(const float* p, float margin) const { return m_shelters.IsSheltered(p, margin); }

    float m_volume[16];
    float m_inverse[16];
    float m_splash[16];
    weather::WeatherShelters m_shelters;
    float m_previousLookAt[4] = {};
    float m_cameraShift[4] = {};
    float m_cameraVelocity[4] = {};
    float m_windStrength = 0.0f;
    int32_t m_windYaw = 0;
    RainDrop* m_drops = nullptr;
    uint8_t* m_vertices = nullptr;  // four 24-byte vertices per drop, the frame's quad batch
    uint32_t m_dropCount = 0;
    int32_t m_built = 0;
    int32_t m_sheltered = 0;
    float m_spin[12][4];
    float m_splashTimers[3][kRainSplashSlots];
    RainSettings m_settings;
    int32_t m_rainType = -1;
    int32_t m_reloadPending = 0;

private:
    void LoadSettings();
    void UpdateWind();
    void UpdateCameraMotion(const float* lookAt);
    void UpdateVolume(const float* eye, const float* lookAt);
    int32_t IsVolumeSheltered(const float* eye, const float* scaledVolume) const;
    void CreateDrops();
    void ResetDrop(uint32_t i);
    void MoveDrops(const float* eye, const float* lookAt);
    void UpdateSplashes(int32_t kind);
    void SpawnSplash(int32_t kind, uint32_t slot, float x, float z);
};
