// Liquid in drinking glasses: a liquid belongs to one glass model, sloshes when the glass moves, tilts its
// surface towards the glass's apparent gravity, can spill over the rim and refracts the scene behind it.
// The manager owns the liquids and the holders of held glasses, steps every liquid once a frame and draws
// them in draw group 7. Matrices are four rows applied to row vectors (translation in row 3).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_updater.h"

class Entity;
class WaterMapRender;
namespace vqd {
struct cgs_model;
}

// The parameter record: 37 words, word 0 the version, the others floats unless noted (word 11, 22, 23, 34,
// 35 are integers). Stored records are versions 0-3 and are brought to 3 on load.
struct GlassWaterParam {
    static constexpr uint32_t kWords = 37;
    static constexpr uint32_t kBytes = kWords * 4;
    static constexpr int32_t kVersion = 3;
    uint32_t words[kWords] = {};

    int32_t Version() const { return int32_t(words[0]); }
    float F(uint32_t i) const;
    int32_t I(uint32_t i) const { return i < kWords ? int32_t(words[i]) : 0; }
    void SetF(uint32_t i, float value);
    void SetI(uint32_t i, int32_t value) {
        if (i < kWords) words[i] = uint32_t(value);
    }

    // Takes the words a stored version lacks from the default record; the version becomes 3.
    void Upgrade();
    // Copies a record and upgrades it.
    static void CopyUpgraded(GlassWaterParam* destination, const GlassWaterParam& stored);
};
static_assert(sizeof(GlassWaterParam) == GlassWaterParam::kBytes);

// The default record (kind 12).
const GlassWaterParam& DefaultGlassWaterParam();
// Kind 12: the default record; kinds 0-10: the preset row, byte-swapped from its stored big-endian form and
// upgraded. Any other kind takes the default record as well.
void GetGlassWaterParam(GlassWaterParam* out, int32_t kind);
// A stored record of `size` bytes (little- or big-endian words), upgraded; false when it is shorter than 148
// bytes.
bool ReadGlassWaterParam(GlassWaterParam* out, const uint8_t* data, size_t size, bool bigEndian);

struct GlassWaterCreateArgs {
    const vqd::cgs_model* model = nullptr;
    float world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    uint32_t nodeCount = 0;
    const float (*nodes)[4][4] = nullptr;
    GlassWaterParam param;

    void SetDefaults();
};

// The liquid surface ring: a flat disc of n segments whose 28-byte vertices carry the normal (0, 1, 0).
class ProjectionRingPNResource : public ProjectionRingResource {
public:
    static constexpr uint64_t kFormat = 0x418E0FC03ull;
    static constexpr uint32_t kVertexBytes = 28;
    static constexpr uint32_t kUpNormal = 0x7F7FFE7Fu;
    // Writes x, y, z and the up normal; the tangent, colour and texture bytes are left alone.
    void WriteVertex(uint8_t* destination, const float* source) const override;
    // A reference on the listed ring of n segments (n + 2 vertices, indices 0 .. n + 1, a fan): the one
    // already built for n, else a new one; null when a buffer cannot be made. Let go with Release.
    static ProjectionRingPNResource* Acquire(uint32_t segments);
};


class EffectGlassWaterElem {
public:
    EffectGlassWaterElem();
    ~EffectGlassWaterElem();
    EffectGlassWaterElem(const EffectGlassWaterElem&) = delete;
    EffectGlassWaterElem& operator=(const EffectGlassWaterElem&) = delete;

    bool Init(const GlassWaterCreateArgs& args);
    bool CreateRing();
    void Simulate(float F);
    void SetLevel(float level) { param.SetF(5, level); }
    float GetLevel() const { return param.F(5); }
    void SetColor(float r, float g, float b);
    // Copies n matrices, at most the node count.
    void SetNodeMatrices(const float (*matrices)[4][4], uint32_t n);
    // The world corners of the box through the model matrix, and the anchor: the corners' mean, raised to
    // the level height when that is higher.
    void UpdateWorldCorners();
    void Anchor(float* out) const;

    // Drawing, in scene pass 14.
    void Draw();
    void DrawBackPass(struct GlassWaterDrawContext& dc);
    void DrawCompositePass(struct GlassWaterDrawContext& dc);
    void SetPassConstants(struct GlassWaterDrawContext& dc);
    void SetCompositeConstants(const struct GlassWaterDrawContext& dc);

    WaterMapRender* waterMap = nullptr;
    uint32_t enabled = 1;
    GlassWaterParam param;
    float volume = 0.0f;
    float model[4][4] = {};
    float previousModel[4][4] = {};
    const vqd::cgs_model* glassModel = nullptr;
    uint32_t firstTexture = 0xFFFFFFFFu;
    uint32_t nodeCount = 0;
    float (*nodes)[4][4] = nullptr;
    float slosh = 0.0f;
    float bottom[4] = {};
    float bottomVelocity[4] = {};
    float surfacePlane[4] = {};
    float centre[4] = {};
    float surfacePoint[4] = {};
    float surfaceVelocity[4] = {};
    float localCorners[8][4] = {};
    float worldCorners[8][4] = {};
    ProjectionRingPNResource* ring = nullptr;
    float ringRadius = 0.0f;
    float ringMatrix[4][4] = {};
    EffectListLink<EffectGlassWaterElem> link{this};
    // The pointer its creator keeps (a holder's or a player's), cleared when the liquid goes, so that a
    // liquid the manager destroys is not freed again by its creator.
    EffectGlassWaterElem** ownerSlot = nullptr;
};

// A liquid of the create args linked into the manager; null when any step fails (nothing is left behind).
EffectGlassWaterElem* CreateGlassWater(const GlassWaterCreateArgs& args);
// The first liquid whose model is the one given, or null.
EffectGlassWaterElem* FindGlassWater(const vqd::cgs_model* model);

class EffectGlassWaterHolder {
public:
    static EffectGlassWaterHolder* Create(Entity* object, const GlassWaterParam& param);
    ~EffectGlassWaterHolder();

    float GetLevel() const;
    void SetLevel(float value);
    void SetColor(float r, float g, float b);
    void SetKeepLevel(int32_t on) { keepLevel = on; }
    // Follows the object: the liquid is made once the object has a model and goes with it.
    void Update();

    Entity* object = nullptr;
    EffectGlassWaterElem* liquid = nullptr;
    float level = 0.0f;
    int32_t keepLevel = 0;
    GlassWaterParam stored;
    EffectListLink<EffectGlassWaterHolder> link{this};
};

class EffectGlassWaterMngr : public Singleton<EffectGlassWaterMngr>, public EffectUpdater {
public:
    static constexpr int32_t kUpdateGroup = 1;
    static constexpr int32_t kDrawGroup = 7;

    ~EffectGlassWaterMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    static bool AddElem(EffectGlassWaterElem* liquid);
    static bool AddHolder(EffectGlassWaterHolder* holder);
    void SimulateAll();
    void DrawAll();

    EffectList<EffectGlassWaterElem> liquids;
    UpdaterLink drawLink{this};
    EffectList<EffectGlassWaterHolder> holders;
};

// ---- drawing (the work targets and the per-liquid draw context)

constexpr int32_t kGlassWaterNoTarget = 43;
constexpr int32_t kGlassWaterSceneCopy = 13;
constexpr uint64_t kGlassWaterSkinnedFormat = 0x41800FFC3ull;

// Reads the ten work targets' sizes (once).
void InitGlassWaterTargetSizes();
// Forgets the sizes read (after the targets were rebuilt).
void ResetGlassWaterTargetSizes();
// The first of the nine listed targets at least w x h, else target 4.
int32_t PickGlassWaterTarget(int32_t w, int32_t h);

struct GlassWaterDrawContext {
    int32_t target = kGlassWaterNoTarget;
    struct {
        float x0, y0, x1, y1;
    } rect = {};
    float viewCorners[8][4] = {};
    int32_t work = kGlassWaterNoTarget;
    float used[4] = {};
    // The eight world corners into view space and their screen rectangle; false when it is empty.
    bool ComputeScreenRect(const EffectGlassWaterElem& liquid);
};

// ---- timeline players

// Shows a liquid in a glass of a cut-scene: the element's record after its type word is a stored parameter
// record; the liquid follows the event's first node matrix.
class EffectGlassWaterEventPlayer : public EffectEventPlayer {
public:
    EffectGlassWaterEventPlayer();
    ~EffectGlassWaterEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    WaterMapRender* waterMap = nullptr;
    EffectGlassWaterElem* liquid = nullptr;
};

// Drives the level of the liquid of the event's model along a cubic from the start to the end level.
class EffectGlassWaterOverriderEventPlayer : public EffectEventPlayer {
public:
    bool Begin(const EffectEventParams& params) override;
    void Update(const EffectEventParams& params) override;
    // The level at time T of a clip from S to E.
    float LevelAt(float T, float S, float E) const;

    float values[5] = {};  // unread, start level, end level, start slope, end slope
};
// The five floats from the fifth byte of an overrider record; false when it is shorter than 24 bytes.
bool ReadGlassWaterOverrider(float out[5], const uint8_t* data, size_t size);
