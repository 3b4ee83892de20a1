// Point walking: AIChip_AimAtPos walks its owner to a point over the pedestrian path graph through a
// path-finding navigator, steering the motion module at the navigator's sub-target each step; it is the
// walking engine of AIChip_MoveToEntity (walk, then face an entity), AIChip_ReturnHome (back to the
// placement point and the placed behaviour) and many other chips.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

// The record of the move command: target point, a value, two data words and three fixed values.
struct AIChipMoveRecord {
    float target[4] = {};
    float value = 0;
    uint32_t words[2] = {};
    int32_t fixed[3] = {};
    float pairValue = 0;  // the first float of the command's pair, when it has one
};

// The parameters of every chip that walks to a point or an entity.
struct AimParams {
    float target[3] = {0, 0, 0};
    float arrivalRadius = 0.5f;
    float sightDistance = 10.0f;
    uint32_t pathGroup = 0x7000000;  // 0: the owner's placement-record group; 0x7000000 the default group
    float speed = 2.0f;
    int32_t walkValueA = 0;
    int32_t walkValueB = 0;
    int32_t keepFullSpeed = 0;
    uint8_t shortcuts = 1;
    uint8_t noFinalLineTest = 0;
};
// A walk to a point with the default parameters above, for the caller to adjust.
inline AimParams AimParamsTo(const EntityVec4& point) {
    AimParams params;
    params.target[0] = point.x;
    params.target[1] = point.y;
    params.target[2] = point.z;
    return params;
}

constexpr uint16_t kAIChipKindAimAtPos = 65;
constexpr uint32_t kWalkerHighProbes = 0x100000;
constexpr uint32_t kPlacementAutoShoes = 0x400;
constexpr float kAimSlowDownMargin = 3.0f;
constexpr float kAimCorridorStep = 0.03f;

// What the point-walking chip needs of its navigator. The path graph's path-finding navigator answers
// through an adapter installed with SetAimNavigatorFactory; without one the chips walk straight to the goal.
class AimNavigator {
public:
    // Navigator statuses the chip reads.
    static constexpr int32_t kArrived = 0;
    static constexpr int32_t kStraight = 1;
    static constexpr int32_t kDirect = 2;
    static constexpr int32_t kEmptyPath = 6;

    virtual ~AimNavigator() = default;
    virtual void SetGroup(Entity* group) = 0;
    // Bit 26: high probes and closed edges.
    virtual void SetHighProbes(bool on) = 0;
    virtual void SetDestination(const EntityVec4& position, const EntityVec4& target, float radius, bool shortcuts,
                                bool noFinalLineTest) = 0;
    virtual int32_t Status() const = 0;
    // 1 when arrived.
    virtual int32_t Step(const EntityVec4& position) = 0;
    virtual EntityVec4 SubTarget() const = 0;
    virtual bool HasCurrentEdge() const = 0;
    virtual bool IsSuspended() const = 0;
    // The nearest point of the current edge's axis and the half-width there, when the edge is a corridor
    // and the position lies outside it.
    virtual bool CorridorPoint(const EntityVec4& position, EntityVec4* axisPoint, float* halfWidth) = 0;
    virtual void ReleaseEdge() = 0;
    // The callback for a suspension (area cut or its restore); null removes it.
    virtual void SetSuspendCallback(void (*callback)(void* context), void* context) = 0;
    // After a suspension: chooses the edge to go on from (walker flags as the navigator's bits say); false
    // when there is none.
    virtual bool TakeResumeEdge(Human* owner) = 0;
};
using AimNavigatorFactory = AimNavigator* (*)();
// Installs the factory (null brings back the straight walker).
void SetAimNavigatorFactory(AimNavigatorFactory factory);
AimNavigator* CreateAimNavigator();

class AIChip_AimAtPos : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindAimAtPos;
    void Begin(const AimParams& params, int32_t stopMotionOnExit, int32_t slowDownNear, AimNavigator* navigator);
    // Stop motion on exit and slow down near the goal.
    void BeginDefault(const AimParams& params, AimNavigator* navigator);
    void Exit() override;
    int32_t Update() override;
    // The navigator was suspended: the chip starts over with the same parameters and navigator.
    void OnNavigatorSuspended();

    AimParams m_params;
    AIChipHandle m_shoesHandle;
    AimNavigator* m_navigator = nullptr;
    int32_t m_ownsNavigator = 0;
    int32_t m_chipListWasBusy = 0;
    int32_t m_noStartEdge = 0;
    int32_t m_inCallback = 0;
    int32_t m_stopMotionOnExit = 0;
    int32_t m_slowDownNear = 0;
    int32_t m_standQueued = 0;

private:
    void Plan();
};

class AIChip_MoveToEntity : public AIChip {
public:
    static constexpr uint16_t kKind = 53;
    void Begin(const AimParams& params, Entity* faceTarget, int32_t slowDownNear);
    // The data command's record: its point and radius, and the entity to face.
    void Begin(const AIChipMoveRecord& record, Entity* faceTarget, int32_t slowDownNear);
    void Exit() override;
    int32_t Update() override;

    AimParams m_params;
    AIChipMoveRecord m_record;  // the data command's record, as given
    otl::weak_ref<Entity> m_faceTarget;
    AIChipHandle m_walkHandle;
    int32_t m_slowDownNear = 0;
};

class AIChip_ReturnHome : public AIChip {
public:
    static constexpr uint16_t kKind = 5;
    void Begin() { m_pathGroupId = -1; }
    void BeginInGroup(int32_t groupId) { m_pathGroupId = groupId; }
    void Exit() override;
    int32_t Update() override;
    int32_t m_pathGroupId = -1;
};

AIChip* CreateAIChipAimAtPos();
