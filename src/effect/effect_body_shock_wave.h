// Body shock wave: when a heavy blow lands, ring-shaped ripples run across the struck fighter's body from the
// point of impact, in the fighter's bind-pose model space so that they follow the body. Each fighter holds
// one holder of four rings through its handle; the skinned meshes are drawn again with up to four rings.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

class CHumanDraw;
class Fighter;
class Human;
class EffectBodyShockWave;

// One row of the ring kinds: 23 words.
struct BodyShockWaveKind {
    int32_t mode;
    int32_t textureNumber;
    float life, startRadius, speed, speedDecay, drift, phaseStart, phaseEnd, width, trail;
    float startTint[3], startBandLow, startBandHigh, startIntensity;
    float endTint[3], endBandLow, endBandHigh, endIntensity;
};
static_assert(sizeof(BodyShockWaveKind) == 23 * 4);
// Row 0 or 1; null for another kind.
const BodyShockWaveKind* GetBodyShockWaveKind(int32_t kind);

struct BodyShockWaveRequest {
    int32_t kind = 0;
    float position[4] = {};   // bind-pose model space
    float direction[4] = {};  // unit
};

// One ring.
struct BodyShockWave {
    int32_t mode = 0;
    float life = 0.0f;
    float radius = 0.0f, previousRadius = 0.0f;
    float speed = 0.0f, speedDecay = 0.0f;
    float phase = 0.0f, phaseEnd = 0.0f;
    float width = 0.0f, trail = 0.0f;
    float halfBand = 0.0f, halfBandEnd = 0.0f;
    float intensity = 0.0f, intensityEnd = 0.0f;
    float tint[4] = {}, tintEnd[4] = {};  // tint r, g, b and the band centre
    float position[4] = {};
    float drift[4] = {};
    float direction[4] = {};
    int32_t texture = -1;
    EffectListLink<BodyShockWave> link{this};

    BodyShockWave() = default;
    BodyShockWave(const BodyShockWave&) = delete;
    BodyShockWave& operator=(const BodyShockWave&) = delete;
    // One frame of t; false when the ring has ended.
    bool Update(float t);
};

// Fills a ring from a kind row and a request, before the random variation of its life and speed.
void InitBodyShockWave(BodyShockWave* ring, const BodyShockWaveKind& kind, const BodyShockWaveRequest& request);

// The fighter's handle on its holder.
class BodyShockWaveHandle {
public:
    BodyShockWaveHandle() = default;
    ~BodyShockWaveHandle() { Clear(); }
    BodyShockWaveHandle(const BodyShockWaveHandle&) = delete;
    BodyShockWaveHandle& operator=(const BodyShockWaveHandle&) = delete;

    // Places a ring of the kind from the contact point A, the unit hit direction D and the reference point P
    // (the attacker's chest, or A); true when a ring was added.
    bool Spawn(Fighter* fighter, int32_t kind, const float a[3], const float d[3], const float p[3]);
    // Destroys the holder and its rings.
    void Clear();

    EffectBodyShockWave* holder = nullptr;
};

class EffectBodyShockWave {
public:
    static constexpr int32_t kRings = 4;
    // The holder linked first in the manager (made on demand); null when it cannot be had.
    static EffectBodyShockWave* Create(Fighter* fighter, CHumanDraw* draw);
    ~EffectBodyShockWave();
    EffectBodyShockWave(const EffectBodyShockWave&) = delete;
    EffectBodyShockWave& operator=(const EffectBodyShockWave&) = delete;

    // A free ring (or the one in flight with the least life) set up from the request; false when the ring
    // texture is missing (the ring goes back to the free list).
    bool AddRing(const BodyShockWaveRequest& request);
    // Carries a world point or direction into bind space through bone 11; zero without the bone.
    void ToBindSpace(const float world[3], bool point, float out[3]) const;
    void Update(float t);
    void Draw();
    bool HasRings() const { return !active.empty(); }

    Fighter* fighter = nullptr;
    CHumanDraw* draw = nullptr;
    BodyShockWaveHandle* handle = nullptr;
    EffectListLink<EffectBodyShockWave> listLink{this};
    BodyShockWave rings[kRings];
    EffectList<BodyShockWave> active;
    EffectList<BodyShockWave> free;

private:
    EffectBodyShockWave() = default;
};

class EffectBodyShockWaveMngr : public Singleton<EffectBodyShockWaveMngr>, public EffectUpdater {
public:
    EffectBodyShockWaveMngr() = default;
    ~EffectBodyShockWaveMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    EffectList<EffectBodyShockWave> elements;
    UpdaterLink drawLink{this};  // draw group 7
    EffectVertexFormatRef adapters;
};

constexpr int32_t kBodyShockWaveChestBone = 11;
