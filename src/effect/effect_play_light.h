// Light elements (types 1014, 1015, 1039, 1040, 1063, 1071, 1075): for their window they replace the scene
// lighting, add a point light (optionally animated from a light-animation file) or a placed light, drive
// the light manager's switch, light-file set and blend value. Everything they add they take away again
// when the window is left or the element stops.
#pragma once

#include <cstdint>

#include "src/effect/effect_play_cmn.h"

class CEffectPlayParentBase;

// A scene-light record decoded from either stored layout: two sets of two directional lights with their
// ambient colours and the further values A-J (J only in the tagged layout). Colours are packed 0xFF, B, G, R.
struct EffectSceneLight {
    float direction[2][2][3] = {};
    float intensity[2][2] = {};
    uint32_t colour[2][2] = {};
    uint32_t ambient[2] = {};
    float valueA[2] = {};
    float valueB = 0.0f, valueC = 0.0f;
    uint32_t colourD = 0, colourE = 0;
    uint8_t byteF = 0;
    float vectorG[3] = {};
    float valueH = 0.0f, valueI = 0.0f, valueJ = 0.0f;
    bool hasValueJ = false;
};
constexpr uint32_t kEffectSceneLightBytes = 216;     // tagged "v01"
constexpr uint32_t kEffectSceneLightOldBytes = 192;  // untagged: two 96-byte halves, partly byte-reversed
// Decodes the record at `record` (bytes available); false when it does not hold its layout's bytes.
bool ReadEffectSceneLight(const uint8_t* record, uint32_t bytes, EffectSceneLight* out);

// A scene-light blend (1071) eases each channel of the record by its own code. After the two records come
// one i32 code per channel, in this order; codes the kind data does not hold are linear.
enum EffectSceneLightChannel : int32_t {
    kSceneChannelDirection = 0,   // 4: set 0 light 0, set 0 light 1, set 1 light 0, set 1 light 1
    kSceneChannelIntensity = 4,   // 4, the same order
    kSceneChannelColour = 8,      // 4, the same order
    kSceneChannelAmbient = 12,    // 2: set 0, set 1
    kSceneChannelValueA = 14,     // 2: set 0, set 1
    kSceneChannelValueB = 16,
    kSceneChannelValueC,
    kSceneChannelColourD,
    kSceneChannelColourE,
    kSceneChannelByteF,
    kSceneChannelVectorG,
    kSceneChannelValueH,
    kSceneChannelValueI,
    kSceneChannelValueJ,
    kSceneChannelCount
};
// The bytes a decoded record took (216 tagged, 192 older), 0 when it does not hold its layout.
uint32_t EffectSceneLightBytes(const uint8_t* record, uint32_t bytes);
// Blends two scene lights by the eased fraction of each channel: directions along the great circle of their
// unit vectors (linearly when they are within 0.99998474 of parallel), the rest linearly, colours per channel.
// False when a direction is a zero vector: the blend is then not made.
bool BlendEffectSceneLight(const EffectSceneLight& from, const EffectSceneLight& to,
                           const float eased[kSceneChannelCount], EffectSceneLight* out);

// The eased fraction of a blend by its easing code (1 square, 2 fourth power, 3 quarter sine, 4 quarter
// tangent, others linear) at u in [0, 1].
float EffectLightEase(int32_t code, float u);

class CEffectPlayLight final : public CEffectPlayCmn {
public:
    ~CEffectPlayLight() override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;

    int32_t LightId() const { return m_light; }
    int32_t AnimationId() const { return m_animation; }
    int32_t Done() const { return m_done; }

private:
    void RemovePointLight();
    void RemovePlacedLight();
    void UpdatePointLight(float time, CEffectPlayParentBase* parent);
    void AddPlacedLight();
    void SwitchLightFiles();
    void BlendSceneLight(float time);

    int32_t m_done = 0;
    int32_t m_light = -1;      // point light (1015) or placed light (1039)
    int32_t m_animation = -1;
    int32_t m_animated = 0;
    uint8_t m_node[16] = {};
    bool m_bound = false;
    CEffectPlayParentBase* m_parent = nullptr;
};
