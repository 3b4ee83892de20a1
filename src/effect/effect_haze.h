// The heat haze (action 52): up to 128 soft sprites drift with the stage wind through a box in front of the
// camera; they are drawn into render target 13, which then distorts the scene through "ps_haze" in a
// full-screen pass (types above 100 draw the sprites as plain soft quads). The screen-effect haze makes the
// action, sets its type every frame and removes it when its type returns to -1. Sprites inside the stage's
// shelter boxes are not drawn.
//
// Settings files ("haze%d%d", effect-file row 12): 16 big-endian words; a file of 128 bytes or more holds the
// record in its second half (at size / 2).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/weather_common.h"

constexpr int32_t kActionIdHazeManager = 52;
constexpr int32_t kHazeSettingsRow = 12;
constexpr int32_t kHazeTextureRow = 10;
constexpr int32_t kHazeFileColumns = 24;
constexpr uint32_t kHazeSettingsBytes = 64;
constexpr uint32_t kHazeMaxSprites = 128;
constexpr int32_t kHazeTarget = 13;

struct HazeSettings {
    int32_t spriteCount;
    int32_t alphaScale;
    int32_t colour[3];
    float sizeBase;
    float sizeSpread;
    float motionA;
    float motionB;
    float height;
    float offset;
    float halfExtents[3];
    int32_t additive;
    int32_t seed;
};
static_assert(sizeof(HazeSettings) == kHazeSettingsBytes);
extern const HazeSettings kHazeDefaults;
// Reads a settings file over the defaults: the record at size / 2 when the file has 128 bytes or more, else
// at 0; at most 64 bytes and never past the end; whole words byte-swapped. False for null data.
bool ReadHazeSettings(HazeSettings& out, const void* data, uint32_t bytes);

struct HazeSprite {
    float box[4];
    float world[4];
    float size;
    float motion[16];
    float intensity;
};

class CActHazeManager final : public CActionBase {
public:
    CActHazeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActHazeManager() override;
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t*) override { return 1; }
    void CreateDrawNode() override;
    void SetHazeType(int32_t type);

    float m_volume[16];
    float m_inverse[16];
    weather::WeatherShelters m_shelters;
    float m_previousLookAt[4] = {};
    float m_cameraShift[4] = {};
    HazeSprite* m_sprites = nullptr;
    uint8_t* m_vertices = nullptr;  // four 24-byte vertices per sprite
    uint32_t m_spriteCount = 0;
    float m_minIntensity = 0.0f;
    int32_t m_built = 0;
    HazeSettings m_settings = {};
    int32_t m_hazeType = -1;
    int32_t m_reloadPending = 0;
    int32_t m_textureOverride = -1;  // a texture set directly instead of the effect file's

private:
    void LoadSettings();
    void UpdateVolume(const float* eye, const float* lookAt);
    void CreateSprites();
    void MoveSprites();
    void WrapAndFade(const float* eye, const float* lookAt);
};

