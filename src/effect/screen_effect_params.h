// The parameter records of the twelve screen-effect kinds, in the layouts the effect timelines store them
// (little-endian words, read as they stand), with their reset and animation defaults.
#pragma once

#include <cstdint>

enum ScreenEffectKind : int32_t {
    kScreenEffectColorCorrect = 0,
    kScreenEffectBlur = 1,
    kScreenEffectLensFlare = 2,
    kScreenEffectFocusBlur = 3,
    kScreenEffectRain = 4,
    kScreenEffectHaze = 5,
    kScreenEffectThunder = 6,
    kScreenEffectFade = 7,
    kScreenEffectGradation = 8,
    kScreenEffectClip = 9,
    kScreenEffect2dDisp = 10,
    kScreenEffectToneMapping = 11,
    kScreenEffectKindCount = 12,
};

constexpr int32_t kScreenEffectSlots = 32;

// Timing of one animation: fade lengths in frames, flags (bit 0 weight from the curve, bit 1 a mask), the
// number of curve bytes and a spare word carried along.
struct ScreenEffectTiming {
    uint32_t fadeIn = 0;
    uint32_t fadeOut = 0;
    uint32_t flags = 0;
    uint32_t curveLength = 0;
    uint64_t spare = 0;
};
static_assert(sizeof(ScreenEffectTiming) == 24);
constexpr uint32_t kScreenEffectTimingCurve = 0x1;
constexpr uint32_t kScreenEffectTimingMask = 0x2;

// A screen mask: texture column of the mask row, placement in the 1280-wide layout, angle in degrees,
// scale, and a value handed unchanged to the shader.
struct ScreenMask {
    uint32_t texture = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f, scale = 0.0f;
    uint32_t value = 0;
};
static_assert(sizeof(ScreenMask) == 24);

struct ColorTone {
    float scA = 0.0f, scB = 0.0f;
    float gamma[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float gain[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(ColorTone) == 56);

// Colour grading and glow settings (also the body of the stage's colour-correction blocks).
struct ColorCorrectParams {
    static constexpr uint32_t kBytes = 320;
    uint32_t flags = 0;
    float hlsShift = 0.0f;
    float scAmount = 0.0f;
    ColorTone tone[4];
    float glowSigma = 12.0f;
    int32_t glowThreshold[4] = {6, 6, 6, 6};
    float glowIntensity[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float glowCombine[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    float glowScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float probeBlend = 0.0f;  // in cut-scene records: a preset number (int bits)
    float regionFade = 0.0f;
    float coverageThreshold = -1.0f;
    float coverageFade = 0.0f;
    // A new record holds the defaults with every group selected.
    ColorCorrectParams() { Reset(); }
    // Back to the defaults with every group selected.
    void Reset() {
        flags = 0xFFFFFFFFu;
        hlsShift = 0.0f;
        scAmount = 0.0f;
        for (ColorTone& t : tone) t = ColorTone();
        glowSigma = 12.0f;
        for (int32_t i = 0; i < 4; ++i) {
            glowThreshold[i] = 6;
            glowIntensity[i] = 1.0f;
            glowCombine[i] = 2.0f;
            glowScale[i] = 1.0f;
        }
        probeBlend = 0.0f;
        regionFade = 0.0f;
        coverageThreshold = -1.0f;
        coverageFade = 0.0f;
    }
};
static_assert(sizeof(ColorCorrectParams) == 320);

struct BlurParams {
    uint32_t alpha = 255, blue = 255, green = 255, red = 255;
    float centreU = 0.5f, centreV = 0.5f;
    float shiftX = 0.0f, shiftY = 0.0f;
    uint32_t mode = 0;
    float strength = 1.0f;
    int32_t followCamera = 0;
    int32_t projectPoint = 0;
    float point[3] = {};
    int32_t zMask = 0;
    float zMaskA = 0.0f, zMaskB = 0.0f;
    uint32_t spare = 0;
};
static_assert(sizeof(BlurParams) == 76);

struct FocusBlurParams {
    float blurSigma = 4.0f;
    float nearStart = 0.2f;
    float nearPower = 2.0f;
    uint32_t nearAlpha = 215;
    float farStart = 0.04f;
    float farPower = 2.0f;
    uint32_t farAlpha = 0;
    int32_t focusMode = 0;
    float focusPoint[3] = {};
    uint32_t focusNode = 0;
    float layerValue = 1.0f;
};
static_assert(sizeof(FocusBlurParams) == 52);

struct FadeParams {
    uint32_t alpha = 255, blue = 0, green = 0, red = 0;
};
static_assert(sizeof(FadeParams) == 16);

struct ClipParams {
    float nearClip = 0.1f;
    float farClip = 1000.0f;
};

struct GradationBands {
    int32_t colour1[4] = {255, 255, 255, 255};  // alpha, blue, green, red
    int32_t colour2[4] = {255, 255, 255, 255};
    float angle = 0.0f;
    float bandStart = 100.0f;
    float bandEnd = 100.0f;
};
static_assert(sizeof(GradationBands) == 44);

struct GradationFrame {
    int32_t colour[4] = {128, 255, 255, 255};
    float ellipseWidth = 0.5f, ellipseHeight = 0.5f;
    float offsetX = 0.0f, offsetY = 0.0f;
    float pushX = 0.0f, pushY = 0.0f;
};
static_assert(sizeof(GradationFrame) == 40);

struct GradationLayer {
    int32_t layerFlags = 0;
    GradationFrame from, to;
};

struct GradationParams {
    int32_t flags = 1;
    GradationBands from, to;
    GradationLayer layers[3];
};
static_assert(sizeof(GradationParams) == 344);

struct DispRect {
    float centreX = 0.5f, centreY = 0.5f;
    float width = 1280.0f, height = 720.0f;
    float texLeft = 0.0f, texTop = 0.0f, texRight = 1.0f, texBottom = 1.0f;
};

struct DispParams {
    int32_t texture = -1;
    DispRect start, end;
    int32_t interpolate = 0;
    float depth = 0.0f;
};
static_assert(sizeof(DispParams) == 76);

// The switch kinds (lens flare, rain, haze, thunder) hold one number, -1 for none.
struct SwitchParams {
    int32_t number = -1;
};

struct ToneMappingParams {
    uint32_t words[4] = {};
};

// The stored size of each kind's record, 0 where a kind has no stored form of its own.
constexpr uint32_t kScreenEffectRecordBytes[kScreenEffectKindCount] = {320, 76, 4, 52, 4, 4, 4, 16, 344, 8, 76, 16};
