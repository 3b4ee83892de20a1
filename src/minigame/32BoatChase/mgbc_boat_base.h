// What the two boats of the chase share: the pose on the water, speed and turn integration, decaying pushes,
// hit points with their drift, the wave bob and pitch swell of the hull, the hull matrix, the rider, the
// wake and hit particles, the engine loops and the hull's drawing in the chase's passes.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/27Fishing/bc_sea_trail.h"
#include "src/minigame/32BoatChase/mgbc_types.h"
#include "src/ptc/ptc_instance.h"

class CMgBcHuman;

constexpr int32_t kBcImpulseSlots = 8;
constexpr int32_t kBcHitEffectSlots = 4;
constexpr int32_t kBcDefaultMaxTurnRate = 910;
constexpr int32_t kBcDefaultPitchRate = 1456;
constexpr float kBcDegreesToAngle = 182.04445f;
constexpr float kBcAngleToDegrees = 0.005493164f;
constexpr float kBcRand15Scale = 3.0518509e-05f;
constexpr uint32_t kBcWakeEffect0 = 112520002;
constexpr uint32_t kBcWakeEffect1 = 112520003;
constexpr uint32_t kBcCueEngineLoop = 0x06720003;
constexpr uint32_t kBcCueSplashLoop = 0x06720005;

// Boat flag bits.
constexpr uint32_t kBcBoatInAimRange = 0x1;
constexpr uint32_t kBcBoatShadowLayer0 = 0x2;
constexpr uint32_t kBcBoatNearCamera = 0x4;
constexpr uint32_t kBcBoatVisible = 0x8;

class CMgBcBoatBase {
public:
    CMgBcBoatBase();
    virtual ~CMgBcBoatBase();
    CMgBcBoatBase(const CMgBcBoatBase&) = delete;
    CMgBcBoatBase& operator=(const CMgBcBoatBase&) = delete;

    virtual void SetPose(const float* position, int32_t heading);
    virtual bool IsReady() { return true; }
    // The control step: hit-point drift, speed, turn (the route is for the CPU boat).
    virtual void Update(const BcRoute* route);
    virtual void UpdateVisibility(const BcBoatModelBinding* models, bool enabled);
    virtual void DrawOpaque(const BcBoatModelBinding* models);
    virtual bool TakeHit() { return false; }
    virtual void SetAim(int32_t inRange, int32_t side);
    virtual void OnRaceEnd(bool /*won*/) { StopEffects(); }
    virtual void LoadParameters() {}
    virtual void CreateRider();

    // The physics and presentation step, after the control step and the manager's contacts.
    void Step();
    // Stores a push in the first free slot; dropped when all eight are busy.
    void AddImpulse(const float* vector, int32_t frames);
    void StartRace();
    void StartEngineSounds();
    void StopEngineSounds();
    void PauseSounds(bool paused);
    void StopEffects();
    void UpdateRider();
    void DrawShadowBrightness(const BcBoatModelBinding* models);
    void DrawShadowLayer0(const BcBoatModelBinding* models);
    void DrawShadowLayer1(const BcBoatModelBinding* models);
    void DrawSorted(const BcBoatModelBinding* models);

    CMgBcHuman* GetRider() const { return m_rider; }
    void SetRider(CMgBcHuman* rider) { m_rider = rider; }
    void DeleteRider();
    int32_t GetAimSide() const { return m_aimSide; }
    void SetAimSide(int32_t side) { m_aimSide = side; }
    bool IsInAimRange() const { return (m_flags & kBcBoatInAimRange) != 0; }
    void SetInAimRange(bool on);
    bool IsVisible() const { return (m_flags & kBcBoatVisible) != 0; }
    void SetWakeEffects(uint32_t first, uint32_t second);
    // Spawns a hit particle at a boat-frame offset; the world point of the offset (the position when none
    // can be spawned).
    void SpawnHitEffect(uint32_t effect, const float* offset, float* worldOut);
    void SpawnHitEffectRandom(uint32_t effect, const float (*offsets)[4], int32_t n, float* worldOut);
    void StartWakes();
    void KillWakes();
    void KillHitEffects();

    // The boat's forward vector (sin h, 0, cos h).
    void GetForward(float* out) const;

    uint32_t m_flags = 0;
    float m_position[4] = {};
    int32_t m_heading = 0;
    int32_t m_bank = 0;
    float m_speed = 0.0f;
    float m_maxSpeed = 0.8f;
    float m_minSpeed = -0.2f;
    float m_acceleration = 0.0f;
    int32_t m_turnRate = 0;
    int32_t m_maxTurnRate = kBcDefaultMaxTurnRate;
    int32_t m_turnInput = 0;
    float m_velocity[4] = {};
    float m_drag = 0.98f;
    float m_waveHeights[3] = {};
    int32_t m_wavePhases[3] = {};
    int32_t m_waveRates[3] = {};
    float m_waveBasis[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_pitchPhase = 0;
    int32_t m_pitchRate = kBcDefaultPitchRate;
    float m_pitchAmplitude = 0.0f;
    float m_pitchMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_hullMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Impulse {
        float push[4] = {};
        int32_t remaining = 0;
        float total = 0.0f;
    };
    Impulse m_impulses[kBcImpulseSlots];
    BcSeaTrail m_seaTrails[2];
    int32_t m_hp = 0;
    int32_t m_maxHp = 0;
    int32_t m_hpDrift = 0;
    CMgBcHuman* m_rider = nullptr;
    uint32_t m_engineLoop = 0xFFFFFFFFu;
    uint32_t m_splashLoop = 0xFFFFFFFFu;
    int32_t m_aimSide = 0;
    PtcLink m_hitEffects[kBcHitEffectSlots];
    float m_hitOffsets[kBcHitEffectSlots][4] = {};
    uint32_t m_wakeIds[2] = {kBcWakeEffect0, kBcWakeEffect1};
    PtcLink m_wakes[2];
    int32_t m_attackDamage = 0;
    float m_attackRange = 0.0f;
    float m_attackRangeSquared = 0.0f;
    // The node matrices of the mesh being drawn; grown to the largest node count once, then reused.
    std::vector<float> m_nodeMatrices;

protected:
    void UpdateSpeed();
    void UpdateTurn();
    void ApplyImpulses();
    void UpdateWaves();
    void UpdatePitch();
    void BuildWorldMatrix();
    void UpdateEngineSound();
    void UpdateSplashSound();
    void UpdateRiderPose();
    void UpdateHitEffects();
    void UpdateWakes();
    void ResetState();
    void ResetMotion();
    // The boat frame (position, heading, and bank when asked) translated by a boat-frame offset.
    void BoatFrame(const float* offset, bool withBank, float* out) const;
    void WakeMatrix(int32_t slot, float* out) const;
    float WakeStrength() const;
    // The node matrices of a mesh placed by the hull matrix, with the hull's "handle" turned about its own z
    // axis by the bank and its "engine" about its own y axis by minus the bank when `turned`; null when the
    // mesh has no node access (it then draws with the hull matrix alone).
    auto PoseNodes(IStagePartMesh* mesh, const BcBoatModelBinding* models, bool turned) -> const float (*)[4][4];
};

// Clamps v to lo..hi.
inline int32_t BcClampHp(int32_t v, int32_t maximum) { return v < 0 ? 0 : (v > maximum ? maximum : v); }
