// Window rain: rain running down window panes. One manager owns the shared noise textures and two lists of
// surfaces: placed windows (a stage mesh and its matrix) drawn in update group 10, and skinned meshes that
// cut-scene timelines carry, drawn in group 7. Timeline players set the look (a stack of parameter sets).
#pragma once

#include <cstdint>
#include <cstring>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"
#include "src/otl/link.h"

namespace vqd {
struct cgs_model;
}

constexpr uint32_t kWindowRainNoiseFormat = 0x8104DE3Du;
constexpr uint32_t kWindowRainStaticSize = 128;
constexpr uint32_t kWindowRainDynamicWidth = 64;
constexpr uint32_t kWindowRainDynamicHeight = 32;
constexpr int32_t kWindowRainStreaks = 32;
constexpr int32_t kWindowRainPlacedGroup = 10;
constexpr int32_t kWindowRainMeshGroup = 7;
constexpr int32_t kWindowRainUpdateKind = 1;

// The nine look parameters; p0 is not read.
struct WindowRainParams {
    float p[9] = {0.0f, 1.0f, 0.4f, 0.68f, 0.71f, 0.4f, 0.4f, 2.0f, 0.05f};
};
// The set in force: the newest pushed, or the defaults.
void GetWindowRainParams(WindowRainParams* out);

// The noise textures and the time that scrolls them.
class EffectWindowRainResource {
public:
    bool Create();
    bool Recreate() { return Create(); }
    void Destroy();
    static int32_t CreateStaticNoiseTexture();
    static int32_t CreateDynamicNoiseTexture();
    // Fills a 64 x 32 level (rows `pitch` bytes apart) with the 32 streaks.
    static void FillDynamicNoise(uint8_t* texels, uint32_t pitch);
    // One streak from four generator values in [0, 1): column, first row, brightness, length.
    static void DrawStreak(uint8_t* texels, uint32_t pitch, float r1, float r2, float r3, float r4);
    void AdvanceTime();
    void DrawNoise(float time);
    void DrawDistortion(const WindowRainParams& params);
    void SetSurfaceState(const WindowRainParams& params);

    int32_t staticNoise = -1;
    float time = 0.0f;
    int32_t dynamicNoise = -1;
};

// A placed window surface: a stage mesh (its box and parts) under a world matrix.
class EffectWindowRain {
public:
    EffectWindowRain(const void* model, const float matrix[4][4]);
    virtual ~EffectWindowRain();
    EffectWindowRain(const EffectWindowRain&) = delete;
    EffectWindowRain& operator=(const EffectWindowRain&) = delete;

    // Made through the manager and appended to the placed list; null without a manager.
    static EffectWindowRain* Create(const void* model, const float matrix[4][4]);
    void SetTransform(const void* model, const float matrix[4][4]);
    virtual void UpdateVisibility(const float (*view)[4]);
    virtual void Draw();

    static int32_t& LiveCount() {
        static int32_t count = 0;
        return count;
    }

    int32_t visible = 0;
    const void* m_mesh;
    float m_matrix[4][4];
    otl::link<EffectWindowRain> link{this};
};

// A skinned surface carried by a timeline: the model's node palette and the wave factor.
class EffectWindowRainEx : public EffectWindowRain {
public:
    EffectWindowRainEx(const vqd::cgs_model* model, const float matrix[4][4]);
    ~EffectWindowRainEx() override;
    static EffectWindowRainEx* Create(const vqd::cgs_model* model, const float matrix[4][4], float wave,
                                      int32_t boneCount, const float (*bones)[16]);
    bool Init(float wave, int32_t boneCount, const float (*bones)[16]);
    void SetPalette(int32_t boneCount, const float (*bones)[16]);
    void UpdateVisibility(const float (*view)[4]) override;
    void Draw() override;

    float waveFactor = -3.4028235e38f;
    float (*palette)[16] = nullptr;
    int32_t paletteCount = 0;
    // The node matrices the draw computes from the palette, one per palette entry, kept between draws.
    float (*nodeMatrices)[16] = nullptr;
};

class EffectWindowRainMngr : public Singleton<EffectWindowRainMngr>, public EffectUpdater {
public:
    EffectWindowRainMngr();
    ~EffectWindowRainMngr() override;
    // The manager, made on first use; null when its textures cannot be made or it cannot register.
    static EffectWindowRainMngr* GetInstance();
    static EffectWindowRainMngr* Existing() { return Singleton<EffectWindowRainMngr>::GetInstance(); }

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t group) override;

    void AddPlacedSurface(EffectWindowRain* surface);
    void AddMeshSurface(EffectWindowRainEx* surface);
    void DrawPlacedList() { DrawList(placed, false); }
    void DrawMeshList() { DrawList(meshes, true); }
    // The view of the current camera the lists are drawn against (the render context's).
    void DrawList(otl::link<EffectWindowRain>& list, bool meshList);

    EffectWindowRainResource* resource = nullptr;
    UpdaterLink placedGroupLink{this};
    UpdaterLink meshGroupLink{this};
    otl::link<EffectWindowRain> placed;
    otl::link<EffectWindowRain> meshes;
    // Draw passes that found something visible (for the recorded-call checks).
    uint32_t drawnPasses = 0;
};

// ---- timeline players
// Type 1080: the event's nine floats are in force while it runs.
class EffectWindowRainEventPlayer : public EffectEventPlayer {
public:
    ~EffectWindowRainEventPlayer() override { link.unlink(); }
    bool Begin(const EffectEventParams& params) override;
    void End() override { link.unlink(); }

    WindowRainParams params;
    otl::link<EffectWindowRainEventPlayer> link{this};
};
// Type 1089: a skinned window surface carried by the timeline's model.
class EffectWindowRainMeshEventPlayer : public EffectEventPlayer {
public:
    ~EffectWindowRainMeshEventPlayer() override { End(); }
    bool Begin(const EffectEventParams& params) override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    EffectWindowRainEx* surface = nullptr;
};

void PushWindowRainParams(EffectWindowRainEventPlayer* player);
