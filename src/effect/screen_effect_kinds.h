// The twelve screen-effect kinds: colour correction with its stage regions, blur, lens flare, focus blur,
// the three weather switches, fade, gradation overlays, camera clip distances, 2-D pictures and tone
// mapping. Each keeps a base and a working record and blends its animations in its own way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/screen_effect_base.h"

namespace vqd {
struct occlusion_query_holder;
}
class CCameraBase;

// ---- colour correction

class CScreenEffectColorCorrect final : public CScreenEffectKindOf<ColorCorrectParams> {
public:
    static constexpr int32_t kRegions = 16;
    static constexpr int32_t kVolumes = 16;
    static constexpr int32_t kCoverageRegion = 12;
    static constexpr uint32_t kRegionFlags = 0xFFFFFFBFu;  // every group but the glow thresholds

    CScreenEffectColorCorrect();
    CScreenEffectAnimation* NewAnimation() override;
    void BeginFrame() override;
    void Apply(CScreenEffectAnimation* animation) override;
    void Commit(CScreenEffectAnimation* animation) override;
    void LateUpdate() override;
    void Draw() override;

    int32_t SetRegion(int32_t n, const uint8_t* body);
    void AddVolume(const float* a, const float* b, int32_t tag);
    void ClearRegions();
    void ApplyPreset(ColorCorrectParams& record) const;
    int32_t FindVolume() const;
    void CopyRegion(int32_t n, ColorCorrectParams& out) const;
    void CombineInto(ColorCorrectParams& record) const;
    int32_t GetCurrentRegion() const { return currentRegion; }
    int32_t IsCoverageActive() const { return coverageActive; }
    int32_t AreTonesOff() const;
    void UpdateRegion();
    void UpdateCoverage();
    // The glow, the first of the post effects; it publishes glowActive for the ambient-occlusion composite
    // test before its first pass.
    void DrawGlow();
    // The image the grading draws as it is when its look-up texture is not loaded: the main target, or the
    // image kept in target 6 while ambient occlusion is composited.
    static int32_t GradingFallbackSource();
    // The glow's first source: target 12 while the glow is quiet; else the main target, or target 6 while
    // ambient occlusion is composited.
    int32_t GlowSource() const;
    // The glow's second source: target 12, where scene pass 13 collected this frame's glow, or -1 for the
    // engine's plain texture when the pass did not run or the tones switch the picture off.
    int32_t GlowCollectedSource() const;
    // A record of region n (defaults, then the block body), false when the slot is empty.
    bool RegionRecord(int32_t n, ColorCorrectParams& out, uint32_t flags) const;

    int32_t glowActive = 0;
    const uint8_t* regions[kRegions] = {};
    uint32_t regionBytes[kRegions] = {};
    int32_t currentRegion = 0;
    int32_t coverageActive = 0;
    struct Volume {
        float inverse[16] = {};
        int32_t tag = -1;
    };
    Volume volumes[kVolumes];
    int32_t volumeCount = 0;
};

// The grading constants c0-c15 of a record and the variant mask they select (16 hls, 8 sc, 4 gm, 2 gi,
// 1 of), and the name of the pixel shader of a mask.
uint32_t ComputeColorGradingConstants(const ColorCorrectParams& p, float (&c)[16][4]);
void ColorGradingShaderName(uint32_t mask, char (&name)[32]);

// The mask texture coordinates of a screen point (x, y) of a w x h target: the inverse of the mask's
// placement (translation, rotation by its angle, scale) applied to the point about the target centre, plus
// 0.5. `layoutScale` is 1 for the colour grading and w / 1280 (h / 1280 vertically) for the blurs. A scale
// at or below 0 is kept just above 0, so the inverse exists.
void ScreenMaskCoordinates(const ScreenMask& mask, float w, float h, bool layoutScale, float x, float y, float& u,
                           float& v);

// ---- blur

class CScreenEffectBlur final : public CScreenEffectKindOf<BlurParams> {
public:
    CScreenEffectBlur();
    CScreenEffectAnimation* NewAnimation() override;
    void BeginFrame() override;
    void Apply(CScreenEffectAnimation* animation) override;
    void LateUpdate() override;
    void Draw() override;
    int32_t IsVisible() const;
    const ScreenMask* FindMask() const;
    // Whether the blur follows the player's face: the boat chase's race outside the chase missions; during
    // them the player with its motion bound to its body, seen by the free or the first-person camera.
    static bool FaceBlurHolds();

    float previousEye[3] = {};
    float previousLookAt[3] = {};
    // Last drawn frame's view-projection; when made, the view the frame holds (the identity without one).
    float previousViewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float blurVector[4] = {};
    float swing = 0.0f;
    float swingGate = 0.0f;
    // Where the followed body stood at the last draw (all zero: nowhere yet).
    float previousRoot[3] = {};
    ScreenMask faceMask;
    ScreenMask subjectiveMask;
    float subjectiveStrength = 1200.0f;
    int32_t subjectiveCamera = 0;

private:
    // The pan-dolly blur about the player's face: its centre and its two constants (centre; sideways move,
    // amount, swing), with the face mask placed; false when it draws nothing this frame.
    bool PanDollyBlur(const CCameraBase& camera, float (&rows)[2][4]);
    // The followed body's root: the player's during the chase missions, else the boat chase's point.
    static bool FollowedRoot(float (&out)[3]);
};

// ---- lens flare

class CScreenEffectLensFlare final : public CScreenEffectKindOf<SwitchParams> {
public:
    static constexpr int32_t kElements = 15;
    CScreenEffectLensFlare();
    ~CScreenEffectLensFlare() override;
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation* animation) override;
    void LateUpdate() override;
    void Draw() override;

    // A flare description as stored in its ".bin" of the lens-flare folder: big-endian 32-bit words, the
    // source direction (four floats), then per element its offset, intensity, size (floats) and texture
    // (0-3; any other value is never drawn).
    static constexpr size_t kDescriptionBytes = (4 + 4 * kElements) * 4;
    // Fills the description from the bytes; false (and nothing changed) when they are too short.
    bool ReadDescription(const void* bytes, size_t size);

    float source[4] = {};
    int32_t loaded[2] = {};  // the description read; the element textures asked for
    int32_t loadedNumber = -1;
    float elementOffset[kElements] = {};
    float elementIntensity[kElements] = {};
    float elementSize[kElements] = {};
    int32_t elementTexture[kElements] = {};
    vqd::occlusion_query_holder* query = nullptr;  // counts the samples of the source test draw
    uint32_t lastQueryCount = 0;

private:
    void LoadDescription();
    void DrawSourceTest();
};

// ---- focus blur

class CScreenEffectFocusBlur final : public CScreenEffectKindOf<FocusBlurParams> {
public:
    CScreenEffectFocusBlur();
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation* animation) override;
    void LateUpdate() override;
    void Draw() override;
    static void MakeParamsAtLookAt(FocusBlurParams& record, float blurSigma, float a, float b, float nearPower,
                                   float farPower, uint32_t nearAlpha, uint32_t farAlpha);

    ScreenMask ownMask;
    float maskScale = 1500.0f;
    int32_t subjectiveCamera = 0;
    float weights[8] = {};
};

// The near and far factors C and B of a focus at view distance d / 64 (modes 1 and 2), or of the fixed
// offsets (mode 0); the layer planes lie at view distance 64 C and 64 B.
void FocusBlurFactors(const FocusBlurParams& p, float focusDistance, float& c, float& b);

// ---- rain, haze and thunder switches

class CScreenEffectWeatherSwitch : public CScreenEffectKindOf<SwitchParams> {
public:
    explicit CScreenEffectWeatherSwitch(int32_t actionId);
    ~CScreenEffectWeatherSwitch() override;
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation* animation) override;
    int32_t actionId;
};

class CScreenEffectRain final : public CScreenEffectWeatherSwitch {
public:
    CScreenEffectRain();
    void LateUpdate() override;
    void Draw() override;
};

class CScreenEffectHaze final : public CScreenEffectWeatherSwitch {
public:
    CScreenEffectHaze();
    void LateUpdate() override;
    void Draw() override;
};

class CScreenEffectThunder final : public CScreenEffectWeatherSwitch {
public:
    CScreenEffectThunder();
    void LateUpdate() override;
};

// ---- fade

class CScreenEffectFade final : public CScreenEffectKindOf<FadeParams> {
public:
    CScreenEffectFade();
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation*) override {}
    void Draw() override;
};

// ---- gradation

class CScreenEffectGradation final : public CScreenEffectKindOf<GradationParams> {
public:
    CScreenEffectGradation();
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation*) override {}
    void Draw() override;
};

// The gradation defaults with the band alphas cleared (what a reset gives).
GradationParams GradationResetDefaults();

// ---- clip distances

class CScreenEffectClip final : public CScreenEffectKindOf<ClipParams> {
public:
    CScreenEffectClip();
    ~CScreenEffectClip() override;
    CScreenEffectAnimation* NewAnimation() override;
    void BeginFrame() override;
    void Apply(CScreenEffectAnimation* animation) override;
    // Sets the working distances on the current camera and rebuilds its view (or only sets them).
    void ApplyToCamera(bool rebuild) const;
};

// ---- 2-D pictures

constexpr int32_t kScreenEffect2dDispRequests = 32;
constexpr int32_t kScreenEffect2dDispPassColumns = 15;  // columns below this draw in pass 22

class CScreenEffect2dDisp final : public CScreenEffectKindOf<DispParams> {
public:
    CScreenEffect2dDisp();
    ~CScreenEffect2dDisp() override;
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation*) override {}
    void LateUpdate() override;
    void Draw() override;

    int32_t requested[kScreenEffect2dDispRequests];
    int32_t requestedCount = 0;
};

// The picture switch: while set, picture rectangles stay in the 1280 x 720 layout.
void SetScreenEffectSwitch();
uint8_t GetScreenEffectSwitch();
void ClearScreenEffectSwitch();

// ---- tone mapping

class CScreenEffectToneMapping final : public CScreenEffectKindOf<ToneMappingParams> {
public:
    CScreenEffectAnimation* NewAnimation() override;
    void Apply(CScreenEffectAnimation* animation) override;
};
