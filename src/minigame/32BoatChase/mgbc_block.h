// The floating obstacles of a boat-chase course: drums, buoys, buoy basins, small and large line signs and
// cargo ships. Each registers its collision shapes where its course record puts it, bobs on the waves on
// three float points, wobbles and (when soft) dips when the player's boat hits it, and draws its kind's
// stage mesh, fading out at the edge of its drawing range.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"
#include "src/minigame/32BoatChase/mgbc_types.h"

class IStagePartMesh;

// One obstacle record of the course file, after its eight words are swapped.
struct BcBlockRecord {
    float position[4];
    int32_t heading;
    int32_t kind;
    uint32_t unused[2];
};
static_assert(sizeof(BcBlockRecord) == kBcBlockRecordBytes);

enum BcBlockKind : int32_t {
    eBcBlockDrum = 0,
    eBcBlockBuoy = 1,
    eBcBlockBuoyBasin = 2,
    eBcBlockLineSignS = 3,
    eBcBlockLineSignB = 4,
    eBcBlockCargo = 5,
    eBcBlockKindCount = 6,
};

// Obstacle flag bits.
constexpr uint32_t kBcBlockFloating = 0x1;
constexpr uint32_t kBcBlockShadowLayer0 = 0x2;
constexpr uint32_t kBcBlockShadowLayer1 = 0x4;
constexpr uint32_t kBcBlockVisible = 0x8;
constexpr uint32_t kBcBlockFading = 0x10;

constexpr uint32_t kBcCueBlockHit = 0x06720002;
constexpr uint32_t kBcBlockHitEffect = 112520004;
constexpr int32_t kBcBlockHitCooldown = 10;
constexpr int32_t kBcBlockWobbleFrames = 75;
constexpr float kBcBlockFullStrengthSpeed = 1.4f;
constexpr float kBcBlockSilentStrength = 0.2f;
constexpr float kBcBlockShadowRange = 30.0f;
constexpr uint32_t kBcBlockQuadFlags = 0xF0000000u;
constexpr uint32_t kBcNoPrimitive = 0xFFFFFFFFu;

// True when the oriented box (world centre, half extents, rotation quaternion) lies in the render camera's
// view volume and the occluders leave it seen; true when there is no view volume or camera to test with.
bool MgBcIsBoxVisible(const float* centre, const float* halfExtents, const float* rotation);

class CMgBcBlockBase {
public:
    CMgBcBlockBase();
    CMgBcBlockBase(const CMgBcBlockBase&) = delete;
    CMgBcBlockBase& operator=(const CMgBcBlockBase&) = delete;

    // Takes kind, position and heading from the record and registers the shapes there (once).
    virtual void Place(const BcBlockRecord& record);
    virtual bool OwnsPrimitive(uint32_t handle) const { return handle != kBcNoPrimitive && handle == m_boxHandle; }
    virtual const BcHitReaction& GetHitReaction() const;
    virtual ~CMgBcBlockBase();
    // Each frame the obstacle is within drawing range.
    virtual void OnCameraRange(const float* /*camera*/, float /*fade*/) {}

    void Update();
    void UpdateVisibility(IStagePartMesh* mesh);
    // Fills the reaction with the kind's values (and the damage flag for a hit that counts); the strength.
    float OnHit(BcHitReaction* reaction, const float* point, float boatSpeed);

    void DrawShadowLayer0(IStagePartMesh* mesh);
    void DrawShadowLayer1(IStagePartMesh* mesh);
    void DrawShadowBrightness(IStagePartMesh* mesh);
    void DrawOpaque(IStagePartMesh* mesh);
    void DrawSorted(IStagePartMesh* mesh);
    void DrawFading(IStagePartMesh* mesh);

    void SetFloating(bool on);
    void SetFloatPoints(const float (*points)[4]);
    void SetWaveSpeed(int32_t index, int32_t angle);
    void SetFloatAmplitude(float a) { m_floatAmplitude = a; }
    void SetBaseBob(float a) { m_baseBob = a; }
    void SetHitWobble(int32_t extraWaveSpeed, float extraFloat, float extraBob, int32_t shakeLevel);
    void SetBoxShape(const float* centre, const float* halfExtents);
    void SetSphereShape(const float* centre, float radius);
    void RegisterShapes();
    void FreeBoxShape();
    void FreeSphereShape();
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a; }
    bool HasBox() const { return m_hasBox; }
    const ct::orbox& GetBox() const { return m_box; }
    uint32_t GetBoxHandle() const { return m_boxHandle; }

    uint32_t m_flags = 0;
    int32_t m_kind = -1;
    float m_position[4] = {};
    int32_t m_heading = 0;
    float m_floatPoints[3][4] = {};
    float m_floatHeights[3] = {};
    int32_t m_wavePhases[3] = {};
    int32_t m_waveSpeeds[3] = {};
    float m_floatAmplitude = 0.0f;
    float m_bob = 0.0f;
    float m_baseBob = 0.0f;
    float m_tilt[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_fade = 1.0f;
    float m_alpha = 1.0f;
    int32_t m_hitCooldown = 0;
    int32_t m_wobbleTimer = 0;
    float m_wobbleEnvelope = 0.0f;
    float m_wobbleStrength = 0.0f;
    int32_t m_extraWaveSpeed = 0;
    int32_t m_extraWaveSpeedFull = 0;
    float m_extraFloat = 0.0f;
    float m_extraFloatFull = 0.0f;
    float m_extraBob = 0.0f;
    float m_extraBobFull = 0.0f;
    int32_t m_shakeLevel = 0;
    float m_sinkOffset = 0.0f;

protected:
    // The kind's set-up from the table of kinds: floating, float points, wave speeds (7 + spread × r degrees
    // a frame), amplitude, bob, wobble, shake and box.
    struct KindSetup;
    void ApplyKindSetup(const KindSetup& k);
    // translate(position) × rotateY(heading), rows.
    void PlacementMatrix(float* out) const;

private:
    bool m_hasBox = false;
    ct::orbox m_box{};
    uint32_t m_boxHandle = kBcNoPrimitive;
    bool m_hasSphere = false;
    ct::sphere m_sphere{};
    uint32_t m_sphereHandle = kBcNoPrimitive;
};

class CMgBcBlockDrum final : public CMgBcBlockBase {
public:
    CMgBcBlockDrum();
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
};

class CMgBcBlockBuoy final : public CMgBcBlockBase {
public:
    CMgBcBlockBuoy();
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
};

class CMgBcBlockBuoyBasin final : public CMgBcBlockBase {
public:
    CMgBcBlockBuoyBasin();
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
};

class CMgBcBlockLineSignS final : public CMgBcBlockBase {
public:
    CMgBcBlockLineSignS();
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
};

class CMgBcBlockLineSignB final : public CMgBcBlockBase {
public:
    CMgBcBlockLineSignB();
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
};

// The cargo ship: a long box whose two ends are closed into edges by four quadrangles; it does not float.
class CMgBcBlockCargo final : public CMgBcBlockBase {
public:
    CMgBcBlockCargo();
    ~CMgBcBlockCargo() override;
    void Place(const BcBlockRecord& record) override;
    bool OwnsPrimitive(uint32_t handle) const override;
    const BcHitReaction& GetHitReaction() const override;
    void ResetShape();
    void FreeQuadShapes();

    ct::quadrangle m_quads[4]{};
    uint32_t m_quadHandles[4] = {kBcNoPrimitive, kBcNoPrimitive, kBcNoPrimitive, kBcNoPrimitive};
    // After placement: the hull's closed outline and the edge vectors from each point to the next.
    float m_outline[6][4] = {};
    float m_edges[6][4] = {};
};
