// AIChip_WallReturn walks a human (its owner) away from another entity (its target) to a point in front of
// the target, then ends with the owner's motion 95. A talk starts it on the player against the talk partner
// after scenes in which the partner pushed the player back.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

constexpr uint16_t kAIChipKindWallReturn = 44;
constexpr uint32_t kWallReturnWaitState = 71;
constexpr int32_t kWallReturnMaxFrames = 90;
constexpr int32_t kWallReturnEndMotion = 95;
constexpr float kWallReturnAhead = 2.5f;

// The goal: the point 2.5 ahead of the target's heading, from the owner plus a tenth of the way to the
// target; when that line is blocked, the point 2.5 in front of the target itself.
EntityVec4 WallReturnGoal(const EntityVec4& owner, const EntityVec4& target, int32_t heading, bool blocked);

class AIChip_WallReturn : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWallReturn;
    // A child still pointing at this chip's link forgets it: the chip may go first.
    ~AIChip_WallReturn() override;
    void Exit() override;
    int32_t Update() override;
    void SetTarget(Entity* entity);
    void Begin(Entity* wall) { SetTarget(wall); }
    // The data command's form: the target named by a hexadecimal entity id.
    void BeginFromData(const char* hexId);

    otl::weak_ref<Entity> m_wall;  // the target
    AIChipHandle m_walk;           // the child link: the walk's status is reported here
    int32_t m_frames = 0;
    int32_t m_endResult = -1;
    EntityVec4 m_goal{};

private:
    void ForgetChild();
};

AIChip* CreateAIChipWallReturn();
// Starts the chip on the player against the talk partner; false when either is missing.
bool StartWallReturn(Human* player, Entity* partner);
