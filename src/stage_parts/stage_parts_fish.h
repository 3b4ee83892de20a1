// The fish school: twenty animated fish that wander a fixed region of the world, turn back at its borders,
// scatter from the player, make ripples when they turn sharply and bend their bodies as they swim. The first
// "Fish" record of a stage makes the one CStagePartsFish with its CStagePartsFishGeometry; every later record
// only adds a fish kind (another mesh). The school moves and shows only while the current mission has its
// attribute bit 31.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class CFileStagePgl;
struct StagePartRecord;
namespace vqd {
struct cgs_model_node;
class cmm_matrix_stack;
}  // namespace vqd

constexpr int32_t kStageFishCount = 20;
constexpr int32_t kStageFishKindCapacity = 10;
constexpr int32_t kStageFishJoints = 4;
// The region the fish live in: |x| up to 55, z + 0.11 x from 63 to 81, at a fixed height.
constexpr float kStageFishMinX = -55.0f;
constexpr float kStageFishMaxX = 55.0f;
constexpr float kStageFishMinSlant = 63.0f;
constexpr float kStageFishMaxSlant = 81.0f;
constexpr float kStageFishSlantFactor = 0.11f;
constexpr float kStageFishHeight = -1.15f;
// The record id of the small fish kind (size 1.0; every other kind is 1.6).
constexpr int32_t kStageFishSmallKindId = 10;

struct StageFishKind {
    float restRotations[kStageFishJoints][4] = {};
    IStagePartMesh* mesh = nullptr;
    vqd::cgs_model_node* joints[kStageFishJoints] = {};
    int32_t recordId = 0;
};

struct StageFish {
    void Init(const StageFishKind& kind, const float position[4]);
    // Flee, turn and thrust timers, then the walls, the move, the tail and the pose.
    void Update(vqd::cmm_matrix_stack* stack);
    void AvoidWalls();
    void SetTurnTarget(int32_t target);
    void Move();
    void AdvanceTail();
    // Poses the kind's joints for this fish and computes its palette (on the game thread).
    void Pose(vqd::cmm_matrix_stack* stack);
    void Release();

    float position[4] = {};
    IStagePartMesh* mesh = nullptr;
    vqd::cgs_model_node* joints[kStageFishJoints] = {};
    float (*palette)[16] = nullptr;
    uint32_t paletteNodes = 0;
    int32_t heading = 0;
    int32_t turn = 0;
    int32_t bend = 0;
    int32_t tailPhase = 0;
    int32_t tail = 0;
    float speed = 0.0f;
    float thrust = 0.0f;
    int32_t fleeTimer = 0;
    int32_t turnTimer = 0;
    int32_t wallCooldown = 0;
    int32_t thrustTimer = 0;
    int32_t thrustHold = 0;
    int32_t lightCount = 0;
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};
    float size = 0.0f;
    float inverseSize = 0.0f;
};

class CStagePartsFishGeometry : public CStagePartsGeometry {
public:
    CStagePartsFishGeometry(IStagePartMesh* mesh, int32_t recordId);
    ~CStagePartsFishGeometry() override;

    int32_t IsVisible(int32_t cameraIndex) override;
    void Update() override;
    void DrawOpaque() override;
    void DrawLuminance() override;

    // Adds a kind; false (nothing changes) when all 10 kinds are taken.
    bool AddKind(IStagePartMesh* mesh, int32_t recordId);
    // Places every fish again over the kinds there are.
    void PlaceFish();

    int32_t active = 1;
    int32_t kindCount = 0;
    StageFishKind kinds[kStageFishKindCapacity];
    StageFish fish[kStageFishCount];
    int32_t refusedKinds = 0;

private:
    vqd::cmm_matrix_stack* m_poseStack = nullptr;
};

class CStagePartsFish : public CStageParts {
public:
    CStagePartsFish() = default;
    ~CStagePartsFish() override = default;
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;

    CStagePartsFishGeometry* fishGeometry = nullptr;
};

// The current fish geometry (null when none) and the point the fish flee from.
extern CStagePartsFishGeometry* g_CurrentFishGeometry;
extern float g_StageFishFleePoint[4];

// The special loader of the "Fish" records.
void LoadFishRecord(StagePartRecord* record, CFileStagePgl* layout);
