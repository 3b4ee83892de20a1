// Shock waves: short-lived screen-space distortions (a ring, a sphere or a plane) that grow, move and fade in
// the world and bend the image behind them. Every wave of one draw path paints a signed offset into a work
// target cleared to mid grey; the map is blurred, then one full-target pass displaces (offset paths) or blurs
// (blur paths) the scene copy by it. Waves of one drawing kind and one path vector share an offset map.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"

constexpr size_t kShockWaveParamBytes = 56;
constexpr size_t kShockWavePlacementBytes = 40;

constexpr int32_t kShockWaveShapeRing = 0;
constexpr int32_t kShockWaveShapeSphere = 1;
constexpr int32_t kShockWaveShapePlane = 2;
constexpr int32_t kShockWaveDrawOffset = 0;
constexpr int32_t kShockWaveDrawBlur = 1;

// The authored parameters of one wave: a 56-byte little-endian record.
struct EffectShockWaveParam {
    int32_t shape = 0;      // 0 ring, 1 sphere, 2 plane
    int32_t drawKind = 0;   // 0 offset, 1 blur
    float life = 0.0f;      // frames
    float radius = 0.0f;    // ring and sphere: start radius
    float growth = 0.0f;    // ring: per time unit; sphere: per update
    float width = 0.0f;     // ring band width
    float valueA = 0.0f;
    float valueB = 0.0f;
    float planeScale = 1.0f;
    float planeOffset = 0.0f;
    int32_t vectorFlag = 0;  // 1: vector valid; 0: a record written before the vector existed
    float vector[3] = {};

    // A record of shape 0-2 whose flag is 0 takes the vector (1, 1, 1) and flag 1; other flags stay.
    void Normalize();
    // Varies the six floats, the plane scale and the plane offset by one draw each of the shared generator.
    void Randomize(float range);
};
static_assert(sizeof(EffectShockWaveParam) == kShockWaveParamBytes);

// Where the wave starts, in the space of the timeline's parent transform: 40 bytes.
struct EffectShockWavePlacement {
    float position[3] = {};
    float direction[3] = {};
    float direction2[3] = {};  // rotated by the timeline's second transform and added
    float range = 0.0f;        // random range; 0 leaves the parameters as authored
};
static_assert(sizeof(EffectShockWavePlacement) == kShockWavePlacementBytes);

// Reads the two records of a shock-wave data block: a 32-bit record count, then 8-byte entries whose first
// word is the record's offset from the count word; a record's words start at its fifth byte. False when the
// block has fewer than two records or either record does not lie inside it.
bool ReadShockWaveRecords(const uint8_t* block, size_t size, EffectShockWaveParam* param,
                          EffectShockWavePlacement* placement);

struct EffectShockWaveRequest {
    float position[4] = {0, 0, 0, 1};
    float direction[4] = {};
    const EffectShockWaveParam* param = nullptr;
};

class EffectShockWaveDrawPath;

class EffectShockWave {
public:
    EffectShockWave() = default;
    // Leaves the live list and its path's list.
    virtual ~EffectShockWave() = default;
    EffectShockWave(const EffectShockWave&) = delete;
    EffectShockWave& operator=(const EffectShockWave&) = delete;

    // Ages the wave by dt frames; false once its life has run out.
    virtual bool Update(float dt) = 0;
    virtual void Draw() = 0;

    // Makes the shape the request names and links it into the manager; null for a shape other than 0-2, a
    // drawing kind other than 0-1 or an allocation or registration failure.
    static EffectShockWave* Create(const EffectShockWaveRequest& request);

    EffectListLink<EffectShockWave> liveLink{this};
    EffectListLink<EffectShockWave> pathLink{this};
};

class EffectShockWavePlane : public EffectShockWave {
public:
    bool Update(float dt) override;
    void Draw() override;
    void SetUp(const EffectShockWaveRequest& request);
    float life = 0.0f;
    float strength = 1.0f;
    float centre[4] = {0, 0, 0, 1};
    float displacement[4][4] = {};  // row vectors: x maps to s(x - centre) + centre + f * direction
};

class EffectShockWaveRing : public EffectShockWave {
public:
    bool Update(float dt) override;
    void Draw() override;
    void SetUp(const EffectShockWaveRequest& request);
    float life = 0.0f, radius = 0.0f, growth = 0.0f, width = 0.0f, valueA = 0.0f, valueB = 0.0f;
    float centre[4] = {0, 0, 0, 1};
    float velocity[4] = {};
};

class EffectShockWaveSphere : public EffectShockWave {
public:
    bool Update(float dt) override;
    void Draw() override;
    void SetUp(const EffectShockWaveRequest& request);
    float life = 0.0f, radius = 0.0f, growth = 0.0f, valueA = 0.0f, valueB = 0.0f, strength = 1.0f;
    float centre[4] = {0, 0, 0, 1};
    float velocity[4] = {};
};

// One offset map and its final pass.
class EffectShockWaveDrawPath {
public:
    EffectShockWaveDrawPath(int32_t kind, const float vector[4]);
    // Unlinks the path and its waves' path links.
    virtual ~EffectShockWaveDrawPath();
    EffectShockWaveDrawPath(const EffectShockWaveDrawPath&) = delete;
    EffectShockWaveDrawPath& operator=(const EffectShockWaveDrawPath&) = delete;

    virtual void Draw() = 0;
    // Kind 0 offset, 1 blur; null for another kind or when it cannot be allocated.
    static EffectShockWaveDrawPath* Create(int32_t kind, const float vector[4]);
    // The separable blur of the offset map into the destination through the intermediate target.
    static void BlurOffsetMap(int32_t destination, int32_t intermediate, int32_t sourceTexture);

    int32_t kind;
    float vector[4];
    EffectList<EffectShockWave> waves;
    EffectListLink<EffectShockWaveDrawPath> managerLink{this};

protected:
    // Selects the offset map target, paints every wave and blurs the map; returns the previous target.
    int32_t DrawOffsetMap();
};

class EffectShockWaveDrawPathOfs : public EffectShockWaveDrawPath {
public:
    using EffectShockWaveDrawPath::EffectShockWaveDrawPath;
    void Draw() override;
};

class EffectShockWaveDrawPathBlur : public EffectShockWaveDrawPath {
public:
    using EffectShockWaveDrawPath::EffectShockWaveDrawPath;
    void Draw() override;
    static void Composite(int32_t texture, float weight, const float colour[4]);
};

class EffectShockWaveMngr : public Singleton<EffectShockWaveMngr>, public EffectUpdater {
public:
    EffectShockWaveMngr() = default;
    // Destroys every wave and path still present.
    ~EffectShockWaveMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    // Links a new wave into the live list and into the path of its kind and vector, creating the manager and
    // the path on demand; false when either cannot be had.
    static bool AddWave(int32_t kind, const float vector[4], EffectShockWave* wave);
    bool LinkDrawPath(int32_t kind, const float vector[4], EffectShockWave* wave);
    // Before the first path whose kind is equal or greater, else at the end.
    void InsertDrawPath(EffectShockWaveDrawPath* path);
    EffectShockWaveDrawPath* FindDrawPath(int32_t kind, const float vector[4]) const;

    UpdaterLink drawLink{this};
    EffectList<EffectShockWave> waves;
    EffectList<EffectShockWaveDrawPath> paths;
};

// Fires one wave from the element's data block (its extra data); keeps no reference to the wave, which runs
// out by itself after the window ends.
class EffectShockWaveEventPlayer : public EffectEventPlayer {
public:
    bool Begin(const EffectEventParams& params) override;
};

// The render targets the shock waves use.
constexpr int32_t kShockWaveShadowTarget = 3;
constexpr int32_t kShockWaveSceneCopyTarget = 11;
constexpr int32_t kShockWaveOffsetTarget = 13;
constexpr int32_t kShockWaveBlurTempTarget = 15;
constexpr int32_t kShockWaveBlurredOffsetTarget = 20;
constexpr int32_t kShockWaveBlurredSceneTarget = 19;
constexpr uint32_t kShockWaveNeutralColour = 0x808080;
