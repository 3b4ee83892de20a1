// Cloth objects: a rectangular grid of point masses hung as strands from pinned root nodes. CClothObjBase
// owns the grid and the generic simulation (gravity, wind, displacement integration, three families of
// distance constraints, floor and capsule collision, per-frame parameter requests); CClothObjChara adds what
// a cloth hanging from a character needs (its cloth set, model and root bone, sub-steps, inertia, body
// capsules and the ground ray).
#pragma once

#include <cstdint>

#include "src/cloth_coli.h"

class CClothHuman;
struct ClothColliderTable;

// The parameter head of a cloth set-up record, copied into the object at construction.
struct ClothSimParam {
    uint32_t kind = 0;
    uint8_t variant = 0;
    uint16_t strands = 1;
    uint16_t nodes = 2;          // per strand, the pinned root included
    float crossSpacing = 0;
    float alongSpacing = 0;
    float rootOffset[4] = {0, 0, 0, 1};
    float strandStep[4] = {0, 0, 0, 0};
};

struct ClothNode {
    float rest[4];         // along, cross, diagonal one, diagonal two
    float scaledRest[4];   // the same times the length scale, rebuilt each frame
    float position[4];
    float framePosition[4];
    float rootLocal[4];
    float velocity[4];     // displacement per sub-step
    uint16_t strand;
    uint16_t node;
    uint8_t pinned;
    ClothNode* prevNode;
    ClothNode* nextNode;
    ClothNode* prevStrand;
    ClothNode* nextStrand;
    float frame[4][4];
    float correction[4];
    float weight[4];
    float skinWeight;
    float pull;
};

struct ClothRequest {
    int32_t subSteps = 1;
    float windFollow = 0.05f;
    float animationWeight = 0;
    float precedence = 0;
    uint32_t tag = 0;
};

// What the cloth reads of a model: its bone palette (model space), rest pose and bone names. Filled by the
// model's owner; the cloth keeps the pointer.
struct ClothModel {
    float (*bones)[4][4] = nullptr;          // the bone matrices the draw skins with
    uint32_t boneCount = 0;
    const uint8_t (*boneNames)[32] = nullptr;  // MakeNameKey keys, one per bone
    const float (*restRotation)[4] = nullptr;  // unit quaternion per bone
    const float (*restTranslation)[4] = nullptr;
    const float (*inverseBind)[4][4] = nullptr;  // per bone, for mesh skinning
    uint8_t* paletteChanged = nullptr;        // raised when the cloth writes the palette
    // Recomputes what the draw derives from the bone matrices (its skinning palette) after the cloth wrote
    // bones; optional.
    void (*refresh)(void* context) = nullptr;
    void* refreshContext = nullptr;

    // The bone with this name key, or 0xFFFF.
    uint16_t FindBone(const uint8_t key[32]) const;
    uint16_t FindBone(const char* name) const;
};

// The floor and ground rays: a segment cast against the collision world (mask 1). Returns whether it hit
// and the hit point. Replaceable (tests, tools); the default casts against the game's collision world.
using ClothLineCastFn = bool (*)(const float from[4], const float to[4], float hit[4]);
extern ClothLineCastFn g_clothLineCast;

constexpr uint16_t kClothNoBone = 0xFFFF;
constexpr float kClothGravity = -9.8f;

// Inverts a 4x4 affine matrix by cofactors. A singular 3x3 part leaves out unchanged and returns false.
bool InvertMatrix44(float out[4][4], const float in[4][4]);

// What a cloth object that draws a mesh of its own binds: eight texture entries, each the kind of the entry
// (the texture unit it is sampled at; kNoTextureKind for an empty entry) and its texture handle.
struct ClothDrawRecord {
    struct TextureEntry {
        int32_t kind;
        int32_t texture;
    };
    static constexpr uint32_t kTextureEntries = 8;
    static constexpr int32_t kNoTextureKind = -1;
    TextureEntry textures[kTextureEntries];
};

class CClothObjBase {
public:
    explicit CClothObjBase(const ClothSimParam& param);
    virtual ~CClothObjBase();
    CClothObjBase(const CClothObjBase&) = delete;
    CClothObjBase& operator=(const CClothObjBase&) = delete;

    virtual int32_t GetKind() { return 0; }
    // The draw record of a cloth that draws a mesh of its own; null for cloth that only moves bones.
    virtual const ClothDrawRecord* GetDrawRecord() { return nullptr; }
    virtual void BeginFrame(const float root[4][4]);
    virtual void Step();
    virtual void WriteBack() {}
    virtual void Reserved() {}
    virtual void ResetPose(const float point[4]);
    virtual void ApplyWind(const float wind[4]);
    virtual void AddRequest(const ClothRequest& request);
    virtual void ResolveRequests();
    virtual void ScaleRestLengths();
    virtual void PullToAnimation() {}
    virtual void SolveConstraints();
    virtual void PlaceRoots();
    virtual void Collide();
    virtual void CollideCapsule(const ClothCapsule& capsule, const float extra[4]);
    virtual void BuildNodeFrames();

    ClothNode* Node(uint32_t strand, uint32_t node) { return &m_nodes[strand * m_nodesPerStrand + node]; }
    uint32_t NodeCount() const { return m_nodes != nullptr ? uint32_t(m_strands) * m_nodesPerStrand : 0; }
    // Node frame (rows 0-3 as BuildNodeFrames makes them) of one node into out.
    void NodeFrame(float out[4][4], uint32_t strand, uint32_t node);

    ClothSimParam m_param;
    uint16_t m_strands;
    uint16_t m_nodesPerStrand;
    uint16_t m_seam = 0;
    float m_crossSpacing;
    float m_alongSpacing;
    float m_floor[4] = {0, -1000.0f, 0, 1};
    float m_root[4][4];
    float m_rootInv[4][4];
    float m_prevRoot[4][4];
    float m_prevRootInv[4][4];
    ClothNode* m_nodes = nullptr;
    float m_gravityScale = 0.6f;
    float m_lengthScale = 1.0f;
    float m_minFollow = 0.2f;
    float m_maxLag = 0.3f;
    float m_windFollow = 0.05f;
    float m_windFollowDefault = 0.05f;
    float m_friction = 0.2f;
    float m_structStiffness = 0.75f;
    float m_crossStiffness = 1.0f;
    float m_shearStiffness = 0.0f;
    float m_floorOffset = 0.04f;
    float m_animWeight = 0.0f;
    float m_animWeightDefault = 0.0f;
    float m_minAnimPull = 0.0f;
    float m_animVelocityGain = 0.0f;
    float m_maxDeviation = 0.3f;
    float m_shapeShare = 0.8f;
    float m_gravityMultiplier = 1.0f;
    float m_subStepTime;
    int32_t m_subSteps = 1;
    int32_t m_subStepsDefault = 1;
    uint8_t m_variant;
    uint8_t m_flipFrames = 0;
    uint8_t m_spareFlag = 0;
    uint8_t m_structMode = 0;
    uint8_t m_crossMode = 0;
    uint8_t m_shearMode = 1;
    ClothRequest m_requests[4];
    uint32_t m_requestCount = 0;

protected:
    bool IsFree(const ClothNode& n) const { return n.pinned == 0 && n.node >= 1; }
    void ApplyAveraged();
};

// A test cloth that nothing in the game creates: the generic simulation with a row buffer (one 4x4 per node
// of a strand) and a texture of its own, both released with it.
class CClothObjTest : public CClothObjBase {
public:
    static constexpr const char* kTexturePath = "data/cloth/test/old/s_sir_tFusuma001_d.dds";
    explicit CClothObjTest(const ClothSimParam& param);
    ~CClothObjTest() override;
    int32_t GetKind() override { return 1; }
    virtual void Hook() {}

    float (*m_rows)[4][4] = nullptr;
    int32_t m_texture = -1;
};

class CClothObjChara : public CClothObjBase {
public:
    explicit CClothObjChara(const ClothSimParam& param);
    ~CClothObjChara() override;

    virtual void LinkSiblings() {}
    virtual void Prepare() {}
    virtual void Calc(float gravityMultiplier, int32_t fixedStep);
    virtual int32_t IsSynchronous() { return 0; }
    virtual int32_t HasLinkedModel() { return 0; }
    virtual void* GetMeshBuffer() { return nullptr; }
    virtual int32_t GetWarmupSteps() { return 18; }
    virtual void AttachModel(ClothModel* model);
    virtual void BindSkeleton(const ClothModel* /*skeleton*/) {}
    virtual void AddTargetModel(ClothModel* /*model*/) {}
    virtual void ClearVelocities();
    // Draw operation 1-8 of the human passes (opaque, overlay, translucent, the two luminance maps, the
    // shadow map, first and second fade); cloth that only moves bones draws nothing itself.
    virtual void Draw(int32_t /*operation*/) {}
    CClothColiCap* GetColliders() { return m_colliders; }
    uint32_t GetUserValue() const { return m_userValue; }
    uint32_t GetGroundRay() const { return m_groundRay; }
    void SetUserValue(uint32_t v) { m_userValue = v; }
    void SetGroundRay(uint32_t v) { m_groundRay = v; }
    uint32_t GetDrawMask() const { return m_drawMask; }
    void SetDrawMask(uint32_t v) { m_drawMask = v; }
    virtual void FollowRoot();
    virtual void CollideGround();

    void Collide() override;
    // Builds the capsule set from a collider table (nothing for a missing or empty table or a secondary cloth).
    void SetupColliders(const ClothColliderTable* table, int32_t category, int32_t bodyType, const char* modelName);
    // Places capsule i of the set from the model's bones into out; false when its bones are not in the model.
    bool PlaceCapsule(uint32_t i, ClothCapsule* out);

    CClothHuman* m_set = nullptr;
    ClothModel* m_model = nullptr;
    uint16_t m_rootBone = kClothNoBone;
    CClothColiCap* m_colliders = nullptr;
    uint8_t m_secondary = 0;
    uint8_t m_ownsColliders = 1;
    uint32_t m_justReset = 0;
    uint32_t m_userValue = 0;
    uint32_t m_groundRay = 0;
    uint32_t m_drawMask = 0xFFFFFFFFu;
    uint32_t m_drawMode = 0;
    // Four parameters and a switch that a scene retunes on the part for the pose its person holds (the
    // karaoke room's seated and standing partner). What they steer belongs to the part's simulation, which
    // does not read them yet.
    float m_poseParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t m_poseSwitch = 0;

protected:
    void UpdateFloor();
    // The model's bone matrix in world space (bone x the set's world matrix); identity-free fallback false.
    bool BoneWorld(uint16_t bone, float out[4][4]) const;
};
