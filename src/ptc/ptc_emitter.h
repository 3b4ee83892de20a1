// A particle emitter: one kind of particle of a body, with its parameter block for the particle shaders,
// its render state, its textures and up to four particle sources that issue the GPU draws. The emitter
// parses its own record of a "pib" member.
#pragma once

#include <cstddef>
#include <cstdint>

class CPtcSrc;
class CPtcIns;
class CPtcBody;
struct PtcViewParams;

// Emitter flags (the record's flag word shifted right by 6).
constexpr uint32_t kPtcEmitBillboard = 0x1;
constexpr uint32_t kPtcEmitLooping = 0x2;
constexpr uint32_t kPtcEmitStageLights = 0x8;
constexpr uint32_t kPtcEmitPixelParams = 0x10;
constexpr uint32_t kPtcEmitRefraction = 0x20;
constexpr uint32_t kPtcEmitUpright = 0x40;
constexpr uint32_t kPtcEmitTinted = 0x80;
constexpr uint32_t kPtcEmitTrail = 0x100;
constexpr uint32_t kPtcEmitGlare = 0x200;
constexpr uint32_t kPtcEmitWaterMaskA = 0x400;
constexpr uint32_t kPtcEmitWaterMaskB = 0x800;
constexpr uint32_t kPtcEmitSamplesLights = 0x1000;
constexpr uint32_t kPtcEmitBlendMode0 = 0x2000;
constexpr uint32_t kPtcEmitTriangleList = 0x4000;
constexpr uint32_t kPtcEmitTintedReset = 0x8000;
constexpr uint32_t kPtcEmitThirdTexture = 0x10000;
constexpr uint32_t kPtcEmitOffscreen = 0x20000;
constexpr uint32_t kPtcEmitCompositeLight = 0x40000;
constexpr uint32_t kPtcEmitCompositeScene = 0x80000;
constexpr uint32_t kPtcEmitCompositeCamera = 0x100000;
constexpr uint32_t kPtcEmitCameraRelative = 0x200000;
constexpr uint32_t kPtcEmitWhite = 0x400000;

constexpr int32_t kPtcMaxSources = 4;
constexpr int32_t kPtcParamVectors = 18;
constexpr size_t kPtcEmitHeadSize = 112;     // the head the source parser reads
constexpr size_t kPtcEmitFixedSize = 388;    // head, parameter vectors and the embedded size word
constexpr size_t kPtcTextureNameSize = 32;
constexpr size_t kPtcPathSize = 260;
constexpr int32_t kPtcNoTarget = 43;
constexpr int32_t kPtcMaxEchoes = 32;
// The virtual screen the off-screen composite's triangle is laid out on.
constexpr float kPtcVirtualScreenWidth = 1920.0f;
constexpr float kPtcVirtualScreenHeight = 1080.0f;

// A float from data truncated to an int32: saturated at the int32 limits, 0 for NaN.
inline int32_t PtcTruncate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

// The values of an emitter record's head that the source parser needs.
struct PtcEmitValues {
    uint32_t flagWord = 0;      // the record's first word (bit 20: triangle list)
    int32_t shaderIndex = 0;    // word 4
    uint8_t geomKind = 0;       // byte 13
    int32_t vertexCount = 0;    // word 52
};
// The values from a converted 112-byte head.
PtcEmitValues PtcEmitValuesFromHead(const uint8_t head[kPtcEmitHeadSize]);

class CPtcEmit {
public:
    CPtcEmit();
    virtual ~CPtcEmit();
    CPtcEmit(const CPtcEmit&) = delete;
    CPtcEmit& operator=(const CPtcEmit&) = delete;

    // Reads one emitter record of `size` bytes into the emitter: the converted head goes to `head`. The
    // record's length, or 0 when the record does not fit `size` (a name list longer than its slots is
    // read past but its extra names are not used).
    size_t Parse(const uint8_t* record, size_t size, int32_t bodyId, int32_t index, const char* textureFolder,
                 uint8_t head[kPtcEmitHeadSize]);
    // Appends a source (owned); false when the four slots are full.
    bool AddSource(CPtcSrc* source);
    void ClearSources();
    void ReleaseTextures();
    // Clears the parameters, sources (without deleting), enabled and options, composite parameters and
    // the three name lists' handles; the flags and the embedded texture stay.
    void Reset();

    bool IsBillboard() const { return (flags & (kPtcEmitBillboard | kPtcEmitUpright)) != 0; }
    bool IsLooping() const { return (flags & kPtcEmitLooping) != 0; }
    bool IsRefraction() const {
        return (flags & kPtcEmitRefraction) != 0 ||
               (flags & (kPtcEmitOffscreen | kPtcEmitCompositeScene)) == (kPtcEmitOffscreen | kPtcEmitCompositeScene);
    }
    bool HasTrail() const { return (flags & kPtcEmitTrail) != 0; }
    bool IsGlare() const { return (flags & kPtcEmitGlare) != 0; }
    bool IsWaterMaskA() const { return (flags & kPtcEmitWaterMaskA) != 0; }
    bool IsWaterMaskB() const { return (flags & kPtcEmitWaterMaskB) != 0; }
    bool IsCameraRelative() const { return (flags & kPtcEmitCameraRelative) != 0; }
    bool IsUpright() const { return (flags & kPtcEmitUpright) != 0; }
    bool IsTinted() const { return (flags & (kPtcEmitTinted | kPtcEmitTintedReset)) != 0; }
    bool IsStageLit() const { return (flags & kPtcEmitStageLights) != 0; }
    bool SamplesSceneLights() const { return (flags & kPtcEmitSamplesLights) != 0; }
    bool IsOffscreen() const { return (flags & kPtcEmitOffscreen) != 0; }
    bool IsEnabled() const { return enabled != 0; }

    int32_t GetPeriod() const { return PtcTruncate(params[0][1]); }
    int32_t GetLoopLength() const { return PtcTruncate(params[0][0]); }
    int32_t GetTrailLength() const { return PtcTruncate(params[12][3]); }
    int32_t GetEchoCount() const { return echoCount; }
    int32_t GetEchoInterval() const { return echoCount != 0 ? echoInterval : 0; }
    const int32_t* GetTextures() const { return textures; }
    int32_t GetStateIndex() const { return stateIndex; }
    const float* GetBox() const { return box; }
    CPtcSrc* GetSource(int32_t i) const { return i >= 0 && i < sourceCount ? sources[i] : nullptr; }

    // Whether the emitter's box, under the current world matrix (the matrix-stack top; `world` without a
    // stack) and the current view matrix, passes the view-volume and occlusion tests.
    bool IsBoxVisible(const float world[16]) const;
    // With the off-screen flag: remembers the current target, selects target 42 and clears its colour.
    void BeginOffscreen();
    // The emitter draw (emitter m of the body, view record of the frame and body).
    void Draw(int32_t m, CPtcIns* instance, const CPtcBody* body, PtcViewParams* view);
    void DrawEchoes(int32_t m, CPtcIns* instance, const CPtcBody* body, PtcViewParams* view);
    // A camera-relative emitter draws under the world matrix turned by the camera (pushed on the matrix
    // stack, or set directly without one) and gets the previous world back afterwards.
    bool BeginCameraRelative(const PtcViewParams& view);
    void EndCameraRelative();
    // Returns to the remembered target and draws target 42 back over the screen rectangle of the
    // emitter's box.
    void Composite(CPtcIns* instance, const CPtcBody* body, const PtcViewParams* view);
    // The pixel rectangle (x0, y0, x1, y1) of the emitter's box under the instance's world matrix and the
    // current camera, clamped to the viewport; a corner behind the camera opens it to the edge on its side.
    void CompositeRect(const CPtcIns& instance, int32_t out[4]) const;

    float params[kPtcParamVectors][4] = {};
    CPtcSrc* sources[kPtcMaxSources] = {};
    uint8_t sourceCount = 0;
    int32_t enabled = 0;
    int32_t shaderOptions[5] = {};
    uint32_t flags = 0;
    int32_t embeddedTexture = -1;
    int32_t blendIndex = 0;
    float pixelParams[3] = {};
    int32_t textures[2] = {-1, -1};
    int32_t thirdTexture = -1;
    int32_t compositeTexture = -1;
    int32_t shaderIndex = 0;
    int32_t stateIndex = 0;
    float box[4] = {};
    float halfExtents[4] = {};
    int32_t echoCount = 0;
    float echoAlphaBase = 0.0f, echoAlphaStep = 0.0f;
    int32_t echoInterval = 0;
    float softDepth = -1.0f;
    float compositeA[4] = {};
    float compositeB[4] = {};
    int32_t compositeStateIndex = 0;
    int32_t compositeBlendIndex = 0;
    uint32_t compositeColour = 0;
    int32_t savedTarget = kPtcNoTarget;
    float savedWorld[16] = {};
    bool savedWorldOnStack = false;
};
