// The camera-volume weather actions: 48 the streak rain drawn in the post-effect chain, 49 the particle
// rain, 50 the front rain (a soft band in front of the camera for a frame at random moments) and 51 the
// snow. Timeline elements feed each one the requests of the frame: a copy of the element's parameter block
// followed by its start and end; the action takes the request with the greatest start time (ties: the one
// queued later), clears the slots and, without a request, goes back to its defaults (the snow keeps its
// last values). The stay flag (set by the stage's rain area) keeps an action alive when the elements that
// fed it go.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/render_context.h"
#include "src/action/action_base.h"
#include "src/ptc/ptc_instance.h"

class CEffectFileTexture;

constexpr int32_t kActionIdRain2Manager = 48;
constexpr int32_t kActionIdRain3Manager = 49;
constexpr int32_t kActionIdFrontRainManager = 50;
constexpr int32_t kActionIdSnowManager = 51;

class CActWeatherRequestManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    static constexpr int32_t kMaxRequests = 8;
    static constexpr uint32_t kMaxRequestBytes = 128;

    // Appends one request of `bytes` bytes; false (nothing added) when 8 are queued or the block is too big.
    bool AddRequest(const void* block, uint32_t bytes) {
        if (m_requestCount >= kMaxRequests || block == nullptr || bytes > kMaxRequestBytes) return false;
        std::memcpy(m_requests[m_requestCount], block, bytes);
        m_requestBytes[m_requestCount] = bytes;
        ++m_requestCount;
        return true;
    }
    void ClearRequests() { m_requestCount = 0; }
    int32_t RequestCount() const { return m_requestCount; }
    const uint8_t* RequestAt(int32_t i) const { return i >= 0 && i < m_requestCount ? m_requests[i] : nullptr; }
    uint32_t RequestBytesAt(int32_t i) const { return i >= 0 && i < m_requestCount ? m_requestBytes[i] : 0; }
    uint32_t Query(uint32_t*) override { return 1; }

    // The hide word the create helpers clear, and the stage-owned flag that keeps the action alive.
    int32_t m_hide = 0;
    int32_t m_stay = 0;

private:
    uint8_t m_requests[kMaxRequests][kMaxRequestBytes] = {};
    uint32_t m_requestBytes[kMaxRequests] = {};
    int32_t m_requestCount = 0;
};

// ---- the box that follows the camera eye (shared by the two rains and the snow)

struct WeatherEyeVolume {
    float v[16];
    float inverse[16];
    float last[16];
    float follow[4] = {};
    float followThreshold = 1.0f;
    float moved2 = 0.0f;  // squared distance the box moved since the last frame
    WeatherEyeVolume();
    // Builds V from the camera (size words 0-2, offset words 3-5) and the follow offset; false without a
    // camera (nothing changed).
    bool Update(const float* sizeAndOffset);
    bool FollowsAllAxes() const { return follow[0] != 0.0f && follow[1] != 0.0f && follow[2] != 0.0f; }
};

// Wraps one axis of a box-local point (x first, then z; the test is inclusive); true when it wrapped.
bool WrapOneAxis(float* l);
// Alpha at box depth z from the near (z = -1) and far byte alphas.
float DepthAlpha(float z, float nearByte, float farByte);

// ---- rain 2

struct RainStreakDrop {
    float position[4];
    float velocity[4];
    float tail[4];
    float screen[4];
    float lengthFactor;
    float alpha;
};

struct Rain2Params {
    float boxSize[3];
    float boxOffset[3];
    int32_t updateMode;
    int32_t dropCount;
    float fallA, fallB;
    float windDirection, windSpeed, randomSpeed, lengthFactor;
    int32_t colour[3];
    int32_t nearAlpha, farAlpha;
    int32_t blend, shader, drawStage;
    float glareA[2];
    float glareB1;
    float glareC[2];
    float glareB0;
    float glareD;
};
static_assert(sizeof(Rain2Params) == 116);
extern const Rain2Params kRain2Defaults;

class CActRain2Manager final : public CActWeatherRequestManager {
public:
    static constexpr int32_t kDrops = 500;
    static constexpr int32_t kBatch = 175;
    static constexpr uint32_t kStreakVertexBytes = 28;
    static constexpr uint32_t kStreakBytes = 5 * kStreakVertexBytes;  // one drop's line strip
    CActRain2Manager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActRain2Manager() override;
    void PostUpdate() override;
    void Draw() override {}
    void CreateDrawNode() override;
    // Called by the post-effect chain at the stage word 21 names.
    void DrawStreaks();
    // The line strips of the visible drops, drop after drop, in the given colour (its alpha byte is each
    // drop's own). PostUpdate has them built on a job worker while the frame goes on; DrawStreaks copies
    // them into the frame's vertices.
    void BuildStreaks(uint8_t* out, uint32_t colour) const;
    // Has the strips of the visible drops as they now stand built on a job worker (PostUpdate calls it once
    // it has moved the drops); the drops must stay as they are until DrawStreaks or the next PostUpdate.
    void StartStreaks();
    // The drops used this frame: word 7 within the 500 records.
    int32_t UsedDrops() const;
    // Lets the job PostUpdate started finish: the drops' tails and screen points, and the strips, are then
    // all written (DrawStreaks, the next PostUpdate and the destructor call it first).
    void WaitStreaks();

    Rain2Params m_params;
    float m_watched[8] = {};
    WeatherEyeVolume m_volume;
    RainStreakDrop m_drops[kDrops] = {};
    int32_t m_visible[kDrops] = {};
    int32_t m_visibleCount = 0;
    bool m_skipDrops = false;  // a collapsed box: the drops are left alone

    // The strips of this frame's drops: the ahead job's ticket, the colour and drop count they are built
    // for (DrawStreaks builds them itself when there was no job, or the colour or the count changed since).
    bool m_streaksAhead = false;  // a job is building them
    bool m_streaksReady = false;  // m_streaks holds them
    uint32_t m_streakTicket = 0;
    uint32_t m_streakColour = 0;
    int32_t m_streakCount = 0;
    alignas(16) uint8_t m_streaks[kDrops * kStreakBytes] = {};

    // What PostUpdate leaves to the job (or finishes itself without one): per drop, its tail from the
    // camera's round trip of the point it started the frame at (m_tailFrom) plus the box's follow, and its
    // screen point, each from the camera's transform as PostUpdate saw it; the drops noted, in order.
    static constexpr uint8_t kFinishTail = 1, kFinishScreen = 2, kFinishListed = 0x80;
    uint8_t m_finish[kDrops] = {};
    int32_t m_finishList[kDrops] = {};
    int32_t m_finishCount = 0;
    float m_tailFrom[kDrops][4] = {};
    float m_finishFollow[3] = {};
    bool m_haveTransform = false;
    vqd::render_transform_block m_transform{};

private:
    void WatchedValues(float* out) const;
    void InitDrop(int32_t i);
    void SpreadDropHeight(int32_t i);
    void CheckDrop(int32_t i);
    void RespawnDrop(int32_t i);
    void SetupGlare();
    uint32_t StreakColour() const;
    // Keeps a copy of the current camera's transform for the drops' projections (none without a camera).
    void TakeCameraTransform();
    void NoteFinish(int32_t i, uint8_t what);
    // The tails and screen points noted in m_finish, in the noted order.
    void FinishDrops();
};

// ---- rain 3

struct Rain3Params {
    float boxSize[3];
    float boxOffset[3];
    int32_t dropCount;
    float fallA, fallB;
    float windDirection, windSpeed, randomSpeed, lengthFactor;
    int32_t colour[3];
    int32_t nearAlpha, farAlpha;
    int32_t flagMode;
    int32_t particleKind;
};
static_assert(sizeof(Rain3Params) == 80);
extern const Rain3Params kRain3Defaults;

struct Rain3Drop {
    float position[4];
    float velocity[4];
    float lengthFactor;
    float alpha;
    PtcLink particle;
};

constexpr uint32_t kRain3ParticleBase = 32760070;
constexpr int32_t kRain3NoParticles = 10;

class CActRain3Manager final : public CActWeatherRequestManager {
public:
    static constexpr int32_t kDrops = 200;
    CActRain3Manager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActRain3Manager() override;
    void PostUpdate() override;
    void Draw() override {}
    void CreateDrawNode() override;
    int32_t UsedDrops() const;

    Rain3Params m_params;
    float m_watched[5] = {};
    int32_t m_lastKind = kRain3NoParticles;
    WeatherEyeVolume m_volume;
    Rain3Drop m_drops[kDrops] = {};
    int32_t m_visible[kDrops] = {};
    int32_t m_visibleCount = 0;

private:
    void InitDrop(int32_t i);
    void CheckDrop(int32_t i);
    void RespawnDrop(int32_t i);
};

// ---- front rain

struct FrontRainParams {
    int32_t divisor;
    int32_t divisorKind5;
    float freeStrip;
    float halfWidth;
    float texSpread;
    int32_t colour[3];
    int32_t alpha;
    float maxElevation;
    float minElevation;
};
static_assert(sizeof(FrontRainParams) == 44);
extern const FrontRainParams kFrontRainDefaults;

class CActFrontRainManager final : public CActWeatherRequestManager {
public:
    CActFrontRainManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    void PostUpdate() override { Advance(m_timeFactor); }
    // One frame with the action's frame step (a band starts only at exactly 1).
    void Advance(float frameStep);
    void Draw() override;
    void CreateDrawNode() override;

    FrontRainParams m_params;
    int32_t m_hidden = 1;
    int32_t m_kind5 = 0;
    float m_accumulator = 0.0f;
    float m_x = 0.0f;
};

// ---- snow

struct SnowParams {
    float boxSize[3];
    float boxOffset[3];
    int32_t updateMode;
    float stretch;
    int32_t flakeCount;
    float fallA, fallB;
    float windDirection, windSpeed, randomSpeed;
    float sizeA, sizeB;
    int32_t colour[3];
    int32_t nearAlpha, farAlpha;
    float shaderConstant;
    float groundLifetime;
};
static_assert(sizeof(SnowParams) == 92);
extern const SnowParams kSnowDefaults;
// The program-wide snow parameters: the stage sets them, requests override them and they outlive the action.
SnowParams& GlobalSnowParams();

struct SnowFlake {
    float position[4];
    float velocity[4];
    float previous[4];
    float screen[4];
    float size;
    float alpha;
    int32_t cell;
    int32_t landed;
    float lifetime;
    float age[4];
};

constexpr const char* kSnowTexturePath = "data/effect/snow/e_w_1020_snow_four.dds";

class CActSnowManager final : public CActWeatherRequestManager {
public:
    static constexpr int32_t kFlakes = 500;
    static constexpr int32_t kBatch = 170;
    CActSnowManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActSnowManager() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    int32_t UsedFlakes() const;
    // The texture id the draw uses (-1 while not ready).
    int32_t TextureId() const;

    CEffectFileTexture* m_texture = nullptr;
    int32_t m_textureOverride = -1;  // a texture set directly (tests, or a texture already resident)
    SnowFlake m_flakes[kFlakes] = {};
    float m_watched[7] = {};
    WeatherEyeVolume m_volume;
    int32_t m_visible[kFlakes] = {};
    int32_t m_visibleCount = 0;

private:
    void WatchedValues(float* out) const;
    void RespawnFlake(int32_t i);
    void SpreadFlake(int32_t i);
    void CheckFlake(int32_t i);
};

// ---- creation and removal (the cut-scene rain elements and the stage's rain area)

void StartRain2FromEffect();
void StartRain2FromStage();
void StopRain2FromEffect();
void StopRain2FromStage();
void StartRain3FromEffect();
void StopRain3();
void StartFrontRainFromEffect();
void StartFrontRainFromStage();
void StopFrontRainFromEffect();
void StopFrontRainFromStage();
void StartSnowFromEffect();
void StopSnow();

// The snow record of the stage data: 23 big-endian words; null or short data sets the defaults. False when
// the record was short (the defaults were set).
bool SetSnowParamsFromStage(const void* record, uint32_t bytes);
void SetSnowParams(const void* record92);
// The defaults as a big-endian 92-byte record.
void EncodeDefaultSnowRecord(uint8_t out[92]);
// The snow editor's save of the defaults: the encoded record goes to the current stage's configuration save as
// a "SNOW" record (slot 5) of 92 bytes, under `root` (a folder ending in '/', or ""). False without a stage
// or its configuration slots, or when the file could not be written.
bool RegisterDefaultSnowRecord(const char* root = "");
void ClearSnowStageHook();
